// The player's sprint and bumps on the enhanced state machine at 30, 60 and 144 frames per second:
// the sprint's phases, charges, cooldown and wall hit; the free and targeted bumps.
#include "TkMotionTestSupport.h"

#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/TkAbilities.h"
#include "game/player/states/TkBumpState.h"
#include "game/player/states/TkSprintState.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/InputKeyAction.h"

#include <algorithm>
#include <cmath>

namespace
{
// A state alone on a machine, with the abilities manager ("energy") and marks; the key is pressed
// and held by hand.
class TkMoveStateTest : public TkCharacterMotionTest
{
protected:
    void SetUp() override
    {
        TkCharacterMotionTest::SetUp();
        TkName(m_oMain, "main");
        TkName(m_oManager, "energy");
        Add(m_oVolume);
        Add(m_oPhysic);
        Add(m_oManager);
        Add(m_oMain);
    }
    void AddState(qCEntityCpntEnhancedStateSettings& state, const char* name)
    {
        TkName(state, name);
        TkPick(*m_oMain.m_vStates.AppendDefault(), name);
        Add(state);
    }
    CTkMarkCpnt* Mark(const char* name) const { return Get<CTkMarkCpnt>(name); }
    void AddMark(CTkMarkCpntSettings& mark, const char* name, qCEntityCpntPicker& picker)
    {
        TkName(mark, name);
        TkPick(picker, name);
        Add(mark);
    }
    qCTkEntityCpntAbilitiesManager* Energy() const { return Get<qCTkEntityCpntAbilitiesManager>("energy"); }
    void Start(const qCVec3& at, f32 rate)
    {
        m_oHost.m_fSceneTime = 0.0f;
        m_fDt = 1.0f / rate;
        BuildAt(at);
        m_oKey.ResetState();
        for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
            if (cpnt->GetMetaClass()->IsKindOf(CTkMarkCpnt::s_pMetaClass))
                cpnt->Deactivate();
    }
    // One frame with the key held or not, the entity moved by velocity first.
    void KeyFrame(bool held, const qCVec3& velocity = qCVec3(0.0f, 0.0f, 0.0f))
    {
        if (held)
            m_oKey.RequestSimulatedPress();
        qSTime time;
        time.m_fTotal = m_oHost.m_fSceneTime + m_fDt;
        time.m_fElapsed = m_fDt;
        m_oKey.Update(time);
        Frame(m_fDt, velocity);
    }
    void Run(f32 seconds, bool held = false)
    {
        for (int i = 0; i < int(std::lround(seconds / m_fDt)); ++i)
            KeyFrame(held);
    }

    qCEntityCpntEnhancedStateMachineSettings m_oMain;
    qCTkEntityCpntAbilitiesManagerSettings m_oManager;
    qCInputKeyAction m_oKey;
    f32 m_fDt = 1.0f / 60.0f;
};

class TkSprintTest : public TkMoveStateTest
{
protected:
    void SetUp() override
    {
        TkMoveStateTest::SetUp();
        AddState(m_oSprint, "sprint");
        TkPick(m_oSprint.m_oAbilitiesManagerPicker, "energy");
        AddMark(m_aoMarks[0], "windup", m_oSprint.m_oWindUpCpntPicker);
        AddMark(m_aoMarks[1], "run", m_oSprint.m_oSprintCpntPicker);
        AddMark(m_aoMarks[2], "wall", m_oSprint.m_oWallHitCpntPicker);
    }
    qCTkEntityCpntEnhancedStateSprint* Sprint() const { return Get<qCTkEntityCpntEnhancedStateSprint>("sprint"); }
    void Begin(f32 rate, const qCVec3& at = qCVec3(0.0f, 0.0f, -15.0f))
    {
        Start(at, rate);
        Sprint()->SetSprintAction(&m_oKey);
        // The cooldown counts from the start.
        Run(1.1f);
    }
    // A frame that moves the character forward at the sprint's speed, as the bound mover does.
    void SprintFrame(bool held)
    {
        KeyFrame(held, qCVec3(0.0f, 0.0f, Sprint()->GetSprintSpeed()));
    }
    // Presses and runs the sprint to its end; false when it never started.
    bool Press()
    {
        KeyFrame(true);
        return Sprint()->IsActive();
    }

    qCTkEntityCpntEnhancedStateSprintSettings m_oSprint;
    CTkMarkCpntSettings m_aoMarks[3];
};

// From standstill: 0.2 s of wind-up at speed 0, a 0.75 s ramp to 10, full speed for 1.0 s while
// held (0.3 s when released at once), a 0.5 s ramp down and the end; 25 energy on entry and 20 a
// second at full speed.
TEST_F(TkSprintTest, PhasesOfASprintHeldAndReleased)
{
    for (bool held : {true, false})
        for (f32 rate : kRates)
        {
            SCOPED_TRACE(std::string(held ? "held" : "released") + " at " + std::to_string(rate));
            Begin(rate);
            ASSERT_TRUE(Press());
            EXPECT_TRUE(Mark("windup")->IsActive());
            EXPECT_FLOAT_EQ(Energy()->GetTankAmount(), 125.0f);
            f32 start[6] = {0.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
            f32 t = 0.0f, top = 0.0f;
            for (int i = 0; i < 1000 && Sprint()->IsActive(); ++i)
            {
                SprintFrame(held);
                t += m_fDt;
                const u32 phase = Sprint()->GetSprintPhase();
                if (start[phase] < 0.0f)
                    start[phase] = t;
                if (phase == 0)
                {
                    EXPECT_EQ(Sprint()->GetSprintSpeed(), 0.0f);
                }
                top = std::max(top, Sprint()->GetSprintSpeed());
            }
            const f32 full = held ? 1.0f : 0.3f;
            const f32 slack = 1.5f / rate + 1e-4f;
            EXPECT_NEAR(start[1], 0.2f, slack);
            EXPECT_NEAR(start[2], 0.95f, 2.0f * slack);
            EXPECT_NEAR(start[3], 0.95f + full, 3.0f * slack);
            EXPECT_NEAR(start[4], 1.45f + full, 4.0f * slack);
            EXPECT_EQ(start[5], -1.0f);
            EXPECT_FLOAT_EQ(top, 10.0f);
            EXPECT_NEAR(Energy()->GetTankAmount(), 125.0f - 20.0f * full, 20.0f * slack);
            EXPECT_TRUE(Phys()->GetSwitch(Physic::Switch_Gravity));
            EXPECT_FALSE(Mark("run")->IsActive());
            EXPECT_TRUE(Energy()->m_bReloadAllowed);
            m_pEntity.reset();
        }
}

// Sprints cut short within the chain window are charged 25, 25 and then 50; a press within the
// cooldown is refused; 30 energy is enough on the ground (leaving 5) and 99 is not in the air.
TEST_F(TkSprintTest, ChargesCooldownAndTheAirCharge)
{
    m_oSprint.m_fChainWindow = 10.0f;
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        Begin(rate);
        // The series starts outside the window of the scene's start.
        Run(10.0f);
        f32 energy = Energy()->GetTankAmount();
        for (f32 charge : {25.0f, 25.0f, 50.0f})
        {
            ASSERT_TRUE(Press());
            EXPECT_FLOAT_EQ(Energy()->GetTankAmount(), energy - charge);
            energy -= charge;
            Sprint()->RequestStop();
            KeyFrame(false);
            ASSERT_FALSE(Sprint()->IsActive());
            Run(0.5f);
            EXPECT_FALSE(Press());
            Run(0.6f);
        }
        m_pEntity.reset();
        m_oSprint.m_fChainWindow = 2.0f;
        Begin(rate);
        Energy()->ConsumeTank(120.0f);
        ASSERT_TRUE(Press());
        EXPECT_FLOAT_EQ(Energy()->GetTankAmount(), 5.0f);
        m_pEntity.reset();
        Begin(rate, qCVec3(0.0f, 8.0f, 0.0f));
        Energy()->ConsumeTank(Energy()->GetTankAmount() - 99.0f);
        ASSERT_FALSE(Phys()->HasGroundContact());
        EXPECT_FALSE(Press());
        m_pEntity.reset();
        m_oSprint.m_fChainWindow = 10.0f;
    }
}

// Running into a wall: the wall-hit phase at speed 0, a push back of 3 m/s for 0.25 s, and the
// end 1.0 s after the contact stopped.
TEST_F(TkSprintTest, AWallPushesBackAndEndsTheSprint)
{
    Box({5, 2, 0.5f}, At(0, 2, 3.5f));
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        Begin(rate, qCVec3(0.0f, 0.0f, 0.0f));
        ASSERT_TRUE(Press());
        int frames = 0;
        while (Sprint()->GetSprintPhase() != qCTkEntityCpntEnhancedStateSprint::Phase_WallHit && frames++ < 1000)
            SprintFrame(true);
        ASSERT_TRUE(Mark("wall")->IsActive());
        const f32 hit = m_pEntity->GetPosition().m_fZ;
        EXPECT_NEAR(hit, 3.0f - 0.3f, 0.05f);
        EXPECT_TRUE(Phys()->GetSwitch(Physic::Switch_Gravity));
        f32 t = 0.0f;
        while (Sprint()->IsActive() && t < 3.0f)
        {
            SprintFrame(true);
            EXPECT_EQ(Sprint()->GetSprintSpeed(), 0.0f);
            t += m_fDt;
        }
        EXPECT_NEAR(hit - m_pEntity->GetPosition().m_fZ, 0.75f, 3.0f / rate + 1e-3f);
        EXPECT_NEAR(t, 1.0f, 2.5f / rate);
        m_pEntity.reset();
    }
}

// Bumps asked for by the "go" mark; leaving switches the "left" mark on.
class TkBumpTest : public TkMoveStateTest
{
protected:
    void SetUp() override
    {
        TkMoveStateTest::SetUp();
        m_oPhysic.m_eMode = qSTkCharacterPhysicMode::Ray;
        AddState(m_oBump, "bump");
        TkPick(m_oBump.m_oCharacterPhysicPicker, "physic");
        TkPick(m_oBump.m_oStateMachinePicker, "main");
        TkName(m_oGo, "go");
        TkName(m_oLeft, "left");
        m_oBump.m_oEntryCondition.SetSource("go"_qs, i32(qIEntityCpnt::kActiveValueId));
        m_oBump.m_oEntryCondition.m_oDefault.SetBool(false);
        TkPick(*m_oBump.m_avLists[4].AppendDefault(), "left");
        Add(m_oGo);
        Add(m_oLeft);
    }
    qCTkEntityCpntEnhancedStateBump* Bump() const { return Get<qCTkEntityCpntEnhancedStateBump>("bump"); }
    // Settled at at, then bumped: the frames the state ran (0 when it never started).
    int Throw(const qCVec3& at, f32 rate, const qCTkWorldStateSceneContext* world = nullptr)
    {
        Start(at, rate);
        Run(1.1f);
        Bump()->SetWorldState(world);
        m_v3Before = m_pEntity->GetPosition();
        m_fTop = m_v3Before.m_fY;
        Mark("go")->Activate();
        KeyFrame(false);
        Mark("go")->Deactivate();
        int frames = 0;
        m_bPlaced = m_pEntity->GetPosition().IsNear(m_oBump.m_oOriginValue.m_oDefault.GetVec3(), 1e-4f);
        while (!Mark("left")->IsActive() && frames < 1000)
        {
            m_bPlaced = m_bPlaced || m_pEntity->GetPosition().IsNear(m_oBump.m_oOriginValue.m_oDefault.GetVec3(), 1e-4f);
            KeyFrame(false);
            m_fTop = std::max(m_fTop, m_pEntity->GetPosition().m_fY);
            ++frames;
        }
        return frames;
    }

    qCTkEntityCpntEnhancedStateBumpSettings m_oBump;
    CTkMarkCpntSettings m_oGo, m_oLeft;
    qCVec3 m_v3Before{0.0f, 0.0f, 0.0f};
    f32 m_fTop = 0.0f;
    bool m_bPlaced = false;
};

// A free bump from the floor rises to the apex height above the origin at the horizontal velocity
// and ends there (the ground under it ignored at first); one started above the apex height gets
// no rise and ends on its first update; the gravity is used at most -0.1; a hold keeps the character at the apex.
TEST_F(TkBumpTest, FreeBumpsRiseToTheirApex)
{
    const struct
    {
        f32 m_fOrigin, m_fGravity, m_fHold, m_fUsedGravity;
    } kCases[] = {
        {0.0f, -9.81f, 0.0f, -9.81f}, {0.0f, -20.0f, 0.0f, -20.0f}, {0.0f, -0.05f, 0.0f, -0.1f},
        {0.0f, -9.81f, 0.5f, -9.81f}, {-3.0f, -9.81f, 0.0f, -9.81f},
    };
    for (const auto& c : kCases)
        for (f32 rate : kRates)
        {
            SCOPED_TRACE(std::to_string(c.m_fOrigin) + " m, " + std::to_string(c.m_fGravity) + ", hold " +
                         std::to_string(c.m_fHold) + " at " + std::to_string(rate));
            m_oBump.m_oGravityValue.m_oDefault.SetFloat(c.m_fGravity);
            m_oBump.m_fHoldTime = c.m_fHold;
            m_oBump.m_oOriginValue.m_oDefault.SetVec3(0.0f, c.m_fOrigin, 0.0f);
            const int frames = Throw(qCVec3(0.0f, 0.0f, 0.0f), rate);
            ASSERT_TRUE(Mark("left")->IsActive());
            const f32 rise = std::max(0.0f, 2.0f - (m_v3Before.m_fY - c.m_fOrigin));
            const f32 launch = std::sqrt(-2.0f * c.m_fUsedGravity * rise);
            const f32 riseTime = launch / -c.m_fUsedGravity;
            EXPECT_NEAR(Bump()->GetLaunchVelocity().m_fY, launch, 1e-4f);
            EXPECT_NEAR(m_fTop, m_v3Before.m_fY + rise, 0.01f + launch / rate * 0.5f);
            EXPECT_NEAR(f32(frames) / rate, riseTime + c.m_fHold, (c.m_fHold > 0.0f ? 3.5f : 2.0f) / rate);
            EXPECT_NEAR(m_pEntity->GetPosition().m_fX - m_v3Before.m_fX, riseTime, 2.0f / rate);
            EXPECT_TRUE(Phys()->GetSwitch(Physic::Switch_Gravity));
            m_pEntity.reset();
        }
}

// A targeted bump is placed on its launch point and follows the parabola that is 10 m ahead at the
// launch height after 1 s, ending on the first update past it; in the level without bumps both
// kinds end on their first update, the targeted one only placed.
TEST_F(TkBumpTest, TargetedBumpsFollowTheirParabola)
{
    m_oBump.m_oTargetedValue.m_oDefault.SetBool(true);
    m_oBump.m_oOriginValue.m_oDefault.SetVec3(0.0f, 1.0f, -5.0f);
    m_oBump.m_oDisplacementValue.m_oDefault.SetVec3(0.0f, 0.0f, 10.0f);
    m_oBump.m_oGravityValue.m_oDefault.SetFloat(-20.0f);
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        const int frames = Throw(qCVec3(3.0f, 0.0f, 3.0f), rate);
        EXPECT_TRUE(m_bPlaced);
        const f32 s = f32(frames) / rate;
        EXPECT_GE(s, 1.0f - 1e-3f);
        EXPECT_LE(s, 1.0f + 1.0f / rate + 1e-3f);
        EXPECT_NEAR(Bump()->GetLaunchVelocity().m_fY, 10.0f, 1e-4f);
        EXPECT_NEAR(m_pEntity->GetPosition().m_fZ, -5.0f + 10.0f * s, 1e-3f);
        // The last frame's fall has begun under the physic's gravity.
        EXPECT_NEAR(m_pEntity->GetPosition().m_fY, 1.0f + 10.0f * s - 10.0f * s * s, 9.81f / (rate * rate) + 1e-3f);
        EXPECT_NEAR(m_fTop, 1.0f + 2.5f, 0.02f);
        m_pEntity.reset();
    }
    qCTkWorldStateSceneContext village;
    village.SetLevel(0);
    for (bool targeted : {true, false})
    {
        SCOPED_TRACE(targeted);
        m_oBump.m_oTargetedValue.m_oDefault.SetBool(targeted);
        EXPECT_EQ(Throw(qCVec3(3.0f, 0.0f, 3.0f), 60.0f, &village), 1);
        EXPECT_EQ(m_bPlaced, targeted);
        m_pEntity.reset();
    }
}
} // namespace
