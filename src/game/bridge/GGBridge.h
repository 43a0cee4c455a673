// GGBridge: every call the game makes into its host application, one static operation each.
//
// The host (Android's AppActivity, CPController and AdsController classes; on the desktop a
// host from src/host) is reached through the call functions of HostCalls.h, by class path,
// method name and signature. Nothing here waits for the host: queries answer at once, and
// rewarded videos report back later through AdsController::rewardedVideoOnRedward. Without a
// host every query answers false, 0 or "" and every action does nothing.
//
// The cross-promotion feed also lives here: GGBridge::BlockLinker is the list of promoted
// apps, filled by initADsForZy() and made ready by downloadImage() (BlockLinker.cpp).
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "game/bridge/BlockLink.h"

// The host's package, part of the build configuration.
#ifndef GEMLORE_HOST_PACKAGE
#define GEMLORE_HOST_PACKAGE "org/gemlore/game"
#endif

class GGBridge {
public:
    static constexpr const char* kAppActivityClass = GEMLORE_HOST_PACKAGE "/AppActivity";
    static constexpr const char* kCPControllerClass = GEMLORE_HOST_PACKAGE "/CPController";
    static constexpr const char* kAdsControllerClass = GEMLORE_HOST_PACKAGE "/AdsController";

    // Level events for the host's log: 0 started, 1 passed, 2 failed.
    static void sendUMEvent(int level, int event);
    // Opens a store link or the privacy-policy page outside the game.
    static void openGooglePlayApp(const char* link);
    static bool hasInterstitialAd();
    static bool hasRewardVideoAds();
    // Tag 1: shop video, tag 2: out-of-moves video; the reward comes back with the same tag.
    static void showRewardVideoAds(int tag);
    // The host shows an interstitial after `delay` seconds if it has one; kind is always 0.
    static void delayShowInterstitialAd(float delay, int kind);
    static void rateApp();
    static void shareThisApp(const char* text);
    // Back key on the map or the title screen: the host runs its exit flow.
    static void exitCP();
    static void showPopWindow();

    // The rest of the host's interface; the game does not call these.
    static void restartApp();
    static bool isSignUser();
    static void submitScore(int score, int board);
    static void showLeaderBoard(int board);
    static void signUser();
    static void showMessage(const char* text);
    static void loadRewardVideoAds();
    static void showInterstitialAd();
    static void showRewardVideoAds(const char* placement, int tag);
    static void delayShowInterstitialAd(float delay);
    static void showBanner();
    static void hideBanner();
    static std::string getVersion();

    // The promoted apps in feed order; grows only, read and written on the main thread.
    static std::vector<BlockLink> BlockLinker;
    // Sends the feed request (the "feed_url" setting); its reply fills BlockLinker and calls
    // downloadImage(). Once at start-up. Without a feed address nothing is contacted.
    static void initADsForZy();
    // Marks entries whose folder exists ready and downloads the archives of the others.
    static void downloadImage();
    // Marks the entries whose unpacking finished since the last call ready. Runs once a frame
    // on the main thread as a Director frame hook that initADsForZy() installs.
    static void updateBlockLinker();
    // Archives being unpacked or waiting for updateBlockLinker().
    static int unpackingCount();
    // One ready entry of BlockLinker chosen uniformly at random (one draw), or null.
    static const BlockLink* pickReadyLink();
};
