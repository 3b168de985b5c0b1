#pragma once

#include <string>

class TGlobalData;

// Where the settings file lives. It belongs beside the executable; when that folder cannot be
// written (an installed game), it goes to the fallback folder instead, and once a file exists
// there it is the one read and written from then on.
struct TSettingsLocation {
    std::string ProgramFolder;  // with its trailing '/'
    std::string FallbackFolder; // with its trailing '/'; empty when there is none
    std::string FileName;       // the executable's name with the extension ".ini"
};

// The executable's file name with its extension replaced by ".ini" (or ".ini" added).
std::string SettingsFileName(const std::string& exeName);
// $XDG_CONFIG_HOME/shizuku/, by default ~/.config/shizuku/; empty when no home folder is known.
std::string SettingsFallbackFolder();
// Beside the executable named by the global data, falling back to SettingsFallbackFolder().
TSettingsLocation DefaultSettingsLocation(const TGlobalData& data);
// The file to read: the fallback one when it exists, otherwise the one beside the executable.
std::string SettingsReadPath(const TSettingsLocation& location);

// Reads the player's settings into data; missing keys, values that are not numbers and a missing
// file all give the defaults. A missing integrity code defaults to a fresh one of the best time.
void LoadSettings(TGlobalData& data, const TSettingsLocation& location);
void LoadSettings(TGlobalData& data);
// Writes all seven settings, keeping whatever else the file holds. Returns whether the file was
// written.
bool SaveSettings(const TGlobalData& data, const TSettingsLocation& location);
bool SaveSettings(const TGlobalData& data);
