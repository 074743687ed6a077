/*
 * Checks how a network component ties an entity to a session and a replication manager, using test
 * doubles for both. The fixture builds an entity from one shared settings object, puts it in a
 * scene and activates its component. Tests then push session states or bind network objects by
 * hand and read the counters on the doubles. Contexts, settings and scene must outlive the entity,
 * so tests that use shorter-lived objects unbind them or drop the entity first.
 */
#include "entity/EntityCpntNetwork.h"

#include "app/SettingsTestSupport.h"
#include "entity/Entity.h"
#include "game_framework/GameScene.h"
#include "game_framework/NetworkTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Records the replication operations in the order the network object drives them.
class CJournalEntity : public qCEntity
{
public:
    using qCEntity::qCEntity;
    // The first two calls add a trailing space and the last adds none, so a full replication reads
    // "value5 stream apply" when the value is 5.
    void SetReplicationValue(u32 value) override { m_sCalls += "value" + std::to_string(value) + " "; }
    void StreamReplication(qINetworkStateStream*) override { m_sCalls += "stream "; }
    void ApplyReplication(qINetworkStateStream*) override { m_sCalls += "apply"; }
    std::string m_sCalls;
};

// The entity is declared after the scene and the settings it is built from. Members are destroyed
// in reverse order, so it goes before both.
class NetworkCpntTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        ResetContexts();
        // The list holds a pointer to m_oSettings, so a test can change a flag after this point
        // and a later build, or even the component already built, sees it.
        m_vpSettings.Append(&m_oSettings);
    }

    // Fresh session and replication contexts in the scene.
    void ResetContexts()
    {
        // The casts give both list elements one type. On the first call both pointers are still
        // null and are skipped.
        for (qIGameSceneContext* context : {static_cast<qIGameSceneContext*>(m_pSession),
                                            static_cast<qIGameSceneContext*>(m_pReplication)})
        {
            if (!context)
                continue;
            // The context leaves the scene before it is deleted, so the scene does not keep a
            // pointer to freed memory.
            m_oScene.RemoveContext(context);
            delete context;
        }
        m_pSession = m_oScene.CreateContext<CTestNetworkSession>();
        m_pReplication = m_oScene.CreateContext<CTestNetworkReplication>();
    }

    // An entity of the scene made of the network settings, in the scene and active.
    void Spawn(qIGameScene* scene)
    {
        m_pEntity = std::make_unique<CJournalEntity>(scene);
        m_pEntity->Build(m_vpSettings);
        // A failed ASSERT returns from this helper but not from the calling test, which would then
        // go on with whatever m_pCpnt held before.
        ASSERT_EQ(m_pEntity->GetCpnts().GetCount(), 1u);
        m_pCpnt = static_cast<qCEntityCpntNetwork*>(m_pEntity->GetCpnts()[0]);
        m_pEntity->EnterScene();
        m_pCpnt->Activate();
    }

    qIGameScene m_oScene;
    CTestNetworkSession* m_pSession = nullptr;
    CTestNetworkReplication* m_pReplication = nullptr;
    qCEntityCpntNetworkSettings m_oSettings;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<CJournalEntity> m_pEntity;
    qCEntityCpntNetwork* m_pCpnt = nullptr;
};
} // namespace

TEST_F(NetworkCpntTest, SettingsStoreStaticAfterTheBaseAndSortLast)
{
    EXPECT_TRUE(m_oSettings.m_bStatic);
    EXPECT_EQ(m_oSettings.GetOrderPriority(), -200);
    const std::string fresh = SaveToText(m_oSettings);
    EXPECT_NE(fresh.find("m_bStatic=1"), std::string::npos) << fresh;

    qCEntityCpntNetworkSettings written;
    // False is the opposite of the default checked above, so reading false back shows that the
    // value came from the text.
    written.m_bStatic = false;
    written.m_oName.SetNameString("Net"_qs);
    written.m_bActiveWhenEntityFlagged = false;
    std::string text = SaveToText(written);
    qCEntityCpntNetworkSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_FALSE(read.m_bStatic);
    EXPECT_FALSE(read.m_bActiveWhenEntityFlagged);
    EXPECT_STREQ(read.m_oName.GetNameString().CStr(), "Net");

    // A file of minor version 0 holds no flag: the default stays.
    ASSERT_TRUE(ReplaceOnce(text, "b|m_bStatic=0\n", "")) << text;
    // Both halves of the old form are needed: the flag's line is gone and the recorded version is
    // lowered to match. The text was written with false, so the true read below can come from
    // nothing but the default.
    ASSERT_TRUE(SetRecordedVersion(text, "qCEntityCpntNetworkSettings", "1.0")) << text;
    qCEntityCpntNetworkSettings old;
    ASSERT_TRUE(LoadFromText(text, old)) << text;
    EXPECT_TRUE(old.m_bStatic);
}

TEST_F(NetworkCpntTest, ObjectFollowsTheSession)
{
    struct Case
    {
        const char* name;
        u32 stateAtActivation;
        bool drivenHere;
        // Zero means that no event is sent after activation, so state 0 can be tested as a
        // starting state but not as an event.
        u32 event;
        u32 createdAfter; // objects created after activation and the event
        u32 destroyedAfter;
    };
    // In the fourth row the object is created at activation and destroyed by the drop, 1 - 1 = 0,
    // so no object stays bound. In the fifth the same drop leaves the remote object in place, 1 -
    // 0 = 1.
    const Case cases[] = {
        {"connected at activation", 1, true, 0, 1, 0},
        {"connects later", 2, true, 1, 1, 0},
        {"pending ignores other events", 0, true, 3, 0, 0},
        {"drops: object driven here goes", 1, true, 2, 1, 1},
        {"drops: remote object stays", 1, false, 2, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New contexts start the created and destroyed counters afresh, so the expected numbers
        // hold for one case alone.
        ResetContexts();
        m_pSession->SetState(c.stateAtActivation);
        // This must be set before Spawn, because activation may already create the object.
        m_pReplication->m_bDrivenHere = c.drivenHere;
        Spawn(&m_oScene);
        EXPECT_EQ(m_pCpnt->GetSession(), m_pSession);
        EXPECT_EQ(m_pSession->GetListenerCount(), 1u);
        if (c.event)
            m_pSession->SetState(c.event);
        EXPECT_EQ(m_pReplication->m_uCreated, c.createdAfter);
        EXPECT_EQ(m_pReplication->m_uDestroyed, c.destroyedAfter);
        EXPECT_EQ(m_pCpnt->GetNetworkObject() != nullptr, c.createdAfter != c.destroyedAfter);
        EXPECT_EQ(m_pReplication->GetObjectCount(), c.createdAfter - c.destroyedAfter);
        // Deactivation gives back an object driven here and leaves the session.
        m_pCpnt->Deactivate();
        EXPECT_EQ(m_pSession->GetListenerCount(), 0u);
        // An object already destroyed by the drop is not destroyed again: in that row the count
        // stays at 1 after deactivation.
        EXPECT_EQ(m_pReplication->m_uDestroyed, c.drivenHere ? c.createdAfter : 0u);
        // A remote object outlives deactivation, so the test disposes of it. It is unbound first
        // so that the component does not keep a pointer to a deleted object.
        if (qINetworkObject* remote = m_pCpnt->GetNetworkObject())
        {
            m_pCpnt->BindNetworkObject(nullptr);
            delete remote;
        }
        // The entity goes before the next pass deletes the session and replication contexts its
        // component was using.
        m_pEntity.reset();
    }
}

TEST_F(NetworkCpntTest, NetworkFlagGatesActivationOfOtherComponents)
{
    Spawn(&m_oScene);
    EXPECT_TRUE(m_pEntity->GetNetworkFlag()); // no object: this side
    CTestNetworkObject remote(nullptr, m_pReplication, false, 9);
    m_pCpnt->BindNetworkObject(&remote);
    m_pCpnt->BindPersistentData();
    EXPECT_FALSE(m_pEntity->GetNetworkFlag());
    // Settings that allow activation only on the driving side refuse it on a replica.
    m_pCpnt->Deactivate();
    // The component is already built, yet it refuses the next activation, so it consults the
    // shared settings when it activates. The remote object makes the entity unflagged, which is
    // the case this setting forbids.
    m_oSettings.m_bActiveWhenEntityNotFlagged = false;
    m_pCpnt->Activate();
    EXPECT_FALSE(m_pCpnt->IsActive());
    // The remote object is a local and dies before the fixture's entity, so the component has to
    // let go of it here.
    m_pCpnt->BindNetworkObject(nullptr);
}

TEST_F(NetworkCpntTest, ObjectCallbacksReachTheEntity)
{
    Spawn(&m_oScene);
    m_pSession->SetState(1);
    qINetworkObject* object = m_pCpnt->GetNetworkObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetCallbackTarget(), m_pCpnt);
    object->NotifyReplicate(5, nullptr);
    EXPECT_EQ(m_pEntity->m_sCalls, "value5 stream apply");

    // Rebinding clears the previous object's callbacks.
    CTestNetworkObject other(nullptr, m_pReplication, true, 50);
    m_pCpnt->BindNetworkObject(&other);
    EXPECT_EQ(object->GetCallbackTarget(), nullptr);
    // Rebinding cut the callbacks but did not destroy the first object, so the test hands it back
    // to the replication manager.
    m_pReplication->DestroyNetworkObject(object);

    // The object going away unbinds it and asks for the entity's despawn.
    other.NotifyGone();
    EXPECT_EQ(m_pCpnt->GetNetworkObject(), nullptr);
    // The request is counted as one deferred notification, so the entity still exists when the
    // callback returns and can be inspected here.
    EXPECT_EQ(m_pEntity->GetDeferredNotifyCount(), 1u);
}

TEST_F(NetworkCpntTest, WithoutContextsNothingIsBound)
{
    qIGameScene bare;
    Spawn(&bare);
    EXPECT_EQ(m_pCpnt->GetSession(), nullptr);
    EXPECT_EQ(m_pCpnt->GetReplicationManager(), nullptr);
    EXPECT_TRUE(m_pCpnt->IsActive());
    m_pCpnt->Deactivate();
    // The fixture's own scene does have a replication context. Its zero count shows that the
    // component looks in the entity's scene and nowhere else.
    EXPECT_EQ(m_pReplication->m_uCreated, 0u);
    // The bare scene is a local and would be destroyed before the fixture's entity, so the entity
    // is dropped while its scene still exists.
    m_pEntity.reset();
}

TEST_F(NetworkCpntTest, ReplicatedSpawnBindsOrSpawns)
{
    qCNamedEntitySpawner spawner("Crate"_qs);
    spawner.m_vpSettings.Append(&m_oSettings);
    qCSpawnerRegistry registry;
    registry.Add(&spawner);
    qCEntity* placed = spawner.Spawn(qCEntitySpawnData(), &m_oScene);

    CTestNetworkObject first(nullptr, m_pReplication, false, 1);
    // With the static flag at its default of true, the remote object is bound to the entity
    // already placed, and the spawned count stays at 1.
    EXPECT_EQ(SpawnReplicatedObject(registry, &first, "Crate"_qs, nullptr, &m_oScene), placed);
    EXPECT_EQ(spawner.GetSpawned().GetCount(), 1u);
    EXPECT_EQ(static_cast<qCEntityCpntNetwork*>(placed->GetCpnts()[0])->GetNetworkObject(), &first);

    // Not static: every remote object gets an entity of its own, at scale 1.
    m_oSettings.m_bStatic = false;
    CTestNetworkObject second(nullptr, m_pReplication, false, 2);
    qCEntity* spawned = SpawnReplicatedObject(registry, &second, "Crate"_qs, nullptr, &m_oScene);
    ASSERT_NE(spawned, nullptr);
    EXPECT_NE(spawned, placed);
    EXPECT_EQ(spawner.GetSpawned().GetCount(), 2u);
    EXPECT_EQ(spawned->m_oSpawnData.m_v3Scale.m_fX, 1.0f);
    EXPECT_EQ(static_cast<qCEntityCpntNetwork*>(spawned->GetCpnts()[0])->GetNetworkObject(), &second);

    // A child object or an unknown spawner binds nothing.
    CTestNetworkObject third(nullptr, m_pReplication, false, 3);
    // The fourth argument is the parent entity. Passing one makes the call return null even though
    // the spawner is known.
    EXPECT_EQ(SpawnReplicatedObject(registry, &third, "Crate"_qs, placed, &m_oScene), nullptr);
    CLogCapture log;
    EXPECT_EQ(SpawnReplicatedObject(registry, &third, "Barrel"_qs, nullptr, &m_oScene), nullptr);
    EXPECT_TRUE(log.Contains({"Barrel"}));
    EXPECT_EQ(third.GetCallbackTarget(), nullptr);
    // The first and second objects are declared after the spawner and so are destroyed before it.
    // Its entities must release them beforehand.
    for (qCEntity* entity : spawner.GetSpawned())
        static_cast<qCEntityCpntNetwork*>(entity->GetCpnts()[0])->BindNetworkObject(nullptr);
}
