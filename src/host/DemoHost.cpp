/*
 * Simulates advertisements with a small state machine that is idle, waiting for a delayed
 * interstitial, or showing an overlay. Bridge calls only set the state; update moves it on, and
 * adOverlay reports it for drawing. busy() covers both waiting and showing, which keeps the single
 * set of fields from being overwritten by a second request.
 */
#include "host/DemoHost.h"

#include <cmath>
#include <string>

#include "engine/platform/Log.h"
#include "game/bridge/AdsController.h"
#include "game/bridge/GGBridge.h"
#include "game/bridge/HostMethods.h"

namespace host {

namespace {
constexpr const char* kTag = "Host";
}

// The NoneHost constructor runs first, so these entries are registered after its "no
// advertisements" ones of the same names.
DemoHost::DemoHost() {
    HostMethods* m = HostMethods::getInstance();
    const std::string ads = GGBridge::kAdsControllerClass;
    m->addBool(ads, "hasInterstitial", [] { return true; });
    m->addBool(ads, "hasRewardVideoAds", [] { return true; });
    m->addVoidInt(ads, "showRewardVideoAds", [this](int tag) { showRewardedVideo(tag); });
    m->addVoidStringInt(ads, "showRewardVideoAds",
                        [this](const std::string&, int tag) { showRewardedVideo(tag); });
    m->addVoidFloatInt(ads, "delayShowInterstitial",
                       [this](float delay, int) { requestInterstitial(delay); });
    m->addVoidFloat(ads, "delayShowInterstitial",
                    [this](float delay) { requestInterstitial(delay); });
    m->addVoid(ads, "showInterstitial", [this] { requestInterstitial(0); });
}

void DemoHost::showRewardedVideo(int tag) {
    // A refused video gets no reward callback, and the tag of the one in progress is kept.
    if (busy()) {
        engine::log(engine::LogLevel::Info, kTag, "demo video refused: an advertisement is busy");
        return;
    }
    _showing = true;
    _kind = AdOverlay::Kind::RewardedVideo;
    _tag = tag;
    _remaining = kAdSeconds;
    engine::logf(engine::LogLevel::Info, kTag, "demo rewarded video (tag %d) for %g s", tag,
                 double(kAdSeconds));
}

void DemoHost::requestInterstitial(float delay) {
    if (busy())
        return;
    // Negative, NaN and infinite delays become 0, which means due at the next update. An infinite
    // one would keep busy() true for good.
    _interstitialDelay = delay > 0 && std::isfinite(delay) ? delay : 0.0f;
}

void DemoHost::update(float dt) {
    // Written as a negation so that a NaN step is rejected too.
    if (!(dt > 0))
        return;
    // With a delay of 0.5 and steps of 0.2 the rest goes 0.3, 0.1, -0.1, and the overlay starts on
    // the third step.
    if (_interstitialDelay >= 0) {
        _interstitialDelay -= dt;
        if (_interstitialDelay <= 0) {
            _interstitialDelay = -1;
            _showing = true;
            _kind = AdOverlay::Kind::Interstitial;
            _tag = 0;
            _remaining = kAdSeconds;
            engine::logf(engine::LogLevel::Info, kTag, "demo interstitial for %g s",
                         double(kAdSeconds));
        }
        // The overlay's countdown starts with the next step, so it gets its full time.
        return;
    }
    if (!_showing)
        return;
    _remaining -= dt;
    if (_remaining > 0)
        return;
    _showing = false;
    if (_kind == AdOverlay::Kind::RewardedVideo) {
        engine::logf(engine::LogLevel::Info, kTag, "demo rewarded video (tag %d) watched", _tag);
        // The callback may open or close dialogs that ask for the next advertisement; the
        // overlay is already gone so such a request is accepted.
        AdsController::rewardedVideoOnRedward(1, _tag);
    }
}

std::optional<AdOverlay> DemoHost::adOverlay() const {
    if (!_showing)
        return std::nullopt;
    AdOverlay overlay;
    overlay.kind = _kind;
    overlay.tag = _tag;
    // Rounding up shows 3 for 2.1 and 1 for 0.4.
    overlay.secondsLeft = int(std::ceil(_remaining));
    return overlay;
}

}  // namespace host
