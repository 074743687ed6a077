/*
 * Checks the camera bloc that moves an eye and a target between a start and an end over its own
 * duration. The fixture hangs one bloc of 2 s with linear progress on a cinematic, so a local time
 * of 1 s means half progress in most of the numbers below. Some tests ask the bloc for its shot or
 * its points. Others play it through activation, start, update and stop, and look at the camera
 * modifiers it hooks into the scene's context. Message boxes and the source of curve lines are
 * process-wide hooks, so whoever replaces them here has to put them back. The last tests cover the
 * kind test and the stored text of older versions.
 */
#include "cinematics/CamAnimPointsCineBloc.h"

#include "app/Scheduler.h"
#include "app/SettingsTestSupport.h"
#include "cameras/CameraSceneContext.h"
#include "cinematics/CamAnimCineBloc.h"
#include "cinematics/CameraModifierCineBlocs.h"
#include "cinematics/CineBlocDrawTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/Game.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/PosRotGo.h"
#include "kernel/system/Process.h"
#include "maths/Ease.h"
#include "maths/Frustum.h"
#include "maths/ImRenderer.h"
#include "maths/Line.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A shot class of its own, to show the kind test takes derived classes.
class qCCamAnimPointsTestBloc : public qCCamAnimPointsCineBloc
{
    Q_META_CLASS(qCCamAnimPointsTestBloc, 0x7E513803u)
};
Q_META_CLASS_REGISTER(qCCamAnimPointsTestBloc, qCCamAnimPointsCineBloc, MetaClassOption_NoCopy, nullptr)

namespace
{
// The least a game needs here: no root state. The fixture wants it for its game camera, which the
// blend test reads and writes.
class CPointsTestGame : public qIGame
{
public:
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};

// A stand-in curve object: its own line.
class CCurveStandIn : public qCGameObject
{
public:
    qCLine3d m_oLine;
};

const qCLine3d* StandInLine(qCGameObject* object)
{
    auto* curve = dynamic_cast<CCurveStandIn*>(object);
    return curve ? &curve->m_oLine : nullptr;
}

// Sets the total time alone, and the tests pass it as seconds since the start of the bloc.
qSTime PointsAt(f32 local)
{
    qSTime time;
    time.m_fTotal = local;
    return time;
}

// The tolerance holds per component, so rounded expectations such as 3.5355 for 5 / sqrt(2) pass.
void ExpectPoint(const qCVec3& a, const qCVec3& b, const char* what)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, 1e-3f) << what;
    EXPECT_NEAR(a.m_fY, b.m_fY, 1e-3f) << what;
    EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-3f) << what;
}

// A shot of 2 s with linear progress in a cinematic of a scene that has a game and a camera context.
class CamAnimPointsCineBlocTest : public ::testing::Test
{
protected:
    // The meta system is started before the context and the bloc are created. The scene gets its
    // game and the cinematic its scene and level here, so that a later Activate() finds them.
    CamAnimPointsCineBlocTest()
    {
        EnsureMetaStarted();
        m_oScene.SetGame(&m_oGame);
        m_pContext = m_oScene.CreateContext<qCCameraSceneContext>();
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_pLevel = &m_oLevel;
        // Handed to the cinematic by AddBloc below. ClearBlocs() destroys it, so no test deletes
        // it.
        m_pBloc = new qCCamAnimPointsCineBloc;
        m_pBloc->SetDuration(2.0f);
        m_pBloc->m_iEase = qSEase::Linear;
        m_oCinematic.AddBloc(m_pBloc);
    }
    ~CamAnimPointsCineBlocTest() override
    {
        // Deactivation comes first, while the bloc still exists to undo what it hooked up; after
        // ClearBlocs() m_pBloc points at nothing.
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
        // Tests that never called Enter() have no level in the scene to take out.
        if (m_bEntered)
            m_oScene.RemoveLevel(&m_oLevel);
        SetCineCurveLineSource(nullptr);
    }
    // Creates an object in the level under the name that paths such as "level:Eye" look up. The
    // tests add their objects before Enter().
    template <class T>
    T* Add(const char* name)
    {
        auto* object = new T;
        object->SetName(qCTStringRef<qChar>(name));
        m_oLevel.AddGameObject(object);
        return object;
    }
    // Puts the level into the scene and notes it for the destructor. Tests whose blocs name
    // objects call this before activating the cinematic.
    void Enter()
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bEntered = true;
    }
    // Takes the points in the order the shots are described with: A and B are the start eye and
    // target, C and D the end eye and target.
    void Points(const qCVec3& a, const qCVec3& b, const qCVec3& c, const qCVec3& d)
    {
        m_pBloc->m_v3StartEye = a;
        m_pBloc->m_v3StartTarget = b;
        m_pBloc->m_v3EndEye = c;
        m_pBloc->m_v3EndTarget = d;
    }

    // Declared before the scene, which keeps a pointer to it, so it is destroyed after the scene.
    CPointsTestGame m_oGame;
    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    // Null once a test has removed and deleted the context itself.
    qCCameraSceneContext* m_pContext = nullptr;
    qCCinematic m_oCinematic;
    qCCamAnimPointsCineBloc* m_pBloc = nullptr;
    bool m_bEntered = false;
};

TEST_F(CamAnimPointsCineBlocTest, EachShotTypeTravelsItsWay)
{
    EXPECT_NEAR(m_pBloc->m_fStartFov, 70.0f, 1e-3f) << "the game settings' default, in degrees";

    // The default orbit: from A around the target moving from B to the origin, whose end
    // direction is degenerate.
    m_pBloc->m_eShot = qSCamAnimShot::OrbitWithTargetMovement;
    ExpectPoint(m_pBloc->Evaluate(0.0f).m_v3Eye, qCVec3(5.0f, 0.0f, 0.0f), "orbit start");
    ExpectPoint(m_pBloc->Evaluate(2.0f).m_v3Eye, qCVec3(0.0f, 0.0f, 0.0f), "orbit end");

    // Four points in the order A, B, C, D, a local time in seconds, and the eye and target
    // expected at that time.
    struct SCase
    {
        qSCamAnimShot::EType m_eShot;
        qCVec3 m_aPoints[4];
        f32 m_fT;
        qCVec3 m_v3Eye, m_v3Target;
    };
    const qCVec3 o(0.0f, 0.0f, 0.0f);
    // Points given as 9, 9, 9 are ones the shot must ignore; a result pulled towards them shows
    // that it read the wrong point. In the linear case 1 s of 2 s is progress 0.5, so the eye
    // between x = 0 and x = 4 is at 2. Distance tracking ends 5 along the start direction with the
    // target one unit ahead of the eye, hence z = 5 and z = 6.
    const SCase cases[] = {
        {qSCamAnimShot::Static, {{1, 2, 3}, {4, 5, 6}, {7, 7, 7}, {8, 8, 8}}, 1.3f, {1, 2, 3}, {4, 5, 6}},
        {qSCamAnimShot::Linear, {{0, 0, 0}, {0, 0, 2}, {4, 0, 0}, {4, 0, 2}}, 1.0f, {2, 0, 0}, {2, 0, 2}},
        // Orbit: the target stays at B, the eye keeps on the arc (distance 5 at both ends).
        {qSCamAnimShot::Orbit, {{5, 0, 0}, o, {0, 0, 5}, {9, 9, 9}}, 1.0f, {3.5355f, 0, 3.5355f}, o},
        {qSCamAnimShot::Rotation, {o, {0, 0, 1}, {9, 9, 9}, {1, 0, 0}}, 2.0f, o, {1, 0, 0}},
        // Lateral: the start offset is carried to the end target; C is not used.
        {qSCamAnimShot::LateralTracking, {{0, 0, -5}, o, {9, 9, 9}, {4, 0, 0}}, 2.0f, {4, 0, -5}, {4, 0, 0}},
        {qSCamAnimShot::DistanceTracking, {o, {0, 0, 2}, {9, 9, 9}, {9, 9, 9}}, 2.0f, {0, 0, 5}, {0, 0, 6}},
        {qSCamAnimShot::Spline, {o, o, o, o}, 1.0f, o, o},
        // Directions too short to normalise look along +z.
        {qSCamAnimShot::Rotation, {o, {0.001f, 0, 0}, {9, 9, 9}, {0, 0, 0.001f}}, 0.0f, o, {0, 0, 1}},
        {qSCamAnimShot::DistanceTracking, {o, {0.001f, 0, 0}, {9, 9, 9}, {9, 9, 9}}, 2.0f, {0, 0, 5}, {0, 0, 6}},
    };
    for (const SCase& c : cases)
    {
        // Adds the number of the shot type to failure messages. Rotation and distance tracking
        // appear twice, so the label alone does not tell their cases apart.
        SCOPED_TRACE(int(c.m_eShot));
        m_pBloc->m_eShot = c.m_eShot;
        Points(c.m_aPoints[0], c.m_aPoints[1], c.m_aPoints[2], c.m_aPoints[3]);
        // Evaluate() is asked directly, with the cinematic never activated in this test, so the
        // stored vectors are all it has to work with.
        const qCCamAnimPointsCineBloc::SShot shot = m_pBloc->Evaluate(c.m_fT);
        ExpectPoint(shot.m_v3Eye, c.m_v3Eye, "eye");
        ExpectPoint(shot.m_v3Target, c.m_v3Target, "target");
    }

    // Keep distance: the orbit stays at the start distance although C is farther.
    m_pBloc->m_eShot = qSCamAnimShot::Orbit;
    Points(qCVec3(5, 0, 0), o, qCVec3(0, 0, 10), o);
    // Without the flag the radius is interpolated: 5 at the start and 10 at the end give 7.5 half
    // way.
    EXPECT_NEAR(m_pBloc->Evaluate(1.0f).m_v3Eye.GetNorm(), 7.5f, 1e-3f);
    m_pBloc->m_bKeepDistance = true;
    EXPECT_NEAR(m_pBloc->Evaluate(1.0f).m_v3Eye.GetNorm(), 5.0f, 1e-3f);

    // Fov and roll follow the eased progress; the default ease is the sine in-out.
    m_pBloc->m_fEndFov = 30.0f;
    m_pBloc->m_fEndRoll = 1.0f;
    // Half way from 70 to 30 degrees is 50, and half way from no roll to 1 is 0.5.
    EXPECT_NEAR(m_pBloc->Evaluate(1.0f).m_fFov, 50.0f, 1e-3f);
    EXPECT_NEAR(m_pBloc->Evaluate(1.0f).m_fRoll, 0.5f, 1e-5f);
    m_pBloc->m_iEase = qSEase::InOutSine;
    // 0.5 s of 2 s is progress 0.25. The sine ease turns that into (1 - sin(45 degrees)) / 2,
    // about 0.146, where linear progress would give 0.25.
    EXPECT_NEAR(m_pBloc->Evaluate(0.5f).m_fRoll, (std::sin(-0.25f * 3.14159265f) + 1.0f) / 2.0f, 1e-5f);
}

namespace
{
// What reached the platform's boxes, and the answer the questions get.
std::vector<std::string> g_vPointsBoxes;
i32 g_iPointsAnswer = qMessageBoxAnswerNo;
// Returns the answer it was handed, so a plain box behaves as if it had been confirmed with its
// default.
i32 RecordPointsBox(const char* text, const char* caption, qEMessageBoxIcon, i32 answer)
{
    g_vPointsBoxes.push_back(std::string(caption) + ": " + text);
    return answer;
}
// Keeps the button texts as well, so the expected strings below also pin the "[Yes/No]" choice.
i32 RecordPointsQuestion(const qSMessageBoxQuestion& question)
{
    g_vPointsBoxes.push_back(std::string(question.m_pCaption) + ": " + question.m_pText + " [" + question.m_pYes +
                             "/" + question.m_pNo + "]");
    return g_iPointsAnswer;
}
// The listener of the editor views. The pointer bound at the connection arrives as the first
// argument, the camera that goes away as the second.
void ForgetView(std::vector<qISceneViewCamera*>* gone, qISceneViewCamera* camera)
{
    gone->push_back(camera);
}
} // namespace

// The setters refuse the shots they cannot serve with a box and change nothing; the copy to the
// objects asks first and moves the resolved objects on yes only; headless, the boxes are only
// logged and the question takes yes. Deactivation tells the editor views looking through the bloc.
TEST_F(CamAnimPointsCineBlocTest, EditingBoxesTheConfirmationAndTheViewsToldAtDeactivation)
{
    // A kind of object with a position that can be set, since the test follows where the copy puts
    // it.
    auto* eye = Add<qCDynPosRotGo>("Eye");
    Enter();
    m_pBloc->m_pStartEyeObject.SetPath("level:Eye"_qs);
    // Names no object in the level. The copy has to pass over this unresolved end eye and still
    // move the start eye.
    m_pBloc->m_pEndEyeObject.SetPath("level:Missing"_qs);
    m_pBloc->m_v3StartEye = qCVec3(1.0f, 2.0f, 3.0f);
    m_oCinematic.Activate();
    std::vector<qISceneViewCamera*> gone;
    m_pBloc->m_oSceneViewListeners.ConnectFunction<&ForgetView>(&gone);

    // The headless flag and both presenters are global, so their former values are kept and put
    // back further down.
    const bool wasHeadless = IsHeadless();
    // Boxes reach the presenters only when not headless, whatever mode the test run itself is in.
    SetHeadless(false);
    const qTMessageBoxPresenter box = SetMessageBoxPresenter(&RecordPointsBox);
    const qTMessageBoxQuestionPresenter question = SetMessageBoxQuestionPresenter(&RecordPointsQuestion);
    g_vPointsBoxes.clear();
    const qCVec3 start = m_pBloc->m_v3StartTarget, end = m_pBloc->m_v3EndTarget;
    // A spline shot takes its path from curves, so both setters refuse it. For the rotation below
    // the end setter is the one that is tried and refuses.
    m_pBloc->m_eShot = qSCamAnimShot::Spline;
    m_pBloc->SetStartEyeAndTargetFromView();
    m_pBloc->SetEndEyeAndTargetFromView();
    m_pBloc->m_eShot = qSCamAnimShot::Rotation;
    m_pBloc->SetEndEyeAndTargetFromView();
    g_iPointsAnswer = qMessageBoxAnswerNo;
    // Asked and answered with no: the question is recorded, but the eye stays at the origin where
    // it was created.
    m_pBloc->CopyVectorsToObjects();
    ExpectPoint(eye->GetPosition(), qCVec3(0, 0, 0), "no: nothing moves");
    g_iPointsAnswer = qMessageBoxAnswerYes;
    m_pBloc->CopyVectorsToObjects();
    ExpectPoint(eye->GetPosition(), qCVec3(1, 2, 3), "yes: the resolved object moves");
    const std::string confirm =
        "Confirm: The vector positions will be set on the assigned game objects. Are you sure? [Yes/No]";
    // Compared whole and in call order: three refusals, then one question for each of the two
    // copies, whichever way it was answered.
    const std::vector<std::string> expected = {"Message: UiSetStartEyeAndTarget not implemented for Spline",
                                               "Message: SetEndEyeAndTarget not implemented for Spline",
                                               "Message: SetEndEyeAndTarget not implemented for Rotation",
                                               confirm, confirm};
    EXPECT_EQ(g_vPointsBoxes, expected);
    ExpectPoint(m_pBloc->m_v3StartTarget, start, "refused: unchanged");
    ExpectPoint(m_pBloc->m_v3EndTarget, end, "refused: unchanged");

    SetHeadless(true);
    g_vPointsBoxes.clear();
    // Put back to the origin so that the second move can be seen. The recorded answer is set to no
    // to show that it is not consulted when headless.
    eye->SetPosition(qCVec3(0, 0, 0));
    g_iPointsAnswer = qMessageBoxAnswerNo;
    m_pBloc->m_eShot = qSCamAnimShot::Spline;
    m_pBloc->SetStartEyeAndTargetFromView();
    m_pBloc->CopyVectorsToObjects();
    EXPECT_TRUE(g_vPointsBoxes.empty());
    ExpectPoint(eye->GetPosition(), qCVec3(1, 2, 3), "headless: taken as yes");
    // Restored ahead of the ASSERT below, which would leave the test early and let the recorders
    // leak into later tests.
    SetMessageBoxPresenter(box);
    SetMessageBoxQuestionPresenter(question);
    SetHeadless(wasHeadless);

    // Neither the refused setters nor the copies tell the views; the deactivation does, and once.
    EXPECT_TRUE(gone.empty());
    m_oCinematic.Deactivate();
    ASSERT_EQ(gone.size(), 1u);
    // The listener receives the view-camera base of the bloc, so the pointer is converted to that
    // base before comparing.
    EXPECT_EQ(gone[0], static_cast<qISceneViewCamera*>(m_pBloc));
}

TEST_F(CamAnimPointsCineBlocTest, PointsComeFromObjectsAndFrames)
{
    auto* eye = Add<qCGameObject>("Eye");
    auto* root = Add<CCurveStandIn>("Root");
    (void)eye;
    (void)root;
    Enter();
    m_pBloc->m_eShot = qSCamAnimShot::Static;
    m_pBloc->m_bPointsFromObjects = true;
    m_pBloc->m_pStartEyeObject.SetPath("level:Eye"_qs);
    // No object has this name, so the start target cannot be resolved at activation.
    m_pBloc->m_pStartTargetObject.SetPath("level:Missing"_qs);
    m_oCinematic.Activate();
    qCVec3 points[4];
    // Fills the array in the order start eye, start target, end eye, end target, which makes index
    // 1 the unresolved start target.
    m_pBloc->GetWorldPoints(points);
    ExpectPoint(points[1], qCVec3(0, 0, 0), "an unresolved object gives the origin");

    // Stored vectors in the cinematic's frame.
    m_pBloc->m_bPointsFromObjects = false;
    m_pBloc->m_bRelativeToCinematic = true;
    m_oCinematic.m_mTransform.SetTranslation(qCVec3(0, 10, 0));
    // The new flags and the moved cinematic count at once, without another activation. The default
    // start eye (5, 0, 0) raised by 10 gives (5, 10, 0).
    m_pBloc->GetWorldPoints(points);
    ExpectPoint(points[0], qCVec3(5, 10, 0), "relative to the cinematic");
    // Shifts the stored vector, which stays in the cinematic's frame: 5 + 1 = 6, with the
    // translation of 10 left out of it.
    m_pBloc->MoveBy(qCVec3(1, 0, 0));
    EXPECT_EQ(m_pBloc->m_v3StartEye.m_fX, 6.0f);
}

TEST_F(CamAnimPointsCineBlocTest, SplinesGiveTargetAndEyeByArcLength)
{
    SetCineCurveLineSource(&StandInLine);
    auto* targetCurve = Add<CCurveStandIn>("TargetCurve");
    auto* eyeCurve = Add<CCurveStandIn>("EyeCurve");
    targetCurve->m_oLine.AddPoint(qCVec3(0, 0, 0));
    targetCurve->m_oLine.AddPoint(qCVec3(10, 0, 0));
    // The length is updated after both points are in, because the shot asks for positions by their
    // share of the arc length.
    targetCurve->m_oLine.UpdateLength();
    eyeCurve->m_oLine.AddPoint(qCVec3(0, 0, -4));
    eyeCurve->m_oLine.AddPoint(qCVec3(0, 0, -8));
    eyeCurve->m_oLine.UpdateLength();
    Enter();
    m_pBloc->m_eShot = qSCamAnimShot::Spline;
    m_pBloc->m_pTargetCurveObject.SetPath("level:TargetCurve"_qs);
    m_oCinematic.Activate();
    // The target curve is there, but a spline shot needs the eye curve too unless the eye follows
    // the target, so it falls back to the origin.
    ExpectPoint(m_pBloc->Evaluate(1.0f).m_v3Target, qCVec3(0, 0, 0), "no eye curve: both at the origin");

    m_pBloc->m_pEyeCurveObject.SetPath("level:EyeCurve"_qs);
    // The path is set while the cinematic is active, and objects are looked up at activation, so
    // it takes another round to find the eye curve.
    m_oCinematic.Deactivate();
    m_oCinematic.Activate();
    qCCamAnimPointsCineBloc::SShot shot = m_pBloc->Evaluate(1.0f);
    ExpectPoint(shot.m_v3Target, qCVec3(5, 0, 0), "half the target curve");
    ExpectPoint(shot.m_v3Eye, qCVec3(0, 0, -6), "half the eye curve");

    // Following the target curve: the eye keeps its start offset from it.
    m_pBloc->m_bEyeFollowsTargetCurve = true;
    // The offset is start eye minus start target, (0, 0, -3). Added to (5, 0, 0) on the target
    // curve it gives z = -3, while the eye curve would have given -6.
    Points(qCVec3(0, 0, -3), qCVec3(0, 0, 0), qCVec3(0, 0, 0), qCVec3(0, 0, 0));
    ExpectPoint(m_pBloc->Evaluate(1.0f).m_v3Eye, qCVec3(5, 0, -3), "offset kept");
}

TEST_F(CamAnimPointsCineBlocTest, BlendsWeighTheModifierOrStartFromThePreviousCamera)
{
    m_pBloc->m_eShot = qSCamAnimShot::Static;
    m_pBloc->m_fBlendInTime = 1.0f;
    m_pBloc->m_fBlendOutTime = 0.5f;
    m_pBloc->m_iBlendInEase = qSEase::Linear;
    m_pBloc->m_iBlendOutEase = qSEase::Linear;
    // Adds a second modifier for the near and far planes next to the one for the position.
    m_pBloc->m_bOverrideNearFar = true;
    // Placed before OnStart(), which captures this camera as the one to blend from later in the
    // test.
    m_oGame.GetGameCamera().SetEye(qCVec3(0, 0, -10));
    m_oGame.GetGameCamera().SetTarget(qCVec3(0, 0, -9));
    m_oCinematic.Activate();
    EXPECT_EQ(m_pBloc->m_pParentModifier, &m_pContext->GetRootModifier());
    m_pBloc->OnStart(PointsAt(0.0f));
    EXPECT_EQ(m_pContext->GetRootModifier().m_vpChildren.GetCount(), 2u) << "position and near-far";

    struct SCase
    {
        f32 m_fT, m_fWeight;
    };
    // Blending in takes 1 s, so 0.25 s weighs 0.25. Blending out takes the last 0.5 s of the 2 s,
    // so at 1.75 s the weight is (2 - 1.75) / 0.5 = 0.5.
    for (const SCase& c : {SCase{0.25f, 0.25f}, SCase{1.0f, 1.0f}, SCase{1.75f, 0.5f}, SCase{2.0f, 0.0f}})
    {
        m_pBloc->OnUpdate(PointsAt(c.m_fT));
        EXPECT_NEAR(m_pBloc->m_oPositionModifier.m_fWeight, c.m_fWeight, 1e-5f) << c.m_fT;
    }

    // From the previous camera: positions blend, the weight stays 1.
    m_pBloc->m_bBlendFromPreviousCamera = true;
    m_pBloc->OnUpdate(PointsAt(0.0f));
    EXPECT_EQ(m_pBloc->m_oPositionModifier.m_fWeight, 1.0f);
    ExpectPoint(m_pBloc->m_oPositionModifier.m_v3Eye, qCVec3(0, 0, -10), "the camera captured at start");
    // Half of the 1 s blend: the middle between the captured (0, 0, -10) and the shot's own eye
    // (5, 0, 0).
    m_pBloc->OnUpdate(PointsAt(0.5f));
    ExpectPoint(m_pBloc->m_oPositionModifier.m_v3Eye, qCVec3(2.5f, 0, -5), "half way");
    qSSceneViewCameraRecord record;
    m_pBloc->GetSceneViewCamera(record);
    ExpectPoint(record.m_v3Eye, qCVec3(2.5f, 0, -5), "what editor views show");
    EXPECT_STREQ(record.m_sName.CStr(), "Cine Bloc Camera point animation");
    m_pBloc->OnStop(PointsAt(2.0f));
    // The stop takes out both modifiers, position and near-far, in one go.
    EXPECT_EQ(m_pContext->GetRootModifier().m_vpChildren.GetCount(), 0u);

    // Without a camera context or root: the game camera itself.
    m_oCinematic.Deactivate();
    // The cinematic was deactivated first, so the bloc holds on to nothing of the context. After
    // its removal the context belongs to the caller, who deletes it.
    m_oScene.RemoveContext(m_pContext);
    delete m_pContext;
    m_pContext = nullptr;
    m_oCinematic.Activate();
    ASSERT_EQ(m_pBloc->m_pParentModifier, nullptr);
    m_pBloc->OnStart(PointsAt(0.0f));
    // At 1 s the blend-in is complete, so the game camera gets the shot's own eye with nothing
    // left of the previous camera.
    m_pBloc->OnUpdate(PointsAt(1.0f));
    ExpectPoint(m_oGame.GetGameCamera().m_v3Eye, qCVec3(5, 0, 0), "written directly");
    // The near-far override is still on, and without a modifier it too goes straight into the game
    // camera.
    EXPECT_EQ(m_oGame.GetGameCamera().m_fNear, 1.0f);
    m_pBloc->OnStop(PointsAt(2.0f));
}

// Keeps the polyline, the lines and the frustums drawn.
class CShotRecorder : public CDrawnParamsRecorder
{
public:
    // Copies the points, as the view is just a pointer and a count. A further polyline would
    // replace the path, not extend it.
    void DrawPolyline(const qSImPointView& points, bool, const qSImDrawParams& params) override
    {
        m_vPath.assign(points.m_pPoints, points.m_pPoints + points.m_uCount);
        Keep(params);
    }
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& params) override
    {
        m_vLines.push_back({a, b});
        Keep(params);
    }
    // Spheres are counted through their parameters alone; Keep() puts them among the drawn items.
    void DrawSphereCircles(const qCVec3&, f32, const qSImDrawParams& params) override { Keep(params); }
    void DrawFrustum(const qSImFrustum& frustum, f32, const qSImDrawParams& params) override
    {
        m_vFrustums.push_back(frustum);
        Keep(params);
    }
    std::vector<qCVec3> m_vPath;
    std::vector<std::pair<qCVec3, qCVec3>> m_vLines;
    std::vector<qSImFrustum> m_vFrustums;
};

TEST_F(CamAnimPointsCineBlocTest, TheDebugDrawingShowsThePathBothCamerasAndTheCurrentOne)
{
    m_pBloc->m_eShot = qSCamAnimShot::Orbit;
    Points(qCVec3(5, 0, 0), qCVec3(0, 0, 0), qCVec3(0, 0, 5), qCVec3(0, 0, 0));
    const qSGoDebugDrawParams context = MakeCineBlocDrawContext();
    CShotRecorder orbit;
    // 1 s lies inside the 2 s of the bloc, so the current camera is drawn besides the start and
    // the end.
    m_pBloc->DebugDraw(orbit, context, 1.0f);
    ASSERT_EQ(orbit.m_vPath.size(), 11u) << "ten segments through the eyes";
    // 1 + 3 + 2 + 3 + 1 = 10 calls in all.
    EXPECT_EQ(orbit.m_vDrawn.size(), 10u) << "path, three segments, two spheres, three frustums, the sight now";
    ExpectDrawnWithContext(orbit.m_vDrawn, qCColor(0.25f, 0.5f, 0.75f, 1.0f));
    // Point 5 of 0 to 10 is progress 0.5, which is 45 degrees round a circle of radius 5.
    ExpectPoint(orbit.m_vPath[5], qCVec3(3.5355f, 0, 3.5355f), "half way round");
    EXPECT_EQ(orbit.m_vFrustums.size(), 3u) << "start, end and now";
    CShotRecorder outside;
    // 3 s is past the end, so there is no current camera and its frustum is missing.
    m_pBloc->DebugDraw(outside, context, 3.0f);
    EXPECT_EQ(outside.m_vFrustums.size(), 2u);

    // A straight shot: one segment from the start eye to the end eye, then the three others.
    m_pBloc->m_eShot = qSCamAnimShot::Linear;
    Points(qCVec3(0, 0, 0), qCVec3(0, 0, 2), qCVec3(4, 0, 0), qCVec3(4, 0, 2));
    CShotRecorder linear;
    // A time before the start counts as outside as well. That leaves out the current sight line
    // and keeps the number of lines at four.
    m_pBloc->DebugDraw(linear, context, -1.0f);
    EXPECT_TRUE(linear.m_vPath.empty());
    ASSERT_EQ(linear.m_vLines.size(), 4u);
    ExpectPoint(linear.m_vLines[0].second, qCVec3(4, 0, 0), "the end eye");
}

TEST(CamAnimPointsCineBlocKindTest, TheKindTestTakesTheClassAndItsDerivedOnes)
{
    EnsureMetaStarted();
    qCCamAnimPointsCineBloc points;
    qCCamAnimPointsTestBloc derived;
    // Another class of camera bloc, not derived from the one tested, so the kind test has to turn
    // it down.
    qCCineBlocCamAnim recorded;
    EXPECT_TRUE(qCCamAnimPointsCineBloc::IsKindOf(&points));
    EXPECT_TRUE(qCCamAnimPointsCineBloc::IsKindOf(&derived));
    EXPECT_FALSE(qCCamAnimPointsCineBloc::IsKindOf(&recorded));
    EXPECT_FALSE(qCCamAnimPointsCineBloc::IsKindOf(nullptr));
}

TEST(CamAnimPointsCineBlocStoredTest, OlderVersionsLoadAndBadValuesAreRefused)
{
    EnsureMetaStarted();
    qCCamAnimPointsCineBloc bloc;
    // The shot, both fovs and the ease get distinct values, so that the replacements below find
    // their place in the text and a loaded default can be told from a saved value.
    bloc.m_eShot = qSCamAnimShot::Rotation;
    bloc.m_fStartFov = 40.0f;
    bloc.m_fEndFov = 20.0f;
    bloc.m_iEase = 5;
    const std::string saved = SaveToText(bloc);
    const std::string version = "qCCamAnimPointsCineBloc[133883579](1.16)";
    ASSERT_NE(saved.find(version), std::string::npos) << saved;
    {
        qCCamAnimPointsCineBloc back;
        ASSERT_TRUE(LoadFromText(saved, back));
        // Comparing the texts covers whatever the class stores, without naming its fields one by
        // one.
        EXPECT_EQ(SaveToText(back), saved);
    }
    // Everything from the point objects on is absent in 1.7; the ease is a flag; the dropped
    // fields of 1.4 to 1.15 are there.
    const size_t objects = saved.find("i|(null)=2\ns|Path=\n", saved.find("i|(null)=2\ns|Path=\n") + 1);
    ASSERT_NE(objects, std::string::npos);
    std::string old = saved.substr(0, objects) + "}\n";
    ASSERT_TRUE(ReplaceOnce(old, version, "qCCamAnimPointsCineBloc[133883579](1.7)"));
    // The ease was a yes-or-no flag, and a set flag has to load as the sine in-out. The start fov
    // of 40 in the pattern pins the right field.
    ASSERT_TRUE(ReplaceOnce(old, "i|=5\nf|=40\n", "b|=1\nf|=40\n")) << old;
    // Puts in the seven dropped fields, one unsigned and six floats. The loader has to read past
    // them to stay in step with what follows.
    ASSERT_TRUE(ReplaceOnce(old, "f|=5000\nf|=0\n", "f|=5000\nf|=0\nu|=0\nf|=0\nf|=0\nf|=0\nf|=0\nf|=0\nf|=0\n"))
        << old;
    qCCamAnimPointsCineBloc back;
    ASSERT_TRUE(LoadFromText(old, back)) << old;
    // 20 was saved, but the old text has no end fov left, so the start value of 40 serves for
    // both.
    EXPECT_EQ(back.m_fEndFov, 40.0f) << "the end fov is the start fov";
    EXPECT_EQ(back.m_eShot, qSCamAnimShot::OrbitWithTargetMovement);
    EXPECT_EQ(back.m_iEase, qSEase::InOutSine);
    EXPECT_FALSE(back.m_bPointsFromObjects);

    // A shot of 8 or an ease above 30 fails.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"i|=2\nb|=0\nf|=5\n", "i|=8\nb|=0\nf|=5\n"},
                                   {"i|=5\nf|=40\n", "i|=31\nf|=40\n"}})
    {
        // Starts from the valid text each time and changes a single number, so the refusal can
        // come from nothing else.
        std::string bad = saved;
        ASSERT_TRUE(ReplaceOnce(bad, from, to)) << bad;
        qCCamAnimPointsCineBloc refused;
        EXPECT_FALSE(LoadFromText(bad, refused)) << to;
    }
}
} // namespace
