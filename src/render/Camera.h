// The camera as the game holds it: eye, target, up and vertical field of view (degrees), with the
// two axes the game's debug move input is turned by. The camera subsystem builds its modifiers and
// projections on these fields.
#pragma once

#include "maths/IntVector.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"

class qIRenderWindow;

class qCCamera
{
public:
    qCVec3 m_vEye{0.0f, 0.0f, 0.0f};
    qCVec3 m_vTarget{0.0f, 0.0f, 10.0f};
    qCVec3 m_vUp{0.0f, 1.0f, 0.0f};
    f32 m_fFov = 70.0f;
    bool m_bPerspective = true;
    // Width over height; 0 takes the viewport's.
    f32 m_fAspect = 0.0f;
    f32 m_fNear = 0.01f;
    f32 m_fFar = 1000.0f;
    // The width and height seen when not in perspective.
    f32 m_fOrthoWidth = 10.0f;
    f32 m_fOrthoHeight = 10.0f;

    // The view direction turned a quarter to the right in the horizontal plane, normalised; zero
    // when the camera looks straight up or down.
    qCVec3 GetRightAxis() const;
    // Eye minus target, normalised; zero when they coincide.
    qCVec3 GetViewAxis() const;

    // The view matrix (the inverse of the camera's world matrix) times its projection for a
    // viewport of that size; row vectors, translation in the fourth row.
    void GetViewProjMatrix(const qCUInt2& viewportSize, qCMatrix4& out) const;
    // Its inverse; the identity when the view-projection cannot be inverted (an empty viewport, a
    // zero orthographic size or depth range).
    qCMatrix4 GetInverseViewProjMatrix(const qCUInt2& viewportSize) const;
};

// The world points under window point screen (pixels, y down) on the near (depth 0) and far
// (depth 1) planes of camera, over the window's client size. An empty window or a camera that
// cannot be inverted gives the eye for both points.
void ScreenToWorldRay(const qIRenderWindow& window, const qCCamera& camera, const qCVec2& screen, qCVec3& nearPoint,
                      qCVec3& farPoint);
