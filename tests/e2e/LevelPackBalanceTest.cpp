// Spot check of the level pack's balance: a few balanced levels are played again by the
// bot with a fixed seed and few runs, on the rules alone as the balancer plays them, and
// the win rate must stay near the one the balancer recorded (tools/levelgen/balance.json, the
// source of docs/levels-report.md). The margin is wide: a handful of runs only catches a level that
// became far easier or harder (an engine change, or a pack written without its record).
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/platform/FileUtils.h"
#include "game/bot/AutoplayPool.h"
#include "game/bot/RulesPlayoutDriver.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(LevelPackBalance, BotWinRateOfSpotLevelsMatchesTheRecord) {
    const std::string root = GEMLORE_SOURCE_DIR;
    rapidjson::Document record;
    record.Parse(readFile(root + "/tools/levelgen/balance.json").c_str());
    ASSERT_TRUE(record.IsObject() && record.HasMember("levels"))
        << "tools/levelgen/balance.json is the balancer's record";
    engine::FileUtils::getInstance()->setSearchPaths({root + "/assets/"});

    int checked = 0;
    for (int level : {2, 9, 23, 47}) {
        const std::string key = std::to_string(level);
        if (!record["levels"].HasMember(key.c_str()))
            continue;
        const rapidjson::Value& e = record["levels"][key.c_str()];
        if (!e.HasMember("status") || std::string(e["status"].GetString()) != "balanced")
            continue;
        SCOPED_TRACE("level " + key);
        {
            std::unique_ptr<Level> l(pro::LevelManager::getInstance()->getLevel(level - 1));
            ASSERT_TRUE(l);
            EXPECT_EQ(l->moveCount, e["moves"].GetInt()) << "the pack carries the balanced moves";
            EXPECT_EQ(l->scores[2], e["scores"][2].GetInt()) << "and the balanced stars";
            pro::LevelManager::destroyInstance();
        }
        AutoplayOptions options;
        options.firstLevel = options.lastLevel = level;
        options.runs = 24;
        options.jobs = 2;
        options.seed = 7;
        AutoplayOutcome out =
            runAutoplay(options, [] { return std::make_unique<RulesPlayoutDriver>(); });
        ASSERT_EQ(out.levels.size(), 1u);
        const LevelStats& s = out.levels[0];
        ASSERT_TRUE(s.error.empty()) << s.error;
        EXPECT_GT(s.wins, 0) << "a balanced level is won by the bot";
        EXPECT_NEAR(s.winRate, e["win_rate"].GetDouble(), 0.3)
            << "the bot's win rate moved far from the recorded one";
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "none of the spot levels is balanced yet";
}
