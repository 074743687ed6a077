// The brick wall: on activation it walks a grid of brick cells and, for each, publishes the brick's
// offset (in the wall entity's axes, with a seeded jitter) and direction, then activates one of
// three entity spawner components of its entity, chosen by the same seeded generator, whose
// locators read those values. It counts the bricks that go away and activates its broken target
// at a threshold; deactivation takes every brick away.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/Vector.h"

class qCEntityCpntEntitySpawner;

class qCTkEntityCpntWallSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntWallSettings, 0x140FD840u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    static constexpr u32 kSpawnerCount = 3;

    qCTkEntityCpntWallSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Layers (x), rows (y), columns (z).
    qCVec3 m_v3Counts{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Spacing{0.0f, 0.0f, 0.0f};
    u32 m_uBreakThreshold = 5;
    qCEntityCpntPicker m_oBrokenTarget{this};
    qCEntityCpntPicker m_aoBrickSpawners[kSpawnerCount];
    u32 m_uSeed = 0;
    f32 m_fJitterMin = 0.0f;
    f32 m_fJitterMax = 0.2f;
};

class qCTkEntityCpntWall : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntWall, 0x140FD841u)

public:
    static constexpr u32 kBrickOffsetValueId = 0x140FD843u;
    static constexpr u32 kBrickDirectionValueId = 0x140FD849u;
    // More bricks than this in one wall is taken for broken data.
    static constexpr u32 kMaxBricks = 100000;

    qCTkEntityCpntWall() = default;
    qCTkEntityCpntWall(const qCTkEntityCpntWall& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // The brick count, or the missing-spawner note.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void BuildWall();
    void ClearBricks();
    void OnBrickDestroyed(qCEntity* entity);

    u32 GetBrokenCount() const { return m_uBrokenCount; }
    bool HasAllSpawners() const;
    // The cell counts the grid walks: the stored counts truncated, negative (or not a number) as 0.
    static i32 CellCount(f32 count);

private:
    const qCTkEntityCpntWallSettings* GetWallSettings() const
    {
        return static_cast<const qCTkEntityCpntWallSettings*>(m_pSettings);
    }

    qCEntityValueListeners m_oOffsetListeners;
    qCEntityValueListeners m_oDirectionListeners;
    qIEntityCpnt* m_pBrokenTarget = nullptr;
    u32 m_uBrokenCount = 0;
    u32 m_uRandomState = 1;
    qCEntityCpntEntitySpawner* m_apSpawners[qCTkEntityCpntWallSettings::kSpawnerCount] = {};
};
