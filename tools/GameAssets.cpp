/*
 * Locates and loads a game's data archive for tools and tests. FindGameData picks the file. The
 * constructor loads every picture and both fonts, recording each picture's name as it loads.
 * Register hands the loaded items to the global data object. Name lookups go through Index, which
 * holds only the names the image list reported while loading.
 */
#include "tools/GameAssets.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/AGFImage.h"
#include "global/GlobalData.h"

std::string FindGameData(const std::string& ExeDir) {
    const std::string beside = ExeDir + "data.vtd";
    const std::string installed = ExeDir + "../share/shizuku/data.vtd";
    std::error_code ec;
    // The error_code overloads keep an unreadable folder from throwing. When neither file exists,
    // the path beside the executable is returned, so the later load error names that one.
    if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec))
        return installed;
    return beside;
}

TGameAssets::TGameAssets(TPowerDraw* Device, const std::string& DataFile)
    : Images(Device), SujiFont(Device), TextFont(Device), Device(Device) {
    Archive.FileName = DataFile;
    Archive.OpenMode = opReadOnly;
    // Set before LoadFromArchive so it sees every picture. Keys are cut to 31 characters, so
    // lookups must use the cut name.
    Images.OnLoad = [this](TAGFImageList*, const std::string& key, int32_t index, bool&, uint32_t&) {
        Index[key.substr(0, 31)] = index;
    };
    if (Images.LoadFromArchive(Archive) != 0)
        throw std::runtime_error("cannot load the pictures of " + DataFile);
    if (SujiFont.LoadFromArchive(Archive, "SUJIFONT", DefaultTextureFormat) != 0)
        throw std::runtime_error("cannot load the digits font of " + DataFile);
    if (TextFont.LoadFromArchive(Archive, "FONT", DefaultTextureFormat) != 0)
        throw std::runtime_error("cannot load the text font of " + DataFile);
}

void TGameAssets::Register(TGlobalData& Data) {
    Data.SetDevice(Device);
    Data.SetImageList(&Images);
    for (const auto& [name, index] : Index)
        Data.AddImageName(name, index);
    Data.IndexImages(&Images);
    Data.Fonts.clear();
    Data.AddFont(&SujiFont);
    Data.AddFont(&TextFont);
}

TAGFImage* TGameAssets::Image(const std::string& Name) const {
    return Images.Items(IndexOf(Name));
}

// Image goes through here too, so an unknown name throws instead of reaching the image list as a
// bad index.
int32_t TGameAssets::IndexOf(const std::string& Name) const {
    const auto it = Index.find(Name);
    if (it == Index.end())
        throw std::runtime_error("no picture " + Name + " in " + Archive.FileName);
    return it->second;
}
