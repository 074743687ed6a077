/*
 * Checks the animation components of game objects: a dictionary of named animations, a track whose
 * path can be drawn, and a geometry component that plays clips on a skeleton. Text round trips
 * come first, including an older form of the geometry component. The later tests build geometry,
 * skeleton and clips in memory. The geometry component depends on order: assign the geometry, call
 * BuildGraphicObject(), attach it below a scene graph's root, and then PlayAnimation() and
 * SetPlaySpeed() take effect.
 */
#include "animation/GoCptAnim.h"

#include "animation/AnimGraphic3dObject.h"
#include "game_objects/GameObject.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"
#include "render/GeometryTestSupport.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Stands in for a renderer and keeps each polyline. The points are copied because the view holds
// just a pointer and a count, which need not outlive the call.
class PolylineRecorder : public qCImRenderer
{
public:
    void DrawPolyline(const qSImPointView& points, bool, const qSImDrawParams&) override
    {
        lines.emplace_back(points.m_pPoints, points.m_pPoints + points.m_uCount);
    }
    std::vector<std::vector<qCVec3>> lines;
};

TEST(GoCptAnim, ComponentsRoundTripWithoutTheEditedLoopFlag)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCGoCptAnimDic>([](qCGoCptAnimDic& c) {
        c.AddEntry("Walk"_qs).m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
        c.AddEntry("Idle"_qs);
    });
    ExpectByteIdenticalRoundTrips<qCGoCptAnimTrack>(
        [](qCGoCptAnimTrack& c) { c.m_rAnimation.Set("Animations"_qs, "Path.anim.ot"_qs); });

    qCGoCptAnimTrack looping;
    // Set to true before saving, so reading false afterwards shows that the flag does not travel
    // through the text.
    looping.m_bLoop = true;
    qCGoCptAnimTrack read;
    ASSERT_TRUE(LoadFromText(read, SaveAsText(looping)));
    EXPECT_FALSE(read.m_bLoop);

    qCGoCptAnimDic dictionary;
    dictionary.AddEntry("Walk"_qs);
    // A null result does not mean that the name is missing: this entry exists but has no animation
    // set. Contains() tells the two apart.
    EXPECT_EQ(dictionary.FindAnimation("Walk"_qs).Get(), nullptr);
    EXPECT_TRUE(dictionary.m_oAnimDic.Contains("Walk"_qs));
}

TEST(GoCptAnim, TrackDrawsThePathOfASingleTrackOnly)
{
    EnsureMetaStarted();
    qCAnimation animation;
    qCAnimationTrack& track = animation.AddTrack("Path"_qs, false);
    for (u32 k = 0; k < 3; ++k)
    {
        qSBoneTransform key;
        // Key k sits at time k and position (k, 0, 2k), so the last one, k = 2, must come out as
        // (2, 0, 4).
        key.m_v3Translation = {f32(k), 0, f32(2 * k)};
        track.AddKey(f32(k), key);
    }
    qCGoCptAnimTrack component;
    component.m_rAnimation.GetPointer() = qCAnimationPtr(&animation);
    PolylineRecorder one;
    component.DebugDraw(&one, {});
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(one.lines[0], (std::vector<qCVec3>{{0, 0, 0}, {1, 0, 2}, {2, 0, 4}}));

    // A second track is enough to stop the drawing altogether; the first track's path is not drawn
    // either.
    animation.AddTrack("Other"_qs, false);
    PolylineRecorder two;
    component.DebugDraw(&two, {});
    EXPECT_TRUE(two.lines.empty());
    // The reference points at an animation on the stack, so it is dropped before the two go out of
    // scope.
    component.m_rAnimation.Release();
}

TEST(GoCptAnim, GeometryAnimRoundTripsAndReadsTheOldNameAndVersion)
{
    EnsureMetaStarted();
    const auto fill = [](qCGoCptGeometryAnim& c) {
        c.m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
        c.m_bFlag = true;
    };
    ExpectByteIdenticalRoundTrips<qCGoCptGeometryAnim>(fill);

    qCGoCptGeometryAnim source;
    fill(source);
    const std::string text = SaveAsText(source);
    // The older form differs in class name, version and the absent flag, while the number in
    // brackets stays the same. The flag line has to be removed too, as fill() sets the flag and so
    // writes it.
    std::string old = Replaced(text, "qCGoCptGeometryAnim[5159192](1.1)", "qCGoCptGeometryAnm[5159192](1.0)");
    old = Replaced(old, "b|m_bFlag=1\n", "");
    // These two asserts make sure both replacements took hold; otherwise the load below would
    // merely read the current form again.
    ASSERT_NE(old.find("qCGoCptGeometryAnm"), std::string::npos) << text;
    ASSERT_EQ(old.find("m_bFlag="), std::string::npos) << text;
    qCGoCptGeometryAnim read;
    ASSERT_TRUE(LoadFromText(read, old)) << old;
    EXPECT_FALSE(read.m_bFlag);
    EXPECT_EQ(read.m_rAnimation, source.m_rAnimation);
}

TEST(GoCptAnim, GeometryAnimBoneMatricesNeedAnAnimatedSkeletonAndANode)
{
    EnsureMetaStarted();
    qCGoCptGeometryAnim component;
    qCMatrix4 m;
    EXPECT_FALSE(component.GetBoneModelMatrix("Root"_qs, m)); // nothing built
    EXPECT_FALSE(component.GetBoneWorldMatrix("Root"_qs, m));
    EXPECT_FALSE(component.IsAnimated());

    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "body"));
    qCSkeletonPtr skeleton = CreateDynamicSkeleton();
    skeleton->AddBone("Root"_qs);
    skeleton->Finalize();
    // The finalized skeleton is attached before BuildGraphicObject(), which is what makes the
    // component animated.
    geometry->m_pSkeleton = skeleton;
    component.m_oGeometry.GetPointer() = geometry;
    component.BuildGraphicObject();
    ASSERT_TRUE(component.IsAnimated());

    ASSERT_TRUE(component.GetBoneModelMatrix("Root"_qs, m));
    EXPECT_FALSE(component.GetBoneModelMatrix("Tip"_qs, m));
    component.SetNodePosition(qCVec3(1, 2, 3));
    qCMatrix4 world;
    ASSERT_TRUE(component.GetBoneWorldMatrix("Root"_qs, world));
    qCMatrix4 expected;
    // The world matrix is the node's world matrix times the bone's model matrix, so moving the
    // node moves the bone without changing the model matrix.
    expected.SetProduct(component.GetNode()->GetWorldMatrix(), m);
    EXPECT_EQ(world.GetTranslation(), expected.GetTranslation());
    EXPECT_EQ(component.GetNode()->GetTranslation(), qCVec3(1, 2, 3));

    qCAnimation animation;
    qCGoCptGeometryAnim::LabelStaticAnimation(animation);
    EXPECT_EQ(animation.m_sLabel, "Static"_qs);
    component.OnExitScene();
    // The bone is the same one that gave a world matrix above; leaving the scene is what makes the
    // call fail.
    EXPECT_FALSE(component.GetBoneWorldMatrix("Root"_qs, world));
}

TEST(GoCptAnim, GeometryAnimPlaysAndSetsSpeedOnlyWhileItsAnimatedObjectIsInAScene)
{
    EnsureMetaStarted();
    qCAnimation animation;
    animation.AddTrack("Root"_qs, false).AddKey(0.0f, qSBoneTransform());
    animation.SetDuration(1.0f);
    // The clip is built in code, so it is marked as loaded by hand.
    animation.m_uLoaded = 1;
    const qCAnimationPtr clip(&animation);

    qCGoCptGeometryAnim component;
    EXPECT_FALSE(component.PlayAnimation(clip, 0.25f, true)); // no animated object

    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "body"));
    qCSkeletonPtr skeleton = CreateDynamicSkeleton();
    skeleton->AddBone("Root"_qs);
    skeleton->Finalize();
    geometry->m_pSkeleton = skeleton;
    component.m_oGeometry.GetPointer() = geometry;
    component.BuildGraphicObject();
    qCAnimGraphic3dObject* animated = component.GetAnimatedObject();
    ASSERT_NE(animated, nullptr);
    EXPECT_FALSE(component.PlayAnimation(clip, 0.25f, true)); // not in a scene graph
    // Outside a scene graph the speed is dropped, not kept for later: m_fPlaySpeed stays at 1.0
    // and has to be set again after attaching.
    component.SetPlaySpeed(2.0f);
    EXPECT_EQ(animated->m_oAnimTree.GetCurrentAnimation(), nullptr);
    EXPECT_EQ(component.m_fPlaySpeed, 1.0f);

    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    graph.InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
    // Attaching to the root is what turns the refused PlayAnimation() call above into an accepted
    // one; component and clip are unchanged.
    component.SetParentNode(&graph.GetRoot());
    ASSERT_NE(animated->GetSceneGraph(), nullptr);
    EXPECT_TRUE(component.PlayAnimation(clip, 0.25f, true));
    EXPECT_EQ(animated->m_oAnimTree.GetCurrentAnimation(), &animation);
    component.SetPlaySpeed(2.0f);
    EXPECT_EQ(component.m_fPlaySpeed, 2.0f);
    EXPECT_EQ(animated->m_oAnimTree.GetSpeed(), 2.0f);
    // The graph is declared after the component and is therefore destroyed first, so the component
    // leaves the scene while the graph still exists.
    component.OnExitScene();
}
} // namespace
