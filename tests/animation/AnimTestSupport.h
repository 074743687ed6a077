// Helpers shared by the animation tests.
#pragma once

#include "app/Scheduler.h"

// A frame time record of dt elapsed seconds.
inline qSTime AnimStep(f32 dt)
{
    qSTime t;
    t.Advance(dt);
    return t;
}
