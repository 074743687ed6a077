/*
 * Ties an entity to a replicated network object and keeps that tie in step with the session.
 * ResolveLinks finds the session and the replication manager, and activation starts listening to
 * the session. An object is created here on connection, or at activation if the session is already
 * connected, while SpawnReplicatedObject binds an object that came from elsewhere. Every change of
 * m_pNetworkObject goes through BindNetworkObject, so that the callbacks follow the pointer. Only
 * an object driven here is destroyed by this component.
 */
#include "entity/EntityCpntNetwork.h"

#include "entity/Entity.h"
#include "game_framework/GameScene.h"
#include "game_framework/Network.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillNetworkSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Network"_qs);
    metaClass->SetVersion(qCEntityCpntNetworkSettings::kVersionMajor, qCEntityCpntNetworkSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Network"));
    Q_META_ATTRIBUTE(meta, qCEntityCpntNetworkSettings, m_bStatic, NextMemberId());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntNetworkSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillNetworkSettings)
Q_META_CLASS_REGISTER(qCEntityCpntNetwork, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

bool qCEntityCpntNetworkSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeBool(m_bStatic, "m_bStatic");
    return true;
}

const qIMetaClass* qCEntityCpntNetworkSettings::GetCpntMetaClass() const
{
    return qCEntityCpntNetwork::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntNetwork::~qCEntityCpntNetwork()
{
    // The object's callbacks carry this component's address, so they are cleared before it dies.
    // The object itself is not destroyed here.
    if (m_pNetworkObject)
        m_pNetworkObject->ClearCallbacks();
}

void qCEntityCpntNetwork::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // Without an entity or a scene both pointers become null, and OnActivate then does nothing.
    qIGameScene* scene = m_pEntity ? m_pEntity->GetScene() : nullptr;
    m_pSession = scene ? FindSceneContextOfKind<qINetworkP2PSessionSceneContext>(scene) : nullptr;
    m_pReplicationManager = scene ? FindSceneContextOfKind<qINetworkReplicationManagerSceneContext>(scene) : nullptr;
}

void qCEntityCpntNetwork::UnresolveLinks()
{
    m_pSession = nullptr;
    m_pReplicationManager = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntNetwork::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // The flag is worked out at this step and not in BindNetworkObject, so an object must be bound
    // beforehand to count.
    if (m_pEntity)
        m_pEntity->SetNetworkFlag(!m_pNetworkObject || m_pNetworkObject->IsDrivenHere());
}

void qCEntityCpntNetwork::OnActivate()
{
    if (!m_pSession)
        return;
    m_pSession->AddListener(this, &qCEntityCpntNetwork::OnSessionEvent);
    // Covers a session that connected before this component listened. An object bound earlier, for
    // instance by SpawnReplicatedObject, is kept and no second one is made.
    if (!m_pNetworkObject && m_pSession->GetSessionState() == qINetworkP2PSessionSceneContext::Session_Connected)
        CreateBoundObject();
}

void qCEntityCpntNetwork::OnDeactivate()
{
    // An object driven elsewhere stays bound, so the next activation finds it and creates none.
    DestroyBoundObjectIfDrivenHere();
    if (m_pSession)
        m_pSession->RemoveListener(this, &qCEntityCpntNetwork::OnSessionEvent);
}

void qCEntityCpntNetwork::BindNetworkObject(qINetworkObject* object)
{
    // The previous object must lose its callbacks before the pointer is overwritten, or it would
    // go on calling this component. Null just unbinds; the previous object is not destroyed, which
    // is left to the caller.
    if (m_pNetworkObject)
        m_pNetworkObject->ClearCallbacks();
    m_pNetworkObject = object;
    if (object)
        object->SetCallbacks(this, &qCEntityCpntNetwork::OnObjectGone, &qCEntityCpntNetwork::OnObjectReplicate);
}

void qCEntityCpntNetwork::CreateBoundObject()
{
    if (m_pReplicationManager)
        BindNetworkObject(m_pReplicationManager->CreateNetworkObject(this));
}

void qCEntityCpntNetwork::DestroyBoundObjectIfDrivenHere()
{
    // The local copy is needed because unbinding clears the member. Unbinding comes first so that
    // destroying the object cannot call back into OnObjectGone.
    qINetworkObject* object = m_pNetworkObject;
    if (!object || !object->IsDrivenHere())
        return;
    BindNetworkObject(nullptr);
    if (m_pReplicationManager)
        m_pReplicationManager->DestroyNetworkObject(object);
}

void qCEntityCpntNetwork::OnSessionEvent(void* cpnt, u32 event)
{
    auto* self = static_cast<qCEntityCpntNetwork*>(cpnt);
    if (event == qINetworkP2PSessionSceneContext::Session_Connected)
    {
        // A repeated connected event leaves an object that is already bound as it is.
        if (!self->m_pNetworkObject)
            self->CreateBoundObject();
    }
    else if (event == qINetworkP2PSessionSceneContext::Session_Disconnected)
        self->DestroyBoundObjectIfDrivenHere();
}

void qCEntityCpntNetwork::OnObjectGone(void* cpnt, qINetworkObject*)
{
    auto* self = static_cast<qCEntityCpntNetwork*>(cpnt);
    // The object is going away on its own, so it is only unbound, never handed to
    // DestroyNetworkObject.
    self->BindNetworkObject(nullptr);
    if (self->m_pEntity)
        self->m_pEntity->QueueDeferredNotify();
}

void qCEntityCpntNetwork::OnObjectReplicate(void* cpnt, u32 value, qINetworkStateStream* stream)
{
    auto* self = static_cast<qCEntityCpntNetwork*>(cpnt);
    if (qCEntity* entity = self->m_pEntity)
    {
        // The value is set ahead of the two stream calls, which share one stream and run in this
        // order. Without an entity the stream is not touched.
        entity->SetReplicationValue(value);
        entity->StreamReplication(stream);
        entity->ApplyReplication(stream);
    }
}

// ---------------------------------------------------------------------------------------------

qCEntity* SpawnReplicatedObject(qCSpawnerRegistry& registry, qINetworkObject* object,
                                const qCTStringRef<qChar>& spawnerName, qCEntity* parent, qIGameScene* scene)
{
    // A null object or a given parent is turned down without a log line, unlike the failures
    // below.
    if (!object || parent)
        return nullptr;
    qCNamedEntitySpawner* spawner = registry.Find(spawnerName);
    if (!spawner)
    {
        qLogWarn("Replicated object: no spawner named \"%s\"", qCTString<qChar>(spawnerName).CStr());
        return nullptr;
    }
    const auto* settings =
        static_cast<const qCEntityCpntNetworkSettings*>(spawner->FindSettings(qCEntityCpntNetworkSettings::s_pMetaClass));
    // Missing settings count as not static. A static spawner that has no entity yet also falls
    // through to Spawn, so both cases end with a new entity.
    qCEntity* entity = settings && settings->m_bStatic ? spawner->GetEntity() : nullptr;
    if (!entity)
        entity = spawner->Spawn(qCEntitySpawnData(), scene);
    // A refused spawn and an entity lacking the component both give null here, and so share one
    // warning.
    auto* cpnt = entity ? static_cast<qCEntityCpntNetwork*>(entity->FindCpnt(qCEntityCpntNetwork::s_pMetaClass)) : nullptr;
    if (!cpnt)
    {
        qLogWarn("Replicated object: the entity of spawner \"%s\" has no network component",
                 qCTString<qChar>(spawnerName).CStr());
        return nullptr;
    }
    cpnt->BindNetworkObject(object);
    return entity;
}
