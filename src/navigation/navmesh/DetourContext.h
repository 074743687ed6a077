// The Recast context of one tile build: Recast's log and timers go nowhere (a failed build shows as
// an empty tile).
#pragma once

#include <Recast.h>

class qCDetourContext : public rcContext
{
public:
    qCDetourContext() : rcContext(true) {}

protected:
    void doResetLog() override {}
    void doLog(const rcLogCategory, const char*, const int) override {}
    void doResetTimers() override {}
    void doStartTimer(const rcTimerLabel) override {}
    void doStopTimer(const rcTimerLabel) override {}
    int doGetAccumulatedTime(const rcTimerLabel) const override { return -1; }
};

// The start-up hook (priority 10000) puts Recast's and Detour's memory on the C run-time heap.
void InstallNavigationAllocators(bool start);
