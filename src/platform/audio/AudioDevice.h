// The sound output: one SDL2 audio device in float32 interleaved frames. With a pull function the
// device's own thread asks for frames as it plays them (driven by the device's clock, whatever the
// game's frame rate); without one the caller queues frames ahead of playback. SDL's dummy and disk
// drivers offer one device, which is what headless runs use.
#pragma once

#include "platform/Types.h"

#include <string>

class qCAudioDevice
{
public:
    // Fills count frames into out; called on the device's thread.
    using PullFrames = void (*)(void* user, float* out, u32 count);

    qCAudioDevice() = default;
    qCAudioDevice(const qCAudioDevice&) = delete;
    qCAudioDevice& operator=(const qCAudioDevice&) = delete;
    ~qCAudioDevice() { Close(); }

    // Starts SDL's audio subsystem when needed; 0 when it cannot start or lists no device.
    static u32 GetDriverCount();
    // False beyond the count.
    static bool GetDriverName(u32 index, std::string& out);

    // Opens device index (its name; the default device when out of range) for float32 at rate
    // and channel count; false with the reason in GetError when SDL refuses those. With pull, the
    // device calls it from its own thread until Close.
    bool Open(u32 index, u32 rate, u32 channels, PullFrames pull = nullptr, void* user = nullptr);
    bool IsOpen() const { return m_uDevice != 0; }
    // Returns once the device's thread has stopped: no pull call runs after it, nothing more sounds.
    void Close();
    // Appends frames to the device's queue; false when it is closed, pulls its frames or SDL refuses.
    bool Queue(const float* frames, u32 count);
    u32 GetQueuedFrames() const;
    // An open device that SDL has given up on (unplugged, its server gone).
    bool IsLost() const;
    const std::string& GetError() const { return m_sError; }

private:
    static void Callback(void* self, u8* stream, int bytes);

    u32 m_uDevice = 0;
    u32 m_uChannels = 0;
    PullFrames m_pPull = nullptr;
    void* m_pUser = nullptr;
    std::string m_sError;
};
