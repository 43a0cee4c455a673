/*
 * Reads the process's core count from the affinity mask, else from the online cores, and hands it
 * to the GL driver through the environment.
 */
#include "engine/platform/Cores.h"

#if defined(__linux__)
#include <sched.h>
#endif
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace engine {

int usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails when the kernel's mask is larger than cpu_set_t; the online count below then
    // serves.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

void followUsableCoresInSoftwareGL() {
    const char* set = std::getenv("LP_NUM_THREADS");
    if (set && *set)
        return;  // the user's choice
    setenv("LP_NUM_THREADS", std::to_string(usableCores()).c_str(), 1);
}

}  // namespace engine
