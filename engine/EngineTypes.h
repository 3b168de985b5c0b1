#pragma once

#include <array>
#include <cstdint>

// A pixel position in the 640×480 drawing space.
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

// Left, top, right, bottom; right and bottom lie just outside.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// The corners of a quad in the order top-left, top-right, bottom-right, bottom-left of the
// texture that is mapped onto it.
using TPoint4 = std::array<TPoint, 4>;

// Engine colours are $AABBGGRR: alpha on top, red in the low byte ($FF0000FF is opaque red).
// One colour per corner, in the same order as TPoint4.
using TColor4 = std::array<uint32_t, 4>;
