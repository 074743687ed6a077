// The game's render pipeline without a GPU: pass families, layer graph, per-view values (matrices,
// fog range, far plane, LoD distances, wind), settings sections and their blending, light materials.
#include "effects/LensRenderLayer.h"
#include "game/core/TkGlobalResources.h"
#include "game/core/TkLightTypeMaterials.h"
#include "game/core/TkLoDSettings.h"
#include "game/core/TkRenderPipeline.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderSettings.h"
#include "render/RenderView.h"
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/layers/QueryRenderLayer.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "serialisation/SerializableText.h"
#include "world/WeatherSceneContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Fixture holding a pipeline set up on a 320 x 180 view with its global parameters created, and a
// camera 8 units back with a far plane of 500. Rendering goes to a recording module, so no device
// is needed.
class TkRenderPipelineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oView.Init(CreateDynamicRenderTarget());
        // The size is written by hand, before Setup, so that the pipeline finds a target with an
        // extent.
        m_oView.m_pTarget->m_uWidth = 320;
        m_oView.m_pTarget->m_uHeight = 180;
        m_pPipeline = std::make_unique<qCTkRenderPipeline>();
        m_pPipeline->Setup(&m_oView);
        // Separate from Setup: without it the parameters that Value looks up do not exist. Tests
        // that make a second pipeline call only Setup, because they check layers and not
        // parameters.
        m_pPipeline->CreateGlobalParams();
        m_oCamera.SetEye(qCVec3(0.0f, 3.0f, -8.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
        m_oCamera.SetNear(0.1f);
        m_oCamera.SetFar(500.0f);
    }
    void TearDown() override
    {
        // The pipeline was set up on the view, so it goes first, while the view still has its
        // target.
        m_pPipeline.reset();
        m_oView.Release();
    }

    // Finds a parameter by the hash of its name and checks its type with the cast. A missing or
    // differently typed one is reported by name and gives a default value, so the test goes on;
    // ASSERT_NE cannot be used in a function that returns a value.
    template <class T>
    T Value(qCShaderParamSet& set, const char* name) const
    {
        auto* param = dynamic_cast<qCTShaderParam<T>*>(set.FindParam(qCHashId(qCTStringRef<>(name))));
        EXPECT_NE(param, nullptr) << name;
        return param ? param->GetValue() : T();
    }
    qCShaderParamSet& Global() const { return m_pPipeline->GetParamSet(); }
    // The compositing's own pixel parameters, a set apart from the global one; the far plane, for
    // instance, is written to both.
    qCShaderParamSet& Compositing() const { return m_pPipeline->GetCompositingLayer()->m_oPixelParamSet; }

    // First of the members, so it is destroyed last, after the view and the pipeline that use it.
    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
    qCCamera m_oCamera;
    std::unique_ptr<qCTkRenderPipeline> m_pPipeline;
};

std::vector<std::string> PassNames(const qCViewRenderLayer& layer)
{
    std::vector<std::string> names;
    // A pass without a description still adds an entry, so positions in the list match those in
    // m_vpPasses.
    for (const qCMaterialRenderPass* pass : layer.m_vpPasses)
        names.push_back(pass->m_pPassDesc ? pass->m_pPassDesc->m_sName.GetData() : "(none)");
    return names;
}
} // namespace

TEST_F(TkRenderPipelineTest, IsTheGamesPipelineClass)
{
    qIMetaClass* meta = FindMetaClassByName("qCTkRenderPipeline", false);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x13FBFA0Bu);
    qCRenderPipeline* made = static_cast<qCRenderPipeline*>(meta->CreateInstance());
    ASSERT_NE(made, nullptr);
    // The static_cast above checks nothing; this cast proves that the class found by name really
    // creates the game's pipeline.
    EXPECT_NE(dynamic_cast<qCTkRenderPipeline*>(made), nullptr);
    // Given back through the meta class that created it.
    meta->DeleteInstance(made);
}

TEST_F(TkRenderPipelineTest, DeclaresTheGamesPassesAndBuildsItsLayers)
{
    const qSRenderPassFamily* main = m_pPipeline->FindPassFamily(kRenderPassFamilyMain);
    ASSERT_NE(main, nullptr);
    // The sixteen declared, then the distortion bloc's own.
    ASSERT_EQ(main->m_vpPasses.GetCount(), 17u);
    // Index 15 is the last of the sixteen declared passes; the bloc's own pass follows at 16.
    EXPECT_STREQ(main->m_vpPasses[15]->m_sName.GetData(), "UI");
    EXPECT_STREQ(main->m_vpPasses[0]->m_sName.GetData(), "Def Opaque");
    EXPECT_EQ(main->m_vpPasses[0]->m_iMode, 0);
    EXPECT_EQ(main->m_vpPasses[10]->m_uPassId, 0x140BEF6Eu);
    EXPECT_EQ(main->m_vpPasses[10]->m_iMode, 1);
    EXPECT_EQ(main->m_vpPasses[4]->m_iMode, 5);
    const qSRenderPassFamily* shadow = m_pPipeline->FindPassFamily(kRenderPassFamilyShadow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->m_vpPasses[0]->m_uPassId, 0x141CF0AAu);

    const std::vector<std::string> geometry = PassNames(*m_pPipeline->GetGeometryLayer());
    const std::vector<std::string> expected = {"Def Large Objects", "Def Opaque",  "Def HeightMapRender",
                                               "Def Details",       "Def Corruption", "Def Grass",
                                               "Def DistantObjets", "Deferred Transparent", "Silhouette",
                                               "PostSilhouette"};
    EXPECT_EQ(geometry, expected);
    // These indices follow the drawing order in the expected list, not the family's: 0 is "Def
    // Large Objects" and 1 "Def Opaque", while 8 and 9 are the two silhouette passes. In the
    // family, index 0 is "Def Opaque".
    const auto& passes = m_pPipeline->GetGeometryLayer()->m_vpPasses;
    EXPECT_EQ(passes[0]->m_eSortMode, 1);
    EXPECT_EQ(passes[1]->m_eSortMode, 0);
    EXPECT_EQ(passes[8]->m_oRenderState.m_iDepthTest, 3);
    EXPECT_FALSE(passes[8]->m_oRenderState.m_bDepthWrite);
    EXPECT_TRUE(passes[9]->m_oRenderState.m_bDepthWrite);
    EXPECT_EQ(PassNames(*m_pPipeline->GetForwardLayer()),
              (std::vector<std::string>{"Forward Opaque", "preTransparent", "Forward Transparent", "Forward Additive"}));
    EXPECT_EQ(m_pPipeline->GetUiLayer()->m_vpPasses[0]->m_oRenderState.m_iDepthTest, 0);

    // Four G-buffer targets, the last one floating point.
    const qCRenderTarget* target = m_pPipeline->GetGeometryLayer()->m_oTarget.Get();
    ASSERT_NE(target, nullptr);
    for (u32 slot = 0; slot < 4; ++slot)
        ASSERT_NE(target->m_aColorTextures[slot].Get(), nullptr) << slot;
    EXPECT_EQ(target->m_aColorTextures[3]->m_eFormat, u32(TextureFormat_RGBA16F));
    EXPECT_EQ(target->m_aColorTextures[0]->m_eFormat, u32(TextureFormat_RGBA8));
    // The normals are sampled with both filters 3; the other targets keep theirs.
    EXPECT_EQ(target->m_aColorTextures[2]->m_eMinFilter, 3u);
    EXPECT_EQ(target->m_aColorTextures[2]->m_eMagFilter, 3u);
    EXPECT_EQ(target->m_aColorTextures[1]->m_eMinFilter, 0u);

    // Execution order: copy last; geometry before lights before compositing before forward.
    std::vector<std::string> order;
    for (const qIRenderLayer* layer : m_pPipeline->GetOrderedLayers())
        order.push_back(layer->GetName().GetData());
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), "Copy PostFx");
    // Gives -1 for a name that is not in the graph. The first check below wants the geometry layer
    // at 0 or later and each following one a greater index, so a missing layer breaks the chain
    // instead of slipping through.
    auto at = [&](const char* name) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == name)
                return i32(i);
        return -1;
    };
    EXPECT_GE(at("Geometry Layer"), 0);
    EXPECT_LT(at("Geometry Layer"), at("Deferred Light Layer"));
    EXPECT_LT(at("Deferred Light Layer"), at("Deferred Compositing"));
    EXPECT_LT(at("Deferred Compositing"), at("Forward"));
    EXPECT_LT(at("Forward"), at("Final Compositing"));
    EXPECT_LT(at("Final Compositing"), at("UI rendering"));

    // The game's light materials, bound to the G-buffer; albedo left unbound.
    auto* dir = dynamic_cast<qCTkDirLightTypeMaterial*>(
        m_pPipeline->GetLightsLayer()->GetLightTypeMaterial(LightKind_Directional));
    ASSERT_NE(dir, nullptr);
    EXPECT_STREQ(dir->GetShaderName(), "Lights\\Tk_PBR_DirectionnalLight");
    ASSERT_NE(dir->m_pMaterialAlbedo, nullptr);
    EXPECT_EQ(dir->m_pMaterialAlbedo->GetValue().Get(), nullptr);
    // Slot 2 of the G-buffer, the same texture whose filters are checked above.
    EXPECT_EQ(dir->m_pMaterialNormals->GetValue().Get(), target->m_aColorTextures[2].Get());
    EXPECT_NE(dynamic_cast<qCTkAmbLightTypeMaterial*>(
                  m_pPipeline->GetLightsLayer()->GetLightTypeMaterial(LightKind_Ambient)),
              nullptr);
}

// Lens flares: queries against the G-buffer's depth after everything drew; the flares' layer over
// the final picture, under the UI, and out of the chain again when removed; kept through Clear.
TEST_F(TkRenderPipelineTest, QueryLayerAndLensOverlayJoinTheChain)
{
    // Place of a layer in execution order, or -1 when the graph does not hold it; the last part of
    // the test relies on that -1.
    auto order = [this](const char* name) {
        i32 i = 0;
        for (const qIRenderLayer* layer : m_pPipeline->GetOrderedLayers())
        {
            if (layer->GetName() == qCTStringRef<>(name))
                return i;
            ++i;
        }
        return -1;
    };
    qCQueryRenderLayer* queries = m_pPipeline->GetQueryLayer();
    ASSERT_NE(queries, nullptr);
    EXPECT_TRUE(queries->m_bEnabled);
    ASSERT_TRUE(queries->m_oTarget);
    const qCRenderTarget* geometry = m_pPipeline->GetGeometryLayer()->m_oTarget.Get();
    // The very same depth texture, not a copy, so the queries test against the depth that the
    // geometry layer wrote.
    EXPECT_EQ(queries->m_oTarget->m_pDepthTexture.Get(), geometry->m_pDepthTexture.Get());
    EXPECT_GT(order("Query layer"), order("UI rendering"));
    EXPECT_LT(order("Query layer"), order("Copy PostFx"));
    m_pPipeline->SetRenderCamera(&m_oCamera);
    // The query layer has its own camera pointer, and SetRenderCamera has to pass the camera on to
    // it.
    EXPECT_EQ(queries->m_pCamera, &m_oCamera);

    qCPipelineLensLayers layers(*m_pPipeline, &m_oCamera);
    qCLensRenderLayer* lens = layers.CreateLensLayer();
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(m_pPipeline->GetOverlayLayer(), lens);
    EXPECT_EQ(lens->m_pCamera, &m_oCamera);
    ASSERT_TRUE(lens->m_oTarget);
    const qCTexturePtr finalColour = m_pPipeline->GetFinalCompositingLayer()->m_oTarget->m_aColorTextures[0];
    // The flares draw into the final compositing's colour texture itself, which is why they must
    // run after it and before the UI.
    EXPECT_EQ(lens->m_oTarget->m_aColorTextures[0].Get(), finalColour.Get());
    EXPECT_EQ(lens->m_pDepthTarget.Get(), geometry);
    EXPECT_LT(order("Final Compositing"), order("Lens render layer"));
    EXPECT_LT(order("Lens render layer"), order("UI rendering"));

    // A second overlay is only appended.
    auto* second = new qCLensRenderLayer;
    m_pPipeline->AddOverlayLayer(second);
    EXPECT_EQ(m_pPipeline->GetOverlayLayer(), lens);
    // Only the first overlay is linked into the chain. This one gets no target, and
    // GetOverlayLayer goes on returning the first.
    EXPECT_FALSE(second->m_oTarget);
    // Removing takes the layer out of the pipeline and leaves it alive, so the caller deletes it,
    // and only after the removal.
    EXPECT_TRUE(m_pPipeline->RemoveOverlayLayer(second));
    delete second;

    // Clear keeps the layer alive for its flares; the next Setup links it again.
    m_pPipeline->Clear();
    // Clear takes away the target, which belongs to the layers being torn down, but not the
    // layer's registration as overlay.
    EXPECT_FALSE(lens->m_oTarget);
    EXPECT_EQ(m_pPipeline->GetOverlayLayer(), lens);
    m_pPipeline->Setup(&m_oView);
    EXPECT_LT(order("Lens render layer"), order("UI rendering"));
    // Compared with the geometry target of the second Setup, so a depth target left from the first
    // would be noticed.
    EXPECT_EQ(lens->m_pDepthTarget.Get(), m_pPipeline->GetGeometryLayer()->m_oTarget.Get());

    // Added before Setup: linked by it, listed once.
    qCTkRenderPipeline early;
    auto* overlay = new qCLensRenderLayer;
    early.AddOverlayLayer(overlay);
    early.Setup(&m_oView);
    // Counts instead of searching, because being listed by both AddOverlayLayer and Setup would
    // draw the flares twice.
    u32 listed = 0;
    for (const qIRenderLayer* layer : early.GetLayers())
        listed += layer == overlay ? 1u : 0u;
    EXPECT_EQ(listed, 1u);
    EXPECT_TRUE(early.GetUiLayer()->m_vpInputs.Contains(static_cast<qIRenderLayer*>(overlay)));
    // The layer has to leave the pipeline before it is deleted; otherwise the pipeline, which is
    // destroyed later, would still list it.
    EXPECT_TRUE(early.RemoveOverlayLayer(overlay));
    delete overlay;

    // Converted to the base pointer while the layer is certain to exist. After the removal the
    // value is only compared and never followed.
    qIRenderLayer* const asLayer = lens;
    layers.RemoveLensLayer(lens);
    EXPECT_EQ(m_pPipeline->GetOverlayLayer(), nullptr);
    EXPECT_EQ(order("Lens render layer"), -1);
    EXPECT_FALSE(m_pPipeline->GetUiLayer()->m_vpInputs.Contains(asLayer));
}

TEST_F(TkRenderPipelineTest, SettingsClassesAreAppendedInOrder)
{
    qCTVector<qIMetaClass*> list;
    // An entry already in the list shows that the classes are appended and the list is not cleared
    // first: 1 + 8 = 9.
    list.Append(nullptr);
    m_pPipeline->GetSettingsClasses(list);
    ASSERT_EQ(list.GetCount(), 9u);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[4], qCTkDepthFogSettings::GetStaticMetaClass());
    EXPECT_EQ(list[5], qCTkHeightFogSettings::GetStaticMetaClass());
    EXPECT_EQ(list[8], qCTkLoDSettings::GetStaticMetaClass());
}

TEST_F(TkRenderPipelineTest, PassResolverTakesTheSecondDottedPart)
{
    // One material name, whether it names a known pass, and that pass's id.
    struct SCase
    {
        const char* m_pName;
        bool m_bResolved;
        u32 m_uPass;
    };
    // The part runs from the first dot to the next one or to the end: "Rock.Silhouette.mat.ot"
    // gives "Silhouette" and "Tree.Def Large Objects" gives the rest of the name. It must match a
    // pass name in full, so "Silhouett" resolves to nothing.
    for (const SCase& c : {SCase{"Rock.Silhouette.mat.ot", true, 0x143078A7u},
                           SCase{"Tree.Def Large Objects", true, 0x1428DE86u}, SCase{"NoDot", false, 0},
                           SCase{"Empty..mat", false, 0}, SCase{"Rock.Unknown.mat", false, 0},
                           SCase{"Rock.Silhouett.mat", false, 0}})
    {
        qCTVector<qSMaterialPass> table;
        table.AppendDefault();
        // A marker value: a name that does not resolve has to leave the entry at 7.
        table[0].m_iValue = 7;
        EXPECT_EQ(qCTkRenderPipeline::ResolvePassByName(*m_pPipeline, qCTStringRef<>(c.m_pName), table), c.m_bResolved)
            << c.m_pName;
        EXPECT_EQ(table[0].m_iValue, c.m_bResolved ? i32(c.m_uPass) : 7) << c.m_pName;
    }
}

TEST_F(TkRenderPipelineTest, LoadedMaterialsWithoutAPassNameDrawInThePassOfTheirTransparencyMode)
{
    // Both resolvers run on a loaded material: the pass by mode, then by name (none here).
    qIRenderModule* module = qIRenderModule::GetInstance();
    ASSERT_NE(module, nullptr);
    struct SCase
    {
        u32 m_uMode;
        u32 m_uPass;
    };
    for (const SCase& c : {SCase{MaterialTransparency_Opaque, 0x0FD282DCu}, SCase{MaterialTransparency_Binary, 0x140BEF6Eu},
                           SCase{MaterialTransparency_Blend, 0x140BEF78u}, SCase{MaterialTransparency_Additive, 0x140BEF82u}})
    {
        qCMaterial material;
        material.m_eTransparency = c.m_uMode;
        // The material has no file name to take a pass from, so the second resolver changes
        // nothing and the pass chosen by transparency mode stands.
        module->NotifyMaterialLoaded(&material);
        // Looked up by id, since a loaded material may hold an entry for more than one pass
        // family.
        const qSMaterialPass* main = nullptr;
        for (const qSMaterialPass& entry : material.m_vPasses)
            if (u32(entry.m_iPassId) == 0x140CD514u)
                main = &entry;
        ASSERT_NE(main, nullptr) << c.m_uMode;
        EXPECT_TRUE(main->m_bEnabled) << c.m_uMode;
        EXPECT_EQ(u32(main->m_iValue), c.m_uPass) << c.m_uMode;
    }
}

TEST_F(TkRenderPipelineTest, RelativeDepthFogSetsRangeAndShortensTheFarPlane)
{
    qCTkDepthFogSettings fog;
    fog.m_bRelativeToFar = true;
    // Multiplied by the camera's far plane: with a far of 100 the fog runs from 100 to 110.
    fog.m_v2FarRatios = qCVec2(1.0f, 1.1f);
    m_pPipeline->ApplySettings(&fog);
    EXPECT_TRUE(m_pPipeline->IsForwardFogEnabled());
    m_oCamera.SetFar(100.0f);
    m_pPipeline->SetupCamera(&m_oCamera);
    const qCVec2 range = Value<qCVec2>(Global(), "s_FogRange");
    EXPECT_FLOAT_EQ(range.m_fX, 100.0f);
    // The second component is one over the length of the range, 1 / (110 - 100) = 0.1. It has a
    // tolerance because 1.1 has no exact float form.
    EXPECT_NEAR(range.m_fY, 0.1f, 1e-4f);
    // The fog ends at 110, beyond the far plane, so the far plane is not shortened.
    EXPECT_FLOAT_EQ(m_pPipeline->GetEffectiveFar(), 100.0f);

    // Absolute 50..80, opaque: the far plane comes in to 80 for shaders and culling; at alpha 0.99
    // exactly it stays.
    fog.m_bRelativeToFar = false;
    fog.m_fStart = 50.0f;
    fog.m_fEnd = 80.0f;
    m_pPipeline->ApplySettings(&fog);
    m_oCamera.SetFar(500.0f);
    m_pPipeline->SetupCamera(&m_oCamera);
    EXPECT_FLOAT_EQ(Value<qCVec2>(Global(), "g_cameraNearFar").m_fY, 80.0f);
    EXPECT_FLOAT_EQ(Value<qCVec2>(Compositing(), "l_CameraNearFar").m_fY, 80.0f);
    // SetupCamera culls as well as writing the shader values, so the culling distance follows the
    // fog's end at once.
    EXPECT_FLOAT_EQ(m_pPipeline->GetCullFar(), 80.0f);
    // The far plane is shortened only above 0.99. Fog that lets the background show through must
    // not cut away what lies behind its end.
    fog.m_oFogColor.m_fA = 0.99f;
    m_pPipeline->ApplySettings(&fog);
    m_pPipeline->SetupCamera(&m_oCamera);
    EXPECT_FLOAT_EQ(Value<qCVec2>(Global(), "g_cameraNearFar").m_fY, 500.0f);
    EXPECT_FLOAT_EQ(m_pPipeline->GetCullFar(), 500.0f);
    // The camera's values alone do not cull: the frame culls through Cull.
    m_oCamera.SetFar(300.0f);
    // The fog is still at alpha 0.99 here, so the far plane that is written is the camera's own
    // 300.
    m_pPipeline->UpdateCameraParams(&m_oCamera);
    EXPECT_FLOAT_EQ(Value<qCVec2>(Global(), "g_cameraNearFar").m_fY, 300.0f);
    EXPECT_FLOAT_EQ(m_pPipeline->GetCullFar(), 500.0f);
    m_pPipeline->Cull(&m_oCamera);
    EXPECT_FLOAT_EQ(m_pPipeline->GetCullFar(), 300.0f);
    m_oCamera.SetFar(500.0f);

    // An empty range: no division.
    fog.m_fEnd = 50.0f;
    // Start and end are both 50, where one over the length would be infinite. The factor is
    // written as 0 instead.
    m_pPipeline->ApplySettings(&fog);
    m_pPipeline->SetupCamera(&m_oCamera);
    EXPECT_EQ(Value<qCVec2>(Global(), "s_FogRange"), qCVec2(50.0f, 0.0f));
    // The sun direction is the sun's, not the section's.
    m_pPipeline->SetFogSunDirection(qCVec3(0.0f, 0.0f, 1.0f));
    m_pPipeline->ApplySettings(&fog);
    EXPECT_EQ(Value<qCVec3>(Global(), "s_FogSunDirection"), qCVec3(0.0f, 0.0f, 1.0f));
}

// The compositing's fog distances run from the camera's position, worked out once a view from the
// view matrix: the eye of a placed camera, and the point an explicit view matrix maps to the origin.
TEST_F(TkRenderPipelineTest, CompositingTakesTheCameraPositionOfTheView)
{
    // Compares with a tolerance, because the position comes out of a matrix inversion and carries
    // rounding.
    auto near = [](const qCVec3& a, const qCVec3& b) {
        return std::fabs(a.m_fX - b.m_fX) < 1e-4f && std::fabs(a.m_fY - b.m_fY) < 1e-4f && std::fabs(a.m_fZ - b.m_fZ) < 1e-4f;
    };
    // The first eye is the one SetUp placed; the second shows that the value is worked out anew on
    // each update.
    for (const qCVec3& eye : {qCVec3(0.0f, 3.0f, -8.0f), qCVec3(5.0f, 1.0f, 2.0f)})
    {
        m_oCamera.SetEye(eye);
        m_pPipeline->UpdateCameraParams(&m_oCamera);
        const qCVec3 value = Value<qCVec3>(Compositing(), "l_EyePosition");
        EXPECT_TRUE(near(value, eye)) << value.m_fX << " " << value.m_fY << " " << value.m_fZ;
    }
    qCMatrix4 world = qCMatrix4::Identity;
    world.SetTranslation(qCVec3(1.0f, 2.0f, 3.0f));
    // The matrix puts the camera at (1, 2, 3), so the view is its inverse. For a pure translation
    // the determinant is 1.
    m_oCamera.m_mView.SetInverse(world, world.GetDeterminant());
    // Makes the camera use the matrix just written instead of building one from its eye and
    // target.
    m_oCamera.m_bUseViewMatrix = true;
    m_pPipeline->UpdateCameraParams(&m_oCamera);
    EXPECT_TRUE(near(Value<qCVec3>(Compositing(), "l_EyePosition"), qCVec3(1.0f, 2.0f, 3.0f)));
    m_pPipeline->ReleaseGlobalParams();
    // Releasing the global parameters also takes this one out of the compositing layer's set.
    EXPECT_EQ(Compositing().FindParam(qCHashId("l_EyePosition"_qs)), nullptr);
}

TEST_F(TkRenderPipelineTest, LoDSectionsAndWindReachTheShaders)
{
    m_pPipeline->SetupCamera(&m_oCamera);
    // No section has been applied yet, so these are the defaults of 5 and 35.
    EXPECT_EQ(Value<qCVec2>(Global(), "g_LoDDists"), qCVec2(5.0f, 35.0f));
    qCTkLoDSettings lod;
    lod.m_fNearDistance = 10.0f;
    lod.m_fFarDistance = 60.0f;
    m_pPipeline->ApplySettings(&lod);
    // Applying a section only stores its distances; the camera update writes them to the shaders,
    // so each change needs both calls.
    m_pPipeline->SetupCamera(&m_oCamera);
    EXPECT_EQ(Value<qCVec2>(Global(), "g_LoDDists"), qCVec2(10.0f, 60.0f));
    lod.SetActive(false);
    m_pPipeline->ApplySettings(&lod);
    m_pPipeline->SetupCamera(&m_oCamera);
    // An inactive section gives 0 and 0. It falls back neither to the defaults nor to its stored
    // 10 and 60.
    EXPECT_EQ(Value<qCVec2>(Global(), "g_LoDDists"), qCVec2(0.0f, 0.0f));

    qSWeatherWind wind;
    wind.m_v3WindDirection = qCVec3(0.0f, 0.0f, 2.0f);
    m_pPipeline->SetWind(&wind);
    m_pPipeline->SetupCamera(&m_oCamera);
    EXPECT_EQ(Value<qCVec3>(Global(), "g_vxWindSpeedForceFreq"), qCVec3(0.0f, 0.0f, 0.0f));
    // Changed after SetWind and without a second call, yet the next update sees it: the pipeline
    // keeps the pointer and reads the wind anew each time.
    wind.m_bWindEnabled = true;
    m_pPipeline->SetupCamera(&m_oCamera);
    const qCVec3 speed = Value<qCVec3>(Global(), "g_vxWindSpeedForceFreq");
    // 5 times pi.
    EXPECT_FLOAT_EQ(speed.m_fX, 15.707964f);
    EXPECT_FLOAT_EQ(speed.m_fY, 1.0f);
    EXPECT_FLOAT_EQ(speed.m_fZ, 5.0f);
    EXPECT_EQ(Value<qCVec2>(Global(), "g_vxWindHighFreqMultipliers"), qCVec2(0.08f, 5.0f));
    // The direction was given with length 2 and reaches the shader normalised.
    EXPECT_EQ(Value<qCVec3>(Global(), "g_vxWindDirection"), qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(Value<f32>(Global(), "g_DitheringScale"), 1.0f);
    // The pipeline keeps a pointer to the local above, so it is cleared before that goes out of
    // scope.
    m_pPipeline->SetWind(nullptr);
}

TEST_F(TkRenderPipelineTest, ReleaseTwiceAndUnboundWritesAreHarmless)
{
    m_pPipeline->ReleaseGlobalParams();
    EXPECT_EQ(Global().FindParam(qCHashId("g_ViewMat"_qs)), nullptr);
    EXPECT_EQ(Global().FindParam(qCHashId("s_FogColor"_qs)), nullptr);
    EXPECT_EQ(Compositing().FindParam(qCHashId("s_FogHeightRange"_qs)), nullptr);
    // The second release finds nothing bound and must do nothing.
    m_pPipeline->ReleaseGlobalParams();
    // Every write through a released holder is skipped.
    qCTkDepthFogSettings fog;
    m_pPipeline->ApplySettings(&fog);
    m_pPipeline->SetupCamera(&m_oCamera);
    m_pPipeline->SetGammaFactor(1.2f);
    // The parameters can be made again after a release, so the holders must be left in a state
    // they can be bound from.
    m_pPipeline->CreateGlobalParams();
    EXPECT_NE(Global().FindParam(qCHashId("g_ViewMat"_qs)), nullptr);
}

TEST_F(TkRenderPipelineTest, BlocSwitchesChangeOnlyOnChange)
{
    qCSsaoRenderBloc& ssao = m_pPipeline->GetSsaoBloc();
    ASSERT_TRUE(ssao.m_bEnabled);
    m_pPipeline->SetSsaoEnabled(true);
    EXPECT_TRUE(ssao.m_bEnabled);
    m_pPipeline->SetSsaoEnabled(false);
    EXPECT_FALSE(ssao.m_bEnabled);
    m_pPipeline->SetSsaoEnabled(false);
    EXPECT_FALSE(ssao.m_bEnabled);
    m_pPipeline->SetSsaoEnabled(true);
    EXPECT_TRUE(ssao.m_bEnabled);
}

// Each frame the camera update decides which passes the compositing will not read: occlusion at
// a mix of 0 or below, glow at exactly 0, depth of field below half a texel of blur (unless its
// debug view is on), in which case the final compositing reads the distortion's picture itself.
TEST_F(TkRenderPipelineTest, PassesWhosePicturesGoUnusedAreSkippedForTheFrame)
{
    // The rows sit on both sides of each threshold. A negative occlusion mix is skipped, a
    // negative glow mix is not, as only exactly 0 counts. A blur of 0.49 is skipped and 0.5 is
    // kept. In the last row the debug view keeps the depth of field running at a blur of 0.
    const struct
    {
        f32 ssaoMix;
        f32 glowMix;
        f32 maxBlur;
        bool debug;
        bool skipSsao;
        bool skipBloom;
        bool skipDof;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, false, true, true, true},     {-1.0f, -0.2f, 0.49f, false, true, false, true},
        {0.5f, 0.3f, 0.5f, false, false, false, false}, {1e-6f, 1e-6f, 0.0f, true, false, false, false},
    };
    qCSsaoRenderBloc& ssao = m_pPipeline->GetSsaoBloc();
    qCDof2RenderBloc& dof = m_pPipeline->GetDofBloc();
    qCPostFxRenderLayer* final = m_pPipeline->GetFinalCompositingLayer();
    qIRenderLayer* distorted = m_pPipeline->GetDistortBloc().GetOutputLayer();
    ASSERT_TRUE(final && distorted && distorted->m_oTarget);
    const qCTexture* distortedColour = distorted->m_oTarget->m_aColorTextures[0].Get();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ssaoMix << " " << c.glowMix << " " << c.maxBlur << " " << c.debug);
        qCSsaoRenderBlocSettings ssaoSettings;
        ssaoSettings.m_fMix = c.ssaoMix;
        qCBloomRenderBlocSettings bloom;
        bloom.m_fGlowMix = c.glowMix;
        qCDof2RenderBlocSettings blur;
        blur.m_fMaxBlurSize = c.maxBlur;
        blur.m_bDebug = c.debug;
        // The element type is spelled out because the three pointers have different types and a
        // plain braced list could not be deduced.
        for (qIRenderPipelineSettings* settings : std::initializer_list<qIRenderPipelineSettings*>{&ssaoSettings, &bloom, &blur})
            m_pPipeline->ApplySettings(settings);
        // Clears the skip flags first, so a flag left from the previous row cannot pass for a
        // decision of this one.
        for (qIRenderLayer* layer : m_pPipeline->GetLayers())
            if (auto* postFx = dynamic_cast<qCPostFxRenderLayer*>(layer))
                postFx->m_oRenderState.m_bSkipDraw = false;
        m_pPipeline->UpdateCameraParams(&m_oCamera);

        for (qCPostFxRenderLayer* layer : {ssao.m_pAoLayer, ssao.m_pBlurLayer})
            EXPECT_EQ(layer->m_oRenderState.m_bSkipDraw, c.skipSsao) << layer->GetName().CStr();
        // The bloom's layers are recognised by name, those starting with "Ib/" or "glow", since
        // rfind with position 0 matches only at the start. The count makes sure that the loop
        // checked something, should the names change.
        u32 bloomLayers = 0;
        for (qIRenderLayer* layer : m_pPipeline->GetLayers())
        {
            auto* postFx = dynamic_cast<qCPostFxRenderLayer*>(layer);
            const std::string name = layer->GetName().CStr();
            if (!postFx || (name.rfind("Ib/", 0) != 0 && name.rfind("glow", 0) != 0))
                continue;
            ++bloomLayers;
            EXPECT_EQ(postFx->m_oRenderState.m_bSkipDraw, c.skipBloom) << name;
        }
        EXPECT_GT(bloomLayers, 0u);
        for (qCPostFxRenderLayer* layer : {dof.m_pInfoLayer, dof.m_pDepthLayer, dof.m_pMaskLayer, dof.m_pOnePassLayer,
                                           dof.m_pCompositeLayer})
            EXPECT_EQ(layer->m_oRenderState.m_bSkipDraw, c.skipDof) << layer->GetName().CStr();
        // With the depth of field skipped, its output is not drawn this frame, so the distorted
        // picture has to be bound to the final compositing directly. Otherwise the slot is empty
        // or holds something else.
        const bool readsDistorted =
            final->m_vInputColorTextures.GetCount() > 0 && final->m_vInputColorTextures[0].Get() == distortedColour;
        EXPECT_EQ(readsDistorted, c.skipDof);
        // The layers the pictures come from are never skipped.
        for (qCPostFxRenderLayer* layer : {m_pPipeline->GetCompositingLayer(), final})
            EXPECT_FALSE(layer->m_oRenderState.m_bSkipDraw) << layer->GetName().CStr();
    }
}

namespace
{
// A colour table of width x height RGBA8 texels holding the neutral table's pattern (where it has
// that size), with CPU texels unless told otherwise.
qCTexturePtr MakeColourTable(u32 width, u32 height, bool texels = true)
{
    qCTexturePtr table;
    // The flags are part of the request, so the table is loaded the way the grading settings ask
    // for it.
    const u32 flags = qCColorGradingSettings::kTableLoadFlags;
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, table);
    // Format, size and texels are changed between Lock and Unlock, in that order, as the buffer's
    // size depends on the first two.
    table->Lock();
    table->SetFormat(TextureFormat_RGBA8);
    table->SetSize(qCUInt2(width, height));
    if (texels)
    {
        // Four bytes a texel. The product is computed in 64 bits.
        u8* p = table->GetPixelsForWrite(u64(width) * height * 4u, 4);
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x, p += 4)
            {
                // The table is 16 tiles of 16 x 16 side by side: red grows within a tile, green
                // with the row, blue from tile to tile. 17 spreads 0..15 over 0..255. Texel (37,
                // 5) lies in column 5 of tile 2 and gets 85, 85, 34.
                p[0] = u8((x % 16) * 17);
                p[1] = u8(y * 17);
                p[2] = u8((x / 16) * 17);
                p[3] = 255;
            }
    }
    table->Unlock();
    return table;
}
} // namespace

// Grading by the neutral table changes no colour, so the final compositing runs its variant
// without the table's reads; any other table, one of another size or one without CPU texels is
// graded. A blend changes the texels in place, so the check follows them frame by frame.
TEST_F(TkRenderPipelineTest, TheFinalCompositingLeavesOutANeutralColourTable)
{
    qCPostFxRenderLayer* final = m_pPipeline->GetFinalCompositingLayer();
    ASSERT_NE(final, nullptr);
    const u32 flag = qCTkRenderPipeline::kNeutralGradingFlag;
    // Byte 4 * 17 + 1 is the green of texel 17, and 4 * 4095 + 3 the alpha of the very last texel,
    // 256 * 16 - 1. So the whole table is compared, alpha included. The 16 x 16 table fails by its
    // size alone. The last row checks that the flag comes back after graded ones.
    const struct
    {
        u32 width, height;
        bool texels;
        i32 changedByte; // -1: none
        bool neutral;
    } cases[] = {
        {256, 16, true, -1, true},  {256, 16, true, 4 * 17 + 1, false}, {256, 16, true, 4 * 4095 + 3, false},
        {16, 16, true, -1, false},  {256, 16, false, -1, false},        {256, 16, true, -1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " texels " << c.texels << " byte "
                                        << c.changedByte);
        qCColorGradingSettings grading;
        grading.m_oTable = MakeColourTable(c.width, c.height, c.texels);
        m_pPipeline->ApplySettings(&grading);
        // Another bit of the same field, set to show that the update changes only its own.
        final->m_uVariantFlags |= 2u;
        // In the rows that change a byte, this update sees the neutral table first. The second
        // update must then drop the flag although the table object is the same, so an answer
        // remembered per texture would fail.
        m_pPipeline->UpdateCameraParams(&m_oCamera);
        if (c.changedByte >= 0)
        {
            // Changed after it was applied, as a blend between zones does.
            grading.m_oTable->m_pPixels[c.changedByte] ^= 1u;
            m_pPipeline->UpdateCameraParams(&m_oCamera);
        }
        EXPECT_EQ((final->m_uVariantFlags & flag) != 0, c.neutral);
        // The layer's other variant flags stay.
        EXPECT_NE(final->m_uVariantFlags & 2u, 0u);
        final->m_uVariantFlags &= ~2u;
    }
}

// After culling, a distortion pass without draws leaves the bloom, the depth of field and the final
// compositing reading the forward picture and the distortion's post effect only clearing; one draw
// in the pass brings the distorted picture back to all of them.
TEST_F(TkRenderPipelineTest, AnEmptyDistortionIsSkippedAndItsReadersTakeTheForwardPicture)
{
    qCDistortRenderBloc& distort = m_pPipeline->GetDistortBloc();
    qCPostFxRenderLayer* post = distort.GetOutputLayer();
    qCPostFxRenderLayer* final = m_pPipeline->GetFinalCompositingLayer();
    ASSERT_TRUE(post && final && distort.m_pDistortionPass);
    const qCTexture* forward = m_pPipeline->GetForwardLayer()->m_oTarget->m_aColorTextures[0].Get();
    const qCTexture* distorted = post->m_oTarget->m_aColorTextures[0].Get();
    // This bloom layer has no accessor, so it is found by name; the assertion below fails if the
    // name is gone.
    qCPostFxRenderLayer* bright = nullptr;
    for (qIRenderLayer* layer : m_pPipeline->GetLayers())
        if (layer->GetName() == "Ib/NormalizeSize_0"_qs)
            bright = dynamic_cast<qCPostFxRenderLayer*>(layer);
    qCPostFxRenderLayer* info = m_pPipeline->GetDofBloc().m_pInfoLayer;
    qCPostFxRenderLayer* composite = m_pPipeline->GetDofBloc().GetOutputLayer();
    ASSERT_TRUE(bright && info && composite);
    // The texture bound explicitly to a slot, or null. Null does not mean that the layer reads
    // nothing: it then takes the picture of its input layer.
    auto reads = [](const qCPostFxRenderLayer* layer, u32 slot) {
        return layer->m_vInputColorTextures.GetCount() > slot ? layer->m_vInputColorTextures[slot].Get() : nullptr;
    };
    auto finalReads = [&] { return final->m_vInputColorTextures.IsEmpty() ? nullptr : final->m_vInputColorTextures[0].Get(); };
    // One frame up to the point where the pipeline decides about the distortion. The draw has to
    // be added between Prepare and OnPrepared, since OnPrepared looks at what the pass holds.
    auto frame = [&](bool withDraw) {
        for (qIRenderLayer* layer : m_pPipeline->GetLayers())
            if (auto* postFx = dynamic_cast<qCPostFxRenderLayer*>(layer))
                postFx->m_oRenderState.m_bSkipDraw = false;
        m_pPipeline->SetupCamera(&m_oCamera);
        m_pPipeline->Prepare();
        if (withDraw)
        {
            // A dynamic shader and material with no content are enough, since only the presence of
            // a draw matters.
            qCShaderPtr shader;
            GetShaderLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, shader);
            qCMaterialPtr material = CreateDynamicMaterial();
            material->m_oShader.GetPointer() = shader;
            qSRenderDraw draw;
            draw.m_pMaterial = material.Get();
            const qCMatrix4 world = qCMatrix4::Identity;
            draw.m_pWorldMatrix = &world;
            // A refused draw would return null and leave the pass empty, and the checks would then
            // test the wrong case.
            EXPECT_NE(distort.m_pDistortionPass->AddDraw(draw, 0), nullptr);
            m_pPipeline->OnPrepared();
            // The draw points at the local material and matrix, so it is taken out before they go
            // out of scope.
            distort.m_pDistortionPass->Clear();
        }
        else
            m_pPipeline->OnPrepared();
    };

    // The sample's settings: no glow, no blur.
    frame(false);
    // With glow and blur off, the final compositing reads its picture through an explicit binding,
    // which makes the choice visible here.
    EXPECT_EQ(finalReads(), forward);
    EXPECT_TRUE(post->m_oRenderState.m_bSkipDraw);
    frame(true);
    EXPECT_EQ(finalReads(), distorted);
    EXPECT_FALSE(post->m_oRenderState.m_bSkipDraw);

    // Glow and blur read too: without a draw they take the forward picture (bound explicitly, as
    // their input layer would give the distorted one), with one the distorted picture again.
    qCBloomRenderBlocSettings bloom;
    // Above 0, as the blur below is above half a texel, so that the bloom and the depth of field
    // run and become readers of the distorted picture.
    bloom.m_fGlowMix = 0.5f;
    m_pPipeline->ApplySettings(&bloom);
    qCDof2RenderBlocSettings blur;
    blur.m_fMaxBlurSize = 4.0f;
    m_pPipeline->ApplySettings(&blur);
    frame(false);
    EXPECT_TRUE(post->m_oRenderState.m_bSkipDraw);
    EXPECT_EQ(reads(bright, 0), forward);
    EXPECT_EQ(reads(info, 0), forward);
    EXPECT_EQ(reads(composite, 1), forward);
    // Now the depth of field runs, and the final compositing takes its output through the input
    // layer, so nothing is bound explicitly, with or without a draw.
    EXPECT_EQ(finalReads(), nullptr);
    frame(true);
    EXPECT_FALSE(post->m_oRenderState.m_bSkipDraw);
    EXPECT_EQ(reads(bright, 0), nullptr);
    EXPECT_EQ(reads(info, 0), nullptr);
    // The composite's slot 1 is an explicit binding in both cases, so here the distorted picture
    // itself is expected and not null.
    EXPECT_EQ(reads(composite, 1), distorted);
    EXPECT_EQ(finalReads(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Settings sections

TEST(TkFogSettingsTest, DefaultsAndBlending)
{
    qCTkDepthFogSettings fog;
    EXPECT_FLOAT_EQ(fog.m_fStart, 5000.0f);
    EXPECT_FLOAT_EQ(fog.m_fEnd, 5001.0f);
    EXPECT_EQ(fog.m_v2FarRatios, qCVec2(1.0f, 1.1f));
    qCTkDepthFogSettings other;
    other.m_fStart = 0.0f;
    other.m_fEnd = 100.0f;
    other.m_oFogColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    other.m_bRelativeToFar = true;
    qCTkDepthFogSettings half = fog;
    half.BlendWith(other, 0.5f);
    EXPECT_FLOAT_EQ(half.m_fStart, 2500.0f);
    // Half of the way from 5001 to 100. The colour, black with alpha 1, moves to half red in the
    // same way.
    EXPECT_FLOAT_EQ(half.m_fEnd, 2550.5f);
    EXPECT_EQ(half.m_oFogColor, qCColor(0.5f, 0.0f, 0.0f, 1.0f));
    // A switch cannot be blended: it takes the other's value only above 0.5, so exactly half keeps
    // its own and 0.51 changes it.
    EXPECT_FALSE(half.m_bRelativeToFar);
    qCTkDepthFogSettings more = fog;
    more.BlendWith(other, 0.51f);
    EXPECT_TRUE(more.m_bRelativeToFar);
    // t outside 0..1 extrapolates; a non-finite t or result is refused and logged.
    qCTkDepthFogSettings beyond = fog;
    beyond.BlendWith(other, 3.0f);
    // 5000 + 3 * (0 - 5000) = -10000, and for the end 5001 + 3 * (100 - 5001) = -9702.
    EXPECT_FLOAT_EQ(beyond.m_fStart, -10000.0f);
    EXPECT_FLOAT_EQ(beyond.m_fEnd, -9702.0f);
    qCTkHeightFogSettings height3, heightOther;
    heightOther.m_fHeightStart = -4001.0f;
    height3.BlendWith(heightOther, 3.0f);
    // -5001 + 3 * 1000, as the other section starts 1000 higher.
    EXPECT_FLOAT_EQ(height3.m_fHeightStart, -2001.0f);
    // Started only now, so the log it is searched for holds just the refusals below.
    CLogCapture log;
    qCTkDepthFogSettings kept = fog;
    kept.BlendWith(other, std::numeric_limits<f32>::quiet_NaN());
    EXPECT_FLOAT_EQ(kept.m_fStart, 5000.0f);
    other.m_fEnd = std::numeric_limits<f32>::infinity();
    // Refusal is per value: the infinite end leaves 5001 in place, while the start of the same
    // call is still blended to 2500.
    kept.BlendWith(other, 0.5f);
    EXPECT_FLOAT_EQ(kept.m_fEnd, 5001.0f);
    EXPECT_FLOAT_EQ(kept.m_fStart, 2500.0f);
    EXPECT_NE(log.Text().find("qCTkDepthFogSettings"), std::string::npos);

    qCTkHeightFogSettings height;
    EXPECT_FLOAT_EQ(height.m_fHeightStart, -5001.0f);
    EXPECT_EQ(height.m_v2DepthRange, qCVec2(0.0f, 0.1f));
    qCTkLoDSettings lod, far;
    far.m_fNearDistance = 15.0f;
    far.m_fFarDistance = 45.0f;
    qCTkLoDSettings none = lod;
    // A weight of 0 must leave the section as it was.
    none.BlendWith(far, 0.0f);
    EXPECT_FLOAT_EQ(none.m_fNearDistance, 5.0f);
    lod.BlendWith(far, 0.5f);
    EXPECT_FLOAT_EQ(lod.m_fNearDistance, 10.0f);
    EXPECT_FLOAT_EQ(lod.m_fFarDistance, 40.0f);
    // Starts from the half-blended section and still ends exactly at the other's values.
    lod.BlendWith(far, 1.0f);
    EXPECT_FLOAT_EQ(lod.m_fFarDistance, 45.0f);
    // No clamp: t = 2 runs past the other as far again.
    qCTkLoDSettings past;
    past.BlendWith(far, 2.0f);
    EXPECT_FLOAT_EQ(past.m_fNearDistance, 25.0f);
    EXPECT_FLOAT_EQ(past.m_fFarDistance, 55.0f);
    lod.ResetToDefaults();
    EXPECT_FLOAT_EQ(lod.m_fFarDistance, 35.0f);
}

TEST(TkFogSettingsTest, HoldersPackRangesAndRelease)
{
    qCShaderParamSet set;
    qCTkHeightFogShaderParamHolder height;
    height.Bind(set);
    ASSERT_NE(height.m_oRange.Get(), nullptr);
    // Bind writes the default section at once. Its height range runs from -5001 to -5000, a length
    // of 1, so the factor is 1; the depth range 0 to 0.1 gives 10.
    EXPECT_EQ(height.m_oRange.Get()->GetValue(), qCVec2(-5001.0f, 1.0f));
    EXPECT_EQ(height.m_oDepthRange.Get()->GetValue(), qCVec2(0.0f, 10.0f));
    qCTkHeightFogSettings flat;
    // A range without length: the factor has to be 0 and not the result of a division by zero.
    flat.m_fHeightStart = flat.m_fHeightEnd = 10.0f;
    height.Apply(flat);
    EXPECT_EQ(height.m_oRange.Get()->GetValue(), qCVec2(10.0f, 0.0f));
    height.Release(set);
    EXPECT_EQ(height.m_oRange.Get(), nullptr);
    EXPECT_EQ(set.FindParam(qCHashId("s_FogHeightRange"_qs)), nullptr);
    // The holder is already unbound. Releasing it again and applying settings to it must both do
    // nothing.
    height.Release(set);
    height.Apply(flat);

    qCTkDepthFogShaderParamHolder depth;
    depth.Bind(set);
    // Until a sun direction is given, it points straight down.
    EXPECT_EQ(depth.m_oSunDirection.Get()->GetValue(), qCVec3(0.0f, -1.0f, 0.0f));
    depth.Release(set);
}

TEST(TkFogSettingsTest, StoredVersionsAndNonFiniteValues)
{
    EnsureMetaStarted();
    qCTkDepthFogSettings fog;
    fog.m_fStart = 12.0f;
    fog.m_oSunColor = qCColor(0.5f, 0.5f, 0.5f, 1.0f);
    fog.m_bRelativeToFar = true;
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&fog, text));
    qCTkDepthFogSettings copy;
    ASSERT_TRUE(LoadObjectFromTextString(&copy, text));
    EXPECT_FLOAT_EQ(copy.m_fStart, 12.0f);
    EXPECT_TRUE(copy.m_bRelativeToFar);
    EXPECT_EQ(copy.m_oSunColor, fog.m_oSunColor);

    // A stored NaN start is refused: the value there stays and the class is named.
    std::string nan(text.GetData(), text.GetLength());
    // The first "12" in the text is taken to be the start value. Test data that puts these digits
    // anywhere before it would make the replacement hit something else.
    const size_t at = nan.find("12");
    ASSERT_NE(at, std::string::npos);
    nan.replace(at, 2, "nan");
    CLogCapture log;
    qCTkDepthFogSettings refused;
    // The result is left unchecked on purpose of this test: what counts is the value that remains.
    LoadObjectFromTextString(&refused, qCTString<qChar>(nan.c_str()));
    EXPECT_TRUE(std::isfinite(refused.m_fStart)) << nan;
}

// ---------------------------------------------------------------------------------------------
// Light materials

TEST(TkLightTypeMaterialTest, DirectionalLightValues)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    // Light materials work without a pipeline, but Init has to run first, as it creates the
    // parameters used below.
    qCTkDirLightTypeMaterial dir;
    dir.Init();
    qSLightDescription light;
    light.m_oData.m_mWorld = qCMatrix4::Identity;
    // Axis (0, -1, 0): row 2.
    light.m_oData.m_mWorld.m_af[2][0] = 0.0f;
    light.m_oData.m_mWorld.m_af[2][1] = -1.0f;
    light.m_oData.m_mWorld.m_af[2][2] = 0.0f;
    // Row 1 is turned along with row 2, so that the axes stay perpendicular and the matrix can be
    // inverted.
    light.m_oData.m_mWorld.m_af[1][1] = 0.0f;
    light.m_oData.m_mWorld.m_af[1][2] = 1.0f;
    light.m_oData.m_afDirectionalBox[0] = 0.05f;
    light.m_oData.m_afDirectionalBox[1] = 20.0f;
    light.m_oData.m_afDirectionalBox[2] = 1.0f;
    light.m_oData.m_afDirectionalBox[3] = 50.0f;
    dir.Apply(light);
    // The shader gets the direction towards the light, the negated axis.
    EXPECT_EQ(dir.m_pLightDirection->GetValue(), qCVec3(0.0f, 1.0f, 0.0f));
    // The 0.1 x 0.1 extent: x scale 20 whatever the light's matrix turns.
    const qCMatrix4& m = dir.m_pLightMatrix->GetValue();
    // The scale is 2 / 0.1 = 20. The light's rotation decides which element it lands in, so the
    // largest absolute value is compared.
    f32 largest = 0.0f;
    for (auto& row : m.m_af)
        for (f32 v : row)
            largest = std::fmax(largest, std::fabs(v));
    EXPECT_FLOAT_EQ(largest, 20.0f);
    // The light casts no shadow, so the shadow matrices are reset to identity and the cascade
    // count to 0.
    for (qCMatrix4ShaderParam* matrix : dir.m_apShadowMatrices)
        EXPECT_EQ(matrix->GetValue(), qCMatrix4::Identity);
    EXPECT_EQ(dir.m_pCascadeNumber->GetValue(), 0);

    // Keeping the shadow parameters: the previous values stay.
    qCMatrix4 marked = qCMatrix4::Identity;
    // A matrix that differs from identity, so that keeping and resetting can be told apart.
    marked.m_af[3][0] = 4.0f;
    dir.m_apShadowMatrices[1]->SetValue(marked);
    // With this flag set, the directional material leaves its shadow parameters alone.
    light.m_oData.m_bFlagH = true;
    dir.Apply(light);
    EXPECT_EQ(dir.m_apShadowMatrices[1]->GetValue(), marked);

    qCTkSpotLightTypeMaterial spot;
    spot.Init();
    spot.m_pShadowMatrix->SetValue(marked);
    spot.Apply(light);
    // The same light with the flag still set: the spot material does not heed it and resets its
    // matrix.
    EXPECT_EQ(spot.m_pShadowMatrix->GetValue(), qCMatrix4::Identity);
    EXPECT_NE(spot.m_oParams.FindParam(qCHashId("p_LightConeRadius"_qs)), nullptr);
}

// "p_computeShadow" follows the light's own switch and the global setting; the lights layer still
// picks the program without shadow code (ComputesShadow) for a light that has no map this frame.
TEST(TkLightTypeMaterialTest, ComputesShadowAgreesWithTheShaderSwitch)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    qCTkDirLightTypeMaterial dir;
    dir.Init();
    qCTkSpotLightTypeMaterial spot;
    spot.Init();
    // Left at its defaults, since only whether a record is attached matters here.
    const qSShadowInfo info;
    qSForwardLightData forward;
    for (bool cast : {false, true})
        for (bool mapped : {false, true})
        {
            qSLightDescription light;
            light.m_oData.m_mWorld = qCMatrix4::Identity;
            light.m_oData.m_bCastShadows = cast;
            // The only difference between mapped and not mapped is this pointer; the forward data
            // itself is attached both times.
            forward.m_pShadowData = mapped ? &info : nullptr;
            light.m_pForward = &forward;
            dir.Apply(light);
            spot.Apply(light);
            EXPECT_EQ(dir.m_pComputeShadow->GetValue(), cast) << cast << mapped;
            // Needs both. A light that casts but has no map keeps the shader switch on, yet gets
            // the program without shadow code.
            EXPECT_EQ(dir.ComputesShadow(light), cast && mapped) << cast << mapped;
            EXPECT_EQ(spot.m_pComputeShadow->GetValue(), cast) << cast << mapped;
            EXPECT_EQ(spot.ComputesShadow(light), cast && mapped) << cast << mapped;
        }
}

// A shadow-casting light without shadow data this frame keeps the shadow parameters it had; with
// data, "cascadeNumber" is the record's count, a single shadow's as well.
TEST(TkLightTypeMaterialTest, AShadowedLightWithoutDataKeepsItsShadowParameters)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    qCTkDirLightTypeMaterial dir;
    dir.Init();
    qCMatrix4 marked = qCMatrix4::Identity;
    marked.m_af[3][0] = 4.0f;
    const qCTexturePtr map = MakeColourTable(4, 4);
    // The three values written here play the part of an earlier frame's shadow.
    dir.m_apShadowMatrices[1]->SetValue(marked);
    dir.m_pCascadeNumber->SetValue(4);
    dir.m_pShadowMap->SetValue(map);

    qSLightDescription light;
    light.m_oData.m_mWorld = qCMatrix4::Identity;
    light.m_oData.m_bCastShadows = true;
    // Stated explicitly, so that the values are kept because the data is missing and not because
    // of this flag.
    light.m_oData.m_bFlagH = false;
    qSForwardLightData forward;
    // Attached without a shadow record, which is the case under test.
    light.m_pForward = &forward;
    dir.Apply(light);
    EXPECT_EQ(dir.m_apShadowMatrices[1]->GetValue(), marked);
    EXPECT_EQ(dir.m_pCascadeNumber->GetValue(), 4);
    EXPECT_EQ(dir.m_pShadowMap->GetValue().Get(), map.Get());
    // The switch does not depend on the data, so it stays on.
    EXPECT_TRUE(dir.m_pComputeShadow->GetValue());

    qSShadowInfo single;
    single.m_uCascadeCount = 1;
    // Filled although the count is 1: the matrix at index 1 is copied whatever the count says.
    single.m_amMatrices[1] = qCMatrix4::Identity;
    single.m_amMatrices[1].m_af[3][1] = 7.0f;
    forward.m_pShadowData = &single;
    dir.Apply(light);
    EXPECT_EQ(dir.m_pCascadeNumber->GetValue(), 1);
    EXPECT_EQ(dir.m_apShadowMatrices[1]->GetValue(), single.m_amMatrices[1]);
}

// ---------------------------------------------------------------------------------------------
// Global references

TEST(TkGlobalResourcesTest, ReferencesNameTheGamesFilesAndTheLightConeIds)
{
    // A reference with the folder and the file name it must give; the folder is kept apart from
    // the name.
    struct SCase
    {
        const qIGlobalResourceRef* m_pRef;
        const char* m_pFolder;
        const char* m_pName;
    };
    for (const SCase& c : {SCase{&g_oTkSsaoShader, "shaders", "PostProcess\\Tk_SsaoFx_RawN_nrml.px.ot"},
                           SCase{&g_oTkDeferredCompositingShader, "shaders", "PostProcess\\Tk_DeferredCompositing.px.ot"},
                           SCase{&g_oTkFinalCompositingMaterial, "PostFx", "Vignette\\Tk_FinalCompositing.mat.ot"},
                           SCase{&g_oTkLoadingScreenLevel, "Ui", "Menus\\LoadingScreen.level.ot"},
                           SCase{&g_oTkLangsTexts, "Texts", "Langs~GAM.csv"}})
    {
        EXPECT_STREQ(c.m_pRef->GetFolder().CStr(), c.m_pFolder);
        EXPECT_STREQ(c.m_pRef->GetName().CStr(), c.m_pName);
    }
    // The ids must hash exactly the names that the light shaders' parameters carry.
    EXPECT_EQ(GetTkLightColorId().GetId(), qCHashId("p_LightColor"_qs).GetId());
    EXPECT_STREQ(GetTkLightLengthId().GetNameString().CStr(), "p_LightLength");
}

// Every pass before the final compositing takes the "Render" settings section's resolution factor
// of the current profile (the bloom's through its scale), the final compositing and the UI keep the
// view's size; a factor that cannot size a target, or would enlarge it, is logged and 1 kept.
TEST_F(TkRenderPipelineTest, InternalPassesFollowTheProfilesResolutionFactor)
{
    // Asked before the section is added, because afterwards it exists in either case. Only a
    // section that this test brought in is removed at the end.
    const bool ownSection = !qGlApplicationSettings.HasSection(qCRenderApplicationSettingsSection::kTypeId);
    auto* section = static_cast<qCRenderApplicationSettingsSection*>(
        qGlApplicationSettings.AddDefaultSection(qCRenderApplicationSettingsSection::kTypeId, nullptr));
    ASSERT_NE(section, nullptr);
    // The section may be shared with other tests in the same run, so its value is put back.
    const qCFloatPerformanceProfileValue kept = section->m_oResolutionFactor;
    // Factors above 0 and up to 1 are used as they are. 2, 0, negative and non-finite ones are
    // replaced by 1 and logged.
    const struct
    {
        f32 ratio;
        f32 scale;
        bool warned;
    } cases[] = {
        {0.5f, 0.5f, false},
        {0.3f, 0.3f, false},
        {1.0f, 1.0f, false},
        {2.0f, 1.0f, true},
        {0.0f, 1.0f, true},
        {-0.25f, 1.0f, true},
        {std::numeric_limits<f32>::quiet_NaN(), 1.0f, true},
        {std::numeric_limits<f32>::infinity(), 1.0f, true},
    };
    for (const auto& c : cases)
    {
        section->m_oResolutionFactor.SetAll(c.ratio);
        CLogCapture log;
        // A new pipeline for each factor, as Setup is what reads it. The log capture comes first,
        // so it catches the warning.
        qCTkRenderPipeline pipeline;
        pipeline.Setup(&m_oView);
        // Both the occlusion and its blur, against the 320 x 180 view.
        for (const qCPostFxRenderLayer* layer : {pipeline.GetSsaoBloc().m_pAoLayer, pipeline.GetSsaoBloc().m_pBlurLayer})
        {
            ASSERT_NE(layer, nullptr);
            EXPECT_FLOAT_EQ(layer->m_fSizeScale, c.scale) << c.ratio;
        }
        const qIRenderLayer* const scaled[] = {pipeline.GetGeometryLayer(),   pipeline.GetLightsLayer(),
                                               pipeline.GetCompositingLayer(), pipeline.GetForwardLayer(),
                                               pipeline.GetDofBloc().GetOutputLayer(), pipeline.GetQueryLayer()};
        for (const qIRenderLayer* layer : scaled)
        {
            ASSERT_NE(layer, nullptr);
            EXPECT_FLOAT_EQ(layer->m_fSizeScale, c.scale) << c.ratio << " " << layer->GetName().CStr();
        }
        ASSERT_NE(pipeline.GetBloomBloc().GetOutputLayer(), nullptr);
        // The bloom works at half the size of the passes around it, so a factor of 0.5 gives 0.25.
        EXPECT_FLOAT_EQ(pipeline.GetBloomBloc().GetOutputLayer()->m_fSizeScale, 0.5f * c.scale) << c.ratio;
        // Only the UI and the copy keep the window's size; the bloom's combines before its output keep
        // the scale they were built with.
        const qCBloomRenderBloc& bloom = pipeline.GetBloomBloc();
        // Goes through the whole list, so a layer added later without the factor is noticed even
        // if it is not named above.
        for (const qIRenderLayer* layer : pipeline.GetLayers())
        {
            const bool windowSized = layer == pipeline.GetUiLayer() || layer == pipeline.GetCopyLayer();
            // The output layer may itself be one of the combine layers, so it is excluded here and
            // still has to follow the factor.
            const bool innerCombine =
                layer != bloom.m_pOutputLayer &&
                std::find(std::begin(bloom.m_apCombineLayers), std::end(bloom.m_apCombineLayers), layer) !=
                    std::end(bloom.m_apCombineLayers);
            // The small margin allows for rounding where a scale is the product of several.
            EXPECT_TRUE(windowSized || innerCombine || layer->m_fSizeScale <= c.scale * 1.0001f)
                << c.ratio << " " << layer->GetName().CStr() << " " << layer->m_fSizeScale;
        }
        // The final compositing follows the factor too: at 0.5 it draws 160 x 90 of the 320 x 180
        // view.
        EXPECT_FLOAT_EQ(pipeline.GetFinalCompositingLayer()->m_fSizeScale, c.scale) << c.ratio;
        EXPECT_FLOAT_EQ(pipeline.GetUiLayer()->m_fSizeScale, 1.0f) << c.ratio;
        EXPECT_EQ(log.Text().find("resolution factor") != std::string::npos, c.warned) << c.ratio;
    }
    section->m_oResolutionFactor = kept;
    if (ownSection)
    {
        u32 index = 0;
        // Ids and sections are parallel arrays, so the same index has to be removed from both, or
        // later lookups would pair an id with the wrong section.
        ASSERT_TRUE(qGlApplicationSettings.m_vuSectionIds.IndexOf(qCRenderApplicationSettingsSection::kTypeId, index));
        qGlApplicationSettings.m_vuSectionIds.RemoveAt(index);
        qGlApplicationSettings.m_vpSections.RemoveAt(index);
        // Deleted last, once the settings no longer list it.
        qCRenderApplicationSettingsSection::GetStaticMetaClass()->DeleteInstance(section);
    }
}

TEST_F(TkRenderPipelineTest, BelowFullSizeTheCopyUpscalesTheFinalPictureTheUiDrawsOnTheWindowAndTheOcclusionBlurNarrows)
{
    // Searches by pointer and not by name; -1 means that the layer is not in the graph.
    auto order = [this](const qIRenderLayer* wanted) {
        i32 i = 0;
        for (const qIRenderLayer* layer : m_pPipeline->GetOrderedLayers())
        {
            if (layer == wanted)
                return i;
            ++i;
        }
        return -1;
    };
    qCPipelineLensLayers layers(*m_pPipeline, &m_oCamera);
    qCLensRenderLayer* lens = layers.CreateLensLayer();
    ASSERT_NE(lens, nullptr);
    qCPostFxRenderLayer* finalLayer = m_pPipeline->GetFinalCompositingLayer();
    qCViewRenderLayer* ui = m_pPipeline->GetUiLayer();
    qCPostFxRenderLayer* copy = m_pPipeline->GetCopyLayer();
    ASSERT_TRUE(finalLayer && ui && copy);
    // Taken before the first change. The checks below expect the final compositing to keep this
    // same texture object at each scale.
    const qCTexturePtr finalColour = finalLayer->m_oTarget->m_aColorTextures[0];
    const qCRenderTarget* window = m_oView.m_pTarget.Get();
    // The UI's target at full size, which draws over the final picture; it must be the same one
    // again whenever the scale returns to 1.
    const qCRenderTarget* overFinal = ui->m_oTarget.Get();
    ASSERT_NE(overFinal, window);
    // Back at full size the graph is the one Setup built: nothing of the smaller one is left.
    for (const f32 scale : {0.3f, 1.0f, 0.5f, 1.0f})
    {
        m_pPipeline->SetRenderScale(scale);
        const bool small = scale < 1.0f;
        EXPECT_FLOAT_EQ(finalLayer->m_fSizeScale, scale);
        const qCPostFxRenderLayer* blur = m_pPipeline->GetSsaoBloc().m_pBlurLayer;
        // The narrow blur belongs to the small scales only, so the flag has to be cleared again at
        // 1.
        EXPECT_EQ((blur->m_uVariantFlags & qCTkRenderPipeline::kNarrowOcclusionBlurFlag) != 0, small) << scale;
        EXPECT_EQ(copy->m_oTarget.Get(), window);
        ASSERT_EQ(copy->m_vpInputs.GetCount(), 1u);
        // Below full size the copy reads the final compositing directly; at full size it reads the
        // UI layer, which has finished the same picture.
        EXPECT_EQ(copy->m_vpInputs[0], small ? static_cast<qIRenderLayer*>(finalLayer) : ui) << scale;
        EXPECT_EQ(copy->m_vInputColorTextures[0].Get(), finalColour.Get());
        // The UI and the flares keep the window's size: over the window once the copy upscales.
        EXPECT_FLOAT_EQ(ui->m_fSizeScale, 1.0f);
        EXPECT_EQ(ui->m_oTarget.Get(), small ? window : overFinal) << scale;
        // The flares share the UI's surface: the window below full size, the final picture
        // otherwise.
        EXPECT_EQ(lens->m_oTarget.Get() == window, small) << scale;
        if (!small)
        {
            EXPECT_EQ(lens->m_oTarget->m_aColorTextures[0].Get(), finalColour.Get());
        }
        ASSERT_EQ(lens->m_vpInputs.GetCount(), 1u);
        EXPECT_EQ(lens->m_vpInputs[0], small ? static_cast<qIRenderLayer*>(copy) : finalLayer) << scale;
        EXPECT_TRUE(ui->m_vpInputs.Contains(static_cast<qIRenderLayer*>(lens)));
        // The picture that the UI draws over and the flares. A link left from the previous scale
        // would make it three.
        EXPECT_EQ(ui->m_vpInputs.GetCount(), 2u);
        EXPECT_LT(order(finalLayer), order(lens)) << scale;
        EXPECT_LT(order(lens), order(ui)) << scale;
        if (small)
            EXPECT_LT(order(copy), order(lens)) << scale;
        else
            EXPECT_LT(order(ui), order(copy)) << scale;
    }
    // Removed at full size, so the next change of scale has to build the small graph without an
    // overlay.
    layers.RemoveLensLayer(lens);
    // Without an overlay the UI reads only the picture it draws over.
    m_pPipeline->SetRenderScale(0.3f);
    ASSERT_EQ(ui->m_vpInputs.GetCount(), 1u);
    EXPECT_EQ(ui->m_vpInputs[0], static_cast<qIRenderLayer*>(copy));
    // The UI is still part of the graph; had it lost its place with the overlay, this would be -1.
    EXPECT_GE(order(ui), 0);
}
