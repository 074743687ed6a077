/*
 * Implements arithmetic, clipping, overlap tests, text output and serialisation for three
 * rectangle types and a two-corner 2D box. Union and intersection are written once as templates
 * over a plain x, y, w, h value: the static methods unpack their arguments into it, run the
 * template and store the result back. Integer sums go through unsigned arithmetic, so overflow
 * wraps. The box code is built in layers: outcodes drive segment clipping, and clipping serves the
 * triangle test. The UI enumerations are looked up in constant tables whose position is the value.
 */
#include "maths/Rect.h"

#include "kernel/text/Format.h"
#include "maths/Box.h"
#include "maths/IntVectorText.h"
#include "maths/Matrix2d.h"
#include "maths/Scalar.h"
#include "kernel/serialize/Serializer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace
{
// 32-bit two's complement arithmetic, as the rectangles' integer code has always wrapped.
i32 WrapAdd(i32 a, i32 b)
{
    // Signed overflow is undefined in C++, so the sum is formed in u32 and converted back:
    // 2147483647 + 1 gives -2147483648.
    return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b));
}
i32 WrapSub(i32 a, i32 b)
{
    return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b));
}
i32 Twice(i32 a)
{
    return static_cast<i32>(static_cast<u32>(a) * 2u);
}

// Returns the first argument on a tie or when either float operand is NaN, because the comparison
// is then false. Max behaves the same way.
template <class T>
T Min(T a, T b)
{
    return b < a ? b : a;
}
template <class T>
T Max(T a, T b)
{
    return b > a ? b : a;
}

// The rectangle operations once for every component type: x, y, width, height in T.
template <class T>
struct RectValues
{
    T x, y, w, h;
    // Both dimensions must be exactly zero. A size of 0 by 3, or a negative size, still takes part
    // in unions and intersections.
    bool IsEmpty() const { return w == T(0) && h == T(0); }
};

// Picks the arithmetic at compile time: i32 and u32 both go through u32 and wrap, while f32 uses
// ordinary addition. Minus follows the same rule.
template <class T>
T Plus(T a, T b)
{
    if constexpr (sizeof(T) == 4 && !std::is_same_v<T, f32>)
        return static_cast<T>(static_cast<u32>(a) + static_cast<u32>(b));
    else
        return a + b;
}
template <class T>
T Minus(T a, T b)
{
    if constexpr (sizeof(T) == 4 && !std::is_same_v<T, f32>)
        return static_cast<T>(static_cast<u32>(a) - static_cast<u32>(b));
    else
        return a - b;
}

template <class T>
RectValues<T> Union(const RectValues<T>& a, const RectValues<T>& b)
{
    // An empty operand contributes nothing, not even its position. Otherwise an empty rectangle at
    // the origin would stretch the result to (0, 0).
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    RectValues<T> r;
    r.x = Min(a.x, b.x);
    r.y = Min(a.y, b.y);
    // Width and height are recovered from the larger far edge minus the new corner, so r.x and r.y
    // must be set first. For {0, 0, 10, 10} and {5, -5, 10, 10} the corner is (0, -5), the far
    // edges are 15 and 10, and the result is {0, -5, 15, 15}.
    r.w = Minus(Max(Plus(a.x, a.w), Plus(b.x, b.w)), r.x);
    r.h = Minus(Max(Plus(a.y, a.h), Plus(b.y, b.h)), r.y);
    return r;
}

template <class T>
bool Intersect(RectValues<T>& out, const RectValues<T>& a, const RectValues<T>& b)
{
    // Leaves out as the caller filled it, unlike the miss below, which zeroes it. The class
    // wrappers depend on this difference.
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    const T left = Max(a.x, b.x);
    const T right = Min(Plus(a.x, a.w), Plus(b.x, b.w));
    const T top = Max(a.y, b.y);
    const T bottom = Min(Plus(a.y, a.h), Plus(b.y, b.h));
    // The comparison is strict, so touching rectangles count as a hit with a zero dimension. {0,
    // 0, 10, 10} and {10, 10, 5, 5} return true with {10, 10, 0, 0}, which IsEmpty then reports as
    // empty.
    if (left > right || top > bottom)
    {
        out = {T(0), T(0), T(0), T(0)};
        return false;
    }
    out = {left, top, Minus(right, left), Minus(bottom, top)};
    return true;
}

// The Values overloads copy the fields out, so the templates work on snapshots and the output
// rectangle of a caller may be one of its inputs.
RectValues<f32> Values(const qCFloatRect& r)
{
    return {r.m_v2TopLeft.m_fX, r.m_v2TopLeft.m_fY, r.m_v2Size.m_fX, r.m_v2Size.m_fY};
}
RectValues<i32> Values(const qCIntRect& r)
{
    return {r.m_i2TopLeft.m_iX, r.m_i2TopLeft.m_iY, r.m_i2Size.m_iX, r.m_i2Size.m_iY};
}
RectValues<u32> Values(const qCUIntRect& r)
{
    return {r.m_u2TopLeft.m_uX, r.m_u2TopLeft.m_uY, r.m_u2Size.m_uX, r.m_u2Size.m_uY};
}
void Store(qCFloatRect& out, const RectValues<f32>& v)
{
    out = qCFloatRect(v.x, v.y, v.w, v.h);
}
void Store(qCIntRect& out, const RectValues<i32>& v)
{
    out = qCIntRect(v.x, v.y, v.w, v.h);
}
void Store(qCUIntRect& out, const RectValues<u32>& v)
{
    out = qCUIntRect(v.x, v.y, v.w, v.h);
}

// Integer lerp: each component as a signed 32-bit value in float, truncated back toward zero.
i32 LerpInt(i32 a, i32 b, f32 t)
{
    // t is not clamped, so values outside 0 to 1 extrapolate. Halfway from 0 to 5 gives 2, and
    // from 0 to -5 gives -2. A float holds 24 significant bits, so magnitudes above 16777216 can
    // lose their low bits even at t = 0.
    return TruncToI32(static_cast<f32>(a) * (1.0f - t) + static_cast<f32>(b) * t);
}

// Rows are found by position, not by searching, so row i must hold value i. The same holds for the
// two alignment tables and the factor table below.
const qSGfxEnumEntry kGfxExpand[] = {
    {0, "None"}, {1, "Min"}, {2, "Max"}, {3, "Max Multilines"}, {4, "Both"}};
const qSGfxEnumEntry kGfxAlignH[] = {{0, "Left"}, {1, "Center"}, {2, "Right"}};
const qSGfxEnumEntry kGfxAlignV[] = {{0, "Top"}, {1, "Center"}, {2, "Bottom"}};
const f32 kGfxAlignFactor[] = {0.0f, 0.5f, 1.0f};
// Shared fallback row for values outside a table. It has static storage, so the reference handed
// out stays valid.
const qSGfxEnumEntry kNoGfxEntry = {0xFFFFFFFFu, ""};

// The table size N is deduced from the array, so a table can grow without a bound to update here.
template <size_t N>
const qSGfxEnumEntry& Entry(const qSGfxEnumEntry (&table)[N], u32 value)
{
    return value < N ? table[value] : kNoGfxEntry;
}
} // namespace

// --- qCFloatRect -----------------------------------------------------------------------------------

void qCFloatRect::Inflate(f32 dx, f32 dy)
{
    m_v2TopLeft.m_fX -= dx;
    m_v2TopLeft.m_fY -= dy;
    m_v2Size.m_fX += 2.0f * dx;
    m_v2Size.m_fY += 2.0f * dy;
}

void qCFloatRect::Union(qCFloatRect& out, const qCFloatRect& a, const qCFloatRect& b)
{
    Store(out, ::Union(Values(a), Values(b)));
}

bool qCFloatRect::Intersect(qCFloatRect& out, const qCFloatRect& a, const qCFloatRect& b)
{
    // Seeded from out because the template leaves its result alone when an input is empty. The
    // unconditional Store then writes the old values back, which keeps out unchanged in that case.
    RectValues<f32> r = Values(out);
    const bool hit = ::Intersect(r, Values(a), Values(b));
    Store(out, r);
    return hit;
}

void qCFloatRect::Lerp(qCFloatRect& out, const qCFloatRect& a, const qCFloatRect& b, f32 t)
{
    // Weighting both ends, rather than adding a scaled difference to a, lets finite inputs reach a
    // exactly at t = 0 and b exactly at t = 1.
    const f32 u = 1.0f - t;
    out = qCFloatRect(a.m_v2TopLeft.m_fX * u + b.m_v2TopLeft.m_fX * t, a.m_v2TopLeft.m_fY * u + b.m_v2TopLeft.m_fY * t,
                      a.m_v2Size.m_fX * u + b.m_v2Size.m_fX * t, a.m_v2Size.m_fY * u + b.m_v2Size.m_fY * t);
}

// --- qCIntRect -------------------------------------------------------------------------------------

i32 qCIntRect::GetRight() const
{
    return WrapAdd(m_i2TopLeft.m_iX, m_i2Size.m_iX);
}

void qCIntRect::Inflate(i32 dx, i32 dy)
{
    m_i2TopLeft.m_iX = WrapSub(m_i2TopLeft.m_iX, dx);
    m_i2TopLeft.m_iY = WrapSub(m_i2TopLeft.m_iY, dy);
    m_i2Size.m_iX = WrapAdd(m_i2Size.m_iX, Twice(dx));
    m_i2Size.m_iY = WrapAdd(m_i2Size.m_iY, Twice(dy));
}

void qCIntRect::Union(qCIntRect& out, const qCIntRect& a, const qCIntRect& b)
{
    Store(out, ::Union(Values(a), Values(b)));
}

bool qCIntRect::Intersect(qCIntRect& out, const qCIntRect& a, const qCIntRect& b)
{
    RectValues<i32> r = Values(out);
    const bool hit = ::Intersect(r, Values(a), Values(b));
    Store(out, r);
    return hit;
}

void qCIntRect::Lerp(qCIntRect& out, const qCIntRect& a, const qCIntRect& b, f32 t)
{
    out = qCIntRect(LerpInt(a.m_i2TopLeft.m_iX, b.m_i2TopLeft.m_iX, t), LerpInt(a.m_i2TopLeft.m_iY, b.m_i2TopLeft.m_iY, t),
                    LerpInt(a.m_i2Size.m_iX, b.m_i2Size.m_iX, t), LerpInt(a.m_i2Size.m_iY, b.m_i2Size.m_iY, t));
}

// Position and size are truncated separately, so the right edge is not the truncated float edge.
// An x of 1.6 with width 2.6 becomes 1 and 2, giving a right edge of 3 where the float edge is
// 4.2.
void qCIntRect::FromFloatRect(const qCFloatRect& r)
{
    *this = qCIntRect(TruncToI32(r.m_v2TopLeft.m_fX), TruncToI32(r.m_v2TopLeft.m_fY), TruncToI32(r.m_v2Size.m_fX),
                      TruncToI32(r.m_v2Size.m_fY));
}

// An empty operand still counts as a point here. Adding {0, 0, 0, 0} to {5, 5, 10, 10} gives {0,
// 0, 15, 15}, where Union would return {5, 5, 10, 10}.
void qCIntRect::Add(const qCIntRect& o)
{
    const i32 x = Min(m_i2TopLeft.m_iX, o.m_i2TopLeft.m_iX);
    const i32 y = Min(m_i2TopLeft.m_iY, o.m_i2TopLeft.m_iY);
    const i32 right = Max(WrapAdd(m_i2TopLeft.m_iX, m_i2Size.m_iX), WrapAdd(o.m_i2TopLeft.m_iX, o.m_i2Size.m_iX));
    const i32 bottom = Max(WrapAdd(m_i2TopLeft.m_iY, m_i2Size.m_iY), WrapAdd(o.m_i2TopLeft.m_iY, o.m_i2Size.m_iY));
    *this = qCIntRect(x, y, WrapSub(right, x), WrapSub(bottom, y));
}

// Grows the rectangle until the point lies on or within its edges. Adding (20, 3) to {5, 5, 10,
// 10} gives {5, 3, 15, 12}, so the new right edge is exactly 20.
void qCIntRect::AddPoint(const qCInt2& p)
{
    const i32 right = Max(WrapAdd(m_i2TopLeft.m_iX, m_i2Size.m_iX), p.m_iX);
    const i32 bottom = Max(WrapAdd(m_i2TopLeft.m_iY, m_i2Size.m_iY), p.m_iY);
    const i32 x = Min(m_i2TopLeft.m_iX, p.m_iX);
    const i32 y = Min(m_i2TopLeft.m_iY, p.m_iY);
    *this = qCIntRect(x, y, WrapSub(right, x), WrapSub(bottom, y));
}

// Has the effect of Inflate(-10), with no lower limit: a width of 15 becomes -5.
void qCIntRect::Inset10()
{
    m_i2TopLeft.m_iX = WrapAdd(m_i2TopLeft.m_iX, 10);
    m_i2TopLeft.m_iY = WrapAdd(m_i2TopLeft.m_iY, 10);
    m_i2Size.m_iX = WrapSub(m_i2Size.m_iX, 20);
    m_i2Size.m_iY = WrapSub(m_i2Size.m_iY, 20);
}

// --- qCUIntRect ------------------------------------------------------------------------------------

void qCUIntRect::Inflate(i32 dx, i32 dy)
{
    // The signed amounts are reinterpreted modulo 2^32, so shrinking works as well. A dx of -1
    // becomes 4294967295: subtracting it adds 1 to x, and twice it wraps to a change of -2 in
    // width.
    const u32 ux = static_cast<u32>(dx);
    const u32 uy = static_cast<u32>(dy);
    m_u2TopLeft.m_uX -= ux;
    m_u2TopLeft.m_uY -= uy;
    m_u2Size.m_uX += 2u * ux;
    m_u2Size.m_uY += 2u * uy;
}

void qCUIntRect::Union(qCUIntRect& out, const qCUIntRect& a, const qCUIntRect& b)
{
    Store(out, ::Union(Values(a), Values(b)));
}

bool qCUIntRect::Intersect(qCUIntRect& out, const qCUIntRect& a, const qCUIntRect& b)
{
    RectValues<u32> r = Values(out);
    const bool hit = ::Intersect(r, Values(a), Values(b));
    Store(out, r);
    return hit;
}

void qCUIntRect::Lerp(qCUIntRect& out, const qCUIntRect& a, const qCUIntRect& b, f32 t)
{
    // Components are interpolated as signed values, so 4294967294 counts as -2 and its midpoint
    // with 2 is 0.
    const auto lerp = [t](u32 x, u32 y) {
        return static_cast<u32>(LerpInt(static_cast<i32>(x), static_cast<i32>(y), t));
    };
    out = qCUIntRect(lerp(a.m_u2TopLeft.m_uX, b.m_u2TopLeft.m_uX), lerp(a.m_u2TopLeft.m_uY, b.m_u2TopLeft.m_uY),
                     lerp(a.m_u2Size.m_uX, b.m_u2Size.m_uX), lerp(a.m_u2Size.m_uY, b.m_u2Size.m_uY));
}

// Goes through a signed truncation first, so a negative coordinate wraps instead of being
// converted from float to unsigned directly: -1.5 becomes -1 and is stored as 4294967295.
void qCUIntRect::FromFloatRect(const qCFloatRect& r)
{
    *this = qCUIntRect(static_cast<u32>(TruncToI32(r.m_v2TopLeft.m_fX)), static_cast<u32>(TruncToI32(r.m_v2TopLeft.m_fY)),
                       static_cast<u32>(TruncToI32(r.m_v2Size.m_fX)), static_cast<u32>(TruncToI32(r.m_v2Size.m_fY)));
}

// --- qCBox2 ----------------------------------------------------------------------------------------

void qCBox2::SetCenter(const qCVec2& c)
{
    const qCVec2 d = c - GetCenter();
    m_v2Min += d;
    m_v2Max += d;
}

void qCBox2::SetCenterX(f32 x)
{
    const f32 d = x - GetCenterX();
    m_v2Min.m_fX += d;
    m_v2Max.m_fX += d;
}

void qCBox2::SetCenterY(f32 y)
{
    const f32 d = y - GetCenterY();
    m_v2Min.m_fY += d;
    m_v2Max.m_fY += d;
}

void qCBox2::SetExtent(const qCVec2& e)
{
    // Half the change goes to each side to keep the centre. Growing an extent from 10 to 16 gives
    // d = 3, so min drops by 3 and max rises by 3.
    const qCVec2 d = (e - GetExtent()) * 0.5f;
    m_v2Min -= d;
    m_v2Max += d;
}

void qCBox2::SetExtentX(f32 x)
{
    const f32 d = (x - GetExtentX()) * 0.5f;
    m_v2Min.m_fX -= d;
    m_v2Max.m_fX += d;
}

void qCBox2::SetExtentY(f32 y)
{
    const f32 d = (y - GetExtentY()) * 0.5f;
    m_v2Min.m_fY -= d;
    m_v2Max.m_fY += d;
}

void qCBox2::SetFromCenter(const qCVec2& c, f32 halfSize)
{
    m_v2Min = {c.m_fX - halfSize, c.m_fY - halfSize};
    m_v2Max = {c.m_fX + halfSize, c.m_fY + halfSize};
}

void qCBox2::MakeEmpty()
{
    // Starting from inverted extremes, the first finite point merged by minimum and maximum
    // replaces both corners. IsInvalid is true for this form and IsZero is false, so AddCircle
    // takes its merging path.
    m_v2Min = qCVec2(FLT_MAX, FLT_MAX);
    m_v2Max = qCVec2(-FLT_MAX, -FLT_MAX);
}

bool qCBox2::CircleIntersectsRect(const qCVec2& centre, f32 radius) const
{
    // The clamp finds the box point nearest the centre; std::clamp requires min not to exceed max,
    // so the box must not be inverted.
    const f32 dx = centre.m_fX - std::clamp(centre.m_fX, m_v2Min.m_fX, m_v2Max.m_fX);
    const f32 dy = centre.m_fY - std::clamp(centre.m_fY, m_v2Min.m_fY, m_v2Max.m_fY);
    // The per-axis tests also reject a negative radius, whose sign the squares would lose. With a
    // box from 0 to 10, centre (13, 14) and radius 5, the offsets are 3 and 4, and 25 <= 25 counts
    // as touching.
    return std::fabs(dx) <= radius && std::fabs(dy) <= radius && dx * dx + dy * dy <= radius * radius;
}

bool qCBox2::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_v2Min.m_fX, nullptr) && s.SerializeFloat(m_v2Min.m_fY, nullptr) &&
           s.SerializeFloat(m_v2Max.m_fX, nullptr) && s.SerializeFloat(m_v2Max.m_fY, nullptr);
}

void qCBox2::AddCircle(const qCVec2& p, f32 r)
{
    const qCVec2 lo{p.m_fX - r, p.m_fY - r};
    const qCVec2 hi{p.m_fX + r, p.m_fY + r};
    // An all-zero box is treated as not yet set. Without this, a first circle at (5, 5) with
    // radius 1 would give a box from 0 to 6 instead of 4 to 6.
    if (IsZero())
    {
        m_v2Min = lo;
        m_v2Max = hi;
        return;
    }
    m_v2Min.Min(lo);
    m_v2Max.Max(hi);
}

// Points on a min bound count as beyond it, while points on a max bound do not. Region 0 is high x
// and high y, 1 high x and low y, 2 low x and high y, 3 low on both.
u32 qCBox2::GetCornerRegion(const qCVec2& p) const
{
    if (p.m_fX <= m_v2Min.m_fX)
    {
        if (p.m_fY <= m_v2Min.m_fY)
            return 3;
        if (p.m_fY > m_v2Max.m_fY)
            return 2;
        return 4;
    }
    if (p.m_fX > m_v2Max.m_fX)
    {
        if (p.m_fY <= m_v2Min.m_fY)
            return 1;
        if (p.m_fY > m_v2Max.m_fY)
            return 0;
    }
    return 4;
}

// Tests against the two bounds opposite the numbered corner, using the numbering of
// GetCornerRegion. Corner 0 is the high corner, so the point must exceed both mins. Any number
// above 2 is handled as corner 3.
bool qCBox2::IsInsideCorner(u32 corner, const qCVec2& p) const
{
    switch (corner)
    {
    case 0: return p.m_fX > m_v2Min.m_fX && p.m_fY > m_v2Min.m_fY;
    case 1: return p.m_fX > m_v2Min.m_fX && p.m_fY <= m_v2Max.m_fY;
    case 2: return p.m_fX <= m_v2Max.m_fX && p.m_fY > m_v2Min.m_fY;
    default: return p.m_fX <= m_v2Max.m_fX && p.m_fY <= m_v2Max.m_fY;
    }
}

// --- 2D box clipping, transformed bounds and triangle overlap --------------------------------------

namespace
{
constexpr f32 Smaller(f32 a, f32 b) { return a < b ? a : b; }
constexpr f32 Larger(f32 a, f32 b) { return a < b ? b : a; }

// Inside when u > 0, v > 0 and u + v <= 1, with p - a = u (c - a) + v (b - a). A degenerate
// triangle contains nothing (its coordinates would divide by zero).
bool IsInsideTriangleUV(const qCVec2& p, const qCVec2& a, const qCVec2& b, const qCVec2& c)
{
    const qCVec2 e0 = c - a, e1 = b - a, w = p - a;
    // Cross product of the two edges, which is twice the signed area. Dividing by it cancels the
    // winding, so clockwise and counter-clockwise triangles give the same u and v.
    const f32 d = e0.m_fX * e1.m_fY - e0.m_fY * e1.m_fX;
    if (d == 0.0f)
        return false;
    const f32 u = (w.m_fX * e1.m_fY - w.m_fY * e1.m_fX) / d;
    const f32 v = (e0.m_fX * w.m_fY - e0.m_fY * w.m_fX) / d;
    // The edges from a to b (u = 0) and from a to c (v = 0) are excluded, while the edge from b to
    // c is included.
    return u > 0.0f && v > 0.0f && u + v <= 1.0f;
}
} // namespace

u8 qCBox2::GetOutcode(const qCVec2& p) const
{
    // Each axis contributes at most one bit, so a point left of and below the box gets 1 | 8 = 9,
    // and zero means inside or on the edge.
    u8 code = 0;
    if (p.m_fX < m_v2Min.m_fX)
        code = 1;
    else if (p.m_fX > m_v2Max.m_fX)
        code = 2;
    if (p.m_fY < m_v2Min.m_fY)
        code |= 8;
    else if (p.m_fY > m_v2Max.m_fY)
        code |= 4;
    return code;
}

bool qCBox2::ClipSegment(qCVec2& a, qCVec2& b) const
{
    // The end points are rewritten as clipping proceeds and may have changed even when the result
    // is false, so pass copies if the originals are still needed.
    const u8 c1 = GetOutcode(a), c2 = GetOutcode(b);
    if ((c1 | c2) == 0)
        return true;
    // A shared bit means both ends lie beyond the same side, so the segment cannot reach the box.
    if ((c1 & c2) != 0)
        return false;

    // x pass; a slope is only taken where the ends lie on both sides of a bound, so b.x != a.x.
    if ((c1 & 1) != 0 || (c2 & 1) != 0)
    {
        // Height at which the line meets x = min. With a box from 0 to 10, a = (-5, 0) and b = (5,
        // 10), f is 10 * 5 / 10 + 0 = 5, so a moves to (0, 5).
        const f32 f = (b.m_fY - a.m_fY) * (m_v2Min.m_fX - a.m_fX) / (b.m_fX - a.m_fX) + a.m_fY;
        if ((c1 & 1) != 0)
            a.Set(m_v2Min.m_fX, f);
        else
            b.Set(m_v2Min.m_fX, f);
    }
    if ((c1 & 2) != 0)
    {
        // The y value must be computed before x is overwritten, since the formula still needs the
        // old end point. The y pass keeps the mirrored order.
        a.m_fY = (b.m_fY - a.m_fY) * (m_v2Max.m_fX - a.m_fX) / (b.m_fX - a.m_fX) + a.m_fY;
        a.m_fX = m_v2Max.m_fX;
    }
    else if ((c2 & 2) != 0)
    {
        b.m_fY = (b.m_fY - a.m_fY) * (m_v2Max.m_fX - a.m_fX) / (b.m_fX - a.m_fX) + a.m_fY;
        b.m_fX = m_v2Max.m_fX;
    }

    // Codes are taken again because the x pass moved the ends in y too. For a box from 0 to 10,
    // the segment (-4, 8) to (2, 14) passes the first test, but its clipped start is (0, 12), so
    // both ends are now above the box and it is rejected.
    const u8 c3 = GetOutcode(a), c4 = GetOutcode(b);
    if ((c3 | c4) == 0)
        return true;
    if ((c3 & c4) != 0)
        return false;

    // y pass
    if ((c3 & 8) != 0 || (c4 & 8) != 0)
    {
        const f32 g = (m_v2Min.m_fY - a.m_fY) * (b.m_fX - a.m_fX) / (b.m_fY - a.m_fY) + a.m_fX;
        if ((c3 & 8) != 0)
            a.Set(g, m_v2Min.m_fY);
        else
            b.Set(g, m_v2Min.m_fY);
    }
    if ((c3 & 4) != 0)
    {
        a.m_fX = (m_v2Max.m_fY - a.m_fY) * (b.m_fX - a.m_fX) / (b.m_fY - a.m_fY) + a.m_fX;
        a.m_fY = m_v2Max.m_fY;
    }
    else if ((c4 & 4) != 0)
    {
        b.m_fX = (m_v2Max.m_fY - a.m_fY) * (b.m_fX - a.m_fX) / (b.m_fY - a.m_fY) + a.m_fX;
        b.m_fY = m_v2Max.m_fY;
    }
    // One end inside is enough, so rounding that leaves the other slightly outside does not
    // discard the segment.
    return GetOutcode(a) == 0 || GetOutcode(b) == 0;
}

void qCBox2::SetTransformed(const qC2dTransform& m, const qCVec2& min, const qCVec2& max)
{
    const qCVec2 lo = min, hi = max;
    // Each product depends on one coordinate, so its extremes occur at lo or hi, and the bounds
    // are sums of the per-term extremes without transforming four corners. With m_f00 = -2 and x
    // from 1 to 3, the products are -2 and -6, so -6 goes to min and -2 to max.
    const f32 ax0 = m.m_f00 * lo.m_fX, ax1 = m.m_f00 * hi.m_fX; // x into x
    const f32 ay0 = m.m_f10 * lo.m_fY, ay1 = m.m_f10 * hi.m_fY; // y into x
    const f32 bx0 = m.m_f01 * lo.m_fX, bx1 = m.m_f01 * hi.m_fX; // x into y
    const f32 by0 = m.m_f11 * lo.m_fY, by1 = m.m_f11 * hi.m_fY; // y into y
    m_v2Min.Set(m.m_fTx + Smaller(ax0, ax1) + Smaller(ay0, ay1), m.m_fTy + Smaller(bx0, bx1) + Smaller(by0, by1));
    m_v2Max.Set(m.m_fTx + Larger(ax0, ax1) + Larger(ay0, ay1), m.m_fTy + Larger(bx0, bx1) + Larger(by0, by1));
}

bool qCBox2::IntersectsTriangle(const qCVec2& a, const qCVec2& b, const qCVec2& c) const
{
    const qCVec2 corners[4] = {
        m_v2Min, {m_v2Min.m_fX, m_v2Max.m_fY}, {m_v2Max.m_fX, m_v2Min.m_fY}, m_v2Max};
    // Catches a box lying wholly within the triangle, where no triangle edge crosses the box and
    // no vertex is inside it.
    for (const qCVec2& p : corners)
    {
        if (IsInsideTriangleUV(p, a, b, c))
            return true;
    }
    const qCVec2 edges[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& e : edges)
    {
        // ClipSegment moves its arguments, so each edge is clipped on local copies and the shared
        // vertices stay intact for the next edge.
        qCVec2 from = e[0], to = e[1];
        if (ClipSegment(from, to))
            return true;
    }
    return Contains(a) || Contains(b) || Contains(c);
}

void qCBox2::ExtendByCircle(const qCVec3& p, f32 r)
{
    // The 3D z coordinate becomes the box's y; the height p.y is ignored.
    AddCircle({p.m_fX, p.m_fZ}, r);
}

bool qCBox2::EqualsXZ(const qCBox3& b) const
{
    return *this == b.GetXZ();
}

void qCBox2::SetXZ(const qCBox3& b)
{
    *this = b.GetXZ();
}

// --- placement enumerations ------------------------------------------------------------------------

const qSGfxEnumEntry& GetGfxExpandEntry(u32 value)
{
    return Entry(kGfxExpand, value);
}

const qSGfxEnumEntry& GetGfxAlignEntryH(u32 value)
{
    return Entry(kGfxAlignH, value);
}

const qSGfxEnumEntry& GetGfxAlignEntryV(u32 value)
{
    return Entry(kGfxAlignV, value);
}

f32 GetGfxAlignFactor(u32 value)
{
    // The bound 3 is written out and must match the length of kGfxAlignFactor.
    return value < 3 ? kGfxAlignFactor[value] : 0.0f;
}

// --- text and serialisation ----------------------------------------------------------------------

namespace
{
template <class C>
void AppendIntRectText(qCTString<C>& out, i32 x, i32 y, i32 w, i32 h)
{
    const qCInt2 topLeft(x, y), size(w, h);
    // Chosen at compile time because the narrow and wide formatters take different literal types;
    // the branch not taken is never instantiated.
    if constexpr (sizeof(C) == 1)
        FormatText(out, "[{0}|{1}]", topLeft, size);
    else
        FormatTextW(out, u"[{0}|{1}]", topLeft, size);
}

bool SerializeRectInts(qISerializer& s, const char* typeComment, i32& x, i32& y, i32& w, i32& h)
{
    s.Comment(typeComment);
    // The chain stops at the first failure, so later components are not reached. The references
    // let values that are read go straight into the caller's fields.
    return s.SerializeInt(x, nullptr) && s.SerializeInt(y, nullptr) && s.SerializeInt(w, nullptr) &&
           s.SerializeInt(h, nullptr);
}
} // namespace

bool qCFloatRect::Serialize(qISerializer& s)
{
    s.Comment("typeof(qCFloatRect)");
    return s.SerializeFloat(m_v2TopLeft.m_fX, nullptr) && s.SerializeFloat(m_v2TopLeft.m_fY, nullptr) &&
           s.SerializeFloat(m_v2Size.m_fX, nullptr) && s.SerializeFloat(m_v2Size.m_fY, nullptr);
}

void qCIntRect::ToText(qCTString<qChar>& out) const
{
    AppendIntRectText(out, m_i2TopLeft.m_iX, m_i2TopLeft.m_iY, m_i2Size.m_iX, m_i2Size.m_iY);
}

void qCIntRect::ToText(qCTString<qCharW>& out) const
{
    AppendIntRectText(out, m_i2TopLeft.m_iX, m_i2TopLeft.m_iY, m_i2Size.m_iX, m_i2Size.m_iY);
}

bool qCIntRect::Serialize(qISerializer& s)
{
    return SerializeRectInts(s, "typeof(qCIntRect)", m_i2TopLeft.m_iX, m_i2TopLeft.m_iY, m_i2Size.m_iX, m_i2Size.m_iY);
}

void qCUIntRect::ToText(qCTString<qChar>& out) const
{
    AppendIntRectText(out, static_cast<i32>(m_u2TopLeft.m_uX), static_cast<i32>(m_u2TopLeft.m_uY),
                      static_cast<i32>(m_u2Size.m_uX), static_cast<i32>(m_u2Size.m_uY));
}

void qCUIntRect::ToText(qCTString<qCharW>& out) const
{
    AppendIntRectText(out, static_cast<i32>(m_u2TopLeft.m_uX), static_cast<i32>(m_u2TopLeft.m_uY),
                      static_cast<i32>(m_u2Size.m_uX), static_cast<i32>(m_u2Size.m_uY));
}

bool qCUIntRect::Serialize(qISerializer& s)
{
    // Stored as signed values, like qCIntRect.
    i32 v[4] = {static_cast<i32>(m_u2TopLeft.m_uX), static_cast<i32>(m_u2TopLeft.m_uY),
                static_cast<i32>(m_u2Size.m_uX), static_cast<i32>(m_u2Size.m_uY)};
    // Kept in the same order as v, because the loop pairs them by index. Each field is written
    // back right after its own success, so a later failure does not undo the earlier ones.
    u32* const fields[4] = {&m_u2TopLeft.m_uX, &m_u2TopLeft.m_uY, &m_u2Size.m_uX, &m_u2Size.m_uY};
    s.Comment("typeof(qCUIntRect)");
    for (u32 i = 0; i < 4; ++i)
    {
        if (!s.SerializeInt(v[i], nullptr))
            return false;
        *fields[i] = static_cast<u32>(v[i]);
    }
    return true;
}

bool SerializeGfxExpand(qISerializer& s, u32& value)
{
    i32 v = static_cast<i32>(value);
    if (!s.SerializeInt(v, nullptr))
        return false;
    // One unsigned comparison covers both ends of the range, since -1 turns into 4294967295. The
    // check runs after the serializer call in either direction, so writing an out-of-range value
    // also returns false.
    if (static_cast<u32>(v) > qEGfxExpand_Both)
        return false;
    value = static_cast<u32>(v);
    return true;
}

bool RectOverlapsTriangle(const qCBox2& rect, const qCVec2& a, const qCVec2& b, const qCVec2& c)
{
    const qCVec2 p[3] = {a, b, c};
    const qCVec2& lo = rect.m_v2Min;
    const qCVec2& hi = rect.m_v2Max;
    // The rectangle's own two axes are checked by comparing bounds. Strict comparisons keep
    // touching shapes as overlapping.
    if (std::max({a.m_fX, b.m_fX, c.m_fX}) < lo.m_fX || std::min({a.m_fX, b.m_fX, c.m_fX}) > hi.m_fX ||
        std::max({a.m_fY, b.m_fY, c.m_fY}) < lo.m_fY || std::min({a.m_fY, b.m_fY, c.m_fY}) > hi.m_fY)
        return false;
    const qCVec2 corners[4] = {lo, qCVec2(hi.m_fX, lo.m_fY), hi, qCVec2(lo.m_fX, hi.m_fY)};
    for (u32 i = 0; i < 3; ++i)
    {
        const qCVec2& s = p[i];
        const qCVec2& e = p[(i + 1) % 3];
        // Normal of the edge; its length is left unscaled because only comparisons along it
        // matter.
        const f32 nx = -(e.m_fY - s.m_fY), ny = e.m_fX - s.m_fX;
        if (nx == 0.0f && ny == 0.0f)
            continue;
        const f32 edge = nx * s.m_fX + ny * s.m_fY;
        // The side of the edge the third vertex lies on; a rectangle wholly on the other side is apart.
        const bool positive = nx * p[(i + 2) % 3].m_fX + ny * p[(i + 2) % 3].m_fY >= edge;
        bool allOutside = true;
        for (const qCVec2& corner : corners)
        {
            const f32 d = nx * corner.m_fX + ny * corner.m_fY;
            // For the triangle (0, 0), (4, 0), (0, 4) and a rectangle from (3, 3) to (5, 5), the
            // second edge has normal (-4, -4) and offset -16, with the third vertex at 0. The
            // corners give -24, -32, -40 and -32, all below -16, so this edge separates the shapes
            // although their bounds overlap.
            if (positive ? d >= edge : d <= edge)
            {
                allOutside = false;
                break;
            }
        }
        if (allOutside)
            return false;
    }
    return true;
}
