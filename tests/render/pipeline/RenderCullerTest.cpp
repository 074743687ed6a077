// The frustum, sphere and cone cullers' volume tests at their tolerances and edges.
#include "render/pipeline/culling/RenderCuller.h"

#include "maths/Box.h"
#include "maths/Frustum.h"
#include "render/Camera.h"
#include "render/pipeline/layers/RenderPass.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The unit cube [-1, 1]^3 as six outward planes.
qSFrustumPlaneList CubePlanes()
{
    qSFrustumPlaneList list;
    const qCVec4 planes[6] = {qCVec4(1, 0, 0, 1),  qCVec4(-1, 0, 0, 1), qCVec4(0, 1, 0, 1),
                              qCVec4(0, -1, 0, 1), qCVec4(0, 0, 1, 1),  qCVec4(0, 0, -1, 1)};
    for (u32 i = 0; i < 6; ++i)
        list.m_av4Storage[i] = planes[i];
    return list;
}

qCBox3 Box(const qCVec3& lo, const qCVec3& hi)
{
    qCBox3 box;
    box.m_v3Min = lo;
    box.m_v3Max = hi;
    return box;
}
} // namespace

TEST(RenderCuller, FrustumBoxSphereAndConeAtTheirEdges)
{
    qCFrustumRenderCuller culler;
    culler.Prepare(qCMatrix4::Identity, CubePlanes(), qCVec3(0, 0, 0), 0.1f, 10.0f, false);
    struct SBoxCase
    {
        f32 m_fLow;
        bool m_bCulled;
    } boxes[] = {
        {0.5f, false},   // straddles x = 1
        {1.0f, false},   // touches
        {1.0009f, false}, // within the tolerance
        {1.002f, true},
        {3.0f, true},
    };
    for (const SBoxCase& c : boxes)
        EXPECT_EQ(culler.IsBoxCulled(Box(qCVec3(c.m_fLow, 0, 0), qCVec3(c.m_fLow + 1, 0.5f, 0.5f))), c.m_bCulled)
            << c.m_fLow;
    // A plane normal of -0.0 takes the maximum corner like any negative one.
    qSFrustumPlaneList signedZero;
    signedZero.m_uCount = 1;
    signedZero.m_av4Storage[0] = qCVec4(-0.0f, 1.0f, 0.0f, 1.0f);
    culler.Prepare(qCMatrix4::Identity, signedZero, qCVec3(), 0, 1, false);
    EXPECT_FALSE(culler.IsBoxCulled(Box(qCVec3(-5, 0.5f, 0), qCVec3(5, 2, 0))));
    EXPECT_TRUE(culler.IsBoxCulled(Box(qCVec3(-5, 1.5f, 0), qCVec3(5, 2, 0))));

    culler.Prepare(qCMatrix4::Identity, CubePlanes(), qCVec3(), 0, 1, false);
    EXPECT_FALSE(culler.IsSphereCulled(qCVec3(1.5f, 0, 0), 0.5f)) << "touching from outside";
    EXPECT_TRUE(culler.IsSphereCulled(qCVec3(1.5f, 0, 0), 0.499f));
    // An apex inside every plane keeps the cone, whatever its axis.
    for (const qCVec3& axis : {qCVec3(1, 0, 0), qCVec3(0, -1, 0), qCVec3(0, 0, 1)})
        EXPECT_FALSE(culler.IsConeCulled(qCVec3(0.9f, 0, 0), axis, 100.0f, 0.2f));
    // Apex outside: pointing away is culled, pointing back in is not; a wide base reaching in is not.
    EXPECT_TRUE(culler.IsConeCulled(qCVec3(2, 0, 0), qCVec3(1, 0, 0), 1.0f, 0.3f));
    EXPECT_FALSE(culler.IsConeCulled(qCVec3(2, 0, 0), qCVec3(-1, 0, 0), 2.0f, 0.1f));
    EXPECT_FALSE(culler.IsConeCulled(qCVec3(2, 0, 0), qCVec3(0, 1, 0), 1.0f, 1.2f));
    EXPECT_TRUE(culler.IsConeCulled(qCVec3(2, 0, 0), qCVec3(0, 1, 0), 1.0f, 0.5f));

    // No planes: nothing is culled.
    qSFrustumPlaneList none;
    none.m_uCount = 0;
    culler.Prepare(qCMatrix4::Identity, none, qCVec3(), 0, 1, false);
    EXPECT_FALSE(culler.IsBoxCulled(Box(qCVec3(1e6f, 1e6f, 1e6f), qCVec3(2e6f, 2e6f, 2e6f))));
    EXPECT_FALSE(culler.IsSphereCulled(qCVec3(1e6f, 0, 0), 0));
    EXPECT_FALSE(culler.IsConeCulled(qCVec3(1e6f, 0, 0), qCVec3(1, 0, 0), 1, 0.1f));
}

TEST(RenderCuller, FrustumFromAViewProjectionKeepsWhatTheCameraSees)
{
    qCMatrix4 projection;
    projection.SetPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    qSFrustumPlaneList frustum;
    ExtractFrustumPlanes(frustum.m_av4Storage, projection);
    qCFrustumRenderCuller culler;
    culler.Prepare(qCMatrix4::Identity, frustum, qCVec3(), 1, 100, false);
    // The camera looks down -Z.
    EXPECT_FALSE(culler.IsSphereCulled(qCVec3(0, 0, -10), 1));
    EXPECT_TRUE(culler.IsSphereCulled(qCVec3(0, 0, 10), 1));
    EXPECT_TRUE(culler.IsSphereCulled(qCVec3(0, 0, -200), 1));
    EXPECT_TRUE(culler.IsBoxCulled(Box(qCVec3(50, -1, -11), qCVec3(52, 1, -9))));
}

// The view data's planes are what the pipelines hand their cullers: a camera far from the origin
// keeps what lies before it (the planes once had inverted normals, so only what sat near the
// origin survived) and culls what lies behind and beside it.
TEST(RenderCuller, ViewDataPlanesFollowACameraAwayFromTheOrigin)
{
    qCCamera camera;
    camera.SetEye(qCVec3(40.0f, 3.0f, -8.0f));
    camera.SetTarget(qCVec3(40.0f, 1.0f, 0.0f));
    camera.SetFov(60.0f);
    camera.SetNear(0.1f);
    camera.SetFar(500.0f);
    qCMatrix4 viewProjection;
    camera.GetViewProjMatrix(qCUInt2(320, 180), viewProjection);
    const qSRenderViewData data(qCMatrix4::Identity, viewProjection);
    qSFrustumPlaneList frustum;
    for (u32 i = 0; i < 6; ++i)
        frustum.m_av4Storage[i] = data.m_av4Planes[i];
    qCFrustumRenderCuller culler;
    culler.Prepare(qCMatrix4::Identity, frustum, camera.m_v3Eye, 0.1f, 500.0f, false);
    struct SCase
    {
        qCVec3 m_v3Min, m_v3Max;
        bool m_bCulled;
    };
    const SCase cases[] = {
        {{38.0f, 0.0f, -2.0f}, {42.0f, 0.0f, 2.0f}, false}, // the ground ahead
        {{40.5f, 2.0f, 0.0f}, {41.0f, 2.4f, 0.0f}, false},  // a label above it
        {{38.0f, 0.0f, -30.0f}, {42.0f, 1.0f, -20.0f}, true}, // behind the eye
        {{-6.0f, 0.0f, -6.0f}, {6.0f, 0.0f, 6.0f}, true},     // far to the side, round the origin
        {{38.0f, 0.0f, 600.0f}, {42.0f, 1.0f, 610.0f}, true}, // past the far plane
    };
    for (const SCase& c : cases)
        EXPECT_EQ(culler.IsBoxCulled(Box(c.m_v3Min, c.m_v3Max)), c.m_bCulled)
            << c.m_v3Min.m_fX << " " << c.m_v3Min.m_fZ;
}

TEST(RenderCuller, SphereAndConeCullers)
{
    qCSphereRenderCuller sphere;
    sphere.m_v3Centre = qCVec3(0, 0, 0);
    sphere.m_fRadius = 2.0f;
    // At exactly R + r the squared sum is not smaller than the squared distance: kept.
    EXPECT_FALSE(sphere.IsSphereCulled(qCVec3(3, 0, 0), 1.0f));
    EXPECT_TRUE(sphere.IsSphereCulled(qCVec3(3.01f, 0, 0), 1.0f));
    EXPECT_FALSE(sphere.IsBoxCulled(Box(qCVec3(1.9f, -5, -5), qCVec3(4, 5, 5))));
    EXPECT_TRUE(sphere.IsBoxCulled(Box(qCVec3(2.1f, -5, -5), qCVec3(4, 5, 5))));
    // The box's corner region: each axis within R, the corner itself beyond it.
    EXPECT_TRUE(sphere.IsBoxCulled(Box(qCVec3(1.5f, 1.5f, 1.5f), qCVec3(3, 3, 3))));
    EXPECT_FALSE(sphere.IsConeCulled(qCVec3(5, 0, 0), qCVec3(-1, 0, 0), 4.0f, 0.3f));
    EXPECT_TRUE(sphere.IsConeCulled(qCVec3(5, 0, 0), qCVec3(1, 0, 0), 4.0f, 0.3f));

    qCConeRenderCuller cone;
    cone.m_oCone = qCCone(qCVec3(0, 0, 0), qCVec3(0, 0, 1), 10.0f, 0.4f);
    EXPECT_FALSE(cone.IsConeCulled(qCVec3(100, 100, 100), qCVec3(1, 0, 0), 1, 0.1f));
    EXPECT_FALSE(cone.IsSphereCulled(qCVec3(0, 0, 5), 0.5f));
    EXPECT_TRUE(cone.IsSphereCulled(qCVec3(0, 0, -5), 0.5f));
    EXPECT_FALSE(cone.IsBoxCulled(Box(qCVec3(-1, -1, 4), qCVec3(1, 1, 6))));
    EXPECT_TRUE(cone.IsBoxCulled(Box(qCVec3(-1, -1, -30), qCVec3(1, 1, -20))));
}

TEST(RenderCuller, InterfaceIsAbstractAndReportedByTheConcreteCullers)
{
    EnsureMetaStarted();
    qCFrustumRenderCuller frustum;
    qCSphereRenderCuller sphere;
    EXPECT_EQ(frustum.GetTypeId(), 0x135B35C2u);
    EXPECT_EQ(sphere.GetMetaClass(), qIRenderCuller::GetStaticMetaClass());
    ASSERT_NE(qIRenderCuller::GetStaticMetaClass(), nullptr);
    EXPECT_EQ(qIRenderCuller::GetStaticMetaClass()->CreateInstance(), nullptr);
}
