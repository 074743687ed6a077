// Clocks of the platform layer.
#pragma once

#include "platform/Types.h"

// The millisecond timer: a steady clock in milliseconds, cut to 32 bits (it wraps after about
// 49.7 days, as callers expect).
u32 GetTimerMilliseconds();
// Microseconds since 1970-01-01 UTC by the system's wall clock.
i64 GetWallClockMicroseconds();
