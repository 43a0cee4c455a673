// The libFuzzer entry of one target: GEMLORE_FUZZ_TARGET names its harness (fuzz/harness).
#include <cstdio>
#include <cstdlib>

#include "fuzz/harness/Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Target* s_target = [] {
        const fuzz::Target* target = fuzz::findTarget(GEMLORE_FUZZ_TARGET);
        if (!target) {
            std::fprintf(stderr, "no harness named %s\n", GEMLORE_FUZZ_TARGET);
            std::abort();
        }
        return target;
    }();
    s_target->run(data, size);
    return 0;
}
