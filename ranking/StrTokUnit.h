#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

// A set of byte values, e.g. the line ends that split a server reply.
using TByteSet = std::bitset<256>;

// The set of the bytes of `bytes`.
TByteSet MakeByteSet(std::string_view bytes);

// Tokenizer state: the text being split and the 1-based position of the next unread byte.
struct TStrTokRec {
    std::string Text;
    int32_t Pos = 1;
};

// Starts splitting `text` and returns its first token.
std::string FirstToken(const std::string& text, const TByteSet& delimiters, TStrTokRec& rec);

// The next token: runs of delimiters count as one, so tokens are never empty; an empty
// result means nothing is left. A Shift_JIS lead byte always takes the byte after it
// along, so a delimiter value inside a two-byte character does not split it.
std::string NextToken(const TByteSet& delimiters, TStrTokRec& rec);
