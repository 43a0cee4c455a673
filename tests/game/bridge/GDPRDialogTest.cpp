// The consent dialog driven like a player: ticks, taps on accept, the hand hint, the privacy
// page, and the back key that leaves it without agreeing.
#include "game/bridge/GDPRDialog.h"

#include <fstream>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/GGBridge.h"
#include "game/bridge/OnlineSettings.h"
#include "game/dialogs/DialogFixture.h"

namespace {

// The dialog's layout: the four named children at known places on a 720 x 1280 root.
const char* kLayout = R"({
  "format": "gemlore-layout", "version": 1,
  "root": { "type": "Node", "name": "root", "size": [720, 1280], "children": [
    { "type": "Panel", "name": "frame", "size": [600, 700], "position": [60, 300], "children": [
      { "type": "CheckBox", "name": "cb_agree", "size": [60, 60], "position": [100, 300] },
      { "type": "Button", "name": "btn_ppweb", "size": [200, 60], "position": [300, 300] },
      { "type": "Sprite", "name": "img_hand", "size": [40, 40], "position": [400, 150] },
      { "type": "Button", "name": "btn_play", "size": [240, 90], "position": [300, 100] }
    ] }
  ] }
})";

// Gives each test a scene, a layout file in a temporary asset folder and a privacy address, and
// records the links the dialog asks the host to open. Tests tap and step frames through
// DialogFixture, then read the dialog's own widgets.
class GDPRDialogTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(_dir.path() + "assets/", true);
        writeLayout(kLayout);
        OnlineSettings::getInstance()->set(OnlineSettings::kPrivacyUrl,
                                           "https://example.test/privacy");
        // The lambda captures this fixture and takes the place of a real host, so opening a page
        // only adds an entry to `opened`.
        HostMethods::getInstance()->addVoidString(
            GGBridge::kCPControllerClass, "openGooglePlayApp",
            [this](const std::string& link) { opened.push_back(link); });
    }
    // The settings and the consent manager are singletons and would carry this test's addresses
    // and state into the next one.
    void TearDown() override {
        OnlineSettings::destroyInstance();
        GDPRManager::destroyInstance();
        DialogFixture::TearDown();
        engine::LayoutLoader::purgeCache();
    }
    void writeLayout(const std::string& text) {
        // Loaded layouts are cached, so without the purge a dialog created after a rewrite could
        // still be built from the previous text.
        engine::LayoutLoader::purgeCache();
        // A fatal check ends only this helper, not the test that called it.
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(
            text, _dir.path() + "assets/scene/GdprDlg.csb"));
    }
    // Creates and shows the dialog, then runs frames until it has settled. A function that returns
    // a value cannot use the fatal checks, so failure is passed on as null and each caller asserts
    // the result again.
    GDPRDialog* open() {
        GDPRDialog* dialog = GDPRDialog::create();
        EXPECT_TRUE(dialog);
        if (dialog)
            dialog->show(scene, GDPRDialog::kZOrder, nullptr);
        settle();
        return dialog;
    }
    // Taps the centre of a widget, wherever the layout put it.
    void tapOn(engine::Node* node) {
        // The centre in the widget's own coordinates, turned into scene coordinates for the tap.
        // For the 60 x 60 check box it is (30, 30) before the conversion.
        engine::Vec2 centre(node->getContentSize().width / 2, node->getContentSize().height / 2);
        engine::Vec2 p = node->convertToWorldSpace(centre);
        tap(p.x, p.y);
    }
    // Reads the dialog itself, so it must still be alive. Tests that ask after closing hold a
    // reference of their own.
    bool isOpen(GDPRDialog* dialog) { return dialog->getParent() == scene; }

    std::vector<std::string> opened;
};

}  // namespace

TEST_F(GDPRDialogTest, AcceptWithoutTheTickPlaysTheHandHintAndKeepsTheDialogOpen) {
    GDPRDialog* dialog = open();
    ASSERT_TRUE(dialog);
    engine::RefPtr<GDPRDialog> held = dialog;  // looked at after it has left the scene
    EXPECT_FALSE(dialog->_imgHand->isVisible());
    EXPECT_FALSE(dialog->_cbAgree->isSelected());
    // Remembered before the hint starts, because the hand must end exactly where it began.
    const engine::Vec2 home = dialog->_imgHand->getPosition();

    tapOn(dialog->_btnPlay);
    EXPECT_TRUE(dialog->_imgHand->isVisible()) << "the hand points at the check box";
    step(18);  // about 0.3 s (within a frame): the first nudge moved the hand by (5, -5)
    EXPECT_NEAR(dialog->_imgHand->getPosition().x, home.x + 5, 0.3);
    EXPECT_NEAR(dialog->_imgHand->getPosition().y, home.y - 5, 0.3);
    // These 180 frames and the 18 before them make 198, or 3.3 s at 60 frames a second, which is
    // three rounds of 1.1 s.
    step(60 * 3);  // three rounds of 1.1 s in all
    EXPECT_FALSE(dialog->_imgHand->isVisible()) << "the hint hides itself after three rounds";
    EXPECT_EQ(dialog->_imgHand->getPosition(), home);
    EXPECT_TRUE(isOpen(dialog));
    EXPECT_FALSE(GDPRManager::isAcceptedPolicy());

    // Back is pressed with the box still unticked. The dialog goes away, and the stored answer has
    // to stay as it was.
    key(engine::KeyCode::Back);
    settle();
    EXPECT_FALSE(isOpen(dialog)) << "back leaves the consent dialog";
    EXPECT_FALSE(GDPRManager::isAcceptedPolicy()) << "closing is not consent";
}

TEST_F(GDPRDialogTest, TickingAndAcceptingStoresTheConsentAndCloses) {
    GDPRDialog* dialog = open();
    ASSERT_TRUE(dialog);
    dialog->retain();  // kept to look at after it has left the scene
    // Accepting without the tick brings the hand out first, so that its hiding by the check box
    // can be seen.
    tapOn(dialog->_btnPlay);
    ASSERT_TRUE(dialog->_imgHand->isVisible());
    tapOn(dialog->_cbAgree);
    EXPECT_TRUE(dialog->_cbAgree->isSelected());
    EXPECT_FALSE(dialog->_imgHand->isVisible()) << "touching the check box hides the hand";

    tapOn(dialog->_btnPlay);
    settle();
    EXPECT_FALSE(isOpen(dialog));
    // Balances the retain above, and comes after the last look at the dialog, which may be
    // destroyed here.
    dialog->release();
    // Drops the values held in memory, so the check below passes only if the acceptance had
    // reached storage.
    engine::UserDefault::destroyInstance();  // a restart
    EXPECT_TRUE(GDPRManager::isAcceptedPolicy()) << "the acceptance was flushed";
}

// Opens the dialog twice, with and without a privacy address. The button's visibility is decided
// when the dialog is created, so the setting has to change before the second open().
TEST_F(GDPRDialogTest, ThePrivacyButtonOpensThePolicyPageAndIsOfferedOnlyWithOne) {
    GDPRDialog* dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->_btnPpweb->isVisible());
    tapOn(dialog->_btnPpweb);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.test/privacy"});
    // Reading the policy is not an answer: the dialog has to stay and wait for one.
    EXPECT_TRUE(isOpen(dialog));
    // The first dialog is closed and settled before the second opens, so the scene holds only one
    // at a time.
    dialog->close(nullptr);
    settle();

    OnlineSettings::destroyInstance();  // no privacy page configured
    dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->_btnPpweb->isVisible()) << "no button that leads nowhere";
}

// Walks through three states in turn: already accepted, no consent service configured, and service
// configured. Only in the last does withdrawing clear the acceptance and show the dialog again.
TEST_F(GDPRDialogTest, ShownAtStartOnlyWhenRequiredAndAgainAfterWithdrawal) {
    GDPRManager::acceptPolicy();  // accepted earlier: no request, no dialog
    EXPECT_FALSE(GDPRDialog::showIfNeeded(scene));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // A withdrawal that cannot be carried out must report false and leave the earlier acceptance
    // untouched.
    EXPECT_FALSE(GDPRDialog::withdrawConsent(scene)) << "no consent service: nothing to withdraw";
    EXPECT_TRUE(GDPRManager::isAcceptedPolicy());

    OnlineSettings* online = OnlineSettings::getInstance();
    // Both the service address and the publisher id are set before withdrawing. No reply from that
    // address is waited for or checked.
    ASSERT_TRUE(online->set(OnlineSettings::kConsentUrl, "http://127.0.0.1:9"));
    ASSERT_TRUE(online->set(OnlineSettings::kPublisherId, "pub-test"));

    EXPECT_TRUE(GDPRDialog::withdrawConsent(scene));
    EXPECT_FALSE(GDPRManager::isAcceptedPolicy());
    settle();
    // Fatal, since the next lines index the first child. Exactly one child also rules out a second
    // dialog.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_TRUE(dynamic_cast<GDPRDialog*>(scene->getChildren()[0]));
    EXPECT_EQ(scene->getChildren()[0]->getLocalZOrder(), GDPRDialog::kZOrder);
}

TEST_F(GDPRDialogTest, AMissingLayoutOrChildGivesNoDialogAndOneLine) {
    {
        engine::LogCapture log;
        // A valid layout with only the play button: it loads, but the search for the named
        // children fails at cb_agree, so create() gives null instead of a dialog with null
        // members.
        writeLayout(R"({"format": "gemlore-layout", "version": 1, "root": {"type": "Node",
            "children": [{"type": "Button", "name": "btn_play"}]}})");
        EXPECT_EQ(GDPRDialog::create(), nullptr);
        EXPECT_TRUE(log.contains("scene/GdprDlg.csb: no check box \"cb_agree\""));
    }
    engine::LogCapture log;
    // This text is no layout at all, so loading itself fails and a different message is due.
    writeLayout("not a layout");
    EXPECT_EQ(GDPRDialog::create(), nullptr);
    EXPECT_TRUE(log.contains("scene/GdprDlg.csb cannot be loaded; no consent dialog"));
}
