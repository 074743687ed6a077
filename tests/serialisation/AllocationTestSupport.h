// The largest single heap block asked for while a probe is alive, for tests that check that a
// count read from hostile input allocates no more than the input holds. Counted through the
// sanitizer runtime's allocation hook; without it (no AddressSanitizer) Tracks() is false and
// Largest() stays 0.
#pragma once

#include "platform/Types.h"

#include <cstddef>

extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));

class CAllocationProbe
{
public:
    CAllocationProbe()
    {
        Install();
        State().m_uLargest = 0;
        State().m_bActive = true;
    }
    ~CAllocationProbe() { State().m_bActive = false; }
    CAllocationProbe(const CAllocationProbe&) = delete;
    CAllocationProbe& operator=(const CAllocationProbe&) = delete;

    u64 Largest() const { return State().m_uLargest; }
    static bool Tracks() { return Install(); }

private:
    struct SState
    {
        bool m_bActive = false;
        u64 m_uLargest = 0;
    };
    static SState& State()
    {
        static SState s_State;
        return s_State;
    }
    static void OnAlloc(const volatile void*, size_t size)
    {
        SState& state = State();
        if (state.m_bActive && size > state.m_uLargest)
            state.m_uLargest = size;
    }
    static void OnFree(const volatile void*) {}
    // Hooks cannot be removed: installed once for the process.
    static bool Install()
    {
        static const bool s_bInstalled =
            __sanitizer_install_malloc_and_free_hooks && __sanitizer_install_malloc_and_free_hooks(&OnAlloc, &OnFree);
        return s_bInstalled;
    }
};
