#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/PixelFormat.h"

class TAGFImage;
class TPowerDraw;
class TVTDb;

// The texture format every picture gets unless the load event picks another. The SDL device
// draws ARGB8888 textures, so this keeps the pictures exactly as they are stored.
constexpr uint32_t DefaultTextureFormat = fmtA8R8G8B8;

// Every picture of the archive, numbered 0, 1, 2, ... in archive order as it loads them.
// Owns its images.
class TAGFImageList {
public:
    // Key is the record's name in lower case; Index the number the picture gets if it loads.
    // Clearing Accept skips the record (it then takes no number); TexFormat may be changed.
    using TAGFLoadNotifyEvent = std::function<void(TAGFImageList* Sender, const std::string& Key,
                                                   int32_t Index, bool& Accept, uint32_t& TexFormat)>;

    explicit TAGFImageList(TPowerDraw* PowerDraw = nullptr);
    ~TAGFImageList();
    TAGFImageList(const TAGFImageList&) = delete;
    TAGFImageList& operator=(const TAGFImageList&) = delete;

    // Not owned; required for loading.
    TPowerDraw* PowerDraw;
    TAGFLoadNotifyEvent OnLoad;

    int32_t Count() const { return static_cast<int32_t>(Images.size()); }
    // None for an index outside 0..Count−1.
    TAGFImage* Items(int32_t Index) const;
    // Index of Image, or −1.
    int32_t IndexOf(const TAGFImage* Image) const;
    // Takes Image over and returns its index. An image that is already in the list keeps its
    // index (and the list keeps owning it once).
    int32_t Add(std::unique_ptr<TAGFImage> Image);
    // Loads record Key as a new image and returns its index, or the negative code of the failed
    // load (nothing is added then). errInvalidCall without a device.
    int32_t LoadImage(const TVTDb& Archive, const std::string& Key, uint32_t Format);
    // Opens the archive and loads every picture record (kind 1) in archive order, asking
    // OnLoad about each first. The first failure stops the load and is returned; the pictures
    // loaded before it stay. errInvalidCall without a device; Open's code when it fails.
    int32_t LoadFromArchive(TVTDb& Archive);
    // Frees every image. Always 0.
    int32_t Clear();

private:
    std::vector<std::unique_ptr<TAGFImage>> Images;
};
