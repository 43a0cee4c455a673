// PlayoutEstimator: the difficulty estimate as playouts of the level, on worker threads or
// in slices of the frame.
//
// The estimator deals the playouts out and folds what comes back; one playout itself is the
// PlayoutFunction's job (the bot on the rules layer), which must run on any thread and share
// nothing with the screen. Run k of policy P plays with seed playoutSeed(seed, number, k),
// the seed `gemlore --autoplay` gives run k of level `number`, so the estimate of a level is
// the autoplay report of the same level and seed. The main player's and the novice's runs
// are dealt alternately, so both figures refine together.
//
// With threads > 0 that many workers play (the desktop); with 0 the caller's current() plays
// for at most `sliceSeconds` of each call (a page without threads, once a frame): it starts
// no playout that the recent ones say would end past the slice, but always plays one. start()
// and cancel() never wait: a worker finishing a playout of an older request drops it, and
// the function sees the request's cancel flag to give up early.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "game/editor/DifficultyEstimator.h"
#include "game/editor/LevelDraft.h"

enum class EstimatePolicy { Mixed, Novice };

// Plays `draft` once as level `number` with `seed`; none when the policy is not there to
// play (the novice before it exists) or `cancelled` turned true.
using PlayoutFunction = std::function<std::optional<EstimatePlayout>(
    const LevelDraft& draft, int number, EstimatePolicy policy, std::uint32_t seed,
    const std::atomic<bool>& cancelled)>;

class PlayoutEstimator : public DifficultyEstimator {
public:
    PlayoutEstimator(PlayoutFunction play, int threads, double sliceSeconds = 0.004);
    ~PlayoutEstimator() override;
    PlayoutEstimator(const PlayoutEstimator&) = delete;
    PlayoutEstimator& operator=(const PlayoutEstimator&) = delete;

    void start(const LevelDraft& draft, int number, int runs, std::uint32_t seed) override;
    void cancel() override;
    DifficultyEstimate current() override;

private:
    struct Request;
    struct Deal {
        std::shared_ptr<Request> request;
        int index = -1;  // -1: nothing to play
    };
    Deal next();
    void play(const Deal& deal);
    void work();

    PlayoutFunction _play;
    double _sliceSeconds;
    double _playoutSeconds = 0;  // what a playout takes here lately (slices only)
    std::mutex _mutex;
    std::condition_variable _wake;
    std::shared_ptr<Request> _request;  // the one being played; null when idle
    bool _stopping = false;
    std::uint64_t _generation = 0;
    DifficultyEstimate _last;  // the figures of the last request, kept after a cancel
    std::vector<std::thread> _workers;
};
