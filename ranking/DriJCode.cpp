/*
 * Normalises Shift_JIS names before sending. HalfToFullKana rewrites single-byte katakana as
 * two-byte characters, merging a trailing voiced or semi-voiced mark where the code allows.
 * ToEucJp runs that first, so no single-byte katakana reach it, and then recodes each two-byte
 * character arithmetically into EUC-JP.
 */
#include "ranking/DriJCode.h"

#include <array>

namespace {

// JIS X 0201 half-width katakana and signs 0xA1..0xDF to their JIS X 0208 forms, as
// Shift_JIS (high byte, low byte).
constexpr std::array<uint16_t, 63> FullWidthKana = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, // ｡｢｣､･ｦｧｨ
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B, // ｩｪｫｬｭｮｯｰ
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, // ｱｲｳｴｵｶｷｸ
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, // ｹｺｻｼｽｾｿﾀ
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,         // ﾙﾚﾛﾜﾝﾞﾟ
};

constexpr uint8_t VoicedMark = 0xDE;
constexpr uint8_t SemiVoicedMark = 0xDF;

bool IsHalfWidthKana(uint8_t b) {
    return b >= 0xA1 && b <= 0xDF;
}

uint8_t ByteAt(const std::string& text, size_t i) {
    return static_cast<uint8_t>(text[i]);
}

} // namespace

bool IsSjisLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::string HalfToFullKana(const std::string& text) {
    std::string result;
    result.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t b = ByteAt(text, i);
        // A lead byte that is the last byte fails this test and, lying outside the kana range, is
        // copied alone; ToEucJp later drops it.
        if (IsSjisLeadByte(b) && i + 1 < text.size()) {
            // The second byte may look like half-width kana; it belongs to this character.
            result += text[i];
            result += text[i + 1];
            i += 2;
            continue;
        }
        if (!IsHalfWidthKana(b)) {
            result += text[i];
            i++;
            continue;
        }

        // 0 at the end of the text, so no mark is folded there.
        const uint8_t next = i + 1 < text.size() ? ByteAt(text, i + 1) : 0;
        // b is 0xA1..0xDF here, so the index is 0..62, inside the 63-entry table.
        const uint16_t full = FullWidthKana[b - 0xA1];
        const uint8_t hi = static_cast<uint8_t>(full >> 8);
        uint8_t lo = static_cast<uint8_t>(full & 0xFF);
        bool markUsed = false;

        // Only these bytes, and only plain forms whose low byte lies in the listed runs, take the
        // mark. The voiced form is taken as the code right after the plain one, the semi-voiced
        // form as the one two after.
        if (next == VoicedMark && ((b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE) || b == 0xB3)) {
            if ((lo >= 0x4A && lo <= 0x67) || (lo >= 0x6E && lo <= 0x7A)) {
                lo = static_cast<uint8_t>(lo + 1);
                markUsed = true;
            } else if (hi == 0x83 && lo == 0x45) {
                lo = 0x94; // U with the voiced mark is VU
                markUsed = true;
            }
        } else if (next == SemiVoicedMark && b >= 0xCA && b <= 0xCE) {
            if (lo >= 0x6E && lo <= 0x7A) {
                lo = static_cast<uint8_t>(lo + 2);
                markUsed = true;
            }
        }

        result += static_cast<char>(hi);
        result += static_cast<char>(lo);
        // An unused mark stays in place and is converted on its own in the next round.
        i += markUsed ? 2 : 1;
    }
    return result;
}

std::string ToEucJp(const std::string& text) {
    const std::string full = HalfToFullKana(text);
    std::string result;
    result.reserve(full.size());
    size_t i = 0;
    while (i < full.size()) {
        const uint8_t s1 = ByteAt(full, i);
        if (IsSjisLeadByte(s1)) {
            if (i + 1 >= full.size()) {
                break; // half a character: nothing sensible to send for it
            }
            const uint8_t s2 = ByteAt(full, i + 1);
            // Row and cell arithmetic: e.g. 0x88 0x9F gives j1 = 0x18 × 2 = 0x30 and j2 = 0x9F −
            // 0x7E = 0x21, sent as 0xB0 0xA1.
            const uint8_t j1 =
                static_cast<uint8_t>((s1 - (s1 <= 0x9F ? 0x70 : 0xB0)) * 2 - (s2 < 0x9F ? 1 : 0));
            const uint8_t j2 = static_cast<uint8_t>(s2 - (s2 < 0x7F ? 0x1F : s2 < 0x9F ? 0x20 : 0x7E));
            result += static_cast<char>(j1 + 0x80);
            result += static_cast<char>(j2 + 0x80);
            i += 2;
        } else if (IsHalfWidthKana(s1)) {
            // Not reached after HalfToFullKana, but a kana byte is sent as EUC-JP's SS2 form.
            result += static_cast<char>(0x8E);
            result += static_cast<char>(s1);
            i++;
        } else {
            result += static_cast<char>(s1);
            i++;
        }
    }
    return result;
}
