// The message box of the platform layer. The window layer installs a presenter that shows real
// boxes; the platform only presents. Reporting a box that nobody can see is the caller's business.
#pragma once

#include "platform/Types.h"

enum class qEMessageBoxIcon : u32
{
    Information,
    Warning,
    Error,
    Question,
};

// Shows text under caption with an OK button and returns the answer.
using qTMessageBoxPresenter = i32 (*)(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer);

// Installs presenter (null removes it); returns the previous one.
qTMessageBoxPresenter SetMessageBoxPresenter(qTMessageBoxPresenter presenter);
// Hands the box to the presenter (null texts read as empty) and stores its answer. False, with
// outAnswer set to defaultAnswer, when no presenter is installed.
bool ShowPlatformMessageBox(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer,
                            i32& outAnswer);
