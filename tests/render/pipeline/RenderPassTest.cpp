// Render passes: blend-state interning, the shader variant key and light selection, draw order
// within buckets (transparent sorting) and draws postponed by culling tasks.
#include "render/pipeline/MaterialRenderPass.h"

#include "render/Material.h"
#include "render/RenderModuleTestSupport.h"
#include "render/ShaderParam.h"
#include "render/ShaderParamSet.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/layers/RenderPass.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
u32 KeyField(u64 key, u32 bit, u32 width)
{
    return u32((key >> bit) & ((u64(1) << width) - 1));
}

// Variants are chosen by the draw's shadow flag (m_apVariants, the pass's own two unless a test
// names others); a worker thread sees them pending until the main thread asks.
class CTestMaterialPass : public qCMaterialRenderPass
{
public:
    std::vector<const qSRenderDraw*> m_vDrawn;
    qCShaderVariant m_aVariants[2];
    qCShaderVariant* m_apVariants[2] = {&m_aVariants[0], &m_aVariants[1]};
    bool m_bPendingOnWorkers = false;
    // Draws of this material resolve to variant 0, which then counts as failed to compile.
    const qCMaterial* m_pInvalidMaterial = nullptr;

protected:
    qCShaderVariant* ResolveVariant(qSRenderDraw& draw, u64, bool* pending) override
    {
        if (pending && m_bPendingOnWorkers)
        {
            *pending = true;
            return nullptr;
        }
        if (m_pInvalidMaterial)
            return m_apVariants[draw.m_pMaterial == m_pInvalidMaterial ? 0 : 1];
        return m_apVariants[draw.m_bWantsShadows ? 1 : 0];
    }
    bool CanDrawVariant(const qCShaderVariant*) const override { return true; }
    bool IsVariantInvalid(const qCShaderVariant* variant) const override
    {
        return m_pInvalidMaterial && variant == m_apVariants[0];
    }
    void DrawRecord(qSRenderDraw& draw) override { m_vDrawn.push_back(&draw); }
};

struct SPlacedDraw
{
    f32 m_afBox[6];
    qSRenderDraw m_oDraw;
    // A draw whose box centre lies at distance along +Z from the origin.
    explicit SPlacedDraw(f32 distance) : m_afBox{0.0f, 0.0f, distance, 0.0f, 0.0f, distance}
    {
        m_oDraw.m_pBox = m_afBox;
    }
};

std::vector<f32> DrawnDistances(const CTestMaterialPass& pass)
{
    std::vector<f32> out;
    for (const qSRenderDraw* draw : pass.m_vDrawn)
        out.push_back(draw->m_pBox[2]);
    return out;
}
} // namespace

TEST(RenderPassTest, EqualBlendStatesShareOneTableEntry)
{
    qCRenderPass opaque, transparent, again;
    EXPECT_EQ(opaque.m_oRenderState.m_uBlendState, qCBlendStateTable::GetDefaultIndex());
    transparent.SetBlendMode(1);
    const u32 count = qCBlendStateTable::GetCount();
    again.SetBlendMode(1);
    EXPECT_EQ(again.m_oRenderState.m_uBlendState, transparent.m_oRenderState.m_uBlendState);
    EXPECT_EQ(qCBlendStateTable::GetCount(), count);
    EXPECT_EQ(qCBlendStateTable::GetBlendState(again.m_oRenderState.m_uBlendState).m_aSlots[0].m_iBlendMode, 1);
    again.SetBlendMode(0);
    EXPECT_EQ(again.m_oRenderState.m_uBlendState, qCBlendStateTable::GetDefaultIndex());
    transparent.ResetRenderState();
    EXPECT_EQ(transparent.m_oRenderState.m_uBlendState, qCBlendStateTable::GetDefaultIndex());
}

TEST(RenderPassTest, VariantKeyCarriesTheDrawAndViewFeatures)
{
    qSMaterialPassSwitches switches;
    qSRenderViewData view;
    view.m_uVariantFlags = 0x5;
    qSRenderDraw draw;
    // Only whether the draw names a tank counts: no tank is made.
    int particles = 0;
    qCMatrix4 bones[1];
    draw.m_pParticleTank = reinterpret_cast<qCParticleTank*>(&particles);
    draw.m_pBindPose = bones;
    draw.m_uInstanceCount = 3;
    // The engine's quality, as the variants made for the key carry it.
    const u32 engineQuality = GetEngineShadowQuality();
    SetEngineShadowQuality(1);
    EXPECT_EQ(KeyField(BuildShaderVariantKey(draw, view, 0, switches), 4, 3), 1u);
    SetEngineShadowQuality(3);
    const u64 key = BuildShaderVariantKey(draw, view, 0, switches);
    SetEngineShadowQuality(engineQuality);
    EXPECT_EQ(KeyField(key, 4, 3), 3u);
    EXPECT_EQ(KeyField(key, 7, 1), 1u);
    EXPECT_EQ(KeyField(key, 15, 4), 0x5u);
    EXPECT_EQ(KeyField(key, 19, 1), 1u);
    EXPECT_EQ(KeyField(key, 42, 1), 1u);
    // No light set: unlit.
    EXPECT_EQ(KeyField(key, 21, 3), 6u);
    EXPECT_EQ(draw.m_uLightMode & DrawLightMode_CountMask, 6u);

    // Lighting off in the view, or an unlit draw, selects no light even with lights around.
    qSForwardLightPools pools;
    pools.Take(qSForwardLightPools::Pool_Ambient);
    draw.m_pLightSet = &pools;
    view.m_bLighting = false;
    EXPECT_EQ(KeyField(BuildShaderVariantKey(draw, view, 0, switches), 21, 3), 6u);
    view.m_bLighting = true;
    draw.m_bUnlit = true;
    EXPECT_EQ(KeyField(BuildShaderVariantKey(draw, view, 0, switches), 21, 3), 6u);
    draw.m_bUnlit = false;
    EXPECT_EQ(KeyField(BuildShaderVariantKey(draw, view, 0, switches), 21, 3), 1u);
    EXPECT_EQ(draw.m_apLights[0], &pools.m_aaLights[3][0]);
}

// Selection writes the draw's key and variant; a material without a shader gives none, and a
// variant left in the draw from before does not survive.
TEST(RenderPassTest, SelectingAVariantWritesTheKeyAndClearsAStaleVariant)
{
    qSRenderViewData view;
    view.m_uVariantFlags = 0x3;
    qCMaterial material;
    char stale = 0;
    for (qCMaterial* drawn : {static_cast<qCMaterial*>(nullptr), &material})
    {
        qSRenderDraw draw, expected;
        draw.m_pMaterial = expected.m_pMaterial = drawn;
        draw.m_pVariant = reinterpret_cast<qCShaderVariant*>(&stale);
        bool pending = true;
        EXPECT_EQ(SelectShaderVariant(draw, view, 0, &pending), nullptr);
        EXPECT_FALSE(pending);
        EXPECT_EQ(draw.m_pVariant, nullptr);
        EXPECT_EQ(draw.m_uKey, BuildShaderVariantKey(expected, view, 0, GetMaterialPassSwitches()));
        EXPECT_EQ(KeyField(draw.m_uKey, 15, 4), 0x3u);
    }
}

TEST(RenderPassTest, LightSelectionModesZeroFiveAndSix)
{
    qSMaterialPassSwitches switches;
    const f32 box[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    qSRenderDraw draw;
    draw.m_pBox = box;
    draw.m_uLightMode = DrawLightMode_Shadows;
    u64 key = 0;

    qSForwardLightPools pools;
    SelectDrawLights(key, draw, pools, 1.0f, switches);
    EXPECT_EQ(KeyField(key, 21, 3), 6u);
    EXPECT_EQ(draw.m_uLightMode, DrawLightMode_Shadows | 6u);
    // Rejected lights count: no longer "no lights at all".
    pools.m_uRejected = 1;
    key = 0;
    SelectDrawLights(key, draw, pools, 1.0f, switches);
    EXPECT_EQ(KeyField(key, 21, 3), 0u);

    // A far omni light does not reach the box: mode 0.
    qSForwardLightData* far = pools.Take(qSForwardLightPools::Pool_Omni);
    far->m_vPosition = qCVec3(100.0f, 0.0f, 0.0f);
    far->m_fMaxDistance = 10.0f;
    key = 0;
    SelectDrawLights(key, draw, pools, 1.0f, switches);
    EXPECT_EQ(KeyField(key, 21, 3), 0u);
    EXPECT_EQ(draw.m_apLights[0], nullptr);

    // Five lights reach it: mode 5 with the first four kept, or four when the limit only skips.
    for (int i = 0; i < 4; ++i)
    {
        qSForwardLightData* omni = pools.Take(qSForwardLightPools::Pool_Omni);
        omni->m_fMaxDistance = 5.0f;
        omni->m_bHasShadow = i == 1;
    }
    qSForwardLightData* sun = pools.Take(qSForwardLightPools::Pool_Directional);
    sun->m_uKindCode = ForwardLightCode_Directional;
    key = 0;
    SelectDrawLights(key, draw, pools, 1.0f, switches);
    EXPECT_EQ(KeyField(key, 21, 3), 5u);
    EXPECT_EQ(draw.m_uLightMode & DrawLightMode_CountMask, 4u);
    EXPECT_EQ(draw.m_apLights[0], &pools.m_aaLights[0][1]);
    EXPECT_EQ(draw.m_apLights[3], &pools.m_aaLights[0][4]);
    EXPECT_EQ(KeyField(key, 0, 4), 0x2u); // light 1 has a shadow
    EXPECT_EQ(KeyField(key, 27, 1), 1u);  // positive weight of light 0
    EXPECT_TRUE(draw.m_uLightMode & DrawLightMode_Weighted);
    EXPECT_FALSE(draw.m_uLightMode & DrawLightMode_Directed);

    // The sun replaces an omni light once one omni is out of reach; its kind is recorded.
    pools.m_aaLights[0][4].m_vPosition = qCVec3(100.0f, 0.0f, 0.0f);
    key = 0;
    SelectDrawLights(key, draw, pools, 1.0f, switches);
    EXPECT_EQ(KeyField(key, 21, 3), 4u);
    EXPECT_EQ(KeyField(key, 36, 3), ForwardLightCode_Directional);
    EXPECT_TRUE(draw.m_uLightMode & DrawLightMode_Directed);

    switches.m_bStopAtLightLimit = false;
    pools.m_aaLights[0][4].m_vPosition = qCVec3(0.0f, 0.0f, 0.0f);
    key = 0;
    SelectDrawLights(key, draw, pools, 1.0f, switches);
    EXPECT_EQ(KeyField(key, 21, 3), 4u);
    switches.m_bForceLightMode = true;
    key = 0;
    SelectDrawLights(key, draw, pools, 1.0f, switches);
    EXPECT_EQ(KeyField(key, 21, 3), 7u);
}

TEST(RenderPassTest, TransparentSortingOrdersByDistance)
{
    struct Case
    {
        i32 sortMode;
        std::vector<f32> input;
        std::vector<f32> drawn;
        // Index into input of the record drawn first among the two at distance 2.
        bool equalKeepSubmission;
    };
    for (const Case& c : {Case{2, {5, 1, 3}, {5, 3, 1}, false}, Case{1, {5, 1, 3}, {5, 3, 1}, true},
                          Case{0, {5, 1, 3}, {5, 1, 3}, true}, Case{2, {2, 2, 2}, {2, 2, 2}, false},
                          Case{1, {2, 2, 2}, {2, 2, 2}, true}, Case{2, {1, 2}, {2, 1}, false}})
    {
        SCOPED_TRACE(c.sortMode);
        CTestMaterialPass pass;
        pass.m_eSortMode = c.sortMode;
        std::vector<std::unique_ptr<SPlacedDraw>> draws;
        for (f32 distance : c.input)
        {
            draws.push_back(std::make_unique<SPlacedDraw>(distance));
            ASSERT_NE(pass.AddDraw(draws.back()->m_oDraw, 0), nullptr);
        }
        EXPECT_EQ(pass.GetDrawCount(), u32(c.input.size()));
        pass.Render();
        EXPECT_EQ(DrawnDistances(pass), c.drawn);
        if (c.input == std::vector<f32>{2, 2, 2})
        {
            // Which submitted record came first: the stored copies keep the box pointers.
            const f32* first = pass.m_vDrawn.front()->m_pBox;
            EXPECT_EQ(first == draws.front()->m_afBox, c.equalKeepSubmission);
        }
        pass.Clear();
        EXPECT_EQ(pass.GetDrawCount(), 0u);
        pass.m_vDrawn.clear();
        pass.Render();
        EXPECT_TRUE(pass.m_vDrawn.empty());
    }
}

TEST(RenderPassTest, BucketsByVariantAndInactiveLayersRefuse)
{
    CTestMaterialPass pass;
    SPlacedDraw a(1.0f), b(2.0f), c(3.0f);
    b.m_oDraw.m_bWantsShadows = true; // the second fake variant
    pass.AddDraw(a.m_oDraw, 0);
    pass.AddDraw(b.m_oDraw, 0);
    pass.AddDraw(c.m_oDraw, 0);
    EXPECT_EQ(pass.GetBucketCount(), 2u);
    pass.Render();
    // Bucket by bucket in ascending variant order, submission order inside.
    EXPECT_EQ(DrawnDistances(pass), (std::vector<f32>{1, 3, 2}));

    qCDependantRenderLayer layer;
    layer.m_bActive = false;
    pass.m_pLayer = &layer;
    pass.Clear();
    EXPECT_EQ(pass.AddDraw(a.m_oDraw, 0), nullptr);
    qCTVector<const qSRenderDraw*> order;
    pass.GetDrawOrder(order);
    EXPECT_TRUE(order.IsEmpty());
}

// Buckets never go by the variants' addresses, which the heap picks anew each run: a program that
// writes more colour targets draws first (one writing fewer keeps, in the others, what was drawn
// under it), and among equals the earlier-made variant, wherever each one lies.
TEST(RenderPassTest, BucketsGoByWrittenTargetsThenByTheOrderTheirVariantsWereMade)
{
    struct Case
    {
        bool laterAtLowerAddress;
        u32 earlierTargets, laterTargets;
        bool earlierDrawsFirst;
    };
    for (const Case& c : {Case{true, 1, 1, true}, Case{false, 1, 1, true}, Case{true, 1, 3, false},
                          Case{false, 1, 3, false}, Case{true, 3, 1, true}})
    {
        SCOPED_TRACE(testing::Message() << c.laterAtLowerAddress << " " << c.earlierTargets << " " << c.laterTargets);
        alignas(qCShaderVariant) unsigned char storage[2][sizeof(qCShaderVariant)];
        qCShaderVariant* earlier = ::new (storage[c.laterAtLowerAddress ? 1 : 0]) qCShaderVariant();
        qCShaderVariant* later = ::new (storage[c.laterAtLowerAddress ? 0 : 1]) qCShaderVariant();
        ASSERT_LT(earlier->m_uSerial, later->m_uSerial);
        ASSERT_EQ(later < earlier, c.laterAtLowerAddress);
        earlier->m_uWrittenTargets = c.earlierTargets;
        later->m_uWrittenTargets = c.laterTargets;
        {
            CTestMaterialPass pass;
            pass.m_apVariants[0] = earlier;
            pass.m_apVariants[1] = later;
            // The later variant's draw is filed first, as a culling task may meet it first.
            SPlacedDraw ofLater(1.0f), ofEarlier(2.0f);
            ofLater.m_oDraw.m_bWantsShadows = true;
            pass.AddDraw(ofLater.m_oDraw, 0);
            pass.AddDraw(ofEarlier.m_oDraw, 0);
            pass.Render();
            EXPECT_EQ(DrawnDistances(pass), c.earlierDrawsFirst ? (std::vector<f32>{2, 1}) : (std::vector<f32>{1, 2}));
        }
        later->~qCShaderVariant();
        earlier->~qCShaderVariant();
    }
}

TEST(RenderPassTest, ADrawPostponedByACullingTaskIsDrawnInItsOwnFrame)
{
    CTestMaterialPass pass;
    pass.m_bPendingOnWorkers = true;
    SPlacedDraw draw(4.0f);
    qSRenderDraw* stored = &draw.m_oDraw;
    std::thread worker([&] { stored = pass.AddDraw(draw.m_oDraw, 0); });
    worker.join();
    EXPECT_EQ(stored, nullptr);
    EXPECT_EQ(GetPendingMaterialDraws().GetCount(), 1u);

    // The frame's preparation files it on the main thread, before the layers render.
    qCRenderPipeline pipeline;
    pipeline.Prepare();
    EXPECT_EQ(GetPendingMaterialDraws().GetCount(), 0u);
    pass.Render();
    EXPECT_EQ(DrawnDistances(pass), (std::vector<f32>{4}));
}

TEST(RenderPassTest, APointOfViewFilesADrawIntoTheAllDrawPassesAndTheMaterialsPass)
{
    qSRenderPassDesc opaqueDesc, forwardDesc;
    opaqueDesc.m_uPassId = 265454300u;
    forwardDesc.m_uPassId = 336326510u;
    CTestMaterialPass opaque, forward, everything, disabled;
    opaque.m_pPassDesc = &opaqueDesc;
    forward.m_pPassDesc = &forwardDesc;
    disabled.m_bEnabled = 0;
    qCRenderPov pov;
    pov.m_uPassFamilyId = kRenderPassFamilyMain;
    pov.m_vpPasses.Append(&opaque);
    pov.m_vpPasses.Append(&forward);
    pov.m_vpAllDrawPasses.Append(&everything);
    pov.m_vpAllDrawPasses.Append(&disabled);

    qCMaterial material;
    // An entry of another family, a disabled one, then the one that applies.
    material.m_vPasses.Append(qSMaterialPass{true, i32(kRenderPassFamilyShadow), i32(opaqueDesc.m_uPassId)});
    material.m_vPasses.Append(qSMaterialPass{false, i32(kRenderPassFamilyMain), i32(opaqueDesc.m_uPassId)});
    material.m_vPasses.Append(qSMaterialPass{true, i32(kRenderPassFamilyMain), i32(forwardDesc.m_uPassId)});
    SPlacedDraw draw(1.0f);
    draw.m_oDraw.m_pMaterial = &material;
    EXPECT_EQ(pov.DrawPrimitive(draw.m_oDraw), 2u);
    for (CTestMaterialPass* pass : {&opaque, &forward, &everything, &disabled})
        pass->Render();
    EXPECT_TRUE(opaque.m_vDrawn.empty());
    EXPECT_EQ(forward.m_vDrawn.size(), 1u);
    EXPECT_EQ(everything.m_vDrawn.size(), 1u);
    EXPECT_TRUE(disabled.m_vDrawn.empty());

    // No entry for this family: only the all-draw passes see it.
    material.m_vPasses.Clear();
    EXPECT_EQ(pov.DrawPrimitive(draw.m_oDraw), 1u);
}

// A variant that failed to compile sends its draw to the default material, selected again.
TEST(RenderPassTest, AnInvalidVariantFallsBackToTheDefaultMaterial)
{
    qCRecordingRenderModuleScope module;
    module->CreateDefaultResources();
    qCMaterial* fallback = GetDefaultDrawMaterial();
    ASSERT_NE(fallback, nullptr);
    qCMaterial broken;
    CTestMaterialPass pass;
    pass.m_pInvalidMaterial = &broken;
    SPlacedDraw draw(1.0f);
    draw.m_oDraw.m_pMaterial = &broken;
    const qSRenderDraw* stored = pass.AddDraw(draw.m_oDraw, 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_pMaterial, fallback);
    EXPECT_EQ(stored->m_pVariant, &pass.m_aVariants[1]);
}

// A pass bound to a recorded command files into the command, which draws them when executed.
TEST(RenderPassTest, ABoundCommandTakesThePassesDraws)
{
    CTestMaterialPass pass;
    qCMaterialRenderPassCommand command;
    pass.m_pCommand = &command;
    SPlacedDraw a(1.0f), b(2.0f);
    pass.AddDraw(a.m_oDraw, 0);
    pass.AddDraw(b.m_oDraw, 0);
    qCTVector<const qSRenderDraw*> order;
    pass.GetDrawOrder(order);
    EXPECT_TRUE(order.IsEmpty());
    command.GetDrawOrder(order);
    EXPECT_EQ(order.GetCount(), 2u);
    command.Clear();
    command.GetDrawOrder(order);
    EXPECT_TRUE(order.IsEmpty());
}

// The immediate opaque pass: its depth and offset state, its own immediate renderer, no draws.
TEST(RenderPassTest, ImmediateOpaquePassStateAndRenderer)
{
    qCImRenderPassOpaque without;
    EXPECT_EQ(without.GetImRenderer(), nullptr) << "no render module, no renderer";
    qCRecordingRenderModuleScope module;
    module->m_bMakesImRenderers = true;
    qCImRenderPassOpaque pass;
    EXPECT_NE(pass.GetImRenderer(), nullptr);
    EXPECT_EQ(pass.m_oRenderState.m_iDepthTest, 1);
    EXPECT_TRUE(pass.m_oRenderState.m_bDepthWrite);
    EXPECT_EQ(pass.m_oRenderState.m_fPolygonOffsetFactor, -1.0f);
    EXPECT_EQ(pass.m_oRenderState.m_fPolygonOffsetUnits, -1.0f);
    EXPECT_EQ(pass.m_iMode, 0);
    EXPECT_EQ(pass.AddDraw(qSRenderDraw(), 0), nullptr);
    pass.Render();
}

namespace
{
// Records the operations a material pass asks the module for, with the world translation the
// draw's parameters carry.
class CDrawOrderModule : public qCRecordingRenderModule
{
public:
    static std::string Name(const qCMaterial& material) { return material.m_bWireframe ? "b" : "a"; }
    void BindShaderProgram(qCShaderVariant&) override { m_vCalls.push_back("program"); }
    void UnbindShaderProgram() override { m_vCalls.push_back("unbind program"); }
    void ApplyMaterialPass(qCMaterial& material, qSDrawContext&) override { m_vCalls.push_back("material " + Name(material)); }
    void EndMaterialPass(qCMaterial& material, qSDrawContext&) override { m_vCalls.push_back("end " + Name(material)); }
    void ResetRasterState() override { m_vCalls.push_back("reset raster"); }
    void ApplyShaderParams(qCShaderVariant& variant, qCShaderParamSet& set, const qSShaderParamsOptions&) override
    {
        EXPECT_EQ(&variant, m_pExpectedVariant);
        if (auto* world = dynamic_cast<qCMatrix4ShaderParam*>(set.FindParam(qCHashId("world"_qs))))
            m_vCalls.push_back("world x " + std::to_string(int(world->GetValue().GetTranslation().m_fX)));
    }
    void Draw(qSDrawItem&) override { m_vCalls.push_back("draw"); }
    void EndDraw(const qCGeometry*, const qSRenderDraw&, qSRenderState*) override { m_vCalls.push_back("end draw"); }
    const qCShaderVariant* m_pExpectedVariant = nullptr;
};

class CModuleDrawPass : public qCMaterialRenderPass
{
public:
    qCShaderVariant m_oVariant;

protected:
    qCShaderVariant* ResolveVariant(qSRenderDraw&, u64, bool*) override { return &m_oVariant; }
    bool CanDrawVariant(const qCShaderVariant*) const override { return true; }
    bool IsVariantInvalid(const qCShaderVariant*) const override { return false; }
};
} // namespace

// One program a bucket; the material bound when it changes and unbound (plain raster state
// behind it) before the next; every placement of an instanced draw set up, drawn and ended.
TEST(RenderPassTest, APassDrawsThroughTheModulesLayerAndDrawOperations)
{
    GetRenderFrameCounters().Reset();
    CDrawOrderModule module;
    CModuleDrawPass pass;
    module.m_pExpectedVariant = &pass.m_oVariant;
    qCMaterial a, b;
    b.m_bWireframe = true;
    qCMatrix4 worlds[3] = {qCMatrix4::Identity, qCMatrix4::Identity, qCMatrix4::Identity};
    worlds[1].SetTranslation(qCVec3(5.0f, 0.0f, 0.0f));
    worlds[2].SetTranslation(qCVec3(2.0f, 0.0f, 0.0f));
    const char buffer = 0;
    SPlacedDraw first(1.0f), second(2.0f);
    first.m_oDraw.m_pMaterial = &a;
    first.m_oDraw.m_pWorldMatrix = &worlds[0];
    first.m_oDraw.m_uInstanceCount = 2;
    first.m_oDraw.m_pInstanceMatrices = &worlds[1];
    second.m_oDraw.m_pMaterial = &b;
    second.m_oDraw.m_pWorldMatrix = &worlds[2];
    for (SPlacedDraw* draw : {&first, &second})
    {
        draw->m_oDraw.m_pMeshBuffer = reinterpret_cast<const qCMeshBuffer*>(&buffer);
        ASSERT_NE(pass.AddDraw(draw->m_oDraw, 0), nullptr);
    }
    module.m_vCalls.clear();
    pass.Render();
    EXPECT_EQ(module.m_vCalls,
              (std::vector<std::string>{"program", "material a", "world x 5", "draw", "end draw", "world x 2", "draw",
                                        "end draw", "end a", "reset raster", "material b", "world x 2", "draw",
                                        "end draw", "end b", "reset raster", "unbind program"}));
    pass.Clear();
}

// Stored records never move: a filed draw's address holds while the bucket grows and is sorted,
// and records cleared go back to the pass's pool for the next frame.
TEST(RenderPassTest, StoredDrawsKeepTheirAddressesAndTheirNodesAreReused)
{
    CTestMaterialPass pass;
    pass.m_eSortMode = 2;
    std::vector<std::unique_ptr<SPlacedDraw>> draws;
    std::vector<const qSRenderDraw*> stored;
    for (int i = 0; i < 40; ++i)
    {
        draws.push_back(std::make_unique<SPlacedDraw>(f32(i)));
        stored.push_back(pass.AddDraw(draws.back()->m_oDraw, 0));
        ASSERT_NE(stored.back(), nullptr);
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(stored[i]->m_pBox, draws[i]->m_afBox) << i;
    pass.Render();
    ASSERT_EQ(pass.m_vDrawn.size(), 40u);
    // Farthest first, each the record filed for it.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(pass.m_vDrawn[i], stored[39 - i]) << i;
    pass.Clear();
    std::set<const qSRenderDraw*> before(stored.begin(), stored.end()), again;
    for (int i = 0; i < 40; ++i)
        again.insert(pass.AddDraw(draws[i]->m_oDraw, 0));
    EXPECT_EQ(again, before);
}
