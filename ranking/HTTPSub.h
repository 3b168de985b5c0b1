#pragma once

#include <string>

// Percent-encodes a query or form value byte by byte: ASCII letters and digits pass,
// everything else (space included) becomes %XX with upper-case hex digits.
std::string UrlEncode(const std::string& text);
