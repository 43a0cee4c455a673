#include "engine/core/WindowInput.h"

#include "engine/core/Director.h"

namespace engine {
namespace {

KeyCode keyCodeOf(WindowKey key) {
    switch (key) {
        case WindowKey::Escape:
            return KeyCode::Back;
        case WindowKey::Backspace:
            return KeyCode::Backspace;
        default:
            return KeyCode(int(KeyCode::Digit0) + (int(key) - int(WindowKey::Digit0)));
    }
}

InputQueue& queue() {
    return *Director::getInstance()->getInputQueue();
}

}  // namespace

void WindowInput::onTouchBegan(float x, float y) {
    queue().touchBeganInPixels(x, y);
}
void WindowInput::onTouchMoved(float x, float y) {
    queue().touchMovedInPixels(x, y);
}
void WindowInput::onTouchEnded(float x, float y) {
    queue().touchEndedInPixels(x, y);
}

void WindowInput::onKey(WindowKey key, bool pressed) {
    if (pressed) {
        queue().keyPressed(keyCodeOf(key));
    } else {
        queue().keyReleased(keyCodeOf(key));
    }
}

void WindowInput::onResized(int pixelWidth, int pixelHeight) {
    if (pixelWidth > 0 && pixelHeight > 0)
        Director::getInstance()->setFrameSize(float(pixelWidth), float(pixelHeight));
}

void WindowInput::onEnterBackground() {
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
