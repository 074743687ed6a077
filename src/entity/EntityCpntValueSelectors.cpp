/*
 * Publishes the value of one entry out of a list: the first whose Bool condition is true, or the
 * first whose case value compares true with a switch value. Both components rest on
 * qCEntityValueSelection, which owns one record per entry, the pointer to the selected record and
 * the output listeners. ResolveLinks builds and binds the records in entry order, OnActivate makes
 * the first choice and then hooks the conditions, and OnDeactivate undoes both. Between these,
 * only the selected record's value is forwarded to the listeners.
 */
#include "entity/EntityCpntValueSelectors.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntTests.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillValueEntry(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Value Entry"_qs);
    metaClass->SetVersion(1, 0);
}

void FillValueSelectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Value Selector"_qs);
    metaClass->SetVersion(qCEntityCpntValueSelectorSettings::kVersionMajor, qCEntityCpntValueSelectorSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}

void FillValueSwitchSelectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Value Switch Selector"_qs);
    metaClass->SetVersion(qCEntityCpntValueSwitchSelectorSettings::kVersionMajor,
                          qCEntityCpntValueSwitchSelectorSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}

// The output type's picker; a stored type past the union's types leaves the default as it is.
void LoadOutputPicker(qCEntityCpntValuePicker& picker, qIEntityCpntSettings* owner, i32 outputType)
{
    // Type_None itself is accepted here; only negative numbers and those above it go to the other
    // branch.
    if (outputType >= 0 && outputType <= static_cast<i32>(qCEntityValueUnion::Type_None))
        LoadTypedValuePicker(picker, owner, static_cast<qCEntityValueUnion::EType>(outputType));
    else
    {
        // The owner is written directly instead of through SetOwner, so this branch does not put
        // the picker in the owner's list. Its default's resources are therefore acquired here, to
        // pair with the release in UnloadResources.
        picker.m_pOwner = owner;
        picker.AcquireValueResources();
    }
}

// Loading keeps an existing value of the right type; another type becomes that type's zero.
void LoadConditionPicker(qCEntityCpntValuePicker& picker, qIEntityCpntSettings* owner, qCEntityValueUnion::EType type)
{
    LoadTypedValuePicker(picker, owner, type);
}

// The id under which the output is found depends on its type: output type 2 gives 0x0FD2C966.
// Changing the output type of existing settings therefore changes the id that other components
// must name.
u32 OutputValueId(const qIEntityCpntSettings* settings, i32 outputType)
{
    return settings ? 0x0FD2C964u + static_cast<u32>(outputType) : 0u;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntValueSelectorEntrySettings, qISerializable, MetaClassOption_None, &FillValueEntry)
Q_META_CLASS_REGISTER(qCEntityCpntValueSelectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillValueSelectorSettings)
Q_META_CLASS_REGISTER(qCEntityCpntValueSelector, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntValueSwitchSelectorEntrySettings, qISerializable, MetaClassOption_None, &FillValueEntry)
Q_META_CLASS_REGISTER(qCEntityCpntValueSwitchSelectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillValueSwitchSelectorSettings)
Q_META_CLASS_REGISTER(qCEntityCpntValueSwitchSelector, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

bool qCEntityCpntValueSelectorEntrySettings::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeObject(m_oCondition, "") && s.SerializeObject(m_oValue, "");
}

bool qCEntityCpntValueSelectorSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeInt(m_iOutputType, ""))
        return false;
    // Data of version 1.0 ends after the output type, so the entry list is left as it was.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return SerializeVector(s, m_vEntries);
    return true;
}

const qIMetaClass* qCEntityCpntValueSelectorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntValueSelector::s_pMetaClass;
}

void qCEntityCpntValueSelectorSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityCpntValueSelectorEntrySettings& entry : m_vEntries)
    {
        // Conditions are typed Bool because Find reads them with GetBool; the values take the one
        // output type shared by the entries.
        LoadConditionPicker(entry.m_oCondition, this, qCEntityValueUnion::Type_Bool);
        LoadOutputPicker(entry.m_oValue, this, m_iOutputType);
    }
}

void qCEntityCpntValueSelectorSettings::UnloadResources()
{
    for (qCEntityCpntValueSelectorEntrySettings& entry : m_vEntries)
    {
        entry.m_oCondition.ReleaseValueResources();
        entry.m_oValue.ReleaseValueResources();
    }
    // The entries are released before the base, the reverse of the order in LoadResources.
    qIEntityCpntSettings::UnloadResources();
}

bool qCEntityCpntValueSwitchSelectorEntrySettings::Serialize(qISerializer& s)
{
    // The stored order is case value, comparison, value. The comparison is not checked here; Find
    // skips an entry whose number is out of range.
    return qISerializable::Serialize(s) && s.SerializeObject(m_oCaseValue, "") && s.SerializeUInt(m_uComparison, "") &&
           s.SerializeObject(m_oValue, "");
}

bool qCEntityCpntValueSwitchSelectorSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeInt(m_iOutputType, "") &&
           s.SerializeObject(m_oSwitchValue, "") && SerializeVector(s, m_vEntries);
}

const qIMetaClass* qCEntityCpntValueSwitchSelectorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntValueSwitchSelector::s_pMetaClass;
}

void qCEntityCpntValueSwitchSelectorSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The switch value and the case values are both typed Int, since Find compares them as
    // integers.
    LoadConditionPicker(m_oSwitchValue, this, qCEntityValueUnion::Type_Int);
    for (qCEntityCpntValueSwitchSelectorEntrySettings& entry : m_vEntries)
    {
        LoadOutputPicker(entry.m_oValue, this, m_iOutputType);
        LoadConditionPicker(entry.m_oCaseValue, this, qCEntityValueUnion::Type_Int);
    }
}

void qCEntityCpntValueSwitchSelectorSettings::UnloadResources()
{
    m_oSwitchValue.ReleaseValueResources();
    for (qCEntityCpntValueSwitchSelectorEntrySettings& entry : m_vEntries)
    {
        entry.m_oValue.ReleaseValueResources();
        entry.m_oCaseValue.ReleaseValueResources();
    }
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Selection

qCEntityValueSelection::qCEntityValueSelection(const qCEntityValueSelection& other) : m_vListeners(other.m_vListeners)
{
    // Records are copied one by one, as each selection deletes its own in Clear; sharing the
    // pointers would delete them twice.
    m_vpRecords.Reserve(other.m_vpRecords.GetCount());
    for (const qSValueSelectorEntryRt* record : other.m_vpRecords)
    {
        // The pickers in the new record keep their binding and current value, but by their copy
        // constructor they neither listen nor call back.
        m_vpRecords.Append(new qSValueSelectorEntryRt(*record));
        // The selected pointer is moved to the matching copy: if the other selection holds its
        // second record, this one holds its own second record and not the other's.
        if (record == other.m_pSelected)
            m_pSelected = m_vpRecords[m_vpRecords.GetCount() - 1];
    }
}

qSValueSelectorEntryRt* qCEntityValueSelection::AddRecord(const void* entry)
{
    auto* record = new qSValueSelectorEntryRt();
    // The entry is borrowed from the settings' vector, so that vector must not grow or shrink
    // while records exist. It is untyped because both selectors use this class with their own
    // entry types.
    record->m_pEntry = entry;
    m_vpRecords.Append(record);
    return record;
}

void qCEntityValueSelection::Clear()
{
    // Cleared first so that it never points at a deleted record. Deleting a record destroys its
    // pickers, and their destructor unbinds them from source and entity.
    m_pSelected = nullptr;
    for (qSValueSelectorEntryRt* record : m_vpRecords)
        delete record;
    m_vpRecords.Clear();
}

void qCEntityValueSelection::Select(qSValueSelectorEntryRt* record)
{
    // Choosing the same record again publishes nothing, so a condition change that does not alter
    // the winner is not seen by listeners.
    if (record == m_pSelected)
        return;
    // The record being left must lose its callback, or its later changes would still reach the
    // output.
    if (m_pSelected)
        m_pSelected->m_oValue.SetChangeCallback({});
    m_pSelected = record;
    // With no record selected nothing is published, so listeners keep whatever they received last.
    if (!record)
        return;
    record->m_oValue.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityValueSelection::_Forward>(this));
    // A picker calls back only on a change, so the value it already holds is published here.
    // Moving from an entry holding 1 to one holding 2 sends 2 at once, without waiting for that
    // value to change.
    PublishEntityValue(m_vListeners, qCEntityValueUnionArg(record->m_oValue.GetValue()));
}

void qCEntityValueSelection::SetConditionCallbacks(const qCEntityCpntValuePickerRt::ChangeCallback& callback)
{
    // Unselected records are hooked too, since a change in one of them can make it the winner. An
    // empty callback unhooks them all.
    for (qSValueSelectorEntryRt* record : m_vpRecords)
        record->m_oCondition.SetChangeCallback(callback);
}

// Called by the value picker of the selected record, the only one Select leaves hooked.
void qCEntityValueSelection::_Forward(const qCEntityValueUnion& value)
{
    PublishEntityValue(m_vListeners, qCEntityValueUnionArg(value));
}

// ---------------------------------------------------------------------------------------------
// Value selector

void qCEntityCpntValueSelector::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntValueSelectorSettings*>(m_pSettings);
    if (!settings)
        return;
    // Records are added in the order of the entries, and Find depends on it: the earlier entry has
    // priority.
    for (const qCEntityCpntValueSelectorEntrySettings& entry : settings->m_vEntries)
    {
        qSValueSelectorEntryRt* record = m_oSelection.AddRecord(&entry);
        record->m_oCondition.Bind(m_pEntity, entry.m_oCondition);
        record->m_oValue.Bind(m_pEntity, entry.m_oValue);
    }
}

void qCEntityCpntValueSelector::UnresolveLinks()
{
    // Deleting the records unbinds their pickers, so this goes before the base drops its links.
    m_oSelection.Clear();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntValueSelector::GetValueListeners(u32 valueId)
{
    const auto* settings = static_cast<const qCEntityCpntValueSelectorSettings*>(m_pSettings);
    // Only the id of the configured type leads to the output; with output type 1 that is
    // 0x0FD2C965. Other ids go to the base.
    if (settings && valueId == OutputValueId(settings, settings->m_iOutputType))
        return &m_oSelection.m_vListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

// Returns the first record whose condition is true: for false, true, true that is the second. With
// none true, the result is null and Select then drops the current record.
qSValueSelectorEntryRt* qCEntityCpntValueSelector::Find() const
{
    for (u32 i = 0; i < m_oSelection.GetCount(); ++i)
        if (m_oSelection.GetRecord(i)->m_oCondition.GetValue().GetBool())
            return m_oSelection.GetRecord(i);
    return nullptr;
}

void qCEntityCpntValueSelector::OnActivate()
{
    // The first choice is made and published before the conditions are hooked, so a condition
    // changing during that publish does not select again from within it.
    m_oSelection.Select(Find());
    m_oSelection.SetConditionCallbacks(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntValueSelector::_OnConditionChanged>(this));
}

void qCEntityCpntValueSelector::OnDeactivate()
{
    // Conditions are unhooked first so that none can select a record again. Dropping the selection
    // also matters for the next activation: Select would return early on an unchanged record and
    // publish nothing.
    m_oSelection.SetConditionCallbacks({});
    // Nothing is published on the way out.
    m_oSelection.Select(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Value switch selector

void qCEntityCpntValueSwitchSelector::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntValueSwitchSelectorSettings*>(m_pSettings);
    if (!settings)
        return;
    for (const qCEntityCpntValueSwitchSelectorEntrySettings& entry : settings->m_vEntries)
    {
        qSValueSelectorEntryRt* record = m_oSelection.AddRecord(&entry);
        record->m_oValue.Bind(m_pEntity, entry.m_oValue);
        // The record's condition picker holds the entry's case value here, not a Bool; Find reads
        // it with GetInt.
        record->m_oCondition.Bind(m_pEntity, entry.m_oCaseValue);
    }
    // There is one switch value for the whole component, so it is bound outside the records and
    // must be unbound separately in UnresolveLinks.
    m_oSwitchValue.Bind(m_pEntity, settings->m_oSwitchValue);
}

void qCEntityCpntValueSwitchSelector::UnresolveLinks()
{
    m_oSwitchValue.Unbind();
    m_oSelection.Clear();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntValueSwitchSelector::GetValueListeners(u32 valueId)
{
    const auto* settings = static_cast<const qCEntityCpntValueSwitchSelectorSettings*>(m_pSettings);
    if (settings && valueId == OutputValueId(settings, settings->m_iOutputType))
        return &m_oSelection.m_vListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

// Tests the entries in order with the switch value on the left side and returns the first that
// holds. A switch value of 5 against a case of 7 is neither equal nor greater, so an entry with
// LessOrEqual matches.
qSValueSelectorEntryRt* qCEntityCpntValueSwitchSelector::Find() const
{
    const i32 switchValue = m_oSwitchValue.GetValue().GetInt();
    for (u32 i = 0; i < m_oSelection.GetCount(); ++i)
    {
        qSValueSelectorEntryRt* record = m_oSelection.GetRecord(i);
        // This cast relies on ResolveLinks having passed entries of exactly this type to
        // AddRecord.
        const auto* entry = static_cast<const qCEntityCpntValueSwitchSelectorEntrySettings*>(record->m_pEntry);
        const i32 caseValue = record->m_oCondition.GetValue().GetInt();
        // A comparison number above LessOrEqual never reaches ApplyTestOperator; that entry cannot
        // match, and the search goes on with the next.
        if (entry && entry->m_uComparison <= qSEntityCpntTestOperator::LessOrEqual &&
            ApplyTestOperator(static_cast<i32>(entry->m_uComparison), switchValue == caseValue, switchValue > caseValue))
            return record;
    }
    return nullptr;
}

void qCEntityCpntValueSwitchSelector::OnActivate()
{
    m_oSelection.Select(Find());
    const auto callback =
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntValueSwitchSelector::_OnConditionChanged>(this);
    m_oSwitchValue.SetChangeCallback(callback);
    // The switch value and the case values share one callback, because a change in either can
    // alter which entry matches first.
    m_oSelection.SetConditionCallbacks(callback);
}

void qCEntityCpntValueSwitchSelector::OnDeactivate()
{
    m_oSelection.SetConditionCallbacks({});
    m_oSwitchValue.SetChangeCallback({});
    // Runs after both kinds of callback are gone, and stops forwarding without publishing.
    m_oSelection.Select(nullptr);
}
