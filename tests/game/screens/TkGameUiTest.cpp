#include "game/screens/TkGameUi.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The game UI component's settings: every stored version reads back, the members a version lacks
// keeping their defaults, the animation entries in order.
TEST(TkGameUi, SettingsOfEachVersionReadBack)
{
    EnsureMetaStarted();
    qCTkEntityCpntGameUiSettings written;
    written.m_bHideOffScreen = true;
    written.m_v3ScreenTestOffset = qCVec3(0.0f, 1.5f, 0.0f);
    written.m_fScreenTestMargin = 1.0f;
    for (const char* window : {"", "LABEL"})
    {
        qCTkGameUiCpntAnimationEntrySettings* entry = written.m_vAnimationEntries.AppendDefault();
        entry->m_sWindowName = qCTString<>(window);
        entry->m_sAnimationName = "Bouncy"_qs;
        entry->m_bLoop = *window != 0;
    }
    const std::string text = SaveToText(written);
    for (const char* version : {"1.0", "1.1", "1.2", "1.3"})
    {
        std::string stored = text;
        ASSERT_TRUE(SetRecordedVersion(stored, "qCTkEntityCpntGameUiSettings", version)) << version;
        qCTkEntityCpntGameUiSettings read;
        ASSERT_TRUE(LoadFromText(stored, read)) << version << stored;
        const int minor = version[2] - '0';
        EXPECT_EQ(read.m_bHideOffScreen, minor >= 1) << version;
        EXPECT_FLOAT_EQ(read.m_fScreenTestMargin, minor >= 2 ? 1.0f : 0.0f) << version;
        EXPECT_FLOAT_EQ(read.m_v3ScreenTestOffset.m_fY, minor >= 2 ? 1.5f : 0.0f) << version;
        ASSERT_EQ(read.m_vAnimationEntries.GetCount(), minor >= 3 ? 2u : 0u) << version;
        if (minor >= 3)
        {
            EXPECT_TRUE(read.m_vAnimationEntries[0].m_sWindowName.IsEmpty());
            EXPECT_STREQ(read.m_vAnimationEntries[1].m_sWindowName.CStr(), "LABEL");
            EXPECT_TRUE(read.m_vAnimationEntries[1].m_bLoop);
        }
    }
}
