#include "render/Camera.h"

#include "app/MainWindow.h"

#include <gtest/gtest.h>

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
    camera.m_bPerspective = perspective;
    camera.m_fAspect = aspect;
    camera.m_fNear = 1.0f;
    camera.m_fFar = 3.0f;
    camera.m_fOrthoWidth = 4.0f;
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
    // Depth 0 lies at 2nf / (n + f) = 1.5 in perspective, halfway (2) in orthographic.
    const SCase cases[] = {
        {"centre", true, 0.0f, {100, 50}, {0, 0, 1.5f}, {0, 0, 3}},
        {"top left", true, 0.0f, {0, 0}, {3, 1.5f, 1.5f}, {6, 3, 3}},
        {"bottom right", true, 0.0f, {200, 100}, {-3, -1.5f, 1.5f}, {-6, -3, 3}},
        {"own aspect", true, 1.0f, {0, 0}, {1.5f, 1.5f, 1.5f}, {3, 3, 3}},
        {"orthographic centre", false, 0.0f, {100, 50}, {0, 0, 2}, {0, 0, 3}},
        {"orthographic top left", false, 0.0f, {0, 0}, {2, 1, 2}, {2, 1, 3}},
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
    camera.m_vEye = qCVec3(4, 5, -6);
    camera.m_vTarget = qCVec3(1, 0, 2);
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
    camera.m_vEye = qCVec3(1, 2, 3);
    qIRenderWindow window(nullptr, nullptr);
    qCVec3 nearPoint(9, 9, 9), farPoint(9, 9, 9);
    // An empty (minimised) window.
    ScreenToWorldRay(window, camera, qCVec2(0, 0), nearPoint, farPoint);
    ExpectPointNear(nearPoint, camera.m_vEye);
    ExpectPointNear(farPoint, camera.m_vEye);
    // A zero-height viewport and a flat orthographic view cannot be inverted.
    const qCMatrix4 zeroHeight = camera.GetInverseViewProjMatrix(qCUInt2(320, 0));
    EXPECT_EQ(0, std::memcmp(&qCMatrix4::Identity, &zeroHeight, sizeof(qCMatrix4)));
    camera.m_bPerspective = false;
    camera.m_fOrthoHeight = 0.0f;
    const qCMatrix4 flat = camera.GetInverseViewProjMatrix(qCUInt2(320, 180));
    EXPECT_EQ(0, std::memcmp(&qCMatrix4::Identity, &flat, sizeof(qCMatrix4)));
}
