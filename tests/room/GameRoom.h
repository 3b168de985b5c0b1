#pragma once

// The room of a main game, with the game's own pictures from data.vtd, set up and stepped the
// way the game scene does it; and a scripted player that keeps containers under the leaks,
// empties them out of the window and squashes the cockroach. Shared by the long-run test, the
// picture of the room and the step benchmark.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/VTDb.h"
#include "engine/AGFImage.h"
#include "engine/AGFImageList.h"
#include "engine/OrderingTable.h"
#include "engine/PowerFont.h"
#include "engine/PowerSprite.h"
#include "global/GlobalData.h"
#include "room/MTRand.h"
#include "room/RainCounter.h"
#include "room/RainDrop.h"
#include "room/RainFactory.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"
#include "room/RainTimer.h"

// data.vtd of the build: $SHIZUKU_BUILD_DIR, or the build folder above the program's own.
inline std::filesystem::path BuildDataFile() {
    if (const char* dir = std::getenv("SHIZUKU_BUILD_DIR"))
        return std::filesystem::path(dir) / "data.vtd";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data.vtd";
}

// Every picture of data.vtd by name, and the digits font.
class TGamePictures {
public:
    explicit TGamePictures(TPowerDraw* Device) : Images(Device), Font(Device) {
        Archive.FileName = BuildDataFile().string();
        Archive.OpenMode = opReadOnly;
        Images.OnLoad = [this](TAGFImageList*, const std::string& key, int32_t index, bool&, uint32_t&) {
            Index[key] = index;
        };
        if (Images.LoadFromArchive(Archive) != 0)
            throw std::runtime_error("cannot load the pictures of " + Archive.FileName);
        if (Font.LoadFromArchive(Archive, "SUJIFONT", DefaultTextureFormat) != 0)
            throw std::runtime_error("cannot load the digits font of " + Archive.FileName);
    }

    TAGFImage* Image(const std::string& name) const { return Images.Items(IndexOf(name)); }
    int32_t IndexOf(const std::string& name) const {
        const auto it = Index.find(name);
        if (it == Index.end())
            throw std::runtime_error("no picture " + name + " in data.vtd");
        return it->second;
    }

    TVTDb Archive;
    TAGFImageList Images;
    TPowerFont Font;
    std::map<std::string, int32_t> Index;
};

// The scene's share of a game: table, room with its containers and cockroach, factory, clock
// and hand, and the player's actions on the room in the scene's order.
class TGameRoom {
public:
    TGameRoom(TPowerDraw* Device, TGamePictures& Pictures) {
        Table = std::make_unique<TOrderingTable>(Device, 10);
        Hand = std::make_unique<TPowerSprite>(Device, Pictures.Image("hand"));
        Hand->X = 100;
        Hand->Y = 150;
        Hand->OffsetX = -32;
        Hand->OffsetY = -32;
        Room = std::make_unique<TRainRoom>(Device, &Pictures.Images, Pictures.IndexOf("room"), Table.get(), 6,
                                           100);
        Room->LoadMap(Pictures.Image("roommap"));
        const struct { int32_t count, x; } kinds[] = {{5, 40}, {4, 78}, {3, 130}, {3, 202}};
        for (uint8_t kind = 0; kind < 4; ++kind)
            for (int32_t i = 0; i < kinds[kind].count; ++i)
                Room->AddContainer(kinds[kind].x, 183, kind);
        Room->InitCockroach(Pictures.Image("goki"), Pictures.Image("gokimap"), {0, 98, 640, 287});
        Factory = std::make_unique<TRainFactory>(Device, &Pictures.Images, Table.get(), Room.get());
        Factory->Active = true;
        Clock = std::make_unique<TRainTimer>(Device, Pictures.Image("clock"), &Pictures.Font);
        Clock->Start();
        Clock->X = 442;
        Clock->Y = 100;
        Clock->Parent = Room.get();
    }

    std::unique_ptr<TOrderingTable> Table;
    std::unique_ptr<TPowerSprite> Hand;
    std::unique_ptr<TRainRoom> Room;
    std::unique_ptr<TRainFactory> Factory;
    std::unique_ptr<TRainTimer> Clock;
    TRainObject* Held = nullptr;
    int32_t GrabX = 0;
    int32_t GrabY = 0;

    // One step of play with the mouse at (X, Y) and these buttons held. Does nothing once the
    // game is over.
    void Step(int32_t X, int32_t Y, uint32_t Buttons) {
        if (Room->GameOver)
            return;
        TGlobalData& g = *GlobalData;
        g.RawX = X;
        g.RawY = Y;
        g.RawButtons = Buttons;
        g.UpdateInput();
        const int32_t mx = g.MouseX;
        const int32_t my = g.MouseY;
        if ((g.Pressed & MouseLeft) != 0) {
            int32_t dx = 0, dy = 0;
            if (TRainObject* c = Room->PickAt(mx, my, dx, dy)) {
                Held = c;
                GrabX = dx;
                GrabY = dy;
            }
        }
        if ((g.Pressed & MouseRight) != 0 && Held != nullptr && Held->ScaleY() >= 0.0f) {
            Held->SetScaleY(-1.0f * Held->ScaleY());
            GrabY -= 32;
            Room->MoveHeld(mx + GrabX, my + GrabY, Held);
            Room->Pour(Held);
        }
        if (g.Released != 0 && Held != nullptr && Held->ScaleY() < 0.0f) {
            Held->SetScaleY(-1.0f * Held->ScaleY());
            GrabY += 32;
            Room->MoveHeld(mx + GrabX, my + GrabY, Held);
        }
        if ((g.Released & MouseLeft) != 0 && Held != nullptr) {
            Room->ReleaseHeld(mx + GrabX, my + GrabY, Held);
            Held = nullptr;
        }
        if (Held != nullptr)
            Room->MoveHeld(mx + GrabX, my + GrabY, Held);
        Factory->Update();
        Hand->PatternIndex = (g.Buttons & MouseRight) != 0 ? 2 : ((g.Buttons & MouseLeft) != 0 ? 1 : 0);
        Hand->SetIntX(mx);
        Hand->SetIntY(my);
        Table->Clear();
        Table->AddObject(8, Room.get());
        Room->Arrange();
        Factory->Arrange();
        Table->AddObject(7, Clock.get());
        Table->AddObject(0, Hand.get());
        Table->Move();
        if (Room->GameOver)
            Clock->Stop();
    }
};

// A player who watches the leaks: a leak with nothing under it gets a free container (the
// biggest that fits there), a container about to overflow is carried to the window, turned over
// and brought back, and a cockroach in view is squashed when there is nothing else to do. Every
// action is mouse input, one step at a time, as a person's would be.
class TScriptedPlayer {
public:
    explicit TScriptedPlayer(TGameRoom& Game) : Game(Game) {
        // The window: the middle of the disposal-coloured part of the map.
        const TRainRoom& room = *Game.Room;
        int64_t sx = 0, sy = 0, n = 0;
        for (int32_t y = 0; y < 480; y += 2) {
            for (int32_t x = 0; x < 640; x += 2) {
                if (room.MapColorIs(x, y, DisposalColor)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        }
        HasWindow = n > 0;
        if (HasWindow) {
            WindowX = static_cast<int32_t>(sx / n);
            WindowY = static_cast<int32_t>(sy / n);
        }
    }

    struct TInput {
        int32_t X, Y;
        uint32_t Buttons;
    };

    // The input of the next step.
    TInput Next() {
        if (Plan.empty())
            Think();
        if (Plan.empty())
            return {LastX, LastY, 0};
        const TStep step = Plan.front();
        Plan.erase(Plan.begin());
        // A carrying step names where the held container should go; the mouse is that point less
        // the grab offset the scene keeps.
        TInput input{step.X, step.Y, step.Buttons};
        if (step.Carry) {
            input.X = step.X - Game.GrabX;
            input.Y = step.Y - Game.GrabY;
        }
        LastX = input.X;
        LastY = input.Y;
        return input;
    }

    // Squashes the cockroach when there is nothing else to do.
    bool Squasher = true;
    int32_t Pours = 0;
    int32_t Placements = 0;
    int32_t Squashes = 0;

private:
    struct TStep {
        int32_t X, Y;
        uint32_t Buttons;
        bool Carry;
    };

    TGameRoom& Game;
    bool HasWindow = false;
    int32_t WindowX = 0, WindowY = 0;
    std::vector<TStep> Plan;
    int32_t LastX = 320, LastY = 240;

    static int32_t HalfWidth(const TRainObject& c) { return c.Image->PatternWidth() / 2; }
    static int32_t Height(const TRainObject& c) { return c.Image->PatternHeight(); }

    // The container that would get the leak's next drop, as the room decides it.
    TRainObject* Catcher(const TRainDrop& leak) const {
        for (const auto& c : Game.Room->Containers)
            if (c->State == csOnFloor && c->Lane == leak.Lane && c->IntX() - HalfWidth(*c) < leak.LeakX &&
                leak.LeakX < c->IntX() + HalfWidth(*c))
                return c.get();
        return nullptr;
    }

    bool UnderSomeLeak(const TRainObject& c) const {
        for (const auto& leak : Game.Factory->Drops)
            if (Catcher(*leak) == &c)
                return true;
        return false;
    }

    // Both bottom corners of a container of half width H centred at X over floor on the line Y.
    bool Fits(int32_t X, int32_t Y, int32_t H) const {
        int32_t g = 0, l = 0;
        return X - H >= 0 && X + H <= 639 && Game.Room->FloorPosition(X - H, Y, g, l) &&
               Game.Room->FloorPosition(X + H, Y, g, l);
    }

    // Press on the container near the bottom of its picture, where nothing behind it reaches.
    void Take(const TRainObject& c) {
        const int32_t x = c.IntX();
        const int32_t y = c.IntY() - 4;
        Plan.push_back({x, y, 0, false});
        Plan.push_back({x, y, MouseLeft, false});
    }

    // Carry the held container so that, let go, its middle is on the centre line of the leak's
    // row, and let it go there.
    void PutUnder(const TRainDrop& leak, int32_t height) {
        const int32_t x = leak.LeakX;
        const int32_t y = leak.FloorY + height / 2 - 8;
        Plan.push_back({x, y, MouseLeft, true});
        Plan.push_back({x, y, 0, true});
    }

    void Think() {
        const TGameRoom& g = Game;
        if (g.Held != nullptr) {
            // Whatever happened, let it go where it is.
            Plan.push_back({LastX, LastY, 0, false});
            return;
        }
        // A container about to overflow: out of the window with it, and back under its leak.
        for (const auto& leak : g.Factory->Drops) {
            TRainObject* c = Catcher(*leak);
            if (c == nullptr || c->Water < c->Capacity - 1 || !HasWindow)
                continue;
            Take(*c);
            // Turned over it is lifted by 32, and then its position must be over the window.
            Plan.push_back({WindowX, WindowY + 32, MouseLeft, true});
            Plan.push_back({WindowX, WindowY + 32, MouseLeft | MouseRight, true});
            Plan.push_back({WindowX, WindowY + 32, MouseLeft, true});
            PutUnder(*leak, Height(*c));
            ++Pours;
            return;
        }
        // A leak with nothing under it: the biggest free container that fits there.
        for (const auto& leak : g.Factory->Drops) {
            if (Catcher(*leak) != nullptr)
                continue;
            TRainObject* best = nullptr;
            for (const auto& c : g.Room->Containers) {
                if (c->Water >= c->Capacity - 1 || UnderSomeLeak(*c))
                    continue;
                if (!Fits(leak->LeakX, leak->FloorY, HalfWidth(*c)))
                    continue;
                if (best == nullptr || c->Capacity > best->Capacity)
                    best = c.get();
            }
            if (best == nullptr)
                continue;
            Take(*best);
            PutUnder(*leak, Height(*best));
            ++Placements;
            return;
        }
        // Nothing else to do: squash the cockroach if it is in view.
        const TPowerSprite& goki = *g.Room->Cockroach;
        if (Squasher && goki.Visible && goki.Moving) {
            Plan.push_back({goki.IntX(), goki.IntY(), 0, false});
            Plan.push_back({goki.IntX(), goki.IntY(), MouseLeft, false});
            Plan.push_back({goki.IntX(), goki.IntY(), 0, false});
            ++Squashes;
        }
    }
};
