// Older stored layouts of every gameplay settings class, and the level loaders' fuzz seeds of them.
#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityCpntNetwork.h"
#include "entity/EntityCpntRandom.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/AttackPos.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/BasicMove.h"
#include "entity/gameplay/Checkpoint.h"
#include "entity/gameplay/CollisionAttack.h"
#include "entity/gameplay/Despawn.h"
#include "entity/gameplay/Detectors.h"
#include "entity/gameplay/DummyLocator.h"
#include "entity/gameplay/EntityScaleModifier.h"
#include "entity/gameplay/GpnProjectileAttack.h"
#include "entity/gameplay/GpnTargetAttack.h"
#include "entity/gameplay/HitEjection.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/KeyController.h"
#include "entity/gameplay/LookAt.h"
#include "entity/gameplay/Prefab.h"
#include "entity/gameplay/Projectile.h"
#include "entity/gameplay/SimpleMove.h"
#include "entity/gameplay/SpinningWheel.h"
#include "entity/gameplay/SpreadPos.h"
#include "entity/gameplay/Teleport.h"
#include "entity/gameplay/TimeScale.h"
#include "entity/gameplay/ZoneAttack.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
// Takes the listed settings classes through the older minors of their stored layouts. One list of
// meta classes feeds two of the tests: the first saves each class as text at each minor below its
// newest and loads it back, and the disabled one writes levels with one spawner per class as text
// and binary seed files. COlderVersions makes the writer use an older minor while the object
// lives, so its scope decides which saves are affected. The remaining test edits the text of a
// written level so that two spawners refer to one settings object.
const qIMetaClass* const* GameplaySettingsClasses(u32& count)
{
    static const qIMetaClass* const classes[] = {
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
        qCEntityCpntBasicMoveSettings::GetStaticMetaClass(),
        qCEntityCpntBasicDynamicSettings::GetStaticMetaClass(),
        qCEntityCpntHitEjectionSettings::GetStaticMetaClass(),
        qCEntityCpntProjectileSettings::GetStaticMetaClass(),
        qCEntityCpntProjectileAttackSettings::GetStaticMetaClass(),
        qCEntityCpntCollisionAttackSettings::GetStaticMetaClass(),
        qCEntityCpntSimpleMoveSettings::GetStaticMetaClass(),
        qCEntityCpntLookAtSettings::GetStaticMetaClass(),
        qCEntityCpntAttackPosComputerSettings::GetStaticMetaClass(),
        qCEntityCpntGpnProjectileAttackSettings::GetStaticMetaClass(),
        qCEntityCpntGpnTargetAttackSettings::GetStaticMetaClass(),
        qCEntityCpntZoneAttackSettings::GetStaticMetaClass(),
    };
    count = u32(std::size(classes));
    return classes;
}

using COlderVersions = CMetaOlderVersions;

// Matches the 1.10 of qCEntityCpntBasicDamageSettings. A listed class that goes beyond it needs
// this raised, or no seed would hold that class's current layout.
constexpr u32 kNewestMinor = 10;

std::unique_ptr<qISerializable> Make(const qIMetaClass* meta)
{
    // static_cast does not check, so the class given must derive from qIEntityCpntSettings. The
    // caller owns the result.
    return std::unique_ptr<qISerializable>(static_cast<qISerializable*>(
        static_cast<qIEntityCpntSettings*>(meta->CreateInstance())));
}

// Every settings class written at each older minor reads back whole: the writer's layouts and the
// reader's version gates agree.
TEST(GameplaySettingsLevels, OlderLayoutsReadBack)
{
    EnsureMetaStarted();
    u32 count = 0;
    const qIMetaClass* const* classes = GameplaySettingsClasses(count);
    for (u32 i = 0; i < count; ++i)
    {
        const u32 newest = classes[i]->GetClassVersion().m_u16Minor;
        // Stops short of the newest minor: a class at 1.5 is tried at 1.0 to 1.4, and one still at
        // 1.0 not at all.
        for (u32 minor = 0; minor < newest; ++minor)
        {
            SCOPED_TRACE(std::string(classes[i]->GetName().CStr()) + " 1." + std::to_string(minor));
            std::unique_ptr<qISerializable> written = Make(classes[i]);
            ASSERT_NE(written, nullptr);
            std::string text;
            {
                // Lives in this block so that it is gone before the text is loaded back below.
                const COlderVersions older(classes + i, 1, minor);
                text = SaveToText(*written);
            }
            // Shows that the text really has the older layout, for instance by "(1.3)"; otherwise
            // a save at the current version would load just as well and prove nothing.
            ASSERT_NE(text.find("(1." + std::to_string(minor) + ")"), std::string::npos) << text;
            std::unique_ptr<qISerializable> read = Make(classes[i]);
            EXPECT_TRUE(LoadFromText(text, *read)) << text;
        }
    }
}

// A level file whose second spawner names the first spawner's component settings object: the
// object keeps one owner (found by fuzzing the binary reader: both freed it).
TEST(GameplaySettingsLevels, ComponentSettingsNamedTwiceKeepOneOwner)
{
    EnsureMetaStarted();
    qCGameLevel written;
    for (const char* name : {"First", "Second"})
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTStringRef<qChar>(name));
        spawner->GetSettings().CreateCpntSettings(qCEntityCpntKeyControllerSettings::GetStaticMetaClass());
        written.AddGameObject(spawner);
    }
    const std::string path = ::testing::TempDir() + "Shared_Settings.level.ot";
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    ASSERT_TRUE(WriteLevelTextFile(&written, path.c_str(), false, &identifier, &links));
    std::string text;
    {
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The two component lists name objects a and b: both name a now.
    const size_t first = text.find("Vector[0]=&");
    // Starts one past the first match to find the next one. If there is no first match, npos + 1
    // wraps to 0 and this search fails too, so the one ASSERT below covers both.
    const size_t second = text.find("Vector[0]=&", first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    const size_t end = text.find('\n', first);
    // Copies from the match up to but not including the line end, so the whole reference is taken
    // whatever its length.
    const std::string reference = text.substr(first, end - first);
    text.replace(second, text.find('\n', second) - second, reference);
    {
        // The block closes the file, so that the text is flushed before the level is read from it.
        std::ofstream out(path, std::ios::trunc);
        out << text;
    }
    // Set up before the read and checked after the inner block has destroyed the level, which is
    // where a settings object with two owners would be freed twice.
    CLogCapture log;
    {
        qCGameLevel read;
        qCGameLevelIdentifier readIdentifier;
        qCGameLevelLinks readLinks;
        (void)ReadLevelTextFile(&read, path.c_str(), &readIdentifier, &readLinks);
    }
    EXPECT_TRUE(log.Contains({"already belong to other entity settings"}, qSLogLevel::Error)) << log.Text();
    std::remove(path.c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Gameplay_Settings (current layouts) and Gameplay_Settings_1_<minor> (each class at
// that minor, or its own when older), one spawner per settings class.
TEST(GameplaySettingsLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Fails here when the variable is unset, before a path is built from null.
    ASSERT_NE(dir, nullptr);
    u32 count = 0;
    const qIMetaClass* const* classes = GameplaySettingsClasses(count);
    // Runs from 0 to 10 inclusive with a new level each time, so each corpus gets eleven files:
    // minors 0 to 9 with the minor at the end of the name, and 10 with the plain name.
    for (u32 minor = 0; minor <= kNewestMinor; ++minor)
    {
        qCGameLevel level;
        for (u32 i = 0; i < count; ++i)
        {
            auto* spawner = new qCEntitySpawnerGo;
            spawner->SetName(classes[i]->GetName());
            qIEntityCpntSettings* created = spawner->GetSettings().CreateCpntSettings(classes[i]);
            ASSERT_NE(created, nullptr) << classes[i]->GetName().CStr();
            // A zone to show in both the zone list and the older single-zone layout.
            if (auto* zones = dynamic_cast<qCEntityCpntZoneAttackSettings*>(created))
                zones->AddAttack(new qCEntityGpnAttackSettings());
            level.AddGameObject(spawner);
        }
        const std::string name =
            minor == kNewestMinor ? "Gameplay_Settings" : "Gameplay_Settings_1_" + std::to_string(minor);
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        // Both version objects have to outlive the two writes below.
        const COlderVersions older(classes, count, minor);
        const qIMetaClass* zoneClass = qCEntityGpnAttackSettings::GetStaticMetaClass();
        // The zone class is not a component settings class and so is not in the list; it needs a
        // version object of its own. Its newest minor is 1, so just minor 0 gives it an older
        // layout.
        const COlderVersions olderZones(&zoneClass, 1, minor);
        ASSERT_TRUE(WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false,
                                       &identifier, &links));
        ASSERT_TRUE(WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(), false,
                                         &identifier, &links));
    }
}
} // namespace
