/*
 * Exercises the animatic mesh from settings to released object, without a resource file on disk:
 * animation, group, skeleton and geometry are all made in memory. The first two tests edit saved
 * settings text to imitate older versions and load it back. The fixture tests build a mesh from
 * the shared settings, register and play a group, then step time with Update and read the bone
 * matrices that ComputeWorldPose fills. Mesh, player and group point at one another, so each test
 * or TearDown must release the mesh while the objects it refers to still exist.
 */
#include "animation/BasicAnimaticMesh.h"

#include "animation/AnimGraphic3dObject.h"
#include "animation/BasicAnimatedMesh.h"
#include "animation/AnimTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/GeometryTestSupport.h"
#include "render/ShaderParam.h"
#include "render/scenegraph/SceneGraph.h"
#include "game_framework/GameScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A skinned box on a two-bone skeleton (Root, Tip one unit up) and an external group "Wave" whose
// one alternate moves Tip to x = 2 over 1 s.
class BasicAnimaticMeshTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // Tip moves 2 units along x in 1 s, so its x is twice the play time. The playback tests
        // derive their expected values from this.
        m_oWave.AddTrack("Root"_qs, false).AddKey(0.0f, qSBoneTransform());
        qSBoneTransform key;
        key.m_v3Translation = {0, 1, 0};
        qCAnimationTrack& tip = m_oWave.AddTrack("Tip"_qs, false);
        tip.AddKey(0.0f, key);
        key.m_v3Translation = {2, 1, 0};
        tip.AddKey(1.0f, key);
        m_oWave.SetDuration(1.0f);
        m_oWave.m_sLabel = "Wave"_qs;
        // The animation never goes through a loader, so its loaded mark is set by hand.
        m_oWave.m_uLoaded = 1;
        m_oGroup.m_sName = "Wave"_qs;
        qCAlternateAnimatic* alternate = m_oGroup.AddAlternate();
        // The names identify the animation, and the pointer is then filled directly so that
        // playing needs no library lookup. Build does the same for the geometry.
        alternate->m_oAnimation.Set("Animations"_qs, "Wave"_qs);
        alternate->m_oAnimation.GetPointer() = qCAnimationPtr(&m_oWave);
        // Matches the animation's own length, so both the pose and the time left until the group
        // ends run over the same second.
        alternate->m_oCinematic.m_fDuration = 1.0f;
    }
    void TearDown() override
    {
        // The mesh is null when a test has already destroyed it. A test may also have released it
        // without destroying it, so Stop, RemoveAllExternalGroups and Release must all work on a
        // released mesh.
        if (mesh)
        {
            // The player stops and lets go of the groups first, because the group and its
            // animation are fixture members that the player refers to.
            mesh->m_oPlayer.Stop();
            mesh->m_oPlayer.RemoveAllExternalGroups();
            mesh->Release();
        }
        mesh.reset();
        // Purging follows the destruction of the mesh, so that resources held by the mesh alone
        // count as unused by then.
        PurgeUnusedResources();
    }

    // Without a skeleton the same box yields a plain, unposed drawable; callers use that to test
    // the unskinned path.
    static qCGeometryPtr MakeGeometry(bool skinned)
    {
        qCGeometryPtr geometry = MakeDynamicGeometry();
        geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "body"));
        if (!skinned)
            return geometry;
        qCSkeletonPtr skeleton = CreateDynamicSkeleton();
        skeleton->AddBone("Root"_qs);
        qCBone& tip = skeleton->AddBone("Tip"_qs);
        // Root was added first, so its index is 0 and Tip gets index 1, which TipX relies on.
        tip.m_uParent = 0;
        qCMatrix4 up;
        up.SetTranslation(qCVec3(0, 1, 0));
        tip.SetLocalBind(up);
        // The model binds are derived from the local binds, so this has to come after Tip's local
        // bind and parent are set.
        for (qCBone& bone : skeleton->m_vBones)
            bone.ComputeModelBind();
        skeleton->Finalize();
        geometry->m_pSkeleton = skeleton;
        return geometry;
    }
    // A null geometry leaves the settings' reference as it was, which is empty in a fresh fixture.
    // The mesh is built without a scene; the attach test makes its own call to pass one.
    void Build(const qCGeometryPtr& geometry)
    {
        if (geometry)
        {
            settings.m_rGeometryRef.Set("Meshes"_qs, "Body.ogeo"_qs);
            settings.m_rGeometryRef.GetPointer() = geometry;
        }
        // CreateMesh hands over a raw pointer that the unique_ptr now owns. An earlier mesh is
        // destroyed here, so a test that builds twice releases the first one itself.
        mesh.reset(settings.CreateMesh());
        mesh->Build(nullptr);
    }
    // The cast is unchecked and holds just for a skinned mesh; an unskinned one has a
    // qCGraphic3dObject instead.
    qCAnimGraphic3dObject* Object() const { return static_cast<qCAnimGraphic3dObject*>(mesh->GetGraphicObject()); }
    // Needs a skinned mesh and a current pose: call Update and ComputeWorldPose first, as the
    // matrix list stays empty without a skeleton.
    f32 TipX() const { return mesh->GetWorldPose().m_vMatrices[1].GetTranslation().m_fX; }

    qCAnimation m_oWave;
    qCExternalAnimaticsGroup m_oGroup;
    // The mesh keeps reading these settings after it is built, as the node flag test shows by
    // changing them later. They are declared before the mesh and so are destroyed after it.
    qCBasicAnimaticMeshSettings settings;
    std::unique_ptr<qCBasicAnimaticMesh> mesh;
};

// Rewrites the version in the class header alone and leaves the body to the caller, who must
// remove the items that version lacks. Text without the current header comes back unchanged, so
// raising the class version means updating the string here.
std::string WithVersion(std::string text, const char* version)
{
    const std::string current = "qCBasicAnimaticMeshSettings[207501310](1.3)";
    const size_t at = text.find(current);
    if (at != std::string::npos)
        text.replace(at, current.size(), "qCBasicAnimaticMeshSettings[207501310](" + std::string(version) + ")");
    return text;
}

TEST(BasicAnimaticMeshSettings, RoundTripsAndOlderVersionsRead)
{
    EnsureMetaStarted();
    // Each item gets a value that differs from its default, so an item lost in saving or loading
    // shows up.
    const auto fill = [](qCBasicAnimaticMeshSettings& s) {
        s.m_rGeometryRef.Set("Meshes"_qs, "Body.ogeo"_qs);
        s.m_rMaterialRef.Set("Materials"_qs, "Skin.mat.ot"_qs);
        s.m_rSecondMaterialRef.Set("Materials"_qs, "Glow.mat.ot"_qs);
        s.m_fUniformScale = 0.5f;
        s.m_bHideWhenSwitched = true;
    };
    ExpectByteIdenticalRoundTrips<qCBasicAnimaticMeshSettings>(fill);

    // 1.2: no flag (the last bool goes); 1.1 and 1.0 neither the second material; 1.0 holds an
    // old animation dictionary before the scale, read and dropped.
    qCBasicAnimaticMeshSettings saved;
    fill(saved);
    const std::string text = SaveAsText(saved);
    // Both references store the library name "Materials", so the pattern includes the material's
    // name to hit the second one and remove its two lines together.
    const std::string second = "s|(null)=Materials\ns|(null)=Glow.mat.ot\n";
    const size_t secondAt = text.find(second);
    ASSERT_NE(secondAt, std::string::npos) << text;
    std::string noFlag = text;
    // The flag is the last bool in the text, hence the search from the end.
    const size_t flagAt = noFlag.rfind("b|(null)=1\n");
    ASSERT_NE(flagAt, std::string::npos) << text;
    noFlag.erase(flagAt, std::string("b|(null)=1\n").size());
    const std::string v12 = WithVersion(noFlag, "1.2");
    std::string v11 = WithVersion(noFlag, "1.1");
    // The position is searched again in the edited text. The check on the full text above ensures
    // that it is found, since erasing at npos would throw.
    v11.erase(v11.find(second), second.size());

    struct Case
    {
        const char* version;
        std::string text;
        bool secondMaterial;
    };
    // Version 1.0 needs a dictionary in its text, so it has a test of its own below.
    for (const Case& c : {Case{"1.2", v12, true}, Case{"1.1", v11, false}})
    {
        SCOPED_TRACE(c.version);
        qCBasicAnimaticMeshSettings read;
        ASSERT_TRUE(LoadFromText(read, c.text)) << c.text;
        EXPECT_EQ(read.m_rSecondMaterialRef.IsEmpty(), !c.secondMaterial);
        EXPECT_FALSE(read.m_bHideWhenSwitched) << "older data keeps the default";
        EXPECT_EQ(read.m_fUniformScale, 0.5f);
        EXPECT_STREQ(read.m_rMaterialRef.GetName().CStr(), "Skin.mat.ot");
    }
}

TEST(BasicAnimaticMeshSettings, VersionOneZeroReadsItsDictionaryAndDropsIt)
{
    EnsureMetaStarted();
    // The 1.0 layout is the animated mesh settings' own: geometry, material, dictionary, scale.
    qCBasicAnimatedMeshSettings old;
    old.m_rGeometryRef.Set("Meshes"_qs, "Body.ogeo"_qs);
    old.AddAnimation("Walk"_qs);
    old.m_fUniformScale = 2.0f;
    std::string text = SaveAsText(old);
    const std::string oldClass = "qCBasicAnimatedMeshSettings[205162755](1.0)";
    const size_t at = text.find(oldClass);
    ASSERT_NE(at, std::string::npos) << text;
    // Only the header is swapped: class name, id and version. The body stays as the animated mesh
    // settings wrote it, and the animatic settings must read it as their 1.0 layout.
    text.replace(at, oldClass.size(), "qCBasicAnimaticMeshSettings[207501310](1.0)");

    qCBasicAnimaticMeshSettings read;
    ASSERT_TRUE(LoadFromText(read, text)) << text;
    // The scale is stored after the dictionary, so a correct 2 shows that the dictionary was read
    // to its exact end.
    EXPECT_EQ(read.m_fUniformScale, 2.0f);
    EXPECT_TRUE(read.m_rSecondMaterialRef.IsEmpty());
    EXPECT_FALSE(read.m_bHideWhenSwitched);
    EXPECT_STREQ(read.m_rGeometryRef.GetName().CStr(), "Body.ogeo");

    // A dictionary that cannot be read fails the load.
    const size_t entries = text.find("u|Vector.Length=2");
    ASSERT_NE(entries, std::string::npos) << text;
    std::string broken = text;
    // The length is no longer a number, so the dictionary fails to read and the failure has to
    // reach the caller although its content would be dropped anyway.
    broken.replace(entries, std::string("u|Vector.Length=2").size(), "u|Vector.Length=x");
    CLogCapture log;
    qCBasicAnimaticMeshSettings refused;
    EXPECT_FALSE(LoadFromText(refused, broken)) << broken;
}

TEST_F(BasicAnimaticMeshTest, BuildMakesTheSkinnedObjectOverridesAndColour)
{
    settings.m_fUniformScale = 2.0f;
    settings.m_rSecondMaterialRef.Set("Materials"_qs, "Glow.mat.ot"_qs);
    Build(MakeGeometry(true));
    ASSERT_TRUE(mesh->IsAnimated());
    EXPECT_EQ(Object()->GetTypeId(), qCAnimGraphic3dObject::kTypeId);
    EXPECT_EQ(Object()->GetOwner(), mesh.get());
    EXPECT_EQ(mesh->GetMeshNode()->GetParent(), mesh->GetRootNode());
    EXPECT_EQ(mesh->GetGraphicObject()->GetNode(), mesh->GetMeshNode());
    EXPECT_EQ(mesh->GetScale(), qCVec3(2, 2, 2));
    ASSERT_EQ(mesh->GetWorldPose().m_vMatrices.GetCount(), 2u);
    EXPECT_EQ(mesh->GetWorldPose().m_vMatrices[1].GetTranslation(), qCVec3(0, 1, 0)) << "the bind pose";
    // The addresses are compared: the drawable looks at the mesh's own pose, so a newly computed
    // pose reaches it without a copy.
    EXPECT_EQ(&Object()->GetCurrentWorldPose(), &mesh->GetWorldPose());
    for (u32 i : {0u, 127u})
        EXPECT_EQ(Object()->m_apOverrides[i], &mesh->GetMaterialOverride());
    ASSERT_EQ(Object()->m_vExtraOverrideSets.GetCount(), 1u) << "the second material's layer";
    EXPECT_EQ(Object()->m_vExtraOverrideSets[0].m_apOverrides[127], &mesh->GetSecondMaterialOverride());

    qCVec4ShaderParam* color = mesh->GetColorParam();
    ASSERT_NE(color, nullptr);
    // The override holds the very parameter the mesh returns, so SetColor takes effect there
    // without another call.
    EXPECT_EQ(mesh->GetMaterialOverride().m_oPxParams.FindParam(qCHashId("u_color"_qs)), color);
    EXPECT_EQ(color->GetValue(), qCVec4(1, 1, 1, 1));
    mesh->SetColor(qCVec4(1, 0, 0, 0.5f));
    EXPECT_EQ(color->GetValue(), qCVec4(1, 0, 0, 0.5f));

    struct ScaleCase
    {
        f32 scale;
        bool raw;
        f32 expected;
    };
    // The settings' scale of 2 multiplies the given one, so 1.5 gives 3. The floor applies to the
    // product: 0 gives 0.001 and not 0.002, and a negative scale ends there too. SetRawScale skips
    // the floor and lets 0 through.
    for (const ScaleCase c : {ScaleCase{0.0f, false, 0.001f}, ScaleCase{1.5f, false, 3.0f},
                              ScaleCase{-1.0f, false, 0.001f}, ScaleCase{0.0f, true, 0.0f}})
    {
        if (c.raw)
            mesh->SetRawScale(c.scale);
        else
            mesh->SetScale(c.scale);
        EXPECT_EQ(mesh->GetScale(), qCVec3(c.expected, c.expected, c.expected)) << c.scale;
    }

    // TearDown releases this mesh a second time, so Release must tolerate repetition.
    mesh->Release();
    EXPECT_EQ(mesh->GetColorParam(), nullptr);
    EXPECT_TRUE(mesh->GetMaterialOverride().m_oPxParams.IsEmpty()) << "the colour leaves the override";
    EXPECT_EQ(mesh->GetGraphicObject(), nullptr);
    EXPECT_FALSE(mesh->m_oPlayer.m_oAnimaticSet.m_oNamedEventHandler.IsBound());
}

TEST_F(BasicAnimaticMeshTest, WithoutASkeletonNothingIsPosed)
{
    // A mesh without geometry still gets its colour parameter, but no drawable.
    Build(qCGeometryPtr());
    EXPECT_EQ(mesh->GetGraphicObject(), nullptr);
    EXPECT_NE(mesh->GetColorParam(), nullptr);
    mesh->Release();

    Build(MakeGeometry(false));
    ASSERT_NE(mesh->GetGraphicObject(), nullptr);
    EXPECT_FALSE(mesh->IsAnimated());
    EXPECT_EQ(mesh->GetGraphicObject()->GetTypeId(), qCGraphic3dObject::kTypeId);
    // Registering, playing and updating must be harmless without a skeleton; the pose simply stays
    // empty.
    mesh->RegisterExternalGroup(&m_oGroup);
    mesh->PlayGroup(&m_oGroup, qSAnimaticPlayParams(), 0.0f);
    mesh->Update(AnimStep(0.5f));
    mesh->ComputeWorldPose();
    EXPECT_TRUE(mesh->GetWorldPose().m_vMatrices.IsEmpty());
}

TEST_F(BasicAnimaticMeshTest, PlaysRegisteredGroupsAndForwardsTheirEvents)
{
    Build(MakeGeometry(true));
    mesh->RegisterExternalGroup(&m_oGroup);
    // The first registered group gets id -2, and -1 marks a group that is not registered, as the
    // end of this test shows.
    EXPECT_EQ(m_oGroup.m_iExternalId, -2);
    EXPECT_EQ(mesh->GetCurrentGroup(), nullptr);
    EXPECT_FALSE(mesh->IsPlayingGroup(&m_oGroup));

    // A group without alternates is not played.
    qCExternalAnimaticsGroup empty;
    mesh->RegisterExternalGroup(&empty);
    mesh->PlayGroup(&empty, qSAnimaticPlayParams(), 0.0f);
    EXPECT_EQ(mesh->m_oPlayer.GetCurrentGroupIndex(), -1);

    qSAnimaticPlayParams once;
    // Without looping the group has an end, which the IsGroupEnding checks below need.
    once.m_bLoop = false;
    mesh->PlayGroup(&m_oGroup, once, 0.0f);
    EXPECT_TRUE(mesh->IsPlayingGroup(&m_oGroup));
    EXPECT_FALSE(mesh->IsPlayingGroup(&empty));
    EXPECT_EQ(mesh->GetCurrentGroup(), &m_oGroup);
    // A quarter of the 1 s move of 2 units puts Tip at x = 0.5. Update advances the time, and
    // ComputeWorldPose then produces the matrices that TipX reads.
    mesh->Update(AnimStep(0.25f));
    mesh->ComputeWorldPose();
    EXPECT_FLOAT_EQ(TipX(), 0.5f);
    // 0.75 s are left at this point: a window of 0.5 s does not reach the end, while one of
    // exactly 0.75 s does, so the limit is inclusive.
    EXPECT_FALSE(mesh->IsGroupEnding(&m_oGroup, 0.5f));
    EXPECT_TRUE(mesh->IsGroupEnding(&m_oGroup, 0.75f));
    EXPECT_FALSE(mesh->IsGroupEnding(&empty, 1.0f)) << "not the current group";

    // The current speed goes to the node only.
    mesh->SetCurrentSpeed(2.0f);
    EXPECT_EQ(mesh->m_oPlayer.m_oBlender.m_oNode.m_oCurrentState.m_fSpeed, 2.0f);
    EXPECT_EQ(mesh->m_oPlayer.GetPlayParams().m_fSpeed, 1.0f);
    // At speed 2 the step of 0.25 s counts as 0.5 s, so the play time goes from 0.25 to 0.75 and x
    // to 1.5.
    mesh->Update(AnimStep(0.25f));
    mesh->ComputeWorldPose();
    EXPECT_FLOAT_EQ(TipX(), 1.5f);

    // Two callbacks that differ in the prefix they record. Both are added with the same context,
    // so a listener has to be identified by context and function together.
    struct CListener
    {
        static void Call(void* context, const qCGameNamedEvent& event)
        {
            static_cast<std::vector<std::string>*>(context)->push_back(event.GetName().CStr());
        }
        static void Other(void* context, const qCGameNamedEvent& event)
        {
            static_cast<std::vector<std::string>*>(context)->push_back(std::string("other:") + event.GetName().CStr());
        }
    };
    std::vector<std::string> heard;
    mesh->AddListener(&heard, &CListener::Call);
    mesh->AddListener(&heard, &CListener::Other);
    qCCinematic& timeline = m_oGroup.m_vpAlternates[0]->m_oCinematic;
    ASSERT_NE(timeline.m_pEventReceiver, nullptr);
    // The event enters through the timeline's receiver, as if the timeline had raised it, and the
    // mesh passes it to its listeners in the order they were added.
    timeline.m_pEventReceiver->OnNamedEvent(qCGameNamedEvent("STEP"_qs));
    EXPECT_EQ(heard, (std::vector<std::string>{"STEP", "other:STEP"}));
    mesh->RemoveListener(&heard, &CListener::Call);
    timeline.m_pEventReceiver->OnNamedEvent(qCGameNamedEvent("HOP"_qs));
    EXPECT_EQ(heard.back(), "other:HOP");
    // Two entries from STEP and one from HOP, as the removed callback hears nothing more.
    EXPECT_EQ(heard.size(), 3u);

    mesh->RemoveExternalGroup(&m_oGroup);
    EXPECT_EQ(m_oGroup.m_iExternalId, -1);
    // This group is a local variable and is gone before TearDown runs, so it must leave the player
    // here.
    mesh->RemoveExternalGroup(&empty);
}

TEST_F(BasicAnimaticMeshTest, AttachesUnderItsScenesRootAndDetaches)
{
    qCGameScene scene;
    settings.m_rGeometryRef.Set("Meshes"_qs, "Body.ogeo"_qs);
    settings.m_rGeometryRef.GetPointer() = MakeGeometry(true);
    mesh.reset(settings.CreateMesh());
    // The scene becomes owner and player context, and the second argument is kept as the context
    // data.
    mesh->Build(&scene, &settings);
    EXPECT_EQ(mesh->GetOwner(), &scene);
    EXPECT_EQ(mesh->m_oPlayer.m_oAnimaticSet.m_pContext, &scene);
    EXPECT_EQ(mesh->m_oPlayer.m_oAnimaticSet.m_pContextData, &settings);
    qCSceneGraph* graph = FindSceneGraph(&scene);
    ASSERT_NE(graph, nullptr);
    mesh->Attach();
    EXPECT_EQ(mesh->GetRootNode()->GetParent(), &graph->GetRoot());
    mesh->SetNodeEnabled(false);
    EXPECT_FALSE(mesh->IsNodeEnabled());
    mesh->Detach();
    EXPECT_EQ(mesh->GetRootNode()->GetParent(), nullptr);
    mesh->Release();
    EXPECT_EQ(mesh->m_oPlayer.m_oAnimaticSet.m_pContext, nullptr);
    // The scene is local and ends before TearDown, so the mesh is destroyed here while its scene
    // still exists. TearDown then finds no mesh and skips its release steps.
    mesh.reset();
}

TEST_F(BasicAnimaticMeshTest, TheNodeFlagIsOffOnlyWhenTheSwitchAndTheSettingAgree)
{
    Build(MakeGeometry(false));
    struct Case
    {
        bool global;
        bool setting;
        bool shown;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, true},
                         Case{true, true, false}})
    {
        // The switch is static and shared by all meshes, while the setting belongs to one; the
        // flag is cleared when both are true.
        qCBasicAnimaticMesh::SetGlobalHideSwitch(c.global);
        settings.m_bHideWhenSwitched = c.setting;
        mesh->ApplyNodeFlagFromSettings();
        EXPECT_EQ((mesh->GetMeshNode()->GetFlags() & qI3dGraphNode::Flag_RenderA) != 0, c.shown)
            << c.global << c.setting;
    }
    // Restores the switch, which would otherwise carry over into later tests in the same process.
    qCBasicAnimaticMesh::SetGlobalHideSwitch(false);
}
} // namespace
