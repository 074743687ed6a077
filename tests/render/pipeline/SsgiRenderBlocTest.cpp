// The SSGI bloc's set-up: five half-size "RGBA16F" layers at the end of the pipeline, their
// shaders, dependencies, inputs, output filters and clear colour.
#include "render/pipeline/SsgiRenderBloc.h"

#include "meta/MetaTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Sets the bloc up once per test against a 1920 x 1080 view and a pipeline that already holds a
// light layer. The tests then read what SetupLayers left in the layers; no frame is rendered.
class SsgiRenderBlocTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = 1920;
        m_oView.m_pTarget->m_uHeight = 1080;
        // Added before the bloc's layers, so it takes index 0 in the pipeline and theirs start at
        // 1.
        m_pLight = m_oPipeline.AddLayer(new qCDependantRenderLayer);
        m_pLight->SetName("Deferred Light Layer"_qs);
        m_oSetup.SetStandardShaders();
        // The scene textures must be in the setup before SetupLayers runs, because that call fills
        // the layers' input slots from them.
        for (qCTexturePtr& texture : m_oSetup.m_apSceneTextures)
            GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, texture);
        m_oBloc.SetupLayers(m_oView, m_oPipeline, m_pLight, m_oSetup);
    }
    void TearDown() override
    {
        // The setup's references and the view are released here, while the render module scope is
        // still alive.
        for (qCTexturePtr& texture : m_oSetup.m_apSceneTextures)
            texture.Release();
        m_oView.Release();
    }
    // Gives a plain pointer for comparing identity. The setup holds the reference, so the pointer
    // is good only until TearDown.
    qCTexture* Scene(u32 index) const { return m_oSetup.m_apSceneTextures[index].Get(); }
    static qCTexture* Output(const qCPostFxRenderLayer* layer) { return layer->GetOutputTexture(); }
    // The input slots of a layer, null where unset.
    static std::vector<qCTexture*> Inputs(const qCPostFxRenderLayer* layer)
    {
        std::vector<qCTexture*> out;
        for (const qCTexturePtr& texture : layer->m_vInputColorTextures)
            out.push_back(texture.Get());
        return out;
    }

    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
    qCRenderPipeline m_oPipeline;
    // A borrowed pointer to the layer that was handed to the pipeline.
    qIRenderLayer* m_pLight = nullptr;
    qSSsgiSetup m_oSetup;
    qCSsgiRenderBloc m_oBloc;
};
} // namespace

TEST_F(SsgiRenderBlocTest, TheFiveLayersEndThePipelineInCreationOrderAtHalfSize)
{
    const qCTVector<qIRenderLayer*>& layers = m_oPipeline.GetLayers();
    ASSERT_EQ(layers.GetCount(), 6u);
    // This is the order of creation, not of drawing: the history layer is created last but runs
    // before both blurs, as the dependency test shows.
    const char* names[] = {"Ssgi PostFx", "Ssgi TF PostFx", "Ssgi Horizontal Blur", "Ssgi Vertical Blur",
                           "Ssgi History"};
    const qCPostFxRenderLayer* stored[] = {m_oBloc.m_pRayLayer, m_oBloc.m_pTemporalLayer, m_oBloc.m_pHBlurLayer,
                                           m_oBloc.m_pVBlurLayer, m_oBloc.m_pHistoryLayer};
    for (u32 i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(names[i]);
        // Skips the light layer at index 0.
        const auto* layer = dynamic_cast<const qCPostFxRenderLayer*>(layers[i + 1]);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer, stored[i]);
        EXPECT_STREQ(layer->GetName().CStr(), names[i]);
        EXPECT_EQ(layer->GetPipeline(), &m_oPipeline);
        ASSERT_TRUE(layer->m_oTarget);
        // Half of 1920 x 1080 is 960 x 540, from the scale ratio of 0.5.
        EXPECT_EQ(layer->m_oTarget->m_uWidth, 960u);
        EXPECT_EQ(layer->m_oTarget->m_uHeight, 540u);
        EXPECT_TRUE(layer->m_oTarget->m_bUsesFramebuffer);
        EXPECT_EQ(layer->m_uTargetFormat, u32(TextureFormat_RGBA16F));
        ASSERT_NE(Output(layer), nullptr);
        EXPECT_EQ(Output(layer)->m_eFormat, u32(TextureFormat_RGBA16F));
        EXPECT_EQ(layer->m_fScaleRatio, 0.5f);
        // The vertical blur's output is the one sampled with nearest filtering; the other four are
        // bilinear.
        const u32 filter = layer == m_oBloc.m_pVBlurLayer ? TextureFilter_Nearest : TextureFilter_Bilinear;
        EXPECT_EQ(Output(layer)->m_eMinFilter, filter);
        EXPECT_EQ(Output(layer)->m_eMagFilter, filter);
        EXPECT_TRUE(layer->m_bClearWithColor);
        EXPECT_EQ(layer->m_cLayerClearColor.m_fR, 0.0f);
        EXPECT_EQ(layer->m_cLayerClearColor.m_fA, 1.0f);
        EXPECT_TRUE(layer->m_oMaterial);
    }
    // The result is taken from the vertical blur although the history layer stands last in the
    // pipeline's list.
    EXPECT_EQ(m_oBloc.GetOutputLayer(), m_oBloc.m_pVBlurLayer);
    // Each layer draws with its own material of the shader it was given.
    EXPECT_EQ(static_cast<const qCResourceRef&>(m_oBloc.m_pRayLayer->m_oMaterial->m_oShader), m_oSetup.m_oRayShader);
    EXPECT_EQ(static_cast<const qCResourceRef&>(m_oBloc.m_pVBlurLayer->m_oMaterial->m_oShader), m_oSetup.m_oBlurShader);
    EXPECT_EQ(static_cast<const qCResourceRef&>(m_oBloc.m_pHistoryLayer->m_oMaterial->m_oShader),
              m_oSetup.m_oHistoryShader);
    // The two blurs must not share a material, since each has its own inputs and a setting made
    // for one would reach the other.
    EXPECT_NE(m_oBloc.m_pHBlurLayer->m_oMaterial.Get(), m_oBloc.m_pVBlurLayer->m_oMaterial.Get());
}

TEST_F(SsgiRenderBlocTest, DependenciesChainTheLayersAfterTheLightLayer)
{
    // True only if the layer has exactly one dependency and it is the given one, so an extra
    // dependency fails too.
    auto only = [](const qCPostFxRenderLayer* layer, const qIRenderLayer* input) {
        return layer->m_vpInputs.GetCount() == 1 && layer->m_vpInputs[0] == input;
    };
    EXPECT_TRUE(only(m_oBloc.m_pRayLayer, m_pLight));
    EXPECT_TRUE(only(m_oBloc.m_pTemporalLayer, m_oBloc.m_pRayLayer));
    EXPECT_TRUE(only(m_oBloc.m_pHistoryLayer, m_oBloc.m_pTemporalLayer));
    EXPECT_TRUE(only(m_oBloc.m_pHBlurLayer, m_oBloc.m_pHistoryLayer));
    EXPECT_TRUE(only(m_oBloc.m_pVBlurLayer, m_oBloc.m_pHBlurLayer));

    // Ordered from the vertical blur: light, ray, temporal filter, history, horizontal, vertical.
    const qCTVector<qIRenderLayer*>& layers = m_oPipeline.GetLayers();
    // Holds one number per pipeline layer, at the same index as in the layer list. The starting
    // value of 100 is just a filler for AddDependencies to replace.
    qCTVector<u32> order;
    for (u32 i = 0; i < layers.GetCount(); ++i)
        order.Append(100);
    m_oBloc.m_pVBlurLayer->AddDependencies(layers, order);
    auto at = [&](const qIRenderLayer* layer) {
        u32 index = 0;
        // The list stores non-const pointers, hence the cast; the layer is only looked up, not
        // changed.
        EXPECT_TRUE(layers.IndexOf(const_cast<qIRenderLayer*>(layer), index));
        return order[index];
    };
    const qIRenderLayer* chain[] = {m_pLight, m_oBloc.m_pRayLayer, m_oBloc.m_pTemporalLayer, m_oBloc.m_pHistoryLayer,
                                    m_oBloc.m_pHBlurLayer, m_oBloc.m_pVBlurLayer};
    // Compares the five neighbouring pairs. Only the relative order counts, so the numbers
    // themselves are free to change.
    for (u32 i = 0; i + 1 < 6; ++i)
        EXPECT_LT(at(chain[i]), at(chain[i + 1])) << i;
}

TEST_F(SsgiRenderBlocTest, EachLayerReadsItsSceneAndLayerTextures)
{
    using V = std::vector<qCTexture*>;
    EXPECT_EQ(Inputs(m_oBloc.m_pRayLayer), (V{Scene(0), Scene(1), Scene(2), Scene(3)}));
    // The vertical blur and history outputs come from layers that run after this one, so it reads
    // what an earlier frame left in them. Making them dependencies would turn the chain into a
    // cycle.
    EXPECT_EQ(Inputs(m_oBloc.m_pTemporalLayer),
              (V{Scene(0), Scene(1), Scene(2), Scene(3), Output(m_oBloc.m_pRayLayer), Output(m_oBloc.m_pVBlurLayer),
                 Output(m_oBloc.m_pHistoryLayer)}));
    // Slot 0 stays unset at set-up, and the scene texture keeps its place in slot 1 instead of
    // moving down.
    EXPECT_EQ(Inputs(m_oBloc.m_pHistoryLayer), (V{nullptr, Scene(0)}));
    // The picture comes from the temporal filter although the layer's dependency is the history
    // layer. A dependency settles the order and need not name the source of an input.
    EXPECT_EQ(Inputs(m_oBloc.m_pHBlurLayer), (V{Output(m_oBloc.m_pTemporalLayer), Scene(0), Scene(1)}));
    EXPECT_EQ(Inputs(m_oBloc.m_pVBlurLayer), (V{nullptr, Scene(0), Scene(1)}));
    // The slots hold their own references: the setup's stay with the caller.
    EXPECT_TRUE(m_oSetup.m_apSceneTextures[0]);
}

TEST_F(SsgiRenderBlocTest, SwitchingTheBlocSwitchesItsLayers)
{
    // The switch reaches the bloc's five layers through their active flags and must leave the
    // light layer alone, as that belongs to the pipeline and not to the bloc.
    m_oBloc.SetEnabled(false);
    for (const qCPostFxRenderLayer* layer : {m_oBloc.m_pRayLayer, m_oBloc.m_pTemporalLayer, m_oBloc.m_pHBlurLayer,
                                             m_oBloc.m_pVBlurLayer, m_oBloc.m_pHistoryLayer})
        EXPECT_FALSE(layer->m_bActive);
    EXPECT_TRUE(m_pLight->m_bActive);
    m_oBloc.SetEnabled(true);
    EXPECT_TRUE(m_oBloc.m_pRayLayer->m_bActive);
}

// A new record names the plain ray shader and no other; the texture constructor fills input 0.
TEST(SsgiBlocDesc, DefaultsAndTheInputConstructor)
{
    EnsureMetaStarted();
    const qSSsgiBlocDesc empty;
    EXPECT_STREQ(empty.m_oRayShader.GetFolder().CStr(), "shaders");
    EXPECT_STREQ(empty.m_oRayShader.GetName().CStr(), "SsgiFx.px.ot");
    EXPECT_TRUE(empty.m_oTemporalShader.GetName().IsEmpty());
    EXPECT_TRUE(empty.m_oBlurShader.GetName().IsEmpty());
    for (const qCTexturePtr& texture : empty.m_apSceneTextures)
        EXPECT_EQ(texture.Get(), nullptr);
    qCTexturePtr depth;
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, depth);
    // Without this check a failed lookup would let the comparison below pass with null on both
    // sides.
    ASSERT_NE(depth.Get(), nullptr);
    const qSSsgiBlocDesc withDepth(depth);
    EXPECT_EQ(withDepth.m_apSceneTextures[0].Get(), depth.Get());
    EXPECT_EQ(withDepth.m_apSceneTextures[1].Get(), nullptr);
}

TEST(PostFxRenderLayer, SetInputTakesTheReferenceOverAndReleasesTheSlotsOldOne)
{
    qCRecordingRenderModuleScope module;
    qCTexturePtr first, second;
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, first);
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, second);
    qCTexture* firstTexture = first.Get();
    // Taken while first holds its reference, so the later counts show only what the layer adds or
    // gives back.
    const i32 before = firstTexture->GetReferenceCount();
    {
        qCPostFxRenderLayer layer;
        // The copy adds one reference. SetInput empties the handle and keeps that reference in the
        // slot, so the count stays at before + 1 rather than rising to before + 2.
        qCTexturePtr given = first;
        layer.SetInput(3, given);
        EXPECT_FALSE(given);
        // Setting slot 3 on an empty layer grows the list to four entries, with slots 0 to 2 left
        // unset.
        ASSERT_EQ(layer.m_vInputColorTextures.GetCount(), 4u);
        EXPECT_EQ(layer.m_vInputColorTextures[3].Get(), firstTexture);
        EXPECT_EQ(firstTexture->GetReferenceCount(), before + 1);
        given = second;
        // Replacing the occupant drops the slot's reference to the first texture, which brings its
        // count back to where it began.
        layer.SetInput(3, given);
        EXPECT_EQ(firstTexture->GetReferenceCount(), before);
        EXPECT_EQ(layer.m_vInputColorTextures.GetCount(), 4u);
    }
    // The layer is gone by now and has released its slot, so the local handle is the only one
    // left.
    EXPECT_EQ(second->GetReferenceCount(), 1);
}
