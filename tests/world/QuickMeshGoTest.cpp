// Quick meshes: outline slabs (caps, walls, border, open ends), sweeps (scales, whole texture
// repeats), smoothing, moving with the object, the collision and the stored versions.
#include "world/QuickMeshGo.h"

#include "game_framework/GoDebugDrawParams.h"

#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "physics/PhysicGameObjectsTestSupport.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/Library.h"
#include "world/OlderVersionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Shared fixture: it registers the class libraries and owns a physics scene. googletest builds a
// new fixture for each test, so objects added in one test never reach the next. The tests add a
// quick mesh, set its fields, and only then enter the scene, after which the built mesh, node and
// collision can be inspected.
class QuickMeshGoTest : public ::testing::Test
{
protected:
    // Runs before each test body, so the libraries are registered by the time the body adds an
    // object to the scene.
    void SetUp() override { RegisterLibraries(); }

    // Triangles whose face normal points along axis with the given sign.
    static u32 CountFacing(const qSTriangleMesh& mesh, u32 axis, f32 sign, f32 at = NAN)
    {
        // Only the first vertex of each triangle is read. That is enough for a flat-shaded mesh,
        // where the three vertices share the face normal, but on smoothly shaded geometry it would
        // not give the face direction.
        u32 count = 0;
        for (const qSTriangle& t : mesh.m_vTriangles)
        {
            const qSVertex& v = mesh.m_vVertices[t.m_auIndex[0]];
            const f32 n[3] = {v.m_v3Normal.m_fX, v.m_v3Normal.m_fY, v.m_v3Normal.m_fZ};
            const f32 p[3] = {v.m_v3Position.m_fX, v.m_v3Position.m_fY, v.m_v3Position.m_fZ};
            // With at left as NAN the position is ignored and only the direction counts. Otherwise
            // the vertex must also lie in the plane at that coordinate, which tells the top cap at
            // y = 1 from anything else that faces up.
            if (n[axis] * sign > 0.99f && (std::isnan(at) || std::fabs(p[axis] - at) < 1e-4f))
                ++count;
        }
        return count;
    }

    CPhysicsScene m_oScene;
};

TEST_F(QuickMeshGoTest, DefaultSlabCapsWallsAndCollision)
{
    // The default outline is a square of four points reaching 5 units from the origin along x and
    // z, with a height of 1. The numbers below follow from it: two caps of 2 triangles and four
    // walls of 2 make 12, and 12 * 3 gives 36 vertices.
    auto* quick = m_oScene.Add<qCQuickMeshGo>("Slab");
    quick->m_oCollisionFilter = kPhysicFilterAll;
    m_oScene.Enter();
    const qSTriangleMesh* mesh = quick->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(CountFacing(*mesh, 1, 1.0f, 1.0f), 2u) << "top cap at y = 1";
    EXPECT_EQ(CountFacing(*mesh, 1, -1.0f, 0.0f), 2u) << "bottom cap at y = 0";
    EXPECT_EQ(mesh->GetNbTriangles(), 12u) << "two caps and four walls";
    EXPECT_EQ(mesh->GetNbVertices(), 36u) << "flat-shaded: three vertices per triangle";
    ASSERT_NE(quick->GetCollision(), nullptr);
    EXPECT_TRUE(quick->GetCollision()->IsActive());
    qCVec3 hit;
    ASSERT_TRUE(m_oScene.World().RayCastClosest(kPhysicFilterAll, qCVec3(0, 5, 0), qCVec3(0, -5, 0), &hit, nullptr,
                                                nullptr));
    EXPECT_NEAR(hit.m_fY, 1.0f, 1e-3f);
    // Moving the object moves the path and rebuilds: the collision follows.
    quick->SetPosition(qCVec3(1, 0, 0));
    // Path points are held in world space, so point 0 goes from x = 5 to x = 6 with the object.
    EXPECT_FLOAT_EQ(quick->m_oPath.m_v3Points[0].m_fX, 6.0f);
    // The slab now spans x from -4 to 6. A ray at x = 5.5 would have missed it in its old place,
    // so a hit proves that the collision was rebuilt and not left behind.
    ASSERT_TRUE(m_oScene.World().RayCastClosest(kPhysicFilterAll, qCVec3(5.5f, 5, 0), qCVec3(5.5f, -5, 0), &hit,
                                                nullptr, nullptr));
    // Turning half round about the position brings the path back onto itself, mirrored.
    quick->SetRotation(qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));
    // The quaternion (0, 1, 0, 0) is a half turn about y, and the pivot is the position x = 1.
    // Point 0 lay 5 to the right of it at x = 6, so it lands at 1 - 5 = -4, while its z changes
    // sign from -5 to 5.
    EXPECT_NEAR(quick->m_oPath.m_v3Points[0].m_fX, -4.0f, 1e-4f);
    EXPECT_NEAR(quick->m_oPath.m_v3Points[0].m_fZ, 5.0f, 1e-4f);
    m_oScene.Leave();
    // Leaving must take the body out of the physics world, or later queries would still hit it.
    EXPECT_EQ(m_oScene.World().GetObjectCount(), 0u);
}

// Records the line size each mesh buffer is drawn with.
class CMeshSizeRecorder : public qCImRenderer
{
public:
    std::vector<f32> m_vSizes;
    // Only the size is kept and the buffer is never touched, so the test needs no real drawing.
    void DrawMeshBuffer(qCMeshBuffer*, const qSImDrawParams& params) override { m_vSizes.push_back(params.m_fSize); }
};

// A selected quick mesh draws its mesh with the view's own drawing parameters.
TEST_F(QuickMeshGoTest, TheSelectedMeshIsDrawnWithTheViewsParameters)
{
    auto* quick = m_oScene.Add<qCQuickMeshGo>("Slab");
    quick->m_bCollision = false;
    m_oScene.Enter();
    qSGoDebugDrawParams params;
    params.m_oDrawParams.m_fSize = 3.0f;
    CMeshSizeRecorder idle;
    quick->DebugDraw(&idle, params);
    EXPECT_TRUE(idle.m_vSizes.empty()) << "neither asked for nor under the wireframe flag";
    // The same object and parameters are drawn again with just this request set, so the single
    // recorded draw comes from the request. The size of 3 then shows that the view's parameters
    // were passed on.
    params.m_abRequests[1] = true;
    CMeshSizeRecorder recorder;
    quick->DebugDraw(&recorder, params);
    ASSERT_EQ(recorder.m_vSizes.size(), 1u);
    EXPECT_EQ(recorder.m_vSizes[0], 3.0f);
    m_oScene.Leave();
}

TEST_F(QuickMeshGoTest, HeightsBordersAndOpenOutlines)
{
    struct SCase
    {
        // The name is used only for the trace, so that a failure inside the loop tells which case
        // it belongs to.
        const char* m_pName;
        f32 m_fHeight;
        f32 m_fBorder;
        bool m_bClosed;
        u32 m_uTriangles;
    };
    // Closed square: 2 top + 8 wall (+ 2 bottom when the height is positive) + 6 per border side.
    for (const SCase& c : {SCase{"flat", 0.0f, 0.0f, true, 2}, SCase{"upwards", -1.0f, 0.0f, true, 10},
                           SCase{"border", 1.0f, 0.5f, true, 12 + 24}, SCase{"open", 1.0f, 0.0f, false, 2 + 6 + 2},
                           SCase{"open border", 1.0f, 0.5f, false, 2 + 6 + 2 + 18 + 4}})
    {
        SCOPED_TRACE(c.m_pName);
        // Each case gets its own scene, since the fields are set before entering and nothing built
        // for an earlier case may remain.
        CPhysicsScene scene;
        auto* quick = scene.Add<qCQuickMeshGo>("Slab");
        quick->m_fHeight = c.m_fHeight;
        quick->m_fBorderWidth = c.m_fBorder;
        quick->m_bClosed = c.m_bClosed;
        quick->m_bCollision = false;
        scene.Enter();
        ASSERT_NE(quick->GetMesh(), nullptr);
        const qSTriangleMesh& mesh = *quick->GetMesh();
        // An open outline has three sides, not four: 2 top + 6 wall + 2 bottom = 10. Its border
        // adds 3 * 6 = 18 and 4 more for the two open ends, 32 in all. A closed border gives 12 +
        // 4 * 6 = 36.
        EXPECT_EQ(mesh.GetNbTriangles(), c.m_uTriangles);
        EXPECT_EQ(quick->GetCollision(), nullptr);
        if (c.m_fHeight < 0.0f)
        {
            EXPECT_EQ(CountFacing(mesh, 1, -1.0f), 0u) << "no bottom cap when the walls go up";
        }
        if (c.m_fBorder > 0.0f && c.m_bClosed)
        {
            // The border strip lies level with the top, its corners pushed half a unit along the
            // corners' diagonal side normals.
            qCBox3 box;
            mesh.ComputeBox(box);
            // A unit diagonal normal has x and z parts of sqrt(0.5), so a border of 0.5 moves the
            // corner by about 0.354 on each axis, from 5 to about 5.354.
            const f32 corner = 5.0f + 0.5f * std::sqrt(0.5f);
            EXPECT_NEAR(box.m_v3Max.m_fX, corner, 1e-4f);
            EXPECT_NEAR(box.m_v3Min.m_fZ, -corner, 1e-4f);
        }
    }
}

TEST_F(QuickMeshGoTest, FewPointsBuildNothing)
{
    auto* quick = m_oScene.Add<qCQuickMeshGo>("Line");
    // The higher index goes first, because removing point 2 would shift point 3 down and leave
    // index 3 out of range. Two points remain, too few to enclose an area.
    quick->m_oPath.RemovePoint(3);
    quick->m_oPath.RemovePoint(2);
    m_oScene.Enter();
    // A mesh object still exists, but it is empty. Callers must therefore check the triangle count
    // and not just the pointer.
    ASSERT_NE(quick->GetMesh(), nullptr);
    EXPECT_EQ(quick->GetMesh()->GetNbTriangles(), 0u);
    EXPECT_EQ(quick->GetCollision(), nullptr);
    EXPECT_FALSE(quick->GetNode()->IsEnabled());
}

// A hidden quick mesh stays hidden when a move rebuilds it; one that does not render (collision
// alone) is never shown.
TEST_F(QuickMeshGoTest, HiddenAndRenderOffMeshesStayHidden)
{
    auto* hidden = m_oScene.Add<qCQuickMeshGo>("Hidden");
    hidden->m_bCollision = false;
    auto* solid = m_oScene.Add<qCQuickMeshGo>("Solid");
    solid->m_bRender = false;
    solid->m_oCollisionFilter = kPhysicFilterAll;
    m_oScene.Enter();
    ASSERT_TRUE(hidden->GetNode() && solid->GetNode());
    EXPECT_TRUE(hidden->GetNode()->IsEnabled());
    hidden->SetActive(false);
    hidden->SetPosition(qCVec3(1, 0, 0));
    // Without this check the test could pass for the wrong reason, since a node with an empty mesh
    // is disabled as well.
    ASSERT_GT(hidden->GetMesh()->GetNbTriangles(), 0u);
    EXPECT_FALSE(hidden->GetNode()->IsEnabled()) << "the move rebuilt it";
    hidden->SetActive(true);
    EXPECT_TRUE(hidden->GetNode()->IsEnabled());

    EXPECT_FALSE(solid->GetNode()->IsEnabled());
    // Toggling activity is the risky path here: switching back on must restore the collision
    // without also enabling the node.
    solid->SetActive(false);
    solid->SetActive(true);
    EXPECT_FALSE(solid->GetNode()->IsEnabled());
    EXPECT_TRUE(solid->GetCollision() && solid->GetCollision()->IsActive());
    m_oScene.Leave();
}

TEST_F(QuickMeshGoTest, SmoothingAndSweeps)
{
    auto* quick = m_oScene.Add<qCQuickMeshGo>("Tube");
    quick->m_iSubdivision = 4;
    quick->m_bCollision = false;
    m_oScene.Enter();
    // Each of the four segments of the closed square is split into 4, giving 16 points.
    EXPECT_EQ(quick->GetSmoothedPath().GetPointCount(), 16u);

    // A three-point open path along x of length 7.4, scaled from 1 to 2.
    quick->m_iSubdivision = 1;
    quick->m_bSweep = true;
    quick->m_bClosed = false;
    quick->m_oPath.Clear();
    quick->m_oPath.AddPoint(qCVec3(0, 0, 0));
    quick->m_oPath.AddPoint(qCVec3(3.7f, 0, 0));
    quick->m_oPath.AddPoint(qCVec3(7.4f, 0, 0));
    quick->m_fStartScale = 1.0f;
    quick->m_fEndScale = 2.0f;
    // The settings above are plain field writes, so the mesh has to be rebuilt explicitly before
    // it is read.
    quick->Rebuild();
    const qSTriangleMesh& mesh = *quick->GetMesh();
    ASSERT_EQ(mesh.GetNbVertices(), 12u) << "three rings of four";
    // Two gaps between the three rings, each with four sides of 2 triangles, make 16. The ends
    // stay uncapped.
    EXPECT_EQ(mesh.GetNbTriangles(), 16u);
    // The scale advances by the ring index over the number of points, 1 + ring / 3, so the last
    // ring has 5/3 and does not reach the end scale of 2.
    const f32 scales[3] = {1.0f, 4.0f / 3.0f, 5.0f / 3.0f};
    for (u32 ring = 0; ring < 3; ++ring)
    {
        // The profile's (1, -2) point: y scaled, x across the path (side normal (0, 0, -1)).
        const qSVertex& v = mesh.m_vVertices[ring * 4 + 1];
        EXPECT_NEAR(v.m_v3Position.m_fY, -2.0f * scales[ring], 1e-5f);
        EXPECT_NEAR(v.m_v3Position.m_fZ, -scales[ring], 1e-5f);
    }
    // Vertex 8 is the first of the last ring. The length 7.4 is rounded to 7 repeats, and the red
    // channel carries the same value as the texture coordinate.
    EXPECT_NEAR(mesh.m_vVertices[8].m_v2TexCoord.m_fX, 7.0f, 1e-5f) << "a whole number of repeats";
    EXPECT_EQ(mesh.m_vVertices[8].m_cColor.m_fR, mesh.m_vVertices[8].m_v2TexCoord.m_fX);
}

TEST_F(QuickMeshGoTest, StoredVersionsAndRefusedPaths)
{
    ExpectByteIdenticalRoundTrips<qCQuickMeshGo>([](qCQuickMeshGo& q) {
        q.SetName("Quick"_qs);
        q.m_fHeight = 2.5f;
        q.m_v2UvScale = qCVec2(0.5f, 2.0f);
        q.m_bSweep = true;
        q.m_iSubdivision = 3;
        q.m_fStartScale = 0.5f;
        q.m_oMaterial.Set("Materials"_qs, "Lit.mat.ot"_qs);
    });
    // Older files keep the defaults of what they lack.
    for (u16 minor = 0; minor <= qCQuickMeshGo::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCQuickMeshGo source;
        source.m_fStartScale = 3.0f;
        source.m_bSweep = true;
        source.m_fHeight = 4.0f;
        std::string text;
        {
            // The older version is registered only while saving. The inner block ends before the
            // load, so the text is read with the current version restored.
            const COlderClassVersion older(qCQuickMeshGo::GetStaticMetaClass(), minor);
            text = SaveAsText(source);
        }
        qCQuickMeshGo read;
        ASSERT_TRUE(LoadFromText(read, text));
        EXPECT_EQ(read.m_fHeight, 4.0f);
        // The sweep flag is stored from minor version 9 and the start scale from 11. At minor 10,
        // for example, the flag comes back true but the scale is its default of 1.
        EXPECT_EQ(read.m_bSweep, minor >= 9);
        EXPECT_EQ(read.m_fStartScale, minor >= 11 ? 3.0f : 1.0f);
    }
    qCQuickMeshGo huge;
    huge.SetName("Huge"_qs);
    // The bound is inclusive, so kMaxPoints + 1 points join the default four. That makes the 65541
    // points named in the message and puts the path over the limit.
    for (u32 i = 0; i <= qCQuickMeshGo::kMaxPoints; ++i)
        huge.m_oPath.AddPoint(qCVec3(f32(i), 0, 0));
    const std::string binary = SaveAsBinary(huge);
    // Capturing starts after the save, so the message found below comes from the load that refuses
    // the path.
    CLogCapture log;
    qCQuickMeshGo read;
    EXPECT_FALSE(LoadFromBinary(read, binary));
    EXPECT_TRUE(log.Contains({"Huge", "65541 points"})) << log.Text();
}
} // namespace
