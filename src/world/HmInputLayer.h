// The source data of a height map: grids of heights, RGBA8 colours or single bytes laid over the
// patch, each with the region changed since the last refresh; and the selector through which a
// generator or effector picks its layer and channel.
#pragma once

#include "game_framework/physics/PhysicFlags.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/SmallTypes.h"
#include "meta/Serializable.h"
#include "world/HmGridSampler.h"

class qCBasicHeightMapGo;
class qCHmInputLayerSelector;
class qIMetaClass;

// A copy of a layer's data.
struct qSHmLayerBlob
{
    qCTVector<u8> m_vBytes;
};

class qIHmInputLayer : public qISerializable
{
    Q_META_CLASS(qIHmInputLayer, 0x10F797E2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    // The largest grid a layer takes: its bytes must fit a 32-bit size.
    static constexpr u64 kMaxPoints = 0x3FFFFFFFull;

    qIHmInputLayer() = default;

    // Points count X, points count Z, then (1.1) the name.
    bool Serialize(qISerializer& s) override;
    // The name when set, else the class's label.
    void GetClassLabel(qCTString<qChar>& out) const override;

    virtual void AttachToHeightMap(qCBasicHeightMapGo* map) { m_pHeightMap = map; }
    virtual void CopyData(qSHmLayerBlob& out) const { out.m_vBytes.Clear(); }
    // A blob of the layer's exact size replaces its data, and the whole grid becomes dirty.
    virtual void RestoreData(const qSHmLayerBlob&) {}
    virtual u32 GetChannelCount() const { return 1; }
    virtual void GetChannelLabel(qCTString<qChar>& out, u32 channel) const;
    virtual u32 GetByteSize() const { return 0; }

    u32 GetCountX() const { return m_uCountX; }
    u32 GetCountZ() const { return m_uCountZ; }
    void SetCounts(u32 countX, u32 countZ)
    {
        m_uCountX = countX;
        m_uCountZ = countZ;
    }
    const qCTString<qChar>& GetName() const { return m_sName; }
    void SetName(const qCTStringRef<qChar>& name) { m_sName = name; }
    qCBasicHeightMapGo* GetHeightMap() const { return m_pHeightMap; }

    // The height map's size over the counts; 0 along an axis without points or without a map.
    qCVec2 GetCellSize() const;
    qSHmGrid GetGrid() const;

    const qSHmRect& GetDirtyRegion() const { return m_oDirty; }
    void SetDirtyRegion(const qSHmRect& rect) { m_oDirty = rect; }
    void MarkAllDirty() { m_oDirty = qSHmRect{0, 0, i32(m_uCountX), i32(m_uCountZ)}; }
    void ClearDirty() { m_oDirty = qSHmRect::Cleared(); }
    bool IsDirtyInCells(i32 x, i32 z, i32 width, i32 depth) const { return m_oDirty.Overlaps(x, z, width, depth); }
    // A local area in world units, widened by a point on each side.
    bool IsDirtyInArea(f32 x, f32 z, f32 width, f32 depth) const;

protected:
    // Checks the counts before a grid of bytesPerPoint is read: a product that overflows or
    // cannot fit is refused with a report naming the layer.
    bool CheckCounts(qISerializer& s, u32 bytesPerPoint) const;
    // Reading: a grid longer than the rest of the input is refused before anything is allocated.
    bool CheckBytesLeft(qISerializer& s, u64 bytes) const;
    // The grid as the "HeightMap" chunk of exactly count x bytesPerPoint bytes; reading resizes
    // the buffer first and refuses a chunk of another size or longer than the input.
    bool SerializeGrid(qISerializer& s, void* data, u32 bytesPerPoint);
    // Sizes grid to the counts (refused, with a report, when they cannot be held).
    template <class T>
    bool PrepareGrid(qISerializer& s, qCTVector<T>& grid) const
    {
        const u64 points = u64(m_uCountX) * u64(m_uCountZ);
        if (u64(grid.GetCount()) == points)
            return true;
        if (!CheckCounts(s, u32(sizeof(T))) || !CheckBytesLeft(s, points * sizeof(T)))
            return false;
        grid.Resize(u32(points));
        return true;
    }

    u32 m_uCountX = 0;
    u32 m_uCountZ = 0;
    qCTString<qChar> m_sName;
    qSHmRect m_oDirty;
    qCBasicHeightMapGo* m_pHeightMap = nullptr;
};

class qCHmInputLayerHeight : public qIHmInputLayer
{
    Q_META_CLASS(qCHmInputLayerHeight, 0x10F799D3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCHmInputLayerHeight() = default;

    // The base; (1.4) geometry built; the heights unless the file is cooked with all geometry
    // built; (1.1) the height range; (1.2) the physics filter.
    bool Serialize(qISerializer& s) override;
    void CopyData(qSHmLayerBlob& out) const override;
    void RestoreData(const qSHmLayerBlob& blob) override;
    void GetChannelLabel(qCTString<qChar>& out, u32 channel) const override;
    u32 GetByteSize() const override { return m_vHeights.GetCapacity() * 4u; }

    qCTVector<f32>& GetHeights() { return m_vHeights; }
    const qCTVector<f32>& GetHeights() const { return m_vHeights; }
    // Minimum and maximum over all heights.
    void UpdateHeightRange();
    const qCVec2& GetHeightRange();
    void MarkRangeDirty() { m_bRangeDirty = true; }
    bool IsRangeDirty() const { return m_bRangeDirty; }
    bool IsGeometryBuilt() const { return m_bGeometryBuilt; }
    // Every height becomes the mean of its four neighbours, row by row in place; a missing
    // neighbour takes the point's own value.
    void Smooth();
    f32 SampleHeight(f32 x, f32 z) const;

    qCPhysicFilter m_oFilter{-1, 16, 1};

private:
    qCTVector<f32> m_vHeights;
    qCVec2 m_v2Range{0.0f, 0.0f};
    bool m_bRangeDirty = true;
    bool m_bGeometryBuilt = false;
};

class qIHmColorByteInputLayer : public qIHmInputLayer
{
    Q_META_CLASS(qIHmColorByteInputLayer, 0x112CBA38u)

public:
    qIHmColorByteInputLayer() = default;

    // Files from before this class existed recorded "qIHmInputLayer" in its place.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    u32 GetByteSize() const override
    {
        return u32(u64(GetBytesPerPoint()) * m_uCountX * m_uCountZ);
    }

    virtual u32 GetBytesPerPoint() const = 0;
    virtual u8* GetData() = 0;
    virtual const u8* GetData() const = 0;
    // Image of width x height RGBA8 pixels.
    virtual void ExportToImage(u32& width, u32& height, qCTVector<u32>& pixels) const = 0;
    virtual void ImportFromImage(u32 width, u32 height, const qCTVector<u32>& pixels) = 0;

    // One channel of the layer for HmSampleByte, as points of GetBytesPerPoint bytes.
    struct qSByteSampler
    {
        const u8* m_pData = nullptr;
        u32 m_uBytesPerPoint = 0;
        u64 m_uPoints = 0;
        qSHmGrid m_oGrid;

        u32 Sample(f32 x, f32 z) const { return HmSampleByte(m_oGrid, m_pData, m_uBytesPerPoint, m_uPoints, x, z); }
    };
    // A channel at or past the bytes per point gives a sampler without data (samples 0).
    qSByteSampler GetByteSampler(u32 channel) const;

protected:
    // The points the data holds.
    virtual u64 GetStoredPoints() const = 0;
};

class qCHmInputLayerColor : public qIHmColorByteInputLayer
{
    Q_META_CLASS(qCHmInputLayerColor, 0x10F8AA82u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr u32 kNameCount = 5;

    qCHmInputLayerColor();

    // The base; the pixels; (1.1) the four-channel flag; (1.2) the channel names.
    bool Serialize(qISerializer& s) override;
    void CopyData(qSHmLayerBlob& out) const override;
    void RestoreData(const qSHmLayerBlob& blob) override;
    u32 GetChannelCount() const override { return m_bFourChannels ? 4u : 5u; }
    void GetChannelLabel(qCTString<qChar>& out, u32 channel) const override;
    u32 GetBytesPerPoint() const override { return 4; }
    u8* GetData() override { return reinterpret_cast<u8*>(m_vPixels.GetData()); }
    const u8* GetData() const override { return reinterpret_cast<const u8*>(m_vPixels.GetData()); }
    void ExportToImage(u32& width, u32& height, qCTVector<u32>& pixels) const override;
    void ImportFromImage(u32 width, u32 height, const qCTVector<u32>& pixels) override;

    qCTVector<u32>& GetPixels() { return m_vPixels; }
    const qCTVector<u32>& GetPixels() const { return m_vPixels; }
    // The height map keeps its own copy in its colour texture.
    void FreePixels() { m_vPixels = qCTVector<u32>(); }
    const qCTString<qChar>& GetChannelName(u32 i) const { return m_asNames[i]; }
    void SetChannelName(u32 i, const qCTStringRef<qChar>& name) { m_asNames[i] = name; }
    u32 SampleRgba8(f32 x, f32 z) const;

    bool m_bFourChannels = false;

protected:
    u64 GetStoredPoints() const override { return m_vPixels.GetCount(); }

private:
    qCTVector<u32> m_vPixels;
    qCTString<qChar> m_asNames[kNameCount];
};

class qCHmInputLayerByteColorChannel : public qIHmColorByteInputLayer
{
    Q_META_CLASS(qCHmInputLayerByteColorChannel, 0x112CB212u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCHmInputLayerByteColorChannel() = default;

    // The base, then the bytes.
    bool Serialize(qISerializer& s) override;
    void CopyData(qSHmLayerBlob& out) const override;
    void RestoreData(const qSHmLayerBlob& blob) override;
    u32 GetBytesPerPoint() const override { return 1; }
    u8* GetData() override { return m_vBytes.GetData(); }
    const u8* GetData() const override { return m_vBytes.GetData(); }
    void ExportToImage(u32& width, u32& height, qCTVector<u32>& pixels) const override;
    void ImportFromImage(u32 width, u32 height, const qCTVector<u32>& pixels) override;

    qCTVector<u8>& GetBytes() { return m_vBytes; }

protected:
    u64 GetStoredPoints() const override { return m_vBytes.GetCount(); }

private:
    qCTVector<u8> m_vBytes;
};

// The selectors of one generator or effector.
struct qSHmSelectorList
{
    qCTVector<qCHmInputLayerSelector*> m_vpSelectors;
    qCBasicHeightMapGo* m_pHeightMap = nullptr;
    void* m_pOwner = nullptr;

    // Any registered selector resolves to a layer dirty in the local area.
    bool IsAnyDirtyInArea(f32 x, f32 z, f32 width, f32 depth) const;
    bool HasLayerIndex(u32 index) const;
};

class qCHmInputLayerSelector : public qISerializable
{
    Q_META_CLASS(qCHmInputLayerSelector, 0x11004D80u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr u32 kNone = 0xFFFFFFFFu;

    qCHmInputLayerSelector() = default;
    // A copy takes the choice only: it joins its own owner's list when that owner is attached.
    qCHmInputLayerSelector(const qCHmInputLayerSelector& other)
        : qISerializable(other), m_uLayerIndex(other.m_uLayerIndex), m_uChannel(other.m_uChannel)
    {
    }

    // Index, then channel.
    bool Serialize(qISerializer& s) override;

    // Null for no index, an index past the map's layers or a layer not of the required class.
    qIHmInputLayer* Resolve() const;
    template <class T>
    T* ResolveAs() const
    {
        return static_cast<T*>(Resolve());
    }
    // Joins list and takes its height map.
    void Register(qSHmSelectorList& list, const qIMetaClass* required);
    // "-", the reason it does not resolve, or the layer's channel label.
    void GetLabel(qCTString<qChar>& out) const;

    u32 m_uLayerIndex = 0;
    u32 m_uChannel = 0;

private:
    qSHmSelectorList* m_pList = nullptr;
    qCBasicHeightMapGo* m_pHeightMap = nullptr;
    const qIMetaClass* m_pRequired = nullptr;
};
