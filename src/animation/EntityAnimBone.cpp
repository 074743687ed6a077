/*
 * Lets entity components read or change one bone of a model after its local pose is evaluated and
 * before the world pose is made from it. Resolving links picks the graphic component and the bone;
 * activation joins that component's list of local-pose listeners, and a reported pose then reaches
 * OnBone through _OnLocalPose. The controller writes its result back into the pose, while the
 * value reader only publishes what it finds. Links must be resolved before activation, and
 * deactivation must come before they are dropped, because both reach the list through the stored
 * graphic component.
 */
#include "animation/EntityAnimBone.h"

#include "animation/AnimGraphic3dObject.h"
#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "kernel/serialize/Serializer.h"
#include "maths/BoneTransform.h"
#include "meta/MetaClass.h"

namespace
{
void FillControllerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Animated Bone Controller"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
}

void FillValueSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Animated Bone Value Reader"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
}

using PoseListener = qCEntityCpnt3dGraphicObject::LocalPoseListener;

// Locators of these components name a bone of a 3D node component, never the first one found.
void SetUpLocator(qCEntity3dNodeCpntLocatorSettings& locator, qIEntityCpntSettings* owner)
{
    locator.SetOwner(owner);
    // The class asked for here is the general 3D node component; ResolveBone narrows the pick to
    // the graphic component.
    locator.m_oCpnt.m_pRequiredClass = qCEntityCpnt3dNode::s_pMetaClass;
    locator.m_oCpnt.m_bAcceptAny = false;
    locator.m_abFlags[0] = true;
    locator.m_abFlags[1] = false;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntAnimatedBoneControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillControllerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntAnimatedBoneValueSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillValueSettings)
Q_META_CLASS_REGISTER(qCEntityCpntAnimatedBoneController, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntAnimatedBoneValue, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntAnimatedBoneControllerSettings::qCEntityCpntAnimatedBoneControllerSettings()
{
    SetUpLocator(m_oLocator, this);
    m_oTransform.SetOwner(this);
}

bool qCEntityCpntAnimatedBoneControllerSettings::Serialize(qISerializer& s)
{
    // The order of these reads is the file layout. The first part that fails ends the chain, and
    // the parts after it keep the values they had.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oLocator, "") &&
           s.SerializeObject(m_oTransform, "");
}

const qIMetaClass* qCEntityCpntAnimatedBoneControllerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntAnimatedBoneController::s_pMetaClass;
}

void qCEntityCpntAnimatedBoneControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The transform's value resources are taken after the base part has loaded and are given back
    // before it unloads, so the two methods mirror each other.
    m_oTransform.AcquireValueResources();
}

void qCEntityCpntAnimatedBoneControllerSettings::UnloadResources()
{
    m_oTransform.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

qCEntityCpntAnimatedBoneValueSettings::qCEntityCpntAnimatedBoneValueSettings()
{
    SetUpLocator(m_oLocator, this);
}

bool qCEntityCpntAnimatedBoneValueSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oLocator, "");
}

const qIMetaClass* qCEntityCpntAnimatedBoneValueSettings::GetCpntMetaClass() const
{
    return qCEntityCpntAnimatedBoneValue::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Shared

void qIEntityCpntAnimatedBone::ResolveBone(const qCEntity3dNodeCpntLocatorSettings& locator)
{
    // Both results are cleared or replaced first, so a failed pick leaves no bone and no component
    // of an earlier call behind.
    m_oBone.Reset();
    // The static_cast relies on PickOfType being asked for exactly this class. Without an entity
    // nothing is picked, and OnActivate then joins no list.
    m_pGraphicCpnt = m_pEntity ? static_cast<qCEntityCpnt3dGraphicObject*>(locator.m_oCpnt.PickOfType(
                                     m_pEntity, qCEntityCpnt3dGraphicObject::s_pMetaClass))
                               : nullptr;
    if (!m_pGraphicCpnt)
        return;
    // A locator of that name hung on a bone names the bone; else the skeleton's bone of the name.
    if (auto* graphic = dynamic_cast<qCAnimGraphic3dObject*>(m_pGraphicCpnt->GetDrawable()))
        m_oBone.Init(*graphic, locator.m_sNodeName);
    else
        m_oBone.Reset(&m_pGraphicCpnt->GetNode());
}

void qIEntityCpntAnimatedBone::ForgetBone()
{
    // Must not run while the listener is still joined: OnDeactivate finds the list through
    // m_pGraphicCpnt and would return early once it is null.
    m_oBone.Reset();
    m_pGraphicCpnt = nullptr;
}

void qIEntityCpntAnimatedBone::OnActivate()
{
    if (m_pGraphicCpnt)
        m_pGraphicCpnt->m_vLocalPoseListeners.Append(
            PoseListener::FromMember<&qIEntityCpntAnimatedBone::_OnLocalPose>(this));
}

void qIEntityCpntAnimatedBone::OnDeactivate()
{
    if (!m_pGraphicCpnt)
        return;
    // A delegate built from the same method and object compares equal to the one appended by
    // OnActivate, so no handle has to be stored.
    const qSDelegate mine = PoseListener::FromMember<&qIEntityCpntAnimatedBone::_OnLocalPose>(this);
    qCTVector<qSDelegate>& listeners = m_pGraphicCpnt->m_vLocalPoseListeners;
    for (u32 i = 0; i < listeners.GetCount(); ++i)
        if (listeners[i] == mine)
        {
            // One entry is removed per call, matching the single entry that one activation
            // appends. Returning at once also avoids going on with an index that the removal has
            // shifted.
            listeners.RemoveAt(i);
            return;
        }
}

void qIEntityCpntAnimatedBone::_OnLocalPose(const qSAnimLocalPose& pose)
{
    // The index was found at resolve time while the pose comes from the current animation, so both
    // ends are checked. A pose of 30 bones accepts 0 to 29; -1, meaning no bone, and 30 are passed
    // over.
    const i32 bone = m_oBone.m_iBone;
    if (bone < 0 || u32(bone) >= pose.m_vBones.GetCount())
        return;
    // The listeners may edit the pose before the world pose is made from it.
    OnBone(const_cast<qSAnimLocalPose&>(pose).m_vBones[u32(bone)]);
}

// ---------------------------------------------------------------------------------------------
// Controller

void qCEntityCpntAnimatedBoneController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // With settings of another class no bone is resolved and the transform stays unbound.
    const auto* settings = dynamic_cast<const qCEntityCpntAnimatedBoneControllerSettings*>(m_pSettings);
    if (!settings)
        return;
    ResolveBone(settings->m_oLocator);
    m_oTransform.Bind(m_pEntity, settings->m_oTransform);
}

void qCEntityCpntAnimatedBoneController::UnresolveLinks()
{
    // Undone in the reverse order of ResolveLinks, with the base part last.
    m_oTransform.Unbind();
    ForgetBone();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntAnimatedBoneController::OnBone(qCMatrix4& bone)
{
    // The bone is taken apart into translation, rotation and scale, each part is combined with its
    // counterpart from the picked transform, and the result is put together again. This is not a
    // plain matrix product: the added translation is neither turned nor scaled by the bone.
    const qCMatrix4& m = m_oTransform.GetMatrix();
    qSBoneTransform transform;
    transform.SetFromMatrix(bone);
    qCQuaternion turn;
    // The rotation is rebuilt from two rows of the matrix, row 2 as the look direction and row 1
    // as up.
    turn.SetLookRotation(m.GetRow(2), m.GetRow(1));
    qCQuaternion rotation;
    rotation.SetProduct(transform.m_qRotation, turn);
    transform.m_qRotation = rotation;
    transform.m_v3Translation = transform.m_v3Translation + m.GetTranslation();
    // Scales multiply per axis: a bone scale of (1, 2, 1) with row lengths of (2, 0.5, 1) gives
    // (2, 1, 1).
    const qCVec3 lengths = m.GetAxisLengths();
    transform.m_v3Scale.m_fX *= lengths.m_fX;
    transform.m_v3Scale.m_fY *= lengths.m_fY;
    transform.m_v3Scale.m_fZ *= lengths.m_fZ;
    // The reference points into the pose itself, so this write is what later steps see;
    // qCEntityAnimDriver::ComputeWorldPose reads the edited matrices back.
    transform.GetMatrix(bone);
}

// ---------------------------------------------------------------------------------------------
// Value reader

void qCEntityCpntAnimatedBoneValue::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = dynamic_cast<const qCEntityCpntAnimatedBoneValueSettings*>(m_pSettings))
        ResolveBone(settings->m_oLocator);
}

void qCEntityCpntAnimatedBoneValue::UnresolveLinks()
{
    ForgetBone();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntAnimatedBoneValue::GetValueListeners(u32 valueId)
{
    // Ids not known here go on to the base class.
    if (valueId == kTranslationValueId)
        return &m_vTranslationListeners;
    if (valueId == kScaleValueId)
        return &m_vScaleListeners;
    return qIEntityCpntAnimatedBone::GetValueListeners(valueId);
}

void qCEntityCpntAnimatedBoneValue::OnBone(qCMatrix4& bone)
{
    // The matrix is taken apart into a local copy, so the pose stays as it was. What is published
    // is relative to the parent bone, since the world pose does not exist yet, and it includes the
    // edits of listeners called earlier.
    qSBoneTransform transform;
    transform.SetFromMatrix(bone);
    PublishEntityValue(m_vTranslationListeners,
                       qCEntityValueUnionArg(qCVec2(transform.m_v3Translation.m_fX, transform.m_v3Translation.m_fY)));
    qCVec3 angles;
    transform.m_qRotation.GetEuler(angles);
    PublishEntityValue(m_vRotationListeners, qCEntityValueUnionArg(angles));
    PublishEntityValue(m_vScaleListeners,
                       qCEntityValueUnionArg(qCVec2(transform.m_v3Scale.m_fX, transform.m_v3Scale.m_fY)));
}
