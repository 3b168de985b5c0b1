#include "app/GameSceneFactory.h"

#include "global/GlobalData.h"
#include "scenes/GameScene.h"
#include "scenes/TitleScene.h"

std::unique_ptr<TGameScene> TGameSceneFactory::CreateTitle() {
    return std::make_unique<TTitleScene>(GlobalData->Device, GlobalData->ImageList);
}

std::unique_ptr<TGameScene> TGameSceneFactory::CreateMainGame(const std::string&, int32_t& loadError) {
    loadError = 0;
    return nullptr;
}

std::unique_ptr<TGameScene> TGameSceneFactory::CreateRanking() {
    return nullptr;
}

void TGameSceneFactory::ResumeMenu(TGameScene* title) {
    if (auto* scene = dynamic_cast<TTitleScene*>(title))
        scene->ResumeMenu();
}
