/*
 * Tests the type objects of the reflection: plain, pointer and reference types wrapped around a
 * class, and the native classes for built-in types. Most tests make a small pair of classes by
 * hand, wrap them, and compare keys, names, kind and sameness against tables. The rest check the
 * list of live types and how native classes construct, copy and compare raw values through
 * addresses. The wrappers point at the classes they wrap, so each test declares the classes first
 * and they are destroyed last.
 */
#include "meta/MetaTestSupport.h"

#include "meta/ClassRegistration.h"
#include "meta/NativeMetaClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
class MetaTypeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Thing <- SubThing, by hand.
struct SThings
{
    qCMetaClass* thing = new qCMetaClass;
    qCMetaClass* sub = new qCMetaClass;

    // The two classes are never published, so they can be made anew in each test without meeting
    // an earlier pair in the registry.
    SThings()
    {
        thing->SetName("qCThing"_qs);
        thing->SetLabel("Thing"_qs);
        thing->SetTypeId(0x7E572001u);
        sub->SetName("qCSubThing"_qs);
        // No label is set here, so label texts that mention this class fall back to its name.
        sub->SetTypeId(0x7E572002u);
        sub->SetBaseClass(thing);
    }
    ~SThings()
    {
        // The derived class goes first, while the base it is linked to still exists.
        delete sub;
        delete thing;
    }
};

// Writes the ids in decimal, outermost first, with a "c" after each id whose const bit is set.
std::string KeyText(const qSMetaTypeKey& key)
{
    std::string text;
    for (u32 i = 0; i < key.m_uCount; ++i)
        text += (i ? " " : "") + std::to_string(key.m_aIds[i]) + (key.IsConst(i) ? "c" : "");
    return text;
}

// Uses AppendName, which composes the name from the wrapped type, while GetName returns a stored
// name that may not have been built yet.
std::string NameOf(const qIMetaType& type)
{
    qCTString<qChar> name;
    type.AppendName(name);
    return ToStdString(name);
}
} // namespace

TEST_F(MetaTypeTest, CompositeKeys)
{
    SThings things;
    qCPlainMetaType plain(things.thing);
    qCPlainMetaType plainConst(things.thing, true);
    qCPointerMetaType pointer(things.thing);
    qCPointerMetaType pointerToConst(things.thing, true);
    qCReferenceMetaType reference(things.thing);
    qCPointerMetaType pointerToPointer(&pointer);
    // 2119639041 is 0x7E572001, the id of the thing class. A pointer or reference puts its own id
    // in front of what it wraps, while a plain type adds none. For a pointer to const the mark
    // sits on the pointer's id, not on the class's, and the reference carries one although no
    // const was asked for.
    const struct
    {
        const qIMetaType* type;
        const char* key;
    } cases[] = {
        {things.thing, "2119639041"},
        {&plain, "2119639041"},
        {&plainConst, "2119639041c"},
        {&pointer, "8185867 2119639041"},
        {&pointerToConst, "8185867c 2119639041"},
        {&reference, "20c 2119639041"},
        {&pointerToPointer, "8185867 8185867 2119639041"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyText(c.type->MakeTypeKey()), c.key) << NameOf(*c.type);

    // A key with const mask 0 does not match a type whose first element is const.
    qSMetaTypeKey key;
    key.Push(things.thing->GetTypeId(), false);
    EXPECT_TRUE(key == plain.MakeTypeKey());
    EXPECT_FALSE(key == plainConst.MakeTypeKey());
    EXPECT_FALSE(key == pointer.MakeTypeKey());
    // The registered pointer types compose keys the same way.
    EXPECT_EQ(KeyText(GetPointerMetaType<float>()->MakeTypeKey()), "8185867 15");
    // The const of the pointed-to type moves to the pointer's entry here too, so 15 stays
    // unmarked.
    EXPECT_EQ(KeyText(GetPointerMetaType<const float>()->MakeTypeKey()), "8185867c 15");
}

TEST_F(MetaTypeTest, NamesAndLabels)
{
    SThings things;
    qCPlainMetaType plainConst(things.thing, true);
    EXPECT_EQ(NameOf(plainConst), "qCThing const");
    qCTString<qChar> display;
    plainConst.AppendDisplayName(display);
    EXPECT_EQ(ToStdString(display), "Thing const");
    // GetName gives the name of the wrapper's own kind here, not the composed one.
    EXPECT_EQ(ToStdString(plainConst.GetName()), "qCPlainMetaType");

    qCReferenceMetaType reference(things.thing);
    EXPECT_EQ(NameOf(reference), "qCThing&");

    qCPointerMetaType pointer(things.thing);
    EXPECT_EQ(ToStdString(pointer.GetName()), "qCPointerMetaType");
    EXPECT_EQ(NameOf(pointer), "qCThing*");
    // Replaces the stored kind name with the composed one and makes the label from the label of
    // the wrapped class.
    pointer.BuildNames();
    EXPECT_EQ(ToStdString(pointer.GetName()), "qCThing*");
    EXPECT_EQ(ToStdString(pointer.GetLabel()), "Pointer to Thing");
    pointer.BuildNames(); // once only
    EXPECT_EQ(ToStdString(pointer.GetName()), "qCThing*");
    EXPECT_EQ(ToStdString(pointer.GetLabel()), "Pointer to Thing");

    qCPointerMetaType pointerToConst(things.sub, true);
    pointerToConst.BuildNames();
    EXPECT_EQ(ToStdString(pointerToConst.GetName()), "qCSubThing const*");
    EXPECT_EQ(ToStdString(pointerToConst.GetLabel()), "Pointer to constant qCSubThing");
    qCTString<qCharW> wide;
    pointerToConst.AppendNameW(wide);
    EXPECT_TRUE(wide == qCTStringRef<qCharW>(u"qCSubThing const*"));

    // Clearing leaves both texts empty; the kind name from before BuildNames does not come back.
    pointer.ClearNames();
    EXPECT_TRUE(pointer.GetName().IsEmpty());
    EXPECT_TRUE(pointer.GetLabel().IsEmpty());

    // A trailing & or * is dropped before the lookup, and signed and unsigned both map to int. A
    // name without a script counterpart comes back as it is, apart from that sign.
    const struct
    {
        const char* in;
        const char* out;
    } script[] = {{"qSz", "string"}, {"qInt", "int"}, {"qUInt&", "int"}, {"qFloat*", "float"},
                  {"qBool", "bool"}, {"qCThing*", "qCThing"}, {"qSzW", "qSzW"}};
    for (const auto& c : script)
        EXPECT_EQ(ToStdString(GetScriptTypeName(qCTStringRef<qChar>(c.in))), c.out) << c.in;
}

TEST_F(MetaTypeTest, KindAndSameness)
{
    SThings things;
    qIMetaClass* voidClass = GetVoidMetaClass();
    qIMetaClass* ptrClass = GetNativeMetaClass<void*>();
    qCPointerMetaType toSub(things.sub), toThing(things.thing), toThingConst(things.thing, true), toVoid(voidClass);
    qCPointerMetaType toSubAgain(things.sub);
    qCPlainMetaType plainThing(things.thing), plainThingConst(things.thing, true), plainSub(things.sub);
    qCReferenceMetaType refSub(things.sub), refThing(things.thing);

    // Each row asks whether a is a kind of b and whether both are the same type. Kind runs from
    // derived to base, also through pointers and references, and a typed pointer is a kind of both
    // void pointer types. The wrapper counts as well: a pointer is no kind of the class it points
    // to, nor a reference of a pointer. Sameness looks at what is wrapped, so two separate objects
    // for the same pointer type match.
    const struct
    {
        const qIMetaType* a;
        const qIMetaType* b;
        bool kind;
        bool same;
    } cases[] = {
        {&toSub, &toThing, true, false},
        {&toThing, &toSub, false, false},
        {&toSub, &toVoid, true, false},
        {&toSub, ptrClass, true, false},
        {&toSub, things.sub, false, false},
        {&toSub, &toSubAgain, true, true},
        {&toThing, &toThingConst, true, false}, // the const flag tells pointers apart
        {&plainThing, &plainThingConst, true, true}, // but not plain types
        {&plainSub, &plainThing, true, false},
        {&plainThing, &plainSub, false, false},
        {&refSub, &refThing, true, false},
        {&refSub, &toSub, false, false},
        {things.sub, things.thing, true, false},
        {things.sub, things.sub, true, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.a->IsKindOf(c.b), c.kind) << NameOf(*c.a) << " kind of " << NameOf(*c.b);
        EXPECT_EQ(c.a->IsSameType(c.b), c.same) << NameOf(*c.a) << " same as " << NameOf(*c.b);
    }
    // Pointers take the aspect of untyped pointers; plain types the wrapped class's.
    EXPECT_EQ(toSub.GetDefaultAspect(), ptrClass->GetDefaultAspect());
    // The comparison above would also hold for two nulls, so this makes sure there is an aspect.
    EXPECT_NE(toSub.GetDefaultAspect(), nullptr);
    EXPECT_EQ(refSub.GetDefaultAspect(), nullptr);
    // A plain type answers no layout and no equality, even for two equal values.
    qIMetaClass* floatClass = FindMetaClassById(15u);
    ASSERT_NE(floatClass, nullptr);
    // The float class itself does have a size, so the zeros below come from the plain wrapper.
    ASSERT_EQ(floatClass->GetLayout().m_uSize, 4u);
    const qCPlainMetaType plainFloat(floatClass);
    EXPECT_EQ(plainFloat.GetLayout().m_uSize, 0u);
    EXPECT_EQ(plainFloat.GetLayout().m_uAlignment, 0u);
    const f32 one = 1.0f, alsoOne = 1.0f;
    EXPECT_FALSE(plainFloat.Equals(&one, &alsoOne));

    // Pointer values: construct stores null, copy copies the address, equality compares it.
    int target = 0;
    // The values are themselves pointers, so the calls below take the address of a pointer
    // variable, destination first and source second. The type never looks at the target, which is
    // why an int will do for a pointer to a class.
    void* a = &target;
    void* b = nullptr;
    EXPECT_TRUE(toSub.Construct(&b));
    EXPECT_EQ(b, nullptr);
    EXPECT_TRUE(toSub.CopyConstruct(&b, &a));
    EXPECT_EQ(b, &target);
    EXPECT_TRUE(toSub.Equals(&a, &b));
    // Null storage is refused with false instead of being written to.
    EXPECT_FALSE(toSub.Construct(nullptr));
    EXPECT_FALSE(refSub.CopyConstruct(nullptr, &a));
}

TEST_F(MetaTypeTest, EveryLiveTypeIsInTheGlobalList)
{
    qIMetaType::TypeList* list = GetMetaTypeList();
    ASSERT_NE(list, nullptr);
    // The registered classes are already in the list, so the test compares with this count and not
    // with a fixed number.
    const u32 before = list->GetCount();
    {
        // Adds two entries, and the pointer below a third. All of them leave the list in their
        // destructors at the end of this block.
        SThings things;
        qCPointerMetaType pointer(things.thing);
        EXPECT_EQ(list->GetCount(), before + 3);
        EXPECT_EQ(list->GetFirst(), &pointer); // newest first
    }
    EXPECT_EQ(list->GetCount(), before);
}

TEST_F(MetaTypeTest, NativeClasses)
{
    // The size column also serves as the expected alignment. The 8 for the string and pointer
    // classes holds for 64-bit builds.
    const struct
    {
        u32 id;
        const char* name;
        u64 size;
    } natives[] = {{1, "qCNullClass", 1}, {3, "qUInt8", 1},   {4, "qInt8", 1},   {5, "qUInt16", 2},
                   {6, "qInt16", 2},      {7, "qUInt", 4},    {8, "qInt", 4},    {9, "qBool", 1},
                   {10, "qChar", 1},      {11, "qSz", 8},     {12, "qSzW", 8},   {13, "qPtr", 8},
                   {15, "qFloat", 4},     {16, "qDouble", 8}, {21, "qCharW", 2}, {22, "qUInt64", 8},
                   {23, "qInt64", 8}};
    for (const auto& n : natives)
    {
        qIMetaClass* meta = GetNativeMetaClassById(n.id);
        ASSERT_NE(meta, nullptr) << n.name;
        EXPECT_EQ(meta, FindMetaClassById(n.id));
        EXPECT_EQ(ToStdString(meta->GetName()), n.name);
        EXPECT_EQ(meta->GetLayout().m_uSize, n.size) << n.name;
        EXPECT_EQ(meta->GetLayout().m_uAlignment, n.size) << n.name;
        EXPECT_TRUE(meta->HasFlags(MetaClass_NoVTable | MetaItem_Trait1)) << n.name;
        EXPECT_FALSE(meta->HasFlags(MetaItem_Trait2)) << n.name;
        EXPECT_EQ(meta->GetBaseClass(), nullptr);
        EXPECT_TRUE(meta->GetAttributes().IsEmpty());
    }
    // Id 2 belongs to the void class, which GetVoidMetaClass returns; this lookup gives null for
    // it, as it does for 14 and for a number far out of range.
    EXPECT_EQ(GetNativeMetaClassById(2), nullptr);
    EXPECT_EQ(GetNativeMetaClassById(14), nullptr);
    EXPECT_EQ(GetNativeMetaClassById(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(qCNullClass::GetStaticMetaClass(), GetNativeMetaClassById(1));
    // The templates lead to the same objects as the ids, so classes can be compared by address.
    EXPECT_EQ(GetMetaType<float>(), GetNativeMetaClassById(15));
    EXPECT_EQ(GetMetaType<const char*>(), GetNativeMetaClassById(11));

    // Construct writes the zero value.
    double d = 3.5;
    // All three variables start out non-zero, so a Construct that wrote nothing would be noticed.
    void* p = &d;
    bool flag = true;
    EXPECT_TRUE(GetNativeMetaClass<double>()->Construct(&d));
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(GetNativeMetaClass<void*>()->Construct(&p));
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(GetNativeMetaClass<bool>()->Construct(&flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(GetNativeMetaClass<double>()->Construct(nullptr));
    u64 big = 0;
    // Every byte differs, so a copy that is too short or in the wrong order cannot pass.
    const u64 source = 0x0123456789ABCDEFull;
    EXPECT_TRUE(GetNativeMetaClass<u64>()->CopyConstruct(&big, &source));
    EXPECT_EQ(big, source);

    // Equality: numbers for floating point, bits for the rest.
    const float nan = std::numeric_limits<float>::quiet_NaN(), zero = 0.0f, minusZero = -0.0f;
    const qIMetaClass* floatClass = GetNativeMetaClass<float>();
    // Comparing bits would turn both results around: a NaN has the same bits as itself, while 0.0
    // and -0.0 differ in the sign bit.
    EXPECT_FALSE(floatClass->Equals(&nan, &nan));
    EXPECT_TRUE(floatClass->Equals(&zero, &minusZero));
    const double dNan = std::nan(""), dOne = 1.0;
    EXPECT_FALSE(GetNativeMetaClass<double>()->Equals(&dNan, &dNan));
    EXPECT_TRUE(GetNativeMetaClass<double>()->Equals(&dOne, &dOne));
    // Two arrays are sure to have different addresses, which two equal literals are not. The class
    // compares the addresses and not the characters, so equal text alone is not enough.
    char first[] = "same", second[] = "same";
    const char* a = first;
    const char* b = second;
    EXPECT_FALSE(GetNativeMetaClass<const char*>()->Equals(&a, &b));
    b = first;
    EXPECT_TRUE(GetNativeMetaClass<const char*>()->Equals(&a, &b));
    const i32 x = -1, y = -1, z = 1;
    EXPECT_TRUE(GetNativeMetaClass<i32>()->Equals(&x, &y));
    EXPECT_FALSE(GetNativeMetaClass<i32>()->Equals(&x, &z));
    // Null-class values are never equal.
    qCNullClass n1, n2;
    EXPECT_FALSE(qCNullClass::GetStaticMetaClass()->Equals(&n1, &n2));
}
