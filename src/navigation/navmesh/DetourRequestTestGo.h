// An editor object for test levels: it computes a path between its two points on the navigation
// mesh under them, walks it at a set speed, recomputes when a checking computation no longer
// matches the walked path, and draws the whole state. It has no effect on the game.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/navigation/DetourFlags.h"
#include "game_framework/navigation/DetourRequest.h"
#include "game_objects/PosRotGo.h"
#include "meta/GoPtr.h"

class qCBasicDetourNavMeshByTilesGo;
class qCDetourNavMeshByTiles;

class qCDetourRequestTestGo : public qCPosRotGo, public qIScheduleStep
{
    Q_META_CLASS(qCDetourRequestTestGo, 0x4CBEC1D3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 9;
    static constexpr u32 kAreaCostCount = 6;

    qCDetourRequestTestGo();
    qCDetourRequestTestGo(const qCDetourRequestTestGo&) = delete;
    qCDetourRequestTestGo& operator=(const qCDetourRequestTestGo&) = delete;
    ~qCDetourRequestTestGo() override;

    // The placed part, then the points, speed and walker, two reserved floats, the boxes switch and
    // the mesh pointer; later fields by stored minor (1 to 9).
    bool Serialize(qISerializer& s) override;
    // In the main scheduler, the mesh pointer resolved, the path computed.
    void OnEnterScene() override;
    // Only the mesh pointer looks again.
    void OnSceneChanged() override;
    void OnExitScene() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The scene's debug pass draws the object while "Path finders" is on.
    void DrawDebug(qCImRenderer& renderer) override;
    qCVec3 GetPosition() const override { return m_v3Handle; }
    // Both points follow the handle; then Refresh.
    void SetPosition(const qCVec3& position) override;
    qCVec3 GetWorldPosition() const override { return m_v3Handle; }
    static void _RegisterMembers(qIMetaClass* meta);

    // The walk and the check, once a frame.
    void Execute(const qSTime& time) override;

    // The path again; the walker starts over.
    void Refresh();
    void Sc_Refresh() { Refresh(); }
    // Detached, then (on a mesh whose grid is ready) attached and computed; a found path resets
    // cursor on it.
    void ComputeInto(qCDetourRequest& request, qSDetourPathCursor& cursor);
    // The mesh of the pointer's target, else the first mesh of the scene's world with built tiles
    // (unless any mesh will do) overlapping the start's search box.
    qCDetourNavMeshByTiles* FindMesh(bool needTiles) const;

    void SetStartPosition(const qCVec3& position);
    void SetEndPosition(const qCVec3& position);
    const qCVec3& GetStartPosition() const { return m_v3Start; }
    const qCVec3& GetEndPosition() const { return m_v3End; }
    void SwapStartAndEnd();
    // Only with no negative component.
    void SetStartHalfExtents(const qCVec3& extents);
    void SetEndHalfExtents(const qCVec3& extents);
    const qCVec3& GetStartHalfExtents() const { return m_v3StartHalfExtents; }
    const qCVec3& GetEndHalfExtents() const { return m_v3EndHalfExtents; }
    // The points in the world: rotated by the object's rotation, then placed at its position.
    qCVec3 ToWorld(const qCVec3& local) const;

    const qCDetourRequest& GetRequest() const { return m_oRequest; }
    const qSDetourPathCursor& GetCursor() const { return m_oCursor; }
    const qCVec3& GetWalker() const { return m_v3Walker; }
    f32 GetWalkedDistance() const { return m_fWalkedDistance; }

    bool m_bDrawSearchBoxes = true;
    bool m_bDrawStatusTexts = false;
    bool m_bDrawPathDistances = false;
    bool m_bDrawPathPolygons = false;
    bool m_bShowStartPolyInfo = false;
    bool m_bShowEndPolyInfo = false;
    bool m_bStartFromWalker = false;
    bool m_bDrawPathPoints = false;
    bool m_bResample = false;
    f32 m_fWalkSpeed = 1.0f;
    qCTGoPtr<qCBasicDetourNavMeshByTilesGo> m_pMeshGo;
    qCDetourFlagSet m_oIncludeFlags;
    qCDetourFlagSet m_oExcludeFlags;
    f32 m_afAreaCosts[kAreaCostCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

private:
    qCVec3 m_v3StartHalfExtents{1.0f, 1.0f, 1.0f};
    qCVec3 m_v3EndHalfExtents{1.0f, 1.0f, 1.0f};
    qCVec3 m_v3Start{-4.85f, 1.2f, -0.05f};
    qCVec3 m_v3End{-0.9f, 1.2f, 3.8f};
    qCVec3 m_v3Handle{0.0f, 0.0f, 0.0f};
    qCDetourRequest m_oRequest;
    qSDetourPathCursor m_oCursor;
    qCVec3 m_v3Walker;
    f32 m_fWalkedDistance = 0.0f;
    qCDetourRequest m_oCheckRequest;
    bool m_bStepAdded = false;
};
