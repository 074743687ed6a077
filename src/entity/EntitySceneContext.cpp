#include "entity/EntitySceneContext.h"

#include "app/ApplicationSettings.h"
#include "app/Flags.h"
#include "app/PerformanceProfile.h"
#include "entity/Entity.h"
#include "entity/EntityModifier.h"
#include "game_framework/GameApplicationSettingsSection.h"
#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <limits>

namespace
{
void FillEntitySceneContext(qIMetaClass* meta)
{
    meta->SetLabel("Entity scene context"_qs);
}

struct SPhaseStep
{
    i32 m_iPriority;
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
// Aging list

i32 qCEntityAgingList::Find(const void* object) const
{
    for (u32 i = 0; i < m_vEntries.GetCount(); ++i)
        if (m_vEntries[i].m_pObject == object)
            return static_cast<i32>(i);
    return -1;
}

bool qCEntityAgingList::Remove(void* object)
{
    const i32 index = Find(object);
    if (index < 0)
        return false;
    m_vEntries.RemoveAt(static_cast<u32>(index));
    return true;
}

bool qCEntityAgingList::RequestRenewal(void* object)
{
    const i32 index = Find(object);
    if (index < 0)
        return false;
    m_vEntries[static_cast<u32>(index)].m_bRenewRequested = true;
    return true;
}

// A lone entry only ages. Otherwise entries are visited from the front until the per-frame count
// has aged or the entry that was last when the pass began has been visited; renewed entries go to
// the back, behind that one, and do not count.
void qCEntityAgingList::Age()
{
    const u32 count = m_vEntries.GetCount();
    if (count == 0)
        return;
    if (count == 1)
    {
        ++m_vEntries[0].m_uAge;
        m_vEntries[0].m_bAged = true;
        return;
    }
    const u32 limit = std::min(count, m_uPerFrame);
    u32 aged = 0;
    u32 index = 0;
    for (u32 visited = 0; visited < count && aged < limit; ++visited)
    {
        SEntry& entry = m_vEntries[index];
        if (entry.m_uAge > m_uAgeLimit || entry.m_bRenewRequested)
        {
            SEntry renewed = entry;
            renewed.m_uAge = 0;
            renewed.m_bAged = renewed.m_bRenewRequested = false;
            renewed.m_bRenewed = true;
            m_vEntries.RemoveAt(index);
            m_vEntries.Append(renewed);
            continue;
        }
        ++entry.m_uAge;
        entry.m_bAged = true;
        ++aged;
        ++index;
    }
}

// ---------------------------------------------------------------------------------------------
// Context

qCEntitySceneContext::qCEntitySceneContext()
{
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
    if (m_bProfileListener)
        RemovePerformanceProfileListener(this, &qCEntitySceneContext::OnPerformanceProfileChanged);
    m_oTimeScaleModifiers.Clear();
}

void qCEntitySceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    m_pGameScene = dynamic_cast<qCGameScene*>(scene);
    m_pMessageQueue = scene ? &scene->GetCallQueue() : nullptr;
    _AttachContextSpawner();
    m_oAgingList.Configure(kAgingPerFrame, kAgingAgeLimit);
    m_oTimeScaleModifiers.Setup("TimeScaleModifierTempModUpdate"_qs, scene ? &scene->GetUnscaledSteps() : nullptr,
                                kTimeScaleModifierPriority);
    if (scene)
        for (u32 phase = 0; phase < EntityPhase_Count; ++phase)
        {
            qCScheduler& list = kPhaseSteps[phase].m_bScaled ? scene->GetScaledSteps() : scene->GetUnscaledSteps();
            list.AddStep(&m_aoSteps[phase]);
        }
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
    m_oAgingList.Clear();
    _DetachContextSpawner();
    m_pMessageQueue = nullptr;
    m_pGameScene = nullptr;
    qIGameSceneContext::Detach(scene);
}

void qCEntitySceneContext::OnSceneStart()
{
    m_oSceneStartListeners.Invoke(this);
    if (const auto* game = qGlApplicationSettings.FindSection<qCGameApplicationSettingsSection>())
    {
        m_bAnimationThreading = game->m_bSceneFlag;
        // The stored value is unsigned; a threshold past i32's range means "never split".
        m_iAnimationSplitThreshold =
            static_cast<i32>(std::min<u32>(game->m_uSceneValue, std::numeric_limits<i32>::max()));
    }
    _StartContextSpawner();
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
    _StopContextSpawner();
    m_oSceneStoppedListeners.Invoke(this);
}

qCEntity* qCEntitySceneContext::CreateEntity(qCEntitySettings* settings)
{
    auto* entity = new qCEntity(GetScene());
    entity->SetSceneHost(this);
    entity->SetEntitySettings(settings);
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
    if (m_pMessageQueue)
        m_pMessageQueue->QueueDelegate(call);
}

void qCEntitySceneContext::RemoveDeferredCalls(const void* object)
{
    if (m_pMessageQueue)
        m_pMessageQueue->RemoveCallsOf(object);
}

void qCEntitySceneContext::OnEntitySpawnStateChanged(qCEntity* entity, bool entered)
{
    _CountSectorEntity(entity, entered);
}

void qCEntitySceneContext::UpdateEnabledFlags()
{
    m_uEnabledFlags = ComputeActiveObjectFlags();
}

void qCEntitySceneContext::OnPerformanceProfileChanged(void* context, u32)
{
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
        m_pMessageQueue->Run();
}

void qCEntitySceneContext::_PreUpdate(const qSTime& time)
{
    m_oPhases.Run(EntityPhase_PreUpdate, time, qCEntityUpdatePhases::Flush::FromMember<&qCEntitySceneContext::_Flush>(this));
}

void qCEntitySceneContext::_StepUpdate(const qSTime& time)
{
    m_oPhases.RunStepPhase(time, qCEntityUpdatePhases::Flush::FromMember<&qCEntitySceneContext::_Flush>(this));
}

void qCEntitySceneContext::_PostUpdate(const qSTime& time)
{
    m_oPhases.Run(EntityPhase_PostUpdate, time, qCEntityUpdatePhases::Flush::FromMember<&qCEntitySceneContext::_Flush>(this));
    _RunSectorPasses();
}

void qCEntitySceneContext::_LastUpdate(const qSTime& time)
{
    m_oPhases.Run(EntityPhase_Last, time, qCEntityUpdatePhases::Flush::FromMember<&qCEntitySceneContext::_Flush>(this));
    _ReleasePendingDespawns();
    m_oAgingList.Age();
}

void qCEntitySceneContext::_UnscaledUpdate(const qSTime& time)
{
    m_oPhases.Run(EntityPhase_Unscaled, time, qCEntityUpdatePhases::Flush::FromMember<&qCEntitySceneContext::_Flush>(this));
    _ReleasePendingDespawns();
    _UpdateTimeScale();
}

void qCEntitySceneContext::_UpdateTimeScale()
{
    qCEntityModifierFloatMulComputer product;
    m_oTimeScaleModifiers.Apply(product);
    if (m_pGameScene)
        m_pGameScene->SetTimeScale(product.m_fResult);
}

qCEntitySceneContext* GetEntitySceneContext(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCEntitySceneContext>(scene);
}
