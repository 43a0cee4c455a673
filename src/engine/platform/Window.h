// Window: the desktop surface the game draws on and reads input from.
//
// SdlWindow is the real one (SDL2 window with a GL ES 2 context; under
// SDL_VIDEODRIVER=offscreen it needs no X server). pollEvents() turns the platform's events
// into calls on a WindowEventHandler: the mouse's left button is the finger, Escape,
// Backspace and the digit keys are key events, losing focus or being minimised is "background"
// and coming back "foreground", closing the window is "quit". Touch points are in drawable
// pixels, y down from the top left, as InputQueue's *InPixels calls take them.
//
// Desktop conventions also arrive as keys: the right mouse button is Escape (back), the
// arrows, Enter, Space, Tab, Delete, the letters, the modifier keys Ctrl and Shift, minus and
// plus are themselves, typed text is onTextInput, and a game controller's d-pad and left stick
// are the arrows, its A button Enter, B Escape and Start Pause. The wheel is onWheel.
// F11 and Alt+Enter toggle full screen inside the window itself; they reach no handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/AppDescriptor.h"

namespace engine {

enum class WindowKey {
    Escape,
    Backspace,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Left,
    Right,
    Up,
    Down,
    Enter,
    Space,
    Pause,  // a game controller's Start
    Tab,
    Delete,
    Minus,
    Plus,  // the "=" key too, which carries "+"
    Ctrl,  // either Control key, pressed and released like any key
    Shift,
    // The letters, A to Z in order.
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
};

class WindowEventHandler {
public:
    virtual ~WindowEventHandler() = default;
    virtual void onTouchBegan(float x, float y) { (void)x, (void)y; }
    virtual void onTouchMoved(float x, float y) { (void)x, (void)y; }
    virtual void onTouchEnded(float x, float y) { (void)x, (void)y; }
    virtual void onKey(WindowKey key, bool pressed) { (void)key, (void)pressed; }
    // Text typed (UTF-8), as the keyboard layout and input method make it; it comes besides
    // the key events of the same keys.
    virtual void onTextInput(const std::string& text) { (void)text; }
    // The wheel turned at (x, y) in drawable pixels; `steps` > 0 scrolls the content down
    // (the wheel turned towards the player shows what is further down).
    virtual void onWheel(float x, float y, float steps) { (void)x, (void)y, (void)steps; }
    virtual void onResized(int pixelWidth, int pixelHeight) { (void)pixelWidth, (void)pixelHeight; }
    virtual void onEnterBackground() {}
    virtual void onEnterForeground() {}
    virtual void onQuit() {}
};

// A window as the application describes it (AppDescriptor), unless the caller says otherwise.
struct WindowConfig {
    std::string title = appDescriptor().name;
    int width = appDescriptor().windowWidth;  // window points
    int height = appDescriptor().windowHeight;
    bool resizable = true;
    bool fullscreen = false;
    bool hidden = false;
    std::string iconPath;  // a PNG for the window's icon ("" keeps the desktop's default)
    // The icon and the game controllers wait for SdlWindow::finishSetUp() (the game calls
    // it after its first frame, which needs neither).
    bool iconAndPadsLater = false;
};

class Window {
public:
    virtual ~Window() = default;
    // Handles every pending event, calling `handler`.
    virtual void pollEvents(WindowEventHandler& handler) = 0;
    // Shows the frame just drawn.
    virtual void swapBuffers() = 0;
    // The size of the drawing surface in pixels.
    virtual void getDrawableSize(int& width, int& height) const = 0;
    // The window's size in points while not full screen, and whether it is full screen:
    // what the next run reopens with.
    virtual void getRestoreState(int& width, int& height, bool& fullscreen) const {
        getDrawableSize(width, height);
        fullscreen = false;
    }
    // Full screen on and off from inside the game (its settings); a window that cannot
    // change it answers false to canSwitchFullscreen and ignores setFullscreen.
    virtual bool canSwitchFullscreen() const { return false; }
    virtual bool isFullscreen() const { return false; }
    virtual void setFullscreen(bool on) { (void)on; }

    // The window the game is shown in, when the program made it known (the desktop's run
    // loop does; offscreen and headless runs do not). Main thread only.
    static Window* current();
    static void setCurrent(Window* window);
};

}  // namespace engine
