// DesktopControlsFixture: the whole game (GameFlowFixture) with the desktop controls in
// front of its input queue, driven by clicks and keys as the window would drive it.
//
// key() presses and releases one key and runs a frame; click() is a mouse click at a design
// point; walkTo() walks the board's cursor to a cell; focusOn() walks the focus to a control.
// findSwap() finds a swap the board would take. topDialog() is the dialog in front,
// expectFocusHeldBy() checks that the keys cannot leave it. Helpers findNode<T>() and
// isUnder() look at what is on screen.
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "e2e/GameFlowFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/ui/DesktopControls.h"
#include "engine/ui/FocusNavigator.h"

namespace desktop_flow {

using engine::GridCell;
using engine::KeyCode;

struct Swap {
    GridCell from, to;
};

template <class T>
T* findNode(engine::Node* root) {
    if (auto* t = dynamic_cast<T*>(root))
        return t;
    for (engine::Node* child : root->getChildren())
        if (T* t = findNode<T>(child))
            return t;
    return nullptr;
}

inline bool isUnder(const engine::Node* root, const engine::Node* node) {
    for (; node; node = node->getParent())
        if (node == root)
            return true;
    return false;
}

class DesktopControlsFlow : public GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        controls = std::make_unique<engine::DesktopControls>();
    }
    void TearDown() override {
        controls.reset();
        GameFlowFixture::TearDown();
    }
    void startLevel() {
        GameOptions options;
        options.startLevel = 1;
        launch(options);
        ASSERT_TRUE(waitForLevel());
    }
    bool waitForLevel() {
        for (int i = 0; i < 600; ++i) {
            step();
            if (game() && waitForMove(game()->getBoard()))
                return true;
        }
        return false;
    }
    // A swap that matches (to the right or down), as the board judges it.
    std::optional<Swap> findSwap() {
        Board* board = game()->getBoard();
        for (int r = 0; r < board->rows; ++r)
            for (int c = 0; c < board->cols; ++c)
                for (Direction d : {Direction::Right, Direction::Down})
                    if (board->canSwapCandies(pro::IntVec2(r, c), d, nullptr, false, false, nullptr,
                                              nullptr) > 0)
                        return Swap{{c, r},
                                    {c + (d == Direction::Right), r + (d == Direction::Down)}};
        return std::nullopt;
    }
    engine::Vec2 centreOf(const GridCell& cell) { return controls->grid().grid()->centreOf(cell); }
    void click(const engine::Vec2& p) {
        controls->touchBegan(p);
        controls->touchEnded(p);
        step();
    }
    void key(KeyCode k) {
        controls->keyPressed(k);
        controls->keyReleased(k);
        step();
    }
    // Arrows from the cursor to `cell` (the cursor shows on the first key).
    void walkTo(const GridCell& cell) {
        key(KeyCode::Enter);  // shows the cursor
        key(KeyCode::Enter);  // and leaves nothing picked
        if (controls->grid().picked())
            key(KeyCode::Enter);
        for (int i = 0; i < 20 && controls->grid().cursor()->col != cell.col; ++i)
            key(controls->grid().cursor()->col < cell.col ? KeyCode::Right : KeyCode::Left);
        for (int i = 0; i < 20 && controls->grid().cursor()->row != cell.row; ++i)
            key(controls->grid().cursor()->row < cell.row ? KeyCode::Down : KeyCode::Up);
    }
    // The dialog in front of the running scene, or null.
    engine::Node* topDialog() {
        return director->getEventDispatcher()->topModal(director->getRunningScene());
    }
    // Arrows towards `target` until it has the focus (the first key shows the focus).
    bool focusOn(engine::Node* target) {
        if (!target)
            return false;
        for (int i = 0; i < 40 && controls->focusedWidget() != target; ++i) {
            engine::Widget* at = controls->focusedWidget();
            if (!at) {
                key(KeyCode::Down);
                continue;
            }
            // Where the arrows take them to stand (a control of a column stands in its row).
            auto* widget = dynamic_cast<engine::Widget*>(target);
            const engine::Vec2 d = (widget ? engine::FocusNavigator::placeOf(widget)
                                           : engine::FocusNavigator::centreOf(target)) -
                                   engine::FocusNavigator::placeOf(at);
            const bool across = std::fabs(d.x) > std::fabs(d.y) && i % 4 != 3;
            key(across ? (d.x > 0 ? KeyCode::Right : KeyCode::Left)
                       : (d.y > 0 ? KeyCode::Up : KeyCode::Down));
        }
        return controls->focusedWidget() == target;
    }
    // Every control the keys can reach lies inside `dialog`, and a walk in every direction
    // never leaves it.
    void expectFocusHeldBy(engine::Node* dialog) {
        ASSERT_TRUE(dialog);
        const std::vector<engine::Widget*> all =
            engine::FocusNavigator::candidates(director->getRunningScene());
        EXPECT_FALSE(all.empty()) << "the dialog has controls the keys reach";
        for (engine::Widget* w : all)
            EXPECT_TRUE(isUnder(dialog, w)) << "a control behind the dialog can take the focus";
        for (KeyCode k : {KeyCode::Down, KeyCode::Down, KeyCode::Down, KeyCode::Right,
                          KeyCode::Right, KeyCode::Up, KeyCode::Up, KeyCode::Up, KeyCode::Up,
                          KeyCode::Left, KeyCode::Left, KeyCode::Left}) {
            key(k);
            EXPECT_TRUE(isUnder(dialog, controls->focusedWidget()))
                << "the focus went behind the dialog";
        }
    }
    int movesLeft() { return game()->getLevel()->remainMove; }
    // Frames for the swap to be judged and the turn to start.
    void settle() { step(40); }
    // Runs `frame` until the moves left come down to `target` (a swap takes its turn).
    template <class F>
    void countedWithin(int target, F frame) {
        for (int i = 0; i < 300 && movesLeft() > target; ++i)
            frame();
    }

    std::unique_ptr<engine::DesktopControls> controls;
};

}  // namespace desktop_flow
