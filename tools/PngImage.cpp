/*
 * Moves pictures between PNG files and TPngImage through libpng's simplified interface. Loading
 * reads the header, refuses sizes beyond MaxSide, asks libpng for 8-bit BGRA and packs each
 * four-byte pixel into one word. Saving checks the picture, unpacks the words back into BGRA bytes
 * and lets libpng write them. Both leave a message with the file name in Error on failure.
 */
#include "tools/PngImage.h"

#include <png.h>

#include <cstring>

namespace {

// The simplified libpng interface keeps its state in a png_image that must be freed on
// every path once reading has begun.
struct TImageGuard {
    png_image& Image;
    ~TImageGuard() { png_image_free(&Image); }
};

} // namespace

bool TPngImage::LoadFromFile(const std::filesystem::path& FileName) {
    Width = 0;
    Height = 0;
    Pixels.clear();
    Error.clear();
    png_image image;
    // The simplified interface needs a zeroed png_image with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Made before the first libpng call, so every return below frees the image.
    TImageGuard guard{image};
    if (!png_image_begin_read_from_file(&image, FileName.c_str())) {
        Error = FileName.string() + ": not a readable PNG file (" + image.message + ")";
        return false;
    }
    // Checked before any buffer is sized from the header.
    if (image.width < 1 || image.height < 1 || image.width > MaxSide || image.height > MaxSide) {
        Error = FileName.string() + ": a picture of " + std::to_string(image.width) + "x" +
                std::to_string(image.height) + " pixels is too large";
        return false;
    }
    // Straight (not premultiplied) 8-bit channels in memory order blue, green, red, alpha.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks libpng for rows packed without padding, which matches the i * 4
    // indexing below.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        Error = FileName.string() + ": the PNG data is damaged (" + image.message + ")";
        return false;
    }
    Width = static_cast<int32_t>(image.width);
    Height = static_cast<int32_t>(image.height);
    Pixels.resize(static_cast<size_t>(Width) * static_cast<size_t>(Height));
    for (size_t i = 0; i < Pixels.size(); ++i) {
        const uint8_t* p = &bytes[i * 4];
        // Bytes B, G, R, A go to bits 0, 8, 16 and 24, so 0x10 0x20 0x30 0xFF becomes 0xFF302010.
        Pixels[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                    static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    return true;
}

bool TPngImage::SaveToFile(const std::filesystem::path& FileName) {
    Error.clear();
    // libpng reads Width × Height × 4 bytes from the buffer, so the pixel count must match
    // exactly.
    if (Width < 1 || Height < 1 || Width > MaxSide || Height > MaxSide ||
        Pixels.size() != static_cast<size_t>(Width) * static_cast<size_t>(Height)) {
        Error = FileName.string() + ": no picture to write";
        return false;
    }
    std::vector<uint8_t> bytes(Pixels.size() * 4);
    for (size_t i = 0; i < Pixels.size(); ++i) {
        const uint32_t pixel = Pixels[i];
        // The reverse of the packing in LoadFromFile: the lowest byte is blue and the highest is
        // alpha.
        bytes[i * 4] = static_cast<uint8_t>(pixel);
        bytes[i * 4 + 1] = static_cast<uint8_t>(pixel >> 8);
        bytes[i * 4 + 2] = static_cast<uint8_t>(pixel >> 16);
        bytes[i * 4 + 3] = static_cast<uint8_t>(pixel >> 24);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(Width);
    image.height = static_cast<png_uint_32>(Height);
    image.format = PNG_FORMAT_BGRA;
    TImageGuard guard{image};
    if (!png_image_write_to_file(&image, FileName.c_str(), 0, bytes.data(), 0, nullptr)) {
        Error = FileName.string() + ": cannot be written (" + image.message + ")";
        return false;
    }
    return true;
}
