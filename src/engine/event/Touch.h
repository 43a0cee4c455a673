// Touch: one finger (or the mouse's left button) on the screen, in design coordinates.
//
// The dispatcher keeps one Touch per active id from began to ended/cancelled and updates
// it in place, so a listener may keep the pointer for the duration of the touch.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;
    bool init() { return true; }

    // Where the finger is now (design points, y up).
    Vec2 getLocation() const { return _location; }
    // Where it was at the previous event of this touch.
    Vec2 getPreviousLocation() const { return _previous; }
    // Where the touch began.
    Vec2 getStartLocation() const { return _start; }
    // Movement since the previous event.
    Vec2 getDelta() const { return _location - _previous; }
    int getId() const { return _id; }

    // Starts the touch at `location` (dispatcher).
    void begin(int id, const Vec2& location) {
        _id = id;
        _start = _previous = _location = location;
    }
    // Moves the touch to `location` (dispatcher).
    void moveTo(const Vec2& location) {
        _previous = _location;
        _location = location;
    }

private:
    int _id = 0;
    Vec2 _location;
    Vec2 _previous;
    Vec2 _start;
};

}  // namespace engine
