/*
 * Runs a 3D component's per-frame animation and answers queries about its drawable, bones, scale
 * and visibility. The phases pass data through two records of the component: phase 0 fills
 * m_oLocalPose, phase 2 turns it into m_oWorldPose, and phase 3 gives that to the graphic object,
 * so they must run in numeric order. They run either as separate scheduler steps or back to back
 * in one full update. What was registered is remembered in member flags, and unregistering relies
 * on those flags rather than on the current settings.
 */
#include "entity/graphics/EntityCpnt3dGraphicObject.h"

#include "app/Scheduler.h"
#include "entity/Entity.h"
#include "entity/EntitySceneHost.h"
#include "entity/Entity3dLocator.h"
#include "game_objects/GoBone.h"
#include "meta/MetaClass.h"
#include "render/Geometry.h"
#include "render/scenegraph/Graphic3dObject.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCEntityCpnt3dGraphicObject, qCEntityCpnt3dNode, MetaClassOption_NoCopy, nullptr)

namespace
{
// Calls the delegates in list order. The count taken at the start keeps listeners added during the
// pass from being called in it, and the second test keeps the index inside a list that a listener
// has shortened.
template <class D, class... A>
void CallListeners(const qCTVector<qSDelegate>& listeners, A&... args)
{
    const u32 count = listeners.GetCount();
    for (u32 i = 0; i < count && i < listeners.GetCount(); ++i)
        D::Call(listeners[i], args...);
}

f32 ClampScale(f32 value)
{
    const f32 min = qCEntityCpnt3dGraphicObject::kMinScale;
    if (std::fabs(value) >= min)
        return value;
    return std::signbit(value) && value != 0.0f ? -min : min;
}
} // namespace

void qCEntityCpnt3dGraphicObject::_AnimUpdate0LocalPoseMt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time)
{
    if (!cpnt->m_pAnimRoot)
        return;
    // The speed factor scales only the step, not the total time: factor 0.5 with 0.02 elapsed
    // advances the tree by 0.01.
    const f32 dt = cpnt->m_fSpeedFactor * time.m_fElapsed;
    cpnt->m_pAnimRoot->Advance(dt, time.m_fTotal);
    cpnt->m_pAnimRoot->Evaluate(cpnt->m_oLocalPose, false);
}

void qCEntityCpnt3dGraphicObject::_AnimUpdate1LocalPoseSt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime&)
{
    CallListeners<LocalPoseListener>(cpnt->m_vLocalPoseListeners, cpnt->m_oLocalPose);
}

void qCEntityCpnt3dGraphicObject::_AnimUpdate2WorldPoseMt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime&)
{
    const qIAnimSkeleton* skeleton = cpnt->m_pGraphicObject ? cpnt->m_pGraphicObject->GetSkeleton() : nullptr;
    // Without an evaluated node or a skeleton the world pose keeps its previous contents.
    if (cpnt->m_oLocalPose.m_pEvaluatedNode && skeleton)
        skeleton->ComputeWorldPose(cpnt->m_oLocalPose, cpnt->m_oWorldPose);
}

// Picks one of four outcomes. Not static with an evaluated node, the world pose is applied; not
// static without one, the graphic returns to its bind pose; static with one, the root transform
// moves the 3D node; static without one, nothing changes. The hooks and FinishFrame run in each
// case, even with no graphic object.
void qCEntityCpnt3dGraphicObject::_AnimUpdate3WorldPoseSt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time)
{
    const f32 dt = cpnt->m_fSpeedFactor * time.m_fElapsed;
    qIAnimatedGraphicObject* graphic = cpnt->m_pGraphicObject;
    qIEntityAnimNode* evaluated = cpnt->m_oLocalPose.m_pEvaluatedNode;
    // Limits the second ApplyPose below to frames that already applied a pose, so the hooks'
    // result can't replace a bind pose.
    bool applied = false;
    if (graphic)
    {
        if (!cpnt->m_bStaticPose && evaluated)
        {
            // Only the box waits for a valid one; the pose is applied in any case.
            if (cpnt->m_oWorldPose.HasValidBounds())
                graphic->SetBounds(cpnt->m_oWorldPose.m_v3Min, cpnt->m_oWorldPose.m_v3Max);
            if (graphic->TakeRefreshRequest())
                graphic->QueueRefresh();
            graphic->ApplyPose(cpnt->m_oWorldPose);
            applied = true;
            if (!(cpnt->m_oWorldPose.m_mRootMotion == qCMatrix4::Identity))
                CallListeners<RootMotionListener>(cpnt->m_vRootMotionListeners, cpnt->m_oWorldPose.m_mRootMotion);
        }
        else if (!cpnt->m_bStaticPose)
            graphic->ReturnToBindPose();
        else if (evaluated)
            cpnt->TakeRootTransform(*evaluated);
    }
    if (!cpnt->m_vWorldPoseHooks.IsEmpty())
    {
        CallListeners<WorldPoseHook>(cpnt->m_vWorldPoseHooks, cpnt->m_oWorldPose);
        // The drawable keeps a copy of what it took: the bones the hooks set are handed on now,
        // or the next world pose would replace them before they were ever drawn.
        if (applied)
            graphic->ApplyPose(cpnt->m_oWorldPose);
    }
    // Comes last and takes the same scaled step as Advance did in phase 0.
    if (cpnt->m_pAnimRoot)
        cpnt->m_pAnimRoot->FinishFrame(dt, time.m_fTotal);
}

// Ignores the fade time and leaves m_bVisibilityRequest alone; only the WithFade wrappers change
// that flag.
void qCEntityCpnt3dGraphicObject::Show(u32)
{
    if (m_pDrawable)
        m_pDrawable->m_bVisible = true;
}

void qCEntityCpnt3dGraphicObject::Hide(u32)
{
    if (m_pDrawable)
        m_pDrawable->m_bVisible = false;
}

void qCEntityCpnt3dGraphicObject::TakeRootTransform(const qIEntityAnimNode& evaluated)
{
    qCVec3 position;
    qCQuaternion rotation;
    // Starts at one, so the scale stays neutral if the node writes none. The result goes to the 3D
    // node, not to m_oScaleNode, so the clamping in SetScale doesn't apply to it.
    qCVec3 scale(1.0f, 1.0f, 1.0f);
    evaluated.GetRootTransform(position, rotation, scale);
    GetNode().SetPosition(position);
    GetNode().SetRotation(rotation);
    GetNode().SetScale(scale);
}

void qCEntityCpnt3dGraphicObject::_AnimUpdateFull(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time)
{
    _AnimUpdate0LocalPoseMt(cpnt, time);
    _AnimUpdate1LocalPoseSt(cpnt, time);
    _AnimUpdate2WorldPoseMt(cpnt, time);
    _AnimUpdate3WorldPoseSt(cpnt, time);
}

namespace
{
const qCSkeleton* SkeletonOf(const qCGraphic3dObject* drawable)
{
    const qCGeometry* geometry = drawable ? drawable->GetGeometry().Get() : nullptr;
    return geometry ? geometry->m_pSkeleton.Get() : nullptr;
}
} // namespace

bool qCEntityCpnt3dGraphicObject::FindPartAndBone(qSEntity3dNodeLocatorRt& ref, const qCTStringRef<qChar>& name)
{
    // With a drawable, the node it hangs on is the base, named or not.
    if (!m_pDrawable)
        return false;
    ref.m_pCpnt = this;
    ref.m_pNode = &m_oScaleNode;
    const qCSkeleton* skeleton = SkeletonOf(m_pDrawable);
    // An empty name or a drawable without a skeleton leaves m_iBone as the caller set it, and the
    // call still succeeds.
    if (!name.IsEmpty() && skeleton)
        ref.m_iBone = skeleton->FindBoneIndex(name);
    return true;
}

bool qCEntityCpnt3dGraphicObject::GetBoneMatrix(i32 bone, qCMatrix4& out) const
{
    // Must precede the casts to u32 below, which would turn -1 into a huge index.
    if (bone < 0)
        return false;
    // The animated drawable answers with the pose it shows.
    if (const auto* posed = dynamic_cast<const qIGoBoneSource*>(m_pDrawable); posed && u32(bone) < posed->GetBoneCount())
    {
        out = posed->GetBonePoseMatrix(u32(bone));
        return true;
    }
    // Also reached when the drawable is null or has fewer posed bones than asked for; a null
    // drawable yields no skeleton and so false.
    const qCSkeleton* skeleton = SkeletonOf(m_pDrawable);
    if (!skeleton || u32(bone) >= skeleton->GetBoneCount())
        return false;
    out = skeleton->m_vBones[u32(bone)].m_mModelBind;
    return true;
}

void qCEntityCpnt3dGraphicObject::SetScale(const qCVec3& scale)
{
    const qCVec3 clamped(ClampScale(scale.m_fX), ClampScale(scale.m_fY), ClampScale(scale.m_fZ));
    // The scale node marks itself dirty only when the scale differs.
    m_oScaleNode.SetScale(clamped);
}

// Does nothing when already registered. Without a scheduler it returns before setting the flag, so
// a later call can still register.
void qCEntityCpnt3dGraphicObject::_RegisterAnimSteps(i32 priority)
{
    qCScheduler* scheduler = GetPhaseScheduler(EntityPhase_PostUpdate);
    if (!scheduler || m_bStepsRegistered)
        return;
    const qIEntitySceneHost* host = m_pEntity->GetSceneHost();
    const bool multithreaded = host->IsAnimationThreading();
    const i32 value = host->GetAnimationSplitThreshold();
    using Step0 = qCTArrayScheduleStep<qCEntityCpnt3dGraphicObject, &qCEntityCpnt3dGraphicObject::AnimUpdate0>;
    using Step1 = qCTArrayScheduleStep<qCEntityCpnt3dGraphicObject, &qCEntityCpnt3dGraphicObject::AnimUpdate1>;
    using Step2 = qCTArrayScheduleStep<qCEntityCpnt3dGraphicObject, &qCEntityCpnt3dGraphicObject::AnimUpdate2>;
    using Step3 = qCTArrayScheduleStep<qCEntityCpnt3dGraphicObject, &qCEntityCpnt3dGraphicObject::AnimUpdate3>;
    using StepFull = qCTArrayScheduleStep<qCEntityCpnt3dGraphicObject, &qCEntityCpnt3dGraphicObject::AnimUpdateFull>;
    m_bStepsRegistered = true;
    m_iStepsPriority = priority;
    m_bStepsMultithreaded = multithreaded;
    if (!multithreaded)
    {
        scheduler->AddToArrayStep<StepFull>(this, {priority, kTypeId, false, 1});
        return;
    }
    // Decided once, here: in threaded mode a first local-pose listener added after registration
    // gets no step until the steps are registered again, whereas the full update looks at the list
    // every frame.
    m_bLocalPoseStep = !m_vLocalPoseListeners.IsEmpty();
    m_bWorldPoseStep = !m_bAnimateNode;
    // The falling priorities follow the phase order: with priority 300 the steps are keyed 303,
    // 302, 301 and 300.
    scheduler->AddToArrayStep<Step0>(this, {priority + 3, kTypeId, true, value});
    if (m_bLocalPoseStep)
        scheduler->AddToArrayStep<Step1>(this, {priority + 2, kTypeId, false, value});
    if (m_bWorldPoseStep)
        scheduler->AddToArrayStep<Step2>(this, {priority + 1, kTypeId, true, value});
    scheduler->AddToArrayStep<Step3>(this, {priority, kTypeId, false, value});
}

// Needs the priority given at registration, since it is part of each key. The remembered flags
// select the keys, so a change of the scene's switch or of the listener list in between doesn't
// matter.
void qCEntityCpnt3dGraphicObject::_UnregisterAnimSteps(i32 priority)
{
    qCScheduler* scheduler = GetPhaseScheduler(EntityPhase_PostUpdate);
    if (!scheduler || !m_bStepsRegistered)
        return;
    if (m_bStepsMultithreaded)
    {
        scheduler->RemoveFromArrayStep(this, {priority + 3, kTypeId});
        if (m_bLocalPoseStep)
            scheduler->RemoveFromArrayStep(this, {priority + 2, kTypeId});
        if (m_bWorldPoseStep)
            scheduler->RemoveFromArrayStep(this, {priority + 1, kTypeId});
    }
    // Shared by both modes: the full update and the last phase use the same unshifted key.
    scheduler->RemoveFromArrayStep(this, {priority, kTypeId});
    m_bStepsRegistered = m_bStepsMultithreaded = m_bLocalPoseStep = m_bWorldPoseStep = false;
}

void qCEntityCpnt3dGraphicObject::Uninit()
{
    // The steps leave first, so that none can run on a component whose drawable is already
    // released.
    _UnregisterAnimSteps(m_iStepsPriority);
    ReleaseDrawable();
    qCEntityCpnt3dNode::Uninit();
}
