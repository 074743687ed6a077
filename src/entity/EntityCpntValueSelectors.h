// Value selectors: forward, under one typed value id, the current value of the selected entry of a
// list of candidates. The value selector selects the first entry whose Bool condition is true; the
// value switch selector the first whose comparison of a picked Int with its case value holds. Both
// react to value changes only.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntValueSelectorEntrySettings : public qISerializable
{
    Q_META_CLASS(qCEntityCpntValueSelectorEntrySettings, 0x106FC103u)

public:
    qCEntityCpntValueSelectorEntrySettings() = default;
    qCEntityCpntValueSelectorEntrySettings(const qCEntityCpntValueSelectorEntrySettings&) = default;
    qCEntityCpntValueSelectorEntrySettings& operator=(const qCEntityCpntValueSelectorEntrySettings&) = default;

    // Condition, then value.
    bool Serialize(qISerializer& s) override;

    qCEntityCpntValuePicker m_oValue;
    qCEntityCpntValuePicker m_oCondition;
};

// Its pickers never join a settings' picker list, so entries may move as bytes.
template <>
struct qSIsRelocatable<qCEntityCpntValueSelectorEntrySettings> : std::true_type
{
};

class qCEntityCpntValueSelectorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntValueSelectorSettings, 0x106FBF6Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The base, the output type, the entries (1.1).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Conditions become Bool, values the output type.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    i32 m_iOutputType = qCEntityValueUnion::Type_Float;
    qCTVector<qCEntityCpntValueSelectorEntrySettings> m_vEntries;
};

class qCEntityCpntValueSwitchSelectorEntrySettings : public qISerializable
{
    Q_META_CLASS(qCEntityCpntValueSwitchSelectorEntrySettings, 0x12E70F44u)

public:
    qCEntityCpntValueSwitchSelectorEntrySettings() = default;
    qCEntityCpntValueSwitchSelectorEntrySettings(const qCEntityCpntValueSwitchSelectorEntrySettings&) = default;
    qCEntityCpntValueSwitchSelectorEntrySettings& operator=(const qCEntityCpntValueSwitchSelectorEntrySettings&) = default;

    // Case value, comparison, value.
    bool Serialize(qISerializer& s) override;

    qCEntityCpntValuePicker m_oValue;
    u32 m_uComparison = 0;
    qCEntityCpntValuePicker m_oCaseValue;
};

// Its pickers never join a settings' picker list, so entries may move as bytes.
template <>
struct qSIsRelocatable<qCEntityCpntValueSwitchSelectorEntrySettings> : std::true_type
{
};

class qCEntityCpntValueSwitchSelectorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntValueSwitchSelectorSettings, 0x12E70F47u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The base, the output type, the switch value, the entries.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The switch and case values become Int, values the output type.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    i32 m_iOutputType = qCEntityValueUnion::Type_Float;
    qCEntityCpntValuePicker m_oSwitchValue;
    qCTVector<qCEntityCpntValueSwitchSelectorEntrySettings> m_vEntries;
};

// The runtime record of one entry of either selector.
struct qSValueSelectorEntryRt
{
    const void* m_pEntry = nullptr;
    qCEntityCpntValuePickerRt m_oValue;
    // The condition (value selector) or the case value (switch selector).
    qCEntityCpntValuePickerRt m_oCondition;
};

// What the two selectors share: the records, the selection and the forwarding of its value.
class qCEntityValueSelection
{
public:
    qCEntityValueSelection() = default;
    // The records are copied one by one; the copy's selection is its own record at the same place.
    qCEntityValueSelection(const qCEntityValueSelection& other);
    qCEntityValueSelection& operator=(const qCEntityValueSelection&) = delete;
    ~qCEntityValueSelection() { Clear(); }

    qSValueSelectorEntryRt* AddRecord(const void* entry);
    void Clear();
    u32 GetCount() const { return m_vpRecords.GetCount(); }
    qSValueSelectorEntryRt* GetRecord(u32 index) const { return m_vpRecords[index]; }
    const qSValueSelectorEntryRt* GetSelected() const { return m_pSelected; }
    // Moves the selection and publishes the new entry's value; the same entry or none publishes nothing.
    void Select(qSValueSelectorEntryRt* record);
    // Change callbacks of every condition picker (null clears them).
    void SetConditionCallbacks(const qCEntityCpntValuePickerRt::ChangeCallback& callback);

    qCEntityValueListeners m_vListeners;

private:
    void _Forward(const qCEntityValueUnion& value);

    // Held by pointer: runtime pickers are linked into the entity and must not move.
    qCTVector<qSValueSelectorEntryRt*> m_vpRecords;
    qSValueSelectorEntryRt* m_pSelected = nullptr;
};

class qCEntityCpntValueSelector : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntValueSelector, 0x106FBF68u)

public:
    qCEntityCpntValueSelector() = default;
    qCEntityCpntValueSelector(const qCEntityCpntValueSelector&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The selected value under the output type's id.
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    qSValueSelectorEntryRt* Find() const;
    const qCEntityValueSelection& GetSelection() const { return m_oSelection; }

private:
    void _OnConditionChanged(const qCEntityValueUnion&) { m_oSelection.Select(Find()); }

    qCEntityValueSelection m_oSelection;
};

class qCEntityCpntValueSwitchSelector : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntValueSwitchSelector, 0x12E70F4Bu)

public:
    qCEntityCpntValueSwitchSelector() = default;
    qCEntityCpntValueSwitchSelector(const qCEntityCpntValueSwitchSelector&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    qSValueSelectorEntryRt* Find() const;
    const qCEntityValueSelection& GetSelection() const { return m_oSelection; }

private:
    void _OnConditionChanged(const qCEntityValueUnion&) { m_oSelection.Select(Find()); }

    qCEntityValueSelection m_oSelection;
    qCEntityCpntValuePickerRt m_oSwitchValue;
};
