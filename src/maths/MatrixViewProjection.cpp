/*
 * Converts positions and extents between world space, normalised device coordinates and pixels.
 * Forward projections read m_mViewProjection, while the pixel overloads of the unprojection all
 * end in UnprojectNdc, which reads m_mInverse. The rectangle tests send world points through
 * ProjectToScreen and compare only x and y, so depth plays no part in them. m_uParts is not
 * consulted here: the matrix and sizes a call uses must already be filled in.
 */
#include "maths/MatrixViewProjection.h"

#include "maths/Box.h"
#include "maths/OBox.h"
#include "maths/Rect.h"

void qSViewProjection::ProjectExtent(qCVec2& out, const qCVec3& v) const
{
    const f32(&m)[4][4] = m_mViewProjection.m_af;
    // Row 3 is left out because an extent has no position. The half is there because device
    // coordinates span 2 units: an extent of 2 covers the full width. The sign is kept and y still
    // points up.
    out.Set((v.m_fX * m[0][0] + v.m_fY * m[1][0] + v.m_fZ * m[2][0]) * 0.5f * m_fWidth,
            (v.m_fX * m[0][1] + v.m_fY * m[1][1] + v.m_fZ * m[2][1]) * 0.5f * m_fHeight);
}

void qSViewProjection::ProjectExtentNdc(qCVec2& out, const qCVec3& v) const
{
    const f32(&m)[4][4] = m_mViewProjection.m_af;
    out.Set(v.m_fX * m[0][0] + v.m_fY * m[1][0] + v.m_fZ * m[2][0],
            v.m_fX * m[0][1] + v.m_fY * m[1][1] + v.m_fZ * m[2][1]);
}

qCVec3 qSViewProjection::ProjectToScreen(const qCVec3& p) const
{
    const f32(&m)[4][4] = m_mViewProjection.m_af;
    // The fourth clip coordinate is worked out here because the division below needs it. After it,
    // device (0, 0) lands at the viewport's centre and device y 1 at pixel row 0.
    const f32 w = p.m_fX * m[0][3] + p.m_fY * m[1][3] + p.m_fZ * m[2][3] + m[3][3];
    const qCVec3 c = m_mViewProjection.TransformPoint(p);
    return {(c.m_fX / w * 0.5f + 0.5f) * m_fWidth, (0.5f - c.m_fY / w * 0.5f) * m_fHeight, c.m_fZ / w};
}

void qSViewProjection::UnprojectPixel(qCVec3& out, i32 x, i32 y, f32 depth) const
{
    UnprojectPixel(out, static_cast<f32>(x), static_cast<f32>(y), depth);
}

void qSViewProjection::UnprojectPixel(qCVec3& out, f32 x, f32 y, f32 depth) const
{
    // With a width of 800, pixel x 200 becomes 200 / 800 * 2 - 1 = -0.5; pixel y 0 becomes 1, the
    // top edge.
    UnprojectNdc(out, {x * m_fInvWidth * 2.0f - 1.0f, 1.0f - y * m_fInvHeight * 2.0f}, depth);
}

void qSViewProjection::UnprojectPixel(qCVec3& out, const qCVec2& pixel, f32 depth) const
{
    UnprojectPixel(out, pixel.m_fX, pixel.m_fY, depth);
}

void qSViewProjection::UnprojectNdc(qCVec3& out, const qCVec2& ndc, f32 depth) const
{
    const f32(&m)[4][4] = m_mInverse.m_af;
    // The inverse of a perspective matrix also yields a fourth coordinate other than 1, and
    // dividing by it brings the point back to world scale.
    const f32 w = ndc.m_fX * m[0][3] + ndc.m_fY * m[1][3] + depth * m[2][3] + m[3][3];
    out = m_mInverse.TransformPoint({ndc.m_fX, ndc.m_fY, depth}) / w;
}

void qSViewProjection::GetNdcRay(const qCVec2& ndc, qCVec3& nearPoint, qCVec3& farPoint) const
{
    UnprojectNdc(nearPoint, ndc, 0.0f);
    UnprojectNdc(farPoint, ndc, 1.0f);
}

void NdcExtentToPixels(qCVec2& out, const qCVec2& ndc, const qCVec2& size)
{
    out.Set(ndc.m_fX * 0.5f * size.m_fX, ndc.m_fY * 0.5f * size.m_fY);
}

void NdcToPixels(qCVec2& out, const qCVec2& ndc, const qCVec2& size)
{
    out.Set((ndc.m_fX * 0.5f + 0.5f) * size.m_fX, (0.5f - ndc.m_fY * 0.5f) * size.m_fY);
}

void PixelsToNdc(qCVec2& out, const qCVec2& pixel, const qCVec2& reciprocalSize)
{
    // The size comes in as reciprocals, unlike in NdcToPixels: pass 1 / 800, not 800.
    out.Set(pixel.m_fX * reciprocalSize.m_fX * 2.0f - 1.0f, 1.0f - pixel.m_fY * reciprocalSize.m_fY * 2.0f);
}

bool IsPointInScreenRect(const qSViewProjection& projection, const qCVec3& p, const qCFloatRect& rect)
{
    const qCVec3 s = projection.ProjectToScreen(p);
    return rect.Contains({s.m_fX, s.m_fY});
}

namespace
{
bool AreCornersInScreenRect(const qSViewProjection& projection, const qCVec3 (&corners)[8], const qCFloatRect& rect,
                            bool all)
{
    for (const qCVec3& c : corners)
    {
        // The first corner that settles the answer ends the loop: one outside gives false when all
        // is set, one inside gives true when it is not. Running through all eight leaves the
        // answer equal to all.
        if (IsPointInScreenRect(projection, c, rect) != all)
            return !all;
    }
    return all;
}
} // namespace

bool IsBoxInScreenRect(const qSViewProjection& projection, const qCBox3& box, const qCFloatRect& rect, bool all)
{
    qCVec3 corners[8];
    box.GetCorners(corners);
    return AreCornersInScreenRect(projection, corners, rect, all);
}

bool IsOrientedBoxInScreenRect(const qSViewProjection& projection, const qCOBox3& box, const qCFloatRect& rect,
                               bool all)
{
    qCVec3 corners[8];
    box.m_b3Box.GetCorners(corners);
    // The corners go from the local frame to world space in place, since ProjectToScreen takes
    // world points.
    box.m_m4Transform.TransformPoints(corners, corners, 8);
    return AreCornersInScreenRect(projection, corners, rect, all);
}
