/*
 * Calls the cinematic bloc's OnStart, OnUpdate and OnStop by hand with made-up local times and
 * looks at what they leave on the mesh: its listener, its world position and the state of its
 * animation tree. The mesh's listener is the link between the two, since a bloc poses the mesh
 * while it is that listener and gives the link up in OnStop. The remaining tests check the drawn
 * path, the units of two fields and the reading of stored versions 1.0 to 1.4.
 */
#include "world/AnimatedMeshControllerCineBloc.h"

#include "animation/AnimGraphic3dObject.h"
#include "app/Scheduler.h"
#include "app/SettingsTestSupport.h"
#include "cinematics/CineBlocDrawTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/PosRotGo.h"
#include "maths/ImRenderer.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/Units.h"
#include "render/GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The blocs read their local time from m_fTotal, so MeshAt(4.0f) means four seconds into the bloc.
// The other members keep their defaults.
qSTime MeshAt(f32 local)
{
    qSTime time;
    time.m_fTotal = local;
    return time;
}

// A mesh at (1, 0, 0) and a start object at (0, 0, 9) in a level, and two controller blocs.
class AnimatedMeshControllerTest : public ::testing::Test
{
protected:
    // The meta system has to run before the objects are made. Both blocs get the same target,
    // start object and animation, so in the overlap test the order of the calls alone tells them
    // apart.
    AnimatedMeshControllerTest()
    {
        EnsureMetaStarted();
        m_pMesh = new qCAnimatedMeshGo;
        m_pMesh->SetName("Mesh"_qs);
        m_pMesh->SetPosition(qCVec3(1, 0, 0));
        m_oLevel.AddGameObject(m_pMesh);
        auto* start = new qCPosRotGo;
        start->SetName("Start"_qs);
        start->SetPosition(qCVec3(0, 0, 9));
        m_oLevel.AddGameObject(start);
        m_oScene.AddLevel(&m_oLevel, true);
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_pLevel = &m_oLevel;
        for (auto*& bloc : m_apBlocs)
        {
            bloc = new qCAnimatedMeshGoControllerCineBloc;
            bloc->m_pTarget.SetPath("level:Mesh"_qs);
            bloc->m_pStartTransform.SetPath("level:Start"_qs);
            bloc->m_oAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
            m_oCinematic.AddBloc(bloc);
        }
    }
    // The blocs point at objects of the level, so they go first. The level is taken out of the
    // scene by hand because it is declared after the scene and therefore destroyed before it.
    ~AnimatedMeshControllerTest() override
    {
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
        m_oScene.RemoveLevel(&m_oLevel);
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qCCinematic m_oCinematic;
    qCAnimatedMeshGo* m_pMesh = nullptr;
    qCAnimatedMeshGoControllerCineBloc* m_apBlocs[2] = {};
};

TEST_F(AnimatedMeshControllerTest, ItTakesTheMeshPlacesItAndPutsItBack)
{
    qCAnimatedMeshGoControllerCineBloc& bloc = *m_apBlocs[0];
    qCTString<qChar> label;
    bloc.GetClassLabel(label);
    // The label joins the target's path and the animation's file name; the folder is left out.
    EXPECT_STREQ(label.CStr(), "level:Mesh : Walk.anim.ot");
    // The animation is named but not loaded here, and the bloc still takes and places the mesh.
    bloc.OnStart(MeshAt(0.0f));
    EXPECT_EQ(bloc.GetControlledMesh(), m_pMesh);
    EXPECT_EQ(m_pMesh->GetListener(), &bloc);
    EXPECT_EQ(m_pMesh->GetWorldPosition(), qCVec3(0, 0, 9)) << "placed on the start object";
    bloc.OnUpdate(MeshAt(0.5f));
    bloc.OnStop(MeshAt(1.0f));
    EXPECT_EQ(m_pMesh->GetListener(), nullptr);
    EXPECT_EQ(m_pMesh->GetWorldPosition(), qCVec3(1, 0, 0)) << "restored";
    // Stopping also drops the resolved target, so the next OnStart has to find it from the path
    // again.
    EXPECT_EQ(bloc.m_pTarget.GetTarget(), nullptr);

    // Without a start object: neither moved nor restored.
    bloc.m_pStartTransform.SetPath(""_qs);
    bloc.OnStart(MeshAt(0.0f));
    // The mesh stood at (1, 0, 0) when the bloc started. A restore would put it back there, so
    // staying at (2, 0, 0) shows that none took place.
    m_pMesh->SetWorldPosition(qCVec3(2, 0, 0));
    bloc.OnStop(MeshAt(1.0f));
    EXPECT_EQ(m_pMesh->GetWorldPosition(), qCVec3(2, 0, 0));

    // A placeholder animation of the default archive, or none: nothing at start.
    for (const char* folder : {">DEFARCHIVE", ""})
    {
        // The first case keeps the file name, so the folder is what makes it a placeholder. The
        // second empties both parts.
        bloc.m_oAnimation.Set(qCTStringRef<>(folder), qCTStringRef<>(*folder ? "Walk.anim.ot" : ""));
        bloc.OnStart(MeshAt(0.0f));
        EXPECT_EQ(bloc.GetControlledMesh(), nullptr) << folder;
        // OnStop has to cope with a start that took no mesh.
        bloc.OnStop(MeshAt(1.0f));
    }
}

TEST_F(AnimatedMeshControllerTest, OfTwoOverlappingBlocsTheLaterStartWins)
{
    m_apBlocs[0]->OnStart(MeshAt(0.0f));
    m_apBlocs[1]->OnStart(MeshAt(0.0f));
    EXPECT_EQ(m_pMesh->GetListener(), m_apBlocs[1]);
    // The first bloc lost the link when the second started. Clearing the listener regardless of
    // its owner would cut off the bloc that still runs.
    m_apBlocs[0]->OnStop(MeshAt(1.0f));
    EXPECT_EQ(m_pMesh->GetListener(), m_apBlocs[1]) << "the earlier bloc leaves the later one's link";
    m_apBlocs[1]->OnStop(MeshAt(1.0f));
    EXPECT_EQ(m_pMesh->GetListener(), nullptr);
}

TEST_F(AnimatedMeshControllerTest, ItPosesTheMeshAtItsSpeedFromItsStartTime)
{
    // The mesh on a one-bone skinned box, its graphic object built.
    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "body"));
    qCSkeletonPtr skeleton = CreateDynamicSkeleton();
    skeleton->AddBone("Root"_qs);
    skeleton->Finalize();
    // The skeleton has to be on the geometry before the graphic object is built, as the test needs
    // an animated object with a tree to pose.
    geometry->m_pSkeleton = skeleton;
    m_pMesh->GetGeometry().m_oGeometry.GetPointer() = geometry;
    m_pMesh->GetGeometry().BuildGraphicObject();
    ASSERT_NE(m_pMesh->GetAnimatedObject(), nullptr);
    // This animation lives on the stack while the tree and the bloc's reference point at it, so
    // both have to let go of it before the test ends.
    qCAnimation animation;
    animation.AddTrack("Root"_qs, false).AddKey(0.0f, qSBoneTransform());
    animation.SetDuration(8.0f);
    animation.m_uLoaded = 1;

    qCAnimatedMeshGoControllerCineBloc& bloc = *m_apBlocs[0];
    bloc.m_fStartTime = 2.0f;
    bloc.m_fAnimSpeed = 0.5f;
    bloc.m_bLoop = false;
    bloc.OnStart(MeshAt(0.0f));
    // No animation library here: the animation is handed over as if loaded.
    bloc.m_oAnimation.GetPointer() = qCAnimationPtr(&animation);
    bloc.OnUpdate(MeshAt(4.0f));
    const qCAnimBlendNode& tree = m_pMesh->GetAnimatedObject()->m_oAnimTree;
    EXPECT_EQ(tree.GetCurrentAnimation(), &animation);
    // The tree state's m_fStartTime holds the animation time worked out for this update, not the
    // bloc's field of the same name.
    EXPECT_EQ(tree.m_oCurrentState.m_fStartTime, 4.0f) << "0.5 x 4 + 2";
    EXPECT_FALSE(tree.m_oCurrentState.m_bLoop);

    // The drawn path: the track's positions over the span, placed on the mesh, repeats skipped.
    struct CPath : CDrawnParamsRecorder
    {
        // The points are replaced with each polyline, so the last one drawn is what the checks
        // see.
        void DrawPolyline(const qSImPointView& points, bool, const qSImDrawParams& params) override
        {
            m_vPoints.assign(points.m_pPoints, points.m_pPoints + points.m_uCount);
            Keep(params);
        }
        std::vector<qCVec3> m_vPoints;
    } path;
    qSBoneTransform away;
    away.m_v3Translation = qCVec3(0, 0, 4);
    // The bone moves 4 units along z in 8 s. The 8 s bloc at speed 0.5 covers 4 s of the track,
    // from 2 s to 6 s, so the path begins at z = 4 x 2 / 8 = 1 from the mesh.
    animation.GetTrack(0).AddKey(8.0f, away);
    bloc.SetDuration(8.0f);
    const qSGoDebugDrawParams context = MakeCineBlocDrawContext();
    bloc.DebugDraw(path, context, 0.0f);
    EXPECT_GT(path.m_vPoints.size(), 2u);
    ExpectDrawnWithContext(path.m_vDrawn, qCColor(0.25f, 0.5f, 0.75f, 1.0f));
    // EXPECT_GT does not end the test, and front() on an empty vector is undefined.
    if (!path.m_vPoints.empty())
    {
        EXPECT_EQ(path.m_vPoints.front(), m_pMesh->GetPosition() + qCVec3(0, 0, 1)) << "from 2 s of the track";
    }
    for (size_t i = 1; i < path.m_vPoints.size(); ++i)
        EXPECT_FALSE(path.m_vPoints[i] == path.m_vPoints[i - 1]);
    // At this speed the bloc covers just 8 millionths of a second of the track. The number of
    // points has to stay within the limit all the same.
    bloc.m_fAnimSpeed = 1e-6f;
    bloc.DebugDraw(path, context, 0.0f);
    EXPECT_LE(path.m_vPoints.size(), size_t(qCAnimatedMeshGoControllerCineBloc::kMaxPathSamples));
    bloc.m_fAnimSpeed = 0.5f;

    // Taken over by another bloc: left alone.
    m_apBlocs[1]->OnStart(MeshAt(0.0f));
    // Had the bloc still posed the mesh, the time would now be 0.5 x 6 + 2 = 5. It stays at the 4
    // of the earlier update.
    bloc.OnUpdate(MeshAt(6.0f));
    EXPECT_EQ(tree.m_oCurrentState.m_fStartTime, 4.0f);
    m_apBlocs[1]->OnStop(MeshAt(1.0f));
    bloc.OnStop(MeshAt(1.0f));
    m_pMesh->GetAnimatedObject()->m_oAnimTree.Stop();
    bloc.m_oAnimation.Release();
    m_pMesh->GetGeometry().OnExitScene();
}

TEST(AnimatedMeshControllerReflectionTest, TheSpeedIsARatioAndTheStartTimeInSeconds)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCAnimatedMeshGoControllerCineBloc::GetStaticMetaClass();
    for (const auto& [name, unit] : {std::pair{"m_fAnimSpeed", &qUnits::RatioUnit}, {"m_fStartTime", &qUnits::Seconds}})
    {
        // The cast passes a null result through, so the assertion below still catches a missing
        // field.
        const auto* field = static_cast<const qIMetaField*>(
            meta->FindMemberByName(EMetaMemberList::Attributes, qCTStringRef<qChar>(name), false));
        ASSERT_NE(field, nullptr) << name;
        // Units are compared by address: the field has to refer to that very unit object.
        EXPECT_EQ(field->GetUnitConvert().GetStorageUnit(), unit) << name;
    }
}

TEST(AnimatedMeshControllerStoredTest, EveryStoredVersionReadsItsFields)
{
    EnsureMetaStarted();
    qCAnimatedMeshGoControllerCineBloc bloc;
    // The values differ from what a file without the field gives (0, false, true and an empty
    // path), so a field that was not read shows up.
    bloc.m_fStartTime = 2.0f;
    bloc.m_bApplyStartRotation = true;
    bloc.m_bRestoreTransform = false;
    bloc.m_pStartTransform.SetPath("level:Start"_qs);
    const std::string saved = SaveToText(bloc);
    const std::string version = "qCAnimatedMeshGoControllerCineBloc[27086058](1.4)";
    ASSERT_NE(saved.find(version), std::string::npos) << saved;
    const std::string tail = "f|m_fStartTime=2\ni|(null)=2\ns|Path=level:Start\nb|m_bApplyStartRotation=1\n"
                             "b|m_bRestoreTransform=0\n";
    ASSERT_NE(saved.find(tail), std::string::npos) << saved;
    // Indexed by minor version: 1 adds the start time, 2 the start object's path, 3 the start
    // rotation and 4 the restore flag.
    const char* tails[] = {"", "f|m_fStartTime=2\n", "f|m_fStartTime=2\ni|(null)=2\ns|Path=level:Start\n",
                           "f|m_fStartTime=2\ni|(null)=2\ns|Path=level:Start\nb|m_bApplyStartRotation=1\n",
                           tail.c_str()};
    for (u32 minor = 0; minor <= 4; ++minor)
    {
        SCOPED_TRACE(minor);
        std::string text = saved;
        // Both replacements are asserted, since a text left unchanged would test version 1.4 again
        // under an older number.
        ASSERT_TRUE(ReplaceOnce(text, version,
                                "qCAnimatedMeshGoControllerCineBloc[27086058](1." + std::to_string(minor) + ")"));
        ASSERT_TRUE(ReplaceOnce(text, tail, tails[minor]));
        qCAnimatedMeshGoControllerCineBloc back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.m_fStartTime, minor >= 1 ? 2.0f : 0.0f);
        EXPECT_EQ(back.m_pStartTransform.GetPath().IsEmpty(), minor < 2);
        EXPECT_EQ(back.m_bApplyStartRotation, minor >= 3);
        EXPECT_EQ(back.m_bRestoreTransform, minor < 4);
        // Saving writes version 1.4, so this is the one version whose text can come back
        // identical.
        if (minor == 4)
        {
            EXPECT_EQ(SaveToText(back), saved);
        }
    }
}
} // namespace
