// The title scene on its own: how it is built, the rain and the hint, taking and putting down the
// menu containers, and the choice of an entry by the first drop caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/BigSprite.h"
#include "engine/OrderingTable.h"
#include "engine/PowerSprite.h"
#include "room/RainCounter.h"
#include "room/RainDrop.h"
#include "room/RainFactory.h"
#include "room/RainObjects.h"
#include "room/RainRoom.h"
#include "scenes/TitleScene.h"
#include "tests/scenes/TitleTestSupport.h"
#include "tests/scenes/SceneStep.h"

namespace {

constexpr int32_t LeakX = 506;

bool OnLayer(const TOrderingTable& table, int32_t layer, const TGameObject* object) {
    const auto& objects = table.LayerObjects(layer);
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

class TitleSceneTest : public ::testing::Test {
protected:
    void SetUp() override { MakeScene(); }

    void MakeScene() {
        Scene.reset();
        Globals.Rand->Forget();
        Scene = std::make_unique<TTitleScene>(GlobalData->Device, GlobalData->ImageList);
        Sounds.clear();
        Scene->Room->OnSound = [this](int32_t slot, int32_t pan) { Sounds.emplace_back(slot, pan); };
    }

    // One logic step with the mouse at (x, y) and these buttons held.
    void Step(int32_t x, int32_t y, uint32_t buttons) {
        StepWithPointer(*Scene, x, y, buttons);
        MouseX = x;
        MouseY = y;
    }

    // Takes entry i's container, carries it so that the mouse ends at (x, y) and lets it go there.
    void Carry(int32_t i, int32_t x, int32_t y) {
        const auto grab = GrabPoint(*Scene->MenuItems[i]);
        ASSERT_TRUE(grab.has_value());
        Step(grab->first, grab->second, 0);
        Step(grab->first, grab->second, MouseLeft);
        ASSERT_EQ(Scene->Held, Scene->MenuItems[i]);
        Step((grab->first + x) / 2, (grab->second + y) / 2, MouseLeft);
        Step(x, y, MouseLeft);
        Step(x, y, 0);
        ASSERT_EQ(Scene->Held, nullptr);
    }

    // Carries entry i's container so that it stands with its middle at x on the floor.
    void PutOnFloorAt(int32_t i, int32_t x) {
        const auto grab = GrabPoint(*Scene->MenuItems[i]);
        ASSERT_TRUE(grab.has_value());
        const int32_t dx = Scene->MenuItems[i]->IntX() - grab->first;
        Carry(i, x - dx, 420);
    }

    // Idle steps until the scene starts leaving; false if that never happened within limit steps.
    bool RunUntilLeaving(int32_t limit) {
        for (int32_t n = 0; n < limit && Scene->Phase != TTitleScene::phLeaving; ++n)
            Step(MouseX, MouseY, 0);
        return Scene->Phase == TTitleScene::phLeaving;
    }

    TTitleGlobals Globals;
    std::unique_ptr<TTitleScene> Scene;
    std::vector<std::pair<int32_t, int32_t>> Sounds;
    int32_t MouseX = 0;
    int32_t MouseY = 0;
};

TEST_F(TitleSceneTest, BuildsTheMenuRoomTheLeakAndTheRainInTheirDrawOrder) {
    const TTitleScene& s = *Scene;
    EXPECT_TRUE(s.ProcessEnabled);
    EXPECT_TRUE(s.RenderEnabled);
    EXPECT_EQ(s.Room->Rows, 1);
    EXPECT_EQ(s.Room->Counter->Limit, -1);
    EXPECT_FALSE(s.Room->Counter->Visible);
    EXPECT_EQ(s.Room->Image, GlobalData->ImageByName("titlebg"));
    EXPECT_EQ(s.Room->RoomMap, GlobalData->ImageByName("titlemap"));

    ASSERT_EQ(s.Room->Containers.size(), 4u);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TRainObject& item = *s.MenuItems[i];
        EXPECT_EQ(&item, s.Room->Containers[i].get());
        EXPECT_EQ(item.Kind, i);
        EXPECT_EQ(item.Tag, i);
        EXPECT_EQ(item.State, csOnFloor);
        EXPECT_EQ(item.IntX(), 200);
        EXPECT_EQ(item.IntY(), 296 + 50 * i);
        // Drawn 40 pixels above where it stands, level with its label.
        EXPECT_EQ(item.IntOffsetY(), -item.Image->PatternHeight() - 40);
        EXPECT_EQ(s.MenuLabels[i]->PatternIndex, 2 * i);
        EXPECT_EQ(s.MenuLabels[i]->IntX(), 248);
        EXPECT_EQ(s.MenuLabels[i]->IntY(), 216 + 50 * i);
    }

    // The streaks, x before y one by one, then the leak's drips and its first forming time.
    std::vector<uint32_t> expected;
    for (int i = 0; i < 31; ++i) {
        expected.push_back(640);
        expected.push_back(480);
    }
    expected.push_back(20);
    expected.push_back(60);
    ASSERT_EQ(Globals.Rand->Moduli(), expected);
    for (size_t i = 0; i < 31; ++i) {
        EXPECT_EQ(s.RainStreaks[i]->IntX(), static_cast<int32_t>(Globals.Rand->Draws[2 * i].Result));
        EXPECT_EQ(s.RainStreaks[i]->IntY(), static_cast<int32_t>(Globals.Rand->Draws[2 * i + 1].Result));
    }

    ASSERT_EQ(s.Factory->Drops.size(), 1u);
    const TRainDrop& leak = *s.Factory->Drops[0];
    EXPECT_FALSE(s.Factory->Active);
    EXPECT_EQ(leak.LeakX, LeakX);
    EXPECT_EQ(leak.FloorY, 428);
    EXPECT_EQ(leak.FallHeight, 500);
    EXPECT_EQ(leak.Lane, 0);
    EXPECT_EQ(leak.FormTimer, 120);
    EXPECT_EQ(leak.Interval, 120);
    EXPECT_FALSE(leak.RandomInterval);
    EXPECT_FALSE(leak.Relocatable);
    EXPECT_EQ(leak.DripsLeft, 10000 - 10 + static_cast<int32_t>(Globals.Rand->Draws[62].Result));

    EXPECT_EQ(s.Title->IntX(), 93);
    EXPECT_EQ(s.Title->IntY(), 50);
    EXPECT_EQ(s.Copyright->IntX(), 93);
    EXPECT_EQ(s.Copyright->IntY(), 456);
    EXPECT_EQ(s.Hint->IntX(), 178);
    EXPECT_EQ(s.Hint->IntY(), 416);
    EXPECT_EQ(s.Hand->IntX(), 100);
    EXPECT_EQ(s.Hand->IntY(), 150);
}

TEST_F(TitleSceneTest, ComesUpOutOfBlackOverTenSteps) {
    EXPECT_FLOAT_EQ(Scene->OrderingTable->GetFadeAlpha(0), 1.0f);
    for (int n = 1; n <= 10; ++n) {
        Step(320, 240, 0);
        EXPECT_NEAR(Scene->OrderingTable->GetFadeAlpha(0), 1.0f - 0.1f * static_cast<float>(n), 1e-5f) << n;
    }
    EXPECT_EQ(Scene->OrderingTable->GetFadeState(0), fsNone);
}

TEST_F(TitleSceneTest, RainJumpsEverySecondStepWithNewTransparency) {
    // Step 1 scatters the streaks (x, y, alpha each), step 2 draws nothing, step 3 scatters again.
    std::vector<uint32_t> scatter;
    for (int i = 0; i < 31; ++i)
        scatter.insert(scatter.end(), {670, 480, 256});
    for (int stepNo = 1; stepNo <= 4; ++stepNo) {
        SCOPED_TRACE(stepNo);
        Globals.Rand->Forget();
        Step(320, 240, 0);
        if (stepNo % 2 == 0) {
            EXPECT_TRUE(Globals.Rand->Draws.empty());
            continue;
        }
        ASSERT_EQ(Globals.Rand->Moduli(), scatter);
        for (size_t i = 0; i < 31; ++i) {
            const TPowerSprite& streak = *Scene->RainStreaks[i];
            EXPECT_EQ(streak.IntX(), static_cast<int32_t>(Globals.Rand->Draws[3 * i].Result) - 48);
            EXPECT_EQ(streak.IntY(), static_cast<int32_t>(Globals.Rand->Draws[3 * i + 1].Result) - 48);
            const uint32_t color = (Globals.Rand->Draws[3 * i + 2].Result << 24) | 0xFFFFFFu;
            EXPECT_EQ(streak.Colors, (TColor4{color, color, color, color}));
            EXPECT_TRUE(OnLayer(*Scene->OrderingTable, 2, &streak));
        }
    }
}

TEST_F(TitleSceneTest, HintChangesItsLineEvery120Steps) {
    struct TCase {
        int32_t AfterSteps;
        int32_t Pattern;
        int32_t X;
    };
    const TCase cases[] = {{1, 0, 178},   {120, 0, 178}, {121, 1, 234},
                           {240, 1, 234}, {241, 0, 178}, {361, 1, 234}};
    int32_t done = 0;
    for (const TCase& c : cases) {
        while (done < c.AfterSteps) {
            Step(20, 20, 0);
            ++done;
        }
        EXPECT_EQ(Scene->Hint->PatternIndex, c.Pattern) << c.AfterSteps;
        EXPECT_EQ(Scene->Hint->IntX(), c.X) << c.AfterSteps;
        EXPECT_EQ(Scene->Hint->IntY(), 416) << c.AfterSteps;
    }
}

TEST_F(TitleSceneTest, HandShowsTheMouseOfThePreviousStep) {
    Step(10, 20, 0);
    Step(30, 40, MouseLeft);
    EXPECT_EQ(Scene->Hand->IntX(), 10);
    EXPECT_EQ(Scene->Hand->IntY(), 20);
    EXPECT_EQ(Scene->Hand->PatternIndex, 0);
    Step(50, 60, 0);
    EXPECT_EQ(Scene->Hand->IntX(), 30);
    EXPECT_EQ(Scene->Hand->IntY(), 40);
    EXPECT_EQ(Scene->Hand->PatternIndex, 1);
    EXPECT_TRUE(OnLayer(*Scene->OrderingTable, 0, Scene->Hand.get()));
}

TEST_F(TitleSceneTest, FirstDropCaughtByAMenuContainerChoosesItsEntryAfterTheBlink) {
    for (int32_t entry = 0; entry < 4; ++entry) {
        SCOPED_TRACE(entry);
        MakeScene();
        TRainObject* item = Scene->MenuItems[entry];
        const auto grab = GrabPoint(*item);
        ASSERT_TRUE(grab.has_value());
        Step(grab->first, grab->second, 0);
        Step(grab->first, grab->second, MouseLeft);
        // Taken: the toru sound placed at the mouse, and the label's taken look.
        ASSERT_FALSE(Sounds.empty());
        EXPECT_EQ(Sounds.back(), std::make_pair(8, (grab->first - 320) * 100 / 320));
        EXPECT_EQ(Scene->MenuLabels[entry]->PatternIndex, 2 * entry + 1);
        EXPECT_EQ(item->State, csHeld);

        const int32_t dx = item->IntX() - grab->first;
        Step(LeakX - dx, 420, MouseLeft);
        Step(LeakX - dx, 420, 0);
        // Put down on the floor: it stays there and its label keeps the taken look.
        EXPECT_EQ(item->State, csOnFloor);
        EXPECT_EQ(item->IntX(), LeakX);
        EXPECT_EQ(Scene->MenuLabels[entry]->PatternIndex, 2 * entry + 1);

        ASSERT_TRUE(RunUntilLeaving(400));
        EXPECT_EQ(item->Water, 1);
        EXPECT_EQ(Scene->Selected, entry);
        EXPECT_EQ(Sounds.back(), std::make_pair(0, 0));
        EXPECT_FALSE(Scene->Finished);

        // Thirty steps of blinking: the chosen label is left out four steps at a time, the rain
        // moves behind the labels, and the leak and the veil stand still. Pressing on another
        // container takes nothing.
        const TRainDrop& leak = *Scene->Factory->Drops[0];
        const int32_t formTimer = leak.FormTimer;
        const float dropY = leak.Y;
        const int32_t other = (entry + 1) % 4;
        const auto otherGrab = GrabPoint(*Scene->MenuItems[other]);
        ASSERT_TRUE(otherGrab.has_value());
        std::string blink;
        for (int32_t n = 1; n <= 30; ++n) {
            EXPECT_FALSE(Scene->Finished) << n;
            Step(otherGrab->first, otherGrab->second, n % 2 == 0 ? MouseLeft : 0);
            const TOrderingTable& table = *Scene->OrderingTable;
            blink += OnLayer(table, 1, Scene->MenuLabels[entry].get()) ? 'S' : 'H';
            EXPECT_TRUE(OnLayer(table, 1, Scene->MenuLabels[other].get()));
            EXPECT_TRUE(OnLayer(table, 5, Scene->RainStreaks[0].get()));
            EXPECT_FALSE(OnLayer(table, 2, Scene->RainStreaks[0].get()));
            EXPECT_EQ(leak.FormTimer, formTimer);
            EXPECT_EQ(leak.Y, dropY);
        }
        EXPECT_EQ(blink, "HHHSSSSHHHHSSSSHHHHSSSSHHHHSSS");
        EXPECT_EQ(Scene->Held, nullptr);
        EXPECT_EQ(Scene->MenuItems[other]->State, csOnFloor);
        EXPECT_EQ(Scene->MenuLabels[other]->PatternIndex, 2 * other);
        // The hand still follows the mouse.
        EXPECT_EQ(Scene->Hand->IntX(), otherGrab->first);
        EXPECT_TRUE(Scene->Finished);
        EXPECT_EQ(Scene->Result, entry);
        EXPECT_EQ(Scene->Phase, TTitleScene::phDone);
    }
}

TEST_F(TitleSceneTest, ContainerPutDownAwayFromTheLeakIsNeverChosen) {
    PutOnFloorAt(0, 300);
    TRainObject* cup = Scene->MenuItems[0];
    EXPECT_EQ(cup->State, csOnFloor);
    EXPECT_EQ(cup->IntX(), 300);
    // Several drops fall on the tatami in this time.
    for (int n = 0; n < 600; ++n)
        Step(MouseX, MouseY, 0);
    EXPECT_EQ(Scene->Phase, TTitleScene::phRunning);
    EXPECT_FALSE(Scene->Finished);
    EXPECT_EQ(cup->Water, 0);
    EXPECT_FALSE(Scene->Room->Stains.empty());
    EXPECT_EQ(Scene->MenuLabels[0]->PatternIndex, 1);
}

TEST_F(TitleSceneTest, ContainerLetGoOffTheFloorFliesHomeWithItsPlainLabel) {
    struct TCase {
        const char* Where;
        int32_t Entry;
        int32_t ContainerY; // where the container would be let go; clamped to the screen
    };
    const TCase cases[] = {
        {"over the wall", 0, 150},
        {"over the ceiling", 3, 75},
        {"above the top of the screen", 2, -40},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Where);
        MakeScene();
        TRainObject* item = Scene->MenuItems[c.Entry];
        const auto grab = GrabPoint(*item);
        ASSERT_TRUE(grab.has_value());
        const int32_t dy = item->IntY() - grab->second;
        // Let go, the container would hang 8 pixels below the carried place.
        Carry(c.Entry, 400, c.ContainerY - 8 - dy);
        EXPECT_EQ(item->IntX(), TTitleScene::HomeX(c.Entry));
        EXPECT_EQ(item->IntY(), TTitleScene::HomeY(c.Entry));
        EXPECT_EQ(item->State, csOnFloor);
        EXPECT_EQ(item->Lane, 0);
        EXPECT_EQ(Scene->MenuLabels[c.Entry]->PatternIndex, 2 * c.Entry);
        // Back home it is an ordinary entry again: it can be taken and chosen.
        PutOnFloorAt(c.Entry, LeakX);
        ASSERT_TRUE(RunUntilLeaving(400));
        EXPECT_EQ(Scene->Selected, c.Entry);
    }
}

} // namespace
