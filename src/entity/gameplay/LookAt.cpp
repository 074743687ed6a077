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
    UpdateHeading(time.m_fElapsed);
}

void qCEntityCpntLookAt::UpdateHeading(f32 dt)
{
    if (!m_pEntity)
        return;
    qCVec3 direction = m_oDirection.GetValue().GetVec3();
    if (m_oUsePosition.GetValue().GetBool())
        direction = m_oPosition.GetValue().GetVec3() - m_pEntity->GetPosition();
    if (!m_bStop && direction.m_fX * direction.m_fX + direction.m_fZ * direction.m_fZ > 1e-6f)
        m_oHeading.m_fTarget = std::atan2(direction.m_fX, direction.m_fZ);
    const bool instant = m_oInstant.GetValue().GetBool();
    if (instant)
    {
        m_oHeading.m_fCurrent = m_oHeading.m_fTarget;
        m_oHeading.m_fSpeed = 0.0f;
    }
    else
        m_oHeading.Update(dt);
    const f32 heading = m_oHeading.m_fCurrent;
    const f32 remaining = std::fabs(WrapAngleOnce(m_oHeading.m_fTarget - heading));
    const qCQuaternion rotation(0.0f, std::sin(heading * 0.5f), 0.0f, std::cos(heading * 0.5f));
    m_pEntity->SetRotation(rotation);
    PublishEntityValue(m_vHeadingListeners, qCEntityValueUnionArg(heading));
    PublishEntityValue(m_vTargetHeadingListeners, qCEntityValueUnionArg(m_oHeading.m_fTarget));
    PublishEntityValue(m_vRemainingListeners, qCEntityValueUnionArg(remaining));
    PublishEntityValue(m_vReachedListeners, qCEntityValueUnionArg(instant || remaining < 0.01f));
    PublishEntityValue(m_vForwardListeners, qCEntityValueUnionArg(rotation.Rotate(qCVec3(0.0f, 0.0f, 1.0f))));
}
