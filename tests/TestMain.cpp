// The main of every test binary: a headless environment, then GoogleTest.
//
// Tests run without a display or a sound device: SDL uses its offscreen video driver and
// its dummy audio driver, and the log writes only errors to standard error (tests that
// check log lines use engine::LogCapture). Values already set in the environment win.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("GEMLORE_QUIET_LOG", "1", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
