/*
 * Checks values that are kept outside an object and written into its fields later, and the sets
 * that hold them. A value is bound to a registered field, takes that field's type and is applied
 * through the field's constraints. A set holds values, may include other sets, and resolves a
 * field from its own values before the included ones. Values are heap objects counted by the set
 * entries that list them, and the last entry to go deletes the value. The tests also save and
 * reload sets as binary and text, and edit saved bytes to make loads fail.
 */
#include "kernel/system/LogTestSupport.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ExternalValue.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The class whose fields the values set; the derived class adds one.
class qCExtTarget : public qISerializable
{
    Q_META_CLASS(qCExtTarget, 0x7E5C0401u)

public:
    f32 m_fSpeed = 0;
    i32 m_iCount = 0;
    qCTString<qChar> m_sName;
    // Registered as a method so that its id belongs to a member of the class that is not a field.
    void Reset() { m_iCount = 0; }
};

class qCExtTargetMore : public qCExtTarget
{
    Q_META_CLASS(qCExtTargetMore, 0x7E5C0402u)

public:
    u32 m_uMore = 0;
};

namespace
{
constexpr u32 kSpeedId = 0x7E5C0411u;
constexpr u32 kCountId = 0x7E5C0412u;
constexpr u32 kNameId = 0x7E5C0413u;
constexpr u32 kMoreId = 0x7E5C0414u;
constexpr u32 kResetId = 0x7E5C0415u;

// The order of registration shows later: available fields are listed newest first, so m_sName
// comes before m_iCount and m_fSpeed.
void FillTarget(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCExtTarget, m_fSpeed, kSpeedId)->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, 10.0f));
    Q_META_ATTRIBUTE(meta, qCExtTarget, m_iCount, kCountId);
    Q_META_ATTRIBUTE(meta, qCExtTarget, m_sName, kNameId);
    RegisterMetaMethod<qCExtTarget>(meta, kResetId, "Reset"_qs, &qCExtTarget::Reset);
}

void FillTargetMore(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCExtTargetMore, m_uMore, kMoreId);
}
} // namespace

// Two sets stored in place, which a file may make share values.
class qCExtSetPair : public qISerializable
{
    Q_META_CLASS(qCExtSetPair, 0x7E5C0403u)

public:
    qCExternalValueSet m_oFirst;
    qCExternalValueSet m_oSecond;
    bool Serialize(qISerializer& s) override
    {
        // The base part goes first and the two sets follow by name; the first step that fails ends
        // the chain and fails the object.
        return qISerializable::Serialize(s) && s.SerializeObject(m_oFirst, "First") &&
               s.SerializeObject(m_oSecond, "Second");
    }
};

Q_META_CLASS_REGISTER(qCExtSetPair, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCExtTarget, qISerializable, MetaClassOption_None, &FillTarget)
Q_META_CLASS_REGISTER(qCExtTargetMore, qCExtTarget, MetaClassOption_None, &FillTargetMore)

namespace
{
class ExternalValueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // The lookup starts at the derived class and is told to include bases, so one call finds
    // m_uMore as well as the three fields of qCExtTarget.
    static qIMetaField* Field(u32 id)
    {
        return qCExtTargetMore::GetStaticMetaClass()->FindFieldById<qIMetaField>(id, true);
    }
    // T must be the field's own type, because SetField gives the variant that type and the pointer
    // is written through unchecked. The caller owns the result until a set takes it through
    // AddValue.
    template <class T>
    static qCExternalValue* MakeValue(u32 fieldId, const T& value)
    {
        auto* v = new qCExternalValue;
        v->SetField(Field(fieldId));
        *v->m_oValue.GetValueAs<T>() = value;
        return v;
    }
    // An empty result marks a failed save and is reported here, so a later load failure is not
    // mistaken for the cause.
    static std::vector<u8> SaveBinary(qISerializable& object)
    {
        std::vector<u8> bytes = SaveBinaryBytes(object);
        EXPECT_FALSE(bytes.empty());
        return bytes;
    }
    static bool LoadBinary(const std::vector<u8>& bytes, qISerializable& object) { return LoadBinaryBytes(bytes, object); }
};

TEST_F(ExternalValueTest, Registration)
{
    const qIMetaClass* value = qCExternalValue::GetStaticMetaClass();
    const qIMetaClass* set = qCExternalValueSet::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(value));
    ASSERT_TRUE(IsMetaClassReady(set));
    EXPECT_EQ(value->GetTypeId(), 1868u);
    EXPECT_EQ(set->GetTypeId(), 1869u);
    EXPECT_EQ(value->GetClassVersion(), (qSClassVersion{1, 0}));
    auto* variant = value->FindFieldById<qIMetaField>(1877u, false);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(Str(variant->GetName()), "m_oValue");
    EXPECT_TRUE(variant->IsReadOnly());
    auto* values = set->FindFieldById<qIMetaField>(1871u, false);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(Str(values->GetName()), "m_vpValues");
    qSMetaTypeKey key;
    ASSERT_NE(values->GetValueType(), nullptr);
    values->GetValueType()->AppendTypeKey(key);
    qSMetaTypeKey expected;
    // The key describes the container from the outside in and ends with 1868, the type id of
    // qCExternalValue checked above.
    for (u32 id : {0x010CCA8Cu, 8456u, 0x007CE80Bu, 1868u})
        expected.Append(id);
    EXPECT_TRUE(key == expected);
}

TEST_F(ExternalValueTest, ValueTakesTheFieldTypeAndAppliesThroughConstraints)
{
    qCExternalValue value;
    EXPECT_FALSE(value.IsValid());
    EXPECT_EQ(value.GetFieldId(), 0u);
    // Binding the field also creates a zeroed f32 in the variant, which makes the value valid at
    // once.
    value.SetField(Field(kSpeedId));
    ASSERT_TRUE(value.IsValid());
    EXPECT_EQ(value.GetFieldId(), kSpeedId);
    ASSERT_NE(value.m_oValue.GetValueAs<f32>(), nullptr);
    EXPECT_EQ(*value.m_oValue.GetValueAs<f32>(), 0.0f);
    *value.m_oValue.GetValueAs<f32>() = 25.0f;

    qCExtTarget target;
    // The stored 25 exceeds the clamp's upper limit of 10. The limit acts on what is written to
    // the target; the value itself keeps 25, as the copy check below confirms.
    EXPECT_TRUE(value.Apply(&target));
    EXPECT_EQ(target.m_fSpeed, 10.0f) << "the field's clamp applies";

    // A copy owns its own value.
    qCExternalValue copy(value);
    *copy.m_oValue.GetValueAs<f32>() = 3.0f;
    EXPECT_EQ(*value.m_oValue.GetValueAs<f32>(), 25.0f);
    copy = value;
    EXPECT_EQ(*copy.m_oValue.GetValueAs<f32>(), 25.0f);
    // Equal contents at different addresses: the assignment copied the value instead of sharing
    // it.
    EXPECT_NE(copy.m_oValue.GetValue(), value.m_oValue.GetValue());

    // A value of another type than the field's is not valid.
    value.m_oValue.Assign(i32(4));
    EXPECT_FALSE(value.IsValid());
    value.m_oValue.Release();
    EXPECT_FALSE(value.IsValid());
}

TEST_F(ExternalValueTest, ApplyLetsOwnValuesThenEarlierIncludedSetsWin)
{
    qCExternalValueSet first, second, deep, set;
    first.AddValue(MakeValue<i32>(kCountId, 1));
    first.AddValue(MakeValue<f32>(kSpeedId, 1.0f));
    second.AddValue(MakeValue<i32>(kCountId, 2));
    second.AddValue(MakeValue<u32>(kMoreId, 2));
    deep.AddValue(MakeValue<qCTString<qChar>>(kNameId, qCTString<qChar>("deep")));
    // This puts deep two levels below set, out of reach of Apply but within reach of the lookups.
    ASSERT_TRUE(second.AddIncludedSet(&deep));

    // Without own values: the first included set wins on a shared field; Apply reads one level.
    set.SetClassId(qCExtTargetMore::kTypeId);
    ASSERT_TRUE(set.AddIncludedSet(&first));
    ASSERT_TRUE(set.AddIncludedSet(&second));
    qCExtTargetMore target;
    // Both included sets hold m_iCount, with 1 and 2, and the earlier one wins. m_uMore is in the
    // second set alone and still gets through, while m_sName, held by deep, stays empty.
    set.Apply(&target);
    EXPECT_EQ(target.m_iCount, 1);
    EXPECT_EQ(target.m_fSpeed, 1.0f);
    EXPECT_EQ(target.m_uMore, 2u);
    EXPECT_TRUE(target.m_sName.IsEmpty());

    // Own values win; of two own values for one field, the first; a mistyped value is skipped.
    set.AddValue(MakeValue<f32>(kSpeedId, 5.0f));
    set.AddValue(MakeValue<f32>(kSpeedId, 6.0f));
    // Built with the right type first and then given an f32, so it remains bound to m_iCount but
    // is no longer valid.
    qCExternalValue* mistyped = MakeValue<i32>(kCountId, 0);
    mistyped->m_oValue.Assign(f32(9));
    set.AddValue(mistyped);
    qCExtTargetMore again;
    set.Apply(&again);
    EXPECT_EQ(again.m_fSpeed, 5.0f);
    EXPECT_EQ(again.m_iCount, 1) << "the mistyped own value leaves the included one";

    // Lookups go through every level.
    EXPECT_EQ(set.FindValue(kNameId), deep.FindOwnValue(kNameId));
    // A lookup goes by field id and does not ask whether the value is valid, so it returns the
    // entry that Apply passes over.
    EXPECT_EQ(set.FindValue(kCountId), mistyped);
    // The inherited lookup ignores the set's own values, hence the included set's value although
    // an own one exists.
    EXPECT_EQ(set.FindInheritedValue(kCountId), first.FindOwnValue(kCountId));
    EXPECT_EQ(set.FindValue(0x12345678u), nullptr);
    EXPECT_TRUE(set.HasOwnValue(kSpeedId));
    EXPECT_FALSE(set.HasOwnValue(kMoreId));
    set.Apply(nullptr);

    // Only fields of the object's class are written; without a class nothing is.
    qCExtTarget base;
    // The class argument takes the place of the set's class id, which names the derived class.
    // This matters because the target is a plain qCExtTarget: writing m_uMore into it would go
    // past the object.
    set.Apply(&base, qCExtTarget::GetStaticMetaClass());
    EXPECT_EQ(base.m_fSpeed, 5.0f);
    qCExtTargetMore unclassed;
    // With id 0 and no class argument there is no class to take fields from, so even the own speed
    // of 5 is not written.
    set.SetClassId(0);
    set.Apply(&unclassed);
    EXPECT_EQ(unclassed.m_fSpeed, 0.0f);
    // A class that has none of the fields gives the same result as no class.
    set.Apply(&unclassed, qCExtSetPair::GetStaticMetaClass());
    EXPECT_EQ(unclassed.m_fSpeed, 0.0f);
}

TEST_F(ExternalValueTest, OverridesAndAvailableFields)
{
    qCExternalValueSet base, set;
    base.AddValue(MakeValue<i32>(kCountId, 3));
    ASSERT_TRUE(set.AddIncludedSet(&base));
    EXPECT_EQ(set.OverrideValue(kSpeedId), nullptr) << "nothing inherited, nothing made";
    EXPECT_TRUE(set.GetValues().IsEmpty());

    // An override starts as a copy of the inherited value, here 3, and becomes an own value of the
    // set. The later change of the base to 8 does not reach it.
    qCExternalValue* own = set.OverrideValue(kCountId);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(set.FindOwnValue(kCountId), own);
    *base.FindOwnValue(kCountId)->m_oValue.GetValueAs<i32>() = 8;
    EXPECT_EQ(*own->m_oValue.GetValueAs<i32>(), 3) << "the copy is the set's own";

    qCTVector<qIMetaField*> fields;
    set.GetAvailableFields(fields);
    EXPECT_TRUE(fields.IsEmpty()) << "class id 0";
    set.SetClassId(0x7E5CFFFFu);
    set.GetAvailableFields(fields);
    EXPECT_TRUE(fields.IsEmpty()) << "an unregistered class";
    // The class's own field chain, newest first, without the fields of its bases; kCountId has
    // an own value.
    const auto ids = [&] {
        fields.Clear();
        set.GetAvailableFields(fields);
        std::vector<u32> out;
        for (qIMetaField* field : fields)
            out.push_back(field->GetId());
        return out;
    };
    set.SetClassId(qCExtTarget::kTypeId);
    // Registered were speed, count, name. Newest first that is name, count, speed, and the own
    // value for count takes the middle one out.
    EXPECT_EQ(ids(), (std::vector<u32>{kNameId, kSpeedId}));
    set.SetClassId(qCExtTargetMore::kTypeId);
    EXPECT_EQ(ids(), (std::vector<u32>{kMoreId}));
    set.SetClassId(qCExtTarget::kTypeId);
    // Unchanged default values are enough here, as an own entry hides its field whatever it holds.
    for (u32 id : {kSpeedId, kNameId})
    {
        auto* value = new qCExternalValue;
        value->SetField(Field(id));
        set.AddValue(value);
    }
    fields.Clear();
    set.GetAvailableFields(fields);
    EXPECT_TRUE(fields.IsEmpty()) << "every field overridden";

    // Removing a value hands it back instead of deleting it, which is why the test deletes it
    // after the second, failing removal.
    EXPECT_TRUE(set.RemoveValue(own));
    EXPECT_FALSE(set.RemoveValue(own));
    delete own;
    set.Clear();
    // Clear resets the class id along with the values.
    EXPECT_EQ(set.GetClassId(), 0u);
    EXPECT_TRUE(set.GetValues().IsEmpty());
}

TEST_F(ExternalValueTest, IncludingASetThatIncludesThisOneIsRefused)
{
    CLogCapture log;
    qCExternalValueSet a, b, c;
    ASSERT_TRUE(a.AddIncludedSet(&b));
    ASSERT_TRUE(b.AddIncludedSet(&c));
    EXPECT_TRUE(a.IncludesSet(&c));
    EXPECT_FALSE(c.IncludesSet(&a));
    // A set does not count as including itself, so AddIncludedSet has to refuse a set added to
    // itself separately.
    EXPECT_FALSE(a.IncludesSet(&a));
    EXPECT_FALSE(a.AddIncludedSet(&a));
    // a includes b and b includes c, so either call would close a loop, the second one across two
    // levels.
    EXPECT_FALSE(b.AddIncludedSet(&a));
    EXPECT_FALSE(c.AddIncludedSet(&a));
    EXPECT_FALSE(a.AddIncludedSet(nullptr));
    EXPECT_TRUE(log.Contains("include", qSLogLevel::Warn)) << log.Text();
    // c is now reachable from a both directly and through b, but neither path leads back to a.
    EXPECT_TRUE(a.AddIncludedSet(&c)) << "a diamond is no loop";
    EXPECT_TRUE(a.AddIncludedSet(&c));
    EXPECT_EQ(a.GetIncludedSets().GetCount(), 3u) << "appended each time";
    EXPECT_EQ(a.FindValue(1), nullptr);
    // The list is b, c, c. Removing c once leaves b, c, so c is still included directly as well as
    // through b.
    EXPECT_TRUE(a.RemoveIncludedSet(&c));
    EXPECT_EQ(a.GetIncludedSets().GetCount(), 2u) << "the first occurrence only";
    EXPECT_TRUE(a.IncludesSet(&c));
    EXPECT_TRUE(a.RemoveIncludedSet(&b));
    EXPECT_FALSE(a.RemoveIncludedSet(&b));
    // With b gone from its list, a holds just c and no longer leads to b.
    EXPECT_TRUE(b.AddIncludedSet(&a)) << "no longer a loop";
}

TEST_F(ExternalValueTest, SetsRoundTripInBothFormats)
{
    qCExternalValueSet set;
    set.SetClassId(qCExtTarget::kTypeId);
    set.AddValue(MakeValue<f32>(kSpeedId, 2.5f));
    set.AddValue(MakeValue<qCTString<qChar>>(kNameId, qCTString<qChar>("name")));
    // This field belongs to the derived class while the set's class id names the base. The value
    // is saved and loaded all the same, since a value is bound to its own field.
    set.AddValue(MakeValue<u32>(kMoreId, 7));
    const std::vector<u8> bytes = SaveBinary(set);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&set, text));

    for (bool binary : {true, false})
    {
        qCExternalValueSet back;
        ASSERT_TRUE(binary ? LoadBinary(bytes, back) : LoadObjectFromTextString(&back, text));
        EXPECT_EQ(back.GetClassId(), qCExtTarget::kTypeId);
        ASSERT_EQ(back.GetValues().GetCount(), 3u);
        for (u32 i = 0; i < 3; ++i)
        {
            // Loading looks the field up again by id, so the reloaded value points to the same
            // registered field object.
            EXPECT_EQ(back.GetValues()[i]->GetField(), set.GetValues()[i]->GetField());
            EXPECT_TRUE(back.GetValues()[i]->IsValid());
        }
        EXPECT_EQ(SaveBinary(back), bytes) << "byte-identical; text and binary agree";
        qCExtTargetMore target;
        // Passing the derived class is what lets m_uMore be written; the stored class id would
        // limit Apply to the base's fields.
        back.Apply(&target, qCExtTargetMore::GetStaticMetaClass());
        EXPECT_EQ(target.m_fSpeed, 2.5f);
        EXPECT_EQ(Str(target.m_sName), "name");
        EXPECT_EQ(target.m_uMore, 7u);
    }
}

TEST_F(ExternalValueTest, ValuesSharedBetweenSetsAreDeletedOnce)
{
    // One value listed by both sets and twice by the first: deleted once, when the last entry goes.
    qCExtSetPair pair;
    qCExternalValue* shared = MakeValue<i32>(kCountId, 4);
    pair.m_oFirst.AddValue(shared);
    pair.m_oFirst.AddValue(shared);
    pair.m_oSecond.AddValue(shared);
    // The count goes by entries, not by sets: two in the first set and one in the second.
    EXPECT_EQ(shared->GetSetHoldCount(), 3u);
    const std::vector<u8> bytes = SaveBinary(pair);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&pair, text));
    for (bool binary : {true, false})
    {
        qCExtSetPair back;
        ASSERT_TRUE(binary ? LoadBinary(bytes, back) : LoadObjectFromTextString(&back, text));
        ASSERT_EQ(back.m_oFirst.GetValues().GetCount(), 2u);
        ASSERT_EQ(back.m_oSecond.GetValues().GetCount(), 1u);
        // Both sets point to one object after loading, so the file stores the value once and
        // refers to it from the other entries.
        EXPECT_EQ(back.m_oFirst.GetValues()[0], back.m_oSecond.GetValues()[0]);
        EXPECT_EQ(back.m_oSecond.GetValues()[0]->GetSetHoldCount(), 3u);
        EXPECT_EQ(SaveBinary(back), bytes);
        back.m_oFirst.Clear();
        // Clearing the first set drops two of three holds; the remaining one keeps the value alive
        // for the second set.
        EXPECT_EQ(back.m_oSecond.GetValues()[0]->GetSetHoldCount(), 1u);
    }
    // The hold count goes from 3 to 2, and the two entries left in the first set delete the value
    // when the pair goes out of scope.
    EXPECT_TRUE(pair.m_oSecond.RemoveValue(shared));
    EXPECT_EQ(shared->GetSetHoldCount(), 2u);
}

TEST_F(ExternalValueTest, ValuesOfVanishedFieldsOrClassesFailTheLoad)
{
    CLogCapture log;
    qCExternalValueSet set;
    set.AddValue(MakeValue<i32>(kCountId, 1));
    const std::vector<u8> bytes = SaveBinary(set);
    // Works on a copy of the saved bytes and replaces the first match of the four-byte id, in the
    // byte order of the machine. The bound i + 4 keeps the comparison inside the buffer.
    auto patched = [&](u32 from, u32 to) {
        std::vector<u8> edited = bytes;
        for (size_t i = 0; i + 4 <= edited.size(); ++i)
            if (std::memcmp(&edited[i], &from, 4) == 0)
            {
                std::memcpy(&edited[i], &to, 4);
                break;
            }
        return edited;
    };
    qCExternalValueSet noField;
    // The id is swapped for one that no field has, and the message must name it so that the lost
    // field can be traced.
    EXPECT_FALSE(LoadBinary(patched(kCountId, 0x7E5CFFFFu), noField));
    EXPECT_TRUE(log.Contains("7E5CFFFF")) << log.Text();
    // Only data members and properties are looked up: a method's id is no field.
    ASSERT_NE(qCExtTarget::GetStaticMetaClass()->FindMemberById(kResetId, false), nullptr);
    qCExternalValueSet method;
    EXPECT_FALSE(LoadBinary(patched(kCountId, kResetId), method));
    EXPECT_TRUE(log.Contains("7E5C0415")) << log.Text();
    // The declaring class's id sits after the field id in the value's body, and in the class table.
    std::vector<u8> noClass = bytes;
    const u32 classId = qCExtTarget::kTypeId;
    // Matching field id and class id side by side, eight bytes in all, picks out the value's body
    // and leaves the class table as it was. The load then fails on the declaring class and not on
    // an earlier table entry.
    for (size_t i = 0; i + 8 <= noClass.size(); ++i)
        if (std::memcmp(&noClass[i], &kCountId, 4) == 0 && std::memcmp(&noClass[i + 4], &classId, 4) == 0)
        {
            const u32 other = 0x7E5CFFFEu;
            std::memcpy(&noClass[i + 4], &other, 4);
        }
    qCExternalValueSet missing;
    EXPECT_FALSE(LoadBinary(noClass, missing));
    EXPECT_TRUE(log.Contains("not registered")) << log.Text();

    // A value without a field is refused when saving, not written to fail later.
    qCExternalValueSet unsaved;
    // A default value has no field, so there is no id to write for it.
    unsaved.AddValue(new qCExternalValue);
    qCTVector<u8> out;
    EXPECT_FALSE(SaveObjectToBinaryBuffer(&unsaved, out));
    EXPECT_TRUE(log.Contains("without a field")) << log.Text();
}
} // namespace

TEST_F(ExternalValueTest, AssignedSetsShareTheirValuesAndParents)
{
    qCExternalValueSet parent;
    qCExternalValueSet source;
    source.SetClassId(0x7E5C0401u);
    ASSERT_TRUE(source.AddIncludedSet(&parent));
    qCExternalValue* speed = MakeValue<f32>(kSpeedId, 2.5f);
    qCExternalValue* count = MakeValue<i32>(kCountId, 4);
    source.AddValue(speed);
    source.AddValue(count);
    {
        qCExternalValueSet copy;
        copy.SetClassId(7u);
        // This value has a single hold, so replacing the copy's entries releases it for good.
        copy.AddValue(MakeValue<i32>(kCountId, 9)); // let go by the assignment
        copy = source;
        EXPECT_EQ(copy.GetClassId(), 0x7E5C0401u);
        ASSERT_EQ(copy.GetParentSets().GetCount(), 1u);
        EXPECT_EQ(copy.GetParentSets()[0], &parent);
        ASSERT_EQ(copy.GetValues().GetCount(), 2u);
        // The same pointers appear in both sets: assigning a set shares its values, whereas
        // assigning a qCExternalValue copies its contents.
        EXPECT_EQ(copy.GetValues()[0], speed);
        EXPECT_EQ(copy.GetValues()[1], count);
        EXPECT_EQ(speed->GetSetHoldCount(), 2u);
        const qCExternalValueSet& same = copy;
        // Assigning a set to itself must leave entries and counts alone: the hold stays at 2 and
        // does not drop to 1 or rise to 3.
        copy = same;
        EXPECT_EQ(count->GetSetHoldCount(), 2u);
    }
    // The copy let its entries go; the source still holds both values.
    EXPECT_EQ(speed->GetSetHoldCount(), 1u);
    EXPECT_EQ(count->GetSetHoldCount(), 1u);
    qCExtTarget target;
    // Uses the values after the copy is gone, which shows that they outlived it. The set's class
    // id is that of qCExtTarget, so no class argument is needed, and 2.5 lies within the clamp and
    // arrives unchanged.
    source.Apply(&target);
    EXPECT_EQ(target.m_fSpeed, 2.5f);
    EXPECT_EQ(target.m_iCount, 4);
}
