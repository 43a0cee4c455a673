// OffscreenTarget: a hidden SDL window with a GLES2 renderer, for rendering without a display.
//
// Used by --screenshot, --render-layout, the screenshot tests and the sprite benchmark. It
// selects SDL's offscreen video driver (EGL pbuffers; no X server needed), opens a hidden
// window of the given pixel size, creates the GLES2 renderer and hands it to the Director,
// whose frame size becomes the window's. capture() reads the last frame drawn. A loop that
// draws many frames ends each with finishFrame(), as a window's swap would, so that the
// driver's queue of commands never grows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/SdlWindow.h"
#include "engine/render/GLES2Renderer.h"

namespace engine {

class OffscreenTarget {
public:
    // Null (with a log line) when no GL ES 2 context can be made.
    static std::unique_ptr<OffscreenTarget> create(int pixelWidth, int pixelHeight);
    ~OffscreenTarget();

    GLES2Renderer* renderer() const { return _renderer.get(); }
    int width() const { return _width; }
    int height() const { return _height; }
    // Waits until GL has drawn every frame so far (nothing left queued in the driver).
    void finishFrame() const;
    // The last frame as straight RGBA rows, top row first (the renderer's frame size).
    std::vector<uint8_t> capture() const { return _renderer->readPixels(); }
    // Writes the last frame as a PNG; false (logged) when it cannot be written.
    bool savePNG(const std::string& path) const;

private:
    OffscreenTarget() = default;
    std::unique_ptr<SdlWindow> _window;
    std::unique_ptr<GLES2Renderer> _renderer;
    int _width = 0;
    int _height = 0;
};

}  // namespace engine
