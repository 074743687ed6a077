// Screen captures as BMP files. Under a virtual X display (CTest screen_capture_xvfb) the whole
// screen is written; without a display, or headless, nothing is written and the file is named in
// the log.
#include "kernel/files/DesktopTestSupport.h"
#include "kernel/system/Crash.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
u32 U32At(const std::string& bytes, size_t at)
{
    u32 value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

u16 U16At(const std::string& bytes, size_t at)
{
    u16 value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

class ScreenCapture : public DesktopFolderFixture
{
};

TEST_F(ScreenCapture, WithoutADisplayOrHeadlessNothingIsWritten)
{
    const std::string path = m_Posix + "/screen.bmp";
    {
        ScopedEnv display("DISPLAY", nullptr);
        ScopedHeadless windowed(false);
        CLogCapture log;
        EXPECT_FALSE(CaptureScreenToBitmap(FromPosixPath(path.c_str())));
        EXPECT_TRUE(log.Contains("screen.bmp"));
    }
    {
        ScopedHeadless headless(true);
        CLogCapture log;
        EXPECT_FALSE(CaptureScreenToBitmap(FromPosixPath(path.c_str())));
        EXPECT_TRUE(log.Contains("screen.bmp"));
    }
    EXPECT_EQ(ReadPosixFile(path), "<missing>");
}

// The virtual display of screen_capture_xvfb is 1280 x 720 at 24 bits.
TEST_F(ScreenCapture, TheRootWindowIsWrittenAsABottomUp24BitBitmap)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (run by screen_capture_xvfb)";
    ScopedHeadless windowed(false);
    const std::string path = m_Posix + "/screen.bmp";
    ASSERT_TRUE(CaptureScreenToBitmap(FromPosixPath(path.c_str())));
    const std::string bytes = ReadPosixFile(path);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(U32At(bytes, 10), 54u);
    EXPECT_EQ(U32At(bytes, 14), 40u);
    const u32 width = U32At(bytes, 18);
    const u32 height = U32At(bytes, 22);
    EXPECT_GT(width, 0u);
    EXPECT_GT(height, 0u);
    EXPECT_EQ(U16At(bytes, 26), 1u);
    EXPECT_EQ(U16At(bytes, 28), 24u);
    EXPECT_EQ(U32At(bytes, 30), 0u);
    const u32 stride = (width * 3 + 3) & ~3u;
    EXPECT_EQ(bytes.size(), 54u + size_t(stride) * height);
    if (const char* expected = std::getenv("Q_EXPECT_SCREEN"))
    {
        EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), expected);
    }
}
} // namespace
