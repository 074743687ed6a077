#include "platform/StorageSessions.h"

bool BeginPlatformReadSession()
{
    return true;
}

void EndPlatformReadSession() {}

bool BeginPlatformWriteSession(bool& needsCommit, bool /*backup*/)
{
    needsCommit = false;
    return true;
}

void EndPlatformWriteSession() {}
