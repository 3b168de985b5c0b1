// Feeds arbitrary bytes to the bitmap-font loader the way the game meets them: as the decoded
// block of a font record in an archive, loaded with TPowerFont::LoadFromArchive. A font that
// loads is measured and drawn with every byte value and with colour codes, so that the glyph
// table is indexed by whatever the record claims.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbFormat.h"
#include "archive/VTDbWriter.h"
#include "engine/AGFImage.h"
#include "engine/PixelFormat.h"
#include "engine/PowerFont.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Every byte value once, then colour codes in the places where they count and where they do not.
const std::string& Probe() {
    static const std::string text = [] {
        std::string t;
        for (int c = 0; c < 256; ++c)
            t.push_back(static_cast<char>(c));
        t += "#$FF0000FFab#$zz0000FFab#$12345678a#$";
        return t;
    }();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TVTDbWriter writer;
    FUZZ_CHECK(writer.AddRecord("FONT", VTDbKindFont, Data, Size) == errNone);
    std::vector<uint8_t> bytes;
    FUZZ_CHECK(writer.SaveToMemory(bytes) == errNone);

    TVTDb archive;
    archive.FileName = FuzzWriteScratch(bytes.data(), bytes.size());
    archive.OpenMode = opReadOnly;

    TPowerFont font(&FuzzHeadlessDevice());
    const int32_t code = font.LoadFromArchive(archive, "font", fmtA8R8G8B8);
    FUZZ_CHECK(code <= 0);
    if (code != errNone) {
        FUZZ_CHECK(!font.Loaded() && font.GlyphImage() == nullptr);
        FUZZ_CHECK(font.TextWidth(Probe()) == 0 && font.TextHeight(Probe()) == 0);
        FUZZ_CHECK(font.TextOut(Probe(), 0, 0, 0xFFFFFFFFu) == errInvalidCall);
        return 0;
    }
    FUZZ_CHECK(font.Loaded() && font.GlyphImage() != nullptr && font.GlyphCount() >= 0);
    FUZZ_CHECK(font.GlyphWidths().size() == static_cast<size_t>(font.GlyphCount()));
    FUZZ_CHECK(font.GlyphHeights().size() == static_cast<size_t>(font.GlyphCount()));
    FUZZ_CHECK(font.GlyphImage()->PatternCount() >= font.GlyphCount());

    // Whatever widths and heights the record holds, measuring and drawing must stay defined at
    // the scales and spacings the game could set.
    for (int32_t style = 0; style < 4; ++style) {
        font.Style = static_cast<uint8_t>(style);
        font.Scale = style == 3 ? 128 : 256 * (style + 1);
        font.Spacing = style == 2 ? -5 : style;
        (void)font.TextWidth(Probe());
        (void)font.TextHeight(Probe());
        FUZZ_CHECK(font.TextOutEx(Probe(), -100, 50, 0x80FFFFFFu, style) == errNone);
    }
    // A loaded font refuses a second load.
    FUZZ_CHECK(font.LoadFromArchive(archive, "font", fmtA8R8G8B8) == errInvalidCall);
    FUZZ_CHECK(font.Unload() == errNone && !font.Loaded());
    return 0;
}
