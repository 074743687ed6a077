// Cascaded shadow controller settings: the cascade count is held to 0..4, update intervals below
// 1 are drawn every frame and reported, and everything written reads back.
#include "entity/graphics/EntityCpntShadowController.h"

#include "app/PerformanceProfile.h"
#include "game_framework/CheckReport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(CascadedShadowSettings, CascadeCountAndIntervalsAreHeldInRange)
{
    EnsureMetaStarted();
    qCEntityCpntCascadedShadowControllerSettings settings;
    for (const auto& [stored, used] : {std::pair{7, 4}, std::pair{-1, 0}, std::pair{0, 0}, std::pair{3, 3}})
    {
        settings.m_oCascadeCount.SetAll(stored);
        EXPECT_EQ(settings.GetActiveCascadeCount(), used) << stored;
    }
    EXPECT_EQ(settings.m_aCascades[2].m_oEndDistance.Get(), 50.0f);

    settings.m_aCascades[2].m_oUpdateInterval.SetAll(0);
    EXPECT_EQ(settings.m_aCascades[2].GetUpdateInterval(), 1);
    qCCheckReport report;
    settings.Check(0, report, nullptr);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    EXPECT_NE(report.GetEntry(0)->m_sMessage.IndexOf("cascade 2"_qs), -1);

    settings.m_aCascades[1].m_oEndDistance.GetForProfile(GetPerformanceProfile()) = 40.0f;
    settings.m_uShadowMapMultiplier = 2;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&settings, "Root"));
    qCEntityCpntCascadedShadowControllerSettings read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_uShadowMapMultiplier, 2u);
    EXPECT_EQ(read.m_aCascades[1].m_oEndDistance.Get(), 40.0f);
    EXPECT_EQ(read.m_aCascades[2].m_oUpdateInterval.Get(), 0);
}
} // namespace
