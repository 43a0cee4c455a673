// SdlWindow: an SDL2 window with an OpenGL ES 2.0 context (RGBA 8 bits each, 24-bit depth,
// 8-bit stencil), the desktop's Window.
//
// create() initialises SDL's video subsystem, opens the window and makes its context
// current; it returns null with a log line when SDL or the driver cannot give a GL ES 2
// context. Set SDL_VIDEODRIVER=offscreen (or call useOffscreenDriver() first) to render
// with no display, as tests, --screenshot and --render-layout do.
#pragma once

#include <memory>

#include "engine/platform/Window.h"

struct SDL_Window;

namespace engine {

class SdlWindow : public Window {
public:
    static std::unique_ptr<SdlWindow> create(const WindowConfig& config);
    // Asks SDL for its offscreen video driver (EGL pbuffers, no X server). Call before create().
    static void useOffscreenDriver();
    ~SdlWindow() override;

    void pollEvents(WindowEventHandler& handler) override;
    void swapBuffers() override;
    void getDrawableSize(int& width, int& height) const override;

    SDL_Window* sdlWindow() const { return _window; }

private:
    SdlWindow() = default;
    // Window points → drawable pixels (both y down).
    void toPixels(int x, int y, float& px, float& py) const;
    void setBackground(bool background, WindowEventHandler& handler);

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _mouseDown = false;
    bool _background = false;
};

}  // namespace engine
