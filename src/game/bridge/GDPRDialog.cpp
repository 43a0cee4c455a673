#include "game/bridge/GDPRDialog.h"

#include <new>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/GGBridge.h"
#include "game/scenes/ScaledLayer.h"
#include "game/services/SoundManager.h"

namespace {

constexpr const char* kLogTag = "GDPR";

// The child of that name and type, or null with a log line.
template <typename T>
T* findChild(engine::Node* root, const char* name, const char* kind) {
    // A missing node and one of the wrong type both end up null here and share the log line.
    T* child = dynamic_cast<T*>(engine::LayoutLoader::findChildRecursive(root, name));
    if (!child)
        engine::logf(engine::LogLevel::Error, kLogTag, "%s: no %s \"%s\"; no consent dialog",
                     GDPRDialog::kLayoutFile, kind, name);
    return child;
}

void buttonSound() {
    pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
}

}  // namespace

GDPRDialog* GDPRDialog::create() {
    GDPRDialog* dialog = new (std::nothrow) GDPRDialog();
    if (!dialog)
        return nullptr;
    if (!dialog->init()) {
        // The failed dialog has not been handed to autorelease yet, so it is released directly.
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool GDPRDialog::init() {
    if (!initWithMask(true, engine::Color4B(0, 0, 0, 180)))
        return false;
    // Leaving without agreeing is always possible: back, like the close button, closes it and
    // stores nothing.
    closeOnBackKey = true;
    engine::Node* root = engine::LayoutLoader::createNode(kLayoutFile);
    if (!root) {
        engine::logf(engine::LogLevel::Error, kLogTag, "%s cannot be loaded; no consent dialog",
                     kLayoutFile);
        return false;
    }
    _cbAgree = findChild<engine::CheckBox>(root, "cb_agree", "check box");
    _btnPpweb = findChild<engine::Button>(root, "btn_ppweb", "button");
    _imgHand = findChild<engine::Node>(root, "img_hand", "node");
    _btnPlay = findChild<engine::Button>(root, "btn_play", "button");
    if (!_cbAgree || !_btnPpweb || !_imgHand || !_btnPlay)
        return false;
    addRootChild(this, root);

    // The box stands for the arrow keys where its row stands, with its caption: by its own
    // place at the panel's left edge, down from the close button went past it to Play.
    if (engine::Node* row = engine::LayoutLoader::findChildRecursive(root, "row_agree"))
        _cbAgree->setNavigationArea(row);

    _imgHand->setVisible(false);
    _handHome = _imgHand->getPosition();
    _cbAgree->setSelected(false);

    // A policy button that leads nowhere is not offered.
    _btnPpweb->setVisible(!GDPRManager::getPrivacyPolicyUrl().empty());
    _btnPpweb->addClickEventListener([](engine::Ref*) {
        buttonSound();
        GGBridge::openGooglePlayApp(GDPRManager::getPrivacyPolicyUrl().c_str());
    });
    _btnClose = engine::LayoutLoader::findChildRecursive(root, "btn_close");
    if (auto* close = dynamic_cast<engine::Widget*>(_btnClose))
        close->addClickEventListener([this](engine::Ref*) {
            buttonSound();
            this->close(nullptr);
        });
    _cbAgree->addEventListener(
        [this](engine::Ref*, engine::CheckBox::EventType) { _imgHand->setVisible(false); });
    _btnPlay->addClickEventListener([this](engine::Ref*) { onPlay(); });
    return true;
}

void GDPRDialog::onPlay() {
    buttonSound();
    if (_cbAgree->isSelected()) {
        GDPRManager::acceptPolicy();
        close(nullptr);
        return;
    }
    playHandHint();
}

void GDPRDialog::playHandHint() {
    // A press during a running hint starts it again from the hand's own place.
    _imgHand->stopAllActions();
    _imgHand->setPosition(_handHome);
    _imgHand->setVisible(true);
    // The two moves cancel out, so each pass ends where it began. One pass lasts 0.3 + 0.3 + 0.5 =
    // 1.1 s, and the three take 3.3 s before the hand is hidden.
    auto* nudge = engine::Sequence::create(engine::MoveBy::create(0.3f, engine::Vec2(5, -5)),
                                           engine::MoveBy::create(0.3f, engine::Vec2(-5, 5)),
                                           engine::DelayTime::create(0.5f));
    _imgHand->runAction(
        engine::Sequence::create(engine::Repeat::create(nudge, 3), engine::Hide::create()));
}

bool GDPRDialog::showIfNeeded(engine::Node* scene) {
    // False therefore means either that no consent was needed or that the dialog could not be
    // built.
    if (!GDPRManager::getInstance()->needsConsentDialog())
        return false;
    GDPRDialog* dialog = create();
    if (!dialog)
        return false;
    dialog->show(scene, kZOrder, nullptr);
    return true;
}

bool GDPRDialog::withdrawConsent(engine::Node* parent) {
    if (!GDPRManager::isConsentServiceConfigured())
        return false;
    GDPRManager::undoAcceptPolicy();
    GDPRDialog* dialog = create();
    if (!dialog)
        return false;
    dialog->show(parent, kZOrder, nullptr);
    return true;
}
