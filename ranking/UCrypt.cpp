#include "ranking/UCrypt.h"

#include <crypt.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// The alphabet crypt(3) writes its 6-bit groups with.
constexpr char HashAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The alphabet salts are drawn from; the last character is never drawn (only 63 of 64).
constexpr char SaltAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789./";

std::mutex SaltLock;
uint32_t SaltSeed = 0;

// The 6-bit value the traditional DES crypt takes from a salt character. Any byte gives
// one (only its low six bits count), so a salt read back from a hand-edited settings
// file still hashes; it just no longer matches what was stored.
char SaltEquivalent(uint8_t c) {
    uint32_t v = c;
    if (v > 'Z') {
        v -= 6;
    }
    if (v > '9') {
        v -= 7;
    }
    v -= '.';
    return HashAlphabet[v & 63u];
}

// Draws 0..range-1 the way the Pascal run-time's Random(range) does.
uint32_t NextSaltIndex(uint32_t range) {
    SaltSeed = SaltSeed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(SaltSeed) * range) >> 32);
}

} // namespace

std::string Hash(const std::string& text, const std::string& salt) {
    const uint8_t s0 = salt.size() > 0 ? static_cast<uint8_t>(salt[0]) : 0;
    const uint8_t s1 = salt.size() > 1 ? static_cast<uint8_t>(salt[1]) : 0;

    // libxcrypt only accepts salts written in the hash alphabet, so hand it the
    // equivalent characters and put the caller's own salt back in front afterwards.
    const char setting[3] = {SaltEquivalent(s0), SaltEquivalent(s1), '\0'};

    // Only the first eight bytes make the key; cutting there also keeps long texts
    // clear of the library's pass-phrase length limit.
    char phrase[9] = {};
    std::strncpy(phrase, text.c_str(), 8);

    auto data = std::make_unique<crypt_data>();
    const char* out = crypt_rn(phrase, setting, data.get(), sizeof(crypt_data));
    if (out == nullptr || std::strlen(out) != 13 || out[0] != setting[0] || out[1] != setting[1]) {
        // No hash at all: an empty code never matches a stored one.
        return std::string();
    }

    std::string result(out, 13);
    result[0] = static_cast<char>(s0);
    result[1] = static_cast<char>(s1 != 0 ? s1 : s0);
    return result;
}

std::string NewSalt() {
    std::lock_guard<std::mutex> lock(SaltLock);
    std::string salt(2, ' ');
    salt[0] = SaltAlphabet[NextSaltIndex(63)];
    salt[1] = SaltAlphabet[NextSaltIndex(63)];
    return salt;
}

void ResetSaltSeed() {
    std::lock_guard<std::mutex> lock(SaltLock);
    SaltSeed = 0;
}
