/*
 * Decides where the settings file lives and moves the ranking and system values between it and the
 * global data. A file in the fallback folder, when it exists, wins for both reading and writing;
 * otherwise the program folder is used. A save that fails there creates the fallback folder and
 * writes there instead, so later starts read from it.
 */
#include "global/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

#include "global/GlobalData.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* RankingSection = "ranking";
constexpr const char* SystemSection = "system";

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string HomeFolder() {
    // A set, non-empty HOME wins; otherwise the password entry of the real user is used. An empty
    // result means there is no fallback folder.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return {};
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string SettingsFileName(const std::string& exeName) {
    // Only the last extension goes: "shizuku" gives "shizuku.ini", "game.bin.x" gives
    // "game.bin.ini", and ".x" gives ".ini".
    const auto dot = exeName.find_last_of('.');
    return (dot == std::string::npos ? exeName : exeName.substr(0, dot)) + ".ini";
}

std::string SettingsFallbackFolder() {
    // Relative XDG paths are invalid and ignored, as the base directory rules ask.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return WithSlash(xdg) + "shizuku/";
    // With XDG_CONFIG_HOME=/cfg the folder is "/cfg/shizuku/"; with it unset and HOME=/home/u it
    // is "/home/u/.config/shizuku/".
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    return WithSlash(home) + ".config/shizuku/";
}

TSettingsLocation DefaultSettingsLocation(const TGlobalData& data) {
    return TSettingsLocation{data.ExePath, SettingsFallbackFolder(), SettingsFileName(data.ExeName)};
}

std::string SettingsReadPath(const TSettingsLocation& location) {
    if (!location.FallbackFolder.empty()) {
        const std::string fallback = location.FallbackFolder + location.FileName;
        if (FileExists(fallback))
            return fallback;
    }
    // Returned whether or not the file exists; what a missing file reads as is up to TIniFile.
    return location.ProgramFolder + location.FileName;
}

void LoadSettings(TGlobalData& data, const TSettingsLocation& location) {
    const TIniFile ini(SettingsReadPath(location));
    // Missing keys take these defaults: id -1, empty name, best time 0, success true, windowed,
    // tutorial 0.
    data.Id = ini.ReadInteger(RankingSection, "id", -1);
    data.Name = ini.ReadUtf8String(RankingSection, "name", "");
    data.BestTime = ini.ReadInteger(RankingSection, "besttime", 0);
    // Made at every start, needed or not, so the salts drawn afterwards do not depend on the file.
    const std::string defaultSerial = data.DefaultSerial();
    data.Serial = ini.ReadString(RankingSection, "serial", defaultSerial);
    data.Success = ini.ReadBool(RankingSection, "success", true);
    data.FullScreen = ini.ReadBool(SystemSection, "fullscreen", false);
    data.Tutorial = ini.ReadInteger(SystemSection, "tutorial", 0);
}

void LoadSettings(TGlobalData& data) {
    LoadSettings(data, DefaultSettingsLocation(data));
}

bool SaveSettings(const TGlobalData& data, const TSettingsLocation& location) {
    const std::string programFile = location.ProgramFolder + location.FileName;
    const std::string fallbackFile =
        location.FallbackFolder.empty() ? std::string() : location.FallbackFolder + location.FileName;
    // Once the settings live in the fallback folder they are read from there, so they must also
    // be written there, or the next start would read an old copy.
    const bool inFallback = !fallbackFile.empty() && FileExists(fallbackFile);

    // Only one file is opened, and all seven values are written into it before UpdateFile saves.
    TIniFile ini(inFallback ? fallbackFile : programFile);
    ini.WriteInteger(RankingSection, "id", data.Id);
    ini.WriteString(RankingSection, "name", data.Name);
    ini.WriteInteger(RankingSection, "besttime", data.BestTime);
    ini.WriteString(RankingSection, "serial", data.Serial);
    ini.WriteBool(RankingSection, "success", data.Success);
    ini.WriteBool(SystemSection, "fullscreen", data.FullScreen);
    ini.WriteInteger(SystemSection, "tutorial", data.Tutorial);

    if (inFallback)
        return ini.UpdateFile();
    // When the write to the program folder fails, the fallback folder is created and the same
    // values are saved there.
    if (ini.UpdateFile())
        return true;
    if (fallbackFile.empty())
        return false;
    std::error_code ec;
    // An error here is ignored; the UpdateFile that follows reports whether the save worked.
    std::filesystem::create_directories(location.FallbackFolder, ec);
    return ini.UpdateFile(fallbackFile);
}

bool SaveSettings(const TGlobalData& data) {
    return SaveSettings(data, DefaultSettingsLocation(data));
}
