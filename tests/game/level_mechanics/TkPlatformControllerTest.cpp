// The platform controller: back and forth with its waits, no overshoot and snapped lift paths,
// teleporting back, activation-driven and frozen platforms, quarter turns (about the platform's own
// axis), curve following with a start ratio, the difficulty's speed factor, a meta copy, refused activations,
// every stored layout, and the data check of an entity mixing dynamic and other platforms.
#include "game/level_mechanics/TkPlatformController.h"

#include "../quests/TkQuestTestSupport.h"
#include "entity/SpawnerSceneTestSupport.h"
#include "game_framework/CheckReport.h"
#include "app/SettingsTestSupport.h"
#include "game/quests/TkDifficulty.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
// A platform entity with two marker components, one activated on each departure and one on each
// arrival, whose activations are counted. Tests change m_oSettings between construction and Start,
// then activate the controller and advance it with the fixture's Run. Index 0 of the marks and
// counts is departures, index 1 arrivals.
struct CTkPlatform : CTkQuestEntity
{
    CTkPlatform() : CTkQuestEntity("Platform")
    {
        TkName(m_oSettings, "platform");
        TkName(m_aoMarks[0], "left");
        TkName(m_aoMarks[1], "arrived");
        // The marks switch themselves off, so every departure or arrival is a new activation and
        // the counts can go past 1.
        m_aoMarks[0].m_bAutoDeactivate = m_aoMarks[1].m_bAutoDeactivate = true;
        TkPick(m_oSettings.m_oDepartureTarget, "left");
        TkPick(m_oSettings.m_oArrivalTarget, "arrived");
        // The X of 0.05 is small enough to be snapped to the start's. What is left, 3 up and 4
        // along, is a path of exactly 5 units, so one unit travelled is (0, 0.6, 0.8) and the trip
        // takes 5 s at the default speed of 1.
        m_oSettings.m_v3Destination = qCVec3(0.05f, 3.0f, 4.0f);
        Add(m_oSettings);
        Add(m_aoMarks[0]);
        Add(m_aoMarks[1]);
    }
    // The destructor's body runs before the members are destroyed, so the entity is taken down
    // while its settings and the counters its signals point to still exist.
    ~CTkPlatform() { TearDown(); }
    void Start(qCTkGameScene& scene, CTkPlayerHost& host)
    {
        // Build comes first because the marks exist only afterwards; the counters are connected
        // before any test activates the platform, so no departure is missed.
        Build(scene, host);
        for (int i = 0; i < 2; ++i)
            Get<qIEntityCpnt>(i == 0 ? "left" : "arrived")
                ->m_oActivationBeginSignal.ConnectFunction<&Count>(&m_aiCounts[i]);
    }
    // The connected pointer arrives as the first argument, so one function serves both counters.
    static void Count(int* count, qIEntityCpnt*) { ++*count; }
    qCTkEntityCpntPlatformController* Cpnt() const { return Get<qCTkEntityCpntPlatformController>("platform"); }
    const qCVec3& Position() const { return m_pEntity->GetPosition(); }

    qCTkEntityCpntPlatformControllerSettings m_oSettings;
    CTkMarkCpntSettings m_aoMarks[2];
    int m_aiCounts[2] = {0, 0};
};

class TkPlatformTest : public TkQuestTest
{
protected:
    // Pre-update frames of dt for a duration.
    // An exact binary step: waits and trips end on whole frames.
    void Run(f32 seconds, f32 dt = 0.125f)
    {
        // The small slack keeps rounding from adding a frame: 2.0 s at 0.125 s is exactly 16
        // frames. A duration that is no multiple of the step is rounded up to a whole frame.
        for (f32 t = 0.0f; t < seconds - 1e-4f; t += dt)
            m_oHost.RunPhase(EntityPhase_PreUpdate, dt);
    }
};

::testing::AssertionResult Near(const qCVec3& a, const qCVec3& b, f32 tolerance = 1e-3f)
{
    // Returns an assertion result and not a bool, so a failure prints both points.
    if (a.GetDistance(b) < tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.m_fX << " " << a.m_fY << " " << a.m_fZ << ") is not (" << b.m_fX
                                         << " " << b.m_fY << " " << b.m_fZ << ")";
}
} // namespace

// Back and forth: a full wait, the trip at its speed ending exactly on the (snapped) end point,
// the wait there and the way back.
TEST_F(TkPlatformTest, APlatformGoesBackAndForthWithItsWaits)
{
    CTkPlatform platform;
    platform.Start(m_oScene, m_oHost);
    qCTkEntityCpntPlatformController* cpnt = platform.Cpnt();
    // Read before activation: the end point is already settled when the entity has been built.
    EXPECT_EQ(cpnt->GetEndPoint().m_fX, 0.0f) << "within 0.1 of the start: a pure lift path";
    cpnt->Activate();
    // Fifteen frames, one short of the 2 s wait, so the platform must still be at its start. The
    // next single frame completes the wait.
    Run(1.875f);
    EXPECT_TRUE(Near(platform.Position(), qCVec3(0, 0, 0)));
    EXPECT_EQ(platform.m_aiCounts[0], 0);
    Run(0.125f);
    EXPECT_EQ(platform.m_aiCounts[0], 1) << "left after 2 s";
    // Half of the 5 s trip, so 2.5 of 5 units.
    Run(2.5f);
    EXPECT_TRUE(Near(platform.Position(), qCVec3(0.0f, 1.5f, 2.0f)));
    EXPECT_NEAR(cpnt->GetProgress(), 0.5f, 1e-3f);
    // The remaining 2.5 s and one frame more; a platform that didn't stop at its end would be
    // 0.125 units past it.
    Run(2.625f);
    EXPECT_TRUE(Near(platform.Position(), qCVec3(0.0f, 3.0f, 4.0f))) << "never past its end";
    EXPECT_EQ(platform.m_aiCounts[1], 1);
    EXPECT_TRUE(cpnt->IsWaiting());
    // The wait of 2 s, the 5 s back and two spare frames. Coming home counts as an arrival too, so
    // both counters reach 2.
    Run(2.0f + 5.25f);
    EXPECT_TRUE(Near(platform.Position(), qCVec3(0, 0, 0)));
    EXPECT_EQ(platform.m_aiCounts[1], 2);
    EXPECT_EQ(platform.m_aiCounts[0], 2);
}

// A copy made through the meta class mid-trip carries the bound speed and moves on at it.
TEST_F(TkPlatformTest, AMetaCopyMovesOnAtTheBoundSpeed)
{
    CTkPlatform platform;
    platform.m_oSettings.m_oSpeed.m_oDefault.SetFloat(2.0f);
    platform.Start(m_oScene, m_oHost);
    platform.Cpnt()->Activate();
    // The wait, then 1.25 s at speed 2, which is 2.5 units and the middle of the path.
    Run(2.0f + 1.25f);
    ASSERT_TRUE(Near(platform.Position(), qCVec3(0.0f, 1.5f, 2.0f)));
    qIMetaClass* meta = qCTkEntityCpntPlatformController::s_pMetaClass;
    // The copy acts on the same entity as the original, which is why the platform's own position
    // shows the copy's move.
    auto* copy = static_cast<qCTkEntityCpntPlatformController*>(meta->CloneInstance(platform.Cpnt()));
    ASSERT_NE(copy, nullptr);
    qSTime time;
    time.m_fElapsed = 0.5f;
    // Called directly and not through the host, so only the copy advances: one unit on from (0,
    // 1.5, 2) adds (0, 0.6, 0.8).
    copy->PreUpdate(time);
    EXPECT_TRUE(Near(platform.Position(), qCVec3(0.0f, 2.1f, 2.8f))) << "1 unit in 0.5 s at 2 units a second";
    // Deleted through the meta class that created it, while the platform's entity is still there.
    meta->DeleteInstance(copy);
}

// The behaviours the flags choose, each from a fresh platform activated at time 0.
TEST_F(TkPlatformTest, FlagsChooseTeleportsDrivingAndFreezing)
{
    {
        SCOPED_TRACE("teleport back");
        CTkPlatform platform;
        platform.m_oSettings.m_bTeleportBack = true;
        platform.Start(m_oScene, m_oHost);
        platform.Cpnt()->Activate();
        // Runs frame by frame to stop on the very frame of arrival, so the 2 s that follow line up
        // with the wait. The limit of 200 frames ends the loop if the platform never arrives.
        for (int frame = 0; frame < 200 && platform.m_aiCounts[1] == 0; ++frame)
            Run(0.125f);
        ASSERT_EQ(platform.m_aiCounts[1], 1);
        Run(2.0f);
        EXPECT_EQ(platform.m_aiCounts[0], 2) << "left the destination after its wait";
        // The departure is signalled when the wait ends and the jump shows one frame later.
        Run(0.125f);
        EXPECT_TRUE(Near(platform.Position(), qCVec3(0, 0, 0))) << "jumped back at once";
        Run(1.0f);
        // One second at speed 1 without a wait. The tolerance of 0.13 allows for one frame of
        // travel, 0.125 units.
        EXPECT_TRUE(Near(platform.Position(), qCVec3(0.0f, 0.6f, 0.8f), 0.13f)) << "and set off without a wait";
    }
    {
        SCOPED_TRACE("activation driven");
        CTkPlatform platform;
        platform.m_oSettings.m_oActivationDriven.m_oDefault.SetBool(true);
        platform.Start(m_oScene, m_oHost);
        platform.Cpnt()->Activate();
        // Long enough to tell the modes apart: a plain platform would leave its destination again
        // after 9 s (2 waiting, 5 travelling, 2 waiting) and be on its way back by now.
        Run(10.0f);
        EXPECT_TRUE(Near(platform.Position(), qCVec3(0.0f, 3.0f, 4.0f))) << "stays at the destination";
        // Deactivation is what sends it home here, so the component must keep moving the platform
        // while it is inactive.
        platform.Cpnt()->Deactivate();
        Run(10.0f);
        EXPECT_TRUE(Near(platform.Position(), qCVec3(0, 0, 0))) << "back and staying at the start";
    }
    {
        SCOPED_TRACE("frozen while inactive");
        CTkPlatform platform;
        platform.m_oSettings.m_oReturnWhenInactive.m_oDefault.SetBool(false);
        // Switched off so that the first frame already departs, which puts the platform mid-trip
        // when it is deactivated.
        platform.m_oSettings.m_oFullWaitOnActivation.m_oDefault.SetBool(false);
        platform.Start(m_oScene, m_oHost);
        platform.Cpnt()->Activate();
        Run(0.125f);
        EXPECT_EQ(platform.m_aiCounts[0], 1) << "no full wait: it leaves at its first update";
        Run(2.5f);
        const qCVec3 at = platform.Position();
        platform.Cpnt()->Deactivate();
        Run(3.0f);
        EXPECT_TRUE(Near(platform.Position(), at));
    }
    {
        SCOPED_TRACE("start ratio and difficulty");
        // Set before the platform is started. The difficulty stays on the scene shared by these
        // blocks, so the case that changes it comes last.
        m_oScene.SetDifficulty(2);
        qCTkEntityCpntDifficultyBasedValueSettings modifier;
        // No picker of the platform refers to this component, so the name is all that the test
        // uses to tie the two together.
        TkName(modifier, "Difficulty Speed Modifier");
        // The values are 1, 2 and 3 for difficulties 0 to 2, so difficulty 2 must give a factor of
        // 3.
        for (int i = 0; i < 3; ++i)
            modifier.m_aoValues[i].SetFloat(f32(i + 1));
        CTkPlatform platform;
        platform.m_oSettings.m_fStartRatio = 0.5f;
        platform.m_oSettings.m_oWaitDuration.m_oDefault.SetFloat(0.0f);
        platform.Add(modifier);
        platform.Start(m_oScene, m_oHost);
        // The ratio already places the platform when it is built, before activation: half of 5
        // units.
        EXPECT_TRUE(Near(platform.Position(), qCVec3(0.0f, 1.5f, 2.0f)));
        platform.Cpnt()->Activate();
        EXPECT_EQ(platform.Cpnt()->GetSpeedFactor(), 3.0f);
        // One frame to get past the wait of no length; the travelling is measured from the next
        // frame on.
        Run(0.125f);
        // 0.5 s at 3 units a second adds 1.5 to the 2.5 units of the start, which makes 4 of 5, or
        // (0, 2.4, 3.2).
        Run(0.5f);
        EXPECT_TRUE(Near(platform.Position(), qCVec3(0.0f, 2.4f, 3.2f))) << "1.5 units in 0.5 s at 3 times";
    }
}

// Rotating: a quarter turn in 2 s, a wait of 2 s, again in the same direction; alternating swings
// back.
TEST_F(TkPlatformTest, RotatingPlatformsTurnStepByStep)
{
    for (bool alternate : {false, true})
    {
        SCOPED_TRACE(alternate);
        CTkPlatform platform;
        platform.m_oSettings.m_eMovementMode = qCTkEntityCpntPlatformControllerSettings::Mode_Rotating;
        platform.m_oSettings.m_oAlternateRotation.m_oDefault.SetBool(alternate);
        platform.Start(m_oScene, m_oHost);
        qCTkEntityCpntPlatformController* cpnt = platform.Cpnt();
        cpnt->Activate();
        // The wait, then 2 s at the default pi/4 a second, which makes pi/2, and one spare frame
        // that falls into the next wait.
        Run(2.0f + 2.125f);
        EXPECT_NEAR(std::fabs(cpnt->GetCurrentAngle()), 1.5707964f, 1e-4f);
        EXPECT_EQ(platform.m_aiCounts[1], 1);
        // Kept with its sign, since the test doesn't fix the direction of the turn, only that the
        // second step continues or undoes the first.
        const f32 first = cpnt->GetCurrentAngle();
        // The rest of the wait and the second turn, which ends 8 s after activation; 8.125 s have
        // passed by then.
        Run(2.0f + 2.0f);
        // Compared on the circle: pi and -pi are one angle.
        EXPECT_NEAR(std::cos(cpnt->GetCurrentAngle() - (alternate ? 0.0f : 2.0f * first)), 1.0f, 1e-4f);
        // The entity turned about its own Y axis.
        qCVec3 x, y, z;
        platform.m_pEntity->GetRotation().GetAxes(x, y, z);
        // A Y axis that still points straight up shows that the rotation was about Y alone.
        EXPECT_NEAR(y.m_fY, 1.0f, 1e-4f);
    }
}

// The turn is applied on the right of the rotation the platform started with: a platform tipped a
// quarter turn about X keeps its own Y axis (now world Z) while it turns about it, after its wait.
TEST_F(TkPlatformTest, ATippedPlatformTurnsAboutItsOwnAxis)
{
    CTkPlatform platform;
    platform.m_oSettings.m_eMovementMode = qCTkEntityCpntPlatformControllerSettings::Mode_Rotating;
    platform.Start(m_oScene, m_oHost);
    qCTkEntityCpntPlatformController* cpnt = platform.Cpnt();
    // The platform takes its starting rotation when it is bound, so the rotation is changed
    // between unbinding and binding again; otherwise the turn would build on the old one.
    cpnt->UnbindPersistentData();
    platform.m_pEntity->SetRotation(qCQuaternion(0.70710677f, 0.0f, 0.0f, 0.70710677f));
    cpnt->BindPersistentData();
    cpnt->Activate();
    // The wait and half of a quarter turn: 1 s at pi/4 a second.
    Run(2.0f + 1.0f);
    ASSERT_NEAR(std::fabs(cpnt->GetCurrentAngle()), 0.7853982f, 1e-4f);
    qCVec3 x, y, z;
    platform.m_pEntity->GetRotation().GetAxes(x, y, z);
    EXPECT_TRUE(Near(y, qCVec3(0.0f, 0.0f, 1.0f), 1e-4f));
    // The tipped platform's X axis starts along world X, and turning about world Z by 45 degrees
    // lifts it by sin 45 = 0.7071. A turn about world Y would have left this at 0.
    EXPECT_NEAR(std::fabs(x.m_fY), 0.70710677f, 1e-4f) << "the X axis swings out of the ground plane";
}

// Following a curve from a start ratio, arriving at its end; a curve-follow platform without a
// curve cannot be activated.
TEST_F(TkPlatformTest, CurvePlatformsFollowTheirCurveAndNeedOne)
{
    CTkPlatform lost;
    lost.m_oSettings.m_eMovementMode = qCTkEntityCpntPlatformControllerSettings::Mode_CurveFollow;
    lost.Start(m_oScene, m_oHost);
    // The activation is refused, so the component is still inactive right after the call.
    lost.Cpnt()->Activate();
    EXPECT_FALSE(lost.Cpnt()->IsActive());

    // Declared before the platforms that use it, so it is destroyed after them.
    qCCurve3dGo curve;
    curve.m_oControlLine.Clear();
    curve.m_oControlLine.AddPoint(qCVec3(0.0f, 0.0f, 0.0f));
    curve.m_oControlLine.AddPoint(qCVec3(0.0f, 0.0f, 10.0f));
    // The sampled line is derived from the control points and must be rebuilt after each change to
    // them.
    curve.RebuildSampledLine();
    // A straight curve of 10 units makes a ratio or a distance directly readable as a Z position.
    ASSERT_NEAR(curve.m_oCurve.GetLength(), 10.0f, 1e-3f);
    CTkPlatform platform;
    platform.m_oSettings.m_eMovementMode = qCTkEntityCpntPlatformControllerSettings::Mode_CurveFollow;
    platform.m_oSettings.m_fStartRatio = 0.2f;
    platform.m_oSettings.m_oSpeed.m_oDefault.SetFloat(2.0f);
    platform.Start(m_oScene, m_oHost);
    qCTkEntityCpntPlatformController* cpnt = platform.Cpnt();
    // The curve is read at binding, so it is swapped while unbound. Binding then puts the platform
    // at 0.2 x 10 = 2 on the curve.
    cpnt->UnbindPersistentData();
    cpnt->SetCurve(&curve);
    cpnt->BindPersistentData();
    EXPECT_TRUE(Near(platform.Position(), qCVec3(0.0f, 0.0f, 2.0f)));
    cpnt->Activate();
    ASSERT_TRUE(cpnt->IsActive());
    // After the wait, 2 s at speed 2 add 4 units to the 2 it started from.
    Run(2.0f + 2.0f);
    EXPECT_TRUE(Near(platform.Position(), qCVec3(0.0f, 0.0f, 6.0f)));
    // The last 4 units take 2 s; the half second more shows that it stops at the curve's end.
    Run(2.5f);
    EXPECT_TRUE(Near(platform.Position(), qCVec3(0.0f, 0.0f, 10.0f)));
    EXPECT_EQ(platform.m_aiCounts[1], 1);
    // The reverse of the setup: the platform lets go of the local curve while both still exist.
    cpnt->UnbindPersistentData();
    cpnt->SetCurve(nullptr);
    cpnt->BindPersistentData();

    // Binding with a curve places any platform on the curve's first point.
    curve.m_oControlLine.Clear();
    curve.m_oControlLine.AddPoint(qCVec3(1.0f, 2.0f, 3.0f));
    curve.m_oControlLine.AddPoint(qCVec3(1.0f, 2.0f, 13.0f));
    curve.RebuildSampledLine();
    CTkPlatform turning;
    // A rotating platform doesn't travel, so its new position can only come from the binding.
    turning.m_oSettings.m_eMovementMode = qCTkEntityCpntPlatformControllerSettings::Mode_Rotating;
    turning.Start(m_oScene, m_oHost);
    turning.Cpnt()->UnbindPersistentData();
    turning.Cpnt()->SetCurve(&curve);
    turning.Cpnt()->BindPersistentData();
    EXPECT_TRUE(Near(turning.Position(), qCVec3(1.0f, 2.0f, 3.0f)));
    turning.Cpnt()->UnbindPersistentData();
    turning.Cpnt()->SetCurve(nullptr);
    turning.Cpnt()->BindPersistentData();
}

// The debug view draws a speed-curve platform's curve, segment by segment, coloured from blue at
// the speed curve's lowest value to red at its highest; other platforms draw nothing.
TEST_F(TkPlatformTest, SpeedCurvePlatformsDrawTheirCurveBySpeed)
{
    // Stands in for the renderer and keeps the colour of each line in drawing order; the end
    // points are ignored.
    struct CLineRecorder : qCImRenderer
    {
        void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams& params) override
        {
            m_vColours.push_back(params.m_oColor);
        }
        std::vector<qCColor> m_vColours;
    };
    qCCurve3dGo curve;
    curve.m_oControlLine.Clear();
    for (f32 z : {0.0f, 5.0f, 10.0f})
        curve.m_oControlLine.AddPoint(qCVec3(0.0f, 0.0f, z));
    curve.RebuildSampledLine();
    // A line through n points has n - 1 segments, the number of lines expected below. At least
    // three points are needed so that two colours can be compared.
    const u32 points = curve.m_oCurve.GetPointCount();
    ASSERT_GE(points, 3u);
    struct Case
    {
        i32 mode;
        bool useSpeedCurve;
        bool draws;
    } cases[] = {
        {qCTkEntityCpntPlatformControllerSettings::Mode_CurveFollow, true, true},
        {qCTkEntityCpntPlatformControllerSettings::Mode_CurveFollow, false, false},
        {qCTkEntityCpntPlatformControllerSettings::Mode_BackAndForth, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.useSpeedCurve ? ", speed curve" : ""));
        CTkPlatform platform;
        platform.m_oSettings.m_eMovementMode = c.mode;
        platform.m_oSettings.m_bUseSpeedCurve = c.useSpeedCurve;
        // A linear speed curve rises steadily along the path, which is what allows the colours to
        // be checked as strictly increasing.
        platform.m_oSettings.m_oSpeedCurve.ResetToLinear();
        platform.Start(m_oScene, m_oHost);
        qCTkEntityCpntPlatformController* cpnt = platform.Cpnt();
        cpnt->UnbindPersistentData();
        cpnt->SetCurve(&curve);
        cpnt->BindPersistentData();
        CLineRecorder recorder;
        cpnt->DebugDraw(&recorder, nullptr);
        if (!c.draws)
        {
            EXPECT_TRUE(recorder.m_vColours.empty());
        }
        else
        {
            ASSERT_EQ(recorder.m_vColours.size(), points - 1);
            EXPECT_EQ(recorder.m_vColours.front(), qCColor(0.0f, 0.0f, 1.0f, 1.0f)) << "the slowest point";
            // Each segment is compared with the one before it, hence the start at 1. Red and blue
            // are two shares of one blend and add up to 1: 0.25 red goes with 0.75 blue.
            for (size_t i = 1; i < recorder.m_vColours.size(); ++i)
            {
                EXPECT_GT(recorder.m_vColours[i].m_fR, recorder.m_vColours[i - 1].m_fR) << "speed rises along it";
                EXPECT_NEAR(recorder.m_vColours[i].m_fR + recorder.m_vColours[i].m_fB, 1.0f, 1e-5f);
            }
            EXPECT_GT(recorder.m_vColours.back().m_fR, 0.5f);
        }
        // Done in every pass, since the curve is shared by all cases while each platform ends with
        // its own.
        cpnt->UnbindPersistentData();
        cpnt->SetCurve(nullptr);
        cpnt->BindPersistentData();
    }
}

// Every stored layout reads back; up to 1.3 the destination is an offset from the owner.
TEST(TkPlatformStoredForms, EveryLayoutReadsBack)
{
    EnsureMetaStarted();
    using Settings = qCTkEntityCpntPlatformControllerSettings;
    for (u32 minor = 0; minor <= Settings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        Settings written;
        // The values from here on are chosen to differ from the defaults, so that each check below
        // can tell a stored field from one the layout leaves out.
        written.m_v3Destination = qCVec3(1.0f, 2.0f, 3.0f);
        written.m_oSpeed.m_oDefault.SetFloat(4.0f);
        written.m_oRotationSpeed.m_oDefault.SetFloat(0.5f);
        written.m_eMovementMode = 1;
        written.m_iRotationAxis = 2;
        written.m_bOrientAlongCurve = true;
        written.m_bDynamicCollision = true;
        written.m_fStartRatio = 0.25f;
        written.m_oActivationDriven.m_oDefault.SetBool(true);
        written.m_bFlattenOrientation = true;
        written.m_bUseSpeedCurve = true;
        written.m_bTeleportBackWhenInactive = true;
        const qIMetaClass* classes[] = {Settings::GetStaticMetaClass()};
        std::string text;
        {
            // Only the writing happens in the older layout; the guard is gone before the text is
            // read.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.IsLegacy(), minor < 4);
        qCEntitySpawnerGo owner;
        // The owner stands at X = 10 so that an offset and a position give different results.
        owner.SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
        qCEntitySettings entitySettings;
        entitySettings.SetOwnerGo(&owner);
        // The conversion happens here and not while reading, and it needs the owner set above. A
        // legacy destination of X = 1 becomes 10 + 1 = 11; from minor 4 on it stays 1.
        read.LoadResources(&entitySettings);
        EXPECT_EQ(read.m_v3Destination.m_fX, minor < 4 ? 11.0f : 1.0f);
        read.UnloadResources();
        EXPECT_EQ(read.m_oSpeed.m_oDefault.GetFloat(), 4.0f);
        EXPECT_EQ(read.m_oRotationSpeed.m_oDefault.GetFloat(), minor >= 1 ? 0.5f : 0.7853982f);
        EXPECT_EQ(read.m_eMovementMode, minor >= 2 ? 1 : 0);
        // Below minor 5 the axis isn't stored and falls back to 1, not 0.
        EXPECT_EQ(read.m_iRotationAxis, minor >= 5 ? 2 : 1);
        EXPECT_EQ(read.m_bOrientAlongCurve, minor >= 6);
        EXPECT_EQ(read.m_bDynamicCollision, minor >= 7);
        EXPECT_EQ(read.m_fStartRatio, minor >= 9 ? 0.25f : 0.0f);
        EXPECT_EQ(read.m_oActivationDriven.m_oDefault.GetBool(), minor >= 10);
        EXPECT_EQ(read.m_bFlattenOrientation, minor >= 11);
        EXPECT_EQ(read.m_bUseSpeedCurve, minor >= 12);
        EXPECT_EQ(read.m_bTeleportBackWhenInactive, minor >= 13);
    }
    // A mode or axis past the tables is refused.
    for (int field = 0; field < 2; ++field)
    {
        // One field is broken at a time, so each must be refused on its own. Saving accepts the
        // value; it is the reading that fails.
        Settings bad;
        (field == 0 ? bad.m_eMovementMode : bad.m_iRotationAxis) = 3;
        Settings read;
        EXPECT_FALSE(LoadFromText(SaveToText(bad), read)) << field;
    }
}

namespace
{
using TkPlatformCheckTest = SpawnerScene;

// Turns the engine's string into a std::string for searching and printing, taking the length from
// the string itself.
std::string CheckText(const qCTString<qChar>& text)
{
    return std::string(text.CStr(), text.GetLength());
}
} // namespace

// An entity whose platforms are not all dynamic: each other one is reported by its path (the
// holder's label, the description, the name), the holder's note and its debug name.
TEST_F(TkPlatformCheckTest, MixedCollisionModesNameThePlatformAndItsHolder)
{
    struct Case
    {
        const char* name;
        const char* note;
        const char* description;
        // Only the beginning of the message, up to the part that names the platform and its
        // holder. An empty description is left out of the path, as in Lift\PC, while an empty note
        // still leaves its slash in front of the name.
        const char* expected;
    };
    const Case cases[] = {
        {"Lift", "north", "", "The Platform Controller [Lift\\PC] on the entity [north/Lift] is not in dynamic"},
        // An unnamed spawner's label: its class label with its model and component count.
        {"", "", "Deck",
         "The Platform Controller [Entity SpawnerNoModel+2Cpnt\\Deck\\PC] on the entity [/Entity SpawnerNoModel+2Cpnt "
         "(no name)] is not in dynamic"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTString<qChar>(c.name));
        spawner->SetNote(qCTString<qChar>(c.note));
        // This one keeps the default collision, which is not dynamic; together with the dynamic
        // one below it makes the mixed entity that the check reports.
        auto* other = new qCTkEntityCpntPlatformControllerSettings();
        other->m_oName = qCHashId("PC"_qs);
        other->m_sDescription = qCTString<qChar>(c.description);
        auto* dynamic = new qCTkEntityCpntPlatformControllerSettings();
        dynamic->m_oName = qCHashId("PC2"_qs);
        dynamic->m_bDynamicCollision = true;
        spawner->GetSettings().AddCpntSettings(other);
        spawner->GetSettings().AddCpntSettings(dynamic);
        Add(spawner);
        // The scene is started once, with the first spawner; the second is added while it runs,
        // and the frame below gives it its entity.
        if (!m_oScene.IsStarted())
            Start();
        Frame();
        ASSERT_NE(spawner->GetEntity(), nullptr);
        qCCheckReport report;
        // Pass 0 does the reporting; pass 1 is tried further down and must stay silent.
        other->Check(0, report, &spawner->GetSettings());
        ASSERT_EQ(report.GetCount(qSCheckSeverity::Error), 1u);
        const std::string text = CheckText(report.GetEntry(0)->m_sMessage);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test that doesn't scan the rest of the message.
        EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
        // A fresh report, so the error found above doesn't count against the silent calls.
        qCCheckReport quiet;
        dynamic->Check(0, quiet, &spawner->GetSettings());
        other->Check(1, quiet, &spawner->GetSettings());
        EXPECT_EQ(quiet.GetEntryCount(), 0u) << "the dynamic one, and the other passes, report nothing";
    }
}
