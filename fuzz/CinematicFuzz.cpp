// The cinematic reader and player: 64 bytes that drive playback, then a cinematic as an object text
// file (or the object binary form). A cinematic that loads is played 200 frames with steps, skips,
// sticks, pauses, loops, stops and rescales chosen by the driving bytes; playback ends, its time
// stays finite and, while playing and not paused, within the timeline.
#include "FuzzSupport.h"

#include "game_framework/Cinematic.h"

#include <cmath>

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    constexpr size_t kDriveSize = 64;
    if (size < kDriveSize)
        return 0;
    const uint8_t* drive = data;
    data += kDriveSize;
    size -= kDriveSize;
    qCCinematic cinematic;
    if (!FuzzLoadObject(data, size, cinematic))
        return 0;
    cinematic.Activate();
    qCCinematicPlayer& player = cinematic.GetPlayer();
    player.Play(false, 0.0f, true);
    for (u32 frame = 0; frame < 200; ++frame)
    {
        const u8 b = drive[frame % kDriveSize] ^ u8(frame);
        const f32 amount = f32(b >> 3) / 31.0f;
        switch (b & 7)
        {
        case 0: player.Update(amount * 0.5f); break;
        case 1: player.SkipTo(player.m_fCurTime + amount * 4.0f); break;
        case 2: player.Stick(); break;
        case 3: player.Unstick(); break;
        case 4: player.Play((b & 8) != 0, amount * cinematic.GetDuration(), (b & 16) != 0); break;
        case 5: player.Stop(); break;
        case 6: cinematic.ScaleDuration(0.01f + amount * 10.0f); break;
        default: player.m_bIsPaused ? player.Resume() : player.Pause(); break;
        }
        player.Advance(1.0f / 30.0f);
        Q_FUZZ_CHECK(std::isfinite(player.m_fCurTime) || !std::isfinite(cinematic.GetDuration()));
        // A rescale leaves the time where it was: a paused player may sit past a shortened end
        // until its next update brings it back.
        if (player.m_bIsPlaying && !player.m_bIsPaused && std::isfinite(cinematic.GetDuration()) &&
            cinematic.GetDuration() >= 0.0f)
            Q_FUZZ_CHECK(player.m_fCurTime <= cinematic.GetDuration() || player.m_fCurTime == 0.0f);
    }
    player.Stop();
    for (const qICineBloc* bloc : cinematic.m_vpBlocs)
        Q_FUZZ_CHECK(!bloc || !bloc->IsPlaying());
    cinematic.Deactivate();
    return 0;
}
