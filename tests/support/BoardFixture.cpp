/*
 * Turns a text picture into a level entry in JSON, has Level::init load it, and runs a Board made
 * from that level under a Director with a null renderer. The constructor packs each token into a
 * cell number and a map number, writes the entry, and then buildBoard puts the board into the
 * running scene. Tests move time on through step and read the position back with pieces, while
 * RecordingEffects keeps what the board asked to show. The static count and renderer tie fixtures
 * together: the first one alive starts the Director and the last one destroys it.
 */
#include "support/BoardFixture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <sstream>

#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "game/foundation/Math.h"

// Number of fixtures alive. Going from 0 to 1 creates the renderer and the scene, and returning to
// 0 destroys them.
int BoardFixture::s_live = 0;
engine::NullRenderer* BoardFixture::s_renderer = nullptr;

namespace {

// The index is the colour value, so M is 1 and W is 7. The question mark fills index 0, which is
// no colour.
const char kColorLetters[] = "?MGBYROW";

int colorOfLetter(char ch) {
    if (ch >= '1' && ch <= '7')
        return ch - '0';
    // The search starts past the question mark, so that character is not taken for a colour.
    // strchr also finds the terminating zero, hence the test of ch below.
    const char* p = std::strchr(kColorLetters + 1, ch);
    return (p && ch) ? static_cast<int>(p - kColorLetters) : 0;
}

// First piece code of each coloured type; the colour is added to it.
int typeBase(char ch) {
    switch (ch) {
        case 's':
            return 8;
        case 'f':
            return 16;
        case 'x':
            return 24;
        case 'b':
            return 32;
        case 't':
            return 40;
        // Tells parseToken that the letter is no type, so it stays unread and is tried as a mark.
        default:
            return -1;
    }
}

std::vector<std::string> split(const std::string& row) {
    std::istringstream in(row);
    std::vector<std::string> out;
    std::string token;
    while (in >> token)
        out.push_back(token);
    return out;
}

}  // namespace

void RecordingEffects::showEffect(Board& board, engine::Node* node, const engine::Vec2&, float,
                                  float, bool pooled, const std::function<void()>& done, float) {
    ++effectsShown;
    // The node goes back to the pool before done runs, and done runs before this call returns. The
    // board therefore sees the effect end inside its own call, whatever duration or delay it
    // passed.
    if (pooled)
        board.spawnManager->returnEffect(node);
    if (done)
        done();
}

void RecordingEffects::showCellEffect(Board&, int row, int col, const char* animation, bool) {
    cellEffects.push_back(std::to_string(row) + "," + std::to_string(col) + ":" + animation);
}

void RecordingEffects::showScoreLabel(Board&, int score, const engine::Vec2& position,
                                      CandyColor color) {
    scoreLabels.push_back({score, position, color});
}

void RecordingEffects::showLastTargetEffect(Board&, const engine::Vec2&) {
    ++lastTargetEffects;
}

// Compares whole strings, so the argument needs the exact recorded form, with row and column in
// front of the animation's name.
int RecordingEffects::count(const std::string& cellEffect) const {
    return static_cast<int>(std::count(cellEffects.begin(), cellEffects.end(), cellEffect));
}

char BoardFixture::colorLetter(CandyColor c) {
    int v = toInt(c);
    return (v >= 1 && v <= 7) ? kColorLetters[v] : '?';
}

// The first character chooses the piece or hole, and the rest are marks in any order. The cell
// value packs kind + 10 * layer + 1000 * piece + 100000 * extra: "R#" is layer 1 and piece 5, so
// 5010, and "@320" gives 32057000. The map value is block * 100 + conveyer, so "R:1~2" gives 102
// and a conveyer number has to stay below 100. On failure neither output is written.
bool BoardFixture::parseToken(const std::string& token, int* cellValue, int* mapValue) {
    size_t i = 0;
    // Piece 99 stands for no piece; an empty cell and a hole both leave it so.
    int kind = 0, layer = 0, piece = 99, extra = 0, block = 0, conveyer = 0;
    // Reads digits from i onwards and leaves i on the first character that is not one. Without
    // digits it gives 0, so a plain "@" has counters of 0.
    auto number = [&]() {
        int v = 0;
        while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])))
            v = v * 10 + (token[i++] - '0');
        return v;
    };
    if (token.empty())
        return false;
    char c = token[i];
    if (c == '#' || c == '_') {
        kind = c == '#' ? 2 : 1;
        ++i;
    } else if (c == '.') {
        ++i;
    } else if (c == 'H' || c == 'D') {
        piece = c == 'H' ? 50 : 51;
        ++i;
    } else if (c == 'K') {
        ++i;
        int strength = number();
        if (strength < 1 || strength > 5)
            return false;
        // K1 to K5 become 52 to 56, between the darksphere's 51 and the blackhole's 57.
        piece = 51 + strength;
    } else if (c == '@') {
        ++i;
        piece = 57;
        extra = number();
    } else if (c == '*' || colorOfLetter(c) > 0) {
        int color = c == '*' ? 0 : colorOfLetter(c);
        ++i;
        int base = i < token.size() ? typeBase(token[i]) : -1;
        if (base >= 0)
            ++i;
        // An asterisk leaves the colour out of the code: "*b" is 32, where "Rb" is 32 + 5 = 37.
        if (color == 0)
            piece = base >= 0 ? base : 0;
        else
            piece = (base >= 0 ? base : 0) + color;
    } else {
        return false;
    }
    while (i < token.size()) {
        char m = token[i];
        if (m == '#' || m == '=') {
            int n = 0;
            while (i < token.size() && token[i] == m) {
                ++n;
                ++i;
            }
            // Crystals take layers 1 to 3 and walls 4 to 6, so "B==" is layer 5. A fourth crystal
            // sign would give 4, which is a wall of strength 1.
            if (n > 3)
                return false;
            layer = (m == '#' ? 0 : 3) + n;
        } else if (m == 'U') {
            layer = CellInfo::kLayerPocket;
            ++i;
        } else if (m == '^' || m == '$') {
            kind = m == '^' ? 4 : 3;
            ++i;
        } else if (m == ':') {
            ++i;
            block = number();
        } else if (m == '~') {
            ++i;
            conveyer = number();
        } else {
            return false;
        }
    }
    *cellValue = kind + 10 * layer + 1000 * piece + 100000 * extra;
    *mapValue = block * 100 + conveyer;
    return true;
}

BoardFixture::BoardFixture(const std::vector<std::string>& picture, BoardOptions options) {
    // The random sequence is shared, so making another fixture restarts it for those already alive
    // too. With build set to false, draws made before buildBoard change what its fill gets.
    pro::Math::setSeed(options.seed);
    int cells[Level::kMaxRows][Level::kMaxCols];
    int maps[Level::kMaxRows][Level::kMaxCols] = {};
    for (auto& row : cells) {
        for (int& v : row)
            v = 2;  // positions outside the picture are closed holes
    }
    int rows = static_cast<int>(picture.size());
    int cols = 0;
    // EXPECT is used throughout because gtest's ASSERT macros return from the function, which a
    // constructor does not allow. After a failure the construction goes on.
    EXPECT_LE(rows, Level::kMaxRows) << "a board has at most 9 rows";
    for (int i = 0; i < rows && i < Level::kMaxRows; ++i) {
        std::vector<std::string> tokens = split(picture[i]);
        cols = std::max(cols, static_cast<int>(tokens.size()));
        // A short row leaves its remaining cells closed holes, and so does a token that cannot be
        // read.
        for (int j = 0; j < static_cast<int>(tokens.size()) && j < Level::kMaxCols; ++j) {
            EXPECT_TRUE(parseToken(tokens[j], &cells[i][j], &maps[i][j]))
                << "cannot read the token \"" << tokens[j] << "\" of row " << i;
        }
    }

    // Height and Width give the picture's size, but both grids are written at the full kMaxRows by
    // kMaxCols.
    std::ostringstream json;
    json << "{\"Height\":" << rows << ",\"Width\":" << cols << ",\"cells\":[";
    for (int i = 0; i < Level::kMaxRows; ++i) {
        json << (i ? ",[" : "[");
        for (int j = 0; j < Level::kMaxCols; ++j)
            json << (j ? "," : "") << cells[i][j];
        json << "]";
    }
    json << "],\"map\":[";
    for (int i = 0; i < Level::kMaxRows; ++i) {
        json << (i ? ",[" : "[");
        for (int j = 0; j < Level::kMaxCols; ++j)
            json << (j ? "," : "") << maps[i][j];
        json << "]";
    }
    json << "],\"blocks\":[";
    for (size_t k = 0; k < options.blocks.size(); ++k)
        json << (k ? "," : "") << "{\"number\":" << options.blocks[k].number
             << ",\"next\":" << options.blocks[k].next << "}";
    json << "],\"movecount\":" << options.moveCount << ",\"targets\":[";
    // Two targets are written in any case: missing ones as 0 and 0, and those past the second are
    // left out.
    for (size_t k = 0; k < 2; ++k) {
        std::pair<int, int> t = k < options.targets.size() ? options.targets[k] : std::pair{0, 0};
        json << (k ? "," : "") << "{\"target\":" << t.first << ",\"count\":" << t.second << "}";
    }
    // A level needs a few colours; boards with fewer (no new pieces) get theirs after loading.
    const bool fewColours = std::popcount(unsigned(options.colorMask) & 0x7Fu) < Level::kMinColors;
    json << "],\"scores\":[1000,2000,3000],\"color\":" << (fewColours ? 0x7F : options.colorMask)
         << ",\"generateButterflies\":" << (options.generateButterflies ? "true" : "false") << "}";

    rapidjson::Document doc;
    doc.Parse(json.str().c_str());
    EXPECT_FALSE(doc.HasParseError()) << "the fixture wrote a level entry that is not JSON";
    _level = new Level();
    EXPECT_TRUE(_level->init(1, doc)) << "the level entry built from the picture was refused";
    // Has to come before buildBoard, which hands this level to the board.
    if (fewColours)
        _level->setColors(options.colorMask);

    if (options.art) {
        engine::FileUtils::getInstance()->addSearchPath(
            std::string(GEMLORE_SOURCE_DIR) + "/assets/", true);
        SpawnManager::getInstance()->preloadResources();
    }
    // Fixtures alive at the same time share the Director, its scene and the pool; the
    // last one to go tears them down.
    engine::Director* director = engine::Director::getInstance();
    // The count is tested before it is raised, so a fixture that finds others alive adds its board
    // to the scene already running.
    if (s_live++ == 0) {
        s_renderer = new engine::NullRenderer();
        director->setRenderer(s_renderer);
        director->runWithScene(engine::Scene::create());
    }
    _scene = director->getRunningScene();
    if (options.build)
        buildBoard();
}

Board& BoardFixture::buildBoard() {
    _board = Board::create();
    // Set before initWithLevel, so that anything the board shows while it is being set up is
    // recorded too.
    _board->effects = &_effects;
    _board->initWithLevel(_level, nullptr);
    _board->setPosition(360.0f, 640.0f);
    _scene->addChild(_board);
    return *_board;
}

BoardFixture::~BoardFixture() {
    // Other fixtures still need the scene, so this one takes out just its own board. The pool is
    // cleared before the level is deleted, because objects waiting there may still belong to a
    // board that uses it.
    if (--s_live > 0) {
        if (_board)
            _board->removeFromParent();
        engine::AutoreleasePool::getInstance().clear();
        delete _level;
        return;
    }
    // The Director goes first, while the renderer it was given still exists. The level and the
    // renderer are deleted after the pool has let go of its last objects.
    engine::Director::destroyInstance();
    SpawnManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::LayoutLoader::purgeCache();
    engine::AutoreleasePool::getInstance().clear();
    delete _level;
    delete s_renderer;
    s_renderer = nullptr;
}

CandySprite* BoardFixture::at(int row, int col) const {
    return _board ? _board->getCandy(row, col) : nullptr;
}

Cell* BoardFixture::cell(int row, int col) const {
    return _board ? _board->getCell(row, col) : nullptr;
}

void BoardFixture::step(int frames, float dt) {
    for (int k = 0; k < frames; ++k)
        engine::Director::getInstance()->step(dt);
}

void BoardFixture::stepSeconds(float seconds, float dt) {
    // Rounds up: 0.51 seconds at 60 frames a second is 30.6 frames, and 31.599 is cut to 31. A
    // surplus under a thousandth of a frame adds none, which absorbs float error in an exact 30.
    int frames = static_cast<int>(seconds / dt + 0.999f);
    step(frames, dt);
}

bool BoardFixture::dropAndSettle(int maxFrames) {
    bool moved = _board->dropCandies();
    // If the drop sets nothing moving, no frame is stepped. The default limit of 600 frames is ten
    // seconds of game time.
    for (int k = 0; k < maxFrames && _board->busyCount > 0; ++k)
        step();
    EXPECT_EQ(_board->busyCount, 0) << "pieces were still moving after " << maxFrames << " frames";
    return moved;
}

// Leaves out crystals, walls, blocks, belts and a blackhole's counters, so feeding the result to a
// new fixture does not rebuild the same board.
std::vector<std::string> BoardFixture::pieces() const {
    std::vector<std::string> out;
    for (int i = 0; i < _board->rows; ++i) {
        std::string row;
        for (int j = 0; j < _board->cols; ++j) {
            if (j)
                row += ' ';
            const Cell* c = _board->getCell(i, j);
            const CandySprite* p = _board->getCandy(i, j);
            if (!c || c->isBlank) {
                row += c && c->isOpen ? "_" : "#";
                continue;
            }
            if (!p) {
                row += '.';
                continue;
            }
            int t = toInt(p->kind.type);
            // The type value indexes the letters: 3 is b, so a red butterfly reads "Rb". Type 1 is
            // a plain gem and gets no letter. This order differs from that of the piece codes in
            // typeBase.
            if (t >= 1 && t <= 6) {
                row += colorLetter(p->kind.color);
                static const char kTypeLetters[] = " \0sbfxt";
                if (t > 1)
                    row += kTypeLetters[t];
            } else if (p->kind.type == CandyType::Hypercube) {
                row += 'H';
            } else if (p->kind.type == CandyType::Darksphere) {
                row += 'D';
            } else if (t >= 9 && t <= 13) {
                row += "K" + std::to_string(t - 8);
            } else if (p->kind.type == CandyType::Blackhole) {
                row += '@';
            } else {
                row += '?';
            }
        }
        out.push_back(row);
    }
    return out;
}

// For example, 2 rows of 3 give "* * *" twice; the spaces are what split cuts at.
std::vector<std::string> randomPicture(int rows, int cols) {
    std::vector<std::string> picture;
    for (int i = 0; i < rows; ++i) {
        std::string row;
        for (int j = 0; j < cols; ++j)
            row += j ? " *" : "*";
        picture.push_back(row);
    }
    return picture;
}
