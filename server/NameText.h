#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The encodings a player's name passes through on the server: it arrives as EUC-JP bytes (the
// Microsoft flavour, which the game's Shift_JIS conversion produces for every character of code
// page 932), is kept as UTF-8 and goes out in Shift_JIS (code page 932). All three refuse input
// that is not well-formed rather than guess.

bool EucJpToUtf8(std::string_view eucJp, std::string& utf8);
bool Utf8ToShiftJis(std::string_view utf8, std::string& shiftJis);

// Number of characters of well-formed UTF-8 text.
size_t Utf8Length(std::string_view utf8);

// True when the text holds a control character (below 0x20, or 0x7F): a tab or a line break in
// a name would break the lines of a ranking reply apart.
bool HasControlCharacter(std::string_view text);
