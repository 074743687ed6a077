// Writes the level text and binary seeds of every stored version of the combat settings that
// levels hold (Q_SEED_DIR: the fuzz corpus folder): an enemy with its aggro attacker, the game's
// damage, an enemy hittable and a zone listener; a hero with its aggro target, base and character
// hittables and an interactor attack; then an attacker whose stored type is out of range, which
// the read refuses.
// Also the seeds of the healable, line-of-sight, corruption controller, listener and element, and
// Segmora manager and segment settings, and the corruption save seeds: the controller's record in
// each stored version and one with a village out of range.
// And the seeds of the Ocumaw eye manager (naming its eye spawner and hit component) and eye.
#include "entity/EntitySpawnerGo.h"
#include "entity/SeedSpawnerTestSupport.h"
#include "game/combat/TkCorruption.h"
#include "game/combat/TkDamage.h"
#include "game/combat/TkHealable.h"
#include "game/combat/TkHittables.h"
#include "game/combat/TkOcumaw.h"
#include "game/combat/TkSegmora.h"
#include "game/core/TkAggro.h"
#include "game/core/TkAggroZoneListener.h"
#include "game/player/TkInteractors.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "navigation/los/LineOfSight.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace CombatSeeds
{
// Passed by address to WriteEveryMinorSeeds, which gets its level content from here. The
// type-out-of-range edit in DISABLED_WriteFuzzSeeds searches the written text for the component
// name "Aggro" and a stored 3, so changing either here means changing the search there too.
void AddSeedObjects(qCGameLevel& level)
{
    qCEntitySpawnerGo& enemy = AddSeedSpawner(level, "Enemy");
    auto* attacker = AddSeedCpnt<qCTkEntityCpntAggroAttackerSettings>(enemy, "Aggro");
    // Stored in the level text as the line "u|(null)=3", the one that is later rewritten to 4.
    attacker->m_eAggroType = 3;
    attacker->m_oDetectorPicker.m_oMainId.SetNameString("Detector"_qs);
    // This value is bound to another component by name and value id, while the damage amount and
    // attacker limit below are plain defaults, so the seeds hold both forms of a value picker.
    attacker->m_bCanEngageValuePicker.SetSource("Ready"_qs, i32(qIEntityCpnt::kActiveValueId));
    attacker->m_oLeaveStatePicker.m_oMainId.SetNameString("Leave"_qs);
    AddSeedCpnt<qCTkEntityCpntDamageSettings>(enemy, "Damage")->m_oAmountValuePicker.m_oDefault.SetFloat(1.0f);
    AddSeedCpnt<qCTkEntityCpntEnemyHittableSettings>(enemy, "Hittable");
    AddSeedCpnt<qCTkEntityCpntAggroZoneListenerSettings>(enemy, "Zone");

    qCEntitySpawnerGo& hero = AddSeedSpawner(level, "Hero");
    AddSeedCpnt<qCTkEntityCpntAggroTargetSettings>(hero, "Target")->m_iMaxMeleeAttackersValuePicker.m_oDefault =
        qCEntityValueUnion(i32(1));
    AddSeedCpnt<qCTkEntityCpntBaseHittableSettings>(hero, "Base");
    AddSeedCpnt<qCTkEntityCpntCharacterHittableSettings>(hero, "Character");
    AddSeedCpnt<qCTkEntityCpntInteractorAttackSettings>(hero, "Attack");
}

// Unlike the other two builders, this one puts all its components on a single spawner and creates
// them by hand. Nothing is deleted here: each component is handed to the spawner's settings, and
// the spawner to the level.
void AddCorruptionSeedObjects(qCGameLevel& level)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName("Zone"_qs);
    auto* controller = new qCTkEntityCpntCorruptionControllerSettings();
    controller->m_oName.SetNameString("Controller"_qs);
    controller->m_bTimed = true;
    controller->m_uMinElementCount = 3;
    spawner->GetSettings().AddCpntSettings(controller);
    auto* element = new qCTkEntityCpntCorruptionElementSettings();
    element->m_oName.SetNameString("Element"_qs);
    // No component of this spawner is named "Missing", so the stored reference has no target in
    // the level. The same goes for "Bottom" on the segment below.
    element->m_oCleansedStateCpnt.m_oMainId.SetNameString("Missing"_qs);
    spawner->GetSettings().AddCpntSettings(element);
    auto* listener = new qCTkEntityCpntCorruptionListenerSettings();
    listener->m_oName.SetNameString("Listener"_qs);
    listener->m_bOutsideProgression = true;
    spawner->GetSettings().AddCpntSettings(listener);
    auto* healable = new qCTkEntityCpntHealableSettings();
    healable->m_oName.SetNameString("Healable"_qs);
    healable->m_oThirdStageAllowedValuePicker.m_oDefault.SetBool(true);
    spawner->GetSettings().AddCpntSettings(healable);
    auto* sight = new qCEntityCpntLineOfSightSettings();
    sight->m_oName.SetNameString("Sight"_qs);
    sight->m_oRadius.m_oDefault.SetFloat(-4.0f); // no radius check on reading
    spawner->GetSettings().AddCpntSettings(sight);
    auto* manager = new qCTkEntityCpntSegmoraSegmentManagerSettings();
    manager->m_oName.SetNameString("Segments"_qs);
    manager->m_oSegmentCountValuePicker.m_oDefault.SetInt(-2); // no segment, never a huge loop
    spawner->GetSettings().AddCpntSettings(manager);
    auto* segment = new qCTkEntityCpntSegmoraSegmentSettings();
    segment->m_oName.SetNameString("Segment"_qs);
    segment->m_oBottomStateCpnt.m_oMainId.SetNameString("Bottom"_qs);
    spawner->GetSettings().AddCpntSettings(segment);
    // The spawner joins the level last, when all seven components are attached.
    level.AddGameObject(spawner);
}

// The manager and the eye sit on separate spawners. The names given to the manager's two pickers,
// "EyeSpawner" and "Hurt", belong to no spawner or component built here, so the seeds store them
// as unresolved names.
void AddOcumawSeedObjects(qCGameLevel& level)
{
    qCEntitySpawnerGo& creature = AddSeedSpawner(level, "Ocumaw");
    auto* manager = AddSeedCpnt<qCTkEntityCpntOcumawEyeManagerSettings>(creature, "Eyes");
    manager->m_oEyeSpawnerPicker.m_oMainId.SetNameString("EyeSpawner"_qs);
    manager->m_oOnHolderHitCpntPicker.m_oMainId.SetNameString("Hurt"_qs);
    manager->m_fTetherRadiusValuePicker.m_oDefault.SetFloat(0.0f); // held at the creature
    manager->m_bVacuumLockValuePicker.m_oDefault.SetBool(true);
    qCEntitySpawnerGo& eye = AddSeedSpawner(level, "Eye");
    auto* settings = AddSeedCpnt<qCTkEntityCpntOcumawEyeSettings>(eye, "Eye");
    settings->m_fEyeLerp.m_oDefault.SetFloat(1.0f);
    // A measured distance is never negative, so this default lies outside what a real measure can
    // give.
    settings->m_fDistanceSnap.m_oDefault.SetFloat(-1.0f);
}

// The DISABLED_ prefix keeps this out of a normal test run, since it writes files into a folder
// outside the build. Run it with --gtest_also_run_disabled_tests and Q_SEED_DIR set.
TEST(CombatSeeds, DISABLED_WriteOcumawFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    WriteEveryMinorSeeds(dir, "Combat",
                         {
                             {qCTkEntityCpntOcumawEyeManagerSettings::GetStaticMetaClass(), "OcumawEyeManager"},
                             {qCTkEntityCpntOcumawEyeSettings::GetStaticMetaClass(), "OcumawEye"},
                         },
                         &AddOcumawSeedObjects);
}

// Works in two stages that must keep their order: the versioned seeds are written first, then one
// of those files is read back, edited and stored as an extra seed.
TEST(CombatSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Ends the test at once when the variable is unset, because building a std::string from a null
    // pointer further down would be undefined behaviour.
    ASSERT_NE(dir, nullptr);
    // The prefix, the label and the version make up the file name, as in Combat_AggroAttacker_1_4,
    // which is opened by that name below. Renaming the label "AggroAttacker" breaks that step.
    WriteEveryMinorSeeds(dir, "Combat",
                         {
                             {qCTkEntityCpntAggroAttackerSettings::GetStaticMetaClass(), "AggroAttacker"},
                             {qCTkEntityCpntAggroTargetSettings::GetStaticMetaClass(), "AggroTarget"},
                             {qCTkEntityCpntAggroZoneListenerSettings::GetStaticMetaClass(), "AggroZoneListener"},
                             {qCTkEntityCpntDamageSettings::GetStaticMetaClass(), "Damage"},
                             {qCTkEntityCpntBaseHittableSettings::GetStaticMetaClass(), "BaseHittable"},
                             {qCTkEntityCpntEnemyHittableSettings::GetStaticMetaClass(), "EnemyHittable"},
                             {qCTkEntityCpntCharacterHittableSettings::GetStaticMetaClass(), "CharacterHittable"},
                             {qCTkEntityCpntInteractorAttackSettings::GetStaticMetaClass(), "InteractorAttack"},
                         },
                         &AddSeedObjects);
    // The attacker's type 3 stored as 4: the read fails, logged, without a crash.
    const std::string source = std::string(dir) + "/LevelTextFuzz/Combat_AggroAttacker_1_4";
    // Binary mode keeps the "\r\n" line ends that the search relies on; text mode on Windows would
    // turn them into "\n". A file that can't be opened leaves the text empty, and the check on the
    // search result then fails.
    std::ifstream in(source, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string edited = text.str();
    // The line end is part of the pattern, so that a value such as 30 can't match.
    const std::string type = "u|(null)=3\r\n";
    // Fields are stored without names, as "(null)", so the value can't be searched for by field.
    // The inner find goes to the component's name and the outer one takes the first 3 after it,
    // which skips equal values of earlier objects. If the name isn't found, the outer search
    // starts at npos and returns npos as well.
    const size_t at = edited.find(type, edited.find("s|(null)=Aggro"));
    ASSERT_NE(at, std::string::npos);
    // The new line is as long as the old one, so the rest of the text stays at the same offsets.
    edited.replace(at, type.size(), "u|(null)=4\r\n");
    const std::string bad = std::string(dir) + "/LevelTextFuzz/Combat_AggroTypeOutOfRange";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the read below opens it.
    std::ofstream(bad, std::ios::binary) << edited;
    qCGameLevel refused;
    EXPECT_FALSE(ReadLevelTextFile(&refused, bad.c_str(), nullptr, nullptr));
}

TEST(CombatSeeds, DISABLED_WriteCorruptionFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    WriteEveryMinorSeeds(dir, "Combat",
                         {
                             {qCTkEntityCpntCorruptionControllerSettings::GetStaticMetaClass(), "CorruptionController"},
                             {qCTkEntityCpntCorruptionListenerSettings::GetStaticMetaClass(), "CorruptionListener"},
                             {qCTkEntityCpntCorruptionElementSettings::GetStaticMetaClass(), "CorruptionElement"},
                             {qCTkEntityCpntHealableSettings::GetStaticMetaClass(), "Healable"},
                             {qCEntityCpntLineOfSightSettings::GetStaticMetaClass(), "LineOfSight"},
                             {qCTkEntityCpntSegmoraSegmentManagerSettings::GetStaticMetaClass(), "SegmoraManager"},
                             {qCTkEntityCpntSegmoraSegmentSettings::GetStaticMetaClass(), "SegmoraSegment"},
                         },
                         AddCorruptionSeedObjects);

    // The cast drops const because SetVersion changes the meta class. That object is shared by
    // every user of the record class, so a version set here stays in force until it is put back.
    auto* meta = static_cast<qCMetaClass*>(
        const_cast<qIMetaClass*>(qCTkEntityCpntCorruptionControllerPersistentData::GetStaticMetaClass()));
    qCMatrix4 spot = qCMatrix4::Identity;
    spot.SetTranslation(qCVec3(1.0f, 0.0f, -2.0f));
    // Passes 0 to 3 write versions 1.0 to 1.3 with village 2. Pass 4 is no version of its own: it
    // writes 1.3 again with village 5, under the name Record_Village_5.ob.
    for (u16 minor = 0; minor <= 4; ++minor)
    {
        qCTkEntityCpntCorruptionControllerPersistentData record;
        record.SetName(qCHashId("Controller"_qs));
        record.SetActive(true);
        record.m_bCleared = true;
        record.m_uVillage = minor == 4 ? 5u : 2u; // the last one is out of range
        record.m_vFlowerTransforms.Append(spot);
        record.m_vFlowerTransforms.Append(qCMatrix4::Identity);
        meta->SetVersion(1, minor == 4 ? 3 : minor);
        qCTVector<u8> image;
        const bool saved = SaveObjectToBinaryBuffer(&record, image);
        // The current version is restored before the result is checked, since a failing
        // ASSERT_TRUE returns from the test and would leave the shared meta class at an old
        // version.
        meta->SetVersion(1, qCTkEntityCpntCorruptionControllerPersistentData::kVersionMinor);
        ASSERT_TRUE(saved);
        const std::string name = minor == 4 ? "Record_Village_5.ob" : "Record_1_" + std::to_string(minor) + ".ob";
        const std::string path = std::string(dir) + "/CorruptionSaveFuzz/" + name;
        // fopen creates the file but not its folder, so CorruptionSaveFuzz must already exist
        // under the seed folder.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        // An EXPECT, so that a short write is reported and the file is still closed.
        EXPECT_EQ(std::fwrite(image.GetData(), 1, image.GetCount(), file), image.GetCount());
        std::fclose(file);
        qCTkEntityCpntCorruptionControllerPersistentData read;
        EXPECT_TRUE(LoadObjectFromBinaryBuffer(image, &read)) << name;
        // An out-of-range village doesn't fail the load. The record stored as cleared comes back
        // as not cleared in pass 4, while the four versioned records keep the flag.
        EXPECT_EQ(read.m_bCleared, minor != 4) << name;
    }
}
} // namespace CombatSeeds
