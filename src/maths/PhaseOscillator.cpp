/*
 * Turns elapsed time into a wrapping phase, the phase into a sine and the sine into two colours
 * held at file scope. UpdatePulsedColors runs that chain on the shared oscillator and overwrites
 * both colours. The getters return references to them, so a held reference shows the next update's
 * colour.
 */
#include "maths/PhaseOscillator.h"
#include "maths/Scalar.h"

#include <cmath>

namespace
{
constexpr qCColor kSelectionLow(0.5f, 0.0f, 0.0f, 1.0f);
constexpr qCColor kSelectionHigh(1.0f, 0.0f, 0.0f, 1.0f);
constexpr qCColor kHighlightLow(0.6f, 0.6f, 0.0f, 1.0f);
constexpr qCColor kHighlightHigh(1.0f, 1.0f, 0.0f, 1.0f);
// The blend at phase 0 (v = 0.6).
constexpr qCColor kSelectionStart(0.8f, 0.0f, 0.0f, 1.0f);
// 0.6 + 0.6 * (1.0 - 0.6) = 0.84.
constexpr qCColor kHighlightStart(0.84f, 0.84f, 0.0f, 1.0f);

qCColor gSelectionColor = kSelectionStart;
qCColor gHighlightColor = kHighlightStart;
} // namespace

void qCPhaseOscillator::Reset(f32 period)
{
    if (period > 0.0f)
        m_fRate = 1.0f / period;
    m_fPhase = 0.0f;
}

f32 qCPhaseOscillator::Step(f32 dt)
{
    // fmod drops whole cycles: rate 0.5, dt 0.5 and phase 0.9 give 1.15, stored as 0.15.
    const f32 phase = std::fmod(m_fRate * dt + m_fPhase, 1.0f);
    if (std::isfinite(phase))
        m_fPhase = phase;
    return m_fPhase;
}

f32 qCPhaseOscillator::GetSine() const
{
    return std::sin(kTwoPi * m_fRate * m_fPhase);
}

qCPhaseOscillator& qCPhaseOscillator::GetGlobal()
{
    static qCPhaseOscillator s_Oscillator;
    return s_Oscillator;
}

void UpdatePulsedColors(f32 elapsedSeconds)
{
    qCPhaseOscillator& oscillator = qCPhaseOscillator::GetGlobal();
    oscillator.Step(elapsedSeconds);
    f32 v = oscillator.GetSine() * 0.4f + 0.6f;
    // A v that is not a number fails both comparisons and becomes 1.
    v = v <= 0.0f ? 0.0f : (v < 1.0f ? v : 1.0f);
    qCColor::Lerp(gSelectionColor, kSelectionLow, kSelectionHigh, v);
    qCColor::Lerp(gHighlightColor, kHighlightLow, kHighlightHigh, v);
}

void ResetPulsedColors()
{
    qCPhaseOscillator::GetGlobal() = qCPhaseOscillator();
    gSelectionColor = kSelectionStart;
    gHighlightColor = kHighlightStart;
}

const qCColor& GetSelectionColor()
{
    return gSelectionColor;
}

const qCColor& GetHighlightColor()
{
    return gHighlightColor;
}
