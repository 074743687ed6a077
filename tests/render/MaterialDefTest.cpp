/*
 * Exercises the material definition, an editable description of a material's parameters, render
 * states and passes. `SetMaterial` brings values from a material into the definition, while
 * `StoreToMaterial` and edits of its parameters or passes carry them back. The first tests drive
 * this with materials made in memory, the next ones load and save definitions, and the folder
 * fixture adds shader files so that parameters come from a graph or from a shader variant. The
 * pipeline's pass list is a global source, installed only for the scope that needs it.
 */
#include "render/MaterialDef.h"

#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// The order matters: a definition lists its passes in the order of these ids, so the tests expect
// 77 at index 1.
void TwoPipelinePasses(qCTVector<i32>& out)
{
    out.Append(0x140BEF78);
    out.Append(77);
}

// Installs a main pipeline with two material passes for the scope.
struct qSPipelineScope
{
    // The source is global state. Resetting it in the destructor makes sure that a test that
    // returns early on a failed assertion does not leave its pipeline to the next one.
    qSPipelineScope() { SetMainPipelineMaterialPassSource(&TwoPipelinePasses); }
    ~qSPipelineScope() { SetMainPipelineMaterialPassSource(nullptr); }
};

class MaterialDefTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Runs after the test body's locals are gone, so the materials they held can be purged by now.
    void TearDown() override { PurgeUnusedResources(); }
};

// Gives "name:kind" for each parameter, in list order and separated by spaces. One string
// comparison then covers names, kinds, order and count together.
std::string KindsOf(const qCMaterialDefParamList& list)
{
    std::string out;
    for (const qCMaterialDefParam* param : list.m_vpParams)
    {
        if (!out.empty())
            out += ' ';
        out += std::string(param->m_sName.CStr()) + ":" + param->GetMetaClass()->GetName().GetData();
    }
    return out;
}

// A text file holding one definition of class version 1.minor, with an Int parameter and, from
// minor 17, one pass.
std::string DefinitionText(u32 minor)
{
    // Only the version of `Class0` varies. The parameter is written first as a separate object,
    // holding name, label, option flag and value; the definition's list refers to it by index.
    std::string t = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=6\n*Class0=qCMaterialDef[68047478](1." +
                    std::to_string(minor) +
                    ")<[1941868]\n*Class1=qCMaterialDefParamList[210615467](1.0)<[1941868]\n"
                    "*Class2=qISerializable[1941868](1.0)\n*Class3=qCMaterialDefParamInt[285419406](1.0)<[68684762]\n"
                    "*Class4=qCMaterialDefRenderPass[336321120](1.0)<[1941868]\n"
                    "*Class5=qCMaterialDefParam[68684762](1.0)<[1941868]\n*Objects=1\n*SingleObject0=C3\n"
                    "SingleObject0=C3\n{\ns|=u_count\ns|=Count\nb|=1\ni|=-4\n}\nObject=C0\n{\n";
    // Each value carries a type letter but no field name. The order of the calls below is thus the
    // order in which the loader meets the fields, and must not change.
    const auto line = [&t](const char* kind, const std::string& value) { t += std::string(kind) + "|=" + value + "\n"; };
    const auto flag = [&line](bool value) { line("b", value ? "1" : "0"); };
    // Two strings that only files up to 1.13 hold. They stand first, so a loader that did not skip
    // them would misread everything after.
    if (minor <= 13)
    {
        line("s", "Old");
        line("s", "Ref");
    }
    // The embedded parameter list: a vector of one element that points to object 0, the Int
    // parameter above.
    t += "=C1\n{\nu|Vector.Length=1\nVector[0]=&0\n}\n";
    if (minor <= 2)
        line("s", "Dropped");
    // From here on the live fields get values unlike those of a new definition, so a field the
    // loader does not read shows up in the checks.
    if (minor >= 2)
        flag(true);
    if (minor >= 3)
    {
        line("s", "shaders");
        line("s", "u_Lit.px.ot");
    }
    if (minor >= 4)
    {
        // These become `m_uPassModeB` = 0 and `m_uPassModeC` = 1, while a file without them leaves
        // both at 2.
        line("u", "0");
        line("u", "1");
    }
    // A retired flag. At minor 5 it stands alone, so a loader that took it for the next one would
    // set `m_bCullNone` a version too early.
    if (minor >= 5 && minor <= 15)
        flag(true);
    // Read into `m_bCullNone`.
    if (minor >= 6)
        flag(true);
    if (minor >= 7 && minor <= 16)
        line("s", "Dropped");
    // `m_uPassModeA` was stored as a flag from 1.8 to 1.11, where true becomes 1, and as a number
    // from 1.12 on, here 0. Older files leave it at 2.
    if (minor >= 8 && minor <= 11)
        flag(true);
    else if (minor >= 12)
        line("u", "0");
    // Two retired numbers, present from 1.9 to 1.15 only.
    if (minor >= 9 && minor <= 15)
    {
        line("i", "5");
        line("i", "6");
    }
    // Read into `m_bFullVertexInputs`, which is true without it.
    if (minor >= 10)
        flag(false);
    // Read into `m_bWireframe`.
    if (minor >= 11)
        flag(true);
    // Read into `m_bFog`, which is true without it.
    if (minor >= 12)
        flag(false);
    // `m_bCullFront` and then `m_bCullBack`: the pair turns round the state of a new definition,
    // which culls the back.
    if (minor >= 13)
    {
        flag(true);
        flag(false);
    }
    // Read into `m_bInstancing`. Minors 14, 16 and 18 bring no new line here; 14 and 16 only end
    // older fields.
    if (minor >= 15)
        flag(false);
    if (minor >= 17)
        t += "u|Vector.Length=1\n=C4\n{\ni|=31\nb|=1\ni|=32\n}\n";
    return t + "}\n";
}
} // namespace

TEST_F(MaterialDefTest, ParametersFromAShaderSetFollowTheNamesAndKinds)
{
    qCShaderParamSet set;
    // The set mixes the cases that count: a name without "u_", a name used twice, a value never
    // set, and kinds that yield no parameter.
    set.AddFloatParam(qCHashId("u_gloss"_qs))->SetValue(2.0f);
    set.AddFloatParam(qCHashId("time"_qs))->SetValue(3.0f);
    set.AddVec2Param(qCHashId("u_gloss"_qs))->SetValue(qCVec2(1.0f, 2.0f));
    set.AddIntParam(qCHashId("u_count"_qs))->SetValue(4);
    // With no value to copy, the colour falls back to white, as checked below.
    set.AddVec4Param(qCHashId("u_tint"_qs)); // never given a value
    set.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(0.1f, 0.2f, 0.3f, 0.4f));
    set.AddBoolParam(qCHashId("u_on"_qs))->SetValue(true);
    set.AddVec3Param(qCHashId("u_dir"_qs))->SetValue(qCVec3(1.0f, 0.0f, 0.0f));
    set.AddMatrix4Param(qCHashId("u_frame"_qs));
    set.AddTextureParam(qCHashId("u_diffuse"_qs));
    set.AddCubeMapTextureParam(qCHashId("u_sky"_qs));
    set.AddFloatArrayParam(qCHashId("u_weights"_qs), 4);

    qCMaterialDefParamList list;
    list.BuildFromShaderParams(set, false);
    // Eight of the twelve entries remain. `time` lacks the "u_" prefix, the second `u_gloss` loses
    // to the first, and neither the Int nor the float array gives a parameter. A Vec4 becomes a
    // colour.
    EXPECT_EQ(KindsOf(list), "u_gloss:qCMaterialDefParamFloat u_tint:qCMaterialDefParamColor "
                             "u_color:qCMaterialDefParamColor u_on:qCMaterialDefParamBool "
                             "u_dir:qCMaterialDefParamFloat3 u_frame:qCMaterialDefParamMatrix4 "
                             "u_diffuse:qCMaterialDefParamTexture u_sky:qCMaterialDefParamCubeMapTexture");
    // The static casts here rest on the kinds compared just above.
    EXPECT_EQ(static_cast<qCMaterialDefParamFloat*>(list.FindParam("u_gloss"_qs))->m_tValue, 2.0f);
    EXPECT_EQ(static_cast<qCMaterialDefParamColor*>(list.FindParam("u_tint"_qs))->m_tValue,
              qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(static_cast<qCMaterialDefParamColor*>(list.FindParam("u_color"_qs))->m_tValue,
              qCVec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(static_cast<qCMaterialDefParamBool*>(list.FindParam("u_on"_qs))->m_tValue);
    // A name must match in full; the beginning of one finds nothing.
    EXPECT_EQ(list.FindParam("u_glos"_qs), nullptr);
    // Edits climb through this link, so the list has to set it on every parameter it makes.
    for (const qCMaterialDefParam* param : list.m_vpParams)
        EXPECT_EQ(param->m_pOwner, &list);

    // With true as the second argument, names without the "u_" prefix are taken too: the eight
    // from before plus `time` make nine.
    list.BuildFromShaderParams(set, true);
    ASSERT_NE(list.FindParam("time"_qs), nullptr);
    EXPECT_EQ(list.m_vpParams.GetCount(), 9u);
}

TEST_F(MaterialDefTest, StoringWritesEveryStateAndKeepsIntOutOfTheMaterial)
{
    struct qSCase
    {
        // None wins over front, and front over back. With no flag set at all the mode is still 2,
        // the same as for back.
        bool m_bNone, m_bFront, m_bBack;
        u32 m_uCull;
    };
    const qSCase cases[] = {
        {false, false, true, 2}, {true, false, false, 0}, {false, true, false, 1},
        {true, true, false, 0},  {false, false, false, 2},
    };
    for (const qSCase& c : cases)
    {
        // A new definition for each case, so each material starts from cull mode 2.
        qCMaterialDef def;
        qCMaterialPtr material = def.GetMaterial();
        ASSERT_TRUE(material);
        def.m_bCullNone = c.m_bNone;
        def.m_bCullFront = c.m_bFront;
        def.m_bCullBack = c.m_bBack;
        def.StoreToMaterial();
        EXPECT_EQ(material->m_eCullMode, c.m_uCull) << c.m_bNone << c.m_bFront << c.m_bBack;
        // The bit marks a change, not a write: storing 2 over the initial 2 leaves it clear.
        EXPECT_EQ((material->m_uDirty & MaterialDirty_CullMode) != 0, c.m_uCull != 2);
    }

    qCMaterialDef def;
    qCMaterialPtr material = def.GetMaterial();
    // Set on the material alone. The definition does not hold this state, so storing must leave it
    // as it is, which is checked further down.
    material->m_eTransparency = MaterialTransparency_Blend;
    def.m_uPassModeB = 1;
    def.m_eShadowMode = MaterialShadow_Binary;
    def.m_fSpecExponentMul = 4.0f;
    def.m_auExtra[1] = 9;
    def.m_uPassModeA = 0;
    def.m_bWireframe = def.m_bAdditiveFog = def.m_bBinaryDiscard = true;
    def.m_bFog = def.m_bInstancing = def.m_bFullVertexInputs = false;
    def.m_vPasses.Resize(1);
    def.m_vPasses[0].m_iPassId = 5;
    // The link has to be there before `SetValue` below, as it is how the pass finds the definition
    // to store.
    def.m_vPasses[0].m_pOwner = &def;
    auto* count = new qCMaterialDefParamInt;
    count->m_sName = "u_count"_qs;
    def.m_oParamList.AppendParam(count);
    auto* gloss = new qCMaterialDefParamFloat;
    gloss->m_sName = "u_gloss"_qs;
    def.m_oParamList.AppendParam(gloss);

    // A pass edit climbs to the definition, which stores everything.
    def.m_vPasses[0].SetValue(6);
    // An exact comparison: the other states written by the same store leave no bit, and the cull
    // mode has not changed.
    EXPECT_EQ(material->m_uDirty, u32(MaterialDirty_PassModeB | MaterialDirty_ShadowMode));
    EXPECT_EQ(material->m_uPassModeB, 1u);
    EXPECT_EQ(material->m_eShadowMode, 1u);
    EXPECT_EQ(material->m_fSpecExponentMul, 4.0f);
    EXPECT_EQ(material->m_auExtra[1], 9u);
    EXPECT_EQ(material->m_uPassModeA, 0u);
    EXPECT_TRUE(material->m_bWireframe && material->m_bAdditiveFog && material->m_bBinaryDiscard);
    EXPECT_FALSE(material->m_bFog || material->m_bInstancing || material->m_bFullVertexInputs);
    EXPECT_EQ(material->m_eTransparency, u32(MaterialTransparency_Blend));
    ASSERT_EQ(material->m_vPasses.GetCount(), 1u);
    // The fields are enabled, id and value. The pass was never enabled, and the value is the 6
    // just set.
    EXPECT_EQ(material->m_vPasses[0], (qSMaterialPass{false, 5, 6}));
    // The store must not leave the material locked.
    EXPECT_FALSE(material->IsLocked());

    // A parameter edit reaches the material's set; the Int parameter never does.
    gloss->UiSetValue(0.0f);
    auto* float2 = new qCMaterialDefParamFloat2;
    float2->m_sName = "u_offset"_qs;
    def.m_oParamList.AppendParam(float2);
    // This parameter was added after the last store, so its own edit has to bring it into the
    // material's set.
    float2->UiSetValue(qCVec2(1.0f, 2.0f));
    // `u_gloss` and `u_offset`; the Int parameter is in the definition's list but not in this set.
    ASSERT_EQ(material->m_oParams.GetCount(), 2u);
    EXPECT_EQ(material->m_oParams.FindParam(qCHashId("u_count"_qs)), nullptr);
    // The dynamic cast checks the stored kind along with the name: it gives null for anything but
    // a Vec2.
    const auto* stored = dynamic_cast<const qCVec2ShaderParam*>(material->m_oParams.FindParam(qCHashId("u_offset"_qs)));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->IsSet());
    EXPECT_EQ(stored->GetValue(), qCVec2(1.0f, 2.0f));
}

TEST_F(MaterialDefTest, LoadingMirrorsTheMaterialAndMatchesThePipelinePasses)
{
    qCMaterialPtr material = CreateDynamicMaterial();
    material->m_eCullMode = 1;
    material->m_uPassModeC = 0;
    material->m_fSpecIntensityMul = 0.5f;
    material->m_bFog = false;
    material->m_bAdditiveFog = true;
    // None of the three ids is known to the pipeline used further down. That shows passes are
    // matched by position and not by id.
    material->m_vPasses.Append(qSMaterialPass{true, 1, 2});
    material->m_vPasses.Append(qSMaterialPass{true, 3, 4});
    material->m_vPasses.Append(qSMaterialPass{true, 5, 6});
    material->m_oParams.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(0.5f, 0.5f, 0.5f, 1.0f));

    {
        // Without a pipeline the material's passes stay as they are.
        qCMaterialDef def;
        // Must run before the pipeline scope opens, since the passes are left alone only while no
        // pipeline is installed.
        def.SetMaterial(material.Get());
        EXPECT_EQ(def.m_vPasses.GetCount(), 3u);
        def.StoreToMaterial();
        EXPECT_EQ(material->m_vPasses.GetCount(), 3u);
        // Without a shader there is nothing to describe: the material's set follows the (empty) list.
        EXPECT_EQ(material->m_oParams.GetCount(), 0u);
    }

    qSPipelineScope pipeline;
    qCMaterialDef def;
    def.SetMaterial(material.Get());
    // Cull mode 1 spreads over three flags, of which only the front one is set.
    EXPECT_TRUE(def.m_bCullFront);
    EXPECT_FALSE(def.m_bCullNone || def.m_bCullBack);
    EXPECT_EQ(def.m_uPassModeC, 0u);
    EXPECT_EQ(def.m_fSpecIntensityMul, 0.5f);
    EXPECT_FALSE(def.m_bFog);
    EXPECT_TRUE(def.m_bAdditiveFog);
    // Two of the three passes remain, one for each pipeline pass; the third is dropped.
    ASSERT_EQ(def.m_vPasses.GetCount(), 2u);
    EXPECT_EQ(def.m_vPasses[0].m_iPassId, 0x140BEF78);
    EXPECT_EQ(def.m_vPasses[1].m_iPassId, 77);
    EXPECT_TRUE(def.m_vPasses[1].m_bEnabled);
    // The second pass takes the pipeline's id 77 but keeps the flag and the value 4 that the
    // material had at that position.
    EXPECT_EQ(def.m_vPasses[1].m_iValue, 4);
    EXPECT_EQ(def.m_vPasses[1].m_pOwner, &def);
}

// Every version from 1.0 to 1.18: each field comes from the form its version stored, retired
// fields are skipped, and files before 1.17 get one disabled pass per pipeline pass.
TEST_F(MaterialDefTest, EveryVersionReadsItsOwnFields)
{
    // Needed for files older than 1.17: they hold no passes, so the pipeline's list decides how
    // many the definition gets.
    qSPipelineScope pipeline;
    // Runs up to and including the current minor, so raising `kVersionMinor` brings the new
    // version into this test. `DefinitionText` then has to write that version's fields.
    for (u32 minor = 0; minor <= qCMaterialDef::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("minor " + std::to_string(minor));
        qCMaterialDef def;
        ASSERT_TRUE(LoadFromText(def, DefinitionText(minor)));
        ASSERT_EQ(def.m_oParamList.m_vpParams.GetCount(), 1u);
        const auto* count = dynamic_cast<const qCMaterialDefParamInt*>(def.m_oParamList.m_vpParams[0]);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->m_tValue, -4);
        EXPECT_STREQ(count->m_sLabel.CStr(), "Count");
        EXPECT_TRUE(count->m_bOption);
        // Loading has to restore the owner link, which is not part of the text.
        EXPECT_EQ(count->m_pOwner, &def.m_oParamList);
        EXPECT_EQ(def.m_bDefOption, minor >= 2);
        EXPECT_STREQ(def.m_oShader.GetName().CStr(), minor >= 3 ? "u_Lit.px.ot" : "");
        EXPECT_EQ(def.m_uPassModeB, minor >= 4 ? 0u : 2u);
        EXPECT_EQ(def.m_uPassModeC, minor >= 4 ? 1u : 2u);
        EXPECT_EQ(def.m_bCullNone, minor >= 6);
        // Three ranges: 2 when not stored, 1 from the flag of 1.8 to 1.11, 0 from the number after
        // that.
        EXPECT_EQ(def.m_uPassModeA, minor < 8 ? 2u : (minor <= 11 ? 1u : 0u));
        EXPECT_EQ(def.m_bFullVertexInputs, minor < 10);
        EXPECT_EQ(def.m_bWireframe, minor >= 11);
        EXPECT_EQ(def.m_bFog, minor < 12);
        EXPECT_EQ(def.m_bCullFront, minor >= 13);
        // Culling the back is the initial state, so it holds until 1.13 stores false.
        EXPECT_EQ(def.m_bCullBack, minor < 13);
        EXPECT_EQ(def.m_bInstancing, minor < 15);
        if (minor >= 17)
        {
            // The stored list is taken as it is, even though the pipeline has two passes and does
            // not know id 31.
            ASSERT_EQ(def.m_vPasses.GetCount(), 1u);
            EXPECT_EQ(def.m_vPasses[0].m_iPassId, 31);
            EXPECT_TRUE(def.m_vPasses[0].m_bEnabled);
            EXPECT_EQ(def.m_vPasses[0].m_iValue, 32);
        }
        else
        {
            ASSERT_EQ(def.m_vPasses.GetCount(), 2u);
            EXPECT_EQ(def.m_vPasses[1].m_iPassId, 77);
            // Passes made for an old file start disabled and with value 0.
            EXPECT_FALSE(def.m_vPasses[1].m_bEnabled);
            EXPECT_EQ(def.m_vPasses[1].m_iValue, 0);
        }
        // Holds both for passes read from the file and for those made from the pipeline.
        for (const qCMaterialDefRenderPass& pass : def.m_vPasses)
            EXPECT_EQ(pass.m_pOwner, &def);
    }
}

TEST_F(MaterialDefTest, RoundTripsThroughBothFormats)
{
    qCMaterialDef source;
    source.m_bDefOption = true;
    source.m_oShader.Set("shaders"_qs, "u_Unlit.px.ot"_qs);
    source.m_oShader.UpdateEmpty();
    // These states differ from those of a new definition, so a field that got lost on the way
    // would be noticed.
    source.m_uPassModeA = 1;
    source.m_bCullNone = source.m_bWireframe = true;
    source.m_bFog = source.m_bInstancing = false;
    source.m_vPasses.Resize(1);
    source.m_vPasses[0].m_iPassId = 9;
    source.m_vPasses[0].m_iValue = 10;
    // Not stored with the definition: they come from the material.
    source.m_fSpecExponentMul = 3.0f;
    source.m_eShadowMode = 1;
    auto* count = new qCMaterialDefParamInt;
    count->m_sName = "u_count"_qs;
    count->m_tValue = 7;
    source.m_oParamList.AppendParam(count);
    auto* frame = new qCMaterialDefParamMatrix4;
    frame->m_sName = "u_frame"_qs;
    // A single element away from the first row and off the diagonal, so a swap of rows and columns
    // would show.
    frame->m_tValue.m_af[3][0] = 5.0f;
    source.m_oParamList.AppendParam(frame);
    auto* diffuse = new qCMaterialDefParamTexture;
    diffuse->m_sName = "u_diffuse"_qs;
    diffuse->m_oValue = qCResourceRef("Textures"_qs, "Rock.png"_qs);
    source.m_oParamList.AppendParam(diffuse);

    const std::string text = SaveAsText(source);
    ASSERT_FALSE(text.empty());
    size_t values = 0;
    // Counts the elements written under "value[]": the 16 numbers of the one 4x4 matrix. The other
    // parameters add none.
    for (size_t at = text.find("value[]"); at != std::string::npos; at = text.find("value[]", at + 1))
        ++values;
    EXPECT_EQ(values, 16u);

    qCMaterialDef fromText;
    ASSERT_TRUE(LoadFromText(fromText, text));
    qCMaterialDef fromBinary;
    ASSERT_TRUE(BinaryRoundTrip(source, fromBinary));
    for (qCMaterialDef* def : {&fromText, &fromBinary})
    {
        EXPECT_TRUE(def->m_bDefOption);
        EXPECT_STREQ(def->m_oShader.GetName().CStr(), "u_Unlit.px.ot");
        EXPECT_EQ(def->m_uPassModeA, 1u);
        EXPECT_TRUE(def->m_bCullNone && def->m_bWireframe);
        EXPECT_FALSE(def->m_bFog || def->m_bInstancing);
        ASSERT_EQ(def->m_vPasses.GetCount(), 1u);
        EXPECT_EQ(def->m_vPasses[0].m_iValue, 10);
        // 1 and 0 are the values of a new definition; the 3 and 1 set on the source were not
        // written.
        EXPECT_EQ(def->m_fSpecExponentMul, 1.0f);
        EXPECT_EQ(def->m_eShadowMode, 0u);
        EXPECT_EQ(KindsOf(def->m_oParamList),
                  "u_count:qCMaterialDefParamInt u_frame:qCMaterialDefParamMatrix4 u_diffuse:qCMaterialDefParamTexture");
        EXPECT_EQ(static_cast<qCMaterialDefParamInt*>(def->m_oParamList.m_vpParams[0])->m_tValue, 7);
        EXPECT_EQ(static_cast<qCMaterialDefParamMatrix4*>(def->m_oParamList.m_vpParams[1])->m_tValue.m_af[3][0], 5.0f);
        EXPECT_STREQ(static_cast<qCMaterialDefParamTexture*>(def->m_oParamList.m_vpParams[2])->m_oValue.GetName().CStr(),
                     "Rock.png");
    }

    // A cut file fails, and what it had made is freed.
    for (size_t cut : {text.size() / 2, text.size() - 8})
    {
        // The cut at half stops early in the data. The cut eight characters from the end fails
        // only when nearly all of it has been read, so there is much more to free. The definition
        // itself is destroyed at the end of each pass.
        qCMaterialDef broken;
        EXPECT_FALSE(LoadFromText(broken, text.substr(0, cut)));
    }
}

// Shader files in a resource folder: a graph gives its "u_" inputs, a stub the shader's variant.
class MaterialDefFolderTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and the files have to be written before the database is
        // built, because it is built from the folders on disk.
        ResourceFolderTest::SetUp();
        qCPixelShaderFxGraph graph;
        graph.AddInputPlug<qC2dGraphPlugColor>("u_color"_qs)->m_sComment = "Tint"_qs;
        // The default of 0.25 differs from the 0.75 a test sets on the material, so it is clear
        // which of the two wins.
        auto* gloss = graph.AddInputPlug<qC2dGraphPlugFloat>("u_gloss"_qs);
        gloss->m_tDefaultValue = 0.25f;
        gloss->m_sComment = "Gloss"_qs;
        graph.AddInputPlug<qC2dGraphPlugFloat3>("u_dir"_qs)->m_sComment = "Direction"_qs;
        graph.AddInputPlug<qC2dGraphPlugInt>("u_count"_qs)->m_tDefaultValue = 3;
        // A shadow texture yields no parameter despite its "u_" name, and `inColor` below yields
        // none for lack of the prefix.
        graph.AddInputPlug<qCShaderGraphPlugShadowTexture>("u_shadow"_qs);
        graph.AddInputPlug<qCShaderGraphPlugTexture>("u_diffuse"_qs);
        graph.AddInputPlug<qC2dGraphPlugFloat>("inColor"_qs);
        // The same name again with another kind. The parameter stays a float, and only the comment
        // of this plug is used.
        graph.AddInputPlug<qC2dGraphPlugBool>("u_gloss"_qs)->m_sComment = "Second"_qs;
        Write("Root/shaders/u_Graph.px.ot", SaveAsText(graph));
        // A valid text file with no classes and no objects: the shader exists but offers no graph.
        Write("Root/shaders/u_Stub.px.ot", "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=0\n*Objects=0\n");
        // Left empty here; the saving test writes its file into it.
        MakeFolder("Root/Stone");
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
    }
    void TearDown() override
    {
        // Resources are unloaded while their folder still exists, in the reverse order of `SetUp`.
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
    std::string ReadText(const std::string& relative) const
    {
        // Opened as binary so that line ends arrive unchanged, which the saving test relies on
        // when it looks for "\r\n". A file that cannot be opened gives an empty string.
        std::ifstream in(m_sTemp + "/" + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(MaterialDefFolderTest, GraphInputsBecomeParametersWithTheirDefaults)
{
    qCMaterialPtr material = CreateDynamicMaterial();
    material->SetShaderRef(qCResourceRef("shaders"_qs, "u_Graph.px.ot"_qs));
    ASSERT_NE(material->UiGetShader(), nullptr);
    material->m_oParams.AddFloatParam(qCHashId("u_gloss"_qs))->SetValue(0.75f);
    // The shader has no such input, so this parameter must be gone from the material after
    // `SetMaterial`.
    material->m_oParams.AddFloatParam(qCHashId("u_other"_qs))->SetValue(1.0f);

    qCMaterialDef def;
    def.SetMaterial(material.Get());
    // Five of the eight plugs, in the order in which the graph declares them.
    EXPECT_EQ(KindsOf(def.m_oParamList), "u_color:qCMaterialDefParamColor u_gloss:qCMaterialDefParamFloat "
                                         "u_dir:qCMaterialDefParamFloat3 u_count:qCMaterialDefParamInt "
                                         "u_diffuse:qCMaterialDefParamTexture");
    const qCMaterialDefParamList& list = def.m_oParamList;
    EXPECT_STREQ(list.FindParam("u_color"_qs)->m_sLabel.CStr(), "Tint");
    // The plug does have a comment, yet the Float3 parameter's label stays empty.
    EXPECT_STREQ(list.FindParam("u_dir"_qs)->m_sLabel.CStr(), "");
    // The second plug of a name only gives its comment.
    EXPECT_STREQ(list.FindParam("u_gloss"_qs)->m_sLabel.CStr(), "Second");
    // The material's value wins over the plug's default.
    EXPECT_EQ(static_cast<qCMaterialDefParamFloat*>(list.FindParam("u_gloss"_qs))->m_tValue, 0.75f);
    // The material has no value for it, so the plug's default stands.
    EXPECT_EQ(static_cast<qCMaterialDefParamInt*>(list.FindParam("u_count"_qs))->m_tValue, 3);
    EXPECT_EQ(static_cast<qCMaterialDefParamColor*>(list.FindParam("u_color"_qs))->m_tValue,
              qCVec4(1.0f, 1.0f, 1.0f, 1.0f));

    // The material now holds exactly the definition's parameters, Int excepted.
    EXPECT_EQ(material->m_oParams.GetCount(), 4u);
    EXPECT_EQ(material->m_oParams.FindParam(qCHashId("u_other"_qs)), nullptr);
    EXPECT_EQ(material->m_oParams.FindParam(qCHashId("u_count"_qs)), nullptr);
    const auto* diffuse = dynamic_cast<const qCTextureShaderParam*>(material->m_oParams.FindParam(qCHashId("u_diffuse"_qs)));
    ASSERT_NE(diffuse, nullptr);
    // The parameter is there even though no texture was chosen for it.
    EXPECT_FALSE(diffuse->GetValue());
}

TEST_F(MaterialDefFolderTest, AShaderWithoutGraphGivesItsVariantParameters)
{
    // Starts before the shader is loaded, so a message about the stub from any later step is
    // caught.
    CLogCapture log;
    qCMaterialPtr material = CreateDynamicMaterial();
    material->SetShaderRef(qCResourceRef("shaders"_qs, "u_Stub.px.ot"_qs));
    qCShader* shader = material->UiGetShader();
    ASSERT_NE(shader, nullptr);
    u64 key = 0;
    // The key must name the variant that the definition will ask for, which depends on the
    // engine's current shadow quality. Parameters added to another variant would not be found.
    qShaderVariantKey::SetShadowQuality(key, GetEngineShadowQuality());
    const qCShaderVariantPtr* variant = shader->GetVariant(key, nullptr);
    ASSERT_TRUE(variant && *variant);
    (*variant)->m_oParams.AddVec4Param(qCHashId("u_color"_qs));
    (*variant)->m_oParams.AddMatrix4Param(qCHashId("modelViewProj"_qs));

    qCMaterialDef def;
    def.SetMaterial(material.Get());
    // `modelViewProj` lacks the "u_" prefix and is left out, as with any shader set.
    EXPECT_EQ(KindsOf(def.m_oParamList), "u_color:qCMaterialDefParamColor");
    EXPECT_EQ(log.Text().find("u_Stub"), std::string::npos) << log.Text();
}

TEST_F(MaterialDefFolderTest, SavingWritesTheMaterialAndAFailedSaveKeepsTheOldFile)
{
    qCMaterialDef def;
    def.m_bWireframe = true;
    def.m_uPassModeA = 1;
    auto* colour = new qCMaterialDefParamColor;
    colour->m_sName = "u_color"_qs;
    colour->m_tValue = qCVec4(0.0f, 0.5f, 1.0f, 1.0f);
    def.m_oParamList.AppendParam(colour);
    const qCResourceRef ref("Stone"_qs, "Saved.mat.ot"_qs);
    // No explicit store comes first: saving has to carry the definition's values into the material
    // by itself.
    ASSERT_TRUE(def.SaveToFile(ref));
    const std::string saved = ReadText("Root/Stone/Saved.mat.ot");
    // `rfind` with position 0 can match only at the very start, which makes this a prefix test.
    // The line ends are part of what is checked.
    EXPECT_EQ(saved.rfind("//QPROJECT qCTextSaver\r\n//V1.15\r\n//FLAGS=0\r\n", 0), 0u) << saved.substr(0, 80);
    // One object, the material, under the root name "Material".
    EXPECT_NE(saved.find("\r\nMaterial=C"), std::string::npos) << saved;

    // Read back as a plain material, since that is what the file holds, not a definition.
    qCMaterial reread;
    ASSERT_TRUE(LoadFromText(reread, saved));
    EXPECT_TRUE(reread.m_bWireframe);
    EXPECT_EQ(reread.m_uPassModeA, 1u);
    const auto* stored = dynamic_cast<const qCVec4ShaderParam*>(reread.m_oParams.FindParam(qCHashId("u_color"_qs)));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetValue(), qCVec4(0.0f, 0.5f, 1.0f, 1.0f));

    // A value the text form cannot hold fails the save midway: the old file stays whole.
    CLogCapture log;
    def.m_fSpecExponentMul = INFINITY;
    // The field was assigned directly, which notifies nobody, so the infinity is brought to the
    // material by hand.
    def.StoreToMaterial();
    EXPECT_FALSE(def.SaveToFile(ref));
    // Compares the whole content: a save that wrote straight into the target would have cut or
    // changed it by the time it failed.
    EXPECT_EQ(ReadText("Root/Stone/Saved.mat.ot"), saved);
    // A folder that the database does not know makes the save fail as well.
    EXPECT_FALSE(def.SaveToFile(qCResourceRef("NoFolder\\Deeper"_qs, "X.mat.ot"_qs)));
}

// The sample shaders carry their "u_" inputs as graphs: a sample material's definition offers them
// with the material's values.
TEST_F(MaterialDefTest, SampleMaterialsOfferTheirShaderInputs)
{
    ASSERT_TRUE(OpenSampleResourceDatabase());
    RegisterLibraries();
    {
        // The inner block ends the material pointer and the definition before the resources are
        // unloaded and the database is closed.
        CLogCapture log;
        qCMaterialPtr lit;
        GetMaterial(qCResourceRef("Materials"_qs, "Lit.mat.ot"_qs), lit);
        ASSERT_TRUE(lit);
        // A material that could not be found may still come back as a non-null object, so this is
        // checked separately.
        ASSERT_FALSE(lit->IsMissing());
        qCMaterialDef def;
        def.SetMaterial(lit.Get());
        // The order is that of the shader's inputs, here with the texture first.
        EXPECT_EQ(KindsOf(def.m_oParamList), "u_diffuse:qCMaterialDefParamTexture u_color:qCMaterialDefParamColor");
        const auto* diffuse = static_cast<qCMaterialDefParamTexture*>(def.m_oParamList.FindParam("u_diffuse"_qs));
        EXPECT_STREQ(diffuse->m_oValue.GetName().CStr(), "Rock_ALB.png");
        const auto* texture = dynamic_cast<const qCTextureShaderParam*>(lit->m_oParams.FindParam(qCHashId("u_diffuse"_qs)));
        ASSERT_NE(texture, nullptr);
        // Storing back into the material must not have cost it the texture it was loaded with.
        EXPECT_TRUE(texture->GetValue());
        EXPECT_FALSE(log.Contains("u_Lit")) << log.Text();
    }
    UnloadAllResources();
    CloseResourceDatabase();
}
