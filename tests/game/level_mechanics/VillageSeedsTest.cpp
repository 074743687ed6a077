// Levels holding one spawner per villager and quest-link settings class (villager controller on
// the base controller, interest point with its spots, manager, soft checkpoint, vibration, physic
// raycast, quest listener, activator, failure, objective force activator, world state setter),
// written in both level formats at every stored layout: they read back, and they seed the level
// fuzz corpora.
#include "game/level_mechanics/TkVillageTestSupport.h"

#include "game/level_mechanics/TkActivatePhysicRaycast.h"
#include "game/level_mechanics/TkPnjInterestPoint.h"
#include "game/level_mechanics/TkPnjManager.h"
#include "game/level_mechanics/TkSoftCheckpoint.h"
#include "game/quests/TkQuestListener.h"
#include "game/quests/TkWorldStateSetter.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "meta/MetaTestSupport.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Builds one level in memory with a spawner per seed, writes it as text and as binary while the
// settings classes are held at an older minor, and reads it back. The fill function, the class
// list and the name list describe the same set of seeds and must change together. One test checks
// every minor in both formats; the other, disabled by default, uses the same writer to leave the
// files as fuzz seeds. The base controller's minor sets how far both loops run, so a class with a
// higher one would not have all its layouts covered.
constexpr u32 kVillageSeedNewestMinor = qCTkEntityCpntBaseControllerSettings::kVersionMinor;

// The array is local to the function, so the metaclasses are asked for at the first call, after
// the test has started the meta system, and not during static initialisation. Being static, it
// outlives the call and the returned pointer stays valid.
const qIMetaClass* const* VillageSeedClasses(u32& count)
{
    static const qIMetaClass* classes[] = {
        qCTkEntityCpntBaseControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntPnjControllerSettings::GetStaticMetaClass(),
        qCTkPnjSpot::GetStaticMetaClass(),
        qCTkEntityCpntPnjInterestPointSettings::GetStaticMetaClass(),
        qCTkEntityCpntPnjManagerSettings::GetStaticMetaClass(),
        qCTkEntityCpntSoftCheckpointSettings::GetStaticMetaClass(),
        qCTkEntityCpntVibrationSettings::GetStaticMetaClass(),
        qCTkEntityCpntActivatePhysicRaycastSettings::GetStaticMetaClass(),
        qCTkEntityCpntQuestListenerSettings::GetStaticMetaClass(),
        qCTkEntityCpntQuestActivatorSettings::GetStaticMetaClass(),
        qCTkEntityCpntQuestFailureSettings::GetStaticMetaClass(),
        qCTkEntityCpntQuestObjectiveActivatorDebugSettings::GetStaticMetaClass(),
        qCTkEntityCpntWorldStateSetterSettings::GetStaticMetaClass(),
    };
    // There are more classes than spawners: the base controller and the spot have no spawner of
    // their own but are stored within other settings, and they need their minor held back too.
    count = sizeof(classes) / sizeof(classes[0]);
    return classes;
}

// Puts a spawner in the level with one settings object of type T, both under the same name, so a
// seed can be found by its spawner and picked by its component. The returned pointer is for
// filling in fields; the object has already been handed to the spawner, so callers must not delete
// it.
template <class T>
T* AddVillageSeed(qCGameLevel& level, const char* name)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(spawner);
    auto* settings = new T();
    settings->m_oName.SetNameString(qCTString<qChar>(name));
    spawner->GetSettings().AddCpntSettings(settings);
    return settings;
}

// The read-back test looks up exactly these names. A name without a spawner fails there, but a
// spawner missing from this list would go unchecked.
const char* const kVillageSeedNames[] = {"SeedPnj",       "SeedPoint",     "SeedManager",  "SeedSoft",
                                         "SeedVibration", "SeedRaycast",   "SeedListener", "SeedActivator",
                                         "SeedFailure",   "SeedObjective", "SeedSetter"};

// Fills the level with values that are only stored: nothing is spawned from it, so paths such as
// level:SeedVillager and level:Nowhere need no matching object.
void FillVillageSeedLevel(qCGameLevel& level)
{
    auto* pnj = AddVillageSeed<qCTkEntityCpntPnjControllerSettings>(level, "SeedPnj");
    // Differs from the default of 14, so the reader's result shows whether the field was stored.
    pnj->m_eCharacterType = 19;
    TkPick(pnj->m_oTopBodyStateMachine, "Top");
    auto* point = AddVillageSeed<qCTkEntityCpntPnjInterestPointSettings>(level, "SeedPoint");
    point->m_bLoop = true;
    // Makes two spots, in this order: type 0 with animation 0, then type 19 with animation 59. The
    // read-back test relies on the second one being at index 1.
    for (u32 type : {0u, 19u})
    {
        auto* spot = new qCTkPnjSpot();
        spot->m_bSpecificCharacter = true;
        spot->m_eRequiredCharacterType = type;
        spot->m_eMainLayerAnim = type == 0 ? 0 : 59;
        spot->m_iAnimatorAnim = 3;
        point->AddSpot(spot);
    }
    auto* manager = AddVillageSeed<qCTkEntityCpntPnjManagerSettings>(level, "SeedManager");
    manager->m_oInterestPointSpawners.Append("level:SeedPoint"_qs);
    manager->m_oPnjSettings.SetPath("level:SeedVillager"_qs);
    manager->m_oPnjCountPicker.m_oDefault.SetInt(0);
    manager->m_fDialogDistance = 0.0f;
    AddVillageSeed<qCTkEntityCpntSoftCheckpointSettings>(level, "SeedSoft")->m_oRespawnPoint.SetPath("level:Nowhere"_qs);
    auto* vibration = AddVillageSeed<qCTkEntityCpntVibrationSettings>(level, "SeedVibration");
    vibration->m_iMotorSelector = 0x1FF;
    vibration->m_iPad = 7;
    vibration->m_oDuration.m_oDefault.SetFloat(0.0f);
    auto* raycast = AddVillageSeed<qCTkEntityCpntActivatePhysicRaycastSettings>(level, "SeedRaycast");
    raycast->m_oFirstDistance.m_oDefault.SetFloat(-1.0f);
    auto* listener = AddVillageSeed<qCTkEntityCpntQuestListenerSettings>(level, "SeedListener");
    listener->m_oQuest.m_oQuestName.SetNameString("SeedQuest"_qs);
    TkPick(listener->m_oOnRevealed, "SeedSoft");
    auto* activator = AddVillageSeed<qCTkEntityCpntQuestActivatorSettings>(level, "SeedActivator");
    activator->m_bUseListener = true;
    TkPick(activator->m_oListener, "SeedListener");
    AddVillageSeed<qCTkEntityCpntQuestFailureSettings>(level, "SeedFailure")->m_oQuest.m_oQuestName.SetNameString("SeedQuest"_qs);
    auto* objective = AddVillageSeed<qCTkEntityCpntQuestObjectiveActivatorDebugSettings>(level, "SeedObjective");
    objective->m_oObjective.m_oObjectiveName.SetNameString("SeedQuest - collect"_qs);
    AddVillageSeed<qCTkEntityCpntWorldStateSetterSettings>(level, "SeedSetter")->m_iPlayState = 0;
}

// Returns void because the ASSERT macros need that. A failed one leaves this function only, not
// the test that called it.
void WriteVillageSeedLevels(const std::string& base, u32 minor)
{
    qCGameLevel level;
    FillVillageSeedLevel(level);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    u32 count = 0;
    const qIMetaClass* const* classes = VillageSeedClasses(count);
    // Holds every listed class at the given minor until the function returns, so it covers both
    // writes but not the reading done by the caller.
    const CMetaOlderVersions older(classes, count, minor);
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links));
}

// At each stored layout, both formats give back every settings class under its spawner.
TEST(TkVillageSettingsLevels, EveryLayoutReadsBackInBothFormats)
{
    EnsureMetaStarted();
    // Every round overwrites the same two files, so removing them once after the loops is enough.
    const std::string base = ::testing::TempDir() + "Village_Settings";
    for (u32 minor = 0; minor <= kVillageSeedNewestMinor; ++minor)
    {
        WriteVillageSeedLevels(base, minor);
        for (bool binary : {false, true})
        {
            // Names the format and minor in each failure message, since the same checks run for
            // every combination.
            SCOPED_TRACE(std::string(binary ? "binary 1." : "text 1.") + std::to_string(minor));
            // A new level each time, so nothing read in an earlier round can make a later one
            // pass.
            qCGameLevel read;
            qCGameLevelIdentifier identifier;
            qCGameLevelLinks links;
            const std::string file = base + (binary ? ".level.ob" : ".level.ot");
            ASSERT_TRUE(binary ? ReadLevelBinaryFile(&read, file.c_str(), &identifier, &links)
                               : ReadLevelTextFile(&read, file.c_str(), &identifier, &links));
            for (const char* name : kVillageSeedNames)
            {
                auto* spawner = read.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name));
                ASSERT_NE(spawner, nullptr) << name;
                // Exactly one: the settings were neither dropped nor read twice.
                EXPECT_EQ(spawner->GetSettings().GetOwnCpnts().GetCount(), 1u) << name;
            }
            auto* pnj = static_cast<qCTkEntityCpntPnjControllerSettings*>(
                read.FindGo<qCEntitySpawnerGo>("SeedPnj"_qs)->GetSettings().GetOwnCpnts()[0]);
            // Minor 0 does not store the type, so the reader keeps 14 there; from minor 1 on the
            // written 19 comes back.
            EXPECT_EQ(pnj->m_eCharacterType, minor >= 1 ? 19u : 14u);
            auto* point = static_cast<qCTkEntityCpntPnjInterestPointSettings*>(
                read.FindGo<qCEntitySpawnerGo>("SeedPoint"_qs)->GetSettings().GetOwnCpnts()[0]);
            ASSERT_EQ(point->m_vpSpots.GetCount(), 2u);
            // The same holds for the spot inside the interest point: 59 was written, and at minor
            // 0 the default 2 remains. This shows that the older layout also reaches nested
            // objects.
            EXPECT_EQ(point->m_vpSpots[1]->m_eMainLayerAnim, minor >= 1 ? 59 : 2);
        }
    }
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Village_Settings (current layouts) and Village_Settings_1_<minor> (each class at that
// minor, or its own newest when older).
TEST(TkVillageSettingsLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Has to stop the test here, because a std::string must not be built from a null pointer
    // below.
    ASSERT_NE(dir, nullptr);
    for (u32 minor = 0; minor <= kVillageSeedNewestMinor; ++minor)
    {
        // The newest minor gets the plain name and the older ones a suffix, such as
        // Village_Settings_1_0 for minor 0.
        const std::string name =
            minor == kVillageSeedNewestMinor ? "Village_Settings" : "Village_Settings_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name;
        WriteVillageSeedLevels(text, minor);
        WriteVillageSeedLevels(binary, minor);
        // The writer always makes both formats, so each corpus folder is rid of the one that its
        // fuzzer does not take.
        std::remove((text + ".level.ob").c_str());
        std::remove((binary + ".level.ot").c_str());
    }
}
} // namespace
