// The particle component: a game object's particle effect description and, while its owner is
// in a scene, a live effect on a graph node of its own under the scene's root. Nothing starts it
// by itself: it plays on request, or once through "Emit one" in the tools.
#pragma once

#include "effects/particles/ParticleEffect.h"
#include "game_objects/GoComponent.h"

class qCBasic3dGraphNode;

class qCGoCptParticleEffect : public qCGoComponent
{
    Q_META_CLASS(qCGoCptParticleEffect, 0x05D13E0Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCGoCptParticleEffect() = default;
    qCGoCptParticleEffect(const qCGoCptParticleEffect&) = delete;
    qCGoCptParticleEffect& operator=(const qCGoCptParticleEffect&) = delete;
    ~qCGoCptParticleEffect() override;

    // The component part; files of minor 0 hold a bool and a float before the settings.
    bool Serialize(qISerializer& s) override;
    // Builds the node under the scene's root and the effect on it (not emitting, not registered).
    void OnEnterScene() override;
    // Detaches and destroys the effect and the node.
    void OnExitScene() override;
    // The effect's editor drawing (emitters, effectors, renderers) while it exists.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // Places the effect at the owner and starts it once (start burst and one emission pass).
    void UiTestEmitOneFrame();
    // Emission on, registration (with pre-warm), then a start.
    void Play();
    void StopEmitting();
    // Emission off, then every runtime reset (the particles live out their lives).
    void StopAndReset();
    // The effect takes the settings again, its pools synchronised.
    void ApplySettings();
    // The emitters' world bounds; inverted without an effect.
    void GetBounds(qCBox3& out) const;
    // Node position and rotation from m.
    void SetTransform(const qCMatrix4& m);
    void Enable(bool enabled);

    qC3dParticleEffect* GetEffect() const { return m_pEffect; }
    qCBasic3dGraphNode* GetNode() const { return m_pNode; }

    static void _RegisterMembers(qIMetaClass* meta);

    qC3dParticleEffectSetting m_oParticleSetting;

private:
    void SyncPools();
    qSTime SceneTime() const;

    qCBasic3dGraphNode* m_pNode = nullptr;
    qC3dParticleEffect* m_pEffect = nullptr;
};
