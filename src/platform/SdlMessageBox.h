// SDL's message boxes as the presenters of platform/MessageBox.h (installed from the start).
// Without a display (no DISPLAY or WAYLAND_DISPLAY, or SDL's offscreen or dummy video driver) they
// show nothing and answer -1, so the caller reports the box instead of waiting on a box nobody
// can see.
#pragma once

#include "platform/MessageBox.h"

// True when SDL has a desktop to show a box on.
bool HasSdlMessageBoxDisplay();

// An OK box: qMessageBoxAnswerOk once closed, -1 when it could not be shown.
i32 PresentSdlMessageBox(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer);
// A question with the caller's captions: the id of the button pressed (closing the box counts as
// Cancel, or as No when there is no Cancel), -1 when it could not be shown.
i32 PresentSdlQuestion(const qSMessageBoxQuestion& question);
