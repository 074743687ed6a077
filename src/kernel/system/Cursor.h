// The system cursor's visibility: the program's wish, and the cursor shown or hidden to match it.
#pragma once

#include "platform/Types.h"

// Records the wish (0: shown) and shows or hides the system cursor when its state differs.
void SetCursorHidden(i32 hidden);
i32 IsCursorHidden();
