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
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        {
            outPath = candidate;
            return true;
        }
    }
    return false;
}
