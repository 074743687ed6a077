// The display's gamma ramp, set on the main window's display. Where the video driver keeps no ramp
// (offscreen, X servers without the extension) every operation answers false and changes nothing.
#pragma once

#include "platform/Types.h"

inline constexpr u32 kGammaRampSize = 256;

// The ramp of gamma g: step = (the integer part of g x 255, modulo 65536) + 128; entry i of each
// channel is min(i x step, 65535). Channels red, green, blue, 256 entries each.
void BuildGammaRamp(f32 gamma, u16 out[3 * kGammaRampSize]);
// Nothing (true) when gamma is the one in effect; otherwise sets its ramp on the main window's
// display. The gamma in effect changes only when that succeeds.
bool SetGamma(f32 gamma);
// The gamma in effect: -1 before any was set.
f32 GetGamma();
// Reads the display's current ramp for RestoreGammaRamp; the result is whether it could.
bool SaveGammaRamp();
// Writes back the saved ramp; false, nothing written, without a successful save.
bool RestoreGammaRamp();
// How many times a ramp was sent to the display (successfully or not).
u32 GetGammaRampWriteCount();
