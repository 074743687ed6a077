/*
 * Checks the text form of values, variants, field lists and containers, mostly by comparing the
 * exact lines written and then reading them back. Two paths are used: Save and Load stream a whole
 * object through its Serialize method, while Process and Read run a single value through the
 * access attached to its type. Several tests edit saved text or build it by hand, to cover older
 * layouts, changed classes and damaged input. Expected strings depend on the order in which
 * Serialize names the members and on the registered ids, so changing either breaks them.
 */
#include "serialisation/TextSerializationAccess.h"

#include "kernel/color/Color.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "meta/BuiltinReflection.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/NativeMetaClasses.h"
#include "meta/Serializable.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"
#include "serialisation/SerializableText.h"
#include "serialisation/SerializerTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <sstream>
#include <string>

namespace
{
// Light is 0 and Dark is 1. Count is 2 and no valid shade, and a stored 2 is expected to fail the
// load.
enum class EShade : u32
{
    Light,
    Dark,
    Count
};

// Values of every kind this module streams through reflection or the member entry points.
class qCValueHolder : public qISerializable
{
    Q_META_CLASS(qCValueHolder, 0x7E5B0201u)

public:
    qCVariant m_oValue;
    qCTVector<bool> m_vFlags;
    qCTVector<qCVec3> m_vPoints;
    qCTVector<qCColor> m_vColors;
    float m_aArray[3] = {};
    EShade m_eShade = EShade::Light;

    // The order of the calls is the order in the text. The chain stops at the first failure, so
    // later members keep their values: a damaged array leaves m_eShade untouched.
    bool Serialize(qISerializer& s) override
    {
        // The leading colons are needed because this member function hides the free functions of
        // the same name.
        return qISerializable::Serialize(s) && s.SerializeVariant(m_oValue) && ::Serialize(s, m_vFlags) &&
               ::Serialize(s, m_vPoints) && ::Serialize(s, m_vColors) && ::Serialize(s, m_aArray) &&
               ::Serialize(s, m_eShade);
    }
};

// One class as an old file wrote it and as it is now: m_uRemoved was dropped, m_aArray shrank,
// m_uAdded was added.
class qCFieldsOld : public qISerializable
{
    Q_META_CLASS(qCFieldsOld, 0x7E5B0202u)

public:
    float m_fA = 0;
    u32 m_uRemoved = 0;
    i32 m_aArray[3] = {};
    qCTString<qChar> m_sName;
};

class qCFieldsNew : public qISerializable
{
    Q_META_CLASS(qCFieldsNew, 0x7E5B0203u)

public:
    float m_fA = 0;
    i32 m_aArray[2] = {};
    qCTString<qChar> m_sName;
    // A default other than zero lets the tests tell a field that was left alone from one that was
    // reset.
    u32 m_uAdded = 7;
};

void FillOld(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCFieldsOld, m_fA, 0x7E5B0211u);
    Q_META_ATTRIBUTE(meta, qCFieldsOld, m_uRemoved, 0x7E5B0212u);
    Q_META_ATTRIBUTE(meta, qCFieldsOld, m_aArray, 0x7E5B0213u);
    Q_META_ATTRIBUTE(meta, qCFieldsOld, m_sName, 0x7E5B0214u);
}

void FillNew(qIMetaClass* meta)
{
    // Ids ending in 0211, 0213 and 0214 match the old class. 0212 is absent here, so a stored
    // value under it has no target, and 0215 is never found in old text.
    Q_META_ATTRIBUTE(meta, qCFieldsNew, m_fA, 0x7E5B0211u);
    Q_META_ATTRIBUTE(meta, qCFieldsNew, m_aArray, 0x7E5B0213u);
    Q_META_ATTRIBUTE(meta, qCFieldsNew, m_sName, 0x7E5B0214u);
    Q_META_ATTRIBUTE(meta, qCFieldsNew, m_uAdded, 0x7E5B0215u);
}
// A vector of every element kind the serializer helpers take.
class qCEveryElement : public qISerializable
{
    Q_META_CLASS(qCEveryElement, 0x7E5B0204u)

public:
    qCTVector<bool> m_vBools;
    qCTVector<float> m_vFloats;
    qCTVector<i32> m_vInts;
    qCTVector<u32> m_vUInts;
    qCTVector<qCTString<qChar>> m_vStrings;
    qCTVector<qCMatrix4> m_vMatrices;
    qCTVector<qCVec3> m_vPoints;
    qCTVector<qCColor> m_vColors;
    qCTVector<qCSerTestValue> m_vValues;
    // The vectors do not delete what they point to. After a load, the test that uses this class
    // deletes the created nodes itself.
    qCTVector<qISerializable*> m_vRefs;   // not owned
    qCTVector<qCSerTestNode*> m_vNodes;   // not owned

    // Eleven vectors are streamed after the base class; the tagged-form test counts on exactly
    // that number.
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && ::Serialize(s, m_vBools) && ::Serialize(s, m_vFloats) &&
               ::Serialize(s, m_vInts) && ::Serialize(s, m_vUInts) && ::Serialize(s, m_vStrings) &&
               ::Serialize(s, m_vMatrices) && ::Serialize(s, m_vPoints) && ::Serialize(s, m_vColors) &&
               ::Serialize(s, m_vValues) && ::Serialize(s, m_vRefs) && ::Serialize(s, m_vNodes);
    }
};
} // namespace

Q_META_CLASS_REGISTER(qCEveryElement, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCValueHolder, qISerializable, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCFieldsOld, qISerializable, MetaClassOption_None, &FillOld)
Q_META_CLASS_REGISTER(qCFieldsNew, qISerializable, MetaClassOption_None, &FillNew)

namespace
{
class TextSerializationAccessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Must come first, since the adapters are attached to metaclasses that have to be up and
        // running.
        EnsureMetaStarted();
        // Gives the two field classes an access that walks their registered fields. Process and
        // Read on them depend on it.
        AttachTextSerializationAdapter<qCMetaFieldsTextSerializationAccess>(
            dynamic_cast<qCMetaClass*>(qCFieldsOld::s_pMetaClass));
        AttachTextSerializationAdapter<qCMetaFieldsTextSerializationAccess>(
            dynamic_cast<qCMetaClass*>(qCFieldsNew::s_pMetaClass));
    }

    // Returns whatever text was produced even when saving fails, so a caller that cares has to
    // pass ok.
    static std::string Save(qISerializable& root, bool* ok = nullptr)
    {
        qCTString<qChar> text;
        const bool saved = SaveObjectToTextString(&root, text);
        if (ok)
            *ok = saved;
        return std::string(text.CStr(), text.GetLength());
    }

    static bool Load(const std::string& text, qISerializable& root)
    {
        return LoadObjectFromTextString(&root, qCTString<qChar>(qCTStringRef<qChar>(text.c_str(), u32(text.size()))));
    }

    // The lines a text saver writes for one value processed through its type's access.
    template <class T>
    static std::string Process(T& value, const qIMetaType* type)
    {
        qCMemoryTextStream stream;
        qCTextSaver saver;
        EXPECT_TRUE(saver.Open(stream));
        // Measured after opening, when the header is already written, so that it can be cut off
        // and only the value's own lines are compared.
        const u32 header = stream.m_sText.GetLength();
        qCVariant variant;
        // The variant refers to the caller's value instead of owning one. In Read this is what
        // makes the loaded data arrive in value.
        variant.SetReference(&value, type);
        qITextSerializationAccess* access = FindTextSerializationAccess(type);
        EXPECT_NE(access, nullptr);
        if (access)
        {
            EXPECT_TRUE(access->Process(saver, qCSubject(variant, nullptr, 0), "V"));
        }
        return std::string(stream.m_sText.CStr() + header, stream.m_sText.GetLength() - header);
    }

    // Reads body (after a 1.15 header) into value through type's access.
    template <class T>
    static bool Read(const std::string& body, T& value, const qIMetaType* type)
    {
        qCMemoryTextStream stream;
        const std::string text = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n" + body;
        stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
        qCTextLoader loader;
        if (!loader.Open(stream))
            return false;
        qCVariant variant;
        variant.SetReference(&value, type);
        return FindTextSerializationAccess(type)->Process(loader, qCSubject(variant, nullptr, 0), "V");
    }
};

TEST_F(TextSerializationAccessTest, AccessInterfacesAreRegisteredRootInterfaces)
{
    struct SCase
    {
        qIMetaClass* meta;
        u32 id;
        const char* name;
    } cases[] = {
        {qITextSerializationAccess::s_pMetaClass, 0x001C5257u, "qITextSerializationAccess"},
        {qIBinarySerializationAccess::s_pMetaClass, 0x001C5258u, "qIBinarySerializationAccess"},
        {qITreeSerializationAccess::s_pMetaClass, 0x001C5259u, "qITreeSerializationAccess"},
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(IsMetaClassReady(c.meta)) << c.name;
        EXPECT_EQ(FindMetaClassById(c.id, false), c.meta);
        EXPECT_STREQ(c.meta->GetName().CStr(), c.name);
        EXPECT_TRUE(c.meta->IsAbstract());
        EXPECT_EQ(c.meta->GetBaseClass(), nullptr);
        EXPECT_EQ(c.meta->CreateInstance(), nullptr);
    }
    // Every text access reports the interface's id.
    qITextSerializationAccess* a = FindTextSerializationAccess(GetNativeMetaClass<float>());
    qITextSerializationAccess* b = FindTextSerializationAccess(qCTStringMetaClass<qChar>::s_pMetaClass);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetTypeId(), 0x001C5257u);
    EXPECT_EQ(b->GetTypeId(), 0x001C5257u);
    // Attaching again adds nothing.
    const u32 before = GetNativeMetaClass<float>()->GetAdapters().GetCount();
    AttachTextSerializationAdapters();
    EXPECT_EQ(GetNativeMetaClass<float>()->GetAdapters().GetCount(), before);
}

TEST_F(TextSerializationAccessTest, ValueAccessesUseTheirTypesOperations)
{
    bool b = true;
    // Above the largest signed 32-bit value; printing it as signed would give -294967296.
    u32 u = 4000000000u;
    i32 i = -5;
    // Needs more than 32 bits, so a narrowed value would not print as 1099511627776. The 64-bit
    // types use the same u and i line prefixes as the 32-bit ones.
    u64 ul = 1ull << 40;
    i64 il = -(1ll << 40);
    float f = 1.5f;
    qCTString<qChar> text("a b");
    EXPECT_EQ(Process(b, GetNativeMetaClass<bool>()), "b|V=1\n");
    EXPECT_EQ(Process(u, GetNativeMetaClass<u32>()), "u|V=4000000000\n");
    EXPECT_EQ(Process(i, GetNativeMetaClass<i32>()), "i|V=-5\n");
    EXPECT_EQ(Process(ul, GetNativeMetaClass<u64>()), "u|V=1099511627776\n");
    EXPECT_EQ(Process(il, GetNativeMetaClass<i64>()), "i|V=-1099511627776\n");
    EXPECT_EQ(Process(f, GetNativeMetaClass<float>()), "f|V=1.5\n");
    EXPECT_EQ(Process(text, qCTStringMetaClass<qChar>::s_pMetaClass), "s|V=a b\n");
}

TEST_F(TextSerializationAccessTest, VariantsOfNativeTypesAndStringsRoundTrip)
{
    qCValueHolder holder;
    // An empty variant: version and flag only, and it reads back empty.
    const std::string empty = Save(holder);
    EXPECT_NE(empty.find("u|(null)=0\nb|(null)=0\n"), std::string::npos);
    {
        qCValueHolder back;
        ASSERT_TRUE(Load(empty, back));
        EXPECT_TRUE(back.m_oValue.IsEmpty());
    }
    // Runs one value through save, load and save again. A fatal check inside the lambda leaves
    // just this call, so the remaining values are still tried.
    auto check = [&](auto value, const char* line) {
        using T = decltype(value);
        qCValueHolder h;
        ASSERT_TRUE(h.m_oValue.Assign(value));
        bool ok = false;
        const std::string text = Save(h, &ok);
        ASSERT_TRUE(ok) << line;
        EXPECT_NE(text.find(line), std::string::npos) << text;
        qCValueHolder back;
        ASSERT_TRUE(Load(text, back)) << line;
        // The pointer is null if the variant holds another type, so this also checks that the
        // stored type key led back to T.
        const T* read = back.m_oValue.GetValueAs<T>();
        ASSERT_NE(read, nullptr) << line;
        EXPECT_TRUE(*read == value) << line;
        // A loaded variant has no outside object to refer to and must own its value.
        EXPECT_TRUE(back.m_oValue.IsOwned());
        EXPECT_EQ(Save(back), text); // save, load, save again: the same bytes
    };
    // The lines are the version, the has-value flag, the three lines of the type record with key
    // 15 for float, and finally the value.
    check(1.5f, "u|(null)=0\nb|(null)=1\nu|(null)=1\nu|(null)=15\nb|(null)=0\nf|Value=1.5\n");
    check(true, "b|Value=1\n");
    check(u32(7), "u|Value=7\n");
    check(i32(-7), "i|Value=-7\n");
    check(u64(1) << 50, "u|Value=1125899906842624\n");
    check(i64(-3), "i|Value=-3\n");
    // The text format is line based, so the line break is stored as a backslash followed by n and
    // the value stays on one line.
    check(qCTString<qChar>("text\nwith lines"), "s|Value=text\\nwith lines\n");
    qCTString<qCharW> wide;
    // A character outside ASCII, which must survive the round trip. The line searched for is the
    // type line that introduces a wide string.
    wide.AppendChar(qCharW(0x00E9));
    check(wide, "qCStringW|Value\n");
}

TEST_F(TextSerializationAccessTest, VariantsThatCannotBeStoredOrMadeFail)
{
    // A type without text access fails the save.
    {
        CLogCapture log;
        qCValueHolder h;
        u16 small = 3;
        h.m_oValue.SetReference(&small, GetNativeMetaClass<u16>());
        // Starts as true so that the later check passes only if the failed save really changed it.
        bool ok = true;
        Save(h, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(log.Contains("no text serialisation access"));
        // The version, the has-value flag and the type key come first; the value is refused then.
        qCMemoryTextStream stream;
        qCTextSaver saver;
        ASSERT_TRUE(saver.Open(stream));
        const u32 header = stream.m_sText.GetLength();
        EXPECT_FALSE(saver.SerializeVariant(h.m_oValue));
        const std::string written(stream.m_sText.CStr() + header, stream.m_sText.GetLength() - header);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(written.rfind("u|(null)=0\nb|(null)=1\nu|(null)=1\n", 0), 0u) << written;
        EXPECT_EQ(written.find("Value"), std::string::npos) << written;
    }
    // A stored key naming an unregistered or an abstract class fails before anything is made.
    qCValueHolder h;
    ASSERT_TRUE(h.m_oValue.Assign(1.5f));
    const std::string text = Save(h);
    const std::string floatKey = "u|(null)=15\n";
    ASSERT_NE(text.find(floatKey), std::string::npos);
    for (const char* replaced : {"u|(null)=123456789\n", "u|(null)=1856087\n" /* qITextSerializationAccess */})
    {
        std::string bad = text;
        bad.replace(bad.find(floatKey), floatKey.size(), replaced);
        CLogCapture log;
        qCValueHolder back;
        // A value of another type is put in beforehand, to show that a refused load leaves the
        // target's old content in place.
        back.m_oValue.Assign(i32(9));
        EXPECT_FALSE(Load(bad, back)) << replaced;
        ASSERT_NE(back.m_oValue.GetValueAs<i32>(), nullptr);
        EXPECT_EQ(*back.m_oValue.GetValueAs<i32>(), 9);
        // Exactly one report is expected; the callers further up must not add their own for the
        // same failure.
        EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
    }
}

TEST_F(TextSerializationAccessTest, FieldListsSkipRemovedFieldsAndKeepNewDefaults)
{
    qCFieldsOld old;
    old.m_fA = 2.5f;
    old.m_uRemoved = 44;
    old.m_aArray[0] = 1;
    old.m_aArray[1] = 2;
    old.m_aArray[2] = 3;
    old.m_sName = "name";
    // Goes through the field access, not through Serialize, so the text lists each registered
    // field with its id and type.
    const std::string body = Process(old, qCFieldsOld::s_pMetaClass);
    // 2119893521 is 0x7E5B0211, the id of m_fA, and 15 is the float type key. The zero after
    // "indexed" marks a single value rather than an array.
    EXPECT_EQ(body.rfind("u|Fields count=4\nu|Field id=2119893521\nu|(null)=1\nu|(null)=15\nb|(null)=0\n"
                         "b|Field indexed=0\nf|Field value=2.5\n",
                         0),
              0u)
        << body;
    // For an array the "index max" line holds the number of elements, here 3, and not the highest
    // index.
    EXPECT_NE(body.find("b|Field indexed=1\nu|Field index max=3\ni|Field value=1\ni|Field value=2\n"),
              std::string::npos);

    // The removed field is skipped, the array keeps its first elements, the added field its default.
    qCFieldsNew now;
    // Skipping still has to consume the stored lines. The name follows both the removed field and
    // the surplus third array element, so it arrives intact only if both were read past.
    ASSERT_TRUE(Read(body, now, qCFieldsNew::s_pMetaClass));
    EXPECT_EQ(now.m_fA, 2.5f);
    EXPECT_EQ(now.m_aArray[0], 1);
    EXPECT_EQ(now.m_aArray[1], 2);
    EXPECT_TRUE(now.m_sName == qCTString<qChar>("name"));
    EXPECT_EQ(now.m_uAdded, 7u);

    // Fewer stored elements than the array holds: the others keep their values.
    qCFieldsNew shortArray;
    shortArray.m_aArray[1] = 9;
    // 2119893523 is 0x7E5B0213, the id of m_aArray, and 8 is the key stored for its element type.
    // One element is supplied for an array of two.
    const std::string one = "u|Fields count=1\nu|Field id=2119893523\nu|(null)=1\nu|(null)=8\nb|(null)=0\n"
                            "b|Field indexed=1\nu|Field index max=1\ni|Field value=5\n";
    ASSERT_TRUE(Read(one, shortArray, qCFieldsNew::s_pMetaClass));
    EXPECT_EQ(shortArray.m_aArray[0], 5);
    // Field lists differ here from arrays streamed with ::Serialize, where a shorter stored array
    // resets the remaining elements.
    EXPECT_EQ(shortArray.m_aArray[1], 9);

    // Written again, the new class reads back unchanged.
    qCFieldsNew again;
    // Cleared so that the 7 checked below must have come from the text and not from the default.
    again.m_uAdded = 0;
    ASSERT_TRUE(Read(Process(now, qCFieldsNew::s_pMetaClass), again, qCFieldsNew::s_pMetaClass));
    EXPECT_EQ(again.m_uAdded, 7u);
    EXPECT_EQ(Process(again, qCFieldsNew::s_pMetaClass), Process(now, qCFieldsNew::s_pMetaClass));
}

TEST_F(TextSerializationAccessTest, FieldListsOfUnknownOrAbstractStoredTypesFail)
{
    // Unregistered, abstract, and unregistered with no value stored.
    const std::pair<const char*, const char*> kCases[] = {
        {"123456789", "b|Field indexed=0\nu|Field value=1\n"},
        {"1856087", "b|Field indexed=0\nu|Field value=1\n"},
        {"123456789", "b|Field indexed=1\nu|Field index max=0\n"},
    };
    for (const auto& [type, values] : kCases)
    {
        // Field 99 does not exist in the class, which alone would just be skipped. The unusable
        // type is what fails, because without it the stored value cannot be read past.
        const std::string body = std::string("u|Fields count=2\nu|Field id=99\nu|(null)=1\nu|(null)=") + type +
                                 "\nb|(null)=0\n" + values +
                                 "u|Field id=2119893521\nu|(null)=1\nu|(null)=15\nb|(null)=0\n"
                                 "b|Field indexed=0\nf|Field value=4\n";
        CLogCapture log;
        qCFieldsNew now;
        EXPECT_FALSE(Read(body, now, qCFieldsNew::s_pMetaClass)) << type << " " << values;
        // The second field in the text is valid and would set 4. Still being 0 shows that reading
        // stopped at the first one.
        EXPECT_EQ(now.m_fA, 0.0f);
        EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
    }
    // A colour is stored as its field list and read back in place.
    qCColor color(0.25f, 0.5f, 0.75f, 1.0f);
    const qIMetaClass* colorMeta = FindMetaClassById(BuiltinTypeId_Color, false);
    const std::string body = Process(color, colorMeta);
    EXPECT_EQ(body.rfind("u|Fields count=4\n", 0), 0u);
    // Every component differs from the stored colour, so each of the four has to be read for the
    // check to pass.
    qCColor back(0, 0, 0, 0);
    ASSERT_TRUE(Read(body, back, colorMeta));
    EXPECT_TRUE(back.m_fR == 0.25f && back.m_fG == 0.5f && back.m_fB == 0.75f && back.m_fA == 1.0f);
}

TEST_F(TextSerializationAccessTest, ElementKindsArraysAndEnumerationsRoundTrip)
{
    qCValueHolder h;
    h.m_vFlags.Append(true);
    h.m_vFlags.Append(false);
    h.m_vPoints.Append(qCVec3(1, 2, 3));
    h.m_vColors.Append(qCColor(0.5f, 0.25f, 1, 0));
    h.m_aArray[0] = 1;
    h.m_aArray[1] = 2;
    h.m_aArray[2] = 3;
    h.m_eShade = EShade::Dark;
    bool ok = false;
    const std::string text = Save(h, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(text.find("u|Vector.Length=2\nb|Vector[0]=1\nb|Vector[1]=0\n"), std::string::npos) << text;
    // A point is written as three plain floats without names, unlike the numbered elements of a
    // vector of bools.
    EXPECT_NE(text.find("u|Vector.Length=1\nf|(null)=1\nf|(null)=2\nf|(null)=3\n"), std::string::npos);
    // Each array element is followed by a line-break comment.
    EXPECT_NE(text.find("// typeof(_qCArray)\nu|Array.Length=3\nf|Array[0]=1\n// \n//\nf|Array[1]=2\n"),
              std::string::npos);
    qCValueHolder back;
    ASSERT_TRUE(Load(text, back));
    ASSERT_EQ(back.m_vFlags.GetCount(), 2u);
    EXPECT_TRUE(back.m_vFlags[0] && !back.m_vFlags[1]);
    ASSERT_EQ(back.m_vPoints.GetCount(), 1u);
    EXPECT_TRUE(back.m_vPoints[0].m_fX == 1 && back.m_vPoints[0].m_fY == 2 && back.m_vPoints[0].m_fZ == 3);
    ASSERT_EQ(back.m_vColors.GetCount(), 1u);
    EXPECT_TRUE(back.m_vColors[0].m_fR == 0.5f && back.m_vColors[0].m_fA == 0.0f);
    EXPECT_EQ(back.m_aArray[2], 3.0f);
    EXPECT_EQ(back.m_eShade, EShade::Dark);
    EXPECT_EQ(Save(back), text);

    // The old tagged vector form still reads.
    const std::string tagged = "u|=2864386321\ns|=qISerializable\nu|=1\nu|=0\nu|=2\nb|=1\nb|=1\nu|=0\n";
    {
        qCMemoryTextStream stream;
        // The extra 5 at the end acts as a marker: reading it next proves that the vector consumed
        // its closing word and nothing more.
        const std::string all = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n" + tagged + "u|=5\n";
        stream.m_sText.Assign(qCTStringRef<qChar>(all.c_str(), u32(all.size())));
        qCTextLoader loader;
        ASSERT_TRUE(loader.Open(stream));
        qCTVector<bool> flags;
        ASSERT_TRUE(SerializeVector(loader, flags));
        EXPECT_EQ(flags.GetCount(), 2u);
        u32 next = 0;
        EXPECT_TRUE(loader.SerializeUInt(next, ""));
        EXPECT_EQ(next, 5u);
    }

    // An array stored longer drops the rest; shorter resets the rest. An enumeration past its last
    // value fails and leaves the field unchanged.
    struct SCase
    {
        const char* from;
        const char* to;
        bool loads;
        float third;
        EShade shade;
    } cases[] = {
        {"u|Array.Length=3\n", "u|Array.Length=4\n", false, 3, EShade::Light},
        {"u|Array.Length=3\nf|Array[0]=1\n// \n//\nf|Array[1]=2\n// \n//\nf|Array[2]=3\n",
         "u|Array.Length=2\nf|Array[0]=1\nf|Array[1]=2\n", true, 0, EShade::Dark},
        {"u|Array.Length=3\nf|Array[0]=1\n", "u|Array.Length=4\nf|Array[0]=1\nf|=8\n", true, 2,
         EShade::Dark},
        {"i|(null)=1\n", "i|(null)=2\n", false, 3, EShade::Light},
        {"i|(null)=1\n", "i|(null)=-1\n", false, 3, EShade::Light},
    };
    for (const SCase& c : cases)
    {
        std::string changed = text;
        ASSERT_NE(changed.find(c.from), std::string::npos) << c.from;
        changed.replace(changed.find(c.from), std::string(c.from).size(), c.to);
        qCValueHolder r;
        // Neither 0 nor 2, so a reset and a newly loaded third element can both be told apart from
        // a member nobody touched.
        r.m_aArray[2] = 3;
        EXPECT_EQ(Load(changed, r), c.loads) << c.to;
        // After a failed load the array may be partly filled, so its content is compared only on
        // success.
        if (c.loads)
        {
            EXPECT_EQ(r.m_aArray[2], c.third) << c.to;
        }
        // Also holds for failures: the enumeration comes last in the holder, and it stays Light
        // whether the array or its own value was refused.
        EXPECT_EQ(r.m_eShade, c.shade) << c.to;
    }
}
} // namespace

namespace
{
// The text with every vector of the root's body (the file's last body) rewritten in the old tagged
// form: the opening word, class records (alternately one and two), the count, the elements, the
// closing word.
std::string ToTaggedVectors(const std::string& text)
{
    // The search runs from the end because the root's body comes last. Bodies of other objects are
    // copied unchanged.
    const size_t rootBody = text.rfind("\nObject=");
    std::istringstream lines(text.substr(rootBody + 1));
    std::string out = text.substr(0, rootBody + 1);
    std::string line;
    bool open = false;
    u32 vectors = 0;
    while (std::getline(lines, line))
    {
        // The final line closes the body, so the last vector's closing word has to go in front of
        // it.
        const bool last = lines.peek() == EOF;
        // The old form ends each vector explicitly, while the current one simply begins the next.
        // An open vector is therefore closed before the next length line or the final line.
        if (open && (line.rfind("u|Vector.Length=", 0) == 0 || last))
            out += "u|=2864390690\n";
        if (line.rfind("u|Vector.Length=", 0) == 0)
        {
            out += "u|=2864386321\n";
            // Vectors 0, 2, 4 and so on get one class record and the odd ones two, so the loader
            // has to cope with either number.
            out += vectors++ % 2 ? "s|=qCTVector<x>\nu|=1\nu|=0\ns|=qISerializable\nu|=1\nu|=0\n"
                                 : "s|=qISerializable\nu|=1\nu|=0\n";
            out += "u|=" + line.substr(line.find('=') + 1) + "\n";
            open = true;
            // The current length line is dropped, since the count has just been written in the old
            // form.
            continue;
        }
        out += line + "\n";
    }
    return out;
}

TEST_F(TextSerializationAccessTest, EveryElementKindReadsBackInTheCurrentAndTheOldTaggedForm)
{
    // Declared outside the block so that the text outlives the saved objects. They are gone before
    // loading starts, so the loaded references cannot lead back to them.
    std::string text;
    {
        qCSerTestNode a, b;
        a.m_iValue = 1;
        b.m_iValue = 2;
        qCEveryElement e;
        e.m_vBools.Append(true);
        e.m_vBools.Append(false);
        e.m_vFloats.Append(0.25f);
        e.m_vInts.Append(-4);
        e.m_vUInts.Append(4000000000u);
        e.m_vStrings.Append(qCTString<qChar>("two\nlines"));
        // An empty string must still count as an element, which the later check for two strings
        // covers.
        e.m_vStrings.Append(qCTString<qChar>(""));
        e.m_vMatrices.AppendDefault()->m_af[3][0] = 5;
        e.m_vPoints.Append(qCVec3(1, 2, 3));
        e.m_vColors.Append(qCColor(0.5f, 0.25f, 1, 0));
        e.m_vValues.AppendDefault()->m_iA = 6;
        e.m_vValues.AppendDefault()->m_iA = 7;
        e.m_vRefs.Append(&a);
        e.m_vRefs.Append(nullptr);
        // The holder refers to itself, which after loading must become the new root and not a
        // further object.
        e.m_vRefs.Append(&e);
        e.m_vNodes.Append(&b);
        // a is now referenced from two vectors and has to be stored and recreated as one object.
        e.m_vNodes.Append(&a);
        bool ok = false;
        text = Save(e, &ok);
        ASSERT_TRUE(ok);
    }
    const std::string tagged = ToTaggedVectors(text);
    size_t openings = 0;
    for (size_t at = tagged.find("u|=2864386321\n"); at != std::string::npos; at = tagged.find("u|=2864386321\n", at + 1))
        ++openings;
    // One opening word for each of the eleven vectors; without this check a rewrite that missed
    // some would still load and pass.
    EXPECT_EQ(openings, 11u) << tagged;
    // The cast gives both list elements the same pointer type, which the braced list needs to be
    // deduced.
    for (const std::string* source : {static_cast<const std::string*>(&text), &tagged})
    {
        SCOPED_TRACE(source == &text ? "current form" : "tagged form");
        qCEveryElement e;
        ASSERT_TRUE(Load(*source, e)) << *source;
        ASSERT_EQ(e.m_vBools.GetCount(), 2u);
        EXPECT_TRUE(e.m_vBools[0] && !e.m_vBools[1]);
        ASSERT_EQ(e.m_vStrings.GetCount(), 2u);
        EXPECT_STREQ(e.m_vStrings[0].CStr(), "two\nlines");
        ASSERT_EQ(e.m_vMatrices.GetCount(), 1u);
        EXPECT_EQ(e.m_vMatrices[0].m_af[3][0], 5.0f);
        ASSERT_EQ(e.m_vValues.GetCount(), 2u);
        EXPECT_EQ(e.m_vValues[1].m_iA, 7);
        ASSERT_EQ(e.m_vRefs.GetCount(), 3u);
        ASSERT_EQ(e.m_vNodes.GetCount(), 2u);
        EXPECT_EQ(e.m_vRefs[0], e.m_vNodes[1]); // shared, not copied
        EXPECT_EQ(e.m_vRefs[1], nullptr);
        EXPECT_EQ(e.m_vRefs[2], &e);
        EXPECT_EQ(e.m_vNodes[0]->m_iValue, 2);
        // Saved again, both read back as the first save wrote them.
        EXPECT_EQ(Save(e), text);
        // These two are the only nodes the load created. The first reference is the same object as
        // the second node, and the third is e itself on the stack, so deleting through m_vRefs as
        // well would free memory wrongly.
        delete e.m_vNodes[0];
        delete e.m_vNodes[1];
    }
}
} // namespace
