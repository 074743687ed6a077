// The turn-around state: its entry test on the angle, the direction's length and the speed, and
// the three phases at 60 Hz with the default (constant) curve.
#include "TkPlayerTestSupport.h"

#include "game/player/states/TkTurnAroundState.h"

#include <cmath>

namespace
{
class TkTurnAroundTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oTurn, "turn");
        // The speed is read from the settings' default here: the entity has no mover.
        m_oTurn.m_oSpeedValuePicker.m_oDefault.SetFloat(3.0f);
        Add(m_oTurn);
    }
    qCTkEntityCpntEnhancedStateTurnAround* Turn() const { return Get<qCTkEntityCpntEnhancedStateTurnAround>("turn"); }
    // Builds the entity wanting to move along the direction at the heading (degrees from +z).
    void BuildWanting(f32 degrees, f32 length)
    {
        const f32 a = degrees / 57.29578f;
        m_oTurn.m_oDirectionValuePicker.m_oDefault.SetVec3(qCVec3(std::sin(a) * length, 0.0f, std::cos(a) * length));
        m_pEntity.reset();
        Build();
    }
    qCTkEntityCpntEnhancedStateTurnAroundSettings m_oTurn;
};
} // namespace

TEST_F(TkTurnAroundTest, EntersOnlyWhenRunningNearlyBackwards)
{
    const struct
    {
        f32 m_fDegrees, m_fLength, m_fSpeed;
        bool m_bEnters;
    } cases[] = {
        {149.0f, 1.0f, 3.0f, false}, {150.0f, 1.0f, 3.0f, true}, {-170.0f, 1.0f, 3.0f, true},
        {180.0f, 0.9f, 3.0f, false}, {180.0f, 1.0f, 1.0f, false}, {180.0f, 1.0f, 2.0f, true},
    };
    for (const auto& c : cases)
    {
        m_oTurn.m_oSpeedValuePicker.m_oDefault.SetFloat(c.m_fSpeed);
        BuildWanting(c.m_fDegrees, c.m_fLength);
        EXPECT_EQ(Turn()->CanEnter(), c.m_bEnters) << c.m_fDegrees << " degrees, length " << c.m_fLength << ", speed " << c.m_fSpeed;
    }
}

// 0.1 s of delay, 0.3 s of braking, then the whole angle on the first turning step (the constant
// curve), held until the turn's 0.3 s end: 0.7 s in all.
TEST_F(TkTurnAroundTest, DelayBrakeAndTurnOnTheSpot)
{
    BuildWanting(160.0f, 1.0f);
    ASSERT_TRUE(Turn()->CanEnter());
    EXPECT_NEAR(Turn()->GetTurnAngle(), 160.0f / 57.29578f, 1e-5f);
    Turn()->Activate();
    qSTime time;
    int steps = 0;
    bool turned = false;
    for (; steps < 100; ++steps)
    {
        time.Advance(1.0f / 60.0f);
        const qCVec3 before = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        const i32 done = Turn()->UpdateState(time);
        const qCVec3 after = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        if (!turned && (after - before).GetNorm() > 1e-4f)
        {
            turned = true;
            EXPECT_EQ(Turn()->GetPhase(), 2);
            // The facing now points along the wanted direction.
            EXPECT_NEAR(std::atan2(after.m_fX, after.m_fZ) * 57.29578f, 160.0f, 1e-3f);
        }
        if (done == 1)
            break;
    }
    EXPECT_TRUE(turned);
    // 6 + 18 + 18 steps, each phase ending on the step that reaches its time (within rounding).
    EXPECT_NEAR(steps + 1, 42, 2);
    EXPECT_EQ(m_pEntity->GetPosition(), qCVec3(0.0f, 0.0f, 0.0f));
}
