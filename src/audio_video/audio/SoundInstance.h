// The caller-side records of plain sounds: the sample and music resources as the audio module sees
// them, and one playing sound (2D or 3D). The objects that play sounds own their instances.
#pragma once

#include "audio_video/studio/StudioTypes.h"
#include "maths/Vector.h"
#include "kernel/text/String.h"

class qIAudioModule;

// A sample: the file it loads from, how it loads, and the layer's sound once loaded.
class qCSound
{
public:
    qCSound() = default;
    qCSound(const qCSound&) = delete;
    qCSound& operator=(const qCSound&) = delete;
    // A loaded sound gives its sample data back: the module must not keep a dangling record.
    ~qCSound();

    // "~L" in the name loads the sound looping, "~2D" as a 2D sound; flags already set stay set.
    void TakeFlagsFromFileName(const qCTStringRef<qChar>& path);

    qIAudioModule* m_pLoader = nullptr; // the module that holds its sample data
    qCTString<qChar> m_sPath;
    bool m_b2d = false;
    bool m_bLooping = false;
    qStudio::SoundHandle m_hSound;
};

// A music stream: opened when it first plays, closed when it stops.
class qCMusic
{
public:
    qCMusic() = default;
    qCMusic(const qCMusic&) = delete;
    qCMusic& operator=(const qCMusic&) = delete;
    // An open stream is closed first.
    ~qCMusic();

    qIAudioModule* m_pOpener = nullptr; // the module that opened its stream
    qCTString<qChar> m_sPath;
    bool m_bLooping = false;
    bool m_bEnded = false;
    float m_fLength = 0.0f;
    void* m_pModuleData = nullptr;
};

struct qSSoundInstance
{
    qIAudioModule* m_pModule = nullptr;
    qCSound* m_pSound = nullptr;
    qStudio::ChannelHandle m_hChannel;
    bool m_bStopped = false;
    bool m_bPlaying = false;
    float m_fVolume = 1.0f;
    float m_fPitchFactor = 1.0f;
    i32 m_iLoopCount = -1;
    i32 m_iPriority = 128;
};

struct qSSound3dInstance : qSSoundInstance
{
    float m_fMinDistance = 1.0f;
    float m_fMaxDistance = 100.0f;
    qCVec3 m_vPosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_vVelocity{0.0f, 0.0f, 0.0f};
};

struct qSSoundHandle
{
    qStudio::ChannelHandle m_hChannel;
    qIAudioModule* m_pModule = nullptr;
};

// 16-bit PCM in memory.
struct qSPcmSoundData
{
    u32 m_uByteLength = 0;
    const void* m_pSamples = nullptr;
    u32 m_uSampleRate = 0;
    u32 m_uChannelCount = 0;
};
