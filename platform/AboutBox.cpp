/*
 * Shows the about box as a modal over the main window. SetPicture turns $AARRGGBB pixels into a
 * texture made by the device and kept by the box. ShowModal sets up a fixed dialog, gives a
 * TAboutModal the device, that texture and pointers to the box's client-corner fields, then runs
 * it until closed. Each frame the modal draws the picture (or a plain panel) and the version text,
 * records where the client area sits, and ends on a click or cancel.
 */
#include "platform/AboutBox.h"

#include <vector>

#include "platform/DialogFonts.h"
#include "platform/DialogLayout.h"
#include "platform/MainWindow.h"
#include "platform/MainWindowImpl.h"
#include "platform/PowerDraw.h"

namespace {

// What shows where the picture is missing.
constexpr ImU32 PanelColour = IM_COL32(32, 40, 56, 255);
constexpr ImU32 VersionColour = IM_COL32(255, 255, 255, 255);
// The version label's width; the picture ends a few pixels to its right.
constexpr float VersionWidth = 63.0f;

class TAboutModal : public TModalWindow {
public:
    TPowerDraw* Device = nullptr;
    TPowerTexture* Picture = nullptr;
    // These point at the owning box's FClientLeft and FClientTop, which Build writes every frame,
    // so ShowModal must set them before the modal runs.
    float* ClientLeft = nullptr;
    float* ClientTop = nullptr;

    void Build() override {
        const float width = TAboutBox::ClientWidth;
        const float height = TAboutBox::ClientHeight;
        const ImVec2 o = BeginClientArea(width, height);
        *ClientLeft = o.x;
        *ClientTop = o.y;
        const ImVec2 end(o.x + width, o.y + height);

        ImGui::SetCursorScreenPos(o);
        // The button spans the whole client area, so a click anywhere on the picture closes the
        // box.
        const bool clicked = ImGui::InvisibleButton("##picture", ImVec2(width, height));
        ImDrawList& draw = *ImGui::GetWindowDrawList();
        SDL_Texture* texture = Device && Picture ? SdlTextureOf(*Device, *Picture) : nullptr;
        if (texture)
            draw.AddImage(texture, o, end);
        else
            draw.AddRectFilled(o, end, PanelColour);
        ImFont* font = DialogFont(12.0f);
        // The 12-pixel text shrinks only when it is wider than the label. For example, a text 70
        // pixels wide is drawn at 12 × 63 / 70 = 10.8 pixels.
        DrawLabel(draw, font, FittingPixels(font, 12.0f, AboutVersion, VersionWidth),
                  ImVec2(o.x + 288.0f, o.y + 32.0f), VersionColour, AboutVersion, false);
        EndClientArea();

        if (clicked)
            Done = true;
    }

    void Cancel() override { Done = true; }
};

} // namespace

TAboutBox::TAboutBox(TMainWindow* window, TPowerDraw* device) : Window(window), Device(device) {}

TAboutBox::~TAboutBox() = default;

bool TAboutBox::SetPicture(const std::vector<uint32_t>& argbPixels, int32_t width, int32_t height) {
    // The old texture goes first, so any failure below leaves the box with no picture rather than
    // the previous one.
    Picture.reset();
    // The product is taken in size_t so that large sizes do not overflow int; 360 × 130 needs
    // exactly 46,800 pixels.
    if (!Device || width < 1 || height < 1 ||
        argbPixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    Picture = Device->CreateTexture(width, height);
    // A nonzero result from Upload counts as failure, and the half-made texture is dropped.
    if (!Picture || Picture->Upload(argbPixels.data(), width) != 0) {
        Picture.reset();
        return false;
    }
    return true;
}

void TAboutBox::ShowModal() {
    if (!Window || !Window->IsOpen())
        return;
    TAboutModal modal;
    SetUpFixedDialog(Window->Impl(), modal, AboutCaption, ClientWidth, ClientHeight);
    modal.Device = Device;
    modal.Picture = Picture.get();
    modal.ClientLeft = &FClientLeft;
    modal.ClientTop = &FClientTop;
    // The modal's fields are set after SetUpFixedDialog, and RunModal is handed a callback to
    // RunIdle.
    Window->Impl().RunModal(modal, [this] { RunIdle(); });
}
