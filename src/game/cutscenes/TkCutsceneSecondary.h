// Secondary cutscenes: a character offers optional conversations in groups, each guarded by a
// component of its entity whose activity is the group's condition. Activation spawns the chosen
// group's current cutscene and lets the cutscene arbitration decide whether it plays; a dialog
// played to its end advances the group, whose last cutscene repeats. Every frame the component
// tells its listeners whether a secondary cutscene is available.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game_objects/GoPtrList.h"
#include "kernel/containers/Vector.h"

class qCTkEntityCpntCutsceneDialogCore;
class qCTkEntityCpntCutsceneSecondarySettings;

class qCTkCutsceneSecondaryGroup : public qISerializable
{
    Q_META_CLASS(qCTkCutsceneSecondaryGroup, 0x15849AD8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkCutsceneSecondaryGroup() = default;
    // The spawner paths (answering to the same owner, unresolved), the picker and the back pointer.
    qCTkCutsceneSecondaryGroup(const qCTkCutsceneSecondaryGroup& other);
    qCTkCutsceneSecondaryGroup& operator=(const qCTkCutsceneSecondaryGroup&) = delete;

    // The spawner list, then the condition picker.
    bool Serialize(qISerializer& s) override;

    qCTGoPtrList<qCEntitySpawnerGo> m_oCutsceneSpawners;
    qCEntityCpntPicker m_oConditionPicker;
    qCTkEntityCpntCutsceneSecondarySettings* m_pOwner = nullptr; // not stored
};

class qCTkEntityCpntCutsceneSecondarySettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCutsceneSecondarySettings, 0x14E3BC76u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntCutsceneSecondarySettings() = default;
    qCTkEntityCpntCutsceneSecondarySettings(const qCTkEntityCpntCutsceneSecondarySettings&) = delete;
    qCTkEntityCpntCutsceneSecondarySettings& operator=(const qCTkEntityCpntCutsceneSecondarySettings&) = delete;
    ~qCTkEntityCpntCutsceneSecondarySettings() override;

    // The base; 1.0 held one spawner list (it becomes a group), 1.1 the groups.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override;
    void UnloadResources() override;

    // The first group whose condition component is active (a single group without a condition
    // always qualifies); false when none does.
    bool SelectGroup(const qCEntity* entity, const qCTGoPtrList<qCEntitySpawnerGo>*& list, i32& index) const;
    // Each group belongs to these settings and points at spawners.
    void AdoptGroups();

    qCTVector<qCTkCutsceneSecondaryGroup*> m_vpGroups; // owned
};

class qCTkEntityCpntCutsceneSecondary : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCutsceneSecondary, 0x14E3BC77u)

public:
    static constexpr u32 kAvailableValueId = 0x159CA069u;
    static constexpr i32 kPostUpdatePriority = 950;

    qCTkEntityCpntCutsceneSecondary() = default;
    qCTkEntityCpntCutsceneSecondary(const qCTkEntityCpntCutsceneSecondary& other);
    ~qCTkEntityCpntCutsceneSecondary() override;

    // Progress starts again; the availability step joins the post-update phase.
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    // Tells the listeners, every frame, whether a secondary cutscene could start now.
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Spawns the chosen group's current cutscene and waits for its dialog core; ends at once when
    // nothing can start.
    void OnActivate() override;
    // A dialog played to its end advances the group; an interrupted one is despawned to start
    // afresh, unless the arbitration pushed it out.
    void OnDeactivate() override;

    bool IsAvailable() const;
    i32 GetSelectedGroup() const { return m_iSelectedGroup; }
    u32 GetNextEntry(u32 group) const { return group < m_vNextEntry.GetCount() ? m_vNextEntry[group] : 0; }
    qCTkEntityCpntCutsceneDialogCore* GetRunningCore() const { return m_pRunningCore; }

private:
    const qCTkEntityCpntCutsceneSecondarySettings* Settings() const
    {
        return static_cast<const qCTkEntityCpntCutsceneSecondarySettings*>(m_pSettings);
    }
    void _OnCoreDeactivating(qIEntityCpnt* core);

    const qCTGoPtrList<qCEntitySpawnerGo>* m_pSelectedSpawners = nullptr;
    i32 m_iSelectedGroup = -1;
    qCTVector<u32> m_vNextEntry;
    qCTkEntityCpntCutsceneDialogCore* m_pRunningCore = nullptr;
    qCEntitySpawnerGo* m_pRunningSpawner = nullptr;
    qCEntityValueListeners m_oAvailableListeners;
    bool m_bRegistered = false;
};
