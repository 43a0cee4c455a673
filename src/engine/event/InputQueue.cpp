// InputQueue: buffering and pixel-to-design conversion of raw input.
#include "engine/event/InputQueue.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"

namespace engine {

// Touches given in design points or pixels all end here. Only the touch fields are set; key,
// pressed and text keep their defaults, which is harmless because deliver reads just the fields
// that belong to the item's kind.
void InputQueue::pushTouch(EventTouch::Phase phase, const Vec2& designPoint, int id) {
    Item item;
    item.kind = Item::Kind::Touch;
    item.phase = phase;
    item.id = id;
    item.location = designPoint;
    _events.push_back(item);
}

// The queue holds design points only, so a window resized between this call and deliver does not
// shift a touch already waiting.
void InputQueue::pushTouchPixels(EventTouch::Phase phase, float px, float py, int id) {
    pushTouch(phase, Director::getInstance()->convertWindowPixelsToDesign(Vec2(px, py)), id);
}

void InputQueue::touchBegan(const Vec2& p, int id) {
    pushTouch(EventTouch::Phase::Began, p, id);
}
void InputQueue::touchMoved(const Vec2& p, int id) {
    pushTouch(EventTouch::Phase::Moved, p, id);
}
void InputQueue::touchEnded(const Vec2& p, int id) {
    pushTouch(EventTouch::Phase::Ended, p, id);
}
void InputQueue::touchCancelled(const Vec2& p, int id) {
    pushTouch(EventTouch::Phase::Cancelled, p, id);
}

void InputQueue::touchBeganInPixels(float px, float py, int id) {
    pushTouchPixels(EventTouch::Phase::Began, px, py, id);
}
void InputQueue::touchMovedInPixels(float px, float py, int id) {
    pushTouchPixels(EventTouch::Phase::Moved, px, py, id);
}
void InputQueue::touchEndedInPixels(float px, float py, int id) {
    pushTouchPixels(EventTouch::Phase::Ended, px, py, id);
}
void InputQueue::touchCancelledInPixels(float px, float py, int id) {
    pushTouchPixels(EventTouch::Phase::Cancelled, px, py, id);
}

// Both phases join the same batch, so one deliver call hands out the press and the release with no
// frame between them.
void InputQueue::tap(const Vec2& p, int id) {
    touchBegan(p, id);
    touchEnded(p, id);
}

void InputQueue::keyPressed(KeyCode key) {
    Item item;
    item.kind = Item::Kind::Key;
    item.key = key;
    item.pressed = true;
    _events.push_back(item);
}

void InputQueue::keyReleased(KeyCode key) {
    Item item;
    item.kind = Item::Kind::Key;
    item.key = key;
    item.pressed = false;
    _events.push_back(item);
}

// Empty text queues nothing, so size() is unchanged and onTextInput is not called for it.
void InputQueue::textInput(const std::string& text) {
    if (text.empty())
        return;
    Item item;
    item.kind = Item::Kind::Text;
    item.text = text;
    _events.push_back(item);
}

void InputQueue::keyTyped(KeyCode key) {
    keyPressed(key);
    keyReleased(key);
}

void InputQueue::deliver(EventDispatcher& dispatcher) {
    // Handlers may queue more input; that waits for the next frame.
    std::vector<Item> events;
    // Swapping leaves _events empty before the first handler runs, so a push_back from a handler
    // cannot invalidate this loop's iterators. With 3 items queued and a handler calling tap, the
    // loop still runs 3 times and size() is 2 afterwards.
    events.swap(_events);
    for (const Item& item : events) {
        if (item.kind == Item::Kind::Touch) {
            dispatcher.dispatchTouch(item.phase, item.id, item.location);
        } else if (item.kind == Item::Kind::Text) {
            dispatcher.dispatchText(item.text);
        } else {
            // Key is the fallback branch: a new Kind needs its own test above, or it would go out
            // as a key event.
            dispatcher.dispatchKey(item.key, item.pressed);
        }
    }
}

}  // namespace engine
