// Steps per second of the main game's room at its busiest: all 15 leaks open and every
// container in play under them, with the game's own maps and pictures, nothing drawn. The
// player's input is recorded first and then replayed, so that only the game step is timed.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "global/GlobalData.h"
#include "platform/PowerDraw.h"
#include "room/MTRand.h"
#include "tests/room/GameRoom.h"

namespace {

constexpr uint32_t Seed = 4242;
constexpr size_t RecordedSteps = 100000;

struct TBusyGame {
    std::unique_ptr<TGameRoom> Game;

    // A game with every leak open from the start.
    explicit TBusyGame(TGamePictures& Pictures) {
        Game = std::make_unique<TGameRoom>(Pictures, Seed);
        while (Game->Factory->Drops.size() < TRainFactory::MaxLeaks)
            Game->Factory->AddLeak();
    }

    // The gauge would end the game long before a benchmark is over: empty it well before it
    // fills, the same way every time, so that a recorded input replays the same game.
    void Step(const TScriptedPlayer::TInput& In) {
        Game->Step(In.X, In.Y, In.Buttons);
        if (Game->Room->Counter->Value >= 40)
            Game->Room->Counter->Value = 0;
    }
};

void BM_GameStepAllLeaksOpen(benchmark::State& State) {
    TGlobalData data;
    GlobalData = &data;
    TPowerDraw device;
    TGamePictures pictures(&device);

    std::vector<TScriptedPlayer::TInput> inputs;
    int64_t onFloor = 0;
    {
        TBusyGame busy(pictures);
        TScriptedPlayer player(*busy.Game);
        for (size_t i = 0; i < RecordedSteps; ++i) {
            inputs.push_back(player.Next());
            busy.Step(inputs.back());
            for (const auto& c : busy.Game->Room->Containers)
                onFloor += c->State == csOnFloor ? 1 : 0;
        }
        // A lost game stands still: the steps timed would do nothing.
        if (busy.Game->Room->GameOver) {
            State.SkipWithError("the recorded game was lost");
            GlobalData = nullptr;
            return;
        }
    }

    auto busy = std::make_unique<TBusyGame>(pictures);
    size_t next = 0;
    for (auto _ : State) {
        if (next == inputs.size()) {
            State.PauseTiming();
            busy = std::make_unique<TBusyGame>(pictures);
            next = 0;
            State.ResumeTiming();
        }
        busy->Step(inputs[next++]);
    }
    State.SetItemsProcessed(State.iterations());
    State.counters["leaks"] = static_cast<double>(busy->Game->Factory->Drops.size());
    State.counters["containers_on_floor"] = static_cast<double>(onFloor) / static_cast<double>(RecordedSteps);
    busy.reset();
    GlobalData = nullptr;
}

BENCHMARK(BM_GameStepAllLeaksOpen)->Unit(benchmark::kNanosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
