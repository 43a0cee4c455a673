/*
 * Translates the game's named operations into host calls by pairing a class path and a Java method
 * name with the call function that has the right signature. No state is kept here: each call does
 * its own lookup, and answers are passed straight back. The strings must match the host's
 * registration exactly, since a mismatch is found only when the call is made.
 */
#include "game/bridge/GGBridge.h"

#include "game/bridge/HostCalls.h"

void GGBridge::sendUMEvent(int level, int event) {
    callStaticVoidMethodWithIntAndInt(kAppActivityClass, "sendLevelLog", level, event);
}

void GGBridge::openGooglePlayApp(const char* link) {
    callStaticVoidMethodWithString(kCPControllerClass, "openGooglePlayApp", link);
}

bool GGBridge::hasInterstitialAd() {
    return callStaticBoolMethodBoolean(kAdsControllerClass, "hasInterstitial");
}

bool GGBridge::hasRewardVideoAds() {
    return callStaticBoolMethodBoolean(kAdsControllerClass, "hasRewardVideoAds");
}

void GGBridge::showRewardVideoAds(int tag) {
    callStaticVoidMethodWithInt(kAdsControllerClass, "showRewardVideoAds", tag);
}

// Shares its host method name with the one-argument overload below, but looks up "(FI)V" while
// that one looks up "(F)V". A host offering just one of them leaves the other skipped.
void GGBridge::delayShowInterstitialAd(float delay, int kind) {
    callStaticVoidMethodWithFloatInt(kAdsControllerClass, "delayShowInterstitial", delay, kind);
}

void GGBridge::rateApp() {
    callStaticVoidMethod(kCPControllerClass, "rateApp");
}

void GGBridge::shareThisApp(const char* text) {
    callStaticVoidMethodWithString(kCPControllerClass, "shareThisApp", text);
}

void GGBridge::exitCP() {
    callStaticVoidMethod(kCPControllerClass, "exitAlert");
}

void GGBridge::showPopWindow() {
    callStaticVoidMethod(kCPControllerClass, "showPopWindow");
}

void GGBridge::restartApp() {
    callStaticVoidMethod(kAppActivityClass, "restartApp");
}

// Several host names differ from the C++ ones, here isSignedIn, so search for the string when
// tracing a call to the host.
bool GGBridge::isSignUser() {
    return callStaticBoolMethodBoolean(kAppActivityClass, "isSignedIn");
}

void GGBridge::submitScore(int score, int board) {
    callStaticVoidMethodWithIntAndInt(kAppActivityClass, "submitScore", score, board);
}

void GGBridge::showLeaderBoard(int board) {
    callStaticVoidMethodWithInt(kAppActivityClass, "showLeaderboard", board);
}

void GGBridge::signUser() {
    callStaticVoidMethod(kAppActivityClass, "startSignInIntent");
}

void GGBridge::showMessage(const char* text) {
    callStaticVoidMethodWithString(kAppActivityClass, "showMessage", text);
}

void GGBridge::loadRewardVideoAds() {
    callStaticVoidMethod(kAdsControllerClass, "loadRewardedVideoAd");
}

void GGBridge::showInterstitialAd() {
    callStaticVoidMethod(kAdsControllerClass, "showInterstitial");
}

// Looks up "(String,I)V", a separate entry from the "(I)V" used by the overload that takes only a
// tag.
void GGBridge::showRewardVideoAds(const char* placement, int tag) {
    callStaticVoidMethodWithStringAndInt(kAdsControllerClass, "showRewardVideoAds", placement, tag);
}

void GGBridge::delayShowInterstitialAd(float delay) {
    callStaticVoidMethodWithFloat(kAdsControllerClass, "delayShowInterstitial", delay);
}

void GGBridge::showBanner() {
    callStaticVoidMethod(kAdsControllerClass, "showBanner");
}

void GGBridge::hideBanner() {
    callStaticVoidMethod(kAdsControllerClass, "hideBanner");
}

// An empty text means the host offers no ApkVersion method or that the method itself returned
// nothing.
std::string GGBridge::getVersion() {
    return callStaticStringMethod(kCPControllerClass, "ApkVersion");
}
