/*
 * Writes a small text file with a marked block, replaces the block's content and reads the file
 * back to prove that the markers and the lines around them survive.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/files/File.h"
#include "kernel/files/ToolFiles.h"
#include "kernel/files/DesktopTestSupport.h"

namespace
{
using ToolFilesTest = DesktopFolderFixture;

TEST_F(ToolFilesTest, NamedBlocksAndHintFile)
{
    const qCTString<qChar> path(Engine("tool.h").c_str());
    ASSERT_TRUE(WriteTextFile(path, "head\r\n// MacrosStart\r\nold\r\n// MacrosEnd\r\ntail\r\n"_qs));
    // The name is the markers' common prefix; the file's lines add Start and End to it.
    EXPECT_TRUE(ReplaceNamedBlockInFile(path, "// Macros"_qs, "#define A 1\r\n"_qs, ""_qs, false));
    qCTString<qChar> text;
    ASSERT_TRUE(ReadTextFile(path, text));
    EXPECT_EQ(DesktopStr(text), "head\r\n// MacrosStart\r\n#define A 1\r\n// MacrosEnd\r\ntail\r\n");

    EXPECT_FALSE(UpdateIdeHintFile("Macros"_qs, "#define A 1\r\n"_qs));
}
} // namespace
