// The shipped consent layout (scene/GdprDlg.csb) used by the real dialog: its widgets are
// of the kinds the dialog needs, sit where a finger reaches them, and the hint hand starts
// next to the check box it points at.
#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"
#include "game/bridge/GDPRDialog.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/OnlineSettings.h"
#include "game/dialogs/DialogFixture.h"

namespace {

class ConsentLayout : public DialogFixture {
protected:
    void TearDown() override {
        OnlineSettings::destroyInstance();
        GDPRManager::destroyInstance();
        DialogFixture::TearDown();
    }
};

}  // namespace

TEST_F(ConsentLayout, TheShippedDialogIsTickedAndAcceptedByTouch) {
    GDPRManager::undoAcceptPolicy();
    GDPRDialog* dialog = GDPRDialog::create();
    ASSERT_TRUE(dialog) << "scene/GdprDlg.csb builds the consent dialog";
    engine::RefPtr<GDPRDialog> held = dialog;
    dialog->show(scene, GDPRDialog::kZOrder, nullptr);
    settle();

    click(dialog->_btnPlay);
    ASSERT_TRUE(dialog->_imgHand->isVisible()) << "accepting without the tick shows the hand";
    const engine::Node* box = dialog->_cbAgree;
    const engine::Vec2 boxCentre = box->convertToWorldSpace(
        engine::Vec2(box->getContentSize().width / 2, box->getContentSize().height / 2));
    const engine::Vec2 hand =
        dialog->_imgHand->getParent()->convertToWorldSpace(dialog->_imgHand->getPosition());
    EXPECT_LT(hand.distance(boxCentre), 90.0f) << "the hand starts next to the check box";

    click(dialog->_cbAgree);
    EXPECT_TRUE(dialog->_cbAgree->isSelected()) << "a tap on the box ticks it";
    click(dialog->_btnPlay);
    EXPECT_FALSE(isOpen(dialog));
    EXPECT_TRUE(GDPRManager::isAcceptedPolicy());
}

TEST_F(ConsentLayout, TheShippedDialogsCloseButtonLeavesWithoutAgreeing) {
    GDPRManager::undoAcceptPolicy();
    engine::RefPtr<GDPRDialog> dialog = GDPRDialog::create();
    ASSERT_TRUE(dialog);
    dialog->show(scene, GDPRDialog::kZOrder, nullptr);
    settle();
    ASSERT_TRUE(dialog->_btnClose) << "the layout has a close button";
    click(dialog->_cbAgree);  // ticked, but not accepted
    click(dialog->_btnClose);
    EXPECT_FALSE(isOpen(dialog));
    EXPECT_FALSE(GDPRManager::isAcceptedPolicy()) << "closing is not consent, even ticked";
}
