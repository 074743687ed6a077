// What the tests of the desktop-facing files services (save dialog, user folders, documents, tool
// files) share: environment variables and the headless switch set for one test, and a fresh folder
// (its real path, links resolved) per test.
#pragma once

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "kernel/system/Process.h"
#include "kernel/files/File.h"

inline std::string DesktopStr(const qCTStringRef<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = ::getenv(name))
            m_Old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_Old)
            ::setenv(m_Name.c_str(), m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};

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
