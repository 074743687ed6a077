// The game's texture size rules: powers of two where the rule applies, multiples of 4 always.
#include "game/core/TkSceneChecks.h"
#include "game_framework/CheckReport.h"
#include "meta/MetaTestSupport.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <string>

TEST(TkSceneChecksTest, TextureSizesWarnByRule)
{
    EnsureMetaStarted();
    struct Case
    {
        u32 m_uWidth, m_uHeight;
        bool m_bPowerOfTwoRule;
        bool m_bPowerOfTwoWarning, m_bDxtWarning;
    };
    const Case cases[] = {
        // 100 is a multiple of 4: only its power-of-two rule can fail.
        {256, 128, true, false, false}, {100, 100, true, true, false}, {102, 100, true, true, true},
        {256, 100, true, true, false},  {0, 64, true, true, false},    {102, 100, false, false, true},
        {6, 8, false, false, true},
    };
    for (const Case& c : cases)
    {
        qCTexture texture;
        texture.SetSizeOnly(qCUInt2(c.m_uWidth, c.m_uHeight));
        qCCheckReport report;
        CheckTkTextureSize(texture, c.m_bPowerOfTwoRule, report);
        const std::string label = std::to_string(c.m_uWidth) + "x" + std::to_string(c.m_uHeight);
        ASSERT_EQ(report.GetCount(qSCheckSeverity::Warn), u32(c.m_bPowerOfTwoWarning) + u32(c.m_bDxtWarning)) << label;
        EXPECT_EQ(report.GetEntryCount(), report.GetCount(qSCheckSeverity::Warn)) << "warnings only";
        u32 entry = 0;
        if (c.m_bPowerOfTwoWarning)
        {
            const std::string text = report.GetEntry(entry++)->m_sMessage.GetData();
            EXPECT_NE(text.find("should preferably be powers of 2. Instead : " + std::to_string(c.m_uWidth) + "," +
                                std::to_string(c.m_uHeight) + "."),
                      std::string::npos)
                << text;
        }
        if (c.m_bDxtWarning)
        {
            const std::string text = report.GetEntry(entry)->m_sMessage.GetData();
            EXPECT_NE(text.find("multiples of 4 for DXT compression. Instead : " + std::to_string(c.m_uWidth) + ", " +
                                std::to_string(c.m_uHeight) + "."),
                      std::string::npos)
                << text;
        }
    }
}
