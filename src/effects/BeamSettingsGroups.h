// The beam emitter interfaces and the three settings groups a beam effect holds, in the order
// emitters, effectors, renderers: their reflected identities. Their behaviour comes with the beam
// effects.
#pragma once

#include "effects/BeamEffector.h"
#include "effects/beams/BeamRenderers.h"
#include "effects/framework/RsSettingsGroup.h"

struct qSTime;

class qI3dBeamEmitterSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dBeamEmitterSetting, 0x124609AAu)

public:
    // The members below in order; a texture mode of 2 or more is refused.
    bool Serialize(qISerializer& s) override;

    bool m_bActive = true;
    f32 m_fPointSize = 1.0f;
    // 0: stretched once over the beam; 1: one repeat per texture length.
    u32 m_uTextureMode = 0;
    f32 m_fTextureLength = 1.0f;
    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// The state shared by every beam emitter of effects without a seed (starts at 1).
u32& GetSharedBeamEmitterRandomState();

class qI3dBeamEmitter : public qIRsRuntime
{
    Q_META_CLASS(qI3dBeamEmitter, 0x12460A02u)

public:
    // Creates the emitter's beam.
    virtual void Start(const qSBeamUpdateContext& context) = 0;
    virtual void Stop() { m_uBeam = kNoBeam; }
    // Shapes of the emitter at the effect's start transform; node is the graphic object's.
    virtual void DebugDraw(qCImRenderer&, u32 /*options*/, const qI3dGraphNode*, const qCMatrix4& /*start*/) {}
    // Rebuilds the beam.
    virtual void Update(const qSBeamUpdateContext& context, const qSTime& time) = 0;
    // Null selects the state shared by every beam emitter.
    void SetRandomState(u32* state);
    bool HasBeam() const { return m_uBeam != kNoBeam; }
    bool IsActive() const;

    static constexpr u32 kNoBeam = 0xFFFFFFFFu;
    // The beam's index in the graphic object (the list moves as it grows).
    u32 m_uBeam = kNoBeam;
    u32* m_pRandomState = &GetSharedBeamEmitterRandomState();
};

class qCBeamEmittersSettings : public qCTRsSettingsGroup<qI3dBeamEmitterSetting>
{
    Q_META_CLASS(qCBeamEmittersSettings, 0x1245EE4Eu)
};

class qCBeamModifiersSettings : public qCTRsSettingsGroup<qI3dBeamEffectorSetting>
{
    Q_META_CLASS(qCBeamModifiersSettings, 0x1245EE53u)
};

class qCBeamRenderersSettings : public qCTRsSettingsGroup<qI3dBeamRendererSetting>
{
    Q_META_CLASS(qCBeamRenderersSettings, 0x124FC437u)
};
