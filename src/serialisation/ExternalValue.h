// External values: stored overrides of reflected fields for objects of one class. A value names a
// field and holds a value for it; a set gathers the values for one class (named by type id) and
// writes them into an object of that class through the fields' constrained setters. A set may
// include other sets, searched after its own values, for the fields it does not set itself.
//
// A set owns its values. Values are shared objects of a file's object table, so sets read from one
// file may list the same value: a value counts the set entries that hold it and is deleted when the
// last one lets go.
#pragma once

#include "meta/Serializable.h"
#include "meta/Variant.h"

class qIMetaField;

class qCExternalValue : public qISerializable
{
    Q_META_CLASS(qCExternalValue, 1868u)

public:
    qCExternalValue() = default;
    // The same field and an owned copy of the other's value.
    qCExternalValue(const qCExternalValue& other);
    qCExternalValue& operator=(const qCExternalValue& other);

    // The field's id and the type id of the class that declares it, then the value as a variant.
    // Reading fails when that class or field no longer exists; saving fails without a field.
    bool Serialize(qISerializer& s) override;

    // Sets the field, the value becoming a new default value of the field's type (owned).
    void SetField(const qIMetaField* field);
    const qIMetaField* GetField() const { return m_pField; }
    // The field's member id; 0 without field.
    u32 GetFieldId() const;
    // A field, a value, and the value of exactly the field's type.
    bool IsValid() const;
    // Writes the value into object through the field's constrained setter.
    bool Apply(void* object) const;

    // How many set entries hold the value (a file may list one value in several sets).
    u32 GetSetHoldCount() const { return m_uHolds; }

    qCVariant m_oValue;

private:
    friend class qCExternalValueSet;
    const qIMetaField* m_pField = nullptr;
    u32 m_uHolds = 0;
};

class qCExternalValueSet : public qISerializable
{
    Q_META_CLASS(qCExternalValueSet, 1869u)

public:
    qCExternalValueSet() = default;
    qCExternalValueSet(const qCExternalValueSet&) = delete;
    // The class id, the included sets and the value pointers: both sets then list the same
    // values, each entry counted, and the set's former values are let go.
    qCExternalValueSet& operator=(const qCExternalValueSet& other);
    // Deletes the own values (Clear).
    ~qCExternalValueSet() override;

    // u32 class id, then the own values as object references. Included sets are not stored.
    bool Serialize(qISerializer& s) override;

    u32 GetClassId() const { return m_uClassId; }
    void SetClassId(u32 classId) { m_uClassId = classId; }

    // The set's own value for the field, or null.
    qCExternalValue* FindOwnValue(u32 fieldId) const;
    bool HasOwnValue(u32 fieldId) const { return FindOwnValue(fieldId) != nullptr; }
    // The first value for the field in the included sets, each searched as FindValue does.
    qCExternalValue* FindInheritedValue(u32 fieldId) const;
    // The own value, else the inherited one.
    qCExternalValue* FindValue(u32 fieldId) const;
    // A new own value copied from the inherited one (same field, an owned copy of its value);
    // null, nothing created, when no included set has one.
    qCExternalValue* OverrideValue(u32 fieldId);
    // Every field of the class's field chain without an own value (nothing for class id 0 or an
    // unregistered class).
    void GetAvailableFields(qCTVector<qIMetaField*>& out) const;
    // The same two under the names editing code uses.
    qCExternalValue* AddOverride(u32 fieldId) { return OverrideValue(fieldId); }
    void CollectUnsetMembers(qCTVector<qIMetaField*>& out) const { GetAvailableFields(out); }

    // Own values: the set takes ownership on adding; removing hands it back (false when absent),
    // unless another set still lists it.
    void AddValue(qCExternalValue* value);
    bool RemoveValue(qCExternalValue* value);
    const qCTVector<qCExternalValue*>& GetValues() const { return m_vpValues; }

    // Included sets (not owned). Refused (false, reported): null, this set itself, or a set that
    // already includes this one directly or through others. Removing takes out the first occurrence.
    bool AddIncludedSet(qCExternalValueSet* set);
    bool RemoveIncludedSet(qCExternalValueSet* set);
    void ClearIncludedSets() { m_vpIncluded.Clear(); }
    // The included sets are the parent sets an external values object inherits from.
    void ClearParentSets() { ClearIncludedSets(); }
    bool AddParentSet(qCExternalValueSet* set) { return AddIncludedSet(set); }
    const qCTVector<qCExternalValueSet*>& GetParentSets() const { return m_vpIncluded; }
    const qCTVector<qCExternalValueSet*>& GetIncludedSets() const { return m_vpIncluded; }
    // True when set is included here, directly or through the included sets.
    bool IncludesSet(const qCExternalValueSet* set) const;

    // Class id 0, every own value let go: deleted unless another set still lists it.
    void Clear();
    // Writes the own valid values, then those of each included set (its own values only) for the
    // fields not written yet, into object, an object of objectClass: own values win, then earlier
    // included sets. A value whose field objectClass does not have is skipped: its field would
    // write into memory of another layout. Nothing is written without a class.
    void Apply(void* object, const qIMetaClass* objectClass) const;
    // The same for an object of the set's class.
    void Apply(void* object) const;

    qCTVector<qCExternalValue*> m_vpValues;

private:
    static void LetGo(qCExternalValue* value);

    u32 m_uClassId = 0;
    qCTVector<qCExternalValueSet*> m_vpIncluded;
};
