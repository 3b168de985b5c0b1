/*
 * Keeps an owning, ordered list of pictures whose numbers are simply their positions in the
 * vector. LoadFromArchive opens the archive, skips records that are not pictures, lets OnLoad veto
 * each remaining record or change its format, and hands accepted names to LoadImage. LoadImage
 * builds a TAGFImage on the list's device, loads it, and appends it through Add, so a picture's
 * number is the Count at the moment it loads. Clear, also run by the destructor, finalises each
 * image before freeing it.
 */
#include "engine/AGFImageList.h"

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbFormat.h"
#include "engine/AGFImage.h"

namespace {

// ASCII letters only: the bytes of a Shift_JIS name stay as they are.
std::string LowerCase(std::string Text) {
    for (char& ch : Text) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    return Text;
}

} // namespace

TAGFImageList::TAGFImageList(TPowerDraw* PowerDraw) : PowerDraw(PowerDraw) {}

TAGFImageList::~TAGFImageList() {
    Clear();
}

TAGFImage* TAGFImageList::Items(int32_t Index) const {
    if (Index < 0 || Index >= Count())
        return nullptr;
    return Images[static_cast<size_t>(Index)].get();
}

int32_t TAGFImageList::IndexOf(const TAGFImage* Image) const {
    for (size_t i = 0; i < Images.size(); ++i) {
        if (Images[i].get() == Image)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t TAGFImageList::Add(std::unique_ptr<TAGFImage> Image) {
    if (!Image)
        return errInvalidCall;
    // A linear pointer comparison over the whole list; this duplicate check is what keeps a single
    // owner per image.
    const int32_t existing = IndexOf(Image.get());
    if (existing >= 0) {
        // Already ours: letting this pointer free it too would free it twice.
        static_cast<void>(Image.release());
        return existing;
    }
    Images.push_back(std::move(Image));
    // Appending at the end makes the index equal the Count passed to OnLoad just before the load.
    return Count() - 1;
}

int32_t TAGFImageList::LoadImage(const TVTDb& Archive, const std::string& Key, uint32_t Format) {
    if (PowerDraw == nullptr)
        return errInvalidCall;
    auto image = std::make_unique<TAGFImage>(PowerDraw);
    const int32_t result = image->LoadFromArchive(Archive, Key, Format);
    // On failure the local unique_ptr frees the partly loaded image on return, so the list stays
    // unchanged.
    if (result != errNone)
        return result;
    return Add(std::move(image));
}

int32_t TAGFImageList::LoadFromArchive(TVTDb& Archive) {
    if (PowerDraw == nullptr)
        return errInvalidCall;
    const int32_t opened = Archive.Open();
    if (opened != errNone)
        return opened;
    const int32_t records = Archive.RecordCount();
    for (int32_t i = 0; i < records; ++i) {
        if (Archive.RecordKind(i) != VTDbKindImage)
            continue;
        const std::string name = Archive.RecordName(i);
        bool accept = true;
        // Reset for every record, so a format chosen by OnLoad for one record never carries over
        // to the next.
        uint32_t format = DefaultTextureFormat;
        if (OnLoad)
            OnLoad(this, LowerCase(name), Count(), accept, format);
        if (!accept)
            continue;
        const int32_t result = LoadImage(Archive, name, format);
        // LoadImage returns a non-negative index on success, so only a negative code stops the
        // loop.
        if (result < 0)
            return result;
    }
    return errNone;
}

int32_t TAGFImageList::Clear() {
    // Each image is finalised before the vector destroys it.
    for (auto& image : Images)
        image->Finalize();
    Images.clear();
    return errNone;
}
