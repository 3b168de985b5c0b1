#pragma once

#include "app/SceneFactory.h"

// The game's own scenes: the title and the main game. The online ranking joins this factory
// with its scene; until then choosing it on the title brings the player back to a fresh title.
class TGameSceneFactory : public TSceneFactory {
public:
    std::unique_ptr<TGameScene> CreateTitle() override;
    std::unique_ptr<TGameScene> CreateMainGame(const std::string& replayFileName,
                                               int32_t& loadError) override;
    std::unique_ptr<TGameScene> CreateRanking() override;
    // Title is the scene CreateTitle made.
    void ResumeMenu(TGameScene* title) override;
};
