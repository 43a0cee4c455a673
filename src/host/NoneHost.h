// NoneHost: the desktop host without advertisements.
//
// Every method of the host interface is offered, so the game's calls never go unanswered:
// advertisements are never available; store links and the privacy page open in the desktop's
// browser (http and https only, see UrlOpener.h); rating, sharing, sign-in and leaderboards
// have no desktop counterpart and only log; exitAlert asks the player to confirm and then
// closes the window; level events are appended to "level-events.jsonl" (LevelEventLog.h).
//
// The exit prompt and the window closing are replaceable so that the app can show its own
// confirmation and tests can answer it. By default the prompt is an SDL message box, or the
// game's own question (LeaveGameDialog) where the system cannot show one, and closing ends
// the Director's main loop; with no scene to ask over, the game stays.
#pragma once

#include <functional>
#include <string>

#include "host/Host.h"

namespace host {

class NoneHost : public Host {
public:
    // Opens a link outside the game; true when the opener was started.
    using LinkOpener = std::function<bool(const std::string& link)>;
    // Asks the player whether to leave and calls `leave` if so (now or later).
    using ExitPrompt = std::function<void(std::function<void()> leave)>;

    NoneHost();
    const char* name() const override { return "none"; }

    void setLinkOpener(LinkOpener opener) { _openLink = std::move(opener); }
    void setExitPrompt(ExitPrompt prompt) { _exitPrompt = std::move(prompt); }
    void setCloseWindow(std::function<void()> close) { _closeWindow = std::move(close); }

    // The defaults: a blocking SDL message box, and the end of the Director's main loop.
    static void askWithMessageBox(std::function<void()> leave);
    static void endGame();

private:
    void openLink(const std::string& link);
    void exitAlert();

    LinkOpener _openLink;
    ExitPrompt _exitPrompt;
    std::function<void()> _closeWindow;
};

}  // namespace host
