// The name of the user running the program.
#pragma once

#include "kernel/text/String.h"

// Appends the user's login name; false (nothing appended) when it cannot be read.
bool GetUserNameText(qCTString<qChar>& out);
