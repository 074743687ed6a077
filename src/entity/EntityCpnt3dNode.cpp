/*
 * Keeps a scene graph node placed under a picked parent, the entity's node or the scene root, and
 * publishes its world position and directions. ResolveLinks finds the parent and binds the offset,
 * locator and visibility sources; BindPersistentData then hangs the node, so it must run after it.
 * Activation computes the matrix, publishes and enables the node. From then on an offset change or
 * the post-update phase repeats the computing and publishing, while visibility and entity changes
 * touch the enabled state alone.
 */
#include "entity/EntityCpnt3dNode.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <cmath>

template <>
struct qSTEnumLast<qSEntityCpnt3dNodeAttachMode::EType>
{
    // Has to name the highest mode, so a mode added after WorldAttach must be put here too.
    static constexpr u32 kValue = qSEntityCpnt3dNodeAttachMode::WorldAttach;
};

namespace
{
void FillAttachMode(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityCpnt3dNodeAttachMode::LocalAttach, "Local attach", nullptr},
        {qSEntityCpnt3dNodeAttachMode::WorldAttach, "World attach", nullptr},
    };
    // The count is passed by hand and must grow with the table.
    FillEnumMetaClass(meta, "qSEntityCpnt3dNodeAttachMode", "Entity 3D node attach mode", kValues, 2);
}

void FillNodeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity 3d Node"_qs);
    metaClass->SetVersion(qCEntityCpnt3dNodeSettings::kVersionMajor, qCEntityCpnt3dNodeSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}

using BoolListener = qCTDelegate<void(bool)>;
using Self = qCEntityCpnt3dNode;

// Appending and removing both build the delegate here, so Remove is given the same function and
// object that Append was.
const BoolListener EnabledListener(Self* cpnt)
{
    return BoolListener::FromMember<&Self::_OnEntityEnabled>(cpnt);
}
} // namespace

Q_META_ENUM_REGISTER(qSEntityCpnt3dNodeAttachMode::EType, &FillAttachMode)
Q_META_CLASS_REGISTER(qCEntityCpnt3dNodeSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillNodeSettings)
Q_META_CLASS_REGISTER(qCEntityCpnt3dNode, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// qCEntityCpnt3dNodeSettings

qCEntityCpnt3dNodeSettings::qCEntityCpnt3dNodeSettings()
{
    m_oParent.SetOwner(this);
    m_oParent.m_oCpnt.m_pRequiredClass = qCEntityCpnt3dNode::s_pMetaClass;
    m_oOffset.SetOwner(this);
    m_oLocator.SetOwner(this);
    m_oVisibility.m_oDefault.SetBool(true);
    m_oVisibility.SetOwner(this);
}

bool qCEntityCpnt3dNodeSettings::UpgradeRecordedPlainParent(qSClassInfoUpgrade& record)
{
    return ReplaceLoadedClass(record, qCTString<qChar>("qIEntityCpntSettings"_qs),
                              qCTString<qChar>("qCEntityCpnt3dNodeSettings"_qs), false);
}

// The order of the fields is the saved format. The attach mode is read from minor version 1 on and
// the every-frame flag from 3 on: a record of minor 2 gives the mode and the four objects and
// leaves the flag as constructed.
bool qCEntityCpnt3dNodeSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || minor >= 1) && !SerializeEnum(s, m_eAttachMode))
        return false;
    if (!s.SerializeObject(m_oParent, "") || !s.SerializeObject(m_oOffset, "") || !s.SerializeObject(m_oLocator, "") ||
        !s.SerializeObject(m_oVisibility, ""))
        return false;
    if (saving || minor >= 3)
        return s.SerializeBool(m_bUpdateEveryFrame, "");
    return true;
}

const qIMetaClass* qCEntityCpnt3dNodeSettings::GetCpntMetaClass() const
{
    return qCEntityCpnt3dNode::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// qCEntityCpnt3dNode: links and binding

const qCEntityCpnt3dNodeSettings* qCEntityCpnt3dNode::GetNodeSettings() const
{
    return static_cast<const qCEntityCpnt3dNodeSettings*>(m_pSettings);
}

bool qCEntityCpnt3dNode::IsWorldAttach() const
{
    const qCEntityCpnt3dNodeSettings* settings = GetNodeSettings();
    return settings && settings->m_eAttachMode == qSEntityCpnt3dNodeAttachMode::WorldAttach;
}

void qCEntityCpnt3dNode::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpnt3dNodeSettings* settings = GetNodeSettings();
    if (!settings)
        return;
    m_oParentRef.Resolve(m_pEntity, settings->m_oParent);
    // Catches only a direct pick of itself. A longer loop, where the parent hangs somewhere below
    // this node, is refused by AddChild in BindPersistentData.
    if (m_oParentRef.m_pCpnt == this || m_oParentRef.m_pNode == &m_oNode)
    {
        // A node cannot hang under itself: the entity's node is the parent.
        qLogError("3D node component '%s': it is picked as its own parent; the entity's node is used",
                  settings->GetName().GetNameString().CStr());
        m_oParentRef.Clear();
        if (m_pEntity)
            m_oParentRef.m_pNode = &m_pEntity->GetNode();
    }
    m_oOffset.Bind(m_pEntity, settings->m_oOffset);
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
    m_oVisibility.Bind(m_pEntity, settings->m_oVisibility);
}

void qCEntityCpnt3dNode::UnresolveLinks()
{
    m_oParentRef.Clear();
    m_oOffset.Unbind();
    m_oLocator.Unbind();
    m_oVisibility.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpnt3dNode::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Hung while disabled; OnActivate enables it once its matrix is computed.
    m_oNode.SetEnabled(false);
    qCSceneGraph* graph = m_pEntity ? FindSceneGraph(m_pEntity->GetScene()) : nullptr;
    m_pSceneRoot = graph ? &graph->GetRoot() : nullptr;
    qI3dGraphNode* parent = IsWorldAttach() ? m_pSceneRoot : m_oParentRef.m_pNode;
    // World attach gets no such fallback: the locator's matrix is set as the local one, and under
    // the entity's node the entity's transform would be applied on top. Without a scene graph the
    // node stays detached.
    if (!parent && !IsWorldAttach() && m_pEntity)
        parent = &m_pEntity->GetNode();
    if (parent && !parent->AddChild(&m_oNode))
        qLogError("3D node component '%s': its parent hangs under its own node; the node stays detached",
                  m_pSettings ? m_pSettings->GetName().GetNameString().CStr() : "");
}

void qCEntityCpnt3dNode::UnbindPersistentData()
{
    qIEntityCpnt::UnbindPersistentData();
    // Asks the node for its actual parent, since AddChild may have refused the chosen one.
    if (qI3dGraphNode* parent = m_oNode.GetParent())
        parent->RemoveChild(&m_oNode);
    m_pSceneRoot = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Activation and updates

void qCEntityCpnt3dNode::OnActivate()
{
    m_oVisibility.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&Self::_OnVisibilityValue>(this));
    if (m_pEntity)
        m_pEntity->m_vEnabledListeners.Append(EnabledListener(this));
    // The transform comes before the values, which read the world matrix, and before enabling, so
    // the node is not shown at an old place.
    UpdateTransform();
    _PublishTransformValues();
    _UpdateNodeEnabled();
    // World attach takes its matrix from the locator and ignores the offset, so it does not listen
    // to it.
    if (!IsWorldAttach())
        m_oOffset.SetChangeCallback(qCEntity3dTransformListener::ChangeCallback::FromMember<&Self::_OnOffsetChanged>(this));
    if (NeedsPostUpdate())
        RegisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpnt3dNode::OnDeactivate()
{
    // Tests the registration instead of calling NeedsPostUpdate again, whose answer may have
    // changed since activation.
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
    if (!IsWorldAttach())
        m_oOffset.SetChangeCallback({});
    m_oNode.SetEnabled(false);
    m_oVisibility.SetChangeCallback({});
    if (m_pEntity)
        m_pEntity->m_vEnabledListeners.Remove(EnabledListener(this));
}

// A plain local attachment needs no phase: the graph carries the parent's movement and the
// callback reports offset changes. A locator or a bone can move without either, so those are
// recomputed in each post-update.
bool qCEntityCpnt3dNode::NeedsPostUpdate() const
{
    const qCEntityCpnt3dNodeSettings* settings = GetNodeSettings();
    return IsWorldAttach() || m_oParentRef.HasBone() || (settings && settings->m_bUpdateEveryFrame);
}

void qCEntityCpnt3dNode::PostUpdate(const qSTime&)
{
    UpdateTransform();
    _PublishTransformValues();
}

void qCEntityCpnt3dNode::UpdateTransform()
{
    qCMatrix4 m;
    // With neither part nor bone the offset alone is the local matrix. Otherwise it is applied
    // within the attach matrix: without rotation, an attach at (0, 2, 0) and an offset of (0, 0,
    // 1) put the node at (0, 2, 1) under its parent.
    if (IsWorldAttach())
        m_oLocator.ComputeMatrix(m, true);
    else if (!m_oParentRef.m_pPart && !m_oParentRef.HasBone())
        m = m_oOffset.GetMatrix();
    else
    {
        qCMatrix4 attach;
        m_oParentRef.ComputeAttachMatrix(attach);
        m.SetProduct(attach, m_oOffset.GetMatrix());
    }
    m_oNode.SetLocalMatrix(m);
    // The parent chain first, then this node and its subtree when they moved: the values published
    // next must see the current world matrix.
    m_oNode.UpdateTransformNow();
    // A listener appended during a call waits for the next update, as the count was taken before;
    // the second test keeps the index in range when a call removes listeners.
    const u32 count = m_vTransformListeners.GetCount();
    for (u32 i = 0; i < count && i < m_vTransformListeners.GetCount(); ++i)
        TransformListener::Call(m_vTransformListeners[i], this);
}

void qCEntityCpnt3dNode::_PublishTransformValues()
{
    const qCMatrix4& world = m_oNode.GetWorldMatrix();
    // Published as it stands in the matrix, so a scaled node gives a forward that is not of unit
    // length.
    const qCVec3 forward = world.GetRow(2);
    qCVec3 horizontal(forward.m_fX, 0.0f, forward.m_fZ);
    // A forward of (0.6, 0.8, 0) gives (1, 0, 0). One pointing straight up leaves nothing to
    // normalise, so +z stands in and listeners still get a unit vector.
    if (!horizontal.Normalize())
        horizontal = qCVec3(0.0f, 0.0f, 1.0f);
    PublishEntityValue(m_vWorldPositionListeners, qCEntityValueUnionArg(qCEntityValueUnion(world.GetTranslation())));
    PublishEntityValue(m_vWorldForwardListeners, qCEntityValueUnionArg(qCEntityValueUnion(forward)));
    PublishEntityValue(m_vHorizontalForwardListeners, qCEntityValueUnionArg(qCEntityValueUnion(horizontal)));
}

void qCEntityCpnt3dNode::_UpdateNodeEnabled()
{
    // The entity's node being active decides, not its visible flag alone: the entity core owns
    // this rule. Only the entity's own enabling or disabling calls this again, not an ancestor's.
    const bool entityActive = m_pEntity && m_pEntity->GetNode().IsActive();
    m_oNode.SetEnabled(entityActive && m_oVisibility.GetValue().GetBool());
}

qCEntityValueListeners* qCEntityCpnt3dNode::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kWorldPositionValueId: return &m_vWorldPositionListeners;
    case kWorldForwardValueId: return &m_vWorldForwardListeners;
    case kHorizontalForwardValueId: return &m_vHorizontalForwardListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

// This class has no parts or bones: false is returned with the locator untouched, and
// GetBoneMatrix likewise leaves its matrix unwritten.
bool qCEntityCpnt3dNode::FindPartAndBone(qSEntity3dNodeLocatorRt&, const qCTStringRef<qChar>&)
{
    return false;
}

bool qCEntityCpnt3dNode::GetBoneMatrix(i32, qCMatrix4&) const
{
    return false;
}

// Uses the world matrix of the last update. An entity at (10, 0, 0) and a node at (12, 0, 5), both
// unrotated, give (2, 0, 5). Without an entity, or if its matrix cannot be inverted, the result
// stays in world space.
void qCEntityCpnt3dNode::ComputeMatrixInEntity(qCMatrix4& out) const
{
    out = m_oNode.GetWorldMatrix();
    qCMatrix4 inverse;
    if (m_pEntity && inverse.Invert(m_pEntity->GetNode().GetWorldMatrix()))
        out.SetProduct(inverse, out);
}

// The passed value is ignored, here and in _OnEntityEnabled, because neither source decides alone;
// both conditions are read afresh.
void qCEntityCpnt3dNode::_OnVisibilityValue(const qCEntityValueUnion&)
{
    _UpdateNodeEnabled();
}

void qCEntityCpnt3dNode::_OnEntityEnabled(bool)
{
    _UpdateNodeEnabled();
}

// The new offset is read again from m_oOffset, as a part or bone may have to be combined with it.
void qCEntityCpnt3dNode::_OnOffsetChanged(const qCMatrix4&)
{
    UpdateTransform();
    _PublishTransformValues();
}
