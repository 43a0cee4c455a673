// EditorPalette: the level editor's column of tools and brushes, beside the board.
//
// From the top: the tools (paint or rectangle, undo, redo, the mirror), then the brushes by
// kind (cells, pieces, layers, belts and blocks, erase), each a button showing what it
// paints as the board draws it, then the colour (random or one of seven) and the hits (of
// rocks, crystals and walls) the brushes take. The palette keeps the choice and builds the
// EditorBrush it stands for; Tab and Shift+Tab step through the brushes, the digits 0 to 7
// choose the colour, minus and plus the hits (the scene passes those keys on). A blackhole
// takes its turn counters and a countdown gem its number from the scene.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Node.h"
#include "game/editor/EditorBrush.h"
#include "game/editor/EditorDocument.h"

namespace engine {
class Button;
}

namespace editor {

class EditorPalette : public engine::Node {
public:
    static constexpr float kWidth = 240.0f;
    static constexpr float kHeight = 1280.0f;

    enum class Command { Undo, Redo, Mirror };
    enum class Entry {
        Cell,
        OpenHole,
        ClosedHole,
        ButterflySpawn,
        ButterflyExit,
        NoPiece,
        Gem,
        SkyGem,
        FlameGem,
        StarGem,
        Butterfly,
        TiedGem,
        Hypercube,
        Darksphere,
        Rock,
        Blackhole,
        Crystal,
        Wall,
        Pocket,
        NoLayer,
        Belt,
        NoBelt,
        Block,
        NoBlock,
        Erase,
        // The later ideas (their place in the list keeps the numbers of the others):
        RelicExit,
        Relic,
        Countdown,
        Moss,
    };
    static constexpr int kEntries = int(Entry::Moss) + 1;

    static EditorPalette* create();

    // Called when the brush, its colour or hits, or the shape changed.
    std::function<void()> onChanged;
    std::function<void(Command)> onCommand;

    EditorBrush brush() const;
    EditorDocument::Shape shape() const { return _shape; }
    Entry entry() const { return _entry; }
    int colour() const { return _colour; }
    int hits() const { return _hits; }

    void choose(Entry entry);
    void setShape(EditorDocument::Shape shape);
    void setColour(int colour);  // 0 random, 1 to 7
    void setHits(int hits);      // 1 to 5 (crystals and walls take at most 3)
    void setBlackholeCounters(int counters) { _blackhole = counters; }
    // The number a countdown gem painted starts at (0: the level's "countdown" start).
    void setCountdownNumber(int number) { _countdown = number; }
    // The next or previous brush, round the list.
    void step(int by);

    engine::Button* entryButton(Entry e) const { return _entryButtons[int(e)]; }
    engine::Button* shapeButton(EditorDocument::Shape s) const {
        return _shapeButtons[s == EditorDocument::Shape::Free ? 0 : 1];
    }
    engine::Button* commandButton(Command c) const { return _commandButtons[int(c)]; }
    engine::Button* colourButton(int colour) const { return _colourButtons[colour]; }
    engine::Button* hitsButton(int hits) const { return _hitButtons[hits - 1]; }

    EditorPalette() = default;
    bool init() override;

private:
    void build();
    void refreshChoice();
    void refreshPictures();
    void changed();

    Entry _entry = Entry::Gem;
    EditorDocument::Shape _shape = EditorDocument::Shape::Free;
    int _colour = 0;
    int _hits = 1;
    int _blackhole = EditorBrush::kBlackholeDefault;
    int _countdown = 0;
    engine::Node* _content = nullptr;
    engine::Button* _entryButtons[kEntries] = {};
    engine::Button* _shapeButtons[2] = {};
    engine::Button* _commandButtons[3] = {};
    engine::Button* _colourButtons[8] = {};
    engine::Button* _hitButtons[5] = {};
};

}  // namespace editor
