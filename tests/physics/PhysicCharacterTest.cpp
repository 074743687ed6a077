#include "physics/PhysicCharacter.h"
#include "physics/BulletWorld.h"

#include "maths/Quaternion.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
qSPhysicPlacement CharacterAt(f32 x, f32 y, f32 z)
{
    qSPhysicPlacement placement;
    placement.m_mTransform.m_af[3][0] = x;
    placement.m_mTransform.m_af[3][1] = y;
    placement.m_mTransform.m_af[3][2] = z;
    return placement;
}

// The library controller does not move at all, not even to fall, under a zero velocity.
const qCVec3 kIdle(0.001f, 0.0f, 0.0f);

// A floor whose top is y = 0, a 0.25 step from x = 2 on and a 1.5 wall from x = 6 on.
class PhysicCharacterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    void SetUp() override
    {
        m_pFloor = m_oWorld.CreateStaticBox(kPhysicFilterAll, {20, 0.5f, 20}, CharacterAt(0, -0.5f, 0));
        m_pStep = m_oWorld.CreateStaticBox(kPhysicFilterAll, {2, 0.125f, 20}, CharacterAt(4, 0.125f, 0));
        m_pWall = m_oWorld.CreateStaticBox(kPhysicFilterAll, {1, 0.75f, 20}, CharacterAt(7, 0.75f, 0));
        for (qIStaticBox* box : {m_pFloor, m_pStep, m_pWall})
            box->SetActive(true);
    }
    void TearDown() override { m_oWorld.DestroyRemainingObjects(); }

    qIPhysicCharacter* NewCharacter(f32 radius = 0.5f, f32 height = 2.0f, f32 step = 0.35f)
    {
        qIPhysicCharacter* c = m_oWorld.CreateCharacter(kPhysicFilterAll, radius, height, step);
        c->SetActive(true);
        return c;
    }
    void Run(qIPhysicCharacter* c, const qCVec3& velocity, int frames)
    {
        const f32 dt = 1.0f / 60.0f;
        for (int i = 0; i < frames; ++i)
        {
            c->SetVelocityForTimeInterval(velocity, dt);
            m_oWorld.Step(&dt);
        }
    }

    qCBulletWorld m_oWorld;
    qIStaticBox* m_pFloor = nullptr;
    qIStaticBox* m_pStep = nullptr;
    qIStaticBox* m_pWall = nullptr;
};

TEST_F(PhysicCharacterTest, CapsuleIsAsTallAsTheCharacterAndTheFootSitsHalfItBelowTheCentre)
{
    struct
    {
        f32 radius, height, cylinderHalf, halfHeight;
    } const cases[] = {{0.5f, 2.0f, 0.5f, 1.0f}, {0.5f, 0.8f, 0.0f, 0.4f}, {0.4f, 1.8f, 0.5f, 0.9f}};
    for (const auto& c : cases)
    {
        auto* character = static_cast<qCBulletPhysicCharacter*>(m_oWorld.CreateCharacter(kPhysicFilterAll, c.radius, c.height, 0.2f));
        EXPECT_FLOAT_EQ(character->GetCapsule().getHalfHeight(), c.cylinderHalf) << c.height;
        EXPECT_FLOAT_EQ(character->GetCapsule().getRadius(), c.radius);
        EXPECT_FLOAT_EQ(character->GetHalfHeight(), c.halfHeight);
        character->SetFootPosition({1, 0, -2});
        EXPECT_FLOAT_EQ(character->GetGhost().getWorldTransform().getOrigin().y(), c.halfHeight);
        const qCVec3 foot = character->GetFootPosition();
        EXPECT_FLOAT_EQ(foot.m_fX, 1.0f);
        EXPECT_FLOAT_EQ(foot.m_fY, 0.0f);
        EXPECT_FLOAT_EQ(foot.m_fZ, -2.0f);
        EXPECT_EQ(character->GetKind(), qSPhysicObjectKind::Other);
        EXPECT_EQ(character->GetGhost().getCollisionFlags(), 18);
        EXPECT_EQ(GetPhysicObject(&character->GetGhost()), character);
        m_oWorld.DestroyCharacter(character);
    }
    EXPECT_EQ(m_oWorld.GetObjectCount(), 3u);
}

TEST_F(PhysicCharacterTest, StartsWithTheControllerValuesAndKeepsWhatIsSet)
{
    qIPhysicCharacter* c = NewCharacter();
    EXPECT_FLOAT_EQ(c->GetGravity(), 29.4f);
    EXPECT_FLOAT_EQ(c->GetFallSpeed(), 55.0f);
    EXPECT_NEAR(c->GetMaxSlope(), 0.7853982f, 1e-6f);
    c->SetMaxSlope(0.5f);
    EXPECT_FLOAT_EQ(c->GetMaxSlope(), 0.5f);
    c->SetGravity(9.8f);
    EXPECT_FLOAT_EQ(c->GetGravity(), 9.8f);
    c->SetFallSpeed(12.0f);
    EXPECT_FLOAT_EQ(c->GetFallSpeed(), 12.0f);
    c->SetMaxJumpHeight(1.5f);
    EXPECT_FLOAT_EQ(c->GetMaxJumpHeight(), 1.5f);

    // The transform's translation is the capsule centre; the rotation comes from the quaternion.
    qCMatrix4 m;
    m.m_af[3][0] = 3;
    m.m_af[3][1] = 4;
    c->SetTransform(m);
    EXPECT_FLOAT_EQ(c->GetFootPosition().m_fY, 3.0f);
    c->SetRotation(qCQuaternion(0, 0.70710677f, 0, 0.70710677f)); // a quarter turn about y
    const btMatrix3x3& basis = static_cast<qCBulletPhysicCharacter*>(c)->GetGhost().getWorldTransform().getBasis();
    EXPECT_NEAR(basis[0][2], 1.0f, 1e-5f);
    EXPECT_NEAR(basis[2][0], -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c->GetFootPosition().m_fX, 3.0f) << "turning keeps the place";
}

TEST_F(PhysicCharacterTest, FallsToTheFloorWalksStepsUpAndStopsAtTheWall)
{
    qIPhysicCharacter* c = NewCharacter();
    // Overlaps lag one step behind the ghost: a fall faster than the margin per step sinks in.
    c->SetFallSpeed(4.0f);
    c->SetFootPosition({0, 1, 0});
    Run(c, kIdle, 10);
    EXPECT_FALSE(c->IsOnGround());
    EXPECT_LT(c->GetFootPosition().m_fY, 1.0f);
    Run(c, kIdle, 120);
    EXPECT_TRUE(c->IsOnGround());
    // Upright, the capsule rests on the floor within the library's margin.
    const f32 floorY = c->GetFootPosition().m_fY;
    EXPECT_LT(floorY, 0.01f);
    EXPECT_GT(floorY, -0.05f);

    Run(c, {3, 0, 0}, 30); // half a second, still before the step
    EXPECT_NEAR(c->GetFootPosition().m_fX, 1.5f, 0.05f);
    EXPECT_NEAR(c->GetFootPosition().m_fY, floorY, 0.02f);

    Run(c, {3, 0, 0}, 40); // onto the step
    EXPECT_GT(c->GetFootPosition().m_fX, 3.0f);
    EXPECT_NEAR(c->GetFootPosition().m_fY, floorY + 0.25f, 0.03f) << "a ledge under the step height is climbed";

    Run(c, {3, 0, 0}, 120); // the wall is far above the step height
    EXPECT_LT(c->GetFootPosition().m_fX, 6.0f - 0.5f + 0.05f);
    EXPECT_GT(c->GetFootPosition().m_fX, 5.0f);

    // Sliding: walking into the wall at an angle keeps the sideways part.
    const f32 zBefore = c->GetFootPosition().m_fZ;
    Run(c, {3, 0, 3}, 30);
    EXPECT_LT(c->GetFootPosition().m_fX, 6.0f - 0.5f + 0.05f);
    EXPECT_GT(c->GetFootPosition().m_fZ, zBefore + 1.0f);
}

// The library controller turns its ghost when it is built; a character left lying on its side
// rested half sunk into the ground, whatever its size and step.
TEST_F(PhysicCharacterTest, StandsUprightWithItsFootOnTheGround)
{
    struct
    {
        f32 radius, height, step, restingFoot;
    } const cases[] = {{0.5f, 2.0f, 0.35f, -0.04f},
                       {0.4f, 1.8f, 1.0f, -0.04f},
                       {0.3f, 1.0f, 0.0f, -0.04f},
                       // A sphere: the foot read back lies above its bottom by what the height lacks.
                       {0.5f, 0.8f, 0.2f, 0.06f}};
    for (const auto& k : cases)
    {
        qIPhysicCharacter* c = NewCharacter(k.radius, k.height, k.step);
        const btMatrix3x3& basis = static_cast<qCBulletPhysicCharacter*>(c)->GetGhost().getWorldTransform().getBasis();
        EXPECT_FLOAT_EQ(basis[1][1], 1.0f) << "the capsule's axis is vertical";
        c->SetFallSpeed(4.0f);
        c->SetFootPosition({-3, 0.5f, 0});
        Run(c, kIdle, 60);
        EXPECT_TRUE(c->IsOnGround()) << k.radius << " " << k.height << " " << k.step;
        // The capsule rests on the floor's margin.
        EXPECT_NEAR(c->GetFootPosition().m_fY, k.restingFoot, 0.005f) << k.radius << " " << k.height << " " << k.step;
        m_oWorld.DestroyCharacter(c);
    }
}

TEST_F(PhysicCharacterTest, JumpsFromTheGroundAndAlsoInMidAir)
{
    qIPhysicCharacter* c = NewCharacter();
    c->SetFallSpeed(4.0f);
    c->SetFootPosition({0, 0.01f, 0});
    Run(c, kIdle, 30);
    ASSERT_TRUE(c->IsOnGround());
    const f32 floorY = c->GetFootPosition().m_fY;
    c->SetJumpSpeed(8.0f);
    c->Jump();
    Run(c, kIdle, 10);
    EXPECT_FALSE(c->IsOnGround());
    const f32 risen = c->GetFootPosition().m_fY;
    EXPECT_GT(risen, floorY + 0.7f) << "8 m/s against 29.4 m/s2 for 1/6 s";

    // In mid-air, falling: a jump still starts with the jump speed.
    Run(c, kIdle, 20);
    auto& controller = static_cast<qCBulletPhysicCharacter*>(c)->GetController();
    ASSERT_LT(controller.GetVerticalVelocity(), 0.0f);
    c->Jump();
    EXPECT_FLOAT_EQ(controller.GetVerticalVelocity(), 8.0f);
    Run(c, kIdle, 120);
    EXPECT_NEAR(c->GetFootPosition().m_fY, floorY, 0.02f);
    EXPECT_TRUE(c->IsOnGround());
}

TEST_F(PhysicCharacterTest, MetaClassBuildsTheDefaultCharacter)
{
    const qIMetaClass* meta = qCBulletPhysicCharacter::GetStaticMetaClass();
    EXPECT_STREQ(meta->GetLabel().CStr(), "Bullet physic character");
    qCBulletPhysicCharacter standalone;
    EXPECT_FLOAT_EQ(standalone.GetHalfHeight(), 1.0f);
    EXPECT_FLOAT_EQ(standalone.GetCapsule().getRadius(), 0.5f);
    EXPECT_FLOAT_EQ(standalone.GetController().getStepHeight(), 0.2f);
}
} // namespace
