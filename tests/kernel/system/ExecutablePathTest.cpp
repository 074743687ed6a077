#include "kernel/system/ExecutablePath.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Narrow(const qCTString<qChar>& s)
{
    return std::string(s.CStr(), s.GetLength());
}
} // namespace

TEST(ExecutablePathTest, PathAndFolderInEngineForm)
{
    qCTString<qChar> path;
    GetExecutablePath(path);
    const std::string p = Narrow(path);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0], '\\');
    EXPECT_EQ(p.find('/'), std::string::npos);
    EXPECT_NE(p.find("test_kernel"), std::string::npos);

    qCTString<qChar> folder("x");
    AppendExecutableFolder(folder);
    const std::string f = Narrow(folder);
    EXPECT_EQ(f.back(), '\\');
    EXPECT_EQ(p.rfind(f.substr(1), 0), 0u);
    EXPECT_EQ(p.find('\\', f.size() - 1), std::string::npos);
}
