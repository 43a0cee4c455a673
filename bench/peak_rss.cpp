// bench_peak_rss: peak resident memory of the real game, run as a player runs it.
//
//   bench_peak_rss                 the two documented cases, next to their targets
//   bench_peak_rss -- CMD ARGS...  any command: its peak resident memory
//
// The cases: the windowed game (SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise, GLES2 renderer) drawing level 84 for 600 frames, and `--screenshot` of level 84
// after 3,000 frames. Each runs the gemlore binary beside the bench folder with the source
// tree's assets and a throwaway folder for the player's data; the figure is the child's
// ru_maxrss from wait4().
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Peak resident megabytes of the command, or a negative number when it failed.
double peakMegabytes(const std::vector<std::string>& command) {
    std::fflush(stdout);  // or the child's copy of the buffer is written too
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::getenv("GEMLORE_BENCH_VERBOSE")) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss / 1024.0;
}

std::string gemloreBinary() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "gemlore";
    return (std::filesystem::path(std::string(self, size_t(n))).parent_path().parent_path() /
            "gemlore")
        .string();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc > 2 && !std::strcmp(argv[1], "--")) {
        std::vector<std::string> command(argv + 2, argv + argc);
        double mb = peakMegabytes(command);
        if (mb < 0) {
            std::fprintf(stderr, "bench_peak_rss: the command failed\n");
            return 1;
        }
        std::printf("peak resident memory %.1f MB\n", mb);
        return 0;
    }
    std::error_code ec;
    std::string writable =
        (std::filesystem::temp_directory_path(ec) / "gemlore-peak-rss-XXXXXX").string();
    if (!mkdtemp(writable.data())) {
        std::fprintf(stderr, "bench_peak_rss: no temporary folder\n");
        return 1;
    }
    const std::string game = gemloreBinary();
    const std::string data = std::string(GEMLORE_SOURCE_DIR) + "/assets";
    const std::string png = writable + "/shot.png";
    struct Case {
        const char* name;
        double targetMb;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"windowed game, level 84, 600 frames drawn",
         200,
         {"--level", "84", "--frames", "600", "--window", "720x1280", "--seed", "1"}},
        {"--screenshot of level 84 after 3,000 frames",
         250,
         {"--level", "84", "--frames", "3000", "--window", "720x1280", "--seed", "1",
          "--screenshot", png}},
    };
    std::printf("== peak resident memory of the real game\n");
    for (const Case& c : cases) {
        std::vector<std::string> command = {game, "--data", data, "--writable", writable};
        command.insert(command.end(), c.args.begin(), c.args.end());
        double mb = peakMegabytes(command);
        if (mb < 0) {
            std::printf("%s: the run failed\n", c.name);
            std::printf("figure: peak resident memory, %s | failed | <= %.0f MB | failed\n", c.name,
                        c.targetMb);
        } else {
            std::printf("%s: %.1f MB (target: at most %.0f MB)\n", c.name, mb, c.targetMb);
            std::printf("figure: peak resident memory, %s | %.1f MB | <= %.0f MB | %s\n", c.name,
                        mb, c.targetMb, mb <= c.targetMb ? "met" : "not met");
        }
        std::fflush(stdout);
    }
    std::filesystem::remove_all(writable, ec);
    return 0;
}
