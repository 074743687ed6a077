/*
 * Checks that the built-in value types, the easing enumeration and the access interfaces sit in
 * the meta registry with fixed ids, names and base classes, and that their fields and properties
 * work on real objects. The fixture starts the meta system first; each test then finds a meta
 * class by id, by name or through its accessor and compares it with literal expectations. Values
 * travel in variants: a field or property takes the address of an object plus a variant to read
 * into or write from. Many ids are spelled out as numbers, so changing one in the registration
 * fails a test.
 */
#include "meta/MetaTestSupport.h"

#include "kernel/hashing/HashId.h"
#include "kernel/hashing/UniqueId.h"
#include "kernel/color/Color.h"
#include "meta/Access.h"
#include "meta/BuiltinReflection.h"
#include "meta/MetaField.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class BuiltinReflectionTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once, before the first test of the suite; the lookups in the tests need
    // the registry it leaves behind.
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // Walks the whole class list instead of using a lookup, because a lookup returns a single
    // match and would hide a second registration under the same id. Each comparison adds 0 or 1.
    static u32 CountRegistered(u32 typeId)
    {
        u32 count = 0;
        for (const qIMetaClass* meta : MetaRegistry().m_vClasses)
            count += meta->GetTypeId() == typeId;
        return count;
    }
};

TEST_F(BuiltinReflectionTest, ValueTypesAreRegisteredOnceWithTheirNamesAndLayouts)
{
    struct SExpected
    {
        u32 id;
        const char* name;
        const char* label;
        u64 size;
        u64 alignment;
        qIMetaClass* (*accessor)();
    };
    // Sizes and alignments are byte counts written as literals, not sizeof, so a changed layout
    // shows up here even when the registration follows the change.
    const SExpected expected[] = {
        {0x010CCA2Au, "qCUniqueId", "Unique identifier", 16, 4, &GetUniqueIdMetaClass},
        {0x10B2D4D5u, "qCUnitConvert", "Unit", 16, 8, &GetUnitConvertMetaClass},
        {0x010CCA26u, "qCColor", "Color", 16, 4, &GetColorMetaClass},
        {0x010CCA2Bu, "qCVariant", "Variant", 24, 8, &GetVariantMetaClass},
        {0x00000011u, "qCTypedPtr", "Typed pointer", 16, 8, &GetTypedPtrMetaClass},
    };
    for (const SExpected& e : expected)
    {
        EXPECT_EQ(CountRegistered(e.id), 1u) << e.name;
        const qIMetaClass* meta = FindMetaClassByName(e.name);
        // ASSERT leaves the test at the first missing class, since the lines after it dereference
        // meta; the remaining rows are then not checked.
        ASSERT_NE(meta, nullptr) << e.name;
        // The lookup by name and the accessor must hand out the same object, because meta classes
        // are compared by address, as in the GetValueType checks further down.
        EXPECT_EQ(meta, e.accessor()) << e.name;
        EXPECT_EQ(meta->GetTypeId(), e.id) << e.name;
        EXPECT_EQ(Str(meta->GetLabel()), e.label) << e.name;
        EXPECT_EQ(meta->GetLayout().m_uSize, e.size) << e.name;
        EXPECT_EQ(meta->GetLayout().m_uAlignment, e.alignment) << e.name;
        EXPECT_EQ(meta->GetBaseClass(), nullptr) << e.name;
        EXPECT_TRUE(meta->IsFinalized()) << e.name;
    }
    EXPECT_TRUE(GetTypedPtrMetaClass()->HasFlags(MetaItem_Trait2));
    EXPECT_EQ(GetMetaType<qCColor>(), GetColorMetaClass());
    EXPECT_EQ(GetMetaType<qCUnitConvert>(), GetUnitConvertMetaClass());
}

TEST_F(BuiltinReflectionTest, UniqueIdWordsAreReadOnlyAndColourChannelsPlain)
{
    const qIMetaClass* uniqueId = GetUniqueIdMetaClass();
    const qIMetaClass* color = GetColorMetaClass();
    const char* words[] = {"m_u32Val1", "m_u32Val2", "m_u32Val3", "m_u32Val4"};
    const char* channels[] = {"m_fR", "m_fG", "m_fB", "m_fA"};
    qCUniqueId id;
    // Gives the third word a known value, which is read back below through field id 17854, that is
    // 17852 + 2.
    id.m_u32Val3 = 0x1234;
    for (u32 i = 0; i < 4; ++i)
    {
        // The four words have consecutive ids and lie 4 bytes apart: i = 2 gives id 17854, name
        // m_u32Val3 and byte offset 8.
        const auto* word = uniqueId->FindFieldById<qIMetaField>(17852 + i, false);
        ASSERT_NE(word, nullptr) << i;
        EXPECT_EQ(Str(word->GetName()), words[i]);
        // The label is a single space, not an empty string.
        EXPECT_EQ(Str(word->GetLabel()), " ");
        EXPECT_TRUE(word->IsReadOnly());
        EXPECT_EQ(word->GetByteOffset(), 4u * i);
        EXPECT_EQ(word->GetValueType(), GetNativeMetaClass<u32>());

        const auto* channel = color->FindFieldById<qIMetaField>(17842 + i, false);
        ASSERT_NE(channel, nullptr) << i;
        EXPECT_EQ(Str(channel->GetName()), channels[i]);
        EXPECT_FALSE(channel->HasFlags(MetaItem_Trait1));
        EXPECT_FALSE(channel->IsReadOnly());
        EXPECT_EQ(channel->GetValueType(), GetNativeMetaClass<f32>());
    }
    // The serializer still reads the words by their fields.
    qCVariant word;
    ASSERT_TRUE(uniqueId->FindFieldById<qIMetaField>(17854, false)->GetValue(&id, word));
    EXPECT_EQ(*word.GetValueAs<u32>(), 0x1234u);

    // A colour made by its meta class starts with all four channels at 1. The instance belongs to
    // the caller and goes back through DeleteInstance of the same meta class.
    auto* made = static_cast<qCColor*>(color->CreateInstance());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made, qCColor(1.f, 1.f, 1.f, 1.f));
    color->DeleteInstance(made);
}

TEST_F(BuiltinReflectionTest, HashIdNamePropertyHashesTheNameAsGiven)
{
    const qIMetaClass* hashId = FindMetaClassById(qCHashId::kTypeId);
    ASSERT_NE(hashId, nullptr);
    const auto* name = hashId->FindPropertyById<qIMetaField>(BuiltinMemberId_HashIdName, false);
    ASSERT_NE(name, nullptr);
    // The property is backed by a getter and a setter, and its name joins the two method names
    // with a slash; the label is the plain word.
    EXPECT_EQ(Str(name->GetName()), "GetNameString/SetNameString");
    EXPECT_EQ(Str(name->GetLabel()), "Name");
    EXPECT_EQ(name->GetValueType(), GetMetaType<qCTString<qChar>>());

    qCHashId upper, lower;
    qCVariant text;
    const qCTString<qChar> abc("Abc"_qs);
    const qCTString<qChar> lowerAbc("abc"_qs);
    ASSERT_TRUE(text.Assign(abc));
    // The setter has to run before text is assigned again, since one variant carries both strings
    // in turn.
    ASSERT_TRUE(name->SetValue(&upper, text));
    ASSERT_TRUE(text.Assign(lowerAbc));
    ASSERT_TRUE(name->SetValue(&lower, text));
    // Setting the name gives the same id as hashing "Abc" directly with 0 as the second argument.
    // No case folding happens on the way, so "abc" ends up with another id.
    EXPECT_EQ(upper.GetId(), MakeHashId("Abc"_qs, 0));
    EXPECT_NE(upper.GetId(), lower.GetId());
    qCVariant read;
    // Reading the property gives back the text with its capital letter, not the number it was
    // hashed to.
    ASSERT_TRUE(name->GetValue(&upper, read));
    EXPECT_EQ(Str(*read.GetValueAs<qCTString<qChar>>()), "Abc");
}

TEST_F(BuiltinReflectionTest, VariantValuePropertyCopiesInAndOut)
{
    const auto* value = GetVariantMetaClass()->FindPropertyById<qIMetaField>(BuiltinMemberId_VariantValue, false);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Str(value->GetName()), "Value");
    qCVariant object;
    qCVariant incoming;
    incoming.Assign(2.5f);
    // Here object is the instance the property works on and incoming carries the new value.
    // Afterwards object owns its own 2.5 at another address, so the two variants do not share
    // storage.
    ASSERT_TRUE(value->SetValue(&object, incoming));
    EXPECT_TRUE(object.IsOwned());
    EXPECT_NE(object.GetValue(), incoming.GetValue());
    qCVariant out;
    ASSERT_TRUE(value->GetValue(&object, out));
    // The result holds the float itself, not a variant wrapped in a variant.
    EXPECT_EQ(*out.GetValueAs<f32>(), 2.5f);

    // Variants compare by their values, not by their pointers.
    qCVariant same;
    same.Assign(2.5f);
    EXPECT_TRUE(GetVariantMetaClass()->Equals(&object, &same));
    same.Assign(3.5f);
    EXPECT_FALSE(GetVariantMetaClass()->Equals(&object, &same));
}

TEST_F(BuiltinReflectionTest, EasingEnumerationNamesItsValues)
{
    auto* ease = dynamic_cast<qCEnumMetaClass*>(GetEaseTypeMetaClass());
    ASSERT_NE(ease, nullptr);
    EXPECT_EQ(CountRegistered(BuiltinTypeId_EaseType), 1u);
    EXPECT_EQ(Str(ease->GetName()), "qSEase::EType");
    ASSERT_EQ(ease->GetValueCount(), 31u);
    EXPECT_EQ(ease->GetValueAt(0)->GetId(), 0x0FB32310u);
    // Ids rise with the position: 0x0FB32310 at position 0 plus 0x1E, which is 30, gives
    // 0x0FB3232E at the last one.
    EXPECT_EQ(ease->GetValueAt(30)->GetId(), 0x0FB3232Eu);
    const qCMetaEnumValue* linear = ease->FindValue(30);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(Str(linear->GetName()), "Linear");
    EXPECT_EQ(Str(linear->GetLabel()), "Linear");
    EXPECT_EQ(Str(ease->FindValue(10)->GetName()), "OutQuart");
    EXPECT_EQ(Str(ease->FindValue(26)->GetName()), "InOutElastic");
    EXPECT_EQ(GetMetaType<qSEase::EType>(), ease);
}

TEST_F(BuiltinReflectionTest, AccessInterfacesDeriveFromTheAccessRoot)
{
    struct SExpected
    {
        u32 id;
        const char* name;
        u32 baseId;
    };
    // Most rows name the root 0x001C5253 as base. The move, rotate and scale accesses go through
    // qITransform3dAccess, and the two qCFunc classes derive from the interface they implement.
    const SExpected expected[] = {
        {0x0000DB1Du, "qIStringFormatAccess", 0x001C5253u},  {0x0000DB1Cu, "qIValuesUiAccess", 0x001C5253u},
        {0x0000DB1Fu, "qCFuncValuesUiAccess", 0x0000DB1Cu},  {0x015F91EEu, "qIPopupMenuAccess", 0x001C5253u},
        {0x0000DF67u, "qIConfirmDestroyAccess", 0x001C5253u}, {0x0FBB6831u, "qISaveRestoreAccess", 0x001C5253u},
        {0x002F4FAFu, "qIDeleteAccess", 0x001C5253u},        {0x002F48B4u, "qIDuplicateAccess", 0x001C5253u},
        {0x002054EDu, "qIDraw3dAccess", 0x001C5253u},        {0x002054EEu, "qCFuncDraw3dAccess", 0x002054EDu},
        {0x0080859Cu, "qISnap3dAccess", 0x001C5253u},        {0x06BC0A2Eu, "qITrackEditionAccess", 0x001C5253u},
        {0x10723296u, "qI3dPaintAccess", 0x001C5253u},       {0x0D02D3D6u, "qIMemberNotificationAccess", 0x001C5253u},
        {0x01D2AF75u, "qITransform3dAccess", 0x001C5253u},   {0x001C5256u, "qIMove3dAccess", 0x01D2AF75u},
        {0x001C5254u, "qIRotate3dAccess", 0x01D2AF75u},      {0x001C5255u, "qIScale3dAccess", 0x01D2AF75u},
        {0x001F70A2u, "qIPick3dAccess", 0x001C5253u},
    };
    for (const SExpected& e : expected)
    {
        EXPECT_EQ(CountRegistered(e.id), 1u) << e.name;
        const qIMetaClass* meta = FindMetaClassById(e.id);
        ASSERT_NE(meta, nullptr) << e.name;
        EXPECT_EQ(Str(meta->GetName()), e.name);
        ASSERT_NE(meta->GetBaseClass(), nullptr) << e.name;
        EXPECT_EQ(meta->GetBaseClass()->GetTypeId(), e.baseId) << e.name;
    }
    // Has to exist before the CreateInstance calls, as it collects the messages they issue. A
    // refused creation returns null and names the class in its message.
    CMetaMessages messages;
    EXPECT_EQ(FindMetaClassById(0x0000DF67u)->CreateInstance(), nullptr);
    EXPECT_TRUE(messages.Contains("qIConfirmDestroyAccess"));
    // The function draw access is made in code with its function, never by its meta class.
    const qIMetaClass* drawMeta = FindMetaClassById(0x002054EEu);
    EXPECT_TRUE(drawMeta->IsAbstract());
    EXPECT_EQ(drawMeta->CreateInstance(), nullptr);
    EXPECT_TRUE(messages.Contains("qCFuncDraw3dAccess"));
    // Abstract applies to creation through the meta class alone: C++ code can construct the object
    // directly, and it still reports the registered meta class.
    const qCFuncDraw3dAccess draw;
    EXPECT_EQ(draw.GetMetaClass(), drawMeta);
}
} // namespace
