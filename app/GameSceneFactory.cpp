#include "app/GameSceneFactory.h"

#include "scenes/GameScene.h"

std::unique_ptr<TGameScene> TGameSceneFactory::CreateTitle() {
    return nullptr;
}

std::unique_ptr<TGameScene> TGameSceneFactory::CreateMainGame(const std::string&, int32_t& loadError) {
    loadError = 0;
    return nullptr;
}

std::unique_ptr<TGameScene> TGameSceneFactory::CreateRanking() {
    return nullptr;
}

void TGameSceneFactory::ResumeMenu(TGameScene*) {}
