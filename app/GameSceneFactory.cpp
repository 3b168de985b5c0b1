/*
 * Builds the game's scenes for the shell. Titles draw with GlobalData's device and image list.
 * Every main game borrows the shared Services bundle, whose Http the constructor points at the
 * factory's own client. Rankings receive only the timer and modal services.
 */
#include "app/GameSceneFactory.h"

#include "global/GlobalData.h"
#include "platform/HttpClient.h"
#include "ranking/RankingScene.h"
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
    // The game is returned even when its replay failed to load, leaving it to the caller to check
    // loadError and discard it.
    loadError = game->LoadError;
    return game;
}

std::unique_ptr<TGameScene> TGameSceneFactory::CreateRanking() {
    // The ranking borrows the same timer and message boxes; its worker makes its own clients.
    TRankingServices services;
    services.Timer = Services.Timer;
    services.Modal = Services.Modal;
    return std::make_unique<TRankingScene>(services);
}

void TGameSceneFactory::ResumeMenu(TGameScene* title) {
    // Any scene that is not a TTitleScene, including null, is ignored.
    if (auto* scene = dynamic_cast<TTitleScene*>(title))
        scene->ResumeMenu();
}
