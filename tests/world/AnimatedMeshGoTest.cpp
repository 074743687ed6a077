/*
 * Checks the animated mesh object and its saved state: text round trips, playback at game start
 * and through script methods called by name, the listener link, bone lookup and debug drawing. The
 * fixture builds a mesh with a one-bone skeleton and hands it an animation made in memory, so
 * nothing has to be loaded from disk. Playback is judged by the current state of the graphic
 * object's animation tree, which the mesh object drives. The last test writes seed files and runs
 * only on request.
 */
#include "world/AnimatedMeshGo.h"

#include "animation/AnimGraphic3dObject.h"
#include "animation/GoCptAnim.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "render/GeometryTestSupport.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
TEST(AnimatedMeshGoState, RoundTripsAndOldFilesKeepSpeedOne)
{
    EnsureMetaStarted();
    // Shared by the round trip and the version test. The speed of 0.5 differs from the 1.0
    // expected of an old file, so the two cannot be mixed up.
    const auto fill = [](qCAnimatedMeshGoState& state) {
        state.m_bVisible = false;
        state.m_rrAnim.Set("Animations"_qs, "Walk.anim.ot"_qs);
        state.m_fCurAnimTime = 1.25f;
        state.m_fCurAnimSpeed = 0.5f;
        state.m_bHilightActive = true;
    };
    ExpectByteIdenticalRoundTrips<qCAnimatedMeshGoState>(fill);

    qCAnimatedMeshGoState source;
    fill(source);
    const std::string text = SaveAsText(source);
    qCAnimatedMeshGoState read;
    ASSERT_TRUE(LoadFromText(read, text));
    EXPECT_EQ(read.m_rrAnim, source.m_rrAnim);
    EXPECT_EQ(read.m_fCurAnimTime, 1.25f);
    EXPECT_EQ(read.m_fCurAnimSpeed, 0.5f);
    EXPECT_TRUE(read.m_bHilightActive);

    // Version 1.0: no speed stored.
    std::string old = Replaced(text, "qCAnimatedMeshGoState[47116](1.1)", "qCAnimatedMeshGoState[47116](1.0)");
    // A 1.0 text is made from the current one by two edits that belong together: the lower version
    // number and the removal of the speed line.
    old = Replaced(old, "f|m_fCurAnimSpeed=0.5\n", "");
    ASSERT_NE(old, text);
    // Read into a fresh object, so the speed of 1 cannot be left over from an earlier load.
    qCAnimatedMeshGoState fromOld;
    ASSERT_TRUE(LoadFromText(fromOld, old)) << old;
    EXPECT_EQ(fromOld.m_fCurAnimTime, 1.25f);
    EXPECT_EQ(fromOld.m_fCurAnimSpeed, 1.0f);
}

TEST(AnimatedMeshGoState, MembersAreRegisteredInTheirOrder)
{
    EnsureMetaStarted();
    std::vector<std::string> names;
    for (const qIMetaAttribute* a : qCAnimatedMeshGoState::GetStaticMetaClass()->GetAttributes())
    {
        const std::string name = a->GetName().CStr();
        // Other attributes in the list are passed over, so one added between these four does not
        // break the test, while a change in their relative order does.
        if (name == "m_rrAnim" || name == "m_fCurAnimTime" || name == "m_fCurAnimSpeed" || name == "m_bHilightActive")
            names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_rrAnim", "m_fCurAnimTime", "m_fCurAnimSpeed", "m_bHilightActive"}));
}

// An animated mesh on a one-bone skinned box, its graphic object built, holding a 2 s animation.
class AnimatedMeshGoTest : public ::testing::Test
{
protected:
    // Runs before the first fixture is constructed. SetUp would be too late, because the animation
    // and the mesh object are members of the fixture.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        qCGeometryPtr geometry = MakeDynamicGeometry();
        geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "body"));
        qCSkeletonPtr skeleton = CreateDynamicSkeleton();
        skeleton->AddBone("Root"_qs);
        skeleton->Finalize();
        // The bone is added and the skeleton finalized and attached before the graphic object is
        // built, because Tree() needs that object to be an animated one.
        geometry->m_pSkeleton = skeleton;
        go.GetGeometry().m_oGeometry.GetPointer() = geometry;
        go.GetGeometry().BuildGraphicObject();

        animation.AddTrack("Root"_qs, false).AddKey(0.0f, qSBoneTransform());
        // The single key at 0 s spans no time, so the length is set by hand. The loaded mark is
        // set by hand too, as no loader runs.
        animation.SetDuration(2.0f);
        animation.m_uLoaded = 1;
        go.m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
        // The reference needs both parts: the name makes it non-empty, and the pointer supplies
        // the animation without a load.
        go.m_rAnimation.GetPointer() = qCAnimationPtr(&animation);
    }
    // The tree and the reference point at the fixture's own animation, so both let go of it before
    // the members are destroyed. The check for null covers a test that stopped because no animated
    // object was built.
    void TearDown() override
    {
        if (qCAnimGraphic3dObject* animated = go.GetAnimatedObject())
            animated->m_oAnimTree.Stop();
        go.m_rAnimation.Release();
        go.GetGeometry().OnExitScene();
        PurgeUnusedResources();
    }
    // Gives the live node, so a new call sees the state after the latest step. It does not check
    // for null: without an animated object it must not be called.
    const qCAnimBlendNode& Tree() { return go.GetAnimatedObject()->m_oAnimTree; }

    qCAnimation animation;
    qCAnimatedMeshGo go;
};

TEST_F(AnimatedMeshGoTest, PlaysOnStartLoopingAtTheInitialSpeedAndStartResetsTheSpeed)
{
    ASSERT_NE(go.GetAnimatedObject(), nullptr);
    go.m_fInitialSpeed = 0.5f;
    go.OnGameStart();
    EXPECT_EQ(Tree().GetCurrentAnimation(), nullptr); // play on start is off

    go.m_bPlayOnStart = true;
    go.OnGameStop();
    go.OnGameStart();
    EXPECT_EQ(Tree().GetCurrentAnimation(), &animation);
    EXPECT_TRUE(Tree().m_oCurrentState.m_bLoop);
    EXPECT_EQ(Tree().m_oCurrentState.m_fSpeed, 0.5f);

    // The script method reaches the playing node; a restart takes the initial speed again.
    const qIMetaMethod* setSpeed = FindMetaMethodByName(go.GetMetaClass(), "Sc_SetCurAnimSpeed"_qs);
    ASSERT_NE(setSpeed, nullptr);
    // Called by name through the meta system, with the argument packed, so the registration of the
    // method is tested along with its effect.
    ASSERT_TRUE(InvokeMetaMethodByName(&go, go.GetMetaClass(), "Sc_SetCurAnimSpeed"_qs, MakeMetaArguments(2.0f)));
    EXPECT_EQ(go.GetCurAnimSpeed(), 2.0f);
    EXPECT_EQ(Tree().m_oCurrentState.m_fSpeed, 2.0f);
    go.OnGameStop();
    EXPECT_EQ(Tree().GetCurrentAnimation(), nullptr);
    go.OnGameStart();
    // The 2.0 set by script does not outlive the stop and start: the speed is again
    // m_fInitialSpeed, 0.5.
    EXPECT_EQ(go.GetCurAnimSpeed(), 0.5f);

    // Moving the prop by hand drops the animation.
    go.PlayAnimationFromTime(qCAnimationPtr(&animation), 0.5f, true, 1.0f);
    go.ReapplyTransform();
    EXPECT_EQ(Tree().GetCurrentAnimation(), nullptr);
    EXPECT_EQ(go.GetSaveStateClass(), qCAnimatedMeshGoState::GetStaticMetaClass());
}

TEST_F(AnimatedMeshGoTest, EmptyReferenceDoesNotPlayOnStartAndScriptPlaysWarnForUnloadableAnimations)
{
    go.m_bPlayOnStart = true;
    go.m_rAnimation.Release();
    // Both the loaded pointer and the name are gone now, so the object has nothing to play
    // although play on start is on.
    go.m_rAnimation = qCTResourceRef<qCAnimation>();
    go.OnGameStart();
    EXPECT_EQ(Tree().GetCurrentAnimation(), nullptr);

    // A reference that names an animation which cannot be loaded, unlike the empty one above.
    go.m_rAnimation.Set("Animations"_qs, "Nothing.anim.ot"_qs);
    for (const char* method : {"Sc_PlayAnimationOnce", "Sc_PlayAnimationLoop"})
    {
        // A new capture for each method, so the count below belongs to one call.
        CLogCapture log;
        ASSERT_TRUE(InvokeMetaMethodByName(&go, go.GetMetaClass(), qCTStringRef<qChar>(method), {})) << method;
        // Besides the warning, the library names the missing archive (once per resource).
        const auto warnings = std::count_if(log.Lines().begin(), log.Lines().end(), [](const CLogCapture::SLine& line) {
            // The archive message comes once per resource, so it would appear for the first method
            // and not for the second. Leaving it out gives the same count of 1 for both.
            return line.m_sText.find("has no archive folder") == std::string::npos;
        });
        EXPECT_EQ(warnings, 1) << method << ": " << log.Text();
        EXPECT_TRUE(log.Contains({"had error while loading"}, qSLogLevel::Warn)) << method;
        EXPECT_EQ(Tree().GetCurrentAnimation(), nullptr);
    }
}

TEST_F(AnimatedMeshGoTest, StateTakesTheTimeAndSpeedPlayingAndAFailedRestoreAppliesTheRest)
{
    qCAnimatedMeshGoState idle;
    go.SaveState(&idle);
    EXPECT_TRUE(idle.m_rrAnim.IsEmpty());

    // Starts at 1.25 s of the 2 s animation, without looping, at half speed. No update runs before
    // the save, so the stored time is exactly the start time.
    go.PlayAnimationFromTime(qCAnimationPtr(&animation), 1.25f, false, 0.5f);
    qCAnimatedMeshGoState state;
    go.SaveState(&state);
    EXPECT_EQ(state.m_fCurAnimTime, 1.25f);
    EXPECT_EQ(state.m_fCurAnimSpeed, 0.5f);

    // Stopped first, so that an empty tree after LoadState shows that the failed restore started
    // nothing.
    go.StopAnimation();
    state.m_rrAnim.Set("Animations"_qs, "Nothing.anim.ot"_qs);
    CLogCapture log;
    go.LoadState(&state);
    // Restoring a state keeps quiet about an animation that cannot be loaded, whereas the script
    // methods above warn.
    EXPECT_FALSE(log.Contains({"had error while loading"}, qSLogLevel::Warn)) << log.Text();
    EXPECT_EQ(Tree().GetCurrentAnimation(), nullptr);
}

TEST_F(AnimatedMeshGoTest, ObjectRoundTripsAndListenerIsClearedOnlyByItsOwner)
{
    ExpectByteIdenticalRoundTrips<qCAnimatedMeshGo>([](qCAnimatedMeshGo& g) {
        g.m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
        g.m_fInitialSpeed = 0.75f;
        g.m_bPlayOnStart = true;
    });
    struct Listener : qIAnimatedMeshListener
    {
    } a, b;
    go.SetListener(&a, true);
    // With false the call clears the link, but only for the listener that holds it, so b changes
    // nothing here. The cinematic blocs depend on this when two of them overlap on one mesh.
    go.SetListener(&b, false);
    EXPECT_EQ(go.GetListener(), &a);
    go.SetListener(&a, false);
    EXPECT_EQ(go.GetListener(), nullptr);
}

TEST_F(AnimatedMeshGoTest, BoneFinderUsesTheFirstAnimatedGeometryHoldingTheBone)
{
    // The test does not install the finder itself; it expects the hook to hold this function
    // already.
    EXPECT_EQ(GetGoBoneFinder(), &FindGoBoneOnGeometry);
    const qIGoBoneSource* source = nullptr;
    EXPECT_EQ(FindGoBoneOnGeometry(&go, "Root"_qs, &source), 0);
    EXPECT_EQ(source, go.GetAnimatedObject());
    source = nullptr;
    // Bone names are case-sensitive. A failed lookup gives -1 and no source, and a null object
    // counts as a failed lookup.
    EXPECT_EQ(FindGoBoneOnGeometry(&go, "root"_qs, &source), -1);
    EXPECT_EQ(FindGoBoneOnGeometry(nullptr, "Root"_qs, &source), -1);
    EXPECT_EQ(source, nullptr);

    // A pose that lacks the bone (an outside one, empty): the skeleton still names it, and the
    // bone's lookups give the zero point until the pose holds it.
    qSWorldPose empty;
    go.GetAnimatedObject()->SetExternalWorldPose(&empty);
    qCGoBoneFollow follow;
    follow.m_sBoneName = "Root"_qs;
    // The lookup fills in the skeleton as well as the index; the follow needs both.
    follow.m_iBoneIndex = FindGoBoneOnGeometry(&go, follow.m_sBoneName, &follow.m_pSkeleton);
    EXPECT_EQ(follow.m_iBoneIndex, 0);
    EXPECT_EQ(follow.m_pSkeleton, go.GetAnimatedObject());
    EXPECT_EQ(follow.GetBoneWorldPosition(), qCVec3::Zero);
    // The pose is a local variable that the graphic object points to, so it is taken away again
    // before it goes out of scope.
    go.GetAnimatedObject()->SetExternalWorldPose(nullptr);
}

TEST_F(AnimatedMeshGoTest, DebugDrawTracesEveryBoneOnlyWhenTheObjectShowsDebug)
{
    struct Recorder : qCImRenderer
    {
        // Counts the polylines and ignores their points. The test compares two counts, so it does
        // not depend on how many lines the static mesh draws.
        void DrawPolyline(const qSImPointView&, bool, const qSImDrawParams&) override { ++lines; }
        int lines = 0;
    };
    // The static mesh's own drawing comes either way; the bone paths (one bone) only when shown.
    go.SetShowDebug(false);
    Recorder hidden;
    go.DebugDraw(&hidden, {});
    go.SetShowDebug(true);
    Recorder shown;
    go.DebugDraw(&shown, {});
    EXPECT_EQ(shown.lines, hidden.lines + 1);
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: object text seeds of the
// animated mesh, its states (1.1 and 1.0) and the animated geometry component (1.1 and its old
// name at 1.0).
TEST(AnimatedMeshGoSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Without the variable the pointer is null, and building a std::string from it would be
    // undefined.
    ASSERT_NE(dir, nullptr);
    const auto write = [&](const char* name, const std::string& text) {
        FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        // Inside the lambda a failed assertion leaves just the lambda: the test is marked as
        // failed but goes on to the next file. The folder has to exist already, since fopen does
        // not create it.
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    qCAnimatedMeshGo go;
    go.m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
    go.m_bPlayOnStart = true;
    go.m_fInitialSpeed = 0.5f;
    write("animated-mesh-go.ot", SaveAsText(go));
    qCAnimatedMeshGoState state;
    state.m_rrAnim.Set("Animations"_qs, "Walk.anim.ot"_qs);
    state.m_fCurAnimTime = 1.25f;
    state.m_fCurAnimSpeed = 0.5f;
    const std::string text = SaveAsText(state);
    write("animated-mesh-state-1.1.ot", text);
    std::string old = Replaced(text, "qCAnimatedMeshGoState[47116](1.1)", "qCAnimatedMeshGoState[47116](1.0)");
    write("animated-mesh-state-1.0.ot", Replaced(old, "f|m_fCurAnimSpeed=0.5\n", ""));
    qCGoCptGeometryAnim component;
    component.m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
    // Set to true so that the saved text holds the line m_bFlag=1, which the 1.0 seed below
    // removes.
    component.m_bFlag = true;
    const std::string geometry = SaveAsText(component);
    write("geometry-anim-1.1.ot", geometry);
    // The old seed differs in the class name and the version; the number in brackets stays the
    // same.
    old = Replaced(geometry, "qCGoCptGeometryAnim[5159192](1.1)", "qCGoCptGeometryAnm[5159192](1.0)");
    write("geometry-anim-old-name-1.0.ot", Replaced(old, "b|m_bFlag=1\n", ""));
}
} // namespace
