#include "app/GameSceneFactory.h"

#include "global/GlobalData.h"
#include "platform/HttpClient.h"
#include "scenes/GameScene.h"
#include "scenes/TitleScene.h"

TGameSceneFactory::TGameSceneFactory() : Http(std::make_unique<THttpClient>()) {
    Services.Http = Http.get();
}

TGameSceneFactory::~TGameSceneFactory() = default;

std::unique_ptr<TGameScene> TGameSceneFactory::CreateTitle() {
    return std::make_unique<TTitleScene>(GlobalData->Device, GlobalData->ImageList);
}

std::unique_ptr<TGameScene> TGameSceneFactory::CreateMainGame(const std::string& replayFileName,
                                                              int32_t& loadError) {
    auto game = std::make_unique<TDrippenMain>(replayFileName, Services);
    loadError = game->LoadError;
    return game;
}

std::unique_ptr<TGameScene> TGameSceneFactory::CreateRanking() {
    return nullptr;
}

void TGameSceneFactory::ResumeMenu(TGameScene* title) {
    if (auto* scene = dynamic_cast<TTitleScene*>(title))
        scene->ResumeMenu();
}
