/*
 * Modifies the points and handle offsets of every beam in an effect, once per update, according to
 * settings objects that hold the serialized parameters. Shading effectors write colour, size or
 * texture offset per point; displacement effectors add to each beam's start and end offsets. The
 * order of effectors matters: the ramps for alpha and colour overwrite what they find, while fade
 * and size multiply it, so a fade placed before such a ramp is lost. Start resets the runtime
 * state of the time-based effectors, and their Update then advances it by the elapsed time.
 */
#include "effects/BeamEffector.h"

#include "app/Scheduler.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cfloat>

namespace
{
Q_RS_CLASS_FILL(FillAlphaRamp, "Alpha ramp", 1, 0)
Q_RS_CLASS_FILL(FillColorRamp, "Color ramp", 1, 0)
Q_RS_CLASS_FILL(FillSizeRamp, "Size ramp", 1, 0)
Q_RS_CLASS_FILL(FillFade, "Fade in and out", 1, 0)
Q_RS_CLASS_FILL(FillOscillation, "Oscillation offset", 1, 0)
Q_RS_CLASS_FILL(FillRandomOffset, "Random offset", 1, 0)
Q_RS_CLASS_FILL(FillUvOffset, "Uv offset", 1, 0)

constexpr f32 kFadeEpsilon = 1e-7f;

// Effectors without a state of their own all draw from this one, so the numbers each gets depend
// on the order in which they run.
u32 gSharedEffectorState = 1;

// Calls visit(point, t) for every point of every beam, t the point's place along its beam in
// [0, 1] (0 throughout a beam of length 0).
template <typename F>
void ForEachBeamPoint(const qSBeamUpdateContext& context, F&& visit)
{
    for (qSBeam& beam : context.m_pGraphic->m_vSegments)
    {
        // Also protects the next line, where a count of 0 minus 1 would wrap to a huge index.
        if (beam.m_vPoints.IsEmpty())
            continue;
        // The last point's distance is taken as the beam length, so distances must not decrease
        // along the beam. Distances 0, 2 and 8 give t of 0, 0.25 and 1.
        const f32 length = beam.m_vPoints[beam.m_vPoints.GetCount() - 1].m_fDistance;
        for (qCBeamPoint& point : beam.m_vPoints)
            visit(point, length > 0.0f ? point.m_fDistance / length : 0.0f);
    }
}

void FillFadeType(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {u32(qSBeamEffectorFadeType::Appear), "Appear", nullptr},
        {u32(qSBeamEffectorFadeType::Slide), "Slide", nullptr},
    };
    // The count must match the table, and the range test in the fade setting's Serialize must
    // follow if a value is added.
    FillEnumMetaClass(meta, "qSBeamEffectorFadeType", "Beam fade type", kValues, 2);
}
} // namespace

Q_META_ENUM_REGISTER(qSBeamEffectorFadeType, &FillFadeType)

#define Q_BEAM_EFFECTOR_REGISTER(S, R, fill)                                                                        \
    Q_META_CLASS_REGISTER(R, qI3dBeamEffector, MetaClassOption_None, nullptr)                                      \
    Q_META_CLASS_REGISTER(S, qI3dBeamEffectorSetting, MetaClassOption_NoCopy, fill)                                \
    qIMetaClass* S::GetRuntimeMetaClass() const { return R::GetStaticMetaClass(); }

Q_META_CLASS_REGISTER(qI3dBeamEffectorSetting, qIRsSettings, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qI3dBeamEffector, qIRsRuntime, MetaClassOption_Abstract, nullptr)
Q_BEAM_EFFECTOR_REGISTER(qC3dBeamEffectorAlphaRampSetting, qC3dBeamEffectorAlphaRamp, &FillAlphaRamp)
Q_BEAM_EFFECTOR_REGISTER(qC3dBeamEffectorColorRampSetting, qC3dBeamEffectorColorRamp, &FillColorRamp)
Q_BEAM_EFFECTOR_REGISTER(qC3dBeamEffectorSizeRampSetting, qC3dBeamEffectorSizeRamp, &FillSizeRamp)
Q_BEAM_EFFECTOR_REGISTER(qC3dBeamEffectorFadeSetting, qC3dBeamEffectorFade, &FillFade)
Q_BEAM_EFFECTOR_REGISTER(qC3dBeamEffectorOscillationSetting, qC3dBeamEffectorOscillation, &FillOscillation)
Q_BEAM_EFFECTOR_REGISTER(qC3dBeamEffectorRandomOffsetSetting, qC3dBeamEffectorRandomOffset, &FillRandomOffset)
Q_BEAM_EFFECTOR_REGISTER(qC3dBeamEffectorUvOffsetSetting, qC3dBeamEffectorUvOffset, &FillUvOffset)

u32& GetSharedBeamEffectorRandomState()
{
    return gSharedEffectorState;
}

// The derived settings below call this first, so the active flag leads their data; moving the call
// would change the stored layout.
bool qI3dBeamEffectorSetting::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr);
}

void qI3dBeamEffector::SetRandomState(u32* state)
{
    // The pointer is kept, not the value, so a state passed in must outlive the effector or be
    // replaced before it goes.
    m_pRandomState = state ? state : &GetSharedBeamEffectorRandomState();
}

bool qI3dBeamEffector::IsActive() const
{
    // Missing settings count as inactive. The Start and Update methods that read settings do not
    // repeat this test, so they need settings attached.
    const auto* s = static_cast<const qI3dBeamEffectorSetting*>(GetSettings());
    return s && s->m_bActive;
}

// ---- shading ------------------------------------------------------------------------------------

bool qC3dBeamEffectorAlphaRampSetting::Serialize(qISerializer& s)
{
    return qI3dBeamEffectorSetting::Serialize(s) && m_oAlpha.Serialize(s);
}

void qC3dBeamEffectorAlphaRamp::Update(const qSBeamUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dBeamEffectorAlphaRampSetting*>(GetSettings());
    // Replaces the alpha instead of scaling it, so any earlier effector's alpha is discarded.
    ForEachBeamPoint(context, [&](qCBeamPoint& p, f32 t) { p.m_oColor.m_fA = s->m_oAlpha.GetPointAt(t).m_fY; });
}

qC3dBeamEffectorColorRampSetting::qC3dBeamEffectorColorRampSetting()
{
    m_oColor.SetKey(0.0f, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_oColor.SetKey(1.0f, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_oColor.SetRange(0.0f, 1.0f);
    // Chosen once the keys and range are in place, and again after Serialize, which may have
    // replaced them.
    m_oColor._SelectEvaluator();
}

bool qC3dBeamEffectorColorRampSetting::Serialize(qISerializer& s)
{
    if (!qI3dBeamEffectorSetting::Serialize(s) || !m_oColor.Serialize(s))
        return false;
    m_oColor._SelectEvaluator();
    return true;
}

void qC3dBeamEffectorColorRamp::Update(const qSBeamUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dBeamEffectorColorRampSetting*>(GetSettings());
    // Writes all four channels, so the ramp's own alpha also replaces the result of an alpha ramp
    // that ran before.
    ForEachBeamPoint(context, [&](qCBeamPoint& p, f32 t) { p.m_oColor = s->m_oColor.Evaluate(t); });
}

bool qC3dBeamEffectorSizeRampSetting::Serialize(qISerializer& s)
{
    return qI3dBeamEffectorSetting::Serialize(s) && m_oSize.Serialize(s);
}

void qC3dBeamEffectorSizeRamp::Update(const qSBeamUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dBeamEffectorSizeRampSetting*>(GetSettings());
    // Multiplies the size already there: a size of 2 under a curve value of 0.5 becomes 1, and two
    // size ramps compound.
    ForEachBeamPoint(context, [&](qCBeamPoint& p, f32 t) { p.m_fSize *= s->m_oSize.GetPointAt(t).m_fY; });
}

bool qC3dBeamEffectorUvOffsetSetting::Serialize(qISerializer& s)
{
    return qI3dBeamEffectorSetting::Serialize(s) && m_oU.Serialize(s) && m_oV.Serialize(s);
}

void qC3dBeamEffectorUvOffset::Update(const qSBeamUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dBeamEffectorUvOffsetSetting*>(GetSettings());
    ForEachBeamPoint(context, [&](qCBeamPoint& p, f32 t) {
        // One t samples both curves, and the result replaces the previous offset.
        p.m_v2TextureOffset = qCVec2(s->m_oU.GetPointAt(t).m_fY, s->m_oV.GetPointAt(t).m_fY);
    });
}

// ---- fade ---------------------------------------------------------------------------------------

bool qC3dBeamEffectorFadeSetting::Serialize(qISerializer& s)
{
    // Goes through a local so that a bad stored number is rejected before it reaches the enum; the
    // two fade times have been read by then and keep their new values.
    i32 type = i32(m_eType);
    if (!qI3dBeamEffectorSetting::Serialize(s) || !s.SerializeFloat(m_fFadeInTime, nullptr) ||
        !s.SerializeFloat(m_fFadeOutTime, nullptr) || !s.SerializeInt(type, nullptr))
        return false;
    if (type < 0 || type > 1)
    {
        s.ReportError("qC3dBeamEffectorFadeSetting: fade type %d is not 0 (Appear) or 1 (Slide)", type);
        return false;
    }
    m_eType = qSBeamEffectorFadeType(type);
    return true;
}

void qC3dBeamEffectorFade::Start()
{
    const auto* s = static_cast<const qC3dBeamEffectorFadeSetting*>(GetSettings());
    m_bStopRequested = false;
    m_fFadeInElapsed = 0.0f;
    // A fade-in of 0.5 seconds gives a rate of 2, so an update of 0.1 seconds raises the factor by
    // 0.2. A time near zero would make the division blow up; that case starts at full alpha, and
    // the first update ends the fade-in.
    if (s->m_fFadeInTime > kFadeEpsilon)
    {
        m_fFadeInRate = 1.0f / s->m_fFadeInTime;
        m_fAlphaFactor = 0.0f;
    }
    else
    {
        m_fFadeInRate = 1.0f;
        m_fAlphaFactor = 1.0f;
    }
    m_bFadingIn = true;
    m_bFadingOut = false;
    // With practically no fade-out time the rate is the largest float, so the first update with
    // elapsed time takes the factor below 0.
    m_fFadeOutRate = s->m_fFadeOutTime > kFadeEpsilon ? 1.0f / s->m_fFadeOutTime : FLT_MAX;
}

void qC3dBeamEffectorFade::RequestStop()
{
    // The alpha factor is left alone, so an appearing beam stopped at 0.4 fades out from 0.4 and
    // does not jump to 1.
    m_bStopRequested = true;
    m_fFadeOutElapsed = 0.0f;
    m_bFadingOut = true;
}

// Moves a front along the beam by distance: points before it are scaled by behind, the others by
// ahead, and the last point before the front gets a blend of both. Fade-in passes 1 and 0,
// fade-out 0 and 1. Fade-in with points at 0, 4 and 8 and a quarter of the time gone puts the
// front at 2: the points at 4 and 8 go to 0, and the first is scaled by 0.5, as the front is
// halfway to its neighbour.
void SlideBeamAlpha(qSBeam& beam, f32 elapsed, f32 duration, f32 behind, f32 ahead)
{
    const u32 count = beam.m_vPoints.GetCount();
    if (count == 0)
        return;
    const f32 length = beam.m_vPoints[count - 1].m_fDistance;
    // A zero duration has run its whole course.
    const f32 front = (duration > 0.0f ? elapsed / duration : 1.0f) * length;
    // Stays 0 when no point lies before the front, so the first point is then the one blended.
    u32 boundary = 0;
    for (u32 i = 0; i < count; ++i)
    {
        qCBeamPoint& p = beam.m_vPoints[i];
        if (p.m_fDistance < front)
        {
            p.m_oColor.m_fA *= behind;
            boundary = i;
        }
        else
            p.m_oColor.m_fA *= ahead;
    }
    // The blend needs a following point, which a single-point beam does not have.
    if (boundary + 1 >= count)
        return;
    const f32 from = beam.m_vPoints[boundary].m_fDistance;
    const f32 span = beam.m_vPoints[boundary + 1].m_fDistance - from;
    // Two points at the same distance have no span to divide by.
    const f32 s = span > 0.0f ? (front - from) / span : 0.0f;
    beam.m_vPoints[boundary].m_oColor.m_fA *= (1.0f - s) * ahead + s * behind;
}

void qC3dBeamEffectorFade::Update(const qSBeamUpdateContext& context, const qSTime& time)
{
    if (!m_bFadingIn && !m_bFadingOut)
        return;
    const auto* s = static_cast<const qC3dBeamEffectorFadeSetting*>(GetSettings());
    const f32 dt = time.m_fElapsed;
    qCTVector<qSBeam>& beams = context.m_pGraphic->m_vSegments;
    if (s->m_eType == qSBeamEffectorFadeType::Appear)
    {
        // Fade-out takes precedence, so a stop during the fade-in reverses the factor at once.
        if (m_bFadingOut)
            m_fAlphaFactor -= m_fFadeOutRate * dt;
        else
            m_fAlphaFactor += m_fFadeInRate * dt;
        // Only the applied value is clamped; the running factor may pass 0 or 1, which is what the
        // end tests below look for.
        const f32 factor = std::clamp(m_fAlphaFactor, 0.0f, 1.0f);
        for (qSBeam& beam : beams)
            for (qCBeamPoint& p : beam.m_vPoints)
                p.m_oColor.m_fA *= factor;
        if (m_bFadingOut)
            m_bFadingOut = m_fAlphaFactor > 0.0f;
        else
            m_bFadingIn = m_fAlphaFactor < 1.0f;
        return;
    }
    if (m_bFadingIn)
    {
        m_fFadeInElapsed += dt;
        // The flag falls in the update that reaches the full time, but that update still draws:
        // 0.45 plus 0.1 with a time of 0.5 is cut to 0.5, which puts the front exactly at the
        // beam's end.
        m_bFadingIn = m_fFadeInElapsed < s->m_fFadeInTime;
        m_fFadeInElapsed = std::min(m_fFadeInElapsed, s->m_fFadeInTime);
        for (qSBeam& beam : beams)
            SlideBeamAlpha(beam, m_fFadeInElapsed, s->m_fFadeInTime, 1.0f, 0.0f);
    }
    // Not an alternative to the fade-in: after an early stop both run in the same update and their
    // scales multiply, leaving the stretch between the two fronts lit.
    if (m_bFadingOut)
    {
        m_fFadeOutElapsed += dt;
        m_bFadingOut = m_fFadeOutElapsed < s->m_fFadeOutTime;
        m_fFadeOutElapsed = std::min(m_fFadeOutElapsed, s->m_fFadeOutTime);
        for (qSBeam& beam : beams)
            SlideBeamAlpha(beam, m_fFadeOutElapsed, s->m_fFadeOutTime, 0.0f, 1.0f);
    }
}

// ---- displacements ------------------------------------------------------------------------------

qC3dBeamEffectorOscillationSetting::qC3dBeamEffectorOscillationSetting()
{
    // Starts as a zero curve, so a new effector displaces nothing until the curve is edited.
    m_oOffset.ResetToZero();
    m_oOffset.m_bLoop = true;
}

bool qC3dBeamEffectorOscillationSetting::Serialize(qISerializer& s)
{
    i32 axis = i32(m_uAxis);
    if (!qI3dBeamEffectorSetting::Serialize(s) || !m_oOffset.Serialize(s) || !s.SerializeFloat(m_fPeriod, nullptr) ||
        !s.SerializeInt(axis, nullptr))
        return false;
    // Checked before the assignment, because Update treats anything other than 0 or 1 as Z and
    // would hide a bad value.
    if (axis < 0 || axis > 2)
    {
        s.ReportError("qC3dBeamEffectorOscillationSetting: axis %d is not 0 (X), 1 (Y) or 2 (Z)", axis);
        return false;
    }
    m_uAxis = u32(axis);
    return s.SerializeBool(m_bApplyToStart, nullptr);
}

void qC3dBeamEffectorOscillation::Start()
{
    m_bStopRequested = false;
    m_fPhaseTime = 0.0f;
}

void qC3dBeamEffectorOscillation::Update(const qSBeamUpdateContext& context, const qSTime& time)
{
    const auto* s = static_cast<const qC3dBeamEffectorOscillationSetting*>(GetSettings());
    // Written as a negation so that NaN is refused along with 0 and negative periods. A period of
    // 0 would divide by zero below, and the wrapping loop would never end.
    if (!(s->m_fPeriod > 0.0f))
        return;
    m_fPhaseTime += time.m_fElapsed;
    // Keeps the remainder, so the motion stays in step over long frames: with a period of 2, a
    // phase of 1.9 plus 0.5 wraps to 0.4 and samples the curve at 0.2.
    while (m_fPhaseTime > s->m_fPeriod)
        m_fPhaseTime -= s->m_fPeriod;
    const f32 v = s->m_oOffset.GetPointAt(m_fPhaseTime / s->m_fPeriod).m_fY;
    qCVec3 axis(0.0f, 0.0f, 0.0f);
    (s->m_uAxis == 0 ? axis.m_fX : s->m_uAxis == 1 ? axis.m_fY : axis.m_fZ) = v;
    // Every beam gets the same displacement, added so that several effectors can act on one
    // handle.
    for (qSBeam& beam : context.m_pGraphic->m_vSegments)
        (s->m_bApplyToStart ? beam.m_v3StartOffset : beam.m_v3EndOffset) += axis;
}

bool qC3dBeamEffectorRandomOffsetSetting::Serialize(qISerializer& s)
{
    return qI3dBeamEffectorSetting::Serialize(s) && m_v3StartRange.Serialize(s) && m_v3EndRange.Serialize(s) &&
           m_v2Interval.Serialize(s);
}

void qC3dBeamEffectorRandomOffset::Start()
{
    const auto* s = static_cast<const qC3dBeamEffectorRandomOffsetSetting*>(GetSettings());
    m_bStopRequested = false;
    // The handles stay undisplaced until the first wait has run out.
    m_v3StartOffset.Set(0.0f, 0.0f, 0.0f);
    m_v3EndOffset.Set(0.0f, 0.0f, 0.0f);
    if (m_pRandomState)
        m_fTimeToDraw = RandomRange(*m_pRandomState, s->m_v2Interval.m_fX, s->m_v2Interval.m_fY);
}

void qC3dBeamEffectorRandomOffset::Update(const qSBeamUpdateContext& context, const qSTime& time)
{
    const auto* s = static_cast<const qC3dBeamEffectorRandomOffsetSetting*>(GetSettings());
    m_fTimeToDraw -= time.m_fElapsed;
    // At most one draw per update, however long the frame; the time overshot is not carried into
    // the next wait.
    if (m_pRandomState && m_fTimeToDraw <= 0.0f)
    {
        u32& state = *m_pRandomState;
        const qCVec3& a = s->m_v3StartRange;
        const qCVec3& b = s->m_v3EndRange;
        // The draw order, Z, Y, X for the start, the same for the end, then the wait, fixes which
        // random number goes where; reordering changes the result for a given state. Each range is
        // a half-width: 0.5 draws between -0.5 and 0.5.
        m_v3StartOffset.m_fZ = RandomRange(state, -a.m_fZ, a.m_fZ);
        m_v3StartOffset.m_fY = RandomRange(state, -a.m_fY, a.m_fY);
        m_v3StartOffset.m_fX = RandomRange(state, -a.m_fX, a.m_fX);
        m_v3EndOffset.m_fZ = RandomRange(state, -b.m_fZ, b.m_fZ);
        m_v3EndOffset.m_fY = RandomRange(state, -b.m_fY, b.m_fY);
        m_v3EndOffset.m_fX = RandomRange(state, -b.m_fX, b.m_fX);
        m_fTimeToDraw = RandomRange(state, s->m_v2Interval.m_fX, s->m_v2Interval.m_fY);
    }
    // Runs on every update, not just after a draw: the beam offsets are zeroed in BeginUpdate, so
    // the held values must be added again to last until the next draw.
    for (qSBeam& beam : context.m_pGraphic->m_vSegments)
    {
        beam.m_v3StartOffset += m_v3StartOffset;
        beam.m_v3EndOffset += m_v3EndOffset;
    }
}
