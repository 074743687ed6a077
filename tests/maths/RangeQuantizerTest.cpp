// The range quantiser, its buffer forms, packed normals and rotations.
#include "kernel/system/LogTestSupport.h"
#include "maths/ByteStreamTestSupport.h"
#include "maths/RangeQuantizer.h"
#include "maths/Scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
qSRangeQuantizer Make(f32 minimum, f32 maximum, u32 maxIndex)
{
    qSRangeQuantizer q;
    q.Set(minimum, maximum, maxIndex);
    return q;
}

template <class TIndex, class TVec>
std::vector<u8> SaveFitted(qCTVector<TVec>& v)
{
    CByteStream s;
    EXPECT_TRUE(SerializeFittedBuffer<TIndex>(s, v));
    return s.m_aBytes;
}
} // namespace

TEST(RangeQuantizer, QuantizesEndsRoundsAndRefusesDegenerateRanges)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    const qSRangeQuantizer q = Make(-2.0f, 2.0f, 4);
    struct Case
    {
        f32 x;
        u32 index;
    } cases[] = {{-2.0f, 0}, {-3.0f, 0}, {2.0f, 4}, {9.0f, 4}, {-1.5f, 1} /* half a step rounds up */,
                 {-1.51f, 0}, {0.0f, 2}, {nan, 0}, {inf, 4}, {-inf, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(q.Quantize(c.x), c.index) << c.x;
    // i x step + min, also past maxIndex (damaged or foreign data reads back as stored).
    const struct
    {
        u32 index;
        f32 value;
    } reads[] = {{0, -2.0f}, {1, -1.0f}, {4, 2.0f}, {5, 3.0f}, {7, 5.0f}};
    for (const auto& r : reads)
        EXPECT_EQ(q.Dequantize(r.index), r.value) << r.index;
    EXPECT_EQ(q.Error(-1.4f), std::fabs(-1.4f + 1.0f));
    EXPECT_EQ(q.LevelCount(), 5u);
    EXPECT_EQ(q.HalfStep(5), 0.5f);
    EXPECT_EQ(q.LevelsFor(0.5f), 5u);

    // Step 0 (every index is the minimum): too narrow, not finite, a single level, NaN ends.
    const qSRangeQuantizer flat[] = {Make(1.0f, 1.00000001f, 65534), Make(-inf, inf, 65534), Make(0.0f, 1.0f, 0),
                                     Make(nan, 1.0f, 10)};
    for (const qSRangeQuantizer& d : flat)
    {
        EXPECT_EQ(d.m_fStep, 0.0f);
        EXPECT_EQ(d.m_fInvStep, 0.0f);
        EXPECT_LE(d.Quantize(0.5f), d.m_uMaxIndex);
    }
    // Finite ends whose distance overflows still quantise, and read back within the range.
    const qSRangeQuantizer widest = Make(-FLT_MAX, FLT_MAX, 65534);
    EXPECT_EQ(widest.Quantize(0.0f), 32767u);
    EXPECT_EQ(widest.Quantize(widest.Dequantize(32767)), 32767u);
    EXPECT_EQ(widest.Dequantize(65534), FLT_MAX);

    qSRangeQuantizer init;
    EXPECT_EQ(init.Init(qSRange{0.0f, 1.0f}, 256), 255u);
    EXPECT_EQ(init.Init(qSRange{}, 256), 0u);

    // The widest fitted form: indices stay within 32 bits.
    const qSRangeQuantizer wide = Make(0.0f, 1.0f, 4294967294u);
    EXPECT_EQ(wide.Quantize(0.99999994f), 4294967040u);
    EXPECT_EQ(wide.Quantize(1.0f), 4294967294u);
}

// The mesh storage forms' scalar quantiser is the range quantiser under its other name: the 16-bit
// normal component quantiser's figures.
TEST(RangeQuantizer, TheMeshStorageQuantizerIsTheRangeQuantizer)
{
    qSQuantizer q;
    EXPECT_EQ(q.Set(-1.0f, 1.0f, 65534), 65534u);
    EXPECT_EQ(q.m_fStep, 2.0f / 65534.0f);
    EXPECT_EQ(q.m_fInvStep, 32767.0f);
    EXPECT_EQ(q.Quantize(0.0f), 32767u);
    EXPECT_EQ(q.Quantize(1.0f), 65534u);
    const qSRangeQuantizer& same = q;
    EXPECT_EQ(&same, &q);
}

TEST(RangeQuantizer, FittedBuffersStoreTheirQuantisersAndRoundTrip)
{
    qCTVector<qCVec3> v;
    v.Append(qCVec3(-1.0f, 0.0f, 5.0f));
    v.Append(qCVec3(1.0f, 0.25f, 5.0f));
    v.Append(qCVec3(0.0f, 0.5f, 5.0f));

    // Version, three quantisers of 13 bytes each (version, min, max, maxIndex), then the indices.
    const std::vector<u8> bytes = SaveFitted<u16>(v);
    ASSERT_EQ(bytes.size(), 1u + 3 * 13 + 3 * 3 * 2);
    u32 maxIndex;
    std::memcpy(&maxIndex, &bytes[1 + 9], 4);
    EXPECT_EQ(maxIndex, 65534u);
    const u8* at = &bytes[40];
    EXPECT_EQ(at[0] | (at[1] << 8), 0);          // x = -1
    EXPECT_EQ(at[6] | (at[7] << 8), 65534);      // x = 1
    EXPECT_EQ(at[12] | (at[13] << 8), 32767);    // x = 0
    EXPECT_EQ(at[8] | (at[9] << 8), 32767);      // y = 0.25 halfway
    EXPECT_EQ(SaveFitted<u8>(v).size(), 1u + 39 + 9);
    EXPECT_EQ(SaveFitted<u32>(v).size(), 1u + 39 + 36);

    // Reading fills the elements the caller sized; the constant z reads back exactly.
    CByteStream s;
    s.m_aBytes = bytes;
    s.Rewind();
    qCTVector<qCVec3> back;
    back.Resize(3);
    ASSERT_TRUE(SerializeFittedBuffer<u16>(s, back));
    for (u32 i = 0; i < 3; ++i)
        for (u32 k = 0; k < 3; ++k)
            EXPECT_NEAR(back[i][k], v[i][k], 1.0f / 65534.0f) << i << k;
    EXPECT_EQ(back[1].m_fZ, 5.0f);

    // An empty vector: empty ranges and an empty chunk.
    qCTVector<qCVec2> none;
    const std::vector<u8> empty = SaveFitted<u8>(none);
    ASSERT_EQ(empty.size(), 1u + 2 * 13);
    f32 minimum;
    std::memcpy(&minimum, &empty[2], 4);
    EXPECT_EQ(minimum, FLT_MAX);

    // A short chunk fails and leaves the elements as they were.
    CLogCapture log;
    CByteStream cut;
    cut.m_aBytes.assign(bytes.begin(), bytes.end() - 1);
    cut.Rewind();
    qCTVector<qCVec3> kept;
    kept.Resize(3);
    for (qCVec3& k : kept)
        k = qCVec3(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(SerializeFittedBuffer<u16>(cut, kept));
    EXPECT_EQ(kept[2].m_fY, 7.0f);

    // Values a 16-bit index cannot carry back are refused when saving.
    qCTVector<qCVec2> huge;
    huge.Append(qCVec2(0.0f, 0.0f));
    huge.Append(qCVec2(std::numeric_limits<f32>::infinity(), 0.0f));
    CByteStream refused;
    EXPECT_FALSE(SerializeFittedBuffer<u16>(refused, huge, "layer 'uv'"));
    EXPECT_TRUE(log.Contains("layer 'uv': its values cannot be stored quantised"));
}

TEST(RangeQuantizer, NormalsPackIntoTwoWords)
{
    const qSNormalAxes xy{0, 1, 2};
    u16 w[2];
    EncodeNormal(qCVec3(0, 0, 1), xy, w);
    EXPECT_EQ(w[0], 32767u);
    EXPECT_EQ(w[1], 16383u);
    const qCVec3 up = DecodeNormal(w, xy);
    EXPECT_EQ(up.m_fX, 0.0f);
    EXPECT_EQ(up.m_fY, 0.0f);
    EXPECT_EQ(up.m_fZ, 1.0f);
    EncodeNormal(qCVec3(0, 0, -3), xy, w);
    EXPECT_EQ(w[1], 16383u | 0x8000u);
    EXPECT_EQ(DecodeNormal(w, xy).m_fZ, -1.0f);

    struct Case
    {
        f32 m[3];
        u32 a, b, c;
    } cases[] = {{{1, 2, 3}, 0, 1, 2}, {{3, 2, 1}, 2, 1, 0}, {{2, 1, 3}, 1, 0, 2}, {{1, 1, 1}, 0, 1, 2}};
    for (const Case& c : cases)
    {
        const qSNormalAxes axes = qSNormalAxes::Choose(c.m);
        EXPECT_EQ(axes.m_uA, c.a);
        EXPECT_EQ(axes.m_uB, c.b);
        EXPECT_EQ(axes.m_uC, c.c);
    }
}

TEST(RangeQuantizer, RotationsPackIntoFourWords)
{
    // A negative w turns by more than pi: the top angle index, read back as pi.
    const f32 h = 0.5f * 3.6f;
    u16 w[4];
    EncodeRotation(qCQuaternion(0.0f, std::sin(h), 0.0f, std::cos(h)), w);
    EXPECT_EQ(w[3], 65534u);
    const qCQuaternion back = DecodeRotation(w);
    EXPECT_NEAR(back.m_fW, 0.0f, 1e-6f);
    EXPECT_NEAR(back.m_fY, 1.0f, 1e-6f);

    const f32 q = 0.5f * 1.0f;
    EncodeRotation(qCQuaternion(std::sin(q), 0.0f, 0.0f, std::cos(q)), w);
    const qCQuaternion turn = DecodeRotation(w);
    EXPECT_NEAR(turn.m_fX, std::sin(q), 1e-4f);
    EXPECT_NEAR(turn.m_fW, std::cos(q), 1e-4f);

    // Near the identity: axis (0, 0, 1), angle 0.
    EncodeRotation(qCQuaternion(1e-4f, 0.0f, 0.0f, 1.0f), w);
    EXPECT_EQ(w[0], 32767u);
    EXPECT_EQ(w[2], 65534u);
    EXPECT_EQ(w[3], 32767u);
    const qCQuaternion id = DecodeRotation(w);
    EXPECT_EQ(id.m_fW, 1.0f);
    EXPECT_EQ(id.m_fZ, 0.0f);
}

TEST(RangeQuantizer, CodesInEachWidthAndPerAxis)
{
    qSRangeQuantizer3 q;
    qSRange3 ranges;
    ranges.m_a[0].Set(0.0f, 10.0f);
    ranges.m_a[1].Set(2.0f, 2.0f);
    ranges.m_a[2].Set(-1.0f, 1.0f);
    q.SetRange(ranges, 256);
    const qSRangeQuantizer& x = q.m_a[0];
    EXPECT_EQ(x.m_uMaxIndex, 255u);
    EXPECT_EQ(x.m_fInvStep, 25.5f);
    struct SCase
    {
        f32 value;
        u32 code;
    } const kCases[] = {{5.0f, 128}, {10.0f, 255}, {12.0f, 255}, {0.0f, 0}, {-1.0f, 0}};
    for (const SCase& c : kCases)
    {
        u8 b = 0;
        u16 w = 0;
        u32 d = 0;
        x.Quantize8(c.value, b);
        EXPECT_EQ(x.Quantize16(c.value, w), c.code) << c.value;
        x.Quantize32(c.value, d);
        EXPECT_EQ(b, c.code) << c.value;
        EXPECT_EQ(w, c.code) << c.value;
        EXPECT_EQ(d, c.code) << c.value;
    }
    f32 back = 0.0f;
    x.Dequantize16(128, back);
    EXPECT_NEAR(back, 5.0196f, 1e-4f);
    // A flat axis: min gives 0, anything above the max code, every code min.
    const qSRangeQuantizer& flat = q.m_a[1];
    EXPECT_EQ(flat.m_fStep, 0.0f);
    EXPECT_EQ(flat.Quantize(2.0f), 0u);
    EXPECT_EQ(flat.Quantize(2.5f), 255u);
    flat.Dequantize16(200, back);
    EXPECT_EQ(back, 2.0f);

    u8 codes[3] = {};
    q.Quantize8(qCVec3(5.0f, 3.0f, 0.0f), codes);
    EXPECT_EQ(codes[0], 128);
    EXPECT_EQ(codes[1], 255);
    EXPECT_EQ(codes[2], 128);
    qCVec3 out;
    q.Dequantize8(codes, out);
    EXPECT_NEAR(out.m_fX, 5.0196f, 1e-4f);
    EXPECT_EQ(out.m_fY, 2.0f);
    EXPECT_NEAR(out.m_fZ, 0.0039f, 1e-4f);
}


// The branch-free array path must give exactly the codes of Quantize, whatever the range or value.
TEST(RangeQuantizer, ArrayCodesMatchSingleCodes)
{
    const f32 inf = std::numeric_limits<f32>::infinity();
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 values[] = {-inf, -FLT_MAX, -100.0f, -2.0f, -1.0f, -0.5f, -0.0f, 0.0f, 1e-8f, 0.25f,
                          0.3333f, 0.5f, 0.99999f, 1.0f, 2.0f, 100.0f, FLT_MAX, inf, nan};
    struct SAxis
    {
        f32 m_fMin, m_fMax;
        u32 m_uMaxIndex;
    };
    const SAxis axes[] = {
        {-1.0f, 1.0f, 65534},      {0.0f, 0.5f, 254},       {-2.0f, 100.0f, 4294967294u}, // past 2^24: per element
        {0.25f, 0.25f, 65534},     {1.0f, -1.0f, 65534},    {0.0f, 1e-8f, 65534},         // degenerate
        {-FLT_MAX, FLT_MAX, 65534}, {-inf, 1.0f, 65534},    {0.0f, 1.0f, 0},
        {-1.0f, 1.0f, 1u << 24},
    };
    constexpr u32 kAxes = sizeof(axes) / sizeof(axes[0]);
    constexpr u32 kValues = sizeof(values) / sizeof(values[0]);
    for (u32 a = 0; a < kAxes; ++a)
    {
        // Each axis beside the next one, so that both the selected and the per-element paths see it.
        qSRangeQuantizer3 q;
        for (u32 k = 0; k < 3; ++k)
        {
            const SAxis& axis = axes[(a + (k == 2 ? 0 : k)) % kAxes];
            q.m_a[k].Set(axis.m_fMin, axis.m_fMax, axis.m_uMaxIndex);
        }
        // 53 records: whole blocks and a tail; every value meets every component.
        std::vector<f32> in(53 * 3);
        for (u32 i = 0; i < in.size(); ++i)
            in[i] = values[(i / 3 + i % 3) % kValues];
        std::vector<u32> codes(in.size());
        std::vector<u16> codes16(in.size());
        q.QuantizeArray(in.data(), 53, codes.data());
        q.QuantizeArray(in.data(), 53, codes16.data());
        for (u32 i = 0; i < in.size(); ++i)
        {
            const u32 expected = q.m_a[i % 3].Quantize(in[i]);
            ASSERT_EQ(codes[i], expected) << "quantiser " << a << " value " << in[i] << " at " << i;
            ASSERT_EQ(codes16[i], u16(expected)) << "quantiser " << a << " value " << in[i] << " at " << i;
        }
    }
    // A fine 16-bit grid: every step boundary of a fitted range.
    qSRangeQuantizer2 q2;
    q2.m_a[0].Set(-3.7f, 12.9f, 65534);
    q2.m_a[1].Set(0.0f, 1.0f, 65534);
    std::vector<f32> grid(2 * 70001);
    for (u32 i = 0; i < grid.size(); ++i)
        grid[i] = i % 2 ? f32(i / 2) / 70000.0f : -3.7f + 16.6f * f32(i / 2) / 70000.0f;
    std::vector<u16> out(grid.size());
    q2.QuantizeArray(grid.data(), 70001, out.data());
    for (u32 i = 0; i < grid.size(); ++i)
        ASSERT_EQ(out[i], u16(q2.m_a[i % 2].Quantize(grid[i]))) << grid[i];
}
