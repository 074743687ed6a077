// Lens-flare quad batches: keys by identity, newest quads filled first, batches freed with their
// last quad and made afresh, and what a batch draws (or does not) through the render module.
#include "effects/LensRenderLayer.h"

#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/DrawItem.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderState.h"
#include "render/ShaderVariant.h"
#include "render/shadergraph/ShaderVariantKey.h"
#include "render/Camera.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace
{
// Records the drawing calls; variants get a program.
class CLensModule : public qCRecordingRenderModule
{
public:
    // Returns true even when no program is made, so with m_bCompile off the only sign of failure
    // is a variant whose GPU object stays null. A variant that already has a program keeps it,
    // which also means that turning m_bCompile off later takes no program away.
    bool CreateShaderVariantGpuObject(qCShaderVariant& variant) override
    {
        if (m_bCompile && !variant.GetGpuObject())
            variant.SetGpuObject(new qCRecordingGpuObject(nullptr, "program"));
        return true;
    }
    // The program is queued with the module, not deleted here, and goes when ReleaseGpuObjects
    // runs in TearDown. Clearing the pointer makes a second call do nothing, so one object is
    // never queued twice.
    bool DestroyShaderVariantGpuObject(qCShaderVariant& variant) override
    {
        if (auto* object = static_cast<qIResourceGpuObject*>(variant.GetGpuObject()))
        {
            QueueReleasedGpuObject(object);
            variant.SetGpuObject(nullptr);
        }
        return true;
    }
    void BindShaderProgram(qCShaderVariant& variant) override
    {
        m_vCalls.push_back("Bind");
        m_pBound = &variant;
    }
    void UnbindShaderProgram() override { m_vCalls.push_back("Unbind"); }
    void ApplyMaterialPass(qCMaterial&, qSDrawContext& context) override
    {
        m_vCalls.push_back("MaterialPass");
        m_uKey = context.m_uVariantKey;
    }
    // The texture is recorded as null both when the set has no "u_texture" and when the parameter
    // is there but unset. The cast is dynamic, so a parameter of another type under that name also
    // counts as no texture.
    void ApplyShaderParams(qCShaderVariant&, qCShaderParamSet& set, const qSShaderParamsOptions&) override
    {
        m_vCalls.push_back("Params");
        auto* param = dynamic_cast<qCTextureShaderParam*>(set.FindParam(qCHashId("u_texture"_qs)));
        m_pBoundTexture = param && param->IsSet() ? param->GetValue().Get() : nullptr;
    }
    // Keeps a copy, so a test can read the state after the draw has returned.
    void ApplyRenderState(qSRenderState& state) override
    {
        m_vCalls.push_back("State");
        m_oState = state;
    }
    // An item without a mesh buffer is recorded as 0 triangles, so the vector still has one entry
    // per draw call.
    void Draw(qSDrawItem& item) override
    {
        m_vCalls.push_back("Draw");
        m_vDrawnTriangles.push_back(item.m_pMeshBuffer ? item.m_pMeshBuffer->GetTriangleCount() : 0);
    }
    void ResetRasterState() override { m_vCalls.push_back("ResetRaster"); }
    void BeginViewTargetPass(qIRenderLayer&, qCRenderView&) override { m_vCalls.push_back("Begin"); }
    void EndTargetPass(qIRenderLayer&, qCRenderView&) override { m_vCalls.push_back("End"); }

    // Leaves out the calls that create or free resources, since they depend on what earlier steps
    // already made; the rest can be compared as an exact sequence. rfind with position 0 matches
    // only at the start of the string, so it drops every entry beginning with "free ".
    std::vector<std::string> DrawCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& call : m_vCalls)
            if (call != "CreateMeshBuffer" && call != "DestroyMeshBuffer" && call != "CreateMaterial" &&
                call != "CreateTexture" && call.rfind("free ", 0) != 0)
                out.push_back(call);
        return out;
    }

    // Set to false to get variants that never receive a program.
    bool m_bCompile = true;
    qCShaderVariant* m_pBound = nullptr;
    qCTexture* m_pBoundTexture = nullptr;
    u64 m_uKey = 0;
    qSRenderState m_oState;
    std::vector<u32> m_vDrawnTriangles;
};

// A quad that appends one triangle tagged with its id (or none), recording fill order and flag.
class CQuad : public qILensRenderQuad
{
public:
    // The order vector is borrowed and may be shared by several quads. It has to outlive the last
    // fill, so the tests declare it before the quads.
    explicit CQuad(int id, std::vector<int>* order = nullptr, bool empty = false)
        : m_iId(id), m_pOrder(order), m_bEmpty(empty)
    {
    }
    // The id is recorded before the test for an empty quad, so a quad that adds no triangles still
    // shows that it was asked to fill.
    void FillMesh(qSTriangleMesh& mesh, const qCMatrix4&, qCCamera*, f32, const qCRenderTargetPtr&, bool flag) override
    {
        if (m_pOrder)
            m_pOrder->push_back(m_iId);
        m_bLastFlag = flag;
        if (m_bEmpty)
            return;
        // Several quads append to one mesh, so indices must start at the vertices already there.
        // The second quad of a batch finds 3 vertices and writes the indices 3, 4 and 5; starting
        // from 0 would draw the first quad's triangle again.
        const u32 base = mesh.m_vVertices.GetCount();
        for (int i = 0; i < 3; ++i)
        {
            qSVertex vertex;
            // X carries the quad's id, which lets a test tell from the first vertex which quad was
            // filled first.
            vertex.m_v3Position = qCVec3(f32(m_iId), f32(i), 0.0f);
            mesh.m_vVertices.Append(vertex);
        }
        qSTriangle triangle;
        triangle.m_auIndex[0] = base;
        triangle.m_auIndex[1] = base + 1;
        triangle.m_auIndex[2] = base + 2;
        mesh.m_vTriangles.Append(triangle);
    }

    int m_iId;
    std::vector<int>* m_pOrder;
    bool m_bEmpty;
    bool m_bLastFlag = false;
};

class LensRenderLayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { GetRenderFrameCounters().Reset(); }
    // The order matters. The handles go first, so that the libraries can find the resources
    // unused; deleting those hands their GPU objects to the module; only then is the release limit
    // raised to the largest 64-bit value and the queue emptied, while the module still exists.
    void TearDown() override
    {
        m_pMaterialA.Release();
        m_pMaterialB.Release();
        m_pShader.Release();
        m_pTexture.Release();
        m_oModule.ReleaseDefaultResources();
        // The batches' mesh buffers hold GPU objects of this module: gone with it.
        GetMeshBufferLibrary().DeleteUnusedResources();
        GetTextureLibrary().DeleteUnusedResources();
        m_oModule.SetReleaseLimit(~0ull);
        m_oModule.ReleaseGpuObjects();
        GetRenderFrameCounters().Reset();
    }

    // A dynamic material drawing with a dynamic shader (every key compiles).
    qCMaterialPtr MaterialWithShader()
    {
        // The material is new on each call, but the shader is fetched once and shared by later
        // calls until m_pShader is released.
        qCMaterialPtr material = CreateDynamicMaterial();
        if (!m_pShader)
            GetShaderLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, m_pShader);
        material->m_oShader.GetPointer() = m_pShader;
        return material;
    }
    qCTexturePtr Texture()
    {
        qCTexturePtr texture;
        GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, texture);
        return texture;
    }
    // Calls DrawBatches directly instead of Render, so no "Begin" or "End" shows up among the
    // recorded calls.
    void Draw(qCLensRenderLayer& layer) { layer.DrawBatches(m_oModule, qCMatrix4(), 16.0f / 9.0f); }

    // Declared first because members are constructed in this order: the module has to exist before
    // the initializers below create materials and a texture, and it is destroyed after their
    // handles.
    CLensModule m_oModule;
    qCShaderPtr m_pShader;
    qCMaterialPtr m_pMaterialA = CreateDynamicMaterial();
    qCMaterialPtr m_pMaterialB = CreateDynamicMaterial();
    qCTexturePtr m_pTexture = Texture();
};
} // namespace

TEST_F(LensRenderLayerTest, TheLayerRegistersNamedAndEnabled)
{
    qCLensRenderLayer layer;
    EXPECT_STREQ(layer.GetName().CStr(), "Lens render layer");
    EXPECT_TRUE(layer.m_bEnabled);
    EXPECT_EQ(layer.GetTypeId(), 0x04827A9Au);
    ASSERT_NE(qCLensRenderLayer::GetStaticMetaClass(), nullptr);
    EXPECT_EQ(qCLensRenderLayer::GetStaticMetaClass()->GetBaseClass(), qCDependantRenderLayer::GetStaticMetaClass());
    // The pool is made with the first batch, not with the layer.
    EXPECT_EQ(layer.GetNodePool(), nullptr);
}

TEST_F(LensRenderLayerTest, QuadsOfOneKeyShareABatchAndAnyKeyChangeMakesAnother)
{
    qCLensRenderLayer layer;
    CQuad a(1), b(2), c(3), d(4);
    layer.AddQuad(a, m_pMaterialA, m_pTexture, false);
    layer.AddQuad(b, m_pMaterialA, m_pTexture, false);
    ASSERT_EQ(layer.GetBatches().GetCount(), 1u);
    EXPECT_EQ(a.GetBatch(), b.GetBatch());
    EXPECT_EQ(a.GetBatch()->m_lQuads.GetCount(), 2u);
    EXPECT_EQ(a.GetLayer(), &layer);
    ASSERT_NE(layer.GetNodePool(), nullptr);
    EXPECT_EQ(layer.GetNodePool()->m_uItemSize, u32(sizeof(qSLensQuadBatchNode)));

    layer.AddQuad(c, m_pMaterialA, m_pTexture, true);  // flag only
    layer.AddQuad(d, m_pMaterialB, m_pTexture, false); // material only
    EXPECT_EQ(layer.GetBatches().GetCount(), 3u);
    EXPECT_NE(c.GetBatch(), a.GetBatch());
    EXPECT_NE(d.GetBatch(), a.GetBatch());
    // New batches go to the head of the list.
    EXPECT_EQ(&layer.GetBatches().GetFirst()->m_oBatch, d.GetBatch());

    // Equal content is not the same material: identity decides.
    qCMaterialPtr twin = CreateDynamicMaterial();
    CQuad e(5);
    layer.AddQuad(e, twin, m_pTexture, false);
    // The four keys so far are material A without the flag, A with it, B without it and the twin
    // without it.
    EXPECT_EQ(layer.GetBatches().GetCount(), 4u);

    // A new batch holds "u_texture" alone, unset, and no mesh buffer.
    const qSLensQuadBatch& batch = *e.GetBatch();
    ASSERT_EQ(batch.m_oParams.GetCount(), 1u);
    ASSERT_NE(batch.m_pTextureParam, nullptr);
    // The pointer leads to the parameter inside the set, so a texture set through it is the one
    // that ApplyShaderParams finds by name.
    EXPECT_EQ(batch.m_oParams.GetParams()[0], batch.m_pTextureParam);
    EXPECT_EQ(batch.m_pTextureParam->GetName().GetId(), qCHashId("u_texture"_qs).GetId());
    EXPECT_FALSE(batch.m_pTextureParam->IsSet());
    EXPECT_FALSE(batch.m_pMeshBuffer);
}

TEST_F(LensRenderLayerTest, TheLastQuadTakesItsBatchAwayAndTheNextAddMakesAFreshOne)
{
    qCLensRenderLayer layer;
    CQuad a(1), b(2);
    layer.AddQuad(a, m_pMaterialA, m_pTexture, false);
    layer.AddQuad(b, m_pMaterialA, m_pTexture, false);
    qSFixedSizePool* pool = layer.GetNodePool();
    ASSERT_NE(pool, nullptr);
    // Counted while one node is in use. Freeing the batch must therefore give one more, and adding
    // a quad again must bring the count back to this value.
    const u32 freeWithBatch = pool->m_uFreeCount;
    m_oModule.m_vCalls.clear();
    // Without this draw the check at the end would prove little: the batch must own a mesh buffer
    // before it is freed, to show that the one made afterwards does not inherit it.
    Draw(layer); // the batch gets its mesh buffer
    EXPECT_TRUE(a.GetBatch()->m_pMeshBuffer);

    layer.RemoveQuad(a);
    EXPECT_EQ(a.GetBatch(), nullptr);
    EXPECT_EQ(a.GetLayer(), nullptr);
    EXPECT_FALSE(a.IsLinked());
    EXPECT_EQ(layer.GetBatches().GetCount(), 1u);
    layer.RemoveQuad(b);
    EXPECT_TRUE(layer.GetBatches().IsEmpty());
    EXPECT_EQ(pool->m_uFreeCount, freeWithBatch + 1);
    // A second removal changes nothing.
    layer.RemoveQuad(b);
    EXPECT_EQ(pool->m_uFreeCount, freeWithBatch + 1);

    layer.AddQuad(a, m_pMaterialA, m_pTexture, false);
    ASSERT_EQ(layer.GetBatches().GetCount(), 1u);
    EXPECT_EQ(pool->m_uFreeCount, freeWithBatch);
    // An emptied layer keeps its pool and takes the next node from it.
    EXPECT_EQ(layer.GetNodePool(), pool);
    EXPECT_FALSE(a.GetBatch()->m_pMeshBuffer);
    EXPECT_FALSE(a.GetBatch()->m_pTextureParam->IsSet());
}

TEST_F(LensRenderLayerTest, MovingAQuadKeepsItsFlagAndFreesTheEmptiedBatch)
{
    qCLensRenderLayer layer;
    CQuad a(1);
    a.m_pMaterial = m_pMaterialA;
    a.m_pTexture = m_pTexture;
    // This overload takes the material and texture from the quad's own fields, so both are set
    // beforehand.
    layer.AddQuad(a, true);
    ASSERT_NE(a.GetBatch(), nullptr);
    EXPECT_EQ(a.GetBatch()->m_pMaterial.Get(), m_pMaterialA.Get());

    a.m_pMaterial = m_pMaterialB;
    // The move files the quad under its current fields. The flag is not passed, so it has to come
    // from the batch the quad leaves. One batch remains: B's is made, and A's goes with its only
    // quad.
    layer.MoveQuad(a);
    ASSERT_EQ(layer.GetBatches().GetCount(), 1u);
    EXPECT_EQ(a.GetBatch()->m_pMaterial.Get(), m_pMaterialB.Get());
    EXPECT_TRUE(a.GetBatch()->m_bOcclusion);
    EXPECT_EQ(a.GetBatch()->m_lQuads.GetCount(), 1u);
}

TEST_F(LensRenderLayerTest, AQuadOrALayerThatDiesLeavesNothingDangling)
{
    // Held by pointer so that the layer can be destroyed while a quad is still linked to it.
    auto layer = std::make_unique<qCLensRenderLayer>();
    CQuad kept(1);
    {
        CQuad dying(2);
        layer->AddQuad(dying, m_pMaterialA, m_pTexture, false);
        layer->AddQuad(kept, m_pMaterialB, m_pTexture, false);
        EXPECT_EQ(layer->GetBatches().GetCount(), 2u);
    }
    // The destructor of the inner quad unlinked it and took its batch along; the batch of the
    // other quad stays.
    EXPECT_EQ(layer->GetBatches().GetCount(), 1u);
    // The dying layer must clear the links in its quads, or the destructor of the remaining quad
    // would reach into freed memory at the end of the test.
    layer.reset();
    EXPECT_EQ(kept.GetLayer(), nullptr);
    EXPECT_EQ(kept.GetBatch(), nullptr);
    EXPECT_FALSE(kept.IsLinked());
}

TEST_F(LensRenderLayerTest, ABatchFillsNewestFirstAndDrawsOnceAdditively)
{
    qCLensRenderLayer layer;
    std::vector<int> order;
    CQuad a(1, &order), b(2, &order), c(3, &order);
    qCMaterialPtr material = MaterialWithShader();
    for (CQuad* quad : {&a, &b, &c})
        layer.AddQuad(*quad, material, m_pTexture, true);
    m_oModule.m_vCalls.clear();
    Draw(layer);

    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(a.m_bLastFlag);
    const std::vector<std::string> expected{"Bind", "MaterialPass", "Params", "State", "Draw", "Unbind", "ResetRaster"};
    EXPECT_EQ(m_oModule.DrawCalls(), expected);
    // One draw call with 3 triangles, one from each quad, rather than three calls with 1.
    EXPECT_EQ(m_oModule.m_vDrawnTriangles, (std::vector<u32>{3}));
    EXPECT_EQ(m_oModule.m_pBoundTexture, m_pTexture.Get());

    const qSLensQuadBatch& batch = *a.GetBatch();
    ASSERT_TRUE(batch.m_pMeshBuffer);
    EXPECT_EQ(batch.m_pMeshBuffer->m_uChannelMask, 0x2Du);
    const qSTriangleMesh* mesh = batch.m_pMeshBuffer->m_oMeshSet.GetFirstMesh();
    ASSERT_NE(mesh, nullptr);
    // The quad with id 3 was added last and filled first, so its vertices open the mesh.
    EXPECT_EQ(mesh->m_vVertices[0].m_v3Position.m_fX, 3.0f);

    EXPECT_EQ(m_oModule.m_oState.m_iDepthTest, 0);
    EXPECT_FALSE(m_oModule.m_oState.m_bDepthWrite);
    // The render state holds only an index; the blend settings themselves are looked up in the
    // table.
    const qSBlendDescription blend = qCBlendStateTable::GetBlendState(m_oModule.m_oState.m_uBlendState);
    EXPECT_EQ(blend.m_aSlots[0].m_iBlendMode, 2);
    for (u32 i = 1; i < 4; ++i)
        EXPECT_EQ(blend.m_aSlots[i].m_iBlendMode, 0);

    // Every draw refills: a second draw builds the same mesh again, not twice its size.
    m_oModule.m_vDrawnTriangles.clear();
    // If the old mesh were not emptied first, the three quads would append to it and the count
    // would be 6.
    Draw(layer);
    EXPECT_EQ(m_oModule.m_vDrawnTriangles, (std::vector<u32>{3}));
}

TEST_F(LensRenderLayerTest, BatchesThatCannotDrawBindNothing)
{
    // Each row breaks one condition for drawing and keeps the other two, so a failure points to a
    // single cause.
    struct Case
    {
        const char* name;
        bool emptyQuad;
        bool shader;
        bool compile;
    };
    const Case cases[] = {
        {"quads without triangles", true, true, true},
        {"material without shader", false, false, true},
        {"variant without program", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCLensRenderLayer layer;
        CQuad quad(1, nullptr, c.emptyQuad);
        m_oModule.m_bCompile = c.compile;
        layer.AddQuad(quad, c.shader ? MaterialWithShader() : CreateDynamicMaterial(), m_pTexture, false);
        m_oModule.m_vCalls.clear();
        Draw(layer);
        // The message is evaluated only when the check fails, that is when the list has an entry,
        // so front() is never called on an empty vector.
        EXPECT_TRUE(m_oModule.DrawCalls().empty()) << m_oModule.DrawCalls().front();
        // The geometry just built stays in the buffer.
        ASSERT_TRUE(quad.GetBatch()->m_pMeshBuffer);
        EXPECT_EQ(quad.GetBatch()->m_pMeshBuffer->GetTriangleCount(), c.emptyQuad ? 0u : 1u);
        // Makes the next MaterialWithShader ask the library again. A shader kept from an earlier
        // case could have a variant that already owns a program, and the case without a program
        // would then draw.
        m_pShader.Release();
    }
    // A batch without material fills its quads and stops.
    qCLensRenderLayer layer;
    std::vector<int> order;
    CQuad quad(1, &order);
    layer.AddQuad(quad, qCMaterialPtr(), m_pTexture, false);
    m_oModule.m_vCalls.clear();
    Draw(layer);
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_TRUE(m_oModule.DrawCalls().empty());
}

TEST_F(LensRenderLayerTest, TheVariantKeyCarriesTheShadowQualityAndNothingElse)
{
    // The quality is global to the engine, so it is put back before the checks and other tests see
    // the old value.
    const u32 saved = GetEngineShadowQuality();
    SetEngineShadowQuality(1);
    const u64 key = qSLensQuadBatch::GetVariantKey();
    SetEngineShadowQuality(saved);
    // With quality 1 this is 0xD0001 shifted left by 4 bits, 0xD00010. Comparing the whole key
    // shows that no other bit is set.
    EXPECT_EQ(key, u64((1u | 0xD0000u) << 4));
    EXPECT_EQ(qShaderVariantKey::GetShadowQuality(key), 1u);
}

TEST_F(LensRenderLayerTest, ACreatedLayerTakesTheGivenLayerName)
{
    qCRenderPipeline pipeline;
    qCPipelineLensLayers lensLayers(pipeline, nullptr, "Flares"_qs);
    qCLensRenderLayer* layer = lensLayers.CreateLensLayer();
    ASSERT_EQ(pipeline.GetLayers().GetCount(), 1u);
    EXPECT_EQ(pipeline.GetLayers()[0], layer);
    EXPECT_EQ(layer->GetPipeline(), &pipeline);
    EXPECT_STREQ(layer->GetName().CStr(), "Flares");
    lensLayers.RemoveLensLayer(layer);
    EXPECT_TRUE(pipeline.GetLayers().IsEmpty());
}

TEST_F(LensRenderLayerTest, TheLayerDrawsItsBatchesForAPerspectiveCameraOnly)
{
    qCRenderPipeline pipeline;
    qCCamera camera;
    qCPipelineLensLayers lensLayers(pipeline, &camera);
    qCLensRenderLayer* layer = EnterLensFlareScene(lensLayers);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(pipeline.GetLayers().GetCount(), 1u);
    EXPECT_EQ(layer->GetPipeline(), &pipeline);
    // Entering again returns the same layer but counts as a second entry, so it takes two exits to
    // delete the layer: the first one below leaves it in the pipeline.
    EXPECT_EQ(EnterLensFlareScene(lensLayers), layer);
    EXPECT_STREQ(layer->GetName().CStr(), "Lens render layer");

    CQuad quad(1);
    layer->AddQuad(quad, MaterialWithShader(), m_pTexture, false);
    qCRenderView view;
    view.Init(CreateDynamicRenderTarget());
    view.m_pTarget->m_uWidth = 320;
    view.m_pTarget->m_uHeight = 180;
    m_oModule.m_vCalls.clear();
    layer->Render(pipeline, view);
    EXPECT_EQ(m_oModule.m_vDrawnTriangles, (std::vector<u32>{1}));

    camera.m_bOrthographic = true;
    m_oModule.m_vDrawnTriangles.clear();
    m_oModule.m_vCalls.clear();
    layer->Render(pipeline, view);
    EXPECT_TRUE(m_oModule.m_vDrawnTriangles.empty());
    // Nothing drawn, but the pass is still begun and ended while there are batches.
    EXPECT_EQ(m_oModule.DrawCalls(), (std::vector<std::string>{"Begin", "End"}));
    // With its last quad the only batch goes too, and Render then skips even the begin and end of
    // the pass.
    layer->RemoveQuad(quad);
    m_oModule.m_vCalls.clear();
    layer->Render(pipeline, view);
    EXPECT_TRUE(m_oModule.DrawCalls().empty());
    view.Release();

    ExitLensFlareScene(lensLayers);
    EXPECT_EQ(pipeline.GetLayers().GetCount(), 1u);
    ExitLensFlareScene(lensLayers);
    EXPECT_TRUE(pipeline.GetLayers().IsEmpty());
    // The deleted layer let its quad go.
    EXPECT_EQ(quad.GetLayer(), nullptr);
}

TEST_F(LensRenderLayerTest, ACopiedQuadTakesTheResourcesAndJoinsNoLayer)
{
    qCLensRenderLayer layer;
    CQuad original(1);
    original.SetResources(m_pMaterialA.Get(), m_pTexture.Get());
    layer.AddQuad(original, false);
    // Counted after the add, so references taken by the batch are already included and the
    // differences below come from the copy alone.
    const i32 materials = m_pMaterialA->GetReferenceCount();
    const i32 textures = m_pTexture->GetReferenceCount();
    {
        CQuad copy(original);
        EXPECT_EQ(copy.m_pMaterial.Get(), m_pMaterialA.Get());
        EXPECT_EQ(copy.m_pTexture.Get(), m_pTexture.Get());
        EXPECT_EQ(m_pMaterialA->GetReferenceCount(), materials + 1);
        EXPECT_EQ(m_pTexture->GetReferenceCount(), textures + 1);
        EXPECT_EQ(copy.GetLayer(), nullptr);
        EXPECT_EQ(copy.GetBatch(), nullptr);
        EXPECT_FALSE(copy.IsLinked());
        // Added, it joins the original's batch.
        layer.AddQuad(copy, false);
        EXPECT_EQ(copy.GetBatch(), original.GetBatch());
        EXPECT_EQ(original.GetBatch()->m_lQuads.GetCount(), 2u);
    }
    // The copy has been destroyed at the end of the block: it gave back its references and left
    // the batch, which lives on with the original.
    EXPECT_EQ(m_pMaterialA->GetReferenceCount(), materials);
    EXPECT_EQ(m_pTexture->GetReferenceCount(), textures);
    EXPECT_EQ(original.GetBatch()->m_lQuads.GetCount(), 1u);
}
