/*
 * Runs one end of a teleporting door pair: it finds the partner door, offers this door to detected
 * characters and fires the linked targets as a use proceeds. Settings supply the local points and
 * pickers, and persistent data names the partner's spawner. ResolveLinks turns the pickers into
 * component pointers, and BindPersistentData computes the world points and starts the partner
 * search, which either succeeds at once or waits for a spawn callback. While the door is active,
 * detections go through _OnDetected to OfferTo, which sets this door on the character's use-door
 * state. That state then calls OnUseStarted, OnTeleported and OnArrived, and the user count
 * depends on the first and last being paired.
 */
#include "game/level_mechanics/TkTeleportDoor.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/states/TkUseDoorState.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"

namespace
{
void FillDoorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Teleport Door Controller"_qs);
    // The minor version set here is what Serialize compares against, so a newly stored field needs
    // a higher kVersionMinor and its own version test at the end of Serialize.
    metaClass->SetVersion(1, qCTkEntityCpntTeleportDoorControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillDoorData(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Teleport Door Persistent Data"_qs);
    metaClass->SetVersion(1, 0);
}

bool SerializeDoorPoint(qISerializer& s, qCVec3& v)
{
    // The order x, y, z is the stored layout, and the first failing component stops the rest.
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}

qCVec3 ToWorld(const qCEntity& entity, const qCVec3& local)
{
    // Rotation comes before translation, so the local point turns about the entity's origin. With
    // no rotation, an entity at (10, 0, 5) and a local point (0, 0, 1) give (10, 0, 6).
    return entity.GetRotation().Rotate(local) + entity.GetPosition();
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntTeleportDoorControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDoorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntTeleportDoorControllerPersistentData, qCEntityCpntPersistentData,
                      MetaClassOption_None, &FillDoorData)
Q_META_CLASS_REGISTER(qCTkEntityCpntTeleportDoorController, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntTeleportDoorControllerSettings::qCTkEntityCpntTeleportDoorControllerSettings()
    : m_oExitDirection(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, -1.0f)), true)
{
    m_bKeepsPersistentData = true;
    // Every picker member needs these settings as its owner; a picker added to the class belongs
    // in this list too.
    for (qCEntityCpntPicker* picker :
         {&m_oDetectorPicker, &m_oArrivalDoneTarget, &m_oUseStartTarget, &m_oDepartureTarget, &m_oArrivalTarget})
        picker->m_pOwner = this;
    // Only the detector picker is restricted by class. The four target pickers accept other
    // components, since they are only ever activated through the base interface.
    m_oDetectorPicker.m_pRequiredClass = qCEntityCpntGpnDetectorSettings::s_pMetaClass;
}

bool qCTkEntityCpntTeleportDoorControllerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (v == 0)
    {
        // The partner used to be named here; it lives in the persistent data now.
        qCTGoPtr<qCEntitySpawnerGo> legacy;
        // The old reference must still be read to move the stream on to the detector picker. Its
        // value is dropped at the end of this block.
        if (!legacy.Serialize(s))
            return false;
    }
    if (!s.SerializeObject(m_oDetectorPicker, "") || !SerializeDoorPoint(s, m_v3DoorPoint) ||
        !SerializeDoorPoint(s, m_v3ExitPoint) || !s.SerializeBool(m_bFade, "") ||
        !s.SerializeObject(m_oArrivalDoneTarget, "") || !s.SerializeObject(m_oUseStartTarget, ""))
        return false;
    // Each later field is read only if the stored minor version has it, and otherwise keeps its
    // default. Minor 3, for example, reads the fade time and the exit direction, then skips both
    // targets, the no-teleport flag and the fade-in delay. The order of the tests is the order in
    // the stream and must not change.
    return (v < 2 || s.SerializeFloat(m_fFadeTime, "")) && (v < 3 || s.SerializeObject(m_oExitDirection, "")) &&
           (v < 4 || (s.SerializeObject(m_oDepartureTarget, "") && s.SerializeObject(m_oArrivalTarget, ""))) &&
           (v < 5 || s.SerializeBool(m_bNoTeleport, "")) && (v < 6 || s.SerializeFloat(m_fFadeInDelay, ""));
}

const qIMetaClass* qCTkEntityCpntTeleportDoorControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntTeleportDoorController::s_pMetaClass;
}

qCEntityCpntPersistentData* qCTkEntityCpntTeleportDoorControllerSettings::CreatePersistentData() const
{
    auto* data = new qCTkEntityCpntTeleportDoorControllerPersistentData();
    data->SetActive(true);
    return data;
}

void qCTkEntityCpntTeleportDoorControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oExitDirection.AcquireValueResources();
}

void qCTkEntityCpntTeleportDoorControllerSettings::UnloadResources()
{
    // Released in the reverse order of LoadResources, while the base part is still loaded.
    m_oExitDirection.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

qCTkEntityCpntTeleportDoorControllerPersistentData::qCTkEntityCpntTeleportDoorControllerPersistentData(
    const qCTkEntityCpntTeleportDoorControllerPersistentData& other)
    : qCEntityCpntPersistentData(other)
{
    // The member initializer has already made this object the owner of its own m_oPartner, so only
    // the reference is taken over from the other object.
    m_oPartner.Assign(other.m_oPartner);
}

bool qCTkEntityCpntTeleportDoorControllerPersistentData::Serialize(qISerializer& s)
{
    return qCEntityCpntPersistentData::Serialize(s) && m_oPartner.Serialize(s);
}

void qCTkEntityCpntTeleportDoorControllerPersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    qCEntityCpntPersistentData::CopyFrom(other);
    // The class test guards the downcast: data of another kind, or without a meta class, passes on
    // its base part only and leaves the partner as it was.
    if (other.GetMetaClass() && other.GetMetaClass()->IsKindOf(s_pMetaClass))
        m_oPartner.Assign(static_cast<const qCTkEntityCpntTeleportDoorControllerPersistentData&>(other).m_oPartner);
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntTeleportDoorController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntTeleportDoorControllerSettings* settings = GetDoorSettings();
    if (!settings || !m_pEntity)
        return;
    // The downcast relies on PickOfType being asked for the detector class. A null result is
    // allowed, and OnActivate deals with it.
    m_pDetector = static_cast<qCEntityCpntGpnDetector*>(
        settings->m_oDetectorPicker.PickOfType(m_pEntity, qCEntityCpntGpnDetector::s_pMetaClass));
    m_pUseStart = settings->m_oUseStartTarget.Pick(m_pEntity);
    m_pArrivalDone = settings->m_oArrivalDoneTarget.Pick(m_pEntity);
    m_pArrival = settings->m_oArrivalTarget.Pick(m_pEntity);
    m_pDeparture = settings->m_oDepartureTarget.Pick(m_pEntity);
    m_oExitDirection.Bind(m_pEntity, settings->m_oExitDirection);
}

void qCTkEntityCpntTeleportDoorController::UnresolveLinks()
{
    m_pUseStart = m_pArrivalDone = m_pArrival = m_pDeparture = nullptr;
    m_pDetector = nullptr;
    m_oExitDirection.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntTeleportDoorController::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    const qCTkEntityCpntTeleportDoorControllerSettings* settings = GetDoorSettings();
    if (settings && m_pEntity)
    {
        // The world points are computed once per binding, so they keep the entity's placement at
        // this moment even if it moves later.
        m_v3WorldDoorPoint = ToWorld(*m_pEntity, settings->m_v3DoorPoint);
        m_v3WorldExitPoint = ToWorld(*m_pEntity, settings->m_v3ExitPoint);
    }
    // The flag mirrors the registration, so UnbindPersistentData unregisters only if the single
    // pre-update has not run yet.
    m_bPreUpdatePending = true;
    RegisterPreUpdate(kPreUpdatePriority);
    m_pPartnerSpawner = nullptr;
    qCEntityCpntPersistentData* data = GetPersistentData();
    if (data && data->GetMetaClass() && data->GetMetaClass()->IsKindOf(qCTkEntityCpntTeleportDoorControllerPersistentData::s_pMetaClass))
    {
        // The target's class is checked before the cast. If it is missing or not a spawner,
        // m_pPartnerSpawner stays null and FindPartner does nothing.
        qCGameObject* target = static_cast<qCTkEntityCpntTeleportDoorControllerPersistentData*>(data)->m_oPartner.Get(2);
        if (target && target->GetMetaClass() && target->GetMetaClass()->IsKindOf(qCEntitySpawnerGo::s_pMetaClass))
            m_pPartnerSpawner = static_cast<qCEntitySpawnerGo*>(target);
    }
    FindPartner();
}

void qCTkEntityCpntTeleportDoorController::UnbindPersistentData()
{
    // The listeners have to go before the pointers they are reached through. ListenToSpawner
    // returns early on a null spawner, so clearing m_pPartnerSpawner first would leave this door
    // connected to it.
    ForgetPartner();
    if (m_bPreUpdatePending)
        UnregisterPreUpdate(kPreUpdatePriority);
    m_bPreUpdatePending = false;
    ListenToSpawner(false);
    m_pPartnerSpawner = nullptr;
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntTeleportDoorController::ListenToSpawner(bool on)
{
    // Asking for the current state again does nothing, so callers may repeat a request without
    // connecting twice.
    if (on == m_bSpawnerConnected || !m_pPartnerSpawner)
        return;
    if (on)
        m_pPartnerSpawner->GetAfterSpawnListeners().ConnectMember<&qCTkEntityCpntTeleportDoorController::_OnPartnerSpawned>(this);
    else
        m_pPartnerSpawner->GetAfterSpawnListeners().RemoveMember<&qCTkEntityCpntTeleportDoorController::_OnPartnerSpawned>(this);
    m_bSpawnerConnected = on;
}

void qCTkEntityCpntTeleportDoorController::FindPartner()
{
    // A partner already found is kept, which also stops the despawn listener from being connected
    // a second time.
    if (!m_pPartnerSpawner || m_pPartner)
        return;
    qCEntity* entity = m_pPartnerSpawner->GetEntity();
    if (!entity)
    {
        ListenToSpawner(true);
        return;
    }
    // Once the spawner has an entity the waiting ends, even if that entity turns out to have no
    // door component.
    ListenToSpawner(false);
    m_pPartner = static_cast<qCTkEntityCpntTeleportDoorController*>(entity->FindCpnt(s_pMetaClass));
    if (!m_pPartner)
        return;
    // Set only together with the despawn listener, so ForgetPartner knows from this pointer alone
    // whether there is something to disconnect.
    m_pPartnerEntity = entity;
    entity->m_oDespawnListeners.ConnectMember<&qCTkEntityCpntTeleportDoorController::_OnPartnerDespawned>(this);
}

void qCTkEntityCpntTeleportDoorController::ForgetPartner()
{
    if (m_pPartnerEntity)
        m_pPartnerEntity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntTeleportDoorController::_OnPartnerDespawned>(this);
    m_pPartnerEntity = nullptr;
    m_pPartner = nullptr;
}

void qCTkEntityCpntTeleportDoorController::_OnPartnerSpawned(qCEntitySpawnerGo*)
{
    FindPartner();
}

void qCTkEntityCpntTeleportDoorController::_OnPartnerDespawned(qCEntity*)
{
    // Lost for good: only a new binding looks for the partner again.
    ForgetPartner();
}

void qCTkEntityCpntTeleportDoorController::PreUpdate(const qSTime&)
{
    // Runs once per binding: it unregisters itself, then publishes the partner's world exit point
    // to the value listeners. Without a partner at that moment nothing is published.
    m_bPreUpdatePending = false;
    UnregisterPreUpdate(kPreUpdatePriority);
    if (const qCTkEntityCpntTeleportDoorController* partner = GetPartner())
        PublishEntityValue(m_oPartnerExitListeners, qCEntityValueUnionArg(qCEntityValueUnion(partner->GetWorldExitPoint())));
}

qCEntityValueListeners* qCTkEntityCpntTeleportDoorController::GetValueListeners(u32 valueId)
{
    return valueId == kPartnerExitValueId ? &m_oPartnerExitListeners : qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntTeleportDoorController::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    // Drawn whenever asked: the caller decides when debug shapes show.
    if (!renderer || !m_pEntity)
        return;
    const qSImDrawParams door(qCColor(0.2f, 0.6f, 1.0f, 1.0f));
    const qSImDrawParams exit(qCColor(1.0f, 0.6f, 0.2f, 1.0f));
    renderer->DrawSphereCircles(m_v3WorldDoorPoint, 0.2f, door);
    renderer->DrawSphereCircles(m_v3WorldExitPoint, 0.2f, exit);
    // Unlike the two stored points, the direction uses the entity's current rotation. A direction
    // that cannot be normalized draws no arrow.
    qCVec3 direction = m_pEntity->GetRotation().Rotate(GetExitDirection());
    if (!direction.Normalize())
        return;
    const qCVec3 end = m_pEntity->GetPosition() + qCVec3(0.0f, 1.0f, 0.0f);
    // For an unrotated entity at the origin and direction (0, 0, -1), the line runs from (0, 1, 4)
    // to (0, 1, 0), and the small sphere marks its head.
    renderer->DrawLine(end - direction * 4.0f, end, exit);
    renderer->DrawSphereCircles(end, 0.1f, exit);
}

qCTkEntityCpntTeleportDoorController* qCTkEntityCpntTeleportDoorController::GetPartner() const
{
    // A directly set partner takes precedence over the one found through the spawner, and
    // ForgetPartner does not clear it.
    return m_pDirectPartner ? m_pDirectPartner : m_pPartner;
}

qCVec3 qCTkEntityCpntTeleportDoorController::GetExitDirection() const
{
    // Falls back in steps: the bound picker's value, then the default in the settings, then -Z
    // when there are no settings.
    if (m_oExitDirection.GetSettings())
        return m_oExitDirection.GetValue().GetVec3();
    const qCTkEntityCpntTeleportDoorControllerSettings* settings = GetDoorSettings();
    return settings ? settings->m_oExitDirection.m_oDefault.GetVec3() : qCVec3(0.0f, 0.0f, -1.0f);
}

void qCTkEntityCpntTeleportDoorController::OnActivate()
{
    if (m_pDetector)
    {
        // The flag keeps a repeated activation from connecting the listener twice, which would
        // offer the door twice per detection.
        if (!m_bDetectorConnected)
            m_pDetector->m_oOnDetectedList.ConnectMember<&qCTkEntityCpntTeleportDoorController::_OnDetected>(this);
        m_bDetectorConnected = true;
        return;
    }
    // Nothing to listen to: it deactivates again once this activation is done.
    Deactivate();
}

void qCTkEntityCpntTeleportDoorController::OnDeactivate()
{
    if (m_bDetectorConnected && m_pDetector)
        m_pDetector->m_oOnDetectedList.RemoveMember<&qCTkEntityCpntTeleportDoorController::_OnDetected>(this);
    m_bDetectorConnected = false;
}

void qCTkEntityCpntTeleportDoorController::_OnDetected(const qCTVector<qCGpn*>& nodes, const qSTime&)
{
    const qCTkEntityCpntTeleportDoorControllerSettings* settings = GetDoorSettings();
    // Tested before the loop so that a door with nowhere to send anyone deactivates even when the
    // node list is empty. OfferTo(nullptr) reaches that branch before it looks at the character.
    if (!GetPartner() && !(settings && settings->m_bNoTeleport))
    {
        OfferTo(nullptr);
        return;
    }
    for (u32 i = 0; i < nodes.GetCount(); ++i)
    {
        const qCGpn* node = nodes[i];
        // The owner's class is stored beside the pointer, and the cast below is valid only after
        // this test. Other nodes are skipped.
        if (!node || !node->m_pOwner || !node->m_pOwnerMetaClass ||
            !node->m_pOwnerMetaClass->IsKindOf(qCEntityCpntGpn::s_pMetaClass))
            continue;
        OfferTo(static_cast<qCEntityCpntGpn*>(node->m_pOwner)->GetEntity());
    }
}

void qCTkEntityCpntTeleportDoorController::OfferTo(qCEntity* character)
{
    const qCTkEntityCpntTeleportDoorControllerSettings* settings = GetDoorSettings();
    // Repeated here because OfferTo can also be called directly. With m_bNoTeleport set, a door
    // without a partner is still offered.
    if (!GetPartner() && !(settings && settings->m_bNoTeleport))
    {
        Deactivate();
        return;
    }
    if (!character)
        return;
    // Characters without a use-door state are ignored.
    if (auto* state = static_cast<qCTkEntityCpntEnhancedStateUseDoor*>(
            character->FindCpnt(qCTkEntityCpntEnhancedStateUseDoor::s_pMetaClass)))
        state->SetDoor(this);
}

void qCTkEntityCpntTeleportDoorController::OnUseStarted()
{
    if (m_pUseStart)
        m_pUseStart->Activate();
    ++m_iUsers;
}

void qCTkEntityCpntTeleportDoorController::OnTeleported()
{
    qCTkEntityCpntTeleportDoorController* partner = GetPartner();
    // The partner is looked up anew at each step, as it may have despawned since the use began.
    // This door's departure target fires either way.
    if (partner && partner->m_pArrival)
        partner->m_pArrival->Activate();
    if (m_pDeparture)
        m_pDeparture->Activate();
}

void qCTkEntityCpntTeleportDoorController::OnArrived()
{
    qCTkEntityCpntTeleportDoorController* partner = GetPartner();
    if (partner && partner->m_pArrivalDone)
        partner->m_pArrivalDone->Activate();
    // Outside the partner test, so the count drops even if the partner vanished during the use.
    // Two starts and one arrival leave 1.
    --m_iUsers;
}
