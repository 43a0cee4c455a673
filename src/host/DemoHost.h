// DemoHost: NoneHost plus advertisements that are always available, to play the game's
// advertising paths on the desktop.
//
// An interstitial or a rewarded video is a full-screen overlay (adOverlay(), drawn by the app)
// that counts down 3 seconds; when a rewarded video's countdown ends the reward callback
// AdsController::rewardedVideoOnRedward fires with the video's tag, on the main thread from
// update(). A delayed interstitial waits its delay first. One advertisement at a time: a
// request while one is on screen or waiting is ignored, as a real network would refuse it.
#pragma once

#include <optional>

#include "host/NoneHost.h"

namespace host {

class DemoHost : public NoneHost {
public:
    static constexpr float kAdSeconds = 3.0f;

    DemoHost();
    const char* name() const override { return "demo"; }
    void update(float dt) override;
    std::optional<AdOverlay> adOverlay() const override;

private:
    void showRewardedVideo(int tag);
    void requestInterstitial(float delay);
    bool busy() const { return _showing || _interstitialDelay >= 0; }

    bool _showing = false;
    AdOverlay::Kind _kind = AdOverlay::Kind::Interstitial;
    int _tag = 0;
    float _remaining = 0;           // seconds the overlay stays on screen
    float _interstitialDelay = -1;  // seconds until a requested interstitial shows; -1 none
};

}  // namespace host
