// Scheduler: per-frame updates and timed callbacks, driven by Director::step.
//
// Two kinds of entries, both keyed by an opaque target pointer (usually a Node):
//  - update entries: one per target, called every frame in priority order (lower first;
//    equal priorities keep the order of scheduling). The action manager runs at
//    kPrioritySystem, before everything else.
//  - timers: any number per target, keyed by a string, firing every `interval` seconds after
//    an initial `delay`, repeat + 1 times or forever. A frame whose dt spans several
//    intervals fires the timer as many times as it is due (each call gets the interval as
//    its dt), so a long frame never skips a callback.
// Order within a frame: all update entries, then the timers in the order their targets were
// first scheduled. Callbacks may schedule and unschedule anything, themselves included:
// removals take effect at once, additions run from the next frame.
// The scheduler does not own its targets; a Node unschedules itself on cleanup and death.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

inline constexpr unsigned kRepeatForever = UINT_MAX - 1;
inline constexpr int kPrioritySystem = INT_MIN;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `callback(dt)` every frame for `target`, replacing its earlier update entry.
    void scheduleUpdate(void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(void* target);
    // Schedules (or re-schedules) the timer `key` of `target`; see the file comment.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    // Forever-repeating form of schedule().
    void schedule(Callback callback, void* target, float interval, bool paused,
                  const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    // Drops the update entry and every timer of `target`.
    void unscheduleAllForTarget(void* target);
    // Drops everything, the system entries included.
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;

    // Stops `target`'s update and timers from advancing until resumed.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;
    // Pauses every target except the system ones and returns them for resumeTargets().
    std::vector<void*> pauseAllTargets();
    void resumeTargets(const std::vector<void*>& targets);

    // Multiplies every dt (1 is normal speed).
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Advances everything by `dt` seconds.
    void update(float dt);

private:
    struct UpdateEntry;
    struct Timer;
    struct TargetEntry;

    TargetEntry* findTarget(void* target) const;
    TargetEntry* findOrAddTarget(void* target, bool paused);
    void fireTimer(TargetEntry& entry, Timer& timer, float dt);
    void sweep();

    std::vector<UpdateEntry*> _updates;         // sorted by priority, stable
    std::vector<UpdateEntry*> _pendingUpdates;  // scheduled during update()
    std::vector<TargetEntry*> _targets;         // in order of first schedule
    std::unordered_map<void*, TargetEntry*> _targetIndex;
    float _timeScale = 1.0f;
    bool _updating = false;
    bool _needsSweep = false;
};

}  // namespace engine
