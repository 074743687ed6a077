/*
 * Checks the whole life of a material: reading old and current file versions, writing, editing
 * under a lock, cloning, falling back to a placeholder, and loading through the resource library.
 * MaterialText builds a text file in the layout of a chosen class version, and the version tests
 * compare the fields read from it with stored values or defaults. Edits go between Lock and
 * Unlock, which gathers dirty bits and rebuilds a material that has an API object. Load failures
 * show in two ways: direct loads answer false, while the library gives a placeholder material and
 * logs the path. The later fixtures use a resource database, so they unload their resources when a
 * test ends.
 */
#include "render/Material.h"

#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderTestSupport.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class MaterialTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Dynamic materials dropped by a test wait in the library's unused list until they are purged.
    void TearDown() override { PurgeUnusedResources(); }
};

// The values a material file holds; each version stores those it knows, in its own forms.
struct qSStoredMaterial
{
    // The values are picked to differ from a fresh material's where a default is tested: cull mode
    // is 1 here against a default of 2, and the pass modes are 0 or a true flag against a default
    // of 2. A field that was skipped by mistake then shows up.
    u32 m_uTransparency = 1;
    // Written by versions up to 1.5; m_sShaderFile takes its place from 1.6 on.
    std::string m_sLegacyShader = "Old.gl.px";
    bool m_bLegacyPassB = true;
    bool m_bLegacyPassC = true;
    std::string m_sShaderFile = "Lit.px";
    u32 m_uPassB = 0;
    u32 m_uPassC = 0;
    u32 m_uCull = 1;
    // Written from 1.25 on. Earlier versions derive the flag from the transparency mode, so with
    // m_uTransparency at 1 they read true although this is false.
    bool m_bBinaryDiscard = false;
    bool m_bLegacyPassA = true;
    u32 m_uPassA = 0;
};

// An object text file holding one material of class version 1.minor.
std::string MaterialText(u32 minor, const qSStoredMaterial& v)
{
    // The class table gives qCMaterial the requested minor version, which the reader uses to
    // choose its layout; the base classes and the parameter set keep fixed versions.
    std::string t = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=5\n*Class0=qCMaterial[5822](1." +
                    std::to_string(minor) +
                    ")<[6070]\n*Class1=qIResource[6070](1.1)<[126890]\n*Class2=qIApiObject[126890](1.0)<[1941868]\n"
                    "*Class3=qISerializable[1941868](1.0)\n*Class4=qCShaderParamSet[40046466](1.0)<[1941868]\n"
                    "*Objects=0\nObject=C0\n{\n";
    // Values are written with a kind but without a name, so the order of the blocks below is the
    // file layout. Moving one would shift all that follow it.
    const auto line = [&t](const char* kind, const std::string& value) { t += std::string(kind) + "|=" + value + "\n"; };
    const auto flag = [&line](bool value) { line("b", value ? "1" : "0"); };
    line("u", std::to_string(v.m_uTransparency));
    // Up to 1.5 the shader is a bare name without a folder, followed by a second string that the
    // reader drops.
    if (minor <= 5)
    {
        line("s", v.m_sLegacyShader);
        line("s", "Dropped");
    }
    // Four retired numbers: they have to be present up to 1.16, so that the reader proves it can
    // step over them.
    if (minor <= 16)
        for (int i = 0; i < 4; ++i)
            line("f", "0.5");
    // Pass mode B is a flag up to 1.6 and becomes a number in 1.7, further down in the layout.
    if (minor <= 6)
        flag(v.m_bLegacyPassB);
    if (minor <= 16)
    {
        flag(true);
        flag(false);
        // The first texture slot holds a texture; the others are empty.
        flag(true);
        // A used slot is a true flag followed by folder and file name; an empty one is a lone
        // false flag. A reader that took the two strings for flags would lose its place.
        line("s", "Textures");
        line("s", "Old.png");
        // Version 1.0 has one texture slot and later ones have eight, so this loop adds nothing
        // for 1.0 and seven empty slots for 1.1 to 1.16.
        for (u32 slot = 1; slot < (minor == 0 ? 1u : 8u); ++slot)
            flag(false);
    }
    // An embedded parameter set, class 4 of the table, with no parameters in it.
    if (minor >= 3)
        t += "=C4\n{\nu|Vector.Length=0\n}\n";
    if (minor >= 4)
    {
        line("f", "2.5");
        line("f", "3.5");
    }
    // Pass mode C exists as a flag in these two versions alone: 1.4 and older do not store it, and
    // 1.7 stores a number.
    if (minor == 5 || minor == 6)
        flag(v.m_bLegacyPassC);
    if (minor >= 6)
    {
        // An empty file name gets an empty folder too, so that the whole reference is empty and
        // the default shader is used.
        line("s", v.m_sShaderFile.empty() ? "" : "shaders");
        line("s", v.m_sShaderFile);
    }
    if (minor >= 7)
    {
        line("u", std::to_string(v.m_uPassB));
        line("u", std::to_string(v.m_uPassC));
    }
    // Retired flag, present from 1.8 to 1.20.
    if (minor >= 8 && minor <= 20)
        flag(true);
    if (minor >= 9)
        line("u", std::to_string(v.m_uCull));
    if (minor >= 10 && minor <= 21)
        line("s", "Legacy");
    // In 1.25 this flag stands before the pass list, not at the end where a newer field might be
    // expected.
    if (minor >= 25)
        flag(v.m_bBinaryDiscard);
    // A list holding a single pass, read back as {true, 11, 12}.
    if (minor >= 23)
    {
        line("u", "1");
        line("u", "1");
        flag(true);
        line("i", "11");
        line("i", "12");
    }
    // The same place in the layout holds a flag up to 1.17 and a number from 1.18 on, so the two
    // forms exclude each other.
    if (minor >= 11 && minor <= 17)
        flag(v.m_bLegacyPassA);
    else if (minor >= 18)
        line("u", std::to_string(v.m_uPassA));
    // Four retired numbers again; 9 is not expected in any field, so a reader that kept one would
    // be noticed.
    if (minor >= 12 && minor <= 20)
        for (int i = 0; i < 4; ++i)
            line("u", "9");
    // From here on the values are the opposite of the defaults: full vertex inputs off, wireframe
    // on, fog off, additive fog on, shadow mode 1 and instancing off.
    if (minor >= 13)
        flag(false);
    if (minor >= 14)
    {
        line("u", "7");
        line("u", "8");
    }
    if (minor >= 15)
        flag(true);
    if (minor >= 16)
        flag(false);
    // Additive fog is new in 1.25 but sits between fog and shadow mode, so a 1.25 file is not
    // simply a 1.24 file with fields added at its end.
    if (minor >= 25)
        flag(true);
    if (minor >= 19)
        line("u", "1");
    if (minor >= 20)
        flag(false);
    return t + "}\n";
}

std::string ShaderFileOf(const qCMaterial& material)
{
    // Joins folder and name so that one comparison covers both parts of the reference.
    return std::string(material.m_oShader.GetFolder().CStr()) + "\\" + material.m_oShader.GetName().CStr();
}
} // namespace

// Every version from 1.0 to 1.25: each field comes from the form its version stored, or keeps its
// default when the version did not store it; retired fields and texture slots are skipped.
TEST_F(MaterialTest, EveryVersionReadsItsOwnFields)
{
    for (u32 minor = 0; minor <= qCMaterial::kVersionMinor; ++minor)
    {
        // Adds the version to failure messages, as the loop runs the same checks for each one.
        SCOPED_TRACE("minor " + std::to_string(minor));
        qCMaterial material;
        ASSERT_TRUE(LoadFromText(material, MaterialText(minor, qSStoredMaterial())));
        EXPECT_EQ(material.m_eTransparency, 1u);
        // The legacy name "Old.gl.px" becomes "Old.px.ot" up to 1.5; from 1.6 on the stored file
        // "Lit.px" becomes "Lit.px.ot".
        EXPECT_EQ(ShaderFileOf(material), minor <= 5 ? "shaders\\Old.px.ot" : "shaders\\Lit.px.ot");
        EXPECT_EQ(material.m_uPassModeB, minor <= 6 ? 1u : 0u);
        // Three sources in turn: the default 2 up to 1.4, the flag read as 1 in 1.5 and 1.6, and
        // the stored 0 from 1.7 on.
        EXPECT_EQ(material.m_uPassModeC, minor < 5 ? 2u : (minor <= 6 ? 1u : 0u));
        EXPECT_EQ(material.m_fSpecExponentMul, minor < 4 ? 1.0f : 2.5f);
        EXPECT_EQ(material.m_fSpecIntensityMul, minor < 4 ? 1.0f : 3.5f);
        EXPECT_EQ(material.m_eCullMode, minor < 9 ? 2u : 1u);
        EXPECT_STREQ(material.m_sLegacyName.CStr(), minor >= 10 && minor <= 21 ? "Legacy" : "");
        // The default 2 holds up to 1.10, a true flag reads as 1 up to 1.17, and then the stored 0
        // is taken.
        EXPECT_EQ(material.m_uPassModeA, minor < 11 ? 2u : (minor <= 17 ? 1u : 0u));
        EXPECT_EQ(material.m_bFullVertexInputs, minor < 13);
        EXPECT_EQ(material.m_auExtra[0], minor < 14 ? 1u : 7u);
        EXPECT_EQ(material.m_auExtra[1], minor < 14 ? 1u : 8u);
        EXPECT_EQ(material.m_bWireframe, minor >= 15);
        EXPECT_EQ(material.m_bFog, minor < 16);
        EXPECT_EQ(material.m_bAdditiveFog, minor >= 25);
        EXPECT_EQ(material.m_eShadowMode, minor < 19 ? 0u : 1u);
        EXPECT_EQ(material.m_bInstancing, minor < 20);
        // Must stop the test when the count is wrong, because element 0 is accessed next.
        ASSERT_EQ(material.m_vPasses.GetCount(), minor < 23 ? 0u : 1u);
        if (minor >= 23)
        {
            EXPECT_EQ(material.m_vPasses[0], (qSMaterialPass{true, 11, 12}));
        }
        // Binary transparency meant binary discard until the flag was stored.
        EXPECT_EQ(material.m_bBinaryDiscard, minor <= 24);
        // Reading locks the material, so a finished read has to have released it again.
        EXPECT_FALSE(material.IsLocked());
    }
}

TEST_F(MaterialTest, OldShaderNamesBecomeShaderFiles)
{
    struct qSCase
    {
        u32 m_uMinor;
        const char* m_pStored;
        const char* m_pExpected;
    };
    // The ending is normalised by version. Up to 1.5 ".gl.px" and ".gl.vx" both become ".px.ot",
    // while 1.25 keeps the ".gl" and gives "Lit.gl.px.ot". A ".vx" ending leads to the pixel
    // shader file: "Lit.px.vx" in 1.12 becomes "Lit.px.ot", without a doubled ".px". An empty name
    // falls back to u_Diffuse.
    const qSCase cases[] = {
        {5, "Old.gl.px", "Old.px.ot"},       {2, "Old.gl.vx", "Old.px.ot"},    {0, "", "u_Diffuse.px.ot"},
        {3, "Plain", "Plain.px.ot"},         {6, "Lit.px", "Lit.px.ot"},       {9, "Lit.vx", "Lit.px.ot"},
        {25, "Lit.px.ot", "Lit.px.ot"},      {25, "", "u_Diffuse.px.ot"},      {25, "Lit.gl.px", "Lit.gl.px.ot"},
        {12, "Lit.px.vx", "Lit.px.ot"},
    };
    for (const qSCase& c : cases)
    {
        qSStoredMaterial stored;
        // Both forms get the same name; MaterialText writes whichever one the version uses.
        stored.m_sLegacyShader = c.m_pStored;
        stored.m_sShaderFile = c.m_pStored;
        qCMaterial material;
        ASSERT_TRUE(LoadFromText(material, MaterialText(c.m_uMinor, stored))) << c.m_pStored;
        EXPECT_EQ(ShaderFileOf(material), std::string("shaders\\") + c.m_pExpected)
            << "minor " << c.m_uMinor << " " << c.m_pStored;
    }
}

TEST_F(MaterialTest, RetiredTransparencyReadsAsOpaqueAndDiscardFollowsTheVersion)
{
    struct qSCase
    {
        u32 m_uMinor;
        u32 m_uTransparency;
        bool m_bStoredDiscard;
        u32 m_uExpected;
        bool m_bExpectedDiscard;
    };
    // Transparency 3 is read as 0 in old and new files alike. Mode 1 in 1.24 switches discard on
    // although no flag is stored, while mode 2 does not. In 1.25 the stored flag decides by
    // itself, so mode 1 can come without discard and mode 0 with it.
    const qSCase cases[] = {
        {25, 3, false, 0, false}, {10, 3, false, 0, false}, {24, 1, false, 1, true},
        {25, 1, false, 1, false}, {25, 0, true, 0, true},   {24, 2, false, 2, false},
    };
    for (const qSCase& c : cases)
    {
        qSStoredMaterial stored;
        stored.m_uTransparency = c.m_uTransparency;
        stored.m_bBinaryDiscard = c.m_bStoredDiscard;
        qCMaterial material;
        ASSERT_TRUE(LoadFromText(material, MaterialText(c.m_uMinor, stored)));
        EXPECT_EQ(material.m_eTransparency, c.m_uExpected) << c.m_uMinor << "/" << c.m_uTransparency;
        EXPECT_EQ(material.m_bBinaryDiscard, c.m_bExpectedDiscard) << c.m_uMinor << "/" << c.m_uTransparency;
    }
}

TEST_F(MaterialTest, PassModeAOfBooleanVersions)
{
    // The first and the last version that store this mode as a flag.
    for (u32 minor : {11u, 17u})
        for (bool stored : {false, true})
        {
            qSStoredMaterial values;
            values.m_bLegacyPassA = stored;
            qCMaterial material;
            ASSERT_TRUE(LoadFromText(material, MaterialText(minor, values)));
            // A false flag reads as 2, not as 0, so the result cannot be had by converting the
            // flag to a number.
            EXPECT_EQ(material.m_uPassModeA, stored ? 1u : 2u) << minor;
        }
}

TEST_F(MaterialTest, VariantFieldsOfAPass)
{
    using namespace qShaderVariantKey;
    struct qSCase
    {
        bool m_bShadowPass;
        u32 m_eShadowMode;
        bool m_bDiscard, m_bFog, m_bAdditiveFog, m_bFogOn;
        bool m_bExpectDiscard, m_bExpectLinear, m_bExpectAdditive;
    };
    // In a shadow pass discard follows the shadow mode: the second row has it on with the
    // material's flag off, the third has it off with the flag on. In other passes the material's
    // flag decides. Linear fog needs both the material's fog and the pass's fog switch, and
    // additive fog needs linear fog as well, so the last row sets neither.
    const qSCase cases[] = {
        {false, 1, false, true, true, true, false, true, true},  {true, 1, false, false, false, true, true, false, false},
        {true, 0, true, true, false, true, false, true, false},  {false, 0, true, true, true, false, true, false, false},
        {false, 0, false, false, true, true, false, false, false},
    };
    for (const qSCase& c : cases)
    {
        qCMaterial material;
        material.m_eShadowMode = c.m_eShadowMode;
        material.m_bBinaryDiscard = c.m_bDiscard;
        material.m_bFog = c.m_bFog;
        material.m_bAdditiveFog = c.m_bAdditiveFog;
        u64 key = 0;
        // A field set beforehand must survive, since the material's fields are added to a key that
        // is already partly filled.
        SetField(key, ShaderVariantField_LightCount, 2);
        AddMaterialVariantFields(material, key, c.m_bShadowPass, c.m_bFogOn);
        // The pointer difference prints the index of the failing row.
        EXPECT_EQ(GetField(key, ShaderVariantField_BinaryDiscard), u32(c.m_bExpectDiscard)) << &c - cases;
        EXPECT_EQ(GetField(key, ShaderVariantField_LinearFog), u32(c.m_bExpectLinear)) << &c - cases;
        EXPECT_EQ(GetField(key, ShaderVariantField_AdditiveFog), u32(c.m_bExpectAdditive)) << &c - cases;
        EXPECT_EQ(GetField(key, ShaderVariantField_LightCount), 2u);
    }
}

// Writing then reading gives back every stored field in both formats; the legacy name is never
// written, and truncated files fail.
TEST_F(MaterialTest, RoundTripsThroughBothFormats)
{
    qCMaterial source;
    // The bare name is expanded to the file "u_Lit.px.ot" in the shaders folder, as the check
    // below expects.
    source.SetShader("u_Lit"_qs);
    source.m_oParams.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(0.25f, 0.5f, 0.75f, 1.0f));
    source.m_fSpecExponentMul = 3.0f;
    source.m_fSpecIntensityMul = 0.5f;
    source.m_auExtra[0] = 4;
    source.m_auExtra[1] = 5;
    // The values from here on avoid the defaults, such as cull mode 2, fog on and instancing on,
    // so that a field missing from either format is caught.
    source.m_eCullMode = 0;
    source.m_uPassModeA = 1;
    source.m_uPassModeB = 0;
    source.m_uPassModeC = 1;
    source.m_bWireframe = true;
    source.m_bFog = false;
    source.m_bAdditiveFog = true;
    source.m_bInstancing = false;
    source.m_bFullVertexInputs = false;
    source.m_eShadowMode = 1;
    source.m_eTransparency = 4;
    source.m_bBinaryDiscard = true;
    source.m_vPasses.Append(qSMaterialPass{true, 0x140BEF78, 0x141CF0AA});
    // A negative number and a false flag make this pass differ from the first one in every member,
    // which also reveals passes read in the wrong order.
    source.m_vPasses.Append(qSMaterialPass{false, -3, 9});
    // Set here so that the check for an empty name after loading proves it was left out of the
    // file.
    source.m_sLegacyName.Assign("Legacy"_qs);

    // Shared by both formats. An ASSERT in the lambda leaves the lambda, not the test, so a
    // failure in the text format does not keep the binary one from being tried.
    const auto check = [&source](const qCMaterial& loaded) {
        EXPECT_EQ(ShaderFileOf(loaded), "shaders\\u_Lit.px.ot");
        const auto* colour = dynamic_cast<const qCVec4ShaderParam*>(loaded.m_oParams.FindParam(qCHashId("u_color"_qs)));
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->GetValue().m_fZ, 0.75f);
        EXPECT_EQ(loaded.m_fSpecExponentMul, 3.0f);
        EXPECT_EQ(loaded.m_fSpecIntensityMul, 0.5f);
        EXPECT_EQ(loaded.m_auExtra[0], 4u);
        EXPECT_EQ(loaded.m_auExtra[1], 5u);
        EXPECT_EQ(loaded.m_eCullMode, 0u);
        EXPECT_EQ(loaded.m_uPassModeA, 1u);
        EXPECT_EQ(loaded.m_uPassModeB, 0u);
        EXPECT_EQ(loaded.m_uPassModeC, 1u);
        EXPECT_TRUE(loaded.m_bWireframe);
        EXPECT_FALSE(loaded.m_bFog);
        EXPECT_TRUE(loaded.m_bAdditiveFog);
        EXPECT_FALSE(loaded.m_bInstancing);
        EXPECT_FALSE(loaded.m_bFullVertexInputs);
        EXPECT_EQ(loaded.m_eShadowMode, 1u);
        EXPECT_EQ(loaded.m_eTransparency, 4u);
        EXPECT_TRUE(loaded.m_bBinaryDiscard);
        ASSERT_EQ(loaded.m_vPasses.GetCount(), 2u);
        EXPECT_EQ(loaded.m_vPasses[0], source.m_vPasses[0]);
        EXPECT_EQ(loaded.m_vPasses[1], source.m_vPasses[1]);
        EXPECT_TRUE(loaded.m_sLegacyName.IsEmpty());
    };
    qCMaterial fromText;
    ASSERT_TRUE(LoadFromText(fromText, SaveAsText(source)));
    check(fromText);
    qCMaterial fromBinary;
    ASSERT_TRUE(BinaryRoundTrip(source, fromBinary));
    check(fromBinary);

    // A binary file cut anywhere in the material's body fails.
    CLogCapture log;
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&source, bytes));
    // Cuts 1, 4, 7 and so on up to 37 bytes off the end, so the data stops at thirteen different
    // places.
    for (u32 cut = 1; cut < 40; cut += 3)
    {
        qCTVector<u8> truncated = bytes;
        truncated.Resize(bytes.GetCount() - cut);
        // A fresh target for each cut, so that nothing read in one attempt carries over to the
        // next.
        qCMaterial refused;
        EXPECT_FALSE(LoadObjectFromBinaryBuffer(truncated, &refused)) << cut;
    }
}

// Reading tells the render module's listeners, locked; a material already locked is not told.
TEST_F(MaterialTest, ListenersSeeEachReadMaterialLocked)
{
    qCRecordingRenderModuleScope module;
    struct qSSeen
    {
        u32 m_uCalls = 0;
        bool m_bLocked = false;
    } seen;
    // Without captures the lambda can serve as a plain function pointer, so the record travels
    // through the object argument.
    const auto callback = [](void* object, qCMaterial* material) {
        auto* record = static_cast<qSSeen*>(object);
        ++record->m_uCalls;
        record->m_bLocked = material->IsLocked();
    };
    // The listener is identified by object and function together, and the same pair is given again
    // to remove it. The module keeps the address of a local, so the removal has to come before the
    // test ends.
    module->AddMaterialLoadListener(&seen, callback);
    const std::string text = MaterialText(25, qSStoredMaterial());
    qCMaterial material;
    ASSERT_TRUE(LoadFromText(material, text));
    EXPECT_EQ(seen.m_uCalls, 1u);
    EXPECT_TRUE(seen.m_bLocked);
    EXPECT_FALSE(material.IsLocked());
    // The owner of an outer lock is still in the middle of its edits; the read succeeds but the
    // call count stays at 1.
    material.Lock();
    ASSERT_TRUE(LoadFromText(material, text));
    EXPECT_EQ(seen.m_uCalls, 1u);
    material.Unlock();
    module->RemoveMaterialLoadListener(&seen, callback);
}

TEST_F(MaterialTest, EditsRecordDirtyBitsAndUnlockRebuildsOnlyWithAGpuObject)
{
    qCRecordingRenderModuleScope module;
    qCMaterialPtr material = CreateDynamicMaterial();
    ASSERT_TRUE(material);
    EXPECT_TRUE(material->HasApiObject());
    // Drops the calls made while the material was created, so that the list shows what Unlock
    // alone causes.
    module->m_vCalls.clear();
    material->Lock();
    // A lock starts with no dirty bits, so those found later belong to this round of edits.
    EXPECT_EQ(material->m_uDirty, 0u);
    material->SetShader("u_Unlit"_qs);
    EXPECT_EQ(material->m_uDirty, u32(MaterialDirty_Shader));
    EXPECT_EQ(ShaderFileOf(*material), "shaders\\u_Unlit.px.ot");
    material->Unlock();
    EXPECT_EQ(module->m_vCalls, std::vector<std::string>{"CreateMaterial"});
    EXPECT_FALSE(material->IsLocked());

    // A reference equal to the held one changes nothing; another one sets no dirty bit.
    material->Lock();
    material->SetShaderRef(qCResourceRef("shaders"_qs, "u_Unlit.px.ot"_qs));
    material->SetShaderRef(qCResourceRef("shaders"_qs, "u_Lit.px.ot"_qs));
    // Unlike SetShader, SetShaderRef swaps the reference without recording a shader change.
    EXPECT_EQ(material->m_uDirty, 0u);
    EXPECT_EQ(ShaderFileOf(*material), "shaders\\u_Lit.px.ot");
    material->Unlock();

    // Built directly and not by CreateDynamicMaterial, so it has no API object. Even an explicit
    // Invalidate then leads to no call to the module.
    qCMaterial unused;
    module->m_vCalls.clear();
    unused.Lock();
    unused.Invalidate();
    unused.Unlock();
    EXPECT_TRUE(module->m_vCalls.empty());
}

// A binary shadow needs a companion drawn with the shader's companion; the companion is a copy
// of the material and builds none of its own, even when its shader names itself.
TEST_F(MaterialTest, BinaryShadowBuildsOneCompanion)
{
    qCRecordingRenderModuleScope module;
    qCMaterialPtr material = CreateDynamicMaterial();
    material->Lock();
    material->SetShader("Water"_qs);
    // Asks for the companion; the name of its shader comes from the material's own shader, filled
    // in below.
    material->m_eShadowMode = MaterialShadow_Binary;
    material->m_eCullMode = 0;
    ASSERT_NE(material->UiGetShader(), nullptr);
    // Has to be set before Unlock, because that is where the companion is built from this name.
    material->UiGetShader()->m_sBinaryShadowShader.Assign("Water_binary_shadow"_qs);
    material->Unlock();
    ASSERT_TRUE(material->m_pBinaryShadowMaterial);
    const qCMaterial& companion = *material->m_pBinaryShadowMaterial;
    EXPECT_EQ(ShaderFileOf(companion), "shaders\\Water_binary_shadow.px.ot");
    // Cull mode 0 is not the default, so finding it in the companion shows that the material's
    // content was copied.
    EXPECT_EQ(companion.m_eCullMode, 0u);
    EXPECT_FALSE(companion.m_pBinaryShadowMaterial);

    // Without a companion name, or with an opaque shadow, none is built.
    material->UiGetShader()->m_sBinaryShadowShader.Assign(material->m_oShader.GetName());
    material->Lock();
    // The shader's field was changed behind the material's back, so the material is invalidated by
    // hand before Unlock looks at it again.
    material->Invalidate();
    material->Unlock();
    EXPECT_FALSE(material->m_pBinaryShadowMaterial->m_pBinaryShadowMaterial);
    material->UiGetShader()->m_sBinaryShadowShader.Clear();
    qCMaterialPtr opaque = CreateDynamicMaterial();
    opaque->Lock();
    opaque->SetShader("Water"_qs);
    opaque->Unlock();
    EXPECT_FALSE(opaque->m_pBinaryShadowMaterial);
}

TEST_F(MaterialTest, CloneCopiesContentAndNullGivesNull)
{
    // A null source gives an empty pointer, so callers can clone an optional material without
    // testing it first.
    EXPECT_FALSE(CloneMaterial(nullptr));
    qCMaterialPtr source = CreateDynamicMaterial();
    source->SetShader("u_Unlit"_qs);
    source->m_eTransparency = MaterialTransparency_Blend;
    source->m_oParams.AddFloatParam(qCHashId("u_alpha"_qs))->SetValue(0.5f);
    qCMaterialPtr copy = CloneMaterial(source.Get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), source.Get());
    EXPECT_EQ(ShaderFileOf(*copy), "shaders\\u_Unlit.px.ot");
    EXPECT_EQ(copy->m_eTransparency, u32(MaterialTransparency_Blend));
    ASSERT_NE(copy->m_oParams.FindParam(qCHashId("u_alpha"_qs)), nullptr);
    // Same parameter id but another object: changing the clone's value leaves the source alone.
    EXPECT_NE(copy->m_oParams.FindParam(qCHashId("u_alpha"_qs)), source->m_oParams.FindParam(qCHashId("u_alpha"_qs)));
}

TEST_F(MaterialTest, PlaceholderIsFlatMagentaAndUnloadForgetsShaderAndParameters)
{
    qCMaterial material;
    // A green value under the very name the placeholder uses. MarkMissing must replace it with
    // magenta and not add a second parameter or keep the old one.
    material.m_oParams.AddVec4Param(qCHashId("u_EmissiveColor"_qs))->SetValue(qCVec4(0, 1, 0, 1));
    material.MarkMissing();
    EXPECT_TRUE(material.IsMissing());
    EXPECT_EQ(ShaderFileOf(material), "shaders\\u_EmissiveColor.px.ot");
    ASSERT_EQ(material.m_oParams.GetCount(), 1u);
    const auto* colour =
        dynamic_cast<const qCVec4ShaderParam*>(material.m_oParams.FindParam(qCHashId("u_EmissiveColor"_qs)));
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(colour->IsSet());
    EXPECT_EQ(colour->GetValue(), qCVec4(1, 0, 1, 1));
    // Modes B and C are switched off for the placeholder, whereas a fresh material starts with
    // other values.
    EXPECT_EQ(material.m_uPassModeB, 0u);
    EXPECT_EQ(material.m_uPassModeC, 0u);

    // Reset also takes back the missing mark, so the same object can be loaded again.
    material.Reset();
    EXPECT_TRUE(material.m_oShader.IsEmpty());
    EXPECT_EQ(material.UiGetShader(), nullptr);
    EXPECT_TRUE(material.m_oParams.IsEmpty());
    EXPECT_FALSE(material.IsMissing());
}

// Files that cannot be read fail, in either format.
TEST_F(MaterialTest, UnreadableFilesFail)
{
    CLogCapture log;
    const qCTString<> folder = GetTempFolder();
    qCTString<> path(folder);
    path.Append("MaterialTest_Broken.mat.ot"_qs);
    qCMaterial material;
    EXPECT_FALSE(material.LoadFile(path)); // absent
    // Three kinds of damage: a valid header followed by garbage, three bytes that match no header,
    // and a real file cut off in the material's body after the class table.
    for (const std::string& bytes : {std::string("//QPROJECT qCTextSaver\n//V1.15\ngarbage\n"), std::string("\x01\x02\x03", 3),
                                     MaterialText(25, qSStoredMaterial()).substr(0, 400)})
    {
        ASSERT_TRUE(WriteBinaryFile(qCFilePath(path), bytes.data(), bytes.size()));
        qCMaterial broken;
        EXPECT_FALSE(broken.LoadFile(path)) << bytes;
    }
    const std::string good = MaterialText(25, qSStoredMaterial());
    ASSERT_TRUE(WriteBinaryFile(qCFilePath(path), good.data(), good.size()));
    // The same object failed on the absent file above; that failure must not prevent a later load.
    EXPECT_TRUE(material.LoadFile(path));
    EXPECT_EQ(material.m_eCullMode, 1u);
    // The file lies in the shared temporary folder and not in one made for the test, so it is
    // removed by hand.
    DeleteFile(qCFilePath(path), false);
}

// The sample materials, written by the data tool, read through the library with their shaders
// and textures; missing files give the placeholder, reported with their names.
class SampleMaterialTest : public MaterialTest
{
protected:
    // Replaces the base TearDown below but still inherits SetUpTestSuite, so the meta system is
    // running before the database is opened.
    void SetUp() override
    {
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
    }
    void TearDown() override
    {
        // Loaded resources refer to their database entries, so they are unloaded before the
        // database is closed.
        UnloadAllResources();
        CloseResourceDatabase();
    }
};

TEST_F(SampleMaterialTest, SamplesLoadWithTheirShadersAndTextures)
{
    struct qSCase
    {
        const char* m_pFile;
        const char* m_pShader;
        const char* m_pTexture;
        u32 m_eTransparency;
        f32 m_fAlpha;
    };
    const qSCase cases[] = {
        {"Unlit.mat.ot", "u_Unlit.px.ot", "Checker.png", MaterialTransparency_Opaque, 1.0f},
        {"Lit.mat.ot", "u_Lit.px.ot", "Rock_ALB.png", MaterialTransparency_Opaque, 1.0f},
        {"Transparent.mat.ot", "u_Unlit.px.ot", "Checker.png", MaterialTransparency_Blend, 0.5f},
    };
    CLogCapture log;
    for (const qSCase& c : cases)
    {
        qCMaterialPtr material;
        GetMaterial(qCResourceRef("Materials"_qs, qCTStringRef<>(c.m_pFile)), material);
        ASSERT_TRUE(material) << c.m_pFile;
        EXPECT_FALSE(material->IsMissing()) << c.m_pFile;
        // Fetching through GetMaterial leaves these flags on the material.
        EXPECT_EQ(material->GetLoadFlags(), kMaterialLoadFlags);
        EXPECT_STREQ(material->m_oShader.GetName().CStr(), c.m_pShader);
        ASSERT_NE(material->UiGetShader(), nullptr) << c.m_pFile;
        EXPECT_FALSE(material->UiGetShader()->IsMissing()) << c.m_pFile;
        EXPECT_EQ(material->m_eTransparency, c.m_eTransparency);
        const auto* diffuse =
            dynamic_cast<const qCTextureShaderParam*>(material->m_oParams.FindParam(qCHashId("u_diffuse"_qs)));
        ASSERT_NE(diffuse, nullptr) << c.m_pFile;
        ASSERT_TRUE(diffuse->GetValue()) << c.m_pFile;
        EXPECT_FALSE(diffuse->GetValue()->IsMissing()) << c.m_pFile;
        EXPECT_STREQ(diffuse->GetValue()->GetDatabaseEntry()->GetRelativePath().CStr(), c.m_pTexture);
        const auto* colour =
            dynamic_cast<const qCVec4ShaderParam*>(material->m_oParams.FindParam(qCHashId("u_color"_qs)));
        ASSERT_NE(colour, nullptr);
        // The alpha of the colour tells the blended sample, 0.5, from the two opaque ones, 1.0.
        EXPECT_EQ(colour->GetValue().m_fW, c.m_fAlpha);

        // Its path, its shader's and its texture's.
        qCTVector<qCResourceRef> used;
        material->CollectReferences(used);
        // Stops here on a wrong count, as the three elements are accessed by index.
        ASSERT_EQ(used.GetCount(), 3u) << c.m_pFile;
        EXPECT_STREQ(used[0].GetName().CStr(), c.m_pFile);
        EXPECT_STREQ(used[1].GetName().CStr(), c.m_pShader);
        EXPECT_STREQ(used[2].GetName().CStr(), c.m_pTexture);
    }
    // The word is also part of the folder name "Materials", so a logged path from that folder
    // would fail the check too.
    EXPECT_FALSE(log.Contains("Material")) << log.Text();
}

TEST_F(SampleMaterialTest, MissingFilesGiveThePlaceholderNamedInTheLog)
{
    CLogCapture log;
    qCMaterialPtr missing;
    GetMaterial(qCResourceRef("Materials"_qs, "Absent.mat.ot"_qs), missing);
    // The pointer is filled even on failure, so users of a library material get something to draw.
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->IsMissing());
    EXPECT_STREQ(missing->m_oShader.GetName().CStr(), "u_EmissiveColor.px.ot");
    EXPECT_TRUE(log.Contains({"Materials\\Absent.mat.ot", "placeholder"}, qSLogLevel::Error)) << log.Text();

    // Empties the capture so that the next check cannot be met by the first message.
    log.Clear();
    qCMaterialPtr nowhere;
    // Here the file name exists but the folder does not, which must end in the same placeholder
    // and not in a match by name alone.
    GetMaterial(qCResourceRef("NoSuchArchive"_qs, "Lit.mat.ot"_qs), nowhere);
    ASSERT_TRUE(nowhere);
    EXPECT_TRUE(nowhere->IsMissing());
    EXPECT_TRUE(log.Contains({"NoSuchArchive\\Lit.mat.ot", "placeholder"}, qSLogLevel::Error)) << log.Text();
}

// Materials in a resource folder of their own: companion textures found by name, files that
// cannot be read.
class MaterialFolderTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        // The set of names drives the companion test: Wall has a normal and a roughness file, Tile
        // has a specmap beside its roughness file, and Other has no companion at all.
        for (const char* file : {"Wall.png", "Wall_Normal.png", "Wall_Roughness.png", "Tile.png", "Tile_Specmap.png",
                                 "Tile_Roughness.png", "Other.png"})
            Write(std::string("Root/Stone/") + file);
        Write("Root/Stone/Wall.mat.ot", MaterialText(25, qSStoredMaterial()));
        // Cut after 300 characters, inside the embedded parameter set, so reading fails when the
        // material is already partly filled.
        Write("Root/Stone/Broken.mat.ot", MaterialText(25, qSStoredMaterial()).substr(0, 300));
        // The files must be written before this scan, since references are resolved through the
        // database it builds.
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
    }
    void TearDown() override
    {
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
    static std::string TextureOf(const qCMaterial& material, const char* param)
    {
        const auto* texture =
            dynamic_cast<const qCTextureShaderParam*>(material.m_oParams.FindParam(qCHashId(qCTStringRef<>(param))));
        // Gives an empty string for a missing parameter, a parameter of another type, an empty
        // one, or a texture without a database entry. The tests use that to express "nothing
        // found".
        if (!texture || !texture->GetValue() || !texture->GetValue()->GetDatabaseEntry())
            return "";
        return texture->GetValue()->GetDatabaseEntry()->GetRelativePath().CStr();
    }
};

TEST_F(MaterialFolderTest, CompanionTexturesAreFoundBesideTheDiffuseOrTheMaterial)
{
    CLogCapture log; // the texture files are not cooked: they load as placeholders
    const u32 flags = 0;
    struct qSCase
    {
        const char* m_pDiffuse;
        const char* m_pNormal;
        const char* m_pSpecmap;
    };
    // The specmap prefers a "_Specmap" file and falls back to "_Roughness": Tile has both and
    // takes the first, Wall has just the second. An empty string means that no companion exists.
    const qSCase cases[] = {
        {"Wall.png", "Wall_Normal.png", "Wall_Roughness.png"},
        {"Tile.png", "", "Tile_Specmap.png"},
        {"Other.png", "", ""},
    };
    for (const qSCase& c : cases)
    {
        qCMaterialPtr material = CreateDynamicMaterial();
        qCTexturePtr diffuse;
        GetTextureLibrary().GetResource(qCResourceRef("Stone"_qs, qCTStringRef<>(c.m_pDiffuse)), &flags, diffuse);
        material->m_oParams.AddTextureParam(qCHashId("u_diffuse"_qs))->SetValue(diffuse);
        // The parameters are added without a value, because the search fills parameters that are
        // present and empty.
        material->m_oParams.AddTextureParam(qCHashId("u_normal"_qs));
        material->m_oParams.AddTextureParam(qCHashId("u_specmap"_qs));
        material->AssignTexturesByName();
        EXPECT_EQ(TextureOf(*material, "u_diffuse"), c.m_pDiffuse);
        EXPECT_EQ(TextureOf(*material, "u_normal"), c.m_pNormal) << c.m_pDiffuse;
        EXPECT_EQ(TextureOf(*material, "u_specmap"), c.m_pSpecmap) << c.m_pDiffuse;
        // A search without a result must leave the parameter unset and not mark it as holding an
        // empty texture.
        EXPECT_EQ(material->m_oParams.FindParam(qCHashId("u_normal"_qs))->IsSet(), *c.m_pNormal != 0);
    }

    // Without a diffuse texture the material's own file is the base; a filled parameter is kept.
    qCMaterialPtr wall;
    // This file stores an empty parameter set, so the two parameters added below are the ones the
    // search works on.
    GetMaterial(qCResourceRef("Stone"_qs, "Wall.mat.ot"_qs), wall);
    ASSERT_TRUE(wall);
    ASSERT_FALSE(wall->IsMissing());
    qCTexturePtr other;
    GetTextureLibrary().GetResource(qCResourceRef("Stone"_qs, "Other.png"_qs), &flags, other);
    wall->m_oParams.AddTextureParam(qCHashId("u_diffuse"_qs));
    // Wall_Normal.png exists and would be found, so keeping Other.png proves that a filled
    // parameter is not overwritten.
    wall->m_oParams.AddTextureParam(qCHashId("u_normal"_qs))->SetValue(other);
    wall->AssignTexturesByName();
    EXPECT_EQ(TextureOf(*wall, "u_diffuse"), "Wall.png");
    EXPECT_EQ(TextureOf(*wall, "u_normal"), "Other.png");

    // Clamping to edge sets the wrap mode of every texture held.
    wall->ClampTexturesToEdge();
    for (const char* param : {"u_diffuse", "u_normal"})
    {
        const auto* texture = dynamic_cast<const qCTextureShaderParam*>(wall->m_oParams.FindParam(qCHashId(qCTStringRef<>(param))));
        EXPECT_EQ(texture->GetValue()->m_eWrap, 1u) << param;
    }
}

TEST_F(MaterialFolderTest, AnUnreadableFileGivesThePlaceholderNamedInTheLog)
{
    CLogCapture log;
    qCMaterialPtr broken;
    GetMaterial(qCResourceRef("Stone"_qs, "Broken.mat.ot"_qs), broken);
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->IsMissing());
    // The read failed halfway, yet the lock it took must not remain, or later edits would never be
    // finished by their own Unlock.
    EXPECT_FALSE(broken->IsLocked());
    EXPECT_STREQ(broken->m_oShader.GetName().CStr(), "u_EmissiveColor.px.ot");
    // The count of one is the placeholder's colour; nothing from the broken file may remain beside
    // it.
    EXPECT_EQ(broken->m_oParams.GetCount(), 1u);
    EXPECT_TRUE(log.Contains({"Stone\\Broken.mat.ot", "placeholder"}, qSLogLevel::Error)) << log.Text();
}
