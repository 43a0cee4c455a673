// AppDescriptor: the product the engine runs, as the application describes it.
//
// The engine names no product of its own. The application sets one descriptor at start,
// before anything opens a file, a window or a connection (setAppDescriptor), and the engine
// reads it: the writable folder's name, a development tree's asset folder, the window's
// title and default size, the HTTP requests' user agent. Without one the engine runs as a
// plain "app" (tests that need the fields set their own).
#pragma once

#include <string>

namespace engine {

struct AppDescriptor {
    std::string name = "App";              // the window's title; with `version`, the user agent
    std::string version = "0";             // shown in the user agent: "Name/version"
    std::string folderName = "app";        // the writable folder: $XDG_DATA_HOME/<folderName>
    std::string installedAssetFolder;      // installed assets below the binary's prefix
                                           // ("share/app" beside "bin/"; "": none)
    std::string installPrefixAssetFolder;  // the configured prefix's asset folder ("": none)
    std::string sourceAssetFolder;         // a source tree's asset folder, searched last
    int windowWidth = 480;                 // the window's default size, in points
    int windowHeight = 800;
    // The menu entry's desktop id: the window's class (X11) and app id (Wayland) are named
    // after it, so docks tie the window to its entry ("": the program's name).
    std::string desktopId;
};

void setAppDescriptor(const AppDescriptor& descriptor);
const AppDescriptor& appDescriptor();

}  // namespace engine
