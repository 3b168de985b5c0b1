#pragma once

#include <string>
#include <string_view>

// UTF-8 to Shift_JIS (code page 932), the encoding the ranking server's names start from.
// Characters that Linux input methods produce for the JIS symbols code page 932 knows under
// other code points (the wave dash, the double vertical line, the minus sign, the dash, the
// cent, pound and not signs) are sent as code page 932's own; any other character it cannot
// hold, and any byte that is not well-formed UTF-8, becomes "?".
std::string Utf8ToCp932(std::string_view text);
