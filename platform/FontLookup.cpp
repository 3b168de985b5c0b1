/*
 * Asks fontconfig for a font file path that matches a pattern string. Each public call loads a
 * fresh configuration, runs one or two lookups through Lookup, then destroys the configuration.
 * Lookup parses the pattern and remembers its first family name, lowercased. It then applies
 * substitutions, takes fontconfig's best match and returns that font's file path. With
 * requireFamily, the path is kept only when one of the match's family names equals the wanted
 * family, ignoring case.
 */
#include "platform/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <cctype>

namespace {

// The cast to unsigned char keeps bytes above 127, such as those of UTF-8 family names, from
// reaching std::tolower as negative values.
std::string Lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool FamilyMatches(FcPattern* font, const std::string& wanted) {
    FcChar8* family = nullptr;
    // A font may carry several family names at indices 0, 1, 2 and so on; the loop walks them
    // until fontconfig reports no more, so any one of them can satisfy the match.
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        if (Lower(reinterpret_cast<const char*>(family)) == wanted)
            return true;
    return false;
}

// One lookup with a configuration of our own, released afterwards: fontconfig's shared default
// configuration would stay allocated for the rest of the run.
std::string Lookup(FcConfig* config, const std::string& pattern, bool requireFamily) {
    std::string path;
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!query)
        return {};
    std::string wantedFamily;
    FcChar8* family = nullptr;
    // Only the first family of the query counts. A pattern naming no family leaves wantedFamily
    // empty, and then the requireFamily check always fails.
    if (FcPatternGetString(query, FC_FAMILY, 0, &family) == FcResultMatch)
        wantedFamily = Lower(reinterpret_cast<const char*>(family));
    // Configuration substitutions and then defaults must be applied before FcFontMatch, as
    // fontconfig expects.
    FcConfigSubstitute(config, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, query, &result);
    if (font) {
        FcChar8* file = nullptr;
        // fontconfig returns its best candidate even when the wanted family is not installed. For
        // example, "IPAGothic" with requireFamily yields an empty path when the match belongs to
        // another family.
        const bool familyOk = !requireFamily || (!wantedFamily.empty() && FamilyMatches(font, wantedFamily));
        if (familyOk && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        // The file string belongs to the matched pattern, so it is copied into path before that
        // pattern is destroyed.
        FcPatternDestroy(font);
    }
    FcPatternDestroy(query);
    return path;
}

} // namespace

std::string FindFontFile(const std::string& pattern, bool requireFamily) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return {};
    std::string path = Lookup(config, pattern, requireFamily);
    FcConfigDestroy(config);
    return path;
}

std::string FindJapaneseFont() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return {};
    std::string path = Lookup(config, "IPAGothic", true);
    if (path.empty())
        path = Lookup(config, "sans-serif:lang=ja", false);
    FcConfigDestroy(config);
    return path;
}
