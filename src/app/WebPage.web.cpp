// The web build's page glue (WebPage.h), the page's call when the second asset package is
// unpacked (gemlore_assets_arrived) and the state hooks the browser tests call through
// Module (gemlore_state, gemlore_tap_point, gemlore_win_levels).
#include <emscripten.h>
#include <emscripten/heap.h>

#include <cstdio>
#include <string>

#include "app/WebPage.h"
#include "engine/core/Director.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Button.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/dialogs/DialogUi.h"
#include "game/foundation/Direction.h"
#include "game/level/Level.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/scenes/StartScene.h"
#include "game/services/GameData.h"
#include "game/services/Localization.h"

namespace app::web {
namespace {

std::function<void(bool)> s_visibility;
std::function<int(int)> s_winLevels;

EM_JS(int, web_page_width, (), { return window.innerWidth | 0; });
EM_JS(int, web_page_height, (), { return window.innerHeight | 0; });

// Writes the in-memory file system to IndexedDB; a save asked for while one runs follows it,
// so the last flush is always saved. Module.gemloreSaved counts the saves done.
EM_JS(void, web_save_files, (), {
    var s = Module.gemloreSaving || (Module.gemloreSaving = {running : false, again : false});
    if (s.running) {
        s.again = true;
        return;
    }
    s.running = true;
    FS.syncfs(
        false, function(error) {
            s.running = false;
            if (error)
                console.warn("W/WebPage: saving to IndexedDB failed: " + error);
            else
                Module.gemloreSaved = (Module.gemloreSaved || 0) + 1;
            if (s.again) {
                s.again = false;
                _web_save_again();
            }
        });
});

EM_JS(void, web_watch_visibility, (), {
    document.addEventListener(
        "visibilitychange", function() { _gemlore_visibility(document.hidden ? 1 : 0); });
});

EM_JS(void, web_frame_drawn, (int frame, double milliseconds), {
    if (Module.onGameFrame)
        Module.onGameFrame(frame, milliseconds);
});

// Canvas pixels (y down) of a design point.
void toCanvas(const engine::Vec2& design, float& x, float& y) {
    const engine::Director* d = engine::Director::getInstance();
    x = d->getFrameOrigin().x + design.x * d->getScaleX();
    y = d->getFrameOrigin().y + d->getFrameSize().height - design.y * d->getScaleY();
}

std::string point(engine::Node* node) {
    if (!node || !node->isVisible())
        return "null";
    const engine::Size s = node->getContentSize();
    float x = 0, y = 0;
    toCanvas(node->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f)), x, y);
    char text[64];
    std::snprintf(text, sizeof text, "[%.1f,%.1f]", x, y);
    return text;
}

// A swap that matches, as two canvas points, when the board takes a move; else "null".
std::string swapPoints() {
    GamePlayScene* game = GamePlayScene::_instance;
    Board* board = game ? game->getBoard() : nullptr;
    if (!board || !board->isAwaitingSwap() || board->hasEnded() || board->isHeld())
        return "null";
    for (int r = 0; r < board->rows; ++r)
        for (int c = 0; c < board->cols; ++c)
            for (Direction dir : {Direction::Right, Direction::Down}) {
                CandySprite* partner = nullptr;
                if (board->canSwapCandies(pro::IntVec2(r, c), dir, &partner, false, false, nullptr,
                                          nullptr) <= 0)
                    continue;
                const pro::IntVec2 to(r + (dir == Direction::Down ? 1 : 0),
                                      c + (dir == Direction::Right ? 1 : 0));
                float ax, ay, bx, by;
                toCanvas(board->cellToWorld({r, c}), ax, ay);
                toCanvas(board->cellToWorld(to), bx, by);
                char text[96];
                std::snprintf(text, sizeof text, "[%.1f,%.1f,%.1f,%.1f]", ax, ay, bx, by);
                return text;
            }
    return "null";
}

}  // namespace

void pageSize(int& width, int& height) {
    width = web_page_width();
    height = web_page_height();
}

void saveAfterEachFlush() {
    engine::UserDefault::setAfterFlush([] { web_save_files(); });
}

void onVisibilityChange(std::function<void(bool)> handler) {
    s_visibility = std::move(handler);
    web_watch_visibility();
}

void frameDrawn(int frame, double milliseconds) {
    web_frame_drawn(frame, milliseconds);
}

void onWinLevels(std::function<int(int)> handler) {
    s_winLevels = std::move(handler);
}

}  // namespace app::web

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_save_again() {
    app::web::web_save_files();
}

// The page has unpacked the second asset package into the file system.
EMSCRIPTEN_KEEPALIVE void gemlore_assets_arrived() {
    engine::LateAssets* late = engine::LateAssets::getInstance();
    const size_t before = late->pendingCount();
    late->arrived();
    engine::logf(engine::LogLevel::Info, "WebPage", "second package: %zu files arrived",
                 before - late->pendingCount());
}

EMSCRIPTEN_KEEPALIVE void gemlore_visibility(int hidden) {
    if (app::web::s_visibility)
        app::web::s_visibility(hidden != 0);
}

// The game's state as JSON: {"scene": "title" | "map" | "level", "moves", "score", "topLevel",
// "coins", "ended", "paused", "frames", "filesToCome": files of the second asset package not
// there yet, "language": the code of the texts shown}. The returned text lives until the
// next call.
EMSCRIPTEN_KEEPALIVE const char* gemlore_state() {
    static std::string text;
    GamePlayScene* game = GamePlayScene::_instance;
    const Level* level = game ? game->getLevel() : nullptr;
    const Board* board = game ? game->getBoard() : nullptr;
    const char* scene = level ? "level" : LevelSelectScene::_instance ? "map" : "title";
    GameData* data = GameData::getInstance();
    char buffer[320];
    std::snprintf(buffer, sizeof buffer,
                  "{\"scene\":\"%s\",\"moves\":%d,\"score\":%d,\"topLevel\":%d,\"coins\":%d,"
                  "\"ended\":%s,\"paused\":%s,\"frames\":%lu,\"filesToCome\":%zu,"
                  "\"language\":\"%s\"}",
                  scene, level ? level->remainMove : -1, level ? level->score : -1,
                  int(data->_topLevel), int(data->_coin),
                  board && board->hasEnded() ? "true" : "false",
                  board && board->isHeld() ? "true" : "false",
                  engine::Director::getInstance()->getTotalFrames(),
                  engine::LateAssets::getInstance()->pendingCount(),
                  pro::Localization::getInstance()->getLanguageCode().c_str());
    text = buffer;
    return text.c_str();
}

// Where to tap, in canvas pixels: "play" (the title's or a dialog's play button), "level:N"
// (a level's button on the map), "swap" (two points: a matching swap), or a node path in the
// running scene. "null" when it is not on screen.
EMSCRIPTEN_KEEPALIVE const char* gemlore_tap_point(const char* what) {
    static std::string text;
    const std::string name = what ? what : "";
    engine::Director* director = engine::Director::getInstance();
    engine::Node* scene = director->getRunningScene();
    if (name == "swap") {
        text = app::web::swapPoints();
    } else if (name.rfind("level:", 0) == 0) {
        LevelSelectScene* map = LevelSelectScene::_instance;
        LevelButton* button = map ? map->findButton(std::atoi(name.c_str() + 6)) : nullptr;
        text = app::web::point(button ? button->getButton() : nullptr);
    } else {
        // The running scene first, then the map under a level (its dialogs live there).
        const std::string path = name == "play" ? "btn_play" : name;
        engine::Node* node = scene ? pro::ui::findPath(scene, path) : nullptr;
        if (!node && LevelSelectScene::_instance)
            node = pro::ui::findPath(LevelSelectScene::_instance, path);
        text = app::web::point(node);
    }
    return text.c_str();
}

// A long session for the memory check: from the map on, the page wins level after level
// (WinLoop), `frames` game frames to each repaint (drawn, the last one shown); 0 stops. The
// answer, {"won": levels won so far, "memoryBytes": the WebAssembly memory's size}, lives
// until the next call.
EMSCRIPTEN_KEEPALIVE const char* gemlore_win_levels(int frames) {
    static std::string text;
    const int won = app::web::s_winLevels ? app::web::s_winLevels(frames) : 0;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "{\"won\":%d,\"memoryBytes\":%zu}", won,
                  emscripten_get_heap_size());
    text = buffer;
    return text.c_str();
}

}  // extern "C"
