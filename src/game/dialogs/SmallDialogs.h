// The small dialogs of the map and the level: SettingsDialog (volumes, full screen, the
// idle hint, language, exit, consent, privacy policy; a column of rows of which it shows
// only those that apply), RateDialog and ShareAppDialog (ask the host to rate or share the app),
// TutorialDialog (a full-screen explanation the player taps through), GamePauseDialog
// (targets, volumes, resume, quit), LevelQuitDialog (confirm leaving the level) and
// LeaveGameDialog (confirm leaving the game, where the system cannot ask).
//
// All are owned by the scene graph once shown. The volume sliders change the sound
// settings in memory only; the settings are saved by the sound switches.
#pragma once

#include <functional>

#include "game/dialogs/Popup.h"
#include "game/services/Localization.h"

class Level;
namespace engine {
class CheckBox;
}

class SettingsDialog : public pro::Popup, public pro::ILocalized {
public:
    static constexpr int kConsentZOrder = 20;
    // Room in the panel above the first row (the ribbon) and below the last.
    static constexpr float kTopRoom = 90.0f;
    static constexpr float kBottomRoom = 40.0f;

    static SettingsDialog* create();
    bool init() override;
    // Keeps the full-screen box in step with the window (F11 works while it is open).
    void update(float dt) override;
    void setOnQuitListener(std::function<void()> listener);
    // Names the current language on its button.
    void onLanguageChanged() override;
    // "btn_language": the next language the game has, at once (every text on screen
    // follows: Localization::changeLanguage).
    void nextLanguage();

    // Opens a fresh consent dialog over `parent` at z-order `z`; set by whoever owns the
    // consent dialog. Without it withdrawing consent only closes the settings.
    static std::function<void(engine::Node* parent, int z)> showConsentDialog;

protected:
    SettingsDialog() = default;
    // "btn_gdpr": closes, withdraws consent and asks again over the map.
    void withdrawConsent();
    static void setRowVisible(engine::Node* root, const char* row, bool visible);

    engine::Node* _titleLabel = nullptr;
    engine::Node* _soundSlider = nullptr;
    engine::Node* _musicSlider = nullptr;
    engine::Node* _exitButton = nullptr;
    engine::Node* _gdprButton = nullptr;
    engine::Node* _privacyButton = nullptr;
    engine::Node* _languageButton = nullptr;
    engine::CheckBox* _fullscreenBox = nullptr;
    engine::CheckBox* _hintBox = nullptr;
};

// Built by the constructor; the caller runs the layer initialisation (create() does both).
class RateDialog : public pro::Popup {
public:
    static RateDialog* create();
    bool init() override;

protected:
    RateDialog() = default;
};

class ShareAppDialog : public pro::Popup {
public:
    static ShareAppDialog* create();
    bool init() override;

protected:
    ShareAppDialog() = default;
};

// Type 1 (level 115) explains the clouds in four texts; type 2 (level 374) shows an
// animation of the blackhole. Every touch anywhere advances, and so do Enter and Space (a
// controller's A) for a player without a pointer; the last one closes. Back does not. It
// does not move: it appears and goes in place.
class TutorialDialog : public pro::Popup, public pro::ILocalized {
public:
    static constexpr int kStepCount = 4;
    static const char* const szTutorialTexts[kStepCount];

    static TutorialDialog* create();
    static TutorialDialog* createWithType(int type);
    virtual bool initWithType(int type);
    void nextStep();
    void onLanguageChanged() override;
    int getStep() const { return _step; }

    void onBeforeShow() override {}
    void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
    engine::FiniteTimeAction* getDefaultShowAction() override;
    engine::FiniteTimeAction* getDefaultCloseAction() override;

protected:
    TutorialDialog() = default;
    int _step = 1;
    engine::Node* _textLabel = nullptr;
    int _type = 1;
};

class GamePauseDialog : public pro::Popup, public pro::ILocalized {
public:
    static GamePauseDialog* create();
    static GamePauseDialog* createWithLevel(Level* level);
    virtual bool initWithLevel(Level* level);
    void setOnQuitListener(std::function<void()> listener);
    void onLanguageChanged() override;

protected:
    GamePauseDialog() = default;
    Level* _level = nullptr;
    engine::Node* _levelLabel = nullptr;
    engine::Node* _soundSlider = nullptr;
    engine::Node* _musicSlider = nullptr;
    engine::Node* _closeButton = nullptr;
    engine::Node* _quitButton = nullptr;
    engine::Node* _resumeButton = nullptr;
};

class LevelQuitDialog : public pro::Popup, public pro::ILocalized {
public:
    static LevelQuitDialog* create();
    bool init() override;
    void setOnQuitListener(std::function<void()> listener);
    void onLanguageChanged() override {}

protected:
    LevelQuitDialog() = default;
    engine::Node* _closeButton = nullptr;
    engine::Node* _titleLabel = nullptr;
    engine::Node* _textLabel = nullptr;
    engine::Node* _quitButton = nullptr;
};

// "Do you want to leave the game?" in the game's own look (the quit dialog's layout, the exit
// texts): the desktop asks with the system's message box, which some desktops cannot show
// (SDL's X11 box needs the X server's core fonts, its Wayland box the zenity program). The
// close button and back stay; "Leave" calls the listener.
class LeaveGameDialog : public LevelQuitDialog {
public:
    static LeaveGameDialog* create();
    bool init() override;
    void onLanguageChanged() override;
    // Shows one over the running scene, in front of its dialogs; false when there is no
    // scene or the layout cannot be read.
    static bool ask(std::function<void()> leave);
    static constexpr int kZOrder = 1000;

protected:
    LeaveGameDialog() = default;
};
