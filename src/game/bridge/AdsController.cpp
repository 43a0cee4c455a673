#include "game/bridge/AdsController.h"

#include "engine/platform/Log.h"

std::function<void()> RewardRouting::shop;
std::function<void()> RewardRouting::outOfMoves;
std::function<void(int)> RewardRouting::plusCoin;
std::function<int()> RewardRouting::topLevel;

void RewardRouting::reset() {
    shop = nullptr;
    outOfMoves = nullptr;
    plusCoin = nullptr;
    topLevel = nullptr;
}

namespace AdsController {

void rewardedVideoOnRedward(int /*amount*/, int tag) {
    switch (tag) {
        case RewardRouting::kShopVideoTag:
            if (RewardRouting::shop) {
                RewardRouting::shop();
            } else if (RewardRouting::plusCoin) {
                RewardRouting::plusCoin(RewardRouting::kVideoCoins);
            } else {
                // Only before the player data is wired up; the reward must not vanish unseen.
                engine::log(engine::LogLevel::Error, "HostBridge",
                            "shop video reward: no player data to receive 50 coins");
            }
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
    return RewardRouting::topLevel ? RewardRouting::topLevel() : 1;
}

}  // namespace AdsController
