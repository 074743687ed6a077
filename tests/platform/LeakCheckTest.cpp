#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// The leak checker of a sanitized program scans a library's dynamic thread-local block that starts
// 16 bytes past a page (it once took the allocator's chunk header before such a block for the
// block's extent and crashed), and finds the heap blocks that only such a block points to.
TEST(PlatformLeakCheck, ScansADynamicThreadLocalBlockThatStartsAPage)
{
    void* module = dlopen(Q_THREAD_LOCAL_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using SlotsCall = void** (*)(size_t*);
    const auto slotsOf = reinterpret_cast<SlotsCall>(dlsym(module, "qThreadLocalSlots"));
    ASSERT_NE(slotsOf, nullptr);

    // The block is allocated on this thread's first access, from the chunks of its size: heap
    // blocks of that size are taken until the next chunk starts 16 bytes past a page.
    const size_t blockSize = 3 * sizeof(void*);
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<void*> fillers;
    fillers.reserve(4096);
    fillers.push_back(std::malloc(blockSize));
    fillers.push_back(std::malloc(blockSize));
    const intptr_t stride = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(fillers[1]) -
                                                  reinterpret_cast<uintptr_t>(fillers[0]));
    while (fillers.size() < fillers.capacity() &&
           (reinterpret_cast<uintptr_t>(fillers.back()) + stride) % page != 16)
        fillers.push_back(std::malloc(blockSize));
    size_t count = 0;
    void** slots = slotsOf(&count);
    const bool placed = reinterpret_cast<uintptr_t>(slots) % page == 16;

    void* heldOnlyThere = std::malloc(100);
    slots[count - 1] = heldOnlyThere;
    heldOnlyThere = nullptr;
    const int leaked = __lsan_do_recoverable_leak_check();
    std::free(slots[count - 1]);
    slots[count - 1] = nullptr;
    for (void* filler : fillers)
        std::free(filler);
    dlclose(module);
    EXPECT_EQ(leaked, 0);
    if (!placed)
        GTEST_SKIP() << "the allocator did not put the block 16 bytes past a page (at " << slots << ")";
}
#endif
