// The desktop-facing services of the files module: the export save dialog, the user's own
// folders (player data, roaming data), relative paths, running a program or opening a document,
// and marked blocks in tool files.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

class qCUniqueId;

// Save dialog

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
// chosen path in inOutPath when confirmed. The window layer installs it.
using qTSaveFileDialogPresenter = bool (*)(const char* title, const qCTVector<qSFileDialogFilter>& filters,
                                           qCTString<qChar>& inOutPath);
qTSaveFileDialogPresenter SetSaveFileDialogPresenter(qTSaveFileDialogPresenter presenter);

// Splits "Description/pattern/Description/pattern" at each single "/".
void ParseFileDialogFilter(const qCTStringRef<qChar>& text, qCTVector<qSFileDialogFilter>& out);
// The extensions (with their dot) of every pattern "*.ext" whose ext is not "*".
void GetFilterExtensions(const qCTVector<qSFileDialogFilter>& filters, qCTVector<qCTString<qChar>>& out);

// The chosen path, or the empty text when the dialog is cancelled, cannot be shown (headless, no
// display, no presenter) or the path is unusable.
qCTString<qChar> SaveFileDialog(const qCTStringRef<qChar>& initialFileName);

// User folders (engine paths). A folder that cannot be placed is a failure: nothing is appended,
// an empty text is returned; the file-system root is never used in its place.

// The saved-games id {4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}.
const qCUniqueId& GetSavedGamesFolderId();
// Appends the known folder of id (created when missing); false for an unknown id or on failure.
bool GetKnownFolder(const qCUniqueId& id, qCTString<qChar>& out);
// Appends the roaming application data folder (no trailing backslash).
bool GetAppDataFolder(qCTString<qChar>& out);
// The same followed by a backslash.
qCTString<qChar> GetAppDataFolder();
// The saved-games folder, else the roaming application data folder, with a trailing backslash.
qCTString<qChar> GetSavedGamesFolder();

// Fills out with the user data folder.
using qTUserDataFolderProvider = void (*)(qCTString<qChar>& out);
qTUserDataFolderProvider GetUserDataFolderProvider();
void SetUserDataFolderProvider(qTUserDataFolderProvider provider);
// The provider's folder (a backslash added when missing), else the saved-games folder.
qCTString<qChar> GetUserDataFolder();

// Paths and programs

qCTString<qChar> MakeRelativePath(const qCTStringRef<qChar>& base, const qCTStringRef<qChar>& path);

// Without run, opens file with the desktop's handler (nothing when headless). With run, runs the
// program file with arguments (split at blanks, double quotes grouping), in workingFolder, or the
// file's folder when that is empty, waiting at most timeLimitMicroseconds (0: no limit); true when
// it ran and its exit code is 0.
bool RunOrOpenDocument(const qCTStringRef<qChar>& file, const qCTStringRef<qChar>& arguments, bool run,
                       const qCTStringRef<qChar>& workingFolder, i64 timeLimitMicroseconds, i32* outExitCode,
                       qCTString<qChar>* outStdout, qCTString<qChar>* outStderr);
// Opens the folder that holds path in the desktop's file manager (nothing when headless).
bool ShowInExplorer(const qCTStringRef<qChar>& path);
// Splits an argument text at blanks; double quotes group and are removed.
void SplitArguments(const qCTStringRef<qChar>& text, qCTVector<qCTString<qChar>>& out);

// Tool files

bool ReplaceNamedBlockInFile(const qCTStringRef<qChar>& path, const qCTStringRef<qChar>& name,
                             const qCTStringRef<qChar>& content, const qCTStringRef<qChar>& insertBefore,
                             bool clearReadOnly);
// The editor extension this served does not exist here: always false, nothing is written.
bool UpdateIdeHintFile(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& content);
