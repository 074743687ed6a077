// The entity spawner component in a running scene: world and local spawns, the shared spawner of
// auto-deactivating world spawns, the launch impulse, the published count, and its stored forms.
#include "../SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "game_framework/CheckReport.h"
#include "maths/ImRenderer.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Drives an entity spawner component through activation, deactivation and despawning, then checks
// how its settings are stored and validated. In the scene tests a gun object carries the component
// and a bullet settings object is what it spawns; the fixture's listeners record counts, spawned
// entities and impulses for the assertions. Those tests build the gun, adjust its settings, start
// the scene and only then activate the component. The settings tests at the end need no scene:
// they save to text, edit that text and load it again.
struct SSpawnerImpulse
{
    qCVec3 m_v3Velocity;
    qCVec3 m_v3Origin;
};

// Call order matters here: AddGun, then changes to the returned settings, then StartGun, which
// fills m_pSpawner, and ListenSpawned after that, since it dereferences m_pSpawner.
class EntitySpawnerCpnt : public SpawnerScene
{
protected:
    // A gun spawner object at (1, 2, 3) whose entity holds one spawner component, and the bullet
    // settings it spawns from.
    qCEntityCpntEntitySpawnerSettings* AddGun(qSEntityCpntEntitySpawnerMode::EType mode, bool autoDeactivate)
    {
        m_pGun = new qCEntitySpawnerGo;
        m_pGun->SetName("Gun"_qs);
        m_pGun->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
        auto* settings = new qCEntityCpntEntitySpawnerSettings;
        settings->m_oName.SetNameString("Spawner"_qs);
        settings->m_eMode = mode;
        settings->m_bAutoDeactivate = autoDeactivate;
        // The path names an object that is added further down, so it is looked up later; a test
        // can still replace it before StartGun.
        settings->m_oEntitySettingsGo.SetPath("level:Bullet"_qs);
        m_pGun->GetSettings().AddCpntSettings(settings);
        Add(m_pGun);
        m_pBullet = new qCEntitySettingsGo;
        m_pBullet->SetName("Bullet"_qs);
        // With one pooled bullet, a second live spawn already exceeds the pool.
        m_pBullet->m_uPoolSize = 1;
        m_pBullet->GetSettings().AddCpntSettings(new CJournalCpntSettings("Bullet"));
        Add(m_pBullet);
        return settings;
    }
    // Returns void because the ASSERT_ macros can only be used in functions that do. The count
    // listener is attached before a test activates the component, so m_viCounts starts with the
    // first spawn.
    void StartGun()
    {
        Start();
        ASSERT_NE(m_pGun->GetEntity(), nullptr);
        // The downcast relies on the lookup having been made with this component's own meta class.
        m_pSpawner = static_cast<qCEntityCpntEntitySpawner*>(
            m_pGun->GetEntity()->FindCpnt(qCEntityCpntEntitySpawner::GetStaticMetaClass()));
        ASSERT_NE(m_pSpawner, nullptr);
        m_pSpawner->m_vCountListeners.Append(
            qCEntityValueListener::FromFunction<&EntitySpawnerCpnt::OnCount>(this));
    }
    static void OnCount(EntitySpawnerCpnt* self, const qCEntityValueUnionArg& value)
    {
        self->m_viCounts.push_back(value.GetValue().GetInt());
    }
    static void OnImpulse(EntitySpawnerCpnt* self, const qCVec3& velocity, const qCVec3& origin)
    {
        self->m_vImpulses.push_back({velocity, origin});
    }
    // The impulse listener joins each spawned entity as it spawns.
    static void OnSpawned(EntitySpawnerCpnt* self, qCEntity* entity)
    {
        // Joining in this callback is early enough to catch the launch: the impulse test receives
        // its one impulse through the listener added here.
        self->m_vpSeen.push_back(entity);
        entity->m_vImpulseListeners.Append(qCEntity::ImpulseListener::FromFunction<&EntitySpawnerCpnt::OnImpulse>(self));
    }
    void ListenSpawned()
    {
        m_pSpawner->m_vSpawnedListeners.Append(
            qCEntityCpntEntitySpawner::SpawnedListener::FromFunction<&EntitySpawnerCpnt::OnSpawned>(this));
    }

    qCEntitySpawnerGo* m_pGun = nullptr;
    qCEntitySettingsGo* m_pBullet = nullptr;
    qCEntityCpntEntitySpawner* m_pSpawner = nullptr;
    // Holds each published count in order, not just the latest, so a test can tell 1, 0 from a
    // single 0.
    std::vector<i32> m_viCounts;
    std::vector<SSpawnerImpulse> m_vImpulses;
    std::vector<qCEntity*> m_vpSeen;
};

TEST_F(EntitySpawnerCpnt, WorldSpawnsAtTheLocatorAndDeactivationDespawnsThemAll)
{
    AddGun(qSEntityCpntEntitySpawnerMode::WorldSpawn, false);
    StartGun();
    ListenSpawned();
    qCEntity* gun = m_pGun->GetEntity();

    m_pSpawner->Activate();
    ASSERT_EQ(m_pSpawner->m_vpSpawnedEntities.GetCount(), 1u);
    qCEntity* first = m_pSpawner->m_vpSpawnedEntities[0];
    EXPECT_TRUE(first->IsInScene());
    // No locator is picked, so the spawn takes the gun's own position (1, 2, 3).
    EXPECT_EQ(first->GetPosition().m_fX, 1.0f);
    EXPECT_EQ(first->GetPosition().m_fZ, 3.0f);
    EXPECT_EQ(first->GetLinkedEntity(), gun) << "the spawning entity owns it";
    EXPECT_EQ(m_vpSeen, std::vector<qCEntity*>{first});
    EXPECT_TRUE(m_vImpulses.empty()) << "speed 0 launches nothing";
    EXPECT_TRUE(m_pSpawner->IsSpawnerRegistered());
    EXPECT_TRUE(m_pSpawner->IsPhaseRegistered(EntityPhase_PostUpdate));

    // Each activation spawns one more (the pool of one grows on demand).
    m_pSpawner->Deactivate();
    EXPECT_FALSE(first->IsInScene()) << "despawned at once";
    // 1 from the activation, 0 from the deactivation that despawned the entity.
    EXPECT_EQ(m_viCounts, (std::vector<i32>{1, 0}));
    m_pSpawner->Activate();
    m_pSpawner->Deactivate();
    // Drops the counts of the second round, so that the next comparison sees its own 1 and 0.
    m_viCounts.clear();

    // Count follows every despawn, whoever asks.
    m_pSpawner->Activate();
    EXPECT_EQ(m_pSpawner->m_vpSpawnedEntities.GetCount(), 1u);
    qCEntity* one = m_pSpawner->m_vpSpawnedEntities[0];
    // Asked of the entity, not of the component, and done by the time the call returns: the list
    // is empty on the next line.
    one->RequestDespawn(true);
    EXPECT_TRUE(m_pSpawner->m_vpSpawnedEntities.IsEmpty());
    EXPECT_EQ(m_viCounts, (std::vector<i32>{1, 0}));

    // Deferred: the entities go at the end of the frame, through the scene context.
    m_pSpawner->Deactivate();
    // A fresh activation is needed because the previous entity is already gone; this gives the
    // deferred despawn something to remove.
    m_pSpawner->Activate();
    qCEntity* deferred = m_pSpawner->m_vpSpawnedEntities[0];
    m_pSpawner->DespawnAllDeferred();
    // The call only queues the despawn, so the entity is still in the scene until the frame runs.
    EXPECT_TRUE(deferred->IsInScene());
    Frame();
    EXPECT_TRUE(m_pSpawner->m_vpSpawnedEntities.IsEmpty());
    // The first frame empties the list; the phase registration is checked after one more, when the
    // component has had a further update to notice its empty spawner.
    Frame();
    EXPECT_FALSE(m_pSpawner->IsPhaseRegistered(EntityPhase_PostUpdate)) << "left once its spawner is empty";
    EXPECT_EQ(m_pSpawner->GetSpawner().GetSpawned().GetCount(), 0u);
}

// Pairs a mode with the spawner expected to hold the entities: the scene context's shared one or
// the component's own.
struct SSpawnerAutoCase
{
    qSEntityCpntEntitySpawnerMode::EType m_eMode;
    bool m_bShared;
};

class EntitySpawnerCpntAuto : public EntitySpawnerCpnt, public ::testing::WithParamInterface<SSpawnerAutoCase>
{
};

TEST_P(EntitySpawnerCpntAuto, SpawnsOutliveTheComponentWhereverTheyGo)
{
    const SSpawnerAutoCase c = GetParam();
    AddGun(c.m_eMode, true);
    StartGun();
    const qCSpawner& shared = m_pContext->GetContextSpawner();
    m_pSpawner->Activate();
    // No Deactivate is needed in between, as the first activation has already ended itself. The
    // counts run 1, 2 instead of 1, 0, 1, which shows that this automatic end despawns nothing.
    m_pSpawner->Activate();
    EXPECT_FALSE(m_pSpawner->IsActive());
    ASSERT_EQ(m_pSpawner->m_vpSpawnedEntities.GetCount(), 2u);
    EXPECT_EQ(m_viCounts, (std::vector<i32>{1, 2}));
    // World spawns give 2 shared and 0 own, local spawns 0 shared and 2 own; the component
    // registers its own spawner only in the second case.
    EXPECT_EQ(shared.GetSpawned().GetCount(), c.m_bShared ? 2u : 0u);
    EXPECT_EQ(m_pSpawner->GetSpawner().GetSpawned().GetCount(), c.m_bShared ? 0u : 2u);
    EXPECT_EQ(m_pSpawner->IsSpawnerRegistered(), !c.m_bShared);
    for (qCEntity* entity : m_pSpawner->m_vpSpawnedEntities)
        EXPECT_TRUE(entity->IsInScene());
    if (!c.m_bShared)
    {
        EXPECT_EQ(m_pSpawner->m_vpSpawnedEntities[0]->GetNode().GetParent(), &m_pGun->GetEntity()->GetNode())
            << "no parent picked: under the spawning entity's node";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, EntitySpawnerCpntAuto,
                         ::testing::Values(SSpawnerAutoCase{qSEntityCpntEntitySpawnerMode::WorldSpawn, true},
                                           SSpawnerAutoCase{qSEntityCpntEntitySpawnerMode::LocalSpawn, false}));

// One mode and speed, with whether a launch is expected.
struct SSpawnerImpulseCase
{
    qSEntityCpntEntitySpawnerMode::EType m_eMode;
    f32 m_fSpeed;
    bool m_bLaunched;
};

class EntitySpawnerCpntImpulse : public EntitySpawnerCpnt, public ::testing::WithParamInterface<SSpawnerImpulseCase>
{
};

TEST_P(EntitySpawnerCpntImpulse, OnlyWorldSpawnsWithAPositiveSpeedAreLaunched)
{
    const SSpawnerImpulseCase c = GetParam();
    qCEntityCpntEntitySpawnerSettings* settings = AddGun(c.m_eMode, false);
    // Set before StartGun, so the component starts with this speed.
    settings->m_oImpulseSpeedPicker.m_oDefault.SetFloat(c.m_fSpeed);
    StartGun();
    ListenSpawned();
    m_pSpawner->Activate();
    ASSERT_EQ(m_vpSeen.size(), 1u);
    // Checked as a fatal assertion because the lines below index the first impulse.
    ASSERT_EQ(m_vImpulses.size(), c.m_bLaunched ? 1u : 0u);
    if (c.m_bLaunched)
    {
        // Along the impulse frame's third axis, from its origin (the gun's own frame).
        EXPECT_FLOAT_EQ(m_vImpulses[0].m_v3Velocity.m_fZ, 4.0f);
        EXPECT_FLOAT_EQ(m_vImpulses[0].m_v3Velocity.m_fX, 0.0f);
        EXPECT_FLOAT_EQ(m_vImpulses[0].m_v3Origin.m_fY, 2.0f);
    }
}

// Zero and a negative speed cover the lower edge for world spawns; the last row shows that a
// positive speed alone is not enough, since the local mode rules out the launch.
INSTANTIATE_TEST_SUITE_P(Speeds, EntitySpawnerCpntImpulse,
                         ::testing::Values(SSpawnerImpulseCase{qSEntityCpntEntitySpawnerMode::WorldSpawn, 4.0f, true},
                                           SSpawnerImpulseCase{qSEntityCpntEntitySpawnerMode::WorldSpawn, 0.0f, false},
                                           SSpawnerImpulseCase{qSEntityCpntEntitySpawnerMode::WorldSpawn, -1.0f, false},
                                           SSpawnerImpulseCase{qSEntityCpntEntitySpawnerMode::LocalSpawn, 4.0f, false}));

TEST_F(EntitySpawnerCpnt, NoTargetSpawnsNothing)
{
    qCEntityCpntEntitySpawnerSettings* settings = AddGun(qSEntityCpntEntitySpawnerMode::WorldSpawn, false);
    // Replaces the bullet path with a name that no object in the scene carries.
    settings->m_oEntitySettingsGo.SetPath("level:Nothing"_qs);
    StartGun();
    m_pSpawner->Activate();
    EXPECT_TRUE(m_pSpawner->m_vpSpawnedEntities.IsEmpty());
    // Not even a 0 is published: a failed spawn leaves the count listeners uncalled.
    EXPECT_TRUE(m_viCounts.empty());
}

// The spawn frame is drawn under the settings' flag or either of the view's two requests.
TEST_F(EntitySpawnerCpnt, DebugDrawFollowsTheSettingsFlagOrTheViewRequest)
{
    // Stands in for the real renderer and counts axes calls, which is how the spawn frame shows
    // up.
    struct CAxesRecorder : qCImRenderer
    {
        void DrawAxes(const qCMatrix4&, f32, f32, const qSImDrawParams&) override { ++m_uCount; }
        u32 GetCount() const { return m_uCount; }
        u32 m_uCount = 0;
    };
    qCEntityCpntEntitySpawnerSettings* settings = AddGun(qSEntityCpntEntitySpawnerMode::WorldSpawn, false);
    StartGun();
    struct Case
    {
        bool settingsFlag;
        bool view0;
        bool view1;
        bool drawn;
    };
    const Case cases[] = {{false, false, false, false}, {false, true, false, true},
                          {false, false, true, true},   {true, false, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.settingsFlag << c.view0 << c.view1);
        // Changed while the component is running, so the flag has to be read at draw time rather
        // than copied at the start.
        settings->m_bDebugDraw = c.settingsFlag;
        qSEntityDebugDrawParams params;
        params.m_abViewFlags[0] = c.view0;
        params.m_abViewFlags[1] = c.view1;
        // A new recorder per case keeps an earlier case's calls out of the count.
        CAxesRecorder renderer;
        m_pSpawner->DebugDraw(&renderer, &params);
        EXPECT_EQ(renderer.GetCount() != 0, c.drawn);
    }
    settings->m_bDebugDraw = false;
    CAxesRecorder renderer;
    // Null parameters are accepted and count as no view request, so with the flag off nothing is
    // drawn.
    m_pSpawner->DebugDraw(&renderer, nullptr);
    EXPECT_EQ(renderer.GetCount(), 0u);
}

TEST(EntitySpawnerCpntSettings, StoredFormsOldLayoutsAndBadMode)
{
    EnsureMetaStarted();
    qCEntityCpntEntitySpawnerSettings settings;
    settings.m_oName.SetNameString("Launcher"_qs);
    settings.m_oEntitySettingsGo.SetPath("level:Bullet"_qs);
    settings.m_eMode = qSEntityCpntEntitySpawnerMode::LocalSpawn;
    settings.m_oImpulseSpeedPicker.m_oDefault.SetFloat(2.5f);
    // This text is the base for both edited variants below, so the values set above decide what
    // they search for.
    const std::string text = SaveToText(settings);
    qCEntityCpntEntitySpawnerSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_eMode, qSEntityCpntEntitySpawnerMode::LocalSpawn);
    EXPECT_EQ(read.m_oImpulseSpeedPicker.m_oDefault.GetFloat(), 2.5f);
    EXPECT_STREQ(read.m_oEntitySettingsGo.GetPath().CStr(), "level:Bullet");
    EXPECT_FALSE(read.m_bLegacyLocalNode);

    // A mode past Local Spawn fails the read, naming the settings.
    std::string bad = text;
    // Local Spawn is stored as 1, which makes 2 the first value out of range.
    ASSERT_TRUE(ReplaceOnce(bad, "u|=1\n", "u|=2\n")) << bad;
    {
        CLogCapture log;
        qCEntityCpntEntitySpawnerSettings badRead;
        EXPECT_FALSE(LoadFromText(bad, badRead));
        EXPECT_TRUE(log.Contains({"Launcher", "spawn mode 2"}, qSLogLevel::Error)) << log.Text();
    }

    // Minor 8: a local flag where the mode and the parent picker are now.
    std::string older = text;
    ASSERT_TRUE(SetRecordedVersion(older, "qCEntityCpntEntitySpawnerSettings", "1.8")) << older;
    const size_t mode = older.find("u|=1\n");
    ASSERT_NE(mode, std::string::npos) << older;
    // The parent picker's block closes at the first brace after the mode, so mode and picker form
    // one span.
    const size_t picker = older.find("}\n", mode);
    ASSERT_NE(picker, std::string::npos) << older;
    // The extra 2 takes in the closing brace and its line break. One bool line replaces the whole
    // span; the impulse speed lies outside it and must still read 2.5.
    older.replace(mode, picker + 2 - mode, "b|=1\n");
    qCEntityCpntEntitySpawnerSettings old;
    ASSERT_TRUE(LoadFromText(older, old)) << older;
    EXPECT_EQ(old.m_eMode, qSEntityCpntEntitySpawnerMode::LocalSpawn);
    EXPECT_TRUE(old.m_bLegacyLocalNode);
    EXPECT_EQ(old.m_oImpulseSpeedPicker.m_oDefault.GetFloat(), 2.5f);

    // When the owner resolves, the old local node becomes a node component the parent names.
    qCEntitySettings owner;
    // Allocated on the heap because it is handed to the owner, unlike the settings read on the
    // stack above.
    auto* taken = new qCEntityCpntEntitySpawnerSettings;
    ASSERT_TRUE(LoadFromText(older, *taken));
    owner.AddCpntSettings(taken);
    // The owner is passed in because the new node settings are added to it, next to the spawner's.
    taken->ConvertLegacyLocalNode(&owner);
    EXPECT_FALSE(taken->m_bLegacyLocalNode);
    auto* node = static_cast<qCEntityCpnt3dNodeSettings*>(
        owner.FindCpntSettings(0, qCEntityCpnt3dNodeSettings::GetStaticMetaClass(), false));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->m_oName.GetNameString().CStr(), "Launcher Local Node");
    // The link is by name id, so the picker has to carry the id of the generated name, here
    // "Launcher" plus " Local Node".
    EXPECT_EQ(taken->m_oParentNodePicker.m_oMainId.GetId(), node->m_oName.GetId());
}

TEST(EntitySpawnerCpntSettings, AnEmptyPointerIsAWarningOfTheDataPass)
{
    EnsureMetaStarted();
    qCEntityCpntEntitySpawnerSettings settings;
    EXPECT_TRUE(settings.IsResolved()) << "nothing to find";
    qCCheckReport report;
    // The same report serves both passes: pass 1 must add no warning, so the single one counted
    // afterwards comes from pass 0.
    settings.Check(1, report, nullptr);
    EXPECT_EQ(report.GetCount(qSCheckSeverity::Warn), 0u);
    settings.Check(0, report, nullptr);
    ASSERT_EQ(report.GetCount(qSCheckSeverity::Warn), 1u);
    const std::string message = report.GetEntry(report.GetEntryCount() - 1)->m_sMessage.CStr();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind("First run GameMode: Pointer (", 0), 0u) << message;
    EXPECT_NE(message.find("'' is empty"), std::string::npos) << message;
}

TEST(EntitySpawnerCpntSettings, PoolSizesFromDataAreCapped)
{
    EnsureMetaStarted();
    qCEntitySettingsGo go;
    go.SetName("Crowd"_qs);
    // Exactly the cap, which must load unchanged; the first value to be cut lies above it.
    go.m_uPoolSize = 4096;
    std::string text = SaveToText(go);
    qCEntitySettingsGo kept;
    ASSERT_TRUE(LoadFromText(text, kept)) << text;
    EXPECT_EQ(kept.m_uPoolSize, 4096u);
    // 4000000000 still fits an unsigned 32-bit integer (at most 4294967295), so the number itself
    // reads correctly and it is the cap that changes it.
    ASSERT_TRUE(ReplaceOnce(text, "u|=4096\n", "u|=4000000000\n")) << text;
    CLogCapture log;
    qCEntitySettingsGo capped;
    // An oversized pool does not fail the load: the value is lowered to 4096 and a warning names
    // the object, the stored size and the cap.
    ASSERT_TRUE(LoadFromText(text, capped)) << text;
    EXPECT_EQ(capped.m_uPoolSize, 4096u);
    EXPECT_TRUE(log.Contains({"Crowd", "4000000000", "4096"}, qSLogLevel::Warn)) << log.Text();
}
} // namespace
