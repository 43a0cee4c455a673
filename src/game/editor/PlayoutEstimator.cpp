/*
 * Plays a level many times and keeps running tallies for two players. start() publishes a Request,
 * next() hands out its playouts as numbered deals, play() runs one and folds in the result, and
 * current() turns the tallies into a snapshot. Deals are pulled by the worker threads or, when
 * there are none, by current() itself. The mutex guards the current request and its tallies but is
 * not held during a playout, so starting, cancelling and asking for figures need not wait for one
 * to end.
 */
#include "game/editor/PlayoutEstimator.h"

#include <algorithm>
#include <chrono>

#include "game/bot/Autoplay.h"

namespace {
using Clock = std::chrono::steady_clock;
}

// Each Deal shares ownership, so a replaced request lives until its last playout returns. The
// fields from `draft` to `started` are set before the request is published and not changed
// afterwards, which lets play() read them without the lock; `cancelled` does change and is
// therefore atomic.
struct PlayoutEstimator::Request {
    LevelDraft draft;
    int number = 1;
    int runs = 0;
    std::uint32_t seed = 0;
    std::uint64_t generation = 0;
    Clock::time_point started;
    std::atomic<bool> cancelled{false};
    // Under the estimator's mutex:
    int dealt = 0;  // deals handed out, 2 a run (main player, then novice)
    bool noNovice = false;
    bool failed = false;  // the main player could not play the level
    EstimateTally mixed;
    EstimateTally novice;
    double secondsToFirst = -1;
    double secondsToLast = 0;  // when the latest playout came in
    double longestSlice = 0;   // the longest current() played for it (slices only)
};

PlayoutEstimator::PlayoutEstimator(PlayoutFunction play, int threads, double sliceSeconds)
    : _play(std::move(play)), _sliceSeconds(sliceSeconds) {
    for (int i = 0; i < threads; ++i)
        _workers.emplace_back([this] { work(); });
}

// The flag is set under the mutex so that a worker between testing its condition and falling
// asleep cannot miss it. Cancelling lets a playout in progress end early, and the joins must
// finish before the members the workers use go away.
PlayoutEstimator::~PlayoutEstimator() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        if (_request)
            _request->cancelled = true;
    }
    _wake.notify_all();
    for (std::thread& t : _workers)
        t.join();
}

void PlayoutEstimator::start(const LevelDraft& draft, int number, int runs, std::uint32_t seed) {
    auto r = std::make_shared<Request>();
    r->draft = draft;
    r->number = number;
    r->runs = runs;
    r->seed = seed;
    r->started = Clock::now();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_request)
            _request->cancelled = true;  // a worker still on it gives up and drops it
        r->generation = ++_generation;
        _request = r;
    }
    _wake.notify_all();
}

void PlayoutEstimator::cancel() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_request)
        return;
    // A worker may still hold this request through its deal, so it is flagged as well as let go.
    _request->cancelled = true;
    _request.reset();
}

PlayoutEstimator::Deal PlayoutEstimator::next() {
    // Called with the mutex held.
    Deal d;
    if (!_request || _request->failed)
        return d;
    Request& r = *_request;
    // With 3 runs the deals are 0 to 5: even ones for the main player, odd ones for the novice.
    // Once the novice is known to be missing, its deals are used up here without being played.
    while (r.dealt < 2 * r.runs) {
        const int i = r.dealt++;
        if (i % 2 == 1 && r.noNovice)
            continue;
        d.request = _request;
        d.index = i;
        return d;
    }
    return d;
}

void PlayoutEstimator::play(const Deal& deal) {
    Request& r = *deal.request;
    const EstimatePolicy policy =
        deal.index % 2 == 0 ? EstimatePolicy::Mixed : EstimatePolicy::Novice;
    // Deals 6 and 7 are both run 3, so the two players get the same seed.
    const int run = deal.index / 2;
    const std::uint32_t seed = playoutSeed(r.seed, r.number, run);
    const std::optional<EstimatePlayout> result =
        _play(r.draft, r.number, policy, seed, r.cancelled);
    std::lock_guard<std::mutex> lock(_mutex);
    // start() and cancel() set the flag under this same mutex, so no late result reaches a dropped
    // request. It also keeps an empty result caused by cancelling from being taken for a missing
    // player below.
    if (r.cancelled)
        return;
    if (!result) {
        (policy == EstimatePolicy::Novice ? r.noNovice : r.failed) = true;
        return;
    }
    (policy == EstimatePolicy::Mixed ? r.mixed : r.novice).add(*result);
    r.secondsToLast = std::chrono::duration<double>(Clock::now() - r.started).count();
    if (r.secondsToFirst < 0)
        r.secondsToFirst = r.secondsToLast;
}

void PlayoutEstimator::work() {
    while (true) {
        Deal deal;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // The condition does the work as well as the test: next() takes a deal under the lock
            // that wait() holds. It is tried before sleeping, so a worker back from a playout goes
            // straight on to the next deal without being notified.
            _wake.wait(lock, [&] {
                if (_stopping)
                    return true;
                deal = next();
                return deal.index >= 0;
            });
            if (_stopping)
                return;
        }
        play(deal);
    }
}

DifficultyEstimate PlayoutEstimator::current() {
    if (_workers.empty()) {
        // No threads: play here, within the frame's share. A playout is not started when
        // the ones before say it would end past the share (one always is: the figures
        // must move on).
        const Clock::time_point begin = Clock::now();
        Clock::time_point now = begin;
        for (int played = 0;; ++played) {
            const double used = std::chrono::duration<double>(now - begin).count();
            // With a slice of 0.004 s and playouts of 0.0015 s, a second one starts (0.003
            // expected) but a third does not (0.0045).
            if (played > 0 && used + _playoutSeconds > _sliceSeconds)
                break;
            Deal deal;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                deal = next();
            }
            if (deal.index < 0)
                break;
            play(deal);
            const Clock::time_point end = Clock::now();
            const double took = std::chrono::duration<double>(end - now).count();
            // The longest of the recent ones, slowly forgotten: one long playout (a big
            // cascade) makes the next frames careful.
            _playoutSeconds = std::max(took, _playoutSeconds * 0.9);
            now = end;
        }
        std::lock_guard<std::mutex> lock(_mutex);
        if (_request)
            _request->longestSlice = std::max(_request->longestSlice,
                                              std::chrono::duration<double>(now - begin).count());
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // With no request the last snapshot is returned, or a default one if none was ever taken.
    if (!_request)
        return _last;
    const Request& r = *_request;
    DifficultyEstimate e;
    e.generation = r.generation;
    e.moveCount = r.draft.moveCount;
    e.runsWanted = r.runs;
    e.mixedTally = r.mixed;
    e.mixed = r.mixed.summary();
    e.novice = r.novice.summary();
    e.hasNovice = !r.noNovice;
    e.secondsToFirst = r.secondsToFirst;
    e.longestSlice = r.longestSlice;
    // Counts results folded in, not deals handed out, so playouts still in progress on workers
    // keep the estimate running.
    const bool done = r.mixed.runs() >= r.runs && (r.noNovice || r.novice.runs() >= r.runs);
    // Once done, the time stops at the last result instead of growing with later calls.
    e.seconds =
        done ? r.secondsToLast : std::chrono::duration<double>(Clock::now() - r.started).count();
    // Failure is tested first: it stops the dealing, so the wanted number of runs may never be
    // reached.
    e.state = r.failed ? DifficultyEstimate::State::Failed
              : done   ? DifficultyEstimate::State::Done
                       : DifficultyEstimate::State::Running;
    _last = e;
    return e;
}
