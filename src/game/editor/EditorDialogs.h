// The level editor's dialogs: a question with its buttons, and a file path to type.
//
// Both are modal (pro::Popup): the editor under them takes no input until they close, the
// back key closes them as Cancel would, and their buttons are reached by the keyboard focus
// and a controller like any dialog's. EditorPathDialog takes a path typed as text (the
// desktop's SDL offers no file dialog) and, when asked, a level number; each of its buttons
// hands both to its action, which closes the dialog by returning true or keeps it open (with
// the reason shown under the field) by returning false. What a button leads to next (another
// dialog) runs once the dialog has gone (`afterClose`), so the two never overlap.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/dialogs/Popup.h"
#include "game/editor/EditorUi.h"

namespace editor {

struct DialogButton {
    std::string title;
    ButtonLook look = ButtonLook::Blue;
    std::function<void()> action;
};

class EditorQuestionDialog : public pro::Popup {
public:
    // A dialog of `title` and `text` with `buttons` side by side; each closes it, then acts.
    static EditorQuestionDialog* create(const std::string& title, const std::string& text,
                                        std::vector<DialogButton> buttons);
    engine::Node* button(size_t i) const { return i < _buttons.size() ? _buttons[i] : nullptr; }

    EditorQuestionDialog() = default;
    void onClose() override;
    bool init(const std::string& title, const std::string& text, std::vector<DialogButton> buttons);

private:
    std::vector<engine::Node*> _buttons;
    std::function<void()> _chosen;  // the button's action, run once the dialog has gone
};

class EditorPathDialog : public pro::Popup {
public:
    struct Choice {
        std::string title;
        ButtonLook look = ButtonLook::Blue;
        // Given the path and the number; true closes the dialog.
        std::function<bool(const std::string& path, int number)> action;
    };
    // `numberLabel` empty: no number field; otherwise the number starts at `number` in
    // [1, maxNumber].
    static EditorPathDialog* create(const std::string& title, const std::string& path,
                                    const std::string& numberLabel, int number, int maxNumber,
                                    std::vector<Choice> choices);

    // Typing (the dialog's own keyboard listener calls these; tests may too).
    void type(const std::string& text);
    void backspace();
    // Takes choice i with the path and number as they are (Enter takes the first).
    void choose(size_t i);
    const std::string& path() const { return _path; }
    void setProblem(const std::string& text);
    const std::string& problem() const { return _problemText; }
    NumberField* numberField() const { return _number; }
    engine::Node* choiceButton(size_t i) const {
        return i < _buttons.size() ? _buttons[i] : nullptr;
    }
    // Set by a choice's action: what follows once the dialog has gone.
    std::function<void()> afterClose;

    EditorPathDialog() = default;
    bool init(const std::string& title, const std::string& path, const std::string& numberLabel,
              int number, int maxNumber, std::vector<Choice> choices);
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onClose() override;

private:
    void showPath();

    std::string _path;
    std::string _problemText;
    engine::Label* _pathLabel = nullptr;
    engine::Label* _problem = nullptr;
    NumberField* _number = nullptr;
    std::vector<Choice> _choices;
    std::vector<engine::Node*> _buttons;
    bool _keysAdded = false;
    bool _holdingTyping = false;  // Space and Enter go to the path, not to buttons
};

}  // namespace editor
