// Default options of the sanitized builds (GEMLORE_SANITIZE, GEMLORE_FUZZ), compiled into
// every program they link, so that a test, a script or a developer running a program by
// hand gets them without setting ASAN_OPTIONS; options in the variable still override them.
//
// intercept_tls_get_addr=0: the runtime tracks the dynamic TLS blocks of loaded libraries by
// guessing each block's size from a header that glibc 2.19 to 2.24 put in front of it. Since
// glibc 2.25 a block is a plain malloc chunk (the sanitizer's own), and when that chunk
// starts 16 bytes past a page boundary the guess reads the chunk's header as the block's
// start and size: at exit LeakSanitizer scans tens of gigabytes at a small address and its
// tracer dies with SIGSEGV. The GL driver's LLVM allocates such a block on the main thread,
// and where it lands depends on every allocation before it (the length of the paths in the
// environment, the number of rasteriser threads). Nothing goes unchecked without the
// tracking: the blocks are heap chunks, reached through the thread's DTV like any other.
const char* __asan_default_options(void);
const char* __asan_default_options(void) { return "intercept_tls_get_addr=0"; }
