// Text files the engine and its tools write for the user to read: reports beside the program (in
// its output folders), files written through a writer callback and, on request, opened with the
// desktop's handler afterwards, and text shown in the desktop's editor. Every file is written whole
// and replaced atomically (see WriteTextFile); a file that cannot be written is reported through
// the log, and nothing is opened then. Nothing is opened when the program runs headless.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

// Fills text with the content of the file; false to give up (nothing is written then).
using qTTextFileWriteCallback = bool (*)(void* context, qCTString<qChar>& text);

struct qSTextFileWriter
{
    void* m_pContext = nullptr;
    qTTextFileWriteCallback m_pfnCallback = nullptr;
};

// How a report file is named and whether it is opened once written.
struct qSTextOutputOptions
{
    // Appended to the file name as it is.
    qCTString<qChar> m_sExtension = ".txt"_qs;
    // Adds "_", the local date and time, "_" and the seconds since 1970 to the name.
    bool m_bTimestamp = false;
    bool m_bOpenAfter = false;
};

// The program's output folder for name: the program's path without its extension, "_", name ("Out"
// when name is empty) and a backslash. False, with out empty, when the program's path is unknown.
bool GetExeOutputFolder(qCTString<qChar>& out, const qCTStringRef<qChar>& name);

// Creates folder (its parent must exist), lets the writer fill the text of the file folder + name,
// and writes it. True when the file was written, or at once when the writer has no callback (there
// is nothing to write). When the callback gives up the file is left as it was. With openAfter the
// written file is opened with the desktop's handler.
bool WriteTextFileWith(const qCTStringRef<qChar>& folder, const qCTStringRef<qChar>& name,
                       const qSTextFileWriter& writer, bool openAfter);
// WriteTextFileWith with a writer that writes text as it is (wide text as UTF-8).
bool WriteTextFileWithCallback(const qCTStringRef<qChar>& folder, const qCTStringRef<qChar>& name,
                               const qCTStringRef<qChar>& text, bool openAfter);
bool WriteTextFileWithCallback(const qCTStringRef<qChar>& folder, const qCTStringRef<qChar>& name,
                               const qCTStringRef<qCharW>& text, bool openAfter);

// The output folder for folderName (GetExeOutputFolder), baseName, the time stamp when the options
// ask for it, then the extension. False, with out empty, when there is no output folder.
bool BuildOutputFileName(qCTString<qChar>& out, const qCTStringRef<qChar>& folderName,
                         const qCTStringRef<qChar>& baseName, const qSTextOutputOptions& options);
// Writes the file BuildOutputFileName names with WriteTextFileWith; outPath (optional) receives
// that name.
bool WriteTimestampedTextFile(const qCTStringRef<qChar>& folderName, const qCTStringRef<qChar>& baseName,
                              const qSTextFileWriter& writer, const qSTextOutputOptions& options,
                              qCTString<qChar>* outPath = nullptr);

// Writes text to a new private temporary file ending in ".txt" and opens it with the desktop's
// handler. False when headless (no file is made then), when the file cannot be written (reported)
// or when the handler cannot be started.
bool OpenTextInEditor(const qCTStringRef<qChar>& text);
