#include "room/RainFactory.h"

#include "engine/OrderingTable.h"
#include "room/RainDrop.h"
#include "room/RainRoom.h"

namespace {

// The timetable of a game, in game steps.
constexpr int32_t FirstLeakDelay = 180;
constexpr int32_t FirstIntervalBase = 420;
// The difficulty stops growing here.
constexpr int32_t FewestDrips = 20;
constexpr int32_t ShortestIntervalBase = 60;

} // namespace

TRainFactory::TRainFactory(TPowerDraw* Device, TAGFImageList* ImageList, TOrderingTable* OrderingTable,
                           TRainRoom* Room)
    : Device(Device), ImageList(ImageList), OrderingTable(OrderingTable), Room(Room) {
    Init(0, 50, 1200, 3600, 500);
}

TRainFactory::~TRainFactory() = default;

void TRainFactory::Init(int32_t LeakCount, int32_t DripsBase, int32_t LeakPeriod, int32_t DripsPeriod,
                        int32_t IntervalPeriod) {
    this->DripsBase = DripsBase;
    this->LeakPeriod = LeakPeriod;
    this->DripsPeriod = DripsPeriod;
    this->IntervalPeriod = IntervalPeriod;
    LeakTimer = FirstLeakDelay;
    DripsTimer = DripsPeriod;
    IntervalBase = FirstIntervalBase;
    IntervalTimer = IntervalPeriod;
    for (int32_t i = 0; i < LeakCount; ++i)
        AddLeak();
}

void TRainFactory::Update() {
    if (Active) {
        LeakTimer -= 1;
        // Once all leaks are open the timer just runs on below zero.
        if (LeakTimer <= 0 && static_cast<int32_t>(Drops.size()) < MaxLeaks) {
            LeakTimer = LeakPeriod;
            AddLeak();
        }
        DripsTimer -= 1;
        if (DripsTimer <= 0) {
            DripsTimer = DripsPeriod;
            if (DripsBase > FewestDrips)
                DripsBase -= 1;
        }
        IntervalTimer -= 1;
        if (IntervalTimer <= 0) {
            IntervalTimer = IntervalPeriod;
            if (IntervalBase > ShortestIntervalBase)
                IntervalBase -= 1;
        }
    }
    // By index: a leak that moves touches only the room's spots, never this list.
    for (size_t i = 0; i < Drops.size(); ++i)
        Drops[i]->Move();
}

void TRainFactory::Arrange() {
    for (const auto& drop : Drops)
        OrderingTable->AddObject(drop->Lane, drop.get());
}

void TRainFactory::AddLeak() {
    auto drop = std::make_unique<TRainDrop>(this);
    drop->Parent = Room;
    Relocate(drop.get());
    drop->Relocatable = true;
    Drops.push_back(std::move(drop));
}

void TRainFactory::Relocate(TRainDrop* Drop) {
    // The old spot goes first, so the leak may come back to it (a new leak frees nothing).
    Room->RemoveLeakSpot(Drop->LeakX, Drop->FloorY);
    const TLeakPlace place = Room->ChooseLeakSpot();
    Drop->LeakX = place.X;
    Drop->FloorY = place.FloorY;
    Drop->FallHeight = place.Height;
    Drop->Lane = place.Lane;
    Drop->Setup(DripsBase, IntervalBase);
}

TRainDrop* TRainFactory::AddFixedLeak(int32_t X, int32_t Y, int32_t Height, int32_t Lane, int32_t Count,
                                      int32_t Interval) {
    auto drop = std::make_unique<TRainDrop>(this);
    drop->LeakX = X;
    drop->FloorY = Y;
    drop->FallHeight = Height;
    drop->Lane = Lane;
    // Draws like any set-up; only then is the pace fixed.
    drop->Setup(Count, Interval);
    drop->FormTimer = Interval;
    drop->IntervalBase = Interval;
    drop->Interval = Interval;
    drop->RandomInterval = false;
    drop->Parent = Room;
    TRainDrop* result = drop.get();
    Drops.push_back(std::move(drop));
    return result;
}
