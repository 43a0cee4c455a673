// The worker pool: chunks, forked workers, the JSON-lines protocol and the tally.
//
// A worker makes its driver once (the game started, its assets loaded) and plays every
// chunk it is given, each run in a forked copy of itself; the copy writes one line per
// playout,
//   {"chunk":0,"run":3,"won":true,"moves_left":4,"score":12000,"stars":2,"frames":1800,
//    "stalled":false,"cpu":0.031}
// (with "warnings":["..."] when loading the level clamped values),
// the worker {"chunk":0,"error":"..."} when that chunk's level cannot be played or a
// playout crashed (it goes on with its next chunk), and {"done":true} when all its chunks
// are over. A pipe that closes without "done" crashed: its unfinished chunks fail.
// Starting the game costs far more than a playout, so the workers are few (one per job)
// and each takes every jobs-th chunk.
#include "game/bot/AutoplayPool.h"

#include <poll.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/platform/Log.h"
#include "game/bot/AutoplayProgressBar.h"

namespace {

struct Chunk {
    int level = 0;
    int firstRun = 0;
    int endRun = 0;  // one past the last
};

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::vector<int> chunks;  // indices into the pool's chunks, played in this order
    std::string pending;      // bytes after the last full line
    bool finished = false;
};

struct LevelTally {
    std::vector<PlayoutResult> runs;  // indexed by run
    std::vector<bool> have;
    std::string error;
    std::vector<std::string> warnings;  // what loading the level clamped, from its first run
};

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

constexpr int kExitLevelRefused = 3;

std::string resultLine(int chunk, int run, const PlayoutResult& r, double cpuSeconds,
                       const std::vector<std::string>& warnings) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("chunk");
    w.Int(chunk);
    w.Key("run");
    w.Int(run);
    w.Key("won");
    w.Bool(r.won);
    w.Key("moves_left");
    w.Int(r.movesLeft);
    w.Key("score");
    w.Int(r.score);
    w.Key("stars");
    w.Int(r.stars);
    w.Key("frames");
    w.Int64(r.frames);
    w.Key("stalled");
    w.Bool(r.stalled);
    w.Key("cpu");
    w.Double(cpuSeconds);
    if (!warnings.empty()) {
        w.Key("warnings");
        w.StartArray();
        for (const std::string& s : warnings)
            w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
        w.EndArray();
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string errorLine(int chunk, const std::string& error) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    if (chunk >= 0) {
        w.Key("chunk");
        w.Int(chunk);
    }
    w.Key("error");
    w.String(error.c_str(), static_cast<rapidjson::SizeType>(error.size()));
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// Plays one run in a fresh copy of the worker (forked), so nothing one playout leaves
// behind in the process (the game's process-wide flags, the pools' order) reaches the
// next. The copy writes its own line; returns false when the chunk should stop (the level
// cannot be played or the copy crashed, both already reported on the pipe).
bool playIsolated(int fd, PlayoutDriver& driver, int index, const Chunk& chunk, int run,
                  const AutoplayOptions& options) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        writeAll(fd, errorLine(index, "cannot start a playout process"));
        return false;
    }
    if (pid == 0) {
        PlayoutResult result;
        std::string error;
        if (!playOut(driver, chunk.level, playoutSeed(options.seed, chunk.level, run),
                     options.policy, &result, &error, options.limits)) {
            writeAll(fd, errorLine(index, error.empty() ? "the level cannot be played" : error));
            ::_exit(kExitLevelRefused);
        }
        // A new process starts its CPU clock at zero: this is the playout's own time.
        const std::string line =
            resultLine(index, run, result, processCpuSeconds(), driver.levelWarnings());
        ::_exit(writeAll(fd, line) ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExitLevelRefused)
        return false;
    char reason[160];
    if (WIFSIGNALED(status))
        std::snprintf(reason, sizeof reason, "run %d crashed (%s)", run,
                      strsignal(WTERMSIG(status)));
    else
        std::snprintf(reason, sizeof reason, "run %d stopped early (exit status %d)", run,
                      WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    writeAll(fd, errorLine(index, reason));
    return false;
}

// The worker's whole life; never returns.
[[noreturn]] void workerMain(int fd, const std::vector<Chunk>& all, const std::vector<int>& mine,
                             const AutoplayOptions& options, const PlayoutDriverFactory& factory) {
    std::unique_ptr<PlayoutDriver> driver = factory ? factory() : nullptr;
    if (!driver) {
        writeAll(fd, errorLine(-1, "no game driver to play with"));
        ::_exit(0);
    }
    for (int index : mine) {
        const Chunk& chunk = all[static_cast<size_t>(index)];
        for (int run = chunk.firstRun; run < chunk.endRun; ++run)
            if (!playIsolated(fd, *driver, index, chunk, run, options))
                break;  // reported; the worker goes on with its next chunk
    }
    writeAll(fd, "{\"done\":true}\n");
    driver.reset();  // its folders and files go; the copies left everything as they found it
    ::_exit(0);
}

class Pool {
public:
    Pool(const AutoplayOptions& options, const PlayoutDriverFactory& factory,
         const AutoplayProgress& progress)
        : m_options(options), m_factory(factory), m_progress(progress) {}

    AutoplayOutcome run() {
        auto wallStart = std::chrono::steady_clock::now();
        int levelCount = m_options.lastLevel - m_options.firstLevel + 1;
        int runs = std::max(0, m_options.runs);
        int jobs = std::max(1, m_options.jobs);
        m_tallies.assign(levelCount, {});
        for (LevelTally& t : m_tallies) {
            t.runs.assign(runs, {});
            t.have.assign(runs, false);
        }
        // Enough chunks to keep every job busy, never splitting finer than one run.
        int perLevel = std::clamp((jobs + levelCount - 1) / levelCount, 1, std::max(1, runs));
        for (int l = 0; l < levelCount; ++l)
            for (int c = 0; c < perLevel; ++c) {
                int from = runs * c / perLevel, to = runs * (c + 1) / perLevel;
                if (to > from || runs == 0)
                    m_chunks.push_back({m_options.firstLevel + l, from, to});
                if (runs == 0)
                    break;
            }
        m_total = levelCount * runs;
        std::vector<Worker> workers;
        const int workerCount = std::min(jobs, static_cast<int>(m_chunks.size()));
        for (int k = 0; k < workerCount; ++k) {
            Worker w;
            for (size_t c = static_cast<size_t>(k); c < m_chunks.size(); c += workerCount)
                w.chunks.push_back(static_cast<int>(c));
            if (!spawn(&w)) {
                for (int c : w.chunks)
                    failChunk(c, "cannot start a worker process");
                continue;
            }
            workers.push_back(std::move(w));
        }
        while (!workers.empty()) {
            std::vector<pollfd> fds;
            for (const Worker& w : workers)
                fds.push_back({w.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                break;
            for (size_t i = 0; i < workers.size(); ++i)
                if (fds[i].revents != 0)
                    drain(workers[i]);
            for (size_t i = workers.size(); i-- > 0;)
                if (workers[i].fd < 0) {
                    reap(workers[i]);
                    workers.erase(workers.begin() + static_cast<long>(i));
                }
        }
        AutoplayOutcome outcome;
        for (int l = 0; l < levelCount; ++l) {
            LevelTally& t = m_tallies[l];
            LevelStats stats;
            if (t.error.empty()) {
                stats = summarizeLevel(m_options.firstLevel + l, t.runs);
                stats.warnings = t.warnings;
            } else {
                stats.level = m_options.firstLevel + l;
                stats.error = t.error;
            }
            outcome.levels.push_back(stats);
        }
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        outcome.speed = measureSpeed(outcome.levels, m_cpuSeconds, wall, jobs);
        return outcome;
    }

private:
    bool spawn(Worker* w) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return false;
        std::fflush(nullptr);  // no buffered output is written twice
        pid_t pid = ::fork();
        if (pid < 0) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            return false;
        }
        if (pid == 0) {
            ::close(pipeFds[0]);
            workerMain(pipeFds[1], m_chunks, w->chunks, m_options, m_factory);
        }
        ::close(pipeFds[1]);
        w->pid = pid;
        w->fd = pipeFds[0];
        return true;
    }

    void drain(Worker& w) {
        char buf[4096];
        ssize_t n = ::read(w.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            ::close(w.fd);
            w.fd = -1;
            return;
        }
        w.pending.append(buf, static_cast<size_t>(n));
        size_t start = 0, end;
        while ((end = w.pending.find('\n', start)) != std::string::npos) {
            handleLine(w, w.pending.substr(start, end - start));
            start = end + 1;
        }
        w.pending.erase(0, start);
    }

    void handleLine(Worker& w, const std::string& line) {
        rapidjson::Document d;
        d.Parse(line.c_str(), line.size());
        if (d.HasParseError() || !d.IsObject()) {
            engine::log(engine::LogLevel::Warn, "Autoplay", "unreadable worker line");
            return;
        }
        if (d.HasMember("done")) {
            w.finished = true;
            return;
        }
        auto integer = [&](const char* key) {
            return d.HasMember(key) && d[key].IsInt64() ? d[key].GetInt64() : 0;
        };
        const bool hasChunk = d.HasMember("chunk") && d["chunk"].IsInt();
        const int index = hasChunk ? d["chunk"].GetInt() : -1;
        const bool known = std::find(w.chunks.begin(), w.chunks.end(), index) != w.chunks.end();
        if (d.HasMember("error") && d["error"].IsString()) {
            if (known) {
                failChunk(index, d["error"].GetString());
            } else if (!hasChunk) {
                for (int c : w.chunks)  // the worker itself could not start
                    failChunk(c, d["error"].GetString());
            }
            return;
        }
        if (!known)
            return;
        const Chunk& chunk = m_chunks[static_cast<size_t>(index)];
        LevelTally& t = m_tallies[chunk.level - m_options.firstLevel];
        auto flag = [&](const char* key) {
            return d.HasMember(key) && d[key].IsBool() && d[key].GetBool();
        };
        long run = integer("run");
        if (run < chunk.firstRun || run >= chunk.endRun)
            return;
        PlayoutResult& r = t.runs[run];
        r.won = flag("won");
        r.stalled = flag("stalled");
        r.movesLeft = static_cast<int>(integer("moves_left"));
        r.score = static_cast<int>(integer("score"));
        r.stars = static_cast<int>(integer("stars"));
        r.frames = integer("frames");
        if (d.HasMember("cpu") && d["cpu"].IsNumber())
            m_cpuSeconds += d["cpu"].GetDouble();
        if (t.warnings.empty() && d.HasMember("warnings") && d["warnings"].IsArray())
            for (const rapidjson::Value& s : d["warnings"].GetArray())
                if (s.IsString())
                    t.warnings.emplace_back(s.GetString(), s.GetStringLength());
        t.have[run] = true;
        ++m_done;
        if (m_progress)
            m_progress(m_done, m_total);
    }

    void reap(Worker& w) {
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (w.finished)
            return;
        char reason[128];
        if (WIFSIGNALED(status))
            std::snprintf(reason, sizeof reason, "the worker crashed (%s)",
                          strsignal(WTERMSIG(status)));
        else
            std::snprintf(reason, sizeof reason, "the worker stopped early (exit status %d)",
                          WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        for (int c : w.chunks)
            if (!chunkComplete(c))
                failChunk(c, reason);
    }

    bool chunkComplete(int chunk) const {
        const Chunk& c = m_chunks[static_cast<size_t>(chunk)];
        const LevelTally& t = m_tallies[c.level - m_options.firstLevel];
        for (int r = c.firstRun; r < c.endRun; ++r)
            if (!t.have[r])
                return false;
        return true;
    }

    void failChunk(int chunk, const std::string& reason) {
        const Chunk& c = m_chunks[chunk];
        LevelTally& t = m_tallies[c.level - m_options.firstLevel];
        engine::logf(engine::LogLevel::Error, "Autoplay", "level %d: %s", c.level, reason.c_str());
        if (t.error.empty())
            t.error = reason;
        // The runs it did not play count as done for the progress bar.
        for (int r = c.firstRun; r < c.endRun; ++r)
            if (!t.have[r]) {
                t.have[r] = true;
                ++m_done;
            }
        if (m_progress)
            m_progress(m_done, m_total);
    }

    const AutoplayOptions& m_options;
    const PlayoutDriverFactory& m_factory;
    const AutoplayProgress& m_progress;
    std::vector<Chunk> m_chunks;
    std::vector<LevelTally> m_tallies;
    double m_cpuSeconds = 0;
    int m_done = 0;
    int m_total = 0;
};

}  // namespace

bool parseLevelRange(std::string_view text, int* first, int* last) {
    auto number = [](std::string_view s, int* out) {
        if (s.empty())
            return false;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
        return ec == std::errc() && end == s.data() + s.size() && *out >= 1;
    };
    size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        if (!number(text, first))
            return false;
        *last = *first;
        return true;
    }
    return number(text.substr(0, dash), first) && number(text.substr(dash + 1), last) &&
           *last >= *first;
}

AutoplayOutcome runAutoplay(const AutoplayOptions& options, const PlayoutDriverFactory& factory,
                            const AutoplayProgress& progress) {
    if (options.lastLevel < options.firstLevel)
        return {};
    return Pool(options, factory, progress).run();
}

int runAutoplayCommand(const AutoplayOptions& options, bool json,
                       const PlayoutDriverFactory& factory) {
    AutoplayProgressBar bar = AutoplayProgressBar::forStandardError();
    int done = 0, total = 0;
    AutoplayOutcome outcome = runAutoplay(options, factory, [&](int d, int t) {
        done = d;
        total = t;
        bar.update(d, t);
    });
    bar.finish(done, total);
    std::string out = json ? formatReportJson(outcome.levels, outcome.speed) + "\n"
                           : formatReportTable(outcome.levels, outcome.speed);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return 0;
}
