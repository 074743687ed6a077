#include "render/VertexLayers.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace
{
template <class X>
void FillVertexLayer(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(X::kVersionMajor, X::kVersionMinor);
}

constexpr u32 kQuantisedSteps = 65534;

// The minor version that governs the stored form: the file's when reading, the class's when writing.
u32 StoredMinor(qISerializer& s, u32 typeId, u32 currentMinor)
{
    return s.IsSaving() ? currentMinor : s.GetClassVersion(typeId).m_uMinor;
}

bool IsFlat(f32 minimum, f32 maximum)
{
    return !(maximum - minimum > 1e-7f);
}

// The code of value in [minimum, maximum] (a NaN gets the code of the minimum).
u16 QuantiseComponent(f32 value, f32 minimum, f32 maximum)
{
    if (IsFlat(minimum, maximum) || !(value > minimum))
        return 0;
    if (value >= maximum)
        return u16(kQuantisedSteps);
    const f32 code = (value - minimum) * f32(kQuantisedSteps) / (maximum - minimum) + 0.5f;
    return code < f32(kQuantisedSteps) ? u16(code) : u16(kQuantisedSteps); // an infinite range overflows
}

// A flat range (not above 1e-7) decodes every code to the minimum; otherwise the end codes give the
// range's ends exactly and the others stay inside it.
f32 DecodeComponent(u32 code, f32 minimum, f32 maximum)
{
    if (IsFlat(minimum, maximum) || code == 0)
        return minimum;
    if (code >= kQuantisedSteps)
        return maximum;
    const f32 v = f32(code) * (maximum - minimum) / f32(kQuantisedSteps) + minimum;
    return v <= minimum ? minimum : (v >= maximum ? maximum : v);
}

// A stored element count whose data the rest of the input cannot hold is refused before anything
// is allocated for it.
bool CheckStoredCount(qISerializer& s, u64 bytes, const char* what)
{
    if (bytes <= 0xFFFFFFFFull && bytes <= s.GetBytesRemaining())
        return true;
    s.ReportError("vertex layer: %s of %llu bytes is more than the input holds", what,
                  static_cast<unsigned long long>(bytes));
    return false;
}
} // namespace

namespace qVertexLayerDetail
{
template <class T>
bool SerializeLegacy(qISerializer& s, qCTVector<T>& elements)
{
    return SerializeVectorWith(s, elements, [](qISerializer& ser, T& v, const char*) { return v.Serialize(ser); });
}

template <class T>
bool SerializeRaw(qISerializer& s, qCTVector<T>& elements)
{
    s.Comment("typeof(qCTVector<t_Object>)");
    u32 count = elements.GetCount();
    if (!s.SerializeUInt(count, nullptr))
        return false;
    const u64 size = u64(count) * sizeof(T);
    if (!s.IsSaving() && !CheckStoredCount(s, size, "an element block"))
        return false;
    qCTVector<u8> bytes;
    if (s.IsSaving())
        bytes.Assign(reinterpret_cast<const u8*>(elements.GetData()), u32(size));
    if (!s.SerializeDataBlock(bytes, u32(size), "Bytes"))
        return false;
    if (!s.IsSaving())
    {
        elements.Resize(count);
        if (size)
            std::memcpy(static_cast<void*>(elements.GetData()), bytes.GetData(), size);
    }
    return true;
}

template <class T>
bool SerializeQuantised(qISerializer& s, qCTVector<T>& elements, const qCTString<qChar>& name)
{
    constexpr u32 kC = kComponents<T>;
    u32 count = elements.GetCount();
    if (!s.SerializeUInt(count, nullptr))
        return false;
    const u64 size = u64(count) * kC * 2;
    if (!s.IsSaving())
    {
        if (!CheckStoredCount(s, size, "a quantised block"))
            return false;
        elements.Resize(count);
    }
    u8 zero = 0;
    if (!s.SerializeUChar(zero, nullptr))
        return false;
    f32 minimum[kC];
    f32 maximum[kC];
    for (u32 k = 0; k < kC; ++k)
    {
        minimum[k] = FLT_MAX;
        maximum[k] = -FLT_MAX;
        if (s.IsSaving())
            for (const T& element : elements)
            {
                const f32 v = reinterpret_cast<const f32*>(&element)[k];
                minimum[k] = v < minimum[k] ? v : minimum[k];
                maximum[k] = v > maximum[k] ? v : maximum[k];
            }
        // A flat range is written as the reader sees it: every value is the minimum.
        if (s.IsSaving() && IsFlat(minimum[k], maximum[k]))
            maximum[k] = minimum[k];
        u8 rangeZero = 0;
        u32 steps = kQuantisedSteps;
        if (!s.SerializeUChar(rangeZero, nullptr) || !s.SerializeFloat(minimum[k], nullptr) ||
            !s.SerializeFloat(maximum[k], nullptr) || !s.SerializeUInt(steps, nullptr))
            return false;
    }
    qCTVector<u8> bytes;
    if (s.IsSaving())
    {
        bytes.Resize(u32(size));
        u8* at = bytes.GetData();
        for (const T& element : elements)
            for (u32 k = 0; k < kC; ++k)
            {
                const u16 code = QuantiseComponent(reinterpret_cast<const f32*>(&element)[k], minimum[k], maximum[k]);
                // Saved layers load back to the same codes; values that floats near the range
                // cannot tell apart (or an infinite range) would not.
                if (QuantiseComponent(DecodeComponent(code, minimum[k], maximum[k]), minimum[k], maximum[k]) != code)
                {
                    s.ReportError("vertex layer '%s': its values cannot be stored quantised (component %u)",
                                  name.CStr(), k);
                    return false;
                }
                at[0] = u8(code);
                at[1] = u8(code >> 8);
                at += 2;
            }
    }
    if (!s.SerializeDataBlock(bytes, u32(size), "Buff"))
        return false;
    if (!s.IsSaving())
    {
        const u8* at = bytes.GetData();
        for (T& element : elements)
            for (u32 k = 0; k < kC; ++k)
            {
                const u32 code = u32(at[0]) | (u32(at[1]) << 8);
                at += 2;
                reinterpret_cast<f32*>(&element)[k] = DecodeComponent(code, minimum[k], maximum[k]);
            }
    }
    return true;
}
} // namespace qVertexLayerDetail

Q_META_CLASS_REGISTER(qCVec2VertexLayer, qIVertexLayer, MetaClassOption_None, &FillVertexLayer<qCVec2VertexLayer>)
Q_META_CLASS_REGISTER(qCVec3VertexLayer, qIVertexLayer, MetaClassOption_None, &FillVertexLayer<qCVec3VertexLayer>)
Q_META_CLASS_REGISTER(qCVec4VertexLayer, qIVertexLayer, MetaClassOption_None, &FillVertexLayer<qCVec4VertexLayer>)
Q_META_CLASS_REGISTER(qCSkinning8VertexLayer, qIVertexLayer, MetaClassOption_None, &FillVertexLayer<qCSkinning8VertexLayer>)
Q_META_CLASS_REGISTER(qCSkinning16VertexLayer, qIVertexLayer, MetaClassOption_None, &FillVertexLayer<qCSkinning16VertexLayer>)

namespace
{
// The shared form of the two layers with a storage mode. Mode maxPlainMode + 1 and above (only the
// three-float layer has one) stores nothing more.
template <class T>
bool SerializeWithStorage(qISerializer& s, qCTVector<T>& elements, u32& storage, u32 typeId, u32 currentMinor,
                          u32 lastQuantisedMode, const qCTString<qChar>& name)
{
    using namespace qVertexLayerDetail;
    const u32 minor = StoredMinor(s, typeId, currentMinor);
    if (minor == 0)
        return SerializeLegacy(s, elements);
    u8 mode = u8(storage);
    if (!s.SerializeUChar(mode, nullptr))
        return false;
    storage = mode;
    if (mode == 0)
        return minor == 1 ? SerializeLegacy(s, elements) : SerializeRaw(s, elements);
    if (mode <= lastQuantisedMode)
        return SerializeQuantised(s, elements, name);
    return true;
}
} // namespace

bool qCVec2VertexLayer::Serialize(qISerializer& s)
{
    return qIVertexLayer::Serialize(s) && SerializeWithStorage(s, m_vData, m_eStorage, kTypeId, kVersionMinor, 0xFF, m_sName);
}

bool qCVec3VertexLayer::Serialize(qISerializer& s)
{
    return qIVertexLayer::Serialize(s) && SerializeWithStorage(s, m_vData, m_eStorage, kTypeId, kVersionMinor, 1, m_sName);
}

bool qCVec4VertexLayer::Serialize(qISerializer& s)
{
    if (!qIVertexLayer::Serialize(s))
        return false;
    if (StoredMinor(s, kTypeId, kVersionMinor) < 2)
        return qVertexLayerDetail::SerializeLegacy(s, m_vData);
    return qVertexLayerDetail::SerializeRaw(s, m_vData);
}

// -------------------------------------------------------------------------------------------------
// Skinning layers

u32 GetSkinningInfluenceClass(const qSSkinningWeights8& w)
{
    const bool othersOff = !(w.m_afWeights[1] > 0.0f) && !(w.m_afWeights[2] > 0.0f) && !(w.m_afWeights[3] > 0.0f);
    const bool otherBonesZero = w.m_auBones[1] == 0 && w.m_auBones[2] == 0 && w.m_auBones[3] == 0;
    if (othersOff && otherBonesZero)
        return w.m_auBones[0] == 0 ? 0u : 1u;
    return 2;
}

u32 GetSkinningInfluenceCount(const qSSkinningWeights8& w)
{
    const u32 influenceClass = GetSkinningInfluenceClass(w);
    if (influenceClass < 2)
        return influenceClass;
    u32 n = 4;
    while (n > 1 && !(w.m_afWeights[n - 1] > 0.0f))
        --n;
    return n;
}

u32 EncodeSkinningWeight(f32 weight)
{
    if (!(weight > 0.0f))
        return 0;
    if (weight >= 1.0f)
        return kQuantisedSteps;
    return u32(weight * f32(kQuantisedSteps) + 0.5f);
}

namespace
{
// The compact influence block; reading consumes it field by field (the vector that follows gives
// the layer its data). An influence count above 4 is refused.
bool SerializeCompactSkin(qISerializer& s, const qCTVector<qSSkinningWeights8>& elements, u32 count,
                          const qCTString<qChar>& name)
{
    u8 layerClass = 0;
    if (s.IsSaving())
        for (const qSSkinningWeights8& w : elements)
            layerClass = u8(std::max<u32>(layerClass, GetSkinningInfluenceClass(w)));
    if (!s.SerializeUChar(layerClass, nullptr))
        return false;
    if (layerClass == 0)
        return true;
    if (!s.IsSaving() && !CheckStoredCount(s, count, "a compact skin block"))
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        qSSkinningWeights8 w{};
        if (s.IsSaving())
            w = elements[i];
        if (layerClass == 1)
        {
            if (!s.SerializeUChar(w.m_auBones[0], "u8BoneIndex0"))
                return false;
            continue;
        }
        u8 n = u8(s.IsSaving() ? GetSkinningInfluenceCount(w) : 0);
        if (!s.SerializeUChar(n, nullptr))
            return false;
        if (n > 4)
        {
            s.ReportError("vertex layer '%s': element %u has %u influences (at most 4)", name.CStr(), i, u32(n));
            return false;
        }
        for (u32 k = 0; k < n; ++k)
            if (!s.SerializeUChar(w.m_auBones[k], "u8BoneIndex"))
                return false;
        for (u32 k = 0; k + 1 < n; ++k)
        {
            u32 code = EncodeSkinningWeight(w.m_afWeights[k]);
            if (!s.SerializeUInt(code, "u16Weight"))
                return false;
        }
    }
    return true;
}
} // namespace

bool qCSkinning8VertexLayer::Serialize(qISerializer& s)
{
    using namespace qVertexLayerDetail;
    if (!qIVertexLayer::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, kTypeId, kVersionMinor);
    if (minor >= 1)
    {
        u8 mode = u8(m_eStorage);
        if (!s.SerializeUChar(mode, nullptr))
            return false;
        m_eStorage = mode;
        if (mode == 0)
        {
            if (!(minor == 1 ? SerializeLegacy(s, m_vData) : SerializeRaw(s, m_vData)))
                return false;
        }
        else
        {
            u32 count = m_vData.GetCount();
            if (!s.SerializeUInt(count, nullptr) || !SerializeCompactSkin(s, m_vData, count, m_sName))
                return false;
        }
    }
    return minor <= 1 ? SerializeLegacy(s, m_vData) : SerializeRaw(s, m_vData);
}

bool qCSkinning8VertexLayer::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    static const qCTString<qChar> kLegacyName("qCSkinningVertexLayer"_qs);
    static const qCTString<qChar> kName("qCSkinning8VertexLayer"_qs);
    return RenameLoadedClass(record, kLegacyName, kName) || qCTVertexLayer::UpgradeClassInfo(record);
}

bool qCSkinning16VertexLayer::Serialize(qISerializer& s)
{
    if (!qIVertexLayer::Serialize(s))
        return false;
    if (StoredMinor(s, kTypeId, kVersionMinor) == 0)
        return qVertexLayerDetail::SerializeLegacy(s, m_vData);
    return qVertexLayerDetail::SerializeRaw(s, m_vData);
}
