// pro::Popup: the base of every modal dialog.
//
// A full-screen layer with a dimming mask that slides in over the node that opens it
// (show), freezes the input listeners of that node's whole subtree while it is open, and
// slides out again (close), resuming exactly that subtree and detaching itself. Once in a
// running scene it listens for itself: touches that miss its buttons are swallowed (or
// close it with closeOnTouchOutside), touches inside touchRect go to onTouchRectCallback,
// and every key release stops here, closing the dialog on back/backspace only when
// closeOnBackKey is set. From show() until it has gone it is the modal of its scene
// (EventDispatcher::addModal): nothing behind it takes touches, keys or the keyboard focus,
// even listeners that register or resume while it is open.
//
// The parent owns a shown dialog; the dialog owns nothing but its scene-graph children.
//   auto* dlg = LevelQuitDialog::create();
//   if (dlg) dlg->show(scene, 5, nullptr);
#pragma once

#include <functional>

#include "engine/core/Scene.h"
#include "engine/core/Types.h"
#include "engine/event/Event.h"

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class FiniteTimeAction;
class LayerColor;
class Touch;
}  // namespace engine

namespace pro {

class Popup : public engine::Layer {
public:
    static constexpr float kSlideSeconds = 0.15f;
    static constexpr int kMaskZOrder = -10000;
    static constexpr float kMaskScale = 4.0f;

    // A bare dialog with an invisible black mask at opacity 180.
    static Popup* create();
    // A bare dialog whose mask has the given visibility and colour; null on failure.
    static Popup* createWithMask(bool maskVisible, const engine::Color4B& color);

    // Builds the mask (window-sized, centred, scaled by 4, at z -10000). Always true.
    bool initWithMask(bool maskVisible, const engine::Color4B& color);

    // Opens the dialog over `parent` at z-order `z` with `action` (null: the default).
    void show(engine::Node* parent, int z, engine::FiniteTimeAction* action);
    // Starts closing with `action` (null: the default); a second call while closing is
    // ignored, so a double tap cannot resume or call back twice.
    void close(engine::FiniteTimeAction* action);
    bool isClosing() const { return _closing; }

    // Hooks, in the order the dialogs override them.
    virtual void onShow();
    virtual void onClose();
    // Places the dialog one screen above its final place.
    virtual void onBeforeShow();
    // A move down by the window height in 0.15 s with bounce-in easing.
    virtual engine::FiniteTimeAction* getDefaultShowAction();
    // A move up by the window height in 0.15 s with bounce-out easing.
    virtual engine::FiniteTimeAction* getDefaultCloseAction();

    // Input: registers the dialog's own key and touch listeners once it is on screen.
    void onEnterTransitionDidFinish() override;
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);

    // Fields the owners and subclasses set directly.
    engine::LayerColor* maskLayer = nullptr;
    bool closeOnBackKey = false;
    bool closeOnTouchOutside = false;
    std::function<void()> onShowCallback;
    std::function<void()> onCloseCallback;
    bool touchRectEnabled = false;
    engine::Rect touchRect{-1.0f, -1.0f, 0.0f, 0.0f};
    std::function<void()> onTouchRectCallback;

protected:
    Popup() = default;
    ~Popup() override;

    // The final step of close: resume the paused subtree, detach, onClose().
    void finishClose();

    engine::Node* _pausedParent = nullptr;  // the node show() paused; it owns this dialog
    engine::EventListenerKeyboard* _keyListener = nullptr;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    bool _closing = false;
};

}  // namespace pro
