// Checks of the level pack shipped in assets/levels.txt: it loads cleanly, it shows every
// feature of the format, and each level is consistent enough to be played.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "game/foundation/TargetCode.h"
#include "game/level/LevelManager.h"

namespace {

class LevelPack : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
        engine::LogCapture log;
        manager = pro::LevelManager::getInstance();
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

template <typename Fn>
int countCells(const Level& l, Fn&& fn) {
    int n = 0;
    for (int i = 0; i < l.rows; ++i) {
        for (int j = 0; j < l.cols; ++j)
            n += fn(l.cells[i][j]) ? 1 : 0;
    }
    return n;
}

bool playable(const CellInfo& c) {
    return !c.isBlank;
}

}  // namespace

TEST_F(LevelPack, EveryLevelLoadsWithoutAComplaint) {
    ASSERT_GE(manager->getLevelCount(), 30);
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_TRUE(levels[i]) << "level " << i + 1;
    EXPECT_EQ(loadLines, 0u) << "the shipped pack logs nothing";
}

TEST_F(LevelPack, ShowsEveryFeatureOfTheFormat) {
    std::set<std::string> seen;
    for (const auto& l : levels) {
        ASSERT_TRUE(l);
        for (int k = 0; k < l->targetCount; ++k) {
            int code = l->targets[k].code;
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
                CandyKind k = pieceKindOfCode(c.pieceCode, CandyColor::Color1);
                if (!c.isBlank && k.type != CandyType::PrimaryGem && k.type != CandyType::None) {
                    seen.insert("piece " + std::to_string(toInt(k.type)));
                }
                if (c.isButterflySpawn && !l->generateButterflies)
                    seen.insert("spawn cell");
                if (c.isButterflySpawn && l->generateButterflies && i != l->rows - 1)
                    seen.insert("spawn cell");
                if (c.isButterflyExit && i != 0)
                    seen.insert("exit cell");
                int t = static_cast<int>(c.conveyer);
                if (t >= 1 && t <= 4)
                    seen.insert("straight belt");
                if (t >= 5 && t <= 8)
                    seen.insert("counter-clockwise corner");
                if (t >= 9 && t <= 12)
                    seen.insert("clockwise corner");
                if (c.isSource && i > 0 && l->cells[i - 1][j].isBlank &&
                    l->cells[i - 1][j].blockNumber == 0) {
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
        for (const BlockInfo& b : l->blocks) {
            bool blackhole = false, allBlank = true;
            for (int i = 0; i < l->rows; ++i) {
                for (int j = 0; j < l->cols; ++j) {
                    const CellInfo& c = l->cells[i][j];
                    if (c.blockNumber != b.number)
                        continue;
                    allBlank &= c.isBlank;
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
    for (const char* w : wanted)
        EXPECT_TRUE(seen.count(w)) << "no level shows: " << w;
}

TEST_F(LevelPack, EveryLevelIsConsistent) {
    for (size_t n = 0; n < levels.size(); ++n) {
        const Level& l = *levels[n];
        SCOPED_TRACE("level " + std::to_string(n + 1));
        EXPECT_GE(l.colorCount, 3);
        EXPECT_GE(l.targetCount, 1);
        EXPECT_LT(l.scores[0], l.scores[1]);
        EXPECT_LT(l.scores[1], l.scores[2]);
        EXPECT_GT(countCells(l, [](const CellInfo& c) { return c.isSource; }), 0)
            << "gems can enter";

        // Every target can be met with what the board holds or makes.
        for (int k = 0; k < l.targetCount; ++k) {
            int code = l.targets[k].code, count = l.targets[k].remaining;
            auto layered = [&](int lo, int hi) {
                return countCells(l, [&](const CellInfo& c) {
                    return playable(c) && c.layerCode >= lo && c.layerCode <= hi;
                });
            };
            auto pieces = [&](CandyType lo, CandyType hi, int color) {
                return countCells(l, [&](const CellInfo& c) {
                    CandyKind p = pieceKindOfCode(c.pieceCode, CandyColor::None);
                    return playable(c) && p.type >= lo && p.type <= hi &&
                           (color == 0 || toInt(p.color) == color);
                });
            };
            if (code <= 7) {
                bool inSet = false;
                for (int c = 0; c < l.colorCount; ++c)
                    inSet |= toInt(l.colors[c]) == code;
                EXPECT_TRUE(inSet) << "colour " << code << " is in play";
            }
            int available = -1;  // pieces on the board that can count, when limited
            bool exact = true;   // the level asks for every one of them
            if (code >= 9 && code <= 16) {
                available = pieces(CandyType::SkyGem, CandyType::SkyGem, code == 16 ? 0 : code - 8);
                exact = false;
            } else if (code == 17) {
                available = layered(1, 3);
            } else if (code == 18) {
                available = layered(4, 6);
            } else if (code == 19) {
                available = countCells(
                    l, [](const CellInfo& c) { return playable(c) && c.blockNumber == 0; });
                exact = false;
            } else if (code == 21) {
                available = pieces(CandyType::Rock1, CandyType::Rock5, 0);
            } else if (code == 24) {
                available = pieces(CandyType::TiedGem, CandyType::TiedGem, 0);
            } else if (code == kTargetCodeAllMoss || code == kTargetCodeMoss) {
                available = countCells(l, [](const CellInfo& c) { return c.hasMoss(); });
                exact = code == kTargetCodeAllMoss;  // so many moss waits for no spreading
            }
            if (available >= 0 && exact) {
                EXPECT_EQ(count, available) << "target code " << code;
            }
            if (available >= 0 && !exact) {
                EXPECT_LE(count, available) << "target code " << code;
            }
            if (code == 20 && !l.generateButterflies) {
                EXPECT_LE(count, pieces(CandyType::Butterfly, CandyType::Butterfly, 0));
            }
        }

        // Relics reach an exit, moss has room, countdown gems leave moves and room.
        if (l.relics.active) {
            EXPECT_FALSE(relicExits(l).empty()) << "relics need an exit";
            for (const pro::IntVec2& p : relicStarts(l))
                EXPECT_TRUE(relicReachesExit(l, p)) << "a relic at " << p.row << ", " << p.col;
        }
        const int moss = countCells(l, [](const CellInfo& c) { return c.hasMoss(); });
        if (moss > 0) {
            EXPECT_FALSE(mossRoom(l).empty()) << "moss has room to spread";
            EXPECT_LE(2 * moss, countCells(l, playable)) << "moss covers at most half";
        }
        if (countdownsAtOnce(l) > 0) {
            EXPECT_GE(fewestCountdownMoves(l), kMinFairCountdown);
            EXPECT_LE(countdownsAtOnce(l) * kCellsPerCountdown,
                      std::max(2 * kCellsPerCountdown, countCells(l, playable)));
        }

        // Block records and map numbers agree; moving blocks have a partner of their shape.
        std::map<int, std::vector<pro::IntVec2>> shapes;
        for (int i = 0; i < l.rows; ++i) {
            for (int j = 0; j < l.cols; ++j) {
                if (l.cells[i][j].blockNumber)
                    shapes[l.cells[i][j].blockNumber].push_back({i, j});
            }
        }
        EXPECT_EQ(static_cast<int>(shapes.size()), l.blocks.count);
        for (const BlockInfo& b : l.blocks) {
            ASSERT_TRUE(shapes.count(b.number)) << "block " << b.number << " has cells";
            if (b.next == 0)
                continue;
            ASSERT_TRUE(shapes.count(b.next))
                << "block " << b.number << " moves to an existing block";
            const auto& from = shapes[b.number];
            const auto& to = shapes[b.next];
            ASSERT_EQ(from.size(), to.size());
            for (size_t k = 0; k < from.size(); ++k)
                EXPECT_EQ(to[k] - to[0], from[k] - from[0]);
        }

        // No tile of a belt is dropped as a lone tile: every tile in the map lies on a ring.
        int tiles = 0;
        for (const auto& path : l.conveyerPaths)
            tiles += path.count;
        EXPECT_EQ(tiles, countCells(l, [](const CellInfo& c) {
                      return c.conveyer != ConveyerType::None;
                  }));
    }
}

// The tutorials play on fixed level numbers: the cloud tutorial on 115, the blackhole one
// on 374. Each must be the first level that shows its feature, and the map needs whole
// groups of 15.
TEST_F(LevelPack, TutorialLevelsIntroduceTheirFeature) {
    ASSERT_EQ(levels.size(), 450u) << "30 groups of 15 levels";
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
        if (n <= 115) {
            EXPECT_EQ(hasBlock(l, false), n == 115) << "level " << n << ": clouds start at 115";
        }
        if (n <= 374) {
            EXPECT_EQ(hasBlock(l, true), n == 374) << "level " << n << ": blackholes start at 374";
        }
    }
}

TEST_F(LevelPack, FirstFiveLevelsAreGentle) {
    ASSERT_GE(levels.size(), 5u);
    for (int n = 0; n < 5; ++n) {
        const Level& l = *levels[n];
        SCOPED_TRACE("level " + std::to_string(n + 1));
        EXPECT_LE(l.colorCount, 5);
        EXPECT_GE(l.moveCount, 20);
        EXPECT_TRUE(l.blocks.empty());
        EXPECT_TRUE(l.conveyerPaths.empty());
        EXPECT_FALSE(l.generateButterflies);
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
        EXPECT_GT(moves, 12) << "level " << n;
        EXPECT_LT(moves, 40) << "level " << n;
        human += moves >= 15 && moves <= 35;
    }
    EXPECT_GE(human * 5, static_cast<int>(levels.size()) * 4) << human << " levels of 15 to 35";
}
