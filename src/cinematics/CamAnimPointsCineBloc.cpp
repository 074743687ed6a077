/*
 * Turns a cinematic's local time into a camera pose, moving between a start and an end eye and
 * target in one of eight shot styles, and applies it to the running camera. Activate finds the
 * parent modifier and resolves the object pointers, OnStart hangs the modifiers and records the
 * camera to blend from, and OnUpdate evaluates, blends and hands over each pose until OnStop takes
 * the modifiers out again. Evaluate maps time to eased progress and EvaluateProgress maps progress
 * to a pose, so playback and debug drawing share the same geometry. The editing methods work the
 * other way, storing the view camera as shot points.
 */
#include "cinematics/CamAnimPointsCineBloc.h"

#include "app/ApplicationSettings.h"
#include "app/Scheduler.h"
#include "cinematics/CamAnimCineBloc.h"
#include "cinematics/CameraModifierCineBlocs.h"
#include "game_framework/Cinematic.h"
#include "game_framework/Game.h"
#include "game_framework/GameApplicationSettingsSection.h"
#include "game_framework/GameScene.h"
#include "game_framework/GoDebugDrawParams.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/MessageBox.h"
#include "maths/Ease.h"
#include "maths/Frustum.h"
#include "maths/ImRenderer.h"
#include "maths/Line.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// The settings hold the field of view in radians while the bloc keeps degrees, so the constructor
// scales by this and DebugDraw converts back.
constexpr f32 kDegreesPerRadian = 57.29578f;
// Null until SetCineCurveLineSource is called; until then CurveOf finds no curve and a spline shot
// has nothing to follow.
qFnCineCurveLine s_pfnCurveLine = nullptr;

void FillShot(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSCamAnimShot::Linear, "Linear", "Linear"},
        {qSCamAnimShot::Orbit, "Orbit", "Orbit"},
        {qSCamAnimShot::Rotation, "Rotation", "Rotation"},
        {qSCamAnimShot::LateralTracking, "Lateral Tracking Shot", "Lateral Tracking Shot"},
        {qSCamAnimShot::DistanceTracking, "Distance Tracking Shot", "Distance Tracking Shot"},
        {qSCamAnimShot::Static, "Static", "Static"},
        {qSCamAnimShot::OrbitWithTargetMovement, "Orbit With Target Movement", "Orbit With Target Movement"},
        {qSCamAnimShot::Spline, "Spline", "Spline"},
    };
    // The count is passed apart from the table, so a new shot needs it raised together with the
    // upper bound of 7 that Serialize accepts.
    FillEnumMetaClass(meta, "qSCamAnimShot::EType", "Cam Anim Shot", kValues, 8);
}

void FillPoints(qIMetaClass* meta)
{
    // The minor version selects the stored layout in Serialize, so a change to the stored fields
    // needs a new minor and a matching branch there.
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCCamAnimPointsCineBloc::kVersionMinor);
    meta->SetLabel("Camera point animation"_qs);
}

bool SerializeVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}

// Steps over floats that no longer have a member. When loading, each value overwrites the last and
// is discarded; a count that is off would shift every field read after it.
bool SerializeDroppedFloats(qISerializer& s, u32 count)
{
    f32 dropped = 0.0f;
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeFloat(dropped, ""))
            return false;
    return true;
}

// An ease kind stored as a 32-bit integer; only the enumeration's values load.
bool SerializeEase(qISerializer& s, i32& ease)
{
    // The range test runs after the transfer, so a rejected number is already in ease when this
    // returns false; the Ease helper clamps the kind before use.
    return s.SerializeInt(ease, "") && ease >= 0 && ease <= qCCamAnimPointsCineBloc::kLastEase;
}

f32 Ease(i32 kind, f32 t)
{
    return qSEase::Evaluate(qSEase::EType(std::clamp(kind, 0, qCCamAnimPointsCineBloc::kLastEase)), t);
}

qCVec3 Lerp(const qCVec3& a, const qCVec3& b, f32 k)
{
    // At k = 1 this form can differ from b by rounding, whereas the scalar version below gives
    // exactly b for finite inputs.
    return a + (b - a) * k;
}

f32 Lerp(f32 a, f32 b, f32 k)
{
    return (1.0f - k) * a + k * b;
}

qCVec3 CurvePoint(const qCLine3d& line, f32 distance)
{
    // Starts at the origin so the result is defined even if the line leaves the point unwritten.
    qCVec3 p(0.0f, 0.0f, 0.0f);
    line.GetPointAtDistance(&p, distance);
    return p;
}

// Null covers three cases alike: the pointer has no target, no curve source is set, or the source
// finds no line for that object. Callers have to test before use.
const qCLine3d* CurveOf(const qCTGoPtrImpl<qCGameObject>& pointer)
{
    qCGameObject* object = pointer.GetTarget();
    return object && s_pfnCurveLine ? s_pfnCurveLine(object) : nullptr;
}
} // namespace

Q_META_ENUM_REGISTER(qSCamAnimShot::EType, &FillShot)
Q_META_CLASS_REGISTER(qCCamAnimPointsCineBloc, qIDurationCineBloc, MetaClassOption_NoCopy, &FillPoints)

void SetCineCurveLineSource(qFnCineCurveLine source)
{
    s_pfnCurveLine = source;
}

bool qCCamAnimPointsCineBloc::IsKindOf(const qICineBloc* bloc)
{
    // A null bloc counts as not of this kind, and classes derived from this one do count.
    const qIMetaClass* meta = bloc ? bloc->GetMetaClass() : nullptr;
    return meta && meta->IsKindOf(GetStaticMetaClass());
}

qCCamAnimPointsCineBloc::qCCamAnimPointsCineBloc() : qIDurationCineBloc(1.0f)
{
    // Both ends get the same field of view, so a new bloc does not zoom until one is changed.
    // Without a settings section the built-in default is used.
    const auto* section = qGlApplicationSettings.FindSection<qCGameApplicationSettingsSection>();
    m_fStartFov = m_fEndFov =
        (section ? section->m_fDefaultCameraFov : qCGameApplicationSettingsSection::kDefaultFov) * kDegreesPerRadian;
}

qCTGoPtrImpl<qCGameObject>* qCCamAnimPointsCineBloc::Pointers(u32 index)
{
    // Gives Activate and Deactivate one list to walk. A pointer added here also needs the bound of
    // 7 raised here and in both of those loops, or it is not resolved and released with the
    // others.
    qCTGoPtrImpl<qCGameObject>* all[] = {&m_pRootObject,      &m_pStartEyeObject, &m_pStartTargetObject,
                                         &m_pEndEyeObject,    &m_pEndTargetObject, &m_pEyeCurveObject,
                                         &m_pTargetCurveObject};
    return index < 7 ? all[index] : nullptr;
}

// One routine both loads and saves, so the order of the calls is the stored layout. It stops at
// the first failure, leaving the fields already read with their new values.
bool qCCamAnimPointsCineBloc::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // The branches below test v and not kVersionMinor, which lets the same code handle older
    // layouts.
    const u32 v = CineStoredMinor(s, kTypeId, kVersionMinor);
    auto from = [&](u32 n) { return v >= n; };
    // Fields of those versions only (written as zeros in an older layout).
    auto within = [&](u32 lo, u32 hi) { return v >= lo && v <= hi; };
    if (!qIDurationCineBloc::Serialize(s))
        return false;
    // Minor 0 holds 14 floats: start eye, four dropped, end eye, four dropped. Later layouts hold
    // 12, the four points. Loading minor 0 leaves both targets as they were.
    if (from(1))
    {
        if (!SerializeVec3(s, m_v3StartEye) || !SerializeVec3(s, m_v3StartTarget) || !SerializeVec3(s, m_v3EndEye) ||
            !SerializeVec3(s, m_v3EndTarget))
            return false;
    }
    else if (!SerializeVec3(s, m_v3StartEye) || !SerializeDroppedFloats(s, 4) || !SerializeVec3(s, m_v3EndEye) ||
             !SerializeDroppedFloats(s, 4))
        return false;
    // Before minor 8 the ease was a single flag. Saving to such a layout reduces every non-linear
    // ease to true, which loads back as InOutSine.
    if (v < 8)
    {
        bool eased = m_iEase != qSEase::Linear;
        if (!s.SerializeBool(eased, ""))
            return false;
        // Only a load may assign here; doing so on a save would change the live ease to match the
        // reduced flag.
        if (!saving)
            m_iEase = eased ? qSEase::InOutSine : qSEase::Linear;
    }
    if (from(8) && !SerializeEase(s, m_iEase))
        return false;
    if (!s.SerializeFloat(m_fStartFov, "") || !s.SerializeFloat(m_fStartRoll, "") || !s.SerializeFloat(m_fEndRoll, ""))
        return false;
    if (from(2) && (!s.SerializeBool(m_bOverrideNearFar, "") || !s.SerializeFloat(m_fNear, "") ||
                    !s.SerializeFloat(m_fFar, "")))
        return false;
    if (from(3) && !s.SerializeFloat(m_fBlendInTime, ""))
        return false;
    // These values have no member now but still take up space in those layouts, so they must be
    // passed over for the next field to line up.
    if (within(4, 15))
    {
        u32 dropped = 0;
        if (!s.SerializeUInt(dropped, "") || !SerializeDroppedFloats(s, 6))
            return false;
    }
    if ((from(5) && !s.SerializeFloat(m_fBlendOutTime, "")) || (from(6) && !s.SerializeBool(m_bRelativeToCinematic, "")) ||
        (from(7) && !m_pRootObject.Serialize(s)))
        return false;
    // The end field of view arrived with minor 9. Older data has one value for the whole shot, so
    // the else branch copies the start value and the shot does not zoom.
    if (from(9))
    {
        // Read into a local and checked against 0 to 7 first, so a bad number fails the load
        // without reaching m_eShot, which EvaluateProgress switches on.
        i32 shot = m_eShot;
        if (!m_pStartEyeObject.Serialize(s) || !m_pStartTargetObject.Serialize(s) || !m_pEndEyeObject.Serialize(s) ||
            !m_pEndTargetObject.Serialize(s) || !s.SerializeInt(shot, "") || shot < 0 || shot > 7)
            return false;
        m_eShot = qSCamAnimShot::EType(shot);
        if (!s.SerializeBool(m_bKeepDistance, "") || !s.SerializeFloat(m_fTravelDistance, "") ||
            !s.SerializeFloat(m_fEndFov, "") || !s.SerializeBool(m_bPointsFromObjects, ""))
            return false;
    }
    else if (!saving)
        m_fEndFov = m_fStartFov;
    if (from(10) && (!SerializeEase(s, m_iBlendInEase) || !SerializeEase(s, m_iBlendOutEase) ||
                     !s.SerializeBool(m_bBlendFromPreviousCamera, "")))
        return false;
    if (within(12, 15))
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, "") || !SerializeDroppedFloats(s, 2))
            return false;
    }
    if (within(13, 15) && !SerializeDroppedFloats(s, 2))
        return false;
    if (from(14) && (!m_pEyeCurveObject.Serialize(s) || !m_pTargetCurveObject.Serialize(s)))
        return false;
    // Layouts before 15 succeed here without touching either flag, which keep their current
    // values.
    return !from(15) || (s.SerializeBool(m_bEyeFollowsTargetCurve, "") && s.SerializeBool(m_bTurnAlongTargetCurve, ""));
}

bool qCCamAnimPointsCineBloc::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base class gets the first chance, and a record it has upgraded is left alone.
    if (qIDurationCineBloc::UpgradeClassInfo(record))
        return true;
    // Name, major 1 and minor 1 must all match; any other record is reported as not upgraded and
    // stays unchanged.
    if (!(record.m_sFileName == "qCCineBlocCamAnimPoints"_qs) || record.m_uFileMajor != 1 || record.m_uFileMinor != 1)
        return false;
    record.m_sFileName.Assign("qCCamAnimPointsCineBloc"_qs);
    record.m_uFileId = kTypeId;
    return true;
}

void qCCamAnimPointsCineBloc::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    // The curve is built from the two blend times alone, so the chosen blend eases do not show in
    // it.
    BuildFadeDisplayCurve(points, m_fBlendInTime, m_fBlendOutTime);
}

void qCCamAnimPointsCineBloc::MoveBy(const qCVec3& delta)
{
    // The offset is added to the stored vectors, in their own space, before GetWorldPoints applies
    // the root or cinematic transform.
    for (qCVec3* p : {&m_v3StartEye, &m_v3StartTarget, &m_v3EndEye, &m_v3EndTarget})
        *p = *p + delta;
}

qCQuaternion qCCamAnimPointsCineBloc::LookRotation(const qCVec3& v)
{
    qCQuaternion q;
    // Going through CineViewDirection gives a zero-length direction a defined result, a look along
    // +z, as when eye and target coincide.
    q.SetLookRotation(CineViewDirection(v), qCVec3(0.0f, 1.0f, 0.0f));
    return q;
}

qCVec3 qCCamAnimPointsCineBloc::Forward(const qCQuaternion& q)
{
    const f32 x = q.m_fX, y = q.m_fY, z = q.m_fZ, w = q.m_fW;
    // This is the +z axis rotated by q, written out, and it expects a unit quaternion. Identity
    // gives (0, 0, 1); a quarter turn about y, with y = w = 0.7071, gives (1, 0, 0).
    return qCVec3(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
}

// Fills the points as start eye, start target, end eye, end target, the order EvaluateProgress
// names A, B, C and D.
void qCCamAnimPointsCineBloc::GetWorldPoints(qCVec3 (&points)[4]) const
{
    const qCVec3* vectors[] = {&m_v3StartEye, &m_v3StartTarget, &m_v3EndEye, &m_v3EndTarget};
    const qCTGoPtrImpl<qCGameObject>* objects[] = {&m_pStartEyeObject, &m_pStartTargetObject, &m_pEndEyeObject,
                                                   &m_pEndTargetObject};
    const qCGameObject* root = m_pRootObject.GetTarget();
    for (u32 i = 0; i < 4; ++i)
    {
        qCVec3 p = *vectors[i];
        if (m_bPointsFromObjects)
        {
            const qCGameObject* object = objects[i]->GetTarget();
            // In object mode an unresolved object puts its point at the origin; it does not fall
            // back to the stored vector.
            p = object ? object->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f);
        }
        // A root object takes precedence over the cinematic's transform, and the two are not
        // combined. With an unrotated root at (10, 0, 0), the point (1, 2, 3) becomes (11, 2, 3).
        if (root)
            p = root->GetWorldPosition() + root->GetWorldRotation().Rotate(p);
        else if (m_bRelativeToCinematic && m_pCinematic)
            p = m_pCinematic->m_mTransform.TransformPoint(p);
        points[i] = p;
    }
}

qCCamAnimPointsCineBloc::SShot qCCamAnimPointsCineBloc::Evaluate(f32 t) const
{
    // A duration of zero or less counts as finished and shows the end pose. Times outside the span
    // hold the nearest end: with a duration of 4, t = 1 gives 0.25 and t = 6 gives 1.
    const f32 u = std::clamp(m_fDuration > 0.0f ? t / m_fDuration : 1.0f, 0.0f, 1.0f);
    // Clamped again after easing, so an ease that overshoots its range cannot carry the camera
    // past either end.
    return EvaluateProgress(std::clamp(Ease(m_iEase, u), 0.0f, 1.0f));
}

// Takes progress from 0 to 1, not time, with the ease already applied. DebugDraw calls it directly
// to get the ends and evenly spaced samples.
qCCamAnimPointsCineBloc::SShot qCCamAnimPointsCineBloc::EvaluateProgress(f32 k) const
{
    qCVec3 P[4];
    GetWorldPoints(P);
    const qCVec3 &A = P[0], &B = P[1], &C = P[2];
    // A copy, unlike the other three, because the orbit case replaces it.
    qCVec3 D = P[3];
    SShot shot;
    // Roll and field of view are interpolated for every shot style, so even a static shot can roll
    // and zoom.
    shot.m_fRoll = Lerp(m_fStartRoll, m_fEndRoll, k);
    shot.m_fFov = Lerp(m_fStartFov, m_fEndFov, k);
    // Both directions run from eye to target. The view direction is slerped and the eye set back
    // from the target along it, so it travels on an arc and not a straight line. With distances 4
    // and 8, k = 0.5 gives 6, or 4 when the distance is kept.
    auto orbit = [&](const qCVec3& startDir, const qCVec3& endDir, const qCVec3& target) {
        qCQuaternion q;
        qCQuaternion::Slerp(q, LookRotation(startDir), LookRotation(endDir), k);
        const f32 startDistance = startDir.GetNorm();
        const f32 distance = m_bKeepDistance ? startDistance : Lerp(startDistance, endDir.GetNorm(), k);
        return target - Forward(q) * distance;
    };
    qCVec3& E = shot.m_v3Eye;
    qCVec3& T = shot.m_v3Target;
    switch (m_eShot)
    {
    case qSCamAnimShot::Linear:
        E = Lerp(A, C, k);
        T = Lerp(B, D, k);
        break;
    case qSCamAnimShot::Orbit:
    case qSCamAnimShot::OrbitWithTargetMovement:
        // A plain orbit ignores the end target: with D equal to B the target stays put and the end
        // direction becomes B - C.
        if (m_eShot == qSCamAnimShot::Orbit)
            D = B;
        T = Lerp(B, D, k);
        E = orbit(B - A, D - C, T);
        break;
    case qSCamAnimShot::Rotation:
    {
        qCQuaternion q;
        // Both directions start at A because the eye does not move, so the end eye C plays no
        // part. The target is placed one unit ahead, giving a direction and not the real distance.
        qCQuaternion::Slerp(q, LookRotation(B - A), LookRotation(D - A), k);
        E = A;
        T = A + Forward(q);
        break;
    }
    case qSCamAnimShot::LateralTracking:
        // The end eye is derived by keeping the start offset from the target, and C is unused.
        // With A = (0, 0, -5), B at the origin and D = (10, 0, 0), the eye ends at (10, 0, -5).
        E = Lerp(A, D + A - B, k);
        T = Lerp(B, D, k);
        break;
    case qSCamAnimShot::DistanceTracking:
    {
        const qCVec3 v = CineViewDirection(B - A);
        // Moves along the starting view direction, so a negative travel distance backs away. A
        // distance of 6 at k = 0.5 puts the eye 3 units ahead of A; C and D are unused.
        E = A + v * (k * m_fTravelDistance);
        T = E + v;
        break;
    }
    case qSCamAnimShot::Static:
        E = A;
        T = B;
        break;
    case qSCamAnimShot::Spline:
    {
        const qCLine3d* targetCurve = CurveOf(m_pTargetCurveObject);
        const qCLine3d* eyeCurve = CurveOf(m_pEyeCurveObject);
        // Set before the curve check so that a missing curve yields the origin for both points and
        // not unset values. The eye curve is needed only when the eye does not follow the target
        // curve.
        E = T = qCVec3(0.0f, 0.0f, 0.0f);
        if (!targetCurve || (!eyeCurve && !m_bEyeFollowsTargetCurve))
            break;
        const f32 length = targetCurve->GetLength();
        T = CurvePoint(*targetCurve, k * length);
        if (!m_bEyeFollowsTargetCurve)
        {
            // Each curve is walked by its own length, so eye and target reach their ends together
            // even when one curve is longer.
            E = CurvePoint(*eyeCurve, k * eyeCurve->GetLength());
            break;
        }
        const qCVec3 p0 = CurvePoint(*targetCurve, 0.0f);
        if (!m_bTurnAlongTargetCurve)
        {
            // The eye keeps the offset it had from the start of the curve, moving with the target
            // without turning.
            E = T - (p0 - A);
            break;
        }
        // Swings the eye around the moving target, from the offset between A and the curve's start
        // to the offset between C and its end.
        E = orbit(p0 - A, CurvePoint(*targetCurve, length) - C, T);
        break;
    }
    }
    // Comes last because the up vector depends on the finished eye and target as well as the roll.
    shot.m_v3Up = RollUpVector(shot.m_fRoll, E, T);
    return shot;
}

void qCCamAnimPointsCineBloc::DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context, f32 time)
{
    const qSImDrawParams& params = context.m_oDrawParams;
    auto frustum = [&](const SShot& shot, f32 nearDistance) {
        // The field of view goes in as radians. The near distance and 16:9 aspect are fixed for
        // drawing and do not reflect the bloc's own near and far planes.
        qSImFrustum f(shot.m_v3Eye, CineViewDirection(shot.m_v3Target - shot.m_v3Eye), shot.m_fFov * 0.017453292f,
                      shot.m_fRoll, nearDistance, 10.0f);
        f.m_fAspect = 1.7777777f;
        renderer.DrawFrustum(f, 0.0f, params);
    };
    const SShot start = EvaluateProgress(0.0f), end = EvaluateProgress(1.0f);
    const bool orbiting = m_eShot == qSCamAnimShot::Orbit || m_eShot == qSCamAnimShot::OrbitWithTargetMovement;
    if (orbiting || m_eShot == qSCamAnimShot::Rotation)
    {
        // Ten segments: through the eyes, or the targets of a turn on the spot.
        qCVec3 path[11];
        for (u32 i = 0; i <= 10; ++i)
        {
            // Samples are even in progress, so the drawn path is the same whatever ease the bloc
            // uses.
            const SShot at = EvaluateProgress(f32(i) / 10.0f);
            path[i] = orbiting ? at.m_v3Eye : at.m_v3Target;
        }
        renderer.DrawPolyline({11, path}, false, params);
    }
    else
    {
        // The tracking shots end where they travel to; the others at the end eye.
        qCVec3 points[4];
        GetWorldPoints(points);
        const bool tracking = m_eShot == qSCamAnimShot::LateralTracking || m_eShot == qSCamAnimShot::DistanceTracking;
        renderer.DrawLine(points[0], tracking ? end.m_v3Eye : points[2], params);
    }
    renderer.DrawLine(start.m_v3Target, end.m_v3Target, params);
    renderer.DrawLine(start.m_v3Eye, start.m_v3Target, params);
    renderer.DrawLine(end.m_v3Eye, end.m_v3Target, params);
    renderer.DrawSphereCircles(start.m_v3Target, 0.1f, params);
    renderer.DrawSphereCircles(end.m_v3Target, 0.1f, params);
    frustum(start, 1.0f);
    frustum(end, 1.0f);
    // Without a positive duration u becomes -1 and fails the test below, which is written negated
    // so that a NaN time is turned away too.
    const f32 u = m_fDuration > 0.0f ? time / m_fDuration : -1.0f;
    if (!(u >= 0.0f && u <= 1.0f))
        return;
    const SShot now = Evaluate(time);
    // Skipped for distance tracking, whose target sits one unit ahead on the line already drawn.
    if (m_eShot != qSCamAnimShot::DistanceTracking)
        renderer.DrawLine(now.m_v3Eye, now.m_v3Target, params);
    frustum(now, 1.0f);
}

void qCCamAnimPointsCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    // Decides the route for the whole activation: with a parent, OnUpdate feeds the position
    // modifier; with none, it writes to the game camera.
    m_pParentModifier = FindCineCameraParent(*this);
    m_pFrame = m_pCinematic;
    // Resolved once here, since the shot code reads these pointers through GetTarget and does not
    // call Get itself.
    for (u32 i = 0; i < 7; ++i)
        Pointers(i)->Get(GoPtrReason_Other);
}

// Clears the parent without removing the modifiers from it. OnStop does that and needs the parent,
// so it has to run first.
void qCCamAnimPointsCineBloc::Deactivate()
{
    for (u32 i = 0; i < 7; ++i)
        Pointers(i)->Unresolve();
    m_pParentModifier = nullptr;
    m_pFrame = nullptr;
    // Editor views looking through the shot stop.
    NotifySceneViewListeners();
    qIDurationCineBloc::Deactivate();
}

void qCCamAnimPointsCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    if (m_pParentModifier && m_bApplyThroughModifier)
    {
        // The check keeps a second start without a stop between from adding the same modifier
        // twice.
        if (!m_pParentModifier->HasChild(&m_oPositionModifier))
            m_pParentModifier->AddChild(&m_oPositionModifier);
        if (m_bOverrideNearFar)
        {
            // Copied once per start, so a change to near or far while playing reaches the modifier
            // at the next start. The direct camera route reads them on every update.
            m_oNearFarModifier.m_fNear = m_fNear;
            m_oNearFarModifier.m_fFar = m_fFar;
            if (!m_pParentModifier->HasChild(&m_oNearFarModifier))
                m_pParentModifier->AddChild(&m_oNearFarModifier);
        }
    }
    // Recorded before the first update as the pose to blend from. If no camera is found, the
    // values from an earlier start remain.
    if (const qCCamera* camera = FindCineGameCamera(*this))
    {
        m_oPrevious.m_v3Eye = camera->m_v3Eye;
        m_oPrevious.m_v3Target = camera->m_v3Target;
        m_oPrevious.m_fFov = camera->m_fFov;
    }
}

void qCCamAnimPointsCineBloc::OnUpdate(const qSTime& time)
{
    const f32 t = time.m_fTotal;
    SShot shot = Evaluate(t);
    // With no modifier tree there is no weight to apply, so this route ignores the blend times and
    // cuts straight to the shot.
    if (!m_pParentModifier)
    {
        if (qCCamera* camera = m_bApplyToGameCamera ? FindCineGameCamera(*this) : nullptr)
        {
            camera->SetEye(shot.m_v3Eye);
            camera->SetTarget(shot.m_v3Target);
            camera->SetUp(shot.m_v3Up);
            camera->SetFov(shot.m_fFov);
            if (m_bOverrideNearFar)
            {
                camera->SetNear(m_fNear);
                camera->SetFar(m_fFar);
            }
        }
    }
    else
    {
        f32 w = 1.0f;
        // The threshold also keeps a near-zero blend time out of the division. With a blend of 2
        // seconds, t = 0.5 gives 0.25 before easing.
        if (m_fBlendInTime > qCCameraModifier::kNoFade && t < m_fBlendInTime)
        {
            w = std::clamp(Ease(m_iBlendInEase, std::min(t / m_fBlendInTime, 1.0f)), 0.0f, 1.0f);
            if (m_bBlendFromPreviousCamera)
            {
                shot.m_v3Eye = Lerp(m_oPrevious.m_v3Eye, shot.m_v3Eye, w);
                shot.m_v3Target = Lerp(m_oPrevious.m_v3Target, shot.m_v3Target, w);
                shot.m_fFov = Lerp(m_oPrevious.m_fFov, shot.m_fFov, w);
                // The pose is already mixed with the previous camera, so the weight goes back to
                // full; leaving it at w would apply the blend twice. The up vector is not mixed
                // and comes from the shot.
                w = 1.0f;
            }
        }
        // Replaces the blend-in weight where the two periods overlap. With a duration of 10, a
        // blend-out of 2 and a linear ease, t = 9 gives 0.5 and t = 9.5 gives 0.25.
        if (m_fBlendOutTime > qCCameraModifier::kNoFade && t > m_fDuration - m_fBlendOutTime)
            w = 1.0f - std::clamp(Ease(m_iBlendOutEase, 1.0f - std::min((m_fDuration - t) / m_fBlendOutTime, 1.0f)),
                                  0.0f, 1.0f);
        m_oPositionModifier.m_fWeight = w;
        m_oPositionModifier.m_v3Eye = shot.m_v3Eye;
        m_oPositionModifier.m_v3Target = shot.m_v3Target;
        m_oPositionModifier.m_v3Up = shot.m_v3Up;
        m_oPositionModifier.m_fFov = shot.m_fFov;
    }
    // Kept on both routes and after any mixing with the previous camera, for GetSceneViewCamera to
    // report.
    m_oLast = shot;
}

// Stops the output but not the evaluation: OnUpdate still refreshes m_oLast, so a view looking
// through the shot keeps moving. OnStart does not set the flags again.
void qCCamAnimPointsCineBloc::StopApplyingCamera()
{
    m_bApplyThroughModifier = false;
    m_bApplyToGameCamera = false;
    if (m_pParentModifier)
    {
        m_pParentModifier->RemoveChild(&m_oPositionModifier);
        m_pParentModifier->RemoveChild(&m_oNearFarModifier);
    }
}

void qCCamAnimPointsCineBloc::OnStop(const qSTime& time)
{
    // On the direct route there is nothing to take out, and the game camera keeps the values last
    // written to it.
    if (m_pParentModifier)
    {
        m_pParentModifier->RemoveChild(&m_oPositionModifier);
        if (m_bOverrideNearFar)
            m_pParentModifier->RemoveChild(&m_oNearFarModifier);
    }
    qIDurationCineBloc::OnStop(time);
}

void qCCamAnimPointsCineBloc::GetSceneViewCamera(qSSceneViewCameraRecord& record)
{
    record.m_bValid = true;
    // Reports the pose of the latest update without evaluating again, so it stays put while the
    // bloc is not updating.
    record.m_v3Eye = m_oLast.m_v3Eye;
    record.m_v3Target = m_oLast.m_v3Target;
    record.m_fFov = m_oLast.m_fFov;
    qCTString<qChar> label;
    GetClassLabel(label);
    record.m_sName.Assign("Cine Bloc "_qs);
    record.m_sName.Append(label);
}

// Null when the scene is not a game scene or has no game; the editing methods then leave the bloc
// unchanged.
const qCCamera* qCCamAnimPointsCineBloc::ViewCamera() const
{
    auto* scene = dynamic_cast<qCGameScene*>(GetScene());
    qIGame* game = scene ? scene->GetGame() : nullptr;
    return game ? &game->GetFirstViewCamera() : nullptr;
}

void qCCamAnimPointsCineBloc::SetPoint(qCVec3& vector, qCTGoPtrImpl<qCGameObject>& object, const qCVec3& value)
{
    // Writes to the place GetWorldPoints reads from, the vector or the object. In object mode with
    // no resolved object the value is dropped.
    if (!m_bPointsFromObjects)
    {
        vector = value;
        return;
    }
    if (qCGameObject* target = object.GetTarget())
    {
        target->SetPosition(value);
        target->NotifyWorldTransformChanged(qCGameObject::kTransformPosition);
    }
}

void qCCamAnimPointsCineBloc::SetStartEyeAndTargetFromView()
{
    // Spline shots take their points from their curves.
    if (m_eShot == qSCamAnimShot::Spline)
    {
        ShowMessageBox("UiSetStartEyeAndTarget not implemented for Spline", "Message", qMessageBoxInformation);
        return;
    }
    const qCCamera* view = ViewCamera();
    if (!view)
        return;
    qCVec3 eye = view->m_v3Eye, target = view->m_v3Target;
    // The view is in world space but relative points are stored in the cinematic's space, so the
    // inverse is applied. With the cinematic moved by (10, 0, 0), a view eye at (12, 0, 0) is
    // stored as (2, 0, 0). If the matrix cannot be inverted, world values are stored.
    if (m_bRelativeToCinematic && m_pCinematic)
    {
        qCMatrix4 inverse;
        if (inverse.Invert(m_pCinematic->m_mTransform))
            eye = inverse.TransformPoint(eye), target = inverse.TransformPoint(target);
    }
    SetPoint(m_v3StartEye, m_pStartEyeObject, eye);
    SetPoint(m_v3StartTarget, m_pStartTargetObject, target);
}

void qCCamAnimPointsCineBloc::SetEndEyeAndTargetFromView()
{
    if (m_eShot == qSCamAnimShot::Spline || m_eShot == qSCamAnimShot::Rotation)
    {
        ShowMessageBox(m_eShot == qSCamAnimShot::Spline ? "SetEndEyeAndTarget not implemented for Spline"
                                                        : "SetEndEyeAndTarget not implemented for Rotation",
                       "Message", qMessageBoxInformation);
        return;
    }
    const qCCamera* view = ViewCamera();
    if (!view)
        return;
    qCVec3 eye = view->m_v3Eye, target = view->m_v3Target;
    if (m_eShot == qSCamAnimShot::DistanceTracking)
    {
        qCVec3 P[4];
        GetWorldPoints(P);
        // Only the change in eye-to-target distance matters. From a start distance of 10, a view
        // at 4 gives 6 units forward and a view at 15 gives -5, a move back.
        m_fTravelDistance = (P[0] - P[1]).GetNorm() - (eye - target).GetNorm();
        return;
    }
    if (m_bRelativeToCinematic && m_pCinematic)
    {
        qCMatrix4 inverse;
        if (inverse.Invert(m_pCinematic->m_mTransform))
            eye = inverse.TransformPoint(eye), target = inverse.TransformPoint(target);
    }
    // Each shot stores only what it reads: lateral tracking derives its end eye, and a plain orbit
    // keeps the start target.
    if (m_eShot != qSCamAnimShot::LateralTracking)
        SetPoint(m_v3EndEye, m_pEndEyeObject, eye);
    if (m_eShot != qSCamAnimShot::Orbit)
        SetPoint(m_v3EndTarget, m_pEndTargetObject, target);
}

void qCCamAnimPointsCineBloc::CopyVectorsToObjects()
{
    if (!AskYesNo("The vector positions will be set on the assigned game objects. Are you sure?", "Confirm", "Yes",
                  "No", qMessageBoxQuestion))
        return;
    const qCVec3* vectors[] = {&m_v3StartEye, &m_v3StartTarget, &m_v3EndEye, &m_v3EndTarget};
    qCTGoPtrImpl<qCGameObject>* objects[] = {&m_pStartEyeObject, &m_pStartTargetObject, &m_pEndEyeObject,
                                             &m_pEndTargetObject};
    // The stored vectors are written as they stand, with no root or cinematic transform, and
    // points without a resolved object are skipped.
    for (u32 i = 0; i < 4; ++i)
        if (qCGameObject* object = objects[i]->GetTarget())
        {
            object->SetPosition(*vectors[i]);
            object->NotifyWorldTransformChanged(qCGameObject::kTransformPosition);
        }
}

void qCCamAnimPointsCineBloc::TakeStartFovFromView()
{
    if (const qCCamera* view = ViewCamera())
        m_fStartFov = view->m_fFov;
}

void qCCamAnimPointsCineBloc::TakeEndFovFromView()
{
    if (const qCCamera* view = ViewCamera())
        m_fEndFov = view->m_fFov;
}
