// One hidden window with the shared OpenGL context for the whole test binary, made on first use
// and closed when the binary ends. GL tests run on an X display (Xvfb through CTest); elsewhere
// they are skipped with the reason. Images read back are at most 320 x 180 and checked by their
// properties; a failing check writes the image as PNG beside the test's output.
#pragma once

#include "platform/Types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct qSPlatformWindow;

// The test window, current; null when no context can be had (reason in outWhy).
qSPlatformWindow* GetGlTestWindow(std::string* outWhy = nullptr);

#define Q_REQUIRE_GL_CONTEXT()                                                                          \
    do                                                                                                  \
    {                                                                                                   \
        std::string why;                                                                                \
        if (!GetGlTestWindow(&why))                                                                     \
            GTEST_SKIP() << why;                                                                        \
    } while (false)

// RGBA rows, bottom row first (as glReadPixels gives them).
struct qSGlTestImage
{
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    std::vector<u8> m_vPixels;

    const u8* At(u32 x, u32 y) const { return &m_vPixels[(size_t(y) * m_uWidth + x) * 4]; }
};

// The current read framebuffer's colour (x, y from the bottom left).
qSGlTestImage ReadGlTestImage(u32 width, u32 height);
// Writes the image as <test name>.png into the test output folder (GTEST_OUTPUT's folder, else
// the working folder); answers the path.
std::string SaveGlTestImage(const qSGlTestImage& image);
