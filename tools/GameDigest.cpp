/*
 * Folds the state of a running game into one FNV-1a value. GameDigest walks the room, the
 * factory's leaks, the cockroach, the clock and the player's grab in a fixed order and feeds each
 * field to a TDigest. The order of the calls is part of the result. Reordering, adding or removing
 * a field changes every digest, and stored digests stop matching.
 */
#include "tools/GameDigest.h"

#include <bit>
#include <cstdio>

#include "engine/PowerSprite.h"
#include "global/GlobalData.h"
#include "room/MTRand.h"
#include "room/RainCounter.h"
#include "room/RainDrop.h"
#include "room/RainFactory.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"
#include "room/RainTimer.h"
#include "scenes/DrippenMain.h"

namespace {

// FNV-1a over the little-endian bytes of every value added.
class TDigest {
public:
    // Bytes are taken lowest first, so the hash does not depend on the machine's byte order.
    // Add(0x0102, 2) hashes 0x02, then 0x01.
    void Add(uint64_t Value, int Bytes) {
        for (int i = 0; i < Bytes; ++i) {
            Hash ^= (Value >> (8 * i)) & 0xFFu;
            Hash *= 0x100000001B3ull;
        }
    }
    void Int(int32_t Value) { Add(static_cast<uint32_t>(Value), 4); }
    void Word(uint32_t Value) { Add(Value, 4); }
    void Flag(bool Value) { Add(Value ? 1 : 0, 1); }
    // The bits of a float, so that even the last place counts.
    void Float(float Value) { Add(std::bit_cast<uint32_t>(Value), 4); }

    void Sprite(const TPowerSprite& S) {
        Float(S.X);
        Float(S.Y);
        Flag(S.Visible);
        Flag(S.Moving);
        Int(S.PatternIndex);
        Int(S.Angle);
        Float(S.ScaleY());
        Int(S.Tag);
        for (uint32_t c : S.Colors)
            Word(c);
    }

    uint64_t Hash = 0xCBF29CE484222325ull;
};

} // namespace

uint64_t GameDigest(const TDrippenMain& Game) {
    TDigest d;
    const TRainRoom& room = *Game.Room;
    d.Int(room.Counter->Value);
    d.Flag(room.GameOver);
    d.Int(room.BumpsLeft);
    d.Int(room.ComplaintCooldown);
    d.Float(room.BumpPhase);
    d.Float(room.Y);

    // Each list's length goes in before its items, so the same sprites split differently between
    // lists give a different hash.
    d.Int(static_cast<int32_t>(room.Containers.size()));
    for (const auto& c : room.Containers) {
        d.Sprite(*c);
        // Only the low byte of Kind and State is hashed.
        d.Add(c->Kind, 1);
        d.Add(c->State, 1);
        d.Float(c->FallSpeed);
        d.Int(c->Lane);
        d.Int(c->Water);
    }
    d.Int(static_cast<int32_t>(room.Stains.size()));
    for (const auto& s : room.Stains)
        d.Sprite(*s);
    d.Int(static_cast<int32_t>(room.LeakSpots.size()));
    for (const TLeakSpot& spot : room.LeakSpots) {
        d.Int(spot.X);
        d.Int(spot.Row);
    }

    const TRainFactory& factory = *Game.Factory;
    d.Int(factory.DripsBase);
    d.Int(factory.LeakTimer);
    d.Int(factory.DripsTimer);
    d.Int(factory.IntervalBase);
    d.Int(factory.IntervalTimer);
    d.Int(static_cast<int32_t>(factory.Drops.size()));
    for (const auto& drop : factory.Drops) {
        d.Sprite(*drop);
        d.Sprite(*drop->Droplet);
        d.Int(drop->FormTimer);
        d.Int(drop->IntervalBase);
        d.Int(drop->Interval);
        d.Int(drop->DripsLeft);
        d.Add(drop->State, 1);
        d.Int(drop->LeakX);
        d.Int(drop->FloorY);
        d.Float(drop->Speed);
        d.Int(drop->Lane);
        d.Int(drop->FallHeight);
        d.Flag(drop->Relocatable);
    }

    // The presence flag goes in first, so a game without a cockroach is kept apart from one with a
    // cockroach, whose sprite fields would otherwise run straight into the timers that follow.
    d.Flag(room.Cockroach != nullptr);
    if (room.Cockroach)
        d.Sprite(*room.Cockroach);
    d.Int(room.CockroachTimer);
    d.Int(room.CockroachRespawn);
    d.Int(room.CockroachStep);

    d.Word(Game.Clock->Frames);
    d.Flag(Game.Clock->Running);
    d.Flag(Game.Held != nullptr);
    d.Int(Game.GrabX);
    d.Int(Game.GrabY);

    // Advancing a copy leaves the shared generator's sequence untouched. Its next four outputs
    // stand in the hash for its state.
    TMTRand generator = *GlobalData->Random;
    for (int i = 0; i < 4; ++i)
        d.Word(generator.Next32());
    return d.Hash;
}

std::string DigestText(uint64_t Digest) {
    char text[17];
    // %016llx pads to sixteen digits, so 0xAB becomes 00000000000000ab. text holds those sixteen
    // digits and the terminating zero.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Digest));
    return text;
}
