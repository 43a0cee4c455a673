// BenchMachine: where a timed benchmark runs and whether its times can be trusted.
//
// A time taken on a machine whose other work shares our cores is not a result: the rasteriser's
// threads wait to be scheduled, and a slow yardstick flatters every ratio taken against it. So
// a timed benchmark
//   - pins itself to the cores GEMLORE_BENCH_CORES names ("12-14", "3,5"; make bench sets it),
//     or keeps the cores it was given (taskset) when the variable is unset;
//   - prints those cores and the load average before it starts (header());
//   - watches its cores while it measures (Watch): the time the cores spent on anything but
//     this process and its children (other processes, and a virtual machine's stolen time) is
//     read from /proc/stat;
//   - prints its figures in any case, with a verdict only when the machine was quiet: when
//     others took more than kForeignShare of its cores, or the load average exceeded the
//     machine's cores, each verdict reads "loaded" instead.
// Figures meant for the generated performance table are printed as lines
//   figure: NAME | VALUE | TARGET | VERDICT
// which bench/write-figures collects (see docs/performance.md).
#pragma once

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Others may take this share of our cores' time before a verdict is refused.
constexpr double kForeignShare = 0.05;

// The cores a list like "12-14" or "0,2-3" names; empty when it does not parse.
inline std::vector<int> parseCoreList(const std::string& list) {
    std::vector<int> cores;
    std::stringstream in(list);
    std::string part;
    while (std::getline(in, part, ',')) {
        int a = -1, b = -1;
        char dash = 0;
        std::stringstream p(part);
        if (!(p >> a) || a < 0)
            return {};
        if (p >> dash) {
            if (dash != '-' || !(p >> b) || b < a)
                return {};
        } else {
            b = a;
        }
        for (int c = a; c <= b; ++c)
            cores.push_back(c);
    }
    return cores;
}

// "12-14" for {12, 13, 14}.
inline std::string coreListText(const std::vector<int>& cores) {
    std::string out;
    for (size_t i = 0; i < cores.size();) {
        size_t j = i;
        while (j + 1 < cores.size() && cores[j + 1] == cores[j] + 1)
            ++j;
        if (!out.empty())
            out += ',';
        out += std::to_string(cores[i]);
        if (j > i)
            out += '-' + std::to_string(cores[j]);
        i = j + 1;
    }
    return out;
}

// The cores this process may run on.
inline std::vector<int> allowedCores() {
    std::vector<int> cores;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cores.push_back(c);
    }
    return cores;
}

// Pins the process (and the threads and children it starts later) to GEMLORE_BENCH_CORES when
// set; returns the cores it then runs on. Exits with a message when the list is unusable.
inline std::vector<int> pinToBenchCores(const char* program) {
    const char* wanted = std::getenv("GEMLORE_BENCH_CORES");
    if (wanted && *wanted) {
        std::vector<int> cores = parseCoreList(wanted);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cores)
            if (c < CPU_SETSIZE)
                CPU_SET(c, &set);
        if (cores.empty() || sched_setaffinity(0, sizeof set, &set) != 0) {
            std::fprintf(stderr, "%s: GEMLORE_BENCH_CORES=%s names no cores of this machine\n",
                         program, wanted);
            std::exit(2);
        }
    }
    return allowedCores();
}

inline double loadAverage() {
    double load = -1;
    std::ifstream in("/proc/loadavg");
    in >> load;
    return load;
}

inline int onlineCores() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

// Busy and total time of some cores so far, in clock ticks (/proc/stat).
struct CoreTicks {
    double busy = 0;   // user, nice, system, irq, softirq and steal
    double total = 0;  // the same plus idle and iowait
};

inline CoreTicks readCoreTicks(const std::vector<int>& cores) {
    CoreTicks t;
    std::ifstream in("/proc/stat");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9')
            continue;
        std::stringstream s(line.substr(3));
        int core = -1;
        double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0,
               steal = 0;
        s >> core >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
        bool ours = false;
        for (int c : cores)
            ours = ours || c == core;
        if (!ours)
            continue;
        double busy = user + nice + system + irq + softirq + steal;
        t.busy += busy;
        t.total += busy + idle + iowait;
    }
    return t;
}

// CPU seconds of this process and of its children that have ended.
inline double ownCpuSeconds() {
    double s = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        if (getrusage(who, &u) == 0)
            s += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return s;
}

// Watches the cores from construction to finish(): how much of their time went to others.
class Watch {
public:
    explicit Watch(std::vector<int> cores) : _cores(std::move(cores)) {
        _ticks = readCoreTicks(_cores);
        _cpu = ownCpuSeconds();
        _loadBefore = loadAverage();
    }
    // Ends the watch; the figures below are then fixed.
    void finish() {
        CoreTicks now = readCoreTicks(_cores);
        const double hz = double(sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100);
        const double total = (now.total - _ticks.total) / hz;
        const double busy = (now.busy - _ticks.busy) / hz;
        const double own = ownCpuSeconds() - _cpu;
        _foreign = total > 0 ? std::max(0.0, busy - own) / total : 0;
        _loadAfter = loadAverage();
        _done = true;
    }
    // Share of the cores' time that went to others while watched.
    double foreignShare() const { return _foreign; }
    double loadBefore() const { return _loadBefore; }
    double loadAfter() const { return _loadAfter; }
    // True when the figures must not be judged.
    bool loaded() const {
        const double load = std::max(_loadBefore, _loadAfter);
        return !_done || _foreign > kForeignShare || load > double(onlineCores());
    }
    // "met", "not met" or, on a busy machine, "loaded".
    std::string verdict(bool met) const { return loaded() ? "loaded" : met ? "met" : "not met"; }
    // One line on the machine while watched.
    std::string summary() const {
        char line[256];
        std::snprintf(line, sizeof line,
                      "cores %s (%zu of %d), load average %.1f to %.1f, others took %.0f %% of "
                      "the cores: %s",
                      coreListText(_cores).c_str(), _cores.size(), onlineCores(), _loadBefore,
                      _loadAfter, 100 * _foreign,
                      loaded() ? "loaded, no verdict" : "quiet, verdicts stand");
        return line;
    }

private:
    std::vector<int> _cores;
    CoreTicks _ticks;
    double _cpu = 0;
    double _loadBefore = 0;
    double _loadAfter = 0;
    double _foreign = 0;
    bool _done = false;
};

// The header line every timed benchmark starts with.
inline void printHeader(const char* what, const std::vector<int>& cores) {
    std::printf("%s: cores %s (%zu of %d), load average %.1f\n", what, coreListText(cores).c_str(),
                cores.size(), onlineCores(), loadAverage());
}

// One row of the generated figures table.
inline void printFigure(const std::string& name, const std::string& value,
                        const std::string& target, const std::string& verdict) {
    std::printf("figure: %s | %s | %s | %s\n", name.c_str(), value.c_str(), target.c_str(),
                verdict.c_str());
}

}  // namespace bench
