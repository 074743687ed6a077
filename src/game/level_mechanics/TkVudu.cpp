/*
 * Runs a counted sequence over controllables that live on spawned entities. While data is bound,
 * the controller listens to its spawners and to the despawning of linked entities, which keeps an
 * ordered list up to date; while active, it also listens to the activators of the listed
 * controllables. Those signals move an index, from which the current controllable and the HUD
 * numbers are derived, and the per-frame update hands that controllable's remaining fraction to
 * the gauge. A controller checks that it is the registered owner of the panel before it hides it
 * or fills the gauge.
 */
#include "game/level_mechanics/TkVudu.h"

#include "entity/Entity.h"
#include "entity/EntityCpntTimer.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/hud/TkHud.h"
#include "game/level_mechanics/TkActivators.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
template <class TSettings>
void FillVuduSettings(qIMetaClass* meta, const char* label)
{
    // The major version is the literal 1 here and only the minor comes from the settings class, so
    // a change of kVersionMajor has to be repeated in this call.
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTString<qChar>(label));
    metaClass->SetVersion(1, TSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillControllerSettings(qIMetaClass* meta)
{
    FillVuduSettings<qCTkEntityCpntVuduControllerSettings>(meta, "Tiklins VuduController");
}
void FillControllableSettings(qIMetaClass* meta)
{
    FillVuduSettings<qCTkEntityCpntVuduControllableSettings>(meta, "Tiklins VuduControllable");
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntVuduControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntVuduControllableSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillControllableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntVuduControllable, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntVuduController, qIEntityCpnt, MetaClassOption_None, nullptr)

// --- Settings ---------------------------------------------------------------------------------

bool qCTkEntityCpntVuduControllerSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oSpawners, "");
}

const qIMetaClass* qCTkEntityCpntVuduControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntVuduController::s_pMetaClass;
}

void qCTkEntityCpntVuduControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oSpawners.ResolveAll();
}

void qCTkEntityCpntVuduControllerSettings::UnloadResources()
{
    // Mirrors LoadResources: the spawner references are dropped first and the base class unloads
    // last.
    m_oSpawners.UnresolveAll();
    qIEntityCpntSettings::UnloadResources();
}

qCTkEntityCpntVuduControllableSettings::qCTkEntityCpntVuduControllableSettings()
    : m_oDuration(this, qCEntityValueUnion(1.0f), true)
{
    // The pickers are restricted to settings classes, while ResolveLinks asks the same pickers for
    // the matching runtime component classes. Both halves of a pair have to change together.
    m_oActivator.m_pRequiredClass = qCTkEntityCpntActivatorSettings::GetStaticMetaClass();
    m_oTimer.m_pRequiredClass = qCEntityCpntTimerSettings::GetStaticMetaClass();
}

bool qCTkEntityCpntVuduControllableSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Fields were appended by minor version: 0 holds the activator only, 1 adds the duration, 2
    // adds the timer. Data of version 1 therefore reads two objects and leaves the timer picker as
    // constructed. A new field belongs at the end, behind its own version test.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return s.SerializeObject(m_oActivator, "") && (v < 1 || s.SerializeObject(m_oDuration, "")) &&
           (v < 2 || s.SerializeObject(m_oTimer, ""));
}

const qIMetaClass* qCTkEntityCpntVuduControllableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntVuduControllable::s_pMetaClass;
}

void qCTkEntityCpntVuduControllableSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oDuration.AcquireValueResources();
}

void qCTkEntityCpntVuduControllableSettings::UnloadResources()
{
    m_oDuration.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// --- Controllable -----------------------------------------------------------------------------

void qCTkEntityCpntVuduControllable::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntVuduControllableSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // PickOfType is given the runtime class, which is what the static_cast relies on. Either
    // pointer may end up null, and the users of both test for that.
    m_pActivator = static_cast<qCTkEntityCpntActivator*>(
        settings->m_oActivator.PickOfType(m_pEntity, qCTkEntityCpntActivator::GetStaticMetaClass()));
    m_pTimer = static_cast<qCEntityCpntTimer*>(
        settings->m_oTimer.PickOfType(m_pEntity, qCEntityCpntTimer::GetStaticMetaClass()));
    m_oDuration.Bind(m_pEntity, settings->m_oDuration);
}

void qCTkEntityCpntVuduControllable::UnresolveLinks()
{
    // The pointers refer to sibling components, so they are cleared before the base class gives up
    // its own links.
    m_pActivator = nullptr;
    m_pTimer = nullptr;
    m_oDuration.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntVuduControllable::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_fElapsed = 0.0f;
}

void qCTkEntityCpntVuduControllable::PostUpdate(const qSTime& time)
{
    // This is a running total only as long as the timer stays active. One update with the timer
    // inactive, or with no timer linked, puts it back to 0, so each new timer run is measured from
    // its start.
    m_fElapsed = m_pTimer && m_pTimer->IsActive() ? m_fElapsed + time.m_fElapsed : 0.0f;
}

void qCTkEntityCpntVuduControllable::OnActivate()
{
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntVuduControllable::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

f32 qCTkEntityCpntVuduControllable::GetDuration() const
{
    // The bound runtime value wins; without a binding the default stored in the settings is used,
    // and without settings 1.0, the same number the settings constructor gives as default.
    if (m_oDuration.GetSettings())
        return m_oDuration.GetValue().GetFloat();
    const auto* settings = static_cast<const qCTkEntityCpntVuduControllableSettings*>(m_pSettings);
    return settings ? settings->m_oDuration.m_oDefault.GetFloat() : 1.0f;
}

f32 qCTkEntityCpntVuduControllable::GetRemainingFraction() const
{
    const f32 duration = GetDuration();
    // No duration to run out: the gauge stays full.
    if (!(duration != 0.0f))
        return 1.0f;
    // With a duration of 4 and 1 elapsed this gives (4 - 1) / 4 = 0.75. The zero test above keeps
    // the division defined.
    return (duration - m_fElapsed) / duration;
}

// --- Controller -------------------------------------------------------------------------------

qCTkHud* qCTkEntityCpntVuduController::Hud() const
{
    // Gives null when there is no entity or when the scene is of another type, so callers either
    // test the result or rely on OwnsPanel having done so.
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    return scene ? &scene->GetHud() : nullptr;
}

bool qCTkEntityCpntVuduController::OwnsPanel() const
{
    const qCTkHud* hud = Hud();
    return hud && hud->GetCounterOwner() == this;
}

void qCTkEntityCpntVuduController::ReleasePanel()
{
    // Another controller may have taken the panel since this one showed it; in that case it must
    // stay visible and keep its owner. Passing this test also proves that Hud() is not null below.
    if (!OwnsPanel())
        return;
    Hud()->ShowCounterPanel(false);
    Hud()->SetCounterOwner(nullptr);
}

qCTkEntityCpntVuduControllable* qCTkEntityCpntVuduController::FindControllable(qCEntity* entity)
{
    return static_cast<qCTkEntityCpntVuduControllable*>(
        entity ? entity->FindCpnt(qCTkEntityCpntVuduControllable::GetStaticMetaClass()) : nullptr);
}

void qCTkEntityCpntVuduController::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Each binding starts the sequence from the beginning, even when there are no settings and so
    // nothing to link.
    m_uIndex = 0;
    const auto* settings = static_cast<const qCTkEntityCpntVuduControllerSettings*>(m_pSettings);
    if (!settings)
        return;
    for (u32 i = 0; i < settings->m_oSpawners.GetCount(); ++i)
        if (qCEntitySpawnerGo* spawner = settings->m_oSpawners.Get(i))
        {
            // The listener only hears of later spawns. A spawner whose entity already exists is
            // linked by hand right after, otherwise that entity would be missing from the
            // sequence.
            spawner->GetAfterSpawnListeners().ConnectMember<&qCTkEntityCpntVuduController::LinkSpawnedEntity>(this);
            if (spawner->GetEntity())
                LinkSpawnedEntity(spawner);
        }
}

void qCTkEntityCpntVuduController::UnbindPersistentData()
{
    if (const auto* settings = static_cast<const qCTkEntityCpntVuduControllerSettings*>(m_pSettings))
        for (u32 i = 0; i < settings->m_oSpawners.GetCount(); ++i)
            if (qCEntitySpawnerGo* spawner = settings->m_oSpawners.Get(i))
                spawner->GetAfterSpawnListeners().RemoveMember<&qCTkEntityCpntVuduController::LinkSpawnedEntity>(this);
    // The list is the only record of which entities carry the despawn listener, so it is walked
    // before being cleared. Leaving a listener behind would let an entity call into a controller
    // that is no longer bound.
    for (qCTkEntityCpntVuduControllable* controllable : m_vpControllables)
        if (qCEntity* entity = controllable->GetEntity())
            entity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntVuduController::UnlinkEntity>(this);
    m_vpControllables.clear();
    m_pCurrent = nullptr;
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntVuduController::LinkSpawnedEntity(qCEntitySpawnerGo* spawner)
{
    qCEntity* entity = spawner ? spawner->GetEntity() : nullptr;
    qCTkEntityCpntVuduControllable* controllable = FindControllable(entity);
    if (!controllable)
        return;
    // Linking order is sequence order: OnControllableActivated uses the position in this list to
    // choose the next controllable. Entities already present at binding follow the order of the
    // spawner list, later ones the order in which they spawn.
    m_vpControllables.push_back(controllable);
    entity->m_oDespawnListeners.ConnectMember<&qCTkEntityCpntVuduController::UnlinkEntity>(this);
}

void qCTkEntityCpntVuduController::UnlinkEntity(qCEntity* entity)
{
    if (!entity)
        return;
    entity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntVuduController::UnlinkEntity>(this);
    qCTkEntityCpntVuduControllable* controllable = FindControllable(entity);
    if (!controllable)
        return;
    // The activator signals are cut before the controllable leaves the list, because OnDeactivate
    // reaches only those still listed.
    Follow(controllable, false);
    const auto it = std::find(m_vpControllables.begin(), m_vpControllables.end(), controllable);
    if (it == m_vpControllables.end())
        return;
    m_vpControllables.erase(it);
    // Leaving mid-sequence: the index stays within the new count, the current one follows it.
    const u32 total = u32(m_vpControllables.size());
    // Example: with three linked and the index at 2, one leaving makes the total 2; the index
    // stays 2, which is now the end, so the current one becomes null and the panel is released.
    // With the index at 1 the counter shows 1 of 2 instead.
    m_uIndex = std::min(m_uIndex, total);
    if (m_pCurrent)
        m_pCurrent = m_uIndex > 0 && m_uIndex < total ? m_vpControllables[m_uIndex] : nullptr;
    if (!OwnsPanel())
        return;
    if (m_uIndex == 0 || m_uIndex >= total)
        ReleasePanel();
    else
        Hud()->SetCounter(this, m_uIndex, total);
}

void qCTkEntityCpntVuduController::Follow(qCTkEntityCpntVuduControllable* controllable, bool follow)
{
    // A controllable without an activator is skipped here but still counts towards the total.
    qCTkEntityCpntActivator* activator = controllable ? controllable->GetActivator() : nullptr;
    if (!activator)
        return;
    if (follow)
    {
        activator->m_oActivationEndSignal.ConnectMember<&qCTkEntityCpntVuduController::OnControllableActivated>(this);
        activator->m_oDeactivationEndSignal.ConnectMember<&qCTkEntityCpntVuduController::OnControllableDeactivated>(this);
    }
    else
    {
        activator->m_oActivationEndSignal.RemoveMember<&qCTkEntityCpntVuduController::OnControllableActivated>(this);
        activator->m_oDeactivationEndSignal.RemoveMember<&qCTkEntityCpntVuduController::OnControllableDeactivated>(this);
    }
}

void qCTkEntityCpntVuduController::OnActivate()
{
    // Signals are followed only between activation and deactivation, whereas the list itself lives
    // as long as the bound data.
    for (qCTkEntityCpntVuduControllable* controllable : m_vpControllables)
        Follow(controllable, true);
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntVuduController::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
    for (qCTkEntityCpntVuduControllable* controllable : m_vpControllables)
        Follow(controllable, false);
}

void qCTkEntityCpntVuduController::OnControllableActivated(qIEntityCpnt* activator)
{
    (void)activator;
    // Whichever activator fired, the index moves by one. With three linked: the first activation
    // shows 1 of 3 and makes element 1 current, the second shows 2 of 3 with element 2, and the
    // third reaches the total and ends the sequence.
    ++m_uIndex;
    const u32 total = u32(m_vpControllables.size());
    qCTkHud* hud = Hud();
    if (m_uIndex < total)
    {
        if (hud)
        {
            hud->SetCounterOwner(this);
            hud->ShowCounterPanel(true);
            hud->SetCounter(this, m_uIndex, total);
        }
        m_pCurrent = m_vpControllables[m_uIndex];
        return;
    }
    // The full count is sent before the panel is released, since ReleasePanel gives up the
    // ownership.
    if (hud)
        hud->SetCounter(this, m_uIndex, total);
    ReleasePanel();
    m_pCurrent = nullptr;
}

void qCTkEntityCpntVuduController::OnControllableDeactivated(qIEntityCpnt* activator)
{
    (void)activator;
    // The index is unsigned, so stepping back from 0 would wrap to a huge value.
    if (m_uIndex > 0)
        --m_uIndex;
    const u32 total = u32(m_vpControllables.size());
    // Stepping back from a finished sequence of three gives index 2 and makes element 2 current
    // again.
    m_pCurrent = m_uIndex < total ? m_vpControllables[m_uIndex] : nullptr;
    // At 0 nothing in the sequence is activated any more: the panel goes, and the element chosen
    // above is dropped so that PostUpdate has nothing to measure.
    if (m_uIndex == 0)
    {
        ReleasePanel();
        m_pCurrent = nullptr;
    }
}

void qCTkEntityCpntVuduController::PostUpdate(const qSTime& time)
{
    (void)time;
    // OwnsPanel also covers the HUD being absent, which is why Hud() is used without a test.
    if (m_pCurrent && OwnsPanel())
        Hud()->SetCounterGauge(this, m_pCurrent->GetRemainingFraction());
}
