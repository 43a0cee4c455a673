#include "engine/platform/SdlWindow.h"

#include <SDL2/SDL.h>

#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Window";

bool keyOf(SDL_Keycode code, WindowKey& key) {
    if (code == SDLK_ESCAPE || code == SDLK_AC_BACK) {
        key = WindowKey::Escape;
    } else if (code == SDLK_BACKSPACE) {
        key = WindowKey::Backspace;
    } else if (code >= SDLK_0 && code <= SDLK_9) {
        key = WindowKey(int(WindowKey::Digit0) + (code - SDLK_0));
    } else if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
        key = WindowKey(int(WindowKey::Digit1) + (code - SDLK_KP_1));
    } else if (code == SDLK_KP_0) {
        key = WindowKey::Digit0;
    } else {
        return false;
    }
    return true;
}

}  // namespace

void SdlWindow::useOffscreenDriver() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

std::unique_ptr<SdlWindow> SdlWindow::create(const WindowConfig& config) {
    // Video stays up for the rest of the process: unloading and reloading the GL driver
    // between windows gains nothing and hides the driver's own allocations from leak checks.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logf(LogLevel::Error, kTag, "SDL video does not start: %s", SDL_GetError());
        return nullptr;
    }
    static bool s_glLoaded = false;
    if (!s_glLoaded) {
        // One extra reference keeps the GL driver loaded when the last window closes (same
        // reason as for video above).
        s_glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    }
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
    w->_context = SDL_GL_CreateContext(w->_window);
    if (!w->_context) {
        logf(LogLevel::Error, kTag, "no OpenGL ES 2 context (driver %s): %s",
             SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->_window, w->_context);
    SDL_GL_SetSwapInterval(1);
    return w;
}

SdlWindow::~SdlWindow() {
    if (_context)
        SDL_GL_DeleteContext(_context);
    if (_window)
        SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::getDrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(_window, &width, &height);
}

void SdlWindow::swapBuffers() {
    SDL_GL_SwapWindow(_window);
}

void SdlWindow::toPixels(int x, int y, float& px, float& py) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    float sx = ww > 0 ? float(dw) / float(ww) : 1.0f;
    float sy = wh > 0 ? float(dh) / float(wh) : 1.0f;
    px = (float(x) + 0.5f) * sx;
    py = (float(y) + 0.5f) * sy;
}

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

void SdlWindow::pollEvents(WindowEventHandler& handler) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        float x = 0, y = 0;
        switch (e.type) {
            case SDL_QUIT:
                handler.onQuit();
                break;
            case SDL_MOUSEBUTTONDOWN:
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
                if (e.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                    _mouseDown = false;
                    toPixels(e.button.x, e.button.y, x, y);
                    handler.onTouchEnded(x, y);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                WindowKey key;
                if (e.key.repeat == 0 && keyOf(e.key.keysym.sym, key))
                    handler.onKey(key, e.type == SDL_KEYDOWN);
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
                        int w = 0, h = 0;
                        getDrawableSize(w, h);
                        handler.onResized(w, h);
                        break;
                    }
                    case SDL_WINDOWEVENT_CLOSE:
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
