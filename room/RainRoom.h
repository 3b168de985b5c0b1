#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/BigSprite.h"
#include "engine/EngineTypes.h"

class TAGFImage;
class TAGFImageList;
class TOrderingTable;
class TPowerSprite;
class TRainCounter;
class TRainObject;

// Key colours of the map pictures, as 24-bit $RRGGBB (alpha ignored).
constexpr uint32_t FloorColor = 0x0000FFu;    // tatami: drops land, containers stand and catch
constexpr uint32_t CeilingColor = 0xFF0000u;  // leaks start here
constexpr uint32_t ShelfColor = 0x00FF00u;    // a container rests here and catches nothing
constexpr uint32_t DisposalColor = 0x00FFFFu; // water poured here is thrown away
constexpr uint32_t WalkColor = 0xFFFFFFu;     // the cockroach's path, in its own map

// Sound slots the room plays.
constexpr int32_t SlotPour = 0;          // suteru_se
constexpr int32_t SlotCatchCup = 1;      // cup_se; + container kind
constexpr int32_t SlotOverflow = 5;      // max_se
constexpr int32_t SlotTatami = 6;        // tatami_se
constexpr int32_t SlotCockroach = 7;     // goki_se
constexpr int32_t SlotContainerDown = 9; // oku_se
constexpr int32_t SlotKnock = 10;        // monku1_se
constexpr int32_t SlotTatamiQuiet = 16;  // tatami2_se, a room without a limit
constexpr int32_t SlotVoiceA = 17;       // tume_v
constexpr int32_t SlotVoiceB = 18;       // baka_v

// One draw of the shared generator, modulo N: every random decision of the room goes through it.
uint32_t RandMod(uint32_t N);

// A leak spot in use: its x and its floor row counted from the top of the floor.
struct TLeakSpot {
    int32_t X = 0;
    int32_t Row = 0;
};

// Where a new leak goes: the leak's x, the floor y it drips onto, the height of the fall from
// the ceiling and the lane of the floor row.
struct TLeakPlace {
    int32_t X = 0;
    int32_t FloorY = 0;
    int32_t Height = 0;
    int32_t Lane = 0;
};

// The playing field: the room seen from above at a slant, ceiling at the top and tatami below.
// A colour-keyed map tells where floor, ceiling, shelf and window are. The room owns the
// containers, the wet spots, the wetness gauge and the cockroach, and keeps the leak spots in
// use. Wetness is one number for the whole room; it provokes complaints from below (the room
// bounces, a voice calls out) and a full gauge ends the game.
//
// The floor is cut into Rows rows. A row is addressed by its index r from the top of the floor
// (leak spots) or by its lane Rows − 1 − r from the front; the lane is also the ordering-table
// layer of whatever stands or falls in that row, so nearer rows cover farther ones.
//
// All randomness comes from GlobalData->Random, all sound from GlobalData->SoundBank (when
// there is one), in the order the rules give: replays depend on it.
class TRainRoom : public TBigSprite {
public:
    // The room picture is image RoomImageIndex of ImageList, 5 × 2 patterns making 640 × 480.
    // WetnessLimit fills the gauge; negative means none (the title and ranking rooms), 0 is
    // not allowed. Neither the list nor the table is owned.
    TRainRoom(TPowerDraw* Device, TAGFImageList* ImageList, int32_t RoomImageIndex,
              TOrderingTable* OrderingTable, int32_t Rows, int32_t WetnessLimit);
    ~TRainRoom() override;

    // Screen bounds of the floor and ceiling pixels; right and bottom exclusive.
    TRect FloorRect;
    TRect CeilingRect;
    TOrderingTable* OrderingTable;
    TAGFImageList* ImageList;
    // Wet spots, oldest first; a spot's age in steps is its Tag.
    std::vector<std::unique_ptr<TPowerSprite>> Stains;
    // In creation order.
    std::vector<std::unique_ptr<TRainObject>> Containers;
    std::unique_ptr<TRainCounter> Counter;
    int32_t Rows;
    std::vector<TLeakSpot> LeakSpots;
    TAGFImage* RoomMap = nullptr;
    float MapScale = 1.0f;
    int32_t RowHeight = 0;
    int32_t CeilingRowHeight = 0;
    // Bounces still to play; 0 when quiet.
    int32_t BumpsLeft = 0;
    // Steps before the next complaint may start.
    int32_t ComplaintCooldown = 0;
    // Phase of the current bounce in radians.
    float BumpPhase = 0.0f;

    // The cockroach: its walkable area (white in its map), its sprite (none until set up), the
    // screen area it may be in, and its timers. The sprite's Moving means alive, Angle its
    // heading in 1/256 of a turn (0 up, 64 right), PatternIndex 0/1 walking and 2 squashed.
    TAGFImage* CockroachMap = nullptr;
    std::unique_ptr<TPowerSprite> Cockroach;
    TRect CockroachArea;
    // Walking: steps of the current pause (0 none yet, −1 taken). Squashed: steps left in view.
    int32_t CockroachTimer = 0;
    int32_t CockroachRespawn = 0;
    int32_t CockroachStep = 0;

    // Set once, when the gauge fills; read by the scene after every step.
    bool GameOver = false;

    // Called with every sound the room and its objects play (slot, pan −100..100), in order,
    // besides playing it; for tools and tests that follow a game without an audio device.
    std::function<void(int32_t Slot, int32_t Pan)> OnSound;

    // Reads the floor and ceiling bounds from the map: one pattern at the top left of texture 0
    // of Map, scaled to the 640-pixel width of the room. Call once, before anything else.
    void LoadMap(TAGFImage* Map);
    // The map pixel under the screen point has exactly this colour. Points outside the map
    // have no key colour.
    bool MapColorIs(int32_t X, int32_t Y, uint32_t Color) const;
    // On the floor: the ground y (bottom of the row) and the lane of the row at the point.
    bool FloorPosition(int32_t X, int32_t Y, int32_t& GroundY, int32_t& Lane) const;
    // On the shelf: the middle y of the shelf run through the point.
    bool ShelfCentre(int32_t X, int32_t Y, int32_t& CentreY) const;
    // Centre line of floor row R (from the top) and of ceiling row R (from the bottom).
    int32_t FloorRowCentre(int32_t R) const;
    int32_t CeilingRowCentre(int32_t R) const;

    // A wet spot at the point, or a refresh of the one already there.
    void AddStain(int32_t X, int32_t Y);
    // Amount drops of water on the floor: the gauge rises, the game may end or the neighbour
    // complain.
    void AddWetness(int32_t Amount);
    // The scene has cleared the table and added the room on layer 8: add the gauge, the
    // cockroach, the containers and the wet spots, and age the wet spots.
    void Arrange();
    // Cool-down, cockroach and bounce, once per step from the table.
    void Move() override;

    // Containers. AddContainer puts a released container of Kind (0 cup, 1 can, 2 pot,
    // 3 washtub) with its bottom centre at the point.
    TRainObject* AddContainer(int32_t X, int32_t Y, uint8_t Kind);
    // Takes the container under the point (the farthest back among overlapping ones), with the
    // offset from the point to its position; with none there, tries to squash the cockroach.
    TRainObject* PickAt(int32_t X, int32_t Y, int32_t& Dx, int32_t& Dy);
    // Places a held container at the point, kept on the screen.
    void MoveHeld(int32_t X, int32_t Y, TRainObject* Container);
    // Lets a held container go a little below the point; it falls until floor or shelf.
    void ReleaseHeld(int32_t X, int32_t Y, TRainObject* Container);
    // Empties a container: out of the window harmlessly, or onto the floor below it.
    void Pour(TRainObject* Container);
    // A drop lands at X in Lane: the first container standing there takes it. False when none
    // did or it overflowed (the floor gets wet either way).
    bool CatchDrop(int32_t X, int32_t Lane);

    // Leak spots: a random free floor spot, at least 48 pixels from the others in its row,
    // kept in LeakSpots; and the release of the spot at (X, FloorY).
    TLeakPlace ChooseLeakSpot();
    void RemoveLeakSpot(int32_t X, int32_t Y);

    // Makes the (hidden) cockroach and draws its first wait. Area: right and bottom exclusive.
    void InitCockroach(TAGFImage* Image, TAGFImage* Map, const TRect& Area);

    // Plays a sound without pan, or placed at screen x.
    void PlaySound(int32_t Slot);
    void PlaySoundAt(int32_t Slot, int32_t X);

private:
    // The map pictures as $RRGGBB, read once: every rule looks at them.
    struct TMapPixels {
        int32_t Width = 0;
        int32_t Height = 0;
        std::vector<uint32_t> Pixels;
        void Read(const TAGFImage* Image);
        // No key colour (all bits set, which no 24-bit colour is) outside the picture.
        uint32_t At(int32_t X, int32_t Y) const;
    };
    TMapPixels RoomPixels;
    TMapPixels CockroachPixels;

    void Complain(int32_t P);
    void AdvanceCockroach();
    void SpawnCockroach();
    void WalkCockroach();
    bool CockroachMayStand(float X, float Y) const;
    // The squash test of PickAt.
    void TrySquash(int32_t X, int32_t Y);
};
