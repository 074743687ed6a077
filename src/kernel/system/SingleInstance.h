// One running instance per name: the first process to acquire a name holds it until it ends.
#pragma once

#include "platform/Types.h"

// False when the name is held already (by another process, or by this one from an earlier call);
// true otherwise, also when no lock could be made for it (GetSingleInstanceError tells). An empty
// or null name names nothing anyone could hold: true.
bool AcquireSingleInstance(const char* name);
// The system's error code of the last attempt; 0 when it succeeded.
i32 GetSingleInstanceError();
