// AdsControl: the one way the game asks for an interstitial advertisement. The game never
// shows one itself; it asks the host with a delay and the host decides.
#pragma once

class AdsControl {
public:
    // Asks the host to show an interstitial after `delay` seconds; `kind` is always 0.
    static void delayFullAds(float delay, int kind);
};
