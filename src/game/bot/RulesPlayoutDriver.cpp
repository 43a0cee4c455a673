// The rules driver: levels read once, a fresh rules::Game per playout.
#include "game/bot/RulesPlayoutDriver.h"

#include <algorithm>

#include "game/board/ArtLoader.h"
#include "game/bot/BoardInput.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelRules.h"

// Plays levels directly on the rules engine: a level's setup is cached by number, and each start
// builds a new game from it, which the other methods then step and query. A start must succeed
// first; until then, or after a failed one, stepping and swapping do nothing and the level reads
// as over. Stepping also records the moves left at a win, which later reports prefer to the live
// count.
RulesPlayoutDriver::RulesPlayoutDriver() : _timings(ArtLoader::rulesTimings()) {}

RulesPlayoutDriver::RulesPlayoutDriver(const rules::Timings& timings) : _timings(timings) {}

void RulesPlayoutDriver::useLevel(int level, rules::Setup setup,
                                  std::vector<std::string> warnings) {
    _levels.insert_or_assign(level, Loaded{std::move(setup), std::move(warnings)});
}

// The returned pointer stays valid while other levels are added, because map nodes do not move. A
// refused level is not cached, so the next start tries it again. On failure the reason is written
// through error, which must not be null.
const RulesPlayoutDriver::Loaded* RulesPlayoutDriver::load(int level, std::string* error) {
    auto found = _levels.find(level);
    if (found != _levels.end())
        return &found->second;
    pro::LevelManager* levels = pro::LevelManager::getInstance();
    if (level < 1 || level > levels->getLevelCount()) {
        *error = "level " + std::to_string(level) + " is not in the level pack (" +
                 std::to_string(levels->getLevelCount()) + " levels)";
        return nullptr;
    }
    // Levels count from 1 but the pack's index from 0, so level 1 reads entry 0.
    std::unique_ptr<Level> entry(levels->getLevel(level - 1));
    if (!entry) {
        *error = bot::levelRefusal(level);
        return nullptr;
    }
    Loaded loaded{rulesSetupOf(*entry), levels->getLoadNotes()};
    return &_levels.emplace(level, std::move(loaded)).first->second;
}

bool RulesPlayoutDriver::startLevel(int level, std::uint32_t seed, std::string* error) {
    // Cleared before loading, so a refused level cannot leave the previous playout's results
    // showing.
    _started = false;
    _quit = false;
    _movesAtWin = -1;
    _frames = 0;
    const Loaded* loaded = load(level, error);
    if (!loaded)
        return false;
    _warnings = loaded->warnings;
    _game = rules::Game(loaded->setup, _timings, static_cast<long>(seed));
    _started = true;
    // The screen's first frame: it enters; its board's turn cycle starts with the next.
    _frames = 1;
    return true;
}

void RulesPlayoutDriver::stepFrame() {
    if (!_started)
        return;
    // One call can count several frames: at frame 1, an advance of 12 gives 13.
    _frames += static_cast<long>(_game.advance());
    // Bonus time spends the moves left after a win; the level is judged by those at the win.
    if (_movesAtWin < 0 && _game.playState().ended && _game.isWon())
        _movesAtWin = std::max(0, _game.level().moves);
}

bool RulesPlayoutDriver::isReadyForInput() const {
    return _started && _game.takesSwap();
}

bool RulesPlayoutDriver::isSettled() const {
    if (!_started || _game.playState().ended || !_game.isAtRest())
        return false;
    // A single idle pass is not enough to call an unpaused board settled.
    return _game.isAwaitingSwap() || _game.playState().paused || _game.idlePasses() >= 2;
}

void RulesPlayoutDriver::candidateSwaps(std::vector<SwapCandidate>& out) {
    out.clear();
    if (!_started)
        return;
    _game.rankedSwaps(_options);
    for (const rules::SwapOption& o : _options)
        out.push_back({o.cell, o.dir, o.judgement});
}

void RulesPlayoutDriver::performSwap(const SwapCandidate& swap) {
    if (_started)
        _game.swap(swap.cell, swap.dir);
}

bool RulesPlayoutDriver::isLevelOver() const {
    if (_quit || !_started)
        return true;
    // A win with bonus time running is not over yet. A failed level is over once play is paused
    // and at rest, even before quitLevel.
    const rules::PlayState& play = _game.playState();
    if (play.ended)
        return !play.bonusTime;
    return _game.level().failed && play.paused && _game.isAtRest();
}

bool RulesPlayoutDriver::isWon() const {
    return _started && _game.playState().ended && _game.isWon();
}

// A win with 5 moves left still reports 5 after bonus time has spent them.
int RulesPlayoutDriver::movesLeft() const {
    if (_movesAtWin >= 0)
        return _movesAtWin;
    return _started ? std::max(0, _game.level().moves) : 0;
}

int RulesPlayoutDriver::score() const {
    return _started ? _game.level().score : 0;
}

int RulesPlayoutDriver::stars() const {
    return isWon() ? _game.stars() : 0;
}
