// A particle effect: its settings (emitters, effectors and renderers, plus the effect-wide options)
// and the runtime that owns a particle holder, hangs it into the scene graph and runs the
// emission and simulation once per frame from the scene graph's particle step.
#pragma once

#include "effects/PartHolder3dObject.h"
#include "effects/ParticleEffector.h"
#include "effects/framework/RsSettingsGroup.h"
#include "effects/particles/ParticleEmitter.h"
#include "effects/particles/ParticleRenderer.h"
#include "meta/EnumMetaClass.h"

class qCGameScene;
class qCOBox3;
class qCImRenderer;
class qI3dGraphNode;
class qCSceneGraph;
class qC3dParticleEffect;

class qCParticleEmittersSettings : public qCTRsSettingsGroup<qI3dParticleEmitterSetting>
{
    Q_META_CLASS(qCParticleEmittersSettings, 0x04BCC42Bu)
};

class qCParticleModifiersSettings : public qCTRsSettingsGroup<qI3dParticleEffectorSetting>
{
    Q_META_CLASS(qCParticleModifiersSettings, 0x04BC3640u)
};

class qCParticleRenderersSettings : public qCTRsSettingsGroup<qI3dParticleRendererSetting>
{
    Q_META_CLASS(qCParticleRenderersSettings, 0x04BF47AAu)
};

enum qS3dParticleEffectSimulationSpace : u32
{
    ParticleSpace_World = 0,
    ParticleSpace_Local = 1,
    ParticleSpace_Count
};
// Value ids 0x10909D2D + value.
Q_META_ENUM(qS3dParticleEffectSimulationSpace, 0x10909D2Cu)

class qC3dParticleEffectSetting : public qIRsSettings
{
    Q_META_CLASS(qC3dParticleEffectSetting, 0x04DD72FDu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;

    qC3dParticleEffectSetting() = default;
    qC3dParticleEffectSetting(const qC3dParticleEffectSetting&) = delete;
    qC3dParticleEffectSetting& operator=(const qC3dParticleEffectSetting&) = delete;

    // Effectors, emitters, renderers, then the options each version holds.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    // The emitters' largest size, passed through every effector and renderer.
    f32 GetMaxParticleSize() const;
    // One emitter: its own answer. Several: each emitter's box at the identity, carried by m and
    // united, with the identity beside it.
    void GetBounds(const qCMatrix4& m, qCOBox3& out) const;
    // The editor's drawing of every emitter's and renderer's settings at transform m.
    void DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, u32 view) const;
    // A new effect's content: one general emitter and one billboard renderer drawing with the
    // default particle material (resolved at once).
    void CreateDefaultContent();
    // Hands these settings to effect and matches its pools to the groups even when effect already
    // had them (entries added or removed since reach the runtimes).
    void ApplyTo(qC3dParticleEffect& effect);

    qCParticleEmittersSettings m_oEmitters;
    qCParticleModifiersSettings m_oEffectors;
    qCParticleRenderersSettings m_oRenderers;
    bool m_bPreWarm = false;
    bool m_bBatchable = true;
    u32 m_eSimulationSpace = ParticleSpace_Local;
    u32 m_uRandomSeed = 0;
};

class qC3dParticleEffect : public qIRsRuntime
{
    Q_META_CLASS(qC3dParticleEffect, 0x04DD7318u)

public:
    static constexpr i32 kStepPriority = 800;
    static constexpr u32 kStepTypeId = 0x0EF14149u;
    static constexpr f32 kPreWarmStep = 1.0f / 15.0f;

    qC3dParticleEffect();
    qC3dParticleEffect(const qC3dParticleEffect&) = delete;
    qC3dParticleEffect& operator=(const qC3dParticleEffect&) = delete;
    // Owners detach first; a registered effect leaves its step here all the same.
    ~qC3dParticleEffect() override;

    // Seeds, emits every emitter's start burst, registers.
    virtual void Start(const qSTime& t);
    // One emission pass of every enabled emitter, then registration.
    virtual void EmitNow(const qSTime& t);
    // Ends continuous emission and resets every runtime; clear also empties the tank.
    virtual void Stop(bool clear);
    // Union of the enabled emitters' bounds in world space.
    virtual void GetBounds(qCBox3& out) const;

    void Attach(qI3dGraphNode* node);
    void Detach();
    void SetEmitting(bool on);
    void ResetAll(bool clear);
    void GetSimulationMatrix(qCMatrix4& out) const;
    // Effectors, then emitters, then renderers; false at the first false.
    bool ForEachRuntime(qIRsRuntimeTraverser& visitor) const;

    // The step entry: emission when emitting, then simulation (a zero time while paused).
    void _UpdateStep(const qSTime& t);

    // Nothing until the holder hangs in the scene graph; then every enabled emitter (with the
    // holder's parent node and the simulation matrix) and every enabled renderer.
    void DebugDraw(qCImRenderer& renderer, u32 view);

    bool IsPaused() const { return m_bPaused; }
    void SetPaused(bool paused) { m_bPaused = paused; }
    bool IsEmitting() const { return m_bEmitting; }
    bool IsRegistered() const { return m_bRegistered; }
    const qC3dParticleEffectSetting* GetEffectSettings() const
    {
        return static_cast<const qC3dParticleEffectSetting*>(GetSettings());
    }
    qCPartHolder3dObject& GetHolder() { return m_oHolder; }
    qCParticleTank& GetTank() { return *m_oHolder.GetTank(); }

    void* m_pUser = nullptr;
    qCGameScene* m_pScene = nullptr; // the scene effectors read (weather, physics, camera)
    qI3dGraphNode* m_pNode = nullptr;
    qCMatrix4 m_mTransform;
    qCColor m_oParentColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCVec3 m_v3ParentVelocity{0.0f, 0.0f, 0.0f};
    qCPartHolder3dObject m_oHolder;
    bool m_bPaused = false;
    bool m_bEmitting = false;
    bool m_bRegistered = false;
    qCTRsRuntimePool<qI3dParticleEmitter> m_oEmitterPool;
    qCTRsRuntimePool<qI3dParticleEffector> m_oEffectorPool;
    qCTRsRuntimePool<qI3dParticleRenderer> m_oRendererPool;
    u32 m_uSeed = 1;

protected:
    void _ApplySettings(qIRsSettings* settings) override;

private:
    void _EmitStep(const qSTime& time);
    void _EmitAll(const qSTime& time);
    void _Emit(const qSTime& time, bool all);
    void _InitNewParticles(const qCTVector<u32>& indices);
    void _Simulate(const qSTime& time);
    void _RegisterUpdate(const qSTime& time);
    void _UnregisterUpdate();
    void _PreWarm(const qSTime& time);
    void _RefreshHolderBox();
    void _BuildEmitContext(qSParticleEmitContext& context, const qSTime& time) const;
    // The effect's entry in its holder's list, held while attached: it does nothing.
    static void OnHolderDrew(void*, qCPartHolder3dObject&, qI3dParticleRenderer&) {}

    qCSceneGraph* m_pStepGraph = nullptr;
};

// The effect's effector, emitter and renderer pools matched once more to the groups of settings
// (entries added to or removed from settings the effect already holds).
void SyncParticlePools(const qC3dParticleEffectSetting& settings, qC3dParticleEffect& effect);
