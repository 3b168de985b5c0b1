/*
 * The room is drawn as a big sprite and reads a colour-coded map picture to find the floor (split
 * into Rows lanes), the ceiling, shelves and the disposal area. It ties together leaks,
 * containers, wet spots, the wetness gauge, the neighbour's complaints and a cockroach. Drops call
 * CatchDrop, AddStain and AddWetness; wetness drives Complain, whose knocks Move plays out as a
 * bounce of the whole room and of everything parented to it. Arrange fills the ordering table each
 * frame with the gauge, the cockroach, the containers and the wet spots, and also ages the spots.
 * Every random choice goes through RandMod, so the order of draws across these methods is part of
 * what must stay fixed.
 */
#include "room/RainRoom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/AGFImage.h"
#include "engine/AGFImageList.h"
#include "engine/OrderingTable.h"
#include "engine/PowerSprite.h"
#include "global/GlobalData.h"
#include "global/PowerSound.h"
#include "room/CockroachHeading.h"
#include "room/MTRand.h"
#include "room/RainCounter.h"
#include "room/RainObjects.h"

namespace {

constexpr int32_t RoomWidth = 640;
constexpr int32_t RoomHeight = 480;
constexpr int32_t StainImageIndex = 4;
constexpr int32_t FirstContainerImageIndex = 5;
constexpr int32_t GaugeImageIndex = 10;
constexpr int32_t GaugeX = 576;
constexpr int32_t GaugeY = 120;
// Layers of the ordering table the room fills besides the lanes.
constexpr int32_t GaugeLayer = 7;
constexpr int32_t CockroachLayer = 7;
// A wet spot stays fully visible this long after it was last hit, then fades as long again.
constexpr int32_t StainFullAge = 300;
constexpr int32_t StainFadeAge = 300;
// Two leaks in one row stay at least this far apart, and this far from the room's sides.
constexpr int32_t LeakSpacing = 48;
constexpr int32_t LeakMargin = 24;
constexpr int32_t ComplaintPause = 120;
constexpr float BumpStep = 0.34f;
constexpr float BumpHeight = 16.0f;
constexpr float Pi = std::numbers::pi_v<float>;
// How far up or down a shelf is probed for its edges, and a pour for the floor below it.
constexpr int32_t ProbeReach = 480;
// The cockroach: its first wait and every later one, its spawn attempts per step, its
// headings when it enters from either side, its stride and the squash window around it.
constexpr int32_t CockroachWaitBase = 180;
constexpr uint32_t CockroachWaitSpread = 600;
constexpr int32_t SpawnAttempts = 50;
constexpr int32_t HeadingFromLeft = 48;
constexpr int32_t HeadingFromRight = 180;
constexpr float CockroachStride = 3.0f;
constexpr int32_t SquashShown = 60;
constexpr int32_t SquashPenalty = 5;

} // namespace

// One draw from the single global generator; leaks, complaints, leak spots and the cockroach all
// draw through here.
uint32_t RandMod(uint32_t N) {
    return GlobalData->Random->NextMod(N);
}

void TRainRoom::TMapPixels::Read(const TAGFImage* Image) {
    Width = Image != nullptr ? Image->PatternWidth() : 0;
    Height = Image != nullptr ? Image->PatternHeight() : 0;
    // Alpha is masked off as pixels are stored, so map colours compare by RGB alone.
    Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] =
                Image->GetPixel(x, y, 0) & 0xFFFFFFu;
}

uint32_t TRainRoom::TMapPixels::At(int32_t X, int32_t Y) const {
    if (X < 0 || Y < 0 || X >= Width || Y >= Height)
        return 0xFFFFFFFFu;
    return Pixels[static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)];
}

TRainRoom::TRainRoom(TPowerDraw* Device, TAGFImageList* ImageList, int32_t RoomImageIndex,
                     TOrderingTable* OrderingTable, int32_t Rows, int32_t WetnessLimit)
    : TBigSprite(Device, ImageList->Items(RoomImageIndex), 5, 2, RoomWidth, RoomHeight),
      OrderingTable(OrderingTable), ImageList(ImageList),
      Counter(std::make_unique<TRainCounter>(Device, ImageList->Items(GaugeImageIndex), WetnessLimit)),
      Rows(Rows) {
    // The gauge is a child of the room, so it shakes along with each knock.
    Counter->SetIntX(GaugeX);
    Counter->SetIntY(GaugeY);
    Counter->Parent = this;
}

TRainRoom::~TRainRoom() {
    Cockroach.reset();
    Counter.reset();
    LeakSpots.clear();
    Containers.clear();
    Stains.clear();
}

void TRainRoom::PlaySound(int32_t Slot) {
    PlaySoundAt(Slot, RoomWidth / 2);
}

void TRainRoom::PlaySoundAt(int32_t Slot, int32_t X) {
    // Pan runs from −100 at the left edge to 99 at the right: X 0 gives −100, X 320 gives 0, and X
    // 639 gives 319 * 100 / 320 = 99.
    const int32_t pan = (X - RoomWidth / 2) * 100 / (RoomWidth / 2);
    // The sound bank (when present) and the OnSound callback (when set) both receive the same slot
    // and pan.
    if (GlobalData != nullptr && GlobalData->SoundBank)
        GlobalData->SoundBank->PlayEx(Slot, 100, pan, false);
    if (OnSound)
        OnSound(Slot, pan);
}

// ---- Map ---------------------------------------------------------------------------------------

void TRainRoom::LoadMap(TAGFImage* Map) {
    RoomMap = Map;
    RoomPixels.Read(Map);
    // Screen pixels per map pixel: a 160-pixel-wide map gives 4.0, so each map pixel covers a 4 ×
    // 4 block of the screen.
    MapScale = static_cast<float>(RoomWidth) / static_cast<float>(RoomPixels.Width);

    // The sentinels leave an inverted, negative-height rectangle when a colour is absent, which
    // makes its row height below 1.
    int32_t floorMinX = 10000, floorMinY = 10000, floorMaxX = -10000, floorMaxY = -10000;
    int32_t ceilMinX = 10000, ceilMinY = 10000, ceilMaxX = -10000, ceilMaxY = -10000;
    for (int32_t y = 0; y < RoomPixels.Height; ++y) {
        for (int32_t x = 0; x < RoomPixels.Width; ++x) {
            const uint32_t pixel = RoomPixels.At(x, y);
            if (pixel == FloorColor) {
                floorMinX = std::min(floorMinX, x);
                floorMinY = std::min(floorMinY, y);
                floorMaxX = std::max(floorMaxX, x);
                floorMaxY = std::max(floorMaxY, y);
            } else if (pixel == CeilingColor) {
                ceilMinX = std::min(ceilMinX, x);
                ceilMinY = std::min(ceilMinY, y);
                ceilMaxX = std::max(ceilMaxX, x);
                ceilMaxY = std::max(ceilMaxY, y);
            }
        }
    }
    auto toScreen = [this](int32_t v) { return Trunc(static_cast<float>(v) * MapScale); };
    // The +1 makes right and bottom exclusive and covers all of the last map pixel: at scale 4,
    // map columns 10..49 become screen 40..200.
    FloorRect = {toScreen(floorMinX), toScreen(floorMinY), toScreen(floorMaxX + 1), toScreen(floorMaxY + 1)};
    CeilingRect = {toScreen(ceilMinX), toScreen(ceilMinY), toScreen(ceilMaxX + 1), toScreen(ceilMaxY + 1)};
    // Integer division: a floor 203 pixels tall with 5 rows gives 40-pixel rows, and the 3
    // leftover pixels at the top fall into the top lane through FloorPosition's clamp.
    RowHeight = (FloorRect.Bottom - FloorRect.Top) / Rows;
    CeilingRowHeight = (CeilingRect.Bottom - CeilingRect.Top) / Rows;
}

bool TRainRoom::MapColorIs(int32_t X, int32_t Y, uint32_t Color) const {
    const int32_t mx = Trunc(static_cast<float>(X) / MapScale);
    const int32_t my = Trunc(static_cast<float>(Y) / MapScale);
    return RoomPixels.At(mx, my) == Color;
}

bool TRainRoom::FloorPosition(int32_t X, int32_t Y, int32_t& GroundY, int32_t& Lane) const {
    // A map without a floor, or with fewer floor pixels than rows, has no floor to stand on.
    if (RowHeight < 1)
        return false;
    if (X < FloorRect.Left || X >= FloorRect.Right || Y < FloorRect.Top || Y >= FloorRect.Bottom)
        return false;
    if (!MapColorIs(X, Y, FloorColor))
        return false;
    // Lanes count up from the floor's bottom edge, and GroundY is the bottom edge of that lane's
    // row. With Bottom 400 and RowHeight 40, Y 395 gives lane 0 and ground 400, and Y 330 gives
    // (399 − 330) / 40 = 1 and ground 360.
    Lane = std::clamp((FloorRect.Bottom - 1 - Y) / RowHeight, 0, Rows - 1);
    GroundY = FloorRect.Bottom - RowHeight * Lane;
    return true;
}

bool TRainRoom::ShelfCentre(int32_t X, int32_t Y, int32_t& CentreY) const {
    if (!MapColorIs(X, Y, ShelfColor))
        return false;
    // Each side ends at the first probe off the shelf. A shelf that runs off the top of the map
    // has its edge read outside the picture, above the screen, so an edge counts as 0 at least
    // (and a side that never ends within the reach counts as 0 too).
    int32_t top = 0;
    int32_t bottom = 0;
    bool topFound = false;
    bool bottomFound = false;
    // Both sides are probed together, one pixel further out each time. For a shelf spanning y
    // 100..119 probed from 110, the bottom ends at k = 10 (bottom 119) and the top at k = 11 (top
    // 100), giving a centre of 109.
    for (int32_t k = 0; k <= ProbeReach && !(topFound && bottomFound); ++k) {
        if (!topFound && !MapColorIs(X, Y - k, ShelfColor)) {
            top = Y - k + 1;
            topFound = true;
        }
        if (!bottomFound && !MapColorIs(X, Y + k, ShelfColor)) {
            bottom = Y + k - 1;
            bottomFound = true;
        }
    }
    CentreY = (std::max(top, 0) + std::max(bottom, 0)) / 2;
    return true;
}

int32_t TRainRoom::FloorRowCentre(int32_t R) const {
    // Floor rows count from the top here, so row 0 is the highest band of the floor.
    return FloorRect.Top + R * RowHeight + RowHeight / 2;
}

int32_t TRainRoom::CeilingRowCentre(int32_t R) const {
    // Ceiling rows count from the ceiling's bottom, the reverse of FloorRowCentre: row 0 is the
    // lowest ceiling band but the highest floor band.
    return CeilingRect.Bottom - R * CeilingRowHeight - CeilingRowHeight / 2;
}

// ---- Wet spots, wetness, complaints ------------------------------------------------------------

void TRainRoom::AddStain(int32_t X, int32_t Y) {
    // A hit at exactly the position of an existing spot restarts its age and restores full opacity
    // instead of adding a second sprite. Drips from one leak reuse the same point, so they keep a
    // single spot.
    for (const auto& stain : Stains) {
        if (stain->IntX() == X && stain->IntY() == Y) {
            stain->Tag = 0;
            stain->Colors = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
            return;
        }
    }
    auto stain = std::make_unique<TPowerSprite>(Device, ImageList->Items(StainImageIndex));
    stain->Parent = this;
    if (stain->Image != nullptr) {
        stain->SetIntOffsetX(-stain->Image->PatternWidth() / 2);
        stain->SetIntOffsetY(-stain->Image->PatternHeight() / 2 + 6);
    }
    stain->SetIntX(X);
    stain->SetIntY(Y);
    stain->Tag = 0;
    Stains.push_back(std::move(stain));
}

void TRainRoom::AddWetness(int32_t Amount) {
    Counter->Add(Amount);
    // Reaching the limit ends the game without a complaint. Without a limit the gauge is never
    // full, and Percent is 0.
    if (Counter->IsFull())
        GameOver = true;
    else
        Complain(Counter->Percent());
}

void TRainRoom::Complain(int32_t P) {
    // While knocks are pending or the pause runs, this returns before drawing, so this state also
    // decides how many numbers a drip uses.
    if (BumpsLeft != 0 || ComplaintCooldown != 0)
        return;
    // r lies in P − 10 .. P + 9. At 35 percent, r is 25..44: mostly the 20–39 band (maybe a voice,
    // then a pause, no knocks) and sometimes 40–59 (one or two knocks).
    const int32_t r = static_cast<int32_t>(RandMod(20)) + (P - 10);
    int32_t voice = -1;
    if (r < 20) {
        // Too dry to bother the neighbour.
    } else if (r < 40) {
        if (RandMod(100) < 30)
            voice = SlotVoiceA;
        ComplaintCooldown = ComplaintPause;
        BumpsLeft = 0;
    } else if (r < 60) {
        // This band sets no pause, so a complaint can come again as soon as its knocks are done.
        BumpsLeft = static_cast<int32_t>(RandMod(2)) + 1;
    } else if (r < 80) {
        if (RandMod(100) < 40)
            voice = SlotVoiceA;
        ComplaintCooldown = ComplaintPause;
        BumpsLeft = static_cast<int32_t>(RandMod(3)) + 2;
    } else {
        if (RandMod(100) < 35)
            voice = SlotVoiceB;
        ComplaintCooldown = ComplaintPause;
        BumpsLeft = static_cast<int32_t>(RandMod(3)) + 3;
    }
    // Each complaint starts its first knock from the resting position.
    BumpPhase = 0.0f;
    if (voice >= 0)
        PlaySound(voice);
}

void TRainRoom::Arrange() {
    OrderingTable->AddObject(GaugeLayer, Counter.get());
    if (Cockroach)
        OrderingTable->AddObject(CockroachLayer, Cockroach.get());
    for (const auto& container : Containers)
        OrderingTable->AddObject(container->Lane, container.get());

    // Age every spot; fade the old ones and drop the ones that have faded out, keeping order.
    size_t kept = 0;
    // Tag counts Arrange calls since the spot was last hit. At Tag 450, alpha is 255 − 150 * 255 /
    // 300 = 128; at 600 it reaches 0, and at 601 the spot is dropped.
    for (size_t i = 0; i < Stains.size(); ++i) {
        TPowerSprite* stain = Stains[i].get();
        stain->Tag += 1;
        if (stain->Tag > StainFullAge) {
            const int32_t alpha =
                std::clamp(255 - ((stain->Tag - StainFullAge) * 255) / StainFadeAge, 0, 255);
            const uint32_t colour = (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
            stain->Colors = {colour, colour, colour, colour};
        }
        if (stain->Tag > StainFullAge + StainFadeAge)
            continue;
        // Kept spots are moved forward in place, so their draw order stays the same.
        if (kept != i)
            Stains[kept] = std::move(Stains[i]);
        ++kept;
    }
    Stains.resize(kept);
    for (const auto& stain : Stains)
        OrderingTable->AddObject(Rows + 1, stain.get());
}

void TRainRoom::Move() {
    if (ComplaintCooldown != 0)
        ComplaintCooldown -= 1;
    if (Cockroach)
        AdvanceCockroach();
    if (BumpsLeft != 0) {
        // The room rises by up to 16 pixels along a half sine. The phase passes π on its 10th step
        // (10 × 0.34 = 3.4), so each knock lasts 10 room steps and ends with its sound.
        Y = -std::sin(BumpPhase) * BumpHeight;
        BumpPhase = BumpPhase + BumpStep;
        if (BumpPhase > Pi) {
            Y = 0.0f;
            BumpPhase = 0.0f;
            PlaySound(SlotKnock);
            BumpsLeft -= 1;
        }
    }
}

// ---- Containers --------------------------------------------------------------------------------

TRainObject* TRainRoom::AddContainer(int32_t X, int32_t Y, uint8_t Kind) {
    // Container pictures follow the gauge's neighbours in the list: kind k uses image 5 + k.
    auto container =
        std::make_unique<TRainObject>(this, Device, ImageList->Items(FirstContainerImageIndex + Kind), Kind);
    if (container->Image != nullptr) {
        container->SetIntOffsetX(-container->Image->PatternWidth() / 2);
        // These offsets make the position the middle of the bottom edge.
        container->SetIntOffsetY(-container->Image->PatternHeight());
    }
    container->Parent = this;
    container->SetIntX(X);
    container->SetIntY(Y);
    Containers.push_back(std::move(container));
    return Containers.back().get();
}

TRainObject* TRainRoom::PickAt(int32_t X, int32_t Y, int32_t& Dx, int32_t& Dy) {
    TRainObject* best = nullptr;
    for (const auto& item : Containers) {
        TRainObject* container = item.get();
        if (!container->HitTest(X, Y))
            continue;
        // Among containers under the point, the one with the larger lane number wins, and a later
        // container in the list wins a tie.
        if (best != nullptr && best->Lane > container->Lane)
            continue;
        // Every container that was the best so far stays held where it is, even when a later
        // one takes its place.
        Dx = container->IntX() - X;
        Dy = container->IntY() - Y;
        container->State = csHeld;
        best = container;
    }
    if (best != nullptr) {
        best->Lane = 0; // carried in front of everything
        return best;
    }
    // An empty click tries to squash the cockroach instead.
    TrySquash(X, Y);
    return nullptr;
}

void TRainRoom::MoveHeld(int32_t X, int32_t Y, TRainObject* Container) {
    const int32_t ox = Container->IntOffsetX();
    const int32_t oy = Container->IntOffsetY();
    if (X + ox < 0)
        X = -ox;
    if (X - ox >= RoomWidth)
        X = ox + RoomWidth;
    if (Y + oy < 0)
        Y = -oy;
    if (Y >= RoomHeight)
        Y = RoomHeight;
    Container->SetIntX(X);
    Container->SetIntY(Y);
}

void TRainRoom::ReleaseHeld(int32_t X, int32_t Y, TRainObject* Container) {
    MoveHeld(X, Y + 8, Container);
    // If FallStep does not land it, the state stays Released, so the next Move zeroes the speed
    // and the fall begins properly.
    Container->State = csReleased;
    // Lands at once if it is already over floor or shelf; the speed is what its last fall left.
    Container->FallStep();
}

void TRainRoom::Pour(TRainObject* Container) {
    if (Container->Water == 0)
        return;
    const int32_t x = Container->IntX();
    const int32_t y = Container->IntY();
    const int32_t mouseX = GlobalData->MouseX;
    // Pouring into the disposal area only makes a sound; the water goes without wetting anything.
    if (MapColorIs(x, y, DisposalColor)) {
        PlaySoundAt(SlotPour, mouseX);
    } else {
        int32_t groundY = 0;
        int32_t lane = 0;
        // The pour looks straight down, up to 480 pixels, for the first floor point. With the
        // container at y 250 and floor starting at 300, the hit comes at k = 50, and the spot
        // lands at the centre of that lane's row. If no floor is found, the water vanishes
        // silently.
        for (int32_t k = 0; k <= ProbeReach; ++k) {
            if (FloorPosition(x, y + k, groundY, lane)) {
                PlaySoundAt(SlotPour, mouseX);
                PlaySoundAt(SlotTatami, mouseX);
                AddStain(x, groundY - RowHeight / 2);
                AddWetness(Container->Water);
                break;
            }
        }
    }
    // Calling AddWater(0) after clearing resets the picture to empty.
    Container->Water = 0;
    Container->AddWater(0);
}

bool TRainRoom::CatchDrop(int32_t X, int32_t Lane) {
    for (const auto& item : Containers) {
        TRainObject* container = item.get();
        if (container->State != csOnFloor || container->Lane != Lane)
            continue;
        const int32_t cx = container->IntX();
        const int32_t half = container->Image->PatternWidth() / 2;
        // Strict bounds: a container at 200 that is 40 pixels wide catches X 181..219.
        if (!(cx - half < X && X < cx + half))
            continue;
        // Only the first container there is tried; one behind it never gets the drop.
        if (container->AddWater(1)) {
            PlaySoundAt(SlotOverflow, cx);
            return false;
        }
        // Catch sounds are consecutive slots, one per kind, starting at SlotCatchCup.
        PlaySoundAt(SlotCatchCup + container->Kind, cx);
        return true;
    }
    return false;
}

// ---- Leak spots --------------------------------------------------------------------------------

TLeakPlace TRainRoom::ChooseLeakSpot() {
    // Every rejected try still uses two draws, so retries shift the rest of the sequence.
    for (;;) {
        // x lies in 24..615: RandMod(592) plus 24.
        const int32_t x = static_cast<int32_t>(RandMod(RoomWidth - 2 * LeakMargin)) + LeakMargin;
        const int32_t r = static_cast<int32_t>(RandMod(static_cast<uint32_t>(Rows)));
        const int32_t y = FloorRowCentre(r);
        const bool crowded = std::any_of(LeakSpots.begin(), LeakSpots.end(), [&](const TLeakSpot& spot) {
            return spot.Row == r && std::abs(x - spot.X) < LeakSpacing;
        });
        if (crowded || !MapColorIs(x, y, FloorColor))
            continue;
        LeakSpots.push_back({x, r});
        // Gives the ceiling-to-floor height and lane Rows − 1 − r: with Rows 5, the top row r = 0
        // becomes lane 4.
        return {x, y, y - CeilingRowCentre(r), Rows - 1 - r};
    }
}

void TRainRoom::RemoveLeakSpot(int32_t X, int32_t Y) {
    const auto spot = std::find_if(LeakSpots.begin(), LeakSpots.end(), [&](const TLeakSpot& s) {
        // Spots are stored by row, so the floor point is rebuilt from the row to match. Only the
        // first match is removed.
        return s.X == X && FloorRowCentre(s.Row) == Y;
    });
    if (spot != LeakSpots.end())
        LeakSpots.erase(spot);
}

// ---- Cockroach ---------------------------------------------------------------------------------

void TRainRoom::InitCockroach(TAGFImage* Image, TAGFImage* Map, const TRect& Area) {
    Cockroach = std::make_unique<TPowerSprite>(Device, Image);
    if (Image != nullptr) {
        Cockroach->SetIntOffsetX(-Image->PatternWidth() / 2);
        Cockroach->SetIntOffsetY(-Image->PatternHeight() / 2);
    }
    Cockroach->Visible = false;
    CockroachMap = Map;
    CockroachPixels.Read(Map);
    CockroachArea = Area;
    CockroachTimer = 0;
    // The first wait is 180..779 room steps.
    CockroachRespawn = static_cast<int32_t>(RandMod(CockroachWaitSpread)) + CockroachWaitBase;
    CockroachStep = 0;
}

bool TRainRoom::CockroachMayStand(float X, float Y) const {
    return CockroachPixels.At(Trunc(X / MapScale), Trunc(Y / MapScale)) == WalkColor;
}

void TRainRoom::AdvanceCockroach() {
    if (Cockroach->Visible) {
        if (Cockroach->Moving) {
            WalkCockroach();
        } else {
            // Squashed: it lies there a moment, then goes.
            CockroachTimer -= 1;
            if (CockroachTimer <= 0)
                Cockroach->Visible = false;
        }
        return;
    }
    // Once the wait reaches 0 it stays there, and spawning is tried every step until an attempt
    // finds walkable ground.
    if (CockroachRespawn <= 0)
        SpawnCockroach();
    if (CockroachRespawn > 0)
        CockroachRespawn -= 1;
}

void TRainRoom::SpawnCockroach() {
    // A flat or inverted area gives height 0; RandMod(0) still draws and yields 0, so y is the
    // area's top.
    const auto height = static_cast<uint32_t>(std::max(CockroachArea.Bottom - CockroachArea.Top, 0));
    for (int32_t attempt = 0; attempt < SpawnAttempts; ++attempt) {
        const int32_t side = static_cast<int32_t>(RandMod(2));
        // The cockroach enters at the left edge (x 0) or the right edge (x 639).
        const int32_t x = side * (RoomWidth - 1);
        const int32_t y = static_cast<int32_t>(RandMod(height)) + CockroachArea.Top;
        if (!CockroachMayStand(static_cast<float>(x), static_cast<float>(y)))
            continue;
        CockroachTimer = 0;
        Cockroach->SetIntX(x);
        Cockroach->SetIntY(y);
        Cockroach->Moving = true;
        Cockroach->Visible = true;
        // Angle is in 256ths of a turn; each side has its own starting heading.
        Cockroach->Angle = side == 1 ? HeadingFromRight : HeadingFromLeft;
        return;
    }
}

void TRainRoom::WalkCockroach() {
    TPowerSprite& goki = *Cockroach;
    const int32_t x = goki.IntX();
    const int32_t y = goki.IntY();
    const bool inArea = x >= CockroachArea.Left && x < CockroachArea.Right && y >= CockroachArea.Top &&
                        y < CockroachArea.Bottom;
    if (!inArea || !CockroachMayStand(goki.X, goki.Y)) {
        // Gone from view but still alive until it is squashed or comes back.
        goki.Visible = false;
        // A new wait of 180..779 steps before it may appear again.
        CockroachRespawn = static_cast<int32_t>(RandMod(CockroachWaitSpread)) + CockroachWaitBase;
        return;
    }
    // Each walking step has a 20-in-1000 chance of starting a pause of 20..49 steps, and only
    // while no pause has happened yet since it appeared.
    if (CockroachTimer == 0 && RandMod(1000) < 20)
        CockroachTimer = static_cast<int32_t>(RandMod(30)) + 20;
    if (CockroachTimer > 0) {
        CockroachTimer -= 1;
        if (CockroachTimer == 0)
            CockroachTimer = -1; // one pause per appearance
    } else {
        const auto heading = static_cast<size_t>(goki.Angle & 255);
        goki.X = goki.X + HeadingSin[heading] * CockroachStride;
        goki.Y = goki.Y + -HeadingCos[heading] * CockroachStride;
        // Turns by −3, 0 or +3 each step, wrapped back into 0..255.
        goki.Angle += (static_cast<int32_t>(RandMod(3)) - 1) * 3;
        if (goki.Angle > 255)
            goki.Angle -= 256;
        else if (goki.Angle < 0)
            goki.Angle += 256;
    }
    CockroachStep += 1;
    // Patterns 0 and 1 alternate every 4 steps; pattern 2 is the squashed picture.
    goki.PatternIndex = (CockroachStep / 4) & 1;
}

void TRainRoom::TrySquash(int32_t X, int32_t Y) {
    if (!Cockroach || !Cockroach->Moving)
        return;
    const int32_t cx = Cockroach->IntX();
    const int32_t cy = Cockroach->IntY();
    // The window reaches 24 pixels to each side of the click, 12 above it and 32 below it.
    if (!(X - 24 < cx && cx < X + 24 && Y - 12 < cy && cy < Y + 32))
        return;
    Cockroach->PatternIndex = 2;
    CockroachTimer = SquashShown;
    Cockroach->Moving = false;
    CockroachRespawn = static_cast<int32_t>(RandMod(CockroachWaitSpread)) + CockroachWaitBase;
    PlaySoundAt(SlotCockroach, X);
    // Squashing lowers wetness by 5, never below 0, and skips the game-over and complaint checks
    // that AddWetness makes.
    Counter->Add(-SquashPenalty);
}
