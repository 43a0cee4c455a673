// RulesPlayouts: the editor's playouts on the rules layer, the same as `gemlore --autoplay`.
//
// A playout of a draft is a playout of the autoplay pool: the draft goes through the loader
// (Level::init, the code that reads the pack and that the editor validates with), its
// definition through rulesSetupOf, and the bot plays it on a RulesPlayoutDriver with the
// policy and the seed asked. So run k of a draft saved as level N of a pack gives what
// `gemlore --autoplay --levels N` gives for run k. The draft's definition is made once and
// shared by every playout of it; each playout has a driver of its own, so any thread may
// play.
#pragma once

#include <memory>

#include "game/editor/PlayoutEstimator.h"
#include "game/rules/Setup.h"

// The playouts, with the art's durations read before (files are read on the caller's
// thread only). A draft the loader refuses plays no playout.
PlayoutFunction rulesPlayouts(const rules::Timings& timings);

// The workers the desktop gives the estimate: the cores this process may use less one (the
// screen's), at least one; 0 in a page without threads, which plays in slices of its frames.
int estimateThreads();

// The editor's estimator: rulesPlayouts on `threads` workers (0: in slices of the frame).
// It reads the art's durations once the art is all there (a page's second asset package),
// and holds the estimate asked before as under way until then. Asked on one thread.
std::unique_ptr<DifficultyEstimator> makeRulesEstimator(int threads = estimateThreads());
