/*
 * Does float geometry on 2D and 3D vectors, with results handed back by value or through reference
 * parameters. Nothing persists between calls except what the caller holds (the random seed, the
 * qSFollowAngle record) and one per-thread temporary vector. Small file-local helpers carry the
 * shared arithmetic: sign-bit copying, the gap between a length and a component, the single-turn
 * angle wrap and the 2D orientation value. Larger operations are built in stages: segment
 * intersection first tests sides and then solves the two lines, and triangle overlap first makes
 * both windings counter-clockwise and then walks a tree of orientation signs. Several helpers
 * divide by a length without a check, so their preconditions matter.
 */
#include "maths/VectorOps.h"

#include "kernel/containers/Vector.h"
#include "maths/BitHelpers.h"
#include "maths/Coordinates.h"
#include "maths/Random.h"
#include "maths/Scalar.h"

#include <cmath>

namespace
{
// Division by the length without a guard: callers avoid degenerate input.
qCVec3 NormalizeUnchecked(const qCVec3& v)
{
    return v / v.GetNorm();
}

f32 CopySign(f32 signSource, f32 magnitudeSource)
{
    // The sign source comes first, the reverse of std::copysign. Working on bits carries the sign
    // of -0.0f across too: (-2, 3) gives -3, and (-0.0f, 3) also gives -3.
    return qFloatFromBits((qFloatBits(signSource) & 0x80000000u) | (qFloatBits(magnitudeSource) & 0x7FFFFFFFu));
}

bool SignBit(f32 f)
{
    // Reads the bit rather than comparing with zero, so -0.0f counts as negative.
    return (qFloatBits(f) & 0x80000000u) != 0;
}

f32 Max1(f32 m)
{
    // Puts a floor of 1 under the length handed to RelativeTolerance, so vectors shorter than 1
    // are judged with the tolerance for length 1.
    return m < 1.0f ? 1.0f : m;
}

// |length - |c||: how far the vector is from lying along that component's axis.
f32 AxisGap(f32 length, f32 component)
{
    return std::fabs(length - std::fabs(component));
}

bool IsAlongComponent(const qCVec3& v, f32 component)
{
    const f32 length = v.GetNorm();
    return RelativeTolerance(Max1(length)) > AxisGap(length, component);
}

f32 WrapOnceClosed(f32 a)
{
    // Takes off at most one turn, so the result is in [-pi, pi] only for inputs within [-3 pi, 3
    // pi]. Both ends are kept as they are: pi stays pi, while 1.5 pi becomes -0.5 pi.
    if (a > kPi)
        return a - kTwoPi;
    if (a < -kPi)
        return a + kTwoPi;
    return a;
}

// z of the 2D cross product (b - a) x (c - a).
f32 Orient(const qCVec2& a, const qCVec2& b, const qCVec2& c)
{
    // Positive when a, b, c turn counter-clockwise: (0,0), (1,0), (0,1) gives 1. The size is twice
    // the triangle's area, so tolerances compared with it are areas, not distances.
    return (b.m_fX - a.m_fX) * (c.m_fY - a.m_fY) - (b.m_fY - a.m_fY) * (c.m_fX - a.m_fX);
}
} // namespace

// --- Closest points, projections and bounded moves -----------------------------------------------

f32 GetSegmentParameter(const qCVec3& a, const qCVec3& b, const qCVec3& p)
{
    const qCVec3 ab = b - a;
    const f32 d = (p - a).Dot(ab);
    // Must come before the division: when a equals b, d is 0 and the function leaves here instead
    // of computing 0 / 0.
    if (d <= 0.0f)
        return 0.0f;
    const f32 lengthSq = ab.GetSquaredNorm();
    if (d > lengthSq)
        return 1.0f;
    // With a = (0,0,0), b = (4,0,0) and p = (1,2,0), d is 4 and lengthSq is 16, giving 0.25.
    return d / lengthSq;
}

u32 GetClosestPointOnSegment(const qCVec3& a, const qCVec3& b, const qCVec3& p, qCVec3& out)
{
    const f32 t = GetSegmentParameter(a, b, p);
    // Exact comparison works because GetSegmentParameter returns the literals 0 and 1 when it
    // clamps. Copying the endpoint keeps it free of the rounding that the blend below could add.
    if (t == 0.0f)
    {
        out = a;
        return 0;
    }
    if (t == 1.0f)
    {
        out = b;
        return 1;
    }
    out = a * (1.0f - t) + b * t;
    return 2;
}

void SplitAlongAxis(const qCVec3& v, const qCVec3& unitAxis, qCVec3& parallel, qCVec3& perpendicular)
{
    // Held in a local and written to parallel last, so either output may be the same object as v.
    const qCVec3 along = unitAxis * v.Dot(unitAxis);
    perpendicular = v - along;
    parallel = along;
}

void RemoveComponent(const qCVec3& v, qCVec3& out, const qCVec3& unitNormal)
{
    // The normal must be unit length; any other length scales the removed part by its square.
    out = v - unitNormal * v.Dot(unitNormal);
}

void ProjectOnAxis(const qCVec3& v, qCVec3& out, const qCVec3& unitAxis)
{
    out = unitAxis * v.Dot(unitAxis);
}

bool MoveTowards(qCVec3& out, const qCVec3& from, const qCVec3& to, f32 maxDistance)
{
    // Taken before out is written, because the in-place overloads in the header pass one vector as
    // both out and from.
    const qCVec3 d = to - from;
    const f32 lengthSq = d.GetSquaredNorm();
    // Comparing squares avoids a root when the target is within reach. The second test snaps to
    // the target at tiny separations, which keeps the division below away from zero. maxDistance
    // is expected to be non-negative, since squaring drops its sign.
    if (maxDistance * maxDistance >= lengthSq || lengthSq <= 1e-24f)
    {
        out = to;
        return true;
    }
    // From (0,0,0) to (10,0,0) with maxDistance 4, the factor is 4 / 10 and out becomes (4,0,0).
    out = from + d * (maxDistance / std::sqrt(lengthSq));
    return false;
}

bool ClampToSphere(qCVec3& point, const qCVec3& centre, f32 radius)
{
    const qCVec3 d = point - centre;
    const f32 distanceSq = d.GetSquaredNorm();
    // Written as a negated >= so that a NaN distance also returns false and leaves the point
    // alone. A point exactly on the surface passes on and returns true.
    if (!(distanceSq >= radius * radius))
        return false;
    // The else branch can only be reached with a radius of about 1e-6 or less, where the centre
    // stands in for the surface and a division by almost zero is avoided.
    if (distanceSq > 1e-12f)
        point = centre + d * radius / std::sqrt(distanceSq);
    else
        point = centre;
    return true;
}

bool PushOutOfSphere(qCVec3& point, const qCVec3& centre, f32 radius)
{
    const qCVec3 d = point - centre;
    // Cheap box rejection: one component larger than the radius already places the point outside,
    // before any squares are summed.
    if (std::fabs(d.m_fX) > radius || std::fabs(d.m_fY) > radius || std::fabs(d.m_fZ) > radius)
        return false;
    const f32 distanceSq = d.GetSquaredNorm();
    if (distanceSq >= radius * radius)
        return false;
    if (distanceSq == 0.0f)
    {
        // At the centre there is no direction to push along: use up.
        point = centre + qCVec3(0.0f, radius, 0.0f);
        return true;
    }
    point = centre + d * radius / std::sqrt(distanceSq);
    return true;
}

qCVec3 GetAverage(const qCVec3* points, u32 count)
{
    if (count == 0 || points == nullptr)
        return qCVec3::Zero;
    qCVec3 sum;
    for (u32 i = 0; i < count; ++i)
        sum += points[i];
    return sum * (1.0f / static_cast<f32>(count));
}

qCVec3 GetAverage(const qCTBuffer<qCVec3>& points)
{
    return GetAverage(points.GetData(), points.GetCount());
}

// --- Tolerance predicates ------------------------------------------------------------------------

bool AreUnitLength(const qCVec3& x, const qCVec3& y, const qCVec3& z)
{
    // The tolerance applies to the squared length, so lengths from about 0.9995 to 1.0005 pass.
    return std::fabs(x.GetSquaredNorm() - 1.0f) <= 0.001f && std::fabs(y.GetSquaredNorm() - 1.0f) <= 0.001f &&
           std::fabs(z.GetSquaredNorm() - 1.0f) <= 0.001f;
}

bool ArePerpendicular(const qCVec3& x, const qCVec3& y, const qCVec3& z)
{
    // The dot products are not divided by the lengths, so the fixed limit means the same angle
    // only for vectors of similar length, such as the unit vectors AreOrthonormal checks first.
    return std::fabs(x.Dot(y)) < 0.001f && std::fabs(z.Dot(y)) < 0.001f && std::fabs(z.Dot(x)) < 0.001f;
}

bool AreOrthonormal(const qCVec3& x, const qCVec3& y, const qCVec3& z)
{
    return AreUnitLength(x, y, z) && ArePerpendicular(x, y, z);
}

bool ArePerpendicularWithin(const qCVec3& x, const qCVec3& y, const qCVec3& z, f32 tolerance)
{
    return tolerance > std::fabs(x.Dot(y)) && tolerance > std::fabs(z.Dot(y)) && tolerance > std::fabs(z.Dot(x));
}

bool IsAxisAligned(const qCVec3& v, f32 tolerance)
{
    const f32 length = v.GetNorm();
    f32 gap = AxisGap(length, v.m_fX);
    const f32 gapY = AxisGap(length, v.m_fY);
    const f32 gapZ = AxisGap(length, v.m_fZ);
    if (gapY < gap)
        gap = gapY;
    if (gapZ < gap)
        gap = gapZ;
    // Only the closest axis counts. For (0,3,4) the length is 5 and the gaps are 5, 2 and 1, so
    // the test passes for tolerances above 1.
    return tolerance > gap;
}

bool IsAxisAligned(const qCVec3& v)
{
    return IsAxisAligned(v, RelativeTolerance(Max1(v.GetNorm())));
}

bool IsAlongX(const qCVec3& v)
{
    return IsAlongComponent(v, v.m_fX);
}

bool qCVec3::IsAlongY(const qCVec3& v)
{
    return IsAlongComponent(v, v.m_fY);
}

bool IsAlongZ(const qCVec3& v)
{
    return IsAlongComponent(v, v.m_fZ);
}

bool IsParallelWithin(const qCVec3& a, const qCVec3& b, f32 tolerance)
{
    // The difference is |a||b|(1 - |cos|), so opposite directions count as parallel: (1,0,0) and
    // (-2,0,0) give 2 - 2 = 0. It grows with the lengths for the same angle.
    return tolerance > std::fabs(std::sqrt(a.GetSquaredNorm() * b.GetSquaredNorm()) - std::fabs(a.Dot(b)));
}

bool qCVec3::IsParallel(const qCVec3& a, const qCVec3& b)
{
    const f32 lengths = std::sqrt(a.GetSquaredNorm() * b.GetSquaredNorm());
    return RelativeTolerance(Max1(lengths)) > std::fabs(lengths - std::fabs(a.Dot(b)));
}

bool IsPerpendicularWithin(const qCVec3& a, const qCVec3& b, f32 tolerance)
{
    return tolerance > std::fabs(a.Dot(b));
}

bool IsPerpendicular(const qCVec3& a, const qCVec3& b)
{
    // Unlike IsParallel, the product of lengths goes in without the floor of 1, so the tolerance
    // follows short vectors down.
    return RelativeTolerance(std::sqrt(a.GetSquaredNorm() * b.GetSquaredNorm())) > std::fabs(a.Dot(b));
}

f32 GetParallelRatio(const qCVec3& a, const qCVec3& b)
{
    if (!qCVec3::IsParallel(a, b))
        return 0.0f;
    // Any non-zero component of a gives the ratio once the vectors are parallel, so the first one
    // found is used: a = (0,2,0) and b = (0,-6,0) give -3. A zero a falls through to 0.
    if (a.m_fX != 0.0f)
        return b.m_fX / a.m_fX;
    if (a.m_fY != 0.0f)
        return b.m_fY / a.m_fY;
    if (a.m_fZ != 0.0f)
        return b.m_fZ / a.m_fZ;
    return 0.0f;
}

// --- Two axes around a direction -----------------------------------------------------------------

void ComputeRightUpAxes(const qCVec3& d, const qCVec3& hint, qCVec3& right, qCVec3& up)
{
    const qCVec3 r = NormalizeUnchecked(hint.Cross(d));
    // Not normalised, so up has the length of d and is a unit vector only if d is. With d = +Z and
    // hint = +Y, right is +X and up is +Y.
    const qCVec3 u = d.Cross(r);
    right = r;
    up = u;
}

void ComputeUpRightAxes(const qCVec3& d, const qCVec3& hint, qCVec3& up, qCVec3& right)
{
    ComputeRightUpAxes(d, hint, right, up);
}

void ComputeAxesFromSideHint(const qCVec3& d, const qCVec3& hint, qCVec3& first, qCVec3& second)
{
    // The operands are swapped compared with ComputeRightUpAxes, so the side axis points the other
    // way: d = +Z and hint = +Y give second = -X and first = +Y.
    const qCVec3 s = NormalizeUnchecked(d.Cross(hint));
    const qCVec3 f = s.Cross(d);
    second = s;
    first = f;
}

void ComputeAxesAroundY(const qCVec3& d, qCVec3& first, qCVec3& second)
{
    // d must not lie along Y, or the cross product is zero and its normalisation divides by zero.
    ComputeAxesFromSideHint(d, qCVec3::UnitY, first, second);
}

void ComputeOrthonormalAxes(const qCVec3& d, const qCVec3& hint, qCVec3& first, qCVec3& second)
{
    qCVec3 f;
    CrossNormalizedOr(d, f, hint, qCVec3::UnitX);
    // Normalised as well, so second has unit length even when d does not, unlike the crossed axis
    // in the builders above.
    const qCVec3 s = NormalizeUnchecked(f.Cross(d));
    first = f;
    second = s;
}

// --- Component and axis operations ---------------------------------------------------------------

void CopySigns(qCVec3& out, const qCVec3& a, const qCVec3& b)
{
    out.Set(CopySign(a.m_fX, b.m_fX), CopySign(a.m_fY, b.m_fY), CopySign(a.m_fZ, b.m_fZ));
}

void TakeSigns(qCVec3& v, const qCVec3& s)
{
    v.Set(CopySign(s.m_fX, v.m_fX), CopySign(s.m_fY, v.m_fY), CopySign(s.m_fZ, v.m_fZ));
}

f32 GetMinAbsComponent(const qCVec3& v)
{
    qCVec3 a = v;
    a.Abs();
    return a.GetMinComponent();
}

f32 GetMaxAbsComponent(const qCVec3& v)
{
    qCVec3 a = v;
    a.Abs();
    return a.GetMaxComponent();
}

f32 GetMaxSquaredComponent(const qCVec3& v)
{
    // Squaring removes the signs without a separate absolute step: (1,-3,2) gives 9.
    return qCVec3::GetComponentProduct(v, v).GetMaxComponent();
}

u32 GetMinComponentIndex(const qCVec3& v)
{
    // Strict comparisons resolve ties to the lower index, here and in GetMaxComponentIndex.
    return v.m_fX > v.m_fY ? (v.m_fY > v.m_fZ ? 2u : 1u) : (v.m_fX > v.m_fZ ? 2u : 0u);
}

u32 GetMaxComponentIndex(const qCVec3& v)
{
    return v.m_fY > v.m_fX ? (v.m_fZ > v.m_fY ? 2u : 1u) : (v.m_fZ > v.m_fX ? 2u : 0u);
}

u32 GetMaxAbsComponentIndex(const qCVec3& v)
{
    const f32 a = std::fabs(v.m_fX);
    const f32 b = std::fabs(v.m_fY);
    const f32 c = std::fabs(v.m_fZ);
    // Ties resolve differently here: z wins over an equal x or y, and x wins over an equal y, so
    // (1,-1,1) gives 2.
    return b > a ? (b > c ? 1u : 2u) : (a > c ? 0u : 2u);
}

u32 GetDominantFace(const qCVec3& v)
{
    const f32 ax = std::fabs(v.m_fX);
    const f32 ay = std::fabs(v.m_fY);
    const f32 az = std::fabs(v.m_fZ);
    // Y must beat both others strictly; an equal X or Z takes the face instead. (1,-4,2) gives
    // face 4, and a zero vector ends at Z, where the sign bit picks 2 or 5.
    if (ay > ax && ay > az)
        return SignBit(v.m_fY) ? 4u : 1u;
    if (ax > az)
        return SignBit(v.m_fX) ? 3u : 0u;
    return SignBit(v.m_fZ) ? 5u : 2u;
}

u32 GetDominantFaceXZ(const qCVec3& v)
{
    // Keeps the six-face numbering, so only 0, 2, 3 and 5 come out. Equal magnitudes go to Z, and
    // a zero vector gives 5 because 0 is not greater than 0.
    return std::fabs(v.m_fX) > std::fabs(v.m_fZ) ? (v.m_fX > 0.0f ? 0u : 3u) : (v.m_fZ > 0.0f ? 2u : 5u);
}

u32 GetDominantFaceOnAxes(const qCVec3& v, const qCVec3& a, const qCVec3& b)
{
    const f32 p = v.Dot(a);
    const f32 q = v.Dot(b);
    return std::fabs(p) > std::fabs(q) ? (p > 0.0f ? 0u : 3u) : (q > 0.0f ? 2u : 5u);
}

u32 GetBestFace(const qCVec3& v, const qCVec3& a, const qCVec3& b, const qCVec3& c)
{
    const f32 da = v.Dot(a);
    const f32 db = v.Dot(b);
    const f32 dc = v.Dot(c);
    // The order is the face numbering, with each negated value three places after its positive.
    // For v = (0,-2,1) on the X, Y and Z axes, the largest entry is 2 at index 4.
    const f32 values[6] = {da, db, dc, -da, -db, -dc};
    u32 best = 6;
    f32 bestValue = kFloatLowest;
    for (u32 i = 0; i < 6; ++i)
    {
        if (values[i] > bestValue)
        {
            bestValue = values[i];
            best = i;
        }
    }
    return best;
}

u32 GetDominantAxisInArrays(u32 i, const f32* xs, const f32* ys, const f32* zs)
{
    const f32 x = std::fabs(xs[i]);
    const f32 y = std::fabs(ys[i]);
    const f32 z = std::fabs(zs[i]);
    // Ties go to the lower index, unlike GetMaxAbsComponentIndex.
    if (y > x)
        return z > y ? 2u : 1u;
    return z > x ? 2u : 0u;
}

void GetOtherAxes(u32 axis, u32& first, u32& second)
{
    // The order of the pair is part of the result: axis 0 gives (2, 1), not (1, 2). Every value
    // other than 0 and 1 is handled as axis 2.
    if (axis == 0)
    {
        first = 2;
        second = 1;
    }
    else if (axis == 1)
    {
        first = 0;
        second = 2;
    }
    else
    {
        first = 0;
        second = 1;
    }
}

void Splat(qCVec3& out, f32 s)
{
    out.Set(s, s, s);
}

void SetXZ(qCVec3& target, const qCVec2& source)
{
    target.m_fX = source.m_fX;
    target.m_fZ = source.m_fY;
}

void GetXZ(qCVec2& target, const qCVec3& source)
{
    target.Set(source.m_fX, source.m_fZ);
}

bool EqualsXZ(const qCVec2& a, const qCVec3& b)
{
    return a.m_fX == b.m_fX && a.m_fY == b.m_fZ;
}

void ApplyDeadZone(qCVec2& out, const qCVec2& v, const qCVec2& tolerances)
{
    out.Set(qDeadZone(v.m_fX, tolerances.m_fX), qDeadZone(v.m_fY, tolerances.m_fY));
}

void ApplyDeadZone(qCVec2& out, const qCVec2& v, f32 tolerance)
{
    out.Set(qDeadZone(v.m_fX, tolerance), qDeadZone(v.m_fY, tolerance));
}

namespace
{
f32 RemapComponent(f32 v, f32 a, f32 b, f32 c, f32 d)
{
    // Not clamped, so values outside a..b extrapolate: mapping 0..10 to 100..200 turns 5 into 150
    // and 20 into 300. a and b must differ in each component.
    const f32 t = (v - a) / (b - a);
    return (1.0f - t) * c + t * d;
}
} // namespace

void Remap(qCVec2& out, const qCVec2& v, const qCVec2& a, const qCVec2& b, const qCVec2& c, const qCVec2& d)
{
    out.Set(RemapComponent(v.m_fX, a.m_fX, b.m_fX, c.m_fX, d.m_fX),
            RemapComponent(v.m_fY, a.m_fY, b.m_fY, c.m_fY, d.m_fY));
}

void Remap(qCVec2& v, const qCVec2& a, const qCVec2& b, const qCVec2& c, const qCVec2& d)
{
    // Passing v as both input and output works because both components are computed before Set
    // stores them.
    Remap(v, v, a, b, c, d);
}

// --- Damped approach -----------------------------------------------------------------------------

void ApproachVec3(qCVec3& out, const qCVec3& current, const qCVec3& target, const qCVec3& speeds, f32 dt, f32 epsilon)
{
    out.Set(ApproachValue(current.m_fX, target.m_fX, speeds.m_fX, dt, epsilon),
            ApproachValue(current.m_fY, target.m_fY, speeds.m_fY, dt, epsilon),
            ApproachValue(current.m_fZ, target.m_fZ, speeds.m_fZ, dt, epsilon));
}

void ApproachVec3(qCVec3& out, const qCVec3& current, const qCVec3& target, f32 speed, f32 dt, f32 epsilon)
{
    ApproachVec3(out, current, target, qCVec3(speed, speed, speed), dt, epsilon);
}

void ApproachVec2(qCVec2& out, const qCVec2& current, const qCVec2& target, const qCVec2& speeds, f32 dt, f32 epsilon)
{
    out.Set(ApproachValue(current.m_fX, target.m_fX, speeds.m_fX, dt, epsilon),
            ApproachValue(current.m_fY, target.m_fY, speeds.m_fY, dt, epsilon));
}

void ApproachVec2(qCVec2& out, const qCVec2& current, const qCVec2& target, f32 speed, f32 dt, f32 epsilon)
{
    ApproachVec2(out, current, target, qCVec2(speed, speed), dt, epsilon);
}

// --- Random directions -----------------------------------------------------------------------------

namespace
{
// The latitude leans toward the poles by squaring; it spans [-pi, pi], which the conversion to
// a point still maps onto the whole sphere.
void DrawLongitudeLatitude(qCSpherical& out, u32& seed, bool hemisphere)
{
    // The draw order is part of the result: longitude takes the first number and latitude the
    // second, so swapping them changes what a given seed produces.
    const f32 u1 = RandomUnit(seed);
    const f32 u2 = RandomUnit(seed);
    out.m_fLongitude = kTwoPi * u1 - kPi;
    const f32 c = 2.0f * u2 - 1.0f;
    const f32 latitude = c * c * kPi;
    // u2 = 0.25 gives c = -0.5 and a latitude of -pi/4; with hemisphere set, the sign is dropped
    // and it is +pi/4.
    out.m_fLatitude = (hemisphere || c >= 0.0f) ? latitude : -latitude;
}
} // namespace

void RandomDirectionSpherical(qCSpherical& out, u32& seed)
{
    DrawLongitudeLatitude(out, seed, false);
    out.m_fRadius = 1.0f;
}

void RandomHemisphereSpherical(qCSpherical& out, u32& seed)
{
    DrawLongitudeLatitude(out, seed, true);
    out.m_fRadius = 1.0f;
}

void RandomSpherical(qCSpherical& out, u32& seed, f32 maxRadius)
{
    DrawLongitudeLatitude(out, seed, false);
    // The third draw, made after both angles. The radius is linear in it, so a draw of 0.5 lands
    // at half of maxRadius.
    out.m_fRadius = RandomUnit(seed) * maxRadius;
}

void RandomPointInBall(qCVec3& out, u32& seed, f32 maxRadius)
{
    qCSpherical spherical;
    RandomSpherical(spherical, seed, maxRadius);
    spherical.ToCartesian(out);
}

// --- Two-dimensional predicates ------------------------------------------------------------------

void GetClosestPointOnSegment2d(const qCVec2& a, const qCVec2& b, const qCVec2& p, qCVec2& out, f32& t)
{
    const qCVec2 ab = b - a;
    const f32 lengthSq = ab.GetSquaredLength();
    // The limit is on the squared length, so segments shorter than about 0.0003 collapse to a. t
    // is left untouched here, so a caller that reads it must set it beforehand.
    if (lengthSq < 1e-7f)
    {
        out = a;
        return;
    }
    f32 u = (p - a).Dot(ab) / lengthSq;
    if (u < 0.0f)
        u = 0.0f;
    else if (u > 1.0f)
        u = 1.0f;
    out = a + ab * u;
    t = u;
}

void GetClosestPointOnSegment2d(const qCVec2& a, const qCVec2& b, const qCVec2& p, qCVec2& out)
{
    f32 t = 0.0f;
    GetClosestPointOnSegment2d(a, b, p, out, t);
}

f32 GetSquaredDistanceToSegment2d(const qCVec2& a, const qCVec2& b, const qCVec2& p)
{
    qCVec2 closest;
    GetClosestPointOnSegment2d(a, b, p, closest);
    return p.GetSquaredDistance(closest);
}

f32 GetDistanceToSegment2d(const qCVec2& a, const qCVec2& b, const qCVec2& p)
{
    return std::sqrt(GetSquaredDistanceToSegment2d(a, b, p));
}

bool DoSegmentsCross2d(const qCVec2& p1, const qCVec2& p2, const qCVec2& q1, const qCVec2& q2, f32 tolerance)
{
    // Each flag tells which side of the line p1-p2 an end of q lies on. For p from (0,0) to (2,0)
    // and q from (1,-1) to (1,1), the values are -2 and 2, so the flags differ at tolerance 0.01.
    // Exactly collinear segments give equal flags and return false, even if they overlap.
    const bool q1Side = tolerance > Orient(q1, p1, p2);
    const bool q2Side = tolerance > Orient(q2, p1, p2);
    if (q1Side == q2Side)
        return false;
    const bool p1Side = tolerance > Orient(p1, q1, q2);
    const bool p2Side = tolerance > Orient(p2, q1, q2);
    return p1Side != p2Side;
}

bool IntersectLines2d(const qCVec2& p1, const qCVec2& p2, const qCVec2& q1, const qCVec2& q2, qCVec2& out)
{
    // Vertical lines are sorted out first because their slope would divide by zero.
    const bool firstVertical = p1.m_fX == p2.m_fX;
    const bool secondVertical = q1.m_fX == q2.m_fX;
    if (firstVertical && secondVertical)
        return false;
    qCVec2 hit;
    if (firstVertical)
    {
        const f32 m2 = (q2.m_fY - q1.m_fY) / (q2.m_fX - q1.m_fX);
        hit.Set(p1.m_fX, q1.m_fY - q1.m_fX * m2 + m2 * p1.m_fX);
    }
    else if (secondVertical)
    {
        const f32 m1 = (p2.m_fY - p1.m_fY) / (p2.m_fX - p1.m_fX);
        hit.Set(q1.m_fX, p1.m_fY - p1.m_fX * m1 + m1 * q1.m_fX);
    }
    else
    {
        const f32 m1 = (p2.m_fY - p1.m_fY) / (p2.m_fX - p1.m_fX);
        const f32 m2 = (q2.m_fY - q1.m_fY) / (q2.m_fX - q1.m_fX);
        // Parallel lines have no single intersection.
        if (m1 == m2)
            return false;
        const f32 b1 = p1.m_fY - p1.m_fX * m1;
        const f32 b2 = q1.m_fY - q1.m_fX * m2;
        // Solves x m1 + b1 = x m2 + b2. For y = x and y = 2 - x, that is (2 - 0) / (1 + 1) = 1, so
        // the hit is (1, 1).
        const f32 x = (b2 - b1) / (m1 - m2);
        hit.Set(x, x * m1 + b1);
    }
    // Nearly equal slopes can push the quotient out of float range, which the equality test above
    // does not catch.
    if (!std::isfinite(hit.m_fX) || !std::isfinite(hit.m_fY))
        return false;
    out = hit;
    return true;
}

bool IntersectSegments2d(const qCVec2& p1, const qCVec2& p2, const qCVec2& q1, const qCVec2& q2, qCVec2& out,
                         f32 tolerance)
{
    // Must come first: IntersectLines2d treats its inputs as endless lines, so only this test ties
    // the hit to the segments.
    if (!DoSegmentsCross2d(p1, p2, q1, q2, tolerance))
        return false;
    return IntersectLines2d(p1, p2, q1, q2, out);
}

bool IsPointInTriangle2d(const qCVec2& q, const qCVec2& a, const qCVec2& b, const qCVec2& c)
{
    const bool ab = 0.01f > Orient(q, a, b);
    const bool bc = 0.01f > Orient(q, b, c);
    const bool ca = 0.01f > Orient(q, c, a);
    // Requiring equal flags accepts either winding. For (0,0), (4,0), (0,4) and q = (1,1), the
    // values are 4, 8 and 4, so all flags are false and the point is inside.
    return ab == bc && bc == ca;
}

namespace
{
// The orientation predicate of the triangle-overlap decision tree.
f32 TriOrient(const qCVec2& a, const qCVec2& b, const qCVec2& c)
{
    // Positive for counter-clockwise a, b, c, as in Orient, but compared with exactly zero by the
    // overlap tests. The >= and <= in those tests are what let touching triangles count.
    return (a.m_fX - c.m_fX) * (b.m_fY - c.m_fY) - (a.m_fY - c.m_fY) * (b.m_fX - c.m_fX);
}

// p1 lies in the region of vertex p2 of the second triangle.
bool OverlapVertexTest(const qCVec2& p1, const qCVec2& q1, const qCVec2& r1, const qCVec2& p2, const qCVec2& q2,
                       const qCVec2& r2)
{
    // The corner that p1 lies beyond arrives as r2: p1 is outside both edges that meet there. What
    // remains is to find whether q1 or r1 reaches round to the second triangle.
    if (TriOrient(r2, p2, q1) >= 0.0f)
    {
        if (TriOrient(r2, q2, q1) <= 0.0f)
        {
            if (TriOrient(p1, p2, q1) > 0.0f)
                return TriOrient(p1, q2, q1) <= 0.0f;
            if (TriOrient(p1, p2, r1) >= 0.0f)
                return TriOrient(q1, r1, p2) >= 0.0f;
            return false;
        }
        if (TriOrient(p1, q2, q1) <= 0.0f)
        {
            if (TriOrient(r2, q2, r1) <= 0.0f)
                return TriOrient(q1, r1, q2) >= 0.0f;
            return false;
        }
        return false;
    }
    if (TriOrient(r2, p2, r1) >= 0.0f)
    {
        if (TriOrient(q1, r1, r2) >= 0.0f)
            return TriOrient(p1, p2, r1) >= 0.0f;
        if (TriOrient(q1, r1, q2) >= 0.0f)
            return TriOrient(r2, r1, q2) >= 0.0f;
        return false;
    }
    return false;
}

// p1 lies in the region of edge p2-q2 of the second triangle.
bool OverlapEdgeTest(const qCVec2& p1, const qCVec2& q1, const qCVec2& r1, const qCVec2& p2, const qCVec2& q2,
                     const qCVec2& r2)
{
    (void)q2;
    // The edge that p1 lies beyond arrives as r2-p2. The tree splits on whether q1, or failing
    // that r1, is on the inner side of it; if neither is, the first triangle stays wholly outside
    // that edge.
    if (TriOrient(r2, p2, q1) >= 0.0f)
    {
        if (TriOrient(p1, p2, q1) >= 0.0f)
            return TriOrient(p1, q1, r2) >= 0.0f;
        if (TriOrient(q1, r1, p2) >= 0.0f)
            return TriOrient(r1, p1, p2) >= 0.0f;
        return false;
    }
    if (TriOrient(r2, p2, r1) >= 0.0f)
    {
        if (TriOrient(p1, p2, r1) >= 0.0f)
        {
            if (TriOrient(p1, r1, r2) >= 0.0f)
                return true;
            return TriOrient(q1, r1, r2) >= 0.0f;
        }
        return false;
    }
    return false;
}

// Both triangles counter-clockwise: classify p1 against the edges of the second triangle.
bool OverlapCounterClockwise(const qCVec2& p1, const qCVec2& q1, const qCVec2& r1, const qCVec2& p2,
                             const qCVec2& q2, const qCVec2& r2)
{
    if (TriOrient(p2, q2, p1) >= 0.0f)
    {
        if (TriOrient(q2, r2, p1) >= 0.0f)
        {
            // On or inside all three edges, p1 is itself a shared point, so no further test is
            // needed.
            if (TriOrient(r2, p2, p1) >= 0.0f)
                return true;
            return OverlapEdgeTest(p1, q1, r1, p2, q2, r2);
        }
        // The vertices are rotated so that the crossed edge takes the r2-p2 place; rotation keeps
        // the winding. With the second triangle (0,0), (4,0), (0,4) and p1 = (5,1), the signs are
        // +, -, +, and q2-r2 is that edge.
        if (TriOrient(r2, p2, p1) >= 0.0f)
            return OverlapEdgeTest(p1, q1, r1, r2, p2, q2);
        return OverlapVertexTest(p1, q1, r1, p2, q2, r2);
    }
    if (TriOrient(q2, r2, p1) >= 0.0f)
    {
        if (TriOrient(r2, p2, p1) >= 0.0f)
            return OverlapEdgeTest(p1, q1, r1, q2, r2, p2);
        return OverlapVertexTest(p1, q1, r1, q2, r2, p2);
    }
    // The third edge needs no test: a point cannot be outside all three edges of a triangle, so p1
    // lies beyond corner q2, which is passed as r2.
    return OverlapVertexTest(p1, q1, r1, r2, p2, q2);
}
} // namespace

bool DoTrianglesOverlap2d(const qCVec2& p1, const qCVec2& q1, const qCVec2& r1, const qCVec2& p2, const qCVec2& q2,
                          const qCVec2& r2)
{
    // Swapping the last two vertices of a clockwise triangle reverses its winding, which the
    // decision tree depends on. A triangle of zero area is passed on in its given order.
    const bool firstClockwise = TriOrient(p1, q1, r1) < 0.0f;
    const bool secondClockwise = TriOrient(p2, q2, r2) < 0.0f;
    if (firstClockwise)
    {
        if (secondClockwise)
            return OverlapCounterClockwise(p1, r1, q1, p2, r2, q2);
        return OverlapCounterClockwise(p1, r1, q1, p2, q2, r2);
    }
    if (secondClockwise)
        return OverlapCounterClockwise(p1, q1, r1, p2, r2, q2);
    return OverlapCounterClockwise(p1, q1, r1, p2, q2, r2);
}

// --- Angles --------------------------------------------------------------------------------------

f32 FollowAngle(qSFollowAngle& state, f32 dt)
{
    if (state.m_fCurrent == state.m_fTarget)
        return state.m_fCurrent;
    // Picks the short way round: from -3 to a target of 3 the raw difference is 6, which wraps to
    // about -0.283. Both angles should already be within [-pi, pi], since only one turn is
    // removed.
    const f32 a = WrapOnceClosed(state.m_fTarget - state.m_fCurrent);
    const f32 k = dt * state.m_fSpeed;
    // For non-negative k the fraction k / (k + 1) stays below 1, so a long frame does not
    // overshoot. Continuing the example with dt 0.1 and speed 30, k is 3, three quarters of the
    // gap gives -3.212, and the wrap makes it about 3.071.
    state.m_fCurrent = WrapOnceClosed(state.m_fCurrent + a * k / (k + 1.0f));
    return state.m_fCurrent;
}

// --- The shared temporary ------------------------------------------------------------------------

qCVec3& qCVec3::GetTemporary(f32 x, f32 y, f32 z)
{
    // One per thread: the task-scheduler threads run vector code too, and one vector shared by them
    // would be written by two threads at once. Within a thread every call still overwrites it.
    thread_local qCVec3 s_temporary;
    s_temporary.Set(x, y, z);
    // Copy the value if it must outlive the next call on the same thread; two results used in one
    // expression refer to the same vector.
    return s_temporary;
}
