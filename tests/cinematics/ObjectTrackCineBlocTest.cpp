/*
 * Checks a bloc that moves an object along a keyframe track it owns. Timing is tested on a bare
 * bloc, while playing and drawing use a fixture whose track runs from the origin to (4, 0, 0) in 2
 * seconds. OnStart takes the target's placement as the base, OnUpdate samples the track and writes
 * the target, and OnStop lets the target go. Last, saved text is rewritten into older versions to
 * check how their single flag and missing track are read.
 */
#include "cinematics/ObjectTrackCineBloc.h"

#include "app/Scheduler.h"
#include "app/SettingsTestSupport.h"
#include "cinematics/CineBlocDrawTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/EditorControlTestSupport.h"
#include "game_objects/PosRotGo.h"
#include "maths/BoneTransform.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Sets just the total, which is the time the bloc samples its track by; the other members keep
// their defaults.
qSTime TrackAt(f32 local)
{
    qSTime time;
    time.m_fTotal = local;
    return time;
}

qSBoneTransform TrackKey(const qCVec3& position)
{
    qSBoneTransform key;
    key.m_v3Translation = position;
    return key;
}

// The label names the check in the failure output, since several of them compare the same object
// in a row.
void ExpectAt(const qCVec3& a, const qCVec3& b, const char* what)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, 1e-4f) << what;
    EXPECT_NEAR(a.m_fY, b.m_fY, 1e-4f) << what;
    EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-4f) << what;
}

TEST(ObjectTrackCineBlocTest, TheDurationIsTheOwnTrackOverTheSpeed)
{
    EnsureMetaStarted();
    qCObjectTrackAnimCineBloc bloc;
    EXPECT_TRUE(bloc.HasDuration());
    EXPECT_EQ(bloc.GetDuration(), 1.0f) << "no keys";
    // On an empty track this creates two keys, at 0 and at the given time, so the duration has
    // something to be measured from.
    bloc.SetDuration(2.0f);
    ASSERT_EQ(bloc.m_oTrack.GetKeyCount(), 2u);
    EXPECT_EQ(bloc.m_oTrack.m_vTimes[0], 0.0f);
    EXPECT_EQ(bloc.GetDuration(), 2.0f);

    bloc.m_oTrack.SetLastKeyTime(4.0f);
    bloc.m_fAnimSpeed = 2.0f;
    // The last key at 4 s played at speed 2 lasts 4 / 2 = 2 s.
    EXPECT_EQ(bloc.GetDuration(), 2.0f);
    bloc.SetDuration(3.0f);
    // SetDuration moves the last key to 3 without regard to the speed, so reading back gives 3 / 2
    // = 1.5. Setting a duration and getting it again agrees only at speed 1.
    EXPECT_EQ(bloc.GetDuration(), 1.5f) << "the speed is not applied to the key";
    bloc.m_fAnimSpeed = -0.005f;
    // A speed this close to zero yields 0 and not the 600 that 3 / 0.005 would give.
    EXPECT_EQ(bloc.GetDuration(), 0.0f);

    qCTVector<f32> times;
    bloc.GetKeyTimes(times);
    ASSERT_EQ(times.GetCount(), 2u);
    // Key times are track times: the speed that shapes GetDuration leaves them alone.
    EXPECT_EQ(times[1], 3.0f);
    qCTVector<qCVec2> points;
    bloc.GetDisplayCurve(points);
    ASSERT_EQ(points.GetCount(), 2u);
    // The curve has one point for each key here, and the last lies at the key's time with height
    // 1.
    EXPECT_EQ(points[1], qCVec2(3.0f, 1.0f));
}

TEST(ObjectTrackCineBlocTest, SettingTheEditTimeRefreshesTheEditorsControl)
{
    EnsureMetaStarted();
    qCObjectTrackAnimCineBloc bloc;
    bloc.SetEditTime(0.5f);
    EXPECT_EQ(bloc.m_fEditTime, 0.5f) << "no editor: the time alone";
    CTestEditorBehaviour behaviour;
    CCountingEditorControl control;
    behaviour.m_pControl = &control;
    // Declared after the behaviour and the control, so it is destroyed before them and the
    // installed pointer doesn't outlive what it points to.
    CEditorBehaviourScope scope(&behaviour);
    bloc.SetEditTime(1.5f);
    EXPECT_EQ(bloc.m_fEditTime, 1.5f);
    EXPECT_TRUE(control.m_bDirty);
    EXPECT_EQ(control.m_uRefreshes, 1u) << "whatever objects the control shows";
}

// A bloc whose own track goes from the origin to (4, 0, 0) in 2 s, on an object of a level.
class ObjectTrackPlayTest : public ::testing::Test
{
protected:
    ObjectTrackPlayTest()
    {
        EnsureMetaStarted();
        m_pObject = new qCDynPosRotGo;
        m_pObject->SetName("Box"_qs);
        m_oLevel.AddGameObject(m_pObject);
        // The level is a member of the fixture and not created by the scene, so the scene is just
        // told about it here and has to be told again when it goes.
        m_oScene.AddLevel(&m_oLevel, true);
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_pLevel = &m_oLevel;
        m_pBloc = new qCObjectTrackAnimCineBloc;
        m_pBloc->m_pTarget.SetPath("level:Box"_qs);
        m_pBloc->m_oTrack.AddKey(0.0f, TrackKey(qCVec3(0, 0, 0)));
        m_pBloc->m_oTrack.AddKey(2.0f, TrackKey(qCVec3(4, 0, 0)));
        m_oCinematic.AddBloc(m_pBloc);
    }
    // Playing ends before the blocs are cleared, and the level leaves the scene last. The level
    // member is destroyed before the scene member, so the scene must not hold on to it by then.
    ~ObjectTrackPlayTest() override
    {
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
        m_oScene.RemoveLevel(&m_oLevel);
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qCCinematic m_oCinematic;
    qCDynPosRotGo* m_pObject = nullptr;
    qCObjectTrackAnimCineBloc* m_pBloc = nullptr;
};

TEST_F(ObjectTrackPlayTest, TheTargetFollowsTheTrackFromItsStartPlacement)
{
    // Standing at (0, 0, 5) turned a quarter about y: the track's +x becomes -z.
    m_pObject->SetPosition(qCVec3(0, 0, 5));
    qCQuaternion quarter;
    quarter.SetLookRotation(qCVec3(1, 0, 0), qCVec3(0, 1, 0));
    m_pObject->SetRotation(quarter);
    // After 1 of 2 seconds the track stands at (2, 0, 0). Played relative to the start, that step
    // is turned by the object's rotation and then added to its position.
    const qCVec3 turned = quarter.Rotate(qCVec3(2, 0, 0));
    m_oCinematic.Activate();
    m_pBloc->OnStart(TrackAt(0.0f));
    m_pBloc->OnUpdate(TrackAt(1.0f));
    ExpectAt(m_pObject->GetWorldPosition(), qCVec3(0, 0, 5) + turned, "relative to the start");
    ExpectAt(m_pObject->GetWorldRotation().Rotate(qCVec3(0, 0, 1)), quarter.Rotate(qCVec3(0, 0, 1)), "turned");
    m_pBloc->OnStop(TrackAt(1.0f));
    // Stopping releases the target. The next OnStart finds it again by its path, without another
    // Activate.
    EXPECT_EQ(m_pBloc->m_pTarget.GetTarget(), nullptr);

    // Both flags clear: the key's own placement.
    m_pBloc->m_bApplyStartPosition = m_pBloc->m_bApplyStartRotation = false;
    m_pBloc->OnStart(TrackAt(0.0f));
    m_pBloc->OnUpdate(TrackAt(1.0f));
    ExpectAt(m_pObject->GetWorldPosition(), qCVec3(2, 0, 0), "absolute");

    // Backwards without an animation: a negative time wraps by the track's length.
    m_pBloc->m_fAnimSpeed = -1.0f;
    // At speed -1 the time 0.5 becomes -0.5; adding the length 2 gives 1.5, and 1.5 / 2 * 4 = 3.
    m_pBloc->OnUpdate(TrackAt(0.5f));
    ExpectAt(m_pObject->GetWorldPosition(), qCVec3(3, 0, 0), "wrapped to 1.5 s");
    m_pBloc->m_oTrack.ClearKeys();
    m_pBloc->m_oTrack.AddKey(0.0f, TrackKey(qCVec3(7, 0, 0)));
    // With a single key at 0 the length is 0, and no number of wraps by 0 would bring such a large
    // time into range. The key's own placement is expected instead.
    m_pBloc->OnUpdate(TrackAt(1e30f));
    ExpectAt(m_pObject->GetWorldPosition(), qCVec3(7, 0, 0), "a track of no length does not wrap");
    m_pBloc->OnStop(TrackAt(1.0f));
}

// Keeps the polyline and the arrows drawn.
class CTrackRecorder : public CDrawnParamsRecorder
{
public:
    void DrawPolyline(const qSImPointView& points, bool, const qSImDrawParams& params) override
    {
        // The view is a pointer and a count, so the points are copied to stay readable after the
        // call. A second polyline would replace the first, while arrows and spheres add up.
        m_vPath.assign(points.m_pPoints, points.m_pPoints + points.m_uCount);
        Keep(params);
    }
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32 headSize, const qSImDrawParams& params) override
    {
        m_vArrows.push_back({from, to});
        m_vHeads.push_back(headSize);
        Keep(params);
    }
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
    {
        m_vSpheres.push_back(sphere);
        Keep(params);
    }
    std::vector<qCVec3> m_vPath;
    std::vector<std::pair<qCVec3, qCVec3>> m_vArrows;
    std::vector<f32> m_vHeads;
    std::vector<qSImSphere> m_vSpheres;
};

TEST_F(ObjectTrackPlayTest, TheDebugDrawingShowsThePathFromTheStartPlacement)
{
    m_pObject->SetPosition(qCVec3(0, 0, 5));
    const qSGoDebugDrawParams context = MakeCineBlocDrawContext();
    CTrackRecorder recorder;
    // The bloc is neither activated nor started, so the drawing has to look up the object's
    // placement by itself.
    m_pBloc->DebugDraw(recorder, context, 1.0f);
    // The steps 0, 0.3 and so on up to 1.8 make 7 points, and the end at 2.0 is the eighth.
    ASSERT_EQ(recorder.m_vPath.size(), 8u) << "every 0.3 s of the 2 s, then its end";
    ExpectAt(recorder.m_vPath.front(), qCVec3(0, 0, 5), "from the object's placement");
    ExpectAt(recorder.m_vPath.back(), qCVec3(4, 0, 5), "path end");
    ASSERT_EQ(recorder.m_vArrows.size(), 1u);
    // The marker shows the track at time 1.0 in its own space, (2, 0, 0), whereas the path is
    // shifted by the object's z = 5.
    ExpectAt(recorder.m_vArrows[0].first, qCVec3(2, 0, 0), "the marker is not moved by the placement");
    EXPECT_EQ(recorder.m_vHeads[0], 0.3f);
    ASSERT_EQ(recorder.m_vSpheres.size(), 1u) << "a sphere marks the current key";
    ExpectAt(recorder.m_vSpheres[0].m_v3Centre, qCVec3(2, 0, 0), "marker centre");
    EXPECT_EQ(recorder.m_vSpheres[0].m_fRadius, 0.3f);
    EXPECT_EQ(recorder.m_vSpheres[0].m_fRadiusSq, 0.09f);
    EXPECT_EQ(recorder.m_vSpheres[0].m_uSegments, 16u);
    EXPECT_EQ(recorder.m_vSpheres[0].m_uRings, 8u);
    // One polyline, one arrow and one sphere: nothing else was drawn with parameters.
    EXPECT_EQ(recorder.m_vDrawn.size(), 3u);
    ExpectDrawnWithContext(recorder.m_vDrawn, qCColor(0.25f, 0.5f, 0.75f, 1.0f));
    CTrackRecorder single;
    m_pBloc->m_oTrack.ClearKeys();
    m_pBloc->m_oTrack.AddKey(0.0f, TrackKey(qCVec3(1, 0, 0)));
    m_pBloc->DebugDraw(single, context, 0.0f);
    EXPECT_TRUE(single.m_vPath.empty()) << "fewer than two keys draw nothing";
}

TEST(ObjectTrackCineBlocStoredTest, OneLegacyFlagSetsBothApplyFlags)
{
    EnsureMetaStarted();
    qCObjectTrackAnimCineBloc bloc;
    bloc.m_fAnimSpeed = 0.5f;
    // Gives the track two keys, which the 1.1 cases below must still find after loading.
    bloc.SetDuration(2.0f);
    const std::string saved = SaveToText(bloc);
    const std::string version = "qCObjectTrackAnimCineBloc[110991498](1.2)";
    ASSERT_NE(saved.find(version), std::string::npos) << saved;
    {
        qCObjectTrackAnimCineBloc back;
        ASSERT_TRUE(LoadFromText(saved, back));
        EXPECT_EQ(SaveToText(back), saved);
    }
    // Version 1.1 is tried with the flag off and on. Version 1.0 also has the single flag but no
    // track.
    for (const auto& [minor, flag] : {std::pair{1u, false}, {1u, true}, {0u, false}})
    {
        std::string text = saved;
        ASSERT_TRUE(ReplaceOnce(text, version, "qCObjectTrackAnimCineBloc[110991498](1." + std::to_string(minor) + ")"));
        // These fields are stored without names, so their order is what identifies them. If the
        // reader took two flags from old text, the speed after them would be misread; the 0.5
        // checked below guards against that.
        ASSERT_TRUE(ReplaceOnce(text, "b|=1\nb|=1\nf|=0.5\n", std::string(flag ? "b|=1\n" : "b|=0\n") + "f|=0.5\n"));
        if (minor == 0)
        {
            // Cuts everything from the track onwards and closes the object again with a brace, so
            // that the text remains complete.
            const size_t track = text.find("m_oTrack=");
            text = text.substr(0, track) + "}\n";
        }
        qCObjectTrackAnimCineBloc back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.m_bApplyStartPosition, flag);
        EXPECT_EQ(back.m_bApplyStartRotation, flag);
        EXPECT_EQ(back.m_fAnimSpeed, 0.5f);
        EXPECT_EQ(back.m_oTrack.GetKeyCount(), minor >= 1 ? 2u : 0u);
    }
}
} // namespace
