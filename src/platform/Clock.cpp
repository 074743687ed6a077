#include "platform/Clock.h"

#include <ctime>

u32 GetTimerMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return u32(u64(now.tv_sec) * 1000u + u64(now.tv_nsec) / 1000000u);
}

i64 GetWallClockMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return i64(now.tv_sec) * 1000000 + i64(now.tv_nsec) / 1000;
}
