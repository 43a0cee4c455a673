// RenderCommands: the command line's offscreen render of one layout file (--render-layout).
//
// It draws real frames through the GLES2 renderer under SDL's offscreen video driver (no
// display needed) and write a PNG. It returns the process exit code: 0 on success, 1 when
// the input cannot be loaded or the output cannot be written (with a log line).
#pragma once

#include <string>

namespace app {

struct RenderOptions {
    int width = 720;  // pixels of the rendered frame
    int height = 1280;
    int frames = 1;  // frames stepped (at 1/60 s) before the capture
};

// One layout file centred on a neutral background at the design size.
int renderLayout(const std::string& layoutFile, const std::string& outPng,
                 const RenderOptions& options);

}  // namespace app
