/*
 * Keeps an authored transform in the base class and, in the two derived classes, a current one
 * beside it that is copied from it at set moments. The dynamic class lets the world setters change
 * the current transform alone, and its scene and game hooks undo such changes. The mesh class
 * pushes its current transform to the geometry component's node.
 */
#include "game_objects/PosRotGo.h"

#include "game_objects/GoCptGeometry.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "render/scenegraph/SceneGraph.h"

namespace
{
void FillPosRotGo(qIMetaClass* meta)
{
    // SetVersion is called on qCMetaClass, hence the cast from the interface.
    static_cast<qCMetaClass*>(meta)->SetVersion(qCPosRotGo::kVersionMajor, qCPosRotGo::kVersionMinor);
    meta->SetLabel("Static position-rotation"_qs);
}
void FillDynPosRotGo(qIMetaClass* meta) { meta->SetLabel("Dynamic position-rotation"_qs); }
void FillPosRotSolidGo(qIMetaClass* meta) { meta->SetLabel("Engine pos+rot+mesh"_qs); }
} // namespace

Q_META_CLASS_REGISTER(qCPosRotGo, qCGameObject, MetaClassOption_Abstract, &FillPosRotGo)
Q_META_CLASS_REGISTER(qCDynPosRotGo, qCPosRotGo, MetaClassOption_Abstract, &FillDynPosRotGo)
Q_META_CLASS_REGISTER(qCPosRotSolidGO, qCPosRotGo, MetaClassOption_Abstract, &FillPosRotSolidGo)

bool qCPosRotGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    // The leading :: is needed: inside the class, the member Serialize hides the free function
    // that streams a quaternion.
    return s.SerializeFloat(m_v3Position.m_fX, nullptr) && s.SerializeFloat(m_v3Position.m_fY, nullptr) &&
           s.SerializeFloat(m_v3Position.m_fZ, nullptr) && ::Serialize(s, m_qRotation);
}

bool qCPosRotGo::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qCGameObject::UpgradeClassInfo(record))
        return true;
    return RenameLoadedClass(record, "qCPosRotGO"_qs, "qCPosRotGo"_qs);
}

qCVec3 qCPosRotGo::LocalToWorld(const qCVec3& p) const
{
    // Rotation comes first, so the position itself is not rotated. With no rotation and position
    // (10, 0, 0), the point (1, 0, 0) becomes (11, 0, 0). The current transform of a derived class
    // plays no part.
    return m_qRotation.Rotate(p) + m_v3Position;
}

bool qCDynPosRotGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s))
        return false;
    // Saving leaves the current transform alone, so an object moved in play stays where it is.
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
    // Reset before the base class leaves the scene, so its exit code already sees the authored
    // transform; on entering, the order is reversed.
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
    ResetCurrentTransform();
    qCPosRotGo::OnGameStop();
}

qCPosRotSolidGO::qCPosRotSolidGO() : m_pGeometryCpnt(new qCGoCptGeometry)
{
    // The component exists from construction on, so the other methods use the pointer without a
    // null test.
    AddComponent(m_pGeometryCpnt, "Main Mesh"_qs, true);
}

bool qCPosRotSolidGO::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && s.SerializeObject(*m_pGeometryCpnt, nullptr);
}

void qCPosRotSolidGO::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // The current position must be set before the sync, which reads it. The rotation reaches the
    // node in GameUpdate.
    m_v3CurrentPosition = GetPosition();
    m_qCurrentRotation = GetRotation();
    SyncNodePosition();
}

void qCPosRotSolidGO::GameUpdate(const qSTime& time)
{
    qCPosRotGo::GameUpdate(time);
    SyncNodePosition();
    SyncNodeRotation();
}

void qCPosRotSolidGO::SetPosition(const qCVec3& position)
{
    qCPosRotGo::SetPosition(position);
    m_v3CurrentPosition = position;
    SyncNodePosition();
}

void qCPosRotSolidGO::SyncNodePosition()
{
    // A node that appears later gets its place from the next GameUpdate, which syncs every time.
    if (qCBasic3dGraphNode* node = m_pGeometryCpnt->GetNode())
        node->SetTranslation(m_v3CurrentPosition);
}

void qCPosRotSolidGO::SyncNodeRotation()
{
    if (qCBasic3dGraphNode* node = m_pGeometryCpnt->GetNode())
        node->SetRotation(m_qCurrentRotation);
}

void SetWorldRotationEuler(qCGameObject& object, const qCVec3& angles)
{
    qCQuaternion rotation;
    rotation.SetFromEuler(angles);
    // For a qCDynPosRotGo this changes the current rotation only, so the next reset discards it.
    object.SetWorldRotation(rotation);
}
