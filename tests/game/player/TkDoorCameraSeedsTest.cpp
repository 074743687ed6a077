// The settings of the interactors, interactibles, door, the use-door, turn-around, greet and
// celebration states, the camera components, the lantern and companion controllers, and the arena camera and
// camera lines, in level files: every stored layout written and
// read back in both formats; and the level loaders' fuzz seeds of them.
#include "entity/EntitySpawnerGo.h"
#include "game/cameras/TkCameraArena.h"
#include "game/cameras/TkCameraComponents.h"
#include "game/cameras/TkCameraLimit.h"
#include "game/level_mechanics/TkInteractible.h"
#include "game/level_mechanics/TkTeleportDoor.h"
#include "game/player/TkInteractors.h"
#include "game/player/TkLadybugController.h"
#include "game/player/TkLantern.h"
#include "game/player/states/TkGreetStates.h"
#include "game/player/states/TkTurnAroundState.h"
#include "game/player/states/TkUseDoorState.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaTestSupport.h"

#include "TkLevelReadBack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace
{
// Builds one level with a spawner per settings class plus a rail, an arena camera and a camera
// line, writes it as text and as binary with the versioned classes set to a chosen minor, and
// reads it back. The two class tables drive the steps: one says which components to spawn and look
// for, the other whose layouts are lowered. Names tie writing to reading, since objects are found
// again by the names they were given when the level was filled. The same writer also produces the
// fuzz seeds.
const qIMetaClass* const* DoorCameraCpntClasses(u32& count)
{
    // Static, so the returned pointer stays valid after the call; the entries are taken on the
    // first call and kept from then on.
    static const qIMetaClass* const classes[] = {
        qCTkEntityCpntInteractorSettings::GetStaticMetaClass(),
        qCTkEntityCpntPlayerInteractorSettings::GetStaticMetaClass(),
        qCTkEntityCpntInteractorVuduSettings::GetStaticMetaClass(),
        qCTkEntityCpntInteractibleSettings::GetStaticMetaClass(),
        qCTkEntityCpntPlayerInteractibleSettings::GetStaticMetaClass(),
        qCTkEntityCpntTeleportDoorControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateUseDoorSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateTurnAroundSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateGreetSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateCelebrationSettings::GetStaticMetaClass(),
        qCTkEntityCpntSimpleCameraSettings::GetStaticMetaClass(),
        qCTkEntityCpntCameraObstructionFactorSettings::GetStaticMetaClass(),
        qCTkEntityCpntIsCameraLookingMeSettings::GetStaticMetaClass(),
        qCTkEntityCpntLanternControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntLadybugControllerSettings::GetStaticMetaClass(),
    };
    count = u32(std::size(classes));
    return classes;
}

// Every class with stored layouts, objects included.
const qIMetaClass* const* DoorCameraVersionedClasses(u32& count)
{
    // Four classes of the component table are absent here: the player interactible, celebration,
    // simple camera and camera-looking settings. The arena camera is listed although it is a game
    // object, not a component's settings. A class left out of this table is not passed to the
    // version override when the files are written.
    static const qIMetaClass* const classes[] = {
        qCTkEntityCpntInteractorSettings::GetStaticMetaClass(),
        qCTkEntityCpntPlayerInteractorSettings::GetStaticMetaClass(),
        qCTkEntityCpntInteractorVuduSettings::GetStaticMetaClass(),
        qCTkEntityCpntInteractibleSettings::GetStaticMetaClass(),
        qCTkEntityCpntTeleportDoorControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateUseDoorSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateTurnAroundSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateGreetSettings::GetStaticMetaClass(),
        qCTkCameraArenaGo::GetStaticMetaClass(),
        qCTkEntityCpntCameraObstructionFactorSettings::GetStaticMetaClass(),
        qCTkEntityCpntLanternControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntLadybugControllerSettings::GetStaticMetaClass(),
    };
    count = u32(std::size(classes));
    return classes;
}

// The highest minor of them (the companion controller's).
constexpr u32 kDoorCameraNewestMinor = qCTkEntityCpntLadybugControllerSettings::kVersionMinor;

// The function is void because the ASSERT_ macros require it; a failed assertion leaves this
// function but not its caller.
void FillDoorCameraLevel(qCGameLevel& level)
{
    u32 count = 0;
    const qIMetaClass* const* classes = DoorCameraCpntClasses(count);
    for (u32 i = 0; i < count; ++i)
    {
        auto* spawner = new qCEntitySpawnerGo;
        // The class name doubles as the object name: the lookups further down, and those of the
        // read-back test, find the spawner by it.
        spawner->SetName(classes[i]->GetName());
        ASSERT_NE(spawner->GetSettings().CreateCpntSettings(classes[i]), nullptr) << classes[i]->GetName().CStr();
        level.AddGameObject(spawner);
    }
    auto* door = level.FindGo<qCEntitySpawnerGo>(
        qCTkEntityCpntTeleportDoorControllerSettings::GetStaticMetaClass()->GetName());
    auto* data = new qCTkEntityCpntTeleportDoorControllerPersistentData();
    data->SetName(qCHashId("Door"_qs));
    // No object called SeedDoorPartner is added to this level, so the files store a partner path
    // whose target is not beside it.
    data->m_oPartner.SetPath("level:SeedDoorPartner"_qs);
    door->AddOverride(data);
    auto* obstruction = static_cast<qCTkEntityCpntCameraObstructionFactorSettings*>(
        level.FindGo<qCEntitySpawnerGo>(qCTkEntityCpntCameraObstructionFactorSettings::GetStaticMetaClass()->GetName())
            ->GetSettings()
            .FindCpntSettings(0, qCTkEntityCpntCameraObstructionFactorSettings::GetStaticMetaClass(), false));
    // Two locators, the number the read-back test expects at each minor.
    for (u32 i = 0; i < 2; ++i)
    {
        obstruction->m_aoLocators.push_back(std::make_unique<qCEntity3dLocatorSettings>());
        obstruction->m_aoLocators.back()->SetOwner(obstruction);
    }
    auto* rail = new qCCurve3dGo;
    rail->SetName("SeedRail"_qs);
    rail->RebuildSampledLine();
    level.AddGameObject(rail);
    auto* camera = new qCTkCameraArenaGo;
    camera->SetName("SeedArenaCamera"_qs);
    // The part after "level:" has to stay equal to the name given to the rail above.
    camera->m_oRail.SetPath("level:SeedRail"_qs);
    // Twelve is exact as a float, so the test can compare it with plain equality even after the
    // trip through text.
    camera->m_fDistance = 12.0f;
    level.AddGameObject(camera);
    auto* line = new qCTkCameraLimitGo;
    line->SetName("SeedCameraLine"_qs);
    // One point is added and the read-back test counts three, so it relies on a new line already
    // holding two.
    line->m_oLine.AddPoint(qCVec3(3.0f, 0.0f, 2.0f));
    // Called after the point is added, so that the bounds can take it in.
    line->UpdateBounds();
    level.AddGameObject(line);
}

void WriteDoorCameraLevels(const std::string& base, u32 minor)
{
    qCGameLevel level;
    FillDoorCameraLevel(level);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    u32 count = 0;
    const qIMetaClass* const* versioned = DoorCameraVersionedClasses(count);
    // Stays alive until the function returns, so both writes below use the lowered versions, while
    // the reading done by the caller runs with the current ones.
    const CMetaOlderVersions older(versioned, count, minor);
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links));
}

TEST(TkDoorCameraLevels, EveryLayoutReadsBackInBothFormats)
{
    EnsureMetaStarted();
    const std::string base = ::testing::TempDir() + "Door_Camera_Settings";
    // The bound is inclusive: the last pass writes the newest layouts, the earlier ones the older
    // layouts. Each pass reuses the same two file names.
    for (u32 minor = 0; minor <= kDoorCameraNewestMinor; ++minor)
    {
        WriteDoorCameraLevels(base, minor);
        for (bool binary : {false, true})
        {
            SCOPED_TRACE(std::string(binary ? "binary 1." : "text 1.") + std::to_string(minor));
            // A new level for each read, so that no object of an earlier pass can satisfy the
            // checks.
            qCGameLevel read;
            ASSERT_TRUE(TkReadLevelBack(read, base, binary));
            u32 count = 0;
            const qIMetaClass* const* classes = DoorCameraCpntClasses(count);
            TkExpectSpawnersHoldTheirClasses(read, classes, count);
            auto* obstructionSpawner = read.FindGo<qCEntitySpawnerGo>(
                qCTkEntityCpntCameraObstructionFactorSettings::GetStaticMetaClass()->GetName());
            auto* obstruction = static_cast<qCTkEntityCpntCameraObstructionFactorSettings*>(
                obstructionSpawner->GetSettings().FindCpntSettings(
                    0, qCTkEntityCpntCameraObstructionFactorSettings::GetStaticMetaClass(), false));
            ASSERT_NE(obstruction, nullptr);
            // This count, the distance and the point count below do not depend on the minor, so
            // each stored layout has to carry them.
            EXPECT_EQ(obstruction->m_aoLocators.size(), 2u);
            auto* camera = read.FindGo<qCTkCameraArenaGo>("SeedArenaCamera"_qs);
            ASSERT_NE(camera, nullptr);
            EXPECT_EQ(camera->m_fDistance, 12.0f);
            auto* line = read.FindGo<qCTkCameraLimitGo>("SeedCameraLine"_qs);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->m_oLine.GetPointCount(), 3u);
        }
    }
    // Reached only when no assertion in this body has failed; after such a failure the two files
    // stay in the temporary directory for inspection.
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Door_Camera_Settings (current layouts) and Door_Camera_Settings_1_<minor>.
TEST(TkDoorCameraLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Must come before the paths are built, because a std::string cannot be made from a null
    // pointer.
    ASSERT_NE(dir, nullptr);
    for (u32 minor = 0; minor <= kDoorCameraNewestMinor; ++minor)
    {
        // With a newest minor of 3, for example, passes 0 to 2 would get the suffixes _1_0 to _1_2
        // and pass 3 the bare name.
        const std::string name =
            minor == kDoorCameraNewestMinor ? "Door_Camera_Settings" : "Door_Camera_Settings_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name;
        WriteDoorCameraLevels(text, minor);
        WriteDoorCameraLevels(binary, minor);
        // The writer produces both formats for each base name, so the one that does not belong in
        // the corpus is deleted again.
        std::remove((text + ".level.ob").c_str());
        std::remove((binary + ".level.ot").c_str());
    }
}
} // namespace
