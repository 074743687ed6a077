/*
 * Checks a cinematic bloc that moves a camera along an animation. The fixture gives it a manual
 * track of two keys, from x = 0 at 0 s to x = 8 at 4 s, so the expected eye is at twice the motion
 * time. Activation works out the motion length and chooses where the result goes: to a named
 * camera object, or to modifiers hooked under a camera root. Start hooks those modifiers, update
 * writes the evaluated frame and stop unhooks them. The remaining tests cover key editing, the
 * debug drawing and the text of older versions.
 */
#include "cinematics/CamAnimCineBloc.h"

#include "app/Scheduler.h"
#include "app/SettingsTestSupport.h"
#include "cameras/CameraSceneContext.h"
#include "cinematics/CameraModifierCineBlocs.h"
#include "cinematics/CineBlocDrawTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/BoneTransform.h"
#include "maths/Frustum.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr f32 kAnimPi = 3.14159265f;

// Sets just the total time, which is the local time that the tests vary.
qSTime AnimAt(f32 local)
{
    qSTime time;
    time.m_fTotal = local;
    return time;
}

// The rotation keeps its default, so the key's z axis is the world's z axis and the expected
// targets lie along +z.
qSBoneTransform AnimKeyAt(const qCVec3& position)
{
    qSBoneTransform key;
    key.m_v3Translation = position;
    return key;
}

void ExpectNearVec(const qCVec3& a, const qCVec3& b, const char* what)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, 1e-4f) << what;
    EXPECT_NEAR(a.m_fY, b.m_fY, 1e-4f) << what;
    EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-4f) << what;
}

// A manual camera animation in a cinematic of a scene with a camera context and one level.
class CamAnimCineBlocTest : public ::testing::Test
{
protected:
    CamAnimCineBlocTest()
    {
        // Metadata has to be running before the context and the bloc are created.
        EnsureMetaStarted();
        m_pContext = m_oScene.CreateContext<qCCameraSceneContext>();
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_pLevel = &m_oLevel;
        m_pBloc = new qCCineBlocCamAnim;
        m_pBloc->m_eMode = qSCineCamAnimMode::Manual;
        m_pBloc->m_oManualTrack.AddKey(0.0f, AnimKeyAt(qCVec3(0.0f, 0.0f, 0.0f)));
        m_pBloc->m_oManualTrack.AddKey(4.0f, AnimKeyAt(qCVec3(8.0f, 0.0f, 0.0f)));
        m_oCinematic.AddBloc(m_pBloc);
    }
    // Blocs may point at objects of the level, so they go first. The level is destroyed before the
    // scene, being declared after it, so a scene that has entered it must let go of it here.
    ~CamAnimCineBlocTest() override
    {
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
        if (m_bEntered)
            m_oScene.RemoveLevel(&m_oLevel);
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qCCameraSceneContext* m_pContext = nullptr;
    qCCinematic m_oCinematic;
    qCCineBlocCamAnim* m_pBloc = nullptr;
    // Set by a test that adds the level to the scene; without it the destructor would remove a
    // level that was never added.
    bool m_bEntered = false;
};

TEST_F(CamAnimCineBlocTest, TheDurationComesFromTheMotionTrimAndSpeed)
{
    m_pBloc->m_fSpeed = 2.0f;
    m_oCinematic.Activate();
    EXPECT_EQ(m_pBloc->m_fMotionLength, 4.0f);
    // The 4 s motion played at speed 2 lasts 2 s.
    EXPECT_EQ(m_pBloc->GetDuration(), 2.0f);
    m_pBloc->SetDuration(1.0f);
    // A shorter duration is reached by trimming the end: 1 s at speed 2 uses 2 s of motion, so 4 -
    // 2 = 2 s is cut.
    EXPECT_EQ(m_pBloc->m_fEndTrim, 2.0f);
    m_pBloc->SetDuration(-1.0f);
    m_pBloc->SetDuration(std::nanf(""));
    EXPECT_EQ(m_pBloc->m_fEndTrim, 2.0f) << "a negative or NaN duration changes nothing";

    // A speed of 0 or one that is not finite is read as 1, and said so.
    for (f32 speed : {0.0f, std::nanf(""), INFINITY})
    {
        m_pBloc->m_fSpeed = speed;
        // Clears the trim left from above, which would otherwise shorten the expected 4 s.
        m_pBloc->m_fEndTrim = 0.0f;
        CLogCapture log;
        // The speed is checked on activation, so the cinematic has to be activated again for each
        // value, with the log capture already in place.
        m_oCinematic.Deactivate();
        m_oCinematic.Activate();
        EXPECT_EQ(m_pBloc->GetDuration(), 4.0f);
        EXPECT_TRUE(log.Contains("Camera animation 'Camera animation': speed")) << log.Text();
    }
}

TEST_F(CamAnimCineBlocTest, ItIsLabelledByItsAnimationFileNameElseByItsClass)
{
    qCTString<qChar> label;
    m_pBloc->GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Camera animation");
    // The label takes the file name and leaves out the folder.
    m_pBloc->m_rAnimation.Set("Animations"_qs, "Intro.anim"_qs);
    m_pBloc->GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Intro.anim");
}

TEST_F(CamAnimCineBlocTest, TheManualTrackGivesTheFrameAndWrapsWhenLooping)
{
    m_oCinematic.Activate();
    qCVec3 eye, target, up;
    m_pBloc->Evaluate(1.0f, eye, target, up);
    // A quarter of the way from 0 to 8, as the keys are interpolated linearly.
    ExpectNearVec(eye, qCVec3(2.0f, 0.0f, 0.0f), "eye");
    ExpectNearVec(target, qCVec3(2.0f, 0.0f, 1.0f), "one target distance along the key's z axis");
    ExpectNearVec(up, qCVec3(0.0f, 1.0f, 0.0f), "up");

    // Past the last key: wrapped when looping, held otherwise; the start offset shifts the motion.
    m_pBloc->Evaluate(5.0f, eye, target, up);
    // 5 s wraps to 5 - 4 = 1 s, the same place as before. Looping is on by default here.
    ExpectNearVec(eye, qCVec3(2.0f, 0.0f, 0.0f), "wrapped");
    m_pBloc->m_bLoop = false;
    m_pBloc->Evaluate(5.0f, eye, target, up);
    ExpectNearVec(eye, qCVec3(8.0f, 0.0f, 0.0f), "held");
    m_pBloc->m_fStartOffset = 2.0f;
    m_pBloc->Evaluate(1.0f, eye, target, up);
    // The offset is added to the time: 2 + 1 = 3 s gives x = 6.
    ExpectNearVec(eye, qCVec3(6.0f, 0.0f, 0.0f), "offset");

    // In the cinematic's frame.
    m_oCinematic.m_mTransform.SetTranslation(qCVec3(0.0f, 10.0f, 0.0f));
    m_pBloc->Evaluate(0.0f, eye, target, up);
    // The offset of 2 s still applies and gives x = 4; the cinematic's transform adds the 10 in y.
    ExpectNearVec(eye, qCVec3(4.0f, 10.0f, 0.0f), "moved with the cinematic");

    // Bone modes without an animation keep the frame's origin, target along +z.
    m_pBloc->m_eMode = qSCineCamAnimMode::BonePositionAndBoneTarget;
    m_pBloc->m_fTargetDistance = 3.0f;
    m_pBloc->Evaluate(0.0f, eye, target, up);
    ExpectNearVec(eye, qCVec3(0.0f, 10.0f, 0.0f), "no animation");
    ExpectNearVec(target, qCVec3(0.0f, 10.0f, 3.0f), "no animation");
}

TEST_F(CamAnimCineBlocTest, ItDrivesTheModifiersInTheFirstCameraRootAndRollsTheirUp)
{
    auto* root = new qCCamRootCineBloc;
    m_oCinematic.AddBloc(root);
    // "scene:" names no object: the modifiers are hooked.
    m_pBloc->m_pCameraObject.SetPath("scene:"_qs);
    m_pBloc->m_fRoll = kAnimPi / 2.0f;
    m_pBloc->m_fFov = 40.0f;
    m_oCinematic.Activate();
    // The parent is chosen on activation, before anything is hooked to it.
    EXPECT_EQ(m_pBloc->m_pParentModifier, &root->m_oModifier);
    m_pBloc->OnStart(AnimAt(0.0f));
    // The children appear at the start and are gone after the stop, so the bloc affects the view
    // during its span alone.
    ASSERT_EQ(root->m_oModifier.m_vpChildren.GetCount(), 2u);
    EXPECT_EQ(root->m_oModifier.m_vpChildren[0], &m_pBloc->m_oPositionModifier);
    m_pBloc->OnUpdate(AnimAt(2.0f));
    const qCPositionCameraModifier& position = m_pBloc->m_oPositionModifier;
    EXPECT_EQ(position.m_fWeight, 1.0f);
    EXPECT_EQ(position.m_fFov, 40.0f);
    ExpectNearVec(position.m_v3Eye, qCVec3(4.0f, 0.0f, 0.0f), "eye");
    // The roll turns up onto the x axis. The absolute value leaves the direction of the turn open.
    EXPECT_NEAR(std::fabs(position.m_v3Up.m_fX), 1.0f, 1e-4f) << "a quarter turn about the view";
    EXPECT_NEAR(position.m_v3Up.m_fY, 0.0f, 1e-4f);
    m_pBloc->OnStop(AnimAt(2.0f));
    EXPECT_EQ(root->m_oModifier.m_vpChildren.GetCount(), 0u);

    // Without a camera root the context's root takes them.
    m_oCinematic.Deactivate();
    // The bloc keeps a pointer into this root, so it is deactivated before the root goes. Once
    // removed, the root belongs to the caller, which deletes it.
    m_oCinematic.RemoveBloc(root);
    delete root;
    m_oCinematic.Activate();
    EXPECT_EQ(m_pBloc->m_pParentModifier, &m_pContext->GetRootModifier());
}

TEST_F(CamAnimCineBlocTest, ANamedCameraObjectIsDrivenInsteadOfTheModifiers)
{
    auto* camera = new qCCameraGameObject;
    camera->SetName("Cam"_qs);
    m_oLevel.AddGameObject(camera);
    m_oScene.AddLevel(&m_oLevel, true);
    // Tells the destructor that the scene now holds the level.
    m_bEntered = true;
    m_pBloc->m_pCameraObject.SetPath("level:Cam"_qs);
    m_pBloc->m_fFov = 50.0f;
    m_pBloc->m_fRoll = 0.5f;
    m_oCinematic.Activate();
    m_pBloc->OnStart(AnimAt(0.0f));
    // With a camera object found, no modifier is hooked, even though a context root is there to
    // take one.
    EXPECT_EQ(m_pContext->GetRootModifier().m_vpChildren.GetCount(), 0u);
    m_pBloc->OnUpdate(AnimAt(2.0f));
    ExpectNearVec(camera->GetPosition(), qCVec3(4.0f, 0.0f, 0.0f), "camera position");
    // The look-at is the eye plus the target distance of 1 along z.
    ExpectNearVec(camera->m_v3FixedLookAt, qCVec3(4.0f, 0.0f, 1.0f), "camera look-at");
    EXPECT_EQ(camera->m_fFov, 50.0f);
    EXPECT_EQ(camera->m_fRoll, 0.5f);
    m_pBloc->OnStop(AnimAt(2.0f));

    // An object that is not found: nothing changes during the span.
    m_pBloc->m_pCameraObject.SetPath("level:Nobody"_qs);
    // The path is resolved on activation, so the changed one takes effect after this pair of
    // calls.
    m_oCinematic.Deactivate();
    m_oCinematic.Activate();
    m_pBloc->OnStart(AnimAt(0.0f));
    m_pBloc->OnUpdate(AnimAt(3.0f));
    // A named object that is missing does not fall back to the modifiers, unlike the path that
    // names no object. At 3 s a driven camera would stand at x = 6, but it stays at 4.
    EXPECT_EQ(m_pContext->GetRootModifier().m_vpChildren.GetCount(), 0u);
    ExpectNearVec(camera->GetPosition(), qCVec3(4.0f, 0.0f, 0.0f), "untouched");
    m_pBloc->OnStop(AnimAt(3.0f));
}

TEST_F(CamAnimCineBlocTest, SmoothingPullsInnerKeysTowardsTheirNeighbours)
{
    m_pBloc->m_oManualTrack.ClearKeys();
    for (u32 i = 0; i < 3; ++i)
        m_pBloc->m_oManualTrack.AddKey(f32(i), AnimKeyAt(qCVec3(0.0f, i == 1 ? 6.0f : 0.0f, f32(i))));
    m_pBloc->SmoothPositions();
    // An inner key takes the mean of its two neighbours and ignores its own value: y is (0 + 0) /
    // 2 = 0 and not the 2 that a mean of three would give, and z is (0 + 2) / 2 = 1.
    ExpectNearVec(m_pBloc->m_oManualTrack.m_vKeys[1].m_v3Translation, qCVec3(0.0f, 0.0f, 1.0f), "inner key");
    ExpectNearVec(m_pBloc->m_oManualTrack.m_vKeys[2].m_v3Translation, qCVec3(0.0f, 0.0f, 2.0f), "end kept");
    // The shift applies to the end keys as well, which smoothing leaves alone.
    m_pBloc->MoveBy(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pBloc->m_oManualTrack.m_vKeys[0].m_v3Translation.m_fX, 1.0f);
}

// Keeps the polylines' points and the frustums drawn.
class CPathRecorder : public CDrawnParamsRecorder
{
public:
    // Copies the points, as the view merely refers to the caller's array. A later polyline
    // replaces an earlier one.
    void DrawPolyline(const qSImPointView& points, bool, const qSImDrawParams& params) override
    {
        m_vPath.assign(points.m_pPoints, points.m_pPoints + points.m_uCount);
        Keep(params);
    }
    // Frustums add up over calls, so a test clears the list before it counts again.
    void DrawFrustum(const qSImFrustum& frustum, f32, const qSImDrawParams& params) override
    {
        m_vFrustums.push_back(frustum);
        Keep(params);
    }
    std::vector<qCVec3> m_vPath;
    std::vector<qSImFrustum> m_vFrustums;
};

TEST_F(CamAnimCineBlocTest, TheDebugDrawingShowsTheEyePathAndTheCameraInsideTheSpan)
{
    m_oCinematic.Activate();
    const qSGoDebugDrawParams context = MakeCineBlocDrawContext();
    CPathRecorder recorder;
    m_pBloc->DebugDraw(recorder, context, 2.0f);
    // Forty samples from 0.0 to 3.9 s and one for the end.
    ASSERT_EQ(recorder.m_vPath.size(), 41u) << "every 0.1 s of the 4 s, then its end";
    ExpectDrawnWithContext(recorder.m_vDrawn, qCColor(0x33 / 255.0f, 0x66 / 255.0f, 0xCC / 255.0f, 1.0f));
    ExpectNearVec(recorder.m_vPath.front(), qCVec3(0, 0, 0), "path start");
    ExpectNearVec(recorder.m_vPath[20], qCVec3(4, 0, 0), "path at 2 s");
    // The end is drawn at the last key although the bloc loops; wrapping 4 s would bring the path
    // back to x = 0.
    ExpectNearVec(recorder.m_vPath.back(), qCVec3(8, 0, 0), "path end");
    ASSERT_EQ(recorder.m_vFrustums.size(), 1u);
    // The field of view is kept in degrees, 70 by default, while the frustum takes radians.
    EXPECT_NEAR(recorder.m_vFrustums[0].m_fFovY, 70.0f * 0.017453292f, 1e-5f);
    ExpectNearVec(recorder.m_vFrustums[0].m_m4Transform.GetRow(2), qCVec3(0, 0, 1), "looking along the key");
    recorder.m_vFrustums.clear();
    // The bloc lasts 4 s, so 4.5 s is past its end.
    m_pBloc->DebugDraw(recorder, context, 4.5f);
    EXPECT_TRUE(recorder.m_vFrustums.empty()) << "outside the span";

    // A view direction too short to normalise looks along +z.
    m_pBloc->m_fTargetDistance = 0.001f;
    m_pBloc->DebugDraw(recorder, context, 2.0f);
    ASSERT_EQ(recorder.m_vFrustums.size(), 1u);
    ExpectNearVec(recorder.m_vFrustums[0].m_m4Transform.GetRow(2), qCVec3(0, 0, 1), "short view direction");
}

TEST(CamAnimCineBlocStoredTest, EveryStoredVersionReadsItsFields)
{
    EnsureMetaStarted();
    // The fields get values that differ from their defaults, so a field that an old version lacks
    // is seen to fall back.
    qCCineBlocCamAnim bloc;
    bloc.m_eMode = qSCineCamAnimMode::Manual;
    bloc.m_iEyeBone = 3;
    bloc.m_fStartOffset = 0.5f;
    bloc.m_fEndTrim = 0.25f;
    bloc.m_fWeight = 0.75f;
    bloc.m_fFov = 45.0f;
    bloc.m_fSpeed = 2.0f;
    bloc.m_fRoll = 0.125f;
    bloc.m_bUseReferenceRotation = false;
    bloc.m_fNear = 0.5f;
    bloc.m_fFar = 800.0f;
    bloc.m_afReserved[0] = 7.0f;
    bloc.m_afReserved[1] = 8.0f;
    bloc.m_fTargetDistance = 4.0f;
    bloc.m_bLoop = false;
    const std::string saved = SaveToText(bloc);
    const std::string version = "qCCineBlocCamAnim[20908179](1.14)";
    ASSERT_NE(saved.find(version), std::string::npos) << saved;
    {
        qCCineBlocCamAnim back;
        ASSERT_TRUE(LoadFromText(saved, back));
        EXPECT_EQ(SaveToText(back), saved);
    }
    // Changes the version number alone. The caller must then make the fields match that version,
    // or the reader would take them out of step.
    auto at = [&](u32 v) {
        std::string text = saved;
        EXPECT_TRUE(ReplaceOnce(text, version, "qCCineBlocCamAnim[20908179](1." + std::to_string(v) + ")"));
        return text;
    };
    {
        // A file of 1.0: a float after the animation, then the camera pointer and nothing more.
        std::string text = at(0);
        const std::string pointer = "i|(null)=2\ns|Path=\n";
        const size_t end = text.find(pointer) + pointer.size();
        // Cuts the text after the camera pointer and closes the object again, which drops the
        // later fields together.
        text = text.substr(0, end) + "}\n";
        ASSERT_TRUE(ReplaceOnce(text, "s|(null)=\ns|(null)=\n", "s|(null)=\ns|(null)=\nf|=9\n"));
        qCCineBlocCamAnim back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.m_oManualTrack.GetKeyCount(), 0u);
        EXPECT_EQ(back.m_eMode, qSCineCamAnimMode::BoneMatrix);
        EXPECT_EQ(back.m_fStartOffset, 0.0f);
        EXPECT_EQ(back.m_fFov, 70.0f);
        EXPECT_EQ(back.m_fSpeed, 1.0f);
    }
    // Version 1.10 holds one reserved float, which loads into both.
    std::string text = at(10);
    // Removes the mode, the eye bone of 3 and the integer after them, which this version does not
    // hold.
    ASSERT_TRUE(ReplaceOnce(text, "i|=0\ni|=3\ni|=2147483647\n", "")) << text;
    // The 0.25 of the end trim marks the place: the single reserved float follows it.
    ASSERT_TRUE(ReplaceOnce(text, "f|=0.25\n", "f|=0.25\nf|=9\n"));
    // The two newer reserved floats, the target distance and the loop flag come after the far
    // distance and are cut.
    ASSERT_TRUE(ReplaceOnce(text, "f|=0.5\nf|=800\nf|=7\nf|=8\nf|=4\nb|=0\n", "f|=0.5\nf|=800\n")) << text;
    qCCineBlocCamAnim back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    EXPECT_EQ(back.m_eMode, qSCineCamAnimMode::BoneMatrix) << "older than 13: no mode stored";
    EXPECT_EQ(back.m_iEyeBone, qCCineBlocCamAnim::kNoBone);
    EXPECT_EQ(back.m_afReserved[0], 9.0f);
    EXPECT_EQ(back.m_afReserved[1], 9.0f);
    EXPECT_EQ(back.m_fFar, 800.0f);
    // Not in the edited text, so it is the default of 1 and not the 4 that was saved. The loop
    // flag likewise returns to true.
    EXPECT_EQ(back.m_fTargetDistance, 1.0f);
    EXPECT_TRUE(back.m_bLoop);

    // A mode above 2 fails the load.
    std::string bad = saved;
    // Manual is stored as 0. The eye bone's line is part of the search text so that the edit hits
    // the mode and not some other zero.
    ASSERT_TRUE(ReplaceOnce(bad, "i|=0\ni|=3\n", "i|=3\ni|=3\n"));
    qCCineBlocCamAnim refused;
    EXPECT_FALSE(LoadFromText(bad, refused));
}
} // namespace
