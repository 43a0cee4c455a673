// GDPRDialog: asks a player in the European Economic Area to agree to personalised adverts.
//
// Built from "scene/GdprDlg.csb" with the check box "cb_agree" (in its row "row_agree", where
// it stands for the arrow keys), the privacy-policy button "btn_ppweb", the hint hand
// "img_hand", the accept button "btn_play" and the close button "btn_close". Ticking the box
// and accepting stores the acceptance (GDPRManager::acceptPolicy) and closes it; accepting
// without the tick plays the hand hint.
// The close button and the back key leave it without agreeing: closing is not consent, and
// nothing is stored. The policy button shows only when a privacy page is configured. Shown at
// z-order 20, at the end of loading (showIfNeeded) and after a withdrawal from the settings
// (withdrawConsent); both need a configured consent service.
#pragma once

#include "engine/core/Types.h"
#include "game/dialogs/Popup.h"

namespace engine {
class Button;
class CheckBox;
class Node;
}  // namespace engine

class GDPRDialog : public pro::Popup {
public:
    static constexpr const char* kLayoutFile = "scene/GdprDlg.csb";
    static constexpr int kZOrder = 20;

    // A new dialog, or null (with a log line) when its layout or a named child is missing.
    static GDPRDialog* create();

    // At the end of loading: shows the dialog over `scene` when the consent check placed the
    // player in the EEA and the policy is not accepted yet. True when it was shown.
    static bool showIfNeeded(engine::Node* scene);
    // Withdrawal from the settings: the acceptance is dropped and a new dialog is shown
    // over `parent` (the settings dialog's parent). True when it was shown; nothing happens
    // without a consent service.
    static bool withdrawConsent(engine::Node* parent);

    bool init() override;

    engine::CheckBox* _cbAgree = nullptr;
    engine::Button* _btnPpweb = nullptr;
    engine::Node* _imgHand = nullptr;
    engine::Button* _btnPlay = nullptr;
    engine::Node* _btnClose = nullptr;  // optional in the layout; back closes all the same

private:
    GDPRDialog() = default;
    void onPlay();
    void playHandHint();

    engine::Vec2 _handHome;  // where the hint starts and ends each time
};
