// The vertex-layer kinds: qCTVertexLayer holds one element per vertex of its mesh;
// qCVec2VertexLayer, qCVec3VertexLayer, qCVec4VertexLayer and the two skinning layers are the
// registered kinds, each with its own stored form.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "partitioning/VertexLayer.h"

#include <cstring>

namespace qVertexLayerDetail
{
// Components of the float element types.
template <class T>
inline constexpr u32 kComponents = u32(sizeof(T) / sizeof(f32));

// Exact float comparison, component by component (NaN never equal).
template <class T>
bool ElementsEqual(const T& a, const T& b)
{
    const f32* x = reinterpret_cast<const f32*>(&a);
    const f32* y = reinterpret_cast<const f32*>(&b);
    for (u32 k = 0; k < kComponents<T>; ++k)
        if (!(x[k] == y[k]))
            return false;
    return true;
}

// Skinning records compare byte for byte (indices and weight bits).
template <class TIndex>
bool ElementsEqual(const qSTSkinningWeights<TIndex>& a, const qSTSkinningWeights<TIndex>& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Stored forms of an element vector (see VertexLayers.cpp; the raw form is SerializeRawVector).
template <class T>
bool SerializeLegacy(qISerializer& s, qCTVector<T>& elements);
// The count as a u32, then the quantised ranges and codes. Saving refuses values whose codes would
// not load back to themselves (name names the layer in the report).
template <class T>
bool SerializeQuantised(qISerializer& s, qCTVector<T>& elements, const qCTString<qChar>& name);
} // namespace qVertexLayerDetail

template <class T>
class qCTVertexLayer : public qIVertexLayer
{
public:
    // New elements are zero bytes (a skinning element too, not the neutral one).
    void* AddElements(u32 n) override
    {
        const u32 first = m_vData.GetCount();
        m_vData.Resize(first + n);
        ZeroFrom(first);
        return n ? &m_vData[first] : nullptr;
    }
    void SetCount(u32 n) override
    {
        const u32 old = m_vData.GetCount();
        m_vData.Resize(n);
        ZeroFrom(old);
    }
    void CopyFrom(const qIVertexLayer& other) override
    {
        if (const auto* same = dynamic_cast<const qCTVertexLayer*>(&other); same && same != this)
            m_vData = same->m_vData;
    }
    bool CopyElements(u32 dst, const qIVertexLayer& src, u32 srcFirst, u32 n) override
    {
        const auto* same = dynamic_cast<const qCTVertexLayer*>(&src);
        if (!same || u64(dst) + n > m_vData.GetCount() || u64(srcFirst) + n > same->m_vData.GetCount())
            return false;
        for (u32 i = 0; i < n; ++i)
            m_vData[dst + i] = same->m_vData[srcFirst + i];
        return true;
    }
    bool AreElementsEqual(u32 i, u32 j) const override
    {
        return i < m_vData.GetCount() && j < m_vData.GetCount() &&
               qVertexLayerDetail::ElementsEqual(m_vData[i], m_vData[j]);
    }
    u32 GetElementSize() const override { return u32(sizeof(T)); }
    const void* GetData() const override { return m_vData.GetData(); }
    void* GetData() override { return m_vData.GetData(); }
    u32 GetCount() const override { return m_vData.GetCount(); }
    void FormatElement(u32 i, qCTString<qChar>& out) const override
    {
        if (i < m_vData.GetCount())
            m_vData[i].ToText(out);
    }

    qCTVector<T> m_vData;

private:
    void ZeroFrom(u32 first)
    {
        if (first < m_vData.GetCount())
            std::memset(static_cast<void*>(&m_vData[first]), 0, sizeof(T) * (m_vData.GetCount() - first));
    }
};

// Stored as the name, then (minor version 2 on) a storage-mode byte: 0 the raw element vector,
// non-zero the quantised form. Files of minor version 0 hold the legacy vector alone, of minor
// version 1 (mode 0) the legacy vector.
class qCVec2VertexLayer : public qCTVertexLayer<qCVec2>
{
    Q_META_CLASS(qCVec2VertexLayer, 0x0D3E65B8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    enum EStorage : u32
    {
        Storage_Plain = 0,
        Storage_L16 = 1,
        StorageCount = 2,
    };
    // "Plain", "L16"; null beyond.
    static const char* GetStorageName(u32 storage);
    bool Serialize(qISerializer& s) override;
    u32 m_eStorage = Storage_Plain;
};

// As qCVec2VertexLayer for modes 0 and 1; a mode of 2 or more stores no elements.
class qCVec3VertexLayer : public qCTVertexLayer<qCVec3>
{
    Q_META_CLASS(qCVec3VertexLayer, 0x0D43924Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    enum EStorage : u32
    {
        Storage_Plain = 0,
        Storage_L16 = 1,
        Storage_A16B15 = 2,
        StorageCount = 3,
    };
    // "Plain", "L16", "A16B15"; null beyond.
    static const char* GetStorageName(u32 storage);
    bool Serialize(qISerializer& s) override;
    u32 m_eStorage = Storage_Plain;
};

// The name, then the raw element vector (the legacy vector in files of minor version 0 or 1).
class qCVec4VertexLayer : public qCTVertexLayer<qCVec4>
{
    Q_META_CLASS(qCVec4VertexLayer, 0x0D3E651Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    bool Serialize(qISerializer& s) override;
};

// Skinning with 8-bit bone indices, stored as the name, then the element vector (minor version 0)
// or a storage-mode byte: 0 the element vector, non-zero a compact influence block; in every case
// the element vector follows once more (legacy form up to minor version 1, raw form from 2), and it
// is what a read keeps. Files that name the class "qCSkinningVertexLayer" load into it.
class qCSkinning8VertexLayer : public qCTVertexLayer<qSSkinningWeights8>
{
    Q_META_CLASS(qCSkinning8VertexLayer, 0x0D3F7F9Fu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    enum EStorage : u32
    {
        Storage_Plain = 0,
        Storage_Smallest = 1,
        StorageCount = 2,
    };
    // "Plain", "Smallest"; null beyond.
    static const char* GetStorageName(u32 storage);
    bool Serialize(qISerializer& s) override;
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    u32 m_eStorage = Storage_Plain;
};

// Skinning with 16-bit bone indices: the name, then the raw element vector (the legacy vector in
// files of minor version 0).
class qCSkinning16VertexLayer : public qCTVertexLayer<qSSkinningWeights16>
{
    Q_META_CLASS(qCSkinning16VertexLayer, 0x1354DAF6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    bool Serialize(qISerializer& s) override;
};

// The influence class of a skinning element in the compact block: 0 bone 0 alone (or nothing), 1
// one other bone alone, 2 otherwise; and the influence count it stores.
u32 GetSkinningInfluenceClass(const qSSkinningWeights8& w);
u32 GetSkinningInfluenceCount(const qSSkinningWeights8& w);
// A weight as its 16-bit code: 0 at or below 0, 65534 at or above 1.
u32 EncodeSkinningWeight(f32 weight);
