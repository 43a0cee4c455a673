// The lessons of the new ideas and the card that shows them.
#include "game/dialogs/LessonDialog.h"

#include <new>

#include "engine/core/Action.h"
#include "engine/layout/Timeline.h"
#include "game/dialogs/DialogUi.h"
#include "game/scenes/ScaledLayer.h"
#include "game/services/GameData.h"

namespace {

// Level 1 teaches the swap with a hand, 115 the clouds and 374 the blackhole with their own
// tutorials; every other idea has its lesson here. The special gems come early, where the
// first long targets make them worth having and before walls (37) need them.
const std::vector<Lesson> kLessons = {
    {"flame_star", 4, {"lesson_flame", "lesson_star"}},
    {"hypercube", 7, {"lesson_hypercube", "lesson_darksphere"}},
    {"combos", 10, {"lesson_combo1", "lesson_combo2"}},
    {"sky", 13, {"lesson_sky"}},
    {"crystal", 25, {"lesson_crystal"}},
    {"wall", 37, {"lesson_wall"}},
    {"rock", 49, {"lesson_rock"}},
    {"special_target", 61, {"lesson_special_target"}},
    {"tied", 71, {"lesson_tied"}},
    {"pocket", 81, {"lesson_pocket"}},
    {"gold", 89, {"lesson_gold"}},
    {"butterfly", 97, {"lesson_butterfly"}},
    {"conveyer", 105, {"lesson_conveyer"}},
    {"auto", 130, {"lesson_auto"}},
};

}  // namespace

const std::vector<Lesson>& allLessons() {
    return kLessons;
}

const Lesson* lessonForLevel(int level) {
    for (const Lesson& lesson : kLessons)
        if (lesson.level == level)
            return &lesson;
    return nullptr;
}

void markEveryLessonShown(GameData& data) {
    if (!data.isTutorialShown())
        data.setTutorialShown(true);
    if (!data.isTutorialShown1())
        data.setTutorialShown1(true);
    if (!data.isSwapTutorialShown())
        data.setSwapTutorialShown(true);
    for (const Lesson& lesson : kLessons)
        if (!data.isLessonShown(lesson.id))
            data.setLessonShown(lesson.id, true);
}

LessonDialog* LessonDialog::createFor(const Lesson& lesson) {
    auto* dialog = new (std::nothrow) LessonDialog();
    return pro::ui::adopt(dialog,
                          dialog && dialog->Layer::init() && dialog->initWithLesson(lesson));
}

bool LessonDialog::initWithLesson(const Lesson& lesson) {
    if (lesson.textKeys.empty())
        return false;
    // The tutorials' lighter mask: the board the lesson is about stays in sight.
    initWithMask(true, engine::Color4B(0, 0, 0, 150));
    closeOnBackKey = false;  // as the tutorials: no close button, so back does nothing
    closeOnTouchOutside = false;
    touchRect = engine::Rect(0, 0, 720, 1280);
    touchRectEnabled = true;
    onTouchRectCallback = [this] { nextStep(); };
    pro::DialogLayout layout =
        pro::ui::loadLayout(std::string("scene/lessons/") + lesson.id + ".csb");
    if (!layout.root)
        return false;
    _lesson = &lesson;
    _root = layout.root;
    addRootChild(this, layout.root);
    _textLabel = pro::ui::find(layout.root, "lbl_text");
    if (layout.timeline) {
        _timeline = layout.timeline;
        layout.root->runAction(_timeline);
    }
    showStep();
    return true;
}

void LessonDialog::showStep() {
    for (int k = 1; k <= getStepCount(); ++k)
        if (engine::Node* picture = pro::ui::find(_root, "step" + std::to_string(k)))
            picture->setVisible(k == _step);
    if (_timeline)
        _timeline->play("step" + std::to_string(_step), true);
    onLanguageChanged();
}

void LessonDialog::nextStep() {
    if (isClosing())
        return;
    if (_step < getStepCount()) {
        ++_step;
        showStep();
    } else {
        close(nullptr);
    }
}

void LessonDialog::onLanguageChanged() {
    if (_lesson && _step >= 1 && _step <= getStepCount())
        pro::ui::setText(_textLabel,
                         pro::Localization::getInstance()->format(_lesson->textKeys[_step - 1]));
}

void LessonDialog::onKeyReleased(engine::KeyCode key, engine::Event* event) {
    // It has no buttons: the keys that press one go on instead.
    if (key == engine::KeyCode::Enter || key == engine::KeyCode::Space)
        nextStep();
    pro::Popup::onKeyReleased(key, event);
}

engine::FiniteTimeAction* LessonDialog::getDefaultShowAction() {
    return engine::Show::create();
}

engine::FiniteTimeAction* LessonDialog::getDefaultCloseAction() {
    return engine::Hide::create();
}
