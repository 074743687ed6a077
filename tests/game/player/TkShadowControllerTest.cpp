// The blob shadow: ground found by the downward ray, opacity by height and over time, rejected
// ground fading out, and the values published for the shadow's drawing.
#include "TkPlayerTestSupport.h"

#include "game/player/TkShadowController.h"
#include "game/core/TkGameScene.h"
#include "physics/FakePhysicWorldTestSupport.h"

namespace
{
using Shadow = qCTkEntityCpntShadowController;

class TkShadowControllerTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        m_oScene.SetPhysicWorld(&m_oWorld);
        TkName(m_oShadow, "shadow");
        Add(m_oShadow);
    }
    void Start()
    {
        Build();
        Get<Shadow>("shadow")->Activate();
        // Logs: opacity, airborne, height, visible.
        const u32 ids[] = {Shadow::kValueIds[Shadow::Value_Opacity], Shadow::kValueIds[Shadow::Value_Airborne],
                           Shadow::kValueIds[Shadow::Value_Height], Shadow::kValueIds[Shadow::Value_Visible]};
        for (u32 i = 0; i < 4; ++i)
            Listen(Get<Shadow>("shadow"), ids[i], m_aoLogs[i]);
    }
    // The ground at height y below an entity at entityY, with normal n.
    void Ground(f32 entityY, f32 y, const qCVec3& n, qIPhysicObject* object = nullptr)
    {
        m_pEntity->SetPosition(qCVec3(0.0f, entityY, 0.0f), "test");
        const f32 from = entityY + 0.1f, to = entityY - m_oShadow.m_fRayLength;
        m_oWorld.m_vHits.assign(1, {object, n, (from - y) / (from - to)});
    }
    void Frame(f32 dt = 0.05f)
    {
        qSTime time;
        time.m_fElapsed = dt;
        Get<Shadow>("shadow")->PostUpdate(time);
    }
    const std::string& Last(u32 log) const { return m_aoLogs[log].m_vValues.back(); }

    qCFakePhysicWorld m_oWorld;
    qCTkEntityCpntShadowControllerSettings m_oShadow;
};
} // namespace

TEST_F(TkShadowControllerTest, OpacityFollowsTheHeightBetweenTheFadeInAndTheRayLength)
{
    m_oShadow.m_fFadeTime = 0.0f;
    Start();
    const qCVec3 up(0.0f, 1.0f, 0.0f);
    Ground(0.0f, 0.0f, up);
    Frame();
    EXPECT_EQ(Last(1), "0");
    EXPECT_NEAR(Get<Shadow>("shadow")->GetRatio(), 0.0f, 1e-5f); // on the ground, fading in
    Ground(2.5f, 0.0f, up);
    Frame();
    EXPECT_EQ(Last(1), "1");
    EXPECT_NEAR(Get<Shadow>("shadow")->GetRatio(), 0.5f, 1e-5f);
    m_oShadow.m_fFadeInHeight = 0.0f;
    Ground(0.0f, 0.0f, up);
    Frame();
    EXPECT_NEAR(Get<Shadow>("shadow")->GetRatio(), 1.0f, 1e-5f);
    EXPECT_EQ(Last(3), "1");
    m_oWorld.m_vHits.clear(); // nothing below: gone at once
    Frame();
    EXPECT_EQ(Last(0), "0");
    EXPECT_EQ(Last(3), "0");
}

TEST_F(TkShadowControllerTest, RejectedGroundFadesTheShadowOutBeforeHidingIt)
{
    m_oShadow.m_fFadeInHeight = 0.0f;
    Start();
    qCFakePhysicObject ground;
    Ground(0.0f, 0.0f, qCVec3(0.0f, 1.0f, 0.0f), &ground);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FLOAT_EQ(Get<Shadow>("shadow")->GetRatio(), 1.0f);
    ground.GetUserFlags().Set(Shadow::kNoPastilleFlag, true);
    Frame();
    EXPECT_FLOAT_EQ(Get<Shadow>("shadow")->GetRatio(), 0.5f);
    EXPECT_EQ(Last(3), "1");
    Frame();
    EXPECT_FLOAT_EQ(Get<Shadow>("shadow")->GetRatio(), 0.0f);
    Frame();
    EXPECT_EQ(Last(3), "0");
    // A normal exactly at the limit is ground; just below it is too steep.
    ground.GetUserFlags().Set(Shadow::kNoPastilleFlag, false);
    Ground(0.0f, 0.0f, qCVec3(0.0f, 0.65f, 0.0f), &ground);
    Frame();
    EXPECT_GT(Get<Shadow>("shadow")->GetRatio(), 0.0f);
}

// Accepted ground is written into the game scene as its ground height.
TEST_F(TkShadowControllerTest, AcceptedGroundIsTheGameScenesGroundHeight)
{
    qCTkGameScene scene;
    scene.SetPhysicWorld(&m_oWorld);
    m_pBuildScene = &scene;
    Start();
    Ground(3.0f, 1.25f, qCVec3(0.0f, 1.0f, 0.0f));
    Frame();
    EXPECT_FLOAT_EQ(scene.GetGroundHeight(), 1.25f);
    m_pEntity.reset();
}
