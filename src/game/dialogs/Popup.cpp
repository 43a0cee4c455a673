#include "game/dialogs/Popup.h"

#include <cassert>
#include <new>

#include "engine/core/Action.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/render/LayerColor.h"

namespace pro {

namespace {

engine::Size winSize() {
    return engine::Director::getInstance()->getWinSize();
}

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

}  // namespace

Popup* Popup::create() {
    return createWithMask(false, engine::Color4B(0, 0, 0, 180));
}

Popup* Popup::createWithMask(bool maskVisible, const engine::Color4B& color) {
    Popup* popup = new (std::nothrow) Popup();
    if (!popup)
        return nullptr;
    if (!popup->initWithMask(maskVisible, color)) {
        // The object still holds the reference it was born with, so a failed build must drop it by
        // hand. On success the autorelease pool takes that reference over, and a caller has to
        // show or retain the dialog before the pool drains.
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool Popup::initWithMask(bool maskVisible, const engine::Color4B& color) {
    if (!Layer::init())
        return false;
    const engine::Size size = winSize();
    maskLayer = engine::LayerColor::create(color, size.width, size.height);
    // Centred on the window and four times its size, so it still covers the screen while
    // the dialog itself is a screen away during its show and close moves.
    maskLayer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    maskLayer->setPosition(size.width * 0.5f, size.height * 0.5f);
    maskLayer->setScale(kMaskScale);
    maskLayer->setVisible(maskVisible);
    addChild(maskLayer, kMaskZOrder);
    return true;
}

void Popup::show(engine::Node* parent, int z, engine::FiniteTimeAction* action) {
    assert(parent && "a dialog is shown over a node");
    assert(!getParent() && "a dialog is shown once");
    onBeforeShow();
    engine::FiniteTimeAction* showAction = action ? action : getDefaultShowAction();
    if (!showAction)
        showAction = engine::Show::create();
    dispatcher()->pauseEventListenersForTarget(parent, true);
    _pausedParent = parent;
    parent->addChild(this, z);
    // Until it has gone, nothing behind it takes input, whatever registers or resumes later
    // (a screen that builds its buttons after opening a dialog, a dialog closing under the
    // one it opened).
    dispatcher()->addModal(this);
    runAction(engine::Sequence::create(showAction, engine::CallFunc::create([this] { onShow(); })));
}

void Popup::close(engine::FiniteTimeAction* action) {
    if (_closing)
        return;
    _closing = true;
    engine::FiniteTimeAction* closeAction = action ? action : getDefaultCloseAction();
    if (!closeAction)
        closeAction = engine::Hide::create();
    runAction(
        engine::Sequence::create(closeAction, engine::CallFunc::create([this] { finishClose(); })));
}

void Popup::finishClose() {
    // Kept alive to the end of the frame: removing the dialog releases the parent's hold
    // while this very step is still running, and onClose() may still touch the dialog.
    retain();
    autorelease();
    dispatcher()->removeModal(this);
    if (_pausedParent && _pausedParent == getParent())
        dispatcher()->resumeEventListenersForTarget(_pausedParent, true);
    _pausedParent = nullptr;
    removeFromParent();
    onClose();
}

Popup::~Popup() {
    // Gone without closing (its scene went first): it no longer stands in front of anything.
    if (engine::Director* director = engine::Director::peekInstance())
        director->getEventDispatcher()->removeModal(this);
}

void Popup::onShow() {
    if (onShowCallback)
        onShowCallback();
}

void Popup::onClose() {
    if (onCloseCallback)
        onCloseCallback();
}

void Popup::onBeforeShow() {
    setPosition(0.0f, winSize().height);
}

engine::FiniteTimeAction* Popup::getDefaultShowAction() {
    return engine::EaseBounceIn::create(
        engine::MoveBy::create(kSlideSeconds, engine::Vec2(0.0f, -winSize().height)));
}

engine::FiniteTimeAction* Popup::getDefaultCloseAction() {
    return engine::EaseBounceOut::create(
        engine::MoveBy::create(kSlideSeconds, engine::Vec2(0.0f, winSize().height)));
}

void Popup::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // Registered once: a scene popped back to calls this again with the listeners alive.
    if (_touchListener && _touchListener->isRegistered())
        return;
    _keyListener = engine::EventListenerKeyboard::create();
    _keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
        onKeyReleased(key, event);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(_keyListener, this);

    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

// touchRect is tested first and so wins over closeOnTouchOutside. Returning true claims the touch,
// which the swallowing listener then keeps from those below; the other two outcomes return false
// and leave it unclaimed.
bool Popup::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    if (touchRectEnabled && touchRect.containsPoint(touch->getLocation())) {
        if (onTouchRectCallback)
            onTouchRectCallback();
        return false;
    }
    if (!closeOnTouchOutside)
        return true;
    close(nullptr);
    return false;
}

void Popup::onKeyReleased(engine::KeyCode key, engine::Event* event) {
    if (closeOnBackKey && (key == engine::KeyCode::Back || key == engine::KeyCode::Backspace))
        close(nullptr);
    event->stopPropagation();
}

}  // namespace pro
