/*
 * Builds linear gamma ramps and sends them to the main window's display, remembering the gamma
 * last set and one saved ramp to write back.
 */
#include "app/Gamma.h"

#include "platform/Window.h"

namespace
{
f32 gGamma = -1.0f;
u16 gSavedRamp[3 * kGammaRampSize] = {};
bool gRampSaved = false;
u32 gRampWrites = 0;

bool WriteRamp(const u16* ramp)
{
    ++gRampWrites;
    return SetPlatformWindowGammaRamp(FindPlatformMainWindow(), ramp);
}
} // namespace

void BuildGammaRamp(f32 gamma, u16 out[3 * kGammaRampSize])
{
    // The integer part, kept to 16 bits as the stored step is (a NaN or huge value reads as 0).
    const f32 scaled = gamma * 255.0f;
    const i64 whole = scaled > -9.0e18f && scaled < 9.0e18f ? i64(scaled) : 0;
    // For gamma 1 the step is 255 + 128 = 383, so entries reach 65535 from index 172 on.
    const u32 step = u32(u64(whole) & 0xFFFFu) + 128;
    for (u32 i = 0; i < kGammaRampSize; ++i)
    {
        const u32 v = i * step;
        const u16 entry = u16(v < 65535u ? v : 65535u);
        out[i] = out[kGammaRampSize + i] = out[2 * kGammaRampSize + i] = entry;
    }
}

bool SetGamma(f32 gamma)
{
    if (gamma == gGamma)
        return true;
    u16 ramp[3 * kGammaRampSize];
    BuildGammaRamp(gamma, ramp);
    if (!WriteRamp(ramp))
        return false;
    // After a failed write the old value stays, so the same gamma is tried again on the next call.
    gGamma = gamma;
    return true;
}

f32 GetGamma()
{
    return gGamma;
}

bool SaveGammaRamp()
{
    gRampSaved = GetPlatformWindowGammaRamp(FindPlatformMainWindow(), gSavedRamp);
    return gRampSaved;
}

bool RestoreGammaRamp()
{
    return gRampSaved && WriteRamp(gSavedRamp);
}

u32 GetGammaRampWriteCount()
{
    return gRampWrites;
}
