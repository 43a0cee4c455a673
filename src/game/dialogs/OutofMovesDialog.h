// OutofMovesDialog: the level is lost unless the player buys five more moves.
//
// Opened by the in-level scene when the moves run out or the level fails. "btn_continue_1"
// buys 5 moves for 50 coins (or opens the shop on its coin tab over this dialog when the
// player has fewer), "btn_continue_2" asks the host for a rewarded video (tag 2; shown only
// when the host had one at the moment the dialog opened), and "btn_close" gives up (the quit
// listener); the back key does what the close button does. The texts say why the level is
// lost: the moves ran out, a butterfly escaped (its own panel), or no swap is left on the
// board. While open, the dialog shows the coin total and follows its changes; when it
// closes, the coin listener it replaced is put back.
//
// _instance is the open dialog (null when none); the host's tag-2 reward reaches it there.
//   auto* dlg = OutofMovesDialog::create();
//   if (dlg && dlg->initWithLevel(level, true)) { dlg->setOnContinueListener(...); ... }
#pragma once

#include <functional>
#include <string>

#include "game/dialogs/Popup.h"
#include "game/services/Localization.h"

class Level;

class OutofMovesDialog : public pro::Popup, public pro::ILocalized {
public:
    static constexpr int kMovesPrice = 50;
    static constexpr int kMovesGranted = 5;
    static constexpr int kVideoTag = 2;
    static constexpr float kCentreX = 360.0f;

    // Plain layer initialisation; initWithLevel() builds the dialog.
    static OutofMovesDialog* create();
    // create() and initWithLevel() in one; null when the layout cannot be loaded.
    static OutofMovesDialog* createWithLevel(Level* level, bool outOfMoves);
    ~OutofMovesDialog() override;

    // `outOfMoves` is accepted and not used: the panel follows the level's failure flags.
    virtual bool initWithLevel(Level* level, bool outOfMoves);
    void onLanguageChanged() override {}

    void setOnQuitListener(std::function<void()> listener);
    void setOnContinueListener(std::function<void(int)> listener) {
        _continueListener = std::move(listener);
    }
    // "btn_continue_1": 50 coins for 5 moves, or the shop on its coin tab.
    void buyMoves();
    // The host paid a tag-2 video: close and grant 5 moves.
    void onRewaredVideo();
    void setCoinText(const std::string& text);
    // "btn_close" and the back key: the level is given up (once, however often pressed).
    void giveUp();

    void onClose() override;
    void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

    static OutofMovesDialog* _instance;

protected:
    OutofMovesDialog() = default;
    void clearInstance();

    engine::Node* _coinLabel = nullptr;
    Level* _level = nullptr;
    engine::Node* _titleLabel = nullptr;
    engine::Node* _contentLabel = nullptr;
    engine::Node* _closeButton = nullptr;
    std::function<void(int)> _continueListener;
    std::function<void()> _quitListener;
    bool _givingUp = false;
    std::function<void(int)> _savedCoinListener;  // the listener in place before this dialog
    bool _coinListenerTaken = false;
};
