#pragma once

#include <cstdint>

class TPowerDraw;
class TAGFImageList;

// Scene identities the shell uses to pick a finished scene's successor.
constexpr int32_t SceneIdTitle = 5;
constexpr int32_t SceneIdMainGame = 6;
constexpr int32_t SceneIdRanking = 8;

// The title's results, as the shell reads them; any other value gets a fresh title.
constexpr int32_t TitleStartGame = 0;
constexpr int32_t TitleRanking = 1;
constexpr int32_t TitleReplay = 2;
constexpr int32_t TitleQuit = 3;

// One screen of the game. The shell owns the current scene and hands it the frame timer's
// ticks through Process and Render. A scene never frees itself and never makes its successor:
// inside DoProcess it sets Result (when the shell reads it) and then Finished, and the shell
// frees it right after that Process call returns.
//
// A concrete scene's constructor builds everything it needs and, as its last step, sets
// ProcessEnabled and RenderEnabled; a scene whose construction failed leaves them false and is
// then never processed or drawn.
class TGameScene {
public:
    TGameScene() = default;
    TGameScene(const TGameScene&) = delete;
    TGameScene& operator=(const TGameScene&) = delete;
    virtual ~TGameScene() = default;

    // One logic step: DoProcess when ProcessEnabled, otherwise nothing.
    virtual void Process();
    // One frame: DoRender when RenderEnabled, otherwise nothing.
    virtual void Render();

    int32_t SceneId = 0;
    bool RenderEnabled = false;
    bool ProcessEnabled = false;
    bool Finished = false;
    int32_t Result = 0;

protected:
    virtual void DoProcess() = 0;
    virtual void DoRender() = 0;
};

// A scene that draws with the device and takes its pictures from the image list; both are
// the shell's and outlive the scene.
class TPowerDrawScene : public TGameScene {
public:
    TPowerDrawScene(TPowerDraw* device, TAGFImageList* imageList) : Device(device), ImageList(imageList) {}

    TPowerDraw* Device;
    TAGFImageList* ImageList;
};
