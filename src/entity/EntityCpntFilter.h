// The component filter: decides, per entity, which components are created at all. Its settings
// list items grouped by name (an item "Doors|Open" belongs to the group "Doors"); each item names
// the components that belong to it. While the settings' resources are loaded they filter the
// creation of every component of their owner: a component that a grouped item lists is created
// only when the entity's filter data names that item as its group's choice.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntFilterSettings;
class qCEntityCpntFilterSettingsGroup;

class qCEntityCpntFilter : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntFilter, 0x10EC855Au)
};

// One stored dependency name; the runtime keeps it and reads nothing of it.
class qCEntityCpntFilterSettingsItemDependency
{
    Q_META_VALUE_CLASS(qCEntityCpntFilterSettingsItemDependency, 0x10EC8514u)

public:
    qCTString<qChar> m_sName;
};

template <>
struct qSIsRelocatable<qCEntityCpntFilterSettingsItemDependency> : std::true_type
{
};

class qCEntityCpntFilterSettingsItem : public qISerializable
{
    Q_META_CLASS(qCEntityCpntFilterSettingsItem, 0x10EC853Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    bool Serialize(qISerializer& s) override;
    // The item's name.
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sName; }

    qCEntityCpntFilterSettings* m_pOwner = nullptr;
    // Without a group the item filters nothing.
    qCEntityCpntFilterSettingsGroup* m_pGroup = nullptr;
    qCTString<qChar> m_sName;
    f32 m_fWeight = 1.0f;
    qCTVector<qCEntityCpntPicker> m_vCpnts;
    qCTVector<qCEntityCpntFilterSettingsItemDependency> m_vDependencies;
};

class qCEntityCpntFilterSettingsGroup : public qISerializable
{
    Q_META_CLASS(qCEntityCpntFilterSettingsGroup, 0x10EC8532u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr u32 kMaxChoiceMode = 3;

    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sName; }

    qCEntityCpntFilterSettings* m_pOwner = nullptr;
    qCTString<qChar> m_sName;
    u32 m_uWord = 0;
    u32 m_eChoiceMode = 0;
    qCTVector<qCEntityCpntFilterSettingsItem*> m_vpItems; // not owned
};

class qCEntityCpntFilterSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntFilterSettings, 0x10EC854Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    static constexpr i32 kOrderPriority = 990;
    static constexpr const char* kHelpText = "Filter which components should be created or not";

    qCEntityCpntFilterSettings() = default;
    // Deletes the items and the groups.
    ~qCEntityCpntFilterSettings() override;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Gives the items' pickers their owner, then joins the owner's creation filters.
    void LoadResources(qCEntitySettings* owner) override;
    // Leaves the owner's creation filters.
    void UnloadResources() override;
    // A filter entry without group records.
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    i32 GetOrderPriority() const override { return kOrderPriority; }

    // The creation filter: see the source.
    void FilterCreation(qIEntityCpntSettings* candidate, qCEntity* entity, bool& create);

    qCTVector<qCEntityCpntFilterSettingsItem*> m_vpItems;   // owned
    qCTVector<qCEntityCpntFilterSettingsGroup*> m_vpGroups; // owned
    u32 m_uWord = 0;

private:
    void DeleteOwned();

    qCEntitySettings* m_pFilteredOwner = nullptr;
};

// The choice of one group for one entity.
class qCEntityCpntFilterGroupPersistentData : public qISerializable
{
    Q_META_CLASS(qCEntityCpntFilterGroupPersistentData, 0x10EC851Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    enum EState : u32
    {
        State_Undefined = 0,
        State_NoItem = 1,
        State_Item = 3,
        State_Max = 3,
    };

    bool Serialize(qISerializer& s) override;
    // "<group> >> <chosen item>".
    void GetClassLabel(qCTString<qChar>& out) const override;

    qISerializable* m_pOwner = nullptr;
    qCTString<qChar> m_sGroupName;
    // The full name of the chosen item; empty when none is chosen.
    qCTString<qChar> m_sChosenItem;
    u32 m_eState = State_Undefined;
    u32 m_uWord = 0;
};

class qCEntityCpntFilterPersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCEntityCpntFilterPersistentData, 0x10EC8528u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntFilterPersistentData() = default;
    // The group records are copied.
    qCEntityCpntFilterPersistentData(const qCEntityCpntFilterPersistentData& other);
    ~qCEntityCpntFilterPersistentData() override;

    bool Serialize(qISerializer& s) override;
    void OnOwnerEnterScene() override {}
    void OnOwnerSceneChanged() override {}
    void OnOwnerExitScene() override {}

    // The first record of the group named name (same bytes); null when none.
    qCEntityCpntFilterGroupPersistentData* FindGroup(const qCTStringRef<qChar>& name) const;

    qCTVector<qCEntityCpntFilterGroupPersistentData*> m_vpGroupData; // owned
    u32 m_uWord = 0;

private:
    void DeleteGroups();
};
