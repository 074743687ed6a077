/*
 * Checks the two skinning vertex layers, which hold four bone indices and four weights per vertex
 * and differ in the width of the index. Layers are filled in memory, saved as text or binary,
 * loaded into a fresh layer and compared. Older and damaged files are imitated by editing the
 * saved text between saving and loading, so those tests depend on the exact text the layer writes.
 * The helpers that sort an element into an influence class and encode its weights are tested on
 * their own as well.
 */
#include "render/VertexLayers.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace
{
class SkinningLayersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

qSSkinningWeights8 Weights(std::array<u8, 4> bones, std::array<f32, 4> weights)
{
    // All four slots are overwritten below, so nothing of the default element remains.
    qSSkinningWeights8 w;
    for (u32 i = 0; i < 4; ++i)
    {
        w.m_auBones[i] = bones[i];
        w.m_afWeights[i] = weights[i];
    }
    return w;
}

std::string Text(const qIVertexLayer& layer, u32 i)
{
    qCTString<qChar> out;
    layer.FormatElement(i, out);
    return std::string(out.CStr(), out.GetLength());
}
} // namespace

TEST_F(SkinningLayersTest, KindsAndElements)
{
    struct Kind
    {
        const char* name;
        u32 id, size, minor;
    };
    // The sizes are four indices plus four 4-byte weights: 4 + 16 = 20 with 8-bit indices, 8 + 16
    // = 24 with 16-bit ones.
    for (const Kind& k : {Kind{"qCSkinning8VertexLayer", 0x0D3F7F9Fu, 20, 2}, Kind{"qCSkinning16VertexLayer", 0x1354DAF6u, 24, 1}})
    {
        SCOPED_TRACE(k.name);
        qIMetaClass* meta = FindMetaClassByName(k.name);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetTypeId(), k.id);
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, k.minor);
        std::unique_ptr<qIVertexLayer> layer(static_cast<qIVertexLayer*>(meta->CreateInstance()));
        EXPECT_EQ(layer->GetElementSize(), k.size);
        // New elements are all zero, not the neutral element.
        const auto* bytes = static_cast<const u8*>(layer->AddElements(2));
        for (u32 b = 0; b < 2 * k.size; ++b)
            ASSERT_EQ(bytes[b], 0u);
        layer->SetCount(3);
        // Data is fetched again because growing may have moved it. The offset skips two elements
        // and then the indices, 4 or 8 bytes, to reach the third element's first weight.
        EXPECT_EQ(static_cast<const u8*>(layer->GetData())[2 * k.size + 4 * (k.size == 20 ? 1 : 2)], 0u);
        // Element 0 came from AddElements and element 2 from SetCount; both ways of growing give
        // the same content.
        EXPECT_TRUE(layer->AreElementsEqual(0, 2));
        // Influences without weight are left out of the text, so a zero element prints as empty
        // brackets.
        EXPECT_EQ(Text(*layer, 0), "()");
    }
    qCSkinning8VertexLayer layer;
    layer.SetCount(3);
    layer.m_vData[0] = Weights({4, 7, 0, 0}, {0.5f, 0.5f, 0, 0});
    layer.m_vData[1] = Weights({4, 7, 0, 0}, {0.5f, 0.5f, 0, -0.0f});
    EXPECT_EQ(Text(layer, 0), "(#4=0.5,#7=0.5,)");
    EXPECT_FALSE(layer.AreElementsEqual(0, 1)); // byte for byte: -0 is not 0
    // An element constructed on its own starts with weight 1 in the first slot, unlike the zeroed
    // ones a layer creates.
    qSSkinningWeights16 neutral;
    EXPECT_EQ(neutral.m_afWeights[0], 1.0f);
    EXPECT_EQ(qSSkinningWeights16(9).m_auBones[0], 9u);
}

TEST_F(SkinningLayersTest, CompactBlockClassesAndWeights)
{
    // The scale is 65534, so 0.5 encodes exactly as 32767; negative weights are clamped to 0.
    EXPECT_EQ(EncodeSkinningWeight(1.0f), 65534u);
    EXPECT_EQ(EncodeSkinningWeight(-0.25f), 0u);
    EXPECT_EQ(EncodeSkinningWeight(0.5f), 32767u);
    struct Case
    {
        qSSkinningWeights8 w;
        u32 influenceClass, count;
    };
    // Full weight on bone 0 is class 0 and counts no influences, full weight on another single
    // bone is class 1, and the rest here are class 2. The class also looks at the indices: in the
    // last case the unused 9 raises it to 2, while the count stays 1.
    const Case cases[] = {
        {Weights({0, 0, 0, 0}, {1, 0, 0, 0}), 0, 0},
        {Weights({5, 0, 0, 0}, {1, 0, 0, 0}), 1, 1},
        {Weights({4, 7, 0, 0}, {0.5f, 0.5f, 0, 0}), 2, 2},
        {Weights({1, 2, 3, 4}, {0.25f, 0.25f, 0.25f, 0.25f}), 2, 4},
        {Weights({1, 0, 9, 0}, {1, 0, 0, 0}), 2, 1}, // a stray index without weight
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetSkinningInfluenceClass(c.w), c.influenceClass);
        EXPECT_EQ(GetSkinningInfluenceCount(c.w), c.count);
    }
}

TEST_F(SkinningLayersTest, StoredFormsRoundTrip)
{
    for (u32 mode : {0u, 1u})
    {
        SCOPED_TRACE(mode);
        qCSkinning8VertexLayer layer;
        layer.SetName("skinning"_qs);
        layer.m_eStorage = mode;
        // Element 1 is never filled, so an element without any weight has to survive the round
        // trip too.
        layer.SetCount(3);
        layer.m_vData[0] = Weights({4, 7, 0, 0}, {0.5f, 0.5f, 0, 0});
        layer.m_vData[2] = Weights({1, 2, 3, 4}, {0.1f, 0.2f, 0.3f, 0.4f});
        const std::string text = SaveAsText(layer);
        // Mode 0 carries the element vector twice; a compact layer carries its block then the vector.
        size_t blocks = 0;
        // "LEN 60" marks one stored vector: 3 elements of 20 bytes.
        for (size_t at = text.find("LEN 60"); at != std::string::npos; at = text.find("LEN 60", at + 1))
            ++blocks;
        EXPECT_EQ(blocks, mode == 0 ? 2u : 1u);
        if (mode == 1)
        {
            // The weight 0.5 in its encoded form, which shows that the compact block was written.
            EXPECT_NE(text.find("u16Weight=32767"), std::string::npos) << text;
        }
        qCSkinning8VertexLayer back;
        ASSERT_TRUE(LoadFromText(back, text));
        EXPECT_EQ(back.m_eStorage, mode);
        ASSERT_EQ(back.GetCount(), 3u);
        // Weights such as 0.1 do not survive 16-bit encoding exactly, so equal bytes mean the
        // floats were taken from the stored vector, in compact mode too.
        EXPECT_EQ(std::memcmp(back.GetData(), layer.GetData(), 60), 0);
        qCSkinning8VertexLayer binary;
        ASSERT_TRUE(BinaryRoundTrip(layer, binary));
        EXPECT_EQ(std::memcmp(binary.GetData(), layer.GetData(), 60), 0);
    }
    qCSkinning16VertexLayer wide;
    wide.SetName("skinning"_qs);
    wide.SetCount(1);
    // 60000 needs the full 16 bits; cut to 8 it would come back as 96.
    wide.m_vData[0].m_auBones[3] = 60000;
    wide.m_vData[0].m_afWeights[3] = 1.0f;
    qCSkinning16VertexLayer wideBack;
    ASSERT_TRUE(BinaryRoundTrip(wide, wideBack));
    EXPECT_EQ(wideBack.m_vData[0].m_auBones[3], 60000u);

    // The class's earlier name loads into it.
    qCSkinning8VertexLayer legacy;
    legacy.SetCount(1);
    legacy.m_vData[0] = Weights({3, 0, 0, 0}, {1, 0, 0, 0});
    // Only the class name in the text changes; version and content stay those of the current
    // class.
    const std::string renamed = Replaced(SaveAsText(legacy), "qCSkinning8VertexLayer", "qCSkinningVertexLayer");
    qCSkinning8VertexLayer fromLegacy;
    ASSERT_TRUE(LoadFromText(fromLegacy, renamed)) << renamed;
    EXPECT_EQ(fromLegacy.m_vData[0].m_auBones[0], 3u);
}

// A layer of minor version 0 holds its name and the legacy vector twice; the second is kept.
TEST_F(SkinningLayersTest, AMinorZeroLayerReadsTwoLegacyVectorsAndKeepsTheLast)
{
    qCSkinning8VertexLayer layer;
    layer.SetName("skinning"_qs);
    std::string text = SaveAsText(layer);
    // The layer is empty, so the stretch from this line to the closing brace can be swapped for
    // the legacy vectors while the name before it stays.
    const std::size_t from = text.find("uc|(null)=0");
    const std::size_t to = text.find("}", from);
    ASSERT_NE(from, std::string::npos) << text;
    ASSERT_NE(to, std::string::npos);
    // The legacy form alternates bone and weight, whereas the element in memory holds its four
    // indices first and then its weights. Four pairs make one element.
    const auto pair = [](int bone, const char* weight) {
        return "uc|(null)=" + std::to_string(bone) + "\nf|(null)=" + weight + "\n";
    };
    // The two vectors differ in length and in bones, so the result shows which one was kept: one
    // element on bone 9, or two on bones 3, 5 and 1.
    const std::string first = "u|Vector.Length=1\n" + pair(9, "1") + pair(0, "0") + pair(0, "0") + pair(0, "0");
    const std::string second = "u|Vector.Length=2\n" + pair(3, "0.25") + pair(5, "0.75") + pair(0, "0") +
                               pair(0, "0") + pair(1, "1") + pair(0, "0") + pair(0, "0") + pair(0, "0");
    text.replace(from, to - from, first + second);
    // The number in brackets is the type id in decimal: 222265247 is the 0x0D3F7F9F checked above.
    text = Replaced(text, "qCSkinning8VertexLayer[222265247](1.2)", "qCSkinning8VertexLayer[222265247](1.0)");
    // Makes sure the version was really changed; otherwise the text would still be read as 1.2.
    ASSERT_NE(text.find("(1.0)<"), std::string::npos) << text;
    qCSkinning8VertexLayer loaded;
    ASSERT_TRUE(LoadFromText(loaded, text)) << text;
    EXPECT_STREQ(loaded.GetName().CStr(), "skinning");
    ASSERT_EQ(loaded.GetCount(), 2u);
    EXPECT_EQ(loaded.m_vData[0].m_auBones[0], 3u);
    EXPECT_EQ(loaded.m_vData[0].m_afWeights[0], 0.25f);
    EXPECT_EQ(loaded.m_vData[0].m_auBones[1], 5u);
    EXPECT_EQ(loaded.m_vData[0].m_afWeights[1], 0.75f);
    EXPECT_EQ(loaded.m_vData[1].m_auBones[0], 1u);
    EXPECT_EQ(loaded.m_vData[1].m_afWeights[0], 1.0f);
}

TEST_F(SkinningLayersTest, InfluenceCountAboveFourIsRefused)
{
    qCSkinning8VertexLayer layer;
    layer.SetName("bad"_qs);
    // The compact form is needed here because it stores an influence count for the element.
    layer.m_eStorage = 1;
    layer.SetCount(1);
    layer.m_vData[0] = Weights({4, 7, 0, 0}, {0.5f, 0.5f, 0, 0});
    std::string text = SaveAsText(layer);
    // The element's count line follows the layer class byte 2.
    const std::string from = "uc|(null)=2\nuc|(null)=2";
    ASSERT_NE(text.find(from), std::string::npos) << text;
    // Raises the count from 2 to 9 and leaves the rest of the text alone, so the count is the one
    // thing to object to.
    text = Replaced(text, from, "uc|(null)=2\nuc|(null)=9");
    // Has to exist before the load to catch what the load logs.
    CLogCapture log;
    qCSkinning8VertexLayer back;
    // An element has four slots, so nine influences cannot fit. The load fails as a whole, and the
    // message names both layer and count so the bad data can be found.
    EXPECT_FALSE(LoadFromText(back, text));
    EXPECT_TRUE(log.Contains({"'bad'", "9 influences"}));
}
