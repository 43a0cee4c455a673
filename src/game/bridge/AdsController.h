// AdsController: the host's two calls into the game (native methods of the host's
// AdsController class on the phone; plain functions here, called by the host on the main
// thread).
//
// rewardedVideoOnRedward routes a paid-out video by its tag: tag 1 (shop video) to the open
// shop, or as 50 coins straight to the player data when no shop is open; tag 2 (out-of-moves
// video) to the open out-of-moves dialog, or nowhere when it has closed; other tags nowhere.
//
// The dialogs are reached through RewardRouting's two slots, which the shop and the
// out-of-moves dialog fill while they are open (set where their _instance is set, cleared
// where it is cleared), so this file does not depend on the dialogs. An empty slot means
// "none open". Coins and the top level come from GameData.
#pragma once

#include <functional>

class RewardRouting {
public:
    // ShopDialog::_instance->onRewardedVideoFinish() while a shop is open (50 coins and the
    // out-of-moves dialog's coin label); empty when no shop is open.
    static std::function<void()> shop;
    // OutofMovesDialog::_instance->onRewaredVideo() while that dialog is open (closes it and
    // grants 5 moves); empty when none is open.
    static std::function<void()> outOfMoves;

    // Coins a shop video pays when the shop is not open to pay them itself.
    static constexpr int kVideoCoins = 50;
    static constexpr int kShopVideoTag = 1;
    static constexpr int kOutOfMovesVideoTag = 2;

    // Empties every slot (tests).
    static void reset();
};

namespace AdsController {

// A rewarded video has paid out; `amount` is not used.
void rewardedVideoOnRedward(int amount, int tag);
// The player's highest unlocked level (GameData's top level), for the host's own use.
int getTopLevel();

}  // namespace AdsController
