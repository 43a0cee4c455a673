// Event: what the dispatcher hands to listeners (touch, keyboard or a named custom event).
//
// Events live on the stack of the dispatching code; listeners must not keep them. A
// listener may call stopPropagation() so that listeners after it do not see the event.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Node;
class Touch;

// Keys the game reacts to. Escape on the desktop arrives as Back, the phone's back key.
enum class KeyCode {
    None,
    Back,
    Menu,
    Backspace,
    Tab,
    Enter,
    Space,
    Left,
    Right,
    Up,
    Down,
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
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Delete,
    Minus,
    Plus,
    Ctrl,  // the modifiers arrive as keys of their own: held between press and release
    Shift,
};

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };

    explicit Event(Type type) : _type(type) {}
    virtual ~Event() = default;

    Type getType() const { return _type; }
    // Listeners after the current one will not see this event.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* node) { _currentTarget = node; }

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    EventTouch(Phase phase, Touch* touch) : Event(Type::Touch), _phase(phase), _touch(touch) {}
    Phase getPhase() const { return _phase; }
    Touch* getTouch() const { return _touch; }

private:
    Phase _phase;
    Touch* _touch;
};

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed)
        : Event(Type::Keyboard), _key(key), _pressed(pressed) {}
    // Typed text (UTF-8); the key code is None.
    explicit EventKeyboard(std::string text)
        : Event(Type::Keyboard), _key(KeyCode::None), _pressed(true), _text(std::move(text)) {}
    KeyCode getKeyCode() const { return _key; }
    bool isPressed() const { return _pressed; }
    const std::string& getText() const { return _text; }

private:
    KeyCode _key;
    bool _pressed;
    std::string _text;
};

// A named event with an optional untyped payload (for app-level notices such as "the app
// went to the background").
class EventCustom : public Event {
public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(Type::Custom), _name(std::move(name)), _userData(userData) {}
    const std::string& getEventName() const { return _name; }
    void* getUserData() const { return _userData; }

private:
    std::string _name;
    void* _userData;
};

}  // namespace engine
