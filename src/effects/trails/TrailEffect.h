// A trail effect leaves ribbons behind moving points (a sword swing, a projectile): its settings
// hold emitters (where trails start and how their heads move), effectors (what happens to every
// point each frame) and renderers (how trails are drawn); the runtime keeps one runtime of each
// in pools that follow those lists, and a trail object that stores the trails and hangs in the
// scene graph. A playing effect is simulated once a frame by its scene graph's trail-effect step.
#pragma once

#include "effects/trails/TrailSettingsGroups.h"
#include "meta/EnumMetaClass.h"

// Where points live: "World" (the trail object under the scene graph's root, emitter positions
// through the attach node's world matrix) or "Local" (under the attach node itself).
enum qS3dTrailEffectSimulationSpace : u32
{
    TrailSpace_World = 0,
    TrailSpace_Local = 1,
};
Q_META_ENUM(qS3dTrailEffectSimulationSpace, 0x114F6958u)

class qC3dTrailEffect;
class qCImRenderer;

// The debug-draw option bit that draws whatever the "Fx" flag says.
inline constexpr u32 kTrailDebugDrawForced = 2u;
// Debug drawing of effects is on: forced by the options, or the "Fx" flag registered and on.
bool TrailDebugDrawWanted(u32 options);

class qC3dTrailEffectSetting : public qIRsSettings
{
    Q_META_CLASS(qC3dTrailEffectSetting, 0x114F696Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // Effectors, emitters, space, seed; a dropped resource reference (1.0 and 1.1), the speed
    // thresholds (from 1.1), the renderers (from 1.2).
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    // The effect follows these settings, its pools synchronised (effectors, emitters, renderers).
    void ApplyTo(qC3dTrailEffect& effect);
    // For the editor, when wanted: the effectors', then the emitters', then the renderers' entries.
    void DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, u32 options) const;
    // The emitters group's bounds.
    void ComputeBounds(const qCMatrix4& m, qCOBox3& out) const { m_oEmitters.ComputeBounds(m, out); }

    qCTrailEmittersSettings m_oEmitters;
    qCTrailModifiersSettings m_oEffectors;
    qCTrailRenderersSettings m_oRenderers;
    qS3dTrailEffectSimulationSpace m_eSimulationSpace = TrailSpace_World;
    // 0: the shared random states; otherwise every start reseeds the effect's own state.
    u32 m_uRandomSeed = 0;
    // x: an emitting emitter slower than this ends its trail; y: an idle one faster than this
    // begins one (units per second).
    qCVec2 m_v2SpeedThresholds{1.0f, 5.0f};
};

class qC3dTrailEffect : public qIRsRuntime
{
    Q_META_CLASS(qC3dTrailEffect, 0x114F695Du)

public:
    static constexpr i32 kStepPriority = 910;
    static constexpr u32 kStepTypeId = 0x115227B9u;

    qC3dTrailEffect();
    qC3dTrailEffect(const qC3dTrailEffect&) = delete;
    qC3dTrailEffect& operator=(const qC3dTrailEffect&) = delete;
    ~qC3dTrailEffect() override;

    // The trail object under the node ("Local") or its graph's root ("World").
    void Attach(qI3dGraphNode* node);
    // Unregisters, takes the trail object out and drops every trail.
    void Detach();
    // A trail for every active emitter, the effectors told, the renderers started; the effect
    // joins its scene graph's step when its trail object is in one.
    void Start();
    // Immediate: every trail dropped and the step left. Otherwise the heads are released and the
    // effect stops itself once every active emitter's countdown ran out.
    void Stop(bool immediate);
    void SetPaused(bool paused) { m_bPaused = paused; }
    void SetScene(qIGameScene* scene) { m_pScene = scene; }
    bool IsPlaying() const { return m_bRegistered; }
    bool IsPaused() const { return m_bPaused; }
    bool CanFinish() const;
    // When wanted, and the trail object hangs under a node with valid bounds: every active
    // emitter, effector and renderer, in that order, through the simulation matrix.
    void DebugDraw(qCImRenderer& renderer, u32 options);
    // Effectors, then emitters; false at the first false.
    bool Traverse(qIRsRuntimeTraverser& traverser) const;
    qCTRsRuntimePool<qI3dTrailEmitter>& GetEmitterPool() { return m_oEmitterPool; }
    const qC3dTrailEffectSetting* GetEffectSettings() const
    {
        return static_cast<const qC3dTrailEffectSetting*>(GetSettings());
    }

    // The step entry (a zero time step while paused).
    void _UpdateStep(const qSTime& time);
    void _Update(const qSTime& time);
    // Identity in "Local"; the attach node's world matrix, brought up to date, in "World".
    qCMatrix4 _GetSimulationMatrix() const;

    qCTrailGraphic3dObject m_oGraphic;
    qIGameScene* m_pScene = nullptr;
    qI3dGraphNode* m_pAttachNode = nullptr;
    bool m_bRegistered = false;
    bool m_bPaused = false;
    qCTRsRuntimePool<qI3dTrailEmitter> m_oEmitterPool;
    qCTRsRuntimePool<qI3dTrailEffector> m_oEffectorPool;
    qCTRsRuntimePool<qI3dTrailRenderer> m_oRendererPool;
    u32 m_uRandomState = 1;

protected:
    // Stops, detaches, synchronises the pools and attaches again.
    void _ApplySettings(qIRsSettings* settings) override;

private:
    void _BuildContext(qSTrailUpdateContext& context, const qCMatrix4& simulation);
    void _BeginEmitterTrail(qI3dTrailEmitter& emitter, const qSTrailUpdateContext& context);
    void _EndEmitterTrail(qI3dTrailEmitter& emitter);
    void _Register();
    void _Unregister();

    qCSceneGraph* m_pStepGraph = nullptr;
};
