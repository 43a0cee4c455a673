// LessonDialog: the card that teaches a new idea on the first level that has it, and the
// table of those lessons.
//
// Each lesson is one or more cards: a small animated picture of the idea at work above a
// line or two of text, in the style of the cloud and blackhole tutorials. A tap anywhere,
// Enter or Space (a controller's A) goes to the next card and closes after the last one;
// like the tutorials it has no close button and ignores back. Until it has closed the level
// waits. The in-level
// scene opens it on the player's first visit to a lesson's level and stores, as the
// lesson's own flag, that it was shown, so it never comes back.
//
// A lesson's layout is "scene/lessons/<id>.csb" (tools/layouts/make_lesson_layouts.py): the
// bubble's text "lbl_text" and, for card k, a picture "stepk" with its animation "stepk".
#pragma once

#include <string>
#include <vector>

#include "game/dialogs/Popup.h"
#include "game/services/Localization.h"

class GameData;
namespace engine {
class Timeline;
}

struct Lesson {
    const char* id;                     // its layout's name and its flag ("lesson_<id>")
    int level;                          // the level it opens
    std::vector<const char*> textKeys;  // one text a card
};

// Every lesson, by level.
const std::vector<Lesson>& allLessons();
// The lesson that opens `level`, or null.
const Lesson* lessonForLevel(int level);
// Stores every tutorial and lesson as seen: the bot and the win loop play as a player who
// has seen them all (they explain, they change no board, and they wait for taps).
void markEveryLessonShown(GameData& data);

class LessonDialog : public pro::Popup, public pro::ILocalized {
public:
    // Null when the lesson's layout cannot be loaded (the level then starts without it).
    static LessonDialog* createFor(const Lesson& lesson);

    // The next card, or closing after the last one.
    void nextStep();
    int getStep() const { return _step; }
    int getStepCount() const { return static_cast<int>(_lesson ? _lesson->textKeys.size() : 0); }
    const Lesson* getLesson() const { return _lesson; }

    void onLanguageChanged() override;
    void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
    void onBeforeShow() override {}
    engine::FiniteTimeAction* getDefaultShowAction() override;
    engine::FiniteTimeAction* getDefaultCloseAction() override;

protected:
    LessonDialog() = default;
    bool initWithLesson(const Lesson& lesson);
    void showStep();

    const Lesson* _lesson = nullptr;
    int _step = 1;
    engine::Node* _root = nullptr;
    engine::Node* _textLabel = nullptr;
    engine::Timeline* _timeline = nullptr;
};
