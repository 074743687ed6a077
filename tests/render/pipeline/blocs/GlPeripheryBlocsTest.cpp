// The distortion, heat map and infinite blur blocs on the GL module at 320 x 180, each wired into a
// test pipeline of its own (no pipeline of the engine builds them): the images read back are
// checked by their properties.
#include "render/Camera.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/RenderDefaults.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "render/ShaderVariant.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/blocs/DistortRenderBloc.h"
#include "render/pipeline/blocs/HeatmapRenderBloc.h"
#include "render/pipeline/blocs/InfiniteBlurRenderBloc.h"
#include "render/pipeline/layers/ViewRenderLayer.h"

#include <memory>
#include <vector>

// Named: the unity build puts this file beside others with their own constants of these names.
namespace periphery_gl_test
{
namespace
{
constexpr u32 kWidth = 320;
constexpr u32 kHeight = 180;
constexpr u32 kOpaquePass = 265454300u;

// Files its draws once culling is over.
class CListPov : public qCRenderPov
{
public:
    void EndFrame() override
    {
        for (const qSRenderDraw& draw : m_vDraws)
            DrawPrimitive(draw);
    }
    std::vector<qSRenderDraw> m_vDraws;
};

struct SPlaced
{
    qCMatrix4 m_mWorld = qCMatrix4::Identity;
    f32 m_afBox[6];
    // The unit cube scaled, then moved to centre.
    SPlaced(const qCVec3& scale, const qCVec3& centre)
    {
        m_mWorld.m_af[0][0] = scale.m_fX;
        m_mWorld.m_af[1][1] = scale.m_fY;
        m_mWorld.m_af[2][2] = scale.m_fZ;
        m_mWorld.SetTranslation(centre);
        const f32 box[6] = {centre.m_fX - scale.m_fX * 0.5f, centre.m_fY - scale.m_fY * 0.5f,
                            centre.m_fZ - scale.m_fZ * 0.5f, centre.m_fX + scale.m_fX * 0.5f,
                            centre.m_fY + scale.m_fY * 0.5f, centre.m_fZ + scale.m_fZ * 0.5f};
        std::copy(box, box + 6, m_afBox);
    }
};

class GlPeripheryBlocsTest : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_pModule->CreateDefaultResources();
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = kWidth;
        m_oView.m_pTarget->m_uHeight = kHeight;
        m_oView.m_oClearColour = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
        m_oCamera.m_oClear.m_cClearColor = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
        m_pPipeline = std::make_unique<qCRenderPipeline>();
        m_pMain = m_pPipeline->AddPassFamily(kRenderPassFamilyMain, "Main"_qs);
        m_pOpaque = m_pMain->AddPass(kOpaquePass, "PBR Opaque"_qs, 0);
        m_oPov.m_uPassFamilyId = kRenderPassFamilyMain;
        m_oCamera.SetEye(qCVec3(0.0f, 0.0f, 5.0f));
        m_oCamera.m_v3Target = qCVec3(0.0f, 0.0f, 0.0f);
        m_oCamera.m_fFov = 50.0f;
        m_oCamera.m_fNear = 0.5f;
        m_oCamera.m_fFar = 20.0f;
        const u32 flags = ResourceLoad_CreateApiObject;
        GetGeometryLibrary().GetResource(qCResourceRef("Meshes"_qs, "Cube.ogeo"_qs), &flags, m_pCube);
        ASSERT_TRUE(m_pCube && m_pCube->HasApiObject());
    }
    void ReleaseHeld() override
    {
        m_oPov.m_vDraws.clear();
        m_pOutput.Release();
        m_vMaterials.clear();
        m_pCube.Release();
        if (m_pPipeline)
        {
            m_pModule->SetRenderTarget(nullptr);
            m_pPipeline->Clear();
            m_pPipeline.reset();
        }
        m_oView.Release();
        if (m_pModule)
            m_pModule->ReleaseDefaultResources();
    }

    // A flat colour, announced as loaded so that the pipeline gives it its pass table.
    qCMaterial* FlatMaterial(const qCVec4& colour)
    {
        qCMaterialPtr material = CreateDynamicMaterial();
        material->Lock();
        material->SetShader("u_EmissiveColor"_qs);
        material->Unlock();
        material->m_oParams.AddVec4Param(qCHashId("u_EmissiveColor"_qs))->SetValue(colour);
        m_pModule->NotifyMaterialLoaded(material.Get());
        m_vMaterials.push_back(material);
        return material.Get();
    }
    void AddDraw(qCMaterial* material, const SPlaced& placed)
    {
        qSRenderDraw draw;
        draw.m_pGeometry = m_pCube.Get();
        draw.m_pMaterial = material;
        draw.m_pWorldMatrix = &placed.m_mWorld;
        draw.m_pBox = placed.m_afBox;
        m_oPov.m_vDraws.push_back(draw);
    }
    // A view layer with its own colour and depth, drawing the opaque pass.
    qCViewRenderLayer* AddSceneLayer()
    {
        auto* layer = static_cast<qCViewRenderLayer*>(m_pPipeline->AddLayer(new qCViewRenderLayer));
        layer->SetName("Scene"_qs);
        layer->m_oTarget = CreateDynamicRenderTarget();
        qCRenderTarget& target = *layer->m_oTarget;
        target.m_uWidth = kWidth;
        target.m_uHeight = kHeight;
        target.m_bUsesFramebuffer = true;
        EXPECT_TRUE(target.CreateColorTexture(TextureFormat_RGBA8, 0));
        EXPECT_TRUE(target.CreateDepthTexture(TextureFormat_Depth));
        layer->SetCamera(&m_oCamera);
        m_oPov.m_vpPasses.Append(layer->AddOpaquePass(m_pOpaque));
        return layer;
    }
    // Output enabled, layers ordered, GPU objects made, the point of view added.
    void Finish(qIRenderLayer* output)
    {
        output->m_bEnabled = true;
        m_pPipeline->Setup(&m_oView);
        m_pPipeline->SortLayers();
        for (qIRenderLayer* layer : m_pPipeline->GetLayers())
            if (layer->m_oTarget && layer->m_oTarget->m_uFramebufferId == 0)
            {
                EXPECT_TRUE(m_pModule->CreateRenderTargetGpuObject(*layer->m_oTarget));
            }
        m_pPipeline->AddPov(&m_oPov);
    }
    qSGlTestImage Read(const qIRenderLayer& layer)
    {
        qSGlTestImage image;
        image.m_uWidth = layer.m_oTarget->m_uWidth;
        image.m_uHeight = layer.m_oTarget->m_uHeight;
        image.m_vPixels.resize(size_t(image.m_uWidth) * image.m_uHeight * 4);
        m_pModule->ReadRenderTargetPixels(layer.m_oTarget.Get(), image.m_vPixels.data());
        m_pModule->SetRenderTarget(nullptr);
        return image;
    }
    static bool IsRed(const u8* p) { return p[0] > 200 && p[1] < 50 && p[2] < 50; }
    // The first red column of row y; kWidth when none.
    static u32 FirstRed(const qSGlTestImage& image, u32 y)
    {
        for (u32 x = 0; x < image.m_uWidth; ++x)
            if (IsRed(image.At(x, y)))
                return x;
        return image.m_uWidth;
    }
    static u32 LastRed(const qSGlTestImage& image, u32 y)
    {
        for (u32 x = image.m_uWidth; x-- > 0;)
            if (IsRed(image.At(x, y)))
                return x;
        return image.m_uWidth;
    }

    qCRenderView m_oView;
    qCCamera m_oCamera;
    std::unique_ptr<qCRenderPipeline> m_pPipeline;
    qSRenderPassFamily* m_pMain = nullptr;
    qSRenderPassDesc* m_pOpaque = nullptr;
    CListPov m_oPov;
    qCGeometryPtr m_pCube;
    std::vector<qCMaterialPtr> m_vMaterials;
    qCTexturePtr m_pOutput;
};
} // namespace

// A slab of distortion material in front of the left half of a red cube moves what lies behind
// it by its offset (12 pixels to the left). A second slab behind the right half is hidden by the
// scene's depth, so the cube's right edge stays put; a frame without the slabs shows the scene.
TEST_F(GlPeripheryBlocsTest, DistortionMaterialShiftsThePixelsBehindIt)
{
    ASSERT_TRUE(IsReady());
    qCViewRenderLayer* scene = AddSceneLayer();
    qCDistortRenderBloc bloc;
    bloc.CreateLayers(m_oView, *m_pPipeline, scene);
    bloc.m_pDistortionLayer->SetCamera(&m_oCamera);
    m_oPov.m_vpPasses.Append(bloc.m_pDistortionPass);
    bloc.CreateShaderParams();
    bloc.UpdateView(m_oCamera);
    Finish(bloc.GetOutputLayer());

    const SPlaced cube(qCVec3(1.0f, 1.0f, 1.0f), qCVec3(0.0f, 0.0f, 0.0f));
    const SPlaced slab(qCVec3(1.5f, 3.0f, 0.1f), qCVec3(-0.75f, 0.0f, 1.5f));
    AddDraw(FlatMaterial(qCVec4(1.0f, 0.0f, 0.0f, 1.0f)), cube);
    // Red and green of a distortion material are its offset in pixels.
    qCMaterial* distortion = FlatMaterial(qCVec4(12.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_FALSE(distortion->m_vPasses.IsEmpty());
    distortion->m_vPasses[0].m_iValue = i32(qCDistortRenderBloc::kPassId);
    AddDraw(distortion, slab);
    const SPlaced hidden(qCVec3(1.5f, 3.0f, 0.1f), qCVec3(0.75f, 0.0f, -1.5f));
    AddDraw(distortion, hidden);

    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(m_pOutput.Get(), bloc.GetOutputLayer()->GetOutputTexture());
    const qSGlTestImage before = Read(*scene);
    const qSGlTestImage after = Read(*bloc.GetOutputLayer());
    const u32 y = kHeight / 2;
    const u32 left = FirstRed(before, y);
    ASSERT_LT(left, kWidth) << SaveGlTestImage(before);
    EXPECT_EQ(FirstRed(after, y), left - 12) << SaveGlTestImage(after);
    EXPECT_EQ(LastRed(after, y), LastRed(before, y)) << SaveGlTestImage(after);
    // Away from the slab the scene comes through as it was.
    for (const u32 x : {2u, kWidth - 3})
        EXPECT_EQ(after.At(x, 2)[2], before.At(x, 2)[2]) << x;

    // The distortion target is cleared every frame.
    m_oPov.m_vDraws.resize(1);
    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    const qSGlTestImage plain = Read(*bloc.GetOutputLayer());
    EXPECT_EQ(FirstRed(plain, y), left) << SaveGlTestImage(plain);
    bloc.ReleaseShaderParams();
}

// Three cubes nested at one place and one alone: every face drawn adds heat, so the pile is shown
// hotter (towards red) than the lone cube (towards blue), and empty pixels stay black. Switched
// off, the heat pass takes no draws and the display only clears.
TEST_F(GlPeripheryBlocsTest, HeatMapColoursWhereDrawsPileUp)
{
    ASSERT_TRUE(IsReady());
    qCHeatmapRenderBloc bloc;
    bloc.BuildChain(m_oView, *m_pPipeline);
    ASSERT_NE(bloc.m_pHeatPass->m_pAccumulatorMaterial, nullptr);
    ASSERT_NE(bloc.GetOutputLayer()->m_oMaterial, nullptr);
    bloc.SetRenderCamera(&m_oCamera);
    bloc.SetCullCamera(&m_oCamera);
    m_oPov.m_vpAllDrawPasses.Append(bloc.m_pHeatPass);
    Finish(bloc.GetOutputLayer());

    qCMaterial* red = FlatMaterial(qCVec4(1.0f, 0.0f, 0.0f, 1.0f));
    const SPlaced pile[3] = {SPlaced(qCVec3(1.0f, 1.0f, 1.0f), qCVec3(-1.2f, 0.0f, 0.0f)),
                             SPlaced(qCVec3(0.8f, 0.8f, 0.8f), qCVec3(-1.2f, 0.0f, 0.0f)),
                             SPlaced(qCVec3(0.6f, 0.6f, 0.6f), qCVec3(-1.2f, 0.0f, 0.0f))};
    const SPlaced alone(qCVec3(1.0f, 1.0f, 1.0f), qCVec3(1.2f, 0.0f, 0.0f));
    for (const SPlaced& placed : pile)
        AddDraw(red, placed);
    AddDraw(red, alone);

    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const qSGlTestImage image = Read(*bloc.GetOutputLayer());
    const u32 y = kHeight / 2;
    const u8* hot = image.At(kWidth / 2 - 46, y);
    const u8* warm = image.At(kWidth / 2 + 46, y);
    const u8* empty = image.At(kWidth / 2, 10);
    EXPECT_GT(hot[0], warm[0] + 80) << SaveGlTestImage(image);
    EXPECT_GT(warm[2], hot[2] + 80) << SaveGlTestImage(image);
    EXPECT_EQ(empty[0] + empty[1] + empty[2], 0) << SaveGlTestImage(image);

    bloc.SetEnabled(false);
    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    qCTVector<const qSRenderDraw*> order;
    bloc.m_pHeatPass->GetDrawOrder(order);
    EXPECT_TRUE(order.IsEmpty());
    const qSGlTestImage off = Read(*bloc.GetOutputLayer());
    EXPECT_EQ(off.At(kWidth / 2 - 46, y)[0] + off.At(kWidth / 2 - 46, y)[1], 0) << SaveGlTestImage(off);
}

// The infinite blur chain over one bright block on black: level 0 keeps the block, the output
// holds the block plus a glow that fades with distance and reaches far beyond the block.
TEST_F(GlPeripheryBlocsTest, InfiniteBlurSpreadsABrightBlockOverEveryLevel)
{
    ASSERT_TRUE(IsReady());
    auto* input = static_cast<qCPostFxRenderLayer*>(m_pPipeline->AddLayer(new qCPostFxRenderLayer));
    input->CreateTargetWithColors(qCUInt2(kWidth, kHeight), TextureFormat_RGBA8, 1, false);
    ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(*input->m_oTarget));
    m_pModule->SetRenderTarget(input->m_oTarget.Get());
    m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, false);
    glEnable(GL_SCISSOR_TEST);
    glScissor(156, 86, 8, 8);
    m_pModule->Clear(qCColor(1.0f, 1.0f, 1.0f, 1.0f), true, false);
    glDisable(GL_SCISSOR_TEST);
    m_pModule->SetRenderTarget(nullptr);

    qCInfiniteBlurRenderBloc bloc;
    bloc.m_uReferenceWidth = kWidth;
    bloc.m_uReferenceHeight = kHeight;
    bloc.m_bFinalCombine = true;
    qCPostFxRenderLayer* output = bloc.BuildChainWithCopy(*m_pPipeline, input, m_oView);
    ASSERT_NE(output, nullptr);
    // 160x90, 80x45, 40x22, 20x11, 10x5.
    EXPECT_EQ(bloc.m_uLevelCount, 5u);
    // Small weights keep the glow below white away from the block.
    qCInfiniteBlurRenderBlocSettings settings;
    settings.m_fPassWeightScale = 0.05f;
    bloc.ApplySettings(&settings);
    for (qIRenderLayer* layer : m_pPipeline->GetLayers())
    {
        if (layer == input)
            continue;
        if (layer->m_oTarget->m_uFramebufferId == 0)
        {
            ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(*layer->m_oTarget));
        }
        layer->Render(*m_pPipeline, m_oView);
    }
    m_pModule->SetRenderTarget(nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const qSGlTestImage level0 = Read(*bloc.m_apDownSampleLayers[0]);
    EXPECT_GT(level0.At(80, 45)[0], 200) << SaveGlTestImage(level0);
    EXPECT_EQ(level0.At(10, 10)[0], 0) << SaveGlTestImage(level0);
    // The 4x4 box of the down-samples keeps a level's total: the block's light reaches the
    // coarsest level.
    const qSGlTestImage coarsest = Read(*bloc.m_apDownSampleLayers[4]);
    EXPECT_GT(coarsest.At(5, 2)[0], 0) << SaveGlTestImage(coarsest);

    const qSGlTestImage image = Read(*output);
    ASSERT_EQ(image.m_uWidth, 160u);
    const u8 centre = image.At(80, 45)[0], near = image.At(80 + 8, 45)[0], far = image.At(80 + 25, 45)[0];
    EXPECT_EQ(centre, 255) << SaveGlTestImage(image);
    EXPECT_GT(near, far) << SaveGlTestImage(image);
    EXPECT_GT(far, 0) << SaveGlTestImage(image);
}

// Every shader of these blocs builds into a program with the post-effect key.
TEST_F(GlPeripheryBlocsTest, EveryShaderOfTheseBlocsBuilds)
{
    ASSERT_TRUE(IsReady());
    for (const char* name : {"DistortPass.px.ot", "IbDownSample16.px.ot", "IbHorizontalBlurFx.px.ot",
                             "IbVerticalBlurFx.px.ot", "IbCombinePass16.px.ot", "IbFinalCombine16.px.ot",
                             "IbFinalCombine16Alpha.px.ot", "HeatMap\\HeatDisplay.px.ot"})
    {
        qCPostFxRenderLayer layer;
        layer.SetShader(MakeShaderRef(name));
        ASSERT_TRUE(layer.m_oMaterial) << name;
        qCShader* shader = layer.m_oMaterial->UiGetShader();
        ASSERT_NE(shader, nullptr) << name;
        const qCShaderVariantPtr* slot = shader->GetVariant(layer.GetVariantKey(), nullptr);
        EXPECT_TRUE(slot && *slot && (*slot)->GetGpuObject()) << name;
    }
}
} // namespace periphery_gl_test
