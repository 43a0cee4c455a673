// MapDialog: groups of 15 levels, their star counts and roads, the jump, and closing.
#include "game/dialogs/MapDialog.h"

#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/dialogs/DialogFixture.h"
#include "game/level/LevelBuilder.h"
#include "game/level/LevelManager.h"

namespace {

// Tests the level map on a pack of 100 levels, which SetUp loads because the map takes its size
// from the level manager. A test calls reach to record passed levels, opens the dialog, and uses
// landmarks to turn the scroll's child nodes into one record per group of levels. Progress has to
// be recorded before opening, since star counts, roads and button states are read from the dialog
// as it was built. The manager is a singleton, so TearDown destroys it.
class MapDialogTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // All 100 entries are the same text, so a level's number can come only from its place in
        // the pack.
        const std::string entry = LevelBuilder().json();
        ASSERT_TRUE(pro::LevelManager::getInstance()->loadFromText(
            LevelBuilder::pack(std::vector<std::string>(100, entry)), "test pack"));
    }
    void TearDown() override {
        pro::LevelManager::destroyInstance();
        DialogFixture::TearDown();
    }
    // Passes every level below topLevel and leaves topLevel itself open but unplayed. reach(16)
    // records levels 1 to 15 with stars cycling 2, 3, 1.
    void reach(int topLevel) {
        for (int level = 1; level < topLevel; ++level)
            data().onLevelPass(level, 100, level % 3 + 1);
    }
    engine::RefPtr<MapDialog> open() {
        engine::RefPtr<MapDialog> dialog = MapDialog::create();
        EXPECT_TRUE(dialog);
        dialog->show(scene, 3, nullptr);
        settle();
        return dialog;
    }
    // Landmark k's parts, found by position in the scroll's container.
    struct Landmark {
        engine::Node* button = nullptr;
        std::string stars;
        engine::Node* road = nullptr;
        engine::Node* number = nullptr;
    };
    // Sorts the container's children by kind, keeping their order, and then joins the k-th button,
    // road and number into one landmark. This works only while the dialog adds each kind in group
    // order.
    std::vector<Landmark> landmarks(MapDialog* dialog) {
        auto* scroll = dynamic_cast<engine::ScrollView*>(find(dialog, "scroll"));
        std::vector<Landmark> out;
        // The parts sit one level down, in the first child of the scroll's inner container.
        engine::Node* container = scroll->getInnerContainer()->getChildren().front();
        std::vector<engine::Node*> roads, navs, numbers;
        for (engine::Node* child : container->getChildren()) {
            // A road is known by its own name, the other two kinds by a named node found inside
            // them.
            if (child->getName() == "road")
                roads.push_back(child);
            else if (pro::ui::find(child, "btn_mapnav"))
                navs.push_back(child);
            else if (pro::ui::find(child, "lbl_last"))
                numbers.push_back(pro::ui::find(child, "lbl_last"));
        }
        for (size_t k = 0; k < navs.size(); ++k) {
            Landmark l;
            l.button = pro::ui::find(navs[k], "btn_mapnav");
            l.stars = pro::ui::getText(pro::ui::findPath(navs[k], "label_star/lbl_starnumber"));
            // The buttons decide how many landmarks there are. A missing road or number stays null
            // instead of reading past the end of its list.
            l.road = k < roads.size() ? roads[k] : nullptr;
            l.number = k < numbers.size() ? numbers[k] : nullptr;
            out.push_back(l);
        }
        return out;
    }
};

TEST_F(MapDialogTest, AHundredLevelsMakeSevenLandmarksTheLastOfTen) {
    reach(16);
    // Six full groups of 15 cover levels 1 to 90, so the seventh starts at 6 * 15 + 1 = 91 and
    // holds the last 10.
    auto groups = MapDialog::makeGroups(100, 16);
    ASSERT_EQ(groups.size(), 7u);
    EXPECT_EQ(groups[6].first, 91);
    EXPECT_EQ(groups[6].last, 100);
    EXPECT_EQ(groups[6].count, 10);

    auto dialog = open();
    auto marks = landmarks(dialog);
    ASSERT_EQ(marks.size(), 7u);
    // Levels 1 to 15 earned (level % 3 + 1) stars each: 5 levels each of 1, 2 and 3.
    EXPECT_EQ(marks[0].stars, "30 / 45");
    // The maximum is three stars a level: 15 * 3 = 45 for a full group and 10 * 3 = 30 for the
    // last one.
    EXPECT_EQ(marks[1].stars, "0 / 45") << "level 16 is open but not yet played";
    EXPECT_EQ(marks[6].stars, "0 / 30");
    EXPECT_EQ(pro::ui::getText(marks[6].number), "100");
    // The three digits of 100 are drawn smaller, at 0.9.
    EXPECT_FLOAT_EQ(marks[6].number->getScaleX(), 0.9f);
    EXPECT_FLOAT_EQ(marks[5].number->getScaleX(), 1.0f) << "90 is drawn at full size";
    // The digit in the frame name follows the group's state, 1 for the two open groups and 0 for
    // the locked third, while the letter alternates a, b, a.
    EXPECT_TRUE(showsFrame(marks[0].road, "images/mapnav/map_road_1a.png"));
    EXPECT_TRUE(showsFrame(marks[1].road, "images/mapnav/map_road_1b.png"));
    EXPECT_TRUE(showsFrame(marks[2].road, "images/mapnav/map_road_0a.png"));
    EXPECT_TRUE(pro::ui::isEnabled(marks[1].button));
    EXPECT_FALSE(pro::ui::isEnabled(marks[2].button));
    EXPECT_FALSE(pro::ui::isEnabled(marks[6].button));
}

TEST_F(MapDialogTest, TappingAnOpenLandmarkJumpsToItsFirstLevel) {
    reach(16);
    auto dialog = open();
    int shown = 0;
    dialog->onJumpCallback = [&](int level) { shown = level; };
    auto marks = landmarks(dialog);
    // The locked landmark is tried first, while the dialog is still open, since the jump that
    // follows closes it.
    click(marks[2].button);  // locked: nothing
    EXPECT_TRUE(isOpen(dialog));
    click(marks[1].button);
    EXPECT_FALSE(isOpen(dialog));
    EXPECT_EQ(shown, 16);
    // The jump also makes level 16 the manager's current level, besides telling the callback.
    ASSERT_TRUE(pro::LevelManager::getInstance()->getCurrentLevel());
    EXPECT_EQ(pro::LevelManager::getInstance()->getCurrentLevel()->number, 16);
}

TEST_F(MapDialogTest, ItSlidesInFromTheRightAndATouchOutsideOrTheBackKeyCloses) {
    auto dialog = MapDialog::create();
    // Without this reference the pointer could not be used after the tap has closed the dialog.
    engine::RefPtr<MapDialog> held = dialog;
    dialog->show(scene, 3, nullptr);
    // Read before any frame has run: the dialog starts one scene width, 720, to the right, and
    // settling brings it to 0.
    EXPECT_EQ(dialog->getPosition(), engine::Vec2(720, 0));
    settle();
    EXPECT_EQ(dialog->getPosition(), engine::Vec2(0, 0));
    tap(20, 600);  // the dimmed strip left of the list
    settle();
    EXPECT_FALSE(isOpen(dialog));

    auto again = open();
    key(engine::KeyCode::Back);
    settle();
    EXPECT_FALSE(isOpen(again));
}

}  // namespace
