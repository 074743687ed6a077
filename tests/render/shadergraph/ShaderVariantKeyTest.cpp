/*
 * Checks how a 64-bit shader variant key packs its fields and how it turns into compiler defines
 * and a readable name. The tests set fields through the key functions, then compare raw bits, the
 * define list or the name. Keys are plain integers passed by the caller, so tests share no key,
 * but the report about clamped keys appears once per process and needs a process of its own to be
 * tested.
 */
#include "render/shadergraph/ShaderVariantKey.h"

#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace qShaderVariantKey;

namespace
{
// Copies the engine's strings into standard ones, so that whole lists can be compared and printed
// by GoogleTest.
std::vector<std::string> Defines(u64 key)
{
    qCTVector<qCTString<qChar>> out;
    GetVariantDefines(key, out);
    std::vector<std::string> list;
    for (const qCTString<qChar>& define : out)
        list.emplace_back(define.CStr(), define.GetLength());
    return list;
}

// The defines that carry a value are written even when the value is zero, so a key of 0 still
// gives these ten. Flag defines come before them and are left out when the flag is clear.
const std::vector<std::string> kAlways = {"-DSH_SHADOW0=0", "-DSH_SHADOW1=0", "-DSH_SHADOW2=0",
                                          "-DSH_SHADOW3=0", "-DSH_SHADOWQUALITY=0", "-DSH_LIGHTS=0",
                                          "-DSH_LIGHT0=0",  "-DSH_LIGHT1=0",  "-DSH_LIGHT2=0",
                                          "-DSH_LIGHT3=0"};
} // namespace

TEST(ShaderVariantKey, FieldsSitAtTheirBitsAndCoverBits0To44)
{
    struct Field
    {
        EShaderVariantField field;
        u32 bit;
        u32 width;
    };
    const Field fields[] = {
        {ShaderVariantField_Shadow0, 0, 1},         {ShaderVariantField_Shadow1, 1, 1},
        {ShaderVariantField_Shadow2, 2, 1},         {ShaderVariantField_Shadow3, 3, 1},
        {ShaderVariantField_ShadowQuality, 4, 3},   {ShaderVariantField_Skinning, 7, 1},
        {ShaderVariantField_SpecularMap, 8, 1},     {ShaderVariantField_NormalMap, 9, 1},
        {ShaderVariantField_LightMap, 10, 1},       {ShaderVariantField_LinearFog, 11, 1},
        {ShaderVariantField_AdditiveFog, 12, 1},    {ShaderVariantField_OffsetMapping, 13, 1},
        {ShaderVariantField_CustomizeOutColor, 14, 1}, {ShaderVariantField_UserFlags0, 15, 1},
        {ShaderVariantField_UserFlags1, 16, 1},     {ShaderVariantField_UserFlags2, 17, 1},
        {ShaderVariantField_UserFlags3, 18, 1},     {ShaderVariantField_UseForParticles, 19, 1},
        {ShaderVariantField_NoVertexTransform, 20, 1}, {ShaderVariantField_LightCount, 21, 3},
        {ShaderVariantField_LightType0, 24, 3},     {ShaderVariantField_Specular0, 27, 1},
        {ShaderVariantField_LightType1, 28, 3},     {ShaderVariantField_Specular1, 31, 1},
        {ShaderVariantField_LightType2, 32, 3},     {ShaderVariantField_Specular2, 35, 1},
        {ShaderVariantField_LightType3, 36, 3},     {ShaderVariantField_Specular3, 39, 1},
        {ShaderVariantField_TranspDiscard, 40, 1},  {ShaderVariantField_FixedPipelineInputs, 41, 1},
        {ShaderVariantField_InstanceWorld, 42, 1},  {ShaderVariantField_BinaryDiscard, 43, 1},
        {ShaderVariantField_UseGeometryShader, 44, 1},
    };
    u64 all = 0;
    for (const Field& f : fields)
    {
        // ShadowQuality, for example, has bit 4 and width 3: (1 << 3) - 1 = 7, moved up by 4,
        // gives 0x70.
        const u64 mask = ((u64(1) << f.width) - 1) << f.bit;
        EXPECT_EQ(Mask(f.field), mask) << f.bit;
        // No bit may already have been claimed by an earlier field.
        EXPECT_EQ(all & mask, 0u) << f.bit;
        all |= mask;
        // Starting from all ones, writing 0 must clear this field's bits and leave the other 64 -
        // width untouched.
        u64 key = ~u64(0);
        SetField(key, f.field, 0);
        EXPECT_EQ(key, ~mask) << f.bit;
        SetField(key, f.field, 0xFFFFFFFFu); // cut to the width
        EXPECT_EQ(key, ~u64(0)) << f.bit;
        EXPECT_EQ(GetField(key, f.field), (1u << f.width) - 1) << f.bit;
    }
    // Together with the overlap check this proves that the fields fill bits 0 to 44 without a gap.
    EXPECT_EQ(all, (u64(1) << 45) - 1);
}

TEST(ShaderVariantKey, LightOperationsChangeOnlyTheirLight)
{
    u64 key = 0;
    SetLightType(key, 5, 2); // above 2 means light 3
    // Light types start at bit 24 and lie four bits apart, so light 3 is at 24 + 3 * 4 = 36.
    EXPECT_EQ(key, u64(2) << 36);
    SetLightType(key, 1, 9); // type AND 7
    // 9 is 1001 in binary, and its low three bits give 1.
    EXPECT_EQ(GetField(key, ShaderVariantField_LightType1), 1u);
    SetSpecularFlag(key, 0, true);
    SetSpecularFlag(key, 7, true);
    // Index 0 is bit 27. Index 7 is taken as light 3, whose bit is 39.
    EXPECT_EQ(key & ((u64(1) << 27) | (u64(1) << 39)), (u64(1) << 27) | (u64(1) << 39));
    SetSpecularFlag(key, 7, false);
    EXPECT_EQ(GetField(key, ShaderVariantField_Specular3), 0u);

    // The key holds light types and specular flags by now, and none of them may count as a shadow.
    EXPECT_FALSE(HasShadows(key));
    SetShadowFlag(key, 9, true);
    // Index 9 means shadow 3, which is bit 3 and has the value 8.
    EXPECT_EQ(key & 0xFu, 0x8u);
    EXPECT_TRUE(HasShadows(key));
    SetShadowFlag(key, 3, false);
    EXPECT_FALSE(HasShadows(key));

    SetShadowQuality(key, 11);
    // 11 is 1011 in binary and is cut to three bits, which gives 3. The setter does not limit the
    // value any further: a quality of 5 is stored as 5 and lowered only later by the clamp.
    EXPECT_EQ(GetShadowQuality(key), 3u);
    SetUseGeometryShader(key, true);
    EXPECT_EQ(key >> 44, 1u);
    SetUseGeometryShader(key, false);
    EXPECT_EQ(key >> 44, 0u);
}

TEST(ShaderVariantKey, DefinesListTheSetFlagsInCompilerOrderThenTheValues)
{
    EXPECT_EQ(Defines(0), kAlways);

    u64 key = 0;
    // The fields are set in a mixed order, since the order of the defines must depend neither on
    // that nor on the bit positions.
    for (EShaderVariantField f :
         {ShaderVariantField_UserFlags0, ShaderVariantField_UseGeometryShader, ShaderVariantField_Skinning,
          ShaderVariantField_Specular2, ShaderVariantField_FixedPipelineInputs, ShaderVariantField_LinearFog,
          ShaderVariantField_SpecularMap, ShaderVariantField_LightMap, ShaderVariantField_TranspDiscard,
          ShaderVariantField_UserFlags3})
        SetField(key, f, 1);
    SetShadowFlag(key, 1, true);
    SetShadowQuality(key, 2);
    SetField(key, ShaderVariantField_LightCount, 3);
    SetLightType(key, 0, 1);
    SetLightType(key, 3, 6);
    // Ten flags were set but only seven flag defines appear: SpecularMap, LightMap and
    // TranspDiscard have none. The define names count user flags from one, so UserFlags0 becomes
    // SH_USERFLAG1.
    const std::vector<std::string> expected = {
        "-DSH_SKINNING",     "-DSH_SPECULAR2",       "-DSH_USE_GEOMETRY_SHADER", "-DSH_LINEAR_FOG",
        "-DSH_FIXED_PIPELINE_INPUTS", "-DSH_USERFLAG1", "-DSH_USERFLAG4",        "-DSH_SHADOW0=0",
        "-DSH_SHADOW1=1",    "-DSH_SHADOW2=0",       "-DSH_SHADOW3=0",           "-DSH_SHADOWQUALITY=2",
        "-DSH_LIGHTS=3",     "-DSH_LIGHT0=1",        "-DSH_LIGHT1=0",            "-DSH_LIGHT2=0",
        "-DSH_LIGHT3=6"};
    EXPECT_EQ(Defines(key), expected);

    // Every flag define, in the compiler's order.
    const std::vector<std::string> all = Defines((u64(1) << 45) - 1);
    // With all 45 bits set, the quality and light types are above their limits and get clamped.
    // Only the 20 flags are compared here.
    const std::vector<std::string> flags(all.begin(), all.begin() + 20);
    EXPECT_EQ(flags, (std::vector<std::string>{
                         "-DSH_SKINNING", "-DSH_SPECULAR0", "-DSH_SPECULAR1", "-DSH_SPECULAR2", "-DSH_SPECULAR3",
                         "-DSH_NORMALMAP", "-DSH_INSTANCEWORLD", "-DSH_BINARYDISCARD", "-DSH_USE_GEOMETRY_SHADER",
                         "-DSH_LINEAR_FOG", "-DSH_ADDITIVE_FOG", "-DSH_OFFSETMAP", "-DSH_CUSTOMIZEOUTCLR",
                         "-DSH_PARTICLE", "-DSH_NOVXTRANSFORM", "-DSH_FIXED_PIPELINE_INPUTS", "-DSH_USERFLAG1",
                         "-DSH_USERFLAG2", "-DSH_USERFLAG3", "-DSH_USERFLAG4"}));
    EXPECT_EQ(all.size(), 30u);

    // Appends: the list given is kept.
    qCTVector<qCTString<qChar>> out;
    out.Append(qCTString<qChar>("-DO_GLSL=1"));
    GetVariantDefines(0, out);
    // The define already in the list plus the ten for a key of 0.
    EXPECT_EQ(out.GetCount(), 11u);
    EXPECT_STREQ(out[0].CStr(), "-DO_GLSL=1");
}

namespace
{
std::string Name(u64 key)
{
    qCTString<qChar> name;
    GetVariantName(key, name);
    return std::string(name.CStr(), name.GetLength());
}
} // namespace

TEST(ShaderVariantKey, DefineTableExamplesAndNames)
{
    EXPECT_EQ(Defines(0), kAlways);
    // The name leaves out zero values, unlike the define list, so a key of 0 has an empty name.
    EXPECT_EQ(Name(0), "");

    std::vector<std::string> specular1 = {"-DSH_SPECULAR1"};
    specular1.insert(specular1.end(), kAlways.begin(), kAlways.end());
    // 0x80000000 is bit 31, the Specular1 flag.
    EXPECT_EQ(Defines(0x80000000ull), specular1);
    EXPECT_EQ(Name(0x80000000ull), "/SPECULAR1");

    // Skinning, a shadowed light of code 3 in slot 0, one light.
    u64 key = 0;
    SetField(key, ShaderVariantField_Skinning, 1);
    SetShadowFlag(key, 0, true);
    SetLightType(key, 0, 3);
    SetField(key, ShaderVariantField_LightCount, 1);
    // The name joins the flags and then the non-zero values, each without the "-DSH_" prefix and
    // after a slash.
    EXPECT_EQ(Name(key), "/SKINNING/SHADOW0=1/LIGHTS=1/LIGHT0=3");
    // The list is rebuilt from the key on every call.
    EXPECT_EQ(Defines(key), Defines(key));

    // Word 1 bit 1 is slot 2's light code; bits 8 and 13 and up of word 1 give nothing.
    EXPECT_EQ(Defines(u64(1) << 40 | u64(1) << 45 | u64(1) << 63), kAlways);
    // Light types 0 to 3 start at bits 24, 28, 32 and 36, so a 2 at bit 32 belongs to light 2.
    EXPECT_EQ(Name(u64(2) << 32), "/LIGHT2=2");

    // The two paths differ only in the "_GS" of the file name, so that is what decides.
    EXPECT_TRUE(UsesGeometryShader("Shaders\\Grass_GS.px.ot"_qs));
    EXPECT_FALSE(UsesGeometryShader("Shaders\\Grass.px.ot"_qs));
}

TEST(ShaderVariantKey, KeysBeyondTheLimitsAreClampedAndSaidOnce)
{
    u64 key = 0;
    SetShadowQuality(key, 5);
    SetLightType(key, 2, 7);
    SetLightType(key, 0, 6);
    const std::vector<std::string> defines = Defines(key);
    // No flag is set, so the positions match those in kAlways: 4 is the shadow quality, 6 is light
    // 0 and 8 is light 2.
    EXPECT_EQ(defines[4], "-DSH_SHADOWQUALITY=3");
    EXPECT_EQ(defines[6], "-DSH_LIGHT0=6");
    // The two limits work differently. A quality that is too high drops to 3, but a light type of
    // 7 becomes 0 and not the highest allowed, 6.
    EXPECT_EQ(defines[8], "-DSH_LIGHT2=0");
    u64 expected = 0;
    SetShadowQuality(expected, 3);
    SetLightType(expected, 0, 6);
    EXPECT_EQ(ClampShaderVariantKey(key), expected);
    // A key within the limits comes back unchanged, so clamping twice is the same as clamping
    // once.
    EXPECT_EQ(ClampShaderVariantKey(expected), expected);
}

// The report is once per run, so it is watched in a process of its own.
TEST(ShaderVariantKeyDeathTest, AClampedKeyIsReportedOncePerRun)
{
    // The "threadsafe" style starts the test program anew for the child. A plain fork would
    // inherit the state of this process, where an earlier test may already have used up the single
    // report.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child checks its own log and passes the verdict on as its exit code. The key is 5 << 4 =
    // 0x50, 6 << 24 = 0x06000000 and 7 << 32, together 0x0000000706000050. After clamping, the
    // quality is 0x30 and light 2 is gone.
    EXPECT_EXIT(
        {
            u64 key = 0;
            SetShadowQuality(key, 5);
            SetLightType(key, 2, 7);
            SetLightType(key, 0, 6);
            CLogCapture log;
            Defines(key);
            Defines(key);
            const bool once = log.Lines().size() == 1 &&
                              log.Contains({"0x0000000706000050", "compiled as 0x0000000006000030"});
            std::_Exit(once ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The style is a global flag, so it is put back for death tests that run later.
    GTEST_FLAG_SET(death_test_style, style);
}
