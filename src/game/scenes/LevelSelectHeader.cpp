// The map's header bar: energy, coins, settings, shop, map overview, daily bonus and the
// promotion slot.
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Log.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/DialogUi.h"
#include "game/dialogs/MapDialog.h"
#include "game/dialogs/ShopDialog.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/scenes/CsbButton.h"
#include "game/scenes/LevelSelectParts.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/scenes/ScaledLayer.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"

using namespace engine;
using namespace levelselect;

// Loads the header layout and wires its buttons by node name, so the names here must match the
// layout. The nodes kept in members are the ones the energy, coin and daily bonus code writes to
// later.
void LevelSelectScene::buildHeader() {
    _header = LayoutLoader::createNode(kHeaderLayout);
    if (!_header) {
        logf(LogLevel::Error, kTag, "%s cannot be loaded; the map has no header", kHeaderLayout);
        return;
    }
    addChild(_header, 2);
    Node* heart = pro::ui::find(_header, "btn_heart");
    pro::ui::onClick(heart, [this] { onPlusEnergy(); });
    // Searched from the heart button and not from the header, because the coin button has a
    // "count" child too.
    _energyLabel = pro::ui::find(heart, "count");
    _infiniteMark = pro::ui::find(heart, "infinite");
    _energyTimeLabel = pro::ui::find(heart, "time");
    // The listener holds a bare pointer to this scene, so it must not be called once the scene is
    // gone.
    _gameData->_energyListener = [this](int e) { onEnergyChanged(e); };

    Node* coin = pro::ui::find(_header, "btn_coin");
    pro::ui::onClick(coin, [this] { onPlusCoin(); });
    _coinLabel = pro::ui::find(coin, "count");
    setCoinListener();

    pro::ui::onClick(pro::ui::find(_header, "btn_setting"), [this] {
        playButtonSound();
        if (auto* dlg = SettingsDialog::create()) {
            dlg->setOnQuitListener([this] { showExitDlg(); });
            dlg->show(this, kDialogZ, nullptr);
        }
    });
    pro::ui::onClick(pro::ui::find(_header, "btn_store"),
                     [this] { showShop(ShopDialog::TAB_BOOSTER); });
    pro::ui::onClick(pro::ui::find(_header, "btn_map"), [this] {
        playButtonSound();
        if (auto* dlg = MapDialog::create()) {
            // The level jumped to is ignored; the map is just refreshed.
            dlg->onJumpCallback = [this](int) { refresh(false); };
            dlg->show(this, kDialogZ, nullptr);
        }
    });
    _dailyButton = pro::ui::find(_header, "btn_dailydlg");
    pro::ui::onClick(_dailyButton, [this] {
        playButtonSound();
        showDailyBonus();
    });
}

// Fills the header's slot with a clickable promotion. The slot is hidden first and shown again
// only when the player's top level is at least 30, a link is ready and its button could be built.
void LevelSelectScene::buildPromotionSlot() {
    Node* slot = pro::ui::find(_header, "image_bp");
    if (!slot)
        return;
    slot->setVisible(false);
    if (_gameData->_topLevel <= 29)
        return;
    const BlockLink* entry = GGBridge::pickReadyLink();
    if (!entry)
        return;
    Node* parent = slot->getParent();
    // Removing by the fixed name lets a second call replace the earlier button and not stack
    // another on it.
    parent->removeChildByName("blocklinker");
    Size size = pro::Util::getSize(slot);
    CsbButton* button =
        CsbButton::createWithCsb(entry->imageName.c_str(), Size(size.width - 15, size.height - 15));
    if (!button)
        return;
    slot->setVisible(true);
    button->setPosition(slot->getPosition());
    button->setName("blocklinker");
    parent->addChild(button);
    // The slot's own picture is drawn over the button, which is 15 units smaller each way: a 200 x
    // 120 slot gets a 185 x 105 button.
    slot->setLocalZOrder(button->getLocalZOrder() + 1);
    pro::ScaledLayer::adjustNodeScale(button, pro::ScaleMode::Fit);
    // Copied, so the click listener does not depend on the entry still existing when the player
    // taps.
    const std::string link = entry->link;
    button->_clickListener = [slot, button, link](const std::string&) {
        GGBridge::openGooglePlayApp(link.c_str());
        slot->setVisible(false);
        // Last on purpose: removal can free the button and this listener with it, so no capture
        // may be used afterwards.
        button->removeFromParent();
    };
}

// Keeps the coin label in step with later changes; initChild() writes the amount held now.
void LevelSelectScene::setCoinListener() {
    _gameData->_coinListener = [this](int coins) {
        pro::ui::setText(_coinLabel, pro::Util::getString(coins));
    };
}

void LevelSelectScene::initChild() {
    pro::ui::setText(_coinLabel, pro::Util::getString(_gameData->_coin));
}

// The tab number is cast unchecked, so callers must pass one of ShopDialog's TAB_ values. It is
// set before the shop is shown.
void LevelSelectScene::showShop(int tab) {
    if (auto* shop = ShopDialog::create()) {
        shop->setTab(ShopDialog::TAB(tab));
        shop->show(this, kDialogZ, nullptr);
    }
}

// The header's way into the energy tab, with the button sound; startLevel() opens the same tab
// without it.
void LevelSelectScene::onPlusEnergy() {
    playButtonSound();
    showShop(ShopDialog::TAB_ENERGY);
}

void LevelSelectScene::onPlusCoin() {
    playButtonSound();
    showShop(ShopDialog::TAB_COIN);
}
