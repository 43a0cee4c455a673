/*
 * Holds one parsed pack document and turns its entries into Level objects on request. The first
 * getInstance() call loads the pack. From then on _levelCount is the gate to the document: it is 0
 * after a failed load, so getLevel never indexes a document that has no "levels" array.
 * setCurrentLevel builds through getLevel, and gotoNextLevel goes through setCurrentLevel; levels
 * are numbered from 1 while getLevel's index starts at 0.
 */
#include "game/level/LevelManager.h"

#include <rapidjson/document.h>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"

namespace pro {

namespace {
constexpr const char* kTag = "Level";
}

LevelManager* LevelManager::_instance = nullptr;

LevelManager* LevelManager::getInstance() {
    if (!_instance) {
        _instance = new LevelManager();
        _instance->load();
    }
    return _instance;
}

void LevelManager::destroyInstance() {
    // The destructor clears _instance, so a later getInstance() creates and loads a new manager.
    delete _instance;
}

LevelManager::LevelManager() : _document(std::make_unique<rapidjson::Document>()) {}

LevelManager::~LevelManager() {
    delete _currentLevel;
    _currentLevel = nullptr;
    if (_instance == this)
        _instance = nullptr;
}

bool LevelManager::load() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(kPackFileName)) {
        _levelCount = 0;
        _document->SetNull();
        engine::logf(engine::LogLevel::Error, kTag, "%s: not found in the search paths",
                     kPackFileName);
        return false;
    }
    return loadFromText(files->getStringFromFile(kPackFileName), kPackFileName);
}

bool LevelManager::loadFromText(const std::string& text, const std::string& source) {
    _source = source;
    // Zeroed before parsing, so the failing returns below leave no levels from an earlier pack.
    _levelCount = 0;
    engine::JsonError error;
    if (!engine::parseJson(*_document, text, &error)) {
        engine::logf(engine::LogLevel::Error, kTag, "%s: not valid JSON at offset %zu: %s",
                     source.c_str(), error.offset, error.reason.c_str());
        return false;
    }
    if (!_document->IsObject() || !_document->HasMember("levels") ||
        !(*_document)["levels"].IsArray()) {
        engine::logf(engine::LogLevel::Error, kTag, "%s: no \"levels\" array at the root",
                     source.c_str());
        _document->SetNull();
        return false;
    }
    _levelCount = static_cast<int>((*_document)["levels"].Size());
    return true;
}

Level* LevelManager::getLevel(int index) const {
    if (index < 0 || index >= _levelCount)
        return nullptr;
    Level* level = new Level();
    _loadNotes.clear();
    // The sink is registered just for the init call and keeps the messages carrying this tag. It
    // captures `this`, so it is removed straight after, whether or not init succeeds.
    int sink = engine::addLogSink(
        [this](engine::LogLevel, std::string_view tag, std::string_view message) {
            if (tag == kTag)
                _loadNotes.emplace_back(message);
        });
    bool ok = level->init(index + 1, (*_document)["levels"][index], _source);
    engine::removeLogSink(sink);
    if (!ok) {
        delete level;
        return nullptr;
    }
    return level;
}

bool LevelManager::setCurrentLevel(int number) {
    // reset() also clears the level's change callbacks, so listeners must be attached again after
    // a replay.
    if (_currentLevel && !_currentIsCustom && _currentLevel->number == number) {
        _currentLevel->reset();
        return true;
    }
    delete _currentLevel;
    _currentIsCustom = false;
    _currentLevel = getLevel(number - 1);
    return _currentLevel != nullptr;
}

void LevelManager::setCustomLevel(std::unique_ptr<Level> level) {
    delete _currentLevel;
    _currentLevel = level.release();
    _currentIsCustom = _currentLevel != nullptr;
}

bool LevelManager::gotoNextLevel() {
    // In a pack of 20, level 20 has no next, since 21 > 20.
    if (!_currentLevel || _currentIsCustom || _currentLevel->number + 1 > _levelCount)
        return false;
    return setCurrentLevel(_currentLevel->number + 1);
}

}  // namespace pro
