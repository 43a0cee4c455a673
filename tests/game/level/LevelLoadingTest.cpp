/*
 * Checks how a level's JSON definition becomes a Level, from the digits of a single cell value up
 * to a whole pack. Most tests set fields on a LevelBuilder, build the level and compare the result
 * with a table of cases; the pack tests go through the LevelManager singleton instead and destroy
 * it when done. Where messages matter, a LogCapture is created before the load, so that the number
 * of lines can be checked along with their text. Bad input has two outcomes: some values are
 * clamped and logged, others refuse the level.
 */
#include <gtest/gtest.h>

#include "LevelBuilder.h"
#include "engine/platform/Log.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"

using pro::IntVec2;

// A cell value is read by its decimal digits: the last is the kind of cell, the next two the layer
// code, the next two the piece code, and what is left the extra value. A map value holds the
// conveyer code in its last two digits and the block number above them.
TEST(LevelLoading, CellAndMapValuesDecodeIntoTheirFields) {
    struct Case {
        int cell, map;
        bool blank, open, spawn, exit;
        int layer, piece, extra, block, conveyer;
    };
    // In the first case 1023051 splits into 10, 23, 05 and 1: extra 10, piece 23, layer 5 and an
    // open hole. Map value 312 splits into block 3 and conveyer 12. Last digit 2 is a closed hole,
    // 3 a butterfly spawn and 4 a butterfly exit; 9 sets none of these flags.
    const Case cases[] = {
        {1023051, 312, true, true, false, false, 5, 23, 10, 3, 12},
        {2, 0, true, false, false, false, 0, 0, 0, 0, 0},
        {3, 100, false, false, true, false, 0, 0, 0, 1, 0},
        {4, 7, false, false, false, true, 0, 0, 0, 0, 7},
        {9, 0, false, false, false, false, 0, 0, 0, 0, 0},
        {57070, 0, false, false, false, false, 7, 57, 0, 0, 0},
        {32057005, 1205, false, false, false, false, 0, 57, 320, 12, 5},
        {990, 0, false, false, false, false, 99, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CellInfo info;
        info.setValues(2, 3, c.cell, c.map);
        SCOPED_TRACE("cell value " + std::to_string(c.cell) + ", map value " +
                     std::to_string(c.map));
        EXPECT_EQ(info.pos(), IntVec2(2, 3));
        EXPECT_EQ(info.isBlank, c.blank);
        EXPECT_EQ(info.isOpen, c.open);
        EXPECT_EQ(info.isButterflySpawn, c.spawn);
        EXPECT_EQ(info.isButterflyExit, c.exit);
        EXPECT_EQ(info.layerCode, c.layer);
        EXPECT_EQ(info.pieceCode, c.piece);
        EXPECT_EQ(info.extraValue, c.extra);
        EXPECT_EQ(info.blockNumber, c.block);
        EXPECT_EQ(static_cast<int>(info.conveyer), c.conveyer);
    }
    // A CellInfo that has not been given values is an open hole at MINUS_ONE, so it cannot be
    // taken for the real cell (0, 0).
    CellInfo fresh;
    EXPECT_EQ(fresh.pos(), IntVec2::MINUS_ONE);
    EXPECT_TRUE(fresh.isBlank && fresh.isOpen);
    EXPECT_EQ(fresh.conveyerNext, IntVec2::MINUS_ONE);
}

// Up to 47 the codes run in groups of eight: code / 8 picks the type and code % 8 the colour,
// where 0 means the random colour. Code 23 is 16 + 7, a flame gem of colour 7. Countdown gems
// start at 61 in the same way, so 62 has colour 1 and 68 colour 7.
TEST(LevelLoading, PieceAndLayerCodesNameTheirPieces) {
    struct Case {
        int code;
        CandyType type;
        int color;  // with random colour 6
    };
    const Case cases[] = {
        {0, CandyType::PrimaryGem, 6},  {3, CandyType::PrimaryGem, 3},
        {8, CandyType::SkyGem, 6},      {15, CandyType::SkyGem, 7},
        {16, CandyType::FlameGem, 6},   {17, CandyType::FlameGem, 1},
        {23, CandyType::FlameGem, 7},   {24, CandyType::StarGem, 6},
        {26, CandyType::StarGem, 2},    {32, CandyType::Butterfly, 6},
        {33, CandyType::Butterfly, 1},  {40, CandyType::TiedGem, 6},
        {47, CandyType::TiedGem, 7},    {48, CandyType::None, 0},
        {49, CandyType::None, 0},       {50, CandyType::Hypercube, 0},
        {51, CandyType::Darksphere, 0}, {52, CandyType::Rock1, 0},
        {56, CandyType::Rock5, 0},      {57, CandyType::Blackhole, 0},
        {58, CandyType::PrimaryGem, 6}, {59, CandyType::PrimaryGem, 6},
        {60, CandyType::Relic, 0},      {61, CandyType::PrimaryGem, 6},  // a countdown gem
        {62, CandyType::PrimaryGem, 1}, {68, CandyType::PrimaryGem, 7},
        {69, CandyType::None, 0},       {99, CandyType::None, 0},
    };
    for (const Case& c : cases) {
        // Colour 6 is passed as the random colour and no code in the table names it outright, so a
        // 6 in the result can only have come from this argument.
        CandyKind k = pieceKindOfCode(c.code, CandyColor::Color6);
        EXPECT_EQ(k.type, c.type) << "piece code " << c.code;
        EXPECT_EQ(toInt(k.color), c.color) << "piece code " << c.code;
    }
    // Layer codes are numbered apart from piece codes: 8 is a sky gem as a piece, but gives no
    // type as a layer.
    EXPECT_EQ(layerTypeOfCode(1), CandyType::Crystal1);
    EXPECT_EQ(layerTypeOfCode(5), CandyType::Wall2);
    EXPECT_EQ(layerTypeOfCode(7), CandyType::Pocket);
    EXPECT_EQ(layerTypeOfCode(8), CandyType::None) << "moss is laid by its own rules";
    // 61 and 68 are the two ends of the countdown range, and 60 and 69 the codes just outside it.
    for (int code : {60, 61, 68, 69, 57})
        EXPECT_EQ(isCountdownCode(code), code >= 61 && code <= 68) << "piece code " << code;
}

// An entry needs a positive count and a code the loader accepts, and those that pass are packed
// from slot 0. With {0, 5} and {22, 5} the second entry therefore lands in slot 0. Code 28 is
// positive but takes no slot either. Code 19 marks a gold level from whichever slot it is in.
TEST(LevelLoading, TargetEntriesWithoutCodeOrCountTakeNoSlot) {
    struct Case {
        std::pair<int, int> first, second;
        int count;
        LevelTarget slot0;
        bool gold;
    };
    const Case cases[] = {
        {{0, 5}, {22, 5}, 1, {22, 5, 5}, false}, {{22, 0}, {5, 10}, 1, {5, 10, 10}, false},
        {{19, 3}, {28, 4}, 1, {19, 3, 3}, true}, {{-1, 3}, {8, -2}, 0, {0, 0, 0}, false},
        {{17, 6}, {19, 2}, 2, {17, 6, 6}, true},
    };
    for (const Case& c : cases) {
        LevelBuilder b;
        b.targets[0] = c.first;
        b.targets[1] = c.second;
        auto level = b.build();
        ASSERT_TRUE(level);
        SCOPED_TRACE("targets (" + std::to_string(c.first.first) + ", " +
                     std::to_string(c.first.second) + ") and (" + std::to_string(c.second.first) +
                     ", " + std::to_string(c.second.second) + ")");
        EXPECT_EQ(level->targetCount, c.count);
        EXPECT_EQ(level->targets[0], c.slot0);
        // The working copy starts out equal to the target as loaded.
        EXPECT_EQ(level->workTargets[0], c.slot0);
        EXPECT_EQ(level->hasGoldTarget, c.gold);
    }
}

// Bit k of the mask enables colour k + 1. In 0b1010010 bits 1, 4 and 6 are set, which gives
// colours 2, 5 and 7.
TEST(LevelLoading, ColourMaskEnablesColoursInAscendingOrder) {
    struct Case {
        int mask;
        std::vector<int> colors;
    };
    const Case cases[] = {
        {0b1010010, {2, 5, 7}},
        {127, {1, 2, 3, 4, 5, 6, 7}},
        {0b110000111, {1, 2, 3}},  // bits above the seventh are not colours
    };
    for (const Case& c : cases) {
        LevelBuilder b;
        b.color = c.mask;
        auto level = b.build();
        ASSERT_TRUE(level);
        std::vector<int> got;
        // colorCount bounds the colours in use, so entries past it are not compared.
        for (int k = 0; k < level->colorCount; ++k)
            got.push_back(toInt(level->colors[k]));
        EXPECT_EQ(got, c.colors) << "colour mask " << c.mask;
        for (int k = 0; k < level->colorCount; ++k)
            EXPECT_EQ(level->colorBackup[k], level->colors[k]);
    }
}

TEST(LevelLoading, ColourMasksOfFewerThanThreeColoursRefuseTheLevel) {
    // These masks give no colour, one, two and one. The last has three bits set, but two of them
    // lie above the seventh and do not count towards the minimum.
    for (int mask : {0, 0b0000100, 0b1000001, 0b110000001}) {
        LevelBuilder b;
        b.color = mask;
        engine::LogCapture log;
        EXPECT_FALSE(b.build(4)) << "colour mask " << mask;
        EXPECT_EQ(log.count("level 4: \"color\" enables"), 1) << "colour mask " << mask;
        EXPECT_EQ(log.count("a level needs at least 3"), 1);
    }
}

// The rate is the butterfly count divided by the moves, but at least 1. A target of 30 over 20
// moves gives 1.5, while 10 over 20 would give 0.5 and is raised to 1. With generation off the
// rate stays 1, although 60 over 20 would be 3.
TEST(LevelLoading, ButterflyRateSpreadsTheTargetOverTheMoves) {
    struct Case {
        // std::nullopt leaves the setting unset, which has to load just like false.
        std::optional<bool> generate;
        std::pair<int, int> target;
        int moves;
        float rate;
    };
    const Case cases[] = {
        {true, {20, 30}, 20, 1.5f},  {true, {20, 10}, 20, 1.0f},  // raised to one a turn
        {true, {3, 30}, 20, 1.0f},                                // no butterfly target
        {false, {20, 60}, 20, 1.0f}, {std::nullopt, {20, 60}, 20, 1.0f},
    };
    for (const Case& c : cases) {
        LevelBuilder b;
        b.generateButterflies = c.generate;
        b.targets[0] = c.target;
        b.movecount = c.moves;
        auto level = b.build();
        ASSERT_TRUE(level);
        EXPECT_FLOAT_EQ(level->butterflyRate, c.rate)
            << "target (" << c.target.first << ", " << c.target.second << ") over " << c.moves
            << " moves";
        EXPECT_EQ(level->generateButterflies, c.generate.value_or(false));
    }
}

TEST(LevelLoading, DefinitionFieldsAndBlocksInFileOrder) {
    LevelBuilder b;
    b.height = 7;
    b.width = 8;
    b.movecount = 33;
    b.scores[0] = 10;
    b.scores[1] = 20;
    b.scores[2] = 30;
    // The records numbered 2, 5 and 1 are kept in this order, without sorting. {5, 3} stays
    // although the record of block 3 is dropped: loading does not check that the next block
    // exists, and a next of 0 is accepted.
    b.blockList = {{2, 0}, {0, 1}, {5, 3}, {3, -1}, {1, 2}};
    auto level = b.build(12);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->number, 12);
    EXPECT_EQ(level->rows, 7);
    EXPECT_EQ(level->cols, 8);
    EXPECT_TRUE(level->isMoveLimited);
    EXPECT_EQ(level->moveCount, 33);
    EXPECT_EQ(level->remainMove, 33);
    EXPECT_EQ(level->scores[2], 30);
    ASSERT_EQ(level->blocks.count, 3) << "blocks numbered 0 or with a negative next are skipped";
    EXPECT_EQ(level->blocks[0], (BlockInfo{2, 0}));
    EXPECT_EQ(level->blocks[1], (BlockInfo{5, 3}));
    EXPECT_EQ(level->blocks[2], (BlockInfo{1, 2}));
    // All 99 cells are read and placed, also those outside the size in use.
    EXPECT_EQ(level->cells[8][10].pos(), IntVec2(8, 10));
    // A fresh CellInfo is blank, so false here shows that the cell's value was really decoded.
    EXPECT_FALSE(level->cells[8][10].isBlank);
}

// Relics, their exits and countdown gems: what the keys and the codes give, and how old
// levels (no key, kind 5 read as a plain cell) stay as they were.
TEST(LevelLoading, RelicsExitsAndCountdownsReadTheirKeysAndCodes) {
    // One row gives the picture, the two optional keys as JSON text and the first target, followed
    // by what the level must hold after loading.
    struct Case {
        const char* what;
        std::vector<std::string> picture;
        std::optional<std::string> relics, countdown;
        std::pair<int, int> target;
        bool active;
        std::vector<IntVec2> exits;
        std::vector<int> columns;
        // Without relics atOnce is 0, and with them it is 1 unless the key says otherwise. Without
        // a countdown key start and perTurn are 0 and every is 1; a key that gives just a start
        // makes perTurn 1.
        int atOnce, start, perTurn, every;
        int countdownAt01;   // the number of a countdown gem at (0, 1), or 0
        const char* logged;  // "" for no line
    };
    // Exits count when the target is 27 or a relic is placed, and then just those on the bottom
    // row: in the third case (2, 2) is kept and (1, 0) is not. Of the columns [3, 0, 3, 7] on a
    // board four wide, the second 3 is a repeat and 7 is outside, which leaves 3 and 0.
    const Case cases[] = {
        {"an old level: kind 5 is a plain cell",
         {"....", "E..E"},
         {},
         {},
         {1, 5},
         false,
         {},
         {},
         0,
         0,
         0,
         1,
         0,
         ""},
        {"a relic target turns the exits on",
         {"....", "E..E"},
         {},
         {},
         {27, 2},
         true,
         {{1, 0}, {1, 3}},
         {},
         1,
         0,
         0,
         1,
         0,
         ""},
        {"a placed relic turns them on; one off the bottom row is a cell",
         {".R..", "E...", "..E."},
         {},
         {},
         {1, 5},
         true,
         {{2, 2}},
         {},
         1,
         0,
         0,
         1,
         0,
         "relic exits off the bottom row"},
        {"columns in file order, each once, with where their relics come in",
         {"xx..", "....", ".E.."},
         "{\"columns\": [3, 0, 3, 7], \"atOnce\": 2}",
         {},
         {1, 5},
         true,
         {{2, 1}},
         {3, 0},
         2,
         0,
         0,
         1,
         0,
         "they drop nothing"},
        {"at most four at once",
         {"....", ".E.."},
         "{\"atOnce\": 9}",
         {},
         {27, 3},
         true,
         {{1, 1}},
         {},
         4,
         0,
         0,
         1,
         0,
         "\"relics.atOnce\" 9 is outside 1 to 4"},
        {"a countdown with its defaults, its gems from the start",
         {".C..", "...."},
         {},
         "{\"start\": 8}",
         {1, 5},
         false,
         {},
         {},
         0,
         8,
         1,
         1,
         8,
         ""},
        {"a countdown clamped",
         {"....", "...."},
         {},
         "{\"start\": 4, \"perTurn\": 7, \"every\": 2}",
         {1, 5},
         false,
         {},
         {},
         0,
         4,
         3,
         2,
         0,
         "\"countdown.perTurn\" 7 is outside 0 to 3"},
        {"a countdown gem without a number is a plain gem",
         {".C..", "...."},
         {},
         {},
         {1, 5},
         false,
         {},
         {},
         0,
         0,
         0,
         1,
         0,
         "countdown gems with no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelBuilder b;
        b.picture(c.picture);
        b.relics = c.relics;
        b.countdown = c.countdown;
        b.targets[0] = c.target;
        engine::LogCapture log;
        auto level = b.build(9);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->relics.active, c.active);
        EXPECT_EQ(relicExits(*level), c.exits);
        std::vector<int> columns(level->relics.columns,
                                 level->relics.columns + level->relics.columnCount);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(level->relics.atOnce, c.atOnce);
        EXPECT_EQ(level->countdown.start, c.start);
        EXPECT_EQ(level->countdown.perTurn, c.perTurn);
        EXPECT_EQ(level->countdown.every, c.every);
        // A placed countdown gem without its own number takes the start value, 8 in the case that
        // sets it. With no start it is left at 0 and the loader logs a line.
        EXPECT_EQ(level->cells[0][1].countdown, c.countdownAt01);
        if (*c.logged) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains("level 9")) << log.lines()[0].message;
            EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0].message;
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0].message;
        }
    }
    // A relic column's relics come in at its topmost source: under the holes, not above.
    LevelBuilder b;
    // The open hole at (0, 0) is passed over, so the source of column 0 is the cell below it, (1,
    // 0).
    b.picture({"o...", "....", "E..."});
    b.relics = "{\"columns\": [0]}";
    auto level = b.build();
    ASSERT_TRUE(level);
    ASSERT_EQ(level->relics.columnCount, 1);
    EXPECT_EQ(level->relics.entries[0], IntVec2(1, 0));
    // A placed countdown gem counts from its own number when it has one.
    b = LevelBuilder{};
    // An offset of 2 from the first countdown code gives colour 2. The 12 stands above the five
    // low digits, as the extra value, and wins over the start of 6 set below.
    b.cells[3][3] = (kPieceCodeCountdown + 2) * 1000 + 12 * 100000;
    b.countdown = "{\"start\": 6}";
    level = b.build();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->cells[3][3].countdown, 12);
    // The random colour passed is None, so Color2 can only come from the piece code.
    EXPECT_EQ(pieceKindOfCode(level->cells[3][3].pieceCode, CandyColor::None).color,
              CandyColor::Color2);
}

// The questions a fair level's checks ask, answered from the definition alone.
TEST(LevelLoading, RelicReachMossRoomAndCountdownCrowdingNeedNoPlayout) {
    struct Case {
        const char* what;
        std::vector<std::string> picture;
        bool reaches;  // the relic at (0, 1) can reach an exit
    };
    // A relic may move down by gravity and sideways by swaps, so one closed hole in its column is
    // passed by way of a neighbouring column. A closed row across the whole width cannot be
    // passed. Open holes let it fall straight through.
    const Case relics[] = {
        {"straight down", {".R..", "....", ".E.."}, true},
        {"sideways by swaps", {".R..", "....", "...E"}, true},
        {"round a closed hole", {".R..", ".x..", ".E.."}, true},
        {"through open holes", {"xRx.", "xox.", "xEx."}, true},
        {"never past a row of closed holes", {".R..", "xxxx", ".E.."}, false},
        {"boxed in by holes", {"xRx.", "xxx.", "...E"}, false},
    };
    for (const Case& c : relics) {
        LevelBuilder b;
        b.picture(c.picture);
        auto level = b.build();
        ASSERT_TRUE(level) << c.what;
        EXPECT_EQ(relicReachesExit(*level, {0, 1}), c.reaches) << c.what;
        // The placed relic has to be the one start that is listed, whether or not it can reach an
        // exit.
        EXPECT_EQ(relicStarts(*level), std::vector<IntVec2>{IntVec2(0, 1)}) << c.what;
    }

    struct MossCase {
        const char* what;
        std::vector<std::string> picture;
        std::pair<int, int> target;
        size_t room;
    };
    // The first board has 12 cells; without the moss itself and the two walls, 9 are left to grow
    // into. In the next two boards the cell at (1, 1) is free but touches the moss only at a
    // corner, so the room is 0: moss does not spread diagonally. Gold target 19 gives no room on
    // an open board.
    const MossCase moss[] = {
        {"every free cell of the board", {"m...", "....", "ww.."}, {1, 5}, 9},
        {"walled in", {"mw..", "w...", "...."}, {1, 5}, 0},
        {"cut off by holes", {"mx..", "x...", "...."}, {1, 5}, 0},
        {"a gold level has none", {"m...", "....", "...."}, {19, 5}, 0},
    };
    for (const MossCase& c : moss) {
        LevelBuilder b;
        b.picture(c.picture);
        b.targets[0] = c.target;
        auto level = b.build();
        ASSERT_TRUE(level) << c.what;
        EXPECT_EQ(mossRoom(*level).size(), c.room) << c.what;
    }

    LevelBuilder b;
    b.picture({"C...", "....", "...."});
    // This gem has its own number, 6, while the one at (0, 0) has none and takes the start of 9.
    b.cells[1][1] = kPieceCodeCountdown * 1000 + 6 * 100000;
    b.countdown = "{\"start\": 9, \"perTurn\": 2, \"every\": 4}";
    auto level = b.build();
    ASSERT_TRUE(level);
    // Nine moves with a drop every four make three drops, as the last one begins on a part of
    // four. Two gems each time and the two placed ones give 2 + 2 * 3 = 8.
    EXPECT_EQ(countdownsAtOnce(*level), 2 + 2 * 3) << "two placed, two every four of nine moves";
    // The smaller of the start, 9, and the placed gem's own number, 6.
    EXPECT_EQ(fewestCountdownMoves(*level), 6);
    // Without the key the gem at (0, 0) is a plain gem and nothing more drops, so the gem numbered
    // 6 is the one left to count.
    b.countdown.reset();
    level = b.build();
    ASSERT_TRUE(level);
    EXPECT_EQ(countdownsAtOnce(*level), 1) << "without a start only the numbered one counts";
    EXPECT_EQ(fewestCountdownMoves(*level), 6);
}

// ---- bad input ----

TEST(LevelLoading, PackThatIsNotJsonOrHasNoLevelsHasNoLevels) {
    struct Case {
        const char* text;
        const char* logged;
    };
    // The first three texts fail to parse and the message gives the offset of the error: 26 is the
    // second of the two commas, counted from 0. The other three are valid JSON, but have no array
    // under "levels".
    const Case cases[] = {
        {"{\"levels\": [ {\"Height\": 9,, } ] }", "offset 26"},
        {"", "offset 0"},
        {"{\"levels\": [], }", "offset"},
        {"{\"level\": []}", "no \"levels\" array"},
        {"[1, 2, 3]", "no \"levels\" array"},
        {"{\"levels\": {\"0\": {}}}", "no \"levels\" array"},
    };
    for (const Case& c : cases) {
        pro::LevelManager* m = pro::LevelManager::getInstance();
        engine::LogCapture log;
        EXPECT_FALSE(m->loadFromText(c.text, "pack.json")) << c.text;
        EXPECT_EQ(m->getLevelCount(), 0) << c.text;
        // Asking an empty pack for its first level gives null and adds no second line to the log.
        EXPECT_EQ(m->getLevel(0), nullptr);
        ASSERT_EQ(log.lines().size(), 1u) << "exactly one line for: " << c.text;
        EXPECT_TRUE(log.contains("pack.json")) << log.lines()[0].message;
        EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0].message;
    }
    // The manager is a singleton, so it is destroyed here to keep its state out of later tests.
    pro::LevelManager::destroyInstance();
}

// Each case spoils one key of a good entry and packs it between two good ones. The pack must still
// load, the spoiled level must be refused with a single line naming the file, the level and the
// key, and its neighbours must load as before.
TEST(LevelLoading, MalformedEntryRefusesOnlyThatLevel) {
    using rapidjson::Document;
    using rapidjson::Value;
    struct Case {
        const char* key;
        std::function<void(Document&)> edit;
    };
    // rapidjson moves a value when it is added to a parent, and nested values must come from the
    // same document's allocator. The entry is therefore filled before it is pushed, and the array
    // before it becomes a member.
    auto blockWithoutNext = [](Document& d) {
        Value blocks(rapidjson::kArrayType);
        Value entry(rapidjson::kObjectType);
        entry.AddMember("number", 1, d.GetAllocator());
        blocks.PushBack(entry, d.GetAllocator());
        d.AddMember("blocks", blocks, d.GetAllocator());
    };
    // The edits cover a missing key, a wrong type, a list that is one short and a number that is
    // no int: 1.5 has a fraction, and 1LL << 40 is far above 2147483647. Map entry [8][10] is the
    // last of the 9 by 11 grid, so the check has to run to the end.
    const Case cases[] = {
        {"Height", [](Document& d) { d.RemoveMember("Height"); }},
        {"Width", [](Document& d) { d["Width"].SetString("nine"); }},
        {"cells", [](Document& d) { d.RemoveMember("cells"); }},
        {"cells", [](Document& d) { d["cells"].PopBack(); }},
        {"cells", [](Document& d) { d["cells"][4].PopBack(); }},
        {"cells", [](Document& d) { d["cells"][3][2].SetDouble(1.5); }},
        {"cells", [](Document& d) { d["cells"][0][0].SetInt64(1LL << 40); }},
        {"map", [](Document& d) { d["map"].SetString("none"); }},
        {"map", [](Document& d) { d["map"][8][10].SetBool(true); }},
        {"movecount", [](Document& d) { d["movecount"].SetDouble(12.5); }},
        {"movecount", [](Document& d) { d.RemoveMember("movecount"); }},
        {"targets", [](Document& d) { d["targets"].PopBack(); }},
        {"targets", [](Document& d) { d["targets"][1].RemoveMember("count"); }},
        {"targets", [](Document& d) { d["targets"][0]["target"].SetString("gold"); }},
        {"scores", [](Document& d) { d["scores"].PopBack(); }},
        {"scores", [](Document& d) { d["scores"][1].SetNull(); }},
        {"color", [](Document& d) { d["color"].SetString("red"); }},
        {"color", [](Document& d) { d.RemoveMember("color"); }},
        {"blocks", [](Document& d) { d.AddMember("blocks", 4, d.GetAllocator()); }},
        {"blocks", blockWithoutNext},
        {"generateButterflies",
         [](Document& d) { d.AddMember("generateButterflies", 1, d.GetAllocator()); }},
        {"relics", [](Document& d) { d.AddMember("relics", 3, d.GetAllocator()); }},
        {"relics",
         [](Document& d) {
             // The "relics" value is an object as it should be, but "columns" inside it is a
             // number instead of an array.
             Value r(rapidjson::kObjectType);
             r.AddMember("columns", 3, d.GetAllocator());
             d.AddMember("relics", r, d.GetAllocator());
         }},
        {"countdown",
         [](Document& d) {
             Value c(rapidjson::kObjectType);
             c.AddMember("perTurn", 1, d.GetAllocator());  // no "start"
             d.AddMember("countdown", c, d.GetAllocator());
         }},
        {"countdown",
         [](Document& d) {
             Value c(rapidjson::kObjectType);
             c.AddMember("start", 8.5, d.GetAllocator());
             d.AddMember("countdown", c, d.GetAllocator());
         }},
        {"not an object", [](Document& d) { d.SetInt(7); }},
    };
    LevelBuilder good;
    for (const Case& c : cases) {
        std::string bad = good.edited(c.edit);
        pro::LevelManager* m = pro::LevelManager::getInstance();
        // Loading the pack does not refuse the bad entry. It still counts among the three, so the
        // level after it keeps its number.
        ASSERT_TRUE(m->loadFromText(LevelBuilder::pack({good.json(), bad, good.json()}), "p.txt"));
        ASSERT_EQ(m->getLevelCount(), 3);
        // Capturing starts after the pack is loaded, so the one line expected comes from asking
        // for the level.
        engine::LogCapture log;
        // getLevel hands over a level that the caller owns, hence the unique_ptr. It takes an
        // index from 0, while the log and setCurrentLevel number levels from 1: index 1 is level
        // 2.
        std::unique_ptr<Level> broken(m->getLevel(1));
        EXPECT_EQ(broken, nullptr) << "an entry with a bad \"" << c.key << "\" is refused";
        ASSERT_EQ(log.lines().size(), 1u) << "one line for a bad \"" << c.key << "\"";
        const std::string& line = log.lines()[0].message;
        EXPECT_NE(line.find("p.txt: level 2"), std::string::npos) << line;
        // For the last case the key is not a key but the phrase the message must contain, "not an
        // object".
        EXPECT_NE(line.find(c.key), std::string::npos) << line;
        std::unique_ptr<Level> before(m->getLevel(0)), after(m->getLevel(2));
        EXPECT_TRUE(before && after) << "the neighbours of a bad \"" << c.key << "\" still load";
        EXPECT_FALSE(m->setCurrentLevel(2));
        // From the second case on, level 3 was made current in the round before, so null also
        // shows that an old current level is not kept.
        EXPECT_EQ(m->getCurrentLevel(), nullptr);
        EXPECT_TRUE(m->setCurrentLevel(3));
    }
    pro::LevelManager::destroyInstance();
}

// The moves box of the level's top bar shows four digits; a level giving more moves than it
// can show is refused (1,048,576 used to load and overflow the box).
TEST(LevelLoading, MovesAreTakenUpToWhatTheMovesBoxShows) {
    // 9999 is the largest number taken and 10000 the first one refused. Too many moves refuse the
    // level instead of being clamped, unlike too few, which are raised to 1.
    for (int moves : {9999, 10000, 1048576}) {
        SCOPED_TRACE(moves);
        LevelBuilder b;
        b.movecount = moves;
        engine::LogCapture log;
        auto level = b.build(7);
        if (moves <= 9999) {
            ASSERT_TRUE(level);
            EXPECT_EQ(level->moveCount, moves);
            EXPECT_EQ(level->remainMove, moves);
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_FALSE(level);
            EXPECT_EQ(log.count("level 7: \"movecount\" is " + std::to_string(moves) +
                                ", more than the 9999 the moves box can show"),
                      1);
        }
    }
}

// A value outside its range is set to the nearest allowed one, the level still loads and exactly
// one line is logged. Height 12 becomes 9, Width 0 becomes 1, and a negative cell or map value is
// read as 0, which is a plain cell without a block.
TEST(LevelLoading, OutOfRangeValuesAreClampedWithALogLine) {
    struct Case {
        const char* what;
        std::function<void(LevelBuilder&)> edit;
        std::function<bool(const Level&)> check;
        const char* logged;
    };
    const Case cases[] = {
        {"Height 12", [](LevelBuilder& b) { b.height = 12; },
         [](const Level& l) { return l.rows == 9; }, "\"Height\" 12 is outside 1 to 9"},
        {"Width 0", [](LevelBuilder& b) { b.width = 0; },
         [](const Level& l) { return l.cols == 1; }, "\"Width\" 0 is outside 1 to 11"},
        {"movecount 0", [](LevelBuilder& b) { b.movecount = 0; },
         [](const Level& l) { return l.moveCount == 1 && l.remainMove == 1; }, "\"movecount\""},
        {"negative score", [](LevelBuilder& b) { b.scores[0] = -50; },
         [](const Level& l) { return l.scores[0] == 0; }, "\"scores\""},
        {"negative cell", [](LevelBuilder& b) { b.cells[2][2] = -1; },
         [](const Level& l) { return !l.cells[2][2].isBlank && l.cells[2][2].pieceCode == 0; },
         "\"cells\" holds negative values"},
        {"negative map", [](LevelBuilder& b) { b.map[0][0] = -312; },
         [](const Level& l) { return l.cells[0][0].blockNumber == 0; }, "\"map\" holds negative"},
    };
    for (const Case& c : cases) {
        LevelBuilder b;
        // Turning butterflies on with a target of 10 makes the rate depend on the moves in these
        // cases. With movecount 0 the moves must be clamped before the division, which then is 10
        // / 1.
        b.generateButterflies = true;
        b.targets[0] = {20, 10};
        c.edit(b);
        engine::LogCapture log;
        auto level = b.build(4);
        ASSERT_TRUE(level) << c.what << " still loads";
        EXPECT_TRUE(c.check(*level)) << c.what << " is clamped";
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_TRUE(log.contains("level 4")) << log.lines()[0].message;
        EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0].message;
        // Whatever was clamped, the rate must not fall below one butterfly a turn.
        EXPECT_GE(level->butterflyRate, 1.0f);
    }
}
