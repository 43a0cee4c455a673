// The gemlore binary's command line and set-up checks, run as a player runs them: each bad
// form gives one line on standard error and its documented exit code (CommandLine.h).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/platform/Clock.h"
#include "engine/platform/UserDefault.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// What one finished run leaves behind: the exit code, or 128 plus the signal number when a signal
// ended it, and everything it wrote to standard error.
struct Outcome {
    int exitCode = -1;
    std::string err;
};

// Runs gemlore with `args` in folder `cwd` (the test's own when empty) and `env` added to a
// headless environment; standard output is dropped.
Outcome runGemlore(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   const std::string& cwd = "") {
    // Holds only the error file; it must outlive the read at the end, so it belongs to this
    // function and not to the child's block.
    TempDir scratch;
    const std::string errPath = scratch.path() + "err.txt";
    // The child inherits a copy of the unwritten stdio buffers, and its freopen would flush them.
    // Emptying them first keeps test output from appearing twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // Changing folder in the child leaves the test process where it was. Codes 125, 126 and
        // 127 mark set-up steps that failed before gemlore ran, and _exit skips the exit handlers
        // inherited from the test binary.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
            _exit(125);
        // The folder may have changed by now, so errPath has to be absolute for the parent to read
        // the same file.
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr))
            _exit(126);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // "NAME=value" sets a variable, a bare "NAME" removes it. The split is at the first '=',
        // so a value may hold more of them: "A=b=c" sets A to "b=c".
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            if (eq == std::string::npos)
                ::unsetenv(e.c_str());
            else
                ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // The pointers borrow the strings in args, which stay alive until execv replaces the
        // process.
        std::vector<char*> argv{const_cast<char*>(GEMLORE_BINARY)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        ::execv(GEMLORE_BINARY, argv.data());
        // Reached only when execv failed, since on success it does not return.
        _exit(127);
    }
    // Blocks until the child ends, so the error file is complete when it is read. There is no time
    // limit here.
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome run;
    // A crash becomes 128 plus the signal, as shells report it: a segmentation fault (11) gives
    // 139, so it cannot pass for a normal exit with 0.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(errPath);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

const std::string kAssets = std::string(GEMLORE_SOURCE_DIR) + "/assets";

}  // namespace

TEST(CommandLine, SetUpAndUsageErrorsExitWithOneLine) {
    TempDir dir;
    const std::string empty = dir.path() + "empty";
    fs::create_directories(empty);
    const std::string writable = dir.path() + "w";
    // The sounds of a folder whose list says they arrive later are not missing.
    const std::string late = dir.path() + "late";
    fs::create_directories(late);
    std::ofstream(late + "/late-assets.txt") << "# the second package\nsounds/Drop.mp3\n";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--data", "/nonexistent", "--headless", "--frames", "1"},
         "the asset folder /nonexistent does not exist"},
        {{"--data", empty, "--screenshot", dir.path() + "s.png"},
         "lacks levels.txt, texts/English.txt, images, scene, fonts/fnt_common.fnt, sounds"},
        {{"--data", empty, "--autoplay", "--levels", "1-2"}, "lacks levels.txt"},
        {{"--data", late, "--screenshot", dir.path() + "s.png"},
         "lacks levels.txt, texts/English.txt, images, scene, fonts/fnt_common.fnt (use"},
        {{"--data", kAssets, "--headless"}, "--headless needs --frames N"},
        {{"--data", kAssets, "--win-levels"}, "--win-levels needs --headless"},
        {{"--data", kAssets, "--headless", "--frames", "1", "--level", "0"},
         "--level 0 is not a level: use 1 to 450"},
        {{"--data", kAssets, "--headless", "--frames", "1", "--level", "451"}, "use 1 to 450"},
        {{"--data", kAssets, "--headless", "--frames", "1", "--window", "720x1280junk"},
         "--window 720x1280junk: wants WxH"},
        {{"--bogus"}, "--bogus"},
        {{"--frames", "many"}, "--frames"},
        {{"--lang", "xx"}, "--lang xx: no such language (the game has en, zh)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--writable", writable});
        const Outcome run = runGemlore(args, {"SDL_VIDEODRIVER=offscreen"});
        SCOPED_TRACE(args[0] + " " + args[1]);
        EXPECT_EQ(run.exitCode, app::kExitUsage) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Segmentation"), std::string::npos);
    }
    EXPECT_EQ(runGemlore({"--help"}).exitCode, 0) << "help is no error";
}

TEST(CommandLine, NoDisplayIsAnErrorUnlessOffscreenWasAsked) {
    TempDir dir;
    // Bare names, so runGemlore removes them. TestMain puts SDL_VIDEODRIVER=offscreen into this
    // process and the child would inherit it, which would hide the missing display.
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const Outcome window =
        runGemlore({"--data", kAssets, "--writable", dir.path(), "--frames", "5"}, noDisplay);
    EXPECT_EQ(window.exitCode, app::kExitCannotRun) << window.err;
    EXPECT_NE(window.err.find("no display found; use --headless or --screenshot"),
              std::string::npos)
        << window.err;
    // The same environment with --headless added: the flag alone must make the run succeed.
    const Outcome headless = runGemlore(
        {"--data", kAssets, "--writable", dir.path(), "--headless", "--frames", "5"}, noDisplay);
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
}

// A relative --data and --writable are taken from the folder gemlore starts in: the store
// lands there, and no sound is "not found" (a relative search path used to be put in front
// of names already found through it).
TEST(CommandLine, RelativeFoldersAreResolvedOnce) {
    TempDir dir;
    // The link gives the real assets a relative name inside the temporary folder without copying
    // them.
    fs::create_directory_symlink(kAssets, dir.path() + "data");
    const Outcome run = runGemlore(
        {"--data", "data", "--writable", "save", "--headless", "--frames", "120", "--level", "1"},
        {"SDL_VIDEODRIVER=offscreen"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("not found"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(dir.path() + "save/UserDefault.sqlite"));
    // SQLite removes this file when the last connection closes properly, so finding it would mean
    // the store was left open at exit.
    EXPECT_FALSE(fs::exists(dir.path() + "save/UserDefault.sqlite-wal"))
        << "a normal exit folds the write-ahead log into the store";
}

TEST(CommandLine, APlayerSeesOnlyWarningsAndErrorsAndVerboseSaysMore) {
    TempDir dir;
    const std::vector<std::string> args = {"--data",     kAssets,    "--writable", dir.path(),
                                           "--headless", "--frames", "5"};
    const std::vector<std::string> env = {"GEMLORE_QUIET_LOG"};  // as a player runs it
    const Outcome quiet = runGemlore(args, env);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "") << "a normal run says nothing";
    for (const char* flag : {"-v", "--verbose"}) {
        std::vector<std::string> verboseArgs = args;
        verboseArgs.insert(verboseArgs.begin(), flag);
        const Outcome verbose = runGemlore(verboseArgs, env);
        EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
        EXPECT_NE(verbose.err.find("I/Main: assets: "), std::string::npos) << verbose.err;
        EXPECT_EQ(verbose.err.find("D/"), std::string::npos) << "details need -vv";
    }
}

// The map opens the daily bonus by itself once a day, and that day is on the disk as soon as it
// opens: a run that ends without another flush (a headless or screenshot run, a crash) used to
// leave the next start to show it again.
TEST(CommandLine, TheDailyBonusDayIsOnTheDiskOnceTheMapHasShownIt) {
    TempDir dir;
    const std::int64_t before = engine::Clock::localMidnight(engine::Clock::now());
    const Outcome run = runGemlore(
        {"--data", kAssets, "--writable", dir.path(), "--headless", "--map", "--frames", "30"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::int64_t after = engine::Clock::localMidnight(engine::Clock::now());
    engine::UserDefault store(dir.path() + engine::UserDefault::kFileName);
    const int day = store.getIntegerForKey("dailyBonusDlgDay", 0);
    EXPECT_TRUE(day == before || day == after) << "stored day " << day << ", today " << after;
}

// The bot exits 1 (the game could not run) with one line when no level it was asked for could
// be played; it used to exit 0 with only per-level errors in its report.
TEST(CommandLine, TheBotFailsWhenNoLevelCouldBePlayed) {
    TempDir dir;
    const Outcome none = runGemlore({"--data", kAssets, "--writable", dir.path(), "--headless",
                                     "--autoplay", "--levels", "9998-9999", "--runs", "1"});
    EXPECT_EQ(none.exitCode, app::kExitCannotRun) << none.err;
    EXPECT_NE(none.err.find("gemlore: no level could be played (all 2 asked for were refused or "
                            "crashed)\n"),
              std::string::npos)
        << none.err;
}

TEST(CommandLine, WindowSizeIsReadStrictly) {
    int w = 0, h = 0;
    // Covers text after the size, a missing number, zero, too large a number, signs, a capital X,
    // a leading space and an empty string. 9000 is refused here while 8192 is accepted below, so
    // the width limit lies between them.
    for (const char* bad : {"720x1280junk", "x1280", "720x", "0x5", "9000x10", "+720x1280",
                            "720X1280", " 720x1280", "720x-1", ""})
        EXPECT_FALSE(app::parseWindowSize(bad, w, h)) << bad;
    ASSERT_TRUE(app::parseWindowSize("720x1280", w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(720, 1280));
    EXPECT_TRUE(app::parseWindowSize("8192x1", w, h));
}

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The first start reads the system's language (LANG on Linux); --lang overrides it. The
// settings dialog drawn alone shows which texts were read.
TEST(CommandLine, TheSystemsLanguageChoosesTheTextsUnlessLangIsGiven) {
    TempDir dir;
    auto render = [&](const std::string& name, const std::string& lang,
                      std::vector<std::string> extra) {
        std::vector<std::string> args = {"--data",          kAssets,
                                         "--writable",      dir.path() + name,
                                         "--render-layout", "scene/SettingsDlg.csb",
                                         "--out",           dir.path() + name + ".png"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome run = runGemlore(args, {"LANG=" + lang, "LANGUAGE", "LC_ALL", "LC_MESSAGES"});
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
        return fileBytes(dir.path() + name + ".png");
    };
    const std::string english = render("c", "C.UTF-8", {});
    const std::string chinese = render("system", "zh_CN.UTF-8", {});
    ASSERT_FALSE(english.empty());
    EXPECT_NE(chinese, english) << "LANG=zh_CN.UTF-8 reads Chinese";
    EXPECT_EQ(render("lang", "C.UTF-8", {"--lang", "zh"}), chinese);
    EXPECT_EQ(render("override", "zh_CN.UTF-8", {"--lang", "en"}), english)
        << "--lang wins over the system";
}

// A translator's path: one more table in texts/ and the game has one more language.
TEST(CommandLine, ATableAddedToTheAssetsIsALanguage) {
    TempDir dir;
    const std::string data = dir.path() + "data/";
    fs::create_directories(data + "texts");
    for (const auto& entry : fs::directory_iterator(kAssets)) {
        if (entry.path().filename() != "texts")
            fs::create_symlink(entry.path(), data + entry.path().filename().string());
    }
    for (const auto& entry : fs::directory_iterator(kAssets + "/texts"))
        fs::create_symlink(entry.path(), data + "texts/" + entry.path().filename().string());
    std::ofstream(data + "texts/Esperanto.txt")
        << "language.code = eo\nlanguage.name = Esperanto\nsettings_title = Agordoj\n";

    const Outcome unknown = runGemlore({"--data", data, "--writable", dir.path() + "w", "--lang",
                                        "xx", "--headless", "--frames", "1"});
    EXPECT_EQ(unknown.exitCode, app::kExitUsage);
    EXPECT_NE(unknown.err.find("(the game has en, eo, zh)"), std::string::npos) << unknown.err;
    const Outcome chosen =
        runGemlore({"--data", data, "--writable", dir.path() + "w", "--lang", "eo",
                    "--render-layout", "scene/SettingsDlg.csb", "--out", dir.path() + "eo.png"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_EQ(chosen.err, "") << "a table with few texts is no error: the rest reads English";
}
