#include "EntityTestSupport.h"

#include "entity/EntitySceneContext.h"
#include "entity/EntitySettings.h"
#include "entity/SpawnData.h"
#include "entity/Spawnable.h"
#include "entity/Spawner.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Writes what the pool and the spawners do to it into the journal: "+<id>" created (Init),
// "s<id>" spawned, "d<id>" despawned, "-<id>" destroyed (Uninit).
class CTestSpawnable : public qCSpawnable
{
public:
    CTestSpawnable(qCSpawnableSettings* settings, std::string& journal, int id)
        : qCSpawnable(settings), m_rJournal(journal), m_iId(id)
    {
    }
    void Init() override { Write('+'); }
    void Uninit() override { Write('-'); }
    void OnSpawn(const qCSpawnData& data) override
    {
        Write('s');
        qCSpawnable::OnSpawn(data);
    }
    void OnDespawn() override
    {
        Write('d');
        qCSpawnable::OnDespawn();
    }
    void Write(char what) { m_rJournal += what + std::to_string(m_iId) + " "; }

    std::string& m_rJournal;
    int m_iId;
};

class CTestSpawnableSettings : public qCSpawnableSettings
{
public:
    // The spawnables write into the journal until they are destroyed.
    ~CTestSpawnableSettings() override { ReleasePool(); }
    qCSpawnable* CreateSpawnable() override { return new CTestSpawnable(this, m_sJournal, ++m_iCreated); }

    std::string m_sJournal;
    int m_iCreated = 0;
};

// Release listeners beside the spawnables' own entries.
struct SReleaseHook
{
    CTestSpawnable* loose = nullptr;
    std::vector<int> called;
};
void CountRelease(SReleaseHook* hook, qCSpawnableSettings*)
{
    hook->called.push_back(1);
}
void DestroyLoose(SReleaseHook* hook, qCSpawnableSettings*)
{
    hook->called.push_back(0);
    delete hook->loose;
}
using ReleaseDelegate = qCSpawnableSettings::ReleaseListeners::Delegate;

class SpawnerTest : public ::testing::Test
{
public:
    void OnPending(qCSpawnable* spawnable) { m_vpTold.push_back(spawnable); }

protected:
    CTestSpawnable* Spawn(qCSpawner& spawner)
    {
        return static_cast<CTestSpawnable*>(spawner.Spawn(m_oSettings, qCSpawnData()));
    }
    qCSpawner m_oSpawner;
    CTestSpawnableSettings m_oSettings;
    std::vector<qCSpawnable*> m_vpTold;
};
} // namespace

// After spawning n objects and despawning them all: how many the pool keeps.
TEST_F(SpawnerTest, PoolKeepsUpToItsSizeWhenTrimming)
{
    struct SCase
    {
        u32 poolSize;
        bool trim;
        u32 spawned;
        u32 kept;
    } const kCases[] = {{0, true, 2, 0}, {3, true, 5, 3}, {3, true, 2, 3}, {0, false, 4, 4}, {2, false, 4, 4}};
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.poolSize << (c.trim ? " trim " : " keep ") << c.spawned);
        CTestSpawnableSettings settings;
        settings.SetTrimPool(c.trim);
        settings.SetPoolSize(c.poolSize);
        qCSpawner spawner;
        for (u32 i = 0; i < c.spawned; ++i)
            ASSERT_NE(spawner.Spawn(settings, qCSpawnData()), nullptr);
        EXPECT_EQ(settings.GetInUseList().GetCount(), c.spawned);
        EXPECT_EQ(settings.GetFreeList().GetCount(), c.spawned >= c.poolSize ? 0u : c.poolSize - c.spawned);
        spawner.DespawnAll();
        EXPECT_EQ(settings.GetInUseList().GetCount(), 0u);
        EXPECT_EQ(settings.GetFreeList().GetCount(), c.kept);
        settings.Release();
        EXPECT_EQ(settings.GetFreeList().GetCount(), 0u);
    }
}

TEST_F(SpawnerTest, SpawnReusesFreeObjectsAndTrimsTheLastFreed)
{
    m_oSettings.SetPoolSize(2);
    EXPECT_EQ(m_oSettings.m_sJournal, "+1 +2 ");
    // Taking an object does not move it: asking twice gives the same one.
    EXPECT_EQ(m_oSettings.GetSpawnable(), m_oSettings.GetSpawnable());

    CTestSpawnable* a = Spawn(m_oSpawner);
    CTestSpawnable* b = Spawn(m_oSpawner);
    EXPECT_EQ(a->m_iId, 1);
    EXPECT_EQ(b->m_iId, 2);
    // Newest first in the spawner.
    EXPECT_EQ(m_oSpawner.GetSpawned().GetFirst(), b);
    EXPECT_EQ(a->GetSpawner(), &m_oSpawner);

    // Grows on demand past the pool size, and shrinks back as objects are freed.
    CTestSpawnable* c = Spawn(m_oSpawner);
    EXPECT_EQ(c->m_iId, 3);
    m_oSettings.m_sJournal.clear();
    c->RequestDespawn(true);
    a->RequestDespawn(true);
    EXPECT_EQ(m_oSettings.m_sJournal, "d3 -3 d1 ");
    EXPECT_EQ(a->GetSpawner(), nullptr);
    EXPECT_EQ(m_oSettings.GetFreeList().GetFirst(), a);
    m_oSettings.m_sJournal.clear();

    // A spawn with a free object available creates nothing.
    EXPECT_EQ(Spawn(m_oSpawner), a);
    EXPECT_EQ(m_oSettings.m_iCreated, 3);
    EXPECT_EQ(m_oSettings.m_sJournal, "s1 ");
    m_oSpawner.DespawnAll();
}

TEST_F(SpawnerTest, PoolSizeChangesCreateAndDestroyFreeObjectsOnly)
{
    CTestSpawnable* used = Spawn(m_oSpawner);
    m_oSettings.SetPoolSize(3);
    EXPECT_EQ(m_oSettings.GetFreeList().GetCount(), 2u);
    m_oSettings.m_sJournal.clear();
    m_oSettings.SetPoolSize(0);
    EXPECT_EQ(m_oSettings.m_sJournal, "-3 -2 ");
    EXPECT_EQ(m_oSettings.GetInUseList().GetFirst(), used);
    m_oSpawner.DespawnAll();
    EXPECT_EQ(m_oSettings.m_sJournal, "-3 -2 d1 -1 ");
}

TEST_F(SpawnerTest, TakingFromAndReturningToThePoolMovesBetweenItsLists)
{
    m_oSettings.SetPoolSize(2);
    qCSpawnable* first = m_oSettings.GetSpawnable();
    m_oSettings.TakeFromPool(first);
    EXPECT_EQ(m_oSettings.GetInUseList().GetFirst(), first);
    EXPECT_EQ(m_oSettings.GetFreeList().GetCount(), 1u);
    m_oSettings.TakeFromPool(m_oSettings.GetSpawnable());
    m_oSettings.ReturnToPool(first);
    EXPECT_EQ(m_oSettings.GetFreeList().GetLast(), first);
    EXPECT_EQ(m_oSettings.GetInUseList().GetCount(), 1u);
    // One more than the pool holds: returning it trims the free list back to the pool size.
    m_oSettings.TakeFromPool(m_oSettings.CreateUnpooled());
    m_oSettings.m_sJournal.clear();
    m_oSettings.ReturnToPool(m_oSettings.GetInUseList().GetLast());
    EXPECT_EQ(m_oSettings.m_sJournal, "-3 ");
    EXPECT_EQ(m_oSettings.GetFreeList().GetCount(), 1u);
    EXPECT_EQ(m_oSettings.GetInUseList().GetCount(), 1u);
}

TEST_F(SpawnerTest, DeferredDespawnWaitsForTheFlushInRequestOrder)
{
    m_oSpawner.GetPendingListeners().ConnectMember<&SpawnerTest::OnPending>(this);
    m_oSettings.SetPoolSize(3);
    CTestSpawnable* a = Spawn(m_oSpawner);
    CTestSpawnable* b = Spawn(m_oSpawner);
    CTestSpawnable* c = Spawn(m_oSpawner);
    m_oSettings.m_sJournal.clear();

    c->RequestDespawn(false);
    a->RequestDespawn(false);
    c->RequestDespawn(false);
    // Listed once, the listeners told once per newly listed object, nothing despawned yet.
    EXPECT_EQ(m_vpTold, (std::vector<qCSpawnable*>{c, a}));
    EXPECT_EQ(m_oSpawner.GetPendingDespawns().GetCount(), 2u);
    EXPECT_EQ(m_oSettings.m_sJournal, "");
    EXPECT_EQ(c->GetSpawner(), &m_oSpawner);

    // Immediate despawn does not wait.
    b->RequestDespawn(true);
    EXPECT_EQ(m_oSettings.m_sJournal, "d2 ");

    m_oSpawner.FlushPendingDespawns();
    EXPECT_EQ(m_oSettings.m_sJournal, "d2 d3 d1 ");
    EXPECT_FALSE(m_oSpawner.HasPendingDespawns());
    EXPECT_TRUE(m_oSpawner.GetSpawned().IsEmpty());
    // A second flush has nothing left to do.
    m_oSpawner.FlushPendingDespawns();
    EXPECT_EQ(m_oSettings.m_sJournal, "d2 d3 d1 ");
}

// An object despawned at once while its deferred request is pending is not despawned again at the
// flush, even when the pool destroyed it meanwhile.
TEST_F(SpawnerTest, ImmediateDespawnCancelsThePendingRequest)
{
    CTestSpawnable* a = Spawn(m_oSpawner);
    CTestSpawnable* b = Spawn(m_oSpawner);
    a->RequestDespawn(false);
    b->RequestDespawn(false);
    a->RequestDespawn(true); // pool size 0: destroyed here
    EXPECT_EQ(m_oSpawner.GetPendingDespawns().GetCount(), 1u);
    m_oSpawner.FlushPendingDespawns();
    EXPECT_EQ(m_oSettings.m_sJournal, "+1 s1 +2 s2 d1 -1 d2 -2 ");
}

TEST_F(SpawnerTest, DespawnAllDespawnsOnceAndForgetsRequests)
{
    m_oSettings.SetTrimPool(false);
    Spawn(m_oSpawner);
    CTestSpawnable* b = Spawn(m_oSpawner);
    b->RequestDespawn(false);
    m_oSettings.m_sJournal.clear();
    m_oSpawner.DespawnAll();
    EXPECT_EQ(m_oSettings.m_sJournal, "d2 d1 ");
    EXPECT_FALSE(m_oSpawner.HasPendingDespawns());
    m_oSpawner.FlushPendingDespawns();
    EXPECT_EQ(m_oSettings.m_sJournal, "d2 d1 ");
    // Another spawner's object is not this spawner's to despawn.
    qCSpawner other;
    CTestSpawnable* c = Spawn(other);
    m_oSpawner.RequestDespawn(c, true);
    EXPECT_EQ(c->GetSpawner(), &other);
    other.DespawnAll();
}

TEST_F(SpawnerTest, ReleaseDespawnsThroughTheSpawnerBeforeDestroyingThePool)
{
    m_oSettings.SetTrimPool(false);
    m_oSettings.SetPoolSize(1);
    Spawn(m_oSpawner);
    Spawn(m_oSpawner);
    qCSpawner other;
    Spawn(other);
    // Made outside the pool: in neither list, told by the release dispatch.
    auto* loose = static_cast<CTestSpawnable*>(m_oSettings.CreateUnpooled());
    EXPECT_FALSE(loose->IsInPoolList());
    SReleaseHook hook;
    const auto counter = ReleaseDelegate::FromFunction<&CountRelease>(&hook);
    m_oSettings.GetReleaseListeners().Connect(counter);
    m_oSettings.m_sJournal.clear();

    m_oSettings.Release();
    // Every object in use despawns (in the order it was spawned) before any is destroyed.
    EXPECT_EQ(m_oSettings.m_sJournal, "d1 d2 d3 -1 -2 -3 ");
    EXPECT_TRUE(m_oSpawner.GetSpawned().IsEmpty());
    EXPECT_TRUE(other.GetSpawned().IsEmpty());
    EXPECT_EQ(hook.called.size(), 1u);
    m_oSettings.GetReleaseListeners().Remove(counter);
    delete loose;
}

// A spawner that dies with objects still spawned despawns nothing, but leaves no pointer to itself:
// a later despawn request is ignored and the release still returns the objects.
TEST_F(SpawnerTest, DestroyedSpawnerIsForgottenByItsObjects)
{
    CTestSpawnable* a = nullptr;
    {
        qCSpawner shortLived;
        a = Spawn(shortLived);
    }
    EXPECT_EQ(a->GetSpawner(), nullptr);
    EXPECT_FALSE(a->IsInSpawnerList());
    a->RequestDespawn(true);
    m_oSettings.m_sJournal.clear();
    m_oSettings.Release();
    EXPECT_EQ(m_oSettings.m_sJournal, "d1 -1 ");
}

// A spawnable destroyed while the settings dispatch their delegates: no entry skipped or repeated.
TEST_F(SpawnerTest, DestroyingDuringReleaseDispatchKeepsTheWalk)
{
    SReleaseHook hook;
    hook.loose = static_cast<CTestSpawnable*>(m_oSettings.CreateUnpooled());
    auto& listeners = m_oSettings.GetReleaseListeners();
    // After the object's own entry: destroying it removes an entry below the cursor.
    const auto killer = ReleaseDelegate::FromFunction<&DestroyLoose>(&hook);
    const auto counter = ReleaseDelegate::FromFunction<&CountRelease>(&hook);
    listeners.Connect(killer);
    listeners.Connect(counter);
    m_oSettings.Release();
    EXPECT_EQ(hook.called, (std::vector<int>{0, 1}));
    EXPECT_EQ(listeners.GetCount(), 2u);
    EXPECT_FALSE(listeners.IsInvoking());
    listeners.Remove(killer);
    listeners.Remove(counter);
}

// Entities are spawnables: placed by entity spawn data, returned to the pool on despawn.
TEST(EntitySpawnTest, EntityIsPlacedBySpawnDataAndPooled)
{
    struct CEntitySettings : qCEntitySettings
    {
        qCSpawnable* CreateSpawnable() override { return new qCEntity(this, nullptr); }
    } settings;
    settings.SetPoolSize(1);
    qCSpawner spawner;
    qCEntitySpawnData data;
    data.m_v3Position = qCVec3(1.0f, 2.0f, 3.0f);
    data.m_v3Scale = qCVec3(2.0f, 2.0f, 2.0f);
    auto* entity = static_cast<qCEntity*>(spawner.Spawn(settings, data));
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->IsSpawned());
    EXPECT_EQ(entity->GetPosition().m_fY, 2.0f);
    EXPECT_EQ(entity->GetScale().m_fX, 2.0f);
    EXPECT_EQ(entity->GetSettings(), &settings);

    // The entity's own despawn request goes through its spawner, at the end of the frame.
    entity->RequestDespawn(false);
    EXPECT_TRUE(entity->IsSpawned());
    spawner.FlushPendingDespawns();
    EXPECT_FALSE(entity->IsSpawned());
    EXPECT_EQ(settings.GetFreeList().GetFirst(), entity);

    // Spawned again from the pool with plain spawn data: default placement.
    EXPECT_EQ(spawner.Spawn(settings, qCSpawnData()), entity);
    EXPECT_EQ(entity->GetPosition().m_fX, 0.0f);
    EXPECT_EQ(entity->GetScale().m_fX, 1.0f);
    spawner.DespawnAll();
    settings.Release();
    EXPECT_TRUE(settings.GetFreeList().IsEmpty());
}

TEST(EntitySpawnTest, SpawnDataReadsOlderVersions)
{
    EnsureMetaStarted();
    qCEntitySpawnData source;
    source.m_v3Position = qCVec3(1.0f, 2.0f, 3.0f);
    source.m_qRotation = qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f);
    source.m_v3Scale = qCVec3(4.0f, 5.0f, 6.0f);
    CRecords full;
    CRecordingSaver saver(full);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    ASSERT_GE(full.size(), 10u);
    const size_t at = full.size() - 10; // position, rotation, scale

    auto floats = [](u32 n) {
        CRecord dropped;
        dropped.m_cKind = 'F';
        dropped.m_fValue = 9.0f;
        return CRecords(n, dropped);
    };
    struct SCase
    {
        u16 version;
        CRecords rest; // what follows the position in that layout
        bool rotation;
        bool scale;
    };
    const CRecords rotation(full.begin() + long(at + 3), full.begin() + long(at + 7));
    const CRecords scale(full.begin() + long(at + 7), full.end());
    auto join = [](std::initializer_list<CRecords> parts) {
        CRecords out;
        for (const CRecords& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const SCase kCases[] = {
        {0, join({floats(3), floats(3), floats(3)}), false, false},
        {1, join({floats(3), floats(3)}), false, false},
        {2, join({rotation, floats(3)}), true, false},
        {3, rotation, true, false},
        {4, join({rotation, scale}), true, true},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.version);
        CRecords old(full.begin(), full.begin() + long(at + 3));
        old.insert(old.end(), c.rest.begin(), c.rest.end());
        CRecordingLoader loader(old);
        loader.m_FileVersions[qCEntitySpawnData::kTypeId] = {1, c.version};
        qCEntitySpawnData read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_v3Position.m_fZ, 3.0f);
        EXPECT_EQ(read.m_qRotation.m_fY, c.rotation ? 1.0f : 0.0f);
        EXPECT_EQ(read.m_qRotation.m_fW, c.rotation ? 0.0f : 1.0f);
        EXPECT_EQ(read.m_v3Scale.m_fY, c.scale ? 5.0f : 1.0f);
    }
}

// Entity settings fill their pool with entities the entity scene context of the owner's scene makes.
TEST(EntitySpawnTest, SettingsPoolEntitiesComeFromTheSceneContext)
{
    EnsureMetaStarted();
    qCGameScene scene;
    auto* context = scene.CreateContext<qCEntitySceneContext>();
    qCEntitySettingsGo owner;
    owner.SetScene(&scene);
    qCEntitySettings& settings = owner.GetSettings();
    settings.SetOwner(&owner);
    settings.SetPoolSize(2);
    ASSERT_EQ(settings.GetFreeList().GetCount(), 2u);
    auto* entity = static_cast<qCEntity*>(settings.GetFreeList().GetFirst());
    EXPECT_EQ(entity->GetSceneHost(), context);
    EXPECT_EQ(entity->GetSettings(), &settings);
    EXPECT_EQ(entity->GetEntitySettings(), &settings);
    EXPECT_EQ(entity->GetScene(), &scene);

    std::unique_ptr<qCSpawnData> data(settings.CreateSpawnData());
    EXPECT_NE(dynamic_cast<qCEntitySpawnData*>(data.get()), nullptr);
    qCSpawner spawner;
    EXPECT_EQ(spawner.Spawn(settings, *data), entity);
    EXPECT_EQ(settings.GetInUseList().GetFirst(), entity);
    settings.Release();
    EXPECT_TRUE(spawner.GetSpawned().IsEmpty());
    EXPECT_TRUE(settings.GetFreeList().IsEmpty());
    EXPECT_TRUE(settings.GetInUseList().IsEmpty());
    owner.SetScene(nullptr);
}

// Settings that make nothing of their own pool plain spawnables, placed in the owner's scene.
TEST(EntitySpawnTest, PlainSettingsPoolPlainSpawnables)
{
    EnsureMetaStarted();
    qCGameScene scene;
    qCEntitySettingsGo owner;
    owner.SetScene(&scene);
    qCSpawnableSettings settings;
    settings.SetOwner(&owner);
    settings.SetPoolSize(2);
    ASSERT_EQ(settings.GetFreeList().GetCount(), 2u);
    qCSpawnable* first = settings.GetFreeList().GetFirst();
    EXPECT_EQ(first->GetSettings(), &settings);
    EXPECT_EQ(first->GetScene(), &scene);
    qCSpawner spawner;
    EXPECT_EQ(spawner.Spawn(settings, qCSpawnData()), first);
    EXPECT_EQ(settings.GetInUseList().GetFirst(), first);
    settings.Release();
    EXPECT_TRUE(settings.GetFreeList().IsEmpty());
    EXPECT_TRUE(settings.GetInUseList().IsEmpty());
    owner.SetScene(nullptr);
}
