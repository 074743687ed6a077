#include "render/Camera.h"

#include "app/MainWindow.h"
#include "render/ViewUtils.h"

#include <cmath>

qCVec3 qCCamera::GetRightAxis() const
{
    const qCVec3 forward = m_vTarget - m_vEye;
    qCVec3 right(forward.m_fZ, 0.0f, -forward.m_fX);
    if (!right.Normalize())
        return qCVec3(0.0f, 0.0f, 0.0f);
    return right;
}

qCVec3 qCCamera::GetViewAxis() const
{
    qCVec3 axis = m_vEye - m_vTarget;
    if (!axis.Normalize())
        return qCVec3(0.0f, 0.0f, 0.0f);
    return axis;
}

void qCCamera::GetViewProjMatrix(const qCUInt2& viewportSize, qCMatrix4& out) const
{
    qCMatrix4 view, projection;
    SetLookAt(view, m_vEye, m_vTarget, m_vUp);
    if (m_bPerspective)
    {
        f32 aspect = m_fAspect;
        if (aspect == 0.0f)
            aspect = viewportSize.m_uY == 0 ? 0.0f : f32(viewportSize.m_uX) / f32(viewportSize.m_uY);
        projection.SetPerspective(DegToRad(m_fFov), aspect, m_fNear, m_fFar);
    }
    else
    {
        const f32 halfWidth = 0.5f * m_fOrthoWidth, halfHeight = 0.5f * m_fOrthoHeight;
        projection.SetOrthographic(-halfWidth, halfHeight, halfWidth, -halfHeight, m_fNear, m_fFar);
    }
    out.SetProduct(projection, view);
}

namespace
{
// False when the view-projection has no finite inverse.
bool InvertViewProjection(const qCCamera& camera, const qCUInt2& viewportSize, qCMatrix4& out)
{
    qCMatrix4 viewProjection;
    camera.GetViewProjMatrix(viewportSize, viewProjection);
    // A zero aspect or a zero-sized orthographic view leaves infinities that Invert would not refuse.
    for (const auto& row : viewProjection.m_af)
        for (f32 v : row)
            if (!std::isfinite(v))
                return false;
    return out.Invert(viewProjection);
}
} // namespace

qCMatrix4 qCCamera::GetInverseViewProjMatrix(const qCUInt2& viewportSize) const
{
    qCMatrix4 inverse;
    if (!InvertViewProjection(*this, viewportSize, inverse))
        return qCMatrix4::Identity;
    return inverse;
}

void ScreenToWorldRay(const qIRenderWindow& window, const qCCamera& camera, const qCVec2& screen, qCVec3& nearPoint,
                      qCVec3& farPoint)
{
    nearPoint = farPoint = camera.m_vEye;
    const u32 width = window.m_uClientWidth, height = window.m_uClientHeight;
    qSViewportProjection view;
    if (width == 0 || height == 0 || !InvertViewProjection(camera, qCUInt2(width, height), view.m_m4InverseViewProjection))
        return;
    view.m_fInvWidth = 1.0f / f32(width);
    view.m_fInvHeight = 1.0f / f32(height);
    nearPoint = UnprojectFromScreen(view, qCVec3(screen.m_fX, screen.m_fY, 0.0f));
    farPoint = UnprojectFromScreen(view, qCVec3(screen.m_fX, screen.m_fY, 1.0f));
}
