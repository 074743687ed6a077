// Services of the value editors: value suppliers, which compute a value for a subject (a constant,
// another field of the same object, or a function's result), and the edited-value record, which
// carries one value from an editor to a list of selected subjects and writes it into each through
// the field's constrained write, converting a float between units on the way.
#pragma once

#include "kernel/text/String.h"
#include "kernel/color/Color.h"
#include "meta/BuiltinReflection.h"
#include "meta/Subject.h"
#include "meta/Units.h"

class qIMetaField;

// ---------------------------------------------------------------------------------------------
// Value suppliers

class qIMetaValueSupplier
{
public:
    enum EKind : u32
    {
        Kind_Constant = 0,       // the stored constant (value-initialised unless set)
        Kind_SourceField = 1,    // a field of the subject's parent object
        Kind_Function = 2,       // the value function's result
        Kind_Fill = 3,           // what the fill function writes into a default value
        Kind_StoredConstant = 4, // the constant given at construction
    };

    explicit qIMetaValueSupplier(u32 kind = Kind_Constant) : m_uKind(kind) {}
    qIMetaValueSupplier(const qIMetaValueSupplier&) = default;
    qIMetaValueSupplier& operator=(const qIMetaValueSupplier&) = default;
    virtual ~qIMetaValueSupplier() = default;

    // The supplied value as an owned variant; false when it could not be made.
    virtual bool GetValue(qCVariant& out, const qCRecSubject& subject) const = 0;

    u32 GetKind() const { return m_uKind; }
    void SetKind(u32 kind) { m_uKind = kind; }
    // Kind 1: the value of field read from the subject's parent object with this index and flags.
    void SetSourceField(const qIMetaField* field, u32 index = 0xFFFFFFFFu, i32 flags = 0)
    {
        m_uKind = Kind_SourceField;
        m_pSourceField = field;
        m_uSourceIndex = index;
        m_iSourceFlags = flags;
    }
    const qIMetaField* GetSourceField() const { return m_pSourceField; }

protected:
    // Reads the source field from the subject's parent object; false when anything is missing.
    bool ReadSource(const qCRecSubject& subject, qCVariant& out) const;

    u32 m_uKind;
    const qIMetaField* m_pSourceField = nullptr;
    u32 m_uSourceIndex = 0xFFFFFFFFu;
    i32 m_iSourceFlags = 0;
};

template <class T>
class qCTMetaValueSupplier : public qIMetaValueSupplier
{
public:
    using qFnValue = T (*)(const qCRecSubject& subject);
    using qFnFill = void (*)(const qCRecSubject& subject, T& value);

    // Kind 0, the value-initialised constant.
    qCTMetaValueSupplier() : m_oConstant() {}
    // Kind 4, the given constant.
    explicit qCTMetaValueSupplier(const T& constant) : qIMetaValueSupplier(Kind_StoredConstant), m_oConstant(constant) {}

    // The value for the subject by kind; a kind whose source, function or fill function is missing
    // (or whose source field holds another type) gives the stored constant.
    T Supply(const qCRecSubject& subject) const
    {
        switch (m_uKind)
        {
        case Kind_SourceField:
        {
            qCVariant read;
            if (ReadSource(subject, read))
                if (const T* value = read.GetValueAs<T>())
                    return *value;
            return m_oConstant;
        }
        case Kind_Function:
            return m_pfnValue ? m_pfnValue(subject) : m_oConstant;
        case Kind_Fill:
        {
            if (!m_pfnFill)
                return m_oConstant;
            T value{};
            m_pfnFill(subject, value);
            return value;
        }
        default:
            return m_oConstant;
        }
    }

    bool GetValue(qCVariant& out, const qCRecSubject& subject) const override
    {
        const T value = Supply(subject);
        return out.Assign(value);
    }

    void SetValueFunction(qFnValue function)
    {
        m_uKind = Kind_Function;
        m_pfnValue = function;
    }
    void SetFillFunction(qFnFill function)
    {
        m_uKind = Kind_Fill;
        m_pfnFill = function;
    }
    void SetConstant(const T& constant) { m_oConstant = constant; }
    const T& GetConstant() const { return m_oConstant; }

protected:
    qFnValue m_pfnValue = nullptr;
    qFnFill m_pfnFill = nullptr;
    T m_oConstant;
};

// Answers whether the supplied bool equals the expected value (true unless set).
class qCBoolMetaValueSupplier : public qCTMetaValueSupplier<bool>
{
public:
    qCBoolMetaValueSupplier() = default;

    bool Matches(const qCRecSubject& subject) const { return Supply(subject) == m_bExpected; }
    // The variant holds Matches' answer.
    bool GetValue(qCVariant& out, const qCRecSubject& subject) const override
    {
        const bool matches = Matches(subject);
        return out.Assign(matches);
    }

    bool GetExpected() const { return m_bExpected; }
    void SetExpected(bool expected) { m_bExpected = expected; }

private:
    bool m_bExpected = true;
};

// Default constant: opaque white.
class qCColorMetaValueSupplier : public qCTMetaValueSupplier<qCColor>
{
public:
    using qCTMetaValueSupplier<qCColor>::qCTMetaValueSupplier;
};

class qCStringMetaValueSupplier : public qCTMetaValueSupplier<qCTString<qChar>>
{
public:
    using qCTMetaValueSupplier<qCTString<qChar>>::qCTMetaValueSupplier;
};

class qCUnitConvertMetaValueSupplier : public qCTMetaValueSupplier<qCUnitConvert>
{
public:
    using qCTMetaValueSupplier<qCUnitConvert>::qCTMetaValueSupplier;
};

// The supplier answers true for every subject (true for none given).
bool AllSubjectsMatch(const qCBoolMetaValueSupplier& supplier, qCRecSubject* const* subjects, u32 count);
// It answers false for every subject.
bool NoSubjectMatches(const qCBoolMetaValueSupplier& supplier, qCRecSubject* const* subjects, u32 count);
// Its answer equals value for every subject; stops at the first that differs.
bool AllSubjectsEqual(const qCBoolMetaValueSupplier& supplier, qCRecSubject* const* subjects, u32 count,
                      const bool& value);

// ---------------------------------------------------------------------------------------------
// Units of edited values

// Stores unit as the stored unit and, as shown unit, the display unit of its dimension when that
// is another unit (otherwise the shown unit is left as it was).
void SetFieldUnit(qCUnitConvert& units, const qCUnit* unit);

// The unit pair used when neither a subject's field nor its parents' has one (none by default).
const qCUnitConvert& GetDefaultUnitConvert();
void SetDefaultUnitConvert(const qCUnitConvert& units);

// ---------------------------------------------------------------------------------------------
// Edited values

class qCEditedValue
{
public:
    qCEditedValue() = default;

    // Empty label and value, no units.
    void Clear();
    void Set(const qCTStringRef<qChar>& label, const qCVariant& value, const qCUnitConvert& units);
    // The value is given in unit: the units are set as SetFieldUnit does, without shown unit when
    // it is the unit itself.
    void SetWithUnit(const qCTStringRef<qChar>& label, const qCVariant& value, const qCUnit* unit);
    // Label "parent path / field", an owned copy of the subject's value and its field's units.
    void SetFromSubject(const qCRecSubject& subject);

    // Writes the value into each subject in order: a float is first converted from the record's
    // unit into the unit of the first subject's field (or of its parents' fields, or the default
    // units) when both are known, differ and measure the same dimension. Subjects without a field,
    // or whose field is read-only or takes no writes, are skipped; owned copies above a written
    // subject are carried up. Returns the number of subjects written.
    u32 Apply(qCRecSubject* const* subjects, u32 count) const;
    u32 Apply(qCRecSubject& subject) const;
    u32 Apply(const qCTVector<qCRecSubject*>& subjects) const;

    // The record's operations under their long names.
    void ClearEditedValue() { Clear(); }
    void SetEditedValue(const qCTStringRef<qChar>& label, const qCVariant& value, const qCUnitConvert& units)
    {
        Set(label, value, units);
    }
    void SetEditedValueWithUnit(const qCTStringRef<qChar>& label, const qCVariant& value, const qCUnit* unit)
    {
        SetWithUnit(label, value, unit);
    }
    void SetEditedValueFromSubject(const qCRecSubject& subject) { SetFromSubject(subject); }
    u32 ApplyEditedValue(qCRecSubject* const* subjects, u32 count) const { return Apply(subjects, count); }

    const qCTString<qChar>& GetLabel() const { return m_sLabel; }
    const qCVariant& GetValue() const { return m_oValue; }
    const qCUnitConvert& GetUnits() const { return m_oUnits; }

private:
    qCTString<qChar> m_sLabel;
    qCVariant m_oValue;
    qCUnitConvert m_oUnits;
};

// Every subject whose parent holds a value has, in field, a value equal to value (compared through
// the value type); subjects without parent value are passed over.
bool FieldValueEqualsForAll(const qIMetaField* field, qCRecSubject* const* subjects, u32 count, const qCVariant& value);
