/*
 * Intersection tests, signed distances and bounding volumes for boxes, spheres, cones, arcs and
 * point sets. The functions keep no state and hand extra results back through pointers, some of
 * which are written before a later check fails. Local cone functions put the apex at the origin
 * and open towards +y; the others take an apex and an axis, which must have unit length because
 * dot products with it serve as lengths. Box against cone is built from the sphere tests, and
 * bounding spheres, circles and cylinders of points share one growing loop.
 */
#include "maths/ShapeTests.h"

#include "maths/Arc.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/Scalar.h"
#include "maths/VectorOps.h"

#include <cmath>

// --- Segments and lines against boxes and spheres ------------------------------------------------------

namespace
{
// Four float lanes (x, y, z and a neutral fourth) and their comparison masks.
typedef f32 V4f __attribute__((vector_size(16)));
typedef i32 V4i __attribute__((vector_size(16)));

// Comparison lanes are all ones or all zeros, so the bit operations pick whole lanes.
inline V4i Select(V4i mask, V4i a, V4i b)
{
    return (mask & a) | (~mask & b);
}

inline V4f Select(V4i mask, V4f a, V4f b)
{
    // These vector casts reinterpret the bits without converting numbers, so the chosen floats
    // come through unchanged.
    return (V4f)Select(mask, (V4i)a, (V4i)b);
}
} // namespace

// The three slabs at once, without branches (random segments defeat branch prediction). Each lane
// computes what the per-axis rules give, quotient for quotient, and the lanes are then folded in
// x, y, z order: the result and tEnter are those of the axis-by-axis walk.
bool SegmentIntersectsBox(const qCVec3& from, const qCVec3& to, const qCVec3& boxMin, const qCVec3& boxMax,
                          f32* tEnter)
{
    // The fourth lane runs from 0 to 1 inside [0, 1]: it never fails and enters at 0, exits at 1.
    const V4f s = {from.m_fX, from.m_fY, from.m_fZ, 0.0f};
    const V4f e = {to.m_fX, to.m_fY, to.m_fZ, 1.0f};
    const V4f lo = {boxMin.m_fX, boxMin.m_fY, boxMin.m_fZ, 0.0f};
    const V4f hi = {boxMax.m_fX, boxMax.m_fY, boxMax.m_fZ, 1.0f};

    const V4i forward = e > s;
    // Apart on an axis: the segment's span there misses the slab.
    const V4i apart = (Select(forward, s, e) > hi) | (lo > Select(forward, e, s));
    if (apart[0] | apart[1] | apart[2])
        return false;

    // Moving forward: enters at min when it starts below it, exits at max when it ends beyond it;
    // backward the other way round. An axis the segment does not move along keeps 0 and 1.
    const V4f zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const V4f one = {1.0f, 1.0f, 1.0f, 1.0f};
    const V4f d = e - s;
    const V4f safe = Select(d == zero, one, d); // masked out below; no division by zero
    // An axis without movement takes the backward branch. The test for apart has already placed
    // its start within the slab, so both comparisons are false there.
    const V4i enters = Select(forward, lo > s, s > hi);
    const V4i exits = Select(forward, e > hi, lo > e);
    // Fractions of the way from start to end: moving from 0 to 10 through a slab from 2 to 6 gives
    // 0.2 and 0.6.
    const V4f tNear = (Select(forward, lo, hi) - s) / safe;
    const V4f tFar = (Select(forward, hi, lo) - s) / safe;
    const V4f axisEnter = Select(enters, tNear, zero);
    const V4f axisExit = Select(exits, tFar, one);

    f32 enter = 0.0f, exit = 1.0f;
    for (u32 i = 0; i < 3; ++i)
    {
        if (axisEnter[i] > enter)
            enter = axisEnter[i];
        if (axisExit[i] < exit)
            exit = axisExit[i];
        // The segment has left one slab before entering another. Equal values, a mere touch of an
        // edge or corner, still count as a hit.
        if (enter > exit)
            return false;
    }
    // Stays 0 when the segment starts inside the box; a miss leaves the caller's value untouched.
    if (tEnter)
        *tEnter = enter;
    return true;
}

namespace
{
// The sphere quadratic's terms for the segment (or line) first + t d.
struct SQuadratic
{
    // Squared length of d, linear coefficient and discriminant: the roots are (-h +- sqrt(disc)) /
    // (2 dd).
    f32 dd, h, disc;
};

SQuadratic SphereQuadratic(const qCVec3& first, const qCVec3& d, const qCVec3& centre, f32 radius)
{
    SQuadratic q;
    q.dd = d.GetSquaredNorm();
    q.h = 2.0f * d.Dot(first - centre);
    // The squared distance from first to centre, written out, less the squared radius; negative
    // when first lies inside the sphere.
    const f32 c = first.GetSquaredNorm() + centre.GetSquaredNorm() - 2.0f * first.Dot(centre) - radius * radius;
    q.disc = q.h * q.h - 4.0f * q.dd * c;
    return q;
}

bool QuadraticHitsSegment(const SQuadratic& q)
{
    const f32 far = 2.0f * q.dd + q.h;
    return q.h * q.h <= q.disc && q.disc <= far * far;
}
} // namespace

bool SegmentIntersectsOriginSphere(const qCVec3& a, const qCVec3& b, f32 radius, qCVec3* exitPoint,
                                   qCVec3* entryPoint)
{
    const qCVec3 d = b - a;
    const SQuadratic q = SphereQuadratic(a, d, qCVec3::Zero, radius);
    // Segments too short to give a direction would divide by nearly zero below; a negative
    // discriminant means that the whole line misses the sphere.
    if (q.dd < kVec3NormalizeLimit || q.disc < 0.0f)
        return false;
    if (!exitPoint)
        return QuadraticHitsSegment(q);
    if (!entryPoint)
    {
        // Midway between the two roots, where the line comes closest to the origin. From (-4, 0,
        // 0) to (4, 0, 0), h is -64 and dd is 64, so t is 0.5.
        const f32 t = q.h / (-2.0f * q.dd);
        if (t >= 0.0f && t < 1.0f)
            *exitPoint = a + d * t;
        return true;
    }
    const f32 s = std::sqrt(q.disc);
    // The larger root, where the line leaves the sphere. With the same segment and radius 2, disc
    // is 1024 and the roots are 0.75 and 0.25, at x = 2 and x = -2.
    const f32 t1 = (s - q.h) / (2.0f * q.dd);
    if (!(t1 >= 0.0f && t1 < 1.0f))
        return false;
    *exitPoint = a + d * t1;
    // Not limited to the segment: when a lies inside the sphere this root is negative and the
    // entry point lies before a.
    const f32 t0 = (-q.h - s) / (2.0f * q.dd);
    *entryPoint = a + d * t0;
    return true;
}

bool SegmentIntersectsSphere(const qCVec3& a, const qCVec3& b, const qCVec3& centre, f32 radius)
{
    return QuadraticHitsSegment(SphereQuadratic(a, b - a, centre, radius));
}

bool LineSphereRoots(const qCVec3& origin, const qCVec3& direction, const qCVec3& centre, f32 radius, f32* t0,
                     f32* t1)
{
    const f32 m = 2.0f * direction.Dot(origin - centre);
    const f32 o = direction.GetSquaredNorm();
    const f32 l =
        4.0f * o * (centre.GetSquaredNorm() + origin.GetSquaredNorm() - 2.0f * centre.Dot(origin) - radius * radius);
    if (m * m < l)
        return false;
    // The roots are multiples of direction, which need not have unit length but must not be zero.
    // Since s is not negative and the factor below is, t0 is never above t1.
    const f32 s = std::sqrt(m * m - l);
    *t0 = (s + m) * (-0.5f / o);
    *t1 = (m - s) * (-0.5f / o);
    return true;
}

bool LineHitsSphere(const qCVec3& origin, const qCVec3& direction, const qCVec3& centre, f32 radius)
{
    const f32 m = 2.0f * direction.Dot(origin - centre);
    // The same discriminant test as in LineSphereRoots without the root; a tangent line counts as
    // a hit.
    return m * m >= 4.0f * direction.GetSquaredNorm() *
                        (centre.GetSquaredNorm() + origin.GetSquaredNorm() - 2.0f * centre.Dot(origin) -
                         radius * radius);
}

bool LineIntersectsArc(const qCVec3& a, const qCVec3& b, const qSArc& arc, f32 tolerance, f32* t)
{
    // The normal of the arc's plane; the two axes must not be parallel, or its length is zero.
    qCVec3 n = arc.m_v3AxisV.Cross(arc.m_v3AxisU);
    n = n / n.GetNorm();
    const f32 u = n.Dot(a);
    const f32 v = n.Dot(b) - u;
    // a and b are almost equally far from the plane, so the line runs along it and has no usable
    // crossing.
    if (std::fabs(v) < 1e-6f)
        return false;
    // A parameter of the infinite line, not limited to 0 to 1. It is handed out before the radius
    // and angle checks, so t can be written although the result is false.
    const f32 tt = (n.Dot(arc.m_v3Centre) - u) / v;
    *t = tt;
    const qCVec3 d = a * (1.0f - tt) + b * tt - arc.m_v3Centre;
    const f32 d2 = d.GetSquaredNorm();
    const f32 lo = arc.m_fRadius - tolerance, hi = arc.m_fRadius + tolerance;
    if (!(lo * lo <= d2 && d2 <= hi * hi))
        return false;
    // The angle counts from the V axis towards the U axis and lies in [-pi, pi], so the arc's
    // start and end have to be given in that range.
    const f32 angle = std::atan2(d.Dot(arc.m_v3AxisU), d.Dot(arc.m_v3AxisV));
    return arc.m_fStartAngle <= angle && angle <= arc.m_fEndAngle;
}

// --- Boxes ---------------------------------------------------------------------------------------------

bool BoxIntersectsSphere(const qCVec3& boxMin, const qCVec3& boxMax, const qCVec3& centre, f32 radius)
{
    f32 sum = 0.0f;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 c = centre[i];
        // The box's nearest coordinate to the centre on this axis; it equals c when c lies between
        // the faces.
        const f32 q = c <= boxMin[i] ? boxMin[i] : (boxMax[i] < c ? boxMax[i] : c);
        const f32 d = q - c;
        if (std::fabs(d) > radius)
            return false;
        sum += d * d;
    }
    // Passing each axis is not enough: for a unit box at the origin, centre (2, 2, 0.5) and radius
    // 1.2, the gaps are 1, 1 and 0, but their squares add up to 2, above 1.44.
    return radius * radius >= sum;
}

f32 NearestBoxPointSquaredLength(const qCVec3& p, const qCVec3& boxMin, const qCVec3& boxMax)
{
    qCVec3 q;
    qCBox3::ClampPoint(q, p, boxMin, boxMax);
    // Measured from the origin to the clamped point, not from p to it.
    return q.GetSquaredNorm();
}

f32 NearestBoxPointLength(const qCVec3& p, const qCVec3& boxMin, const qCVec3& boxMax)
{
    return std::sqrt(NearestBoxPointSquaredLength(p, boxMin, boxMax));
}

// Distance to the nearest face plane, positive inside. In a box from 0 to 10, the point (3, 5, 9)
// has depth 1. Outside, the result is the largest overshoot on a single axis, negated, not the
// true distance.
f32 BoxInnerDepth(const qCVec3& p, const qCVec3& boxMin, const qCVec3& boxMax)
{
    f32 depth = kFloatHighest;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 lo = p[i] - boxMin[i], hi = boxMax[i] - p[i];
        const f32 d = lo < hi ? lo : hi;
        if (d < depth)
            depth = d;
    }
    return depth;
}

bool BoxBelowPlane(const qCVec3& boxMin, const qCVec3& boxMax, const qCVec3& normal, f32 w)
{
    const qCVec3 c = (boxMin + boxMax) / 2.0f;
    const qCVec3 e = c - boxMin;
    qCVec3 v;
    // Picks the corner lowest along the normal: the maximum where the normal's component is
    // negative, the minimum elsewhere.
    for (u32 i = 0; i < 3; ++i)
        v[i] = std::signbit(normal[i]) ? c[i] + e[i] : c[i] - e[i];
    // Testing the lowest corner means that a box cut by the plane also gives true.
    return w > normal.Dot(v);
}

bool BoxBelowTrianglePlane(const qCVec3& boxMin, const qCVec3& boxMax, const qCVec3& a, const qCVec3& b,
                           const qCVec3& c)
{
    const qCVec3 n = (a - b).Cross(a - c);
    // The length of n is twice the triangle's area, so triangles under about 0.05 in area are
    // refused as having no dependable plane. The normal needs no scaling below, because w carries
    // the same factor.
    if (n.GetSquaredNorm() < 0.01f)
        return false;
    return BoxBelowPlane(boxMin, boxMax, n, n.Dot(a));
}

bool qCBox3::IsBelowPlane(const qCVec3& normal, f32 w) const
{
    return BoxBelowPlane(m_v3Min, m_v3Max, normal, w);
}

bool qCBox3::IsBelowTrianglePlane(const qCVec3& a, const qCVec3& b, const qCVec3& c) const
{
    return BoxBelowTrianglePlane(m_v3Min, m_v3Max, a, b, c);
}

bool qCBox3::IntersectsSegment(const qCVec3& from, const qCVec3& to, f32* tEnter) const
{
    return SegmentIntersectsBox(from, to, m_v3Min, m_v3Max, tEnter);
}

// --- Cones ----------------------------------------------------------------------------------------------

namespace
{
// Signed distance to the slanted side, positive inside (y > 0).
f32 SlantDistance(f32 y, f32 rho, f32 halfAngle)
{
    // The point's own angle off the axis. Its difference from halfAngle, as a sine times the
    // distance from the apex, is the distance to the side: on the axis at y = 1 with 45 degrees it
    // is 0.707.
    const f32 phi = std::atan2(rho, y);
    return std::sin(halfAngle - phi) * std::sqrt(y * y + rho * rho);
}
} // namespace

f32 LocalConeDistanceAndNormal(const qCVec3& p, f32 halfAngle, f32 height, qCVec3* normal)
{
    const f32 y = p.m_fY;
    // At or below the apex the height alone decides; the side is not looked at.
    if (y <= 0.0f)
    {
        normal->Set(0.0f, -1.0f, 0.0f);
        return y;
    }
    const f32 b = height - y;
    if (b > 0.0f)
    {
        const f32 rho = std::sqrt(p.m_fX * p.m_fX + p.m_fZ * p.m_fZ);
        const f32 s = SlantDistance(y, rho, halfAngle);
        // The nearer surface wins, and a tie goes to the base. With 45 degrees and height 2, the
        // axis point at y = 1.5 is 0.5 from the base and 1.06 from the side, so the base is
        // reported.
        if (b > s)
        {
            // The slanted side's unit normal: horizontal part cos(halfAngle) outwards, vertical part
            // -sin(halfAngle) (the side faces away from the opening). On the axis the horizontal
            // direction is undefined; +x is taken.
            const f32 c = std::cos(halfAngle);
            if (rho > 0.0f)
                normal->Set(c * p.m_fX / rho, -std::sin(halfAngle), c * p.m_fZ / rho);
            else
                normal->Set(c, -std::sin(halfAngle), 0.0f);
            return s;
        }
    }
    normal->Set(0.0f, 1.0f, 0.0f);
    return b;
}

// Gives the same distance as LocalConeDistanceAndNormal without working out a normal, so a change
// to one has to be made in the other.
f32 LocalConeDistance(const qCVec3& p, f32 halfAngle, f32 height)
{
    const f32 y = p.m_fY;
    if (y <= 0.0f)
        return y;
    const f32 b = height - y;
    if (b <= 0.0f)
        return b;
    const f32 s = SlantDistance(y, std::sqrt(p.m_fX * p.m_fX + p.m_fZ * p.m_fZ), halfAngle);
    return b < s ? b : s;
}

bool LocalConeContainsWithMargin(const qCVec3& p, f32 halfAngle, f32 height, f32 margin)
{
    if (!(-margin <= p.m_fY && p.m_fY <= height + margin))
        return false;
    const f32 r2 = p.m_fX * p.m_fX + p.m_fZ * p.m_fZ;
    // A nearly closed cone is treated as a line with the margin as radius, which also avoids
    // dividing by a sine close to zero.
    if (halfAngle <= 1e-7f)
        return r2 <= margin * margin;
    // Moving the apex back by margin / sin(halfAngle) shifts the slanted side outwards by exactly
    // the margin: 1 at 30 degrees moves it back by 2.
    return halfAngle >= std::atan2(std::sqrt(r2), margin / std::sin(halfAngle) + p.m_fY);
}

bool LocalConeContains(const qCVec3& p, f32 halfAngle, f32 height)
{
    if (!(0.0f <= p.m_fY && p.m_fY <= height))
        return false;
    // The apex itself counts as inside, since the arctangent of (0, 0) is 0.
    return halfAngle >= std::atan2(std::sqrt(p.m_fX * p.m_fX + p.m_fZ * p.m_fZ), p.m_fY);
}

bool SphereIntersectsCone(const qCVec3& centre, f32 radius, const qCVec3& apex, const qCVec3& axis, f32 height,
                          f32 halfAngle)
{
    const qCVec3 v = centre - apex;
    const f32 e = axis.Dot(v);
    // Height of the centre along the axis; beyond either end by more than the radius, nothing can
    // touch.
    if (e < -radius || radius + height < e)
        return false;
    const f32 l = v.GetNorm();
    // A centre on the apex touches the cone, and e / l below would have no meaning.
    if (!(l > kVec3NormalizeLimit))
        return true;
    // More than a right angle away from the side, behind the apex, the apex is the cone's nearest
    // point.
    if (-(std::sin(halfAngle) * l) > e)
        return radius >= l;
    const f32 m = (v - axis * e).GetSquaredNorm();
    const f32 baseRadius = std::tan(halfAngle) * height;
    // Straight above the base disc; the height check has already shown that the sphere reaches
    // down to it.
    if (e >= height && baseRadius * baseRadius >= m)
        return true;
    const f32 phi = std::acos(e / l) - halfAngle;
    // Compares the slant length with the centre's projection onto the side. For 30 degrees, height
    // 3 and a centre 2 from the apex at 60 degrees off the axis, 1.73 is below 3.46 and the
    // distance is 1. Inside the cone phi is negative, so the test passes for any radius from 0 up.
    if (height / std::cos(halfAngle) >= std::cos(phi) * l)
        return radius >= std::sin(phi) * l;
    // Past the end of the side the base rim is nearest; its distance has a part along the axis and
    // a part across it.
    const f32 dy = e - height, dr = std::sqrt(m) - baseRadius;
    return radius * radius >= dy * dy + dr * dr;
}

namespace
{
// The radius of the sphere through the apex and the base rim.
f32 ConeSphereRadius(f32 height, f32 halfAngle)
{
    // Also the distance from the apex to the sphere's centre along the axis. It equals height x (1
    // + tan^2) / 2: at 45 degrees and height 2 this is 2, which puts the centre on the base.
    return (1.0f - std::tan(kHalfPi - 2.0f * halfAngle) * std::tan(halfAngle)) * height;
}
} // namespace

bool BoxIntersectsCone(const qCVec3& boxMin, const qCVec3& boxMax, const qCVec3& apex, const qCVec3& axis, f32 height,
                       f32 halfAngle)
{
    const f32 k = ConeSphereRadius(height, halfAngle);
    // Two coarse checks: the cone's sphere against the box, then the box's sphere against the
    // cone. Each can rule out contact, but passing both may still be a near miss.
    if (!BoxIntersectsSphere(boxMin, boxMax, apex + axis * k, k))
        return false;
    const qCBox3 box(boxMin, boxMax);
    return SphereIntersectsCone(box.GetCenter(), box.GetHalfDiagonal(), apex, axis, height, halfAngle);
}

// --- Bounding volumes -------------------------------------------------------------------------------------

f32 SphereFromSegment(const qCVec3& a, const qCVec3& b, qCVec3* centre, f32* radius)
{
    *centre = (a + b) / 2.0f;
    *radius = (a - b).GetNorm() / 2.0f;
    return *radius;
}

void ConeBoundingSphere(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle, qCVec3* centre,
                        f32* radius)
{
    const f32 k = ConeSphereRadius(height, halfAngle);
    *centre = apex + axis * k;
    *radius = k;
}

void ConeBounds(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle, qCVec3* boxMin, qCVec3* boxMax)
{
    const f32 r = std::tan(halfAngle) * height;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 base = apex[i] + axis[i] * height;
        // A disc across a unit axis reaches r x sqrt(1 - axis^2) along each coordinate. Rounding
        // can push the square just above 1, hence the floor at zero before the root.
        const f32 s = 1.0f - axis[i] * axis[i];
        const f32 ri = r * std::sqrt(s > 0.0f ? s : 0.0f);
        // The box joins the base disc with the apex. For an apex at the origin, axis +y, height 2
        // and 45 degrees, it runs from (-2, 0, -2) to (2, 2, 2).
        const f32 lo = base - ri, hi = base + ri;
        (*boxMin)[i] = apex[i] < lo ? apex[i] : lo;
        (*boxMax)[i] = apex[i] > hi ? apex[i] : hi;
    }
}

void CylinderBounds(const qCMatrix4& frame, f32 bottom, f32 top, f32 radius, qCVec3* boxMin, qCVec3* boxMax)
{
    // Row 1 serves as the cylinder's axis and must have unit length, so the frame may not scale
    // it.
    const qCVec3 y = frame.GetRow(1);
    const qCVec3 origin = frame.GetTranslation();
    // Centres of the two end discs; taking the lower and higher of them per axis makes the order
    // of bottom and top irrelevant.
    const qCVec3 p = origin + y * bottom, q = origin + y * top;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 s = 1.0f - y[i] * y[i];
        const f32 ri = radius * std::sqrt(s > 0.0f ? s : 0.0f);
        (*boxMin)[i] = (p[i] < q[i] ? p[i] : q[i]) - ri;
        (*boxMax)[i] = (p[i] > q[i] ? p[i] : q[i]) + ri;
    }
}

namespace
{
template <bool XZ>
const qCVec3* FarthestPoint(const qCVec3& from, const qCVec3* points, u32 count, f32* squaredDistance)
{
    const qCVec3* best = nullptr;
    // Starting below zero lets a point that coincides with from be chosen. Equal distances keep
    // the earlier point, and with no points the result is null and the distance is not written.
    f32 bestD = -1.0f;
    for (u32 i = 0; i < count; ++i)
    {
        const qCVec3 d = points[i] - from;
        const f32 d2 = XZ ? d.m_fX * d.m_fX + d.m_fZ * d.m_fZ : d.GetSquaredNorm();
        if (d2 > bestD)
        {
            bestD = d2;
            best = &points[i];
        }
    }
    // Points whose distances are all NaN: the first stands for them.
    if (!best && count > 0)
    {
        best = &points[0];
        bestD = (points[0] - from).GetSquaredNorm();
    }
    if (best)
        *squaredDistance = bestD;
    return best;
}

// The farthest-pair seed and growth on all three axes, or on x and z only.
template <bool XZ>
void GrowBoundingSphere(const qCVec3* points, u32 count, qCVec3* centre, f32* radius)
{
    if (count <= 1)
    {
        *centre = count ? points[0] : qCVec3(0.0f, 0.0f, 0.0f);
        *radius = 0.0f;
        return;
    }
    f32 m = 0.0f;
    // The seed is the point farthest from the first one, then the point farthest from that; m ends
    // as the squared distance between the two, so half its root is the radius around their middle.
    const qCVec3* p = FarthestPoint<XZ>(points[0], points + 1, count - 1, &m);
    const qCVec3* q = FarthestPoint<XZ>(*p, points, count, &m);
    qCVec3 c = (*p + *q) / 2.0f;
    // The flat variant keeps the centre and every target at y = 0; otherwise part of each move
    // would be spent on height and the circle would fall short in x and z.
    if (XZ)
        c.m_fY = 0.0f;
    f32 r = std::sqrt(m) / 2.0f;
    // Every pass moves the centre towards the outlier; a NaN point ends it (m > ... is false). Far
    // from the origin the steps can fall below the floats' resolution: after enough passes the
    // radius simply takes in the farthest point.
    for (u32 pass = 0;; ++pass)
    {
        const qCVec3* far = FarthestPoint<XZ>(c, points, count, &m);
        // The small allowance keeps points on the surface from causing further passes through
        // rounding alone.
        if (!(m > r * r + 1e-5f))
            break;
        if (pass == count + 64)
        {
            r = std::sqrt(m);
            break;
        }
        const f32 d = std::sqrt(m);
        qCVec3 target = *far;
        if (XZ)
            target.m_fY = 0.0f;
        // The new sphere holds both the old one and the outlier: with radius 2 and an outlier at
        // distance 4, the centre moves by 1 and the radius becomes 3.
        MoveTowardsInPlace(&c, target, (d - r) / 2.0f);
        r = (d + r) / 2.0f;
    }
    *centre = c;
    *radius = r;
}
} // namespace

const qCVec3* FindFarthestPoint(const qCVec3& from, const qCVec3* points, u32 count, f32* squaredDistance)
{
    // The result points into the caller's array and is valid as long as that array is.
    return FarthestPoint<false>(from, points, count, squaredDistance);
}

const qCVec3* FindFarthestPointXZ(const qCVec3& from, const qCVec3* points, u32 count, f32* squaredDistance)
{
    return FarthestPoint<true>(from, points, count, squaredDistance);
}

void BoundingSphereOfPoints(const qCVec3* points, u32 count, qCVec3* centre, f32* radius)
{
    GrowBoundingSphere<false>(points, count, centre, radius);
}

void BoundingCircleXZ(const qCVec3* points, u32 count, f32 centreXZ[2], f32* radius)
{
    qCVec3 c;
    GrowBoundingSphere<true>(points, count, &c, radius);
    centreXZ[0] = c.m_fX;
    centreXZ[1] = c.m_fZ;
}

void BoundingCylinderY(const qCVec3* points, u32 count, qCVec3* centre, f32* radius, f32* height)
{
    f32 xz[2];
    BoundingCircleXZ(points, count, xz, radius);
    // The circle has already set the radius to 0 for an empty set; returning here keeps points[0]
    // from being read.
    if (count == 0)
    {
        centre->Set(0.0f, 0.0f, 0.0f);
        *height = 0.0f;
        return;
    }
    f32 lo = points[0].m_fY, hi = points[0].m_fY;
    for (u32 i = 1; i < count; ++i)
    {
        lo = points[i].m_fY < lo ? points[i].m_fY : lo;
        hi = points[i].m_fY > hi ? points[i].m_fY : hi;
    }
    // The centre sits at half height, not at the base.
    centre->Set(xz[0], (lo + hi) / 2.0f, xz[1]);
    *height = hi - lo;
}

// --- Sweeps and crossings -------------------------------------------------------------------------------

bool SweepSphereSphere(const qCVec3& origin, f32 r1, const qCVec3& dir, const qCVec3& centre, f32 r2, f32* tIn,
                       f32* tOut)
{
    const f32 e = dir.GetSquaredNorm();
    // Movements shorter than 0.01 are refused, as the divisions by e would magnify rounding.
    if (e < 1e-4f)
        return false;
    const qCVec3 f = centre - origin;
    const f32 g = dir.Dot(f);
    // One moving sphere against a resting one is the same as a moving point against a sphere of
    // the summed radius.
    const f32 r = r1 + r2;
    const f32 disc = g * g - (f.GetSquaredNorm() - r * r) * e;
    if (disc < 0.0f)
        return false;
    // Times are fractions of dir and may lie outside 0 to 1; tIn is negative when the spheres
    // overlap at the start. With dir (10, 0, 0), a centre 6 ahead and both radii 1, e is 100, g is
    // 60 and s is 20, giving 0.4 and 0.8.
    const f32 s = std::sqrt(disc);
    *tIn = (g - s) / e;
    *tOut = (g + s) / e;
    return true;
}

bool SegmentCrossesRing(const qCVec3& a, const qCVec3& b, const qCVec3& centre, f32 ringRadius, f32 halfWidth,
                        f32* t)
{
    const f32 den = b.m_fY - a.m_fY;
    if (std::fabs(den) < 1e-6f)
        return false;
    // Crossing of the line with the horizontal plane through the centre. It is not limited to 0 to
    // 1, and t is written even when the ring is missed.
    const f32 tt = (centre.m_fY - a.m_fY) / den;
    *t = tt;
    const f32 d2 = (a * (1.0f - tt) + b * tt - centre).GetSquaredNorm();
    // Squared limits avoid a root: radius 5 with half width 1 accepts squared distances from 16 to
    // 36.
    const f32 lo = ringRadius - halfWidth, hi = ringRadius + halfWidth;
    return lo * lo <= d2 && d2 <= hi * hi;
}

f32 SegmentCrossing2d(const qCVec2& a, const qCVec2& da, const qCVec2& b, const qCVec2& db, f32 tol)
{
    // Position along b's segment. For a = (0, 0), da = (4, 0), b = (1, -1) and db = (0, 2) it is
    // 0.5, and the position along a's segment below is 0.25.
    const f32 u = ((a.m_fX - b.m_fX) * da.m_fY + (b.m_fY - a.m_fY) * da.m_fX) /
                  (db.m_fX * da.m_fY - db.m_fY * da.m_fX);
    // Parallel segments divide by zero; the infinity or NaN fails this negated test and gives 1,
    // the answer for no crossing.
    if (!(u > -tol && u < 1.0f + tol))
        return 1.0f;
    // Solving on x whatever its sign keeps rays along -x (da.y = 0) hitting what they cross.
    const f32 s = std::fabs(da.m_fX) > 1e-7f ? (db.m_fX * u + b.m_fX - a.m_fX) / da.m_fX
                                             : (db.m_fY * u + b.m_fY - a.m_fY) / da.m_fY;
    // The tolerance is not clamped away, so an accepted result can lie slightly below 0 or above
    // 1.
    return s > -tol && s < 1.0f + tol ? s : 1.0f;
}
