// The entity LOD component: joins a LOD category by name and runs, at each level, the component
// of its entity picked for that level; it publishes its level as entity values.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "kernel/containers/NodeList.h"
#include "kernel/hashing/HashId.h"

class qCTkLODCategory;
class qCTkLodSceneContext;

class qCTkEntityCpntLodSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntLodSettings, 0x140D1136u)

public:
    qCTkEntityCpntLodSettings();

    // The base, the category name, the level pickers.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void PostLoadResources() override { m_pCategory = nullptr; }
    void UnloadResources() override;
    // The category of that name in context (cached); null when none.
    qCTkLODCategory* FindCategory(const qCTkLodSceneContext* context);

    qCHashId m_oCategory;
    qCTVector<qCEntityCpntPicker> m_vLevelCpnts;
    qCTkLODCategory* m_pCategory = nullptr; // cached, not owned
};

class qCTkEntityCpntLod : public qIEntityCpnt, public qCTNodeListNode<qCTkEntityCpntLod>
{
    Q_META_CLASS(qCTkEntityCpntLod, 0x140D1137u)

public:
    static constexpr u32 kNoLevel = 0xFFFFFFFFu;
    static constexpr u32 kIsAtLastLevelId = 0x140E1E48u;
    static constexpr u32 kCurrentLevelId = 0x140E1E49u;
    static constexpr u32 kIsNotAtLastLevelId = 0x140E1E4Au;
    static constexpr u32 kIsLevelActiveId = 0x140E1DDEu; // + level

    qCTkEntityCpntLod() = default;
    // A copy takes every field but the queue links: it is in no queue until it is queued itself.
    qCTkEntityCpntLod(const qCTkEntityCpntLod& other);
    ~qCTkEntityCpntLod() override;

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    // Switches the level's components, re-queues the component at its level (kNoLevel: none) and
    // publishes the level values. A level at or above the count is refused (reported once).
    void SetLevel(u32 level);
    u32 GetLevel() const { return m_uCurrentLevel; }
    u32 GetLevelCount() const { return m_vLevelListeners.GetCount(); }
    qCTkLODCategory* GetCategory() const { return m_pCategory; }
    // The queue of the current level; null without one.
    qCTNodeList<qCTkEntityCpntLod>* GetLevelQueue() const;

private:
    qCTVector<qCEntityValueListeners> m_vLevelListeners;
    qCEntityValueListeners m_vIsLastListeners;
    qCEntityValueListeners m_vIsNotLastListeners;
    qCEntityValueListeners m_vLevelValueListeners;
    u32 m_uCurrentLevel = kNoLevel;
    bool m_bReportedLevel = false;
    qCTVector<qIEntityCpnt*> m_vpLevelCpnts;
    qCTkLODCategory* m_pCategory = nullptr;
    qCTkLodSceneContext* m_pContext = nullptr;
};
