// The web build's link opener: the browser opens http and https links in a new tab, without
// giving the new page a handle on the game's (noopener). `program` has no meaning here.
#include <emscripten.h>

#include "engine/platform/Log.h"
#include "game/bridge/OnlineSettings.h"
#include "host/UrlOpener.h"

namespace host {
namespace {

// clang-format off
EM_JS(void, web_open_tab, (const char* link), {
    window.open(UTF8ToString(link), "_blank", "noopener,noreferrer");
});
// clang-format on

}  // namespace

bool isOpenableLink(const std::string& link) {
    return OnlineSettings::isWebLink(link);
}

bool openUrl(const std::string& link, const std::string& /*program*/) {
    if (!isOpenableLink(link)) {
        engine::logf(engine::LogLevel::Warn, "Host", "link \"%s\" not opened: only http and https",
                     link.c_str());
        return false;
    }
    web_open_tab(link.c_str());
    engine::logf(engine::LogLevel::Info, "Host", "opening %s", link.c_str());
    return true;
}

}  // namespace host
