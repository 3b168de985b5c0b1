/*
 * Splits text into tokens over a set of delimiter bytes. FirstToken starts a split and NextToken
 * continues it, with the cursor kept in TStrTokRec.
 */
#include "ranking/StrTokUnit.h"

#include "ranking/DriJCode.h"

#include <algorithm>

TByteSet MakeByteSet(std::string_view bytes) {
    TByteSet set;
    for (const char ch : bytes) {
        set.set(static_cast<uint8_t>(ch));
    }
    return set;
}

std::string FirstToken(const std::string& text, const TByteSet& delimiters, TStrTokRec& rec) {
    rec.Text = text;
    rec.Pos = 1;
    return NextToken(delimiters, rec);
}

std::string NextToken(const TByteSet& delimiters, TStrTokRec& rec) {
    const std::string& text = rec.Text;
    const size_t size = text.size();
    // Work 0-based; a position outside the text is read as its start or its end.
    size_t i = rec.Pos > 1 ? std::min(static_cast<size_t>(rec.Pos) - 1, size) : 0;
    auto isDelimiter = [&](size_t at) { return delimiters.test(static_cast<uint8_t>(text[at])); };

    while (i < size && isDelimiter(i)) {
        i++;
    }
    const size_t start = i;
    while (i < size && !isDelimiter(i)) {
        // A lead byte that is the last byte of the text is taken alone.
        if (IsSjisLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < size) {
            i++;
        }
        i++;
    }
    std::string token = text.substr(start, i - start);
    // Example: splitting "12\r\n34" on {\r,\n} returns "12" and leaves Pos at 5, the 1-based place
    // of '3'.
    while (i < size && isDelimiter(i)) {
        i++;
    }
    rec.Pos = static_cast<int32_t>(i + 1);
    return token;
}
