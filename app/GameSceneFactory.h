#pragma once

#include <memory>

#include "app/SceneFactory.h"
#include "scenes/DrippenMain.h"

class THttpRequester;

// The game's own scenes: the title, the main game and the online ranking.
class TGameSceneFactory : public TSceneFactory {
public:
    // Makes the HTTP client through which a finished game registers its best time.
    TGameSceneFactory();
    ~TGameSceneFactory() override;

    std::unique_ptr<TGameScene> CreateTitle() override;
    // Hands back the game's LoadError; the shell frees a game that could not load its replay.
    std::unique_ptr<TGameScene> CreateMainGame(const std::string& replayFileName,
                                               int32_t& loadError) override;
    std::unique_ptr<TGameScene> CreateRanking() override;
    // Title is the scene CreateTitle made.
    void ResumeMenu(TGameScene* title) override;

    // What every main game borrows: the program fills in the shell's timer and input device and
    // the window's modal services and best-time dialog once they exist. Http starts as the
    // factory's own client.
    TDrippenServices Services;

private:
    std::unique_ptr<THttpRequester> Http;
};
