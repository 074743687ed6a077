/*
 * Evaluates bool suppliers over lists of subjects and carries one edited value into many of them.
 * A qCEditedValue is filled by one of its Set methods; Apply then brings a float into the storage
 * unit of the first target and writes the value through the accessed field of each subject into
 * the object its parent holds. The search for target units ends at one default pair shared by the
 * whole program, which SetDefaultUnitConvert replaces.
 */
#include "meta/ValueSupplier.h"

#include "meta/MetaField.h"

bool qIMetaValueSupplier::ReadSource(const qCRecSubject& subject, qCVariant& out) const
{
    // The source field belongs to the object the parent holds, so a subject without a parent has
    // nothing to read from. Supply answers a false return with its stored constant.
    const qCRecSubject* parent = subject.GetParent();
    if (!m_pSourceField || !parent || !parent->HasValue())
        return false;
    return m_pSourceField->GetValue(parent->GetValueObject(), out, m_uSourceIndex, m_iSourceFlags);
}

bool AllSubjectsMatch(const qCBoolMetaValueSupplier& supplier, qCRecSubject* const* subjects, u32 count)
{
    // A null entry fails the test instead of being skipped, and an empty list passes.
    for (u32 i = 0; i < count; ++i)
        if (!subjects[i] || !supplier.Matches(*subjects[i]))
            return false;
    return true;
}

bool NoSubjectMatches(const qCBoolMetaValueSupplier& supplier, qCRecSubject* const* subjects, u32 count)
{
    // This is not the negation of AllSubjectsMatch: a list with one match and one mismatch makes
    // both return false, and so does a null entry.
    for (u32 i = 0; i < count; ++i)
        if (!subjects[i] || supplier.Matches(*subjects[i]))
            return false;
    return true;
}

bool AllSubjectsEqual(const qCBoolMetaValueSupplier& supplier, qCRecSubject* const* subjects, u32 count,
                      const bool& value)
{
    // value is compared with the answer of Matches, not with the supplied bool. A supplier that
    // yields false and expects false answers true, so it equals a value of true.
    for (u32 i = 0; i < count; ++i)
        if (!subjects[i] || supplier.Matches(*subjects[i]) != value)
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace
{
qCUnitConvert& DefaultUnits()
{
    // Built on first use, so code that runs during static initialisation can already ask for the
    // default.
    static qCUnitConvert s_Units;
    return s_Units;
}

// The float a variant holds, or null.
const f32* FloatOf(const qCVariant& value)
{
    // The type must be exactly the f32 meta type, because the value pointer is then cast without a
    // further check.
    const qIMetaType* type = value.GetType();
    if (value.IsEmpty() || !type || type != GetNativeMetaClass<f32>())
        return nullptr;
    return static_cast<const f32*>(value.GetValue());
}

// The unit pair that governs the first subject: its field's, else its parents' fields', else the
// default.
const qCUnitConvert& TargetUnits(const qCRecSubject& subject)
{
    // The inherited pair counts only when it is set; an unset one gives way to the default.
    const qCUnitConvert& inherited = subject.FindInheritedFieldPair();
    return inherited.IsSet() ? inherited : GetDefaultUnitConvert();
}
} // namespace

void SetFieldUnit(qCUnitConvert& units, const qCUnit* unit)
{
    // A null unit has no dimension to ask, so the shown unit already in units stays.
    const qCUnit* display = unit ? unit->GetDimensionDisplayUnit() : nullptr;
    units.Set(unit, display && display != unit ? display : units.GetDisplayUnit());
}

const qCUnitConvert& GetDefaultUnitConvert()
{
    return DefaultUnits();
}

void SetDefaultUnitConvert(const qCUnitConvert& units)
{
    DefaultUnits() = units;
}

// ---------------------------------------------------------------------------------------------
// qCEditedValue

void qCEditedValue::Clear()
{
    m_sLabel.Clear();
    m_oValue.Release();
    m_oUnits.Reset();
}

void qCEditedValue::Set(const qCTStringRef<qChar>& label, const qCVariant& value, const qCUnitConvert& units)
{
    m_sLabel.Assign(label);
    // Assignment shares a borrowed value instead of copying it, so an object the caller merely
    // lends must outlive this record.
    m_oValue = value;
    m_oUnits = units;
}

void qCEditedValue::SetWithUnit(const qCTStringRef<qChar>& label, const qCVariant& value, const qCUnit* unit)
{
    m_sLabel.Assign(label);
    m_oValue = value;
    // SetFieldUnit may keep the shown unit it finds, so one left from an earlier value has to go
    // first.
    m_oUnits.Reset();
    SetFieldUnit(m_oUnits, unit);
    if (m_oUnits.GetDisplayUnit() == unit)
        m_oUnits.Set(unit, nullptr);
}

void qCEditedValue::SetFromSubject(const qCRecSubject& subject)
{
    m_sLabel.Clear();
    if (const qCRecSubject* parent = subject.GetParent())
    {
        parent->AppendPath(m_sLabel, " / "_qs);
        m_sLabel.Append(" / "_qs);
    }
    m_sLabel.Append(subject.GetDisplayName());
    // An owned copy keeps the record usable after the subject's own value changes or goes away.
    m_oValue.SetCopy(subject.GetValue());
    const qIMetaField* field = subject.GetDisplayedField();
    if (field)
        m_oUnits = field->GetUnitConvert();
    else
        m_oUnits.Reset();
}

u32 qCEditedValue::Apply(qCRecSubject* const* subjects, u32 count) const
{
    if (!subjects || count == 0 || m_oValue.IsEmpty())
        return 0;

    // A float typed in one unit is stored in the unit of the fields it goes to. Only units of one
    // dimension convert: 100 meters into a centimeter field is 10000, and a value typed in seconds
    // is never rescaled into centimeters, whatever the two scales are.
    qCVariant converted;
    // value points either at the stored variant or at converted, which leaves the record itself
    // untouched and lets Apply be repeated on other targets.
    const qCVariant* value = &m_oValue;
    f32 convertedFloat = 0.0f;
    if (const f32* typed = FloatOf(m_oValue); typed && subjects[0])
    {
        const qCUnit* from = m_oUnits.GetStorageUnit();
        // The first subject alone decides the target unit; the same converted number then goes to
        // every subject in the list.
        const qCUnit* to = TargetUnits(*subjects[0]).GetStorageUnit();
        if (from && to && from != to && AreUnitsCompatible(from, to))
        {
            convertedFloat = to->ConvertFrom(*from, *typed);
            // converted only borrows convertedFloat, so that local has to live until the loop
            // below has finished.
            converted.SetReference(&convertedFloat, m_oValue.GetType());
            value = &converted;
        }
    }

    u32 written = 0;
    for (u32 i = 0; i < count; ++i)
    {
        qCRecSubject* subject = subjects[i];
        const qIMetaField* field = subject ? subject->GetAccessedField() : nullptr;
        qCRecSubject* parent = subject ? subject->GetParent() : nullptr;
        if (!IsWritable(field) || !parent || !parent->HasValue())
            continue;
        // The element index selects the entry within the field, while the parent's index travels
        // as the flags. A refused value skips this subject and leaves it out of the count.
        if (!field->SetValueConstrained(parent->GetValueObject(), *value, subject->GetElementIndex(),
                                        i32(parent->GetElementIndex())))
            continue;
        ++written;
        // The parent may hold a copy of its value, and without this step the write would stay in
        // that copy.
        parent->CarryOwnedCopiesUp();
    }
    return written;
}

u32 qCEditedValue::Apply(qCRecSubject& subject) const
{
    qCRecSubject* list[1] = {&subject};
    return Apply(list, 1);
}

u32 qCEditedValue::Apply(const qCTVector<qCRecSubject*>& subjects) const
{
    return Apply(subjects.GetData(), subjects.GetCount());
}

bool FieldValueEqualsForAll(const qIMetaField* field, qCRecSubject* const* subjects, u32 count, const qCVariant& value)
{
    if (!field || value.IsEmpty())
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        const qCRecSubject* parent = subjects[i] ? subjects[i]->GetParent() : nullptr;
        // Skipped subjects do not count against the answer, so a list in which no parent holds a
        // value yields true.
        if (!parent || !parent->HasValue())
            continue;
        qCVariant read;
        if (!field->GetValue(parent->GetValueObject(), read, 0xFFFFFFFFu, 0))
            return false;
        // Equals receives raw pointers, so both values must have the same type before it is
        // called.
        if (read.IsEmpty() || read.GetType() != value.GetType() ||
            !value.GetType()->Equals(read.GetValue(), value.GetValue()))
            return false;
    }
    return true;
}
