/*
 * Exercises the vertex layer kinds through their meta classes, their element operations and their
 * text and binary save forms. The round-trip cases fill m_vData directly, save, load into a second
 * layer and compare elements as strings through Element. m_eStorage, set before saving, picks the
 * stored form, and the loaded layer takes the mode over from the data. Several cases edit the
 * saved text by string replacement, so they depend on the exact layout the saver writes. The meta
 * system has to be started before any of this runs, which the fixture does once for the suite.
 */
#include "render/VertexLayers.h"

#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/RenderTestSupport.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
class VertexLayersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Passes the length along with the pointer, so the string takes exactly what FormatElement wrote.
// An index past the end gives an empty string, as index 9 on a three-element layer does below.
std::string Element(const qIVertexLayer& layer, u32 i)
{
    qCTString<qChar> out;
    layer.FormatElement(i, out);
    return std::string(out.GetData(), out.GetLength());
}
} // namespace

TEST_F(VertexLayersTest, KindsAreCreatedByTheirMetaClasses)
{
    qIMetaClass* base = FindMetaClassById(0x0D3E6496u);
    ASSERT_NE(base, nullptr);
    struct Kind
    {
        u32 id;
        const char* name;
        u32 size;
    };
    for (const Kind& k : {Kind{0x0D3E65B8u, "qCVec2VertexLayer", 8}, Kind{0x0D43924Bu, "qCVec3VertexLayer", 12},
                          Kind{0x0D3E651Bu, "qCVec4VertexLayer", 16}})
    {
        SCOPED_TRACE(k.name);
        qIMetaClass* meta = FindMetaClassByName(k.name);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetTypeId(), k.id);
        EXPECT_EQ(meta->GetBaseClass(), base);
        EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1u);
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 2u);
        std::unique_ptr<qIVertexLayer> layer(static_cast<qIVertexLayer*>(meta->CreateInstance()));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetElementSize(), k.size);
        EXPECT_EQ(layer->GetCount(), 0u);
        // Through the interface alone, as a mesh sees it: new elements are zero.
        auto* first = static_cast<const u8*>(layer->AddElements(3));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(layer->GetCount(), 3u);
        // Compares bytes, not floats, so one loop serves the three element sizes: for the 12-byte
        // kind it covers 3 * 12 = 36 bytes.
        for (u32 b = 0; b < 3 * k.size; ++b)
            ASSERT_EQ(first[b], 0u);
        layer->SetCount(1);
        EXPECT_EQ(layer->GetCount(), 1u);
    }
}

TEST_F(VertexLayersTest, ElementOperations)
{
    qCVec3VertexLayer a;
    a.AddElements(3);
    a.m_vData[0] = qCVec3(1, 2, 3);
    a.m_vData[1] = qCVec3(1, 2, 3);
    a.m_vData[2] = qCVec3(std::numeric_limits<f32>::quiet_NaN(), 0, 0);
    EXPECT_TRUE(a.AreElementsEqual(0, 1));
    EXPECT_FALSE(a.AreElementsEqual(0, 2));
    EXPECT_FALSE(a.AreElementsEqual(2, 2)); // NaN is never equal
    EXPECT_FALSE(a.AreElementsEqual(0, 3));
    EXPECT_EQ(Element(a, 0), "[1|2|3]");
    EXPECT_EQ(Element(a, 9), "");

    qCVec3VertexLayer b;
    b.SetName("tangent"_qs);
    b.SetCount(4);
    // Copies a[0] and a[1] to b[2] and b[3]. With four elements in b the range ends at 2 + 2 = 4,
    // just inside; the refused calls below end at 3 + 2 = 5 in b and at 2 + 2 = 4 in the
    // three-element a.
    EXPECT_TRUE(b.CopyElements(2, a, 0, 2));
    EXPECT_EQ(Element(b, 1), "[0|0|0]");
    EXPECT_EQ(Element(b, 3), "[1|2|3]");
    EXPECT_FALSE(b.CopyElements(3, a, 0, 2)); // destination range past the end
    EXPECT_FALSE(b.CopyElements(0, a, 2, 2)); // source range past the end
    qCVec2VertexLayer other;
    other.SetCount(4);
    EXPECT_FALSE(b.CopyElements(0, other, 0, 1)); // another kind
    // CopyFrom replaces the elements and the count, here from 4 down to 3, but the target keeps
    // its own name.
    b.CopyFrom(a);
    EXPECT_EQ(b.GetCount(), 3u);
    EXPECT_STREQ(b.GetName().CStr(), "tangent");

    qCVec2VertexLayer uv;
    uv.AddElements(1);
    uv.m_vData[0] = qCVec2(0.5f, 1);
    EXPECT_EQ(Element(uv, 0), "[0.5|1]");
    qCVec4VertexLayer four;
    four.AddElements(1);
    EXPECT_EQ(Element(four, 0), "[0|0|0|0]");
}

TEST_F(VertexLayersTest, PlainLayersRoundTripInTheRawForm)
{
    qCVec4VertexLayer four;
    four.SetName("blind0"_qs);
    four.AddElements(2);
    four.m_vData[1] = qCVec4(1, -2, 3.5f, 4);
    const std::string text = SaveAsText(four);
    EXPECT_NE(text.find("typeof(qCTVector<t_Object>)"), std::string::npos) << text;
    EXPECT_NE(text.find("Bytes"), std::string::npos) << text;
    qCVec4VertexLayer loaded;
    ASSERT_TRUE(LoadFromText(loaded, text));
    EXPECT_STREQ(loaded.GetName().CStr(), "blind0");
    ASSERT_EQ(loaded.GetCount(), 2u);
    EXPECT_EQ(Element(loaded, 1), "[1|-2|3.5|4]");

    qCVec2VertexLayer uv;
    uv.SetName("uv1"_qs);
    uv.AddElements(3);
    uv.m_vData[2] = qCVec2(0.25f, 0.75f);
    qCVec2VertexLayer uvLoaded;
    ASSERT_TRUE(BinaryRoundTrip(uv, uvLoaded));
    EXPECT_STREQ(uvLoaded.GetName().CStr(), "uv1");
    ASSERT_EQ(uvLoaded.GetCount(), 3u);
    EXPECT_EQ(Element(uvLoaded, 2), "[0.25|0.75]");
    EXPECT_EQ(uvLoaded.m_eStorage, 0u);
}

TEST_F(VertexLayersTest, OlderFilesHoldTheLegacyVector)
{
    qCVec4VertexLayer four;
    four.SetName("blind0"_qs);
    four.AddElements(1);
    four.m_vData[0] = qCVec4(1, 2, 3, 4);
    std::string text = SaveAsText(four);
    // The block from the vector's comment up to its closing brace is replaced by the older
    // per-float form: one length, then four floats. The values 5 to 8 differ from the saved 1 to
    // 4, so the final check can pass only if the spliced lines were read.
    const std::size_t from = text.find("// typeof(qCTVector<t_Object>)");
    const std::size_t to = text.find("}", from);
    ASSERT_NE(from, std::string::npos) << text;
    ASSERT_NE(to, std::string::npos);
    text.replace(from, to - from, "u|Vector.Length=1\nf|(null)=5\nf|(null)=6\nf|(null)=7\nf|(null)=8\n");
    // The version in the header has to go down with the body, since 1.2 is what the saver writes
    // for the newer form. 222192923 is the type id 0x0D3E651B in decimal.
    text = Replaced(text, "qCVec4VertexLayer[222192923](1.2)", "qCVec4VertexLayer[222192923](1.1)");
    qCVec4VertexLayer loaded;
    ASSERT_TRUE(LoadFromText(loaded, text)) << text;
    ASSERT_EQ(loaded.GetCount(), 1u);
    EXPECT_EQ(Element(loaded, 0), "[5|6|7|8]");
}

TEST_F(VertexLayersTest, QuantisedLayersDecodeWithinOneStep)
{
    qCVec3VertexLayer layer;
    layer.SetName("tangent"_qs);
    // Mode 1 scales each component over its own range, with the maximum at code 65534. For x the
    // range is -1 to 1, so one step is 2 / 65534, about 0.00003, and 0.3 falls near code 1.3 / 2 *
    // 65534 = 42597.
    layer.m_eStorage = 1;
    layer.AddElements(3);
    layer.m_vData[0] = qCVec3(-1, 5, 0);
    layer.m_vData[1] = qCVec3(0.3f, 5, std::numeric_limits<f32>::quiet_NaN());
    layer.m_vData[2] = qCVec3(1, 5, 2);
    const std::string text = SaveAsText(layer);
    EXPECT_NE(text.find("Buff"), std::string::npos) << text;
    EXPECT_NE(text.find("u|(null)=65534"), std::string::npos) << text;
    qCVec3VertexLayer loaded;
    ASSERT_TRUE(LoadFromText(loaded, text));
    EXPECT_EQ(loaded.m_eStorage, 1u);
    ASSERT_EQ(loaded.GetCount(), 3u);
    // The ends of a range decode exactly, so they are compared with equality; a value between them
    // is only good to one step.
    EXPECT_EQ(loaded.m_vData[0].GetX(), -1.0f);
    EXPECT_EQ(loaded.m_vData[2].GetX(), 1.0f);
    EXPECT_NEAR(loaded.m_vData[1].GetX(), 0.3f, 2.0f / 65534);
    // A flat component (range not above 1e-7) decodes to its minimum; NaN gets the minimum's code.
    EXPECT_EQ(loaded.m_vData[1].GetY(), 5.0f);
    EXPECT_EQ(loaded.m_vData[1].GetZ(), 0.0f);
    EXPECT_EQ(loaded.m_vData[2].GetZ(), 2.0f);

    qCVec2VertexLayer uv;
    uv.m_eStorage = 3; // any non-zero mode of the two-float layer is quantised
    uv.AddElements(2);
    uv.m_vData[1] = qCVec2(1, 1);
    qCVec2VertexLayer uvLoaded;
    ASSERT_TRUE(BinaryRoundTrip(uv, uvLoaded));
    EXPECT_EQ(uvLoaded.m_eStorage, 3u);
    ASSERT_EQ(uvLoaded.GetCount(), 2u);
    EXPECT_EQ(Element(uvLoaded, 1), "[1|1]");
}

TEST_F(VertexLayersTest, StoredCountsAreCheckedAndModeTwoStoresNoElements)
{
    qCVec3VertexLayer layer;
    layer.m_eStorage = 2;
    layer.AddElements(2);
    qCVec3VertexLayer loaded;
    // The target starts with a count other than the saved 2, so keeping 5 can be told apart from
    // loading 2 or clearing to 0.
    loaded.AddElements(5);
    ASSERT_TRUE(BinaryRoundTrip(layer, loaded));
    EXPECT_EQ(loaded.m_eStorage, 2u);
    EXPECT_EQ(loaded.GetCount(), 5u); // keeps the elements it had

    // A count whose block the input cannot hold is refused before anything is allocated.
    qCVec4VertexLayer four;
    four.AddElements(1);
    const std::string text = SaveAsText(four);
    // 400000000 elements of 16 bytes make 6.4 billion bytes, more than a 32-bit size can express.
    const std::string bad = Replaced(text, "u|(null)=1\n", "u|(null)=400000000\n");
    // If the pattern were not found, the text would be unchanged and load normally, so the edit
    // itself is asserted first.
    ASSERT_NE(bad, text);
    CLogCapture log;
    qCVec4VertexLayer refused;
    EXPECT_FALSE(LoadFromText(refused, bad));
    EXPECT_TRUE(log.Contains({"more than the input holds"}));

    qCVec3VertexLayer quantised;
    quantised.m_eStorage = 1;
    quantised.AddElements(1);
    const std::string qtext = SaveAsText(quantised);
    // Codes are written as u| lines too, so the uc| line before the count is part of the pattern
    // to pin the right one.
    const std::string qbad = Replaced(qtext, "uc|(null)=1\nu|(null)=1\n", "uc|(null)=1\nu|(null)=4000000000\n");
    ASSERT_NE(qbad, qtext) << qtext;
    qCVec3VertexLayer qrefused;
    EXPECT_FALSE(LoadFromText(qrefused, qbad));
}

// A saved quantised layer loads back to the same stored form: flat and NaN-only components are
// written as the reader sees them, and values the codes cannot hold are refused by the saver.
TEST_F(VertexLayersTest, QuantisedFormIsStableFromTheFirstSave)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    qCVec3VertexLayer layer;
    layer.SetName("tangent"_qs);
    layer.m_eStorage = 1;
    layer.AddElements(3);
    layer.m_vData[0] = qCVec3(nan, 1.0f, -3);
    layer.m_vData[1] = qCVec3(nan, 1.00000005f, 0.1f);
    layer.m_vData[2] = qCVec3(nan, 1.0f, 7);
    const std::string first = SaveAsText(layer);
    ASSERT_FALSE(first.empty());
    qCVec3VertexLayer loaded;
    ASSERT_TRUE(LoadFromText(loaded, first));
    // Quantising loses precision once: 0.1 lies 3.1 / 10 of the way from -3 to 7, between codes
    // 20315 and 20316, and reads back slightly off. Saving that value again has to give the same
    // code and range, and so the same text.
    EXPECT_EQ(SaveAsText(loaded), first);
    EXPECT_EQ(loaded.m_vData[1].GetY(), 1.0f); // a flat component is its minimum
    // With NaN in each element, x has no minimum of its own; it reads back as FLT_MAX rather than
    // NaN.
    EXPECT_EQ(loaded.m_vData[0].GetX(), FLT_MAX);

    // A range whose width overflows a float keeps its ends, the values between read back within a
    // step, and the first save is what loads back.
    qCVec2VertexLayer wide;
    wide.m_eStorage = 1;
    wide.AddElements(3);
    wide.m_vData[0] = qCVec2(-FLT_MAX, 0);
    wide.m_vData[1] = qCVec2(0, 0.5f);
    wide.m_vData[2] = qCVec2(FLT_MAX, 1);
    const std::string wideText = SaveAsText(wide);
    ASSERT_FALSE(wideText.empty());
    qCVec2VertexLayer wideLoaded;
    ASSERT_TRUE(LoadFromText(wideLoaded, wideText));
    EXPECT_EQ(SaveAsText(wideLoaded), wideText);
    EXPECT_EQ(wideLoaded.m_vData[2].GetX(), FLT_MAX);
    // Divides before multiplying, since FLT_MAX * 2 would already overflow and make the tolerance
    // infinite.
    EXPECT_NEAR(wideLoaded.m_vData[1].GetX(), 0.0f, FLT_MAX / 65534 * 2);
    EXPECT_EQ(wideLoaded.m_vData[0].GetX(), -FLT_MAX);
}

TEST_F(VertexLayersTest, MetaCopiesKeepNameElementsAndStorageAndNamesMatchExactly)
{
    qCVec2VertexLayer source;
    source.SetName("uv1"_qs);
    source.m_eStorage = 1;
    source.AddElements(2);
    source.m_vData[1] = qCVec2(3, 4);
    // CopyConstruct builds the object in raw memory, so the buffer needs the type's size and
    // alignment, and the copy is destroyed only by the explicit destructor call below.
    alignas(qCVec2VertexLayer) unsigned char storage[sizeof(qCVec2VertexLayer)];
    ASSERT_TRUE(qCVec2VertexLayer::GetStaticMetaClass()->CopyConstruct(storage, &source));
    auto* copy = reinterpret_cast<qCVec2VertexLayer*>(storage);
    EXPECT_STREQ(copy->GetName().CStr(), "uv1");
    EXPECT_EQ(copy->m_eStorage, 1u);
    ASSERT_EQ(copy->GetCount(), 2u);
    EXPECT_EQ(Element(*copy, 1), "[3|4]");
    copy->~qCVec2VertexLayer();

    qSTriangleMesh mesh;
    mesh.AddVertices(1);
    qIVertexLayer* tangents = mesh.GetOrAddVec3Layer("tangent"_qs);
    EXPECT_EQ(mesh.FindVertexLayer("tangent"_qs), tangents);
    // Lookup compares whole names with case: neither a different capital nor a longer name that
    // starts with the layer's name matches.
    EXPECT_EQ(mesh.FindVertexLayer("Tangent"_qs), nullptr);
    EXPECT_EQ(mesh.FindVertexLayer("tangent2"_qs), nullptr);
}

TEST_F(VertexLayersTest, StorageFormsAreNamed)
{
    using Names = std::vector<std::string>;
    // Walks the forms from 0 until the function returns null, so GetStorageName must answer null
    // right after its last form. The position in the list is the form number passed in, which
    // makes the order part of the check.
    const auto names = [](const char* (*name)(u32)) {
        Names out;
        for (u32 form = 0; name(form); ++form)
            out.push_back(name(form));
        return out;
    };
    EXPECT_EQ(names(&qCVec2VertexLayer::GetStorageName), (Names{"Plain", "L16"}));
    EXPECT_EQ(names(&qCVec3VertexLayer::GetStorageName), (Names{"Plain", "L16", "A16B15"}));
    EXPECT_EQ(names(&qCSkinning8VertexLayer::GetStorageName), (Names{"Plain", "Smallest"}));
}
