// Character classes of wide characters that do not depend on the process's global locale.
#pragma once

#include "platform/Types.h"

// A letter or a digit by the C.UTF-8 locale's tables.
bool IsAlphaNumericCodePoint(u32 codePoint);
