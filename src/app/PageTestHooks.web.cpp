// The browser tests' state hooks, in the test page only (make test-web builds it; a
// published page has none): the game's state (gemlore_state), where to tap a button, a level
// or a matching swap (gemlore_tap_point) and a long session of levels won
// (gemlore_win_levels), called through Module.
#include <emscripten.h>
#include <emscripten/heap.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/WebPage.h"
#include "engine/core/Director.h"
#include "engine/platform/LateAssets.h"
#include "engine/ui/Button.h"
#include "engine/ui/DesktopControls.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/bridge/OnlineSettings.h"
#include "game/dialogs/DialogUi.h"
#include "game/foundation/Direction.h"
#include "game/level/Level.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/scenes/StartScene.h"
#include "game/services/GameData.h"
#include "game/services/Localization.h"

namespace {

// Canvas pixels (y down) of a design point.
void toCanvas(const engine::Vec2& design, float& x, float& y) {
    const engine::Director* d = engine::Director::getInstance();
    x = d->getFrameOrigin().x + design.x * d->getScaleX();
    y = d->getFrameOrigin().y + d->getFrameSize().height - design.y * d->getScaleY();
}

// "[x,y]": a design point as it is (`design`) or in canvas pixels.
std::string place(const engine::Vec2& p, bool design) {
    float x = p.x, y = p.y;
    if (!design)
        toCanvas(p, x, y);
    char text[64];
    std::snprintf(text, sizeof text, "[%.1f,%.1f]", x, y);
    return text;
}

std::string point(engine::Node* node, bool design) {
    if (!node || !node->isVisible())
        return "null";
    const engine::Size s = node->getContentSize();
    return place(node->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f)), design);
}

// A swap that matches when the board takes a move, in the form `as` names: "swap" two
// canvas points, "design:swap" two design points, "swapCells" the key cursor's cells of the
// two pieces [col, row, col, row]; else "null".
std::string swapPoints(const std::string& as) {
    GamePlayScene* game = GamePlayScene::_instance;
    Board* board = game ? game->getBoard() : nullptr;
    if (!board || !board->isAwaitingSwap() || board->hasEnded() || board->isHeld())
        return "null";
    engine::DesktopControls* controls = engine::DesktopControls::active();
    engine::PointerGrid* grid = controls ? controls->grid().grid() : nullptr;
    for (int r = 0; r < board->rows; ++r)
        for (int c = 0; c < board->cols; ++c)
            for (Direction dir : {Direction::Right, Direction::Down}) {
                CandySprite* partner = nullptr;
                if (board->canSwapCandies(pro::IntVec2(r, c), dir, &partner, false, false, nullptr,
                                          nullptr) <= 0)
                    continue;
                const pro::IntVec2 to(r + (dir == Direction::Down ? 1 : 0),
                                      c + (dir == Direction::Right ? 1 : 0));
                const engine::Vec2 a = board->cellToWorld({r, c});
                const engine::Vec2 b = board->cellToWorld(to);
                if (as != "swapCells") {
                    const bool design = as == "design:swap";
                    const std::string pa = place(a, design), pb = place(b, design);
                    return pa.substr(0, pa.size() - 1) + "," + pb.substr(1);
                }
                const auto ca = grid ? grid->pieceAt(a) : std::nullopt;
                const auto cb = grid ? grid->pieceAt(b) : std::nullopt;
                if (!ca || !cb)
                    continue;
                char text[64];
                std::snprintf(text, sizeof text, "[%d,%d,%d,%d]", ca->col, ca->row, cb->col,
                              cb->row);
                return text;
            }
    return "null";
}

}  // namespace

extern "C" {

// The game's state as JSON: {"scene": "title" | "map" | "level", "moves", "score",
// "topLevel", "coins", "ended", "paused", "frames", "filesToCome": files of the second asset
// package not there yet, "loading": the title's bar in percent (-1: none), "drawn": the
// Director's drawing rectangle [x, y, width, height] in canvas pixels (y down), "cursor" and
// "picked": the board's key cursor and picked piece [col, row] (or null), "focus": whether a
// button has the key focus, "mapOffset": the map's scroll position, "privacyUrl" and
// "debugGeo": two online settings, "language": the code of the texts shown}. The returned
// text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* gemlore_state() {
    static std::string text;
    GamePlayScene* game = GamePlayScene::_instance;
    const Level* level = game ? game->getLevel() : nullptr;
    const Board* board = game ? game->getBoard() : nullptr;
    LevelSelectScene* map = LevelSelectScene::_instance;
    const char* scene = level ? "level" : map ? "map" : "title";
    GameData* data = GameData::getInstance();
    engine::Director* director = engine::Director::getInstance();
    float loading = -1;
    if (auto* title = dynamic_cast<StartScene*>(
            director->getRunningScene() && !director->getRunningScene()->getChildren().empty()
                ? director->getRunningScene()->getChildren().front()
                : nullptr))
        if (title->getLoadingBar())
            loading = title->getLoadingBar()->getPercent();
    engine::DesktopControls* controls = engine::DesktopControls::active();
    auto cell = [](std::optional<engine::GridCell> c) {
        return c ? "[" + std::to_string(c->col) + "," + std::to_string(c->row) + "]"
                 : std::string("null");
    };
    std::string privacy;
    for (char c : OnlineSettings::getInstance()->privacyUrl()) {
        if (c == '"' || c == '\\')
            privacy += '\\';
        privacy += c;
    }
    char buffer[512];
    std::snprintf(
        buffer, sizeof buffer,
        "{\"scene\":\"%s\",\"moves\":%d,\"score\":%d,\"topLevel\":%d,\"coins\":%d,"
        "\"ended\":%s,\"paused\":%s,\"frames\":%lu,\"filesToCome\":%zu,"
        "\"loading\":%.2f,\"drawn\":[%.1f,%.1f,%.1f,%.1f],\"focus\":%s,"
        "\"mapOffset\":%.1f,\"debugGeo\":%s,",
        scene, level ? level->remainMove : -1, level ? level->score : -1, int(data->_topLevel),
        int(data->_coin), board && board->hasEnded() ? "true" : "false",
        board && board->isHeld() ? "true" : "false", director->getTotalFrames(),
        engine::LateAssets::getInstance()->pendingCount(), loading, director->getFrameOrigin().x,
        director->getFrameOrigin().y, director->getFrameSize().width,
        director->getFrameSize().height, controls && controls->focusedWidget() ? "true" : "false",
        map && map->getScrollView() ? map->getScrollView()->getContentOffset().y : 0.0f,
        OnlineSettings::getInstance()->consentDebugGeo() ? "true" : "false");
    text = buffer;
    text += "\"cursor\":" + cell(controls ? controls->grid().cursor() : std::nullopt) +
            ",\"picked\":" + cell(controls ? controls->grid().picked() : std::nullopt) +
            ",\"privacyUrl\":\"" + privacy + "\",\"language\":\"" +
            pro::Localization::getInstance()->getLanguageCode() + "\"}";
    return text.c_str();
}

// Where to tap, in canvas pixels: "play" (the title's or a dialog's play button), "level:N"
// (a level's button on the map), "swap" (two points: a matching swap; "swapCells": the same
// as the key cursor's cells, [col, row, col, row]), or a node path in the running scene.
// With "design:" before the name, in design points (y up). "null" when it is not on screen.
EMSCRIPTEN_KEEPALIVE const char* gemlore_tap_point(const char* what) {
    static std::string text;
    std::string name = what ? what : "";
    const bool design = name.rfind("design:", 0) == 0;
    engine::Director* director = engine::Director::getInstance();
    engine::Node* scene = director->getRunningScene();
    if (name == "swap" || name == "swapCells" || name == "design:swap") {
        text = swapPoints(name);
        return text.c_str();
    }
    if (design)
        name = name.substr(7);
    if (name.rfind("level:", 0) == 0) {
        LevelSelectScene* map = LevelSelectScene::_instance;
        LevelButton* button = map ? map->findButton(std::atoi(name.c_str() + 6)) : nullptr;
        text = point(button ? button->getButton() : nullptr, design);
    } else {
        // The running scene first, then the map under a level (its dialogs live there).
        const std::string path = name == "play" ? "btn_play" : name;
        engine::Node* node = scene ? pro::ui::findPath(scene, path) : nullptr;
        if (!node && LevelSelectScene::_instance)
            node = pro::ui::findPath(LevelSelectScene::_instance, path);
        text = point(node, design);
    }
    return text.c_str();
}

// A long session for the memory check: from the map on, the page wins level after level
// (WinLoop), `frames` game frames to each repaint (drawn, the last one shown); 0 stops. The
// answer, {"won": levels won so far, "memoryBytes": the WebAssembly memory's size}, lives
// until the next call.
EMSCRIPTEN_KEEPALIVE const char* gemlore_win_levels(int frames) {
    static std::string text;
    const int won = app::web::winLevels(frames);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "{\"won\":%d,\"memoryBytes\":%zu}", won,
                  emscripten_get_heap_size());
    text = buffer;
    return text.c_str();
}

}  // extern "C"
