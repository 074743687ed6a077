// Writes the level text and binary seeds of every stored version of the combat settings that
// levels hold (Q_SEED_DIR: the fuzz corpus folder): an enemy with its aggro attacker, the game's
// damage, an enemy hittable and a zone listener; a hero with its aggro target, base and character
// hittables and an interactor attack; then an attacker whose stored type is out of range, which
// the read refuses.
#include "entity/EntitySpawnerGo.h"
#include "entity/SeedSpawnerTestSupport.h"
#include "game/combat/TkDamage.h"
#include "game/combat/TkHittables.h"
#include "game/core/TkAggro.h"
#include "game/core/TkAggroZoneListener.h"
#include "game/player/TkInteractors.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace CombatSeeds
{
void AddSeedObjects(qCGameLevel& level)
{
    qCEntitySpawnerGo& enemy = AddSeedSpawner(level, "Enemy");
    auto* attacker = AddSeedCpnt<qCTkEntityCpntAggroAttackerSettings>(enemy, "Aggro");
    attacker->m_eAggroType = 3;
    attacker->m_oDetectorPicker.m_oMainId.SetNameString("Detector"_qs);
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

TEST(CombatSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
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
    std::ifstream in(source, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string edited = text.str();
    const std::string type = "u|(null)=3\r\n";
    const size_t at = edited.find(type, edited.find("s|(null)=Aggro"));
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, type.size(), "u|(null)=4\r\n");
    const std::string bad = std::string(dir) + "/LevelTextFuzz/Combat_AggroTypeOutOfRange";
    std::ofstream(bad, std::ios::binary) << edited;
    qCGameLevel refused;
    EXPECT_FALSE(ReadLevelTextFile(&refused, bad.c_str(), nullptr, nullptr));
}
} // namespace CombatSeeds
