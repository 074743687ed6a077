#include "entity/Entity3dLocator.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpnt3dNode.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillPositionOverride(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityLocatorPositionOverride::None, "None", nullptr},
        {qSEntityLocatorPositionOverride::WorldPositionValue, "World Position Value", nullptr},
        {qSEntityLocatorPositionOverride::WorldDecalValue, "World Decal Value", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityLocatorPositionOverride", "Entity Locator Position Override", kValues, 3);
}

void FillOrientationOverride(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityLocatorOrientationOverride::None, "None", nullptr},
        {qSEntityLocatorOrientationOverride::LocatorOrientation, "Locator Orientation", nullptr},
        {qSEntityLocatorOrientationOverride::WorldAtValue, "World At Value", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityLocatorOrientationOverride", "Entity Locator Orientation Override", kValues, 3);
}

void FillScaleOverride(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityLocatorScaleOverride::None, "None", nullptr},
        {qSEntityLocatorScaleOverride::ScaleValue, "Scale Value", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityLocatorScaleOverride", "Entity Locator Scale Override", kValues, 2);
}

template <class T>
void FillVersioned(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
}

void FillNodeLocator(qIMetaClass* meta)
{
    FillVersioned<qCEntity3dNodeCpntLocatorSettings>(meta, "Graphic object locator");
}
void FillTransformPicker(qIMetaClass* meta)
{
    FillVersioned<qCEntity3dTransformPicker>(meta, "Entity 3D transform");
}
void FillLocator(qIMetaClass* meta)
{
    FillVersioned<qCEntity3dLocatorSettings>(meta, "Entity 3d Locator");
}

// At least 0.005 away from zero, keeping the sign (0 gives +0.005).
f32 AwayFromZero(f32 scale)
{
    constexpr f32 kMin = 0.005f;
    if (std::fabs(scale) < kMin)
        return scale < 0.0f ? -kMin : kMin;
    return scale;
}

void ScaleRow(qCMatrix4& m, u32 row, f32 factor)
{
    m.SetRow(row, m.GetRow(row) * factor);
}

void EulerOfRows(const qCMatrix4& m, qCVec3& angles)
{
    qCMatrix4 rotation = m;
    qCQuaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    if (rotation.NormalizeAxes2())
        q.SetFromRotationRows(rotation.GetRow(0), rotation.GetRow(1), rotation.GetRow(2));
    q.GetEuler(angles);
}
} // namespace

Q_META_ENUM_REGISTER(qSEntityLocatorPositionOverride::EType, &FillPositionOverride)
Q_META_ENUM_REGISTER(qSEntityLocatorOrientationOverride::EType, &FillOrientationOverride)
Q_META_ENUM_REGISTER(qSEntityLocatorScaleOverride::EType, &FillScaleOverride)
Q_META_CLASS_REGISTER(qCEntity3dNodeCpntLocatorSettings, qISerializable, MetaClassOption_None, &FillNodeLocator)
Q_META_CLASS_REGISTER(qCEntity3dTransformPicker, qISerializable, MetaClassOption_None, &FillTransformPicker)
Q_META_CLASS_REGISTER(qCEntity3dLocatorSettings, qISerializable, MetaClassOption_None, &FillLocator)

// ---------------------------------------------------------------------------------------------
// qCEntity3dNodeCpntLocatorSettings

bool qCEntity3dNodeCpntLocatorSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !s.SerializeObject(m_oCpnt, "") || !s.SerializeString(m_sNodeName, ""))
        return false;
    f32* values = m_mOffset.GetData();
    for (u32 i = 0; i < 16; ++i)
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor == 1)
    {
        bool dropped = false;
        return s.SerializeBool(dropped, "");
    }
    return true;
}

bool qCEntity3dNodeCpntLocatorSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qISerializable::UpgradeClassInfo(record))
        return true;
    static const char* const kFormerNames[] = {"qCAnimaticMeshLocator", "qC3dGraphicObjectCpntLocator",
                                               "qCEntity3dNodeLocator"};
    for (const char* former : kFormerNames)
        if (qCTStringRef<qChar>(record.m_sFileName) == qCTStringRef<qChar>(former))
        {
            record.m_sFileName.Assign("qCEntity3dNodeCpntLocatorSettings"_qs);
            record.m_uFileId = kTypeId;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// qCEntity3dTransformPicker

qCEntity3dTransformPicker::qCEntity3dTransformPicker()
{
    for (u32 i = ScaleX; i < ValueCount; ++i)
        m_aoValues[i].m_oDefault.SetFloat(1.0f);
}

bool qCEntity3dTransformPicker::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    for (u32 i = PositionX; i <= RotationZ; ++i)
        if (!s.SerializeObject(m_aoValues[i], ""))
            return false;
    if ((saving || minor >= 3) && !s.SerializeBool(m_bUniformScale, ""))
        return false;
    if (saving || minor >= 2)
        for (u32 i = ScaleX; i < ValueCount; ++i)
            if (!s.SerializeObject(m_aoValues[i], ""))
                return false;
    if (!saving && minor <= 1)
        for (u32 i = 0; i < 4; ++i)
        {
            qCEntityCpntValuePicker dropped;
            if (!s.SerializeObject(dropped, ""))
                return false;
        }
    return true;
}

void qCEntity3dTransformPicker::SetOwner(qIEntityCpntSettings* owner)
{
    m_pOwner = owner;
    for (qCEntityCpntValuePicker& value : m_aoValues)
        value.SetOwner(owner);
}

void qCEntity3dTransformPicker::AcquireValueResources()
{
    for (qCEntityCpntValuePicker& value : m_aoValues)
        value.AcquireValueResources();
}

void qCEntity3dTransformPicker::ReleaseValueResources()
{
    for (qCEntityCpntValuePicker& value : m_aoValues)
        value.ReleaseValueResources();
}

void qCEntity3dTransformPicker::AddPositionDefault(const qCVec3& offset)
{
    const f32 add[3] = {offset.m_fX, offset.m_fY, offset.m_fZ};
    for (u32 i = 0; i < 3; ++i)
        m_aoValues[PositionX + i].m_oDefault.SetFloat(GetDefault(EValue(PositionX + i)) + add[i]);
}

void qCEntity3dTransformPicker::MultiplyScaleDefault(const qCVec3& scale)
{
    m_aoValues[ScaleX].m_oDefault.SetFloat(GetDefault(ScaleX) * scale.m_fX);
    if (m_bUniformScale)
        return;
    m_aoValues[ScaleY].m_oDefault.SetFloat(GetDefault(ScaleY) * scale.m_fY);
    m_aoValues[ScaleZ].m_oDefault.SetFloat(GetDefault(ScaleZ) * scale.m_fZ);
}

void qCEntity3dTransformPicker::SetPositionRotationFromMatrix(const qCMatrix4& m)
{
    const qCVec3 t = m.GetTranslation();
    qCVec3 angles;
    EulerOfRows(m, angles);
    const f32 values[6] = {t.m_fX, t.m_fY, t.m_fZ, angles.m_fX, angles.m_fY, angles.m_fZ};
    for (u32 i = 0; i < 6; ++i)
        m_aoValues[i].m_oDefault.SetFloat(values[i]);
}

void qCEntity3dTransformPicker::SetFromMatrix(const qCMatrix4& m)
{
    SetPositionRotationFromMatrix(m);
    const qCVec3 scale = m.GetAxisLengths();
    m_bUniformScale = false;
    m_aoValues[ScaleX].m_oDefault.SetFloat(scale.m_fX);
    m_aoValues[ScaleY].m_oDefault.SetFloat(scale.m_fY);
    m_aoValues[ScaleZ].m_oDefault.SetFloat(scale.m_fZ);
}

// ---------------------------------------------------------------------------------------------
// qCEntity3dLocatorSettings

qCEntity3dLocatorSettings::qCEntity3dLocatorSettings()
{
    m_oPositionValue.m_oDefault.SetVec3(0.0f, 0.0f, 0.0f);
    m_oOrientationValue.m_oDefault.SetVec3(0.0f, 0.0f, 1.0f);
    m_oScaleValue.m_oDefault.SetFloat(1.0f);
}

bool qCEntity3dLocatorSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !s.SerializeObject(m_oPositionNode, ""))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    u32 oldMode = 0;
    if (!saving && minor <= 2)
    {
        // The older mode: 0 to 2 are the position overrides.
        if (!s.SerializeUInt(oldMode, ""))
            return false;
        m_ePositionOverride = oldMode <= 2 ? qSEntityLocatorPositionOverride::EType(oldMode)
                                           : qSEntityLocatorPositionOverride::None;
    }
    else if (!SerializeBoundedWord(s, m_ePositionOverride, 2, false, "locator: override"))
        return false;
    if (!s.SerializeObject(m_oPositionValue, "") || !SerializeBoundedWord(s, m_eOrientationOverride, 2, false, "locator: override") ||
        !s.SerializeObject(m_oOrientationNode, "") || !s.SerializeObject(m_oOrientationValue, "") ||
        !SerializeBoundedWord(s, m_eScaleOverride, 1, false, "locator: override") || !s.SerializeObject(m_oScaleValue, ""))
        return false;
    if (saving || minor >= 1)
    {
        if (!s.SerializeObject(m_oOffset, ""))
            return false;
    }
    else
        m_oOffset.SetPositionRotationFromMatrix(m_oPositionNode.m_mOffset);
    if (saving)
        return true;
    if (minor <= 2 && oldMode == 3)
        m_oOffset.AddPositionDefault(m_oPositionValue.m_oDefault.GetVec3());
    if (minor <= 4 && m_eScaleOverride == qSEntityLocatorScaleOverride::ScaleValue)
    {
        const f32 scale = m_oScaleValue.m_oDefault.GetFloat();
        m_oOffset.MultiplyScaleDefault(qCVec3(scale, scale, scale));
        m_oScaleValue.m_oDefault.SetFloat(1.0f);
    }
    return true;
}

void qCEntity3dLocatorSettings::SetOwner(qIEntityCpntSettings* owner)
{
    m_pOwner = owner;
    m_oPositionNode.SetOwner(owner);
    m_oOrientationNode.SetOwner(owner);
    m_oPositionValue.SetOwner(owner);
    m_oOrientationValue.SetOwner(owner);
    m_oScaleValue.SetOwner(owner);
    m_oOffset.SetOwner(owner);
}

void qCEntity3dLocatorSettings::AcquireValueResources()
{
    m_oPositionValue.AcquireValueResources();
    m_oOrientationValue.AcquireValueResources();
    m_oScaleValue.AcquireValueResources();
    m_oOffset.AcquireValueResources();
}

void qCEntity3dLocatorSettings::ReleaseValueResources()
{
    m_oPositionValue.ReleaseValueResources();
    m_oOrientationValue.ReleaseValueResources();
    m_oScaleValue.ReleaseValueResources();
    m_oOffset.ReleaseValueResources();
}

void qCEntity3dLocatorSettings::SetFromNodeLocatorSettings(const qCEntity3dNodeCpntLocatorSettings& old)
{
    m_oPositionNode.m_oCpnt.m_oMainId = old.m_oCpnt.m_oMainId;
    m_oPositionNode.m_oCpnt.m_oAlternativeId = old.m_oCpnt.m_oAlternativeId;
    m_oPositionNode.m_sNodeName = old.m_sNodeName;
    m_oPositionNode.m_mOffset = old.m_mOffset;
    m_oOffset.SetPositionRotationFromMatrix(old.m_mOffset);
}

// ---------------------------------------------------------------------------------------------
// Nodes

void qSEntity3dNodeLocatorRt::Resolve(qCEntity* entity, const qCEntity3dNodeCpntLocatorSettings& settings)
{
    Clear();
    if (!entity)
        return;
    m_pNode = &entity->GetNode();
    auto* cpnt = static_cast<qCEntityCpnt3dNode*>(settings.m_oCpnt.PickOfType(entity, qCEntityCpnt3dNode::s_pMetaClass));
    if (!cpnt)
        return;
    m_pNode = &cpnt->GetNode();
    cpnt->FindPartAndBone(*this, settings.m_sNodeName);
}

void qSEntity3dNodeLocatorRt::ComputeAttachMatrix(qCMatrix4& out) const
{
    out.SetIdentity();
    if (m_pPart)
        m_pPart->GetLocalMatrix(out);
    qCMatrix4 bone;
    if (HasBone() && m_pCpnt && m_pCpnt->GetBoneMatrix(m_iBone, bone))
        out.SetProduct(bone, out);
}

void qSEntity3dNodeLocatorRt::ComputeWorldMatrix(const qCEntity* entity, qCMatrix4& out) const
{
    out.SetIdentity();
    // Bringing a node up to date only refreshes its cached world matrix.
    qI3dGraphNode* node = m_pNode ? m_pNode : entity ? &const_cast<qCEntity*>(entity)->GetNode() : nullptr;
    if (!node)
        return;
    node->UpdateTransformNow();
    out = node->GetWorldMatrix();
    if (!m_pPart && !HasBone())
        return;
    qCMatrix4 attach;
    ComputeAttachMatrix(attach);
    out.SetProduct(out, attach);
}

// ---------------------------------------------------------------------------------------------
// qCEntity3dTransformListener

void qCEntity3dTransformListener::Bind(qCEntity* entity, const qCEntity3dTransformPicker& picker)
{
    Unbind();
    m_pSettings = &picker;
    m_pEntity = entity;
    for (u32 i = 0; i < qCEntity3dTransformPicker::ValueCount; ++i)
        m_aoValues[i].Bind(entity, picker.m_aoValues[i]);
    if (!entity)
        return;
    entity->m_vEnteredSceneListeners.Append(
        qCEntity::EntityListener::FromMember<&qCEntity3dTransformListener::_OnEnterScene>(this));
    // Bound to an entity already in its scene (a locator moved to another entity at run time):
    // the offset holds from now on, not from the next entry.
    if (entity->IsInScene())
        _OnEnterScene(entity);
}

void qCEntity3dTransformListener::Unbind()
{
    for (qCEntityCpntValuePickerRt& value : m_aoValues)
    {
        value.SetChangeCallback({});
        value.Unbind();
    }
    if (m_pEntity)
    {
        m_pEntity->m_vEnteredSceneListeners.Remove(
            qCEntity::EntityListener::FromMember<&qCEntity3dTransformListener::_OnEnterScene>(this));
        // Unbound while in the scene: the entity must not call a listener that may be gone.
        m_pEntity->m_oLeftSceneListeners.RemoveMember<&qCEntity3dTransformListener::_OnLeaveScene>(this);
    }
    m_pEntity = nullptr;
    m_pSettings = nullptr;
}

void qCEntity3dTransformListener::_OnEnterScene(qCEntity* entity)
{
    // Once only, however often this is called for one entry.
    entity->m_oLeftSceneListeners.RemoveMember<&qCEntity3dTransformListener::_OnLeaveScene>(this);
    entity->m_oLeftSceneListeners.ConnectMember<&qCEntity3dTransformListener::_OnLeaveScene>(this);
    SetValueCallbacks(true);
    Rebuild();
}

void qCEntity3dTransformListener::_OnLeaveScene(qCEntity*)
{
    SetValueCallbacks(false);
}

void qCEntity3dTransformListener::SetValueCallbacks(bool set)
{
    const qCEntityCpntValuePickerRt::ChangeCallback callback =
        set ? qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntity3dTransformListener::_OnValueChanged>(this)
            : qCEntityCpntValuePickerRt::ChangeCallback();
    for (qCEntityCpntValuePickerRt& value : m_aoValues)
        value.SetChangeCallback(callback);
}

void qCEntity3dTransformListener::_OnValueChanged(const qCEntityValueUnion&)
{
    Rebuild();
    m_oCallback(m_mMatrix);
}

void qCEntity3dTransformListener::Rebuild()
{
    using P = qCEntity3dTransformPicker;
    m_mMatrix.SetIdentity();
    m_mMatrix.SetRotationEuler(qCVec3(m_aoValues[P::RotationX].GetFloat(), m_aoValues[P::RotationY].GetFloat(),
                                      m_aoValues[P::RotationZ].GetFloat()));
    m_mMatrix.SetTranslation(qCVec3(m_aoValues[P::PositionX].GetFloat(), m_aoValues[P::PositionY].GetFloat(),
                                    m_aoValues[P::PositionZ].GetFloat()));
    const bool uniform = !m_pSettings || m_pSettings->m_bUniformScale;
    for (u32 row = 0; row < 3; ++row)
        ScaleRow(m_mMatrix, row, AwayFromZero(m_aoValues[uniform ? P::ScaleX : P::ScaleX + row].GetFloat()));
}

// ---------------------------------------------------------------------------------------------
// qCEntity3dLocator

void qCEntity3dLocator::Bind(qCEntity* entity, const qCEntity3dLocatorSettings& settings)
{
    Unbind();
    m_pSettings = &settings;
    m_pEntity = entity;
    m_oPositionNode.Resolve(entity, settings.m_oPositionNode);
    m_oPositionValue.Bind(entity, settings.m_oPositionValue);
    m_oOrientationNode.Resolve(entity, settings.m_oOrientationNode);
    m_oOrientationValue.Bind(entity, settings.m_oOrientationValue);
    m_oScaleValue.Bind(entity, settings.m_oScaleValue);
    m_oOffset.Bind(entity, settings.m_oOffset);
}

void qCEntity3dLocator::Unbind()
{
    m_oPositionNode.Clear();
    m_oOrientationNode.Clear();
    m_oPositionValue.Unbind();
    m_oOrientationValue.Unbind();
    m_oScaleValue.Unbind();
    m_oOffset.Unbind();
    m_pSettings = nullptr;
    m_pEntity = nullptr;
}

void qCEntity3dLocator::ComputePosition(qCVec3& out) const
{
    qCMatrix4 m;
    m_oPositionNode.ComputeWorldMatrix(m_pEntity, m);
    const auto mode = m_pSettings ? m_pSettings->m_ePositionOverride : qSEntityLocatorPositionOverride::None;
    qCVec3 base = m.GetTranslation();
    if (mode == qSEntityLocatorPositionOverride::WorldPositionValue)
        base = m_oPositionValue.GetValue().GetVec3();
    else if (mode == qSEntityLocatorPositionOverride::WorldDecalValue)
        base += m_oPositionValue.GetValue().GetVec3();
    const qCVec3 t = m_oOffset.GetMatrix().GetTranslation();
    out = base + m.GetRow(0) * t.m_fX + m.GetRow(1) * t.m_fY + m.GetRow(2) * t.m_fZ;
}

void qCEntity3dLocator::ComputeMatrix(qCMatrix4& out, bool applyOffset) const
{
    m_oPositionNode.ComputeWorldMatrix(m_pEntity, out);
    if (!m_pSettings)
        return;
    switch (m_pSettings->m_eOrientationOverride)
    {
    case qSEntityLocatorOrientationOverride::LocatorOrientation:
    {
        qCMatrix4 node;
        m_oOrientationNode.ComputeWorldMatrix(m_pEntity, node);
        qCQuaternion q(0.0f, 0.0f, 0.0f, 1.0f);
        if (node.NormalizeAxes2())
            q.SetFromRotationRows(node.GetRow(0), node.GetRow(1), node.GetRow(2));
        out.SetRotationFromQuaternion(q);
        break;
    }
    case qSEntityLocatorOrientationOverride::WorldAtValue:
    {
        qCVec3 direction = m_oOrientationValue.GetValue().GetVec3();
        if (!direction.Normalize())
            direction = qCVec3(0.0f, 0.0f, 1.0f);
        qCVec3 right, up;
        if (std::fabs(direction.m_fY) < 0.999f)
        {
            right = qCVec3(0.0f, 1.0f, 0.0f).Cross(direction);
            right.Normalize();
            up = direction.Cross(right);
        }
        else
        {
            // Nearly vertical: the node's own x axis, projected across d, stays the right axis.
            up = direction.Cross(out.GetRow(0));
            up.Normalize();
            right = up.Cross(direction);
        }
        out.SetRow(0, right);
        out.SetRow(1, up);
        out.SetRow(2, direction);
        break;
    }
    default: break;
    }
    if (m_pSettings->m_ePositionOverride == qSEntityLocatorPositionOverride::WorldPositionValue)
        out.SetTranslation(m_oPositionValue.GetValue().GetVec3());
    else if (m_pSettings->m_ePositionOverride == qSEntityLocatorPositionOverride::WorldDecalValue)
        out.SetTranslation(out.GetTranslation() + m_oPositionValue.GetValue().GetVec3());
    // The picked scale replaces the node's own (the axes are normalised first), it does not
    // multiply it; degenerate axes keep the matrix as it is.
    if (m_pSettings->m_eScaleOverride == qSEntityLocatorScaleOverride::ScaleValue && out.NormalizeAxes2())
    {
        const f32 scale = std::max(m_oScaleValue.GetFloat(), 0.01f);
        for (u32 row = 0; row < 3; ++row)
            ScaleRow(out, row, scale);
    }
    if (applyOffset)
        out.SetProduct(out, m_oOffset.GetMatrix());
}

void qCEntity3dLocator::ComputeRelativeMatrix(qCMatrix4& out, const qCMatrix4& reference) const
{
    qCMatrix4 world;
    ComputeMatrix(world, true);
    qCMatrix4 inverse;
    if (!inverse.Invert(reference))
    {
        out = world;
        return;
    }
    out.SetProduct(inverse, world);
}
