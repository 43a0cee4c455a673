// Host: the desktop's stand-in for the phone's host application.
//
// A host fills HostMethods with the static methods of AppActivity, CPController and
// AdsController that GGBridge calls, and calls back into the game through AdsController's
// two functions. Two hosts exist: "none" (NoneHost: no advertisements; links open in the
// desktop's browser; a confirmed exit closes the window; level events go to a JSON-lines
// file) and "demo" (DemoHost: the same with advertisements that are always available).
//
// The app owns the one host (createHost), calls update(dt) once a frame on the main thread,
// and, while adOverlay() has a value, draws a full-screen overlay with its countdown over
// the game and keeps input from the game. Destroying a host removes its methods.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace host {

// What an advertisement on screen shows: its kind and whole seconds left (3, 2, 1).
struct AdOverlay {
    enum class Kind { Interstitial, RewardedVideo };
    Kind kind = Kind::Interstitial;
    int tag = 0;  // the rewarded video's tag (1 shop, 2 out of moves)
    int secondsLeft = 0;
};

class Host {
public:
    virtual ~Host();
    virtual const char* name() const = 0;
    // Advances the host's own timers by `dt` seconds (main thread, once a frame).
    virtual void update(float dt) { (void)dt; }
    // The advertisement on screen, if any.
    virtual std::optional<AdOverlay> adOverlay() const { return std::nullopt; }
};

// "none" or "demo"; null (with a log line) for any other name.
std::unique_ptr<Host> createHost(const std::string& name);

}  // namespace host
