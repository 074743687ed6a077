// Decals: what the projection keeps of the target triangles, the flat quad, the lift, the stored
// versions with the cooked mesh, and the saved visibility.
#include "world/DecalGo.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GoDebugDrawParams.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/DebugDrawFlags.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/ShaderParam.h"
#include "render/Texture.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/Library.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Declared ahead because the fixture's template calls it before its definition. The default height
// can be given just once, and it is given here.
void PlaceAbove(qCDecalGo& decal, f32 height = 1.0f);

// A root node holding one graphic object whose mesh the test fills.
class DecalTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Builds the chain the projection walks: node, graphic object, geometry, mesh, buffer. The
    // mesh starts without the test's triangles; AddSquare adds them later.
    void SetUp() override
    {
        RegisterLibraries();
        const u32 flags = 1;
        qCMeshPtr mesh;
        GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pBuffer);
        GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, mesh);
        GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pGeometry);
        ASSERT_TRUE(m_pBuffer && mesh && m_pGeometry);
        mesh->m_pMeshBuffer = m_pBuffer;
        m_pGeometry->AddMesh(mesh);
        m_pObject = new qCGraphic3dObject;
        m_pObject->SetGeometry(m_pGeometry);
        m_oRoot.Attach3dObject(m_pObject);
    }
    // Undoes SetUp from the outside in: the object lets go of its geometry and leaves the node
    // before it is deleted, and the fixture's own handles are released before the resources are
    // unloaded.
    void TearDown() override
    {
        m_pObject->ClearGeometry();
        m_oRoot.Detach3dObject(m_pObject);
        delete m_pObject;
        m_pGeometry.Release();
        m_pBuffer.Release();
        UnloadAllResources();
    }
    // The mesh that Project reads through the root. Tests change it directly between projections,
    // with no rebuild of the objects around it.
    qSTriangleMesh& Target() { return *m_pBuffer->m_oMeshSet.GetFirstMesh(); }
    // An upward square of side 2 * half at height y, centred on (cx, cz): two triangles.
    void AddSquare(f32 cx, f32 cz, f32 half, f32 y)
    {
        qSTriangleMesh& m = Target();
        // Several squares share one mesh, so the indices are offset by the vertices already there:
        // the second square's triangles are 4, 5, 6 and 6, 7, 4. The count has to be taken before
        // the new vertices are added.
        const u32 base = m.GetNbVertices();
        qSVertex* v = m.AddVertices(4);
        const f32 xs[4] = {-half, -half, half, half}, zs[4] = {-half, half, half, -half};
        for (u32 i = 0; i < 4; ++i)
        {
            v[i].m_v3Position = qCVec3(cx + xs[i], y, cz + zs[i]);
            v[i].m_v3Normal = qCVec3(0.0f, 1.0f, 0.0f);
            v[i].m_cColor = qCColor(0.5f, 0.25f, 1.0f, 1.0f);
        }
        qSTriangle* t = m.AddTriangles(2);
        // This order winds the triangles so that their geometric normal is +Y, in agreement with
        // the stored normals.
        const u32 order[6] = {0, 1, 2, 2, 3, 0};
        for (u32 i = 0; i < 6; ++i)
            t[i / 3].m_auIndex[i % 3] = base + order[i];
    }

    // A level whose decal "Mark" lies on a 10 x 10 floor of a scene while write runs, the decal
    // class registered at minor: cooked, it stores what it projected.
    template <class Write>
    void WriteWithProjectedDecal(u16 minor, Write write)
    {
        // A floor is added on each call, so callers that run this more than once clear the mesh in
        // between.
        AddSquare(0.0f, 0.0f, 5.0f, 0.0f);
        qCGameScene scene;
        ASSERT_TRUE(scene.InstallScenePartitions());
        qCGameLevel level;
        auto* placed = new qCDecalGo;
        placed->SetName("Mark"_qs);
        PlaceAbove(*placed);
        level.AddGameObject(placed);
        scene.AddLevel(&level, true);
        scene.GetSceneGraph().GetRoot().AddChild(&m_oRoot);
        // The floor joined the scene graph after the level did, so the decal is told of the change
        // and rebuilt before its triangles are counted.
        placed->OnSceneChanged();
        placed->Rebuild();
        ASSERT_EQ(placed->GetMeshBuffer()->GetTriangleCount(), 2u);
        auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCDecalGo::GetStaticMetaClass()));
        // The meta class is shared by the whole process, so its version has to be put back after
        // the write. A failed ASSERT inside the callback leaves only the callback, and the restore
        // below still runs.
        const qSClassVersion saved = meta->GetVersion();
        meta->SetVersion(saved.m_u16Major, minor);
        write(level);
        meta->SetVersion(saved.m_u16Major, saved.m_u16Minor);
        // The node belongs to the fixture and the scene is local: it is detached before the scene
        // is destroyed. The level leaves too, since it is destroyed before the scene.
        m_oRoot.RemoveFromParent();
        scene.RemoveLevel(&level);
    }

    qCBasic3dGraphNode m_oRoot;
    qCMeshBufferPtr m_pBuffer;
    qCGeometryPtr m_pGeometry;
    qCGraphic3dObject* m_pObject = nullptr;
};

// A decal 1 above the origin looking down (the default rotation), 2 x 2.
void PlaceAbove(qCDecalGo& decal, f32 height)
{
    decal.SetPosition(qCVec3(0.0f, height, 0.0f));
    // From the default height of 1, a depth of 3 reaches down to y = -2. Floors at 0 and 0.5 lie
    // inside the box, one at -10 far below it.
    decal.m_fDepth = 3.0f;
}

// A flat target covering the whole rectangle gives a shared quad of four vertices instead of
// separate triangles, and its corners carry the texture window.
TEST_F(DecalTest, AFlatFloorBecomesOneLiftedQuad)
{
    AddSquare(0.0f, 0.0f, 5.0f, 0.0f);
    qCDecalGo decal;
    PlaceAbove(decal);
    decal.m_cColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    qSTriangleMesh out;
    ASSERT_TRUE(decal.Project(out, &m_oRoot));
    ASSERT_EQ(out.GetNbVertices(), 4u);
    ASSERT_EQ(out.GetNbTriangles(), 2u);
    // Start values far outside the scene, so that the first vertex replaces both ends of each
    // range.
    f32 minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const qSVertex& v : out.m_vVertices)
    {
        EXPECT_NEAR(v.m_v3Position.m_fY, 0.05f, 1e-5f) << "lifted by the surface offset";
        EXPECT_NEAR(v.m_v3Normal.m_fY, 1.0f, 1e-5f);
        EXPECT_EQ(v.m_cColor, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
        minX = std::min(minX, v.m_v3Position.m_fX);
        maxX = std::max(maxX, v.m_v3Position.m_fX);
        minZ = std::min(minZ, v.m_v3Position.m_fZ);
        maxZ = std::max(maxZ, v.m_v3Position.m_fZ);
    }
    EXPECT_NEAR(maxX - minX, 2.0f, 1e-5f);
    EXPECT_NEAR(maxZ - minZ, 2.0f, 1e-5f);
    // Vertices 0 and 2 are opposite corners of the quad, so these two checks pin the whole uv
    // range.
    EXPECT_EQ(out.m_vVertices[0].m_v2TexCoord, qCVec2(0.0f, 0.0f));
    EXPECT_EQ(out.m_vVertices[2].m_v2TexCoord, qCVec2(1.0f, 1.0f));

    // A texture window of half the size shrinks the rectangle and the uv range with it.
    decal.m_v2UvSize = qCVec2(0.5f, 0.5f);
    // A window of 0.5 around (0.25, 0.75) covers u from 0 to 0.5 and v from 0.5 to 1. The 2 x 2
    // rectangle shrinks by the same factor to 1 x 1.
    decal.m_v2UvCenter = qCVec2(0.25f, 0.75f);
    ASSERT_TRUE(decal.Project(out, &m_oRoot));
    // The output mesh is reused: Project has to replace its content, or there would be eight
    // vertices here.
    ASSERT_EQ(out.GetNbVertices(), 4u);
    EXPECT_NEAR(std::fabs(out.m_vVertices[2].m_v3Position.m_fX - out.m_vVertices[0].m_v3Position.m_fX), 1.0f, 1e-5f);
    EXPECT_EQ(out.m_vVertices[0].m_v2TexCoord, qCVec2(0.0f, 0.5f));
    EXPECT_EQ(out.m_vVertices[2].m_v2TexCoord, qCVec2(0.5f, 1.0f));
}

TEST_F(DecalTest, ClippingKeepsFacingTrianglesInTheBox)
{
    // A step: the left half at 0, the right half at 0.5; the clipped triangles stay.
    AddSquare(-1.5f, 0.0f, 2.0f, 0.0f);
    // The squares span x from -3.5 to 0.5 and from -0.5 to 3.5, so both reach into the decal's
    // range of -1 to 1. Where they overlap, the upper one does not hide the lower.
    AddSquare(1.5f, 0.0f, 2.0f, 0.5f);
    // Far away in X and below the depth: never kept.
    AddSquare(50.0f, 0.0f, 1.0f, 0.0f);
    AddSquare(0.0f, 0.0f, 1.0f, -10.0f);
    qCDecalGo decal;
    PlaceAbove(decal);
    qSTriangleMesh out;
    ASSERT_TRUE(decal.Project(out, &m_oRoot));
    EXPECT_EQ(out.GetNbTriangles(), 4u) << "both step halves' two triangles";
    // Three vertices per kept triangle: unlike the flat quad, this path shares none between
    // triangles.
    EXPECT_EQ(out.GetNbVertices(), 12u);
    ASSERT_NE(out.FindVertexLayer(kVertexLayerTangent), nullptr);
    for (const qSVertex& v : out.m_vVertices)
        EXPECT_TRUE(std::fabs(v.m_v3Position.m_fY - 0.05f) < 1e-5f || std::fabs(v.m_v3Position.m_fY - 0.55f) < 1e-5f);

    // Facing along the projection (normals down) is not kept; with the target's colour the
    // source's colour alone, and no flattening.
    for (qSVertex& v : Target().m_vVertices)
        if (v.m_v3Position.m_fY > 0.4f)
            v.m_v3Normal = qCVec3(0.0f, -1.0f, 0.0f);
    // Only the stored normals of the raised half were turned, not its winding. That half drops out
    // all the same, so facing is judged by the vertex normals.
    decal.m_bUseTargetColor = true;
    ASSERT_TRUE(decal.Project(out, &m_oRoot));
    EXPECT_EQ(out.GetNbTriangles(), 2u);
    // This is the colour AddSquare wrote; the decal's own colour does not tint it.
    EXPECT_EQ(out.m_vVertices[0].m_cColor, qCColor(0.5f, 0.25f, 1.0f, 1.0f));

    // Objects that refuse decals are skipped.
    m_pObject->m_bDecalTarget = false;
    // True means that the projection ran, not that it kept something: with no willing target the
    // result is an empty mesh. Settings below the limits, in the next test, return false instead.
    ASSERT_TRUE(decal.Project(out, &m_oRoot));
    EXPECT_EQ(out.GetNbTriangles(), 0u);
}

TEST_F(DecalTest, NothingIsProjectedBelowTheLimits)
{
    AddSquare(0.0f, 0.0f, 5.0f, 0.0f);
    // One setting per rejected row is out of range while the others would project. The last row,
    // 0.02, passes where 0.005 fails, so the limit on the size lies between them.
    struct SCase
    {
        f32 m_fSize, m_fAspect, m_fDepth;
        bool m_bProjects;
    };
    // The NAN row matters because a comparison with it is false: a check written as "depth <= 0"
    // would let it through.
    for (const SCase& c : {SCase{0.005f, 1.0f, 3.0f, false}, SCase{1.0f, 0.005f, 3.0f, false},
                           SCase{1.0f, 1.0f, 0.0f, false}, SCase{1.0f, 1.0f, NAN, false}, SCase{0.02f, 1.0f, 3.0f, true}})
    {
        qCDecalGo decal;
        PlaceAbove(decal);
        decal.m_fSize = c.m_fSize;
        decal.m_fAspect = c.m_fAspect;
        decal.m_fDepth = c.m_fDepth;
        qSTriangleMesh out;
        EXPECT_EQ(decal.Project(out, &m_oRoot), c.m_bProjects) << c.m_fSize << " " << c.m_fAspect << " " << c.m_fDepth;
        // The floor lies under the decal in these cases, so the return value and the presence of
        // triangles must agree.
        EXPECT_EQ(out.GetNbTriangles() > 0, c.m_bProjects);
    }
    // Forced, a quad even off the surface.
    qCDecalGo forced;
    PlaceAbove(forced);
    // The floor ends at x = 5, so at x = 100 there is no surface to find, and the quad comes from
    // the force flag alone.
    forced.SetPosition(qCVec3(100.0f, 1.0f, 0.0f));
    forced.m_bForceQuad = true;
    qSTriangleMesh out;
    ASSERT_TRUE(forced.Project(out, &m_oRoot));
    EXPECT_EQ(out.GetNbVertices(), 4u);
}

TEST_F(DecalTest, StoredVersionsCarryTheCookedMesh)
{
    // The round trip covers the decal's own settings along with the inherited name and position.
    ExpectByteIdenticalRoundTrips<qCDecalGo>([](qCDecalGo& d) {
        d.SetName("Mark"_qs);
        d.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
        d.m_oTexture.Set("Textures"_qs, "Decals\\Mark.png"_qs);
        d.m_fAspect = 0.5f;
        d.m_bForceQuad = true;
        d.m_v2UvCenter = qCVec2(0.25f, 0.25f);
        d.m_sText = "note"_qs;
    });
    qCDecalGo decal;
    decal.m_oTexture.Set("Textures"_qs, "Decals\\Mark.png"_qs);
    qCTString<qChar> label;
    // The label is the texture's file name without its folder: "Decals\\Mark.png" becomes
    // "Mark.png".
    decal.GetClassLabel(label);
    EXPECT_EQ(std::string(label.GetData()), "Mark.png");

    // Cooked: the projection travels with the level and is used once without projecting.
    qSTriangleMesh quad;
    AddSquare(0.0f, 0.0f, 5.0f, 0.0f);
    PlaceAbove(decal);
    // Given a root by hand, the decal does project here. The save below has no such root, so the
    // missing mesh there is due to the scene and not to the decal's settings.
    ASSERT_TRUE(decal.Project(quad, &m_oRoot));
    qCMemoryBinaryStream stream;
    qCBinarySaver saver;
    // Set before the stream is opened, so the whole save runs as cooked.
    saver.SetCooked(true);
    // Out of a scene the decal projects at saving; with no scene it has nothing to project on.
    ASSERT_TRUE(saver.Open(stream) && saver.SerializeRoot(&decal, "Object"));
    const std::string cooked(reinterpret_cast<const char*>(stream.m_Buffer.GetData()), stream.m_Buffer.GetCount());
    qCDecalGo read;
    ASSERT_TRUE(LoadFromBinary(read, cooked));
    EXPECT_FALSE(read.IsMeshFromFile()) << "nothing to project on out of a scene: nothing stored";

    // In a scene the projected mesh is stored, read back and shown once without projecting.
    qCGameScene scene;
    ASSERT_TRUE(scene.InstallScenePartitions());
    qCGameLevel level;
    auto* placed = new qCDecalGo;
    PlaceAbove(*placed);
    level.AddGameObject(placed);
    scene.AddLevel(&level, true);
    scene.GetSceneGraph().GetRoot().AddChild(&m_oRoot);
    placed->OnSceneChanged();
    placed->Rebuild();
    ASSERT_EQ(placed->GetMeshBuffer()->GetTriangleCount(), 2u) << "the floor's quad";
    // Its own material draws in the main group's forward transparent pass, blended.
    ASSERT_NE(placed->GetMaterial(), nullptr);
    ASSERT_EQ(placed->GetMaterial()->m_vPasses.GetCount(), 1u);
    EXPECT_EQ(u32(placed->GetMaterial()->m_vPasses[0].m_iPassId), 0x140CD514u);
    EXPECT_EQ(u32(placed->GetMaterial()->m_vPasses[0].m_iValue), 0x140BEF78u);
    EXPECT_EQ(placed->GetMaterial()->m_eTransparency, u32(MaterialTransparency_Blend));
    qCMemoryBinaryStream sceneStream;
    qCBinarySaver sceneSaver;
    sceneSaver.SetCooked(true);
    // Saved while the decal is still in the scene and its projection still exists; the floor and
    // the level are taken out afterwards.
    ASSERT_TRUE(sceneSaver.Open(sceneStream) && sceneSaver.SerializeRoot(placed, "Object"));
    m_oRoot.RemoveFromParent();
    scene.RemoveLevel(&level);
    const std::string withMesh(reinterpret_cast<const char*>(sceneStream.m_Buffer.GetData()),
                               sceneStream.m_Buffer.GetCount());
    // The same object read a file without a mesh above, so the flag turning true comes from this
    // file.
    ASSERT_TRUE(LoadFromBinary(read, withMesh));
    EXPECT_TRUE(read.IsMeshFromFile());
    EXPECT_EQ(read.GetStoredMesh().GetNbTriangles(), 2u);
    EXPECT_EQ(read.GetStoredMesh().GetNbVertices(), 4u);
    qCDecalGo plain;
    ASSERT_TRUE(LoadFromBinary(plain, SaveAsBinary(decal)));
    EXPECT_FALSE(plain.IsMeshFromFile()) << "plain files carry no mesh";
    decal.m_bDynamic = true;
    qCMemoryBinaryStream dynamicStream;
    qCBinarySaver dynamicSaver;
    dynamicSaver.SetCooked(true);
    ASSERT_TRUE(dynamicSaver.Open(dynamicStream) && dynamicSaver.SerializeRoot(&decal, "Object"));
    qCDecalGo dynamicRead;
    ASSERT_TRUE(LoadFromBinary(dynamicRead,
                               std::string(reinterpret_cast<const char*>(dynamicStream.m_Buffer.GetData()),
                                           dynamicStream.m_Buffer.GetCount())));
    EXPECT_FALSE(dynamicRead.IsMeshFromFile()) << "dynamic decals project at load";

    // A damaged stored mesh fails the read.
    std::string damaged = withMesh;
    // With its last 30 bytes gone the data ends too soon. The read must report that instead of
    // keeping a partial mesh.
    damaged.resize(damaged.size() - 30);
    qCDecalGo broken;
    EXPECT_FALSE(LoadFromBinary(broken, damaged));

    EXPECT_EQ(std::string(qCDecalGo::GetStaticMetaClass()->GetLabel().GetData()), "Texture decal");
    EXPECT_EQ(GetClassCategory(qCDecalGo::GetStaticMetaClass()).GetName(), "Render"_qs);
    EXPECT_TRUE(qCDecalGo::GetStaticMetaClass()->HasFlags(0x4u)) << "it exposes script methods";
}

// An instance's transform gives the same clip as the mesh moved beforehand, for a turned uniform
// scale (the folded fast path) and a stretched one.
TEST_F(DecalTest, TransformedInstancesClipAsTheMovedMesh)
{
    AddSquare(-1.5f, 0.0f, 2.0f, 0.0f);
    AddSquare(1.5f, 0.0f, 2.0f, 0.5f);
    AddSquare(0.0f, 0.0f, 1.0f, -10.0f);
    qCDecalGo decal;
    // The box reaches from y = 2 to y = -3. Scaled and lowered by 0.5, the step lies at -0.5 and
    // 0.25 for the uniform scale and at -0.5 and 0.5 for the stretched one, while the low square
    // stays far outside.
    PlaceAbove(decal, 2.0f);
    decal.m_fDepth = 5.0f;
    decal.m_bUseTargetColor = true;
    // Half angles of 0.3 make a turn of 0.6 radians about y, so the triangles are no longer
    // aligned with the decal's edges.
    const qCQuaternion turn(0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f));
    const qCVec3 scales[2] = {qCVec3(1.5f, 1.5f, 1.5f), qCVec3(0.5f, 2.0f, 1.0f)};
    for (const qCVec3& scale : scales)
    {
        SCOPED_TRACE(scale.m_fY);
        qCMatrix4 transform = qCMatrix4::Identity;
        transform.SetRotationScale(turn, scale);
        transform.SetTranslation(qCVec3(0.25f, -0.5f, 0.1f));
        qSTriangleMesh moved;
        // Moves a copy: the target itself has to stay in place for the clip that applies the
        // transform.
        moved.CopyFrom(Target());
        for (qSVertex& v : moved.m_vVertices)
        {
            v.m_v3Position = transform.TransformPoint(v.m_v3Position);
            // The normals point along y, the axis of the turn, so neither the turn nor the uneven
            // scale tilts them.
            v.m_v3Normal = transform.TransformDirection(v.m_v3Normal);
        }
        qSTriangleMesh direct, plain;
        decal.ClipMesh(Target(), transform, direct);
        decal.ClipMesh(moved, qCMatrix4::Identity, plain);
        // Two empty results would compare equal and prove nothing.
        ASSERT_GT(plain.GetNbTriangles(), 0u);
        ASSERT_EQ(direct.GetNbTriangles(), plain.GetNbTriangles());
        // Vertices are compared by index, so both paths must also emit them in the same order.
        for (u32 i = 0; i < plain.GetNbVertices(); ++i)
        {
            const qSVertex &a = direct.m_vVertices[i], &b = plain.m_vVertices[i];
            const qCVec3 dp = a.m_v3Position - b.m_v3Position, dn = a.m_v3Normal - b.m_v3Normal;
            // The squared distance is compared, so 1e-8 stands for a distance of 1e-4, the same as
            // the bound on the texture coordinates.
            EXPECT_NEAR(dp.Dot(dp), 0.0f, 1e-8f) << i;
            EXPECT_NEAR(dn.Dot(dn), 0.0f, 1e-8f) << i;
            EXPECT_NEAR((a.m_v2TexCoord - b.m_v2TexCoord).GetLength(), 0.0f, 1e-4f) << i;
        }
    }
}

// A cooked level keeps the projected mesh from 1.7 on and shows it at load; older layouts store none.
TEST_F(DecalTest, CookedLevelsCarryTheProjectedMeshFromTheLayoutThatStoresIt)
{
    // Runs through the stored layouts from 1.0 to the current one, with the same level written
    // each time.
    for (u16 minor = 0; minor <= qCDecalGo::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        qCMemoryBinaryStream stream;
        WriteWithProjectedDecal(minor, [&](qCGameLevel& level) {
            ASSERT_TRUE(WriteLevelBinaryStream(&level, stream, true, nullptr, nullptr));
        });
        // Empties the floor for two reasons: the decal read below cannot get its triangles by
        // projecting, and the next round adds its own square to a clean mesh.
        m_pBuffer->m_oMeshSet.GetFirstMesh()->Clear();
        qCGameLevel read;
        ASSERT_TRUE(ReadLevelBinaryStream(&read, stream, nullptr, nullptr));
        const auto* decal = dynamic_cast<qCDecalGo*>(read.FindGo("Mark"_qs));
        ASSERT_NE(decal, nullptr);
        // Before 1.7 the level still loads; the decal just arrives without a stored mesh.
        EXPECT_EQ(decal->IsMeshFromFile(), minor >= 7);
        if (minor >= 7)
        {
            EXPECT_EQ(decal->GetStoredMesh().GetNbTriangles(), 2u);
        }
    }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get World_Build_Cooked_Decal_Mesh (current layout) and _1_<minor> for every older layout
// that stores the mesh.
TEST_F(DecalTest, DISABLED_WriteCookedMeshSeeds)
{
    const char* env = std::getenv("Q_SEED_DIR");
    ASSERT_NE(env, nullptr);
    const std::string dir(env);
    // Starts at the first layout that stores the mesh. The current one gets the plain name and
    // older ones a suffix, such as "_1_7" while the current minor is higher.
    for (u16 minor = 7; minor <= qCDecalGo::kVersionMinor; ++minor)
    {
        const std::string name = "World_Build_Cooked_Decal_Mesh" +
                                 (minor == qCDecalGo::kVersionMinor ? std::string() : "_1_" + std::to_string(minor));
        WriteWithProjectedDecal(minor, [&](qCGameLevel& level) {
            // The same level goes out as text and as binary under one name, so both corpora hold
            // the same case. The identifier and links are written as constructed.
            qCGameLevelIdentifier identifier;
            qCGameLevelLinks links;
            ASSERT_TRUE(WriteLevelTextFile(&level, (dir + "/LevelTextFuzz/" + name).c_str(), true, &identifier, &links));
            ASSERT_TRUE(
                WriteLevelBinaryFile(&level, (dir + "/LevelBinaryFuzz/" + name).c_str(), true, &identifier, &links));
        });
        // The next round adds its floor again and expects exactly two triangles from it.
        m_pBuffer->m_oMeshSet.GetFirstMesh()->Clear();
    }
}

TEST_F(DecalTest, VisibilityIsSavedAndRestored)
{
    qCDecalGo decal;
    // The state is created through the class the decal itself names, as a caller without knowledge
    // of decals would do it. The test owns the instance.
    std::unique_ptr<qCDecalGoState> state(
        static_cast<qCDecalGoState*>(decal.GetSaveStateClass()->CreateInstance()));
    ASSERT_NE(state, nullptr);
    decal.Sc_HideDecal();
    decal.SaveState(state.get());
    EXPECT_FALSE(state->m_bVisible);
    // Shown again between saving and loading, so that the hidden result can come only from
    // LoadState.
    decal.Sc_ShowDecal();
    EXPECT_TRUE(decal.Sc_IsDecalVisible());
    decal.LoadState(state.get());
    EXPECT_FALSE(decal.Sc_IsDecalVisible());
    // Copying a state must carry the flag along, not reset it to visible.
    qCDecalGoState copy(*state);
    EXPECT_FALSE(copy.m_bVisible);
}
} // namespace

namespace
{
// Finds a decal method by name and casts it to the exact signature M. The result is null both when
// the name is missing and when the constness, arguments or return type differ, so a caller's null
// check covers both.
template <class M>
const M* DecalMethod(const char* name)
{
    const auto* method = static_cast<const qIMetaMethod*>(qCDecalGo::GetStaticMetaClass()->FindMemberByName(
        EMetaMemberList::Methods, qCTStringRef<qChar>(name), false));
    return dynamic_cast<const M*>(method);
}

// The generic visibility methods reach the game object's members, the decal's own methods the
// decal's; each set shows and hides the decal through reflection.
TEST_F(DecalTest, GenericAndDecalVisibilityMethodsReachTheirOwnMembers)
{
    using Query = qCTMetaMethod<const qCDecalGo, bool>;
    using OwnQuery = qCTMetaMethod<qCDecalGo, bool>;
    using Set = qCTMetaMethod<qCDecalGo, void, bool>;
    using Act = qCTMetaMethod<qCDecalGo, void>;
    // The two queries differ in constness: the generic one is const, the decal's own is not.
    // Swapping the types would make the lookup return null.
    const Query* isVisible = DecalMethod<Query>("Sc_IsVisible");
    ASSERT_NE(isVisible, nullptr);
    EXPECT_TRUE(isVisible->IsConst());
    // The method is inherited, so its pointer is converted to the decal's type before the two can
    // be compared.
    EXPECT_TRUE(isVisible->GetFunction() == static_cast<bool (qCDecalGo::*)() const>(&qCGameObject::Sc_IsVisible));
    const OwnQuery* isDecalVisible = DecalMethod<OwnQuery>("Sc_IsDecalVisible");
    ASSERT_NE(isDecalVisible, nullptr);
    EXPECT_FALSE(isDecalVisible->IsConst());
    EXPECT_TRUE(isDecalVisible->GetFunction() == &qCDecalGo::Sc_IsDecalVisible);

    const struct
    {
        const char* m_pName;
        void (qCDecalGo::*m_pSet)(bool);
    } sets[] = {{"Sc_SetVisible", &qCGameObject::Sc_SetVisible}, {"Sc_SetDecalVisible", &qCDecalGo::Sc_SetDecalVisible}};
    for (const auto& c : sets)
    {
        const Set* method = DecalMethod<Set>(c.m_pName);
        ASSERT_NE(method, nullptr) << c.m_pName;
        EXPECT_TRUE(method->GetFunction() == c.m_pSet) << c.m_pName;
        EXPECT_EQ(std::string(method->GetArgument(0)->GetName().CStr()), "Visible") << c.m_pName;
    }
    // The start state of each row is the opposite of its expected end, so a method that does
    // nothing fails.
    const struct
    {
        const char* m_pName;
        void (qCDecalGo::*m_pAct)();
        bool m_bStartActive;
        bool m_bActive;
    } acts[] = {
        {"Sc_ToggleVisibility", &qCGameObject::Sc_ToggleVisibility, true, false},
        {"Sc_Hide", &qCGameObject::Sc_Hide, true, false},
        {"Sc_Show", &qCGameObject::Sc_Show, false, true},
        {"Sc_ToggleDecalVisibility", &qCDecalGo::Sc_ToggleDecalVisibility, false, true},
        {"Sc_HideDecal", &qCDecalGo::Sc_HideDecal, true, false},
        {"Sc_ShowDecal", &qCDecalGo::Sc_ShowDecal, false, true},
    };
    qCDecalGo decal;
    for (const auto& c : acts)
    {
        const Act* method = DecalMethod<Act>(c.m_pName);
        ASSERT_NE(method, nullptr) << c.m_pName;
        EXPECT_TRUE(method->GetFunction() == c.m_pAct) << c.m_pName;
        // One decal serves the whole table; setting the state here keeps a row independent of the
        // one before.
        decal.SetActive(c.m_bStartActive);
        ASSERT_TRUE(method->Invoke(&decal, {}, nullptr)) << c.m_pName;
        // Both queries are asked after each act: the generic and the decal's own methods are
        // separate members but have to report the same visibility.
        for (const char* query : {"Sc_IsVisible", "Sc_IsDecalVisible"})
        {
            qCVariant result;
            ASSERT_TRUE(InvokeMetaMethodByName(&decal, decal.GetMetaClass(), qCTStringRef<qChar>(query), {}, &result));
            EXPECT_EQ(*result.GetValueAs<bool>(), c.m_bActive) << c.m_pName << ", " << query;
        }
    }
}
} // namespace

// Records the texts drawn, where, and the mesh buffers.
class CDecalDrawRecorder : public qCImRenderer
{
public:
    // Texts and positions are pushed together, so the same index in both lists belongs to one
    // call.
    std::vector<std::string> m_vTexts;
    std::vector<qCVec3> m_vAt;
    u32 m_uMeshes = 0;
    void DrawText3d(const qCTString<>& text, const qCVec3& position, f32, const qSImDrawParams&) override
    {
        m_vTexts.push_back(text.CStr());
        m_vAt.push_back(position);
    }
    // Counts the calls and ignores the buffer, enough to tell whether a mesh was drawn at all.
    void DrawMeshBuffer(qCMeshBuffer*, const qSImDrawParams&) override { ++m_uMeshes; }
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32 headSize, const qSImDrawParams&) override
    {
        m_vArrows.push_back({from, to, headSize});
    }
    struct SArrow
    {
        qCVec3 m_v3From, m_v3To;
        f32 m_fHead;
    };
    std::vector<SArrow> m_vArrows;
};

// The projection axis, from the position to the depth along Z, marked by a head of 30 % of the
// depth, selected or not.
TEST_F(DecalTest, TheProjectionAxisIsMarkedAtThirtyPercentOfTheDepth)
{
    qCDecalGo decal;
    PlaceAbove(decal);
    for (bool selected : {false, true})
    {
        qSGoDebugDrawParams params;
        // Request 0 stands for the selection; the arrow must come out the same with and without
        // it.
        params.m_abRequests[0] = selected;
        CDecalDrawRecorder recorder;
        decal.DebugDraw(&recorder, params);
        ASSERT_EQ(recorder.m_vArrows.size(), 1u) << selected;
        const CDecalDrawRecorder::SArrow& arrow = recorder.m_vArrows[0];
        EXPECT_NEAR(arrow.m_v3From.GetDistance(qCVec3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-5f);
        // The decal looks down from y = 1 with a depth of 3, so the axis ends at 1 - 3 = -2. The
        // head is 0.3 * 3 = 0.9.
        EXPECT_NEAR(arrow.m_v3To.GetDistance(qCVec3(0.0f, -2.0f, 0.0f)), 0.0f, 1e-5f);
        EXPECT_NEAR(arrow.m_fHead, 0.9f, 1e-5f);
    }
}

// Not selected, asked for by one of the two other requests and under "Mesh Wireframe" (0x0FC31340):
// the triangle count a quarter unit behind the decal, against its projection axis.
TEST_F(DecalTest, TheMeshViewCountsTheTrianglesUnderTheWireframeFlag)
{
    qCDecalGo decal;
    PlaceAbove(decal);
    // Kept so that the flags used before this test can be made current again once the local
    // manager is gone.
    qIDebugDrawFlags* before = qIDebugDrawFlags::GetInstance();
    {
        qCDebugDrawFlagsMgr flags;
        flags.RegisterFlag(0x0FC31340u, "Mesh Wireframe"_qs, ""_qs);
        struct SCase
        {
            bool m_bSelected;
            u32 m_uRequest;
            bool m_bFlag;
            bool m_bText;
        };
        // The first two rows show the text; each of the others breaks one condition: the flag is
        // off, the decal is selected, or neither of the other requests is set.
        const SCase cases[] = {{false, 1, true, true}, {false, 2, true, true}, {false, 1, false, false},
                               {true, 1, true, false}, {false, 0, true, false}};
        for (const SCase& c : cases)
        {
            qSGoDebugDrawParams params;
            params.m_abRequests[0] = c.m_bSelected;
            // 0 means no further request here. Written unconditionally, it would set entry 0 and
            // mark the decal as selected.
            if (c.m_uRequest)
                params.m_abRequests[c.m_uRequest] = true;
            flags.SetFlagActive(0x0FC31340u, c.m_bFlag);
            CDecalDrawRecorder recorder;
            decal.DebugDraw(&recorder, params);
            SCOPED_TRACE(testing::Message() << c.m_bSelected << c.m_uRequest << c.m_bFlag);
            ASSERT_EQ(recorder.m_vTexts.size(), c.m_bText ? 1u : 0u);
            EXPECT_EQ(recorder.m_uMeshes, 0u) << "no mesh buffer out of a scene";
            if (!c.m_bText)
                continue;
            // The decal was never in a scene and has projected nothing, so the count is 0, and the
            // text is drawn all the same.
            EXPECT_EQ(recorder.m_vTexts[0], "0 tris");
            EXPECT_NEAR(recorder.m_vAt[0].m_fX, 0.0f, 1e-5f);
            // The axis points down, so a quarter unit behind the decal is above it: 1 + 0.25.
            EXPECT_NEAR(recorder.m_vAt[0].m_fY, 1.25f, 1e-5f);
            EXPECT_NEAR(recorder.m_vAt[0].m_fZ, 0.0f, 1e-5f);
        }
    }
    qIDebugDrawFlags::SetCurrent(before);
}

// The data pass warns of a texture the library cannot load, naming its file.
TEST_F(DecalTest, AMissingTextureIsReportedInTheDataPass)
{
    qCDecalGo decal;
    qCCheckReport quiet;
    decal.Check(kCheckPassData, quiet);
    EXPECT_EQ(quiet.GetEntryCount(), 0u) << "no texture, nothing to report";

    decal.m_oTexture.Set("Levels"_qs, "Decals\\no_such_decal.tga"_qs);
    qCCheckReport save;
    // The save pass stays silent about the same missing texture; the data pass is the one that
    // looks for it.
    decal.Check(kCheckPassSave, save);
    EXPECT_EQ(save.GetEntryCount(), 0u);
    qCCheckReport report;
    decal.Check(kCheckPassData, report);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    // The message gives the file name without its folder, as the class label does.
    EXPECT_EQ(std::string(report.GetEntry(0)->m_sMessage.CStr()), "Texture no_such_decal.tga not found");
    EXPECT_EQ(report.GetEntry(0)->m_uSeverity, u32(qSCheckSeverity::Warn));
    // The entry points back at the decal itself, so a reader of the report can find the object
    // concerned.
    EXPECT_EQ(report.GetEntry(0)->m_pSubject, &decal);

    decal.m_oTexture.Set("Textures"_qs, "no_such_round.png"_qs);
    // A fresh report for each check, so the count tells of that one call.
    qCCheckReport bare;
    decal.Check(kCheckPassData, bare);
    ASSERT_EQ(bare.GetEntryCount(), 1u);
    EXPECT_EQ(std::string(bare.GetEntry(0)->m_sMessage.CStr()), "Texture no_such_round.png not found");
}

namespace
{
// The decal's texture loads with the default flags and clamped edges (0x80). A decal a script hid
// stays hidden through the re-projection of every scene change; one shown over a projection that
// kept nothing stays disabled until a rebuild keeps triangles.
TEST_F(DecalTest, TheTextureLoadsClampedAndHiddenDecalsStayHidden)
{
    AddSquare(0.0f, 0.0f, 5.0f, 0.0f);
    qCGameScene scene;
    ASSERT_TRUE(scene.InstallScenePartitions());
    qCGameLevel level;
    auto* decal = new qCDecalGo;
    PlaceAbove(*decal);
    // Dynamic decals project again at scene changes and moves, which the steps below rely on: none
    // of them calls Rebuild.
    decal->m_bDynamic = true;
    decal->m_oTexture = qCResourceRef::GetDynamicPath();
    level.AddGameObject(decal);
    scene.AddLevel(&level, true);
    scene.GetSceneGraph().GetRoot().AddChild(&m_oRoot);
    // The material is there as soon as the level has entered the scene, before the decal has been
    // told of the floor.
    ASSERT_NE(decal->GetMaterial(), nullptr);
    const auto* diffuse =
        dynamic_cast<const qCTextureShaderParam*>(decal->GetMaterial()->m_oParams.FindParam(qCHashId("u_diffuse")));
    // Null if the parameter is missing, is not a texture or holds none; the flags are read through
    // it next.
    ASSERT_TRUE(diffuse && diffuse->m_tValue);
    // The default flags are asked of the library, so this check holds for whatever defaults it
    // uses and pins just the added clamping.
    EXPECT_EQ(diffuse->m_tValue->m_uLoadFlags, *GetTextureLibrary().GetDefaultFlags() | 0x80u);

    // The floor was attached after the level entered, so this call is what brings it into the
    // projection.
    decal->OnSceneChanged();
    ASSERT_EQ(decal->GetMeshBuffer()->GetTriangleCount(), 2u);
    ASSERT_NE(decal->GetNode(), nullptr);
    EXPECT_TRUE(decal->GetNode()->IsEnabled());
    decal->Sc_HideDecal();
    EXPECT_FALSE(decal->GetNode()->IsEnabled());
    // Without the count, a decal that skipped the new projection would also stay hidden, and the
    // check on the node would prove little.
    const u32 builds = decal->GetBuildCount();
    decal->OnSceneChanged();
    EXPECT_EQ(decal->GetBuildCount(), builds + 1) << "dynamic: projected again";
    EXPECT_FALSE(decal->GetNode()->IsEnabled()) << "hidden by the script";
    decal->Sc_ShowDecal();
    EXPECT_TRUE(decal->GetNode()->IsEnabled());

    // Moved off the floor: nothing kept, and showing it again leaves the empty node off.
    decal->Sc_HideDecal();
    decal->SetPosition(qCVec3(100.0f, 1.0f, 0.0f));
    // Setting the position was enough to project again: the two triangles of the floor are gone.
    ASSERT_EQ(decal->GetMeshBuffer()->GetTriangleCount(), 0u);
    decal->Sc_ShowDecal();
    // The node is on only while the decal is shown and its mesh has triangles; here the first
    // holds and the second does not.
    EXPECT_FALSE(decal->GetNode()->IsEnabled());
    decal->SetPosition(qCVec3(0.0f, 1.0f, 0.0f));
    // Back over the floor the node comes on without another call to show it, so the earlier
    // request was kept while the mesh was empty.
    EXPECT_TRUE(decal->GetNode()->IsEnabled());

    // The fixture's node and the level leave the scene before the local level and scene are
    // destroyed.
    m_oRoot.RemoveFromParent();
    scene.RemoveLevel(&level);
}
} // namespace
