/*
 * Checks that a static shape list switched to platform mode carries the attachables standing on
 * its body. The fixture enters a scene holding one platform object and a platforming context; each
 * test appends its crates to the context's list, moves the platform and compares positions. Crates
 * are locals of the test body, so they hand their bodies back while the fixture's world still
 * exists.
 */
#include "physics/Platforming.h"
#include "physics/StaticShapeList.h"

#include "PhysicGameObjectsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A crate on a static box body of half size 0.5; it moves its body with itself.
class CCrate : public qIPlatformAttachable
{
public:
    // A null world gives a crate without a body, which still stores and reports its position.
    CCrate(qIPhysicWorld* world, const qCVec3& position)
    {
        if (world)
        {
            m_pBox = world->CreateStaticBox(kPhysicFilterAll, qCVec3(0.5f, 0.5f, 0.5f), qSPhysicPlacement());
            m_pPhysicObject = m_pBox;
        }
        SetPosition(position);
    }
    ~CCrate() override
    {
        if (m_pBox)
            m_pBox->GetWorld()->DestroyStaticBox(m_pBox);
    }
    void SetPosition(const qCVec3& position) override
    {
        qIPlatformAttachable::SetPosition(position);
        if (m_pBox)
            m_pBox->SetPosition(position);
    }
    // Goes through SetPosition, so the box body is shifted together with the stored position.
    void MoveWithPlatform(const qCVec3& displacement) override { SetPosition(GetPosition() + displacement); }

    qIStaticBox* m_pBox = nullptr;
};

class PlatformingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pContext = m_oScene.m_oScene.CreateContext<qCPlatformingSceneContext>();
        m_pPlatform = m_oScene.Add<qCPhysicStaticShapeListGo>("Platform");
        qCGoCptStaticShapeList& shape = m_pPlatform->GetShapeList();
        shape.m_eShape = qCGoCptStaticShapeList::Shape_ManualBox;
        shape.m_v3BoxHalfExtent = qCVec3(2.0f, 0.5f, 2.0f);
        // The half height is 0.5, so the platform's top lies at y = 0 and it spans -2 to 2 in x
        // and z.
        m_pPlatform->SetPosition(qCVec3(0.0f, -0.5f, 0.0f));
        m_oScene.Enter();
    }
    void Add(CCrate& crate) { m_pContext->GetAttachables().Append(&crate); }

    CPhysicsScene m_oScene;
    qCPlatformingSceneContext* m_pContext = nullptr;
    qCPhysicStaticShapeListGo* m_pPlatform = nullptr;
};

TEST_F(PlatformingTest, APlatformCarriesWhatStandsOnIt)
{
    // With half size 0.5 the crate's underside is at -0.01, overlapping the platform's top by
    // 0.01; the one at x = 10 is far outside.
    CCrate onTop(&m_oScene.World(), qCVec3(0.0f, 0.49f, 0.0f));
    CCrate aside(&m_oScene.World(), qCVec3(10.0f, 0.49f, 0.0f));
    CCrate bodiless(nullptr, qCVec3(0.0f, 0.49f, 1.0f));
    Add(onTop);
    Add(aside);
    Add(bodiless);

    // Off: the body moves alone.
    m_pPlatform->SetPosition(qCVec3(0.5f, -0.5f, 0.0f));
    EXPECT_EQ(onTop.GetPosition(), qCVec3(0.0f, 0.49f, 0.0f));
    EXPECT_FALSE(onTop.IsAttached());

    m_pPlatform->GetShapeList().SetPlatform(true);
    // The step is from x = 0.5 to 1.5, so the crate moves by 1, not to the platform's own x.
    m_pPlatform->SetPosition(qCVec3(1.5f, -0.5f, 0.0f));
    EXPECT_TRUE(onTop.IsAttached());
    EXPECT_EQ(onTop.GetPosition(), qCVec3(1.0f, 0.49f, 0.0f));
    EXPECT_FALSE(aside.IsAttached());
    EXPECT_FALSE(bodiless.IsAttached()) << "no body, never gathered";
    EXPECT_EQ(aside.GetPosition(), qCVec3(10.0f, 0.49f, 0.0f));

    // Turning in place moves nothing; leaving the platform detaches on the next check.
    m_pPlatform->SetRotation(qCQuaternion(0.0f, 0.3826834f, 0.0f, 0.9238795f));
    EXPECT_EQ(onTop.GetPosition(), qCVec3(1.0f, 0.49f, 0.0f));
    onTop.SetPosition(qCVec3(1.0f, 5.0f, 0.0f));
    onTop.CheckStillOnPlatform();
    EXPECT_FALSE(onTop.IsAttached());
    EXPECT_TRUE(m_pPlatform->GetShapeList().GetPlatformLink().m_vpAttached.IsEmpty());
}

TEST_F(PlatformingTest, ACrateOnTwoPlatformsGoesWithTheFirstThatGathersIt)
{
    CCrate crate(&m_oScene.World(), qCVec3(0.0f, 0.49f, 0.0f));
    Add(crate);
    // Another platform on the same body gathers first.
    qSPlatformLink other;
    // Both links now refer to the same body, so only the order of gathering decides which one gets
    // the crate.
    other.m_pBody = m_pPlatform->GetShapeList().GetPhysicObject();
    other.m_pContext = m_pContext;
    other.GatherAttachables();
    ASSERT_TRUE(crate.IsAttached());
    m_pPlatform->GetShapeList().SetPlatform(true);
    m_pPlatform->SetPosition(qCVec3(1.0f, -0.5f, 0.0f));
    EXPECT_EQ(crate.GetPosition(), qCVec3(0.0f, 0.49f, 0.0f)) << "attached elsewhere: not carried";
    other.MoveAttached(qCVec3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(crate.GetPosition(), qCVec3(0.0f, 0.49f, 2.0f));
    // Detaching from the crate's side must also take it out of the link's list.
    crate.DetachFromPlatform();
    EXPECT_TRUE(other.m_vpAttached.IsEmpty());
}
} // namespace
