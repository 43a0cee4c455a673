// Every dialog of the game walked with the arrows alone, as a keyboard or controller player
// meets it on the real game: from the first focus up to the top, the down arrow meets every
// row of the dialog in order without skipping one, the up arrow meets them all again from
// the bottom, and left and right along each row reach each of its controls.
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e/DesktopControlsFixture.h"
#include "game/bridge/GDPRDialog.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/OnlineSettings.h"
#include "game/dialogs/OutofMovesDialog.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/level/Level.h"
#include "host/DemoHost.h"

namespace {

using namespace desktop_flow;

struct DialogCase;

class DialogArrows : public DesktopControlsFlow, public ::testing::WithParamInterface<DialogCase> {
public:
    // What the cases (below) use to open their dialogs.
    using DesktopControlsFlow::data;
    using DesktopControlsFlow::find;
    using DesktopControlsFlow::focusOn;
    using DesktopControlsFlow::keepDailyBonus;
    using DesktopControlsFlow::key;
    using DesktopControlsFlow::map;
    using DesktopControlsFlow::startLevel;
    using DesktopControlsFlow::step;
    using DesktopControlsFlow::topDialog;

    void TearDown() override {
        adverts.reset();
        DesktopControlsFlow::TearDown();
        OnlineSettings::destroyInstance();
        GDPRManager::destroyInstance();
    }
    // A consent service, and a privacy page when `policy` is set.
    void configureConsent(bool policy) {
        OnlineSettings* online = OnlineSettings::getInstance();
        ASSERT_TRUE(online->set(OnlineSettings::kConsentUrl, "http://127.0.0.1:9"));
        ASSERT_TRUE(online->set(OnlineSettings::kPublisherId, "pub-test"));
        if (policy) {
            ASSERT_TRUE(online->set(OnlineSettings::kPrivacyUrl, "https://example.org/privacy"));
        }
    }
    void toMap() {
        launch();
        goToMap();
    }
    // The map's header button `name`, clicked.
    void pressOnMap(const char* name) { tap(find(map(), name)); }
    // Settings, then "Privacy settings" (a consent service is configured, consent given).
    void openConsent(bool policy) {
        configureConsent(policy);
        GDPRManager::acceptPolicy();
        toMap();
        pressOnMap("btn_setting");
        ASSERT_TRUE(settledDialog());
        ASSERT_TRUE(focusOn(find(topDialog(), "btn_gdpr")));
        key(KeyCode::Enter);
        for (int i = 0; i < 120 && !dynamic_cast<GDPRDialog*>(topDialog()); ++i)
            step();
        ASSERT_TRUE(dynamic_cast<GDPRDialog*>(topDialog())) << "the consent dialog opens";
    }
    void runOutOfMoves() {
        game()->getBoard()->takeMoves(game()->getLevel()->remainMove - 1);
        ASSERT_TRUE(playMove());
        for (int i = 0; i < 60 * 20 && !OutofMovesDialog::_instance; ++i)
            step();
        ASSERT_TRUE(OutofMovesDialog::_instance) << "the last move opens the offer";
    }
    // The dialog in front once it has settled, or null.
    engine::Node* settledDialog() {
        for (int i = 0; i < 300; ++i) {
            engine::Node* dialog = topDialog();
            if (dialog && dialog->getNumberOfRunningActions() == 0) {
                step(30);
                return topDialog();
            }
            step();
        }
        return nullptr;
    }

    std::unique_ptr<host::DemoHost> adverts;  // a host with adverts, when a case makes one
};

struct DialogCase {
    const char* name;
    std::function<void(DialogArrows&)> open;  // from a fresh start to the dialog in front
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

// Where a control stands for the arrows, as a box (its row, or itself).
engine::Rect placeBox(const engine::Widget* w) {
    const engine::Node* area = w->navigationArea();
    return engine::FocusNavigator::worldBox(area ? area : w);
}

// The dialog's controls in rows, top to bottom: controls whose boxes share some height
// stand in one row.
std::vector<std::vector<engine::Widget*>> rowsOf(std::vector<engine::Widget*> controls) {
    std::sort(controls.begin(), controls.end(), [](engine::Widget* a, engine::Widget* b) {
        return placeBox(a).getMaxY() > placeBox(b).getMaxY();
    });
    std::vector<std::vector<engine::Widget*>> rows;
    float bottom = 0;
    for (engine::Widget* w : controls) {
        const engine::Rect box = placeBox(w);
        if (rows.empty() || box.getMaxY() <= bottom) {
            rows.push_back({w});
            bottom = box.getMinY();
        } else {
            rows.back().push_back(w);
            bottom = std::min(bottom, box.getMinY());
        }
    }
    return rows;
}

std::string nameOf(const engine::Node* node) {
    if (!node)
        return "nothing";
    std::string name = node->getName();
    for (const engine::Node* p = node->getParent(); p && name == "button"; p = p->getParent())
        if (!p->getName().empty())
            name = p->getName() + "/" + name;
    return name;
}

TEST_P(DialogArrows, DownAndUpWalkEveryRowAndLeftAndRightEveryControlOfARow) {
    GetParam().open(*this);
    if (HasFatalFailure())
        return;
    engine::Node* dialog = settledDialog();
    ASSERT_TRUE(dialog) << "the dialog opens";
    const std::vector<engine::Widget*> all =
        engine::FocusNavigator::candidates(director->getRunningScene());
    ASSERT_FALSE(all.empty());
    for (engine::Widget* w : all)
        ASSERT_TRUE(isUnder(dialog, w)) << nameOf(w) << " lies behind the dialog";
    const std::vector<std::vector<engine::Widget*>> rows = rowsOf(all);
    auto rowOf = [&](const engine::Widget* w) {
        for (size_t r = 0; r < rows.size(); ++r)
            if (std::find(rows[r].begin(), rows[r].end(), w) != rows[r].end())
                return int(r);
        return -1;
    };
    auto names = [&](const std::vector<int>& walk) {
        std::string text;
        for (int r : walk)
            text += " " + (r < 0 ? std::string("nothing") : nameOf(rows[size_t(r)].front()));
        return text;
    };
    std::set<engine::Widget*> met;
    auto press = [&](KeyCode arrow) {
        engine::Widget* before = controls->focusedWidget();
        key(arrow);
        met.insert(controls->focusedWidget());
        return controls->focusedWidget() != before;
    };
    // Presses `arrow` until the focus stops: the rows it stood in, each once.
    auto walk = [&](KeyCode arrow) {
        std::vector<int> seen{rowOf(controls->focusedWidget())};
        for (size_t i = 0; i < 2 * all.size() && press(arrow); ++i)
            if (rowOf(controls->focusedWidget()) != seen.back())
                seen.push_back(rowOf(controls->focusedWidget()));
        return seen;
    };

    press(KeyCode::Down);  // the first key shows the first focus
    ASSERT_TRUE(controls->focusedWidget()) << "the first key shows the focus";
    walk(KeyCode::Up);
    std::vector<int> topDown(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        topDown[r] = int(r);
    const std::vector<int> down = walk(KeyCode::Down);
    EXPECT_EQ(down, topDown) << "up to the top, then down, meets" << names(down) << " of"
                             << names(topDown);
    const std::vector<int> up = walk(KeyCode::Up);
    EXPECT_EQ(up, std::vector<int>(topDown.rbegin(), topDown.rend()))
        << "up from the bottom meets" << names(up) << " of" << names(topDown);

    // Down the rows again, along each row that holds more than one control.
    std::set<int> along;
    for (size_t i = 0; i <= 2 * rows.size(); ++i) {
        const int row = rowOf(controls->focusedWidget());
        if (row >= 0 && rows[size_t(row)].size() > 1 && along.insert(row).second) {
            for (KeyCode arrow : {KeyCode::Left, KeyCode::Right}) {
                for (size_t k = 0; k < all.size() && press(arrow); ++k)
                    if (rowOf(controls->focusedWidget()) != row) {
                        press(arrow == KeyCode::Left ? KeyCode::Right : KeyCode::Left);
                        break;
                    }
            }
        }
        if (!press(KeyCode::Down))
            break;
    }
    for (engine::Widget* w : all)
        EXPECT_TRUE(met.count(w)) << nameOf(w) << " is never reached with the arrows";
}

// Each dialog as the player opens it, with the set-ups that change what it holds.
const DialogCase kDialogs[] = {
    {"DailyBonusToClaim",
     [](DialogArrows& t) {
         t.keepDailyBonus = true;
         t.toMap();
     }},
    {"DailyBonusClaimed",
     [](DialogArrows& t) {
         t.toMap();
         t.pressOnMap("btn_dailydlg");
     }},
    {"Settings",
     [](DialogArrows& t) {
         t.toMap();
         t.pressOnMap("btn_setting");
     }},
    {"SettingsWithAConsentService",
     [](DialogArrows& t) {
         t.configureConsent(true);
         t.toMap();
         t.pressOnMap("btn_setting");
     }},
    {"Consent", [](DialogArrows& t) { t.openConsent(false); }},
    {"ConsentWithAPrivacyPage", [](DialogArrows& t) { t.openConsent(true); }},
    {"MapJumps",
     [](DialogArrows& t) {
         t.data()._topLevel = 20;
         t.toMap();
         t.pressOnMap("btn_map");
     }},
    {"ShopEnergy",
     [](DialogArrows& t) {
         t.toMap();
         t.pressOnMap("btn_heart");
     }},
    {"ShopCoins",
     [](DialogArrows& t) {
         t.toMap();
         t.pressOnMap("btn_coin");
     }},
    {"ShopCoinsWithAdverts",
     [](DialogArrows& t) {
         t.adverts = std::make_unique<host::DemoHost>();
         t.toMap();
         t.pressOnMap("btn_coin");
     }},
    {"ShopBoosters",
     [](DialogArrows& t) {
         t.toMap();
         t.pressOnMap("btn_store");
     }},
    {"LevelStart",
     [](DialogArrows& t) {
         t.data()._topLevel = 2;
         t.toMap();
         t.map()->onSelectLevelIndex(2);
     }},
    {"LevelWon",
     [](DialogArrows& t) {
         t.toMap();
         pro::LevelManager::getInstance()->setCurrentLevel(1);
         pro::LevelManager::getInstance()->getCurrentLevel()->forceSuccess = true;
         t.map()->showResultDlg();
     }},
    {"LevelLost",
     [](DialogArrows& t) {
         t.toMap();
         pro::LevelManager::getInstance()->setCurrentLevel(1);
         t.map()->showResultDlg();
     }},
    {"Rate",
     [](DialogArrows& t) {
         t.toMap();
         RateDialog::create()->show(t.map(), 10, nullptr);
     }},
    {"Share",
     [](DialogArrows& t) {
         t.toMap();
         ShareAppDialog::create()->show(t.map(), 10, nullptr);
     }},
    {"LeaveGame",
     [](DialogArrows& t) {
         t.toMap();
         ASSERT_TRUE(LeaveGameDialog::ask([] {}));
     }},
    {"Pause",
     [](DialogArrows& t) {
         t.startLevel();
         t.key(KeyCode::Back);
     }},
    {"QuitLevel",
     [](DialogArrows& t) {
         t.startLevel();
         t.key(KeyCode::Back);
         ASSERT_TRUE(t.settledDialog());
         ASSERT_TRUE(t.focusOn(t.find(t.topDialog(), "btn_quit")));
         t.key(KeyCode::Enter);
         t.step(60);
     }},
    {"OutOfMoves",
     [](DialogArrows& t) {
         t.startLevel();
         t.runOutOfMoves();
     }},
    {"OutOfMovesWithAdverts",
     [](DialogArrows& t) {
         t.adverts = std::make_unique<host::DemoHost>();
         t.startLevel();
         t.runOutOfMoves();
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogArrows, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
