/*
 * Calls a float method of a game object through a delegate on each update, with a value from a
 * ramp or from smooth noise. Both blocs resolve the delegate in Activate, refresh it when the
 * scene changes and release it in Deactivate, so updates belong between those two calls. The ramp
 * scales the curve evaluated by its base class. The noise comes from Evaluate, which playback and
 * the display curve share, differing only in the magnitude and mean they pass.
 */
#include "cinematics/MethodCineBlocs.h"

#include "app/Scheduler.h"
#include "cinematics/BlocHelpers.h"
#include "maths/Noise.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCFloatRampMethodCineBloc, qIFloatRampCineBloc, MetaClassOption_None,
                      &qCFloatRampMethodCineBloc::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFloatNoiseMethodCineBloc, qIDurationCineBloc, MetaClassOption_None,
                      &qCFloatNoiseMethodCineBloc::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// Ramp

void qCFloatRampMethodCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCFloatRampMethodCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Invoke GO method along float ramp"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fMagnitude, 0x0726B3C5u);
    Q_META_ATTRIBUTE(meta, C, m_oDelegate, 0x0726B411u);
}

bool qCFloatRampMethodCineBloc::Serialize(qISerializer& s)
{
    return qIFloatRampCineBloc::Serialize(s) && s.SerializeFloat(m_fMagnitude, "m_fMagnitude") &&
           m_oDelegate.Serialize(s);
}

void qCFloatRampMethodCineBloc::Activate()
{
    qIFloatRampCineBloc::Activate();
    m_oDelegate.Resolve();
}

void qCFloatRampMethodCineBloc::OnSceneChanged()
{
    m_oDelegate.Reresolve();
}

void qCFloatRampMethodCineBloc::Deactivate()
{
    // Releases the delegate before the base class deactivates, mirroring the order in Activate.
    m_oDelegate.Unresolve();
    qIFloatRampCineBloc::Deactivate();
}

void qCFloatRampMethodCineBloc::OnUpdate(const qSTime& time)
{
    InvokeDelegate(EvaluateAt(time.m_fTotal) * m_fMagnitude);
}

// ---------------------------------------------------------------------------------------------
// Noise

void qCFloatNoiseMethodCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCFloatNoiseMethodCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, kVersionMinor);
    meta->SetLabel("Invoke GO method with float noise"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fMagnitude, 0x0726B3C6u);
    Q_META_ATTRIBUTE(meta, C, m_fMean, 0x0726B3C7u);
    Q_META_ATTRIBUTE(meta, C, m_fFrequency, 0x0726B3C8u);
    Q_META_ATTRIBUTE(meta, C, m_fPhase, 0x0726B3C9u)->SetUnit(qUnits::Seconds);
    Q_META_ATTRIBUTE(meta, C, m_fFadeInDuration, 0x0726B3CAu)->SetUnit(qUnits::Seconds);
    Q_META_ATTRIBUTE(meta, C, m_fFadeOutDuration, 0x0726B3CBu)->SetUnit(qUnits::Seconds);
    Q_META_ATTRIBUTE(meta, C, m_oDelegate, 0x0726B3CCu);
}

bool qCFloatNoiseMethodCineBloc::Serialize(qISerializer& s)
{
    // The order of these calls defines the stored layout; mean goes before magnitude here, unlike
    // in the declaration.
    if (!qIDurationCineBloc::Serialize(s) || !s.SerializeFloat(m_fMean, "m_fMean") ||
        !s.SerializeFloat(m_fMagnitude, "m_fMagnitude") || !s.SerializeFloat(m_fFrequency, "m_fFrequency") ||
        !s.SerializeFloat(m_fPhase, "m_fPhase"))
        return false;
    // Data from before 1.1 holds no fades, so both keep their current values, 0.3 on a newly made
    // bloc.
    if (HasStoredMember(s, kTypeId, 1) && (!s.SerializeFloat(m_fFadeInDuration, "m_fFadeInDuration") ||
                                           !s.SerializeFloat(m_fFadeOutDuration, "m_fFadeOutDuration")))
        return false;
    return m_oDelegate.Serialize(s);
}

f32 qCFloatNoiseMethodCineBloc::Evaluate(f32 t, f32 magnitude, f32 mean) const
{
    const f32 d = GetDuration();
    // Splits the time into a lattice index and a fraction. At frequency 10 and phase 0, t = 0.25
    // gives u = 2.5, i = 2, f = 0.5 and w = 0.5, the plain average of lattice values 2 and 3. The
    // cosine weight is flat at both ends, so neighbouring steps join without a kink.
    const f32 u = t * m_fFrequency - m_fPhase;
    const i32 i = i32(u);
    const f32 f = u - f32(i);
    const f32 w = (1.0f - std::cos(f * 3.1415927f)) * 0.5f;
    f32 n = (IntegerNoise(i + 1) * w + IntegerNoise(i) * (1.0f - w)) * magnitude;
    // A fade of no length cannot hold a time past the span's end: nothing to divide.
    if (m_fFadeInDuration > t)
        n = n * t / m_fFadeInDuration;
    else if (t > d - m_fFadeOutDuration && m_fFadeOutDuration > 0.0f)
        n = n * (d - t) / m_fFadeOutDuration;
    // The mean is added after the fades, which shrink only the noise: with a fade-in, t = 0 yields
    // exactly the mean. In a 1 s span with a 0.3 s fade-out, t = 0.85 keeps half the noise. Where
    // the fades overlap, the fade-in alone applies.
    return n + mean;
}

void qCFloatNoiseMethodCineBloc::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    const f32 d = GetDuration();
    // The spacing is stretched so that whole steps fill the span: 0.25 s gives 2 steps of 0.125 s.
    // Below 0.1 s there are no steps, the loop with its division is skipped, and only the end
    // point is added.
    const f32 steps = std::floor(d / 0.1f);
    const u32 count = u32(steps);
    for (u32 k = 0; k < count; ++k)
    {
        const f32 x = f32(k) * (d / steps);
        points.Append(qCVec2(x, Evaluate(x, 0.5f, 0.5f)));
    }
    points.Append(qCVec2(d, Evaluate(d, 0.5f, 0.5f)));
}

void qCFloatNoiseMethodCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    m_oDelegate.Resolve();
}

void qCFloatNoiseMethodCineBloc::OnSceneChanged()
{
    m_oDelegate.Reresolve();
}

void qCFloatNoiseMethodCineBloc::Deactivate()
{
    m_oDelegate.Unresolve();
    qIDurationCineBloc::Deactivate();
}

void qCFloatNoiseMethodCineBloc::OnUpdate(const qSTime& time)
{
    InvokeDelegate(Evaluate(time.m_fTotal, m_fMagnitude, m_fMean));
}
