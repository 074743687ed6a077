// Child processes of the platform layer: always started from an argument vector, never through a
// shell, with the child's folder set for the child alone.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Types.h"

// Runs argv (argv[0] is searched in PATH when it holds no '/'; a relative path is taken from the
// caller's folder) in workingFolder (null or empty: the caller's), capturing both outputs. Waits at
// most timeLimitMicroseconds (0: no limit); a child still running then is killed. True when the
// child was started and ran to its end; outExitCode is then its exit status (128 + the signal
// number when a signal ended it).
bool RunPlatformProcess(const std::vector<std::string>& argv, const char* workingFolder, i64 timeLimitMicroseconds,
                        i32& outExitCode, std::string& outStdout, std::string& outStderr);

// Starts argv with the caller's standard streams and does not wait; the child is reaped in the
// background. True when it was started.
bool StartPlatformProcess(const std::vector<std::string>& argv, const char* workingFolder);

// True for a regular file the user may execute.
bool IsPlatformProgramFile(const char* path);

// The absolute path of the program name as a child would be started from $PATH (the system's
// default search path when it is not set): the first regular file there that the user may
// execute. Empty and relative entries of $PATH are skipped, so nothing is ever taken from the
// caller's folder. A name holding a '/' is no search: false.
bool FindPlatformProgram(const char* name, std::string& outPath);

// Children that the caller launches and waits for itself. A child is named by its process id
// until it has been reaped (by an Ended wait or a kill) or released; after that the id must not
// be used again, as the system may give it to another process.
using qTPlatformChild = i64;

// How one standard stream of a child is connected.
enum class qEPlatformChildStream : u32
{
    Caller, // the caller's own stream
    Null,   // the null device
    File,   // the open file m_pFile
};

struct qSPlatformChildStream
{
    qEPlatformChildStream m_eKind = qEPlatformChildStream::Caller;
    FILE* m_pFile = nullptr;
};

struct qSPlatformChildSetup
{
    // argv[0] is searched in PATH when it holds no '/'; a relative path is taken from the
    // caller's folder.
    std::vector<std::string> m_Argv;
    // Empty: the caller's folder.
    std::string m_WorkingFolder;
    // "NAME=value" entries added after the caller's environment; an inherited variable of the
    // same name is left out, so that the entry takes effect.
    std::vector<std::string> m_ExtraEnvironment;
    // Input, output, error.
    qSPlatformChildStream m_aStreams[3];
};

// Starts the child and does not wait. On failure outError holds the system's error code.
bool LaunchPlatformChild(const qSPlatformChildSetup& setup, qTPlatformChild& outChild, i32& outError);

enum class qEPlatformChildWait : u32
{
    Ended,   // reaped: outExitCode holds its status (128 + the signal number for a signal)
    Running, // the limit passed first
    Failed,  // not a child of this process (or already reaped)
};
// Waits at most timeLimitMicroseconds for the child to end: a negative limit waits without limit,
// 0 only looks.
qEPlatformChildWait WaitPlatformChild(qTPlatformChild child, i64 timeLimitMicroseconds, i32& outExitCode);
// Kills a child that has not been reaped yet and reaps it. True when it was reaped; outExitCode
// is then its status (128 + 9 when the kill ended it, its own status when it had ended already).
bool KillPlatformChild(qTPlatformChild child, i32& outExitCode);
// Lets a child that nobody waits for run on; a background thread reaps it when it ends.
void ReleasePlatformChild(qTPlatformChild child);

enum class qEPlatformRunResult : u32
{
    Ended,      // outExitCode holds the child's status
    TimedOut,   // still running at the limit: killed and reaped
    NotStarted, // outError holds the system's error code
    Lost,       // the child's end could not be learnt (it was reaped elsewhere); outError as above
};
// Runs the child of setup with its output and error captured (their streams in setup are
// replaced), reading both while it runs so that a talkative child never blocks on a full pipe.
// The child's input is as setup says. A limit of 0 (or less) waits without limit. Output that a
// child's own children keep writing after it ended is not waited for.
qEPlatformRunResult RunPlatformChild(const qSPlatformChildSetup& setup, i64 timeLimitMicroseconds,
                                     i32& outExitCode, i32& outError, std::string& outStdout,
                                     std::string& outStderr);
