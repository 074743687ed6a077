#include "render/Camera.h"

#include "app/MainWindow.h"
#include "maths/MatrixViewProjection.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
void ExpectPointNear(const qCVec3& a, const qCVec3& b, f32 eps = 1e-3f)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, eps);
    EXPECT_NEAR(a.m_fY, b.m_fY, eps);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, eps);
}

// Looking along +z from the origin (the world's -x is the screen's right), depth range 1 to 3.
qCCamera MakeRayCamera(bool perspective, f32 aspect)
{
    qCCamera camera;
    camera.m_fFov = 90.0f;
    camera.m_v3Eye = qCVec3(0, 0, 0);
    camera.m_v3Target = qCVec3(0, 0, 10);
    camera.m_bOrthographic = !perspective;
    camera.m_fAspect = aspect;
    camera.m_fNear = 1.0f;
    camera.m_fFar = 3.0f;
    camera.m_fOrthoHeight = 2.0f;
    return camera;
}
} // namespace

TEST(Camera, ScreenToWorldRayThroughWindowPoints)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bPerspective;
        f32 m_fAspect;
        qCVec2 m_vScreen;
        qCVec3 m_vNear, m_vFar;
    };
    // Depth 0 lies at 2nf / (n + f) = 1.5 in perspective (depth -1..1), on the near plane (1) in
    // orthographic (depth 0..1).
    const SCase cases[] = {
        {"centre", true, 0.0f, {100, 50}, {0, 0, 1.5f}, {0, 0, 3}},
        {"top left", true, 0.0f, {0, 0}, {3, 1.5f, 1.5f}, {6, 3, 3}},
        {"bottom right", true, 0.0f, {200, 100}, {-3, -1.5f, 1.5f}, {-6, -3, 3}},
        {"own aspect", true, 1.0f, {0, 0}, {1.5f, 1.5f, 1.5f}, {3, 3, 3}},
        {"orthographic centre", false, 0.0f, {100, 50}, {0, 0, 1}, {0, 0, 3}},
        {"orthographic top left", false, 0.0f, {0, 0}, {2, 1, 1}, {2, 1, 3}},
    };
    qIRenderWindow window(nullptr, nullptr);
    window.m_uClientWidth = 200;
    window.m_uClientHeight = 100;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qCVec3 nearPoint, farPoint;
        ScreenToWorldRay(window, MakeRayCamera(c.m_bPerspective, c.m_fAspect), c.m_vScreen, nearPoint, farPoint);
        ExpectPointNear(nearPoint, c.m_vNear);
        ExpectPointNear(farPoint, c.m_vFar);
    }
}

TEST(Camera, InverseViewProjectionUndoesTheProjection)
{
    qCCamera camera = MakeRayCamera(true, 0.0f);
    camera.m_v3Eye = qCVec3(4, 5, -6);
    camera.m_v3Target = qCVec3(1, 0, 2);
    const qCUInt2 size(320, 180);
    qCMatrix4 viewProjection, product;
    camera.GetViewProjMatrix(size, viewProjection);
    product.SetProduct(camera.GetInverseViewProjMatrix(size), viewProjection);
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m_af[r][c], r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;
}

TEST(Camera, DegenerateViewsGiveTheEyeAndNoInfinities)
{
    qCCamera camera = MakeRayCamera(true, 0.0f);
    camera.m_v3Eye = qCVec3(1, 2, 3);
    qIRenderWindow window(nullptr, nullptr);
    qCVec3 nearPoint(9, 9, 9), farPoint(9, 9, 9);
    // An empty (minimised) window.
    ScreenToWorldRay(window, camera, qCVec2(0, 0), nearPoint, farPoint);
    ExpectPointNear(nearPoint, camera.m_v3Eye);
    ExpectPointNear(farPoint, camera.m_v3Eye);
    // A zero-height viewport and a flat orthographic view cannot be inverted.
    const qCMatrix4 zeroHeight = camera.GetInverseViewProjMatrix(qCUInt2(320, 0));
    EXPECT_EQ(0, std::memcmp(&qCMatrix4::Identity, &zeroHeight, sizeof(qCMatrix4)));
    camera.m_bOrthographic = true;
    camera.m_fOrthoHeight = 0.0f;
    const qCMatrix4 flat = camera.GetInverseViewProjMatrix(qCUInt2(320, 180));
    EXPECT_EQ(0, std::memcmp(&qCMatrix4::Identity, &flat, sizeof(qCMatrix4)));
}

namespace
{
qCVec3 Row(const qCMatrix4& m, u32 r) { return qCVec3(m.m_af[r][0], m.m_af[r][1], m.m_af[r][2]); }

// p M for a row vector p with w = 1, divided by the resulting w.
qCVec3 TransformProjective(const qCMatrix4& m, const qCVec3& p)
{
    f32 out[4];
    for (u32 c = 0; c < 4; ++c)
        out[c] = p.m_fX * m.m_af[0][c] + p.m_fY * m.m_af[1][c] + p.m_fZ * m.m_af[2][c] + m.m_af[3][c];
    return qCVec3(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

void ExpectIdentityRotation(const qCMatrix4& m)
{
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 4; ++c)
            EXPECT_EQ(m.m_af[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
}
} // namespace

TEST(Camera, DefaultLookAtBasisAndAxes)
{
    const qCCamera camera;
    qCMatrix4 world;
    camera.GetWorldMatrix(world);
    const f32 s3 = 1.0f / std::sqrt(3.0f), s2 = 1.0f / std::sqrt(2.0f);
    ExpectPointNear(Row(world, 2), qCVec3(s3, s3, s3), 1e-5f);
    ExpectPointNear(Row(world, 0), qCVec3(s2, 0, -s2), 1e-5f);
    ExpectPointNear(Row(world, 3), qCVec3(10, 10, 10), 0.0f);
    ExpectPointNear(camera.m_v3OrthoUp, Row(world, 1), 0.0f);
    // The right axis points to the camera's left: minus row 0.
    ExpectPointNear(camera.GetRightAxis(), qCVec3(-s2, 0, s2), 1e-5f);
    ExpectPointNear(camera.GetHorizontalRightAxis(), qCVec3(-s2, 0, s2), 1e-5f);
    qCVec3 forward;
    camera.GetHorizontalForward(forward);
    ExpectPointNear(forward, qCVec3(-s2, 0, -s2), 1e-5f);
    ExpectPointNear(camera.GetBackAxisXZ(), qCVec3(s2, 0, s2), 1e-5f);

    // The view matrix undoes the world matrix.
    qCMatrix4 view, product;
    camera.GetViewMatrix(view);
    product.SetProduct(view, world);
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m_af[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
}

TEST(Camera, DegenerateLookAtFallsBack)
{
    // Eye on the target: identity rotation, the eye as translation, the orthonormal up untouched.
    qCCamera onTarget;
    onTarget.m_v3Eye = onTarget.m_v3Target = qCVec3(1, 2, 3);
    onTarget.m_v3OrthoUp = qCVec3(7, 8, 9);
    qCMatrix4 world;
    onTarget.GetWorldMatrix(world);
    ExpectIdentityRotation(world);
    ExpectPointNear(Row(world, 3), qCVec3(1, 2, 3), 0.0f);
    ExpectPointNear(onTarget.m_v3OrthoUp, qCVec3(7, 8, 9), 0.0f);
    qCVec3 forward;
    onTarget.GetHorizontalForward(forward);
    ExpectPointNear(forward, qCVec3(0, 0, 1), 0.0f);

    // Straight down with up (0, 1, 0): identity rotation, and the right axis falls back to the
    // recorded orthonormal up (0, 1, 0), itself along the view, so to (1, 0, 0).
    qCCamera down;
    down.m_v3Eye = qCVec3(0, 10, 0);
    down.m_v3Target = qCVec3(0, 0, 0);
    down.GetWorldMatrix(world);
    ExpectIdentityRotation(world);
    ExpectPointNear(down.GetRightAxis(), qCVec3(1, 0, 0), 0.0f);
    // An earlier tilted basis leaves an orthonormal up to build the axis from.
    down.m_v3OrthoUp = qCVec3(0, 0, -1);
    ExpectPointNear(down.GetRightAxis(), qCVec3(-1, 0, 0), 1e-6f);
    down.GetHorizontalForward(forward);
    ExpectPointNear(forward, qCVec3(0, 0, 1), 0.0f);
    ExpectPointNear(down.GetBackAxisXZ(), qCVec3(0, 0, -1), 0.0f);

    // A right axis that is vertical has no horizontal part: (1, 0, 0) rather than a division by 0.
    qCCamera rolled;
    rolled.m_v3Eye = qCVec3(0, 0, 0);
    rolled.m_v3Target = qCVec3(0, 0, 5);
    rolled.m_v3Up = qCVec3(1, 0, 0);
    ExpectPointNear(rolled.GetRightAxis(), qCVec3(0, -1, 0), 1e-6f);
    ExpectPointNear(rolled.GetHorizontalRightAxis(), qCVec3(1, 0, 0), 0.0f);
}

TEST(Camera, MatrixModeAndSetters)
{
    qCCamera camera;
    qCMatrix4 explicitView;
    explicitView.m_af[3][0] = -4.0f; // the camera sits at x = 4
    camera.SetViewMatrix(explicitView);
    EXPECT_TRUE(camera.m_bUseViewMatrix);
    qCMatrix4 view, world;
    camera.GetViewMatrix(view);
    EXPECT_EQ(0, std::memcmp(&view, &explicitView, sizeof(qCMatrix4)));
    camera.GetWorldMatrix(world);
    EXPECT_EQ(world.m_af[3][0], 4.0f);

    // A singular explicit matrix gives the identity world matrix.
    qCMatrix4 flat;
    flat.m_af[1][1] = 0.0f;
    camera.SetViewMatrix(flat);
    camera.GetWorldMatrix(world);
    EXPECT_EQ(0, std::memcmp(&world, &qCMatrix4::Identity, sizeof(qCMatrix4)));

    // Writing the eye, the target or the up vector leaves matrix mode; the planes do not.
    camera.SetFov(50.0f);
    camera.SetNear(1.0f);
    camera.SetFar(100.0f);
    EXPECT_TRUE(camera.m_bUseViewMatrix);
    using Setter = void (qCCamera::*)(const qCVec3&);
    for (Setter setter : {&qCCamera::SetEye, &qCCamera::SetTarget, &qCCamera::SetUp})
    {
        camera.m_bUseViewMatrix = true;
        (camera.*setter)(qCVec3(0, 1, 2));
        EXPECT_FALSE(camera.m_bUseViewMatrix);
    }

    // A copy keeps both mode flags and the orthonormal up.
    camera.m_bUseViewMatrix = camera.m_bOrthographic = true;
    camera.m_v3OrthoUp = qCVec3(0, 0, 1);
    const qCCamera copy(camera);
    EXPECT_TRUE(copy.m_bUseViewMatrix && copy.m_bOrthographic);
    ExpectPointNear(copy.m_v3OrthoUp, qCVec3(0, 0, 1), 0.0f);
    EXPECT_EQ(copy.GetTypeId(), 5775u);
}

TEST(Camera, ProjectionsAspectAndFog)
{
    qCCamera camera;
    camera.m_fNear = 2.0f;
    camera.m_fFov = 90.0f;
    qCMatrix4 projection;
    // Aspect 0 takes the viewport's ratio; any other value is used as it is.
    camera.GetProjMatrix(qCUInt2(1920, 1080), projection);
    EXPECT_NEAR(projection.m_af[0][0], 1.0f / 1.7777778f, 1e-6f);
    EXPECT_NEAR(projection.m_af[1][1], 1.0f, 1e-6f);
    EXPECT_EQ(projection.m_af[2][3], -1.0f);
    EXPECT_EQ(projection.m_af[3][3], 0.0f);
    camera.m_fAspect = 2.0f;
    camera.GetProjMatrix(qCUInt2(1920, 1080), projection);
    EXPECT_NEAR(projection.m_af[0][0], 0.5f, 1e-6f);

    // Perspective depth: -1 at the near plane, 1 at the far plane.
    EXPECT_NEAR(TransformProjective(projection, qCVec3(0, 0, -2)).m_fZ, -1.0f, 1e-5f);
    EXPECT_NEAR(TransformProjective(projection, qCVec3(0, 0, -5000)).m_fZ, 1.0f, 1e-4f);

    // Fog clips only the projection that asks for it.
    camera.m_oFog.m_bEnabled = true;
    EXPECT_EQ(camera.GetEffectiveFar(), 400.0f);
    camera.GetProjMatrix(qCUInt2(1, 1), projection, true);
    EXPECT_NEAR(TransformProjective(projection, qCVec3(0, 0, -400)).m_fZ, 1.0f, 1e-5f);
    qCMatrix4 viewProjection, view, expected;
    camera.GetViewProjMatrix(qCUInt2(1, 1), viewProjection);
    camera.GetViewMatrix(view);
    camera.GetProjMatrix(qCUInt2(1, 1), projection, false);
    expected.SetProduct(projection, view);
    EXPECT_EQ(0, std::memcmp(&viewProjection, &expected, sizeof(qCMatrix4)));
    camera.m_oFog.m_fEnd = 9000.0f;
    EXPECT_EQ(camera.GetEffectiveFar(), 5000.0f);

    // Orthographic depth: 0 at the near plane, 1 at the far plane; the inverse maps them back.
    camera.m_bOrthographic = true;
    camera.m_fOrthoHeight = 4.0f;
    camera.m_fAspect = 1.0f;
    camera.m_fNear = 1.0f;
    camera.m_fFar = 11.0f;
    qCMatrix4 inverse;
    camera.GetProjMatrix(qCUInt2(1, 1), projection);
    camera.GetInvProjMatrix(qCUInt2(1, 1), inverse);
    const qCVec3 nearClip = TransformProjective(projection, qCVec3(2, 2, -1));
    const qCVec3 farClip = TransformProjective(projection, qCVec3(0, 0, -11));
    ExpectPointNear(nearClip, qCVec3(1, 1, 0), 1e-6f);
    EXPECT_NEAR(farClip.m_fZ, 1.0f, 1e-6f);
    ExpectPointNear(TransformProjective(inverse, nearClip), qCVec3(2, 2, -1), 1e-5f);
    ExpectPointNear(TransformProjective(inverse, farClip), qCVec3(0, 0, -11), 1e-5f);
}

TEST(Camera, ClipToWorldAndMatrixSelection)
{
    for (bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic);
        qCCamera camera;
        camera.m_bOrthographic = orthographic;
        camera.m_v3Eye = qCVec3(3, -2, 7);
        camera.m_v3Target = qCVec3(-1, 4, 0);
        qSCameraMatrices matrices;
        camera.GetMatrices(matrices, qCUInt2(640, 360), 3);
        EXPECT_EQ(matrices.m_uContent, 3u);
        qCMatrix4 product;
        product.SetProduct(matrices.m_m4ClipToWorld, matrices.m_m4ViewProj);
        for (u32 r = 0; r < 4; ++r)
            for (u32 c = 0; c < 4; ++c)
                EXPECT_NEAR(product.m_af[r][c], r == c ? 1.0f : 0.0f, 2e-3f) << r << "," << c;
    }
    // which selects the matrices; 0 fills none and stores 0.
    const qCCamera camera;
    qSCameraMatrices matrices;
    matrices.m_m4ViewProj.m_af[0][1] = matrices.m_m4ClipToWorld.m_af[0][1] = 42.0f;
    camera.GetMatrices(matrices, qCUInt2(4, 4), 0);
    EXPECT_EQ(matrices.m_uContent, 0u);
    EXPECT_EQ(matrices.m_m4ViewProj.m_af[0][1], 42.0f);
    EXPECT_EQ(matrices.m_m4ClipToWorld.m_af[0][1], 42.0f);
    camera.GetMatrices(matrices, qCUInt2(4, 4), 2);
    EXPECT_EQ(matrices.m_uContent, 2u);
    EXPECT_EQ(matrices.m_m4ViewProj.m_af[0][1], 42.0f);
    EXPECT_NE(matrices.m_m4ClipToWorld.m_af[0][1], 42.0f);
}

TEST(Camera, ViewMatrixIsTheWorldMatrixInvertedBitForBit)
{
    const struct
    {
        qCVec3 m_v3Eye, m_v3Target, m_v3Up;
    } cases[] = {
        {{10, 10, 10}, {0, 0, 0}, {0, 1, 0}},
        {{-3, 2.5f, 7}, {4, -1, 0.25f}, {0, 1, 0}},
        {{0, 5, 0}, {0, 0, 0}, {0, 1, 0}}, // looking straight down: no side axis
        {{1, 2, 3}, {1, 2, 3}, {0, 1, 0}}, // eye on the target
        {{1, 2, 3}, {4, 2, 3}, {0, 0, 0}}, // no up
    };
    for (const auto& c : cases)
    {
        qCCamera a, b;
        a.m_v3Eye = b.m_v3Eye = c.m_v3Eye;
        a.m_v3Target = b.m_v3Target = c.m_v3Target;
        a.m_v3Up = b.m_v3Up = c.m_v3Up;
        a.m_v3OrthoUp = b.m_v3OrthoUp = qCVec3(7, 8, 9);
        qCMatrix4 world, view;
        a.GetWorldMatrix(world);
        b.GetViewMatrix(view);
        for (u32 r = 0; r < 3; ++r)
        {
            for (u32 k = 0; k < 3; ++k)
                EXPECT_EQ(view.m_af[r][k], world.m_af[k][r]) << "row " << r << " col " << k;
            EXPECT_EQ(view.m_af[r][3], 0.0f);
            EXPECT_EQ(view.m_af[3][r], -(world.m_af[3][0] * world.m_af[r][0] + world.m_af[3][1] * world.m_af[r][1] +
                                         world.m_af[3][2] * world.m_af[r][2]));
        }
        EXPECT_EQ(view.m_af[3][3], 1.0f);
        EXPECT_EQ(0, std::memcmp(&a.m_v3OrthoUp, &b.m_v3OrthoUp, sizeof(qCVec3)));
    }
}

TEST(Camera, FillViewProjectionWritesTheAskedParts)
{
    qCCamera camera;
    camera.m_v3Eye = qCVec3(3, -2, 7);
    camera.m_v3Target = qCVec3(-1, 4, 0);
    const qCUInt2 viewport(640, 360);
    qCMatrix4 viewProjection, clipToWorld;
    camera.GetViewProjMatrix(viewport, viewProjection);
    camera.GetInvViewProjMatrix(viewport, clipToWorld);
    // {parts asked, view-projection written, inverse written}
    const struct
    {
        u32 parts;
        bool direct, inverse;
    } cases[] = {{1, true, false}, {2, false, true}, {3, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parts);
        qSViewProjection record;
        record.m_mViewProjection.m_af[0][1] = record.m_mInverse.m_af[0][1] = 42.0f;
        record.m_fWidth = 7.0f;
        camera.FillViewProjection(record, viewport, c.parts);
        EXPECT_EQ(record.m_uParts, c.parts);
        EXPECT_EQ(record.m_fWidth, 7.0f);
        EXPECT_EQ(record.m_mViewProjection.m_af[0][1], c.direct ? viewProjection.m_af[0][1] : 42.0f);
        EXPECT_EQ(record.m_mInverse.m_af[0][1], c.inverse ? clipToWorld.m_af[0][1] : 42.0f);
    }
}

// The fog record is reflected as a plain value class with no members of its own: its owners store
// and edit its four fields themselves. Both constructors keep opaque white and fog off.
TEST(Camera, FogRecordIsAPlainValueClassWithItsDefaults)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCFogSettings::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x00001691u);
    EXPECT_TRUE(meta->GetAttributes().IsEmpty());
    EXPECT_TRUE(meta->GetProperties().IsEmpty());

    const qCFogSettings plain, ranged(5.0f, 9.0f);
    for (const qCFogSettings* fog : {&plain, &ranged})
    {
        EXPECT_EQ(fog->m_oColor.m_fR, 1.0f);
        EXPECT_EQ(fog->m_oColor.m_fA, 1.0f);
        EXPECT_FALSE(fog->m_bEnabled);
    }
    EXPECT_EQ(plain.m_fStart, 200.0f);
    EXPECT_EQ(plain.m_fEnd, 400.0f);
    EXPECT_EQ(ranged.m_fStart, 5.0f);
    EXPECT_EQ(ranged.m_fEnd, 9.0f);
}
