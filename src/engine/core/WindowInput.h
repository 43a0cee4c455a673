// WindowInput: connects a Window's events to the Director.
//
// Touches go into the Director's InputQueue (window pixels, so the exact-fit scale applies),
// through the DesktopControls when there are some (click to swap, key cursor and focus, the
// wheel). Escape arrives as the back key, a controller's Start as Menu, the other keys as
// themselves, typed text as text; a resize sets the
// Director's frame size; background and foreground call the application's hooks; closing
// the window asks the Director to end, so the main loop quits after the current frame.
// It sits in core beside the Director it drives: the platform's Window knows no Director.
#pragma once

#include <functional>

#include "engine/platform/Window.h"

namespace engine {

class WindowInput : public WindowEventHandler {
public:
    std::function<void()> onBackground;  // the application's background hook
    std::function<void()> onForeground;  // and its foreground hook

    void onTouchBegan(float x, float y) override;
    void onTouchMoved(float x, float y) override;
    void onTouchEnded(float x, float y) override;
    void onKey(WindowKey key, bool pressed) override;
    void onTextInput(const std::string& text) override;
    void onWheel(float x, float y, float steps) override;
    void onResized(int pixelWidth, int pixelHeight) override;
    void onEnterBackground() override;
    void onEnterForeground() override;
    void onQuit() override;
};

}  // namespace engine
