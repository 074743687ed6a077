// One running instance per name: the first process to acquire a name holds it until it ends.
#pragma once

#include "platform/Types.h"

// True when the name was free and is now held by this process; false when it is held already (by
// another process, or by this one from an earlier call) or cannot be locked. An empty or null
// name names nothing anyone could hold: true.
bool AcquireSingleInstance(const char* name);
// The system's error code of the last attempt; 0 when it succeeded.
i32 GetSingleInstanceError();
