#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TAGFImageList;
class TOrderingTable;
class TPowerDraw;
class TRainDrop;
class TRainRoom;

// Owns every leak. While active it opens a new leak at fixed intervals, up to MaxLeaks, and
// makes the game harder over time: fewer drips per spot and shorter forming times.
class TRainFactory {
public:
    static constexpr int32_t MaxLeaks = 15;

    // Nothing is owned but the leaks; nothing is drawn at creation.
    TRainFactory(TPowerDraw* Device, TAGFImageList* ImageList, TOrderingTable* OrderingTable,
                 TRainRoom* Room);
    ~TRainFactory();
    TRainFactory(const TRainFactory&) = delete;
    TRainFactory& operator=(const TRainFactory&) = delete;

    TPowerDraw* Device;
    TAGFImageList* ImageList;
    TOrderingTable* OrderingTable;
    TRainRoom* Room;
    // In creation order.
    std::vector<std::unique_ptr<TRainDrop>> Drops;
    int32_t DripsBase = 0;
    int32_t LeakPeriod = 0;
    int32_t LeakTimer = 0;
    int32_t DripsPeriod = 0;
    int32_t DripsTimer = 0;
    // Base forming time given to a leak when it is placed, in drop steps.
    int32_t IntervalBase = 0;
    int32_t IntervalPeriod = 0;
    int32_t IntervalTimer = 0;
    // The timers run and new leaks open.
    bool Active = false;

    // Restarts the timetable and opens LeakCount leaks at once.
    void Init(int32_t LeakCount, int32_t DripsBase, int32_t LeakPeriod, int32_t DripsPeriod,
              int32_t IntervalPeriod);
    // Once per game step: the timers (while active), then one drop step of every leak.
    void Update();
    // Adds every drop to the table on its lane; after the room's Arrange.
    void Arrange();
    // A leak at a random free spot, moving on when its drips run out.
    void AddLeak();
    // Frees the leak's spot and puts it at a new random one (maybe the same).
    void Relocate(TRainDrop* Drop);
    // A leak that never moves and drips every Interval drop steps.
    TRainDrop* AddFixedLeak(int32_t X, int32_t Y, int32_t Height, int32_t Lane, int32_t Count,
                            int32_t Interval);
};
