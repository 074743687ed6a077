/*
 * Starts programs through the platform's process runner, after turning engine-style command lines
 * and folders into an argument list and POSIX paths. RunAndWait and RunCapturingOutput see a child
 * through in one call, while RunProgram lets go of it as soon as it has started. Launch instead
 * stores the process id in a qCChildProcess, which the poll, wait and terminate functions then
 * work on. Once the end of such a child is seen, its exit code is kept in that object and later
 * calls answer from there.
 */
#include "kernel/system/ChildProcess.h"

#include "kernel/files/DocumentOpening.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/system/SystemErrorText.h"
#include "platform/ProcessRunner.h"

#include <string>
#include <utility>

namespace
{
std::string ToText(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

// A program named with a folder is an engine path; a bare name is looked up in PATH as it is.
std::string ProgramPath(const qCTStringRef<qChar>& program)
{
    // One separator of either kind is enough: "tools\pack" is converted, while "sh" is passed on
    // untouched for the PATH search.
    for (qChar c : program)
        if (c == '\\' || c == '/')
            return ToPosixPath(program);
    return ToText(program);
}

// The working folder without one final backslash, as a POSIX path; empty for the caller's.
std::string WorkingFolder(const qCTStringRef<qChar>& folder)
{
    if (folder.IsEmpty())
        return std::string();
    qCTString<qChar> path(folder);
    // The length test keeps a lone "\" from becoming empty, which would mean the caller's folder.
    // "data\" becomes "data".
    if (path.GetLength() > 1 && path.EndsWith('\\'))
        path.TruncateBy(1);
    return ToPosixPath(path);
}

// The arguments of a command line; false (and a report) when it names no program.
bool CommandArguments(const qCTStringRef<qChar>& commandLine, std::vector<std::string>& out)
{
    qCTVector<qCTString<qChar>> parts;
    SplitArguments(commandLine, parts);
    if (parts.IsEmpty() || parts[0].IsEmpty())
    {
        qLogError("Cannot start a program from the command line \"%.*s\": it names no program",
                  int(commandLine.GetLength()), commandLine.GetData());
        return false;
    }
    // Only the program name is converted. The other arguments go on as they were split, so a
    // backslash path among them reaches the program unchanged.
    out.push_back(ProgramPath(parts[0]));
    for (u32 i = 1; i < parts.GetCount(); ++i)
        out.push_back(ToText(parts[i]));
    return true;
}

void ReportStartFailure(const std::string& program, i32 error)
{
    qCTString<qChar> text;
    FormatErrorText(text, u32(error));
    qLogError("Could not start the program \"%s\": %s", program.c_str(), text.CStr());
}

qSPlatformChildStream StreamOf(FILE* file)
{
    qSPlatformChildStream stream;
    // A missing file selects the Null kind explicitly, so the stream does not fall back to the
    // setup's default.
    stream.m_eKind = file ? qEPlatformChildStream::File : qEPlatformChildStream::Null;
    stream.m_pFile = file;
    return stream;
}
} // namespace

qCChildProcess::~qCChildProcess()
{
    Release();
}

// The source is left in the released state (0, -1, false), so its destructor does not release the
// child that has moved here.
qCChildProcess::qCChildProcess(qCChildProcess&& other) noexcept
    : m_iPid(std::exchange(other.m_iPid, 0)), m_iExitCode(std::exchange(other.m_iExitCode, -1)),
      m_bEnded(std::exchange(other.m_bEnded, false))
{
}

qCChildProcess& qCChildProcess::operator=(qCChildProcess&& other) noexcept
{
    // Without this test a self-move would release the child and then take over the emptied fields.
    if (this != &other)
    {
        Release();
        m_iPid = std::exchange(other.m_iPid, 0);
        m_iExitCode = std::exchange(other.m_iExitCode, -1);
        m_bEnded = std::exchange(other.m_bEnded, false);
    }
    return *this;
}

void qCChildProcess::Release()
{
    // Only a child whose end has not been recorded is handed back to the platform. The reset below
    // makes a second Release harmless, which matters because Launch, move assignment and the
    // destructor all call it.
    if (m_iPid > 0 && !m_bEnded)
        ReleasePlatformChild(m_iPid);
    m_iPid = 0;
    m_iExitCode = -1;
    m_bEnded = false;
}

bool RunAndWait(const qCTStringRef<qChar>& program, const qCTStringRef<qChar>& parameters, i64 timeLimitMicroseconds)
{
    qSPlatformChildSetup setup;
    if (program.IsEmpty())
    {
        qLogError("Cannot run a program without a name");
        return false;
    }
    setup.m_Argv.push_back(ProgramPath(program));
    qCTVector<qCTString<qChar>> arguments;
    SplitArguments(parameters, arguments);
    for (const qCTString<qChar>& argument : arguments)
        setup.m_Argv.push_back(ToText(argument));
    qTPlatformChild child = 0;
    i32 error = 0;
    if (!LaunchPlatformChild(setup, child, error))
    {
        ReportStartFailure(setup.m_Argv[0], error);
        return false;
    }
    i32 exitCode = -1;
    // A limit of zero or less is passed as -1, which waits until the child ends.
    const qEPlatformChildWait wait =
        WaitPlatformChild(child, timeLimitMicroseconds > 0 ? timeLimitMicroseconds : -1, exitCode);
    // A child still running at the limit is released here, not killed, so it may outlive this
    // call.
    if (wait == qEPlatformChildWait::Running)
        ReleasePlatformChild(child);
    // True means that the child ended within the limit, not that it succeeded: its exit code is
    // dropped.
    return wait == qEPlatformChildWait::Ended;
}

bool RunProgram(const qCTStringRef<qChar>& program)
{
    if (program.IsEmpty())
    {
        qLogError("Cannot run a program without a name");
        return false;
    }
    qSPlatformChildSetup setup;
    // The whole text is one program name and is never split, so "my tool" looks for a program with
    // a space in its name and passes no arguments.
    setup.m_Argv.push_back(ProgramPath(program));
    qTPlatformChild child = 0;
    i32 error = 0;
    if (!LaunchPlatformChild(setup, child, error))
    {
        ReportStartFailure(setup.m_Argv[0], error);
        return false;
    }
    // Nobody keeps the id, so the child is released at once; true says only that it started.
    ReleasePlatformChild(child);
    return true;
}

qSChildProcessSetup::qSChildProcessSetup(const qCTStringRef<qChar>& commandLine,
                                         const qCTStringRef<qChar>& workingFolder, bool inheritStandardHandles)
    : m_sCommandLine(commandLine), m_sWorkingFolder(workingFolder), m_bInheritStandardHandles(inheritStandardHandles)
{
}

void qSChildProcessSetup::AddEnvironment(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& value)
{
    // The platform takes entries as "name=value": "LANG" and "C" become "LANG=C".
    qCTString<qChar> entry(name);
    entry.AppendChar('=');
    entry.Append(value);
    m_vEnvironment.Append(std::move(entry));
}

void qSChildProcessSetup::AddEnvironmentEntry(const qCTStringRef<qChar>& entry)
{
    m_vEnvironment.Append(qCTString<qChar>(entry));
}

void qSChildProcessSetup::SetStandardHandles(FILE* output, FILE* error, FILE* input)
{
    // Only the pointers are stored, so the files must stay open until Launch has used them.
    m_pStandardOutput = output;
    m_pStandardError = error;
    m_pStandardInput = input;
    // Launch looks at this flag first and would ignore the files if it stayed set.
    m_bInheritStandardHandles = false;
}

bool qSChildProcessSetup::Launch(qCChildProcess& outProcess) const
{
    // The previous child is let go even if the launch then fails, so after a false result
    // outProcess is empty and never refers to the older program.
    outProcess.Release();
    qSPlatformChildSetup setup;
    if (!CommandArguments(m_sCommandLine, setup.m_Argv))
        return false;
    setup.m_WorkingFolder = WorkingFolder(m_sWorkingFolder);
    for (const qCTString<qChar>& entry : m_vEnvironment)
        if (!entry.IsEmpty())
            setup.m_ExtraEnvironment.push_back(ToText(entry));
    // When handles are inherited, only input is replaced, and output and error keep the setup's
    // defaults. Otherwise the output file decides: with it, all three streams are set, and a null
    // input or error file becomes a Null stream; without it, all three keep their defaults.
    if (m_bInheritStandardHandles)
        setup.m_aStreams[0].m_eKind = qEPlatformChildStream::Null;
    else if (m_pStandardOutput)
    {
        // The platform order is input, output, error, which differs from the parameter order of
        // SetStandardHandles.
        setup.m_aStreams[0] = StreamOf(m_pStandardInput);
        setup.m_aStreams[1] = StreamOf(m_pStandardOutput);
        setup.m_aStreams[2] = StreamOf(m_pStandardError);
    }
    qTPlatformChild child = 0;
    i32 error = 0;
    if (!LaunchPlatformChild(setup, child, error))
    {
        ReportStartFailure(setup.m_Argv[0], error);
        return false;
    }
    // The release at the top already reset the exit code and the ended flag, so the id alone
    // completes the object.
    outProcess.m_iPid = child;
    return true;
}

bool WaitForChild(qCChildProcess& process, i32* outExitCode)
{
    bool finished = false;
    // A limit of 0 means no limit in PollChild, so this blocks until the child ends or the wait
    // fails.
    return PollChild(process, 0, finished, outExitCode) && finished;
}

bool PollChild(qCChildProcess& process, i64 timeLimitMicroseconds, bool& outFinished, i32* outExitCode)
{
    // The result and outFinished are read together: false means no child or a failed wait, true
    // with outFinished false means still running at the limit, and true with both set means ended.
    // A limit of 0 is not a quick look but an unlimited wait; the shortest limited wait is 1
    // microsecond.
    outFinished = false;
    if (!process.IsValid())
        return false;
    // An end already recorded is answered from the object without asking the platform, so repeated
    // polls give the same exit code.
    if (!process.m_bEnded)
    {
        i32 exitCode = -1;
        const qEPlatformChildWait wait =
            WaitPlatformChild(process.m_iPid, timeLimitMicroseconds > 0 ? timeLimitMicroseconds : -1, exitCode);
        if (wait == qEPlatformChildWait::Failed)
            return false;
        if (wait == qEPlatformChildWait::Running)
            return true;
        process.m_bEnded = true;
        process.m_iExitCode = exitCode;
    }
    outFinished = true;
    // Written only for a finished child; in the other cases the caller's variable keeps its value.
    if (outExitCode)
        *outExitCode = process.m_iExitCode;
    return true;
}

bool TerminateChild(qCChildProcess& process)
{
    // A child that has already ended gives false too, so false does not mean that it is still
    // running.
    if (!process.IsValid() || process.m_bEnded)
        return false;
    i32 exitCode = -1;
    if (!KillPlatformChild(process.m_iPid, exitCode))
        return false;
    // Recording the end lets a later WaitForChild return at once with this exit code, and keeps
    // Release from handing the id back.
    process.m_bEnded = true;
    process.m_iExitCode = exitCode;
    return true;
}

bool RunCapturingOutput(const qCTStringRef<qChar>& commandLine, i32& outExitCode, qCTString<qChar>& outStdout,
                        qCTString<qChar>& outStderr, const qCTStringRef<qChar>& workingFolder,
                        i64 timeLimitMicroseconds)
{
    // Reset before anything can fail, so a command line that names no program leaves empty texts
    // and -1, not the results of an earlier run.
    outStdout.Clear();
    outStderr.Clear();
    outExitCode = -1;
    qSPlatformChildSetup setup;
    if (!CommandArguments(commandLine, setup.m_Argv))
        return false;
    setup.m_WorkingFolder = WorkingFolder(workingFolder);
    // The child does not share the caller's input, so it cannot take what is meant for the caller.
    setup.m_aStreams[0].m_eKind = qEPlatformChildStream::Null;
    i32 exitCode = -1;
    i32 error = 0;
    std::string out;
    std::string err;
    const qEPlatformRunResult result = RunPlatformChild(setup, timeLimitMicroseconds, exitCode, error, out, err);
    // Copied before the result is examined, so output gathered before a timeout still reaches the
    // caller. The sizes are passed along because the output may contain zero bytes.
    outStdout.Assign(qCTStringRef<qChar>(out.data(), u32(out.size())));
    outStderr.Assign(qCTStringRef<qChar>(err.data(), u32(err.size())));
    switch (result)
    {
    // The only case that sets the exit code. A nonzero code still returns true, so callers must
    // check outExitCode to learn whether the program succeeded.
    case qEPlatformRunResult::Ended:
        outExitCode = exitCode;
        return true;
    case qEPlatformRunResult::TimedOut:
        qLogError("The program \"%s\" was still running after %lld us and was stopped", setup.m_Argv[0].c_str(),
                  static_cast<long long>(timeLimitMicroseconds));
        return false;
    case qEPlatformRunResult::NotStarted:
        ReportStartFailure(setup.m_Argv[0], error);
        return false;
    default:
    {
        qCTString<qChar> text;
        FormatErrorText(text, u32(error));
        qLogError("The end of the program \"%s\" could not be learnt: %s", setup.m_Argv[0].c_str(), text.CStr());
        return false;
    }
    }
}
