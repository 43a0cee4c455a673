/*
 * Translates window events into engine input and lifecycle calls. Touches and keys go to the
 * active DesktopControls when there is one and otherwise to the Director's InputQueue, a choice
 * made afresh at each event. The two routes use different coordinates: the controls get points
 * already converted to design space, the queue gets raw window pixels. Typed text bypasses the
 * controls, while resizing and quitting go straight to the Director.
 */
#include "engine/core/WindowInput.h"

#include "engine/core/Director.h"
#include "engine/ui/DesktopControls.h"

namespace engine {
namespace {

// Named keys are mapped one by one; letters and digits fall to the default branch and are mapped
// by offset.
KeyCode keyCodeOf(WindowKey key) {
    switch (key) {
        case WindowKey::Escape:
            return KeyCode::Back;
        case WindowKey::Backspace:
            return KeyCode::Backspace;
        case WindowKey::Left:
            return KeyCode::Left;
        case WindowKey::Right:
            return KeyCode::Right;
        case WindowKey::Up:
            return KeyCode::Up;
        case WindowKey::Down:
            return KeyCode::Down;
        case WindowKey::Enter:
            return KeyCode::Enter;
        case WindowKey::Space:
            return KeyCode::Space;
        case WindowKey::Pause:
            return KeyCode::Menu;
        case WindowKey::Tab:
            return KeyCode::Tab;
        case WindowKey::Delete:
            return KeyCode::Delete;
        case WindowKey::Minus:
            return KeyCode::Minus;
        case WindowKey::Plus:
            return KeyCode::Plus;
        case WindowKey::Ctrl:
            return KeyCode::Ctrl;
        case WindowKey::Shift:
            return KeyCode::Shift;
        default:
            // Relies on A to Z being consecutive in both enums: WindowKey::C lies 2 past A, so it
            // becomes KeyCode::A + 2, which is C.
            if (key >= WindowKey::A && key <= WindowKey::Z)
                return KeyCode(int(KeyCode::A) + (int(key) - int(WindowKey::A)));
            // Whatever has no case above and is no letter is taken for a digit, so a new WindowKey
            // needs its own case.
            return KeyCode(int(KeyCode::Digit0) + (int(key) - int(WindowKey::Digit0)));
    }
}

InputQueue& queue() {
    return *Director::getInstance()->getInputQueue();
}

Vec2 design(float x, float y) {
    return Director::getInstance()->convertWindowPixelsToDesign(Vec2(x, y));
}

}  // namespace

void WindowInput::onTouchBegan(float x, float y) {
    if (DesktopControls* c = DesktopControls::active())
        c->touchBegan(design(x, y));
    else
        queue().touchBeganInPixels(x, y);
}
void WindowInput::onTouchMoved(float x, float y) {
    if (DesktopControls* c = DesktopControls::active())
        c->touchMoved(design(x, y));
    else
        queue().touchMovedInPixels(x, y);
}
void WindowInput::onTouchEnded(float x, float y) {
    if (DesktopControls* c = DesktopControls::active())
        c->touchEnded(design(x, y));
    else
        queue().touchEndedInPixels(x, y);
}

void WindowInput::onKey(WindowKey key, bool pressed) {
    DesktopControls* c = DesktopControls::active();
    if (pressed) {
        c ? c->keyPressed(keyCodeOf(key)) : queue().keyPressed(keyCodeOf(key));
    } else {
        c ? c->keyReleased(keyCodeOf(key)) : queue().keyReleased(keyCodeOf(key));
    }
}

void WindowInput::onTextInput(const std::string& text) {
    queue().textInput(text);
}

void WindowInput::onWheel(float x, float y, float steps) {
    // Without active controls the wheel has no receiver and the event is dropped.
    if (DesktopControls* c = DesktopControls::active())
        c->wheel(design(x, y), steps);
}

void WindowInput::onResized(int pixelWidth, int pixelHeight) {
    // A size with a zero or negative side is ignored, so the Director keeps its previous frame
    // size.
    if (pixelWidth > 0 && pixelHeight > 0)
        Director::getInstance()->setFrameSize(float(pixelWidth), float(pixelHeight));
}

void WindowInput::onEnterBackground() {
    // The hook is optional, and calling an empty std::function would throw.
    if (onBackground)
        onBackground();
}

void WindowInput::onEnterForeground() {
    if (onForeground)
        onForeground();
}

void WindowInput::onQuit() {
    Director::getInstance()->end();
}

}  // namespace engine
