/*
 * Moves other game objects once per frame from steps in the scene's scaled step list. Becoming
 * active or attached joins the step and remembers the list; leaving uses that remembered list. The
 * local-transform object works by marks: setters store a value and raise a position or rotation
 * mark, and the step later turns marked parts into writes on the target. The bone-attach object
 * keeps no marks and applies its record on every step. Both resolve their references on entering
 * the scene, may start at game start, and leave their step at game stop or, at the latest, in the
 * destructor.
 */
#include "game_objects/LocalTransformGo.h"

#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/Units.h"
#include "meta/maths/MathsReflection.h"

namespace
{
constexpr u32 kMetaClassFlagLogic = 0x4;
constexpr f32 kDegreesToRadians = 0.017453292f;

// Array steps delete themselves once emptied (the scheduler's rule), so the step does not stay in
// the scene's list after its last object leaves; the next to join makes it again.
using qCLocalTransformStep = qCTGameAtomArrayScheduleStep<qCLocalTransformGo, &qCLocalTransformGo::_ApplyTransform,
                                                          qCLocalTransformGo::kStepPriority, qCLocalTransformGo::kTypeId>;
using qCBoneAttachStep = qCTGameAtomArrayScheduleStep<qCBoneAttachGo, &qCBoneAttachGo::_ApplyTransform,
                                                      qCBoneAttachGo::kStepPriority, qCBoneAttachGo::kTypeId>;

bool SameQuaternion(const qCQuaternion& a, const qCQuaternion& b)
{
    // Exact comparison without a tolerance. q and -q count as different although they describe the
    // same rotation, which costs no more than an extra write to the target.
    return a.m_fX == b.m_fX && a.m_fY == b.m_fY && a.m_fZ == b.m_fZ && a.m_fW == b.m_fW;
}
} // namespace

// Neither class admits a subclass; both are made, never copied, through their meta classes.
Q_META_CLASS_REGISTER(qCLocalTransformGo, qCDynPosRotGo, MetaClassOption_NoCopy, &qCLocalTransformGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCBoneAttachGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCBoneAttachGo::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// qCLocalTransformGo

void qCLocalTransformGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCLocalTransformGo;
    auto* m = static_cast<qCMetaClass*>(meta);
    m->SetVersion(1, 0);
    m->SetFlags(kMetaClassFlagLogic, true);
    meta->SetLabel("Local transform"_qs);
    RegisterMetaAttribute<C, &C::m_bActiveOnStart>(meta, 0x07283FD3u, "m_bActiveOnStart"_qs);
    RegisterMetaAttribute<C, &C::m_pLocalTransformedGo>(meta, 0x07283FD4u, "m_pLocalTransformedGo"_qs);
    if (auto* offset = RegisterMetaAttribute<C, &C::m_v3InitLocalTranslation>(meta, 0x07283FD5u,
                                                                               "m_v3InitLocalTranslation"_qs))
        offset->SetUnit(qUnits::Meters);
    RegisterMetaAttribute<C, &C::m_qInitLocalRotation>(meta, 0x07283FD6u, "m_qInitLocalRotation"_qs);
    RegisterMetaMethod<C>(meta, 0x07283FC8u, "Sc_IsActive"_qs, &C::Sc_IsActive);
    RegisterMetaMethod<C>(meta, 0x07283FC9u, "Sc_ToggleActivation"_qs, &C::Sc_ToggleActivation);
    RegisterMetaMethod<C>(meta, 0x07283FCAu, "Sc_SetActive"_qs, &C::Sc_SetActive, {"Active"_qs});
    RegisterMetaMethod<C>(meta, 0x07283FCBu, "Sc_Activate"_qs, &C::Sc_Activate);
    RegisterMetaMethod<C>(meta, 0x07283FCCu, "Sc_Deactivate"_qs, &C::Sc_Deactivate);
    RegisterMetaMethod<C>(meta, 0x07283FCDu, "Sc_SetLocalTranslationX"_qs, &C::Sc_SetLocalTranslationX, {"Distance"_qs});
    RegisterMetaMethod<C>(meta, 0x07283FCEu, "Sc_SetLocalTranslationY"_qs, &C::Sc_SetLocalTranslationY, {"Distance"_qs});
    RegisterMetaMethod<C>(meta, 0x07283FCFu, "Sc_SetLocalTranslationZ"_qs, &C::Sc_SetLocalTranslationZ, {"Distance"_qs});
    RegisterMetaMethod<C>(meta, 0x07283FD0u, "Sc_SetLocalRotationX"_qs, &C::Sc_SetLocalRotationX, {"Angle"_qs});
    RegisterMetaMethod<C>(meta, 0x07283FD1u, "Sc_SetLocalRotationY"_qs, &C::Sc_SetLocalRotationY, {"Angle"_qs});
    RegisterMetaMethod<C>(meta, 0x07283FD2u, "Sc_SetLocalRotationZ"_qs, &C::Sc_SetLocalRotationZ, {"Angle"_qs});
}

qCLocalTransformGo::qCLocalTransformGo()
{
    m_pLocalTransformedGo.Reinit(this);
}

qCLocalTransformGo::~qCLocalTransformGo()
{
    // The step was joined with this raw pointer, so the object must leave before its memory goes;
    // otherwise the step would later call _ApplyTransform on a destroyed object.
    if (m_bActive)
        _LeaveStep();
}

bool qCLocalTransformGo::Serialize(qISerializer& s)
{
    if (!qCDynPosRotGo::Serialize(s) || !m_pLocalTransformedGo.Serialize(s) ||
        !SerializeVec3Floats(s, m_v3InitLocalTranslation) || !SerializeQuaternionFloats(s, m_qInitLocalRotation) ||
        !s.SerializeBool(m_bActiveOnStart, nullptr))
        return false;
    // Reached only after every field went through; a failed read has already returned, so the
    // current translation and rotation keep their old values.
    if (!s.IsSaving())
    {
        m_v3LocalTranslation = m_v3InitLocalTranslation;
        m_qLocalRotation = m_qInitLocalRotation;
    }
    return true;
}

void qCLocalTransformGo::OnEnterScene()
{
    qCDynPosRotGo::OnEnterScene();
    m_pLocalTransformedGo.Get(GoPtrReason_Other);
}

void qCLocalTransformGo::OnSceneChanged()
{
    qCDynPosRotGo::OnSceneChanged();
    m_pLocalTransformedGo._Reresolve();
}

void qCLocalTransformGo::OnExitScene()
{
    // Reverse of the entry order: the pointer lets go of its target before the base leaves the
    // scene.
    m_pLocalTransformedGo.Unresolve();
    qCDynPosRotGo::OnExitScene();
}

void qCLocalTransformGo::OnGameStart()
{
    qCDynPosRotGo::OnGameStart();
    m_v3LocalTranslation = m_v3InitLocalTranslation;
    m_qLocalRotation = m_qInitLocalRotation;
    // Both marks are raised even when the object stays inactive. They are kept until a step runs
    // with a target, so a later Activate still places the target on its first step.
    m_bPositionDirty = true;
    m_bRotationDirty = true;
    if (m_bActiveOnStart)
        _ActivateIfTargetResolved();
}

void qCLocalTransformGo::OnGameStop()
{
    // Leaves the step before the values are reset. The reset raises no mark of its own and moves
    // no target; the next OnGameStart marks both parts.
    if (m_bActive)
        _LeaveStep();
    m_v3LocalTranslation = m_v3InitLocalTranslation;
    m_qLocalRotation = m_qInitLocalRotation;
    qCDynPosRotGo::OnGameStop();
}

void qCLocalTransformGo::SetWorldPosition(const qCVec3& position)
{
    // The test needs the old position, so it comes before the base call. An equal position leaves
    // the mark as it was.
    if (position == GetWorldPosition())
        return;
    qCDynPosRotGo::SetWorldPosition(position);
    m_bPositionDirty = true;
}

void qCLocalTransformGo::SetWorldRotation(const qCQuaternion& rotation)
{
    if (SameQuaternion(rotation, GetWorldRotation()))
        return;
    qCDynPosRotGo::SetWorldRotation(rotation);
    m_bRotationDirty = true;
}

qCVec3 qCLocalTransformGo::ComputeTargetWorldPosition() const
{
    // The offset is turned into world axes first, then added. With this object at (10, 0, 0),
    // turned 180 degrees about Z, and a local translation of (1, 0, 0), the rotated offset is (-1,
    // 0, 0) and the target goes to (9, 0, 0).
    return GetWorldPosition() + GetWorldRotation().Rotate(m_v3LocalTranslation);
}

qCQuaternion qCLocalTransformGo::ComputeTargetWorldRotation() const
{
    qCQuaternion out;
    // Quaternion products do not commute: swapping the two operands would in general give the
    // target another rotation.
    out.SetProduct(m_qLocalRotation, GetWorldRotation());
    return out;
}

void qCLocalTransformGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    if (!renderer)
        return;
    // Uses the same two Compute methods as the step, so the axes show the computed placement even
    // while the object is inactive or its target is unresolved.
    qCMatrix4 m;
    m.SetIdentity();
    m.SetRotationFromQuaternion(ComputeTargetWorldRotation());
    m.SetTranslation(ComputeTargetWorldPosition());
    renderer->DrawAxes(m, 1.0f, 0.3f, qSImDrawParams::GetDefault());
}

void qCLocalTransformGo::DrawDebug(qCImRenderer& renderer)
{
    if (qIDebugDrawFlags::IsOn(qDebugDrawFlagId::WorldOBox))
        DebugDraw(&renderer, qSGoDebugDrawParams());
}

void qCLocalTransformGo::_ApplyTransform(const qSTime&)
{
    qCGameObject* target = m_pLocalTransformedGo.GetTarget();
    // A target lost at a scene change is not written; the changes wait for one to resolve again.
    if (!target)
        return;
    if (m_bPositionDirty)
    {
        // Cleared before the write, so that a change made during the notification raises the mark
        // again and is applied next frame. Clearing afterwards would lose that change.
        m_bPositionDirty = false;
        target->SetWorldPositionAndNotify(ComputeTargetWorldPosition());
    }
    if (m_bRotationDirty)
    {
        m_bRotationDirty = false;
        target->SetWorldRotationAndNotify(ComputeTargetWorldRotation());
    }
}

void qCLocalTransformGo::_JoinStep()
{
    qCGameScene* scene = GetScene();
    if (!scene)
        return; // without a scene there is no step list to join
    // Kept so that _LeaveStep leaves the very list joined here, without asking for the scene
    // again.
    m_pStepList = &scene->GetScaledSteps();
    qCLocalTransformStep::Join(*m_pStepList, this);
    m_bActive = true;
}

void qCLocalTransformGo::_LeaveStep()
{
    m_bActive = false;
    // Null when no list was joined. The pointer is reset below, so calling this twice does not
    // leave the list twice.
    if (m_pStepList)
        qCLocalTransformStep::Leave(*m_pStepList, this);
    m_pStepList = nullptr;
}

void qCLocalTransformGo::_ActivateIfTargetResolved()
{
    // An unresolved target leaves the object inactive without a warning. Resolving it later does
    // not join the step by itself; that takes another Activate, or a game start with
    // m_bActiveOnStart set.
    if (m_pLocalTransformedGo.GetTarget())
        _JoinStep();
}

void qCLocalTransformGo::Activate()
{
    if (!m_bActive)
        _ActivateIfTargetResolved();
}

void qCLocalTransformGo::Deactivate()
{
    if (m_bActive)
        _LeaveStep();
}

void qCLocalTransformGo::Sc_ToggleActivation()
{
    if (m_bActive)
        Deactivate();
    else
        Activate();
}

void qCLocalTransformGo::Sc_SetActive(bool active)
{
    // Toggling gives the wanted state only because the two differ here. A request for true can
    // still end inactive when the target is unresolved.
    if (active != m_bActive)
        Sc_ToggleActivation();
}

void qCLocalTransformGo::Sc_Activate()
{
    Activate();
}

void qCLocalTransformGo::Sc_Deactivate()
{
    Deactivate();
}

void qCLocalTransformGo::SetLocalTranslation(const qCVec3& translation)
{
    // Exact: a NaN component counts as a change.
    if (translation == m_v3LocalTranslation)
        return;
    m_v3LocalTranslation = translation;
    m_bPositionDirty = true;
}

void qCLocalTransformGo::SetLocalRotation(const qCQuaternion& rotation)
{
    if (SameQuaternion(rotation, m_qLocalRotation))
        return;
    m_qLocalRotation = rotation;
    m_bRotationDirty = true;
}

void qCLocalTransformGo::SetLocalRotationEuler(const qCVec3& angles)
{
    qCQuaternion rotation;
    rotation.SetFromEuler(angles);
    SetLocalRotation(rotation);
}

void qCLocalTransformGo::SetLocalTranslationAxis(u32 axis, f32 distance)
{
    // Starts from a copy so the other two axes keep their values: from (1, 2, 3), axis 1 with
    // distance 5 gives (1, 5, 3). axis must be 0 to 2; the callers pass constants. Going through
    // SetLocalTranslation means an unchanged value raises no mark.
    qCVec3 translation = m_v3LocalTranslation;
    translation[axis] = distance;
    SetLocalTranslation(translation);
}

void qCLocalTransformGo::SetLocalRotationAxis(u32 axis, f32 degrees)
{
    // X starts from the local rotation's angles, Y and Z from this object's run-time rotation.
    qCVec3 angles;
    (axis == 0 ? m_qLocalRotation : GetWorldRotation()).GetEuler(angles);
    // Only the angle of the chosen axis is replaced. It arrives in degrees while the quaternion is
    // built from radians: 90 becomes about 1.5708.
    angles[axis] = degrees * kDegreesToRadians;
    SetLocalRotationEuler(angles);
}

void qCLocalTransformGo::Sc_SetLocalTranslationX(f32 distance)
{
    SetLocalTranslationAxis(0, distance);
}

void qCLocalTransformGo::Sc_SetLocalTranslationY(f32 distance)
{
    SetLocalTranslationAxis(1, distance);
}

void qCLocalTransformGo::Sc_SetLocalTranslationZ(f32 distance)
{
    SetLocalTranslationAxis(2, distance);
}

void qCLocalTransformGo::Sc_SetLocalRotationX(f32 angle)
{
    SetLocalRotationAxis(0, angle);
}

void qCLocalTransformGo::Sc_SetLocalRotationY(f32 angle)
{
    SetLocalRotationAxis(1, angle);
}

void qCLocalTransformGo::Sc_SetLocalRotationZ(f32 angle)
{
    SetLocalRotationAxis(2, angle);
}

// ---------------------------------------------------------------------------------------------
// qCBoneAttachGo

void qCBoneAttachGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCBoneAttachGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Bone attach"_qs);
    meta->SetFlags(kMetaClassFlagLogic, true);
    // Field order, as Serialize writes them: the bone attachment first, though some registration
    // listings put the start switch before it.
    RegisterMetaAttribute<C, &C::m_oBoneAttach>(meta, 0x07283FC2u, "m_oBoneAttach"_qs);
    RegisterMetaAttribute<C, &C::m_bAttachedOnStart>(meta, 0x07283FF7u, "m_bAttachedOnStart"_qs);
    if (auto* sync = RegisterMetaAttribute<C, &C::m_bSyncVisibility>(meta, 0x079D36ABu, "m_bSyncVisibility"_qs))
        sync->SetDescription("Apply bone owner GO visibility to attached GO"_qs);
    RegisterMetaMethod<C>(meta, 0x07283FC3u, "Sc_IsAttached"_qs, &C::Sc_IsAttached);
    RegisterMetaMethod<C>(meta, 0x07283FC4u, "Sc_ToggleAttachement"_qs, &C::Sc_ToggleAttachement);
    RegisterMetaMethod<C>(meta, 0x07283FC5u, "Sc_SetAttached"_qs, &C::Sc_SetAttached, {"Attached"_qs});
    RegisterMetaMethod<C>(meta, 0x07283FC6u, "Sc_Attach"_qs, &C::Sc_Attach);
    RegisterMetaMethod<C>(meta, 0x07283FC7u, "Sc_Detach"_qs, &C::Sc_Detach);
}

qCBoneAttachGo::qCBoneAttachGo()
{
    m_oBoneAttach.SetOwner(this);
}

qCBoneAttachGo::~qCBoneAttachGo()
{
    // The step lets go of this object before the record it applies is cleared.
    if (m_bAttached)
        Detach();
    m_oBoneAttach.Clear();
}

bool qCBoneAttachGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s) || !m_oBoneAttach.Serialize(s) ||
        !s.SerializeBool(m_bAttachedOnStart, "m_bAttachedOnStart"))
        return false;
    // Data of minor 0 ends after m_bAttachedOnStart. Reading it succeeds and leaves
    // m_bSyncVisibility at the value it had, false for a new object.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeBool(m_bSyncVisibility, "m_bSyncVisibility");
    return true;
}

void qCBoneAttachGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    m_oBoneAttach.Resolve();
}

void qCBoneAttachGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    m_oBoneAttach.OnSceneChanged();
}

void qCBoneAttachGo::OnExitScene()
{
    m_oBoneAttach.Stop();
    qIImmaterialGo::OnExitScene();
}

void qCBoneAttachGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    // An object already attached is skipped here, since TryAttach does not test m_bAttached
    // itself.
    if (m_bAttachedOnStart && !m_bAttached)
        TryAttach(" on start");
}

void qCBoneAttachGo::OnGameStop()
{
    if (m_bAttached)
        Detach();
    qIImmaterialGo::OnGameStop();
}

void qCBoneAttachGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qIImmaterialGo::DebugDraw(renderer, params);
    m_oBoneAttach.DebugDraw(renderer, params);
}

bool qCBoneAttachGo::TryAttach(const char* suffix)
{
    qCGameScene* scene = GetScene();
    if (!m_oBoneAttach.IsValid() || !scene)
    {
        // An incomplete record and a missing scene give the same warning. The suffix tells the
        // callers apart: " on start" from OnGameStart, empty from Attach.
        qLogWarn("Cannot attach to %s/%s%s", m_oBoneAttach.m_pTarget.GetPath().CStr(), m_oBoneAttach.m_sBoneName.CStr(),
                 suffix);
        return false;
    }
    m_pStepList = &scene->GetScaledSteps();
    qCBoneAttachStep::Join(*m_pStepList, this);
    m_bAttached = true;
    return true;
}

bool qCBoneAttachGo::Attach()
{
    return TryAttach("");
}

void qCBoneAttachGo::Detach()
{
    m_bAttached = false;
    if (m_pStepList)
        qCBoneAttachStep::Leave(*m_pStepList, this);
    m_pStepList = nullptr;
}

void qCBoneAttachGo::_ApplyTransform(const qSTime&)
{
    m_oBoneAttach.Apply();
    // A game object shows or hides through its active flag.
    if (!m_bSyncVisibility)
        return;
    qCGameObject* owner = m_oBoneAttach.m_pTarget.GetTarget();
    qCGameObject* attached = m_oBoneAttach.m_pAttached.GetTarget();
    // SetActive is called only when the two flags differ, so a steady owner causes no call per
    // frame. If either object is unresolved, the attached object's flag stays as it is.
    if (owner && attached && attached->IsActive() != owner->IsActive())
        attached->SetActive(owner->IsActive());
}

void qCBoneAttachGo::Sc_ToggleAttachement()
{
    if (m_bAttached)
        Detach();
    else
        Attach();
}

void qCBoneAttachGo::Sc_SetAttached(bool attached)
{
    // When attaching fails the object stays detached, and the caller learns of it only from the
    // warning, because Sc_ToggleAttachement drops the result.
    if (attached != m_bAttached)
        Sc_ToggleAttachement();
}

void qCBoneAttachGo::Sc_Attach()
{
    if (!m_bAttached)
        Attach();
}

void qCBoneAttachGo::Sc_Detach()
{
    if (m_bAttached)
        Detach();
}
