// 4x4 transform matrix: sixteen floats stored as four rows. Rows 0-2 are the frame's X, Y and Z
// axes (their length is the scale, fourth element 0 for affine transforms), row 3 is the
// translation with 1 in its fourth element. Points and directions are row vectors multiplied on
// the left: p maps to p.x row0 + p.y row1 + p.z row2 + row3.
//
// SetProduct(a, b) stores b a: the result transforms by b first and then by a. The whole engine
// relies on this operand order.
#pragma once

#include "platform/Types.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// pi / 180 rounded to a 32-bit float (bits 0x3C8EFA35).
inline constexpr f32 kDegToRad = 0.017453292f;
constexpr f32 DegToRad(f32 degrees) { return degrees * kDegToRad; }

class alignas(16) qCMatrix4
{
public:
    static constexpr u32 kTypeId = 0x0066E2BA;

    // m_af[r][c]: component c of row r (float 4r + c).
    f32 m_af[4][4];

    static const qCMatrix4 Identity;

    constexpr qCMatrix4()
        : m_af{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}
    {
    }
    // Rows (x, 0), (y, 0), (z, 0), (t, 1).
    constexpr qCMatrix4(const qCVec3& x, const qCVec3& y, const qCVec3& z, const qCVec3& t)
        : m_af{{x.m_fX, x.m_fY, x.m_fZ, 0.0f},
               {y.m_fX, y.m_fY, y.m_fZ, 0.0f},
               {z.m_fX, z.m_fY, z.m_fZ, 0.0f},
               {t.m_fX, t.m_fY, t.m_fZ, 1.0f}}
    {
    }

    // Writes count identity matrices into raw storage.
    static void ConstructArray(qCMatrix4* matrices, u32 count);

    constexpr void SetIdentity() { *this = qCMatrix4(); }

    // Element accessor (i, j): float i + 4j, that is component i of row j.
    constexpr f32& operator()(u32 i, u32 j) { return (&m_af[0][0])[i + 4 * j]; }
    constexpr f32 operator()(u32 i, u32 j) const { return (&m_af[0][0])[i + 4 * j]; }
    f32* GetData() { return &m_af[0][0]; }
    const f32* GetData() const { return &m_af[0][0]; }

    // Appends "[" then the first three floats of rows 0 to 3, each in the vector form "[x|y|z]",
    // separated by "|", then "]" (MatrixText.cpp).
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;

    // Exact comparison of the sixteen floats.
    constexpr bool operator==(const qCMatrix4& o) const
    {
        for (u32 r = 0; r < 4; ++r)
            for (u32 c = 0; c < 4; ++c)
                if (m_af[r][c] != o.m_af[r][c])
                    return false;
        return true;
    }

    // First three floats of a row (0-2 the axes, 3 the translation); the fourth is not touched.
    constexpr qCVec3 GetRow(u32 r) const { return {m_af[r][0], m_af[r][1], m_af[r][2]}; }
    constexpr void SetRow(u32 r, const qCVec3& v)
    {
        m_af[r][0] = v.m_fX;
        m_af[r][1] = v.m_fY;
        m_af[r][2] = v.m_fZ;
    }
    constexpr qCVec3 GetTranslation() const { return GetRow(3); }
    constexpr void SetTranslation(const qCVec3& t) { SetRow(3, t); }
    // Adds v to the translation.
    constexpr void Translate(const qCVec3& v)
    {
        m_af[3][0] += v.m_fX;
        m_af[3][1] += v.m_fY;
        m_af[3][2] += v.m_fZ;
    }
    // The lengths of the three axis rows: the scale.
    qCVec3 GetAxisLengths() const { return {GetRow(0).GetNorm(), GetRow(1).GetNorm(), GetRow(2).GetNorm()}; }

    // --- Axis set-up and normalisation ------------------------------------------------------------

    // Writes the three axes into rows 0-2; the fourth column and row 3 stay.
    void SetAxes(const qCVec3& x, const qCVec3& y, const qCVec3& z);
    // Rows (x, 0), (y, 0), (z, 0), (translation, 1).
    void SetAxesAndTranslation(const qCVec3& x, const qCVec3& y, const qCVec3& z, const qCVec3& translation);
    // Normalises the three axis rows with no zero test; returns the former length of row 2.
    f32 NormalizeRows();
    // (1 / |row0|^2, 1 / |row1|^2, 1 / |row2|^2); no zero test.
    void GetInverseSquaredAxisLengths(qCVec3& out) const;
    // When every axis row has a squared length above 3e-6: divides the rows by their lengths,
    // writes the former lengths and returns true; otherwise changes nothing and returns false.
    bool NormalizeAxes(qCVec3& lengths);
    bool NormalizeAxes2();
    // Divides each axis row by its length and writes the former lengths; a zero row stays zero.
    void NormalizeAxesUnchecked(qCVec3& lengths);
    // Multiplies x, y and z of all four rows (translation included) by s.x, s.y and s.z.
    void ScaleColumns(const qCVec3& s);
    // The pairwise dot products of the axis rows are all below 0.001 in magnitude.
    bool IsOrthogonal() const;
    // m01, m02, m10, m12, m20 and m21 are all exactly 0.
    bool IsRotationDiagonal() const;
    // x, y and z of all four rows are finite (the fourth column is not examined).
    bool IsFinite() const;
    // row1 = y; row0 = normalize(y x hint), or the X axis when they are parallel;
    // row2 = normalize(row0 x y).
    void SetAxesFromY(const qCVec3& y, const qCVec3& hint);
    void OrthonormalizeAroundY(const qCVec3& hint);
    // row0 = x; row2 = normalize(x x Y axis); row1 = row2 x x.
    void SetAxesFromX(const qCVec3& x);

    // --- Products (b applied first, then a) -------------------------------------------------------

    // this = b a. Both operands are read completely before the result is written, so the output
    // may be either operand. Inline: about a hundred call sites, many in loops. With AVX it runs
    // the 256-bit kernel (the processor checked once at start), else the four-float form.
    void SetProduct(const qCMatrix4& a, const qCMatrix4& b);
    void SetProductAligned(const qCMatrix4& a, const qCMatrix4& b) { SetProduct(a, b); }
    // The same product element by element, bit for bit equal to SetProduct.
    void SetProductScalar(const qCMatrix4& a, const qCMatrix4& b);
    // this = a b, the opposite operand order (equal to SetProduct(b, a), bit for bit), with 256-bit
    // vector instructions: two rows per register, each row's elements spread within its lane. Runs
    // the plain product on a processor without AVX. Either operand may be the output.
    // Inline, so that the caller tests the processor and calls the kernel with no step between.
    void SetProductAvx(const qCMatrix4& a, const qCMatrix4& b);
    // The same product, the second form: each element of a loaded on its own and broadcast.
    void SetProductAvxBroadcast(const qCMatrix4& a, const qCMatrix4& b);
    // Whether the processor (and the system) runs the AVX forms, checked once.
    static bool HasAvx();
    // this = c b a: c applied first, a last.
    void SetProduct3(const qCMatrix4& a, const qCMatrix4& b, const qCMatrix4& c);
    // this = d c b a: d applied first, a last.
    void SetProduct4(const qCMatrix4& a, const qCMatrix4& b, const qCMatrix4& c, const qCMatrix4& d);

    // --- Determinant and inverses -----------------------------------------------------------------

    f32 GetDeterminant() const;
    // this = adjugate(m) / determinant; the caller has checked the determinant. m may be this.
    void SetInverse(const qCMatrix4& m, f32 determinant);
    // Inverts m when |determinant| > 1e-9 (true); otherwise leaves this unchanged (false).
    bool Invert(const qCMatrix4& m);
    bool IsInvertible() const;
    // Upper 3x3 = inverse of m's upper 3x3, or m's when that is singular; the fourth column and
    // the translation become (0, 0, 0, 1) in both cases.
    void SetInverse3x3(const qCMatrix4& m);
    // Upper 3x3 = inverse transpose of m's (m's own when singular); the fourth row and column
    // become (0, 0, 0, 1). Transforms normals.
    void SetNormalMatrix(const qCMatrix4& m);

    // --- Projections and rotations ----------------------------------------------------------------

    void SetOrthographic(f32 left, f32 top, f32 right, f32 bottom, f32 nearZ, f32 farZ);
    // Vertical field of view in radians.
    void SetPerspective(f32 fovY, f32 aspect, f32 nearZ, f32 farZ);
    void SetHalfScaleDepth(f32 sx, f32 sy, f32 a, f32 b);
    // Upper 3x3 from Euler angles in radians (x applied first, then y, then z); the rest stays.
    void SetRotationEuler(const qCVec3& angles);
    // The transpose (the inverse rotation); the rest stays.
    void SetRotationEulerTransposed(const qCVec3& angles);
    // Rotation about a pivot: translation = pivot - pivot R.
    void SetRotationEulerAroundPivot(const qCVec3& angles, const qCVec3& pivot);
    // Upper 3x3 = the rotation of q; translation and fourth column stay. Inline: hierarchies and
    // skinning call it once an object a frame.
    void SetRotationFromQuaternion(const qCQuaternion& q)
    {
        qCVec3 r0, r1, r2;
        q.GetAxes(r0, r1, r2);
        SetRow(0, r0);
        SetRow(1, r1);
        SetRow(2, r2);
    }
    // As SetRotationFromQuaternion with row i multiplied by scale component i.
    void SetRotationScale(const qCQuaternion& q, const qCVec3& scale);
    // Quarter-turn orientations k = 0-5 (about X, Y, Z, then the other way round). Another k is
    // refused: false and nothing changes.
    bool SetQuarterTurn(u32 k);
    // Applies quarter turn k before the current axes (a signed permutation of the axis rows).
    bool ApplyQuarterTurn(u32 k);

    // --- Moves and rotations of an existing matrix ------------------------------------------------

    // translation += v.x row0 + v.y row1 + v.z row2 (and -= for the inverse).
    void TranslateLocal(const qCVec3& v);
    void TranslateLocalInverse(const qCVec3& v);
    // m's axis rows and m33, translation moved by v in m's frame.
    void SetTranslatedInLocalFrame(const qCMatrix4& m, const qCVec3& v);
    // Upper 3x3 = upper 3x3 R: the Euler rotation is applied after the current one.
    void RotateEuler(const qCVec3& angles);
    // Rotates the frame by angle about a unit axis through pivot. The axes come out unit length.
    void RotateAroundPivot(const qCVec3& pivot, const qCVec3& unitAxis, f32 angle);
    // Copies of a (t == 0) or b (t == 1); otherwise the slerp of their orientations (from the Z
    // and Y rows, so any scale is lost) and the lerp of their translations.
    void Interpolate(const qCMatrix4& a, const qCMatrix4& b, f32 t);

    // --- Points and directions --------------------------------------------------------------------

    // p.x row0 + p.y row1 + p.z row2 + row3 (without row 3 for a direction).
    qCVec3 TransformPoint(const qCVec3& p) const;
    qCVec3 TransformDirection(const qCVec3& v) const;
    // out[i] = in[i] transformed as a point; out may be in.
    void TransformPoints(const qCVec3* in, qCVec3* out, u32 n) const;
    // Into the frame of a matrix whose axes may be scaled: (d . row_i) / |row_i|^2 with
    // d = p - translation.
    void WorldToLocalScaled(qCVec3& out, const qCVec3& p) const;
    // The same for a direction: no translation taken off.
    qCVec3 ToAxesScaled(const qCVec3& v) const;
    qCVec3 WorldToLocalScaled(const qCVec3& p) const;
    void WorldToLocalScaledArray(const qCVec3* in, qCVec3* out, u32 n) const;
    // Into an orthonormal frame: (p - translation) . row_i. The pointer form transforms eight
    // consecutive points (box corners).
    void WorldToLocal(qCVec3& out, const qCVec3& p) const;
    void WorldToLocal(qCVec3* out8, const qCVec3* in8) const;
    // Directions into the frame: v . row_i (divided by |row_i|^2 for the scaled form); the pointer
    // forms handle two consecutive vectors.
    void RotateToLocal(qCVec3& out, const qCVec3& v) const;
    void RotateToLocal(qCVec3* out2, const qCVec3* in2) const;
    void RotateToLocalScaled(qCVec3& out, const qCVec3& v) const;
    void RotateToLocalScaled(qCVec3* out2, const qCVec3* in2) const;
    void WorldVectorToLocalScaled(qCVec3& out, const qCVec3& v) const;
    // Directions out of the frame: v.x row0 + v.y row1 + v.z row2.
    void RotateToWorld(qCVec3& out, const qCVec3& v) const;
    void RotateToWorld(qCVec3* out2, const qCVec3* in2) const;
    // Points divided by their homogeneous w = p.x m03 + p.y m13 + p.z m23 + m33.
    void TransformPointsProjective(const qCVec3* in, qCVec3* out, u32 n) const;
    // Directions divided by w = v.x m03 + v.y m13 + v.z m23 (no m33).
    void TransformDirectionProjective(qCVec3& out, const qCVec3& v) const;
    void TransformDirectionProjective(const qCVec3* in, qCVec3* out, u32 n) const;

    // --- Orientations in the frame (Quaternion.cpp's look rotation) --------------------------------

    // q expressed in this orthonormal frame; returns out.
    qCQuaternion& QuaternionToLocal(qCQuaternion& out, const qCQuaternion& q) const;
    // The same for a frame with scaled axes.
    qCQuaternion& QuaternionToLocalScaled(qCQuaternion& out, const qCQuaternion& q) const;
    // q expressed in this frame, taken back to the world.
    qCQuaternion& QuaternionToWorld(qCQuaternion& out, const qCQuaternion& q) const;
};

inline constexpr qCMatrix4 qCMatrix4::Identity{};

namespace qMatrixDetail
{
// Four float lanes through the compiler's vector extension; the loads and stores tolerate any
// alignment.
typedef f32 qV4 __attribute__((vector_size(16), aligned(4)));

inline qV4 Load(const f32* p)
{
    qV4 v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store(f32* p, qV4 v) { __builtin_memcpy(p, &v, sizeof(v)); }

// Sum over k of b[k] times row k of a, added left to right like the element-by-element form. The
// lanes of b are spread by pshufd, which writes a register of its own where shufps would need a
// copy of b first: a quarter fewer instructions. The intrinsics keep each operation's operand
// order in every build, so a NaN meeting another NaN comes out as the element-by-element form's.
inline qV4 ProductRow(qV4 b, qV4 a0, qV4 a1, qV4 a2, qV4 a3)
{
#if defined(__SSE2__)
    const __m128i bi = _mm_castps_si128(__m128(b));
    __m128 r = _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(bi, 0x00)), __m128(a0));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(bi, 0x55)), __m128(a1)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(bi, 0xAA)), __m128(a2)));
    return qV4(_mm_add_ps(r, _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(bi, 0xFF)), __m128(a3))));
#else
    return b[0] * a0 + b[1] * a1 + b[2] * a2 + b[3] * a3;
#endif
}

// out = b a in four-float lanes: the product for processors without AVX. out may be either operand.
inline void ProductSse(f32* out, const f32* pa, const f32* pb)
{
    const qV4 a0 = Load(pa), a1 = Load(pa + 4), a2 = Load(pa + 8), a3 = Load(pa + 12);
    const qV4 b0 = Load(pb), b1 = Load(pb + 4), b2 = Load(pb + 8), b3 = Load(pb + 12);
    Store(out, ProductRow(b0, a0, a1, a2, a3));
    Store(out + 4, ProductRow(b1, a0, a1, a2, a3));
    Store(out + 8, ProductRow(b2, a0, a1, a2, a3));
    Store(out + 12, ProductRow(b3, a0, a1, a2, a3));
}

// Whether the AVX kernels may run: set while the program starts (MatrixAvx.cpp), false before.
extern const bool gbAvxProducts;
// out = a b with AVX (MatrixAvx.cpp); out may be either operand. Both sum in ProductSse's order.
void ProductAvxShuffled(f32* out, const f32* a, const f32* b);
void ProductAvxBroadcast(f32* out, const f32* a, const f32* b);
} // namespace qMatrixDetail

// The 256-bit kernel needs half the lane shuffles of the four-float form, so it is worth its call;
// it computes a b, hence the swapped operands.
inline void qCMatrix4::SetProduct(const qCMatrix4& a, const qCMatrix4& b)
{
    if (__builtin_expect(qMatrixDetail::gbAvxProducts, 1))
        qMatrixDetail::ProductAvxShuffled(GetData(), b.GetData(), a.GetData());
    else
        qMatrixDetail::ProductSse(GetData(), a.GetData(), b.GetData());
}

inline void qCMatrix4::SetProductAvx(const qCMatrix4& a, const qCMatrix4& b)
{
    if (qMatrixDetail::gbAvxProducts)
        qMatrixDetail::ProductAvxShuffled(GetData(), a.GetData(), b.GetData());
    else
        qMatrixDetail::ProductSse(GetData(), b.GetData(), a.GetData());
}

inline void qCMatrix4::SetProductAvxBroadcast(const qCMatrix4& a, const qCMatrix4& b)
{
    if (qMatrixDetail::gbAvxProducts)
        qMatrixDetail::ProductAvxBroadcast(GetData(), a.GetData(), b.GetData());
    else
        qMatrixDetail::ProductSse(GetData(), b.GetData(), a.GetData());
}

static_assert(sizeof(qCMatrix4) == 64, "sixteen floats, no padding");
