// The dialogs that frame a level on the map: LevelStartDialog (targets, stars already
// earned, play), LevelRetryDialog (the level was lost: try again) and LevelSuccessDialog
// (score and stars; it records the result while it is built). The result dialogs ask the
// host for an interstitial from level 5 on and may show up to four cross-promotion buttons.
//
// Each keeps the Level it was built for without owning it. Built in two steps:
//   auto* dlg = LevelStartDialog::create();
//   if (dlg && dlg->initWithLevel(level)) { dlg->setOnPlayListener(...); dlg->show(map, 3,
//   nullptr); }
// or in one with createWithLevel(level), which is null when the layout cannot be loaded.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Types.h"
#include "game/dialogs/Popup.h"
#include "game/services/Localization.h"

class Level;

namespace pro {

// Builds one promotion button from a downloaded package (the cross-promotion layout of that
// name, cut to `size`), calling `onClick` when tapped; null when the package cannot be
// loaded. makePromotionButton (a CsbButton) is the game's; tests put their own in its place.
using PromotionButtonFactory = std::function<engine::Node*(
    const std::string& imageName, const engine::Size& size, std::function<void()> onClick)>;
engine::Node* makePromotionButton(const std::string& imageName, const engine::Size& size,
                                  std::function<void()> onClick);
extern PromotionButtonFactory gPromotionButtonFactory;

// Fills the "image_bp_table" of a result dialog from GGBridge::BlockLinker. Returns the
// number of buttons built.
int buildPromotionTable(engine::Node* root);

}  // namespace pro

class LevelStartDialog : public pro::Popup, public pro::ILocalized {
public:
    static LevelStartDialog* create();
    static LevelStartDialog* createWithLevel(Level* level);
    bool initWithLevel(Level* level);
    void setOnPlayListener(std::function<void()> listener);
    void onLanguageChanged() override;

protected:
    LevelStartDialog() = default;
    Level* _level = nullptr;
    engine::Node* _closeButton = nullptr;
    engine::Node* _levelLabel = nullptr;
    engine::Node* _playButton = nullptr;
};

class LevelRetryDialog : public pro::Popup, public pro::ILocalized {
public:
    static LevelRetryDialog* create();
    static LevelRetryDialog* createWithLevel(Level* level);
    bool initWithLevel(Level* level);
    void setOnRetryListener(std::function<void()> listener);
    void onLanguageChanged() override;

protected:
    LevelRetryDialog() = default;
    Level* _level = nullptr;
    engine::Node* _closeButton = nullptr;
    engine::Node* _levelLabel = nullptr;
    engine::Node* _sloganLabel = nullptr;
    engine::Node* _contentLabel = nullptr;
    engine::Node* _retryButton = nullptr;
};

class LevelSuccessDialog : public pro::Popup, public pro::ILocalized {
public:
    static LevelSuccessDialog* create();
    static LevelSuccessDialog* createWithLevel(Level* level);
    bool initWithLevel(Level* level);
    void setOnRetryListener(std::function<void()> listener);
    void setOnContinueListener(std::function<void()> listener);
    void onLanguageChanged() override;

protected:
    LevelSuccessDialog() = default;
    Level* _level = nullptr;
    engine::Node* _closeButton = nullptr;
    engine::Node* _levelLabel = nullptr;
    engine::Node* _sloganLabel = nullptr;
    engine::Node* _scoreLabel = nullptr;
    engine::Node* _retryButton = nullptr;
    engine::Node* _continueButton = nullptr;
};
