/*
 * Builds the small popups of the map and the level from layout files. The factories allocate a
 * dialog and pass it to adopt() with the result of its initialisation; that step loads the layout,
 * looks nodes up by name and binds their listeners, and reports false when the layout cannot be
 * read. Dialogs with a quit button first bind it to an empty listener, and the caller hands in the
 * real one through setOnQuitListener(). Texts that follow the language are written by
 * onLanguageChanged(), which initialisation also calls for the first fill. Volumes, the idle hint
 * and consent belong to shared services, which the listeners change directly.
 */
#include "game/dialogs/SmallDialogs.h"

#include <cassert>
#include <new>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/layout/Timeline.h"
#include "engine/platform/Window.h"
#include "engine/ui/Widgets.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/DialogUi.h"
#include "game/level/Level.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/ScaledLayer.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"
#include "game/services/Localization.h"
#include "game/services/SoundManager.h"

namespace {

// Mask, back key and layout, the way the dialogs all start; the layout root or null.
engine::Node* attachLayout(pro::Popup* dialog, const char* file, bool closeOnBack,
                           const engine::Color4B& mask = engine::Color4B(0, 0, 0, 180),
                           engine::Timeline** timeline = nullptr) {
    dialog->initWithMask(true, mask);
    dialog->closeOnBackKey = closeOnBack;
    pro::DialogLayout layout = pro::ui::loadLayout(file);
    // On null the callers make their own initialisation fail before they look up a node. The
    // caller's timeline pointer is then left as it was, so it has to start out as null.
    if (!layout.root)
        return nullptr;
    addRootChild(dialog, layout.root);
    if (timeline)
        *timeline = layout.timeline;
    return layout.root;
}

// A volume is saved when its slider is let go, not at every step of the drag.
void bindVolumeSliders(engine::Node* sound, engine::Node* music) {
    pro::ui::bindVolumeSlider(
        sound, pro::SoundManager::_effectsVolume,
        [](float v) { pro::SoundManager::setEffectsVolume(v); }, pro::SoundManager::saveSettings);
    pro::ui::bindVolumeSlider(
        music, pro::SoundManager::_bgMusicVolume,
        [](float v) { pro::SoundManager::setBgMusicVolume(v); }, pro::SoundManager::saveSettings);
}

// Plays the layout's whole timeline once from frame 0 on `root`.
void playOnce(engine::Node* root, engine::Timeline* timeline) {
    if (!timeline)
        return;
    // The timeline is itself an action: the root has to run it for its frames to advance. The
    // false below means that it does not loop.
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, false);
}

}  // namespace

// ---- SettingsDialog -------------------------------------------------------------------

std::function<void(engine::Node*, int)> SettingsDialog::showConsentDialog;

SettingsDialog* SettingsDialog::create() {
    // With nothrow a failed allocation gives null instead of an exception, and the && then keeps
    // init() from being called on it. The other factories here work the same way.
    auto* dialog = new (std::nothrow) SettingsDialog();
    return pro::ui::adopt(dialog, dialog && dialog->init());
}

bool SettingsDialog::init() {
    engine::Node* root = attachLayout(this, "scene/SettingsDlg.csb", true);
    if (!root)
        return false;
    _titleLabel = pro::ui::find(root, "lbl_title");
    _soundSlider = pro::ui::find(root, "slider_sound");
    _musicSlider = pro::ui::find(root, "slider_music");
    bindVolumeSliders(_soundSlider, _musicSlider);
    pro::ui::bindClose(this, pro::ui::find(root, "btn_close"));
    _exitButton = pro::ui::find(root, "btn_exit");
    // Has to follow the lookup of _exitButton, because setOnQuitListener() binds whatever that
    // member holds at the time of the call.
    setOnQuitListener(nullptr);
    _gdprButton = pro::ui::find(root, "btn_gdpr");
    pro::ui::onClickPulse(_gdprButton, [this] { withdrawConsent(); });
    _privacyButton = pro::ui::find(root, "btn_ppweb");
    pro::ui::onClickPulse(_privacyButton, [] {
        // The address is asked for at the click rather than captured when the dialog is built.
        // Even if it comes back as a temporary string, it lives until the call has returned, so
        // the pointer from c_str() holds long enough.
        GGBridge::openGooglePlayApp(GDPRManager::getPrivacyPolicyUrl().c_str());
    });
    _languageButton = pro::ui::find(root, "btn_language");
    pro::ui::onClickPulse(_languageButton, [this] { nextLanguage(); });
    // With one table there is nothing to choose.
    setRowVisible(root, "row_language",
                  pro::Localization::getInstance()->getLanguages().size() >= 2);
    // Only what this set-up does is offered: no consent screen without a consent service,
    // no policy link that leads nowhere, no full-screen switch without a window to switch.
    setRowVisible(root, "row_gdpr", GDPRManager::isConsentServiceConfigured());
    setRowVisible(root, "row_ppweb", !GDPRManager::getPrivacyPolicyUrl().empty());
    engine::Window* window = engine::Window::current();
    // The window can be null. A true canSwitch therefore also proves that there is one, which is
    // why the code below uses the pointer under canSwitch without a second test.
    const bool canSwitch = window && window->canSwitchFullscreen();
    setRowVisible(root, "row_fullscreen", canSwitch);
    // No exit where the game cannot quit (a web page: the browser closes its tab).
    setRowVisible(root, "row_exit", GameApplication::options().quitOffered);
    _fullscreenBox = dynamic_cast<engine::CheckBox*>(pro::ui::find(root, "cb_fullscreen"));
    if (_fullscreenBox && canSwitch) {
        _fullscreenBox->setSelected(window->isFullscreen());
        // The listener captures nothing and asks for the current window at each click, so it does
        // not depend on the pointer seen while the dialog was built.
        _fullscreenBox->addEventListener([](engine::Ref*, engine::CheckBox::EventType type) {
            pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
            if (engine::Window* w = engine::Window::current())
                w->setFullscreen(type == engine::CheckBox::EventType::Selected);
        });
        scheduleUpdate();  // F11 switches too while the dialog is open
    }
    _hintBox = dynamic_cast<engine::CheckBox*>(pro::ui::find(root, "cb_hint"));
    if (_hintBox) {
        // The box starts from the stored setting, and a click writes straight back to GameData, so
        // closing the dialog has nothing left to apply.
        _hintBox->setSelected(GameData::getInstance()->isIdleHintOn());
        _hintBox->addEventListener([](engine::Ref*, engine::CheckBox::EventType type) {
            pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
            GameData::getInstance()->setIdleHintOn(type == engine::CheckBox::EventType::Selected);
        });
    }
    engine::Node* column = pro::ui::find(root, "column");
    // Comes after all the setRowVisible() calls, so that which rows are shown is settled before
    // the column is laid out.
    pro::ui::stackColumn(pro::ui::find(root, "panel"), pro::ui::find(root, "header"), column,
                         640.0f, kTopRoom, kBottomRoom);
    // Up and down walk the column row by row: a control alone in its row stands where the
    // row stands (the check boxes sit at the left, the language button at the right, and
    // by their own places the arrows went from the sliders past both boxes).
    if (column) {
        for (engine::Node* row : column->getChildren()) {
            std::vector<engine::Widget*> controls;
            for (engine::Node* child : row->getChildren())
                if (auto* w = dynamic_cast<engine::Widget*>(child); w && w->isTouchEnabled())
                    controls.push_back(w);
            // A row with several controls is left alone: giving each of them the whole row as its
            // area would make them indistinguishable by place.
            if (controls.size() == 1)
                controls.front()->setNavigationArea(row);
        }
    }
    onLanguageChanged();
    return true;
}

void SettingsDialog::setRowVisible(engine::Node* root, const char* row, bool visible) {
    // A row that the layout does not have is skipped, so one call serves layouts with and without
    // it.
    if (engine::Node* node = pro::ui::find(root, row))
        node->setVisible(visible);
}

void SettingsDialog::update(float dt) {
    (void)dt;
    engine::Window* window = engine::Window::current();
    // Runs only if init() scheduled it, which takes both the check box and a window that can
    // switch. The box is written only when it differs from the window, so in most frames nothing
    // is touched.
    if (_fullscreenBox && window && _fullscreenBox->isSelected() != window->isFullscreen())
        _fullscreenBox->setSelected(window->isFullscreen());
}

void SettingsDialog::onLanguageChanged() {
    // Shows the language's own name from its table entry, not a translated text.
    pro::ui::setText(_languageButton, pro::Localization::getInstance()->getCurrentLanguage().name);
}

void SettingsDialog::nextLanguage() {
    pro::Localization* texts = pro::Localization::getInstance();
    const std::vector<pro::LanguageInfo>& languages = texts->getLanguages();
    if (languages.size() < 2)
        return;
    size_t next = 0;
    for (size_t i = 0; i < languages.size(); ++i) {
        // Steps to the entry after the current one and wraps at the end: with three languages and
        // the last one current, (2 + 1) % 3 gives 0. If no entry has the current code, next stays
        // 0 and the first language is chosen.
        if (languages[i].code == texts->getLanguageCode())
            next = (i + 1) % languages.size();
    }
    texts->changeLanguage(languages[next].code);
}

void SettingsDialog::setOnQuitListener(std::function<void()> listener) {
    pro::ui::bindListener(this, _exitButton, std::move(listener));
}

void SettingsDialog::withdrawConsent() {
    // The parent is read before close(), while the dialog is still attached to it. After close()
    // only this local and static members are used, so the rest does not rely on the dialog still
    // being in the scene. Consent is withdrawn before the new question is shown, and without a
    // parent or a callback no question follows.
    engine::Node* parent = getParent();
    close(nullptr);
    GDPRManager::undoAcceptPolicy();
    if (parent && showConsentDialog)
        showConsentDialog(parent, kConsentZOrder);
}

// ---- RateDialog and ShareAppDialog ----------------------------------------------------

RateDialog* RateDialog::create() {
    auto* dialog = new (std::nothrow) RateDialog();
    return pro::ui::adopt(dialog, dialog && dialog->init());
}

bool RateDialog::init() {
    engine::Timeline* timeline = nullptr;
    engine::Node* root =
        attachLayout(this, "scene/RateDlg.csb", true, engine::Color4B(0, 0, 0, 180), &timeline);
    if (!root)
        return false;
    playOnce(root, timeline);
    pro::ui::onClick(pro::ui::find(root, "btn_rate"), [this] {
        // The click is recorded before the host is called, and no result is awaited: it counts as
        // answered whatever the player then does. The close button records nothing.
        GameData::getInstance()->clickRateOk();
        GGBridge::rateApp();
        close(nullptr);
    });
    pro::ui::onClick(pro::ui::find(root, "btn_close"), [this] { close(nullptr); });
    return true;
}

ShareAppDialog* ShareAppDialog::create() {
    auto* dialog = new (std::nothrow) ShareAppDialog();
    return pro::ui::adopt(dialog, dialog && dialog->init());
}

bool ShareAppDialog::init() {
    engine::Timeline* timeline = nullptr;
    engine::Node* root =
        attachLayout(this, "scene/ShareAppDlg.csb", true, engine::Color4B(0, 0, 0, 180), &timeline);
    if (!root)
        return false;
    playOnce(root, timeline);
    pro::ui::onClick(pro::ui::find(root, "btn_share"), [this] {
        // As with rating, the share is noted when the button is pressed, not when the host reports
        // that something was shared.
        GameData::getInstance()->setShareAppDays();
        GGBridge::shareThisApp("");
        close(nullptr);
    });
    pro::ui::onClick(pro::ui::find(root, "btn_close"), [this] { close(nullptr); });
    return true;
}

// ---- TutorialDialog -------------------------------------------------------------------

// The text keys of the cloud tutorial's steps.
const char* const TutorialDialog::szTutorialTexts[kStepCount] = {
    "tutorial_cloud1",
    "tutorial_cloud2",
    "tutorial_cloud3",
    "tutorial_cloud4",
};

TutorialDialog* TutorialDialog::create() {
    auto* dialog = new (std::nothrow) TutorialDialog();
    // The qualified call runs the plain layer initialisation without virtual dispatch. No layout
    // is loaded until initWithType(), so a dialog from create() alone is not ready to show.
    return pro::ui::adopt(dialog, dialog && dialog->Layer::init());
}

TutorialDialog* TutorialDialog::createWithType(int type) {
    TutorialDialog* dialog = create();
    // A dialog whose initWithType() fails is not deleted here, because create() has already handed
    // it to adopt().
    return dialog && dialog->initWithType(type) ? dialog : nullptr;
}

bool TutorialDialog::initWithType(int type) {
    initWithMask(true, engine::Color4B(0, 0, 0, 150));
    closeOnBackKey = false;
    closeOnTouchOutside = false;
    // Taps are taken by this rectangle and lead to nextStep(). Closing by back key or by a touch
    // outside is switched off above, so that a player cannot leave in the middle of the texts that
    // way.
    touchRect = engine::Rect(0, 0, 720, 1280);
    touchRectEnabled = true;
    onTouchRectCallback = [this] { nextStep(); };
    // Step and type are set before onLanguageChanged() runs below, which reads both to choose the
    // text.
    _step = 1;
    _type = type;
    pro::DialogLayout layout =
        pro::ui::loadLayout(type == 1 ? "scene/TutorialDlg.csb" : "scene/TutorialDlg1.csb");
    if (!layout.root)
        return false;
    // Only the other type is animated, in a loop, until a tap closes it. Type 1 changes its text
    // instead.
    if (type != 1 && layout.timeline) {
        layout.root->runAction(layout.timeline);
        layout.timeline->play("animation0", true);
    }
    addRootChild(this, layout.root);
    _textLabel = pro::ui::find(layout.root, "lbl_text");
    onLanguageChanged();
    return true;
}

void TutorialDialog::onLanguageChanged() {
    // Steps count from 1 and the table from 0, so step 4 reads entry 3; the range test keeps the
    // index inside the table. For other types the label keeps the text of the layout.
    if (_type == 1 && _step >= 1 && _step <= kStepCount)
        pro::ui::setText(_textLabel,
                         pro::Localization::getInstance()->format(szTutorialTexts[_step - 1]));
}

void TutorialDialog::nextStep() {
    // For type 1 the first three taps lead from step 1 to 2, 3 and 4, and the fourth closes. Any
    // other type closes at the first tap.
    if (_type == 1 && _step <= kStepCount - 1) {
        ++_step;
        onLanguageChanged();
    } else {
        close(nullptr);
    }
}

void TutorialDialog::onKeyReleased(engine::KeyCode key, engine::Event* event) {
    // It has no buttons: the keys that press one go on instead.
    if (key == engine::KeyCode::Enter || key == engine::KeyCode::Space)
        nextStep();
    // Passed on for every key, including the two handled above, so the popup's own key handling
    // still runs.
    pro::Popup::onKeyReleased(key, event);
}

engine::FiniteTimeAction* TutorialDialog::getDefaultShowAction() {
    // Show and Hide take no time, which replaces the popup's usual movement.
    return engine::Show::create();
}

engine::FiniteTimeAction* TutorialDialog::getDefaultCloseAction() {
    return engine::Hide::create();
}

// ---- GamePauseDialog ------------------------------------------------------------------

GamePauseDialog* GamePauseDialog::create() {
    auto* dialog = new (std::nothrow) GamePauseDialog();
    return pro::ui::adopt(dialog, dialog && dialog->Layer::init());
}

GamePauseDialog* GamePauseDialog::createWithLevel(Level* level) {
    GamePauseDialog* dialog = create();
    return dialog && dialog->initWithLevel(level) ? dialog : nullptr;
}

bool GamePauseDialog::initWithLevel(Level* level) {
    // The level is required, and the assert checks that only in builds that keep asserts. The
    // pointer is borrowed, not owned: the level has to outlive the dialog, because a later change
    // of language reads its number again.
    assert(level && "the pause dialog shows a level");
    _level = level;
    engine::Node* root = attachLayout(this, "scene/GamePauseDlg.csb", true);
    if (!root)
        return false;
    _levelLabel = pro::ui::find(root, "lbl_level");
    pro::ui::fillTargetSlots(root, level, pro::ui::TargetCounts::Progress);
    _soundSlider = pro::ui::find(root, "slider_sound");
    _musicSlider = pro::ui::find(root, "slider_music");
    bindVolumeSliders(_soundSlider, _musicSlider);
    _closeButton = pro::ui::find(root, "btn_close");
    pro::ui::bindClose(this, _closeButton);
    // Resume and close do the same thing, both only closing the dialog. Resume also gets the first
    // focus, so a player on keys or a controller starts on it rather than on quit.
    _resumeButton = pro::ui::find(root, "btn_resume");
    pro::ui::setFirstFocus(_resumeButton);
    pro::ui::bindClose(this, _resumeButton);
    _quitButton = pro::ui::find(root, "btn_quit");
    setOnQuitListener(nullptr);
    onLanguageChanged();
    return true;
}

void GamePauseDialog::setOnQuitListener(std::function<void()> listener) {
    pro::ui::bindListener(this, _quitButton, std::move(listener));
}

void GamePauseDialog::onLanguageChanged() {
    // The level is null until initWithLevel() has stored it, so a call before that changes
    // nothing.
    if (_level)
        pro::ui::setText(_levelLabel, pro::ui::levelCaption(_level->number));
}

// ---- LevelQuitDialog ------------------------------------------------------------------

LevelQuitDialog* LevelQuitDialog::create() {
    auto* dialog = new (std::nothrow) LevelQuitDialog();
    return pro::ui::adopt(dialog, dialog && dialog->init());
}

bool LevelQuitDialog::init() {
    engine::Node* root = attachLayout(this, "scene/LevelQuitDlg.csb", true);
    if (!root)
        return false;
    _closeButton = pro::ui::find(root, "btn_close");
    pro::ui::bindClose(this, _closeButton);
    _titleLabel = pro::ui::find(root, "lbl_title");
    _textLabel = pro::ui::find(root, "lbl_text");
    _quitButton = pro::ui::find(root, "btn_quit");
    setOnQuitListener(nullptr);
    // A virtual call: it does nothing in this class but fills the texts in LeaveGameDialog. The
    // labels and the button therefore have to be looked up before it.
    onLanguageChanged();
    return true;
}

void LevelQuitDialog::setOnQuitListener(std::function<void()> listener) {
    pro::ui::bindListener(this, _quitButton, std::move(listener));
}

// ---- LeaveGameDialog ------------------------------------------------------------------

LeaveGameDialog* LeaveGameDialog::create() {
    auto* dialog = new (std::nothrow) LeaveGameDialog();
    return pro::ui::adopt(dialog, dialog && dialog->init());
}

bool LeaveGameDialog::init() {
    if (!LevelQuitDialog::init())
        return false;
    // Searches from the dialog itself, since the layout root is a local of the base init() and is
    // not kept. A layout without the icon is accepted.
    if (engine::Node* heart = pro::ui::find(this, "icon"))
        heart->setVisible(false);  // a level's life is not at stake
    onLanguageChanged();
    return true;
}

void LeaveGameDialog::onLanguageChanged() {
    pro::Localization* texts = pro::Localization::getInstance();
    pro::ui::setText(_titleLabel, texts->getString("settings_exit"));
    pro::ui::setText(_textLabel, texts->getString("exit_question"));
    pro::ui::setText(_quitButton, texts->getString("exit_leave"));
}

bool LeaveGameDialog::ask(std::function<void()> leave) {
    // Without a director or a running scene there is nothing to attach to. The false tells the
    // caller that no question was shown and that leave will not be called.
    engine::Director* director = engine::Director::peekInstance();
    engine::Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene)
        return false;
    LeaveGameDialog* dialog = create();
    if (!dialog)
        return false;
    // The listener is bound before show(), so the button never appears on screen with only the
    // empty one from init().
    dialog->setOnQuitListener(std::move(leave));
    dialog->show(scene, kZOrder, nullptr);
    return true;
}
