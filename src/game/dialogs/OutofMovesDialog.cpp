/*
 * Builds the lost-level dialog from a layout and routes its three ways out: paying coins, watching
 * a video, or giving up. initWithLevel() must succeed before the dialog is shown, since it wires
 * the buttons, registers the dialog in _instance and takes over the coin listener of GameData.
 * Both continue paths close first and then pass the granted moves to _continueListener, while
 * giveUp() ends in _quitListener. Each exit unregisters the dialog at once, and onClose() or the
 * destructor puts the coin listener back.
 */
#include "game/dialogs/OutofMovesDialog.h"

#include <cstdio>
#include <new>

#include "game/bridge/AdsController.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/DialogUi.h"
#include "game/dialogs/ShopDialog.h"
#include "game/level/Level.h"
#include "game/scenes/ScaledLayer.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"
#include "game/services/SoundManager.h"

OutofMovesDialog* OutofMovesDialog::_instance = nullptr;

OutofMovesDialog* OutofMovesDialog::create() {
    auto* dialog = new (std::nothrow) OutofMovesDialog();
    // Tests the pointer first because the nothrow new can yield null.
    return pro::ui::adopt(dialog, dialog && dialog->Layer::init());
}

OutofMovesDialog* OutofMovesDialog::createWithLevel(Level* level, bool outOfMoves) {
    OutofMovesDialog* dialog = create();
    if (dialog && !dialog->initWithLevel(level, outOfMoves))
        return nullptr;  // autoreleased: gone at the end of the frame
    return dialog;
}

OutofMovesDialog::~OutofMovesDialog() {
    clearInstance();
    // Torn down without closing (the scene went first): the listener must not outlive us.
    if (_coinListenerTaken)
        GameData::getInstance()->_coinListener = std::move(_savedCoinListener);
}

// Compares with this first, so that an older dialog being torn down does not cut the reward route
// of a newer one.
void OutofMovesDialog::clearInstance() {
    if (_instance == this) {
        _instance = nullptr;
        RewardRouting::outOfMoves = nullptr;
    }
}

bool OutofMovesDialog::initWithLevel(Level* level, bool outOfMoves) {
    (void)outOfMoves;
    assert(level && "the out-of-moves dialog shows a level");
    _level = level;
    initWithMask(true, engine::Color4B(0, 0, 0, 180));
    pro::DialogLayout layout = pro::ui::loadLayout("scene/outofmoves.csb");
    if (!layout.root)
        return false;
    addRootChild(this, layout.root);
    engine::Node* root = layout.root;
    // Registered only once the layout has loaded, so a failed load leaves neither _instance nor
    // the reward route pointing at this dialog.
    _instance = this;
    RewardRouting::outOfMoves = [] {
        if (_instance)
            _instance->onRewaredVideo();
    };

    GameData* data = GameData::getInstance();
    _coinLabel = pro::ui::find(pro::ui::find(root, "top_bar"), "lbl_coin");
    setCoinText(pro::Util::getCommaString(data->_coin, ","));
    _titleLabel = pro::ui::find(root, "lbl_title");

    // One panel says why the level is lost: a butterfly escaped, a countdown gem reached
    // zero (each its own panel and picture), or, over the targets, the moves ran out or no
    // swap is left on the board.
    engine::Node* butterfly = pro::ui::find(root, "butterfly_escaped");
    engine::Node* ranOut = pro::ui::find(root, "countdown_ran_out");
    engine::Node* noMove = pro::ui::find(root, "no_move");
    // The escape wins when both flags are set: butterflyEscaped and countdownRanOut together show
    // only the butterfly panel. Without isFailed neither flag counts, and the no_move panel is
    // shown.
    const bool escaped = level->isFailed && level->butterflyEscaped;
    const bool countdown = level->isFailed && !escaped && level->countdownRanOut;
    engine::Node* shown = escaped ? butterfly : countdown ? ranOut : noMove;
    for (engine::Node* panel : {butterfly, ranOut, noMove}) {
        if (panel)
            panel->setVisible(panel == shown);
    }
    _contentLabel = pro::ui::find(shown, "lbl_content");
    pro::Localization* texts = pro::Localization::getInstance();
    if (shown == noMove)
        pro::ui::fillTargetSlots(noMove, level, pro::ui::TargetCounts::Progress);
    if (countdown)
        pro::ui::setText(_titleLabel, texts->getString("oom_countdown_title"));
    // On the no_move panel, isFailed tells a board without swaps from spent moves, so only then
    // are the title and content replaced.
    if (level->isFailed && shown == noMove) {
        pro::ui::setText(_titleLabel, texts->getString("oom_no_swap_title"));
        pro::ui::setText(_contentLabel, texts->getString("oom_no_swap"));
    }

    engine::Node* buy = pro::ui::find(root, "btn_continue_1");
    char price[48];
    std::snprintf(price, sizeof price, "%d", kMovesPrice);
    pro::ui::setText(pro::ui::find(buy, "lbl_coin"), price);
    pro::ui::onClickPulse(buy, [this] { buyMoves(); });

    engine::Node* video = pro::ui::find(root, "btn_continue_2");
    if (video) {
        // Asked once, at opening: a video that becomes available later does not bring the button
        // back. Without one, the buy button moves to the centre.
        if (GGBridge::hasRewardVideoAds()) {
            video->setVisible(true);
            pro::ui::onClickPulse(video, [] { GGBridge::showRewardVideoAds(kVideoTag); });
        } else {
            video->setVisible(false);
            if (buy)
                buy->setPositionX(kCentreX);
        }
    }

    _closeButton = pro::ui::find(root, "btn_close");
    // Wires the close button even if the owner never sets a quit listener.
    setOnQuitListener(nullptr);

    // The replacement captures this, so the saved listener has to return before the dialog is
    // gone. _coinListenerTaken records that this is still owed.
    _savedCoinListener = data->_coinListener;
    _coinListenerTaken = true;
    data->_coinListener = [this](int coins) {
        char text[48];
        std::snprintf(text, sizeof text, "%d", coins);
        setCoinText(text);
    };

    onLanguageChanged();
    return true;
}

void OutofMovesDialog::setOnQuitListener(std::function<void()> listener) {
    _quitListener = std::move(listener);
    pro::ui::onClick(_closeButton, [this] { giveUp(); });
}

void OutofMovesDialog::giveUp() {
    if (isClosing() || _givingUp)
        return;
    // Set before the button effect, because isClosing() stays false until the callback calls
    // close(); a second press in between is dropped here.
    _givingUp = true;
    // From here on a video reward no longer reaches this dialog, so a level being given up is not
    // continued.
    clearInstance();
    pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
    pro::Util::doButtonClick(_closeButton, [this] {
        close(nullptr);
        if (_quitListener)
            _quitListener();
    });
}

void OutofMovesDialog::onKeyReleased(engine::KeyCode key, engine::Event* event) {
    // Back is the close button here: the player gives up the level.
    if (key == engine::KeyCode::Back || key == engine::KeyCode::Backspace)
        giveUp();
    event->stopPropagation();
}

void OutofMovesDialog::buyMoves() {
    if (isClosing())
        return;
    GameData* data = GameData::getInstance();
    // With 49 coins the shop opens and this dialog stays underneath; with exactly 50 the purchase
    // goes through and leaves 0.
    if (data->_coin < kMovesPrice) {
        if (ShopDialog* shop = ShopDialog::create()) {
            shop->setTab(ShopDialog::TAB_COIN);
            shop->show(this, 1, nullptr);
            shop->showNotEnoughCoins();
        }
        return;
    }
    data->plusCoin(-kMovesPrice);
    // Closing before the grant makes isClosing() true, so a second tap during the slide can
    // neither charge nor grant again.
    close(nullptr);
    clearInstance();
    if (_continueListener)
        _continueListener(kMovesGranted);
}

// Reached through RewardRouting::outOfMoves. A reward that arrives once the dialog is closing is
// ignored, so one dialog grants moves at most once.
void OutofMovesDialog::onRewaredVideo() {
    if (isClosing())
        return;
    close(nullptr);
    clearInstance();
    if (_continueListener)
        _continueListener(kMovesGranted);
}

void OutofMovesDialog::setCoinText(const std::string& text) {
    pro::ui::setText(_coinLabel, text);
}

void OutofMovesDialog::onClose() {
    if (_coinListenerTaken) {
        GameData::getInstance()->_coinListener = std::move(_savedCoinListener);
        // Cleared so that the destructor does not assign the already moved-from listener over the
        // restored one.
        _coinListenerTaken = false;
    }
    pro::Popup::onClose();
}
