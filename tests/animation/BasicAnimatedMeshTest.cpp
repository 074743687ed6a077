/*
 * Exercises a mesh built from settings that hold a geometry and a dictionary of animations: which
 * graphic object it makes, which pose it shows, and how playing, ending and blending come out.
 * MakeGeometry and MakeAnimation supply resources made in memory, and Build puts the geometry into
 * the settings, then creates and builds the mesh. From there a test advances time with Update,
 * calls ComputeWorldPose and reads the second bone's x through TipX. The animations move that bone
 * linearly, so its x shows the time played.
 */
#include "animation/BasicAnimatedMesh.h"

#include "animation/AnimGraphic3dObject.h"
#include "animation/AnimTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/GeometryTestSupport.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A skinned box on a two-bone skeleton (Root, Tip one unit up); animations move Tip along x.
class BasicAnimatedMeshTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void TearDown() override
    {
        // The mesh is null if a test stops before Build. Detach also runs on meshes that were not
        // attached or were detached already, so it has to accept both.
        if (mesh)
        {
            mesh->Detach();
            mesh->Release();
        }
        // The mesh goes before the purge, so that its references do not keep resources in use.
        mesh.reset();
        PurgeUnusedResources();
    }

    static qCGeometryPtr MakeGeometry(bool skinned)
    {
        qCGeometryPtr geometry = MakeDynamicGeometry();
        geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "body"));
        // The box is the same either way; the skeleton alone decides whether the mesh comes out
        // animated.
        if (!skinned)
            return geometry;
        qCSkeletonPtr skeleton = CreateDynamicSkeleton();
        skeleton->AddBone("Root"_qs);
        qCBone& tip = skeleton->AddBone("Tip"_qs);
        tip.m_uParent = 0;
        qCMatrix4 up;
        up.SetTranslation(qCVec3(0, 1, 0));
        tip.SetLocalBind(up);
        // Runs once the parent and local binds are set, and takes Root before Tip, whose place in
        // the model depends on it.
        for (qCBone& bone : skeleton->m_vBones)
            bone.ComputeModelBind();
        skeleton->Finalize();
        geometry->m_pSkeleton = skeleton;
        return geometry;
    }
    qCAnimationPtr MakeAnimation(f32 x, f32 duration, const char* label)
    {
        // The unique_ptr keeps the animation at one address while the vector grows, so pointers
        // returned earlier stay valid.
        qCAnimation& animation = *animations.emplace_back(std::make_unique<qCAnimation>());
        animation.AddTrack("Root"_qs, false).AddKey(0.0f, qSBoneTransform());
        qSBoneTransform key;
        key.m_v3Translation = {0, 1, 0};
        qCAnimationTrack& tip = animation.AddTrack("Tip"_qs, false);
        tip.AddKey(0.0f, key);
        // Tip runs from 0 to x over the duration: with x 2 and duration 1 it stands at 1.5 after
        // 0.75 s.
        key.m_v3Translation = {x, 1, 0};
        tip.AddKey(duration, key);
        animation.SetDuration(duration);
        animation.m_sLabel = qCTStringRef<>(label);
        animation.m_uLoaded = 1;
        return qCAnimationPtr(&animation);
    }
    void Build(const qCGeometryPtr& geometry)
    {
        // A null geometry leaves the reference in the settings as it is, which gives a mesh
        // without a graphic object.
        if (geometry)
        {
            settings.m_rGeometryRef.Set("Meshes"_qs, "Body.ogeo"_qs);
            settings.m_rGeometryRef.GetPointer() = geometry;
        }
        mesh.reset(settings.CreateMesh());
        mesh->Build(nullptr);
    }
    // The cast holds for a skinned geometry; a static one gives a plain qCGraphic3dObject, for
    // which this must not be called.
    qCAnimGraphic3dObject* Object() const { return static_cast<qCAnimGraphic3dObject*>(mesh->GetGraphicObject()); }
    // Index 1 is Tip, so the pose must already hold both bones.
    f32 TipX() const { return mesh->GetWorldPose().m_vMatrices[1].GetTranslation().m_fX; }

    // Declared first: the settings and the mesh hold counts on them.
    std::vector<std::unique_ptr<qCAnimation>> animations;
    qCBasicAnimatedMeshSettings settings;
    std::unique_ptr<qCBasicAnimatedMesh> mesh;
};

TEST_F(BasicAnimatedMeshTest, DefaultSettingsPlayTheirStaticAnimationOnTheExternalPose)
{
    ASSERT_EQ(settings.m_oAnimDictionary.GetCount(), 1u);
    EXPECT_TRUE(settings.m_oAnimDictionary.Contains("Static"_qs));
    EXPECT_EQ(settings.m_fUniformScale, 1.0f);
    ExpectByteIdenticalRoundTrips<qCBasicAnimatedMeshSettings>([](qCBasicAnimatedMeshSettings& s) {
        s.m_rGeometryRef.Set("Meshes"_qs, "Body.ogeo"_qs);
        s.AddAnimation("Walk"_qs);
        s.AddAnimation("Walk"_qs); // once
        s.m_fUniformScale = 0.5f;
    });

    const qCAnimationPtr moving = MakeAnimation(2, 1, "Moving");
    // The entry is there by default and lacks just its animation. It is filled before Build, so
    // that the mesh starts with it as its default animation.
    settings.m_oAnimDictionary.FindEntry("Static"_qs)->m_rAnimation.GetPointer() = moving;
    Build(MakeGeometry(true));
    ASSERT_TRUE(mesh->IsAnimated());
    EXPECT_EQ(Object()->GetTypeId(), qCAnimGraphic3dObject::kTypeId);
    // The label was "Moving": it is overwritten with the dictionary name, in the animation itself
    // and not in a copy.
    EXPECT_STREQ(moving->m_sLabel.CStr(), "Static");
    EXPECT_TRUE(mesh->IsPlayingDefaultAnimation());
    EXPECT_EQ(mesh->GetMeshNode()->GetScale(), qCVec3(1, 1, 1));
    // Addresses are compared: the object shows the mesh's own pose, so a recomputed pose needs no
    // second hand-over.
    EXPECT_EQ(&Object()->GetCurrentWorldPose(), &mesh->GetWorldPose());
    EXPECT_EQ(TipX(), 0.0f);
    EXPECT_EQ(Object()->GetOwner(), mesh.get());

    // Looping at speed 1 from 0.
    mesh->Update(AnimStep(0.75f));
    mesh->ComputeWorldPose();
    EXPECT_FLOAT_EQ(TipX(), 1.5f);
    // 0.75 plus 0.5 is 1.25, which wraps to 0.25 in an animation of 1 s, so x is 0.5.
    mesh->Update(AnimStep(0.5f));
    mesh->ComputeWorldPose();
    EXPECT_FLOAT_EQ(TipX(), 0.5f);

    // A time set is shown at the next update even without elapsed time.
    mesh->SetCurAnimTime(0.5f);
    mesh->Update(AnimStep(0.0f));
    mesh->ComputeWorldPose();
    EXPECT_FLOAT_EQ(TipX(), 1.0f);
}

TEST_F(BasicAnimatedMeshTest, WhatTheGeometryGivesDecidesTheObjectAndThePose)
{
    // No geometry: nodes only.
    Build(qCGeometryPtr());
    EXPECT_EQ(mesh->GetGraphicObject(), nullptr);
    // The next Build destroys this mesh when it creates a new one, so it is released first.
    mesh->Release();

    // A static geometry: a plain graphic object, nothing plays.
    settings.m_fUniformScale = 2.0f;
    Build(MakeGeometry(false));
    ASSERT_NE(mesh->GetGraphicObject(), nullptr);
    EXPECT_FALSE(mesh->IsAnimated());
    EXPECT_EQ(mesh->GetGraphicObject()->GetTypeId(), qCGraphic3dObject::kTypeId);
    EXPECT_EQ(mesh->GetMeshNode()->GetScale(), qCVec3(2, 2, 2));
    mesh->Release();

    // Skinned without a "Static" animation: the bind pose.
    Build(MakeGeometry(true));
    // The "Static" entry exists but holds no animation.
    EXPECT_EQ(mesh->GetDefaultAnimation().Get(), nullptr);
    ASSERT_EQ(mesh->GetWorldPose().m_vMatrices.GetCount(), 2u);
    EXPECT_EQ(mesh->GetWorldPose().m_vMatrices[1].GetTranslation(), qCVec3(0, 1, 0));

    // Attached under a scene's root, with its object; detached again.
    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    graph.InstallPartitioner(1, qCNullPartitioner::GetStaticMetaClass());
    mesh->Attach(&graph.GetRoot());
    EXPECT_EQ(mesh->GetRootNode()->GetParent(), &graph.GetRoot());
    EXPECT_EQ(mesh->GetGraphicObject()->GetNode(), mesh->GetMeshNode());
    mesh->SetNodeEnabled(false);
    EXPECT_FALSE(mesh->IsNodeEnabled());
    // The graph is a local and is gone by the time TearDown runs, so the mesh has to leave it
    // here.
    mesh->Detach();
    EXPECT_EQ(mesh->GetRootNode()->GetParent(), nullptr);
}

TEST_F(BasicAnimatedMeshTest, EndPredictionAndDebugText)
{
    Build(MakeGeometry(true));
    qCTResourceRef<qCAnimation> walk;
    walk.GetPointer() = MakeAnimation(2, 1.2f, "Walk");
    // No animation plays yet, so none can end.
    EXPECT_FALSE(mesh->WillCurrentAnimationEnd(0.1f));
    mesh->PlayAnimation(walk);
    EXPECT_TRUE(mesh->IsPlaying(walk));

    struct Case
    {
        f32 time;
        f32 speed;
        bool ends;
    };
    // The prediction follows the sign of the speed. Within 0.1 s, 1.15 would reach 1.25, past the
    // length of 1.2, and 0.05 at speed -1 would reach -0.05, before the start. From 0.5 the time
    // gets to 0.6 or 0.4, inside the animation.
    for (const Case c : {Case{1.15f, 1, true}, Case{0.05f, -1, true}, Case{0.5f, 1, false}, Case{0.5f, -1, false}})
    {
        mesh->SetCurAnimTime(c.time);
        mesh->SetCurAnimSpeed(c.speed);
        EXPECT_EQ(mesh->WillCurrentAnimationEnd(0.1f), c.ends) << c.time << " " << c.speed;
        EXPECT_EQ(mesh->IsAnimationEnding(walk, 0.1f), c.ends);
    }
    // An empty reference matches no playing animation.
    EXPECT_FALSE(mesh->IsAnimationEnding(qCTResourceRef<qCAnimation>(), 0.1f));

    qCTString<> text;
    mesh->SetCurAnimSpeed(1.0f);
    mesh->SetCurAnimTime(0.5f);
    mesh->GetBlendedPoseText(text);
    // Speed 1 is left out of the text; a speed of 0.5 appears below as (x0.50).
    EXPECT_STREQ(text.CStr(), "Walk : 0.50/1.20");
    mesh->SetCurAnimSpeed(0.5f);
    mesh->GetBlendedPoseText(text);
    EXPECT_STREQ(text.CStr(), "Walk(x0.50) : 0.50/1.20");

    qCTResourceRef<qCAnimation> run;
    run.GetPointer() = MakeAnimation(4, 0.6f, "Run");
    // The second argument is the blend time in seconds, shown as 0.30 in the text below.
    mesh->PlayAnimation(run, 0.3f);
    mesh->Update(AnimStep(0.1f));
    mesh->GetBlendedPoseText(text);
    // During the 0.1 s step Walk still advances at half speed, from 0.50 to 0.55, while Run starts
    // at speed 1 and reaches 0.10. The middle part is the blend, 0.10 s into its 0.30.
    EXPECT_STREQ(text.CStr(), "Walk(x0.50) : 0.55/1.20 > 0.10/0.30 > Run : 0.10/0.60");
}
} // namespace
