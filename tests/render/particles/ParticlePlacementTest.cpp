// A particle's own frame, its world matrix and a node placed at it: fallbacks of axes without
// length, the effect's transform applied after the frame, the drawn size as the node's scale, a
// second placement leaving the node clean, a degenerate frame keeping finite values.
#include "render/particles/ParticleTank.h"

#include "maths/Matrix.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectRow(const qCMatrix4& m, u32 row, const qCVec3& want)
{
    const qCVec3 got = m.GetRow(row);
    EXPECT_NEAR(got.m_fX, want.m_fX, 1e-5f) << "row " << row;
    EXPECT_NEAR(got.m_fY, want.m_fY, 1e-5f) << "row " << row;
    EXPECT_NEAR(got.m_fZ, want.m_fZ, 1e-5f) << "row " << row;
}
} // namespace

TEST(ParticlePlacement, OrientationRowsFromTheAtAndUpAxes)
{
    const f32 h = std::sqrt(0.5f);
    struct SRow
    {
        qCVec3 at, up;
        qCVec3 x, y, z;
    };
    const SRow rows[] = {
        {{0, 3, 0}, {0, 0, 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, // no axes: the fallbacks
        {{0, 1, 1}, {0, 0, 1}, {h, 0, 0}, {0, h, 0}, {0, 0, 1}}, // X is not normalised
        {{0, 0, 5}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}}, // parallel axes: no X
    };
    for (const SRow& row : rows)
    {
        qSParticle p;
        p.m_v3Position = qCVec3(1, 2, 3);
        p.m_v3At = row.at;
        p.m_v3Up = row.up;
        qCMatrix4 m;
        p.GetOrientationMatrix(m);
        ExpectRow(m, 0, row.x);
        ExpectRow(m, 1, row.y);
        ExpectRow(m, 2, row.z);
        ExpectRow(m, 3, qCVec3(1, 2, 3));
    }
}

TEST(ParticlePlacement, WorldMatrixAndNodeFollowTheEffect)
{
    EnsureMetaStarted();
    qSParticle p;
    p.m_v3Position = qCVec3(1, 2, 3);
    p.m_v3At = qCVec3(0, 1, 0);
    p.m_v3Up = qCVec3(0, 0, 1);
    p.m_afHalfSize[0] = 0.5f;
    p.m_afHalfSize[1] = 2.0f;
    p.m_afFrameFactor[0] = 3.0f;
    qCMatrix4 world = qCMatrix4::Identity;
    for (u32 i = 0; i < 3; ++i)
    {
        qCVec3 axis(0, 0, 0);
        (&axis.m_fX)[i] = 2.0f;
        world.SetRow(i, axis);
    }
    world.SetTranslation(qCVec3(10, 0, 0));
    qCMatrix4 w;
    p.GetWorldMatrix(w, world);
    ExpectRow(w, 0, qCVec3(2, 0, 0));
    ExpectRow(w, 3, qCVec3(12, 4, 6)); // the frame first, then the effect's scale and move

    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    auto* node = new qCBasic3dGraphNode;
    graph.GetRoot().AddChild(node);
    node->UpdateTransformNow();
    node->_ClearDirty();
    p.PlaceNode(*node, world);
    EXPECT_TRUE(node->IsDirty());
    EXPECT_EQ(node->GetTranslation(), qCVec3(12, 4, 6));
    EXPECT_EQ(node->GetRotation(), qCQuaternion());
    // Row lengths 2 times the drawn width (2 x 0.5 x 3) on X and Z, the height (2 x 2) on Y.
    EXPECT_EQ(node->GetScale(), qCVec3(6, 8, 6));
    node->_ClearDirty();
    p.PlaceNode(*node, world);
    EXPECT_FALSE(node->IsDirty());

    // A frame without X keeps the unit X axis for the rotation, and no width on X.
    p.m_v3At = qCVec3(0, 0, 1);
    p.PlaceNode(*node, qCMatrix4::Identity);
    const qCQuaternion& q = node->GetRotation();
    EXPECT_TRUE(std::isfinite(q.m_fX) && std::isfinite(q.m_fY) && std::isfinite(q.m_fZ) && std::isfinite(q.m_fW));
    EXPECT_EQ(node->GetScale().m_fX, 0.0f);
}
