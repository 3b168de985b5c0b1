#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/FontMaker.h"

// One line of an archive manifest: a record to pack.
struct TManifestEntry {
    std::string Name;
    // One of the archive's record kinds (image, file, font).
    int32_t Kind = 0;
    // The source as written, and resolved against the manifest's folder.
    std::string Source;
    std::filesystem::path SourcePath;
    // Images only: pattern size (0 = the texture's) and whether every pattern is given
    // a texture of its own.
    int32_t PatternWidth = 0;
    int32_t PatternHeight = 0;
    bool OwnTextures = false;
    // Fonts only: true when the source is a TrueType/OpenType face rendered at pack time with
    // FontOptions, false when it is a ready font block.
    bool FontFromFace = false;
    TFontOptions FontOptions;
    int32_t Line = 0;
};

// The list of records that make up an archive, in archive order. The format is described
// at the top of tools/vtdtool.cpp.
class TManifest {
public:
    std::vector<TManifestEntry> Entries;
    // After a failed load: "<file>:<line>: <what is wrong>".
    std::string Error;
    // The failure was reading the manifest file, not its contents.
    bool ReadFailed = false;

    bool LoadFromFile(const std::filesystem::path& FileName);
    // Sources are resolved against BaseDir; Origin names the text in error messages.
    bool Parse(const std::string& Text, const std::filesystem::path& BaseDir, const std::string& Origin);
};

// The fields of a font rendered from a face, as a manifest line has them after the source:
// PIXEL-SIZE FIRST LAST [bold] [cell=WxH]. Character codes are decimal or 0x hex, 0..255.
// False with Problem set when a field is wrong.
bool ParseFontOptions(const std::vector<std::string>& Fields, TFontOptions& Options, std::string& Problem);
