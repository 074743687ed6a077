// A phase running from 0 to 1 at a rate per second, and the two colours the engine frame pulses
// with it: the selection colour and the highlight colour that editing views draw with.
#pragma once

#include "platform/Types.h"
#include "kernel/color/Color.h"

class qCPhaseOscillator
{
public:
    f32 m_fPhase = 0.0f;
    f32 m_fRate = 0.5f; // cycles per second

    // Rate 1 / period (a period of 0 or less, or not a number, keeps the rate) and phase 0.
    void Reset(f32 period);
    // phase = fmod(rate * dt + phase, 1); a step that would not give a number leaves the phase.
    f32 Step(f32 dt);
    // sin(2 pi rate phase).
    f32 GetSine() const;

    // The one the engine frame steps.
    static qCPhaseOscillator& GetGlobal();
};

// Steps the global oscillator by the frame's elapsed seconds and blends both colours with
// v = sine * 0.4 + 0.6 kept in [0, 1]: selection from (0.5, 0, 0) to red, highlight from
// (0.6, 0.6, 0) to yellow.
void UpdatePulsedColors(f32 elapsedSeconds);
// The oscillator at phase 0 with its first rate, and the colours it gives there.
void ResetPulsedColors();
const qCColor& GetSelectionColor();
const qCColor& GetHighlightColor();
