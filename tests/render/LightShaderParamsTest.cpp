/*
 * Runs FillLightParams on hand-made light lists and checks which shader parameters end up in a
 * parameter set, with which values. A list's header holds the light count in its low bits, with
 * flag bits or'ed in that ask for the second config array, directions or shadows. The first
 * accepted fill makes the whole group of parameters, including those it leaves unset. Later fills
 * reuse the group, so a test must withdraw between fills before IsSet can tell what the latest one
 * wrote.
 */
#include "render/LightShaderParams.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
class LightShaderParamsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oShadowMap.SetSizeOnly(qCUInt2(256, 128));
        m_oShadow.m_pShadowMap = &m_oShadowMap;
        // Gives each matrix its index plus one as a marker, so a test can tell which cascade a
        // copied matrix came from: matrix 0 carries 1, matrix 3 carries 4.
        for (u32 i = 0; i < qSForwardShadowData::kMaxCascades; ++i)
            m_oShadow.m_amMatrices[i].m_af[3][0] = f32(i + 1);
    }

    // What the caller does before each fill: every parameter withdrawn.
    void Withdraw()
    {
        // Clears just the set mark; the parameters stay in the set and keep their old values.
        for (qIShaderParam* param : m_oSet.GetParams())
            param->SetSet(false);
    }
    template <class T>
    T* Find(const char* name)
    {
        // Gives null when the name was not made or has another type. Most callers dereference the
        // result directly, so they must fill the set first.
        return dynamic_cast<T*>(m_oSet.FindParam(qCHashId(qCTStringRef<>(name))));
    }
    // The lookup is not checked for null: ask only for names that an earlier fill has made,
    // whether or not it set them.
    bool IsSet(const char* name) { return m_oSet.FindParam(qCHashId(qCTStringRef<>(name)))->IsSet(); }

    // Declared before the set, so it is destroyed after the set whose parameters may point at it.
    qCTexture m_oShadowMap;
    qSForwardShadowData m_oShadow;
    qCShaderParamSet m_oSet;
    qCLightShaderParams m_oParams;
};

// The values differ from field to field so that swapped components show up in the comparisons.
// Kind, caster mark and shadow record are left for the test to fill in.
qSForwardLight MakeLight(f32 rangeStart, f32 rangeEnd)
{
    qSForwardLight light;
    light.m_v4Colour = qCVec4(0.5f, 0.25f, 1.0f, 2.0f);
    light.m_fParamA = 3.0f;
    light.m_fParamB = 4.0f;
    light.m_fScaled1 = 5.0f;
    light.m_fScaled2 = 6.0f;
    light.m_v3Position = qCVec3(1.0f, 2.0f, 3.0f);
    light.m_fRangeStart = rangeStart;
    light.m_fRangeEnd = rangeEnd;
    light.m_v3Direction = qCVec3(0.0f, -1.0f, 0.0f);
    light.m_fConeAngle = 0.5f;
    return light;
}
} // namespace

TEST_F(LightShaderParamsTest, CountsOutsideOneToFourFillNothing)
{
    const qSForwardLight light = MakeLight(0.0f, 1.0f);
    qSForwardLightList lights;
    lights.m_apLights[0] = &light;
    // The set must stay empty, so a refused count has to be caught before any parameter is made.
    for (u32 count : {0u, 5u, 0x1FFFFFFFu})
    {
        lights.m_uHeader = count | ForwardLights_Config2;
        m_oParams.FillLightParams(lights, m_oSet, 1.0f, 1.0f);
        EXPECT_TRUE(m_oSet.IsEmpty()) << count;
    }
}

TEST_F(LightShaderParamsTest, LightsBecomeArraysAndAShortRangeIsWidened)
{
    // Three ranges: a normal one, one of zero length and one that ends before it starts. The last
    // two get an end of start plus 0.01, hence 4.01 and 8.01 below.
    const qSForwardLight first = MakeLight(2.0f, 10.0f);
    const qSForwardLight second = MakeLight(4.0f, 4.0f);
    const qSForwardLight third = MakeLight(8.0f, 1.0f);
    qSForwardLightList lights;
    lights.m_apLights[0] = &first;
    lights.m_apLights[1] = &second;
    lights.m_apLights[2] = &third;
    lights.m_uHeader = 3 | ForwardLights_Config2 | ForwardLights_Directions;
    m_oParams.FillLightParams(lights, m_oSet, 2.0f, 0.5f);
    const u32 made = m_oSet.GetCount();
    EXPECT_EQ(made, 16u);

    auto* configs = Find<qCVec4ArrayShaderParam>("lightsConfigArray");
    ASSERT_NE(configs, nullptr);
    EXPECT_EQ(configs->GetCount(), 3u);
    EXPECT_EQ(configs->GetCapacity(), 4u);
    // The order is range start, range end, then parameter B before parameter A.
    EXPECT_EQ(*configs->GetAt(0), qCVec4(2.0f, 10.0f, 4.0f, 3.0f));
    EXPECT_EQ(*configs->GetAt(1), qCVec4(4.0f, 4.01f, 4.0f, 3.0f));
    EXPECT_EQ(*configs->GetAt(2), qCVec4(8.0f, 8.01f, 4.0f, 3.0f));
    EXPECT_EQ(*Find<qCVec3ArrayShaderParam>("lightsPosArray")->GetAt(1), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(*Find<qCVec4ArrayShaderParam>("lightsColorArray")->GetAt(2), qCVec4(0.5f, 0.25f, 1.0f, 2.0f));
    // The last two fill arguments scale these: 5 * 2.0 = 10 and 6 * 0.5 = 3.
    EXPECT_EQ(*Find<qCVec4ArrayShaderParam>("lightsConfig2Array")->GetAt(0), qCVec4(10.0f, 3.0f, 0.0f, 0.0f));
    // The fourth component is the cosine of the cone angle, not the angle.
    EXPECT_EQ(*Find<qCVec4ArrayShaderParam>("lightsDirArray")->GetAt(0), qCVec4(0.0f, -1.0f, 0.0f, std::cos(0.5f)));
    EXPECT_FALSE(IsSet("shadowMapSizeArray"));

    // Without bit 30 the second array keeps its values but stays withdrawn; nothing is made twice.
    Withdraw();
    lights.m_uHeader = 1;
    m_oParams.FillLightParams(lights, m_oSet, 1.0f, 1.0f);
    EXPECT_EQ(m_oSet.GetCount(), made);
    EXPECT_TRUE(IsSet("lightsPosArray"));
    EXPECT_EQ(configs->GetCount(), 1u);
    EXPECT_FALSE(IsSet("lightsConfig2Array"));
    EXPECT_FALSE(IsSet("lightsDirArray"));
    // A rewrite with both scales at 1 would have left 5 and 6 here, so 10 and 3 prove the array
    // was not touched.
    EXPECT_EQ(*Find<qCVec4ArrayShaderParam>("lightsConfig2Array")->GetAt(0), qCVec4(10.0f, 3.0f, 0.0f, 0.0f));
}

TEST_F(LightShaderParamsTest, OnlyShadowCastersFillTheirSlot)
{
    const qSForwardLight plain = MakeLight(0.0f, 1.0f);
    // The caster sits in slot 1 on purpose: parameter names and array entries follow the light's
    // slot, not its rank among the casters.
    qSForwardLight caster = MakeLight(0.0f, 1.0f);
    caster.m_uShadowCaster = 1;
    caster.m_pShadow = &m_oShadow;
    qSForwardLightList lights;
    lights.m_apLights[0] = &plain;
    lights.m_apLights[1] = &caster;
    lights.m_uHeader = 2;
    m_oParams.FillLightParams(lights, m_oSet, 1.0f, 1.0f);
    EXPECT_FALSE(IsSet("shadowMatrix1")); // shadows not asked for
    Withdraw();

    lights.m_uHeader = 2 | ForwardLights_Shadows;
    m_oParams.FillLightParams(lights, m_oSet, 1.0f, 1.0f);
    EXPECT_FALSE(IsSet("shadowMatrix0"));
    EXPECT_FALSE(IsSet("shadowTexture0"));
    ASSERT_TRUE(IsSet("shadowMatrix1"));
    // A light that is not cascaded takes the first matrix of its shadow record, the one marked 1.
    EXPECT_EQ(Find<qCMatrix4ShaderParam>("shadowMatrix1")->GetValue().m_af[3][0], 1.0f);
    ASSERT_TRUE(IsSet("shadowTexture1"));
    EXPECT_EQ(Find<qCTextureShaderParam>("shadowTexture1")->GetValue().Get(), &m_oShadowMap);
    auto* sizes = Find<qCVec4ArrayShaderParam>("shadowMapSizeArray");
    ASSERT_TRUE(sizes->IsSet());
    // Width, height and their reciprocals; both sizes are powers of two, so the reciprocals are
    // exact and can be compared for equality.
    EXPECT_EQ(*sizes->GetAt(1), qCVec4(256.0f, 128.0f, 1.0f / 256.0f, 1.0f / 128.0f));
    EXPECT_EQ(*sizes->GetAt(0), qCVec4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(IsSet("gCascadeCount"));
    // Drops the parameter's pointer to the texture, which is a fixture member and not a heap
    // object.
    Find<qCTextureShaderParam>("shadowTexture1")->SetValue(qCTexturePtr());
}

TEST_F(LightShaderParamsTest, CascadedLightsFillTheCascadesAndUseAtMostFour)
{
    qSForwardLight sun = MakeLight(0.0f, 1.0f);
    sun.m_eKind = ForwardLightKind_Cascaded;
    sun.m_uShadowCaster = 1;
    sun.m_pShadow = &m_oShadow;
    qSForwardLightList lights;
    lights.m_apLights[0] = &sun;
    lights.m_uHeader = 1 | ForwardLights_Shadows;
    CLogCapture log;
    // One count below the limit of four and two above it, so the log check after the loop can show
    // that the warning is not repeated.
    for (u32 cascades : {3u, 6u, 7u})
    {
        Withdraw();
        m_oShadow.m_uCascadeCount = cascades;
        m_oParams.FillLightParams(lights, m_oSet, 1.0f, 1.0f);
        const u32 used = cascades < 4 ? cascades : 4;
        EXPECT_EQ(Find<qCIntShaderParam>("gCascadeCount")->GetValue(), i32(used));
        auto* matrices = Find<qCMatrix4ArrayShaderParam>("gDirectShadowMatrixs");
        ASSERT_TRUE(matrices->IsSet());
        ASSERT_EQ(matrices->GetCount(), used);
        // The last matrix used carries its own number: with 3 cascades index 2 holds 3, with 6 or
        // 7 index 3 holds 4.
        EXPECT_EQ(matrices->GetAt(used - 1)->m_af[3][0], f32(used));
        // A cascaded light puts its matrices in the shared array instead of its slot's matrix, but
        // its texture still goes by slot.
        EXPECT_FALSE(IsSet("shadowMatrix0"));
        EXPECT_TRUE(IsSet("shadowTexture0"));
    }
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const CLogCapture::SLine& line) { return line.m_sText.find("shadow cascades") != std::string::npos; }),
              1);
    Find<qCTextureShaderParam>("shadowTexture0")->SetValue(qCTexturePtr());
}

// The split distances of the cascades have declared names, and no fill makes or sets them.
TEST_F(LightShaderParamsTest, SplitDistanceNamesAreDeclaredButNeverFilled)
{
    EXPECT_EQ(GetDirectShadowNearSplitsName(), qCHashId("gDirectShadowNearSplits"_qs));
    EXPECT_EQ(GetDirectShadowFarSplitsName(), qCHashId("gDirectShadowFarSplits"_qs));
    qSForwardLight sun = MakeLight(0.0f, 1.0f);
    sun.m_eKind = ForwardLightKind_Cascaded;
    sun.m_uShadowCaster = 1;
    sun.m_pShadow = &m_oShadow;
    // With four cascades the cascade parameters are filled as far as they go, so the missing split
    // names are not due to a skipped path.
    m_oShadow.m_uCascadeCount = 4;
    qSForwardLightList lights;
    lights.m_apLights[0] = &sun;
    lights.m_uHeader = 1 | ForwardLights_Shadows;
    m_oParams.FillLightParams(lights, m_oSet, 1.0f, 1.0f);
    EXPECT_EQ(m_oSet.FindParam(GetDirectShadowNearSplitsName()), nullptr);
    EXPECT_EQ(m_oSet.FindParam(GetDirectShadowFarSplitsName()), nullptr);
    Find<qCTextureShaderParam>("shadowTexture0")->SetValue(qCTexturePtr());
}

// The parameters live in the set they were made in: a new set (a render module started again)
// gets its own, and a list with a missing light or shadow record fills what it has.
TEST_F(LightShaderParamsTest, ANewSetGetsItsOwnParametersAndMissingRecordsAreSkipped)
{
    qSForwardLight caster = MakeLight(0.0f, 1.0f);
    caster.m_uShadowCaster = 1;
    qSForwardLightList lights;
    // Slot 0 stays without a light although the count of 2 covers it, and the caster in slot 1 has
    // no shadow record.
    lights.m_apLights[1] = &caster;
    lights.m_uHeader = 2 | ForwardLights_Shadows;
    m_oParams.FillLightParams(lights, m_oSet, 1.0f, 1.0f);
    EXPECT_EQ(m_oParams.GetSet(), &m_oSet);
    EXPECT_FALSE(IsSet("shadowTexture1"));
    // The missing light leaves zeros in its entry, and the next light keeps its own index instead
    // of moving down.
    EXPECT_EQ(*Find<qCVec3ArrayShaderParam>("lightsPosArray")->GetAt(0), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(*Find<qCVec3ArrayShaderParam>("lightsPosArray")->GetAt(1), qCVec3(1.0f, 2.0f, 3.0f));
    {
        qCShaderParamSet replacement;
        m_oParams.FillLightParams(lights, replacement, 1.0f, 1.0f);
        EXPECT_EQ(m_oParams.GetSet(), &replacement);
        EXPECT_EQ(replacement.GetCount(), m_oSet.GetCount());
    }
    // The replacement set is destroyed by now, yet it was the last one filled. Switching back must
    // therefore not read through the remembered set pointer.
    m_oParams.FillLightParams(lights, m_oSet, 1.0f, 1.0f);
    EXPECT_EQ(m_oParams.GetSet(), &m_oSet);
    EXPECT_EQ(m_oSet.GetCount(), 16u) << "a set filled again keeps its one group";
}
