// View frusta: the six planes from a view-projection matrix or from a camera basis, the frustum
// description that cameras hand to the immediate renderer, and the corners of either.
#pragma once

#include "platform/Types.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"

// Planes left, right, top, bottom, near, far, each normalised, normals out of the frustum.
void ExtractFrustumPlanes(qCVec4 planes[6], const qCMatrix4& viewProjection);
// Planes right, left, top, bottom, near, far from the eye and its unit axes.
void BuildFrustumPlanes(qCVec4 planes[6], const qCVec3& right, const qCVec3& up, const qCVec3& forward,
                        const qCVec3& eye, f32 nearDist, f32 halfWidth, f32 halfHeight, f32 farDist);
// Each corner meets three planes (in ExtractFrustumPlanes' order): near right-top, left-top,
// left-bottom, right-bottom, then the far four. All eight are computed; the result is that of the
// near left-bottom corner, the last one computed.
bool GetFrustumCornersFromPlanes(const qCVec4 planes[6], qCVec3 out[8]);

// A frustum for drawing: transform rows right, up, forward, position.
struct qSImFrustum
{
    qCMatrix4 m_m4Transform;
    f32 m_fNear = 1.0f;
    f32 m_fFar = 10.0f;
    f32 m_fAspect = 1.7777778f;
    f32 m_fFovY = 0.0f; // full vertical angle, radians
    f32 m_fRoll = 0.0f; // about the forward axis, radians

    qSImFrustum(const qCVec3& position, const qCVec3& lookDir, f32 fovY, f32 roll);
    qSImFrustum(const qCVec3& position, const qCVec3& lookDir, f32 fovY, f32 roll, f32 nearDist, f32 farDist);

    // Axes from the look direction (nearly vertical looks take x as right), then the roll.
    void Orient(const qCVec3& lookDir);
    // Near right-top, left-top, left-bottom, right-bottom, then the same at the far distance: half
    // height = distance x tan(fovY / 2), half width = half height x aspect.
    void GetCorners(qCVec3 out[8]) const;
};
