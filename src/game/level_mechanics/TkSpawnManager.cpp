/*
 * Decides which entities made by a set of spawners may stay, by active category and difficulty.
 * Categories hold three tiers of spawner lists and a condition, and the first one in settings
 * order that passes is active. An entity stays if the active category lists its spawner at a tier
 * no higher than the difficulty; otherwise QueueDeferredNotify is called on it. Entities present
 * at the start are judged together in the first post-update. Later ones are judged per spawn: the
 * before-spawn listeners collect tiers and the after-spawn listener decides. Spawners that no
 * category lists are left alone.
 */
#include "game/level_mechanics/TkSpawnManager.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game_framework/StateSaveOwnership.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
void FillCategorySettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Category"_qs);
    metaClass->SetVersion(1, qCTkSpawnCategorySettings::kVersionMinor);
}

void FillSpawnManagerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Spawner Manager"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntSpawnManagerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkSpawnCategorySettings, qISerializable, MetaClassOption_NoCopy, &FillCategorySettings)
Q_META_CLASS_REGISTER(qCTkSpawnCategory, qCNullClass, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntSpawnManagerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSpawnManagerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntSpawnManager, qIEntityCpnt, MetaClassOption_None, nullptr)

// --- Settings ---------------------------------------------------------------------------------

qCTkSpawnCategorySettings::qCTkSpawnCategorySettings()
    : m_sName("Category"_qs), m_apTiers{&m_oSpawnersAnyDifficulty, &m_oSpawnersDifficulty1, &m_oSpawnersDifficulty2}
{
}

// The chain of calls is the file layout. The name exists from minor 1 on, so a minor 0 file keeps
// the constructor's "Category".
bool qCTkSpawnCategorySettings::Serialize(qISerializer& s)
{
    const u32 v = StoredMinor(s, *s_pMetaClass);
    const bool ok = s.SerializeObject(m_oSpawnersAnyDifficulty, "") && s.SerializeObject(m_oSpawnersDifficulty1, "") &&
                    s.SerializeObject(m_oSpawnersDifficulty2, "") && s.SerializeObject(m_oCondition, "") &&
                    (v < 1 || s.SerializeString(m_sName, ""));
    return ok;
}

// The first owner sticks and later calls do nothing, which lets AddCategory, Serialize and
// LoadResources all call it.
void qCTkSpawnCategorySettings::FixOwner(qCTkEntityCpntSpawnManagerSettings* owner)
{
    if (m_pOwner)
        return;
    m_pOwner = owner;
    for (qCTGoPtrList<qCEntitySpawnerGo>* list : m_apTiers)
        list->SetOwner(owner);
}

qCTkEntityCpntSpawnManagerSettings::~qCTkEntityCpntSpawnManagerSettings()
{
    for (qCTkSpawnCategorySettings* category : m_vpCategories)
    {
        // The back pointer is cleared first, so whatever runs during the delete finds no owner to
        // reach back into.
        category->m_pOwner = nullptr;
        delete category;
    }
}

// Takes ownership: the destructor deletes the category, so it must come from new, must not be null
// and must not be added twice.
void qCTkEntityCpntSpawnManagerSettings::AddCategory(qCTkSpawnCategorySettings* category)
{
    category->FixOwner(this);
    m_vpCategories.Append(category);
}

bool qCTkEntityCpntSpawnManagerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The result is kept until the end, so that a failed read still gets its null entries removed
    // and its owners set.
    const bool read = SerializeOwnedVector(s, m_vpCategories, this);
    if (!s.IsSaving())
    {
        // Repeated until Remove reports nothing more to take out. The other loops over the
        // categories, the destructor's included, dereference the entries without a null check.
        while (m_vpCategories.Remove(nullptr))
        {
        }
        for (qCTkSpawnCategorySettings* category : m_vpCategories)
            category->FixOwner(this);
    }
    return read;
}

const qIMetaClass* qCTkEntityCpntSpawnManagerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntSpawnManager::s_pMetaClass;
}

void qCTkEntityCpntSpawnManagerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCTkSpawnCategorySettings* category : m_vpCategories)
    {
        // Does nothing for a category that already has its owner; otherwise the lists get theirs
        // before they are resolved.
        category->FixOwner(this);
        for (u32 t = 0; t < qCTkSpawnCategorySettings::kTierCount; ++t)
            category->GetTier(t).ResolveAll();
        category->m_oCondition.LoadResources(this);
    }
}

void qCTkEntityCpntSpawnManagerSettings::Reresolve()
{
    for (qCTkSpawnCategorySettings* category : m_vpCategories)
        for (u32 t = 0; t < qCTkSpawnCategorySettings::kTierCount; ++t)
            category->GetTier(t).ReresolveAll();
}

void qCTkEntityCpntSpawnManagerSettings::UnloadResources()
{
    for (qCTkSpawnCategorySettings* category : m_vpCategories)
    {
        // Condition first, then the lists, then the base: the reverse of LoadResources.
        category->m_oCondition.UnloadResources();
        for (u32 t = 0; t < qCTkSpawnCategorySettings::kTierCount; ++t)
            category->GetTier(t).UnresolveAll();
    }
    qIEntityCpntSettings::UnloadResources();
}

// --- Run-time category ------------------------------------------------------------------------

void qCTkSpawnCategory::Bind(qCTkEntityCpntSpawnManager* manager, const qCTkSpawnCategorySettings* settings,
                             qCEntity* entity)
{
    m_pManager = manager;
    m_pSettings = settings;
    m_oCondition.Init(&settings->m_oCondition, entity);
    // The delegate holds this object's address, so a bound category must stay where it is in
    // memory until Unbind.
    m_oCondition.SetChangeTarget(qIEntityCpntTest::ChangeTarget::FromMember<&qCTkSpawnCategory::OnConditionChanged>(this));
}

void qCTkSpawnCategory::Unbind()
{
    // The change target is removed before Uninit, so that tearing down the condition cannot make
    // the manager select a category again.
    m_oCondition.SetChangeTarget({});
    m_oCondition.Uninit();
    // Null settings mark the category as unbound; SelectActiveCategory and LinkSpawners skip it
    // then.
    m_pSettings = nullptr;
    m_pManager = nullptr;
}

// The listener receives only the spawner, so the tier is carried by which of the three methods is
// connected.
void qCTkSpawnCategory::OnBeforeSpawnTier0(qCEntitySpawnerGo* spawner)
{
    if (m_pManager)
        m_pManager->OnBeforeSpawn(*this, 0, spawner);
}

void qCTkSpawnCategory::OnBeforeSpawnTier1(qCEntitySpawnerGo* spawner)
{
    if (m_pManager)
        m_pManager->OnBeforeSpawn(*this, 1, spawner);
}

void qCTkSpawnCategory::OnBeforeSpawnTier2(qCEntitySpawnerGo* spawner)
{
    if (m_pManager)
        m_pManager->OnBeforeSpawn(*this, 2, spawner);
}

// Builds an equal delegate on each call with the same tier, which is how UnlinkSpawners removes
// what LinkSpawners connected. Values other than 0 and 1 give the tier 2 listener.
qCEntitySpawnerGo::SpawnerListeners::Delegate qCTkSpawnCategory::TierListener(u32 tier)
{
    using Listener = qCEntitySpawnerGo::SpawnerListeners::Delegate;
    switch (tier)
    {
    case 0: return Listener::FromMember<&qCTkSpawnCategory::OnBeforeSpawnTier0>(this);
    case 1: return Listener::FromMember<&qCTkSpawnCategory::OnBeforeSpawnTier1>(this);
    default: return Listener::FromMember<&qCTkSpawnCategory::OnBeforeSpawnTier2>(this);
    }
}

void qCTkSpawnCategory::OnConditionChanged()
{
    // All categories are looked at again, since this change can affect which one comes first: if A
    // precedes B and starts to pass, A replaces B.
    if (m_pManager)
        m_pManager->SelectActiveCategory();
}

void qCTkSpawnCategory::OnSettingsChanged()
{
    if (m_pManager)
        m_pManager->OnSettingsChanged(*this);
}

// --- Manager ----------------------------------------------------------------------------------

void qCTkEntityCpntSpawnManager::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // UnresolveLinks leaves the unbound categories in the vector; they are destroyed here at the
    // next resolve, or with the manager.
    m_vCategories.clear();
    const auto* settings = static_cast<const qCTkEntityCpntSpawnManagerSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    for (const qCTkSpawnCategorySettings* categorySettings : settings->m_vpCategories)
    {
        // Allocated one by one because delegates, m_pActiveCategory and the pending tiers hold the
        // category's address. Growth of the vector moves only the owning pointers.
        m_vCategories.push_back(std::make_unique<qCTkSpawnCategory>());
        m_vCategories.back()->Bind(this, categorySettings, m_pEntity);
    }
}

void qCTkEntityCpntSpawnManager::UnresolveLinks()
{
    for (std::unique_ptr<qCTkSpawnCategory>& category : m_vCategories)
        category->Unbind();
    m_pActiveCategory = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntSpawnManager::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    for (std::unique_ptr<qCTkSpawnCategory>& category : m_vCategories)
    {
        LinkSpawners(*category);
        // The settings are reached as const, but the listener list on them has to change, hence
        // the cast here and in UnbindPersistentData.
        if (category->m_pSettings)
            const_cast<qCTkSpawnCategorySettings*>(category->m_pSettings)
                ->m_oChangeListeners.ConnectMember<&qCTkSpawnCategory::OnSettingsChanged>(category.get());
    }
    SelectActiveCategory();
    // While this is set, OnBeforeSpawn ignores spawns; InitialCheck judges the entities that exist
    // by then.
    m_bFirstCheckPending = true;
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntSpawnManager::UnbindPersistentData()
{
    // PostUpdate has already unregistered itself if the flag is clear, so registration and removal
    // stay paired.
    if (m_bFirstCheckPending)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bFirstCheckPending = false;
    for (std::unique_ptr<qCTkSpawnCategory>& category : m_vCategories)
    {
        // Taken off here, before the run-time category can go.
        if (category->m_pSettings)
            const_cast<qCTkSpawnCategorySettings*>(category->m_pSettings)
                ->m_oChangeListeners.RemoveMember<&qCTkSpawnCategory::OnSettingsChanged>(category.get());
        UnlinkSpawners(*category);
    }
    // A spawn can be announced but not finished at this point; its spawner must not keep a
    // listener to this manager.
    if (m_pPendingSpawner)
        m_pPendingSpawner->GetAfterSpawnListeners().RemoveMember<&qCTkEntityCpntSpawnManager::OnSpawned>(this);
    m_pPendingSpawner = nullptr;
    m_vPendingTiers.clear();
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntSpawnManager::PostUpdate(const qSTime& time)
{
    (void)time;
    InitialCheck();
    if (m_bFirstCheckPending)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bFirstCheckPending = false;
}

// Settings order is the priority. If no category passes, the pointer stays null and Keeps refuses
// every entity it is asked about. A switch counts for later decisions only: entities already
// judged are not looked at again.
void qCTkEntityCpntSpawnManager::SelectActiveCategory()
{
    m_pActiveCategory = nullptr;
    for (std::unique_ptr<qCTkSpawnCategory>& category : m_vCategories)
        if (category->m_pSettings && category->Passes())
        {
            m_pActiveCategory = category.get();
            return;
        }
}

// Copies the spawners into m_avpTiers, so that UnlinkSpawners later works on exactly those
// connected here, even if the settings' list has changed since. Unresolved entries stay as null to
// keep the indices equal to the list's.
void qCTkEntityCpntSpawnManager::LinkSpawners(qCTkSpawnCategory& category)
{
    if (!category.m_pSettings)
        return;
    for (u32 t = 0; t < qCTkSpawnCategorySettings::kTierCount; ++t)
    {
        const qCTGoPtrList<qCEntitySpawnerGo>& list = category.m_pSettings->GetTier(t);
        std::vector<qCEntitySpawnerGo*>& spawners = category.m_avpTiers[t];
        spawners.assign(list.GetCount(), nullptr);
        for (u32 i = 0; i < list.GetCount(); ++i)
            if ((spawners[i] = list.Get(i)))
                spawners[i]->GetBeforeSpawnListeners().Connect(category.TierListener(t));
    }
}

void qCTkEntityCpntSpawnManager::UnlinkSpawners(qCTkSpawnCategory& category)
{
    for (u32 t = 0; t < qCTkSpawnCategorySettings::kTierCount; ++t)
    {
        for (qCEntitySpawnerGo* spawner : category.m_avpTiers[t])
            if (spawner)
                spawner->GetBeforeSpawnListeners().Remove(category.TierListener(t));
        category.m_avpTiers[t].clear();
    }
}

void qCTkEntityCpntSpawnManager::OnSettingsChanged(qCTkSpawnCategory& category)
{
    // Unlinking uses the old copy and linking reads the new lists, so the order matters.
    UnlinkSpawners(category);
    LinkSpawners(category);
}

void qCTkEntityCpntSpawnManager::OnBeforeSpawn(qCTkSpawnCategory& category, i32 tier, qCEntitySpawnerGo* spawner)
{
    if (m_bFirstCheckPending || !spawner)
        return;
    // A spawner listed in several places calls in once for each. With tier 1 of A and tier 0 of B,
    // the first call connects OnSpawned, and both calls add an entry, giving {A, 1} and {B, 0} for
    // a single decision.
    if (!m_pPendingSpawner)
    {
        m_pPendingSpawner = spawner;
        spawner->GetAfterSpawnListeners().ConnectMember<&qCTkEntityCpntSpawnManager::OnSpawned>(this);
    }
    m_vPendingTiers.push_back({&category, tier});
}

void qCTkEntityCpntSpawnManager::OnSpawned(qCEntitySpawnerGo* spawner)
{
    // Connected for one spawn only; the next OnBeforeSpawn connects it again.
    spawner->GetAfterSpawnListeners().RemoveMember<&qCTkEntityCpntSpawnManager::OnSpawned>(this);
    // The spawner may have no entity, in which case only the pending state is reset.
    if (qCEntity* entity = spawner->GetEntity(); entity && !Keeps(m_vPendingTiers))
        entity->QueueDeferredNotify();
    m_pPendingSpawner = nullptr;
    m_vPendingTiers.clear();
}

// Gathers all tiers of an entity before judging it. Judged per list entry, an entity kept by the
// active category would still be turned down for its entry in an inactive one.
void qCTkEntityCpntSpawnManager::InitialCheck()
{
    struct SRecord
    {
        qCEntity* m_pEntity;
        std::vector<STier> m_vTiers;
    };
    std::vector<SRecord> records;
    for (std::unique_ptr<qCTkSpawnCategory>& category : m_vCategories)
        for (u32 t = 0; t < qCTkSpawnCategorySettings::kTierCount; ++t)
            for (qCEntitySpawnerGo* spawner : category->m_avpTiers[t])
            {
                qCEntity* entity = spawner ? spawner->GetEntity() : nullptr;
                if (!entity || !entity->IsInScene())
                    continue;
                auto it = std::find_if(records.begin(), records.end(),
                                       [entity](const SRecord& r) { return r.m_pEntity == entity; });
                if (it == records.end())
                    it = records.insert(records.end(), SRecord{entity, {}});
                it->m_vTiers.push_back({category.get(), i32(t)});
            }
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (!Keeps(it->m_vTiers))
            it->m_pEntity->QueueDeferredNotify();
}

i32 qCTkEntityCpntSpawnManager::GetDifficulty() const
{
    const auto* scene = m_pEntity ? dynamic_cast<const qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    // Without a game scene the difficulty counts as 2, which admits all three tiers.
    return scene ? i32(scene->GetDifficulty()) : 2;
}

// The first entry that belongs to the active category decides, and later ones are not consulted.
// At difficulty 1, tiers 0 and 1 are kept and tier 2 is refused. With no active category, or no
// entry for it, the answer is false.
bool qCTkEntityCpntSpawnManager::Keeps(const std::vector<STier>& tiers) const
{
    for (const STier& tier : tiers)
        if (tier.m_pCategory == m_pActiveCategory && m_pActiveCategory)
            return GetDifficulty() >= tier.m_iTier;
    return false;
}
