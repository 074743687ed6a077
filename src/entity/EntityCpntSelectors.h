// Selector components: of a prioritised list of entries, each naming a component of the entity,
// the first whose condition holds is selected and its component activated; a moved selection
// deactivates the previous component first. The switch selector compares a picked Int with each
// entry's Int; the selector reads each entry's Bool. Value changes re-select through the scene's
// deferred queue, never inside a value callback.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

// The selection the two selectors share: the selected entry, the component it activated (watched
// for the end of its deactivation) and the reselect relay posted to the deferred queue.
class qCEntityCpntSelection
{
public:
    using Callback = qCTDelegate<void()>;

    qCEntityCpntSelection() = default;
    qCEntityCpntSelection(const qCEntityCpntSelection&) = delete;
    qCEntityCpntSelection& operator=(const qCEntityCpntSelection&) = delete;
    ~qCEntityCpntSelection() { Forget(); }

    // The owner's handlers: the watched component ended a deactivation; a queued reselection runs.
    void SetHandlers(const Callback& onCpntDeactivated, const Callback& onReselect)
    {
        m_oOnCpntDeactivated = onCpntDeactivated;
        m_oOnReselect = onReselect;
    }
    const void* GetSelected() const { return m_pSelected; }
    // Moves the selection: the previous component stops being watched and is deactivated, the new
    // one is watched and activated. Selecting the selected entry does nothing.
    void Select(const void* entry, qIEntityCpnt* cpnt);
    // Clears the selection; the component is no longer watched and, when told, deactivated.
    void Deselect(bool deactivate);
    // The relay is set while the owner is active; queued calls find it cleared afterwards.
    void SetRelay(bool set) { m_bRelaySet = set; }
    bool IsRelaySet() const { return m_bRelaySet; }
    // Queues one reselection on the entity's scene.
    void PostReselect(qCEntity* entity);
    // Withdraws the queued reselections.
    void CancelQueued(qCEntity* entity);

private:
    void _OnCpntDeactivated(qIEntityCpnt* cpnt);
    void _OnQueued();
    void Forget();

    const void* m_pSelected = nullptr;
    qIEntityCpnt* m_pSelectedCpnt = nullptr;
    bool m_bRelaySet = false;
    Callback m_oOnCpntDeactivated;
    Callback m_oOnReselect;
};

// ---------------------------------------------------------------------------------------------
// Switch selector

class qCEntityCpntSwitchSelectorEntrySettings : public qISerializable
{
    Q_META_CLASS(qCEntityCpntSwitchSelectorEntrySettings, 0x10DA67D2u)

public:
    qCEntityCpntSwitchSelectorEntrySettings() = default;
    qCEntityCpntSwitchSelectorEntrySettings(const qCEntityCpntSwitchSelectorEntrySettings&) = default;
    qCEntityCpntSwitchSelectorEntrySettings& operator=(const qCEntityCpntSwitchSelectorEntrySettings&) = default;

    // Value picker, operator, component picker, interruptible.
    bool Serialize(qISerializer& s) override;

    u32 m_eOperator = 0;
    qCEntityCpntValuePicker m_oValuePicker;
    qCEntityCpntPicker m_oCpnt;
    bool m_bInterruptible = true;
};

// Its pickers never join a settings' picker list, so entries may move as bytes.
template <>
struct qSIsRelocatable<qCEntityCpntSwitchSelectorEntrySettings> : std::true_type
{
};

class qCEntityCpntSwitchSelectorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntSwitchSelectorSettings, 0x10DA67D5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Every picker belongs to these settings; the values are Int.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    i32 GetOrderPriority() const override { return 990; }

    qCEntityCpntValuePicker m_oValuePicker;
    qCTVector<qCEntityCpntSwitchSelectorEntrySettings> m_aEntries;
};

class qCEntityCpntSwitchSelectorEntry
{
public:
    virtual ~qCEntityCpntSwitchSelectorEntry() = default;

    const qCEntityCpntSwitchSelectorEntrySettings* m_pSettings = nullptr;
    qCEntityCpntValuePickerRt m_oValue;
    qIEntityCpnt* m_pCpnt = nullptr;
};

class qCEntityCpntSwitchSelector : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntSwitchSelector, 0x10DA67DAu)

public:
    qCEntityCpntSwitchSelector();
    // The entries are copied one by one; the copy selects nothing of its own yet.
    qCEntityCpntSwitchSelector(const qCEntityCpntSwitchSelector& other);
    ~qCEntityCpntSwitchSelector() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The entry to select: a selected entry that is not interruptible, else the first match.
    qCEntityCpntSwitchSelectorEntry* Find() const;
    void Select(qCEntityCpntSwitchSelectorEntry* entry);
    const qCEntityCpntSwitchSelectorEntry* GetSelected() const;
    u32 GetEntryCount() const { return m_vpEntries.GetCount(); }
    const qCEntityCpntSwitchSelectorEntry* GetEntry(u32 index) const { return m_vpEntries[index]; }

private:
    void _OnValueChanged(const qCEntityValueUnion&);
    void _OnReselect() { Select(Find()); }
    void _OnCpntDeactivated();
    void SetHandlers();
    void SetValueCallbacks(bool set);
    void ClearEntries();

    qCEntityCpntSelection m_oSelection;
    qCEntityCpntValuePickerRt m_oValue;
    // Held by pointer: runtime pickers are linked into the entity and must not move.
    qCTVector<qCEntityCpntSwitchSelectorEntry*> m_vpEntries;
};

// ---------------------------------------------------------------------------------------------
// Selector

class qCEntityCpntSelectorEntrySettings : public qISerializable
{
    Q_META_CLASS(qCEntityCpntSelectorEntrySettings, 0x103C41CBu)

public:
    qCEntityCpntSelectorEntrySettings() = default;
    qCEntityCpntSelectorEntrySettings(const qCEntityCpntSelectorEntrySettings&) = default;
    qCEntityCpntSelectorEntrySettings& operator=(const qCEntityCpntSelectorEntrySettings&) = default;

    // Component picker, condition picker, interruptible.
    bool Serialize(qISerializer& s) override;

    qCEntityCpntPicker m_oCpnt;
    qCEntityCpntValuePicker m_oConditionValuePicker;
    bool m_bInterruptible = false;
};

// Its pickers never join a settings' picker list, so entries may move as bytes.
template <>
struct qSIsRelocatable<qCEntityCpntSelectorEntrySettings> : std::true_type
{
};

class qCEntityCpntSelectorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntSelectorSettings, 0x103C41D0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The base, the entries, the deactivate-on-exit flag (1.1).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Every picker belongs to these settings; the conditions are Bool.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    i32 GetOrderPriority() const override { return 990; }

    bool m_bDeactivateSelectionOnExit = true;
    qCTVector<qCEntityCpntSelectorEntrySettings> m_aEntries;
};

class qCEntityCpntSelectorEntry
{
public:
    virtual ~qCEntityCpntSelectorEntry() = default;

    const qCEntityCpntSelectorEntrySettings* m_pSettings = nullptr;
    qIEntityCpnt* m_pCpnt = nullptr;
    qCEntityCpntValuePickerRt m_oCondition;
};

class qCEntityCpntSelector : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntSelector, 0x103C41D3u)

public:
    qCEntityCpntSelector();
    // The entries are copied one by one; the copy selects nothing of its own yet.
    qCEntityCpntSelector(const qCEntityCpntSelector& other);
    ~qCEntityCpntSelector() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The entry to select: a selected entry that is not interruptible, else the first true one.
    qCEntityCpntSelectorEntry* Find() const;
    void Select(qCEntityCpntSelectorEntry* entry);
    const qCEntityCpntSelectorEntry* GetSelected() const;
    u32 GetEntryCount() const { return m_vpEntries.GetCount(); }
    const qCEntityCpntSelectorEntry* GetEntry(u32 index) const { return m_vpEntries[index]; }

private:
    void _OnValueChanged(const qCEntityValueUnion&);
    void _OnReselect() { Select(Find()); }
    void _OnCpntDeactivated();
    void SetHandlers();
    void SetValueCallbacks(bool set);
    void ClearEntries();

    qCEntityCpntSelection m_oSelection;
    qCTVector<qCEntityCpntSelectorEntry*> m_vpEntries;
};
