#pragma once

#include "app/SceneFactory.h"

// The game's own scenes. The title, the main game and the ranking join this factory as they are
// built; until then the window runs with no scene and shows its clear colour.
class TGameSceneFactory : public TSceneFactory {
public:
    std::unique_ptr<TGameScene> CreateTitle() override;
    std::unique_ptr<TGameScene> CreateMainGame(const std::string& replayFileName,
                                               int32_t& loadError) override;
    std::unique_ptr<TGameScene> CreateRanking() override;
    void ResumeMenu(TGameScene* title) override;
};
