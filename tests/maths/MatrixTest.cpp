/*
 * Checks the 4x4 matrix together with the quaternion, text and bone transform code that works on
 * it. Points are row vectors: rows 0 to 2 hold the axes, row 3 the translation, and SetProduct(a,
 * b) applies b first. Results are compared with hand-worked values, with a second way of computing
 * the same thing, or bit for bit where several implementations must agree. Many tests start from a
 * matrix with every element in use, so that an element wrongly written or wrongly left alone shows
 * up. In-place calls are tried too, since callers may pass the target as an operand.
 */
#include "maths/Matrix.h"

#include "kernel/text/String.h"
#include "maths/BoneTransform.h"
#include "kernel/containers/Vector.h"
#include "maths/MatrixText.h"
#include "maths/Quaternion.h"
#include "maths/Scalar.h"

#include "maths/MathsTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
void ExpectNear(const qCMatrix4& expected, const qCMatrix4& actual, f32 tolerance = 1e-5f)
{
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m_af[r][c], actual.m_af[r][c], tolerance) << "row " << r << " column " << c;
}

// Compares bit patterns, so 0 and -0 count as different and a last-bit rounding difference fails.
void ExpectBitEqual(const qCVec3& expected, const qCVec3& actual)
{
    EXPECT_EQ(std::bit_cast<u32>(expected.m_fX), std::bit_cast<u32>(actual.m_fX));
    EXPECT_EQ(std::bit_cast<u32>(expected.m_fY), std::bit_cast<u32>(actual.m_fY));
    EXPECT_EQ(std::bit_cast<u32>(expected.m_fZ), std::bit_cast<u32>(actual.m_fZ));
}

qCMatrix4 FromRows(const f32 (&v)[16])
{
    // The sixteen values are taken row by row, so v[12] to v[14] are the translation.
    qCMatrix4 m;
    for (u32 i = 0; i < 16; ++i)
        m.GetData()[i] = v[i];
    return m;
}

qCMatrix4 Translation(const qCVec3& t)
{
    qCMatrix4 m;
    m.SetTranslation(t);
    return m;
}

// A rotated, scaled and moved frame (affine).
qCMatrix4 SampleFrame()
{
    qCQuaternion q;
    q.SetFromEuler({0.3f, -1.2f, 2.1f});
    qCMatrix4 m;
    // The scale factors become the lengths of rows 0 to 2. The determinant is therefore 2 * 0.5 *
    // 3 = 3, a number several tests rely on.
    m.SetRotationScale(q, {2.0f, 0.5f, 3.0f});
    m.SetTranslation({4.0f, -5.0f, 6.5f});
    return m;
}

// A general matrix with every element in use.
const qCMatrix4 kGeneral = FromRows({0.9f, -1.3f, 2.2f, 0.4f, 1.7f, 0.6f, -0.8f, -0.2f, -2.1f, 0.3f, 1.1f, 0.7f, 3.5f,
                                     -4.25f, 0.125f, 1.3f});

// 4x4 determinant in double by cofactor expansion, as an independent reference.
f64 ReferenceDeterminant(const qCMatrix4& m)
{
    f64 a[4][4];
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            a[r][c] = m.m_af[r][c];
    // The determinant of rows 1 to 3 with one column left out. Expanding along row 0 then needs
    // these four minors with alternating signs.
    auto det3 = [&](u32 skipCol) {
        f64 s[3][3];
        for (u32 r = 1; r < 4; ++r)
            for (u32 c = 0, k = 0; c < 4; ++c)
                if (c != skipCol)
                    s[r - 1][k++] = a[r][c];
        return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
               s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    };
    return a[0][0] * det3(0) - a[0][1] * det3(1) + a[0][2] * det3(2) - a[0][3] * det3(3);
}
} // namespace

TEST(MatrixTest, DefaultsAreIdentities)
{
    const qCMatrix4 m;
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            EXPECT_EQ(m.m_af[r][c], r == c ? 1.0f : 0.0f);

    // The bytes are filled with a pattern first, so an identity found afterwards can only have
    // been written by ConstructArray. The alignment must suit the matrix type, because the buffer
    // is used as an array of it.
    alignas(qCMatrix4) unsigned char raw[3 * sizeof(qCMatrix4)];
    for (unsigned char& b : raw)
        b = 0xAB;
    auto* array = reinterpret_cast<qCMatrix4*>(raw);
    qCMatrix4::ConstructArray(array, 3);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(array[i], qCMatrix4());

    qCTVector<qCMatrix4> v;
    // Both ways of growing the vector are covered: one appended element, then four more from the
    // resize. Each must be an identity, not zeroed or raw memory.
    v.AppendDefault();
    v.Resize(5);
    for (const qCMatrix4& e : v)
        EXPECT_EQ(e, qCMatrix4());
}

TEST(MatrixTest, ElementAccessorIsComponentOfRow)
{
    qCMatrix4 m;
    m.SetTranslation({5.0f, 6.0f, 7.0f});
    // The accessor takes the component first and the row second, the reverse of m_af. m(0, 3) is
    // m_af[3][0], and m(1, 0) below writes m_af[0][1].
    EXPECT_EQ(m(0, 3), 5.0f); // component 0 of row 3
    EXPECT_EQ(m(2, 3), 7.0f);
    m(1, 0) = 9.0f;
    EXPECT_EQ(m.m_af[0][1], 9.0f);
    // Translate adds to the fourth row, (5, 6, 7) + (1, 1, 1), and must leave the corner element
    // at 1.
    m.Translate({1.0f, 1.0f, 1.0f});
    EXPECT_EQ(m.GetTranslation(), qCVec3(6.0f, 7.0f, 8.0f));
    EXPECT_EQ(m.m_af[3][3], 1.0f);
}

TEST(MatrixTest, DegToRad)
{
    // These are the f32 values nearest to pi and to pi / 180. Comparing bits lets no last-place
    // error through.
    EXPECT_EQ(std::bit_cast<u32>(DegToRad(180.0f)), 0x40490FDBu);
    EXPECT_EQ(std::bit_cast<u32>(kDegToRad), 0x3C8EFA35u);
}

TEST(MatrixTest, ProductAppliesTheSecondOperandFirst)
{
    qCMatrix4 r;
    ASSERT_TRUE(r.SetQuarterTurn(2)); // X to Y
    const qCMatrix4 t = Translation({1.0f, 0.0f, 0.0f});
    qCMatrix4 p;
    p.SetProduct(t, r);
    // The turn comes first: (1, 0, 0) goes to (0, 1, 0), and the move then gives (1, 1, 0). With
    // the operands swapped, the move gives (2, 0, 0) and the turn (0, 2, 0).
    EXPECT_EQ(p.TransformPoint({1.0f, 0.0f, 0.0f}), qCVec3(1.0f, 1.0f, 0.0f));
    p.SetProduct(r, t);
    EXPECT_EQ(p.TransformPoint({1.0f, 0.0f, 0.0f}), qCVec3(0.0f, 2.0f, 0.0f));

    const qCMatrix4 identity;
    p.SetProduct(kGeneral, identity);
    EXPECT_EQ(p, kGeneral);
    p.SetProduct(identity, kGeneral);
    EXPECT_EQ(p, kGeneral);
}

TEST(MatrixTest, ProductFormsAgreeBitForBitAndAllowAliasing)
{
    const qCMatrix4 a = kGeneral, b = SampleFrame();
    qCMatrix4 simd, aligned, scalar;
    simd.SetProduct(a, b);
    aligned.SetProductAligned(a, b);
    scalar.SetProductScalar(a, b);
    // Floating-point addition is not associative, so the three forms agree to the last bit only if
    // they round and add in the same order. A fused multiply-add in one of them could already
    // break this.
    for (u32 i = 0; i < 16; ++i)
    {
        EXPECT_EQ(std::bit_cast<u32>(simd.GetData()[i]), std::bit_cast<u32>(scalar.GetData()[i]));
        EXPECT_EQ(std::bit_cast<u32>(aligned.GetData()[i]), std::bit_cast<u32>(scalar.GetData()[i]));
    }
    // Row i of b a is the sum over k of b[i][k] times row k of a.
    for (u32 i = 0; i < 4; ++i)
        for (u32 c = 0; c < 4; ++c)
        {
            // The sum in double is independent of the matrix code and ties the shared result to
            // the definition. Without it, three forms that agree on a wrong answer would pass.
            f64 sum = 0.0;
            for (u32 k = 0; k < 4; ++k)
                sum += f64(b.m_af[i][k]) * a.m_af[k][c];
            EXPECT_NEAR(scalar.m_af[i][c], sum, 1e-4);
        }

    qCMatrix4 left = a;
    // When the target is also an operand, a row stored too early would feed into the rows computed
    // after it. Left, right and both positions are tried, because each can fail by itself.
    left.SetProduct(left, b);
    EXPECT_EQ(left, simd);
    qCMatrix4 right = b;
    right.SetProduct(a, right);
    EXPECT_EQ(right, simd);
    qCMatrix4 both = a;
    both.SetProduct(both, both);
    qCMatrix4 square;
    square.SetProduct(a, a);
    EXPECT_EQ(both, square);
}

TEST(MatrixTest, AvxProductsEqualThePlainProductInTheOppositeOrder)
{
    // Without AVX both forms run the plain product; with it the kernels must match it bit for bit.
    if (!qCMatrix4::HasAvx())
        GTEST_LOG_(INFO) << "no AVX: checking the fallback only";
    // A fixed seed makes the run repeatable, so a failing round number can be reproduced.
    u32 seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits, shifted to be centred on 0 and divided by 2^20, give values from -8 up
        // to just below 8. Each one is exact in f32, since its integer part needs no more than 24
        // bits.
        return f32(i32(seed >> 8) - (1 << 23)) / f32(1 << 20);
    };
    using Form = void (qCMatrix4::*)(const qCMatrix4&, const qCMatrix4&);
    // Both members have the same signature, so one loop can drive them through a member pointer.
    for (Form form : {Form(&qCMatrix4::SetProductAvx), Form(&qCMatrix4::SetProductAvxBroadcast)})
        for (u32 round = 0; round < 200; ++round)
        {
            qCMatrix4 a, b;
            for (u32 i = 0; i < 16; ++i)
            {
                a.GetData()[i] = next();
                b.GetData()[i] = next();
            }
            qCMatrix4 plain, avx;
            // The AVX forms take their operands the other way round: form(a, b) equals
            // SetProduct(b, a). Swapping a call from one to the other without swapping the
            // operands reverses the order of the transforms.
            plain.SetProduct(b, a);
            (avx.*form)(a, b);
            // ASSERT stops at the first wrong element, which keeps one broken kernel from
            // reporting thousands of mismatches.
            for (u32 i = 0; i < 16; ++i)
                ASSERT_EQ(std::bit_cast<u32>(avx.GetData()[i]), std::bit_cast<u32>(plain.GetData()[i])) << round;
            // Either operand may be the output.
            qCMatrix4 left = a;
            (left.*form)(left, b);
            EXPECT_EQ(left, plain);
            qCMatrix4 right = b;
            (right.*form)(a, right);
            EXPECT_EQ(right, plain);
        }
}

TEST(MatrixTest, EachProductKernelMatchesTheScalarFormOnSpecialValues)
{
    // Both kernels behind SetProduct are run directly: the four-float one stays the path of
    // processors without AVX, so it is checked here even where SetProduct never takes it.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    // tiny and sub lie below the smallest normal f32, so a kernel that flushed subnormals to zero
    // would differ from the scalar form. big is finite, but its square overflows to infinity, and
    // sums of such products can become NaN.
    const f32 tiny = std::numeric_limits<f32>::denorm_min(), sub = 1.5e-39f, big = 3.0e38f;
    // Seven matrices: three ordinary ones, then one each for NaN, infinity, subnormals, and
    // overflow with negative zeros. Each is paired with each, itself included, which makes 49
    // products per kernel.
    const qCMatrix4 table[] = {
        kGeneral,
        SampleFrame(),
        qCMatrix4(),
        FromRows({1.0f, nan, 0.0f, 2.0f, -0.5f, 1.0f, 3.0f, 0.0f, 0.25f, 0.0f, nan, 1.0f, 4.0f, -4.0f, 2.0f, 1.0f}),
        FromRows({inf, 0.0f, 1.0f, 0.0f, 0.0f, -inf, 0.0f, 1.0f, 2.0f, 1.0f, 0.0f, 0.0f, -3.0f, 0.0f, inf, 1.0f}),
        FromRows({sub, tiny, -sub, 0.5f, tiny, 1e-20f, 2.0f, -tiny, 0.5f, -0.0f, sub, 1.0f, 1e-19f, sub, -1e-20f, tiny}),
        FromRows({big, -big, 2.0f, 0.0f, big, big, -1.0f, 1.0f, 0.5f, -big, big, 0.0f, -0.0f, -0.0f, -0.0f, -0.0f}),
    };
    using Kernel = void (*)(f32*, const f32*, const f32*); // out = b a
    struct SKernel
    {
        const char* name;
        Kernel run;
    };
    // The kernels share one signature through lambdas without captures, which convert to plain
    // function pointers.
    std::vector<SKernel> kernels = {
        {"four-float", [](f32* o, const f32* a, const f32* b) { qMatrixDetail::ProductSse(o, a, b); }},
        {"SetProduct",
         [](f32* o, const f32* a, const f32* b) {
             // The casts rely on the pointers coming from GetData of real matrices, as they do in
             // the loop below. An arbitrary float array might not have the alignment of a matrix.
             reinterpret_cast<qCMatrix4*>(o)->SetProduct(*reinterpret_cast<const qCMatrix4*>(a),
                                                         *reinterpret_cast<const qCMatrix4*>(b));
         }},
    };
    // The 256-bit kernel is run only where the processor has AVX, since its instructions would
    // fault elsewhere. Its lambda passes b before a, because this kernel takes its factors in the
    // opposite order to the common signature.
    if (qCMatrix4::HasAvx())
        kernels.push_back(
            {"256-bit", [](f32* o, const f32* a, const f32* b) { qMatrixDetail::ProductAvxShuffled(o, b, a); }});
    else
        GTEST_LOG_(INFO) << "no AVX: the 256-bit kernel is not run";

    // Ordinary equality would not do here: NaN differs from itself, and -0 equals 0. Bits make a
    // NaN match and tell the zeros apart, which also means that the sign and payload of a NaN must
    // agree.
    auto expectBits = [](const qCMatrix4& expected, const qCMatrix4& actual, const std::string& what) {
        for (u32 i = 0; i < 16; ++i)
            EXPECT_EQ(std::bit_cast<u32>(expected.GetData()[i]), std::bit_cast<u32>(actual.GetData()[i]))
                << what << ", element " << i;
    };
    for (const SKernel& kernel : kernels)
        for (u32 i = 0; i < std::size(table); ++i)
            for (u32 j = 0; j < std::size(table); ++j)
            {
                const qCMatrix4& a = table[i];
                const qCMatrix4& b = table[j];
                const std::string what = std::string(kernel.name) + " " + std::to_string(i) + "x" + std::to_string(j);
                qCMatrix4 expected;
                // The reference is written to a separate matrix and not reused as an operand, so
                // it cannot suffer from aliasing itself.
                expected.SetProductScalar(a, b);
                qCMatrix4 out;
                kernel.run(out.GetData(), a.GetData(), b.GetData());
                expectBits(expected, out, what);
                // Each in-place run works on a fresh copy, because the table entries are shared by
                // the later pairs.
                qCMatrix4 left = a; // a = b a
                kernel.run(left.GetData(), left.GetData(), b.GetData());
                expectBits(expected, left, what + " into a");
                qCMatrix4 right = b; // b = b a
                kernel.run(right.GetData(), a.GetData(), right.GetData());
                expectBits(expected, right, what + " into b");
                // Only on the diagonal of the table does expected hold a matrix times itself, so
                // only there can the case with all three pointers equal be checked against it.
                if (i == j)
                {
                    qCMatrix4 square = a;
                    kernel.run(square.GetData(), square.GetData(), square.GetData());
                    expectBits(expected, square, what + " squared in place");
                }
            }
}

TEST(MatrixTest, ChainedProductsApplyTheLastOperandFirst)
{
    qCMatrix4 a, b, c, d;
    a.SetRotationEuler({0.0f, 0.7f, 0.0f});
    b = Translation({1.0f, 2.0f, 3.0f});
    // The scale does not commute with the translation, nor one rotation with the other, so a wrong
    // order of factors would move the test point.
    c.SetRotationScale(qCQuaternion(), {2.0f, 2.0f, 2.0f});
    d.SetRotationEuler({0.4f, 0.0f, 0.0f});
    const qCVec3 p(0.5f, -1.0f, 2.0f);
    qCMatrix4 m;
    m.SetProduct3(a, b, c);
    // The innermost call is the last operand. Applying the matrices one at a time gives the order
    // without relying on the product code.
    ExpectNear(a.TransformPoint(b.TransformPoint(c.TransformPoint(p))), m.TransformPoint(p));
    m.SetProduct4(a, b, c, d);
    ExpectNear(a.TransformPoint(b.TransformPoint(c.TransformPoint(d.TransformPoint(p)))), m.TransformPoint(p));
}

TEST(MatrixTest, DeterminantAndInverse)
{
    // kGeneral also uses its fourth column, so the full 4x4 determinant is checked and not just
    // that of the 3x3 part.
    EXPECT_NEAR(kGeneral.GetDeterminant(), ReferenceDeterminant(kGeneral), 1e-4);
    const qCMatrix4 frame = SampleFrame();
    EXPECT_NEAR(frame.GetDeterminant(), 3.0f, 1e-5f); // 2 * 0.5 * 3, rotation det 1

    for (const qCMatrix4& m : {kGeneral, frame})
    {
        qCMatrix4 inv;
        ASSERT_TRUE(inv.Invert(m));
        qCMatrix4 p;
        // The product is formed on both sides, since for computed values a good result on one side
        // does not settle the other.
        p.SetProduct(inv, m);
        ExpectNear(qCMatrix4(), p, 1e-5f);
        p.SetProduct(m, inv);
        ExpectNear(qCMatrix4(), p, 1e-5f);
        // In place.
        qCMatrix4 self = m;
        // SetInverse leaves the determinant to the caller. The argument is evaluated before the
        // call starts, so passing the matrix as its own source is fine as long as SetInverse reads
        // all it needs before storing.
        self.SetInverse(self, m.GetDeterminant());
        EXPECT_EQ(self, inv);
    }
}

TEST(MatrixTest, InvertRefusesTinyDeterminants)
{
    qCMatrix4 tiny;
    // The determinant equals this one element, 1e-10, since the rest is an identity. It is refused
    // and 2e-9 below is accepted, so the limit lies between the two.
    tiny.m_af[0][0] = 1e-10f;
    qCMatrix4 out = kGeneral;
    EXPECT_FALSE(tiny.IsInvertible());
    EXPECT_FALSE(out.Invert(tiny));
    // A refused inversion must leave the target as it was. Callers can keep the old value after a
    // false result.
    EXPECT_EQ(out, kGeneral);

    qCMatrix4 small;
    small.m_af[0][0] = 2e-9f;
    EXPECT_TRUE(small.IsInvertible());
    EXPECT_TRUE(out.Invert(small));
    // 1 / 2e-9 is 5e8, where neighbouring f32 values are 32 apart. The tolerance of 100 therefore
    // allows only a few rounding steps.
    EXPECT_NEAR(out.m_af[0][0], 5e8f, 100.0f);
    EXPECT_EQ(out.m_af[1][1], 1.0f);
}

TEST(MatrixTest, Inverse3x3ClearsTheTranslation)
{
    const qCMatrix4 frame = SampleFrame();
    qCMatrix4 inv;
    inv.SetInverse3x3(frame);
    EXPECT_EQ(inv.GetTranslation(), qCVec3());
    EXPECT_EQ(inv.m_af[3][3], 1.0f);
    qCMatrix4 rotation = frame;
    // The 3x3 inverse knows nothing of the translation, so it has to be removed from the frame
    // before the product can be an identity.
    rotation.SetTranslation({});
    qCMatrix4 p;
    p.SetProduct(inv, rotation);
    ExpectNear(qCMatrix4(), p);

    // Singular: the matrix itself, with the fourth column and translation reset.
    qCMatrix4 singular = kGeneral;
    // A zero row makes the determinant 0, so there is no inverse to compute.
    singular.SetRow(2, {0.0f, 0.0f, 0.0f});
    inv.SetInverse3x3(singular);
    qCMatrix4 expected = singular;
    // kGeneral has values in its fourth column and translation, so the fallback must reset them
    // actively for this comparison to pass.
    expected.m_af[0][3] = expected.m_af[1][3] = expected.m_af[2][3] = 0.0f;
    expected.SetTranslation({});
    expected.m_af[3][3] = 1.0f;
    EXPECT_EQ(inv, expected);
}

TEST(MatrixTest, NormalMatrixIsTheInverseTranspose)
{
    qCMatrix4 scale;
    scale.SetRotationScale(qCQuaternion(), {2.0f, 4.0f, 8.0f});
    scale.SetTranslation({1.0f, 2.0f, 3.0f});
    qCMatrix4 n;
    n.SetNormalMatrix(scale);
    qCMatrix4 expected;
    // The inverse transpose of a diagonal matrix holds the reciprocals, 1/2, 1/4 and 1/8. They are
    // powers of two and so exact, which allows the strict comparison. The translation must be gone
    // as well.
    expected.SetRotationScale(qCQuaternion(), {0.5f, 0.25f, 0.125f});
    EXPECT_EQ(n, expected);

    // A pure rotation is its own normal matrix.
    qCMatrix4 rotation;
    // The inverse of a rotation is its transpose, and transposing again gives the rotation back.
    rotation.SetRotationEuler({0.3f, 0.2f, -0.9f});
    n.SetNormalMatrix(rotation);
    ExpectNear(rotation, n, 1e-6f);

    // Singular: the matrix's own 3x3, the fourth row and column reset.
    qCMatrix4 singular = kGeneral;
    singular.SetRow(2, {0.0f, 0.0f, 0.0f});
    n.SetNormalMatrix(singular);
    expected = singular;
    expected.m_af[0][3] = expected.m_af[1][3] = expected.m_af[2][3] = 0.0f;
    expected.SetTranslation({});
    expected.m_af[3][3] = 1.0f;
    EXPECT_EQ(n, expected);
}

TEST(MatrixTest, EulerRotationMatchesTheQuaternion)
{
    const qCVec3 angles[] = {{0.0f, 0.0f, 0.9f}, {0.3f, -0.7f, 1.1f}, {-2.5f, 1.2f, 0.4f}};
    for (const qCVec3& a : angles)
    {
        qCMatrix4 fromEuler = kGeneral; // translation and fourth column must stay
        fromEuler.SetRotationEuler(a);
        qCQuaternion q;
        q.SetFromEuler(a);
        // Both targets start as kGeneral, so comparing all sixteen elements also shows that the
        // two setters leave the same elements alone.
        qCMatrix4 fromQuat = kGeneral;
        fromQuat.SetRotationFromQuaternion(q);
        ExpectNear(fromQuat, fromEuler, 2e-6f);
        EXPECT_EQ(fromEuler.GetTranslation(), kGeneral.GetTranslation());
        EXPECT_EQ(fromEuler.m_af[1][3], kGeneral.m_af[1][3]);

        qCMatrix4 transposed;
        transposed.SetRotationEulerTransposed(a);
        qCMatrix4 p;
        // The transposed rotation undoes the one built from the quaternion. fromQuat still carries
        // the translation and fourth column of kGeneral, so those are cleared from the product
        // before the comparison with the identity.
        p.SetProduct(transposed, fromQuat);
        p.SetTranslation({});
        for (u32 r = 0; r < 3; ++r)
            p.m_af[r][3] = 0.0f;
        p.m_af[3][3] = 1.0f;
        ExpectNear(qCMatrix4(), p, 2e-6f);
    }
    // About Z alone, X turns toward +Y.
    qCMatrix4 m;
    m.SetRotationEuler({0.0f, 0.0f, 0.9f});
    // Row 0 is the image of X. For 0.9 radians it is (cos 0.9, sin 0.9, 0), whose positive y fixes
    // the direction of the turn.
    ExpectNear({std::cos(0.9f), std::sin(0.9f), 0.0f}, m.GetRow(0), 1e-7f);

    // Around a pivot the pivot stays put.
    const qCVec3 pivot(3.0f, -1.0f, 2.0f);
    // The translation has to make up for what the rotation does to the pivot, so that the pivot
    // maps to itself.
    m.SetRotationEulerAroundPivot({0.4f, 1.0f, -0.3f}, pivot);
    ExpectNear(pivot, m.TransformPoint(pivot));
}

TEST(MatrixTest, QuarterTurns)
{
    const qCVec3 x = qCVec3::UnitX, y = qCVec3::UnitY, z = qCVec3::UnitZ;
    // Entry k lists the images of X, Y and Z, which are the rows of the turn. For k = 0 that is X
    // kept, Y to Z, and Z to -Y.
    const qCVec3 expected[6][3] = {{x, z, -y}, {-z, y, x}, {y, -x, z}, {x, -z, y}, {z, y, -x}, {-y, x, z}};
    for (u32 k = 0; k < 6; ++k)
    {
        qCMatrix4 q = kGeneral;
        ASSERT_TRUE(q.SetQuarterTurn(k));
        for (u32 r = 0; r < 3; ++r)
            EXPECT_EQ(q.GetRow(r), expected[k][r]) << "k " << k << " row " << r;
        EXPECT_EQ(q.GetTranslation(), kGeneral.GetTranslation()); // rest untouched

        qCMatrix4 turn;
        turn.SetQuarterTurn(k);
        // Determinant 1 rules out a mirrored table entry, one with a wrong sign in a single row.
        EXPECT_EQ(turn.GetDeterminant(), 1.0f); // a proper rotation
        qCMatrix4 applied;
        applied.ApplyQuarterTurn(k);
        EXPECT_EQ(applied, turn);

        // On a frame: the quarter turn first, then the frame.
        const qCMatrix4 frame = SampleFrame();
        qCMatrix4 a = frame, p;
        a.ApplyQuarterTurn(k);
        p.SetProduct(frame, turn);
        // Multiplying by 0, 1 and -1 adds no rounding, so the shortcut and the full product can be
        // compared exactly.
        EXPECT_EQ(a, p);

        // Turns 3-5 undo turns 0-2.
        if (k < 3)
        {
            qCMatrix4 back;
            // Turn k + 3 is the opposite turn about the same axis, for example 2 takes X to Y and
            // 5 takes X to -Y.
            back.SetQuarterTurn(k + 3);
            p.SetProduct(turn, back);
            EXPECT_EQ(p, qCMatrix4());
        }
    }
    qCMatrix4 m = kGeneral;
    // Valid turns are 0 to 5. Anything above returns false and leaves the matrix unchanged.
    EXPECT_FALSE(m.SetQuarterTurn(6));
    EXPECT_FALSE(m.ApplyQuarterTurn(99));
    EXPECT_EQ(m, kGeneral);
}

TEST(MatrixTest, NormalizeAxes)
{
    qCMatrix4 m = SampleFrame();
    qCVec3 lengths;
    ASSERT_TRUE(m.NormalizeAxes(lengths));
    // The lengths measured before the division are handed back, so the caller can keep the scale
    // that the normalisation removes.
    ExpectNear({2.0f, 0.5f, 3.0f}, lengths, 1e-6f);
    ExpectNear(qCVec3::One, m.GetAxisLengths(), 1e-6f);
    EXPECT_EQ(m.GetTranslation(), SampleFrame().GetTranslation());

    m = SampleFrame();
    m.NormalizeAxesUnchecked(lengths);
    ExpectNear({2.0f, 0.5f, 3.0f}, lengths, 1e-6f);
    ExpectNear(qCVec3::One, m.GetAxisLengths(), 1e-6f);
    // A zero row stays zero with length 0; the other rows are normalised.
    m = SampleFrame();
    // The unchecked form has to avoid dividing by the zero length, since otherwise the row would
    // fill with NaN.
    m.SetRow(1, qCVec3(0.0f, 0.0f, 0.0f));
    m.NormalizeAxesUnchecked(lengths);
    ExpectNear({2.0f, 0.0f, 3.0f}, lengths, 1e-6f);
    EXPECT_EQ(m.GetRow(1), qCVec3(0.0f, 0.0f, 0.0f));
    ExpectNear({1.0f, 0.0f, 1.0f}, m.GetAxisLengths(), 1e-6f);

    m = SampleFrame();
    EXPECT_NEAR(m.NormalizeRows(), 3.0f, 1e-6f);
    ExpectNear(qCVec3::One, m.GetAxisLengths(), 1e-6f);

    // An axis whose squared length is exactly 3e-6 is too short: nothing changes.
    m = SampleFrame();
    const qCVec3 shortAxis(0.001f, 0.00141421356f, 0.0f);
    // 0.001 squared is 1e-6 and the second component squared is 2e-6. The assertion makes sure
    // that the f32 sum lands exactly on the limit, as the case would prove nothing if it rounded
    // above it.
    ASSERT_EQ(shortAxis.GetSquaredNorm(), 3e-6f);
    m.SetRow(1, shortAxis);
    const qCMatrix4 before = m;
    // Marker values show that a refusal leaves the output lengths untouched too. All three axes
    // are judged before anything is written, so the good rows are not normalised either.
    lengths = qCVec3(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(m.NormalizeAxes(lengths));
    EXPECT_FALSE(m.NormalizeAxes2());
    EXPECT_EQ(m, before);
    EXPECT_EQ(lengths, qCVec3(7.0f, 7.0f, 7.0f));

    qCVec3 inv;
    SampleFrame().GetInverseSquaredAxisLengths(inv);
    // With lengths 2, 0.5 and 3 the results are 1/4, 1/0.25 = 4 and 1/9.
    ExpectNear({0.25f, 4.0f, 1.0f / 9.0f}, inv, 1e-5f);
}

TEST(MatrixTest, Predicates)
{
    qCMatrix4 m;
    m.SetRotationScale(qCQuaternion(), {2.0f, 3.0f, 4.0f});
    EXPECT_TRUE(m.IsRotationDiagonal());
    // Orthogonal here means perpendicular axes. They need not have unit length, as the scales 2, 3
    // and 4 show.
    EXPECT_TRUE(m.IsOrthogonal());
    // Negative zero compares equal to 0, so it still counts as diagonal, while 1e-30 does not: the
    // test has no tolerance.
    m.m_af[2][1] = -0.0f; // still exactly 0
    EXPECT_TRUE(m.IsRotationDiagonal());
    m.m_af[2][1] = 1e-30f;
    EXPECT_FALSE(m.IsRotationDiagonal());

    EXPECT_TRUE(SampleFrame().IsOrthogonal());
    EXPECT_FALSE(kGeneral.IsOrthogonal());

    m = qCMatrix4();
    m.m_af[1][3] = NAN; // the fourth column is not examined
    EXPECT_TRUE(m.IsFinite());
    // This element is part of the translation, which is examined, unlike the fourth column.
    m.m_af[3][2] = INFINITY;
    EXPECT_FALSE(m.IsFinite());
}

TEST(MatrixTest, AxesFromOneDirection)
{
    qCMatrix4 m = Translation({1.0f, 2.0f, 3.0f});
    m.SetAxesFromY(qCVec3::UnitY, qCVec3::UnitZ);
    EXPECT_EQ(m, Translation({1.0f, 2.0f, 3.0f}));

    // A hint along y falls back to the X axis.
    m.SetAxesFromY(qCVec3::UnitY, {0.0f, 3.0f, 0.0f});
    // The hint (0, 3, 0) has no part perpendicular to y and so cannot define a second axis by
    // itself.
    EXPECT_EQ(m.GetRow(0), qCVec3::UnitX);

    // Divided by its own length, because the given direction is stored as row 1 unchanged and the
    // unit-length check below depends on it.
    const qCVec3 y = qCVec3(0.2f, 0.9f, -0.3f) / qCVec3(0.2f, 0.9f, -0.3f).GetNorm();
    m.SetAxesFromY(y, {1.0f, 0.5f, 0.0f});
    EXPECT_EQ(m.GetRow(1), y);
    EXPECT_TRUE(m.IsOrthogonal());
    ExpectNear(qCVec3::One, m.GetAxisLengths(), 1e-6f);
    EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-5f); // right-handed

    // Row 1 is doubled to show that it is neither turned nor rescaled. Only the other two axes are
    // rebuilt around it.
    m.SetRow(1, y * 2.0f);
    m.OrthonormalizeAroundY({1.0f, 0.5f, 0.0f});
    EXPECT_EQ(m.GetRow(1), y * 2.0f);
    EXPECT_TRUE(m.IsOrthogonal());

    m = qCMatrix4();
    m.SetAxesFromX({0.0f, 0.0f, -1.0f});
    ExpectNear({0.0f, 0.0f, -1.0f}, m.GetRow(0));
    ExpectNear(qCVec3::UnitY, m.GetRow(1));
    // With X pointing to -Z and Y kept up, the third axis is X cross Y = (1, 0, 0), which keeps
    // the frame right-handed.
    ExpectNear(qCVec3::UnitX, m.GetRow(2));
}

TEST(MatrixTest, LocalMoves)
{
    const qCMatrix4 frame = SampleFrame();
    const qCVec3 v(1.0f, -2.0f, 0.5f);
    qCMatrix4 m = frame;
    m.TranslateLocal(v);
    // The step is measured along the frame's own scaled axes, so the new origin is where the frame
    // maps the point v.
    ExpectNear(frame.TransformPoint(v), m.GetTranslation());
    // The frame's axes did not change during the first move, so the same v brings the origin back.
    m.TranslateLocalInverse(v);
    ExpectNear(frame.GetTranslation(), m.GetTranslation());

    // Starts from a matrix with other contents, so a row or corner element left over from it would
    // be noticed.
    qCMatrix4 moved = kGeneral;
    moved.SetTranslatedInLocalFrame(frame, v);
    ExpectNear(frame.TransformPoint(v), moved.GetTranslation());
    EXPECT_EQ(moved.GetRow(2), frame.GetRow(2));
    EXPECT_EQ(moved.m_af[3][3], 1.0f);
}

TEST(MatrixTest, RotateEulerAppliesAfterTheCurrentRotation)
{
    const qCMatrix4 frame = SampleFrame();
    const qCVec3 angles(0.5f, -0.2f, 1.0f);
    qCMatrix4 m = frame;
    m.RotateEuler(angles);
    qCMatrix4 r, expected;
    r.SetRotationEuler(angles);
    expected.SetProduct(r, frame);
    // Only the axes are compared with the product. The full product would turn the translation as
    // well, whereas RotateEuler leaves the origin in place.
    for (u32 i = 0; i < 3; ++i)
        ExpectNear(expected.GetRow(i), m.GetRow(i), 1e-6f);
    EXPECT_EQ(m.GetTranslation(), frame.GetTranslation());
}

TEST(MatrixTest, RotateAroundPivot)
{
    qCMatrix4 m = Translation({2.0f, 0.0f, 0.0f});
    m.RotateAroundPivot({1.0f, 0.0f, 0.0f}, qCVec3::UnitY, kHalfPi);
    // The origin lies one unit from the pivot along X. A quarter turn about Y takes that offset to
    // (0, 0, -1), and adding the pivot (1, 0, 0) gives (1, 0, -1).
    ExpectNear({1.0f, 0.0f, -1.0f}, m.GetTranslation(), 1e-6f);
    ExpectNear({0.0f, 0.0f, -1.0f}, m.GetRow(0), 1e-6f);
    ExpectNear(qCVec3::UnitY, m.GetRow(1), 1e-6f);
    ExpectNear(qCVec3::UnitX, m.GetRow(2), 1e-6f);
}

TEST(MatrixTest, Interpolate)
{
    const qCMatrix4 a = SampleFrame();
    qCMatrix4 b;
    b.SetRotationScale(qCQuaternion(0.0f, 0.6f, 0.0f, 0.8f), {5.0f, 5.0f, 5.0f});
    b.SetTranslation({-2.0f, 1.0f, 0.0f});
    qCMatrix4 m;
    m.Interpolate(a, b, 0.0f);
    // The ends must return the inputs exactly, scale included, although values in between come out
    // with unit axes.
    EXPECT_EQ(m, a);
    m.Interpolate(a, b, 1.0f);
    EXPECT_EQ(m, b);

    // Scaled axes come out unit; rotation halfway, translation halfway.
    qCMatrix4 from = Translation({0.0f, 0.0f, 0.0f});
    // The scales 3 and 2 differ from 1 on purpose: neither one nor their mean may show in the
    // result.
    from.SetRotationScale(qCQuaternion(), {3.0f, 3.0f, 3.0f});
    qCMatrix4 to;
    qCQuaternion turn;
    turn.SetFromEuler({0.0f, kHalfPi, 0.0f});
    to.SetRotationScale(turn, {2.0f, 2.0f, 2.0f});
    to.SetTranslation({2.0f, 4.0f, 6.0f});
    m.Interpolate(from, to, 0.5f);
    qCMatrix4 expected;
    // Half of a quarter turn about Y, together with the middle of (0, 0, 0) and (2, 4, 6).
    expected.SetRotationEuler({0.0f, kHalfPi * 0.5f, 0.0f});
    expected.SetTranslation({1.0f, 2.0f, 3.0f});
    ExpectNear(expected, m, 1e-6f);
}

TEST(MatrixTest, TransformPointsMatchesTheSinglePointForm)
{
    const qCMatrix4 m = kGeneral;
    qCVec3 in[11], out[11];
    for (u32 i = 0; i < 11; ++i)
        in[i] = qCVec3(0.37f * i - 1.0f, 2.5f - 0.61f * i, 0.013f * i * i);
    // Each count from 0 to 11 is tried, so a version that works in blocks is also checked on every
    // remainder these counts leave, and on an empty array.
    for (u32 n = 0; n <= 11; ++n)
    {
        // The marker lets the second inner loop prove that nothing past the first n outputs was
        // written.
        for (qCVec3& o : out)
            o = qCVec3(-9.0f, -9.0f, -9.0f);
        m.TransformPoints(in, out, n);
        for (u32 i = 0; i < n; ++i)
            ExpectBitEqual(m.TransformPoint(in[i]), out[i]);
        for (u32 i = n; i < 11; ++i)
            EXPECT_EQ(out[i], qCVec3(-9.0f, -9.0f, -9.0f)) << "wrote past " << n;
    }
    // In place.
    qCVec3 copy[11];
    for (u32 i = 0; i < 11; ++i)
        copy[i] = in[i];
    // With source and target the same, points not yet transformed must not be overwritten by a
    // block that was stored early.
    m.TransformPoints(copy, copy, 11);
    for (u32 i = 0; i < 11; ++i)
        ExpectBitEqual(m.TransformPoint(in[i]), copy[i]);

    const qCVec3 p(1.0f, 2.0f, 3.0f);
    // A direction is turned and scaled but not moved, so it equals the transformed point less the
    // translation.
    ExpectNear(SampleFrame().TransformPoint(p) - SampleFrame().GetTranslation(), SampleFrame().TransformDirection(p));
}

TEST(MatrixTest, IntoAndOutOfAFrame)
{
    const qCMatrix4 scaled = SampleFrame();
    const qCVec3 p(0.7f, -3.0f, 2.0f);
    // The way back works for perpendicular axes of any usable length. Here they are 2, 0.5 and 3,
    // so a plain projection onto the axes would not return p.
    ExpectNear(p, scaled.WorldToLocalScaled(scaled.TransformPoint(p)));
    qCVec3 many[2] = {scaled.TransformPoint(p), scaled.TransformPoint(-p)}, local[2];
    scaled.WorldToLocalScaledArray(many, local, 2);
    ExpectNear(-p, local[1]);

    qCVec3 v;
    scaled.WorldVectorToLocalScaled(v, scaled.TransformDirection(p));
    ExpectNear(p, v);
    qCVec3 two[2] = {scaled.TransformDirection(p), scaled.TransformDirection(-p)}, back[2];
    scaled.RotateToLocalScaled(back, two);
    ExpectNear(p, back[0]);
    ExpectNear(-p, back[1]);

    qCMatrix4 unit = scaled;
    // The forms without Scaled in their name are used on unit axes here. On scaled axes a
    // projection alone would leave the squared lengths in the result.
    unit.NormalizeAxes2();
    unit.WorldToLocal(v, unit.TransformPoint(p));
    ExpectNear(p, v);
    qCVec3 corners[8], world[8], cornersBack[8];
    for (u32 i = 0; i < 8; ++i)
    {
        // The bits of i pick the signs, bit 2 for x, bit 1 for y and bit 0 for z. For example, i =
        // 5 gives (1, -2, 3).
        corners[i] = qCVec3((i & 4) ? 1.0f : -1.0f, (i & 2) ? 2.0f : -2.0f, (i & 1) ? 3.0f : -3.0f);
        world[i] = unit.TransformPoint(corners[i]);
    }
    // This overload takes whole arrays of eight, so the size is fixed by the type and not passed.
    unit.WorldToLocal(cornersBack, world);
    for (u32 i = 0; i < 8; ++i)
        ExpectNear(corners[i], cornersBack[i]);

    qCVec3 dirs[2] = {p, qCVec3::UnitZ}, worldDirs[2], localDirs[2];
    unit.RotateToWorld(worldDirs, dirs);
    ExpectNear(unit.TransformDirection(p), worldDirs[0]);
    unit.RotateToLocal(localDirs, worldDirs);
    ExpectNear(p, localDirs[0]);
    ExpectNear(qCVec3::UnitZ, localDirs[1]);
}

TEST(MatrixTest, Projections)
{
    // Orthographic: the (left, top, near) corner to (-1, 1, -1), (right, bottom, far) to (1, -1, 1).
    qCMatrix4 ortho;
    // The arguments run left, top, right, bottom, near, far. The view looks along -z, so the near
    // distance 0.5 is the plane z = -0.5.
    ortho.SetOrthographic(-4.0f, 3.0f, 12.0f, -1.0f, 0.5f, 100.0f);
    ExpectNear({-1.0f, 1.0f, -1.0f}, ortho.TransformPoint({-4.0f, 3.0f, -0.5f}));
    ExpectNear({1.0f, -1.0f, 1.0f}, ortho.TransformPoint({12.0f, -1.0f, -100.0f}));

    // Perspective: near plane to depth -1, far plane to +1, the frustum edge to x = 1.
    qCMatrix4 persp;
    persp.SetPerspective(kHalfPi, 2.0f, 1.0f, 50.0f);
    // The angle is the vertical one: 1 / tan(pi / 4) is 1, and dividing by the aspect 2 gives 0.5.
    EXPECT_NEAR(persp.m_af[0][0], 0.5f, 1e-7f);
    // This element puts -z into w, and the 0 in the corner keeps any constant out of it. That is
    // what makes the projection divide by distance.
    EXPECT_EQ(persp.m_af[2][3], -1.0f);
    EXPECT_EQ(persp.m_af[3][3], 0.0f);
    const qCVec3 in[3] = {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -50.0f}, {20.0f, 0.0f, -10.0f}};
    qCVec3 out[3];
    persp.TransformPointsProjective(in, out, 3);
    EXPECT_NEAR(out[0].m_fZ, -1.0f, 1e-6f);
    EXPECT_NEAR(out[1].m_fZ, 1.0f, 1e-6f);
    // At z = -10, x is 20 * 0.5 = 10 and w is 10, so the quotient is 1, the right edge of the
    // view.
    EXPECT_NEAR(out[2].m_fX, 1.0f, 1e-6f);

    // Directions leave out m33: w = -z here.
    qCVec3 d;
    persp.TransformDirectionProjective(d, {20.0f, 0.0f, -10.0f});
    EXPECT_NEAR(d.m_fX, 1.0f, 1e-6f);
    qCVec3 dirs[1] = {{20.0f, 0.0f, -10.0f}}, outDirs[1];
    persp.TransformDirectionProjective(dirs, outDirs, 1);
    EXPECT_EQ(outDirs[0], d);

    qCMatrix4 half;
    half.SetHalfScaleDepth(4.0f, 6.0f, 3.0f, 1.0f);
    // The first two arguments are halved, 4 to 2 and 6 to 3.
    EXPECT_EQ(half.m_af[0][0], 2.0f);
    EXPECT_EQ(half.m_af[1][1], 3.0f);
    EXPECT_EQ(half.m_af[2][2], 2.0f);
    EXPECT_EQ(half.m_af[3][2], -1.5f);
    EXPECT_EQ(half.m_af[3][3], 1.0f);
}

TEST(MatrixTest, OrientationsInAFrame)
{
    qCQuaternion r, q;
    r.SetFromEuler({0.2f, 1.0f, -0.4f});
    q.SetFromEuler({-0.6f, 0.3f, 0.9f});
    qCMatrix4 frame;
    frame.SetRotationFromQuaternion(r);
    frame.SetTranslation({5.0f, 6.0f, 7.0f});

    qCQuaternion world, expected;
    frame.QuaternionToWorld(world, q);
    // The quaternion product applies its first operand first, the opposite of the matrix
    // SetProduct.
    expected.SetProduct(q, r); // q inside the frame, then the frame
    // q and -q stand for the same rotation, so the dot product may come out as 1 or -1, and only
    // its size is compared.
    EXPECT_NEAR(std::fabs(world.Dot(expected)), 1.0f, 1e-5f);

    qCQuaternion local;
    // The call returns a reference to its output argument, which lets it be used inside a larger
    // expression.
    EXPECT_EQ(&frame.QuaternionToLocal(local, world), &local);
    EXPECT_NEAR(std::fabs(local.Dot(q)), 1.0f, 1e-5f);

    // With scaled axes: out through QuaternionToWorld (which keeps the scale) and back.
    qCMatrix4 scaled;
    scaled.SetRotationScale(r, {2.0f, 3.0f, 0.5f});
    scaled.QuaternionToWorld(world, q);
    // The world rotation still carries the frame's scale, so the way back must be the scaled form
    // to return q.
    scaled.QuaternionToLocalScaled(local, world);
    EXPECT_NEAR(std::fabs(local.Dot(q)), 1.0f, 1e-5f);
}

TEST(MatrixTest, TextForms)
{
    qCTString<qChar> s;
    qCMatrix4().ToText(s);
    EXPECT_STREQ(s.CStr(), "[[1|0|0]|[0|1|0]|[0|0|1]|[0|0|0]]");

    // The fourth float of a row never shows.
    qCMatrix4 m = Translation({5.0f, 6.0f, 7.0f});
    // 42 sits in the fourth float of row 0 and must be missing from the text, while 2.5 in row 1
    // must appear.
    m.m_af[0][3] = 42.0f;
    m.m_af[1][0] = 2.5f;
    s.Clear();
    FormatText(s, "m={0};", m);
    EXPECT_STREQ(s.CStr(), "m=[[1|0|0]|[2.5|1|0]|[0|0|1]|[5|6|7]];");

    // A quaternion writes its Euler angles in radians.
    qCQuaternion q;
    q.SetFromEuler({0.5f, 0.0f, 0.0f});
    qCVec3 angles;
    q.GetEuler(angles);
    qCTString<qChar> expected;
    // The expected text is built from the angles read back from the quaternion, not from the 0.5
    // put in. Rounding in the conversion then appears on both sides.
    angles.ToText(expected);
    s.Clear();
    FormatText(s, "{0}", q);
    EXPECT_STREQ(s.CStr(), expected.CStr());
    // The identity's pitch is asin(-2 (0 - 0)) = -0.
    s.Clear();
    qCQuaternion().ToText(s);
    EXPECT_STREQ(s.CStr(), "[0|-0|0]");

    qCTString<qCharW> w;
    FormatTextW(w, u"{0}", m);
    // The string is compared by its stored length and not just up to a terminator, so a wrong
    // length fails too.
    EXPECT_EQ(std::u16string(w.CStr(), w.GetLength()), u"[[1|0|0]|[2.5|1|0]|[0|0|1]|[5|6|7]]");
    w.Clear();
    qCQuaternion().ToText(w);
    EXPECT_EQ(std::u16string(w.CStr(), w.GetLength()), u"[0|-0|0]");
}

// A bone transform taken apart from a matrix: the fourth row, the row lengths, and the rotation of
// the normalised rows, or none when a row is (nearly) zero.
TEST(BoneTransformTest, SetFromMatrixSplitsRowsIntoRotationScaleAndPosition)
{
    const struct
    {
        qCVec3 m_aRows[3];
        qCVec3 m_vScale;
    } cases[] = {
        {{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, {2, 3, 4}},
        {{{0, 0, 0}, {0, 3, 0}, {0, 0, 4}}, {0, 3, 4}},
    };
    for (const auto& c : cases)
    {
        const qCMatrix4 m(c.m_aRows[0], c.m_aRows[1], c.m_aRows[2], qCVec3(1, 2, 3));
        qSBoneTransform t;
        // A rotation other than the identity is set first, so the identity expected below has to
        // be written by SetFromMatrix, also when the zero row leaves no rotation to extract.
        t.m_qRotation = qCQuaternion(0.5f, 0.5f, 0.5f, 0.5f);
        t.SetFromMatrix(m);
        EXPECT_EQ(t.m_v3Translation, qCVec3(1, 2, 3));
        // The lengths are stored even when one of them is 0: the second case keeps (0, 3, 4) while
        // its rotation falls back to the identity.
        EXPECT_EQ(t.m_v3Scale, c.m_vScale);
        EXPECT_EQ(t.m_qRotation, qCQuaternion(0, 0, 0, 1));
    }
    // A quarter turn about z survives the scale.
    const qCMatrix4 turned(qCVec3(0, 2, 0), qCVec3(-2, 0, 0), qCVec3(0, 0, 2), qCVec3(0, 0, 0));
    qSBoneTransform t;
    t.SetFromMatrix(turned);
    // A quarter turn has the half angle pi / 4, whose sine and cosine are both sqrt(0.5). The
    // absolute value accepts either sign of the quaternion.
    EXPECT_NEAR(std::fabs(t.m_qRotation.m_fZ), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(t.m_qRotation.m_fW), std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(t.m_v3Scale, qCVec3(2, 2, 2));
}
