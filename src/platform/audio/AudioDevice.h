// The sound output: one SDL2 audio device taking float32 interleaved frames that the caller queues
// ahead of playback (no callback thread, so the mixer needs no lock). SDL's dummy and disk drivers
// offer one device, which is what headless runs use.
#pragma once

#include "platform/Types.h"

#include <string>

class qCAudioDevice
{
public:
    qCAudioDevice() = default;
    qCAudioDevice(const qCAudioDevice&) = delete;
    qCAudioDevice& operator=(const qCAudioDevice&) = delete;
    ~qCAudioDevice() { Close(); }

    // Starts SDL's audio subsystem when needed; 0 when it cannot start or lists no device.
    static u32 GetDriverCount();
    // False beyond the count.
    static bool GetDriverName(u32 index, std::string& out);

    // Opens device index (its name; the default device when out of range) for float32 at rate
    // and channel count; false with the reason in GetError when SDL refuses those.
    bool Open(u32 index, u32 rate, u32 channels);
    bool IsOpen() const { return m_uDevice != 0; }
    void Close();
    // Appends frames to the device's queue; false when it is closed or SDL refuses.
    bool Queue(const float* frames, u32 count);
    u32 GetQueuedFrames() const;
    // An open device that SDL has given up on (unplugged, its server gone).
    bool IsLost() const;
    const std::string& GetError() const { return m_sError; }

private:
    u32 m_uDevice = 0;
    u32 m_uChannels = 0;
    std::string m_sError;
};
