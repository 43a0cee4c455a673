/*
 * Passes the delay and kind on to GGBridge without changing either.
 */
#include "game/bridge/AdsControl.h"

#include "game/bridge/GGBridge.h"

void AdsControl::delayFullAds(float delay, int kind) {
    GGBridge::delayShowInterstitialAd(delay, kind);
}
