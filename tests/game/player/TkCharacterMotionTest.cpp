// The player's motion: the character physic's settings in every stored layout, its sweep through a
// Bullet world (floor, step, wall, box edges), and the jump state on the enhanced state machine at
// 30, 60 and 144 frames per second (heights, coyote time, kept presses), the fall and its
// landings, the thrown flight to a target and the chained spin bumps.
#include "TkMotionTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/level_mechanics/TkBumpers.h"
#include "game/player/TkInteractors.h"
#include "game/player/states/TkAutoBumpState.h"
#include "game/player/states/TkFallState.h"
#include "game/player/states/TkJumpState.h"
#include "game/player/states/TkSpinBumpState.h"
#include "game_framework/GameProbe.h"
#include "game_framework/InputKeyAction.h"
#include "game/core/TkGameScene.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkProgressionContexts.h"
#include "render/ImRenderer.h"

#include <algorithm>
#include <cmath>

namespace
{
// Settings whose every field differs from its default.
void FillPhysicSettings(PhysicSettings& s)
{
    s.m_eMode = qETkCharacterPhysicMode::Sweep;
    s.m_oPhysicFilter = qCPhysicFilter(-1, 6, 9);
    s.m_fGravity = -20.0f;
    s.m_fMaxFallSpeed = -30.0f;
    s.m_fStepHeight = 0.3f;
    s.m_fStepDownDistance = 0.2f;
    s.m_fGroundDetectionDistance = 50.0f;
    s.m_fProbeHeight = 1.2f;
    s.m_fMaxSlopeAngle = 0.9f;
    s.m_fMaxGroundSlopeAngle = 1.2f;
    s.m_fStepProbeDecrement = 0.3f;
    s.m_fStepProbeDistance = 0.8f;
    s.m_fEdgeProbeMinHeight = 0.05f;
    s.m_fCeilingFlatAngle = 0.4f;
    s.m_fCeilingSlideAngle = 0.7f;
    s.m_bBlockOnSteepGround = false;
    TkPick(s.m_oCollisionVolumePicker, "body");
}

// Each field comes back when the layout stores it, else keeps its default (a step height of 1.0
// before 9, a decrement of 0.4 at exactly 22); the mode of 8 to 11 is a no-collision flag.
TEST(TkCharacterPhysicSettings, EveryStoredLayoutReadsBack)
{
    EnsureMetaStarted();
    const PhysicSettings d;
    for (u32 minor = 0; minor <= PhysicSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        PhysicSettings written;
        FillPhysicSettings(written);
        if (minor >= 8 && minor <= 11)
            written.m_eMode = qETkCharacterPhysicMode::None;
        std::string text;
        {
            const qIMetaClass* classes[] = {PhysicSettings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        PhysicSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        const auto from = [minor](u32 v) { return minor >= v; };
        EXPECT_EQ(read.m_fGravity, from(1) ? -20.0f : -9.81f);
        EXPECT_EQ(read.m_fMaxFallSpeed, from(1) ? -30.0f : -54.17f);
        EXPECT_EQ(read.m_oPhysicFilter.m_uMask, from(2) ? 9u : 0u);
        EXPECT_EQ(read.m_oCollisionVolumePicker.m_oMainId.GetId(),
                  from(7) ? qCHashId("body"_qs).GetId() : d.m_oCollisionVolumePicker.m_oMainId.GetId());
        EXPECT_EQ(read.m_fStepHeight, from(9) ? 0.3f : 1.0f);
        EXPECT_EQ(read.m_fStepDownDistance, from(9) ? 0.2f : d.m_fStepDownDistance);
        EXPECT_EQ(read.m_eMode, from(12) || from(8) ? written.m_eMode : d.m_eMode);
        EXPECT_EQ(read.m_fMaxGroundSlopeAngle, from(15) ? 1.2f : d.m_fMaxGroundSlopeAngle);
        EXPECT_EQ(read.m_fProbeHeight, from(16) ? 1.2f : d.m_fProbeHeight);
        EXPECT_EQ(read.m_fGroundDetectionDistance, from(17) ? 50.0f : d.m_fGroundDetectionDistance);
        EXPECT_EQ(read.m_fEdgeProbeMinHeight, from(18) ? 0.05f : d.m_fEdgeProbeMinHeight);
        EXPECT_EQ(read.m_fMaxSlopeAngle, from(19) ? 0.9f : d.m_fMaxSlopeAngle);
        EXPECT_EQ(read.m_fStepProbeDistance, from(21) ? 0.8f : d.m_fStepProbeDistance);
        EXPECT_EQ(read.m_fStepProbeDecrement, from(22) && minor != 22 ? 0.3f : 0.4f);
        EXPECT_EQ(read.m_fCeilingFlatAngle, from(24) ? 0.4f : d.m_fCeilingFlatAngle);
        EXPECT_EQ(read.m_fCeilingSlideAngle, from(25) ? 0.7f : d.m_fCeilingSlideAngle);
        EXPECT_EQ(read.m_bBlockOnSteepGround, from(26) ? false : true);
    }
}

// A move under a ceiling that is not flat (slide angle 50 degrees): rising under one steeper than
// the slide angle, the rise turns along its plane with its length and the level part goes on;
// otherwise the move loses its whole part along the normal, away from the ceiling too.
TEST(TkCharacterSweep, AMoveUnderACeilingFollowsItsPlane)
{
    const f32 slideAngle = PhysicSettings().m_fCeilingSlideAngle;
    EXPECT_FLOAT_EQ(slideAngle, 0.8726646f);
    const struct
    {
        qCVec3 m_v3Normal, m_v3Move, m_v3Expected;
    } kCases[] = {
        {{0.0f, -0.5f, 0.8660254f}, {1.0f, 1.0f, 0.0f}, {1.0f, 0.8660254f, 0.5f}},      // 60 degrees: slides up
        {{0.0f, -0.7071068f, 0.7071068f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.5f}},     // 45 degrees: into it
        {{0.0f, -0.7071068f, 0.7071068f}, {0.0f, -1.0f, 0.0f}, {0.0f, -0.5f, -0.5f}},  // away from it
        {{0.0f, -0.5f, 0.8660254f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.4330127f, 0.25f}},    // level: no rise
    };
    for (const auto& c : kCases)
    {
        const qCVec3 got = Physic::ProjectMoveOnCeiling(c.m_v3Move, c.m_v3Normal, slideAngle);
        EXPECT_NEAR(got.m_fX, c.m_v3Expected.m_fX, 1e-5f) << &c - kCases;
        EXPECT_NEAR(got.m_fY, c.m_v3Expected.m_fY, 1e-5f) << &c - kCases;
        EXPECT_NEAR(got.m_fZ, c.m_v3Expected.m_fZ, 1e-5f) << &c - kCases;
    }
}

TEST(TkCharacterPhysicSettings, TheFormerClassNameAndACutFile)
{
    EnsureMetaStarted();
    PhysicSettings written;
    FillPhysicSettings(written);
    std::string text = SaveToText(written);
    ASSERT_EQ(ReplaceAllOf(text, "qCTkEntityCpntCharacterPhysicSettings", "qCEntityCpntCharacterPhysicSettings"), 1)
        << text;
    PhysicSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_fStepProbeDistance, 0.8f);
    EXPECT_FALSE(read.m_bBlockOnSteepGround);
    // A near miss of the former name is not taken for it.
    ASSERT_EQ(ReplaceAllOf(text, "qCEntityCpntCharacterPhysicSettings", "qCEntityCpntCharacterPhysicSetting"), 1);
    PhysicSettings other;
    EXPECT_FALSE(LoadFromText(text, other));
    PhysicSettings cut;
    EXPECT_FALSE(LoadFromText(SaveToText(written).substr(0, SaveToText(written).find("f|=0.8")), cut));
}



// Walking along +x: onto a 0.25 step at x = 2 (climbed, the stepped-up flag set), then into a
// wall at x = 6 (stopped in front of it, the wall recorded); standing, the character neither sinks
// nor drifts.
TEST_F(TkCharacterMotionTest, WalksUpAStepAndStopsAtAWallAtEveryFrameRate)
{
    Box({2, 0.125f, 20}, At(4, 0.125f, 0));
    Box({1, 1.5f, 20}, At(7, 1.5f, 0));
    Add(m_oVolume);
    Add(m_oPhysic);
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        BuildAt(qCVec3(0.0f, 0.1f, 0.0f));
        const f32 dt = 1.0f / rate;
        for (int i = 0; i < int(rate); ++i)
            Frame(dt);
        EXPECT_TRUE(Phys()->GetGround().m_bFound);
        EXPECT_NEAR(Bottom(), 0.02f, 0.01f);
        bool stepped = false;
        f32 onStep = 0.0f;
        for (int i = 0; i < int(4.0f * rate); ++i)
        {
            Frame(dt, qCVec3(2.0f, 0.0f, 0.0f));
            stepped = stepped || Phys()->GetGround().m_abFlags[1];
            if (m_pEntity->GetPosition().m_fX > 3.0f && m_pEntity->GetPosition().m_fX < 4.5f)
                onStep = Bottom();
            EXPECT_GT(Bottom(), -0.01f) << i;
        }
        EXPECT_TRUE(stepped);
        EXPECT_NEAR(onStep, 0.27f, 0.02f);
        EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 6.0f - 0.3f, 0.02f);
        EXPECT_TRUE(Phys()->GetWall().m_bFound);
        EXPECT_NEAR(Phys()->GetWall().m_v3Direction.m_fX, -1.0f, 1e-3f);
        // Against the wall at an angle: it slides along it.
        const f32 z = m_pEntity->GetPosition().m_fZ;
        for (int i = 0; i < int(rate); ++i)
            Frame(dt, qCVec3(2.0f, 0.0f, 1.0f));
        EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 6.0f - 0.3f, 0.02f);
        EXPECT_GT(m_pEntity->GetPosition().m_fZ, z + 0.5f);
        m_pEntity.reset();
    }
}

// Dropped onto a box's edge from a hundred starts around it, the character never ends inside it:
// it rests on top or beside it.
TEST_F(TkCharacterMotionTest, ADropOntoABoxEdgeNeverEndsInsideIt)
{
    Box({0.5f, 0.5f, 0.5f}, At(0, 0.5f, 0));
    Add(m_oVolume);
    Add(m_oPhysic);
    for (int i = 0; i < 100; ++i)
    {
        const f32 angle = 6.2831853f * f32(i) / 100.0f;
        const f32 reach = 0.5f + 0.3f * f32(i % 7) / 6.0f;
        const f32 x = std::cos(angle) * reach, z = std::sin(angle) * reach;
        SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
        BuildAt(qCVec3(x, 2.2f + 0.01f * f32(i % 5), z));
        for (int f = 0; f < 120; ++f)
            Frame(1.0f / 60.0f);
        const qCVec3 p = m_pEntity->GetPosition();
        const f32 outside = std::max(std::fabs(p.m_fX), std::fabs(p.m_fZ)) - 0.5f;
        EXPECT_TRUE(Bottom() > 0.99f || outside > 0.29f || (Bottom() > -0.01f && outside > 0.0f))
            << "at " << p.m_fX << " " << p.m_fY << " " << p.m_fZ;
        m_pEntity.reset();
    }
}

// The centres of the lines drawn.
class CLineRecorder : public qCImRenderer
{
public:
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams&) override { m_vLines.push_back((a + b) * 0.5f); }
    std::vector<qCVec3> m_vLines;
};

// The jump on a machine with the controller, in the ray mode on the same floor, the "Player Jump"
// action pressed by hand.
class TkJumpTest : public TkCharacterMotionTest
{
protected:
    void SetUp() override
    {
        TkCharacterMotionTest::SetUp();
        m_oPhysic.m_eMode = qETkCharacterPhysicMode::Ray;
        TkName(m_oJump, "jump");
        TkName(m_oMain, "main");
        TkName(m_oController, "ctrl");
        TkPick(m_oJump.m_oCharacterPhysicPicker, "physic");
        m_oMain.m_vStates.Append(qCEntityCpntPicker());
        TkPick(m_oMain.m_vStates[0], "jump");
        TkPick(m_oController.m_oMainStateMachinePicker, "main");
        TkPick(m_oController.m_oCharacterPhysicPicker, "physic");
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oPhysic, &m_oJump, &m_oMain,
                                                                                    &m_oController})
            Add(*s);
    }
    void Start(const qCVec3& at = qCVec3(0.0f, 0.0f, 0.0f))
    {
        m_oHost.m_fSceneTime = 0.0f;
        BuildAt(at);
        Jump()->SetJumpAction(&m_oKey);
        m_oKey.ResetState();
        m_fTop = m_pEntity->GetPosition().m_fY;
        m_iEntered = 0;
    }
    qCTkEntityCpntEnhancedStateJump* Jump() const { return Get<qCTkEntityCpntEnhancedStateJump>("jump"); }
    // One frame with the key held or not.
    void Frame(f32 dt, bool held, const qCVec3& velocity = qCVec3(0.0f, 0.0f, 0.0f))
    {
        if (held)
            m_oKey.RequestSimulatedPress();
        qSTime time;
        time.m_fTotal = m_oHost.m_fSceneTime + dt;
        time.m_fElapsed = dt;
        m_oKey.Update(time);
        const bool was = Jump()->IsActive();
        TkCharacterMotionTest::Frame(dt, velocity);
        m_iEntered += !was && Jump()->IsActive();
        m_fTop = std::max(m_fTop, m_pEntity->GetPosition().m_fY);
    }
    void Run(f32 dt, f32 seconds, bool held, const qCVec3& velocity = qCVec3(0.0f, 0.0f, 0.0f))
    {
        for (int i = 0; i < int(std::lround(seconds / dt)); ++i)
            Frame(dt, held, velocity);
    }

    qCTkEntityCpntEnhancedStateJumpSettings m_oJump;
    qCEntityCpntEnhancedStateMachineSettings m_oMain;
    qCTkEntityCpntCharacterControllerSettings m_oController;
    qCInputKeyAction m_oKey;
    f32 m_fTop = 0.0f;
    int m_iEntered = 0;
};

// A tap rises a little under 2.0 m, a hold of the full hold time about 2.2 m, and a progressive
// hold through the rise about 2.5 m, whatever the frame rate; the state then ends and gravity
// brings the character back to the floor.
TEST_F(TkJumpTest, HeightsOfATapAHoldAndAProgressiveHold)
{
    const struct
    {
        const char* m_pName;
        bool m_bProgressive;
        f32 m_fHold;
        f32 m_fLow, m_fHigh;
    } kCases[] = {
        {"tap", false, 0.0f, 1.88f, 2.0f},
        {"hold", false, 0.6f, 2.1f, 2.35f},
        {"progressive", true, 0.8f, 2.38f, 2.5f},
    };
    for (const auto& c : kCases)
        for (f32 rate : kRates)
        {
            SCOPED_TRACE(std::string(c.m_pName) + " at " + std::to_string(rate));
            m_oJump.m_bProgressiveHighJump = c.m_bProgressive;
            Start();
            const f32 dt = 1.0f / rate;
            Run(dt, 0.5f, false);
            ASSERT_TRUE(Phys()->IsOnWalkableGround());
            const f32 floor = m_pEntity->GetPosition().m_fY;
            Frame(dt, true);
            ASSERT_TRUE(Jump()->IsActive());
            Run(dt, c.m_fHold, true);
            Run(dt, 2.5f, false);
            EXPECT_GT(m_fTop - floor, c.m_fLow);
            EXPECT_LT(m_fTop - floor, c.m_fHigh);
            EXPECT_FALSE(Jump()->IsActive());
            EXPECT_TRUE(Phys()->GetSwitch(Physic::Switch_Gravity));
            EXPECT_NEAR(m_pEntity->GetPosition().m_fY, floor, 0.01f);
            EXPECT_EQ(m_iEntered, 1);
            m_pEntity.reset();
        }
}

// Without gravity a jump has no launch speed: it holds its apex where it stands, then ends.
TEST_F(TkJumpTest, AJumpWithoutGravityDoesNotRise)
{
    m_oJump.m_fGravity = 0.0f;
    Start();
    const f32 dt = 1.0f / 60.0f;
    Run(dt, 0.5f, false);
    ASSERT_TRUE(Phys()->IsOnWalkableGround());
    const f32 floor = m_pEntity->GetPosition().m_fY;
    Frame(dt, true);
    ASSERT_TRUE(Jump()->IsActive());
    Run(dt, 1.0f, false);
    EXPECT_LT(m_fTop - floor, 0.01f);
    EXPECT_FALSE(Jump()->IsActive());
    EXPECT_EQ(m_iEntered, 1);
    m_pEntity.reset();
}

// Walking off the floor's edge at x = 20: a press within the coyote time still jumps, a later one
// does not.
TEST_F(TkJumpTest, CoyoteTimeAfterLeavingTheEdge)
{
    for (f32 rate : kRates)
        for (f32 delay : {0.2f, 0.5f})
        {
            SCOPED_TRACE(std::to_string(rate) + " fps, pressed " + std::to_string(delay) + " s off the edge");
            Start(qCVec3(19.0f, 0.0f, 0.0f));
            const f32 dt = 1.0f / rate;
            Run(dt, 0.2f, false);
            while (Phys()->GetGround().m_bFound)
                Frame(dt, false, qCVec3(4.0f, 0.0f, 0.0f));
            Run(dt, delay, false);
            Frame(dt, true);
            EXPECT_EQ(Jump()->IsActive(), delay < m_oJump.m_fCoyoteTime);
            m_pEntity.reset();
        }
}

// Falling from 3 m, a press 0.3 s before landing starts the jump on landing only when presses are
// kept, and a kept press serves once.
TEST_F(TkJumpTest, AKeptPressJumpsOnLandingOnce)
{
    for (f32 rate : kRates)
        for (bool buffer : {false, true})
        {
            SCOPED_TRACE(std::to_string(rate) + (buffer ? " fps, kept" : " fps, not kept"));
            m_oJump.m_bBufferPress = buffer;
            const f32 dt = 1.0f / rate;
            // A first fall finds the landing time.
            Start(qCVec3(0.0f, 3.0f, 0.0f));
            int landing = 0;
            while (!Phys()->GetGround().m_bFound && landing < 1000)
            {
                Frame(dt, false);
                ++landing;
            }
            m_pEntity.reset();
            Start(qCVec3(0.0f, 3.0f, 0.0f));
            const int press = landing - int(std::lround(0.3f / dt));
            for (int i = 0; i < press; ++i)
                Frame(dt, false);
            Frame(dt, true);
            EXPECT_FALSE(Jump()->IsActive());
            Run(dt, 0.45f, false);
            EXPECT_EQ(m_iEntered, buffer ? 1 : 0);
            Run(dt, 3.0f, false);
            EXPECT_EQ(m_iEntered, buffer ? 1 : 0);
            EXPECT_TRUE(Phys()->GetGround().m_bFound);
            m_pEntity.reset();
        }
}

// The fall alone on a machine, in the ray mode on the same floor; landing components are marks.
class TkFallTest : public TkCharacterMotionTest
{
protected:
    void SetUp() override
    {
        TkCharacterMotionTest::SetUp();
        m_oPhysic.m_eMode = qETkCharacterPhysicMode::Ray;
        TkName(m_oFall, "fall");
        TkName(m_oMain, "main");
        TkPick(m_oFall.m_oCharacterPhysicPicker, "physic");
        const char* marks[] = {"hard", "land", "big"};
        qCEntityCpntPicker* pickers[] = {&m_oFall.m_oHardLandingCpntPicker, &m_oFall.m_oLandingCpntPicker,
                                         &m_oFall.m_oBigLandingCpntPicker};
        for (int i = 0; i < 3; ++i)
        {
            TkName(m_aoMarks[i], marks[i]);
            TkPick(*pickers[i], marks[i]);
        }
        m_oMain.m_vStates.Append(qCEntityCpntPicker());
        TkPick(m_oMain.m_vStates[0], "fall");
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{
                 &m_oPhysic, &m_oFall, &m_oMain, &m_aoMarks[0], &m_aoMarks[1], &m_aoMarks[2]})
            Add(*s);
    }
    qCTkEntityCpntEnhancedStateFall* Fall() const { return Get<qCTkEntityCpntEnhancedStateFall>("fall"); }
    bool Mark(const char* name) const { return Get<CTkMarkCpnt>(name)->IsActive(); }
    void Start(f32 height)
    {
        m_oHost.m_fSceneTime = 0.0f;
        BuildAt(qCVec3(0.0f, height, 0.0f));
        for (const char* name : {"hard", "land", "big"})
            Get<CTkMarkCpnt>(name)->Deactivate();
    }
    // Dropped from height at rate: the time the state stays on after the first grounded frame, or
    // -1 when it never lands.
    f32 Drop(f32 height, f32 rate)
    {
        Start(height);
        const f32 dt = 1.0f / rate;
        int f = 0;
        while (!Phys()->GetGround().m_bFound && f++ < 1000)
            Frame(dt);
        if (f >= 1000)
            return -1.0f;
        f32 on = 0.0f;
        while (Fall()->IsActive() && on < 5.0f)
        {
            Frame(dt);
            on += dt;
        }
        return on;
    }

    qCTkEntityCpntEnhancedStateFallSettings m_oFall;
    qCEntityCpntEnhancedStateMachineSettings m_oMain;
    CTkMarkCpntSettings m_aoMarks[3];
};

// A short drop lands without a component; a 2 m drop lands with the ordinary and big landings for
// the whole landing time unless a move input cuts it; a 4 m drop lands hard for its fixed time.
TEST_F(TkFallTest, DropsOfThreeHeightsLandAsTheyShould)
{
    const struct
    {
        f32 m_fHeight;
        bool m_bHard, m_bMoving;
        f32 m_fLanding;
        bool m_bHardMark, m_bLandMark, m_bBigMark;
    } kCases[] = {
        {0.5f, true, false, 0.0f, false, false, false}, {2.0f, false, false, 1.6f, false, true, true},
        {2.0f, false, true, 0.0f, false, true, true},   {4.0f, true, false, 0.5f, true, false, false},
        {4.0f, false, false, 1.6f, false, true, true},
    };
    for (const auto& c : kCases)
        for (f32 rate : kRates)
        {
            SCOPED_TRACE(std::to_string(c.m_fHeight) + " m, hard " + std::to_string(c.m_bHard) + ", moving " +
                         std::to_string(c.m_bMoving) + " at " + std::to_string(rate));
            m_oFall.m_bHardLanding = c.m_bHard;
            m_oFall.m_oMoveInputValuePicker.m_oDefault.SetVec3(c.m_bMoving ? 0.5f : 0.0f, 0.0f, 0.0f);
            const f32 on = Drop(c.m_fHeight, rate);
            EXPECT_GE(on, c.m_fLanding);
            EXPECT_LE(on, c.m_fLanding + 2.5f / rate);
            EXPECT_EQ(Mark("hard"), c.m_bHardMark);
            EXPECT_EQ(Mark("land"), c.m_bLandMark);
            EXPECT_EQ(Mark("big"), c.m_bBigMark);
            EXPECT_FALSE(Fall()->IsHardLandingInProgress());
            m_pEntity.reset();
        }
}

// During a hard landing no state may cut in before its least time, and the state at index 0 never.
TEST_F(TkFallTest, AHardLandingHoldsOffInterruptions)
{
    m_oFall.m_bHardLanding = true;
    qCTkEntityCpntEnhancedStateFallSettings other;
    TkName(other, "other");
    other.m_iFlagIndex = 1;
    Add(other);
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        Start(4.0f);
        Fall()->SetAllowedMask(~0u);
        const auto* second = Get<qCEntityCpntEnhancedState>("other");
        const f32 dt = 1.0f / rate;
        while (!Phys()->GetGround().m_bFound)
        {
            Frame(dt);
            EXPECT_TRUE(Fall()->CanTransitionTo(second));
        }
        Frame(dt);
        ASSERT_TRUE(Fall()->IsHardLandingInProgress());
        EXPECT_TRUE(Fall()->m_bHardLandingStarted);
        while (Fall()->IsHardLandingInProgress())
        {
            EXPECT_EQ(Fall()->CanTransitionTo(second), Fall()->GetLandingTimer() >= 0.2f);
            EXPECT_FALSE(Fall()->CanTransitionTo(Fall()));
            Frame(dt);
        }
        m_pEntity.reset();
    }
}

// Thrown up from 1.5 m to above 4 m, the fall is measured from the highest point: a hard landing.
TEST_F(TkFallTest, TheFallIsMeasuredFromTheHighestPoint)
{
    m_oFall.m_bHardLanding = true;
    Start(1.5f);
    Frame(1.0f / 60.0f);
    ASSERT_TRUE(Fall()->IsActive());
    Phys()->SetVerticalSpeedNonNegative(9.0f);
    while (!Phys()->GetGround().m_bFound)
        Frame(1.0f / 60.0f);
    Frame(1.0f / 60.0f);
    EXPECT_GT(Fall()->GetHighestHeight(), 3.6f);
    EXPECT_TRUE(Mark("hard"));
    EXPECT_FALSE(Mark("land"));
    m_pEntity.reset();
}

// The throw alone on a machine whose only state it is, entered at once (and again after each
// throw); the target is the picker's default, and leaving switches a mark on.
class TkAutoBumpTest : public TkCharacterMotionTest
{
protected:
    void SetUp() override
    {
        TkCharacterMotionTest::SetUp();
        m_oPhysic.m_eMode = qETkCharacterPhysicMode::Ray;
        TkName(m_oBump, "bump");
        TkName(m_oMain, "main");
        TkPick(m_oBump.m_oCharacterPhysicPicker, "physic");
        m_oMain.m_vStates.Append(qCEntityCpntPicker());
        TkPick(m_oMain.m_vStates[0], "bump");
        TkName(m_oLeft, "left");
        TkPick(*m_oBump.m_avLists[4].AppendDefault(), "left");
        for (qIEntityCpntSettings* s :
             std::initializer_list<qIEntityCpntSettings*>{&m_oPhysic, &m_oBump, &m_oMain, &m_oLeft})
            Add(*s);
    }
    qCTkEntityCpntEnhancedStateAutoBump* Bump() const { return Get<qCTkEntityCpntEnhancedStateAutoBump>("bump"); }
    // Thrown from the floor at the origin at rate: the frames until the state ends, the highest
    // point reached on the way.
    int Throw(f32 rate)
    {
        m_oHost.m_fSceneTime = 0.0f;
        BuildAt(qCVec3(0.0f, 0.0f, 0.0f));
        Get<CTkMarkCpnt>("left")->Deactivate();
        m_fTop = 0.0f;
        int frames = 0;
        Frame(1.0f / rate);
        while (!Get<CTkMarkCpnt>("left")->IsActive() && frames < 1000)
        {
            Frame(1.0f / rate);
            m_fTop = std::max(m_fTop, m_pEntity->GetPosition().m_fY);
            ++frames;
        }
        return frames;
    }

    qCTkEntityCpntEnhancedStateAutoBumpSettings m_oBump;
    qCEntityCpntEnhancedStateMachineSettings m_oMain;
    CTkMarkCpntSettings m_oLeft;
    f32 m_fTop = 0.0f;
};

// Thrown 10 m ahead along the floor, the character arrives on the target at the flight time at
// every frame rate, over an arc as high as the gravity makes it (a gravity that does not pull
// is used as the least pull); a flight of no time ends where it stands.
TEST_F(TkAutoBumpTest, AThrowArrivesOnItsTargetAtTheFlightTime)
{
    const struct
    {
        f32 m_fDuration, m_fGravity, m_fApex;
    } kCases[] = {{1.0f, -20.0f, 2.5f}, {1.0f, 0.0f, 0.0125f}, {0.1f, -2.0f, 0.0025f}, {0.0f, -2.0f, 0.0f}};
    // At 2 frames a second too: one velocity step per update would stop halfway, at 5 m.
    for (const auto& c : kCases)
        for (f32 rate : {2.0f, kRates[0], kRates[1], kRates[2]})
        {
            SCOPED_TRACE(std::to_string(c.m_fDuration) + " s, " + std::to_string(c.m_fGravity) + " at " +
                         std::to_string(rate));
            m_oBump.m_fDuration = c.m_fDuration;
            m_oBump.m_fGravity = c.m_fGravity;
            m_oBump.m_oTargetValue.m_oDefault.SetVec3(c.m_fDuration > 0.0f ? 10.0f : 0.0f, 0.02f, 0.0f);
            const int frames = Throw(rate);
            EXPECT_EQ(frames, std::max(1, int(std::ceil(c.m_fDuration * rate - 1e-3f))));
            EXPECT_NEAR(m_pEntity->GetPosition().m_fX, c.m_fDuration > 0.0f ? 10.0f : 0.0f, 1e-3f);
            EXPECT_NEAR(m_fTop, 0.02f + c.m_fApex, 0.02f + c.m_fApex * 0.05f);
            EXPECT_NEAR(Bump()->GetAcceleration().m_fY, std::min(c.m_fGravity, -0.1f), 1e-6f);
            m_pEntity.reset();
        }
}

// A level's auto bumpable on the character, met by an interactor 10 m ahead: the throw's target is
// the interactor's position it publishes; while the throw flies, the character's bumpable counts
// as boosted, as the level mechanics see the auto bump.
TEST_F(TkAutoBumpTest, TheAutoBumpablesTargetIsReachedAndTheThrowBoostsTheBumpable)
{
    qCTkEntityCpntAutoBumpableSettings autoBumpable;
    TkName(autoBumpable, "auto");
    autoBumpable.m_fDelay = 0.0f;
    autoBumpable.m_oEnabledValue.m_oDefault.SetBool(true);
    qCTkEntityCpntBumpableSettings bumpable;
    TkName(bumpable, "bumpable");
    TkPick(bumpable.m_oAutoBumpStateCpnt, "bump");
    Add(autoBumpable);
    Add(bumpable);
    m_oBump.m_oTargetValue.SetSource("auto"_qs, i32(qCTkEntityCpntAutoBumpable::kTargetValueId));
    m_oBump.m_fDuration = 1.0f;
    m_oBump.m_fGravity = -20.0f;
    m_oHost.m_fSceneTime = 0.0f;
    BuildAt(qCVec3(0.0f, 0.0f, 0.0f));
    Get<CTkMarkCpnt>("left")->Deactivate();
    qCTkEntityCpntInteractorSettings thrower;
    TkName(thrower, "thrower");
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&thrower);
    std::unique_ptr<qCEntity> throwerEntity = MakeEntity(list);
    throwerEntity->SetPosition(qCVec3(10.0f, 0.02f, 0.0f), "test");
    auto* interactor = static_cast<qCTkEntityCpntInteractor*>(throwerEntity->FindCpnt(qCTkEntityCpntInteractor::s_pMetaClass));
    interactor->Activate();
    Get<qCTkEntityCpntAutoBumpable>("auto")->Activate();
    auto* boosted = Get<qCTkEntityCpntBumpable>("bumpable");
    boosted->Activate();
    ASSERT_FALSE(Bump()->IsActive());
    EXPECT_FALSE(boosted->IsBoosted());
    interactor->Interact(*Get<qCTkEntityCpntAutoBumpable>("auto"));
    Frame(1.0f / 60.0f);
    ASSERT_TRUE(Bump()->IsActive());
    EXPECT_TRUE(boosted->IsBoosted());
    int frames = 0;
    while (!Get<CTkMarkCpnt>("left")->IsActive() && frames++ < 200)
        Frame(1.0f / 60.0f);
    EXPECT_NEAR(f32(frames) / 60.0f, 1.0f, 1.5f / 60.0f);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 10.0f, 1e-3f);
    interactor->Deactivate();
    throwerEntity.reset();
    m_pEntity.reset();
}

TEST(TkAutoBumpStateSettings, ReadsBack)
{
    EnsureMetaStarted();
    qCTkEntityCpntEnhancedStateAutoBumpSettings written;
    written.m_fDuration = 0.8f;
    written.m_fGravity = -6.0f;
    written.m_oTargetValue.m_oDefault.SetVec3(1.0f, 2.0f, 3.0f);
    TkPick(written.m_oCharacterPhysicPicker, "physic");
    const std::string text = SaveToText(written);
    qCTkEntityCpntEnhancedStateAutoBumpSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_fDuration, 0.8f);
    EXPECT_EQ(read.m_fGravity, -6.0f);
    EXPECT_EQ(read.m_oTargetValue.m_oDefault.GetVec3().m_fY, 2.0f);
    EXPECT_EQ(read.m_oCharacterPhysicPicker.m_oMainId.GetId(), written.m_oCharacterPhysicPicker.m_oMainId.GetId());
    qCTkEntityCpntEnhancedStateAutoBumpSettings cut;
    EXPECT_FALSE(LoadFromText(text.substr(0, text.find("-6")), cut));
}

// Spin bumps on a machine whose only state they are, wanted while the "go" mark is on; the
// reference height is the floor's. Leaving switches the "left" mark on.
class TkSpinBumpTest : public TkCharacterMotionTest
{
protected:
    void SetUp() override
    {
        TkCharacterMotionTest::SetUp();
        m_oPhysic.m_eMode = qETkCharacterPhysicMode::Ray;
        TkName(m_oSpin, "spin");
        TkName(m_oMain, "main");
        TkName(m_oGo, "go");
        TkName(m_oLeft, "left");
        TkPick(m_oSpin.m_oCharacterPhysicPicker, "physic");
        m_oSpin.m_oEntryCondition.SetSource("go"_qs, i32(qIEntityCpnt::kActiveValueId));
        m_oSpin.m_oEntryCondition.m_oDefault.SetBool(false);
        TkPick(*m_oSpin.m_avLists[4].AppendDefault(), "left");
        TkPick(*m_oMain.m_vStates.AppendDefault(), "spin");
        for (qIEntityCpntSettings* s :
             std::initializer_list<qIEntityCpntSettings*>{&m_oPhysic, &m_oGo, &m_oLeft, &m_oSpin, &m_oMain})
            Add(*s);
    }
    qCTkEntityCpntEnhancedStateSpinBump* Spin() const { return Get<qCTkEntityCpntEnhancedStateSpinBump>("spin"); }
    CTkMarkCpnt* Mark(const char* name) const { return Get<CTkMarkCpnt>(name); }
    void Start(f32 rate)
    {
        m_oHost.m_fSceneTime = 0.0f;
        BuildAt(qCVec3(0.0f, 0.0f, 0.0f));
        Mark("go")->Deactivate();
        Mark("left")->Deactivate();
        m_fDt = 1.0f / rate;
        for (int i = 0; i < 10; ++i)
            Frame(m_fDt);
    }
    // One spin bump asked for and run to its end: the height where it ended (the highest on the
    // way in m_fHighest).
    f32 Bump()
    {
        Mark("go")->Activate();
        m_fHighest = m_pEntity->GetPosition().m_fY;
        for (int i = 0; i < 1000 && !Mark("left")->IsActive(); ++i)
        {
            Frame(m_fDt);
            m_fHighest = std::max(m_fHighest, m_pEntity->GetPosition().m_fY);
            Mark("go")->Deactivate();
        }
        EXPECT_TRUE(Mark("left")->IsActive());
        Mark("left")->Deactivate();
        return m_pEntity->GetPosition().m_fY;
    }

    qCTkEntityCpntEnhancedStateSpinBumpSettings m_oSpin;
    qCEntityCpntEnhancedStateMachineSettings m_oMain;
    CTkMarkCpntSettings m_oGo, m_oLeft;
    f32 m_fDt = 1.0f / 60.0f;
    f32 m_fHighest = 0.0f;
};

// Four spin bumps in a row without landing climb to 2, 4, 6 and again 6 m above the floor; after
// landing the next one climbs to 2 m again.
TEST_F(TkSpinBumpTest, ChainedSpinBumpsClimbHigherUntilTheGroundIsTouched)
{
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        Start(rate);
        for (f32 apex : {2.0f, 4.0f, 6.0f, 6.0f})
        {
            EXPECT_NEAR(Bump(), apex, 0.08f);
            EXPECT_TRUE(Phys()->GetSwitch(Physic::Switch_Gravity));
        }
        EXPECT_EQ(Spin()->GetChainCount(), 2u);
        for (int i = 0; i < int(4.0f * rate) && !Phys()->GetGround().m_bFound; ++i)
            Frame(m_fDt);
        for (int i = 0; i < 3; ++i)
            Frame(m_fDt);
        ASSERT_TRUE(Phys()->GetGround().m_bFound);
        EXPECT_NEAR(Bump(), 2.0f, 0.08f);
        EXPECT_EQ(Spin()->GetChainCount(), 1u);
        m_pEntity.reset();
    }
}

// The rise keeps to its parabola at any frame rate (launched at sqrt(2 x 9.81 x 1.98) m/s from
// 0.02 m up). At 2 frames a second the top comes between two frames: the highest frame shown is
// the one 0.5 s into the rise, 1.91 m up; the next one ends the rise and falls.
TEST_F(TkSpinBumpTest, ASpinBumpKeepsToItsParabolaAtAnyFrameRate)
{
    const struct
    {
        f32 rate;
        f32 highest;
    } cases[] = {{2.0f, 1.91f}, {10.0f, 2.0f}, {30.0f, 2.0f}, {60.0f, 2.0f}, {144.0f, 2.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        Start(c.rate);
        Bump();
        EXPECT_NEAR(m_fHighest, c.highest, 0.08f);
        m_pEntity.reset();
    }
}

// Without gravity a spin bump has no launch speed: it ends on its first update where it stands,
// the chain raised all the same.
TEST_F(TkSpinBumpTest, ASpinBumpWithoutGravityDoesNotRise)
{
    m_oSpin.m_fGravity = 0.0f;
    Start(60.0f);
    const f32 floor = m_pEntity->GetPosition().m_fY;
    EXPECT_NEAR(Bump(), floor, 0.01f);
    EXPECT_EQ(Spin()->GetChainCount(), 1u);
    m_pEntity.reset();
}

// Versions 0 and 1 carry a retired component and two retired floats; 0 has no reference value.
TEST(TkSpinBumpStateSettings, EveryStoredVersionReadsBack)
{
    EnsureMetaStarted();
    using Settings = qCTkEntityCpntEnhancedStateSpinBumpSettings;
    for (u32 minor = 0; minor <= Settings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        Settings written;
        written.m_fGravity = -20.0f;
        written.m_fFirstHeight = 1.0f;
        written.m_fSecondHeight = 3.0f;
        written.m_fThirdHeight = 5.0f;
        written.m_oReferenceValue.m_oDefault.SetVec3(0.0f, 7.0f, 0.0f);
        std::string text;
        {
            const qIMetaClass* classes[] = {Settings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_fGravity, -20.0f);
        EXPECT_EQ(read.m_fFirstHeight, 1.0f);
        EXPECT_EQ(read.m_fSecondHeight, 3.0f);
        EXPECT_EQ(read.m_fThirdHeight, 5.0f);
        EXPECT_EQ(read.m_oReferenceValue.m_oDefault.GetVec3().m_fY, minor >= 1 ? 7.0f : 0.0f);
    }
}

// Every field comes back from the versions that store it; version 6 keeps the least landing
// height's default and versions 1 to 5 read it from its former place.
TEST(TkFallStateSettings, EveryStoredVersionReadsBack)
{
    EnsureMetaStarted();
    using Settings = qCTkEntityCpntEnhancedStateFallSettings;
    const Settings d;
    for (u32 minor = 0; minor <= Settings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        Settings written;
        written.m_bHardLanding = true;
        written.m_fHardLandingHeight = 5.0f;
        written.m_fHardLandingDuration = 0.7f;
        written.m_fHardLandingMinInterruptTime = 0.3f;
        TkPick(written.m_oHardLandingCpntPicker, "hard");
        TkPick(written.m_oLandingCpntPicker, "land");
        written.m_fLandingDuration = 2.5f;
        written.m_fBigLandingHeight = 1.5f;
        TkPick(written.m_oBigLandingCpntPicker, "big");
        written.m_fLandingHeight = 0.75f;
        TkPick(written.m_oCharacterPhysicPicker, "physic");
        written.m_oMoveInputValuePicker.m_oDefault.SetVec3(1.0f, 2.0f, 3.0f);
        std::string text;
        {
            const qIMetaClass* classes[] = {Settings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        const auto from = [minor](u32 v) { return minor >= v; };
        const auto id = [](const qCEntityCpntPicker& p) { return p.m_oMainId.GetId(); };
        EXPECT_TRUE(read.m_bHardLanding);
        EXPECT_EQ(read.m_fHardLandingHeight, 5.0f);
        EXPECT_EQ(read.m_fHardLandingDuration, 0.7f);
        EXPECT_EQ(read.m_fHardLandingMinInterruptTime, 0.3f);
        EXPECT_EQ(id(read.m_oHardLandingCpntPicker), id(written.m_oHardLandingCpntPicker));
        EXPECT_EQ(id(read.m_oCharacterPhysicPicker), id(written.m_oCharacterPhysicPicker));
        EXPECT_EQ(id(read.m_oLandingCpntPicker), from(1) ? id(written.m_oLandingCpntPicker) : id(d.m_oLandingCpntPicker));
        EXPECT_EQ(read.m_fLandingDuration, from(4) ? 2.5f : d.m_fLandingDuration);
        EXPECT_EQ(read.m_oMoveInputValuePicker.m_oDefault.GetVec3().m_fZ, from(5) ? 3.0f : 0.0f);
        EXPECT_EQ(read.m_fBigLandingHeight, from(6) ? 1.5f : d.m_fBigLandingHeight);
        EXPECT_EQ(id(read.m_oBigLandingCpntPicker), from(6) ? id(written.m_oBigLandingCpntPicker) : id(d.m_oBigLandingCpntPicker));
        EXPECT_EQ(read.m_fLandingHeight, minor >= 1 && minor != 6 ? 0.75f : d.m_fLandingHeight);
    }
    // Data under the former class name reads as these settings.
    Settings written;
    written.m_fLandingHeight = 0.25f;
    std::string text = SaveToText(written);
    ASSERT_EQ(ReplaceAllOf(text, "qCTkEntityCpntEnhancedStateFallSettings", "qCEntityCpntEnhancedStateFallSettings"), 1);
    Settings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_fLandingHeight, 0.25f);
}

} // namespace

namespace
{
// The six named events switch their movement switch; any other name switches nothing. A teleport
// stops the motion and probes the ground again.
TEST_F(TkCharacterMotionTest, NamedEventsSwitchAndATeleportStopsTheMotion)
{
    Add(m_oVolume);
    Add(m_oPhysic);
    BuildAt(qCVec3(0.0f, 5.0f, 0.0f));
    const struct
    {
        const char* m_pName;
        Physic::ESwitch m_eSwitch;
        bool m_bOn;
    } kEvents[] = {
        {"CPNT_CHARACTER_PHYSIC_DEACTIVATE_GRAVITY", Physic::Switch_Gravity, false},
        {"CPNT_CHARACTER_PHYSIC_ACTIVATE_GRAVITY", Physic::Switch_Gravity, true},
        {"CPNT_CHARACTER_PHYSIC_DEACTIVATE_STEP_DOWN", Physic::Switch_StepDown, false},
        {"CPNT_CHARACTER_PHYSIC_ACTIVATE_STEP_DOWN", Physic::Switch_StepDown, true},
        {"CPNT_CHARACTER_PHYSIC_DEACTIVATE_MOVE_ALONG_SLOPE", Physic::Switch_MoveAlongSlope, false},
        {"CPNT_CHARACTER_PHYSIC_ACTIVATE_MOVE_ALONG_SLOPE", Physic::Switch_MoveAlongSlope, true},
        {"CPNT_CHARACTER_PHYSIC_DEACTIVATE_STEP_UP", Physic::Switch_StepUp, true},
        {"cpnt_character_physic_deactivate_gravity", Physic::Switch_Gravity, true},
    };
    for (const auto& e : kEvents)
    {
        SCOPED_TRACE(e.m_pName);
        m_pEntity->PostNamedEvent(qCGameNamedEvent(qCTStringRef<qChar>(e.m_pName)));
        EXPECT_EQ(Phys()->GetSwitch(e.m_eSwitch), e.m_bOn);
    }
    // Without gravity the character hangs where it is.
    m_pEntity->PostNamedEvent(qCGameNamedEvent("CPNT_CHARACTER_PHYSIC_DEACTIVATE_GRAVITY"_qs));
    const f32 y = m_pEntity->GetPosition().m_fY;
    for (int i = 0; i < 30; ++i)
        Frame(1.0f / 60.0f);
    EXPECT_EQ(Phys()->GetVerticalSpeed(), 0.0f);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fY, y, 1e-4f);
    m_pEntity->PostNamedEvent(qCGameNamedEvent("CPNT_CHARACTER_PHYSIC_ACTIVATE_GRAVITY"_qs));
    for (int i = 0; i < 30; ++i)
        Frame(1.0f / 60.0f);
    ASSERT_LT(Phys()->GetVerticalSpeed(), -3.0f);
    m_oHost.m_fSceneTime = 7.5f;
    m_pEntity->Teleport(qCVec3(2.0f, 4.0f, 1.0f), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Phys()->GetVerticalSpeed(), 0.0f);
    EXPECT_NEAR(Phys()->GetLastPosition().m_fY, 4.02f, 1e-5f);
    EXPECT_NEAR(Phys()->GetGround().m_fDistance, 4.02f, 1e-3f);
    EXPECT_FALSE(Phys()->GetGround().m_bFound);
    // The ground below touches the floor the probe hit, since the teleport's time.
    const qCEntityCpntPhysicGroundInfo& below = Phys()->m_oSecondGround;
    EXPECT_TRUE(below.m_bFound);
    EXPECT_EQ(below.m_fDistance, 0.0f);
    EXPECT_EQ(below.m_fHeight, 7.5f);
    EXPECT_EQ(below.m_fFirstHeight, 7.5f);
}

// A jump pressed right after landing from a plain jump followed by a fall chains: a stronger
// gravity, the chain counted; a jump that is not chained starts the count again.
TEST_F(TkJumpTest, AJumpRightAfterLandingChains)
{
    m_oJump.m_bChainEnabled = true;
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        Start();
        const f32 dt = 1.0f / rate;
        auto* controller = Get<qCTkEntityCpntCharacterController>("ctrl");
        const auto land = [&] {
            Frame(dt, false);
            for (int i = 0; i < 1000 && !(Phys()->GetGround().m_bFound && !Jump()->IsActive()); ++i)
                Frame(dt, false);
        };
        Run(dt, 0.3f, false);
        Frame(dt, true);
        ASSERT_TRUE(Jump()->IsActive());
        EXPECT_FALSE(Jump()->IsChained());
        land();
        // What the fall state reports after a plain jump.
        controller->m_bJumpFall = true;
        Frame(dt, true);
        ASSERT_TRUE(Jump()->IsActive());
        EXPECT_TRUE(Jump()->IsChained());
        EXPECT_EQ(Jump()->GetChainCount(), 1);
        land();
        Run(dt, 0.5f, false);
        Frame(dt, true);
        ASSERT_TRUE(Jump()->IsActive());
        EXPECT_FALSE(Jump()->IsChained());
        EXPECT_EQ(Jump()->GetChainCount(), 0);
        m_pEntity.reset();
    }
}

// In the game's scene a chain hides the HUD's counter on its first link, shows it from the second
// link's apex on, and its tenth link unlocks the perfect-jump achievement; the drawing of an
// active jump marks its two target heights.
TEST_F(TkJumpTest, TheTenthChainedJumpUnlocksItsAchievementAndTheHudCountsTheChain)
{
    qCTkGameScene scene;
    scene.CreateContexts();
    scene.SetPhysicWorld(&m_oWorld);
    m_pBuildScene = &scene;
    m_oJump.m_bChainEnabled = true;
    m_oJump.m_fHighJumpHeight = 3.0f;
    const f32 dt = 1.0f / 60.0f;
    Start();
    auto* controller = Get<qCTkEntityCpntCharacterController>("ctrl");
    const qCTkAchievementProgression* achievements = scene.GetAchievementProgression();
    ASSERT_NE(achievements, nullptr);
    Run(dt, 0.3f, false);
    std::vector<int> shown;
    for (int jump = 0; jump <= 10; ++jump)
    {
        controller->m_bJumpFall = jump > 0;
        Frame(dt, true);
        ASSERT_TRUE(Jump()->IsActive()) << jump;
        EXPECT_EQ(Jump()->GetChainCount(), jump);
        EXPECT_EQ(achievements->IsReached(qCTkEntityCpntEnhancedStateJump::kPerfectJumpAchievement), jump >= 10)
            << jump;
        if (jump == 0)
        {
            CLineRecorder lines;
            Jump()->DebugDraw(&lines, nullptr);
            ASSERT_EQ(lines.m_vLines.size(), 2u);
            EXPECT_NEAR(lines.m_vLines[0].m_fY, Jump()->GetStartHeight() + 2.0f, 1e-4f);
            EXPECT_NEAR(lines.m_vLines[1].m_fY, Jump()->GetStartHeight() + 3.0f, 1e-4f);
        }
        Frame(dt, false);
        for (int i = 0; i < 1000 && !(Phys()->GetGround().m_bFound && !Jump()->IsActive()); ++i)
            Frame(dt, false);
        shown.push_back(scene.GetHud().GetJumpChain());
    }
    EXPECT_EQ(shown, (std::vector<int>{-1, -1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    CLineRecorder lines;
    Jump()->DebugDraw(&lines, nullptr);
    EXPECT_TRUE(lines.m_vLines.empty()) << "an inactive jump draws nothing";
    m_pEntity.reset();
    m_pBuildScene = &m_oScene;
}
} // namespace

namespace
{
// Each jump field comes back from the layout that stores it; older layouts keep the defaults, and
// the former class name still loads.
TEST(TkJumpSettings, EveryStoredLayoutReadsBack)
{
    EnsureMetaStarted();
    using Settings = qCTkEntityCpntEnhancedStateJumpSettings;
    const Settings d;
    for (u32 minor = 0; minor <= Settings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        Settings written;
        written.m_fJumpHeight = 1.5f;
        written.m_fGravity = -12.0f;
        TkPick(written.m_oCharacterPhysicPicker, "physic");
        written.m_bJumpAnywhere = true;
        written.m_fHighJumpHeight = 3.0f;
        written.m_fCoyoteTime = 0.1f;
        written.m_bBufferPress = true;
        written.m_fBufferTime = 0.25f;
        written.m_fApexHoldTime = 0.4f;
        written.m_fChainWindow = 0.3f;
        written.m_fMaxHoldTime = 0.5f;
        written.m_fChainApexHoldTime = 0.6f;
        written.m_bChainEnabled = true;
        TkPick(written.m_oChainApexCpntPicker, "apex");
        written.m_fChainGravity = -20.0f;
        written.m_bArmCombo = true;
        std::string text;
        {
            const qIMetaClass* classes[] = {Settings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        const auto from = [minor](u32 v) { return minor >= v; };
        EXPECT_EQ(read.m_fJumpHeight, 1.5f);
        EXPECT_EQ(read.m_fGravity, -12.0f);
        EXPECT_EQ(read.m_oCharacterPhysicPicker.m_oMainId.GetId(), qCHashId("physic"_qs).GetId());
        EXPECT_EQ(read.m_bJumpAnywhere, from(3));
        EXPECT_EQ(read.m_fHighJumpHeight, from(4) ? 3.0f : d.m_fHighJumpHeight);
        EXPECT_EQ(read.m_fCoyoteTime, from(5) ? 0.1f : d.m_fCoyoteTime);
        EXPECT_EQ(read.m_bBufferPress, from(6));
        EXPECT_EQ(read.m_fBufferTime, from(6) ? 0.25f : d.m_fBufferTime);
        EXPECT_EQ(read.m_fApexHoldTime, from(9) ? 0.4f : d.m_fApexHoldTime);
        EXPECT_EQ(read.m_fChainWindow, from(11) ? 0.3f : d.m_fChainWindow);
        EXPECT_EQ(read.m_fMaxHoldTime, from(12) ? 0.5f : d.m_fMaxHoldTime);
        EXPECT_EQ(read.m_fChainApexHoldTime, from(13) ? 0.6f : d.m_fChainApexHoldTime);
        EXPECT_EQ(read.m_bChainEnabled, from(13));
        EXPECT_EQ(read.m_oChainApexCpntPicker.m_oMainId.GetId(),
                  from(15) ? qCHashId("apex"_qs).GetId() : d.m_oChainApexCpntPicker.m_oMainId.GetId());
        EXPECT_EQ(read.m_fChainGravity, from(16) ? -20.0f : d.m_fChainGravity);
        EXPECT_EQ(read.m_bArmCombo, from(17));
        if (minor == Settings::kVersionMinor)
        {
            ASSERT_EQ(ReplaceAllOf(text, "qCTkEntityCpntEnhancedStateJumpSettings", "qCEntityCpntEnhancedStateJumpSettings"), 1);
            Settings old;
            ASSERT_TRUE(LoadFromText(text, old)) << text;
            EXPECT_EQ(old.m_fChainGravity, -20.0f);
        }
    }
}
} // namespace

namespace
{
// A slab centred at (0, 1.5, 0), turned 70 degrees about z.
qSPhysicPlacement SeventyDegreeSlope()
{
    qSPhysicPlacement place = At(0.0f, 1.5f, 0.0f);
    const f32 c = std::cos(1.2217305f), s = std::sin(1.2217305f);
    place.m_mTransform.m_af[0][0] = c;
    place.m_mTransform.m_af[0][1] = s;
    place.m_mTransform.m_af[1][0] = -s;
    place.m_mTransform.m_af[1][1] = c;
    return place;
}

// Landing on a 70 degree slope: an ordinary surface is too steep (the ground record says so and
// the character slides down it); the same slope flagged as ground (walkable to 80 degrees) holds it.
TEST_F(TkCharacterMotionTest, ASeventyDegreeSlopeHoldsOnlyWhenFlaggedGround)
{
    Add(m_oVolume);
    Add(m_oPhysic);
    for (bool ground : {false, true})
    {
        SCOPED_TRACE(ground ? "flagged ground" : "ordinary");
        const qSPhysicPlacement place = SeventyDegreeSlope();
        qIStaticBox* slope = m_oWorld.CreateStaticBox(kPhysicFilterAll, {2.0f, 0.1f, 2.0f}, place);
        slope->GetUserFlags().Set(Physic::kGroundSurfaceBit, ground);
        slope->SetActive(true);
        BuildAt(qCVec3(0.0f, 3.0f, 0.0f));
        f32 landedX = 0.0f;
        bool landed = false, steep = false;
        for (int i = 0; i < 90; ++i)
        {
            Frame(1.0f / 60.0f);
            const bool touching = Phys()->GetGround().m_bFound && m_pEntity->GetPosition().m_fY > 0.5f;
            if (touching && !landed)
                landedX = m_pEntity->GetPosition().m_fX;
            landed = landed || touching;
            steep = steep || (touching && Phys()->GetGround().m_abFlags[0]);
        }
        ASSERT_TRUE(landed);
        EXPECT_EQ(steep, !ground);
        if (ground)
            EXPECT_NEAR(m_pEntity->GetPosition().m_fX, landedX, 0.05f);
        else
            EXPECT_LT(m_pEntity->GetPosition().m_fX, landedX - 0.3f);
        m_pEntity.reset();
        m_oWorld.DestroyStaticBox(slope);
    }
}
} // namespace

namespace
{
// Walking along +x onto a box: a step within the climb (0.4 of 0.45 less the 0.02 margin) is
// climbed, its stepped-up flag set for that step and carried as stepped-up-last-step on the next;
// the rise counts from the floor (not from the 0.02 the character stands above it), so 0.44 is
// beyond it and stops the character in front of the step.
TEST_F(TkCharacterMotionTest, StepsUpToTheStepHeightLessItsMargin)
{
    Add(m_oVolume);
    Add(m_oPhysic);
    const struct
    {
        f32 m_fHeight;
        bool m_bClimbed;
    } cases[] = {{0.4f, true}, {0.44f, false}, {0.47f, false}};
    for (const auto& c : cases)
    {
        qIStaticBox* step =
            m_oWorld.CreateStaticBox(qCPhysicFilter(-1, kCourseGroup, ~u64(0)), {2.0f, c.m_fHeight * 0.5f, 5.0f},
                                     At(4.0f, c.m_fHeight * 0.5f, 0.0f));
        step->SetActive(true);
        for (f32 rate : kRates)
        {
            SCOPED_TRACE(std::to_string(c.m_fHeight) + " at " + std::to_string(rate));
            BuildAt(qCVec3(0.0f, 0.02f, 0.0f));
            const f32 dt = 1.0f / rate;
            bool carried = false, stepped = false;
            for (int i = 0; i < int(2.0f * rate); ++i)
            {
                Frame(dt, qCVec3(2.0f, 0.0f, 0.0f));
                carried = carried || (stepped && Phys()->GetGround().m_abFlags[2]);
                stepped = Phys()->GetGround().m_abFlags[1];
            }
            if (c.m_bClimbed)
            {
                EXPECT_TRUE(carried);
                EXPECT_NEAR(Bottom(), c.m_fHeight + 0.02f, 0.02f);
                EXPECT_GT(m_pEntity->GetPosition().m_fX, 3.0f);
            }
            else
            {
                EXPECT_LT(Bottom(), 0.05f);
                EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 2.0f - 0.3f, 0.02f);
                EXPECT_TRUE(Phys()->GetWall().m_bFound);
            }
            m_pEntity.reset();
        }
        m_oWorld.DestroyStaticBox(step);
    }
}

// The same climb walked at 2 m/s and 60 frames a second from x = 0 into a face at x = F, for two
// capsule radii: where F - radius is a multiple of the 1/30 m frame move, a frame ends exactly on
// the face (within the float sum's rounding). A 0.40 step is climbed and a 0.44 one never, the
// character never rising above the floor in front of it.
TEST_F(TkCharacterMotionTest, AStepFaceReachedExactlyAtAFramesEndIsAWall)
{
    Add(m_oVolume);
    Add(m_oPhysic);
    const struct
    {
        f32 m_fRadius;
        f32 m_fFace;
    } faces[] = {{0.4f, 1.0f}, {0.4f, 1.0025f}, {0.4f, 1.1f}, {0.3f, 1.0f}, {0.3f, 0.9f}, {0.3f, 1.0125f}};
    for (const auto& f : faces)
        for (const f32 height : {0.40f, 0.44f})
        {
            SCOPED_TRACE(std::to_string(height) + " high at " + std::to_string(f.m_fFace) + ", radius " +
                         std::to_string(f.m_fRadius));
            m_oVolume.m_oShape = qCExtentUnion::MakeCapsule(f.m_fRadius, 1.0f);
            m_oVolume.m_oRadius.m_oDefault.SetFloat(f.m_fRadius);
            m_oVolume.m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(
                f.m_fRadius + 0.5f);
            qIStaticBox* step =
                m_oWorld.CreateStaticBox(qCPhysicFilter(-1, kCourseGroup, ~u64(0)), {2.0f, height * 0.5f, 5.0f},
                                         At(f.m_fFace + 2.0f, height * 0.5f, 0.0f));
            step->SetActive(true);
            BuildAt(qCVec3(0.0f, 0.02f, 0.0f));
            f32 highest = 0.0f;
            for (int i = 0; i < 120; ++i)
            {
                Frame(1.0f / 60.0f, qCVec3(2.0f, 0.0f, 0.0f));
                if (m_pEntity->GetPosition().m_fX < f.m_fFace)
                    highest = std::max(highest, Bottom());
            }
            if (height < 0.42f)
            {
                EXPECT_NEAR(Bottom(), height + 0.02f, 0.02f);
                EXPECT_GT(m_pEntity->GetPosition().m_fX, f.m_fFace + 1.0f);
            }
            else
            {
                EXPECT_LT(highest, 0.05f);
                EXPECT_LT(Bottom(), 0.05f);
                EXPECT_NEAR(m_pEntity->GetPosition().m_fX, f.m_fFace - f.m_fRadius, 0.02f);
                EXPECT_TRUE(Phys()->GetWall().m_bFound);
            }
            m_pEntity.reset();
            m_oWorld.DestroyStaticBox(step);
        }
}

// Hanging over a ledge's edge on the round of the capsule: left alone the character slides off
// the edge to the floor below; moving back onto the ledge it stands on the edge and walks on.
TEST_F(TkCharacterMotionTest, AnEdgeHoldsOnlyAMoveBackOntoIt)
{
    Box({1.0f, 0.5f, 1.0f}, At(0, 0.5f, 0));
    Add(m_oVolume);
    Add(m_oPhysic);
    for (f32 rate : kRates)
    {
        SCOPED_TRACE(rate);
        const f32 dt = 1.0f / rate;
        BuildAt(qCVec3(1.15f, 1.0f, 0.0f));
        for (int i = 0; i < int(2.0f * rate); ++i)
            Frame(dt);
        EXPECT_LT(Bottom(), 0.05f);
        EXPECT_GT(m_pEntity->GetPosition().m_fX, 1.25f);
        m_pEntity.reset();
        BuildAt(qCVec3(1.15f, 1.0f, 0.0f));
        f32 lowest = Bottom();
        for (int i = 0; i < int(rate); ++i)
        {
            Frame(dt, qCVec3(-0.5f, 0.0f, 0.0f));
            lowest = std::min(lowest, Bottom());
        }
        EXPECT_GT(lowest, 0.9f);
        EXPECT_NEAR(Bottom(), 1.02f, 0.02f);
        EXPECT_LT(m_pEntity->GetPosition().m_fX, 0.8f);
        m_pEntity.reset();
    }
}
} // namespace

namespace
{
// Without step-down the support probe under a free slide reaches nothing: sliding off a 70-degree
// slope is a fall, and from y = 3 the character is on the floor within a second at 60 frames a
// second (a probe 0.02 deep kept it on the slope, still above y = 1.1 after that second).
TEST_F(TkCharacterMotionTest, WithoutStepDownASlideOffSteepGroundFalls)
{
    Add(m_oVolume);
    Add(m_oPhysic);
    const qSPhysicPlacement place = SeventyDegreeSlope();
    m_oWorld.CreateStaticBox(kPhysicFilterAll, {2.0f, 0.1f, 2.0f}, place)->SetActive(true);
    BuildAt(qCVec3(0.0f, 3.0f, 0.0f));
    Phys()->SetSwitch(Physic::Switch_StepDown, false);
    for (int i = 0; i < 60; ++i)
        Frame(1.0f / 60.0f);
    EXPECT_NEAR(Bottom(), 0.02f, 1e-4f);
    EXPECT_TRUE(Phys()->GetGround().m_bFound);
}
} // namespace

namespace
{
// Walking off the rounded edge of a box whose top is y = 1: the shape slides down the edge, and
// the normal met at the end of that slide is looked up along the slide itself. After 15 frames at
// 60 a second at (2, 0, 0.3) the character is at (0.9067, 0.6470, 0.0793); looked up along the
// drop from before the slide it stayed on the edge longer (y 0.8097).
TEST_F(TkCharacterMotionTest, OffABoxEdgeTheLandingNormalIsTakenAlongTheSlide)
{
    Add(m_oVolume);
    Add(m_oPhysic);
    Box({0.5f, 0.5f, 3.0f}, At(0.0f, 0.5f, 0.0f));
    BuildAt(qCVec3(0.3f, 1.1f, 0.0f));
    for (int i = 0; i < 15; ++i)
        Frame(1.0f / 60.0f, qCVec3(2.0f, 0.0f, 0.3f));
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 0.90671f, 0.002f);
    EXPECT_NEAR(Bottom(), 0.64697f, 0.01f);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fZ, 0.07931f, 0.002f);
}
} // namespace
