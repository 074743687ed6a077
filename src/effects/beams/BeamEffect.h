// A beam effect arcs ribbons or tubes between the node it is attached to and a target transform
// (lightning, tethers, rays). Its settings hold emitters (which rebuild the beams each frame),
// effectors (which shade, fade and displace them) and renderers; the runtime keeps one runtime of
// each in pools that follow those lists and a graphic object that holds the beams in world space
// under the scene graph's root. A playing effect is updated once a frame by its scene graph's
// beam-effect step, after the particle effects.
#pragma once

#include "effects/BeamSettingsGroups.h"
#include "effects/framework/EffectSteps.h"
#include "maths/Matrix.h"

class qC3dBeamEffect;

class qC3dBeamEffectSetting : public qIRsSettings
{
    Q_META_CLASS(qC3dBeamEffectSetting, 0x1245EE6Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // Effectors, emitters, renderers, seed; three dropped floats after the seed in 1.0 files.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCBeamEmittersSettings m_oEmitters;
    qCBeamModifiersSettings m_oEffectors;
    qCBeamRenderersSettings m_oRenderers;
    // 0: the shared random states; otherwise every start reseeds the effect's own state.
    u32 m_uRandomSeed = 0;
};

class qC3dBeamEffect : public qIRsRuntime
{
    Q_META_CLASS(qC3dBeamEffect, 0x1245ED51u)

public:
    qC3dBeamEffect();
    qC3dBeamEffect(const qC3dBeamEffect&) = delete;
    qC3dBeamEffect& operator=(const qC3dBeamEffect&) = delete;
    ~qC3dBeamEffect() override;

    // The beams start at node; the graphic object hangs under its scene graph's root whatever
    // the node (the beams are built in world space). Nothing for a node outside a scene graph.
    void Attach(qI3dGraphNode* node);
    // Unregisters, takes the graphic object out and frees every beam.
    void Detach();
    // Seeds, starts every active emitter then every active effector, and joins the step.
    void Start();
    // Immediate (or without effectors): every beam freed and the step left. Otherwise the
    // effectors are asked to stop and the effect ends once every active one has finished.
    void Stop(bool immediate);
    void SetScene(qIGameScene* scene) { m_pScene = scene; }
    void SetTransform(const qCMatrix4& target) { m_mTarget = target; }
    void SetPaused(bool paused) { m_bPaused = paused; }
    bool IsPlaying() const { return m_oStep.IsJoined(); }
    bool IsPaused() const { return m_bPaused; }
    // Effectors, then emitters; false at the first false.
    bool Traverse(qIRsRuntimeTraverser& traverser) const;
    // Every active emitter, effector and renderer draws its shapes; without force only when the
    // "Fx" debug-draw flag is on. Nothing while detached or without bounds.
    void DebugDraw(qCImRenderer& renderer, u32 options);
    const qC3dBeamEffectSetting* GetEffectSettings() const
    {
        return static_cast<const qC3dBeamEffectSetting*>(GetSettings());
    }

    // The step entry (a zero time step while paused).
    void _UpdateStep(const qSTime& time);

    // The option bit that draws without the "Fx" flag.
    static constexpr u32 kDebugDrawForced = 0x2u;
    static constexpr u32 kFxDebugDrawFlagId = 0x10A0DA99u;

    qCBeamGraphic3dObject m_oGraphic;
    qIGameScene* m_pScene = nullptr;
    qI3dGraphNode* m_pAttachNode = nullptr;
    qCMatrix4 m_mTarget = qCMatrix4::Identity;
    bool m_bPaused = false;
    qCTRsRuntimePool<qI3dBeamEmitter> m_oEmitterPool;
    qCTRsRuntimePool<qI3dBeamEffector> m_oEffectorPool;
    qCTRsRuntimePool<qI3dBeamRenderer> m_oRendererPool;
    u32 m_uRandomState = 1;

protected:
    // Stops, detaches, synchronises the pools (effectors, emitters, renderers), then attaches and
    // starts again as before.
    void _ApplySettings(qIRsSettings* settings) override;

private:
    void _Update(const qSTime& time);
    // A copy of the attach node's world transform, brought up to date.
    qCMatrix4 _GetStartTransform() const;
    void _Register();

    using UpdateStep = qCTEffectUpdateStep<qC3dBeamEffect, &qC3dBeamEffect::_UpdateStep,
                                           EffectSteps::kBeamEffectPriority, EffectSteps::kBeamEffectKey>;
    qCTEffectStepSlot<UpdateStep> m_oStep;
};
