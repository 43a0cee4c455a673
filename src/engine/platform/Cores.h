// Cores: how many processor cores this process may use, and the software GL driver told so.
//
// Mesa's software rasteriser (llvmpipe) starts one thread per core it believes it has; some
// versions count the machine's cores, not the ones the process may run on (taskset, a
// container's CPU set), and then run more threads than cores, each waiting for the others.
#pragma once

namespace engine {

// The cores the process may run on (its affinity mask), at least 1.
int usableCores();

// Sets LP_NUM_THREADS to usableCores() unless the environment sets it already. Call before
// the GL driver starts (the first window or offscreen target).
void followUsableCoresInSoftwareGL();

}  // namespace engine
