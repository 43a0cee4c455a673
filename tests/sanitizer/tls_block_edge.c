// A loaded library's dynamic TLS block in a heap chunk that starts 16 bytes past a page
// boundary: the layout that made LeakSanitizer's tracer crash at the exit of the sanitized
// game whenever the GL driver's LLVM happened to get such a chunk. The program walks chunks
// of the block's size until the next one starts there, then makes the main thread touch
// the library's TLS, and exits: with leak checking on, it must exit 0.
//
//     tls_block_edge TLS_MODULE.so
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

enum { kBlockSize = 40, kPage = 4096, kMaxWalk = 100000 };

static void* s_walked[kMaxWalk];  // held to the end: they are not leaks

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: tls_block_edge TLS_MODULE.so\n");
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    char* (*touch)(void) = (char* (*)(void))dlsym(module, "tlsModuleTouch");
    if (!touch) {
        fprintf(stderr, "%s has no tlsModuleTouch\n", argv[1]);
        return 2;
    }
    uintptr_t last = 0, stride = 0;
    int n = 0;
    for (; n < kMaxWalk; ++n) {
        s_walked[n] = malloc(kBlockSize);
        uintptr_t p = (uintptr_t)s_walked[n];
        stride = last ? p - last : 0;
        last = p;
        if (stride && (p + stride) % kPage == 16)
            break;
    }
    uintptr_t block = (uintptr_t)touch();
    if (block % kPage != 16) {
        fprintf(stderr, "the TLS block landed at page offset %lu, not 16: the allocator no "
                        "longer hands out chunks in order, so this test sets up nothing\n",
                (unsigned long)(block % kPage));
        return 1;
    }
    printf("TLS block at page offset 16 after %d chunks\n", n + 1);
    return 0;
}
