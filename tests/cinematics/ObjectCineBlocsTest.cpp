/*
 * Checks three blocs that act on objects of a level: one moves a target between two points, one
 * turns a target towards another object, and one shows or hides an object and can hold a light on.
 * The fixture creates named objects and blocs that find them by "level:" paths, and the tests then
 * call the blocs' start, update and stop steps by hand and read the objects' placement or flags.
 * Drawing is checked through a recorder that stands in for the renderer. Older stored forms are
 * imitated by editing saved text, so the field lines and version numbers searched for must match
 * what saving writes.
 */
#include "cinematics/ObjectCineBlocs.h"

#include "app/SettingsTestSupport.h"
#include "cinematics/CineBlocDrawTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/BaseLightGo.h"
#include "game_objects/PosRotGo.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr f32 kTolerance = 1e-5f;

// Compares per axis with a small tolerance, since placements that went through a rotation or a
// blend seldom come out bit for bit equal.
void ExpectNear(const qCVec3& actual, const qCVec3& expected)
{
    EXPECT_NEAR(actual.m_fX, expected.m_fX, kTolerance);
    EXPECT_NEAR(actual.m_fY, expected.m_fY, kTolerance);
    EXPECT_NEAR(actual.m_fZ, expected.m_fZ, kTolerance);
}

// The Z axis of a rotation.
qCVec3 ForwardOf(const qCQuaternion& rotation)
{
    qCVec3 x, y, z;
    rotation.GetAxes(x, y, z);
    return z;
}

class ObjectCineBlocs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // The record is kept because tests that loop over cases take their objects out of the level
    // again. The cinematic needs both pointers before a bloc's path can be resolved.
    void SetUp() override
    {
        m_pRecord = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_pLevel = &m_pRecord->m_oLevel;
    }
    template <class T = qCDynPosRotGo>
    T* AddGo(const char* name, const qCVec3& at = qCVec3(0.0f, 0.0f, 0.0f))
    {
        auto* object = new T;
        object->SetName(qCTStringRef<qChar>(name));
        object->SetPosition(at);
        m_pRecord->m_oLevel.AddGameObject(object);
        return object;
    }
    template <class T>
    T* AddBloc()
    {
        auto* bloc = new T;
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }

    qCGameScene m_oScene;
    qCLevelRecord* m_pRecord = nullptr;
    qCCinematic m_oCinematic;
};

TEST_F(ObjectCineBlocs, TheMoveEasesTheTargetBetweenThePointsAndStopsAtTheEnd)
{
    qCDynPosRotGo* cube = AddGo("cube");
    AddGo("from", qCVec3(0.0f, 0.0f, 0.0f));
    qCDynPosRotGo* to = AddGo("to", qCVec3(4.0f, 0.0f, 0.0f));
    qCQuaternion turn;
    turn.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 1.0f, 0.0f));
    to->SetRotation(turn);
    auto* move = AddBloc<qCCineBlocDummyAnim>();
    move->m_pTarget.SetPath("level:cube"_qs);
    move->m_pPoint1.SetPath("level:from"_qs);
    move->m_pPoint2.SetPath("level:to"_qs);
    // Added in world axes to both ends of the move, which is why each expected position below has
    // y = 1 although both points lie at y = 0.
    move->m_v3WorldOffset = qCVec3(0.0f, 1.0f, 0.0f);
    move->SetDuration(2.0f);
    EXPECT_TRUE(move->HasDuration());
    move->OnStart({});
    struct SCase
    {
        f32 m_fLocal;
        f32 m_fX;
    };
    // With a duration of 2 the local time 0.5 is a quarter of the way, so x = 0.25 * 4 = 1, and
    // 1.0 gives 2. Times outside the span are held at the ends: 3 stays at x = 4 and -1 at x = 0.
    for (const SCase& c : {SCase{0.5f, 1.0f}, SCase{1.0f, 2.0f}, SCase{3.0f, 4.0f}, SCase{-1.0f, 0.0f}})
    {
        SCOPED_TRACE(c.m_fLocal);
        move->OnUpdate({0.0f, c.m_fLocal});
        ExpectNear(cube->GetWorldPosition(), qCVec3(c.m_fX, 1.0f, 0.0f));
    }
    // At the end the target has taken over the second point's rotation as well as its position.
    move->OnUpdate({0.0f, 3.0f});
    ExpectNear(ForwardOf(cube->GetWorldRotation()), ForwardOf(turn));

    move->SetDuration(0.0f);
    // A zero duration is raised to a tiny positive one, so dividing the local time by it stays
    // defined.
    EXPECT_EQ(move->GetDuration(), 1e-7f);
}

TEST_F(ObjectCineBlocs, AMoveBetweenEqualPlacementsWritesTheTargetOnceAfterEachStart)
{
    qCDynPosRotGo* cube = AddGo("cube");
    AddGo("spot", qCVec3(1.0f, 2.0f, 3.0f));
    auto* move = AddBloc<qCCineBlocDummyAnim>();
    move->m_pTarget.SetPath("level:cube"_qs);
    move->m_pPoint1.SetPath("level:spot"_qs);
    move->m_pPoint2.SetPath("level:spot"_qs);
    // A local offset follows the point's rotation. The spot isn't turned, so z simply grows by 1
    // and the target lands at (1, 2, 4).
    move->m_v3LocalOffset = qCVec3(0.0f, 0.0f, 1.0f);
    move->OnStart({});
    move->OnUpdate({0.1f, 0.1f});
    ExpectNear(cube->GetWorldPosition(), qCVec3(1.0f, 2.0f, 4.0f));
    // Moving the target away by hand makes a second write visible: if the next update wrote again,
    // the cube would jump back to (1, 2, 4).
    cube->SetWorldPosition(qCVec3(9.0f, 9.0f, 9.0f));
    move->OnUpdate({0.1f, 0.2f});
    // Nothing changes between the placements: the target is left alone.
    ExpectNear(cube->GetWorldPosition(), qCVec3(9.0f, 9.0f, 9.0f));

    // Without its second point the move does nothing.
    move->m_pPoint2.SetPath("level:nowhere"_qs);
    // A fresh start would allow one more write, as the first one did. The cube staying at 9
    // therefore comes from the missing point and not from the write having been used up.
    move->OnStart({});
    move->OnUpdate({0.1f, 0.1f});
    ExpectNear(cube->GetWorldPosition(), qCVec3(9.0f, 9.0f, 9.0f));
}

namespace
{
// Keeps what the move draws, in order.
class CMoveRecorder : public CDrawnParamsRecorder
{
public:
    void DrawCircleAxes(const qCVec3& centre, f32 r, const qCVec3&, const qCVec3&,
                        const qSImDrawParams& params) override
    {
        // A circle has no second point, so its radius travels in the x of the second vector. Tests
        // read it back from m_v3B.m_fX.
        m_vCalls.push_back({'c', centre, qCVec3(r, 0.0f, 0.0f)});
        Keep(params);
    }
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32 headSize, const qSImDrawParams& params) override
    {
        m_vCalls.push_back({'a', from, to});
        // Head sizes sit in a list of their own, one for each arrow, so their index doesn't match
        // the one in m_vCalls.
        m_vHeads.push_back(headSize);
        Keep(params);
    }
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& params) override
    {
        m_vCalls.push_back({'l', a, b});
        Keep(params);
    }
    struct SCall
    {
        char m_cKind;
        qCVec3 m_v3A;
        qCVec3 m_v3B;
    };
    std::vector<SCall> m_vCalls;
    std::vector<f32> m_vHeads;
};
} // namespace

TEST_F(ObjectCineBlocs, TheMoveDrawsBothPlacementsWithTheirOffsetsAndBindsNothing)
{
    AddGo("from", qCVec3(0.0f, 0.0f, 0.0f));
    qCDynPosRotGo* to = AddGo("to", qCVec3(4.0f, 0.0f, 0.0f));
    qCQuaternion turn;
    turn.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 1.0f, 0.0f));
    to->SetRotation(turn);
    auto* move = AddBloc<qCCineBlocDummyAnim>();
    move->m_pPoint1.SetPath("level:from"_qs);
    move->m_pPoint2.SetPath("level:to"_qs);
    move->m_v3WorldOffset = qCVec3(0.0f, 1.0f, 0.0f);
    // The world offset is added as it is, while the local one is first turned by the rotation of
    // its point. For the unturned first point that gives (0, 1, 2); for the second the offset goes
    // through turn.
    move->m_v3LocalOffset = qCVec3(0.0f, 0.0f, 2.0f);
    const qSGoDebugDrawParams context = MakeCineBlocDrawContext();
    CMoveRecorder recorder;
    move->DebugDraw(recorder, context, 0.0f);
    EXPECT_EQ(move->m_pPoint1.GetTarget(), nullptr) << "drawing looks the points up without binding them";
    ASSERT_EQ(recorder.m_vCalls.size(), 5u);
    const qCVec3 at1(0.0f, 1.0f, 2.0f);
    const qCVec3 at2 = qCVec3(4.0f, 1.0f, 0.0f) + turn.Rotate(qCVec3(0.0f, 0.0f, 2.0f));
    // Expected order: circle and arrow for the first placement, the line joining the two, then
    // circle and arrow for the second. The indices used below depend on it.
    const char kinds[] = {'c', 'a', 'l', 'c', 'a'};
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(recorder.m_vCalls[i].m_cKind, kinds[i]) << i;
    ExpectNear(recorder.m_vCalls[0].m_v3A, at1);
    EXPECT_EQ(recorder.m_vCalls[0].m_v3B.m_fX, 0.25f);
    // The arrow starts at the placement and is one unit long along its forward axis, here plain z.
    ExpectNear(recorder.m_vCalls[1].m_v3B, at1 + qCVec3(0.0f, 0.0f, 1.0f));
    ExpectNear(recorder.m_vCalls[2].m_v3A, at1);
    ExpectNear(recorder.m_vCalls[2].m_v3B, at2);
    ExpectNear(recorder.m_vCalls[3].m_v3A, at2);
    ExpectNear(recorder.m_vCalls[4].m_v3B, at2 + ForwardOf(turn));
    EXPECT_EQ(recorder.m_vHeads, (std::vector<f32>{0.3f, 0.3f})) << "arrow heads of 0.3";
    ExpectDrawnWithContext(recorder.m_vDrawn, qCColor(0.25f, 0.5f, 0.75f, 1.0f));

    // A point moved in play is drawn at its own placement.
    to->SetWorldPosition(qCVec3(9.0f, 0.0f, 0.0f));
    to->SetWorldRotation(qCQuaternion());
    CMoveRecorder moved;
    move->DebugDraw(moved, context, 0.0f);
    ASSERT_EQ(moved.m_vCalls.size(), 5u);
    ExpectNear(moved.m_vCalls[3].m_v3A, at2);
    ExpectNear(moved.m_vCalls[4].m_v3B, at2 + ForwardOf(turn));

    move->m_pPoint2.SetPath("level:nowhere"_qs);
    CMoveRecorder none;
    // The first point can still be found, yet its circle and arrow are left out too: the drawing
    // is both placements or nothing.
    move->DebugDraw(none, context, 0.0f);
    EXPECT_TRUE(none.m_vCalls.empty()) << "a missing point draws nothing";
}

TEST_F(ObjectCineBlocs, TheMoveReadsTheOldSmoothFlagAsAnEase)
{
    qCCineBlocDummyAnim move;
    // An ease that neither flag value maps to, so a result of InOutSine or Linear has to come from
    // the flag.
    move.m_eEase = qSEase::OutBounce;
    move.m_v3WorldOffset = qCVec3(1.0f, 2.0f, 3.0f);
    const std::string saved = SaveToText(move);
    const std::string header = "qCCineBlocDummyAnim[" + std::to_string(qCCineBlocDummyAnim::kTypeId) + "](1.4)";
    const std::string ease = "u|m_eEase=" + std::to_string(u32(qSEase::OutBounce)) + "\n";
    // Both pieces of text must be present before they are replaced; printing the saved text on
    // failure shows at once how the format differs.
    ASSERT_NE(saved.find(header), std::string::npos) << saved;
    ASSERT_NE(saved.find(ease), std::string::npos) << saved;
    for (bool smooth : {true, false})
    {
        std::string text = saved;
        // Cutting five characters removes "(1.4)". Version 1.3 holds a smooth flag where 1.4 holds
        // the ease, so header and field line have to change together.
        ASSERT_TRUE(ReplaceOnce(text, header, header.substr(0, header.size() - 5) + "(1.3)"));
        ASSERT_TRUE(ReplaceOnce(text, ease, std::string("b|m_bSmooth=") + (smooth ? "1" : "0") + "\n"));
        qCCineBlocDummyAnim back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.m_eEase, smooth ? qSEase::InOutSine : qSEase::Linear);
        EXPECT_EQ(back.m_v3WorldOffset, qCVec3(1.0f, 2.0f, 3.0f));
    }
    std::string bad = saved;
    ASSERT_TRUE(ReplaceOnce(bad, ease, "u|m_eEase=31\n"));
    qCCineBlocDummyAnim refused;
    // The whole load must fail here, instead of storing a number that matches no ease.
    EXPECT_FALSE(LoadFromText(bad, refused)) << "an ease past the last kind";
}

TEST_F(ObjectCineBlocs, TheLookAtTurnsTheTargetOnceTowardsTheObjectLookedAt)
{
    qCDynPosRotGo* head = AddGo("head", qCVec3(0.0f, 0.0f, 0.0f));
    AddGo("eye", qCVec3(0.0f, 0.0f, 5.0f));
    AddGo("star", qCVec3(0.0f, 0.0f, 5.0f));
    AddGo("sky", qCVec3(0.0f, 9.0f, 0.0f));
    AddGo("east", qCVec3(3.0f, 0.0f, -3.0f));
    struct SCase
    {
        const char* m_pFrom;
        const char* m_pAt;
        qCVec3 m_vForward;
    };
    const f32 h = std::sqrt(0.5f);
    // From the origin to (3, 0, -3) the direction has length 3 * sqrt(2), so each part becomes
    // sqrt(0.5). An empty From path means looking from the target itself. Eye and star share one
    // place and give no direction, and the sky is straight up; both of these expect forward to be
    // +x.
    for (const SCase& c : {SCase{"", "east", qCVec3(h, 0.0f, -h)},
                           SCase{"level:eye", "star", qCVec3(1.0f, 0.0f, 0.0f)},
                           SCase{"", "sky", qCVec3(1.0f, 0.0f, 0.0f)}})
    {
        SCOPED_TRACE(c.m_pAt);
        auto* look = AddBloc<qCObjectLookAtCineBloc>();
        look->m_pTarget.SetPath("level:head"_qs);
        look->m_pFrom.SetPath(qCTStringRef<qChar>(c.m_pFrom));
        look->m_pAt.SetPath(qCTString<qChar>("level:") + qCTStringRef<qChar>(c.m_pAt));
        look->OnStart({});
        ExpectNear(ForwardOf(head->GetWorldRotation()), c.m_vForward);
        // The bloc turns its target and must leave it where it stands.
        ExpectNear(head->GetWorldPosition(), qCVec3(0.0f, 0.0f, 0.0f));
    }
}

TEST_F(ObjectCineBlocs, TheLookAtCheckWarnsOfAMissingTargetAndOfNoDirection)
{
    struct SCase
    {
        const char* m_pTarget;
        const char* m_pFrom;
        const char* m_pAt;
        const char* m_pWarning;
    };
    // The path "level:" without a name counts as no target. In the second case From is empty, so
    // the target "a" stands in for it and coincides with At. The last case also looks at the
    // target, but from "b", so a direction exists.
    for (const SCase& c : {SCase{"level:", "", "level:a", "No target assigned"},
                           SCase{"level:a", "", "level:a", "At is equal to From, no direction could be determined"},
                           SCase{"level:a", "level:b", "level:b", "At is equal to From, no direction could be determined"},
                           SCase{"level:a", "level:b", "level:a", ""}})
    {
        // This bloc belongs to no cinematic and no objects named a or b are created, so the
        // expected warnings follow from the paths alone.
        qCObjectLookAtCineBloc look;
        look.m_pTarget.SetPath(qCTStringRef<qChar>(c.m_pTarget));
        look.m_pFrom.SetPath(qCTStringRef<qChar>(c.m_pFrom));
        look.m_pAt.SetPath(qCTStringRef<qChar>(c.m_pAt));
        qCCheckReport report;
        look.Check(0, report, nullptr);
        bool found = false;
        for (u32 i = 0; i < report.GetEntryCount(); ++i)
            found |= std::string(report.GetEntry(i)->m_sMessage.CStr()) == c.m_pWarning;
        EXPECT_EQ(found, *c.m_pWarning != 0) << c.m_pTarget << " " << c.m_pFrom << " " << c.m_pAt;
    }
}

TEST_F(ObjectCineBlocs, ShowHideLeavesTheOppositeVisibilityAfterItsSpan)
{
    for (bool show : {false, true})
    {
        SCOPED_TRACE(show ? "shown" : "hidden");
        qCDynPosRotGo* cube = AddGo("cube");
        // The cube starts out visible in both passes. After the showing pass it must be hidden, so
        // stopping applies the opposite of m_bShow and doesn't bring back the earlier state.
        cube->SetActive(true);
        auto* bloc = AddBloc<qCShowHideCineBloc>();
        bloc->m_pGo.SetPath("level:cube"_qs);
        bloc->m_bShow = show;
        bloc->m_bForceLightVisibility = true; // not a light: only the visibility changes
        bloc->Activate();
        bloc->OnStart({});
        EXPECT_EQ(cube->IsActive(), show);
        bloc->OnUpdate({});
        bloc->OnStop({});
        EXPECT_EQ(cube->IsActive(), !show);
        EXPECT_FALSE(bloc->IsPlaying());
        // Bloc first, object second: the bloc's pointer refers to the cube, so it is deactivated,
        // removed and deleted before the cube goes. The next pass adds another "cube", and the
        // path must not find this one.
        bloc->Deactivate();
        m_oCinematic.RemoveBloc(bloc);
        delete bloc;
        m_pRecord->m_oLevel.RemoveGameObject(cube);
        delete cube;
    }
}

TEST_F(ObjectCineBlocs, ShowHideKeepsALightOnForItsSpanUnlessItsFlagIsLocked)
{
    for (bool locked : {false, true})
    {
        SCOPED_TRACE(locked ? "locked" : "free");
        auto* light = AddGo<qCOmniLightGo>("lamp");
        light->SetCameraEnabled(false);
        // Set after the camera flag, so that the flag is already off when the lock takes hold.
        light->m_bCameraLock = locked;
        auto* bloc = AddBloc<qCShowHideCineBloc>();
        bloc->m_pGo.SetPath("level:lamp"_qs);
        bloc->m_bForceLightVisibility = true;
        bloc->Activate();
        bloc->OnStart({});
        EXPECT_EQ(light->IsCameraEnabled(), !locked);
        // Plays the part of a camera that switches the light off in the middle of the span. The
        // lock is lifted around the write so it can't get in the way, then put back before the
        // bloc's update.
        light->m_bCameraLock = false;
        light->SetCameraEnabled(false);
        light->m_bCameraLock = locked;
        bloc->OnUpdate({});
        EXPECT_EQ(light->IsCameraEnabled(), !locked) << "a camera turning it off is overridden";
        bloc->OnStop({});
        // The light was off before the start, so it must be off again after the stop. In the
        // locked pass it was off throughout.
        EXPECT_FALSE(light->IsCameraEnabled()) << "back as it was";
        bloc->Deactivate();
        m_oCinematic.RemoveBloc(bloc);
        delete bloc;
        m_pRecord->m_oLevel.RemoveGameObject(light);
        delete light;
    }
}

TEST(ObjectCineBlocsStore, StoredFormsReadBackAndOldShowHideFilesShow)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCCineBlocDummyAnim>([](qCCineBlocDummyAnim& bloc) {
        bloc.m_pTarget.SetPath("level:cube"_qs);
        bloc.m_eEase = qSEase::InOutQuad;
        bloc.m_v3LocalOffset = qCVec3(0.0f, 1.0f, 0.0f);
        bloc.m_qWorldRotationOffset = qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f);
    });
    ExpectByteIdenticalRoundTrips<qCObjectLookAtCineBloc>([](qCObjectLookAtCineBloc& bloc) {
        bloc.m_pTarget.SetPath("level:a"_qs);
        bloc.m_pAt.SetPath("level:b"_qs);
    });
    ExpectByteIdenticalRoundTrips<qCShowHideCineBloc>([](qCShowHideCineBloc& bloc) {
        bloc.m_bShow = false;
        bloc.m_bForceLightVisibility = true;
    });

    // Files before 1.4 hold no show flag: they show.
    qCShowHideCineBloc hide;
    // Saved as hidden on purpose: the true expected after loading can then only come from the
    // handling of old data. The light flag stays in the text and shows that the other field is
    // still read.
    hide.m_bShow = false;
    hide.m_bForceLightVisibility = true;
    std::string text = SaveToText(hide);
    const std::string header = "qCShowHideCineBloc[" + std::to_string(qCShowHideCineBloc::kTypeId) + "](1.4)";
    ASSERT_TRUE(ReplaceOnce(text, header, header.substr(0, header.size() - 5) + "(1.3)")) << text;
    ASSERT_TRUE(ReplaceOnce(text, "b|m_bShow=0\n", "")) << text;
    qCShowHideCineBloc back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    EXPECT_TRUE(back.m_bShow);
    EXPECT_TRUE(back.m_bForceLightVisibility);
}
} // namespace
