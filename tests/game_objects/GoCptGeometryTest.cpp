// The geometry component: building its node and graphic object from the sample cube, overrides,
// the "UvSlide" step, old data and leaving the scene.
#include "game_objects/GoCptGeometry.h"

#include "game_objects/DebugDrawTestSupport.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "maths/OBox.h"
#include "meta/MetaTestSupport.h"
#include "render/ShaderParam.h"
#include "render/Mesh.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"
#include "render/Texture.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A game object with a freely writable position. Writing m_v3Position tells nobody, so a test that
// wants the change noticed calls NotifyLocalTransformChanged itself.
class CGeometryGo : public qCGameObject
{
public:
    CGeometryGo() { AddComponent(&m_oGeometry, "Geometry"_qs); }
    // The component is taken out while the owner is still whole; after this body the member is
    // destroyed first and the base class second.
    ~CGeometryGo() override { RemoveComponent(&m_oGeometry); }
    qCVec3 GetPosition() const override { return m_v3Position; }
    qCGoCptGeometry m_oGeometry;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
};

// Each test gets its own scene with one empty level. The fixture owns the game objects, the level
// merely lists them, and the scene outlives both because it is a member destroyed after TearDown.
class GeometryComponent : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // If the database cannot be opened, the test body is skipped but TearDown still runs.
        // m_vObjects is empty then, so m_pLevel is not touched while it is null.
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
    }
    void TearDown() override
    {
        for (CGeometryGo* object : m_vObjects)
        {
            // An object leaves the level before it is deleted, or the level would keep a dangling
            // pointer. Resources are unloaded after the objects, because their components refer to
            // meshes and materials.
            m_pLevel->m_oLevel.RemoveGameObject(object);
            delete object;
        }
        UnloadAllResources();
        CloseResourceDatabase();
    }
    // Position and mesh reference are set before the object joins the level. Joining enters the
    // scene, and the component builds its node right there from both values.
    CGeometryGo* AddCube(const qCVec3& position)
    {
        auto* object = new CGeometryGo;
        object->m_v3Position = position;
        object->m_oGeometry.m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
        m_pLevel->m_oLevel.AddGameObject(object);
        m_vObjects.push_back(object);
        return object;
    }

    qCGameScene m_oScene;
    qCLevelRecord* m_pLevel = nullptr;
    std::vector<CGeometryGo*> m_vObjects;
};

TEST_F(GeometryComponent, BuildsItsNodeAtTheOwnerAndRebuildsOnReentry)
{
    CGeometryGo* object = AddCube(qCVec3(3.0f, 0.0f, 0.0f));
    qCGoCptGeometry& geometry = object->m_oGeometry;
    ASSERT_NE(geometry.GetNode(), nullptr);
    ASSERT_NE(geometry.GetGraphicObject(), nullptr);
    EXPECT_EQ(geometry.GetNode()->GetParent(), &m_oScene.GetSceneGraph().GetRoot());
    EXPECT_EQ(geometry.GetNode()->GetTranslation(), qCVec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(geometry.GetGraphicObject()->GetOwner(), &geometry);
    // Building fills the reference list up to the number of materials of the geometry.
    EXPECT_EQ(geometry.GetMaterialReferenceCount(), geometry.GetMaterialCount());
    EXPECT_FALSE(geometry.GetGraphicObject()->m_bDecalTarget);
    geometry.SetGraphicFlag(true);
    EXPECT_TRUE(geometry.GetGraphicObject()->m_bDecalTarget);

    // A parameter makes the slot point at its override; slot 128 is ignored.
    geometry.SetMaterialFloatParam(0, qCHashId("u_gloss"_qs), 0.5f);
    EXPECT_EQ(geometry.GetGraphicObject()->m_apOverrides[0], &geometry.GetMaterialOverride(0));
    geometry.SetMaterialFloatParam(128, qCHashId("u_gloss"_qs), 0.5f);
    // A texture parameter holds its texture; set again, it takes the new one.
    qCTexturePtr first, second;
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, first);
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, second);
    ASSERT_TRUE(first && second);
    // The count is taken as a baseline instead of being assumed, since other holders may exist.
    // Setting the parameter adds one reference, and replacing its value with second gives that one
    // back.
    const i32 references = first->GetReferenceCount();
    geometry.SetMaterialTextureParam(1, qCHashId("u_detail"_qs), first);
    EXPECT_EQ(first->GetReferenceCount(), references + 1);
    geometry.SetMaterialTextureParam(1, qCHashId("u_detail"_qs), second);
    EXPECT_EQ(first->GetReferenceCount(), references);
    // The cast yields null both when the parameter is missing and when it is of another kind, so
    // one assertion covers both.
    auto* detail = dynamic_cast<qCTextureShaderParam*>(
        geometry.GetMaterialOverride(1).m_oPxParams.FindParam(qCHashId("u_detail"_qs)));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetValue().Get(), second.Get());
    EXPECT_EQ(geometry.GetGraphicObject()->m_apOverrides[1], &geometry.GetMaterialOverride(1));
    // Out of range like the float parameter above; the call must simply return.
    geometry.SetMaterialTextureParam(128, qCHashId("u_detail"_qs), first);

    // Following its owner, the node moves with every transform change the owner reports.
    geometry.SetFollowOwner(true);
    object->m_v3Position = qCVec3(0.0f, 4.0f, 0.0f);
    // Stands in for the report a moving owner would send. Once following is off, the same call
    // leaves the node at (0,4,0) although the owner has gone back to (3,0,0).
    object->NotifyLocalTransformChanged(7);
    EXPECT_EQ(geometry.GetNode()->GetTranslation(), qCVec3(0.0f, 4.0f, 0.0f));
    geometry.SetFollowOwner(false);
    object->m_v3Position = qCVec3(3.0f, 0.0f, 0.0f);
    object->NotifyLocalTransformChanged(7);
    EXPECT_EQ(geometry.GetNode()->GetTranslation(), qCVec3(0.0f, 4.0f, 0.0f));

    geometry.OnExitScene();
    EXPECT_EQ(geometry.GetNode(), nullptr);
    // The exit has to take the node out of the scene graph as well, not just forget the pointer.
    EXPECT_EQ(m_oScene.GetSceneGraph().GetRoot().GetChildren().GetCount(), 0u);
    geometry.OnEnterScene();
    ASSERT_NE(geometry.GetNode(), nullptr);
    // The old node stood at (0,4,0), so (3,0,0) shows that the new one took the owner's position
    // afresh.
    EXPECT_EQ(geometry.GetNode()->GetTranslation(), qCVec3(3.0f, 0.0f, 0.0f));
}

// The world box: the drawn object's local box under the node's world matrix, the node brought
// up to date first; nothing without a node.
TEST_F(GeometryComponent, TheWorldBoxIsTheLocalBoxWhereTheNodeStands)
{
    CGeometryGo* object = AddCube(qCVec3(5.0f, 0.0f, 0.0f));
    qCGoCptGeometry& geometry = object->m_oGeometry;
    ASSERT_NE(geometry.GetGraphicObject(), nullptr);
    // Scale changes the matrix and leaves the local box alone: the point at x = 1 lands on 1 * 2 +
    // 5 = 7, and the origin on 5.
    geometry.SetScale(qCVec3(2.0f, 2.0f, 2.0f));
    qCOBox3 box;
    ASSERT_TRUE(geometry.GetWorldBox(box));
    EXPECT_EQ(box.m_b3Box.m_v3Min, geometry.GetGraphicObject()->GetLocalBox().m_v3Min);
    EXPECT_EQ(box.m_b3Box.m_v3Max, geometry.GetGraphicObject()->GetLocalBox().m_v3Max);
    EXPECT_EQ(box.m_m4Transform.TransformPoint(qCVec3(0.0f, 0.0f, 0.0f)), qCVec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.m_m4Transform.TransformPoint(qCVec3(1.0f, 0.0f, 0.0f)), qCVec3(7.0f, 0.0f, 0.0f));

    geometry.OnExitScene();
    // Filled with recognisable values, to show that a refused call does not write to its argument.
    qCOBox3 untouched(qCMatrix4::Identity, qCBox3(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f));
    EXPECT_FALSE(geometry.GetWorldBox(untouched));
    EXPECT_EQ(untouched.m_b3Box.m_v3Min, qCVec3(1.0f, 2.0f, 3.0f));
    // Returns the component to the scene, the state in which TearDown removes its object from the
    // level.
    geometry.OnEnterScene();
}

TEST_F(GeometryComponent, UvSlideRunsFromTheSceneStep)
{
    // With the slide speed left at its default the component stays out of the step and costs
    // nothing there.
    CGeometryGo* still = AddCube(qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(still->m_oGeometry.IsInUvSlideStep());

    auto* sliding = new CGeometryGo;
    sliding->m_oGeometry.m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    // The speed has to be set before the object joins the level, because entering the scene
    // decides whether the component takes part in the step.
    sliding->m_oGeometry.m_v2UvSlideSpeed = qCVec2(0.5f, 0.0f);
    m_pLevel->m_oLevel.AddGameObject(sliding);
    // Not made by AddCube, so it is handed to the fixture for deletion here.
    m_vObjects.push_back(sliding);
    ASSERT_TRUE(sliding->m_oGeometry.IsInUvSlideStep());
    EXPECT_NE(m_oScene.GetScaledSteps().FindStep(qCGoCptGeometry::kUvSlidePriority, qCGoCptGeometry::kTypeId),
              nullptr);
    // The two times differ widely to show which one counts: 0.5 * 10 gives the expected 5, where
    // 0.1 would give 0.05. The offset is not wrapped into the range 0 to 1.
    m_oScene.GetScaledSteps().Update(qSTime{0.1f, 10.0f});
    ASSERT_NE(sliding->m_oGeometry.GetUvSlideParam(), nullptr);
    EXPECT_EQ(sliding->m_oGeometry.GetUvSlideParam()->GetValue(), qCVec2(5.0f, 0.0f));
    // Sliding works through a material override, so slot 0 must point at the component's own one.
    EXPECT_EQ(sliding->m_oGeometry.GetGraphicObject()->m_apOverrides[0], &sliding->m_oGeometry.GetMaterialOverride(0));
}

// Records the boxes drawn with their frames.
class CGeometryBoxRecorder : public qCImRenderer
{
public:
    struct SBox
    {
        qCVec3 m_v3Min, m_v3Max;
        qCMatrix4 m_mFrame;
    };
    // Copies the corners and the frame, because the references are not known to live beyond the
    // call.
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4& m, const qSImDrawParams&) override
    {
        m_vBoxes.push_back({min, max, m});
    }
    std::vector<SBox> m_vBoxes;
};

TEST_F(GeometryComponent, DebugDrawShowsEachMeshBoxWhenAskedUnderTheWireframeFlag)
{
    CGeometryGo* object = AddCube(qCVec3(3.0f, 0.0f, 0.0f));
    qCGoCptGeometry& geometry = object->m_oGeometry;
    ASSERT_NE(geometry.GetNode(), nullptr);
    // One pass of the scene graph comes before the drawing, which takes its frame from the node.
    m_oScene.GetSceneGraph().Execute(qSTime());
    const qCGeometry* cube = geometry.m_oGeometry.Get();
    ASSERT_NE(cube, nullptr);
    // With no meshes the third case would also expect 0 boxes and could not be told from the first
    // two.
    ASSERT_GT(cube->GetMeshCount(), 0u);

    struct SCase
    {
        bool m_bFlag, m_bRequest;
        size_t m_uBoxes;
    };
    // Flag and request are both needed: either one alone draws nothing, and together they give one
    // box per mesh.
    for (const SCase& c : {SCase{true, false, 0}, SCase{false, true, 0}, SCase{true, true, cube->GetMeshCount()}})
    {
        CDebugDrawFlagScope flag(0x0FC31340u, c.m_bFlag);
        qSGoDebugDrawParams params;
        params.m_abRequests[1] = c.m_bRequest;
        CGeometryBoxRecorder recorder;
        geometry.DebugDraw(&recorder, params);
        // Ends the test on a mismatch, which keeps the index into m_vMeshes below within the mesh
        // count.
        ASSERT_EQ(recorder.m_vBoxes.size(), c.m_uBoxes) << c.m_bFlag << c.m_bRequest;
        for (size_t i = 0; i < recorder.m_vBoxes.size(); ++i)
        {
            const qCBox3& box = cube->m_vMeshes[u32(i)]->m_pMeshBuffer->m_oBounds;
            // The corners are those of the mesh buffer, unmoved; the owner's position appears in
            // the frame alone.
            EXPECT_EQ(recorder.m_vBoxes[i].m_v3Min, box.m_v3Min);
            EXPECT_EQ(recorder.m_vBoxes[i].m_v3Max, box.m_v3Max);
            EXPECT_EQ(recorder.m_vBoxes[i].m_mFrame.GetTranslation(), qCVec3(3.0f, 0.0f, 0.0f));
        }
    }
    // Without its node nothing is drawn.
    geometry.OnExitScene();
    CDebugDrawFlagScope flag(0x0FC31340u, true);
    qSGoDebugDrawParams params;
    params.m_abRequests[0] = true;
    CGeometryBoxRecorder recorder;
    geometry.DebugDraw(&recorder, params);
    EXPECT_TRUE(recorder.m_vBoxes.empty());
    geometry.OnEnterScene();
}

TEST_F(GeometryComponent, OldDataAndShortReferenceVectors)
{
    qCGoCptGeometry written;
    written.m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    // Asking for index 4 grows the list to hold it, and writing index 0 afterwards does not shrink
    // it. Saving trims the list of the written object itself, so its count is down to 1 after the
    // save.
    written.GetMaterialReferenceForWrite(4); // trailing empty references are not written
    written.GetMaterialReferenceForWrite(0).Set("Materials"_qs, "Lit.mat.ot"_qs);
    CRecords current;
    CRecordingSaver saver(current);
    ASSERT_TRUE(saver.SerializeRoot(&written, "Root"));
    EXPECT_EQ(written.GetMaterialReferenceCount(), 1u);
    qCGoCptGeometry read;
    {
        CRecordingLoader loader(current);
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    }
    EXPECT_EQ(read.GetMaterialReferenceCount(), 1u);
    EXPECT_EQ(read.GetMaterialReference(0).GetName(), "Lit.mat.ot"_qs);
    // Reading beyond the end gives an empty reference instead of failing.
    EXPECT_TRUE(read.GetMaterialReference(7).IsEmpty());

    // Version 5 after the component part: one scale for all axes, a dropped pointer and text, and
    // the first material reference of the old form.
    CRecords old;
    // Reuses what the saver wrote for the base classes and stops at the mesh folder, where the
    // component's own data begins. Only that part needs the old layout.
    for (const CRecord& record : current)
    {
        if (record.m_cKind == 'S' && record.m_sText == "Meshes")
            break;
        old.push_back(record);
    }
    auto f = [](f32 value) {
        CRecord r;
        r.m_cKind = 'F';
        r.m_fValue = value;
        return r;
    };
    CRecord version;
    version.m_cKind = 'I';
    version.m_iValue = 2;
    // The loader takes records one after another, so order and kind must match the old layout
    // exactly. The single 2.0 becomes the scale of all three axes, and the text "legacy" must not
    // turn up in the material reference.
    for (const CRecord& r : {MakeRecordS("Meshes"), MakeRecordS("Cube.ogeo"), f(2.0f), MakeRecordU('B', 1),
                             MakeRecordU('B', 1), MakeRecordU('B', 0), MakeRecordS(""), f(0.0f), f(0.0f), version,
                             MakeRecordS(""), MakeRecordS("legacy"), MakeRecordS("Materials"),
                             MakeRecordS("Lit.mat.ot")})
        old.push_back(r);
    qCGoCptGeometry fromOld;
    CRecordingLoader loader(old);
    // Only this class is marked old; the base class records copied above are still read in their
    // current form.
    loader.m_FileVersions[qCGoCptGeometry::kTypeId] = {1, 5};
    ASSERT_TRUE(loader.SerializeRoot(&fromOld, "Root"));
    EXPECT_EQ(fromOld.m_v3Scale, qCVec3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(fromOld.GetMaterialReferenceCount(), 1u);
    EXPECT_EQ(fromOld.GetMaterialReference(0).GetName(), "Lit.mat.ot"_qs);

    CGeometryGo holder;
    qCTString<qChar> label;
    holder.m_oGeometry.m_oGeometry.Set("Meshes"_qs, "Trees\\Tree.fbx"_qs);
    holder.m_oGeometry.GetClassLabel(label);
    // The label comes from the mesh file and not from the component's name "Geometry": the folder
    // and the ending fall away, leaving "Tree".
    EXPECT_EQ(label, "Tree"_qs);
    holder.m_oGeometry.m_oGeometry.Set("Meshes"_qs, "Rocks\\Rock.fbx.FBX.fbx"_qs);
    holder.m_oGeometry.GetClassLabel(label);
    // Removing ".fbx" from "Rock.fbx.FBX.fbx" at both places leaves "Rock.FBX".
    EXPECT_EQ(label, "Rock.FBX"_qs) << "every \".fbx\" goes, only in lower case";
}
} // namespace
