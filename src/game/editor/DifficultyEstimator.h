// DifficultyEstimator: how hard a level is, estimated by the bot while the level is drawn.
//
// The editor calls start() after every change with the draft as it stands; the estimator
// drops what it was doing and plays the level again in the background, `runs` playouts for
// each policy (the main one, `mixed`, and `novice`, a player who takes any match), each
// playout seeded from the seed and its number, so the figures are those of
// `gemlore --autoplay` on the same level and seed. current() is asked once a frame and
// returns at once with what has arrived so far; the figures refine as playouts finish. An
// estimator never blocks the frame: the work runs on other threads (or in slices a page's
// frame can afford), and cancel() or a new start() stops it without waiting for it.
//
// EstimateTally folds finished playouts into the figures the panel shows: the win rate with
// its 95 % interval, the moves left when won, the target that most often stays unmet, and
// the win rate at every smaller move count (what the search for a wanted win rate reads): a
// playout plays the same game whatever the moves until they run out, so it is won with any
// move count that still allows its winning swap.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct LevelDraft;

// How one playout ended, as the estimate needs it.
struct EstimatePlayout {
    bool won = false;
    int movesLeft = 0;   // at the win (before bonus time), or when lost
    int unmetSlots = 0;  // bit k: target slot k was not met at the end
    // Won: the fewest moves the level could have had for the same win (the moves counted
    // before the winning swap, and that swap). The winning turn itself may go uncounted,
    // so this is not always the moves played minus movesLeft.
    int movesNeeded = 0;
};

// One policy's figures so far.
struct PolicyEstimate {
    int runs = 0;
    int wins = 0;
    double winRate = 0;
    std::pair<double, double> interval{0, 0};  // Wilson, 95 %
    double movesLeftWhenWon = 0;               // mean over the won playouts
    int failingSlot = -1;     // the target slot most often unmet in lost playouts, or -1
    double failingShare = 0;  // of the lost playouts
};

class EstimateTally {
public:
    void clear() { _playouts.clear(); }
    void add(const EstimatePlayout& p) { _playouts.push_back(p); }
    int runs() const { return static_cast<int>(_playouts.size()); }
    PolicyEstimate summary() const;
    // The win rate the same playouts give with `moves` moves (no more than they had).
    double winRateWith(int moves) const;
    // The move count from 1 to `playedWith` whose win rate is nearest `wanted` (the fewest
    // such moves on a tie); 0 without playouts.
    int movesFor(double wanted, int playedWith) const;

private:
    std::vector<EstimatePlayout> _playouts;
};

struct DifficultyEstimate {
    enum class State {
        Idle,         // nothing asked yet
        Running,      // playouts are arriving
        Done,         // all asked playouts are in
        Unavailable,  // this build cannot estimate (`reason` says why)
        Failed,       // the level cannot be played (`reason` says why)
    };
    State state = State::Idle;
    std::string reason;
    int moveCount = 0;   // the moves the playouts were played with
    int runsWanted = 0;  // per policy
    PolicyEstimate mixed;
    PolicyEstimate novice;
    bool hasNovice = false;        // the novice policy is there to play
    double secondsToFirst = -1;    // from start() to the first figure; -1 before it
    double seconds = 0;            // since start(); once Done, until the last playout
    double longestSlice = 0;       // the longest a frame played for it (a page's slices)
    std::uint64_t generation = 0;  // counts start() calls: which request these figures answer
    EstimateTally mixedTally;      // the mixed playouts themselves (for the move search)
};

class DifficultyEstimator {
public:
    virtual ~DifficultyEstimator() = default;
    // Starts over on `draft` (played as level `number`), dropping any estimate under way.
    virtual void start(const LevelDraft& draft, int number, int runs, std::uint32_t seed) = 0;
    // Stops whatever runs; current() then keeps its last figures.
    virtual void cancel() = 0;
    // The figures so far. Never waits.
    virtual DifficultyEstimate current() = 0;
};

// The estimator of a build that has none: says so and does nothing.
class NoDifficultyEstimator : public DifficultyEstimator {
public:
    explicit NoDifficultyEstimator(std::string reason) : _reason(std::move(reason)) {}
    void start(const LevelDraft&, int, int, std::uint32_t) override {}
    void cancel() override {}
    DifficultyEstimate current() override {
        DifficultyEstimate e;
        e.state = DifficultyEstimate::State::Unavailable;
        e.reason = _reason;
        return e;
    }

private:
    std::string _reason;
};
