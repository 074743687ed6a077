/*
 * Scales particle sizes, moves UV offsets, picks sub-images and sets a tank's view offset. The
 * settings classes hold the values and curves and choose their data layout by the class's minor
 * version; the effectors read them through m_pSettings. InitParticle acts once at birth, while the
 * Update methods walk the tank's records and read curves at the particle's age ratio. Sizes are
 * multiplied in, so effectors combine, but UV and view offsets are assigned, so a later effector
 * replaces an earlier one. The two legacy runtimes keep their parameters in their own members and
 * overwrite the half size.
 */
#include "effects/particles/ParticleEffectorSizes.h"

#include "app/Scheduler.h"
#include "effects/particles/ParticleEffectorSupport.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

#include <algorithm>
#include <cmath>

Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorSizeConstant)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorSizeRamp)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorUvRamp)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorSubImageIndex)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorCameraOffset)
Q_META_CLASS_REGISTER(qC3dParticleEffectorSizeRampOld, qI3dParticleEffector, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qC3dParticleModSizeWithLifeOld, qI3dParticleEffector, MetaClassOption_None, nullptr)

namespace
{
void FillEffectorOutput(qIMetaClass* meta)
{
    // The enum's Count, not the length of this table, is passed on below, so a new value needs
    // both a row here and a larger Count.
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEffectorOutput::VertexColor, "Vertex color", nullptr},
        {qSEffectorOutput::Custom01, "Custom 01", nullptr},
        {qSEffectorOutput::Custom02, "Custom 02", nullptr},
    };
    FillEnumMetaClass(meta, "qSEffectorOutput", "Color output", kValues, qSEffectorOutput::Count);
}

void FillSubImageIndexMode(qIMetaClass* meta)
{
    // As with the colour outputs, the number of rows must match the enum's Count.
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEffectorSubImageIndexMode::Anim, "Anim", nullptr},
        {qSEffectorSubImageIndexMode::Fix, "Fix", nullptr},
        {qSEffectorSubImageIndexMode::Loop, "Loop", nullptr},
    };
    FillEnumMetaClass(meta, "qSEffectorSubImageIndexMode", "Sub Image Index Mode", kValues,
                      qSEffectorSubImageIndexMode::Count);
}

// The largest magnitude the curve reaches, so a negative factor counts by its size: a curve
// running from -2 to 1 gives 2.
f32 LargestFactor(const qCControlPointCurve& curve)
{
    f32 lo = 0.0f, hi = 0.0f;
    curve.GetValueRange(&lo, &hi);
    return std::max(std::fabs(lo), std::fabs(hi));
}
} // namespace

Q_META_ENUM_REGISTER(qSEffectorSubImageIndexMode::EType, &FillSubImageIndexMode)
Q_META_ENUM_REGISTER(qSEffectorOutput::EType, &FillEffectorOutput)

// --- "Size constant" --------------------------------------------------------------------------

void qC3dParticleEffectorSizeConstantSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorSizeConstantSettings;
    DescribeEffectorClass(meta, "Size constant"_qs, kVersionMajor, kVersionMinor);
    Q_META_ATTRIBUTE(meta, C, m_fSize, 0x081D643Bu);
}

bool qC3dParticleEffectorSizeConstantSettings::Serialize(qISerializer& s)
{
    // One layout so far, so no minor version is asked for. The base settings come first in the
    // data and must stay first.
    return qI3dParticleEffectorSetting::Serialize(s) && s.SerializeFloat(m_fSize, nullptr);
}

// Scales the half size that the emitter's InitNewParticle assigned, so it has to run after that. A
// half size of 0.5 with m_fSize 3 becomes 1.5 and is not touched again by this effector.
void qC3dParticleEffectorSizeConstant::InitParticle(qSParticle& particle)
{
    const f32 size = static_cast<const qC3dParticleEffectorSizeConstantSettings*>(m_pSettings)->m_fSize;
    particle.m_afHalfSize[0] *= size;
    particle.m_afHalfSize[1] *= size;
}

// --- "Size ramp" ------------------------------------------------------------------------------

qC3dParticleEffectorSizeRampSettings::qC3dParticleEffectorSizeRampSettings()
{
    // With both curves at one and a height factor of 1, a new ramp leaves the size as it is.
    m_oSizeOverTime.ResetToOne();
    m_oHeightOverTime.ResetToOne();
}

void qC3dParticleEffectorSizeRampSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "Size ramp"_qs, kVersionMajor, kVersionMinor);
}

// Minor 3 stores both curves in their own form, with the separate-height flag after the height
// curve. Earlier layouts store float ramps: minor 0 has the size ramp alone, minor 1 adds the
// height factor, and minor 2 adds the flag followed by the height ramp. The flag's place differs
// between the two forms, so the branches can't be merged.
bool qC3dParticleEffectorSizeRampSettings::Serialize(qISerializer& s)
{
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s))
        return false;
    if (minor >= 3)
    {
        if (!m_oSizeOverTime.Serialize(s))
            return false;
        // Set after the curve is read, so the range is 0 to 1 whatever the data held.
        m_oSizeOverTime.SetRange(qCVec2(0.0f, 1.0f));
        if (!s.SerializeFloat(m_fHeightFactor, nullptr) || !m_oHeightOverTime.Serialize(s) ||
            !s.SerializeBool(m_bSeparateHeight, nullptr))
            return false;
        m_oHeightOverTime.SetRange(qCVec2(0.0f, 1.0f));
        return true;
    }
    if (!SerializeLifeCurve(s, m_oSizeOverTime, true))
        return false;
    if (minor >= 1 && !s.SerializeFloat(m_fHeightFactor, nullptr))
        return false;
    // Below minor 2 the data ends here and the height curve keeps the ones set by the constructor.
    return minor < 2 || (s.SerializeBool(m_bSeparateHeight, nullptr) && SerializeLifeCurve(s, m_oHeightOverTime, true));
}

// Bounds what Update can produce, and like Update ignores the height curve unless the height is
// separate. With a size curve peaking at 1.5 and a height factor of 2, the width reaches 1.5 and
// the height 3, so a size of 10 gives 30.
f32 qC3dParticleEffectorSizeRampSettings::AdjustMaxParticleSize(f32 size) const
{
    const f32 w = LargestFactor(m_oSizeOverTime);
    const f32 h = m_bSeparateHeight ? LargestFactor(m_oHeightOverTime) : w;
    return std::max(w, m_fHeightFactor * h) * size;
}

void qC3dParticleEffectorSizeRamp::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorSizeRampSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    // Null for an empty tank, but the count is then 0 and the loop never reads it.
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        const f32 t = ParticleAgeRatio(p[i]);
        const f32 w = CurveAt(settings->m_oSizeOverTime, t);
        // Without a separate height the width's value is used again. At w = 0.8 and a height
        // factor of 2, the frame factors are multiplied by 0.8 and 1.6.
        const f32 h = settings->m_bSeparateHeight ? CurveAt(settings->m_oHeightOverTime, t) : w;
        // Goes into the frame factors rather than the half size, so the size given at birth
        // survives and several ramps multiply together.
        p[i].m_afFrameFactor[0] *= w;
        p[i].m_afFrameFactor[1] *= settings->m_fHeightFactor * h;
    }
}

// --- "UV ramp" --------------------------------------------------------------------------------

qC3dParticleEffectorUvRampSettings::qC3dParticleEffectorUvRampSettings()
{
    m_oUOverTime.ResetToOne();
    m_oVOverTime.ResetToOne();
}

void qC3dParticleEffectorUvRampSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "UV ramp"_qs, kVersionMajor, kVersionMinor);
}

bool qC3dParticleEffectorUvRampSettings::Serialize(qISerializer& s)
{
    // Minor 0 stored both curves as float ramps and minor 1 stores them in their own form; the
    // offset and the flag are the same in both.
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    return qI3dParticleEffectorSetting::Serialize(s) && SerializeLifeCurve(s, m_oUOverTime, minor == 0) &&
           SerializeLifeCurve(s, m_oVOverTime, minor == 0) && m_v2Offset.Serialize(s) &&
           s.SerializeBool(m_bRandomOffset, nullptr);
}

// Assigns the UV offset from the two curves plus either a constant or a per-particle random
// amount. Whatever stood in the offset before is lost.
void qC3dParticleEffectorUvRamp::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorUvRampSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    // The two numbers change meaning with m_bRandomOffset: either a is added to U and b to V, or a
    // and b are the ends of one range that serves both axes.
    const f32 a = settings->m_v2Offset.m_fX, b = settings->m_v2Offset.m_fY;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        const f32 t = ParticleAgeRatio(p[i]);
        const f32 u = CurveAt(settings->m_oUOverTime, t), v = CurveAt(settings->m_oVOverTime, t);
        if (!settings->m_bRandomOffset)
        {
            p[i].m_afUvOffset[0] = u + a;
            p[i].m_afUvOffset[1] = v + b;
            continue;
        }
        // Seeded by the id, so a particle keeps its offsets over its life.
        u32 state = p[i].m_uId;
        // Moves the state on from the bare id before the first draw. The number and order of these
        // steps decide a particle's offsets, so changing them changes existing effects.
        RandomStep(state);
        const f32 r1 = RandomUnit(state);
        const f32 r2 = RandomUnit(state);
        // U takes the second draw and V the first. With the offset (0.2, 0.6) and r2 = 0.5, U gets
        // u + 0.2 + 0.5 * 0.4 = u + 0.4.
        p[i].m_afUvOffset[0] = u + a + r2 * (b - a);
        p[i].m_afUvOffset[1] = v + a + r1 * (b - a);
        if (m_pRandomState)
            *m_pRandomState = state;
    }
}

// --- "SubImage index" -------------------------------------------------------------------------

qC3dParticleEffectorSubImageIndexSettings::qC3dParticleEffectorSubImageIndexSettings()
{
    m_oIndexOverTime.ResetToLinear();
    // The end point alone moves: the samples keep the line to (1, 1) until the curve is edited or
    // read, and only the end of life reads the moved point.
    m_oIndexOverTime.GetControlPoint(m_oIndexOverTime.GetPointCount() - 1).MoveTo(qCVec2(1.0f, 7.0f));
}

void qC3dParticleEffectorSubImageIndexSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "SubImage index"_qs, kVersionMajor, kVersionMinor);
}

// The layouts by minor: 0 has the curve alone; 1 adds a dropped float, the start range and a flag
// for Fix; 2 and 3 put two dropped integers before that float; 4 replaces the flag with the mode
// and the loop range; 5 adds the frame rate. The curve is a float ramp up to minor 2.
bool qC3dParticleEffectorSubImageIndexSettings::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !SerializeLifeCurve(s, m_oIndexOverTime, minor <= 2))
        return false;
    // Older layouts are written too (the fuzz seeds), their dropped fields as zeros.
    u32 droppedA = 0, droppedB = 0;
    if ((minor == 2 || minor == 3) && !SerializeUInt2(s, droppedA, droppedB))
        return false;
    if (minor == 0)
        return true;
    // Nothing uses this float, but it is still part of the current layout. Taking it out would
    // shift the fields behind it.
    f32 dropped = 0.0f;
    if (!s.SerializeFloat(dropped, nullptr) || !SerializeUInt2(s, m_uStartFirst, m_uStartLast))
        return false;
    if (minor >= 1 && minor <= 3)
    {
        // The flag can express Fix and nothing else, so Loop is written to these layouts as false.
        // When reading, false leaves the mode as it was.
        bool fix = saving && m_eMode == qSEffectorSubImageIndexMode::Fix;
        if (!s.SerializeBool(fix, nullptr))
            return false;
        if (fix && !saving)
            m_eMode = qSEffectorSubImageIndexMode::Fix;
    }
    if (minor >= 4 && (!s.SerializeUInt(m_eMode, nullptr) || !SerializeUInt2(s, m_uLoopFirst, m_uLoopLast)))
        return false;
    // A mode past Loop is kept: the update runs it as Loop.
    return minor < 5 || s.SerializeFloat(m_fFramesPerSecond, nullptr);
}

// Picks the start index for Fix and Loop. Anim is skipped because its Update assigns the index
// from the curve; until then the particle keeps the FLT_MAX from InitNewParticle.
void qC3dParticleEffectorSubImageIndex::InitParticle(qSParticle& particle)
{
    const auto* settings = static_cast<const qC3dParticleEffectorSubImageIndexSettings*>(m_pSettings);
    if (!settings || settings->m_eMode == qSEffectorSubImageIndexMode::Anim)
        return;
    // Both ends are included: first 2 and last 5 take the random number modulo 4, giving 2, 3, 4
    // or 5.
    const u32 first = settings->m_uStartFirst, last = settings->m_uStartLast;
    // A last index below the first uses the first alone.
    const u32 r = last > first ? qRand() % (last - first + 1) : 0;
    particle.m_fSubImage = static_cast<f32>(first + r);
}

// Anim reads the index from the curve, Fix leaves the one chosen at birth, and any other mode
// advances it by the frame rate and wraps it within the loop range.
void qC3dParticleEffectorSubImageIndex::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorSubImageIndexSettings*>(m_pSettings);
    if (!settings || !context.m_pTank || settings->m_eMode == qSEffectorSubImageIndexMode::Fix)
        return;
    qSParticle* p = FirstParticle(*context.m_pTank);
    const u32 n = ParticleCount(*context.m_pTank);
    if (settings->m_eMode == qSEffectorSubImageIndexMode::Anim)
    {
        for (u32 i = 0; i < n; ++i)
            p[i].m_fSubImage = CurveAt(settings->m_oIndexOverTime, ParticleAgeRatio(p[i]));
        return;
    }
    // A rate of zero holds the start index, as Fix does. Returning here also means the wrap below
    // has a direction to go by, unless the elapsed time is zero.
    if (settings->m_fFramesPerSecond == 0.0f)
        return;
    // Frames to advance in this step, with the sign of the rate: 30 frames per second over 0.1
    // seconds is 3.
    const f32 k = settings->m_fFramesPerSecond * time.m_fElapsed;
    const f32 first = static_cast<f32>(settings->m_uLoopFirst);
    // One past the last index, since the index is fractional and the last image must show for a
    // whole frame. A loop from 4 to 7 has end 8 and span 4.
    const f32 end = static_cast<f32>(settings->m_uLoopLast) + 1.0f;
    const f32 span = end - first;
    for (u32 i = 0; i < n; ++i)
    {
        f32& index = p[i].m_fSubImage;
        index += k;
        // Only the side the index is moving toward is tested. Forward with a loop from 4 to 7, a
        // start index of 0 plays up through 1, 2 and 3 first, and reaching 8.5 then becomes 4.5.
        // Backward, 3.75 becomes 7.75. The fraction is kept, so the pace stays even across the
        // wrap.
        if (k > 0.0f ? index >= end : index < first)
            index += k > 0.0f ? -span : span;
    }
}

// --- "Camera offset" --------------------------------------------------------------------------

void qC3dParticleEffectorCameraOffsetSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "Camera offset"_qs, kVersionMajor, kVersionMinor);
}

bool qC3dParticleEffectorCameraOffsetSettings::Serialize(qISerializer& s)
{
    return qI3dParticleEffectorSetting::Serialize(s) && m_v3Offset.Serialize(s);
}

void qC3dParticleEffectorCameraOffset::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorCameraOffsetSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    // The offset belongs to the tank, not to single particles, so it is assigned once per update
    // and holds for them together.
    context.m_pTank->m_afViewOffset[0] = settings->m_v3Offset.m_fX;
    context.m_pTank->m_afViewOffset[1] = settings->m_v3Offset.m_fY;
    context.m_pTank->m_afViewOffset[2] = settings->m_v3Offset.m_fZ;
}

// --- legacy sizes -----------------------------------------------------------------------------

void qC3dParticleEffectorSizeRampOld::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    // An empty std::function tests false here; calling it would throw.
    if (!m_pSizeFunction || !context.m_pTank)
        return;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        // The rate turns remaining life into a share of the whole: with a life of 4 seconds and a
        // rate of 0.25, a particle with 1 second left reads the function at 0.75.
        const f32 w = m_pSizeFunction(1.0f - LegacyLifeLeft(p[i], m_fLifeRate)) * m_fScale;
        // Assigned, not multiplied, so the half size given at birth is replaced at each update.
        p[i].m_afHalfSize[0] = w;
        p[i].m_afHalfSize[1] = w * m_fAspect;
    }
}

void qC3dParticleModSizeWithLifeOld::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    if (!context.m_pTank)
        return;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        // Linear in the life left and, unlike the ramp above, not clamped to 1. A scale of 2, a
        // rate of 0.25 and 3 seconds left give a half width of 1.5.
        p[i].m_afHalfSize[0] = m_fScale * m_fLifeRate * p[i].m_fLife;
        p[i].m_afHalfSize[1] = p[i].m_afHalfSize[0] * m_fAspect;
    }
}
