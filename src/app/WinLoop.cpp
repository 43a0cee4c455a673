#include "app/WinLoop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "game/board/Board.h"
#include "game/dialogs/LessonDialog.h"
#include "game/dialogs/Popup.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/services/GameData.h"

namespace app {

void WinLoop::report(const char* what, int level) {
    const std::string line = std::string(what) + " " + std::to_string(level) + "\n";
    std::fflush(stdout);
    if (::write(STDOUT_FILENO, line.data(), line.size()) == ssize_t(line.size()))
        ::fsync(STDOUT_FILENO);  // a file: on the disk before the next win; a pipe: no-op
}

bool WinLoop::closeDialogs(engine::Node* map) {
    bool open = false;
    for (engine::Node* child : map->getChildren()) {
        if (auto* dialog = dynamic_cast<pro::Popup*>(child)) {
            open = true;
            dialog->close(nullptr);  // what its close button does; ignored while it closes
        }
    }
    return open;
}

void WinLoop::step() {
    GameData* data = GameData::getInstance();
    engine::Director* director = engine::Director::getInstance();
    if (!_started) {
        _started = true;
        report("start", data->_topLevel);
    }
    GamePlayScene* scene = GamePlayScene::_instance;
    if (_playing == 0) {
        // On the map (the level the game was started with is left for the top one).
        if (scene) {
            director->popToRootScene();
            return;
        }
        if (!LevelSelectScene::_instance || ++_framesOnMap < 2)
            return;
        if (closeDialogs(LevelSelectScene::_instance))
            return;
        _framesOnMap = 0;
        // Played as by a player who has seen the tutorials and lessons: they wait for taps.
        markEveryLessonShown(*data);
        // Past the last level the top level points one beyond the pack: win the last again.
        int next = std::min(data->_topLevel, pro::LevelManager::getInstance()->getLevelCount());
        if (next == _stuck && next > 1)
            --next;  // the level below, which was won, is won again
        if (LevelSelectScene::_instance->playLevel(next)) {
            _playing = next;
            _won = false;
            _framesPlaying = 0;
        }
        return;
    }
    engine::UserDefault* store = engine::UserDefault::getInstance();
    {
        if (++_framesPlaying > kMaxFramesToWin) {
            // Something on the screen waits for a tap (a level's introduction): give it up.
            engine::logf(
                engine::LogLevel::Warn, "WinLoop",
                "level %d was not won and stored within %d frames; replaying the one below",
                _playing, kMaxFramesToWin);
            _stuck = _playing;
            _playing = 0;
            director->popToRootScene();
            return;
        }
    }
    // The board's play state ends with its scene: a win is remembered until it is stored.
    Board* board = scene ? scene->getBoard() : nullptr;
    if (board && board->hasEnded())
        _won = true;
    if (!_won) {
        if (board && scene->getLevel()) {
            const Level* level = scene->getLevel();
            board->forceWin(level->scores[0]);    // a one-star win
            board->takeMoves(level->remainMove);  // no bonus time to wait for
        }
        return;
    }
    // Won: the success dialog stores the win with the first flush from now on.
    if (_flushesAtWin < 0)
        _flushesAtWin = store->completedFlushes();
    if (store->completedFlushes() > _flushesAtWin && !store->hasPendingChanges()) {
        report("top", data->_topLevel);
        ++_levelsWon;
        _playing = 0;
        _flushesAtWin = -1;
    }
}

}  // namespace app
