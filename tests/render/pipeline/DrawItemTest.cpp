// Operations on one draw of a material pass: the distance orderings, the one-line description,
// the bone palette's limit of 64, and the material bound again after a kept override.
#include "render/pipeline/MaterialRenderPass.h"

#include "render/Material.h"
#include "render/MaterialOverride.h"
#include "render/RenderModuleTestSupport.h"
#include "render/ShaderParam.h"
#include "render/ShaderVariant.h"
#include "render/Skeleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// m_oDraw.m_pBox points into this same object's m_afBox, so a copied or moved box would still
// refer to the array of the object it came from. The tests build these as named locals and pass
// only m_oDraw on.
struct SBoxedDraw
{
    f32 m_afBox[6];
    qSRenderDraw m_oDraw;
    // A box of half size 1 about (x, 0, 0).
    explicit SBoxedDraw(f32 x) : m_afBox{x - 1.0f, -1.0f, -1.0f, x + 1.0f, 1.0f, 1.0f} { m_oDraw.m_pBox = m_afBox; }
};

// Logs bind, unbind and draw in the inherited m_vCalls. The other overrides have empty bodies and
// leave no entry, so an expected list has to name just these three kinds of call.
class CBindCountingModule : public qCRecordingRenderModule
{
public:
    void BindShaderProgram(qCShaderVariant&) override {}
    void UnbindShaderProgram() override {}
    void ApplyMaterialPass(qCMaterial&, qSDrawContext&) override { m_vCalls.push_back("bind"); }
    void EndMaterialPass(qCMaterial&, qSDrawContext&) override { m_vCalls.push_back("unbind"); }
    void ResetRasterState() override {}
    void ApplyShaderParams(qCShaderVariant&, qCShaderParamSet&, const qSShaderParamsOptions&) override {}
    void Draw(qSDrawItem&) override { m_vCalls.push_back("draw"); }
    void EndDraw(const qCGeometry*, const qSRenderDraw&, qSRenderState*) override {}
};

// Resolves each draw to the one member variant and accepts it, so a second bind in the log cannot
// come from a change of shader variant.
class COneVariantPass : public qCMaterialRenderPass
{
public:
    qCShaderVariant m_oVariant;

protected:
    qCShaderVariant* ResolveVariant(qSRenderDraw&, u64, bool*) override { return &m_oVariant; }
    bool CanDrawVariant(const qCShaderVariant*) const override { return true; }
    bool IsVariantInvalid(const qCShaderVariant*) const override { return false; }
};
} // namespace

TEST(DrawItemTest, NearerAndFartherAreStrict)
{
    SBoxedDraw a(2.0f), b(-2.0f), c(5.0f);
    const qCVec3 origin(0.0f, 0.0f, 0.0f);
    // The boxes of a and b are centred at x 2 and x -2, both 2 away from the origin. Neither may
    // count as nearer or farther, because a sort needs a strict ordering and breaks when two equal
    // elements each claim to come first.
    EXPECT_FALSE(qSRenderDraw::IsNearer(a.m_oDraw, b.m_oDraw, origin)) << "equal distances";
    EXPECT_FALSE(qSRenderDraw::IsFarther(a.m_oDraw, b.m_oDraw, origin));
    EXPECT_TRUE(qSRenderDraw::IsNearer(a.m_oDraw, c.m_oDraw, origin));
    EXPECT_TRUE(qSRenderDraw::IsFarther(c.m_oDraw, a.m_oDraw, origin));
    // Seen from x 5 the centres of c, a and b are 0, 3 and 7 away, so the order now depends on the
    // viewpoint and no longer on the distance from the origin.
    const qCVec3 right(5.0f, 0.0f, 0.0f);
    EXPECT_TRUE(qSRenderDraw::IsNearer(c.m_oDraw, a.m_oDraw, right));
    EXPECT_TRUE(qSRenderDraw::IsFarther(b.m_oDraw, a.m_oDraw, right));
}

TEST(DrawItemTest, DescriptionNamesTheKindAndTheMaterial)
{
    qCMaterial material;
    const qCMatrix4 pose[1];
    // A bind pose turns Mesh into AnimMesh, and a particle tank takes precedence over the pose. A
    // material without a name leaves nothing after the colon, while a null material is written as
    // NULL.
    const struct
    {
        bool m_bParticles, m_bSkinned, m_bMaterial;
        const char* m_pExpected;
    } cases[] = {
        {false, false, false, "[Mesh|Mat:NULL]"},
        {false, true, true, "[AnimMesh|Mat:]"},
        {true, true, true, "[Part|Mat:]"},
    };
    for (const auto& c : cases)
    {
        qSRenderDraw draw;
        // The material's address serves merely as a non-null tank pointer. This holds as long as
        // the description tests the pointer and does not read through it.
        draw.m_pParticleTank = c.m_bParticles ? reinterpret_cast<qCParticleTank*>(&material) : nullptr;
        draw.m_pBindPose = c.m_bSkinned ? pose : nullptr;
        draw.m_pMaterial = c.m_bMaterial ? &material : nullptr;
        // The text already in the string must survive, which shows that the description is
        // appended and does not replace it.
        qCTString<qChar> narrow("draw "_qs);
        draw.AppendDescription(narrow);
        EXPECT_EQ(std::string(narrow.CStr()), std::string("draw ") + c.m_pExpected);
        qCTString<qCharW> wide;
        draw.AppendDescription(wide);
        // This must stop the test on a mismatch, since the loop below indexes the expected text by
        // the length of the wide string.
        ASSERT_EQ(wide.GetLength(), std::string(c.m_pExpected).size());
        for (u32 i = 0; i < wide.GetLength(); ++i)
            EXPECT_EQ(wide.GetData()[i], qCharW(c.m_pExpected[i]));
    }
}

TEST(DrawItemTest, APaletteHoldsAtMost64Matrices)
{
    qCSkeleton skeleton;
    // Six matrices more than the palette takes, so the limit is really reached.
    std::vector<qCMatrix4> pose(70);
    qSSkinBoneMap map;
    for (u32 i = 0; i < 70; ++i)
    {
        skeleton.AddBone(qCTString<>(("b" + std::to_string(i)).c_str()));
        *map.m_vSkeletonBoneOfMeshBone.AppendDefault() = i;
        // Each pose matrix carries its own index as its x translation, so a palette entry tells
        // which bone it came from.
        pose[i].SetTranslation(qCVec3(f32(i), 0.0f, 0.0f));
    }
    qSRenderDraw draw;
    draw.m_pBindPose = pose.data();
    draw.m_uBindPoseCount = 70;
    draw.m_pBoneMap = &map;
    draw.m_pSkeleton = &skeleton;
    qSBonePalette palette;
    palette.Fill(draw);
    EXPECT_EQ(palette.GetCount(), 64u);
    // The last entry holds bone 63, so the cut drops bones 64 to 69 from the end and keeps the
    // order of the rest.
    EXPECT_EQ(palette.m_amMatrices[63].GetTranslation().m_fX, 63.0f);
    // Filling the same palette again from a draw without a pose brings the count from 64 to 0, so
    // a fill replaces the earlier contents.
    palette.Fill(qSRenderDraw());
    EXPECT_EQ(palette.GetCount(), 0u) << "not skinned";
}

TEST(DrawItemTest, AKeptOverrideWithParametersBindsTheSameMaterialAgain)
{
    CBindCountingModule module;
    qCMaterial material;
    qCMaterialOverride empty, tinted;
    tinted.m_oPxParams.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(1.0f, 0.0f, 0.0f, 1.0f));
    // Only the address is used, as a non-null mesh buffer; the module's Draw does not look at it.
    const char buffer = 0;
    // Each case adds three draws of one material: the first with the override named here, the
    // second with none, the third with the empty one. Only kept parameters that were really set
    // force a second bind, and it comes before the second draw. The third draw needs none, since
    // nothing was set in between.
    const struct
    {
        bool m_bKeep;
        qCMaterialOverride* m_pFirst;
        std::vector<std::string> m_vExpected;
    } cases[] = {
        {false, &tinted, {"bind", "draw", "draw", "draw", "unbind"}},
        {true, &empty, {"bind", "draw", "draw", "draw", "unbind"}},
        {true, &tinted, {"bind", "draw", "bind", "draw", "draw", "unbind"}},
    };
    for (const auto& c : cases)
    {
        COneVariantPass pass;
        pass.m_bKeepDrawParameters = c.m_bKeep;
        for (qCMaterialOverride* override : {c.m_pFirst, static_cast<qCMaterialOverride*>(nullptr), &empty})
        {
            qSRenderDraw draw;
            draw.m_pMaterial = &material;
            draw.m_pOverride = override;
            draw.m_pMeshBuffer = reinterpret_cast<const qCMeshBuffer*>(&buffer);
            ASSERT_NE(pass.AddDraw(draw, 0), nullptr);
        }
        // Clears the calls of the previous case, so the log holds this render alone.
        module.m_vCalls.clear();
        pass.Render();
        EXPECT_EQ(module.m_vCalls, c.m_vExpected) << "keep " << c.m_bKeep;
        pass.Clear();
    }
}
