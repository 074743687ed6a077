// Quantised stored forms from arbitrary bytes: byte 0 picks the form, byte 1 the element count,
// the rest is the stream. Values read back lie within their quantiser's range; packed normals come
// back unit length (or zero); rotations finite.
#include "FuzzSupport.h"

#include "maths/ByteStreamTestSupport.h"
#include "maths/RangeQuantizer.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
bool Within(const qSRangeQuantizer& q, f32 v)
{
    if (q.IsDegenerate())
        return v == q.m_fMin || (std::isnan(v) && std::isnan(q.m_fMin));
    return v >= q.m_fMin && v <= q.m_fMax;
}

template <class TIndex, class TVec>
void ReadFitted(CByteStream& s, u32 count)
{
    constexpr u32 kC = u32(sizeof(TVec) / sizeof(f32));
    // The quantisers as the buffer stores them, read separately to check the values against.
    CByteStream head;
    head.m_aBytes = s.m_aBytes;
    head.Rewind();
    qSTRangeQuantizerN<kC> q;
    const bool headOk = q.Serialize(head);
    if (headOk)
    {
        // The array path gives the codes of one value at a time, whatever the quantiser and values
        // (the stream's bytes read as floats).
        const u32 records = u32(s.m_aBytes.size() / (sizeof(f32) * kC));
        std::vector<f32> values(size_t(records) * kC);
        if (!values.empty())
            std::memcpy(values.data(), s.m_aBytes.data(), values.size() * sizeof(f32));
        std::vector<TIndex> codes(values.size());
        q.QuantizeArray(values.data(), records, codes.data());
        for (size_t i = 0; i < values.size(); ++i)
            Q_FUZZ_CHECK(codes[i] == TIndex(q.m_a[i % kC].Quantize(values[i])));
    }
    qCTVector<TVec> v;
    v.Resize(count);
    for (TVec& e : v)
        e = TVec();
    if (!SerializeFittedBuffer<TIndex>(s, v))
        return;
    Q_FUZZ_CHECK(headOk);
    for (const TVec& e : v)
        for (u32 k = 0; k < kC; ++k)
            Q_FUZZ_CHECK(Within(q.m_a[k], reinterpret_cast<const f32*>(&e)[k]));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    if (size < 2)
        return 0;
    CByteStream s;
    s.m_aBytes.assign(data + 2, data + size);
    s.Rewind();
    const u32 count = data[1];
    switch (data[0] % 8)
    {
    case 0: ReadFitted<u8, qCVec2>(s, count); break;
    case 1: ReadFitted<u16, qCVec2>(s, count); break;
    case 2: ReadFitted<u32, qCVec2>(s, count); break;
    case 3: ReadFitted<u8, qCVec3>(s, count); break;
    case 4: ReadFitted<u16, qCVec3>(s, count); break;
    case 5: ReadFitted<u32, qCVec3>(s, count); break;
    case 6:
    {
        qSNormalAxes axes;
        u16 words[2];
        if (!axes.Serialize(s) || !s.SerializeData(words, 4, nullptr))
            break;
        const qCVec3 n = DecodeNormal(words, axes);
        Q_FUZZ_CHECK(std::fabs(n.GetNorm() - 1.0f) < 1e-5f || n.GetNorm() == 0.0f);
        break;
    }
    default:
    {
        u16 words[4];
        if (!s.SerializeData(words, 8, nullptr))
            break;
        const qCQuaternion q = DecodeRotation(words);
        Q_FUZZ_CHECK(std::isfinite(q.m_fX) && std::isfinite(q.m_fY) && std::isfinite(q.m_fZ) && std::isfinite(q.m_fW));
        u16 again[4];
        EncodeRotation(q, again);
        break;
    }
    }
    return 0;
}
