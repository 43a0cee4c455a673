// BoardFixture: builds a Level and a running Board from a small picture of the board, so
// that a test shows its position at a glance:
//
//   BoardFixture f({"R G B R",
//                   "G R# . B"});
//
// The picture has one row of text per board row and one token per cell, separated by
// spaces. A token is a piece (or a hole), then any number of marks:
//
//   pieces   M G B Y R O W  primary gem of colour 1 to 7 (magenta, green, blue, yellow,
//                           red, orange, white: the score-label tints); 1 to 7 also work
//            * a primary gem whose colour the first fill chooses
//            after a colour (or *): s sky gem, f flame gem, x star gem, b butterfly,
//                           t tied gem                  ("Rf" red flame gem, "*b")
//            H hypercube   D darksphere   K1 to K5 rock of that strength
//            @ blackhole, optionally with its counters ("@320": 3 swallow turns,
//                           2 rest turns, starting at rest)
//            . a playable cell left empty
//   holes    # a closed hole   _ an open hole (pieces fall through it)
//   marks    #, ##, ###     crystal of strength 1 to 3 under the piece   ("R#", ". ##")
//            =, ==, ===     wall of strength 1 to 3                      ("B==")
//            U              a pocket cell (it never holds a piece)        (".U")
//            ^              butterflies escape here   $ butterflies start here
//            :n             the cell belongs to block n                   ("R:1", "#:2")
//            ~n             a conveyer tile of type n (1 right, 2 left, 3 down, 4 up, ...)
//
// Options set the colours, blocks, targets, the seed of the shared random sequence and
// whether the game's art is loaded (by default it is: real layouts, timelines and sheets).
// The board is added to a running scene of a headless Director (null renderer), so tests
// can step frames and watch the real actions. Fixtures alive at the same time share the
// Director, its scene and the pool; the last one to go tears everything down.
#pragma once

#include <string>
#include <vector>

#include "game/board/Board.h"
#include "game/board/BoardEffects.h"
#include "game/level/CellInfo.h"
#include "game/level/Level.h"

namespace engine {
class NullRenderer;
class Scene;
}  // namespace engine
class CandySprite;
class Cell;

// A presentation that records what the board asked for and shows nothing: effects end
// at once (pooled ones go back to the pool).
class RecordingEffects : public BoardEffects {
public:
    struct ScoreLabel {
        int score;
        engine::Vec2 position;
        CandyColor color;
    };
    std::vector<std::string> sounds;
    std::vector<std::string> cellEffects;  // "row,col:animation"
    std::vector<ScoreLabel> scoreLabels;
    int effectsShown = 0;
    int lastTargetEffects = 0;

    void showEffect(Board& board, engine::Node* node, const engine::Vec2& position, float duration,
                    float scale, bool pooled, const std::function<void()>& done,
                    float delay) override;
    void showCellEffect(Board& board, int row, int col, const char* animation, bool loop) override;
    void showScoreLabel(Board& board, int score, const engine::Vec2& position,
                        CandyColor color) override;
    void showLastTargetEffect(Board& board, const engine::Vec2& position) override;
    void playSound(const char* file) override { sounds.push_back(file); }
    int count(const std::string& cellEffect) const;
};

struct BoardOptions {
    int colorMask = 0b0011111;  // colours 1 to 5
    std::vector<BlockInfo> blocks;
    std::vector<std::pair<int, int>> targets;  // (target code, count)
    bool generateButterflies = false;
    int moveCount = 20;
    long seed = 1;
    bool build = true;  // false: only the level is made (board() is null until buildBoard)
    bool art = true;    // load the game's layouts and sprite sheets (false: empty stand-ins)

    BoardOptions& withColors(int mask) {
        colorMask = mask;
        return *this;
    }
    BoardOptions& withBlock(int number, int next) {
        blocks.push_back({number, next});
        return *this;
    }
    BoardOptions& withTarget(int code, int count) {
        targets.emplace_back(code, count);
        return *this;
    }
    BoardOptions& withButterflies() {
        generateButterflies = true;
        return *this;
    }
    BoardOptions& withSeed(long s) {
        seed = s;
        return *this;
    }
    BoardOptions& unbuilt() {
        build = false;
        return *this;
    }
    BoardOptions& withoutArt() {
        art = false;
        return *this;
    }
};

// A rows × cols picture whose every cell holds a gem the first fill colours ("*").
std::vector<std::string> randomPicture(int rows, int cols);

class BoardFixture {
public:
    explicit BoardFixture(const std::vector<std::string>& picture, BoardOptions options = {});
    ~BoardFixture();
    BoardFixture(const BoardFixture&) = delete;
    BoardFixture& operator=(const BoardFixture&) = delete;

    Level& level() { return *_level; }
    Board& board() { return *_board; }
    RecordingEffects& effects() { return _effects; }
    // Builds the board now (for fixtures made with build = false).
    Board& buildBoard();
    CandySprite* at(int row, int col) const;
    Cell* cell(int row, int col) const;

    // Steps the Director `frames` frames of dt seconds.
    void step(int frames = 1, float dt = 1.0f / 60.0f);
    // Steps whole frames until at least `seconds` have passed.
    void stepSeconds(float seconds, float dt = 1.0f / 60.0f);
    // Runs dropCandies, then steps until nothing moves (or maxFrames pass); returns
    // whether anything moved.
    bool dropAndSettle(int maxFrames = 600);

    // The pieces as a picture: a colour letter (plus the type letter) per piece, "." for
    // an empty playable cell, "#" for a hole, K1-K5, H, D, @ as in the input notation.
    std::vector<std::string> pieces() const;

    // Parses one token into a cell value and a map value (for tests of the notation).
    static bool parseToken(const std::string& token, int* cellValue, int* mapValue);
    static char colorLetter(CandyColor c);

private:
    RecordingEffects _effects;
    Level* _level = nullptr;
    Board* _board = nullptr;
    engine::Scene* _scene = nullptr;
    static int s_live;
    static engine::NullRenderer* s_renderer;
};
