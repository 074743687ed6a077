#include "navigation/navmesh/DetourContext.h"

#include "kernel/system/Log.h"

void qCDetourContext::doLog(const rcLogCategory category, const char* message, const int length)
{
    if (category != RC_LOG_ERROR)
        return;
    if (m_uErrors++ == 0)
        qLogError("Tile (%d, %d) build: %.*s", m_iTileX, m_iTileZ, length, message);
}
