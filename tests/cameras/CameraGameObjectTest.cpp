/*
 * Covers the camera object and the staging zone that picks a camera, from their saved form to the
 * pose that reaches the game. The saving tests fill objects with distinctive values, write them
 * and read them back, and also feed in damaged data, early layouts and old class records. The pose
 * tests call ComputeCamera, which fills a camera from the object's fields but also updates the
 * object itself, so the order of calls within a test matters. The later tests run whole scenes
 * with a game, a context and a render view to see which camera drives the picture. The meta system
 * has to be started before any of them, which the fixture does once.
 */
#include "cameras/CameraGameObject.h"

#include "animation/GoCptAnim.h"

#include "app/ApplicationSettings.h"
#include "app/Scheduler.h"

#include "game_framework/GameApplicationSettingsSection.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class CameraGameObjectTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Takes the list as its first argument because the connection below binds it there. It stores the
// pointer without following it, since the camera is on its way out.
void RecordLeavingView(std::vector<qISceneViewCamera*>* gone, qISceneViewCamera* camera)
{
    gone->push_back(camera);
}

// Declared early because the level test uses it before its definition. Unnamed namespaces in one
// source file are the same namespace when reopened, so the later definition matches this
// declaration.
void MakeStaging(qCCameraStagingGO& staging);
// Direct mode is on by default and is switched off here, and the other values are chosen to stand
// out in the same way. The name matters too: the damaged file test looks for it in the log.
void MakeCamera(qCCameraGameObject& camera)
{
    camera.SetName("SampleCameraA"_qs);
    camera.m_v3Position = qCVec3(1, 2, 3);
    camera.m_v3FixedLookAt = qCVec3(4, 5, 6);
    camera.m_fFov = 55.0f;
    camera.m_fRoll = 0.25f;
    camera.m_oFog.m_bEnabled = true;
    camera.m_oFog.m_oColor = qCColor(0.5f, 0.25f, 0.125f, 1.0f);
    camera.m_bActivateAtStart = true;
    camera.m_eOffsetMode = qECameraGoOffsetMode::CameraLocal;
    camera.m_v2DeadZone = qCVec2(0.1f, 0.3f);
    camera.m_v3RelativePosition = qCVec3(0, 2, -4);
    camera.m_fNear = 0.5f;
    camera.m_fFar = 800.0f;
    camera.m_bDirect = false;
}

TEST_F(CameraGameObjectTest, RegistersAndRoundTripsByteForByte)
{
    qIMetaClass* meta = qCCameraGameObject::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    // The type id, the class version and the method id are pinned as literal numbers, because
    // saved data identifies a class by its id and chooses the layout to read by its version.
    EXPECT_EQ(meta->GetTypeId(), 5710u);
    EXPECT_EQ(meta->GetLabel(), "Camera"_qs);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 19u);
    const qIMetaMethod* isActive = FindMetaMethod(meta, 0x02D1F4DAu);
    ASSERT_NE(isActive, nullptr);
    EXPECT_EQ(isActive->GetName(), "Sc_GetCameraIsActive"_qs);
    ExpectByteIdenticalRoundTrips<qCCameraGameObject>(MakeCamera);

    // Identical bytes alone would not reveal a field that is neither written nor read. Some
    // members are therefore compared one by one after a load into a fresh object.
    qCCameraGameObject original;
    MakeCamera(original);
    qCCameraGameObject read;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(original), read));
    EXPECT_EQ(read.m_fRoll, 0.25f);
    EXPECT_TRUE(read.m_oFog == original.m_oFog);
    EXPECT_EQ(read.m_eOffsetMode, qECameraGoOffsetMode::CameraLocal);
    EXPECT_EQ(read.m_v3RelativePosition.m_fZ, -4.0f);
    EXPECT_FALSE(read.m_bDirect);
}

TEST_F(CameraGameObjectTest, TheOffsetModesAreAReflectedEnumeration)
{
    // The cast gives null for a type that is reflected as something other than an enumeration, and
    // the assertion stops the test before the pointer is used.
    const auto* modes = dynamic_cast<const qCEnumMetaClass*>(qSTMetaTypeOf<qECameraGoOffsetMode::EType>::Get());
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->GetName(), "qECameraGoOffsetMode::EType"_qs);
    EXPECT_EQ(modes->GetLabel(), "Camera Offset Mode"_qs);
    const char* labels[] = {"World", "TargetLocal", "CameraLocal"};
    ASSERT_EQ(modes->GetValueCount(), 3u);
    // Position and value have to agree, 0 to 2 without gaps. The number is what ends up in the
    // file, so reordering the modes would change the meaning of existing cameras.
    for (u32 v = 0; v < 3; ++v)
    {
        EXPECT_EQ(modes->GetValueAt(v)->GetValue(), v);
        EXPECT_STREQ(modes->GetValueAt(v)->GetLabel().CStr(), labels[v]);
    }
}

TEST_F(CameraGameObjectTest, DamagedOrUnreadableFilesAreRefusedWithTheirName)
{
    qCCameraGameObject original;
    MakeCamera(original);
    std::vector<u8> bytes = SaveBinaryBytes(original);
    // The offset mode is the last value before the root's close tag.
    PutU32(bytes, bytes.size() - 8, 7);
    {
        // The valid modes are 0 to 2, so 7 must make the load fail. The object being read was
        // given no name, so the name in the log can only come from the file, where it is read
        // before the damaged value.
        CLogCapture log;
        qCCameraGameObject read;
        EXPECT_FALSE(LoadBinaryBytes(bytes, read));
        EXPECT_TRUE(log.Contains("SampleCameraA"));
    }
    // A file that claims an early version but lacks its animation track.
    bytes = SaveBinaryBytes(original);
    // Only the version number changes, the data stays in the current layout. The loader therefore
    // looks for an animation track behind the two points, meets other data and has to refuse it.
    PutU32(bytes, FindClassEntry(bytes, "qCCameraGameObject") + 8, 4);
    // The first capture ended with its block. This new one cannot be satisfied by the message from
    // the first failure.
    CLogCapture log;
    qCCameraGameObject read;
    EXPECT_FALSE(LoadBinaryBytes(bytes, read));
    EXPECT_TRUE(log.Contains("SampleCameraA"));
}

// Versions 1 to 4 embed an animation track after the two points, store the fog as loose values
// and (before 4) have no activate-at-start flag: such cameras were live from the start.
TEST_F(CameraGameObjectTest, ReadsTheEarlyVersionsWithTheirAnimationTrack)
{
    for (u32 v = 1; v <= 4; ++v)
    {
        // Adds the version to any failure message, since all four layouts run through the same
        // checks.
        SCOPED_TRACE(v);
        qCCameraGameObject written;
        written.SetName("OldCamera"_qs);
        written.m_oTarget.SetPath("Hero"_qs);
        CRecords records;
        records.push_back(MakeRecordU('N', 0));
        CRecordingSaver saver(records);
        // The qualified call writes just the base class part. The camera's own Serialize would
        // write the current layout, while the rest has to be laid out by hand in the old order.
        ASSERT_TRUE(written.qCGameObject::Serialize(saver));
        // The first three floats are the position and the next three the fixed look-at point, so
        // the checks below expect a position z of 3 and a look-at x of 4.
        f32 values[] = {1, 2, 3, 4, 5, 6};
        for (f32& value : values)
            saver.SerializeFloat(value, nullptr);
        qCGoCptAnimTrack track;
        ASSERT_TRUE(saver.SerializeObject(track, nullptr));
        // Version 2 adds the target and the offset from it. For version 1 the reader must leave
        // the path empty and the offset at zero.
        if (v >= 2)
        {
            ASSERT_TRUE(written.m_oTarget.Serialize(saver));
            f32 offset[] = {0, 1, 0};
            for (f32& value : offset)
                saver.SerializeFloat(value, nullptr);
        }
        if (v >= 3)
        {
            bool fogOn = true;
            f32 fog[] = {55.0f, 20.0f, 80.0f, 0.5f, 0.25f, 0.125f, 1.0f}; // fov, near, far, colour
            // The field of view comes first, then the fog switch, then the remaining six floats.
            // The switch sits between entries 0 and 1 of the array, which is why the loop starts
            // at 1.
            saver.SerializeFloat(fog[0], nullptr);
            saver.SerializeBool(fogOn, nullptr);
            for (u32 i = 1; i < 7; ++i)
                saver.SerializeFloat(fog[i], nullptr);
        }
        if (v >= 4)
        {
            // The stored flag is false on purpose: versions 1 to 3 must come out as true without
            // any stored value, so version 4 shows that the flag is really read.
            bool activate = false;
            saver.SerializeBool(activate, nullptr);
        }

        CRecordingLoader loader(records);
        // The version is handed to the loader directly, as major 1 and minor v. It decides which
        // of the optional blocks above the reader expects.
        loader.m_FileVersions[qCCameraGameObject::kTypeId] = {1, v};
        qCCameraGameObject read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Camera"));
        // Every record must be used up. A reader that skipped an old item, or took one too many,
        // would stop at another position even if the compared values happened to be right.
        EXPECT_EQ(loader.GetPosition(), records.size());
        EXPECT_EQ(read.m_v3Position.m_fZ, 3.0f);
        EXPECT_EQ(read.m_v3FixedLookAt.m_fX, 4.0f);
        EXPECT_EQ(read.m_oTarget.GetPath(), v >= 2 ? "Hero"_qs : ""_qs);
        EXPECT_EQ(read.m_v3Offset.m_fY, v >= 2 ? 1.0f : 0.0f);
        EXPECT_EQ(read.m_fFov, v >= 3 ? 55.0f : 70.0f);
        EXPECT_EQ(read.m_oFog.m_bEnabled, v >= 3);
        EXPECT_EQ(read.m_oFog.m_fEnd, v >= 3 ? 80.0f : 100.0f);
        EXPECT_EQ(read.m_bActivateAtStart, v <= 3);
        // Later items keep their defaults.
        EXPECT_EQ(read.m_fNear, 0.1f);
        EXPECT_TRUE(read.m_bDirect);
    }
}

TEST_F(CameraGameObjectTest, TakesTheGameSectionsFieldOfViewInDegrees)
{
    // Without the section: 1.2217305 radians, 70 degrees.
    EXPECT_NEAR(qCCameraGameObject().m_fFov, 70.0f, 1e-4f);
    // The settings are global, so both lists are kept aside and put back at the end. They are
    // cleared rather than deleted because the same sections are needed again afterwards.
    qCApplicationSettings saved(qGlApplicationSettings);
    qGlApplicationSettings.m_vuSectionIds.Clear();
    qGlApplicationSettings.m_vpSections.Clear();
    auto* section = new qCGameApplicationSettingsSection;
    section->m_fDefaultCameraFov = 1.0f;
    qGlApplicationSettings.AddSection(qCGameApplicationSettingsSection::kTypeId, section);
    // The section holds radians and the camera degrees: 1 * 180 / pi = 57.29578. A new object is
    // made because the value is taken over on construction.
    EXPECT_FLOAT_EQ(qCCameraGameObject().m_fFov, 57.29578f);
    // Deletes the section added above. This has to happen before the saved lists return, or the
    // original sections would be deleted instead.
    qGlApplicationSettings.DeleteAllSections();
    qGlApplicationSettings.m_vuSectionIds = saved.m_vuSectionIds;
    qGlApplicationSettings.m_vpSections = saved.m_vpSections;
}

TEST_F(CameraGameObjectTest, ComputesPoseRollPlanesAndFog)
{
    qCCameraGameObject object;
    object.m_v3Position = qCVec3(0, 0, -10);
    object.m_v3FixedLookAt = qCVec3(0, 0, 0);
    object.m_fFov = 40.0f;
    object.m_fNear = 1.0f;
    object.m_fFar = 50.0f;
    object.m_oFog.m_bEnabled = true;
    qCCamera camera;
    // Set beforehand so that the check proves ComputeCamera clears it. If it stayed set, the
    // matrix would be used in place of the eye and target written here.
    camera.m_bUseViewMatrix = true;
    object.ComputeCamera(camera);
    EXPECT_FALSE(camera.m_bUseViewMatrix);
    EXPECT_EQ(camera.m_v3Eye.m_fZ, -10.0f);
    EXPECT_EQ(camera.m_v3Target.m_fZ, 0.0f);
    EXPECT_EQ(camera.m_v3Up.m_fY, 1.0f);
    EXPECT_EQ(camera.m_fFov, 40.0f);
    EXPECT_EQ(camera.m_fFar, 50.0f);
    EXPECT_TRUE(camera.m_oFog.m_bEnabled);
    EXPECT_EQ(camera.m_oFog.m_fEnd, 100.0f);

    // A quarter roll looking along +z: side = up x d = (1, 0, 0), up becomes -side.
    object.m_fRoll = 1.5707964f;
    // With up (0, 1, 0) and view direction (0, 0, 1), the cross product gives the side (1, 0, 0).
    // A quarter turn leaves nothing of the old up vector and the full side with its sign reversed.
    object.ComputeCamera(camera);
    EXPECT_NEAR(camera.m_v3Up.m_fX, -1.0f, 1e-5f);
    EXPECT_NEAR(camera.m_v3Up.m_fY, 0.0f, 1e-5f);

    // Relative placement: the look-at point plus the relative position, x and z both 0 giving
    // (1, 0, 0); the object's own position follows.
    object.m_fRoll = 0.0f;
    object.m_bUseRelativePosition = true;
    object.m_v3RelativePosition = qCVec3(0, 5, 0);
    object.ComputeCamera(camera);
    EXPECT_EQ(camera.m_v3Eye.m_fX, 1.0f);
    EXPECT_EQ(camera.m_v3Eye.m_fY, 0.0f);
    // The computed eye is written back into the object, so ComputeCamera is not a pure query. The
    // modifier check at the end relies on the same placement still being in use.
    EXPECT_EQ(object.m_v3Position.m_fX, 1.0f);

    // Activation happens once per change and resets the smoothed point.
    object.m_v3LookAt = qCVec3(9, 9, 9);
    // The object was inactive, so this is a real change: the smoothed point jumps from 9 to the
    // fixed look-at point at 0.
    object.SetCameraActive(true);
    EXPECT_EQ(object.m_v3LookAt.m_fX, 0.0f);
    // The point is moved away again so that a second reset would be visible. The repeated call
    // finds the camera already active and must leave the 9 alone.
    object.m_v3LookAt = qCVec3(9, 9, 9);
    object.SetCameraActive(true);
    EXPECT_EQ(object.m_v3LookAt.m_fX, 9.0f);

    // In modifier mode the frame's pose goes into the position modifier at full weight.
    object.m_bDirect = false;
    // The weight starts at 0, so the 1 expected below has to be written by the call itself.
    object.m_oPositionModifier.m_fWeight = 0.0f;
    qSTime time;
    time.Advance(0.1f);
    object._ApplyToGameCamera(time);
    EXPECT_EQ(object.m_oPositionModifier.m_v3Eye.m_fX, 1.0f);
    // The smoothed point was left at (9, 9, 9), so a target z of 0 shows that the stale point was
    // not passed on.
    EXPECT_EQ(object.m_oPositionModifier.m_v3Target.m_fZ, 0.0f);
    EXPECT_EQ(object.m_oPositionModifier.m_fFov, 40.0f);
    EXPECT_EQ(object.m_oPositionModifier.m_fWeight, 1.0f);
}
} // namespace

#include "game_framework/GameLevel.h"
#include "serialisation/SerializableText.h"


namespace
{
TEST_F(CameraGameObjectTest, LevelWithCamerasAndStagingSavesAndLoadsAgainUnchanged)
{
    qCGameLevel level;
    auto* first = new qCCameraGameObject;
    MakeCamera(*first);
    auto* second = new qCCameraGameObject;
    second->SetName("SampleCameraB"_qs);
    // The objects refer to each other by path: the second camera to the first, and the staging to
    // the second. The staging also names a "Player" that is not in this level, and that path has
    // to survive as well.
    second->m_oTarget.SetPath(qCTStringRef<qChar>("SampleCameraA"));
    second->m_fFollowSpeed = 2.0f;
    auto* staging = new qCCameraStagingGO;
    MakeStaging(*staging);
    level.AddGameObject(first);
    level.AddGameObject(second);
    level.AddGameObject(staging);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&level, text));
    for (qCGameObject* object : {static_cast<qCGameObject*>(first), static_cast<qCGameObject*>(second),
                                 static_cast<qCGameObject*>(staging)})
    {
        // The objects are taken out before they are deleted, so the level is not left with
        // pointers to them when it goes out of scope.
        level.RemoveGameObject(object);
        delete object;
    }

    qCGameLevel again;
    ASSERT_TRUE(LoadObjectFromTextString(&again, text));
    qCTString<qChar> textAgain;
    ASSERT_TRUE(SaveObjectToTextString(&again, textAgain));
    // The second text comes from objects built purely from the first. Equal texts mean that
    // nothing was lost, added or reordered on the way.
    EXPECT_TRUE(textAgain == text);
}
} // namespace

namespace
{
// The negative priority and the single changed matrix entry are there to show that the sign and
// the place of a value within the zone matrix are kept.
void MakeStaging(qCCameraStagingGO& staging)
{
    staging.SetName("SampleStaging"_qs);
    staging.m_oCameraPtr.SetPath(qCTStringRef<qChar>("SampleCameraB"));
    staging.m_oActivatorPtr.SetPath(qCTStringRef<qChar>("Player"));
    staging.m_fBlendTime = 1.0f;
    staging.m_iPriority = -3;
    staging.m_m4Zone.m_af[3][0] = 12.0f;
    staging.m_v3BoxMax = qCVec3(4, 5, 6);
    staging.m_bLevelGate = true;
    staging.m_fTransitionBlendTime = 0.25f;
}

TEST_F(CameraGameObjectTest, StagingRoundTripsByteForByte)
{
    // The byte comparison is backed up by single members again, including the matrix entry, so a
    // field left out of both directions does not go unnoticed.
    ExpectByteIdenticalRoundTrips<qCCameraStagingGO>(MakeStaging);
    qCCameraStagingGO original;
    MakeStaging(original);
    qCCameraStagingGO read;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(original), read));
    EXPECT_EQ(read.m_fBlendTime, 1.0f);
    EXPECT_EQ(read.m_iPriority, -3);
    EXPECT_EQ(read.m_m4Zone.m_af[3][0], 12.0f);
    EXPECT_EQ(read.m_v3BoxMax.m_fZ, 6.0f);
    EXPECT_TRUE(read.m_bLevelGate);
    EXPECT_EQ(read.m_fTransitionBlendTime, 0.25f);
}
} // namespace

#include "cameras/CameraSceneTestSupport.h"

namespace
{
// A direct camera active from the start beside a zone showing another camera: the game camera is
// the shown one all through the frame, not only after the context's final step; with no camera
// shown by the context the direct camera still drives the game camera.
TEST_F(CameraGameObjectTest, DirectCameraLeavesTheGameCameraToTheCameraTheContextShows)
{
    const struct
    {
        bool m_bZone;
        qCVec3 m_v3Expected;
    } cases[] = {{true, qCVec3(8, 3, 0)}, {false, qCVec3(0, 1, 3)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_bZone ? "a zone shows another camera" : "no camera shown by the context");
        CCameraTestGame game;
        // The scene starts without a context because the game has to be set first. The context is
        // then created by hand two lines below, with the game already in place.
        CCameraScene scene(false);
        scene.m_oScene.SetGame(&game);
        scene.m_pContext = scene.m_oScene.CreateContext<qCCameraSceneContext>();
        auto* direct = scene.Add<qCCameraGameObject>("Direct");
        direct->m_bActivateAtStart = true;
        direct->m_v3Position = qCVec3(0, 1, 3);
        direct->m_v3FixedLookAt = qCVec3(0, 1, 0);
        if (c.m_bZone)
        {
            auto* shown = scene.Add<qCCameraGameObject>("Shown");
            shown->m_v3Position = qCVec3(8, 3, 0);
            scene.Add<CStandingGo>("Hero")->m_v3At = qCVec3(0, 5, 0); // inside the default zone
            auto* zone = scene.Add<qCCameraStagingGO>("Zone");
            zone->m_oCameraPtr.SetPath("Shown"_qs);
            zone->m_oActivatorPtr.SetPath("Hero"_qs);
        }
        CGameCameraReader reader(game);
        // The reader is a step among the scene's own steps, so it samples the game camera in the
        // middle of each frame. A wrong camera that is corrected at the end of the frame would be
        // caught here.
        scene.m_oScene.GetScaledSteps().AddStep(&reader.m_oStep);
        scene.Enter();
        for (int i = 0; i < 4; ++i)
            scene.Frame();
        // The reader was created after the scene and is destroyed before it. The step has to be
        // unlinked first, or the scene would keep a pointer to a dead step.
        scene.m_oScene.GetScaledSteps().UnlinkStep(&reader.m_oStep);

        ASSERT_EQ(reader.m_vEyes.size(), 4u);
        // The first frame reads before any camera was shown.
        for (size_t i = 1; i < reader.m_vEyes.size(); ++i)
            EXPECT_TRUE(reader.m_vEyes[i].IsNear(c.m_v3Expected, 1e-4f)) << "frame " << i;
        // The reader covers the time within the frames, and this covers the state left after the
        // last one. Both must show the same camera.
        EXPECT_TRUE(game.GetGameCamera().m_v3Eye.IsNear(c.m_v3Expected, 1e-4f));
        // The direct camera keeps its own pose either way.
        qCCamera own;
        direct->ComputeCamera(own);
        EXPECT_TRUE(own.m_v3Eye.IsNear(qCVec3(0, 1, 3), 1e-4f));
    }
}
// Editor views looking through a camera are told when it leaves the scene, once.
TEST_F(CameraGameObjectTest, LeavingTheSceneTellsTheSceneViewListeners)
{
    // The list lives outside the block, so it can still be checked after the scene and its camera
    // are gone.
    std::vector<qISceneViewCamera*> gone;
    qCCameraGameObject* camera = nullptr;
    {
        CCameraScene scene;
        camera = scene.Add<qCCameraGameObject>("Viewed");
        camera->m_oSceneViewListeners.ConnectFunction<&RecordLeavingView>(&gone);
        scene.Enter();
        scene.Frame();
        // Entering the scene and running a frame must not notify. The single entry found later
        // therefore belongs to the teardown.
        EXPECT_TRUE(gone.empty());
    } // the scene takes its level out, then deletes the camera
    // Teardown has two stages, leaving the level and being deleted. Exactly one entry means that
    // the second stage does not report the camera again.
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], static_cast<qISceneViewCamera*>(camera)); // compared, never used
}
} // namespace

#include "app/EngineTestSupport.h"
#include "render/RenderView.h"

namespace
{
// The engine's main window shows view.
class CViewWindow : public qIRenderWindow
{
public:
    CViewWindow(qIEngine* engine, qCRenderView* view) : qIRenderWindow(engine, nullptr), m_pView(view) {}
    qCRenderView* GetRenderView() const override { return m_pView; }
    qCRenderView* m_pView;
};

class CViewEngine : public qCTestEngine
{
public:
    // Replaces the window factory, so the regular CreateWindow call ends up with a window showing
    // the test's view. The view pointer is copied at this moment, so it must be set on the engine
    // beforehand.
    qIRenderWindow* CreateRenderWindow(qCUIDesktop*, const qSRenderWindowParams&) override
    {
        return new CViewWindow(this, m_pView);
    }
    qCRenderView* m_pView = nullptr;
};

// The held view 10 in front of the look-at point, a vertical field of view of 90 degrees and no dead
// zone: the new point (2, 0, 0) lies at x = 2 / (10 aspect) on the view, which moves the smoothed
// point that fraction of the way at a follow speed of 10 over 0.1 s.
f32 SmoothedLookAtX(qCCameraGameObject* object)
{
    // The camera passed in is both input and output: the eye and target set here are the held view
    // on which the new look-at point is projected, and the call then overwrites them.
    qCCamera out;
    out.SetEye(qCVec3(0.0f, 0.0f, -10.0f));
    out.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
    // Resetting the smoothed point makes each call start from the same place, so two results can
    // be compared directly.
    object->m_v3LookAt = qCVec3(0.0f, 0.0f, 0.0f);
    object->ComputeCamera(out);
    return object->m_v3LookAt.m_fX;
}
} // namespace

TEST_F(CameraGameObjectTest, FollowSmoothingProjectsOnThePlayViewsSize)
{
    qSEngineTestGuard guard;
    CViewEngine engine;
    qCRenderView view;
    // A square view has an aspect of 1, clearly different from 16 x 9. With equal shapes the two
    // results below could not be told apart.
    view.m_oViewport.m_uWidth = 100;
    view.m_oViewport.m_uHeight = 100;
    engine.m_pView = &view;
    qIRenderWindow* window = engine.CreateWindow(nullptr, 100, 100, false, ""_qs, true, 0);
    ASSERT_NE(window, nullptr);
    CCameraTestGame game;
    CCameraScene scene(false);
    scene.m_oScene.SetGame(&game);
    auto* object = scene.Add<qCCameraGameObject>("Follow");
    object->m_v3Position = qCVec3(0.0f, 0.0f, -10.0f);
    object->m_v3FixedLookAt = qCVec3(2.0f, 0.0f, 0.0f);
    object->m_fFov = 90.0f;
    object->m_fFollowSpeed = 10.0f;
    object->m_v2DeadZone = qCVec2(0.0f, 0.0f);
    scene.Enter(false);
    // ComputeCamera receives no time, so the 0.1 s has to come from a frame run earlier. With a
    // follow speed of 10 this gives a factor of 10 * 0.1 = 1, leaving only the projected fraction.
    scene.Frame(0.1f);

    // Not playing: no play view, the view's shape 16 x 9.
    EXPECT_NEAR(SmoothedLookAtX(object), 2.0f * 0.1125f, 1e-4f);
    // In 16 x 9 the half width at distance 10 is 10 * 16 / 9 = 17.78, and 2 / 17.78 = 0.1125. Once
    // playing, the square view gives 2 / 10 = 0.2, so the point moves 0.4 instead of 0.225.
    qSTime time;
    game.StartPlay(time);
    ASSERT_EQ(game.GetPlayView(), &view);
    EXPECT_NEAR(SmoothedLookAtX(object), 2.0f * 0.2f, 1e-4f);
    // Play ends first because the game refers to the view as its play view. Then the window is
    // given up, and the queue is emptied while the view and the engine still exist.
    game.StopPlay(time);
    engine.DestroyWindow(window);
    engine.DestroyQueuedWindows();
}

namespace
{
// Files written when the camera objects derived the plain game object read their "qCGameObject"
// record as the camera interface, at version 1.0, with one class of the chain skipped.
TEST_F(CameraGameObjectTest, OldGameObjectRecordsReadAsTheCameraInterface)
{
    qCCameraGameObject camera;
    u32 skipped = 0;
    // The record works in both directions. It names what the file contains and what the reader
    // expects, and a successful upgrade rewrites the file's side in place.
    qSClassInfoUpgrade record;
    record.m_sFileName.Assign("qCGameObject"_qs);
    record.m_sExpectedName.Assign("qICameraInterfaceGo"_qs);
    record.m_uFileId = 0x00001792;
    record.m_uExpectedId = 0x10A08144;
    record.m_uFileMajor = 3;
    record.m_uFileMinor = 2;
    // The skip count is reached through a pointer, so it has to outlive the call. It must go from
    // 0 to 1, for the one class of the chain that such a file does not contain.
    record.m_pSkipCount = &skipped;
    ASSERT_TRUE(camera.UpgradeClassInfo(record));
    EXPECT_TRUE(record.m_sFileName == qCTString<qChar>("qICameraInterfaceGo"));
    EXPECT_EQ(record.m_uFileId, 0x10A08144u);
    EXPECT_EQ(record.m_uFileMajor, 1u);
    EXPECT_EQ(record.m_uFileMinor, 0u);
    EXPECT_EQ(skipped, 1u);

    // Here the file already holds the class that is expected. A false result leaves the record to
    // be read as a plain game object; upgrading it as well would break the base class part.
    qSClassInfoUpgrade other;
    other.m_sFileName.Assign("qCGameObject"_qs);
    other.m_sExpectedName.Assign("qCGameObject"_qs);
    EXPECT_FALSE(camera.UpgradeClassInfo(other));
}
} // namespace
