#include "game_objects/PosRotGo.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

Q_META_CLASS_REGISTER(qCPosRotGo, qCGameObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCDynPosRotGo, qCPosRotGo, MetaClassOption_Abstract, nullptr)

bool qCPosRotGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    return s.SerializeFloat(m_v3Position.m_fX, "x") && s.SerializeFloat(m_v3Position.m_fY, "y") &&
           s.SerializeFloat(m_v3Position.m_fZ, "z") && s.SerializeFloat(m_qRotation.m_fX, "x") &&
           s.SerializeFloat(m_qRotation.m_fY, "y") && s.SerializeFloat(m_qRotation.m_fZ, "z") &&
           s.SerializeFloat(m_qRotation.m_fW, "w");
}

bool qCPosRotGo::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (RenameLoadedClass(record, "qCPosRotGO"_qs, "qCPosRotGo"_qs))
        return true;
    return qCGameObject::UpgradeClassInfo(record);
}

bool qCDynPosRotGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s))
        return false;
    if (!s.IsSaving())
        ResetCurrentTransform();
    return true;
}

void qCDynPosRotGo::ResetCurrentTransform()
{
    m_v3CurrentPosition = GetPosition();
    m_qCurrentRotation = GetRotation();
}

void qCDynPosRotGo::SetPosition(const qCVec3& position)
{
    qCPosRotGo::SetPosition(position);
    m_v3CurrentPosition = position;
}

void qCDynPosRotGo::SetRotation(const qCQuaternion& rotation)
{
    qCPosRotGo::SetRotation(rotation);
    m_qCurrentRotation = rotation;
}

void qCDynPosRotGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    ResetCurrentTransform();
}

void qCDynPosRotGo::OnExitScene()
{
    ResetCurrentTransform();
    qCPosRotGo::OnExitScene();
}

void qCDynPosRotGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    ResetCurrentTransform();
}

void qCDynPosRotGo::OnGameStop()
{
    qCPosRotGo::OnGameStop();
    ResetCurrentTransform();
}
