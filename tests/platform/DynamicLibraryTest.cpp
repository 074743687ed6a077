/*
 * Checks how a shared library is picked from the name given: a bare name, an absolute path, a
 * relative path or nothing. The real maths library serves as the sample, because the running
 * process can be asked for its path. A copy of it under a name unknown to the system tells the
 * search folder apart from the system's loader. The search folder outlives the call that sets it,
 * so the test resets it before it deletes the folder.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{
// The C library's maths part, loaded with every program.
std::string MathLibraryPath()
{
    Dl_info info{};
    // The typed pointer selects the double overload of std::cos; a bare &std::cos would be
    // ambiguous.
    double (*cosine)(double) = &std::cos;
    // dladdr maps an address back to the loaded file that holds it and returns 0 when none does.
    if (dladdr(reinterpret_cast<void*>(cosine), &info) == 0 || !info.dli_fname)
        return std::string();
    return info.dli_fname;
}
} // namespace

TEST(PlatformDynamicLibrary, BareNamesPathsAndTheSearchFolder)
{
    void* handle = nullptr;
    EXPECT_EQ(LoadPlatformLibrary("libm.so.6", handle), qEPlatformLibraryResult::Loaded);
    EXPECT_NE(handle, nullptr);
    FreePlatformLibrary(handle);

    const std::string math = MathLibraryPath();
    ASSERT_FALSE(math.empty());
    ASSERT_EQ(math[0], '/');
    EXPECT_EQ(LoadPlatformLibrary(math.c_str(), handle), qEPlatformLibraryResult::Loaded);
    FreePlatformLibrary(handle);

    // What a relative path names would depend on the working folder.
    EXPECT_EQ(LoadPlatformLibrary("lib/libm.so.6", handle), qEPlatformLibraryResult::Refused);
    EXPECT_EQ(handle, nullptr);
    EXPECT_NE(GetPlatformLibraryError().find("absolute"), std::string::npos);
    EXPECT_EQ(LoadPlatformLibrary("libqNoSuchLibrary.so", handle), qEPlatformLibraryResult::NotFound);
    EXPECT_NE(GetPlatformLibraryError().find("libqNoSuchLibrary.so"), std::string::npos);
    EXPECT_EQ(LoadPlatformLibrary("", handle), qEPlatformLibraryResult::NotFound);
    EXPECT_EQ(LoadPlatformLibrary(nullptr, handle), qEPlatformLibraryResult::NotFound);
    FreePlatformLibrary(nullptr);

    // A bare name is found in the search folder first.
    char pattern[] = "/tmp/qLibrariesXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    std::filesystem::copy_file(math, folder + "/libqCopiedMath.so");
    // The same name fails here and loads once the folder is set, so the folder must have supplied
    // it.
    EXPECT_EQ(LoadPlatformLibrary("libqCopiedMath.so", handle), qEPlatformLibraryResult::NotFound);
    EXPECT_FALSE(SetPlatformLibraryFolder("relative/folder"));
    EXPECT_FALSE(SetPlatformLibraryFolder((folder + "/missing").c_str()));
    ASSERT_TRUE(SetPlatformLibraryFolder((folder + "/").c_str()));
    EXPECT_EQ(LoadPlatformLibrary("libqCopiedMath.so", handle), qEPlatformLibraryResult::Loaded);
    FreePlatformLibrary(handle);
    // Names the folder lacks still go to the system's loader.
    EXPECT_EQ(LoadPlatformLibrary("libm.so.6", handle), qEPlatformLibraryResult::Loaded);
    FreePlatformLibrary(handle);
    EXPECT_TRUE(SetPlatformLibraryFolder(nullptr));
    std::filesystem::remove_all(folder);
}
