// Level checks: each kind of level that loads but does not play as meant is named, and a
// sound level has no issue at all.
#include <gtest/gtest.h>

#include <functional>

#include "LevelBuilder.h"
#include "engine/platform/Log.h"
#include "game/level/LevelCheck.h"
#include "game/level/LevelNote.h"

namespace {

using Kind = LevelIssue::Kind;

// Loads the builder's level and runs checkLevel on it. A level that fails to load records a
// failure and gives an empty list, so the caller still reaches its own expectations. ASSERT_TRUE
// would not compile here, because it returns without a value.
std::vector<LevelIssue> issuesOf(const LevelBuilder& b) {
    engine::LogCapture quiet;
    auto level = b.build();
    EXPECT_TRUE(level) << "the level loads";
    if (!level)
        return {};
    // The pairs go in as the definition has them. The loader gives no slot to a target without a
    // code or a count, so an ignored entry such as {3, 0} could not be found from the Level alone.
    RawTarget raw[2] = {{b.targets[0].first, b.targets[0].second},
                        {b.targets[1].first, b.targets[1].second}};
    return checkLevel(*level, raw);
}

// A small sound level: a 5 x 5 board collecting 20 gems of colour 1.
LevelBuilder sound() {
    LevelBuilder b;
    b.picture({".....", ".....", ".....", ".....", "....."});
    b.targets[0] = {1, 20};
    return b;
}

}  // namespace

TEST(LevelCheck, ASoundLevelHasNoIssue) {
    EXPECT_TRUE(issuesOf(sound()).empty());
}

// Each case edits a fresh sound level, then expects exactly one issue of its kind with the right
// severity and details. Issues of other kinds may come along: the loop skips them, and their
// number shows only in the failure message.
TEST(LevelCheck, EachKindOfIssueIsFoundWhereItIs) {
    struct Case {
        const char* what;
        std::function<void(LevelBuilder&)> edit;
        Kind kind;
        LevelIssue::Severity severity;
        std::function<bool(const LevelIssue&)> details;
    };
    const auto any = [](const LevelIssue&) { return true; };
    const Case cases[] = {
        {"a slot with a code but no count",
         [](LevelBuilder& b) {
             b.targets[1] = {3, 0};
         },
         Kind::IgnoredTarget, LevelIssue::Severity::Ignored,
         [](const LevelIssue& i) { return i.slot == 1 && i.code == 3; }},
        {"no target",
         [](LevelBuilder& b) {
             // Slot 0 is the one target that sound() sets, so clearing it leaves nothing to
             // collect.
             b.targets[0] = {0, 0};
         },
         Kind::NoTarget, LevelIssue::Severity::Broken, any},
        {"a colour not in play",
         [](LevelBuilder& b) {
             b.targets[0] = {7, 20};
         },
         Kind::ColourNotInPlay, LevelIssue::Severity::Broken,
         [](const LevelIssue& i) { return i.code == 7; }},
        {"more crystals asked than laid",
         [](LevelBuilder& b) {
             // Cell values 10 and 20 carry layer codes 1 and 2 in their tens digit. Two cells hold
             // a layer and three are asked, hence count 3 against available 2: cells are counted,
             // not layer strengths.
             b.targets[1] = {17, 3};
             b.cells[1][1] = 10;
             b.cells[1][2] = 20;
         },
         Kind::TargetAboveBoard, LevelIssue::Severity::Broken,
         [](const LevelIssue& i) { return i.slot == 1 && i.count == 3 && i.available == 2; }},
        {"fewer rocks asked than placed",
         [](LevelBuilder& b) {
             // Piece codes 53 and 52 both count as rocks for target 21, so two are available and
             // one is asked. Such a level can still be won, so this is a note and not a broken
             // level.
             b.targets[1] = {21, 1};
             b.cells[2][2] = 53000;
             b.cells[2][3] = 52000;
         },
         Kind::TargetBelowBoard, LevelIssue::Severity::Note,
         [](const LevelIssue& i) { return i.available == 2; }},
        {"no cell lets gems in",
         [](LevelBuilder& b) {
             // Under a parking place (a block of holes) nothing spawns.
             b.picture({"xxxxx", ".....", ".....", "....."});
             // Block 1 covers the whole top row of holes, which takes away the source that each
             // column would otherwise have there.
             b.blocks({"11111"});
             b.blockList = {{1, 0}};
         },
         Kind::NoSource, LevelIssue::Severity::Broken, any},
        {"a belt tile alone", [](LevelBuilder& b) { b.conveyer(3, 2, 1); }, Kind::LoneBeltTile,
         LevelIssue::Severity::Ignored,
         [](const LevelIssue& i) { return i.cell == pro::IntVec2(3, 2); }},
        {"a belt on a hole",
         [](LevelBuilder& b) {
             // A last digit of 1 makes the cell an open hole. The tile on it is reported as a lone
             // one, under the same kind as a tile without neighbours.
             b.cells[4][0] = 1;
             b.conveyer(4, 0, 4);
         },
         Kind::LoneBeltTile, LevelIssue::Severity::Ignored,
         [](const LevelIssue& i) { return i.cell == pro::IntVec2(4, 0); }},
        {"a block record without cells",
         [](LevelBuilder& b) {
             b.blockList = {{4, 0}};
         },
         Kind::BlockWithoutCells, LevelIssue::Severity::Ignored,
         [](const LevelIssue& i) { return i.block == 4; }},
        {"block cells without a record",
         [](LevelBuilder& b) {
             // Two cells carry number 2 and no record does. One issue is expected for the pair,
             // placed at the first cell in reading order, (2, 2).
             b.blocks({"", "", "..22"});
         },
         Kind::BlockWithoutRecord, LevelIssue::Severity::Ignored,
         [](const LevelIssue& i) { return i.block == 2 && i.cell == pro::IntVec2(2, 2); }},
        {"an automatic block moving to no block",
         [](LevelBuilder& b) {
             // Block 1 has both its cells and its record, but its next block, 3, has neither.
             b.blocks({"", "11"});
             b.blockList = {{1, 3}};
         },
         Kind::BlockMovesToMissing, LevelIssue::Severity::Broken,
         [](const LevelIssue& i) { return i.block == 1 && i.next == 3; }},
        {"automatic blocks of two shapes",
         [](LevelBuilder& b) {
             // Block 1 has two cells, (1, 0) and (1, 1). Block 2 has three, (1, 3), (1, 4) and (2,
             // 3), so the shapes cannot match when 1 moves to 2.
             b.blocks({"", "11.22", "...2"});
             b.blockList = {{1, 2}, {2, 0}};
         },
         Kind::BlockShapeDiffers, LevelIssue::Severity::Broken,
         [](const LevelIssue& i) { return i.block == 1 && i.next == 2; }},
        {"stars that do not rise", [](LevelBuilder& b) { b.scores[2] = b.scores[1]; },
         Kind::StarsOutOfOrder, LevelIssue::Severity::Broken, any},
        {"relics and no exit", [](LevelBuilder& b) { b.cells[1][1] = 60000; }, Kind::RelicNoExit,
         LevelIssue::Severity::Broken, any},
        {"a relic walled off from the exit",
         [](LevelBuilder& b) {
             // Closed holes round the relic's cell: swaps and gravity cannot take it out.
             b.picture({".....", ".xxx.", ".x.x.", ".xxx.", "....."});
             // Piece code 60 is a relic. It stands on the one cell inside the ring of holes, so
             // the exit set below exists but cannot be reached.
             b.cells[2][2] = 60000;
             b.cells[4][0] = 5;  // an exit on the bottom row
         },
         Kind::RelicOutOfReach, LevelIssue::Severity::Broken,
         [](const LevelIssue& i) { return i.cell == pro::IntVec2(2, 2); }},
        {"a countdown gem of three moves",
         [](LevelBuilder& b) { b.cells[2][2] = 3 * 100000 + 61000; }, Kind::CountdownTooSoon,
         LevelIssue::Severity::Broken, [](const LevelIssue& i) { return i.count == 3; }},
        {"moss on most of the board",
         [](LevelBuilder& b) {
             // The value 80 is layer code 8, moss. Five rows of four columns give 20 mossy cells
             // out of the board's 25.
             for (int r = 0; r < 5; ++r)
                 for (int c = 0; c < 4; ++c)
                     b.cells[r][c] = 80;
         },
         Kind::MossTooMuch, LevelIssue::Severity::Note,
         [](const LevelIssue& i) { return i.count == 20 && i.available == 25; }},
    };
    for (const Case& c : cases) {
        LevelBuilder b = sound();
        c.edit(b);
        const std::vector<LevelIssue> found = issuesOf(b);
        int matching = 0;
        for (const LevelIssue& i : found) {
            if (i.kind != c.kind)
                continue;
            ++matching;
            EXPECT_EQ(i.severity(), c.severity) << c.what;
            EXPECT_TRUE(c.details(i)) << c.what << ": the issue names where it is";
        }
        EXPECT_EQ(matching, 1) << c.what << " is found once among " << found.size() << " issues";
    }
}

// A caller that passes a vector to init gets the findings there and the log stays empty. The test
// covers a note that lets the level load with a corrected value, and one that refuses it.
TEST(LevelCheck, TheLoaderHandsItsFindingsOverAsNotes) {
    LevelBuilder b = sound();
    b.height = 12;
    std::vector<LevelNote> notes;
    engine::LogCapture log;
    rapidjson::Document doc;
    doc.Parse(b.json().c_str());
    Level level;
    ASSERT_TRUE(level.init(3, doc, "p.txt", &notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].kind, LevelNote::Kind::Clamped);
    EXPECT_FALSE(notes[0].refuses());
    EXPECT_EQ(notes[0].key, "Height");
    EXPECT_EQ(notes[0].value, 12);
    EXPECT_EQ(notes[0].used, 9);
    EXPECT_EQ(notes[0].describe(), "\"Height\" 12 is outside 1 to 9, using 9");
    EXPECT_TRUE(log.lines().empty()) << "the caller that takes the notes reports them";

    b = sound();
    // Two bits enable two colours, one short of the three a level needs. The note's value is that
    // number of colours, 2, and not the mask, 3.
    b.color = 0b11;
    // The vector is used again, so the clamping note has to go before the notes of the second load
    // are counted.
    notes.clear();
    doc.Parse(b.json().c_str());
    Level refused;
    EXPECT_FALSE(refused.init(3, doc, "p.txt", &notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].refuses());
    EXPECT_EQ(notes[0].kind, LevelNote::Kind::TooFewColours);
    EXPECT_EQ(notes[0].value, 2);
}
