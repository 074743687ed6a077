// What the tests of the desktop-facing files services (save dialog, user folders, documents, tool
// files, output files) share: environment variables and the headless switch set for one test, a
// fresh folder (its real path, links resolved) per test, and stand-in desktop programs (small
// shell scripts put first on PATH) that record how they were called.
#pragma once

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "kernel/system/Process.h"
#include "kernel/files/File.h"
#include "platform/EnvironmentTestSupport.h"

inline std::string DesktopStr(const qCTStringRef<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

class ScopedHeadless
{
public:
    explicit ScopedHeadless(bool headless) : m_bOld(IsHeadless()) { SetHeadless(headless); }
    ~ScopedHeadless() { SetHeadless(m_bOld); }

private:
    bool m_bOld;
};

// A fresh folder under /tmp: m_Posix is its real POSIX path, m_Root its engine path with a
// trailing backslash.
class DesktopFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qDesktopTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        char real[PATH_MAX];
        ASSERT_NE(::realpath(pattern, real), nullptr);
        m_Posix = real;
        m_Root = FromPosixPath(real);
        m_Root.AppendChar('\\');
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(m_Posix, error);
    }
    std::string Engine(const char* relative) const { return DesktopStr(m_Root) + relative; }

    std::string m_Posix;
    qCTString<qChar> m_Root;
};

// The whole content of a POSIX file; "<missing>" when it cannot be read.
inline std::string ReadPosixFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Programs started without waiting leave their traces later: waits at most seconds for path.
inline bool WaitForPosixFile(const std::string& path, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!std::filesystem::exists(path))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Writes an executable shell script named name into folder (made when missing); body follows the
// "#!/bin/sh" line.
inline void WriteStandInProgram(const std::string& folder, const char* name, const std::string& body)
{
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// PATH for one test: folder only, then the system folders the stand-ins' commands need.
class ScopedProgramPath : public ScopedEnv
{
public:
    explicit ScopedProgramPath(const std::string& folder) : ScopedEnv("PATH", (folder + ":/usr/bin:/bin").c_str()) {}
};
