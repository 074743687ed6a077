// The spawn manager: chooses which entities of its listed spawners may stay, by alternative sets
// (categories, the first whose condition passes is active) and by difficulty (each category lists
// spawners for every difficulty, from difficulty 1 and for difficulty 2 only). Entities of listed
// spawners outside the active category, or above the game's difficulty, are despawned.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntTests.h"
#include "entity/EntitySpawnerGo.h"
#include "game_objects/GoPtrList.h"

#include <memory>
#include <vector>

class qCTkEntityCpntSpawnManager;
class qCTkEntityCpntSpawnManagerSettings;

class qCTkSpawnCategorySettings : public qISerializable
{
    Q_META_CLASS(qCTkSpawnCategorySettings, 0x1532EA0Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr u32 kTierCount = 3;
    using ChangeListeners = qCDelegateList<void()>;

    qCTkSpawnCategorySettings();
    qCTkSpawnCategorySettings(const qCTkSpawnCategorySettings&) = delete;
    qCTkSpawnCategorySettings& operator=(const qCTkSpawnCategorySettings&) = delete;
    // The three lists, the condition, then the name (from 1.1).
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sName; }
    // Gives the category and its lists their owner, once.
    void FixOwner(qCTkEntityCpntSpawnManagerSettings* owner);
    qCTGoPtrList<qCEntitySpawnerGo>& GetTier(u32 tier) { return *m_apTiers[tier]; }
    const qCTGoPtrList<qCEntitySpawnerGo>& GetTier(u32 tier) const { return *m_apTiers[tier]; }

    qCTString<qChar> m_sName;
    qCCombinerCpntTestSettings m_oCondition;
    qCTGoPtrList<qCEntitySpawnerGo> m_oSpawnersAnyDifficulty;
    qCTGoPtrList<qCEntitySpawnerGo> m_oSpawnersDifficulty1;
    qCTGoPtrList<qCEntitySpawnerGo> m_oSpawnersDifficulty2;
    ChangeListeners m_oChangeListeners; // not stored
    qCTkEntityCpntSpawnManagerSettings* m_pOwner = nullptr; // not stored

private:
    qCTGoPtrList<qCEntitySpawnerGo>* m_apTiers[kTierCount];
};

class qCTkEntityCpntSpawnManagerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntSpawnManagerSettings, 0x1532EA11u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntSpawnManagerSettings() = default;
    ~qCTkEntityCpntSpawnManagerSettings() override;
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override;
    void UnloadResources() override;
    // Takes ownership.
    void AddCategory(qCTkSpawnCategorySettings* category);

    qCTVector<qCTkSpawnCategorySettings*> m_vpCategories;
};

// The run-time side of one category: its condition, the resolved spawners of each tier and the
// listeners it hangs on them.
class qCTkSpawnCategory
{
    Q_META_CLASS(qCTkSpawnCategory, 0x1532EA10u)

public:
    qCTkSpawnCategory() = default;
    virtual ~qCTkSpawnCategory() { Unbind(); }
    qCTkSpawnCategory(const qCTkSpawnCategory&) = delete;
    qCTkSpawnCategory& operator=(const qCTkSpawnCategory&) = delete;

    void Bind(qCTkEntityCpntSpawnManager* manager, const qCTkSpawnCategorySettings* settings, qCEntity* entity);
    void Unbind();
    bool Passes() const { return m_oCondition.Evaluate(); }
    // The before-spawn listener of each tier.
    void OnBeforeSpawnTier0(qCEntitySpawnerGo* spawner);
    void OnBeforeSpawnTier1(qCEntitySpawnerGo* spawner);
    void OnBeforeSpawnTier2(qCEntitySpawnerGo* spawner);
    void OnConditionChanged();
    void OnSettingsChanged();
    qCEntitySpawnerGo::SpawnerListeners::Delegate TierListener(u32 tier);

    qCCombinerCpntTest m_oCondition;
    std::vector<qCEntitySpawnerGo*> m_avpTiers[qCTkSpawnCategorySettings::kTierCount];
    const qCTkSpawnCategorySettings* m_pSettings = nullptr;
    qCTkEntityCpntSpawnManager* m_pManager = nullptr;
};

class qCTkEntityCpntSpawnManager : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntSpawnManager, 0x1532EA12u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;
    struct STier
    {
        qCTkSpawnCategory* m_pCategory;
        i32 m_iTier;
    };

    qCTkEntityCpntSpawnManager() = default;
    qCTkEntityCpntSpawnManager(const qCTkEntityCpntSpawnManager& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override;

    void SelectActiveCategory();
    void LinkSpawners(qCTkSpawnCategory& category);
    void UnlinkSpawners(qCTkSpawnCategory& category);
    void OnSettingsChanged(qCTkSpawnCategory& category);
    void OnBeforeSpawn(qCTkSpawnCategory& category, i32 tier, qCEntitySpawnerGo* spawner);
    void OnSpawned(qCEntitySpawnerGo* spawner);
    void InitialCheck();

    const qCTkSpawnCategory* GetActiveCategory() const { return m_pActiveCategory; }
    u32 GetCategoryCount() const { return u32(m_vCategories.size()); }
    const qCTkSpawnCategory& GetCategory(u32 i) const { return *m_vCategories[i]; }
    bool IsFirstCheckPending() const { return m_bFirstCheckPending; }

private:
    // The game's difficulty (2 outside a game scene, as a new scene starts).
    i32 GetDifficulty() const;
    // The first pair of the active category decides; none: the entity goes.
    bool Keeps(const std::vector<STier>& tiers) const;

    qCTkSpawnCategory* m_pActiveCategory = nullptr;
    std::vector<std::unique_ptr<qCTkSpawnCategory>> m_vCategories;
    qCEntitySpawnerGo* m_pPendingSpawner = nullptr;
    std::vector<STier> m_vPendingTiers;
    bool m_bFirstCheckPending = false;
};
