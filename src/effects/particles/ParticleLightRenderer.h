// The point-light particle renderer: draws nothing itself but places one omni light at each of
// the first particles of its effect, coloured like the particle and as wide as it is drawn. The
// lights are pooled: a light no particle needs this frame leaves the scene graph and waits.
#pragma once

#include "effects/particles/ParticleRenderer.h"

class qC3dOmniLight;

class qC3dLightParticleRendererSettings : public qI3dParticleRendererSetting
{
    Q_META_CLASS(qC3dLightParticleRendererSettings, 0x06D21441u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // After the base: a dropped flag (minor 0), the intensities, the radius scale, the minimum
    // distance ratio and the light count; the flag itself from minor 1.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    // Stored only.
    bool m_bLegacyFlag = true;
    f32 m_fDiffuseIntensity = 1.0f;
    f32 m_fAmbientIntensity = 0.0f;
    // A light's radius is the particle's drawn half width times this.
    f32 m_fRadiusScale = 1.0f;
    // A light's minimum distance is its radius times this.
    f32 m_fMinDistanceRatio = 0.0f;
    // The most lights placed at once; 0 or less places none.
    i32 m_iMaxLights = 10;
};

class qC3dLightParticleRenderer : public qI3dParticleRenderer
{
    Q_META_CLASS(qC3dLightParticleRenderer, 0x06D2143Fu)

public:
    qC3dLightParticleRenderer() = default;
    // The lights belong to one renderer: a copy starts without any and builds its own.
    qC3dLightParticleRenderer(const qC3dLightParticleRenderer& other) : qI3dParticleRenderer(other) {}
    ~qC3dLightParticleRenderer() override { ReleaseLights(); }

    // Light k follows particle slot k while that particle lives, is drawn and has some colour;
    // every light is deleted once the tank is empty.
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;
    // A wire sphere of its maximum distance around every light in the scene graph.
    void DebugDraw(qCImRenderer& renderer, u32 view, const qI3dGraphNode* parent) override;
    void Reset(bool clear) override
    {
        if (clear)
            ReleaseLights();
    }
    void OnDisabled() override { ReleaseLights(); }
    bool DrawsParticles() const override { return false; }

    // Every light out of the scene graph and deleted.
    void ReleaseLights();

    qCTVector<qC3dOmniLight*> m_vpLights;
};
