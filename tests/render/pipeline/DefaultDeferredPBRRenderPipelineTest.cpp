// The ready-made deferred pipeline: its layer chain and order, targets and shared depths, pass
// families, parameters on creation and per camera, and its reactions to settings.
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/pipeline/blocs/ShaderReferenceTestSupport.h"
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"
#include "render/pipeline/layers/ViewRenderLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Each test starts with a fresh pipeline on which only Setup has run. The parameters that
// CreateGlobalParams adds and the order that SortLayers computes do not exist yet, so a test that
// reads them makes that call itself. The view, its target and the pipeline are rebuilt for each
// test, so settings and cameras given in one test cannot show up in the next.
class DefaultDeferredPipelineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // Init comes first because the next two lines write through m_pTarget, and the size is
        // written before Setup because the pipeline's own targets are expected to come out at 320
        // by 180.
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = 320;
        m_oView.m_pTarget->m_uHeight = 180;
        m_pPipeline = std::make_unique<qCDefaultDeferredPBRRenderPipeline>();
        m_pPipeline->Setup(&m_oView);
    }
    void TearDown() override
    {
        // The pipeline was given the view's address and its copy layer writes to the view's
        // target, so it goes before the view is released. Resetting a pointer that a test has
        // already emptied does nothing.
        m_pPipeline.reset();
        m_oView.Release();
    }

    // The lookup goes by the hash of the name, and null comes back both when the set has no such
    // parameter and when it has one of another type. Callers that dereference the result directly
    // therefore rely on CreateGlobalParams having run.
    template <class TParam>
    TParam* Param(qCShaderParamSet& set, const char* name) const
    {
        return dynamic_cast<TParam*>(set.FindParam(qCHashId(qCTStringRef<>(name))));
    }
    // The layer is fetched again on each call, not cached. After Clear the layer getters return
    // null, so this helper and Final() are for use only while the layers exist; Global() goes to
    // the pipeline itself and still works then.
    qCShaderParamSet& Compositing() const { return m_pPipeline->GetCompositingLayer()->m_oPixelParamSet; }
    qCShaderParamSet& Final() const { return m_pPipeline->GetFinalCompositingLayer()->m_oPixelParamSet; }
    qCShaderParamSet& Global() const { return m_pPipeline->GetGlobalParams(); }
    // Gives the index of the first entry with the same address, or -1. As -1 is less than any real
    // index, a missing layer on the left of a less-than check would pass, so presence has to be
    // checked separately.
    static i32 IndexOf(const std::vector<const qIRenderLayer*>& list, const qIRenderLayer* layer)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == layer)
                return i32(i);
        return -1;
    }

    // Members are destroyed in reverse order, so the module, declared first, outlives the view and
    // the pipeline that use it.
    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
    std::unique_ptr<qCDefaultDeferredPBRRenderPipeline> m_pPipeline;
};

// Elements are compared with an absolute tolerance of 1e-4, which absorbs rounding from inverses
// and products; a mismatch prints its row and column.
void ExpectDeferredMatrixEq(const qCMatrix4& a, const qCMatrix4& b)
{
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m_af[r][c], b.m_af[r][c], 1e-4f) << r << "," << c;
}
} // namespace

TEST_F(DefaultDeferredPipelineTest, IsMadeByItsClassFactoryAsAPipeline)
{
    qIMetaClass* meta = FindMetaClassByName("qCDefaultDeferredPBRRenderPipeline", false);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(qCDefaultDeferredPBRRenderPipeline::kTypeId, 0x13FBFA43u);
    EXPECT_EQ(qCRenderPipeline::kTypeId, 0x13FBFA12u);
    // Held by its base type, so the checks below show what code that knows only qCRenderPipeline
    // gets from the factory.
    auto* made = static_cast<qCRenderPipeline*>(meta->CreateInstance());
    ASSERT_NE(made, nullptr);
    // Asked through the base pointer, the object must still answer with the derived class's id and
    // not the base id checked above.
    EXPECT_EQ(made->GetTypeId(), 0x13FBFA43u);
    // Layers come with Setup, never with the constructor.
    EXPECT_TRUE(made->GetLayers().IsEmpty());
    // The meta class made the instance, so it also destroys it.
    meta->DeleteInstance(made);
}

TEST_F(DefaultDeferredPipelineTest, PassFamiliesAndTheirPasses)
{
    // One expected pass: the family it is looked up in, then the id, name and mode it must carry.
    struct SCase
    {
        u32 m_uFamily;
        u32 m_uPass;
        const char* m_pName;
        i32 m_iMode;
    };
    // Row order matters within a family, because the n-th row of a family is compared with the
    // n-th pass of that family.
    const SCase cases[] = {
        {kRenderPassFamilyMain, 265454300u, "PBR Opaque", 0},
        {kRenderPassFamilyMain, 336326510u, "Forward Opaque", 1},
        {kRenderPassFamilyMain, 336326520u, "Forward Transparent", 2},
        {kRenderPassFamilyMain, 336326530u, "Forward Additive", 4},
        {kRenderPassFamilyMain, 336326540u, "Debug Draw", 5},
        {kRenderPassFamilyMain, 336390152u, "Heat data", 5},
        {kRenderPassFamilyShadow, kRenderPassBasicShadow, "Basic Shadow", 0},
    };
    ASSERT_EQ(m_pPipeline->GetPassFamilies().GetCount(), 2u);
    EXPECT_STREQ(m_pPipeline->FindPassFamily(kRenderPassFamilyMain)->m_sName.CStr(), "Main");
    EXPECT_STREQ(m_pPipeline->FindPassFamily(kRenderPassFamilyShadow)->m_sName.CStr(), "Shadow");
    // One running position per family, 0 for main and 1 for shadow. "Basic Shadow" is the seventh
    // row, but it is the first to use the second counter, so it is compared with pass 0 of the
    // shadow family.
    u32 index[2] = {0, 0};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qSRenderPassFamily* family = m_pPipeline->FindPassFamily(c.m_uFamily);
        const u32 at = index[c.m_uFamily == kRenderPassFamilyShadow]++;
        // Stops the test before an index past the end of the family's list.
        ASSERT_LT(at, family->m_vpPasses.GetCount());
        EXPECT_EQ(family->m_vpPasses[at]->m_uPassId, c.m_uPass);
        EXPECT_STREQ(family->m_vpPasses[at]->m_sName.CStr(), c.m_pName);
        EXPECT_EQ(family->m_vpPasses[at]->m_iMode, c.m_iMode);
    }
    // The point of view files into the four material passes, in order.
    qCRenderPov& pov = m_pPipeline->GetPov();
    // An exact count, checked before the list is indexed up to 3.
    ASSERT_EQ(pov.m_vpPasses.GetCount(), 4u);
    EXPECT_EQ(pov.m_uPassFamilyId, kRenderPassFamilyMain);
    // Slot 0 is the geometry layer's first pass and slots 1 to 3 are the forward layer's passes 0
    // to 2, hence the shift by one in the loop. Addresses are compared, so the point of view must
    // file into the very passes the layers hold.
    EXPECT_EQ(pov.m_vpPasses[0], m_pPipeline->GetGeometryLayer()->m_vpPasses[0]);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(pov.m_vpPasses[i + 1], m_pPipeline->GetForwardLayer()->m_vpPasses[i]);
    EXPECT_TRUE(m_pPipeline->GetPovs().Contains(&pov));
    EXPECT_TRUE(m_pPipeline->GetShadowManagers().Contains(&m_pPipeline->GetShadowManager()));
    EXPECT_TRUE(m_pPipeline->GetLightHarvesters().Contains(&m_pPipeline->GetHarvester()));
    // The harvester must point at the same shadow manager that the pipeline lists, not at one of
    // its own.
    EXPECT_EQ(m_pPipeline->GetHarvester().m_pShadowManager, &m_pPipeline->GetShadowManager());
}

TEST_F(DefaultDeferredPipelineTest, LayerChainIsCreatedOnceAndSortedByDependencies)
{
    // This list is in creation order. The order from SortLayers is a separate list, checked
    // further down.
    const qCTVector<qIRenderLayer*>& layers = m_pPipeline->GetLayers();
    // Only a lower bound, as the exact number of layers is not what is tested; it keeps the fixed
    // indices below valid.
    ASSERT_GE(layers.GetCount(), 6u);
    EXPECT_STREQ(layers[0]->GetName().CStr(), "Geometry Layer");
    EXPECT_STREQ(layers[1]->GetName().CStr(), "Deferred Light Layer");
    EXPECT_STREQ(layers[layers.GetCount() - 1]->GetName().CStr(), "Copy PostFx");
    std::vector<std::string> named;
    for (const qIRenderLayer* layer : layers)
    {
        EXPECT_EQ(layer->GetPipeline(), m_pPipeline.get());
        // Only the copy is enabled: the rest is pulled in by what reads it.
        EXPECT_EQ(layer->m_bEnabled, layer == m_pPipeline->GetCopyLayer()) << layer->GetName().CStr();
        // Copied into strings so that the lookups below compare text and not character pointers.
        named.push_back(layer->GetName().CStr());
    }
    // A missing name gives -1. Each name after the first stands on the right of one of the
    // comparisons below, where -1 fails, and the first was already found at index 1 above, so the
    // three checks also prove that all four names exist.
    auto position = [&](const char* name) {
        for (size_t i = 0; i < named.size(); ++i)
            if (named[i] == name)
                return i32(i);
        return -1;
    };
    EXPECT_LT(position("Deferred Light Layer"), position("Deferred Compositing"));
    EXPECT_LT(position("Deferred Compositing"), position("Forward"));
    EXPECT_LT(position("Forward"), position("Final Compositing"));

    const u32 count = layers.GetCount();
    // A second Setup on the same view must find the chain already there; creating it again would
    // raise the count.
    m_pPipeline->Setup(&m_oView);
    EXPECT_EQ(m_pPipeline->GetLayers().GetCount(), count);

    // The ordered list is read only after this call, which derives it from the dependencies
    // between layers.
    m_pPipeline->SortLayers();
    std::vector<const qIRenderLayer*> ordered;
    for (const qIRenderLayer* layer : m_pPipeline->GetOrderedLayers())
        ordered.push_back(layer);
    // The expected draw order from geometry to copy. Neighbours here need not be adjacent in the
    // sorted list: other layers of the blocs may lie between them, so only rising positions are
    // asked for.
    const qIRenderLayer* chain[] = {m_pPipeline->GetGeometryLayer(),   m_pPipeline->GetLightsLayer(),
                                    m_pPipeline->GetSsaoBloc().GetOutputLayer(),
                                    m_pPipeline->GetCompositingLayer(), m_pPipeline->GetForwardLayer(),
                                    m_pPipeline->GetBloomBloc().GetOutputLayer(),
                                    m_pPipeline->GetDofBloc().GetOutputLayer(),
                                    m_pPipeline->GetFinalCompositingLayer(), m_pPipeline->GetCopyLayer()};
    // Starting below zero lets the first layer of the chain sit at index 0.
    i32 last = -1;
    for (const qIRenderLayer* layer : chain)
    {
        ASSERT_NE(layer, nullptr);
        SCOPED_TRACE(layer->GetName().CStr());
        const i32 at = IndexOf(ordered, layer);
        ASSERT_GE(at, 0);
        // Bloom must be in the list, but its place relative to its neighbours in the chain is left
        // open. It is neither compared with nor stored in last, so it cannot upset the check of
        // the depth-of-field layer after it; its one ordering rule is checked after the loop.
        if (layer != m_pPipeline->GetBloomBloc().GetOutputLayer())
        {
            EXPECT_GT(at, last);
            last = at;
        }
    }
    // Nothing may be sorted after the copy, since it is the step that writes the view's target.
    EXPECT_EQ(ordered.back(), m_pPipeline->GetCopyLayer());
    // The final compositing needs the glow, so bloom has to be finished by then. The loop has
    // already shown both indices to be 0 or more, so a missing layer cannot pass here as -1.
    EXPECT_LT(IndexOf(ordered, m_pPipeline->GetBloomBloc().GetOutputLayer()),
              IndexOf(ordered, m_pPipeline->GetFinalCompositingLayer()));
}

// The pipeline's own shaders, its blocs' and the copy are each named by a global reference.
TEST_F(DefaultDeferredPipelineTest, EveryShaderDrawnIsNamedByAGlobalReference)
{
    // The helper makes its own checks on the references and returns the set of shader files, in
    // which a file counts as 1 or 0 however often it is used.
    const std::set<std::string> drawn = ExpectShadersOfGlobalReferences(*m_pPipeline);
    // A doubled backslash in these literals is a single one in the name that is looked up.
    for (const char* file : {"DirectCopy.px.ot", "ZIDAZ\\PostProcess\\ZIDAZ_SsaoFx_RawN.px.ot",
                             "ZIDAZ\\PostProcess\\ZIDAZ_SsaoBlurFx_RawN.px.ot", "ZIDAZ\\PostProcess\\ZIDAZ_SsgiRayFx_RawN.px.ot",
                             "ZIDAZ\\PostProcess\\ZIDAZ_SsgiTemporalFilteringFx_RawN.px.ot",
                             "ZIDAZ\\PostProcess\\ZIDAZ_EdgeAware_Directional_Gaussian_Blur.px.ot",
                             "ZIDAZ\\PostProcess\\ZIDAZ_SsgiHistory.px.ot", "ZIDAZ\\PostProcess\\ZIDAZ_16bBloomBrightPass.px.ot",
                             "ZIDAZ\\PostProcess\\ZIDAZ_DeferredCompositing.px.ot",
                             "ZIDAZ\\PostProcess\\ZIDAZ_FinalCompositing.px.ot", "16bBloomDownSample.px.ot",
                             "Directional_Gaussian_Blur.px.ot"})
        EXPECT_EQ(drawn.count(file), 1u) << file;
}

TEST_F(DefaultDeferredPipelineTest, TargetsFormatsAndSharedDepths)
{
    const qCRenderTarget& geometry = *m_pPipeline->GetGeometryLayer()->m_oTarget;
    const qCRenderTarget& lights = *m_pPipeline->GetLightsLayer()->m_oTarget;
    const qCRenderTarget& compositing = *m_pPipeline->GetCompositingLayer()->m_oTarget;
    const qCRenderTarget& forward = *m_pPipeline->GetForwardLayer()->m_oTarget;
    const qCRenderTarget& final = *m_pPipeline->GetFinalCompositingLayer()->m_oTarget;
    struct SCase
    {
        const char* m_pName;
        const qCRenderTarget* m_pTarget;
        u32 m_uColors;
        u32 m_uFormat;
    };
    // The forward target is not in the table because it brings no textures of its own to check:
    // its colour is the compositing's and its depth the geometry's, as shown after the loop.
    const SCase cases[] = {
        {"geometry", &geometry, 3, TextureFormat_RGBA8},
        {"lights", &lights, 2, TextureFormat_RGBA16F},
        {"compositing", &compositing, 1, TextureFormat_RGBA16F},
        {"final", &final, 1, TextureFormat_RGBA8},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        EXPECT_EQ(c.m_pTarget->m_uWidth, 320u);
        EXPECT_EQ(c.m_pTarget->m_uHeight, 180u);
        for (u32 slot = 0; slot < qCRenderTarget::kColorSlots; ++slot)
        {
            const qCTexture* texture = c.m_pTarget->m_aColorTextures[slot].Get();
            // The expected number of colours decides which slots are filled. For geometry with 3,
            // slots 0 to 2 must hold a texture and the later ones must be empty, so a surplus
            // attachment fails just as a missing one does.
            ASSERT_EQ(texture != nullptr, slot < c.m_uColors) << slot;
            if (texture)
            {
                EXPECT_EQ(texture->m_eFormat, c.m_uFormat);
            }
        }
    }
    // Checked for null first; otherwise the sharing checks below could be met by null pointers on
    // both sides.
    ASSERT_NE(geometry.m_pDepthTexture.Get(), nullptr);
    EXPECT_EQ(geometry.m_pDepthTexture->m_eFormat, u32(TextureFormat_Depth));
    // Lights and forward use the geometry pass's depth texture itself, not a copy, so both see the
    // depth of what that pass drew. Giving either its own depth would cut that link.
    EXPECT_EQ(lights.m_pDepthTexture.Get(), geometry.m_pDepthTexture.Get());
    EXPECT_EQ(forward.m_pDepthTexture.Get(), geometry.m_pDepthTexture.Get());
    // Forward passes draw on top of the composited image, which is why they must come after the
    // compositing in the layer order.
    EXPECT_EQ(forward.m_aColorTextures[0].Get(), compositing.m_aColorTextures[0].Get());
    EXPECT_EQ(compositing.m_pDepthTexture.Get(), nullptr);
    EXPECT_EQ(final.m_pDepthTexture.Get(), nullptr);
    // The copy has no target of its own but writes straight to the view's.
    EXPECT_EQ(m_pPipeline->GetCopyLayer()->m_oTarget.Get(), m_oView.m_pTarget.Get());
    // The pipeline's output texture is the 16-bit float compositing colour, which also holds the
    // forward passes' result, and not the 8-bit target of the final compositing.
    EXPECT_EQ(m_pPipeline->GetOutputTexture(), compositing.m_aColorTextures[0].Get());

    // The compositing inputs: diffuse and specular light, albedo, occlusion; slot 3 stays empty.
    const qCPostFxRenderLayer& layer = *m_pPipeline->GetCompositingLayer();
    // Guards the indexed reads below, which go up to slot 4.
    ASSERT_GE(layer.m_vInputColorTextures.GetCount(), 6u);
    EXPECT_EQ(layer.m_vInputColorTextures[0].Get(), lights.m_aColorTextures[0].Get());
    EXPECT_EQ(layer.m_vInputColorTextures[1].Get(), lights.m_aColorTextures[1].Get());
    EXPECT_EQ(layer.m_vInputColorTextures[2].Get(), geometry.m_aColorTextures[0].Get());
    EXPECT_EQ(layer.m_vInputColorTextures[3].Get(), nullptr);
    // Occlusion comes from the last layer of the SSAO bloc, so the compositing depends on that
    // bloc's output and not on its intermediate steps.
    EXPECT_EQ(layer.m_vInputColorTextures[4].Get(), m_pPipeline->GetSsaoBloc().GetOutputLayer()->GetOutputTexture());

    // Every light type material reads the G-buffer (albedo stays unbound).
    for (i32 kind : {LightKind_Ambient, LightKind_Directional, LightKind_Spot, LightKind_Omni})
    {
        SCOPED_TRACE(kind);
        // The layer hands out a general light type material; the cast checks that it is the kind
        // that has the G-buffer parameters read below.
        auto* material = dynamic_cast<qIDefaultDeferredPBRLightTypeMaterial*>(
            m_pPipeline->GetLightsLayer()->GetLightTypeMaterial(kind));
        ASSERT_NE(material, nullptr);
        ASSERT_NE(material->m_pMaterialSpec, nullptr);
        // Geometry colours 1 and 2 and the shared depth feed the lights. Colour 0, the albedo,
        // goes to input 2 of the compositing instead, so light is gathered without it here.
        EXPECT_EQ(material->m_pMaterialSpec->GetValue().Get(), geometry.m_aColorTextures[1].Get());
        EXPECT_EQ(material->m_pMaterialNormals->GetValue().Get(), geometry.m_aColorTextures[2].Get());
        EXPECT_EQ(material->m_pRawDepth->GetValue().Get(), geometry.m_pDepthTexture.Get());
        EXPECT_EQ(material->m_pMaterialAlbedo->GetValue().Get(), nullptr);
    }
}

TEST_F(DefaultDeferredPipelineTest, ParametersOnCreationAndRelease)
{
    // Setup alone makes the geometry depth parameter, while the matrices wait for
    // CreateGlobalParams.
    ASSERT_NE(Param<qCTextureShaderParam>(Global(), "g_GeometryDepth"), nullptr);
    EXPECT_EQ(Param<qCMatrix4ShaderParam>(Global(), "g_ViewMat"), nullptr);
    // Written before the parameters exist: dropped without harm.
    qCSsaoRenderBlocSettings ssao;
    // The 0.7 must leave no trace: after creation l_SsaoMix is expected to be 0, so early settings
    // are neither kept nor replayed.
    ssao.m_fMix = 0.7f;
    m_pPipeline->ApplySettings(&ssao);

    m_pPipeline->CreateGlobalParams();
    ExpectDeferredMatrixEq(Param<qCMatrix4ShaderParam>(Global(), "g_ViewMat")->GetValue(), qCMatrix4::Identity);
    ExpectDeferredMatrixEq(Param<qCMatrix4ShaderParam>(Global(), "g_ViewProjMat")->GetValue(), qCMatrix4::Identity);
    // Until a camera arrives, the global range and the compositing's own range have different
    // starting values, 0.1 to 500 here and 1 to 1000 there. SetupCamera later gives both the same
    // pair.
    EXPECT_EQ(Param<qCVec2ShaderParam>(Global(), "g_cameraNearFar")->GetValue(), qCVec2(0.1f, 500.0f));
    ExpectDeferredMatrixEq(Param<qCMatrix4ShaderParam>(Compositing(), "l_InvViewProj")->GetValue(), qCMatrix4::Identity);
    EXPECT_EQ(Param<qCVec2ShaderParam>(Compositing(), "l_CameraNearFar")->GetValue(), qCVec2(1.0f, 1000.0f));
    // SSAO, SSGI and glow contribute nothing before settings arrive.
    EXPECT_EQ(Param<qCFloatShaderParam>(Compositing(), "l_SsaoMix")->GetValue(), 0.0f);
    EXPECT_EQ(Param<qCFloatShaderParam>(Compositing(), "l_SsgiMix")->GetValue(), 0.0f);
    EXPECT_EQ(Param<qCVec4ShaderParam>(Compositing(), "s_SsaoColor")->GetValue(), qCVec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NE(Param<qCVec4ShaderParam>(Compositing(), "s_FogColor"), nullptr);
    EXPECT_NE(Param<qCVec4ShaderParam>(Compositing(), "s_FogHeightColor"), nullptr);
    EXPECT_FLOAT_EQ(Param<qCFloatShaderParam>(Final(), "s_GammaFactor")->GetValue(), 0.4545f);
    EXPECT_EQ(Param<qCFloatShaderParam>(Final(), "s_GlowMix")->GetValue(), 0.0f);
    EXPECT_NE(Param<qCTextureShaderParam>(Final(), "s_ColorGrading"), nullptr);

    // Removes the parameters from all three sets, including g_GeometryDepth, which this call's
    // counterpart did not create.
    m_pPipeline->ReleaseGlobalParams();
    for (const char* name : {"g_ViewMat", "g_ViewProjMat", "g_cameraNearFar", "g_GeometryDepth"})
        EXPECT_EQ(Global().FindParam(qCHashId(qCTStringRef<>(name))), nullptr) << name;
    for (const char* name : {"l_InvViewProj", "l_CameraNearFar", "l_SsaoMix", "l_SsgiMix", "s_SsaoColor", "s_FogColor"})
        EXPECT_EQ(Compositing().FindParam(qCHashId(qCTStringRef<>(name))), nullptr) << name;
    for (const char* name : {"s_GammaFactor", "s_GlowMix", "s_ColorGrading"})
        EXPECT_EQ(Final().FindParam(qCHashId(qCTStringRef<>(name))), nullptr) << name;
    // The geometry depth belongs to Setup: a second creation does not make it again.
    m_pPipeline->CreateGlobalParams();
    // After a release, CreateGlobalParams brings back the matrices but not this parameter, so the
    // two calls do not form a full round trip.
    EXPECT_EQ(Param<qCTextureShaderParam>(Global(), "g_GeometryDepth"), nullptr);
    EXPECT_NE(Param<qCMatrix4ShaderParam>(Global(), "g_ViewMat"), nullptr);
}

// A view clears its pipeline, then deletes it: the parameters held in the layers' sets leave first
// and nothing points at a deleted layer afterwards (ASan catches a late write).
TEST_F(DefaultDeferredPipelineTest, ClearingBeforeDeletionLeavesNothingBehind)
{
    // Puts parameters into the layers' sets, so that Clear has something to take out before it
    // deletes the layers.
    m_pPipeline->CreateGlobalParams();
    m_pPipeline->Clear();
    EXPECT_TRUE(m_pPipeline->GetLayers().IsEmpty());
    // The getters must answer null and not the address of a deleted layer, since the pipeline
    // object lives on after Clear.
    EXPECT_EQ(m_pPipeline->GetCompositingLayer(), nullptr);
    EXPECT_EQ(m_pPipeline->GetFinalCompositingLayer(), nullptr);
    EXPECT_TRUE(m_pPipeline->GetPov().m_vpPasses.IsEmpty());
    // The global set belongs to the pipeline and not to a layer, so it can still be searched here
    // and must be found without the matrix.
    EXPECT_EQ(Global().FindParam(qCHashId("g_ViewMat"_qs)), nullptr);
    // Values written now are dropped; neither the camera nor settings reach a deleted layer.
    qCCamera camera;
    m_pPipeline->SetupCamera(&camera);
    qCSsaoRenderBlocSettings ssao;
    m_pPipeline->ApplySettings(&ssao);
    qCDepthFogSettings fog;
    m_pPipeline->ApplySettings(&fog);
    // Destroyed inside the test, so that the destructor runs on an already cleared pipeline;
    // TearDown then finds an empty pointer.
    m_pPipeline.reset();
}

TEST_F(DefaultDeferredPipelineTest, SettingsReachTheirParameters)
{
    // Needed before ApplySettings, because values for parameters that do not exist yet are
    // dropped.
    m_pPipeline->CreateGlobalParams();
    qCTVector<qIMetaClass*> classes;
    // Fills the list with the settings classes the pipeline answers to. The order is fixed too, as
    // the loop compares index by index.
    m_pPipeline->GetSettingsClasses(classes);
    const qIMetaClass* expected[] = {
        qCBloomRenderBlocSettings::GetStaticMetaClass(), qCSsaoRenderBlocSettings::GetStaticMetaClass(),
        qCSsgiRenderBlocSettings::GetStaticMetaClass(),  qCDepthFogSettings::GetStaticMetaClass(),
        qCHeightFogSettings::GetStaticMetaClass(),       qCDof2RenderBlocSettings::GetStaticMetaClass(),
        qCColorGradingSettings::GetStaticMetaClass()};
    // The count is settled before the seven indexed reads. Gamma settings are not among the seven,
    // which fits with their being ignored below.
    ASSERT_EQ(classes.GetCount(), 7u);
    for (u32 i = 0; i < 7; ++i)
        EXPECT_EQ(classes[i], expected[i]) << i;

    // The values differ from the ones creation gives, so a setting that never reaches its
    // parameter is noticed: the SSAO mix, for example, goes from 0 to 0.6.
    qCSsaoRenderBlocSettings ssao;
    ssao.m_fMix = 0.6f;
    ssao.m_oColor = qCColor(0.1f, 0.2f, 0.3f, 1.0f);
    qCSsgiRenderBlocSettings ssgi;
    ssgi.m_fMix = 0.25f;
    qCBloomRenderBlocSettings bloom;
    bloom.m_fGlowMix = 0.8f;
    qCDepthFogSettings depthFog;
    depthFog.m_oColor = qCColor(0.5f, 0.6f, 0.7f, 1.0f);
    depthFog.m_fRangeStart = 10.0f;
    depthFog.m_fRangeEnd = 30.0f;
    qCGammaRenderSettings gamma;
    // Differs from the 0.4545 the parameter starts with, so that a change would be visible.
    gamma.m_fGammaFactor = 1.0f;
    // The list's type is spelled out because the braces hold pointers to five different classes,
    // from which no common type can be deduced.
    for (qIRenderPipelineSettings* settings : std::initializer_list<qIRenderPipelineSettings*>{&ssao, &ssgi, &bloom, &depthFog, &gamma})
        m_pPipeline->ApplySettings(settings);

    EXPECT_FLOAT_EQ(Param<qCFloatShaderParam>(Compositing(), "l_SsaoMix")->GetValue(), 0.6f);
    EXPECT_EQ(Param<qCVec4ShaderParam>(Compositing(), "s_SsaoColor")->GetValue(), qCVec4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_FLOAT_EQ(Param<qCFloatShaderParam>(Compositing(), "l_SsgiMix")->GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(Param<qCFloatShaderParam>(Final(), "s_GlowMix")->GetValue(), 0.8f);
    // The compositing gets the two distances in packed form, so the expected value goes through
    // the same packing function.
    EXPECT_EQ(Param<qCVec2ShaderParam>(Compositing(), "s_FogRange")->GetValue(), PackFogRange(10.0f, 30.0f));
    // Gamma settings are not this pipeline's.
    EXPECT_FLOAT_EQ(Param<qCFloatShaderParam>(Final(), "s_GammaFactor")->GetValue(), 0.4545f);
    // Depth fog has a second receiver. Forward passes are drawn after the compositing has applied
    // its fog, so their layer holds its own copy, with the plain distances 10 and 30 instead of
    // the packed pair.
    const qCFogSettings& fog = m_pPipeline->GetForwardLayer()->m_oFog;
    EXPECT_TRUE(fog.m_bEnabled);
    EXPECT_EQ(fog.m_fStart, 10.0f);
    EXPECT_EQ(fog.m_fEnd, 30.0f);
    EXPECT_EQ(fog.m_oColor, depthFog.m_oColor);
}

TEST_F(DefaultDeferredPipelineTest, CameraParametersAndCameraRouting)
{
    m_pPipeline->CreateGlobalParams();
    qCCamera render;
    render.SetEye(qCVec3(0.0f, 3.0f, -8.0f));
    render.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
    render.SetFov(70.0f);
    render.SetNear(0.1f);
    render.SetFar(500.0f);
    // Passes the camera on to the parameters, both in the global set and in the compositing's.
    m_pPipeline->SetupCamera(&render);

    qCMatrix4 world, view, viewProjection, clipToWorld;
    render.GetWorldMatrix(world);
    // The view matrix is the inverse of the camera's world matrix; the expected value is computed
    // here independently of the pipeline.
    view.SetInverse(world, world.GetDeterminant());
    // The size must be that of the view's target, because the projection depends on the aspect
    // ratio. Another size would give a different matrix from the one the pipeline wrote.
    render.GetViewProjMatrix(qCUInt2(320, 180), viewProjection);
    render.GetInvViewProjMatrix(qCUInt2(320, 180), clipToWorld);
    ExpectDeferredMatrixEq(Param<qCMatrix4ShaderParam>(Global(), "g_ViewMat")->GetValue(), view);
    ExpectDeferredMatrixEq(Param<qCMatrix4ShaderParam>(Global(), "g_ViewProjMat")->GetValue(), viewProjection);
    ExpectDeferredMatrixEq(Param<qCMatrix4ShaderParam>(Compositing(), "l_InvViewProj")->GetValue(), clipToWorld);
    EXPECT_EQ(Param<qCVec2ShaderParam>(Global(), "g_cameraNearFar")->GetValue(), qCVec2(0.1f, 500.0f));
    // Replaces the 1 to 1000 set on creation, so both sets now agree on the range.
    EXPECT_EQ(Param<qCVec2ShaderParam>(Compositing(), "l_CameraNearFar")->GetValue(), qCVec2(0.1f, 500.0f));

    // A camera in matrix mode gives its matrix unchanged; a singular one gives the identity.
    qCCamera explicitView;
    // Identity with two entries changed. Neither the identity fallback nor the view left over from
    // the first camera could pass for it.
    qCMatrix4 scaled = qCMatrix4::Identity;
    scaled.m_af[0][0] = 2.0f;
    scaled.m_af[3][1] = 5.0f;
    explicitView.SetViewMatrix(scaled);
    m_pPipeline->UpdateCameraParams(&explicitView);
    ExpectDeferredMatrixEq(Param<qCMatrix4ShaderParam>(Global(), "g_ViewMat")->GetValue(), scaled);
    qCCamera singular;
    // Looking along its up vector leaves the camera without a side axis.
    singular.SetEye(qCVec3(0.0f, 0.0f, 0.0f));
    singular.SetTarget(qCVec3(0.0f, 1.0f, 0.0f));
    singular.SetUp(qCVec3(0.0f, 1.0f, 0.0f));
    m_pPipeline->UpdateCameraParams(&singular);
    qCMatrix4 singularWorld;
    singular.GetWorldMatrix(singularWorld);
    // The identity is expected only if the determinant is within 1e-9 of zero, since such a world
    // matrix has no usable inverse. A camera that still builds an invertible matrix for this
    // direction is not held to it.
    if (std::fabs(singularWorld.GetDeterminant()) <= 1e-9f)
        ExpectDeferredMatrixEq(Param<qCMatrix4ShaderParam>(Global(), "g_ViewMat")->GetValue(), qCMatrix4::Identity);

    // The cull camera given after the render camera wins on the lights layer.
    qCCamera cull;
    // The order matters for the lights layer, which has its camera overwritten by the second call.
    // Geometry and forward keep the two apart: they draw with the render camera and cull with the
    // other.
    m_pPipeline->SetRenderCamera(&render);
    m_pPipeline->SetCullCamera(&cull);
    EXPECT_EQ(m_pPipeline->GetLightsLayer()->m_pCamera, &cull);
    EXPECT_EQ(m_pPipeline->GetGeometryLayer()->m_pCamera, &render);
    EXPECT_EQ(m_pPipeline->GetGeometryLayer()->m_pCullCamera, &cull);
    EXPECT_EQ(m_pPipeline->GetForwardLayer()->m_pCamera, &render);
    EXPECT_EQ(m_pPipeline->GetForwardLayer()->m_pCullCamera, &cull);
    // Light harvesting and shadows follow the cull camera as well, so they pick their lights and
    // casters by the same view the layers cull with.
    EXPECT_EQ(m_pPipeline->GetHarvester().m_pReferenceCamera, &cull);
    EXPECT_EQ(m_pPipeline->GetShadowManager().m_pCullCamera, &cull);
}

namespace
{
// Compiles every variant and notes the "g_cameraNearFar" value of each parameter set a draw
// applies.
class CFrameParamsModule : public qCRecordingRenderModule
{
public:
    bool CreateShaderVariantGpuObject(qCShaderVariant& variant) override
    {
        if (!variant.GetGpuObject())
            variant.SetGpuObject(new qCRecordingGpuObject(nullptr, "program"));
        return true;
    }
    // The object is queued rather than deleted, and freed when the module releases its queue at
    // the end of the test. Clearing the pointer makes a second call do nothing.
    bool DestroyShaderVariantGpuObject(qCShaderVariant& variant) override
    {
        if (auto* object = static_cast<qIResourceGpuObject*>(variant.GetGpuObject()))
        {
            QueueReleasedGpuObject(object);
            variant.SetGpuObject(nullptr);
        }
        return true;
    }
    void ApplyShaderParams(qCShaderVariant&, qCShaderParamSet& set, const qSShaderParamsOptions&) override
    {
        // Sets without this parameter add no entry, so the list holds only draws that were given
        // the pipeline's values.
        if (auto* nearFar = dynamic_cast<qCVec2ShaderParam*>(set.FindParam(qCHashId("g_cameraNearFar"_qs))))
            m_vNearFar.push_back(nearFar->GetValue());
    }
    std::vector<qCVec2> m_vNearFar;
};
} // namespace

// The pipeline's own set, where the "g_" values live, is the current one while it executes: a
// material drawn in the geometry pass receives the camera's near and far.
TEST(DefaultDeferredPipelineFrame, AMaterialDrawReceivesTheGlobalValues)
{
    // There is no fixture here to start the meta system or to own the module, so the test does
    // both itself.
    EnsureMetaStarted();
    // The counters are shared by the whole process; resetting them here and at the end keeps this
    // test apart from its neighbours.
    GetRenderFrameCounters().Reset();
    // Declared outside the inner block so that it outlives the view, the pipeline and the
    // resources, whose release still goes through it.
    CFrameParamsModule module;
    {
        qCRenderView view;
        view.Init(CreateDynamicRenderTarget());
        view.m_pTarget->m_uWidth = 320;
        view.m_pTarget->m_uHeight = 180;
        qCDefaultDeferredPBRRenderPipeline pipeline;
        pipeline.Setup(&view);
        pipeline.CreateGlobalParams();
        // Both getters must lead to one object. What is current during Execute is the pipeline's
        // set, and the "g_" values are seen by a draw only if they live in it.
        EXPECT_EQ(&pipeline.GetParamSet(), &pipeline.GetGlobalParams());
        qCCamera camera;
        camera.SetEye(qCVec3(0.0f, 2.0f, -6.0f));
        camera.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
        // Unlike the 0.1 and 500 given on creation, 0.25 and 80 can only have come from this
        // camera.
        camera.SetNear(0.25f);
        camera.SetFar(80.0f);
        pipeline.SetupCamera(&camera);
        // Runs before the draw is filed and before Execute.
        pipeline.Prepare();

        qCShaderPtr shader;
        GetShaderLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, shader);
        qCMaterialPtr material = CreateDynamicMaterial();
        material->m_oShader.GetPointer() = shader;
        // The geometry layer's "PBR Opaque" pass.
        qCMaterialRenderPass* opaque = pipeline.GetGeometryLayer()->m_vpPasses[0];
        qSRenderDraw draw;
        draw.m_pMaterial = material.Get();
        // The draw refers to the matrix by address, so it is a named variable that lives past
        // Execute and not a temporary.
        const qCMatrix4 world = qCMatrix4::Identity;
        draw.m_pWorldMatrix = &world;
        // Null would mean that the pass refused the draw, and then Execute would have nothing to
        // show.
        ASSERT_NE(opaque->AddDraw(draw, 0), nullptr);
        pipeline.Execute();
        // Reading the last element of an empty vector is undefined, so the test stops here if no
        // draw was recorded.
        ASSERT_FALSE(module.m_vNearFar.empty()) << "the draw never saw the pipeline's set";
        EXPECT_EQ(module.m_vNearFar.back(), qCVec2(0.25f, 80.0f));
        // Execute must not leave its set current, or later draws outside the pipeline would pick
        // up its values.
        EXPECT_EQ(qIRenderModule::GetCurrentParamSet(), nullptr);

        // The pipeline lets go of its layers first, then the material and its shader, and the view
        // last, all while the module is still there to take the GPU objects back.
        pipeline.Clear();
        material.Release();
        shader.Release();
        view.Release();
    }
    module.ReleaseDefaultResources();
    GetTextureLibrary().DeleteUnusedResources();
    // The default texture belongs to the library and outlives this test. Its API object was made
    // under this module, so it is released and its flag cleared, and a later module then starts
    // without a stale one.
    if (qIResource* fallback = GetTextureLibrary().GetCurrentDefaultResource(); fallback && fallback->HasApiObject())
    {
        fallback->ReleaseApiObject();
        fallback->m_iHasApiObject = 0;
    }
    // The limit is raised to the largest 64-bit value, so that the next call empties the queue in
    // one go.
    module.SetReleaseLimit(~0ull);
    module.ReleaseGpuObjects();
    GetRenderFrameCounters().Reset();
}

// No occlusion mixed in, no glow and no blur still leave every pass of the chain to draw, and the
// final compositing reads the depth-of-field composite through its input layer.
TEST_F(DefaultDeferredPipelineTest, ZeroMixesAndNoBlurLeaveEveryPassToDraw)
{
    m_pPipeline->CreateGlobalParams();
    qCSsaoRenderBlocSettings ssao;
    ssao.m_fMix = 0.0f;
    qCBloomRenderBlocSettings bloom;
    bloom.m_fGlowMix = 0.0f;
    qCDof2RenderBlocSettings blur;
    blur.m_fMaxBlurSize = 0.0f;
    for (qIRenderPipelineSettings* settings : std::initializer_list<qIRenderPipelineSettings*>{&ssao, &bloom, &blur})
        m_pPipeline->ApplySettings(settings);
    qCCamera camera;
    camera.SetEye(qCVec3(0.0f, 3.0f, -8.0f));
    camera.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
    // Two updates, so that a skip flag set only from the second frame on would also be caught.
    for (u32 frame = 0; frame < 2; ++frame)
        m_pPipeline->UpdateCameraParams(&camera);

    for (qIRenderLayer* layer : m_pPipeline->GetLayers())
    {
        // Geometry, light and forward layers are no post effects; the cast gives null for such
        // layers and passes over them.
        if (auto* postFx = dynamic_cast<qCPostFxRenderLayer*>(layer))
        {
            // A zero mix must not be turned into a skipped pass, because later layers read the
            // targets these passes write.
            EXPECT_FALSE(postFx->m_oRenderState.m_bSkipDraw) << postFx->GetName().CStr();
        }
    }
    qCPostFxRenderLayer* final = m_pPipeline->GetFinalCompositingLayer();
    ASSERT_FALSE(final->m_vpInputs.IsEmpty());
    // The first input is linked as a layer, which also gives the sorting its dependency on the
    // depth-of-field bloc.
    EXPECT_EQ(final->m_vpInputs[0], m_pPipeline->GetDofBloc().GetOutputLayer());
    // Slot 0 counts as unbound when the list is empty or the entry is null; the count is tested
    // first so that the index is valid. A texture bound there would be a second source for the
    // same input.
    const bool boundColour = final->m_vInputColorTextures.GetCount() > 0 && final->m_vInputColorTextures[0].Get() != nullptr;
    EXPECT_FALSE(boundColour);
}
