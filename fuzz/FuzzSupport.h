#pragma once

// Shared by the fuzz targets: the archive reader only reads files, so each process keeps one
// scratch file of its own (libFuzzer's -jobs/-workers run several processes side by side).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/PowerDraw.h"

// Stops the run: libFuzzer reports an abort as a crash and keeps the input.
#define FUZZ_CHECK(Condition)                                                                                \
    do {                                                                                                     \
        if (!(Condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #Condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// A file in memory-backed /dev/shm when there is one (the targets rewrite it on every input),
// otherwise in $TMPDIR; removed when the process ends normally.
inline const std::string& FuzzScratchFile() {
    static const std::string path = [] {
        std::error_code error;
        std::filesystem::path folder = "/dev/shm";
        if (!std::filesystem::is_directory(folder, error))
            folder = std::filesystem::temp_directory_path(error);
        std::string name =
            (folder / ("shizuku-fuzz-" + std::to_string(static_cast<long>(getpid())) + ".vtd")).string();
        return name;
    }();
    static const bool registered = [] {
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove(FuzzScratchFile(), error);
        });
        return true;
    }();
    (void)registered;
    return path;
}

// Replaces the scratch file with Size bytes of Data. A scratch file that cannot be written is
// a broken set-up, not a finding about the input: say so and stop.
inline const std::string& FuzzWriteScratch(const uint8_t* Data, size_t Size) {
    const std::string& path = FuzzScratchFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && (Size == 0 || std::fwrite(Data, 1, Size, file) == Size);
    if (file != nullptr)
        written = std::fclose(file) == 0 && written;
    if (!written) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", path.c_str());
        std::_Exit(2);
    }
    return path;
}

// A device with no window: never ready, so loaders keep their pixels in memory and drawing
// calls return at once — the loaders' own code is what is being fuzzed.
inline TPowerDraw& FuzzHeadlessDevice() {
    static TPowerDraw device;
    return device;
}
