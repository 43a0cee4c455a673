/*
 * Turns a choice of entry, colour, hits and shape into a brush, and draws the buttons that make
 * the choice. Clicks call the setters, which store the value and end in changed; that marks the
 * chosen buttons and then tells the listener through onChanged. brush works its result out afresh
 * from the stored fields at each call, so there is no second copy to keep in step. The entry
 * buttons sit in a table indexed by the enum's value, and build must fill every slot before the
 * refresh methods walk it.
 */
#include "game/editor/EditorPalette.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "game/editor/EditorTexts.h"
#include "game/editor/EditorUi.h"
#include "game/level/CellInfo.h"

using namespace engine;

namespace editor {
namespace {

using E = EditorPalette::Entry;

constexpr float kSide = 64;
// Rows lie 68 apart, centre to centre, which leaves 4 between buttons of side 64.
constexpr float kPitch = 68;
constexpr float kColumns[3] = {46, 120, 194};

// The piece code an entry paints with colour `colour` (0: random) and `hits`.
int pieceCode(E e, int colour, int hits) {
    // Each coloured kind has its own run of codes, a multiple of eight plus the colour: a flame
    // gem of colour 3 is 16 + 3 = 19. Rocks use 52 to 56, one for each number of hits, so 2 hits
    // give 53. Entries that are not pieces, and NoPiece, reach the default.
    switch (e) {
        case E::Gem:
            return colour;
        case E::SkyGem:
            return 8 + colour;
        case E::FlameGem:
            return 16 + colour;
        case E::StarGem:
            return 24 + colour;
        case E::Butterfly:
            return 32 + colour;
        case E::TiedGem:
            return 40 + colour;
        case E::Hypercube:
            return 50;
        case E::Darksphere:
            return 51;
        case E::Rock:
            return 51 + std::clamp(hits, 1, 5);
        case E::Blackhole:
            return EditorBrush::kPieceBlackhole;
        case E::Relic:
            return kPieceCodeRelic;
        case E::Countdown:
            return kPieceCodeCountdown + colour;
        default:
            return EditorBrush::kPieceNothing;
    }
}

// The range test relies on Gem to TiedGem standing together in the enum with nothing but coloured
// kinds between them. An entry added in that stretch would count as coloured too.
bool takesColour(E e) {
    return (e >= E::Gem && e <= E::TiedGem) || e == E::Countdown;
}

// What an entry's button shows: the piece or layer as the board draws it.
Node* picture(E e, int colour, int hits) {
    // Random has no picture of its own, so colour 0 is drawn as colour 1. This affects the button
    // only; the brush still gets 0.
    const CandyColor c = CandyColor(colour == 0 ? 1 : colour);
    // Crystals and walls stop at 3 hits while the palette allows 5, so with 4 or 5 chosen their
    // buttons show the third stage.
    const int layerHits = std::clamp(hits, 1, 3);
    // Wraps a picture in a fixed 78 by 78 box with a cross over its lower right part, for the
    // entries that take something away. The cross has z order 1 to stay above the picture.
    auto crossed = [](Node* under) {
        Node* n = Node::create();
        n->setContentSize(Size(78, 78));
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        fitInto(under, 70);
        under->setPosition(39, 39);
        n->addChild(under);
        Node* cross = spriteNode("images/ui/icons/icon_cross.png");
        fitInto(cross, 44);
        cross->setPosition(56, 22);
        n->addChild(cross, 1);
        return n;
    };
    auto tile = [](const Color3B& tint) {
        Node* t = spriteNode("images/board/tile2.png");
        t->setColor(tint);
        return t;
    };
    switch (e) {
        case E::Cell:
            return spriteNode("images/board/tile1.png");
        case E::OpenHole:
            return tile(Color3B(140, 190, 255));
        case E::ClosedHole:
            return tile(Color3B(40, 40, 50));
        case E::ButterflySpawn:
            return spriteNode("images/butterfly/body.png");
        case E::ButterflyExit:
            return spriteNode("images/butterfly/exit.png");
        case E::NoPiece:
            return crossed(pieceNode({CandyType::PrimaryGem, c, 0}));
        case E::Gem:
            return pieceNode({CandyType::PrimaryGem, c, 0});
        case E::SkyGem:
            return pieceNode({CandyType::SkyGem, c, 0});
        case E::FlameGem:
            return pieceNode({CandyType::FlameGem, c, 0});
        case E::StarGem:
            return pieceNode({CandyType::StarGem, c, 0});
        case E::Butterfly:
            return pieceNode({CandyType::Butterfly, c, 0});
        case E::TiedGem:
            return pieceNode({CandyType::TiedGem, c, 0});
        case E::Hypercube:
            return pieceNode({CandyType::Hypercube, CandyColor::None, 0});
        case E::Darksphere:
            return pieceNode({CandyType::Darksphere, CandyColor::None, 0});
        case E::Rock:
            // Counts on from Rock1, so the rock types must be consecutive in CandyType: 4 hits
            // give Rock1 + 3. Crystals and walls below depend on the same order.
            return pieceNode({CandyType(toInt(CandyType::Rock1) + std::clamp(hits, 1, 5) - 1),
                              CandyColor::None, 0});
        case E::Blackhole:
            return pieceNode({CandyType::Blackhole, CandyColor::None, 0});
        case E::Crystal:
            return pieceNode(
                {CandyType(toInt(CandyType::Crystal1) + layerHits - 1), CandyColor::None, 0});
        case E::Wall:
            return pieceNode(
                {CandyType(toInt(CandyType::Wall1) + layerHits - 1), CandyColor::None, 0});
        case E::Pocket:
            return pieceNode({CandyType::Pocket, CandyColor::None, 0});
        case E::NoLayer:
            return crossed(pieceNode({CandyType::Crystal1, CandyColor::None, 0}));
        case E::Belt:
            return spriteNode("images/conveyer/belt_straight.png");
        case E::NoBelt:
            return crossed(spriteNode("images/conveyer/belt_straight.png"));
        case E::Block:
            return spriteNode("images/board/cloud_puff.png");
        case E::NoBlock:
            return crossed(spriteNode("images/board/cloud_puff.png"));
        case E::Erase:
            return spriteNode("images/ui/icons/icon_cross.png");
        case E::RelicExit:
            return spriteNode("images/game/relic_exit.png");
        case E::Relic:
            return pieceNode({CandyType::Relic, CandyColor::None, 0});
        // The braces give n, gem and ring a scope of their own, which C++ needs before a later
        // case label can follow their initialisation.
        case E::Countdown: {
            Node* n = Node::create();
            n->setContentSize(Size(78, 78));
            n->setAnchorPoint(Vec2(0.5f, 0.5f));
            Node* gem = pieceNode({CandyType::PrimaryGem, c, 0});
            fitInto(gem, 70);
            gem->setPosition(39, 39);
            n->addChild(gem);
            Node* ring = spriteNode("images/game/countdown_ring.png");
            fitInto(ring, 76);
            ring->setPosition(39, 39);
            n->addChild(ring, 1);
            return n;
        }
        case E::Moss:
            return pieceNode({CandyType::Moss, CandyColor::None, 0});
    }
    // Reached only by a value with no case above; the caller still gets an empty node and not a
    // null pointer.
    return Node::create();
}

}  // namespace

EditorPalette* EditorPalette::create() {
    return createAutoreleased<EditorPalette>();
}

bool EditorPalette::init() {
    if (!Node::init())
        return false;
    setContentSize(Size(kWidth, kHeight));
    addChild(panel(Size(kWidth, kHeight)), 0);
    build();
    return true;
}

EditorBrush EditorPalette::brush() const {
    EditorBrush b;
    using K = EditorBrush::Kind;
    switch (_entry) {
        case E::Cell:
            b.kind = K::Cell;
            break;
        case E::OpenHole:
            b.kind = K::OpenHole;
            break;
        case E::ClosedHole:
            b.kind = K::ClosedHole;
            break;
        case E::ButterflySpawn:
            b.kind = K::ButterflySpawn;
            break;
        case E::ButterflyExit:
            b.kind = K::ButterflyExit;
            break;
        case E::RelicExit:
            b.kind = K::RelicExit;
            break;
        case E::Moss:
            b.kind = K::Layer;
            b.value = CellInfo::kLayerMoss;
            break;
        case E::Crystal:
            b.kind = K::Layer;
            b.value = std::clamp(_hits, 1, 3);
            break;
        case E::Wall:
            b.kind = K::Layer;
            // Walls follow the crystals in the layer values: crystals use 1 to 3 and walls 4 to 6,
            // so a wall of 2 hits is 5. With _hits at 5 the clamp gives 6.
            b.value = 3 + std::clamp(_hits, 1, 3);
            break;
        case E::Pocket:
            b.kind = K::Layer;
            b.value = CellInfo::kLayerPocket;
            break;
        case E::NoLayer:
            b.kind = K::Layer;
            b.value = 0;
            break;
        case E::Belt:
            b.kind = K::Belt;
            break;
        case E::NoBelt:
            b.kind = K::NoBelt;
            break;
        case E::Block:
            b.kind = K::Block;
            break;
        case E::NoBlock:
            b.kind = K::NoBlock;
            break;
        case E::Erase:
            b.kind = K::Erase;
            break;
        // All the piece entries end here, NoPiece among them, whose code is kPieceNothing. A new
        // entry without a case of its own would also paint that.
        default:
            b.kind = K::Piece;
            b.value = pieceCode(_entry, _colour, _hits);
            // extra is set for these two entries only; the others leave it as EditorBrush starts
            // it.
            if (_entry == E::Blackhole)
                b.extra = _blackhole;
            if (_entry == E::Countdown)
                b.extra = _countdown;
            break;
    }
    return b;
}

void EditorPalette::build() {
    // Everything build makes hangs under _content, so removing that one node clears an earlier
    // layout. The background panel is added in init and stays.
    if (_content)
        _content->removeFromParentAndCleanup(true);
    _content = Node::create();
    addChild(_content, 1);
    auto caption = [this](const char* key, float y) {
        Label* l = label(tr(key), 22, kInk, TextHAlignment::Left);
        setFitted(l, tr(key), kWidth - 28);
        l->setPosition(14, y);
        _content->addChild(l);
    };
    auto place = [this](Node* n, float x, float y) {
        n->setPosition(x, y);
        _content->addChild(n);
    };
    // Tools.
    const Size half(104, 52);
    _shapeButtons[0] = textButton(
        tr("editor_paint"), half, ButtonLook::Blue,
        [this] { setShape(EditorDocument::Shape::Free); }, 22);
    _shapeButtons[1] = textButton(
        tr("editor_rectangle"), half, ButtonLook::Blue,
        [this] { setShape(EditorDocument::Shape::Rectangle); }, 22);
    place(_shapeButtons[0], 64, 1236);
    place(_shapeButtons[1], 176, 1236);
    // onCommand is tested when the button is clicked, not when it is made, so the owner can set it
    // after the palette is created.
    auto command = [this](Command c) {
        return [this, c] {
            if (onCommand)
                onCommand(c);
        };
    };
    const Size third(70, 52);
    _commandButtons[int(Command::Undo)] =
        textButton(tr("editor_undo"), third, ButtonLook::Purple, command(Command::Undo), 18);
    _commandButtons[int(Command::Redo)] =
        textButton(tr("editor_redo"), third, ButtonLook::Purple, command(Command::Redo), 18);
    _commandButtons[int(Command::Mirror)] =
        textButton(tr("editor_mirror"), third, ButtonLook::Purple, command(Command::Mirror), 18);
    place(_commandButtons[int(Command::Undo)], kColumns[0], 1178);
    place(_commandButtons[int(Command::Redo)], kColumns[1], 1178);
    place(_commandButtons[int(Command::Mirror)], kColumns[2], 1178);

    // The brushes, by kind.
    struct Section {
        const char* key;
        std::vector<E> entries;
    };
    // The order here is the order on screen and may differ from the enum's. Each entry has to
    // appear once: refreshPictures and refreshChoice walk all kEntries slots, and a missing entry
    // would leave a null button there.
    const Section sections[] = {
        {"editor_cells",
         {E::Cell, E::OpenHole, E::ClosedHole, E::ButterflySpawn, E::ButterflyExit, E::RelicExit,
          E::NoPiece}},
        {"editor_pieces",
         {E::Gem, E::SkyGem, E::FlameGem, E::StarGem, E::Butterfly, E::TiedGem, E::Hypercube,
          E::Darksphere, E::Blackhole, E::Rock, E::Relic, E::Countdown}},
        {"editor_layers", {E::Crystal, E::Wall, E::Pocket, E::Moss, E::NoLayer}},
        {"editor_belts_blocks", {E::Belt, E::NoBelt, E::Erase, E::Block, E::NoBlock}},
    };
    float y = 1128;
    for (const Section& s : sections) {
        caption(s.key, y);
        y -= 42;
        for (size_t k = 0; k < s.entries.size(); ++k) {
            const E e = s.entries[k];
            Button* b = pictureButton(picture(e, _colour, _hits), kSide, [this, e] { choose(e); });
            // Fills three columns row by row: k = 7 lands in column 1 of row 2, counting both from
            // 0.
            place(b, kColumns[k % 3], y - float(k / 3) * kPitch);
            _entryButtons[int(e)] = b;
        }
        // Adding 2 before dividing rounds the number of rows up. Seven entries take 3 rows, so y
        // drops by 3 * 68 - 20 = 184, which is 48 below the centre of the last row.
        y -= float((s.entries.size() + 2) / 3) * kPitch - 20;
    }

    // Colour and hits.
    caption("editor_colour", y);
    y -= 38;
    for (int c = 0; c <= 7; ++c) {
        Node* pic = c == 0 ? spriteNode("images/ui/icons/icon_question.png")
                           : pieceNode({CandyType::PrimaryGem, CandyColor(c), 0});
        Button* b = pictureButton(pic, 46, [this, c] { setColour(c); });
        // Eight choices in two rows of four, with 0 for random first: colour 5 goes to column 1 of
        // the second row.
        place(b, 35 + float(c % 4) * 57, y - float(c / 4) * 52);
        _colourButtons[c] = b;
    }
    // Steps over the second colour row, which is 52 lower, and then leaves 30 for the next
    // caption.
    y -= 52 + 30;
    caption("editor_hits", y);
    y -= 38;
    for (int h = 1; h <= 5; ++h) {
        Button* b = textButton(
            std::to_string(h), Size(40, 40), ButtonLook::Orange, [this, h] { setHits(h); }, 22);
        place(b, 28 + float(h - 1) * 46, y);
        _hitButtons[h - 1] = b;
    }
    // Comes after all the buttons are made, since it goes through every table filled above.
    refreshChoice();
}

// Redraws every entry and not just those that use colour or hits, so no list of the affected ones
// has to be kept in step with picture.
void EditorPalette::refreshPictures() {
    for (int e = 0; e < kEntries; ++e)
        setPicture(_entryButtons[e], picture(Entry(e), _colour, _hits));
}

void EditorPalette::refreshChoice() {
    for (int e = 0; e < kEntries; ++e)
        setChosen(_entryButtons[e], e == int(_entry));
    setChosen(_shapeButtons[0], _shape == EditorDocument::Shape::Free);
    setChosen(_shapeButtons[1], _shape == EditorDocument::Shape::Rectangle);
    for (int c = 0; c <= 7; ++c)
        setChosen(_colourButtons[c], c == _colour);
    for (int h = 1; h <= 5; ++h)
        setChosen(_hitButtons[h - 1], h == _hits);
}

// The buttons are marked before the listener runs, so onChanged sees a palette that already agrees
// with its fields. An empty onChanged is skipped.
void EditorPalette::changed() {
    refreshChoice();
    if (onChanged)
        onChanged();
}

// Colour and hits stay as they were, so going from one brush to another and back keeps them. The
// entry is not range checked; step wraps its number before calling.
void EditorPalette::choose(Entry e) {
    _entry = e;
    changed();
}

void EditorPalette::setShape(EditorDocument::Shape s) {
    _shape = s;
    changed();
}

void EditorPalette::setColour(int colour) {
    // A colour out of range changes nothing and tells nobody.
    if (colour < 0 || colour > 7)
        return;
    _colour = colour;
    // With a hypercube chosen, picking colour 4 switches to a plain gem of colour 4; a tied gem or
    // a countdown stays chosen and takes the new colour.
    if (!takesColour(_entry))
        _entry = E::Gem;  // a colour is for the gems: choosing one picks them
    refreshPictures();    // the gems' pictures show the colour they paint
    changed();
}

// Unlike setColour, this leaves the entry alone, even when it has no use for hits. The full 1 to 5
// is stored and cut to 3 only where a crystal or wall is drawn or painted, so a rock chosen later
// still gets 5.
void EditorPalette::setHits(int hits) {
    if (hits < 1 || hits > 5)
        return;
    _hits = hits;
    refreshPictures();
    changed();
}

void EditorPalette::step(int by) {
    // Steps in the enum's order, which is not quite the order on screen: after Darksphere comes
    // Rock, though Blackhole is the next button. From Cell, -1 gives a remainder of -1, and adding
    // kEntries leads to the last entry, Moss.
    int e = (int(_entry) + by) % kEntries;
    if (e < 0)
        e += kEntries;
    choose(Entry(e));
}

}  // namespace editor
