#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "scenes/GameScene.h"

class TBigSprite;
class TOrderingTable;
class TPowerSprite;
class TRainFactory;
class TRainObject;
class TRainRoom;

// The first screen, and the one the game comes back to. Its menu is played rather than clicked:
// the four entries are containers standing in a small room under one leak that never moves, each
// with its label beside it, and the first drop that falls into one of them chooses its entry.
// Over it hang the title, the credit line, a blinking hint and a veil of flickering rain.
//
// Everything random (the rain streaks, the leak's set-up) is drawn from GlobalData->Random; the
// pictures are found by name through GlobalData.
class TTitleScene : public TPowerDrawScene {
public:
    static constexpr int32_t MenuEntries = 4;
    static constexpr int32_t RainStreakCount = 31;
    // Steps the chosen label blinks before the scene ends.
    static constexpr int32_t LeavingSteps = 30;

    // What the scene is doing.
    static constexpr uint8_t phStart = 0;
    static constexpr uint8_t phRunning = 1;
    static constexpr uint8_t phLeaving = 2;
    static constexpr uint8_t phDone = 3;

    // Where menu entry I's container stands at rest (the middle of its bottom edge).
    static int32_t HomeX(int32_t I);
    static int32_t HomeY(int32_t I);

    TTitleScene(TPowerDraw* Device, TAGFImageList* ImageList);
    ~TTitleScene() override;

    // The player cancelled the choice of a replay file: every entry goes home empty, with its
    // plain label, and the menu can be played again.
    void ResumeMenu();

    std::unique_ptr<TOrderingTable> OrderingTable;
    // One floor row, no wetness limit; it owns the menu containers.
    std::unique_ptr<TRainRoom> Room;
    // Never active: it only drips the one fixed leak.
    std::unique_ptr<TRainFactory> Factory;
    std::array<std::unique_ptr<TPowerSprite>, RainStreakCount> RainStreaks;
    // Entry i is a container of kind i whose Tag is i; owned by the room.
    std::array<TRainObject*, MenuEntries> MenuItems{};
    // The container being carried, or none.
    TRainObject* Held = nullptr;
    // From the mouse to the carried container.
    int32_t GrabX = 0;
    int32_t GrabY = 0;
    // Pattern 2i plain, 2i + 1 while its container has been taken.
    std::array<std::unique_ptr<TPowerSprite>, MenuEntries> MenuLabels;
    std::unique_ptr<TBigSprite> Title;
    std::unique_ptr<TBigSprite> Copyright;
    std::unique_ptr<TPowerSprite> Hint;
    // The mouse pointer.
    std::unique_ptr<TPowerSprite> Hand;
    // The chosen entry.
    int32_t Selected = 0;
    uint8_t Phase = phStart;
    // Blink clock of the hint while running; steps left while leaving.
    int32_t Countdown = 0;
    // Process steps since creation.
    int32_t Ticks = 0;

protected:
    void DoProcess() override;
    void DoRender() override;

private:
    void RunningStep();
    void LeavingStep();
    // Scatters the rain streaks and gives each a new transparency.
    void ScatterRain();
    // Puts entry I's container at its home place, standing on the floor.
    void SendHome(int32_t I);
    // The label of a container's entry.
    TPowerSprite* LabelOf(const TRainObject* Container) const;
};
