// InputQueue: where raw input waits for the next frame.
//
// Both the window backend and tests push touches and keys here; Director::step delivers
// everything queued, in order, at the very start of the frame, so a touch that arrives
// before a frame affects that frame (its handlers run before the frame's updates and
// actions). Two ways to give a position:
//  - design points (y up, 720 × 1280): what tests use;
//  - window pixels (y down, origin at the top left, as SDL reports them): converted with
//    the Director's exact-fit scale and a y flip at the time of the call.
// The mouse's left button is touch id 0.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/event/Event.h"

namespace engine {

class EventDispatcher;

class InputQueue {
public:
    // Touch phases at a point in design coordinates.
    void touchBegan(const Vec2& designPoint, int id = 0);
    void touchMoved(const Vec2& designPoint, int id = 0);
    void touchEnded(const Vec2& designPoint, int id = 0);
    void touchCancelled(const Vec2& designPoint, int id = 0);
    // The same at a point in window pixels (y down).
    void touchBeganInPixels(float px, float py, int id = 0);
    void touchMovedInPixels(float px, float py, int id = 0);
    void touchEndedInPixels(float px, float py, int id = 0);
    void touchCancelledInPixels(float px, float py, int id = 0);
    // A full tap (began and ended at one point) in design coordinates.
    void tap(const Vec2& designPoint, int id = 0);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    // A press followed by a release.
    void keyTyped(KeyCode key);
    // Text typed (UTF-8), for the keyboard listeners' onTextInput.
    void textInput(const std::string& text);

    // Hands every queued event to `dispatcher`, oldest first (Director::step).
    void deliver(EventDispatcher& dispatcher);
    bool empty() const { return _events.empty(); }
    size_t size() const { return _events.size(); }
    void clear() { _events.clear(); }

private:
    struct Item {
        enum class Kind { Touch, Key, Text } kind = Kind::Touch;
        EventTouch::Phase phase = EventTouch::Phase::Began;
        int id = 0;
        Vec2 location;
        KeyCode key = KeyCode::None;
        bool pressed = false;
        std::string text;
    };
    void pushTouch(EventTouch::Phase phase, const Vec2& designPoint, int id);
    void pushTouchPixels(EventTouch::Phase phase, float px, float py, int id);

    std::vector<Item> _events;
};

}  // namespace engine
