#include "platform/ProcessRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
struct SpawnActions
{
    posix_spawn_file_actions_t m_Actions;
    bool m_bValid;
    SpawnActions() : m_bValid(::posix_spawn_file_actions_init(&m_Actions) == 0) {}
    ~SpawnActions()
    {
        if (m_bValid)
            ::posix_spawn_file_actions_destroy(&m_Actions);
    }
};

std::string ProgramPath(const std::string& program)
{
    // The child changes folder before exec, so a relative path must not be read from there.
    if (program.empty() || program[0] == '/' || program.find('/') == std::string::npos)
        return program;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof(cwd)))
        return program;
    return std::string(cwd) + "/" + program;
}

bool Spawn(pid_t& outPid, const std::vector<std::string>& argv, const char* workingFolder, SpawnActions& actions)
{
    if (argv.empty() || argv[0].empty() || !actions.m_bValid)
        return false;
    if (workingFolder && *workingFolder &&
        ::posix_spawn_file_actions_addchdir_np(&actions.m_Actions, workingFolder) != 0)
        return false;
    const std::string program = ProgramPath(argv[0]);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return ::posix_spawnp(&outPid, program.c_str(), &actions.m_Actions, nullptr, args.data(), environ) == 0;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

i32 ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}
} // namespace

bool RunPlatformProcess(const std::vector<std::string>& argv, const char* workingFolder, i64 timeLimitMicroseconds,
                        i32& outExitCode, std::string& outStdout, std::string& outStderr)
{
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
    {
        CloseFd(outPipe[0]);
        CloseFd(outPipe[1]);
        return false;
    }
    SpawnActions actions;
    pid_t pid = -1;
    bool started = actions.m_bValid && ::posix_spawn_file_actions_adddup2(&actions.m_Actions, outPipe[1], 1) == 0 &&
                   ::posix_spawn_file_actions_adddup2(&actions.m_Actions, errPipe[1], 2) == 0 &&
                   Spawn(pid, argv, workingFolder, actions);
    CloseFd(outPipe[1]);
    CloseFd(errPipe[1]);
    if (!started)
    {
        CloseFd(outPipe[0]);
        CloseFd(errPipe[0]);
        return false;
    }

    using Clock = std::chrono::steady_clock;
    const bool limited = timeLimitMicroseconds > 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::microseconds(limited ? timeLimitMicroseconds : 0);
    auto remainingMs = [&]() -> int {
        if (!limited)
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left <= 0 ? 0 : int(left < 1000000 ? left + 1 : 1000000);
    };

    bool timedOut = false;
    int fds[2] = {outPipe[0], errPipe[0]};
    std::string* sinks[2] = {&outStdout, &outStderr};
    while (fds[0] >= 0 || fds[1] >= 0)
    {
        pollfd polls[2];
        for (int i = 0; i < 2; ++i)
            polls[i] = pollfd{fds[i], POLLIN, 0};
        const int wait = remainingMs();
        if (limited && wait == 0)
        {
            timedOut = true;
            break;
        }
        const int ready = ::poll(polls, 2, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i] < 0 || polls[i].revents == 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::read(fds[i], chunk, sizeof(chunk));
            if (n > 0)
                sinks[i]->append(chunk, size_t(n));
            else if (n == 0 || errno != EINTR)
                CloseFd(fds[i]);
        }
    }
    CloseFd(fds[0]);
    CloseFd(fds[1]);

    int status = 0;
    for (;;)
    {
        if (timedOut)
        {
            // A child left running past its limit would outlive the caller's interest in it.
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            return false;
        }
        const pid_t done = ::waitpid(pid, &status, limited ? WNOHANG : 0);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return false;
        if (limited && done == 0)
        {
            if (remainingMs() == 0)
                timedOut = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    outExitCode = ExitCodeOf(status);
    return true;
}

bool StartPlatformProcess(const std::vector<std::string>& argv, const char* workingFolder)
{
    SpawnActions actions;
    pid_t pid = -1;
    if (!Spawn(pid, argv, workingFolder, actions))
        return false;
    try
    {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }).detach();
    }
    catch (...)
    {
        // Without a thread to reap it the child stays a zombie until exit; it was started all the same.
    }
    return true;
}

bool IsPlatformProgramFile(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::access(path, X_OK) == 0;
}

bool FindPlatformProgram(const char* name, std::string& outPath)
{
    if (!name || !*name || std::strchr(name, '/'))
        return false;
    std::string search;
    if (const char* path = std::getenv("PATH"))
        search = path;
    else
    {
        const size_t size = ::confstr(_CS_PATH, nullptr, 0);
        if (size > 0)
        {
            search.resize(size);
            ::confstr(_CS_PATH, search.data(), size);
            search.resize(size - 1);
        }
    }
    size_t start = 0;
    while (start <= search.size())
    {
        size_t end = search.find(':', start);
        if (end == std::string::npos)
            end = search.size();
        const std::string folder = search.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;
        const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
        if (IsPlatformProgramFile(candidate.c_str()))
        {
            outPath = candidate;
            return true;
        }
    }
    return false;
}

namespace
{
// A descriptor that becomes readable when the child ends; -1 on systems without one. Called
// through syscall: the C library's declaration of it is not usable from C++ on every system.
int OpenProcessFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// A stream choice of the internal launch: a descriptor to hand over, or one of these.
constexpr int kStreamCaller = -1;
constexpr int kStreamNull = -2;

// The caller's environment without the variables that extra sets, then the entries of extra.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra)
{
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> names;
    for (const std::string& entry : extra)
        if (!entry.empty())
            names.push_back(nameOf(entry));
    std::vector<std::string> out;
    for (char** p = environ; p && *p; ++p)
    {
        const char* entry = *p;
        const char* equals = std::strchr(entry, '=');
        const std::string name(entry, equals ? size_t(equals - entry) : std::strlen(entry));
        bool replaced = false;
        for (const std::string& n : names)
            replaced = replaced || n == name;
        if (!replaced)
            out.emplace_back(entry);
    }
    for (const std::string& entry : extra)
        if (!entry.empty())
            out.push_back(entry);
    return out;
}

bool LaunchChild(const qSPlatformChildSetup& setup, const int (&streams)[3], pid_t& outPid, i32& outError)
{
    outError = EINVAL;
    if (setup.m_Argv.empty() || setup.m_Argv[0].empty())
        return false;
    SpawnActions actions;
    if (!actions.m_bValid)
        return false;
    for (int target = 0; target < 3; ++target)
    {
        int result = 0;
        if (streams[target] == kStreamNull)
            result = ::posix_spawn_file_actions_addopen(&actions.m_Actions, target, "/dev/null",
                                                        target == 0 ? O_RDONLY : O_WRONLY, 0);
        else if (streams[target] >= 0)
            result = ::posix_spawn_file_actions_adddup2(&actions.m_Actions, streams[target], target);
        if (result != 0)
        {
            outError = result;
            return false;
        }
    }
    if (!setup.m_WorkingFolder.empty())
    {
        const int result = ::posix_spawn_file_actions_addchdir_np(&actions.m_Actions, setup.m_WorkingFolder.c_str());
        if (result != 0)
        {
            outError = result;
            return false;
        }
    }
    const std::string program = ProgramPath(setup.m_Argv[0]);
    std::vector<char*> args;
    args.reserve(setup.m_Argv.size() + 1);
    for (const std::string& arg : setup.m_Argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> environment;
    std::vector<char*> envp;
    if (!setup.m_ExtraEnvironment.empty())
    {
        environment = ChildEnvironment(setup.m_ExtraEnvironment);
        envp.reserve(environment.size() + 1);
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
    }
    const int result = ::posix_spawnp(&outPid, program.c_str(), &actions.m_Actions, nullptr, args.data(),
                                      envp.empty() ? environ : envp.data());
    outError = result;
    return result == 0;
}

// Reaps the child when it has ended: 1 reaped, 0 still running, -1 no such child.
int TryReap(pid_t pid, int& status)
{
    for (;;)
    {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return 1;
        if (done == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

bool ReapBlocking(pid_t pid, int& status)
{
    for (;;)
    {
        if (::waitpid(pid, &status, 0) == pid)
            return true;
        if (errno != EINTR)
            return false;
    }
}

using SteadyClock = std::chrono::steady_clock;

i64 MicrosecondsLeft(SteadyClock::time_point deadline)
{
    const i64 left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? left : 0;
}

// Waits until fds are readable, the child's descriptor (when there is one) says it ended, or
// microseconds pass (negative: no limit). Without a process descriptor the wait is cut into short
// slices so that the caller looks at the child often enough.
void WaitForEvents(pollfd* fds, nfds_t count, bool haveProcessFd, i64 microseconds)
{
    constexpr i64 kSlice = 10000;
    if (!haveProcessFd && (microseconds < 0 || microseconds > kSlice))
        microseconds = kSlice;
    timespec limit{};
    timespec* timeout = nullptr;
    if (microseconds >= 0)
    {
        limit.tv_sec = time_t(microseconds / 1000000);
        limit.tv_nsec = long(microseconds % 1000000) * 1000;
        timeout = &limit;
    }
    ::ppoll(fds, count, timeout, nullptr);
}

// Reads what the pipe holds, up to a budget per call so that a child that never stops writing
// cannot keep the caller from its limit. Closes fd at the end of the stream.
void ReadAvailable(int& fd, std::string& sink)
{
    constexpr size_t kBudget = 1u << 20;
    for (size_t taken = 0; taken < kBudget;)
    {
        char chunk[16384];
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n > 0)
        {
            sink.append(chunk, size_t(n));
            taken += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        CloseFd(fd);
        return;
    }
}
} // namespace

bool LaunchPlatformChild(const qSPlatformChildSetup& setup, qTPlatformChild& outChild, i32& outError)
{
    int streams[3];
    for (int i = 0; i < 3; ++i)
    {
        const qSPlatformChildStream& stream = setup.m_aStreams[i];
        streams[i] = kStreamCaller;
        if (stream.m_eKind == qEPlatformChildStream::Null)
            streams[i] = kStreamNull;
        else if (stream.m_eKind == qEPlatformChildStream::File)
        {
            if (!stream.m_pFile)
            {
                outError = EBADF;
                return false;
            }
            // What the caller wrote so far comes before what the child writes.
            std::fflush(stream.m_pFile);
            streams[i] = ::fileno(stream.m_pFile);
            if (streams[i] < 0)
            {
                outError = EBADF;
                return false;
            }
        }
    }
    pid_t pid = -1;
    if (!LaunchChild(setup, streams, pid, outError))
        return false;
    outChild = pid;
    return true;
}

qEPlatformChildWait WaitPlatformChild(qTPlatformChild child, i64 timeLimitMicroseconds, i32& outExitCode)
{
    const pid_t pid = pid_t(child);
    if (pid <= 0)
        return qEPlatformChildWait::Failed;
    int status = 0;
    if (timeLimitMicroseconds < 0)
    {
        if (!ReapBlocking(pid, status))
            return qEPlatformChildWait::Failed;
        outExitCode = ExitCodeOf(status);
        return qEPlatformChildWait::Ended;
    }
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::microseconds(timeLimitMicroseconds);
    const int processFd = OpenProcessFd(pid);
    qEPlatformChildWait result = qEPlatformChildWait::Running;
    for (;;)
    {
        const int reaped = TryReap(pid, status);
        if (reaped != 0)
        {
            result = reaped > 0 ? qEPlatformChildWait::Ended : qEPlatformChildWait::Failed;
            break;
        }
        const i64 left = MicrosecondsLeft(deadline);
        if (left == 0)
            break;
        pollfd fd{processFd, POLLIN, 0};
        WaitForEvents(&fd, processFd >= 0 ? 1 : 0, processFd >= 0, left);
    }
    if (processFd >= 0)
        ::close(processFd);
    if (result == qEPlatformChildWait::Ended)
        outExitCode = ExitCodeOf(status);
    return result;
}

bool KillPlatformChild(qTPlatformChild child, i32& outExitCode)
{
    const pid_t pid = pid_t(child);
    if (pid <= 0)
        return false;
    // An unreaped child keeps its id, so the signal cannot reach another process.
    ::kill(pid, SIGKILL);
    int status = 0;
    if (!ReapBlocking(pid, status))
        return false;
    outExitCode = ExitCodeOf(status);
    return true;
}

void ReleasePlatformChild(qTPlatformChild child)
{
    const pid_t pid = pid_t(child);
    if (pid <= 0)
        return;
    try
    {
        std::thread([pid] {
            int status = 0;
            ReapBlocking(pid, status);
        }).detach();
    }
    catch (...)
    {
        // Without a thread to reap it the child stays a zombie until the program ends.
    }
}

qEPlatformRunResult RunPlatformChild(const qSPlatformChildSetup& setup, i64 timeLimitMicroseconds,
                                     i32& outExitCode, i32& outError, std::string& outStdout,
                                     std::string& outStderr)
{
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
    {
        outError = errno;
        CloseFd(outPipe[0]);
        CloseFd(outPipe[1]);
        return qEPlatformRunResult::NotStarted;
    }
    int streams[3] = {kStreamCaller, outPipe[1], errPipe[1]};
    const qSPlatformChildStream& input = setup.m_aStreams[0];
    if (input.m_eKind == qEPlatformChildStream::Null)
        streams[0] = kStreamNull;
    else if (input.m_eKind == qEPlatformChildStream::File)
        streams[0] = input.m_pFile ? ::fileno(input.m_pFile) : kStreamNull;
    pid_t pid = -1;
    const bool started = LaunchChild(setup, streams, pid, outError);
    CloseFd(outPipe[1]);
    CloseFd(errPipe[1]);
    if (!started)
    {
        CloseFd(outPipe[0]);
        CloseFd(errPipe[0]);
        return qEPlatformRunResult::NotStarted;
    }
    // Only the parent's ends: the child keeps blocking writes.
    for (int fd : {outPipe[0], errPipe[0]})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    const bool limited = timeLimitMicroseconds > 0;
    const SteadyClock::time_point deadline =
        SteadyClock::now() + std::chrono::microseconds(limited ? timeLimitMicroseconds : 0);
    const int processFd = OpenProcessFd(pid);
    int fds[2] = {outPipe[0], errPipe[0]};
    std::string* sinks[2] = {&outStdout, &outStderr};
    int status = 0;
    qEPlatformRunResult result = qEPlatformRunResult::Ended;
    for (;;)
    {
        for (int i = 0; i < 2; ++i)
            if (fds[i] >= 0)
                ReadAvailable(fds[i], *sinks[i]);
        const int reaped = TryReap(pid, status);
        if (reaped != 0)
        {
            if (reaped < 0)
            {
                outError = errno;
                result = qEPlatformRunResult::Lost;
            }
            // Whatever the child wrote before it ended is in the pipes now.
            for (int i = 0; i < 2; ++i)
                if (fds[i] >= 0)
                    ReadAvailable(fds[i], *sinks[i]);
            break;
        }
        const i64 left = limited ? MicrosecondsLeft(deadline) : -1;
        if (left == 0)
        {
            // A child left running past its limit would outlive the caller's interest in it.
            ::kill(pid, SIGKILL);
            ReapBlocking(pid, status);
            result = qEPlatformRunResult::TimedOut;
            break;
        }
        pollfd polls[3];
        nfds_t count = 0;
        for (int fd : fds)
            if (fd >= 0)
                polls[count++] = pollfd{fd, POLLIN, 0};
        if (processFd >= 0)
            polls[count++] = pollfd{processFd, POLLIN, 0};
        WaitForEvents(polls, count, processFd >= 0, left);
    }
    if (processFd >= 0)
        ::close(processFd);
    CloseFd(fds[0]);
    CloseFd(fds[1]);
    if (result == qEPlatformRunResult::Ended)
        outExitCode = ExitCodeOf(status);
    return result;
}
