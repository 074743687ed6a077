#include "world/StaticMeshGo.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/scenegraph/SceneGraph.h"

namespace
{
void FillStaticMesh(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCStaticMeshGO::kVersionMajor, qCStaticMeshGO::kVersionMinor);
    meta->SetLabel("Static mesh"_qs);
    Q_META_ATTRIBUTE(meta, qCStaticMeshGO, m_bSaveRuntimePosition, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCStaticMeshGO, m_bSaveRuntimeOrientation, NextMemberId());
}

bool SerializeMeshFloats(qISerializer& s, f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeFloat(values[i], nullptr))
            return false;
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCStaticMeshGO, qCGameObject, MetaClassOption_NoCopy, &FillStaticMesh)

qCStaticMeshGO::qCStaticMeshGO()
{
    AddComponent(&m_oGeometry, "Geometry"_qs);
}

qCStaticMeshGO::~qCStaticMeshGO()
{
    RemoveComponent(&m_oGeometry);
}

void qCStaticMeshGO::PushToNode()
{
    if (qCBasic3dGraphNode* node = m_oGeometry.GetNode())
    {
        node->SetTranslation(m_v3WorldPosition);
        node->SetRotation(m_qWorldRotation);
    }
}

void qCStaticMeshGO::OnEnterScene()
{
    m_v3WorldPosition = m_v3Position;
    m_qWorldRotation = m_qRotation;
    qCGameObject::OnEnterScene();
    PushToNode();
}

void qCStaticMeshGO::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    SetWorldPosition(position);
}

void qCStaticMeshGO::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    SetWorldRotation(rotation);
}

void qCStaticMeshGO::SetWorldPosition(const qCVec3& position)
{
    m_v3WorldPosition = position;
    PushToNode();
}

void qCStaticMeshGO::SetWorldRotation(const qCQuaternion& rotation)
{
    m_qWorldRotation = rotation;
    PushToNode();
}

void qCStaticMeshGO::GetDebugBox(qCOBox3& out) const
{
    out.m_b3Box = m_oGeometry.GetGeometryBox();
    if (qI3dObject::IsEmptyBox(out.m_b3Box))
        out.m_b3Box = qCBox3(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f);
    out.m_m4Transform.SetTranslation(m_v3WorldPosition);
}

bool qCStaticMeshGO::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    qCGeometryRef legacyGeometry;
    if (!legacyGeometry.Serialize(s))
        return false;
    if (!s.IsFullObjects())
        return true;
    f32 rotation[4] = {m_qRotation.m_fX, m_qRotation.m_fY, m_qRotation.m_fZ, m_qRotation.m_fW};
    if (!SerializeMeshFloats(s, &m_v3Position.m_fX, 1) || !SerializeMeshFloats(s, &m_v3Position.m_fY, 1) ||
        !SerializeMeshFloats(s, &m_v3Position.m_fZ, 1) || !SerializeMeshFloats(s, rotation, 4))
        return false;
    m_qRotation = qCQuaternion(rotation[0], rotation[1], rotation[2], rotation[3]);
    f32 legacyScale[3] = {1.0f, 1.0f, 1.0f};
    f32 legacyFloats[2] = {0.0f, 0.0f};
    qCTString<qChar> legacyText;
    bool legacyLit = true;
    if (!saving && v <= 10)
    {
        bool dropped = false;
        qCResourceRef texture;
        if ((v >= 1 && !SerializeMeshFloats(s, legacyScale, 3)) || (v >= 2 && !s.SerializeBool(dropped, nullptr)) ||
            (v >= 3 && !texture.Serialize(s)) || (v >= 4 && !texture.Serialize(s)) ||
            (v >= 5 && !SerializeMeshFloats(s, legacyFloats, 2)) || (v >= 6 && !s.SerializeString(legacyText, nullptr)) ||
            (v >= 7 && !s.SerializeBool(legacyLit, nullptr)))
            return false;
    }
    bool acceptsDecals = false;
    if (!saving && v >= 8 && v <= 12 && !s.SerializeBool(acceptsDecals, nullptr))
        return false;
    if ((saving || v >= 9) && !s.SerializeObject(m_oGeometry, "m_oGeometry"))
        return false;
    if (!saving && v >= 8 && v <= 12)
        m_oGeometry.SetGraphicFlag(acceptsDecals);
    if (!saving && v <= 8)
    {
        m_oGeometry.m_sLabel = legacyText;
        m_oGeometry.SetScale(qCVec3(legacyScale[0], legacyScale[1], legacyScale[2]));
        m_oGeometry.m_oGeometry = legacyGeometry;
        if (!legacyLit)
        {
            m_oGeometry.SetNodeFlag40(true);
            m_oGeometry.ClearNodeFlag10();
            m_oGeometry.ClearNodeFlag20();
        }
    }
    if ((saving || v >= 10) && (!s.SerializeBool(m_bSaveRuntimePosition, "m_bSaveRuntimePosition") ||
                                !s.SerializeBool(m_bSaveRuntimeOrientation, "m_bSaveRuntimeOrientation")))
        return false;
    if ((saving || v >= 12) && !s.SerializeUInt(m_uIgnoredByMerge, "m_bIgnoredByMerge"))
        return false;
    return true;
}
