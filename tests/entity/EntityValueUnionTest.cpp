/*
 * Checks a value that stores one of several types in shared payload bytes, together with the
 * helpers that an editor uses to show it. Values are filled through constructors and setters, then
 * read back as text, through the getters or through the free editing functions. Assign reports
 * whether anything changed, and the tests pin down what counts as a change. Each test that reads a
 * registered meta class calls EnsureMetaStarted first, since those static pointers are looked up
 * directly.
 */
#include "entity/EntityValue.h"
#include "entity/EntityValueEditing.h"

#include "meta/MetaTestSupport.h"
#include "meta/Units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using V = qCEntityValueUnion;

std::string Text(const V& value)
{
    // The string starts with "x=" to show that ToString appends to its argument and keeps what is
    // already there.
    qCTString<qChar> out("x="_qs);
    value.ToString(out);
    return out.CStr();
}

V Pointer(void* object, const qIMetaClass* meta)
{
    V value;
    value.SetPointer(qCTypedPtr(object, meta));
    return value;
}
} // namespace

TEST(EntityValueUnionText, EveryTypeAppendsItsText)
{
    int object = 0;
    V none;
    none.SetType(V::Type_None);
    V text;
    text.SetString("Hello"_qs);
    V texture;
    // No texture is set after the change of type, so the expected text is the same sixteen zeros
    // as for a null pointer.
    texture.SetType(V::Type_Texture);
    struct SCase
    {
        V value;
        std::string expected;
    } const kCases[] = {
        {V(1.5f), "x=1.5"},
        {V(1e-7f), "x=1e-07"},
        {V(i32(-3)), "x=-3"},
        {V(true), "x=true"},
        {V(false), "x=false"},
        {V(qCVec3(1.0f, -2.5f, 3.0f)), "x=[1|-2.5|3]"},
        {V(qCColor(1.0f, 0.5f, 0.25f, 1.0f)), "x=[1|0.5|0.25|1]"},
        {V(qCVec2(0.0f, 4.0f)), "x=[0|4]"},
        {text, "x=Hello"},
        {Pointer(nullptr, nullptr), "x=0x0000000000000000"},
        {Pointer(reinterpret_cast<void*>(std::uintptr_t(0x12AB34CD)), nullptr), "x=0x0000000012AB34CD"},
        {texture, "x=0x0000000000000000"},
        {none, "x=???"},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(Text(c.value), c.expected);
    // The address of a local differs from run to run, so only the length is checked: 2 characters
    // for "x=", 2 for "0x" and 16 hex digits make 20.
    EXPECT_EQ(Text(Pointer(&object, nullptr)).size(), 20u);
}

TEST(EntityValueUnionText, EnumerationsAndPointersCompareByValueAlone)
{
    EnsureMetaStarted();
    // The checks only compare this address, so a meta class that is at hand serves here without
    // being an enumeration.
    const qIMetaClass* meta = V::s_pMetaClass;
    // Int: the enumeration is copied with a new value, never compared.
    V plain(i32(3));
    V withEnum;
    withEnum.SetEnum(3, meta);
    // Both sides hold 3, so Assign returns false and leaves the null enumeration alone, although
    // the source names one.
    EXPECT_FALSE(plain.Assign(withEnum));
    EXPECT_EQ(plain.GetEnum(), nullptr);
    withEnum.SetEnum(4, meta);
    EXPECT_TRUE(plain.Assign(withEnum));
    EXPECT_EQ(plain.GetEnum(), meta);
    // The number stays 4, but SetInt stores a plain Int and so drops the enumeration.
    plain.SetInt(4);
    EXPECT_EQ(plain.GetEnum(), nullptr);

    // Pointer: the object decides; the meta class alone is no change.
    int a = 0, b = 0;
    V pointer = Pointer(&a, nullptr);
    EXPECT_FALSE(pointer.Assign(Pointer(&a, meta)));
    EXPECT_EQ(pointer.GetPointer().m_pMetaClass, nullptr);
    EXPECT_TRUE(pointer.Assign(Pointer(&b, meta)));
    EXPECT_EQ(pointer.GetPointer().m_pObject, &b);
    EXPECT_EQ(pointer.GetPointer().m_pMetaClass, meta);
    const V copy(pointer);
    EXPECT_EQ(copy.GetPointer().m_pObject, &b);
    // A new type starts from its default.
    pointer.SetFloat(1.0f);
    // The value was a Float just before, so this is a real change of type and the earlier object
    // &b must not reappear.
    pointer.SetType(V::Type_Pointer);
    EXPECT_TRUE(pointer.GetPointer().IsNull());
}

TEST(EntityValueUnionText, TypesAndUnitsAreRegisteredEnumerations)
{
    EnsureMetaStarted();
    struct SCase
    {
        const qIMetaClass* meta;
        const char* label;
        // Item ids run on from this one in list order: Bool at index 2 must have 0x0FD2BD49. A
        // name inserted in the middle would shift the ids of those after it.
        u32 firstItemId;
        std::vector<std::string> names;
    } const kCases[] = {
        {qSTMetaEnum<qCEntityValueUnion::EType>::s_pMetaClass, "Value Union data", 0x0FD2BD47,
         {"Float", "Int", "Bool", "Vec3", "Color", "String", "Texture", "Vec2", "Pointer"}},
        {qSTMetaEnum<qSEntityValueUnionUnit::EType>::s_pMetaClass, "Value union unit", 0x10B2EB1F,
         {"Default", "Angle", "Ratio"}},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // The cast is unchecked, so the table may list only enumeration meta classes. A null
        // pointer stays null through it and is caught by the next check.
        const auto* meta = static_cast<const qCEnumMetaClass*>(c.meta);
        ASSERT_NE(meta, nullptr);
        EXPECT_STREQ(meta->GetLabel().CStr(), c.label);
        // This has to stop the test on a mismatch, because the loop indexes c.names with the
        // registered count.
        ASSERT_EQ(meta->GetValueCount(), c.names.size());
        for (u32 i = 0; i < meta->GetValueCount(); ++i)
        {
            EXPECT_EQ(meta->GetValueAt(i)->GetId(), c.firstItemId + i);
            EXPECT_EQ(meta->GetValueAt(i)->GetName().CStr(), c.names[i]);
        }
    }
}

TEST(EntityValueUnionEditing, TheUnitChoosesTheUnitAFloatIsShownIn)
{
    struct SCase
    {
        // The registered units are 0 to 2, so 3 lies just past the end and must give no unit, as
        // Default does.
        u16 unit;
        const char* abbreviation; // null: shown as it is
    } const kCases[] = {{0, nullptr}, {1, "rad"}, {2, "x"}, {3, nullptr}};
    for (const SCase& c : kCases)
    {
        V value(0.5f);
        value.SetUnit(c.unit);
        const qCUnit* unit = GetEntityValueEditUnit(value);
        if (!c.abbreviation)
            EXPECT_EQ(unit, nullptr) << "unit " << c.unit;
        else
        {
            ASSERT_NE(unit, nullptr) << "unit " << c.unit;
            EXPECT_EQ(unit->GetAbbreviation(), qCTStringRef<qChar>(c.abbreviation)) << "unit " << c.unit;
        }
    }
}

TEST(EntityValueUnionEditing, AnIntNamingAnEnumerationOffersItsValuesAndLabels)
{
    EnsureMetaStarted();
    using C = qSEntityValueEditCondition;
    V withEnum;
    withEnum.SetEnum(1, qSTMetaEnum<qSEntityValueUnionUnit::EType>::s_pMetaClass);
    qCTVector<i32> values;
    GetEntityValuePossibleValues(withEnum, values);
    // The list covers the whole enumeration, not just the 1 that withEnum holds.
    ASSERT_EQ(values.GetCount(), 3u);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[2], 2);
    qCTString<qChar> label;
    // The label follows the number passed in: 2 gives Ratio although the value itself is 1.
    GetEntityValuePossibleLabel(withEnum, 2, label);
    EXPECT_STREQ(label.CStr(), "2 - Ratio");
    // A number outside the enumeration overwrites the previous label with an error text.
    GetEntityValuePossibleLabel(withEnum, 7, label);
    EXPECT_STREQ(label.CStr(), "GetEnumValuePossibleLabelsCb Error : (7) Enum Value in 'Value union unit' Not Found");

    // Any other value: no values, the label left as it is.
    const V plain(i32(7));
    // Without this the three earlier values could still be there, and the check for an empty list
    // would say nothing about the next call.
    values.Clear();
    GetEntityValuePossibleValues(plain, values);
    EXPECT_TRUE(values.IsEmpty());
    label = "kept"_qs;
    GetEntityValuePossibleLabel(plain, 7, label);
    EXPECT_STREQ(label.CStr(), "kept");

    struct SCase
    {
        V value;
        C::EType shown;
    } const kCases[] = {
        {V(1.0f), C::Float},      {V(true), C::Bool}, {V(qCVec3(0.0f, 0.0f, 0.0f)), C::Vec3},
        {V(qCColor(1.0f, 1.0f, 1.0f, 1.0f)), C::Color}, {V(qCVec2(0.0f, 0.0f)), C::Vec2},
        {plain, C::IntWithoutEnum}, {withEnum, C::IntWithEnum},
    };
    // Each value must meet its own condition and fail the others. The inner loop relies on Float
    // being the first condition and IntWithoutEnum the last, with no gaps between.
    for (const SCase& c : kCases)
        for (u32 condition = C::Float; condition <= C::IntWithoutEnum; ++condition)
            EXPECT_EQ(IsEntityValueEditConditionMet(c.value, C::EType(condition)), condition == c.shown)
                << "type " << c.value.GetType() << ", condition " << condition;
}

TEST(EntityValueUnionText, NumberGettersReadThePayloadBytesWhateverTheType)
{
    // Comparing the copied words checks every bit, whereas a float comparison would treat 0 and -0
    // as equal.
    const auto bits = [](f32 value) {
        u32 word = 0;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    };
    // A Bool is one byte, 0x01, before the zeroed inline bytes.
    EXPECT_EQ(bits(V(true).GetFloat()), 0x00000001u);
    EXPECT_EQ(V(true).GetInt(), 1);
    EXPECT_EQ(bits(V(false).GetFloat()), 0u);
    // Over a Float 1.5 (0x3FC00000) the Bool replaces the low byte only.
    V retyped(1.5f);
    // On a little-endian machine the first payload byte is the low one, so writing 0x01 there
    // turns 0x3FC00000 into 0x3FC00001. The other three bytes must survive the change of type.
    retyped.SetBool(true);
    EXPECT_EQ(bits(retyped.GetFloat()), 0x3FC00001u);
    EXPECT_EQ(retyped.GetInt(), 0x3FC00001);
    // An Int read as a Float: 1 is the smallest denormal.
    EXPECT_EQ(bits(V(i32(1)).GetFloat()), 0x00000001u);
}
