// Opening a web link with the desktop's URL opener (xdg-open), the desktop's stand-in for the
// phone's store page and browser.
//
// Only http:// and https:// links are opened. The link is handed to xdg-open as its one
// argument through fork and exec, never through a shell, so nothing in the link is run as a
// command. The opener is started in the background; its exit is reaped by an intermediate
// child so that no zombie is left and the game never waits for the browser.
#pragma once

#include <string>

namespace host {

// True when `link` is an http or https address that may be opened.
bool isOpenableLink(const std::string& link);

// Starts `program` (looked up in PATH) with `link` as its single argument. False, with a log
// line, when the link is refused or the program could not be started.
bool openUrl(const std::string& link, const std::string& program = "xdg-open");

}  // namespace host
