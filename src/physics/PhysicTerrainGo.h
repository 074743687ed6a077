// Height-field ground for a level: the component samples the render geometry of a source object
// on a regular grid inside a box, keeps the heights with the level data and, while in a scene,
// owns one terrain body built from them. The terrain game object carries one such component.
#pragma once

#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/GoComponent.h"
#include "game_objects/PosRotGo.h"
#include "maths/Box.h"
#include "maths/Vector.h"

class qCPhysicTerrainGoCpt : public qITransformedGoCpt
{
    Q_META_CLASS(qCPhysicTerrainGoCpt, 0x0EB89779u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;
    // Larger grids are refused: sampling and the body would take the whole memory.
    static constexpr u64 kMaxSamples = u64(1) << 24;

    qCPhysicTerrainGoCpt();
    ~qCPhysicTerrainGoCpt() override;

    // The follow flag, world bounds, source, cell size, then by stored minor version the grid (2),
    // the filter (3) and the local bounds (4; older data compute them from the owner's place).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The world bounds follow the owner; the body keeps its place until it is built again.
    void OnOwnerTransformChanged(u32 mask, bool local) override;

    // Samples the source's geometry into the grid and replaces the body. Nothing changes without
    // a resolved source carrying geometry; an unusable box or cell size is refused with a warning.
    void RecomputeHeights();
    // A body from the stored grid (nothing for an empty grid; a grid that does not fit its size or
    // cell size is refused with a warning).
    void BuildTerrainBody();
    void DestroyTerrainBody();
    void SetLocalBounds(const qCBox3& bounds);
    void GetDebugBox(qCOBox3& out) const;

    // The height of column i and row j (no bound checks).
    f32 GetHeight(u32 column, u32 row) const { return m_vfHeights[column + row * m_uColumns]; }
    void SetGrid(u32 columns, u32 rows, const qCTVector<f32>& heights);
    u32 GetColumnCount() const { return m_uColumns; }
    u32 GetRowCount() const { return m_uRows; }
    const qCTVector<f32>& GetHeights() const { return m_vfHeights; }
    qIPhysicTerrain* GetTerrainBody() const { return m_pTerrain; }
    qCTGoPtr<qCGameObject>& GetSource() { return m_oSource; }

    qCPhysicFilter m_oFilter{-1, 0x1, ~u64(1)};
    qCBox3 m_oWorldBounds;
    qCBox3 m_oLocalBounds;
    qCVec2 m_v2CellSize{1.0f, 1.0f};

private:
    // Why the grid cannot make a body, or null.
    const char* CheckGrid() const;
    qCVec3 OwnerPosition() const;

    qCTVector<f32> m_vfHeights;
    u32 m_uColumns = 0;
    u32 m_uRows = 0;
    qCTGoPtr<qCGameObject> m_oSource;
    qIPhysicTerrain* m_pTerrain = nullptr;
};

class qCPhysicTerrainGo : public qCPosRotGo
{
    Q_META_CLASS(qCPhysicTerrainGo, 0x0EB88F24u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCPhysicTerrainGo();
    ~qCPhysicTerrainGo() override;

    // The placed part, then the component as an object record.
    bool Serialize(qISerializer& s) override;
    // The component's bounds under the identity: the box does not follow the object.
    void GetDebugBox(qCOBox3& out) const override;
    // The component hears of every move.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;

    void Sc_RecomputeHeightMapFromGo() { m_oTerrain.RecomputeHeights(); }
    qCPhysicTerrainGoCpt& GetTerrain() { return m_oTerrain; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCPhysicTerrainGoCpt m_oTerrain;
};
