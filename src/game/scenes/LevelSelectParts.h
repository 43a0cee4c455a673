// What the map scene's files share: its layouts, z-orders and two small helpers.
#pragma once

#include "engine/core/Node.h"
#include "game/services/SoundManager.h"

namespace levelselect {

constexpr const char* kTag = "LevelSelect";
constexpr const char* kHeaderLayout = "scene/LevelSelect.csb";
constexpr const char* kSegmentsLayout = "scene/LevelSelectScene.csb";
constexpr const char* kIndicatorImage = "images/ui/level/level_indicator.png";
constexpr const char* kComingSoonImage = "images/cloud_comingsoon.png";
constexpr int kDialogZ = 3;
constexpr int kPromptZ = 10;
constexpr int kIndicatorZ = 1000;
// Higher than kIndicatorZ; buildSegments() gives it to the lock after moving it into the scroll
// view's inner container.
constexpr int kLockZ = 2001;

// Accepts null because a layout may lack some of a stone's parts, and LevelButton::setLevel()
// passes them on unchecked.
inline void show(engine::Node* n, bool visible) {
    if (n)
        n->setVisible(visible);
}

inline void playButtonSound() {
    pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
}

}  // namespace levelselect
