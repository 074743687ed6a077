/*
 * Drives the render module's base behaviour through a recording module that needs no graphics API:
 * delayed release of GPU objects, pooling of particle buffers, start and stop, view draw steps and
 * owned objects. A queued object waits under a frame key until a release call whose limit reaches
 * that key, so the order of begin, queue, end and release decides what dies when. The destruction
 * list, frame counters, engine service calls and headless flag are shared by the whole process.
 * Tests therefore clear or reset them before relying on them, and put the headless flag back.
 */
#include "render/ImRenderModule.h"
#include "render/RenderModule.h"
#include "render/ImRenderer.h"

#include "app/Engine.h"
#include "app/Scheduler.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/system/Process.h"
#include "render/RenderModuleTestSupport.h"
#include "render/ShaderParam.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A queued object that writes its name into a shared order when destroyed.
std::vector<std::string> gDestroyed;

// Its ReleaseApiObject does nothing, so the destructor's entry in gDestroyed is the only trace it
// leaves. The list outlives each test, which is why users clear it first.
class qCNamedGpuObject : public qIResourceGpuObject
{
public:
    explicit qCNamedGpuObject(std::string name) : m_sName(std::move(name)) {}
    ~qCNamedGpuObject() override { gDestroyed.push_back(m_sName); }
    void ReleaseApiObject() override {}

    std::string m_sName;
};
} // namespace

TEST(GpuObjectStorageTest, DestroysKeysUpToTheLimitInOrderNewestFirstPerKey)
{
    gDestroyed.clear();
    qCResourceGpuObjectStorage storage;
    storage.Add(5, new qCNamedGpuObject("five"));
    storage.Add(3, new qCNamedGpuObject("three-a"));
    storage.Add(4, new qCNamedGpuObject("four"));
    storage.Add(3, new qCNamedGpuObject("three-b"));
    // Four objects share three keys, because key 3 was used twice.
    EXPECT_EQ(storage.GetKeyCount(), 3u);

    // The smallest key is 3, so a limit of 2 reaches nothing.
    storage.DestroyUpTo(2);
    EXPECT_TRUE(gDestroyed.empty());

    // The limit is inclusive. Keys 3 and 4 go in ascending order although 5 was added first, and
    // under key 3 the later "three-b" goes before "three-a".
    storage.DestroyUpTo(4);
    EXPECT_EQ(gDestroyed, (std::vector<std::string>{"three-b", "three-a", "four"}));
    EXPECT_EQ(storage.GetKeyCount(), 1u);
    ASSERT_NE(storage.Find(5), nullptr);
    EXPECT_EQ(storage.GetObjectCount(), 1u);

    // The largest 64-bit value puts every key within the limit, the usual way to empty the
    // storage.
    storage.DestroyUpTo(~0ull);
    EXPECT_EQ(gDestroyed.back(), "five");
    EXPECT_EQ(storage.GetKeyCount(), 0u);
}

TEST(GpuObjectStorageTest, LostObjectsAreDeletedWithoutFreeingTheirHandles)
{
    qCRecordingGpuObject::s_iHandlesFreed = 0;
    // The live count is compared with its value at the start rather than with 0, since objects
    // from other tests may still be waiting in a queue.
    const int live = qCRecordingGpuObject::s_iLive;
    std::vector<std::string> log;
    qCResourceGpuObjectStorage storage;
    auto* lost = new qCRecordingGpuObject(&log, "lost");
    // A lost object still gets its ReleaseApiObject call, but logs "lost" and leaves the handle
    // counter alone.
    lost->MarkApiLost();
    storage.Add(1, lost);
    storage.Add(1, new qCRecordingGpuObject(&log, "kept"));
    storage.DestroyUpTo(1);
    // Both objects sit under key 1, so the newer "kept" is released first. One handle is freed,
    // yet both objects are deleted and the live count returns to its start.
    EXPECT_EQ(log, (std::vector<std::string>{"free kept", "lost lost"}));
    EXPECT_EQ(qCRecordingGpuObject::s_iHandlesFreed, 1);
    EXPECT_EQ(qCRecordingGpuObject::s_iLive, live);
}

TEST(GpuObjectStorageTest, AStorageGoingAwayUnlinksWhatIsStillQueued)
{
    // The test keeps ownership here, unlike the other storage tests. The storage's end may only
    // unlink the object; deleting it would make the next check read freed memory and the
    // unique_ptr delete it twice.
    auto object = std::make_unique<qCNamedGpuObject>("left");
    {
        qCResourceGpuObjectStorage storage;
        storage.Add(7, object.get());
        EXPECT_TRUE(object->IsLinked());
    }
    EXPECT_FALSE(object->IsLinked());
}

TEST(RenderModuleTest, FrameCountersTimeTheReleaseOfQueuedObjects)
{
    // The scope resets the frame counters when it is built, so the first BeginFrame below starts
    // from a known state.
    qCRecordingRenderModuleScope module;
    EXPECT_EQ(qIRenderModule::GetInstance(), &module.Get());
    EXPECT_EQ(module->BeginFrame(), 1u);
    // A second begin without an end between them lets the begun count run ahead: after the
    // EndFrame below, two frames are begun and one is submitted.
    EXPECT_EQ(module->BeginFrame(), 0u);
    module->EndFrame();

    gDestroyed.clear();
    // Frame 3 is drawn: released objects wait under submitted frame 1, transient ones under 3.
    module->BeginFrame();
    module->QueueReleasedGpuObject(new qCNamedGpuObject("released"));
    module->QueueTransientGpuObject(new qCNamedGpuObject("transient"));
    module->EndFrame();
    // Two frames have ended by now, so the limit covers key 1 but not key 3, and only "released"
    // goes.
    module->ReleaseSwappedGpuObjects();
    EXPECT_EQ(gDestroyed, (std::vector<std::string>{"released"}));
    // The transient object waits for the swap of its own frame.
    module->BeginFrame();
    module->EndFrame();
    // The third EndFrame brings the limit up to key 3, which frees the transient object.
    module->ReleaseSwappedGpuObjects();
    EXPECT_EQ(gDestroyed, (std::vector<std::string>{"released", "transient"}));

    GetRenderFrameCounters().Reset();
    EXPECT_EQ(GetRenderFrameCounters().m_uFrame.load(), 0u);
    EXPECT_EQ(GetRenderFrameCounters().m_uParity, 0u);
}

TEST(RenderModuleTest, ParticleBuffersAreRecycledByCapacity)
{
    qCRecordingRenderModuleScope module;
    qIParticleTankApiBuffer* made = module->AcquireParticleTankApiBuffer(10);
    ASSERT_NE(made, nullptr);
    // This buffer came from an empty pool and is never handed back, so the test has to delete it.
    delete made;

    // Capacities are given in particles, and the constructor turns them into bytes. The largest is
    // released first below, so the pool must sort by capacity and not by arrival.
    auto* small = new qCRecordingParticleBuffer(4);
    auto* large = new qCRecordingParticleBuffer(64);
    auto* equal = new qCRecordingParticleBuffer(4);
    module->ReleaseParticleTankApiBuffer(large);
    module->ReleaseParticleTankApiBuffer(small);
    module->ReleaseParticleTankApiBuffer(equal);
    EXPECT_EQ(module->GetPooledParticleTankApiBufferCount(), 3u);

    // Equal capacities keep release order; the first big enough is taken.
    EXPECT_EQ(module->AcquireParticleTankApiBuffer(3), small);
    // The pool now holds capacities 4 and 64. The smaller fit wins, so "equal" is taken and the
    // large buffer stays.
    EXPECT_EQ(module->AcquireParticleTankApiBuffer(3), equal);
    module->ReleaseParticleTankApiBuffer(small);
    // Above every capacity: the largest.
    EXPECT_EQ(module->AcquireParticleTankApiBuffer(1000), large);
    // Destroying a buffer returns it to the pool.
    large->m_pOwner = large;
    // The buffer serves as its own owner just to have a non-null pointer that Destroy must clear.
    large->Destroy();
    EXPECT_EQ(large->m_pOwner, nullptr);
    // The two pooled buffers are "small", released again above, and "large", returned by Destroy.
    EXPECT_EQ(module->GetPooledParticleTankApiBufferCount(), 2u);
    // "equal" was acquired and not returned, so Exit would not reach it and the test deletes it.
    delete equal;
    module->Exit();
    EXPECT_EQ(module->GetPooledParticleTankApiBufferCount(), 0u);
}

TEST(RenderModuleTest, InterfaceDefaults)
{
    qCRecordingRenderModuleScope module;
    qCTString<> name;
    module->MakeShaderFileName("lit"_qs, name);
    EXPECT_STREQ(name.CStr(), "lit.px.ot");
    EXPECT_TRUE(module->GetShaderApiSuffix().empty());
    // In decimal this is 27170018, the id the registration test expects for qI3dRenderModule. The
    // recording class adds no id of its own.
    EXPECT_EQ(module->GetTypeId(), 0x019E94E2u) << "the 3D module's own id";

    module->m_fDepth = 0.0f;
    // The recorder answers every depth read with m_fDepth and ignores the target, so null works
    // here. Depth 0 must map to the near distance 0.5 and depth 1 to the far distance 100.
    EXPECT_FLOAT_EQ(module->ReadLinearDepthAt(nullptr, qCUInt2(), 0.5f, 100.0f), 0.5f);
    module->m_fDepth = 1.0f;
    EXPECT_FLOAT_EQ(module->ReadLinearDepthAt(nullptr, qCUInt2(), 0.5f, 100.0f), 100.0f);

    qSGpuQuery query;
    // The recorder overrides none of the query calls, so this follows the inherited states: begun,
    // ended, idle. The module points at the query only between begin and end.
    module->BeginOcclusionQuery(query, false);
    EXPECT_EQ(query.m_uState, qSGpuQuery::kBegun);
    EXPECT_EQ(module->GetCurrentOcclusionQuery(), &query);
    module->EndOcclusionQuery(query);
    EXPECT_EQ(query.m_uState, qSGpuQuery::kEnded);
    EXPECT_EQ(module->GetCurrentOcclusionQuery(), nullptr);
    module->ReleaseOcclusionQuery(query);
    EXPECT_EQ(query.m_uState, qSGpuQuery::kIdle);
}

TEST(RenderModuleTest, StartWithoutShadersArchiveCompletesSilentlyWhenHeadlessAndRunsTheFrameStep)
{
    const bool wasHeadless = IsHeadless();
    SetHeadless(true);
    // A scheduler is made only if the process has none. It is declared outside the module's block
    // so that it outlives the module whose step links to it.
    std::unique_ptr<qCMainScheduler> scheduler;
    if (!qCMainScheduler::GetInstance())
        scheduler = std::make_unique<qCMainScheduler>();
    {
        qCRecordingRenderModuleScope module;
        CLogCapture log;
        module->Start();
        EXPECT_EQ(module->GetShadersArchive(), nullptr);
        EXPECT_FALSE(log.Contains({"'shaders' archive not found"}, qSLogLevel::Error));
        EXPECT_EQ(module->GetPriority(), 200);
        EXPECT_TRUE(module->IsStepLinked());

        qCTShaderParam<f32> time;
        module->SetTimeParam(&time);
        qSTime frame;
        // After both advances the total is 0.75 and the last elapsed time 0.5. The time parameter
        // receives the total, while the immediate frame further down uses the elapsed time.
        frame.Advance(0.25f);
        frame.Advance(0.5f);
        // The update runs the step that Start linked, and that step writes the time parameter.
        qCMainScheduler::GetInstance()->Update(frame);
        EXPECT_FLOAT_EQ(time.GetValue(), 0.75f);
        EXPECT_TRUE(time.IsSet());

        // The engine's frame releases what finished frames queued through the module's call.
        const qSEngineServiceCalls& calls = GetEngineServiceCalls();
        ASSERT_NE(calls.m_pReleaseSwappedGpuObjects, nullptr);
        gDestroyed.clear();
        calls.m_pBeginRenderFrame();
        module->QueueReleasedGpuObject(new qCNamedGpuObject("released"));
        calls.m_pEndRenderFrame();
        calls.m_pReleaseSwappedGpuObjects();
        EXPECT_EQ(gDestroyed, (std::vector<std::string>{"released"}));
        GetRenderFrameCounters().Reset();
        // The immediate renderer's counters start every frame at 0.
        gImPrimitivesSubmitted = 7;
        gImPrimitivesCulled = 3;
        ASSERT_NE(calls.m_pResetFrameCounters, nullptr);
        calls.m_pResetFrameCounters();
        EXPECT_EQ(gImPrimitivesSubmitted + gImPrimitivesCulled, 0u);
        // The immediate frame's start ages the timed spheres by the elapsed time.
        qCImRenderModule ownModule;
        qCImRenderModule* immediate = qCImRenderModule::GetInstance();
        ASSERT_TRUE(immediate && calls.m_pBeginImmediateFrame);
        // The last argument is the lifetime. One frame start ages the sphere to 0.5, below 0.6, so
        // it stays; passing the same frame again brings it to 1.0 and it is removed.
        immediate->AddTimedSphere(qCVec3(), qCVec3(), 1.0f, 1.0f, 0.6f);
        calls.m_pBeginImmediateFrame(frame);
        EXPECT_EQ(immediate->GetTimedSpheres().GetCount(), 1u) << "elapsed 0.5";
        calls.m_pBeginImmediateFrame(frame);
        EXPECT_EQ(immediate->GetTimedSpheres().GetCount(), 0u) << "elapsed 1.0";

        // Stop releases the defaults before it deletes the owned objects.
        struct COwnedProbe
        {
            qIRenderModule* m_pModule;
            bool* m_pSawWhite;
            // Runs while Stop deletes the owned objects, so it sees whether the white texture was
            // still held at that moment.
            ~COwnedProbe() { *m_pSawWhite = m_pModule->GetWhiteTexture().Get() != nullptr; }
        };
        // Starts as true so that a probe that is never destroyed fails the test too.
        bool sawWhite = true;
        ASSERT_NE(module->GetWhiteTexture().Get(), nullptr);
        module->AddOwnedObject(1, new COwnedProbe{&module.Get(), &sawWhite});
        module->Stop();
        EXPECT_FALSE(sawWhite);
        // Stop must clear the calls that Start filled in, or the engine would go on calling into a
        // stopped module.
        EXPECT_EQ(GetEngineServiceCalls().m_pBeginImmediateFrame, nullptr);
        EXPECT_EQ(GetEngineServiceCalls().m_pResetFrameCounters, nullptr);
        EXPECT_EQ(GetEngineServiceCalls().m_pReleaseSwappedGpuObjects, nullptr);
        EXPECT_FALSE(module->IsStepLinked());
        // The parameter is declared after the module and so dies before it; the module must not
        // keep the pointer.
        module->SetTimeParam(nullptr);
    }
    SetHeadless(wasHeadless);
}

TEST(RenderModuleTest, RenderQualitiesAreTheFiveNamesFromTheirHook)
{
    EXPECT_EQ(GetRenderQuality(), 3u);
    const auto& names = GetRenderQualityNames();
    // The names come from a start-up hook. A binary that does not run hooks has an empty list,
    // which is skipped rather than failed; the quality check above runs either way.
    if (names.IsEmpty())
        GTEST_SKIP() << "start-up hooks not run in this binary";
    ASSERT_EQ(names.GetCount(), 5u);
    EXPECT_STREQ(names[0].CStr(), "Fastest");
    EXPECT_STREQ(names[4].CStr(), "Ultra");
}

TEST(RenderModuleTest, StandingViewDrawStepsFollowTheStartedModule)
{
    const bool wasHeadless = IsHeadless();
    SetHeadless(true);
    using Step = qIRenderModule::qTViewDrawStep;
    // The steps are only registered and counted here; no view is drawn. Function and user pointer
    // together identify a step when it is removed.
    const Step early = [](void* user, qCRenderView&) { *static_cast<int*>(user) += 1; };
    const Step late = [](void* user, qCRenderView&) { *static_cast<int*>(user) += 2; };
    int user = 0;
    qIRenderModule::AddStandingViewDrawStep(5, late, &user);
    {
        qCRecordingRenderModuleScope module;
        EXPECT_EQ(module->GetViewDrawStepCount(), 0u) << "taken only when the module starts";
        {
            CLogCapture log;
            module->Start();
        }
        EXPECT_EQ(module->GetViewDrawStepCount(), 1u);
        // Registered while the module runs: taken at once, in its order.
        qIRenderModule::AddStandingViewDrawStep(-5, early, &user);
        EXPECT_EQ(module->GetViewDrawStepCount(), 2u);
        // Removal also reaches the running module, whose count falls from 2 to 1 without a
        // restart.
        qIRenderModule::RemoveStandingViewDrawStep(late, &user);
        EXPECT_EQ(module->GetViewDrawStepCount(), 1u);
        module->Stop();
        EXPECT_EQ(module->GetViewDrawStepCount(), 0u);
        // Stop emptied the module's own list, but the standing registration survives it. It must
        // be removed before the next Start takes it up again, and before the local it points to
        // goes away.
        qIRenderModule::RemoveStandingViewDrawStep(early, &user);
        {
            CLogCapture log;
            module->Start();
        }
        EXPECT_EQ(module->GetViewDrawStepCount(), 0u) << "removed steps stay out of the next start";
        module->Stop();
    }
    SetHeadless(wasHeadless);
}

// Owned objects go in the order added, one added by a destructor too; the list ends empty.
TEST(RenderModuleTest, DestroyOwnedObjectsDeletesInOrderUntilNoneIsLeft)
{
    struct COwned
    {
        COwned(std::string name, qIRenderModule* module) : m_sName(std::move(name)), m_pModule(module) {}
        // Adding an object while the list is being destroyed is the case under test. The added one
        // carries a null module, which ends the chain after one step.
        ~COwned()
        {
            gDestroyed.push_back(m_sName);
            if (m_pModule)
                m_pModule->AddOwnedObject(3, new COwned("late", nullptr));
        }
        std::string m_sName;
        qIRenderModule* m_pModule;
    };
    qCRecordingRenderModuleScope module;
    gDestroyed.clear();
    module->AddOwnedObject(1, new COwned("first", &module.Get()));
    module->AddOwnedObject(2, new COwned("second", nullptr));
    EXPECT_EQ(module->GetOwnedObjectCount(), 2u);
    // "late" is appended while "first" is being deleted, so it comes after "second". A loop over
    // the count of 2 taken at the start would leave it behind.
    module->DestroyOwnedObjects();
    EXPECT_EQ(gDestroyed, (std::vector<std::string>{"first", "second", "late"}));
    EXPECT_EQ(module->GetOwnedObjectCount(), 0u);
    // A call on the empty list does nothing, so the order still has three names.
    module->DestroyOwnedObjects();
    EXPECT_EQ(gDestroyed.size(), 3u);
}
