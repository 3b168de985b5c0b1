#pragma once

// The main game as the room's tests see it: the game's own scene on the game's own pictures from
// data.vtd, given one step at a time with the mouse at a point; and the scripted player of the
// tools, which keeps containers under the leaks, empties them out of the window and squashes the
// cockroach. Shared by the long-run test, the picture of the room and the step benchmark.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/OrderingTable.h"
#include "engine/PowerSprite.h"
#include "global/GlobalData.h"
#include "room/RainCounter.h"
#include "room/RainDrop.h"
#include "room/RainFactory.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"
#include "room/RainTimer.h"
#include "scenes/DrippenMain.h"
#include "tools/AutoPlayer.h"
#include "tools/GameAssets.h"
#include "tests/scenes/SceneStep.h"

// data.vtd of the build: $SHIZUKU_BUILD_DIR, or the build folder above the program's own.
inline std::filesystem::path BuildDataFile() {
    if (const char* dir = std::getenv("SHIZUKU_BUILD_DIR"))
        return std::filesystem::path(dir) / "data.vtd";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data.vtd";
}

// Every picture of data.vtd by name and both fonts, handed to the global data object (which must
// be set) as the main window does at start-up.
class TGamePictures : public TGameAssets {
public:
    explicit TGamePictures(TPowerDraw* Device) : TGameAssets(Device, BuildDataFile().string()) {
        Register(*GlobalData);
    }
};

// A live game of the main game scene, seeded with Seed. The player knows the hints already, so
// the game never pauses for one.
class TGameRoom {
public:
    TGameRoom(TGamePictures&, uint32_t Seed) {
        GlobalData->Tutorial = 3;
        Scene = std::make_unique<TDrippenMain>(std::string(), TDrippenServices{}, Seed);
        Table = Scene->OrderingTable.get();
        Room = Scene->Room.get();
        Factory = Scene->Factory.get();
        Clock = Scene->Clock.get();
        Hand = Scene->Hand.get();
    }

    std::unique_ptr<TDrippenMain> Scene;
    TOrderingTable* Table;
    TRainRoom* Room;
    TRainFactory* Factory;
    TRainTimer* Clock;
    TPowerSprite* Hand;

    // One step of play with the mouse at (X, Y) and these buttons held, as the window would report
    // them. Does nothing once the game is over.
    void Step(int32_t X, int32_t Y, uint32_t Buttons) {
        if (Room->GameOver)
            return;
        StepWithPointer(*Scene, X, Y, Buttons);
    }
};

class TScriptedPlayer : public TAutoPlayer {
public:
    explicit TScriptedPlayer(TGameRoom& Game) : TAutoPlayer(*Game.Scene) {}
};
