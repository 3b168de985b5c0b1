/*
 * Checks the mapping from engine error codes to display text. Known codes give fixed sentences and
 * other codes give "Error #" followed by the decimal number. The extreme INT32_MIN gets its own
 * text. Every code from -50 to 0 and the two named special codes must have real text.
 */
#include <gtest/gtest.h>

#include "archive/EngineErrors.h"

namespace {

struct TErrorTextCase {
    int32_t Code;
    const char* Text;
};

// The texts players see must stay exactly as they have always read, slips included.
TEST(EngineErrorTextTest, GivesTheFixedTextOrTheNumber) {
    const TErrorTextCase cases[] = {
        {0, "No error"},
        {-1, "The method was called with invalid parameters or in inapropriate situation"},
        {-2, "Could not initialize Direct3D"},
        {-12, "Error loading PDrawEx.dll"},
        {-17, "Error reading from disk"},
        {-20, "Invalid VTDb signature"},
        {-24, "VTDb Receord failed CRC32"},
        {-28, "Invalid VTDb security option"},
        {-29, "Could create DirectInput interface"},
        {-50, "Could not read Joystick state"},
        {static_cast<int32_t>(0x80000001u), "User-specified error"},
        {-51, "Error #-51"},
        {1, "Error #1"},
        {INT32_MIN, "Unknown Error"},
        {static_cast<int32_t>(0x80000002u), "Error #-2147483646"},
    };
    for (const TErrorTextCase& c : cases) {
        EXPECT_EQ(EngineErrorText(c.Code), c.Text) << "code " << c.Code;
    }
}

TEST(EngineErrorTextTest, EveryEngineCodeHasAText) {
    for (int32_t code = -50; code <= 0; ++code) {
        // rfind with position 0 only matches at the start, so the result differs from 0 exactly
        // when the text does not begin with "Error #".
        EXPECT_NE(EngineErrorText(code).rfind("Error #", 0), 0u) << "code " << code;
    }
    for (int32_t code : {errUserSpecified, errUnknown}) {
        EXPECT_NE(EngineErrorText(code).rfind("Error #", 0), 0u) << "code " << code;
    }
}

} // namespace
