/*
 * Translates between text pictures and the rules engine, in both directions. On the way in,
 * setupOf reads each token into a cell, then derives what depends on the whole board (sources,
 * butterfly rows, the conveyer ring) and copies the options; makeGame builds the game from that.
 * The fixture then runs the game frame by frame to a point where a test can look at it, and its
 * readers turn the state back into tokens and counts. The parser and the readers share one colour
 * table, so a plain gem reads back as it was drawn.
 */
#include "PlayFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <tuple>

namespace {

// The index is the colour number, so the order matters: M is 1, B is 3, W is 7. The ? at 0 stands
// for no colour.
const char kColourLetters[] = "?MGBYROW";

int colourOfLetter(char ch) {
    if (ch >= '1' && ch <= '7')
        return ch - '0';
    // Searching from index 1 keeps ? from being read as a colour. The test of ch is needed because
    // strchr also finds the terminating zero.
    const char* p = std::strchr(kColourLetters + 1, ch);
    return (p && ch) ? static_cast<int>(p - kColourLetters) : 0;
}

// None means the character is no type letter, and parseToken then leaves it to be read as a mark.
// Case matters: b is a butterfly, B a colour.
CandyType typeOfLetter(char ch) {
    switch (ch) {
        case 's':
            return CandyType::SkyGem;
        case 'f':
            return CandyType::FlameGem;
        case 'x':
            return CandyType::StarGem;
        case 'b':
            return CandyType::Butterfly;
        case 't':
            return CandyType::TiedGem;
        default:
            return CandyType::None;
    }
}

// The reverse of typeOfLetter. Zero means no letter, which lets at() print a plain gem as its
// colour alone.
char letterOfType(CandyType t) {
    switch (t) {
        case CandyType::SkyGem:
            return 's';
        case CandyType::FlameGem:
            return 'f';
        case CandyType::StarGem:
            return 'x';
        case CandyType::Butterfly:
            return 'b';
        case CandyType::TiedGem:
            return 't';
        default:
            return 0;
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

// Reads a token in two steps: the first character decides what stands in the cell, then a loop
// takes marks until the token ends. An unknown character in either step gives false, with the cell
// possibly half filled.
bool parseToken(const std::string& token, rules::CellSetup& cell) {
    size_t i = 0;
    // Moves i past the digits it reads and gives 0 when there are none.
    auto number = [&]() {
        int v = 0;
        while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])))
            v = v * 10 + (token[i++] - '0');
        return v;
    };
    cell = rules::CellSetup{};
    cell.blank = false;
    cell.filled = true;
    const char c = token[i];
    // A # is a hole only as the first character; later in the token it is a crystal mark.
    if (c == '#' || c == '_') {
        cell.blank = true;
        cell.open = c == '_';
        cell.filled = false;
        ++i;
    } else if (c == '.') {
        cell.filled = false;
        ++i;
    } else if (c == 'H' || c == 'D') {
        cell.piece = {c == 'H' ? CandyType::Hypercube : CandyType::Darksphere, CandyColor::None, 0};
        ++i;
    } else if (c == 'K') {
        ++i;
        const int strength = number();
        // A bare K reads as 0 and is refused here too. K3 becomes Rock1 + 2, which relies on the
        // rock types being consecutive.
        if (strength < 1 || strength > 5)
            return false;
        cell.piece = {static_cast<CandyType>(toInt(CandyType::Rock1) + strength - 1),
                      CandyColor::None, 0};
    } else if (c == '@') {
        ++i;
        cell.piece = {CandyType::Blackhole, CandyColor::None, 0};
        cell.blackhole = true;
        cell.extraValue = number();
    } else if (c == '*' || colourOfLetter(c) > 0) {
        ++i;
        // The next character is consumed only if it names a type. In "O#" the # does not, so the
        // gem is a plain one and the # stays for the mark loop; in "Of=" the f is taken and the =
        // stays.
        CandyType type = i < token.size() ? typeOfLetter(token[i]) : CandyType::None;
        if (type != CandyType::None)
            ++i;
        else
            type = CandyType::PrimaryGem;
        cell.piece = {type, static_cast<CandyColor>(c == '*' ? 0 : colourOfLetter(c)), 0};
        cell.randomColour = c == '*';
    } else {
        return false;
    }
    while (i < token.size()) {
        const char m = token[i];
        if (m == '#' || m == '=') {
            int n = 0;
            // The length of the run is the strength: "##" gives Crystal1 + 1.
            while (i < token.size() && token[i] == m) {
                ++n;
                ++i;
            }
            if (n > 3)
                return false;
            const CandyType first = m == '#' ? CandyType::Crystal1 : CandyType::Wall1;
            cell.layer = static_cast<CandyType>(toInt(first) + n - 1);
        } else if (m == 'U') {
            // A pocket uses the same layer field as crystals and walls, and it empties the cell
            // even if a gem was drawn before the U.
            cell.layer = CandyType::Pocket;
            cell.pocketCell = true;
            cell.filled = false;
            ++i;
        } else if (m == '^' || m == '$') {
            (m == '^' ? cell.butterflyExit : cell.butterflySpawn) = true;
            ++i;
        } else if (m == ':') {
            ++i;
            cell.block = number();
        } else if (m == '~') {
            ++i;
            cell.conveyer = static_cast<ConveyerType>(number());
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// Starts from a fresh setup in which each cell is a closed hole, so whatever the picture leaves
// out stays closed. On false the setup is only partly filled, and the error gives the token and
// its row, counted from 0.
bool setupOf(const std::vector<std::string>& picture, const PlayOptions& options,
             rules::Setup* setup, std::string* error) {
    rules::Setup& s = *setup;
    s = rules::Setup{};
    for (auto& row : s.cells)
        for (rules::CellSetup& cell : row) {
            cell.blank = true;
            cell.open = false;
        }
    s.rows = static_cast<int>(picture.size());
    for (int i = 0; i < s.rows && i < rules::kMaxRows; ++i) {
        const std::vector<std::string> tokens = split(picture[static_cast<size_t>(i)]);
        // The widest row sets the width; shorter rows end in closed holes.
        s.cols = std::max(s.cols, static_cast<int>(tokens.size()));
        for (int j = 0; j < static_cast<int>(tokens.size()) && j < rules::kMaxCols; ++j) {
            if (!parseToken(tokens[static_cast<size_t>(j)], s.cells[i][j])) {
                *error = "cannot read the token \"" + tokens[static_cast<size_t>(j)] +
                         "\" of row " + std::to_string(i);
                return false;
            }
        }
    }
    // Sources: the topmost playable cell of each column, under open holes only.
    for (int j = 0; j < s.cols; ++j) {
        // Walks down from the top. Open holes are passed, but a closed one ends the search and
        // leaves the column without a source: "_" above "R" puts the source in row 1, "#" above
        // "R" gives none.
        for (int i = 0; i < s.rows; ++i) {
            rules::CellSetup& cell = s.cells[i][j];
            if (cell.blank) {
                if (cell.open)
                    continue;
                break;
            }
            cell.source = true;
            for (int k = i - 1; k >= 0; --k)
                s.cells[k][j].open = false;  // nothing falls through from above a source
            break;
        }
    }
    // Butterflies climb from the bottom row to the top.
    if (options.butterflies)
        for (int j = 0; j < s.cols; ++j) {
            if (!s.cells[0][j].blank)
                s.cells[0][j].butterflyExit = true;
            // On a board of one row the same cell would be both exit and start, so no start is set
            // there.
            if (s.rows > 1 && !s.cells[s.rows - 1][j].blank)
                s.cells[s.rows - 1][j].butterflySpawn = true;
        }
    // Belts: each tile passes its piece on along its type; the last tile of a belt closes
    // the ring with its first.
    std::vector<pro::IntVec2> belt;
    for (int i = 0; i < s.rows; ++i)
        for (int j = 0; j < s.cols; ++j)
            if (isConveyerTile(s.cells[i][j].conveyer))
                belt.push_back({i, j});
    if (!belt.empty()) {
        // Walks back from the first tile found to the head of its belt. On a closed ring there is
        // no head, so the walk ends when it is about to return to its starting tile.
        pro::IntVec2 first = belt[0];
        for (int guard = 0; guard < rules::kCellCount; ++guard) {
            const pro::IntVec2 prev =
                conveyerPrevPos(first, s.cells[first.row][first.col].conveyer);
            if (prev.row < 0 || prev.col < 0 || prev.row >= s.rows || prev.col >= s.cols ||
                !isConveyerTile(s.cells[prev.row][prev.col].conveyer) || prev == belt[0])
                break;
            first = prev;
        }
        std::vector<pro::IntVec2> ring;
        pro::IntVec2 at = first;
        // Follows the belt forward and links each tile to the next. The link is written before the
        // loop ends, so the last tile of an open belt points back to the head. The guard bounds
        // the walk by the number of cells.
        for (int guard = 0; guard < rules::kCellCount; ++guard) {
            ring.push_back(at);
            const pro::IntVec2 next = conveyerNextPos(at, s.cells[at.row][at.col].conveyer);
            const bool onBelt = next.row >= 0 && next.col >= 0 && next.row < s.rows &&
                                next.col < s.cols &&
                                isConveyerTile(s.cells[next.row][next.col].conveyer);
            const pro::IntVec2 to = onBelt ? next : first;
            s.cells[at.row][at.col].conveyerNext = to;
            if (!onBelt || to == first)
                break;
            at = to;
        }
        s.conveyerPaths.push_back(ring);
    }
    s.blocks = options.blocks;
    s.moves = options.moves;
    // At most two targets are taken; further ones are ignored.
    s.targetCount = static_cast<int>(std::min<size_t>(2, options.targets.size()));
    for (int k = 0; k < s.targetCount; ++k)
        s.targets[k] = {options.targets[static_cast<size_t>(k)].first,
                        options.targets[static_cast<size_t>(k)].second,
                        options.targets[static_cast<size_t>(k)].second};
    s.scores[0] = 1000;
    s.scores[1] = 5000;
    s.scores[2] = 10000;
    s.colours = options.colours;
    s.butterflies = options.butterflies;
    s.butterflyRate = options.butterflyRate;
    s.goldTarget = options.goldTarget;
    return true;
}

namespace {

// The fixture's game is built in its initializer list, so the parsing needs a function that
// returns a finished game. EXPECT is used because gtest's ASSERT macros cannot return from a
// function with a result; a bad token fails the test but the game is still built.
rules::Game makeGame(const std::vector<std::string>& picture, const PlayOptions& options) {
    rules::Setup setup;
    std::string error;
    EXPECT_TRUE(setupOf(picture, options, &setup, &error)) << error;
    return rules::Game(setup, options.timings, options.seed);
}

}  // namespace

PlayFixture::PlayFixture(const std::vector<std::string>& picture, PlayOptions options)
    : game(makeGame(picture, options)) {}

// The check comes before the first advance, so a board already at rest runs no frame. True also
// covers a paused or finished level, so a test that needs a playable board has to check for that.
// The limit is measured on the game's own frame number.
bool PlayFixture::settle(std::int64_t maxFrames) {
    const std::int64_t until = game.frame() + maxFrames;
    while (game.frame() < until) {
        const rules::PlayState& play = game.playState();
        // An ended level is not at rest while its bonus time still runs.
        if (play.paused || (play.ended && !play.bonusTime) || game.takesSwap())
            return true;
        game.advance();
    }
    ADD_FAILURE() << "the play did not settle within " << maxFrames << " frames";
    return false;
}

// False without a recorded failure means the game refused the swap and no frame was run; a swap
// that does not settle also records a failure.
bool PlayFixture::swap(int row, int col, Direction dir) {
    if (!game.swap({row, col}, dir))
        return false;
    return settle();
}

bool PlayFixture::untilFirstDrop(int maxFrames) {
    // Remembers that an explosion was seen, since a Drop state before that does not belong to the
    // end of the explosions.
    bool exploding = false;
    for (int k = 0; k < maxFrames; ++k) {
        if (game.turnState() == rules::TurnState::Explode)
            exploding = true;
        // Drop alone is not enough: groups may still wait, pieces may move or a booster may run.
        // Returning before the next step leaves the board as the explosions left it.
        if (exploding && game.turnState() == rules::TurnState::Drop && game.waitingGroups() == 0 &&
            !game.isMoving() && !game.inBoosterMode())
            return true;
        game.step();
    }
    ADD_FAILURE() << "the explosions did not end within " << maxFrames << " frames";
    return false;
}

// Shows the piece but not what lies on or under it: a cell drawn as "Of=" reads "Of", and layers()
// tells about the wall. A dying piece still shows while it occupies its cell.
std::string PlayFixture::at(int row, int col) const {
    const int cell = game.cellAt({row, col});
    if (cell == rules::kNone || game.cell(cell).blank)
        return "#";
    const int id = game.pieceAt({row, col});
    if (id == rules::kNone)
        return ".";
    const CandyKind k = game.piece(id).kind;
    switch (k.type) {
        case CandyType::Hypercube:
            return "H";
        case CandyType::Darksphere:
            return "D";
        case CandyType::Blackhole:
            return "@";
        default:
            break;
    }
    if (k.type >= CandyType::Rock1 && k.type <= CandyType::Rock5)
        return "K" + std::to_string(toInt(k.type) - toInt(CandyType::Rock1) + 1);
    // A colour outside 1 to 7 prints as ?, which keeps the table lookup in range.
    std::string s(
        1, toInt(k.color) >= 1 && toInt(k.color) <= 7 ? kColourLetters[toInt(k.color)] : '?');
    if (char t = letterOfType(k.type))
        s += t;
    return s;
}

std::vector<std::string> PlayFixture::pieces() const {
    std::vector<std::string> out;
    for (int i = 0; i < game.rows(); ++i) {
        std::string line;
        for (int j = 0; j < game.cols(); ++j)
            line += (j ? " " : "") + at(i, j);
        out.push_back(line);
    }
    return out;
}

// Leaves out pieces that are already dying, unlike at().
int PlayFixture::count(CandyType type) const {
    int n = 0;
    for (int i = 0; i < game.rows(); ++i)
        for (int j = 0; j < game.cols(); ++j) {
            const int id = game.pieceAt({i, j});
            n += id != rules::kNone && !game.piece(id).dying && game.piece(id).kind.type == type;
        }
    return n;
}

// Worked out backwards from the target with code 8, so it is right only if that target began at
// 999, as the default one does: 993 remaining means 6 cleared. Without such a target it gives 0.
int PlayFixture::cleared() const {
    const rules::LevelState& l = game.level();
    for (int k = 0; k < l.targetCount; ++k)
        if (l.targets[k].code == 8)
            return 999 - l.targets[k].remaining;
    return 0;
}

// Counts in the events the game holds at the time of the call, and skips cleared pieces that are
// not of a colour matched type.
int PlayFixture::startedToDie() const {
    int n = 0;
    for (const rules::Event& e : game.events())
        n += e.type == rules::EventType::Cleared && isColorMatchedType(e.kind.type);
    return n;
}

int PlayFixture::layers(int row, int col) const {
    const int cell = game.cellAt({row, col});
    return cell == rules::kNone ? 0 : game.cell(cell).layerCount;
}

// One step down adds 1 and one step right adds 2, so each block of two by two holds four different
// colours and no square arises either. Row 0 of four columns is M B R G, row 1 is G Y M B. The
// tokens in `put` go in last and may create matches; their positions must lie inside the grid.
std::vector<std::string> latin(int rows, int cols,
                               const std::vector<std::tuple<int, int, std::string>>& put) {
    // O and W are left out, so a test can place them without meeting a neighbour of the same
    // colour.
    static const char* const kLetters[5] = {"M", "G", "B", "Y", "R"};
    std::vector<std::vector<std::string>> grid(static_cast<size_t>(rows),
                                               std::vector<std::string>(static_cast<size_t>(cols)));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            grid[static_cast<size_t>(i)][static_cast<size_t>(j)] = kLetters[(i + 2 * j) % 5];
    for (const auto& [r, c, token] : put)
        grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = token;
    std::vector<std::string> out;
    for (const auto& row : grid) {
        std::string line;
        for (const auto& t : row)
            line += (line.empty() ? "" : " ") + t;
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> withMove(std::vector<std::string> picture, int cols) {
    // Swapping the O with the W on its right makes three W. The row holds no match as it stands,
    // and it has at least four tokens even when cols is smaller.
    std::string row = "W W O W";
    for (int j = 4; j < cols; ++j)
        row += j % 2 ? " W" : " O";
    picture.push_back(row);
    return picture;
}
