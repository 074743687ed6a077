// Crash handling: while the crash filter is installed, a fault (an invalid access, a division by
// zero, an illegal instruction, the debugger trap with no debugger, an abort) writes a crash
// report, then the system's handling follows and the process ends as it would have. The report is
// one new private folder below the crash-report root (see platform/Crash.h for its files): the
// executable, the information text and the faulting thread's backtrace. Reports are written only
// when the root folder exists, so the feature is active on machines prepared for it and silent
// elsewhere. No full-memory dump is left unless SetCrashFullMemoryDumps asks for one.
//
// The crash-handling start hook (priority 9999) links the crash-dump assertion handler, installs
// the filter and sets the root to GetDefaultCrashReportRoot(); its stop part undoes all three and
// empties the crash-information text.
#pragma once

#include "kernel/system/Assert.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

// The crash-report root, an engine folder path; empty: no reports.
void SetCrashReportRoot(const qCTStringRef<qChar>& path);
const qCTString<qChar>& GetCrashReportRoot();
// "LumethCrashReport\" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share); empty
// when there is no such folder.
qCTString<qChar> GetDefaultCrashReportRoot();

// The crash-information text, written to the report's information file. While it is empty the
// file holds "Info feeds:\n\n" and the dump of every information feed, as taken when the filter
// was installed, when the start pass ended, or at the last RefreshCrashInfoFeeds (the report is
// written where nothing may be allocated, so the dump is taken beforehand).
void SetCrashInformation(const qCTStringRef<qChar>& text);
const qCTString<qChar>& GetCrashInformation();
void RefreshCrashInfoFeeds();

// Installs the filter, keeping what was there for the restore; installing again changes nothing
// else. The calling thread gets a signal stack of its own for faults from a stack overflow.
void InstallCrashFilter();
// Puts back what was there before and forgets it; nothing when not installed.
void RestoreCrashFilter();
// Installs a filter that ends the process at once on a fault, without report or core file.
void InstallSilentCrashFilter();
bool IsCrashFilterInstalled();

// Whether a crash may also leave a full-memory dump (a core file, where the system writes one).
// Off by default: a dump holds everything in memory, secrets included. Read at installation.
void SetCrashFullMemoryDumps(bool allowed);
bool AreCrashFullMemoryDumpsAllowed();

// Appends the name of a report folder made now: "Minidump-", the computer name, "-", the user
// name, "-", the local time as 2025-03-07_14h-05m-09s, "-", the process id and "\". A '/' or a
// control character in the names becomes '_'.
void AppendCrashFolderName(qCTString<qChar>& out);

// The exception code's constant name (EXCEPTION_ACCESS_VIOLATION...) and a one-sentence
// description: "No exception" for 0, "Unknown exception" for codes that are not listed.
qCTStringRef<qChar> GetExceptionName(u32 code);
qCTStringRef<qChar> GetExceptionDescription(u32 code);

// The per-thread translator of structured faults. Faults here arrive as signals, which reach the
// crash filter and never a translator, so it is only kept for callers that set and restore one.
// Returns (or hands out) the one it replaces for the calling thread.
using qTStructuredExceptionTranslator = void (*)(u32 code, void* exceptionPointers);
qTStructuredExceptionTranslator SetStructuredExceptionTranslator(qTStructuredExceptionTranslator translator);
void SetStructuredExceptionTranslator(qTStructuredExceptionTranslator translator,
                                      qTStructuredExceptionTranslator& previous);

// The two crash-report mail senders are not built: they start an outside program found by name
// and put the account's password on its command line.

// True when text is longer than two characters and holds an at-sign, the first of which is
// neither its first nor its last character.
bool IsMailAddress(const qCTStringRef<qChar>& text);

// Writes the screen to path as a 24-bit bottom-up BMP. False, with a log line naming the file,
// when headless, without a display, or when the screen or the file cannot be read or written.
bool CaptureScreenToBitmap(const qCTStringRef<qChar>& path);

// Offers, once per run, to write a crash report for an assertion (kind 0); other kinds pass. The
// report's details become the crash-information text, and the question "Generate dump" / "Skip
// dump" is asked (headless: Generate). Generating raises the debugger trap, so that the crash
// filter writes the report and the program ends. The assertion stops here either way.
class _qCWinMiniDumpAssertionHandler : public qIAssertionHandler
{
public:
    _qCWinMiniDumpAssertionHandler() : qIAssertionHandler(0) {}
    bool HandleAssertion(const qSAssertionReport& report, void* context, const qCTStringRef<qChar>& caption,
                         const qCTStringRef<qChar>& message, const qCTStringRef<qChar>& details) override;

    bool HasOffered() const { return m_bOffered; }

private:
    bool m_bOffered = false; // never reset during a run
};

extern _qCWinMiniDumpAssertionHandler gMiniDumpAssertionHandler;
