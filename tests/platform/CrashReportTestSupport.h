// A private crash-report root for one test, the report folders found in it, and how a crashed
// child process may end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>

class CCrashReportRoot
{
public:
    CCrashReportRoot()
    {
        char pattern[] = "/tmp/qCrashReportTestXXXXXX";
        if (::mkdtemp(pattern))
            m_sPath = pattern;
    }
    ~CCrashReportRoot()
    {
        std::error_code error;
        if (!m_sPath.empty())
            std::filesystem::remove_all(m_sPath, error);
    }
    CCrashReportRoot(const CCrashReportRoot&) = delete;
    CCrashReportRoot& operator=(const CCrashReportRoot&) = delete;

    const std::string& Path() const { return m_sPath; }

    // The names of the report folders, sorted.
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_sPath, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A file of a report folder, or "<missing>".
    std::string Read(const std::string& report, const std::string& name) const
    {
        std::ifstream in(m_sPath + "/" + report + "/" + name, std::ios::binary);
        if (!in)
            return "<missing>";
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_sPath;
};

// The crashed child ended abnormally: killed by a signal, or (when the address sanitizer's own
// handler takes the fault after the report was written) exited with a failure code.
inline bool EndedAbnormally(int status)
{
    return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

// Death tests that leave files behind run in a forked child, so that the child writes where the
// parent looks (the thread-safe style would run the test again from its start in a new process).
class CForkedDeathTests
{
public:
    CForkedDeathTests() : m_sPrevious(GTEST_FLAG_GET(death_test_style)) { GTEST_FLAG_SET(death_test_style, "fast"); }
    ~CForkedDeathTests() { GTEST_FLAG_SET(death_test_style, m_sPrevious); }
    CForkedDeathTests(const CForkedDeathTests&) = delete;
    CForkedDeathTests& operator=(const CForkedDeathTests&) = delete;

private:
    std::string m_sPrevious;
};
