/*
 * Checks how a material override changes what a part is drawn with and how overrides share, copy
 * and release what they hold. The free functions pick a material, decide on instanced batching and
 * derive draw flags, and are tested with tables of inputs and expected results. The ownership
 * tests watch the material library's unused list: a dynamic material lands there when its last
 * counted pointer goes. Raw pointers are kept beside the counted ones so that a material can be
 * looked up without being held.
 */
#include "render/MaterialOverride.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class MaterialOverrideTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Materials released by a test wait on the unused list; purging here keeps them from reaching
    // the next test.
    void TearDown() override { PurgeUnusedResources(); }
};

bool IsUnused(const qCMaterial* material)
{
    // The list stores non-const pointers, so the cast is needed for the lookup, which compares
    // addresses.
    return GetMaterialLibrary().GetUnusedList().Contains(const_cast<qCMaterial*>(material));
}
} // namespace

TEST_F(MaterialOverrideTest, ThePartIsDrawnWithTheOverridesMaterialElseItsOwnElseTheDefault)
{
    qCMaterialPtr part = CreateDynamicMaterial();
    qCMaterialPtr fallback = CreateDynamicMaterial();
    qCMaterialOverride override;
    EXPECT_EQ(ChooseDrawMaterial(nullptr, part.Get(), fallback.Get()), part.Get());
    // An override without a material does not hide the part's own one, so parameters can be
    // overridden alone.
    EXPECT_EQ(ChooseDrawMaterial(&override, part.Get(), fallback.Get()), part.Get());
    EXPECT_EQ(ChooseDrawMaterial(&override, nullptr, fallback.Get()), fallback.Get());
    override.m_pMaterial = CreateDynamicMaterial();
    EXPECT_EQ(ChooseDrawMaterial(&override, part.Get(), fallback.Get()), override.m_pMaterial.Get());
}

TEST_F(MaterialOverrideTest, InstancingNeedsEveryCondition)
{
    qCMaterial material;
    qCMaterialOverride empty;
    qCMaterialOverride withParam;
    withParam.m_oPxParams.AddFloatParam(qCHashId("u_alpha"_qs))->SetValue(0.5f);
    // Replacing the material does not prevent batching, while a single overridden parameter does;
    // the cases below hold one of each.
    qCMaterialOverride withMaterialOnly;
    withMaterialOnly.m_pMaterial = CreateDynamicMaterial();
    struct qSCase
    {
        bool m_bGlobal;
        bool m_bMaterial;
        bool m_bPerInstance;
        const qCMaterialOverride* m_pOverride;
        bool m_bExpected;
    };
    const qSCase cases[] = {
        {true, true, false, nullptr, true},           {true, true, false, &empty, true},
        {true, true, false, &withMaterialOnly, true}, {true, true, false, &withParam, false},
        {false, true, false, &empty, false},          {true, false, false, &empty, false},
        {true, true, true, &empty, false},
    };
    // Starting from the accepted case {true, true, false}, the last three rows flip one condition
    // at a time, and each flip alone is enough to refuse.
    for (const qSCase& c : cases)
    {
        material.m_bInstancing = c.m_bMaterial;
        EXPECT_EQ(CanBatchForInstancing(c.m_bGlobal, material, c.m_bPerInstance, c.m_pOverride), c.m_bExpected)
            << c.m_bGlobal << c.m_bMaterial << c.m_bPerInstance << (c.m_pOverride == &withParam);
    }
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(withParam.IsEmpty());
    // A parameter in this set alone must also count as content; withParam covers m_oPxParams.
    qCMaterialOverride vertexOnly;
    vertexOnly.m_oGsParams.AddIntParam(qCHashId("u_count"_qs));
    EXPECT_FALSE(vertexOnly.IsEmpty());
}

TEST_F(MaterialOverrideTest, DrawFlagsFromPassModes)
{
    struct qSCase
    {
        u32 m_uPassFlags;
        u32 m_uA, m_uB, m_uC;
        bool m_bA, m_bB, m_bC;
    };
    // Flag A is set by mode 2 with no pass bit, or by mode 0 together with bit 0x40. B needs mode
    // 1 and bit 0x10; C is set here by mode 2 with bit 0x20. In the last row 0x70 carries all
    // three bits, yet mode 0 leaves B and C off.
    const qSCase cases[] = {
        {0x00, 0, 1, 1, false, false, false}, {0x40, 0, 0, 0, true, false, false},
        {0x00, 2, 2, 2, true, false, false},  {0x10, 0, 1, 0, false, true, false},
        {0x10, 0, 2, 0, false, false, false}, {0x20, 0, 0, 2, false, false, true},
        {0x70, 0, 0, 0, true, false, false},
    };
    qCMaterial material;
    for (const qSCase& c : cases)
    {
        material.m_uPassModeA = c.m_uA;
        material.m_uPassModeB = c.m_uB;
        material.m_uPassModeC = c.m_uC;
        const qSMaterialDrawFlags flags = GetMaterialDrawFlags(material, c.m_uPassFlags);
        EXPECT_EQ(flags.m_bA, c.m_bA) << c.m_uPassFlags << " " << c.m_uA;
        EXPECT_EQ(flags.m_bB, c.m_bB) << c.m_uPassFlags << " " << c.m_uB;
        EXPECT_EQ(flags.m_bC, c.m_bC) << c.m_uPassFlags << " " << c.m_uC;
    }
}

// A dynamic material held by overrides stays alive while any of them counts it, and goes to the
// library's unused list when the last one lets it go.
TEST_F(MaterialOverrideTest, AssignSharesTheMaterialWithItsCountAndClearReleasesIt)
{
    qCMaterialOverride target;
    const qCMaterial* material = nullptr;
    {
        qCMaterialOverride source;
        source.m_pMaterial = CreateDynamicMaterial();
        // A raw pointer adds nothing to the count, so the unused list still shows when the last
        // override lets go.
        material = source.m_pMaterial.Get();
        // Wider than 32 bits, so a copy through a narrower type would lose the upper digits.
        source.m_uDrawTag = 0x1234567890ull;
        source.m_uOverrideKey = 7;
        source.m_oPxParams.AddFloatParam(qCHashId("u_alpha"_qs))->SetValue(0.25f);
        source.m_oVxParams.AddVec2Param(qCHashId("u_offset"_qs));
        target.Assign(source);
        // The parameters are copied as separate objects, unlike the material, which is shared. The
        // target's values must outlive the source, which is destroyed at the end of this block.
        EXPECT_NE(target.m_oPxParams.FindParam(qCHashId("u_alpha"_qs)), source.m_oPxParams.FindParam(qCHashId("u_alpha"_qs)));
    }
    EXPECT_EQ(target.m_pMaterial.Get(), material);
    EXPECT_FALSE(IsUnused(material));
    EXPECT_EQ(target.m_uDrawTag, 0x1234567890ull);
    EXPECT_EQ(target.m_uOverrideKey, 7u);
    const auto* alpha = dynamic_cast<const qCFloatShaderParam*>(target.m_oPxParams.FindParam(qCHashId("u_alpha"_qs)));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetValue(), 0.25f);
    EXPECT_EQ(target.m_oVxParams.GetCount(), 1u);

    target.Clear();
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_FALSE(target.m_pMaterial);
    EXPECT_EQ(target.m_uDrawTag, 0u);
    // Clear resets the draw tag but leaves the override key as it was, and IsEmpty does not take
    // the key into account.
    EXPECT_EQ(target.m_uOverrideKey, 7u);
    EXPECT_TRUE(IsUnused(material));
}

TEST_F(MaterialOverrideTest, GrowingAVectorAssignsEachNewElementAndShrinkingDestroysTheSurplus)
{
    qCMaterialOverride sources[3];
    for (u32 i = 0; i < 3; ++i)
    {
        sources[i].m_uDrawTag = 10 + i;
        sources[i].m_oPxParams.AddIntParam(qCHashId("u_index"_qs))->SetValue(i32(i));
    }
    sources[2].m_pMaterial = CreateDynamicMaterial();
    const qCMaterial* shared = sources[2].m_pMaterial.Get();

    qCTVector<qCMaterialOverride> overrides;
    ResizeMaterialOverrides(overrides, sources, 1);
    overrides[0].m_uDrawTag = 99; // kept: only new elements are assigned
    // Growing from 1 to 3 assigns elements 1 and 2 from the sources at the same indices, giving
    // tags 11 and 12. Element 0 keeps the 99 written above and is not set back to 10.
    ResizeMaterialOverrides(overrides, sources, 3);
    ASSERT_EQ(overrides.GetCount(), 3u);
    EXPECT_EQ(overrides[0].m_uDrawTag, 99u);
    EXPECT_EQ(overrides[1].m_uDrawTag, 11u);
    EXPECT_EQ(overrides[2].m_uDrawTag, 12u);
    const auto* index = dynamic_cast<const qCIntShaderParam*>(overrides[2].m_oPxParams.FindParam(qCHashId("u_index"_qs)));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetValue(), 2);
    EXPECT_EQ(overrides[2].m_pMaterial.Get(), shared);

    // With the source's pointer gone, element 2 of the vector is the last holder, so destroying
    // that element must move the material to the unused list.
    sources[2].m_pMaterial.Release();
    EXPECT_FALSE(IsUnused(shared));
    ResizeMaterialOverrides(overrides, nullptr, 2);
    EXPECT_EQ(overrides.GetCount(), 2u);
    EXPECT_TRUE(IsUnused(shared));
    // Without sources the new elements stay in their default state: no material, no parameters and
    // a draw tag of 0.
    ResizeMaterialOverrides(overrides, nullptr, 4);
    EXPECT_TRUE(overrides[3].IsEmpty());
    EXPECT_EQ(overrides[3].m_uDrawTag, 0u);
}
