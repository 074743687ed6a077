/*
 * Answers geometric questions about one shape whose kind is chosen at run time: containment,
 * distance, clamping, growing, bounds, random points, storage and drawing. Nearly every method
 * switches on m_uKind and reads the sizes belonging to that kind, in a local space centred on the
 * shape with Y as its axis. The cone's apex lies half its height below the centre, so cone code
 * first shifts points up by that amount. Several operations cover just some kinds, and their
 * default branch decides what the others get. World versions take a matrix whose rows 0 to 2 are
 * the local axes.
 */
#include "maths/ExtentUnion.h"
#include "maths/ImRenderer.h"

#include "maths/Box.h"
#include "maths/Cone.h"
#include "maths/OBox.h"
#include "maths/Matrix.h"
#include "maths/Random.h"
#include "maths/Scalar.h"
#include "maths/ShapeTests.h"
#include "kernel/serialize/Serializer.h"

#include <cmath>
#include <initializer_list>

namespace
{
inline f32 NonNegative(f32 v)
{
    // NaN fails the comparison and becomes 0 as well.
    return v > 0.0f ? v : 0.0f;
}

inline f32 SquaredLengthXZ(const qCVec3& p)
{
    // Squared distance from the Y axis, the axis of cylinders and cones.
    return p.m_fX * p.m_fX + p.m_fZ * p.m_fZ;
}

// Sphere and cylinder clamps share the radial part: v scaled to length r when longer.
void ClampRadial(f32& x, f32& y, f32& z, f32 lengthSq, f32 r)
{
    // A vanishing radius collapses the point to the centre, and a negative one is caught before it
    // gets squared.
    if (r <= 1e-7f)
    {
        x = y = z = 0.0f;
        return;
    }
    if (lengthSq > r * r)
    {
        // Runs only for a point outside, so lengthSq is above 0. The point (3, 0, 4) with r = 1
        // gets s = 0.2 and becomes (0.6, 0, 0.8).
        const f32 s = r / std::sqrt(lengthSq);
        x *= s;
        y *= s;
        z *= s;
    }
}

// The box, sphere and cylinder clamps for the given sizes.
void ClampExtent(u32 kind, const qCVec3& half, f32 sphereRadius, f32 cylinderRadius, f32 cylinderHalfHeight,
                 qCVec3* out, const qCVec3& p)
{
    switch (kind)
    {
    case qEExtentKind_Box:
        ClampToHalfExtents(out, p, half);
        return;
    case qEExtentKind_Sphere:
    {
        // Works on a copy, so out may be the same object as p.
        qCVec3 q = p;
        ClampRadial(q.m_fX, q.m_fY, q.m_fZ, p.GetSquaredNorm(), sphereRadius);
        *out = q;
        return;
    }
    case qEExtentKind_Cylinder:
    {
        qCVec3 q = p;
        // Takes the place of y, which has its own clamp below; the length passed along likewise
        // covers x and z alone.
        f32 unused = 0.0f;
        ClampRadial(q.m_fX, unused, q.m_fZ, SquaredLengthXZ(p), cylinderRadius);
        const f32 h = cylinderHalfHeight;
        q.m_fY = p.m_fY < -h ? -h : (p.m_fY > h ? h : p.m_fY);
        *out = q;
        return;
    }
    default:
        // Cones, capsules and unknown kinds leave out unwritten, so the caller must have put a
        // value in it.
        return;
    }
}
} // namespace

const char* qCExtentUnion::GetKindName(u32 kind)
{
    // Indexed by kind, so the order must follow the enumeration.
    static const char* const s_apszNames[qEExtentKind_Count] = {"Box", "Sphere", "Cylinder", "Cone", "Capsule"};
    return kind < qEExtentKind_Count ? s_apszNames[kind] : "";
}

bool qCExtentUnion::Contains(const qCVec3& p) const
{
    switch (m_uKind)
    {
    case qEExtentKind_Box:
        // Strict, unlike the other kinds: a point on a face is outside, and a box with a zero size
        // contains nothing.
        return std::fabs(p.m_fX) < m_v3BoxHalfSize.m_fX && std::fabs(p.m_fY) < m_v3BoxHalfSize.m_fY &&
               std::fabs(p.m_fZ) < m_v3BoxHalfSize.m_fZ;
    case qEExtentKind_Sphere:
        return p.GetSquaredNorm() <= m_fSphereRadius * m_fSphereRadius;
    case qEExtentKind_Cylinder:
        return std::fabs(p.m_fY) <= m_fCylinderHalfHeight && SquaredLengthXZ(p) <= m_fCylinderRadius * m_fCylinderRadius;
    case qEExtentKind_Cone:
    {
        // Height above the apex. With half height 2 and half angle 45 degrees, the point (1, 1, 0)
        // has e = 3 and an angle of atan2(1, 3), about 18 degrees, so it is inside.
        const f32 e = m_fConeHalfHeight + p.m_fY;
        return 0.0f <= e && e <= 2.0f * m_fConeHalfHeight &&
               std::atan2(std::sqrt(SquaredLengthXZ(p)), e) <= m_fConeHalfAngle;
    }
    default:
        // Capsules end up here too and contain no point.
        return false;
    }
}

bool qCExtentUnion::ContainsGrown(const qCVec3& p, f32 d) const
{
    switch (m_uKind)
    {
    case qEExtentKind_Box:
        // A negative d shrinks the box; a sum below zero fails against the absolute value, so no
        // clamping is needed.
        return m_v3BoxHalfSize.m_fX + d > std::fabs(p.m_fX) && m_v3BoxHalfSize.m_fY + d > std::fabs(p.m_fY) &&
               m_v3BoxHalfSize.m_fZ + d > std::fabs(p.m_fZ);
    case qEExtentKind_Sphere:
    {
        // Held at 0 because squaring would hide the sign: radius 1 with d = -3 would otherwise
        // test against 4 and accept points up to distance 2.
        const f32 r = NonNegative(m_fSphereRadius + d);
        return r * r >= p.GetSquaredNorm();
    }
    case qEExtentKind_Cylinder:
    {
        const f32 r = NonNegative(m_fCylinderRadius + d);
        return std::fabs(p.m_fY) <= m_fCylinderHalfHeight + d && r * r >= SquaredLengthXZ(p);
    }
    case qEExtentKind_Cone:
        // The helper takes the point relative to the apex and the full height, hence the shift and
        // the factor 2.
        return LocalConeContainsWithMargin(qCVec3(p.m_fX, p.m_fY + m_fConeHalfHeight, p.m_fZ), m_fConeHalfAngle,
                                           2.0f * m_fConeHalfHeight, d);
    default:
        return false;
    }
}

bool qCExtentUnion::ContainsWorldPoint(const qCVec3& p, const qCMatrix4& m) const
{
    const qCVec3 d = p - m.GetTranslation();
    // Dotting with the rows undoes the rotation only if they are perpendicular unit vectors. With
    // rows of length 2 the local coordinates would come out 4 times too large.
    return Contains(qCVec3(d.Dot(m.GetRow(0)), d.Dot(m.GetRow(1)), d.Dot(m.GetRow(2))));
}

f32 qCExtentUnion::GetSignedDistance(const qCVec3& p, qCVec3* normal) const
{
    switch (m_uKind)
    {
    case qEExtentKind_Box:
    {
        u32 axis = 0;
        // Positive inside and negative outside, as for the sphere and cylinder. The face with the
        // smallest remaining depth wins, and the lower axis wins a tie.
        f32 best = m_v3BoxHalfSize[0] - std::fabs(p[0]);
        for (u32 i = 1; i < 3; ++i)
        {
            const f32 d = m_v3BoxHalfSize[i] - std::fabs(p[i]);
            if (d < best)
            {
                best = d;
                axis = i;
            }
        }
        normal->Set(0.0f, 0.0f, 0.0f);
        (*normal)[axis] = p[axis] >= 0.0f ? 1.0f : -1.0f;
        // Outside, this is the largest overshoot along one axis, not the straight distance: half
        // sizes of 1 and the point (4, 5, 0) give -4, while the nearest point of the box is 5
        // away.
        return best;
    }
    case qEExtentKind_Sphere:
    {
        const f32 l = p.GetNorm();
        // The centre has no direction to normalise, so up is used.
        if (l <= 1e-7f)
            normal->Set(0.0f, 1.0f, 0.0f);
        else
            *normal = p / l;
        return m_fSphereRadius - l;
    }
    case qEExtentKind_Cylinder:
    {
        const f32 cap = m_fCylinderHalfHeight - std::fabs(p.m_fY);
        const f32 q = std::sqrt(SquaredLengthXZ(p));
        const f32 side = m_fCylinderRadius - q;
        // Radius 2, half height 1 and the point (0.5, 0.8, 0) leave 0.2 to the cap and 1.5 to the
        // side, so the cap wins. A tie goes to the side.
        if (cap < side)
        {
            normal->Set(0.0f, p.m_fY >= 0.0f ? 1.0f : -1.0f, 0.0f);
            return cap;
        }
        // On the axis no side direction exists, so +X is used to avoid dividing by zero.
        if (q <= 1e-7f)
            normal->Set(1.0f, 0.0f, 0.0f);
        else
            normal->Set(p.m_fX / q, 0.0f, p.m_fZ / q);
        return side;
    }
    case qEExtentKind_Cone:
        return LocalConeDistanceAndNormal(qCVec3(p.m_fX, p.m_fY + m_fConeHalfHeight, p.m_fZ), m_fConeHalfAngle,
                                          2.0f * m_fConeHalfHeight, normal);
    default:
        // normal is left unwritten for these kinds.
        return 0.0f;
    }
}

f32 qCExtentUnion::GetSignedDistance(const qCVec3& p) const
{
    qCVec3 normal;
    return GetSignedDistance(p, &normal);
}

void qCExtentUnion::ClampPoint(qCVec3* out, const qCVec3& p) const
{
    ClampExtent(m_uKind, m_v3BoxHalfSize, m_fSphereRadius, m_fCylinderRadius, m_fCylinderHalfHeight, out, p);
}

void qCExtentUnion::ClampPointGrown(qCVec3* out, const qCVec3& p, f32 d) const
{
    // The grown sizes are held at 0 because a negative half size would swap the clamp limits;
    // shrinking too far gives the centre instead.
    const qCVec3 half(NonNegative(m_v3BoxHalfSize.m_fX + d), NonNegative(m_v3BoxHalfSize.m_fY + d),
                      NonNegative(m_v3BoxHalfSize.m_fZ + d));
    ClampExtent(m_uKind, half, NonNegative(m_fSphereRadius + d), NonNegative(m_fCylinderRadius + d),
                NonNegative(m_fCylinderHalfHeight + d), out, p);
}

f32 qCExtentUnion::GetHalfHeight() const
{
    switch (m_uKind)
    {
    case qEExtentKind_Box:
        return m_v3BoxHalfSize.m_fY;
    case qEExtentKind_Sphere:
        return m_fSphereRadius;
    case qEExtentKind_Cylinder:
        return m_fCylinderHalfHeight;
    case qEExtentKind_Cone:
        return m_fConeHalfHeight;
    default:
        // Half the stored capsule height without the round ends; GetLocalBounds adds the radius on
        // top.
        return m_fCapsuleHeight / 2.0f;
    }
}

void qCExtentUnion::Grow(f32 d)
{
    switch (m_uKind)
    {
    case qEExtentKind_Box:
        for (u32 i = 0; i < 3; ++i)
            m_v3BoxHalfSize[i] = NonNegative(m_v3BoxHalfSize[i] + d);
        return;
    case qEExtentKind_Sphere:
        m_fSphereRadius = NonNegative(m_fSphereRadius + d);
        return;
    case qEExtentKind_Cylinder:
        m_fCylinderHalfHeight = NonNegative(m_fCylinderHalfHeight + d);
        m_fCylinderRadius = NonNegative(m_fCylinderRadius + d);
        return;
    case qEExtentKind_Cone:
        // A cone keeps its size whatever d is.
        return;
    default:
        // The capsule stores its full height, the cylinder half of it, hence the factor 2.
        m_fCapsuleHeight = NonNegative(m_fCapsuleHeight + 2.0f * d);
        m_fCapsuleRadius = NonNegative(m_fCapsuleRadius + d);
        return;
    }
}

void qCExtentUnion::Scale(const qCVec3& s)
{
    // One radius cannot follow two factors, so the one further from 1 is used, and z on a tie: x =
    // 0.5 and z = 1.2 give 0.5.
    const f32 sxz = std::fabs(s.m_fX - 1.0f) > std::fabs(s.m_fZ - 1.0f) ? s.m_fX : s.m_fZ;
    switch (m_uKind)
    {
    case qEExtentKind_Box:
        m_v3BoxHalfSize.MultiplyComponents(s);
        return;
    case qEExtentKind_Sphere:
    {
        const f32 dx = std::fabs(s.m_fX - 1.0f), dy = std::fabs(s.m_fY - 1.0f), dz = std::fabs(s.m_fZ - 1.0f);
        const f32 d = dx > dy ? (dx > dz ? dx : dz) : (dy > dz ? dy : dz);
        m_fSphereRadius *= 1.0f + d;
        return;
    }
    case qEExtentKind_Cylinder:
        m_fCylinderHalfHeight *= s.m_fY;
        m_fCylinderRadius *= sxz;
        return;
    case qEExtentKind_Cone:
    {
        // The base radius must be taken before the half height changes, since the new angle is
        // worked out from it. Half height 1 at 45 degrees has base 2; doubling y alone gives
        // atan2(2, 4), about 26.6 degrees.
        const f32 base = std::tan(m_fConeHalfAngle) * 2.0f * m_fConeHalfHeight;
        m_fConeHalfHeight *= s.m_fY;
        m_fConeHalfAngle = std::atan2(sxz * base, 2.0f * m_fConeHalfHeight);
        return;
    }
    default:
        m_fCapsuleHeight *= s.m_fY;
        m_fCapsuleRadius *= sxz;
        return;
    }
}

bool qCExtentUnion::IntersectSegment(const qCVec3& a, const qCVec3& b, qCVec3* hit) const
{
    if (m_uKind == qEExtentKind_Box)
    {
        f32 t = 0.0f;
        if (!SegmentIntersectsBox(a, b, -m_v3BoxHalfSize, m_v3BoxHalfSize, &t))
            return false;
        // t runs from a to b. hit may be null, and it is not written when the segment misses.
        if (hit)
            *hit = a * (1.0f - t) + b * t;
        return true;
    }
    if (m_uKind == qEExtentKind_Sphere)
    {
        qCVec3 exit, entry;
        if (!SegmentIntersectsOriginSphere(a, b, m_fSphereRadius, &exit, &entry))
            return false;
        // Of the two crossings the one nearer to a is reported, whichever of the pair it is.
        if (hit)
            *hit = a.GetSquaredDistance(exit) < a.GetSquaredDistance(entry) ? exit : entry;
        return true;
    }
    // Segments are tested against boxes and spheres; the remaining kinds report no hit.
    return false;
}

void qCExtentUnion::GetLocalBounds(qCBox3* out) const
{
    switch (m_uKind)
    {
    case qEExtentKind_Box:
        out->Set(-m_v3BoxHalfSize, m_v3BoxHalfSize);
        return;
    case qEExtentKind_Sphere:
    {
        const f32 r = m_fSphereRadius;
        out->Set(-r, -r, -r, r, r, r);
        return;
    }
    case qEExtentKind_Cylinder:
    {
        const f32 r = m_fCylinderRadius, h = m_fCylinderHalfHeight;
        out->Set(-r, -h, -r, r, h, r);
        return;
    }
    case qEExtentKind_Cone:
    {
        const f32 h = m_fConeHalfHeight;
        // Radius of the cone's base: full height times the tangent of the half angle. The box is
        // as wide at the apex end.
        const f32 a = 2.0f * h * std::tan(m_fConeHalfAngle);
        out->Set(-a, -h, -a, a, h, a);
        return;
    }
    default:
    {
        // The round ends reach one radius past the straight part.
        const f32 r = m_fCapsuleRadius, h = m_fCapsuleHeight / 2.0f + r;
        out->Set(-r, -h, -r, r, h, r);
        return;
    }
    }
}

void qCExtentUnion::AddLocalBounds(qCBox3* box) const
{
    qCBox3 local;
    GetLocalBounds(&local);
    // A negative size would put a minimum above its maximum, so both boxes are put in order before
    // they are joined.
    box->SortMinMax();
    local.SortMinMax();
    box->ExtendByBox(local);
}

void qCExtentUnion::AddWorldBounds(qCBox3* box, const qCMatrix4& m) const
{
    box->ExtendByBox(GetBox(m));
}

qCBox3 qCExtentUnion::GetBox(const qCMatrix4& m) const
{
    qCBox3 world;
    if (m_uKind == qEExtentKind_Sphere)
    {
        // A rotation does not change a sphere, so the translation is enough. The radius is used as
        // stored, without any scale held in m.
        const f32 r = m_fSphereRadius;
        world.Set(m.GetTranslation() - qCVec3(r, r, r), m.GetTranslation() + qCVec3(r, r, r));
    }
    else
    {
        qCBox3 local;
        GetLocalBounds(&local);
        // The result encloses the turned local box, so it can be larger than the shape itself.
        world.SetTransformed(m, local);
    }
    return world;
}

// --- Random points --------------------------------------------------------------------------------------

namespace
{
void RandomInBox(qCVec3* out, u32* seed, const qCVec3& half)
{
    // The draws go z, y, x. Reordering them would give other points for the same seed. A draw of 0
    // maps to -half and 0.5 to 0.
    out->m_fZ = RandomUnit(*seed) * (2.0f * half.m_fZ) - half.m_fZ;
    out->m_fY = RandomUnit(*seed) * (2.0f * half.m_fY) - half.m_fY;
    out->m_fX = RandomUnit(*seed) * (2.0f * half.m_fX) - half.m_fX;
}

void RandomInSphere(qCVec3* out, u32* seed, f32 radius, f32 exponent)
{
    const f32 longitude = RandomUnit(*seed) * kTwoPi - kPi;
    const f32 latitude = RandomUnit(*seed) * kPi - kHalfPi;
    // With an exponent near 1/3 the distance is spread evenly by volume: a draw of 0.125 gives
    // half the radius, within which an eighth of the volume lies.
    const f32 d = radius * std::pow(RandomUnit(*seed), exponent);
    const f32 c = std::cos(latitude);
    out->Set(std::sin(longitude) * c * d, std::sin(latitude) * d, std::cos(longitude) * c * d);
}

void RandomInCylinder(qCVec3* out, u32* seed, f32 radius, f32 halfHeight)
{
    const f32 angle = RandomUnit(*seed) * kTwoPi - kPi;
    // The square root spreads points evenly over the disc: a draw of 0.25 gives half the radius,
    // which encloses a quarter of the area.
    const f32 distance = std::sqrt(RandomUnit(*seed)) * radius;
    out->m_fX = std::sin(angle) * distance;
    out->m_fZ = std::cos(angle) * distance;
    out->m_fY = RandomUnit(*seed) * (2.0f * halfHeight) - halfHeight;
}
} // namespace

void qCExtentUnion::GetRandomPoint(qCVec3* out, u32* seed) const
{
    switch (m_uKind)
    {
    case qEExtentKind_Box:
        RandomInBox(out, seed, m_v3BoxHalfSize);
        return;
    case qEExtentKind_Sphere:
        // This exponent differs slightly from the one in GetRandomPointGrown, so a grow of 0 there
        // need not repeat this point to the last bit.
        RandomInSphere(out, seed, m_fSphereRadius, 0.3333f);
        return;
    case qEExtentKind_Cylinder:
        RandomInCylinder(out, seed, m_fCylinderRadius, m_fCylinderHalfHeight);
        return;
    default:
        // Cones, capsules and unknown kinds touch neither out nor the seed.
        return;
    }
}

void qCExtentUnion::GetRandomPointGrown(qCVec3* out, u32* seed, f32 grow) const
{
    switch (m_uKind)
    {
    case qEExtentKind_Box:
        RandomInBox(out, seed,
                    qCVec3(NonNegative(m_v3BoxHalfSize.m_fX + grow), NonNegative(m_v3BoxHalfSize.m_fY + grow),
                           NonNegative(m_v3BoxHalfSize.m_fZ + grow)));
        return;
    case qEExtentKind_Sphere:
        RandomInSphere(out, seed, NonNegative(m_fSphereRadius + grow), 0.33333334f);
        return;
    case qEExtentKind_Cylinder:
        RandomInCylinder(out, seed, NonNegative(m_fCylinderRadius + grow), NonNegative(m_fCylinderHalfHeight + grow));
        return;
    default:
        return;
    }
}

// --- Storage ---------------------------------------------------------------------------------------------

bool qCExtentUnion::Serialize(qISerializer& s)
{
    u32 version = kSerializeVersion;
    const bool reading = !s.IsSaving();
    // Files with a minor version below 6 hold no version number at this place, so none is read and
    // 0 stands in for it. Writing always stores the number.
    if (reading && s.GetVersion().m_u16Minor < 6)
        version = 0;
    else if (!s.SerializeUInt(version, nullptr))
        return false;

    i32 kind = i32(m_uKind);
    if (!s.SerializeInt(kind, nullptr))
        return false;
    // A kind outside the enumeration is kept as stored: every operation treats it as a capsule.
    if (reading)
        m_uKind = u32(kind);

    bool ok = true;
    // Just the sizes of the kind in force are stored, so the kind has to be known first; when
    // reading, the other sizes are not read.
    switch (m_uKind)
    {
    case qEExtentKind_Box:
        ok = s.SerializeFloat(m_v3BoxHalfSize.m_fX, nullptr) && s.SerializeFloat(m_v3BoxHalfSize.m_fY, nullptr) &&
             s.SerializeFloat(m_v3BoxHalfSize.m_fZ, nullptr);
        break;
    case qEExtentKind_Sphere:
        ok = s.SerializeFloat(m_fSphereRadius, "Sphere radius");
        break;
    case qEExtentKind_Cylinder:
        ok = s.SerializeFloat(m_fCylinderRadius, "Cylinder radius") &&
             s.SerializeFloat(m_fCylinderHalfHeight, "Cylinder half height");
        break;
    case qEExtentKind_Cone:
        ok = s.SerializeFloat(m_fConeHalfAngle, "Cone half angle") &&
             s.SerializeFloat(m_fConeHalfHeight, "Cone half height");
        break;
    default:
        // Capsule sizes exist in the data from version 2 on; reading an older version leaves the
        // members as they were.
        if (version >= 2)
            ok = s.SerializeFloat(m_fCapsuleRadius, "Capsule radius") &&
                 s.SerializeFloat(m_fCapsuleHeight, "Capsule height");
        break;
    }
    // After a failed read the kind, and perhaps some sizes, have already been replaced.
    if (!ok)
        return false;

    if (reading && version == 0)
    {
        // Old files could hold negative sizes.
        switch (m_uKind)
        {
        case qEExtentKind_Box:
            m_v3BoxHalfSize.Abs();
            break;
        case qEExtentKind_Sphere:
            m_fSphereRadius = std::fabs(m_fSphereRadius);
            break;
        case qEExtentKind_Cylinder:
            m_fCylinderRadius = std::fabs(m_fCylinderRadius);
            m_fCylinderHalfHeight = std::fabs(m_fCylinderHalfHeight);
            break;
        default:
            m_fConeHalfAngle = std::fabs(m_fConeHalfAngle);
            m_fConeHalfHeight = std::fabs(m_fConeHalfHeight);
            break;
        }
    }
    return true;
}

namespace
{
bool AllFinite(std::initializer_list<f32> values)
{
    for (f32 v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The sizes of the kind in force are numbers.
bool HasFiniteSizes(const qCExtentUnion& e)
{
    // Sizes of other kinds are ignored, so leftover values there cannot stop a shape from being
    // drawn.
    switch (e.m_uKind)
    {
    case qEExtentKind_Box:
        return e.m_v3BoxHalfSize.IsFinite();
    case qEExtentKind_Sphere:
        return std::isfinite(e.m_fSphereRadius);
    case qEExtentKind_Cylinder:
        return AllFinite({e.m_fCylinderRadius, e.m_fCylinderHalfHeight});
    case qEExtentKind_Cone:
        return AllFinite({e.m_fConeHalfAngle, e.m_fConeHalfHeight});
    default:
        return AllFinite({e.m_fCapsuleRadius, e.m_fCapsuleHeight});
    }
}
} // namespace

void qCExtentUnion::Draw(qCImRenderer& renderer, const qCMatrix4& m, const qSImDrawParams& params) const
{
    qSImDrawParams placed;
    TransformShape(placed, params, m);
    // The combined matrix is tested as well, because the product of two finite ones can overflow.
    if (!HasFiniteSizes(*this) || !m.IsFinite() || !params.m_m4Transform.IsFinite() ||
        !placed.m_m4Transform.IsFinite())
        return;
    switch (m_uKind)
    {
    case qEExtentKind_Box:
        // The box carries m itself, so it is drawn with params; using placed would apply m twice.
        // The cone below works the same way, while the other kinds are built at the origin and use
        // placed.
        renderer.DrawOBox(qCOBox3(m, qCBox3(-m_v3BoxHalfSize, m_v3BoxHalfSize)), params);
        return;
    case qEExtentKind_Sphere:
    {
        const f32 r = m_fSphereRadius;
        // The square can overflow while r is finite: 1e20 squared is past the largest f32.
        if (std::isfinite(r * r))
            renderer.DrawSphere(qSImSphere(qCVec3(), r, r * r, 16, 8, 0), placed);
        return;
    }
    case qEExtentKind_Cylinder:
        renderer.DrawCylinder(
            qSImCylinder(qCVec3(), m_fCylinderRadius, m_fCylinderHalfHeight, -m_fCylinderHalfHeight, true, 16, 4), placed);
        return;
    case qEExtentKind_Cone:
    {
        // Row 1 is the local Y axis in the world. The apex lies half the height back along it from
        // the centre.
        const qCVec3 at = m.GetRow(1);
        const qCCone cone(m.GetTranslation() - at * m_fConeHalfHeight, at, 2.0f * m_fConeHalfHeight, m_fConeHalfAngle);
        if (cone.m_v3Apex.IsFinite() && AllFinite({cone.m_fHeight, cone.m_fHalfAngle}))
            renderer.DrawCone(cone, params, false);
        return;
    }
    default:
        // Placed by m like the other kinds (the parameters alone would leave it at their origin).
        renderer.DrawCapsule(m_fCapsuleRadius, m_fCapsuleHeight, placed);
        return;
    }
}

void qCExtentUnion::DrawOutline(qCImRenderer& renderer, const qCMatrix4& m, const qSImDrawParams& params) const
{
    if (!HasFiniteSizes(*this) || !m.IsFinite() || !params.m_m4Transform.IsFinite())
        return;
    f32 radius;
    switch (m_uKind)
    {
    case qEExtentKind_Box:
    {
        const f32 hx = m_v3BoxHalfSize.m_fX;
        const f32 hz = m_v3BoxHalfSize.m_fZ;
        // The rectangle through the middle of the box. The first corner is repeated at the end to
        // close the line.
        const qCVec3 local[5] = {{-hx, 0.0f, hz}, {-hx, 0.0f, -hz}, {hx, 0.0f, -hz}, {hx, 0.0f, hz}, {-hx, 0.0f, hz}};
        qCVec3 points[5];
        m.TransformPoints(local, points, 5);
        // Finite corners can still overflow in the transform, and then nothing is drawn.
        for (const qCVec3& p : points)
            if (!p.IsFinite())
                return;
        renderer.DrawPolyline(qSImPointView{5, points}, false, params);
        return;
    }
    case qEExtentKind_Sphere:
        radius = m_fSphereRadius;
        break;
    case qEExtentKind_Cylinder:
        radius = m_fCylinderRadius;
        break;
    case qEExtentKind_Cone:
        // The radius of the base, though the circle is drawn around the centre of the shape like
        // those of the other round kinds.
        radius = 2.0f * m_fConeHalfHeight * std::tan(m_fConeHalfAngle);
        break;
    default:
        radius = m_fCapsuleRadius;
        break;
    }
    // The tangent and the product for the cone can overflow even when its sizes are finite.
    if (std::isfinite(radius))
        renderer.DrawCircle(m.GetTranslation(), radius, m.GetRow(1), params);
}

void qCExtentUnion::DrawShape(qCImRenderer& renderer, const qCMatrix4& m, const qSImDrawParams& params, bool solid) const
{
    if (solid)
        Draw(renderer, m, params);
    else
        DrawOutline(renderer, m, params);
}
