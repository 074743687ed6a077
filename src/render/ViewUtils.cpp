/*
 * Projects points to and from the screen, builds view, projection and basis matrices, and answers
 * a few quaternion and quadtree questions. Set has to fill a qSViewportProjection before
 * ProjectToScreen or UnprojectFromScreen can use it, because both work from the matrices and sizes
 * it stores. The projective functions share DivideByW; the affine ones take the matrix's rows as
 * axes and leave its fourth column out of account.
 */
#include "render/ViewUtils.h"

#include "maths/VectorOps.h"

#include <cmath>

namespace
{
qCVec3 DivideByW(const qCMatrix4& m, const qCVec3& p)
{
    const f32(&a)[4][4] = m.m_af;
    const f32 x = p.m_fX * a[0][0] + p.m_fY * a[1][0] + p.m_fZ * a[2][0] + a[3][0];
    const f32 y = p.m_fX * a[0][1] + p.m_fY * a[1][1] + p.m_fZ * a[2][1] + a[3][1];
    const f32 z = p.m_fX * a[0][2] + p.m_fY * a[1][2] + p.m_fZ * a[2][2] + a[3][2];
    // For an affine matrix column 3 is (0, 0, 0, 1) and w is 1; under a perspective one w varies
    // with p and must not be 0.
    const f32 w = p.m_fX * a[0][3] + p.m_fY * a[1][3] + p.m_fZ * a[2][3] + a[3][3];
    return qCVec3(x / w, y / w, z / w);
}
} // namespace

void qSViewportProjection::Set(const qCMatrix4& viewProjection, f32 width, f32 height)
{
    m_m4ViewProjection = viewProjection;
    SetInverse(m_m4InverseViewProjection, viewProjection);
    m_fWidth = width;
    m_fHeight = height;
    // Both sizes must be non-zero: the reciprocals are what UnprojectFromScreen multiplies by.
    m_fInvWidth = 1.0f / width;
    m_fInvHeight = 1.0f / height;
}

qCVec3 TransformPointProjective(const qCMatrix4& m, const qCVec3& p)
{
    return DivideByW(m, p);
}

qCVec3 TransformPointAffine(const qCMatrix4& m, const qCVec3& p)
{
    return m.GetRow(0) * p.m_fX + m.GetRow(1) * p.m_fY + m.GetRow(2) * p.m_fZ + m.GetRow(3);
}

qCVec3 RotateVector(const qCMatrix4& m, const qCVec3& v)
{
    return m.GetRow(0) * v.m_fX + m.GetRow(1) * v.m_fY + m.GetRow(2) * v.m_fZ;
}

qCVec3 ProjectToScreen(const qSViewportProjection& view, const qCVec3& p)
{
    const qCVec3 clip = DivideByW(view.m_m4ViewProjection, p);
    // Clip y points up and pixel y down, hence the opposite signs. At 1920 x 1080, clip (0.5, 0.5)
    // lands on pixel (1440, 270).
    return qCVec3((clip.m_fX * 0.5f + 0.5f) * view.m_fWidth, (0.5f - clip.m_fY * 0.5f) * view.m_fHeight, clip.m_fZ);
}

qCVec3 UnprojectFromScreen(const qSViewportProjection& view, const qCVec3& s)
{
    const qCVec3 clip(2.0f * s.m_fX * view.m_fInvWidth - 1.0f, 1.0f - 2.0f * s.m_fY * view.m_fInvHeight, s.m_fZ);
    return DivideByW(view.m_m4InverseViewProjection, clip);
}

qCVec3 ProjectPoint(const qSViewportProjection& view, const qCVec3& p)
{
    return TransformPointProjective(view.m_m4ViewProjection, p);
}

void SetLookAt(qCMatrix4& out, const qCVec3& eye, const qCVec3& target, const qCVec3& up)
{
    qCVec3 f = eye - target;
    if (!f.Normalize())
        f = qCVec3(0.0f, 0.0f, 1.0f);
    qCVec3 s = up.Cross(f);
    if (!s.Normalize())
        s = qCVec3(1.0f, 0.0f, 0.0f);
    qCVec3 u = f.Cross(s);
    u.Normalize();
    out.m_af[0][0] = s.m_fX, out.m_af[0][1] = u.m_fX, out.m_af[0][2] = f.m_fX, out.m_af[0][3] = 0.0f;
    out.m_af[1][0] = s.m_fY, out.m_af[1][1] = u.m_fY, out.m_af[1][2] = f.m_fY, out.m_af[1][3] = 0.0f;
    out.m_af[2][0] = s.m_fZ, out.m_af[2][1] = u.m_fZ, out.m_af[2][2] = f.m_fZ, out.m_af[2][3] = 0.0f;
    // The axes fill columns, which gives the inverse of the eye's rotation, and the negated dot
    // products move eye to the origin.
    out.m_af[3][0] = -s.Dot(eye), out.m_af[3][1] = -u.Dot(eye), out.m_af[3][2] = -f.Dot(eye), out.m_af[3][3] = 1.0f;
}

void SetOrthographic(qCMatrix4& out, f32 w, f32 h, f32 n, f32 f)
{
    for (auto& row : out.m_af)
        for (f32& v : row)
            v = 0.0f;
    out.m_af[0][0] = 2.0f / w;
    out.m_af[1][1] = 2.0f / h;
    out.m_af[2][2] = 1.0f / (n - f);
    // For n = 1 and f = 101 both terms are -0.01: z = -1 gives 0.01 - 0.01 = 0 and z = -101 gives
    // 1.01 - 0.01 = 1. n and f must differ.
    out.m_af[3][2] = n / (n - f);
    out.m_af[3][3] = 1.0f;
}

void SetInverse(qCMatrix4& out, const qCMatrix4& m)
{
    out.SetInverse(m, m.GetDeterminant());
}

void SetBasisFromForward(qCMatrix4& out, const qCVec3& forward, const qCVec3& upHint)
{
    qCVec3 right, up;
    ComputeRightUpAxes(forward, upHint, right, up);
    out.SetRow(0, right);
    out.SetRow(1, up);
    out.SetRow(2, forward);
}

void SetProductAffine(const qCMatrix4& m1, const qCMatrix4& m2, qCMatrix4& out)
{
    // Built in a local so that out may be the same object as m1 or m2.
    qCMatrix4 result;
    for (u32 i = 0; i < 3; ++i)
        result.SetRow(i, RotateVector(m1, m2.GetRow(i)));
    result.SetRow(3, RotateVector(m1, m2.GetRow(3)) + m1.GetRow(3));
    for (u32 i = 0; i < 3; ++i)
        result.m_af[i][3] = 0.0f;
    result.m_af[3][3] = 1.0f;
    out = result;
}

void SetProduct(qCMatrix4& out, const qCMatrix4& a, const qCMatrix4& b)
{
    out.SetProduct(a, b);
}

f32 AngleBetween(const qCQuaternion& q1, const qCQuaternion& q2)
{
    const f32 d = q1.m_fX * q2.m_fX + q1.m_fY * q2.m_fY + q1.m_fZ * q2.m_fZ + q1.m_fW * q2.m_fW;
    // Rounding can push the dot product of two unit quaternions just past 1, where acos returns
    // NaN; the clamp makes the angle 0 there.
    return 2.0f * std::acos(d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d));
}

qCVec3 RotateByInverse(const qCQuaternion& q, const qCVec3& v)
{
    // The rows of q's matrix are its axes: the conjugate's rotation is v dotted with each.
    return qCVec3(v.Dot(AxisX(q)), v.Dot(AxisY(q)), v.Dot(AxisZ(q)));
}

qCVec3 AxisX(const qCQuaternion& q)
{
    const f32 x = q.m_fX, y = q.m_fY, z = q.m_fZ, w = q.m_fW;
    // Holds for a unit q. A quarter turn about z has z = w = 0.7071, giving (0, 1, 0).
    return qCVec3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y));
}

qCVec3 AxisY(const qCQuaternion& q)
{
    const f32 x = q.m_fX, y = q.m_fY, z = q.m_fZ, w = q.m_fW;
    return qCVec3(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x));
}

qCVec3 AxisZ(const qCQuaternion& q)
{
    const f32 x = q.m_fX, y = q.m_fY, z = q.m_fZ, w = q.m_fW;
    return qCVec3(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
}

void FromMatrixRows(qCQuaternion& q, const qCMatrix4& m)
{
    q.SetFromRotationRows(m.GetRow(0), m.GetRow(1), m.GetRow(2));
}

u32 QuadTreeDepth(f32 extentX, f32 extentZ, f32 minimumCellSize)
{
    f32 b = 0.5f * std::fmin(extentX, extentZ);
    u32 steps = 0;
    // Extents 1000 and 600 with a minimum of 50 go 300, 150, 75, 37.5: three steps. The cap bounds
    // the loop when the minimum is 0 or negative.
    while (b > minimumCellSize && steps < 64)
    {
        b *= 0.5f;
        ++steps;
    }
    return steps;
}
