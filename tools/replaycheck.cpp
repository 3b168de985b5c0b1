// Plays games of しずく屋敷 headless, through the game's own main scene, as fast as they go.
//
//   replaycheck [--data PATH] FILE.rrp
//       plays the replay to its game over and prints the steps survived, the time as the game
//       shows it and a digest of the final state of the game.
//   replaycheck [--data PATH] --autoplay SEED [--minutes M] [--wait SECONDS] [--tutorial N]
//               --out FILE.rrp
//       plays a live game seeded with SEED with a scripted player (for M minutes, then it lets
//       go and watches the room fill; after sitting still for SECONDS first, when asked), saves
//       its replay the way the game does and prints the same three lines for the live game.
//
// data.vtd is looked for beside the program unless --data names it. A replay that cannot be
// played prints the game's own message and ends with status 1; bad arguments or a missing
// archive end with status 2.

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "global/GlobalData.h"
#include "platform/PowerDraw.h"
#include "scenes/ReplayFile.h"
#include "tools/GameAssets.h"
#include "tools/GameDigest.h"
#include "tools/ReplayCheck.h"

namespace {

void Usage() {
    std::fprintf(stderr, "usage: replaycheck [--data PATH] FILE.rrp\n"
                         "       replaycheck [--data PATH] --autoplay SEED [--minutes M] [--wait SECONDS]\n"
                         "                   [--tutorial N] --out FILE.rrp\n");
}

template <class T> std::optional<T> Number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string ExeDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : exe.parent_path().string() + "/";
}

void Print(const TGameRun& run) {
    std::printf("steps %u\n", run.Steps);
    std::printf("time %s\n", run.TimeText.c_str());
    std::printf("digest %s\n", DigestText(run.Digest).c_str());
    const double rate = run.Seconds > 0.0 ? static_cast<double>(run.SimulatedSteps) / run.Seconds : 0.0;
    std::printf("speed %.0f steps/s (%llu steps in %.3f s)\n", rate,
                static_cast<unsigned long long>(run.SimulatedSteps), run.Seconds);
}

} // namespace

int main(int argc, char** argv) {
    std::string dataFile;
    std::string replayFile;
    std::string outFile;
    std::optional<uint32_t> seed;
    TAutoPlayOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) {
            dataFile = argv[++i];
        } else if (arg == "--autoplay" && hasValue) {
            seed = Number<uint32_t>(argv[++i]);
            if (!seed) {
                std::fprintf(stderr, "replaycheck: the seed must be a number from 0 to 4294967295\n");
                return 2;
            }
        } else if (arg == "--minutes" && hasValue) {
            const auto minutes = Number<int32_t>(argv[++i]);
            if (!minutes || *minutes < 0 || *minutes > 100000) {
                std::fprintf(stderr, "replaycheck: --minutes wants a number of minutes\n");
                return 2;
            }
            options.Minutes = *minutes;
        } else if (arg == "--wait" && hasValue) {
            const auto seconds = Number<int32_t>(argv[++i]);
            if (!seconds || *seconds < 0 || *seconds > 100000) {
                std::fprintf(stderr, "replaycheck: --wait wants a number of seconds\n");
                return 2;
            }
            options.WaitSteps = *seconds * 60;
        } else if (arg == "--tutorial" && hasValue) {
            const auto tutorial = Number<int32_t>(argv[++i]);
            if (!tutorial) {
                std::fprintf(stderr, "replaycheck: --tutorial wants 0, 1 or 3\n");
                return 2;
            }
            options.Tutorial = *tutorial;
        } else if (arg == "--out" && hasValue) {
            outFile = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && replayFile.empty()) {
            replayFile = std::string(arg);
        } else {
            Usage();
            return 2;
        }
    }
    if (seed ? (outFile.empty() || !replayFile.empty()) : replayFile.empty()) {
        Usage();
        return 2;
    }

    TGlobalData data;
    GlobalData = &data;
    TPowerDraw device; // never ready: nothing is drawn
    int status = 0;
    try {
        TGameAssets assets(&device, dataFile.empty() ? FindGameData(ExeDir()) : dataFile);
        assets.Register(data);
        if (seed) {
            options.Seed = *seed;
            options.OutFile = outFile;
            const TGameRun run = AutoPlay(options);
            Print(run);
            std::printf("player %d placements, %d pours, %d squashes\n", run.Placements, run.Pours,
                        run.Squashes);
            if (run.Saved) {
                std::printf("saved %s\n", WithReplayExtension(outFile).c_str());
            } else {
                std::fprintf(stderr, "replaycheck: %s\n",
                             run.Message.empty() ? "the replay was not saved" : run.Message.c_str());
                status = 1;
            }
        } else {
            const TGameRun run = CheckReplay(replayFile);
            if (run.Played) {
                Print(run);
            } else {
                std::fprintf(stderr, "replaycheck: %s\n", run.Message.c_str());
                status = 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "replaycheck: %s\n", e.what());
        status = 2;
    }
    GlobalData = nullptr;
    return status;
}
