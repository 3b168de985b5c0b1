#pragma once

#include <string>

// The font file fontconfig picks for a pattern such as "IPAGothic" or "sans-serif:lang=ja".
// fontconfig always offers some font; with requireFamily the answer is empty unless the font it
// offers really is of the family the pattern names. Empty when nothing is found.
std::string FindFontFile(const std::string& pattern, bool requireFamily);

// The Japanese font the game's own text uses: "IPAGothic" if installed, otherwise whatever
// fontconfig offers for Japanese sans-serif text; empty if there is none at all.
std::string FindJapaneseFont();
