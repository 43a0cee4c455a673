/*
 * Opens an SDL2 window with an OpenGL ES 2 context and turns SDL's event queue into calls on a
 * WindowEventHandler. create() starts video, opens the window and makes the context; finishSetUp()
 * adds the icon and the controllers, either inside create() or later. From then on pollEvents()
 * drains the queue: the left mouse button becomes a touch in drawable pixels, while the right
 * button, keyboard, controller buttons and left stick become WindowKey presses and releases. State
 * kept between events (_mouseDown, _background, each pad's stick) filters out repeats and
 * unmatched events before the handler sees them.
 */
#include "engine/platform/SdlWindow.h"

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/platform/Cores.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Picture.h"

namespace engine {
namespace {

constexpr const char* kTag = "Window";

// Returns false for a key the game has no use for and then leaves `key` unset, so callers must
// test the result first. The range cases add an offset to an enum value, which needs Digit0 to
// Digit9 and A to Z to stay consecutive in WindowKey: SDLK_7 - SDLK_0 is 7, giving Digit0 + 7.
bool keyOf(SDL_Keycode code, WindowKey& key) {
    if (code == SDLK_ESCAPE || code == SDLK_AC_BACK) {
        key = WindowKey::Escape;
    } else if (code == SDLK_BACKSPACE) {
        key = WindowKey::Backspace;
    } else if (code >= SDLK_0 && code <= SDLK_9) {
        key = WindowKey(int(WindowKey::Digit0) + (code - SDLK_0));
    } else if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
        // SDL numbers the keypad 1 to 9 and then 0, so the range starts from Digit1 (keypad 3
        // gives Digit1 + 2) and keypad 0 needs its own case below.
        key = WindowKey(int(WindowKey::Digit1) + (code - SDLK_KP_1));
    } else if (code == SDLK_KP_0) {
        key = WindowKey::Digit0;
    } else if (code == SDLK_LEFT) {
        key = WindowKey::Left;
    } else if (code == SDLK_RIGHT) {
        key = WindowKey::Right;
    } else if (code == SDLK_UP) {
        key = WindowKey::Up;
    } else if (code == SDLK_DOWN) {
        key = WindowKey::Down;
    } else if (code == SDLK_RETURN || code == SDLK_KP_ENTER) {
        key = WindowKey::Enter;
    } else if (code == SDLK_SPACE) {
        key = WindowKey::Space;
    } else if (code >= SDLK_a && code <= SDLK_z) {
        key = WindowKey(int(WindowKey::A) + (code - SDLK_a));
    } else if (code == SDLK_TAB) {
        key = WindowKey::Tab;
    } else if (code == SDLK_DELETE) {
        key = WindowKey::Delete;
    } else if (code == SDLK_MINUS || code == SDLK_KP_MINUS) {
        key = WindowKey::Minus;
    } else if (code == SDLK_EQUALS || code == SDLK_PLUS || code == SDLK_KP_PLUS) {
        key = WindowKey::Plus;
    } else if (code == SDLK_LCTRL || code == SDLK_RCTRL) {
        key = WindowKey::Ctrl;
    } else if (code == SDLK_LSHIFT || code == SDLK_RSHIFT) {
        key = WindowKey::Shift;
    } else {
        return false;
    }
    return true;
}

// Same contract as keyOf: `key` is written only when the result is true. Buttons not listed here
// are ignored.
bool padKeyOf(Uint8 button, WindowKey& key) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            key = WindowKey::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            key = WindowKey::Right;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            key = WindowKey::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            key = WindowKey::Down;
            return true;
        case SDL_CONTROLLER_BUTTON_A:
            key = WindowKey::Enter;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            key = WindowKey::Escape;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            key = WindowKey::Pause;
            return true;
        default:
            return false;
    }
}

// A stick counts as pushed past half way and as released below a third (no flicker).
constexpr int kStickPress = 16384;
// Between the two limits stickAxis keeps the state it has. On an axis at rest, 17000 presses the
// arrow, a drop to 12000 keeps it held, and 10000 releases it; a rise from rest to 12000 presses
// nothing.
constexpr int kStickRelease = 10922;

// The window's icon from a PNG file, drawn with its straight alpha as the file has it.
void setIcon(SDL_Window* window, const std::string& path) {
    // A missing or undecodable icon costs only a warning; the window works without it. Each
    // failing path below leaves its cause in `error` for the one log line at the end.
    const std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(path);
    Picture icon;
    PictureError error;
    if (bytes.empty()) {
        error.reason = "file missing or empty";
    } else if (decodePicture(bytes.data(), bytes.size(), PictureFormats::Png, 1024, icon, error)) {
        // The surface borrows icon.rgba instead of copying it, so `icon` must outlive it.
        // SDL_SetWindowIcon keeps its own copy, which is why the surface can be freed at once. On
        // a little-endian machine ABGR8888 means the bytes R, G, B, A in memory order.
        if (SDL_Surface* surface =
                SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                   icon.width * 4, SDL_PIXELFORMAT_ABGR8888)) {
            SDL_SetWindowIcon(window, surface);
            SDL_FreeSurface(surface);
            return;
        }
        error.reason = SDL_GetError();
    }
    logf(LogLevel::Warn, kTag, "no window icon: %s: %s", path.c_str(),
         error.tooLarge ? "more than 1024 pixels on a side" : error.reason.c_str());
}

}  // namespace

void SdlWindow::useOffscreenDriver() {
    // SDL reads this hint when video starts, and video is started once per process, so a call
    // after the first create() changes nothing. A driver named in the SDL_VIDEODRIVER environment
    // variable takes precedence over the hint.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

void SdlWindow::nameWindowClass(const std::string& id) {
    if (id.empty())
        return;
    // SDL takes the class from these (else from the program's file name); 0: a value the
    // player set wins.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", id.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", id.c_str(), 0);
}

// Every failure logs and returns null. Once `w` exists, its destructor cleans up whatever was made
// so far, so the later early returns need no cleanup of their own.
std::unique_ptr<SdlWindow> SdlWindow::create(const WindowConfig& config) {
    followUsableCoresInSoftwareGL();  // before the GL driver starts its threads
    // Video stays up for the rest of the process (no window quits it): unloading and
    // reloading the GL driver between windows gains nothing and hides the driver's own
    // allocations from leak checks. Quitting video while the GL library below keeps its
    // extra reference would also orphan SDL's EGL state, a leak at every exit.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logf(LogLevel::Error, kTag, "SDL video does not start: %s", SDL_GetError());
        return nullptr;
    }
    static bool s_glLoaded = false;
    // The flag is set only on success, so a failed load is tried again by the next create().
    // Failure is not fatal here: opening the window loads the library too and reports its own
    // error.
    if (!s_glLoaded) {
        // One extra reference keeps the GL driver loaded when the last window closes (same
        // reason as for video above).
        s_glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    }
    // SDL reads these attributes while it creates the window and the context, so they must be set
    // before SDL_CreateWindow. The sizes are minimums; the driver may give more.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // With high DPI allowed the drawable can have more pixels than the window has points, so sizes
    // and mouse positions must not be mixed without toPixels() or getDrawableSize().
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (config.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->_window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!w->_window) {
        logf(LogLevel::Error, kTag, "cannot open a %dx%d window: %s", config.width, config.height,
             SDL_GetError());
        return nullptr;
    }
    // The starting size to come back to, for a window that opens full screen and so has no
    // windowed size of its own yet.
    w->_windowedWidth = config.width;
    w->_windowedHeight = config.height;
    w->_lateIcon = config.iconPath;
    // When this is left for later, the window has no icon and padCount() stays 0 until
    // finishSetUp() is called.
    if (!config.iconAndPadsLater)
        w->finishSetUp();
    w->_context = SDL_GL_CreateContext(w->_window);
    if (!w->_context) {
        logf(LogLevel::Error, kTag, "no OpenGL ES 2 context (driver %s): %s",
             SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->_window, w->_context);
    // Asks for swaps in step with the display's refresh, so swapBuffers() can block until the next
    // one.
    SDL_GL_SetSwapInterval(1);
    const char* driver = SDL_GetCurrentVideoDriver();
    w->_presents = !(driver && std::string(driver) == "offscreen");
    return w;
}

// Runs once per window: the flag is raised before the work, so a second call returns at once even
// if the icon or the controllers failed.
void SdlWindow::finishSetUp() {
    if (_setUpDone)
        return;
    _setUpDone = true;
    if (!_lateIcon.empty())
        setIcon(_window, _lateIcon);
    // Game controllers are optional: without the subsystem the game plays by mouse and keys.
    // Like video it stays up for the rest of the process: stopping it unloads the device
    // libraries it opened (udev), whose allocations would then show as leaks of no module.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        logf(LogLevel::Warn, kTag, "no game controllers: %s", SDL_GetError());
    // Those plugged in before (their "added" events went to an earlier window, or came
    // before the subsystem started).
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            openPad(i);
}

// The context goes before the window it was made for. Both may be null here, when create() gave up
// half way. The SDL subsystems are left running on purpose.
SdlWindow::~SdlWindow() {
    for (auto& [id, pad] : _pads)
        SDL_GameControllerClose(pad.controller);
    if (_context)
        SDL_GL_DeleteContext(_context);
    if (_window)
        SDL_DestroyWindow(_window);
}

void SdlWindow::getDrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(_window, &width, &height);
}

// Gives the size to reopen with, not always the current one. A 1280x720 window maximised to
// 1920x1080 still reports 1280x720, so that leaving the maximised state later has a sensible size
// to return to.
void SdlWindow::getRestoreState(int& width, int& height, bool& fullscreen) const {
    fullscreen = isFullscreen();
    width = _windowedWidth;
    height = _windowedHeight;
    if (!fullscreen && !(SDL_GetWindowFlags(_window) & SDL_WINDOW_MAXIMIZED))
        SDL_GetWindowSize(_window, &width, &height);  // the size it has now
}

// SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this one test covers
// both kinds of full screen.
bool SdlWindow::isFullscreen() const {
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Does nothing when the window is already in the wanted state, since toggling would leave it.
void SdlWindow::setFullscreen(bool on) {
    if (on != isFullscreen())
        toggleFullscreen();
}

// The windowed size is saved before the switch, because afterwards SDL would report the
// full-screen size. A maximised window keeps the size remembered from before it was maximised.
void SdlWindow::toggleFullscreen() {
    const bool leaving = isFullscreen();
    if (!leaving && !(SDL_GetWindowFlags(_window) & SDL_WINDOW_MAXIMIZED))
        SDL_GetWindowSize(_window, &_windowedWidth, &_windowedHeight);  // to come back to
    SDL_SetWindowFullscreen(_window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Zero or negative sizes are ignored. A size equal to the current one is still passed on to SDL.
void SdlWindow::setSize(int width, int height) {
    if (width > 0 && height > 0)
        SDL_SetWindowSize(_window, width, height);
}

// Takes a device index, which shifts as controllers come and go, and files the pad under its
// instance id, which stays the same while it is plugged in and is what later events carry. The
// same pad can arrive twice, from the scan in finishSetUp() and from its "added" event.
void SdlWindow::openPad(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (_pads.count(id) != 0) {
        SDL_GameControllerClose(pad);  // already open: drop the extra reference
        return;
    }
    _pads[id].controller = pad;
    logf(LogLevel::Info, kTag, "game controller: %s",
         SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
}

// The one way out for keys, whether from the right mouse button, the keyboard, a controller button
// or the stick.
void SdlWindow::key(WindowKey key, bool pressed, WindowEventHandler& handler) {
    handler.onKey(key, pressed);
}

// Turns an axis position into key changes by comparing the arrow it should hold with the one it
// holds. Going straight from 20000 to -20000 on the x axis releases Right first and then presses
// Left, so the handler never sees both from one stick.
void SdlWindow::stickAxis(Pad& pad, int axis, int value, WindowEventHandler& handler) {
    // Each axis is one key at a time: its negative or its positive arrow.
    const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
    int& held = horizontal ? pad.stickX : pad.stickY;
    int now = held;
    if (value <= -kStickPress)
        now = -1;
    else if (value >= kStickPress)
        now = 1;
    else if (value > -kStickRelease && value < kStickRelease)
        now = 0;
    if (now == held)
        return;
    auto arrow = [horizontal](int sign) {
        if (horizontal)
            return sign < 0 ? WindowKey::Left : WindowKey::Right;
        return sign < 0 ? WindowKey::Up : WindowKey::Down;  // the stick's y grows downwards
    };
    if (held != 0)
        key(arrow(held), false, handler);
    held = now;
    if (held != 0)
        key(arrow(held), true, handler);
}

void SdlWindow::swapBuffers() {
    SDL_GL_SwapWindow(_window);
}

// The half moves the point to the middle of its cell before scaling. With 800 points across 1600
// pixels, x = 10 becomes 10.5 * 2 = 21. A window size of zero falls back to a scale of 1 rather
// than dividing by it.
void SdlWindow::toPixels(int x, int y, float& px, float& py) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    float sx = ww > 0 ? float(dw) / float(ww) : 1.0f;
    float sy = wh > 0 ? float(dh) / float(wh) : 1.0f;
    px = (float(x) + 0.5f) * sx;
    py = (float(y) + 0.5f) * sy;
}

// Several events can tell of one change (minimising may bring both a focus loss and a minimise),
// so only a real change of state reaches the handler. The state is stored before the call, so the
// handler already finds it updated.
void SdlWindow::setBackground(bool background, WindowEventHandler& handler) {
    if (background == _background)
        return;
    _background = background;
    if (background) {
        handler.onEnterBackground();
    } else {
        handler.onEnterForeground();
    }
}

// Handler calls are made from inside the loop, which goes on using this window afterwards, so a
// handler must not destroy the window in a callback.
void SdlWindow::pollEvents(WindowEventHandler& handler) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        float x = 0, y = 0;
        switch (e.type) {
            case SDL_QUIT:
                handler.onQuit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_RIGHT)
                    key(WindowKey::Escape, true, handler);
                // A second left press without a release is dropped, so the handler gets strictly
                // one touch at a time: began, moves, ended.
                if (e.button.button == SDL_BUTTON_LEFT && !_mouseDown) {
                    _mouseDown = true;
                    toPixels(e.button.x, e.button.y, x, y);
                    handler.onTouchBegan(x, y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (_mouseDown) {
                    toPixels(e.motion.x, e.motion.y, x, y);
                    handler.onTouchMoved(x, y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_RIGHT)
                    key(WindowKey::Escape, false, handler);
                // A release whose press was never seen is ignored, so onTouchEnded always follows
                // an onTouchBegan.
                if (e.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                    _mouseDown = false;
                    toPixels(e.button.x, e.button.y, x, y);
                    handler.onTouchEnded(x, y);
                }
                break;
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                toPixels(mx, my, x, y);
                float steps = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                    steps = -steps;
                // The sign is turned round: one notch away from the player, +1 in SDL, reaches the
                // handler as -1. Flipped ("natural") scrolling is undone first, so both settings
                // mean the same.
                if (steps != 0)
                    handler.onWheel(x, y, -steps);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const SDL_Keycode code = e.key.keysym.sym;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                // Checked before keyOf so that Alt+Enter does not also reach the game as Enter.
                // Key-up and repeats are swallowed too; otherwise holding the key would flip the
                // mode back and forth.
                if (code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER))) {
                    if (e.type == SDL_KEYDOWN && e.key.repeat == 0)
                        toggleFullscreen();
                    break;
                }
                // Held arrows repeat (the cursor walks on); other keys act once a press.
                WindowKey k;
                if (!keyOf(code, k))
                    break;
                const bool arrow = k == WindowKey::Left || k == WindowKey::Right ||
                                   k == WindowKey::Up || k == WindowKey::Down;
                if (e.key.repeat != 0 && !arrow)
                    break;
                // Holding Right gives press, then release and press for each repeat, then release,
                // so presses and releases keep alternating.
                if (e.key.repeat != 0)
                    key(k, false, handler);  // a repeat is one more press
                key(k, e.type == SDL_KEYDOWN, handler);
                break;
            }
            case SDL_TEXTINPUT:
                // The text is UTF-8 in the event's own buffer, which the next event overwrites; a
                // handler that keeps it must copy it.
                handler.onTextInput(e.text.text);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // Here `which` is a device index; in the other controller events it is the
                // instance id that _pads is keyed by.
                openPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = _pads.find(e.cdevice.which);
                if (it != _pads.end()) {
                    // Whatever it held is let go, so no arrow stays pressed.
                    stickAxis(it->second, SDL_CONTROLLER_AXIS_LEFTX, 0, handler);
                    stickAxis(it->second, SDL_CONTROLLER_AXIS_LEFTY, 0, handler);
                    SDL_GameControllerClose(it->second.controller);
                    _pads.erase(it);
                }
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                WindowKey k;
                // Buttons of a pad this window has not opened are dropped. `k` is read only after
                // padKeyOf has filled it.
                if (_pads.count(e.cbutton.which) && padKeyOf(e.cbutton.button, k))
                    key(k, e.type == SDL_CONTROLLERBUTTONDOWN, handler);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                auto it = _pads.find(e.caxis.which);
                if (it != _pads.end() && (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                                          e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY))
                    stickAxis(it->second, e.caxis.axis, e.caxis.value, handler);
                break;
            }
            case SDL_APP_WILLENTERBACKGROUND:
                setBackground(true, handler);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                setBackground(false, handler);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        setBackground(true, handler);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        setBackground(false, handler);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        // Only a plain windowed size is remembered; a full-screen or maximised
                        // size would spoil what getRestoreState() returns.
                        if (!isFullscreen() &&
                            !(SDL_GetWindowFlags(_window) & SDL_WINDOW_MAXIMIZED))
                            SDL_GetWindowSize(_window, &_windowedWidth, &_windowedHeight);
                        int w = 0, h = 0;
                        getDrawableSize(w, h);
                        // The handler gets the size in drawable pixels, the same units as its
                        // touch positions.
                        handler.onResized(w, h);
                        break;
                    }
                    case SDL_WINDOWEVENT_CLOSE:
                        // SDL normally sends SDL_QUIT as well when the last window closes, so
                        // onQuit can come twice for one close.
                        handler.onQuit();
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace engine
