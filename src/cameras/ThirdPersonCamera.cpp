/*
 * Keeps a camera on an arm, the vector from a pivot near the target to the wanted camera place,
 * and eases position and rotation towards what the arm asks for. Each ComputeCamera call runs in a
 * fixed order: pivot height, drag by the pivot's move, pitch and distance limits, stick input,
 * automatic alignment, obstruction, then smoothing. Later steps rely on earlier ones, and the
 * pivot stored at the end is what the next call measures movement against. The collision sphere
 * belongs to the physics world that made it and lives from game start to game stop. Activating the
 * camera rebuilds the arm behind the target.
 */
#include "cameras/ThirdPersonCamera.h"
#include "cameras/StoredVersion.h"

#include "cameras/CameraSceneContext.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/PosRotGo.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// The longest step a spring integrates at once. The height spring also advances by exactly this
// much per camera update, whatever the frame time.
constexpr f32 kSpringStep = 1.0f / 60.0f;
constexpr f32 kTpsSmall = 1e-7f;
const qCVec3 kWorldUp(0.0f, 1.0f, 0.0f);

void FillBasicCamera(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCBasicCameraGo::kVersionMajor, qCBasicCameraGo::kVersionMinor);
    meta->SetLabel("Basic Camera"_qs);
}

bool SerializeTpsVec3(qISerializer& s, qCVec3& v)
{
    // The components carry no names, so their order alone identifies them in the stored data.
    return s.SerializeFloat(v.m_fX, nullptr) && s.SerializeFloat(v.m_fY, nullptr) && s.SerializeFloat(v.m_fZ, nullptr);
}

// v turned about the world up axis by angle (the heading grows by angle).
qCVec3 Yawed(const qCVec3& v, f32 angle)
{
    // Turning (0, 0, 1) by pi/2 gives (1, 0, 0), whose heading is pi/2.
    const f32 c = std::cos(angle), s = std::sin(angle);
    return qCVec3(v.m_fX * c + v.m_fZ * s, v.m_fY, -v.m_fX * s + v.m_fZ * c);
}

// Measured from +Z towards +X.
f32 Heading(const qCVec3& v) { return std::atan2(v.m_fX, v.m_fZ); }

f32 HeadingDelta(f32 from, f32 to)
{
    // Wrapping makes the turn take the short way: from 3.0 to -3.0 the raw difference is -6, which
    // becomes about 0.28.
    const f32 d = WrapAngle(to - from);
    return std::isfinite(d) ? d : 0.0f;
}

// arm with its angle from the world up axis set to pitch, its heading and length kept.
qCVec3 WithPitch(const qCVec3& arm, f32 pitch)
{
    // Pitch here is 0 straight up and pi/2 level, so the sine scales the horizontal part and the
    // cosine the vertical one. A vertical arm has no heading and falls back to -Z.
    const f32 length = arm.GetNorm();
    qCVec3 horizontal(arm.m_fX, 0.0f, arm.m_fZ);
    if (!horizontal.Normalize())
        horizontal = qCVec3(0.0f, 0.0f, -1.0f);
    return (horizontal * std::sin(pitch) + kWorldUp * std::cos(pitch)) * length;
}

qCQuaternion LookFrom(const qCVec3& direction, const qCVec3& up)
{
    qCQuaternion q;
    q.SetLookRotation(direction, up);
    return q;
}

qCVec3 ForwardOf(const qCQuaternion& q)
{
    // The Z axis is the one LookFrom aims along its direction, so the two functions undo each
    // other for a unit direction.
    qCVec3 x, y, z;
    q.GetAxes(x, y, z);
    return z;
}

qCVec3 StepToward(const qCVec3& a, const qCVec3& b, f32 t) { return a + (b - a) * t; }
} // namespace

Q_META_CLASS_REGISTER(qCBasicCameraGo, qICameraInterfaceGo, MetaClassOption_Abstract, &FillBasicCamera)
Q_META_CLASS_REGISTER(qCCameraThirdPersonGo, qCBasicCameraGo, MetaClassOption_NoCopy, &qCCameraThirdPersonGo::_RegisterMembers)

// --- Basic camera base --------------------------------------------------------------------------

bool qCBasicCameraGo::Serialize(qISerializer& s)
{
    return qICameraInterfaceGo::Serialize(s) && SerializeTpsVec3(s, m_v3InitialPosition) &&
           s.SerializeFloat(m_qInitialRotation.m_fX, nullptr) && s.SerializeFloat(m_qInitialRotation.m_fY, nullptr) &&
           s.SerializeFloat(m_qInitialRotation.m_fZ, nullptr) && s.SerializeFloat(m_qInitialRotation.m_fW, nullptr);
}

void qCBasicCameraGo::OnEnterScene()
{
    qICameraInterfaceGo::OnEnterScene();
    if (qCGameScene* scene = GetScene())
        if (qCCameraSceneContext* context = scene->GetCameraContext())
            context->BindCamera(this);
    ResetCurrentPose();
}

void qCBasicCameraGo::OnExitScene()
{
    ResetCurrentPose();
    qICameraInterfaceGo::OnExitScene();
    // The context stored on the camera is used, as the base class has already processed the exit
    // by now.
    if (m_pCameraContext)
        m_pCameraContext->UnbindCamera(this);
}

void qCBasicCameraGo::OnGameStart()
{
    qICameraInterfaceGo::OnGameStart();
    ResetCurrentPose();
}

void qCBasicCameraGo::OnGameStop()
{
    ResetCurrentPose();
    qICameraInterfaceGo::OnGameStop();
}

// --- Springs ------------------------------------------------------------------------------------

void qSCameraSpring::SetStiffness(f32 stiffness)
{
    m_fStiffness = stiffness;
    // Critical damping for a unit mass, the quickest approach without oscillation: a stiffness of
    // 100 gives 20. A negative stiffness counts as 0 here, which keeps the square root defined.
    m_fDamping = 2.0f * std::sqrt(std::max(stiffness, 0.0f));
}

void qSCameraSpring::Restart(f32 stiffness, const qCVec3& position)
{
    SetStiffness(stiffness);
    m_v3Position = position;
    m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
}

void qSCameraSpring::Follow(const qCVec3& goal, f32 time)
{
    // A long frame runs in small steps; the count is bounded so a huge time cannot hang a frame.
    u32 steps = 0;
    // At 1/60 s a step, 600 steps cover 10 seconds; any time beyond that is dropped.
    while (time > 0.0f && steps++ < 600)
    {
        const f32 step = std::min(time, kSpringStep);
        // The velocity is updated first and the position then uses the new value, which is more
        // stable than the reverse order. With stiffness 36, damping 12, rest at 0 and a goal of 1,
        // the first full step gives a velocity of 0.6 and a position of 0.01.
        m_v3Velocity = m_v3Velocity + ((goal - m_v3Position) * m_fStiffness - m_v3Velocity * m_fDamping) * step;
        m_v3Position = m_v3Position + m_v3Velocity * step;
        time -= step;
    }
}

// --- Third-person camera ------------------------------------------------------------------------

void qCCameraThirdPersonGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Camera TPS"_qs);
    SetClassCategory(meta, GetLevelBuildingCategory());
}

qCCameraThirdPersonGo::qCCameraThirdPersonGo()
{
    // Files below minor version 2 hold no curves, so these stay in use for them.
    m_oInputResponse.ResetToLinear();
    m_oDistanceByPitch.ResetToOne();
}

qCCameraThirdPersonGo::~qCCameraThirdPersonGo()
{
    DestroySphere();
}

bool qCCameraThirdPersonGo::Serialize(qISerializer& s)
{
    // Nearly every field below is stored without a name, so the sequence of calls is the format:
    // moving one or skipping a dropped field would shift everything read after it.
    if (!qCBasicCameraGo::Serialize(s) || !m_oTarget.Serialize(s))
        return false;
    u32 v = kVersionMinor;
    if (!ReadStoredMinor(s, kTypeId, kVersionMinor, "third-person camera", GetName().CStr(), v))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    // Older layouts hold a flag and an object pointer that are no longer kept. They are read into
    // locals so that the next field starts at the right place.
    if (v <= 9)
    {
        bool dropped = false;
        qCTGoPtrImpl<qCGameObject> legacy(this, 3);
        if (!s.SerializeBool(dropped, nullptr) || !legacy.Serialize(s))
            return false;
    }
    i32 droppedInt = 0;
    if (!SerializeTpsVec3(s, m_v3PivotOffset) || !SerializeTpsVec3(s, m_v3LookAtOffset) ||
        !s.SerializeFloat(m_fDistanceMin, nullptr) || !s.SerializeFloat(m_fDistanceMax, nullptr) ||
        !s.SerializeFloat(m_fRotationLag, nullptr) || !s.SerializeFloat(m_fPositionSmoothing, nullptr) ||
        !s.SerializeFloat(m_fYawSpeed, nullptr) || !s.SerializeFloat(m_fPitchSpeed, nullptr) ||
        !s.SerializeBool(m_bInputAtStart, nullptr) || !s.SerializeFloat(m_fPitchMin, nullptr) ||
        !s.SerializeFloat(m_fPitchMax, nullptr))
        return false;
    if (v <= 2 && !s.SerializeInt(droppedInt, nullptr))
        return false;
    if (!s.SerializeFloat(m_fDragPitchFactor, nullptr) || !s.SerializeBool(m_bUseAlternateDrag, nullptr))
        return false;
    if (v <= 2 && !s.SerializeInt(droppedInt, nullptr))
        return false;
    if (!s.SerializeFloat(m_fAlternateDragFactor, nullptr) || !s.SerializeBool(m_bAutoAlign, nullptr) ||
        !s.SerializeBool(m_bAutoPitch, nullptr) || !s.SerializeFloat(m_fPreferredPitch, nullptr) ||
        !s.SerializeFloat(m_fAlignTime, nullptr) || !s.SerializeBool(m_bAlignAfterIdle, nullptr) ||
        !s.SerializeFloat(m_fAlignIdleTime, nullptr) || !s.SerializeBool(m_bAlignAfterMotion, nullptr) ||
        !s.SerializeBool(m_bCollision, nullptr) || !s.SerializeFloat(m_fCollisionSmoothing, nullptr) ||
        !m_oCollisionFilter.Serialize(s) || !s.SerializeFloat(m_fFov, nullptr))
        return false;
    if (v >= 2 && (!m_oInputResponse.Serialize(s) || !m_oDistanceByPitch.Serialize(s)))
        return false;
    if (v >= 4 && !s.SerializeFloat(m_fPitchTolerance, nullptr))
        return false;
    if (v >= 5 && (!s.SerializeFloat(m_fPitchTime, nullptr) || !s.SerializeBool(m_bPitchAfterIdle, nullptr) ||
                   !s.SerializeFloat(m_fPitchIdleTime, nullptr) || !s.SerializeBool(m_bPitchAfterMotion, nullptr)))
        return false;
    if (v >= 6 && !s.SerializeFloat(m_fLookLagTime, nullptr))
        return false;
    if (v >= 7 && !s.SerializeFloat(m_fDistanceTolerance, nullptr))
        return false;
    if (v >= 8 && (!s.SerializeFloat(m_fAlignAngle, nullptr) || !s.SerializeBool(m_bAlignAfterMotionOnly, nullptr)))
        return false;
    if (v >= 9 && (!s.SerializeFloat(m_fAlignMotionTime, nullptr) || !s.SerializeFloat(m_fPitchMotionTime, nullptr)))
        return false;
    if (v >= 11 && !s.SerializeFloat(m_fTargetHeight, nullptr))
        return false;
    if (v >= 12 &&
        (!s.SerializeBool(m_bReserved, nullptr) || !s.SerializeBool(m_bAvoidance, nullptr) ||
         !s.SerializeFloat(m_fHeightStiffness, nullptr) || !s.SerializeFloat(m_fFastHeightStiffness, nullptr) ||
         !s.SerializeFloat(m_fAvoidanceStiffness, nullptr) || !s.SerializeFloat(m_fFallThreshold, nullptr) ||
         !s.SerializeFloat(m_fCeilingNormalLimit, nullptr) || !s.SerializeFloat(m_fCollisionRadius, nullptr)))
        return false;
    if (reading)
    {
        // GetDistanceForPitch interpolates from the minimum to the maximum, so swapped stored
        // values are put in order.
        if (m_fDistanceMin > m_fDistanceMax)
            std::swap(m_fDistanceMin, m_fDistanceMax);
        // The filter and target height are overridden for older layouts, including the height that
        // a version 11 file has just supplied.
        if (v < 12)
        {
            m_oCollisionFilter = qCPhysicFilter(-1, 16u, 2048u);
            m_fTargetHeight = 1.2f;
        }
    }
    return true;
}

void qCCameraThirdPersonGo::OnEnterScene()
{
    qCBasicCameraGo::OnEnterScene();
    // A cached copy of the resolved pointer, which the per-frame code uses; it has to be refreshed
    // wherever m_oTarget is resolved and cleared wherever it is dropped.
    m_pTargetObject = m_oTarget.Get(GoPtrReason_Other);
}

void qCCameraThirdPersonGo::OnSceneChanged()
{
    qCBasicCameraGo::OnSceneChanged();
    m_oTarget._Reresolve();
    m_pTargetObject = m_oTarget.Get(GoPtrReason_Other);
}

void qCCameraThirdPersonGo::OnExitScene()
{
    qCBasicCameraGo::OnExitScene();
    m_oTarget.Unresolve();
    m_pTargetObject = nullptr;
}

qIPhysicWorld* qCCameraThirdPersonGo::GetWorld() const
{
    const qCGameScene* scene = GetScene();
    return scene ? scene->GetPhysicWorld() : nullptr;
}

void qCCameraThirdPersonGo::DestroySphere()
{
    // The sphere goes back to the world that created it, not to whichever world the scene has now.
    // Clearing both pointers makes repeated calls harmless, as on game stop followed by
    // destruction.
    if (m_pSphere && m_pSphereWorld)
        m_pSphereWorld->DestroyStaticSphere(m_pSphere);
    m_pSphere = nullptr;
    m_pSphereWorld = nullptr;
}

void qCCameraThirdPersonGo::OnGameStart()
{
    qCBasicCameraGo::OnGameStart();
    // When the flag is off, the input state is left as it was rather than disabled.
    if (m_bInputAtStart)
    {
        m_bInputEnabled = true;
        m_iPad = qSInputStickBinding::kPadMain;
    }
    // A second start without a stop in between would otherwise lose the earlier sphere while the
    // world still holds it.
    DestroySphere();
    // Without a physics world every obstruction test is skipped.
    if (qIPhysicWorld* world = GetWorld())
    {
        qSPhysicPlacement placement;
        placement.m_bAwake = false;
        m_pSphere = world->CreateStaticSphere(m_oCollisionFilter, m_fCollisionRadius, placement);
        m_pSphereWorld = m_pSphere ? world : nullptr;
    }
    // Comes after the sphere's creation because it also moves the sphere to the camera.
    Reset();
}

void qCCameraThirdPersonGo::OnGameStop()
{
    ResetCurrentPose();
    qCBasicCameraGo::OnGameStop();
    // Has to follow the pose reset, since the avoidance spring restarts from the current position,
    // and precede the sphere's destruction, since it still moves the sphere.
    Reset();
    DestroySphere();
}

void qCCameraThirdPersonGo::Reset()
{
    m_oHeightSpring.Restart(m_fHeightStiffness, qCVec3(0.0f, 0.0f, 0.0f));
    m_oAvoidanceSpring.Restart(m_fAvoidanceStiffness, m_v3CurrentPosition);
    m_bHeightLocked = false;
    m_bHeightTransition = false;
    const qCVec3 target = m_pTargetObject ? m_pTargetObject->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    m_fLockedHeight = target.m_fY;
    // Starts the spring at the target's height; otherwise the first height transition would travel
    // from 0.
    m_oHeightSpring.m_v3Position = qCVec3(0.0f, target.m_fY, 0.0f);
    m_v3PreviousTargetPosition = m_v3TargetPosition = target;
    m_uAvoidanceState = kAvoidNone;
    if (m_pSphere)
        m_pSphere->SetPosition(m_v3CurrentPosition);
    m_bAvoidanceMove = false;
    m_fCloseLook = 1.0f;
    m_bInputUsed = false;
}

void qCCameraThirdPersonGo::LockHeight(f32 height)
{
    // The lock is a ceiling, not a fixed height: with a lock at 2, a target at 3 gives a pivot
    // height of 2, while a target at 1 is followed down to 1. The spring starts at the lock with
    // no velocity.
    m_bHeightLocked = true;
    m_fHeightLockValue = height;
    m_bHeightTransition = true;
    m_oHeightSpring.Restart(m_fHeightStiffness, qCVec3(0.0f, height, 0.0f));
}

void qCCameraThirdPersonGo::RaiseHeightLock(f32 height)
{
    if (m_bHeightLocked && height > m_fHeightLockValue)
        m_fHeightLockValue = height;
}

void qCCameraThirdPersonGo::UnlockHeight()
{
    // The transition flag is left alone, so a running spring carries the pivot back to the
    // target's height instead of letting it jump.
    m_bHeightLocked = false;
}

f32 qCCameraThirdPersonGo::GetArmPitch(const qCVec3& arm)
{
    const f32 length = arm.GetNorm();
    // Written as a negation so that a NaN length also returns 0. Below, the clamp guards acos
    // against rounding; an arm of (0, 3, 4) gives acos(0.6), about 0.93.
    if (!(length > 0.0f))
        return 0.0f;
    return std::acos(std::clamp(arm.m_fY / length, -1.0f, 1.0f));
}

f32 qCCameraThirdPersonGo::GetDistanceForPitch(f32 pitch) const
{
    const f32 range = m_fPitchMax - m_fPitchMin;
    // The curve is read backwards: the smallest pitch, with the camera highest, looks up its end
    // at 1 and the largest its start at 0. An empty pitch range also reads the end. With distances
    // 2 and 6, a curve value of 0.5 gives 4.
    const f32 x = range != 0.0f ? std::clamp((pitch - m_fPitchMin) / range, 0.0f, 1.0f) : 0.0f;
    return m_fDistanceMin + (m_fDistanceMax - m_fDistanceMin) * m_oDistanceByPitch.GetPointAt(1.0f - x).m_fY;
}

qCVec2 qCCameraThirdPersonGo::ReadStick() const
{
    const qCVec2 raw = m_oStick.GetValue();
    const auto map = [this](f32 v) {
        // The curve is indexed by deflection alone and the sign is put back afterwards, so both
        // directions of an axis respond alike. The axes are mapped separately.
        const f32 mapped = m_oInputResponse.GetPointAt(std::fabs(v)).m_fY;
        return v < 0.0f ? -mapped : mapped;
    };
    return qCVec2(map(raw.m_fX), map(raw.m_fY));
}

qCVec3 qCCameraThirdPersonGo::ComputePivot(const qCVec3& targetPosition, f32 pivotHeight) const
{
    qCVec3 base = targetPosition;
    // Only the height is replaced, by the locked or springing one; the offset is then added along
    // the target's own axes and turns with it.
    base.m_fY = pivotHeight;
    const qCQuaternion rotation = m_pTargetObject ? m_pTargetObject->GetWorldRotation() : qCQuaternion();
    qCVec3 x, y, z;
    rotation.GetAxes(x, y, z);
    return base + x * m_v3PivotOffset.m_fX + y * m_v3PivotOffset.m_fY + z * m_v3PivotOffset.m_fZ;
}

qCVec3 qCCameraThirdPersonGo::ComputeLookPoint(const qCVec3& eye, const qCVec3& pivot, const qCVec3& lockedTarget,
                                                f32 f) const
{
    // f blends from a point straight above the target at 0 to the full look-at offset at 1. With a
    // target height of 1.2, an offset of (0.5, 1.6, 0) and f = 0.5 this is (0.25, 1.4, 0).
    const qCVec3 offset(f * m_v3LookAtOffset.m_fX, (1.0f - f) * m_fTargetHeight + f * m_v3LookAtOffset.m_fY,
                        f * m_v3LookAtOffset.m_fZ);
    const qCVec3 toPivot = pivot - eye;
    // The offset turns with the view from eye to pivot, not with the target's facing, so its X
    // part stays sideways on screen. An eye directly above or below the pivot has no heading and
    // uses 0.
    const f32 heading = (toPivot.m_fX == 0.0f && toPivot.m_fZ == 0.0f) ? 0.0f : Heading(toPivot);
    return lockedTarget + Yawed(offset, heading);
}

bool qCCameraThirdPersonGo::SweepSphere(const qCVec3& from, const qCVec3& to, qCVec3& centre, qCVec3& normal)
{
    qIPhysicWorld* world = GetWorld();
    if (!world || !m_pSphere)
        return false;
    qCMatrix4 a, b;
    // Row 3 holds the translation; the sweep runs between these two placements.
    a.m_af[3][0] = from.m_fX, a.m_af[3][1] = from.m_fY, a.m_af[3][2] = from.m_fZ;
    b.m_af[3][0] = to.m_fX, b.m_af[3][1] = to.m_fY, b.m_af[3][2] = to.m_fZ;
    f32 fraction = 0.0f;
    qCVec3 point;
    if (!world->SweepObjectClosest(m_oCollisionFilter, m_pSphere, a, b, &fraction,
                                   &normal, nullptr, &point))
        return false;
    // The sphere's centre at the moment of contact, not the contact point itself.
    centre = StepToward(from, to, fraction);
    // A short ray through the contact point gives the surface's own normal.
    qCVec3 direction = to - from;
    if (direction.Normalize())
    {
        qCVec3 refined;
        if (world->RayCastClosestBackedOff(m_oCollisionFilter, point - direction * 0.03f, point + direction * 0.1f,
                                           nullptr, &refined, nullptr))
            normal = refined;
    }
    // Backing off by 0.02 towards the start keeps the sphere out of contact, so a following sweep
    // from this place does not begin touching the surface. A hit at the very start has no
    // direction to back off in and stays put.
    qCVec3 back = from - centre;
    if (back.Normalize())
        centre = centre + back * 0.02f;
    return true;
}

bool qCCameraThirdPersonGo::Avoid(const qCVec3& origin, const qCVec3& pivot, qCVec3& desired, f32 dt)
{
    qCVec3 centre, normal;
    // A clear path ends the whole episode: the states below persist between frames and are dropped
    // only here, on a reset or when collision is off.
    if (!SweepSphere(origin, desired, centre, normal))
    {
        m_uAvoidanceState = kAvoidNone;
        m_bAvoidanceMove = false;
        return false;
    }
    // Turning the camera while it is obstructed switches to plain placement for the rest of the
    // contact, so sliding does not work against the player. m_bInputUsed was set earlier in the
    // same ComputeCamera call.
    if (m_bInputUsed || m_uAvoidanceState == kAvoidPlaceAfterInput)
        m_uAvoidanceState = kAvoidPlaceAfterInput;
    else if (m_uAvoidanceState != kAvoidPlace)
    {
        // A target that has dropped by the threshold or more from its reference position selects
        // placement, which then persists. With a threshold of 0.5, a drop of 0.8 places and one of
        // 0.3 slides. A normal at or below the ceiling limit gets a second slide.
        if (m_v3TargetPosition.m_fY - m_v3ReferenceTargetPosition.m_fY > -m_fFallThreshold)
            m_uAvoidanceState = normal.m_fY <= m_fCeilingNormalLimit ? kAvoidSlideTwice : kAvoidSlide;
        else
            m_uAvoidanceState = kAvoidPlace;
    }
    if (m_uAvoidanceState == kAvoidPlace || m_uAvoidanceState == kAvoidPlaceAfterInput)
        desired = centre;
    else
    {
        const u32 iterations = m_uAvoidanceState == kAvoidSlide ? 1u : 2u;
        qCVec3 point = centre, slideNormal = normal, goal = desired;
        // The distance still to go after the contact, which each slide keeps.
        const f32 reach = (desired - centre).GetNorm();
        for (u32 i = 0; i < iterations; ++i)
        {
            // Removes the part of the move that goes into the surface. From the origin towards (3,
            // 0, 4) with normal (-1, 0, 0) this leaves (0, 0, 4), which is then stretched to the
            // reach of 5, giving (0, 0, 5).
            qCVec3 projected = goal - slideNormal * (goal - point).Dot(slideNormal);
            qCVec3 along = projected - point;
            if (along.Normalize())
                projected = point + along * reach;
            goal = projected;
            qCVec3 hitCentre, hitNormal;
            if (!SweepSphere(point, goal, hitCentre, hitNormal))
                break;
            // The next slide starts from this new contact and along its surface; after the last
            // one the contact itself becomes the goal, so the result does not go past a known
            // obstacle.
            point = hitCentre;
            slideNormal = hitNormal;
            if (i + 1 == iterations)
                goal = hitCentre;
        }
        desired = goal;
        if (m_uAvoidanceState == kAvoidSlide)
        {
            // The arm turns towards the new place; its height and length stay.
            qCVec3 horizontal(desired.m_fX - pivot.m_fX, 0.0f, desired.m_fZ - pivot.m_fZ);
            qCVec3 armHorizontal(m_v3Arm.m_fX, 0.0f, m_v3Arm.m_fZ);
            const f32 length = armHorizontal.GetNorm();
            if (horizontal.Normalize())
                m_v3Arm = qCVec3(horizontal.m_fX * length, m_v3Arm.m_fY, horizontal.m_fZ * length);
        }
    }
    // The spring restarts from the camera only when a move begins; later frames keep its velocity,
    // so the push stays smooth.
    if (!m_bAvoidanceMove)
    {
        m_bAvoidanceMove = true;
        m_oAvoidanceSpring.Restart(m_fAvoidanceStiffness, m_v3CurrentPosition);
    }
    m_oAvoidanceSpring.Follow(desired, dt);
    desired = m_oAvoidanceSpring.m_v3Position;
    // Once the spring is within 0.02 of the camera the move counts as finished, and a contact in
    // the next frame restarts it from rest.
    if ((m_v3CurrentPosition - m_oAvoidanceSpring.m_v3Position).GetSquaredNorm() < 0.02f * 0.02f)
        m_bAvoidanceMove = false;
    return true;
}

void qCCameraThirdPersonGo::ComputeCamera(qCCamera& out)
{
    const qCGameScene* scene = GetScene();
    const f32 dt = scene ? scene->GetSceneTime().m_fElapsed : 0.0f;
    qIGame* game = scene ? scene->GetGame() : nullptr;
    // Two clocks run here: dt is scene time for following and smoothing, g is game time for stick
    // input, idle time and alignment. Without a game both are the same.
    const f32 g = game ? game->GetTime().m_fElapsed : dt;

    const qCVec3 target = m_pTargetObject ? m_pTargetObject->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    m_v3TargetPosition = target;
    // With nothing to follow, the output camera is returned untouched.
    if (!m_pTargetObject)
    {
        m_v3PreviousTargetPosition = target;
        if (m_pSphere)
            m_pSphere->SetPosition(m_v3CurrentPosition);
        return;
    }

    // Height lock.
    const f32 working = m_bHeightLocked ? std::min(target.m_fY, m_fHeightLockValue) : target.m_fY;
    f32 pivotHeight = working;
    if (m_bHeightTransition)
    {
        // When the camera is placed against an obstacle the height may need to catch up sooner,
        // hence a separate stiffness; changing it keeps the spring's position and velocity.
        const bool fast = m_uAvoidanceState == kAvoidPlace || m_uAvoidanceState == kAvoidPlaceAfterInput;
        const f32 stiffness = fast ? m_fFastHeightStiffness : m_fHeightStiffness;
        m_oHeightSpring.SetStiffness(stiffness);
        m_oHeightSpring.Follow(qCVec3(0.0f, working, 0.0f), kSpringStep);
        pivotHeight = m_oHeightSpring.m_v3Position.m_fY;
        // Only an unlocked height can end the transition. The last gap of under 0.01 is then
        // skipped in one frame.
        if (!m_bHeightLocked && std::fabs(pivotHeight - working) < 0.01f)
            m_bHeightTransition = false;
    }
    qCVec3 lockedTarget = target;
    lockedTarget.m_fY = pivotHeight;
    const qCVec3 pivot = ComputePivot(target, pivotHeight);

    out.m_fFov = m_fFov;
    out.m_bOrthographic = false;

    // Only horizontal movement counts, so a target jumping on the spot resets the motion time.
    if (pivot.m_fX == m_v3PreviousPivot.m_fX && pivot.m_fZ == m_v3PreviousPivot.m_fZ)
        m_fMotionTime = 0.0f;
    else
        m_fMotionTime += dt;

    // Drag: the camera stays, so the arm takes the pivot's move; part of the turn is given back.
    const qCVec3 dragged = m_v3Arm - (pivot - m_v3PreviousPivot);
    if (dragged.GetSquaredNorm() > kTpsSmall)
    {
        // With an arm pitch of 1.0 before and 1.2 after the drag, a factor of 0.5 settles on 1.1;
        // 0 accepts the drag's pitch and 1 restores the old one.
        const f32 factor = m_bUseAlternateDrag ? m_fAlternateDragFactor : m_fDragPitchFactor;
        const f32 before = GetArmPitch(m_v3Arm), after = GetArmPitch(dragged);
        const f32 turn = HeadingDelta(Heading(m_v3Arm), Heading(dragged));
        m_v3Arm = Yawed(WithPitch(dragged, after + (before - after) * factor), -turn * m_fDragPitchFactor);
    }
    // Pitch range, then the distance band.
    f32 pitch = std::clamp(GetArmPitch(m_v3Arm), m_fPitchMin, m_fPitchMax);
    m_v3Arm = WithPitch(m_v3Arm, pitch);
    const f32 band = GetDistanceForPitch(pitch);
    const f32 length = m_v3Arm.GetNorm();
    // Inside the band the length is left alone, which lets the target move a little without
    // pulling the camera. A band of 5 with a tolerance of 0.5 shortens an arm of 6 to 5.5.
    if (length > 0.0f && (length < band - m_fDistanceTolerance || length > band + m_fDistanceTolerance))
        m_v3Arm = m_v3Arm * (std::clamp(length, band - m_fDistanceTolerance, band + m_fDistanceTolerance) / length);

    // Input, in unscaled time so the camera turns while the scene is slowed.
    m_bInputUsed = false;
    const qCVec2 stick = ReadStick();
    if (m_bInputEnabled && (stick.m_fX != 0.0f || stick.m_fY != 0.0f))
    {
        m_v3Arm = Yawed(m_v3Arm, stick.m_fX * m_fYawSpeed * g);
        // Pitch counts down from the vertical, so a positive stick value lowers the angle and
        // raises the camera.
        pitch = std::clamp(GetArmPitch(m_v3Arm) - stick.m_fY * m_fPitchSpeed * g, m_fPitchMin, m_fPitchMax);
        m_v3Arm = WithPitch(m_v3Arm, pitch);
        m_fIdleTime = 0.0f;
        m_bInputUsed = true;
    }
    else
        m_fIdleTime += g;

    qCVec3 tx, ty, tz;
    m_pTargetObject->GetWorldRotation().GetAxes(tx, ty, tz);
    // The arm points from the pivot to the camera, so being behind the target means pointing along
    // its backward axis.
    const qCVec3 backward = tz * -1.0f;
    // The idle and motion conditions are separate switches. m_bAligned lets an alignment that is
    // under way go on after the target stops, unless m_bAlignAfterMotionOnly demands continued
    // movement.
    if (m_bAutoAlign && (!m_bAlignAfterIdle || m_fIdleTime > m_fAlignIdleTime) &&
        (!m_bAlignAfterMotion || m_bAligned || m_fMotionTime > m_fAlignMotionTime) &&
        (!m_bAlignAfterMotionOnly || m_fMotionTime > m_fAlignMotionTime))
    {
        const f32 delta = HeadingDelta(Heading(m_v3Arm), Heading(backward));
        m_bAligned = false;
        // Larger differences are left alone, so a camera looking at the target from the front need
        // not swing round.
        if (std::fabs(delta) < m_fAlignAngle)
        {
            // Each frame takes a share of what is left, so the turn slows as it closes in: 0.02 s
            // over an align time of 0.5 is 4 percent. A time of 0 aligns at once.
            const f32 k = m_fAlignTime != 0.0f ? g / m_fAlignTime : 1.0f;
            m_v3Arm = Yawed(m_v3Arm, delta * k);
            m_bAligned = std::fabs(delta * k) > kTpsSmall;
        }
    }
    else
        m_bAligned = false;
    if (m_bAutoPitch && (!m_bPitchAfterIdle || m_fIdleTime > m_fPitchIdleTime) &&
        (!m_bPitchAfterMotion || m_bPitched || m_fMotionTime > m_fPitchMotionTime))
    {
        pitch = GetArmPitch(m_v3Arm);
        const f32 delta = pitch - std::clamp(m_fPreferredPitch, m_fPitchMin, m_fPitchMax);
        m_bPitched = false;
        if (std::fabs(delta) > m_fPitchTolerance)
        {
            const f32 k = m_fPitchTime != 0.0f ? g / m_fPitchTime : 1.0f;
            // Only the excess over the tolerance is corrected, so the pitch settles at its edge. A
            // pitch of 1.3 against 1.0 with a tolerance of 0.1 has an excess of 0.2, and k = 0.1
            // changes it by -0.02.
            const f32 change = -(delta - m_fPitchTolerance * (delta < 0.0f ? -1.0f : 1.0f)) * k;
            m_v3Arm = WithPitch(m_v3Arm, pitch + change);
            m_bPitched = std::fabs(change) > kTpsSmall;
        }
    }
    else
        m_bPitched = false;

    // Kept apart from the adjusted place, because the close-look step compares the two.
    const qCVec3 wanted = pivot + m_v3Arm;
    qCVec3 desired = wanted;
    bool hit = false;
    // Starts from the target's real height, not the locked or springing one, so the test begins at
    // the target itself.
    const qCVec3 castOrigin = target + qCVec3(0.0f, m_fTargetHeight, 0.0f);
    qIPhysicWorld* world = GetWorld();
    if (m_bCollision && world)
    {
        if (m_bAvoidance)
            hit = Avoid(castOrigin, pivot, desired, dt);
        else
        {
            qCVec3 point;
            hit = world->RayCastClosest(m_oCollisionFilter, castOrigin, desired, &point, nullptr, nullptr);
            if (hit)
                desired = point;
        }
    }
    else
    {
        m_fCloseLook = 1.0f;
        m_uAvoidanceState = kAvoidNone;
    }

    // Free arm moves turn around the pivot; pushed ones go straight.
    f32 k = 1.0f;
    if (!hit)
    {
        k = m_fPositionSmoothing != 0.0f ? std::clamp(dt / m_fPositionSmoothing, 0.0f, 1.0f) : 1.0f;
        // The centre lies at the middle height of both places, so the arc goes around the pivot
        // without being tilted by its height.
        const qCVec3 centre(pivot.m_fX, (m_v3CurrentPosition.m_fY + desired.m_fY) * 0.5f, pivot.m_fZ);
        const qCVec3 a = m_v3CurrentPosition - centre, b = desired - centre;
        // This normal serves as the up vector of both rotations, which keeps the turn in the plane
        // of a and b. Parallel arms have no such plane and take the straight step instead. The
        // length is blended apart from the turn: from 4 to 6 at k = 0.5 it is 5.
        qCVec3 perpendicular = a.Cross(b);
        const f32 la = a.GetNorm(), lb = b.GetNorm();
        if (perpendicular.Normalize() && la > 0.0f && lb > 0.0f)
        {
            qCQuaternion q;
            qCQuaternion::Slerp(q, LookFrom(a, perpendicular), LookFrom(b, perpendicular), k);
            m_v3CurrentPosition = centre + ForwardOf(q) * (la + (lb - la) * k);
        }
        else
            m_v3CurrentPosition = StepToward(m_v3CurrentPosition, desired, k);
    }
    else
    {
        k = m_fCollisionSmoothing != 0.0f ? std::clamp(dt / m_fCollisionSmoothing, 0.0f, 1.0f) : 1.0f;
        m_v3CurrentPosition = StepToward(m_v3CurrentPosition, desired, k);
    }

    if (m_bAvoidance && m_uAvoidanceState != kAvoidNone)
    {
        const qCVec3 look = ComputeLookPoint(m_v3CurrentPosition, pivot, lockedTarget, 1.0f);
        const f32 d1 = (look - wanted).GetSquaredNorm(), d2 = (look - desired).GetSquaredNorm();
        // The closer obstruction brings the camera to the look point, the more the look shifts to
        // the point above the target. With d1 = 16, a d2 of 12 gives (12 - 8) / 8 = 0.5, and 8 or
        // less gives 0.
        if (d2 < d1 && d1 > 0.0f)
            m_fCloseLook = std::clamp((d2 - d1 * 0.5f) / (d1 * 0.5f), 0.0f, 1.0f);
    }

    const qCVec3 lookPoint = ComputeLookPoint(m_v3CurrentPosition, pivot, lockedTarget, m_fCloseLook);
    const qCVec3 view = lookPoint - m_v3CurrentPosition;
    // A view this short has no usable direction, so the rotation of the previous frame is kept.
    if (view.GetSquaredNorm() > kTpsSmall)
    {
        const qCQuaternion wantedLook = LookFrom(view, kWorldUp);
        qCQuaternion::Slerp(m_qLook, m_qLook, wantedLook, k);
        m_qLook.Normalize();
        qCQuaternion lagged, lag;
        // The lag is the extra turn from the smoothed look to a point m_fRotationLag of the way to
        // the wanted one. It is eased in its own right and combined with the look below.
        qCQuaternion::Slerp(lagged, m_qLook, wantedLook, m_fRotationLag);
        lag.SetConjugateProduct(lagged, m_qLook);
        // While pushed, the lag follows at the same rate as the position.
        const f32 lagTime = hit ? k : m_fLookLagTime;
        const f32 w = lagTime != 0.0f ? std::clamp(dt / lagTime, 0.0f, 1.0f) : 1.0f;
        qCQuaternion::Slerp(m_qLag, m_qLag, lag, w);
    }
    // The look rotation followed by the lag (look x lag).
    qCQuaternion rotation;
    rotation.SetProduct(m_qLag, m_qLook);
    m_qCurrentRotation = rotation;

    out.m_v3Eye = m_v3CurrentPosition;
    out.m_v3Up = kWorldUp;
    out.m_v3Target = m_v3CurrentPosition + ForwardOf(rotation);
    out.m_bUseViewMatrix = false;
    // The next call derives the drag and the motion time from this pivot, so it is stored only
    // after this frame has used the old one.
    m_v3PreviousPivot = pivot;
    m_v3PreviousTargetPosition = target;
    if (m_pSphere)
        m_pSphere->SetPosition(m_v3CurrentPosition);
}

void qCCameraThirdPersonGo::SetCameraActive(bool active)
{
    // Runs on deactivation too, so no lock, avoidance or input state survives a switch.
    Reset();
    if (!active || !m_pTargetObject)
        return;
    const qCVec3 target = m_pTargetObject->GetWorldPosition();
    const qCVec3 pivot = ComputePivot(target, target.m_fY);
    // Makes the first frame's drag start from this pivot and not from wherever the target was when
    // the camera last ran.
    m_v3PreviousPivot = pivot;
    qCVec3 tx, ty, tz;
    m_pTargetObject->GetWorldRotation().GetAxes(tx, ty, tz);
    qCVec3 behind(-tz.m_fX, 0.0f, -tz.m_fZ);
    if (!behind.Normalize())
        behind = qCVec3(0.0f, 0.0f, -1.0f);
    // The arm starts in the middle of both ranges: pitches of 0.5 and 1.5 with distances of 2 and
    // 6 give a pitch of 1.0 and a length of 4.
    const f32 pitch = (m_fPitchMin + m_fPitchMax) * 0.5f;
    m_v3Arm = (behind * std::sin(pitch) + kWorldUp * std::cos(pitch)) * ((m_fDistanceMin + m_fDistanceMax) * 0.5f);
    m_v3CurrentPosition = pivot + m_v3Arm;
    const qCVec3 view = ComputeLookPoint(m_v3CurrentPosition, pivot, target, m_fCloseLook) - m_v3CurrentPosition;
    m_qLook = view.GetSquaredNorm() > kTpsSmall ? LookFrom(view, kWorldUp) : qCQuaternion();
    // An identity lag and a finished look let the camera appear already settled instead of
    // swinging in.
    m_qLag = qCQuaternion();
    m_qCurrentRotation = m_qLook;
}
