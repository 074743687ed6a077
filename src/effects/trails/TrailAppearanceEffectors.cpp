/*
 * Implements trail effectors that drive the colour, alpha, size and UV offset of trail points,
 * mostly as curves over age. Each comes as a settings class, which is serialized, and a runtime
 * class, which reads those settings through GetSettings and does nothing to the points without
 * them. OnTrailBegin prepares the head point of a new trail, and Update then works on the points
 * of the trails in the context. Colour and size are overwritten, so the last effector to run wins,
 * while the ramps and end fades multiply into the alpha factor and so add up.
 */
#include "effects/trails/TrailAppearanceEffectors.h"

#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>

namespace
{
// The colour is reflected so that the editor shows a colour field for it.
void FillColorConstant(qIMetaClass* meta)
{
    DescribeRsClass(meta, "Color constant", 1, 0);
    Q_META_ATTRIBUTE(meta, qC3dTrailEffectorColorConstantSettings, m_oColor, 0x114F6CABu);
}
// The two numbers are the class version. The UV ramp stands at 1.1 because its cycle period came
// with minor 1, and its Serialize tests for that.
Q_RS_CLASS_FILL(FillColorRamp, "Color ramp", 1, 0)
Q_RS_CLASS_FILL(FillAlphaRamp, "Alpha ramp", 1, 0)
Q_RS_CLASS_FILL(FillSizeRamp, "Size ramp", 1, 0)
Q_RS_CLASS_FILL(FillUvRamp, "UV ramp", 1, 1)
Q_RS_CLASS_FILL(FillFadeWithAge, "Fade with age", 1, 0)
Q_RS_CLASS_FILL(FillFadeTrailEnd, "Fade begin and end", 1, 0)

// Kept for old files only: hidden from class lists.
void FillSplineDraw(qIMetaClass* meta)
{
    DescribeRsClass(meta, "Smooth Draw (Obsolete)", 1, 1);
    meta->SetFlags(MetaClass_Hidden, true);
}

// Fade lengths up to this count as no fade, which also keeps the divisions by them away from zero.
constexpr f32 kFadeEpsilon = 1e-7f;
} // namespace

// Registers a runtime class R and its settings class S, and ties them together through
// GetRuntimeMetaClass. Only the settings get a fill function, so labels and versions belong to
// them.
#define Q_TRAIL_LOOK_REGISTER(S, R, fill)                                                                           \
    Q_META_CLASS_REGISTER(R, qI3dTrailEffector, MetaClassOption_None, nullptr)                                     \
    Q_META_CLASS_REGISTER(S, qI3dTrailEffectorSetting, MetaClassOption_NoCopy, fill)                               \
    qIMetaClass* S::GetRuntimeMetaClass() const { return R::GetStaticMetaClass(); }

Q_TRAIL_LOOK_REGISTER(qC3dTrailEffectorColorConstantSettings, qC3dTrailEffectorColorConstant, &FillColorConstant)
Q_TRAIL_LOOK_REGISTER(qC3dTrailEffectorColorRampSettings, qC3dTrailEffectorColorRamp, &FillColorRamp)
Q_TRAIL_LOOK_REGISTER(qC3dTrailEffectorAlphaRampSettings, qC3dTrailEffectorAlphaRamp, &FillAlphaRamp)
Q_TRAIL_LOOK_REGISTER(qC3dTrailEffectorSizeRampSettings, qC3dTrailEffectorSizeRamp, &FillSizeRamp)
Q_TRAIL_LOOK_REGISTER(qC3dTrailEffectorUvRampSettings, qC3dTrailEffectorUvRamp, &FillUvRamp)
Q_TRAIL_LOOK_REGISTER(qC3dTrailEffectorFadeWithAgeSettings, qC3dTrailEffectorFadeWithAge, &FillFadeWithAge)
Q_TRAIL_LOOK_REGISTER(qC3dTrailEffectorFadeTrailEndSettings, qC3dTrailEffectorFadeTrailEnd, &FillFadeTrailEnd)
Q_TRAIL_LOOK_REGISTER(qC3dTrailEffectorSplineDrawSettings, qC3dTrailEffectorSplineDraw, &FillSplineDraw)

// ---- colours ------------------------------------------------------------------------------------

bool qC3dTrailEffectorColorConstantSettings::Serialize(qISerializer& s)
{
    // The order of the calls is the data layout, and the first failure ends the chain.
    return s.SerializeBool(m_bActive, nullptr) && s.SerializeFloat(m_oColor.m_fR, nullptr) &&
           s.SerializeFloat(m_oColor.m_fG, nullptr) && s.SerializeFloat(m_oColor.m_fB, nullptr) &&
           s.SerializeFloat(m_oColor.m_fA, nullptr);
}

void qC3dTrailEffectorColorConstant::OnTrailBegin(qSTrailPoint& head, qCTrailTank&)
{
    m_bFinished = false;
    if (const auto* s = static_cast<const qC3dTrailEffectorColorConstantSettings*>(GetSettings()))
        head.m_oColor = s->m_oColor;
}

// A new ramp goes from opaque red at age 0 to fully transparent black at age 1. The evaluator is
// selected last, once the keys and range are in place.
qC3dTrailEffectorColorRampSettings::qC3dTrailEffectorColorRampSettings()
{
    m_oColorOverAge.SetKey(0.0f, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    m_oColorOverAge.SetKey(1.0f, qCColor(0.0f, 0.0f, 0.0f, 0.0f));
    m_oColorOverAge.SetRange(0.0f, 1.0f);
    m_oColorOverAge._SelectEvaluator();
}

bool qC3dTrailEffectorColorRampSettings::Serialize(qISerializer& s)
{
    if (!s.SerializeBool(m_bActive, nullptr) || !m_oColorOverAge.Serialize(s))
        return false;
    // Loading may have replaced the keys, so the range is put back to the 0 to 1 that ages are
    // looked up in, and the evaluator is selected again.
    m_oColorOverAge.SetRange(0.0f, 1.0f);
    m_oColorOverAge._SelectEvaluator();
    return true;
}

void qC3dTrailEffectorColorRamp::OnTrailBegin(qSTrailPoint& head, qCTrailTank&)
{
    m_bFinished = false;
    // Age 0 gives the new head its colour before the first Update reaches it.
    if (const auto* s = static_cast<const qC3dTrailEffectorColorRampSettings*>(GetSettings()))
        head.m_oColor = s->m_oColorOverAge.Evaluate(0.0f);
}

void qC3dTrailEffectorColorRamp::Update(const qSTrailUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dTrailEffectorColorRampSettings*>(GetSettings());
    if (!s)
        return;
    ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail& trail) {
        point.m_oColor = s->m_oColorOverAge.Evaluate(TrailPointAge(point, trail));
    });
}

// ---- alpha and size -----------------------------------------------------------------------------

bool qC3dTrailEffectorAlphaRampSettings::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr) && m_oAlphaOverAge.Serialize(s);
}

void qC3dTrailEffectorAlphaRamp::OnTrailBegin(qSTrailPoint& head, qCTrailTank&)
{
    m_bFinished = false;
    // Multiplied rather than assigned, so the share of other alpha effectors is kept.
    if (const auto* s = static_cast<const qC3dTrailEffectorAlphaRampSettings*>(GetSettings()))
        head.m_fAlphaFactor *= s->m_oAlphaOverAge.GetPointAt(0.0f).m_fY;
}

void qC3dTrailEffectorAlphaRamp::Update(const qSTrailUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dTrailEffectorAlphaRampSettings*>(GetSettings());
    if (!s)
        return;
    // The factor would shrink further with each call if it did not start afresh before each round
    // of updates.
    ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail& trail) {
        point.m_fAlphaFactor *= s->m_oAlphaOverAge.GetPointAt(TrailPointAge(point, trail)).m_fY;
    });
}

bool qC3dTrailEffectorSizeRampSettings::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr) && m_oSizeOverAge.Serialize(s) && s.SerializeFloat(m_fSizeScale, nullptr);
}

void qC3dTrailEffectorSizeRamp::OnTrailBegin(qSTrailPoint& head, qCTrailTank&)
{
    m_bFinished = false;
    // A curve value of 0.5, a scale of 3 and a base size of 2 give a size of 3.
    if (const auto* s = static_cast<const qC3dTrailEffectorSizeRampSettings*>(GetSettings()))
        head.m_fSize = s->m_oSizeOverAge.GetPointAt(0.0f).m_fY * s->m_fSizeScale * head.m_fBaseSize;
}

void qC3dTrailEffectorSizeRamp::Update(const qSTrailUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dTrailEffectorSizeRampSettings*>(GetSettings());
    if (!s)
        return;
    // The size is worked out from the base size each time, so repeated updates don't build up.
    ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail& trail) {
        point.m_fSize = s->m_fSizeScale * s->m_oSizeOverAge.GetPointAt(TrailPointAge(point, trail)).m_fY * point.m_fBaseSize;
    });
}

// ---- UV -----------------------------------------------------------------------------------------

bool qC3dTrailEffectorUvRampSettings::Serialize(qISerializer& s)
{
    // The minor version decides below whether the data hold a cycle period.
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (!s.SerializeBool(m_bActive, nullptr) || !m_oUOverCycle.Serialize(s) || !m_oVOverCycle.Serialize(s) ||
        !s.SerializeFloat(m_v2RandomRange.m_fX, nullptr) || !s.SerializeFloat(m_v2RandomRange.m_fY, nullptr) ||
        !s.SerializeBool(m_bRandomOffset, nullptr))
        return false;
    // Data of 1.0 end before the period, which then keeps the value it had.
    return minor < 1 || s.SerializeFloat(m_fCyclePeriod, nullptr);
}

void qC3dTrailEffectorUvRamp::OnTrailBegin(qSTrailPoint&, qCTrailTank&)
{
    m_bFinished = false;
    // The effector has one cycle clock for all its trails, so a new trail restarts the cycle for
    // the others too.
    m_fCycleTime = 0.0f;
}

void qC3dTrailEffectorUvRamp::Update(const qSTrailUpdateContext& context, const qSTime& time)
{
    const auto* s = static_cast<const qC3dTrailEffectorUvRampSettings*>(GetSettings());
    if (!s)
        return;
    // Without a usable period the curves are not read and add nothing to the offset.
    f32 cu = 0.0f, cv = 0.0f;
    const f32 period = s->m_fCyclePeriod;
    if (period > 1e-7f)
    {
        // The clock is brought back into the period in one subtraction. With a period of 2 and a
        // time of 9, ceil(4.5) - 1 = 4 periods go and 1 is left. A time of exactly one period
        // stays, so the curves are also read at their very end.
        m_fCycleTime += time.m_fElapsed;
        // A huge time would take forever to bring back by steps.
        if (m_fCycleTime > period)
            m_fCycleTime -= period * std::max(1.0f, std::ceil(m_fCycleTime / period) - 1.0f);
        // Takes off what rounding in the step above may have left over.
        while (m_fCycleTime > period)
            m_fCycleTime -= period;
        const f32 x = std::clamp(m_fCycleTime / period, 0.0f, 1.0f);
        cu = s->m_oUOverCycle.GetPointAt(x).m_fY;
        cv = s->m_oVOverCycle.GetPointAt(x).m_fY;
    }
    // With no random offset, the points all share the cycle's offset.
    if (!s->m_bRandomOffset)
    {
        ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail&) {
            point.m_v2UvOffset = qCVec2(cu, cv);
        });
        return;
    }
    // An effector without a random state of its own draws from the shared one, so its results then
    // depend on who else draws from it.
    u32& state = m_pRandomState ? *m_pRandomState : GetSharedTrailEffectorRandomState();
    const f32 lo = s->m_v2RandomRange.m_fX;
    const f32 span = s->m_v2RandomRange.m_fY - lo;
    ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail&) {
        // Two draws per point keep U and V independent; the first goes to V and the second to U.
        // They are made anew in each Update, so a point's offset changes from one call to the
        // next. With a range of 0.25 to 0.75, a draw of 0.5 gives 0.5 plus the cycle's value.
        const f32 f = RandomUnit(state);
        const f32 g = RandomUnit(state);
        point.m_v2UvOffset = qCVec2(g * span + lo + cu, cv + f * span + lo);
    });
}

// ---- fades --------------------------------------------------------------------------------------

bool qC3dTrailEffectorFadeWithAgeSettings::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr) && m_oFadeOverTime.Serialize(s) && s.SerializeFloat(m_fFadeDuration, nullptr);
}

// Sets the alpha of whole trails instead of points. It is assigned, so it replaces what an earlier
// effector wrote there.
void qC3dTrailEffectorFadeWithAge::Update(const qSTrailUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dTrailEffectorFadeWithAgeSettings*>(GetSettings());
    if (!s || !context.m_pGraphic)
        return;
    const f32 duration = s->m_fFadeDuration;
    for (qCTrailTank::_qCTrail* trail : context.m_pGraphic->m_oTank.m_vpTrails)
    {
        // With a duration of 2, a trail of age 1 reads the curve at 0.5. After release, age -1
        // reads it at 1, age -2 at 0.5 and age -3 at 0, so the same curve runs backwards.
        f32 t = trail->m_fAge;
        // A released trail counts down from -1: it fades out over the duration.
        if (t < 0.0f)
            t = t + 1.0f + duration;
        // A duration of 0 fades at once.
        const f32 x = duration != 0.0f ? std::clamp(t / duration, 0.0f, 1.0f) : (t > 0.0f ? 1.0f : 0.0f);
        trail->m_fAlpha = s->m_oFadeOverTime.GetPointAt(x).m_fY;
    }
}

bool qC3dTrailEffectorFadeTrailEndSettings::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr) && s.SerializeFloat(m_fHeadFadeLength, nullptr) &&
           s.SerializeFloat(m_fTailFadeLength, nullptr);
}

void qC3dTrailEffectorFadeTrailEnd::OnTrailBegin(qSTrailPoint& head, qCTrailTank&)
{
    m_bFinished = false;
    const auto* s = static_cast<const qC3dTrailEffectorFadeTrailEndSettings*>(GetSettings());
    // The head is the outer end of the head fade, so it starts invisible, as Update would make it.
    if (s && s->m_fHeadFadeLength > kFadeEpsilon)
        head.m_fAlphaFactor = 0.0f;
}

void qC3dTrailEffectorFadeTrailEnd::Update(const qSTrailUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dTrailEffectorFadeTrailEndSettings*>(GetSettings());
    if (!s || !context.m_pGraphic)
        return;
    // Copied out here because the distances below are also called s and hide the settings pointer.
    const f32 head = s->m_fHeadFadeLength;
    const f32 tail = s->m_fTailFadeLength;
    for (qCTrailTank::_qCTrail* trail : context.m_pGraphic->m_oTank.m_vpTrails)
    {
        qCTVector<qSTrailPoint>& p = trail->m_oPoints;
        const u32 n = p.GetCount();
        if (n == 0)
            continue;
        // The newest point is the last one, so the head fade walks down from there and adds up the
        // distance along the trail. With a length of 4 and points 1 apart, the factors are 0,
        // 0.25, 0.5 and 0.75, and the walk stops at the fourth step.
        if (head > kFadeEpsilon)
        {
            p[n - 1].m_fAlphaFactor = 0.0f;
            f32 s = 0.0f;
            for (u32 i = n - 1; i-- > 0;)
            {
                s += (p[i + 1].m_v3Position - p[i].m_v3Position).GetNorm();
                if (!(s < head))
                    break;
                p[i].m_fAlphaFactor *= s / head;
            }
        }
        if (tail > kFadeEpsilon)
        {
            // When the oldest point has run out of life, the tail really starts where life crosses
            // 0 on the first segment, and the distance is counted from there. Lives of -0.25 and
            // 0.75 on a segment of length 4 give -1, so the second point is 3 from the tail. The
            // test on the difference keeps the division from hitting zero.
            f32 s = 0.0f;
            if (n >= 2 && p[0].m_fLife <= -kFadeEpsilon && std::fabs(p[0].m_fLife - p[1].m_fLife) > kFadeEpsilon)
                s = -(p[0].m_fLife / (p[0].m_fLife - p[1].m_fLife)) * (p[0].m_v3Position - p[1].m_v3Position).GetNorm();
            p[0].m_fAlphaFactor = 0.0f;
            // Runs from the oldest point towards the head. On a trail shorter than both lengths
            // together, points in the overlap are dimmed by both fades.
            for (u32 i = 1; i < n; ++i)
            {
                s += (p[i].m_v3Position - p[i - 1].m_v3Position).GetNorm();
                if (!(s < tail))
                    break;
                p[i].m_fAlphaFactor *= s / tail;
            }
        }
    }
}

// ---- obsolete -----------------------------------------------------------------------------------

bool qC3dTrailEffectorSplineDrawSettings::Serialize(qISerializer& s)
{
    // Data of 1.0 have no active flag and begin with the sample count, so reading the flag there
    // would shift the values after it.
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (minor >= 1 && !s.SerializeBool(m_bActive, nullptr))
        return false;
    return s.SerializeUInt(m_uMaxSamples, nullptr) && s.SerializeUInt(m_uSubdivisions, nullptr);
}
