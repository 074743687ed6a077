// Where the game hears from: camera code places the audio listener through this interface, which
// the audio module implements and installs. Until one is installed placing the listener does
// nothing, as with the silent audio module.
#pragma once

#include "maths/Vector.h"

class qIAudioListener
{
public:
    virtual ~qIAudioListener() = default;
    virtual void SetListener(const qCVec3& position, const qCVec3& forward, const qCVec3& up,
                             const qCVec3& velocity) = 0;
};

namespace qAudioListenerDetail
{
inline qIAudioListener*& Current()
{
    static qIAudioListener* s_pListener = nullptr;
    return s_pListener;
}
} // namespace qAudioListenerDetail

// Installs listener (null removes it) and returns the previous one.
inline qIAudioListener* SetAudioListener(qIAudioListener* listener)
{
    qIAudioListener* previous = qAudioListenerDetail::Current();
    qAudioListenerDetail::Current() = listener;
    return previous;
}

// Places the listener when one is installed.
inline void PlaceAudioListener(const qCVec3& position, const qCVec3& forward, const qCVec3& up, const qCVec3& velocity)
{
    if (qIAudioListener* listener = qAudioListenerDetail::Current())
        listener->SetListener(position, forward, up, velocity);
}
