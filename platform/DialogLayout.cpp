/*
 * Sizes and lays out the fixed dialogs. SetUpFixedDialog works out the outer window size from the
 * client size, the style's border and the title bar height. Inside Build, BeginClientArea finds
 * the client corner in the live window and clips drawing to the client area, so labels go at pixel
 * offsets from it. The label helpers and the key check serve the dialogs drawn that way.
 */
#include "platform/DialogLayout.h"

#include <cfloat>
#include <cmath>

namespace {

// The default font's size plus twice the frame padding, with 13 when no font exists. For example,
// a 13-pixel font and padding 3 give 19.
float TitleBarHeight() {
    const ImGuiIO& io = ImGui::GetIO();
    const ImFont* font =
        io.FontDefault ? io.FontDefault : (io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0]);
    const float fontSize = font ? font->FontSize : 13.0f;
    return fontSize + ImGui::GetStyle().FramePadding.y * 2.0f;
}

} // namespace

void SetUpFixedDialog(TMainWindow::TImpl& host, TModalWindow& modal, const char* caption, float clientWidth,
                      float clientHeight) {
    modal.Caption = caption;
    modal.ExtraFlags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    modal.CentreOnGame = true;
    modal.CloseButton = true;
    float border = 1.0f;
    float title = 0.0f;
    if (host.Gui) {
        // The style belongs to the current context, so the host's context is made current before
        // it is read. Without a Gui context, the border is 1 and the title 0.
        ImGui::SetCurrentContext(host.Gui);
        border = ImGui::GetStyle().WindowBorderSize;
        title = TitleBarHeight();
    }
    // Both sides get a border, but only the bottom does in the height, since the title bar sits on
    // top. For example, 360 × 130 with border 1 and title 19 gives 362 × 150.
    modal.Width = clientWidth + border * 2.0f;
    modal.Height = title + clientHeight + border;
}

ImVec2 BeginClientArea(float clientWidth, float clientHeight) {
    const ImVec2 pos = ImGui::GetWindowPos();
    // GetFrameHeight equals TitleBarHeight while the current font is the default one, which puts
    // the origin just below the title bar.
    const ImVec2 origin(pos.x + ImGui::GetStyle().WindowBorderSize, pos.y + ImGui::GetFrameHeight());
    // The window's own clip keeps half its padding free; the dialog draws right to its edges.
    ImGui::PushClipRect(origin, ImVec2(origin.x + clientWidth, origin.y + clientHeight), false);
    return origin;
}

void EndClientArea() {
    ImGui::PopClipRect();
}

bool DialogKeyPressed(const TModalWindow& modal, int scancode) {
    // When the key was already held at the first frame, this ignores it, and false disables
    // repeats.
    return modal.Frames > 0 && ImGui::IsKeyPressed(scancode, false);
}

void DrawLabel(ImDrawList& draw, ImFont* font, float pixels, ImVec2 pos, ImU32 colour, const char* text,
               bool bold) {
    draw.AddText(font, pixels, pos, colour, text);
    if (bold)
        draw.AddText(font, pixels, ImVec2(pos.x + 1.0f, pos.y), colour, text);
}

void DrawCentredLabel(ImDrawList& draw, ImFont* font, float pixels, ImVec2 pos, float width, ImU32 colour,
                      const char* text, bool bold) {
    float textWidth = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, text).x;
    if (bold)
        textWidth += 1.0f;
    // Flooring keeps the text on whole pixels. For example, width 100 and text 41 put it at pos.x
    // + 29.
    DrawLabel(draw, font, pixels, ImVec2(std::floor(pos.x + (width - textWidth) * 0.5f), pos.y), colour, text,
              bold);
}

float FittingPixels(ImFont* font, float pixels, const char* text, float width) {
    const float textWidth = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, text).x;
    // A zero width returns early, which keeps the division below from dividing by zero.
    if (textWidth <= width || textWidth <= 0.0f)
        return pixels;
    return pixels * width / textWidth;
}
