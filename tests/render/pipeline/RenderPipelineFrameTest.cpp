// The pipeline's frame: layer ordering, target sizing, the culling task set, the frame's order of
// layers and the panorama capture.
#include "render/pipeline/RenderPipeline.h"

#include "app/TaskScheduler.h"
#include "kernel/files/File.h"
#include "kernel/files/UserFolders.h"
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"
#include "render/ImRenderer.h"
#include "render/Image.h"
#include "render/Material.h"
#include "render/RenderDefaults.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/PassTimes.h"
#include "render/pipeline/PipelineWarmUp.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
std::vector<std::string>* g_pFrameTestEvents = nullptr;

// Records its Render and EndFrame calls by name.
class CLoggingLayer : public qCDependantRenderLayer
{
public:
    explicit CLoggingLayer(const char* name, bool enabled = false)
    {
        SetName(qCTStringRef<>(name));
        m_bEnabled = enabled;
    }
    void Render(qCRenderPipeline&, qCRenderView&) override
    {
        if (g_pFrameTestEvents)
            g_pFrameTestEvents->push_back(std::string(GetName().CStr()));
    }
};

class RenderPipelineFrameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        g_pFrameTestEvents = &m_vEvents;
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = 1279;
        m_oView.m_pTarget->m_uHeight = 719;
        m_oPipeline.Setup(&m_oView);
    }
    void TearDown() override
    {
        m_oPipeline.Clear();
        m_oView.Release();
        g_pFrameTestEvents = nullptr;
    }
    CLoggingLayer* Add(const char* name, bool enabled = false)
    {
        return static_cast<CLoggingLayer*>(m_oPipeline.AddLayer(new CLoggingLayer(name, enabled)));
    }
    std::string Ordered() const
    {
        std::string out;
        for (qIRenderLayer* layer : m_oPipeline.GetOrderedLayers())
            out += std::string(out.empty() ? "" : " ") + layer->GetName().CStr();
        return out;
    }

    // The base pipeline, recording the clear colour of each camera it is set up with.
    class CCameraPipeline : public qCRenderPipeline
    {
    public:
        void SetupCamera(qCCamera* camera) override
        {
            if (camera)
                m_vClearColors.push_back(camera->m_oClear.m_cClearColor);
        }
        std::vector<qCColor> m_vClearColors;
    };

    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
    CCameraPipeline m_oPipeline;
    std::vector<std::string> m_vEvents;
};

class CCountingPov : public qCRenderPov
{
public:
    bool CanCull() const override { return m_bCanCull; }
    void CullPartition(u32 index) override { ++m_aCulls[index]; }
    void EndFrame() override { ++m_iEnds; }
    bool m_bCanCull = true;
    std::atomic<int> m_aCulls[2]{0, 0};
    int m_iEnds = 0;
};

// Records the sizes of the item ranges a scheduler hands it.
class CRangeRecordingSet : public qITaskSet
{
public:
    explicit CRangeRecordingSet(u32 count) : qITaskSet(count) {}
    void Run(u32 first, u32 end, u32) override
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        m_oSizes.insert(end - first);
    }
    std::mutex m_oLock;
    std::set<u32> m_oSizes;
};
} // namespace

TEST_F(RenderPipelineFrameTest, SortLayersRunsDependenciesFirstAndLeavesOutWhatNothingNeeds)
{
    CLoggingLayer* a = Add("A");
    CLoggingLayer* b = Add("B");
    CLoggingLayer* top = Add("Top", true);
    CLoggingLayer* unused = Add("Unused");
    CLoggingLayer* second = Add("Second", true);
    top->m_vpInputs.Append(a);
    top->m_vpInputs.Append(b);
    second->m_vpInputs.Append(b);
    m_oPipeline.SortLayers();
    // The first input lowest; enabled layers with no relation run in reverse order of addition.
    EXPECT_EQ(Ordered(), "A B Second Top");
    EXPECT_FALSE(unused->m_bActive);
    EXPECT_TRUE(a->m_bActive);

    // Extra layers run first, then the ordered layers; an extra layer added before Prepare is
    // dropped by it.
    auto* early = new CLoggingLayer("Early");
    m_oPipeline.AddExtraLayer(early);
    m_oPipeline.Prepare();
    EXPECT_TRUE(m_oPipeline.GetExtraLayers().IsEmpty());
    EXPECT_EQ(early->GetPipeline(), nullptr);
    CLoggingLayer extra("Extra");
    m_oPipeline.AddExtraLayer(&extra);
    m_oPipeline.Execute();
    EXPECT_EQ(m_vEvents, (std::vector<std::string>{"Extra", "A", "B", "Second", "Top"}));
    EXPECT_EQ(m_oPipeline.GetFrameCounter(), 1u);
    const qCTVector<qIRenderLayer*>& frame = m_oPipeline.GatherFrameLayers();
    ASSERT_EQ(frame.GetCount(), 5u);
    EXPECT_EQ(frame[0], &extra);
    m_oPipeline.RemoveExtraLayer(&extra);
    delete early;
}

TEST_F(RenderPipelineFrameTest, DependencyCyclesAreCutAndOnlyLoweredInputsAreWalkedAgain)
{
    CLoggingLayer* a = Add("A", true);
    CLoggingLayer* b = Add("B");
    CLoggingLayer* c = Add("C");
    a->m_vpInputs.Append(b);
    b->m_vpInputs.Append(c);
    c->m_vpInputs.Append(a); // a cycle: refused, not walked forever
    m_oPipeline.SortLayers();
    EXPECT_EQ(Ordered(), "C B A");

    // A shared input already lower than this path would make it is not walked again.
    qCTVector<u32> order;
    for (u32 i = 0; i < 3; ++i)
        order.Append(100);
    order[1] = 10;
    order[2] = 5;
    c->m_vpInputs.Clear();
    a->AddDependencies(m_oPipeline.GetLayers(), order);
    EXPECT_EQ(order[1], 10u);
    EXPECT_EQ(order[2], 5u);
}

TEST_F(RenderPipelineFrameTest, TargetsFollowTheOutputSizeWithRounding)
{
    struct Case
    {
        f32 factor;
        bool round;
        u32 width, height;
    };
    for (const Case& c : {Case{0.5f, false, 639, 359}, Case{0.5f, true, 640, 360}, Case{1.0f, true, 1279, 719},
                          Case{0.25f, true, 320, 180}})
    {
        u32 w = 0, h = 0;
        qComputeScaledLayerSize(1279, 719, c.factor, c.round, w, h);
        EXPECT_EQ(w, c.width) << c.factor << c.round;
        EXPECT_EQ(h, c.height) << c.factor << c.round;
    }

    CLoggingLayer* scaled = Add("Scaled", true);
    scaled->m_oTarget = CreateDynamicRenderTarget();
    scaled->m_fSizeScale = 0.5f;
    scaled->m_bRoundUpSize = true;
    CLoggingLayer* fixed = Add("Fixed", true);
    fixed->m_oTarget = CreateDynamicRenderTarget();
    fixed->m_oTarget->m_uWidth = 64;
    fixed->m_oTarget->m_uHeight = 32;
    CLoggingLayer* hooked = Add("Hooked", true);
    hooked->m_oTarget = CreateDynamicRenderTarget();
    hooked->m_pfnSizeHook = [](void*, qSLayerSizeRequest& request, qCRenderView&) {
        request.m_uWantedWidth = request.m_uReferenceWidth / 3;
        request.m_uWantedHeight = 7;
    };
    m_oPipeline.SortLayers();
    m_oPipeline.Prepare();
    EXPECT_EQ(scaled->m_oTarget->m_uWidth, 640u);
    EXPECT_EQ(scaled->m_oTarget->m_uHeight, 360u);
    EXPECT_EQ(fixed->m_oTarget->m_uWidth, 64u);
    EXPECT_EQ(hooked->m_oTarget->m_uWidth, 426u);
    EXPECT_EQ(hooked->m_oTarget->m_uHeight, 7u);
    EXPECT_FALSE(qResizeLayerTarget(*scaled->m_oTarget, 640, 360));
}

// A target resized takes its colour and depth textures with it, in one edit; the same size again
// changes nothing.
TEST_F(RenderPipelineFrameTest, ATargetResizesWithItsTextures)
{
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    ASSERT_TRUE(target);
    target->BeginEdit();
    target->m_uWidth = 64;
    target->m_uHeight = 32;
    target->CreateColorTexture(0, 1);
    target->CreateDepthTexture(3);
    target->EndEdit();
    ASSERT_TRUE(target->m_aColorTextures[1] && target->m_pDepthTexture);
    EXPECT_TRUE(target->Resize(qCUInt2(1279, 719), 0.5f, true));
    for (const qCTexturePtr& texture : {target->m_aColorTextures[1], target->m_pDepthTexture})
    {
        EXPECT_EQ(texture->GetWidth(), 640u);
        EXPECT_EQ(texture->GetHeight(), 360u);
    }
    EXPECT_EQ(target->m_uWidth, 640u);
    EXPECT_FALSE(target->Ui_GetLocked());
    EXPECT_FALSE(target->Resize(qCUInt2(640, 360), 1.0f, false));
    EXPECT_FALSE(target->Resize(qCUInt2(1280, 720), 0.5f, false));
}

TEST_F(RenderPipelineFrameTest, CullingTasksTakeMaxOfOneAndNOverD)
{
    struct Case
    {
        u32 n, threads, perTask;
    };
    for (const Case& c : {Case{30, 1, 30}, Case{30, 4, 2}, Case{10, 4, 1}, Case{0, 4, 1}})
        EXPECT_EQ(qCRenderPovTaskSet::GetItemsPerTask(c.n, c.threads), c.perTask) << c.n << " " << c.threads;

    // A real scheduler with four workers cuts 30 items into tasks of two.
    qCTaskScheduler scheduler;
    qCTVector<qSThreadParams> records;
    for (int i = 0; i < 4; ++i)
        records.AppendDefault();
    ASSERT_TRUE(scheduler.Start(records));
    CRangeRecordingSet set(30);
    scheduler.Submit(&set);
    scheduler.WaitAndHelp(&set);
    EXPECT_EQ(set.m_oSizes, (std::set<u32>{qCRenderPovTaskSet::GetItemsPerTask(30, 4)}));

    // Every point of view that can cull is culled once on partition 1 (tasks) and 0 (main thread).
    std::vector<std::unique_ptr<CCountingPov>> povs;
    for (int i = 0; i < 30; ++i)
    {
        povs.push_back(std::make_unique<CCountingPov>());
        povs.back()->m_bCanCull = i != 3;
        m_oPipeline.AddPov(povs.back().get());
    }
    m_oPipeline.SetCullScheduler(&scheduler);
    m_oPipeline.Prepare();
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_EQ(povs[i]->m_aCulls[1].load(), i != 3 ? 1 : 0);
        EXPECT_EQ(povs[i]->m_aCulls[0].load(), i != 3 ? 1 : 0);
        EXPECT_EQ(povs[i]->m_iEnds, 1);
        m_oPipeline.RemovePov(povs[i].get());
    }
    EXPECT_TRUE(m_oPipeline.GetPovs().IsEmpty());
    scheduler.Stop();
}

TEST_F(RenderPipelineFrameTest, PassFamiliesAndPassIdsAreSeparateMaps)
{
    qSRenderPassFamily* shadow = m_oPipeline.AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs);
    shadow->AddPass(kRenderPassBasicShadow, "Basic Shadow"_qs, 0);
    qSRenderPassFamily* main = m_oPipeline.AddPassFamily(kRenderPassFamilyMain, "Main"_qs);
    // A pass whose id equals the shadow family's id.
    qSRenderPassDesc* clash = main->AddPass(kRenderPassFamilyShadow, "Clash"_qs, 1);
    EXPECT_EQ(m_oPipeline.FindPassFamily(kRenderPassFamilyShadow), shadow);
    EXPECT_EQ(m_oPipeline.FindPassInFamilies(kRenderPassFamilyShadow), clash);
    EXPECT_EQ(m_oPipeline.FindPassInFamilies(kRenderPassBasicShadow)->m_sName, "Basic Shadow"_qs);
    EXPECT_EQ(m_oPipeline.FindPassFamily(kRenderPassBasicShadow), nullptr);

    main->AddPass(336326520u, "Forward Transparent"_qs, 2);
    qCTVector<qSMaterialPass> table;
    m_oPipeline.ResolveMaterialPasses(table, 2, false);
    ASSERT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(table[0], (qSMaterialPass{false, i32(kRenderPassFamilyShadow), i32(kRenderPassBasicShadow)}));
    EXPECT_EQ(table[1], (qSMaterialPass{true, i32(kRenderPassFamilyMain), 336326520}));
    // A mode no pass has leaves the pass id alone; an enabled entry with pass id 0 is looked up again.
    table[1].m_iValue = 0;
    m_oPipeline.ResolveMaterialPasses(table, 7, true);
    EXPECT_EQ(table[1].m_iValue, 0);
    EXPECT_FALSE(table[0].m_bEnabled); // the family matched: the entry stays as it was
    m_oPipeline.ResolveMaterialPasses(table, 1, true);
    EXPECT_EQ(table[1].m_iValue, i32(kRenderPassFamilyShadow));
}

namespace
{
// Each face a flat colour of its own: red = 40 x (face + 1).
class CFacePipeline : public qCRenderPipeline
{
public:
    bool RenderPanoramaFace(qCCamera& camera, u32 face, qCImage& out) override
    {
        m_vFaces.push_back({camera.m_v3Target - camera.m_v3Eye, camera.m_v3Up});
        m_vClearColors.push_back(camera.m_oClear.m_cClearColor);
        SetSize(out, m_pView->m_oViewport.m_uWidth, m_pView->m_oViewport.m_uHeight);
        for (u32 i = 0; i < out.GetWidth() * out.GetHeight(); ++i)
        {
            u8* p = out.GetPixels() + i * 4;
            p[0] = u8(40 * (face + 1));
            p[1] = 0;
            p[2] = 0;
            p[3] = 255;
        }
        return true;
    }
    std::vector<std::pair<qCVec3, qCVec3>> m_vFaces;
    std::vector<qCColor> m_vClearColors;
};

std::string g_sPanoramaUserData;
void TestUserDataFolder(qCTString<qChar>& out)
{
    out = qCTStringRef<qChar>(g_sPanoramaUserData.c_str());
}
} // namespace

TEST_F(RenderPipelineFrameTest, PanoramaFacesInOrderFileUnderTheCaptureFolderOnly)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("q_panorama_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    g_sPanoramaUserData = root.string() + "/";
    const qTUserDataFolderProvider previous = GetUserDataFolderProvider();
    SetUserDataFolderProvider(&TestUserDataFolder);

    qCRenderView view;
    view.m_oViewport.m_uWidth = 16;
    view.m_oViewport.m_uHeight = 16;
    CFacePipeline pipeline;
    pipeline.Setup(&view);
    qSPanoramaDesc desc;
    desc.m_vPosition = qCVec3(1.0f, 2.0f, 3.0f);
    desc.m_cClearColor = qCColor(0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_TRUE(pipeline.CapturePanorama(desc, "Probe"_qs, "room"_qs));
    ASSERT_EQ(pipeline.m_vClearColors.size(), 6u);
    for (const qCColor& clear : pipeline.m_vClearColors)
    {
        EXPECT_EQ(clear.m_fR, 0.25f);
        EXPECT_EQ(clear.m_fG, 0.5f);
        EXPECT_EQ(clear.m_fB, 0.75f);
    }
    const qCVec3 expected[6][2] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {-1, 0, 0}},
                                   {{0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};
    ASSERT_EQ(pipeline.m_vFaces.size(), 6u);
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_EQ(pipeline.m_vFaces[i].first, expected[i][0]) << i;
        EXPECT_EQ(pipeline.m_vFaces[i].second, expected[i][1]) << i;
    }
    EXPECT_TRUE(std::filesystem::exists(root / "Captures" / "Probe" / "room_ALB.png"));

    // The picture: W x W/2, the top rows from face 2 (+Y), the bottom from face 3 (-Y), the
    // middle row at column 0 looking along -X (face 1).
    qCImage faces[6];
    for (u32 i = 0; i < 6; ++i)
    {
        SetSize(faces[i], 16, 16);
        for (u32 p = 0; p < 256; ++p)
        {
            faces[i].GetPixels()[p * 4] = u8(40 * (i + 1));
            faces[i].GetPixels()[p * 4 + 3] = 255;
        }
    }
    qCImage panorama;
    qCRenderPipeline::BuildPanorama(faces, panorama);
    ASSERT_EQ(panorama.GetWidth(), 16u);
    ASSERT_EQ(panorama.GetHeight(), 8u);
    EXPECT_NEAR(int(panorama.GetPixel(8, 0) & 0xFF), 120, 1);
    EXPECT_NEAR(int(panorama.GetPixel(8, 7) & 0xFF), 160, 1);
    EXPECT_NEAR(int(panorama.GetPixel(0, 4) & 0xFF), 80, 1);

    // Names that would leave the capture folder, and views too small, are refused.
    for (const char* bad : {"../up", "a/b", "a\\b", "..", "C:x"})
    {
        EXPECT_FALSE(pipeline.CapturePanorama(desc, qCTStringRef<>(bad), "x"_qs)) << bad;
        EXPECT_FALSE(pipeline.CapturePanorama(desc, ""_qs, qCTStringRef<>(bad))) << bad;
    }
    EXPECT_FALSE(pipeline.CapturePanorama(desc, ""_qs, ""_qs));
    EXPECT_FALSE(std::filesystem::exists(root / "up_ALB.png"));
    view.m_oViewport.m_uWidth = 1;
    pipeline.m_vFaces.clear();
    EXPECT_FALSE(pipeline.CapturePanorama(desc, ""_qs, "tiny"_qs));
    EXPECT_TRUE(pipeline.m_vFaces.empty());

    SetUserDataFolderProvider(previous);
    std::filesystem::remove_all(root);
}

// Deferred calls run once, in order, at the start of the next execution; one added by a call
// waits for the execution after.
TEST_F(RenderPipelineFrameTest, DeferredCallsRunOnceAtTheNextExecution)
{
    struct SCalls
    {
        std::vector<std::string>* m_pEvents;
        qCRenderPipeline* m_pPipeline;
    } calls{&m_vEvents, &m_oPipeline};
    Add("Layer", true);
    m_oPipeline.SortLayers();
    m_oPipeline.AddDeferredCall([](void* c) { static_cast<SCalls*>(c)->m_pEvents->push_back("first"); }, &calls);
    m_oPipeline.AddDeferredCall(
        [](void* c) {
            auto* calls = static_cast<SCalls*>(c);
            calls->m_pEvents->push_back("second");
            calls->m_pPipeline->AddDeferredCall(
                [](void* c2) { static_cast<SCalls*>(c2)->m_pEvents->push_back("later"); }, c);
        },
        &calls);
    m_oPipeline.Execute();
    EXPECT_EQ(m_vEvents, (std::vector<std::string>{"first", "second", "Layer"}));
    m_vEvents.clear();
    m_oPipeline.Execute();
    EXPECT_EQ(m_vEvents, (std::vector<std::string>{"later", "Layer"}));
    EXPECT_EQ(m_oPipeline.GetDeferredCallCount(), 0u);
}

// A warm-up draws the frame a slice at a time: a slice ends after the layer that passed its time
// (1 ns: every layer), the deferred calls wait for the next execution, and once every layer has
// run the warm-up is over; another pipeline's starts over.
TEST_F(RenderPipelineFrameTest, AWarmUpRunsTheLayersASliceAtATimeThenNoMore)
{
    Add("A", true);
    Add("B", true);
    Add("C", true);
    m_oPipeline.SortLayers();
    ASSERT_EQ(Ordered(), "C B A");
    m_oPipeline.AddDeferredCall([](void* e) { static_cast<std::vector<std::string>*>(e)->push_back("call"); },
                                &m_vEvents);
    qSPipelineWarmUp warmUp;
    EXPECT_FALSE(warmUp.Step(m_oPipeline, 1));
    EXPECT_EQ(m_vEvents, (std::vector<std::string>{"C"}));
    EXPECT_FALSE(warmUp.Step(m_oPipeline, 1));
    EXPECT_FALSE(warmUp.IsDone(m_oPipeline));
    EXPECT_TRUE(warmUp.Step(m_oPipeline, 1));
    EXPECT_EQ(m_vEvents, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_TRUE(warmUp.IsDone(m_oPipeline));
    m_vEvents.clear();
    EXPECT_TRUE(warmUp.Step(m_oPipeline, 1));
    EXPECT_TRUE(m_vEvents.empty());
    m_oPipeline.Execute();
    EXPECT_EQ(m_vEvents, (std::vector<std::string>{"call", "C", "B", "A"}));

    // A whole slice of time runs every layer at once.
    CCameraPipeline other;
    other.Setup(&m_oView);
    other.AddLayer(new CLoggingLayer("D", true));
    other.SortLayers();
    m_vEvents.clear();
    EXPECT_FALSE(warmUp.IsDone(other));
    EXPECT_TRUE(warmUp.Step(other, 1'000'000'000'000ull));
    EXPECT_EQ(m_vEvents, (std::vector<std::string>{"D"}));
    other.Clear();
}

// A pending call is taken out by its function and argument, the first match only; one that ran
// is gone already.
TEST_F(RenderPipelineFrameTest, PendingDeferredCallsAreRemovedByFunctionAndArgument)
{
    std::vector<std::string> events;
    const qCRenderPipeline::DeferredCall push = [](void* e) { static_cast<std::vector<std::string>*>(e)->push_back("a"); };
    const qCRenderPipeline::DeferredCall other = [](void* e) { static_cast<std::vector<std::string>*>(e)->push_back("b"); };
    m_oPipeline.AddDeferredCall(push, &events);
    m_oPipeline.AddDeferredCall(other, &events);
    m_oPipeline.AddDeferredCall(push, &events);
    EXPECT_FALSE(m_oPipeline.RemoveDeferredCall(push, &m_vEvents));
    EXPECT_TRUE(m_oPipeline.RemoveDeferredCall(push, &events));
    m_oPipeline.Execute();
    EXPECT_EQ(events, (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(m_oPipeline.RemoveDeferredCall(other, &events));
}

// The preview lights the scene for its one frame: a harvester of the pipeline sees one omni and
// one ambient light, which are gone from the graph afterwards.
TEST_F(RenderPipelineFrameTest, PreviewAddsItsLightsForOneFrame)
{
    qCSceneGraph graph;
    qCLightHarvester harvester;
    harvester.m_pSceneLights = &graph.GetPartitionSet();
    m_oPipeline.AddLightHarvester(&harvester);
    qCTexturePtr output;
    const qCVec3 box[2] = {qCVec3(-1, -1, -1), qCVec3(1, 2, 1)};
    m_oPipeline.RenderPreview(output, box, graph);
    EXPECT_EQ(harvester.GetLights(LightKind_Omni).GetCount(), 1u);
    // The preview camera clears as the view layers do, opaque black.
    ASSERT_EQ(m_oPipeline.m_vClearColors.size(), 1u);
    EXPECT_EQ(m_oPipeline.m_vClearColors[0].m_fR, 0.0f);
    EXPECT_EQ(m_oPipeline.m_vClearColors[0].m_fA, 1.0f);
    EXPECT_EQ(harvester.GetLights(LightKind_Ambient).GetCount(), 1u);
    ASSERT_EQ(harvester.GetLights(LightKind_Omni).GetCount(), 1u);
    // At (target x + d, target y + d, target z), d = 5 x the largest component of the second corner.
    EXPECT_EQ(harvester.GetLights(LightKind_Omni)[0].m_oData.m_mWorld.GetRow(3), qCVec3(9, 9, -1));
    EXPECT_TRUE(graph.GetPartitionSet().m_lOmniLights.IsEmpty());
    EXPECT_TRUE(graph.GetPartitionSet().m_lAmbientLights.IsEmpty());
    EXPECT_EQ(m_oPipeline.GetFrameCounter(), 1u);
    m_oPipeline.RemoveLightHarvester(&harvester);
}

// The game makes pipelines through their meta class; one made that way subscribes to material
// loading like any other and leaves the list when it goes.
TEST_F(RenderPipelineFrameTest, MadeThroughItsMetaClass)
{
    qIMetaClass* meta = qCRenderPipeline::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    auto* pipeline = static_cast<qCRenderPipeline*>(meta->CreateInstance());
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->GetTypeId(), 0x13FBFA12u);
    pipeline->AddPassFamily(kRenderPassFamilyMain, "Main"_qs)->AddPass(265454300u, "PBR Opaque"_qs, 0);
    qCMaterial material;
    m_oModule->NotifyMaterialLoaded(&material);
    ASSERT_EQ(material.m_vPasses.GetCount(), 1u);
    EXPECT_EQ(u32(material.m_vPasses[0].m_iValue), 265454300u);
    meta->DeleteInstance(pipeline);
    m_oModule->NotifyMaterialLoaded(&material);
    EXPECT_EQ(material.m_vPasses.GetCount(), 0u) << "only the fixture's pipeline, without families, is left";
}

namespace
{
// Keeps a copy of every draw offered, with the matrix and box it points to.
class CDrawRecordingPass : public qCRenderPass
{
public:
    struct SDraw
    {
        const qCMeshBuffer* m_pMeshBuffer;
        qCMaterial* m_pMaterial;
        qCMatrix4 m_m4World;
        f32 m_afBox[6];
        bool m_bUnlit;
    };
    qSRenderDraw* AddDraw(const qSRenderDraw& draw, u32) override
    {
        SDraw copy{draw.m_pMeshBuffer, draw.m_pMaterial, *draw.m_pWorldMatrix, {}, draw.m_bUnlit};
        std::copy(draw.m_pBox, draw.m_pBox + 6, copy.m_afBox);
        m_vDraws.push_back(copy);
        return nullptr;
    }
    std::vector<SDraw> m_vDraws;
};
} // namespace

// An immediate renderer linked to the pipeline hands its mesh buffers to it instead of its own
// flush: the next preparation offers each to every point of view, unlit, placed by the draw's
// transform; the frame after lets the buffer go. Instances without a material are not kept.
TEST_F(RenderPipelineFrameTest, LinkedImmediateMeshBuffersAreDrawnByThePointsOfView)
{
    m_oModule->CreateDefaultResources();
    qCMaterialPtr wire = CreateDynamicMaterial();
    const_cast<qCRenderDefaults*>(m_oModule->GetDefaults())->m_pWireframeMaterial = wire;
    qCMeshBuffer buffer;
    buffer.m_oMeshSet.GetFirstMesh()->AddBox(qCVec3(0, 0, 0), qCVec3(1, 1, 1), qCColor());
    buffer.UpdateBounds();

    CDrawRecordingPass passes[2];
    qCRenderPov povs[2];
    for (u32 i = 0; i < 2; ++i)
    {
        povs[i].m_vpAllDrawPasses.Append(&passes[i]);
        m_oPipeline.AddPov(&povs[i]);
    }
    {
        qIRenderImRenderer r;
        r.m_bCulling = false;
        r.m_pPipelineLink = m_oPipeline.GetImPipelineLink();
        qSImDrawParams params;
        params.m_m4Transform.SetTranslation(qCVec3(5, 0, 0));
        r.DrawMeshBuffer(&buffer, params);
        for (const qSImBatch* batch : r.GetSharedBatches())
            EXPECT_TRUE(batch->m_vMeshInstances.IsEmpty());
        EXPECT_EQ(m_oPipeline.GetPendingMeshInstanceCount(), 1u);
    }
    EXPECT_EQ(buffer.GetReferenceCount(), 1);

    m_oPipeline.Prepare();
    EXPECT_EQ(m_oPipeline.GetPendingMeshInstanceCount(), 0u);
    EXPECT_EQ(m_oPipeline.GetFrameMeshInstanceCount(), 1u);
    for (const CDrawRecordingPass& pass : passes)
    {
        ASSERT_EQ(pass.m_vDraws.size(), 1u);
        const CDrawRecordingPass::SDraw& draw = pass.m_vDraws[0];
        EXPECT_EQ(draw.m_pMeshBuffer, &buffer);
        EXPECT_EQ(draw.m_pMaterial, wire.Get());
        EXPECT_TRUE(draw.m_bUnlit);
        EXPECT_EQ(draw.m_m4World.GetTranslation(), qCVec3(5, 0, 0));
        const f32 box[6] = {5, 0, 0, 6, 1, 1};
        for (u32 i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(draw.m_afBox[i], box[i]) << i;
    }

    m_oPipeline.Prepare();
    EXPECT_EQ(m_oPipeline.GetFrameMeshInstanceCount(), 0u);
    EXPECT_EQ(passes[0].m_vDraws.size(), 1u);
    EXPECT_EQ(buffer.GetReferenceCount(), 0);

    // No material to draw with: the link keeps nothing.
    const_cast<qCRenderDefaults*>(m_oModule->GetDefaults())->m_pWireframeMaterial = nullptr;
    qIRenderImRenderer r;
    r.m_bCulling = false;
    r.m_pPipelineLink = m_oPipeline.GetImPipelineLink();
    r.DrawMeshBuffer(&buffer, qSImDrawParams());
    EXPECT_EQ(m_oPipeline.GetPendingMeshInstanceCount(), 0u);
    EXPECT_EQ(buffer.GetReferenceCount(), 0);
    for (qCRenderPov& pov : povs)
        m_oPipeline.RemovePov(&pov);
}

// "-passtimes": each layer of a frame is timed on its own, layers of one name apart, and the log
// line gives each one's mean over the frames with its share.
TEST_F(RenderPipelineFrameTest, PassTimesTimeEachLayerAndLogTheirMeans)
{
    CLoggingLayer* a = Add("Same");
    CLoggingLayer* b = Add("Same");
    CLoggingLayer* top = Add("Top", true);
    top->m_vpInputs.Append(a);
    top->m_vpInputs.Append(b);
    m_oPipeline.SortLayers();
    qCPassTimes::SetEnabled(true);
    for (int frame = 0; frame < 2; ++frame)
    {
        m_oPipeline.Prepare();
        m_oPipeline.Execute();
    }
    qCPassTimes::SetEnabled(false);
    const qCPassTimes* times = m_oPipeline.GetPassTimes();
    ASSERT_NE(times, nullptr);
    std::vector<std::string> names;
    for (const qCPassTimes::SEntry& entry : times->GetEntries())
        names.push_back(entry.m_sName.CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"(preparation)", "Same", "Same", "Top"}));

    qCPassTimes log;
    log.Add(nullptr, "(preparation)"_qs, 1'000'000);
    log.Add(a, "Same"_qs, 2'000'000);
    log.Add(b, "Same"_qs, 1'000'000);
    log.Add(a, "Same"_qs, 4'000'000);
    log.AddFrame();
    log.AddFrame();
    qCTString<> line;
    log.Format("Pipeline", 1.0, line);
    EXPECT_STREQ(line.CStr(), "Pipeline: pass times over 2 frames in 1.0 s, 4.00 ms a frame timed: (preparation) 0.50 ms "
                              "(12 %), Same 3.00 ms (75 %), Same 0.50 ms (12 %)");
    log.Reset();
    EXPECT_TRUE(log.GetEntries().empty());
}
