/* A library with thread-local storage of its own, for the leak check's test: loaded at run time,
   its block is allocated by the dynamic linker on each thread's first access. */
#include <stddef.h>

static __thread void* tSlots[3];

void** qThreadLocalSlots(size_t* count)
{
    *count = sizeof(tSlots) / sizeof(tSlots[0]);
    return tSlots;
}
