// DesktopControls: the mouse, keyboard and game controller conventions of a desktop, in
// front of the Director's input queue.
//
// The window's touches pass through a GridPointer (click a piece, then a neighbour, to swap);
// the arrows, Enter and Space drive the grid's cursor while a grid takes input, and otherwise
// the focus (FocusNavigator); the wheel scrolls the scroll view under the pointer. Every
// other key goes to the queue as it is.
//
// Around a grid (the board in a level) the keys reach the buttons too: an arrow that finds
// no cell that way at the grid's edge takes the focus to the nearest button that way (the
// booster bar below, the pause button above), and an arrow from a button towards the grid
// brings the cursor back to the nearest cell. A focused control that uses arrows itself (a
// slider: left and right) gets them first.
//
// The markers show only while the keys are in use: the first navigation key shows where
// the keys are (the cursor, or the focus) without acting; a touch or click hides them and
// drops the focus. After each frame, updateMarkers() shows a frame round the cursor's cell
// or the focused control and a glow on the picked piece, drawn over the running scene.
//
// The program makes one (the window's run loop does, tests may); while it exists, active()
// returns it, so that a scene can hand it its grid:
//   if (auto* c = engine::DesktopControls::active()) c->setGrid(&myGrid);
#pragma once

#include <algorithm>

#include "engine/event/GridPointer.h"
#include "engine/ui/FocusNavigator.h"

namespace engine {

class Node;

class DesktopControls {
public:
    DesktopControls();
    ~DesktopControls();
    DesktopControls(const DesktopControls&) = delete;
    DesktopControls& operator=(const DesktopControls&) = delete;

    // The one that exists, or null.
    static DesktopControls* active();

    // The grid on screen (null when it goes).
    void setGrid(PointerGrid* grid) { _grid.setGrid(grid); }
    const GridPointer& grid() const { return _grid; }

    // Input from the window, in design points. A touch puts the keys out of use.
    void touchBegan(const Vec2& point);
    void touchMoved(const Vec2& point) { _grid.touchMoved(point); }
    void touchEnded(const Vec2& point) { _grid.touchEnded(point); }
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    // `steps` > 0 shows what is further down.
    void wheel(const Vec2& point, float steps);

    // Places the markers in the running scene (call once a frame, after the step).
    void updateMarkers();
    // The control with the focus, if any.
    Widget* focusedWidget();
    // While a field takes typing (a path, a number), Space and Enter go to it instead of
    // pressing the focused button: each field holds the typing while it takes it and lets
    // it go after (holds count, so a number inside a dialog's path field can end first).
    void holdTyping(bool hold) { _textFields = std::max(0, _textFields + (hold ? 1 : -1)); }
    // Whether keys or a controller were used since the last touch (the markers show).
    bool keysInUse() const { return _keysInUse; }
    // What the markers show since the last updateMarkers(), in design points.
    std::optional<Rect> cursorBox() const { return _cursorBox; }
    std::optional<Rect> pickBox() const { return _pickBox; }
    std::optional<Rect> focusBox() const { return _focusBox; }

private:
    bool navigationKey(KeyCode key) const;
    static bool isArrow(KeyCode key);
    // A navigation key while the keys are in use; true when used.
    bool navigate(KeyCode key);
    // An arrow from the focused control while a grid takes input: to the nearest control or
    // cell that way.
    void moveAroundGrid(Widget* from, KeyCode arrow);

    int _textFields = 0;
    GridPointer _grid;
    FocusNavigator _focus;
    bool _held[128] = {};  // navigation keys whose press was used here: their release too
    bool _keysInUse = false;
    Node* _markers = nullptr;  // retained; in the running scene while it shows something
    Node* _cursorFrame = nullptr;
    Node* _focusFrame = nullptr;
    Node* _pickGlow = nullptr;
    std::optional<Rect> _cursorBox, _pickBox, _focusBox;
};

}  // namespace engine
