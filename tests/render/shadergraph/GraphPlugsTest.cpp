/*
 * Checks the plug classes themselves and how a pixel graph stores and creates them. The first test
 * goes through the type name, default-value code and colour of each plug class; the next writes a
 * graph as text and as binary and reads both back. Two tests make inputs from a shader parameter
 * set, where reflection data on the parameter class picks the plug class. The last two edit saved
 * text to see who owns and frees the plugs after a read.
 */
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/PixelShaderFxGraph.h"

#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"
#include "render/ShaderParamSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class GraphPlugsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// GetDefaultValueCode writes into a string passed to it; this turns the result into a std::string
// so that a mismatch compares by content and prints readably.
std::string Code(const qI2dGraphPlug& plug)
{
    qCTString<qChar> out;
    plug.GetDefaultValueCode(out);
    return out.CStr();
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

TEST_F(GraphPlugsTest, EachPlugNamesItsTypeDefaultAndColour)
{
    // Owns its plug, so the table can hold different plug classes through their base and frees
    // them when the test ends.
    struct qSCase
    {
        std::unique_ptr<qI2dGraphPlug> m_pPlug;
        const char* m_pType;
        const char* m_pCode;
        qCColor m_cColor;
    };
    // Made ahead of the table because its default has to be changed first. The sign must come out
    // as a plain -3.
    auto negative = std::make_unique<qC2dGraphPlugInt>();
    negative->m_tDefaultValue = -3;
    // The defaults are not all zero: a colour starts as opaque white and a matrix as the identity.
    // Floats are written with six decimals. Bool and int share one colour, so the colour does not
    // identify the type.
    qSCase cases[] = {
        {std::make_unique<qC2dGraphPlugBool>(), "bool", "false", {0.5f, 0.0f, 0.5f, 1.0f}},
        {std::make_unique<qC2dGraphPlugInt>(), "int", "0", {0.5f, 0.0f, 0.5f, 1.0f}},
        {std::move(negative), "int", "-3", {0.5f, 0.0f, 0.5f, 1.0f}},
        {std::make_unique<qC2dGraphPlugFloat>(), "float", "0.000000", {0.0f, 0.0f, 0.5f, 1.0f}},
        {std::make_unique<qC2dGraphPlugFloat2>(), "float2", "float2(0.000000, 0.000000)", {0.0f, 0.5f, 0.0f, 1.0f}},
        {std::make_unique<qC2dGraphPlugFloat3>(), "float3", "float3(0.000000, 0.000000, 0.000000)",
         {0.25f, 0.25f, 0.25f, 1.0f}},
        {std::make_unique<qC2dGraphPlugColor>(), "float4", "float4(1.000000, 1.000000, 1.000000, 1.000000)",
         {0.5f, 0.0f, 0.0f, 1.0f}},
        {std::make_unique<qC2dGraphPlugMatrix4>(), "float4x4",
         "float4x4(float4(1.000000, 0.000000, 0.000000, 0.000000), float4(0.000000, 1.000000, 0.000000, 0.000000), "
         "float4(0.000000, 0.000000, 1.000000, 0.000000), float4(0.000000, 0.000000, 0.000000, 1.000000))",
         {0.0f, 1.0f, 1.0f, 1.0f}},
        {std::make_unique<qCShaderGraphPlugTexture>(), "sampler2D", "sampler2D()", {0.34f, 0.16f, 0.0f, 1.0f}},
        {std::make_unique<qCShaderGraphPlugShadowTexture>(), "sampler2DShadow", "sampler2DShadow()",
         {0.0f, 0.0f, 0.0f, 1.0f}},
        {std::make_unique<qCShaderGraphPlugCubeMapTexture>(), "samplerCube", "samplerCube()", {1.0f, 0.6f, 0.0f, 1.0f}},
    };
    for (const qSCase& c : cases)
    {
        EXPECT_STREQ(c.m_pPlug->GetTypeName(), c.m_pType);
        EXPECT_EQ(Code(*c.m_pPlug), c.m_pCode);
        EXPECT_EQ(c.m_pPlug->GetColor(), c.m_cColor) << c.m_pType;
        // Value plugs show their default; texture plugs have none.
        const auto* meta = static_cast<const qCMetaClass*>(c.m_pPlug->GetMetaClass());
        const qIMetaMember* value = meta->FindMemberByName(EMetaMemberList::Attributes, "m_tDefaultValue"_qs, false);
        // True when the type name starts with "sampler", which holds for the three texture plugs
        // in the table.
        const bool texture = std::string(c.m_pType).rfind("sampler", 0) == 0;
        // Checks both directions at once: a value plug without the attribute fails, and so does a
        // texture plug that has it.
        ASSERT_EQ(value == nullptr, texture) << c.m_pType;
        if (value)
        {
            EXPECT_STREQ(value->GetLabel().CStr(), "Default value");
        }
    }
}

TEST_F(GraphPlugsTest, APixelGraphKeepsItsInputsThroughBothFormats)
{
    qCPixelShaderFxGraph graph;
    graph.AddInputPlug<qC2dGraphPlugColor>("u_color"_qs)->m_tDefaultValue = qCColor(0.5f, 0.25f, 1.0f, 0.75f);
    graph.AddInputPlug<qC2dGraphPlugInt>("u_count"_qs)->m_tDefaultValue = -3;
    auto* frame = graph.AddInputPlug<qC2dGraphPlugMatrix4>("u_frame"_qs);
    // An element off the diagonal, which is 0 in the default identity, so the 2 found after
    // reading must come from the file.
    frame->m_tDefaultValue.m_af[3][1] = 2.0f;
    frame->m_sComment = "Frame"_qs;
    graph.AddInputPlug<qCShaderGraphPlugCubeMapTexture>("u_sky"_qs);
    graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    graph.m_vStoredValues.Append(42);

    const std::string text = SaveAsText(graph);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Count(text, "value[]"), 16u);
    qCPixelShaderFxGraph fromText;
    ASSERT_TRUE(LoadFromText(fromText, text));
    qCPixelShaderFxGraph fromBinary;
    ASSERT_TRUE(BinaryRoundTrip(graph, fromBinary));
    // Both formats have to give the same graph, so one set of checks serves the two results.
    for (const qCPixelShaderFxGraph* read : {&fromText, &fromBinary})
    {
        ASSERT_EQ(read->GetInputs().GetCount(), 4u);
        ASSERT_EQ(read->GetOutputs().GetCount(), 1u);
        EXPECT_EQ(read->GetGeneratorVersion(), 4u);
        ASSERT_EQ(read->m_vStoredValues.GetCount(), 1u);
        EXPECT_EQ(read->m_vStoredValues[0], 42u);
        const auto* colour = dynamic_cast<const qC2dGraphPlugColor*>(read->GetInputs()[0]);
        ASSERT_NE(colour, nullptr);
        EXPECT_STREQ(colour->m_sName.CStr(), "u_color");
        EXPECT_EQ(colour->m_tDefaultValue, qCColor(0.5f, 0.25f, 1.0f, 0.75f));
        // The plug must belong to the graph that was read, not to the one that was saved.
        EXPECT_EQ(colour->m_pOwner, read);
        EXPECT_EQ(static_cast<const qC2dGraphPlugInt*>(read->GetInputs()[1])->m_tDefaultValue, -3);
        const auto* readFrame = dynamic_cast<const qC2dGraphPlugMatrix4*>(read->GetInputs()[2]);
        ASSERT_NE(readFrame, nullptr);
        EXPECT_EQ(readFrame->m_tDefaultValue.m_af[3][1], 2.0f);
        EXPECT_STREQ(readFrame->m_sComment.CStr(), "Frame");
        EXPECT_NE(dynamic_cast<const qCShaderGraphPlugCubeMapTexture*>(read->GetInputs()[3]), nullptr);
    }

    // A graph written before 1.1 has no generator version and no stored values.
    const std::string old = Replaced(Replaced(text, "](1.4)", "](1.0)"), "u|=4\n", "");
    qCPixelShaderFxGraph oldGraph;
    // The edits go together: the version is set back to 1.0 and the generator line and the
    // stored-values vector, with its single entry 42, are taken out. A field left in would be read
    // as whatever comes next.
    ASSERT_TRUE(LoadFromText(oldGraph, Replaced(old, "u|Vector.Length=1\nu|Vector[0]=42\n", ""))) << old;
    // The field stays 0 when the file has no generator version, and the getter reports 4 in its
    // place. Code that needs the effective version has to use the getter.
    EXPECT_EQ(oldGraph.m_uGeneratorVersion, 0u);
    EXPECT_EQ(oldGraph.GetGeneratorVersion(), 4u);
    EXPECT_TRUE(oldGraph.m_vStoredValues.IsEmpty());
    EXPECT_EQ(oldGraph.GetInputs().GetCount(), 4u);
}

TEST_F(GraphPlugsTest, ParameterInputsAreMadeOnceWithTheComment)
{
    qCShaderParamSet set;
    set.AddVec4Param(qCHashId("u_color"_qs));
    set.AddTextureParam(qCHashId("u_diffuse"_qs));
    // Of the three parameters, u_color already has an input, u_diffuse gets a new one and the
    // float array gets none, as its class names no plug class. That makes the two inputs expected
    // below.
    set.AddFloatArrayParam(qCHashId("u_weights"_qs), 2);
    qCPixelShaderFxGraph graph;
    graph.AddInputPlug<qC2dGraphPlugColor>("u_color"_qs);
    graph.AddParameterInputs(set, "Material"_qs);
    ASSERT_EQ(graph.GetInputs().GetCount(), 2u);
    // The existing input is kept and takes the comment, instead of being added a second time.
    EXPECT_STREQ(graph.GetInputs()[0]->m_sComment.CStr(), "Material");
    EXPECT_NE(dynamic_cast<const qCShaderGraphPlugTexture*>(graph.GetInputs()[1]), nullptr);
    EXPECT_STREQ(graph.GetInputs()[1]->m_sName.CStr(), "u_diffuse");
    EXPECT_EQ(graph.GetInputs()[1]->m_pOwner, &graph);
}

// The plug class comes from the parameter class's reflection: the named kinds carry theirs, and a
// class that names one later gets inputs of it.
TEST_F(GraphPlugsTest, ParameterInputsTakeThePlugClassTheParameterClassNames)
{
    // The lookup returns a pointer to the stored value, itself a class pointer, hence the null
    // check and then one dereference to compare.
    const qIMetaClass* const* floatPlug =
        qCFloatShaderParam::GetStaticMetaClass()->FindUserDataValue<const qIMetaClass*>(34512);
    ASSERT_NE(floatPlug, nullptr);
    EXPECT_EQ(*floatPlug, qC2dGraphPlugFloat::GetStaticMetaClass());

    qIMetaClass* arrays = qCFloatArrayShaderParam::GetStaticMetaClass();
    // Changes the reflection data of the class itself, which outlives this test. While it is set,
    // float arrays get float2 inputs.
    arrays->SetUserData<const qIMetaClass*>(34512, qC2dGraphPlugFloat2::GetStaticMetaClass());
    qCShaderParamSet set;
    set.AddFloatArrayParam(qCHashId("u_weights"_qs), 2);
    set.AddMatrix4Param(qCHashId("u_world"_qs));
    qCPixelShaderFxGraph graph;
    graph.AddParameterInputs(set, "Material"_qs);
    // Removed before the ASSERT lines, because a failing one leaves the test at once. An entry
    // left behind would give the float array an input in other tests, such as the one above that
    // expects two.
    EXPECT_TRUE(arrays->RemoveUserData(34512));
    ASSERT_EQ(graph.GetInputs().GetCount(), 2u);
    EXPECT_NE(dynamic_cast<const qC2dGraphPlugFloat2*>(graph.GetInputs()[0]), nullptr);
    EXPECT_STREQ(graph.GetInputs()[0]->m_sName.CStr(), "u_weights");
    EXPECT_NE(dynamic_cast<const qC2dGraphPlugMatrix4*>(graph.GetInputs()[1]), nullptr);
}

// A read that fails after listing one plug twice frees that plug once.
TEST_F(GraphPlugsTest, AFailedReadListingAPlugTwiceFreesItOnce)
{
    qCPixelShaderFxGraph graph;
    graph.AddInputPlug<qC2dGraphPlugFloat>("u_a"_qs);
    graph.AddInputPlug<qC2dGraphPlugBool>("u_b"_qs);
    const std::string text = SaveAsText(graph);
    // The input list names its first plug twice, then the output list cannot be read.
    const size_t inputs = text.find("u|Vector.Length=2\n");
    ASSERT_NE(inputs, std::string::npos) << text;
    // All the searches start at the input list's length line, so they cannot hit an earlier vector
    // in the text.
    const size_t first = text.find("Vector[0]=&", inputs);
    const size_t second = text.find("Vector[1]=&", inputs);
    const size_t outputs = text.find("u|Vector.Length=0\n", inputs);
    ASSERT_TRUE(first != std::string::npos && second != std::string::npos && outputs != std::string::npos);
    // "Vector[0]=&" is 11 characters long, so the reference starts 11 after the match and runs up
    // to the line's end.
    const std::string firstRef = text.substr(first + 11, text.find('\n', first) - first - 11);
    // Keeps the text up to the second entry, writes that entry with the first plug's reference,
    // then gives the output list the length x, which is not a number. The 18 skips the old line
    // u|Vector.Length=0 with its line break.
    const std::string broken = text.substr(0, second) + "Vector[1]=&" + firstRef + "\nu|Vector.Length=x\n" +
                               text.substr(outputs + 18);
    ASSERT_NE(broken, text);
    qCPixelShaderFxGraph read;
    // The expectation covers only the failed read; a plug freed twice would show as a crash or a
    // heap error during the load or when read is destroyed.
    EXPECT_FALSE(LoadFromText(read, broken));
}

// The node that lists a plug owns it, whatever owner the file names.
TEST_F(GraphPlugsTest, TheListingNodeOwnsItsPlugs)
{
    qCPixelShaderFxGraph graph;
    graph.AddInputPlug<qC2dGraphPlugFloat>("u_a"_qs);
    const std::string text = SaveAsText(graph);
    const std::string orphan = Replaced(text, "=MAIN\n", "=NULL\n");
    // Guards the test itself: if the pattern no longer occurred in the saved text, nothing would
    // be replaced and the check below would prove nothing.
    ASSERT_NE(orphan, text);
    qCPixelShaderFxGraph read;
    ASSERT_TRUE(LoadFromText(read, orphan));
    ASSERT_EQ(read.GetInputs().GetCount(), 1u);
    // The file now names no owner, so this pointer can only have been set by the graph while it
    // read its input list.
    EXPECT_EQ(read.GetInputs()[0]->m_pOwner, &read);
}
