#include "game/level_mechanics/TkPnjController.h"

#include "entity/Entity.h"
#include "game/player/TkPlayerValues.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

namespace
{
void FillPnjControllerSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Pnj controller"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntPnjControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPnjControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPnjController, qIEntityCpnt, MetaClassOption_None, nullptr)

const qIMetaClass* qCTkEntityCpntPnjControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPnjController::s_pMetaClass;
}

qCVec3 qCTkEntityCpntPnjController::Facing(const qCQuaternion& q)
{
    return qCVec3(2.0f * (q.m_fX * q.m_fZ + q.m_fY * q.m_fW), 2.0f * (q.m_fY * q.m_fZ - q.m_fX * q.m_fW),
                  1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY));
}

qCEntityValueListeners* qCTkEntityCpntPnjController::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kSpeedValueId: return &m_vSpeedListeners;
    case kTargetPositionValueId: return &m_vTargetPositionListeners;
    case kTargetDirectionValueId: return &m_vTargetDirectionListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntPnjController::OnActivate()
{
    TkPublish(m_vSpeedListeners, TkFloatValue(5.0f));
    if (!m_pEntity)
        return;
    SetTargetPosition(m_pEntity->GetPosition());
    SetTargetDirection(Facing(m_pEntity->GetRotation()));
}

void qCTkEntityCpntPnjController::SetSpeed(f32 speed)
{
    m_fSpeed = speed;
    TkPublish(m_vSpeedListeners, TkFloatValue(speed));
}

void qCTkEntityCpntPnjController::SetTargetPosition(const qCVec3& position)
{
    TkPublish(m_vTargetPositionListeners, qCEntityValueUnion(position));
}

void qCTkEntityCpntPnjController::SetTargetDirection(const qCVec3& direction)
{
    m_v3TargetDirection = qCVec3(direction.m_fX, 0.0f, direction.m_fZ);
    TkPublish(m_vTargetDirectionListeners, qCEntityValueUnion(m_v3TargetDirection));
}
