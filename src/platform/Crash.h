// Crash reports of the platform layer. While the handlers are installed, the fault signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT) write a report folder and then let the
// fault take its course: the signal goes on to the action that was there before, so the process
// ends as it would have without the handlers.
//
// A signal handler may neither allocate nor use stdio: everything a report needs is prepared by
// the setters below (on the main thread, outside any handler), and the report is written with
// plain system calls into buffers reserved beforehand.
//
// A report is one new folder below the root, written only when the root folder exists:
//     <prefix><yyyy-mm-dd>_<hh>h-<mm>m-<ss>s-<pid>     ("-2", "-3"... appended when taken)
// holding, named after the executable <exe>:
//     <exe>                the executable (a hard link when the file system allows, else a copy)
//     <exe>.debug          its separate debug-symbol file, when one lies beside it
//     <exe>_info.txt       the information text
//     <exe>_backtrace.txt  the signal, the faulting address, the process and thread, the frames
// The folder is private (mode 0700) and its files are the user's only.
#pragma once

#include "platform/Types.h"

#include <string>

// Where reports go: a POSIX folder; empty for nowhere. False, with the root emptied, when the
// path does not fit the reserved buffer.
bool SetPlatformCrashReportRoot(const char* folder);
// The start of every report folder's name (cut to 200 bytes); a slash, a backslash or a control
// character in it becomes '_'.
void SetPlatformCrashFolderPrefix(const char* prefix);
// The text of the information file (copied; null is empty).
void SetPlatformCrashInfo(const char* text, u64 size);
// Whether a crash may also leave a full-memory dump (a core file, where the system writes one).
// Off unless asked for: while the handlers are installed the core size limit is then 0, so no
// copy of the process memory (secrets included) is left behind. Takes effect at installation.
void SetPlatformCrashCoreDumps(bool allowed);
bool ArePlatformCrashCoreDumpsAllowed();

// Installs the report-writing handlers, keeping the actions they replace; gives the calling
// thread an alternate signal stack. Installing again keeps the first kept actions.
void InstallPlatformCrashHandlers();
// Installs handlers that end the process at once (exit code 128 + signal) without a report and
// without the system's own handling (no core file).
void InstallPlatformSilentCrashHandlers();
// Puts the kept actions (and core size limit) back; nothing when none are installed.
void RestorePlatformCrashHandlers();
bool ArePlatformCrashHandlersInstalled();

// Gives the calling thread an alternate signal stack of its own, so that a fault from a stack
// overflow can still be reported; released when the thread ends. Worker threads call it once.
void PreparePlatformCrashStack();

// What caused a crash, as the handler sees it.
struct qSPlatformCrashCause
{
    i32 m_iSignal = 0;
    i32 m_iCode = 0; // the signal's si_code
    const void* m_pAddress = nullptr;
};

// Writes a report for cause now, exactly as the handler does (async-signal-safe). The folder
// written goes to outFolder (cut to size, null allowed), and is printed in the banner before it is
// made. False when nothing was written: no root, a root that is not an existing folder, no free
// folder name, or a folder that could not be made (every step has still run).
bool WritePlatformCrashReport(const qSPlatformCrashCause& cause, char* outFolder, u32 size);

// Signal faults in the terms of the engine's exception codes (those of the Windows exception
// records): EXCEPTION_ACCESS_VIOLATION for SIGSEGV, EXCEPTION_BREAKPOINT for SIGTRAP and so on.
// 0xE0000006 (an unknown code) for signals with no such exception (SIGABRT).
u32 GetPlatformSignalExceptionCode(i32 signal, i32 code);
// The constant's name / a one-sentence description; "No exception" for 0, "Unknown exception"
// for other codes.
const char* GetPlatformExceptionName(u32 code);
const char* GetPlatformExceptionDescription(u32 code);
// "SIGSEGV" and so on for the crash signals, "signal" for any other.
const char* GetPlatformSignalName(i32 signal);

// The machine's host name; false when the system does not give one.
bool GetPlatformComputerName(std::string& out);
// The process id.
u32 GetPlatformProcessId();

// Ends the process at once with code (the parent sees its low 8 bits), after flushing the C
// library's output buffers; no exit handlers, no static destructors.
[[noreturn]] void EndPlatformProcessNow(i32 code);
