/*
 * Keeps the meshes, area marks, crowds and queued tiles of a scene and takes changed tiles through
 * a rebuild. QueueRebuildInBox fills the queue, StartRebuild gathers the triangles of the queued
 * tiles into a task set, and CollectRebuild or FinishRebuild applies the finished set.
 * m_pCurrentRebuild holds one set at a time; the set is given the tiles themselves, so the calls
 * that take a mesh or tile away finish it first. Marking and counting share CollectPolys, which
 * finds the polygons of one mesh under a box.
 */
#include "navigation/navmesh/DetourWorld.h"

#include "app/TaskScheduler.h"
#include "game_framework/CheckReport.h"
#include "game_framework/navigation/DetourRequest.h"
#include "kernel/system/Log.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourCrowd.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "navigation/navmesh/RebuildTaskSet.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <unordered_set>

// The library declares its hook only in builds with assertions; it is there in every build.
void dtAssertFailSetCustom(void (*assertFailFunc)(const char* expression, const char* file, int line));

Q_META_CLASS_REGISTER(qCDetourWorld, qIPathFindingWorld, MetaClassOption_NoCopy, nullptr)

namespace
{
void LogDetourAssertion(const char* expression, const char* file, int line)
{
    // The library's strings are tested first because a null pointer must not be printed with %s.
    qLogError("Navigation library assertion failed: %s (%s:%d)", expression ? expression : "?", file ? file : "?",
              line);
}

bool BoxesOverlap(const qCBox3& a, const qCBox3& b)
{
    return a.Intersects(b);
}

// The polygons of the mesh under the box (the oriented box when given), at most max: only those
// whose every vertex lies in the box (grown by twice the cell size) when fully inside is asked.
bool CollectPolys(const qCDetourNavMeshByTiles& mesh, const qCBox3& box, const qCMatrix4* orientation,
                  const qSDetourMarkOptions& options, qCTVector<u32>& out, i32 max)
{
    // Emptied before any early return, so a caller that reuses one vector for several meshes
    // cannot see the polygons of the mesh before.
    out.Clear();
    if (!mesh.m_pDetourMesh)
        return false;
    qCBox3 local = box;
    // The two growths add up: with an agent radius of 0.5 and a cell size of 0.25, a box with both
    // options grows by 0.5 + 2 * 0.25 = 1.0.
    if (options.m_bGrowByAgentRadius)
        local.InflateBy(mesh.m_oConfig.GetWalkableRadius());
    if (options.m_bFullyInside)
        local.InflateBy(2.0f * mesh.m_oConfig.m_oRecast.cs);
    const qCOBox3 oriented(orientation ? *orientation : qCMatrix4::Identity, local);
    qCBox3 world = local;
    // The library searches axis-aligned boxes only, so an oriented box is searched through its
    // world bounds. The vertex test below then drops what lies in the corners outside it; without
    // fully inside that test does not run, and polygons in those corners count too.
    if (orientation)
        oriented.GetWorldBounds(&world);
    const qCVec3 mid = world.GetCenter();
    const qCVec3 extent = world.GetExtent() * 0.5f;
    const float centre[3] = {mid[0], mid[1], mid[2]}, half[3] = {extent[0], extent[1], extent[2]};
    dtNavMeshQuery query;
    // No path is searched with this query, so a pool of 2 nodes is enough.
    if (dtStatusFailed(query.init(mesh.m_pDetourMesh, 2)))
        return false;
    dtQueryFilter filter;
    // Every flag bit is accepted and none excluded. The library's filter still turns down a
    // polygon whose flags are all 0, as it shares no bit with the include mask.
    filter.setIncludeFlags(0xFFFF);
    filter.setExcludeFlags(0);
    qCTVector<dtPolyRef> refs;
    refs.Resize(u32(max));
    i32 count = 0;
    // A full buffer is not a failure: the query stops adding at max and the rest of the polygons
    // are left out. A polygon returned twice uses up two of these places.
    if (dtStatusFailed(query.queryPolygons(centre, half, &filter, refs.GetData(), &count, max)))
        return false;
    // The library can return one polygon twice (a box reaching a tile's minimum corner gives its
    // first polygon again): each is kept once.
    std::unordered_set<dtPolyRef> seen;
    for (i32 i = 0; i < count; ++i)
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (!seen.insert(refs[u32(i)]).second ||
            dtStatusFailed(mesh.m_pDetourMesh->getTileAndPolyByRef(refs[u32(i)], &tile, &poly)))
            continue;
        // Without fully inside every polygon the query found counts.
        bool keep = true;
        for (u8 v = 0; options.m_bFullyInside && keep && v < poly->vertCount; ++v)
        {
            // Vertices are stored as three floats each, so vertex index 5 starts at float 15.
            const f32* p = &tile->verts[poly->verts[v] * 3];
            const qCVec3 vertex(p[0], p[1], p[2]);
            keep = orientation ? oriented.Contains(vertex) : local.Contains(vertex);
        }
        if (keep)
            out.Append(refs[u32(i)]);
    }
    // True with an empty list means that the mesh was searched and nothing matched; false means
    // that it could not be searched.
    return true;
}

// A large enough collection for an oriented box: every polygon of every tile at most.
i32 MaxPolysOf(const qCDetourNavMeshByTiles& mesh)
{
    // Multiplied in 64 bits so that large limits cannot overflow. 256 polygons in 100 tiles give
    // 25600; 4096 in 1024 tiles would give 4194304, so 65536 is used, as it is when either limit
    // is 0.
    const i64 all = i64(mesh.m_iMaxPolysPerTile) * i64(mesh.m_iMaxTiles);
    return all > 0 && all < 65536 ? i32(all) : 65536;
}
} // namespace

qCDetourWorld::qCDetourWorld()
{
    m_oDebugTransform.SetTranslation(qCVec3(0.0f, 0.2f, 0.0f));
    // The hook is global to the library. It is a plain function that uses nothing of this world,
    // so it can stay installed after the world is gone.
    dtAssertFailSetCustom(&LogDetourAssertion);
}

qCDetourWorld::~qCDetourWorld()
{
    // A rebuild whose jobs still run cannot be freed under them: the scene stop discards it
    // first; one left here is waited for rather than torn down under a worker.
    if (m_pCurrentRebuild && !m_pCurrentRebuild->IsDone())
        WaitForRebuild();
    m_pCurrentRebuild.reset();
    // Ends because DestroyCrowd unlinks the crowd it is given, which makes the next one the first.
    while (!m_lCrowds.IsEmpty())
        DestroyCrowd(m_lCrowds.GetFirst());
}

qCDetourCrowd* qCDetourWorld::CreateCrowd(qCDetourCrowdAgentSettings* settings)
{
    auto* crowd = new qCDetourCrowd(this);
    crowd->Init(settings);
    m_lCrowds.Prepend(crowd);
    return crowd;
}

void qCDetourWorld::DestroyCrowd(qCDetourCrowd* crowd)
{
    if (!crowd)
        return;
    // Unlinked before the delete, so that the list does not hold a freed crowd.
    qCTNodeList<qCDetourCrowd>::Unlink(crowd);
    crowd->m_pSettings = nullptr;
    crowd->m_uAgentCapacity = 0;
    delete crowd;
}

qIPathFindingRequest* qCDetourWorld::CreateRequest()
{
    auto* request = new qCDetourRequest();
    request->m_pWorld = this;
    return request;
}

void qCDetourWorld::ReleaseRequest(qIPathFindingRequest* request)
{
    if (!request)
        return;
    // The cast is unchecked: the request must be one that CreateRequest made.
    auto* detour = static_cast<qCDetourRequest*>(request);
    detour->m_pWorld = nullptr;
    delete detour;
}

void qCDetourWorld::AddNavMesh(qCDetourNavMeshByTiles& mesh)
{
    *m_vpNavMeshes.InsertAt(0) = &mesh;
    mesh.SetWorld(this);
    // The listeners are called from a copy, so one that adds or removes listeners during its call
    // does not disturb the loop. A listener removed that way is still called this time.
    const qCTVector<SMeshListener> listeners = m_vNavMeshAddedListeners;
    for (const SMeshListener& listener : listeners)
        listener.m_pCall(listener.m_pObject, &mesh);
}

void qCDetourWorld::RemoveNavMesh(qCDetourNavMeshByTiles& mesh)
{
    // The running set may hold tiles of this mesh, so it is applied while they still exist. The
    // rebuild-finished listeners therefore run before the mesh leaves the list.
    FinishRebuild();
    m_vpNavMeshes.Remove(&mesh);
    // Its queued tiles would otherwise be built for a mesh that may be gone by then.
    for (u32 i = m_vpQueuedTiles.GetCount(); i-- > 0;)
        if (m_vpQueuedTiles[i]->m_pOwner == &mesh)
            m_vpQueuedTiles.RemoveAt(i);
    mesh.DetachFromWorld();
    const qCTVector<SMeshListener> listeners = m_vNavMeshRemovedListeners;
    for (const SMeshListener& listener : listeners)
        listener.m_pCall(listener.m_pObject, &mesh);
}

void qCDetourWorld::UnregisterTile(qCDetourMeshTile& tile)
{
    // Finished first because the set was given this tile when the rebuild started and applies its
    // result later.
    FinishRebuild();
    m_vpQueuedTiles.Remove(&tile);
    // The owner is needed to leave the grid, so it is cleared only afterwards. A tile without an
    // owner skips the grid.
    if (qCDetourNavMeshByTiles* mesh = tile.m_pOwner)
        mesh->UnregisterTileFromGrid(tile);
    tile.m_pOwner = nullptr;
}

void qCDetourWorld::UnqueueTile(qCDetourMeshTile& tile)
{
    FinishRebuild();
    m_vpQueuedTiles.Remove(&tile);
}

bool qCDetourWorld::OwnsTile(const qCDetourMeshTile& tile) const
{
    // Compares addresses only and reads nothing from the tile.
    for (const qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
        for (const qCDetourMeshTile* held : mesh->m_vTileGrid)
            if (held == &tile)
                return true;
    return false;
}

bool qCDetourWorld::IsQueued(const qCDetourMeshTile& tile) const
{
    for (const qCDetourMeshTile* queued : m_vpQueuedTiles)
        if (queued == &tile)
            return true;
    return false;
}

u32 qCDetourWorld::QueueRebuildInBox(const qCBox3& box)
{
    u32 added = 0;
    qCTVector<qCDetourMeshTile*> tiles;
    for (qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
    {
        qCBox3 grown = box;
        // Geometry affects the walkable surface up to an agent radius away: with a radius of 0.5,
        // a change from x = 0 to 4 reaches tiles between -0.5 and 4.5.
        grown.InflateBy(mesh->m_oConfig.GetWalkableRadius());
        if (!mesh->OverlapsBox(grown))
            continue;
        tiles.Clear();
        mesh->CollectTilesInBox(grown.m_v3Min, grown.m_v3Max, tiles);
        // A tile is queued once however many changes touch it. One already taken into a running
        // rebuild has left the queue, so a later change queues it again.
        for (qCDetourMeshTile* tile : tiles)
            if (!IsQueued(*tile))
            {
                m_vpQueuedTiles.Append(tile);
                ++added;
            }
    }
    return added;
}

void qCDetourWorld::RebuildAroundPoint(const qCVec3& point)
{
    for (qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
        if (mesh->m_bBuildEnabled)
            mesh->RebuildTilesAt(point);
}

qIDetourMeshTileTriangleBuilder& qCDetourWorld::GetTileTriangleBuilder() const
{
    // Falls back to a shared null builder, so callers get a usable reference even when no builder
    // was set.
    return m_pTriangleBuilder ? *m_pTriangleBuilder : qCNullDetourMeshTileTriangleBuilder::GetShared();
}

void qCDetourWorld::AddAreaMark(qSDetourAreaMark& mark)
{
    qSDetourAreaMark* head = m_lAreaMarks.IsEmpty() ? nullptr : m_lAreaMarks.GetFirst();
    if (!head)
    {
        m_lAreaMarks.Append(&mark);
        return;
    }
    if (m_lAreaMarks.GetCount() == 1)
    {
        if (mark.m_iPriority >= head->m_iPriority)
            m_lAreaMarks.Append(&mark);
        else
            m_lAreaMarks.Prepend(&mark);
        return;
    }
    if (mark.m_iPriority < head->m_iPriority)
    {
        m_lAreaMarks.Prepend(&mark);
        return;
    }
    // Walks to the last mark of lower priority: adding 5 to a list of 1, 3, 7 stops at 3 and
    // inserts before 7. When no higher mark follows, the insertion point is the end of the list.
    qSDetourAreaMark* at = head;
    for (qSDetourAreaMark* next = m_lAreaMarks.Next(at); next != m_lAreaMarks.GetEnd() &&
                                                         next->m_iPriority < mark.m_iPriority;
         next = m_lAreaMarks.Next(at))
        at = next;
    m_lAreaMarks.InsertBefore(&mark, m_lAreaMarks.Next(at));
}

void qCDetourWorld::MarkAreaBox(const qCBox3& box, const qSDetourMarkOptions& options)
{
    // With mask 0x3F, value 0x04 stops here, while value 0x44 goes on because of bit 0x40. A
    // narrower mask such as 0x0F goes on with any value.
    if (options.IsSkipped())
        return;
    qCTVector<u32> refs;
    for (qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
        if ((mesh->m_bActive || options.m_bIncludeInactive) &&
            CollectPolys(*mesh, box, nullptr, options, refs, kMaxMarkedPolys))
            mesh->ApplyMarkToPolys(refs.GetData(), refs.GetCount(), options.m_oValue.m_u8Flags,
                                   options.m_oMask.m_u8Flags);
}

void qCDetourWorld::MarkAreaOrientedBox(const qSDetourAreaMark& mark, const qSDetourMarkOptions& options)
{
    if (options.IsSkipped())
        return;
    qCTVector<u32> refs;
    // The mark's box is in the space of its transform; without a transform it is taken as a world
    // box.
    const qCMatrix4& orientation = mark.m_pTransform ? *mark.m_pTransform : qCMatrix4::Identity;
    // The limit comes from the mesh here, not from kMaxMarkedPolys, so an oriented box can take in
    // more than 1000 polygons.
    for (qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
        if ((mesh->m_bActive || options.m_bIncludeInactive) &&
            CollectPolys(*mesh, mark.m_oBox, &orientation, options, refs, MaxPolysOf(*mesh)))
            mesh->ApplyMarkToPolys(refs.GetData(), refs.GetCount(), options.m_oValue.m_u8Flags,
                                   options.m_oMask.m_u8Flags);
}

bool qCDetourWorld::CountPolysInBox(const qCBox3& box, const qSDetourMarkOptions& options, u32& count) const
{
    count = 0;
    bool any = false;
    qCTVector<u32> refs;
    for (const qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
        if ((mesh->m_bActive || options.m_bIncludeInactive) &&
            CollectPolys(*mesh, box, nullptr, options, refs, kMaxMarkedPolys))
        {
            count += refs.GetCount();
            // Set by a search that worked, not by what it found: the result can be true with a
            // count of 0. It is false when no mesh could be searched.
            any = true;
        }
    return any;
}

bool qCDetourWorld::CountPolysInOrientedBox(const qSDetourAreaMark& mark, const qSDetourMarkOptions& options,
                                            u32& count) const
{
    count = 0;
    bool any = false;
    qCTVector<u32> refs;
    const qCMatrix4& orientation = mark.m_pTransform ? *mark.m_pTransform : qCMatrix4::Identity;
    for (const qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
        if ((mesh->m_bActive || options.m_bIncludeInactive) &&
            CollectPolys(*mesh, mark.m_oBox, &orientation, options, refs, MaxPolysOf(*mesh)))
        {
            count += refs.GetCount();
            any = true;
        }
    return any;
}

void qCDetourWorld::CheckAreaMarks(u32 pass, qCCheckReport& report) const
{
    if (pass != 0)
        return;
    f32 a = 0.0f, b = 0.0f;
    for (const qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
    {
        const f32 cs = mesh->m_oConfig.m_oRecast.cs;
        // The largest value of each kind is kept, and the two can come from different meshes:
        // radius 0.5 with cell size 0.25 and radius 1.0 with cell size 0.2 give a = 1.2 and b =
        // 0.25. Marks are thus grown enough for every mesh, by a sideways and by b in height.
        a = std::fmax(a, mesh->m_oConfig.GetWalkableRadius() + cs);
        b = std::fmax(b, cs);
    }
    const auto worldBox = [&](const qSDetourAreaMark& mark) {
        qCBox3 local = mark.m_oBox;
        local.Inflate(qCVec3(a, b, a));
        qCBox3 world;
        world.SetTransformed(mark.m_pTransform ? *mark.m_pTransform : qCMatrix4::Identity, local);
        return world;
    };
    for (qSDetourAreaMark* first : m_lAreaMarks)
    {
        if (first->IsInertAtRunTime())
            continue;
        const qCBox3 firstBox = worldBox(*first);
        // Starting after the first mark reports each pair once and never compares a mark with
        // itself.
        for (qSDetourAreaMark* second = m_lAreaMarks.Next(first); second != m_lAreaMarks.GetEnd();
             second = m_lAreaMarks.Next(second))
        {
            if (second->IsInertAtRunTime() || !BoxesOverlap(firstBox, worldBox(*second)))
                continue;
            const qCTString<qChar> text = qCTString<qChar>::FromFormat("Mark Areas intersection (please check the navMesh at the intersection) : MarkArea of '%s' "
                        "<---> MarkArea of '%s'.",
                        first->m_sName.CStr(), second->m_sName.CStr());
            report.AddError(text, first->m_pOwner);
        }
    }
}

qCDetourNavMeshByTiles* qCDetourWorld::FindActiveNavMesh(const qCVec3& centre, const qCVec3& halfExtents) const
{
    // The list is newest first, so where active meshes overlap the one added last is returned.
    for (qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
        if (mesh->m_bActive && mesh->OverlapsBox(centre, halfExtents))
            return mesh;
    return nullptr;
}

qCDetourNavMeshByTiles* qCDetourWorld::FindNavMeshForRadius(f32 radius, const qCVec3& centre,
                                                            const qCVec3& halfExtents) const
{
    qCDetourNavMeshByTiles* best = nullptr;
    for (qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
    {
        if (!mesh->m_bActive || !mesh->OverlapsBox(centre, halfExtents))
            continue;
        const f32 r = mesh->m_oConfig.GetWalkableRadius();
        // Picks the tightest mesh that still has room for the agent: with radii 0.4, 0.6 and 1.0
        // and an agent of 0.5, the 0.6 mesh wins. Equal radii keep the mesh found first, the
        // newest. Null when every mesh in reach is too narrow.
        if (r >= radius && (!best || r < best->m_oConfig.GetWalkableRadius()))
            best = mesh;
    }
    return best;
}

void qCDetourWorld::CollectNavMeshesForRadius(f32 radius, qCTVector<qCDetourNavMeshByTiles*>& out) const
{
    // The comparison runs the other way from FindNavMeshForRadius: with radii 0.4, 0.6 and 1.0, a
    // radius of 0.5 gives the 0.4 mesh alone. The meshes are added to what the caller's vector
    // already holds.
    for (qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
        if (mesh->m_bActive && mesh->m_oConfig.GetWalkableRadius() <= radius)
            out.Append(mesh);
}

bool qCDetourWorld::IsNearNavMesh(const qCVec3& point, const qCVec3& halfExtents, f32 horizontalLimit,
                                  f32 verticalLimit) const
{
    for (const qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
    {
        if (!mesh->OverlapsBox(point, halfExtents))
            continue;
        u32 ref = 0;
        qCVec3 nearest;
        if (!mesh->FindNearestPoly(point, halfExtents, ref, nearest) || ref == 0)
            continue;
        // Sideways and vertical distance are limited separately: an offset of 0.3 in x and 0.4 in
        // z is 0.5 sideways, whatever the height. Both limits are inclusive.
        const f32 dx = nearest[0] - point[0], dz = nearest[2] - point[2];
        const f32 vertical = verticalLimit == 0.0f ? mesh->m_oConfig.GetWalkableClimb() : verticalLimit;
        return std::sqrt(dx * dx + dz * dz) <= horizontalLimit && std::fabs(nearest[1] - point[1]) <= vertical;
    }
    return false;
}

bool qCDetourWorld::GetAreaAt(const qCVec3& point, const qCVec3& halfExtents, u8& area, u32& ref) const
{
    for (const qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
    {
        if (!mesh->OverlapsBox(point, halfExtents))
            continue;
        qCVec3 nearest;
        // A mesh with no polygon here, or none whose area can be read, passes the question to the
        // next one. Inactive meshes are asked too. The area and ref count only when the result is
        // true.
        if (mesh->FindNearestPoly(point, halfExtents, ref, nearest) && ref != 0 && mesh->GetPolyArea(ref, area))
            return true;
    }
    return false;
}

void qCDetourWorld::DebugDrawNavMeshesInBox(qCImRenderer& renderer, const qSImDrawParams& params, u32 ref,
                                            const qCVec3& centre, const qCVec3& halfExtents) const
{
    for (const qCDetourNavMeshByTiles* mesh : m_vpNavMeshes)
        if (mesh->OverlapsBox(centre, halfExtents))
            mesh->DrawPoly(renderer, params, ref, true);
}

qIDetourRequestMesh* qCDetourWorld::FindMeshForRadius(f32 radius, const qCVec3& centre,
                                                      const qCVec3& halfExtents) const
{
    return FindNavMeshForRadius(radius, centre, halfExtents);
}

bool qCDetourWorld::MeshOverlapsBox(const qIDetourRequestMesh& mesh, const qCVec3& centre,
                                    const qCVec3& halfExtents) const
{
    // The mesh is looked up by address and asked only when it is still listed; one that has left
    // the world gives false.
    for (const qCDetourNavMeshByTiles* held : m_vpNavMeshes)
        if (held == &mesh)
            return held->OverlapsBox(centre, halfExtents);
    return false;
}

void qCDetourWorld::CollectRebuild()
{
    // Does not wait: a rebuild still at work is left for a later call.
    if (!m_pCurrentRebuild || !m_pCurrentRebuild->IsDone())
        return;
    m_pCurrentRebuild->Apply();
    m_pCurrentRebuild.reset();
    CallRebuildFinished();
}

void qCDetourWorld::StartRebuild(bool running)
{
    if (m_vpQueuedTiles.IsEmpty())
        return;
    if (m_pCurrentRebuild)
    {
        // The queue stays as it is while a rebuild is under way, so its tiles go into the next
        // one.
        if (running)
            return;
        DiscardRebuild();
    }
    qIDetourMeshTileTriangleBuilder& builder = GetTileTriangleBuilder();
    const u32 count = m_vpQueuedTiles.GetCount();
    auto set = std::make_unique<qCRebuildTaskSet>(count);
    for (u32 i = 0; i < count; ++i)
    {
        qCDetourMeshTile& tile = *m_vpQueuedTiles[i];
        set->SetTile(i, tile, false);
        qCDetourNavMeshByTiles* mesh = tile.m_pOwner;
        // A tile that lost its owner keeps its place with no triangles gathered, so that the index
        // of each input still matches its tile.
        if (!mesh)
            continue;
        qSDetourTileBuildRequest request;
        request.m_pNavMesh = mesh;
        request.m_pTile = &tile;
        request.m_oMeshVolume = mesh->m_oConfig.Ui_GetBounding();
        request.m_oTileBox = ComputeDetourTileBox(mesh->m_oConfig, tile.m_iTileX, tile.m_iTileZ);
        // The triangles are gathered here on the calling thread, before the set is submitted to
        // the scheduler.
        builder.BuildTriangles(request, set->GetInput(i));
    }
    // Emptied now that the set has the tiles, so that changes made during the rebuild can queue
    // them again.
    m_vpQueuedTiles.Clear();
    if (running)
    {
        // The scheduler gets a plain pointer, so the world takes ownership first and must keep the
        // set until its jobs are done.
        m_pCurrentRebuild = std::move(set);
        qLongTermTaskScheduler.Submit(m_pCurrentRebuild.get());
        return;
    }
    set->Run(0, count, 0);
    m_pCurrentRebuild = std::move(set);
    CallRebuildFinished();
}

// Needs a current rebuild; the callers test for one before they come here.
void qCDetourWorld::WaitForRebuild()
{
    // Helping rather than blocking: the jobs of this set, or any queued before them, run here.
    while (!m_pCurrentRebuild->IsDone())
        qLongTermTaskScheduler.TryRunOneJob(0);
}

void qCDetourWorld::FinishRebuild()
{
    if (!m_pCurrentRebuild)
        return;
    WaitForRebuild();
    // Applied only after the wait, when no job can still be writing its result.
    m_pCurrentRebuild->Apply();
    EndRebuild();
}

void qCDetourWorld::DiscardRebuild()
{
    if (!m_pCurrentRebuild)
        return;
    WaitForRebuild();
    // Takes the place of Apply: the results are given up and the meshes are not changed by them.
    m_pCurrentRebuild->ReleaseResults();
    EndRebuild();
}

void qCDetourWorld::EndRebuild()
{
    // The set is dropped before the listeners are told, so HasRebuild is already false for them
    // and they can start another rebuild.
    m_pCurrentRebuild.reset();
    CallRebuildFinished();
}

void qCDetourWorld::CallRebuildFinished()
{
    // Copied for the same reason as the mesh listeners. The argument is true after a discarded
    // rebuild as well, so it does not tell whether results were applied.
    const qCTVector<SFinishedListener> listeners = m_vRebuildFinishedListeners;
    for (const SFinishedListener& listener : listeners)
        listener.m_pCall(listener.m_pObject, true);
}
