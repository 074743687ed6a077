/*
 * Turns the target's transform and a pad stick into an eye and a look-at point, eases both, and
 * writes them into a position modifier under the scene camera context's root. OnGameStart joins
 * the update step and hangs the modifier; OnGameStop, OnExitScene and the destructor undo both.
 * The update runs in a fixed order: free look, ground ray, turning, obstruction ray, smoothing,
 * weight. Yaw, pitch, obstruction and presence carry over between frames, so one update's
 * obstruction result shapes the next one's turn.
 */
#include "cameras/BasicCamGo.h"
#include "cameras/StoredVersion.h"

#include "cameras/CameraSceneContext.h"
#include "game_framework/AudioListener.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/Scalar.h"
#include "meta/GoPtrMetaClass.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

#include <algorithm>
#include <cmath>

namespace
{
// Both rays of the basic cam collide with everything.
constexpr qCPhysicFilter kBasicCamRayFilter(-1, ~u64(0), ~u64(0));
// In radians, a tenth short of a right angle, so a turned point never reaches the vertical, where
// yaw loses its meaning.
constexpr f32 kBasicCamPitchLimit = 1.4707963f;

bool SerializeBasicCamVec3(qISerializer& s, qCVec3& v, const char* label)
{
    return s.SerializeFloat(v.m_fX, label) && s.SerializeFloat(v.m_fY, label) && s.SerializeFloat(v.m_fZ, label);
}

bool SerializeBasicCamVec2(qISerializer& s, qCVec2& v, const char* label)
{
    return s.SerializeFloat(v.m_fX, label) && s.SerializeFloat(v.m_fY, label);
}

// The point at the same distance from centre as point, turned by yaw and pitch about it.
qCVec3 TurnAround(const qCVec3& centre, const qCVec3& point, f32 yawDelta, f32 pitchDelta)
{
    // The offset from the centre goes to angles and back, which leaves the radius untouched. Pitch
    // is clamped after the delta is added: 1.2 plus 0.5 gives 1.4707963, not 1.7. The clamp also
    // acts with a zero delta, so a point that starts steeper than the limit still moves.
    f32 yaw = 0.0f, pitch = 0.0f, radius = 0.0f;
    CartesianToSpherical(point - centre, yaw, pitch, radius);
    yaw = WrapAngle(yaw + yawDelta);
    pitch = std::clamp(pitch + pitchDelta, -kBasicCamPitchLimit, kBasicCamPitchLimit);
    return centre + SphericalDirection(yaw, pitch) * radius;
}
} // namespace

Q_META_CLASS_REGISTER(qCBasicCamGo, qCPosRotGo, MetaClassOption_NoCopy, &qCBasicCamGo::_RegisterMembers)

void qCBasicCamGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCBasicCamGo;
    // Serialize takes the same minor number as the current version, so a newly stored field needs
    // a higher number and a matching guard there.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic cam"_qs);
    Q_META_ATTRIBUTE(meta, C, m_pTarget, 0x028BE9B6u);
    Q_META_ATTRIBUTE(meta, C, m_fTargetRadius, 0x0A54131Fu);
    Q_META_ATTRIBUTE(meta, C, m_v3CamPosOffset, 0x027C7A37u);
    Q_META_ATTRIBUTE(meta, C, m_v3CamTgtOffset, 0x027C7A38u);
    Q_META_ATTRIBUTE(meta, C, m_fCamPosSmooth, 0x027C7A39u);
    Q_META_ATTRIBUTE(meta, C, m_fCamTgtSmooth, 0x027C7A3Au);
    Q_META_ATTRIBUTE(meta, C, m_fSmoothIntensity, 0x0B41352Au);
    Q_META_ATTRIBUTE(meta, C, m_fCamHeightFov, 0x027C7E87u);
    Q_META_ATTRIBUTE(meta, C, m_fFreeLookSmooth, 0x027C7C94u);
    Q_META_ATTRIBUTE(meta, C, m_v2FreeLookTgtAmplitude, 0x027C7C95u);
    Q_META_ATTRIBUTE(meta, C, m_v2FreeLookPosAmplitude, 0x027C802Eu);
    Q_META_ATTRIBUTE(meta, C, m_bEnableManualOrientation, 0x027C802Fu);
    Q_META_ATTRIBUTE(meta, C, m_fManualOrientationFadeOutTime, 0x0A540805u);
    Q_META_ATTRIBUTE(meta, C, m_bMoveWithLeftPad, 0x027C8030u);
    Q_META_ATTRIBUTE(meta, C, m_bAssignAudioListener, 0x0A540919u);
    Q_META_ATTRIBUTE(meta, C, m_bUsePhysicCollision, 0x0A54091Au);
}

qCBasicCamGo::qCBasicCamGo()
{
    // OnGameStart overwrites these values except the fade duration, which it copies into the fade
    // time.
    m_oModifier.m_bActive = true;
    m_oModifier.m_fWeight = 1.0f;
    m_oModifier.m_bRemoveWhenFaded = true;
    m_oModifier.m_fFadeTime = 0.0f;
    m_oModifier.m_fFadeDuration = 1.0f;
}

qCBasicCamGo::~qCBasicCamGo()
{
    // The modifier is a member of this object, so the context's tree must let go of it before the
    // memory goes away.
    m_oStep.Leave<Step>(this);
    DetachModifier();
}

bool qCBasicCamGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s))
        return false;
    u32 v = kVersionMinor;
    if (!ReadStoredMinor(s, kTypeId, kVersionMinor, "basic cam", GetName().CStr(), v))
        return false;
    // The order of these calls is the stored layout. A guarded field is skipped for older data and
    // keeps its default: version 3 reads the field of view, the left pad flag and the manual
    // orientation flag, but keeps 1.5 for both the fade-out time and the target radius. New fields
    // belong at the end under a higher number.
    return SerializeBasicCamVec3(s, m_v3CamPosOffset, "m_v3CamPosOffset") &&
           SerializeBasicCamVec3(s, m_v3CamTgtOffset, "m_v3CamTgtOffset") &&
           s.SerializeFloat(m_fCamPosSmooth, "m_fCamPosSmooth") && s.SerializeFloat(m_fCamTgtSmooth, "m_fCamTgtSmooth") &&
           s.SerializeFloat(m_fFreeLookSmooth, "m_fFreeLookSmooth") &&
           SerializeBasicCamVec2(s, m_v2FreeLookTgtAmplitude, "m_v2FreeLookTgtAmplitude") &&
           SerializeBasicCamVec2(s, m_v2FreeLookPosAmplitude, "m_v2FreeLookPosAmplitude") && m_pTarget.Serialize(s) &&
           (v < 1 || s.SerializeFloat(m_fCamHeightFov, "m_fCamHeightFov")) &&
           (v < 2 || s.SerializeBool(m_bMoveWithLeftPad, "m_bMoveWithLeftPad")) &&
           (v < 3 || s.SerializeBool(m_bEnableManualOrientation, "m_bEnableManualOrientation")) &&
           (v < 4 || (s.SerializeFloat(m_fManualOrientationFadeOutTime, "m_fManualOrientationFadeOutTime") &&
                      s.SerializeBool(m_bUsePhysicCollision, "m_bUsePhysicCollision") &&
                      s.SerializeFloat(m_fTargetRadius, "m_fTargetRadius"))) &&
           (v < 5 || s.SerializeFloat(m_fSmoothIntensity, "m_fSmoothIntensity")) &&
           (v < 6 || s.SerializeBool(m_bAssignAudioListener, "m_bAssignAudioListener"));
}

void qCBasicCamGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    m_pTarget.Get(GoPtrReason_Other);
}

void qCBasicCamGo::OnExitScene()
{
    // The update stops before the target is unresolved, so no step runs on a half-dismantled
    // camera.
    m_oStep.Leave<Step>(this);
    DetachModifier();
    qCPosRotGo::OnExitScene();
    m_pTarget.Unresolve();
}

void qCBasicCamGo::DetachModifier()
{
    // Clearing the pointer makes a repeated call do nothing, which matters as stopping, leaving
    // the scene and destruction all come through here.
    if (m_pContext)
        m_pContext->GetRootModifier().RemoveChild(&m_oModifier);
    m_pContext = nullptr;
}

void qCBasicCamGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // GetWorldPosition and GetWorldRotation answer with this kept pose, so the object's reported
    // place does not follow the moving eye.
    m_v3StartPosition = GetPosition();
    m_qStartRotation = GetRotation();
    // Joined before the context is looked up, so the update also runs in a scene without one and
    // can still place the audio listener.
    m_oStep.Join<Step>(this);
    m_bManual = false;
    m_fFadeOutTimer = 0.0f;
    m_fObstruction = 0.0f;
    // A scene without a camera context has nothing to hang the modifier under.
    qCGameScene* scene = GetScene();
    qCCameraSceneContext* context = scene ? scene->GetCameraContext() : nullptr;
    if (!context)
        return;
    // Drops a link left from an earlier start, so the modifier is not hung twice.
    DetachModifier();
    m_pContext = context;
    context->GetRootModifier().AddChild(&m_oModifier);
    m_oModifier.m_fFadeTime = m_oModifier.m_fFadeDuration;
    m_oModifier.m_bActive = true;
    m_oModifier.m_bRemoveWhenFaded = false;
    // The view has no weight until the first update that finds a target sets it from m_fPresence.
    m_oModifier.m_fWeight = 0.0f;
}

void qCBasicCamGo::OnGameStop()
{
    m_oStep.Leave<Step>(this);
    m_oModifier.m_fFadeTime = 0.0f;
    m_oModifier.m_fWeight = 0.0f;
    m_oModifier.m_bActive = false;
    m_oModifier.m_bRemoveWhenFaded = true;
    DetachModifier();
    qCPosRotGo::OnGameStop();
}

void qCBasicCamGo::SetActive(bool active)
{
    qCPosRotGo::SetActive(active);
    const qCGameScene* scene = GetScene();
    if (!active && scene && scene->IsStarted())
        m_oModifier.m_fWeight = 0.0f;
}

void qCBasicCamGo::_GameUpdate(const qSTime& time)
{
    // Without a target the modifier keeps its last eye, look-at point and weight.
    qCGameObject* target = m_pTarget.GetTarget();
    if (!target)
        return;
    const f32 t = time.m_fElapsed;
    const qCVec3 p = target->GetWorldPosition();
    const qCQuaternion q = target->GetWorldRotation();
    qCVec3 x, y, z;
    q.GetAxes(x, y, z);
    // X and Z offsets follow the target's own axes while Y is world height, so a tilting target
    // does not swing the height part. With the target at the origin and an offset of (-4, 2, 0),
    // the eye is at (-4, 2, 0), and at (4, 2, 0) once the target has turned half round.
    qCVec3 eye = p + x * m_v3CamPosOffset.m_fX + z * m_v3CamPosOffset.m_fZ + qCVec3(0.0f, m_v3CamPosOffset.m_fY, 0.0f);
    qCVec3 look = p + x * m_v3CamTgtOffset.m_fX + z * m_v3CamTgtOffset.m_fZ + qCVec3(0.0f, m_v3CamTgtOffset.m_fY, 0.0f);

    qCVec2 stick(0.0f, 0.0f);
    if (const qIInputServices* services = GetInputServices())
        services->GetPadStick(qSInputStickBinding::kPadMain, m_bMoveWithLeftPad, stick);

    if (!m_bEnableManualOrientation)
    {
        // Here the offsets ease towards the stick's own position, so releasing it brings the view
        // back to the centre.
        m_fYawOffset = ApproachValue(m_fYawOffset, stick.m_fX, m_fFreeLookSmooth, t, 0.01f);
        m_fPitchOffset = ApproachValue(m_fPitchOffset, stick.m_fY, m_fFreeLookSmooth, t, 0.01f);
    }
    else
    {
        if (m_bManual)
        {
            // A manual view holds until the target leaves the pose saved at the last stick input.
            // The squared length catches diagonal moves: (0.15, 0.15, 0) passes each axis test,
            // but 0.045 exceeds 0.04.
            const qCVec3 moved = p - m_v3ReferencePosition;
            const bool far = std::fabs(moved.m_fX) > 0.2f || std::fabs(moved.m_fY) > 0.2f || std::fabs(moved.m_fZ) > 0.2f ||
                             moved.GetSquaredNorm() > 0.040000003f;
            // Rounding can push the dot product just past 1, where acos has no result, hence the
            // clamp. The threshold is an eighth of pi, or 22.5 degrees.
            const bool turned = 2.0f * std::acos(std::clamp(q.Dot(m_qReferenceRotation), -1.0f, 1.0f)) > 0.3926991f;
            if (far || turned)
            {
                m_fFadeOutTimer = m_fManualOrientationFadeOutTime;
                m_bManual = false;
            }
        }
        if (stick.m_fX != 0.0f || stick.m_fY != 0.0f)
        {
            // Coming after the release test, a held stick takes manual control back in the same
            // update and moves the reference pose along with the target.
            m_bManual = true;
            m_fYawOffset += stick.m_fX * t;
            m_v3ReferencePosition = p;
            m_qReferenceRotation = q;
            // The absolute value keeps the lower bound below the upper one, as std::clamp
            // requires, even for a negative amplitude.
            const f32 limit = std::fabs(m_v2FreeLookPosAmplitude.m_fY);
            m_fPitchOffset = std::clamp(m_fPitchOffset + stick.m_fY * t, -limit, limit);
        }
        if (!m_bManual)
        {
            m_fYawOffset = ApproachValue(m_fYawOffset, 0.0f, m_fFreeLookSmooth, t, 0.01f);
            m_fPitchOffset = ApproachValue(m_fPitchOffset, 0.0f, m_fFreeLookSmooth, t, 0.01f);
        }
    }
    // The timer may end slightly below zero; the clamp on k below absorbs that.
    if (m_fFadeOutTimer > 0.0f)
        m_fFadeOutTimer -= t;

    // A scene without a physics world skips both rays.
    qCGameScene* scene = GetScene();
    qIPhysicWorld* world = m_bUsePhysicCollision && scene ? scene->GetPhysicWorld() : nullptr;
    if (world)
    {
        const qCVec3 top = eye + qCVec3(0.0f, 10.0f, 0.0f), bottom = eye - qCVec3(0.0f, 10.0f, 0.0f);
        qCVec3 point;
        if (world->RayCastClosest(kBasicCamRayFilter, top, bottom, &point, nullptr, nullptr))
        {
            // The eye is kept at least one unit above the hit: with ground at 3, an eye at 3.5
            // rises to 4.
            const f32 ground = point.m_fY + 1.0f;
            if (eye.m_fY <= ground)
                eye.m_fY = ground;
        }
    }

    // TurnAround clamps pitch even for zero deltas, so it is called only when there is something
    // to turn.
    const bool freeLook = m_fYawOffset != 0.0f || m_fPitchOffset != 0.0f;
    const bool targetAmplitude = m_v2FreeLookTgtAmplitude.m_fX != 0.0f || m_v2FreeLookTgtAmplitude.m_fY != 0.0f;
    const bool positionAmplitude = m_v2FreeLookPosAmplitude.m_fX != 0.0f || m_v2FreeLookPosAmplitude.m_fY != 0.0f;
    // For positive amplitudes, free look turns eye and look-at point in opposite directions, but
    // obstruction pitches both the same way. With m_fObstruction at -0.2, no stick offset and both
    // Y amplitudes at 1, each pitches by +0.2.
    if ((targetAmplitude && freeLook) || m_fObstruction != 0.0f)
        look = TurnAround(p, look, -m_fYawOffset * m_v2FreeLookTgtAmplitude.m_fX,
                          -(m_fObstruction + m_fPitchOffset) * m_v2FreeLookTgtAmplitude.m_fY);
    if ((positionAmplitude && freeLook) || m_fObstruction != 0.0f)
        eye = TurnAround(p, eye, m_fYawOffset * m_v2FreeLookPosAmplitude.m_fX,
                         (m_fPitchOffset - m_fObstruction) * m_v2FreeLookPosAmplitude.m_fY);

    bool blocked = false;
    if (world)
    {
        qCVec3 point;
        if (world->RayCastClosest(kBasicCamRayFilter, eye, p, &point, nullptr, nullptr))
        {
            // A hit close to the target's position counts as the target itself. With a radius of
            // 1.5, a hit at (1.2, 0, 1.2) from it blocks, since 2.88 exceeds 2.25.
            const qCVec3 h = point - p;
            const f32 r = m_fTargetRadius;
            blocked = std::fabs(h.m_fX) > r || std::fabs(h.m_fY) > r || std::fabs(h.m_fZ) > r || h.GetSquaredNorm() > r * r;
        }
    }
    // Obstruction is zero or negative and grows by a quarter per second, so two blocked seconds
    // give -0.5. It eases back to zero once the ray is clear or there is no physics world.
    if (blocked)
        m_fObstruction -= t * 0.25f;
    else
        m_fObstruction = ApproachValue(m_fObstruction, 0.0f, 1.0f, t, 0.001f);

    // A zero fade-out time means the fade has finished.
    const f32 k = m_fManualOrientationFadeOutTime > 0.0f
                      ? std::clamp(1.0f - m_fFadeOutTimer / m_fManualOrientationFadeOutTime, 0.0f, 1.0f)
                      : 1.0f;
    qCVec3 smoothLook, smoothEye;
    for (u32 i = 0; i < 3; ++i)
    {
        // The modifier's previous values are the smoothing state, so changing them elsewhere
        // shifts the start of the next ease. After a manual release k climbs from 0 to 1: with 0.5
        // of 1.5 seconds left it is about 0.67, slowing both eases.
        smoothLook[i] = ApproachValue(m_oModifier.m_v3Target[i], look[i], k * m_fCamTgtSmooth, t, 0.001f);
        smoothEye[i] = ApproachValue(m_oModifier.m_v3Eye[i], eye[i], k * m_fCamPosSmooth, t, 0.001f);
    }

    // An intensity of 0.5 takes two seconds to go from 0 to 1; zero switches within one update.
    if (m_fSmoothIntensity != 0.0f)
        m_fPresence = std::clamp(m_fPresence + (IsActive() ? 1.0f : -1.0f) * m_fSmoothIntensity * t, 0.0f, 1.0f);
    else
        m_fPresence = IsActive() ? 1.0f : 0.0f;
    m_oModifier.m_fWeight = m_fPresence;
    m_oModifier.m_v3Eye = smoothEye;
    m_oModifier.m_v3Target = smoothLook;
    m_oModifier.m_v3Up = qCVec3(0.0f, 1.0f, 0.0f);
    m_oModifier.m_fFov = m_fCamHeightFov;

    if (m_bAssignAudioListener)
    {
        // The listener sits at the smoothed eye but faces along the target's X axis, not along the
        // view.
        qCVec3 forward = x;
        if (!forward.Normalize())
            forward = qCVec3(1.0f, 0.0f, 0.0f);
        PlaceAudioListener(smoothEye, forward, qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f));
    }
}
