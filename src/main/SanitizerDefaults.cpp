// Options every sanitized program of the project starts with: the address sanitizer calls this
// hook at start-up, and only a definition in the executable itself is found before the runtime's
// own (a shared engine library comes after it), so every program links this file.

#if defined(__SANITIZE_ADDRESS__)
// intercept_tls_get_addr=0: the leak checker does not guess where a library's dynamic
// thread-local block starts and ends. This compiler's runtime takes a block that starts 16 bytes
// past a page for one with an old C library's header before it, and reads the allocator's own
// chunk header there as the block's extent: a garbage range that crashes its tracer at exit
// ("Tracer caught signal 11"). The OpenGL driver's code generator (libLLVM, loaded with the
// context) has such a block on the main thread, so the crash came in one run of many, whenever
// the allocator put that block at such an address. The blocks are still scanned: the leak
// checker counts the dynamic linker's allocations, those blocks among them, as reachable.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
