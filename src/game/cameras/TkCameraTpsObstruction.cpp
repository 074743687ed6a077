// game/cameras/TkCameraTps.h: the third-person camera's obstruction, collision on move, release
// tests and recoveries, and the target history they read.
#include "game/cameras/TkCameraTps.h"

#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/PosRotGo.h"
#include "maths/Scalar.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Yaw and elevation recoveries count as arrived once the remaining angle is within this.
constexpr f32 kDeadZone = 0.0017453292f; // 0.1 degree
const qCVec3 kUp(0.0f, 1.0f, 0.0f);

// Strict comparison: a difference of exactly limit on an axis does not count as movement.
bool MovedOnAnAxis(const qCVec3& a, const qCVec3& b, f32 limit)
{
    return std::fabs(a.m_fX - b.m_fX) > limit || std::fabs(a.m_fY - b.m_fY) > limit ||
           std::fabs(a.m_fZ - b.m_fZ) > limit;
}

// Writes only the translation row; the rest of the matrix stays as the default constructor leaves
// it.
qCMatrix4 At(const qCVec3& p)
{
    qCMatrix4 m;
    m.m_af[3][0] = p.m_fX, m.m_af[3][1] = p.m_fY, m.m_af[3][2] = p.m_fZ;
    return m;
}

// Zero along +z and pi/2 along +x, in the range -pi to pi. Differences of two headings must
// therefore be wrapped before they are compared.
f32 Heading(const qCVec3& v)
{
    return std::atan2(v.m_fX, v.m_fZ);
}

// v turned about the up axis by angle (positive from +z towards +x).
qCVec3 TurnedBy(const qCVec3& v, f32 angle)
{
    // With v = (0, 0, 1) and angle = pi/2, c is 0 and s is 1, which gives (1, 0, 0). Heading() of
    // the result has thus grown by angle, and the height is unchanged.
    const f32 c = std::cos(angle), s = std::sin(angle);
    return qCVec3(v.m_fX * c + v.m_fZ * s, v.m_fY, v.m_fZ * c - v.m_fX * s);
}

// The two kinds that slide the eye along the surface; Intersection just stops it at the hit.
bool IsSideOrCeiling(u32 kind)
{
    return kind == qSTkCameraAvoidance::LeftRight || kind == qSTkCameraAvoidance::Ceiling;
}
} // namespace

const char* qSTkCameraObstruction::Label(u32 value)
{
    static const char* const kLabels[] = {"No Obstruction", "Left-Right Obstruction", "Down Obstruction",
                                          "Up Obstruction", "Player Input Obstruction"};
    // Values past the table give null, so a caller must check before printing.
    return value < 5 ? kLabels[value] : nullptr;
}

const char* qSTkCameraAvoidance::Label(u32 value)
{
    static const char* const kLabels[] = {"No Avoidance", "Left-Right Avoidance", "Ceiling Avoidance",
                                          "Intersection Avoidance"};
    return value < 4 ? kLabels[value] : nullptr;
}

// --- Collision sphere and queries -----------------------------------------------------------------

void qCTkCameraTpsGo::CreateCollisionSphere(qIPhysicWorld* world)
{
    // Drops any earlier sphere first, so a repeated call cannot leak one, and a null world leaves
    // both pointers cleared.
    DestroyCollisionSphere();
    if (!world)
        return;
    qSPhysicPlacement placement;
    placement.m_bAwake = false;
    placement.m_mTransform = At(GetWorldPosition());
    // No group and no mask: the sphere only lends its shape to the sweeps.
    m_pSphere = world->CreateStaticSphere(qCPhysicFilter(-1, 0, 0), m_fCameraRadius, placement);
    // The world is kept only together with a sphere. If creation fails, rays and sweeps all report
    // no hit.
    m_pPhysicWorld = m_pSphere ? world : nullptr;
}

// The sphere goes back to the world that made it. Clearing both pointers makes a second call do
// nothing.
void qCTkCameraTpsGo::DestroyCollisionSphere()
{
    if (m_pSphere && m_pPhysicWorld)
        m_pPhysicWorld->DestroyStaticSphere(m_pSphere);
    m_pSphere = nullptr;
    m_pPhysicWorld = nullptr;
}

bool qCTkCameraTpsGo::RayWithBackOff(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to,
                                     qCVec3* point, qCVec3* normal) const
{
    return m_pPhysicWorld && m_pPhysicWorld->RayCastClosestBackedOff(filter, from, to, point, normal, nullptr);
}

// Moves the camera sphere from one point to the other and reports where it must stop. hit is
// written only when the result is true, so callers must not read it after a miss.
bool qCTkCameraTpsGo::Sweep(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, SSweepHit& hit) const
{
    if (!m_pPhysicWorld || !m_pSphere)
        return false;
    // Starts above 1 so that a fraction left unset is rejected below; the negated comparison there
    // rejects NaN as well.
    f32 fraction = FLT_MAX;
    qCVec3 normal, contact;
    if (!m_pPhysicWorld->SweepObjectClosest(filter, m_pSphere, At(from), At(to), &fraction, &normal, nullptr,
                                            &contact) ||
        !(fraction <= 1.0f))
        return false;
    fraction = std::max(0.0f, fraction);
    const qCVec3 motion = to - from;
    hit.m_v3Stop = from + motion * fraction;
    hit.m_v3Normal = normal;
    hit.m_v3Contact = contact;
    qCVec3 direction = motion;
    if (direction.Normalize())
    {
        qCVec3 refined;
        // A short ray through the contact, from 3 cm before it to 10 cm past it along the motion,
        // asks for the normal of the surface itself. If it misses, the normal from the sweep
        // stays.
        if (RayWithBackOff(filter, contact - direction * 0.03f, contact + direction * 0.1f, nullptr, &refined))
            hit.m_v3Normal = refined;
        const f32 travelled = (hit.m_v3Stop - from).GetNorm();
        // Leaves a 2 cm gap to the obstacle. A sphere that travelled 0.50 stops at 0.48; one that
        // travelled 0.015 stays at from, since subtracting the gap would push it behind its start.
        hit.m_v3Stop = travelled <= 0.02f ? from : hit.m_v3Stop - direction * 0.02f;
    }
    return true;
}

qCVec3 qCTkCameraTpsGo::GuardMove(const qCVec3& from, const qCVec3& wished) const
{
    SSweepHit hit;
    // Moves of up to 0.01 mm (1e-5 squared) skip the sweep and are passed through.
    if ((wished - from).GetSquaredNorm() <= 1e-10f || !Sweep(m_oCollisionFilter, from, wished, hit))
        return wished;
    return hit.m_v3Stop;
}

qCVec3 qCTkCameraTpsGo::AvoidancePivot() const
{
    const qCVec3 target = m_pTargetObject ? m_pTargetObject->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    return target + kUp * m_fPivotHeight;
}

// The cache holds -1 for unknown, 0 for blocked and 1 for clear. The first eye asked about decides
// the answer for later calls, until ResetObstruction or ReleaseIfStuck sets it back to -1.
bool qCTkCameraTpsGo::SightClear(const qCVec3& eye) const
{
    if (m_iSightCache < 0)
        m_iSightCache = RayWithBackOff(m_oAvoidanceFilter, AvoidancePivot() + kUp * m_fCameraRadius, eye, nullptr,
                                       nullptr)
                            ? 0
                            : 1;
    return m_iSightCache == 1;
}

// Uses the higher of the two look-at offsets. Slide takes this as a floor for the eye under a
// ceiling, and SetCeilingElevation as a limit on how low the offset may point.
f32 qCTkCameraTpsGo::LookAtHeight() const
{
    const f32 y = m_pTargetObject ? FramedTarget().m_fY : 0.0f;
    return y + std::max(m_v3LookAtOffsetHigh.m_fY, m_v3LookAtOffsetLow.m_fY);
}

// --- Target history -------------------------------------------------------------------------------

void qCTkCameraTpsGo::ClearHistory()
{
    // Old entries stay in the arrays, but a count of zero keeps them from being read.
    m_uHistoryCount = m_uHistoryNext = 0;
    m_fMaxDisplacement2 = m_fMaxHorizontalDisplacement2 = m_fTargetSpeed2 = m_fTargetHorizontalSpeed2 = 0.0f;
}

void qCTkCameraTpsGo::PushHistory(const qCVec3& target, f32 dt)
{
    // Also catches a NaN dt, and keeps the division below from seeing zero.
    if (!(dt > 0.0f) || !m_pTargetObject)
    {
        ClearHistory();
        return;
    }
    // Measured from m_v3PreviousTarget, which is not advanced here, so this must run before it
    // takes the new position. Absolute values keep back-and-forth motion from cancelling: steps of
    // +1 and -1 average to 1, not 0.
    const qCVec3 d(std::fabs(target.m_fX - m_v3PreviousTarget.m_fX), std::fabs(target.m_fY - m_v3PreviousTarget.m_fY),
                   std::fabs(target.m_fZ - m_v3PreviousTarget.m_fZ));
    m_av3Displacements[m_uHistoryNext] = d;
    m_av3Velocities[m_uHistoryNext] = d * (1.0f / dt);
    // A ring that fills from slot 0, so the first m_uHistoryCount entries are valid even before it
    // wraps. Their order does not matter for a maximum or a mean.
    m_uHistoryNext = (m_uHistoryNext + 1) % kHistorySize;
    m_uHistoryCount = std::min(m_uHistoryCount + 1, kHistorySize);
    m_fMaxDisplacement2 = m_fMaxHorizontalDisplacement2 = 0.0f;
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    for (u32 i = 0; i < m_uHistoryCount; ++i)
    {
        const qCVec3& s = m_av3Displacements[i];
        m_fMaxDisplacement2 = std::max(m_fMaxDisplacement2, s.GetSquaredNorm());
        m_fMaxHorizontalDisplacement2 = std::max(m_fMaxHorizontalDisplacement2, s.m_fX * s.m_fX + s.m_fZ * s.m_fZ);
        sum += m_av3Velocities[i];
    }
    const qCVec3 average = sum * (1.0f / f32(m_uHistoryCount));
    m_fTargetSpeed2 = average.GetSquaredNorm();
    m_fTargetHorizontalSpeed2 = average.m_fX * average.m_fX + average.m_fZ * average.m_fZ;
}

// --- Obstruction ----------------------------------------------------------------------------------

void qCTkCameraTpsGo::ResetObstruction(const qCVec3& at)
{
    m_eObstruction = m_eAvoidance = m_ePreviousObstruction = m_ePreviousAvoidance = m_eLastAvoidance = 0;
    m_bSightHold = m_bKindHold = m_bSideHold = m_bTestedThisFrame = m_bSnapPending = false;
    m_bHeldBack = m_bCeilingContact = false;
    m_fHeldBackTime = 0.0f;
    // Forces the next sight test to cast a new ray.
    m_iSightCache = -1;
    for (f32& timer : m_afReleaseTimers)
        timer = 0.0f;
    m_bYawRecovery = m_bElevationRecovery = m_bDistanceRecovery = m_bRecoveryFinished = false;
    m_fRecoveryFinishedTime = -1.0f;
    m_fViewKeepFactor = 1.0f;
    m_bHeldVertical = false;
    // Both remembered eyes start at the same point, so no recovery can begin from a place that
    // predates the reset.
    m_v3AvoidedEye = m_v3PreviousAvoidedEye = at;
    m_v3PreviousAvoidedOffset = m_v3Offset;
    if (m_pSphere)
        m_pSphere->SetPosition(at);
}

void qCTkCameraTpsGo::StartRecoveries(const qCVec3& eye, const qCVec3& from, const qCVec3& offset, bool distanceOnly)
{
    if (!MovedOnAnAxis(eye, from, 0.005f) && (eye - from).GetSquaredNorm() <= 2.5e-5f)
        return;
    if (!distanceOnly)
    {
        m_bYawRecovery = m_bElevationRecovery = true;
        m_v3RecoveryOffset = offset;
    }
    m_bDistanceRecovery = true;
    m_fRecoveryDistance = (AvoidancePivot() - from).GetNorm();
    m_bRecoveryFinished = false;
}

// Finds a place beside the obstacle instead of right at the stop. The result is whichever of the
// stop and the slid point lies farther from the pivot, so sliding never brings the camera closer
// than stopping would.
qCVec3 qCTkCameraTpsGo::Slide(u32 type, const qCVec3& pivot, const SSweepHit& hit, const qCVec3& eye) const
{
    const qCVec3& s = hit.m_v3Stop;
    const qCVec3& n = hit.m_v3Normal;
    // While the side is held and the stop is within one radius of the last avoided eye, the stop
    // is used as it is, without choosing a slide direction anew.
    if (m_bSideHold && IsSideOrCeiling(m_ePreviousAvoidance) && (s - m_v3PreviousAvoidedEye).GetNorm() <= m_fCameraRadius)
        return s;
    // The eye projected onto the contact plane, just off it.
    qCVec3 c = eye - n * (eye - s).Dot(n) + n * 0.02f;
    if (type == qSTkCameraAvoidance::LeftRight)
    {
        // Along the wall only: the 2 cm off the plane must not decide the side. Taken along, it
        // turns the eye towards the pivot by as much as the side is short, and the offset derived
        // from that eye walks it through the pivot to the far side within a few frames. A wall
        // that faces the view squarely has no side to slide to, and the eye stays at the stop.
        qCVec3 along = c - s;
        along -= n * along.Dot(n);
        along.m_fY = 0.0f;
        if (along.GetSquaredNorm() <= 1e-6f || !along.Normalize())
            return s;
        // Slides by the whole horizontal gap between the wished eye and the stop, not by its
        // projection: an eye stopped 3 m short moves 3 m along the wall. The height is then that
        // of the wished eye.
        c = s + along * HorizontalDistance(eye, s);
        c.m_fY = eye.m_fY;
    }
    else
    {
        qCVec3 along = c - s;
        if (along.Normalize())
            c = s + along * (eye - s).GetNorm();
        // A negative horizontal product means the point ended up across the pivot from the wished
        // eye, so it is mirrored about the stop. On one axis, with pivot 0, eye 4, stop 1 and c
        // -1, the product is -4 and c becomes 3.
        const qCVec3 a = pivot - c, b = pivot - eye;
        if (a.m_fX * b.m_fX + a.m_fZ * b.m_fZ < 0.0f)
            c = s * 2.0f - c;
        // Hangs 5 cm lower to stay off the ceiling, but never below the look-at height.
        c.m_fY = std::max(c.m_fY - 0.05f, LookAtHeight());
    }
    SSweepHit second;
    // The slid point has not been tested yet; this sweep from the pivot stops it in front of any
    // second obstacle.
    if (Sweep(m_oAvoidanceFilter, pivot, c, second))
        c = second.m_v3Stop;
    return (s - pivot).GetSquaredNorm() > (c - pivot).GetSquaredNorm() ? s : c;
}

// Elevation is measured from the up axis, so a smaller angle means a higher eye. r fits the offset
// to the height of the eye, and l is the angle at which the eye would sit at look-at height;
// taking the minimum keeps the offset from pointing lower than that.
void qCTkCameraTpsGo::SetCeilingElevation(const qCVec3& eye)
{
    const qCVec3 pivot = GetPivot();
    const f32 r = ElevationOf(qCVec3(m_v3Offset.m_fX, eye.m_fY - pivot.m_fY, m_v3Offset.m_fZ));
    const f32 l = ElevationOf(qCVec3(eye.m_fX, LookAtHeight(), eye.m_fZ) - pivot);
    if (m_v3Offset.GetSquaredNorm() > 0.0f)
        SetElevation(m_v3Offset, r <= m_fMinElevation ? m_fMinElevation : std::min({r, m_fMaxElevation, l}));
}

void qCTkCameraTpsGo::KeepTargetInView(const qCVec3& incoming, const qCVec3& moved)
{
    m_fViewKeepFactor = 1.0f;
    m_bHeldVertical = false;
    const qCVec3 l = GetPlainLookAtPoint(moved);
    const f32 distance = (l - moved).GetNorm();
    // Falls linearly with distance inside the radius: at 1 m with a radius of 2 the factor is 0.5.
    // From the radius outwards it stays 1.
    if (m_fKeepInViewRadius > 0.0f && distance < m_fKeepInViewRadius)
        m_fViewKeepFactor = std::clamp(distance / m_fKeepInViewRadius, 0.0f, 1.0f);
    const f32 targetY = FramedTarget().m_fY;
    const f32 h = l.m_fY - targetY;
    const f32 aboveIncoming = l.m_fY - incoming.m_fY, aboveMoved = l.m_fY - moved.m_fY;
    f32 held = 0.0f;
    // The move carried the eye across the height of the look-at point, so the look is held at the
    // eye's own height, that is level, before clamping.
    if ((aboveIncoming > 0.0f) != (aboveMoved > 0.0f))
    {
        held = moved.m_fY - targetY;
        m_bHeldVertical = true;
    }
    else if (aboveIncoming > 0.0f && aboveMoved > 0.0f)
    {
        // Both eyes are below the look-at point. If the moved eye would look up more steeply, the
        // old slope is kept: 1 up over 4 away is 0.25, so from 2 away the look goes 0.5 above the
        // eye instead of 1.
        const f32 gi = HorizontalDistance(l, incoming), gm = HorizontalDistance(l, moved);
        if (gi > 0.0f && gm > 0.0f && aboveMoved / gm > aboveIncoming / gi)
        {
            held = moved.m_fY + gm * (aboveIncoming / gi) - targetY;
            m_bHeldVertical = true;
        }
    }
    // h can be negative, so the bounds are sorted first; std::clamp needs the lower one first. The
    // held height stays between the framed target and the look-at point.
    if (m_bHeldVertical)
        m_fHeldVertical = std::clamp(held, std::min(0.0f, h), std::max(0.0f, h));
}

// Takes the wished eye and hands back the avoided one with recoveries applied. The return value
// tells whether the sweep hit, not whether the eye moved. m_v3AvoidedEye keeps the position before
// recoveries.
bool qCTkCameraTpsGo::TestObstruction(qCVec3& eye, f32 dt, bool snap)
{
    (void)dt;
    const qCVec3 target = m_pTargetObject ? m_pTargetObject->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    if (snap)
    {
        // Arming the hold makes the sweep below run even if the thin sight ray finds nothing in
        // the way.
        m_bSightHold = true;
        m_v3SightHoldReference = target;
    }
    m_bTestedThisFrame = false;
    // Avoidance rewrites both the eye and the offset, while the recoveries and KeepTargetInView
    // need the values from before.
    const qCVec3 incomingEye = eye, incomingOffset = m_v3Offset;
    bool hit = false;
    if (!m_bObstructionAvoidance)
    {
        ResetObstruction(eye);
        m_fViewKeepFactor = 1.0f;
        m_bHeldVertical = false;
        return false;
    }
    if (m_bSightHold && HorizontalDistance(target, m_v3SightHoldReference) > m_fAvoidanceRearmDistance)
        m_bSightHold = false;
    const qCVec3 pivot = AvoidancePivot();
    SSweepHit sweep;
    // The ray decides whether the sphere sweep is needed. While the hold lasts, the sweep runs
    // regardless of the ray, until the target has moved far enough horizontally. If neither
    // applies, m_bTestedThisFrame stays false and CollideOnMove may ask for the test itself.
    if (m_bSightHold || !SightClear(eye))
    {
        m_bTestedThisFrame = true;
        hit = Sweep(m_oAvoidanceFilter, pivot, eye, sweep);
    }
    const bool input = CameraInputOrReset() || m_eSpecialMove > 1;
    using O = qSTkCameraObstruction;
    using A = qSTkCameraAvoidance;
    if (hit)
    {
        // Renewed on each hit, so the rearm distance counts from where the target was at the
        // latest hit.
        m_bSightHold = true;
        m_v3SightHoldReference = target;
        if (m_bKindHold && HorizontalDistance(target, m_v3KindHoldReference) > m_fObstructionRearmDistance)
            m_bKindHold = false;
        const auto startKindHold = [&] {
            m_bKindHold = true;
            m_v3KindHoldReference = target;
        };
        // The first matching case wins, so the order is a priority: focus, player input, a drop
        // below the target, then the shape of the surface. The kind hold lets PlayerInput and Down
        // persist after their own condition has ended.
        m_eObstruction = O::None;
        m_eAvoidance = A::None;
        if (m_bFocus)
            m_eObstruction = O::Down, m_eAvoidance = A::Intersection;
        else if (input)
        {
            m_eObstruction = O::PlayerInput, m_eAvoidance = A::Intersection;
            startKindHold();
        }
        else if (m_ePreviousObstruction == O::PlayerInput && m_bKindHold)
            m_eObstruction = O::PlayerInput, m_eAvoidance = A::Intersection;
        else if (target.m_fY < m_v3LastGroundedTarget.m_fY &&
                 m_v3LastGroundedTarget.m_fY - (target.m_fY - m_fHeightAboveGround) >= m_fDownObstructionHeight)
        {
            // With the last grounded height at 10, the target at 8 and a height above ground of 1,
            // the drop is 10 - (8 - 1) = 3, which is compared with m_fDownObstructionHeight.
            m_eObstruction = O::Down, m_eAvoidance = A::Intersection;
            startKindHold();
        }
        else if (m_ePreviousObstruction == O::Down && m_bKindHold)
            m_eObstruction = O::Down, m_eAvoidance = A::Intersection;
        else if (sweep.m_v3Normal.m_fY <= m_fCeilingNormalY && sweep.m_v3Stop.m_fY >= pivot.m_fY)
            m_eObstruction = O::Up, m_eAvoidance = A::Ceiling;
        else
            m_eObstruction = O::LeftRight, m_eAvoidance = A::LeftRight;
        if (!m_bFocus)
        {
            // The hold starts only while the target is not moving horizontally. It ends when the
            // kind changes to another group or the target goes beyond the rearm distance.
            if (m_bSideHold)
                m_bSideHold = IsSideOrCeiling(m_eAvoidance) &&
                              HorizontalDistance(target, m_v3SideHoldReference) <= m_fSideAvoidanceRearmDistance;
            else if (IsSideOrCeiling(m_eAvoidance) && !TargetMovedHorizontally())
            {
                m_bSideHold = true;
                m_v3SideHoldReference = target;
            }
        }
        if (m_eAvoidance != A::None)
            m_eLastAvoidance = m_eAvoidance;
        if (m_eAvoidance != A::Intersection)
            m_bKindHold = false;
        if (!IsSideOrCeiling(m_eAvoidance))
            m_bSideHold = false;
        if (IsSideOrCeiling(m_eAvoidance))
        {
            eye = Slide(m_eAvoidance, pivot, sweep, eye);
            // The offset turned towards the new eye, as dragging does.
            const qCVec3 p = GetPivot();
            // Horizontal only. An eye straight above or below the pivot has no heading, so
            // Normalize fails and the offset keeps its own.
            qCVec3 towards(eye.m_fX - p.m_fX, 0.0f, eye.m_fZ - p.m_fZ);
            if (m_v3Offset.GetSquaredNorm() > 0.0f && towards.Normalize())
            {
                // Length and elevation are kept and only the heading changes. Elevation pi/2 gives
                // a level offset, and 0 one pointing straight up.
                const f32 length = m_v3Offset.GetNorm(), e = ElevationOf(m_v3Offset);
                m_v3Offset = (towards * std::sin(e) + kUp * std::cos(e)) * length;
                UpdateSpeedPullBack(p);
            }
            // Comes after the turn, because it builds on the horizontal part of the new offset.
            if (m_eAvoidance == A::Ceiling)
                SetCeilingElevation(eye);
        }
        else
            eye = sweep.m_v3Stop;
        if (!CameraInputOrReset())
        {
            if (MovedOnAnAxis(eye, incomingEye, 0.005f) || (eye - incomingEye).GetSquaredNorm() > 2.5e-5f)
            {
                m_bYawRecovery = m_bElevationRecovery = m_bDistanceRecovery = true;
                // Recovery starts from the angles before avoidance and from the distance of the
                // last avoided eye, so the camera eases into the avoided position instead of
                // jumping there.
                m_v3RecoveryOffset = incomingOffset;
                m_fRecoveryDistance = (pivot - m_v3PreviousAvoidedEye).GetNorm();
                m_bRecoveryFinished = false;
            }
        }
    }
    else
    {
        // First clear test after an avoidance. It reads the previous state, so it must come before
        // the resets below.
        if (m_ePreviousAvoidance != A::None)
            StartRecoveries(eye, m_v3PreviousAvoidedEye, m_v3PreviousAvoidedOffset,
                            CameraInputOrReset() || m_ePreviousObstruction == O::PlayerInput);
        m_eObstruction = m_eAvoidance = m_ePreviousObstruction = m_ePreviousAvoidance = 0;
        m_bSightHold = m_bKindHold = m_bSideHold = false;
    }
    // Stored before ApplyRecoveries, so the next test and ReleaseIfStuck work from the avoided eye
    // and not from one still being eased.
    m_v3AvoidedEye = eye;
    m_ePreviousObstruction = m_eObstruction;
    m_ePreviousAvoidance = m_eAvoidance;
    m_v3PreviousAvoidedEye = eye;
    m_v3PreviousAvoidedOffset = m_v3Offset;
    ApplyRecoveries(eye, dt);
    if (m_bSnapPending)
        Reposition(eye);
    m_fViewKeepFactor = 1.0f;
    m_bHeldVertical = false;
    if (m_bKeepTargetInView && m_eAvoidance != A::None)
        KeepTargetInView(incomingEye, eye);
    return hit;
}

// Each recovery moves a remembered value towards the present one and places the eye at the
// remembered value. Yaw goes first, then elevation, then distance, as each works on the eye left
// by the one before.
void qCTkCameraTpsGo::ApplyRecoveries(qCVec3& eye, f32 dt)
{
    if (CameraInputOrReset())
        m_bYawRecovery = false;
    if (m_eObstruction == qSTkCameraObstruction::PlayerInput)
        m_bDistanceRecovery = false;
    bool applied = false;
    const qCVec3 pivot = AvoidancePivot();
    if (m_bYawRecovery)
    {
        const f32 wished = Heading(m_v3Offset);
        f32 remembered = Heading(m_v3RecoveryOffset);
        // remainder wraps the difference to the shorter way round: from -170 to 170 degrees it is
        // 340, which becomes -20.
        const f32 away = std::fabs(std::remainder(wished - remembered, 2.0f * kPi));
        if (away > kDeadZone && qCVec3(m_v3Offset.m_fX, 0, m_v3Offset.m_fZ).GetSquaredNorm() > 0.0f)
        {
            // The speed grows with the remaining angle: with limits of 1 and 3, a gap of pi/2
            // gives 2. The min below keeps a long frame from overshooting.
            const f32 speed = m_fYawRecoverySpeedMin + (m_fYawRecoverySpeedMax - m_fYawRecoverySpeedMin) * (away / kPi);
            const f32 delta = std::remainder(wished - remembered, 2.0f * kPi);
            remembered += std::copysign(std::min(away, speed * dt), delta);
            m_v3RecoveryOffset = TurnedBy(m_v3RecoveryOffset, remembered - Heading(m_v3RecoveryOffset));
            if (std::fabs(std::remainder(wished - remembered, 2.0f * kPi)) > kDeadZone)
            {
                // The eye already stands at the wished heading, so turning it by the remaining lag
                // puts it at the remembered one.
                eye = pivot + TurnedBy(eye - pivot, remembered - wished);
                applied = true;
            }
        }
        if (!applied)
        {
            // Arrived: the last fraction of a degree is closed, so the elevation step below uses
            // the exact heading.
            m_v3RecoveryOffset = TurnedBy(m_v3RecoveryOffset, Heading(m_v3Offset) - Heading(m_v3RecoveryOffset));
            m_bYawRecovery = false;
        }
    }
    if (m_bElevationRecovery)
    {
        const f32 wished = ElevationOf(m_v3Offset);
        f32 remembered = ElevationOf(m_v3RecoveryOffset);
        const f32 away = std::fabs(wished - remembered);
        if (away > kDeadZone)
        {
            const f32 speed = m_fElevationRecoverySpeedMin +
                              (m_fElevationRecoverySpeedMax - m_fElevationRecoverySpeedMin) * std::min(1.0f, away / (kPi * 0.5f));
            remembered += std::copysign(std::min(away, speed * dt), wished - remembered);
            SetElevation(m_v3RecoveryOffset, remembered);
            if (std::fabs(wished - remembered) > kDeadZone)
            {
                // Replaces the eye, including the yaw swing above. The swing is not lost, because
                // the remembered offset was turned by the same step.
                eye = GetPivot() + m_v3RecoveryOffset;
                applied = true;
            }
        }
        else
            m_bElevationRecovery = false;
    }
    if (m_bDistanceRecovery)
    {
        qCVec3 along = eye - pivot;
        const f32 current = along.GetNorm();
        const f32 range = m_fMaxDistance - m_fMinDistance;
        // The speed depends on the remembered distance. With distances 2 to 6, speeds 1 to 5 and a
        // remembered 4, it is 1 + 2 * 4 / 4 = 3. Equal distance limits would divide by zero, so
        // the mean speed is used then.
        const f32 speed = range > 0.0f ? m_fDistanceRecoverySpeedMin +
                                             std::max(0.0f, std::min(m_fRecoveryDistance, m_fMaxDistance) - m_fMinDistance) *
                                                 (m_fDistanceRecoverySpeedMax - m_fDistanceRecoverySpeedMin) / range
                                       : (m_fDistanceRecoverySpeedMin + m_fDistanceRecoverySpeedMax) * 0.5f;
        if (m_fRecoveryDistance == current || !along.Normalize())
        {
            m_fRecoveryDistance = current;
            m_bDistanceRecovery = false;
        }
        else
        {
            const f32 step = speed * dt;
            // Within one step it takes the exact value of current, which is what makes the float
            // comparison below reliable.
            m_fRecoveryDistance = std::fabs(current - m_fRecoveryDistance) <= step
                                      ? current
                                      : m_fRecoveryDistance + std::copysign(step, current - m_fRecoveryDistance);
            if (m_fRecoveryDistance != current)
            {
                eye = pivot + along * m_fRecoveryDistance;
                applied = true;
            }
        }
    }
    if (!applied)
    {
        // Only the first idle frame sets the time; ReleaseIfStuck needs it to be earlier than the
        // current one. While the eye is held back, the recovery flags are left standing.
        if (!m_bRecoveryFinished)
            m_fRecoveryFinishedTime = m_fSceneTime;
        m_bRecoveryFinished = true;
        if (!m_bHeldBack)
            m_bYawRecovery = m_bElevationRecovery = m_bDistanceRecovery = false;
    }
    else
        m_bRecoveryFinished = false;
}

// Makes eye the new resting place at once. Springs and previous eye move along, so neither easing
// nor the next collision sweep starts from the old position.
void qCTkCameraTpsGo::Reposition(qCVec3& eye)
{
    KeepTargetInView(eye, eye);
    m_bYawRecovery = m_bElevationRecovery = m_bDistanceRecovery = false;
    m_oEyeSpring.ResetTo(eye);
    m_oLookAtSpring.ResetTo(GetLookAtPoint(eye));
    m_v3PreviousEye = eye;
    m_bSnapPending = false;
}

// --- Collision on move ----------------------------------------------------------------------------

void qCTkCameraTpsGo::CollideOnMove(qCVec3& eye, f32 dt)
{
    if (!m_bObstructionAvoidance)
    {
        for (f32& timer : m_afReleaseTimers)
            timer = 0.0f;
        return;
    }
    m_bHeldBack = m_bCeilingContact = false;
    const qCVec3 wished = eye;
    bool ceiling = false;
    // Steps of up to 5 mm leave the eye exactly where it was and need no sweep. The held-back test
    // below uses the same limit, so they do not count as blocked.
    if ((eye - m_v3PreviousEye).GetNorm() <= 0.005f)
        eye = m_v3PreviousEye;
    else
    {
        SSweepHit hit;
        bool blocked = Sweep(m_oCollisionFilter, m_v3PreviousEye, eye, hit);
        if (blocked && !m_bTestedThisFrame)
        {
            // The obstruction sweep has not run this frame, so it is forced now. It may move the
            // eye, hence the second sweep; wished keeps the original request.
            TestObstruction(eye, dt, true);
            blocked = Sweep(m_oCollisionFilter, m_v3PreviousEye, eye, hit);
        }
        if (blocked)
        {
            ceiling = hit.m_v3Normal.m_fY <= m_fCeilingNormalY;
            // Puts the eye on the contact plane plus 5 cm, keeping its motion along the surface.
            // For a floor at height 0 and an eye at -1, the result is at 0.05. The sweep from the
            // stop then keeps a corner from being crossed.
            const qCVec3 projected = eye - hit.m_v3Normal * (eye - hit.m_v3Contact).Dot(hit.m_v3Normal) + hit.m_v3Normal * 0.05f;
            SSweepHit second;
            eye = Sweep(m_oCollisionFilter, hit.m_v3Stop, projected, second) ? second.m_v3Stop : projected;
        }
    }
    if ((eye - wished).GetNorm() > 0.005f)
    {
        m_bHeldBack = true;
        // Adds up over successive blocked calls; the first call that is not held back sets it to
        // zero again.
        m_fHeldBackTime += dt;
    }
    if (ceiling)
    {
        m_bCeilingContact = true;
        // Under player control the elevation is left as the player set it.
        if (!CameraInputOrReset() && m_eObstruction != qSTkCameraObstruction::PlayerInput)
            SetCeilingElevation(eye);
    }
    KeepTargetInView(wished, eye);
    if (!m_bHeldBack)
        m_fHeldBackTime = 0.0f;
}

// Gives up on a blocked path by jumping to the avoided eye. It relies on m_bHeldBack and the
// held-back time from CollideOnMove, so it has to run after it.
void qCTkCameraTpsGo::ReleaseIfStuck(qCVec3& eye, const qCVec3& wished, f32 dt)
{
    enum
    {
        kNear,
        kFarHorizontal,
        kFarHeight,
    };
    bool ran[3] = {false, false, false};
    bool release = false;
    if (m_bHeldBack)
    {
        const qCVec3 pivot = GetPivot();
        const auto farther = [&](f32 limit) {
            const qCVec3 d = pivot - eye;
            return std::fabs(d.m_fX) > limit || std::fabs(d.m_fY) > limit || std::fabs(d.m_fZ) > limit || d.GetNorm() > limit;
        };
        const bool forced = CameraInputOrReset() || m_eObstruction == qSTkCameraObstruction::PlayerInput;
        const bool finishedEarlier = m_bRecoveryFinished && m_fRecoveryFinishedTime < m_fSceneTime;
        qCVec3 wishedMotion = wished - m_v3PreviousEye;
        const qCVec3 actual = eye - m_v3PreviousEye;
        if (forced || finishedEarlier)
        {
            release = m_fHeldBackTime > m_fStuckMaxTime || farther(m_fStuckNearFactor * m_fMaxDistance);
            ran[kNear] = true;
            // Only the wished motion is normalized, so this is the distance moved along the wished
            // direction, not a cosine. No wished motion counts as 1.
            const f32 advance = wishedMotion.Normalize() ? wishedMotion.Dot(actual) : 1.0f;
            if (advance < m_fStuckVerticalDot)
                m_afReleaseTimers[kNear] += dt;
            else
                m_afReleaseTimers[kNear] = 0.0f;
            release = release || m_afReleaseTimers[kNear] >= m_fStuckVerticalTime || (forced && !SightClear(eye));
        }
        else if (farther(m_fStuckFarFactor * m_fMaxDistance))
            release = true;
        else
        {
            const bool blocked = !SightClear(eye);
            qCVec3 wishedH(wished.m_fX - m_v3PreviousEye.m_fX, 0.0f, wished.m_fZ - m_v3PreviousEye.m_fZ);
            // Taken before Normalize shortens the vector to 1. The ratio below is the share of the
            // wished way really covered: 0.5 out of 2 gives 0.25.
            const f32 wishedLength = wishedH.GetNorm();
            ran[kFarHorizontal] = ran[kFarHeight] = true;
            const f32 ratio = wishedH.Normalize() && wishedLength > 0.0f
                                  ? (wishedH.m_fX * actual.m_fX + wishedH.m_fZ * actual.m_fZ) / wishedLength
                                  : 1.0f;
            m_afReleaseTimers[kFarHorizontal] = ratio < m_fStuckHorizontalDot && blocked ? m_afReleaseTimers[kFarHorizontal] + dt : 0.0f;
            const f32 wishedRise = wished.m_fY - m_v3PreviousEye.m_fY;
            // With no wished rise this compares against zero and is false, so a level move never
            // counts as stuck in height.
            const bool low = std::fabs(actual.m_fY) < m_fStuckHeightRatio * std::fabs(wishedRise);
            m_afReleaseTimers[kFarHeight] = low && HorizontalDistance(wished, eye) <= m_fStuckHeightMaxSide && blocked
                                                ? m_afReleaseTimers[kFarHeight] + dt
                                                : 0.0f;
            release = m_afReleaseTimers[kFarHorizontal] >= m_fStuckHorizontalTime ||
                      m_afReleaseTimers[kFarHeight] >= m_fStuckHeightTime;
        }
    }
    // A test that did not run loses its time, so a timer only measures an unbroken stretch in the
    // same mode.
    for (u32 i = 0; i < 3; ++i)
        if (!ran[i] || release)
            m_afReleaseTimers[i] = 0.0f;
    if (release)
    {
        eye = m_v3AvoidedEye;
        Reposition(eye);
        m_fHeldBackTime = 0.0f;
    }
    // The cached sight belongs to this frame's eye and is dropped whether or not the eye was
    // released.
    m_iSightCache = -1;
}
