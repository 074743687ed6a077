// The export save dialog. The window layer may install a dialog of its own; without one the
// desktop's zenity dialog is used. Without a desktop (headless, no display) nothing is shown.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

// One filter entry: a description and its patterns ("*.png;*.jpg").
struct qSFileDialogFilter
{
    qCTString<qChar> m_sDescription;
    qCTString<qChar> m_sPattern;
};
template <>
struct qSIsRelocatable<qSFileDialogFilter> : std::true_type
{
};

// Shows a save dialog titled title, starting with inOutPath, offering filters; true with the
// chosen path in inOutPath when confirmed. Null puts back the built-in zenity dialog.
using qTSaveFileDialogPresenter = bool (*)(const char* title, const qCTVector<qSFileDialogFilter>& filters,
                                           qCTString<qChar>& inOutPath);
qTSaveFileDialogPresenter SetSaveFileDialogPresenter(qTSaveFileDialogPresenter presenter);

// Splits "Description/pattern/Description/pattern" at each single "/".
void ParseFileDialogFilter(const qCTStringRef<qChar>& text, qCTVector<qSFileDialogFilter>& out);
// The extensions (with their dot) of every pattern "*.ext" whose ext is not "*".
void GetFilterExtensions(const qCTVector<qSFileDialogFilter>& filters, qCTVector<qCTString<qChar>>& out);

// The chosen path, or the empty text when the dialog is cancelled, cannot be shown (headless, no
// display, zenity missing) or the path is unusable.
qCTString<qChar> SaveFileDialog(const qCTStringRef<qChar>& initialFileName);
