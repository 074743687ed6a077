/*
 * Stores field values outside the objects they belong to and writes them into objects later. A
 * qCExternalValue pairs a reflected field with a variant, and a qCExternalValueSet lists such
 * values for a class and can include other sets to inherit theirs. Values are shared between sets
 * through m_uHolds: each list entry accounts for one hold, and LetGo deletes a value when its last
 * hold goes. Lookups prefer a set's own values to included ones. Included sets are plain pointers
 * that are neither held nor deleted here, so they must outlive the sets that list them.
 */
#include "serialisation/ExternalValue.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/BuiltinReflection.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillExternalValue(qIMetaClass* meta)
{
    if (auto* value = Q_META_ATTRIBUTE(meta, qCExternalValue, m_oValue, 1877u))
        value->SetReadOnly(true);
}

void FillExternalValueSet(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCExternalValueSet, m_vpValues, 1871u);
}

const char* ClassIdName(u32 classId)
{
    const qIMetaClass* meta = FindMetaClassById(classId, false);
    return meta ? meta->GetName().GetData() : "an unregistered class";
}
} // namespace

Q_META_CLASS_REGISTER(qCExternalValue, qISerializable, MetaClassOption_None, &FillExternalValue)
Q_META_CLASS_REGISTER(qCExternalValueSet, qISerializable, MetaClassOption_NoCopy, &FillExternalValueSet)
Q_META_COLLECTION_INSTANCE(qCExternalValue*)

// ---------------------------------------------------------------------------------------------
// One value

qCExternalValue::qCExternalValue(const qCExternalValue& other) : qISerializable(other), m_pField(other.m_pField)
{
    m_oValue.SetCopy(other.m_oValue);
}

// m_uHolds is left alone because it counts the sets listing this object, not anything about its
// contents.
qCExternalValue& qCExternalValue::operator=(const qCExternalValue& other)
{
    if (this != &other)
    {
        m_pField = other.m_pField;
        m_oValue.SetCopy(other.m_oValue);
    }
    return *this;
}

// Replaces the stored value with a newly constructed one of the field's type. With a null field,
// or when allocation or construction fails, the variant stays empty and IsValid gives false.
void qCExternalValue::SetField(const qIMetaField* field)
{
    m_pField = field;
    m_oValue.Release();
    const qIMetaType* type = field ? field->GetValueType() : nullptr;
    if (!type)
        return;
    void* value = type->Allocate();
    if (!value)
        return;
    if (!type->Construct(value))
    {
        // Construction failed, so the memory is only freed and no value is destroyed in it.
        type->Free(value);
        return;
    }
    m_oValue.Attach(value, type, true);
}

u32 qCExternalValue::GetFieldId() const
{
    return m_pField ? m_pField->GetId() : 0;
}

bool qCExternalValue::IsValid() const
{
    // Types are compared by address. This catches a value read from a file whose type is no longer
    // the field's.
    return m_pField && !m_oValue.IsEmpty() && m_oValue.GetType() == m_pField->GetValueType();
}

// The object must be of a class that has the field, which a void pointer cannot show. The set's
// Apply checks this before it calls here.
bool qCExternalValue::Apply(void* object) const
{
    return object && m_pField && m_pField->SetValueConstrained(object, m_oValue, kMetaWholeValue, 0);
}

// The stored form is field id, owning class id, then the variant. Loading finds the class first
// and looks the field up in it, so both ids are needed to restore the pointer.
bool qCExternalValue::Serialize(qISerializer& s)
{
    if (s.IsSaving())
    {
        const qIMetaClass* owner = m_pField ? m_pField->GetOwner() : nullptr;
        if (!owner)
        {
            // What a loader could not read back is not written.
            s.ReportError("an external value without a field cannot be saved");
            return false;
        }
        u32 fieldId = m_pField->GetId();
        u32 classId = owner->GetTypeId();
        return s.SerializeUInt(fieldId, nullptr) && s.SerializeUInt(classId, nullptr) && s.SerializeVariant(m_oValue);
    }
    u32 fieldId = 0;
    u32 classId = 0;
    if (!s.SerializeUInt(fieldId, nullptr) || !s.SerializeUInt(classId, nullptr))
        return false;
    // While releasing, the ids are not resolved and m_pField keeps its value; only the variant
    // still has to be passed through.
    if (s.IsReleasing())
        return s.SerializeVariant(m_oValue);
    const qIMetaClass* meta = FindMetaClassById(classId, false);
    if (!meta)
    {
        s.ReportError("an external value of the class %08X, which is not registered", classId);
        return false;
    }
    const auto* field = meta->FindFieldById<qIMetaField>(fieldId, true);
    if (!field)
    {
        s.ReportError("an external value of the field %08X, which %s does not have", fieldId, meta->GetName().CStr());
        return false;
    }
    // Assigned only once class and field were both found, so a failed lookup leaves the previous
    // field in place.
    m_pField = field;
    return s.SerializeVariant(m_oValue);
}

// ---------------------------------------------------------------------------------------------
// Sets

qCExternalValueSet::~qCExternalValueSet()
{
    Clear();
}

// Shares the values instead of cloning them, so a later change to one shows in both sets. A value
// listed once in each set goes from 2 holds to 3, Clear takes it back to 2, and the copied list
// accounts for both.
qCExternalValueSet& qCExternalValueSet::operator=(const qCExternalValueSet& other)
{
    if (this == &other)
        return *this;
    // Counted before the own values are let go, so that a value both sets list survives.
    for (qCExternalValue* value : other.m_vpValues)
        if (value)
            ++value->m_uHolds;
    Clear();
    m_uClassId = other.m_uClassId;
    m_vpIncluded = other.m_vpIncluded;
    m_vpValues = other.m_vpValues;
    return *this;
}

void qCExternalValueSet::LetGo(qCExternalValue* value)
{
    if (!value)
        return;
    // A value with one hold, or with none yet, falls through and is deleted. The pointer must not
    // be used after this call unless another hold is known to remain.
    if (value->m_uHolds > 1)
    {
        --value->m_uHolds;
        return;
    }
    value->m_uHolds = 0;
    delete value;
}

// Keeps the hold counts right in each of three modes. Saving leaves them alone, releasing gives
// them up without deleting, and loading lets the old values go and takes one hold per entry read.
bool qCExternalValueSet::Serialize(qISerializer& s)
{
    if (s.IsReleasing())
    {
        // The loader takes the references back (nulls them) and frees what nobody else holds.
        for (qCExternalValue* value : m_vpValues)
            if (value && value->m_uHolds)
                --value->m_uHolds;
        const bool ok = s.SerializeUInt(m_uClassId, nullptr) && SerializeVector(s, m_vpValues);
        // The list is emptied even after a failure, so the destructor does not let go of values
        // whose holds were already given up.
        m_vpValues.Clear();
        return ok;
    }
    if (s.IsSaving())
        return s.SerializeUInt(m_uClassId, nullptr) && SerializeVector(s, m_vpValues);
    // The stored values replace the own ones.
    for (qCExternalValue* value : m_vpValues)
        LetGo(value);
    m_vpValues.Clear();
    const bool ok = s.SerializeUInt(m_uClassId, nullptr) && SerializeVector(s, m_vpValues);
    // Whatever was read is held, even after a failure; a null reference holds no value.
    u32 kept = 0;
    for (u32 i = 0; i < m_vpValues.GetCount(); ++i)
        if (qCExternalValue* value = m_vpValues[i])
        {
            // A value read twice gets two holds, matching the one LetGo per entry later. The same
            // pass closes gaps: A, null, B becomes A, B with kept at 2, and Shrink cuts off the
            // rest.
            ++value->m_uHolds;
            m_vpValues[kept++] = value;
        }
    m_vpValues.Shrink(kept);
    return ok;
}

qCExternalValue* qCExternalValueSet::FindOwnValue(u32 fieldId) const
{
    // A value without a field reports id 0, so the field test keeps a search for 0 from finding
    // it.
    for (qCExternalValue* value : m_vpValues)
        if (value && value->GetField() && value->GetFieldId() == fieldId)
            return value;
    return nullptr;
}

namespace
{
// Depth first through the included sets, own values first; a set met again is not searched again,
// so a loop of inclusions ends.
qCExternalValue* FindInIncluded(const qCExternalValueSet& set, u32 fieldId, qCTVector<const qCExternalValueSet*>& seen)
{
    // If a set includes A and B, and A includes C, the order is A, C, B: a value in C hides one
    // for the same field in B.
    for (const qCExternalValueSet* included : set.GetIncludedSets())
    {
        if (!included || seen.Contains(included))
            continue;
        seen.Append(included);
        if (qCExternalValue* value = included->FindOwnValue(fieldId))
            return value;
        if (qCExternalValue* value = FindInIncluded(*included, fieldId, seen))
            return value;
    }
    return nullptr;
}
} // namespace

qCExternalValue* qCExternalValueSet::FindInheritedValue(u32 fieldId) const
{
    qCTVector<const qCExternalValueSet*> seen;
    // Starting with this set as seen keeps its own values from being returned as inherited when
    // inclusions lead back to it.
    seen.Append(this);
    return FindInIncluded(*this, fieldId, seen);
}

qCExternalValue* qCExternalValueSet::FindValue(u32 fieldId) const
{
    if (qCExternalValue* own = FindOwnValue(fieldId))
        return own;
    return FindInheritedValue(fieldId);
}

// Copies the inherited value into this set, so that editing the result leaves the included set
// unchanged. The set holds the copy, and the caller must not delete it. Null when no included set
// has the field.
qCExternalValue* qCExternalValueSet::OverrideValue(u32 fieldId)
{
    const qCExternalValue* inherited = FindInheritedValue(fieldId);
    if (!inherited)
        return nullptr;
    auto* value = new qCExternalValue(*inherited);
    AddValue(value);
    return value;
}

// Appends to out without clearing it. Nothing is added when the class id is 0 or not registered.
void qCExternalValueSet::GetAvailableFields(qCTVector<qIMetaField*>& out) const
{
    if (!m_uClassId)
        return;
    const qIMetaClass* meta = FindMetaClassById(m_uClassId, false);
    if (!meta)
        return;
    // The class's own field chain, newest first; the bases' fields are not offered.
    meta->ForEachField(
        [&](qIMetaMember* member) {
            if (!HasOwnValue(member->GetId()))
                out.Append(static_cast<qIMetaField*>(member));
        },
        false);
}

// The list entry and the hold are made together; Clear and the destructor rely on that pairing
// when they let go once per entry.
void qCExternalValueSet::AddValue(qCExternalValue* value)
{
    if (!value)
        return;
    m_vpValues.Append(value);
    ++value->m_uHolds;
}

// Gives up the hold but does not delete, even when none is left, so the caller can go on using the
// value and has to see to its lifetime.
bool qCExternalValueSet::RemoveValue(qCExternalValue* value)
{
    if (!value || !m_vpValues.Remove(value))
        return false;
    if (value->m_uHolds)
        --value->m_uHolds;
    return true;
}

// Searches inclusions at any depth with a work list. The set itself counts only if some inclusion
// leads back to it, which is why AddIncludedSet compares with this separately.
bool qCExternalValueSet::IncludesSet(const qCExternalValueSet* set) const
{
    if (!set)
        return false;
    qCTVector<const qCExternalValueSet*> pending;
    qCTVector<const qCExternalValueSet*> seen;
    pending.Append(this);
    seen.Append(this);
    while (!pending.IsEmpty())
    {
        const qCExternalValueSet* current = *pending.Last();
        pending.Shrink(pending.GetCount() - 1);
        for (const qCExternalValueSet* included : current->m_vpIncluded)
        {
            if (included == set)
                return true;
            if (included && !seen.Contains(included))
            {
                seen.Append(included);
                pending.Append(included);
            }
        }
    }
    return false;
}

bool qCExternalValueSet::AddIncludedSet(qCExternalValueSet* set)
{
    if (!set)
        return false;
    // If A already includes B, adding A to B finds B among A's inclusions and is refused, so this
    // call cannot close a loop.
    if (set == this || set->IncludesSet(this))
    {
        qLogWarn("The external values of %s cannot include a set that includes them", ClassIdName(m_uClassId));
        return false;
    }
    m_vpIncluded.Append(set);
    return true;
}

bool qCExternalValueSet::RemoveIncludedSet(qCExternalValueSet* set)
{
    return set && m_vpIncluded.Remove(set);
}

void qCExternalValueSet::Clear()
{
    // With the class id at 0, the Apply that takes only an object finds no class and does nothing
    // until an id is set again.
    m_uClassId = 0;
    for (qCExternalValue* value : m_vpValues)
        LetGo(value);
    m_vpValues.Clear();
}

// First gathers at most one value per field, then writes them. Own values are collected before
// those of the directly included sets, so for field 7 present in both, the own one is applied.
void qCExternalValueSet::Apply(void* object, const qIMetaClass* objectClass) const
{
    if (!object || !objectClass)
        return;
    qCTVector<const qCExternalValue*> effective;
    qCTVector<u32> fieldIds;
    auto collect = [&](const qCExternalValueSet& set) {
        // An invalid value does not claim its field id, so a valid one from an included set can
        // still be used.
        for (const qCExternalValue* value : set.m_vpValues)
            if (value && value->IsValid() && !fieldIds.Contains(value->GetFieldId()))
            {
                fieldIds.Append(value->GetFieldId());
                effective.Append(value);
            }
    };
    collect(*this);
    for (const qCExternalValueSet* included : m_vpIncluded)
        if (included)
            collect(*included);
    // GetField is not null here because only valid values were collected. The class test skips
    // fields of unrelated classes, and a value that fails to apply does not stop the ones after
    // it.
    for (const qCExternalValue* value : effective)
        if (objectClass->IsKindOf(value->GetField()->GetOwner()))
            value->Apply(object);
}

// Takes the set's own class as the object's class without being able to check it, so the caller
// must pass an object of that class or one derived from it.
void qCExternalValueSet::Apply(void* object) const
{
    Apply(object, m_uClassId ? FindMetaClassById(m_uClassId, false) : nullptr);
}
