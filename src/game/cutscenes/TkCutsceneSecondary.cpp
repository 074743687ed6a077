/*
 * Plays secondary cutscenes from groups of spawners, where each group can depend on a condition
 * component. Activating the component selects a group, spawns the entry whose turn it is and
 * follows that cutscene's dialog core; when the core begins to deactivate, this component
 * deactivates as well. OnDeactivate then either moves the group on to its next entry or removes an
 * interrupted cutscene. The settings own the groups and must bind and resolve their spawner lists
 * before the component can use them. Selection lasts for one activation, while the per-group
 * progress lasts until persistent data is bound again.
 */
#include "game/cutscenes/TkCutsceneSecondary.h"

#include "entity/Entity.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkCutsceneSecurity.h"
#include "game_framework/StateSaveOwnership.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillGroup(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Secondary Group"_qs);
    metaClass->SetVersion(1, 0);
}
void FillSecondarySettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Cutscene Secondary"_qs);
    // Serialize consults the registered minor when saving: 0 writes a single spawner list, any
    // other value writes the vector of groups.
    metaClass->SetVersion(qCTkEntityCpntCutsceneSecondarySettings::kVersionMajor,
                          qCTkEntityCpntCutsceneSecondarySettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Null for a null entity, for another kind of scene or for a scene without the context. The
// callers below take null as no restriction on playing.
qCTkCutsceneSceneContext* CutscenesOf(const qCEntity* entity)
{
    auto* scene = entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
    return scene ? scene->GetCutsceneSceneContext() : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkCutsceneSecondaryGroup, qISerializable, MetaClassOption_None, &FillGroup)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneSecondarySettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSecondarySettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCutsceneSecondary, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkCutsceneSecondaryGroup::qCTkCutsceneSecondaryGroup(const qCTkCutsceneSecondaryGroup& other)
    : qISerializable(other), m_oConditionPicker(other.m_oConditionPicker), m_pOwner(other.m_pOwner)
{
    // Pointers have no copy of their own: the copy's list takes the paths, bound to its owner.
    const qCGoPtrList& spawners = other.m_oCutsceneSpawners;
    // The qualified call reaches the base version that also takes the target class; elsewhere in
    // this code the list is given its owner alone.
    m_oCutsceneSpawners.qCGoPtrList::SetOwner(spawners.GetOwner(), spawners.GetTargetClass());
    for (u32 i = 0; i < spawners.GetCount(); ++i)
        m_oCutsceneSpawners.Append(spawners[i].GetPath());
}

// Settings of minor 0 bypass this method and store the list by itself, so their group ends up
// without a stored condition.
bool qCTkCutsceneSecondaryGroup::Serialize(qISerializer& s)
{
    return s.SerializeObject(m_oCutsceneSpawners, "") && s.SerializeObject(m_oConditionPicker, "");
}

// The back pointers are cleared before the groups are deleted, so nothing that runs during their
// destruction can follow one to settings that are being torn down.
qCTkEntityCpntCutsceneSecondarySettings::~qCTkEntityCpntCutsceneSecondarySettings()
{
    for (qCTkCutsceneSecondaryGroup* group : m_vpGroups)
        if (group)
            group->m_pOwner = nullptr;
    DeleteOwned(m_vpGroups);
}

bool qCTkEntityCpntCutsceneSecondarySettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    bool ok = true;
    // While releasing there is no file version to ask for, so the current one is used and control
    // ends in the last branch, which handles the whole vector.
    const u32 minor = s.IsSaving() ? s_pMetaClass->GetClassVersion().m_u16Minor
                                   : (reading ? s.GetClassVersion(kTypeId).m_uMinor : kVersionMinor);
    if (reading && minor == 0)
    {
        // Groups from an earlier read are deleted first, so reading twice does not add a second
        // group. The single group made here has no condition set, and SelectGroup accepts that as
        // long as it stays alone.
        DeleteOwned(m_vpGroups);
        auto* group = new qCTkCutsceneSecondaryGroup();
        m_vpGroups.Append(group);
        ok = s.SerializeObject(group->m_oCutsceneSpawners, "");
    }
    else if (s.IsSaving() && minor == 0)
    {
        // The 1.0 layout: the first group's list alone.
        qCTGoPtrList<qCEntitySpawnerGo> none;
        // With no groups an empty list is written, so the layout still holds the one list that a
        // reader of minor 0 expects.
        ok = s.SerializeObject(m_vpGroups.IsEmpty() ? none : m_vpGroups[0]->m_oCutsceneSpawners, "");
    }
    else
        ok = SerializeOwnedVector(s, m_vpGroups, this);
    // Owners are pointers set at run time, so they are restored after each read, also when the
    // read failed part way.
    if (reading)
        AdoptGroups();
    return ok;
}

void qCTkEntityCpntCutsceneSecondarySettings::AdoptGroups()
{
    for (qCTkCutsceneSecondaryGroup* group : m_vpGroups)
        if (group)
        {
            group->m_pOwner = this;
            group->m_oCutsceneSpawners.SetOwner(this);
        }
}

const qIMetaClass* qCTkEntityCpntCutsceneSecondarySettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCutsceneSecondary::s_pMetaClass;
}

void qCTkEntityCpntCutsceneSecondarySettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // Groups that did not come through a read have no owner yet. They are adopted here, before the
    // second loop resolves the lists; groups that already have an owner are left alone.
    for (qCTkCutsceneSecondaryGroup* group : m_vpGroups)
        if (group && !group->m_pOwner)
        {
            group->m_pOwner = this;
            group->m_oCutsceneSpawners.SetOwner(this);
        }
    for (qCTkCutsceneSecondaryGroup* group : m_vpGroups)
        if (group)
            group->m_oCutsceneSpawners.ResolveAll();
}

void qCTkEntityCpntCutsceneSecondarySettings::Reresolve()
{
    for (qCTkCutsceneSecondaryGroup* group : m_vpGroups)
        if (group)
            group->m_oCutsceneSpawners.ReresolveAll();
}

// Undoes LoadResources in reverse order: the lists are unresolved first, the base is unloaded
// last.
void qCTkEntityCpntCutsceneSecondarySettings::UnloadResources()
{
    for (qCTkCutsceneSecondaryGroup* group : m_vpGroups)
        if (group)
            group->m_oCutsceneSpawners.UnresolveAll();
    qIEntityCpntSettings::UnloadResources();
}

// The first group whose condition is active wins: with conditions inactive, active, active the
// index is 1. A group whose condition cannot be picked is taken only when it is the sole one, but
// a condition that is found and inactive rejects even a sole group. On false, list and index are
// left untouched. The returned list belongs to the group, so it must not outlive the settings.
bool qCTkEntityCpntCutsceneSecondarySettings::SelectGroup(const qCEntity* entity,
                                                          const qCTGoPtrList<qCEntitySpawnerGo>*& list,
                                                          i32& index) const
{
    for (u32 i = 0; i < m_vpGroups.GetCount(); ++i)
    {
        const qCTkCutsceneSecondaryGroup* group = m_vpGroups[i];
        if (!group)
            continue;
        const qIEntityCpnt* condition = entity ? group->m_oConditionPicker.Pick(entity) : nullptr;
        if ((condition && condition->IsActive()) || (!condition && m_vpGroups.GetCount() == 1))
        {
            list = &group->m_oCutsceneSpawners;
            index = i32(i);
            return true;
        }
    }
    return false;
}

// The registration flag is not in the list and takes its default, so the copy's post update is
// registered by its own BindPersistentData.
qCTkEntityCpntCutsceneSecondary::qCTkEntityCpntCutsceneSecondary(const qCTkEntityCpntCutsceneSecondary& other)
    : qIEntityCpnt(other), m_pSelectedSpawners(other.m_pSelectedSpawners), m_iSelectedGroup(other.m_iSelectedGroup),
      m_vNextEntry(other.m_vNextEntry), m_pRunningCore(other.m_pRunningCore), m_pRunningSpawner(other.m_pRunningSpawner),
      m_oAvailableListeners(other.m_oAvailableListeners)
{
    // The copy follows the running core itself, so that it lets go of it when the cutscene ends.
    if (m_pRunningCore)
        m_pRunningCore->m_oDeactivationBeginSignal.ConnectMember<&qCTkEntityCpntCutsceneSecondary::_OnCoreDeactivating>(this);
}

// Without this the core would call a destroyed component when it deactivates.
qCTkEntityCpntCutsceneSecondary::~qCTkEntityCpntCutsceneSecondary()
{
    if (m_pRunningCore)
        m_pRunningCore->m_oDeactivationBeginSignal.RemoveMember<&qCTkEntityCpntCutsceneSecondary::_OnCoreDeactivating>(this);
}

void qCTkEntityCpntCutsceneSecondary::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_iSelectedGroup = -1;
    m_pSelectedSpawners = nullptr;
    m_vNextEntry.Clear();
    const qCTkEntityCpntCutsceneSecondarySettings* settings = Settings();
    // One counter per group, with null groups included, so that the index from SelectGroup can be
    // used directly. Rebinding starts every group at its first entry again.
    for (u32 i = 0; settings && i < settings->m_vpGroups.GetCount(); ++i)
        m_vNextEntry.Append(0u);
    // The flag keeps a second bind without an unbind in between from registering the post update
    // twice.
    if (!m_bRegistered)
    {
        RegisterPostUpdate(kPostUpdatePriority);
        m_bRegistered = true;
    }
}

void qCTkEntityCpntCutsceneSecondary::UnbindPersistentData()
{
    if (m_bRegistered)
    {
        UnregisterPostUpdate(kPostUpdatePriority);
        m_bRegistered = false;
    }
    qIEntityCpnt::UnbindPersistentData();
}

// Tests the same conditions as OnActivate and also wants a list with entries. It does not check
// that the next entry can be spawned, so an activation may still end at once.
bool qCTkEntityCpntCutsceneSecondary::IsAvailable() const
{
    const qCTkCutsceneSceneContext* cutscenes = CutscenesOf(m_pEntity);
    if (cutscenes && !cutscenes->CanPlaySecondary())
        return false;
    const qCTGoPtrList<qCEntitySpawnerGo>* list = nullptr;
    i32 index = -1;
    return Settings() && Settings()->SelectGroup(m_pEntity, list, index) && list->GetCount() != 0;
}

void qCTkEntityCpntCutsceneSecondary::PostUpdate(const qSTime&)
{
    // Availability is worked out by polling, which means a group selection each time, so it is
    // skipped while nobody listens. With listeners the value is published on each post update,
    // whether it changed or not.
    if (m_oAvailableListeners.IsEmpty())
        return;
    PublishEntityValue(m_oAvailableListeners, qCEntityValueUnionArg(IsAvailable()));
}

qCEntityValueListeners* qCTkEntityCpntCutsceneSecondary::GetValueListeners(u32 valueId)
{
    return valueId == kAvailableValueId ? &m_oAvailableListeners : qIEntityCpnt::GetValueListeners(valueId);
}

// Each step may fail: no group, no entry, no entity or no core on it. They all lead to the test at
// the end, where the component deactivates itself, so it does not stay active without a cutscene
// to follow.
void qCTkEntityCpntCutsceneSecondary::OnActivate()
{
    const qCTkCutsceneSceneContext* cutscenes = CutscenesOf(m_pEntity);
    const qCTkEntityCpntCutsceneSecondarySettings* settings = Settings();
    const qCTGoPtrList<qCEntitySpawnerGo>* list = nullptr;
    i32 index = -1;
    if (settings && (!cutscenes || cutscenes->CanPlaySecondary()) && settings->SelectGroup(m_pEntity, list, index))
    {
        m_pSelectedSpawners = list;
        m_iSelectedGroup = index;
        const u32 entry = GetNextEntry(u32(index));
        qCEntitySpawnerGo* spawner = entry < list->GetCount() ? list->Get(entry) : nullptr;
        if (spawner)
        {
            // An entity that is still spawned is reused. This happens after OnDeactivate has left
            // a cutscene in place because its security component was aborting.
            qCEntity* entity = spawner->GetEntity() ? spawner->GetEntity() : spawner->Spawn();
            m_pRunningCore = entity ? static_cast<qCTkEntityCpntCutsceneDialogCore*>(
                                          entity->FindCpnt(qCTkEntityCpntCutsceneDialogCore::GetStaticMetaClass()))
                                    : nullptr;
            if (m_pRunningCore)
            {
                m_pRunningSpawner = spawner;
                m_pRunningCore->m_oDeactivationBeginSignal
                    .ConnectMember<&qCTkEntityCpntCutsceneSecondary::_OnCoreDeactivating>(this);
            }
        }
    }
    // OnDeactivate finds no running core in this case and only clears the selection, so the
    // group's progress does not move.
    if (!m_pRunningCore)
        Deactivate();
}

// Called as the core's deactivation begins, when OnDeactivate can still read its current index and
// play list.
void qCTkEntityCpntCutsceneSecondary::_OnCoreDeactivating(qIEntityCpnt*)
{
    Deactivate();
}

void qCTkEntityCpntCutsceneSecondary::OnDeactivate()
{
    if (m_pRunningCore)
    {
        // Disconnected before anything else, so that the core's own deactivation cannot call back
        // into this component again.
        m_pRunningCore->m_oDeactivationBeginSignal.RemoveMember<&qCTkEntityCpntCutsceneSecondary::_OnCoreDeactivating>(this);
        // The cutscene counts as ended only if it stood on the last item of its play list. With 3
        // items, index 2 is ended and index 1 is interrupted; a negative index is never ended.
        const bool ended = m_pRunningCore->GetCurrentIndex() >= 0 &&
                           m_pRunningCore->GetPlayList().GetCount() == u32(m_pRunningCore->GetCurrentIndex() + 1);
        if (m_iSelectedGroup >= 0 && u32(m_iSelectedGroup) < m_vNextEntry.GetCount() && ended && m_pSelectedSpawners)
        {
            u32& entry = m_vNextEntry[u32(m_iSelectedGroup)];
            // Progress stops at the last entry, which then repeats. With 3 spawners the counter
            // goes 0, 1, 2, 2. An empty list gives 0 and avoids the unsigned wrap of 0 - 1.
            const u32 last = m_pSelectedSpawners->GetCount() ? m_pSelectedSpawners->GetCount() - 1 : 0;
            entry = entry + 1 < last ? entry + 1 : last;
        }
        else if (!ended && m_pRunningSpawner)
        {
            qCEntity* entity = m_pRunningCore->GetEntity();
            const auto* security = entity ? static_cast<const qCTkEntityCpntCutsceneSecurity*>(
                                                entity->FindCpnt(qCTkEntityCpntCutsceneSecurity::GetStaticMetaClass()))
                                          : nullptr;
            // A cutscene the arbitration pushed out stays; an interrupted one starts afresh next time.
            // The cutscene entity is in the middle of its core's deactivation: it goes after the phase.
            if (!security || !security->IsAborting())
            {
                if (qIEntitySceneHost* host = m_pEntity ? m_pEntity->GetSceneHost() : nullptr)
                    host->QueueDeferredCall(
                        qIEntitySceneHost::DeferredCall::FromMember<&qCEntitySpawnerGo::Despawn>(m_pRunningSpawner));
                else
                    m_pRunningSpawner->Despawn();
            }
        }
        m_pRunningCore = nullptr;
        m_pRunningSpawner = nullptr;
    }
    // Only the selection is reset. The counters in m_vNextEntry stay, so the next activation
    // carries on where this group stopped.
    m_iSelectedGroup = -1;
    m_pSelectedSpawners = nullptr;
}
