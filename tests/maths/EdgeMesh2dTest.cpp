#include "maths/EdgeMesh2d.h"
#include "MathsTestSupport.h"
#include "ValueTapeTestSupport.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <type_traits>
#include <vector>

namespace
{
class CAgent : public qIPartitioningAgent
{
public:
    qCBox2 m_b2Last;
    u32 m_uCalls = 0;
    void SetBox(const qCBox3&) override {}
    void SetTransformedBox(const qCBox3&, const qCMatrix4&) override {}
    void SetSphere(const qCVec3&, f32) override {}
    void SetRect(const qCVec4& r) override
    {
        m_b2Last = qCBox2({r.m_fX, r.m_fY}, {r.m_fZ, r.m_fW});
        ++m_uCalls;
    }
    void DebugDraw(qCImRenderer&, const qSPartitioningDrawStyle&) override {}
};

// A partition of a few instances: every element whose bounds overlap the query box is reported
// through an agent that points at it; the sphere query reports every element.
class CListTraverser : public qIPartitioningTraverser
{
public:
    std::vector<qC2dEdgeMeshInstance*> m_vElements;
    u32 m_uVisits = 0;

    void TraverseBox(qIPartitioning*, qSPartitioningVisitor* visitor, const qCBox3& box) override
    {
        for (qC2dEdgeMeshInstance* e : m_vElements)
        {
            const qCBox2& b = e->m_b2Bounds;
            if (b.m_v2Max.m_fX >= box.m_v3Min.m_fX && box.m_v3Max.m_fX >= b.m_v2Min.m_fX &&
                b.m_v2Max.m_fY >= box.m_v3Min.m_fZ && box.m_v3Max.m_fZ >= b.m_v2Min.m_fY)
            {
                ++m_uVisits;
                ReportElement(visitor, e);
            }
        }
    }
    void TraverseSphere(qIPartitioning*, qSPartitioningVisitor* visitor, const qCVec3&, f32) override
    {
        for (qC2dEdgeMeshInstance* e : m_vElements)
            ReportElement(visitor, e);
    }
    void TraverseAgent(qIPartitioning*, qSPartitioningVisitor*, const qIPartitioningAgent&) override {}
    void TraversePlanes(qIPartitioning*, qSPartitioningVisitor*, const qSPlaneList&) override {}
    void TraverseSegment(qIPartitioning*, qSPartitioningVisitor*, const qCVec3&, const qCVec3&) override {}

private:
    void ReportElement(qSPartitioningVisitor* visitor, qC2dEdgeMeshInstance* e)
    {
        CAgent agent;
        agent.m_pUser = e;
        visitor->m_pfnCallback(visitor->m_pContext, this, &agent);
    }
};

// A unit square outline around the origin.
qC2dEdgeMesh MakeSquare()
{
    qC2dEdgeMesh mesh;
    const qCVec2 v[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const qCVec2& p : v)
        mesh.m_v2Vertices.Append(p);
    for (u32 i = 0; i < 4; ++i)
        mesh.m_vEdges.AppendDefault()->Set(i, (i + 1) % 4);
    mesh.m_b2Bounds = qCBox2({-1, -1}, {1, 1});
    return mesh;
}

struct SScene
{
    qC2dEdgeMesh m_oMesh = MakeSquare();
    qC2dEdgeMeshInstance m_oInstance;
    CListTraverser m_oTraverser;
    CAgent m_oAgent;

    // The square moved to (10, 0).
    SScene()
    {
        m_oInstance.m_pMesh = &m_oMesh;
        m_oInstance.m_pAgent = &m_oAgent;
        m_oInstance.m_oTransform.m_fTx = 10.0f;
        m_oInstance.Update();
        m_oTraverser.m_vElements.push_back(&m_oInstance);
    }
};
} // namespace

TEST(EdgeMesh2d, InstanceUpdate)
{
    SScene scene;
    const qC2dEdgeMeshInstance& inst = scene.m_oInstance;
    ASSERT_EQ(inst.m_vSegments.GetCount(), 4u);
    EXPECT_EQ(inst.m_v2WorldVertices[0], qCVec2(9, -1));
    EXPECT_EQ(inst.m_vSegments[1].m_v2Origin, qCVec2(11, -1));
    EXPECT_EQ(inst.m_vSegments[1].m_v2Direction, qCVec2(0, 2));
    EXPECT_EQ(inst.m_b2Bounds, qCBox2({9, -1}, {11, 1}));
    EXPECT_EQ(scene.m_oAgent.m_uCalls, 1u);
    EXPECT_EQ(scene.m_oAgent.m_b2Last, inst.m_b2Bounds);

    // Without a mesh: bounds collapse to the translation, the segments stay.
    qC2dEdgeMeshInstance bare = inst;
    bare.m_pAgent = nullptr;
    bare.m_pMesh = nullptr;
    bare.m_oTransform.m_fTy = 3.0f;
    bare.Update();
    EXPECT_EQ(bare.m_b2Bounds, qCBox2({10, 3}, {10, 3}));
    EXPECT_EQ(bare.m_vSegments.GetCount(), 4u);

    // An edge past the vertices becomes an empty segment instead of a read outside the mesh.
    qC2dEdgeMesh broken = MakeSquare();
    broken.m_vEdges[2].Set(1, 40);
    qC2dEdgeMeshInstance placed;
    placed.m_pMesh = &broken;
    placed.Update();
    EXPECT_EQ(placed.m_vSegments[2].m_v2Direction, qCVec2(0, 0));
}

TEST(EdgeMesh2d, RayCasts)
{
    SScene scene;
    qC2dEdgeMeshRayQuery query;
    query.m_pTraverser = &scene.m_oTraverser;
    qCVec2 out;
    EXPECT_EQ(query.Cast(&out, {0, 0}, {20, 0}, 0.0f), 1u);
    EXPECT_FLOAT_EQ(query.m_fFraction, 9.0f / 20.0f);
    EXPECT_FLOAT_EQ(out.m_fX, 9.0f);
    // Along -x (the reverse ray hits the far side first).
    EXPECT_EQ(query.Cast(&out, {20, 0}, {-20, 0}, 0.0f), 1u);
    EXPECT_FLOAT_EQ(out.m_fX, 11.0f);
    // Passing through an edge's end point counts; ending short of the edge does not.
    EXPECT_EQ(query.Cast(&out, {9, -5}, {0, 8}, 0.0f), 1u);
    EXPECT_FLOAT_EQ(out.m_fY, -1.0f);
    EXPECT_EQ(query.Cast(&out, {0, 0}, {8.99f, 0}, 0.0f), 0u);
    EXPECT_EQ(out, qCVec2(8.99f, 0));
    // Parallel to an edge: no hit.
    EXPECT_EQ(query.Cast(&out, {0, 1.5f}, {20, 0}, 0.0f), 0u);

    // Side rays: a thin pillar straight ahead that neither side ray meets does not block.
    qC2dEdgeMesh pillar;
    pillar.m_v2Vertices.Append({0, -0.1f});
    pillar.m_v2Vertices.Append({0, 0.1f});
    pillar.m_vEdges.AppendDefault()->Set(0, 1);
    pillar.m_b2Bounds = qCBox2({0, -0.1f}, {0, 0.1f});
    qC2dEdgeMeshInstance placed;
    placed.m_pMesh = &pillar;
    placed.m_oTransform.m_fTx = 5.0f;
    placed.Update();
    CListTraverser traverser;
    traverser.m_vElements.push_back(&placed);
    query.m_pTraverser = &traverser;
    EXPECT_EQ(query.Cast(&out, {0, 0}, {10, 0}, 0.0f), 1u);
    EXPECT_EQ(query.Cast(&out, {0, 0}, {10, 0}, 0.3f), 0u);
    EXPECT_EQ(query.m_fPlusFraction, 1.0f);
    EXPECT_EQ(query.GetFreerSideDirection(), query.m_v2PlusDirection);
    EXPECT_EQ(query.GetBlockedSideDirection(), query.m_v2MinusDirection);
    EXPECT_NEAR(query.m_v2PlusDirection.GetLength(), 10.0f, 1e-4f);
    // With the square ahead, both side rays are blocked; the farther hit counts.
    query.m_pTraverser = &scene.m_oTraverser;
    EXPECT_EQ(query.Cast(&out, {0, 0}, {20, 0}, 0.05f), 1u);
    EXPECT_EQ(query.m_fFraction, std::max(query.m_fPlusFraction, query.m_fMinusFraction));
}

TEST(EdgeMesh2d, CircleQuery)
{
    SScene scene;
    qC2dEdgeMeshCircleQuery query;
    EXPECT_EQ(query.m_fRadius, 1.0f);
    query.m_pTraverser = &scene.m_oTraverser;
    qCTVector<qC2dEdgeMeshInstance*> found;
    // Like the partition's sphere query it visits with, the query has no result of its own.
    static_assert(std::is_void_v<decltype(query.Collect(&found, {7, 0}, 2.0f))>);
    query.Collect(&found, {7, 0}, 2.0f); // reaches x = 9 exactly
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_EQ(found[0], &scene.m_oInstance);
    EXPECT_EQ(query.m_pOutput, nullptr);
    found.Clear();
    query.Collect(&found, {7, 0}, 1.9f);
    EXPECT_EQ(found.GetCount(), 0u);
    query.Collect(&found, {7.5f, 2.5f}, 2.2f); // to the corner (9, 1): sqrt(2.25 + 2.25)
    EXPECT_EQ(found.GetCount(), 1u);
}

TEST(EdgeMesh2d, SerializeChecksEdges)
{
    qC2dEdgeMesh mesh = MakeSquare();
    CValueTape tape;
    ASSERT_TRUE(mesh.Serialize(tape));
    // Version, 4 edges of (0, first, second), 4 vertices of (0, x, y), the bounds.
    EXPECT_EQ(tape.m_aItems.size(), 1u + (1u + 12u) + (1u + 12u) + 4u);
    EXPECT_EQ(tape.m_aItems[0].m_uBits, 1u);
    // Counts and element versions are the vector's; every other value has an empty label.
    for (size_t i = 0; i < tape.m_aItems.size(); ++i)
        EXPECT_FALSE(tape.m_aItems[i].m_bNullLabel) << "item " << i;
    const std::vector<std::string> labels = tape.Labels();
    EXPECT_EQ(labels[0], "");
    EXPECT_EQ(labels[1], "Vector.Length");
    EXPECT_EQ(labels[2], "Vector[0]");
    EXPECT_EQ(labels[3], "");
    EXPECT_EQ(labels[4], "");
    EXPECT_EQ(labels[14], "Vector.Length");
    EXPECT_EQ(labels[15], "Vector[0]");
    EXPECT_EQ(labels[16], "");
    EXPECT_EQ(labels.back(), "");
    tape.Rewind();
    qC2dEdgeMesh back;
    ASSERT_TRUE(back.Serialize(tape));
    EXPECT_EQ(back.m_vEdges.GetCount(), 4u);
    EXPECT_EQ(back.m_vEdges[3].m_uSecond, 0u);
    EXPECT_EQ(back.m_v2Vertices[2], qCVec2(1, 1));
    EXPECT_EQ(back.m_b2Bounds, mesh.m_b2Bounds);

    // An edge naming vertex 4 of 4 is refused and reported.
    tape.m_aItems[1 + 1 + 3 * 3 + 2].m_uBits = 4;
    tape.Rewind();
    CLogCapture log;
    EXPECT_FALSE(back.Serialize(tape));
    EXPECT_TRUE(log.Contains({"qC2dEdgeMesh"}));

    // Version 0 has no bounds.
    CValueTape old;
    old.PushUInt(0);
    old.PushUInt(0);
    old.PushUInt(0);
    old.Rewind();
    qC2dEdgeMesh empty;
    empty.m_b2Bounds = qCBox2({1, 2}, {3, 4});
    ASSERT_TRUE(empty.Serialize(old));
    EXPECT_EQ(empty.m_b2Bounds, qCBox2({1, 2}, {3, 4}));
}

// Loops append after what the mesh holds, close on their first point, and refit the bounds.
TEST(EdgeMesh2d, CirclesAndRectanglesAppendClosedLoops)
{
    qC2dEdgeMesh mesh;
    EXPECT_EQ(mesh.m_b2Bounds, qCBox2({0, 0}, {0, 0}));
    mesh.AddCircle({0, 0}, 1.0f, 4);
    const qCVec2 circle[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    ASSERT_EQ(mesh.m_v2Vertices.GetCount(), 4u);
    for (u32 j = 0; j < 4; ++j)
    {
        EXPECT_NEAR(mesh.m_v2Vertices[j].m_fX, circle[j].m_fX, 1e-6f) << j;
        EXPECT_NEAR(mesh.m_v2Vertices[j].m_fY, circle[j].m_fY, 1e-6f) << j;
    }
    mesh.AddRectangle(2, 3, 5, 7);
    const qCVec2 rectangle[] = {{2, 3}, {5, 3}, {5, 7}, {2, 7}};
    ASSERT_EQ(mesh.m_v2Vertices.GetCount(), 8u);
    for (u32 j = 0; j < 4; ++j)
        EXPECT_EQ(mesh.m_v2Vertices[4 + j], rectangle[j]) << j;
    ASSERT_EQ(mesh.m_vEdges.GetCount(), 8u);
    for (u32 loop = 0; loop < 2; ++loop)
        for (u32 j = 0; j < 4; ++j)
        {
            EXPECT_EQ(mesh.m_vEdges[loop * 4 + j].m_uFirst, loop * 4 + j);
            EXPECT_EQ(mesh.m_vEdges[loop * 4 + j].m_uSecond, loop * 4 + (j + 1) % 4);
        }
    EXPECT_NEAR(mesh.m_b2Bounds.m_v2Min.m_fX, -1.0f, 1e-6f);
    EXPECT_NEAR(mesh.m_b2Bounds.m_v2Min.m_fY, -1.0f, 1e-6f);
    EXPECT_EQ(mesh.m_b2Bounds.m_v2Max, qCVec2(5, 7));

    // No segment: nothing appended, only the bounds recomputed.
    qC2dEdgeMesh none;
    none.AddCircle({3, 3}, 2.0f, 0);
    EXPECT_EQ(none.m_v2Vertices.GetCount(), 0u);
    EXPECT_EQ(none.m_vEdges.GetCount(), 0u);
    EXPECT_EQ(none.m_b2Bounds, qCBox2({FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX}));
    // A radius too short to scale an axis puts every point on the centre.
    none.AddCircle({3, 4}, 5e-5f, 3);
    for (const qCVec2& v : none.m_v2Vertices)
        EXPECT_EQ(v, qCVec2(3, 4));

    qC2dEdgeMesh centred;
    centred.AddCenteredRectangle({4, 2});
    EXPECT_EQ(centred.m_b2Bounds, qCBox2({-2, -1}, {2, 1}));
    // Version 0 data keeps the bounds; the next loop refits them.
    CValueTape old;
    for (int i = 0; i < 3; ++i)
        old.PushUInt(0);
    old.Rewind();
    ASSERT_TRUE(centred.Serialize(old));
    EXPECT_EQ(centred.m_b2Bounds, qCBox2({-2, -1}, {2, 1}));
    centred.AddRectangle(1, 1, 3, 3);
    EXPECT_EQ(centred.m_b2Bounds, qCBox2({1, 1}, {3, 3}));

    centred.Clear();
    EXPECT_EQ(centred.m_v2Vertices.GetCapacity(), 0u);
    EXPECT_EQ(centred.m_vEdges.GetCapacity(), 0u);
}
