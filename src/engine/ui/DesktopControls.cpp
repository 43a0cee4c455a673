/*
 * Sits between the window's input and the Director's queue, deciding for each key whether the grid
 * cursor, the focused widget or the queue gets it. A navigation key goes through navigate(), and
 * the outcome is remembered so that its release takes the same route as its press. _keysInUse
 * links the input side to the drawing side: keys set it, a touch clears it, and updateMarkers()
 * reads it to decide on the focus frame. The markers are one retained node that moves from scene
 * to scene.
 */
#include "engine/ui/DesktopControls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/LayerColor.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace {

// Set by the constructor; the destructor clears it only if it still points to that object, so a
// newer instance stays active.
DesktopControls* s_active = nullptr;
constexpr int kMarkerZ = 1 << 20;     // over every dialog
constexpr float kWheelStep = 120.0f;  // design points a wheel notch scrolls
constexpr float kFrameWidth = 6.0f;   // design points

// Four bars round a rectangle.
Node* makeFrame(const Color4B& colour) {
    Node* frame = Node::create();
    // The bars start at 1 by 1; placeFrame() relies on there being exactly four and gives them
    // their real sizes.
    for (int i = 0; i < 4; ++i)
        frame->addChild(LayerColor::create(colour, 1, 1));
    frame->setVisible(false);
    return frame;
}

// The bars lie outside the rectangle, and the two horizontal ones run past it to fill the corners.
// For a 50 by 40 box at (100, 100), the first bar is 62 by 6 at (94, 94) and the left one 6 by 40
// at (94, 100).
void placeFrame(Node* frame, const Rect& r) {
    const float t = kFrameWidth;
    const Rect bars[4] = {Rect(r.getMinX() - t, r.getMinY() - t, r.size.width + 2 * t, t),
                          Rect(r.getMinX() - t, r.getMaxY(), r.size.width + 2 * t, t),
                          Rect(r.getMinX() - t, r.getMinY(), t, r.size.height),
                          Rect(r.getMaxX(), r.getMinY(), t, r.size.height)};
    for (int i = 0; i < 4; ++i) {
        Node* bar = frame->getChildren()[size_t(i)];
        bar->setPosition(bars[i].origin);
        bar->setContentSize(bars[i].size);
    }
    frame->setVisible(true);
}

// The topmost scroll view under a point whose touches are not held by a dialog.
ScrollView* scrollViewAt(Node* node, const Vec2& point) {
    // A hidden node rules out its whole subtree.
    if (!node->isVisible())
        return nullptr;
    const auto& children = node->getChildren();
    // Later children are tried first, and children before their parent, so an inner scroll view
    // gets the wheel before the one that contains it.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (ScrollView* s = scrollViewAt(*it, point))
            return s;
    auto* s = dynamic_cast<ScrollView*>(node);
    return s && s->acceptsTouchesNow() && s->hitTest(point) ? s : nullptr;
}

}  // namespace

DesktopControls::DesktopControls()
    : _grid(*Director::getInstance()->getInputQueue()),
      _focus(*Director::getInstance()->getInputQueue()) {
    s_active = this;
}

DesktopControls::~DesktopControls() {
    if (s_active == this)
        s_active = nullptr;
    if (_markers) {
        // With no Director left, the markers are not detached; only the reference held here is
        // given up.
        if (Director::peekInstance())
            _markers->removeFromParentAndCleanup(true);
        _markers->release();
    }
}

DesktopControls* DesktopControls::active() {
    return s_active;
}

bool DesktopControls::navigationKey(KeyCode key) const {
    // While text is typed, Space is a character and Enter ends the typing: neither presses.
    return isArrow(key) || (_textFields == 0 && (key == KeyCode::Enter || key == KeyCode::Space));
}

bool DesktopControls::isArrow(KeyCode key) {
    return key == KeyCode::Left || key == KeyCode::Right || key == KeyCode::Up ||
           key == KeyCode::Down;
}

// The focus is dropped before the grid sees the touch, so the next key starts from the grid or
// from a fresh focus.
void DesktopControls::touchBegan(const Vec2& point) {
    _keysInUse = false;
    _focus.focus(nullptr);
    _grid.touchBegan(point);
}

void DesktopControls::keyPressed(KeyCode key) {
    bool used = false;
    if (navigationKey(key))
        used = navigate(key);
    // Written at every press, used or not, so a stale entry cannot swallow the release of a key
    // that went to the queue.
    _held[int(key) % 128] = used;
    if (!used)
        Director::getInstance()->getInputQueue()->keyPressed(key);
}

bool DesktopControls::navigate(KeyCode key) {
    Scene* scene = Director::getInstance()->getRunningScene();
    Widget* focused = _focus.focused(scene);
    // Read before the flag is set: the first key after a touch only shows an existing focus and is
    // used up by that.
    const bool firstKey = !_keysInUse;
    _keysInUse = true;
    if (focused) {
        if (firstKey)
            return true;  // shows the focus where it is
        // The order matters: the control may take the key for itself, then Enter and Space press
        // it, and only arrows are left to move the focus. Such an arrow counts as used even if
        // nothing lies that way.
        if (focused->onFocusKey(key))
            return true;
        if (!isArrow(key))
            return _focus.press(scene);
        if (_grid.isActive())
            moveAroundGrid(focused, key);
        else
            _focus.move(key, scene);
        return true;
    }
    if (_grid.isActive()) {
        // At the edge, with nothing picked, the arrow leaves the grid for the buttons.
        if (!firstKey && isArrow(key) && _grid.cursor() && !_grid.picked() && !_grid.canStep(key)) {
            // The search starts from the cursor's cell, and the cursor is hidden only if a control
            // was found; otherwise it stays at the edge.
            if (_focus.moveFrom(_grid.grid()->centreOf(*_grid.cursor()), key, scene))
                _grid.hideCursor();
            return true;
        }
        return _grid.keyPressed(key);
    }
    if (key == KeyCode::Enter || key == KeyCode::Space)
        return _focus.move(KeyCode::Down, scene);  // nothing focused: show the focus first
    return _focus.move(key, scene);
}

// Compares the nearest control with the nearest cell on the same score, where lower is better: a
// cell at 80 beats a control at 120, and a tie goes to the control. If neither is found, the focus
// stays where it is.
void DesktopControls::moveAroundGrid(Widget* from, KeyCode arrow) {
    Scene* scene = Director::getInstance()->getRunningScene();
    const Vec2 here = FocusNavigator::placeOf(from);
    float widgetScore = 0;
    Widget* widget = _focus.nearest(here, arrow, scene, from, &widgetScore);
    const PointerGrid* grid = _grid.grid();
    std::optional<GridCell> cell;
    float cellScore = std::numeric_limits<float>::infinity();
    for (int r = 0; r < grid->rows(); ++r)
        for (int c = 0; c < grid->columns(); ++c) {
            if (!grid->isCell({c, r}))
                continue;
            const float s = FocusNavigator::score(here, grid->centreOf({c, r}), arrow);
            // Infinity as the starting value means a cell scored infinite is not chosen; among
            // equal scores the first in row order stays.
            if (s < cellScore) {
                cellScore = s;
                cell = GridCell{c, r};
            }
        }
    if (cell && cellScore < widgetScore) {
        // The focus is cleared first because navigate() looks at it before the grid, and would
        // keep the arrows from the cursor.
        _focus.focus(nullptr);
        _grid.showCursorAt(*cell);
    } else if (widget) {
        _focus.focus(widget);
    }
}

void DesktopControls::keyReleased(KeyCode key) {
    // The queue never saw this press, so it must not get the release either.
    if (_held[int(key) % 128]) {
        _held[int(key) % 128] = false;
        return;
    }
    Director::getInstance()->getInputQueue()->keyReleased(key);
}

// Two steps scroll by 240 points; with no scroll view under the pointer the wheel does nothing.
void DesktopControls::wheel(const Vec2& point, float steps) {
    Node* scene = Director::getInstance()->getRunningScene();
    if (ScrollView* s = scene ? scrollViewAt(scene, point) : nullptr)
        s->scrollBy(Vec2(0, steps * kWheelStep));
}

Widget* DesktopControls::focusedWidget() {
    return _focus.focused(Director::getInstance()->getRunningScene());
}

void DesktopControls::updateMarkers() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene)
        return;
    // Built at the first call that finds a running scene, then reused. The extra reference keeps
    // the node alive when the scene holding it goes.
    if (!_markers) {
        _markers = Node::create();
        _markers->retain();
        _pickGlow = LayerColor::create(Color4B(255, 255, 255, 90), 1, 1);
        _cursorFrame = makeFrame(Color4B(255, 255, 255, 230));
        _focusFrame = makeFrame(Color4B(255, 214, 64, 240));
        _markers->addChild(_pickGlow);
        _markers->addChild(_cursorFrame);
        _markers->addChild(_focusFrame);
    }
    if (_markers->getParent() != scene) {
        // Detached without cleanup, since the same node is added to the new scene at once.
        _markers->removeFromParentAndCleanup(false);
        scene->addChild(_markers, kMarkerZ);
    }
    // Everything is hidden and the boxes emptied first, so what is not placed again below leaves
    // no trace of the previous frame.
    _cursorFrame->setVisible(false);
    _focusFrame->setVisible(false);
    _pickGlow->setVisible(false);
    _cursorBox = _pickBox = _focusBox = std::nullopt;
    const PointerGrid* grid = _grid.grid();
    if (_grid.isActive()) {
        // The box spans one full pitch round the centre: a pitch of 80 and a centre at (200, 300)
        // give an 80 by 80 box at (160, 260).
        const float half = grid->pitch() * 0.5f;
        auto cellBox = [&](const GridCell& c) {
            const Vec2 p = grid->centreOf(c);
            return Rect(p.x - half, p.y - half, 2 * half, 2 * half);
        };
        if (auto picked = _grid.picked()) {
            const Rect r = cellBox(*picked);
            _pickGlow->setPosition(r.origin);
            _pickGlow->setContentSize(r.size);
            _pickGlow->setVisible(true);
            _pickBox = r;
        }
        if (auto cursor = _grid.cursor()) {
            _cursorBox = cellBox(*cursor);
            placeFrame(_cursorFrame, *_cursorBox);
        }
    }
    // Checked every frame even while hidden: the focus follows the dialogs and forgets a
    // control that went.
    Widget* w = focusedWidget();
    if (w && _keysInUse) {
        _focusBox = FocusNavigator::worldBox(w);
        placeFrame(_focusFrame, *_focusBox);
    }
}

}  // namespace engine
