// The records in which callers describe boxes, spheres, rounded shapes, cylinders and textured quads
// to the immediate renderer. Coordinates are in the frame of the draw request; top and bottom are
// relative to the centre's y. Segments are kept in [3, 64] and rings in [1, 32] where clamped.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

inline constexpr u32 kImMinSegments = 3;
inline constexpr u32 kImMaxSegments = 64;
inline constexpr u32 kImMinRings = 1;
inline constexpr u32 kImMaxRings = 32;

constexpr u32 ClampImSegments(u32 n)
{
    return n < kImMinSegments ? kImMinSegments : (n > kImMaxSegments ? kImMaxSegments : n);
}

constexpr u32 ClampImRings(u32 n)
{
    return n < kImMinRings ? kImMinRings : (n > kImMaxRings ? kImMaxRings : n);
}

struct qSImBox
{
    static constexpr f32 kSizeValue = 0.25f;

    qCVec3 m_v3Min;
    qCVec3 m_v3Max;
    f32 m_fSize = kSizeValue;
    u8 m_uFlag = 0;

    constexpr qSImBox() = default;
    // A cube of half size h around c.
    constexpr qSImBox(const qCVec3& c, f32 h, u8 flag = 0)
        : m_v3Min(c - qCVec3(h, h, h)), m_v3Max(c + qCVec3(h, h, h)), m_uFlag(flag)
    {
    }
    // Half extents about the origin.
    constexpr explicit qSImBox(const qCVec3& e, u8 flag = 0) : m_v3Min(-e), m_v3Max(e), m_uFlag(flag) {}
    constexpr qSImBox(const qCVec3& min, const qCVec3& max, u8 flag = 0) : m_v3Min(min), m_v3Max(max), m_uFlag(flag) {}
    constexpr qSImBox(const qSImBox& o, u8 flag) : m_v3Min(o.m_v3Min), m_v3Max(o.m_v3Max), m_fSize(o.m_fSize), m_uFlag(flag)
    {
    }
    constexpr qSImBox(const qSImBox&) = default;
    constexpr qSImBox& operator=(const qSImBox&) = default;
};

struct qSImSphere
{
    qCVec3 m_v3Centre;
    f32 m_fRadius = 0.0f;
    f32 m_fRadiusSq = 0.0f;
    u32 m_uSegments = 16;
    u32 m_uRings = 8;
    u8 m_uFlag = 0;

    constexpr qSImSphere() = default;
    constexpr qSImSphere(const qCVec3& centre, f32 radius, f32 radiusSq, u32 segments = 16, u32 rings = 8,
                         u8 flag = 0)
        : m_v3Centre(centre), m_fRadius(radius), m_fRadiusSq(radiusSq), m_uSegments(segments), m_uRings(rings),
          m_uFlag(flag)
    {
    }
};

// A vertical rounded shape: segments around its axis, rings along its height.
struct qSImRoundShape
{
    qCVec3 m_v3Centre;
    f32 m_fRadius = 0.0f;
    f32 m_fTop = 0.0f;
    f32 m_fBottom = 0.0f;
    u32 m_uSegments = 16;
    u32 m_uRings = 4;
    u8 m_uFlag = 0;

    constexpr qSImRoundShape() = default;
    // Radius r and half height a around centre (top a, bottom -a).
    constexpr qSImRoundShape(const qCVec3& centre, f32 r, f32 a) : m_v3Centre(centre), m_fRadius(r), m_fTop(a), m_fBottom(-a) {}
    constexpr qSImRoundShape(f32 r, f32 a) : qSImRoundShape(qCVec3(), r, a) {}
    constexpr qSImRoundShape(f32 radius, f32 top, f32 bottom) : m_fRadius(radius), m_fTop(top), m_fBottom(bottom) {}
    // A copy with new segments, rings and flag, kept as given: Clamp() and the drawing clamp them.
    constexpr qSImRoundShape(const qSImRoundShape& o, u32 segments, u32 rings, u8 flag)
        : m_v3Centre(o.m_v3Centre), m_fRadius(o.m_fRadius), m_fTop(o.m_fTop), m_fBottom(o.m_fBottom),
          m_uSegments(segments), m_uRings(rings), m_uFlag(flag)
    {
    }
    constexpr qSImRoundShape(const qSImRoundShape&) = default;
    constexpr qSImRoundShape& operator=(const qSImRoundShape&) = default;

    constexpr void Clamp()
    {
        m_uSegments = ClampImSegments(m_uSegments);
        m_uRings = ClampImRings(m_uRings);
    }
};

struct qSImCylinder
{
    qCVec3 m_v3Centre;
    f32 m_fRadius = 0.0f;
    f32 m_fTop = 0.0f;
    f32 m_fBottom = 0.0f;
    bool m_bCapped = true;
    u32 m_uSegments = 16;
    u32 m_uRings = 4;

    constexpr qSImCylinder() = default;
    constexpr qSImCylinder(const qCVec3& centre, f32 radius, f32 top, f32 bottom, bool capped, u32 segments, u32 rings)
        : m_v3Centre(centre), m_fRadius(radius), m_fTop(top), m_fBottom(bottom), m_bCapped(capped),
          m_uSegments(ClampImSegments(segments)), m_uRings(ClampImRings(rings))
    {
    }
    // The copy keeps the six floats and resets capped 1, 16 segments, 4 rings.
    constexpr qSImCylinder(const qSImCylinder& o)
        : m_v3Centre(o.m_v3Centre), m_fRadius(o.m_fRadius), m_fTop(o.m_fTop), m_fBottom(o.m_fBottom)
    {
    }
    constexpr qSImCylinder& operator=(const qSImCylinder&) = default;

    constexpr void Clamp()
    {
        m_uSegments = ClampImSegments(m_uSegments);
        m_uRings = ClampImRings(m_uRings);
    }
};

struct qSImQuadVertex
{
    qCVec3 m_v3Position;
    f32 m_fU = 0.0f;
    f32 m_fV = 0.0f;
};

struct qSImQuad
{
    qSImQuadVertex m_aVertices[4];

    constexpr qSImQuad() = default;
    // Texture coordinates (0, 0), (1, 0), (1, 1), (0, 1).
    constexpr qSImQuad(const qCVec3& a, const qCVec3& b, const qCVec3& c, const qCVec3& d)
        : m_aVertices{{a, 0.0f, 0.0f}, {b, 1.0f, 0.0f}, {c, 1.0f, 1.0f}, {d, 0.0f, 1.0f}}
    {
    }
    constexpr qSImQuad(const qSImQuadVertex& a, const qSImQuadVertex& b, const qSImQuadVertex& c,
                       const qSImQuadVertex& d)
        : m_aVertices{a, b, c, d}
    {
    }
};

// An upright tube: heights 1 and 2 along y, relative to the centre.
struct qSImTube
{
    qCVec3 m_v3Centre;
    f32 m_fRadius = 0.0f;
    f32 m_fHeight1 = 0.0f;
    f32 m_fHeight2 = 0.0f;
    u32 m_uSegments = 16;
    u32 m_uRings = 4;
};

// An arc of a circle (a pie when closed): the point at angle a is
// centre + cos(a) radius cosine axis + sin(a) radius sine axis.
struct qSImArc
{
    f32 m_fRadius = 0.0f;
    f32 m_fStartAngle = 0.0f;
    f32 m_fEndAngle = 0.0f;
    qCVec3 m_v3Centre;
    qCVec3 m_v3SineAxis{1.0f, 0.0f, 0.0f};
    qCVec3 m_v3CosineAxis{0.0f, 0.0f, 1.0f};
    f32 m_fSpokeFactor = 1.0f;
    u32 m_uSegments = 16;
    u8 m_uClosed = 0;
};

// The names the wire shape builders give these descriptions.
using qSImCapsuleDesc = qSImRoundShape;
using qSImQuadDesc = qSImQuad;
