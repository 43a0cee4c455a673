// pro::Popup: input freezing under a dialog, the back key, the touch rectangle, nesting.
#include "game/dialogs/Popup.h"

#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/LayerColor.h"
#include "game/dialogs/DialogFixture.h"

namespace {

// A node that counts the touches and key releases that reach it. It sits above any dialog
// (z-order 10 against the dialogs' 5), so only pausing keeps input away from it.
struct Listening {
    engine::Node* node = nullptr;
    int touches = 0;
    int keys = 0;

    // Both callbacks capture this object, so it must stay alive and in place for as long as
    // touches or keys are sent.
    void attach(engine::Node* parent) {
        node = engine::Node::create();
        node->setContentSize(engine::Size(720, 1280));
        parent->addChild(node, 10);
        auto* d = engine::Director::getInstance()->getEventDispatcher();
        auto* touch = engine::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++touches;
            return true;
        };
        d->addEventListenerWithSceneGraphPriority(touch, node);
        auto* keyboard = engine::EventListenerKeyboard::create();
        keyboard->onKeyReleased = [this](engine::KeyCode, engine::Event*) { ++keys; };
        d->addEventListenerWithSceneGraphPriority(keyboard, node);
    }
};

// Checks how a popup takes input away from whatever it is shown on and gives it back on closing.
// open shows a masked popup and lets its animation finish, while Listening nodes in the scene or
// in another popup count what still reaches them. The tests compare those counts before, during
// and after a popup. Listeners with fixed priority serve as a second probe: they belong to no
// node, so pausing a parent does not silence them and only a stopped event does.
class PopupTest : public DialogFixture {
protected:
    // The returned pointer is not counted. The parent keeps the popup alive, so it must not be
    // used once the popup has closed and settled.
    pro::Popup* open(engine::Node* parent, bool closeOnBack = false) {
        pro::Popup* popup = pro::Popup::createWithMask(true, engine::Color4B(0, 0, 0, 180));
        popup->closeOnBackKey = closeOnBack;
        popup->onShowCallback = [this] { ++shown; };
        popup->onCloseCallback = [this] { ++closed; };
        popup->show(parent, 5, nullptr);
        settle();
        return popup;
    }
    int shown = 0;
    int closed = 0;
};

TEST_F(PopupTest, ShowSlidesInAndFreezesTheSceneUntilTheDialogHasClosed) {
    Listening below;
    below.attach(scene);
    pro::Popup* popup = open(scene);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(popup->getPosition(), engine::Vec2(0, 0)) << "the dialog ends at its place";
    ASSERT_TRUE(popup->maskLayer);
    EXPECT_TRUE(popup->maskLayer->isVisible());
    // The very low z-order puts the mask behind all the dialog's own content, so it dims the scene
    // and not the panel.
    EXPECT_EQ(popup->maskLayer->getLocalZOrder(), -10000);

    tap(100, 100);
    EXPECT_EQ(below.touches, 0) << "the scene's listeners are paused while the dialog is open";

    popup->close(nullptr);
    // No frame runs between the two calls, so the second one meets a dialog that is still closing.
    popup->close(nullptr);  // a double tap on close
    settle();
    EXPECT_EQ(closed, 1) << "closing twice still calls back once";
    // The one child left is the listening node.
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "the dialog has left the scene";
    tap(100, 100);
    EXPECT_EQ(below.touches, 1) << "the scene hears touches again";
}

TEST_F(PopupTest, BackKeyClosesOnlyWhenAllowedAndNeverReachesTheSceneBelow) {
    // A fixed-priority key listener hears after every scene-graph listener: only a
    // stopped event keeps it away.
    int sceneKeys = 0;
    auto* sceneKeyboard = engine::EventListenerKeyboard::create();
    sceneKeyboard->onKeyReleased = [&](engine::KeyCode, engine::Event*) { ++sceneKeys; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(sceneKeyboard, 1);

    struct Case {
        bool closeOnBack;
        engine::KeyCode key;
        bool closes;
    };
    // Backspace counts as a back key too. Enter does not close the dialog even when closing by key
    // is allowed, and without the flag neither back key closes it.
    const std::vector<Case> cases = {{false, engine::KeyCode::Back, false},
                                     {false, engine::KeyCode::Backspace, false},
                                     {true, engine::KeyCode::Enter, false},
                                     {true, engine::KeyCode::Back, true},
                                     {true, engine::KeyCode::Backspace, true}};
    for (const Case& c : cases) {
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        closed = 0;
        pro::Popup* popup = open(scene, c.closeOnBack);
        key(c.key);
        settle();
        EXPECT_EQ(closed, c.closes ? 1 : 0) << "closeOnBackKey " << c.closeOnBack;
        EXPECT_EQ(sceneKeys, 0) << "a key release under an open dialog stops at the dialog";
        // A dialog that ignored its key is closed by hand, so that the next case starts with no
        // other popup in the scene.
        if (!c.closes) {
            popup->close(nullptr);
            settle();
        }
    }
    // sceneKeys stayed 0 through all five cases, so the single key here proves that the listener
    // was working all along.
    key(engine::KeyCode::Back);
    EXPECT_EQ(sceneKeys, 1) << "with no dialog open the scene hears the key";
}

TEST_F(PopupTest, TouchRectReportsAndLetsTheTouchThroughOutsideClosesWhenAsked) {
    int rectTouches = 0;
    int after = 0;  // a fixed-priority listener after the scene graph
    auto* late = engine::EventListenerTouchOneByOne::create();
    late->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++after;
        return true;
    };
    // Priority 1 comes after the scene graph, so this listener hears a touch only if the popup has
    // let it pass.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(late, 1);

    pro::Popup* popup = open(scene);
    // These fields are set after the popup has opened and still take effect, so they are read when
    // a touch arrives, not at show.
    popup->closeOnTouchOutside = true;
    popup->touchRectEnabled = true;
    popup->touchRect = engine::Rect(0, 0, 100, 100);
    popup->onTouchRectCallback = [&] { ++rectTouches; };

    tap(50, 50);
    settle();
    EXPECT_EQ(rectTouches, 1);
    EXPECT_EQ(after, 1) << "a touch in the rectangle is not claimed";
    EXPECT_EQ(closed, 0) << "a touch in the rectangle leaves the dialog open";

    // (400, 600) lies outside the 100 by 100 rectangle, whereas (50, 50) above lies inside it.
    tap(400, 600);
    settle();
    EXPECT_EQ(closed, 1) << "a touch outside closes a closeOnTouchOutside dialog";
}

TEST_F(PopupTest, ADialogOverADialogRestoresExactlyTheListenersItPaused) {
    Listening sceneSide;
    sceneSide.attach(scene);
    pro::Popup* outer = open(scene);
    Listening outerSide;  // a button-like listener inside the outer dialog
    // Attached after the outer dialog has opened. Opening pauses what the dialog was shown on, so
    // this listener is still awake until the inner dialog comes.
    outerSide.attach(outer);

    tap(10, 10);
    EXPECT_EQ(outerSide.touches, 1) << "the open dialog's own widgets hear touches";

    // Shown on the outer dialog, so it pauses that dialog's listeners. The scene's were paused
    // before and are not its to wake.
    pro::Popup* inner = open(outer);
    tap(10, 10);
    EXPECT_EQ(outerSide.touches, 1) << "the inner dialog freezes the outer one";
    EXPECT_EQ(sceneSide.touches, 0);

    // Dialogs close in the reverse order of opening, and each close wakes one layer. The outer
    // count goes from 1 to 2 here while the scene's stays 0 until the outer dialog closes too.
    inner->close(nullptr);
    settle();
    tap(10, 10);
    EXPECT_EQ(outerSide.touches, 2) << "closing the inner dialog wakes the outer one";
    EXPECT_EQ(sceneSide.touches, 0) << "but not the scene, which the outer one paused";

    outer->close(nullptr);
    settle();
    tap(10, 10);
    EXPECT_EQ(sceneSide.touches, 1) << "closing the outer dialog wakes the scene";
}

}  // namespace
