/*
 * Plays float32 sound through one SDL device in one of two ways, settled when it is opened. Open
 * starts SDL's audio subsystem if needed, stores the pull function and channel count, then opens
 * and unpauses the device; from there SDL's thread enters Callback, which reads what Open stored.
 * Without a pull function the caller feeds Queue instead and can watch GetQueuedFrames. Close ends
 * either way of playing, and Open calls it first, so one object can be reopened.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL.h>

namespace
{
bool StartAudio()
{
    // SDL counts the starts of a subsystem, so it is started here only while it is not running.
    if (SDL_WasInit(SDL_INIT_AUDIO))
        return true;
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}
} // namespace

u32 qCAudioDevice::GetDriverCount()
{
    if (!StartAudio())
        return 0;
    const int count = SDL_GetNumAudioDevices(0);
    return count > 0 ? u32(count) : 0;
}

bool qCAudioDevice::GetDriverName(u32 index, std::string& out)
{
    if (index >= GetDriverCount())
        return false;
    const char* name = SDL_GetAudioDeviceName(int(index), 0);
    out = name ? name : "";
    return true;
}

void qCAudioDevice::Callback(void* self, u8* stream, int bytes)
{
    auto& device = *static_cast<qCAudioDevice*>(self);
    // SDL counts bytes, the pull function counts frames: 8192 bytes of stereo are 8192 / (2 * 4) =
    // 1024 frames.
    const u32 frames = u32(bytes) / (device.m_uChannels * u32(sizeof(float)));
    device.m_pPull(device.m_pUser, reinterpret_cast<float*>(stream), frames);
}

bool qCAudioDevice::Open(u32 index, u32 rate, u32 channels, PullFrames pull, void* user)
{
    Close();
    if (!StartAudio())
    {
        m_sError = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_F32SYS;
    want.channels = u8(channels);
    want.samples = 1024;
    // Set before the device exists, because Callback reads these on SDL's thread.
    m_uChannels = channels;
    m_pPull = pull;
    m_pUser = user;
    if (pull)
    {
        want.callback = &Callback;
        want.userdata = this;
    }
    SDL_AudioSpec have{};
    const char* name = index < GetDriverCount() ? SDL_GetAudioDeviceName(int(index), 0) : nullptr;
    // No format changes: SDL converts to what the device wants.
    m_uDevice = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (m_uDevice == 0)
    {
        m_sError = SDL_GetError();
        m_pPull = nullptr;
        return false;
    }
    SDL_PauseAudioDevice(m_uDevice, 0);
    return true;
}

void qCAudioDevice::Close()
{
    // SDL waits for its thread here.
    if (m_uDevice)
        SDL_CloseAudioDevice(m_uDevice);
    m_uDevice = 0;
    m_pPull = nullptr;
}

bool qCAudioDevice::Queue(const float* frames, u32 count)
{
    if (!m_uDevice || m_pPull)
        return false;
    return SDL_QueueAudio(m_uDevice, frames, count * m_uChannels * u32(sizeof(float))) == 0;
}

bool qCAudioDevice::IsLost() const
{
    // SDL reports a disabled device as stopped; an open one plays or is paused.
    return m_uDevice != 0 && SDL_GetAudioDeviceStatus(m_uDevice) == SDL_AUDIO_STOPPED;
}

u32 qCAudioDevice::GetQueuedFrames() const
{
    if (!m_uDevice || !m_uChannels)
        return 0;
    return SDL_GetQueuedAudioSize(m_uDevice) / (m_uChannels * u32(sizeof(float)));
}
