// The player components' settings in level files: every class and a lantern path naming its curve
// with two pause points, written at each stored layout and read back in both formats; and the level
// loaders' fuzz seeds of them.
#include "entity/EntitySpawnerGo.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkBullet.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkGraphicObject.h"
#include "game/player/TkInteractors.h"
#include "game/player/TkLadybugController.h"
#include "game/player/TkLantern.h"
#include "game/player/TkShadowController.h"
#include "game/player/TkToolTargets.h"
#include "game/player/TkVacuum.h"
#include "game/player/TkWeapon.h"
#include "game/player/states/TkAutoBumpState.h"
#include "game/player/states/TkBodyStates.h"
#include "game/player/states/TkFallState.h"
#include "game/player/states/TkJumpState.h"
#include "game/player/states/TkPlayAnimState.h"
#include "game/player/states/TkReloadState.h"
#include "game/player/states/TkSpinBumpState.h"
#include "game/player/states/TkSprayState.h"
#include "game/player/states/TkVacuumingState.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaTestSupport.h"
#include "world/Curve3dGo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace
{
// Lists the settings classes that FillPlayerLevel gives one spawner each and that the read-back
// test looks up again, so an entry added here is both written and checked. The lantern path
// settings are absent because FillPlayerLevel builds them by hand on a spawner of their own, with
// a curve and field values to compare.
const qIMetaClass* const* PlayerSettingsClasses(u32& count)
{
    // The array is static, so the returned pointer stays valid after the call. Its entries are
    // filled in on the first call, and both tests run EnsureMetaStarted before they get here.
    static const qIMetaClass* const classes[] = {
        qCTkEntityCpntCharacterControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntCharacterPhysicSettings::GetStaticMetaClass(),
        qCTkEntityCpntInteractorSettings::GetStaticMetaClass(),
        qCTkEntityCpntPlayerInteractorSettings::GetStaticMetaClass(),
        qCTkEntityCpntInteractorVuduSettings::GetStaticMetaClass(),
        qCTkEntityCpntInteractorAttackSettings::GetStaticMetaClass(),
        qCTkEntityCpntCharacterAnimatorSettings::GetStaticMetaClass(),
        qCTkEntityCpnt3dGraphicObjectSettings::GetStaticMetaClass(),
        qCTkEntityCpntAbilitiesManagerSettings::GetStaticMetaClass(),
        qCTkEntityCpntAspirableSettings::GetStaticMetaClass(),
        qCTkEntityCpntVacuumSettings::GetStaticMetaClass(),
        qCTkEntityCpntBulletSettings::GetStaticMetaClass(),
        qCTkEntityCpntWeaponSettings::GetStaticMetaClass(),
        qCTkEntityCpntLadybugControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntLanternControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntLanternAlertSettings::GetStaticMetaClass(),
        qCTkEntityCpntShadowControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntTargetableSettings::GetStaticMetaClass(),
        qCTkEntityCpntAutoReloadSettings::GetStaticMetaClass(),
        qCTkEntityCpntBurstSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateJumpSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateFallSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateAutoBumpSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateSpinBumpSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateVacuumingSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateSpraySettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateReloadSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateSlideSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateHurtSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateDeathSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStatePlayAnimSettings::GetStaticMetaClass(),
    };
    // Taken from the array itself, so the count follows the list when entries are added or
    // removed.
    count = u32(std::size(classes));
    return classes;
}

// The classes whose writers keep their older layouts.
const qIMetaClass* const* VersionedClasses(u32& count)
{
    // Apart from the lantern path, each entry also appears in PlayerSettingsClasses, so the level
    // holds a spawner for it. A class left out of this list is not handed to CMetaOlderVersions,
    // and the loop over minors then does not exercise its older layouts.
    static const qIMetaClass* const classes[] = {
        qCTkEntityCpntLanternPathSettings::GetStaticMetaClass(),
        qCTkEntityCpntLanternAlertSettings::GetStaticMetaClass(),
        qCTkEntityCpntShadowControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntTargetableSettings::GetStaticMetaClass(),
        qCTkEntityCpntBurstSettings::GetStaticMetaClass(),
        qCTkEntityCpntVacuumSettings::GetStaticMetaClass(),
        qCTkEntityCpntWeaponSettings::GetStaticMetaClass(),
        qCTkEntityCpntCharacterAnimatorSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateVacuumingSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateSpraySettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateReloadSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateSlideSettings::GetStaticMetaClass(),
    };
    count = u32(std::size(classes));
    return classes;
}

// One spawner per settings class, and a lantern path on a two-point curve with two pause points.
void FillPlayerLevel(qCGameLevel& level)
{
    u32 count = 0;
    const qIMetaClass* const* classes = PlayerSettingsClasses(count);
    for (u32 i = 0; i < count; ++i)
    {
        // The spawner takes the class name as its own name, which is the key the test later passes
        // to FindSpawner. Listing a class twice would put two spawners with the same name in the
        // level.
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(classes[i]->GetName());
        // ASSERT macros return from the enclosing function, which is why this helper and
        // WriteLevels return void. A failure here leaves FillPlayerLevel only, not the test that
        // called it.
        ASSERT_NE(spawner->GetSettings().CreateCpntSettings(classes[i]), nullptr) << classes[i]->GetName().CStr();
        level.AddGameObject(spawner);
    }
    auto* curve = new qCCurve3dGo;
    curve->SetName("PlayerSeedCurve"_qs);
    curve->m_oControlLine.AddPoint(qCVec3(0.0f, 2.0f, 0.0f));
    curve->m_oControlLine.AddPoint(qCVec3(6.0f, 2.0f, 0.0f));
    // Comes after both control points are added, so the sampled line is rebuilt from the complete
    // control line.
    curve->RebuildSampledLine();
    level.AddGameObject(curve);
    auto* spawner = new qCEntitySpawnerGo;
    spawner->SetName("PlayerSeedLanternPath"_qs);
    auto* path = new qCTkEntityCpntLanternPathSettings;
    // The part after "level:" must match the name given to the curve above.
    path->m_oPathCurve.SetPath("level:PlayerSeedCurve"_qs);
    // All three flags are set to true so that a layout which does not store one shows up as false
    // on reading. The test relies on this to tell the layouts apart.
    path->m_bLoop = true;
    path->m_bReverse = true;
    path->m_bTeleport = true;
    // The control points lie 6 apart on a straight line, so 2 and 5 both fall within that length.
    // The distances differ so that the test can see whether the order of the points survived.
    for (f32 distance : {2.0f, 5.0f})
    {
        qCTkLanternPathPausePoint point;
        point.m_fDistance = distance;
        point.m_fPause = 0.5f;
        path->m_voPausePoints.Append(point);
    }
    spawner->GetSettings().AddCpntSettings(path);
    level.AddGameObject(spawner);
}

// The newest minor of the versioned classes (the weapon's); each class stays at its own newest
// above it.
constexpr u32 kNewestMinor = qCTkEntityCpntWeaponSettings::kVersionMinor;

// Finds a spawner by its exact name; callers check the result against null before using it.
qCEntitySpawnerGo* FindSpawner(const qCGameLevel& level, const char* name)
{
    return level.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name));
}

// Builds a fresh level and writes it twice, as base + ".level.ot" for text and base + ".level.ob"
// for binary. The content is the same for every minor; only the layout used for the versioned
// classes changes.
void WriteLevels(const std::string& base, u32 minor)
{
    qCGameLevel level;
    FillPlayerLevel(level);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    u32 count = 0;
    const qIMetaClass* const* versioned = VersionedClasses(count);
    // A named local, so it lives until the function ends and covers both writes. An unnamed
    // temporary would be destroyed at the end of this statement, before either file is written.
    const CMetaOlderVersions older(versioned, count, minor);
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links));
}

// At each stored layout of the versioned classes, both formats give back every class
// under its spawner, and the path's pause points in order from the layout that holds them.
TEST(TkPlayerSettingsLevels, EveryLayoutReadsBackInBothFormats)
{
    // Must precede the first use of the class lists, whose static arrays collect their metaclass
    // pointers once and keep them.
    EnsureMetaStarted();
    const std::string base = ::testing::TempDir() + "Player_Settings";
    // The bound is inclusive, so the last round covers the current layouts. Each round overwrites
    // the same two files.
    for (u32 minor = 0; minor <= kNewestMinor; ++minor)
    {
        WriteLevels(base, minor);
        for (bool binary : {false, true})
        {
            SCOPED_TRACE(std::string(binary ? "binary 1." : "text 1.") + std::to_string(minor));
            // A new level for each read, so nothing found below can be left over from the other
            // format or an earlier minor.
            qCGameLevel read;
            qCGameLevelIdentifier readIdentifier;
            qCGameLevelLinks readLinks;
            const std::string file = base + (binary ? ".level.ob" : ".level.ot");
            ASSERT_TRUE(binary ? ReadLevelBinaryFile(&read, file.c_str(), &readIdentifier, &readLinks)
                               : ReadLevelTextFile(&read, file.c_str(), &readIdentifier, &readLinks));
            u32 count = 0;
            const qIMetaClass* const* classes = PlayerSettingsClasses(count);
            for (u32 i = 0; i < count; ++i)
            {
                qCEntitySpawnerGo* spawner = FindSpawner(read, classes[i]->GetName().CStr());
                // Fatal because the spawner is dereferenced next. The settings check after it is
                // an EXPECT, so one missing class does not hide the others; it tests presence, not
                // field values.
                ASSERT_NE(spawner, nullptr) << classes[i]->GetName().CStr();
                EXPECT_NE(spawner->GetSettings().FindCpntSettings(0, classes[i], false), nullptr)
                    << classes[i]->GetName().CStr();
            }
            qCEntitySpawnerGo* spawner = FindSpawner(read, "PlayerSeedLanternPath");
            ASSERT_NE(spawner, nullptr);
            // The cast fits because the lookup asks for this very metaclass. A null result stays
            // null through the cast and is caught by the next assertion.
            auto* path = static_cast<qCTkEntityCpntLanternPathSettings*>(spawner->GetSettings().FindCpntSettings(
                0, qCTkEntityCpntLanternPathSettings::GetStaticMetaClass(), false));
            ASSERT_NE(path, nullptr);
            EXPECT_TRUE(path->m_bLoop);
            // The path's fields arrive in steps: looping is in every layout, reverse from minor 1,
            // pause points from 2 and teleport from 3. A file written at minor 1 thus reads back
            // with loop and reverse true, teleport false and no pause points.
            EXPECT_EQ(path->m_bReverse, minor >= 1);
            EXPECT_EQ(path->m_bTeleport, minor >= 3);
            // Fatal on a wrong count, since the checks below index elements 0 and 1.
            ASSERT_EQ(path->m_voPausePoints.GetCount(), minor >= 2 ? 2u : 0u);
            if (minor >= 2)
            {
                EXPECT_FLOAT_EQ(path->m_voPausePoints[0].m_fDistance, 2.0f);
                EXPECT_FLOAT_EQ(path->m_voPausePoints[1].m_fDistance, 5.0f);
                EXPECT_FLOAT_EQ(path->m_voPausePoints[1].m_fPause, 0.5f);
            }
        }
    }
    // Reached only when no assertion in the test body returned early; after such a failure the
    // files of that round stay in the temp directory.
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Player_Settings (current layouts) and Player_Settings_1_<minor> (the versioned
// classes at that minor, or their own when older), one spawner per settings class.
TEST(TkPlayerSettingsLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // getenv returns null when the variable is unset, and building a std::string from null below
    // would be undefined behaviour.
    ASSERT_NE(dir, nullptr);
    for (u32 minor = 0; minor <= kNewestMinor; ++minor)
    {
        // Minor 0 gives "Player_Settings_1_0", while the newest minor gives plain
        // "Player_Settings", so no numbered file exists for the newest one.
        const std::string name = minor == kNewestMinor ? "Player_Settings" : "Player_Settings_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name;
        WriteLevels(text, minor);
        WriteLevels(binary, minor);
        // WriteLevels always produces both formats, so the one that does not belong is deleted
        // from each corpus: text keeps its .level.ot and binary its .level.ob.
        std::remove((text + ".level.ob").c_str());
        std::remove((binary + ".level.ot").c_str());
    }
}
} // namespace
