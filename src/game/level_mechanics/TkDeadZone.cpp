/*
 * Sorts whatever touches the zone into floaters and victims. The detector's contact groups arrive
 * through _OnContactGroup at OnContact, which keeps a character near the surface of a water zone
 * afloat and passes other contacts to Strike for damage and recovery. Floaters are collected in
 * m_vpCurrent, and PostUpdate compares that list with m_vpPrevious to find who has left the water.
 * An entity in either list carries one left-scene listener of this zone, which Track and Untrack
 * keep in step with the lists. The surface height is cached and follows the entity's position
 * listener.
 */
#include "game/level_mechanics/TkDeadZone.h"

#include "effects/EntityCpntFx.h"
#include "entity/Entity.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/level_mechanics/TkIvy.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkLadybugController.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillDeadZoneSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Dead Zone"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntDeadZoneSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

template <class T>
T* FindOn(const qCEntity& entity)
{
    // The lookup by T's own meta class is what makes the downcast valid. Callers test the result
    // for null.
    return static_cast<T*>(entity.FindCpnt(T::s_pMetaClass));
}

bool Contains(const std::vector<qCEntity*>& list, const qCEntity* entity)
{
    return std::find(list.begin(), list.end(), entity) != list.end();
}

qCTkGameScene* GameSceneOf(const qCEntity* entity)
{
    return entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntDeadZoneSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDeadZoneSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntDeadZone, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntDeadZoneSettings::qCTkEntityCpntDeadZoneSettings()
    : m_oSinkDepth(this, qCEntityValueUnion(0.5f), true)
{
    // Limits the picker to effect settings, matching the class that ResolveLinks asks for before
    // its cast.
    m_oSplashEffect.m_pRequiredClass = qCEntityCpntFxSettings::s_pMetaClass;
}

bool qCTkEntityCpntDeadZoneSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // The order is the stored layout. Data of minor 0 ends after the splash effect, and the sink
    // depth then keeps its default of 0.5 from the constructor.
    return s.SerializeBool(m_bReserved, "") && s.SerializeBool(m_bInstantRecovery, "") &&
           s.SerializeBool(m_bWater, "") && s.SerializeObject(m_oSplashEffect, "") &&
           (v < 1 || s.SerializeObject(m_oSinkDepth, ""));
}

const qIMetaClass* qCTkEntityCpntDeadZoneSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntDeadZone::s_pMetaClass;
}

void qCTkEntityCpntDeadZoneSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oSinkDepth.AcquireValueResources();
}

void qCTkEntityCpntDeadZoneSettings::UnloadResources()
{
    m_oSinkDepth.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntDeadZone::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntDeadZoneSettings* settings = GetZoneSettings();
    if (!settings || !m_pEntity)
        return;
    m_pSplashEffect =
        static_cast<qCEntityCpntFx*>(settings->m_oSplashEffect.PickOfType(m_pEntity, qCEntityCpntFx::s_pMetaClass));
    m_oSinkDepth.Bind(m_pEntity, settings->m_oSinkDepth);
}

void qCTkEntityCpntDeadZone::UnresolveLinks()
{
    m_pSplashEffect = nullptr;
    m_oSinkDepth.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntDeadZone::GetValueListeners(u32 valueId)
{
    return valueId == kSplashPositionValueId ? &m_oSplashListeners : qIEntityCpnt::GetValueListeners(valueId);
}

f32 qCTkEntityCpntDeadZone::GetSinkDepth() const
{
    // The bound value wins, then the default in the settings; 0.5 remains for a component with no
    // settings.
    if (m_oSinkDepth.GetSettings())
        return m_oSinkDepth.GetValue().GetFloat();
    const qCTkEntityCpntDeadZoneSettings* settings = GetZoneSettings();
    return settings ? settings->m_oSinkDepth.m_oDefault.GetFloat() : 0.5f;
}

f32 qCTkEntityCpntDeadZone::SurfaceAt(f32 y) const
{
    if (!m_bBoxValid || !m_pEntity)
        return y;
    // Adds half the box's height, scaled, to the entity's y. A box from -1 to 1 with scale 2 on an
    // entity at y = 5 puts the surface at 5 + 1 * 2 = 7. Without a valid box the surface is the
    // entity's own y.
    return y + std::fabs((m_oBox.m_v3Max.m_fY - m_oBox.m_v3Min.m_fY) * 0.5f) * m_pEntity->GetScale().m_fY;
}

void qCTkEntityCpntDeadZone::ListenToEntity(bool on)
{
    // Both delegates are built the same way for adding and removing, so the removal finds the one
    // that was added. The caller has to make sure m_pEntity is set; a missing detector is allowed
    // and costs only the contacts.
    const auto group = qCEntityCpntCollisionVolumeDetector::GroupListener::FromMember<
        &qCTkEntityCpntDeadZone::_OnContactGroup>(this);
    const auto moved = qCEntity::Vec3Listener::FromMember<&qCTkEntityCpntDeadZone::_OnMoved>(this);
    if (on)
    {
        if (m_pDetector)
            m_pDetector->AddGroupListener(group);
        m_pEntity->m_vPositionListeners.Append(moved);
    }
    else
    {
        if (m_pDetector)
            m_pDetector->RemoveGroupListener(group);
        RemoveFirstDelegate(m_pEntity->m_vPositionListeners, moved);
        m_pDetector = nullptr;
    }
    m_bListening = on;
}

void qCTkEntityCpntDeadZone::OnActivate()
{
    if (!m_pEntity)
        return;
    m_pDetector = FindOn<qCEntityCpntCollisionVolumeDetector>(*m_pEntity);
    // Cleared first, so an entity without a collision volume does not keep the box of an earlier
    // activation.
    m_bBoxValid = false;
    if (const auto* volume = FindOn<qCEntityCpntCollisionVolume>(*m_pEntity))
    {
        m_oBox = qCBox3();
        volume->GetLocalBox(m_oBox);
        // A box with min above max on some axis has no usable extent and counts as no box.
        m_bBoxValid = m_oBox.m_v3Min.m_fX <= m_oBox.m_v3Max.m_fX && m_oBox.m_v3Min.m_fY <= m_oBox.m_v3Max.m_fY &&
                      m_oBox.m_v3Min.m_fZ <= m_oBox.m_v3Max.m_fZ;
    }
    // The two flags keep a repeated activation from adding the listeners or the post update twice.
    if (!m_bListening)
        ListenToEntity(true);
    // Needs the box found above. Later changes come through _OnMoved.
    m_fSurfaceHeight = SurfaceAt(m_pEntity->GetPosition().m_fY);
    if (!m_bPostUpdateRegistered)
        RegisterPostUpdate(kPostUpdatePriority);
    m_bPostUpdateRegistered = true;
    // Starts with empty lists, so the first PostUpdate reports nobody from an earlier activation
    // as leaving.
    UntrackAll();
}

void qCTkEntityCpntDeadZone::OnDeactivate()
{
    if (m_bListening && m_pEntity)
        ListenToEntity(false);
    if (m_bPostUpdateRegistered)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bPostUpdateRegistered = false;
    // Nobody floats in a zone that is off.
    UntrackAll();
}

void qCTkEntityCpntDeadZone::Track(qCEntity* entity)
{
    // Connects only for an entity in neither list. One that floated last frame is still in
    // m_vpPrevious and keeps its connection, so there are never two.
    if (!Contains(m_vpCurrent, entity) && !Contains(m_vpPrevious, entity))
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntDeadZone::_OnFloaterLeft>(this);
}

void qCTkEntityCpntDeadZone::Untrack(qCEntity* entity)
{
    // An entity in neither list has no listener to remove.
    if (!Contains(m_vpCurrent, entity) && !Contains(m_vpPrevious, entity))
        return;
    entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntDeadZone::_OnFloaterLeft>(this);
    std::erase(m_vpCurrent, entity);
    std::erase(m_vpPrevious, entity);
}

void qCTkEntityCpntDeadZone::UntrackAll()
{
    // Untrack erases the entity from both lists, so each pass shortens the list and an entity in
    // both is gone after the first loop. Iterators would not survive the erasing.
    while (!m_vpPrevious.empty())
        Untrack(m_vpPrevious.back());
    while (!m_vpCurrent.empty())
        Untrack(m_vpCurrent.back());
}

void qCTkEntityCpntDeadZone::_OnFloaterLeft(qCEntity* entity)
{
    // The entity's list is emptied after this call; only ours is left to clean.
    std::erase(m_vpCurrent, entity);
    // Both lists have to forget the entity, or PostUpdate would go on using its pointer.
    std::erase(m_vpPrevious, entity);
}

void qCTkEntityCpntDeadZone::_OnMoved(const qCVec3& position)
{
    m_fSurfaceHeight = SurfaceAt(position.m_fY);
}

void qCTkEntityCpntDeadZone::_OnContactGroup(const qSCollisionVolumeContactGroup& group)
{
    // The first user pointer is untyped and the second holds its class. The class has to be
    // checked before the cast below, which otherwise could read some other kind of object as a
    // component.
    const auto* ownerClass = static_cast<const qIMetaClass*>(group.m_apOtherUser[1]);
    if (!group.m_apOtherUser[0] || !ownerClass || !ownerClass->IsKindOf(qIEntityCpnt::s_pMetaClass))
        return;
    OnContact(static_cast<qIEntityCpnt*>(group.m_apOtherUser[0])->GetEntity());
}

void qCTkEntityCpntDeadZone::OnContact(qCEntity* other)
{
    const qCTkEntityCpntDeadZoneSettings* settings = GetZoneSettings();
    // The detector also reports bodies of the zone's own entity; a zone striking itself would wear
    // its own entity down every frame.
    if (!other || other == m_pEntity || !settings)
        return;
    const qCVec3& at = other->GetPosition();
    auto* controller = FindOn<qCTkEntityCpntCharacterController>(*other);
    // The comparison is strict. With the surface at 10 and a sink depth of 0.5, a character at 9.6
    // floats and one at 9.5 is struck. Objects without a character controller are struck at any
    // depth, in water zones too.
    if (settings->m_bWater && controller && at.m_fY > m_fSurfaceHeight - GetSinkDepth())
    {
        const qCVec3 surface(at.m_fX, m_fSurfaceHeight, at.m_fZ);
        // The controller's own flag makes entering a single event, while the surface point below
        // is sent on every floating contact.
        if (!controller->IsInWater())
        {
            controller->FireEnteredWater(surface);
            controller->SetInWater(true);
        }
        controller->FireWaterSurface(surface);
        if (!Contains(m_vpCurrent, other))
        {
            // Must come before the push: Track looks in the lists, and would skip the connection
            // if the entity were already there.
            Track(other);
            m_vpCurrent.push_back(other);
        }
        return;
    }
    Strike(*other);
}

void qCTkEntityCpntDeadZone::PostUpdate(const qSTime&)
{
    // Whoever floated last frame but had no floating contact since has left. A floats in frame 1
    // and is swapped into m_vpPrevious; with no contact in frame 2, m_vpCurrent is empty and A
    // gets its leaving calls. A character that sank below the limit leaves the same way.
    for (qCEntity* entity : m_vpPrevious)
    {
        if (Contains(m_vpCurrent, entity))
            continue;
        if (auto* controller = FindOn<qCTkEntityCpntCharacterController>(*entity))
        {
            const qCVec3& at = entity->GetPosition();
            controller->FireLeftWater(qCVec3(at.m_fX, m_fSurfaceHeight, at.m_fZ));
            controller->SetInWater(false);
            controller->FireWaterSurface(qCVec3(0.0f, 0.0f, 0.0f));
        }
    }
    // Walks a copy because Untrack erases from m_vpPrevious. It runs before the swap, while the
    // two lists still tell leavers from those who stayed.
    for (qCEntity* entity : std::vector<qCEntity*>(m_vpPrevious))
        if (!Contains(m_vpCurrent, entity))
            Untrack(entity);
    // This frame's floaters become the ones to compare with next time, and the collecting list
    // starts empty.
    m_vpPrevious.swap(m_vpCurrent);
    m_vpCurrent.clear();
}

void qCTkEntityCpntDeadZone::Strike(qCEntity& other)
{
    const qCTkEntityCpntDeadZoneSettings* settings = GetZoneSettings();
    if (!settings || !m_pEntity)
        return;
    auto* controller = FindOn<qCTkEntityCpntCharacterController>(other);
    qCTkGameScene* scene = GameSceneOf(m_pEntity);
    qCTkWorldStateSceneContext* world = scene ? scene->GetWorldStateSceneContext() : nullptr;
    // Read once before the hit, so the hit test and the respawn test below work from the same
    // answer.
    const bool recovering = scene && scene->IsRespawnFadeRunning();
    // The companion takes no damage here; it only gets its flag set.
    if (auto* companion = FindOn<qCTkEntityCpntLadybugController>(other))
        companion->m_bDeadZone = true;
    else
    {
        auto* hittable = FindOn<qCEntityCpntHittable>(other);
        auto* damage = FindOn<qCEntityCpntBasicDamage>(*m_pEntity);
        // Needs a hittable on the other entity and a damage component on the zone's, and passes
        // over anything with an ivy controller.
        bool hit = hittable && damage && !FindOn<qCTkEntityCpntIvyController>(other);
        // The player is hit only while playing, on a slow recovery, outside a recovery and alive.
        if (hit && controller)
            hit = (!world || world->GetPlayState() != 0) && !settings->m_bInstantRecovery && !recovering &&
                  !(world && world->GetFlag(qCTkWorldStateSceneContext::kDeathFlag));
        if (hit)
        {
            qCBasicDamageFeedback* feedback = damage->CreateFeedback();
            qCBasicDamage* data = damage->CreateDamage();
            // Characters keep the amount the damage component set; everything else gets the fixed
            // one.
            if (!controller)
                data->m_fAmount = kNonCharacterDamage;
            qSEntityHitEvent event;
            event.m_pDamage = data;
            event.m_pFeedback = feedback;
            event.m_pSource = this;
            event.m_v3Position = other.GetPosition();
            event.m_v3AttackDirection = qCVec3(0.0f, 1.0f, 0.0f);
            SendEntityHit(other, event);
            // The receiver's answer is in the feedback, so it has to be read before the feedback
            // is deleted. The splash goes to the water surface straight above or below the hit
            // position.
            if (feedback->m_bHit && settings->m_bWater)
                Splash(qCVec3(event.m_v3Position.m_fX, m_fSurfaceHeight, event.m_v3Position.m_fZ));
            // Both objects go back to the component that created them, once nothing here uses them
            // any more.
            damage->DeleteFeedback(feedback);
            damage->DeleteDamage(data);
        }
    }
    // Recovery is for characters, and world flag 0 lets it be requested once: while it is set,
    // further contacts stop here. The hit above does not depend on it.
    if (!controller || (world && world->GetFlag(0)))
        return;
    if (settings->m_bInstantRecovery)
        controller->FireInstantRecovery();
    else
    {
        // No hit point component counts as none left.
        const auto* hitPoints = FindOn<qCEntityCpntHitPoint>(other);
        // Asked after the hit, so a character whose points are at 0 by now starts no respawn here.
        // The flag below is set all the same.
        if (hitPoints && hitPoints->GetHitPoints() > 0.0f && !recovering)
            controller->StartDeadZoneRespawn();
    }
    if (world)
        world->SetFlag(0, true);
}

void qCTkEntityCpntDeadZone::Splash(const qCVec3& position)
{
    // The position goes out before the effect starts, so listeners already have the new place when
    // it does.
    PublishEntityValue(m_oSplashListeners, qCEntityValueUnionArg(qCEntityValueUnion(position)));
    if (m_pSplashEffect)
        m_pSplashEffect->Activate();
}

void qCTkEntityCpntDeadZone::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCTkEntityCpntDeadZoneSettings* settings = GetZoneSettings();
    // Drawn whenever asked: the caller decides when debug shapes show.
    if (!renderer || !settings || !settings->m_bWater || !m_pEntity)
        return;
    const f32 depth = GetSinkDepth();
    // Written as a negation so that a depth that is not a number is turned away along with zero
    // and negative ones.
    if (!(depth > 0.0f))
        return;
    const qCVec3& at = m_pEntity->GetPosition();
    const qCVec3& scale = m_pEntity->GetScale();
    // The height of the float limit used in OnContact, not the surface itself.
    const f32 y = m_fSurfaceHeight - depth;
    // Draws a unit square scaled by the entity, not the collision box: a scale of 4 reaches 2 to
    // either side.
    const f32 hx = 0.5f * scale.m_fX, hz = 0.5f * scale.m_fZ;
    const qCVec3 corners[4] = {{at.m_fX - hx, y, at.m_fZ - hz},
                               {at.m_fX + hx, y, at.m_fZ - hz},
                               {at.m_fX + hx, y, at.m_fZ + hz},
                               {at.m_fX - hx, y, at.m_fZ + hz}};
    const qSImDrawParams params(qCColor(0.2f, 0.5f, 1.0f, 1.0f));
    // The modulo joins the last corner to the first and closes the outline.
    for (u32 i = 0; i < 4; ++i)
        renderer->DrawLine(corners[i], corners[(i + 1) % 4], params);
}
