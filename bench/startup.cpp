// bench_startup: the game's start to its first frame against a bare SDL2 + GL window program.
//
//   bench_startup [--runs N]
//
// Runs, in turn, bench_bare_window (SDL2 and GLESv2 only: it opens a 720 x 1280 window,
// clears it and shows that frame), the game's real windowed start quitting once its first
// frame of the title screen is finished (`gemlore --window 720x1280 --frames 1`, which ends
// with glFinish as the bare program does), and the headless first frame (null renderer, no GL
// context, no sound device), N times each (11 by default), and compares the medians of their
// wall times from fork to exit. The same video driver serves both (offscreen unless
// SDL_VIDEODRIVER says otherwise). Pinned to GEMLORE_BENCH_CORES like the drawn frames, and
// without a verdict when others used those cores (BenchMachine.h). Target: the windowed first
// frame within 1.5 x the bare program's.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchMachine.h"

namespace {

// Wall milliseconds of one run of the command, or a negative number when it failed.
double runMs(const std::vector<std::string>& command) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::filesystem::path selfFolder() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? std::filesystem::path(std::string(self, size_t(n))).parent_path()
                 : std::filesystem::path(".");
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 11;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::vector<int> cores = bench::pinToBenchCores("bench_startup");
    bench::printHeader("bench_startup", cores);

    std::error_code ec;
    std::string writable =
        (std::filesystem::temp_directory_path(ec) / "gemlore-startup-XXXXXX").string();
    if (!mkdtemp(writable.data())) {
        std::fprintf(stderr, "bench_startup: no temporary folder\n");
        return 1;
    }
    const std::filesystem::path here = selfFolder();
    const std::string bare = (here / "bench_bare_window").string();
    const std::string game = (here.parent_path() / "gemlore").string();
    const std::string data = std::string(GEMLORE_SOURCE_DIR) + "/assets";
    const std::vector<std::string> windowed = {
        game, "--data", data, "--writable", writable, "--window", "720x1280", "--frames", "1"};
    const std::vector<std::string> headless = {game,     "--data",     data,       "--writable",
                                               writable, "--headless", "--frames", "1"};

    // One start of each first, unmeasured: the files in the page cache, the shader cache
    // filled, as on a player's second start and every one after it.
    if (runMs({bare}) < 0 || runMs(windowed) < 0 || runMs(headless) < 0) {
        std::fprintf(stderr, "bench_startup: a run failed (%s, %s)\n", bare.c_str(), game.c_str());
        std::filesystem::remove_all(writable, ec);
        return 1;
    }
    std::vector<double> bareMs, gameMs, headlessMs;
    bench::Watch watch(cores);
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        double b = runMs({bare}), g = runMs(windowed), h = runMs(headless);
        ok = b > 0 && g > 0 && h > 0;
        bareMs.push_back(b);
        gameMs.push_back(g);
        headlessMs.push_back(h);
    }
    watch.finish();
    std::filesystem::remove_all(writable, ec);
    if (!ok) {
        std::printf("start-up could not be measured (a run failed)\n");
        return 1;
    }
    const double b = std::max(1e-3, median(bareMs)), g = median(gameMs), h = median(headlessMs);
    std::printf("start-up to the first frame, medians of %d runs each\n", runs);
    std::printf("  %s\n", watch.summary().c_str());
    std::printf("  bare SDL2 + GL window, first frame: %.1f ms\n", b);
    std::printf("  gemlore title screen, first windowed frame: %.1f ms (%.2f x)\n", g, g / b);
    std::printf("  gemlore title screen, first headless frame (no GL): %.1f ms (%.2f x)\n", h,
                h / b);
    const std::string where = bench::coreListText(cores);
    char text[160];
    std::snprintf(text, sizeof text, "%.1f ms", b);
    bench::printFigure("bare SDL2 + GL window, first frame (cores " + where + ")", text, "", "");
    std::snprintf(text, sizeof text, "%.2f x (%.1f ms)", g / b, g);
    bench::printFigure("windowed first frame of the title against the bare window", text,
                       "<= 1.5 x", watch.verdict(g / b <= 1.5));
    std::snprintf(text, sizeof text, "%.2f x (%.1f ms)", h / b, h);
    bench::printFigure("headless first frame against the bare window", text, "", "");
    return 0;
}
