// The particle kind of visual effect: a composite effect's entry that holds a whole particle
// effect description and plays it through the visual-effect operations.
#pragma once

#include "effects/framework/VisualEffect.h"
#include "effects/particles/ParticleEffect.h"

class qCVisualEffectParticleSetting : public qIVisualEffectSetting
{
    Q_META_CLASS(qCVisualEffectParticleSetting, 0x081D3F06u)

public:
    // The name, then the embedded effect description.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    void DebugDraw(const qCMatrix4& transform, qCImRenderer& renderer, const qSGoDebugDrawParams& params) override
    {
        m_oEffectSetting.DebugDraw(transform, renderer, EffectDebugOptions(params));
    }
    // The union of every emitter's shape box at transform (one emitter: its own box); an empty box
    // without emitters.
    void ComputeBounds(const qCMatrix4& transform, qCOBox3& out) const override;
    void CreateDefaultContent() { m_oEffectSetting.CreateDefaultContent(); }

    qC3dParticleEffectSetting m_oEffectSetting;

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCVisualEffectParticle : public qIVisualEffect
{
    Q_META_CLASS(qCVisualEffectParticle, 0x081D3F7Bu)

public:
    qCVisualEffectParticle() = default;
    qCVisualEffectParticle(const qCVisualEffectParticle&) = delete;

    void Attach(qI3dGraphNode* node) override { m_oEffect.Attach(node); }
    void Detach() override { m_oEffect.Detach(); }
    // Emission on (when off), then a start: a new burst, the update step joined.
    void Start(const qSTime& time) override;
    // Pausing stops emission, keeping the particles, and freezes them; resuming restores the
    // emission of before the pause.
    void SetPaused(bool paused) override;
    void Stop(bool immediate) override { m_oEffect.Stop(immediate); }
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params) override
    {
        m_oEffect.DebugDraw(renderer, EffectDebugOptions(params));
    }
    // The scene goes to the effectors' update context too.
    void SetScene(qIGameScene* scene) override;
    void SetTransform(const qCMatrix4& transform) override { m_oEffect.m_mTransform = transform; }
    // This effect, then the particle effect's runtimes.
    bool Traverse(qIRsRuntimeTraverser& traverser) override;
    // Until the last particle died after a stop.
    bool IsAlive() const override { return m_oEffect.IsRegistered(); }

    qC3dParticleEffect& GetEffect() { return m_oEffect; }

    static void _RegisterMembers(qIMetaClass* meta);

protected:
    void _ApplySettings(qIRsSettings* settings) override;
    void _ReleaseSettings() override { m_oEffect.SetSettings(nullptr); }

private:
    qC3dParticleEffect m_oEffect;
    bool m_bEmittingBeforePause = false;
};
