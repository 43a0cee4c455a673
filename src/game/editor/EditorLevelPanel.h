// EditorLevelPanel: the level's numbers beside the board: the board's size, the colours in
// play, the moves, both targets with their counts, the three star scores, whether
// butterflies hatch every turn, and what each block does (dragged by the player, or moving
// onto another block every turn).
//
// Every control edits the document as one undoable step (typing a number is one step); the
// panel shows the draft again after every change, whoever made it (refresh). A target's
// kind steps through the target codes with the arrows beside its picture; a block's button
// steps through "the player drags it" and each other block it could move onto.
#pragma once

#include "engine/core/Node.h"

class EditorDocument;
struct LevelDraft;

namespace engine {
class Button;
class Label;
class Sprite;
}  // namespace engine

namespace editor {

class NumberField;

class EditorLevelPanel : public engine::Node {
public:
    static constexpr float kWidth = 640.0f;
    static constexpr float kHeight = 650.0f;
    static constexpr int kShownBlocks = 3;

    static EditorLevelPanel* create(EditorDocument* doc);

    // Shows the document's draft.
    void refresh();

    NumberField* widthField() const { return _width; }
    NumberField* heightField() const { return _height; }
    NumberField* movesField() const { return _moves; }
    NumberField* countField(int slot) const { return _counts[slot]; }
    NumberField* starField(int k) const { return _stars[k]; }
    engine::Button* colourToggle(int colour) const { return _colours[colour - 1]; }
    engine::Button* targetStep(int slot, int by) const {
        return _targetSteps[slot][by > 0 ? 1 : 0];
    }
    engine::Button* butterfliesToggle() const { return _butterflies; }
    engine::Button* blockButton(int row) const { return _blockButtons[row]; }

    EditorLevelPanel() = default;
    bool init(EditorDocument* doc);

private:
    void stepTarget(int slot, int by);
    void stepBlock(int row);

    EditorDocument* _doc = nullptr;
    NumberField* _width = nullptr;
    NumberField* _height = nullptr;
    NumberField* _moves = nullptr;
    NumberField* _counts[2] = {};
    NumberField* _stars[3] = {};
    engine::Button* _colours[7] = {};
    engine::Button* _targetSteps[2][2] = {};
    engine::Node* _targetIcons[2] = {};
    engine::Label* _targetNames[2] = {};
    engine::Button* _butterflies = nullptr;
    engine::Node* _butterfliesTick = nullptr;
    engine::Label* _blockTexts[kShownBlocks] = {};
    engine::Button* _blockButtons[kShownBlocks] = {};
    int _blockNumbers[kShownBlocks] = {};
    engine::Label* _moreBlocks = nullptr;
};

}  // namespace editor
