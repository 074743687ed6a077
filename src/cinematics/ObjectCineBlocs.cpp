/*
 * Moves, turns and shows game objects during a cinematic, reaching them through stored pointers.
 * The move captures both end placements in OnStart and blends between them in OnUpdate, so
 * shifting the point objects mid-span does not alter the path. The look-at does its turning in
 * OnStart and keeps no state for later. The show/hide fetches its object in Activate, sets the
 * active state in OnStart and, if asked, holds a light's camera flag on during updates; OnStop
 * then flips the active state and restores the flag from the value saved at the start.
 */
#include "cinematics/ObjectCineBlocs.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GoDebugDrawParams.h"
#include "game_objects/BaseLightGo.h"
#include "game_objects/GameObject.h"
#include "cinematics/BlocHelpers.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

namespace
{
// The pointer checks of the object blocs: a "scene:" path, then a target that is not found.
void CheckPointer(const qIGoPtr& pointer, qCCheckReport& report, u32 pass, const char* message, const qIBase* object)
{
    pointer.CheckNoSceneContext(report, pass, object);
    pointer._CheckTarget(report, message, object);
}

f32 Clamp01(f32 x)
{
    // NaN fails both comparisons and comes out as 1, so the result is always within 0 to 1.
    return x <= 0.0f ? 0.0f : (x < 1.0f ? x : 1.0f);
}

bool IsUnsetPath(const qCTString<qChar>& path)
{
    // A path that stops at the colon, such as "scene:", names no object and counts as unset, just
    // like an empty one.
    return path.IsEmpty() || path.EndsWith(":"_qs);
}
} // namespace

// No copy callbacks: a copied game-object pointer is a programming error, and a cinematic
// duplicates its blocs through their stored form.
Q_META_CLASS_REGISTER(qCCineBlocDummyAnim, qICineBloc, MetaClassOption_NoCopy, &qCCineBlocDummyAnim::_RegisterMembers)
Q_META_CLASS_REGISTER(qCObjectLookAtCineBloc, qIInstantCineBloc, MetaClassOption_NoCopy,
                      &qCObjectLookAtCineBloc::_RegisterMembers)
Q_META_CLASS_REGISTER(qCShowHideCineBloc, qIDurationCineBloc, MetaClassOption_NoCopy, &qCShowHideCineBloc::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// Object move

void qCCineBlocDummyAnim::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCineBlocDummyAnim;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, kVersionMinor);
    meta->SetLabel("Object move"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fDuration, 0x019D506Fu);
    Q_META_ATTRIBUTE(meta, C, m_pTarget, 0x019D5070u);
    Q_META_ATTRIBUTE(meta, C, m_pPoint1, 0x019D5071u);
    Q_META_ATTRIBUTE(meta, C, m_pPoint2, 0x019D5072u);
    Q_META_ATTRIBUTE(meta, C, m_eEase, 0x019D5073u);
    Q_META_ATTRIBUTE(meta, C, m_v3WorldOffset, 0x019D5074u);
    Q_META_ATTRIBUTE(meta, C, m_qWorldRotationOffset, 0x019D5075u);
    Q_META_ATTRIBUTE(meta, C, m_v3LocalOffset, 0x019D5076u);
}

bool qCCineBlocDummyAnim::Serialize(qISerializer& s)
{
    if (!qICineBloc::Serialize(s) || !s.SerializeFloat(m_fDuration, "m_fDuration") || !m_pTarget.Serialize(s) ||
        !m_pPoint1.Serialize(s) || !m_pPoint2.Serialize(s))
        return false;
    if (!HasStoredMember(s, kTypeId, 4))
    {
        // The flag starts from the current ease, so the call has a meaningful value to write as
        // well as a place to read into. This form knows two eases: anything but InOutSine becomes
        // Linear.
        bool smooth = m_eEase == qSEase::InOutSine;
        if (!s.SerializeBool(smooth, "m_bSmooth"))
            return false;
        m_eEase = smooth ? qSEase::InOutSine : qSEase::Linear;
    }
    else
    {
        u32 ease = m_eEase;
        // Linear is the highest value accepted. A larger number fails the load before the cast, so
        // m_eEase never receives it; an ease numbered above Linear would need this bound raised.
        if (!s.SerializeUInt(ease, "m_eEase") || ease > qSEase::Linear)
            return false;
        m_eEase = qSEase::EType(ease);
    }
    // Each field has its own version gate. Data stored at 1.2 has both offsets but no rotation
    // offset, which then keeps its current value. The sequence follows the versions, not the
    // declaration, and must stay as it is for stored data to load.
    return (!HasStoredMember(s, kTypeId, 1) || ::Serialize(s, m_v3WorldOffset)) &&
           (!HasStoredMember(s, kTypeId, 2) || ::Serialize(s, m_v3LocalOffset)) &&
           (!HasStoredMember(s, kTypeId, 3) || m_qWorldRotationOffset.Serialize(s));
}

void qCCineBlocDummyAnim::GetClassLabel(qCTString<qChar>& out) const
{
    out.Assign(m_pTarget.GetPath());
}

void qCCineBlocDummyAnim::SetDuration(f32 duration)
{
    // OnUpdate divides by the duration, so zero and negative values are raised to the floor. NaN
    // fails the comparison and ends there too.
    m_fDuration = duration > 1e-7f ? duration : 1e-7f;
}

void qCCineBlocDummyAnim::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (pass != 0)
        return;
    CheckPointer(m_pTarget, report, pass, "CineBloc Obj Anim: Unknown animated object", object);
    CheckPointer(m_pPoint1, report, pass, "CineBloc Obj Anim: Unknown P1", object);
    CheckPointer(m_pPoint2, report, pass, "CineBloc Obj Anim: Unknown P2", object);
}

void qCCineBlocDummyAnim::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    qCGameObject* target = m_pTarget.Get(GoPtrReason_Other);
    const qCGameObject* point1 = m_pPoint1.Get(GoPtrReason_Other);
    const qCGameObject* point2 = m_pPoint2.Get(GoPtrReason_Other);
    // With a point missing, the old placements stay in the members, but m_bValid becomes false
    // below and OnUpdate does not use them.
    if (point1 && point2)
    {
        m_v3StartPosition = point1->GetWorldPosition() + m_v3WorldOffset;
        m_v3EndPosition = point2->GetWorldPosition() + m_v3WorldOffset;
        // The offset turns after the point's rotation (it is the left operand).
        m_qStartRotation.SetProduct(point1->GetWorldRotation(), m_qWorldRotationOffset);
        m_qEndRotation.SetProduct(point2->GetWorldRotation(), m_qWorldRotationOffset);
        // The comparisons are exact. A pair that matches is written once and then left alone, so
        // whatever else moves or turns the target later in the span is not overwritten.
        m_bPositionsDiffer = !(m_v3StartPosition == m_v3EndPosition);
        m_bRotationsDiffer = !(m_qStartRotation == m_qEndRotation);
        // Forces one write of both parts even when the two points coincide; without it the target
        // would stay where it was instead of going to them.
        m_bFirstUpdate = true;
    }
    // Assigned outside the block on every start, so a start that fails also clears a true left by
    // an earlier one.
    m_bValid = target && point1 && point2;
}

void qCCineBlocDummyAnim::OnUpdate(const qSTime& time)
{
    qCGameObject* target = m_pTarget.GetTarget();
    if (!m_bValid || !target)
        return;
    // The inner clamp holds the end placement once the time passes the duration; the outer one
    // cuts off an ease result outside 0 to 1. With a duration of 5 and linear easing, t = 1.25
    // gives e = 0.25, a position three quarters start and one quarter end.
    const f32 e = Clamp01(qSEase::Evaluate(m_eEase, Clamp01(time.m_fTotal / m_fDuration)));
    // Rotation goes before position because the local offset below is turned by the world rotation
    // read back from the target. In the opposite order the first update would use the rotation
    // from before the bloc.
    if (m_bRotationsDiffer || m_bFirstUpdate)
    {
        qCQuaternion rotation;
        qCQuaternion::Slerp(rotation, m_qStartRotation, m_qEndRotation, e);
        target->SetWorldRotationAndNotify(rotation);
    }
    if (m_bPositionsDiffer || m_bFirstUpdate)
    {
        qCVec3 offset(0.0f, 0.0f, 0.0f);
        if (!(m_v3LocalOffset == qCVec3(0.0f, 0.0f, 0.0f)))
            offset = target->GetWorldRotation().Rotate(m_v3LocalOffset);
        target->SetWorldPositionAndNotify(m_v3StartPosition * (1.0f - e) + m_v3EndPosition * e + offset);
    }
    // The early return above skips this, so the forced write stays pending until an update finds
    // the target.
    m_bFirstUpdate = false;
}

void qCCineBlocDummyAnim::DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context, f32 localTime)
{
    (void)localTime;
    const qCGameObject* point1 = m_pPoint1.PeekTarget();
    const qCGameObject* point2 = m_pPoint2.PeekTarget();
    if (!point1 || !point2)
        return;
    const qSImDrawParams& params = context.m_oDrawParams;
    const qCGameObject* points[2] = {point1, point2};
    qCVec3 previous;
    for (u32 i = 0; i < 2; ++i)
    {
        // Each point's own placement, as edited, not where play has moved it.
        const qCQuaternion own = points[i]->GetRotation();
        const qCVec3 at = points[i]->GetPosition() + m_v3WorldOffset + own.Rotate(m_v3LocalOffset);
        qCQuaternion drawn;
        drawn.SetProduct(own, m_qWorldRotationOffset);
        // The connecting line waits for the second point, when previous holds the first placement.
        if (i == 1)
            renderer.DrawLine(previous, at, params);
        // The ring lies flat in the world XZ plane whatever the rotation; the arrow shows the
        // facing, one unit along the Z axis with the rotation offset applied.
        renderer.DrawCircleAxes(at, 0.25f, qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), params);
        renderer.DrawArrow(at, at + drawn.Rotate(qCVec3(0.0f, 0.0f, 1.0f)), 0.3f, params);
        previous = at;
    }
}

// ---------------------------------------------------------------------------------------------
// Look-at

void qCObjectLookAtCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCObjectLookAtCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Look-at cinematic bloc"_qs);
    Q_META_ATTRIBUTE(meta, C, m_pTarget, 0x019D500Bu);
    Q_META_ATTRIBUTE(meta, C, m_pFrom, 0x019D500Cu);
    Q_META_ATTRIBUTE(meta, C, m_pAt, 0x019D500Du);
}

bool qCObjectLookAtCineBloc::Serialize(qISerializer& s)
{
    return qICineBloc::Serialize(s) && m_pTarget.Serialize(s) && m_pFrom.Serialize(s) && m_pAt.Serialize(s);
}

void qCObjectLookAtCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    out.Assign(m_pTarget.GetPath());
}

void qCObjectLookAtCineBloc::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (pass != 0)
        return;
    CheckPointer(m_pTarget, report, pass, "Invalid target", object);
    CheckPointer(m_pFrom, report, pass, "Invalid from", object);
    CheckPointer(m_pAt, report, pass, "Invalid to", object);
    // An unset target ends the check here, since the comparison below may fall back on the
    // target's path.
    if (IsUnsetPath(m_pTarget.GetPath()))
    {
        report.AddWarning("No target assigned"_qs);
        return;
    }
    // Uses the same fallback as OnStart: without a from object, the target itself is the origin.
    // The comparison is between path texts, not between resolved objects.
    const qCTString<qChar>& from = IsUnsetPath(m_pFrom.GetPath()) ? m_pTarget.GetPath() : m_pFrom.GetPath();
    if (from == m_pAt.GetPath())
        report.AddWarning("At is equal to From, no direction could be determined"_qs);
}

void qCObjectLookAtCineBloc::OnStart(const qSTime& time)
{
    qIInstantCineBloc::OnStart(time);
    qCGameObject* target = m_pTarget.Get(GoPtrReason_Other);
    const qCGameObject* from = m_pFrom.Get(GoPtrReason_Other);
    const qCGameObject* at = m_pAt.Get(GoPtrReason_Other);
    if (!target || !at)
        return;
    // Covers a from path that is set but yields no object as well as one left empty.
    if (!from)
        from = target;
    qCVec3 forward = at->GetWorldPosition() - from->GetWorldPosition();
    // Normalize fails when the two positions coincide, which leaves no direction to use.
    if (!forward.Normalize())
        forward = qCVec3(1.0f, 0.0f, 0.0f);
    // Up cross forward gives the right axis. A forward of (0, 0, 1) gives right (1, 0, 0) and up
    // (0, 1, 0), the unrotated frame. Swapping the operands would mirror the axes.
    qCVec3 right = qCVec3(0.0f, 1.0f, 0.0f).Cross(forward);
    // Straight up or down: no right axis, the object keeps its rotation.
    if (!right.Normalize())
        return;
    // Needs no normalizing: forward and right are unit vectors at right angles.
    const qCVec3 up = forward.Cross(right);
    qCQuaternion rotation;
    rotation.SetFromRotationRows(right, up, forward);
    target->SetWorldRotationAndNotify(rotation);
}

// ---------------------------------------------------------------------------------------------
// Show/hide

void qCShowHideCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCShowHideCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, kVersionMinor);
    meta->SetLabel("Show/hide object"_qs);
    RegisterMetaAttribute<C, &C::m_pGo>(meta, 0x079D2BB4u, "m_pGo"_qs, "Target"_qs);
    RegisterMetaAttribute<C, &C::m_bShow>(meta, 0x079D2BB5u, "m_bShow"_qs, "Show during bloc"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bWarnIfNotFound, 0x079D2BB6u);
    Q_META_ATTRIBUTE(meta, C, m_bForceLightVisibility, 0x079D2BB7u);
}

bool qCShowHideCineBloc::Serialize(qISerializer& s)
{
    // The show flag is stored ahead of the two older flags although it came last, so the gates do
    // not run in version order. A flag absent from the data keeps its current value; on a new bloc
    // the object is shown.
    return qIDurationCineBloc::Serialize(s) && m_pGo.Serialize(s) &&
           (!HasStoredMember(s, kTypeId, 4) || s.SerializeBool(m_bShow, "m_bShow")) &&
           (!HasStoredMember(s, kTypeId, 1) || s.SerializeBool(m_bWarnIfNotFound, "m_bWarnIfNotFound")) &&
           (!HasStoredMember(s, kTypeId, 2) || s.SerializeBool(m_bForceLightVisibility, "m_bForceLightVisibility"));
}

void qCShowHideCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    out.Assign(m_pGo.GetPath());
}

void qCShowHideCineBloc::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (pass == 0)
        CheckPointer(m_pGo, report, pass, "Unknown Go in show/hide", object);
}

void qCShowHideCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    // Fetches the object ahead of the start, because OnStart, OnUpdate and OnStop read it through
    // GetTarget.
    m_pGo.Get(GoPtrReason_Other);
}

void qCShowHideCineBloc::OnSceneChanged()
{
    m_pGo._Reresolve();
}

void qCShowHideCineBloc::Deactivate()
{
    m_pGo.Unresolve();
    qIDurationCineBloc::Deactivate();
}

qCBaseLightGo* qCShowHideCineBloc::ForcedLight() const
{
    qCGameObject* target = m_pGo.GetTarget();
    // The kind test must precede the static_cast, which checks nothing itself. The flag is read on
    // every call, so a change during the span takes effect at the next update.
    if (!m_bForceLightVisibility || !target || !target->GetMetaClass()->IsKindOf(qCBaseLightGo::GetStaticMetaClass()))
        return nullptr;
    return static_cast<qCBaseLightGo*>(target);
}

void qCShowHideCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    qCGameObject* target = m_pGo.GetTarget();
    if (!target)
        return;
    if (qCBaseLightGo* light = ForcedLight())
    {
        // Read before the flag is forced on, otherwise OnStop would always restore "on". 1 means
        // it was on, 0 off, and kNoLightState that nothing was saved.
        m_uSavedLightState = light->IsCameraEnabled() ? 1u : 0u;
        light->SetCameraEnabled(true);
    }
    target->SetActive(m_bShow);
}

void qCShowHideCineBloc::OnUpdate(const qSTime&)
{
    // A camera that turns the light off meanwhile is overridden.
    if (qCBaseLightGo* light = ForcedLight())
        light->SetCameraEnabled(true);
}

void qCShowHideCineBloc::OnStop(const qSTime& time)
{
    if (qCGameObject* target = m_pGo.GetTarget())
    {
        target->SetActive(!m_bShow);
        // Tests the saved state rather than m_bForceLightVisibility, so clearing that option
        // mid-span still restores the light. The kind is tested again because a scene change
        // re-resolves the pointer and may bring a different object.
        if (m_uSavedLightState != kNoLightState && target->GetMetaClass()->IsKindOf(qCBaseLightGo::GetStaticMetaClass()))
            static_cast<qCBaseLightGo*>(target)->SetCameraEnabled(m_uSavedLightState == 1u);
    }
    qIDurationCineBloc::OnStop(time);
}
