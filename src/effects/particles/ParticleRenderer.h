// The base of particle renderers: settings stored in effect files and the runtime that draws the
// particles of its effect's holder when the pipeline collects it.
#pragma once

#include "effects/ParticleEffector.h"

class qCPartHolder3dObject;
class qIRenderCollector;

class qI3dParticleRendererSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dParticleRendererSetting, 0x04BF4881u)

public:
    // The largest particle size as this renderer draws it (unchanged here).
    virtual f32 AdjustMaxParticleSize(f32 size) const { return size; }

    bool m_bActive = true;
    bool m_bMaxDistanceEnabled = false;
    f32 m_fMaxDistance = 0.0f;
};

class qI3dParticleRenderer : public qIRsRuntime
{
    Q_META_CLASS(qI3dParticleRenderer, 0x04BF487Fu)

public:
    virtual void Update(const qSParticleUpdateContext&, const qSTime&) {}
    virtual void Reset(bool) {}
    // Draws the holder's particles for the view being collected; true when it handed the view
    // something.
    virtual bool Collect(qIRenderCollector&, qCPartHolder3dObject&) { return false; }

    // Takes the active flag and the culling distance (FLT_MAX when culling is off).
    void _ApplySettings(qIRsSettings* settings) override;

    f32 m_fMaxDistance = 3.4028235e38f;
    bool m_bEnabled = true;
    // Set by the effect before each update: the renderer may merge into the view's shared tanks.
    bool m_bBatchable = true;
};
