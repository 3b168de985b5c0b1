/*
 * Adds the dialog font sizes to an ImGui font atlas and finds them again. AddDialogFonts names
 * each size after a shared prefix and the size. DialogFont accepts a font only when its name
 * starts with that prefix and its size matches, so both sides depend on NamePrefix and
 * DialogSizes. The glyph ranges are built once from the dialog texts.
 */
#include "platform/DialogFonts.h"

#include <imgui.h>

#include <cstdio>
#include <cstring>

#include "platform/FontLookup.h"

namespace {

constexpr const char* NamePrefix = "shizuku dialog ";
constexpr float DialogSizes[] = {12.0f, 16.0f, 18.0f};

// Every character the dialogs draw: their labels, and the times, which are ASCII.
const ImWchar* DialogGlyphRanges() {
    // Built once; the atlas reads the ranges whenever it is (re)built, so they must stay.
    static ImVector<ImWchar> ranges;
    if (ranges.empty()) {
        ImFontGlyphRangesBuilder builder;
        static const ImWchar latin[] = {0x0020, 0x00FF, 0};
        builder.AddRanges(latin);
        // A text that the dialogs draw but that is not listed here gets no glyphs beyond the Latin
        // range.
        for (const char* text : {NetRankCaption, NetRankHeadline, NetRankQuestion, NetRankCurrentLabel,
                                 NetRankBestLabel, NetRankYes, NetRankNo, AboutCaption, AboutVersion})
            builder.AddText(text);
        builder.BuildRanges(&ranges);
    }
    return ranges.Data;
}

} // namespace

void AddDialogFonts(ImFontAtlas& atlas, const std::string& fallbackFile) {
    std::string file = FindFontFile("IPAPGothic", true);
    // With no matching face, the same fallback file serves all three sizes.
    if (file.empty())
        file = fallbackFile;
    if (file.empty())
        return;
    for (float size : DialogSizes) {
        ImFontConfig config;
        // For example, the 16-pixel font is named "shizuku dialog 16".
        std::snprintf(config.Name, sizeof(config.Name), "%s%d", NamePrefix, static_cast<int>(size));
        atlas.AddFontFromFileTTF(file.c_str(), size, &config, DialogGlyphRanges());
    }
}

ImFont* DialogFont(float pixels) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    for (ImFont* font : atlas->Fonts)
        if (font->ConfigData &&
            std::strncmp(font->ConfigData->Name, NamePrefix, std::strlen(NamePrefix)) == 0 &&
            font->FontSize == pixels)
            return font;
    // When no size matches, the first font is used; an empty atlas gives null.
    return atlas->Fonts.empty() ? nullptr : atlas->Fonts[0];
}
