/*
 * Checks how the nearby traverser picks entities: first as bare geometry through the static
 * IsWithin, then in a started scene, and last through its settings as they are saved and read
 * back. In the scene, spawners around the origin carry one component apiece. After the start, the
 * traverser's gpn nodes are traced to their owner entities and on to the spawners, which gives a
 * string of names in the order found. That tracing reads a static table of spawners, which must be
 * filled beforehand. The level read-back and the seed writer share one function that writes both
 * formats.
 */
#include "app/SettingsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/GpnQueries.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkNearbyTraverser.h"
#include "game/player/TkToolTargets.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/navigation/Gpn.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include "TkLevelReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
TEST(TkNearbyTraverser, FindsPointsWithinTheRangeAndTheHalfAngle)
{
    const qCVec3 origin(0.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    // The call below passes a range of 5 and a half angle of 30 degrees in radians. Height counts
    // towards the distance but not the angle: (0, 4, 1) is about 4.12 away and dead ahead in yaw,
    // so it is found, while (0, 6, 1) is about 6.08 away and is refused although it lies only 1
    // away horizontally.
    const struct
    {
        qCVec3 m_v3Point;
        bool m_bFound;
    } kCases[] = {
        {{0.0f, 0.0f, 4.9f}, true},    // straight ahead, in range
        {{0.0f, 0.0f, 5.1f}, false},   // straight ahead, too far
        {{2.0f, 0.0f, 4.0f}, true},    // 26.6 degrees off
        {{3.0f, 0.0f, 3.0f}, false},   // 45 degrees off
        {{0.0f, 0.0f, -1.0f}, false},  // behind
        {{0.0f, 0.0f, 0.0f}, true},    // at the origin: no direction to refuse
        {{0.0f, 4.0f, 1.0f}, true},    // high above but ahead: only the yaw counts
        {{0.0f, 2.0f, 0.0f}, true},    // straight above
        {{0.0f, 6.0f, 1.0f}, false},   // above, beyond the range
        {{-2.0f, -1.0f, -2.0f}, false}, // below and behind
    };
    for (const auto& c : kCases)
        EXPECT_EQ(qCTkEntityCpntNearbyTraverser::IsWithin(origin, forward, c.m_v3Point, 5.0f, 0.5235988f), c.m_bFound)
            << c.m_v3Point.m_fX << " " << c.m_v3Point.m_fY << " " << c.m_v3Point.m_fZ;
}

// A scene with one empty level. The fixture deletes the spawners itself, so a test adds them
// through AddSpawner, which records them for TearDown.
class TkNearbyTraverserScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oScene.CreateContext<qCEntitySceneContext>();
        m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
    }
    void TearDown() override
    {
        // The game stops before the spawners go, so none is deleted under a running scene. The
        // check covers a test that ends before StartGame.
        if (m_oScene.IsStarted())
            m_oScene.StopGame();
        for (auto it = m_vpObjects.rbegin(); it != m_vpObjects.rend(); ++it)
        {
            // Taken out of the level before the delete, or the level would be left holding a
            // pointer to a freed object.
            m_pLevel->m_oLevel.RemoveGameObject(*it);
            delete *it;
        }
    }
    qCEntitySpawnerGo* AddSpawner(const char* name, const qCVec3& at, qIEntityCpntSettings* cpnt)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTString<qChar>(name));
        spawner->SetPosition(at);
        // The fixture sets up no sectors, so the spawner must be allowed to lie outside them.
        spawner->m_bMayBeOutsideSectors = true;
        cpnt->m_oName.SetNameString(qCTString<qChar>(name));
        cpnt->m_bInitiallyActive = true;
        spawner->GetSettings().AddCpntSettings(cpnt);
        m_pLevel->m_oLevel.AddGameObject(spawner);
        m_vpObjects.push_back(spawner);
        return spawner;
    }
    // The range and the half angle stay at the settings' defaults, so the positions chosen in a
    // scene test have to suit those defaults.
    qCEntitySpawnerGo* AddTraverser(const char* name, u32 kind)
    {
        auto* settings = new qCTkEntityCpntNearbyTraverserSettings;
        settings->m_eKind = kind;
        settings->m_fHeight = 0.0f;
        return AddSpawner(name, qCVec3(0.0f, 0.0f, 0.0f), settings);
    }
    // The names of the entities the spawner's traverser finds, in their order.
    static std::string Found(qCEntitySpawnerGo* spawner)
    {
        // The entity is there only once the game has started. A null one is reported with EXPECT
        // and an early return, since the ASSERT macros need a function returning void.
        qCEntity* entity = spawner->GetEntity();
        EXPECT_NE(entity, nullptr);
        if (!entity)
            return "";
        // The result is used without a null check, so the spawner must come from AddTraverser.
        auto* traverser = static_cast<qCTkEntityCpntNearbyTraverser*>(
            entity->FindCpnt(qCTkEntityCpntNearbyTraverser::s_pMetaClass));
        qCTVector<qCGpn*> nodes;
        traverser->TraverseGpn(nodes);
        std::string out;
        for (qCGpn* node : nodes)
        {
            qCEntity* owner = FindGpnOwnerEntity(*node);
            EXPECT_NE(owner, nullptr);
            // The table entries are dereferenced while looking for the owner, so all five must be
            // set before a node is traced. A node whose owner comes from another spawner adds no
            // name to the string.
            for (const auto& [name, found] : {std::pair{"Near", 0}, {"Far", 1}, {"Side", 2}, {"Prop", 3}, {"Away", 4}})
                if (owner && owner->GetSpawner() == &m_spSpawners[found]->GetSpawner())
                    out += (out.empty() ? "" : " ") + std::string(name);
        }
        return out;
    }

    qCGameScene m_oScene;
    qCLevelRecord* m_pLevel = nullptr;
    std::vector<qCGameObject*> m_vpObjects;
    // Static because Found is. The indices are the ones Found pairs with the names: 0 Near, 1 Far,
    // 2 Side, 3 Prop, 4 Away.
    static inline qCEntitySpawnerGo* m_spSpawners[5] = {};
};

TEST_F(TkNearbyTraverserScene, FindsTheEntitiesOfItsKindNearestFirst)
{
    // Far is added before Near, so the expected order cannot come from the order of creation. Near
    // is about 1.58 away and 18.4 degrees off, Side about 3.04 away and 80.5 degrees off, and Away
    // is 9 away. The default range must therefore reach Side and fall short of Away.
    m_spSpawners[1] = AddSpawner("Far", qCVec3(0.0f, 0.0f, 3.0f), new qCTkEntityCpntTargetableSettings);
    m_spSpawners[0] = AddSpawner("Near", qCVec3(0.5f, 0.0f, 1.5f), new qCTkEntityCpntTargetableSettings);
    m_spSpawners[2] = AddSpawner("Side", qCVec3(3.0f, 0.0f, 0.5f), new qCTkEntityCpntTargetableSettings);
    m_spSpawners[3] = AddSpawner("Prop", qCVec3(0.0f, 0.0f, 2.0f), new qCTkEntityCpntAspirableSettings);
    m_spSpawners[4] = AddSpawner("Away", qCVec3(0.0f, 0.0f, 9.0f), new qCTkEntityCpntTargetableSettings);
    qCEntitySpawnerGo* aim = AddTraverser("Aim", qCTkEntityCpntNearbyTraverserSettings::Kind_Targetable);
    qCEntitySpawnerGo* suction = AddTraverser("Suction", qCTkEntityCpntNearbyTraverserSettings::Kind_Aspirable);
    m_oScene.NotifySceneChanged();
    m_oScene.StartGame();

    EXPECT_EQ(Found(aim), "Near Far");
    EXPECT_EQ(Found(suction), "Prop");
    // Turned to +x, the side target is ahead instead.
    qCQuaternion right;
    // After this quarter turn Side is about 9.5 degrees off, Near about 71.6 and Far 90. With the
    // first check, this holds for a default half angle from about 18.4 up to 71.6 degrees.
    right.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 1.0f, 0.0f));
    aim->GetEntity()->SetRotation(right);
    EXPECT_EQ(Found(aim), "Side");
    // A despawned target is no longer found.
    aim->GetEntity()->SetRotation(qCQuaternion());
    m_spSpawners[0]->Sc_Despawn();
    EXPECT_EQ(Found(aim), "Far");
}

TEST(TkNearbyTraverser, SettingsRefuseAnUnknownKindAndAnglesOutOfRange)
{
    EnsureMetaStarted();
    // A refused row has a single bad value, so the refusal can be laid to that value. NAN has a
    // row of its own because it compares false with everything, and a plain "less than zero" test
    // would let it through. The angle of 4 is more than half a turn in radians.
    const struct
    {
        u32 m_eKind;
        f32 m_fRange, m_fHalfAngle;
        bool m_bRead;
    } kCases[] = {
        {1, 4.0f, 0.3f, true},
        {2, 4.0f, 0.3f, false},
        {0, -1.0f, 0.3f, false},
        {0, NAN, 0.3f, false},
        {0, 4.0f, 4.0f, false},
        {0, 4.0f, -0.1f, false},
    };
    for (const auto& c : kCases)
    {
        qCTkEntityCpntNearbyTraverserSettings written;
        written.m_eKind = c.m_eKind;
        written.m_fRange = c.m_fRange;
        written.m_fHalfAngle = c.m_fHalfAngle;
        qCTkEntityCpntNearbyTraverserSettings read;
        const std::string text = SaveToText(written);
        // Started after the save, so that only errors logged by the load are looked at.
        CLogCapture log;
        EXPECT_EQ(LoadFromText(text, read), c.m_bRead) << c.m_eKind << " " << c.m_fRange << " " << c.m_fHalfAngle;
        if (c.m_bRead)
        {
            EXPECT_EQ(read.m_eKind, c.m_eKind);
            // Compared exactly: the text has to bring 0.3f back as the very same float.
            EXPECT_EQ(read.m_fHalfAngle, c.m_fHalfAngle);
        }
        else
            EXPECT_TRUE(log.Contains({"qCTkEntityCpntNearbyTraverserSettings"}, qSLogLevel::Error)) << text;
    }
}

// A level holding one traverser of each kind, written in both formats.
void WriteTraverserLevels(const std::string& base)
{
    qCGameLevel level;
    for (u32 kind = 0; kind < qCTkEntityCpntNearbyTraverserSettings::Kind_Count; ++kind)
    {
        auto* spawner = new qCEntitySpawnerGo;
        // The name is how the reading test finds the spawner again, and it tells only zero from
        // non-zero. A further kind would need a name of its own here and in that test.
        spawner->SetName(qCTStringRef<qChar>(kind ? "SeedAspirables" : "SeedTargetables"));
        auto* settings = static_cast<qCTkEntityCpntNearbyTraverserSettings*>(
            spawner->GetSettings().CreateCpntSettings(qCTkEntityCpntNearbyTraverserSettings::GetStaticMetaClass()));
        ASSERT_NE(settings, nullptr);
        settings->m_eKind = kind;
        // The ranges are 3 for kind 0 and 4 for kind 1, so swapped settings would show. These and
        // 0.25 are exact in binary, which lets the reader compare with EXPECT_EQ.
        settings->m_fRange = 3.0f + f32(kind);
        settings->m_fHalfAngle = 0.25f;
        level.AddGameObject(spawner);
    }
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    // The suffixes must match those TkReadLevelBack adds to the same base. A failed ASSERT leaves
    // only this function, and the caller carries on.
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links));
}

TEST(TkNearbyTraverserLevels, BothKindsReadBackInBothFormats)
{
    EnsureMetaStarted();
    const std::string base = ::testing::TempDir() + "Nearby_Traverser_Settings";
    WriteTraverserLevels(base);
    for (bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        // A new level for each format, so spawners read from the text file cannot satisfy the
        // binary pass.
        qCGameLevel read;
        ASSERT_TRUE(TkReadLevelBack(read, base, binary));
        for (u32 kind = 0; kind < qCTkEntityCpntNearbyTraverserSettings::Kind_Count; ++kind)
        {
            auto* spawner = read.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(kind ? "SeedAspirables" : "SeedTargetables"));
            ASSERT_NE(spawner, nullptr);
            auto* settings = static_cast<qCTkEntityCpntNearbyTraverserSettings*>(spawner->GetSettings().FindCpntSettings(
                0, qCTkEntityCpntNearbyTraverserSettings::GetStaticMetaClass(), false));
            ASSERT_NE(settings, nullptr);
            EXPECT_EQ(settings->m_eKind, kind);
            EXPECT_EQ(settings->m_fRange, 3.0f + f32(kind));
            EXPECT_EQ(settings->m_fHalfAngle, 0.25f);
        }
    }
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Nearby_Traverser_Settings.
TEST(TkNearbyTraverserLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Without the variable the test stops here, before a path is built from a null pointer.
    ASSERT_NE(dir, nullptr);
    const std::string text = std::string(dir) + "/LevelTextFuzz/Nearby_Traverser_Settings";
    const std::string binary = std::string(dir) + "/LevelBinaryFuzz/Nearby_Traverser_Settings";
    WriteTraverserLevels(text);
    WriteTraverserLevels(binary);
    // A corpus takes one format only, while the writer leaves both under each base, so the other
    // format's file is removed from each.
    std::remove((text + ".level.ob").c_str());
    std::remove((binary + ".level.ot").c_str());
}
} // namespace
