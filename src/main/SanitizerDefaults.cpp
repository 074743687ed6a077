// Options every sanitized program of the project starts with: the address sanitizer calls this
// hook at start-up, and only a definition in the executable itself is found before the runtime's
// own (a shared engine library comes after it), so every program links this file.

// GCC names the address sanitizer with a macro, clang 14 only as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define Q_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(Q_ADDRESS_SANITIZER)
// intercept_tls_get_addr=0: the leak checker no longer guesses where a library's dynamic
// thread-local block starts and ends. GCC 12's runtime takes a block that starts 16 bytes past a
// page for one an old C library allocated behind a header, and reads the allocator's own chunk
// header there as the block's extent: a garbage range, on which its tracer crashes at exit
// ("Tracer caught signal 11"). The OpenGL driver's code generator (libLLVM, loaded with the
// context) has a dynamic block on the main thread, so the crash came in one run of many: whenever
// the allocator happened to put that block at such an address. The blocks are still scanned: the
// leak checker counts the dynamic linker's allocations, those blocks among them, as reachable.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
