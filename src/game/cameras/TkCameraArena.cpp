/*
 * Computes a camera that watches the player from a set direction and distance, its eye optionally
 * carried along a rail curve. A frame starts in ComputeCamera: ComputeTarget finds the point to
 * watch, and Frame passes it through the camera limits, the dead zones, the spring and the rail
 * before the roll and offset are applied. Focus, velocity, zone centres and rail position carry
 * over from frame to frame, so ResetAt has to set them together whenever the view cuts. The rail
 * is resolved on entering the scene, but the mean normals for rail mode 1 are taken in UseRail,
 * which OnGameStart calls.
 */
#include "game/cameras/TkCameraArena.h"

#include "cameras/CameraInterface.h"
#include "cameras/CameraSceneContext.h"
#include "cameras/StoredVersion.h"
#include "entity/Entity.h"
#include "game_framework/CheckReport.h"
#include "game/cameras/TkCameraLimit.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkSceneSlots.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
void FillArenaCamera(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCTkCameraArenaGo::kVersionMajor, qCTkCameraArenaGo::kVersionMinor);
    meta->SetLabel("Tiklins Camera Arena (Top-Down + Rail)"_qs);
}

const qCVec3 kArenaUp(0.0f, 1.0f, 0.0f);

// The look rotation of direction with +y up; the identity for a null or vertical direction.
qCQuaternion LookRotation(const qCVec3& direction)
{
    qCQuaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
    const f32 horizontal = direction.m_fX * direction.m_fX + direction.m_fZ * direction.m_fZ;
    if (direction.GetSquaredNorm() > 3e-6f && horizontal > 1e-12f)
    {
        qCVec3 forward = direction;
        forward.Normalize();
        rotation.SetLookRotation(forward, kArenaUp);
    }
    return rotation;
}

// One dead-zone axis: the centre moves only when the value pushes against a face.
f32 DeadZoneAxis(f32 centre, f32 value, f32 below, f32 above)
{
    // With a centre of 0 and both margins 1, a value of 3 gives 2, -3 gives -2, and 0.5 leaves the
    // centre at 0.
    return value - below >= centre ? value - below : std::min(value + above, centre);
}

// v turned by angle about the unit axis.
qCVec3 RotateAbout(const qCVec3& v, const qCVec3& axis, f32 angle)
{
    const f32 c = std::cos(angle), s = std::sin(angle);
    return v * c + axis.Cross(v) * s + axis * (axis.Dot(v) * (1.0f - c));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkCameraArenaGo, qCBasicCameraGo, MetaClassOption_None, &FillArenaCamera)

qCTkCameraArenaGo::qCTkCameraArenaGo() = default;

qCTkCameraArenaGo::qCTkCameraArenaGo(const qCTkCameraArenaGo& other)
    : qCBasicCameraGo(), qSTkCameraArenaSettings(other)
{
    // The base is built empty and then filled by CopyFrom, while the settings are copied as a base
    // of their own. A member added outside both is not copied unless it is named here, as the rail
    // link is.
    CopyFrom(other);
    m_oRail.Assign(other.m_oRail);
}

bool qCTkCameraArenaGo::Serialize(qISerializer& s)
{
    if (!qCBasicCameraGo::Serialize(s))
        return false;
    u32 v = 0;
    if (!ReadStoredMinor(s, kTypeId, s_pMetaClass->GetClassVersion().m_u16Minor, "Arena camera", GetName().GetData(), v))
        return false;
    const auto F = [&s](f32& x) { return s.SerializeFloat(x, nullptr); };
    const auto B = [&s](bool& x) { return s.SerializeBool(x, nullptr); };
    const auto V2 = [&F](qCVec2& x) { return F(x.m_fX) && F(x.m_fY); };
    const auto V3 = [&F](qCVec3& x) { return F(x.m_fX) && F(x.m_fY) && F(x.m_fZ); };
    if (!B(m_bRailMovesFocus) || !B(m_bUseCameraLimits) || !F(m_fRailOffset) || !B(m_bRailOnControlPoints) ||
        !F(m_fRailAngle) || !B(m_bRailSpeedLimit) || !F(m_fRailMaxSpeed) || !B(m_bRailDeadZone) ||
        !F(m_fRailDeadZoneHalfX) || !F(m_fRailDeadZoneHalfZ) || !F(m_fRoll))
        return false;
    if (v <= 2)
    {
        // A switch those layouts kept: dropped on reading, false when an old layout is written.
        bool legacy = false;
        if (!B(legacy))
            return false;
    }
    if (!F(m_fFollowStiffness) || !B(m_bDeadZone) || !F(m_fDeadZoneHalfWidth) || !F(m_fDeadZoneUp) ||
        !F(m_fDeadZoneDown) || !F(m_fLimitedFollowSpeed) || !F(m_fDistance) || !V2(m_v2GlobalPair1) ||
        !V2(m_v2GlobalPair2) || !B(m_bUnusedSwitch2) || !F(m_fUnusedValue) || !B(m_bUnusedSwitch3) ||
        !V2(m_v2GlobalPair3) || !B(m_bUnusedSwitch1))
        return false;
    if (v >= 1 && (!F(m_fPitch) || !F(m_fYaw)))
        return false;
    if (v >= 2 && (!F(m_fFov) || !V3(m_v3CameraOffset) || !V3(m_v3TargetOffset) || !F(m_fNear) || !F(m_fFar)))
        return false;
    if (v >= 3 && (!F(m_fMaxFollowSpeed) || !m_oRail.Serialize(s) || !s.SerializeUInt(m_eRailMode, nullptr)))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    // A near distance stored by minor 2 or 3 is still read, to keep the stream in step, and then
    // replaced by 0.3, the one value CheckLensLimits accepts.
    if (reading && v <= 3)
        m_fNear = 0.3f;
    if (v >= 5 && !F(m_fUnusedDistance))
        return false;
    // Layouts before minor 5 lack this value, so it is derived: a distance of 14 gives 4, and one
    // of 10 or less gives 0.
    if (reading && v <= 4)
        m_fUnusedDistance = std::max(m_fDistance - 10.0f, 0.0f);
    // Not stored: always the same factor.
    m_fFollowSpeedFactor = 1.15f;
    const std::vector<std::string> warnings = CheckLensLimits();
    if (warnings != m_vLensWarnings)
    {
        for (const std::string& w : warnings)
            qLogWarn("%s", w.c_str());
        m_vLensWarnings = warnings;
    }
    return true;
}

// Each row is one bound, compared strictly, so a value equal to its limit passes. A stored FOV of
// 0.1 is below 0.17453292 and is reported as about 5.73 against 10 degrees. The near distance has
// the same lower and upper bound, so a value on either side of 0.3 gives a warning.
std::vector<std::string> qCTkCameraArenaGo::CheckLensLimits() const
{
    struct Limit
    {
        f32 value;    // as stored (the FOV in radians)
        f32 limit;    // the same unit
        bool below;
        f32 shown;    // the limit as the text gives it (the FOV in degrees)
        f32 scale;    // from the stored unit to the text's
        const char* text;
    };
    const Limit limits[] = {
        {m_fFov, 0.17453292f, true, 10.0f, 57.29578f, "qCTkCameraTpsGo : the Min FOV of a Camera Arena for the Tiklins game is {} degrees (current value : {})."},
        {m_fFov, 0.7853982f, false, 45.0f, 57.29578f, "qCTkCameraTpsGo : the MAX FOV of a Camera Arena for the Tiklins game is {} degrees (current value : {})."},
        {m_fNear, 0.3f, true, 0.3f, 1.0f, "qCTkCameraTpsGo : the Min NEAR of a Camera Arena for the Tiklins game is {} m (current value : {})."},
        {m_fNear, 0.3f, false, 0.3f, 1.0f, "qCTkCameraTpsGo : the MAX NEAR of a Camera Arena for the Tiklins game is {} m (current value : {})."},
        {m_fFar, 0.31f, true, 0.31f, 1.0f, "qCTkCameraTpsGo : the Min FAR of a Camera Arena for the Tiklins game is {} m (current value : {})."},
        {m_fFar, 1000.0f, false, 1000.0f, 1.0f, "qCTkCameraTpsGo : the MAX FAR of a Camera Arena for the Tiklins game is {} m (current value : {})."},
    };
    std::vector<std::string> warnings;
    for (const Limit& l : limits)
    {
        if (l.below ? !(l.value < l.limit) : !(l.value > l.limit))
            continue;
        qCTString<qChar> text;
        FormatText(text, l.text, l.shown, l.value * l.scale);
        warnings.emplace_back(text.CStr());
    }
    return warnings;
}

qCVec3 qCTkCameraArenaGo::EyeDirection() const
{
    // Angles are in radians. Yaw 0 and pitch 0 point along +z, and a positive pitch lifts the
    // direction: at pitch 0.785 a distance of 10 puts the eye about 7.07 above the focus and 7.07
    // along +z.
    return qCVec3(std::sin(m_fYaw) * std::cos(m_fPitch), std::sin(m_fPitch), std::cos(m_fYaw) * std::cos(m_fPitch));
}

void qCTkCameraArenaGo::Orient()
{
    const qCVec3 p = GetPosition();
    const qCVec3 e = p + EyeDirection() * m_fDistance;
    qCBasicCameraGo::SetRotation(LookRotation(p - e));
}

void qCTkCameraArenaGo::SetPosition(const qCVec3& position)
{
    qCBasicCameraGo::SetPosition(position);
    Orient();
}

void qCTkCameraArenaGo::OnEnterScene()
{
    qCBasicCameraGo::OnEnterScene();
    m_pRail = static_cast<qCCurve3dGo*>(m_oRail.Get(2));
    Orient();
}

void qCTkCameraArenaGo::OnSceneChanged()
{
    qCBasicCameraGo::OnSceneChanged();
    m_pRail = static_cast<qCCurve3dGo*>(m_oRail.Get(2));
}

void qCTkCameraArenaGo::OnExitScene()
{
    m_oRail.Unresolve();
    m_pRail = nullptr;
    qCBasicCameraGo::OnExitScene();
}

void qCTkCameraArenaGo::Check(u32 pass, qCCheckReport& report)
{
    qCBasicCameraGo::Check(pass, report);
    // The rail is optional: only a path given that names nothing is a fault.
    if (pass == 0 && m_oRail.IsSet())
        m_oRail.Check(report, "Rail", this);
}

void qCTkCameraArenaGo::OnGameStart()
{
    qCBasicCameraGo::OnGameStart();
    m_bActive = false;
    if (!m_pRail)
        m_pRail = static_cast<qCCurve3dGo*>(m_oRail.Get(2));
    if (!m_pRail && m_oRail.IsSet())
        qLogWarn("Arena camera '%s': its rail is not found; the eye moves freely", GetName().GetData());
    // Called even when the rail was resolved earlier, because OnEnterScene sets the pointer
    // without the mean normals that rail mode 1 needs.
    UseRail(m_pRail);
    Initialise();
}

void qCTkCameraArenaGo::UseRail(qCCurve3dGo* rail)
{
    m_pRail = rail;
    m_v3ControlNormal = rail ? MeanNormal(rail->m_oControlLine) : qCVec3(0.0f, 0.0f, 0.0f);
    m_v3CurveNormal = rail ? MeanNormal(rail->m_oCurve) : qCVec3(0.0f, 0.0f, 0.0f);
}

void qCTkCameraArenaGo::OnGameStop()
{
    qCBasicCameraGo::OnGameStop();
    m_bActive = false;
}

void qCTkCameraArenaGo::Initialise()
{
    m_fCurrentDistance = m_fDistance;
    m_fRailPosition = 0.0f;
    // Critical damping for a unit mass: a stiffness of 25 gives 10, and a focus starting at rest
    // settles without swinging past. A negative stiffness counts as 0, so the square root stays
    // real.
    m_fFollowDamping = 2.0f * std::sqrt(std::max(m_fFollowStiffness, 0.0f));
    ComputeTarget();
    ResetAt(m_v3ComputedTarget);
    // Makes the next ComputeCamera work out a frame even while the world flags hold the view,
    // since the blank m_oLastCamera set below must not be shown.
    m_bResetPending = true;
    m_oLastCamera = qCCamera();
}

void qCTkCameraArenaGo::ComputeTarget()
{
    const qCTkEntityCpntCharacterController* controller = qSTkSceneSlots::GetPlayer(GetScene());
    const qCEntity* player = controller ? controller->GetEntity() : nullptr;
    m_v3ComputedTarget = (player ? player->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f)) + m_v3TargetOffset;
    m_v3Target = m_v3ComputedTarget;
}

void qCTkCameraArenaGo::SetCameraActive(bool active)
{
    m_bEverActivated = true;
    m_bActive = active;
    if (!active)
        return;
    Initialise();
    ComputeTarget();
    qCCamera scratch;
    const qCGameScene* scene = GetScene();
    // The forced frame puts the object's world position and rotation in place at once. The camera
    // written to scratch is thrown away, and m_bResetPending stays set for the first
    // ComputeCamera.
    Frame(scene ? scene->GetSceneTime().m_fElapsed : 0.0f, scratch, true);
}

void qCTkCameraArenaGo::OnRequested()
{
    if (auto* scene = dynamic_cast<qCTkGameScene*>(GetScene()))
    {
        qCVec2* pairs = scene->GetCameraGlobalPairs();
        pairs[0] = m_v2GlobalPair1;
        pairs[1] = m_v2GlobalPair2;
        pairs[2] = m_v2GlobalPair3;
    }
}

void qCTkCameraArenaGo::ComputeCamera(qCCamera& out)
{
    // The texts carry the current value, so a bad FOV that changes is warned about again. Once the
    // values are back in range the kept list empties, and the same warning later counts as new.
    const std::vector<std::string> warnings = CheckLensLimits();
    // Warned once per change of the set, not every frame.
    if (warnings != m_vLensWarnings)
    {
        for (const std::string& w : warnings)
            qLogWarn("%s", w.c_str());
        m_vLensWarnings = warnings;
    }
    if (!m_bEverActivated)
        return;
    auto* scene = dynamic_cast<qCTkGameScene*>(GetScene());
    const qCTkWorldStateSceneContext* world = scene ? scene->GetWorldStateSceneContext() : nullptr;
    // While either flag is up the last frame is repeated, and neither spring nor rail moves on.
    if (world && (world->GetFlag(0) || world->GetFlag(8)) && !m_bResetPending)
    {
        out = m_oLastCamera;
        return;
    }
    ComputeTarget();
    Frame(GetScene() ? GetScene()->GetSceneTime().m_fElapsed : 0.0f, out, false);
    m_bResetPending = false;
    m_oLastCamera = out;
}

bool qCTkCameraArenaGo::IsContextResetting() const
{
    return m_pCameraContext && m_pCameraContext->IsSnapping();
}

void qCTkCameraArenaGo::ResetAt(const qCVec3& p)
{
    // Puts the carried state on p with no velocity, so the spring has no distance left to cover.
    // The limits are applied before the focus and the zone centres are copied from m_v3Target,
    // while the raw targets keep the unlimited p.
    m_v3Target = m_v3RawTarget = m_v3PrevRawTarget = p;
    m_bConstrained = false;
    if (auto* scene = dynamic_cast<qCTkGameScene*>(GetScene()); scene && m_bUseCameraLimits)
        TkConstrainByCameraLines(scene->GetCameraLines(), m_v3Target);
    m_v3Focus = m_v3Target;
    m_v3FocusVelocity = qCVec3(0.0f, 0.0f, 0.0f);
    m_v3DeadZoneCentre = m_v3Target;
    m_fRailPosition = 0.0f;
    f32 position = 0.0f;
    qCVec3 point;
    if (m_pRail && FindRailPosition(m_v3Target, qCVec3(0.0f, 0.0f, 0.0f), position, point))
        m_fRailPosition = position;
    m_v3RailDeadZoneCentre = m_v3Target;
}

void qCTkCameraArenaGo::Frame(f32 dt, qCCamera& out, bool force)
{
    // Kept from before the limits and zones: Spring measures the player's own motion by it, which
    // they would otherwise hide.
    m_v3RawTarget = m_v3Target;
    m_bConstrained = false;
    if (auto* scene = dynamic_cast<qCTkGameScene*>(GetScene()); scene && m_bUseCameraLimits)
        m_bConstrained = TkConstrainByCameraLines(scene->GetCameraLines(), m_v3Target);
    if (m_bDeadZone)
    {
        qCVec3& c = m_v3DeadZoneCentre;
        const f32 h = m_fDeadZoneHalfWidth;
        c.m_fX = DeadZoneAxis(c.m_fX, m_v3Target.m_fX, h, h);
        c.m_fZ = DeadZoneAxis(c.m_fZ, m_v3Target.m_fZ, h, h);
        c.m_fY = DeadZoneAxis(c.m_fY, m_v3Target.m_fY, m_fDeadZoneDown, m_fDeadZoneUp);
        // The spring then chases the zone's centre rather than the player, so small steps inside
        // the zone leave the view still.
        m_v3Target = c;
    }
    if (m_pRail && m_bRailDeadZone)
    {
        qCVec3& c = m_v3RailDeadZoneCentre;
        c.m_fX = DeadZoneAxis(c.m_fX, m_v3Target.m_fX, m_fRailDeadZoneHalfX, m_fRailDeadZoneHalfX);
        c.m_fZ = DeadZoneAxis(c.m_fZ, m_v3Target.m_fZ, m_fRailDeadZoneHalfZ, m_fRailDeadZoneHalfZ);
        c.m_fY = m_v3Target.m_fY;
        m_v3Target = c;
    }
    m_fCurrentDistance = m_fDistance;
    const bool resetting = IsContextResetting() || force;
    // Comes after the zones, so that a reset overrides what they made of the old centres, and
    // before the spring, which then starts at rest on its target.
    if (resetting)
        ResetAt(m_v3ComputedTarget);
    Spring(dt);
    qCVec3 eye = m_v3Focus + EyeDirection() * m_fCurrentDistance;
    qCVec3 focus = m_v3Focus;
    Rail(dt, resetting, eye, focus);
    out.SetEye(eye);
    out.SetTarget(focus);
    out.SetUp(kArenaUp);
    out.m_fFov = m_fFov * 57.29578f;
    out.m_bOrthographic = false;
    out.SetNear(m_fNear);
    out.SetFar(m_fFar);
    if (m_fRoll != 0.0f)
    {
        qCVec3 axis = focus - eye;
        if (axis.Normalize())
            out.SetUp(RotateAbout(kArenaUp, axis, m_fRoll));
    }
    if (m_v3CameraOffset.m_fX != 0.0f || m_v3CameraOffset.m_fY != 0.0f || m_v3CameraOffset.m_fZ != 0.0f)
    {
        qCVec3 d = out.m_v3Target - out.m_v3Eye;
        if (d.GetSquaredNorm() < 1e-7f)
            d = qCVec3(0.0f, 0.0f, 1.0f);
        else
            d.Normalize();
        // The offset is measured in the camera's own axes and added to eye and target alike, which
        // shifts the picture without turning it. It comes after the roll because the right axis is
        // asked of the camera as set up so far.
        const qCVec3 side = out.GetRightAxis();
        const qCVec3 up = d.Cross(side);
        const qCVec3 o = side * -m_v3CameraOffset.m_fX + up * m_v3CameraOffset.m_fY + d * m_v3CameraOffset.m_fZ;
        out.SetEye(out.m_v3Eye + o);
        out.SetTarget(out.m_v3Target + o);
    }
    SetWorldPositionAndNotify(out.m_v3Eye);
    SetWorldRotationAndNotify(LookRotation(out.m_v3Target - out.m_v3Eye));
    m_v3PrevRawTarget = m_v3RawTarget;
}

void qCTkCameraArenaGo::Spring(f32 dt)
{
    const qCVec3 start = m_v3Focus;
    // The frame is cut into steps of at most kSpringStep, because one long step could drive a
    // stiff spring unstable. The velocity is advanced first, and the new velocity then moves the
    // focus.
    for (f32 r = dt; r > 0.0f;)
    {
        const f32 h = std::min(kSpringStep, r);
        m_v3FocusVelocity += ((m_v3Target - m_v3Focus) * m_fFollowStiffness - m_v3FocusVelocity * m_fFollowDamping) * h;
        m_v3Focus += m_v3FocusVelocity * h;
        r -= h;
    }
    qCVec3 delta = m_v3Focus - start;
    if (delta.m_fX == 0.0f && delta.m_fY == 0.0f && delta.m_fZ == 0.0f)
        return;
    const f32 length = delta.NormalizeGetLength();
    if (length == 0.0f || dt <= 0.0f)
        return;
    // The cap is a distance for this frame. At a top speed of 10 and a dt of 0.02 it is 0.2; if
    // the raw target moved 0.4 along delta, 0.4 * 1.15 = 0.46 replaces it, so the cap does not
    // leave the focus behind a fast player.
    f32 limit = m_fMaxFollowSpeed * dt;
    if (m_bUseCameraLimits && m_bConstrained && m_fMaxFollowSpeed > m_fLimitedFollowSpeed)
        limit = m_fLimitedFollowSpeed * dt;
    const f32 follow = (m_v3RawTarget - m_v3PrevRawTarget).Dot(delta) * m_fFollowSpeedFactor;
    limit = std::max(limit, follow);
    if (length > limit)
    {
        m_v3Focus = start + delta * limit;
        // The velocity is cut to match the shortened move, 0.46 / 0.02 = 23 in that case; left as
        // it was, it would carry speed the focus never had into the next frame.
        m_v3FocusVelocity = delta * (limit / dt);
    }
}

qCVec3 qCTkCameraArenaGo::MeanNormal(const qCLine3d& line)
{
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    const u32 n = line.GetPointCount();
    for (u32 i = 0; i + 1 < n; ++i)
    {
        const qCVec3 d = line.m_v3Points[i + 1] - line.m_v3Points[i];
        // The segment turned a quarter in the horizontal plane. Weighting by length lets long
        // segments count for more; a vertical one adds nothing, and the normals of a flat closed
        // line cancel out, which leaves mode 1 without a direction.
        qCVec3 normal(d.m_fZ, 0.0f, -d.m_fX);
        if (normal.Normalize())
            sum += normal * std::sqrt(d.Dot(d));
    }
    sum.Normalize();
    return sum;
}

bool qCTkCameraArenaGo::FindRailPosition(const qCVec3& f, const qCVec3& e, f32& position, qCVec3& point) const
{
    if (!m_pRail)
        return false;
    const qCLine3d& sampled = m_pRail->m_oCurve;
    const qCLine3d& line = m_bRailOnControlPoints ? m_pRail->m_oControlLine : sampled;
    if (line.GetPointCount() < 2)
        return false;
    qSLine3dCursor cursor;
    f32 p = 0.0f;
    // Mode 3 takes the point of the rail nearest to f. Modes 0 to 2 look for where a long line
    // through f passes closest to the rail, and differ only in that line's horizontal direction. A
    // higher mode finds nothing.
    if (m_eRailMode == 3)
    {
        if (line.GetClosestCursor(f, &cursor) == kFloatHighest)
            return false;
        p = line.GetDistance(cursor);
    }
    else if (m_eRailMode <= 2)
    {
        qCVec3 d(0.0f, 0.0f, 0.0f);
        if (m_eRailMode == 0)
            d = qCVec3(e.m_fX - f.m_fX, 0.0f, e.m_fZ - f.m_fZ);
        else if (m_eRailMode == 1)
        {
            const qCVec3 n = m_bRailOnControlPoints ? m_v3ControlNormal : m_v3CurveNormal;
            // The sign turns the normal toward the eye's side of the focus. Since reach also
            // carries the height of e over f, the wrong sign would tilt the search line down where
            // it ought to rise.
            d = n * ((f - e).Dot(n) >= 0.0f ? -1.0f : 1.0f);
            d.m_fY = 0.0f;
        }
        else
            d = qCVec3(std::sin(m_fRailAngle), 0.0f, std::cos(m_fRailAngle));
        if (!d.Normalize())
            return false;
        const f32 g = std::sqrt((f.m_fX - e.m_fX) * (f.m_fX - e.m_fX) + (f.m_fZ - e.m_fZ) * (f.m_fZ - e.m_fZ));
        // Keeps the slope from f to e while stretching it both ways: 10 across and 5 up become
        // 100000 and 50000.
        const qCVec3 reach = qCVec3(d.m_fX * g, e.m_fY - f.m_fY, d.m_fZ * g) * 10000.0f;
        qCVec3 onLine;
        if (!FindClosestPointToSegment(line, f - reach, f + reach, &onLine, true, &cursor, nullptr, nullptr))
            return false;
        p = line.GetDistance(cursor);
    }
    else
        return false;
    // A place on the control line is carried over by proportion: 5 along a control line of length
    // 20 becomes 6 on a curve of length 24. The offset is added after this, so it is measured
    // along the curve.
    if (&line != &sampled)
        p = line.GetLength() > 0.0f ? p / line.GetLength() * sampled.GetLength() : 0.0f;
    position = p + m_fRailOffset;
    sampled.GetPointAtDistance(&point, position);
    return true;
}

void qCTkCameraArenaGo::Rail(f32 dt, bool forced, qCVec3& eye, qCVec3& focus)
{
    if (!m_pRail)
        return;
    f32 p = 0.0f;
    qCVec3 point;
    // On failure eye and focus stay as the spring left them, and the rail position keeps its
    // value.
    if (!FindRailPosition(focus, eye, p, point))
        return;
    const qCVec3 old = eye;
    if (m_bRailSpeedLimit && !forced)
    {
        // Going from 2 to 5 in 0.02 asks for a speed of 150; with a maximum of 10 the eye moves
        // 0.2 and reaches 2.2. A dt of 0 leaves it in place, and a forced frame skips the limit so
        // that a cut lands on the rail at once.
        const f32 v = dt > 0.0f ? std::clamp((p - m_fRailPosition) / dt, -m_fRailMaxSpeed, m_fRailMaxSpeed) : 0.0f;
        m_fRailPosition += v * dt;
        m_pRail->m_oCurve.GetPointAtDistance(&eye, m_fRailPosition);
    }
    else
    {
        m_fRailPosition = p;
        eye = point;
    }
    // Shifting the focus by the same step as the eye keeps the direction and distance between
    // them; without it the view turns as the eye slides along the rail.
    if (m_bRailMovesFocus)
        focus += eye - old;
}

void qCTkCameraArenaGo::DrawCameraGizmo(qCImRenderer* renderer, const qSGoDebugDrawParams& view, const qCVec3& eye,
                                        const qCVec3& lookAt, f32 fov, f32 aspect, f32 nearPlane, f32 farPlane,
                                        bool selected, bool highlighted)
{
    qCBasicCameraGo::DrawCameraGizmo(renderer, view, eye, lookAt, fov, aspect, nearPlane, farPlane, selected, highlighted);
    if (!renderer || !m_bActive || (!selected && !qIDebugDrawFlags::IsOn(kCameraDebugDrawFlagId)))
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = qCColor(1.0f, 1.0f, 0.0f, 1.0f);
    renderer->DrawSphereCircles(m_v3Focus, 0.05f, draw);
    if (m_bDeadZone)
    {
        const qCVec3& c = m_v3DeadZoneCentre;
        renderer->DrawBoxMinMax(qCVec3(c.m_fX - m_fDeadZoneHalfWidth, c.m_fY - m_fDeadZoneDown, c.m_fZ - m_fDeadZoneHalfWidth),
                                qCVec3(c.m_fX + m_fDeadZoneHalfWidth, c.m_fY + m_fDeadZoneUp, c.m_fZ + m_fDeadZoneHalfWidth),
                                qCMatrix4(), draw);
    }
    if (m_bRailDeadZone && m_oRail.PeekTarget())
    {
        const qCVec3& c = m_v3RailDeadZoneCentre;
        const qCVec3 half(m_fRailDeadZoneHalfX, 0.4f, m_fRailDeadZoneHalfZ);
        renderer->DrawBoxMinMax(c - half, c + half, qCMatrix4(), draw);
    }
}

void qCTkCameraArenaGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCBasicCameraGo::DebugDraw(renderer, params);
    const bool selected = params.m_abRequests[0] || params.m_abRequests[1];
    if (!renderer || (!selected && !qIDebugDrawFlags::IsOn(kCameraDebugDrawFlagId)))
        return;
    const qCGameScene* scene = GetScene();
    const bool playing = scene && scene->IsStarted();
    // Frame writes the world transform, so a started scene is drawn from that, and one not started
    // from the object's own position and rotation.
    const qCVec3 eye = playing ? GetWorldPosition() : GetPosition();
    const qCVec3 ahead = eye + (playing ? GetWorldRotation() : GetRotation()).Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    DrawCameraGizmo(renderer, params, eye, m_bActive ? m_v3Focus : ahead, m_fFov * 57.29578f, 1.7777778f, m_fNear,
                    m_fFar, selected, false);
    if (!m_bActive || !selected)
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    if ((m_v3Focus - m_v3Target).GetSquaredNorm() > 0.05f)
        renderer->DrawLine(m_v3Focus, m_v3Target + m_v3FocusVelocity, draw);
    // Red is the computed target, green what the limits and zones made of it, and blue the focus
    // that chases it.
    const std::pair<qCVec3, qCColor> points[] = {{m_v3ComputedTarget, qCColor(1.0f, 0.0f, 0.0f, 1.0f)},
                                                 {m_v3Target, qCColor(0.0f, 1.0f, 0.0f, 1.0f)},
                                                 {m_v3Focus, qCColor(0.0f, 0.0f, 1.0f, 1.0f)}};
    for (const auto& [at, colour] : points)
    {
        draw.m_oColor = colour;
        renderer->DrawSphereCircles(at, 0.1f, draw);
    }
}
