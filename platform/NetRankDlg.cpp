/*
 * Shows the best-time question dialog. TNetRankDlg holds the formatted current and best times, and
 * ShowModal copies them into a TNetRankModal, sets that up over the main window and runs it in the
 * window's modal loop, which calls Build for each frame. Build paints the face, two centred lines,
 * the sunken frame with the two times and two buttons at fixed pixel offsets from the client
 * origin. It also writes that origin back into the dialog through two pointers. It ends the modal
 * with mrYes on the yes button, Enter or keypad Enter, or with mrNo on the no button or Escape,
 * and ShowModal returns that result.
 */
#include "platform/NetRankDlg.h"

#include "platform/DialogFonts.h"
#include "platform/DialogLayout.h"
#include "platform/MainWindow.h"
#include "platform/MainWindowImpl.h"
#include "platform/TimeFormat.h"

namespace {

// The colours of a desktop dialog: its face, the two edges of a sunken frame, the text.
constexpr ImU32 FaceColour = IM_COL32(240, 240, 240, 255);
constexpr ImU32 ShadowColour = IM_COL32(160, 160, 160, 255);
constexpr ImU32 HighlightColour = IM_COL32(255, 255, 255, 255);
constexpr ImU32 TextColour = IM_COL32(0, 0, 0, 255);
// Only the current time is drawn in this colour; the best time uses TextColour.
constexpr ImU32 NewTimeColour = IM_COL32(255, 0, 0, 255);
// The default button's extra frame.
constexpr ImU32 DefaultFrameColour = IM_COL32(0, 120, 215, 255);

// One instance lives for a single ShowModal call and is filled by it after SetUpFixedDialog.
class TNetRankModal : public TAnswerModal {
public:
    std::string CurrentText;
    std::string BestText;
    // ShowModal points these at the dialog's FClientLeft and FClientTop before the modal runs;
    // Build writes through them on every frame, so they must be set first.
    float* ClientLeft = nullptr;
    float* ClientTop = nullptr;

    void Build() override {
        const float width = TNetRankDlg::ClientWidth;
        const float height = TNetRankDlg::ClientHeight;
        // BeginClientArea gives the client area's top-left in screen pixels, and every position
        // below is an offset from it through at().
        const ImVec2 o = BeginClientArea(width, height);
        *ClientLeft = o.x;
        *ClientTop = o.y;
        auto at = [&o](float x, float y) { return ImVec2(o.x + x, o.y + y); };

        ImDrawList& draw = *ImGui::GetWindowDrawList();
        draw.AddRectFilled(o, at(width, height), FaceColour);

        ImFont* small = DialogFont(12.0f);
        ImFont* medium = DialogFont(16.0f);
        ImFont* large = DialogFont(18.0f);
        // The two lines are centred within 351 pixels from x 2 and 353 pixels from x 0, which puts
        // both centres near the middle of the 352-pixel area.
        DrawCentredLabel(draw, medium, 16.0f, at(2, 8), 351.0f, TextColour, NetRankHeadline, true);
        DrawCentredLabel(draw, medium, 16.0f, at(0, 32), 353.0f, TextColour, NetRankQuestion, true);

        // The sunken frame around the two times: dark edges above and left, light ones below
        // and right.
        const ImVec2 bevelMin = at(8, 56);
        // Example: the frame spans x 8..345 and y 56..129 from the origin, and each edge is a
        // one-pixel filled strip along it.
        const ImVec2 bevelMax = at(8 + 337, 56 + 73);
        draw.AddRectFilled(bevelMin, ImVec2(bevelMax.x, bevelMin.y + 1), ShadowColour);
        draw.AddRectFilled(bevelMin, ImVec2(bevelMin.x + 1, bevelMax.y), ShadowColour);
        draw.AddRectFilled(ImVec2(bevelMin.x, bevelMax.y - 1), bevelMax, HighlightColour);
        draw.AddRectFilled(ImVec2(bevelMax.x - 1, bevelMin.y), bevelMax, HighlightColour);

        DrawLabel(draw, small, 12.0f, at(58, 67), TextColour, NetRankCurrentLabel, true);
        // The times sit 3 pixels above their labels because they use the 18-pixel font against the
        // labels' 12-pixel one.
        DrawLabel(draw, large, 18.0f, at(144, 64), NewTimeColour, CurrentText.c_str(), false);
        DrawLabel(draw, small, 12.0f, at(14, 99), TextColour, NetRankBestLabel, true);
        DrawLabel(draw, large, 18.0f, at(144, 96), TextColour, BestText.c_str(), false);

        ImGui::PushFont(small);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
        ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(225, 225, 225, 255));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(229, 241, 251, 255));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(204, 228, 247, 255));
        ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(173, 173, 173, 255));
        ImGui::PushStyleColor(ImGuiCol_Text, TextColour);
        const ImVec2 buttonSize(75.0f, 25.0f);
        ImGui::SetCursorScreenPos(at(183, 132));
        // The "##yes" suffix gives the button an ImGui ID apart from its visible text, so the two
        // buttons keep distinct IDs whatever their labels say.
        const bool yes = ImGui::Button((std::string(NetRankYes) + "##yes").c_str(), buttonSize);
        // Drawn after the button so the blue default frame lies over its border, marking yes as
        // the Enter choice.
        draw.AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), DefaultFrameColour);
        ImGui::SetCursorScreenPos(at(263, 132));
        const bool no = ImGui::Button((std::string(NetRankNo) + "##no").c_str(), buttonSize);
        // These pops match the five colours and two style variables pushed above, so no style
        // carries over to the rest of the overlay.
        ImGui::PopStyleColor(5);
        ImGui::PopStyleVar(2);
        ImGui::PopFont();
        EndClientArea();

        // Yes is tested first, so a frame with both a yes and a no input ends with mrYes.
        if (yes || DialogKeyPressed(*this, SDL_SCANCODE_RETURN) ||
            DialogKeyPressed(*this, SDL_SCANCODE_KP_ENTER))
            Finish(mrYes);
        else if (no || DialogKeyPressed(*this, SDL_SCANCODE_ESCAPE))
            Finish(mrNo);
    }
};

} // namespace

// Until SetTimes is called, both texts show the formatting of zero.
TNetRankDlg::TNetRankDlg(TMainWindow* window)
    : Window(window), FCurrentText(FormatTime(0)), FBestText(BestTimeText(0)) {}

void TNetRankDlg::SetTimes(uint32_t current, int32_t best) {
    FCurrentText = FormatTime(current);
    FBestText = BestTimeText(best);
}

int32_t TNetRankDlg::ShowModal() {
    if (!Window || !Window->IsOpen())
        return mrCancel;
    TNetRankModal modal;
    SetUpFixedDialog(Window->Impl(), modal, NetRankCaption, ClientWidth, ClientHeight);
    modal.CurrentText = FCurrentText;
    modal.BestText = FBestText;
    modal.ClientLeft = &FClientLeft;
    modal.ClientTop = &FClientTop;
    // RunModal returns once Build has called Finish, and RunIdle is passed as the callback the
    // loop runs while it waits.
    Window->Impl().RunModal(modal, [this] { RunIdle(); });
    // The value Build passed to Finish.
    return modal.Result;
}
