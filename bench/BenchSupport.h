#pragma once

// Shared by the benchmarks that need the game's archive or a drawing device.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/MainWindow.h"
#include "platform/PowerDraw.h"

// data.vtd: $SHIZUKU_DATA_VTD when set, otherwise the one the build packs next to the game
// (benchmarks live in build/bench/, the archive in build/).
inline std::string BenchDataVtdPath() {
    if (const char* path = std::getenv("SHIZUKU_DATA_VTD"); path != nullptr && *path != '\0')
        return path;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "data.vtd";
    for (const std::filesystem::path& candidate :
         {exe.parent_path().parent_path() / "data.vtd", exe.parent_path() / "data.vtd"})
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    return (exe.parent_path().parent_path() / "data.vtd").string();
}

// A window on SDL's memory-only "dummy" video driver with the software renderer: every pixel is
// drawn by the CPU, as on a machine without graphics acceleration, and nothing needs a display.
// Made once per process and kept for every benchmark that asks for it.
class TBenchDevice {
public:
    static TBenchDevice& Get() {
        static TBenchDevice instance;
        return instance;
    }

    // None when no window could be made; Error() says why.
    TPowerDraw* Device() { return FDevice && FDevice->Ready() ? FDevice.get() : nullptr; }
    const std::string& Error() const { return FError; }

    ~TBenchDevice() {
        if (FDevice)
            FDevice->Finalize();
        FDevice.reset();
        FWindow.reset();
    }

private:
    std::unique_ptr<TMainWindow> FWindow;
    std::unique_ptr<TPowerDraw> FDevice;
    std::string FError;

    TBenchDevice() {
        // The window only counts the memory-only drivers as a display when asked for them.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        FWindow = std::make_unique<TMainWindow>();
        if (!FWindow->Open(false)) {
            FError = "no window: " + FWindow->ErrorText();
            return;
        }
        FDevice = std::make_unique<TPowerDraw>(FWindow.get());
        FDevice->Hardware = false;
        FDevice->VSync = false;
        if (FDevice->Initialize() != 0)
            FError = "the software renderer could not be started";
    }
};
