/*
 * Reads and writes the vertex layers in the form their class version and storage mode call for.
 * Each Serialize handles the base part first, then asks StoredMinor which form applies. That
 * version picks between legacy vectors, raw vectors and a mode byte followed by a plain, quantised
 * or compact block. Reads and writes share one code path, so the order of calls is the file
 * layout, and changing it breaks existing files.
 */
#include "render/VertexLayers.h"

#include "kernel/serialize/Serializer.h"
#include "maths/RangeQuantizer.h"
#include "partitioning/RawVector.h"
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

// A stored element count whose data the rest of the input cannot hold is refused before anything
// is allocated for it.
bool CheckStoredCount(qISerializer& s, u64 bytes, const char* what)
{
    // The size arrives as a u64, so a huge count cannot wrap to a small one: 3,000,000,000
    // elements of 6 bytes are 18,000,000,000 bytes and fail the first test.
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

// The raw form, naming the layer in a report.
template <class T>
bool SerializeRaw(qISerializer& s, qCTVector<T>& elements, const qCTString<qChar>& name)
{
    const auto what = qCTString<qChar>::FromFormat("vertex layer '%s'", name.CStr());
    return SerializeRawVector(s, elements, what.CStr());
}

// The legacy skin vector forms: "Vector.Length", then per element four (bone index, weight) pairs,
// the index a byte (skin8) or a u32 keeping its low 16 bits (skin16).
template <class TIndex>
bool SerializeSkinVector(qISerializer& s, qCTVector<qSTSkinningWeights<TIndex>>& elements)
{
    return SerializeLegacy(s, elements);
}

template <class T>
bool SerializeQuantised(qISerializer& s, qCTVector<T>& elements, const qCTString<qChar>& name)
{
    u32 count = elements.GetCount();
    if (!s.SerializeUInt(count, nullptr))
        return false;
    if (!s.IsSaving())
    {
        // Two bytes per component, the size of one u16 code: 100 three-float elements need at
        // least 600 bytes. The check must come before Resize, which would otherwise allocate for
        // whatever count the file claims.
        if (!CheckStoredCount(s, u64(count) * kComponents<T> * 2, "a quantised block"))
            return false;
        elements.Resize(count);
    }
    const auto what = qCTString<qChar>::FromFormat("vertex layer '%s'", name.CStr());
    return SerializeFittedBuffer<u16>(s, elements, what.CStr(), true);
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
    // Minor 0 has no mode byte; reading one here would eat the start of the vector. storage keeps
    // its earlier value.
    if (minor == 0)
        return SerializeLegacy(s, elements);
    u8 mode = u8(storage);
    if (!s.SerializeUChar(mode, nullptr))
        return false;
    storage = mode;
    if (mode == 0)
        return minor == 1 ? SerializeLegacy(s, elements) : SerializeRaw(s, elements, name);
    // The two-float layer passes 0xFF, so each non-zero mode is quantised. The three-float layer
    // passes 1, so mode 2 falls through and elements stay as they were.
    if (mode <= lastQuantisedMode)
        return SerializeQuantised(s, elements, name);
    return true;
}
} // namespace

namespace
{
template <u32 N>
const char* StorageName(const char* const (&names)[N], u32 storage)
{
    return storage < N ? names[storage] : nullptr;
}
} // namespace

const char* qCVec2VertexLayer::GetStorageName(u32 storage)
{
    static const char* const kNames[StorageCount] = {"Plain", "L16"};
    return StorageName(kNames, storage);
}

const char* qCVec3VertexLayer::GetStorageName(u32 storage)
{
    static const char* const kNames[StorageCount] = {"Plain", "L16", "A16B15"};
    return StorageName(kNames, storage);
}

const char* qCSkinning8VertexLayer::GetStorageName(u32 storage)
{
    static const char* const kNames[StorageCount] = {"Plain", "Smallest"};
    return StorageName(kNames, storage);
}

bool qCVec2VertexLayer::Serialize(qISerializer& s)
{
    // The base part brings the name in, and a later report quotes m_sName, so it has to run first.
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
    // Raw storage starts at minor 2 here, unlike the 16-bit skinning layer, which uses it from
    // minor 1.
    if (StoredMinor(s, kTypeId, kVersionMinor) < 2)
        return qVertexLayerDetail::SerializeLegacy(s, m_vData);
    return qVertexLayerDetail::SerializeRaw(s, m_vData, m_sName);
}

// -------------------------------------------------------------------------------------------------
// Skinning layers

u32 GetSkinningInfluenceClass(const qSSkinningWeights8& w)
{
    // Written as !(x > 0) so that a NaN weight counts as off, like zero and negative ones. Weight
    // 0 is not looked at: a lone bone is classed by its index.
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
    // Trailing weights that are off are dropped, but gaps are kept because the position matters:
    // weights 0.5, 0, 0.5, 0 give 3. The count stops at 1, as when the later weights are off but
    // one of their bone indices is set.
    u32 n = 4;
    while (n > 1 && !(w.m_afWeights[n - 1] > 0.0f))
        --n;
    return n;
}

u32 EncodeSkinningWeight(f32 weight)
{
    // NaN fails the comparison and also codes as 0. Between the limits the value is rounded to the
    // nearest step: 0.25 * 65534 + 0.5 is 16384.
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
    // One class serves the whole layer: the highest of its elements. On a read it stays 0 until
    // the byte is loaded.
    u8 layerClass = 0;
    if (s.IsSaving())
        for (const qSSkinningWeights8& w : elements)
            layerClass = u8(std::max<u32>(layerClass, GetSkinningInfluenceClass(w)));
    if (!s.SerializeUChar(layerClass, nullptr))
        return false;
    if (layerClass == 0)
        return true;
    // Each element takes at least one byte in classes 1 and 2, so the count itself is the least
    // size the block can have.
    if (!s.IsSaving() && !CheckStoredCount(s, count, "a compact skin block"))
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        // On a read the fields land in this temporary and are dropped; reading them moves the
        // input past the block.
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
        // The bone and weight arrays have four entries; a larger count would run the loops below
        // past them.
        if (n > 4)
        {
            s.ReportError("vertex layer '%s': element %u has %u influences (at most 4)", name.CStr(), i, u32(n));
            return false;
        }
        for (u32 k = 0; k < n; ++k)
            if (!s.SerializeUChar(w.m_auBones[k], "u8BoneIndex"))
                return false;
        // The last weight is left out, so three influences store three bones and two weights. The
        // test is written k + 1 < n because n can be 0, where n - 1 would wrap to a huge unsigned
        // bound.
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
    if (minor == 0)
    {
        // The first of the two vectors of a minor-0 layer; the second is the one kept.
        if (!SerializeSkinVector(s, m_vData))
            return false;
    }
    else
    {
        u8 mode = u8(m_eStorage);
        if (!s.SerializeUChar(mode, nullptr))
            return false;
        m_eStorage = mode;
        if (mode == 0)
        {
            if (!(minor == 1 ? SerializeSkinVector(s, m_vData) : SerializeRaw(s, m_vData, m_sName)))
                return false;
        }
        else
        {
            // A read replaces the count with the stored one; m_vData is not resized here, since
            // the vector after the block sets its size.
            u32 count = m_vData.GetCount();
            if (!s.SerializeUInt(count, nullptr) || !SerializeCompactSkin(s, m_vData, count, m_sName))
                return false;
        }
    }
    // Reached for every version and mode, so the form before it must be consumed in full, or this
    // vector would start at the wrong place. On a read it overwrites what an earlier vector put in
    // m_vData.
    return minor <= 1 ? SerializeSkinVector(s, m_vData) : SerializeRaw(s, m_vData, m_sName);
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
        return qVertexLayerDetail::SerializeSkinVector(s, m_vData);
    return qVertexLayerDetail::SerializeRaw(s, m_vData, m_sName);
}
