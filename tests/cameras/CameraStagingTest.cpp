/*
 * Drives a camera staging zone through a real scene and checks when it becomes the camera
 * context's current staging and when it lets go. Each test edits the zone, camera or activator,
 * enters the level and then steps frames; the zone reads the activator's position and, when
 * inside, makes its own camera the scene's. The same fixture serves the tests of forced modes, the
 * level gate, saved state, reported problems, debug drawing and the lights a camera switches.
 * Object links are paths, so edits to them are made before entering or are followed by a scene
 * change notice.
 */
#include "cameras/CameraGameObject.h"
#include "cameras/CameraSceneContext.h"

#include "cameras/CameraSceneTestSupport.h"
#include "game_framework/CheckReport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A scene with a camera context and one level holding a camera, an activator and a zone that
// names both.
class CameraStagingTest : public ::testing::Test
{
protected:
    // The level is filled but not yet added to the scene, so a test can still change links, box
    // and flags before calling Enter.
    CameraStagingTest()
    {
        EnsureMetaStarted();
        m_pContext = m_oScene.CreateContext<qCCameraSceneContext>();
        m_pContext->SetOutputCamera(&m_oOutput);
        m_pCamera = Add<qCCameraGameObject>("Cam");
        m_pActivator = Add<CStandingGo>("Hero");
        m_pZone = Add<qCCameraStagingGO>("Zone");
        m_pZone->m_oCameraPtr.SetPath("Cam"_qs);
        m_pZone->m_oActivatorPtr.SetPath("Hero"_qs);
        m_pActivator->m_v3At = qCVec3(0, 5, 0); // inside the default zone
    }
    // The members go in reverse order, the level before the scene, so the level is taken out of
    // the scene first. Tests that never enter have nothing to remove.
    ~CameraStagingTest() override
    {
        if (m_bEntered)
            m_oScene.RemoveLevel(&m_oLevel);
    }

    template <class T>
    T* Add(const char* name)
    {
        auto* object = new T();
        object->SetName(qCTStringRef<qChar>(name));
        m_oLevel.AddGameObject(object);
        return object;
    }
    // With start false the level is in the scene, so paths can be looked up, but the game does not
    // run.
    void Enter(bool start = true)
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bEntered = true;
        if (start)
            m_oScene.StartGame();
    }
    // The time accumulates over calls; the scene is given the running clock, not just the step.
    void Frame(f32 dt = 0.1f)
    {
        m_oTime.Advance(dt);
        m_oScene.Update(m_oTime);
    }
    bool IsCurrent() const { return m_pContext->GetCurrentStaging() == m_pZone; }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qSTime m_oTime;
    qCCamera m_oOutput;
    qCCameraSceneContext* m_pContext = nullptr;
    qCCameraGameObject* m_pCamera = nullptr;
    CStandingGo* m_pActivator = nullptr;
    qCCameraStagingGO* m_pZone = nullptr;
    bool m_bEntered = false;
};

TEST_F(CameraStagingTest, SceneFieldFollowsTheAttachedContext)
{
    EXPECT_EQ(m_oScene.GetCameraContext(), m_pContext);
    ASSERT_NE(m_pContext->GetDebugObject(), nullptr);
    EXPECT_EQ(m_pContext->GetDebugObject()->Ui_GetCamera(), "<no camera>"_qs);
    EXPECT_EQ(m_pContext->GetDebugObject()->Ui_GetStaging(), "<no staging>"_qs);
    Enter();
    Frame();
    EXPECT_EQ(m_pContext->GetDebugObject()->Ui_GetCamera(), "Cam"_qs);
    EXPECT_EQ(m_pContext->GetDebugObject()->Ui_GetStaging(), "Zone"_qs);
    // Removal detaches the context without destroying it: the test goes on to read its debug
    // object, now null, and adds the same context back.
    m_oScene.RemoveContext(m_pContext);
    EXPECT_EQ(m_oScene.GetCameraContext(), nullptr);
    EXPECT_EQ(m_pContext->GetDebugObject(), nullptr);
    m_oScene.AddContext(m_pContext);
    EXPECT_EQ(m_oScene.GetCameraContext(), m_pContext);
}

TEST_F(CameraStagingTest, ZoneSwitchesOnInsideAndOffOutsideItsMargins)
{
    // Scaled by 2 along x: the box is 4 m wide there, the margins stay in metres.
    m_pZone->m_m4Zone.m_af[0][0] = 2.0f;
    // In metres the box spans -4 to 4 along x and -1 to 1 along y. The fixture's activator height
    // of 5 would lie outside it, hence the new start position at height 0.
    m_pZone->m_v3BoxMin = qCVec3(-2, -1, -2);
    m_pZone->m_v3BoxMax = qCVec3(2, 1, 2);
    m_pActivator->m_v3At = qCVec3(10, 0, 0);
    Enter();
    ASSERT_TRUE(m_pZone->IsUpdating());
    // The rows depend on their order, because entering and leaving use different limits. From
    // outside, x must come below 4 - 1 = 3 m, so 3.4 fails and 2.9 enters. From inside, the zone
    // holds up to 4 + 0.5 = 4.5 m, so 4.3 stays and 4.6 leaves. After that 3.7 is too far out to
    // enter again, although 4.0 was accepted while inside.
    const struct
    {
        f32 m_fX;
        bool m_bInside;
    } path[] = {
        {3.6f, false}, // outside the box
        {3.4f, false}, // the shrink is the margin over the third axis in box units: 1 m along x here
        {2.9f, true},
        {4.3f, true},  // 0.3 m out: within the margin
        {4.0f, true},  // exactly on the edge
        {4.6f, false}, // beyond the margin
        {3.7f, false}, // back in, but not 0.5 m deep
        {0.0f, true},
    };
    for (const auto& step : path)
    {
        // The zone sees the new position through GetPosition during the frame that follows.
        m_pActivator->m_v3At.m_fX = step.m_fX;
        Frame();
        EXPECT_EQ(m_pZone->m_bInside, step.m_bInside) << "at x = " << step.m_fX;
        EXPECT_EQ(IsCurrent(), step.m_bInside) << "at x = " << step.m_fX;
    }
    // Inside, the zone's camera is the scene's.
    EXPECT_EQ(m_pContext->GetCurrentCamera(), m_pCamera);
}

TEST_F(CameraStagingTest, ForcedModesAndDetectionSwitches)
{
    // With no activator and detection off at the start, nothing but a forced mode can make the
    // zone update.
    m_pZone->m_oActivatorPtr.SetPath(""_qs);
    m_pZone->m_bDetectionAtStart = false;
    Enter();
    EXPECT_FALSE(m_pZone->IsUpdating());

    // Forced active without an activator: updating, never inside.
    m_pZone->Sc_ForceActivated();
    EXPECT_TRUE(m_pZone->IsUpdating());
    Frame();
    EXPECT_FALSE(m_pZone->m_bInside);
    // Disabling detection of a forced zone keeps it updating.
    m_pZone->Sc_EnableDetection();
    m_pZone->Sc_DisableDetection();
    EXPECT_TRUE(m_pZone->IsUpdating());
    m_pZone->Sc_ForceDeactivated();
    EXPECT_FALSE(m_pZone->IsUpdating());
    // Dropping the forced mode falls back to detection, which was disabled above, so the zone
    // stays idle.
    m_pZone->Sc_NoForcedActivation();
    EXPECT_FALSE(m_pZone->IsUpdating());

    // Game stop clears both forced mode and detection.
    m_pZone->Sc_ForceActivated();
    m_oScene.StopGame();
    EXPECT_FALSE(m_pZone->IsUpdating());
    EXPECT_EQ(m_pZone->GetForcedMode(), qCCameraStagingGO::kForcedNone);
    EXPECT_FALSE(m_pZone->IsDetectionEnabled());
}

TEST_F(CameraStagingTest, ForcedInactiveLeavesTheContextAtOnce)
{
    Enter();
    Frame();
    ASSERT_TRUE(IsCurrent());
    m_pZone->Sc_ForceDeactivated();
    // Checked without a frame in between: the call itself clears the inside flag and the context's
    // staging.
    EXPECT_FALSE(m_pZone->m_bInside);
    EXPECT_EQ(m_pContext->GetCurrentStaging(), nullptr);
}

TEST_F(CameraStagingTest, LevelGateFollowsTheLevelFlag)
{
    m_pZone->m_bLevelGate = true;
    Enter();
    // The game has started and the activator stands inside the zone, yet the gated zone waits for
    // the level's active flag.
    EXPECT_FALSE(m_pZone->IsUpdating());
    m_oLevel.SetActive(true);
    EXPECT_TRUE(m_pZone->IsUpdating());
    Frame();
    ASSERT_TRUE(IsCurrent());
    m_oLevel.SetActive(false);
    // Clearing the level flag acts at once, with no frame needed: updating stops and the context
    // is left.
    EXPECT_FALSE(m_pZone->IsUpdating());
    EXPECT_FALSE(m_pZone->m_bInside);
    EXPECT_EQ(m_pContext->GetCurrentStaging(), nullptr);
}

TEST_F(CameraStagingTest, SavedStateRestoresDetection)
{
    Enter();
    m_pZone->Sc_DisableDetection();
    qCCameraStagingGoState state;
    m_pZone->SaveState(&state);
    EXPECT_FALSE(state.m_bDetectionEnabled);
    // The zone's detection is off at this point, so flipping the stored flag makes the effect of
    // LoadState visible.
    state.m_bDetectionEnabled = true;
    m_pZone->LoadState(&state);
    EXPECT_TRUE(m_pZone->IsDetectionEnabled());
    EXPECT_TRUE(m_pZone->IsUpdating());
    EXPECT_EQ(m_pZone->GetSaveStateClass()->GetTypeId(), 5638u);
    ExpectByteIdenticalRoundTrips<qCCameraStagingGoState>([](qCCameraStagingGoState& s) { s.m_bDetectionEnabled = false; });
}

TEST_F(CameraStagingTest, DestroyedWhileInsideLeavesNoPointer)
{
    Enter();
    Frame();
    ASSERT_TRUE(IsCurrent());
    // The zone leaves the level before it is deleted, so the level holds no pointer to it, and the
    // member is cleared because the fixture would otherwise keep a dangling one.
    m_oLevel.RemoveGameObject(m_pZone);
    delete m_pZone;
    m_pZone = nullptr;
    EXPECT_EQ(m_pContext->GetCurrentStaging(), nullptr);
    Frame(); // nothing in the step list points at it
}

TEST_F(CameraStagingTest, CheckNamesMissingPointers)
{
    m_pZone->m_oParentStagingPtr.SetPath("Nowhere"_qs);
    m_pZone->m_oTransitionStagingPtr.SetPath("scene:Other"_qs);
    // The level has to be in the scene for 'Cam' to be found; the game need not run for Check.
    Enter(false);
    qCCheckReport report;
    m_pZone->Check(0, report);
    // The messages are joined into one string so that the searches do not depend on their order or
    // number.
    std::string all;
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        all += std::string(report.GetEntry(i)->m_sMessage.CStr()) + "\n";
    EXPECT_NE(all.find("Parent staging: Pointer"), std::string::npos) << all;
    EXPECT_NE(all.find("'Nowhere' not found"), std::string::npos) << all;
    EXPECT_NE(all.find("scene:Other"), std::string::npos) << all;
    EXPECT_EQ(all.find("'Cam' not found"), std::string::npos) << all;
}

TEST_F(CameraStagingTest, LabelNamesTheCamera)
{
    qCTString<qChar> label;
    m_pZone->GetClassLabel(label);
    EXPECT_EQ(label, "Zone-Cam"_qs);
    m_pZone->SetName(""_qs);
    // The label passed in still holds the first result; it is replaced, not appended to. An
    // unnamed zone uses the word Staging in place of its name.
    m_pZone->GetClassLabel(label);
    EXPECT_EQ(label, "Staging-Cam"_qs);
}

TEST_F(CameraStagingTest, ExtentAndRotationKeepCentreAndScale)
{
    m_pZone->m_v3BoxMin = qCVec3(0, 0, 0);
    m_pZone->m_v3BoxMax = qCVec3(4, 4, 4);
    // Extents are half sizes about the centre, here 2 on each axis: a y extent of 1 puts the
    // minimum at 2 - 1 = 1. The x extent of 0 is raised to 0.1 and the z extent of 20000 is cut to
    // 10000.
    m_pZone->SetExtent(qCVec3(0.0f, 1.0f, 20000.0f));
    EXPECT_NEAR(m_pZone->GetExtent().m_fX, 0.1f, 1e-6f);
    EXPECT_EQ(m_pZone->m_v3BoxMin.m_fY, 1.0f);
    EXPECT_FLOAT_EQ(m_pZone->GetExtent().m_fZ, 10000.0f);

    // A scale of 3 on the third axis shows that SetRotation turns the axes but keeps their
    // lengths.
    m_pZone->m_m4Zone.m_af[2][2] = 3.0f;
    qCQuaternion quarter;
    quarter.SetFromAxisAngle(1.5707964f, qCVec3(0, 1, 0));
    m_pZone->SetRotation(quarter);
    EXPECT_NEAR(m_pZone->m_m4Zone.GetAxisLengths().m_fZ, 3.0f, 1e-5f);
    EXPECT_NEAR(m_pZone->GetRotation().Dot(quarter), 1.0f, 1e-5f);
}
} // namespace

#include "game_objects/DebugDrawTestSupport.h"

namespace
{
TEST_F(CameraStagingTest, StateViewColoursTellTheZoneState)
{
    qSGoDebugDrawParams state;
    state.m_abRequests[2] = true;
    // A fresh recorder per call keeps boxes from adding up. If no box was drawn, a default colour
    // is returned instead of reading past the end of the empty list.
    const auto colourOf = [&]() {
        CImRecorder recorder;
        m_pZone->DebugDraw(&recorder, state);
        EXPECT_EQ(recorder.m_vBoxes.size(), 1u);
        return recorder.m_vBoxes.empty() ? qCColor() : recorder.m_vBoxes[0].m_oParams.m_oColor;
    };
    // Nothing without the "Camera" flag or a pick.
    {
        CDebugDrawFlagScope off(kCameraDebugDrawFlagId, false);
        CImRecorder recorder;
        m_pZone->DebugDraw(&recorder, state);
        EXPECT_EQ(recorder.GetCount(), 0u);
    }
    CDebugDrawFlagScope on(kCameraDebugDrawFlagId, true);
    Enter();
    // Entering starts detection, but whether the activator is inside is first worked out in a
    // frame, so the zone is still yellow here.
    EXPECT_TRUE(colourOf() == qCColor(1.0f, 1.0f, 0.0f, 1.0f)); // detecting, not inside
    Frame();
    EXPECT_TRUE(colourOf() == qCColor(0.0f, 1.0f, 0.0f, 1.0f)); // inside
    m_pZone->Sc_DisableDetection();
    EXPECT_TRUE(colourOf() == qCColor(0.5f, 0.5f, 0.5f, 1.0f)); // detection off
    m_pZone->Sc_EnableDetection();
    m_pZone->m_oActivatorPtr.SetPath("Nobody"_qs);
    // The link was changed while the game runs; after this notice the zone finds no activator and
    // stops updating, although detection is enabled.
    m_oScene.NotifySceneChanged();
    EXPECT_TRUE(colourOf() == qCColor(1.0f, 0.0f, 0.0f, 1.0f)); // no activator
    EXPECT_FALSE(m_pZone->IsUpdating());
}
} // namespace

#include "game_objects/BaseLightGo.h"

namespace
{
TEST_F(CameraStagingTest, ActivationSwitchesTheCamerasLights)
{
    auto* lamp = Add<qCBaseLightGo>("Lamp");
    auto* torch = Add<qCBaseLightGo>("Torch");
    auto* other = Add<qCBaseLightGo>("Other");
    m_pCamera->m_aLightsToShow[7].SetPath("Lamp"_qs);
    m_pCamera->m_aLightsToHide[0].SetPath("Torch"_qs);
    Enter();
    // Switched off after entering, so it must be the camera's activation that turns it on. Other
    // is in neither list and keeps its state.
    lamp->SetActive(false);
    m_pCamera->SetCameraActive(true);
    EXPECT_TRUE(lamp->IsActive());
    EXPECT_FALSE(torch->IsActive());
    EXPECT_TRUE(other->IsActive());

    // All lights off hides every light, then shows the listed ones.
    m_pCamera->SetCameraActive(false);
    m_pCamera->m_bAllLightsOff = true;
    m_pCamera->SetCameraActive(true);
    EXPECT_TRUE(lamp->IsActive());
    EXPECT_FALSE(other->IsActive());

    // Lights whose visibility is locked are left as they were, listed or not.
    lamp->SetActive(false);
    lamp->m_bCameraLock = true;
    other->SetActive(true);
    other->m_bCameraLock = true;
    m_pCamera->SetCameraActive(false);
    m_pCamera->SetCameraActive(true);
    EXPECT_FALSE(lamp->IsActive());
    EXPECT_TRUE(other->IsActive());
    // With the all-off flag cleared, the hide list alone would switch the torch off, and the lock
    // prevents that.
    m_pCamera->m_bAllLightsOff = false;
    m_pCamera->SetCameraActive(false);
    torch->SetActive(true);
    torch->m_bCameraLock = true;
    m_pCamera->SetCameraActive(true);
    EXPECT_TRUE(torch->IsActive());
}
} // namespace

namespace
{
TEST_F(CameraStagingTest, TheContextDrawsTheCurrentStagingsBoxGrownByATenth)
{
    CDebugDrawFlagScope off(kCameraDebugDrawFlagId, false);
    Enter();
    Frame();
    ASSERT_TRUE(IsCurrent());
    CImRecorder recorder;
    // The box is drawn with the camera flag off and no view requested, unlike the zone's own
    // drawing. Both differences below are positive when the box grows outwards.
    m_pContext->DebugDraw(&recorder, qSGoDebugDrawParams());
    ASSERT_EQ(recorder.m_vBoxes.size(), 1u);
    EXPECT_NEAR(recorder.m_vBoxes[0].m_oBox.m_v3Max.m_fX - m_pZone->m_v3BoxMax.m_fX, 0.1f, 1e-5f);
    EXPECT_NEAR(m_pZone->m_v3BoxMin.m_fX - recorder.m_vBoxes[0].m_oBox.m_v3Min.m_fX, 0.1f, 1e-5f);
}
} // namespace

namespace
{
TEST_F(CameraStagingTest, ACameraReportsFogAndATargetItCannotResolve)
{
    struct Case
    {
        const char* path;
        bool reported;
    };
    // A bare name that matches no object is reported; the same name ending in a colon is not. The
    // fog message is expected in both cases.
    for (const Case c : {Case{"Nobody", true}, Case{"Nobody:", false}})
    {
        SCOPED_TRACE(c.path);
        m_pCamera->m_oTarget.SetPath(qCTStringRef<qChar>(c.path));
        m_pCamera->m_oFog.m_bEnabled = true;
        qCCheckReport report;
        m_pCamera->Check(0, report);
        std::string all;
        for (u32 i = 0; i < report.GetEntryCount(); ++i)
            all += std::string(report.GetEntry(i)->m_sMessage.CStr()) + "\n";
        EXPECT_NE(all.find("Camera 'Cam' uses FOG settings, not supported, specially on PS4"), std::string::npos) << all;
        // The expected text has two quotes before the path and one after it, and the search needs
        // that exact form.
        const std::string expected = std::string("Camera 'Cam' can't resolve target ''") + c.path + "'";
        EXPECT_EQ(all.find(expected) != std::string::npos, c.reported) << all;
    }
}
} // namespace
