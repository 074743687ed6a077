// The tutorial controller and game UI component settings in level files: every stored layout
// written and read back in both formats, the members a layout lacks keeping their defaults; and
// the level loaders' fuzz seeds of them.
#include "entity/EntitySpawnerGo.h"
#include "game/screens/TkGameUi.h"
#include "game/screens/TkTutorialController.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaTestSupport.h"

#include "game/player/TkLevelReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace
{
// The writer and the read-back check both take their classes from this one table, so they cover
// the same set in the same order. The array is static, which keeps the returned pointer valid
// after the call; the length goes out through count.
const qIMetaClass* const* ScreenCpntClasses(u32& count)
{
    static const qIMetaClass* const classes[] = {
        qCTkEntityCpntTutorialControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntGameUiSettings::GetStaticMetaClass(),
    };
    count = u32(std::size(classes));
    return classes;
}

// The larger of the two newest minors, so a loop up to it reaches the newest layout of both
// classes. The class with fewer layouts just repeats its newest one in the last rounds.
constexpr u32 kNewestLevelsMinor =
    std::max<u32>(qCTkEntityCpntTutorialControllerSettings::kVersionMinor, qCTkEntityCpntGameUiSettings::kVersionMinor);

// Finds the component through its spawner, which must carry the class's name as
// WriteScreenCpntLevels sets it. Gives null when no such spawner is in the level. The cast is
// valid because the settings are looked up by the same class T.
template <class T>
T* CpntOf(qCGameLevel& level)
{
    auto* spawner = level.FindGo<qCEntitySpawnerGo>(T::GetStaticMetaClass()->GetName());
    return spawner ? static_cast<T*>(spawner->GetSettings().FindCpntSettings(0, T::GetStaticMetaClass(), false))
                   : nullptr;
}

// Both components with every member away from its default, written at 1.<minor> (each class at
// most its own newest).
void WriteScreenCpntLevels(const std::string& base, u32 minor)
{
    qCGameLevel level;
    u32 count = 0;
    const qIMetaClass* const* classes = ScreenCpntClasses(count);
    for (u32 i = 0; i < count; ++i)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(classes[i]->GetName());
        // A failing ASSERT_ leaves through a plain return, so a helper that uses it has to return
        // void.
        ASSERT_NE(spawner->GetSettings().CreateCpntSettings(classes[i]), nullptr) << classes[i]->GetName().CStr();
        level.AddGameObject(spawner);
    }
    auto* tutorial = CpntOf<qCTkEntityCpntTutorialControllerSettings>(level);
    tutorial->m_lsTutorialText.Set("Texts"_qs, "Tutorials.csv"_qs, "TUTO_Jump"_qs);
    tutorial->m_uTutorialSlot = 1;
    auto* ui = CpntOf<qCTkEntityCpntGameUiSettings>(level);
    ui->m_bHideOffScreen = true;
    ui->m_v3ScreenTestOffset = qCVec3(0.5f, 1.5f, -2.0f);
    ui->m_fScreenTestMargin = 0.25f;
    // The entries differ in window name and in the loop flag, true for LABEL and false for the
    // other, so the reader can tell whether both came back and in which order.
    for (const char* window : {"", "LABEL"})
    {
        qCTkGameUiCpntAnimationEntrySettings* entry = ui->m_vAnimationEntries.AppendDefault();
        entry->m_sWindowName = qCTString<>(window);
        entry->m_sAnimationName = "Bouncy"_qs;
        entry->m_bLoop = *window != 0;
    }
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    // Has to be a named local: it stays in force until the function ends, so both writes below
    // store the older layout. A temporary would be gone before the first write.
    const CMetaOlderVersions older(classes, count, minor);
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links));
}

TEST(TkScreenCpntLevels, EveryLayoutReadsBackInBothFormats)
{
    EnsureMetaStarted();
    const std::string base = ::testing::TempDir() + "Screen_Cpnt_Settings";
    // Counts up to and including the newest minor, so the current layout is tested too. Each round
    // overwrites the same two files, and one clean-up after the loop is enough.
    for (u32 minor = 0; minor <= kNewestLevelsMinor; ++minor)
    {
        WriteScreenCpntLevels(base, minor);
        for (bool binary : {false, true})
        {
            // The checks below run once per version and format; the trace, for example "binary
            // 1.2", tells which round a failure belongs to.
            SCOPED_TRACE(std::string(binary ? "binary 1." : "text 1.") + std::to_string(minor));
            qCGameLevel read;
            ASSERT_TRUE(TkReadLevelBack(read, base, binary));
            u32 count = 0;
            const qIMetaClass* const* classes = ScreenCpntClasses(count);
            TkExpectSpawnersHoldTheirClasses(read, classes, count);

            const auto* tutorial = CpntOf<qCTkEntityCpntTutorialControllerSettings>(read);
            ASSERT_NE(tutorial, nullptr);
            qCLocalSentence text;
            text.Set("Texts"_qs, "Tutorials.csv"_qs, "TUTO_Jump"_qs);
            EXPECT_TRUE(tutorial->m_lsTutorialText == text);
            // The slot is stored from minor 1 on. At minor 0 the written 1 is lost and the default
            // 0 must remain.
            EXPECT_EQ(tutorial->m_uTutorialSlot, minor >= 1 ? 1u : 0u);

            const auto* ui = CpntOf<qCTkEntityCpntGameUiSettings>(read);
            ASSERT_NE(ui, nullptr);
            // Each member is expected from the minor that first stores it. At minor 2, for
            // example, the flag is true, the offset's z is -2 and the margin is 0.25, but there
            // are still no animation entries.
            EXPECT_EQ(ui->m_bHideOffScreen, minor >= 1);
            EXPECT_FLOAT_EQ(ui->m_v3ScreenTestOffset.m_fZ, minor >= 2 ? -2.0f : 0.0f);
            EXPECT_FLOAT_EQ(ui->m_fScreenTestMargin, minor >= 2 ? 0.25f : 0.0f);
            // Fatal on a wrong count, because the lines below index entries 0 and 1.
            ASSERT_EQ(ui->m_vAnimationEntries.GetCount(), minor >= 3 ? 2u : 0u);
            if (minor >= 3)
            {
                EXPECT_STREQ(ui->m_vAnimationEntries[1].m_sWindowName.CStr(), "LABEL");
                EXPECT_TRUE(ui->m_vAnimationEntries[1].m_bLoop);
                EXPECT_FALSE(ui->m_vAnimationEntries[0].m_bLoop);
            }
        }
    }
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Screen_Cpnt_Settings_1_<minor> for every stored layout.
TEST(TkScreenCpntLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Ends the run before a file is written when the variable is unset; building a std::string
    // from a null pointer would be undefined.
    ASSERT_NE(dir, nullptr);
    for (u32 minor = 0; minor <= kNewestLevelsMinor; ++minor)
    {
        const std::string name = "/Screen_Cpnt_Settings_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz" + name;
        WriteScreenCpntLevels(text, minor);
        WriteScreenCpntLevels(binary, minor);
        // The writer makes both formats for each base name, so the one that is foreign to each
        // corpus is deleted: the text corpus keeps its .level.ot files, the binary corpus its
        // .level.ob files.
        std::remove((text + ".level.ob").c_str());
        std::remove((binary + ".level.ot").c_str());
    }
}
} // namespace
