/*
 * Plays a camera path, from hand-set keys or an animation resource, and writes it to one of three
 * outputs: a camera object, two modifiers under a parent, or the game camera itself. Activate
 * resolves the resource and objects and measures the motion; OnStart captures the reference frame
 * and hooks the modifiers; OnUpdate sends the pose from Evaluate to the output; OnStop unhooks.
 * The duration is derived from the measured motion length, so it depends on Activate having run.
 * The remaining methods edit, store or draw the path.
 */
#include "cinematics/CamAnimCineBloc.h"

#include "app/Scheduler.h"
#include "cameras/CameraSceneContext.h"
#include "cinematics/CameraModifierCineBlocs.h"
#include "game_framework/Cinematic.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "game_framework/GoDebugDrawParams.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/BoneTransform.h"
#include "maths/Frustum.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <cmath>
#include <vector>

namespace
{
void FillMode(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSCineCamAnimMode::Manual, "Manual", "Manual"},
        {qSCineCamAnimMode::BoneMatrix, "BoneMatrix", "BoneMatrix"},
        {qSCineCamAnimMode::BonePositionAndBoneTarget, "BonePositionAndBoneTarget", "BonePositionAndBoneTarget"},
    };
    FillEnumMetaClass(meta, "qSCineCamAnimMode::EType", "Cine Cam Anim Mode", kValues, 3);
}

void FillCamAnim(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCCineBlocCamAnim::kVersionMinor);
    meta->SetLabel("Camera animation"_qs);
}


// Appends modifier to parent unless it is listed there already.
void Hook(qCCameraModifier& parent, qCCameraModifier& modifier)
{
    // A bloc started twice without a stop would otherwise put the same modifier under the parent
    // twice.
    if (!parent.HasChild(&modifier))
        parent.AddChild(&modifier);
}
} // namespace

Q_META_ENUM_REGISTER(qSCineCamAnimMode::EType, &FillMode)
Q_META_CLASS_REGISTER(qCCineBlocCamAnim, qICineBloc, MetaClassOption_NoCopy, &FillCamAnim)

qCCamera* FindCineGameCamera(const qICineBloc& bloc)
{
    auto* scene = dynamic_cast<qCGameScene*>(bloc.GetScene());
    qIGame* game = scene ? scene->GetGame() : nullptr;
    return game ? &game->GetGameCamera() : nullptr;
}

qCCameraModifier* FindCineCameraParent(const qICineBloc& bloc)
{
    // A camera root bloc in the same cinematic takes precedence, so the animation's modifiers hang
    // under it; the scene's own root is the fallback.
    if (qCCamRootCineBloc* root = qCCamRootCineBloc::FindFirstIn(bloc.GetCinematic()))
        return &root->m_oModifier;
    qCCameraSceneContext* context = FindCineCameraContext(bloc);
    return context ? &context->GetRootModifier() : nullptr;
}

qCVec3 CineViewDirection(const qCVec3& v)
{
    qCVec3 direction = v;
    return direction.Normalize() ? direction : qCVec3(0.0f, 0.0f, 1.0f);
}

qCCineBlocCamAnim::qCCineBlocCamAnim()
{
    // The modifier tree never drops it by itself: the bloc removes it at the stop.
    m_oPositionModifier.m_fWeight = 0.0f;
}

bool qCCineBlocCamAnim::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 v = CineStoredMinor(s, kTypeId, kVersionMinor);
    // The stream follows the order of these statements, not of the minor versions: the mode of
    // minor 13 comes before the track of minor 1. Reordering them would break stored data. A minor
    // 5 stream ends with the field of view, and later members keep their present values.
    auto from = [&](u32 n) { return v >= n; };
    f32 dropped = 0.0f;
    if (!qICineBloc::Serialize(s) || !m_rAnimation.Serialize(s))
        return false;
    // Minor versions 0 and 1 carry a float here that has no member any more; it is still consumed
    // to keep the following reads aligned.
    if (v < 2 && !s.SerializeFloat(dropped, ""))
        return false;
    if (!m_pCameraObject.Serialize(s))
        return false;
    if (from(13))
    {
        i32 mode = m_eMode;
        if (!s.SerializeInt(mode, "") || mode < 0 || mode > 2)
            return false;
        m_eMode = qSCineCamAnimMode::EType(mode);
        if (!s.SerializeInt(m_iEyeBone, "") || !s.SerializeInt(m_iTargetBone, ""))
            return false;
    }
    if (from(1) && !s.SerializeObject(m_oManualTrack, "m_oManualTrack"))
        return false;
    if (from(2) && (!s.SerializeFloat(m_fStartOffset, "") || !s.SerializeFloat(m_fEndTrim, "")))
        return false;
    // Minor versions 3 to 10 hold one value where 11 and later hold two, further down. Loading
    // copies it into the second slot, so an older stream fills both.
    if (v >= 3 && v <= 10)
    {
        if (!s.SerializeFloat(m_afReserved[0], ""))
            return false;
        if (!saving)
            m_afReserved[1] = m_afReserved[0];
    }
    if ((from(4) && !s.SerializeFloat(m_fWeight, "")) || (from(5) && !s.SerializeFloat(m_fFov, "")) ||
        (from(6) && !s.SerializeFloat(m_fSpeed, "")) || (from(7) && !s.SerializeFloat(m_fRoll, "")))
        return false;
    if ((from(8) && !m_pReferenceObject.Serialize(s)) || (from(9) && !s.SerializeBool(m_bUseReferenceRotation, "")))
        return false;
    if (from(10) && (!s.SerializeFloat(m_fNear, "") || !s.SerializeFloat(m_fFar, "")))
        return false;
    if (from(11) && (!s.SerializeFloat(m_afReserved[0], "") || !s.SerializeFloat(m_afReserved[1], "")))
        return false;
    if (from(12) && !s.SerializeFloat(m_fTargetDistance, ""))
        return false;
    return !from(14) || s.SerializeBool(m_bLoop, "");
}

void qCCineBlocCamAnim::GetClassLabel(qCTString<qChar>& out) const
{
    if (!m_rAnimation.IsEmpty())
    {
        out.Assign(m_rAnimation.GetName());
        return;
    }
    qICineBloc::GetClassLabel(out);
}

f32 qCCineBlocCamAnim::GetSpeed() const
{
    // GetDuration divides by this, so zero, NaN and infinity read as 1.
    return m_fSpeed != 0.0f && std::isfinite(m_fSpeed) ? m_fSpeed : 1.0f;
}

f32 qCCineBlocCamAnim::GetDuration() const
{
    // Offset and trim are in motion time, the result in bloc time: a 10 s motion with offset 1,
    // trim 3 and speed 2 lasts (10 - 4) / 2 = 3 s.
    return (m_fMotionLength - (m_fEndTrim + m_fStartOffset)) / GetSpeed();
}

void qCCineBlocCamAnim::SetDuration(f32 duration)
{
    // Solves GetDuration for the end trim and leaves offset and speed alone. With that same
    // motion, asking for 2 s gives a trim of 10 - 1 - 4 = 5. A negative duration is ignored.
    if (duration >= 0.0f)
        m_fEndTrim = m_fMotionLength - m_fStartOffset - duration * GetSpeed();
}

void qCCineBlocCamAnim::MoveBy(const qCVec3& delta)
{
    for (qSBoneTransform& key : m_oManualTrack.m_vKeys)
        key.m_v3Translation = key.m_v3Translation + delta;
}

void qCCineBlocCamAnim::DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context, f32 time)
{
    const qSImDrawParams params(context.m_oDrawParams, context.GetColor());
    qCVec3 eye, target, up;
    const f32 steps = m_fMotionLength / 0.1f;
    const f32 whole = std::floor(steps);
    // Rounded number of 0.1 s steps, used to size the list and bound the loop: 2.37 s gives 24. An
    // infinite length gives 0, so the loop ends after two samples instead of running on.
    const u32 count = std::isfinite(steps) && steps > 0.0f ? u32(steps - whole > 0.5f ? whole + 1.0f : whole) : 0;
    std::vector<qCVec3> path;
    path.reserve(count + 1);
    for (u32 i = 0; f32(i) * 0.1f < m_fMotionLength && i <= count + 1; ++i)
    {
        Evaluate(f32(i) * 0.1f, eye, target, up);
        path.push_back(eye);
    }
    Evaluate(m_fMotionLength, eye, target, up);
    path.push_back(eye);
    renderer.DrawPolyline({u32(path.size()), path.data()}, false, params);
    // Written as a negated range so that a NaN time is turned away too.
    if (!(time >= 0.0f && time <= GetDuration()))
        return;
    Evaluate(time, eye, target, up);
    // The field of view is kept in degrees and converted to radians here, so 60 becomes about
    // 1.047.
    qSImFrustum frustum(eye, CineViewDirection(target - eye), m_fFov * 0.017453292f, m_fRoll, 0.1f, 10.0f);
    frustum.m_fAspect = 1.7777777f;
    renderer.DrawFrustum(frustum, 0.0f, params);
}

bool qCCineBlocCamAnim::DrivesCameraObject() const
{
    // Asks for a set path, not a found object. A camera object that cannot be found leaves
    // OnUpdate with nothing to write and does not switch the bloc over to the modifiers.
    return m_pCameraObject.IsSet();
}

const qCAnimation* qCCineBlocCamAnim::LoadedAnimation() const
{
    const qCAnimation* animation = m_rAnimation.Get();
    return animation && animation->IsLoaded() ? animation : nullptr;
}

void qCCineBlocCamAnim::Activate()
{
    qICineBloc::Activate();
    // The comparison also catches NaN, which differs from everything, so each speed that GetSpeed
    // replaces is logged.
    if (m_fSpeed != GetSpeed())
    {
        qCTString<qChar> label;
        GetLabel(label);
        qLogWarn("Camera animation '%s': speed %g read as 1", label.CStr() ? label.CStr() : "", double(m_fSpeed));
    }
    // The manual track gives the length until a loaded animation with tracks overrides it,
    // whatever the mode; track 0 then speaks for the whole animation.
    m_fMotionLength = m_oManualTrack.GetLastKeyTime();
    if (!m_rAnimation.IsEmpty())
    {
        m_rAnimation.Resolve();
        const qCAnimation* animation = LoadedAnimation();
        if (animation && animation->GetTrackCount() > 0)
            m_fMotionLength = animation->GetTrack(0).GetLastKeyTime();
    }
    m_pParentModifier = FindCineCameraParent(*this);
    m_pCameraObject.Get(GoPtrReason_Other);
    m_pReferenceObject.Get(GoPtrReason_Other);
}

void qCCineBlocCamAnim::FrameFromSample(const qCAnimationTrack& track, f32 m, qCVec3& eye, qCVec3& target,
                                         qCVec3& up) const
{
    qSBoneTransform sample;
    // A failed sample leaves the caller's values untouched, which is why Evaluate fills in
    // defaults first.
    if (!track.Sample(m, sample, m_bLoop))
        return;
    const qCMatrix4 frame = sample.GetMatrix();
    eye = frame.GetRow(3);
    target = eye + frame.GetRow(2) * m_fTargetDistance;
    up = frame.GetRow(1);
}

void qCCineBlocCamAnim::Evaluate(f32 t, qCVec3& eye, qCVec3& target, qCVec3& up) const
{
    eye = qCVec3(0.0f, 0.0f, 0.0f);
    target = qCVec3(0.0f, 0.0f, m_fTargetDistance);
    up = qCVec3(0.0f, 1.0f, 0.0f);
    // Bloc time to motion time: 2 s at speed 2 with offset 1 samples at 5 s.
    const f32 m = t * GetSpeed() + m_fStartOffset;
    const qCAnimation* animation = LoadedAnimation();
    auto track = [&](i32 index) -> const qCAnimationTrack* {
        if (!animation || index < 0 || u32(index) >= animation->GetTrackCount())
            return nullptr;
        const qCAnimationTrack& found = animation->GetTrack(u32(index));
        return found.GetKeyCount() > 1 ? &found : nullptr;
    };
    switch (m_eMode)
    {
    case qSCineCamAnimMode::Manual:
        FrameFromSample(m_oManualTrack, m, eye, target, up);
        break;
    case qSCineCamAnimMode::BoneMatrix:
        if (const qCAnimationTrack* bone = track(m_iEyeBone))
            FrameFromSample(*bone, m, eye, target, up);
        break;
    case qSCineCamAnimMode::BonePositionAndBoneTarget:
    {
        qSBoneTransform sample;
        // Unless both indices name a track, neither bone is used, so a sampled eye is not paired
        // with a target whose index is invalid.
        const bool bothBones = animation && m_iEyeBone >= 0 && m_iTargetBone >= 0 &&
                               u32(m_iEyeBone) < animation->GetTrackCount() &&
                               u32(m_iTargetBone) < animation->GetTrackCount();
        if (!bothBones)
            break;
        if (const qCAnimationTrack* bone = track(m_iEyeBone); bone && bone->Sample(m, sample, m_bLoop))
            eye = sample.m_v3Translation;
        if (const qCAnimationTrack* bone = track(m_iTargetBone); bone && bone->Sample(m, sample, m_bLoop))
            target = sample.m_v3Translation;
        up = qCVec3(0.0f, 1.0f, 0.0f);
        break;
    }
    }
    // The pose so far is local. A found reference object wins over the cinematic's transform, and
    // identity serves when there is neither.
    const bool relative = m_pReferenceObject.GetTarget() != nullptr;
    const qCMatrix4& frame = relative ? m_mReferenceFrame
                             : m_pCinematic ? m_pCinematic->m_mTransform
                                            : qCMatrix4::Identity;
    eye = frame.TransformPoint(eye);
    target = frame.TransformPoint(target);
    up = frame.TransformDirection(up);
    up.Normalize();
}

void qCCineBlocCamAnim::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    if (qCGameObject* reference = m_pReferenceObject.GetTarget())
    {
        // Captured once per start: if the reference object moves later, the path stays where it
        // began.
        m_mReferenceFrame.SetIdentity();
        if (m_bUseReferenceRotation)
            m_mReferenceFrame.SetRotationFromQuaternion(reference->GetWorldRotation());
        m_mReferenceFrame.SetTranslation(reference->GetWorldPosition());
    }
    if (DrivesCameraObject() || !m_pParentModifier)
        return;
    Hook(*m_pParentModifier, m_oPositionModifier);
    Hook(*m_pParentModifier, m_oNearFarModifier);
}

void qCCineBlocCamAnim::OnUpdate(const qSTime& time)
{
    qCVec3 eye, target, up;
    Evaluate(time.m_fTotal, eye, target, up);
    if (DrivesCameraObject())
    {
        if (auto* camera = static_cast<qCCameraGameObject*>(m_pCameraObject.GetTarget()))
        {
            camera->SetWorldPosition(eye);
            camera->NotifyWorldTransformChanged(qCGameObject::kTransformPosition);
            camera->m_v3FixedLookAt = target;
            camera->m_fFov = m_fFov;
            camera->m_fRoll = m_fRoll;
        }
        return;
    }
    // A roll replaces the sampled up vector with one built from roll, eye and target. A camera
    // object receives the roll as a number instead.
    if (m_fRoll != 0.0f)
        up = RollUpVector(m_fRoll, eye, target);
    if (m_pParentModifier)
    {
        m_oPositionModifier.m_fWeight = m_fWeight;
        m_oPositionModifier.m_v3Eye = eye;
        m_oPositionModifier.m_v3Target = target;
        m_oPositionModifier.m_v3Up = up;
        m_oPositionModifier.m_fFov = m_fFov;
        m_oNearFarModifier.m_fNear = m_fNear;
        m_oNearFarModifier.m_fFar = m_fFar;
        return;
    }
    // Without a parent modifier the pose goes straight to the game camera, and m_fWeight has no
    // effect.
    if (qCCamera* camera = FindCineGameCamera(*this))
    {
        camera->SetEye(eye);
        camera->SetTarget(target);
        camera->SetUp(up);
        camera->SetFov(m_fFov);
        camera->SetNear(m_fNear);
        camera->SetFar(m_fFar);
    }
}

void qCCineBlocCamAnim::OnStop(const qSTime& time)
{
    if (!DrivesCameraObject() && m_pParentModifier)
    {
        m_pParentModifier->RemoveChild(&m_oNearFarModifier);
        m_pParentModifier->RemoveChild(&m_oPositionModifier);
    }
    qICineBloc::OnStop(time);
}

void qCCineBlocCamAnim::SetKeyFromView(u32 index)
{
    auto* scene = dynamic_cast<qCGameScene*>(GetScene());
    qIGame* game = scene ? scene->GetGame() : nullptr;
    if (!game)
        return;
    const qCCamera& view = game->GetFirstViewCamera();
    qCTVector<f32> times;
    qCTVector<qSBoneTransform> keys;
    // Rebuilds the track with exactly two keys, at 0 and at the bloc's duration. The key not named
    // by index keeps its old pose, or a default one if missing, and any third key is dropped.
    // index must be 0 or 1.
    for (u32 i = 0; i < 2; ++i)
    {
        keys.Append(i < m_oManualTrack.GetKeyCount() ? m_oManualTrack.m_vKeys[i] : qSBoneTransform());
        times.Append(i == 0 ? 0.0f : GetDuration());
    }
    keys[index].m_v3Translation = view.m_v3Eye;
    keys[index].m_qRotation.SetLookRotation(view.m_v3Target - view.m_v3Eye, qCVec3(0.0f, 1.0f, 0.0f));
    m_oManualTrack.Assign(times, keys);
}

void qCCineBlocCamAnim::SetStartKeyFromView()
{
    SetKeyFromView(0);
}

void qCCineBlocCamAnim::SetEndKeyFromView()
{
    SetKeyFromView(1);
}

void qCCineBlocCamAnim::Smooth(bool positions, bool rotations)
{
    qCTVector<qSBoneTransform>& keys = m_oManualTrack.m_vKeys;
    const qCTVector<f32>& times = m_oManualTrack.m_vTimes;
    const u32 count = keys.GetCount();
    if (count < 3 || times.GetCount() != count)
        return;
    // Each pass puts every inner key between its neighbours at its own time; the first and last
    // stay. With times 0, 1 and 4 the fraction is 0.25, so neighbours at 0 and 8 give 2.
    for (u32 pass = 0; pass < 10; ++pass)
    {
        // Neighbours are read from the copy, so a key does not see one already changed in this
        // pass.
        const qCTVector<qSBoneTransform> copy = keys;
        for (u32 i = 1; i + 1 < count; ++i)
        {
            const f32 span = times[i + 1] - times[i - 1];
            // Neighbours at the same time would divide by zero, so the midpoint is taken.
            const f32 f = span > 0.0f ? (times[i] - times[i - 1]) / span : 0.5f;
            if (positions)
                keys[i].m_v3Translation =
                    copy[i - 1].m_v3Translation + (copy[i + 1].m_v3Translation - copy[i - 1].m_v3Translation) * f;
            if (rotations)
                qCQuaternion::Slerp(keys[i].m_qRotation, copy[i - 1].m_qRotation, copy[i + 1].m_qRotation, f);
        }
    }
}

void qCCineBlocCamAnim::SetCameraObject(const qIGoPtr& path)
{
    m_pCameraObject.Assign(path);
    Activate();
}

void qCCineBlocCamAnim::SetAnimation(const qCTResourceRef<qCAnimation>& animation)
{
    m_rAnimation.Release();
    m_rAnimation = animation;
    // Activating again resolves the new resource and measures the motion length, on which
    // GetDuration depends.
    Activate();
}
