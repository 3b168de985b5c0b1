/*
 * Forwards each tick to a scene's logic or drawing while enabled.
 */
#include "scenes/GameScene.h"

void TGameScene::Process() {
    if (ProcessEnabled)
        DoProcess();
}

void TGameScene::Render() {
    if (RenderEnabled)
        DoRender();
}
