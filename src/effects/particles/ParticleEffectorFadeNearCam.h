// "Fade Near Cam": particles vanish inside an inner distance from the camera's eye, fade between
// the inner and the outer distance, and are left alone beyond it.
#pragma once

#include "effects/ParticleEffector.h"
#include "maths/Interval.h"
#include "maths/Vector.h"

class qC3dParticleEffectorFadeNearCamSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorFadeNearCamSettings, 0x0C16074Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCFloatInterval m_oFadeInterval{1.0f, 3.0f}; // metres: inner, outer
};

class qC3dParticleEffectorFadeNearCam : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleEffectorFadeNearCam, 0x0C16074Cu)

public:
    // Reports the eye of the context's scene camera in the particles' space; false without one.
    using EyeSource = bool (*)(const qSParticleUpdateContext& context, qCVec3& eye);

    // Nothing without a scene camera (by default the eye of the scene's camera context).
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;

    // Scales the alpha of the tank's live particles by their distance to eye.
    static void Fade(qCParticleTank& tank, const qCVec3& eye, f32 inner, f32 outer);

    // Another source of the eye (tests); none: no fading.
    static void SetEyeSource(EyeSource source);
    static EyeSource GetEyeSource();
};
