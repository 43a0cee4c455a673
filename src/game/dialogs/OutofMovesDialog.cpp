/*
 * Offers a player who is stuck more moves for coins or for a rewarded video, or lets them quit.
 * While it is up the dialog holds two global hooks: the reward route, which reaches it through
 * _instance, and GameData's coin listener, which keeps its coin label current. Both purchase paths
 * end alike: close, drop the reward route, then call _continueListener with the granted moves. The
 * hooks must be given back on every way out, so onClose and the destructor share the work of
 * restoring the coin listener.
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

// The dialog that rewards go to, without owning it; null when none is waiting.
OutofMovesDialog* OutofMovesDialog::_instance = nullptr;

OutofMovesDialog* OutofMovesDialog::create() {
    auto* dialog = new (std::nothrow) OutofMovesDialog();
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

// Clears the route only if it still belongs to this dialog. If a second dialog has taken over, the
// late destruction of the first leaves the second one's route alone.
void OutofMovesDialog::clearInstance() {
    if (_instance == this) {
        _instance = nullptr;
        RewardRouting::outOfMoves = nullptr;
    }
}

// The level must not be null. The global hooks are taken only after the layout has loaded, so a
// failed init leaves nothing to undo.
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
    _instance = this;
    // Captures nothing and looks up _instance when called, so a reward that arrives after the
    // dialog has gone does nothing.
    RewardRouting::outOfMoves = [] {
        if (_instance)
            _instance->onRewaredVideo();
    };

    GameData* data = GameData::getInstance();
    _coinLabel = pro::ui::find(pro::ui::find(root, "top_bar"), "lbl_coin");
    setCoinText(pro::Util::getCommaString(data->_coin, ","));
    _titleLabel = pro::ui::find(root, "lbl_title");

    engine::Node* butterfly = pro::ui::find(root, "butterfly_escaped");
    engine::Node* noMove = pro::ui::find(root, "no_move");
    // The failure flag is what a lost level sets when a butterfly escapes (and when no
    // reshuffle could help, which this dialog shows the same way).
    const bool escaped = level->isFailed;
    if (butterfly)
        butterfly->setVisible(escaped);
    if (noMove)
        noMove->setVisible(!escaped);
    // Both panels have a child of this name, so the search starts in the panel that is shown.
    _contentLabel = pro::ui::find(escaped ? butterfly : noMove, "lbl_content");
    if (!escaped)
        pro::ui::fillTargetSlots(noMove, level, true);

    engine::Node* buy = pro::ui::find(root, "btn_continue_1");
    char price[48];
    std::snprintf(price, sizeof price, "%d", kMovesPrice);
    pro::ui::setText(pro::ui::find(buy, "lbl_coin"), price);
    pro::ui::onClickPulse(buy, [this] { buyMoves(); });

    engine::Node* video = pro::ui::find(root, "btn_continue_2");
    if (video) {
        // The tap only starts the video; the moves are granted in onRewaredVideo. With no video
        // ready the button is hidden and the buy button moves to the centre.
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
    setOnQuitListener(nullptr);

    // The former listener is kept for restoring. The new one captures this, so it must be removed
    // before the dialog is destroyed.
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
    pro::ui::onClick(_closeButton, [this, listener = std::move(listener)] {
        // Done at the tap, before the pulse plays, so a reward arriving in between cannot grant
        // moves to a player who has chosen to quit.
        clearInstance();
        pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
        pro::Util::doButtonClick(_closeButton, [this, listener] {
            close(nullptr);
            if (listener)
                listener();
        });
    });
}

void OutofMovesDialog::buyMoves() {
    // Blocks a second tap during the close animation, which would otherwise charge the price
    // again.
    if (isClosing())
        return;
    GameData* data = GameData::getInstance();
    // Too few coins opens the shop on top and charges nothing; this dialog stays, so the player
    // can try again afterwards. Having exactly the price is enough.
    if (data->_coin < kMovesPrice) {
        if (ShopDialog* shop = ShopDialog::create()) {
            shop->setTab(ShopDialog::TAB_COIN);
            shop->show(this, 1, nullptr);
        }
        return;
    }
    data->plusCoin(-kMovesPrice);
    close(nullptr);
    clearInstance();
    if (_continueListener)
        _continueListener(kMovesGranted);
}

// Grants the same number of moves as a purchase, without the charge. A reward that arrives while
// the dialog is closing is dropped.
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
        // Keeps the destructor from restoring a second time, when _savedCoinListener has already
        // been moved from.
        _coinListenerTaken = false;
    }
    pro::Popup::onClose();
}
