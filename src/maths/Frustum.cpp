/*
 * Derives the six planes of a view volume from a matrix or a camera basis, and its eight corners
 * from such planes or from a camera pose. A plane holds an outward normal n and a w with n.p = w
 * on the plane, so inside means n.p <= w. The qSImFrustum constructors fill the transform through
 * Orient, and GetCorners reads its rows back as right, up and forward.
 */
#include "maths/Frustum.h"

#include "maths/PlaneList.h"

#include <cmath>

void ExtractFrustumPlanes(qCVec4 planes[6], const qCMatrix4& m)
{
    const auto col = [&m](u32 i) { return qCVec3(m.m_af[0][i], m.m_af[1][i], m.m_af[2][i]); };
    const qCVec3 c0 = col(0), c1 = col(1), c2 = col(2), c3 = col(3);
    const f32 m30 = m.m_af[3][0], m31 = m.m_af[3][1], m32 = m.m_af[3][2], m33 = m.m_af[3][3];
    // Points are row vectors, so clip x is p.c0 + m30, and x >= -w turns into -(c0 + c3).p <= m30
    // + m33, the first entry. The others are x <= w, y <= w, y >= -w, z >= -w and z <= w.
    const qCVec4 raw[6] = {
        {-(c0 + c3), m30 + m33}, {c0 - c3, m33 - m30},     {c1 - c3, m33 - m31},
        {-(c1 + c3), m31 + m33}, {-(c2 + c3), m32 + m33}, {c2 - c3, m33 - m32},
    };
    for (u32 i = 0; i < 6; ++i)
    {
        // The offset is divided by the same length as the normal, otherwise the plane would move.
        const f32 l = raw[i].GetXYZ().GetNorm();
        planes[i] = qCVec4(raw[i].m_fX / l, raw[i].m_fY / l, raw[i].m_fZ / l, raw[i].m_fW / l);
    }
}

namespace
{
// The plane through eye, p and q with the normal (q - p) x (eye - p).
qCVec4 SidePlane(const qCVec3& eye, const qCVec3& p, const qCVec3& q)
{
    qCVec3 n = (q - p).Cross(eye - p);
    n = n / n.GetNorm();
    return {n, n.Dot(p)};
}
} // namespace

void BuildFrustumPlanes(qCVec4 planes[6], const qCVec3& right, const qCVec3& up, const qCVec3& forward,
                        const qCVec3& eye, f32 nearDist, f32 halfWidth, f32 halfHeight, f32 farDist)
{
    // halfWidth and halfHeight are measured at nearDist, which must not be 0: the eye would then
    // lie in the rectangle's plane and the four side planes would collapse into it.
    const qCVec3 n = eye + forward * nearDist;
    const qCVec3 u = up * halfHeight, r = right * halfWidth;
    const qCVec3 a = n + u + r, b = n - u + r, c = n - u - r, d = n + u - r;
    planes[0] = SidePlane(eye, a, b);
    planes[1] = SidePlane(eye, c, d);
    planes[2] = SidePlane(eye, d, a);
    planes[3] = SidePlane(eye, b, c);
    planes[4] = qCVec4(-forward, -forward.Dot(eye + forward * nearDist));
    planes[5] = qCVec4(forward, forward.Dot(eye + forward * farDist));
}

bool GetFrustumCornersFromPlanes(const qCVec4 planes[6], qCVec3 out[8])
{
    // Each row picks one x, one y and one z plane in ExtractFrustumPlanes order, near corners
    // first.
    static constexpr u32 kCornerPlanes[8][3] = {{1, 2, 4}, {0, 2, 4}, {0, 3, 4}, {1, 3, 4},
                                                {1, 2, 5}, {0, 2, 5}, {0, 3, 5}, {1, 3, 5}};
    static constexpr u32 kOrder[8] = {5, 4, 7, 6, 1, 0, 3, 2};
    bool ok = false;
    for (u32 k : kOrder)
        ok = IntersectThreePlanes(planes[kCornerPlanes[k][0]], planes[kCornerPlanes[k][1]],
                                  planes[kCornerPlanes[k][2]], &out[k]);
    return ok;
}

qSImFrustum::qSImFrustum(const qCVec3& position, const qCVec3& lookDir, f32 fovY, f32 roll)
    : m_fFovY(fovY), m_fRoll(roll)
{
    m_m4Transform.SetTranslation(position);
    Orient(lookDir);
}

qSImFrustum::qSImFrustum(const qCVec3& position, const qCVec3& lookDir, f32 fovY, f32 roll, f32 nearDist,
                         f32 farDist)
    : m_fNear(nearDist), m_fFar(farDist), m_fFovY(fovY), m_fRoll(roll)
{
    m_m4Transform.SetTranslation(position);
    Orient(lookDir);
}

void qSImFrustum::Orient(const qCVec3& d)
{
    qCVec3 forward, right;
    // Nearly vertical directions leave too little horizontal length for a stable right vector, so
    // the x axis is used. Looking along (0, -1, 0) gives up = (0, 0, 1). The limit is absolute, so
    // a very short d also lands here, and a zero d looks along +y.
    if (d.m_fX * d.m_fX + d.m_fZ * d.m_fZ < 0.001f)
    {
        forward = std::fabs(d.m_fY) < 0.01f ? qCVec3(0.0f, 1.0f, 0.0f) : d / d.GetNorm();
        right.Set(1.0f, 0.0f, 0.0f);
    }
    else
    {
        forward = d / d.GetNorm();
        right = qCVec3(d.m_fZ, 0.0f, -d.m_fX);
        right = right / right.GetNorm();
    }
    qCVec3 up = forward.Cross(right);
    up = up / up.GetNorm();
    if (m_fRoll != 0.0f)
    {
        const f32 c = std::cos(m_fRoll), s = std::sin(m_fRoll);
        // Kept in r2 because the new up still needs the unrolled right.
        const qCVec3 r2 = right * c + up * s;
        up = up * c - right * s;
        right = r2;
    }
    m_m4Transform.SetRow(0, right);
    m_m4Transform.SetRow(1, up);
    m_m4Transform.SetRow(2, forward);
}

void qSImFrustum::GetCorners(qCVec3 out[8]) const
{
    const qCMatrix4& m = m_m4Transform;
    const qCVec3 p = m.GetTranslation();
    const qCVec3 right = m.GetRow(0), up = m.GetRow(1), forward = m.GetRow(2);
    // m_fFovY is the full vertical angle in radians; at a quarter turn, distance 1 and aspect 2, h
    // is 1 and w is 2.
    const f32 t = std::tan(m_fFovY / 2.0f);
    static constexpr f32 kUp[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    static constexpr f32 kRight[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    for (u32 plane = 0; plane < 2; ++plane)
    {
        const f32 dist = plane == 0 ? m_fNear : m_fFar;
        const f32 h = dist * t, w = h * m_fAspect;
        const qCVec3 centre = p + forward * dist;
        for (u32 i = 0; i < 4; ++i)
            out[plane * 4 + i] = centre + up * (h * kUp[i]) + right * (w * kRight[i]);
    }
}
