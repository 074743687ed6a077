/*
 * Runs the entities of one scene. Attach puts one step per entity phase into the scene's scaled or
 * unscaled scheduler, and each step runs its phase with the deferred-call queue flushed through
 * _Flush, then does its own follow-up work such as sector passes, pending despawns or the time
 * scale. Spawners and sectors register themselves here, and the context keeps raw pointers to
 * them, so they must be removed before they die. Detach takes the steps out again and despawns
 * what the context's own spawner made.
 */
#include "entity/EntitySceneContext.h"

#include "app/ApplicationSettings.h"
#include "maths/DebugDrawFlags.h"
#include "app/Flags.h"
#include "app/PerformanceProfile.h"
#include "entity/Entity.h"
#include "entity/EntityModifier.h"
#include "entity/EntitySectorGo.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameApplicationSettingsSection.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/EditorControlBehaviour.h"
#include "kernel/files/OutputFiles.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <limits>

namespace
{
void FillEntitySceneContext(qIMetaClass* meta)
{
    meta->SetLabel("Entity scene context"_qs);
}

// Where a phase is scheduled. Attach and Detach both read this table, so a step is unlinked from
// the same list it was added to.
struct SPhaseStep
{
    // Given to the step once, in the constructor, before Attach links it.
    i32 m_iPriority;
    // True for the scene's scaled steps, false for the unscaled ones.
    bool m_bScaled;
};
// Indexed by EEntityPhase.
constexpr SPhaseStep kPhaseSteps[EntityPhase_Count] = {
    {qCEntitySceneContext::kPreUpdatePriority, true},
    {qCEntitySceneContext::kStepPriority, true},
    {qCEntitySceneContext::kPostUpdatePriority, true},
    {qCEntitySceneContext::kLastPriority, true},
    {qCEntitySceneContext::kUnscaledPriority, false},
};
} // namespace

Q_META_CLASS_REGISTER(qCEntitySceneContext, qIGameSceneContext, MetaClassOption_NoCopy, &FillEntitySceneContext)

// ---------------------------------------------------------------------------------------------
// Context

qCEntitySceneContext::qCEntitySceneContext()
{
    // Each step is bound to this object's address, so the context must stay where it was
    // constructed while its steps are linked.
    m_aoSteps[EntityPhase_PreUpdate].BindMember<&qCEntitySceneContext::_PreUpdate>(this);
    m_aoSteps[EntityPhase_Step].BindMember<&qCEntitySceneContext::_StepUpdate>(this);
    m_aoSteps[EntityPhase_PostUpdate].BindMember<&qCEntitySceneContext::_PostUpdate>(this);
    m_aoSteps[EntityPhase_Last].BindMember<&qCEntitySceneContext::_LastUpdate>(this);
    m_aoSteps[EntityPhase_Unscaled].BindMember<&qCEntitySceneContext::_UnscaledUpdate>(this);
    for (u32 phase = 0; phase < EntityPhase_Count; ++phase)
        m_aoSteps[phase].SetPriority(kPhaseSteps[phase].m_iPriority);
}

qCEntitySceneContext::~qCEntitySceneContext()
{
    // Still set when the context is destroyed without Detach; the listener is registered with a
    // raw this and would otherwise outlive it.
    if (m_bProfileListener)
        RemovePerformanceProfileListener(this, &qCEntitySceneContext::OnPerformanceProfileChanged);
    m_oTimeScaleModifiers.Clear();
    // Spawners and sectors outliving the context must not call back into it.
    while (!m_lSpawners.IsEmpty())
        RemoveSpawner(m_lSpawners.GetFirst());
    // RemoveSector unlinks the sector it is given, so the first entry changes each time and the
    // loop ends.
    while (!m_lSectors.IsEmpty())
        RemoveSector(m_lSectors.GetFirst());
    m_oContextSpawner.DespawnAll();
}

void qCEntitySceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    // Null for a scene of another class. The context still runs its phases then, but scene times
    // read 0, no time scale is set and no orphan spawners are found.
    m_pGameScene = dynamic_cast<qCGameScene*>(scene);
    m_pMessageQueue = scene ? &scene->GetCallQueue() : nullptr;
    // Allows the dropped-time warning once more for each attachment.
    m_bStepTimeDropReported = false;
    _AttachContextSpawner();
    m_oTurnList.SetBudget(kAgingPerFrame, kAgingAgeLimit);
    m_oTimeScaleModifiers.Setup("TimeScaleModifierTempModUpdate"_qs, scene ? &scene->GetUnscaledSteps() : nullptr,
                                kTimeScaleModifierPriority);
    qIDebugDrawFlags::RegisterOnce(qDebugDrawFlagId::EntitySector, "Entity sector"_qs,
                                   "Editor\\Icon\\icon_component.png"_qs);
    if (scene)
        for (u32 phase = 0; phase < EntityPhase_Count; ++phase)
        {
            qCScheduler& list = kPhaseSteps[phase].m_bScaled ? scene->GetScaledSteps() : scene->GetUnscaledSteps();
            list.AddStep(&m_aoSteps[phase]);
        }
    // Attaching again without a Detach between must not register the listener twice, since one
    // removal is all that follows.
    if (!m_bProfileListener)
    {
        AddPerformanceProfileListener(this, &qCEntitySceneContext::OnPerformanceProfileChanged);
        m_bProfileListener = true;
    }
}

void qCEntitySceneContext::Detach(qIGameScene* scene)
{
    if (m_bProfileListener)
    {
        RemovePerformanceProfileListener(this, &qCEntitySceneContext::OnPerformanceProfileChanged);
        m_bProfileListener = false;
    }
    if (scene)
        for (u32 phase = 0; phase < EntityPhase_Count; ++phase)
        {
            qCScheduler& list = kPhaseSteps[phase].m_bScaled ? scene->GetScaledSteps() : scene->GetUnscaledSteps();
            list.UnlinkStep(&m_aoSteps[phase]);
        }
    m_oTimeScaleModifiers.Clear();
    m_oTurnList.Clear();
    // Comes before the queue and scene pointers are cleared, so entities despawned here can still
    // have their deferred calls removed from the queue.
    _DetachContextSpawner();
    m_pMessageQueue = nullptr;
    m_pGameScene = nullptr;
    qIGameSceneContext::Detach(scene);
}

void qCEntitySceneContext::OnSceneStart()
{
    m_oSceneStartListeners.Invoke(this);
    // Without this section both animation settings keep their previous values. With it, a batch
    // size of 4294967295 is clamped to 2147483647 instead of turning negative in the cast.
    if (const auto* game = qGlApplicationSettings.FindSection<qCGameApplicationSettingsSection>())
    {
        m_bAnimationThreading = game->m_bMultithreadedAnimation;
        // The stored value is unsigned; a threshold past i32's range means "never split".
        m_iAnimationSplitThreshold =
            static_cast<i32>(std::min<u32>(game->m_uAnimationBatchSize, std::numeric_limits<i32>::max()));
    }
    _StartContextSpawner();
    // The flags are computed afresh at each start and again on every profile change.
    UpdateEnabledFlags();
}

void qCEntitySceneContext::OnSceneStarted()
{
    m_oSceneStartedListeners.Invoke(this);
}

void qCEntitySceneContext::OnSceneStop()
{
    m_oSceneStopListeners.Invoke(this);
}

void qCEntitySceneContext::OnSceneStopped()
{
    // The context's entities are despawned before the stopped listeners run.
    _StopContextSpawner();
    m_oSceneStoppedListeners.Invoke(this);
}

void qCEntitySceneContext::ForEachContextEntity(const EntityVisitor& visit)
{
    const qCSpawnable::SpawnerList& spawned = m_oContextSpawner.GetSpawned();
    for (qCSpawnable* spawnable = spawned.GetFirst(); spawnable != spawned.GetEnd();)
    {
        // The successor is read before the visit, because the visitor may despawn the entity it is
        // given and so unlink it. It must not despawn the next one in the list.
        qCSpawnable* next = qCSpawnable::SpawnerList::Next(spawnable);
        if (auto* entity = dynamic_cast<qCEntity*>(spawnable))
            visit(entity);
        spawnable = next;
    }
}

qCEntity* qCEntitySceneContext::CreateEntity(qCEntitySettings* settings)
{
    // Pooled by its settings: spawning and despawning move it between their lists.
    auto* entity = new qCEntity(settings, GetScene());
    entity->SetSceneHost(this);
    return entity;
}

f32 qCEntitySceneContext::GetSceneTime() const
{
    return m_pGameScene ? m_pGameScene->GetSceneTime().m_fTotal : 0.0f;
}

f32 qCEntitySceneContext::GetUnscaledSceneTime() const
{
    return m_pGameScene ? m_pGameScene->GetUnscaledTime().m_fTotal : 0.0f;
}

void qCEntitySceneContext::QueueDeferredCall(const DeferredCall& call)
{
    // Without a queue, that is before Attach, after Detach or with a null scene, the call is
    // dropped and not run.
    if (m_pMessageQueue)
        m_pMessageQueue->QueueDelegate(call);
}

void qCEntitySceneContext::RemoveDeferredCalls(const void* object)
{
    if (m_pMessageQueue)
        m_pMessageQueue->RemoveTarget(object);
}

void qCEntitySceneContext::OnEntitySpawnStateChanged(qCEntity* entity, bool entered)
{
    _CountSectorEntity(entity, entered);
}

// ---------------------------------------------------------------------------------------------
// Spawners and releases

void qCEntitySceneContext::_AttachContextSpawner()
{
    m_oContextSpawner.SetScene(GetScene());
}

void qCEntitySceneContext::_StartContextSpawner()
{
    // The context's own spawner is listed only from scene start until scene stop. Its scene is set
    // earlier, in Attach.
    AddSpawner(&m_oContextSpawner);
}

void qCEntitySceneContext::_StopContextSpawner()
{
    // Despawning precedes removal so that a despawn left pending is still reported to
    // _OnPendingDespawn, and RemoveSpawner then flushes it.
    m_oContextSpawner.DespawnAll();
    RemoveSpawner(&m_oContextSpawner);
}

void qCEntitySceneContext::_DetachContextSpawner()
{
    m_oContextSpawner.DespawnAll();
    m_oContextSpawner.SetScene(nullptr);
}

void qCEntitySceneContext::AddSpawner(qCSpawner* spawner)
{
    // A linked spawner is already registered. Going on would append it twice and connect the
    // listener a second time.
    if (!spawner || spawner->IsLinked())
        return;
    m_lSpawners.Append(spawner);
    spawner->GetPendingListeners().ConnectMember<&qCEntitySceneContext::_OnPendingDespawn>(this);
}

void qCEntitySceneContext::RemoveSpawner(qCSpawner* spawner)
{
    if (!spawner)
        return;
    if (spawner->IsLinked())
        qCSpawner::ContextList::Unlink(spawner);
    // The listener goes before the flush below, so despawns queued from here on no longer put this
    // spawner back on the pending list.
    spawner->GetPendingListeners().RemoveMember<&qCEntitySceneContext::_OnPendingDespawn>(this);
    // Nothing would release them later.
    if (m_vpPendingReleases.Remove(spawner))
        spawner->FlushPendingDespawns();
}

void qCEntitySceneContext::_OnPendingDespawn(qCSpawnable* spawnable)
{
    qCSpawner* spawner = spawnable ? spawnable->GetSpawner() : nullptr;
    // One entry per spawner is enough, as a single flush covers its pending despawns: three
    // reported by one spawner still give one entry.
    if (spawner && !m_vpPendingReleases.Contains(spawner))
        m_vpPendingReleases.Append(spawner);
}

void qCEntitySceneContext::_ReleasePendingDespawns()
{
    // A release may queue further despawns (of this or another spawner): they go in the same call.
    while (!m_vpPendingReleases.IsEmpty())
    {
        qCSpawner* spawner = m_vpPendingReleases[0];
        // The entry is taken out before the flush. If the flush queues another despawn on the same
        // spawner, _OnPendingDespawn can then append it again; with the entry still in place it
        // would be taken as already waiting and lost on removal.
        m_vpPendingReleases.RemoveAt(0);
        spawner->FlushPendingDespawns();
    }
}

// ---------------------------------------------------------------------------------------------
// Sectors

void qCEntitySceneContext::AddSector(qCEntitySectorGo* sector)
{
    // The qualified name asks the list node that m_lSectors uses. A sector already linked is left
    // where it is.
    if (sector && !sector->qCTNodeListNode<qCEntitySectorGo>::IsLinked())
        m_lSectors.Append(sector);
}

void qCEntitySceneContext::RemoveSector(qCEntitySectorGo* sector)
{
    if (!sector)
        return;
    if (sector->qCTNodeListNode<qCEntitySectorGo>::IsLinked())
        qCTNodeList<qCEntitySectorGo>::Unlink(sector);
    const bool enabling = m_vpSectorsEnabling.Remove(sector);
    const bool disabling = m_vpSectorsDisabling.Remove(sector);
    if (enabling || disabling)
        _SetSectorPassCount(m_uSectorPasses - 1);
    // A sector may be removed while its own pass runs; clearing the pointer keeps
    // _CountSectorEntity from reaching it afterwards.
    if (m_pCurrentSector == sector)
        m_pCurrentSector = nullptr;
}

void qCEntitySceneContext::_SetSectorPassCount(u32 count)
{
    // Stored before the listeners run, so one that reads the count back sees the new value.
    m_uSectorPasses = count;
    m_oSectorPassListeners.Invoke(count);
}

void qCEntitySceneContext::BeginSectorPass(qCEntitySectorGo* sector, bool enabling)
{
    qCTVector<qCEntitySectorGo*>& list = enabling ? m_vpSectorsEnabling : m_vpSectorsDisabling;
    // Beginning the same pass twice neither duplicates the sector nor raises the count.
    if (list.Contains(sector))
        return;
    list.Append(sector);
    _SetSectorPassCount(m_uSectorPasses + 1);
}

void qCEntitySceneContext::EndSectorPass(qCEntitySectorGo* sector, bool enabling)
{
    qCTVector<qCEntitySectorGo*>& list = enabling ? m_vpSectorsEnabling : m_vpSectorsDisabling;
    // The count drops only if the sector was really in the list, so ending a pass twice is
    // harmless to it.
    if (list.Remove(sector))
        _SetSectorPassCount(m_uSectorPasses - 1);
}

u32 qCEntitySceneContext::GetSectorEntityBudget()
{
    const auto* game = qGlApplicationSettings.FindSection<qCGameApplicationSettingsSection>();
    // With a budget of 0, which is also the result without the section, _RunSectorPasses does
    // nothing and sectors wait in their lists.
    return game ? game->m_oSectorEntityBudget.Get() : 0;
}

namespace
{
// The sector whose next spawner has the lowest (or highest) spawn order; the first on a tie.
qCEntitySectorGo* PickSector(const qCTVector<qCEntitySectorGo*>& sectors, bool lowest)
{
    qCEntitySectorGo* best = nullptr;
    i32 bestOrder = 0;
    for (qCEntitySectorGo* sector : sectors)
    {
        const i32 order = sector->NextSpawnOrder();
        // The test on best makes the first sector win whatever its order, so the initial 0 never
        // competes. For orders 5, 2, 2 the lowest pick is the second sector and the highest pick
        // is the first.
        if (!best || (lowest ? order < bestOrder : order > bestOrder))
        {
            best = sector;
            bestOrder = order;
        }
    }
    return best;
}
} // namespace

// Spends one budget per call on all sectors, enabling ones first. With a budget of 10, enabling
// sectors that process 10 entities leave nothing for the disabling ones until a later call.
void qCEntitySceneContext::_RunSectorPasses()
{
    // Signed and wider than the u32 it is read from, so a sector that processes more than it was
    // allowed makes the budget negative and ends the loop instead of wrapping around.
    i64 budget = GetSectorEntityBudget();
    for (const bool enabling : {true, false})
    {
        const qCTVector<qCEntitySectorGo*>& sectors = enabling ? m_vpSectorsEnabling : m_vpSectorsDisabling;
        // The list is held by reference, so a sector that ends its pass inside RunPass is gone at
        // the next test. RunPass must either process something or leave the list, or the loop
        // would not advance.
        while (budget > 0 && !sectors.IsEmpty())
        {
            // Picked again on every turn, since a sector's next spawn order can change as it
            // works. Enabling goes from the lowest order up, disabling from the highest down.
            qCEntitySectorGo* sector = PickSector(sectors, enabling);
            // Marks whose pass is running, so that entities spawned or despawned inside RunPass
            // are credited to this sector by _CountSectorEntity.
            m_pCurrentSector = sector;
            const u32 processed = sector->RunPass(static_cast<u32>(budget));
            m_pCurrentSector = nullptr;
            budget -= processed;
        }
    }
}

void qCEntitySceneContext::_CountSectorEntity(qCEntity*, bool entered)
{
    if (!m_pCurrentSector)
        return;
    // Only changes in the direction of the pass count. An entity that leaves while the sector is
    // activating, for instance, is not counted as progress.
    const qCEntitySectorGo::EState state = m_pCurrentSector->GetState();
    if ((entered && state == qCEntitySectorGo::State_Activating) ||
        (!entered && state == qCEntitySectorGo::State_Deactivating))
        m_pCurrentSector->CountProcessedEntity();
}

void qCEntitySceneContext::SetSectorizationRequest(bool suspend)
{
    // Compared with the last request, not with the current state: repeating a request does not
    // undo a direct call to ApplySectorization.
    if (suspend == m_bSectorizationSuspended)
        return;
    m_bSectorizationSuspended = suspend;
    ApplySectorization(!suspend);
}

void qCEntitySceneContext::ApplySectorization(bool active)
{
    if (active == m_bSectorizationActive)
        return;
    m_bSectorizationActive = active;
    // Turning sectorization off enables the spawners of every listed sector; turning it on makes
    // each follow its sector again. Spawners that belong to no listed sector are not touched.
    for (qCEntitySectorGo* sector = m_lSectors.GetFirst(); sector != m_lSectors.GetEnd();
         sector = qCTNodeList<qCEntitySectorGo>::Next(sector))
    {
        const qCEntitySectorGo::SpawnerList& spawners = sector->GetSpawners();
        for (qCEntitySpawnerGo* spawner = spawners.GetFirst(); spawner != spawners.GetEnd();
             spawner = qCEntitySectorGo::SpawnerList::Next(spawner))
            spawner->SetEnabled(!active || sector->IsEnabled());
    }
}

// ---------------------------------------------------------------------------------------------
// Orphan spawners

void qCEntitySceneContext::CollectOrphanSpawners(qCTVector<qCEntitySpawnerGo*>& out) const
{
    if (!m_pGameScene)
        return;
    const auto& objects = m_pGameScene->GetGameObjects();
    for (u32 i = 0; i < objects.GetCount(); ++i)
    {
        // Objects of other classes give null and are skipped. Matches are appended in scene order
        // and out is not cleared first, so callers pass an empty list.
        auto* spawner = dynamic_cast<qCEntitySpawnerGo*>(objects[i]);
        if (spawner && !spawner->m_bMayBeOutsideSectors && spawner->GetSectorPtr().IsUnset())
            out.Append(spawner);
    }
}

namespace
{
struct SOrphanReport
{
    const qCTVector<qCEntitySpawnerGo*>* m_pOrphans;
};

// Writes one line per orphan, such as: Name in level 'id'. The level part is left out when the
// spawner has no scene or level, or the level has no short id.
bool WriteOrphanReport(void* context, qCTString<qChar>& text)
{
    const auto& orphans = *static_cast<SOrphanReport*>(context)->m_pOrphans;
    for (qCEntitySpawnerGo* orphan : orphans)
    {
        qCTString<qChar> label;
        orphan->GetClassLabel(label);
        text.Append(label);
        qCTString<qChar> level;
        qCGameScene* scene = orphan->GetScene();
        if (scene && orphan->GetLevel() && scene->GetLevelSet().GetLevelShortId(orphan->GetLevel(), level))
        {
            text.Append(" in level '"_qs);
            text.Append(level);
            text.Append("'"_qs);
        }
        text.Append("\r\n"_qs);
    }
    return true;
}
} // namespace

bool qCEntitySceneContext::ReportOrphanSpawners()
{
    qCTVector<qCEntitySpawnerGo*> orphans;
    CollectOrphanSpawners(orphans);
    // The report and the list it points at live on this stack frame, so the writer's callback must
    // have finished before this method returns.
    SOrphanReport report{&orphans};
    qSTextFileWriter writer;
    writer.m_pContext = &report;
    writer.m_pfnCallback = &WriteOrphanReport;
    return WriteTimestampedTextFile("OrphanSwpaners"_qs, "OrphanSwpaners"_qs, writer, qSTextOutputOptions());
}

void qCEntitySceneContext::UpdateEnabledFlags()
{
    m_uEnabledFlags = ComputeActiveObjectFlags();
}

void qCEntitySceneContext::OnPerformanceProfileChanged(void* context, u32)
{
    // The context is the object registered in Attach. The second argument is ignored because the
    // flags are computed from scratch.
    static_cast<qCEntitySceneContext*>(context)->UpdateEnabledFlags();
}

void qCEntitySceneContext::PostNamedEvent(const qCGameNamedEvent& event)
{
    m_oNamedEvents.Post(event, m_oNamedEventListeners);
}

// ---------------------------------------------------------------------------------------------
// Phase steps

void qCEntitySceneContext::_Flush()
{
    if (m_pMessageQueue)
        m_pMessageQueue->Flush();
}

void qCEntitySceneContext::_PreUpdate(const qSTime& time)
{
    m_oPhases.Run(EntityPhase_PreUpdate, time, qCEntityUpdatePhases::Flush::FromMember<&qCEntitySceneContext::_Flush>(this));
}

void qCEntitySceneContext::_StepUpdate(const qSTime& time)
{
    // A false result means part of the frame's time was dropped. It is logged the first time only,
    // as a slow scene could otherwise fill the log frame after frame.
    if (m_oPhases.RunStepPhase(time, qCEntityUpdatePhases::Flush::FromMember<&qCEntitySceneContext::_Flush>(this)) ||
        m_bStepTimeDropReported)
        return;
    m_bStepTimeDropReported = true;
    const f32 scale = m_pGameScene ? m_pGameScene->GetTimeScale() : 1.0f;
    qLogWarn("Scene '%s': at time scale %g a frame of %g s is more than the entities can step at once (%u steps of "
             "%g s); the rest of the time is dropped (reported once)",
             m_pGameScene ? m_pGameScene->GetSceneName().CStr() : "", static_cast<f64>(scale),
             static_cast<f64>(time.m_fElapsed), qCEntityUpdatePhases::kMaxSubSteps,
             static_cast<f64>(qCEntityUpdatePhases::kMaxSubStep));
}

void qCEntitySceneContext::_PostUpdate(const qSTime& time)
{
    m_oPhases.Run(EntityPhase_PostUpdate, time, qCEntityUpdatePhases::Flush::FromMember<&qCEntitySceneContext::_Flush>(this));
    // Sector work follows the phase, so entities it spawns have not taken part in this run of the
    // phase.
    _RunSectorPasses();
}

void qCEntitySceneContext::_LastUpdate(const qSTime& time)
{
    m_oPhases.Run(EntityPhase_Last, time, qCEntityUpdatePhases::Flush::FromMember<&qCEntitySceneContext::_Flush>(this));
    // Released after the phase rather than during it, so spawnables are not destroyed under the
    // entities' last updates.
    _ReleasePendingDespawns();
    // The aging pass is the turn list's own rotation: an entry sent to the back in it can be aged
    // again by the same pass when it lands behind the entry being visited.
    m_oTurnList.RotateBudgeted();
}

void qCEntitySceneContext::_UnscaledUpdate(const qSTime& time)
{
    m_oPhases.Run(EntityPhase_Unscaled, time, qCEntityUpdatePhases::Flush::FromMember<&qCEntitySceneContext::_Flush>(this));
    // Despawns queued during the unscaled phase are released here and need not wait for the next
    // scaled step.
    _ReleasePendingDespawns();
    _UpdateTimeScale();
}

void qCEntitySceneContext::_UpdateTimeScale()
{
    // A fresh product each time starts at 1, so the scene returns to normal speed once the last
    // modifier is gone. Two modifiers of 0.5 give 0.25. The computer casts without a check, so
    // only float modifiers belong in this holder.
    qCEntityModifierFloatMulComputer product;
    m_oTimeScaleModifiers.Apply(product);
    if (m_pGameScene)
        m_pGameScene->SetTimeScale(product.m_fResult);
}

qCEntitySceneContext* GetEntitySceneContext(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCEntitySceneContext>(scene);
}

bool qCEntitySceneContext::SelectOrphanSpawners() const
{
    qIEditorControlBehaviour* behaviour = GetEditorControlBehaviour();
    if (!behaviour)
        return false;
    qCTVector<qCEntitySpawnerGo*> orphans;
    CollectOrphanSpawners(orphans);
    qCTVector<qCGameObject*> selection;
    for (qCEntitySpawnerGo* orphan : orphans)
        selection.Append(orphan);
    // The selection is replaced even when there are no orphans, which empties it. The result is
    // therefore false only without an editor behaviour.
    behaviour->SetSelection(selection);
    return true;
}

bool qCEntitySceneContext::SelectNextOrphanSpawner() const
{
    qIEditorControlBehaviour* behaviour = GetEditorControlBehaviour();
    if (!behaviour)
        return false;
    behaviour->BeginSelectionWalk();
    qCTVector<qCEntitySpawnerGo*> orphans;
    CollectOrphanSpawners(orphans);
    for (u32 i = 0; i < orphans.GetCount(); ++i)
    {
        // Continues from the first selected orphan in scene order. For orphans A, B, C, a selected
        // A leads to B, while a selected C, or no selected orphan at all, returns false and
        // selects nothing.
        if (!behaviour->IsSelected(orphans[i]))
            continue;
        if (i + 1 >= orphans.GetCount())
            return false;
        behaviour->Select(orphans[i + 1]);
        return true;
    }
    return false;
}

void qCEntitySceneContext::DrawOrphanSpawners(qCImRenderer& renderer, const qSImDrawParams& params) const
{
    qCTVector<qCEntitySpawnerGo*> orphans;
    CollectOrphanSpawners(orphans);
    // Added on both sides of each axis, so a box 1 unit wide is drawn 1.5 wide and stands clear of
    // the object's own bounds.
    const qCVec3 grow(0.25f, 0.25f, 0.25f);
    qSImDrawParams pale = params;
    pale.m_oColor = qCColor(1.0f, 0.5f, 0.5f, 0.5f);
    for (qCEntitySpawnerGo* orphan : orphans)
    {
        qCOBox3 box;
        orphan->GetDebugBox(box);
        qSImBoxDesc desc;
        desc.m_v3Min = box.m_b3Box.m_v3Min - grow;
        desc.m_v3Max = box.m_b3Box.m_v3Max + grow;
        // Drawn twice with the same extents, first in the fixed pale colour and then with the
        // caller's own parameters.
        renderer.DrawBox(desc, pale);
        renderer.DrawBox(desc, params);
    }
}
