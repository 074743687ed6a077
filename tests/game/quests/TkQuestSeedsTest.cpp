// Levels holding one spawner per quest, hint, difficulty, platform, interactible and collectible
// settings class, written in both
// level formats at every stored layout: they read back, and they seed the level fuzz corpora.
#include "TkQuestTestSupport.h"

#include "game/level_mechanics/TkInteractible.h"
#include "game/level_mechanics/TkPlatformController.h"
#include "game/progression/TkCollectible.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestHint.h"
#include "game/quests/TkDifficulty.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "meta/MetaTestSupport.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Builds one level in memory with ten named spawners, writes it as text and as binary at each
// stored layout, and checks what comes back. FillQuestSeedLevel fixes the names and values through
// AddQuestSeed, and WriteQuestSeedLevels writes that level with the classes of QuestSeedClasses
// held at a given minor. The read-back test and the disabled seed writer both drive this with
// minors from 0 to the constant below. A settings class added here needs an entry in the class
// table, a seed, and its name in the test's list.
constexpr u32 kQuestSeedNewestMinor = qCTkEntityCpntPlatformControllerSettings::kVersionMinor;

const qIMetaClass* const* QuestSeedClasses(u32& count)
{
    // Static because the caller keeps the returned pointer after this function ends. The table is
    // filled on the first call, which both tests make only after EnsureMetaStarted.
    static const qIMetaClass* classes[] = {
        qCTkEntityCpntQuestControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntQuestObjectiveSettings::GetStaticMetaClass(),
        qCTkEntityCpntQuestObjectiveListenerSettings::GetStaticMetaClass(),
        qCTkEntityCpntQuestObjectiveProgressionSettings::GetStaticMetaClass(),
        qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings::GetStaticMetaClass(),
        qCTkEntityCpntDifficultySelectorSettings::GetStaticMetaClass(),
        qCTkEntityCpntDifficultyBasedValueSettings::GetStaticMetaClass(),
        qCTkEntityCpntPlatformControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntQuestHintSettings::GetStaticMetaClass(),
        qCTkEntityCpntInteractibleSettings::GetStaticMetaClass(),
        qCTkEntityCpntCollectibleSettings::GetStaticMetaClass(),
    };
    // Taken from the array, so a new entry counts by itself. It gives 11 for ten spawners, since
    // the objective class is stored inside the quest controller.
    count = sizeof(classes) / sizeof(classes[0]);
    return classes;
}

// Gives the spawner and its single component the same name, then returns the settings already
// attached, so that callers fill in fields through the pointer afterwards. The read-back test
// relies on there being exactly one component per spawner.
template <class T>
T* AddQuestSeed(qCGameLevel& level, const char* name)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(spawner);
    auto* settings = new T();
    settings->m_oName.SetNameString(qCTString<qChar>(name));
    spawner->GetSettings().AddCpntSettings(settings);
    return settings;
}

void FillQuestSeedLevel(qCGameLevel& level)
{
    auto* quest = AddQuestSeed<qCTkEntityCpntQuestControllerSettings>(level, "SeedQuest");
    quest->m_uLevel = 3;
    quest->m_oNextQuest.m_oQuestName.SetNameString("SeedNext"_qs);
    // Created directly rather than with AddQuestSeed: an objective belongs to the controller's own
    // list, so it has no spawner to look up by name.
    auto* objective = new qCTkEntityCpntQuestObjectiveSettings();
    objective->m_sIdentifier = "collect"_qs;
    objective->m_uTargetCount = 3;
    objective->m_bTimed = true;
    quest->AddObjective(objective);
    auto* listener = AddQuestSeed<qCTkEntityCpntQuestObjectiveListenerSettings>(level, "SeedListener");
    listener->m_oObjective.m_oQuestName.SetNameString("SeedQuest"_qs);
    // Combines the quest's name with the identifier "collect" given to the objective above;
    // renaming either one means changing this text too.
    listener->m_oObjective.m_oObjectiveName.SetNameString("SeedQuest - collect"_qs);
    auto* progression = AddQuestSeed<qCTkEntityCpntQuestObjectiveProgressionSettings>(level, "SeedProgression");
    progression->m_oAmount.m_oDefault.SetInt(2);
    AddQuestSeed<qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings>(level, "SeedCheat");
    AddQuestSeed<qCTkEntityCpntDifficultySelectorSettings>(level, "SeedSelector");
    AddQuestSeed<qCTkEntityCpntDifficultyBasedValueSettings>(level, "SeedValue")->m_aoValues[1].SetFloat(2.0f);
    auto* platform = AddQuestSeed<qCTkEntityCpntPlatformControllerSettings>(level, "SeedPlatform");
    platform->m_eMovementMode = qCTkEntityCpntPlatformControllerSettings::Mode_CurveFollow;
    platform->m_v3Destination = qCVec3(1.0f, 2.0f, 3.0f);
    platform->m_oCurve.SetPath("level:SeedCurve"_qs);
    auto* hint = AddQuestSeed<qCTkEntityCpntQuestHintSettings>(level, "SeedHint");
    hint->m_oLevel.Set("Levels"_qs, "Game\\Seed.level.ot"_qs);
    hint->m_bOcclusionTest = true;
    hint->m_uPriority = 2;
    hint->m_eType = 3;
    auto* interactible = AddQuestSeed<qCTkEntityCpntInteractibleSettings>(level, "SeedInteractible");
    interactible->m_eInteractionType = 2;
    interactible->m_eInteractionMethod = 1;
    interactible->m_fDelay = 0.25f;
    TkPick(interactible->m_oOnInteractionCpnt, "SeedHint");
    auto* collectible = AddQuestSeed<qCTkEntityCpntCollectibleSettings>(level, "SeedCollectible");
    collectible->m_eCollectibleType = qCTkCollectibleSceneContext::Type_HardCurrency;
    collectible->m_eChapter = 2;
    collectible->m_oIdValue.m_oDefault.SetInt(7);
}

// Takes a path without extension and writes two files from it. A failed ASSERT_TRUE leaves only
// this function, so the calling test goes on to its next statement.
void WriteQuestSeedLevels(const std::string& base, u32 minor)
{
    qCGameLevel level;
    FillQuestSeedLevel(level);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    u32 count = 0;
    const qIMetaClass* const* classes = QuestSeedClasses(count);
    // The write calls take no version, so the minor reaches them only through this object. It must
    // be created before them and stay alive until both are done.
    const CMetaOlderVersions older(classes, count, minor);
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links));
}

// At each stored layout, both formats give back every settings class under its spawner.
TEST(TkQuestSettingsLevels, EveryLayoutReadsBackInBothFormats)
{
    EnsureMetaStarted();
    const std::string base = ::testing::TempDir() + "Quests_Settings";
    // These must match the names in FillQuestSeedLevel, as each one is looked up in the level read
    // back.
    const char* names[] = {"SeedQuest", "SeedListener", "SeedProgression",  "SeedCheat",      "SeedSelector",
                           "SeedValue", "SeedPlatform", "SeedHint", "SeedInteractible", "SeedCollectible"};
    // The upper bound comes from the platform controller class alone. Should another listed class
    // get a higher minor, the bound has to follow it for its newest layouts to be covered.
    for (u32 minor = 0; minor <= kQuestSeedNewestMinor; ++minor)
    {
        WriteQuestSeedLevels(base, minor);
        for (bool binary : {false, true})
        {
            SCOPED_TRACE(std::string(binary ? "binary 1." : "text 1.") + std::to_string(minor));
            // A new level for each read, so nothing found below can be left from the other format
            // or an earlier minor.
            qCGameLevel read;
            qCGameLevelIdentifier identifier;
            qCGameLevelLinks links;
            const std::string file = base + (binary ? ".level.ob" : ".level.ot");
            ASSERT_TRUE(binary ? ReadLevelBinaryFile(&read, file.c_str(), &identifier, &links)
                               : ReadLevelTextFile(&read, file.c_str(), &identifier, &links));
            for (const char* name : names)
            {
                auto* spawner = read.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name));
                ASSERT_NE(spawner, nullptr) << name;
                EXPECT_EQ(spawner->GetSettings().GetOwnCpnts().GetCount(), 1u) << name;
            }
            auto* quest = static_cast<qCTkEntityCpntQuestControllerSettings*>(
                read.FindGo<qCEntitySpawnerGo>("SeedQuest"_qs)->GetSettings().GetOwnCpnts()[0]);
            // Stops the test here when the list is empty, because the next line indexes its first
            // element.
            ASSERT_EQ(quest->m_vpObjectives.GetCount(), 1u);
            EXPECT_EQ(quest->m_vpObjectives[0]->m_uTargetCount, 3u);
            // Layouts below minor 4 do not bring the level back: at minor 3 the stored 3 reads as
            // 0, at minor 4 it reads as 3.
            EXPECT_EQ(quest->m_uLevel, minor >= 4 ? 3u : 0u);
            auto* collectible = static_cast<qCTkEntityCpntCollectibleSettings*>(
                read.FindGo<qCEntitySpawnerGo>("SeedCollectible"_qs)->GetSettings().GetOwnCpnts()[0]);
            EXPECT_EQ(collectible->m_eCollectibleType, qCTkCollectibleSceneContext::Type_HardCurrency);
            // Same boundary as the quest level, but the value falls back to -1 instead of 0. The
            // collectible type above is expected at every minor.
            EXPECT_EQ(collectible->m_oIdValue.m_oDefault.GetInt(), minor >= 4 ? 7 : -1);
        }
    }
    // Every pass overwrites the same two files, so removing them once after the loop is enough.
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Quests_Settings (current layouts) and Quests_Settings_1_<minor> (each class at that
// minor, or its own newest when older).
TEST(TkQuestSettingsLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Must come before the paths are built, as constructing a std::string from a null pointer is
    // undefined.
    ASSERT_NE(dir, nullptr);
    for (u32 minor = 0; minor <= kQuestSeedNewestMinor; ++minor)
    {
        // Only the newest minor goes without a suffix; minor 0, for example, gives
        // "Quests_Settings_1_0".
        const std::string name = minor == kQuestSeedNewestMinor ? "Quests_Settings" : "Quests_Settings_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name;
        WriteQuestSeedLevels(text, minor);
        WriteQuestSeedLevels(binary, minor);
        // Each call above wrote both formats, so the one that does not belong is dropped: the text
        // corpus keeps its .level.ot and the binary corpus its .level.ob.
        std::remove((text + ".level.ob").c_str());
        std::remove((binary + ".level.ot").c_str());
    }
}
} // namespace
