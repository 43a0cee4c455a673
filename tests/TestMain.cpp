// The main of every test binary: a headless environment, then GoogleTest.
//
// Tests run without a display or a sound device: SDL uses its offscreen video driver and
// its dummy audio driver, and the log writes only errors to standard error (tests that
// check log lines use engine::LogCapture). Values already set in the environment win,
// except the locale: the game follows the system's languages, so a test run on a Chinese
// desktop would read other texts; tests that want a language set it.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("GEMLORE_QUIET_LOG", "1", 0);
    for (const char* locale : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        unsetenv(locale);
    setenv("LANG", "C.UTF-8", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
