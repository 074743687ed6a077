#include "cameras/CameraSceneContext.h"

#include "app/Scheduler.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A camera object at a fixed pose that records its activation.
class CTestCamera : public qICameraInterfaceGo
{
public:
    CTestCamera(const char* name, const qCVec3& eye, const qCVec3& target)
    {
        SetName(qCTString<qChar>(name));
        m_oPose.m_v3Eye = eye;
        m_oPose.m_v3Target = target;
    }
    void ComputeCamera(qCCamera& out) override
    {
        out.m_v3Eye = m_oPose.m_v3Eye;
        out.m_v3Target = m_oPose.m_v3Target;
        out.m_v3Up = m_oPose.m_v3Up;
        out.m_fFov = m_oPose.m_fFov;
        out.m_bUseViewMatrix = false;
    }
    void SetCameraActive(bool active) override { m_vActivations.push_back(active); }
    void OnRequested() override { ++m_uRequests; }

    qCCamera m_oPose;
    std::vector<bool> m_vActivations;
    u32 m_uRequests = 0;
};

class CameraSceneContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oContext.SetOutputCamera(&m_oOutput);
        m_oContext.OnSceneStart();
        m_oContext.GetCameraChangedListeners().push_back([this](qICameraInterfaceGo* c) { m_vChanges.push_back(c); });
    }
    // One scene frame of dt seconds in which camera (or nobody) is requested.
    void Frame(qICameraInterfaceGo* camera, f32 dt = 0.25f)
    {
        m_oTime.Advance(dt);
        m_oContext._ClearCurrentCamera(m_oTime);
        if (camera)
            m_oContext.RequestCamera(camera);
        m_oContext._FinalCameraUpdate(m_oTime);
    }
    // Past the snap frames with a, so that later switches may blend.
    void Settle(qICameraInterfaceGo* a)
    {
        for (int i = 0; i < 3; ++i)
            Frame(a);
    }

    qCCameraSceneContext m_oContext;
    qCCamera m_oOutput;
    qSTime m_oTime;
    std::vector<qICameraInterfaceGo*> m_vChanges;
    CTestCamera m_oA{"A", {0, 0, 0}, {0, 0, 10}};
    CTestCamera m_oB{"B", {10, 0, 0}, {10, 0, 10}};
};

TEST_F(CameraSceneContextTest, FirstCameraIsCutToAndAnUnrequestedCameraIsDeactivated)
{
    Frame(&m_oA);
    EXPECT_EQ(m_oA.m_vActivations, std::vector<bool>({true}));
    EXPECT_EQ(m_oOutput.m_v3Eye.m_fX, 0.0f);
    EXPECT_EQ(m_oOutput.m_v3Target.m_fZ, 10.0f);
    EXPECT_FALSE(m_oContext.IsBlending());
    EXPECT_FALSE(m_oContext.IsSnapping()); // the first switch ends the snap frames
    EXPECT_EQ(m_vChanges, std::vector<qICameraInterfaceGo*>({&m_oA}));
    EXPECT_EQ(m_oContext.GetCurrentCamera(), &m_oA);

    // Nobody requests: A is switched off, the listeners hear null, the game camera stays put.
    m_oOutput.m_v3Eye = qCVec3(5, 5, 5);
    Frame(nullptr);
    EXPECT_EQ(m_oA.m_vActivations, std::vector<bool>({true, false}));
    EXPECT_EQ(m_vChanges.back(), nullptr);
    EXPECT_EQ(m_oOutput.m_v3Eye.m_fX, 5.0f);
}

TEST_F(CameraSceneContextTest, SwitchWithoutStagingIsACut)
{
    Settle(&m_oA);
    Frame(&m_oB);
    EXPECT_FALSE(m_oContext.IsBlending());
    EXPECT_EQ(m_oOutput.m_v3Eye.m_fX, 10.0f);
    EXPECT_EQ(m_oB.m_vActivations, std::vector<bool>({true}));
    EXPECT_EQ(m_oA.m_vActivations, std::vector<bool>({true, false}));
}

TEST_F(CameraSceneContextTest, StagingBlendsEasedAndEnds)
{
    Settle(&m_oA);
    qCCameraStagingGO staging;
    staging.m_pCamera = &m_oB;
    staging.m_fBlendTime = 1.0f;
    m_oContext.RegisterStaging(&staging);
    std::vector<f32> eyes;
    CLogCapture log;
    for (int i = 0; i < 4; ++i)
    {
        if (i == 3)
        {
            EXPECT_FALSE(log.Contains("camera: blend ended on B"));
        }
        Frame(&m_oA); // the staging's camera overrides the request
        eyes.push_back(m_oOutput.m_v3Eye.m_fX);
    }
    // Blending from a camera object: w = 0.5 - 0.5 cos(pi t) at t = 0.25, 0.5, 0.75, 1.
    const f32 expected[] = {10.0f * (0.5f - 0.5f * std::cos(0.25f * 3.14159265f)), 5.0f,
                            10.0f * (0.5f - 0.5f * std::cos(0.75f * 3.14159265f)), 10.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(eyes[i], expected[i], 1e-4f) << i;
    EXPECT_FALSE(m_oContext.IsBlending());
    EXPECT_EQ(m_oContext.GetCurrentCamera(), &m_oB);
    EXPECT_TRUE(log.Contains("camera: switch to B, blend 1.00 s", qSLogLevel::Info));
    EXPECT_TRUE(log.Contains("camera: blend ended on B", qSLogLevel::Info));
    m_oContext.UnregisterStaging(&staging);
}

TEST_F(CameraSceneContextTest, InterruptedBlendRestartsFromTheViewOnScreen)
{
    CTestCamera c("C", {0, 0, 20}, {0, 0, 30});
    Settle(&m_oA);
    qCCameraStagingGO toB, toC;
    toB.m_pCamera = &m_oB;
    toB.m_fBlendTime = 1.0f;
    toC.m_pCamera = &c;
    toC.m_fBlendTime = 2.0f;
    toC.m_iPriority = 1;
    m_oContext.RegisterStaging(&toB);
    Frame(nullptr);
    Frame(nullptr); // half-way to B: eye at (5, 0, 0)
    const qCVec3 onScreen = m_oOutput.m_v3Eye;
    m_oContext.RegisterStaging(&toC);
    EXPECT_EQ(m_oContext.GetCurrentStaging(), &toC);
    Frame(nullptr, 0.0f);
    // Shortened by the rule, measured between B, the view on screen and C.
    qCCamera snapshot = m_oB.m_oPose;
    snapshot.m_v3Eye = onScreen;
    snapshot.m_v3Target = onScreen + qCVec3(0, 0, 10);
    const f32 shortened = qCCameraSceneContext::ComputeInterruptedBlendTime(m_oB.m_oPose, snapshot, c.m_oPose, 2.0f);
    EXPECT_NEAR(m_oContext.GetBlendDuration(), shortened, 1e-4f);
    EXPECT_GT(shortened, 0.0f);
    EXPECT_LE(shortened, 2.0f);
    EXPECT_NEAR(m_oOutput.m_v3Eye.m_fX, onScreen.m_fX, 1e-4f); // weight 0 at t = 0
    // The steep curve 1 - sqrt(1 - sin(pi t / 2)) from the snapshot.
    const f32 duration = m_oContext.GetBlendDuration();
    Frame(nullptr, duration * 0.5f);
    const f32 w = 1.0f - std::sqrt(1.0f - std::sin(3.14159265f * 0.25f));
    EXPECT_NEAR(m_oOutput.m_v3Eye.m_fZ, 20.0f * w, 1e-3f);
    m_oContext.UnregisterStaging(&toC);
    m_oContext.UnregisterStaging(&toB);
}

TEST_F(CameraSceneContextTest, TransitionBlendTimeAppliesOnlyFromItsStaging)
{
    const struct
    {
        bool m_bFromTransitionStaging;
        bool m_bFirstLeftInThatFrame; // zones that do not overlap: one is left as the next is entered
        f32 m_fBlend;
    } cases[] = {{true, false, 0.5f}, {false, false, 3.0f}, {true, true, 0.5f}, {false, true, 3.0f}};
    for (const auto& c : cases)
    {
        const bool fromTransitionStaging = c.m_bFromTransitionStaging;
        SCOPED_TRACE(testing::Message() << fromTransitionStaging << " " << c.m_bFirstLeftInThatFrame);
        CTestCamera a("A", {0, 0, 0}, {0, 0, 10});
        qCCameraSceneContext context;
        qCCamera output;
        context.SetOutputCamera(&output);
        context.OnSceneStart();
        qCCameraStagingGO first, unrelated, second;
        first.m_pCamera = &a;
        unrelated.m_pCamera = &a;
        second.m_pCamera = &m_oB;
        second.m_fBlendTime = 3.0f;
        second.m_pTransitionStaging = &first;
        second.m_fTransitionBlendTime = 0.5f;
        second.m_iPriority = 1;
        context.RegisterStaging(fromTransitionStaging ? &first : &unrelated);
        qSTime time;
        for (int i = 0; i < 4; ++i)
        {
            time.Advance(0.1f);
            context._ClearCurrentCamera(time);
            // Zones register during the frame, between the two context steps.
            if (i == 3)
            {
                if (c.m_bFirstLeftInThatFrame)
                    context.UnregisterStaging(fromTransitionStaging ? &first : &unrelated);
                context.RegisterStaging(&second);
            }
            context._FinalCameraUpdate(time);
        }
        EXPECT_EQ(context.GetCurrentCamera(), &m_oB);
        EXPECT_FLOAT_EQ(context.GetBlendDuration(), c.m_fBlend);
        context.UnregisterStaging(&second);
        EXPECT_EQ(context.GetCurrentCamera(), &m_oB);
    }
}

TEST_F(CameraSceneContextTest, StagingPriorityAndNesting)
{
    qCCameraStagingGO outer, inner, equal, higher;
    inner.m_pParentStaging = &outer;
    outer.m_iPriority = 5; // a parent never takes over from its descendant, whatever its priority
    higher.m_iPriority = 1;
    m_oContext.RegisterStaging(&inner);
    m_oContext.RegisterStaging(&outer);
    EXPECT_EQ(m_oContext.GetCurrentStaging(), &inner);
    m_oContext.RegisterStaging(&equal);
    EXPECT_EQ(m_oContext.GetCurrentStaging(), &inner); // ties keep the earlier choice
    m_oContext.RegisterStaging(&higher);
    EXPECT_EQ(m_oContext.GetCurrentStaging(), &higher);
    m_oContext.UnregisterStaging(&higher);
    // Rescan from the head (equal, outer, inner): outer beats equal, inner cannot beat outer.
    EXPECT_EQ(m_oContext.GetCurrentStaging(), &outer);
    m_oContext.UnregisterStaging(&outer);
    m_oContext.UnregisterStaging(&equal);
    m_oContext.UnregisterStaging(&inner);
    EXPECT_EQ(m_oContext.GetCurrentStaging(), nullptr);

    // A parent loop in level data ends the walk instead of hanging.
    qCCameraStagingGO loopA, loopB;
    loopA.m_pParentStaging = &loopB;
    loopB.m_pParentStaging = &loopA;
    loopB.m_iPriority = 1;
    m_oContext.RegisterStaging(&loopA);
    m_oContext.RegisterStaging(&loopB);
    EXPECT_EQ(m_oContext.GetCurrentStaging(), &loopA);
}

TEST_F(CameraSceneContextTest, DestroyedCamerasAndStagingsLeaveNoPointers)
{
    {
        CTestCamera doomed("Doomed", {1, 2, 3}, {1, 2, 4});
        Frame(&doomed);
        EXPECT_EQ(m_oContext.GetActiveCamera(), nullptr);
        EXPECT_EQ(m_oContext.GetCurrentCamera(), &doomed);
        {
            qCCameraStagingGO staging;
            staging.m_pCamera = &doomed;
            m_oContext.RegisterStaging(&staging);
            Frame(nullptr);
        }
        EXPECT_EQ(m_oContext.GetCurrentStaging(), nullptr);
        EXPECT_EQ(m_oContext.GetCurrentCamera(), &doomed);
    }
    EXPECT_EQ(m_oContext.GetCurrentCamera(), nullptr);
    Frame(nullptr);
    EXPECT_EQ(m_oContext.GetActiveCamera(), nullptr);

    // A context that goes first leaves its cameras unbound, also those it no longer uses.
    CTestCamera survivor("Survivor", {0, 0, 0}, {0, 0, 1});
    {
        qCCameraSceneContext shortLived;
        shortLived.RequestCamera(&survivor);
        shortLived.RequestCamera(nullptr);
        EXPECT_EQ(survivor.m_pCameraContext, &shortLived);
    }
    EXPECT_EQ(survivor.m_pCameraContext, nullptr);
}

TEST_F(CameraSceneContextTest, ModifiersRunOnTheOutputEveryFrame)
{
    qCDecalCameraModifier decal;
    decal.m_v3Offset = qCVec3(0, 1, 0);
    decal.AttachAndActivate(m_oContext.GetRootModifier(), true);
    Frame(&m_oA);
    EXPECT_EQ(m_oOutput.m_v3Eye.m_fY, 1.0f);
    Frame(nullptr); // also without a camera
    EXPECT_EQ(m_oOutput.m_v3Eye.m_fY, 2.0f);
    m_oContext.GetRootModifier().RemoveChild(&decal);
}

TEST(InterruptedBlend, ShareLeftOfTheWay)
{
    qCCamera old, snapshot, next;
    old.m_v3Eye = qCVec3(0, 0, 0);
    old.m_v3Target = qCVec3(0, 0, 1); // looking along +z
    next.m_v3Eye = qCVec3(10, 0, 0);
    next.m_v3Target = qCVec3(11, 0, 0); // along +x
    // Half the way in position, already turned: positional share 0.5.
    snapshot.m_v3Eye = qCVec3(5, 0, 0);
    snapshot.m_v3Target = qCVec3(6, 0, 0);
    EXPECT_NEAR(qCCameraSceneContext::ComputeInterruptedBlendTime(old, snapshot, next, 2.0f), 1.0f, 1e-3f);
    // In place but turned only half-way: angular share 0.5 wins over the positional 0.
    snapshot.m_v3Eye = qCVec3(10, 0, 0);
    snapshot.m_v3Target = qCVec3(11, 0, 1);
    old.m_v3Eye = qCVec3(10, 0, 0);
    old.m_v3Target = qCVec3(10, 0, 1);
    EXPECT_NEAR(qCCameraSceneContext::ComputeInterruptedBlendTime(old, snapshot, next, 2.0f), 1.0f, 1e-3f);
}

TEST(CameraTransitionFraction, ShareOfTheTurnOrOfTheLookAtGapLeft)
{
    auto Camera = [](qCVec3 eye, qCVec3 target) {
        qCCamera c;
        c.m_v3Eye = eye;
        c.m_v3Target = target;
        return c;
    };
    // Looking along (x, 0, z) at the origin.
    auto Looking = [&](f32 x, f32 z) { return Camera(qCVec3(-x, 0, -z), qCVec3(0, 0, 0)); };
    const qCCamera alongZ = Camera(qCVec3(0, 0, 0), qCVec3(0, 0, 1));
    const qCCamera alongX = Camera(qCVec3(0, 0, 0), qCVec3(1, 0, 0));
    const qCCamera halfTurn = Camera(qCVec3(0, 0, 0), qCVec3(0.5f, 0, 0.5f)); // look-at half-way too
    const qCCamera farLookAt = Camera(qCVec3(0, 0, 0), qCVec3(0, 0, 5));
    const qCCamera midLookAt = Camera(qCVec3(0, 0, 0), qCVec3(0, 0, 3));
    struct SCase
    {
        const char* m_pName;
        qCCamera m_oPrevious, m_oCurrent, m_oNext;
        f32 m_fExpected;
    } cases[] = {
        {"current is the previous, turned away", alongZ, alongZ, alongX, 2.0f},
        {"current is the previous, look-at apart", alongZ, alongZ, farLookAt, 2.0f},
        {"current is the next", alongZ, alongX, alongX, 0.0f},
        {"three identical cameras", alongZ, alongZ, alongZ, 0.0f},
        {"half-way through the turn", alongZ, halfTurn, alongX, 1.0f},
        // Same eye and view: only the look-at points differ, sqrt(4 / 16) of the way is left.
        {"half the look-at gap left", alongZ, midLookAt, farLookAt, 1.0f},
        {"no previous gap, a current one", alongZ, alongX, alongZ, 2.0f},
        // A 20 degree turn about one look-at point across +z or across -z, half of it left: read
        // along the shorter arc on both sides.
        {"half a turn across +z left", Looking(0.173648f, 0.984808f), Looking(0, 1), Looking(-0.173648f, 0.984808f), 1.0f},
        {"half a turn across -z left", Looking(0.173648f, -0.984808f), Looking(0, -1), Looking(-0.173648f, -0.984808f),
         1.0f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(GetCameraTransitionFraction(c.m_oPrevious, c.m_oCurrent, c.m_oNext, 2.0f), c.m_fExpected, 1e-3f)
            << c.m_pName;
    // The scene's own switches measure the eyes, which never moved here.
    EXPECT_EQ(qCCameraSceneContext::ComputeInterruptedBlendTime(alongZ, midLookAt, farLookAt, 2.0f), 0.0f);
}

TEST(StagingBlend, EndsAndMidpoint)
{
    qCCamera from, to;
    from.m_v3Eye = qCVec3(0, 0, 0);
    from.m_v3Target = qCVec3(0, 0, 10);
    from.m_fFov = 40.0f;
    from.m_fNear = 1.0f;
    to.m_v3Eye = qCVec3(10, 0, 0);
    to.m_v3Target = qCVec3(20, 0, 0);
    to.m_fFov = 80.0f;
    to.m_fFar = 100.0f;
    qCCamera out;
    out.m_bUseViewMatrix = true;
    qCCameraStagingGO::BlendCameras(from, to, 0.0f, out);
    EXPECT_FALSE(out.m_bUseViewMatrix);
    EXPECT_NEAR(out.m_v3Target.m_fZ, 10.0f, 1e-4f);
    EXPECT_EQ(out.m_fFov, 40.0f);
    EXPECT_EQ(out.m_fNear, 1.0f);
    qCCameraStagingGO::BlendCameras(from, to, 1.0f, out);
    EXPECT_NEAR(out.m_v3Target.m_fX, 20.0f, 1e-4f);
    EXPECT_EQ(out.m_fFar, 100.0f);
    qCCameraStagingGO::BlendCameras(from, to, 0.5f, out);
    EXPECT_NEAR(out.m_v3Eye.m_fX, 5.0f, 1e-5f);
    // Half-way between +z and +x, at the mixed distance 10.
    const f32 h = 10.0f * 0.70710677f;
    EXPECT_NEAR(out.m_v3Target.m_fX, 5.0f + h, 1e-3f);
    EXPECT_NEAR(out.m_v3Target.m_fZ, h, 1e-3f);
    EXPECT_FLOAT_EQ(out.m_fFov, 60.0f);
}
} // namespace

// The debug object copies through its meta class and the copy shows the same context.
TEST_F(CameraSceneContextTest, TheDebugObjectCopiesShowingTheSameContext)
{
    EnsureMetaStarted();
    Settle(&m_oA);
    const qCCameraSceneContextDebugObject source(&m_oContext);
    const auto* meta = static_cast<const qCMetaClass*>(qCCameraSceneContextDebugObject::GetStaticMetaClass());
    ASSERT_TRUE(meta->CanCopy());
    alignas(qCCameraSceneContextDebugObject) unsigned char storage[sizeof(qCCameraSceneContextDebugObject)];
    ASSERT_TRUE(meta->CopyConstruct(storage, &source));
    auto* copy = reinterpret_cast<qCCameraSceneContextDebugObject*>(storage);
    EXPECT_EQ(copy->m_pContext, &m_oContext);
    EXPECT_EQ(std::string(copy->Ui_GetCamera().CStr()), "A");
    meta->Destruct(copy);
}
