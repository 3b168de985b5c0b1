#include "ranking/UCrypt.h"

#include <gtest/gtest.h>

#include <crypt.h>

#include <set>
#include <string>

namespace {

const std::string HashAlphabet = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The library's own answer, computed the plain way for comparison.
std::string LibraryCrypt(const std::string& text, const std::string& salt) {
    crypt_data data{};
    const char* out = crypt_r(text.c_str(), salt.c_str(), &data);
    return out == nullptr ? std::string() : std::string(out);
}

TEST(Hash, KnownValues) {
    struct Case {
        const char* Text;
        const char* Salt;
        const char* Expected;
    };
    const Case cases[] = {
        {"abc", "AB", "ABGIHfXPCEpFU"},
        {"test", "aa", "aaqPiZY5xR5l."},
        {"", "..", "..X8NBuQ4l6uQ"},
        {"abcdefgh", "./", "./GLbXuBxqD4c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hash(c.Text, c.Salt), c.Expected) << c.Text << " / " << c.Salt;
    }
}

TEST(Hash, MatchesTheLibraryCryptForEverySaltCharacter) {
    const std::string texts[] = {"", "a", "abc", "pass1234", "tiny-bst123abc-1", "\x81\x40\xe9ZZ"};
    for (const std::string& text : texts) {
        for (size_t i = 0; i < HashAlphabet.size(); i++) {
            const std::string salt{HashAlphabet[i], HashAlphabet[(i * 7 + 3) % HashAlphabet.size()]};
            const std::string hash = Hash(text, salt);
            ASSERT_EQ(hash, LibraryCrypt(text, salt)) << "salt " << salt;
            ASSERT_EQ(hash.size(), 13u);
            ASSERT_EQ(hash.substr(0, 2), salt);
            ASSERT_EQ(hash.find_first_not_of(HashAlphabet), std::string::npos) << hash;
        }
    }
}

TEST(Hash, OnlyTheFirstEightBytesAndTheirLowSevenBitsCount) {
    EXPECT_EQ(Hash("abcdefgh", "xy"), Hash("abcdefghIJKL", "xy"));
    EXPECT_EQ(Hash("qwertyui", "xy"), Hash("qwertyui" + std::string(2000, 'z'), "xy"));
    EXPECT_NE(Hash("abcdefgh", "xy"), Hash("abcdefgX", "xy"));
    EXPECT_NE(Hash("abc", "xy"), Hash("abcd", "xy"));
    // Bytes above 0x7F lose their top bit, as in the classic hash.
    EXPECT_EQ(Hash("\xe1\xe2\xe3", "AB"), "ABGIHfXPCEpFU");
}

TEST(Hash, SaltOutsideTheAlphabetStillHashesButKeepsItsOwnCharacters) {
    // Each byte stands for the low six bits of (c, minus 6 if above 'Z', minus 7 if then
    // above '9', minus '.'): '!' -> 51 'n', ' ' -> 50 'm', '{' -> 64 -> 0 '.',
    // '~' -> 67 -> 3 '1', 0xE9 -> 174 -> 46 'i'. A missing second character counts as a
    // zero byte (-46 -> 18 'G') and the first one is written twice.
    struct Case {
        std::string Salt;
        std::string Equivalent;
        std::string Written;
    };
    const Case cases[] = {
        {"!!", "nn", "!!"},       {" A", "mA", " A"}, {"{~", ".1", "{~"},
        {"\xe9z", "iz", "\xe9z"}, {"A", "AG", "AA"},  {std::string("B\0", 2), "BG", "BB"},
    };
    for (const Case& c : cases) {
        const std::string hash = Hash("tiny-bst42", c.Salt);
        ASSERT_EQ(hash.size(), 13u);
        EXPECT_EQ(hash.substr(0, 2), c.Written);
        EXPECT_EQ(hash.substr(2), Hash("tiny-bst42", c.Equivalent).substr(2));
    }
    // Nothing at all for a salt must not crash either.
    EXPECT_EQ(Hash("abc", "").size(), 13u);
}

TEST(Hash, HandEditedCodeDoesNotVerify) {
    // How the settings integrity check uses it: rehash with the stored code's salt.
    const std::string text = "tiny123abc-1";
    const std::string stored = Hash(text, "Qz");
    EXPECT_EQ(Hash(text, stored.substr(0, 2)), stored);

    const std::string edits[] = {"!z" + stored.substr(2), "Q\x01" + stored.substr(2), "Qy" + stored.substr(2),
                                 stored.substr(0, 12) + (stored[12] == 'A' ? "B" : "A")};
    for (const std::string& edited : edits) {
        EXPECT_NE(Hash(text, edited.substr(0, 2)), edited);
    }
    EXPECT_NE(Hash("tiny124abc-1", stored.substr(0, 2)), stored);
}

TEST(NewSalt, StartsAtABAndFollowsTheRuntimeGenerator) {
    ResetSaltSeed();
    const char* expected[] = {"AB", "2M", "Rq", "UK", "Xa", "Fd", "E0", "DS", "5X", "wU"};
    for (const char* salt : expected) {
        EXPECT_EQ(NewSalt(), salt);
    }
    ResetSaltSeed();
    EXPECT_EQ(NewSalt(), "AB");
}

TEST(NewSalt, NeverASlashAndEveryOtherCharacterOccurs) {
    ResetSaltSeed();
    std::set<char> seen;
    for (int i = 0; i < 20000; i++) {
        const std::string salt = NewSalt();
        ASSERT_EQ(salt.size(), 2u);
        for (const char ch : salt) {
            ASSERT_NE(ch, '/') << "draw " << i;
            ASSERT_NE(HashAlphabet.find(ch), std::string::npos) << "draw " << i;
            seen.insert(ch);
        }
        // A new salt always gives a code that verifies.
        if (i % 500 == 0) {
            ASSERT_EQ(Hash("tiny9", salt).substr(0, 2), salt);
        }
    }
    EXPECT_EQ(seen.size(), 63u);
}

} // namespace
