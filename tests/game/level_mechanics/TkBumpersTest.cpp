// The bumpers: the bump plane test and its tolerance, the launch values a bumpable publishes (tilt,
// boost), the launch arcs those values give, the spin bump point raised along the world vertical,
// the auto bumpable's switch, and the stored layouts of every minor.
#include "game/level_mechanics/TkBumpers.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/player/states/TkJumpState.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Puts a bumpable on the player entity and a bumper on a second entity, then plays a bump between
// them. A test adjusts the settings members, calls Start to build and activate both sides, and
// triggers Interact directly instead of waiting for a scene to do it. Outcomes are read from two
// mark components, "bumped" on the player and "launch" on the bumper's entity, and from logs:
// index 0 takes the bumpable's three values and index 1 the bumper's boost flag. Tests that loop
// must tear down, empty the logs and the settings list, and set up again between cases.
class TkBumpersTest : public TkPlayerEntityTest
{
protected:
    // Also called by tests between cases. It resets just the fields written here; other changes to
    // the settings members, such as the target mode, carry over to the next case.
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oMark, "bumped");
        Add(m_oMark);
        TkName(m_oOnInteract, "launch");
        // Radius 2 and plane offset 1 are the numbers behind the expected bump points and the
        // preview's disc.
        m_oBumper.m_oRadiusPicker.m_oDefault.SetFloat(2.0f);
        m_oBumper.m_fPlaneOffset = 1.0f;
        TkPick(m_oBumper.m_oOnInteractCpntPicker, "launch");
        // Without a delay, two bumps in a row at the same scene time can both be accepted.
        m_oBumpable.m_fDelay = 0.0f;
        TkPick(m_oBumpable.m_oOnBumpedCpnt, "bumped");
        TkName(m_oBumpable, "bumpable");
    }
    // The bumpable's entity at `at`, the bumper's at the origin turned by `tilt`.
    void Start(const qCVec3& at, const qCQuaternion& tilt = qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f))
    {
        // The bumpable must be in the settings list before Build creates the player entity from
        // it.
        Add(m_oBumpable);
        Build();
        m_pEntity->SetPosition(at, "test");
        qCTVector<qIEntityCpntSettings*> list;
        // The mark "launch" sits beside the bumper because the bumper's picker finds it by name on
        // its own entity.
        list.Append(&m_oOnInteract);
        list.Append(&m_oBumper);
        m_pBumperEntity = MakeEntity(list);
        // Turned before activation, so the bumper has its final orientation when it is switched
        // on.
        m_pBumperEntity->SetRotation(tilt);
        Bumper()->Activate();
        Bumpable()->Activate();
        // One log takes all three values, so its text also checks their order: bump point, height,
        // horizontal velocity, as in "(0 1 0) 2 (0 0 0)".
        for (u32 id : {qCTkEntityCpntBumpable::kBumpPointValueId, qCTkEntityCpntBumpable::kHeightValueId,
                       qCTkEntityCpntBumpable::kHorizontalVelocityValueId})
            Listen(Bumpable(), id, m_aoLogs[0]);
        Listen(Bumper(), qCTkEntityCpntBumper::kBoostedValueId, m_aoLogs[1]);
    }
    // The bumper's entity goes before the base class takes down what it set up.
    void TearDown() override
    {
        m_pBumperEntity.reset();
        TkPlayerEntityTest::TearDown();
    }
    qCTkEntityCpntBumpable* Bumpable() const { return Get<qCTkEntityCpntBumpable>("bumpable"); }
    // Found by meta class, because the bumper has a name in one test alone.
    qCTkEntityCpntBumper* Bumper() const
    {
        return static_cast<qCTkEntityCpntBumper*>(m_pBumperEntity->FindCpnt(qCTkEntityCpntBumper::s_pMetaClass));
    }
    qIEntityCpnt* Launch() const
    {
        const u32 id = qCHashId(qCTStringRef<qChar>("launch")).GetId();
        return m_pBumperEntity->FindCpntByName(&id);
    }

    qCTkEntityCpntBumperSettings m_oBumper;
    qCTkEntityCpntBumpableSettings m_oBumpable;
    CTkMarkCpntSettings m_oMark, m_oOnInteract;
    // This and the two members below serve the perfect-jump test; other tests leave them out of
    // the entity.
    qCTkEntityCpntCharacterControllerSettings m_oController;
    qCEntityCpntEnhancedStateMachineSettings m_oMain;
    qCTkEntityCpntEnhancedStateJumpSettings m_oJump;
    // Declared after the settings it was built from, so it is destroyed before them, since members
    // go in reverse order.
    std::unique_ptr<qCEntity> m_pBumperEntity;
};
} // namespace

// Bump point at y = 1 above an upright bumper; the bumpable's radius 0.5 is its tolerance.
TEST_F(TkBumpersTest, TheBumpPlaneAcceptsBelowItAndWithinTheRadiusAbove)
{
    // The plane lies at y = 1 and the tolerance ends at 1.5, itself excluded: 1.49 passes and 1.5
    // does not. At y = -3 the bumpable is about 3 from a bumper of radius 2 and is still accepted,
    // so Interact applies the plane test and leaves the distance aside.
    const struct
    {
        f32 m_fY;
        bool m_bAccepted;
    } cases[] = {{-3.0f, true}, {1.0f, true}, {1.49f, true}, {1.5f, false}, {2.5f, false}};
    for (const auto& c : cases)
    {
        Start(qCVec3(0.3f, c.m_fY, 0.0f));
        Bumper()->Interact(*Bumpable());
        EXPECT_EQ(Get<qIEntityCpnt>("bumped")->IsActive(), c.m_bAccepted) << c.m_fY;
        EXPECT_EQ(Launch()->IsActive(), c.m_bAccepted) << c.m_fY;
        // "0" is the boost flag published as false; a refused bump publishes nothing, hence the
        // empty text.
        EXPECT_EQ(m_aoLogs[1].Joined(), c.m_bAccepted ? "0" : "") << c.m_fY;
        EXPECT_FLOAT_EQ(Bumpable()->GetLastRefusedTime(), 0.0f) << "refusals of the plane test are not recorded";
        TearDown();
        m_aoLogs[0].m_vValues.clear();
        m_aoLogs[1].m_vValues.clear();
        // SetUp adds the mark and Start adds the bumpable again, so without this the next entity
        // would get them twice.
        m_vpSettings = {};
        SetUp();
    }
}

// The player chaining a perfect jump is bumped up to 0.75 above the plane, past its own radius; in
// any other state the radius holds.
TEST_F(TkBumpersTest, AChainedPerfectJumpIsBumpedWithinItsTolerance)
{
    TkName(m_oController, "ctrl");
    TkName(m_oMain, "main");
    TkName(m_oJump, "jump");
    TkPick(m_oController.m_oMainStateMachinePicker, "main");
    // The state list needs an element before its picker can be named, hence the empty picker
    // first.
    m_oMain.m_vStates.Append(qCEntityCpntPicker());
    TkPick(m_oMain.m_vStates[0], "jump");
    for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&m_oJump, &m_oMain, &m_oController})
        Add(*settings);
    for (bool perfect : {true, false})
    {
        SCOPED_TRACE(perfect ? "perfect jump" : "plain jump");
        // 0.7 above the plane at 1: past the radius limit of 1.5 but within the perfect-jump limit
        // of 1.75.
        Start(qCVec3(0.0f, 1.7f, 0.0f));
        auto* main = Get<qCEntityCpntEnhancedStateMachine>("main");
        auto* jump = Get<qCTkEntityCpntEnhancedStateJump>("jump");
        main->Activate();
        Get<qCTkEntityCpntCharacterController>("ctrl")->Activate();
        main->SetState(jump, true);
        // Set once the jump state is current. The assertion below checks that the controller
        // reports it, so a failed set-up is not mistaken for a refused bump.
        jump->m_bPerfectJump = perfect;
        ASSERT_EQ(Get<qCTkEntityCpntCharacterController>("ctrl")->IsJumpPerfect(), perfect);
        Bumper()->Interact(*Bumpable());
        EXPECT_EQ(Get<qIEntityCpnt>("bumped")->IsActive(), perfect);
        TearDown();
        m_aoLogs[0].m_vValues.clear();
        m_aoLogs[1].m_vValues.clear();
        m_vpSettings = {};
        SetUp();
        // SetUp brings back the mark alone, so these three must be added again after the list was
        // emptied.
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&m_oJump, &m_oMain, &m_oController})
            Add(*settings);
    }
}

// The horizontal velocity is the up axis's sideways part times the factors. Upright, the axis is
// (0 1 0) and the factors 4 and 2 multiply zeros. Turned onto +x, the x part is 1 and the velocity
// 1 x 4 = 4.
TEST_F(TkBumpersTest, AnUprightBumperLaunchesStraightUpATiltedOneSideways)
{
    m_oBumper.m_fHorizontalFactorX = 4.0f;
    m_oBumper.m_fHorizontalFactorZ = 2.0f;
    Start(qCVec3(0.0f, 0.0f, 0.0f));
    Bumper()->Interact(*Bumpable());
    // The height of 2 is the settings' default, which this test leaves alone.
    EXPECT_EQ(m_aoLogs[0].Joined(), "(0 1 0) 2 (0 0 0)");
    TearDown();
    m_aoLogs[0].m_vValues.clear();
    m_vpSettings = {};
    SetUp();
    m_oBumper.m_fHorizontalFactorX = 4.0f;
    // A quarter turn about -z: the up axis points along +x, the bump point one metre along it.
    qCQuaternion tilt;
    tilt.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 0.0f, -1.0f));
    Start(qCVec3(0.0f, 0.0f, 0.0f), tilt);
    Bumper()->Interact(*Bumpable());
    // Guards that the tilted bump published all three values. They are then compared with a
    // tolerance through the bumper, because a quarter turn in floats is not exact.
    ASSERT_EQ(m_aoLogs[0].m_vValues.size(), 3u);
    const qCVec3 up = Bumper()->GetUpAxis();
    EXPECT_NEAR(up.m_fX, 1.0f, 1e-5f);
    EXPECT_NEAR(Bumper()->GetHorizontalVelocity().m_fX, 4.0f, 1e-5f);
    EXPECT_NEAR(Bumper()->GetBumpPoint().m_fX, 1.0f, 1e-5f);
}

TEST_F(TkBumpersTest, ABoostedBumpPublishesTheBoostedHeightAndTellsTheBumper)
{
    // Set before Start, which builds the entity from these settings.
    m_oBumpable.m_oBoostValue.m_oDefault.SetBool(true);
    Start(qCVec3(0.0f, 0.0f, 0.0f));
    Bumper()->Interact(*Bumpable());
    // The height is 3, the default boosted height, in place of 2; bump point and velocity are
    // those of an unboosted bump.
    EXPECT_EQ(m_aoLogs[0].Joined(), "(0 1 0) 3 (0 0 0)");
    EXPECT_EQ(m_aoLogs[1].Joined(), "1");
}

TEST_F(TkBumpersTest, OnlyBumpersAreAcceptedAndAnInactiveBumpableRefuses)
{
    Start(qCVec3(0.0f, 0.0f, 0.0f));
    // An interactor that is no bumper. It sits at the bumpable's own position with a radius of 5,
    // so distance cannot explain the refusal.
    struct STouch : qITkInteractor
    {
        u32 GetInteractionType() const override { return 0; }
        u32 GetQueryMode() const override { return 0; }
        f32 GetInteractionRadius() const override { return 5.0f; }
        qCVec3 GetInteractionPosition() const override { return qCVec3(0.0f, 0.0f, 0.0f); }
        void ReportInteraction(qITkInteractible&) override {}
        void EndInteractionReports() override {}
    } other;
    EXPECT_FALSE(Bumpable()->OnInteract(other));
    // From here the interactor is a real bumper, so the inactive state is the remaining reason to
    // refuse.
    Bumpable()->Deactivate();
    EXPECT_FALSE(Bumpable()->OnInteract(*Bumper()));
    // Both refusals leave the log empty: nothing may be published before the bump is accepted.
    EXPECT_EQ(m_aoLogs[0].Joined(), "");
}

// A target-mode bumper with no flight time has no arc to give: the bump is refused, logged once
// naming the bumper, and nothing is published or switched on.
TEST_F(TkBumpersTest, ATargetModeBumpWithoutFlightTimeIsRefusedAndLogged)
{
    // Zero and a negative time must be refused alike; 0.5 shows that target mode itself is
    // accepted.
    for (f32 flightTime : {0.0f, -1.0f, 0.5f})
    {
        SCOPED_TRACE(flightTime);
        const bool accepted = flightTime > 0.0f;
        // The log search below looks for this name.
        TkName(m_oBumper, "pad");
        m_oBumper.m_bTargetMode = true;
        m_oBumper.m_fFlightTime = flightTime;
        // Created inside the loop and before the bumps, so each case counts its own lines.
        CLogCapture log;
        Start(qCVec3(0.0f, 0.0f, 0.0f));
        Bumper()->Interact(*Bumpable());
        // The second bump shows that a repeated refusal is not logged again, while a repeated
        // valid bump is published twice, as "0 0".
        Bumper()->Interact(*Bumpable());
        EXPECT_EQ(Get<qIEntityCpnt>("bumped")->IsActive(), accepted);
        EXPECT_EQ(Launch()->IsActive(), accepted);
        EXPECT_EQ(m_aoLogs[1].Joined(), accepted ? "0 0" : "");
        size_t refusals = 0;
        // Adds 1 for a line holding both texts and 0 otherwise, since the bool converts to a
        // number.
        for (const auto& line : log.Lines())
            refusals += line.m_sText.find("Bumper 'pad'") != std::string::npos &&
                        line.m_sText.find("refused") != std::string::npos;
        EXPECT_EQ(refusals, accepted ? 0u : 1u);
        TearDown();
        m_aoLogs[0].m_vValues.clear();
        m_aoLogs[1].m_vValues.clear();
        m_vpSettings = {};
        SetUp();
    }
}

// The trajectory preview (debug switch on): the disc where the bump plane cuts the sphere, then the
// arc from the bump point in steps of 1/240 s up to its apex, the height above the bump point. A
// gravity near 0 puts the apex half an hour away: the preview stops after 30 s.
TEST_F(TkBumpersTest, ThePreviewArcTopsOutAtTheHeightAndStopsAfterThirtySeconds)
{
    // Stands in for the renderer and records what the preview draws: the number of line segments,
    // the highest end point and the radius of each disc.
    struct CArcRecorder : qCImRenderer
    {
        void DrawLine(const qCVec3&, const qCVec3& b, const qSImDrawParams&) override
        {
            ++m_uLines;
            m_fTop = std::max(m_fTop, b.m_fY);
        }
        void DrawCircleAxes(const qCVec3&, f32 r, const qCVec3&, const qCVec3&, const qSImDrawParams&) override
        {
            m_vDiscs.push_back(r);
        }
        u32 m_uLines = 0;
        // Starts far below any drawn point, so the first segment replaces it.
        f32 m_fTop = -1e9f;
        std::vector<f32> m_vDiscs;
    };
    // Bounds rather than one exact count, because the step on which the arc ends depends on float
    // rounding.
    struct SCase
    {
        f32 m_fGravity;
        u32 m_uFewest, m_uMost;
    };
    // sqrt(2 x 2 / 9.81) s is 153.3 steps; 30 s is 7200.
    for (const SCase& c : {SCase{-9.81f, 153, 155}, SCase{-1e-6f, 7190, 7210}})
    {
        SCOPED_TRACE(c.m_fGravity);
        m_oBumper.m_bDebugDraw = true;
        // The preview must fly with this gravity as given. If it used the -0.1 that LaunchGravity
        // puts in place of 0, the apex would come after sqrt(4 / 0.1) = 6.3 s, about 1518 steps,
        // far below the 7190 expected.
        m_oBumper.m_oGravityValue.m_oDefault.SetFloat(c.m_fGravity);
        Start(qCVec3(0.0f, 0.0f, 0.0f));
        CArcRecorder arc;
        Bumper()->DebugDraw(&arc, nullptr);
        ASSERT_EQ(arc.m_vDiscs.size(), 1u);
        // The plane cuts a sphere of radius 2 at distance 1 from its centre, so the disc has
        // radius sqrt(4 - 1) = 1.732.
        EXPECT_NEAR(arc.m_vDiscs[0], std::sqrt(2.0f * 2.0f - 1.0f * 1.0f), 1e-5f);
        EXPECT_GE(arc.m_uLines, c.m_uFewest);
        EXPECT_LE(arc.m_uLines, c.m_uMost);
        // With the tiny gravity the arc is cut off long before its apex: the launch speed is about
        // 0.002 m/s, which gains some 0.06 m in 30 s. The top is therefore checked for normal
        // gravity alone.
        if (c.m_fGravity < -1.0f)
        {
            // The bump point at 1 plus the height of 2.
            EXPECT_NEAR(arc.m_fTop, 1.0f + 2.0f, 0.05f);
        }
        TearDown();
        m_vpSettings = {};
        SetUp();
    }
}

// The arcs the bump state flies from the published values.
TEST(TkBumperLaunch, TargetModeReachesTheTargetAndHeightModeTopsOutAtTheHeight)
{
    // Gravities that pull down are used as they are; 0 and the upward 5 are replaced by -0.1,
    // since without a downward pull an arc has no apex.
    const struct
    {
        f32 m_fGravity;
        f32 m_fUsed;
    } gravities[] = {{-9.81f, -9.81f}, {-30.0f, -30.0f}, {0.0f, -0.1f}, {5.0f, -0.1f}};
    const qCVec3 offset(3.0f, 2.0f, -1.0f);
    for (const auto& g : gravities)
    {
        EXPECT_FLOAT_EQ(qCTkEntityCpntBumper::LaunchGravity(g.m_fGravity), g.m_fUsed);
        for (f32 t : {0.5f, 1.0f, 2.0f})
        {
            // The velocity must satisfy v t + g t^2 / 2 = offset. For t = 1 and g = -9.81 the
            // vertical part is 2 + 4.905 = 6.905, while x and z are simply offset / t.
            const qCVec3 v = qCTkEntityCpntBumper::TargetModeVelocity(offset, t, g.m_fGravity);
            EXPECT_NEAR(v.m_fX * t, offset.m_fX, 1e-4f);
            // Uses the replaced gravity, so the check fails if the velocity was computed from the
            // raw 0 or 5.
            EXPECT_NEAR(v.m_fY * t + 0.5f * g.m_fUsed * t * t, offset.m_fY, 1e-3f) << g.m_fGravity << " " << t;
            EXPECT_NEAR(v.m_fZ * t, offset.m_fZ, 1e-4f);
        }
        // Leaving 0.5 m above the bump point for a height of 2: the apex is 1.5 m higher.
        const f32 speed = qCTkEntityCpntBumper::HeightModeSpeed(2.0f, 0.5f, g.m_fGravity);
        // Turns the speed back into a height, v^2 / (2 |g|). For -9.81 the speed is sqrt(2 x 9.81
        // x 1.5) = 5.42.
        EXPECT_NEAR(speed * speed / (-2.0f * g.m_fUsed), 1.5f, 1e-4f);
        // Starting 3 above the bump point for a height of 2 leaves -1 to climb; the result is 0,
        // not the root of a negative number.
        EXPECT_EQ(qCTkEntityCpntBumper::HeightModeSpeed(2.0f, 3.0f, g.m_fGravity), 0.0f) << "already above";
    }
    const qCVec3 still = qCTkEntityCpntBumper::TargetModeVelocity(offset, 0.0f, -9.81f);
    EXPECT_TRUE(std::isfinite(still.m_fY)) << "a flight time of 0 gives no division by it";
}

// A spin bumper tilted a quarter turn: the bump point still rises straight up, while the plane of
// acceptance follows the tilted axis (+x here).
TEST_F(TkBumpersTest, TheSpinBumpPointRisesAlongTheWorldVertical)
{
    // This test builds its own pair of settings and does not use Start, whose entities carry the
    // ordinary bumper and bumpable.
    qCTkEntityCpntSpinBumperSettings spinBumper;
    spinBumper.m_fPlaneOffset = 1.0f;
    spinBumper.m_oRadiusPicker.m_oDefault.SetFloat(3.0f);
    TkName(m_oOnInteract, "spun");
    TkPick(spinBumper.m_oOnSpinBumpCpnt, "spun");
    qCTkEntityCpntSpinBumpableSettings spinBumpable;
    TkName(spinBumpable, "spin");
    TkPick(spinBumpable.m_oOnSpinBumpedCpnt, "bumped");
    spinBumpable.m_fDelay = 5.0f;
    // The expected bump point is (0 1 0) and the plane through it faces +x, so the plane is x = 0.
    // A bumpable at 0.4 is within the tolerance and one at 0.6 is beyond it.
    const struct
    {
        f32 m_fX;
        bool m_bAccepted;
    } cases[] = {{-2.0f, true}, {0.4f, true}, {0.6f, false}};
    for (const auto& c : cases)
    {
        // A pass ends in TearDown without a SetUp, so the list is rebuilt here, including the mark
        // that SetUp had added for the first pass.
        m_vpSettings = {};
        Add(m_oMark);
        Add(spinBumpable);
        Build();
        // At y = 5 the bumpable is 4 above the bump point, yet x alone decides: the plane follows
        // the tilted axis and ignores world height.
        m_pEntity->SetPosition(qCVec3(c.m_fX, 5.0f, 0.0f), "test");
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oOnInteract);
        list.Append(&spinBumper);
        m_pBumperEntity = MakeEntity(list);
        qCQuaternion tilt;
        tilt.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 0.0f, -1.0f));
        m_pBumperEntity->SetRotation(tilt);
        auto* spin = Get<qCTkEntityCpntSpinBumpable>("spin");
        auto* bumper =
            static_cast<qCTkEntityCpntSpinBumper*>(m_pBumperEntity->FindCpnt(qCTkEntityCpntSpinBumper::s_pMetaClass));
        spin->Activate();
        bumper->Activate();
        // Well past the delay of 5, so the bumpable's delay does not stand in the way of the first
        // bump.
        m_oHost.m_fSceneTime = 10.0f;
        Listen(spin, qCTkEntityCpntSpinBumpable::kBumpPointValueId, m_aoLogs[2]);
        bumper->Interact(*spin);
        EXPECT_EQ(m_aoLogs[2].Joined(), c.m_bAccepted ? "(0 1 0)" : "") << c.m_fX << ": once, the delay refuses the second ask";
        EXPECT_EQ(Get<qIEntityCpnt>("bumped")->IsActive(), c.m_bAccepted) << c.m_fX;
        // Checks the bumper's side as well: its picked component "spun" is switched on together
        // with the bumpable's mark.
        EXPECT_EQ(bumper->GetOnSpinBumpCpnt()->IsActive(), c.m_bAccepted) << c.m_fX;
        EXPECT_FLOAT_EQ(spin->GetLastRefusedTime(), 0.0f) << c.m_fX << ": the second ask is refused before the delay test";
        m_aoLogs[2].m_vValues.clear();
        TearDown();
    }
}

TEST_F(TkBumpersTest, TheAutoBumpableAcceptsAnyInteractorOnlyWhileEnabled)
{
    qCTkEntityCpntAutoBumpableSettings auto_;
    TkName(auto_, "auto");
    // The scene time of 3 set below is beyond this delay, so the enabled switch is what separates
    // the two passes.
    auto_.m_fDelay = 1.0f;
    for (bool enabled : {false, true})
    {
        auto_.m_oEnabledValue.m_oDefault.SetBool(enabled);
        m_vpSettings = {};
        Add(auto_);
        Build();
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oBumper);
        m_pBumperEntity = MakeEntity(list);
        // The accepted interactor's position is what gets published as the target, hence "(4 2 1)"
        // below.
        m_pBumperEntity->SetPosition(qCVec3(4.0f, 2.0f, 1.0f), "test");
        auto* cpnt = Get<qCTkEntityCpntAutoBumpable>("auto");
        cpnt->Activate();
        Listen(cpnt, qCTkEntityCpntAutoBumpable::kTargetValueId, m_aoLogs[3]);
        m_oHost.m_fSceneTime = 3.0f;
        // The bumper is not activated in this test; the enabled bumpable accepts it all the same.
        EXPECT_EQ(cpnt->OnInteract(*Bumper()), enabled);
        EXPECT_EQ(m_aoLogs[3].Joined(), enabled ? "(4 2 1)" : "");
        EXPECT_FLOAT_EQ(cpnt->GetLastAcceptedTime(), enabled ? 3.0f : 0.0f) << "the delay restarts only when accepted";
        m_aoLogs[3].m_vValues.clear();
        TearDown();
    }
}

// Each settings class is written in its older layouts and read by the current code. Fields get
// values that differ from their defaults, so a default on reading shows that the layout did not
// store the field.
TEST(TkBumperSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkEntityCpntBumperSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntBumperSettings written;
        written.m_eInteractionType = 3;
        written.m_v3TargetOffset = qCVec3(1.0f, 2.0f, 3.0f);
        written.m_fPlaneOffset = 0.25f;
        written.m_fFlightTime = 1.5f;
        written.m_oGravityValue.m_oDefault.SetFloat(-20.0f);
        written.m_bTargetMode = true;
        written.m_fHeight = 4.0f;
        written.m_fBoostedHeight = 6.0f;
        written.m_bBumpFlag = true;
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntBumperSettings::GetStaticMetaClass()};
            // Ends with the block, so the load below runs with the current layout.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntBumperSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << "\n" << text;
        // The fields appear step by step. Text of minor 6, for example, returns the type 3, the
        // offset 0.25 and the flight time 1.5, but gravity, mode and height fall back to -9.81,
        // false and 2.
        EXPECT_EQ(read.m_eInteractionType, minor >= 3 ? 3u : 0u) << minor;
        EXPECT_EQ(read.m_fPlaneOffset, minor >= 5 ? 0.25f : 0.0f) << minor;
        EXPECT_EQ(read.m_v3TargetOffset.m_fZ, minor >= 5 ? 3.0f : 0.0f) << minor;
        EXPECT_EQ(read.m_fFlightTime, minor >= 6 ? 1.5f : 1.0f) << minor;
        EXPECT_EQ(read.m_oGravityValue.m_oDefault.GetFloat(), minor >= 7 ? -20.0f : -9.81f) << minor;
        EXPECT_EQ(read.m_bTargetMode, minor >= 7) << minor;
        EXPECT_EQ(read.m_fHeight, minor >= 7 ? 4.0f : 2.0f) << minor;
        // Arrives two minors after the plain height: at minors 7 and 8 the height reads 4 and the
        // boosted height still 3.
        EXPECT_EQ(read.m_fBoostedHeight, minor >= 9 ? 6.0f : 3.0f) << minor;
        EXPECT_EQ(read.m_bBumpFlag, minor >= 10) << minor;
    }
    for (u32 minor = 0; minor <= qCTkEntityCpntBumpableSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntBumpableSettings written;
        written.m_fRadius = 0.75f;
        TkPick(written.m_oOnBumpedCpnt, "on");
        TkPick(written.m_oAutoBumpStateCpnt, "auto");
        written.m_oBoostValue.m_oDefault.SetBool(true);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntBumpableSettings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntBumpableSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << "\n" << text;
        // The radius is stored in every layout, so it has no condition on the minor.
        EXPECT_EQ(read.m_fRadius, 0.75f) << minor;
        EXPECT_EQ(read.m_oOnBumpedCpnt.m_oMainId.GetId() != 0, minor >= 3) << minor;
        // At minors 3 and 4 the bumped component is kept while this one comes back unset.
        EXPECT_EQ(read.m_oAutoBumpStateCpnt.m_oMainId.GetId() != 0, minor >= 5) << minor;
        EXPECT_EQ(read.m_oBoostValue.m_oDefault.GetBool(), minor >= 6) << minor;
    }
    for (u32 minor = 0; minor <= 3; ++minor)
    {
        qCTkEntityCpntSpinBumperSettings bumper;
        TkPick(bumper.m_oOnSpinBumpCpnt, "on");
        bumper.m_fPlaneOffset = 0.5f;
        qCTkEntityCpntSpinBumpableSettings bumpable;
        TkPick(bumpable.m_oOnSpinBumpedCpnt, "on");
        std::string bumperText, bumpableText;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntSpinBumperSettings::GetStaticMetaClass(),
                                            qCTkEntityCpntSpinBumpableSettings::GetStaticMetaClass()};
            // Both classes are held at the same minor, although their component picks were added
            // at different ones: 2 for the bumper and 3 for the bumpable.
            const CMetaOlderVersions older(classes, 2, minor);
            bumperText = SaveToText(bumper);
            bumpableText = SaveToText(bumpable);
        }
        qCTkEntityCpntSpinBumperSettings readBumper;
        qCTkEntityCpntSpinBumpableSettings readBumpable;
        ASSERT_TRUE(LoadFromText(bumperText, readBumper)) << minor;
        ASSERT_TRUE(LoadFromText(bumpableText, readBumpable)) << minor;
        EXPECT_EQ(readBumper.m_oOnSpinBumpCpnt.m_oMainId.GetId() != 0, minor >= 2) << minor;
        EXPECT_EQ(readBumper.m_fPlaneOffset, minor >= 3 ? 0.5f : 0.0f) << minor;
        EXPECT_EQ(readBumpable.m_oOnSpinBumpedCpnt.m_oMainId.GetId() != 0, minor >= 3) << minor;
    }
    // Checked in the current layout alone: the written true must survive one round trip.
    qCTkEntityCpntAutoBumpableSettings autoWritten;
    autoWritten.m_oEnabledValue.m_oDefault.SetBool(true);
    qCTkEntityCpntAutoBumpableSettings autoRead;
    ASSERT_TRUE(LoadFromText(SaveToText(autoWritten), autoRead));
    EXPECT_TRUE(autoRead.m_oEnabledValue.m_oDefault.GetBool());
}
// Data of the first layouts records the component settings as the bumper's parent.
TEST(TkBumperSettings, TheFirstLayoutsParentIsUpgraded)
{
    EnsureMetaStarted();
    qCTkEntityCpntBumperSettings written;
    TkName(written, "bumper");
    std::string text;
    {
        const qIMetaClass* classes[] = {qCTkEntityCpntBumperSettings::GetStaticMetaClass()};
        // Minor 2 is the layout whose text is altered below; the "(1.2)" searched for is its
        // version mark.
        const CMetaOlderVersions older(classes, 1, 2);
        text = SaveToText(written);
    }
    // The type ids are taken from the meta classes at run time, so the text to replace follows
    // them if they change.
    const std::string interactor =
        "[" + std::to_string(qCTkEntityCpntInteractorSettings::GetStaticMetaClass()->GetTypeId()) + "]";
    const std::string base = "[" + std::to_string(qIEntityCpntSettings::GetStaticMetaClass()->GetTypeId()) + "]";
    // Swaps the recorded parent from the interactor settings to the component settings. The
    // assertion fails if the text lacks the expected mark, which keeps the test from passing on
    // unaltered data.
    ASSERT_TRUE(ReplaceOnce(text, "(1.2)<" + interactor, "(1.2)<" + base)) << text;
    qCTkEntityCpntBumperSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    // The name belongs to the component settings' part, so it survives only if that part is
    // matched to the right ancestor.
    EXPECT_EQ(read.m_oName.GetId(), written.m_oName.GetId()) << "the base part is read";
    // Minor 2 does not store the height, so the default of 2 is expected.
    EXPECT_EQ(read.m_fHeight, 2.0f);
}
