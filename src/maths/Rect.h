// Rectangles (top-left corner plus size) in floats, signed and unsigned integers; the 2D box (two
// corners); and the placement enumerations of the 2D and tool UI.
#pragma once

#include "platform/Types.h"
#include "maths/IntVector.h"
#include "maths/Vector.h"

class qC2dTransform;
class qCBox3;
class qISerializer;

// -------------------------------------------------------------------------------------------------
// A rectangle covers x in [left, left + width] and y in [top, top + height]; it is empty when its
// width and its height are both exactly 0 (one zero dimension is not empty).
class qCFloatRect
{
public:
    static constexpr u32 kTypeId = 0x0CB975C5;

    qCVec2 m_v2TopLeft;
    qCVec2 m_v2Size;

    constexpr qCFloatRect() = default;
    constexpr qCFloatRect(f32 x, f32 y, f32 width, f32 height) : m_v2TopLeft(x, y), m_v2Size(width, height) {}

    constexpr bool operator==(const qCFloatRect& o) const { return m_v2TopLeft == o.m_v2TopLeft && m_v2Size == o.m_v2Size; }

    constexpr qCVec2 GetBottomRight() const { return m_v2TopLeft + m_v2Size; }
    // Moves the bottom-right corner; the top-left corner stays.
    constexpr void Ui_SetBootomRight(const qCVec2& p) { m_v2Size = p - m_v2TopLeft; }
    constexpr f32 GetRight() const { return m_v2TopLeft.m_fX + m_v2Size.m_fX; }
    constexpr bool IsEmpty() const { return m_v2Size.m_fX == 0.0f && m_v2Size.m_fY == 0.0f; }
    // Strict: a point on the edge is outside.
    constexpr bool Contains(const qCVec2& p) const
    {
        return m_v2TopLeft.m_fX < p.m_fX && p.m_fX < m_v2TopLeft.m_fX + m_v2Size.m_fX && m_v2TopLeft.m_fY < p.m_fY &&
               p.m_fY < m_v2TopLeft.m_fY + m_v2Size.m_fY;
    }

    void Inflate(f32 dx, f32 dy);
    void Inflate(f32 d) { Inflate(d, d); }
    static void Union(qCFloatRect& out, const qCFloatRect& a, const qCFloatRect& b);
    // False (out untouched) when a or b is empty; false with out zeroed when they do not meet.
    static bool Intersect(qCFloatRect& out, const qCFloatRect& a, const qCFloatRect& b);
    static void Lerp(qCFloatRect& out, const qCFloatRect& a, const qCFloatRect& b, f32 t);

    // The type comment, then x, y, width, height unlabelled; false at the first failure.
    bool Serialize(qISerializer& s);
};

// -------------------------------------------------------------------------------------------------
// Integer arithmetic wraps as 32-bit two's complement, comparisons are signed.
class qCIntRect
{
public:
    static constexpr u32 kTypeId = 0x001CBAD5;

    qCInt2 m_i2TopLeft;
    qCInt2 m_i2Size;

    constexpr qCIntRect() = default;
    constexpr qCIntRect(i32 x, i32 y, i32 width, i32 height) : m_i2TopLeft(x, y), m_i2Size(width, height) {}

    constexpr bool operator==(const qCIntRect& o) const { return m_i2TopLeft == o.m_i2TopLeft && m_i2Size == o.m_i2Size; }

    i32 GetRight() const;
    constexpr bool IsEmpty() const { return m_i2Size.m_iX == 0 && m_i2Size.m_iY == 0; }

    void Inflate(i32 dx, i32 dy);
    void Inflate(i32 d) { Inflate(d, d); }
    static void Union(qCIntRect& out, const qCIntRect& a, const qCIntRect& b);
    static bool Intersect(qCIntRect& out, const qCIntRect& a, const qCIntRect& b);
    static void Lerp(qCIntRect& out, const qCIntRect& a, const qCIntRect& b, f32 t);
    void FromFloatRect(const qCFloatRect& r);

    // Union without the empty rule.
    void Add(const qCIntRect& o);
    void AddPoint(const qCInt2& p);
    // Shrinks by a margin of 10 on every side.
    void Inset10();

    // Appends "[[x,y]|[width,height]]".
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    bool Serialize(qISerializer& s);
};

// -------------------------------------------------------------------------------------------------
// Handled as signed 32-bit integers like qCIntRect, except that Union and Intersect compare unsigned.
class qCUIntRect
{
public:
    static constexpr u32 kTypeId = 0x0002E1AE;

    qCUInt2 m_u2TopLeft;
    qCUInt2 m_u2Size;

    constexpr qCUIntRect() = default;
    constexpr qCUIntRect(u32 x, u32 y, u32 width, u32 height) : m_u2TopLeft(x, y), m_u2Size(width, height) {}

    constexpr bool operator==(const qCUIntRect& o) const { return m_u2TopLeft == o.m_u2TopLeft && m_u2Size == o.m_u2Size; }

    constexpr u32 GetRight() const { return m_u2TopLeft.m_uX + m_u2Size.m_uX; }
    constexpr bool IsEmpty() const { return m_u2Size.m_uX == 0 && m_u2Size.m_uY == 0; }

    void Inflate(i32 dx, i32 dy);
    void Inflate(i32 d) { Inflate(d, d); }
    static void Union(qCUIntRect& out, const qCUIntRect& a, const qCUIntRect& b);
    static bool Intersect(qCUIntRect& out, const qCUIntRect& a, const qCUIntRect& b);
    static void Lerp(qCUIntRect& out, const qCUIntRect& a, const qCUIntRect& b, f32 t);
    void FromFloatRect(const qCFloatRect& r);

    // The signed form of qCIntRect: "[[x,y]|[width,height]]" with signed components.
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    bool Serialize(qISerializer& s);
};

// -------------------------------------------------------------------------------------------------
// An axis-aligned 2D box given by its two corners.
class qCBox2
{
public:
    static constexpr u32 kTypeId = 0x10877B89;

    qCVec2 m_v2Min;
    qCVec2 m_v2Max;

    constexpr qCBox2() = default;
    constexpr qCBox2(const qCVec2& min, const qCVec2& max) : m_v2Min(min), m_v2Max(max) {}

    constexpr bool operator==(const qCBox2& o) const { return m_v2Min == o.m_v2Min && m_v2Max == o.m_v2Max; }

    constexpr qCVec2 GetCenter() const
    {
        return {(m_v2Min.m_fX + m_v2Max.m_fX) * 0.5f, (m_v2Min.m_fY + m_v2Max.m_fY) * 0.5f};
    }
    // The full size, not the half size.
    constexpr qCVec2 GetExtent() const { return m_v2Max - m_v2Min; }
    constexpr f32 GetCenterX() const { return (m_v2Min.m_fX + m_v2Max.m_fX) * 0.5f; }
    constexpr f32 GetCenterY() const { return (m_v2Min.m_fY + m_v2Max.m_fY) * 0.5f; }
    constexpr f32 GetExtentX() const { return m_v2Max.m_fX - m_v2Min.m_fX; }
    constexpr f32 GetExtentY() const { return m_v2Max.m_fY - m_v2Min.m_fY; }
    // Moves the box; its size stays.
    void SetCenter(const qCVec2& c);
    void SetCenterX(f32 x);
    void SetCenterY(f32 y);
    // Resizes about the centre; a negative extent is not rejected (min ends above max).
    void SetExtent(const qCVec2& e);
    void SetExtentX(f32 x);
    void SetExtentY(f32 y);

    // Inclusive tests: touching boxes intersect, a point on the edge is inside.
    constexpr bool Contains(const qCVec2& p) const
    {
        return m_v2Min.m_fX <= p.m_fX && p.m_fX <= m_v2Max.m_fX && m_v2Min.m_fY <= p.m_fY && p.m_fY <= m_v2Max.m_fY;
    }
    constexpr bool Contains(const qCBox2& b) const
    {
        return b.m_v2Min.m_fX >= m_v2Min.m_fX && b.m_v2Min.m_fY >= m_v2Min.m_fY && b.m_v2Max.m_fX <= m_v2Max.m_fX &&
               b.m_v2Max.m_fY <= m_v2Max.m_fY;
    }
    constexpr bool Intersects(const qCBox2& b) const
    {
        return b.m_v2Max.m_fX >= m_v2Min.m_fX && m_v2Max.m_fX >= b.m_v2Min.m_fX && b.m_v2Max.m_fY >= m_v2Min.m_fY &&
               m_v2Max.m_fY >= b.m_v2Min.m_fY;
    }
    constexpr bool IsValid() const { return m_v2Max.m_fX > m_v2Min.m_fX && m_v2Max.m_fY > m_v2Min.m_fY; }
    constexpr bool IsInvalid() const { return m_v2Min.m_fX > m_v2Max.m_fX || m_v2Min.m_fY > m_v2Max.m_fY; }
    constexpr bool IsZero() const
    {
        return m_v2Min.m_fX == 0.0f && m_v2Min.m_fY == 0.0f && m_v2Max.m_fX == 0.0f && m_v2Max.m_fY == 0.0f;
    }
    // min = c - h, max = c + h, one half size for both axes.
    void SetFromCenter(const qCVec2& c, f32 halfSize);
    // The empty form: mins +FLT_MAX, maxes -FLT_MAX.
    void MakeEmpty();
    constexpr void SetMax(const qCVec2& p) { m_v2Max = p; }
    // The centre clamped into the box on each axis, then within radius of that point on both axes
    // and in distance (touching counts).
    bool CircleIntersectsRect(const qCVec2& centre, f32 radius) const;
    // Four floats: min x, min y, max x, max y.
    bool Serialize(qISerializer& s);
    // A box that is all zero becomes the square around the circle; any other box grows to hold it.
    void AddCircle(const qCVec2& p, f32 r);

    // Region of a point around the box: 0 to 3 the corner regions beyond both a y and an x bound,
    // 4 anything else.
    u32 GetCornerRegion(const qCVec2& p) const;
    bool IsInsideCorner(u32 corner, const qCVec2& p) const;

    // Clipping outcode: 1 left of min.x, else 2 right of max.x; plus 8 below min.y, else 4 above max.y.
    u8 GetOutcode(const qCVec2& p) const;
    // Clips the segment a-b to the box in place, one pass per axis; true when part of it remains.
    bool ClipSegment(qCVec2& a, qCVec2& b) const;
    // Bounds of the box (min, max) under the 2D transform; the corners may be this box's own.
    void SetTransformed(const qC2dTransform& m, const qCVec2& min, const qCVec2& max);
    // A box corner inside the triangle, an edge crossing the box or a vertex inside the box.
    bool IntersectsTriangle(const qCVec2& a, const qCVec2& b, const qCVec2& c) const;
    // AddCircle about the point's (x, z).
    void ExtendByCircle(const qCVec3& p, f32 r);
    // Exact comparison with, and copy of, a 3D box's x and z bounds.
    bool EqualsXZ(const qCBox3& b) const;
    void SetXZ(const qCBox3& b);
};

// Whether the triangle (a, b, c) and the rectangle overlap, touching included: separating axes
// of the rectangle's sides and of the triangle's edges (a zero-length edge separates nothing).
bool RectOverlapsTriangle(const qCBox2& rect, const qCVec2& a, const qCVec2& b, const qCVec2& c);

// -------------------------------------------------------------------------------------------------
// How a UI element grows with its content.
enum qEGfxExpand : u32
{
    qEGfxExpand_None = 0,
    qEGfxExpand_Min = 1,
    qEGfxExpand_Max = 2,
    qEGfxExpand_MaxMultilines = 3,
    qEGfxExpand_Both = 4,
};
inline constexpr u32 kGfxExpandValueIdBase = 0x130A81D7;
// The value as an unlabelled signed 32-bit integer; a read value outside 0..4 fails and leaves
// value unchanged.
bool SerializeGfxExpand(qISerializer& s, u32& value);

// Placement of content inside free space: start, centre, end.
enum qEGfxAlign : u32
{
    qEGfxAlign_Start = 0,
    qEGfxAlign_Center = 1,
    qEGfxAlign_End = 2,
};

// One row of an enumeration's name table.
struct qSGfxEnumEntry
{
    u32 m_uValue;
    const char* m_pszName;
};

// The row of a value; a value outside the table gives a row with an empty name.
const qSGfxEnumEntry& GetGfxExpandEntry(u32 value);
const qSGfxEnumEntry& GetGfxAlignEntryH(u32 value);
const qSGfxEnumEntry& GetGfxAlignEntryV(u32 value);
// 0, 0.5 or 1: the offset of the content is the free space times this (0 outside the table).
f32 GetGfxAlignFactor(u32 value);
