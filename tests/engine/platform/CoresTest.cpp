// The software GL driver's thread count follows the cores the process may use.
#include "engine/platform/Cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <string>

namespace {

// Restores LP_NUM_THREADS and the affinity mask however a test ends.
struct SavedState {
    std::string threads;
    bool hadThreads = false;
    cpu_set_t mask;
    SavedState() {
        if (const char* t = std::getenv("LP_NUM_THREADS")) {
            threads = t;
            hadThreads = true;
        }
        sched_getaffinity(0, sizeof mask, &mask);
    }
    ~SavedState() {
        if (hadThreads)
            setenv("LP_NUM_THREADS", threads.c_str(), 1);
        else
            unsetenv("LP_NUM_THREADS");
        sched_setaffinity(0, sizeof mask, &mask);
    }
};

TEST(Cores, SoftwareGLThreadsFollowTheAffinityUnlessSet) {
    SavedState saved;
    // One core of those allowed: the count is the mask's, not the machine's.
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &saved.mask))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(engine::usableCores(), 1);
    unsetenv("LP_NUM_THREADS");
    engine::followUsableCoresInSoftwareGL();
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "1");

    // A number the user set stays.
    setenv("LP_NUM_THREADS", "7", 1);
    engine::followUsableCoresInSoftwareGL();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "7");
}

}  // namespace
