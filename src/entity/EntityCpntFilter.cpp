/*
 * Decides per entity which components get created, from settings that sort component pickers into
 * items and groups and from per-entity records of the item chosen in a group. Loading the
 * settings' resources connects FilterCreation to the owner's creation filters; unloading or
 * destruction disconnects it. In between, FilterCreation finds the entity's persistent data under
 * the settings' name id and compares the recorded choice with the item that lists the candidate.
 * The Serialize methods share one pattern: saving writes the current layout, other passes follow
 * the minor version stored in the stream.
 */
#include "entity/EntityCpntFilter.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "kernel/serialize/Serializer.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
// Common part of the Fill callbacks. An empty label leaves the class's label as it was, and the
// downcast is unchecked, so meta must really be a qCMetaClass.
void SetLabelAndVersion(qIMetaClass* meta, const qCTStringRef<qChar>& label, u16 major, u16 minor)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    if (!label.IsEmpty())
        metaClass->SetLabel(label);
    metaClass->SetVersion(major, minor);
}

void FillSettings(qIMetaClass* meta)
{
    using C = qCEntityCpntFilterSettings;
    SetLabelAndVersion(meta, "Cpnt filter"_qs, C::kVersionMajor, C::kVersionMinor);
    static_cast<qCMetaClass*>(meta)->SetDescription(qCTStringRef<qChar>(C::kHelpText));
}

void FillGroup(qIMetaClass* meta)
{
    using C = qCEntityCpntFilterSettingsGroup;
    SetLabelAndVersion(meta, "Cpnt filter group"_qs, C::kVersionMajor, C::kVersionMinor);
}

void FillItem(qIMetaClass* meta)
{
    using C = qCEntityCpntFilterSettingsItem;
    SetLabelAndVersion(meta, "Item"_qs, C::kVersionMajor, C::kVersionMinor);
}

void FillDependency(qIMetaClass* meta)
{
    SetLabelAndVersion(meta, "Dependency"_qs, 1, 0);
}

void FillPersistentData(qIMetaClass* meta)
{
    using C = qCEntityCpntFilterPersistentData;
    SetLabelAndVersion(meta, ""_qs, C::kVersionMajor, C::kVersionMinor);
    Q_META_ATTRIBUTE(meta, C, m_vpGroupData, NextMemberId());
}

void FillGroupPersistentData(qIMetaClass* meta)
{
    using C = qCEntityCpntFilterGroupPersistentData;
    SetLabelAndVersion(meta, ""_qs, C::kVersionMajor, C::kVersionMinor);
}

// Stored object references read and dropped: they belong to the file's object table.
bool SkipReferences(qISerializer& s)
{
    // The vector only moves the stream past the list; it holds raw pointers, so its destruction
    // frees none of the objects.
    qCTVector<qISerializable*> dropped;
    return SerializeVector(s, dropped);
}

// Deletes every distinct pointer of vector once (a file may list one object twice), then empties it.
template <class T>
void DeleteDistinct(qCTVector<T*>& vector)
{
    // Entries are compared by address with those before them: for A, B, A the third is skipped and
    // A is freed once. Freed entries stay in the list until the end because later comparisons need
    // their addresses.
    for (u32 i = 0; i < vector.GetCount(); ++i)
    {
        bool seen = false;
        for (u32 j = 0; j < i && !seen; ++j)
            seen = vector[j] == vector[i];
        if (!seen)
            delete vector[i];
    }
    vector.Clear();
}

template <class T>
void RemoveNulls(qCTVector<T*>& vector)
{
    while (vector.Remove(nullptr))
        ;
}
} // namespace

// The settings own raw pointers that a memberwise copy would share and delete twice, so they are
// registered as NoCopy. The persistent data is registered without that option and has a copy
// constructor that duplicates its records.
Q_META_CLASS_REGISTER(qCEntityCpntFilter, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntFilterSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillSettings)
Q_META_CLASS_REGISTER(qCEntityCpntFilterSettingsGroup, qISerializable, MetaClassOption_NoCopy, &FillGroup)
Q_META_CLASS_REGISTER(qCEntityCpntFilterSettingsItem, qISerializable, MetaClassOption_NoCopy, &FillItem)
Q_META_CLASS_REGISTER(qCEntityCpntFilterSettingsItemDependency, qCNullClass, MetaClassOption_ValueType,
                      &FillDependency)
Q_META_CLASS_REGISTER(qCEntityCpntFilterPersistentData, qCEntityCpntPersistentData, MetaClassOption_None,
                      &FillPersistentData)
Q_META_CLASS_REGISTER(qCEntityCpntFilterGroupPersistentData, qISerializable, MetaClassOption_None,
                      &FillGroupPersistentData)
Q_META_COLLECTION_INSTANCE(qCEntityCpntFilterGroupPersistentData*)

// ---------------------------------------------------------------------------------------------
// Items and groups

bool qCEntityCpntFilterSettingsItem::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !SerializeTypedReference(s, m_pOwner, "") ||
        !SerializeTypedReference(s, m_pGroup, "") || !s.SerializeString(m_sName, ""))
        return false;
    const bool saving = s.IsSaving();
    // Minor 0 holds the skipped references and the weight, minor 1 adds the pickers after the
    // weight, and minor 2 drops the references and ends with the dependencies. The order of these
    // reads is the stored layout, so a new field needs a new minor version and its own condition.
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && version <= 1 && !SkipReferences(s))
        return false;
    if (!s.SerializeFloat(m_fWeight, ""))
        return false;
    if ((saving || version >= 1) && !SerializeVector(s, m_vCpnts))
        return false;
    if (saving || version >= 2)
        return SerializeVectorWith(s, m_vDependencies,
                                   [](qISerializer& ser, qCEntityCpntFilterSettingsItemDependency& dependency, const char*) {
                                       // The number before each name is read and discarded; saving
                                       // writes a zero in its place to keep the layout.
                                       u32 unused = 0;
                                       return ser.SerializeUInt(unused, "") && ser.SerializeString(dependency.m_sName, "");
                                   });
    return true;
}

bool qCEntityCpntFilterSettingsGroup::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !SerializeTypedReference(s, m_pOwner, "") || !s.SerializeString(m_sName, "") ||
        !SerializeVector(s, m_vpItems))
        return false;
    const bool saving = s.IsSaving();
    // Data older than a field leaves that member untouched, so a fresh group read from minor 0
    // keeps 0 for both the word and the choice mode.
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || version >= 1) && !s.SerializeUInt(m_uWord, ""))
        return false;
    if (saving || version >= 2)
        return SerializeBoundedWord(s, m_eChoiceMode, kMaxChoiceMode, true, "qCEntityCpntFilterSettingsGroup: choice mode");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntFilterSettings::~qCEntityCpntFilterSettings()
{
    // Leaves the owner's creation filters before anything is deleted, since FilterCreation walks
    // the items. The owner joined in LoadResources must therefore still exist here unless the
    // resources were unloaded earlier.
    UnloadResources();
    DeleteOwned();
}

void qCEntityCpntFilterSettings::DeleteOwned()
{
    // Items are freed through this list alone; the groups' own item lists are plain references.
    DeleteDistinct(m_vpItems);
    DeleteDistinct(m_vpGroups);
}

bool qCEntityCpntFilterSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const bool reading = !saving && !s.IsReleasing();
    // A minor 3 stream, for example, holds the old references, the items, the groups, the word and
    // a trailing flag. Minor 5 has neither the references nor the flag.
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // A read replaces the lists, so the objects held so far are freed first; afterwards nothing
    // would point to them.
    if (reading)
        DeleteOwned();
    if (!saving && version <= 4 && !SkipReferences(s))
        return false;
    if ((saving || version >= 1) && !SerializeVector(s, m_vpItems))
        return false;
    if ((saving || version >= 2) && !SerializeVector(s, m_vpGroups))
        return false;
    if (reading)
    {
        // LoadResources and FilterCreation dereference the items without a null test and rely on
        // this cleanup.
        RemoveNulls(m_vpItems);
        RemoveNulls(m_vpGroups);
    }
    if ((saving || version >= 3) && !s.SerializeUInt(m_uWord, ""))
        return false;
    bool dropped = false;
    if (!saving && version <= 4 && !s.SerializeBool(dropped, ""))
        return false;
    return true;
}

const qIMetaClass* qCEntityCpntFilterSettings::GetCpntMetaClass() const
{
    return qCEntityCpntFilter::s_pMetaClass;
}

void qCEntityCpntFilterSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // Done on every load, ahead of the early return below, so that pickers read since the last
    // load also get their owner.
    for (qCEntityCpntFilterSettingsItem* item : m_vpItems)
        for (qCEntityCpntPicker& picker : item->m_vCpnts)
            picker.m_pOwner = item->m_pOwner;
    // Joined once, whatever the number of loads: one unload must leave no entry behind.
    if (owner == m_pFilteredOwner)
        return;
    // Loading under a different owner moves the connection: the old owner is left first, so the
    // settings are never joined to two owners at once. A null owner only leaves.
    if (m_pFilteredOwner)
        m_pFilteredOwner->GetCreationFilters().RemoveMember<&qCEntityCpntFilterSettings::FilterCreation>(this);
    m_pFilteredOwner = owner;
    if (owner)
        owner->GetCreationFilters().ConnectMember<&qCEntityCpntFilterSettings::FilterCreation>(this);
}

void qCEntityCpntFilterSettings::UnloadResources()
{
    // Clearing the pointer afterwards makes a repeated unload skip this step, which matters
    // because the destructor unloads again.
    if (m_pFilteredOwner)
        m_pFilteredOwner->GetCreationFilters().RemoveMember<&qCEntityCpntFilterSettings::FilterCreation>(this);
    m_pFilteredOwner = nullptr;
    qIEntityCpntSettings::UnloadResources();
}

qCEntityCpntPersistentData* qCEntityCpntFilterSettings::CreatePersistentData() const
{
    return new qCEntityCpntFilterPersistentData();
}

// Sets create for a candidate that a grouped item lists and leaves it alone otherwise. Say
// "Doors|Open" in group "Doors" lists the candidate: a record for "Doors" that chose "Doors|Open"
// gives true, one that chose "Doors|Closed" gives false.
void qCEntityCpntFilterSettings::FilterCreation(qIEntityCpntSettings* candidate, qCEntity* entity, bool& create)
{
    if (!candidate || !entity)
        return;
    const u32 nameId = m_oName.GetId();
    const auto* data = static_cast<const qCEntityCpntFilterPersistentData*>(
        entity->FindPersistentData(qCEntityCpntFilterPersistentData::s_pMetaClass, &nameId));
    // An entity without filter data is not filtered: create keeps the value it came in with. Data
    // without a record for the group is different and blocks the listed component below.
    if (!data)
        return;
    const u32 candidateId = candidate->m_oName.GetId();
    for (const qCEntityCpntFilterSettingsItem* item : m_vpItems)
    {
        if (!item->m_pGroup)
            continue;
        for (const qCEntityCpntPicker& picker : item->m_vCpnts)
        {
            if (picker.GetEffectiveId() != candidateId)
                continue;
            // The first grouped item that lists the candidate settles the matter, so the order of
            // the items counts when several list the same component. The record's state is not
            // consulted: only the chosen name is compared, and it must be the item's full name.
            const qCEntityCpntFilterGroupPersistentData* record = data->FindGroup(item->m_pGroup->m_sName);
            create = record && record->m_sChosenItem == item->m_sName;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Persistent data

bool qCEntityCpntFilterGroupPersistentData::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !s.SerializeReference(&m_pOwner, "") ||
        !s.SerializeString(m_sGroupName, "") || !s.SerializeString(m_sChosenItem, ""))
        return false;
    const bool saving = s.IsSaving();
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || version >= 1) &&
        !SerializeBoundedWord(s, m_eState, State_Max, true, "qCEntityCpntFilterGroupPersistentData: state"))
        return false;
    if ((saving || version >= 2) && !s.SerializeUInt(m_uWord, ""))
        return false;
    // Runs after the strings are read because the state is derived from the chosen name.
    // "Undefined" gives State_Undefined and "<None>" gives State_NoItem, both with the name
    // emptied, while "Doors|Open" gives State_Item and keeps its name.
    if (!saving && !s.IsReleasing() && version == 0)
    {
        // The first version kept the state in the chosen item's name.
        if (m_sChosenItem == "Undefined"_qs || m_sChosenItem == "<None>"_qs)
        {
            // The state has to be taken before the name is cleared, as the name is what tells the
            // two cases apart.
            m_eState = m_sChosenItem == "Undefined"_qs ? State_Undefined : State_NoItem;
            m_sChosenItem.Clear();
        }
        else
            m_eState = State_Item;
    }
    return true;
}

void qCEntityCpntFilterGroupPersistentData::GetClassLabel(qCTString<qChar>& out) const
{
    // Gives "Doors >> Doors|Open", for example; with no item chosen the text ends after the
    // separator.
    out = m_sGroupName;
    out.Append(" >> "_qs);
    out.Append(m_sChosenItem);
}

qCEntityCpntFilterPersistentData::qCEntityCpntFilterPersistentData(const qCEntityCpntFilterPersistentData& other)
    : qCEntityCpntPersistentData(other), m_uWord(other.m_uWord)
{
    // Each copy gets records of its own because both destructors delete theirs. Entries are
    // dereferenced untested, so the source list must hold no null.
    m_vpGroupData.Reserve(other.m_vpGroupData.GetCount());
    for (const qCEntityCpntFilterGroupPersistentData* group : other.m_vpGroupData)
        m_vpGroupData.Append(new qCEntityCpntFilterGroupPersistentData(*group));
}

qCEntityCpntFilterPersistentData::~qCEntityCpntFilterPersistentData()
{
    DeleteGroups();
}

void qCEntityCpntFilterPersistentData::DeleteGroups()
{
    DeleteDistinct(m_vpGroupData);
}

bool qCEntityCpntFilterPersistentData::Serialize(qISerializer& s)
{
    if (!qCEntityCpntPersistentData::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const bool reading = !saving && !s.IsReleasing();
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    bool dropped = false;
    // Minor 0 has a flag ahead of the word; it must be consumed or all that follows would be read
    // from the wrong place.
    if (!saving && version == 0 && !s.SerializeBool(dropped, ""))
        return false;
    if (!s.SerializeUInt(m_uWord, ""))
        return false;
    // The old records are freed only once the fields before the list have been read, so a failure
    // up to here leaves them in place.
    if (reading)
        DeleteGroups();
    if (!SerializeVector(s, m_vpGroupData))
        return false;
    // Keeps the list free of nulls for the copy constructor.
    if (reading)
        RemoveNulls(m_vpGroupData);
    return true;
}

qCEntityCpntFilterGroupPersistentData* qCEntityCpntFilterPersistentData::FindGroup(const qCTStringRef<qChar>& name) const
{
    for (qCEntityCpntFilterGroupPersistentData* group : m_vpGroupData)
        if (group && group->m_sGroupName == name)
            return group;
    return nullptr;
}
