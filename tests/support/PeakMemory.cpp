/*
 * Takes the kernel's own peak from getrusage, truncated to whole megabytes.
 */
#include "support/PeakMemory.h"

#include <sys/resource.h>

long peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}
