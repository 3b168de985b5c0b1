/*
 * Loads the about box's picture from an archive record into a device texture and shows it in a
 * fixed-size modal drawn with Dear ImGui. LoadPicture reads the record and, on archives new enough
 * to have kinds, checks its kind. It then decodes the first pattern with FirstPattern and passes
 * the pixels to SetPicture, which creates and fills the texture. Any failure is logged and leaves
 * no picture, so the modal draws a plain panel instead. ShowModal points a TAboutModal at the
 * device and texture and runs the window's nested modal loop with the idle pass. The modal writes
 * the client area's screen position back into FClientLeft and FClientTop on every frame.
 */
#include "platform/ImGuiAboutBox.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "platform/DialogFonts.h"
#include "platform/DialogLayout.h"
#include "platform/MainWindow.h"
#include "platform/MainWindowImpl.h"
#include "platform/PowerDraw.h"

namespace {

// The header is the 4-byte "AGFX" tag plus five 32-bit fields: 4 + 5 × 4 = 24 bytes.
constexpr size_t PictureHeaderSize = 24;
// What shows where the picture is missing.
constexpr ImU32 PanelColour = IM_COL32(32, 40, 56, 255);
constexpr ImU32 VersionColour = IM_COL32(255, 255, 255, 255);

// Assembles four little-endian bytes; for example, bytes 01 02 00 00 give 0x0201 = 513.
int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The first pattern of a pattern-image block ("AGFX", texture width and height, pattern width
// and height (0: the texture's), texture count, then every texture's pixels as little-endian
// $AARRGGBB). errInvalidData for anything that is not such a block or announces more pixels
// than it holds.
int32_t FirstPattern(const uint8_t* data, size_t size, int32_t& width, int32_t& height,
                     std::vector<uint32_t>& pixels) {
    if (size < PictureHeaderSize || std::memcmp(data, "AGFX", 4) != 0)
        return errInvalidData;
    const int32_t textureWidth = ReadInt32(data + 4);
    const int32_t textureHeight = ReadInt32(data + 8);
    const int32_t patternWidth = ReadInt32(data + 12);
    const int32_t patternHeight = ReadInt32(data + 16);
    const int32_t textureCount = ReadInt32(data + 20);
    if (textureWidth < 1 || textureHeight < 1 || textureCount < 1 || patternWidth < 0 || patternHeight < 0 ||
        patternWidth > textureWidth || patternHeight > textureHeight)
        return errInvalidData;
    // Only the first texture is read, but it must be all there; by division, so nothing overflows.
    if (static_cast<uint64_t>(textureWidth) * static_cast<uint64_t>(textureHeight) >
        (size - PictureHeaderSize) / 4)
        return errInvalidData;
    // A pattern size of 0 means the texture's own size. For example, a 256×128 texture with
    // pattern 200×0 gives a 200×128 picture.
    width = patternWidth > 0 ? patternWidth : textureWidth;
    height = patternHeight > 0 ? patternHeight : textureHeight;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    // Rows step by the texture's width, so only the pattern's top-left part is copied. With a
    // texture width of 256, row 1 starts at 24 + 256 × 4 = 1048. Because the pattern is never
    // larger than the texture, whose pixels were checked to be present, every read stays within
    // the data.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row =
            data + PictureHeaderSize + static_cast<size_t>(y) * static_cast<size_t>(textureWidth) * 4;
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint32_t>(ReadInt32(row + static_cast<size_t>(x) * 4));
    }
    return errNone;
}

// Built again on every pass of the modal loop. Device and Picture belong to the owning about box
// and must outlive the modal.
class TAboutModal : public TModalWindow {
public:
    TPowerDraw* Device = nullptr;
    TPowerTexture* Picture = nullptr;
    float* ClientLeft = nullptr;
    float* ClientTop = nullptr;

    void Build() override {
        const float width = TImGuiAboutBox::ClientWidth;
        const float height = TImGuiAboutBox::ClientHeight;
        // The client area's top-left corner is passed back through the pointers so the owning box
        // knows where the picture sits on screen.
        const ImVec2 o = BeginClientArea(width, height);
        *ClientLeft = o.x;
        *ClientTop = o.y;
        const ImVec2 end(o.x + width, o.y + height);

        ImGui::SetCursorScreenPos(o);
        // The invisible button spans the whole picture, so a click anywhere on it closes the box.
        const bool clicked = ImGui::InvisibleButton("##picture", ImVec2(width, height));
        ImDrawList& draw = *ImGui::GetWindowDrawList();
        SDL_Texture* texture = Device && Picture ? SdlTextureOf(*Device, *Picture) : nullptr;
        if (texture)
            draw.AddImage(texture, o, end);
        else
            draw.AddRectFilled(o, end, PanelColour);
        // The version text is drawn at a fixed offset of (288, 32) over the picture, or over the
        // plain panel when there is no picture.
        DrawLabel(draw, DialogFont(12.0f), 12.0f, ImVec2(o.x + 288.0f, o.y + 32.0f), VersionColour,
                  AboutVersion, false);
        EndClientArea();

        // Done is set only after the frame has been drawn completely.
        if (clicked)
            Done = true;
    }

    void Cancel() override { Done = true; }
};

} // namespace

TImGuiAboutBox::TImGuiAboutBox(TMainWindow* window, TPowerDraw* device) : Window(window), Device(device) {}

TImGuiAboutBox::~TImGuiAboutBox() = default;

int32_t TImGuiAboutBox::LoadPicture(const TVTDb& archive, const std::string& key) {
    // The old picture is dropped first, so a failed load leaves none, never a stale one.
    Picture.reset();
    std::vector<uint8_t> data;
    int32_t kind = 0;
    uint32_t size = 0;
    // Without a device nothing is read, and the result is errInvalidCall.
    int32_t result = Device ? archive.ReadRecord(key, data, kind, size) : errInvalidCall;
    // Archives before version 1.1 had no kinds, so anything may be a picture there.
    if (result == errNone && archive.Version() >= VTDbVersion && kind != VTDbKindImage)
        result = errNotAGFImage;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (result == errNone)
        result = FirstPattern(data.data(), std::min<size_t>(size, data.size()), width, height, pixels);
    if (result == errNone && !SetPicture(pixels, width, height))
        result = errCreateTexture;
    if (result != errNone)
        std::cerr << "About box: no picture from archive record \"" << key << "\" ("
                  << EngineErrorText(result) << "); it shows a plain panel instead." << std::endl;
    return result;
}

bool TImGuiAboutBox::SetPicture(const std::vector<uint32_t>& argbPixels, int32_t width, int32_t height) {
    Picture.reset();
    // The pixel count must equal width × height; for example, a 2×3 picture needs exactly 6
    // pixels.
    if (!Device || width < 1 || height < 1 ||
        argbPixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    Picture = Device->CreateTexture(width, height);
    // A texture whose upload returns nonzero is discarded, so Picture is either complete or empty.
    if (!Picture || Picture->Upload(argbPixels.data(), width) != 0) {
        Picture.reset();
        return false;
    }
    return true;
}

void TImGuiAboutBox::ShowModal() {
    // With no open window the call returns at once and nothing is shown.
    if (!Window || !Window->IsOpen())
        return;
    TAboutModal modal;
    SetUpFixedDialog(Window->Impl(), modal, AboutCaption, ClientWidth, ClientHeight);
    modal.Device = Device;
    modal.Picture = Picture.get();
    modal.ClientLeft = &FClientLeft;
    modal.ClientTop = &FClientTop;
    // Returns once the modal sets Done. The lambda keeps the idle pass running on every pass of
    // the nested loop.
    Window->Impl().RunModal(modal, [this] { RunIdle(); });
}
