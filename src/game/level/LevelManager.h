// pro::LevelManager: the level pack and the level in play.
//
// The pack "levels.txt" (found through the file search paths) is read and parsed once,
// on first use (the windowed game does it after its first frame), and the parsed document is kept
// for the run; every start of a level builds a fresh Level from its entry. The manager owns the
// current level; levels from getLevel() belong to the caller. A pack that cannot be parsed has no
// levels; an entry that cannot be read yields no level; both are logged once with the file name.
// GameApplication deletes the manager when the game ends.
#pragma once

#include <rapidjson/fwd.h>

#include <memory>
#include <string>
#include <vector>

#include "game/level/Level.h"

namespace pro {

class LevelManager {
public:
    static constexpr const char* kPackFileName = "levels.txt";

    // The one manager, created (and the pack loaded) on first call.
    static LevelManager* getInstance();
    // True once the manager exists (the pack has been read).
    static bool hasInstance() { return _instance != nullptr; }
    static void destroyInstance();
    ~LevelManager();
    LevelManager(const LevelManager&) = delete;
    LevelManager& operator=(const LevelManager&) = delete;

    // Reads and parses the pack; false (and no levels) when it is missing or malformed.
    bool load();
    // The same from text already read; `source` names it in log lines.
    bool loadFromText(const std::string& text, const std::string& source);

    int getLevelCount() const { return _levelCount; }
    // A new Level for 0-based `index`, owned by the caller; null outside the pack or when
    // the entry cannot be read.
    Level* getLevel(int index) const;
    // Makes level `number` (1-based) current: the one in play is reset when it has that
    // number, otherwise replaced. False, with no current level, when it cannot be built.
    bool setCurrentLevel(int number);
    // The level after the current one; false at the end of the pack or with none current.
    bool gotoNextLevel();
    // Makes `level` (built elsewhere: the level editor's draft) the current level, owned by
    // the manager from here. It is not one of the pack's: setCurrentLevel always builds
    // from the pack afterwards, even for its number, and gotoNextLevel has no next.
    void setCustomLevel(std::unique_ptr<Level> level);
    bool isCustomLevel() const { return _currentIsCustom; }
    Level* getCurrentLevel() const { return _currentLevel; }
    // What reading the last level built said (also logged): the reason it was refused, or
    // the values that were clamped; empty for a clean entry.
    const std::vector<std::string>& getLoadNotes() const { return _loadNotes; }

private:
    LevelManager();

    int _levelCount = 0;
    Level* _currentLevel = nullptr;
    bool _currentIsCustom = false;
    std::unique_ptr<rapidjson::Document> _document;
    std::string _source = kPackFileName;
    mutable std::vector<std::string> _loadNotes;

    static LevelManager* _instance;
};

}  // namespace pro
