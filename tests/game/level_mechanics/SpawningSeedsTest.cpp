// Writes the level text and binary seeds of every stored version of the spawned mechanisms' and
// sectors' settings (Q_SEED_DIR: the fuzz corpus folder): activators and activables of both kinds
// on a door, a spawn manager of two categories, a positioner, a wall of negative and huge counts,
// a dispenser of maximum 0, a cage, a Vudu pair of duration 0, a detector, the platform
// compensation and a game sector; then statistics samples as object binary seeds.
#include "entity/EntitySpawnerGo.h"
#include "entity/SeedSpawnerTestSupport.h"
#include "game/core/TkSmallClasses.h"
#include "game/level_mechanics/TkActivators.h"
#include "game/level_mechanics/TkBrambox.h"
#include "game/level_mechanics/TkCharacterDetector.h"
#include "game/level_mechanics/TkDispenser.h"
#include "game/level_mechanics/TkEntitiesPositioner.h"
#include "game/level_mechanics/TkEntitySector.h"
#include "game/level_mechanics/TkPlatformMovementCompensation.h"
#include "game/level_mechanics/TkSpawnManager.h"
#include "game/level_mechanics/TkVudu.h"
#include "game/level_mechanics/TkWall.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace SpawningSeeds
{
// Fills a level with spawners whose settings refer to one another in two ways: by object path
// ("level:" plus a spawner's name) and by component name through pickers. The seed test below
// hands it to WriteEveryMinorSeeds as a function pointer. Many values lie at or beyond the edge of
// a sensible range, such as negative counts, zero durations and a path to no object, so the
// written seeds carry them. Renaming a spawner or component here breaks the references that spell
// its name.
void AddSpawningSeedObjects(qCGameLevel& level)
{
    qCEntitySpawnerGo& door = AddSeedSpawner(level, "Door");
    auto* activable = AddSeedCpnt<qCTkEntityCpntActivableSettings>(door, "Activable");
    // A negative required count, stored as the picker's default value.
    activable->m_oRequiredCount.m_oDefault.SetInt(-1);
    activable->m_oFirstTarget.m_oMainId.SetNameString("Open"_qs);
    activable->m_oSecondTarget.m_oMainId.SetNameString("Light"_qs);
    // Identifier 7 is repeated on the lever's by-identifier activator below, so the two form a
    // matching pair.
    AddSeedCpnt<qCTkEntityCpntActivableByIdSettings>(door, "ById")->m_uIdentifier = 7;
    qCEntitySpawnerGo& lever = AddSeedSpawner(level, "Lever");
    AddSeedCpnt<qCTkEntityCpntActivatorSettings>(lever, "Activator")->m_oSpawners.Append("level:Door"_qs);
    auto* byId = AddSeedCpnt<qCTkEntityCpntActivatorByIdSettings>(lever, "ActivatorById");
    byId->m_uIdentifier = 7;
    byId->m_oSpawners.Append("level:Door"_qs);
    // No spawner called Nowhere is added, so this path names nothing in the level, next to one
    // that does resolve by name.
    byId->m_oSpawners.Append("level:Nowhere"_qs);

    qCEntitySpawnerGo& manager = AddSeedSpawner(level, "Manager");
    auto* spawns = AddSeedCpnt<qCTkEntityCpntSpawnManagerSettings>(manager, "Spawns");
    for (const char* name : {"First", "Second"})
    {
        // Allocated here and handed over through AddCategory below; this function does not delete
        // it.
        auto* category = new qCTkSpawnCategorySettings;
        category->m_sName = qCTString<qChar>(name);
        // Tiers 0 and 2 get one path apiece and tier 1 is left as constructed, so a gap lies
        // between filled tiers.
        category->GetTier(0).Append("level:Door"_qs);
        category->GetTier(2).Append("level:Lever"_qs);
        // Tests the first letter: "First" gives false and "Second" gives true, so the seeds hold
        // both values of the flag.
        category->m_oCondition.m_bInvert = name[0] == 'S';
        spawns->AddCategory(category);
    }
    AddSeedCpnt<qCTkEntityCpntEntitiesPositionerSettings>(manager, "Positioner")
        ->AddEntry("level:Door"_qs, "level:Lever"_qs);

    qCEntitySpawnerGo& wall = AddSeedSpawner(level, "Wall");
    auto* bricks = AddSeedCpnt<qCTkEntityCpntWallSettings>(wall, "Wall");
    // 1e30 is a finite float but far beyond what a 32-bit or 64-bit integer can hold, and -3 is
    // below zero. Just the third count is an ordinary one.
    bricks->m_v3Counts = qCVec3(-3.0f, 1e30f, 2.0f);
    bricks->m_uBreakThreshold = 0;
    // Names the picker at index 1 and leaves index 0 at its default.
    bricks->m_aoBrickSpawners[1].m_oMainId.SetNameString("Bricks"_qs);
    // The minimum of 1 lies above the maximum of -1, which makes the range inverted.
    bricks->m_fJitterMin = 1.0f;
    bricks->m_fJitterMax = -1.0f;
    auto* dispenser = AddSeedCpnt<qCTkEntityCpntDispenserSettings>(wall, "Dispenser");
    dispenser->m_oSpawnerGo.SetPath("level:Door"_qs);
    dispenser->m_oMaxCount.m_oDefault.SetInt(0);
    dispenser->m_oDelay.m_oDefault.SetFloat(-1.0f);

    qCEntitySpawnerGo& cage = AddSeedSpawner(level, "Cage");
    auto* body = AddSeedCpnt<qCTkEntityCpntBramboxBodySettings>(cage, "Body");
    // The body and the heart below share identifier 2.
    body->m_uIdentifier = 2;
    body->m_oFirstSize.m_oDefault.SetFloat(-5.0f);
    auto* heart = AddSeedCpnt<qCTkEntityCpntBramboxHeartSettings>(cage, "Heart");
    heart->m_uIdentifier = 2;
    // The heart lists the very spawner that holds it, so the reference loops back to its own
    // entity.
    heart->m_oSpawners.Append("level:Cage"_qs);
    auto* controller = AddSeedCpnt<qCTkEntityCpntBramboxControllerSettings>(cage, "Controller");
    controller->m_oBody.m_oMainId.SetNameString("Body"_qs);

    qCEntitySpawnerGo& vudu = AddSeedSpawner(level, "Vudu");
    AddSeedCpnt<qCTkEntityCpntVuduControllerSettings>(vudu, "Controller")->m_oSpawners.Append("level:Vudu"_qs);
    auto* controllable = AddSeedCpnt<qCTkEntityCpntVuduControllableSettings>(vudu, "Controllable");
    // The component named "Activator" was put on the lever, not on this spawner, so the name
    // matches none of the components added here.
    controllable->m_oActivator.m_oMainId.SetNameString("Activator"_qs);
    controllable->m_oDuration.m_oDefault.SetFloat(0.0f);
    auto* detector = AddSeedCpnt<qCTkEntityCpntCharacterDetectorSettings>(vudu, "Detector");
    // All three numbers of the box are zero, a shape without volume.
    detector->m_oShape.SetBox(qCVec3(0.0f, 0.0f, 0.0f));
    detector->m_bDebugDraw = true;
    auto* compensation = AddSeedCpnt<qCTkEntityCpntPlatformMovementCompensationSettings>(vudu, "Compensation");
    compensation->m_oCompensationEnabled.m_oDefault.SetFloat(1.0f);

    auto* sector = new qCTkEntitySectorGo;
    sector->SetName("Sector"_qs);
    // A line shape takes its form from the outline: the two points below span one segment, 4 units
    // long on x.
    sector->m_eShape = qCEntitySectorGo::Shape_Line;
    sector->m_oActivationOutline.AddPoint(qCVec3(0.0f, 0.0f, 0.0f));
    sector->m_oActivationOutline.AddPoint(qCVec3(4.0f, 0.0f, 0.0f));
    sector->m_fExitMargin = -1.0f;
    // Added once its fields are set; the level receives the pointer and nothing here deletes it.
    level.AddGameObject(sector);
}

// The DISABLED_ prefix makes GoogleTest skip this unless disabled tests are asked for, since it
// writes files into a folder the caller must name.
TEST(SpawningSeeds, DISABLED_WriteFuzzSeeds)
{
    // Comes before the meta class lookups and the serialisation below.
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // An ASSERT leaves the test at once, so a missing variable never reaches std::string(dir),
    // which must not be given null.
    ASSERT_NE(dir, nullptr);
    // Pairs each meta class with a short label for the helper. The builder goes along as a
    // pointer, so the helper decides when a level gets filled.
    WriteEveryMinorSeeds(dir, "Spawning",
                         {
                             {qCTkEntityCpntActivatorSettings::GetStaticMetaClass(), "Activator"},
                             {qCTkEntityCpntActivatorByIdSettings::GetStaticMetaClass(), "ActivatorById"},
                             {qCTkEntityCpntActivableSettings::GetStaticMetaClass(), "Activable"},
                             {qCTkEntityCpntActivableByIdSettings::GetStaticMetaClass(), "ActivableById"},
                             {qCTkEntityCpntSpawnManagerSettings::GetStaticMetaClass(), "SpawnManager"},
                             {qCTkSpawnCategorySettings::GetStaticMetaClass(), "SpawnCategory"},
                             {qCTkEntityCpntEntitiesPositionerSettings::GetStaticMetaClass(), "Positioner"},
                             {qCTkEntityCpntWallSettings::GetStaticMetaClass(), "Wall"},
                             {qCTkEntityCpntDispenserSettings::GetStaticMetaClass(), "Dispenser"},
                             {qCTkEntityCpntBramboxBodySettings::GetStaticMetaClass(), "BramboxBody"},
                             {qCTkEntityCpntBramboxHeartSettings::GetStaticMetaClass(), "BramboxHeart"},
                             {qCTkEntityCpntBramboxControllerSettings::GetStaticMetaClass(), "BramboxController"},
                             {qCTkEntityCpntVuduControllerSettings::GetStaticMetaClass(), "VuduController"},
                             {qCTkEntityCpntVuduControllableSettings::GetStaticMetaClass(), "VuduControllable"},
                             {qCTkEntityCpntCharacterDetectorSettings::GetStaticMetaClass(), "Detector"},
                             {qCTkEntityCpntPlatformMovementCompensationSettings::GetStaticMetaClass(), "Compensation"},
                             {qCTkEntitySectorGo::GetStaticMetaClass(), "Sector"},
                         },
                         &AddSpawningSeedObjects);

    // Statistics samples: one in level 9, one whose level is out of range.
    for (const u32 level : {9u, 22u})
    {
        qCTkStatisticsSample sample;
        sample.m_uLevel = level;
        sample.m_v3PlayerPosition = qCVec3(1.0f, 2.0f, 3.0f);
        sample.m_sFirstName = "Checkpoint"_qs;
        sample.m_sSecondName = "Soft"_qs;
        qCTVector<u8> image;
        // A failure here ends the whole test, so the sample of level 22 is not tried if that of
        // level 9 cannot be saved.
        ASSERT_TRUE(SaveObjectToBinaryBuffer(&sample, image));
        // The level number keeps the two names apart, as in statistics-sample-level-9.ob. The
        // ObjectBinaryFuzz folder must already exist, because fopen creates a file but no
        // directory.
        const std::string path = std::string(dir) + "/ObjectBinaryFuzz/statistics-sample-level-" + std::to_string(level) + ".ob";
        // Binary mode keeps Windows from expanding newline bytes inside the image.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        // With an element size of 1, fwrite returns the bytes written. EXPECT rather than ASSERT
        // lets fclose run even after a short write.
        EXPECT_EQ(std::fwrite(image.GetData(), 1, image.GetCount(), file), image.GetCount());
        std::fclose(file);
        // Reads back from the memory image, not the file. The out-of-range level 22 has to load as
        // well, with its position intact.
        qCTkStatisticsSample read;
        EXPECT_TRUE(LoadObjectFromBinaryBuffer(image, &read));
        EXPECT_EQ(read.m_v3PlayerPosition, qCVec3(1.0f, 2.0f, 3.0f));
    }
}
} // namespace SpawningSeeds
