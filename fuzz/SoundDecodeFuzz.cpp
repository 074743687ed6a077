// Sound decoding (samples, music streams and event clips): any bytes. A decoded sound has a
// channel count and rate the mixer accepts and whole frames of finite samples; a refused one
// names why.
#include "FuzzSupport.h"

#include "audio_video/studio/SoundDecoder.h"

#include <cmath>

Q_FUZZ_START_BEFORE_INPUTS(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qStudio::DecodedSound sound;
    const qStudio::Result result = qStudio::DecodeSoundMemory(data, size, sound);
    Q_FUZZ_CHECK(qStudio::ErrorString(result) != nullptr);
    if (result != qStudio::Result::Ok)
        return 0;
    Q_FUZZ_CHECK(sound.m_uChannels >= 1 && sound.m_uChannels <= 8 && sound.m_uRate >= 1);
    Q_FUZZ_CHECK(sound.m_vSamples.size() % sound.m_uChannels == 0);
    for (float sample : sound.m_vSamples)
        Q_FUZZ_CHECK(std::isfinite(sample));
    return 0;
}
