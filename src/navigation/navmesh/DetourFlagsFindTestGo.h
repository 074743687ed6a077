// An editor object for test levels: around its position it finds the nearest polygon carrying its
// flags within its search box and draws the navigation mesh's query cell there with the cell's
// coordinates, the search box, the polygon and two labels. It has no effect on the game.
#pragma once

#include "game_objects/GameAtomStep.h"
#include "game_objects/PosRotGo.h"
#include "meta/GoPtr.h"

class qCBasicDetourNavMeshByTilesGo;
class qCDetourNavMeshByTiles;

class qCDetourFlagsFindTestGo : public qCPosRotGo
{
    Q_META_CLASS(qCDetourFlagsFindTestGo, 0x4CBEC1E7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCDetourFlagsFindTestGo();
    qCDetourFlagsFindTestGo(const qCDetourFlagsFindTestGo&) = delete;
    qCDetourFlagsFindTestGo& operator=(const qCDetourFlagsFindTestGo&) = delete;
    ~qCDetourFlagsFindTestGo() override;

    // The placed part, the mesh pointer, the flags, the half extent (one radius before minor 1),
    // the wireframe switch (minor 2 on).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    // Searches, then draws.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The scene's debug pass draws the object while "Path finding environment" is on.
    void DrawDebug(qCImRenderer& renderer) override;
    // At the world position, half size the half extent about the record box's own centre.
    void GetDebugBox(qCOBox3& out) const override;
    static void _RegisterMembers(qIMetaClass* meta);

    void _GameUpdate(const qSTime&) {}
    // The nearest polygon whose flags pass the searched ones within the search box: on the
    // linked mesh, else on the first mesh of the scene's world that has one.
    void Search();
    u32 Ui_GetPolyRef() const { return m_uPolyRef; }
    bool IsFound() const { return m_bFound; }
    // The labels' texts: the searched flags' names (or "<none>"), else "<not found>"; the reference.
    void GetLabels(qCTString<qChar>& flags, qCTString<qChar>& reference) const;

    // The query cell round pos in the tile box, on the grid of cell size cellSize: lo with bit 0
    // clear, hi with it set, per axis.
    static void ComputeQueryCell(const qCVec3& pos, const qCBox3& tileBox, f32 cellSize, u16 lo[3], u16 hi[3]);

    qCTGoPtr<qCBasicDetourNavMeshByTilesGo> m_pMeshGo;
    qCVec3 m_v3HalfExtent{1.0f, 1.0f, 1.0f};
    u8 m_u8Flags = 0;
    bool m_bWDrawPolyWireframe = true;

private:
    using UpdateStep = qCTGameAtomArrayScheduleStep<qCDetourFlagsFindTestGo, &qCDetourFlagsFindTestGo::_GameUpdate, 1,
                                                    0x4CBEC1E7u>;

    qCDetourNavMeshByTiles* GetTargetMesh() const;

    bool m_bFound = false;
    u32 m_uPolyRef = 0;
    qCGameAtomStepMembership m_oUpdate;
};
