// Scheduled visual effects: a composite effect played on a timeline. The settings hold the named
// visual-effect entries and a template timeline whose blocs start and stop them; a running effect
// owns a copy of the timeline and one runtime per entry, sits on a scene-graph node and advances
// its timeline once a frame from its scene graph's step of priority 1000. The pool spawns and
// recycles effects for the VFX settings object.
#pragma once

#include "effects/framework/EffectSteps.h"
#include "effects/framework/VisualEffect.h"
#include "effects/scheduled/VfxCineBlocs.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameProbe.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/NodeList.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "platform/Types.h"

class qCBasic3dGraphNode;
class qCCheckReport;
class qCGameObject;
class qCScheduledVfx;
class qI3dGraphNode;
class qIGameScene;
class qIMetaClass;
struct qSGoDebugDrawParams;

// The default loop flag of new settings: false until the engine settings are read.
void SetScheduledVfxDefaultLoop(bool loop);
bool GetScheduledVfxDefaultLoop();

class qCScheduledVfxSettings : public qISerializable
{
    Q_META_CLASS(qCScheduledVfxSettings, 0x0052992Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCScheduledVfxSettings();
    qCScheduledVfxSettings(const qCScheduledVfxSettings&) = delete;
    qCScheduledVfxSettings& operator=(const qCScheduledVfxSettings&) = delete;

    // The entries, the timeline, then the loop flag (1.1 on) and the random range (1.2 on).
    bool Serialize(qISerializer& s) override;
    // Copies the timeline into effect, sets its loop flag (mode 0 or 1 overrides the settings'),
    // random range and base duration, and binds the copied blocs to it.
    void ApplyTo(qCScheduledVfx& effect, i32 loopMode) const;
    // A working example: a 1 s timeline whose one control bloc drives "Particle1".
    void InitDefault();
    // Pass 0 only: every bloc's and entry's own check, then a warning for each control bloc whose
    // name is missing from the entries.
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) const;
    // The index of the first entry of exactly that name; -1 for none or an empty name.
    i32 FindEntry(const qCTStringRef<qChar>& name) const;

    qCVisualEffectSettings m_oSetting;
    qCCinematic m_oCine;
    bool m_bLoop = false;
    f32 m_fRandBetweenLoop = 0.0f;

    static void _RegisterMembers(qIMetaClass* meta);
};

// Listed, while attached, in its scene's scheduled-effect context.
class qCScheduledVfx : public qIGameNamedEventReceiver, public qCTNodeListNode<qCScheduledVfx, 0>
{
    Q_META_CLASS(qCScheduledVfx, 0x03108492u)

public:
    enum ELoopMode : i32
    {
        Loop_Off = 0,
        Loop_On = 1,
        Loop_FromSettings = 2,
    };
    using FinishedListeners = qCDelegateList<void(qCScheduledVfx*)>;
    using NamedEventDelegate = qCTDelegate<void(const qCGameNamedEvent&)>;

    qCScheduledVfx();
    qCScheduledVfx(const qCScheduledVfx&) = delete;
    qCScheduledVfx& operator=(const qCScheduledVfx&) = delete;
    // An attached effect is detached first and a registered one leaves its step, so neither the
    // scene's list nor the step keeps a pointer to it.
    ~qCScheduledVfx() override;

    // Owner and scene go to the timeline (for its blocs), the scene to every runtime.
    void SetScene(qCGameObject* owner, qIGameScene* scene);
    // Attaches the runtimes to node and lists the effect in its scene's context. An effect that
    // is attached already is refused (logged).
    void Attach(qI3dGraphNode* node);
    // Off the scene's list, stopped at once, runtimes detached, timeline deactivated; the node
    // pointer stays.
    void Detach();
    // Nothing for the current settings; other ones are stored and, when not null, the effect
    // restarts with them (a registered effect plays again).
    void SetSettings(qCScheduledVfxSettings* settings);
    // SetSettings, then the runtimes follow the settings' entries and the settings are applied.
    void Setup(qCScheduledVfxSettings* settings, i32 loopMode);
    // The timeline from 0 (lengthened at random when a range is set); joins the step when the
    // effect has a node in a scene graph.
    void Start();
    // A playing effect stops, leaves the step and tells its listeners; the runtimes then stop
    // (immediate: at once).
    void Stop(bool immediate);
    void SetPlaying(bool play, bool immediate);
    bool IsPlaying() const { return m_oCine.GetPlayer().m_bIsPlaying; }
    // Playing, or a runtime still alive.
    bool IsAlive() const;
    void SetPaused(bool paused);
    bool IsPaused() const { return m_bPaused; }
    // Draws the runtimes with the caller's parameters when one of the first two requests is set,
    // or the third while playing.
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params);
    bool TraverseRuntimes(qIRsRuntimeTraverser& traverser) { return m_oRuntimes.TraverseEffects(traverser); }
    // The first runtime, in walk order, whose meta class is exactly meta, or null.
    qIRsRuntime* FindRuntimeByType(const qIMetaClass* meta);
    // Every bloc of the timeline gets the event (a stick-time bloc of its name lets the time go).
    void SendNamedEvent(const qCGameNamedEvent& event);
    // A stick-time bloc of exactly that name; with an empty name, any stick-time bloc.
    bool HasStickTimeBloc(const qCTStringRef<qChar>& name) const;
    // An event bloc whose event name is exactly name.
    bool HasEventBloc(const qCTStringRef<qChar>& name) const;
    // Forgets the settings and disposes of the runtimes.
    void ReleaseRuntimes();
    // The per-frame step: the node's matrix to the timeline, the timeline advanced; a timeline
    // that stopped takes the effect out of the step and tells the listeners once.
    void _UpdateCallback(const qSTime& time);

    // Calls the named-event delegate when it is set.
    void OnNamedEvent(const qCGameNamedEvent& event) override;

    void SetNamedEventDelegate(const NamedEventDelegate& delegate) { m_oNamedEvent = delegate; }
    FinishedListeners& GetFinishedListeners() { return m_oFinished; }
    qCScheduledVfxSettings* GetSettings() const { return m_pSettings; }
    // An end callback (user value ignored) that clears the effect's settings link.
    static void DetachSettingsCallback(void* user, qCScheduledVfx* effect);
    qI3dGraphNode* GetNode() const { return m_pNode; }
    qIGameScene* GetScene() const { return m_pScene; }
    bool IsAttached() const { return m_bAttached; }
    bool IsRegistered() const { return m_oStep.IsJoined(); }
    qCScheduler* GetUpdateScheduler() const { return m_oStep.GetScheduler(); }
    qCVisualEffectRtPool& GetRuntimes() { return m_oRuntimes; }
    const qCVisualEffectRtPool& GetRuntimes() const { return m_oRuntimes; }
    qCCinematic& GetCinematic() { return m_oCine; }
    const qCCinematic& GetCinematic() const { return m_oCine; }
    void* GetOwnerKey() const { return m_pOwnerKey; }
    void SetOwnerKey(void* key) { m_pOwnerKey = key; }

    bool m_bLoop = false;
    f32 m_fRandomRange = 0.0f;
    f32 m_fBaseDuration = 1.0f;

    using UpdateStep = qCTEffectUpdateStep<qCScheduledVfx, &qCScheduledVfx::_UpdateCallback,
                                           EffectSteps::kScheduledVfxPriority, EffectSteps::kScheduledVfxKey>;

private:
    void _RestartWithSettings(qCScheduledVfxSettings* settings);
    // Out of the step (when in it), then every finished listener once.
    void Finish();

    qCScheduledVfxSettings* m_pSettings = nullptr; // not owned
    qCTEffectStepSlot<UpdateStep> m_oStep;
    NamedEventDelegate m_oNamedEvent;
    FinishedListeners m_oFinished;
    qCVisualEffectRtPool m_oRuntimes;
    qCCinematic m_oCine;
    qI3dGraphNode* m_pNode = nullptr;
    qIGameScene* m_pScene = nullptr;
    qCGameObject* m_pOwner = nullptr;
    void* m_pOwnerKey = nullptr;
    bool m_bAttached = false;
    bool m_bPaused = false;
};

// Describes one spawn: where the effect's node goes and what its runtimes are given.
class qCScheduledVfxParam
{
    Q_META_VALUE_CLASS(qCScheduledVfxParam, 0x123FAB2Eu)

public:
    qCScheduledVfxParam(const qCVec3& position, const qCQuaternion& rotation, const qCVec3& scale)
        : m_rPosition(position), m_rRotation(rotation), m_rScale(scale)
    {
    }
    // Every field from the arguments; the transform is the identity.
    qCScheduledVfxParam(const qCVec3& position, const qCQuaternion& rotation, const qCVec3& scale, void* user,
                        qIRsRuntimeTraverser* visitor, const i32& loopMode)
        : m_rPosition(position), m_rRotation(rotation), m_rScale(scale), m_pUser(user), m_pVisitor(visitor),
          m_iLoopMode(loopMode)
    {
    }

    const qCVec3& m_rPosition;
    qCMatrix4 m_mTransform = qCMatrix4::Identity; // to every runtime
    const qCQuaternion& m_rRotation;
    const qCVec3& m_rScale;
    void* m_pUser = nullptr; // the caller's; not read
    qIRsRuntimeTraverser* m_pVisitor = nullptr;
    i32 m_iLoopMode = qCScheduledVfx::Loop_FromSettings;
};

// Takes each value that differs (marking the node dirty); with updateNow a node with a parent is
// brought up to date at once. Only basic nodes carry a local transform: others are left alone.
void PlaceScheduledVfxNode(qI3dGraphNode* node, const qCVec3& position, const qCQuaternion& rotation,
                           const qCVec3& scale, bool updateNow = true);

class qCScheduledVfxPool
{
    Q_META_CLASS(qCScheduledVfxPool, 0x0310ABA3u)

public:
    qCScheduledVfxPool() = default;
    qCScheduledVfxPool(const qCScheduledVfxPool&) = delete;
    qCScheduledVfxPool& operator=(const qCScheduledVfxPool&) = delete;
    virtual ~qCScheduledVfxPool() { ReleaseAll(); }

    void Bind(qCScheduledVfxSettings* settings, qCGameObject* owner, qIGameScene* scene, qI3dGraphNode* root);
    // Starts an effect at the param's place: the oldest finished one whose runtimes are all dead,
    // else a new one on a new node under the root. The owner key is cleared. Null without root.
    qCScheduledVfx* Spawn(const qCScheduledVfxParam& param);
    void StopAll(bool immediate);
    void StopAllOwnedBy(const void* ownerKey, bool immediate);
    // Each effect's runtimes drawn by its own rule (DebugDraw of the effect).
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params);
    // Destroys every effect, then every node.
    void ReleaseAll();
    // ReleaseAll, then forgets settings, root, owner and scene.
    void Reset();

    u32 GetEffectCount() const { return m_vpEffects.GetCount(); }
    qCScheduledVfx* GetEffect(u32 index) const { return m_vpEffects[index]; }
    u32 GetNodeCount() const { return m_vpNodes.GetCount(); }
    qCScheduledVfxSettings* GetSettings() const { return m_pSettings; }
    qI3dGraphNode* GetRootNode() const { return m_pRoot; }

private:
    qCScheduledVfxSettings* m_pSettings = nullptr;
    qI3dGraphNode* m_pRoot = nullptr;
    qCTVector<qCBasic3dGraphNode*> m_vpNodes;
    qCTVector<qCScheduledVfx*> m_vpEffects;
    qCGameObject* m_pOwner = nullptr;
    qIGameScene* m_pScene = nullptr;
};
