// Sound animations: objects attached to a playing sound's handle that change it every frame
// through the signal step. The fade raises the volume linearly over the fade-in time and lowers it
// over the fade-out time before the sound's end.
#pragma once

#include "app/Scheduler.h"
#include "audio_video/audio/SoundInstance.h"

class qCFadeSoundAnim : public qISoundAnim
{
public:
    // Builds the fade from the instance's volume and fades, attaches to handle and connects.
    qCFadeSoundAnim(qSSoundHandle& handle, const qSSoundInstance& instance, const qSTime& now);
    // Leaves the signal step and the handle.
    ~qCFadeSoundAnim() override;

    void Connect();
    void Disconnect();

    void _FadeInStep(const qSTime& time);
    void _FadeOutStep(const qSTime& time);
    // Both fades, the fade-out starting after the fade-in ended.
    void _FadeInThenOutStep(const qSTime& time);
    // Both fades overlapping: the lower of the two volumes.
    void _OverlappingFadesStep(const qSTime& time);

    float GetTargetVolume() const { return m_fTargetVolume; }
    float GetFadeInEnd() const { return m_fFadeInEnd; }
    float GetFadeOutStart() const { return m_fFadeOutStart; }

    float m_fTargetVolume = 1.0f;
    float m_fFadeIn = -1.0f;
    float m_fFadeOut = -1.0f;
    float m_fFadeInEnd;
    float m_fFadeOutStart;

private:
    using Step = qCSignalScheduleStep::Signal::Delegate;

    // The fade-in factor (1 once it ended) and the fade-out factor (1 before it starts, 0 after).
    float FadeInFactor(float t) const;
    float FadeOutFactor(float t) const;
    void Apply(float volume);
    // Final volume, then out of the handle and off the signal step.
    void Finish(float volume);

    Step m_oStep;
};
