/*
 * Runs soft ropes in a real Bullet world and checks their layout, their pinning to other bodies
 * and how rays report them. The fixture owns the world, creates ropes through it and steps it at a
 * fixed rate. Tests that leave objects behind rely on TearDown to remove them before the world
 * itself goes.
 */
#include "physics/SoftRope.h"
#include "physics/BulletWorld.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class SoftRopeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void TearDown() override { m_oWorld.DestroyRemainingObjects(); }

    // The defaults are the values the layout test reads back: radius 0.1 and segment length 1.
    qCBulletSoftRope* NewRope(u32 n, f32 r = 0.1f, f32 length = 1.0f)
    {
        return static_cast<qCBulletSoftRope*>(m_oWorld.CreateSoftRope(kPhysicFilterAll, n, 0.5f, r, length));
    }
    void Run(int frames)
    {
        // A fixed step of a sixtieth of a second, so 600 frames simulate ten seconds.
        const f32 dt = 1.0f / 60.0f;
        for (int i = 0; i < frames; ++i)
            m_oWorld.Step(&dt);
    }

    qCBulletWorld m_oWorld;
};

TEST_F(SoftRopeTest, LaysSegmentsOutAlongTheYAxisWithTheLinkGap)
{
    // Links join neighbouring segments, so n segments have n - 1 links and a single segment has
    // none.
    struct
    {
        u32 n;
        u32 links;
    } const cases[] = {{1, 0}, {4, 3}};
    for (const auto& c : cases)
    {
        qCBulletSoftRope* rope = NewRope(c.n);
        EXPECT_EQ(rope->GetLinkCount(), c.links);
        EXPECT_EQ(rope->GetSegmentCount(), c.n);
        EXPECT_FLOAT_EQ(rope->GetSegmentLength(), 1.0f);
        EXPECT_FLOAT_EQ(rope->GetRadius(), 0.1f);
        qCMatrix4 m;
        // Row 3 holds the translation.
        m.m_af[3][0] = 2.0f;
        m.m_af[3][1] = 5.0f;
        rope->SetTransform(m);
        std::vector<qCMatrix4> transforms(c.n);
        rope->GetSegmentTransforms(transforms.data());
        for (u32 i = 0; i < c.n; ++i)
        {
            EXPECT_FLOAT_EQ(transforms[i].m_af[3][0], 2.0f);
            // The spacing of 1.21 is the length 1 plus two radii of 0.1 and a gap of 0.01; segment
            // 3 therefore lies at 5 + 3.63 = 8.63.
            EXPECT_NEAR(transforms[i].m_af[3][1], 5.0f + 1.21f * f32(i), 1e-5f) << i;
        }
        EXPECT_EQ(rope->GetSegment(0)->getFriction(), 4.0f);
        m_oWorld.DestroySoftRope(rope);
    }
}

TEST_F(SoftRopeTest, HangsFromAPinnedEndAndSwings)
{
    qSPhysicPlacement floor;
    qIStaticBox* wall = m_oWorld.CreateStaticBox(kPhysicFilterAll, {1, 1, 1}, floor);
    qIDynamicCapsule* capsule = m_oWorld.CreateDynamicCapsule(kPhysicFilterAll, 1.0f, 0.2f, 1.0f);
    qIDynamicBox* anchor = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 0.0f, {0.2f, 0.2f, 0.2f}); // mass 0: fixed
    anchor->SetPosition({0, 10, 0});
    anchor->SetActive(true);

    qCBulletSoftRope* rope = NewRope(4);
    qCMatrix4 identity;
    EXPECT_FALSE(rope->AttachEnd(wall, identity)) << "a static box cannot hold a rope";
    EXPECT_FALSE(rope->AttachEnd(capsule, identity));
    EXPECT_FALSE(rope->IsEndAttached());

    // Laid out sideways from the anchor: it swings down and hangs below it.
    qCMatrix4 sideways;
    // These rows turn the rope's Y axis onto world X, so the segments run towards the anchor.
    sideways.m_af[0][0] = 0;
    sideways.m_af[0][1] = -1;
    sideways.m_af[1][0] = 1;
    sideways.m_af[1][1] = 0;
    // Segment 0 is centred at -4.24 and segment 3 at -4.24 + 3.63 = -0.61. Adding half a length
    // and a radius, 0.6, puts the rope's end at -0.01, practically on the anchor at x = 0.
    sideways.m_af[3][0] = -4.84f + 0.6f;
    sideways.m_af[3][1] = 10.0f;
    rope->SetTransform(sideways);
    ASSERT_TRUE(rope->AttachEnd(anchor, identity));
    // Bullet does not put a body in this state to sleep, so the pinned segment keeps following its
    // anchor.
    EXPECT_EQ(rope->GetSegment(3)->getActivationState(), DISABLE_DEACTIVATION);
    Run(600);
    qCMatrix4 start, end;
    rope->GetStartTransform(start);
    rope->GetEndTransform(end);
    EXPECT_NEAR(end.m_af[3][0], 0.0f, 0.3f) << "the pinned end stays at the anchor";
    EXPECT_NEAR(end.m_af[3][1], 10.0f, 0.8f);
    // The rope is about 4.8 long, so hanging straight its start would be near y = 5.2; 7 leaves
    // room for the swing.
    EXPECT_LT(start.m_af[3][1], 7.0f) << "the free end hangs below";
    EXPECT_NEAR(start.m_af[3][0], 0.0f, 3.0f) << "still swinging under the anchor, not drifting off";

    // Detaching the rope from the world drops its pin first; the end segment may sleep again.
    m_oWorld.DestroySoftRope(rope);
    // The wall, the capsule and the anchor remain.
    EXPECT_EQ(m_oWorld.GetObjectCount(), 3u);
}

TEST_F(SoftRopeTest, DetachingAnEndLetsItsSegmentSleepAgain)
{
    qIDynamicSphere* ball = m_oWorld.CreateDynamicSphere(kPhysicFilterAll, 1.0f, 0.3f);
    ball->SetActive(true);
    qCBulletSoftRope* rope = NewRope(2);
    qCMatrix4 identity;
    ASSERT_TRUE(rope->AttachStart(ball, identity));
    EXPECT_TRUE(rope->IsStartAttached());
    EXPECT_EQ(rope->GetSegment(0)->getActivationState(), DISABLE_DEACTIVATION);
    rope->DetachStart();
    EXPECT_FALSE(rope->IsStartAttached());
    EXPECT_EQ(rope->GetSegment(0)->getActivationState(), ACTIVE_TAG);
}
} // namespace

namespace
{
struct SRopeRayHits
{
    int m_iCount = 0;
    // Starts as a non-null marker that is never dereferenced, so a reported null differs from a
    // callback that did not run.
    qIPhysicObject* m_pLast = reinterpret_cast<qIPhysicObject*>(1);
};

void CountRopeRayHit(qIPhysicObject* object, const qCVec3&, f32, void* user)
{
    auto* hits = static_cast<SRopeRayHits*>(user);
    ++hits->m_iCount;
    hits->m_pLast = object;
}
} // namespace

// The segments carry no physics object: a ray through one reports a hit without an object.
TEST_F(SoftRopeTest, ARayThroughASegmentReportsNoObject)
{
    qCBulletSoftRope* rope = NewRope(1);
    SRopeRayHits plain, masked;
    m_oWorld.RayCast(kPhysicFilterAll, qCVec3(-1, 0, 0), qCVec3(1, 0, 0), &CountRopeRayHit, &plain, false);
    // Masks with every bit set, so both ray paths should find the same single segment.
    m_oWorld.RayCastMasked(qSPhysicRayMasks(~u64(0), ~u64(0)), qCVec3(-1, 0, 0), qCVec3(1, 0, 0), &CountRopeRayHit,
                           &masked, false);
    for (const SRopeRayHits* hits : {&plain, &masked})
    {
        EXPECT_EQ(hits->m_iCount, 1);
        EXPECT_EQ(hits->m_pLast, nullptr);
    }
    m_oWorld.DestroySoftRope(rope);
}
