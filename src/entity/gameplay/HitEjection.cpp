/*
 * Gives freshly spawned entities an impulse whose strength depends on where they stand relative to
 * a locator. The settings own the spawner pickers and read two stored layouts. The component
 * resolves those pickers to spawners in ResolveLinks, adds its listener to them in OnActivate and
 * takes it off in OnDeactivate; a reported entity goes through _OnEntitySpawned to
 * ComputeEjection. Deactivation has to come before UnresolveLinks, which empties the spawner list
 * that OnDeactivate walks.
 */
#include "entity/gameplay/HitEjection.h"

#include "entity/Entity.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr f32 kEjectionTiny = 1e-7f;
// Compared with a squared length, so it amounts to a distance of about 0.0017.
constexpr f32 kEjectionSmall = 3e-6f;

void FillHitEjectionSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Hit Ejection Computer"_qs);
    metaClass->SetVersion(qCEntityCpntHitEjectionSettings::kVersionMajor,
                          qCEntityCpntHitEjectionSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntHitEjectionSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillHitEjectionSettings)
Q_META_CLASS_REGISTER(qCEntityCpntHitEjection, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

qCEntityCpntHitEjectionSettings::qCEntityCpntHitEjectionSettings()
    : m_oAxialSpeedValuePicker(this, qCEntityValueUnion(100.0f), false)
    , m_oRadialSpeedValuePicker(this, qCEntityValueUnion(100.0f), false)
    , m_oRadiusValuePicker(this, qCEntityValueUnion(1.0f), false)
{
    m_oLocator.SetOwner(this);
}

qCEntityCpntHitEjectionSettings::~qCEntityCpntHitEjectionSettings()
{
    // The list owns its pickers, so a picker may be in it only once and in no other settings'
    // list.
    for (qCEntityCpntPicker* picker : m_vpSpawnerCpnts)
        delete picker;
}

bool qCEntityCpntHitEjectionSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor < 1)
    {
        // Minor 0 has this locator in front of the current one; it must be read to reach the
        // fields behind it.
        qCEntity3dLocatorSettings dropped;
        if (!s.SerializeObject(dropped, ""))
            return false;
    }
    if (!s.SerializeObject(m_oLocator, "") || !s.SerializeObject(m_oAxialSpeedValuePicker, ""))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oRadialSpeedValuePicker, ""))
        return false;
    if (!s.SerializeObject(m_oRadiusValuePicker, "") || !s.SerializeFloat(m_fSpeedScale, ""))
        return false;
    if (minor < 1)
    {
        // Minor 0 ends with this float, so the spawner list is left as it is.
        f32 dropped = 0.0f;
        return s.SerializeFloat(dropped, "");
    }
    // Loading replaces the list, so the pickers held so far are freed before SerializeVector
    // refills it. A saving or releasing pass still works on the present entries.
    if (!s.IsSaving() && !s.IsReleasing())
    {
        for (qCEntityCpntPicker* picker : m_vpSpawnerCpnts)
            delete picker;
        m_vpSpawnerCpnts.Clear();
    }
    // The result is held back until the list has been cleaned up, so even a load that failed
    // part-way leaves no nulls or duplicates for the destructor.
    const bool ok = SerializeVector(s, m_vpSpawnerCpnts);
    if (!s.IsSaving())
    {
        // Nulls, and a picker named twice or already taken by other settings (each owner frees
        // its own), are not kept.
        while (m_vpSpawnerCpnts.Remove(nullptr))
            ;
        // The index moves on only when an entry is kept, because a removal puts another entry in
        // its place. With the nulls gone, A, A, B becomes A, B: the second A matches index 0 and
        // is dropped, then B is kept.
        for (u32 i = 0; i < m_vpSpawnerCpnts.GetCount();)
        {
            bool seen = m_vpSpawnerCpnts[i]->m_pOwner && m_vpSpawnerCpnts[i]->m_pOwner != this;
            for (u32 j = 0; j < i && !seen; ++j)
                seen = m_vpSpawnerCpnts[j] == m_vpSpawnerCpnts[i];
            if (seen)
                m_vpSpawnerCpnts.RemoveAt(i);
            else
                m_vpSpawnerCpnts[i++]->m_pOwner = this;
        }
    }
    SetUpSpawnerPickers();
    return ok;
}

const qIMetaClass* qCEntityCpntHitEjectionSettings::GetCpntMetaClass() const
{
    return qCEntityCpntHitEjection::s_pMetaClass;
}

void qCEntityCpntHitEjectionSettings::AddSpawnerPicker(qCEntityCpntPicker* picker)
{
    // Null is ignored here because SetUpSpawnerPickers and the destructor rely on a list without
    // nulls.
    if (!picker)
        return;
    m_vpSpawnerCpnts.Append(picker);
    SetUpSpawnerPickers();
}

void qCEntityCpntHitEjectionSettings::SetUpSpawnerPickers()
{
    for (qCEntityCpntPicker* picker : m_vpSpawnerCpnts)
    {
        picker->m_pOwner = this;
        picker->m_pRequiredClass = qCEntityCpntEntitySpawner::s_pMetaClass;
    }
}

void qCEntityCpntHitEjectionSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oLocator.AcquireValueResources();
    for (qCEntityCpntValuePicker* picker : {&m_oAxialSpeedValuePicker, &m_oRadialSpeedValuePicker, &m_oRadiusValuePicker})
        picker->AcquireValueResources();
    // Repeated here because the list is public and may hold pickers that did not come through
    // AddSpawnerPicker or Serialize.
    SetUpSpawnerPickers();
}

void qCEntityCpntHitEjectionSettings::UnloadResources()
{
    // Undoes LoadResources in reverse: the value pickers, the locator, then the base class.
    for (qCEntityCpntValuePicker* picker : {&m_oAxialSpeedValuePicker, &m_oRadialSpeedValuePicker, &m_oRadiusValuePicker})
        picker->ReleaseValueResources();
    m_oLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntHitEjection::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntHitEjectionSettings*>(m_pSettings);
    if (!settings)
        return;
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
    m_oAxialSpeed.Bind(m_pEntity, settings->m_oAxialSpeedValuePicker);
    m_oRadialSpeed.Bind(m_pEntity, settings->m_oRadialSpeedValuePicker);
    m_oRadius.Bind(m_pEntity, settings->m_oRadiusValuePicker);
    // Cleared first, so resolving again does not add a second set of slots.
    m_vpSpawners.Clear();
    for (const qCEntityCpntPicker* picker : settings->m_vpSpawnerCpnts)
        m_vpSpawners.Append(picker->PickOfType(m_pEntity, qCEntityCpntEntitySpawner::s_pMetaClass));
}

void qCEntityCpntHitEjection::UnresolveLinks()
{
    m_vpSpawners.Clear();
    m_oLocator.Unbind();
    m_oAxialSpeed.Unbind();
    m_oRadialSpeed.Unbind();
    m_oRadius.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntHitEjection::OnActivate()
{
    for (qIEntityCpnt* cpnt : m_vpSpawners)
        if (cpnt)
            static_cast<qCEntityCpntEntitySpawner*>(cpnt)->m_vSpawnedListeners.Append(
                qCEntityCpntEntitySpawner::SpawnedListener::FromMember<&qCEntityCpntHitEjection::_OnEntitySpawned>(this));
}

void qCEntityCpntHitEjection::OnDeactivate()
{
    // Remove needs a delegate made from the same method and object as in OnActivate, or the
    // spawner would go on calling this component.
    for (qIEntityCpnt* cpnt : m_vpSpawners)
        if (cpnt)
            static_cast<qCEntityCpntEntitySpawner*>(cpnt)->m_vSpawnedListeners.Remove(
                qCEntityCpntEntitySpawner::SpawnedListener::FromMember<&qCEntityCpntHitEjection::_OnEntitySpawned>(this));
}

// Adds two speeds that fade separately: the axial one with the distance from the axis line, the
// radial one with the distance from the origin. With a z axis, radius 10, both speeds 100, scale 1
// and an entity at (3, 0, 4) from the origin, the distance is 5 and the axis is 3 away. That gives
// axial 70 and radial 50 along (0.6, 0, 0.8), so the velocity is (30, 0, 110).
bool qCEntityCpntHitEjection::ComputeEjection(const qCVec3& position, qCVec3& velocity, qCVec3& origin) const
{
    const auto* settings = static_cast<const qCEntityCpntHitEjectionSettings*>(m_pSettings);
    if (!settings || !m_oLocator.IsBound())
        return false;
    qCMatrix4 m;
    m_oLocator.ComputeMatrix(m, true);
    const qCVec3 axis = m.GetRow(2);
    origin = m.GetTranslation();
    const f32 radius = m_oRadius.GetFloat();
    // Both fades divide by the radius. On this return origin is already written but velocity is
    // not.
    if (radius <= kEjectionTiny)
        return false;
    const f32 scale = settings->m_fSpeedScale;
    qCVec3 direction = position - origin;
    f32 distance = 0.0f;
    f32 angle = 0.0f;
    // Too close to the origin there is no usable direction, so distance and angle stay 0 and the
    // axis stands in: both speeds then apply in full along it.
    if (direction.GetSquaredNorm() > kEjectionSmall)
    {
        distance = direction.GetNorm();
        direction = direction * (1.0f / distance);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
        // the clamp prevents that.
        angle = std::acos(std::clamp(axis.Dot(direction), -1.0f, 1.0f));
    }
    else
        direction = axis;
    // The sine times the distance is how far the entity is from the axis line. An entity on that
    // line keeps the full axial speed however far out it is, even beyond the radius.
    const f32 axial = (1.0f - std::min(1.0f, std::sin(angle) * distance / radius)) * m_oAxialSpeed.GetFloat() * scale;
    // The min stops the fade at zero; past the radius the speed would otherwise turn negative and
    // pull the entity inwards.
    const f32 radial = (1.0f - std::min(1.0f, distance / radius)) * m_oRadialSpeed.GetFloat() * scale;
    velocity = axis * axial + direction * radial;
    return true;
}

void qCEntityCpntHitEjection::_OnEntitySpawned(qCEntity* spawned)
{
    if (!spawned)
        return;
    qCVec3 velocity;
    qCVec3 origin;
    // An entity outside both fades still gets an impulse, with zero velocity.
    if (ComputeEjection(spawned->GetPosition(), velocity, origin))
        spawned->NotifyImpulse(velocity, origin);
}

void qCEntityCpntHitEjection::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    if (!renderer || !m_pSettings || !m_pSettings->m_bDebugDraw || !m_oLocator.IsBound())
        return;
    qCMatrix4 m;
    m_oLocator.ComputeMatrix(m, true);
    const qSImDrawParams white(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->DrawAxes(m, 1.0f, 0.3f, white);
    const f32 radius = m_oRadius.GetFloat();
    renderer->DrawSphere(qSImSphere(m.GetTranslation(), 0.1f, 0.1f * 0.1f, 16, 8), white);
    // This sphere is the reach of the radial speed. The axial speed reaches as far as a cylinder
    // of the same radius around the axis, which is not drawn.
    renderer->DrawSphere(qSImSphere(m.GetTranslation(), radius, radius * radius, 16, 8), white);
}
