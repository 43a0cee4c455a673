// The editor's playouts: the draft loaded once, a rules driver per playout.
#include "game/editor/RulesPlayouts.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "engine/platform/Cores.h"
#include "engine/platform/LateAssets.h"
#include "game/board/ArtLoader.h"
#include "game/bot/Autoplay.h"
#include "game/bot/RulesPlayoutDriver.h"
#include "game/level/Level.h"
#include "game/level/LevelRules.h"

namespace {

// A draft as the rules play it; no setup when the loader refuses it.
struct LoadedDraft {
    LevelDraft draft;
    int number = 0;
    std::optional<rules::Setup> setup;
};

// The last draft loaded, shared by the workers: a new one is loaded by the first playout
// that asks for it, the others wait for it (they need it too).
class DraftCache {
public:
    std::shared_ptr<const LoadedDraft> get(const LevelDraft& draft, int number) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_last || _last->number != number || !(_last->draft == draft))
            _last = load(draft, number);
        return _last;
    }

private:
    static std::shared_ptr<const LoadedDraft> load(const LevelDraft& draft, int number) {
        auto loaded = std::make_shared<LoadedDraft>();
        loaded->draft = draft;
        loaded->number = number;
        rapidjson::Document doc;
        draft.toJson(doc, doc.GetAllocator());
        Level level;
        std::vector<LevelNote> notes;  // the editor shows them; the playouts need not
        if (level.init(number, doc, "editor", &notes))
            loaded->setup = rulesSetupOf(level);
        return loaded;
    }

    std::mutex _mutex;
    std::shared_ptr<const LoadedDraft> _last;
};

// The rules driver noting the moves left at each swap the bot makes before the win: the
// moves the win needs are those counted before its winning swap, and that swap.
class RulesEstimateDriver : public RulesPlayoutDriver {
public:
    using RulesPlayoutDriver::RulesPlayoutDriver;
    void performSwap(const SwapCandidate& swap) override {
        if (!isWon())
            _movesAtLastSwap = movesLeft();
        RulesPlayoutDriver::performSwap(swap);
    }
    // After a win; 0 for a level won before any swap.
    int movesNeeded(int moves) const {
        return _movesAtLastSwap < 0 ? 0 : moves - _movesAtLastSwap + 1;
    }

private:
    int _movesAtLastSwap = -1;
};

}  // namespace

PlayoutFunction rulesPlayouts(const rules::Timings& timings) {
    auto cache = std::make_shared<DraftCache>();
    return [cache, timings](const LevelDraft& draft, int number, EstimatePolicy policy,
                            std::uint32_t seed,
                            const std::atomic<bool>& cancelled) -> std::optional<EstimatePlayout> {
        if (cancelled)
            return std::nullopt;
        const std::shared_ptr<const LoadedDraft> loaded = cache->get(draft, number);
        if (!loaded->setup)
            return std::nullopt;
        RulesEstimateDriver driver(timings);
        driver.useLevel(number, *loaded->setup);
        PlayoutResult result;
        std::string error;
        const AutoplayPolicy bot =
            policy == EstimatePolicy::Novice ? AutoplayPolicy::Novice : AutoplayPolicy::Mixed;
        if (!playOut(driver, number, seed, bot, &result, &error))
            return std::nullopt;
        EstimatePlayout out;
        out.won = result.won;
        out.movesLeft = result.movesLeft;
        if (result.won) {
            out.movesNeeded = driver.movesNeeded(loaded->setup->moves);
        } else {
            const rules::LevelState& end = driver.game().level();
            for (int k = 0; k < std::min(end.targetCount, 2); ++k)
                if (end.targets[k].remaining > 0)
                    out.unmetSlots |= 1 << k;
        }
        return out;
    };
}

int estimateThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 0;
#else
    return std::max(1, engine::usableCores() - 1);
#endif
}

namespace {

// The playout estimator, made once the art is all there: the rules wait as long as the art's
// animations last, so playouts before a page's second asset package has come would not be
// the autoplay report. Until then the last request waits, shown as an estimate under way.
class RulesEstimator : public DifficultyEstimator {
public:
    explicit RulesEstimator(int threads) : _threads(threads) {}

    void start(const LevelDraft& draft, int number, int runs, std::uint32_t seed) override {
        if (ready()) {
            _playouts->start(draft, number, runs, seed);
            return;
        }
        _waiting = Waiting{draft, number, runs, seed};
    }
    void cancel() override {
        _waiting.reset();
        if (_playouts)
            _playouts->cancel();
    }
    DifficultyEstimate current() override {
        if (ready()) {
            if (_waiting) {
                _playouts->start(_waiting->draft, _waiting->number, _waiting->runs, _waiting->seed);
                _waiting.reset();
            }
            return _playouts->current();
        }
        DifficultyEstimate e;
        if (_waiting) {
            e.state = DifficultyEstimate::State::Running;
            e.moveCount = _waiting->draft.moveCount;
            e.runsWanted = _waiting->runs;
        }
        return e;
    }

private:
    struct Waiting {
        LevelDraft draft;
        int number;
        int runs;
        std::uint32_t seed;
    };
    bool ready() {
        if (!_playouts && !engine::LateAssets::getInstance()->hasPending())
            _playouts = std::make_unique<PlayoutEstimator>(rulesPlayouts(ArtLoader::rulesTimings()),
                                                           _threads);
        return _playouts != nullptr;
    }

    int _threads;
    std::unique_ptr<PlayoutEstimator> _playouts;
    std::optional<Waiting> _waiting;
};

}  // namespace

std::unique_ptr<DifficultyEstimator> makeRulesEstimator(int threads) {
    return std::make_unique<RulesEstimator>(threads);
}
