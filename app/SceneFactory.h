#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TGameScene;

// How the main window makes its scenes. The game's own factory builds the title, the main game
// and the ranking; tests put in scenes of their own.
class TSceneFactory {
public:
    virtual ~TSceneFactory() = default;

    // May return none while the game has no title scene; the window then just draws its
    // clear colour.
    virtual std::unique_ptr<TGameScene> CreateTitle() = 0;
    // replayFileName empty: a live game. Otherwise the game plays that replay; loadError is set
    // to 0 (usable), 1 (invalid data) or 2 (wrong version).
    virtual std::unique_ptr<TGameScene> CreateMainGame(const std::string& replayFileName,
                                                       int32_t& loadError) = 0;
    virtual std::unique_ptr<TGameScene> CreateRanking() = 0;
    // Lets the title's menu be chosen again after the player cancelled the replay file dialog.
    virtual void ResumeMenu(TGameScene* title) = 0;
};
