/*
 * Plays a transform track onto a game object, either from a loaded animation or from keys held in
 * the bloc itself. GetActiveTrack makes that choice, and the duration, the drawing and the updates
 * go through it. OnStart captures the target's placement as a start frame, and OnUpdate samples
 * the track and carries the result through that frame when a start option is on. The choice is
 * made anew on each call, so it can change once an animation finishes loading.
 */
#include "cinematics/ObjectTrackCineBloc.h"

#include "app/Scheduler.h"
#include "cinematics/CameraModifierCineBlocs.h"
#include "game_framework/GoDebugDrawParams.h"
#include "game_objects/EditorControlBehaviour.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "maths/BoneTransform.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <cmath>
#include <vector>

namespace
{
void FillObjectTrack(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCObjectTrackAnimCineBloc::kVersionMinor);
    meta->SetLabel("Object track animation"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCObjectTrackAnimCineBloc, qICineBloc, MetaClassOption_NoCopy, &FillObjectTrack)

bool qCObjectTrackAnimCineBloc::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // The stored minor version selects the layout: below 2 one flag stands for both start options,
    // from 2 each has its own, and the bloc's own track exists from 1 on.
    const u32 v = CineStoredMinor(s, kTypeId, kVersionMinor);
    if (!qICineBloc::Serialize(s) || !m_oAnimation.Serialize(s) || !m_pTarget.Serialize(s))
        return false;
    if (v < 2)
    {
        bool apply = m_bApplyStartPosition;
        if (!s.SerializeBool(apply, ""))
            return false;
        // Copied back only when loading, so saving leaves the two separate options untouched.
        if (!saving)
            m_bApplyStartPosition = m_bApplyStartRotation = apply;
    }
    if (v >= 2 &&
        (!s.SerializeBool(m_bApplyStartPosition, "") || !s.SerializeBool(m_bApplyStartRotation, "")))
        return false;
    if (!s.SerializeFloat(m_fAnimSpeed, ""))
        return false;
    return v < 1 || s.SerializeObject(m_oTrack, "m_oTrack");
}

const qCAnimation* qCObjectTrackAnimCineBloc::LoadedAnimation() const
{
    const qCAnimation* animation = m_oAnimation.Get();
    // An animation that is still loading counts as absent, so callers fall back to the bloc's own
    // track meanwhile.
    return animation && animation->IsLoaded() ? animation : nullptr;
}

const qCAnimationTrack* qCObjectTrackAnimCineBloc::GetActiveTrack() const
{
    const qCAnimation* animation = LoadedAnimation();
    if (!animation || animation->GetTrackCount() == 0)
        return &m_oTrack;
    // Takes the first track that does not have exactly one key: key counts of 1, 1 and 24 select
    // the third. When every track has a single key the result is null, which callers must handle.
    for (u32 i = 0; i < animation->GetTrackCount(); ++i)
        if (animation->GetTrack(i).GetKeyCount() != 1)
            return &animation->GetTrack(i);
    return nullptr;
}

f32 qCObjectTrackAnimCineBloc::GetDuration() const
{
    const qCAnimationTrack* track = GetActiveTrack();
    // A speed this close to zero is treated as no playback, which also keeps it out of the
    // division below. At speed 2, a last key at 4 s gives 2 s.
    if (std::fabs(m_fAnimSpeed) < 0.01f || !track)
        return 0.0f;
    if (track->GetKeyCount() == 0)
        return 1.0f;
    return track->GetLastKeyTime() / m_fAnimSpeed;
}

void qCObjectTrackAnimCineBloc::SetDuration(f32 duration)
{
    if (m_oTrack.GetKeyCount() > 0)
    {
        m_oTrack.SetLastKeyTime(duration);
        return;
    }
    // An empty track has no last key to move, so it gets two keys with default transforms, one at
    // each end of the span.
    m_oTrack.AddKey(0.0f, qSBoneTransform());
    m_oTrack.AddKey(duration, qSBoneTransform());
}

void qCObjectTrackAnimCineBloc::SetEditTime(f32 time)
{
    m_fEditTime = time;
    RefreshEditorControl();
}

void qCObjectTrackAnimCineBloc::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    // The address tells whether the bloc's own track is in use; keys of a loaded animation are not
    // shown.
    if (GetActiveTrack() != &m_oTrack)
        return;
    for (f32 time : m_oTrack.m_vTimes)
        points.Append(qCVec2(time, 1.0f));
}

void qCObjectTrackAnimCineBloc::GetKeyTimes(qCTVector<f32>& times) const
{
    if (GetActiveTrack() != &m_oTrack)
        return;
    for (f32 time : m_oTrack.m_vTimes)
        times.Append(time);
}

void qCObjectTrackAnimCineBloc::DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context, f32 localTime)
{
    const qCAnimationTrack* track = GetActiveTrack();
    if (!track || track->GetKeyCount() < 2)
        return;
    qCMatrix4 frame;
    if (const qCGameObject* target = m_pTarget.PeekTarget(); target && (m_bApplyStartPosition || m_bApplyStartRotation))
    {
        if (m_bApplyStartRotation)
            frame.SetRotationFromQuaternion(target->GetRotation());
        if (m_bApplyStartPosition)
            frame.SetTranslation(target->GetPosition());
    }
    const f32 length = track->GetLastKeyTime();
    std::vector<qCVec3> path;
    qSBoneTransform sample;
    // Times come from the index, so no rounding error builds up. The last key is sampled
    // separately after the loop: a length of 1 gives 0, 0.3, 0.6, 0.9 and 1.
    for (u32 i = 0; f32(i) * 0.3f < length; ++i)
        if (track->Sample(f32(i) * 0.3f, sample, false))
            path.push_back(frame.TransformPoint(sample.m_v3Translation));
    if (track->Sample(length, sample, false))
        path.push_back(frame.TransformPoint(sample.m_v3Translation));
    const qSImDrawParams& params = context.m_oDrawParams;
    renderer.DrawPolyline({u32(path.size()), path.data()}, false, params);
    if (!(localTime >= 0.0f && localTime <= GetDuration()) || !track->Sample(localTime, sample, false))
        return;
    qCMatrix4 axes;
    axes.SetRotationFromQuaternion(sample.m_qRotation);
    renderer.DrawSphere(qSImSphere(sample.m_v3Translation, 0.3f, 0.09f, 16, 8), params);
    renderer.DrawArrow(sample.m_v3Translation, sample.m_v3Translation + axes.GetRow(2), 0.3f, params);
}

void qCObjectTrackAnimCineBloc::Activate()
{
    qICineBloc::Activate();
    if (!m_oAnimation.IsEmpty())
        m_oAnimation.Resolve();
    m_pTarget.Get(GoPtrReason_Other);
}

f32 qCObjectTrackAnimCineBloc::GetWrapLength() const
{
    // With a loaded animation this is the length of the whole animation, not the last key of the
    // chosen track.
    if (const qCAnimation* animation = LoadedAnimation())
        return animation->GetDuration();
    return m_oTrack.GetLastKeyTime();
}

void qCObjectTrackAnimCineBloc::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    qCGameObject* target = m_pTarget.Get(GoPtrReason_Other);
    if (!target || (!m_bApplyStartPosition && !m_bApplyStartRotation))
        return;
    // Captured once per start, because the updates move the target and reading it again would add
    // the motion onto itself. An option that is off leaves its part of the frame neutral.
    m_mStart.SetIdentity();
    if (m_bApplyStartRotation)
        m_mStart.SetRotationFromQuaternion(target->GetRotation());
    m_mStart.SetTranslation(m_bApplyStartPosition ? target->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f));
}

void qCObjectTrackAnimCineBloc::OnUpdate(const qSTime& time)
{
    const qCAnimationTrack* track = GetActiveTrack();
    qCGameObject* target = m_pTarget.GetTarget();
    if (!track || !target)
        return;
    f32 a = time.m_fTotal * m_fAnimSpeed;
    // One step rather than a loop of additions: a length of 0 leaves the time as it is.
    const f32 length = GetWrapLength();
    // Wraps negative times so that reverse play loops. With speed -1 and length 2, t = 2.5 gives
    // -2.5, then -0.5 from fmod, which keeps the sign, then 1.5. Times of zero or more go to
    // Sample unwrapped. An infinite time is excluded because fmod would turn it into NaN.
    if (a < 0.0f && length > 0.0f && std::isfinite(a))
    {
        a = std::fmod(a, length);
        if (a < 0.0f)
            a += length;
    }
    qSBoneTransform sample;
    // A failed sample leaves the target where the previous update put it.
    if (!track->Sample(a, sample, false))
        return;
    qCVec3 position = sample.m_v3Translation;
    qCQuaternion rotation = sample.m_qRotation;
    if (m_bApplyStartPosition || m_bApplyStartRotation)
    {
        position = m_mStart.TransformPoint(position);
        qCMatrix4 axes;
        axes.SetRotationFromQuaternion(rotation);
        // The rotation is rebuilt from its forward and up axes after the start frame has turned
        // them; as directions, they ignore the frame's translation.
        rotation.SetLookRotation(m_mStart.TransformDirection(axes.GetRow(2)), m_mStart.TransformDirection(axes.GetRow(1)));
    }
    target->SetWorldPosition(position);
    target->NotifyWorldTransformChanged(qCGameObject::kTransformPosition);
    target->SetWorldRotation(rotation);
    target->NotifyWorldTransformChanged(qCGameObject::kTransformRotation);
}

void qCObjectTrackAnimCineBloc::OnStop(const qSTime& time)
{
    // The next OnStart fetches the target again through Get.
    m_pTarget.Unresolve();
    qICineBloc::OnStop(time);
}
