// What turns a height map's data into something the game uses (render tiles, a physics height
// field...): the height map drives every generator through attach, enter scene, generate, update,
// clear and exit scene.
#pragma once

#include "kernel/text/String.h"
#include "meta/Serializable.h"
#include "world/HmInputLayer.h"

class qCImRenderer;
struct qSGoDebugDrawParams;
struct qSTime;

// Refresh flags of a generation.
struct qSHmGenerateFlags
{
    bool m_bForce = false;
    bool m_bReloadMaterials = false;
};

class qIHmGenerator : public qISerializable
{
    Q_META_CLASS(qIHmGenerator, 0x10F67F53u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // Ray-cast answers.
    enum ERayResult : u32
    {
        Ray_Miss = 0,
        Ray_Hit = 1,
        Ray_NotSupported = 2,
    };

    qIHmGenerator() = default;
    // A copy is attached to no map: its selectors join a list when the copy is attached.
    qIHmGenerator(const qIHmGenerator& other)
        : qISerializable(other), m_bEnabled(other.m_bEnabled), m_oLayerSelector(other.m_oLayerSelector),
          m_sName(other.m_sName)
    {
    }
    ~qIHmGenerator() override = default;

    // Enabled; (1.1, always written) the layer selector in place; (1.2) the name.
    bool Serialize(qISerializer& s) override;
    // The name when set, else the class's label.
    void GetClassLabel(qCTString<qChar>& out) const override;

    virtual void OnEnterScene() {}
    virtual void OnExitScene() {}
    // Stores the map and registers the layer selector, which requires a height layer.
    virtual void AttachToHeightMap(qCBasicHeightMapGo* map);
    virtual void OnPositionChanged() {}
    virtual void Generate(const qSHmGenerateFlags& flags) = 0;
    virtual void Clear() = 0;
    // view: the height map's debug view.
    virtual void DebugDraw(qCImRenderer*, const qSGoDebugDrawParams&) {}
    virtual void GameUpdate(const qSTime&) {}
    virtual void SetVisible(bool) {}
    virtual u64 GetMemoryUsage() const { return 0; }
    // from and to in world space; distance along the segment, the hit point and the map's box out.
    virtual u32 RayCast(const qCVec3&, const qCVec3&, f32&, qCVec3&, qCBox3&) { return Ray_NotSupported; }

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    qCBasicHeightMapGo* GetHeightMap() const { return m_pHeightMap; }
    qCHmInputLayerSelector& GetLayerSelector() { return m_oLayerSelector; }
    const qSHmSelectorList& GetSelectorList() const { return m_oSelectors; }
    void SetName(const qCTStringRef<qChar>& name) { m_sName = name; }

    // The selected height layer, or null.
    qCHmInputLayerHeight* GetSelectedHeightLayer() const;
    // The selected layer's heights (its range marked dirty unless told otherwise: callers that
    // read the heights many times in one pass mark it once), else the map's own heights.
    const qCTVector<f32>& GetHeightsSource(bool markRangeDirty = true) const;
    // From the selected layer, else from the map.
    void GetPointsCount(u32& countX, u32& countZ) const;
    qCVec2 GetCellSize() const;
    // The selected layer's, else (0, 0).
    qCVec2 GetHeightRange() const;

protected:
    bool m_bEnabled = true;
    qCHmInputLayerSelector m_oLayerSelector;
    qCTString<qChar> m_sName;
    qCBasicHeightMapGo* m_pHeightMap = nullptr;
    qSHmSelectorList m_oSelectors;
};
