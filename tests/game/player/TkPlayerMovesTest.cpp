// The player's sprint, bumps, glide and ground pound on the enhanced state machine at 30, 60 and
// 144 frames per second: the sprint's phases, charges, cooldown and wall hit; the free and
// targeted bumps; the glide's rise, sinking, travel, drain, turning and banking; the ground
// pound's hang, dive, impact and bounce windows.
#include "TkMotionTestSupport.h"

#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/level_mechanics/TkBumpers.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkLadybugController.h"
#include "game/player/TkSceneSlots.h"
#include "game/player/states/TkBumpState.h"
#include "game/player/states/TkFlyState.h"
#include "game/player/states/TkSplashJumpState.h"
#include "game/player/states/TkSprintState.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/InputKeyAction.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "physics/CollisionVolumeDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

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
        Energy()->ConsumeEnergy(120.0f);
        ASSERT_TRUE(Press());
        EXPECT_FLOAT_EQ(Energy()->GetTankAmount(), 5.0f);
        m_pEntity.reset();
        Begin(rate, qCVec3(0.0f, 8.0f, 0.0f));
        Energy()->ConsumeEnergy(Energy()->GetTankAmount() - 99.0f);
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
        m_oPhysic.m_eMode = qETkCharacterPhysicMode::Ray;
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
// kinds end on their first update, the targeted one only placed, as does a flight of no time.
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
    // A flight of no time stays on the launch point and ends at once instead of dividing by zero.
    m_oBump.m_oTargetedValue.m_oDefault.SetBool(true);
    m_oBump.m_oDurationValue.m_oDefault.SetFloat(0.0f);
    EXPECT_EQ(Throw(qCVec3(3.0f, 0.0f, 3.0f), 60.0f), 1);
    EXPECT_TRUE(m_bPlaced);
    EXPECT_TRUE(std::isfinite(m_pEntity->GetPosition().m_fY));
    EXPECT_EQ(Bump()->GetLaunchVelocity().GetSquaredNorm(), 0.0f);
    m_pEntity.reset();
}

// A bumper as the sample makes it: a pad of its own group, met by a detection probe at the
// character's feet whose detector switches the bump's entry mark on. Walking onto the pad throws
// the character up; it falls back off the pad and lands.
TEST_F(TkBumpTest, APadUnderTheProbeThrowsTheCharacter)
{
    constexpr u64 kPadGroup = u64(1) << 16, kProbeGroup = u64(1) << 17;
    qIStaticBox* pad = m_oWorld.CreateStaticBox(qCPhysicFilter(-1, kPadGroup, kProbeGroup), {0.4f, 0.05f, 0.4f},
                                                At(2.0f, 0.0f, 0.0f));
    pad->SetActive(true);
    qCEntityCpntCollisionVolumeSettings probe;
    TkName(probe, "probe");
    probe.m_bDetection = true;
    probe.m_oShape = qCExtentUnion(qCVec3(0.2f, 0.1f, 0.2f));
    probe.m_oFilter = qCPhysicFilter(-1, kProbeGroup, kPadGroup);
    qCEntityCpntCollisionVolumeDetectorSettings detector;
    TkName(detector, "detector");
    TkPick(detector.m_oCollisionVolume, "probe");
    TkPick(detector.m_oTarget, "go");
    Add(probe);
    Add(detector);
    m_oBump.m_oHorizontalVelocityValue.m_oDefault.SetVec3(3.0f, 0.0f, 0.0f);
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        Start(qCVec3(0.0f, 0.0f, 0.0f), rate);
        Run(0.3f);
        int frames = 0;
        while (!Bump()->IsActive() && frames++ < int(3.0f * rate))
            KeyFrame(false, qCVec3(1.0f, 0.0f, 0.0f));
        ASSERT_TRUE(Bump()->IsActive());
        EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 2.0f - 0.6f, 0.1f);
        f32 top = 0.0f;
        for (int i = 0; i < int(2.0f * rate); ++i)
        {
            KeyFrame(false);
            top = std::max(top, m_pEntity->GetPosition().m_fY);
        }
        EXPECT_NEAR(top, 2.0f, 0.15f);
        EXPECT_FALSE(Bump()->IsActive());
        EXPECT_TRUE(Phys()->HasGroundContact());
        EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 1.4f + 3.0f * 0.64f, 0.15f);
        m_pEntity.reset();
    }
}

// A level's bumper meets the player's bumpable: the bump state reads the launch from the values the
// bumpable publishes (gravity, bump point, height, horizontal speed; target mode, offset and flight
// time) and enters on the bumpable's on-bumped mark. The free bump tops out at the bumper's height
// above its bump point with the tilted bumper's sideways speed; the target-mode one lands on the
// bumper's target offset after its flight time.
TEST_F(TkBumpTest, ABumpersPublishedLaunchDrivesTheBump)
{
    qCTkEntityCpntBumpableSettings bumpable;
    TkName(bumpable, "bumpable");
    bumpable.m_fDelay = 0.0f;
    bumpable.m_fRadius = 0.5f;
    TkPick(bumpable.m_oOnBumpedCpnt, "go");
    Add(bumpable);
    using Bumpable = qCTkEntityCpntBumpable;
    const struct
    {
        qCEntityCpntValuePicker& m_rValue;
        u32 m_uId;
    } kLinks[] = {{m_oBump.m_oGravityValue, Bumpable::kGravityValueId},
                  {m_oBump.m_oOriginValue, Bumpable::kBumpPointValueId},
                  {m_oBump.m_oApexHeightValue, Bumpable::kHeightValueId},
                  {m_oBump.m_oHorizontalVelocityValue, Bumpable::kHorizontalVelocityValueId},
                  {m_oBump.m_oTargetedValue, Bumpable::kTargetModeValueId},
                  {m_oBump.m_oDisplacementValue, Bumpable::kTargetOffsetValueId},
                  {m_oBump.m_oDurationValue, Bumpable::kFlightTimeValueId}};
    for (const auto& link : kLinks)
        link.m_rValue.SetSource("bumpable"_qs, i32(link.m_uId));
    qCTkEntityCpntBumperSettings bumperSettings;
    TkName(bumperSettings, "bumper");
    bumperSettings.m_oRadiusPicker.m_oDefault.SetFloat(2.0f);
    bumperSettings.m_fPlaneOffset = 0.5f;
    bumperSettings.m_oGravityValue.m_oDefault.SetFloat(-12.0f);
    bumperSettings.m_fHeight = 1.5f;
    bumperSettings.m_fHorizontalFactorX = 4.0f;
    bumperSettings.m_v3TargetOffset = qCVec3(0.0f, 0.0f, 3.0f);
    bumperSettings.m_fFlightTime = 0.8f;
    for (bool targetMode : {false, true})
    {
        SCOPED_TRACE(targetMode);
        bumperSettings.m_bTargetMode = targetMode;
        Start(qCVec3(0.0f, 0.0f, 0.0f), 60.0f);
        Run(1.1f);
        const qCVec3 before = m_pEntity->GetPosition();
        // The bumper sits half a metre under the character with its plane at the feet; the free
        // launch's bumper is tilted 30 degrees about z for a sideways speed (4 × the up axis's x).
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&bumperSettings);
        std::unique_ptr<qCEntity> bumperEntity = MakeEntity(list);
        const f32 half = targetMode ? 0.0f : 0.5f * 0.5235988f;
        bumperEntity->SetRotation(qCQuaternion(0.0f, 0.0f, std::sin(half), std::cos(half)));
        bumperEntity->SetPosition(before - qCVec3(0.0f, 0.5f, 0.0f), "test");
        auto* bumper = static_cast<qCTkEntityCpntBumper*>(bumperEntity->FindCpnt(qCTkEntityCpntBumper::s_pMetaClass));
        bumper->Activate();
        auto* target = Get<Bumpable>("bumpable");
        target->Activate();
        const qCVec3 bumpPoint = bumper->GetBumpPoint();
        bumper->Interact(*target);
        ASSERT_TRUE(Mark("go")->IsActive());
        KeyFrame(false);
        Mark("go")->Deactivate();
        ASSERT_TRUE(Bump()->IsActive());
        f32 top = before.m_fY;
        int frames = 0;
        CLogCapture log;
        while (!Mark("left")->IsActive() && frames++ < 200)
        {
            KeyFrame(false);
            top = std::max(top, m_pEntity->GetPosition().m_fY);
        }
        ASSERT_TRUE(Mark("left")->IsActive());
        // A free flight names its apex once; a targeted one has none.
        const auto apexLines = std::count_if(log.Lines().begin(), log.Lines().end(), [](const CLogCapture::SLine& line) {
            return line.m_sText.find("free bump at its apex") != std::string::npos;
        });
        EXPECT_EQ(apexLines, targetMode ? 0 : 1) << log.Text();
        if (!targetMode)
        {
            for (const CLogCapture::SLine& line : log.Lines())
            {
                if (const auto at = line.m_sText.find("apex, "); at != std::string::npos)
                {
                    EXPECT_NEAR(std::strtod(line.m_sText.c_str() + at + 6, nullptr), top - bumpPoint.m_fY, 0.02)
                        << line.m_sText;
                }
            }
            const f32 launch = std::sqrt(2.0f * 12.0f * (1.5f - (before.m_fY - bumpPoint.m_fY)));
            EXPECT_NEAR(Bump()->GetLaunchVelocity().m_fY, launch, 1e-3f);
            EXPECT_NEAR(Bump()->GetLaunchVelocity().m_fX, 4.0f * bumper->GetUpAxis().m_fX, 1e-4f);
            // The sub-steps' semi-implicit sums fall short of the apex by half a step's rise.
            EXPECT_NEAR(top, bumpPoint.m_fY + 1.5f, 0.01f + launch / 60.0f * 0.5f);
        }
        else
        {
            EXPECT_NEAR(f32(frames) / 60.0f, 0.8f, 1.5f / 60.0f);
            EXPECT_NEAR(Bump()->GetLaunchVelocity().m_fZ, 3.0f / 0.8f, 1e-4f);
            EXPECT_NEAR(m_pEntity->GetPosition().m_fZ, bumpPoint.m_fZ + 3.0f, 0.08f);
            EXPECT_NEAR(top, bumpPoint.m_fY + 12.0f * 0.8f * 0.8f / 8.0f, 0.02f);
        }
        bumper->Deactivate();
        bumperEntity.reset();
        m_pEntity.reset();
    }
}

// The glide with the controller (which resets the glide count on walkable ground); the character
// stands on the floor first, then is lifted, so that its glide is the first since the ground.
class TkFlyTest : public TkMoveStateTest
{
protected:
    void SetUp() override
    {
        TkMoveStateTest::SetUp();
        m_oPhysic.m_eMode = qETkCharacterPhysicMode::Ray;
        AddState(m_oFly, "fly");
        TkPick(m_oFly.m_oAbilitiesManagerPicker, "energy");
        m_oFly.m_v3FlyAxis = qCVec3(0.0f, 0.0f, 1.0f);
        AddMark(m_oLow, "low", m_oFly.m_oLowEnergyCpntPicker);
        TkName(m_oController, "ctrl");
        TkPick(m_oController.m_oMainStateMachinePicker, "main");
        TkPick(m_oController.m_oCharacterPhysicPicker, "physic");
        TkPick(m_oController.m_oAbilitiesManagerPicker, "energy");
        Add(m_oController);
    }
    qCTkEntityCpntEnhancedStateFly* Fly() const { return Get<qCTkEntityCpntEnhancedStateFly>("fly"); }
    void Lifted(f32 rate, f32 height)
    {
        Start(qCVec3(0.0f, 0.0f, -15.0f), rate);
        Fly()->SetFlyAction(&m_oKey);
        Run(0.3f);
        m_pEntity->SetPosition(qCVec3(0.0f, height, -15.0f), "test");
        KeyFrame(false);
    }
    // Held from a press for seconds at most: the time the glide lasted.
    f32 Glide(f32 seconds)
    {
        KeyFrame(true);
        if (!Fly()->IsActive())
            return -1.0f;
        f32 t = 0.0f;
        while (Fly()->IsActive() && t < seconds)
        {
            KeyFrame(true);
            t += m_fDt;
        }
        return t;
    }

    qCTkEntityCpntEnhancedStateFlySettings m_oFly;
    qCTkEntityCpntCharacterControllerSettings m_oController;
    CTkMarkCpntSettings m_oLow;
};

// The first glide since the ground starts rising at 2 m/s and sinks down to 1 m/s; it travels
// 10 m/s along the fly axis and drains 2 energy a second after its charge of 10; a release ends
// it. One glide is allowed per airborne phase; with two, the second starts sinking at 1 m/s.
TEST_F(TkFlyTest, GlidesRiseSinkTravelAndAreCounted)
{
    for (i32 flights : {1, 2})
        for (f32 rate : kRates)
        {
            SCOPED_TRACE(std::to_string(flights) + " flights at " + std::to_string(rate));
            m_oFly.m_oMaxFlightsValuePicker.m_oDefault.SetInt(flights);
            Lifted(rate, 12.0f);
            const qCVec3 from = m_pEntity->GetPosition();
            KeyFrame(true);
            ASSERT_TRUE(Fly()->IsActive());
            EXPECT_TRUE(Fly()->IsFirstGlide());
            EXPECT_EQ(Fly()->GetVerticalSpeed(), 2.0f);
            f32 low = 2.0f;
            f32 t = 0.0f;
            while (t < 1.0f - 1e-4f)
            {
                KeyFrame(true);
                low = std::min(low, Fly()->GetVerticalSpeed());
                t += m_fDt;
            }
            EXPECT_FLOAT_EQ(low, -1.0f);
            EXPECT_NEAR(m_pEntity->GetPosition().m_fZ - from.m_fZ, 10.0f, 1e-3f);
            EXPECT_NEAR(Energy()->GetTankAmount(), 140.0f - 2.0f, 1e-3f);
            KeyFrame(false);
            EXPECT_FALSE(Fly()->IsActive());
            EXPECT_TRUE(Phys()->GetSwitch(Physic::Switch_Gravity));
            KeyFrame(false);
            KeyFrame(true);
            EXPECT_EQ(Fly()->IsActive(), flights == 2);
            if (flights == 2)
            {
                EXPECT_FALSE(Fly()->IsFirstGlide());
                EXPECT_NEAR(Fly()->GetVerticalSpeed(), -1.0f, 1e-6f);
            }
            m_pEntity.reset();
        }
}

// Input to the right turns the heading at a rate that grows by the turn acceleration and banks
// the visible character; input more than 0.8 pi off the heading does not turn it.
TEST_F(TkFlyTest, InputTurnsAndBanksWithinTheSteerAngle)
{
    const struct
    {
        qCVec3 m_v3Input;
        f32 m_fYaw;
        bool m_bBanks;
    } kCases[] = {
        {qCVec3(1.0f, 0.0f, 0.0f), 0.5f, true},
        {qCVec3(-0.5f, 0.0f, 0.0f), -0.25f, true},
        {qCVec3(0.0f, 0.0f, -1.0f), 0.0f, false},
    };
    for (const auto& c : kCases)
        for (f32 rate : kRates)
        {
            SCOPED_TRACE(std::to_string(c.m_v3Input.m_fX) + " at " + std::to_string(rate));
            m_oFly.m_oMoveInputValuePicker.m_oDefault.SetVec3(c.m_v3Input.m_fX, c.m_v3Input.m_fY, c.m_v3Input.m_fZ);
            Lifted(rate, 12.0f);
            EXPECT_GE(Glide(1.0f - 0.5f / rate), 0.0f);
            ASSERT_TRUE(Fly()->IsActive());
            EXPECT_NEAR(m_pEntity->GetRotation().GetYaw(), c.m_fYaw, 0.03f);
            const f32 bank = qCQuaternion::AngleTo(Get<qCTkEntityCpntCharacterController>("ctrl")->GetVisualRotation(),
                                                   qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
            if (c.m_bBanks)
            {
                EXPECT_GT(bank, 0.1f);
                // The bank at full input, and the little the visible character lags the heading.
                EXPECT_LT(bank, 0.3926991f + 0.05f);
            }
            else
                EXPECT_EQ(Fly()->GetTurnRate(), 0.0f);
            m_pEntity.reset();
        }
}

// A glide too near the ground is refused; one that sinks to the floor ends there; one whose
// energy cannot pay the drain ends, switching the low-energy component on at the mark.
TEST_F(TkFlyTest, TheGroundAndAnEmptyPoolEndTheGlide)
{
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        Lifted(rate, 1.5f);
        EXPECT_LT(Glide(1.0f), 0.0f);
        m_pEntity.reset();
        Lifted(rate, 3.0f);
        const f32 grounded = Glide(10.0f);
        EXPECT_NEAR(grounded, 3.4f, 0.15f);
        EXPECT_TRUE(Phys()->IsOnWalkableGround());
        m_pEntity.reset();
        Lifted(rate, 12.0f);
        Energy()->ConsumeEnergy(Energy()->GetTankAmount() - 12.0f);
        EXPECT_NEAR(Glide(5.0f), 1.0f, 1.5f / rate);
        EXPECT_TRUE(Mark("low")->IsActive());
        m_pEntity.reset();
    }
}

// With its debug drawing on, a glide draws 2 m along its travel, against it and along its heading;
// off, nothing.
TEST_F(TkFlyTest, DebugDrawingShowsTheTravelAndTheHeading)
{
    for (bool on : {false, true})
    {
        SCOPED_TRACE(on);
        m_oFly.m_bDebugDraw = on;
        Lifted(60.0f, 12.0f);
        EXPECT_GE(Glide(0.2f), 0.0f);
        CImRecorder recorder;
        Fly()->DebugDraw(&recorder, nullptr);
        ASSERT_EQ(recorder.m_vLines.size(), on ? 3u : 0u);
        if (on)
        {
            const qCVec3 p = m_pEntity->GetPosition();
            for (const CImRecorder::SLines& line : recorder.m_vLines)
            {
                ASSERT_EQ(line.m_vPoints.size(), 2u);
                EXPECT_TRUE(line.m_vPoints[0].IsNear(p, 1e-5f));
                EXPECT_NEAR((line.m_vPoints[1] - p).GetNorm(), 2.0f, 1e-4f);
            }
            EXPECT_TRUE((recorder.m_vLines[0].m_vPoints[1] + recorder.m_vLines[1].m_vPoints[1]).IsNear(p * 2.0f, 1e-4f));
            EXPECT_TRUE(recorder.m_vLines[2].m_vPoints[1].IsNear(p + qCVec3(0.0f, 0.0f, 2.0f), 1e-4f));
        }
        m_pEntity.reset();
    }
    m_oFly.m_bDebugDraw = false;
}

// The ground pound with the jump key beside its own.
class TkSplashJumpTest : public TkMoveStateTest
{
protected:
    void SetUp() override
    {
        TkMoveStateTest::SetUp();
        m_oPhysic.m_eMode = qETkCharacterPhysicMode::Ray;
        AddState(m_oSplash, "splash");
        TkPick(m_oSplash.m_oAbilitiesManagerPicker, "energy");
        AddMark(m_aoMarks[0], "hang", m_oSplash.m_oPreDiveCpntPicker);
        AddMark(m_aoMarks[1], "dive", m_oSplash.m_oDiveCpntPicker);
        AddMark(m_aoMarks[2], "impact", m_oSplash.m_oImpactCpntPicker);
        AddMark(m_aoMarks[3], "bounce", m_oSplash.m_oBounceCpntPicker);
        TkName(m_oFly, "fly");
        Add(m_oFly);
    }
    qCTkEntityCpntEnhancedStateSplashJump* Splash() const { return Get<qCTkEntityCpntEnhancedStateSplashJump>("splash"); }
    void Lifted(f32 rate, const qCVec3& at)
    {
        Start(qCVec3(at.m_fX, 0.0f, at.m_fZ), rate);
        Splash()->SetActions(&m_oKey, &m_oJump);
        Run(0.3f);
        m_pEntity->SetPosition(at, "test");
        KeyFrame(false);
        Listen(Splash(), qCTkEntityCpntEnhancedStateSplashJump::kImpactValueId, m_aoLogs[0]);
        m_aoLogs[0].m_vValues.clear();
    }
    // One frame; the jump key pressed on it when jump.
    void PoundFrame(bool jump)
    {
        if (jump)
            m_oJump.RequestSimulatedPress();
        qSTime time;
        time.m_fTotal = m_oHost.m_fSceneTime + m_fDt;
        time.m_fElapsed = m_fDt;
        m_oJump.Update(time);
        KeyFrame(false);
    }
    // Pressed at 4 m with the jump pressed jumpBefore seconds before touching the ground (none when
    // negative); the frames to the ground contact given by ground; the highest point after it.
    f32 Pound(f32 rate, int ground, f32 jumpBefore, int& frames)
    {
        Lifted(rate, qCVec3(0.0f, 4.0f, 0.0f));
        KeyFrame(true);
        EXPECT_TRUE(Splash()->IsActive());
        const int jumpAt = jumpBefore < 0.0f ? -1 : ground - int(std::lround(jumpBefore * rate));
        frames = 0;
        f32 top = -1.0f;
        bool touched = false;
        while (Splash()->IsActive() && frames < 1000)
        {
            PoundFrame(frames == jumpAt);
            ++frames;
            touched = touched || Phys()->HasGroundContact();
            if (touched)
                top = std::max(top, m_pEntity->GetPosition().m_fY);
            if (touched && m_iGround < 0)
                m_iGround = frames;
        }
        return top;
    }

    qCTkEntityCpntEnhancedStateSplashJumpSettings m_oSplash;
    qCTkEntityCpntEnhancedStateFlySettings m_oFly;
    CTkMarkCpntSettings m_aoMarks[4];
    qCInputKeyAction m_oJump;
    int m_iGround = -1;
};

// Too low, or with too little energy, it does not start; otherwise it takes 50 energy, hangs
// 0.2 s, dives, publishes the impact point and ends 0.2 s after the impact. A jump 0.2 s before the
// impact bounces 3 m up (the fly state may then always cut in); one 0.3 s before does not.
TEST_F(TkSplashJumpTest, HangDiveImpactAndBounceWindows)
{
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        Lifted(rate, qCVec3(0.0f, 1.0f, 0.0f));
        KeyFrame(true);
        EXPECT_FALSE(Splash()->IsActive());
        m_pEntity.reset();
        Lifted(rate, qCVec3(0.0f, 4.0f, 0.0f));
        Energy()->ConsumeEnergy(Energy()->GetTankAmount() - 40.0f);
        KeyFrame(true);
        EXPECT_FALSE(Splash()->IsActive());
        m_pEntity.reset();

        Lifted(rate, qCVec3(0.0f, 4.0f, 0.0f));
        KeyFrame(true);
        ASSERT_TRUE(Splash()->IsActive());
        EXPECT_FLOAT_EQ(Energy()->GetTankAmount(), 100.0f);
        EXPECT_TRUE(Mark("hang")->IsActive());
        EXPECT_EQ(m_aoLogs[0].Joined(), "(0 0 0)");
        const f32 hang = m_pEntity->GetPosition().m_fY;
        Run(0.2f - 0.5f / rate);
        EXPECT_EQ(m_pEntity->GetPosition().m_fY, hang);
        EXPECT_FALSE(Mark("dive")->IsActive());
        Run(2.0f / rate);
        EXPECT_TRUE(Mark("dive")->IsActive());
        m_pEntity.reset();

        m_iGround = -1;
        int frames = 0;
        Pound(rate, 0, -1.0f, frames);
        const int ground = m_iGround;
        EXPECT_NEAR(f32(frames - ground) / rate, 0.2f, 2.5f / rate);
        EXPECT_EQ(m_aoLogs[0].m_vValues.size(), 2u);
        EXPECT_FALSE(Mark("impact")->IsActive());
        m_pEntity.reset();

        m_oSplash.m_oBounceEnabledValuePicker.m_oDefault.SetBool(true);
        for (f32 before : {0.2f, 0.3f})
        {
            SCOPED_TRACE(before);
            m_iGround = -1;
            const f32 top = Pound(rate, ground, before, frames);
            EXPECT_EQ(m_iGround, ground);
            if (before < 0.25f)
            {
                // The rise in sub-steps h of at most 1/60 s falls short of the height by v h / 2.
                const f32 h = std::min(1.0f / rate, 1.0f / 60.0f);
                EXPECT_NEAR(top, 3.02f - std::sqrt(2.0f * 38.0f * 3.0f) * h * 0.5f, 0.02f);
            }
            else
                EXPECT_LT(top, 0.1f);
            m_pEntity.reset();
        }
        m_oSplash.m_oBounceEnabledValuePicker.m_oDefault.SetBool(false);
    }
}

// During a bounce the fly state cuts in whatever the mask, and the pound may start again; a dive
// that finds no ground ends after 2 s.
TEST_F(TkSplashJumpTest, BouncesMayBeCutAndDivesEnd)
{
    m_oSplash.m_oBounceEnabledValuePicker.m_oDefault.SetBool(true);
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        Lifted(rate, qCVec3(0.0f, 4.0f, 0.0f));
        KeyFrame(true);
        const auto* fly = Get<qCEntityCpntEnhancedState>("fly");
        Splash()->SetAllowedMask(0);
        EXPECT_FALSE(Splash()->CanTransitionTo(fly));
        EXPECT_FALSE(Splash()->CanReenter());
        for (int i = 0; i < 1000 && !Splash()->IsBouncing(); ++i)
            PoundFrame(Phys()->HasGroundContact());
        ASSERT_TRUE(Splash()->IsBouncing());
        EXPECT_TRUE(Mark("bounce")->IsActive());
        EXPECT_TRUE(Splash()->CanTransitionTo(fly));
        EXPECT_TRUE(Splash()->CanReenter());
        m_pEntity.reset();

        // An impact lasting 0.5 s ends during the bounce (0.4 s up, then a 2 s hold at the apex).
        m_oSplash.m_fImpactDuration = 0.5f;
        m_oSplash.m_oBounceApexHoldValuePicker.m_oDefault.SetFloat(2.0f);
        Lifted(rate, qCVec3(0.0f, 4.0f, 0.0f));
        KeyFrame(true);
        for (int i = 0; i < 1000 && !Splash()->IsBouncing(); ++i)
            PoundFrame(Phys()->HasGroundContact());
        ASSERT_TRUE(Splash()->IsBouncing());
        EXPECT_TRUE(Mark("impact")->IsActive());
        for (int i = 0; i < int(std::ceil(0.8f * rate)); ++i)
            PoundFrame(false);
        EXPECT_TRUE(Splash()->IsBouncing());
        EXPECT_FALSE(Mark("impact")->IsActive());
        m_pEntity.reset();
        m_oSplash.m_fImpactDuration = 0.2f;
        m_oSplash.m_oBounceApexHoldValuePicker.m_oDefault.SetFloat(0.1f);

        Lifted(rate, qCVec3(100.0f, 50.0f, 0.0f));
        KeyFrame(true);
        ASSERT_TRUE(Splash()->IsActive());
        f32 t = 0.0f;
        while (Splash()->IsActive() && t < 5.0f)
        {
            KeyFrame(false);
            t += m_fDt;
        }
        EXPECT_NEAR(t, 2.2f, 3.5f / rate);
        m_pEntity.reset();
    }
}
} // namespace

// With cheats allowed and the controller's infinite flight on, a glide neither drains nor sinks
// more than a step of its gravity, and the flight count no longer limits glides.
TEST_F(TkFlyTest, InfiniteFlightGlidesWithoutDrainOrLimit)
{
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        m_oFly.m_oMaxFlightsValuePicker.m_oDefault.SetInt(1);
        Lifted(rate, 12.0f);
        auto* controller = Get<qCTkEntityCpntCharacterController>("ctrl");
        controller->SetCheatsAllowed(true);
        controller->RunCheat(qCTkEntityCpntCharacterController::Cheat_InfiniteFlight);
        ASSERT_TRUE(controller->IsInfiniteFlight());
        const f32 height = m_pEntity->GetPosition().m_fY;
        EXPECT_GE(Glide(1.0f), 1.0f - 1.5f / rate);
        EXPECT_NEAR(Energy()->GetTankAmount(), 140.0f, 1e-3f) << "only the charge is paid";
        // Each step starts again from rest: one step of gravity, never the floor speed.
        EXPECT_NEAR(Fly()->GetVerticalSpeed(), m_oFly.m_fGlideGravity / rate, 1e-4f);
        EXPECT_NEAR(m_pEntity->GetPosition().m_fY, height, 2.0f * std::fabs(m_oFly.m_fGlideGravity) / rate);
        KeyFrame(false);
        KeyFrame(true);
        EXPECT_TRUE(Fly()->IsActive()) << "a second glide in the air";
        m_pEntity.reset();
    }
}

namespace
{
// The scene's player: a controller on the tested entity, in the scene's player slot, with a
// companion on an entity of its own at an offset from it.
struct CTkPlayerWithCompanion
{
    CTkPlayerWithCompanion(qCGameScene& scene, CTkPlayerHost& host, qCEntity& player, const qCVec3& offset)
        : m_pScene(&scene)
    {
        TkName(m_oBug, "bug");
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oBug);
        m_pCompanion = std::make_unique<qCEntity>(&scene);
        m_pCompanion->SetSceneHost(&host);
        m_pCompanion->Build(list);
        m_pCompanion->EnterScene();
        m_pCompanion->SetPosition(player.GetPosition() + offset, "test");
        m_oController.Init(&player);
        qSTkSceneSlots::SetPlayer(&scene, &m_oController);
        m_oController.SetCompanion(m_pCompanion.get(), Bug());
    }
    ~CTkPlayerWithCompanion()
    {
        m_oController.SetCompanion(nullptr, nullptr);
        qSTkSceneSlots::ClearPlayer(m_pScene, &m_oController);
    }
    qCTkEntityCpntLadybugController* Bug() const
    {
        return static_cast<qCTkEntityCpntLadybugController*>(m_pCompanion->FindCpnt(qCTkEntityCpntLadybugController::s_pMetaClass));
    }

    qCGameScene* m_pScene;
    qCTkEntityCpntLadybugControllerSettings m_oBug;
    std::unique_ptr<qCEntity> m_pCompanion;
    qCTkEntityCpntCharacterController m_oController;
};
} // namespace

// Past the companion's sprint attach delay at full speed the companion stays attached, until the
// sprint slows down.
TEST_F(TkSprintTest, ALongRunAtFullSpeedKeepsTheCompanionAttachedUntilItSlows)
{
    Begin(60.0f);
    auto player = std::make_unique<CTkPlayerWithCompanion>(m_oScene, m_oHost, *m_pEntity, qCVec3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Press());
    f32 full = -1.0f, attached = -1.0f, released = -1.0f;
    for (int i = 0; i < 1000 && Sprint()->IsActive(); ++i)
    {
        SprintFrame(true);
        const f32 t = f32(i + 1) * m_fDt;
        if (full < 0.0f && Sprint()->GetSprintPhase() == qCTkEntityCpntEnhancedStateSprint::Phase_FullSpeed)
            full = t;
        if (attached < 0.0f && player->Bug()->m_bStayAttached)
            attached = t;
        if (attached >= 0.0f && released < 0.0f && !player->Bug()->m_bStayAttached)
            released = t;
    }
    ASSERT_GE(full, 0.0f);
    EXPECT_NEAR(attached - full, 0.4f, 2.5f * m_fDt);
    EXPECT_NEAR(released - full, 1.0f, 2.5f * m_fDt); // the full-speed second held, then the slow-down
    EXPECT_FALSE(player->Bug()->m_bStayAttached);
    player.reset();
    m_pEntity.reset();
}

// A bump with the companion within its bump attach radius keeps it attached while the bump lasts;
// one farther away leaves it free.
TEST_F(TkBumpTest, ABumpKeepsACompanionCloseByAttachedWhileItLasts)
{
    for (const auto& [distance, kept] : {std::pair{4.0f, true}, std::pair{6.0f, false}})
    {
        SCOPED_TRACE(distance);
        m_oBump.m_oOriginValue.m_oDefault.SetVec3(0.0f, 0.0f, 0.0f);
        Start(qCVec3(0.0f, 0.0f, 0.0f), 60.0f);
        Run(1.1f);
        auto player = std::make_unique<CTkPlayerWithCompanion>(m_oScene, m_oHost, *m_pEntity, qCVec3(distance, 0.0f, 0.0f));
        Mark("go")->Activate();
        KeyFrame(false);
        Mark("go")->Deactivate();
        ASSERT_TRUE(Bump()->IsActive());
        EXPECT_EQ(player->Bug()->m_bStayAttached, kept);
        for (int i = 0; i < 1000 && !Mark("left")->IsActive(); ++i)
            KeyFrame(false);
        ASSERT_TRUE(Mark("left")->IsActive());
        EXPECT_FALSE(player->Bug()->m_bStayAttached);
        player.reset();
        m_pEntity.reset();
    }
}
