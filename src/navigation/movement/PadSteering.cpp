/*
 * Turns a pad vector into a steering vector, once per step while the component is active. The
 * settings load three value pickers and two zone limits; resolving the links binds the pickers to
 * the entity, so that a step can read the pad and both speeds from them. StepUpdate first gets a
 * speed from the pad's deflection, then the steering from that speed and the entity's velocity,
 * and publishes it. The result stays in m_v3Steering, which the debug arrow also reads.
 */
#include "navigation/movement/PadSteering.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillPadSteeringSettings(qIMetaClass* meta)
{
    using C = qCEntityCpntPadSteeringSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Pad Steering"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Move"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntPadSteeringSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPadSteeringSettings)
Q_META_CLASS_REGISTER(qCEntityCpntPadSteering, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntPadSteeringSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Layout by minor version: before 2 the fast speed alone; 2 the fast speed and a bool; 3 slow
    // speed, pad input, fast speed and three floats. Fields that a file lacks keep their defaults,
    // so a minor 1 file steers with zones 0.3 and 0.9.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor >= 3 && (!s.SerializeObject(m_oSlowSpeed, nullptr) || !s.SerializeObject(m_oPadInput, nullptr)))
        return false;
    if (!s.SerializeObject(m_oFastSpeed, nullptr))
        return false;
    if (minor == 2)
    {
        // Read only to consume the stored value; nothing keeps it.
        bool dropped = false;
        if (!s.SerializeBool(dropped, nullptr))
            return false;
    }
    return minor < 3 || (s.SerializeFloat(m_fReserved, nullptr) && s.SerializeFloat(m_fDeadZone, nullptr) &&
                         s.SerializeFloat(m_fFullZone, nullptr));
}

const qIMetaClass* qCEntityCpntPadSteeringSettings::GetCpntMetaClass() const
{
    return qCEntityCpntPadSteering::s_pMetaClass;
}

void qCEntityCpntPadSteeringSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oPadInput.AcquireValueResources();
    m_oSlowSpeed.AcquireValueResources();
    m_oFastSpeed.AcquireValueResources();
}

void qCEntityCpntPadSteeringSettings::UnloadResources()
{
    // The values are released before the base part unloads, the reverse of LoadResources.
    m_oPadInput.ReleaseValueResources();
    m_oSlowSpeed.ReleaseValueResources();
    m_oFastSpeed.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntPadSteering::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const qCEntityCpntPadSteeringSettings* settings = Settings())
    {
        m_oPadInputRt.Bind(m_pEntity, settings->m_oPadInput);
        m_oSlowSpeedRt.Bind(m_pEntity, settings->m_oSlowSpeed);
        m_oFastSpeedRt.Bind(m_pEntity, settings->m_oFastSpeed);
    }
}

void qCEntityCpntPadSteering::UnresolveLinks()
{
    m_oPadInputRt.Unbind();
    m_oSlowSpeedRt.Unbind();
    m_oFastSpeedRt.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntPadSteering::GetValueListeners(u32 valueId)
{
    if (valueId == kSteeringValueId)
        return &m_vpSteeringListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntPadSteering::OnActivate()
{
    // The phase check keeps a repeated activation from registering twice; OnDeactivate has the
    // matching one.
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntPadSteering::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
}

f32 qCEntityCpntPadSteering::ComputeSpeed(const qCVec3& pad, f32 slow, f32 fast) const
{
    const qCEntityCpntPadSteeringSettings* settings = Settings();
    // Without settings the zones fall back to the same 0.3 and 0.9 that the settings default to.
    const f32 dead = settings ? settings->m_fDeadZone : 0.3f;
    const f32 full = settings ? settings->m_fFullZone : 0.9f;
    const f32 range = full - dead;
    // Guards the division below. With the full zone at or under the dead zone, or a NaN limit,
    // every deflection gives the fast speed.
    if (!(range > 1e-7f))
        return fast;
    // With zones 0.3 and 0.9, a deflection of 0.6 gives t = 0.5; between speeds 2 and 5 that is
    // 3.5. Only x and z count.
    const f32 t = (std::sqrt(pad.m_fX * pad.m_fX + pad.m_fZ * pad.m_fZ) - dead) / range;
    const f32 g = t <= 0.0f ? 0.0f : std::min(1.0f, t);
    return (1.0f - g) * slow + g * fast;
}

qCVec3 qCEntityCpntPadSteering::ComputeSteering(const qCVec3& pad, f32 speed, const qCVec3& velocity)
{
    qCVec3 desired(0.0f, 0.0f, 0.0f);
    qCVec3 direction = pad;
    // A pad that can't be normalized leaves desired at zero, so the steering only opposes the
    // current velocity.
    if (direction.Normalize())
        desired = qCVec3(direction.m_fX * speed, 0.0f, direction.m_fZ * speed);
    qCVec3 steering(desired.m_fX - velocity.m_fX, 0.0f, desired.m_fZ - velocity.m_fZ);
    // Dividing by the speed makes the result relative: pad (0, 0, 1) at speed 5 with velocity (3,
    // 0, 0) gives (-0.6, 0, 1). Near zero speed the division is skipped and the plain difference
    // is returned.
    if (speed > 1e-7f)
    {
        steering.m_fX *= 1.0f / speed;
        steering.m_fZ *= 1.0f / speed;
    }
    return steering;
}

void qCEntityCpntPadSteering::StepUpdate(const qSTime&)
{
    if (!m_pEntity)
        return;
    const qCVec3 pad = m_oPadInputRt.GetValue().GetVec3();
    const f32 speed = ComputeSpeed(pad, m_oSlowSpeedRt.GetFloat(), m_oFastSpeedRt.GetFloat());
    m_v3Steering = ComputeSteering(pad, speed, m_pEntity->GetVelocity());
    PublishEntityValue(m_vpSteeringListeners, qCEntityValueUnionArg(m_v3Steering));
}

void qCEntityCpntPadSteering::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCEntityCpntPadSteeringSettings* settings = Settings();
    if (!renderer || !m_pEntity || !settings || !settings->m_bDebugDraw)
        return;
    const qCVec3 pos = m_pEntity->GetPosition();
    qSImDrawParams params;
    params.m_oColor = qCColor(0.5f, 0.0f, 0.0f, 1.0f);
    renderer->DrawArrow(pos, pos + m_v3Steering, 0.3f, params);
}
