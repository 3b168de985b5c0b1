#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A picture read from or written to a PNG file, as 8-bit straight (not premultiplied) colour
// with alpha. Every PNG colour type is accepted: palettes with transparency, grey, 16-bit
// channels; pictures with a gamma other than sRGB's are converted to sRGB.
class TPngImage {
public:
    int32_t Width = 0;
    int32_t Height = 0;
    // Width × Height pixels row after row from the top, each $AARRGGBB.
    std::vector<uint32_t> Pixels;
    // After a failure: what went wrong, with the file name.
    std::string Error;

    // Pictures larger than this on either side are refused: nothing the game draws comes
    // near it, and a corrupt header must not make us allocate gigabytes.
    static constexpr int32_t MaxSide = 16384;

    bool LoadFromFile(const std::filesystem::path& FileName);
    bool SaveToFile(const std::filesystem::path& FileName);

    uint32_t Pixel(int32_t X, int32_t Y) const {
        return Pixels[static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)];
    }
};
