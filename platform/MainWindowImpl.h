#pragma once

// Platform-internal: what the drawing device and the modal windows need from the main window.
// Includes SDL; never include this outside platform/ (and its tests).

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FramePacer.h"
#include "platform/MainWindow.h"
#include "platform/MenuItem.h"
#include "platform/ModalServices.h"
#include "platform/ScreenLayout.h"

struct ImGuiContext;
class TPowerDraw;
class TPowerTexture;

// A modal window drawn by the overlay. The host calls Build inside the window every frame until
// Done is set; Cancel is called instead when the window must go away unanswered (the main window
// was closed).
class TModalWindow {
public:
    virtual ~TModalWindow() = default;
    virtual void Build() = 0;
    virtual void Cancel() = 0;

    std::string Caption;
    // 0 = fit to the contents.
    float Width = 0.0f;
    float Height = 0.0f;
    // ImGuiWindowFlags added to the host's own (a fixed dialog: no resizing, no scroll bars).
    int ExtraFlags = 0;
    // Centred over the game picture instead of the whole window (menu bar included).
    bool CentreOnGame = false;
    // A close button in the title bar; it cancels the window.
    bool CloseButton = false;
    bool Done = false;

    // Kept by the host.
    bool CancelRequested = false;
    bool PopupOpened = false;
    std::string PopupId;
    int32_t Frames = 0;
};

// A modal window answered with one of the message box results. The first answer holds; going
// away unanswered is mrCancel.
class TAnswerModal : public TModalWindow {
public:
    int32_t Result = mrCancel;

    void Cancel() override { Finish(mrCancel); }

protected:
    void Finish(int32_t result) {
        if (Done)
            return;
        Result = result;
        Done = true;
    }
};

struct TMainWindow::TImpl {
    explicit TImpl(TMainWindow* owner) : Owner(owner) {}

    TMainWindow* Owner;
    SDL_Window* Window = nullptr;
    uint32_t WindowId = 0;
    bool VideoStarted = false;
    ImGuiContext* Gui = nullptr;
    bool GuiPlatform = false;
    bool GuiRenderer = false;
    SDL_Renderer* Renderer = nullptr;
    TPowerDraw* Device = nullptr;
    bool FullScreen = false;
    int32_t MenuHeight = 0;
    std::string ErrorText;
    TMenuItem Menu;
    std::vector<TModalWindow*> Modals;
    std::vector<TMenuItem*> PendingClicks;
    std::unique_ptr<TFramePacer> Pacer;
    uint64_t PresentCount = 0;
    int64_t LastPresentTicks = 0;
    bool QuitRequested = false;
    bool Closing = false;
    bool Closed = false;
    bool Active = false;
    bool InFrame = false;
    uint32_t GameButtons = 0;
    int32_t OverlayFramesWanted = 0;
    bool HaveMouse = false;
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    int32_t NextModalId = 0;
    int32_t TextInputUsers = 0;

    // Called by the device.
    void AttachRenderer(TPowerDraw* device, SDL_Renderer* renderer);
    void DetachRenderer();
    // Builds this frame's menu bar and modal windows and draws them with the attached renderer.
    void RenderOverlay();
    void NotePresent(int64_t presentTicks);

    // Where the game picture lies in an output of outputWidth × outputHeight pixels.
    TScreenRect GameRect(int32_t outputWidth, int32_t outputHeight) const;

    // Drains the event queue. In a modal loop the game gets no mouse events except the releases it
    // is owed, and closing the window cancels the innermost modal window.
    bool PumpEvents(bool modal);
    void HandleEvent(const SDL_Event& event, bool modal);
    // Presents the last game picture with the overlay (or, without a renderer, still runs the
    // overlay's frame so that modal windows can be answered).
    void PresentOverlayFrame();
    // Sleeps as the frame pacer says after a pass.
    void Pace(bool presented);
    // Shows `modal` and loops (events, idle, present) until it is answered.
    void RunModal(TModalWindow& modal, const std::function<void()>& idle);
    // Text input (and so the input method) is on while at least one user wants it.
    void BeginTextInput();
    void EndTextInput();

    void BuildMenuBar();
    void BuildMenuItems(TMenuItem& parent);
    void BuildModals(size_t level);
    void DeliverMouse(const SDL_Event& event, bool modal);
    bool GuiWantsMouse() const;
    void Shutdown();
};

// The device's renderer (none when not ready), for platform code and tests.
SDL_Renderer* SdlRendererOf(TPowerDraw& device);
// The renderer copy of one of the device's textures, brought up to date, for drawing it in the
// overlay; none when the device is not ready or the texture is not the device's.
SDL_Texture* SdlTextureOf(TPowerDraw& device, TPowerTexture& texture);
// The device forgets a window that is going away (after it has been finalised).
void ForgetWindow(TPowerDraw& device);
// The device reacts to a renderer reset: textures are put on the renderer again.
void HandleRendererReset(TPowerDraw& device, bool deviceLost);
