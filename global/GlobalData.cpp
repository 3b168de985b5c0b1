/*
 * Implements the shared game state. The constructor seeds the generator from the local clock,
 * finds the executable's folder and builds the ranking address. Image names are registered into
 * IndexMap and, once IndexImages has filled ImageMap, resolved through the lookups, which throw
 * rather than return a missing entry. UpdateInput turns the raw pointer fields into this step's
 * state and edges. The best time's integrity code is made by SetBestTime and DefaultSerial and
 * checked by CheckSerial, all through the salted Hash.
 */
#include "global/GlobalData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "global/PowerSound.h"
#include "ranking/UCrypt.h"
#include "room/MTRand.h"

#ifndef SHIZUKU_RANKING_HOST
#error "SHIZUKU_RANKING_HOST must name the ranking server (host[:port])"
#endif

TGlobalData* GlobalData = nullptr;

namespace {

// The integrity code hashes prefix + best time + infix + id; the hash reads only the first eight
// characters. Both constants are ours alone: nothing outside the program needs them.
constexpr const char* SerialPrefix = "kasa";
constexpr const char* SerialInfix = "oke";

// For best time 1234 and id 7 this gives the prefix, "1234", the infix and "7" run together; a
// negative number keeps its minus sign.
std::string SerialText(int32_t bestTime, int32_t id) {
    return SerialPrefix + std::to_string(bestTime) + SerialInfix + std::to_string(id);
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Compares byte by byte after folding only A–Z to lower case, as unsigned values, so bytes above
// 127 sort after ASCII. When one name is a prefix of the other the shorter sorts first: "room" <
// "ROOM2", and "Room" and "ROOM" are the same key.
bool TNameLess::operator()(std::string_view a, std::string_view b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

double LocalDayCount() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    // std::tm holds whole seconds, so the milliseconds are taken from the system clock separately.
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;

    const sys_days date{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                        day{static_cast<unsigned>(local.tm_mday)}};
    // Day 0 is 30 December 1899, so 1 January 1900 at 18:00 gives 2 + 0.75 = 2.75.
    const sys_days epoch{year{1899} / December / day{30}};
    const double days = static_cast<double>((date - epoch).count());
    // A leap second (tm_sec 60) is held at 59 so that the fraction stays below one day.
    const double msOfDay =
        ((local.tm_hour * 60.0 + local.tm_min) * 60.0 + std::min(local.tm_sec, 59)) * 1000.0 +
        static_cast<double>(ms);
    return days + msOfDay / 86400000.0;
}

uint32_t SeedFromDayCount(double dayCount) {
    // One unit is 1/100000 of a day, 0.864 s. A day count of 45000.5 gives 4500050000, whose low
    // 32 bits are 205082704.
    const auto scaled = static_cast<int64_t>(std::trunc(dayCount * 100000.0));
    return static_cast<uint32_t>(static_cast<uint64_t>(scaled) & 0xFFFFFFFFu);
}

TGlobalData::TGlobalData() : Random(std::make_unique<TMTRand>()) {
    Random->Seed(SeedFromDayCount(LocalDayCount()));

    std::error_code ec;
    // Any error, or a link with no file name, takes the fallback branch.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_filename()) {
        ExePath = exe.parent_path().string();
        // The parent of "/usr/games/shizuku" is "/usr/games", which gets the slash; a binary in /
        // already has one.
        if (ExePath.empty() || ExePath.back() != '/')
            ExePath += '/';
        ExeName = exe.filename().string();
    } else {
        // Without /proc the files beside the program are looked for in the working folder.
        ExePath = "./";
        ExeName = "shizuku";
    }

    // The host comes from the build, which stops at the #error above without it; only the path is
    // fixed here.
    RankingUrl = std::string("http://") + SHIZUKU_RANKING_HOST + "/ziriv/cgi-bin/drippen/ranking.cgi";
}

TGlobalData::~TGlobalData() = default;

void TGlobalData::AddImageName(const std::string& name, int32_t index) {
    // A name registered twice keeps the last index, and names that differ only in ASCII case are
    // one entry.
    IndexMap[name] = index;
}

TAGFImage* TGlobalData::ImageByName(std::string_view name) const {
    const auto it = ImageMap.find(name);
    // IndexImages stores whatever Items returns, so a name mapped to null fails the same way as an
    // absent one.
    if (it == ImageMap.end() || it->second == nullptr)
        throw std::out_of_range("no image was loaded under the name \"" + std::string(name) + "\"");
    return it->second;
}

int32_t TGlobalData::ImageIndexByName(std::string_view name) const {
    // Needs only AddImageName, so this works before IndexImages has run.
    const auto it = IndexMap.find(name);
    if (it == IndexMap.end())
        throw std::out_of_range("no image was loaded under the name \"" + std::string(name) + "\"");
    return it->second;
}

TPowerFont* TGlobalData::FontAt(int32_t number) const {
    if (number < 0 || static_cast<size_t>(number) >= Fonts.size())
        throw std::out_of_range("no font was registered as number " + std::to_string(number));
    return Fonts[static_cast<size_t>(number)];
}

void TGlobalData::CreateSoundBank(TVTDb* archive) {
    // The old bank lets go of the audio device before the new one asks for it.
    SoundBank.reset();
    SoundBank = std::make_unique<TPowerSound>(archive);
}

void TGlobalData::UpdateInput() {
    MouseX = RawX;
    MouseY = RawY;
    Buttons = RawButtons;
    // Edges against the previous step: with PrevButtons 0 and the left button down, Pressed
    // becomes 2 and Released 0. If the button stays down on the next step, Pressed is 0.
    Pressed = Buttons & ~PrevButtons;
    Released = PrevButtons & ~Buttons;
    PrevButtons = Buttons;
}

bool TGlobalData::CheckSerial() const {
    // A serial of two characters or fewer fails without hashing.
    if (Serial.size() <= 2)
        return false;
    // The first two characters of the stored serial are taken as the salt, so the recomputed code
    // must match the whole stored string, salt included.
    return Hash(SerialText(BestTime, Id), Serial.substr(0, 2)) == Serial;
}

void TGlobalData::SetBestTime(int32_t bestTime) {
    BestTime = bestTime;
    // Each call takes a salt from NewSalt, so storing the same time twice can give different
    // serials; CheckSerial accepts each of them.
    Serial = Hash(SerialText(BestTime, Id), NewSalt());
}

std::string TGlobalData::DefaultSerial() const {
    return Hash(SerialPrefix + std::to_string(BestTime) + SerialInfix, NewSalt());
}
