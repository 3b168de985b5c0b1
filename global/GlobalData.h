#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TPowerDraw;
class TAGFImageList;
class TAGFImage;
class TPowerFont;
class TPowerSound;
class TVTDb;
class TMTRand;

// Mouse button bits of Buttons, Pressed, Released, PrevButtons and RawButtons.
constexpr uint32_t MouseLeft = 2;
constexpr uint32_t MouseRight = 1;

// Archive names match without regard to letter case, so the name tables do too.
struct TNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// The one object every scene and most game objects reach: device and pictures, fonts, sound bank,
// the shared random number generator, the player's ranking identity and best time, the ranking
// address and the mouse state of the current logic step.
class TGlobalData {
public:
    // Seeds the generator from the clock and finds the executable's folder and name.
    TGlobalData();
    TGlobalData(const TGlobalData&) = delete;
    TGlobalData& operator=(const TGlobalData&) = delete;
    ~TGlobalData();

    void SetDevice(TPowerDraw* device) { Device = device; }
    void SetImageList(TAGFImageList* imageList) { ImageList = imageList; }
    // Called for every picture while the image list loads.
    void AddImageName(const std::string& name, int32_t index);
    // Resolves every registered name to its image, in name order. The list is anything with an
    // Items(int32_t) that returns a TAGFImage* (the image list, or a test double).
    template <class TImageList> void IndexImages(TImageList* imageList) {
        for (const auto& [name, index] : IndexMap)
            ImageMap[name] = imageList->Items(index);
    }
    // A name that was never loaded is a programming error: both throw std::out_of_range naming it.
    TAGFImage* ImageByName(std::string_view name) const;
    int32_t ImageIndexByName(std::string_view name) const;

    // Font 0 is the digit font, font 1 the general font, in the order they are added.
    void AddFont(TPowerFont* font) { Fonts.push_back(font); }
    // Throws std::out_of_range for a number that was never registered.
    TPowerFont* FontAt(int32_t number) const;

    // Makes the sound bank, reading its sounds from archive (which must outlive it); replaces
    // any bank made before.
    void CreateSoundBank(TVTDb* archive);

    // Takes the raw pointer state as this step's input; call once at the start of every step.
    void UpdateInput();

    // True when Serial is the integrity code of BestTime and Id.
    bool CheckSerial() const;
    // Stores a new best time with a fresh integrity code.
    void SetBestTime(int32_t bestTime);
    // The code a settings file without one gets: made without the id, which the code does not
    // reach anyway, so it passes CheckSerial whatever the id.
    std::string DefaultSerial() const;

    TPowerDraw* Device = nullptr;
    TAGFImageList* ImageList = nullptr;
    std::map<std::string, TAGFImage*, TNameLess> ImageMap;
    std::map<std::string, int32_t, TNameLess> IndexMap;
    std::vector<TPowerFont*> Fonts;
    // Folder of the executable with its trailing '/', and the executable's file name.
    std::string ExePath;
    std::string ExeName;
    int32_t Id = 0;
    std::string Name; // UTF-8
    int32_t BestTime = 0;
    std::string Serial;
    bool Success = false;
    bool FullScreen = false;
    int32_t Tutorial = 0;
    std::unique_ptr<TMTRand> Random;
    std::string RankingUrl;
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    uint32_t Buttons = 0;
    uint32_t Pressed = 0;
    uint32_t Released = 0;
    uint32_t PrevButtons = 0;
    int32_t RawX = 0;
    int32_t RawY = 0;
    uint32_t RawButtons = 0;
    // While a replay plays, the window's mouse events leave the raw fields alone.
    bool ReplayMode = false;
    // Owned; freed with the global data (the destructor lives where the bank is a complete type).
    std::unique_ptr<TPowerSound> SoundBank;
};

// The instance the program entry creates; set before the main window exists, cleared after it closes.
extern TGlobalData* GlobalData;

// The local date and time as a day count from 30 December 1899, the time of day as the fraction.
double LocalDayCount();
// The generator's start-up seed: the low 32 bits of the day count times 100000, truncated.
uint32_t SeedFromDayCount(double dayCount);
