// SdlWindow: an SDL2 window with an OpenGL ES 2.0 context (RGBA 8 bits each, 24-bit depth,
// 8-bit stencil), the desktop's Window.
//
// create() initialises SDL's video subsystem, opens the window and makes its context
// current; it returns null with a log line when SDL or the driver cannot give a GL ES 2
// context. Set SDL_VIDEODRIVER=offscreen (or call useOffscreenDriver() first) to render
// with no display, as tests, --screenshot and --render-layout do.
//
// Game controllers (SDL's game controller API) are opened as they are plugged in and closed
// as they go; their buttons and left stick arrive as keys (see Window.h).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/platform/Window.h"

struct SDL_Window;
struct _SDL_GameController;

namespace engine {

class SdlWindow : public Window {
public:
    static std::unique_ptr<SdlWindow> create(const WindowConfig& config);
    // Asks SDL for its offscreen video driver (EGL pbuffers, no X server). Call before create().
    static void useOffscreenDriver();
    // Names the window's class (X11 WM_CLASS) and app id (Wayland) `id`, unless the player's
    // environment names them already. Call early in main, before any thread starts: it sets
    // environment variables SDL reads when video starts.
    static void nameWindowClass(const std::string& id);
    ~SdlWindow() override;

    void pollEvents(WindowEventHandler& handler) override;
    void swapBuffers() override;
    void getDrawableSize(int& width, int& height) const override;
    void getRestoreState(int& width, int& height, bool& fullscreen) const override;
    bool canSwitchFullscreen() const override { return true; }
    bool isFullscreen() const override;
    void setFullscreen(bool on) override;
    void toggleFullscreen();
    // Gives the window this size in points. In a web page it also takes the device pixel
    // ratio afresh (the canvas's pixels), even when the size stays: call it when either changes.
    void setSize(int width, int height);
    // Sets the icon and starts the game controllers when create() left them for later
    // (WindowConfig::iconAndPadsLater); nothing otherwise, or the second time.
    void finishSetUp();
    // Game controllers open now.
    int padCount() const { return int(_pads.size()); }
    // False with SDL's offscreen driver: a swap there shows nothing and waits for nothing, so
    // the caller decides when the driver must have drawn a frame.
    bool presentsFrames() const { return _presents; }

    SDL_Window* sdlWindow() const { return _window; }

private:
    SdlWindow() = default;
    // Window points → drawable pixels (both y down).
    void toPixels(int x, int y, float& px, float& py) const;
    void setBackground(bool background, WindowEventHandler& handler);
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int stickX = 0;  // -1, 0 or 1: the arrow the left stick holds down on each axis
        int stickY = 0;
    };
    void openPad(int deviceIndex);
    void key(WindowKey key, bool pressed, WindowEventHandler& handler);
    void stickAxis(Pad& pad, int axis, int value, WindowEventHandler& handler);

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _mouseDown = false;
    bool _background = false;
    bool _presents = true;
    std::map<int, Pad> _pads;  // by joystick instance id
    std::string _lateIcon;     // the icon finishSetUp() sets
    bool _setUpDone = false;
    int _windowedWidth = 0;  // the size in points when last neither full screen nor maximised
    int _windowedHeight = 0;
};

}  // namespace engine
