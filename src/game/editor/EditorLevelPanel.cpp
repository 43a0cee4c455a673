/*
 * Builds a column of controls over a level draft and writes what the user does back through the
 * document. init lays the rows out from the top down by lowering y, and gives the controls
 * callbacks that hand a small change to _doc->edit without touching the controls themselves.
 * refresh carries data the other way, from the draft into the controls. Within this class only
 * init calls it, so later changes show when it is called from outside. The block rows also share
 * state: refresh records which block each row stands for in _blockNumbers, and stepBlock reads it
 * back.
 */
#include "game/editor/EditorLevelPanel.h"

#include <algorithm>
#include <set>

#include "engine/ui/Button.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorTexts.h"
#include "game/editor/EditorUi.h"
#include "game/foundation/TargetCode.h"
#include "game/level/Level.h"

using namespace engine;

namespace editor {
namespace {

constexpr float kLeft = 22;
constexpr float kFieldX = 200;

// The block numbers of the draft's map, in order.
std::vector<int> blockNumbers(const LevelDraft& d) {
    // The set drops repeats and sorts. The block number is the hundreds part of a map value, so
    // 205 and 213 both give 2, while values under 100 belong to no block.
    std::set<int> numbers;
    for (const auto& row : d.map)
        for (int v : row)
            if (v >= 100)
                numbers.insert(v / 100);
    return {numbers.begin(), numbers.end()};
}

}  // namespace

EditorLevelPanel* EditorLevelPanel::create(EditorDocument* doc) {
    // The new node holds one reference. A failed init gives it up at once; otherwise autorelease
    // hands it to the pool, so the caller must add the panel to a parent or retain it.
    auto* p = new EditorLevelPanel();
    if (!p->init(doc)) {
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool EditorLevelPanel::init(EditorDocument* doc) {
    if (!Node::init())
        return false;
    // The pointer is stored without being owned. Every callback below and refresh go through it,
    // so the document must outlive the panel.
    _doc = doc;
    setContentSize(Size(kWidth, kHeight));
    addChild(panel(Size(kWidth, kHeight)));
    auto text = [this](const std::string& s, float x, float y, float width, float size = 24) {
        Label* l = label(s, size, kInk, TextHAlignment::Left);
        setFitted(l, s, width);
        l->setPosition(x, y);
        addChild(l);
        return l;
    };
    // Makes a number field whose changes run apply on the draft inside one edit. The stored
    // callback outlives init and keeps key as a bare pointer, so callers must pass string
    // literals, which last as long as the program.
    auto field = [this](float x, float y, float width, int low, int high, int step, const char* key,
                        std::function<void(LevelDraft&, int)> apply) {
        NumberField* f = NumberField::create(width, low, high, step);
        f->setPosition(x, y - 28);
        f->onChange = [this, key, apply](int v) {
            _doc->edit([&](LevelDraft& d) { apply(d, v); }, key);
        };
        addChild(f);
        return f;
    };

    float y = kHeight - 34;
    text(tr("editor_level"), kLeft, y, 300, 28);
    y -= 56;
    text(tr("editor_width"), kLeft, y, 120);
    _width = field(140, y, 170, 1, Level::kMaxCols, 1, "width",
                   [](LevelDraft& d, int v) { d.width = v; });
    text(tr("editor_height"), 330, y, 120);
    _height = field(448, y, 170, 1, Level::kMaxRows, 1, "height",
                    [](LevelDraft& d, int v) { d.height = v; });
    y -= 64;
    text(tr("editor_colours"), kLeft, y, 170);
    for (int c = 1; c <= 7; ++c) {
        // Colour c is bit c - 1 of colorMask, and the XOR flips that bit alone: colour 3 flips 1
        // << 2, which is 4.
        Button* b = pictureButton(
            pieceNode({CandyType::PrimaryGem, CandyColor(c), 0}), 50,
            [this, c] { _doc->edit([c](LevelDraft& d) { d.colorMask ^= 1 << (c - 1); }); });
        b->setPosition(kFieldX + 8 + float(c - 1) * 60, y);
        addChild(b);
        _colours[c - 1] = b;
    }
    y -= 64;
    text(tr("editor_moves"), kLeft, y, 170);
    _moves =
        field(kFieldX, y, 220, 1, 9999, 1, "moves", [](LevelDraft& d, int v) { d.moveCount = v; });
    for (int t = 0; t < 2; ++t) {
        y -= 64;
        text(fill("editor_target_n", {num(t + 1)}), kLeft, y, 170);
        for (int side = 0; side < 2; ++side) {
            // Side 0 steps back and side 1 forward, the same indexing that targetStep uses to find
            // a button.
            const int by = side ? 1 : -1;
            Button* b = textButton(
                side ? ">" : "<", Size(44, 50), ButtonLook::Blue,
                [this, t, by] { stepTarget(t, by); }, 24);
            b->setPosition(side ? kFieldX + 226 : kFieldX + 4, y);
            addChild(b);
            _targetSteps[t][side] = b;
        }
        _targetNames[t] = text("", kFieldX + 74, y - 16, 126, 18);
        // This key is built at run time, so the callback captures a copy of the string; a pointer
        // into this local would dangle after the loop turn.
        const std::string key = "count" + std::to_string(t);
        NumberField* f = NumberField::create(170, 0, 9999, 1);
        f->setPosition(kWidth - 190, y - 28);
        f->onChange = [this, t, key](int v) {
            _doc->edit([&](LevelDraft& d) { d.targets[t].count = v; }, key);
        };
        addChild(f);
        _counts[t] = f;
    }
    y -= 64;
    text(tr("editor_stars"), kLeft, y, 170);
    for (int k = 0; k < 3; ++k) {
        const std::string key = "star" + std::to_string(k);
        NumberField* f = NumberField::create(136, 0, 99999999, 0);
        f->setPosition(kFieldX + float(k) * 144, y - 28);
        f->onChange = [this, k, key](int v) {
            _doc->edit([&](LevelDraft& d) { d.scores[k] = v; }, key);
        };
        addChild(f);
        _stars[k] = f;
    }
    y -= 60;
    _butterflies = Button::create("images/ui/common/checkbox_bg.png");
    _butterflies->setAnchorPoint(Vec2(0.5f, 0.5f));
    _butterflies->setPosition(kLeft + 24, y);
    // Only the draft changes here. The tick follows when refresh next runs, so it shows the
    // draft's state and not the number of clicks.
    _butterflies->addClickEventListener([this](Ref*) {
        _doc->edit([](LevelDraft& d) { d.generateButterflies = !d.generateButterflies; });
    });
    _butterfliesTick = spriteNode("images/ui/common/checkbox_tick.png");
    _butterfliesTick->setPosition(_butterflies->getContentSize().width / 2,
                                  _butterflies->getContentSize().height / 2);
    _butterflies->addChild(_butterfliesTick, 1);
    addChild(_butterflies);
    text(tr("editor_butterflies_hatch"), kLeft + 64, y, kWidth - kLeft - 90, 22);
    y -= 50;
    for (int k = 0; k < kShownBlocks; ++k) {
        _blockTexts[k] = text("", kLeft, y, kWidth - 150, 20);
        // The callback keeps the row and not a block number, because the block shown in a row
        // changes as blocks are painted or erased.
        Button* b = textButton(
            ">", Size(70, 40), ButtonLook::Blue, [this, k] { stepBlock(k); }, 22);
        b->setPosition(kWidth - 60, y);
        addChild(b);
        _blockButtons[k] = b;
        y -= 44;
    }
    _moreBlocks = text("", kLeft, y + 14, 300, 18);
    // Has to come last: refresh writes to the controls without checking for null, so all of them
    // must exist by now.
    refresh();
    return true;
}

void EditorLevelPanel::refresh() {
    const LevelDraft& d = _doc->draft();
    _width->setValue(d.width);
    _height->setValue(d.height);
    _moves->setValue(d.moveCount);
    for (int c = 1; c <= 7; ++c) {
        // Reads the bit that the colour's button flips: a mask of 5 shows colours 1 and 3 as on.
        const bool on = (d.colorMask >> (c - 1)) & 1;
        setChosen(_colours[c - 1], on);
        if (Node* pic = _colours[c - 1]->getChildByName("picture"))
            pic->setOpacity(on ? 255 : 90);
    }
    for (int t = 0; t < 2; ++t) {
        const int code = d.targets[t].code;
        _counts[t]->setValue(d.targets[t].count);
        setFitted(_targetNames[t], targetName(code), 126);
        if (_targetIcons[t])
            _targetIcons[t]->removeFromParentAndCleanup(true);
        // The parent may have held the last reference, so the old pointer is cleared at once. A
        // code that fails the check below then leaves the slot empty.
        _targetIcons[t] = nullptr;
        // This check also guards the array lookup below, which uses the code as its index.
        if (isTargetCode(code)) {
            Node* icon = spriteNode(gInGameTargetSpriteFrameNames[code]);
            fitInto(icon, 40);
            // init put the name 16 below the row's line, so adding 16 centres the icon on the line
            // with the arrows.
            icon->setPosition(kFieldX + 48, _targetNames[t]->getPositionY() + 16);
            addChild(icon);
            _targetIcons[t] = icon;
        }
    }
    for (int k = 0; k < 3; ++k)
        _stars[k]->setValue(d.scores[k]);
    _butterfliesTick->setVisible(d.generateButterflies);

    const std::vector<int> numbers = blockNumbers(d);
    for (int k = 0; k < kShownBlocks; ++k) {
        const bool used = k < int(numbers.size());
        _blockButtons[k]->setVisible(used);
        _blockTexts[k]->setVisible(used);
        // Rows take the lowest block numbers first. An unused row holds 0, which makes stepBlock
        // return without an edit.
        _blockNumbers[k] = used ? numbers[size_t(k)] : 0;
        if (!used)
            continue;
        const int b = numbers[size_t(k)];
        const BlockInfo* rec = d.blockRecord(b);
        // holesOnly holds until a cell of the block is found that is not a hole, so a block with
        // no cell inside the draft's width and height keeps it true. blackhole needs the piece to
        // lie on a cell that is not a hole.
        bool holesOnly = true, blackhole = false;
        for (int r = 0; r < d.height && r < LevelDraft::kRows; ++r)
            for (int c = 0; c < d.width && c < LevelDraft::kCols; ++c)
                if (d.block(r, c) == b) {
                    holesOnly &= d.isHole(r, c);
                    blackhole |= !d.isHole(r, c) && d.piece(r, c) == kPieceCodeBlackhole;
                }
        std::string line;
        // A block that moves onto another is described by that alone, whatever it contains. The
        // other descriptions apply only when next is 0 or the block has no record.
        if (rec && rec->next > 0)
            line = fill("editor_block_moves", {num(b), num(rec->next)});
        else if (blackhole)
            line = fill("editor_block_blackhole", {num(b)});
        else if (holesOnly)
            line = fill("editor_block_parking", {num(b)});
        else
            line = fill("editor_block_drag", {num(b)});
        setFitted(_blockTexts[k], line, kWidth - 150);
    }
    // With 5 blocks and 3 rows this is 2; with 3 blocks or fewer it is zero or negative and the
    // label is emptied.
    const int more = int(numbers.size()) - kShownBlocks;
    setFitted(_moreBlocks, more > 0 ? fill("editor_more_problems", {num(more)}) : "", 300);
}

void EditorLevelPanel::stepTarget(int slot, int by) {
    _doc->edit([slot, by](LevelDraft& d) {
        // The remainder keeps the sign in C++, so stepping back from 0 gives -1, and adding
        // kTargetCodeCount turns that into the last code.
        int code = (d.targets[slot].code + by) % kTargetCodeCount;
        if (code < 0)
            code += kTargetCodeCount;
        d.targets[slot].code = code;
        // A count above 0 is kept, so stepping through the kinds does not lose a number already
        // entered. Code 0 is given no count.
        if (code != 0 && d.targets[slot].count <= 0)
            d.targets[slot].count = 10;  // a new target asks for something
    });
}

void EditorLevelPanel::stepBlock(int row) {
    const int b = _blockNumbers[row];
    if (b <= 0)
        return;
    _doc->edit([b](LevelDraft& d) {
        // "The player drags it", then each other block it could move onto, round again.
        std::vector<int> options{0};
        for (int n : blockNumbers(d))
            if (n != b)
                options.push_back(n);
        // If several records carry the same number, the last one is used, since the loop does not
        // stop at the first match.
        BlockInfo* rec = nullptr;
        for (BlockInfo& r : d.blocks)
            if (r.number == b)
                rec = &r;
        if (!rec) {
            d.blocks.push_back(BlockInfo{b, 0});
            // The pointer is taken after push_back because growing the vector can move its
            // elements.
            rec = &d.blocks.back();
        }
        // With blocks 1, 2 and 3, the options for block 2 are 0, 1 and 3, so its button goes 0, 1,
        // 3 and back to 0. If next names a block no longer on the map, find returns end and the
        // choice falls back to 0.
        auto at = std::find(options.begin(), options.end(), rec->next);
        rec->next = at == options.end() || at + 1 == options.end() ? options.front() : *(at + 1);
    });
}

}  // namespace editor
