#include "scenes/TitleScene.h"

#include "engine/BigSprite.h"
#include "engine/DeviceOps.h"
#include "engine/OrderingTable.h"
#include "engine/PowerSprite.h"
#include "global/GlobalData.h"
#include "room/RainCounter.h"
#include "room/RainFactory.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"

namespace {

// Layers of the title's ordering table (0 is drawn on top).
constexpr int32_t HandLayer = 0;
constexpr int32_t LetteringLayer = 1;
constexpr int32_t RainLayer = 2;
// While leaving, the rain drops behind everything but the room, so the blinking label shows.
constexpr int32_t LeavingRainLayer = 5;
constexpr int32_t RoomLayer = 8;

// The menu containers are drawn this much higher than they stand, level with their labels.
constexpr int32_t MenuLift = 40;
constexpr int32_t LabelX = 248;
constexpr int32_t LabelTop = 216;
constexpr int32_t EntrySpacing = 50;

// The one leak: at x 506, falling 500 pixels onto y 428 in the only lane, a drop every
// 120 drop steps, and enough drips that it never runs out in practice.
constexpr int32_t LeakX = 506;
constexpr int32_t LeakFloorY = 428;
constexpr int32_t LeakHeight = 500;
constexpr int32_t LeakCount = 10000;
constexpr int32_t LeakInterval = 120;

// The hint changes its line every 120 steps.
constexpr int32_t HintPeriod = 240;
constexpr int32_t HintY = 416;
constexpr int32_t HintFirstX = 178;
constexpr int32_t HintSecondX = 234;

// Sound slots the title plays itself.
constexpr int32_t SlotChosen = 0; // suteru_se
constexpr int32_t SlotTake = 8;   // toru_se

} // namespace

int32_t TTitleScene::HomeX(int32_t) {
    return 200;
}

int32_t TTitleScene::HomeY(int32_t I) {
    return 296 + EntrySpacing * I;
}

TTitleScene::TTitleScene(TPowerDraw* Device, TAGFImageList* ImageList) : TPowerDrawScene(Device, ImageList) {
    TGlobalData& data = *GlobalData;

    OrderingTable = std::make_unique<TOrderingTable>(Device, 10);
    Room = std::make_unique<TRainRoom>(Device, ImageList, data.ImageIndexByName("titlebg"),
                                       OrderingTable.get(), 1, -1);
    Room->LoadMap(data.ImageByName("titlemap"));
    Room->Counter->Visible = false;

    TAGFImage* menu = data.ImageByName("menu");
    for (int32_t i = 0; i < MenuEntries; ++i) {
        TRainObject* item = Room->AddContainer(HomeX(i), HomeY(i), static_cast<uint8_t>(i));
        item->SetIntOffsetY(item->IntOffsetY() - MenuLift);
        item->Tag = i;
        item->State = csOnFloor;
        MenuItems[i] = item;
        MenuLabels[i] = std::make_unique<TPowerSprite>(Device, menu);
        MenuLabels[i]->PatternIndex = 2 * i;
        MenuLabels[i]->SetIntX(LabelX);
        MenuLabels[i]->SetIntY(LabelTop + EntrySpacing * i);
    }

    TAGFImage* rain = data.ImageByName("t_rain");
    for (auto& streak : RainStreaks) {
        streak = std::make_unique<TPowerSprite>(Device, rain);
        // Two statements: the x is drawn before the y.
        streak->SetIntX(static_cast<int32_t>(RandMod(640)));
        streak->SetIntY(static_cast<int32_t>(RandMod(480)));
    }

    Held = nullptr;
    Ticks = 0;

    Factory = std::make_unique<TRainFactory>(Device, ImageList, OrderingTable.get(), Room.get());
    Factory->AddFixedLeak(LeakX, LeakFloorY, LeakHeight, 0, LeakCount, LeakInterval);

    Title = std::make_unique<TBigSprite>(Device, data.ImageByName("title"), 2, 1, 348, 64);
    Title->SetIntX(93);
    Title->SetIntY(50);
    Copyright = std::make_unique<TBigSprite>(Device, data.ImageByName("copyright"), 2, 1, 455, 20);
    Copyright->SetIntX(93);
    Copyright->SetIntY(456);
    Hint = std::make_unique<TPowerSprite>(Device, data.ImageByName("info"));
    Hint->SetIntX(HintFirstX);
    Hint->SetIntY(HintY);
    Hint->PatternIndex = 0;
    Hand = std::make_unique<TPowerSprite>(Device, data.ImageByName("hand"));
    Hand->SetIntX(100);
    Hand->SetIntY(150);
    Hand->SetIntOffsetX(-32);
    Hand->SetIntOffsetY(-32);
    Hand->Visible = true;

    // The whole title comes up out of black over ten steps.
    OrderingTable->SetFadeSpeed(0, 0.1f);
    OrderingTable->SetFadeAlpha(0, 1.0f);
    OrderingTable->FadeIn(0);

    RenderEnabled = true;
    ProcessEnabled = true;
}

TTitleScene::~TTitleScene() {
    for (auto& streak : RainStreaks)
        streak.reset();
    Hand.reset();
    Title.reset();
    Copyright.reset();
    Hint.reset();
    for (auto& label : MenuLabels)
        label.reset();
    // The leaks hang from the room, so they go first; the room takes its containers with it.
    Factory.reset();
    Room.reset();
    OrderingTable.reset();
}

TPowerSprite* TTitleScene::LabelOf(const TRainObject* Container) const {
    return MenuLabels[static_cast<size_t>(Container->Tag)].get();
}

void TTitleScene::SendHome(int32_t I) {
    TRainObject* item = MenuItems[I];
    item->SetIntX(HomeX(I));
    item->SetIntY(HomeY(I));
    item->State = csOnFloor;
    // Whatever it did on its way, at home it stands in the lane of its home row and catches
    // drops there again.
    int32_t groundY = 0;
    int32_t lane = 0;
    if (Room->FloorPosition(HomeX(I), HomeY(I) - 1, groundY, lane))
        item->Lane = lane;
}

void TTitleScene::ResumeMenu() {
    for (int32_t i = 0; i < MenuEntries; ++i) {
        SendHome(i);
        MenuItems[i]->AddWater(-10);
        MenuLabels[i]->PatternIndex = 2 * i;
    }
    // Everything is home again, so nothing is carried any more: a container still counted as
    // held would jump from its home to the mouse at the next step.
    Held = nullptr;
    Phase = phRunning;
    Finished = false;
}

void TTitleScene::ScatterRain() {
    for (auto& streak : RainStreaks) {
        const int32_t x = static_cast<int32_t>(RandMod(670)) - 48;
        const int32_t y = static_cast<int32_t>(RandMod(480)) - 48;
        const uint32_t alpha = RandMod(256);
        streak->SetIntX(x);
        streak->SetIntY(y);
        streak->Colors = Color4((alpha << 24) | 0xFFFFFFu);
    }
}

void TTitleScene::DoProcess() {
    const TGlobalData& data = *GlobalData;
    // The hand shows what the previous step latched.
    Hand->PatternIndex = (data.Buttons & MouseLeft) != 0 ? 1 : 0;
    Hand->SetIntX(data.MouseX);
    Hand->SetIntY(data.MouseY);

    if (Ticks % 2 == 0)
        ScatterRain();
    Ticks += 1;

    switch (Phase) {
    case phStart:
        Phase = phRunning;
        RunningStep();
        break;
    case phRunning:
        RunningStep();
        break;
    case phLeaving:
        LeavingStep();
        break;
    default:
        break;
    }
}

void TTitleScene::RunningStep() {
    TGlobalData& data = *GlobalData;
    data.UpdateInput();
    const int32_t mx = data.MouseX;
    const int32_t my = data.MouseY;

    if ((data.Pressed & MouseLeft) != 0) {
        int32_t dx = 0;
        int32_t dy = 0;
        if (TRainObject* item = Room->PickAt(mx, my, dx, dy)) {
            Room->PlaySoundAt(SlotTake, mx);
            Held = item;
            GrabX = dx;
            GrabY = dy;
            LabelOf(item)->PatternIndex |= 1;
        }
    }
    if (data.Released != 0 && Held != nullptr && Held->ScaleY() < 0.0f) {
        Held->SetScaleY(-Held->ScaleY());
        GrabY += 32;
        Room->MoveHeld(mx + GrabX, my + GrabY, Held);
    }
    if ((data.Released & MouseLeft) != 0 && Held != nullptr) {
        Room->ReleaseHeld(mx + GrabX, my + GrabY, Held);
        // Only a container put down on the floor stays where it was put; anything else flies
        // home and its entry looks untouched again.
        if (Held->State != csOnFloor) {
            LabelOf(Held)->PatternIndex &= ~1;
            SendHome(Held->Tag);
        }
        Held = nullptr;
    }
    if (Held != nullptr)
        Room->MoveHeld(mx + GrabX, my + GrabY, Held);

    if (Countdown % HintPeriod < HintPeriod / 2) {
        Hint->PatternIndex = 0;
        Hint->SetIntX(HintFirstX);
    } else {
        Hint->PatternIndex = 1;
        Hint->SetIntX(HintSecondX);
    }
    Hint->SetIntY(HintY);
    Countdown += 1;

    for (TRainObject* item : MenuItems) {
        if (item->Water != 0) {
            Room->PlaySound(SlotChosen);
            Selected = item->Tag;
            Phase = phLeaving;
            Countdown = LeavingSteps;
        }
    }

    Factory->Update();

    OrderingTable->Clear();
    OrderingTable->AddObject(RoomLayer, Room.get());
    Room->Arrange();
    Factory->Arrange();
    for (const auto& label : MenuLabels)
        OrderingTable->AddObject(LetteringLayer, label.get());
    for (const auto& streak : RainStreaks)
        OrderingTable->AddObject(RainLayer, streak.get());
    OrderingTable->AddObject(LetteringLayer, Title.get());
    OrderingTable->AddObject(LetteringLayer, Copyright.get());
    OrderingTable->AddObject(LetteringLayer, Hint.get());
    OrderingTable->AddObject(HandLayer, Hand.get());
    OrderingTable->Move();
}

void TTitleScene::LeavingStep() {
    GlobalData->UpdateInput();

    OrderingTable->Clear();
    OrderingTable->AddObject(RoomLayer, Room.get());
    Room->Arrange();
    Factory->Arrange();
    // The chosen label blinks: four steps off, four on.
    const bool chosenHidden = (Countdown / 4) % 2 != 0;
    for (int32_t i = 0; i < MenuEntries; ++i)
        if (i != Selected || !chosenHidden)
            OrderingTable->AddObject(LetteringLayer, MenuLabels[i].get());
    OrderingTable->AddObject(LetteringLayer, Title.get());
    OrderingTable->AddObject(LetteringLayer, Copyright.get());
    OrderingTable->AddObject(LetteringLayer, Hint.get());
    OrderingTable->AddObject(HandLayer, Hand.get());
    for (const auto& streak : RainStreaks)
        OrderingTable->AddObject(LeavingRainLayer, streak.get());
    // No Move: the drops and the veil stand still while the choice blinks.

    Countdown -= 1;
    if (Countdown <= 0) {
        Phase = phDone;
        Result = Selected;
        Finished = true;
    }
}

void TTitleScene::DoRender() {
    OrderingTable->Render();
}
