/*
 * Keeps a sorted map of asset names that are listed in a manifest but not there yet. load() reads
 * the manifest and parse() fills the map with a size for each PNG and zeros for other files;
 * arrived() then erases the entries whose files exist. The queries all go through find(), which
 * accepts an asset name or a full path. Fetch progress is kept apart from the map and does not
 * affect what is pending.
 */
#include "engine/platform/LateAssets.h"

#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "LateAssets";
constexpr int kMaxSide = 16384;  // as the PNG header reader allows

}  // namespace

LateAssets* LateAssets::_instance = nullptr;

LateAssets* LateAssets::getInstance() {
    if (!_instance)
        _instance = new LateAssets();
    return _instance;
}

void LateAssets::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

bool LateAssets::load(const std::string& manifest) {
    // Cleared before the file check, so a missing manifest leaves nothing over from an earlier
    // load.
    _pending.clear();
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(manifest))
        return false;
    parse(files->getStringFromFile(manifest), manifest);
    logf(LogLevel::Info, kTag, "%zu files arrive after start-up (%s)", _pending.size(),
         manifest.c_str());
    return true;
}

void LateAssets::parse(const std::string& text, const std::string& source) {
    _pending.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // getline drops only the newline; with CRLF endings a carriage return would otherwise stay
        // in the names.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        // NAME, or NAME.png TAB WIDTH TAB HEIGHT: names may hold spaces.
        const size_t tab = line.find('\t');
        // Without a tab this takes the whole line. `ui/a b.png`, tab, 64, tab, 32 gives that name
        // and a size of 64 by 32.
        const std::string name = line.substr(0, tab);
        std::istringstream fields(tab == std::string::npos ? "" : line.substr(tab + 1));
        std::string rest;
        Entry entry;
        const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        // find() reads a leading slash as a full path, so an entry stored with one could never be
        // matched.
        bool ok = !name.empty() && name.front() != '/';
        if (ok && png)
            ok = bool(fields >> entry.width >> entry.height) && entry.width > 0 &&
                 entry.height > 0 && entry.width <= kMaxSide && entry.height <= kMaxSide;
        // A leftover field refuses the line: a third number after a PNG's size, or anything after
        // the tab for another kind of file.
        if (!ok || (fields >> rest)) {
            logf(LogLevel::Warn, kTag,
                 "%s:%d: not \"NAME\" or \"NAME.png<tab>WIDTH<tab>HEIGHT\": %s", source.c_str(),
                 number, line.c_str());
            continue;
        }
        // A name listed twice keeps its last entry.
        _pending[name] = entry;
    }
}

void LateAssets::setProgress(float fraction) {
    // Never backwards (a retried fetch starts again from nothing) and never past the end.
    if (fraction > _progress)
        _progress = fraction < 1.0f ? fraction : 1.0f;
}

void LateAssets::arrived() {
    FileUtils* files = FileUtils::getInstance();
    size_t missing = 0;
    std::string first;
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (files->isFileExist(it->first)) {
            it = _pending.erase(it);
        } else {
            // Only the first missing name, in the map's sorted order, is kept for the single log
            // line.
            if (missing++ == 0)
                first = it->first;
            ++it;
        }
    }
    if (missing > 0)
        logf(LogLevel::Warn, kTag,
             "%zu listed files have not arrived (%s first); they stay pending", missing,
             first.c_str());
}

const LateAssets::Entry* LateAssets::find(const std::string& name) const {
    if (_pending.empty() || name.empty())
        return nullptr;
    if (name.front() != '/') {
        auto it = _pending.find(name);
        return it == _pending.end() ? nullptr : &it->second;
    }
    // With the search path `/data/`, `/data/sounds/Drop.mp3` is looked up as `sounds/Drop.mp3`.
    // The path must end in a slash, or the remainder would begin with one and match nothing. A
    // miss goes on to the next path, since several may be prefixes of the same name.
    for (const std::string& dir : FileUtils::getInstance()->getSearchPaths()) {
        if (name.size() > dir.size() && name.compare(0, dir.size(), dir) == 0) {
            auto it = _pending.find(name.substr(dir.size()));
            if (it != _pending.end())
                return &it->second;
        }
    }
    return nullptr;
}

bool LateAssets::isPending(const std::string& name) const {
    return find(name) != nullptr;
}

bool LateAssets::pendingPngSize(const std::string& name, int& width, int& height) const {
    const Entry* entry = find(name);
    // Zero width marks an entry that is not a picture; width and height are left untouched on
    // failure.
    if (!entry || entry->width <= 0)
        return false;
    width = entry->width;
    height = entry->height;
    return true;
}

}  // namespace engine
