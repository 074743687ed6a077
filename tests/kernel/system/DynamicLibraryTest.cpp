/*
 * Checks loading of shared libraries by name, the refusal of relative paths and the choice of a
 * search folder, with the log captured to tell silent failures from reported ones.
 */
#include "kernel/system/DynamicLibrary.h"

#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

TEST(DynamicLibraryTest, NamesPathsAndRefusals)
{
    CLogCapture capture;
    void* handle = nullptr;
    ASSERT_TRUE(LoadDynamicLibrary("libm.so.6", handle));
    FreeDynamicLibrary(handle);
    EXPECT_TRUE(CanLoadLibrary("libm.so.6"));
    EXPECT_FALSE(CanLoadLibrary("libqNoSuchLibrary.so"));
    // Absent libraries are an answer: nothing is reported.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();

    // Relative paths, in either form, are refused and reported.
    EXPECT_FALSE(LoadDynamicLibrary("plugins\\libm.so.6", handle));
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(LoadDynamicLibrary("./libm.so.6", handle));
    // One line for each refused load; the earlier failed lookup added none.
    EXPECT_EQ(capture.Lines().size(), 2u) << capture.Text();
    EXPECT_TRUE(capture.Contains({"plugins\\libm.so.6", "relative"}, qSLogLevel::Warn)) << capture.Text();

    EXPECT_FALSE(SetLibrarySearchFolder("relative\\folder"));
    // A leading backslash makes the path absolute in the engine's form, and null is accepted as
    // well, unlike a relative folder.
    EXPECT_TRUE(SetLibrarySearchFolder("\\tmp"));
    EXPECT_TRUE(SetLibrarySearchFolder(nullptr));
    EXPECT_FALSE(MakeProcessDpiAware());
}
