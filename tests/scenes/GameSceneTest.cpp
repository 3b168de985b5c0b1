/*
 * Checks that a scene's ProcessEnabled and RenderEnabled flags decide whether Process and Render
 * reach its own DoProcess and DoRender work. A counting subclass tallies those calls, and each
 * flag pair gets three Process/Render rounds, so each counter must end at three or zero.
 */
#include <gtest/gtest.h>

#include "scenes/GameScene.h"

namespace {

class TCountingScene : public TPowerDrawScene {
public:
    TCountingScene() : TPowerDrawScene(nullptr, nullptr) {}
    int Processed = 0;
    int Rendered = 0;

protected:
    void DoProcess() override { ++Processed; }
    void DoRender() override { ++Rendered; }
};

TEST(GameSceneTest, FlagsGateTheScenesOwnWork) {
    const struct {
        bool processEnabled, renderEnabled;
        int expectedProcessed, expectedRendered;
    } cases[] = {{false, false, 0, 0}, {true, false, 3, 0}, {false, true, 0, 3}, {true, true, 3, 3}};
    for (const auto& c : cases) {
        TCountingScene scene;
        scene.ProcessEnabled = c.processEnabled;
        scene.RenderEnabled = c.renderEnabled;
        for (int i = 0; i < 3; ++i) {
            scene.Process();
            scene.Render();
        }
        // The two flags go into the failure message, so a failing line shows which of the four
        // cases it came from.
        EXPECT_EQ(scene.Processed, c.expectedProcessed) << c.processEnabled << c.renderEnabled;
        EXPECT_EQ(scene.Rendered, c.expectedRendered) << c.processEnabled << c.renderEnabled;
    }
}

} // namespace
