// A particle renderer that draws no particle itself: it gives every live particle a trail. Each
// frame it matches the particles to emit points by particle id, moves each head to its particle,
// feeds the trail, and releases the trails of particles that died or vanished so that they fade
// out. The trails live in a trail object kept on the particle effect's node, aged by the scene
// graph's trail step and drawn through one simple trail renderer.
#pragma once

#include "effects/particles/ParticleRenderer.h"
#include "effects/trails/TrailGraphic3dObject.h"
#include "effects/trails/TrailRenderers.h"
#include "kernel/containers/Map.h"

class qC3dTrailParticleRendererSettings : public qI3dParticleRendererSetting
{
    Q_META_CLASS(qC3dTrailParticleRendererSettings, 0x07ED8831u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The base; a material (before 1.2) or the trail renderer settings (from 1.2); segment
    // length; three dropped floats (before 1.2); persistence; size factor (from 1.1).
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    // A particle moves this far before its trail fixes a new point.
    f32 m_fSegmentLengthMax = 1.0f;
    // Seconds every trail point lives.
    f32 m_fPersistence = 1.0f;
    // Trail width = particle size x size multiplier x this.
    f32 m_fSizeFactor = 1.0f;
    qC3dSimpleTrailRendererSetting m_oTrailSettings;
};

class qC3dTrailParticleRenderer : public qI3dParticleRenderer
{
    Q_META_CLASS(qC3dTrailParticleRenderer, 0x07ED882Du)

public:
    using EmitPoint = qCTrailGraphic3dObject::_qCEmitPoint;

    qC3dTrailParticleRenderer() = default;
    qC3dTrailParticleRenderer(const qC3dTrailParticleRenderer& other);
    ~qC3dTrailParticleRenderer() override;

    // New settings are applied; in every case the trail renderer is made again from them.
    void SetSettings(qIRsSettings* settings) override;
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;
    // With clear every trail is released (and fades); otherwise nothing.
    void Reset(bool clear) override;
    // Queues nothing (the trail object is drawn as an object of the scene graph) yet answers as
    // a renderer that took part, so the holder's listeners hear of it.
    bool Collect(qIRenderCollector&, qCPartHolder3dObject&) override { return true; }
    bool DrawsParticles() const override { return false; }
    // A sphere at every particle's trail head, then the strips, placed by the node.
    void DebugDraw(qCImRenderer& renderer, u32 view, const qI3dGraphNode* parent) override;
    void OnDisabled() override { _Detach(); }

    // Drops every trail and takes the trail object off its node.
    void _Detach();

    qCTrailParticleGraphic3dObject m_oGraphic;
    qCTMap<u32, EmitPoint*> m_oEmitPoints;
    qCTRsRuntimePool<qI3dTrailRenderer> m_oTrailRenderers;

private:
    void _TakeOffNode();
};
