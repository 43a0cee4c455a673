#include "app/CommandLine.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/platform/LateAssets.h"

namespace fs = std::filesystem;

namespace app {
namespace {

// Parses the digits of text[at...] into out (at most 8192); false when there are none or
// the value is out of range.
bool readSide(const std::string& text, size_t& at, int& out) {
    size_t start = at;
    long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6)
        value = value * 10 + (text[at++] - '0');
    if (at == start || (at < text.size() && text[at] >= '0' && text[at] <= '9'))
        return false;
    out = int(value);
    return value >= 1 && value <= 8192;
}

}  // namespace

bool parseWindowSize(const std::string& text, int& width, int& height) {
    size_t at = 0;
    int w = 0, h = 0;
    if (!readSide(text, at, w) || at >= text.size() || text[at] != 'x')
        return false;
    ++at;
    if (!readSide(text, at, h) || at != text.size())
        return false;
    width = w;
    height = h;
    return true;
}

std::string absolutePath(const std::string& path) {
    if (path.empty())
        return path;
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

std::string checkAssetFolder(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return "the asset folder " + folder + " does not exist or is not a folder";
    // What the first screens cannot do without: the level pack, the English texts, the
    // pictures, the scene layouts, the bitmap font and the sounds. A folder whose files all
    // arrive after start-up (the web page's second package holds the sounds) is listed in
    // the folder's list of late files instead.
    static const char* const required[] = {"levels.txt", "texts/English.txt",    "images",
                                           "scene",      "fonts/fnt_common.fnt", "sounds"};
    std::string late;
    if (std::ifstream list{fs::path(folder) / engine::LateAssets::kManifest})
        late = "\n" + std::string(std::istreambuf_iterator<char>(list), {});
    std::string missing;
    for (const char* name : required) {
        const bool arrivesLater = late.find(std::string("\n") + name + "/") != std::string::npos;
        if (!fs::exists(fs::path(folder) / name, ec) && !arrivesLater)
            missing += std::string(missing.empty() ? "" : ", ") + name;
    }
    if (missing.empty())
        return "";
    return "the asset folder " + folder + " lacks " + missing +
           " (use --data with the game's assets folder)";
}

std::string checkStartLevel(int level, int levelCount) {
    if (level >= 1 && level <= levelCount)
        return "";
    if (levelCount <= 0)
        return "--level " + std::to_string(level) + ": the level pack has no levels";
    return "--level " + std::to_string(level) + " is not a level: use 1 to " +
           std::to_string(levelCount);
}

bool displayAvailable(std::string* reason) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (reason)
            *reason = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool offscreen =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    return !offscreen || (asked && std::strcmp(asked, driver) == 0);
}

}  // namespace app
