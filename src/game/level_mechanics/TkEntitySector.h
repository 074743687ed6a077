// The game's entity sector: an activation outline with a vertical extent, tested each frame
// against the player character, wakes the engine sector when the player comes in and puts it
// back to sleep once the player is beyond the exit margin. It also shows the tiles of the
// matching height map ("_Base" level to "_HM" level) only while the sector is awake.
#pragma once

#include "entity/EntitySectorGo.h"
#include "maths/Box.h"
#include "maths/Line.h"

class qCBasicHeightMapGo;

class qCTkEntitySectorGo : public qCEntitySectorGo
{
    Q_META_CLASS(qCTkEntitySectorGo, 0x1556D401u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    static constexpr i32 kSectorStepPriority = 5001;

    qCTkEntitySectorGo();

    // The engine sector's fields, then the outline, its height, the exit margin (1.4) and the
    // height-map switch (1.5).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    void GetDebugBox(qCOBox3& out) const override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // Every change of the engine sector (the player's side, scripts, the game stop): the tiles
    // follow first, then the engine sector.
    void SetEnabled(bool enabled, bool progressive) override;
    // Whether the player's position tests differently from the sector's state now.
    bool HasPendingChange() const;
    // The test of a position against the outline, from the current side.
    bool TestInside(const qCVec3& p) const;
    void SectorStep(const qSTime& time);
    // The "_Base" to "_HM" rename of a level name.
    static qCTString<> HeightMapLevelName(const qCTStringRef<>& name);
    void RecomputeBounds();

    qCBasicHeightMapGo* GetHeightMap() const { return m_pHeightMap; }
    bool AreTilesShown() const { return m_bTilesShown; }

    qCLine3d m_oActivationOutline;
    f32 m_fActivationHeight = 10.0f;
    f32 m_fExitMargin = 10.0f;
    bool m_bDriveHeightMap = true;

private:
    // Shows or hides the height map's tiles; the result is kept.
    void DriveTiles(bool show);
    void FindHeightMap();
    bool PlayerPosition(qCVec3& out) const;

    qCBox3 m_oBounds;
    qCBasicHeightMapGo* m_pHeightMap = nullptr;
    bool m_bTilesShown = true;
    bool m_bLastRequest = false;
    // The sector's own step in its scene's scaled list, and the list it joined.
    qCCallScheduleStep m_oSectorStep{kSectorStepPriority};
    qCScheduler* m_pSectorSteps = nullptr;
};
