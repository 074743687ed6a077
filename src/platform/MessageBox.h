// The message box of the platform layer. The window layer installs a presenter that shows real
// boxes; until then, and whenever no box can be shown, the text goes to the log (standard error)
// and the caller gets the default answer.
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

// Installs presenter (null restores the log); returns the previous one.
qTMessageBoxPresenter SetMessageBoxPresenter(qTMessageBoxPresenter presenter);
// Null texts read as empty.
i32 ShowPlatformMessageBox(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer);
