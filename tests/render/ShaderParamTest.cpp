/*
 * Checks the typed shader parameters: how each kind registers, what neutral value it starts with,
 * how values are set, reset, cloned, shared through holders and stored. Most tests follow one
 * path: fill a parameter, turn it into text through the base interface or a serializer, and
 * compare that text or a reloaded copy. Two properties run through the tests: the set flag, which
 * single values and arrays treat differently, and the split between an array's capacity and its
 * used count. The texture tests need real library resources, so they run on a second fixture that
 * builds a resource folder and compares reference counts against a starting value.
 */
#include "render/ShaderParam.h"

#include "kernel/hashing/HashId.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "render/CubeMap.h"
#include "render/RenderTestSupport.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Goes through the base interface, so one helper serves single values, arrays and textures. The
// result is built from pointer and length and does not rely on a terminator.
std::string Text(const qIShaderParam& p)
{
    qCTString<qChar> out;
    p.AppendValueText(out);
    return std::string(out.GetData(), out.GetLength());
}

class ShaderParamTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, because the tests look up meta classes by id
    // and create instances through them.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(ShaderParamTest, KindsRegisterUnderTheirIdsAndStartNeutral)
{
    // 0x001DA1DD is 1941981 in decimal, the number that appears after the class name in the stored
    // text. The base is at version 1.1 while the concrete kinds have minor version 0; the base's
    // minor version decides how the name is read.
    qIMetaClass* base = FindMetaClassById(0x001DA1DDu);
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetName().CStr(), "qIShaderParam");
    EXPECT_TRUE(base->IsAbstract());
    EXPECT_EQ(base->GetClassVersion().m_u16Major, 1u);
    EXPECT_EQ(base->GetClassVersion().m_u16Minor, 1u);

    struct Kind
    {
        u32 id;
        const char* name;
        // Size in bytes of one element, so an array kind lists the same size as its single kind
        // even while it is empty.
        u32 size;
        // Text of a fresh instance. A matrix prints four groups of three numbers, 12 of the 16
        // floats that make up its 64 bytes.
        const char* text;
    };
    const Kind kinds[] = {
        {5819u, "qCFloatShaderParam", 4, "0"},
        {5820u, "qCIntShaderParam", 4, "0"},
        {279466005u, "qCBoolShaderParam", 1, "false"},
        {40134103u, "qCVec2ShaderParam", 8, "[0|0]"},
        {5821u, "qCVec3ShaderParam", 12, "[0|0|0]"},
        {40090579u, "qCVec4ShaderParam", 16, "[0|0|0|0]"},
        {40089883u, "qCMatrix4ShaderParam", 64, "[[1|0|0]|[0|1|0]|[0|0|1]|[0|0|0]]"},
        {40061399u, "qCTextureShaderParam", 8, "<NULL>"},
        {213450224u, "qCCubeMapTextureShaderParam", 8, "<NULL>"},
        {41875461u, "qCFloatArrayShaderParam", 4, "[]"},
        {41876079u, "qCIntArrayShaderParam", 4, "[]"},
        {41876113u, "qCVec2ArrayShaderParam", 8, "[]"},
        {41876136u, "qCVec3ArrayShaderParam", 12, "[]"},
        {41876190u, "qCVec4ArrayShaderParam", 16, "[]"},
        {41876219u, "qCMatrix4ArrayShaderParam", 64, "[]"},
        {41876267u, "qCTextureArrayShaderParam", 8, "[]"},
    };
    for (const Kind& k : kinds)
    {
        // The checks below share their lines across all kinds, so the trace adds the kind's name
        // to a failure message.
        SCOPED_TRACE(k.name);
        qIMetaClass* meta = FindMetaClassById(k.id);
        ASSERT_NE(meta, nullptr);
        EXPECT_STREQ(meta->GetName().CStr(), k.name);
        EXPECT_EQ(meta->GetBaseClass(), base);
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 0u);
        // The test owns the created instance; the unique_ptr deletes it through the base class at
        // the end of each round.
        std::unique_ptr<qIShaderParam> p(static_cast<qIShaderParam*>(meta->CreateInstance()));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetTypeId(), k.id);
        EXPECT_EQ(p->GetElementSize(), k.size);
        // A single value counts as one element even before it is set. An array starts without
        // elements, which its text "[]" shows.
        EXPECT_EQ(p->GetCount(), std::string(k.text) == "[]" ? 0u : 1u);
        EXPECT_EQ(p->m_iIndex, -1);
        EXPECT_FALSE(p->IsSet());
        EXPECT_EQ(p->GetName().GetId(), 0u);
        EXPECT_EQ(Text(*p), k.text);
        // Editors show the value of these six kinds as "Value"; the others reflect nothing.
        const std::string name(k.name);
        const bool shown = name == "qCFloatShaderParam" || name == "qCIntShaderParam" || name == "qCBoolShaderParam" ||
                           name == "qCVec2ShaderParam" || name == "qCVec3ShaderParam" ||
                           name == "qCMatrix4ShaderParam";
        const auto attributes = meta->GetAttributes();
        // A fatal check, because the first attribute is read below when one is expected.
        ASSERT_EQ(attributes.GetCount(), shown ? 1u : 0u);
        if (shown)
        {
            EXPECT_STREQ(attributes[0]->GetName().CStr(), "m_tValue");
            EXPECT_STREQ(attributes[0]->GetLabel().CStr(), "Value");
        }
    }
}

TEST_F(ShaderParamTest, ArraysCountUpToTheHighestIndexSet)
{
    // The argument is the capacity. The count starts at 0 and follows the highest index given to
    // SetAt, plus one.
    qCVec3ArrayShaderParam a(8);
    EXPECT_EQ(a.GetCapacity(), 8u);
    a.SetAt(0, qCVec3(1, 2, 3));
    a.SetAt(1, qCVec3(4, 5, 6));
    EXPECT_EQ(a.GetCount(), 2u);
    EXPECT_EQ(Text(a), "[[1|2|3], [4|5|6]]");
    // Index 5 raises the count from 2 to 5 + 1 = 6. The skipped elements 2 to 4 become part of the
    // used range and show their neutral zeros.
    EXPECT_TRUE(a.SetAt(5, qCVec3(7, 8, 9)));
    EXPECT_EQ(a.GetCount(), 6u);
    EXPECT_EQ(Text(a), "[[1|2|3], [4|5|6], [0|0|0], [0|0|0], [0|0|0], [7|8|9]]");
    a.SetAt(3, qCVec3(1, 1, 1)); // lower index: the count stays
    EXPECT_EQ(a.GetCount(), 6u);
    // Past the capacity nothing is stored: the array never grows when values are given.
    EXPECT_FALSE(a.SetAt(8, qCVec3(1, 1, 1)));
    EXPECT_EQ(a.GetCapacity(), 8u);
    // GetAt is bounded by the capacity, so with 8 elements index 7 is the last valid one and index
    // 8 gives null.
    EXPECT_EQ(a.GetAt(8), nullptr);
    EXPECT_EQ(a.GetCount(), 6u);

    qCMatrix4ArrayShaderParam m(2);
    EXPECT_EQ(*m.GetAt(1), qCMatrix4()); // matrix arrays start as identities
    // Grow takes the number of elements to add, so 2 + 2 gives a capacity of 4. The new elements
    // are identities too, and the count stays 0 because no value was given.
    const qCMatrix4* grown = m.Grow(2);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(*grown, qCMatrix4());
    EXPECT_EQ(m.GetCapacity(), 4u);
    EXPECT_EQ(m.GetCount(), 0u);

    qCVec2ArrayShaderParam v(3);
    qCTVector<qCVec2> values;
    values.Append(qCVec2(1, 2));
    values.Append(qCVec2(3, 4));
    // Returns how many values were stored. The third element exists but lies past the count of 2,
    // so the text leaves it out.
    EXPECT_EQ(v.SetValues(values), 2u);
    EXPECT_TRUE(v.IsSet());
    EXPECT_EQ(Text(v), "[[1|2], [3|4]]");
}

TEST_F(ShaderParamTest, IntValuesReadAsSignedDecimal)
{
    qCIntShaderParam p;
    p.SetValue(-1);
    EXPECT_EQ(Text(p), "-1");
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the literal with a
    // minus sign would have a wider type.
    p.SetValue(-2147483647 - 1);
    EXPECT_EQ(Text(p), "-2147483648");
}

TEST_F(ShaderParamTest, ResetGivesTheNeutralValue)
{
    qCMatrix4ShaderParam m;
    qCMatrix4 scaled;
    scaled(0, 0) = 2.0f;
    // Writing the member directly bypasses SetValue and leaves the set flag alone, so the flag
    // seen after Reset was raised by Reset itself.
    m.m_tValue = scaled;
    m.Reset();
    EXPECT_EQ(m.m_tValue, qCMatrix4());
    EXPECT_TRUE(m.IsSet());

    qCVec4ShaderParam v;
    v.SetValue(qCVec4(1, 2, 3, 4));
    // SetValue raised the flag; it is cleared here so that the check below proves Reset raises it
    // again.
    v.SetSet(false);
    v.Reset();
    EXPECT_EQ(Text(v), "[0|0|0|0]");
    EXPECT_TRUE(v.IsSet());

    // Arrays: none used, elements neutral, storage length and set flag kept.
    qCMatrix4ArrayShaderParam a(3);
    a.SetAt(2, scaled);
    // Cleared so that the last check can tell an array's Reset, which leaves the flag as it is,
    // from a single value's Reset, which raises it.
    a.SetSet(false);
    a.Reset();
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(a.GetCapacity(), 3u);
    // The count is already 0, yet element 2 can still be read and is an identity again: Reset runs
    // over the whole storage and not just the used part.
    EXPECT_EQ(*a.GetAt(2), qCMatrix4());
    EXPECT_FALSE(a.IsSet());
}

TEST_F(ShaderParamTest, ClonesCopyTheBaseAndTheValue)
{
    qCVec3ShaderParam p;
    p.SetName(qCHashId("u_light"_qs));
    p.m_aBinding[0] = 5;
    p.m_aBinding[1] = 9;
    p.m_iIndex = 3;
    // A direct write, so the source stays unset while it holds a value. The clone has to be marked
    // set all the same.
    p.m_tValue = qCVec3(1, 2, 3);
    std::unique_ptr<qIShaderParam> clone(p.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetMetaClass(), p.GetMetaClass());
    EXPECT_EQ(clone->GetName().GetId(), p.GetName().GetId());
    // The clone carries the readable name along with the id.
    EXPECT_STREQ(clone->GetName().GetNameString().CStr(), "u_light");
    EXPECT_EQ(clone->m_aBinding[0], 5u);
    EXPECT_EQ(clone->m_aBinding[1], 9u);
    EXPECT_EQ(clone->m_iIndex, 3);
    EXPECT_TRUE(clone->IsSet()); // set although the source was not
    EXPECT_EQ(Text(*clone), "[1|2|3]");

    // The clone of an array uses its whole storage.
    qCVec4ArrayShaderParam a(4);
    a.SetAt(0, qCVec4(1, 2, 3, 4));
    *a.GetAt(3) = qCVec4(5, 6, 7, 8);
    // Writing through the pointer from GetAt does not move the count: it is still 1 from SetAt(0),
    // although element 3 now holds a value.
    ASSERT_EQ(a.GetCount(), 1u);
    std::unique_ptr<qIShaderParam> arrayClone(a.Clone());
    ASSERT_NE(arrayClone, nullptr);
    // The count becomes the capacity of 4, not the source's count of 1, so the value in element 3
    // shows up in the clone's text.
    EXPECT_EQ(arrayClone->GetCount(), 4u);
    EXPECT_TRUE(arrayClone->IsSet());
    EXPECT_EQ(Text(*arrayClone), "[[1|2|3|4], [0|0|0|0], [0|0|0|0], [5|6|7|8]]");

    // An empty array has nothing to copy: its clone keeps the source's flag, unset or set.
    qCVec3ArrayShaderParam empty;
    ASSERT_FALSE(empty.IsSet());
    std::unique_ptr<qIShaderParam> emptyClone(empty.Clone());
    ASSERT_NE(emptyClone, nullptr);
    EXPECT_FALSE(emptyClone->IsSet());
    EXPECT_EQ(emptyClone->GetCount(), 0u);
    EXPECT_EQ(Text(*emptyClone), "[]");
    empty.SetSet(true);
    std::unique_ptr<qIShaderParam> setEmptyClone(empty.Clone());
    ASSERT_NE(setEmptyClone, nullptr);
    EXPECT_TRUE(setEmptyClone->IsSet());
}

TEST_F(ShaderParamTest, StoredFormsRoundTripAndLoadingMarksSingleValuesSet)
{
    qCMatrix4ShaderParam m;
    m.SetName(qCHashId("u_world"_qs));
    // Another direct write: the matrix stays unset, which lets the check after saving show that
    // writing the stored form does not raise the flag.
    m.m_tValue(3, 0) = 7.5f;
    const std::string text = SaveAsText(m);
    EXPECT_FALSE(m.IsSet()); // writing does not mark it
    // The header of the base part holds the class name, its decimal id and its version; a later
    // test edits this version to get the older form.
    EXPECT_NE(text.find("qIShaderParam[1941981](1.1)"), std::string::npos) << text;
    EXPECT_NE(text.find("f|value[]=7.5"), std::string::npos) << text;
    qCMatrix4ShaderParam loaded;
    ASSERT_TRUE(LoadFromText(loaded, text));
    EXPECT_TRUE(loaded.IsSet());
    EXPECT_EQ(loaded.m_tValue, m.m_tValue);
    EXPECT_EQ(loaded.GetName().GetId(), m.GetName().GetId());
    EXPECT_STREQ(loaded.GetName().GetNameString().CStr(), "u_world");

    qCVec2ShaderParam v;
    v.SetName(qCHashId("u_uv"_qs));
    // Both numbers have exact binary forms, so the text after the round trip can be compared
    // without a tolerance.
    v.m_tValue = qCVec2(0.5f, -2.0f);
    qCVec2ShaderParam binary;
    ASSERT_TRUE(BinaryRoundTrip(v, binary));
    EXPECT_TRUE(binary.IsSet());
    EXPECT_EQ(Text(binary), "[0.5|-2]");
    EXPECT_EQ(binary.GetName().GetId(), v.GetName().GetId());
}

TEST_F(ShaderParamTest, NameOfMinorVersionZeroIsAPlainStringWhoseIdIsComputed)
{
    qCVec3ShaderParam p;
    p.SetName(qCHashId("u_color"_qs));
    p.m_tValue = qCVec3(1, 2, 3);
    const std::string text = SaveAsText(p);
    // The hashed form is a u32 0, the string and the id; the old form the string alone.
    const std::string hashed = "u|(null)=0\ns|(null)=u_color\nu|(null)=" + std::to_string(p.GetName().GetId()) + "\n";
    // Fatal, because the old form below is made by replacing exactly this block of three lines.
    ASSERT_NE(text.find(hashed), std::string::npos) << text;
    // Both edits belong together: version 1.0 makes the reader expect a lone string, and the name
    // block must then be that one line. With only one of them changed, reader and data would
    // disagree.
    std::string old = Replaced(Replaced(text, "qIShaderParam[1941981](1.1)", "qIShaderParam[1941981](1.0)"), hashed,
                               "s|(null)=u_color\n");
    qCVec3ShaderParam loaded;
    ASSERT_TRUE(LoadFromText(loaded, old)) << old;
    // The old text holds no id, so loading has to compute it from the string.
    EXPECT_EQ(loaded.GetName().GetId(), MakeHashId("u_color"_qs, 0));
    EXPECT_EQ(Text(loaded), "[1|2|3]");

    qCVec3ShaderParam empty;
    // A name without characters gives id 0, the same id as a parameter that was never named.
    ASSERT_TRUE(LoadFromText(empty, Replaced(old, "s|(null)=u_color\n", "s|(null)=\n")));
    EXPECT_EQ(empty.GetName().GetId(), 0u);
}

TEST_F(ShaderParamTest, ArraysStoreOnlyTheirElements)
{
    qCVec3ArrayShaderParam a(3);
    a.SetName(qCHashId("u_points"_qs));
    // Leaves a count of 2 in a capacity of 3, so the stored length below shows which of the two is
    // written.
    a.SetAt(1, qCVec3(4, 5, 6));
    const std::string text = SaveAsText(a);
    // Unlike a single value, an array does not store its name. The stored length is the capacity
    // of 3, not the count of 2.
    EXPECT_EQ(text.find("u_points"), std::string::npos) << text;
    EXPECT_NE(text.find("u|Vector.Length=3"), std::string::npos) << text;

    qCVec3ArrayShaderParam loaded;
    ASSERT_TRUE(LoadFromText(loaded, text));
    EXPECT_EQ(loaded.GetCapacity(), 3u);
    EXPECT_EQ(loaded.GetCount(), 0u); // nothing given yet
    EXPECT_FALSE(loaded.IsSet());
    // The elements are loaded although the count is 0: GetAt reaches them, while the value text
    // would still be empty.
    EXPECT_EQ(*loaded.GetAt(1), qCVec3(4, 5, 6));

    // A used count past a shorter stored vector is cut to it: nothing past the storage is read.
    qCVec3ArrayShaderParam used(5);
    // Raises the count to 5. Loading then replaces the storage by 3 elements, and the count drops
    // to 3 with it.
    used.SetAt(4, qCVec3(1, 1, 1));
    ASSERT_TRUE(LoadFromText(used, text));
    EXPECT_EQ(used.GetCapacity(), 3u);
    EXPECT_EQ(used.GetCount(), 3u);
    EXPECT_EQ(Text(used), "[[0|0|0], [4|5|6], [0|0|0]]");

    qCMatrix4ArrayShaderParam m(1);
    qCMatrix4ArrayShaderParam mLoaded;
    ASSERT_TRUE(BinaryRoundTrip(m, mLoaded));
    ASSERT_EQ(mLoaded.GetCapacity(), 1u);
    EXPECT_EQ(*mLoaded.GetAt(0), qCMatrix4());
}

TEST_F(ShaderParamTest, HoldersShareTheParameterTheyPointAt)
{
    // A holder starts without a parameter, and Set on it has to be harmless.
    qCVec4ShaderParamHolder empty;
    EXPECT_EQ(empty.Get(), nullptr);
    empty.Set(qCVec4(1, 2, 3, 4)); // nothing held: nothing happens

    qCVec4ShaderParam param;
    {
        qCVec4ShaderParamHolder holder;
        // The holder keeps a plain pointer and does not own the parameter, which therefore has to
        // outlive its use through the holder.
        holder.Hold(&param);
        // Copying a holder copies the pointer and not the value, so a value set through the copy
        // reaches the same parameter.
        qCVec4ShaderParamHolder copy(holder);
        EXPECT_EQ(copy.Get(), &param);
        copy.Set(qCVec4(1, 2, 3, 4));
    } // destroying the holders leaves the parameter alone
    EXPECT_TRUE(param.IsSet());
    EXPECT_EQ(Text(param), "[1|2|3|4]");

    qCShaderParamHolder<f32> floats;
    qCTShaderParam<f32> f;
    floats.Hold(&f);
    floats.Set(0.25f);
    EXPECT_EQ(Text(f), "0.25");
    qCTShaderParam<bool> b;
    b.SetValue(true);
    EXPECT_EQ(Text(b), "true");
    EXPECT_EQ(b.GetElementSize(), 1u);
    qCTShaderParam<i32> i;
    i.SetValue(-7);
    EXPECT_EQ(Text(i), "-7");
}

TEST_F(ShaderParamTest, ListsOfParametersAreReflected)
{
    qIMetaType* vector = GetMetaType<qCTVector<qIShaderParam*>>();
    qIMetaType* buffer = GetMetaType<qCTBuffer<qIShaderParam*>>();
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(buffer, nullptr);
    // The key is a sequence of type ids. It ends with 0x001DA1DD, the id of qIShaderParam, the
    // class the list's elements point at.
    qSMetaTypeKey key;
    for (u32 id : {0x010CCA8Cu, 0x00002108u, 0x007CE80Bu, 0x001DA1DDu})
        key.Append(id);
    EXPECT_EQ(FindMetaClassByKey(key), vector);
    // The element type is the pointer type, not the class itself. The casts go down one level at a
    // time, from meta type to meta class to vector class.
    EXPECT_EQ(static_cast<qIVectorMetaClass*>(static_cast<qIMetaClass*>(vector))->GetElementType(),
              GetMetaType<qIShaderParam*>());
}

TEST_F(ShaderParamTest, ValuesPastAnArraysCapacityAreDroppedAndReportedOnce)
{
    // Has to exist before the calls below, since their log lines are counted.
    CLogCapture log;
    qCFloatArrayShaderParam a(2);
    // The warning names the parameter, so it needs a name the check can look for.
    a.SetName(qCHashId("u_weights"_qs));
    qCTVector<f32> values;
    for (f32 v : {1.0f, 2.0f, 3.0f})
        values.Append(v);
    EXPECT_EQ(a.SetValues(values), 2u);
    EXPECT_EQ(a.GetCapacity(), 2u);
    EXPECT_EQ(Text(a), "[1, 2]");
    // A second rejected write on the same array: it still returns false, but the log stays at one
    // line.
    EXPECT_FALSE(a.SetAt(7, 9.0f));
    EXPECT_EQ(a.GetCapacity(), 2u);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains({"u_weights", "qCFloatArrayShaderParam", "3 values", "array of 2"}, qSLogLevel::Warn));

    qCIntArrayShaderParam none; // no storage at all: nothing is written anywhere
    EXPECT_FALSE(none.SetAt(0, 5));
    EXPECT_EQ(none.GetCount(), 0u);
    // The second array adds a line of its own, so the report is limited per parameter and not once
    // for the whole run.
    EXPECT_EQ(log.Lines().size(), 2u);
}

namespace
{
// A resource root with two textures and the libraries registered.
class TextureShaderParamTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        // The file contents are not real images. The tests rely on the resources' paths, identity
        // and reference counts, not on pixels.
        Write("Root/Ui/Rock.png", "png");
        Write("Root/Ui/Sand.png", "png");
        Write("Root/Ui/Sky.cmap", "not a cube map");
        // The files have to be written before the database is built from the folders. A fatal
        // failure here keeps the test body from running.
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the resources go before the base fixture is torn down.
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
    static qCTexturePtr Load(const char* file)
    {
        // The library fills this slot. The returned pointer holds a reference of its own, so
        // callers must count it in.
        qCTexturePtr slot;
        GetTextureLibrary().GetResource(qCTextureRef("Ui"_qs, qCTStringRef<>(file)), nullptr, slot);
        return slot;
    }
    static qCCubeMapTexturePtr LoadSky()
    {
        qCCubeMapTexturePtr slot;
        GetCubeMapLibrary().GetResource(qCResourceRef("Ui"_qs, "Sky.cmap"_qs, qCCubeMapTexture::s_pMetaClass), nullptr,
                                        slot);
        return slot;
    }
};
} // namespace

TEST_F(TextureShaderParamTest, TexturesAreCountedCopiedAndStoredByPath)
{
    qCTexturePtr rock = Load("Rock.png");
    ASSERT_TRUE(rock);
    // Counts are compared with this starting value, because it already includes the local pointer
    // and whatever else holds the texture.
    const i32 base = rock->GetReferenceCount();
    {
        qCTextureShaderParam p;
        p.SetName(qCHashId("u_diffuse"_qs));
        p.SetValue(rock);
        EXPECT_EQ(rock->GetReferenceCount(), base + 1);
        std::unique_ptr<qIShaderParam> clone(p.Clone());
        EXPECT_EQ(rock->GetReferenceCount(), base + 2);
        EXPECT_NE(Text(p).find("Rock.png"), std::string::npos) << Text(p);

        // Stored as folder and file; read back through the library.
        const std::string text = SaveAsText(p);
        EXPECT_NE(text.find("s|(null)=Ui\ns|(null)=Rock.png"), std::string::npos) << text;
        qCTextureShaderParam loaded;
        ASSERT_TRUE(LoadFromText(loaded, text));
        // Loading by path gives the very object already loaded, not a second copy of the texture.
        EXPECT_EQ(loaded.GetValue().Get(), rock.Get());
        EXPECT_TRUE(loaded.IsSet());

        // Two empty strings keep the texture the parameter holds.
        qCTextureShaderParam kept;
        // The temporary pointer is gone after this line, leaving the parameter with its own
        // reference to Sand.png.
        kept.SetValue(Load("Sand.png"));
        ASSERT_TRUE(LoadFromText(kept, Replaced(Replaced(text, "=Ui\n", "=\n"), "=Rock.png\n", "=\n")));
        EXPECT_NE(Text(kept).find("Sand.png"), std::string::npos);

        p.Reset(); // the reference goes, the flag stays
        EXPECT_EQ(Text(p), "<NULL>");
        EXPECT_TRUE(p.IsSet());
    }
    // The clone and the loaded parameter gave up their references when the scope ended; p had
    // already done so in Reset.
    EXPECT_EQ(rock->GetReferenceCount(), base);

    qCTextureArrayShaderParam a(3);
    a.SetAt(1, rock);
    EXPECT_EQ(rock->GetReferenceCount(), base + 1);
    EXPECT_NE(Text(a).find("[<NULL>, "), std::string::npos) << Text(a);
    qCTextureArrayShaderParam loaded;
    ASSERT_TRUE(BinaryRoundTrip(a, loaded));
    ASSERT_EQ(loaded.GetCapacity(), 3u);
    EXPECT_EQ(loaded.GetAt(0)->Get(), nullptr);
    EXPECT_EQ(loaded.GetAt(1)->Get(), rock.Get());
    // One reference from each array: the null elements add none.
    EXPECT_EQ(rock->GetReferenceCount(), base + 2);
    loaded.Reset();
    a.Reset();
    // Both arrays are still alive here, so it was Reset that released the elements and not a
    // destructor.
    EXPECT_EQ(rock->GetReferenceCount(), base);
}

TEST_F(TextureShaderParamTest, CubeMapsAreStoredByPathAndEmptyStringsKeepTheOneHeld)
{
    qCCubeMapTexturePtr sky = LoadSky();
    ASSERT_TRUE(sky);
    const i32 base = sky->GetReferenceCount();
    qCCubeMapTextureShaderParam p;
    p.SetName(qCHashId("u_sky"_qs));
    p.SetValue(sky);
    EXPECT_EQ(sky->GetReferenceCount(), base + 1);
    EXPECT_NE(Text(p).find("Sky.cmap"), std::string::npos) << Text(p);

    const std::string text = SaveAsText(p);
    EXPECT_NE(text.find("s|(null)=Ui\ns|(null)=Sky.cmap"), std::string::npos) << text;
    qCCubeMapTextureShaderParam loaded;
    ASSERT_TRUE(LoadFromText(loaded, text));
    EXPECT_EQ(loaded.GetValue().Get(), sky.Get());

    qCCubeMapTextureShaderParam kept;
    kept.SetValue(sky);
    ASSERT_TRUE(LoadFromText(kept, Replaced(Replaced(text, "=Ui\n", "=\n"), "=Sky.cmap\n", "=\n")));
    // The flag and count aside, what matters is identity: the parameter still points at the same
    // cube map after reading two empty strings.
    EXPECT_EQ(kept.GetValue().Get(), sky.Get());
    kept.Reset();
    loaded.Reset();
    p.Reset();
    EXPECT_EQ(Text(p), "<NULL>");
    // The three parameters still exist, so the count returns to its start through their Reset
    // calls alone.
    EXPECT_EQ(sky->GetReferenceCount(), base);
}

namespace
{
// An object with a counted cube-map member.
class CCubeMapHolder : public qISerializable
{
    Q_META_CLASS(CCubeMapHolder, 0x7E6C0C31u)

public:
    // One routine serves both directions: the serializer decides whether the path is written or
    // the pointer is replaced by the resource read.
    bool Serialize(qISerializer& s) override { return SerializeCubeMapPtr(s, m_pCubeMap); }
    qCCubeMapTexturePtr m_pCubeMap;
};
} // namespace

Q_META_CLASS_REGISTER(CCubeMapHolder, qISerializable, MetaClassOption_NoCopy, nullptr)

// A cube-map member is stored as the folder and file of its path; two empty strings read as null,
// releasing the one held (unlike a cube-map parameter, which keeps it).
TEST_F(TextureShaderParamTest, CubeMapMembersAreStoredByPathAndTwoEmptyStringsGiveNull)
{
    qCCubeMapTexturePtr sky = LoadSky();
    ASSERT_TRUE(sky);
    const i32 base = sky->GetReferenceCount();
    CCubeMapHolder holder;
    holder.m_pCubeMap = sky;
    const std::string text = SaveAsText(holder);
    EXPECT_NE(text.find("=Ui\n"), std::string::npos) << text;
    EXPECT_NE(text.find("=Sky.cmap\n"), std::string::npos) << text;
    CCubeMapHolder loaded;
    ASSERT_TRUE(LoadFromText(loaded, text)) << text;
    EXPECT_EQ(loaded.m_pCubeMap.Get(), sky.Get());
    // One reference each from the saved and the loaded object, on top of the starting count.
    EXPECT_EQ(sky->GetReferenceCount(), base + 2);

    const std::string empty = Replaced(Replaced(text, "=Ui\n", "=\n"), "=Sky.cmap\n", "=\n");
    ASSERT_TRUE(LoadFromText(loaded, empty)) << empty;
    EXPECT_EQ(loaded.m_pCubeMap.Get(), nullptr);
    // Reading null released the loaded object's reference, which leaves the one in holder.
    EXPECT_EQ(sky->GetReferenceCount(), base + 1);
    CCubeMapHolder none;
    // A null member writes the same text as the emptied form above, so null survives a round trip.
    EXPECT_EQ(SaveAsText(none), empty);
    holder.m_pCubeMap.Release();
    EXPECT_EQ(sky->GetReferenceCount(), base);
}
