// The level editor's two reading panels beside the board.
//
// EditorProblemsView says in words what the game makes of the draft: what it would refuse
// (red), what it would change or leave out (orange), what keeps the level from playing as
// meant (brown) and what is merely worth a look (grey), as many lines as fit and a count of
// the rest; or that the game takes the level as it is.
//
// EditorDifficultyView shows the live estimate: for the main player and the novice, the win
// rate with its 95 % interval, the moves left when won and the target that is most often
// left unmet, the playouts so far, or why there is no estimate. Below it, a wanted win rate
// and a button that finds the moves giving it (the scene runs the search).
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "game/editor/DifficultyEstimator.h"
#include "game/editor/EditorDocument.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace editor {

class NumberField;

class EditorProblemsView : public engine::Node {
public:
    static constexpr float kWidth = 640.0f;
    static constexpr float kHeight = 272.0f;

    static EditorProblemsView* create();
    void show(const EditorValidation& validation);
    // The lines shown, for tests: each problem's words.
    const std::vector<std::string>& lines() const { return _lines; }

    EditorProblemsView() = default;
    bool init() override;

private:
    engine::Node* _content = nullptr;
    std::vector<std::string> _lines;
};

class EditorDifficultyView : public engine::Node {
public:
    static constexpr float kWidth = 640.0f;
    static constexpr float kHeight = 256.0f;

    static EditorDifficultyView* create();
    void show(const DifficultyEstimate& estimate, const std::string& searchNote);
    // The wanted win rate in percent, and the button that looks for its moves.
    NumberField* wantedField() const { return _wanted; }
    engine::Button* findButton() const { return _find; }
    std::function<void(int percent)> onFind;
    // What the panel says now, line by line (for tests).
    std::string text() const;

    EditorDifficultyView() = default;
    bool init() override;

private:
    engine::Label* _policy[2][4] = {};  // name, rate, moves left, failing target
    engine::Label* _state = nullptr;
    engine::Label* _message = nullptr;  // why there are no figures
    NumberField* _wanted = nullptr;
    engine::Button* _find = nullptr;
    engine::Label* _search = nullptr;
};

}  // namespace editor
