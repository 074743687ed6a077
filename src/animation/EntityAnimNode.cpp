/*
 * Implements the common part of animation node components and the driver that connects the root of
 * a node tree to the graphic component showing it. Activating a node sets its start time and makes
 * it the current input of its player, with a blend. In a frame the driver updates the root's
 * animation node, evaluates the local pose, turns it into a world pose and hands that to the
 * graphic; then the root's OnPoseUpdated moves an animatic node's own timeline to the node's time.
 * The driver keeps the local and the world pose as members shared by these steps, so each step
 * relies on the one before it.
 */
#include "animation/EntityAnimNode.h"

#include "animation/AnimGraphic3dObject.h"
#include "animation/AnimNode.h"
#include "animation/EntityAnimPlayer.h"
#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "game_objects/GameObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_framework/CineBloc.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillAnimNodeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Anim Node"_qs);
    metaClass->SetVersion(qIEntityCpntAnimNodeSettings::kVersionMajor, qIEntityCpntAnimNodeSettings::kVersionMinor);
}

void FillAnimaticNodeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Animatic node"_qs);
    metaClass->SetVersion(qIEntityCpntAnimaticNodeSettings::kVersionMajor,
                          qIEntityCpntAnimaticNodeSettings::kVersionMinor);
}

// A root that is not an animation node gets no driver, and the caller receives null.
qIEntityAnimNode* MakeDriver(qCEntityCpnt3dGraphicObject* cpnt, qIEntityCpnt* root)
{
    auto* node = dynamic_cast<qIEntityCpntAnimNode*>(root);
    return node ? new qCEntityAnimDriver(cpnt, node) : nullptr;
}

// The comma expression runs the installation while this file's globals are initialised, so no
// other code has to call it.
const bool gDriverInstalled = (InstallEntityAnimDriver(), true);
} // namespace

Q_META_CLASS_REGISTER(qIEntityCpntAnimNodeSettings, qIEntityCpntSettings, MetaClassOption_Abstract,
                      &FillAnimNodeSettings)
Q_META_CLASS_REGISTER(qIEntityCpntAnimNode, qIEntityCpnt, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIEntityCpntAnimaticNodeSettings, qIEntityCpntAnimNodeSettings, MetaClassOption_Abstract,
                      &FillAnimaticNodeSettings)
Q_META_CLASS_REGISTER(qIEntityCpntAnimaticNode, qIEntityCpntAnimNode, MetaClassOption_Abstract, nullptr)

void InstallEntityAnimDriver()
{
    qCEntityCpnt3dGraphicObject::SetAnimDriverMaker(&MakeDriver);
}

// ---------------------------------------------------------------------------------------------
// qIEntityCpntAnimNodeSettings

qIEntityCpntAnimNodeSettings::qIEntityCpntAnimNodeSettings()
    : m_oGraphicObject(this), m_oAnimaticPlayer(this), m_oAnimaticStartTimeRef(this)
{
    // Lets the graphic picker take the first graphic component found when none is named. The
    // classes required here are settings classes; ResolveLinks asks for the matching runtime
    // classes.
    m_oGraphicObject.m_bAcceptAny = true;
    m_oGraphicObject.m_pRequiredClass = qCEntityCpnt3dGraphicObjectSettings::s_pMetaClass;
    m_oAnimaticPlayer.m_pRequiredClass = qCEntityCpntAnimPlayerSettings::s_pMetaClass;
    m_oAnimaticStartTimeRef.m_pRequiredClass = qIEntityCpntAnimNodeSettings::s_pMetaClass;
}

bool qIEntityCpntAnimNodeSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // This is the version of this class's own part, counted apart from that of a derived class. A
    // record of minor version 0 holds none of the fields below, and version 2 put the random start
    // flag between the pickers and the blend duration, so the steps cannot be regrouped.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || minor >= 1) &&
        (!s.SerializeObject(m_oGraphicObject, "") || !s.SerializeObject(m_oAnimaticPlayer, "") ||
         !s.SerializeObject(m_oAnimaticStartTimeRef, "")))
        return false;
    if ((saving || minor >= 2) && !s.SerializeBool(m_bRandomStartTime, ""))
        return false;
    return !(saving || minor >= 1) || s.SerializeFloat(m_fBlendDuration, "");
}

// ---------------------------------------------------------------------------------------------
// qIEntityCpntAnimNode

const qIEntityCpntAnimNodeSettings* qIEntityCpntAnimNode::GetNodeSettings() const
{
    return dynamic_cast<const qIEntityCpntAnimNodeSettings*>(m_pSettings);
}

qCAnimGraphic3dObject* qIEntityCpntAnimNode::GetAnimatedGraphic() const
{
    if (!m_pGraphicCpnt)
        return nullptr;
    auto* graphic = dynamic_cast<qCAnimGraphic3dObject*>(m_pGraphicCpnt->GetDrawable());
    // A graphic without a skeleton counts as not animated and gives null.
    return graphic && graphic->HasSkeleton() ? graphic : nullptr;
}

void qIEntityCpntAnimNode::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qIEntityCpntAnimNodeSettings* settings = GetNodeSettings();
    if (!settings || !m_pEntity)
        return;
    // The static_casts rely on the class passed to each PickOfType. A picker that finds nothing
    // leaves a null link, which the users of these pointers test for.
    m_pGraphicCpnt = static_cast<qCEntityCpnt3dGraphicObject*>(
        settings->m_oGraphicObject.PickOfType(m_pEntity, qCEntityCpnt3dGraphicObject::s_pMetaClass));
    m_pPlayer = static_cast<qCEntityCpntAnimPlayer*>(
        settings->m_oAnimaticPlayer.PickOfType(m_pEntity, qCEntityCpntAnimPlayer::s_pMetaClass));
    auto* reference = settings->m_oAnimaticStartTimeRef.PickOfType(m_pEntity, qIEntityCpntAnimNode::s_pMetaClass);
    m_pStartTimeRef = static_cast<qIEntityCpntAnimNode*>(reference);
}

void qIEntityCpntAnimNode::UnresolveLinks()
{
    m_pGraphicCpnt = nullptr;
    m_pPlayer = nullptr;
    m_pStartTimeRef = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qIEntityCpntAnimNode::OnActivate()
{
    const qIEntityCpntAnimNodeSettings* settings = GetNodeSettings();
    // A looping node still mixed in keeps running.
    if (!(IsLooping() && m_bBlendedIn))
    {
        // The start time comes from the reference node if there is one, which keeps the two in
        // step and overrides the random start. Otherwise a reversed node starts at its end and
        // others at 0, unless a random start replaces either.
        f32 time = 0.0f;
        if (m_pStartTimeRef)
            time = m_pStartTimeRef->GetTime();
        else
        {
            time = IsReversed() ? GetDuration() : 0.0f;
            // The draw gives 0 to 999 thousandths, so the start lies below the full duration: 250
            // with a duration of 2 seconds starts at 0.5.
            if (settings && settings->m_bRandomStartTime)
                time = f32(qRand() % 1000u) * 0.001f * GetDuration();
        }
        SetTime(time);
    }
    // A player is itself an animation node and may have picked itself; it must not become its own
    // input.
    if (!m_pPlayer || m_pPlayer == this)
        return;
    // The 0.2 applies when the settings are of another class and give no blend duration.
    m_pPlayer->SetCurrentInput(this, settings ? settings->m_fBlendDuration : 0.2f);
}

// ---------------------------------------------------------------------------------------------
// qIEntityCpntAnimaticNodeSettings

bool qIEntityCpntAnimaticNodeSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntAnimNodeSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Up to minor version 1 these fields were stored in this class's own part, without a random
    // start flag; the start time reference is there from version 1 only. They fill the same
    // members that the base class reads in newer files.
    if (!saving && minor <= 1)
    {
        if (!s.SerializeObject(m_oGraphicObject, "") || !s.SerializeObject(m_oAnimaticPlayer, ""))
            return false;
        if (minor == 1 && !s.SerializeObject(m_oAnimaticStartTimeRef, ""))
            return false;
        if (!s.SerializeFloat(m_fBlendDuration, ""))
            return false;
    }
    return s.SerializeObject(m_oCinematic, "");
}

bool qIEntityCpntAnimaticNodeSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // Tried before the base class's own upgrade, which runs only if this one does not apply.
    return ReplaceLoadedClass(record, qCTString<qChar>("qIEntityCpntAnimNodeSettings"_qs),
                              qCTString<qChar>("qIEntityCpntAnimaticNodeSettings"_qs), false) ||
           qIEntityCpntAnimNodeSettings::UpgradeClassInfo(record);
}

void qIEntityCpntAnimaticNodeSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntAnimNodeSettings::LoadResources(owner);
    // The owner is added before the timeline is activated and removed after it is deactivated, so
    // the timeline has an owner for as long as it is active.
    m_oCinematic.AddOwner(this, GetMetaClass());
    // Blocs that place things do it from the settings' owner until a component copies the
    // timeline and follows its entity.
    if (const qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr)
    {
        // Without an owning game object the context and the transform keep the values they had.
        // Position and rotation are taken over, the object's scale is not.
        m_oCinematic.m_pOwnerContext = go->GetScene();
        m_oCinematic.m_mTransform.SetRotationFromQuaternion(go->GetWorldRotation());
        m_oCinematic.m_mTransform.SetTranslation(go->GetWorldPosition());
    }
    m_oCinematic.Activate();
}

void qIEntityCpntAnimaticNodeSettings::UnloadResources()
{
    // The reverse of LoadResources, with the base part last.
    m_oCinematic.Deactivate();
    m_oCinematic.RemoveOwner(this);
    qIEntityCpntAnimNodeSettings::UnloadResources();
}

void qIEntityCpntAnimaticNodeSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntAnimNodeSettings::Check(pass, report, owner);
    // The timeline's own check does not reach its blocs: its holder runs them, as the cinematic
    // component does, naming the game object that owns the entity settings.
    const qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr;
    m_oCinematic.Check(pass, report, go);
    for (qICineBloc* bloc : m_oCinematic.m_vpBlocs)
        if (bloc)
            bloc->Check(pass, report, go);
}

// ---------------------------------------------------------------------------------------------
// qIEntityCpntAnimaticNode

void qIEntityCpntAnimaticNode::Init(qCEntity* entity)
{
    qIEntityCpntAnimNode::Init(entity);
    // Each component plays a copy of its own, so components sharing the same settings do not share
    // a playback time.
    if (auto* settings = dynamic_cast<qIEntityCpntAnimaticNodeSettings*>(m_pSettings))
        m_oCinematic.CopyFrom(settings->m_oCinematic);
    m_oCinematic.AddOwner(this, GetMetaClass());
    // Named events of the timeline come back to this node, and OnNamedEvent hands them to the
    // entity.
    m_oCinematic.m_pEventReceiver = this;
    m_oCinematic.m_pOwnerContext = entity ? entity->GetScene() : nullptr;
}

void qIEntityCpntAnimaticNode::ResolveLinks()
{
    qIEntityCpntAnimNode::ResolveLinks();
    m_oCinematic.Activate();
    // Null when there is no such bloc or it is of another kind; EmitMoveRamp then does nothing.
    // The pointer leads into the timeline and is dropped in UnresolveLinks.
    m_pMoveRamp = dynamic_cast<qCBasicFloatRampCineBloc*>(m_oCinematic.FindMoveAnimBloc());
    // Gives the timeline a valid place at once, since the listeners joined next report later
    // changes only. The base class must have resolved the graphic component by now.
    CopyGraphicTransform();
    AddTransformListeners();
}

void qIEntityCpntAnimaticNode::AddTransformListeners()
{
    using Self = qIEntityCpntAnimaticNode;
    // The flag keeps a second call from adding the same listeners twice.
    if (m_pEntity && !m_bEntityListened)
    {
        m_pEntity->m_vPositionListeners.Append(qCTDelegate<void(const qCVec3&)>::FromMember<&Self::_OnEntityPosition>(this));
        m_pEntity->m_vRotationListeners.Append(
            qCTDelegate<void(const qCQuaternion&)>::FromMember<&Self::_OnEntityRotation>(this));
        m_bEntityListened = true;
    }
    if (m_pGraphicCpnt && !m_pListenedGraphic)
    {
        m_pGraphicCpnt->m_vTransformListeners.Append(
            qCEntityCpnt3dNode::TransformListener::FromMember<&Self::_OnGraphicTransform>(this));
        // Remembers which component was joined, so that the removal goes to that one whatever
        // m_pGraphicCpnt holds by then.
        m_pListenedGraphic = m_pGraphicCpnt;
    }
}

void qIEntityCpntAnimaticNode::RemoveTransformListeners()
{
    using Self = qIEntityCpntAnimaticNode;
    // Removes a single matching entry, the counterpart of the single Append, and does nothing if
    // there is none.
    const auto removeFirst = [](qCTVector<qSDelegate>& list, const qSDelegate& mine) {
        for (u32 i = 0; i < list.GetCount(); ++i)
            if (list[i] == mine)
            {
                list.RemoveAt(i);
                return;
            }
    };
    if (m_bEntityListened && m_pEntity)
    {
        removeFirst(m_pEntity->m_vPositionListeners,
                    qCTDelegate<void(const qCVec3&)>::FromMember<&Self::_OnEntityPosition>(this));
        removeFirst(m_pEntity->m_vRotationListeners,
                    qCTDelegate<void(const qCQuaternion&)>::FromMember<&Self::_OnEntityRotation>(this));
    }
    m_bEntityListened = false;
    if (m_pListenedGraphic)
        removeFirst(m_pListenedGraphic->m_vTransformListeners,
                    qCEntityCpnt3dNode::TransformListener::FromMember<&Self::_OnGraphicTransform>(this));
    m_pListenedGraphic = nullptr;
}

void qIEntityCpntAnimaticNode::UnresolveLinks()
{
    // Comes first, while the entity and the graphic component can still be reached; the base class
    // clears its links last.
    RemoveTransformListeners();
    m_pMoveRamp = nullptr;
    m_oCinematic.Deactivate();
    qIEntityCpntAnimNode::UnresolveLinks();
}

void qIEntityCpntAnimaticNode::CopyGraphicTransform()
{
    // Replaces the whole matrix, scale included. Without a graphic component the timeline keeps
    // its transform.
    if (m_pGraphicCpnt)
        m_oCinematic.m_mTransform = m_pGraphicCpnt->GetNode().GetWorldMatrix();
}

void qIEntityCpntAnimaticNode::OnBlendIn()
{
    // Marks the node as mixed in. OnActivate reads this to let a looping node run on instead of
    // setting its time again.
    m_bBlendedIn = true;
    const f32 time = GetTime();
    qCCinematicPlayer& player = m_oCinematic.GetPlayer();
    player.AnnounceStartOnceIn(m_oCinematic.m_pOwnerContext);
    if (player.m_bIsPlaying)
        player.Stop();
    // Written after Stop, so the player goes on from the node's time and not from whatever
    // stopping left behind.
    player.m_fCurTime = time;
    player.m_bIsPlaying = true;
    player.m_bIsPaused = false;
    player.m_bIsLooping = IsLooping();
    // A step of no length lets the timeline act on its start time without moving past it.
    player.Update(0.0f);
}

void qIEntityCpntAnimaticNode::OnBlendOut()
{
    m_oCinematic.GetPlayer().Stop();
    // From here on the next activation sets the start time again, for looping nodes too.
    m_bBlendedIn = false;
}

void qIEntityCpntAnimaticNode::OnPoseUpdated(const qSTime&)
{
    // The timeline does not run on a clock of its own: it is moved by the difference between its
    // time and the node's, so changes of the node's speed or time carry over to it.
    qCCinematicPlayer& player = m_oCinematic.GetPlayer();
    const f32 duration = m_oCinematic.m_fDuration;
    const f32 before = player.m_fCurTime;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    f32 target = std::clamp(GetTime(), 0.0f, std::max(duration, 0.0f));
    // A reversed node's time is mirrored: at 1 second of 3 the target is 2.
    if (IsReversed())
        target = duration - target;
    f32 delta = target - before;
    // A looping node that has wrapped still moves forward: from 1.9 to 0.1 with a duration of 2
    // the difference is -1.8, and adding 2 gives a step of 0.2.
    if (IsLooping() && delta < 0.0f)
        delta += duration;
    player.Advance(delta);
    EmitMoveRamp(before, target);
}

void qIEntityCpntAnimaticNode::EmitMoveRamp(f32 before, f32 after) const
{
    // Turns the part of the move ramp passed in this frame into root motion for the graphic
    // component's listeners.
    if (!m_pMoveRamp || !m_pGraphicCpnt)
        return;
    const f32 start = m_pMoveRamp->m_fStartTime;
    const f32 span = m_pMoveRamp->GetDuration();
    // A ramp of no length has stepped to its end once its start is passed.
    const auto at = [&](f32 time) {
        // The time as a fraction of the ramp: with a start of 1 and a span of 2, time 1.5 gives
        // 0.25 and time 2 gives 0.5. Times outside the ramp are held at 0 or 1, so they add no
        // movement.
        const f32 x = span > 0.0f ? (time - start) / span : (time >= start ? 1.0f : 0.0f);
        // std::clamp would let a NaN through, so it is turned into 0 first.
        return m_pMoveRamp->EvaluateNormalized(std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f));
    };
    const f32 rise = at(after) - at(before);
    // Only a growing value is sent on. Written as a negated test, it also drops a NaN, which a
    // plain comparison with <= would let pass.
    if (!(rise > 0.0f))
        return;
    qCMatrix4 move = qCMatrix4::Identity;
    // The movement runs along the local z axis and carries no rotation.
    move.SetTranslation(qCVec3(0.0f, 0.0f, rise));
    // Iterates over a copy, so a listener may join or leave the list during its call without
    // upsetting the loop.
    const qCTVector<qSDelegate> listeners = m_pGraphicCpnt->m_vRootMotionListeners;
    for (const qSDelegate& listener : listeners)
        qCEntityCpnt3dGraphicObject::RootMotionListener::Call(listener, move);
}

void qIEntityCpntAnimaticNode::OnNamedEvent(const qCGameNamedEvent& event)
{
    // Without an entity the event is dropped.
    if (m_pEntity)
        m_pEntity->PostNamedEvent(event);
}

// ---------------------------------------------------------------------------------------------
// qCEntityAnimDriver

qCEntityAnimDriver::qCEntityAnimDriver(qCEntityCpnt3dGraphicObject* cpnt, qIEntityCpntAnimNode* root)
    : m_pCpnt(cpnt), m_pRoot(root)
{
    auto* graphic = dynamic_cast<qCAnimGraphic3dObject*>(cpnt->GetDrawable());
    m_pGraphic = graphic && graphic->HasSkeleton() ? graphic : nullptr;
    // A graphic without a skeleton can still be moved as a whole if the component animates its
    // node; the pose then drives that node. With neither, the component gets no pose source.
    const bool staticPose = !m_pGraphic && cpnt->AnimatesNode();
    // Hands out this object while it is still being constructed, so m_pGraphic has to be set
    // before this call.
    cpnt->SetAnimation(this, m_pGraphic || staticPose ? this : nullptr, staticPose);
}

qCEntityAnimDriver::~qCEntityAnimDriver()
{
    // The graphic may still hold the address of m_oWorld from ApplyPose, and that member is about
    // to go.
    if (m_pGraphic)
        m_pGraphic->SetExternalWorldPose(nullptr);
}

void qCEntityAnimDriver::Advance(f32 dt, f32 total)
{
    qSTime time;
    time.m_fElapsed = dt;
    time.m_fTotal = total;
    // The node is asked for on each call and may be null, in which case the frame is passed over.
    if (qIAnimNode* node = m_pRoot->GetAnimNode())
        node->Update(time);
}

void qCEntityAnimDriver::Evaluate(qSAnimLocalPose& out, bool)
{
    qIAnimNode* node = m_pRoot->GetAnimNode();
    if (!node)
    {
        // Null tells the reader that nothing was evaluated; the bones in the output are left as
        // they were.
        out.m_pEvaluatedNode = nullptr;
        return;
    }
    // Sized before evaluation so that there is one transform for each bone of the skeleton.
    if (m_pGraphic)
        m_oLocal.Resize(m_pGraphic->GetSkeleton()->GetBoneCount());
    node->Evaluate(m_oLocal, false);
    out.m_pEvaluatedNode = this;
    // The pose is kept twice: as separate translation, rotation and scale in m_oLocal for the
    // later steps, and as matrices in the output, where the local-pose listeners can edit it.
    out.m_vBones.Resize(m_oLocal.GetCount());
    for (u32 i = 0; i < m_oLocal.GetCount(); ++i)
        m_oLocal.m_vTransforms[i].GetMatrix(out.m_vBones[i]);
    m_oLocal.m_oRootMotion.GetMatrix(out.m_mRootMotion);
}

void qCEntityAnimDriver::FinishFrame(f32 dt, f32 total)
{
    qSTime time;
    time.m_fElapsed = dt;
    time.m_fTotal = total;
    // Kept apart from Advance because the timeline is moved once the pose is done, with its events
    // and root motion.
    m_pRoot->OnPoseUpdated(time);
}

void qCEntityAnimDriver::GetRootTransform(qCVec3& position, qCQuaternion& rotation, qCVec3& scale) const
{
    // With no pose evaluated yet the three outputs are not written, so the caller has to give them
    // values beforehand.
    if (m_oLocal.IsEmpty())
        return;
    // The first transform of the pose stands for the root.
    position = m_oLocal.m_vTransforms[0].m_v3Translation;
    rotation = m_oLocal.m_vTransforms[0].m_qRotation;
    scale = m_oLocal.m_vTransforms[0].m_v3Scale;
}

void qCEntityAnimDriver::Start()
{
    // The test makes a repeated Start harmless: blending in again would set the timeline back to
    // its start step.
    if (!m_pRoot->IsBlendedIn())
        m_pRoot->OnBlendIn();
}

void qCEntityAnimDriver::Stop()
{
    // Likewise a root that is not mixed in is not blended out a second time.
    if (m_pRoot->IsBlendedIn())
        m_pRoot->OnBlendOut();
}

const qIAnimSkeleton* qCEntityAnimDriver::GetSkeleton() const
{
    // The driver acts as the skeleton itself, but only when there are bones to pose.
    return m_pGraphic ? this : nullptr;
}

void qCEntityAnimDriver::ComputeWorldPose(const qSAnimLocalPose& local, qSAnimWorldPose& out) const
{
    if (!m_pGraphic)
        return;
    // Local-pose listeners (bone controllers) may have edited the bones' matrices.
    if (!m_pCpnt->m_vLocalPoseListeners.IsEmpty() && local.m_vBones.GetCount() == m_oLocal.GetCount())
        for (u32 i = 0; i < m_oLocal.GetCount(); ++i)
            m_oLocal.m_vTransforms[i].SetFromMatrix(local.m_vBones[i]);
    ComputeBoneWorldMatrices(m_oLocal, m_oWorld, *m_pGraphic->GetSkeleton());
    // Taken from the incoming pose and not from m_oLocal, so changes made to it after Evaluate are
    // kept.
    m_oWorld.m_mRootMotion = local.m_mRootMotion;
    out.m_vBones = m_oWorld.m_vMatrices;
    out.m_mRootMotion = m_oWorld.m_mRootMotion;
    if (!m_oWorld.m_oBox.IsValid())
    {
        // A minimum above the maximum marks the box as empty, so it cannot be taken for a real box
        // around the origin.
        out.m_v3Min = qCVec3(1.0f, 1.0f, 1.0f);
        out.m_v3Max = qCVec3(-1.0f, -1.0f, -1.0f);
    }
    else
    {
        out.m_v3Min = m_oWorld.m_oBox.m_v3Min;
        out.m_v3Max = m_oWorld.m_oBox.m_v3Max;
    }
}

void qCEntityAnimDriver::ApplyPose(const qSAnimWorldPose& pose)
{
    if (!m_pGraphic)
        return;
    // World-pose hooks of the graphic component may have changed bones of the computed pose.
    if (pose.m_vBones.GetCount() == m_oWorld.m_vMatrices.GetCount())
        for (u32 i = 0; i < pose.m_vBones.GetCount(); ++i)
            m_oWorld.m_vMatrices[i] = pose.m_vBones[i];
    // The graphic gets the address and not a copy: m_oWorld has to live, and changes to it show,
    // until ReturnToBindPose or the destructor takes the pointer back.
    m_pGraphic->SetExternalWorldPose(&m_oWorld);
}

void qCEntityAnimDriver::ReturnToBindPose()
{
    // Only the pointer is withdrawn; the stored poses remain, and the next ApplyPose sets it
    // again.
    if (m_pGraphic)
        m_pGraphic->SetExternalWorldPose(nullptr);
}
