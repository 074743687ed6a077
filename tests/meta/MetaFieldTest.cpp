/*
 * Exercises the runtime descriptions of class fields, from registration through reading, writing
 * and unit conversion to the watching of members. Two small classes register their members under
 * fixed ids, and the fixture finds the descriptions again by those ids, so a test changes an
 * object through a field and then compares the plain C++ member. Values travel in variants that
 * either refer to a variable or own a copy, and much of the checking is about which of the two a
 * call yields. Registration has to be complete before the first lookup, which the suite set-up
 * takes care of. Field descriptions are shared between tests, while the vehicle object is made
 * anew for each one.
 */
#include "meta/MetaTestSupport.h"

#include "meta/BuiltinTypes.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaField.h"
#include "meta/Subject.h"
#include "meta/Serializable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{
// NaN compares unequal to itself, so table rows that use it have to be checked with std::isnan
// instead of an equality.
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

constexpr u32 kSpeedId = 0x7E572101u;
constexpr u32 kThrottleId = 0x7E572102u;
constexpr u32 kGearId = 0x7E572103u;
// Zero makes registration draw an id, so this constant cannot be used to find the field
// afterwards. The id that can is kept in s_uDrawnScoreId.
constexpr u32 kScoreId = 0; // drawn from the member counter
constexpr u32 kWheelsId = 0x7E572105u;
constexpr u32 kNameId = 0x7E572106u;
constexpr u32 kDelayId = 0x7E572107u;
constexpr u32 kMassId = 0x7E572108u;
constexpr u32 kTitleId = 0x7E572109u;
constexpr u32 kPayloadId = 0x7E57210Au;
constexpr u32 kTrailerId = 0x7E57210Bu;
} // namespace

// Each member stands for a different kind of field: limited below, above or on both sides,
// unlimited, an array, a string, a pointer, with or without a unit, and reached directly or
// through accessors.
class qCTestVehicle : public qISerializable
{
    Q_META_CLASS(qCTestVehicle, 0x7E572001u)

public:
    f32 m_fSpeed = 0.0f;    // m/s, at least 0
    f32 m_fThrottle = 0.0f; // clamped to [0, 1]
    u32 m_uGear = 1;        // at most 10
    i32 m_iScore = 0;
    f32 m_afWheels[4] = {};
    qCTString<qChar> m_sName;
    f32 m_fDelay = 0.0f; // seconds
    // Stays null in these tests. What matters is the address of the pointer member itself, which
    // the subject test expects to see watched.
    qCTestVehicle* m_pTrailer = nullptr;

    f32 GetMass() const { return m_fMass; }
    // Stores any mass as given; the range 0.5 to 100 belongs to the registered property. The
    // counter shows whether a write got as far as the setter, even if it would have stored the
    // same mass again.
    void SetMass(f32 mass)
    {
        m_fMass = mass;
        ++m_iMassWrites;
    }
    const char* GetTitle() const { return "Vehicle"; }

    // Public so that a test can compare the stored mass without going through the accessors it is
    // checking.
    f32 m_fMass = 1.0f;
    int m_iMassWrites = 0;

    // Static because registration runs for the class, with no object at hand to hold the id.
    static u32 s_uDrawnScoreId;
    // The order of the calls matters: a pending group applies to fields registered after it, and
    // the drawn id must be noted right before the field that takes it.
    static void _RegisterMembers(qIMetaClass* meta)
    {
        // Registration returns the field, so unit and constraints can be chained onto it. A
        // constraint is created with new and handed over, and the field deletes it when it is
        // destroyed.
        Q_META_ATTRIBUTE(meta, qCTestVehicle, m_fSpeed, kSpeedId)
            ->SetUnit(qUnits::MetersPerSecond)
            ->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
        // Has limits but no unit on purpose: the unit test relies on this field to show what
        // happens to a value given in percent.
        Q_META_ATTRIBUTE(meta, qCTestVehicle, m_fThrottle, kThrottleId)
            ->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, 1.0f));
        // Takes effect from the gear onwards. The speed was registered before this call and keeps
        // an empty group.
        SetPendingMemberGroup("Drive"_qs);
        // This form takes the label as its last argument, and the label is expected back unchanged
        // as "Gear".
        auto* gear = RegisterMetaAttribute<qCTestVehicle, &qCTestVehicle::m_uGear>(meta, kGearId, "m_uGear"_qs,
                                                                                   "Gear"_qs);
        gear->AddConstraint(new qCTMaxMetaConstraint<u32>(10));
        // Peeking does not use up the id, so this has to stand directly before the registration
        // that draws it. Another drawing registration in between would take the noted number, and
        // the lookup by s_uDrawnScoreId would find the wrong field.
        s_uDrawnScoreId = PeekNextMemberId();
        Q_META_ATTRIBUTE(meta, qCTestVehicle, m_iScore, kScoreId);
        // The four floats form one field whose value type is that of an element, f32, not that of
        // the array.
        Q_META_ATTRIBUTE(meta, qCTestVehicle, m_afWheels, kWheelsId);
        Q_META_ATTRIBUTE(meta, qCTestVehicle, m_sName, kNameId);
        Q_META_ATTRIBUTE(meta, qCTestVehicle, m_fDelay, kDelayId)->SetUnit(qUnits::Seconds);
        Q_META_ATTRIBUTE(meta, qCTestVehicle, m_pTrailer, kTrailerId);
        // The names of both accessors are joined to the field name "GetMass/SetMass", which is
        // also the name to use in a lookup by name.
        Q_META_PROPERTY(meta, qCTestVehicle, GetMass, SetMass, kMassId)
            ->AddConstraint(new qCTClampMetaConstraint<f32>(0.5f, 100.0f));
        // Registered with a getter alone, which makes the property read-only.
        RegisterMetaProperty<qCTestVehicle>(meta, kTitleId, "GetTitle"_qs, &qCTestVehicle::GetTitle);
    }
};
// A constant initialiser is applied before any dynamic initialisation, so it cannot overwrite an
// id that registration stores during start-up.
u32 qCTestVehicle::s_uDrawnScoreId = 0;

// A derived class: the fields of the base reach into a derived object.
class qCTestTruck : public qCTestVehicle
{
    Q_META_CLASS(qCTestTruck, 0x7E572002u)

public:
    f32 m_fPayload = 0.0f;

    // Adds the truck's own field only. Those of the vehicle are found through the base class named
    // at registration.
    static void _RegisterMembers(qIMetaClass* meta)
    {
        Q_META_ATTRIBUTE(meta, qCTestTruck, m_fPayload, kPayloadId);
    }
};

Q_META_CLASS_REGISTER(qCTestVehicle, qISerializable, MetaClassOption_None, &qCTestVehicle::_RegisterMembers)
Q_META_CLASS_REGISTER(qCTestTruck, qCTestVehicle, MetaClassOption_None, &qCTestTruck::_RegisterMembers)

namespace
{
class MetaFieldTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, since Field() depends on classes whose members
    // are already registered.
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    static qIMetaClass* Meta() { return qCTestVehicle::s_pMetaClass; }
    // The true argument extends the search to base classes; with false, a truck's description does
    // not find the throttle of the vehicle. An id that is not found gives null, so callers assert
    // before using the result where that is in doubt.
    static qIMetaField* Field(u32 id) { return Meta()->FindFieldById(id, true); }

    // The variant refers to the caller's float and does not copy it. The non-const reference keeps
    // temporaries out, and the variable has to outlive the variant.
    qCVariant Float(f32& value) const
    {
        qCVariant v;
        v.Attach(&value, GetMetaType<f32>(), false);
        return v;
    }
    // Refers to the caller's variable too, but takes the type from the argument, so a test can
    // pass an integer or a string, including one of the wrong type.
    template <class T>
    qCVariant Of(T& value) const
    {
        qCVariant v;
        v.SetReferenceTo(value);
        return v;
    }

    qCTestVehicle m_oVehicle;
};

TEST_F(MetaFieldTest, RegistrationDescribesEachField)
{
    ASSERT_TRUE(IsMetaClassReady(Meta()));
    // Eight are the speed, throttle, gear, score, wheels, name, delay and trailer. The mass and
    // the title go through accessors and are counted as properties.
    EXPECT_EQ(Meta()->GetAttributes().GetCount(), 8u);
    EXPECT_EQ(Meta()->GetProperties().GetCount(), 2u);

    struct SCase
    {
        u32 id;
        u32 kind;
        const char* name;
        const char* group;
        u32 flags; // expected of 0x02 | 0x04 | 0x08 | 0x10 | 0x20
        // Type descriptions are compared by address, which works because GetMetaType gives the
        // same object for the same type.
        const qIMetaType* type;
    };
    const SCase cases[] = {
        {kSpeedId, MetaKind_Attribute, "m_fSpeed", "", 0x12, GetMetaType<f32>()},
        {kGearId, MetaKind_Attribute, "m_uGear", "Drive", 0x12, GetMetaType<u32>()},
        {kWheelsId, MetaKind_Attribute, "m_afWheels", "Drive", 0x12, GetMetaType<f32>()},
        {kNameId, MetaKind_Attribute, "m_sName", "Drive", 0x12, GetMetaType<qCTString<qChar>>()},
        {kMassId, MetaKind_Property, "GetMass/SetMass", "Drive", 0x06, GetMetaType<f32>()},
        {kTitleId, MetaKind_Property, "GetTitle", "Drive", 0x06, GetMetaType<const char*>()},
    };
    for (const SCase& c : cases)
    {
        qIMetaField* field = Field(c.id);
        // Ends the test on a missing field, because the following lines go through the pointer.
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(field->GetKind(), c.kind) << c.name;
        EXPECT_EQ(Str(field->GetName()), c.name);
        EXPECT_EQ(Str(field->GetGroup()), c.group) << c.name;
        EXPECT_TRUE(field->GetSubGroup().IsEmpty());
        // The mask 0x3E is 0x02 + 0x04 + 0x08 + 0x10 + 0x20, so a flag outside these five does not
        // disturb the comparison. The attributes listed show 0x02 and 0x10, the properties 0x02
        // and 0x04.
        EXPECT_EQ(field->GetFlags() & 0x3Eu, c.flags) << c.name;
        EXPECT_EQ(field->GetValueType(), c.type) << c.name;
        EXPECT_EQ(field->GetOwner(), Meta());
    }
    EXPECT_EQ(Str(Field(kGearId)->GetLabel()), "Gear");
    // Nobody gave this label: it is what remains of the accessor names once Get and Set are taken
    // off.
    EXPECT_EQ(Str(Field(kMassId)->GetLabel()), "Mass");
    EXPECT_EQ(Field(qCTestVehicle::s_uDrawnScoreId)->GetName().GetData(), std::string("m_iScore"));

    // Offsets are those of the members in an object, for layout dumps and lookups by offset.
    const u8* base = reinterpret_cast<const u8*>(&m_oVehicle);
    EXPECT_EQ(Field(kGearId)->GetByteOffset(), u64(reinterpret_cast<const u8*>(&m_oVehicle.m_uGear) - base));
    // Goes from field to offset and back, which also shows that no other attribute is reported for
    // that offset.
    EXPECT_EQ(Meta()->FindAttributeByOffset(Field(kDelayId)->GetByteOffset()), Field(kDelayId));
}

TEST_F(MetaFieldTest, AttributesBorrowTheMemberAndWriteWithOrWithoutConstraints)
{
    qIMetaField* speed = Field(kSpeedId);
    qCVariant read;
    ASSERT_TRUE(speed->GetValue(&m_oVehicle, read));
    // The variant holds the address of the member, so it shows later changes to the vehicle and is
    // valid only as long as the vehicle exists.
    EXPECT_EQ(read.GetValue(), &m_oVehicle.m_fSpeed);
    EXPECT_FALSE(read.IsOwned());
    // Index 0 and the whole value address the member itself.
    qCVariant first;
    ASSERT_TRUE(speed->GetValue(&m_oVehicle, first, 0));
    EXPECT_EQ(first.GetValue(), read.GetValue());

    // SetValue bypasses the constraints; an index on a plain member still writes the member.
    f32 below = -5.0f;
    EXPECT_TRUE(speed->SetValue(&m_oVehicle, Float(below), 3));
    EXPECT_EQ(m_oVehicle.m_fSpeed, -5.0f);

    struct SCase
    {
        u32 id;
        f32 value;
        f32 stored; // NaN: NaN stored
    };
    // A minimum replaces NaN by its bound, while a clamp lets NaN through, so a clamp alone does
    // not keep NaN out of a member. The delay has no constraint and therefore stores -3 unchanged.
    const SCase cases[] = {
        {kSpeedId, -1.0f, 0.0f},      {kSpeedId, kNaN, 0.0f},     {kSpeedId, 12.0f, 12.0f},
        {kThrottleId, 1.5f, 1.0f},    {kThrottleId, -2.0f, 0.0f}, {kThrottleId, kNaN, kNaN},
        {kThrottleId, 0.25f, 0.25f},  {kDelayId, -3.0f, -3.0f},
    };
    for (const SCase& c : cases)
    {
        f32 value = c.value;
        qCVariant in = Float(value);
        ASSERT_TRUE(Field(c.id)->SetValueConstrained(&m_oVehicle, in));
        qCVariant out;
        ASSERT_TRUE(Field(c.id)->GetValue(&m_oVehicle, out));
        const f32 stored = *static_cast<const f32*>(out.GetValue());
        // EXPECT_EQ would fail for two NaN values, so this row only asks whether NaN was stored.
        if (std::isnan(c.stored))
        {
            EXPECT_TRUE(std::isnan(stored));
        }
        else
        {
            EXPECT_EQ(stored, c.stored) << c.value;
        }
        // The caller's value is left as it was.
        EXPECT_EQ(std::isnan(value), std::isnan(c.value));
        if (!std::isnan(c.value))
        {
            EXPECT_EQ(value, c.value);
        }
    }

    // Larger than a signed 32-bit integer can hold. Read as signed it would be -294967296 and pass
    // the maximum of 10, so the stored 10 shows that the comparison is unsigned.
    u32 gear = 4000000000u;
    EXPECT_TRUE(Field(kGearId)->SetValueConstrained(&m_oVehicle, Of(gear)));
    EXPECT_EQ(m_oVehicle.m_uGear, 10u);

    qCTString<qChar> name("Rover"_qs);
    EXPECT_TRUE(Field(kNameId)->SetValueConstrained(&m_oVehicle, Of(name)));
    EXPECT_EQ(Str(m_oVehicle.m_sName), "Rover");

    qCTString<qChar> description;
    Field(kThrottleId)->DescribeConstraints(description);
    EXPECT_EQ(Str(description), "clamp to range [0..1]");
}

// A field that records what SetValue receives, and constraints that log their calls.
class CRecordingField : public qIMetaField
{
public:
    CRecordingField() : qIMetaField(false) {}
    u32 GetKind() const override { return MetaKind_Attribute; }
    // Reading plays no part in the test of constrained writes, so it is simply refused.
    bool GetValue(void*, qCVariant&, u32, i32) const override { return false; }
    // Runs at the end of a constrained write. The float is copied out during the call because the
    // variant may be a temporary copy that is gone afterwards; its address is kept for comparison
    // only and must not be followed later.
    bool SetValue(void*, const qCVariant& value, u32 index, i32 flags) const override
    {
        m_pReceived = &value;
        m_fReceived = *static_cast<const f32*>(value.GetValue());
        m_uIndex = index;
        m_iFlags = flags;
        return true;
    }
    // The members are mutable because SetValue is const in the interface, yet has to record what
    // it was given.
    mutable const qCVariant* m_pReceived = nullptr;
    mutable f32 m_fReceived = 0.0f;
    mutable u32 m_uIndex = 0;
    mutable i32 m_iFlags = 0;
};

// Adds its own amount to the value, so the sum reveals which constraints ran, while the letters in
// the log reveal their order.
class CLoggingConstraint : public qIMetaConstraint
{
public:
    CLoggingConstraint(std::string& log, char name, f32 add, bool accept)
        : m_rLog(log), m_cName(name), m_fAdd(add), m_bAccept(accept)
    {
    }
    // One mark for each destroyed constraint makes the ownership by the field visible in the log.
    ~CLoggingConstraint() override { m_rLog += '~'; }
    bool Apply(qCVariant& value) const override
    {
        m_rLog += m_cName;
        *static_cast<f32*>(value.GetValue()) += m_fAdd;
        return m_bAccept;
    }
    void Describe(qCTString<qChar>&) const override {}

private:
    // A reference, because the log is read after the constraints are gone. The string must
    // therefore outlive them.
    std::string& m_rLog;
    char m_cName;
    f32 m_fAdd;
    bool m_bAccept;
};

TEST_F(MetaFieldTest, ConstrainedWriteAdjustsACopyInOrderAndStopsAtARefusal)
{
    // Declared outside the inner block, so it still exists when the field and its constraints are
    // destroyed at the end of that block.
    std::string log;
    f32 value = 1.0f;
    const qCVariant in = Float(value);
    {
        CRecordingField field;
        // Without constraints the caller's variant itself is passed on, with index and flags.
        EXPECT_TRUE(field.SetValueConstrained(nullptr, in, 2, 7));
        EXPECT_EQ(field.m_pReceived, &in);
        EXPECT_EQ(field.m_uIndex, 2u);
        EXPECT_EQ(field.m_iFlags, 7);

        field.AddConstraint(new CLoggingConstraint(log, 'a', 10.0f, true));
        field.AddConstraint(new CLoggingConstraint(log, 'b', 100.0f, false));
        field.AddConstraint(new CLoggingConstraint(log, 'c', 1000.0f, true));
        EXPECT_TRUE(field.SetValueConstrained(nullptr, in));
        EXPECT_NE(field.m_pReceived, &in);
        // The sum is 1 + 10 + 100. Had c run as well it would be 1111. A refusal thus ends the
        // chain but does not cancel the write, and the change made by the refusing constraint is
        // kept.
        EXPECT_EQ(field.m_fReceived, 111.0f); // written although b refused; c never ran
        EXPECT_EQ(log, "ab");
        EXPECT_EQ(value, 1.0f);
    }
    EXPECT_EQ(log, "ab~~~"); // the field owned its constraints
}

TEST_F(MetaFieldTest, WritesOfTheWrongTypeOrOfNothingAreRefused)
{
    // Has to exist before the refused calls, so that their messages are there to be searched
    // below.
    CMetaMessages messages;
    m_oVehicle.m_fSpeed = 3.0f;
    u32 gear = 2;
    EXPECT_FALSE(Field(kSpeedId)->SetValue(&m_oVehicle, Of(gear)));
    EXPECT_FALSE(Field(kSpeedId)->SetValueConstrained(&m_oVehicle, Of(gear)));
    // An empty variant has no type to match and is refused like a value of the wrong type.
    EXPECT_FALSE(Field(kSpeedId)->SetValue(&m_oVehicle, qCVariant()));
    EXPECT_FALSE(Field(kMassId)->SetValue(&m_oVehicle, Of(gear)));
    EXPECT_EQ(m_oVehicle.m_fSpeed, 3.0f);
    // The type is checked before the accessor is called, so the setter did not run at all.
    EXPECT_EQ(m_oVehicle.m_iMassWrites, 0);
    EXPECT_TRUE(messages.Contains("'m_fSpeed' of type 'qFloat' refuses a value of type 'qUInt'"));

    f32 value = 1.0f;
    EXPECT_FALSE(Field(kSpeedId)->SetValue(nullptr, Float(value)));
    qCVariant untouched = Float(value);
    EXPECT_FALSE(Field(kSpeedId)->GetValue(nullptr, untouched));
    // A failed read leaves the output as it was, so a caller has to look at the returned flag and
    // not at the variant.
    EXPECT_EQ(untouched.GetValue(), &value);
}

TEST_F(MetaFieldTest, NativeArraysAddressTheirElementsWithinTheirCount)
{
    qIMetaField* wheels = Field(kWheelsId);
    EXPECT_TRUE(wheels->IsArray());
    EXPECT_EQ(wheels->GetArraySize(&m_oVehicle), 4u);
    EXPECT_FALSE(Field(kSpeedId)->IsArray());
    // A plain member reports a special value instead of a count of 1, which lets callers tell it
    // from an array with one element.
    EXPECT_EQ(Field(kSpeedId)->GetArraySize(&m_oVehicle), kMetaNoArray);
    EXPECT_EQ(Field(kMassId)->GetArraySize(&m_oVehicle), kMetaNoArray);

    f32 value = 7.5f;
    EXPECT_TRUE(wheels->SetValue(&m_oVehicle, Float(value), 2));
    EXPECT_EQ(m_oVehicle.m_afWheels[2], 7.5f);
    qCVariant element;
    ASSERT_TRUE(wheels->GetValue(&m_oVehicle, element, 2));
    EXPECT_EQ(element.GetValue(), &m_oVehicle.m_afWheels[2]);

    // Past the count, and past a plain member, nothing is addressed.
    qCVariant untouched = Float(value);
    // The valid indices are 0 to 3, so 4 is the first one refused.
    EXPECT_FALSE(wheels->SetValue(&m_oVehicle, Float(value), 4));
    EXPECT_FALSE(wheels->GetValue(&m_oVehicle, untouched, 4));
    // Reading is stricter than writing here: index 1 is refused on a plain member, although
    // SetValue accepts index 3 on the same field.
    EXPECT_FALSE(Field(kSpeedId)->GetValue(&m_oVehicle, untouched, 1));
    EXPECT_EQ(untouched.GetValue(), &value);
}

TEST_F(MetaFieldTest, SubjectRecordsWatchTheMemberOrEachElement)
{
    qCTVector<qCRecSubject> subjects;
    // CollectSubjects belongs to attributes, and lookups return the common field type. The
    // unchecked cast holds because the trailer was registered as an attribute.
    auto* trailer = static_cast<qIMetaAttribute*>(Field(kTrailerId));
    trailer->CollectSubjects(&m_oVehicle, subjects, 0);
    ASSERT_EQ(subjects.GetCount(), 1u);
    EXPECT_EQ(subjects[0].GetValueObject(), &m_oVehicle.m_pTrailer);
    EXPECT_EQ(subjects[0].GetValueType(), GetMetaType<qCTestVehicle*>());
    EXPECT_EQ(subjects[0].GetAspect(), GetMetaType<qCTestVehicle*>()->GetDefaultAspect());
    EXPECT_EQ(subjects[0].GetAccessedField(), trailer);
    EXPECT_EQ(subjects[0].GetElementIndex(), qCRecSubject::kNoElement);

    // Emptied so that the count below covers the wheels alone.
    subjects.Clear();
    static_cast<qIMetaAttribute*>(Field(kWheelsId))->CollectSubjects(&m_oVehicle, subjects, 0);
    ASSERT_EQ(subjects.GetCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(subjects[i].GetValueObject(), &m_oVehicle.m_afWheels[i]);
        EXPECT_EQ(subjects[i].GetElementIndex(), i);
        EXPECT_FALSE(subjects[i].GetValue().IsOwned());
    }
}

TEST_F(MetaFieldTest, PropertiesCopyThroughTheirAccessors)
{
    qIMetaField* mass = Field(kMassId);
    qCVariant read;
    ASSERT_TRUE(mass->GetValue(&m_oVehicle, read));
    EXPECT_TRUE(read.IsOwned());
    *static_cast<f32*>(read.GetValue()) = 50.0f; // a copy: the object keeps its value
    EXPECT_EQ(m_oVehicle.m_fMass, 1.0f);

    f32 heavy = 500.0f;
    EXPECT_TRUE(mass->SetValueConstrained(&m_oVehicle, Float(heavy)));
    EXPECT_EQ(m_oVehicle.m_fMass, 100.0f);
    // One write in all: reading did not touch the setter, and the clamp from 500 to 100 happened
    // before the single call instead of being corrected by a second one.
    EXPECT_EQ(m_oVehicle.m_iMassWrites, 1);
    EXPECT_TRUE(mass->IsWritable());

    CMetaMessages messages;
    auto* title = static_cast<qIMetaProperty*>(Field(kTitleId));
    EXPECT_FALSE(title->CanWrite());
    EXPECT_FALSE(title->IsEditable());
    EXPECT_FALSE(title->IsWritable());
    qCVariant text;
    ASSERT_TRUE(title->GetValue(&m_oVehicle, text));
    // The variant holds the address of a const char*, so it takes one dereference to reach the
    // text pointer.
    EXPECT_STREQ(*static_cast<const char* const*>(text.GetValue()), "Vehicle");
    EXPECT_FALSE(title->SetValue(&m_oVehicle, text));
    EXPECT_TRUE(messages.Contains("'GetTitle' is read-only"));

    // The read-only flag also closes a writable field to editors.
    Field(kDelayId)->SetReadOnly(true);
    EXPECT_FALSE(Field(kDelayId)->IsWritable());
    // The field description is shared by the tests of this process, so a flag left set would carry
    // over to those that run later.
    Field(kDelayId)->SetReadOnly(false);
}

TEST_F(MetaFieldTest, NamesAndLabelsFromAccessorNames)
{
    struct SCase
    {
        const char* getter;
        const char* setter;
        const char* name;
        const char* label;
    };
    // The name is that of the setter, or of the getter if there is no setter. For the label, call
    // prefixes and Get, Is or Set are dropped: "Ui_GetMaxSpeed" becomes "MaxSpeed" and then "Max
    // speed". If the remainders differ, as with Width and Height, the setter's name is used whole.
    const SCase cases[] = {
        {"GetNameString", "SetNameString", "SetNameString", "Name string"},
        {"IsVisible", "", "IsVisible", "IsVisible"},
        {"Ui_GetMaxSpeed", "Ui_SetMaxSpeed", "Ui_SetMaxSpeed", "Max speed"},
        {"Sc_IsOn", "Sc_SetOn", "Sc_SetOn", "On"},
        {"UI_Ui_GetX", "SetX", "SetX", "X"},
        {"GetWidth", "SetHeight", "SetHeight", "SetHeight"},
        {"Get", "Set", "Set", ""},
    };
    for (const SCase& c : cases)
    {
        // The accessors only satisfy the constructor; the names come from the strings. A new
        // property for each row keeps the previous names out.
        qCTMetaProperty<qCTestVehicle, decltype(&qCTestVehicle::GetMass), decltype(&qCTestVehicle::SetMass)> property(
            &qCTestVehicle::GetMass, &qCTestVehicle::SetMass);
        property.NameFromAccessors(qCTStringRef<qChar>(c.getter), qCTStringRef<qChar>(c.setter));
        EXPECT_EQ(Str(property.GetName()), c.name);
        EXPECT_EQ(Str(property.GetLabel()), c.label) << c.getter;
    }
}

TEST_F(MetaFieldTest, FloatMembersBoundToUnitsShowAndTakeDisplayValues)
{
    qIMetaField* speed = Field(kSpeedId);
    EXPECT_EQ(speed->GetUnitConvert().GetStorageUnit(), &qUnits::MetersPerSecond);
    EXPECT_EQ(speed->GetUnitConvert().GetDisplayUnit(), &qUnits::KilometersPerHour);
    EXPECT_EQ(Field(kDelayId)->GetUnitConvert().GetDisplayUnit(), nullptr); // seconds show as seconds
    EXPECT_FALSE(Field(kGearId)->GetUnitConvert().IsSet());

    m_oVehicle.m_fSpeed = 10.0f;
    f32 shown = 0.0f;
    ASSERT_TRUE(speed->GetDisplayValue(&m_oVehicle, shown));
    // One metre per second is 3.6 km/h, so 10 is shown as 36, and the 18 entered below is stored
    // as 18 / 3.6 = 5.
    EXPECT_NEAR(shown, 36.0f, 1e-4f);
    ASSERT_TRUE(speed->SetDisplayValue(&m_oVehicle, 18.0f));
    EXPECT_NEAR(m_oVehicle.m_fSpeed, 5.0f, 1e-5f);
    // The converted value still goes through the constraints.
    ASSERT_TRUE(speed->SetDisplayValue(&m_oVehicle, -36.0f));
    // -36 km/h becomes -10 m/s, which the minimum raises to 0. The limits thus apply to the stored
    // unit, not to the displayed one.
    EXPECT_EQ(m_oVehicle.m_fSpeed, 0.0f);

    struct SCase
    {
        u32 id;
        f32 value;
        const qCUnit* unit;
        f32 stored;
    };
    // 90 km/h / 3.6 gives 25 m/s, and 250 ms gives 0.25 s. The throttle has no unit to convert to,
    // so 50 goes in as 50 and is clamped to 1.
    const SCase cases[] = {
        {kSpeedId, 90.0f, &qUnits::KilometersPerHour, 25.0f},
        {kSpeedId, 7.0f, &qUnits::MetersPerSecond, 7.0f},
        {kSpeedId, 7.0f, &qUnits::Seconds, 7.0f}, // another dimension: not converted
        {kSpeedId, 7.0f, nullptr, 7.0f},
        {kDelayId, 250.0f, &qUnits::MilliSeconds, 0.25f},
        {kThrottleId, 50.0f, &qUnits::Percent, 1.0f}, // no unit of its own: clamped, unconverted
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Field(c.id)->SetValueInUnit(&m_oVehicle, c.value, c.unit));
        qCVariant out;
        Field(c.id)->GetValue(&m_oVehicle, out);
        EXPECT_NEAR(*static_cast<const f32*>(out.GetValue()), c.stored, 1e-4f) << c.value;
    }
    // A field without a unit of its own takes the unit given for its parents.
    const qCUnitConvert ratio(&qUnits::RatioUnit, &qUnits::Percent);
    // With the ratio unit supplied, 50 percent is converted to 0.5 first and lies within the
    // clamp, unlike the same input in the table above.
    ASSERT_TRUE(Field(kThrottleId)->SetValueInUnit(&m_oVehicle, 50.0f, &qUnits::Percent, &ratio));
    EXPECT_FLOAT_EQ(m_oVehicle.m_fThrottle, 0.5f);

    EXPECT_FALSE(Field(kGearId)->GetDisplayValue(&m_oVehicle, shown));
}

TEST_F(MetaFieldTest, BaseFieldsReachIntoDerivedObjects)
{
    qCTestTruck truck;
    qIMetaClass* meta = qCTestTruck::s_pMetaClass;
    ASSERT_TRUE(IsMetaClassReady(meta));
    // With false only the truck's own fields are searched, and the throttle is registered on the
    // vehicle.
    EXPECT_EQ(meta->FindFieldById(kThrottleId, false), nullptr);
    qIMetaField* throttle = meta->FindFieldById(kThrottleId, true);
    ASSERT_NE(throttle, nullptr);
    f32 value = 0.75f;
    EXPECT_TRUE(throttle->SetValueConstrained(&truck, Float(value)));
    EXPECT_EQ(truck.m_fThrottle, 0.75f);
    EXPECT_TRUE(meta->FindFieldById(kPayloadId, false)->SetValue(&truck, Float(value)));
    EXPECT_EQ(truck.m_fPayload, 0.75f);
}

TEST_F(MetaFieldTest, BufferElementPropertyReadsAndRebuildsElementsWithinTheCount)
{
    // The unary plus turns the lambda into a plain function pointer.
    qIBufferMetaClass bufferClass(+[]() -> qIMetaType* { return GetMetaType<qCTString<qChar>>(); });
    qIBufferObjectMetaProperty* objects = AddBufferObjectProperty(&bufferClass, bufferClass.GetElementType());
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects->GetId(), 14683u);
    EXPECT_EQ(Str(objects->GetName()), "Objects");
    EXPECT_EQ(objects->GetKind(), u32(MetaKind_Property));
    EXPECT_EQ(bufferClass.FindPropertyById(14683, false), objects);

    qCTVector<qCTString<qChar>> names;
    names.Append(qCTString<qChar>("a"_qs));
    names.Append(qCTString<qChar>("b"_qs));
    EXPECT_TRUE(objects->IsArray());
    EXPECT_EQ(objects->GetArraySize(&names), 2u);

    qCVariant element;
    ASSERT_TRUE(objects->GetValue(&names, element, 1));
    EXPECT_EQ(element.GetValue(), &names[1]);
    // Too long to be kept inside the string object, so the rebuilt element has to manage separate
    // storage for its text.
    qCTString<qChar> replacement("a longer text than the short-string buffer"_qs);
    qCVariant in;
    in.SetReferenceTo(replacement);
    EXPECT_TRUE(objects->SetValue(&names, in, 0));
    EXPECT_EQ(Str(names[0]), Str(replacement));

    // At the count nothing is read or written; the output keeps what it held.
    EXPECT_FALSE(objects->GetValue(&names, element, 2));
    EXPECT_EQ(element.GetValue(), &names[1]);
    EXPECT_FALSE(objects->SetValue(&names, in, 2));

    // The start-up gave every registered buffer class its "Objects" property.
    for (qIMetaClass* meta : MetaRegistry().m_vClasses)
        if (auto* buffer = dynamic_cast<qIBufferMetaClass*>(meta))
        {
            // Classes that are not buffers were skipped by the cast. The assertion stops the test
            // before the next line would follow a null pointer.
            ASSERT_NE(buffer->GetObjectsProperty(), nullptr) << Str(buffer->GetName());
            EXPECT_EQ(buffer->GetObjectsProperty()->GetValueType(), buffer->GetElementType());
        }
}

TEST_F(MetaFieldTest, VariantValuePropertyCopiesTheValue)
{
    qCVariantValueMetaProperty property;
    f32 held = 2.0f;
    qCVariant object = Float(held);
    qCVariant out;
    ASSERT_TRUE(property.GetValue(&object, out));
    EXPECT_TRUE(out.IsOwned());
    EXPECT_NE(out.GetValue(), &held);
    EXPECT_EQ(*static_cast<const f32*>(out.GetValue()), 2.0f);

    f32 next = 4.0f;
    ASSERT_TRUE(property.SetValue(&object, Float(next)));
    EXPECT_TRUE(object.IsOwned());
    // Changed after the write to show that the variant kept a copy: it still reads 4.
    next = 5.0f;
    EXPECT_EQ(*static_cast<const f32*>(object.GetValue()), 4.0f);
    // The write gave the variant a new value of its own and did not go through the old reference,
    // so the variable it used to refer to is unchanged.
    EXPECT_EQ(held, 2.0f);
}
} // namespace
