// The name of the user running the program.
#pragma once

#include "kernel/text/String.h"

// Appends the user's login name; nothing when it cannot be read.
void AppendUserName(qCTString<qChar>& out);
