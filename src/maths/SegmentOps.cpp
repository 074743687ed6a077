/*
 * Closest points, crossings and turning angles of segments, and triangulation of outlines. The 3D
 * case solves for the two infinite lines with unit directions and then limits the answers to the
 * segments' lengths, with parallel segments handled apart. The 2D crossing solves both positions
 * from one determinant. Triangulation hands the rings to TriangulateRings and appends the
 * resulting index triples to the caller's list.
 */
#include "maths/SegmentOps.h"

#include "maths/Earcut.h"
#include "maths/Scalar.h"
#include "maths/SmallTypes.h"

#include <cmath>

bool ClosestPointsOfSegments(const qCVec3& a, const qCVec3& b, const qCVec3& c, const qCVec3& d, f32* distance,
                             qCVec3* onAB, qCVec3* onCD)
{
    const qCVec3 ab = b - a, cd = d - c;
    // Negated comparisons also reject NaN lengths before the divisions below.
    if (!(ab.GetSquaredNorm() > kVec3NormalizeLimit) || !(cd.GetSquaredNorm() > kVec3NormalizeLimit))
        return false;
    const f32 la = ab.GetNorm(), lc = cd.GetNorm();
    const qCVec3 u = ab / la, v = cd / lc;

    // For unit directions this is the squared sine of their angle; near zero, denom below would
    // vanish too.
    if (u.Cross(v).GetSquaredNorm() < kVec3NormalizeLimit)
    {
        // Positions of c and d along ab, measured from a. Both at or before 0, or both at or past
        // la, mean that an end of ab is closest.
        const f32 g = (c - a).Dot(u), h = (d - a).Dot(u);
        const qCVec3& nearer = std::fabs(h) <= std::fabs(g) ? d : c;
        if (g <= 0.0f && h <= 0.0f)
        {
            *onAB = a;
            *onCD = nearer;
            *distance = (a - nearer).GetNorm();
            return true;
        }
        if (la <= g && la <= h)
        {
            *onAB = b;
            *onCD = nearer;
            *distance = (b - nearer).GetNorm();
            return true;
        }
        onAB->Set(0.0f, 0.0f, 0.0f);
        onCD->Set(0.0f, 0.0f, 0.0f);
        *distance = (a + u * g - c).GetNorm();
        return false;
    }

    // The closest points of the two lines, in length units along u and v.
    const qCVec3 w0 = a - c;
    const f32 uv = u.Dot(v), uw = u.Dot(w0), vw = v.Dot(w0);
    const f32 denom = 1.0f - uv * uv;
    const f32 s = (uv * vw - uw) / denom;
    const f32 t = (vw - uv * uw) / denom;
    const auto clamp = [](f32 x, f32 hi) { return x < 0.0f ? 0.0f : (x > hi ? hi : x); };

    qCVec3 p = s < 0.0f ? a : (s > la ? b : a + u * s);
    qCVec3 q = t < 0.0f ? c : (t > lc ? d : c + v * t);
    // Clamping one point moves the best partner, so the clamped end is projected onto the other
    // segment and limited there. The second correction works from the q left by the first.
    if (s < 0.0f || s > la)
        q = c + v * clamp((p - c).Dot(v), lc);
    if (t < 0.0f || t > lc)
        p = a + u * clamp((q - a).Dot(u), la);
    *onAB = p;
    *onCD = q;
    *distance = (p - q).GetNorm();
    return true;
}

bool FindSegmentCrossing2d(const f32 a[2], const f32 b[2], const f32 c[2], const f32 d[2], f32 out[2])
{
    const f32 ux = b[0] - a[0], uy = b[1] - a[1];
    const f32 vx = d[0] - c[0], vy = d[1] - c[1];
    const f32 den = vy * ux - vx * uy;
    if (std::fabs(den) < 1e-6f)
        return false;
    // s runs along cd and t along ab. For ab from (0, 0) to (4, 0) and cd from (1, -1) to (1, 3),
    // den is 16, s is 0.25 and the crossing is (1, 0).
    const f32 s = -(((c[1] - a[1]) * ux - (c[0] - a[0]) * uy) / den);
    const f32 t = -((a[0] * vy - c[0] * vy - a[1] * vx + c[1] * vx) / den);
    if (!(s > -1e-6f && s < 1.000001f && t > -1e-6f && t < 1.000001f))
        return false;
    out[0] = c[0] + s * vx;
    out[1] = c[1] + s * vy;
    return true;
}

f32 AngleBetween2d(f32 ax, f32 ay, f32 bx, f32 by)
{
    // Each arctangent lies within half a turn, so their difference needs at most one turn of
    // correction.
    f32 r = std::atan2(by, bx) - std::atan2(ay, ax);
    while (r > kPi)
        r -= kTwoPi;
    while (r < -kPi)
        r += kTwoPi;
    return r;
}

void TriangulatePolygon(const qCTVector<qCVec2>& outline, const qCTVector<qCVec2>& hole, qCTVector<qSTriangle>* out)
{
    qCTVector<qCTVector<qCVec2>> rings;
    *rings.AppendDefault() = outline;
    *rings.AppendDefault() = hole;
    const qCTVector<u32> indices = TriangulateRings(rings);
    // The bound leaves out an incomplete last triple and also holds for an empty list.
    for (u32 i = 0; i + 2 < indices.GetCount(); i += 3)
    {
        qSTriangle* t = out->AppendDefault();
        t->m_auIndex[0] = indices[i + 2];
        t->m_auIndex[1] = indices[i + 1];
        t->m_auIndex[2] = indices[i];
    }
}

void TriangulatePolygon(const qCTVector<qCVec2>& outline, qCTVector<qSTriangle>* out)
{
    TriangulatePolygon(outline, qCTVector<qCVec2>(), out);
}
