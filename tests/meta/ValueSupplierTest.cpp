/*
 * Exercises value suppliers, which answer with a bool, a text or a colour for a subject, and
 * edited values, which carry a value and its units to other subjects. The tests put a small gauge
 * object behind a root subject and one of its fields behind a child subject. Suppliers with a
 * source field look at the object through the child's parent, so a change to the gauge changes the
 * next answer, while an edited value is written through the child into the gauge. Fields are
 * looked up in the registered class, so the fixture starts the meta system before the first test.
 */
#include "meta/MetaTestSupport.h"

#include "meta/MetaField.h"
#include "meta/ValueSupplier.h"
#include "meta/Serializable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Registration and lookup both go through these ids, so they have to stay distinct within the
// class.
constexpr u32 kLevelId = 0x7E574401u;
constexpr u32 kLockedId = 0x7E574402u;
constexpr u32 kEnabledId = 0x7E574403u;
constexpr u32 kPlainId = 0x7E574404u;
} // namespace

// The floats differ in how a value can be applied to them: one has a unit, one is read-only, one
// has neither. The flag serves as source field for the bool suppliers.
class qCTestGauge : public qISerializable
{
    Q_META_CLASS(qCTestGauge, 0x7E574041u)

public:
    f32 m_fLevel = 0.0f; // centimeters
    f32 m_fLocked = 0.0f;
    bool m_bEnabled = false;
    f32 m_fPlain = 0.0f;

    static void _RegisterMembers(qIMetaClass* meta)
    {
        meta->SetLabel("Gauge"_qs);
        // Only this field gets a display label besides its name; the expected texts "Level" and
        // "Gauge / Level" depend on it.
        RegisterMetaAttribute<qCTestGauge, &qCTestGauge::m_fLevel>(meta, kLevelId, "m_fLevel"_qs, "Level"_qs)
            ->SetUnit(qUnits::Centimeters);
        RegisterMetaAttribute<qCTestGauge, &qCTestGauge::m_fLocked>(meta, kLockedId, "m_fLocked"_qs)->SetReadOnly(true);
        RegisterMetaAttribute<qCTestGauge, &qCTestGauge::m_bEnabled>(meta, kEnabledId, "m_bEnabled"_qs);
        RegisterMetaAttribute<qCTestGauge, &qCTestGauge::m_fPlain>(meta, kPlainId, "m_fPlain"_qs);
    }
};

Q_META_CLASS_REGISTER(qCTestGauge, qISerializable, MetaClassOption_None, &qCTestGauge::_RegisterMembers)

namespace
{
const qIMetaField* Field(u32 id)
{
    return qCTestGauge::GetStaticMetaClass()->FindFieldById<qIMetaField>(id, false);
}

// A root subject for a gauge and a child subject for one of its fields (read into the child).
struct SGaugeSubject
{
    // The root refers to the gauge instead of copying it, so applied values land in the caller's
    // object, which must outlive this one.
    SGaugeSubject(qCTestGauge& gauge, u32 fieldId)
    {
        qCVariant object;
        object.SetReferenceTo(gauge);
        m_oRoot.Set(object, nullptr, nullptr, qCRecSubject::kNoElement);
        m_oChild.Set(qCVariant(), nullptr, Field(fieldId), qCRecSubject::kNoElement);
        // The child needs its parent before ReadValue, because the field's value is taken from the
        // parent's object.
        m_oRoot.AddChild(&m_oChild);
        qCVariant value;
        m_oChild.ReadValue(value);
        m_oChild.GetValue() = value;
    }

    qCRecSubject m_oRoot;
    qCRecSubject m_oChild;
};

class ValueSupplierTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(ValueSupplierTest, SuppliersAnswerByKind)
{
    qCTestGauge gauge;
    SGaugeSubject subject(gauge, kLevelId);
    const qCRecSubject& s = subject.m_oChild;

    qCBoolMetaValueSupplier constant;
    EXPECT_FALSE(constant.Matches(s)); // false supplied, true expected
    constant.SetExpected(false);
    EXPECT_TRUE(constant.Matches(s));

    qCBoolMetaValueSupplier source;
    // The subject stands for the level, yet the source is a sibling field of the same gauge. It is
    // read at each query: setting the flag below changes the answer without touching the supplier.
    source.SetSourceField(Field(kEnabledId));
    EXPECT_FALSE(source.Matches(s));
    gauge.m_bEnabled = true;
    EXPECT_TRUE(source.Matches(s));
    // A source field of another type falls back to the constant.
    source.SetSourceField(Field(kLevelId));
    // The flag is still true here, but the fallback constant is false and this supplier still
    // expects true, so there is no match.
    EXPECT_FALSE(source.Matches(s));

    qCStringMetaValueSupplier text("stored"_qs);
    EXPECT_EQ(text.GetKind(), u32(qIMetaValueSupplier::Kind_StoredConstant));
    EXPECT_EQ(Str(text.Supply(s)), "stored");
    text.SetFillFunction([](const qCRecSubject& subject, qCTString<qChar>& value) {
        value.Append(subject.GetDisplayName()); // starts from the empty default
    });
    EXPECT_EQ(Str(text.Supply(s)), "Level");
    text.SetValueFunction([](const qCRecSubject&) { return qCTString<qChar>("computed"_qs); });
    qCVariant out;
    // The function set last decides: neither the constant "stored" nor the filled "Level" comes
    // back.
    ASSERT_TRUE(text.GetValue(out, s));
    EXPECT_EQ(Str(*out.GetValueAs<qCTString<qChar>>()), "computed");

    qCColorMetaValueSupplier white;
    EXPECT_EQ(white.Supply(s), qCColor(1.f, 1.f, 1.f, 1.f));
    // The filler starts from white, so changing alpha alone leaves the other three components at
    // 1.
    white.SetFillFunction([](const qCRecSubject&, qCColor& color) { color.m_fA = 0.5f; });
    EXPECT_EQ(white.Supply(s), qCColor(1.f, 1.f, 1.f, 0.5f));
}

TEST_F(ValueSupplierTest, SubjectListQueries)
{
    qCBoolMetaValueSupplier supplier; // answers false for every subject
    // With a count of 0 the list may be null and all three queries hold, even "all" and "none"
    // together. A caller that needs at least one subject must check the count itself.
    EXPECT_TRUE(AllSubjectsMatch(supplier, nullptr, 0));
    EXPECT_TRUE(NoSubjectMatches(supplier, nullptr, 0));
    EXPECT_TRUE(AllSubjectsEqual(supplier, nullptr, 0, true));

    qCTestGauge a, b;
    SGaugeSubject sa(a, kEnabledId), sb(b, kEnabledId);
    qCRecSubject* subjects[] = {&sa.m_oChild, &sb.m_oChild};
    EXPECT_FALSE(AllSubjectsMatch(supplier, subjects, 2));
    EXPECT_TRUE(NoSubjectMatches(supplier, subjects, 2));
    EXPECT_TRUE(AllSubjectsEqual(supplier, subjects, 2, false));
    supplier.SetSourceField(Field(kEnabledId));
    b.m_bEnabled = true; // the source is read from the subject's parent: b answers true
    // Now a answers false and b answers true, so neither "none match" nor "all equal false" can
    // hold.
    EXPECT_FALSE(NoSubjectMatches(supplier, subjects, 2));
    EXPECT_FALSE(AllSubjectsEqual(supplier, subjects, 2, false));
    a.m_bEnabled = true;
    EXPECT_TRUE(AllSubjectsMatch(supplier, subjects, 2));
}

// Meters (scale 1) into centimeters (scale 100) is converted, units of other dimensions are not.
TEST_F(ValueSupplierTest, AppliedFloatsConvertIntoTheFieldsUnitOfTheSameDimension)
{
    struct SCase
    {
        const char* what;
        const qCUnit* recordUnit;
        u32 fieldId;
        f32 expected;
    };
    // The factor is the ratio of the two scales: 100 m * 100 / 1 = 10000 cm. In the other rows the
    // number is stored as it is.
    const SCase cases[] = {
        {"meters into centimeters", &qUnits::Meters, kLevelId, 10000.0f},
        {"same unit", &qUnits::Centimeters, kLevelId, 100.0f},
        {"other dimension", &qUnits::Seconds, kLevelId, 100.0f},
        {"record without unit", nullptr, kLevelId, 100.0f},
        {"field without unit", &qUnits::Meters, kPlainId, 100.0f},
    };
    for (const SCase& c : cases)
    {
        qCTestGauge gauge;
        SGaugeSubject subject(gauge, c.fieldId);
        qCVariant value;
        value.Assign(100.0f);
        qCEditedValue edited;
        edited.SetWithUnit("Value"_qs, value, c.recordUnit);
        EXPECT_EQ(edited.Apply(subject.m_oChild), 1u) << c.what;
        EXPECT_EQ(c.fieldId == kLevelId ? gauge.m_fLevel : gauge.m_fPlain, c.expected) << c.what;
        EXPECT_EQ(*edited.GetValue().GetValueAs<f32>(), 100.0f) << c.what; // the record keeps its value
    }
}

TEST_F(ValueSupplierTest, ApplySkipsReadOnlySubjects)
{
    qCTestGauge gauges[3];
    SGaugeSubject first(gauges[0], kPlainId), locked(gauges[1], kLockedId), third(gauges[2], kPlainId);
    qCRecSubject* subjects[] = {&first.m_oChild, &locked.m_oChild, &third.m_oChild};
    qCVariant value;
    value.Assign(7.0f);
    qCEditedValue edited;
    edited.Set("Plain"_qs, value, qCUnitConvert());
    // A read-only subject is passed over without ending the loop: the third gauge is still
    // written, and the result counts the 2 subjects that took the value.
    EXPECT_EQ(edited.Apply(subjects, 3), 2u);
    EXPECT_EQ(gauges[0].m_fPlain, 7.0f);
    EXPECT_EQ(gauges[1].m_fLocked, 0.0f);
    EXPECT_EQ(gauges[2].m_fPlain, 7.0f);

    // The field is read from each subject's parent: the second gauge still holds 0.
    EXPECT_FALSE(FieldValueEqualsForAll(Field(kPlainId), subjects, 3, value));
    // Without the locked gauge both parents hold 7, so the comparison succeeds for 7 and fails for
    // 8.
    qCRecSubject* plain[] = {&first.m_oChild, &third.m_oChild};
    EXPECT_TRUE(FieldValueEqualsForAll(Field(kPlainId), plain, 2, value));
    value.Assign(8.0f);
    EXPECT_FALSE(FieldValueEqualsForAll(Field(kPlainId), plain, 2, value));
}

TEST_F(ValueSupplierTest, EditedValueFromASubjectTakesPathValueAndUnits)
{
    qCTestGauge gauge;
    gauge.m_fLevel = 12.0f;
    SGaugeSubject subject(gauge, kLevelId);
    qCEditedValue edited;
    edited.SetFromSubject(subject.m_oChild);
    EXPECT_EQ(Str(edited.GetLabel()), "Gauge / Level");
    // The record owns its value, so it does not point into the gauge it was taken from.
    ASSERT_TRUE(edited.GetValue().IsOwned());
    EXPECT_EQ(*edited.GetValue().GetValueAs<f32>(), 12.0f);
    EXPECT_EQ(edited.GetUnits().GetStorageUnit(), &qUnits::Centimeters);
    EXPECT_EQ(edited.GetUnits().GetDisplayUnit(), &qUnits::Meters);
    edited.Clear();
    EXPECT_TRUE(edited.GetLabel().IsEmpty());
    EXPECT_TRUE(edited.GetValue().IsEmpty());
    EXPECT_FALSE(edited.GetUnits().IsSet());

    // The shown unit follows the dimension only when it is another unit.
    qCUnitConvert units(nullptr, &qUnits::Kilometers);
    SetFieldUnit(units, &qUnits::Meters);
    EXPECT_EQ(units.GetStorageUnit(), &qUnits::Meters);
    EXPECT_EQ(units.GetDisplayUnit(), &qUnits::Kilometers);
    // Lengths are shown in meters by default. Storing meters gave no reason to replace the
    // kilometers, but centimeters differ from that default, so the shown unit is reset to meters.
    SetFieldUnit(units, &qUnits::Centimeters);
    EXPECT_EQ(units.GetDisplayUnit(), &qUnits::Meters);
}
} // namespace
