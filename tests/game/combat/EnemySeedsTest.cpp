// Writes the level text and binary seeds of every stored version of the enemy settings that levels
// hold (Q_SEED_DIR: the fuzz corpus folder): an arena of two waves with two and one enemy types, a
// mortar with a flight time of 0 and its shell, a projectile attack, the rotation, jump and random
// position behaviours, patrols of no, one and three points, a beast path, the beast and Morvask
// controllers and a Morvask path. Then the rotation pattern under its former class names, both
// read back into the current class.
#include "entity/EntitySpawnerGo.h"
#include "entity/SeedSpawnerTestSupport.h"
#include "game/combat/TkBeast.h"
#include "game/combat/TkEnemyWaves.h"
#include "game/combat/TkMortar.h"
#include "game/combat/TkMorvask.h"
#include "game/combat/TkMovementBehaviours.h"
#include "game/combat/TkPatrolPath.h"
#include "game/combat/TkProjectileAttack.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace EnemySeeds
{
// Builds a wave with one enemy type per entry of counts. The caller receives a raw pointer and
// must hand it on, as AddEnemySeedObjects does through AddWave.
qCTkWaveSettings* SeedWave(std::initializer_list<i32> counts, const char* done)
{
    auto* wave = new qCTkWaveSettings;
    // The name arrives as a plain C string, so it is converted explicitly; the _qs suffix works on
    // literals only.
    wave->m_oWaveDoneCpntPicker.m_oMainId.SetNameString(qCTString<qChar>(done));
    wave->m_uMaxHintMarkers = 2;
    for (i32 count : counts)
    {
        auto* type = new qCTkWaveEnemyTypeSettings;
        // The "level:" paths in this function name spawners that AddEnemySeedObjects creates:
        // Grunt, Mortar, Patrol3 and Beast. Renaming one there leaves the path here without a
        // target.
        type->m_oEntitySettingsGo.SetPath("level:Grunt"_qs);
        type->m_oSpawnPoints.Append("level:Mortar"_qs);
        type->m_oSpawnPoints.Append("level:Patrol3"_qs);
        // For the counts {2, 1} the first type has the flag set and the second doesn't. The
        // secondary point is appended in both cases, so the seeds also hold a filled list with its
        // flag off.
        type->m_bUseSecondaryPoints = count > 1;
        type->m_oSecondaryPoints.Append("level:Beast"_qs);
        type->m_fFirstSpawnDelay = 0.5f;
        type->m_fSpawnInterval = 0.25f;
        type->m_iCountValuePicker.m_oDefault.SetInt(count);
        wave->m_vpEnemyTypes.Append(type);
    }
    return wave;
}

// Adds a spawner with a patrol path of the given number of points. With 0 the loop is skipped and
// the path is stored with an empty point list.
void AddPatrol(qCGameLevel& level, const char* name, i32 points)
{
    auto* patrol = AddSeedCpnt<qCTkEntityCpntPatrolPathSettings>(AddSeedSpawner(level, name), "Patrol");
    // A path loops only from two points up: of the three patrols built below, Patrol0 and Patrol1
    // don't loop and Patrol3 does.
    patrol->m_bLoop = points > 1;
    patrol->m_oSpawners.Append("level:Grunt"_qs);
    for (i32 i = 0; i < points; ++i)
    {
        auto* point = new qCTkPathPoint;
        // Points lie 4 units apart along x, so three points stand at 0, 4 and 8.
        point->m_v3Position = qCVec3(f32(i) * 4.0f, 0.0f, 0.0f);
        point->m_fWidth = 2.0f;
        point->m_oInterestSpawner.SetPath("level:Grunt"_qs);
        patrol->AddPoint(point);
    }
}

// Builds the whole level that the enemy seeds are written from. Spawners refer to each other by
// path text, not by pointer, so the waves can name "level:Mortar" before that spawner is added.
void AddEnemySeedObjects(qCGameLevel& level)
{
    // Has no components of its own; it is the target of the enemy, patrol and interest paths.
    AddSeedSpawner(level, "Grunt");
    auto* waves = AddSeedCpnt<qCTkEntityCpntEnemyWaveSettings>(AddSeedSpawner(level, "Arena"), "Waves");
    waves->m_oAllWavesDoneCpntPicker.m_oMainId.SetNameString("Done"_qs);
    // The first wave has two enemy types, with counts 2 and 1, and the second has one type with
    // count 1.
    waves->AddWave(SeedWave({2, 1}, "w0"));
    waves->AddWave(SeedWave({1}, "w1"));

    qCEntitySpawnerGo& mortar = AddSeedSpawner(level, "Mortar");
    auto* attack = AddSeedCpnt<qCTkEntityCpntMortarAttackSettings>(mortar, "Attack");
    attack->m_oSpawnerCpnt.m_oMainId.SetNameString("Shells"_qs);
    attack->m_oFlightTimeValuePicker.m_oDefault.SetFloat(0.0f);
    AddSeedCpnt<qCTkEntityCpntMortarProjectileSettings>(mortar, "Shell")
        ->m_oActivateOnImpactCpnt.m_oMainId.SetNameString("Boom"_qs);
    auto* projectile = AddSeedCpnt<qCTkEntityCpntProjectileAttackSettings>(mortar, "Projectile");
    projectile->m_fMarginPercentage = 0.5f;
    projectile->m_oActivateOnAttackCollisionCpnt.m_oMainId.SetNameString("Boom"_qs);

    qCEntitySpawnerGo& mover = AddSeedSpawner(level, "Mover");
    // The three components of this spawner hold edge values: no pause, no gravity and a negative
    // distance. The rotation and random position components are also the two whose class names the
    // test rewrites, so both must stay in this level.
    AddSeedCpnt<qCTkEntityCpntRotationSimplePatternSettings>(mover, "Rotation")
        ->m_oPauseValuePicker.m_oDefault.SetFloat(0.0f);
    AddSeedCpnt<qCTkEntityCpntSpecificBehaviorJumpSettings>(mover, "Jump")
        ->m_oGravityValuePicker.m_oDefault.SetFloat(0.0f);
    AddSeedCpnt<qCTkEntityCpntRandomPositionAroundEntitySettings>(mover, "Random")
        ->m_oDistanceValuePicker.m_oDefault.SetFloat(-1.0f);

    AddPatrol(level, "Patrol0", 0);
    AddPatrol(level, "Patrol1", 1);
    AddPatrol(level, "Patrol3", 3);

    qCEntitySpawnerGo& beast = AddSeedSpawner(level, "Beast");
    AddSeedCpnt<qCTkEntityCpntBeastControllerSettings>(beast, "Controller")
        ->m_oFirstStateCpnt.m_oMainId.SetNameString("Fly"_qs);
    auto* beastPath = AddSeedCpnt<qCTkEntityCpntBeastPatrolPathSettings>(beast, "Path");
    // The wait is switched on but lasts 0 seconds, so the flag and the time disagree on whether
    // there is a wait.
    beastPath->m_bUseWaitTime = true;
    beastPath->m_fWaitTime = 0.0f;
    for (i32 i = 0; i < 2; ++i) // two points at one place: a segment of zero length
        beastPath->m_vpPoints.Append(new qCTkBeastPathPoint);

    qCEntitySpawnerGo& morvask = AddSeedSpawner(level, "Morvask");
    AddSeedCpnt<qCTkEntityCpntMorvaskControllerSettings>(morvask, "Controller")
        ->m_oSecondActionCpnt.m_oMainId.SetNameString("Roar"_qs);
    auto* morvaskPath = AddSeedCpnt<qCTkEntityCpntMorvaskPatrolPathSettings>(morvask, "Path");
    morvaskPath->m_uStartPoint = 7; // past the last point
    auto* mark = new qCTkMvkPathPoint;
    mark->m_bSecondAction = true;
    // This is the path's only point, so 0 is the only index in range, against a stored start of 7.
    morvaskPath->m_vpPoints.Append(mark);
}

// Skipped in a normal run because of the DISABLED_ prefix, and in need of Q_SEED_DIR. The renaming
// step reads a file that the first step writes, so the two can't be swapped.
TEST(EnemySeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // The list also names classes that are not components, such as the wave, its enemy type and
    // the path points. They get into the level through the component that holds them, so
    // AddEnemySeedObjects must fill those lists for them to be stored.
    WriteEveryMinorSeeds(dir, "Enemy",
                         {
                             {qCTkEntityCpntEnemyWaveSettings::GetStaticMetaClass(), "Waves"},
                             {qCTkWaveSettings::GetStaticMetaClass(), "Wave"},
                             {qCTkWaveEnemyTypeSettings::GetStaticMetaClass(), "WaveEnemyType"},
                             {qCTkEntityCpntMortarAttackSettings::GetStaticMetaClass(), "MortarAttack"},
                             {qCTkEntityCpntMortarProjectileSettings::GetStaticMetaClass(), "MortarProjectile"},
                             {qCTkEntityCpntProjectileAttackSettings::GetStaticMetaClass(), "ProjectileAttack"},
                             {qCTkEntityCpntRotationSimplePatternSettings::GetStaticMetaClass(), "Rotation"},
                             {qCTkEntityCpntSpecificBehaviorJumpSettings::GetStaticMetaClass(), "Jump"},
                             {qCTkEntityCpntRandomPositionAroundEntitySettings::GetStaticMetaClass(), "RandomPosition"},
                             {qCTkPathPoint::GetStaticMetaClass(), "PathPoint"},
                             {qCTkEntityCpntPatrolPathSettings::GetStaticMetaClass(), "PatrolPath"},
                             {qCTkEntityCpntBeastControllerSettings::GetStaticMetaClass(), "BeastController"},
                             {qCTkEntityCpntBeastPatrolPathSettings::GetStaticMetaClass(), "BeastPath"},
                             {qCTkEntityCpntMorvaskControllerSettings::GetStaticMetaClass(), "MorvaskController"},
                             {qCTkMvkPathPoint::GetStaticMetaClass(), "MorvaskPoint"},
                             {qCTkEntityCpntMorvaskPatrolPathSettings::GetStaticMetaClass(), "MorvaskPath"},
                         },
                         &AddEnemySeedObjects);

    // The behaviours under their former class names: both load as today's classes.
    const std::string source = std::string(dir) + "/LevelTextFuzz/Enemy_Rotation_1_1";
    // This seed was written from the full level, so it holds the random position component as well
    // as the rotation. If it can't be opened, the text is empty and the first search below fails
    // with the class name in its message.
    std::ifstream in(source, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string edited = text.str();
    // Pairs of current and former class name. The current one must be spelled exactly as it is
    // stored in the level text, or the search for it fails.
    const struct
    {
        const char* m_pNow;
        const char* m_pFormer;
    } renames[] = {
        {"qCTkEntityCpntRotationSimplePatternSettings", "qCTkEntityCpntSpecificBehaviorGenerateMovingOrientationSettings"},
        {"qCTkEntityCpntRandomPositionAroundEntitySettings",
         "qCTkEntityCpntSpecificBehaviorGeneratePositionAroundEntitySettings"},
    };
    for (const auto& rename : renames)
    {
        const size_t at = edited.find(rename.m_pNow);
        ASSERT_NE(at, std::string::npos) << rename.m_pNow;
        // Only the first match is replaced, and the level has one component of each class. The
        // former names are longer, so the text grows and what follows moves; the length passed is
        // that of the name being removed.
        edited.replace(at, std::string(rename.m_pNow).size(), rename.m_pFormer);
    }
    const std::string former = std::string(dir) + "/LevelTextFuzz/Enemy_FormerBehaviourNames";
    // The unnamed stream closes the file at the end of the statement, before it is read back.
    std::ofstream(former, std::ios::binary) << edited;
    qCGameLevel read;
    ASSERT_TRUE(ReadLevelTextFile(&read, former.c_str(), nullptr, nullptr));
    i32 found = 0;
    // The exact class is compared before the static_cast, which does no check of its own; objects
    // of other classes are passed over.
    for (qCGameObject* object : read.GetGameObjects())
        if (object->GetMetaClass() == qCEntitySpawnerGo::GetStaticMetaClass())
            for (qIEntityCpntSettings* settings : static_cast<qCEntitySpawnerGo*>(object)->GetSettings().GetOwnCpnts())
                found += settings->GetMetaClass() == qCTkEntityCpntRotationSimplePatternSettings::GetStaticMetaClass() ||
                         settings->GetMetaClass() ==
                             qCTkEntityCpntRandomPositionAroundEntitySettings::GetStaticMetaClass();
    // One rotation and one random position component, both on the Mover spawner, make 2; a lower
    // count means that one was lost or loaded as another class.
    EXPECT_EQ(found, 2);
}
} // namespace EnemySeeds
