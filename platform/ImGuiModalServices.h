#pragma once

#include <string>

#include "platform/ModalServices.h"

class TMainWindow;

// The game's modal windows, drawn by the main window's overlay inside the game window: message
// boxes, the text input box and the file open/save dialogs. Each call runs a nested loop until it
// is answered: it drains the window's events, runs the idle pass (SetIdleHandler) and, when that
// pass presented no frame (drawing switched off), presents the last game picture with the modal
// window on top itself. Keyboard: Enter is OK (or Yes), Escape cancels; Y and N answer Yes/No.
// Closing the game window cancels the open modal window; the window then closes after it.
// Without an open window nothing can be shown: message boxes print to standard error and return
// mrCancel, the other calls return false.
class TImGuiModalServices : public TModalServices {
public:
    explicit TImGuiModalServices(TMainWindow* window);

    int32_t MessageBox(const std::string& text, const std::string& caption, TMessageButtons buttons,
                       TMessageLook look) override;
    // Typed text goes through SDL's text input, so input methods work while the box is open.
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool OpenFileDialog(const std::string& filter, std::string& fileName) override;
    bool SaveFileDialog(const std::string& filter, std::string& fileName) override;

    // The folder of the last file chosen in a file dialog; the next dialog opens there.
    const std::string& LastDirectory() const { return FLastDirectory; }

private:
    bool FileDialog(const std::string& filter, std::string& fileName, bool saving);

    TMainWindow* Window;
    std::string FLastDirectory;
};
