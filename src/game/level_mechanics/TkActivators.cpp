/*
 * Keeps activables informed of how many activators are active on them. When a listed spawner
 * produces an entity, the activator gathers its activables, adds a link to them and, if already
 * active, a count as well. From then on its activation and deactivation move their active count by
 * one, and the activable compares that count with its required number to switch its targets.
 * Despawning undoes the link and the count. Links exist only between BindPersistentData and
 * UnbindPersistentData of the activator. The by-identifier activator sorts what it finds into
 * three lists and counts on two of them.
 */
#include "game/level_mechanics/TkActivators.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
// The minor version comes from the settings class, so raising kVersionMinor there also changes the
// registered version. The major is fixed at 1 here and does not follow kVersionMajor.
template <class TSettings>
void FillTiklinsSettings(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTString<qChar>(label));
    metaClass->SetVersion(1, TSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

void FillActivatorSettings(qIMetaClass* meta)
{
    FillTiklinsSettings<qCTkEntityCpntActivatorSettings>(meta, "Tiklins Activator");
}
void FillActivatorByIdSettings(qIMetaClass* meta)
{
    FillTiklinsSettings<qCTkEntityCpntActivatorByIdSettings>(meta, "Tiklins Activator By Identifier");
}
void FillActivableSettings(qIMetaClass* meta)
{
    FillTiklinsSettings<qCTkEntityCpntActivableSettings>(meta, "Tiklins Activable");
}
void FillActivableByIdSettings(qIMetaClass* meta)
{
    FillTiklinsSettings<qCTkEntityCpntActivableByIdSettings>(meta, "Tiklins Activable By Identifier");
}

// The components of the family sit in the same editor category as their settings.
void FillTiklinsCpnt(qIMetaClass* meta)
{
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// A target slot may stay empty: a null component is skipped here and in RequestDeactivation.
void RequestActivation(qIEntityCpnt* cpnt)
{
    if (cpnt)
        cpnt->Activate();
}
void RequestDeactivation(qIEntityCpnt* cpnt)
{
    if (cpnt)
        cpnt->Deactivate();
}

// Removes the first match only and keeps the order of the rest. The result tells Unlink whether
// the activable was in that list at all, and so whether there is a link to give back.
bool RemoveFrom(std::vector<qCTkEntityCpntActivable*>& list, qCTkEntityCpntActivable* activable)
{
    const auto it = std::find(list.begin(), list.end(), activable);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}
} // namespace

// The second argument repeats the C++ base class. CollectActivables searches for
// qCTkEntityCpntActivable and expects derived activables among the results, which depends on this
// parent chain.
Q_META_CLASS_REGISTER(qCTkEntityCpntActivatorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillActivatorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntActivatorByIdSettings, qCTkEntityCpntActivatorSettings, MetaClassOption_NoCopy,
                      &FillActivatorByIdSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntActivableSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillActivableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntActivableByIdSettings, qCTkEntityCpntActivableSettings, MetaClassOption_NoCopy,
                      &FillActivableByIdSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntActivable, qIEntityCpnt, MetaClassOption_None, &FillTiklinsCpnt)
Q_META_CLASS_REGISTER(qCTkEntityCpntActivableById, qCTkEntityCpntActivable, MetaClassOption_None, &FillTiklinsCpnt)
Q_META_CLASS_REGISTER(qCTkEntityCpntActivator, qIEntityCpnt, MetaClassOption_None, &FillTiklinsCpnt)
Q_META_CLASS_REGISTER(qCTkEntityCpntActivatorById, qCTkEntityCpntActivator, MetaClassOption_None, &FillTiklinsCpnt)

// --- Settings ---------------------------------------------------------------------------------

bool qCTkEntityCpntActivatorSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oSpawners, "");
}

const qIMetaClass* qCTkEntityCpntActivatorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntActivator::s_pMetaClass;
}

void qCTkEntityCpntActivatorSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oSpawners.ResolveAll();
}

void qCTkEntityCpntActivatorSettings::UnloadResources()
{
    m_oSpawners.UnresolveAll();
    qIEntityCpntSettings::UnloadResources();
}

bool qCTkEntityCpntActivatorByIdSettings::Serialize(qISerializer& s)
{
    // The identifier follows all fields of the base settings, so a field added to the base moves
    // it in the stored data and needs a version gate there.
    return qCTkEntityCpntActivatorSettings::Serialize(s) && s.SerializeUInt(m_uIdentifier, "");
}

const qIMetaClass* qCTkEntityCpntActivatorByIdSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntActivatorById::s_pMetaClass;
}

qCTkEntityCpntActivableSettings::qCTkEntityCpntActivableSettings()
    : m_oRequiredCount(this, qCEntityValueUnion(i32(1)), true)
{
}

// The layout grows with the stored minor version. At 0 there are the count picker and the first
// target, and a load sets m_bUseRequiredCount to true; at 1 the flag is stored as well, and the
// second target keeps the value it had; at 2 all four are stored. Saving in layout 0 leaves the
// flag in memory unchanged.
bool qCTkEntityCpntActivableSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The by-identifier subclass reads the gates of this class too.
    const u32 v = StoredMinor(s, *qCTkEntityCpntActivableSettings::s_pMetaClass);
    if (!s.SerializeObject(m_oRequiredCount, "") || !s.SerializeObject(m_oFirstTarget, ""))
        return false;
    if (v < 1)
    {
        // Older data always counted on the picker.
        if (!s.IsSaving())
            m_bUseRequiredCount = true;
    }
    else if (!s.SerializeBool(m_bUseRequiredCount, ""))
        return false;
    return v < 2 || s.SerializeObject(m_oSecondTarget, "");
}

const qIMetaClass* qCTkEntityCpntActivableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntActivable::s_pMetaClass;
}

void qCTkEntityCpntActivableSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // Only the count is a value picker with resources to acquire; the two target pickers are
    // resolved per entity in ResolveLinks.
    m_oRequiredCount.AcquireValueResources();
}

void qCTkEntityCpntActivableSettings::UnloadResources()
{
    m_oRequiredCount.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

bool qCTkEntityCpntActivableByIdSettings::Serialize(qISerializer& s)
{
    return qCTkEntityCpntActivableSettings::Serialize(s) && s.SerializeUInt(m_uIdentifier, "");
}

const qIMetaClass* qCTkEntityCpntActivableByIdSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntActivableById::s_pMetaClass;
}

// --- Activable --------------------------------------------------------------------------------

void qCTkEntityCpntActivable::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntActivableSettings* settings = GetActivableSettings();
    if (!settings || !m_pEntity)
        return;
    m_oRequiredCount.Bind(m_pEntity, settings->m_oRequiredCount);
    // A null target is acceptable, since the request helpers skip it.
    m_pFirstTarget = settings->m_oFirstTarget.Pick(m_pEntity);
    m_pSecondTarget = settings->m_oSecondTarget.Pick(m_pEntity);
}

void qCTkEntityCpntActivable::UnresolveLinks()
{
    m_pFirstTarget = m_pSecondTarget = nullptr;
    m_oRequiredCount.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntActivable::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Has to run before an activator links this component: a link or count added earlier would be
    // wiped while the activator still lists the activable. Listeners are told about the zero at
    // once.
    m_uLinkCount = 0;
    m_iActiveCount = 0;
    PublishCount();
}

qCEntityValueListeners* qCTkEntityCpntActivable::GetValueListeners(u32 valueId)
{
    return valueId == kActivationCountValueId ? &m_oCountListeners : qIEntityCpnt::GetValueListeners(valueId);
}

// Uses the bound picker when there is one, else the default stored in the settings, else 1, so a
// number is available even before ResolveLinks has run.
i32 qCTkEntityCpntActivable::GetRequiredCountValue() const
{
    if (m_oRequiredCount.GetSettings())
        return m_oRequiredCount.GetValue().GetInt();
    const qCTkEntityCpntActivableSettings* settings = GetActivableSettings();
    return settings ? settings->m_oRequiredCount.m_oDefault.GetInt() : 1;
}

// With the flag off the number follows the links: three linked activators require 3, and it
// becomes 2 once one of them unlinks. The cast keeps comparisons with the active count signed.
i32 qCTkEntityCpntActivable::GetRequiredNumber() const
{
    const qCTkEntityCpntActivableSettings* settings = GetActivableSettings();
    return settings && settings->m_bUseRequiredCount ? GetRequiredCountValue() : i32(m_uLinkCount);
}

void qCTkEntityCpntActivable::PublishCount()
{
    PublishEntityValue(m_oCountListeners, qCEntityValueUnionArg(qCEntityValueUnion(m_iActiveCount)));
}

// The count rises even while this component is inactive, so that OnActivate can catch up later;
// the signal and the targets wait for IsActive. With 2 required, the first call only signals, the
// second signals and requests both targets, and a third requests them again.
void qCTkEntityCpntActivable::OnActivatorActivated()
{
    // Taken before listeners and handlers run, so a change they make to the links or the picker
    // does not alter the comparison below.
    const i32 required = GetRequiredNumber();
    ++m_iActiveCount;
    PublishCount();
    if (!IsActive())
        return;
    // Sent for each count-up while active, not just for the one that reaches the number. Handlers
    // already see the new count and run ahead of the targets.
    m_oActivatorActivated.Invoke(this);
    if (m_iActiveCount >= required)
    {
        RequestActivation(m_pFirstTarget);
        RequestActivation(m_pSecondTarget);
    }
}

// With 2 required, going from 2 to 1 requests the first target's deactivation; the second target
// is not touched. While this component is inactive only the count changes, as OnDeactivate has
// already made that request.
void qCTkEntityCpntActivable::OnActivatorDeactivated()
{
    const i32 required = GetRequiredNumber();
    --m_iActiveCount;
    PublishCount();
    if (m_iActiveCount < required && IsActive())
        RequestDeactivation(m_pFirstTarget);
}

// Catches up with activators that counted themselves before this component became active. With the
// default picker value of 1, a count of 0 does nothing and a count of 1 requests the first target.
// The second target is not requested here, only from OnActivatorActivated.
void qCTkEntityCpntActivable::ActivateFirstTargetWhenReached()
{
    // Its own activation counts on the picker, whatever the settings' flag says.
    if (m_iActiveCount >= GetRequiredCountValue())
        RequestActivation(m_pFirstTarget);
}

void qCTkEntityCpntActivable::OnActivate()
{
    ActivateFirstTargetWhenReached();
}

void qCTkEntityCpntActivable::OnDeactivate()
{
    // The active count is kept, so the next OnActivate can bring the first target back without the
    // activators having to act again.
    RequestDeactivation(m_pFirstTarget);
}

// --- Activator --------------------------------------------------------------------------------

void qCTkEntityCpntActivator::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    const qCTkEntityCpntActivatorSettings* settings = GetActivatorSettings();
    if (!settings)
        return;
    // List entries can be null and are skipped, here and when disconnecting.
    for (u32 i = 0; i < settings->m_oSpawners.GetCount(); ++i)
        if (qCEntitySpawnerGo* spawner = settings->m_oSpawners.Get(i))
        {
            // The connection serves later spawns. An entity that is already there has had its
            // spawn signal, so it is linked directly below. LinkSpawnedEntity is virtual, so both
            // ways reach the override of a derived activator.
            spawner->GetAfterSpawnListeners().ConnectMember<&qCTkEntityCpntActivator::LinkSpawnedEntity>(this);
            if (spawner->GetEntity())
                LinkSpawnedEntity(spawner);
        }
}

void qCTkEntityCpntActivator::UnbindPersistentData()
{
    if (const qCTkEntityCpntActivatorSettings* settings = GetActivatorSettings())
        for (u32 i = 0; i < settings->m_oSpawners.GetCount(); ++i)
            if (qCEntitySpawnerGo* spawner = settings->m_oSpawners.Get(i))
                spawner->GetAfterSpawnListeners().RemoveMember<&qCTkEntityCpntActivator::LinkSpawnedEntity>(this);
    // The activables outlive these links, so the despawn connection and the link count are given
    // back before the list is cleared. Active counts are not lowered here; that is the work of
    // OnDeactivate and Unlink.
    for (qCTkEntityCpntActivable* activable : m_vpActivables)
        if (activable)
        {
            DisconnectDespawn(activable->GetEntity());
            activable->RemoveActivatorLink();
        }
    m_vpActivables.clear();
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntActivator::OnActivate()
{
    for (qCTkEntityCpntActivable* activable : m_vpActivables)
        if (activable)
            activable->OnActivatorActivated();
}

void qCTkEntityCpntActivator::OnDeactivate()
{
    for (qCTkEntityCpntActivable* activable : m_vpActivables)
        if (activable)
            activable->OnActivatorDeactivated();
}

// Finds derived activables too, so callers that need a more specific class have to test for it.
// The entity must not be null; the callers check that first.
void qCTkEntityCpntActivator::CollectActivables(qCEntity* entity, qCTVector<qIEntityCpnt*>& out)
{
    entity->GetCpntsOfType(out, qCTkEntityCpntActivable::s_pMetaClass);
}

// The link comes before the count because the required number may depend on it. With two links,
// one of them active, a third active activator gives 2 of 3 and the targets stay off; in the other
// order 2 would be compared with 2 and they would come on. An activator that is already active
// counts right away, since its OnActivate ran before this link existed. Adding to a list is left
// to the caller.
void qCTkEntityCpntActivator::Link(qCTkEntityCpntActivable* activable)
{
    activable->AddActivatorLink();
    if (IsActive())
        activable->OnActivatorActivated();
}

bool qCTkEntityCpntActivator::Unlink(std::vector<qCTkEntityCpntActivable*>& list, qCTkEntityCpntActivable* activable,
                                     bool counted)
{
    if (!RemoveFrom(list, activable))
        return false;
    if (counted)
    {
        // The link goes first here as well. With three links, all active and the flag off, the
        // check becomes 2 against 2 and the first target stays on; lowering the count first would
        // compare 2 with 3 and switch it off.
        activable->RemoveActivatorLink();
        if (IsActive())
            activable->OnActivatorDeactivated();
    }
    return true;
}

void qCTkEntityCpntActivator::ConnectDespawn(qCEntity* entity)
{
    entity->m_oDespawnListeners.ConnectMember<&qCTkEntityCpntActivator::UnlinkEntity>(this);
}

// Accepts null because callers pass the result of GetEntity unchecked; ConnectDespawn does not.
void qCTkEntityCpntActivator::DisconnectDespawn(qCEntity* entity)
{
    if (entity)
        entity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntActivator::UnlinkEntity>(this);
}

void qCTkEntityCpntActivator::LinkSpawnedEntity(qCEntitySpawnerGo* spawner)
{
    qCEntity* entity = spawner ? spawner->GetEntity() : nullptr;
    if (!entity)
        return;
    qCTVector<qIEntityCpnt*> found;
    CollectActivables(entity, found);
    for (qIEntityCpnt* cpnt : found)
        if (cpnt)
        {
            auto* activable = static_cast<qCTkEntityCpntActivable*>(cpnt);
            m_vpActivables.push_back(activable);
            Link(activable);
        }
    // One connection serves the whole entity, however many activables it has, and an entity
    // without activables is not watched.
    if (found.GetCount() > 0)
        ConnectDespawn(entity);
}

// The activables are looked up again on the entity instead of being remembered per entity, so its
// components must still be in place when the despawn signal arrives.
void qCTkEntityCpntActivator::UnlinkEntity(qCEntity* entity)
{
    if (!entity)
        return;
    DisconnectDespawn(entity);
    qCTVector<qIEntityCpnt*> found;
    CollectActivables(entity, found);
    for (qIEntityCpnt* cpnt : found)
        if (cpnt)
            Unlink(m_vpActivables, static_cast<qCTkEntityCpntActivable*>(cpnt), true);
}

// --- Activator by identifier ------------------------------------------------------------------

void qCTkEntityCpntActivatorById::BindPersistentData()
{
    // Has to be set before the base call, which links entities that are already spawned and
    // reaches the override below, where m_uIdentifier is compared. Without settings it is 0.
    m_uIdentifier = m_pSettings ? static_cast<const qCTkEntityCpntActivatorByIdSettings*>(m_pSettings)->m_uIdentifier : 0;
    qCTkEntityCpntActivator::BindPersistentData();
}

// Empties the two lists of this class before the base handles m_vpActivables and the spawner
// connections.
void qCTkEntityCpntActivatorById::UnbindPersistentData()
{
    for (qCTkEntityCpntActivable* activable : m_vpMatching)
    {
        DisconnectDespawn(activable->GetEntity());
        activable->RemoveActivatorLink();
    }
    m_vpMatching.clear();
    // These were never linked, so only the despawn connection has to go; taking a link off them
    // would steal one that belongs to another activator.
    for (qCTkEntityCpntActivable* activable : m_vpOthers)
        DisconnectDespawn(activable->GetEntity());
    m_vpOthers.clear();
    qCTkEntityCpntActivator::UnbindPersistentData();
}

// The base call covers the plain activables and the loop the matching ones; m_vpOthers is left out
// here and in OnDeactivate.
void qCTkEntityCpntActivatorById::OnActivate()
{
    qCTkEntityCpntActivator::OnActivate();
    for (qCTkEntityCpntActivable* activable : m_vpMatching)
        activable->OnActivatorActivated();
}

void qCTkEntityCpntActivatorById::OnDeactivate()
{
    for (qCTkEntityCpntActivable* activable : m_vpMatching)
        activable->OnActivatorDeactivated();
    qCTkEntityCpntActivator::OnDeactivate();
}

void qCTkEntityCpntActivatorById::LinkSpawnedEntity(qCEntitySpawnerGo* spawner)
{
    qCEntity* entity = spawner ? spawner->GetEntity() : nullptr;
    if (!entity)
        return;
    qCTVector<qIEntityCpnt*> found;
    CollectActivables(entity, found);
    for (qIEntityCpnt* cpnt : found)
    {
        if (!cpnt)
            continue;
        auto* activable = static_cast<qCTkEntityCpntActivable*>(cpnt);
        // Sorts each activable once, at spawn. With identifier 7, a plain activable goes to
        // m_vpActivables and a by-identifier one holding 7 to m_vpMatching, both linked; one
        // holding 9 goes to m_vpOthers without a link. The class test must come first, as
        // GetIdentifier is valid only on the by-identifier class.
        if (!activable->GetMetaClass()->IsKindOf(qCTkEntityCpntActivableById::s_pMetaClass))
        {
            m_vpActivables.push_back(activable);
            Link(activable);
        }
        else if (static_cast<qCTkEntityCpntActivableById*>(activable)->GetIdentifier() == m_uIdentifier)
        {
            m_vpMatching.push_back(activable);
            Link(activable);
        }
        else
            m_vpOthers.push_back(activable);
    }
    if (found.GetCount() > 0)
        ConnectDespawn(entity);
}

void qCTkEntityCpntActivatorById::UnlinkEntity(qCEntity* entity)
{
    if (!entity)
        return;
    DisconnectDespawn(entity);
    qCTVector<qIEntityCpnt*> found;
    CollectActivables(entity, found);
    for (qIEntityCpnt* cpnt : found)
    {
        if (!cpnt)
            continue;
        auto* activable = static_cast<qCTkEntityCpntActivable*>(cpnt);
        if (activable->GetMetaClass()->IsKindOf(qCTkEntityCpntActivableById::s_pMetaClass))
        {
            // A false result means it was not among the matching ones, so it is taken from
            // m_vpOthers with no change to links or counts. Asking the lists instead of comparing
            // identifiers again undoes exactly what was done at spawn.
            if (!Unlink(m_vpMatching, activable, true))
                RemoveFrom(m_vpOthers, activable);
        }
        else
            Unlink(m_vpActivables, activable, true);
    }
}
