// StartScene: the title screen: a short loading bar, then the play button.
//
// Everything is loaded before this scene runs (GameApplication::initialize); the bar only
// counts up, 7 % every 0.1 s, and at 100 % the logo starts moving and the play button
// pops in. Play replaces the scene with the level map through a 1.0 s fade. At the end of
// loading the consent dialog is shown when the player must accept the privacy policy;
// otherwise a returning player (top level above 50) may see an interstitial. The back key
// asks the host to run its exit flow.
//
// While files are still to arrive (engine::LateAssets: the web page fetches the map's
// pictures and the sounds after the title's first frame) the bar follows their download and
// its last step waits for them.
#pragma once

#include "engine/core/Scene.h"

namespace engine {
class Button;
class LoadingBar;
class Timeline;
}  // namespace engine

class StartScene : public engine::Layer {
public:
    static constexpr float kLoadingInterval = 0.1f;
    static constexpr float kLoadingStep = 7.0f;
    // While files are still to arrive the bar fills no further than from kLoadingWaitFrom
    // (nothing fetched) to kLoadingWaitTo (all fetched, not yet unpacked) percent.
    static constexpr float kLoadingWaitFrom = 35.0f;
    static constexpr float kLoadingWaitTo = 98.0f;
    static constexpr int kAdvertMinTopLevel = 50;  // start-up adverts from level 51 on

    static StartScene* create() { return engine::createAutoreleased<StartScene>(); }
    // A new scene holding a new title screen.
    static engine::Scene* createScene();
    // Asks the texture cache's decoding thread for the pictures the title screen's layout
    // names (sheet frames or image files), so that they are decoded while the window opens.
    static void prefetchPictures();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    // The loading timer.
    void onLoadingData(float dt);

    engine::LoadingBar* getLoadingBar() const { return _loadingBar; }
    engine::Button* getPlayButton() const { return _playButton; }

    StartScene() = default;

private:
    void onPlay();

    engine::LoadingBar* _loadingBar = nullptr;
    engine::Button* _playButton = nullptr;
    engine::Timeline* _timeline = nullptr;
    bool _keysRegistered = false;
    bool _playPressed = false;
    static constexpr int kPopInTag = 0x504f50;  // the play button's pop-in action
};
