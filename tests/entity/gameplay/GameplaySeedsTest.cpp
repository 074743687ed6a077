// Fuzz seeds of the level loaders: one level holding every gameplay settings class.
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityCpntNetwork.h"
#include "entity/EntityCpntRandom.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/Checkpoint.h"
#include "entity/gameplay/Despawn.h"
#include "entity/gameplay/Detectors.h"
#include "entity/gameplay/DummyLocator.h"
#include "entity/gameplay/EntityScaleModifier.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/KeyController.h"
#include "entity/gameplay/Prefab.h"
#include "entity/gameplay/SpinningWheel.h"
#include "entity/gameplay/SpreadPos.h"
#include "entity/gameplay/Teleport.h"
#include "entity/gameplay/TimeScale.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: Gameplay_Settings.level.ot
// and Gameplay_Settings.level.ob are written there (each settings class on a spawner of its own).
TEST(GameplaySettingsLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    const qIMetaClass* classes[] = {
        qCEntityCpntEntitySpawnerSettings::GetStaticMetaClass(),
        qCEntityCpntCheckpointSettings::GetStaticMetaClass(),
        qCEntityCpntKeyControllerSettings::GetStaticMetaClass(),
        qCEntityCpntBasicDamageSettings::GetStaticMetaClass(),
        qCEntityCpntHittableSettings::GetStaticMetaClass(),
        qCEntityCpntHitPointSettings::GetStaticMetaClass(),
        qCEntityCpntDespawnSettings::GetStaticMetaClass(),
        qCEntityCpntSimpleGODetectorSettings::GetStaticMetaClass(),
        qCEntityCpntSimpleEntityDetectorSettings::GetStaticMetaClass(),
        qCEntityCpntDummyLocatorSettings::GetStaticMetaClass(),
        qCEntityCpntEntityScaleModifierSettings::GetStaticMetaClass(),
        qCEntityCpntPrefabSettings::GetStaticMetaClass(),
        qCEntityCpntSpinningWheelControllerSettings::GetStaticMetaClass(),
        qCEntityCpntSpreadPosSettings::GetStaticMetaClass(),
        qCEntityCpntTeleportSettings::GetStaticMetaClass(),
        qCEntityCpntEntityTimeFreezeSettings::GetStaticMetaClass(),
        qCEntityCpntTimeScaleSettings::GetStaticMetaClass(),
        qCEntityCpntRangedRandomSettings::GetStaticMetaClass(),
        qCEntityCpntNamedEventSenderSettings::GetStaticMetaClass(),
        qCEntityCpntNetworkSettings::GetStaticMetaClass(),
    };
    qCGameLevel level;
    for (const qIMetaClass* meta : classes)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(meta->GetName());
        ASSERT_NE(spawner->GetSettings().CreateCpntSettings(meta), nullptr) << meta->GetName().CStr();
        level.AddGameObject(spawner);
    }
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    const std::string base = std::string(dir) + "/Gameplay_Settings.level.";
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + "ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + "ob").c_str(), false, &identifier, &links));
}
} // namespace
