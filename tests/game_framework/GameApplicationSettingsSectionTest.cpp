/*
 * Checks the game section of the application settings: its defaults, its text form, how older
 * versions of that text are read, and the hook that adds the section at start. The storage tests
 * share Fill, which gives each field a value different from its default, so a field that was not
 * stored or read shows up. Older files are imitated by saving a current section and editing the
 * text. The hook test works on the global settings object and must put its lists back.
 */
#include "game_framework/GameApplicationSettingsSection.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class GameSectionTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }

    // A section unlike the defaults in every field.
    static void Fill(qCGameApplicationSettingsSection& section)
    {
        section.m_sName = "Game"_qs;
        section.m_fDefaultCameraFov = 0.5f;
        // Each profile gets its own number, 100 for the first, 101 for the next, so profiles that
        // were swapped or merged would be noticed.
        for (u32 i = 0; i < kPerformanceProfileCount; ++i)
            section.m_oSectorEntityBudget.GetForProfile(i) = 100 + i;
        section.m_oSectorEntityBudget.m_eMode = qSPerformanceProfileMode::Tiers;
        section.m_bMultithreadedAnimation = true;
        section.m_uAnimationBatchSize = 12;
    }
};
} // namespace

TEST_F(GameSectionTest, ADefaultSectionGivesSeventyDegreesAndNoSpawnBudget)
{
    qIMetaClass* meta = qCGameApplicationSettingsSection::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetLabel().CStr(), "Game");
    EXPECT_EQ(meta->GetVersion().m_u16Minor, 3);
    // Memory and object are separate steps here: Allocate then Construct, and at the end Destruct
    // then Free, in exactly the reverse order.
    auto* section = static_cast<qCGameApplicationSettingsSection*>(meta->Allocate());
    ASSERT_TRUE(meta->Construct(section));
    // The field holds radians. 70 degrees is about 1.2217, and the tolerance absorbs the rounding
    // of a 32-bit float.
    EXPECT_NEAR(section->m_fDefaultCameraFov * 180.0 / M_PI, 70.0, 1e-4);
    EXPECT_EQ(section->m_oSectorEntityBudget.m_eMode, u32(qSPerformanceProfileMode::Single));
    for (u32 i = 0; i < kPerformanceProfileCount; ++i)
        EXPECT_EQ(section->m_oSectorEntityBudget.GetForProfile(i), 0u);
    EXPECT_FALSE(section->m_bMultithreadedAnimation);
    EXPECT_EQ(section->m_uAnimationBatchSize, 30u);
    meta->Destruct(section);
    meta->Free(section);
}

TEST_F(GameSectionTest, EveryFieldSurvivesTheTextForm)
{
    qCGameApplicationSettingsSection written;
    Fill(written);
    const std::string text = SaveToText(written);
    // The budget is looked for by name alone because its value is a nested block; the plain fields
    // are matched with type letter and value.
    for (const char* line : {"f|m_fDefaultCameraFov=0.5", "m_oSectorEntityBudget=", "b|m_bMultithreadedAnimation=1",
                             "u|m_uAnimationBatchSize=12"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    qCGameApplicationSettingsSection read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_STREQ(read.m_sName.CStr(), "Game");
    EXPECT_EQ(read.m_fDefaultCameraFov, 0.5f);
    EXPECT_EQ(read.m_oSectorEntityBudget.m_eMode, u32(qSPerformanceProfileMode::Tiers));
    for (u32 i = 0; i < kPerformanceProfileCount; ++i)
        EXPECT_EQ(read.m_oSectorEntityBudget.GetForProfile(i), 100 + i);
    EXPECT_TRUE(read.m_bMultithreadedAnimation);
    EXPECT_EQ(read.m_uAnimationBatchSize, 12u);
}

TEST_F(GameSectionTest, OlderFilesReadWhatTheyHoldAndKeepTheRest)
{
    qCGameApplicationSettingsSection written;
    Fill(written);
    const std::string saved = SaveToText(written);
    const std::string sceneLines = "b|m_bMultithreadedAnimation=1\r\nu|m_uAnimationBatchSize=12\r\n";
    struct Case
    {
        const char* version;
        // False means the reader takes the default although the text still holds 0.5, which is
        // what a 1.0 file must give.
        bool fovKept;
        bool singleBudget; // the budget is one u32 for every profile
        bool sceneKept;
    };
    // The budget changes form between versions: 1.0 and 1.1 are read with the block of values per
    // profile, 1.2 with one number that has to reach every profile.
    const Case cases[] = {
        {"1.0", false, false, false},
        {"1.1", true, false, false},
        {"1.2", true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        std::string text = saved;
        ASSERT_TRUE(SetRecordedVersion(text, "qCGameApplicationSettingsSection", c.version));
        // The two lines are searched for with CRLF endings first and with LF if that finds
        // nothing, so the test does not depend on which one the writer uses.
        std::string lines = sceneLines;
        if (text.find(lines) == std::string::npos)
            ReplaceAllOf(lines, "\r\n", "\n");
        ASSERT_TRUE(ReplaceOnce(text, lines, ""));
        if (c.singleBudget)
        {
            // Cuts from the field name through the first closing brace, brace included, and puts a
            // single u32 in its place. If the name is not found, the search for the brace starts
            // at npos and also gives npos, so the one assertion covers both.
            const size_t begin = text.find("m_oSectorEntityBudget=");
            const size_t end = text.find('}', begin);
            ASSERT_NE(end, std::string::npos);
            text.replace(begin, end + 1 - begin, "u|m_oSectorEntityBudget=7");
        }
        qCGameApplicationSettingsSection read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_fDefaultCameraFov, c.fovKept ? 0.5f : qCGameApplicationSettingsSection::kDefaultFov);
        for (u32 i = 0; i < kPerformanceProfileCount; ++i)
            EXPECT_EQ(read.m_oSectorEntityBudget.GetForProfile(i), c.singleBudget ? 7u : 100 + i);
        // Both lines were cut from the text, so the defaults must remain, not the true and 12 that
        // Fill had set.
        EXPECT_FALSE(read.m_bMultithreadedAnimation);
        EXPECT_EQ(read.m_uAnimationBatchSize, 30u);
    }
}

TEST_F(GameSectionTest, TheStartHookAddsAGameSectionOnlyWhenTheSettingsLackOne)
{
    // The settings are one global object shared with other tests, so both lists are remembered
    // here and assigned back at the end.
    qCApplicationSettings saved(qGlApplicationSettings);
    qGlApplicationSettings.m_vuSectionIds.Clear();
    qGlApplicationSettings.m_vpSections.Clear();
    CreateGameSectionHook(true);
    auto* section = qGlApplicationSettings.FindSection<qCGameApplicationSettingsSection>();
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->m_sName.CStr(), "Game");
    // A value other than the default 30 marks this section. If a later hook call replaced it with
    // a new one, the 5 would be gone.
    section->m_uAnimationBatchSize = 5;
    CreateGameSectionHook(true);
    CreateGameSectionHook(false);
    EXPECT_EQ(qGlApplicationSettings.m_vpSections.GetCount(), 1u);
    EXPECT_EQ(qGlApplicationSettings.FindSection<qCGameApplicationSettingsSection>()->m_uAnimationBatchSize, 5u);
    // The hook's section is deleted while the list still holds its pointer; assigning the saved
    // list first would lose it.
    qGlApplicationSettings.DeleteAllSections();
    qGlApplicationSettings.m_vuSectionIds = saved.m_vuSectionIds;
    qGlApplicationSettings.m_vpSections = saved.m_vpSections;
}
