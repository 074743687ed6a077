/*
 * Checks the start-up helpers around a GL context: recognising a command line switch, wording the
 * message for a context that is too old, and reading limits into a caps structure. The first two
 * tests work on plain strings, while the last one reads the current context.
 */
#include "render/gl/GlContextCaps.h"
#include "render/gl/GlTestSupport.h"

TEST(GlContextCaps, GpuTimingSwitch)
{
    // An empty value after the equals sign still counts as on, but a longer word sharing the
    // prefix does not.
    const struct
    {
        const char* m_pArgument;
        bool m_bOn;
    } cases[] = {{"-gputiming", true}, {"-gputiming=1", true}, {"-gputiming=", true},
                 {"-gputimingx", false}, {"-gputimin", false}, {"gputiming", false}, {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsGpuTimingArgument(c.m_pArgument), c.m_bOn) << (c.m_pArgument ? c.m_pArgument : "(null)");
}

TEST(GlContextCaps, OutdatedMessageNamesTheContext)
{
    EXPECT_EQ(FormatOutdatedGlMessage("2.1 Mesa", "Mesa/X.org", "llvmpipe"),
              "Your OpenGl version appears to be lower than 3.0.\nDetected OpenGl:\n    Version:  2.1 Mesa\n"
              "    Vendor:   Mesa/X.org\n    Renderer: llvmpipe\nPlease update your graphic drivers.");
}

TEST(GlContextCapsGl, ReadsTheContext)
{
    Q_REQUIRE_GL_CONTEXT();
    qSGlContextCaps caps;
    ReadGlContextCaps(caps);
    EXPECT_GE(caps.m_iMajorVersion, 3);
    EXPECT_FALSE(caps.m_sRenderer.IsEmpty());
    EXPECT_FALSE(caps.m_sVersion.IsEmpty());
    EXPECT_GE(caps.m_iTextureSizeLimit, 2048);
    EXPECT_EQ(caps.m_iMaxTextureSize, caps.m_iTextureSizeLimit);
    EXPECT_GT(caps.m_iMaxCombinedTextureUnits, 0);
    // 1.0 means plain isotropic filtering.
    EXPECT_GE(caps.m_fMaxAnisotropy, 1.0f);
}
