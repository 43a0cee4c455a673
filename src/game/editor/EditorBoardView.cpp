/*
 * Shows an editor document as a built level with design marks over it, and reports touches to a
 * listener as cells. show() drives it: the old board goes, a level and a board are built from the
 * document, the target bar and the buttons are remade if they no longer fit, and the marks are
 * redrawn. Marks and buttons share the board's coordinates, so getCellPos places them all. Touches
 * run the other way: a CellButton receives them and cellAt turns the world point into a cell. The
 * board points into the level, so the level is freed after it.
 */
#include "game/editor/EditorBoardView.h"

#include <algorithm>

#include "engine/event/Touch.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/ui/DesktopControls.h"
#include "engine/ui/Widget.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorUi.h"
#include "game/level/Level.h"

using namespace engine;
using pro::IntVec2;

namespace editor {
namespace {

constexpr const char* kBackground = "images/game_bg.png";
constexpr const char* kLayout = "scene/GameScene.csb";
constexpr const char* kArrow = "images/conveyer/arrow.png";
constexpr const char* kFixedMark = "images/ui/icons/icon_lock.png";
constexpr const char* kSpawnMark = "images/butterfly/body.png";
// Where the in-level screen puts its board: the holder 40 points up, the grid's centre at
// (360, 575) inside it (GamePlayScene::createChilds).
const Vec2 kHolderAt(0, 40);
const Vec2 kBoardCentre(360, 575);

// Four bars round a rectangle of board points.
void frame(Node* parent, const Rect& r, const Color4B& colour, float width) {
    // The top and bottom bars reach past the rectangle by the width at both ends and fill the
    // corners, while the side bars stop at its edges. No two bars overlap, so a see-through colour
    // does not get denser at the corners. A 100 x 50 rectangle with width 2 gets two bars of 104 x
    // 2 and two of 2 x 50.
    const Rect bars[4] = {
        Rect(r.getMinX() - width, r.getMinY() - width, r.size.width + 2 * width, width),
        Rect(r.getMinX() - width, r.getMaxY(), r.size.width + 2 * width, width),
        Rect(r.getMinX() - width, r.getMinY(), width, r.size.height),
        Rect(r.getMaxX(), r.getMinY(), width, r.size.height)};
    for (const Rect& b : bars) {
        LayerColor* bar = LayerColor::create(colour, b.size.width, b.size.height);
        bar->setPosition(b.origin);
        parent->addChild(bar);
    }
}

// These are the codes steadyColours may recolour; a piece with another code keeps the colour the
// board gave it.
bool randomColourCode(int code) {
    return code == 0 || code == 58 || code == 59 || code == 8 || code == 16 || code == 24 ||
           code == 32 || code == 40;
}

// Passes codes 1 to 47 that are not multiples of 8: 17 passes, 16 and 48 do not. drawMarks puts
// the fixed-colour mark on cells whose code passes.
bool fixedColourCode(int code) {
    return code >= 1 && code <= 47 && !randomColourCode(code) && code % 8 != 0;
}

}  // namespace

// An invisible button over one cell: its press, drag and release draw.
class CellButton : public Widget {
public:
    // The view is kept as a plain pointer, which holds because the button hangs under the view's
    // own _buttons node. The anchor is the middle, so buildButtons can place the button straight
    // at getCellPos.
    static CellButton* create(EditorBoardView* view, IntVec2 cell, float side) {
        auto* b = new CellButton();
        b->_view = view;
        b->_cell = cell;
        b->setContentSize(Size(side, side));
        b->setAnchorPoint(Vec2(0.5f, 0.5f));
        b->setTouchEnabled(true);
        // A tap reaches the board through the touch handlers below; the click listener only
        // makes the cell a button the keyboard focus can reach.
        b->addClickEventListener([](Ref*) {});
        b->autorelease();
        return b;
    }
    IntVec2 cell() const { return _cell; }

    bool onTouchBegan(Touch* touch, Event* event) override {
        if (!Widget::onTouchBegan(touch, event))
            return false;
        if (_view->_listener)
            _view->_listener->onCellPressed(_cell);
        return true;
    }
    // The touch stays with the button it began on, so the cell under the finger is looked up from
    // the world point and is often another button's cell. Off the board nothing is reported, and
    // the stroke rests at the last cell sent.
    void onTouchMoved(Touch* touch, Event* event) override {
        Widget::onTouchMoved(touch, event);
        if (auto c = _view->cellAt(touch->getLocation()); c && _view->_listener)
            _view->_listener->onCellDragged(*c);
    }
    // A release off the board falls back to the cell the press began on, so the listener still
    // hears that the stroke has ended.
    void onTouchEnded(Touch* touch, Event* event) override {
        Widget::onTouchEnded(touch, event);
        if (_view->_listener)
            _view->_listener->onCellReleased(_view->cellAt(touch->getLocation()).value_or(_cell));
    }
    // A cancelled touch is reported as a release on the starting cell; the listener cannot tell
    // the two apart, but it is not left with an open stroke.
    void onTouchCancelled(Touch* touch, Event* event) override {
        Widget::onTouchCancelled(touch, event);
        if (_view->_listener)
            _view->_listener->onCellReleased(_cell);
    }

private:
    EditorBoardView* _view = nullptr;
    IntVec2 _cell;
};

EditorBoardView* EditorBoardView::create(Listener* listener) {
    auto* v = new EditorBoardView();
    if (!v->init(listener)) {
        v->release();
        return nullptr;
    }
    v->autorelease();
    return v;
}

// Members are destroyed before the Node base, so without this call _level would be freed while the
// board that points to it was still in the tree.
EditorBoardView::~EditorBoardView() {
    removeBoard();
}

bool EditorBoardView::init(Listener* listener) {
    _listener = listener;
    setContentSize(Size(kWidth, kHeight));
    if (Node* bg = spriteNode(kBackground)) {
        bg->setColor(Color3B(75, 75, 75));  // darkened, as the in-level screen has it
        const Size s = bg->getContentSize();
        // The two axes scale separately, so the image fills the column whatever its shape; the
        // test keeps an image without a size from dividing by zero.
        if (s.width > 0 && s.height > 0)
            bg->setScale(kWidth / s.width, kHeight / s.height);
        bg->setPosition(kWidth / 2, kHeight / 2);
        addChild(bg, 0);
    }
    _boardHolder = Node::create();
    _boardHolder->setPosition(kHolderAt);
    addChild(_boardHolder, 1);
    _marks = Node::create();
    // The board gets the same place in two steps: its holder stands at (0, 40) and its root node
    // at (360, 575) inside that. Marks and buttons stand at the sum, (360, 615), so a point from
    // getCellPos means the same spot in all three. Moving one of them alone would shift the marks
    // or the touches off the cells.
    _marks->setPosition(kHolderAt + kBoardCentre);
    addChild(_marks, 2);
    _buttons = Node::create();
    _buttons->setPosition(kHolderAt + kBoardCentre);
    addChild(_buttons, 3);
    return true;
}

void EditorBoardView::removeBoard() {
    if (_board) {
        _board->removeFromParentAndCleanup(true);
        _board = nullptr;
    }
    _level.reset();  // after the board that points to it
}

// If the document yields no level, _level and _board stay null: the grid counts as 0 x 0, the
// buttons and marks are cleared, and the bar's layout is shown unfilled.
void EditorBoardView::show(const EditorDocument& doc, int number) {
    removeBoard();
    _level = doc.buildLevel(number);
    if (_level) {
        _board = Board::create();
        _board->initWithLevel(_level.get(), nullptr);
        _board->play.paused = true;  // shown, not played: the turn cycle stays still
        if (_board->rootNode)
            _board->rootNode->setPosition(kBoardCentre);
        _boardHolder->addChild(_board);
        steadyColours();
    }

    // The target bar, filled for this level; built again only when what it shows changed
    // (not for every cell of a stroke).
    const LevelDraft& d = doc.draft();
    // Holds what the bar is compared by. With 20 moves, targets of code 3 count 10 and code 0
    // count 0, colour mask 31 and a level that was built, the key is "20/3,10/0,0/31/1". Anything
    // else the bar should follow must be added here, or the old bar stays up.
    const std::string barKey =
        std::to_string(d.moveCount) + "/" + std::to_string(d.targets[0].code) + "," +
        std::to_string(d.targets[0].count) + "/" + std::to_string(d.targets[1].code) + "," +
        std::to_string(d.targets[1].count) + "/" + std::to_string(d.colorMask) + "/" +
        (_level ? "1" : "0");
    // A missing bar also counts as new, so if the layout could not be loaded, the next call tries
    // again even with the same key.
    const bool newBar = !_top || barKey != _barKey;
    _barKey = barKey;
    if (newBar && _top)
        _top->removeFromParentAndCleanup(true);
    if (newBar)
        _top = nullptr, _targetBar = TargetBar();
    if (Node* root = newBar ? LayoutLoader::createNode(kLayout) : nullptr) {
        if (Node* top = LayoutLoader::findChildRecursive(root, "top")) {
            // Taking the bar out of its layout drops the parent's reference; this one keeps the
            // node alive until addChild takes its own.
            RefPtr<Node> keep(top);
            top->removeFromParentAndCleanup(false);
            // The layout places the bar at the screen's top; the column is the screen.
            addChild(top, 4);
            _top = top;
            if (Node* pause = LayoutLoader::findChildRecursive(top, "btn_pause"))
                pause->setVisible(false);  // nothing to pause here
            if (_level)
                _targetBar.initWithLevel(_level.get(), top);
        }
    }

    const int rows = _board ? _board->rows : 0, cols = _board ? _board->cols : 0;
    const float pitch = _board ? _board->cellSize.width : 0;
    // Buttons are kept while the grid has the same rows, columns, pitch and first cell position.
    // Painting calls for a new board, and replacing the buttons then would destroy the one that
    // holds the touch.
    if (rows != _buttonRows || cols != _buttonCols || pitch != _buttonPitch ||
        (_board && _cellButtons[0][0] &&
         _cellButtons[0][0]->getPosition() != _board->getCellPos({0, 0})))
        buildButtons(rows, cols);
    drawMarks(doc);
}

void EditorBoardView::buildButtons(int rows, int cols) {
    _buttons->removeAllChildrenWithCleanup(true);
    // The children were just removed, so these pointers must be cleared before anything reads
    // them. Slots outside the new grid stay null, which is what cellButton returns for them.
    for (auto& row : _cellButtons)
        for (auto& b : row)
            b = nullptr;
    _buttonRows = rows;
    _buttonCols = cols;
    _buttonPitch = _board ? _board->cellSize.width : 0;
    if (!_board)
        return;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            CellButton* b = CellButton::create(this, IntVec2(r, c), _buttonPitch);
            b->setPosition(_board->getCellPos({r, c}));
            _buttons->addChild(b);
            _cellButtons[r][c] = b;
        }
    }
}

void EditorBoardView::steadyColours() {
    if (!_board || !_level || _level->colorCount <= 0)
        return;
    // Each random gem takes a colour from its place, stepping on while it would line up three
    // with the two to its left or above: what other cells hold never changes it.
    int shown[9][11] = {};
    for (int r = 0; r < _board->rows; ++r) {
        for (int c = 0; c < _board->cols; ++c) {
            CandySprite* piece = _board->pieces[r][c];
            const CellInfo& info = _level->cells[r][c];
            if (!piece || info.isBlank || !randomColourCode(info.pieceCode)) {
                shown[r][c] = piece ? toInt(piece->kind.color) : 0;
                continue;
            }
            const int n = _level->colorCount;
            // The place alone picks the first colour to try. Row 2, column 3 gives 14 + 39 + 1 =
            // 54, and with 5 colours that is index 4; if it would make three in line, the search
            // wraps to index 0.
            const unsigned start = unsigned(r * 7 + c * 13 + (r * c) % 5) % unsigned(n);
            int colour = toInt(_level->colors[start]);
            // At most two colours can be ruled out, one by the row and one by the column, so three
            // different colours are enough to find a fit. With fewer, the loop may run out, and
            // the last colour tried is used.
            for (int k = 0; k < n; ++k) {
                colour = toInt(_level->colors[(start + unsigned(k)) % unsigned(n)]);
                const bool row = c >= 2 && shown[r][c - 1] == colour && shown[r][c - 2] == colour;
                const bool col = r >= 2 && shown[r - 1][c] == colour && shown[r - 2][c] == colour;
                if (!row && !col)
                    break;
            }
            shown[r][c] = colour;
            // The image is updated just for pieces whose colour really changes.
            if (toInt(piece->kind.color) != colour) {
                piece->kind.color = CandyColor(colour);
                piece->updateImage();
            }
        }
    }
}

void EditorBoardView::drawMarks(const EditorDocument& doc) {
    _marks->removeAllChildrenWithCleanup(true);
    if (!_board || !_level)
        return;
    const LevelDraft& d = doc.draft();
    const float cell = _board->cellSize.width;
    const Vec2 first = _board->getCellPos({0, 0});
    const Vec2 last = _board->getCellPos({_board->rows - 1, _board->cols - 1});
    // Rows run down while y grows upwards, so the last row gives the rectangle's lower edge.
    // Positions are cell centres, hence half a cell of margin on each side: 9 columns at a pitch
    // of 70 span 8 x 70 + 70 = 630 points.
    frame(_marks,
          Rect(first.x - cell / 2, last.y - cell / 2, last.x - first.x + cell,
               first.y - last.y + cell),
          Color4B(255, 255, 255, 70), 2);
    // Fits an image to `side` points and places it by an offset from the cell's centre, positive y
    // being up. Marks go at depth 1, over the hole tints at 0 and under the text at 2. The node is
    // returned so that the caller can fade it.
    auto mark = [&](const char* frameName, IntVec2 at, float side, Vec2 offset, float rotation) {
        Node* m = spriteNode(frameName);
        fitInto(m, side);
        m->setRotation(rotation);
        m->setPosition(_board->getCellPos(at) + offset);
        _marks->addChild(m, 1);
        return m;
    };
    for (int r = 0; r < _board->rows; ++r) {
        for (int c = 0; c < _board->cols; ++c) {
            const CellInfo& info = _level->cells[r][c];
            const Vec2 p = _board->getCellPos({r, c});
            if (info.isBlank) {
                // Open holes let gems through: lighter; closed ones: darker.
                const Color4B tint = info.isOpen || d.kind(r, c) == 1 ? Color4B(140, 190, 255, 45)
                                                                      : Color4B(0, 0, 0, 120);
                LayerColor* hole = LayerColor::create(tint, cell * 0.86f, cell * 0.86f);
                // A layer is placed by its lower left corner, so half of its 0.86 cell side is
                // taken off to centre it.
                hole->setPosition(p.x - cell * 0.43f, p.y - cell * 0.43f);
                _marks->addChild(hole, 0);
                continue;
            }
            if (info.isSource) {
                Node* a = mark(kArrow, {r, c}, cell * 0.26f, Vec2(0, cell * 0.38f), 180);
                a->setOpacity(170);
            }
            if (fixedColourCode(info.pieceCode))
                mark(kFixedMark, {r, c}, cell * 0.26f, Vec2(cell * 0.34f, -cell * 0.34f), 0);
            if (d.kind(r, c) == 3)
                mark(kSpawnMark, {r, c}, cell * 0.3f, Vec2(-cell * 0.32f, -cell * 0.32f), 0);
            // The later ideas, which the board does not draw yet: moss, relics, their exits,
            // countdown gems with their numbers.
            if (info.hasMoss())
                mark("images/game/moss.png", {r, c}, cell * 0.9f, Vec2::ZERO, 0)->setOpacity(150);
            if (info.pieceCode == kPieceCodeRelic)
                mark("images/game/relic.png", {r, c}, cell * 0.8f, Vec2::ZERO, 0);
            if (info.isRelicExit)
                mark("images/game/relic_exit.png", {r, c}, cell * 0.5f, Vec2(0, -cell * 0.3f), 0);
            if (info.countdown > 0) {
                mark("images/game/countdown_badge.png", {r, c}, cell * 0.42f,
                     Vec2(cell * 0.26f, cell * 0.26f), 0);
                Label* n = label(std::to_string(info.countdown), cell * 0.22f, Color3B::WHITE,
                                 TextHAlignment::Center);
                n->setPosition(p + Vec2(cell * 0.26f, cell * 0.26f));
                _marks->addChild(n, 2);
            }
        }
    }
    // Block numbers on each block's first cell; an automatic block shows where it goes.
    bool labelled[100] = {};
    for (int r = 0; r < _board->rows; ++r) {
        for (int c = 0; c < _board->cols; ++c) {
            const int b = d.block(r, c);
            if (b <= 0 || b >= 100 || labelled[b])
                continue;
            labelled[b] = true;
            std::string text = std::to_string(b);
            if (const BlockInfo* rec = d.blockRecord(b); rec && rec->next > 0)
                text += " > " + std::to_string(rec->next);
            Label* l = label(text, cell * 0.24f, Color3B::WHITE, TextHAlignment::Left);
            l->enableOutline(Color4B(40, 20, 60, 255), 2);
            l->setPosition(_board->getCellPos({r, c}) + Vec2(-cell * 0.45f, cell * 0.34f));
            _marks->addChild(l, 2);
        }
    }
    IntVec2 a, b;
    if (doc.strokeRect(a, b)) {
        // A stroke may run in any direction, so the corners are sorted first: from (4, 2) to (1,
        // 5) the frame runs from row 1, column 2 to row 4, column 5.
        const Vec2 p = _board->getCellPos({std::min(a.row, b.row), std::min(a.col, b.col)});
        const Vec2 q = _board->getCellPos({std::max(a.row, b.row), std::max(a.col, b.col)});
        frame(_marks, Rect(p.x - cell / 2, q.y - cell / 2, q.x - p.x + cell, p.y - q.y + cell),
              Color4B(255, 214, 64, 230), 4);
    }
}

Vec2 EditorBoardView::cellCentre(IntVec2 cell) const {
    if (!_board)
        return Vec2::ZERO;
    return _buttons->convertToWorldSpace(_board->getCellPos(cell));
}

Node* EditorBoardView::cellButton(IntVec2 cell) const {
    // The limits are those of the _cellButtons array, not of the board in use.
    if (cell.row < 0 || cell.row >= 9 || cell.col < 0 || cell.col >= 11)
        return nullptr;
    return _cellButtons[cell.row][cell.col];
}

std::optional<IntVec2> EditorBoardView::cellAt(const Vec2& world) const {
    if (!_board || _buttonPitch <= 0)
        return std::nullopt;
    const Vec2 p = _buttons->convertToNodeSpace(world);
    const Vec2 origin = _board->getCellPos({0, 0});
    // Adding a half moves the cell borders to whole numbers, as the origin is the first cell's
    // centre. With a pitch of 70, a point 80 right of it and 150 below gives column 1.64 and row
    // 2.64, so cell (2, 1).
    const float col = (p.x - origin.x) / _buttonPitch + 0.5f;
    const float row = (origin.y - p.y) / _buttonPitch + 0.5f;
    // This must come before the cast: int() cuts towards zero, so -0.3 would become 0 and a strip
    // outside the board would count as its first row or column.
    if (col < 0 || row < 0)
        return std::nullopt;
    const IntVec2 cell{int(row), int(col)};
    if (cell.row >= _board->rows || cell.col >= _board->cols)
        return std::nullopt;
    return cell;
}

std::optional<IntVec2> EditorBoardView::focusedCell() const {
    DesktopControls* controls = DesktopControls::active();
    Widget* focused = controls ? controls->focusedWidget() : nullptr;
    if (auto* b = dynamic_cast<CellButton*>(focused))
        return b->cell();
    return std::nullopt;
}

}  // namespace editor
