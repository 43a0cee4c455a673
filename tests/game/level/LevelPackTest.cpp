// Checks of the level pack shipped in assets/levels.txt: it loads cleanly, it shows every
// feature of the format, and each level is consistent enough to be played.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "game/dialogs/LessonDialog.h"
#include "game/foundation/TargetCode.h"
#include "game/level/LevelCheck.h"
#include "game/level/LevelManager.h"

namespace {

// Reads the whole pack anew for each test. The level with number n sits at levels[n - 1], and a
// level that could not be loaded stays in the list as a null pointer, so the numbering never
// shifts.
class LevelPack : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
        // Lives only until SetUp returns, so loadLines counts what was logged while loading and
        // nothing that a test body logs later.
        engine::LogCapture log;
        manager = pro::LevelManager::getInstance();
        // getLevel passes ownership to the caller, and the unique_ptr takes it over. The levels
        // are fixture members, so they are destroyed after TearDown and outlive the manager that
        // made them.
        for (int i = 0; i < manager->getLevelCount(); ++i)
            levels.emplace_back(manager->getLevel(i));
        loadLines = log.lines().size();
    }
    void TearDown() override {
        pro::LevelManager::destroyInstance();
        engine::FileUtils::destroyInstance();
    }

    pro::LevelManager* manager = nullptr;
    std::vector<std::unique_ptr<Level>> levels;
    size_t loadLines = 0;
};

// Visits each cell of the rows x cols board, holes included. A predicate that cares only about
// playable cells must test isBlank itself.
template <typename Fn>
int countCells(const Level& l, Fn&& fn) {
    int n = 0;
    for (int i = 0; i < l.rows; ++i) {
        for (int j = 0; j < l.cols; ++j)
            n += fn(l.cells[i][j]) ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST_F(LevelPack, EveryLevelLoadsWithoutAComplaint) {
    ASSERT_GE(manager->getLevelCount(), 30);
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_TRUE(levels[i]) << "level " << i + 1;
    // Counted in SetUp, so a pack whose levels all load but which logs something on the way still
    // fails here.
    EXPECT_EQ(loadLines, 0u) << "the shipped pack logs nothing";
}

// Turns what each level contains into text labels gathered in one set, then looks up each label of
// the wanted list. The labels are matched as plain strings, so a wording changed in one place must
// be changed in the other. Labels that nobody asks for do no harm.
TEST_F(LevelPack, ShowsEveryFeatureOfTheFormat) {
    std::set<std::string> seen;
    for (const auto& l : levels) {
        ASSERT_TRUE(l);
        for (int k = 0; k < l->targetCount; ++k) {
            int code = l->targets[k].code;
            // Codes 1 to 7 share one label and 9 to 15 another, since one example of each group is
            // enough. The remaining codes are listed one by one: 12 becomes "target sky colour",
            // but 8 becomes "target 8" and 22 becomes "target 22".
            seen.insert(code <= 7                 ? "target colour"
                        : code >= 9 && code <= 15 ? "target sky colour"
                                                  : "target " + std::to_string(code));
        }
        seen.insert("colours " + std::to_string(l->colorCount));
        if (l->generateButterflies)
            seen.insert("generated butterflies");
        if (!l->conveyerPaths.empty())
            seen.insert("conveyer ring");
        if (l->cols == 10)
            seen.insert("ten columns");
        for (int i = 0; i < l->rows; ++i) {
            for (int j = 0; j < l->cols; ++j) {
                const CellInfo& c = l->cells[i][j];
                if (c.layerCode >= 1 && c.layerCode <= 7)
                    seen.insert("layer " + std::to_string(c.layerCode));
                // Only the type of the result is used, so the colour passed in has no effect on
                // the label.
                CandyKind k = pieceKindOfCode(c.pieceCode, CandyColor::Color1);
                // Plain gems and empty cells are left out because they show no special feature.
                // Holes are skipped too, whatever piece code they carry.
                if (!c.isBlank && k.type != CandyType::PrimaryGem && k.type != CandyType::None) {
                    seen.insert("piece " + std::to_string(toInt(k.type)));
                }
                // Without generated butterflies a spawn mark in any row counts. With them, a mark
                // in the last row is not enough and the level must have one in a higher row.
                if (c.isButterflySpawn && !l->generateButterflies)
                    seen.insert("spawn cell");
                if (c.isButterflySpawn && l->generateButterflies && i != l->rows - 1)
                    seen.insert("spawn cell");
                // An exit in the top row is not accepted as proof of the feature. Only one further
                // down adds the label.
                if (c.isButterflyExit && i != 0)
                    seen.insert("exit cell");
                // The belt's number picks the group: 1 to 4 straight, 5 to 8 counter-clockwise, 9
                // to 12 clockwise. A 6 is thus a counter-clockwise corner, and 0 matches none of
                // them.
                int t = static_cast<int>(c.conveyer);
                if (t >= 1 && t <= 4)
                    seen.insert("straight belt");
                if (t >= 5 && t <= 8)
                    seen.insert("counter-clockwise corner");
                if (t >= 9 && t <= 12)
                    seen.insert("clockwise corner");
                // Looks for a source directly below a hole that belongs to no block. The test i >
                // 0 comes first because row 0 has no cell above it to read.
                if (c.isSource && i > 0 && l->cells[i - 1][j].isBlank &&
                    l->cells[i - 1][j].blockNumber == 0) {
                    // Stays true only if each cell above the source is a hole. For a source in row
                    // 3 with holes in rows 1 and 2 and a playable cell in row 0, it ends false and
                    // the source counts as lying under a closed hole.
                    bool holesToTop = true;
                    for (int k = 0; k < i; ++k)
                        holesToTop &= l->cells[k][j].isBlank;
                    seen.insert(holesToTop ? "spawner under holes up to the top"
                                           : "spawner under a closed hole");
                }
                if (c.isBlank && c.isOpen)
                    seen.insert("open hole");
                if (c.isBlank && !c.isOpen)
                    seen.insert("closed hole");
                if (c.pieceCode >= 1 && c.pieceCode <= 7)
                    seen.insert("fixed-colour gem");
            }
        }
        // Each block gets exactly one label, and the order of the tests decides which. A block
        // with a next is automatic even if it also holds a blackhole, and a single playable
        // blackhole cell is enough to keep a block from being a cloud.
        for (const BlockInfo& b : l->blocks) {
            // allBlank starts true and only a playable cell of the block clears it, so a block
            // made of holes alone ends up as a parking place.
            bool blackhole = false, allBlank = true;
            for (int i = 0; i < l->rows; ++i) {
                for (int j = 0; j < l->cols; ++j) {
                    const CellInfo& c = l->cells[i][j];
                    if (c.blockNumber != b.number)
                        continue;
                    allBlank &= c.isBlank;
                    // A blackhole code on a hole is ignored, so such a cell cannot turn a parking
                    // place into a blackhole block.
                    blackhole |= !c.isBlank && c.pieceCode == kPieceCodeBlackhole;
                }
            }
            if (b.next > 0)
                seen.insert("automatic block");
            else if (blackhole)
                seen.insert("blackhole block");
            else if (allBlank)
                seen.insert("parking place");
            else
                seen.insert("cloud");
        }
    }
    // The numbers after "piece" are CandyType values, not the piece codes written in the pack.
    // Those after "target" and "layer" are the codes as the level stores them.
    const char* wanted[] = {
        "target colour",
        "target 8",
        "target sky colour",
        "target 16",
        "target 17",
        "target 18",
        "target 19",
        "target 20",
        "target 21",
        "target 22",
        "target 23",
        "target 24",
        "layer 1",
        "layer 2",
        "layer 3",
        "layer 4",
        "layer 5",
        "layer 6",
        "layer 7",
        "piece 2",
        "piece 3",
        "piece 4",
        "piece 5",
        "piece 6",
        "piece 7",
        "piece 8",
        "piece 9",
        "piece 10",
        "piece 11",
        "piece 12",
        "piece 13",
        "piece 14",
        "colours 3",
        "colours 4",
        "colours 5",
        "colours 6",
        "colours 7",
        "generated butterflies",
        "spawn cell",
        "exit cell",
        "straight belt",
        "counter-clockwise corner",
        "clockwise corner",
        "conveyer ring",
        "ten columns",
        "automatic block",
        "blackhole block",
        "parking place",
        "cloud",
        "open hole",
        "closed hole",
        "spawner under holes up to the top",
        "spawner under a closed hole",
        "fixed-colour gem",
    };
    // Uses EXPECT, so one run names all the missing features and not just the first.
    for (const char* w : wanted)
        EXPECT_TRUE(seen.count(w)) << "no level shows: " << w;
}

TEST_F(LevelPack, EveryLevelIsConsistent) {
    // The checks the level editor shows: targets the board can meet exactly, colours in play,
    // gems that can enter, blocks whose records and cells agree, belts on rings, rising stars.
    for (size_t n = 0; n < levels.size(); ++n) {
        // A level that failed to load would be a null pointer here, so the test stops before
        // checkLevel receives it.
        ASSERT_TRUE(levels[n]);
        // Each issue is added as a failure of its own, so one run lists the problems of the whole
        // pack. An empty result means the level is consistent.
        for (const LevelIssue& issue : checkLevel(*levels[n])) {
            ADD_FAILURE() << "level " << n + 1 << ": issue " << int(issue.kind) << " (slot "
                          << issue.slot << ", code " << issue.code << ", count " << issue.count
                          << ", on the board " << issue.available << ", block " << issue.block
                          << ", cell " << issue.cell.row << "," << issue.cell.col << ")";
        }
    }
}

// The tutorials play on fixed level numbers: the cloud tutorial on 115, the blackhole one
// on 374. Each must be the first level that shows its feature, and the map needs whole
// groups of 15.
TEST_F(LevelPack, TutorialLevelsIntroduceTheirFeature) {
    ASSERT_EQ(levels.size(), 450u) << "30 groups of 15 levels";
    // Tells whether a level has a non-automatic block of the wanted sort: a blackhole block if at
    // least one playable cell carries the blackhole code, a cloud otherwise. A block made only of
    // holes counts as neither.
    auto hasBlock = [](const Level& l, bool wantBlackhole) {
        for (const BlockInfo& b : l.blocks) {
            if (b.next != 0)
                continue;
            bool blackhole = false, playableCell = false;
            for (int i = 0; i < l.rows; ++i) {
                for (int j = 0; j < l.cols; ++j) {
                    const CellInfo& c = l.cells[i][j];
                    if (c.blockNumber != b.number || c.isBlank)
                        continue;
                    // Reached only for a playable cell of this block. Without this flag a parking
                    // place would pass for a cloud, since its blackhole flag is false as well.
                    playableCell = true;
                    blackhole |= c.pieceCode == kPieceCodeBlackhole;
                }
            }
            if (playableCell && blackhole == wantBlackhole)
                return true;
        }
        return false;
    };
    for (size_t n = 1; n <= levels.size(); ++n) {
        const Level& l = *levels[n - 1];
        // The comparison works both ways: levels 1 to 114 must have no cloud and 115 must have
        // one. Later levels are free to use clouds or not, so they are not checked.
        if (n <= 115) {
            EXPECT_EQ(hasBlock(l, false), n == 115) << "level " << n << ": clouds start at 115";
        }
        if (n <= 374) {
            EXPECT_EQ(hasBlock(l, true), n == 374) << "level " << n << ": blackholes start at 374";
        }
    }
}

// Each lesson of a new idea opens on the first level that has that idea, so a player meets
// nothing unexplained.
TEST_F(LevelPack, EveryLessonOpensTheFirstLevelOfItsIdea) {
    // Leaves holes out before asking the predicate, so a code stored on a hole does not count as
    // showing an idea.
    auto anyCell = [](const Level& l, auto&& fn) {
        return countCells(l, [&](const CellInfo& c) { return !c.isBlank && fn(c); }) > 0;
    };
    // Both ends of the range are included, and only the first targetCount slots are read. For
    // example, target(l, 22, 23) is true for a level whose second target has code 23.
    auto target = [](const Level& l, int lo, int hi) {
        for (int k = 0; k < l.targetCount; ++k)
            if (l.targets[k].code >= lo && l.targets[k].code <= hi)
                return true;
        return false;
    };
    // Maps a lesson's id to a test for its idea. The functions hold anyCell and target by
    // reference, so the map must not outlive this test body.
    const std::map<std::string, std::function<bool(const Level&)>> idea = {
        {"sky",
         [&](const Level& l) {
             return anyCell(
                 l, [](const CellInfo& c) { return c.pieceCode >= 8 && c.pieceCode <= 15; });
         }},
        {"crystal",
         [&](const Level& l) {
             return anyCell(l,
                            [](const CellInfo& c) { return c.layerCode >= 1 && c.layerCode <= 3; });
         }},
        {"wall",
         [&](const Level& l) {
             return anyCell(l,
                            [](const CellInfo& c) { return c.layerCode >= 4 && c.layerCode <= 6; });
         }},
        {"rock",
         [&](const Level& l) {
             return anyCell(
                 l, [](const CellInfo& c) { return c.pieceCode >= 52 && c.pieceCode <= 56; });
         }},
        {"special_target", [&](const Level& l) { return target(l, 22, 23); }},
        {"tied",
         [&](const Level& l) {
             return anyCell(
                 l, [](const CellInfo& c) { return c.pieceCode >= 40 && c.pieceCode <= 47; });
         }},
        {"pocket",
         [&](const Level& l) {
             return anyCell(l, [](const CellInfo& c) { return c.isPocketCell(); });
         }},
        {"gold", [&](const Level& l) { return l.hasGoldTarget; }},
        {"butterfly",
         [&](const Level& l) {
             // Either sign is enough: the level produces butterflies during play, or one already
             // stands on a playable cell at the start.
             return l.generateButterflies || anyCell(l, [](const CellInfo& c) {
                        return c.pieceCode >= 32 && c.pieceCode <= 39;
                    });
         }},
        {"conveyer", [&](const Level& l) { return !l.conveyerPaths.empty(); }},
        {"auto",
         [&](const Level& l) {
             // Any block with a next makes the level automatic, whatever its cells contain.
             for (const BlockInfo& b : l.blocks)
                 if (b.next != 0)
                     return true;
             return false;
         }},
    };
    int checked = 0;
    for (const Lesson& lesson : allLessons()) {
        auto has = idea.find(lesson.id);
        if (has == idea.end())
            continue;  // the special gems, taught before any level needs them
        ++checked;
        // 0 is no level number, so it means "not found yet". The loop stops at the first match
        // through !first. If no level shows the idea, first stays 0 and the comparison with the
        // lesson's level reports it.
        int first = 0;
        for (size_t n = 1; n <= levels.size() && !first; ++n)
            if (has->second(*levels[n - 1]))
                first = static_cast<int>(n);
        EXPECT_EQ(first, lesson.level) << lesson.id;
    }
    // Lessons with an unknown id are skipped above, so a renamed or removed lesson would go
    // unnoticed without this count.
    EXPECT_EQ(checked, static_cast<int>(idea.size())) << "every idea has its lesson";
}

TEST_F(LevelPack, FirstFiveLevelsAreGentle) {
    ASSERT_GE(levels.size(), 5u);
    for (int n = 0; n < 5; ++n) {
        const Level& l = *levels[n];
        // The checks below do not mention the level, so the trace adds its number to each failure
        // message.
        SCOPED_TRACE("level " + std::to_string(n + 1));
        EXPECT_LE(l.colorCount, 5);
        EXPECT_GE(l.moveCount, 20);
        EXPECT_TRUE(l.blocks.empty());
        EXPECT_TRUE(l.conveyerPaths.empty());
        EXPECT_FALSE(l.generateButterflies);
        // Holes are counted here as well, so no cell at all may have a layer code above 1.
        EXPECT_EQ(countCells(l, [](const CellInfo& c) { return c.layerCode > 1; }), 0)
            << "no obstacle stronger than a single crystal";
    }
}

// Moves are a player's budget: every level between 13 and 39 (never at the generator's
// limits of 12 and 40), and at least four in five between 15 and 35.
TEST_F(LevelPack, MovesStayInAHumanRange) {
    ASSERT_EQ(levels.size(), 450u);
    int human = 0;
    for (size_t n = 1; n <= levels.size(); ++n) {
        const int moves = levels[n - 1]->moveCount;
        // Both limits are strict: 13 and 39 pass, 12 and 40 fail.
        EXPECT_GT(moves, 12) << "level " << n;
        EXPECT_LT(moves, 40) << "level " << n;
        human += moves >= 15 && moves <= 35;
    }
    // Compares four fifths in whole numbers to avoid rounding: with 450 levels, human * 5 must
    // reach 1800, so at least 360 levels need 15 to 35 moves.
    EXPECT_GE(human * 5, static_cast<int>(levels.size()) * 4) << human << " levels of 15 to 35";
}
