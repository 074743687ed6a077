/*
 * Steers an entity's yaw towards a point or along a direction. Resolving binds the four value
 * pickers and lends the steering settings to the heading, and activation starts the heading from
 * the entity's present yaw. Each step first picks a target heading, then moves the current heading
 * towards it, writes the rotation and publishes the results. Angles are in radians, with 0 along
 * +Z and positive towards +X.
 */
#include "entity/gameplay/LookAt.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Quaternion.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillLookAtSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Look At"_qs);
    metaClass->SetVersion(qCEntityCpntLookAtSettings::kVersionMajor, qCEntityCpntLookAtSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Move"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntLookAtSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillLookAtSettings)
Q_META_CLASS_REGISTER(qCEntityCpntLookAt, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntLookAtSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oPositionPicker, "") || !s.SerializeObject(m_oUsePositionPicker, "") ||
        !s.SerializeObject(m_oDirectionPicker, ""))
        return false;
    // Minor 0 layouts have no instant picker: there the steering settings directly follow the
    // direction picker.
    if (minor >= 1 && !s.SerializeObject(m_oInstantPicker, ""))
        return false;
    return s.SerializeObject(m_oSteering, "");
}

const qIMetaClass* qCEntityCpntLookAtSettings::GetCpntMetaClass() const
{
    return qCEntityCpntLookAt::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntLookAt::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntLookAtSettings*>(m_pSettings);
    if (!settings)
        return;
    // The heading keeps a pointer into the settings, not a copy, so they must stay alive until
    // UnresolveLinks clears it.
    m_oHeading.m_pSettings = &settings->m_oSteering;
    m_oDirection.Bind(m_pEntity, settings->m_oDirectionPicker);
    m_oPosition.Bind(m_pEntity, settings->m_oPositionPicker);
    m_oUsePosition.Bind(m_pEntity, settings->m_oUsePositionPicker);
    m_oInstant.Bind(m_pEntity, settings->m_oInstantPicker);
}

void qCEntityCpntLookAt::UnresolveLinks()
{
    m_oDirection.Unbind();
    m_oPosition.Unbind();
    m_oUsePosition.Unbind();
    m_oInstant.Unbind();
    m_oHeading.m_pSettings = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntLookAt::GetValueListeners(u32 valueId)
{
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    switch (valueId)
    {
    case kHeadingValueId:
        return &m_vHeadingListeners;
    case kTargetHeadingValueId:
        return &m_vTargetHeadingListeners;
    case kRemainingValueId:
        return &m_vRemainingListeners;
    case kReachedValueId:
        return &m_vReachedListeners;
    case kForwardValueId:
        return &m_vForwardListeners;
    default:
        return nullptr;
    }
}

void qCEntityCpntLookAt::OnActivate()
{
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
    m_bStop = false;
    // Current and target both start at the entity's own yaw with no speed, so it holds its heading
    // until a usable target is found.
    const f32 yaw = m_pEntity ? WrapAngle(m_pEntity->GetRotation().GetYaw()) : 0.0f;
    m_oHeading.m_fCurrent = yaw;
    m_oHeading.m_fTarget = yaw;
    m_oHeading.m_fSpeed = 0.0f;
}

void qCEntityCpntLookAt::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
}

void qCEntityCpntLookAt::StepUpdate(const qSTime& time)
{
    // The target comes first, so a point that moved is already followed in the same step.
    UpdateTargetHeading();
    UpdateHeading(time);
}

// Without a position to look at and without an entity, out is returned unchanged.
qCVec3& qCEntityCpntLookAt::GetLookAtPosition(qCVec3& out) const
{
    if (IsLookingAtPosition())
        out = m_oPosition.GetValue().GetVec3();
    else if (m_pEntity)
        out = m_pEntity->GetPosition();
    return out;
}

bool qCEntityCpntLookAt::IsLookingAtPosition() const
{
    return m_oUsePosition.GetValue().GetBool();
}

void qCEntityCpntLookAt::UpdateTargetHeading()
{
    // Stopping freezes the target only. UpdateHeading still runs, so a turn under way continues to
    // the last target.
    if (!m_pEntity || m_bStop)
        return;
    f32 dx = 0.0f, dz = 0.0f;
    if (IsLookingAtPosition())
    {
        qCVec3 p;
        GetLookAtPosition(p);
        const qCVec3 e = m_pEntity->GetPosition();
        dx = p.m_fX - e.m_fX;
        dz = p.m_fZ - e.m_fZ;
    }
    else
    {
        const qCVec3 d = m_oDirection.GetValue().GetVec3();
        dx = d.m_fX;
        dz = d.m_fZ;
    }
    // Compares the squared length, so offsets of up to 0.001 keep the former target instead of
    // taking a heading from noise. Written as a negated test, it also rejects NaN.
    if (!(dx * dx + dz * dz > 1e-6f))
        return;
    constexpr f32 kHalfPi = 1.5707964f;
    // The argument order (dx, dz) measures from +Z: an offset of (1, 1) gives about 0.785 and (1,
    // -1) about 2.356. With dz near zero, the sign of dx alone picks a quarter turn to either
    // side.
    m_oHeading.m_fTarget = std::fabs(dz) < 1e-6f ? (dx >= 0.0f ? kHalfPi : -kHalfPi) : WrapAngle(std::atan2(dx, dz));
}

void qCEntityCpntLookAt::UpdateHeading(const qSTime& time)
{
    if (!m_pEntity)
        return;
    constexpr f32 kPi = 3.1415927f;
    constexpr f32 kTwoPi = 6.2831855f;
    f32 angle = m_oHeading.m_fTarget;
    if (m_oInstant.GetValue().GetBool())
    {
        // The heading is read back after the reset, so what is published and applied is what the
        // steering really holds.
        m_oHeading.Reset(angle);
        angle = m_oHeading.m_fCurrent;
        PublishEntityValue(m_vHeadingListeners, qCEntityValueUnionArg(angle));
        PublishEntityValue(m_vTargetHeadingListeners, qCEntityValueUnionArg(angle));
        PublishEntityValue(m_vRemainingListeners, qCEntityValueUnionArg(0.0f));
        PublishEntityValue(m_vReachedListeners, qCEntityValueUnionArg(true));
    }
    else
    {
        angle = m_oHeading.Update(time.m_fElapsed);
        const f32 target = m_oHeading.m_fTarget;
        // For a target of 3.0 and a heading of -3.0 the plain difference is 6.0, which becomes
        // about 0.283 the short way. This relies on both angles lying within one turn of each
        // other.
        f32 remaining = std::fabs(target - angle);
        // The short way across the seam.
        if (remaining >= kPi)
            remaining = kTwoPi - remaining;
        PublishEntityValue(m_vHeadingListeners, qCEntityValueUnionArg(angle));
        PublishEntityValue(m_vTargetHeadingListeners, qCEntityValueUnionArg(target));
        PublishEntityValue(m_vRemainingListeners, qCEntityValueUnionArg(remaining));
        // Arrival means less than 0.01 radians left, a little over half a degree.
        PublishEntityValue(m_vReachedListeners, qCEntityValueUnionArg(remaining < 0.01f));
    }
    // A pure turn about Y, built from the half angle. It replaces the whole rotation, so any pitch
    // or roll the entity had is lost.
    const qCQuaternion q(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
    m_pEntity->SetRotation(q);
    // The quaternion's rotated Z axis. As X and Z of q are zero, it comes to (sin angle, 0, cos
    // angle): a heading of a quarter turn has Y and W near 0.707 and gives (1, 0, 0).
    const qCVec3 forward(2.0f * (q.m_fW * q.m_fY + q.m_fZ * q.m_fX), 2.0f * (q.m_fZ * q.m_fY - q.m_fW * q.m_fX),
                         1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY));
    // Sent after SetRotation, so its listeners find the entity already turned, while those of the
    // heading values above run before the turn.
    PublishEntityValue(m_vForwardListeners, qCEntityValueUnionArg(forward));
}
