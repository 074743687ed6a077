// The navigation world of one game scene: the tiled meshes and area marks of the scene register
// with it; it queues tiles for rebuilding and runs the rebuilds (on the long-term task scheduler,
// or on the main thread right after the scene starts or stops), and answers the scene-wide
// questions (which mesh serves an agent, which polygons lie in a box, which marks overlap).
// Meshes, tiles and marks belong to their objects; the world only lists them.
#pragma once

#include "game_framework/navigation/DetourMeshWorld.h"
#include "game_framework/navigation/PathFindingWorld.h"
#include "game_framework/navigation/DetourFlags.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "navigation/navmesh/DetourAreaMark.h"
#include "platform/Types.h"

#include <memory>

class qCCheckReport;
class qCDetourCrowd;
class qCDetourCrowdAgentSettings;
class qCDetourMeshTile;
class qCDetourNavMesh;
class qCDetourNavMeshByTiles;
class qCImRenderer;
class qCRebuildTaskSet;
class qIDetourMeshTileTriangleBuilder;
struct qSImDrawParams;

// How a mark is applied: made from a value and a mask, only polygons fully inside count.
struct qSDetourMarkOptions
{
    bool m_bFullyInside = true;
    bool m_bIncludeInactive = false;
    bool m_bGrowByAgentRadius = false;
    qCDetourFlagSet m_oValue{0};
    qCDetourFlagSet m_oMask{0};

    qSDetourMarkOptions(qCDetourFlagSet value, qCDetourFlagSet mask) : m_oValue(value), m_oMask(mask) {}
    // A full mask without bit 0x40 in the value: nothing to apply at run time.
    bool IsSkipped() const { return (m_oMask.m_u8Flags & 0x3F) == 0x3F && !(m_oValue.m_u8Flags & 0x40); }
};

class qCDetourWorld : public qIPathFindingWorld, public qIDetourMeshWorld
{
    Q_META_CLASS(qCDetourWorld, 0x015FA332u)

public:
    using FinishedCall = void (*)(void* object, bool finished);
    struct SFinishedListener
    {
        void* m_pObject;
        FinishedCall m_pCall;
        bool operator==(const SFinishedListener& other) const
        {
            return m_pObject == other.m_pObject && m_pCall == other.m_pCall;
        }
    };
    // The most polygons one axis-aligned mark collects per mesh.
    static constexpr i32 kMaxMarkedPolys = 1000;

    // Installs the navigation library's assertion hook (logged, then the caller goes on).
    qCDetourWorld();
    // Frees the listeners and the queue; a rebuild still held is dropped without waiting only when
    // its jobs are done (the scene stop has discarded any other).
    ~qCDetourWorld() override;

    qIPathFindingRequest* CreateRequest() override;
    void ReleaseRequest(qIPathFindingRequest* request) override;

    // Meshes and tiles
    // At the head of the list, linked to this world; then the added listeners.
    void AddNavMesh(qCDetourNavMeshByTiles& mesh);
    // The rebuild finished first; out of the list with its queued tiles, requests detached, link
    // cleared; then the removed listeners.
    void RemoveNavMesh(qCDetourNavMeshByTiles& mesh);
    // The rebuild finished first, then the tile leaves the queue, its owner and its grid slot.
    void UnregisterTile(qCDetourMeshTile& tile);
    // The rebuild finished first, then the tile leaves the queue.
    void UnqueueTile(qCDetourMeshTile& tile);
    bool OwnsTile(const qCDetourMeshTile& tile) const;
    bool IsQueued(const qCDetourMeshTile& tile) const;
    // Queues the registered tiles a change in the box can reach (the box grown by each mesh's agent
    // radius); the number newly queued.
    u32 QueueRebuildInBox(const qCBox3& box);
    // Every build-enabled mesh rebuilds its tiles round the point at once.
    void RebuildAroundPoint(const qCVec3& point);
    qIDetourMeshTileTriangleBuilder& GetTileTriangleBuilder() const;
    void SetTileTriangleBuilder(qIDetourMeshTileTriangleBuilder* builder) { m_pTriangleBuilder = builder; }
    qIDetourMeshTileTriangleBuilder* GetOwnTileTriangleBuilder() const { return m_pTriangleBuilder; }

    // Area marks
    // Into the list in ascending priority (a record equal to one listed goes after it).
    void AddAreaMark(qSDetourAreaMark& mark);
    void MarkAreaBox(const qCBox3& box, const qSDetourMarkOptions& options);
    void MarkAreaOrientedBox(const qSDetourAreaMark& mark, const qSDetourMarkOptions& options);
    bool CountPolysInBox(const qCBox3& box, const qSDetourMarkOptions& options, u32& count) const;
    bool CountPolysInOrientedBox(const qSDetourAreaMark& mark, const qSDetourMarkOptions& options, u32& count) const;
    // Data check (pass 0): an error for each pair of run-time marks whose grown boxes overlap.
    void CheckAreaMarks(u32 pass, qCCheckReport& report) const;

    // Crowds: owned by the world, newest first. A crowd is initialised on the current mesh of the
    // moment it is made.
    qCDetourCrowd* CreateCrowd(qCDetourCrowdAgentSettings* settings);
    void DestroyCrowd(qCDetourCrowd* crowd);
    bool HasCrowds() const { return !m_lCrowds.IsEmpty(); }
    const qCTNodeList<qCDetourCrowd>& GetCrowds() const { return m_lCrowds; }

    // Queries
    qCDetourNavMeshByTiles* FindActiveNavMesh(const qCVec3& centre, const qCVec3& halfExtents) const;
    qCDetourNavMeshByTiles* FindNavMeshForRadius(f32 radius, const qCVec3& centre, const qCVec3& halfExtents) const;
    void CollectNavMeshesForRadius(f32 radius, qCTVector<qCDetourNavMeshByTiles*>& out) const;
    // The first overlapping mesh with a polygon near the point decides; a vertical limit of 0 is
    // that mesh's walkable climb.
    bool IsNearNavMesh(const qCVec3& point, const qCVec3& halfExtents, f32 horizontalLimit, f32 verticalLimit) const;
    bool GetAreaAt(const qCVec3& point, const qCVec3& halfExtents, u8& area, u32& ref) const;
    void DebugDrawNavMeshesInBox(qCImRenderer& renderer, const qSImDrawParams& params, u32 ref, const qCVec3& centre,
                                 const qCVec3& halfExtents) const;

    qIDetourRequestMesh* FindMeshForRadius(f32 radius, const qCVec3& centre, const qCVec3& halfExtents) const override;
    bool MeshOverlapsBox(const qIDetourRequestMesh& mesh, const qCVec3& centre,
                         const qCVec3& halfExtents) const override;

    // Rebuild cycle
    // A finished rebuild is applied and dropped; the finished listeners are told.
    void CollectRebuild();
    // The queued tiles become a new rebuild: submitted when running, else built here at once.
    void StartRebuild(bool running);
    // Wait for the rebuild by running its jobs, then apply it (Finish) or drop it (Discard).
    void FinishRebuild();
    void DiscardRebuild();
    bool HasRebuild() const { return m_pCurrentRebuild != nullptr; }

    const qCTVector<qCDetourNavMeshByTiles*>& GetNavMeshes() const { return m_vpNavMeshes; }
    const qCTNodeList<qSDetourAreaMark>& GetAreaMarks() const { return m_lAreaMarks; }
    const qCTVector<qCDetourMeshTile*>& GetQueuedTiles() const { return m_vpQueuedTiles; }

    // The single whole mesh crowds walk on; the first single-mesh object to enter wins.
    qCDetourNavMesh* m_pCurrentNavMesh = nullptr;
    // A fixed transform for what draws in the world's frame.
    qCMatrix4 m_oDebugTransform;
    qCTVector<SFinishedListener> m_vRebuildFinishedListeners;

private:
    std::unique_ptr<qCRebuildTaskSet> m_pCurrentRebuild;
    qIDetourMeshTileTriangleBuilder* m_pTriangleBuilder = nullptr;
    // Newest first.
    qCTVector<qCDetourNavMeshByTiles*> m_vpNavMeshes;
    qCTNodeList<qSDetourAreaMark> m_lAreaMarks;
    qCTVector<qCDetourMeshTile*> m_vpQueuedTiles;
    qCTNodeList<qCDetourCrowd> m_lCrowds;

    void WaitForRebuild();
    void EndRebuild();
    void CallRebuildFinished();
};
