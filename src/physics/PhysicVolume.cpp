/*
 * Gives an entity a simulated body and makes the entity follow it. OnActivate creates the body
 * from the settings, places it and subscribes to the entity's impulse and enabled events.
 * LastUpdate then copies the body's pose back to the entity, and OnDeactivate drops the
 * subscriptions and the body. The settings' m_mLocal is the body's offset from the entity:
 * PlaceBody applies it and LastUpdate takes it out again. m_pBody is null while there is no body,
 * which the event handlers and filter setters test for.
 */
#include "physics/PhysicVolume.h"

#include "entity/Entity.h"
#include "entity/Entity3dLocator.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "physics/PhysicOwner.h"

namespace
{
void FillPhysicVolumeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Physic volume"_qs);
    metaClass->SetVersion(qCEntityCpntPhysicVolumeSettings::kVersionMajor,
                          qCEntityCpntPhysicVolumeSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryPhysic());
}

} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntPhysicVolumeSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPhysicVolumeSettings)
Q_META_CLASS_REGISTER(qCEntityCpntPhysicVolume, qIEntityCpnt, MetaClassOption_None,
                      [](qIMetaClass* meta) {
                          meta->SetLabel("Physic volume"_qs);
                          AddCategory(meta, MetaCategoryPhysic());
                      })

const qIMetaClass* qCEntityCpntPhysicVolumeSettings::GetCpntMetaClass() const
{
    return qCEntityCpntPhysicVolume::s_pMetaClass;
}

// Fields are read in stream order, with the optional groups guarded by the stored minor version.
// Minor 3 data, for example, holds friction and damping, the sleep flag, a locator object in place
// of the matrix, and the rotation locks.
bool qCEntityCpntPhysicVolumeSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeFloat(m_fMass, ""))
        return false;
    if (v >= 1 && (!s.SerializeFloat(m_fFriction, "") || !s.SerializeFloat(m_fRestitution, "") ||
                   !s.SerializeFloat(m_fLinearDamping, "") || !s.SerializeFloat(m_fAngularDamping, "")))
        return false;
    if (v >= 2 && !s.SerializeBool(m_bStartAsleep, ""))
        return false;
    if (!m_oFilter.Serialize(s) || !m_oShape.Serialize(s))
        return false;
    if (v >= 4)
    {
        for (u32 row = 0; row < 4; ++row)
            for (u32 col = 0; col < 4; ++col)
                if (!s.SerializeFloat(m_mLocal.m_af[row][col], "value[]"))
                    return false;
    }
    else if (v >= 2)
    {
        // Minors 2 and 3 keep the offset inside a locator settings object. It is read into a
        // temporary and only its matrix is taken over. Below minor 2 nothing is read and m_mLocal
        // keeps the value it had.
        qCEntity3dNodeCpntLocatorSettings old;
        old.SetOwner(this);
        if (!s.SerializeObject(old, ""))
            return false;
        m_mLocal = old.m_mOffset;
    }
    if (v >= 3)
        for (bool& lock : m_abLockRotation)
            if (!s.SerializeBool(lock, ""))
                return false;
    return true;
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntPhysicVolume::~qCEntityCpntPhysicVolume()
{
    DestroyBody();
}

void qCEntityCpntPhysicVolume::DestroyBody()
{
    if (!m_pBody)
        return;
    qIDynamicBody* body = m_pBody;
    // Cleared before the world is called, so code that comes back to this component during the
    // destruction finds no body.
    m_pBody = nullptr;
    if (qIPhysicWorld* world = body->GetWorld())
        world->DestroyDynamicPrimitive(body);
}

// Needs a body, an entity and settings, none of which it tests; OnActivate has checked them by the
// time it calls.
void qCEntityCpntPhysicVolume::PlaceBody()
{
    const qCEntityCpntPhysicVolumeSettings* settings = GetVolumeSettings();
    qCMatrix4 entity;
    entity.SetRotationFromQuaternion(m_pEntity->GetRotation());
    entity.SetTranslation(m_pEntity->GetPosition());
    qCMatrix4 placed;
    // LastUpdate undoes this product with the inverse of m_mLocal, so the operand order has to
    // match there. Without rotation or scale, an entity at (10,0,0) with an offset of (0,1,0) puts
    // the body at (10,1,0).
    placed.SetProduct(entity, settings->m_mLocal);
    qCVec3 scale;
    // Normalizing a copy yields the axis lengths as the scale and leaves the placed matrix as it
    // is for SetTransform.
    qCMatrix4 axes = placed;
    axes.NormalizeAxesUnchecked(scale);
    m_pBody->SetTransform(placed);
    m_pBody->SetScale(scale);
}

void qCEntityCpntPhysicVolume::OnActivate()
{
    const qCEntityCpntPhysicVolumeSettings* settings = GetVolumeSettings();
    qIPhysicWorld* world = m_pEntity ? FindPhysicWorld(m_pEntity->GetScene()) : nullptr;
    if (!settings || !world)
        return;
    m_pBody = world->CreateDynamicPrimitive(settings->m_oFilter, settings->m_fMass, settings->m_oShape);
    if (!m_pBody)
        return;
    SetPhysicOwner(*m_pBody, static_cast<qIEntityCpnt*>(this), s_pMetaClass);
    m_pBody->SetFriction(settings->m_fFriction);
    m_pBody->SetRestitution(settings->m_fRestitution);
    m_pBody->SetDamping(settings->m_fLinearDamping, settings->m_fAngularDamping);
    // The settings store locks while the body takes freedoms, so each flag is inverted. Locks of
    // true, false, true leave rotation about Y only.
    m_pBody->SetAngularFactor(!settings->m_abLockRotation[0], !settings->m_abLockRotation[1],
                              !settings->m_abLockRotation[2]);
    if (settings->m_bStartAsleep)
        m_pBody->Deactivate();
    // The body is placed before it is made active, so it does not start simulating away from the
    // entity.
    PlaceBody();
    if (!m_pBody->IsActive())
        m_pBody->SetActive(true);
    Listen(true);
    // Registers for the last phase only if that has not been done already. m_bLastJoined records
    // that it was done here, so OnDeactivate takes back no registration made elsewhere.
    if (!IsPhaseRegistered(EntityPhase_Last))
    {
        RegisterLastUpdate(kLastPriority);
        m_bLastJoined = true;
    }
}

void qCEntityCpntPhysicVolume::OnDeactivate()
{
    if (m_bLastJoined)
    {
        if (IsPhaseRegistered(EntityPhase_Last))
            UnregisterLastUpdate(kLastPriority);
        m_bLastJoined = false;
    }
    if (m_pEntity)
        Listen(false);
    DestroyBody();
}

void qCEntityCpntPhysicVolume::Listen(bool on)
{
    // The delegates are built the same way for adding and removing, from the same method and
    // object, so the removal can find the entry that was added.
    const auto impulse = qCEntity::ImpulseListener::FromMember<&qCEntityCpntPhysicVolume::_OnImpulse>(this);
    const auto enabled = qCEntity::BoolListener::FromMember<&qCEntityCpntPhysicVolume::_OnEnabled>(this);
    if (on)
    {
        m_pEntity->m_vImpulseListeners.Append(impulse);
        m_pEntity->m_vEnabledListeners.Append(enabled);
        return;
    }
    RemoveFirstDelegate(m_pEntity->m_vImpulseListeners, impulse);
    RemoveFirstDelegate(m_pEntity->m_vEnabledListeners, enabled);
}

void qCEntityCpntPhysicVolume::_OnImpulse(const qCVec3& impulse, const qCVec3& point)
{
    // The impulse is applied at an offset from the body's position, not at a point: a hit at
    // (0,3,0) on a body at (0,2,0) passes (0,1,0).
    if (m_pBody)
        m_pBody->ApplyImpulse(impulse, point - m_pBody->GetPosition());
}

void qCEntityCpntPhysicVolume::_OnEnabled(bool enabled)
{
    // Skips the call when the body is already in the wanted state.
    if (m_pBody && m_pBody->IsActive() != enabled)
        m_pBody->SetActive(enabled);
}

void qCEntityCpntPhysicVolume::LastUpdate(const qSTime&)
{
    const qCEntityCpntPhysicVolumeSettings* settings = GetVolumeSettings();
    if (!m_pBody || !settings || !m_pEntity)
        return;
    qCMatrix4 body;
    m_pBody->GetTransform(body);
    qCMatrix4 inverseLocal;
    // An offset with no inverse, such as one with a zero scale, is left out, and the entity then
    // takes the body's own pose.
    if (!inverseLocal.Invert(settings->m_mLocal))
        inverseLocal = qCMatrix4::Identity;
    qCMatrix4 entity;
    entity.SetProduct(body, inverseLocal);
    qCVec3 scale;
    // The rotation below is read from the rows, which must have unit length first. The scale found
    // here is not used further.
    entity.NormalizeAxesUnchecked(scale);
    qCQuaternion rotation;
    rotation.SetFromRotationRows(entity.GetRow(0), entity.GetRow(1), entity.GetRow(2));
    m_pEntity->SetPosition(entity.GetTranslation(), "CpntPhysicVolume::PostUpdate");
    m_pEntity->SetRotation(rotation);
}

qCBox3 qCEntityCpntPhysicVolume::GetLocalBounds() const
{
    const qCEntityCpntPhysicVolumeSettings* settings = GetVolumeSettings();
    if (!m_pBody || !settings)
        return qCBox3();
    const qCExtentUnion& e = settings->m_oShape;
    qCVec3 half;
    switch (e.m_uKind)
    {
    case qEExtentKind_Box:
        half = e.m_v3BoxHalfSize;
        break;
    case qEExtentKind_Sphere:
        half = qCVec3(e.m_fSphereRadius, e.m_fSphereRadius, e.m_fSphereRadius);
        break;
    case qEExtentKind_Cylinder:
        half = qCVec3(e.m_fCylinderRadius, e.m_fCylinderHalfHeight, e.m_fCylinderRadius);
        break;
    default:
        // Handles capsules and any kind not listed above. The capsule's height excludes its round
        // ends, so a height of 2 and a radius of 0.5 give a half height of 1.5.
        half = qCVec3(e.m_fCapsuleRadius, e.m_fCapsuleHeight * 0.5f + e.m_fCapsuleRadius, e.m_fCapsuleRadius);
        break;
    }
    qCBox3 box(qCVec3(-half.m_fX, -half.m_fY, -half.m_fZ), half);
    // Starts from the empty box so that the result spans only the shape's box after m_mLocal, in
    // the entity's space.
    qCBox3 out = qCBox3::Empty;
    out.ExtendByTransformed(settings->m_mLocal, box);
    return out;
}

void qCEntityCpntPhysicVolume::SetFilter(const qCPhysicFilter& filter)
{
    if (!m_pBody)
        return;
    const qCPhysicFilter& current = m_pBody->GetFilter();
    // Only group and mask are compared. The filter's first value is ignored here and passed on as
    // -1 below.
    if (current.m_uGroup == filter.m_uGroup && current.m_uMask == filter.m_uMask)
        return;
    const bool active = m_pBody->IsActive();
    // An active body is taken out while its filter changes and put back afterwards, so it enters
    // the simulation again under the new group and mask.
    if (active)
        m_pBody->SetActive(false);
    m_pBody->SetFilter(qCPhysicFilter(-1, filter.m_uGroup, filter.m_uMask));
    if (active)
        m_pBody->SetActive(true);
}

void qCEntityCpntPhysicVolume::SetGroupBit(u32 bit, bool on)
{
    // Shifting a 64-bit value by 64 or more is undefined, so larger bit numbers are ignored.
    if (!m_pBody || bit >= 64)
        return;
    qCPhysicFilter f = m_pBody->GetFilter();
    // Works on a copy, which SetFilter compares with the body's filter. Turning on bit 1 of group
    // 5 gives 7; turning it on again changes nothing and SetFilter returns early.
    f.m_uGroup = on ? f.m_uGroup | (u64(1) << bit) : f.m_uGroup & ~(u64(1) << bit);
    SetFilter(f);
}

void qCEntityCpntPhysicVolume::SetMaskBit(u32 bit, bool on)
{
    if (!m_pBody || bit >= 64)
        return;
    qCPhysicFilter f = m_pBody->GetFilter();
    // The one is widened before the shift, since bits from 32 up would not fit a 32-bit value.
    // Clearing bit 2 of mask 7 gives 3.
    f.m_uMask = on ? f.m_uMask | (u64(1) << bit) : f.m_uMask & ~(u64(1) << bit);
    SetFilter(f);
}

void qCEntityCpntPhysicVolume::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    if (!renderer || !m_pBody || !IsActive())
        return;
    // Either switch is enough: the global physics flag or the debug flag in this component's own
    // settings.
    if (!qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId) && !(m_pSettings && m_pSettings->m_bDebugDraw))
        return;
    qSImDrawParams params = qSImDrawParams::GetDefault();
    params.m_oColor = qSPhysicFlags::GetInstance().GetMaskColour(m_pBody->GetFilter().m_uGroup);
    params.m_oColor.m_fA = 0.25f;
    qCMatrix4 body;
    // The casts below rely on GetKind naming the body's real type, so each case has to use the
    // interface of its own kind.
    m_pBody->GetTransform(body);
    // The body's own shape where the simulation holds it.
    switch (m_pBody->GetKind())
    {
    case qSPhysicObjectKind::DynamicBox:
    {
        const qCVec3 h = static_cast<const qIDynamicBox*>(m_pBody)->GetHalfExtents();
        renderer->DrawBox(qCBox3(qCVec3(-h.m_fX, -h.m_fY, -h.m_fZ), h), body, params);
        break;
    }
    case qSPhysicObjectKind::DynamicCapsule:
    {
        const auto* capsule = static_cast<const qIDynamicCapsule*>(m_pBody);
        params.m_m4Transform = body;
        renderer->DrawCapsule(capsule->GetRadius(), capsule->GetHeight(), params);
        break;
    }
    case qSPhysicObjectKind::DynamicCylinder:
    {
        const auto* cylinder = static_cast<const qIDynamicCylinder*>(m_pBody);
        const f32 h = cylinder->GetHalfHeight();
        params.m_m4Transform = body;
        // The cylinder is described around its own origin, from h to -h along its axis, and params
        // carries the body's transform.
        renderer->DrawCylinder(qSImCylinder(qCVec3(0.0f, 0.0f, 0.0f), cylinder->GetRadius(), h, -h, true, 16, 4), params);
        break;
    }
    case qSPhysicObjectKind::DynamicSphere:
    {
        qSImSphere sphere;
        // A sphere looks the same in every orientation, so only the body's translation is used.
        // The squared radius is a separate field and has to be set along with the radius.
        sphere.m_v3Centre = body.GetTranslation();
        sphere.m_fRadius = static_cast<const qIDynamicSphere*>(m_pBody)->GetRadius();
        sphere.m_fRadiusSq = sphere.m_fRadius * sphere.m_fRadius;
        renderer->DrawSphere(sphere, params);
        break;
    }
    default:
        break;
    }
}
