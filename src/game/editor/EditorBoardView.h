// EditorBoardView: the level as it will look in play, and where the designer draws on it.
//
// The view is the in-level screen's column, 720 x 1280 points: the game's background, the
// target bar above (GameScene.csb's "top", filled by TargetBar) and the real Board built
// from the draft (Board::initWithLevel on the level the loader makes of it), at the place
// and scale the in-level screen gives it, its turn cycle held. Gems the level leaves to
// chance get colours of the view's own, the same for a cell whatever changes elsewhere, so
// the board does not flicker while it is drawn. Over the board lie what play does not show
// but a designer needs: the cells in use, holes (open ones lighter), where new gems enter,
// pieces of a fixed colour, butterfly spawns, block numbers and the rectangle being drawn,
// and the later ideas the board does not draw yet (moss, relics and their exits, countdown
// gems with their numbers).
//
// Each cell in use has an invisible button: a press, the drag from it and its release go to
// the Listener as cells (so strokes cross cells), and the keyboard focus and a controller
// reach every cell like any button. show() rebuilds everything from a document; the buttons
// only when the board's size changes, so a drag in progress keeps its button.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Node.h"
#include "game/foundation/IntVec2.h"
#include "game/scenes/TargetBar.h"

class Board;
class EditorDocument;
class Level;

namespace editor {

class CellButton;

class EditorBoardView : public engine::Node {
public:
    static constexpr float kWidth = 720.0f;
    static constexpr float kHeight = 1280.0f;

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onCellPressed(pro::IntVec2 cell) = 0;
        virtual void onCellDragged(pro::IntVec2 cell) = 0;
        virtual void onCellReleased(pro::IntVec2 cell) = 0;
    };

    static EditorBoardView* create(Listener* listener);

    // Rebuilds the board, the bar and the marks from `doc`, played as level `number`.
    void show(const EditorDocument& doc, int number);

    // What is shown, for the scene and tests.
    Board* board() const { return _board; }
    Level* level() const { return _level.get(); }
    TargetBar& targetBar() { return _targetBar; }
    engine::Node* topBar() const { return _top; }
    // A cell's centre in world points; its button (null outside the board in use).
    engine::Vec2 cellCentre(pro::IntVec2 cell) const;
    engine::Node* cellButton(pro::IntVec2 cell) const;
    // The cell under a world point, when it lies on the board in use.
    std::optional<pro::IntVec2> cellAt(const engine::Vec2& world) const;
    // The cell whose button has the keyboard focus, if any.
    std::optional<pro::IntVec2> focusedCell() const;

protected:
    EditorBoardView() = default;
    ~EditorBoardView() override;
    bool init(Listener* listener);

private:
    friend class CellButton;
    void removeBoard();
    void buildButtons(int rows, int cols);
    void steadyColours();
    void drawMarks(const EditorDocument& doc);

    Listener* _listener = nullptr;
    engine::Node* _boardHolder = nullptr;  // where the in-level screen puts the board
    engine::Node* _marks = nullptr;        // in the board's own coordinates
    engine::Node* _buttons = nullptr;      // the cell buttons, in the board's coordinates
    engine::Node* _top = nullptr;
    Board* _board = nullptr;
    std::unique_ptr<Level> _level;  // the board's level (it keeps a pointer)
    TargetBar _targetBar;
    std::string _barKey;  // what the target bar shows, to build it again only on a change
    int _buttonRows = 0;
    int _buttonCols = 0;
    float _buttonPitch = 0;
    CellButton* _cellButtons[9][11] = {};
};

}  // namespace editor
