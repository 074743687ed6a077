// The Recast context of one tile build: Recast's first error is logged, naming the tile; later
// ones of the same build are only counted, so a broken tile does not flood the log.
#pragma once

#include "platform/Types.h"

#include <Recast.h>

class qCDetourContext : public rcContext
{
public:
    qCDetourContext(i32 tileX, i32 tileZ) : rcContext(true), m_iTileX(tileX), m_iTileZ(tileZ) {}

    u32 GetErrorCount() const { return m_uErrors; }

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override;

private:
    i32 m_iTileX;
    i32 m_iTileZ;
    u32 m_uErrors = 0;
};

// The start-up hook (priority 10000) puts Recast's and Detour's memory on the C run-time heap.
void InstallNavigationAllocators(bool start);
