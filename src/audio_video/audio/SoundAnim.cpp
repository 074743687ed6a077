/*
 * Drives a sound's volume over time. The constructor turns the fade lengths into absolute times,
 * picks one of four step methods and connects it to the schedule signal. Each step then computes a
 * factor from the current time and sets the channel volume, until Finish sets the last volume and
 * takes the fade out of both the handle and the signal.
 */
#include "audio_video/audio/SoundAnim.h"

#include "audio_video/audio/AudioModule.h"

#include <cfloat>

qCFadeSoundAnim::qCFadeSoundAnim(qSSoundHandle& handle, const qSSoundInstance& instance, const qSTime& now)
{
    const float t = now.m_fTotal;
    m_fTargetVolume = instance.m_fVolume;
    m_fFadeIn = instance.m_oFades.m_fFadeIn;
    m_fFadeOut = instance.m_oFades.m_fFadeOut;
    // An absent fade gets an end no time can precede, so comparisons treat the fade-in as already
    // over.
    m_fFadeInEnd = m_fFadeIn > 0.0f ? t + m_fFadeIn : -FLT_MAX;
    float length = 0.0f;
    // The module that plays the handle is preferred; the global one is only a fallback.
    qIAudioModule* module = handle.m_pModule ? handle.m_pModule : qIAudioModule::GetInstance();
    if (module && !module->IsSoundDisabled() && instance.GetSound())
        length = module->GetSoundLength(*instance.GetSound());
    // Started at 10 s with a length of 5 s and a fade-out of 2 s, the fade-out begins at 13 s.
    // Without a fade-out the start is never reached.
    m_fFadeOutStart = m_fFadeOut > 0.0f ? t + length - m_fFadeOut : FLT_MAX;
    switch (instance.m_oFades.GetMask())
    {
    case 1:
        m_oStep = Step::FromMember<&qCFadeSoundAnim::_FadeInStep>(this);
        break;
    case 2:
        m_oStep = Step::FromMember<&qCFadeSoundAnim::_FadeOutStep>(this);
        break;
    default:
        // For a start at 0 s, a fade-in of 1 s and a fade-out of 2 s, a 5 s sound gives 3 >= 1 and
        // the fades run in turn. A 2 s sound gives 0 < 1, so they overlap.
        if (m_fFadeOutStart >= m_fFadeInEnd)
            m_oStep = Step::FromMember<&qCFadeSoundAnim::_FadeInThenOutStep>(this);
        else
            m_oStep = Step::FromMember<&qCFadeSoundAnim::_OverlappingFadesStep>(this);
        break;
    }
    // m_oStep must be chosen by now, since Connect hands it to the signal.
    Attach(handle);
    Connect();
}

qCFadeSoundAnim::~qCFadeSoundAnim() { Disconnect(); }

void qCFadeSoundAnim::Connect()
{
    m_bConnected = true;
    if (qCSignalScheduleStep* signal = GetSignalScheduleStep())
        signal->Connect(m_oStep);
}

void qCFadeSoundAnim::Disconnect()
{
    // Finish and the destructor both come here, so a second call must do nothing.
    if (!m_bConnected)
        return;
    m_bConnected = false;
    if (qCSignalScheduleStep* signal = GetSignalScheduleStep())
        signal->Disconnect(m_oStep);
}

float qCFadeSoundAnim::FadeInFactor(float t) const
{
    if (m_fFadeIn <= 0.0f || t > m_fFadeInEnd)
        return 1.0f;
    // With a fade-in of 2 s ending at 12 s, the time 11 s gives 1 - 1/2 = 0.5.
    return 1.0f - (m_fFadeInEnd - t) / m_fFadeIn;
}

float qCFadeSoundAnim::FadeOutFactor(float t) const
{
    if (m_fFadeOut <= 0.0f || t <= m_fFadeOutStart)
        return 1.0f;
    const float left = 1.0f - (t - m_fFadeOutStart) / m_fFadeOut;
    // Past the end of the fade-out the line would go below zero, so it is held at silence.
    return left > 0.0f ? left : 0.0f;
}

void qCFadeSoundAnim::Apply(float volume)
{
    if (m_pModule && !m_pModule->IsSoundDisabled())
        m_pModule->SetChannelVolume(m_hChannel, volume);
}

void qCFadeSoundAnim::Finish(float volume)
{
    // The volume goes first, while the fade is still attached to its channel.
    Apply(volume);
    Detach();
    // A finished fade leaves the step list too: still connected, it would run every frame and
    // set the volume again over whatever the game sets afterwards.
    Disconnect();
}

void qCFadeSoundAnim::_FadeInStep(const qSTime& time)
{
    const float t = time.m_fTotal;
    if (t > m_fFadeInEnd)
        Finish(m_fTargetVolume);
    else
        Apply(FadeInFactor(t) * m_fTargetVolume);
}

void qCFadeSoundAnim::_FadeOutStep(const qSTime& time)
{
    // Before the fade-out starts no volume is set at all, so the channel keeps what it has.
    const float t = time.m_fTotal;
    // Full volume until the fade-out starts; silent once it is over.
    if (m_fFadeOut <= 0.0f || t >= m_fFadeOutStart + m_fFadeOut)
        Finish(m_fFadeOut <= 0.0f ? m_fTargetVolume : 0.0f);
    else if (t > m_fFadeOutStart)
        Apply(FadeOutFactor(t) * m_fTargetVolume);
}

void qCFadeSoundAnim::_FadeInThenOutStep(const qSTime& time)
{
    const float t = time.m_fTotal;
    // Without a fade-out there is nothing to wait for after the fade-in, so the fade finishes
    // here.
    if (m_fFadeOut <= 0.0f && (m_fFadeIn <= 0.0f || t > m_fFadeInEnd))
        Finish(m_fTargetVolume);
    else if (m_fFadeIn > 0.0f && t <= m_fFadeInEnd)
        Apply(FadeInFactor(t) * m_fTargetVolume);
    else if (t <= m_fFadeOutStart)
        Apply(m_fTargetVolume);
    else
        _FadeOutStep(time);
}

void qCFadeSoundAnim::_OverlappingFadesStep(const qSTime& time)
{
    // This step is chosen only when both fades are positive, because an absent one has a limit
    // that rules out overlap. With factors 0.5 and 0.25 and a target of 0.8, the volume is 0.2.
    const float t = time.m_fTotal;
    if (t >= m_fFadeOutStart + m_fFadeOut)
    {
        Finish(0.0f);
        return;
    }
    const float in = FadeInFactor(t), out = FadeOutFactor(t);
    Apply((in < out ? in : out) * m_fTargetVolume);
}
