/*
 * Implements 4x4 transforms for row vectors: rows 0 to 2 hold the axes, row 3 the translation, and
 * a point is multiplied from the left. A product of a and b is therefore b times a, which applies
 * b first and a second. There are several ways back from world to local space: a full inverse from
 * 2x2 minors, a 3x3 inverse from cofactors, and plain dot products with the axes, which need those
 * axes to be perpendicular. Products and bulk point transforms have an SSE2 path that adds in the
 * same order as the scalar code. Methods that set or turn the axes mostly leave the translation
 * alone, so build the rotation first where the translation depends on it.
 */
#include "maths/Matrix.h"

#include "maths/Quaternion.h"
#include "maths/VectorOps.h"

#include <cmath>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
// Without SSE2 the macro stays undefined, which the #if tests below read as 0, and the scalar code
// is compiled instead.
#define Q_MATRIX_SSE 1
#endif

namespace
{
// An absolute limit that takes no account of scale: a uniform scale of 0.0005 has determinant
// 1.25e-10 and counts as singular.
constexpr f32 kDeterminantLimit = 1e-9f;
// Compared with raw dot products. For unit axes 0.001 allows about 0.06 degrees away from a right
// angle.
constexpr f32 kOrthogonalLimit = 0.001f;

// v * (1 / |v|) with no zero test.
qCVec3 NormalizedUnchecked(const qCVec3& v)
{
    return v * (1.0f / std::sqrt(v.GetSquaredNorm()));
}

// The Euler rotation's 3x3 as three rows.
void EulerRows(const qCVec3& angles, qCVec3& row0, qCVec3& row1, qCVec3& row2)
{
    // Angles are in radians. The rows equal the X rotation, then Y, then Z, for row vectors. With
    // angles (0, 0, pi/2) row 0 becomes (0, 1, 0), so X turns towards Y.
    const f32 sx = std::sin(angles.m_fX), cx = std::cos(angles.m_fX);
    const f32 sy = std::sin(angles.m_fY), cy = std::cos(angles.m_fY);
    const f32 sz = std::sin(angles.m_fZ), cz = std::cos(angles.m_fZ);
    row0.Set(cz * cy, sz * cy, -sy);
    row1.Set(sy * sx * cz - sz * cx, sy * sx * sz + cz * cx, cy * sx);
    row2.Set(sy * cx * cz + sz * sx, sy * cx * sz - cz * sx, cy * cx);
}

// The signed axis rows of the quarter turns: sign and index of the former row per new row.
struct qSQuarterTurnRow
{
    u8 m_uSource;
    bool m_bNegate;
};
// Entries 0 to 2 turn by +90 degrees in the same sense as EulerRows, and entry k + 3 undoes entry
// k. For k = 0 the rows become (r0, r2, -r1), and entry 3 turns them back into (r0, r1, r2).
constexpr qSQuarterTurnRow kQuarterTurns[6][3] = {
    {{0, false}, {2, false}, {1, true}},  // about X
    {{2, true}, {1, false}, {0, false}},  // about Y
    {{1, false}, {0, true}, {2, false}},  // about Z
    {{0, false}, {2, true}, {1, false}},  // about X, the other way
    {{2, false}, {1, false}, {0, true}},  // about Y, the other way
    {{1, true}, {0, false}, {2, false}},  // about Z, the other way
};

// Element-by-element product row: sum over k of b[i][k] a.row k, added left to right.
inline void ProductRowScalar(f32 out[4], const f32 b[4], const f32 (&a)[4][4])
{
    for (u32 c = 0; c < 4; ++c)
        out[c] = b[0] * a[0][c] + b[1] * a[1][c] + b[2] * a[2][c] + b[3] * a[3][c];
}

#if Q_MATRIX_SSE
// Same sums, four columns at once; the lane order of the additions matches ProductRowScalar.
// Lane broadcast through the integer shuffle: it has a separate destination, so no copies.
template <int Lane>
inline __m128 Broadcast(__m128 v)
{
    // Multiplying by 0x55 repeats the two-bit lane number in all four selector fields: lane 2
    // gives 0xAA, binary 10 10 10 10.
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), Lane * 0x55));
}

// Keep the nesting as it is. Float addition is not associative, so regrouping the sums could
// change the last bits and make SSE2 and scalar builds disagree.
inline __m128 ProductRow(__m128 b, __m128 a0, __m128 a1, __m128 a2, __m128 a3)
{
    __m128 r = _mm_mul_ps(Broadcast<0>(b), a0);
    r = _mm_add_ps(r, _mm_mul_ps(Broadcast<1>(b), a1));
    r = _mm_add_ps(r, _mm_mul_ps(Broadcast<2>(b), a2));
    return _mm_add_ps(r, _mm_mul_ps(Broadcast<3>(b), a3));
}

struct qSRows
{
    __m128 r0, r1, r2, r3;
};

// Unaligned loads, and unaligned stores in StoreRows, mean a matrix needs no 16-byte alignment.
inline qSRows LoadRows(const qCMatrix4& m)
{
    const f32* p = m.GetData();
    return {_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _mm_loadu_ps(p + 8), _mm_loadu_ps(p + 12)};
}

// b a with both held in registers.
inline qSRows Product(const qSRows& a, const qSRows& b)
{
    return {ProductRow(b.r0, a.r0, a.r1, a.r2, a.r3), ProductRow(b.r1, a.r0, a.r1, a.r2, a.r3),
            ProductRow(b.r2, a.r0, a.r1, a.r2, a.r3), ProductRow(b.r3, a.r0, a.r1, a.r2, a.r3)};
}

inline void StoreRows(qCMatrix4& m, const qSRows& r)
{
    f32* p = m.GetData();
    _mm_storeu_ps(p, r.r0);
    _mm_storeu_ps(p + 4, r.r1);
    _mm_storeu_ps(p + 8, r.r2);
    _mm_storeu_ps(p + 12, r.r3);
}
#endif

// Three f32 per point: the transforms below work on raw floats so that the SIMD path can load
// four points as three words.
static_assert(sizeof(qCVec3) == 12, "qCVec3 must be three packed floats");
} // namespace

void qCMatrix4::ConstructArray(qCMatrix4* matrices, u32 count)
{
    // Constructs in raw storage that the caller provides and owns. It must be aligned and have
    // room for count matrices; whatever it held is overwritten without being destroyed.
    for (u32 i = 0; i < count; ++i)
        ::new (static_cast<void*>(matrices + i)) qCMatrix4();
}

// --- Axis set-up and normalisation ----------------------------------------------------------------

void qCMatrix4::SetAxes(const qCVec3& x, const qCVec3& y, const qCVec3& z)
{
    // The translation in row 3 is kept, whereas SetAxesAndTranslation replaces the whole matrix.
    SetRow(0, x);
    SetRow(1, y);
    SetRow(2, z);
}

void qCMatrix4::SetAxesAndTranslation(const qCVec3& x, const qCVec3& y, const qCVec3& z, const qCVec3& translation)
{
    *this = qCMatrix4(x, y, z, translation);
}

// The length returned is the last one computed, that of row 2, so it stands for the other rows
// only under uniform scale. The rows must not be zero.
f32 qCMatrix4::NormalizeRows()
{
    f32 length = 0.0f;
    for (u32 r = 0; r < 3; ++r)
    {
        length = std::sqrt(GetRow(r).GetSquaredNorm());
        SetRow(r, GetRow(r) * (1.0f / length));
    }
    return length;
}

void qCMatrix4::GetInverseSquaredAxisLengths(qCVec3& out) const
{
    out.Set(1.0f / GetRow(0).GetSquaredNorm(), 1.0f / GetRow(1).GetSquaredNorm(), 1.0f / GetRow(2).GetSquaredNorm());
}

bool qCMatrix4::NormalizeAxes(qCVec3& lengths)
{
    const f32 s0 = GetRow(0).GetSquaredNorm();
    const f32 s1 = GetRow(1).GetSquaredNorm();
    const f32 s2 = GetRow(2).GetSquaredNorm();
    // The three rows are measured before anything is written, so a failure leaves both the matrix
    // and lengths unchanged. The negated form also rejects NaN, for which each comparison is
    // false.
    if (!(s0 > kVec3NormalizeLimit && s1 > kVec3NormalizeLimit && s2 > kVec3NormalizeLimit))
        return false;
    lengths.Set(std::sqrt(s0), std::sqrt(s1), std::sqrt(s2));
    SetRow(0, GetRow(0) / lengths.m_fX);
    SetRow(1, GetRow(1) / lengths.m_fY);
    SetRow(2, GetRow(2) / lengths.m_fZ);
    return true;
}

bool qCMatrix4::NormalizeAxes2()
{
    qCVec3 lengths;
    return NormalizeAxes(lengths);
}

void qCMatrix4::NormalizeAxesUnchecked(qCVec3& lengths)
{
    lengths = GetAxisLengths();
    // A zero row stays zero (length 0) rather than turning into NaNs.
    for (u32 r = 0; r < 3; ++r)
        if (lengths[r] != 0.0f)
            SetRow(r, GetRow(r) / lengths[r]);
}

void qCMatrix4::ScaleColumns(const qCVec3& s)
{
    // Row 3 is included, so the translation is scaled as well. The effect is a scale applied after
    // the matrix, in the target space.
    for (u32 r = 0; r < 4; ++r)
    {
        m_af[r][0] *= s.m_fX;
        m_af[r][1] *= s.m_fY;
        m_af[r][2] *= s.m_fZ;
    }
}

// Tests the angles between the axes, not their lengths. As the dot products are not normalised,
// longer axes are judged more strictly: at length 10 the same tilt gives a value 100 times larger.
bool qCMatrix4::IsOrthogonal() const
{
    const qCVec3 x = GetRow(0), y = GetRow(1), z = GetRow(2);
    return std::fabs(x.Dot(y)) < kOrthogonalLimit && std::fabs(y.Dot(z)) < kOrthogonalLimit &&
           std::fabs(x.Dot(z)) < kOrthogonalLimit;
}

// Compares with exactly 0, so a rotation that rounding has left slightly off the diagonal does not
// pass. Scale and translation are ignored.
bool qCMatrix4::IsRotationDiagonal() const
{
    return m_af[0][1] == 0.0f && m_af[0][2] == 0.0f && m_af[1][0] == 0.0f && m_af[1][2] == 0.0f &&
           m_af[2][0] == 0.0f && m_af[2][1] == 0.0f;
}

bool qCMatrix4::IsFinite() const
{
    // GetRow delivers three components, so the fourth column is not examined.
    for (u32 r = 0; r < 4; ++r)
        if (!GetRow(r).IsFinite())
            return false;
    return true;
}

void qCMatrix4::SetAxesFromY(const qCVec3& y, const qCVec3& hint)
{
    // x is built from y and the hint, with UnitX passed as the fallback, and z then completes the
    // frame perpendicular to both. y is stored as given, so it must have unit length if the frame
    // is to be orthonormal.
    qCVec3 x;
    CrossNormalizedOr(y, x, hint, qCVec3::UnitX);
    const qCVec3 z = NormalizedUnchecked(x.Cross(y));
    SetAxes(x, y, z);
}

void qCMatrix4::OrthonormalizeAroundY(const qCVec3& hint)
{
    SetAxesFromY(GetRow(1), hint);
}

void qCMatrix4::SetAxesFromX(const qCVec3& x)
{
    qCVec3 y, z;
    ComputeAxesAroundY(x, y, z);
    SetAxes(x, y, z);
}

// --- Products -------------------------------------------------------------------------------------

void qCMatrix4::SetProductScalar(const qCMatrix4& a, const qCMatrix4& b)
{
    // The result is collected in a local matrix because this may be a or b; writing rows directly
    // would change inputs that later rows still read. Row i of the result combines the rows of a,
    // weighted by row i of b.
    qCMatrix4 r;
    for (u32 i = 0; i < 4; ++i)
        ProductRowScalar(r.m_af[i], b.m_af[i], a.m_af);
    *this = r;
}

// The result is c times b times a: a point passes through c first and a last. With a as a parent
// frame, b as its child and c as a local offset, this gives the offset's world matrix. The sources
// are read before the result is stored, so any of them may be this matrix.
void qCMatrix4::SetProduct3(const qCMatrix4& a, const qCMatrix4& b, const qCMatrix4& c)
{
#if Q_MATRIX_SSE
    StoreRows(*this, Product(Product(LoadRows(a), LoadRows(b)), LoadRows(c)));
#else
    qCMatrix4 ba;
    ba.SetProductScalar(a, b);
    SetProductScalar(ba, c);
#endif
}

void qCMatrix4::SetProduct4(const qCMatrix4& a, const qCMatrix4& b, const qCMatrix4& c, const qCMatrix4& d)
{
#if Q_MATRIX_SSE
    StoreRows(*this, Product(Product(Product(LoadRows(a), LoadRows(b)), LoadRows(c)), LoadRows(d)));
#else
    // One intermediate result per step, with the same grouping as the SSE line above, so the two
    // variants round alike.
    qCMatrix4 ba, cba;
    ba.SetProductScalar(a, b);
    cba.SetProductScalar(ba, c);
    SetProductScalar(cba, d);
#endif
}

// --- Determinant and inverses ---------------------------------------------------------------------

namespace
{
// The 2x2 minors of rows 0-1 (s) and rows 2-3 (c) that both the determinant and the adjugate use.
struct qSMinors
{
    // The digits 0 to 5 stand for the column pairs 01, 02, 03, 12, 13 and 23, in the same order
    // for s and c.
    f32 s0, s1, s2, s3, s4, s5;
    f32 c0, c1, c2, c3, c4, c5;

    explicit qSMinors(const f32 (&m)[4][4])
    {
        s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
        s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
        s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
        s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
        s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
        s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
        c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
        c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
        c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
        c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
        c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
        c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    }

    // Each minor of the upper two rows is multiplied by the one from the lower rows that uses the
    // other two columns, so s0 (columns 0, 1) meets c5 (columns 2, 3). For the identity those two
    // are 1 and the rest 0, giving 1.
    f32 Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

// Determinant of the upper 3x3, expanded over its first column.
f32 Determinant3x3(const f32 (&m)[4][4])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[1][0] * (m[0][1] * m[2][2] - m[0][2] * m[2][1]) +
           m[2][0] * (m[0][1] * m[1][2] - m[0][2] * m[1][1]);
}

// Cofactors of the upper 3x3: cof[i][j] is the signed minor of element (i, j).
void Cofactors3x3(const f32 (&m)[4][4], f32 (&cof)[3][3])
{
    // The alternating cofactor signs are folded into the order of the two products, so no separate
    // negation follows.
    cof[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    cof[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    cof[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    cof[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    cof[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    cof[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    cof[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    cof[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    cof[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
}

// Sets the fourth column of rows 0-2 to 0 and row 3 to (0, 0, 0, 1).
void ClearAffineRest(f32 (&m)[4][4])
{
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

// The upper 3x3 of out: the cofactors of m's over its determinant, transposed (the inverse) or
// as they are (the inverse transpose); m's own 3x3 when the determinant is too small. The affine
// rest of out is cleared either way.
void SetCofactorsOverDeterminant(f32 (&out)[4][4], const f32 (&m)[4][4], bool transpose)
{
    // For a scale of (2, 1, 1) the determinant is 2 and the diagonal cofactors are 1, 2, 2, which
    // gives (0.5, 1, 1). The inverse transpose is what keeps normals perpendicular to their
    // surface under such uneven scales.
    const f32 d = Determinant3x3(m);
    if (std::fabs(d) > kDeterminantLimit)
    {
        // The cofactors go to a local array before out is written, so out and m may be the same
        // matrix.
        f32 cof[3][3];
        Cofactors3x3(m, cof);
        const f32 r = 1.0f / d;
        for (u32 i = 0; i < 3; ++i)
            for (u32 j = 0; j < 3; ++j)
                out[i][j] = (transpose ? cof[j][i] : cof[i][j]) * r;
    }
    else
    {
        for (u32 i = 0; i < 3; ++i)
            for (u32 j = 0; j < 3; ++j)
                out[i][j] = m[i][j];
    }
    ClearAffineRest(out);
}
} // namespace

// Uses the full 4x4, fourth column included, so projection matrices are measured correctly too.
f32 qCMatrix4::GetDeterminant() const
{
    return qSMinors(m_af).Determinant();
}

// The caller supplies the determinant, and it is divided by without a test; Invert is the entry
// that checks it first. The value must belong to source, or the result is off by a constant
// factor.
void qCMatrix4::SetInverse(const qCMatrix4& source, f32 determinant)
{
    const f32(&m)[4][4] = source.m_af;
    const qSMinors k(m);
    const f32 r = 1.0f / determinant;
    // The entries are the transposed cofactors, built from the shared minors and divided by the
    // determinant. They are collected here first, since source may be this matrix and later
    // entries still read it.
    f32 inv[4][4];
    inv[0][0] = (m[1][1] * k.c5 - m[1][2] * k.c4 + m[1][3] * k.c3) * r;
    inv[0][1] = (-m[0][1] * k.c5 + m[0][2] * k.c4 - m[0][3] * k.c3) * r;
    inv[0][2] = (m[3][1] * k.s5 - m[3][2] * k.s4 + m[3][3] * k.s3) * r;
    inv[0][3] = (-m[2][1] * k.s5 + m[2][2] * k.s4 - m[2][3] * k.s3) * r;
    inv[1][0] = (-m[1][0] * k.c5 + m[1][2] * k.c2 - m[1][3] * k.c1) * r;
    inv[1][1] = (m[0][0] * k.c5 - m[0][2] * k.c2 + m[0][3] * k.c1) * r;
    inv[1][2] = (-m[3][0] * k.s5 + m[3][2] * k.s2 - m[3][3] * k.s1) * r;
    inv[1][3] = (m[2][0] * k.s5 - m[2][2] * k.s2 + m[2][3] * k.s1) * r;
    inv[2][0] = (m[1][0] * k.c4 - m[1][1] * k.c2 + m[1][3] * k.c0) * r;
    inv[2][1] = (-m[0][0] * k.c4 + m[0][1] * k.c2 - m[0][3] * k.c0) * r;
    inv[2][2] = (m[3][0] * k.s4 - m[3][1] * k.s2 + m[3][3] * k.s0) * r;
    inv[2][3] = (-m[2][0] * k.s4 + m[2][1] * k.s2 - m[2][3] * k.s0) * r;
    inv[3][0] = (-m[1][0] * k.c3 + m[1][1] * k.c1 - m[1][2] * k.c0) * r;
    inv[3][1] = (m[0][0] * k.c3 - m[0][1] * k.c1 + m[0][2] * k.c0) * r;
    inv[3][2] = (-m[3][0] * k.s3 + m[3][1] * k.s1 - m[3][2] * k.s0) * r;
    inv[3][3] = (m[2][0] * k.s3 - m[2][1] * k.s1 + m[2][2] * k.s0) * r;
    for (u32 i = 0; i < 4; ++i)
        for (u32 j = 0; j < 4; ++j)
            m_af[i][j] = inv[i][j];
}

bool qCMatrix4::Invert(const qCMatrix4& m)
{
    const f32 d = m.GetDeterminant();
    // A near-singular source returns false with this matrix unchanged. Writing the test negated
    // sends a NaN determinant the same way.
    if (!(std::fabs(d) > kDeterminantLimit))
        return false;
    SetInverse(m, d);
    return true;
}

bool qCMatrix4::IsInvertible() const
{
    return std::fabs(GetDeterminant()) > kDeterminantLimit;
}

void qCMatrix4::SetInverse3x3(const qCMatrix4& source)
{
    // Row 3 comes out as (0, 0, 0, 1), so this inverts the axes and drops the translation. Use
    // Invert when the position matters.
    SetCofactorsOverDeterminant(m_af, source.m_af, true);
}

void qCMatrix4::SetNormalMatrix(const qCMatrix4& source)
{
    SetCofactorsOverDeterminant(m_af, source.m_af, false);
}

// --- Projections and rotations --------------------------------------------------------------------

void qCMatrix4::SetOrthographic(f32 left, f32 top, f32 right, f32 bottom, f32 nearZ, f32 farZ)
{
    *this = qCMatrix4();
    // Maps the given ranges to -1..1 for a view along -Z: z = -nearZ becomes -1 and z = -farZ
    // becomes 1. With left 0 and right 800 the X scale is 0.0025 and the offset -1, so x = 800
    // lands on 1. Opposite bounds must differ.
    m_af[0][0] = 2.0f / (right - left);
    m_af[1][1] = 2.0f / (top - bottom);
    m_af[2][2] = -2.0f / (farZ - nearZ);
    m_af[3][0] = -(left + right) / (right - left);
    m_af[3][1] = -(top + bottom) / (top - bottom);
    m_af[3][2] = -(nearZ + farZ) / (farZ - nearZ);
}

void qCMatrix4::SetPerspective(f32 fovY, f32 aspect, f32 nearZ, f32 farZ)
{
    const f32 h = fovY * 0.5f;
    // The cotangent of half the vertical angle, in radians: a view of 90 degrees gives a scale of
    // 1.
    const f32 c = std::cos(h) / std::sin(h);
    for (u32 i = 0; i < 4; ++i)
        for (u32 j = 0; j < 4; ++j)
            m_af[i][j] = 0.0f;
    m_af[0][0] = c / aspect;
    m_af[1][1] = c;
    m_af[2][2] = -(nearZ + farZ) / (farZ - nearZ);
    // Puts -z into w, so the later division shrinks distant points. That needs m_af[3][3] to be 0,
    // which is why the matrix is cleared rather than reset to the default. After the division,
    // depth runs from -1 at nearZ to 1 at farZ.
    m_af[2][3] = -1.0f;
    m_af[3][2] = -2.0f * nearZ * farZ / (farZ - nearZ);
}

void qCMatrix4::SetHalfScaleDepth(f32 sx, f32 sy, f32 a, f32 b)
{
    *this = qCMatrix4();
    m_af[0][0] = sx / 2.0f;
    m_af[1][1] = sy / 2.0f;
    m_af[2][2] = a - b;
    m_af[3][2] = -a / (a - b);
}

void qCMatrix4::SetRotationEuler(const qCVec3& angles)
{
    qCVec3 r0, r1, r2;
    EulerRows(angles, r0, r1, r2);
    SetAxes(r0, r1, r2);
}

void qCMatrix4::SetRotationEulerTransposed(const qCVec3& angles)
{
    qCVec3 r0, r1, r2;
    EulerRows(angles, r0, r1, r2);
    // The transpose of a pure rotation is its inverse, so this matrix undoes SetRotationEuler for
    // the same angles.
    SetAxes({r0.m_fX, r1.m_fX, r2.m_fX}, {r0.m_fY, r1.m_fY, r2.m_fY}, {r0.m_fZ, r1.m_fZ, r2.m_fZ});
}

void qCMatrix4::SetRotationEulerAroundPivot(const qCVec3& angles, const qCVec3& pivot)
{
    // The rotation must be in place first, since TransformDirection uses the new rows. The
    // translation then returns the pivot to where it was: a quarter turn about Z takes (1, 0, 0)
    // to (0, 1, 0), and adding (1, -1, 0) restores it.
    SetRotationEuler(angles);
    SetTranslation(pivot - TransformDirection(pivot));
}

void qCMatrix4::SetRotationScale(const qCQuaternion& q, const qCVec3& scale)
{
    qCVec3 r0, r1, r2;
    q.GetAxes(r0, r1, r2);
    // Scaling the rows means that the scale acts along the local axes, before the rotation.
    SetAxes(r0 * scale.m_fX, r1 * scale.m_fY, r2 * scale.m_fZ);
}

bool qCMatrix4::SetQuarterTurn(u32 k)
{
    // An index past the table returns false and leaves the matrix as it was.
    if (k >= 6)
        return false;
    const qCVec3 axes[3] = {qCVec3::UnitX, qCVec3::UnitY, qCVec3::UnitZ};
    for (u32 r = 0; r < 3; ++r)
    {
        const qSQuarterTurnRow& t = kQuarterTurns[k][r];
        const qCVec3& a = axes[t.m_uSource];
        // Build the negated axis from literal zeros so that no -0 appears.
        SetRow(r, t.m_bNegate ? qCVec3(a.m_fX == 0.0f ? 0.0f : -a.m_fX, a.m_fY == 0.0f ? 0.0f : -a.m_fY,
                                       a.m_fZ == 0.0f ? 0.0f : -a.m_fZ)
                              : a);
    }
    return true;
}

bool qCMatrix4::ApplyQuarterTurn(u32 k)
{
    if (k >= 6)
        return false;
    // The old rows are copied because the turn permutes them: for k = 0, row 1 takes the old row
    // 2, and row 2 then needs the old row 1. Recombining rows turns the frame about its own axes,
    // and the translation stays.
    const qCVec3 old[3] = {GetRow(0), GetRow(1), GetRow(2)};
    for (u32 r = 0; r < 3; ++r)
    {
        const qSQuarterTurnRow& t = kQuarterTurns[k][r];
        SetRow(r, t.m_bNegate ? -old[t.m_uSource] : old[t.m_uSource]);
    }
    return true;
}

// --- Moves and rotations of an existing matrix ----------------------------------------------------

void qCMatrix4::TranslateLocal(const qCVec3& v)
{
    // v is read along the matrix's own axes, scale included: if row 0 has length 2, moving by (1,
    // 0, 0) shifts the position by 2.
    Translate(TransformDirection(v));
}

void qCMatrix4::TranslateLocalInverse(const qCVec3& v)
{
    SetTranslation(GetTranslation() - TransformDirection(v));
}

void qCMatrix4::SetTranslatedInLocalFrame(const qCMatrix4& m, const qCVec3& v)
{
    // Computed before the rows are overwritten, so m may be this matrix.
    const qCVec3 t = m.GetTranslation() + m.TransformDirection(v);
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 4; ++c)
            m_af[r][c] = m.m_af[r][c];
    m_af[3][3] = m.m_af[3][3];
    SetTranslation(t);
}

void qCMatrix4::RotateEuler(const qCVec3& angles)
{
    qCVec3 r0, r1, r2;
    EulerRows(angles, r0, r1, r2);
    const qCVec3 rows[3] = {GetRow(0), GetRow(1), GetRow(2)};
    // Each axis is itself rotated, so the turn happens about the axes of the surrounding space, in
    // contrast to ApplyQuarterTurn, which turns about the local ones. The translation is not
    // rotated.
    for (u32 i = 0; i < 3; ++i)
        SetRow(i, r0 * rows[i].m_fX + r1 * rows[i].m_fY + r2 * rows[i].m_fZ);
}

void qCMatrix4::RotateAroundPivot(const qCVec3& pivot, const qCVec3& unitAxis, f32 angle)
{
    qCQuaternion q;
    // The orientation passes through a quaternion, so the rows should form a pure rotation; a
    // scale in them is not preserved.
    q.SetFromRotationRows(GetRow(0), GetRow(1), GetRow(2));
    qCQuaternion r;
    r.SetFromAxisAngle(angle, unitAxis);
    q.SetProduct(q, r);
    SetRotationFromQuaternion(q);
    // The offset from the pivot is turned by the same rotation and added back, so a matrix
    // positioned on the pivot stays there.
    SetTranslation(pivot + r.Rotate(GetTranslation() - pivot));
}

void qCMatrix4::Interpolate(const qCMatrix4& a, const qCMatrix4& b, f32 t)
{
    // At exactly 0 or 1 the source matrix is copied whole, scale included. In between, the result
    // is rebuilt from a blended rotation and translation alone, so the axis lengths of a and b are
    // not carried over.
    if (t == 0.0f)
    {
        *this = a;
        return;
    }
    if (t == 1.0f)
    {
        *this = b;
        return;
    }
    qCQuaternion qa, qb, q;
    // The orientation is taken from the Z and Y rows; row 0 does not enter the blend.
    qa.SetLookRotation(a.GetRow(2), a.GetRow(1));
    qb.SetLookRotation(b.GetRow(2), b.GetRow(1));
    qCQuaternion::Slerp(q, qa, qb, t);
    qCVec3 translation;
    qCVec3::Lerp(translation, a.GetTranslation(), b.GetTranslation(), t);
    qCVec3 r0, r1, r2;
    q.GetAxes(r0, r1, r2);
    *this = qCMatrix4(r0, r1, r2, translation);
}

// --- Points and directions ------------------------------------------------------------------------

qCVec3 qCMatrix4::TransformPoint(const qCVec3& p) const
{
    // The fourth column is ignored and nothing is divided by w. For projection matrices use
    // TransformPointsProjective.
    const f32(&m)[4][4] = m_af;
    return {p.m_fX * m[0][0] + p.m_fY * m[1][0] + p.m_fZ * m[2][0] + m[3][0],
            p.m_fX * m[0][1] + p.m_fY * m[1][1] + p.m_fZ * m[2][1] + m[3][1],
            p.m_fX * m[0][2] + p.m_fY * m[1][2] + p.m_fZ * m[2][2] + m[3][2]};
}

// Leaves out row 3, so a direction is unaffected by position. Scale still applies, so a unit
// vector need not stay one.
qCVec3 qCMatrix4::TransformDirection(const qCVec3& v) const
{
    const f32(&m)[4][4] = m_af;
    return {v.m_fX * m[0][0] + v.m_fY * m[1][0] + v.m_fZ * m[2][0],
            v.m_fX * m[0][1] + v.m_fY * m[1][1] + v.m_fZ * m[2][1],
            v.m_fX * m[0][2] + v.m_fY * m[1][2] + v.m_fZ * m[2][2]};
}

void qCMatrix4::TransformPoints(const qCVec3* in, qCVec3* out, u32 n) const
{
    // The index is shared by both loops: with 10 points the SIMD loop handles 8 and the scalar
    // loop the last 2. Without SSE2 the scalar loop does them all.
    u32 i = 0;
#if Q_MATRIX_SSE
    // Four points are three words: turn them into x, y and z lanes, transform, and turn back.
    // Each lane adds in the same order as TransformPoint, so both paths agree bit for bit.
    const f32(&m)[4][4] = m_af;
    const __m128 m00 = _mm_set1_ps(m[0][0]), m01 = _mm_set1_ps(m[0][1]), m02 = _mm_set1_ps(m[0][2]);
    const __m128 m10 = _mm_set1_ps(m[1][0]), m11 = _mm_set1_ps(m[1][1]), m12 = _mm_set1_ps(m[1][2]);
    const __m128 m20 = _mm_set1_ps(m[2][0]), m21 = _mm_set1_ps(m[2][1]), m22 = _mm_set1_ps(m[2][2]);
    const __m128 m30 = _mm_set1_ps(m[3][0]), m31 = _mm_set1_ps(m[3][1]), m32 = _mm_set1_ps(m[3][2]);
    for (; i + 4 <= n; i += 4)
    {
        const f32* src = &in[i].m_fX;
        // The twelve floats are read before any are written, so in and out may be the same array.
        // Arrays that overlap at an offset would have later input overwritten.
        const __m128 v0 = _mm_loadu_ps(src);     // x0 y0 z0 x1
        const __m128 v1 = _mm_loadu_ps(src + 4); // y1 z1 x2 y2
        const __m128 v2 = _mm_loadu_ps(src + 8); // z2 x3 y3 z3
        const __m128 a = _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(1, 0, 3, 2));                   // x2 y2 z2 x3
        const __m128 x = _mm_shuffle_ps(v0, a, _MM_SHUFFLE(3, 0, 3, 0));                    // x0 x1 x2 x3
        // A shuffle takes two lanes from each operand. The y and z values are spread over three
        // words, so they are gathered in pairs first and merged afterwards.
        const __m128 yLo = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(0, 0, 1, 1));                 // y0 y0 y1 y1
        const __m128 yHi = _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(2, 2, 3, 3));                 // y2 y2 y3 y3
        const __m128 y = _mm_shuffle_ps(yLo, yHi, _MM_SHUFFLE(2, 0, 2, 0));                 // y0 y1 y2 y3
        const __m128 zLo = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(1, 1, 2, 2));                 // z0 z0 z1 z1
        const __m128 zHi = _mm_shuffle_ps(v2, v2, _MM_SHUFFLE(3, 3, 0, 0));                 // z2 z2 z3 z3
        const __m128 z = _mm_shuffle_ps(zLo, zHi, _MM_SHUFFLE(2, 0, 2, 0));                 // z0 z1 z2 z3

        const __m128 ox = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, m00), _mm_mul_ps(y, m10)), _mm_mul_ps(z, m20)), m30);
        const __m128 oy = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, m01), _mm_mul_ps(y, m11)), _mm_mul_ps(z, m21)), m31);
        const __m128 oz = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, m02), _mm_mul_ps(y, m12)), _mm_mul_ps(z, m22)), m32);

        const __m128 xy01 = _mm_unpacklo_ps(ox, oy);                        // X0 Y0 X1 Y1
        const __m128 xy23 = _mm_unpackhi_ps(ox, oy);                        // X2 Y2 X3 Y3
        // The way back has the same limit: the pairs that straddle two output words are prepared
        // here, and the stores below merge them into packed x, y, z order.
        const __m128 t0 = _mm_shuffle_ps(oz, xy01, _MM_SHUFFLE(2, 2, 0, 0)); // Z0 Z0 X1 X1
        const __m128 t1 = _mm_shuffle_ps(xy01, oz, _MM_SHUFFLE(1, 1, 3, 3)); // Y1 Y1 Z1 Z1
        const __m128 t2 = _mm_shuffle_ps(oz, xy23, _MM_SHUFFLE(2, 2, 2, 2)); // Z2 Z2 X3 X3
        const __m128 t3 = _mm_shuffle_ps(xy23, oz, _MM_SHUFFLE(3, 3, 3, 3)); // Y3 Y3 Z3 Z3
        f32* dst = &out[i].m_fX;
        _mm_storeu_ps(dst, _mm_shuffle_ps(xy01, t0, _MM_SHUFFLE(2, 0, 1, 0)));     // X0 Y0 Z0 X1
        _mm_storeu_ps(dst + 4, _mm_shuffle_ps(t1, xy23, _MM_SHUFFLE(1, 0, 2, 0))); // Y1 Z1 X2 Y2
        _mm_storeu_ps(dst + 8, _mm_shuffle_ps(t2, t3, _MM_SHUFFLE(2, 0, 2, 0)));   // Z2 X3 Y3 Z3
    }
#endif
    for (; i < n; ++i)
        out[i] = TransformPoint(in[i]);
}

void qCMatrix4::WorldToLocalScaled(qCVec3& out, const qCVec3& p) const
{
    out = ToAxesScaled(p - GetTranslation());
}

qCVec3 qCMatrix4::ToAxesScaled(const qCVec3& v) const
{
    const qCVec3 x = GetRow(0), y = GetRow(1), z = GetRow(2);
    // Dividing by the squared length removes the axis scale: with row 0 = (2, 0, 0), the vector
    // (6, 0, 0) gives 12 / 4 = 3, and 3 times that row is 6 again. This inverts the axes only
    // while they are perpendicular, and no row may be zero.
    return {v.Dot(x) / x.GetSquaredNorm(), v.Dot(y) / y.GetSquaredNorm(), v.Dot(z) / z.GetSquaredNorm()};
}

qCVec3 qCMatrix4::WorldToLocalScaled(const qCVec3& p) const
{
    qCVec3 out;
    WorldToLocalScaled(out, p);
    return out;
}

void qCMatrix4::WorldToLocalScaledArray(const qCVec3* in, qCVec3* out, u32 n) const
{
    for (u32 i = 0; i < n; ++i)
        WorldToLocalScaled(out[i], in[i]);
}

// Plain dot products without the division, so this is the inverse of TransformPoint for
// perpendicular unit axes. With scaled axes use WorldToLocalScaled.
void qCMatrix4::WorldToLocal(qCVec3& out, const qCVec3& p) const
{
    RotateToLocal(out, p - GetTranslation());
}

// The count is fixed, so both arrays must hold eight points.
void qCMatrix4::WorldToLocal(qCVec3* out8, const qCVec3* in8) const
{
    for (u32 i = 0; i < 8; ++i)
        WorldToLocal(out8[i], in8[i]);
}

void qCMatrix4::RotateToLocal(qCVec3& out, const qCVec3& v) const
{
    out.Set(v.Dot(GetRow(0)), v.Dot(GetRow(1)), v.Dot(GetRow(2)));
}

// The two-vector overloads share one signature, which lets CarryLookRotation receive any of them
// as a member pointer.
void qCMatrix4::RotateToLocal(qCVec3* out2, const qCVec3* in2) const
{
    RotateToLocal(out2[0], in2[0]);
    RotateToLocal(out2[1], in2[1]);
}

void qCMatrix4::RotateToLocalScaled(qCVec3& out, const qCVec3& v) const
{
    const qCVec3 x = GetRow(0), y = GetRow(1), z = GetRow(2);
    // The same calculation as ToAxesScaled, so a vector and a point offset are brought into the
    // frame alike.
    out.Set(v.Dot(x) / x.GetSquaredNorm(), v.Dot(y) / y.GetSquaredNorm(), v.Dot(z) / z.GetSquaredNorm());
}

void qCMatrix4::RotateToLocalScaled(qCVec3* out2, const qCVec3* in2) const
{
    RotateToLocalScaled(out2[0], in2[0]);
    RotateToLocalScaled(out2[1], in2[1]);
}

void qCMatrix4::WorldVectorToLocalScaled(qCVec3& out, const qCVec3& v) const
{
    RotateToLocalScaled(out, v);
}

void qCMatrix4::RotateToWorld(qCVec3& out, const qCVec3& v) const
{
    out = TransformDirection(v);
}

void qCMatrix4::RotateToWorld(qCVec3* out2, const qCVec3* in2) const
{
    RotateToWorld(out2[0], in2[0]);
    RotateToWorld(out2[1], in2[1]);
}

void qCMatrix4::TransformPointsProjective(const qCVec3* in, qCVec3* out, u32 n) const
{
    for (u32 i = 0; i < n; ++i)
    {
        const qCVec3 p = in[i];
        // w comes from the fourth column. With a matrix from SetPerspective it is -z, so a point
        // at z = -5 is divided by 5. Points with w = 0 have no finite image.
        const f32 w = p.m_fX * m_af[0][3] + p.m_fY * m_af[1][3] + p.m_fZ * m_af[2][3] + m_af[3][3];
        out[i] = TransformPoint(p) / w;
    }
}

void qCMatrix4::TransformDirectionProjective(qCVec3& out, const qCVec3& v) const
{
    // Row 3 plays no part, so the result is the point that the direction runs towards in the
    // projected image. The matrix needs a real projection column: for an affine one w would be 0.
    const f32 w = v.m_fX * m_af[0][3] + v.m_fY * m_af[1][3] + v.m_fZ * m_af[2][3];
    out = TransformDirection(v) / w;
}

void qCMatrix4::TransformDirectionProjective(const qCVec3* in, qCVec3* out, u32 n) const
{
    for (u32 i = 0; i < n; ++i)
        TransformDirectionProjective(out[i], in[i]);
}

// --- Orientations in the frame --------------------------------------------------------------------

namespace
{
// q rebuilt as a look rotation from its Y (up) and Z (forward) axes carried through one of the
// frame's two-vector rotations.
using TwoVectorRotation = void (qCMatrix4::*)(qCVec3*, const qCVec3*) const;

qCQuaternion& CarryLookRotation(const qCMatrix4& m, TwoVectorRotation rotate, qCQuaternion& out, const qCQuaternion& q)
{
    qCVec3 rows[3];
    q.GetAxes(rows[0], rows[1], rows[2]);
    // rows + 1 passes Y and Z, so carried[0] is the new up axis and carried[1] the new forward
    // axis. X is left out because the look rotation derives it from the other two.
    qCVec3 carried[2];
    (m.*rotate)(carried, rows + 1);
    out.SetLookRotation(carried[1], carried[0]);
    return out;
}
} // namespace

qCQuaternion& qCMatrix4::QuaternionToLocal(qCQuaternion& out, const qCQuaternion& q) const
{
    // The pointer type of the parameter selects the two-vector overload. This variant suits frames
    // with unit axes; in a frame with uneven scale, the division in the scaled variant changes the
    // carried directions.
    return CarryLookRotation(*this, &qCMatrix4::RotateToLocal, out, q);
}

qCQuaternion& qCMatrix4::QuaternionToLocalScaled(qCQuaternion& out, const qCQuaternion& q) const
{
    return CarryLookRotation(*this, &qCMatrix4::RotateToLocalScaled, out, q);
}

qCQuaternion& qCMatrix4::QuaternionToWorld(qCQuaternion& out, const qCQuaternion& q) const
{
    // The opposite direction to QuaternionToLocal: for a frame that is a pure rotation, one undoes
    // the other.
    return CarryLookRotation(*this, &qCMatrix4::RotateToWorld, out, q);
}
