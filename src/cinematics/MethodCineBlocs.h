// Blocs that drive a float method of a game object over their span: on every update one value,
// either a drawn curve scaled by a magnitude or smooth value noise around a mean (faded in at the
// start and out at the end), is passed to the method through a delegate. Nothing is invoked at
// the start or the stop, so the target keeps the last value it was given.
#pragma once

#include "cinematics/LogicCineBlocs.h"

class qCFloatRampMethodCineBloc : public qIFloatRampCineBloc, public qICineBlocDelegateHolder
{
    Q_META_CLASS(qCFloatRampMethodCineBloc, 0x0726B249u)

public:
    qCFloatRampMethodCineBloc() : qIFloatRampCineBloc(1.0f), qICineBlocDelegateHolder(this) {}
    qCFloatRampMethodCineBloc(const qCFloatRampMethodCineBloc& other)
        : qIFloatRampCineBloc(other), qICineBlocDelegateHolder(other, this), m_fMagnitude(other.m_fMagnitude)
    {
    }
    qCFloatRampMethodCineBloc& operator=(const qCFloatRampMethodCineBloc&) = delete;

    // The float ramp part, the magnitude, the delegate.
    bool Serialize(qISerializer& s) override;
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    // The curve at the local time over the duration, times the magnitude.
    void OnUpdate(const qSTime& time) override;

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fMagnitude = 1.0f;
};

class qCFloatNoiseMethodCineBloc : public qIDurationCineBloc, public qICineBlocDelegateHolder
{
    Q_META_CLASS(qCFloatNoiseMethodCineBloc, 0x0726B24Au)

public:
    static constexpr u16 kVersionMinor = 1;

    qCFloatNoiseMethodCineBloc() : qIDurationCineBloc(1.0f), qICineBlocDelegateHolder(this) {}
    qCFloatNoiseMethodCineBloc(const qCFloatNoiseMethodCineBloc& other)
        : qIDurationCineBloc(other), qICineBlocDelegateHolder(other, this), m_fMagnitude(other.m_fMagnitude),
          m_fMean(other.m_fMean), m_fFrequency(other.m_fFrequency), m_fPhase(other.m_fPhase),
          m_fFadeInDuration(other.m_fFadeInDuration), m_fFadeOutDuration(other.m_fFadeOutDuration)
    {
    }
    qCFloatNoiseMethodCineBloc& operator=(const qCFloatNoiseMethodCineBloc&) = delete;

    // The bloc, the duration, mean, magnitude, frequency, phase, the fades (1.1), the delegate.
    bool Serialize(qISerializer& s) override;
    // About a tenth of a second apart, drawn with magnitude and mean 0.5; appended to points.
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    void OnUpdate(const qSTime& time) override;

    // Cosine-interpolated lattice noise at time t, scaled, faded at both ends, plus mean.
    f32 Evaluate(f32 t, f32 magnitude, f32 mean) const;

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fMagnitude = 1.0f;
    f32 m_fMean = 1.0f;
    f32 m_fFrequency = 10.0f; // lattice steps per second
    f32 m_fPhase = 0.0f;
    f32 m_fFadeInDuration = 0.3f;
    f32 m_fFadeOutDuration = 0.3f;
};
