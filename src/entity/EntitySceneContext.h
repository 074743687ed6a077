// The scene context that makes entities run in a game scene: it owns the five entity update phases
// and runs them from five call steps in the scene's step lists, flushing the scene's deferred call
// queue after every run, makes entities for entity settings, computes the scene's time scale from
// the time-scale modifiers, keeps the object flags the current performance profile enables and
// hands named events to its listeners. It also lists the scene's spawners (and owns one for
// entities made by code), releases despawned entities only at the end of the last and unscaled
// phases, and spreads the enabling and disabling of entity sectors over frames within the
// profile's entity budget. A scene has at most one; GetEntitySceneContext finds it.
#pragma once

#include "app/Scheduler.h"
#include "entity/EntitySceneHost.h"
#include "entity/EntityUpdatePhases.h"
#include "entity/ModifiersHolder.h"
#include "entity/Spawner.h"
#include "game_framework/GameProbe.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/TurnList.h"
#include "kernel/containers/Vector.h"

class qCEntity;
class qCEntitySectorGo;
class qCEntitySettings;
class qCEntitySpawnerGo;
class qCGameScene;
class qCImRenderer;
struct qSImDrawParams;
class qCMessageQueue;

class qCEntitySceneContext : public qIGameSceneContext, public qIEntitySceneHost
{
    Q_META_CLASS(qCEntitySceneContext, 0x0E8BB363u)

public:
    using SceneListeners = qCDelegateList<void(qCEntitySceneContext*)>;
    using NamedEventListeners = qCGameNamedEventQueue::Listeners;
    // Called with the new number of sector passes in progress.
    using SectorPassListeners = qCDelegateList<void(u32)>;
    using EntityVisitor = qCTDelegate<void(qCEntity*)>;

    static constexpr i32 kPreUpdatePriority = 7000;
    static constexpr i32 kStepPriority = 6000;
    static constexpr i32 kPostUpdatePriority = -3000;
    static constexpr i32 kLastPriority = -9000;
    static constexpr i32 kUnscaledPriority = 500;
    static constexpr i32 kTimeScaleModifierPriority = 400;
    static constexpr u32 kAgingPerFrame = 16;
    static constexpr u32 kAgingAgeLimit = 3;
    // The turn list out of a scene: every node, turns kept up to 1001 rotations.
    static constexpr u32 kTurnLimitOutOfScene = 1000;

    qCEntitySceneContext();
    ~qCEntitySceneContext() override;

    // Adds the five phase steps to the scene's lists, takes the scene's deferred call queue and
    // listens to performance-profile changes; Detach undoes it all.
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;
    void OnSceneStart() override;
    void OnSceneStarted() override;
    void OnSceneStop() override;
    void OnSceneStopped() override;

    // Visits every entity the context spawner spawned.
    virtual void ForEachContextEntity(const EntityVisitor& visit);
    // A new entity for the settings, run by this context (the entity settings' spawnable). The
    // caller owns it and calls its OnCreated; it must go before the context.
    virtual qCEntity* CreateEntity(qCEntitySettings* settings);

    // Spawners of the scene: listed at the end; their deferred despawns are released at the end of
    // the last and unscaled phases. A spawner removed with despawns pending releases them at once.
    void AddSpawner(qCSpawner* spawner);
    void RemoveSpawner(qCSpawner* spawner);
    qCSpawner& GetContextSpawner() { return m_oContextSpawner; }
    const qCSpawner::ContextList& GetSpawners() const { return m_lSpawners; }
    const qCTVector<qCSpawner*>& GetSpawnersWithPendingReleases() const { return m_vpPendingReleases; }

    // Sectorization: while suspended every spawner of every sector runs, whatever its sector.
    void SetSectorizationRequest(bool suspend);
    // On a change, every sector's spawners are enabled (inactive, or sector enabled) or disabled.
    void ApplySectorization(bool active);
    bool IsSectorizationSuspended() const { return m_bSectorizationSuspended; }
    bool IsSectorizationActive() const { return m_bSectorizationActive; }

    // Sectors of the scene and their progressive passes.
    void AddSector(qCEntitySectorGo* sector);
    void RemoveSector(qCEntitySectorGo* sector);
    // A sector joins (begin) or leaves (end) the sectors being enabled or disabled; the pass count
    // follows and its listeners are told.
    void BeginSectorPass(qCEntitySectorGo* sector, bool enabling);
    void EndSectorPass(qCEntitySectorGo* sector, bool enabling);
    u32 GetSectorPassCount() const { return m_uSectorPasses; }
    SectorPassListeners& GetSectorPassListeners() { return m_oSectorPassListeners; }
    qCEntitySectorGo* GetCurrentSector() const { return m_pCurrentSector; }
    const qCTVector<qCEntitySectorGo*>& GetSectorsBeingEnabled() const { return m_vpSectorsEnabling; }
    const qCTVector<qCEntitySectorGo*>& GetSectorsBeingDisabled() const { return m_vpSectorsDisabling; }
    u32 GetSectorCount() const { return m_lSectors.GetCount(); }
    const qCTNodeList<qCEntitySectorGo>& GetSectors() const { return m_lSectors; }
    // Entities the sector passes may handle per frame in the current performance profile.
    static u32 GetSectorEntityBudget();

    // Spawner objects of the scene that belong to no sector and are not allowed to (in scene order).
    void CollectOrphanSpawners(qCTVector<qCEntitySpawnerGo*>& out) const;
    // Writes one line per orphan spawner into a text file of the output folder; false when the
    // file could not be written.
    bool ReportOrphanSpawners();
    // Hands every orphan to the attached editor behaviour as the new selection; false without one.
    bool SelectOrphanSpawners() const;
    // Selects the orphan after the first selected one; false without a behaviour or when there is
    // none to select (no orphan selected, or the last one).
    bool SelectNextOrphanSpawner() const;
    // Every orphan's debug box, grown by 0.25, drawn in a pale red copy of params, then with params.
    void DrawOrphanSpawners(qCImRenderer& renderer, const qSImDrawParams& params) const;

    // qIEntitySceneHost
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) override { return &m_oPhases.GetScheduler(phase); }
    // The scene's scaled time; 0 while detached.
    f32 GetSceneTime() const override;
    f32 GetUnscaledSceneTime() const override;
    qCEntityModifiersHolder* GetTimeScaleHolder() override { return &m_oTimeScaleModifiers; }
    // Dropped while detached: there is no queue to flush.
    void QueueDeferredCall(const DeferredCall& call) override;
    void RemoveDeferredCalls(const void* object) override;
    void OnEntitySpawnStateChanged(qCEntity* entity, bool entered) override;

    // Bit n set when object flag n is enabled in the current performance profile; all 64 when no
    // flag asks for per-profile activation.
    u64 GetEnabledFlags() const { return m_uEnabledFlags; }
    void UpdateEnabledFlags();

    // Queues the event and, unless a dispatch runs, hands every waiting event to the listeners.
    void PostNamedEvent(const qCGameNamedEvent& event);
    NamedEventListeners& GetNamedEventListeners() { return m_oNamedEventListeners; }

    SceneListeners& GetSceneStartListeners() { return m_oSceneStartListeners; }
    SceneListeners& GetSceneStartedListeners() { return m_oSceneStartedListeners; }
    SceneListeners& GetSceneStopListeners() { return m_oSceneStopListeners; }
    SceneListeners& GetSceneStoppedListeners() { return m_oSceneStoppedListeners; }

    qCEntityModifiersHolder& GetTimeScaleModifiers() { return m_oTimeScaleModifiers; }
    qCEntityUpdatePhases& GetPhases() { return m_oPhases; }
    // Shares the per-frame work of its clients: 16 turns a frame, at most 4 in a row, in a scene;
    // rotated once per frame and emptied when the context leaves its scene.
    qCTurnList& GetTurnList() { return m_oTurnList; }
    // The Game section's animation switch and batch size, copied at scene start.
    bool IsAnimationThreading() const override { return m_bAnimationThreading; }
    i32 GetAnimationSplitThreshold() const override { return m_iAnimationSplitThreshold; }
    qCMessageQueue* GetMessageQueue() const { return m_pMessageQueue; }

    // Told by the performance profiles.
    static void OnPerformanceProfileChanged(void* context, u32 profile);

private:
    // The five call steps.
    void _PreUpdate(const qSTime& time);
    void _StepUpdate(const qSTime& time);
    void _PostUpdate(const qSTime& time);
    void _LastUpdate(const qSTime& time);
    void _UnscaledUpdate(const qSTime& time);
    void _Flush();
    // The product of every time-scale modifier, permanent ones first, written to the scene.
    void _UpdateTimeScale();

    // Where the spawner and sector work plugs in.
    void _RunSectorPasses();
    void _ReleasePendingDespawns();
    void _AttachContextSpawner();
    void _StartContextSpawner();
    void _StopContextSpawner();
    void _DetachContextSpawner();
    void _CountSectorEntity(qCEntity* entity, bool entered);
    // A spawner's spawnable asked for a deferred despawn.
    void _OnPendingDespawn(qCSpawnable* spawnable);
    void _SetSectorPassCount(u32 count);

    qCGameScene* m_pGameScene = nullptr;
    qCMessageQueue* m_pMessageQueue = nullptr;
    qCEntityModifiersHolder m_oTimeScaleModifiers;
    qCCallScheduleStep m_aoSteps[EntityPhase_Count];
    qCEntityUpdatePhases m_oPhases;
    SceneListeners m_oSceneStartListeners;
    SceneListeners m_oSceneStartedListeners;
    SceneListeners m_oSceneStopListeners;
    SceneListeners m_oSceneStoppedListeners;
    qCTurnList m_oTurnList{0, kTurnLimitOutOfScene};
    NamedEventListeners m_oNamedEventListeners;
    qCGameNamedEventQueue m_oNamedEvents;
    bool m_bAnimationThreading = false;
    i32 m_iAnimationSplitThreshold = kDefaultAnimationSplitThreshold;
    u64 m_uEnabledFlags = 0;
    bool m_bProfileListener = false;
    qCSpawner m_oContextSpawner;
    qCSpawner::ContextList m_lSpawners;
    qCTVector<qCSpawner*> m_vpPendingReleases;
    qCTNodeList<qCEntitySectorGo> m_lSectors;
    u32 m_uSectorPasses = 0;
    SectorPassListeners m_oSectorPassListeners;
    qCEntitySectorGo* m_pCurrentSector = nullptr;
    qCTVector<qCEntitySectorGo*> m_vpSectorsEnabling;
    qCTVector<qCEntitySectorGo*> m_vpSectorsDisabling;
    bool m_bSectorizationSuspended = false;
    bool m_bSectorizationActive = true;
    // The step phase dropped time in this scene: reported once.
    bool m_bStepTimeDropReported = false;
};

// The scene's entity scene context (found by exact class); null without one.
qCEntitySceneContext* GetEntitySceneContext(const qIGameScene* scene);
