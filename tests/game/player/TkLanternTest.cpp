// The lantern: its states and their components, following a path with pauses, detection in its
// cone, chase, capture and search, travelling to a path, and its scene slot.
#include "TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"

#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkLantern.h"
#include "game/player/TkSceneSlots.h"
#include "kernel/system/LogTestSupport.h"
#include "game_framework/GameLevel.h"
#include "world/Curve3dGo.h"
#include "physics/FakePhysicWorldTestSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
using Lantern = qCTkEntityCpntLanternController;
using State = qSTkLanternState;

// Fixture with one entity holding the lantern, its path and a marker component for the chase
// state, plus an optional second entity for the player. Tests change the settings members first,
// then build, then step time by hand with Frame. The components are looked up by the names given
// in SetUp, so renaming a settings object there breaks the accessors below.
class TkLanternTest : public TkPlayerEntityTest
{
protected:
    // The base SetUp runs first because the scene, the names and the added settings belong to its
    // part of the fixture. The chase picker and the marker settings share the name "chase", which
    // is what ties that component to the state.
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        m_oScene.SetPhysicWorld(&m_oWorld);
        TkName(m_oLantern, "lantern");
        TkName(m_oPath, "path");
        TkName(m_oChaseMark, "chase");
        TkPick(m_oLantern.m_vpStateCpntPickers[State::Chase], "chase");
        Add(m_oLantern);
        Add(m_oPath);
        Add(m_oChaseMark);
        m_oLine.AddPoint(qCVec3(0.0f, 5.0f, 0.0f));
        m_oLine.AddPoint(qCVec3(10.0f, 5.0f, 0.0f));
        // The length is refreshed after the last point is added. The route runs along x at height
        // 5 for 10 units, so a distance along it equals the x coordinate, which the expectations
        // rely on.
        m_oLine.UpdateLength();
    }
    // The player entity is released before the base tears down what it was built with. Left to the
    // member destructor, it would outlive that teardown.
    void TearDown() override
    {
        m_pPlayer.reset();
        TkPlayerEntityTest::TearDown();
    }
    // Settings that matter while building must be set before this call. The route is given
    // directly as a line, so these tests need no curve objects; the null second argument means
    // there is no look-at line.
    void BuildLantern()
    {
        Build();
        Lamp()->Activate();
        Path()->SetLines(&m_oLine, nullptr);
    }
    // A player character (controller only) at position.
    void MakePlayer(const qCVec3& position)
    {
        TkName(m_oPlayerController, "player");
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oPlayerController);
        m_pPlayer = MakeEntity(settings);
        m_pPlayer->SetPosition(position, "test");
        auto* controller = static_cast<qCTkEntityCpntCharacterController*>(
            m_pPlayer->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
        controller->Activate();
    }
    qCTkEntityCpntCharacterController* Player() const
    {
        return static_cast<qCTkEntityCpntCharacterController*>(
            m_pPlayer->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    }
    Lantern* Lamp() const { return Get<Lantern>("lantern"); }
    qCTkEntityCpntLanternPath* Path() const { return Get<qCTkEntityCpntLanternPath>("path"); }
    // Advances the running clock, then hands the lantern a copy whose elapsed time is exactly dt.
    // Just the lantern's PostUpdate runs: the player and the path component stay as the test left
    // them.
    void Frame(f32 dt)
    {
        m_oTime.Advance(dt);
        qSTime frame = m_oTime;
        frame.m_fElapsed = dt;
        Lamp()->PostUpdate(frame);
    }
    // Appends a default pause point and then fills it through its index, the last one. Points are
    // kept in the order of the calls.
    void Pause(f32 distance, f32 pause)
    {
        m_oPath.m_voPausePoints.Append(qCTkLanternPathPausePoint());
        m_oPath.m_voPausePoints[m_oPath.m_voPausePoints.GetCount() - 1].m_fDistance = distance;
        m_oPath.m_voPausePoints[m_oPath.m_voPausePoints.GetCount() - 1].m_fPause = pause;
    }

    qCFakePhysicWorld m_oWorld;
    qCTkEntityCpntLanternControllerSettings m_oLantern;
    qCTkEntityCpntLanternPathSettings m_oPath;
    CTkMarkCpntSettings m_oChaseMark;
    qCTkEntityCpntCharacterControllerSettings m_oPlayerController;
    qCLine3d m_oLine;
    std::unique_ptr<qCEntity> m_pPlayer;
    qSTime m_oTime;
};
} // namespace

TEST_F(TkLanternTest, TheStateComponentIsActiveExactlyInItsState)
{
    BuildLantern();
    // The lookup takes the address of the hashed name, so the id needs a variable of its own.
    const u32 id = qCHashId(qCTStringRef<qChar>("chase")).GetId();
    qIEntityCpnt* mark = m_pEntity->FindCpntByName(&id);
    Lamp()->SetState(State::Chase);
    EXPECT_TRUE(mark->IsActive());
    Lamp()->SetState(State::Chase); // same state: nothing toggles
    EXPECT_TRUE(mark->IsActive());
    Lamp()->SetState(State::Search);
    EXPECT_FALSE(mark->IsActive());
    // The lantern holds the scene's slot while it is active; the deactivation below must empty it,
    // or the scene would keep pointing at a lantern that is out of use.
    EXPECT_EQ(qSTkSceneSlots::GetLantern(&m_oScene), Lamp());
    Lamp()->Deactivate();
    EXPECT_EQ(qSTkSceneSlots::GetLantern(&m_oScene), nullptr);
}

TEST_F(TkLanternTest, FollowingBouncesWithTheEndPauseAndPausesAtTheFirstPointCrossed)
{
    m_oPath.m_fSpeed = 2.0f;
    // With the teleport the lantern starts on the route at distance 0 and in FollowPath, so no
    // travelling time has to be counted in the steps below.
    m_oPath.m_bTeleport = true;
    Pause(2.0f, 0.5f);
    Pause(2.5f, 9.0f); // crossed in the same step: only the first counts
    BuildLantern();
    // A player 100 units below is far out of detection range, so no chase interrupts the path
    // following.
    MakePlayer(qCVec3(0.0f, -100.0f, 0.0f));
    Path()->Activate();
    ASSERT_EQ(Lamp()->GetPath(), Path());
    EXPECT_EQ(Lamp()->GetState(), State::FollowPath);
    EXPECT_FLOAT_EQ(Lamp()->GetLogicalPosition().m_fX, 0.0f);
    // At speed 2 a frame of 0.5 covers 1 unit, so two frames end exactly on the pause point at 2.
    // Arriving on a point does not start its pause; the step that leaves it does.
    for (int i = 0; i < 2; ++i)
        Frame(0.5f); // distance 2: the pause at 2 starts the next step
    EXPECT_FLOAT_EQ(Lamp()->GetPauseTimer(), 0.0f);
    // This step goes from 2 to 3 and passes both points. It is completed in full, and the timer
    // takes 0.5 from the point at 2, not 9 from the one at 2.5.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(Lamp()->GetPathDistance(), 3.0f);
    EXPECT_FLOAT_EQ(Lamp()->GetPauseTimer(), 0.5f);
    Frame(0.5f); // waits
    EXPECT_FLOAT_EQ(Lamp()->GetPathDistance(), 3.0f);
    // The wait used up the 0.5 pause, so seven frames of 1 unit lead from 3 to the end at 10.
    // There the direction flips and the end pause of 2 is loaded.
    for (int i = 0; i < 7; ++i)
        Frame(0.5f);
    EXPECT_FLOAT_EQ(Lamp()->GetPathDistance(), 10.0f);
    EXPECT_FALSE(Lamp()->IsForward());
    EXPECT_FLOAT_EQ(Lamp()->GetPauseTimer(), 2.0f);
}

TEST_F(TkLanternTest, StartDistancesAreKeptOnTheRoute)
{
    BuildLantern();
    // The start is clamped to the route's 0 to 10: 25 becomes 10, -3 becomes 0 and 4 stays. With
    // the nearest option the entity at (6, 8, 1) projects onto the route at x = 6, and the stored
    // start of 0 is ignored.
    const struct
    {
        f32 start;
        bool nearest;
        f32 expected;
    } kCases[] = {{25.0f, false, 10.0f}, {-3.0f, false, 0.0f}, {4.0f, false, 4.0f}, {0.0f, true, 6.0f}};
    m_pEntity->SetPosition(qCVec3(6.0f, 8.0f, 1.0f), "test");
    for (const auto& c : kCases)
    {
        // The settings are changed after the build, so this also relies on the path component
        // reading them at the time of the call.
        m_oPath.m_fStartDistance = c.start;
        m_oPath.m_bStartAtNearest = c.nearest;
        EXPECT_NEAR(Path()->GetStartDistance(), c.expected, 1e-4f) << c.start;
    }
}

TEST_F(TkLanternTest, WithoutATeleportTheLanternTravelsToThePathFirst)
{
    // Without smoothing the positions follow the travel speed directly, which keeps the numbers
    // below exact.
    m_oLantern.m_fPositionSmoothTime = 0.0f;
    BuildLantern();
    MakePlayer(qCVec3(0.0f, -100.0f, 0.0f));
    m_pEntity->SetPosition(qCVec3(0.0f, 35.0f, 0.0f), "test");
    // The entity's position and the lantern's logical position are separate values, so both are
    // placed at the same start.
    Lamp()->SetLogicalPosition(qCVec3(0.0f, 35.0f, 0.0f));
    Path()->Activate();
    EXPECT_EQ(Lamp()->GetState(), State::TravelToPath);
    Frame(1.0f);
    EXPECT_NEAR(Lamp()->GetLogicalPosition().m_fY, 20.0f, 1e-4f); // 15 units a second
    // The route starts at (0, 5, 0), 30 units below the lantern. At 15 a second, 35 becomes 20 and
    // then 5, and by the third frame the lantern must have switched to following.
    Frame(1.0f);
    Frame(1.0f);
    EXPECT_EQ(Lamp()->GetState(), State::FollowPath);
}

// A route without points is not followed (there is nowhere on it to go): the lantern stays as it
// is, and the path says so once.
TEST_F(TkLanternTest, ARouteWithoutPointsLeavesTheLanternWhereItIs)
{
    BuildLantern();
    qCLine3d empty;
    Path()->SetLines(&empty, nullptr);
    const u32 before = Lamp()->GetState();
    // The capture has to exist before the first activation, as the warning is expected there. The
    // second activation checks that it is not repeated.
    CLogCapture log;
    Path()->Activate();
    Path()->Deactivate();
    Path()->Activate();
    EXPECT_EQ(Lamp()->GetPath(), nullptr);
    EXPECT_EQ(Lamp()->GetState(), before);
    const auto warnings = std::count_if(log.Lines().begin(), log.Lines().end(), [](const CLogCapture::SLine& line) {
        return line.m_sText.find("has no route points: the lantern stays still") != std::string::npos;
    });
    EXPECT_EQ(warnings, 1);
}

// The light's spot is measured from where the lantern is shown, not from where it is heading.
TEST_F(TkLanternTest, TheSpotAngleIsTakenFromTheLanternsOwnPosition)
{
    BuildLantern();
    MakePlayer(qCVec3(0.0f, -100.0f, 0.0f));
    m_pEntity->SetPosition(qCVec3(3.0f, 5.0f, 4.0f), "test");
    Lamp()->SetLogicalPosition(qCVec3(3.0f, 5.0f, 4.0f));
    Path()->Activate();
    ASSERT_EQ(Lamp()->GetState(), State::TravelToPath);
    // The route's start (0, 5, 0) is 5 units away, so the logical position is already off the
    // shown one after this frame, and the two would give different distances to measure from.
    Frame(0.1f); // heads 1.5 towards the path while the shown lantern is still at (3, 5, 4)
    EXPECT_NEAR(Lamp()->GetConeHalfAngle(), 0.674741f, 1e-4f); // atan(4 / 5), the target at the origin
    Lamp()->BindPersistentData(); // a fresh start forgets the spot
    EXPECT_EQ(Lamp()->GetConeHalfAngle(), 0.0f);
}

// Here the lantern sits at the origin with its beam along +z, and the player is tested by a sight
// point 1 unit above their position. Three things can hide them: the range of 15, the cone's half
// angle and a physics hit in between.
TEST_F(TkLanternTest, ThePlayerIsSeenOnlyStrictlyInsideTheConeAndTheRange)
{
    BuildLantern();
    MakePlayer(qCVec3(0.0f, -1.0f, 10.0f)); // the sight point is (0, 0, 10), on the beam
    Lamp()->SetConeHalfAngle(0.3f);
    EXPECT_TRUE(Lamp()->CanSeePlayer());
    m_pPlayer->SetPosition(qCVec3(0.0f, -1.0f, 15.0f), "test"); // exactly at the range
    EXPECT_FALSE(Lamp()->CanSeePlayer());
    m_pPlayer->SetPosition(qCVec3(10.0f, -1.0f, 0.0f), "test"); // a quarter turn off the beam
    // acos(0) is a quarter turn, the same angle as the player's direction (10, 0, 0) makes with
    // the beam. Equality counts as outside; the next larger float is enough to be seen.
    Lamp()->SetConeHalfAngle(std::acos(0.0f));
    EXPECT_FALSE(Lamp()->CanSeePlayer()); // on the edge
    Lamp()->SetConeHalfAngle(std::nextafter(std::acos(0.0f), 2.0f));
    EXPECT_TRUE(Lamp()->CanSeePlayer());
    // Back on the beam and within range, so the hit added next is the sole reason for not being
    // seen.
    m_pPlayer->SetPosition(qCVec3(0.0f, -1.0f, 10.0f), "test");
    m_oWorld.m_vHits.push_back({nullptr, qCVec3(0.0f, 1.0f, 0.0f), 0.5f}); // a wall between
    EXPECT_FALSE(Lamp()->CanSeePlayer());
}

TEST_F(TkLanternTest, ACompletedCaptureKillsThePlayerUnlessTheCheatSparesThem)
{
    BuildLantern();
    MakePlayer(qCVec3(0.0f, -1.0f, 2.0f));
    Path()->Activate();
    CTkValueLog& death = m_aoLogs[0];
    Listen(Player(), qCTkEntityCpntCharacterController::kDeathRequestValueId, death);
    // The run without the cheat comes first and must kill; the second must complete the capture
    // too but leave both the death log and the caught count unchanged. That is why the totals
    // after the loop are still one.
    for (bool cheat : {false, true})
    {
        Lamp()->SetCheatsAllowed(cheat);
        Player()->SetCheatToggle(cheat);
        Lamp()->SetState(State::Capture);
        // Nine frames give the capture 4.5 seconds to complete and the lantern time to be back on
        // its path.
        for (int i = 0; i < 9; ++i)
            Frame(0.5f);
        EXPECT_EQ(Lamp()->GetState(), State::FollowPath) << cheat;
    }
    EXPECT_EQ(death.Joined(), "1");
    EXPECT_EQ(Lamp()->GetPlayerCaughtCount(), 1u);
}

// A completed capture tells the game scene that the player was caught.
TEST_F(TkLanternTest, ACompletedCaptureTellsTheGameScene)
{
    qCTkGameScene scene;
    scene.SetPhysicWorld(&m_oWorld);
    // The entity must be built in this local scene instead of the fixture's, so the pointer is set
    // before BuildLantern.
    m_pBuildScene = &scene;
    BuildLantern();
    MakePlayer(qCVec3(0.0f, -1.0f, 2.0f));
    scene.RegisterPlayer(Player());
    qSTkSceneSlots::SetPlayer(&scene, Player());
    Path()->Activate();
    Lamp()->SetCheatsAllowed(false);
    Lamp()->SetState(State::Capture);
    for (int i = 0; i < 9 && !scene.IsPlayerCaught(); ++i)
        Frame(0.5f);
    EXPECT_TRUE(scene.IsPlayerCaught());
    // The scene is a local and ends before TearDown runs. The slot and the registration are
    // cleared while the player still exists, then both entities are destroyed while their scene is
    // still alive.
    qSTkSceneSlots::ClearPlayer(&scene, Player());
    scene.UnregisterPlayer(Player());
    m_pPlayer.reset();
    m_pEntity.reset();
}

TEST_F(TkLanternTest, LosingSightSearchesThenReturnsToThePath)
{
    BuildLantern();
    MakePlayer(qCVec3(0.0f, -1.0f, 2.0f));
    Path()->Activate();
    Lamp()->SetState(State::Capture);
    // The hit stays in the fake world for the rest of the test, so the player remains hidden and
    // the lantern cannot fall back into a chase.
    m_oWorld.m_vHits.push_back({nullptr, qCVec3(0.0f, 1.0f, 0.0f), 0.5f});
    Frame(0.1f);
    EXPECT_EQ(Lamp()->GetState(), State::Search);
    EXPECT_FLOAT_EQ(Lamp()->GetSearchTime(), 5.0f);
    // Sixty frames of 0.1 are 6 seconds, longer than the search time of 5. The way back may take
    // several frames more, so the next loop waits for it with a limit of 100 frames.
    for (int i = 0; i < 60; ++i)
        Frame(0.1f);
    EXPECT_NE(Lamp()->GetState(), State::Search);
    for (int i = 0; i < 100 && Lamp()->GetState() == State::ReturnToPath; ++i)
        Frame(0.1f);
    EXPECT_EQ(Lamp()->GetState(), State::FollowPath);
}

// The meta copy of a lantern in the middle of a search keeps the path, the run state and the
// listeners of its values.
TEST_F(TkLanternTest, ACopyKeepsThePathTheRunStateAndTheListeners)
{
    BuildLantern();
    Lamp()->AttachToPath(Path(), 2.0f, false, true);
    Lamp()->SetState(State::Chase);
    Lamp()->StartSearch(3.0f);
    Lamp()->SetConeHalfAngle(0.4f);
    qCEntityValueListeners* cone = Lamp()->GetValueListeners(Lantern::kConeAngleValueId);
    ASSERT_NE(cone, nullptr);
    // The delegates are empty because just their number is compared in the copy.
    cone->Append(qSDelegate());
    cone->Append(qSDelegate());
    // The meta class constructs into raw memory, which must have the size and alignment of the
    // lantern. No destructor runs for such a buffer by itself, hence the explicit call at the end.
    alignas(Lantern) unsigned char storage[sizeof(Lantern)];
    ASSERT_TRUE(Lantern::GetStaticMetaClass()->CopyConstruct(storage, Lamp()));
    auto* copy = reinterpret_cast<Lantern*>(storage);
    EXPECT_EQ(copy->GetPath(), Path());
    EXPECT_FLOAT_EQ(copy->GetPathDistance(), 2.0f);
    EXPECT_EQ(copy->GetState(), Lamp()->GetState());
    EXPECT_FLOAT_EQ(copy->GetSearchTime(), 3.0f);
    EXPECT_FLOAT_EQ(copy->GetConeHalfAngle(), 0.4f);
    EXPECT_EQ(copy->GetValueListeners(Lantern::kConeAngleValueId)->GetCount(), 2u);
    copy->~Lantern();
}

// Every stored layout of the controller's settings reads back; fields newer than a layout keep
// their defaults.
// Unloading the path settings lets both curve pointers go.
// The path follows its curve objects' lines while they exist; a curve object that goes takes its
// line with it, and the path no longer reads it.
TEST_F(TkLanternTest, ACurveObjectThatGoesIsNoLongerRead)
{
    auto* route = new qCCurve3dGo();
    route->SetName("Route"_qs);
    auto* look = new qCCurve3dGo();
    look->SetName("Look"_qs);
    qCGameLevel& level = m_oScene.GetLevelSet().CreateEmptyLevel()->m_oLevel;
    level.AddGameObject(route);
    level.AddGameObject(look);
    m_oPath.SetRelayGo(route);
    m_oPath.m_oPathCurve.SetPath("level:Route"_qs);
    m_oPath.m_oLookAtCurve.SetPath("level:Look"_qs);
    // Plain Build is used here, since BuildLantern would hand the path the fixture's own line in
    // place of those from the curve objects.
    Build();
    ASSERT_EQ(Path()->GetLine(), &route->m_oCurve);
    ASSERT_EQ(Path()->GetLookAtLine(), &look->m_oCurve);
    // The look-at curve goes first, to show that losing one line leaves the other in use. Each
    // object is taken out of the level before it is deleted.
    level.RemoveGameObject(look);
    delete look;
    EXPECT_EQ(Path()->GetLookAtLine(), nullptr);
    EXPECT_EQ(Path()->GetLine(), &route->m_oCurve);
    level.RemoveGameObject(route);
    delete route;
    EXPECT_EQ(Path()->GetLine(), nullptr);
    Path()->UnbindPersistentData(); // nothing left to unregister from
    m_oPath.m_oPathCurve.SetPath(qCTString<qChar>());
    m_oPath.m_oLookAtCurve.SetPath(qCTString<qChar>());
}

TEST(TkLanternSettings, UnloadingThePathLetsItsCurvesGo)
{
    EnsureMetaStarted();
    qCTkEntityCpntLanternPathSettings settings;
    // Get is called to make the pointers active; what it returns does not matter here. Without
    // this step the checks after unloading would pass trivially.
    settings.m_oPathCurve.Get(GoPtrReason_Other);
    settings.m_oLookAtCurve.Get(GoPtrReason_Other);
    ASSERT_TRUE(settings.m_oPathCurve.IsActive());
    settings.UnloadResources();
    EXPECT_FALSE(settings.m_oPathCurve.IsActive());
    EXPECT_FALSE(settings.m_oLookAtCurve.IsActive());
}

TEST(TkLanternSettings, EveryStoredLayoutReadsBack)
{
    EnsureMetaStarted();
    using Settings = qCTkEntityCpntLanternControllerSettings;
    const qIMetaClass* classes[] = {Settings::GetStaticMetaClass()};
    // Writes the same values in each layout from 1.0 up to the current minor version and reads
    // them back with the current code. A new settings field needs a value here and an expectation
    // with the minor version that introduced it.
    for (u32 minor = 0; minor <= Settings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        Settings written;
        written.m_fReturnSpeed = 7.0f;
        written.m_fLightRadius = 2.0f;
        written.m_fPathReturnSpeed = 9.0f;
        written.m_fWanderFarSpeed = 11.0f;
        written.m_fPositionSmoothTime = 0.5f;
        written.m_fDetectionDistance = 20.0f;
        written.m_oAuxBox = qCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
        written.m_fCatchHoldDistance = 2.5f;
        written.m_fAuxFloat3 = 8.0f;
        std::string text;
        {
            // The older version applies just inside this block, while saving. Loading happens
            // after it ends, so the current reader meets old text, as with a stored file.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        // Defaults come from a fresh object rather than from literals, so changing a default does
        // not break the test. With minor 4, for example, the return speed reads 7 and the light
        // radius 2, while the path return speed falls back to its default.
        const Settings d;
        EXPECT_EQ(read.m_fReturnSpeed, minor >= 3 ? 7.0f : d.m_fReturnSpeed);
        EXPECT_EQ(read.m_fLightRadius, minor >= 4 ? 2.0f : d.m_fLightRadius);
        EXPECT_EQ(read.m_fPathReturnSpeed, minor >= 5 ? 9.0f : d.m_fPathReturnSpeed);
        EXPECT_EQ(read.m_fWanderFarSpeed, minor >= 6 ? 11.0f : d.m_fWanderFarSpeed);
        EXPECT_EQ(read.m_fPositionSmoothTime, minor >= 7 ? 0.5f : d.m_fPositionSmoothTime);
        EXPECT_EQ(read.m_fDetectionDistance, minor >= 8 ? 20.0f : d.m_fDetectionDistance);
        EXPECT_EQ(read.m_oAuxBox.m_v3Max.m_fX, minor >= 10 ? 1.0f : d.m_oAuxBox.m_v3Max.m_fX);
        EXPECT_EQ(read.m_fCatchHoldDistance, minor >= 11 ? 2.5f : d.m_fCatchHoldDistance);
        EXPECT_EQ(read.m_fAuxFloat3, minor >= 13 ? 8.0f : d.m_fAuxFloat3);
        // The number of state pickers does not depend on the layout: there must be one slot per
        // state, since tests and settings index the list by state.
        EXPECT_EQ(read.m_vpStateCpntPickers.GetCount(), u32(qSTkLanternState::Count));
    }
}
