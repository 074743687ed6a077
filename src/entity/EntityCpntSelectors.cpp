/*
 * Keeps one component of an entity chosen from a prioritised list and moves that choice when the
 * compared values change. ResolveLinks turns the settings into heap entries bound to the entity;
 * Find picks an entry and Select hands it to the shared qCEntityCpntSelection, which deactivates
 * the old component and activates the new one. Value callbacks and the end of a component's
 * deactivation post a reselection, which runs Find and Select again if the relay is set by then.
 * The selection points at an entry, so UnresolveLinks drops it before deleting the entries.
 */
#include "entity/EntityCpntSelectors.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntTests.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillEntry(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entry"_qs);
    metaClass->SetVersion(1, 0);
}

void FillSwitchSelectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Component SwitchSelector"_qs);
    metaClass->SetVersion(qCEntityCpntSwitchSelectorSettings::kVersionMajor, qCEntityCpntSwitchSelectorSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}

void FillSelectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Component Selector"_qs);
    // Serialize tests this minor number on load, so a new stored field needs it raised along with
    // a matching check there.
    metaClass->SetVersion(qCEntityCpntSelectorSettings::kVersionMajor, qCEntityCpntSelectorSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}

// A copy's runtime entries are its own.
template <class E>
void CopyEntries(qCTVector<E*>& to, const qCTVector<E*>& from)
{
    // Appends, so the target must start empty, as it does in the copy constructors. The memberwise
    // copy duplicates the entry but not what its raw pointers name: settings and component stay
    // the same objects as in the source.
    to.Reserve(from.GetCount());
    for (const E* entry : from)
        to.Append(new E(*entry));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntSwitchSelectorEntrySettings, qISerializable, MetaClassOption_None, &FillEntry)
Q_META_CLASS_REGISTER(qCEntityCpntSwitchSelectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSwitchSelectorSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSwitchSelector, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntSelectorEntrySettings, qISerializable, MetaClassOption_None, &FillEntry)
Q_META_CLASS_REGISTER(qCEntityCpntSelectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillSelectorSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSelector, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Selection

void qCEntityCpntSelection::Select(const void* entry, qIEntityCpnt* cpnt)
{
    // Entries are compared, not components: moving between two entries that name the same
    // component deactivates it and activates it again. Selecting null while nothing is selected
    // also ends here.
    if (entry == m_pSelected)
        return;
    Deselect(true);
    m_pSelected = entry;
    m_pSelectedCpnt = entry ? cpnt : nullptr;
    if (m_pSelectedCpnt)
    {
        // Connected before Activate, so a component that ends within that very call is still
        // noticed.
        m_pSelectedCpnt->m_oDeactivationEndSignal.ConnectMember<&qCEntityCpntSelection::_OnCpntDeactivated>(this);
        m_pSelectedCpnt->Activate();
    }
}

void qCEntityCpntSelection::Deselect(bool deactivate)
{
    // The fields are cleared before Deactivate runs, so code reached from it finds nothing
    // selected. The handler is removed first too, so the owner is not told of a deactivation it
    // asked for itself.
    qIEntityCpnt* cpnt = m_pSelectedCpnt;
    m_pSelected = nullptr;
    m_pSelectedCpnt = nullptr;
    if (!cpnt)
        return;
    cpnt->m_oDeactivationEndSignal.RemoveMember<&qCEntityCpntSelection::_OnCpntDeactivated>(this);
    if (deactivate)
        cpnt->Deactivate();
}

void qCEntityCpntSelection::Forget()
{
    Deselect(false);
}

// The queued call holds this object's address, so it has to be withdrawn with CancelQueued before
// the selection goes away; both UnresolveLinks do that. Without an entity or a scene host the
// request is dropped.
void qCEntityCpntSelection::PostReselect(qCEntity* entity)
{
    if (qIEntitySceneHost* host = entity ? entity->GetSceneHost() : nullptr)
        host->QueueDeferredCall(qIEntitySceneHost::DeferredCall::FromMember<&qCEntityCpntSelection::_OnQueued>(this));
}

void qCEntityCpntSelection::CancelQueued(qCEntity* entity)
{
    if (qIEntitySceneHost* host = entity ? entity->GetSceneHost() : nullptr)
        host->RemoveDeferredCalls(this);
}

void qCEntityCpntSelection::_OnCpntDeactivated(qIEntityCpnt*)
{
    m_oOnCpntDeactivated();
}

void qCEntityCpntSelection::_OnQueued()
{
    // Tested when the call runs, not when it is posted: if a value changes and the owner
    // deactivates before the queue is worked off, the call arrives and does nothing.
    if (m_bRelaySet)
        m_oOnReselect();
}

// ---------------------------------------------------------------------------------------------
// Switch selector

bool qCEntityCpntSwitchSelectorEntrySettings::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeObject(m_oValuePicker, "") && s.SerializeUInt(m_eOperator, "") &&
           s.SerializeObject(m_oCpnt, "") && s.SerializeBool(m_bInterruptible, "");
}

bool qCEntityCpntSwitchSelectorSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oValuePicker, "") && SerializeVector(s, m_aEntries);
}

const qIMetaClass* qCEntityCpntSwitchSelectorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSwitchSelector::s_pMetaClass;
}

void qCEntityCpntSwitchSelectorSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    LoadTypedValuePicker(m_oValuePicker, this, qCEntityValueUnion::Type_Int);
    for (qCEntityCpntSwitchSelectorEntrySettings& entry : m_aEntries)
    {
        LoadTypedValuePicker(entry.m_oValuePicker, this, qCEntityValueUnion::Type_Int);
        entry.m_oCpnt.m_pOwner = this;
    }
}

void qCEntityCpntSwitchSelectorSettings::UnloadResources()
{
    m_oValuePicker.ReleaseValueResources();
    for (qCEntityCpntSwitchSelectorEntrySettings& entry : m_aEntries)
        entry.m_oValuePicker.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

qCEntityCpntSwitchSelector::qCEntityCpntSwitchSelector()
{
    SetHandlers();
}

qCEntityCpntSwitchSelector::qCEntityCpntSwitchSelector(const qCEntityCpntSwitchSelector& other)
    : qIEntityCpnt(other), m_oValue(other.m_oValue)
{
    // The handlers are bound to this object rather than taken from the source, whose callbacks
    // would reach the other selector. A copy of an active selector starts with the relay set but
    // with nothing selected.
    SetHandlers();
    m_oSelection.SetRelay(other.m_oSelection.IsRelaySet());
    CopyEntries(m_vpEntries, other.m_vpEntries);
}

void qCEntityCpntSwitchSelector::SetHandlers()
{
    m_oSelection.SetHandlers(
        qCEntityCpntSelection::Callback::FromMember<&qCEntityCpntSwitchSelector::_OnCpntDeactivated>(this),
        qCEntityCpntSelection::Callback::FromMember<&qCEntityCpntSwitchSelector::_OnReselect>(this));
}

qCEntityCpntSwitchSelector::~qCEntityCpntSwitchSelector()
{
    ClearEntries();
}

// Entries are owned here. When the destructor runs this, the selection may still hold the address
// of a deleted entry; its own destructor then clears that pointer without reading through it.
void qCEntityCpntSwitchSelector::ClearEntries()
{
    for (qCEntityCpntSwitchSelectorEntry* entry : m_vpEntries)
        delete entry;
    m_vpEntries.Clear();
}

void qCEntityCpntSwitchSelector::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntSwitchSelectorSettings*>(m_pSettings);
    if (!settings)
        return;
    // Entries are appended in settings order, which is the priority order Find walks. Each keeps a
    // pointer into the settings' array, so that array must not be resized or reordered while links
    // are resolved.
    for (const qCEntityCpntSwitchSelectorEntrySettings& entrySettings : settings->m_aEntries)
    {
        auto* entry = new qCEntityCpntSwitchSelectorEntry();
        entry->m_pSettings = &entrySettings;
        entry->m_oValue.Bind(m_pEntity, entrySettings.m_oValuePicker);
        entry->m_pCpnt = entrySettings.m_oCpnt.Pick(m_pEntity);
        m_vpEntries.Append(entry);
    }
    m_oValue.Bind(m_pEntity, settings->m_oValuePicker);
}

void qCEntityCpntSwitchSelector::UnresolveLinks()
{
    m_oValue.Unbind();
    // Has to precede ClearEntries, as the selection points at an entry. The component is not
    // deactivated, just no longer watched.
    m_oSelection.Deselect(false);
    ClearEntries();
    m_oSelection.CancelQueued(m_pEntity);
    qIEntityCpnt::UnresolveLinks();
}

const qCEntityCpntSwitchSelectorEntry* qCEntityCpntSwitchSelector::GetSelected() const
{
    return static_cast<const qCEntityCpntSwitchSelectorEntry*>(m_oSelection.GetSelected());
}

qCEntityCpntSwitchSelectorEntry* qCEntityCpntSwitchSelector::Find() const
{
    auto* selected = const_cast<qCEntityCpntSwitchSelectorEntry*>(GetSelected());
    // A non-interruptible entry stays the answer even when its comparison no longer holds. It is
    // released when its component ends, through _OnCpntDeactivated, or when the owner deactivates.
    if (selected && selected->m_pSettings && !selected->m_pSettings->m_bInterruptible)
        return selected;
    const i32 left = m_oValue.GetValue().GetInt();
    // The first match wins. With a picked value of 5 and entries holding 3 and 5, the first is
    // tested with equal false and greater true, the second with equal true and greater false; if
    // both operators accept, the entry holding 3 is returned.
    for (qCEntityCpntSwitchSelectorEntry* entry : m_vpEntries)
    {
        const i32 right = entry->m_oValue.GetValue().GetInt();
        // An operator past the enumeration never matches.
        const u32 op = entry->m_pSettings ? entry->m_pSettings->m_eOperator : ~0u;
        if (op <= qSEntityCpntTestOperator::LessOrEqual && ApplyTestOperator(static_cast<i32>(op), left == right, left > right))
            return entry;
    }
    return nullptr;
}

void qCEntityCpntSwitchSelector::Select(qCEntityCpntSwitchSelectorEntry* entry)
{
    m_oSelection.Select(entry, entry ? entry->m_pCpnt : nullptr);
}

// Covers the entries' values; the switch value's own callback is set and cleared in OnActivate and
// OnDeactivate.
void qCEntityCpntSwitchSelector::SetValueCallbacks(bool set)
{
    const auto callback = set ? qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntSwitchSelector::_OnValueChanged>(this)
                              : qCEntityCpntValuePickerRt::ChangeCallback();
    for (qCEntityCpntSwitchSelectorEntry* entry : m_vpEntries)
        entry->m_oValue.SetChangeCallback(callback);
}

void qCEntityCpntSwitchSelector::OnActivate()
{
    m_oValue.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntSwitchSelector::_OnValueChanged>(this));
    qCEntityCpntSwitchSelectorEntry* entry = Find();
    if (m_pSettings && m_pSettings->m_bAutoDeactivate)
    {
        // Nothing is selected, so the deactivation that follows leaves the component running.
        if (entry && entry->m_pCpnt)
            entry->m_pCpnt->Activate();
    }
    else
        Select(entry);
    SetValueCallbacks(true);
    m_oSelection.SetRelay(true);
}

void qCEntityCpntSwitchSelector::OnDeactivate()
{
    // Cleared first, so reselections already queued, or posted during the steps below, do not
    // start a component again.
    m_oSelection.SetRelay(false);
    SetValueCallbacks(false);
    m_oValue.SetChangeCallback({});
    m_oSelection.Deselect(true);
}

void qCEntityCpntSwitchSelector::_OnValueChanged(const qCEntityValueUnion&)
{
    m_oSelection.PostReselect(m_pEntity);
}

void qCEntityCpntSwitchSelector::_OnCpntDeactivated()
{
    // The selection has to be empty before the reselection runs. Otherwise Find could return the
    // entry that just ended, and Select would ignore it as already selected. After clearing, an
    // entry that still matches is started again.
    Select(nullptr);
    m_oSelection.PostReselect(m_pEntity);
}

// ---------------------------------------------------------------------------------------------
// Selector

bool qCEntityCpntSelectorEntrySettings::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeObject(m_oCpnt, "") && s.SerializeObject(m_oConditionValuePicker, "") &&
           s.SerializeBool(m_bInterruptible, "");
}

bool qCEntityCpntSelectorSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !SerializeVector(s, m_aEntries))
        return false;
    const bool saving = s.IsSaving();
    // Data of version 1.0 has no such flag: the call succeeds and the member keeps its value, true
    // in a new object. Saving writes it without asking for a class version.
    if (saving || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeBool(m_bDeactivateSelectionOnExit, "");
    return true;
}

const qIMetaClass* qCEntityCpntSelectorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSelector::s_pMetaClass;
}

void qCEntityCpntSelectorSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityCpntSelectorEntrySettings& entry : m_aEntries)
    {
        entry.m_oCpnt.m_pOwner = this;
        LoadTypedValuePicker(entry.m_oConditionValuePicker, this, qCEntityValueUnion::Type_Bool);
    }
}

void qCEntityCpntSelectorSettings::UnloadResources()
{
    for (qCEntityCpntSelectorEntrySettings& entry : m_aEntries)
        entry.m_oConditionValuePicker.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

qCEntityCpntSelector::qCEntityCpntSelector()
{
    SetHandlers();
}

qCEntityCpntSelector::qCEntityCpntSelector(const qCEntityCpntSelector& other) : qIEntityCpnt(other)
{
    SetHandlers();
    m_oSelection.SetRelay(other.m_oSelection.IsRelaySet());
    CopyEntries(m_vpEntries, other.m_vpEntries);
}

void qCEntityCpntSelector::SetHandlers()
{
    m_oSelection.SetHandlers(qCEntityCpntSelection::Callback::FromMember<&qCEntityCpntSelector::_OnCpntDeactivated>(this),
                             qCEntityCpntSelection::Callback::FromMember<&qCEntityCpntSelector::_OnReselect>(this));
}

qCEntityCpntSelector::~qCEntityCpntSelector()
{
    ClearEntries();
}

void qCEntityCpntSelector::ClearEntries()
{
    for (qCEntityCpntSelectorEntry* entry : m_vpEntries)
        delete entry;
    m_vpEntries.Clear();
}

void qCEntityCpntSelector::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntSelectorSettings*>(m_pSettings);
    if (!settings)
        return;
    for (const qCEntityCpntSelectorEntrySettings& entrySettings : settings->m_aEntries)
    {
        auto* entry = new qCEntityCpntSelectorEntry();
        entry->m_pSettings = &entrySettings;
        entry->m_pCpnt = entrySettings.m_oCpnt.Pick(m_pEntity);
        entry->m_oCondition.Bind(m_pEntity, entrySettings.m_oConditionValuePicker);
        m_vpEntries.Append(entry);
    }
}

void qCEntityCpntSelector::UnresolveLinks()
{
    m_oSelection.Deselect(false);
    ClearEntries();
    m_oSelection.CancelQueued(m_pEntity);
    qIEntityCpnt::UnresolveLinks();
}

const qCEntityCpntSelectorEntry* qCEntityCpntSelector::GetSelected() const
{
    return static_cast<const qCEntityCpntSelectorEntry*>(m_oSelection.GetSelected());
}

qCEntityCpntSelectorEntry* qCEntityCpntSelector::Find() const
{
    auto* selected = const_cast<qCEntityCpntSelectorEntry*>(GetSelected());
    // Interruptible is false by default here, so a selected entry holds its place against a higher
    // one that becomes true, unless its settings say otherwise.
    if (selected && selected->m_pSettings && !selected->m_pSettings->m_bInterruptible)
        return selected;
    // List order decides: with conditions false, true, true the second entry is returned and the
    // third is not read.
    for (qCEntityCpntSelectorEntry* entry : m_vpEntries)
        if (entry->m_oCondition.GetValue().GetBool())
            return entry;
    return nullptr;
}

void qCEntityCpntSelector::Select(qCEntityCpntSelectorEntry* entry)
{
    m_oSelection.Select(entry, entry ? entry->m_pCpnt : nullptr);
}

void qCEntityCpntSelector::SetValueCallbacks(bool set)
{
    const auto callback = set ? qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntSelector::_OnValueChanged>(this)
                              : qCEntityCpntValuePickerRt::ChangeCallback();
    for (qCEntityCpntSelectorEntry* entry : m_vpEntries)
        entry->m_oCondition.SetChangeCallback(callback);
}

void qCEntityCpntSelector::OnActivate()
{
    Select(Find());
    SetValueCallbacks(true);
    m_oSelection.SetRelay(true);
}

void qCEntityCpntSelector::OnDeactivate()
{
    m_oSelection.SetRelay(false);
    SetValueCallbacks(false);
    const auto* settings = static_cast<const qCEntityCpntSelectorSettings*>(m_pSettings);
    // With the flag false the component is left as it is when the selector stops, but unwatched
    // and no longer selected; the next OnActivate therefore chooses from scratch, even if the
    // entry was non-interruptible. Missing settings count as true.
    m_oSelection.Deselect(!settings || settings->m_bDeactivateSelectionOnExit);
}

void qCEntityCpntSelector::_OnValueChanged(const qCEntityValueUnion&)
{
    m_oSelection.PostReselect(m_pEntity);
}

void qCEntityCpntSelector::_OnCpntDeactivated()
{
    // Clearing first frees a non-interruptible entry, so the queued Find walks the list again from
    // the top.
    Select(nullptr);
    m_oSelection.PostReselect(m_pEntity);
}
