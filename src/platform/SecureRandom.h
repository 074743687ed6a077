// Random bytes from the operating system's generator.
#pragma once

#include "platform/Types.h"

// Fills count bytes; false (contents undefined) when the system cannot supply them.
bool FillSecureRandom(void* bytes, u64 count);
