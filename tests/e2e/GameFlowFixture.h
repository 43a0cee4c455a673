// GameFlowFixture: the whole game on the real Director, headless, driven like a player.
//
// SetUp points the files at the game's assets and a fresh writable folder, fixes the clock
// and installs silent audio that records what played. launch() starts GameApplication as
// the desktop does (title screen first). step() runs frames at 1/60 s; tap(node) and
// swipe() go through the Director's input queue, so they reach the real listeners. Player
// data can be prepared before launch() through GameData and the store, because the
// application picks up the singletons that exist. TearDown deletes the application, which
// ends the Director and every singleton, so the next test starts clean.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/event/InputQueue.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NullAudio.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/bridge/AdsController.h"
#include "game/bridge/HostMethods.h"
#include "game/dialogs/DialogUi.h"
#include "game/dialogs/LessonDialog.h"
#include "game/foundation/Direction.h"
#include "game/foundation/TargetCode.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/services/GameData.h"
#include "support/TempDir.h"

class GameFlowFixture : public ::testing::Test {
protected:
    // 2026-06-15 12:00:00 UTC.
    static constexpr std::int64_t kNoon = 1781524800;

    void SetUp() override {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(_dir.path() + "write/");
        files->setSearchPaths({std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
        engine::Clock::setNow(kNoon);
        audio = engine::AudioEngine::getInstance()->useNullAudio();
    }
    void TearDown() override {
        app.reset();
        engine::Director::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        RewardRouting::reset();
        HostMethods::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::AudioEngine::destroyInstance();
        engine::Clock::clearOverride();
        engine::FileUtils::destroyInstance();
    }

    void launch(GameOptions options = GameOptions()) {
        if (!options.seed)
            options.seed = 7;
        // Today's daily bonus is already collected, so the map opens without its dialog.
        if (!keepDailyBonus)
            data().setLastDailyRewardTime(kNoon);
        // The lessons of new ideas have been seen, so a level started here plays at once;
        // the tests of the lessons keep them (the older tutorials stay as a player finds them).
        if (!keepLessons)
            for (const Lesson& lesson : allLessons())
                data().setLessonShown(lesson.id, true);
        app = std::make_unique<GameApplication>(options);
        app->applicationDidFinishLaunching();
        director = engine::Director::getInstance();
    }
    // From the title screen to the map: the loading bar, play, the fade.
    void goToMap() {
        step(120);
        auto* start = engine::Director::getInstance()->getRunningScene();
        ASSERT_TRUE(start);
        tap(find(start, "btn_play"));
        step(90);
        ASSERT_TRUE(LevelSelectScene::_instance) << "play opens the map";
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine::Director::getInstance()->step(1.0f / 60.0f);
    }
    engine::InputQueue& input() { return *engine::Director::getInstance()->getInputQueue(); }
    void tapAt(const engine::Vec2& p) {
        input().tap(p);
        step();
    }
    // A tap on the middle of `node` as it shows on screen, then time for the pulse.
    void tap(engine::Node* node) {
        ASSERT_TRUE(node) << "there is a node to tap";
        const engine::Size s = node->getContentSize();
        tapAt(node->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f)));
        step(30);
    }
    // A finger drag from `from` to `to` in a few moves (design points).
    void swipe(const engine::Vec2& from, const engine::Vec2& to) {
        input().touchBegan(from);
        step();
        for (int i = 1; i <= 4; ++i) {
            input().touchMoved(from + (to - from) * (float(i) / 4.0f));
            step();
        }
        input().touchEnded(to);
        step();
    }
    // Runs frames until the board takes a move; false when the level ended or paused.
    bool waitForMove(Board* board) {
        for (int i = 0; i < 1200; ++i) {
            if (play().ended || play().paused)
                return false;
            if (board->turn.state == TurnState::AwaitingSwap && board->turn.idle)
                return true;
            step();
        }
        return false;
    }
    // Makes one swap with a finger: the move that matches the most, pieces of the first
    // target's colour first. False when no move was found.
    bool playMove() {
        Board* board = game()->getBoard();
        if (!waitForMove(board))
            return false;
        const Level* level = game()->getLevel();
        const int code = level->workTargets[0].code;
        const CandyColor wanted =
            isTargetCode(code) ? gTargetCodeRules[code].color : CandyColor::None;
        int best = -1;
        pro::IntVec2 from;
        Direction dir = Direction::None;
        for (int r = 0; r < board->rows; ++r)
            for (int c = 0; c < board->cols; ++c)
                for (Direction d : {Direction::Right, Direction::Down}) {
                    CandySprite* partner = nullptr;
                    const int v = board->canSwapCandies(pro::IntVec2(r, c), d, &partner, false,
                                                        false, nullptr, nullptr);
                    if (v <= 0)
                        continue;
                    CandySprite* piece = board->getCandy(r, c);
                    int value = v;
                    if (wanted != CandyColor::None && ((piece && piece->kind.color == wanted) ||
                                                       (partner && partner->kind.color == wanted)))
                        value += 100;
                    if (value > best) {
                        best = value;
                        from = pro::IntVec2(r, c);
                        dir = d;
                    }
                }
        if (best < 0)
            return false;
        const pro::IntVec2 to(from.row + (dir == Direction::Down ? 1 : 0),
                              from.col + (dir == Direction::Right ? 1 : 0));
        const engine::Vec2 a = board->rootNode->convertToWorldSpace(board->getCellPos(from));
        const engine::Vec2 b = board->rootNode->convertToWorldSpace(board->getCellPos(to));
        swipe(a, b);
        return true;
    }

    // Replaces the level pack by its first level, n times (maps and levels beyond 35).
    void loadLongPack(int n) {
        pro::LevelManager* manager = pro::LevelManager::getInstance();
        ASSERT_TRUE(manager->getLevelCount() > 0);
        std::string entry = engine::FileUtils::getInstance()->getStringFromFile("levels.txt");
        // {"levels": [L1, ...]}: the first entry, n times.
        const size_t start = entry.find('[', entry.find("\"levels\"")) + 1;
        int depth = 0;
        size_t end = start;
        for (; end < entry.size(); ++end) {
            if (entry[end] == '{' || entry[end] == '[')
                ++depth;
            if (entry[end] == '}' || entry[end] == ']')
                if (--depth == 0)
                    break;
        }
        const std::string first = entry.substr(start, end - start + 1);
        std::string pack = "{\"levels\":[";
        for (int i = 0; i < n; ++i)
            pack += (i ? "," : "") + first;
        pack += "]}";
        ASSERT_TRUE(manager->loadFromText(pack, "long pack"));
        ASSERT_EQ(manager->getLevelCount(), n);
    }
    static engine::Node* find(engine::Node* root, const std::string& path) {
        return pro::ui::findPath(root, path);
    }
    static std::string textOf(engine::Node* node) { return pro::ui::getText(node); }
    GameData& data() { return *GameData::getInstance(); }
    LevelSelectScene* map() { return LevelSelectScene::_instance; }
    GamePlayScene* game() { return GamePlayScene::_instance; }
    // The level's play state; all false outside a level.
    PlayState play() {
        const Board* board = game() ? game()->getBoard() : nullptr;
        return board ? board->play : PlayState{};
    }

    bool keepDailyBonus = false;
    bool keepLessons = false;
    TempDir _dir;
    std::unique_ptr<GameApplication> app;
    engine::Director* director = nullptr;
    engine::NullAudio* audio = nullptr;
};
