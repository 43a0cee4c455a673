/*
 * Fills the shared HostMethods table with lambdas under three class names, so that calls from the
 * game end in a log line, a fixed answer or a real desktop action. Opening a link and leaving the
 * game go through replaceable function members, which the constructor sets to working defaults.
 * Leaving runs in steps: the prompt receives a callback, and only that callback closes the window.
 */
#include "host/NoneHost.h"

#include <SDL.h>

#include <string>
#include <utility>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "game/bridge/GGBridge.h"
#include "game/bridge/HostMethods.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/services/Localization.h"
#include "host/LevelEventLog.h"
#include "host/UrlOpener.h"

namespace host {

namespace {
constexpr const char* kTag = "Host";

void note(const char* what) {
    engine::logf(engine::LogLevel::Info, kTag, "%s", what);
}
}  // namespace

NoneHost::NoneHost()
    : _openLink([](const std::string& link) { return openUrl(link); }),
      _exitPrompt(askWithMessageBox),
      _closeWindow(endGame) {
    HostMethods* m = HostMethods::getInstance();
    const std::string app = GGBridge::kAppActivityClass;
    const std::string cp = GGBridge::kCPControllerClass;
    const std::string ads = GGBridge::kAdsControllerClass;

    // The result of append is dropped, so a failed write never reaches the game. A call with 12
    // and 1 adds a line with level 12 and the name "passed".
    m->addVoidIntInt(app, "sendLevelLog",
                     [](int level, int event) { LevelEventLog::append(level, event); });
    m->addVoid(app, "restartApp", [] { note("restartApp: not available on the desktop"); });
    m->addBool(app, "isSignedIn", [] { return false; });
    m->addVoidIntInt(app, "submitScore", [](int, int) {});
    m->addVoidInt(app, "showLeaderboard", [](int) { note("no leaderboards on the desktop"); });
    m->addVoid(app, "startSignInIntent", [] { note("no sign-in on the desktop"); });
    m->addVoidString(app, "showMessage", [](const std::string& text) {
        engine::logf(engine::LogLevel::Info, kTag, "message: %s", text.c_str());
    });

    // The lambda goes through this and reads _openLink at call time, so an opener set after
    // construction takes effect without registering again.
    m->addVoidString(cp, "openGooglePlayApp", [this](const std::string& link) { openLink(link); });
    m->addVoid(cp, "rateApp", [] { note("rateApp: no store page on the desktop"); });
    m->addVoidString(cp, "shareThisApp", [](const std::string&) {
        note("shareThisApp: no share sheet on the desktop");
    });
    m->addVoid(cp, "exitAlert", [this] { exitAlert(); });
    m->addVoid(cp, "showPopWindow", [] {});
    m->addString(cp, "ApkVersion", [] { return std::string(GEMLORE_VERSION); });

    m->addBool(ads, "hasInterstitial", [] { return false; });
    m->addBool(ads, "hasRewardVideoAds", [] { return false; });
    // Two signatures share this name, and each needs its own entry.
    m->addVoidInt(ads, "showRewardVideoAds", [](int) {});
    m->addVoidStringInt(ads, "showRewardVideoAds", [](const std::string&, int) {});
    m->addVoidFloatInt(ads, "delayShowInterstitial", [](float, int) {});
    m->addVoidFloat(ads, "delayShowInterstitial", [](float) {});
    m->addVoid(ads, "loadRewardedVideoAd", [] {});
    m->addVoid(ads, "showInterstitial", [] {});
    m->addVoid(ads, "showBanner", [] {});
    m->addVoid(ads, "hideBanner", [] {});
}

void NoneHost::openLink(const std::string& link) {
    if (_openLink)
        _openLink(link);
}

void NoneHost::exitAlert() {
    if (!_exitPrompt)
        return;
    // The prompt may keep this callback and run it later, so the host must still exist then.
    // _closeWindow is read at that moment.
    _exitPrompt([this] {
        if (_closeWindow)
            _closeWindow();
    });
}

void NoneHost::askWithMessageBox(std::function<void()> leave) {
    pro::Localization* texts = pro::Localization::getInstance();
    const std::string question = texts->getString("exit_question");
    const std::string stay = texts->getString("exit_stay");
    const std::string leaveText = texts->getString("exit_leave");
    // The buttons hold bare pointers into the strings above, which must therefore stay alive until
    // the box returns.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, stay.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, leaveText.c_str()},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = SDL_GL_GetCurrentWindow();
    box.title = "Gemlore";
    box.message = question.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    // Matches neither button id, so without a choice the game stays.
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        // SDL's X11 box needs the X server's core fonts and its Wayland box zenity; where
        // neither is there, "Exit game" must still ask and leave (it used to do nothing).
        const std::string why = SDL_GetError();
        // The error text is copied beforehand because later SDL calls may overwrite it.
        if (LeaveGameDialog::ask(std::move(leave)))
            engine::logf(engine::LogLevel::Info, kTag,
                         "the system cannot show the exit question (%s); asked in the game",
                         why.c_str());
        else
            engine::logf(engine::LogLevel::Warn, kTag, "exit prompt not shown (%s); staying",
                         why.c_str());
        // leave was moved into the dialog and must not be called below.
        return;
    }
    if (chosen == 1)
        leave();
}

// Takes no host state, so it can serve as a plain default for _closeWindow.
void NoneHost::endGame() {
    engine::Director::getInstance()->end();
}

}  // namespace host
