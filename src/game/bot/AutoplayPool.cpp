// The worker pool: chunks, worker processes, the JSON-lines protocol and the tally.
//
// A worker makes its driver once (the game started, its assets loaded) and then plays the
// chunks the parent hands it one at a time, every run in a loop in its own process: a
// playout depends only on its level and seed, never on what the process played before.
// The parent writes a chunk's index on the worker's command pipe; the worker answers on
// its result pipe with one line per playout,
//   {"chunk":0,"run":3,"won":true,"moves_left":4,"score":12000,"stars":2,"frames":1800,
//    "stalled":false}
// (with "warnings":["..."] when loading the level clamped values),
// {"chunk":0,"error":"..."} when that chunk's level cannot be played, then
// {"chunk_done":0}, and {"done":true} once its command pipe closes. A playout stopped in
// mid-move (stalled) may leave state behind, so after one the worker says
// {"chunk":0,"fresh_from":R} and retires; a new worker plays runs R onwards. A result pipe that
// closes without "done" is a crash: the run in progress fails its chunk, the runs already
// reported stay, and a new worker takes the chunks that are still waiting. Work goes to
// whichever worker is free, so a slow level does not hold the others back.
//
// With forkEachPlayout every run plays in a fresh fork of the worker instead (the old
// isolation, kept to show that both give the same results).
#include "game/bot/AutoplayPool.h"

#include <poll.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "engine/platform/Json.h"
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
    int fd = -1;            // results, from the worker
    int commandFd = -1;     // chunk indices, to the worker
    int chunk = -1;         // the chunk it plays now, or -1
    std::string pending;    // bytes after the last full line
    bool finished = false;  // it said "done"
    bool retiring = false;  // it stops early, to be replaced
};

struct LevelTally {
    std::vector<PlayoutResult> runs;  // indexed by run
    std::vector<bool> have;
    std::string error;
    std::vector<std::string> warnings;  // what loading the level clamped, from its first run
};

// User plus system time of this process and of every child process waited for so far.
double cpuSecondsWithChildren() {
    auto seconds = [](int who) {
        rusage usage{};
        ::getrusage(who, &usage);
        return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
               usage.ru_stime.tv_usec * 1e-6;
    };
    return seconds(RUSAGE_SELF) + seconds(RUSAGE_CHILDREN);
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

// The next line from fd (without its newline) into `line`; false at the end of the input.
bool readLine(int fd, std::string& buffer, std::string& line) {
    for (;;) {
        const size_t end = buffer.find('\n');
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return true;
        }
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

constexpr int kExitLevelRefused = 3;

std::string resultLine(int chunk, int run, const PlayoutResult& r,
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

// Plays one run in this process and writes its line; false when the chunk should stop
// (the level cannot be played, already reported on the pipe). `stalled` tells whether the
// playout was stopped in mid-move.
bool playHere(int fd, PlayoutDriver& driver, int index, const Chunk& chunk, int run,
              const AutoplayOptions& options, bool* stalled = nullptr) {
    PlayoutResult result;
    std::string error;
    if (!playOut(driver, chunk.level, playoutSeed(options.seed, chunk.level, run), options.policy,
                 &result, &error, options.limits)) {
        writeAll(fd, errorLine(index, error.empty() ? "the level cannot be played" : error));
        return false;
    }
    writeAll(fd, resultLine(index, run, result, driver.levelWarnings()));
    if (stalled)
        *stalled = result.stalled;
    return true;
}

// Plays one run in a fresh fork of the worker, which writes its own line; false when the
// chunk should stop (the level cannot be played or the copy crashed, both reported).
bool playForked(int fd, PlayoutDriver& driver, int index, const Chunk& chunk, int run,
                const AutoplayOptions& options) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        writeAll(fd, errorLine(index, "cannot start a playout process"));
        return false;
    }
    if (pid == 0)
        ::_exit(playHere(fd, driver, index, chunk, run, options) ? 0 : kExitLevelRefused);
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
[[noreturn]] void workerMain(int fd, int commandFd, const AutoplayOptions& options,
                             const PlayoutDriverFactory& factory) {
    std::unique_ptr<PlayoutDriver> driver = factory ? factory() : nullptr;
    if (!driver) {
        writeAll(fd, errorLine(-1, "no game driver to play with"));
        ::_exit(0);
    }
    std::string buffer, line;
    while (readLine(commandFd, buffer, line)) {
        int index = -1;
        Chunk chunk;
        if (std::sscanf(line.c_str(), "%d %d %d %d", &index, &chunk.level, &chunk.firstRun,
                        &chunk.endRun) != 4)
            continue;
        bool stalled = false;
        int run = chunk.firstRun;
        for (; run < chunk.endRun && !stalled; ++run) {
            const bool go = options.forkEachPlayout
                                ? playForked(fd, *driver, index, chunk, run, options)
                                : playHere(fd, *driver, index, chunk, run, options, &stalled);
            if (!go)
                break;  // reported; the worker goes on with its next chunk
        }
        if (stalled) {
            // A board stopped in mid-move may leave the process in a state the next playout
            // would see: a fresh worker plays the rest.
            writeAll(fd, "{\"chunk\":" + std::to_string(index) +
                             ",\"fresh_from\":" + std::to_string(run) + "}\n");
            break;
        }
        writeAll(fd, "{\"chunk_done\":" + std::to_string(index) + "}\n");
    }
    writeAll(fd, "{\"done\":true}\n");
    driver.reset();  // its folders and files go
    ::_exit(0);
}

class Pool {
public:
    Pool(const AutoplayOptions& options, const PlayoutDriverFactory& factory,
         const AutoplayProgress& progress)
        : _options(options), _factory(factory), _progress(progress) {}

    AutoplayOutcome run() {
        auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = cpuSecondsWithChildren();
        int levelCount = _options.lastLevel - _options.firstLevel + 1;
        int runs = std::max(0, _options.runs);
        int jobs = std::max(1, _options.jobs);
        _tallies.assign(levelCount, {});
        for (LevelTally& t : _tallies) {
            t.runs.assign(runs, {});
            t.have.assign(runs, false);
        }
        // About four chunks per job, so that a worker that is done early takes more work,
        // never splitting finer than one run.
        int perLevel =
            std::clamp((kChunksPerJob * jobs + levelCount - 1) / levelCount, 1, std::max(1, runs));
        for (int l = 0; l < levelCount; ++l)
            for (int c = 0; c < perLevel; ++c) {
                int from = runs * c / perLevel, to = runs * (c + 1) / perLevel;
                if (to > from || runs == 0)
                    _chunks.push_back({_options.firstLevel + l, from, to});
                if (runs == 0)
                    break;
            }
        for (int c = 0; c < static_cast<int>(_chunks.size()); ++c)
            _waiting.push_back(c);
        _total = levelCount * runs;
        std::vector<Worker> workers;
        const int workerCount = std::min(jobs, static_cast<int>(_chunks.size()));
        for (int k = 0; k < workerCount; ++k)
            startWorker(workers);
        while (!workers.empty()) {
            std::vector<pollfd> fds;
            for (const Worker& w : workers)
                fds.push_back({w.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                break;
            for (size_t i = 0; i < workers.size(); ++i)
                if (fds[i].revents != 0)
                    drain(workers[i]);
            bool lost = false;
            for (size_t i = workers.size(); i-- > 0;)
                if (workers[i].fd < 0) {
                    lost = !reap(workers[i]) || lost;
                    workers.erase(workers.begin() + static_cast<long>(i));
                }
            // A crashed or retired worker's place is taken while chunks still wait.
            if (lost)
                while (!_waiting.empty() && static_cast<int>(workers.size()) < workerCount)
                    if (!startWorker(workers))
                        break;
        }
        for (int c : _waiting)
            failChunk(c, "cannot start a worker process");
        AutoplayOutcome outcome;
        for (int l = 0; l < levelCount; ++l) {
            LevelTally& t = _tallies[l];
            LevelStats stats;
            if (t.error.empty()) {
                stats = summarizeLevel(_options.firstLevel + l, t.runs);
                stats.warnings = t.warnings;
            } else {
                stats.level = _options.firstLevel + l;
                stats.error = t.error;
            }
            outcome.levels.push_back(stats);
            outcome.playouts.push_back(t.error.empty() ? t.runs : std::vector<PlayoutResult>{});
        }
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // Every worker has been waited for: their whole user and system time counts, and
        // the parent's own.
        outcome.speed =
            measureSpeed(outcome.levels, cpuSecondsWithChildren() - cpuStart, wall, jobs);
        return outcome;
    }

private:
    static constexpr int kChunksPerJob = 4;

    // Starts a worker and hands it its first chunk; false when no process could start.
    bool startWorker(std::vector<Worker>& workers) {
        Worker w;
        if (!spawn(&w))
            return false;
        workers.push_back(std::move(w));
        handOut(workers.back());
        return true;
    }

    bool spawn(Worker* w) {
        int results[2], commands[2];
        if (::pipe(results) != 0)
            return false;
        if (::pipe(commands) != 0) {
            ::close(results[0]);
            ::close(results[1]);
            return false;
        }
        std::fflush(nullptr);  // no buffered output is written twice
        pid_t pid = ::fork();
        if (pid < 0) {
            for (int fd : {results[0], results[1], commands[0], commands[1]})
                ::close(fd);
            return false;
        }
        if (pid == 0) {
            ::close(results[0]);
            ::close(commands[1]);
            workerMain(results[1], commands[0], _options, _factory);
        }
        ::close(results[1]);
        ::close(commands[0]);
        w->pid = pid;
        w->fd = results[0];
        w->commandFd = commands[1];
        return true;
    }

    // Gives the worker the next waiting chunk, or tells it there is none left.
    void handOut(Worker& w) {
        w.chunk = -1;
        if (w.commandFd < 0)
            return;
        if (_waiting.empty()) {
            ::close(w.commandFd);
            w.commandFd = -1;
            return;
        }
        const int next = _waiting.front();
        _waiting.pop_front();
        w.chunk = next;
        const Chunk& c = _chunks[static_cast<size_t>(next)];
        char command[64];
        std::snprintf(command, sizeof command, "%d %d %d %d\n", next, c.level, c.firstRun,
                      c.endRun);
        if (!writeAll(w.commandFd, command)) {
            ::close(w.commandFd);
            w.commandFd = -1;
        }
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
        if (!engine::parseJson(d, line) || !d.IsObject()) {
            engine::log(engine::LogLevel::Warn, "Autoplay", "unreadable worker line");
            return;
        }
        if (d.HasMember("done")) {
            w.finished = true;
            return;
        }
        if (d.HasMember("chunk_done")) {
            if (d["chunk_done"].IsInt() && d["chunk_done"].GetInt() == w.chunk)
                handOut(w);
            return;
        }
        if (d.HasMember("fresh_from") && d["fresh_from"].IsInt() && w.chunk >= 0) {
            // The worker retires; the rest of its chunk goes first to the next one.
            const Chunk c = _chunks[static_cast<size_t>(w.chunk)];
            const int from = d["fresh_from"].GetInt();
            if (from > c.firstRun && from < c.endRun) {
                _chunks.push_back({c.level, from, c.endRun});
                _waiting.push_front(static_cast<int>(_chunks.size()) - 1);
            }
            w.chunk = -1;
            w.retiring = true;
            return;
        }
        auto integer = [&](const char* key) {
            return d.HasMember(key) && d[key].IsInt64() ? d[key].GetInt64() : 0;
        };
        const bool hasChunk = d.HasMember("chunk") && d["chunk"].IsInt();
        const int index = hasChunk ? d["chunk"].GetInt() : -1;
        const bool known = hasChunk && index == w.chunk;
        if (d.HasMember("error") && d["error"].IsString()) {
            if (known) {
                failChunk(index, d["error"].GetString());
            } else if (!hasChunk) {
                // The worker itself could not start: the work goes nowhere else.
                if (w.chunk >= 0)
                    failChunk(w.chunk, d["error"].GetString());
                for (int c : _waiting)
                    failChunk(c, d["error"].GetString());
                _waiting.clear();
                w.chunk = -1;
            }
            return;
        }
        if (!known)
            return;
        const Chunk& chunk = _chunks[static_cast<size_t>(index)];
        LevelTally& t = _tallies[chunk.level - _options.firstLevel];
        auto flag = [&](const char* key) {
            return d.HasMember(key) && d[key].IsBool() && d[key].GetBool();
        };
        long run = integer("run");
        if (run < chunk.firstRun || run >= chunk.endRun || t.have[run])
            return;
        PlayoutResult& r = t.runs[run];
        r.won = flag("won");
        r.stalled = flag("stalled");
        r.movesLeft = static_cast<int>(integer("moves_left"));
        r.score = static_cast<int>(integer("score"));
        r.stars = static_cast<int>(integer("stars"));
        r.frames = integer("frames");
        if (t.warnings.empty() && d.HasMember("warnings") && d["warnings"].IsArray())
            for (const rapidjson::Value& s : d["warnings"].GetArray())
                if (s.IsString())
                    t.warnings.emplace_back(s.GetString(), s.GetStringLength());
        t.have[run] = true;
        ++_done;
        if (_progress)
            _progress(_done, _total);
    }

    // Waits for the worker; false when it needs replacing: it retired early, or it died
    // before it was done (its chunk then fails from the run it was playing on).
    bool reap(Worker& w) {
        if (w.commandFd >= 0)
            ::close(w.commandFd);
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (w.retiring)
            return false;
        if (w.finished)
            return true;
        if (w.chunk < 0 || chunkComplete(w.chunk))
            return false;
        const Chunk& c = _chunks[static_cast<size_t>(w.chunk)];
        const LevelTally& t = _tallies[c.level - _options.firstLevel];
        int run = c.firstRun;
        while (run < c.endRun && t.have[run])
            ++run;
        char reason[160];
        if (WIFSIGNALED(status))
            std::snprintf(reason, sizeof reason, "run %d crashed (%s)", run,
                          strsignal(WTERMSIG(status)));
        else
            std::snprintf(reason, sizeof reason, "run %d stopped early (exit status %d)", run,
                          WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        failChunk(w.chunk, reason);
        return false;
    }

    bool chunkComplete(int chunk) const {
        const Chunk& c = _chunks[static_cast<size_t>(chunk)];
        const LevelTally& t = _tallies[c.level - _options.firstLevel];
        for (int r = c.firstRun; r < c.endRun; ++r)
            if (!t.have[r])
                return false;
        return true;
    }

    void failChunk(int chunk, const std::string& reason) {
        const Chunk& c = _chunks[chunk];
        LevelTally& t = _tallies[c.level - _options.firstLevel];
        engine::logf(engine::LogLevel::Error, "Autoplay", "level %d: %s", c.level, reason.c_str());
        if (t.error.empty())
            t.error = reason;
        // The runs it did not play count as done for the progress bar.
        for (int r = c.firstRun; r < c.endRun; ++r)
            if (!t.have[r]) {
                t.have[r] = true;
                ++_done;
            }
        if (_progress)
            _progress(_done, _total);
    }

    const AutoplayOptions& _options;
    const PlayoutDriverFactory& _factory;
    const AutoplayProgress& _progress;
    std::vector<Chunk> _chunks;
    std::deque<int> _waiting;  // chunks no worker has taken yet, in order
    std::vector<LevelTally> _tallies;
    int _done = 0;
    int _total = 0;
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

std::string formatPlayoutTable(const AutoplayOptions& options, const AutoplayOutcome& outcome) {
    std::string out = "level\trun\tseed\twon\tmoves_left\tscore\tstars\n";
    char line[128];
    for (size_t l = 0; l < outcome.playouts.size(); ++l) {
        const int level = outcome.levels[l].level;
        const std::vector<PlayoutResult>& runs = outcome.playouts[l];
        for (size_t r = 0; r < runs.size(); ++r) {
            const PlayoutResult& p = runs[r];
            std::snprintf(line, sizeof line, "%d\t%zu\t%u\t%d\t%d\t%d\t%d\n", level, r,
                          playoutSeed(options.seed, level, static_cast<int>(r)), p.won ? 1 : 0,
                          p.movesLeft, p.score, p.stars);
            out += line;
        }
    }
    return out;
}

int runAutoplayCommand(const AutoplayOptions& options, bool json,
                       const PlayoutDriverFactory& factory, const std::string& playoutsFile) {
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
    if (!playoutsFile.empty()) {
        const std::string table = formatPlayoutTable(options, outcome);
        std::FILE* f = std::fopen(playoutsFile.c_str(), "wb");
        bool written = f && std::fwrite(table.data(), 1, table.size(), f) == table.size();
        if (f && std::fclose(f) != 0)
            written = false;
        if (!written) {
            std::fprintf(stderr, "gemlore: cannot write the playout table to %s: %s\n",
                         playoutsFile.c_str(), std::strerror(errno));
            return 1;
        }
    }
    return reportExitCode(outcome.levels);
}
