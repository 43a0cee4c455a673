/*
 * Pays out a finished rewarded video through the slot its tag selects, and falls back to GameData
 * only for the shop.
 */
#include "game/bridge/AdsController.h"

#include "game/services/GameData.h"

std::function<void()> RewardRouting::shop;
std::function<void()> RewardRouting::outOfMoves;

void RewardRouting::reset() {
    shop = nullptr;
    outOfMoves = nullptr;
}

namespace AdsController {

void rewardedVideoOnRedward(int /*amount*/, int tag) {
    switch (tag) {
        case RewardRouting::kShopVideoTag:
            // The slot is tested before the call because invoking an empty std::function throws
            // std::bad_function_call.
            if (RewardRouting::shop)
                RewardRouting::shop();
            else
                GameData::getInstance()->plusCoin(RewardRouting::kVideoCoins);
            break;
        case RewardRouting::kOutOfMovesVideoTag:
            if (RewardRouting::outOfMoves)
                RewardRouting::outOfMoves();
            break;
        default:
            break;
    }
}

int getTopLevel() {
    return GameData::getInstance()->_topLevel;
}

}  // namespace AdsController
