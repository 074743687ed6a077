// The sub-effect particle renderer: draws nothing itself but runs a whole child particle effect at
// every particle slot. Each child follows its particle's place, frame and size, inherits its colour
// and velocity, and is stopped when its particle dies; children are pooled and rebound by particle
// id, or reused once their effect no longer runs.
#pragma once

#include "effects/particles/ParticleEffect.h"
#include "render/scenegraph/SceneGraph.h"

class qC3dSubParticleRendererSettings : public qI3dParticleRendererSetting
{
    Q_META_CLASS(qC3dSubParticleRendererSettings, 0x06D24163u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    // After the base: a dropped flag (minor 1 only), the child effect, the clear flag (from 3).
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    // What every child effect plays.
    qC3dParticleEffectSetting m_oSubEffect;
    // A dead particle's child drops its particles at once instead of letting them live out.
    bool m_bClearOnDeath = false;
};

// One child: its effect, the node carrying it (held by its owner, never deleted by the graph) and
// the id of the particle it follows (0: none).
class qCSubParticleEmitter
{
public:
    qCSubParticleEmitter() { m_oNode.SetHeldByOwner(true); }
    virtual ~qCSubParticleEmitter() = default;

    qC3dParticleEffect m_oEffect;
    qCBasic3dGraphNode m_oNode;
    u32 m_uParticleId = 0;
};

class qC3dSubParticleRenderer : public qI3dParticleRenderer
{
    Q_META_CLASS(qC3dSubParticleRenderer, 0x06D24166u)

public:
    qC3dSubParticleRenderer() = default;
    // The children belong to one renderer: a copy starts without any and builds its own.
    qC3dSubParticleRenderer(const qC3dSubParticleRenderer& other) : qI3dParticleRenderer(other) {}
    ~qC3dSubParticleRenderer() override { ReleaseChildren(); }

    // The base behaviour, then every child plays the new settings' child effect (none when null),
    // even when the pointer is unchanged.
    void SetSettings(qIRsSettings* settings) override;
    // Binds, places and runs a child for every slot; children beyond the slots stop emitting.
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;
    // Every running child draws.
    void DebugDraw(qCImRenderer& renderer, u32 view, const qI3dGraphNode* parent) override;
    void Reset(bool clear) override
    {
        if (clear)
            ReleaseChildren();
    }
    void OnDisabled() override { ReleaseChildren(); }
    // Nothing of its own to draw, yet the holder's listeners hear of every view.
    bool Collect(qIRenderCollector&, qCPartHolder3dObject&) override { return true; }
    bool DrawsParticles() const override { return false; }

    // Every child stopped, detached, off the graph and deleted.
    void ReleaseChildren();

    qCTVector<qCSubParticleEmitter*> m_vpChildren;
    // The scene the children's effectors read, from the last update.
    qCGameScene* m_pScene = nullptr;

private:
    // The child to use for p at slot, in place at that slot; null without a scene graph.
    qCSubParticleEmitter* _Bind(const qSParticle& p, u32 slot, qI3dGraphNode& holderNode);
};
