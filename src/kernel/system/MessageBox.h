// Message boxes: an OK box with an icon, the cursor visible while it shows. A box nobody can see
// (headless runs, or no window layer to present it) is reported through the log instead.
#pragma once

#include "platform/Types.h"

// Message-box icon types.
enum : u32
{
    qMessageBoxInformation = 0,
    qMessageBoxWarning = 1,
    qMessageBoxError = 2,
    qMessageBoxQuestion = 3,
};
// Shows an OK box with the icon of type (1 warning, 2 error, 3 question, others information).
// While message boxes are suppressed, or when no presenter is installed, the caption and text are
// logged at the icon's level (error, warning, otherwise information) and nothing is shown.
void ShowMessageBox(const char* text, const char* caption, u32 type);
// True in headless runs ("-cmdline").
bool AreMessageBoxesSuppressed();
