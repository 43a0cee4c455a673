// The lessons of new ideas: every one loads in both languages, and taps, keys and the
// controller's buttons go through its cards.
#include "game/dialogs/LessonDialog.h"

#include <set>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Log.h"
#include "game/dialogs/DialogFixture.h"
#include "game/services/Localization.h"

namespace {

// Opens lesson dialogs from the lesson table, drives them with taps and keys, and compares what
// the scene shows with the dialog's own step. open() looks a lesson up by id, builds it with
// createFor, hooks the close callback and shows it; shownCard() then reads the visible picture and
// checks the text that belongs to it. The close callback adds to closed in the fixture, so a test
// that opens several dialogs sets it back to 0 before each one.
class LessonDialogTest : public DialogFixture {
protected:
    engine::RefPtr<LessonDialog> open(const char* id) {
        const Lesson* lesson = nullptr;
        for (const Lesson& l : allLessons())
            if (std::string(l.id) == id)
                lesson = &l;
        // These are EXPECT and not ASSERT because ASSERT returns without a value and can't be used
        // in a function that returns one. A failure therefore gives the caller a null dialog,
        // which it has to check before use.
        EXPECT_TRUE(lesson) << id;
        engine::RefPtr<LessonDialog> dialog = lesson ? LessonDialog::createFor(*lesson) : nullptr;
        EXPECT_TRUE(dialog) << id << ": its layout loads";
        if (dialog) {
            dialog->onCloseCallback = [this] { ++closed; };
            dialog->show(scene, 5, nullptr);
            settle();
        }
        return dialog;
    }
    // The card on show: the one picture visible, and its text.
    int shownCard(LessonDialog* dialog) {
        // Stays 0 when no picture is visible, so a caller comparing it with a step from 1 up fails
        // in that case too.
        int shown = 0;
        for (int k = 1; k <= dialog->getStepCount(); ++k) {
            engine::Node* picture = find(dialog, "step" + std::to_string(k));
            EXPECT_TRUE(picture) << "card " << k << " has its picture";
            if (picture && picture->isVisible()) {
                EXPECT_EQ(shown, 0) << "one picture at a time";
                shown = k;
            }
        }
        // Steps count from 1 but textKeys from 0: on step 2 the label must show textKeys[1].
        EXPECT_EQ(textOf(dialog, "lbl_text"),
                  pro::Localization::getInstance()->format(
                      dialog->getLesson()->textKeys[dialog->getStep() - 1]));
        return shown;
    }
    int closed = 0;
};

}  // namespace

TEST_F(LessonDialogTest, EveryLessonHasItsCardsAndTheirTextsInBothLanguages) {
    std::set<int> levels;
    int previous = 0;
    for (const Lesson& lesson : allLessons()) {
        SCOPED_TRACE(lesson.id);
        // Strictly greater, so two lessons on one level fail as well; lessonForLevel could return
        // only one of them. Starting previous at 0 makes 1 the lowest level that passes.
        EXPECT_GT(lesson.level, previous) << "the table runs in level order";
        previous = lesson.level;
        EXPECT_NE(lesson.level, 1) << "level 1 has the swap hand";
        EXPECT_NE(lesson.level, 115) << "level 115 has the cloud tutorial";
        EXPECT_NE(lesson.level, 374) << "level 374 has the blackhole tutorial";
        // Compares addresses: the lookup must return the table's own entry, not an equal copy.
        EXPECT_EQ(lessonForLevel(lesson.level), &lesson);
        const std::string file = std::string("scene/lessons/") + lesson.id + ".csb";
        engine::Timeline* timeline = engine::LayoutLoader::createTimeline(file);
        // ASSERT, since the timeline is used right below. It ends the whole test, so later lessons
        // go unchecked until this one loads.
        ASSERT_TRUE(timeline) << file << " has its animations";
        // One animation for each text key, counted from 1: a lesson with two keys needs step1 and
        // step2.
        for (size_t k = 1; k <= lesson.textKeys.size(); ++k)
            EXPECT_TRUE(timeline->isAnimationInfoExists("step" + std::to_string(k))) << k;
        for (const char* language : {"en", "zh"}) {
            ASSERT_TRUE(pro::Localization::getInstance()->selectLanguageByName(language));
            for (const char* key : lesson.textKeys) {
                const std::string text = pro::Localization::getInstance()->getString(key);
                // A text equal to its key counts as missing, just like an empty one.
                EXPECT_FALSE(text.empty() || text == key) << key << " in language " << language;
            }
        }
        // The loop above ends on zh, so English is selected again before the dialog is built.
        ASSERT_TRUE(pro::Localization::getInstance()->selectLanguageByName("en"));
        engine::RefPtr<LessonDialog> dialog = LessonDialog::createFor(lesson);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->getStepCount(), static_cast<int>(lesson.textKeys.size()));
    }
    EXPECT_EQ(lessonForLevel(2), nullptr);
    for (const char* first : {"flame_star", "hypercube", "combos"}) {
        // Without this flag an id absent from the table would pass, as the level check inside the
        // loop would never run.
        bool found = false;
        for (const Lesson& lesson : allLessons())
            if (std::string(lesson.id) == first) {
                found = true;
                EXPECT_LT(lesson.level, 37) << first << ": special gems come before walls";
            }
        EXPECT_TRUE(found) << first;
    }
}

// A tap anywhere, Enter or Space (a controller's A) go to the next card and close after the
// last; back (Esc, a controller's B) does nothing, as on the tutorials. The keys stop at the
// lesson.
TEST_F(LessonDialogTest, TapsAndKeysGoThroughTheCardsAndTheBackKeyDoesNothing) {
    // In each row closedAfter equals the number of keys, so the last key is the one that closes.
    // Third row: Back leaves card 1 up, Enter brings card 2, the tap closes, which makes 3.
    struct Case {
        const char* id;
        std::vector<engine::KeyCode> keys;  // None: a tap on the board behind
        int closedAfter;                    // how many of the keys it took to close
    } cases[] = {
        {"flame_star", {engine::KeyCode::None, engine::KeyCode::Enter}, 2},
        {"flame_star", {engine::KeyCode::Space, engine::KeyCode::Space}, 2},
        {"flame_star", {engine::KeyCode::Back, engine::KeyCode::Enter, engine::KeyCode::None}, 3},
        {"combos",
         {engine::KeyCode::H, engine::KeyCode::Enter, engine::KeyCode::Backspace,
          engine::KeyCode::Enter},
         4},
        {"wall", {engine::KeyCode::Enter}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        closed = 0;
        engine::RefPtr<LessonDialog> dialog = open(c.id);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(shownCard(dialog.get()), 1);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            // Catches a dialog that closes too early, before the remaining keys are sent.
            EXPECT_TRUE(isOpen(dialog.get())) << "before key " << i;
            const int before = dialog->getStep();
            if (c.keys[i] == engine::KeyCode::None)
                tap(360, 900);
            else
                key(c.keys[i]);
            step(2);
            // i counts from 0. With closedAfter at 3, keys 0 and 1 are checked here and key 2 is
            // left out, because after the closing key there is no next card to compare.
            if (static_cast<int>(i) + 1 < c.closedAfter) {
                const bool advances = c.keys[i] == engine::KeyCode::None ||
                                      c.keys[i] == engine::KeyCode::Enter ||
                                      c.keys[i] == engine::KeyCode::Space;
                EXPECT_EQ(dialog->getStep(), before + (advances ? 1 : 0)) << "key " << i;
                EXPECT_EQ(shownCard(dialog.get()), dialog->getStep());
            }
        }
        EXPECT_FALSE(isOpen(dialog.get()));
        // Exactly one call: the ignored keys and the closing one together must not report the
        // close twice.
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(LessonDialogTest, ALessonWhoseLayoutIsMissingIsLeftOut) {
    // Built by hand and not taken from the table, so the id can name a layout that doesn't exist.
    const Lesson missing{"no_such_lesson", 2, {"lesson_wall"}};
    engine::LogCapture log;
    EXPECT_EQ(LessonDialog::createFor(missing), nullptr);
    EXPECT_GE(log.count("no_such_lesson"), 1) << "the log names the missing file";
    // Uses the id of a lesson that does open in the key test, so the null result comes from the
    // empty key list and not from a missing layout.
    const Lesson empty{"wall", 2, {}};
    EXPECT_EQ(LessonDialog::createFor(empty), nullptr) << "a lesson needs a card";
}
