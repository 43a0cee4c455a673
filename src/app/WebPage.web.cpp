// The web build's page glue (WebPage.h) and the page's calls into the game: the second asset
// package's download progress and its arrival (gemlore_late_progress, gemlore_assets_arrived)
// and the page's visibility.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>

#include "app/WebPage.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"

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

EM_JS(void, web_start_failed, (int code), {
    if (Module.onStartFailed)
        Module.onStartFailed(code);
});

}  // namespace

void pageSize(int& width, int& height) {
    width = web_page_width();
    height = web_page_height();
}

double pixelRatio() {
    return emscripten_get_device_pixel_ratio();
}

void setCanvasCssSize(int width, int height) {
    emscripten_set_element_css_size("#canvas", width, height);
}

void saveAfterEachFlush() {
    engine::UserDefault::setAfterFlush([] { web_save_files(); });
}

void saveFilesNow() {
    web_save_files();
}

void onVisibilityChange(std::function<void(bool)> handler) {
    s_visibility = std::move(handler);
    web_watch_visibility();
}

void frameDrawn(int frame, double milliseconds) {
    web_frame_drawn(frame, milliseconds);
}

void startFailed(int code) {
    web_start_failed(code);
}

void onWinLevels(std::function<int(int)> handler) {
    s_winLevels = std::move(handler);
}

int winLevels(int frames) {
    return s_winLevels ? s_winLevels(frames) : 0;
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

// The page has fetched `fraction` (0 to 1) of the second asset package.
EMSCRIPTEN_KEEPALIVE void gemlore_late_progress(double fraction) {
    engine::LateAssets::getInstance()->setProgress(float(fraction));
}

EMSCRIPTEN_KEEPALIVE void gemlore_visibility(int hidden) {
    if (app::web::s_visibility)
        app::web::s_visibility(hidden != 0);
}

}  // extern "C"
