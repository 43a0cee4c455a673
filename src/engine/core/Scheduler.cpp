// Scheduler: entries are only marked dead while callbacks may be running; the memory goes
// in sweep() at the end of update(), so a callback can unschedule itself safely.
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
// A timer due within this much of its time fires now rather than one frame late, which
// float frame times (1/60 is not exact) would otherwise cause now and then.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Keeps one record per scheduled target, holding its current update entry and its timers, found by
// pointer through _targetIndex and walked in order through _targets. The scheduling calls fill
// these lists, update() runs the update entries and then passes the timers to fireTimer(), and
// sweep() frees whatever was marked dead. Between marking and sweeping, a dead record has left the
// index but still sits in _targets, so lookups miss it while loops over the list still meet it.
struct Scheduler::TargetEntry {
    void* target = nullptr;
    bool paused = false;
    bool dead = false;
    UpdateEntry* update = nullptr;
    std::vector<Timer*> timers;
    size_t stepCount = 0;  // timers present when the current update began
};

// Owned by either _updates or _pendingUpdates; TargetEntry::update only borrows the pointer. A
// replaced entry keeps its owner but is no longer the one its owner points to.
struct Scheduler::UpdateEntry {
    TargetEntry* owner = nullptr;
    int priority = 0;
    Callback callback;
    bool dead = false;
};

struct Scheduler::Timer {
    std::string key;
    Callback callback;
    double interval = 0.0;
    double delay = 0.0;
    // Time gathered since the last firing, less what that firing consumed; the remainder carries
    // over so that a timer does not drift.
    double elapsed = 0.0;
    unsigned repeat = 0;
    unsigned executed = 0;
    bool useDelay = false;
    bool dead = false;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (UpdateEntry* u : _updates)
        delete u;
    for (UpdateEntry* u : _pendingUpdates)
        delete u;
    // Update entries were freed through their own two lists above, so only the timers and the
    // record itself are left here.
    for (TargetEntry* t : _targets) {
        for (Timer* timer : t->timers)
            delete timer;
        delete t;
    }
}

Scheduler::TargetEntry* Scheduler::findTarget(void* target) const {
    auto it = _targetIndex.find(target);
    return it == _targetIndex.end() ? nullptr : it->second;
}

// `paused` counts only when the record is created; a target already known keeps its current state.
Scheduler::TargetEntry* Scheduler::findOrAddTarget(void* target, bool paused) {
    if (TargetEntry* entry = findTarget(target))
        return entry;
    auto* entry = new TargetEntry;
    entry->target = target;
    entry->paused = paused;
    _targets.push_back(entry);
    _targetIndex[target] = entry;
    return entry;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback) {
    assert(target && "scheduleUpdate needs a target");
    TargetEntry* entry = findOrAddTarget(target, paused);
    if (entry->update) {
        entry->update->dead = true;
        _needsSweep = true;
    }
    auto* u = new UpdateEntry;
    u->owner = entry;
    u->priority = priority;
    u->callback = std::move(callback);
    entry->update = u;
    // update() walks _updates by index, so an insertion now could shift entries and run one twice.
    // sweep() merges the pending ones afterwards.
    if (_updating) {
        _pendingUpdates.push_back(u);
    } else {
        // upper_bound lands after equal priorities, which keeps scheduling order: adding 0 to {0,
        // 0, 5} inserts at index 2, before the 5.
        auto pos = std::upper_bound(_updates.begin(), _updates.end(), priority,
                                    [](int p, const UpdateEntry* e) { return p < e->priority; });
        _updates.insert(pos, u);
    }
}

// A target with no live update and no live timer leaves the index at once (its pointer may
// be reused by a new object) and its memory in the next sweep.
void Scheduler::unscheduleUpdate(void* target) {
    TargetEntry* entry = findTarget(target);
    if (!entry || !entry->update)
        return;
    entry->update->dead = true;
    entry->update = nullptr;
    _needsSweep = true;
    // Retired timers stay in the list until the sweep, so an empty list is not the only sign that
    // nothing is left.
    if (entry->timers.empty() || std::all_of(entry->timers.begin(), entry->timers.end(),
                                             [](const Timer* t) { return t->dead; })) {
        entry->dead = true;
        _targetIndex.erase(target);
    }
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    assert(target && "schedule needs a target");
    assert(!key.empty() && "schedule needs a key");
    TargetEntry* entry = findOrAddTarget(target, paused);
    // Re-scheduling a key replaces the old timer; the old one may be running right now, so
    // it is retired rather than changed in place.
    for (Timer* t : entry->timers) {
        if (!t->dead && t->key == key) {
            t->dead = true;
            _needsSweep = true;
        }
    }
    auto* timer = new Timer;
    timer->key = key;
    timer->callback = std::move(callback);
    // Negative times become zero, and a zero interval means one call per frame.
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    // A delay takes the place of the first interval: interval 2 with delay 0.5 fires at 0.5, 2.5
    // and 4.5 seconds, while delay 0 fires at 2, 4 and 6.
    timer->useDelay = delay > 0.0f;
    entry->timers.push_back(timer);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    TargetEntry* entry = findTarget(target);
    if (!entry)
        return;
    bool anyLive = false;
    for (Timer* t : entry->timers) {
        if (!t->dead && t->key == key) {
            t->dead = true;
            _needsSweep = true;
        }
        // Evaluated after the marking above, so the timer just retired does not count as live.
        anyLive = anyLive || !t->dead;
    }
    if (!anyLive && !entry->update) {
        entry->dead = true;
        _targetIndex.erase(target);
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    TargetEntry* entry = findTarget(target);
    if (!entry)
        return;
    for (Timer* t : entry->timers)
        t->dead = true;
    if (entry->update)
        entry->update->dead = true;
    entry->update = nullptr;
    entry->dead = true;
    _targetIndex.erase(target);
    _needsSweep = true;
}

void Scheduler::unscheduleAll() {
    // Copies the keys first, because each unscheduleAllForTarget() erases from the map and would
    // invalidate the iterator of a loop over it.
    std::vector<void*> targets;
    for (auto& [target, entry] : _targetIndex)
        targets.push_back(target);
    for (void* target : targets)
        unscheduleAllForTarget(target);
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    TargetEntry* entry = findTarget(target);
    if (!entry)
        return false;
    return std::any_of(entry->timers.begin(), entry->timers.end(),
                       [&](const Timer* t) { return !t->dead && t->key == key; });
}

// Does nothing for a target with no record, so a pause made before the first schedule is not
// remembered.
void Scheduler::pauseTarget(void* target) {
    if (TargetEntry* entry = findTarget(target))
        entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (TargetEntry* entry = findTarget(target))
        entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    TargetEntry* entry = findTarget(target);
    return entry && entry->paused;
}

std::vector<void*> Scheduler::pauseAllTargets() {
    std::vector<void*> paused;
    for (TargetEntry* entry : _targets) {
        // Targets already paused are left out of the result, so resumeTargets() does not wake
        // something that was paused on its own.
        if (entry->dead || entry->paused)
            continue;
        if (entry->update && entry->update->priority == kPrioritySystem)
            continue;
        entry->paused = true;
        paused.push_back(entry->target);
    }
    return paused;
}

void Scheduler::resumeTargets(const std::vector<void*>& targets) {
    for (void* target : targets)
        resumeTarget(target);
}

void Scheduler::fireTimer(TargetEntry& entry, Timer& timer, float dt) {
    timer.elapsed += dt;
    // Tested again after each call, since the callback may unschedule or pause its own timer. Time
    // not yet used stays in `elapsed` and counts after a resume.
    while (!timer.dead && !entry.paused) {
        float callDt;
        bool oncePerFrame = false;
        if (timer.useDelay) {
            if (timer.elapsed + kTimeEpsilon < timer.delay)
                break;
            timer.elapsed = std::max(0.0, timer.elapsed - timer.delay);
            timer.useDelay = false;
            callDt = static_cast<float>(timer.delay);
            // With no interval, another pass would take the every-frame branch and call back a
            // second time in this frame.
            oncePerFrame = timer.interval <= 0.0;
        } else if (timer.interval <= 0.0) {
            callDt = dt;
            oncePerFrame = true;
        } else {
            if (timer.elapsed + kTimeEpsilon < timer.interval)
                break;
            // Leftover time feeds the next pass: interval 0.5 and elapsed 1.2 give two calls with
            // 0.5 each and leave 0.2. The clamp covers a firing let through slightly early by
            // kTimeEpsilon.
            timer.elapsed = std::max(0.0, timer.elapsed - timer.interval);
            callDt = static_cast<float>(timer.interval);
        }
        ++timer.executed;
        // The first call is not a repeat: with repeat 2, `executed` reaches 3 on the third call,
        // which is the last.
        bool last = timer.repeat != kRepeatForever && timer.executed > timer.repeat;
        if (last)
            timer.dead = true;  // before the call, so the callback sees it finished
        timer.callback(callDt);
        if (last) {
            _needsSweep = true;
            break;
        }
        if (oncePerFrame) {
            timer.elapsed = 0.0;
            break;
        }
    }
}

void Scheduler::update(float dt) {
    assert(!_updating && "Scheduler::update is not re-entrant");
    dt *= _timeScale;
    _updating = true;
    // Timers scheduled by this frame's callbacks wait for the next frame, on every target.
    const size_t targetCount = _targets.size();
    for (size_t i = 0; i < targetCount; ++i)
        _targets[i]->stepCount = _targets[i]->timers.size();

    // Neither list shrinks before sweep(), so indexes and pointers hold while callbacks run, even
    // if _targets grows and reallocates.
    const size_t updateCount = _updates.size();
    for (size_t i = 0; i < updateCount; ++i) {
        UpdateEntry* u = _updates[i];
        if (u->dead || u->owner->paused)
            continue;
        u->callback(dt);
    }

    for (size_t i = 0; i < targetCount; ++i) {
        TargetEntry* entry = _targets[i];
        for (size_t j = 0; j < entry->stepCount && !entry->paused; ++j) {
            Timer* timer = entry->timers[j];
            if (!timer->dead)
                fireTimer(*entry, *timer, dt);
        }
    }

    _updating = false;
    sweep();
}

void Scheduler::sweep() {
    // Pending updates need merging even when nothing has died.
    if (!_needsSweep && _pendingUpdates.empty())
        return;
    _needsSweep = false;

    auto deadUpdate = [](UpdateEntry* u) {
        if (!u->dead)
            return false;
        delete u;
        return true;
    };
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), deadUpdate), _updates.end());
    for (UpdateEntry* u : _pendingUpdates) {
        // Scheduled and then dropped or replaced within the same update(), so it goes without ever
        // having run.
        if (u->dead) {
            delete u;
            continue;
        }
        auto pos = std::upper_bound(_updates.begin(), _updates.end(), u->priority,
                                    [](int p, const UpdateEntry* e) { return p < e->priority; });
        _updates.insert(pos, u);
    }
    _pendingUpdates.clear();

    for (TargetEntry* entry : _targets) {
        auto& timers = entry->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [](Timer* t) {
                                        if (!t->dead)
                                            return false;
                                        delete t;
                                        return true;
                                    }),
                     timers.end());
        // Catches records whose last timer ran out by itself: fireTimer() marks only the timer, so
        // the target is still in the index until here.
        if (!entry->dead && timers.empty() && !entry->update) {
            entry->dead = true;
            _targetIndex.erase(entry->target);
        }
    }
    // Records go last, after the update entries that point to them through `owner` have been
    // freed.
    _targets.erase(std::remove_if(_targets.begin(), _targets.end(),
                                  [](TargetEntry* t) {
                                      if (!t->dead)
                                          return false;
                                      for (Timer* timer : t->timers)
                                          delete timer;
                                      delete t;
                                      return true;
                                  }),
                   _targets.end());
}

}  // namespace engine
