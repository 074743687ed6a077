// Starting other programs: a run that waits with a time limit, a configurable launch that hands
// back the child, and a run that captures the child's output and error output.
//
// Programs are always started from an argument list, never through a shell. Where a command line
// is given, it is split into arguments at blanks, double quotes grouping (and removed); the first
// argument is the program, searched in PATH when it names no folder. Engine paths ("\" folders)
// are accepted for the program and the working folder.
//
// Time limits are in microseconds; 0 or less means no limit. A child that is still running at its
// limit in a capturing run is killed and the run fails: its exit code is never read as 0.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

#include <cstdio>

// A launched child, until it has been waited for. Dropping a child that has not ended lets it run
// on (it is reaped in the background when it ends).
class qCChildProcess
{
public:
    qCChildProcess() = default;
    ~qCChildProcess();
    qCChildProcess(const qCChildProcess&) = delete;
    qCChildProcess& operator=(const qCChildProcess&) = delete;
    qCChildProcess(qCChildProcess&& other) noexcept;
    qCChildProcess& operator=(qCChildProcess&& other) noexcept;

    // A child was launched into this object.
    bool IsValid() const { return m_iPid > 0; }
    // The child has ended and its exit code is known.
    bool HasEnded() const { return m_bEnded; }
    // The child's exit code once it has ended (128 + the signal number when a signal ended it);
    // -1 before.
    i32 GetExitCode() const { return m_iExitCode; }
    i64 GetProcessId() const { return m_iPid; }

    // Lets go of the child without waiting (see above).
    void Release();

private:
    friend struct qSChildProcessSetup;
    friend bool WaitForChild(qCChildProcess&, i32*);
    friend bool PollChild(qCChildProcess&, i64, bool&, i32*);
    friend bool TerminateChild(qCChildProcess&);

    i64 m_iPid = 0;
    i32 m_iExitCode = -1;
    bool m_bEnded = false;
};

// Runs program with parameters (split into arguments) and its standard streams being the
// caller's. True when it ended within the limit, whatever its exit code; a program still running
// then is left to run on.
bool RunAndWait(const qCTStringRef<qChar>& program, const qCTStringRef<qChar>& parameters, i64 timeLimitMicroseconds);
// Starts program without arguments and without waiting. True when it started.
bool RunProgram(const qCTStringRef<qChar>& program);

struct qSChildProcessSetup
{
    qCTString<qChar> m_sCommandLine;
    // Empty: the caller's folder; one final backslash is dropped.
    qCTString<qChar> m_sWorkingFolder;
    // "NAME=value" entries the child sees after the caller's environment (taking the place of an
    // inherited variable of the same name); empty entries are skipped.
    qCTVector<qCTString<qChar>> m_vEnvironment;
    // 0 no flag, 1 a new console, other values no window; 0 default, 1 minimised, other values
    // maximised. Kept for the caller: a child here has no console or window of its own to set up.
    u32 m_uConsoleMode = 0;
    u32 m_uWindowState = 0;
    // Inherit: the child writes to the caller's standard output and error and reads nothing.
    // Otherwise, with an output stream given, the child uses the three streams given (the null
    // device for those not given); with no output stream it shares all three of the caller's.
    bool m_bInheritStandardHandles = true;
    FILE* m_pStandardOutput = nullptr;
    FILE* m_pStandardError = nullptr;
    FILE* m_pStandardInput = nullptr;

    qSChildProcessSetup() = default;
    qSChildProcessSetup(const qCTStringRef<qChar>& commandLine, const qCTStringRef<qChar>& workingFolder,
                        bool inheritStandardHandles);

    void AddEnvironment(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& value);
    void AddEnvironmentEntry(const qCTStringRef<qChar>& entry);
    void SetConsoleMode(u32 mode) { m_uConsoleMode = mode; }
    void SetWindowState(u32 state) { m_uWindowState = state; }
    // Also clears the inherit flag.
    void SetStandardHandles(FILE* output, FILE* error, FILE* input);

    // Starts the child into outProcess (which lets go of any child it held). A failure is logged.
    bool Launch(qCChildProcess& outProcess) const;
};

// Waits until the child ends. False when there is no child to wait for.
bool WaitForChild(qCChildProcess& process, i32* outExitCode);
// Waits at most the limit; outFinished tells whether the child has ended. False when there is no
// child to wait for.
bool PollChild(qCChildProcess& process, i64 timeLimitMicroseconds, bool& outFinished, i32* outExitCode);
// Kills the child and waits for it. True when it had not been waited for yet; its exit code is then
// that of the kill (128 + 9), or its own when it had ended just before. False when there is no
// child, or it has been waited for already.
bool TerminateChild(qCChildProcess& process);

// Runs commandLine in workingFolder (empty: the caller's) with its output and error captured into
// the two texts (emptied first) and nothing on its input. True when the child ran to its end
// within the limit; outExitCode is then its exit code. A child that cannot be started, or is
// still running at the limit (it is then killed), gives false and the exit code -1; what it wrote
// until then is kept. Failures are logged.
bool RunCapturingOutput(const qCTStringRef<qChar>& commandLine, i32& outExitCode, qCTString<qChar>& outStdout,
                        qCTString<qChar>& outStderr, const qCTStringRef<qChar>& workingFolder,
                        i64 timeLimitMicroseconds);
