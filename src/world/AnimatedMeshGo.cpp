/*
 * Plays one held animation on a static mesh whose geometry has a skeleton, and carries the
 * playback through saved states. The animation reference is resolved on entering the scene and
 * released on leaving; playback then starts at game start or through the script methods. Most
 * playback calls are handed to free functions working on the geometry's graphic object, while
 * start, speed changes and transform resets go to its animation tree after a null check. The
 * current speed is shared by all of this: game start resets it from the initial speed, scripts
 * change it, and later held plays read it.
 */
#include "world/AnimatedMeshGo.h"

#include "animation/AnimGraphic3dObject.h"
#include "animation/SkeletonTools.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "render/scenegraph/SceneGraph.h"
#include "world/StaticMeshAnimation.h"

Q_META_CLASS_REGISTER(qCAnimatedMeshGoState, qCGoStateStaticMesh, MetaClassOption_None,
                      &qCAnimatedMeshGoState::_RegisterMembers)
Q_META_CLASS_REGISTER(qCAnimatedMeshGo, qCStaticMeshGO, MetaClassOption_NoCopy, &qCAnimatedMeshGo::_RegisterMembers)

void qCAnimatedMeshGoState::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Animated mesh state"_qs);
    // Registration order is not stream order: the speed is registered before the highlight flag,
    // while Serialize puts it after.
    Q_META_ATTRIBUTE(meta, qCAnimatedMeshGoState, m_rrAnim, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCAnimatedMeshGoState, m_fCurAnimTime, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCAnimatedMeshGoState, m_fCurAnimSpeed, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCAnimatedMeshGoState, m_bHilightActive, NextMemberId());
}

bool qCAnimatedMeshGoState::Serialize(qISerializer& s)
{
    if (!qCGoStateStaticMesh::Serialize(s))
        return false;
    // Saving uses the current layout, so the stream's own version matters only when not saving. A
    // 1.0 file gives minor 0: the last read is skipped and the speed keeps its present value,
    // which is 1 in a fresh state.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!m_rrAnim.Serialize(s) || !s.SerializeFloat(m_fCurAnimTime, "m_fCurAnimTime") ||
        !s.SerializeBool(m_bHilightActive, "m_bHilightActive"))
        return false;
    return minor < 1 || s.SerializeFloat(m_fCurAnimSpeed, "m_fCurAnimSpeed");
}

void qCAnimatedMeshGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCAnimatedMeshGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Animated mesh"_qs);
    RegisterMetaMethod<C>(meta, 0x06B3FF70u, "Sc_PlayAnimationOnce"_qs, &C::Sc_PlayAnimationOnce);
    RegisterMetaMethod<C>(meta, 0x06B3FF71u, "Sc_PlayAnimationLoop"_qs, &C::Sc_PlayAnimationLoop);
    RegisterMetaMethod<C>(meta, 0x06B3FF72u, "Sc_SetCurAnimSpeed"_qs, &C::Sc_SetCurAnimSpeed, {"Speed"_qs});
}

bool qCAnimatedMeshGo::Serialize(qISerializer& s)
{
    return qCStaticMeshGO::Serialize(s) && m_rAnimation.Serialize(s) &&
           s.SerializeFloat(m_fInitialSpeed, "m_fInitialSpeed") && s.SerializeBool(m_bPlayOnStart, "m_bPlayOnStart");
}

qCAnimGraphic3dObject* qCAnimatedMeshGo::GetAnimatedObject()
{
    return GetAnimatedGraphicObject(GetGeometry().GetGraphicObject());
}

void qCAnimatedMeshGo::OnEnterScene()
{
    qCStaticMeshGO::OnEnterScene();
    if (!m_rAnimation.IsEmpty())
        m_rAnimation.Resolve();
}

void qCAnimatedMeshGo::OnExitScene()
{
    m_rAnimation.Release();
    qCStaticMeshGO::OnExitScene();
}

void qCAnimatedMeshGo::OnGameStart()
{
    qCStaticMeshGO::OnGameStart();
    // Reset even when nothing plays on start, so a scripted play begins at the initial speed and
    // not at one left from an earlier run.
    m_fCurAnimSpeed = m_fInitialSpeed;
    if (!m_bPlayOnStart || m_rAnimation.IsEmpty())
        return;
    if (qCAnimGraphic3dObject* animated = GetAnimatedObject())
    {
        const qSAnimPlayRequest request(true, qSRootMotion::None, 0.0f, m_fInitialSpeed, qSAnimPlayRequest::kNoEvent);
        animated->m_oAnimTree.Play(qSAnimPlayRequest(request, m_rAnimation.GetPointer()), 0.0f);
    }
}

void qCAnimatedMeshGo::OnGameStop()
{
    qCStaticMeshGO::OnGameStop();
    StopAnimation();
}

void qCAnimatedMeshGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCStaticMeshGO::DebugDraw(renderer, params);
    qCAnimGraphic3dObject* animated = GetAnimatedObject();
    const qCAnimation* animation = m_rAnimation.Get();
    const qCBasic3dGraphNode* node = GetGeometry().GetNode();
    // The duration test is a negated comparison, so a NaN duration is refused along with zero and
    // negative ones.
    if (!renderer || !GetShowDebug() || !animated || !node || !animation || !(animation->GetDuration() > 0.0f))
        return;
    DrawTrajectories(animated->GetSkeleton(), *renderer, node->GetWorldMatrix(), m_rAnimation.GetPointer(), 0.0f,
                     animation->GetDuration(), params.GetColor());
}

void qCAnimatedMeshGo::ReapplyTransform()
{
    qCStaticMeshGO::ReapplyTransform();
    // The current speed is left alone, so a later held play starts at it again.
    if (qCAnimGraphic3dObject* animated = GetAnimatedObject())
        animated->m_oAnimTree.Play(qSAnimPlayRequest(), 0.0f);
}

qIMetaClass* qCAnimatedMeshGo::GetSaveStateClass() const
{
    return qCAnimatedMeshGoState::GetStaticMetaClass();
}

void qCAnimatedMeshGo::SaveState(qIGoState* state)
{
    qCStaticMeshGO::SaveState(state);
    // A state of another class fails the cast, and then only the static mesh's part is saved.
    if (auto* mine = dynamic_cast<qCAnimatedMeshGoState*>(state))
        SaveAnimationState(GetGeometry().GetGraphicObject(), *mine);
}

void qCAnimatedMeshGo::LoadState(qIGoState* state)
{
    qCStaticMeshGO::LoadState(state);
    if (const auto* mine = dynamic_cast<const qCAnimatedMeshGoState*>(state))
        RestoreAnimationState(GetGeometry().GetGraphicObject(), *mine);
}

void qCAnimatedMeshGo::Sc_SetCurAnimSpeed(f32 speed)
{
    m_fCurAnimSpeed = speed;
    if (qCAnimGraphic3dObject* animated = GetAnimatedObject())
        animated->m_oAnimTree.SetSpeed(speed);
}

// Uses the current speed, not the initial one: after Sc_SetCurAnimSpeed(2), both script plays
// start at 2 until OnGameStart resets it. The speed may therefore be set before anything is
// playing.
void qCAnimatedMeshGo::PlayHeld(bool loop)
{
    const qSAnimPlayRequest request(loop, qSRootMotion::None, 0.0f, m_fCurAnimSpeed, qSAnimPlayRequest::kNoEvent);
    PlayAnimationRef(m_rAnimation, request, 0.0f);
}

// The leading :: picks the free function of the same name. Without it the lookup would stop at
// this member, whose parameters do not match. The wrappers below rely on the same thing.
void qCAnimatedMeshGo::PlayAnimationRequest(const qSAnimPlayRequest& request, f32 blendTime)
{
    ::PlayAnimationRequest(GetGeometry().GetGraphicObject(), request, blendTime);
}

void qCAnimatedMeshGo::PlayAnimationRef(const qCResourceRef& animation, const qSAnimPlayRequest& requestTemplate,
                                        f32 blendTime)
{
    ::PlayAnimationRef(GetGeometry().GetGraphicObject(), animation, requestTemplate, blendTime);
}

void qCAnimatedMeshGo::PlayAnimationByName(const qCTStringRef<>& fileName, const qSAnimPlayRequest& requestTemplate,
                                           f32 blendTime)
{
    ::PlayAnimationByName(GetGeometry().GetGraphicObject(), fileName, requestTemplate, blendTime);
}

void qCAnimatedMeshGo::PlayAnimationFromTime(const qCAnimationPtr& animation, f32 time, bool loop, f32 speed)
{
    ::PlayAnimationFromTime(GetGeometry().GetGraphicObject(), animation, time, loop, speed);
}

void qCAnimatedMeshGo::ShowAnimationAtTime(const qCAnimationPtr& animation, f32 time, bool loop)
{
    ::ShowAnimationAtTime(GetGeometry().GetGraphicObject(), animation, time, loop);
}

void qCAnimatedMeshGo::StopAnimation()
{
    ::StopAnimation(GetGeometry().GetGraphicObject());
}

// The last taker wins, and a late release cannot disturb it: if A registers, then B, then A
// switches off, B stays registered. The pointer is not owned, so a listener must switch itself off
// before it dies.
void qCAnimatedMeshGo::SetListener(qIAnimatedMeshListener* listener, bool on)
{
    if (on)
        m_pListener = listener;
    else if (m_pListener == listener)
        m_pListener = nullptr;
}
