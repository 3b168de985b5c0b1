/*
 * Checks the byte tokenizer: FirstToken starts a TStrTokRec over a text, and NextToken continues
 * from its Pos, skipping whole runs of delimiter bytes and giving an empty string once the text is
 * used up. AllTokens collects tokens until that first empty one. The case table covers texts made
 * only of delimiters, several delimiter bytes, and two-byte characters whose second byte equals a
 * delimiter.
 */
#include "ranking/StrTokUnit.h"

#include "tests/ranking/TestBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every token has at least one byte, so more tokens than bytes can only mean the tokenizer stopped
// advancing; the guard turns a hang into a failure.
std::vector<std::string> AllTokens(const std::string& text, const TByteSet& delimiters) {
    std::vector<std::string> tokens;
    TStrTokRec rec;
    for (std::string token = FirstToken(text, delimiters, rec); !token.empty();
         token = NextToken(delimiters, rec)) {
        tokens.push_back(token);
        if (tokens.size() > text.size()) {
            ADD_FAILURE() << "tokenizer does not advance";
            break;
        }
    }
    return tokens;
}

TEST(Tokenizer, ServerReplyLines) {
    const TByteSet cr = MakeByteSet("\r");
    TStrTokRec rec;
    // Pos counts from 1: after BEGIN and the two CRs, the "1" is the ninth byte, index 8.
    EXPECT_EQ(FirstToken("\rBEGIN\r\r1\t2\rEND", cr, rec), "BEGIN");
    EXPECT_EQ(rec.Pos, 9); // resting on the "1"
    EXPECT_EQ(NextToken(cr, rec), "1\t2");
    EXPECT_EQ(NextToken(cr, rec), "END");
    EXPECT_EQ(NextToken(cr, rec), "");
    EXPECT_EQ(NextToken(cr, rec), ""); // and stays at the end
}

TEST(Tokenizer, Splits) {
    struct Case {
        const char* What;
        std::string Text;
        std::string Delimiters;
        std::vector<std::string> Tokens;
    };
    const Case cases[] = {
        {"empty text", "", "\r", {}},
        {"only delimiters", "\r\r\t\r", "\r\t", {}},
        {"no delimiter at all", "abc", "\r", {"abc"}},
        {"several delimiter bytes, runs count as one", "\t1\t\r2\r\r\t3\t", "\r\t", {"1", "2", "3"}},
        {"fields of a line",
         "12\t" + FromHex("83 5E 83 8D 83 45") + "\t3600",
         "\t",
         {"12", FromHex("83 5E 83 8D 83 45"), "3600"}},
        // 0x7C '|' and 0x5C '\' are second bytes of ポ and 表: they do not split them.
        {"delimiter value inside a two-byte character",
         FromHex("83 7C") + "|A|" + FromHex("95 5C"),
         "|",
         {FromHex("83 7C"), "A", FromHex("95 5C")}},
        {"a lead byte takes a following delimiter with it",
         FromHex("41 83 0D 42 0D 43"),
         "\r",
         {FromHex("41 83 0D 42"), "C"}},
        {"lead byte at the very end", FromHex("41 0D 42 83"), "\r", {"A", FromHex("42 83")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AllTokens(c.Text, MakeByteSet(c.Delimiters)), c.Tokens) << c.What;
    }
}

// A Pos past the end yields nothing, and a negative Pos starts over from the first byte.
TEST(Tokenizer, PositionOutsideTheTextIsSafe) {
    const TByteSet cr = MakeByteSet("\r");
    TStrTokRec rec;
    rec.Text = "A\rB";
    rec.Pos = 1000;
    EXPECT_EQ(NextToken(cr, rec), "");
    rec.Pos = -5;
    EXPECT_EQ(NextToken(cr, rec), "A");
    EXPECT_EQ(NextToken(cr, rec), "B");
}

} // namespace
