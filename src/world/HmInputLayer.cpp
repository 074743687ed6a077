/*
 * Stores, loads and samples the input grids of a height map: heights, packed colours or single
 * bytes, one element a point. Serializing starts in the base class with the point counts, since
 * the derived class prepares its array by them before SerializeGrid moves the data. Cell sizes are
 * not stored but worked out from the owning map's size, so positions mean something only while
 * m_pHeightMap is set. Restored or imported data marks the layer dirty, and IsDirtyInArea answers
 * whether a change touched an area. Selectors name a layer by index and look it up again at each
 * Resolve.
 */
#include "world/HmInputLayer.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "world/BasicHeightMapGo.h"

#include <cstdio>
#include <cstring>

namespace
{
template <class T>
void FillVersioned(qIMetaClass* meta, const char* label)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(T::kVersionMajor, T::kVersionMinor);
    if (label)
        meta->SetLabel(qCTString<qChar>(label));
}

// Saving writes the current layout; loading follows the version recorded for that class in the
// input. Each class passes its own type id, so base and derived fields are gated by separate
// version numbers.
u32 MinorOf(qISerializer& s, u32 typeId, u16 current)
{
    return s.IsSaving() ? current : s.GetClassVersion(typeId).m_uMinor;
}

template <class T>
void CopyOut(const qCTVector<T>& from, qSHmLayerBlob& out)
{
    out.m_vBytes.Resize(from.GetCount() * u32(sizeof(T)));
    // An empty array may have no storage, so nothing is copied from it.
    if (from.GetCount())
        std::memcpy(out.m_vBytes.GetData(), from.GetData(), out.m_vBytes.GetCount());
}

// Copies in a blob of exactly count elements.
template <class T>
bool CopyIn(qCTVector<T>& to, const qSHmLayerBlob& blob, u64 count)
{
    // A blob taken at other point counts is refused before the array is touched, so a failed
    // restore leaves the layer as it was.
    if (u64(blob.m_vBytes.GetCount()) != count * sizeof(T))
        return false;
    to.Resize(u32(count));
    if (count)
        std::memcpy(to.GetData(), blob.m_vBytes.GetData(), blob.m_vBytes.GetCount());
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qIHmInputLayer, qISerializable, MetaClassOption_Abstract,
                      [](qIMetaClass* meta) { FillVersioned<qIHmInputLayer>(meta, nullptr); })
Q_META_CLASS_REGISTER(qCHmInputLayerHeight, qIHmInputLayer, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { FillVersioned<qCHmInputLayerHeight>(meta, "Height layer"); })
Q_META_CLASS_REGISTER(qIHmColorByteInputLayer, qIHmInputLayer, MetaClassOption_Abstract,
                      [](qIMetaClass* meta) { meta->SetLabel("Byte layer"_qs); })
Q_META_CLASS_REGISTER(qCHmInputLayerColor, qIHmColorByteInputLayer, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { FillVersioned<qCHmInputLayerColor>(meta, "RGBA layer"); })
Q_META_CLASS_REGISTER(qCHmInputLayerByteColorChannel, qIHmColorByteInputLayer, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { FillVersioned<qCHmInputLayerByteColorChannel>(meta, "Single color layer"); })
Q_META_CLASS_REGISTER(qCHmInputLayerSelector, qISerializable, MetaClassOption_None,
                      [](qIMetaClass* meta) { FillVersioned<qCHmInputLayerSelector>(meta, "Layer selector"); })

bool qIHmInputLayer::Serialize(qISerializer& s)
{
    const u32 minor = MinorOf(s, kTypeId, kVersionMinor);
    // The counts come first because the derived classes size and check their grids by them. The
    // name exists only from minor version 1; older input keeps the name already held.
    if (!s.SerializeUInt(m_uCountX, nullptr) || !s.SerializeUInt(m_uCountZ, nullptr))
        return false;
    return minor < 1 || s.SerializeString(m_sName, nullptr);
}

void qIHmInputLayer::GetClassLabel(qCTString<qChar>& out) const
{
    if (!m_sName.IsEmpty())
        out.Assign(m_sName);
    else
        qISerializable::GetClassLabel(out);
}

void qIHmInputLayer::GetChannelLabel(qCTString<qChar>& out, u32 channel) const
{
    // An empty name may have a null data pointer, which %s must not get. Channel 2 of a layer
    // named \"Rock\" reads \"Rock-2\".
    out = qCTString<qChar>::FromFormat("%s-%u", m_sName.GetData() ? m_sName.GetData() : "", channel);
}

qCVec2 qIHmInputLayer::GetCellSize() const
{
    // The size is divided by the number of points, not by the gaps between them: 64 points over 64
    // units give cells of 1, so the last point lies at 63 and positions beyond it sample that
    // point.
    if (!m_pHeightMap)
        return qCVec2(0.0f, 0.0f);
    const qCVec2& size = m_pHeightMap->GetSize();
    // No points gives cell size 0, never a division by 0.
    return qCVec2(m_uCountX ? size.m_fX / f32(m_uCountX) : 0.0f, m_uCountZ ? size.m_fY / f32(m_uCountZ) : 0.0f);
}

qSHmGrid qIHmInputLayer::GetGrid() const
{
    const qCVec2 cell = GetCellSize();
    return qSHmGrid{m_uCountX, m_uCountZ, cell.m_fX, cell.m_fY};
}

bool qIHmInputLayer::IsDirtyInArea(f32 x, f32 z, f32 width, f32 depth) const
{
    const qCVec2 cell = GetCellSize();
    // Areas in points, one wider on each side; far or non-finite values saturate.
    auto toPoints = [](f32 v, f32 c) -> i32 {
        // With no map or no points the cell size is 0; every area then shrinks to the points from
        // -1 to 1 instead of dividing by 0.
        if (!(c > 0.0f))
            return 0;
        const f32 q = v / c;
        // Converting a float outside the range of i32 is undefined, so the quotient is limited
        // first; the negated test also catches NaN, which becomes 0.
        if (!(q > -2.0e9f))
            return q != q ? 0 : -2000000000;
        return q < 2.0e9f ? i32(q) : 2000000000;
    };
    const i32 firstX = toPoints(x, cell.m_fX) - 1;
    const i32 firstZ = toPoints(z, cell.m_fY) - 1;
    // The 2 makes up for the point taken off the start and for the fractions cut from start and
    // width. With cells of 1, x = 10.7 and width 5.6 give points 9 to 9 + 5 + 2 = 16, and the area
    // really ends at 16.3.
    const i32 lastX = firstX + toPoints(width, cell.m_fX) + 2;
    const i32 lastZ = firstZ + toPoints(depth, cell.m_fY) + 2;
    return IsDirtyInCells(firstX, firstZ, lastX - firstX, lastZ - firstZ);
}

bool qIHmInputLayer::CheckCounts(qISerializer& s, u32 bytesPerPoint) const
{
    // Worked out in 64 bits, since 70000 x 70000 points would wrap to 605032704 in 32. The byte
    // limit is what lets SerializeGrid hold its size in a u32.
    const u64 points = u64(m_uCountX) * u64(m_uCountZ);
    if (points > kMaxPoints || points * bytesPerPoint > 0xFFFFFFFFull)
    {
        s.ReportError("the input layer '%s' has %u x %u points, more than a layer holds",
                      m_sName.GetData() ? m_sName.GetData() : "", m_uCountX, m_uCountZ);
        return false;
    }
    return true;
}

bool qIHmInputLayer::CheckBytesLeft(qISerializer& s, u64 bytes) const
{
    // Only loading can run short of input, so saving passes at once.
    if (s.IsSaving() || bytes <= s.GetBytesRemaining())
        return true;
    s.ReportError("the input layer '%s' has no \"HeightMap\" data of %llu bytes for its %u x %u points",
                  m_sName.GetData() ? m_sName.GetData() : "", static_cast<unsigned long long>(bytes), m_uCountX,
                  m_uCountZ);
    return false;
}

// Moves the whole grid as one block. data must already hold count X x count Z x bytesPerPoint
// bytes, and the counts must be within the limit of CheckCounts, or the u32 size would be cut
// short.
bool qIHmInputLayer::SerializeGrid(qISerializer& s, void* data, u32 bytesPerPoint)
{
    if (s.IsReleasing())
        return true;
    const u32 size = u32(u64(m_uCountX) * m_uCountZ * bytesPerPoint);
    if (s.IsSaving())
        return s.SerializeData(data, size, "HeightMap");
    qCTVector<u8> bytes;
    // The size is held against the remaining input before a block of that size is asked for.
    // Reading goes through a temporary, so data changes only after the whole block has arrived.
    if (u64(size) > s.GetBytesRemaining() || !s.SerializeDataBlock(bytes, size, "HeightMap"))
    {
        s.ReportError("the input layer '%s' has no \"HeightMap\" data of %u bytes for its %u x %u points",
                      m_sName.GetData() ? m_sName.GetData() : "", size, m_uCountX, m_uCountZ);
        return false;
    }
    if (size)
        std::memcpy(data, bytes.GetData(), size);
    return true;
}

// --- Height layer

bool qCHmInputLayerHeight::Serialize(qISerializer& s)
{
    if (!qIHmInputLayer::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = MinorOf(s, kTypeId, kVersionMinor);
    // Taken afresh at each save, because it decides below whether a cooked file carries the
    // heights at all.
    if (saving)
        m_bGeometryBuilt = m_pHeightMap && m_pHeightMap->IsAllGeometryBuilt();
    if (minor > 3 && !s.SerializeBool(m_bGeometryBuilt, nullptr))
        return false;
    // A cooked level whose geometry is all built does without the heights. Saving and loading must
    // take the same branch, which is why the flag is serialized before them.
    if (!(s.IsCooked() && m_bGeometryBuilt))
    {
        if (!s.IsReleasing() && !PrepareGrid(s, m_vHeights))
            return false;
        if (!SerializeGrid(s, m_vHeights.GetData(), 4))
            return false;
    }
    else if (!saving)
        m_vHeights.Clear();
    if (minor >= 1)
    {
        if (!s.SerializeFloat(m_v2Range.m_fX, nullptr) || !s.SerializeFloat(m_v2Range.m_fY, nullptr))
            return false;
    }
    // A range read from the input counts as current. This matters when the heights were left out,
    // as a scan over none would give the inverted range of UpdateHeightRange.
    if (!saving)
        m_bRangeDirty = false;
    return minor < 2 || m_oFilter.Serialize(s);
}

void qCHmInputLayerHeight::CopyData(qSHmLayerBlob& out) const
{
    CopyOut(m_vHeights, out);
}

void qCHmInputLayerHeight::RestoreData(const qSHmLayerBlob& blob)
{
    if (CopyIn(m_vHeights, blob, u64(m_uCountX) * m_uCountZ))
    {
        // The stored range belonged to the replaced heights; the next GetHeightRange scans again.
        m_bRangeDirty = true;
        MarkAllDirty();
    }
}

void qCHmInputLayerHeight::GetChannelLabel(qCTString<qChar>& out, u32) const
{
    out.Assign(m_sName);
}

// Without heights the result is inverted, the largest float as low and its negative as high. NaN
// heights fail both comparisons and so never become an extreme.
void qCHmInputLayerHeight::UpdateHeightRange()
{
    // Four running extremes side by side: each chain of dependent comparisons is a quarter as
    // long. They give the value one running extreme gives; only the sign of a zero extreme could
    // depend on the order, so a zero is looked for again in order.
    const f32* h = m_vHeights.GetData();
    const u32 n = m_vHeights.GetCount();
    f32 lows[4] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    f32 highs[4] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    u32 i = 0;
    // Ten heights take two rounds of four; the last two go to the first chain below.
    for (; i + 4 <= n; i += 4)
        for (u32 k = 0; k < 4; ++k)
        {
            lows[k] = h[i + k] < lows[k] ? h[i + k] : lows[k];
            highs[k] = h[i + k] > highs[k] ? h[i + k] : highs[k];
        }
    for (; i < n; ++i)
    {
        lows[0] = h[i] < lows[0] ? h[i] : lows[0];
        highs[0] = h[i] > highs[0] ? h[i] : highs[0];
    }
    f32 lo = lows[0];
    f32 hi = highs[0];
    for (u32 k = 1; k < 4; ++k)
    {
        lo = lows[k] < lo ? lows[k] : lo;
        hi = highs[k] > hi ? highs[k] : hi;
    }
    if (lo == 0.0f || hi == 0.0f)
    {
        lo = 3.4028235e38f;
        hi = -3.4028235e38f;
        for (i = 0; i < n; ++i)
        {
            lo = h[i] < lo ? h[i] : lo;
            hi = h[i] > hi ? h[i] : hi;
        }
    }
    m_v2Range = qCVec2(lo, hi);
    m_bRangeDirty = false;
}

// Scans only after a change has set the dirty flag, so repeated calls cost nothing; this is why it
// cannot be const.
const qCVec2& qCHmInputLayerHeight::GetHeightRange()
{
    if (m_bRangeDirty)
        UpdateHeightRange();
    return m_v2Range;
}

void qCHmInputLayerHeight::Smooth()
{
    const u32 w = m_uCountX;
    const u32 d = m_uCountZ;
    // Heights may be absent, as after loading a cooked level, while the counts are still set; the
    // loops would then run past the array.
    if (u64(w) * d > m_vHeights.GetCount())
        return;
    f32* h = m_vHeights.GetData();
    for (u32 z = 0; z < d; ++z)
        for (u32 x = 0; x < w; ++x)
        {
            f32& p = h[x + w * z];
            const f32 left = x > 0 ? h[x - 1 + w * z] : p;
            const f32 right = x + 1 < w ? h[x + 1 + w * z] : p;
            const f32 up = z > 0 ? h[x + w * (z - 1)] : p;
            const f32 down = z + 1 < d ? h[x + w * (z + 1)] : p;
            // The pass works in place: left and up are already smoothed, right and down are not. A
            // missing neighbour counts as the point's own height. A single row 0, 4, 0 becomes 1,
            // then (1 + 0 + 4 + 4) / 4 = 2.25, then 0.5625.
            p = (left + right + up + down) * 0.25f;
        }
}

f32 qCHmInputLayerHeight::SampleHeight(f32 x, f32 z) const
{
    return HmSampleFloat(GetGrid(), m_vHeights.GetData(), m_vHeights.GetCount(), x, z);
}

// --- Colour and byte layers

bool qIHmColorByteInputLayer::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base class has first say on the record; only one it did not handle has its
    // qIHmInputLayer entry replaced by qIHmColorByteInputLayer.
    if (qIHmInputLayer::UpgradeClassInfo(record))
        return true;
    return ReplaceLoadedClass(record, "qIHmInputLayer"_qs, "qIHmColorByteInputLayer"_qs, false);
}

qIHmColorByteInputLayer::qSByteSampler qIHmColorByteInputLayer::GetByteSampler(u32 channel) const
{
    qSByteSampler sampler;
    sampler.m_oGrid = GetGrid();
    // A channel past the point's bytes, or a layer without data, returns the sampler with only its
    // grid set.
    if (channel >= GetBytesPerPoint() || !GetData())
        return sampler;
    // Channels lie interleaved, so the start is moved and the stride stays a whole point: channel
    // 2 of 4-byte points reads bytes 2, 6, 10.
    sampler.m_pData = GetData() + channel;
    sampler.m_uBytesPerPoint = GetBytesPerPoint();
    sampler.m_uPoints = GetStoredPoints();
    return sampler;
}

// These names remain when input older than minor version 2 is loaded, as it carries none.
qCHmInputLayerColor::qCHmInputLayerColor()
{
    m_asNames[0] = "Red"_qs;
    m_asNames[1] = "Green"_qs;
    m_asNames[2] = "Blue"_qs;
    m_asNames[3] = "Alpha"_qs;
}

bool qCHmInputLayerColor::Serialize(qISerializer& s)
{
    if (!qIHmInputLayer::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = MinorOf(s, kTypeId, kVersionMinor);
    if (!s.IsReleasing() && !PrepareGrid(s, m_vPixels))
        return false;
    if (!SerializeGrid(s, m_vPixels.GetData(), 4))
        return false;
    if (minor >= 1 && !s.SerializeBool(m_bFourChannels, nullptr))
        return false;
    if (minor < 2)
        return true;
    u32 count = kNameCount;
    if (!s.SerializeUInt(count, "Array.Length"))
        return false;
    // A name takes at least one byte, so a count above the bytes left cannot be true; refusing it
    // here keeps a damaged count from driving the loop.
    if (!saving && !s.IsReleasing() && u64(count) > s.GetBytesRemaining())
    {
        s.ReportError("the colour layer '%s' names %u channels, more than the input holds",
                      m_sName.GetData() ? m_sName.GetData() : "", count);
        return false;
    }
    for (u32 i = 0; i < count; ++i)
    {
        char label[32];
        std::snprintf(label, sizeof(label), "%s[%d]", "<array>", int(i));
        qCTString<qChar> dropped;
        // Names beyond the ones kept are still read, into a throwaway string, so the input stays
        // in step for what follows. With fewer names, the remaining channels keep theirs.
        qCTString<qChar>& name = i < kNameCount ? m_asNames[i] : dropped;
        if (!s.SerializeString(name, label))
            return false;
    }
    return true;
}

void qCHmInputLayerColor::CopyData(qSHmLayerBlob& out) const
{
    CopyOut(m_vPixels, out);
}

void qCHmInputLayerColor::RestoreData(const qSHmLayerBlob& blob)
{
    if (CopyIn(m_vPixels, blob, u64(m_uCountX) * m_uCountZ))
        MarkAllDirty();
}

void qCHmInputLayerColor::GetChannelLabel(qCTString<qChar>& out, u32 channel) const
{
    if (channel < kNameCount)
        out.Assign(m_asNames[channel]);
    else
        out.Clear();
}

void qCHmInputLayerColor::ExportToImage(u32& width, u32& height, qCTVector<u32>& pixels) const
{
    width = m_uCountX;
    height = m_uCountZ;
    pixels.Resize(m_vPixels.GetCount());
    for (u32 i = 0; i < m_vPixels.GetCount(); ++i)
        pixels[i] = m_vPixels[i];
}

void qCHmInputLayerColor::ImportFromImage(u32 width, u32 height, const qCTVector<u32>& pixels)
{
    // An image whose pixel count does not match its size is ignored, leaving the layer unchanged.
    if (u64(width) * height != pixels.GetCount())
        return;
    // Counts and pixels change together: with fewer pixels than the counts call for, SampleRgba8
    // would return 0 everywhere. Both are in place before the map's texture is updated.
    SetCounts(width, height);
    m_vPixels.Resize(pixels.GetCount());
    for (u32 i = 0; i < pixels.GetCount(); ++i)
        m_vPixels[i] = pixels[i];
    if (m_pHeightMap)
        m_pHeightMap->UpdateColorTexture();
    MarkAllDirty();
}

u32 qCHmInputLayerColor::SampleRgba8(f32 x, f32 z) const
{
    return HmSampleRgba8(GetGrid(), m_vPixels.GetData(), m_vPixels.GetCount(), x, z);
}

bool qCHmInputLayerByteColorChannel::Serialize(qISerializer& s)
{
    if (!qIHmInputLayer::Serialize(s))
        return false;
    // Releasing skips the preparation, as SerializeGrid then moves no data either.
    if (!s.IsReleasing() && !PrepareGrid(s, m_vBytes))
        return false;
    return SerializeGrid(s, m_vBytes.GetData(), 1);
}

void qCHmInputLayerByteColorChannel::CopyData(qSHmLayerBlob& out) const
{
    CopyOut(m_vBytes, out);
}

void qCHmInputLayerByteColorChannel::RestoreData(const qSHmLayerBlob& blob)
{
    if (CopyIn(m_vBytes, blob, u64(m_uCountX) * m_uCountZ))
        MarkAllDirty();
}

void qCHmInputLayerByteColorChannel::ExportToImage(u32& width, u32& height, qCTVector<u32>& pixels) const
{
    width = m_uCountX;
    height = m_uCountZ;
    pixels.Resize(m_vBytes.GetCount());
    for (u32 i = 0; i < m_vBytes.GetCount(); ++i)
    {
        const u32 b = m_vBytes[i];
        // The byte is repeated in red, green and blue with full alpha: 0x80 becomes 0xFF808080.
        pixels[i] = b | (b << 8) | (b << 16) | 0xFF000000u;
    }
}

void qCHmInputLayerByteColorChannel::ImportFromImage(u32 width, u32 height, const qCTVector<u32>& pixels)
{
    if (u64(width) * height != pixels.GetCount())
        return;
    SetCounts(width, height);
    m_vBytes.Resize(pixels.GetCount());
    for (u32 i = 0; i < pixels.GetCount(); ++i)
        m_vBytes[i] = u8(pixels[i] & 0xFFu);
    if (m_pHeightMap)
        m_pHeightMap->UpdateColorTexture();
    MarkAllDirty();
}

// --- Selectors

bool qSHmSelectorList::IsAnyDirtyInArea(f32 x, f32 z, f32 width, f32 depth) const
{
    // Selectors that resolve to no layer are passed over, so an unset choice never reports a
    // change.
    for (const qCHmInputLayerSelector* selector : m_vpSelectors)
        if (const qIHmInputLayer* layer = selector->Resolve())
            if (layer->IsDirtyInArea(x, z, width, depth))
                return true;
    return false;
}

// Compares the stored indices without resolving them, so a selector counts even when its layer is
// missing or of the wrong kind.
bool qSHmSelectorList::HasLayerIndex(u32 index) const
{
    for (const qCHmInputLayerSelector* selector : m_vpSelectors)
        if (selector->m_uLayerIndex == index)
            return true;
    return false;
}

bool qCHmInputLayerSelector::Serialize(qISerializer& s)
{
    return s.SerializeUInt(m_uLayerIndex, nullptr) && s.SerializeUInt(m_uChannel, nullptr);
}

// Looked up anew on each call, so the answer follows changes to the map's layers. Null means no
// choice, no map, an index past the end or a layer not of the required kind; callers must test for
// it.
qIHmInputLayer* qCHmInputLayerSelector::Resolve() const
{
    if (m_uLayerIndex == kNone || !m_pHeightMap || m_uLayerIndex >= m_pHeightMap->GetLayerCount())
        return nullptr;
    qIHmInputLayer* layer = m_pHeightMap->GetLayer(m_uLayerIndex);
    if (!layer || (m_pRequired && !layer->GetMetaClass()->IsKindOf(m_pRequired)))
        return nullptr;
    return layer;
}

// The list keeps this selector's address, so the selector must not move while listed. Registering
// again adds no second entry but takes over the new kind and map. The map is copied from the list
// here, so it must be set there first.
void qCHmInputLayerSelector::Register(qSHmSelectorList& list, const qIMetaClass* required)
{
    m_pList = &list;
    if (!list.m_vpSelectors.Contains(this))
        list.m_vpSelectors.Append(this);
    m_pRequired = required;
    m_pHeightMap = list.m_pHeightMap;
}

void qCHmInputLayerSelector::GetLabel(qCTString<qChar>& out) const
{
    // Tested before the range check, so that an unset choice reads as a dash and not as an invalid
    // index.
    if (m_uLayerIndex == kNone)
    {
        out = "-"_qs;
        return;
    }
    if (!m_pHeightMap || m_uLayerIndex >= m_pHeightMap->GetLayerCount())
    {
        out = qCTString<qChar>::FromFormat("*** Index %u invalid ***", m_uLayerIndex);
        return;
    }
    qIHmInputLayer* layer = m_pHeightMap->GetLayer(m_uLayerIndex);
    // The same test as in Resolve, made separately here so that the text can tell a bad index from
    // a layer of the wrong kind.
    if (!layer || (m_pRequired && !layer->GetMetaClass()->IsKindOf(m_pRequired)))
    {
        const char* name = "";
        if (m_pRequired)
            name = m_pRequired->HasLabel() ? m_pRequired->GetLabel().GetData() : m_pRequired->GetName().GetData();
        out = qCTString<qChar>::FromFormat("*** Index %u is not of type '%s' ***", m_uLayerIndex, name);
        return;
    }
    layer->GetChannelLabel(out, m_uChannel);
}
