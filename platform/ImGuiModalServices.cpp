/*
 * Implements message boxes, text input and open/save file dialogs as Dear ImGui modal windows
 * inside the main window. Each public call fills a TModalWindow subclass, runs it with the
 * window's RunModal and a lambda that calls RunIdle, and reads the outcome from the modal after
 * RunModal returns. Windows that take text run inside a TTextInputScope, and PlaceInputMethod
 * reports the text field's rectangle to SDL. File dialogs leave listing, filtering and name checks
 * to TFileDialogModel, while the service remembers the folder of the last chosen file for the next
 * dialog. With no open window, message boxes print to standard error and return mrCancel; the
 * other calls return false.
 */
#include "platform/ImGuiModalServices.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <iostream>
#include <optional>

#include "platform/DialogLayout.h"
#include "platform/FileDialogModel.h"
#include "platform/MainWindowImpl.h"

namespace {

// A height of 0 lets ImGui use its default frame height for the button.
const ImVec2 ButtonSize(96.0f, 0.0f);

bool EnterPressed(const TModalWindow& modal) {
    // The main Enter key and the keypad Enter both count.
    return DialogKeyPressed(modal, SDL_SCANCODE_RETURN) || DialogKeyPressed(modal, SDL_SCANCODE_KP_ENTER);
}

bool EscapePressed(const TModalWindow& modal) {
    return DialogKeyPressed(modal, SDL_SCANCODE_ESCAPE);
}

// Tells the input method where the text field is, so its candidate window appears beside it.
void PlaceInputMethod(SDL_Rect& last) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    SDL_Rect rect{static_cast<int>(min.x), static_cast<int>(min.y), static_cast<int>(max.x - min.x),
                  static_cast<int>(max.y - min.y)};
    // SDL is told only when the rectangle changes. Since last starts all zero, the first frame
    // reports it unless the field is zero-sized at the origin.
    if (rect.x != last.x || rect.y != last.y || rect.w != last.w || rect.h != last.h) {
        SDL_SetTextInputRect(&rect);
        last = rect;
    }
}

// Keeps text input on while a window that takes text is open.
class TTextInputScope {
public:
    // Text input begins on construction and ends in the destructor, so it is switched off however
    // the nested loop is left. Copying is deleted so that each begin has exactly one end.
    explicit TTextInputScope(TMainWindow::TImpl& host) : Host(host) { Host.BeginTextInput(); }
    ~TTextInputScope() { Host.EndTextInput(); }
    TTextInputScope(const TTextInputScope&) = delete;
    TTextInputScope& operator=(const TTextInputScope&) = delete;

private:
    TMainWindow::TImpl& Host;
};

// Draws a 32×32 icon: a blue circle with "i", a red circle with "×" for errors, or a blue circle
// with "?" for confirmations. The Dummy reserves the icon's space, so SameLine places the text
// beside it.
void DrawLookIcon(TMessageLook look) {
    const float radius = 16.0f;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 centre(pos.x + radius, pos.y + radius);
    ImU32 colour = IM_COL32(40, 110, 210, 255);
    const char* mark = "i";
    if (look == TMessageLook::Error) {
        colour = IM_COL32(200, 40, 40, 255);
        mark = "×";
    } else if (look == TMessageLook::Confirmation) {
        mark = "?";
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddCircleFilled(centre, radius, colour, 32);
    const ImVec2 size = ImGui::CalcTextSize(mark);
    draw->AddText(ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f), IM_COL32_WHITE, mark);
    ImGui::Dummy(ImVec2(radius * 2.0f, radius * 2.0f));
}

// With only OK, the button or Enter gives mrOk. With Yes/No, the first button, Enter or Y gives
// mrYes, and the second button or N gives mrNo. Escape gives mrCancel in both layouts.
class TMessageModal : public TAnswerModal {
public:
    std::string Text;
    TMessageButtons Buttons = TMessageButtons::Ok;
    TMessageLook Look = TMessageLook::Information;

    void Build() override {
        DrawLookIcon(Look);
        ImGui::SameLine();
        // Text wraps 420 pixels to the right of the icon.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
        ImGui::TextUnformatted(Text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        ImGui::Separator();
        if (Buttons == TMessageButtons::Ok) {
            if (ImGui::Button("OK", ButtonSize) || EnterPressed(*this))
                Finish(mrOk);
        } else {
            if (ImGui::Button("はい(Y)", ButtonSize) || EnterPressed(*this) ||
                DialogKeyPressed(*this, SDL_SCANCODE_Y))
                Finish(mrYes);
            ImGui::SameLine();
            if (ImGui::Button("いいえ(N)", ButtonSize) || DialogKeyPressed(*this, SDL_SCANCODE_N))
                Finish(mrNo);
        }
        if (EscapePressed(*this))
            Finish(mrCancel);
    }
};

class TInputModal : public TModalWindow {
public:
    std::string Prompt;
    std::string Value;
    bool Accepted = false;

    void Build() override {
        ImGui::TextUnformatted(Prompt.c_str());
        // The field takes the keyboard focus only while Frames is 0, so it does not take the focus
        // back on later frames.
        if (Frames == 0)
            ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(320.0f);
        // Selected at first, so that typing replaces the old text.
        const bool entered = ImGui::InputText(
            "##value", &Value, ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
        PlaceInputMethod(ImeRect);
        ImGui::Spacing();
        const bool ok = ImGui::Button("OK", ButtonSize);
        ImGui::SameLine();
        const bool cancel = ImGui::Button("キャンセル", ButtonSize);
        // Cancelling is checked first, so a frame with both Escape and Enter cancels. Otherwise
        // Enter inside the field, the OK button or the Enter key accepts.
        if (EscapePressed(*this) || cancel)
            Finish(false);
        else if (entered || ok || EnterPressed(*this))
            Finish(true);
    }

    void Cancel() override { Finish(false); }

private:
    // Calls after Done are ignored, so the first answer stands. For example, Cancel() arriving
    // after OK keeps Accepted true.
    void Finish(bool accepted) {
        if (Done)
            return;
        Accepted = accepted;
        Done = true;
    }

    // The last rectangle given to PlaceInputMethod.
    SDL_Rect ImeRect{0, 0, 0, 0};
};

class TFileModal : public TModalWindow {
public:
    TFileModal(const std::string& filter, bool saving, const std::string& startDirectory,
               const std::string& suggestedName)
        : Model(filter, saving, startDirectory, suggestedName) {}

    TFileDialogModel Model;
    std::string Chosen;
    bool Accepted = false;

    void Build() override {
        // Clicks are only recorded while drawing and acted on after the whole window has been
        // built.
        std::optional<std::string> enterFolder;
        bool goUp = false;
        bool accept = false;

        if (ImGui::Button("上へ"))
            goUp = true;
        ImGui::SameLine();
        ImGui::TextUnformatted(Model.Directory().c_str());

        // Reserves three frame rows (name, type and buttons) and one text line (the error line).
        // BeginChild's negative height then lets the list fill the rest.
        const float footer =
            ImGui::GetFrameHeightWithSpacing() * 3.0f + ImGui::GetTextLineHeightWithSpacing();
        ImGui::BeginChild("##entries", ImVec2(0.0f, -footer), true);
        const auto& entries = Model.Entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            const TDirEntry& entry = entries[i];
            // The "##" suffix with the index keeps ImGui IDs unique even when two entries show the
            // same label.
            const std::string label =
                (entry.IsDirectory ? "[フォルダ] " + entry.Name : entry.Name) + "##" + std::to_string(i);
            const bool selected = static_cast<int64_t>(i) == Selected;
            // A single click selects an entry, and for a file it also copies the name into the
            // name field. A double click enters a folder or accepts a file.
            if (ImGui::Selectable(label.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick)) {
                Selected = static_cast<int64_t>(i);
                if (!entry.IsDirectory)
                    Model.FileName = entry.Name;
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                    if (entry.IsDirectory)
                        enterFolder = entry.Name;
                    else
                        accept = true;
                }
            }
        }
        ImGui::EndChild();

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("ファイル名:");
        ImGui::SameLine(150.0f);
        // The name field has the keyboard when the dialog opens and again after every folder change
        // or refused name, so that the player can simply type on.
        if (FocusName) {
            ImGui::SetKeyboardFocusHere();
            FocusName = false;
        }
        ImGui::SetNextItemWidth(-1.0f);
        if (ImGui::InputText("##name", &Model.FileName,
                             ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll))
            accept = true;
        PlaceInputMethod(ImeRect);

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("ファイルの種類:");
        ImGui::SameLine(150.0f);
        const auto& filters = Model.Filters();
        int32_t filterIndex = Model.FilterIndex();
        ImGui::SetNextItemWidth(-1.0f);
        // Falls back to an empty preview when the index lies outside the filter list.
        const char* preview = filterIndex < static_cast<int32_t>(filters.size())
                                  ? filters[filterIndex].Description.c_str()
                                  : "";
        if (ImGui::BeginCombo("##filter", preview)) {
            for (size_t i = 0; i < filters.size(); ++i) {
                const std::string label = filters[i].Description + "##" + std::to_string(i);
                if (ImGui::Selectable(label.c_str(), static_cast<int32_t>(i) == filterIndex))
                    filterIndex = static_cast<int32_t>(i);
            }
            ImGui::EndCombo();
        }

        if (!Model.ErrorText().empty())
            ImGui::TextColored(ImVec4(0.8f, 0.1f, 0.1f, 1.0f), "%s", Model.ErrorText().c_str());
        else
            ImGui::TextUnformatted(" ");

        if (ImGui::Button(Model.Saving() ? "保存" : "開く", ButtonSize))
            accept = true;
        ImGui::SameLine();
        const bool cancel = ImGui::Button("キャンセル", ButtonSize);
        if (EnterPressed(*this))
            accept = true;

        // The listing changes only here, after it has been drawn.
        if (filterIndex != Model.FilterIndex()) {
            Model.SetFilterIndex(filterIndex);
            // Selected indexes the old listing, so it is cleared whenever the listing changes.
            Selected = -1;
        }
        if (goUp) {
            Model.GoUp();
            Selected = -1;
            FocusName = true;
        } else if (enterFolder) {
            Model.ChangeDirectory(*enterFolder);
            Selected = -1;
            FocusName = true;
        }
        if (cancel || EscapePressed(*this)) {
            Cancel();
        } else if (accept && !goUp && !enterFolder) {
            std::string path;
            switch (Model.Accept(path)) {
            case TFileDialogModel::TAcceptResult::Accepted:
                Chosen = path;
                Accepted = true;
                Done = true;
                break;
            case TFileDialogModel::TAcceptResult::Navigated:
                Selected = -1;
                FocusName = true;
                break;
            case TFileDialogModel::TAcceptResult::Rejected:
                FocusName = true;
                break;
            }
        }
    }

    void Cancel() override {
        Accepted = false;
        Done = true;
    }

private:
    // Index into Entries of the highlighted row, or -1 for none.
    int64_t Selected = -1;
    bool FocusName = true;
    SDL_Rect ImeRect{0, 0, 0, 0};
};

} // namespace

TImGuiModalServices::TImGuiModalServices(TMainWindow* window) : Window(window) {}

int32_t TImGuiModalServices::MessageBox(const std::string& text, const std::string& caption,
                                        TMessageButtons buttons, TMessageLook look) {
    // Without an open window the message goes to standard error, and the answer is mrCancel.
    if (!Window || !Window->IsOpen()) {
        std::cerr << caption << ": " << text << std::endl;
        return mrCancel;
    }
    TMessageModal modal;
    modal.Caption = caption;
    modal.Text = text;
    modal.Buttons = buttons;
    modal.Look = look;
    Window->Impl().RunModal(modal, [this] { RunIdle(); });
    // Result is filled when the modal finishes with one of the answers above.
    return modal.Result;
}

bool TImGuiModalServices::InputQuery(const std::string& caption, const std::string& prompt,
                                     std::string& value) {
    if (!Window || !Window->IsOpen())
        return false;
    TInputModal modal;
    modal.Caption = caption;
    modal.Prompt = prompt;
    // The field starts with the caller's value, which is written back only when the player
    // accepts.
    modal.Value = value;
    {
        TTextInputScope textInput(Window->Impl());
        Window->Impl().RunModal(modal, [this] { RunIdle(); });
    }
    if (!modal.Accepted)
        return false;
    value = modal.Value;
    return true;
}

bool TImGuiModalServices::OpenFileDialog(const std::string& filter, std::string& fileName) {
    return FileDialog(filter, fileName, false);
}

bool TImGuiModalServices::SaveFileDialog(const std::string& filter, std::string& fileName) {
    return FileDialog(filter, fileName, true);
}

bool TImGuiModalServices::FileDialog(const std::string& filter, std::string& fileName, bool saving) {
    if (!Window || !Window->IsOpen())
        return false;
    // The dialog starts in the last remembered folder, with the caller's fileName as the suggested
    // name.
    TFileModal modal(filter, saving, FLastDirectory, fileName);
    modal.Caption = saving ? "名前を付けて保存" : "開く";
    modal.Width = 600.0f;
    modal.Height = 420.0f;
    {
        TTextInputScope textInput(Window->Impl());
        Window->Impl().RunModal(modal, [this] { RunIdle(); });
    }
    if (!modal.Accepted)
        return false;
    fileName = modal.Chosen;
    // The next file dialog opens in the chosen file's folder.
    FLastDirectory = ParentDirectory(modal.Chosen);
    return true;
}
