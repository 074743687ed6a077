/*
 * Builds view, projection and combined matrices from a camera's eye, target and up, or from its
 * explicit view matrix, and derives the axes used for movement and drawing. GetWorldMatrix and
 * GetViewMatrix form the same look-at basis, and the combined getters chain one of them with a
 * projection. Both record m_v3OrthoUp although they are const, so GetRightAxis, which falls back
 * to it, can depend on earlier matrix calls. The free functions at the end turn screen points into
 * rays and stick input into world directions.
 */
#include "render/Camera.h"

#include "app/MainWindow.h"
#include "maths/Frustum.h"
#include "maths/ImRenderer.h"
#include "maths/MatrixViewProjection.h"
#include "meta/MetaClass.h"
#include "meta/BuiltinReflection.h"
#include "meta/MetaField.h"
#include "render/ViewUtils.h"

#include <algorithm>
#include <cmath>

namespace
{
// Compared with a squared length, so eye and target count as coincident below a distance of about
// 0.0003.
constexpr f32 kDirectionLimit = 1e-7f;

void FillClear(qIMetaClass* meta)
{
    RegisterMetaAttribute<qCClearSettings, &qCClearSettings::m_cClearColor>(meta, 1, Q_META_LITERAL("m_cClearColor"),
                                                                            Q_META_LITERAL("Color"));
}

// The inverse when |determinant| > 1e-9, else the identity.
void InvertOrIdentity(const qCMatrix4& m, qCMatrix4& out)
{
    if (!out.Invert(m))
        out = qCMatrix4::Identity;
}
} // namespace

// A plain record: the owners store and edit its fields themselves.
Q_META_CLASS_REGISTER(qCFogSettings, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCClearSettings, qCNullClass, MetaClassOption_ValueType, &FillClear)
Q_META_CLASS_REGISTER(qCCamera, qCNullClass, MetaClassOption_None, nullptr)

f32 qCCamera::GetEffectiveFar() const
{
    // With the default far plane of 5000, enabled fog ending at 400 gives 400, while fog ending at
    // 9000 leaves 5000.
    return m_oFog.m_bEnabled ? std::min(m_oFog.m_fEnd, m_fFar) : m_fFar;
}

// Reads eye and target even in matrix mode, so the result then follows the stored look-at values
// and not m_mView.
qCVec3 qCCamera::GetViewDirection() const
{
    qCVec3 d = m_v3Target - m_v3Eye;
    const f32 squared = d.GetSquaredNorm();
    if (squared < kDirectionLimit)
        return qCVec3(0.0f, 0.0f, 1.0f);
    return d * (1.0f / std::sqrt(squared));
}

f32 qCCamera::GetAspect(const qCUInt2& viewportSize) const
{
    if (m_fAspect != 0.0f)
        return m_fAspect;
    // The height must not be zero here; InvertViewProjection checks that before it asks for a
    // projection.
    return f32(viewportSize.m_uX) / f32(viewportSize.m_uY);
}

void qCCamera::GetWorldMatrix(qCMatrix4& out) const
{
    if (m_bUseViewMatrix)
    {
        InvertOrIdentity(m_mView, out);
    }
    else
    {
        out = qCMatrix4::Identity;
        // Coincident points give no direction for a basis, so the result is a pure translation,
        // and the early return keeps the m_v3OrthoUp recorded before.
        if (m_v3Eye.m_fX == m_v3Target.m_fX && m_v3Eye.m_fY == m_v3Target.m_fY && m_v3Eye.m_fZ == m_v3Target.m_fZ)
        {
            out.m_af[3][0] = m_v3Eye.m_fX;
            out.m_af[3][1] = m_v3Eye.m_fY;
            out.m_af[3][2] = m_v3Eye.m_fZ;
            return;
        }
        qCVec3 z = m_v3Eye - m_v3Target;
        if (!z.Normalize())
            z = qCVec3(0.0f, 0.0f, 1.0f);
        qCVec3 x = m_v3Up.Cross(z);
        // Fails when up is zero or parallel to the view; the rotation then stays the identity set
        // above.
        if (x.Normalize())
        {
            // Unit already: z and x are unit and orthogonal.
            const qCVec3 y = z.Cross(x);
            const qCVec3 rows[3] = {x, y, z};
            for (u32 r = 0; r < 3; ++r)
            {
                out.m_af[r][0] = rows[r].m_fX;
                out.m_af[r][1] = rows[r].m_fY;
                out.m_af[r][2] = rows[r].m_fZ;
            }
        }
        out.m_af[3][0] = m_v3Eye.m_fX;
        out.m_af[3][1] = m_v3Eye.m_fY;
        out.m_af[3][2] = m_v3Eye.m_fZ;
    }
    m_v3OrthoUp = qCVec3(out.m_af[1][0], out.m_af[1][1], out.m_af[1][2]);
}

void qCCamera::GetViewMatrix(qCMatrix4& out) const
{
    if (m_bUseViewMatrix)
    {
        out = m_mView;
        // The world matrix is still computed for its orthonormal up.
        qCMatrix4 world;
        GetWorldMatrix(world);
        return;
    }
    // A look-at world matrix is a rotation and a translation: its inverse is the transposed rotation
    // with the translation turned back. Built directly (no world matrix in between): the axes are
    // those of GetWorldMatrix, bit for bit.
    const qCVec3& eye = m_v3Eye;
    qCVec3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    if (eye.m_fX != m_v3Target.m_fX || eye.m_fY != m_v3Target.m_fY || eye.m_fZ != m_v3Target.m_fZ)
    {
        z = eye - m_v3Target;
        if (!z.Normalize())
            z = qCVec3(0.0f, 0.0f, 1.0f);
        qCVec3 side = m_v3Up.Cross(z);
        // On failure x and y still hold their identity values, so z has to go back to its own as
        // well, or the three axes would no longer match GetWorldMatrix.
        if (side.Normalize())
        {
            x = side;
            y = z.Cross(x);
        }
        else
            z = qCVec3(0.0f, 0.0f, 1.0f);
        // As GetWorldMatrix: an eye on its target leaves the orthonormal up alone.
        m_v3OrthoUp = y;
    }
    const qCVec3 rows[3] = {x, y, z};
    for (u32 r = 0; r < 3; ++r)
    {
        // Each axis fills a column, which transposes the rotation. With eye (0, 0, 10), target (0,
        // 0, 0) and up (0, 1, 0) the axes are the unit axes and row 3 is (0, 0, -10), so the
        // target lands at z = -10: the camera looks along its negative z.
        out.m_af[0][r] = rows[r].m_fX;
        out.m_af[1][r] = rows[r].m_fY;
        out.m_af[2][r] = rows[r].m_fZ;
        out.m_af[r][3] = 0.0f;
        out.m_af[3][r] = -(eye.m_fX * rows[r].m_fX + eye.m_fY * rows[r].m_fY + eye.m_fZ * rows[r].m_fZ);
    }
    out.m_af[3][3] = 1.0f;
}

void qCCamera::GetProjMatrix(const qCUInt2& viewportSize, qCMatrix4& out, bool clipToFog) const
{
    const f32 n = m_fNear;
    const f32 f = clipToFog ? GetEffectiveFar() : m_fFar;
    const f32 aspect = GetAspect(viewportSize);
    for (auto& row : out.m_af)
        for (f32& v : row)
            v = 0.0f;
    if (m_bOrthographic)
    {
        const f32 h = m_fOrthoHeight;
        out.m_af[0][0] = 2.0f / (h * aspect);
        out.m_af[1][1] = 2.0f / h;
        // Points in front have negative z: z = -n gives (-n + n) / (n - f) = 0, and z = -f gives
        // (n - f) / (n - f) = 1.
        out.m_af[2][2] = 1.0f / (n - f);
        out.m_af[3][2] = n / (n - f);
        out.m_af[3][3] = 1.0f;
        return;
    }
    // Half the vertical angle in radians; c is its cotangent, about 1.43 for the default 70
    // degrees.
    const f32 a = m_fFov * 0.017453292f * 0.5f;
    const f32 c = std::cos(a) / std::sin(a);
    out.m_af[0][0] = c / aspect;
    out.m_af[1][1] = c;
    // The -1 in row 2 makes w = -z. At z = -n the clip depth is -n over w = n, so -1; at z = -f it
    // is f over f, so 1.
    out.m_af[2][2] = -(f + n) / (f - n);
    out.m_af[2][3] = -1.0f;
    out.m_af[3][2] = -2.0f * f * n / (f - n);
}

void qCCamera::GetViewProjMatrix(const qCUInt2& viewportSize, qCMatrix4& out) const
{
    qCMatrix4 view, projection;
    GetViewMatrix(view);
    GetProjMatrix(viewportSize, projection, false);
    out.SetProduct(projection, view);
}

void qCCamera::GetInvProjMatrix(const qCUInt2& viewportSize, qCMatrix4& out) const
{
    if (!m_bOrthographic)
    {
        qCMatrix4 projection;
        GetProjMatrix(viewportSize, projection, false);
        out.SetInverse(projection, projection.GetDeterminant());
        return;
    }
    const f32 n = m_fNear, f = m_fFar, h = m_fOrthoHeight;
    for (auto& row : out.m_af)
        for (f32& v : row)
            v = 0.0f;
    // The orthographic matrix only scales and shifts, so its inverse is written out directly:
    // depth 0 returns to z = -n and depth 1 to (n - f) - n = -f.
    out.m_af[0][0] = h * GetAspect(viewportSize) * 0.5f;
    out.m_af[1][1] = h * 0.5f;
    out.m_af[2][2] = n - f;
    out.m_af[3][2] = -n;
    out.m_af[3][3] = 1.0f;
}

void qCCamera::GetInvViewProjMatrix(const qCUInt2& viewportSize, qCMatrix4& out) const
{
    qCMatrix4 inverseProjection, world;
    GetInvProjMatrix(viewportSize, inverseProjection);
    GetWorldMatrix(world);
    // A product is undone in reverse order: the inverse projection leads back to camera space,
    // then the world matrix leaves it.
    out.SetProduct(world, inverseProjection);
}

void qCCamera::GetMatrices(qSCameraMatrices& out, const qCUInt2& viewportSize, u32 which) const
{
    // A matrix that was not asked for keeps its old contents, so readers must go by m_uContent.
    if (which == 1 || which == 3)
        GetViewProjMatrix(viewportSize, out.m_m4ViewProj);
    if (which == 2 || which == 3)
        GetInvViewProjMatrix(viewportSize, out.m_m4ClipToWorld);
    out.m_uContent = which;
}

void qCCamera::FillViewProjection(qSViewProjection& out, const qCUInt2& viewportSize, u32 parts) const
{
    if (parts == 1 || parts == 3)
        GetViewProjMatrix(viewportSize, out.m_mViewProjection);
    if (parts == 2 || parts == 3)
        GetInvViewProjMatrix(viewportSize, out.m_mInverse);
    out.m_uParts = parts;
}

void qCCamera::GetRightAxis(qCVec3& out) const
{
    const qCVec3 d = GetViewDirection();
    // Up (0, 1, 0) and direction (0, 0, -1) give (-1, 0, 0), the left side. With up along the view
    // this product would vanish, so the recorded up takes its place.
    if (!qCVec3::IsParallel(m_v3Up, d))
        out = m_v3Up.Cross(d);
    else if (!qCVec3::IsParallel(d, m_v3OrthoUp))
        out = m_v3OrthoUp.Cross(d);
    else
    {
        out = qCVec3(1.0f, 0.0f, 0.0f);
        return;
    }
    if (!out.Normalize())
        out = qCVec3(1.0f, 0.0f, 0.0f);
}

qCVec3 qCCamera::GetRightAxis() const
{
    qCVec3 out;
    GetRightAxis(out);
    return out;
}

void qCCamera::GetHorizontalRightAxis(qCVec3& out) const
{
    const qCVec3 r = GetRightAxis();
    // The y part is left out of the length because a tilted up vector can give the right axis one.
    const f32 squared = r.m_fX * r.m_fX + r.m_fZ * r.m_fZ;
    // A vertical right axis has no horizontal part to scale up.
    if (!(squared > 0.0f))
    {
        out = qCVec3(1.0f, 0.0f, 0.0f);
        return;
    }
    const f32 inverse = 1.0f / std::sqrt(squared);
    out = qCVec3(r.m_fX * inverse, 0.0f, r.m_fZ * inverse);
}

qCVec3 qCCamera::GetHorizontalRightAxis() const
{
    qCVec3 out;
    GetHorizontalRightAxis(out);
    return out;
}

void qCCamera::GetHorizontalForward(qCVec3& out) const
{
    const qCVec3 d = GetViewDirection();
    out = qCVec3(d.m_fX, 0.0f, d.m_fZ);
    if (!out.Normalize())
        out = qCVec3(0.0f, 0.0f, 1.0f);
}

qCVec3 qCCamera::GetBackAxisXZ() const
{
    qCVec3 forward;
    GetHorizontalForward(forward);
    return qCVec3(-forward.m_fX, -forward.m_fY, -forward.m_fZ);
}

qCVec3 qCCamera::GetViewAxis() const
{
    qCVec3 axis = m_v3Eye - m_v3Target;
    if (!axis.Normalize())
        return qCVec3(0.0f, 0.0f, 0.0f);
    return axis;
}

void qCCamera::DebugDraw(qCImRenderer& renderer) const
{
    const qSImDrawParams params(qCColor(1.0f, 1.0f, 0.0f, 1.0f));
    const qCVec3 d = GetViewDirection();
    renderer.DrawLine(m_v3Eye, m_v3Eye + d, params);
    renderer.DrawLine(m_v3Eye, m_v3Target, params);
    qCVec3 look = m_v3Target - m_v3Eye;
    // The frustum needs a usable direction, so it is skipped when eye and target nearly coincide;
    // the lines are drawn regardless.
    if (look.GetSquaredNorm() > kVec3NormalizeLimit)
    {
        look.Normalize();
        qSImFrustum frustum(m_v3Eye, look, DegToRad(m_fFov), 0.0f, m_fNear, m_fFar);
        // No viewport is known here, so the shape is 16:9 whatever m_fAspect holds.
        frustum.m_fAspect = 1.7777777f;
        renderer.DrawFrustum(frustum, 0.0f, params);
    }
}

namespace
{
// False when the view-projection has no finite inverse.
bool InvertViewProjection(const qCCamera& camera, const qCUInt2& viewportSize, qCMatrix4& out)
{
    // Without a fixed aspect a zero height would make GetAspect divide by zero. A zero width gets
    // past this test, but then the horizontal scale is infinite and the loop below refuses it.
    if (viewportSize.m_uY == 0 && camera.m_fAspect == 0.0f)
        return false;
    qCMatrix4 viewProjection;
    camera.GetViewProjMatrix(viewportSize, viewProjection);
    // A zero orthographic size or depth range leaves infinities that Invert would not refuse.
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
    nearPoint = farPoint = camera.m_v3Eye;
    const u32 width = window.m_uClientWidth, height = window.m_uClientHeight;
    qSViewportProjection view;
    if (width == 0 || height == 0 || !InvertViewProjection(camera, qCUInt2(width, height), view.m_m4InverseViewProjection))
        return;
    view.m_fInvWidth = 1.0f / f32(width);
    view.m_fInvHeight = 1.0f / f32(height);
    // Depth 0 is the near plane for an orthographic camera only. In perspective it lies at
    // distance 2fn / (f + n), about 0.2 with the default planes of 0.1 and 5000.
    nearPoint = UnprojectFromScreen(view, qCVec3(screen.m_fX, screen.m_fY, 0.0f));
    farPoint = UnprojectFromScreen(view, qCVec3(screen.m_fX, screen.m_fY, 1.0f));
}

qCVec3 ComputeCameraRelativeStick(const qCVec2& stick, const qCCamera& camera, f32 deadZone)
{
    if (!(stick.m_fX * stick.m_fX + stick.m_fY * stick.m_fY > deadZone * deadZone))
        return qCVec3(0.0f, 0.0f, 0.0f);
    qCVec3 forward, side;
    camera.GetHorizontalForward(forward);
    // The camera's horizontal "right" axis points to the screen's left.
    camera.GetHorizontalRightAxis(side);
    // Both terms are negated because stick y points down and side points left. From eye (0, 0, 10)
    // towards the origin, forward is (0, 0, -1) and side (-1, 0, 0), so stick (1, 0) gives (1, 0,
    // 0) and stick (0, -1) gives (0, 0, -1).
    return qCVec3(-(stick.m_fY * forward.m_fX) - stick.m_fX * side.m_fX, 0.0f,
                  -(stick.m_fY * forward.m_fZ) - stick.m_fX * side.m_fZ);
}
