// DesktopControls: the mouse, keyboard and game controller conventions of a desktop, in
// front of the Director's input queue.
//
// The window's touches pass through a GridPointer (click a piece, then a neighbour, to swap);
// the arrows, Enter and Space drive the grid's cursor while a grid takes input, and otherwise
// the button focus (FocusNavigator); the wheel scrolls the scroll view under the pointer.
// Every other key goes to the queue as it is. After each frame, updateMarkers() shows where
// the keys are: a frame round the cursor's cell or the focused button and a glow on the
// picked piece, drawn over the running scene.
//
// The program makes one (the window's run loop does, tests may); while it exists, active()
// returns it, so that a scene can hand it its grid:
//   if (auto* c = engine::DesktopControls::active()) c->setGrid(&myGrid);
#pragma once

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

    // Input from the window, in design points.
    void touchBegan(const Vec2& point) { _grid.touchBegan(point); }
    void touchMoved(const Vec2& point) { _grid.touchMoved(point); }
    void touchEnded(const Vec2& point) { _grid.touchEnded(point); }
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    // `steps` > 0 shows what is further down.
    void wheel(const Vec2& point, float steps);

    // Places the markers in the running scene (call once a frame, after the step).
    void updateMarkers();
    // The button with the focus, if any.
    Widget* focusedWidget();
    // What the markers show since the last updateMarkers(), in design points.
    std::optional<Rect> cursorBox() const { return _cursorBox; }
    std::optional<Rect> pickBox() const { return _pickBox; }
    std::optional<Rect> focusBox() const { return _focusBox; }

private:
    bool navigationKey(KeyCode key) const;

    GridPointer _grid;
    FocusNavigator _focus;
    bool _held[128] = {};      // navigation keys whose press was used here: their release too
    Node* _markers = nullptr;  // retained; in the running scene while it shows something
    Node* _cursorFrame = nullptr;
    Node* _focusFrame = nullptr;
    Node* _pickGlow = nullptr;
    std::optional<Rect> _cursorBox, _pickBox, _focusBox;
};

}  // namespace engine
