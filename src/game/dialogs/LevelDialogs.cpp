/*
 * Builds the start, retry and success dialogs of a level and the promotion table the last two
 * share. Each dialog is made in two stages: create() gives an empty layer, then initWithLevel
 * loads the layout, looks up its children by name, binds the close button and writes the caption
 * last. The listener setters bind to buttons found by initWithLevel, so they must come after it.
 * The Level is kept as a plain pointer and has to outlive the dialog. Building a result dialog
 * already has effects: both may request an advert, and the success dialog records the pass.
 */
#include "game/dialogs/LevelDialogs.h"

#include <cstdio>
#include <new>
#include <vector>

#include "engine/layout/Timeline.h"
#include "engine/render/Sprite.h"
#include "game/bridge/AdsControl.h"
#include "game/bridge/BlockLink.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/DialogUi.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/scenes/CsbButton.h"
#include "game/scenes/ScaledLayer.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"

namespace pro {

// The callback moves into the button's click listener and lives as long as that does. An empty
// callback is accepted and the tap then does nothing.
engine::Node* makePromotionButton(const std::string& imageName, const engine::Size& size,
                                  std::function<void()> onClick) {
    CsbButton* button = CsbButton::createWithCsb(imageName.c_str(), size);
    // The package's own text (its custom property) is not needed: the entry has the link.
    if (button)
        button->_clickListener = [onClick = std::move(onClick)](const std::string&) {
            if (onClick)
                onClick();
        };
    return button;
}

// Read again for each button, so a replacement takes effect at the next table built. If it is set
// to an empty function, no button is made and the table ends up hidden.
PromotionButtonFactory gPromotionButtonFactory = makePromotionButton;

// A table without ready links, or for a player below the level limit, is hidden and gives 0; a
// layout without the table also gives 0.
int buildPromotionTable(engine::Node* root) {
    constexpr int kPlaceholders = 4;
    constexpr int kLowestTopLevel = 30;  // below it the player sees no promotions
    engine::Node* table = ui::find(root, "image_bp_table");
    if (!table)
        return 0;
    if (GameData::getInstance()->_topLevel < kLowestTopLevel) {
        table->setVisible(false);
        return 0;
    }
    ScaledLayer::adjustNodeScale(table, ScaleMode::Fit);
    // Ready entries are gathered first so that they fill the placeholders from the front, without
    // gaps for those still not ready.
    std::vector<BlockLink> ready;
    for (const BlockLink& link : GGBridge::BlockLinker) {
        if (link.ready)
            ready.push_back(link);
    }
    if (ready.empty()) {
        table->setVisible(false);
        return 0;
    }
    // The placeholders are the table's first four children; copied first, since the
    // buttons join the same parent.
    std::vector<engine::Node*> placeholders;
    for (engine::Node* child : table->getChildren()) {
        if (static_cast<int>(placeholders.size()) == kPlaceholders)
            break;
        placeholders.push_back(child);
    }
    int built = 0;
    for (size_t i = 0; i < placeholders.size(); ++i) {
        engine::Node* placeholder = placeholders[i];
        // With two ready links, the third and fourth placeholders are hidden; with six, the last
        // two links are not used.
        if (i >= ready.size()) {
            placeholder->setVisible(false);
            continue;
        }
        const engine::Size size = placeholder->getContentSize();
        // A copy of its own, because the click comes long after `ready` has gone out of scope.
        const std::string link = ready[i].link;
        engine::Node* button =
            gPromotionButtonFactory
                ? gPromotionButtonFactory(ready[i].imageName,
                                          engine::Size(size.width - 15.0f, size.height - 15.0f),
                                          [link] { GGBridge::openGooglePlayApp(link.c_str()); })
                : nullptr;
        // A button that could not be made is not counted, and later links keep their own
        // placeholders instead of moving up.
        if (!button)
            continue;
        button->setPosition(placeholder->getPosition());
        button->setName("blocklinker");
        placeholder->getParent()->addChild(button);
        // The placeholder goes one step above the button, so it is drawn over it: a button at
        // order 0 puts its placeholder at 1.
        placeholder->setLocalZOrder(button->getLocalZOrder() + 1);
        ++built;
    }
    // Shows the table again if the layout had it hidden, and hides it when every button failed.
    table->setVisible(built > 0);
    return built;
}

}  // namespace pro

namespace {

// Loads `file` into `dialog` the way every level dialog does; null when it cannot.
engine::Node* attachLayout(pro::Popup* dialog, const char* file, engine::Timeline** timeline) {
    // The mask is set up before the file is loaded, so after a failed load the dialog is masked
    // but empty and should be dropped.
    dialog->initWithMask(true, engine::Color4B(0, 0, 0, 180));
    dialog->closeOnBackKey = true;
    pro::DialogLayout layout = pro::ui::loadLayout(file);
    if (!layout.root)
        return nullptr;
    addRootChild(dialog, layout.root);
    // Written only on success, and null for a layout without a timeline. The caller has to run it
    // on the root itself.
    if (timeline)
        *timeline = layout.timeline;
    return layout.root;
}

// Level 4 asks for nothing. From level 5 the delay is extraDelay plus a value between 0.3 and 0.8.
void requestInterstitial(int levelNumber, float extraDelay) {
    constexpr int kFirstLevelWithAds = 5;
    if (levelNumber >= kFirstLevelWithAds)
        AdsControl::delayFullAds(extraDelay + pro::Math::presentation().between(0.3f, 0.8f), 0);
}

}  // namespace

// ---- LevelStartDialog -----------------------------------------------------------------

LevelStartDialog* LevelStartDialog::create() {
    // Only the bare layer is initialised here. The null test comes first because the allocation
    // does not throw, and adopt then releases the object if init fails.
    auto* dialog = new (std::nothrow) LevelStartDialog();
    return pro::ui::adopt(dialog, dialog && dialog->Layer::init());
}

// On failure the dialog needs no release: create() has already handed it to autorelease, so
// returning null does not leak it.
LevelStartDialog* LevelStartDialog::createWithLevel(Level* level) {
    LevelStartDialog* dialog = create();
    return dialog && dialog->initWithLevel(level) ? dialog : nullptr;
}

bool LevelStartDialog::initWithLevel(Level* level) {
    // The level is read without a further null check, and assert does nothing in builds that
    // define NDEBUG, so callers must pass a real one.
    assert(level && "the level start dialog shows a level");
    _level = level;
    engine::Node* root = attachLayout(this, "scene/LevelStartDlg.csb", nullptr);
    if (!root)
        return false;
    _closeButton = pro::ui::find(root, "btn_close");
    pro::ui::bindClose(this, _closeButton);
    _levelLabel = pro::ui::find(root, "lbl_level");
    _playButton = pro::ui::find(root, "btn_play");
    pro::ui::setFirstFocus(_playButton);
    pro::ui::fillTargetSlots(root, level, pro::ui::TargetCounts::Required);
    // Shows the stars stored for this level: with 2, star1 and star2 are filled and star3 is
    // empty; with 0 all three are empty.
    const int stars = GameData::getInstance()->getLevelStar(level->number);
    for (int i = 1; i <= 3; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "star%d", i);
        pro::ui::setFrame(pro::ui::find(root, name), i <= stars ? "images/ui/dlg/starFilled.png"
                                                                : "images/ui/dlg/starEmpty.png");
    }
    // Comes after the lookups because it needs both the level and the label.
    onLanguageChanged();
    return true;
}

// Until this is called the play button has no click action. Called before initWithLevel it finds
// no button, and the listener is dropped without a message.
void LevelStartDialog::setOnPlayListener(std::function<void()> listener) {
    pro::ui::bindListener(this, _playButton, std::move(listener));
}

// The level is still null between create() and initWithLevel, and a language change in that time
// must do nothing.
void LevelStartDialog::onLanguageChanged() {
    if (_level)
        pro::ui::setText(_levelLabel, pro::ui::levelCaption(_level->number));
}

// ---- LevelRetryDialog -----------------------------------------------------------------

LevelRetryDialog* LevelRetryDialog::create() {
    auto* dialog = new (std::nothrow) LevelRetryDialog();
    return pro::ui::adopt(dialog, dialog && dialog->Layer::init());
}

LevelRetryDialog* LevelRetryDialog::createWithLevel(Level* level) {
    LevelRetryDialog* dialog = create();
    return dialog && dialog->initWithLevel(level) ? dialog : nullptr;
}

// Building the dialog is what triggers the advert request, so it should be built only when it is
// about to be shown.
bool LevelRetryDialog::initWithLevel(Level* level) {
    assert(level && "the level retry dialog shows a level");
    _level = level;
    engine::Node* root = attachLayout(this, "scene/LevelRetryDlg.csb", nullptr);
    if (!root)
        return false;
    _closeButton = pro::ui::find(root, "btn_close");
    pro::ui::bindClose(this, _closeButton);
    _levelLabel = pro::ui::find(root, "lbl_level");
    _sloganLabel = pro::ui::find(root, "lbl_slogan");
    _contentLabel = pro::ui::find(root, "lbl_content");
    _retryButton = pro::ui::find(root, "btn_retry");
    pro::ui::setFirstFocus(_retryButton);
    requestInterstitial(level->number, 0.0f);
    pro::buildPromotionTable(root);
    onLanguageChanged();
    return true;
}

// Binds the dialog's close and the listener to the retry button together, so the listener should
// not close the dialog again.
void LevelRetryDialog::setOnRetryListener(std::function<void()> listener) {
    pro::ui::bindListener(this, _retryButton, std::move(listener));
}

void LevelRetryDialog::onLanguageChanged() {
    if (_level)
        pro::ui::setText(_levelLabel, pro::ui::levelCaption(_level->number));
}

// ---- LevelSuccessDialog ---------------------------------------------------------------

LevelSuccessDialog* LevelSuccessDialog::create() {
    auto* dialog = new (std::nothrow) LevelSuccessDialog();
    return pro::ui::adopt(dialog, dialog && dialog->Layer::init());
}

LevelSuccessDialog* LevelSuccessDialog::createWithLevel(Level* level) {
    LevelSuccessDialog* dialog = create();
    return dialog && dialog->initWithLevel(level) ? dialog : nullptr;
}

bool LevelSuccessDialog::initWithLevel(Level* level) {
    assert(level && "the level success dialog shows a level");
    _level = level;
    // Starts as null because attachLayout leaves it alone when loading fails.
    engine::Timeline* timeline = nullptr;
    engine::Node* root = attachLayout(this, "scene/LevelSuccessDlg.csb", &timeline);
    if (!root)
        return false;
    _closeButton = pro::ui::find(root, "btn_close");
    pro::ui::bindClose(this, _closeButton);
    _levelLabel = pro::ui::find(root, "lbl_level");
    _sloganLabel = pro::ui::find(root, "lbl_slogan");
    _scoreLabel = pro::ui::find(root, "lbl_score");
    _retryButton = pro::ui::find(root, "btn_retry");
    _continueButton = pro::ui::find(root, "btn_continue");
    pro::ui::setFirstFocus(_continueButton);
    pro::ui::setText(_scoreLabel, pro::Util::getCommaString(level->score, ","));

    // Worked out once, so the animation, the stored result and the advert delay all use the same
    // number.
    const int stars = level->getStar();
    if (timeline) {
        // The timeline is run on the root first, which also keeps it alive; only then is the
        // animation for the result chosen, "star2" for two stars.
        root->runAction(timeline);
        char name[48];
        std::snprintf(name, sizeof name, "star%d", stars);
        timeline->play(name, false);
    }
    // Each call of initWithLevel that gets this far reports a pass, so it must run once per win.
    // It comes before the promotion table, whose level check then sees any change this makes to
    // the top level.
    GameData::getInstance()->onLevelPass(level->number, level->score, stars);
    // Each star adds 0.5 to give its animation time: three stars give a delay between 1.8 and 2.3.
    requestInterstitial(level->number, stars * 0.5f);
    pro::buildPromotionTable(root);
    onLanguageChanged();
    return true;
}

void LevelSuccessDialog::setOnRetryListener(std::function<void()> listener) {
    pro::ui::bindListener(this, _retryButton, std::move(listener));
}

// Retry and continue are bound separately, and either one closes the dialog before its own
// listener runs.
void LevelSuccessDialog::setOnContinueListener(std::function<void()> listener) {
    pro::ui::bindListener(this, _continueButton, std::move(listener));
}

// Only the caption is rewritten; the score is set once, while the dialog is built.
void LevelSuccessDialog::onLanguageChanged() {
    if (_level)
        pro::ui::setText(_levelLabel, pro::ui::levelCaption(_level->number));
}
