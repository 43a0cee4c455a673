// bench_startup: the game's start to its first frame against a bare SDL2 + GL window program.
//
//   bench_startup [--runs N]
//
// Runs, in turn, bench_bare_window (SDL2 and GLESv2 only: it opens a 720 x 1280 window,
// clears it and shows that frame), the game's real windowed start quitting once its first
// frame of the title screen is finished (`gemlore --window 720x1280 --frames 1`, which ends
// with glFinish as the bare program does), and the headless first frame (null renderer, no GL
// context, no sound device), N times each (11 by default), and compares the medians of their
// wall times from fork to the line each prints once its first frame is finished ("first
// frame shown"; the game logs it, -v shows it): what a player waits for. The times from fork to
// exit are printed too (the game then also saves the window's size and takes its scenes down); the
// headless run is timed to its exit. The same video driver serves both (offscreen unless
// SDL_VIDEODRIVER says otherwise). Pinned to GEMLORE_BENCH_CORES like the drawn frames, and
// without a verdict when others used those cores (BenchMachine.h). Target: the windowed first
// frame within 1.5 x the bare program's.
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>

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

// Wall milliseconds of one run of the command: to the line of its output that says its
// first frame is shown ("first frame shown": both programs print one once the frame is
// finished) and to its exit; negative when it failed or printed no such line.
struct Run {
    double firstFrameMs = -1;
    double exitMs = -1;
    int libraries = -1;  // shared objects loaded at the first frame, as the line says
};

Run runOnce(const std::vector<std::string>& command) {
    std::fflush(stdout);
    int out[2];
    if (pipe(out) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    auto since = [&start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    Run run;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        text.append(buffer, size_t(n));
        if (run.firstFrameMs < 0 && text.find("first frame shown") != std::string::npos)
            run.firstFrameMs = since();
    }
    close(out[0]);
    const size_t said = text.find(" shared libraries loaded");
    if (said != std::string::npos) {
        size_t digits = said;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1])))
            --digits;
        if (digits < said)
            run.libraries = std::atoi(text.c_str() + digits);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    run.exitMs = since();
    return run;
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
    const std::vector<std::string> windowed = {game,         "-v",     "--data",   data,
                                               "--writable", writable, "--window", "720x1280",
                                               "--frames",   "1"};
    const std::vector<std::string> headless = {game,     "--data",     data,       "--writable",
                                               writable, "--headless", "--frames", "1"};

    // One start of each first, unmeasured: the files in the page cache, the shader cache
    // filled, as on a player's second start and every one after it.
    if (runOnce({bare}).firstFrameMs < 0 || runOnce(windowed).firstFrameMs < 0 ||
        runOnce(headless).exitMs < 0) {
        std::fprintf(stderr, "bench_startup: a run failed (%s, %s)\n", bare.c_str(), game.c_str());
        std::filesystem::remove_all(writable, ec);
        return 1;
    }
    std::vector<double> bareMs, gameMs, bareExitMs, gameExitMs, headlessMs;
    int bareLibraries = -1, gameLibraries = -1;
    bench::Watch watch(cores);
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        const Run b = runOnce({bare}), g = runOnce(windowed), h = runOnce(headless);
        ok = b.firstFrameMs > 0 && g.firstFrameMs > 0 && h.exitMs > 0;
        bareMs.push_back(b.firstFrameMs);
        gameMs.push_back(g.firstFrameMs);
        bareExitMs.push_back(b.exitMs);
        gameExitMs.push_back(g.exitMs);
        headlessMs.push_back(h.exitMs);
        bareLibraries = b.libraries;
        gameLibraries = g.libraries;
    }
    watch.finish();
    std::filesystem::remove_all(writable, ec);
    if (!ok) {
        std::printf("start-up could not be measured (a run failed)\n");
        return 1;
    }
    const double b = std::max(1e-3, median(bareMs)), g = median(gameMs), h = median(headlessMs);
    const double be = std::max(1e-3, median(bareExitMs)), ge = median(gameExitMs);
    std::printf("start-up to the first frame shown, medians of %d runs each\n", runs);
    std::printf("  %s\n", watch.summary().c_str());
    std::printf("  bare SDL2 + GL window, first frame: %.1f ms (exit %.1f ms)\n", b, be);
    std::printf(
        "  gemlore title screen, first windowed frame: %.1f ms (%.2f x; exit %.1f ms, "
        "%.2f x)\n",
        g, g / b, ge, ge / be);
    std::printf("  gemlore title screen, headless, start to exit (no GL): %.1f ms (%.2f x)\n", h,
                h / b);
    const std::string where = bench::coreListText(cores);
    char text[160];
    std::snprintf(text, sizeof text, "%.1f ms", b);
    bench::printFigure("bare SDL2 + GL window, first frame (cores " + where + ")", text, "", "");
    std::snprintf(text, sizeof text, "%.2f x (%.1f ms)", g / b, g);
    bench::printFigure("windowed first frame of the title against the bare window", text,
                       "<= 1.5 x", watch.verdict(g / b <= 1.5));
    std::snprintf(text, sizeof text, "%.2f x (%.1f ms against %.1f ms)", ge / be, ge, be);
    bench::printFigure("the same runs from start to exit, against the bare window's", text, "", "");
    std::snprintf(text, sizeof text, "%d (the bare window: %d)", gameLibraries, bareLibraries);
    bench::printFigure("shared libraries loaded at the windowed first frame", text, "", "");
    std::snprintf(text, sizeof text, "%.2f x (%.1f ms)", h / b, h);
    bench::printFigure("headless first frame, to exit, against the bare window's first frame", text,
                       "", "");
    return 0;
}
