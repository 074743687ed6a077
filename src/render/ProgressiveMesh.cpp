// Progressive mesh over the light-map mesh processor's triangles (render/LightmapMesh.h).
#include "render/LightmapMesh.h"

#include <cmath>
#include <new>
#include <vector>

namespace
{
constexpr f32 kPmNoCost = 1e8f;
// A vertex without neighbours gets this cost but no target, so the pick loop in
// BuildProgressiveMesh passes over it.
constexpr f32 kPmLoneCost = -0.01f;

u32 PmCornerOf(const qSLmMeshTriangle& t, u32 position)
{
    for (u32 k = 0; k < 3; ++k)
        if (t.m_auPositions[k] == position)
            return t.m_auCorners[k];
    return kLmNone;
}
} // namespace

// The search stops at the second match, so a result of 2 means two or more, and CanCollapse has to
// count again to rule out a third. Slots without a match stay kLmNone.
u32 qCLmMeshProcessor::SharedTriangles(u32 u, u32 v, u32& s1, u32& s2) const
{
    s1 = s2 = kLmNone;
    u32 found = 0;
    for (u32 a : m_vPositions[u].m_vTriangles)
    {
        for (u32 b : m_vPositions[v].m_vTriangles)
            if (a == b)
            {
                (found == 0 ? s1 : s2) = a;
                ++found;
                break;
            }
        if (found == 2)
            break;
    }
    return found;
}

// Finds the corner of v that replaces t's corner at u, through the edge triangle that uses the
// same corner at u. If s1 has corner 10 at u and 20 at v, a triangle with 10 at u gets 20; one
// whose corner neither s1 nor s2 uses gives false. s1 must be a real triangle.
bool qCLmMeshProcessor::MapCorner(const qSLmMeshTriangle& t, u32 u, u32 v, u32 s1, u32 s2, u32& corner) const
{
    if (s2 == kLmNone)
        s2 = s1;
    const u32 cu1 = PmCornerOf(m_vTriangles[s1], u), cu2 = PmCornerOf(m_vTriangles[s2], u);
    const u32 cv1 = PmCornerOf(m_vTriangles[s1], v), cv2 = PmCornerOf(m_vTriangles[s2], v);
    const u32 own = PmCornerOf(t, u);
    if (own == cu1)
        corner = cv1;
    else if (own == cu2)
        corner = cv2;
    else
        return false;
    return true;
}

void qCLmMeshProcessor::Neighbours(u32 u, qCTVector<u32>& out) const
{
    out.Clear();
    for (u32 ti : m_vPositions[u].m_vTriangles)
        for (u32 w : m_vTriangles[ti].m_auPositions)
            if (w != u && !out.Contains(w))
                out.Append(w);
}

// Collapse relies on what is checked here: s1 and s2 are both real triangles, and each triangle
// around u has a corner to change to.
bool qCLmMeshProcessor::CanCollapse(u32 u, u32 v) const
{
    u32 s1, s2;
    if (SharedTriangles(u, v, s1, s2) < 2)
        return false;
    // A third triangle on the edge would fold onto it and could not be given back exactly.
    u32 shared = 0;
    for (u32 a : m_vPositions[u].m_vTriangles)
        shared += m_vPositions[v].m_vTriangles.Contains(a) ? 1u : 0u;
    if (shared > 2)
        return false;
    qCTVector<u32> around;
    Neighbours(u, around);
    u32 a, b;
    for (u32 w : around)
        if (SharedTriangles(u, w, a, b) < 2)
            return false; // u lies on a border
    u32 corner;
    for (u32 ti : m_vPositions[u].m_vTriangles)
        if (!MapCorner(m_vTriangles[ti], u, v, s1, s2, corner))
            return false; // a seam runs through u
    return true;
}

void qCLmMeshProcessor::ComputeBestTarget(u32 u)
{
    qSLmPositionVertex& pu = m_vPositions[u];
    pu.m_uCollapseTarget = kLmNone;
    pu.m_fCollapseCost = kPmNoCost;
    qCTVector<u32> around;
    Neighbours(u, around);
    if (around.IsEmpty())
    {
        pu.m_fCollapseCost = kPmLoneCost;
        return;
    }
    for (u32 v : around)
    {
        if (m_vPositions[v].m_bRemoved || !CanCollapse(u, v))
            continue;
        const qCVec3 move = m_vPositions[v].m_v3Position - pu.m_v3Position;
        f32 cost = 0.0f;
        // A move within a triangle's plane adds nothing, while area 2 and lift 0.5 add 2 * 0.25 =
        // 0.5. The stored normals are read, so they must be current before scoring.
        for (u32 ti : pu.m_vTriangles)
        {
            const f32 lift = m_vTriangles[ti].m_v3Normal.Dot(move);
            cost += TriangleArea(ti) * lift * lift;
        }
        if (cost < pu.m_fCollapseCost)
        {
            pu.m_fCollapseCost = cost;
            pu.m_uCollapseTarget = v;
        }
    }
}

void qCLmMeshProcessor::ComputeAllBestTargets()
{
    for (u32 u = 0; u < m_vPositions.GetCount(); ++u)
        if (!m_vPositions[u].m_bRemoved)
            ComputeBestTarget(u);
}

void qCLmMeshProcessor::RefreshFaceNormals()
{
    for (qSLmMeshTriangle& t : m_vTriangles)
        t.m_v3Normal = FaceNormal(t);
}

// Moves u onto v in the live mesh and records how to replay it. Corners are remapped first, while
// u's list still holds all its triangles and these still name u; only then are the edge triangles
// unlinked and the positions renamed.
void qCLmMeshProcessor::Collapse(u32 u, u32 v)
{
    u32 s1, s2;
    SharedTriangles(u, v, s1, s2);
    qSLmCollapse record;
    record.m_uRemoved1 = s1;
    record.m_uRemoved2 = s2;
    for (u32 ti : m_vPositions[u].m_vTriangles)
    {
        if (ti == s1 || ti == s2)
            continue;
        qSLmMeshTriangle& t = m_vTriangles[ti];
        u32 mapped;
        if (!MapCorner(t, u, v, s1, s2, mapped))
            continue; // CanCollapse rules this out
        const u32 own = PmCornerOf(t, u);
        record.m_vTriangles.Append(ti);
        record.m_vOldCorners.Append(own);
        record.m_vNewCorners.Append(mapped);
        for (u32 k = 0; k < 3; ++k)
            if (t.m_auPositions[k] == u)
                t.m_auCorners[k] = mapped;
    }
    // Unlinking s from all three of its positions also takes it out of u's list, so the loop below
    // hands v only the surviving triangles.
    for (u32 s : {s1, s2})
    {
        if (s == kLmNone)
            continue;
        for (u32 p : m_vTriangles[s].m_auPositions)
            m_vPositions[p].m_vTriangles.Remove(s);
        m_vTriangles[s].m_bRemoved = 1;
    }
    qSLmPositionVertex& pu = m_vPositions[u];
    for (u32 ti : pu.m_vTriangles)
    {
        for (u32& p : m_vTriangles[ti].m_auPositions)
            if (p == u)
                p = v;
        if (!m_vPositions[v].m_vTriangles.Contains(ti))
            m_vPositions[v].m_vTriangles.Append(ti);
    }
    pu.m_vTriangles.Clear();
    pu.m_bRemoved = 1;
    // The scoring below reads these normals, so they are renewed first.
    for (u32 ti : m_vPositions[v].m_vTriangles)
        m_vTriangles[ti].m_v3Normal = FaceNormal(m_vTriangles[ti]);

    qCTVector<u32> ring, outer;
    Neighbours(v, ring);
    ComputeBestTarget(v);
    // Holds the vertices already scored, so that none is scored twice; v is in it from the start
    // because it turns up again as a neighbour of its own ring.
    qCTVector<u32> done;
    done.Append(v);
    for (u32 w : ring)
    {
        if (!done.Contains(w))
        {
            done.Append(w);
            ComputeBestTarget(w);
        }
        Neighbours(w, outer);
        for (u32 x : outer)
            if (!done.Contains(x))
            {
                done.Append(x);
                ComputeBestTarget(x);
            }
    }
    ::new (static_cast<void*>(m_vCollapses.InsertAt(0))) qSLmCollapse(std::move(record));
}

// Runs the collapses on the live mesh only to record their sequence, then puts the full mesh back.
// Each round marks one more vertex removed, so the loop ends after at most np rounds.
void qCLmMeshProcessor::BuildProgressiveMesh()
{
    m_vCollapses.Clear();
    // The whole pre-build state, so the full mesh comes back exactly, adjacency included.
    const u32 nt = m_vTriangles.GetCount(), np = m_vPositions.GetCount();
    std::vector<u32> savedPositions(nt * 3);
    std::vector<u8> savedRemoved(nt);
    for (u32 i = 0; i < nt; ++i)
    {
        for (u32 k = 0; k < 3; ++k)
            savedPositions[i * 3 + k] = m_vTriangles[i].m_auPositions[k];
        savedRemoved[i] = m_vTriangles[i].m_bRemoved;
    }
    std::vector<qCTVector<u32>> savedLists(np);
    std::vector<u8> savedVertexRemoved(np);
    for (u32 p = 0; p < np; ++p)
    {
        savedLists[p] = m_vPositions[p].m_vTriangles;
        savedVertexRemoved[p] = m_vPositions[p].m_bRemoved;
    }

    ComputeAllBestTargets();
    for (;;)
    {
        u32 pick = kLmNone;
        for (u32 p = 0; p < np; ++p)
        {
            const qSLmPositionVertex& pv = m_vPositions[p];
            if (!pv.m_bRemoved && pv.m_uCollapseTarget != kLmNone &&
                (pick == kLmNone || pv.m_fCollapseCost < m_vPositions[pick].m_fCollapseCost))
                pick = p;
        }
        if (pick == kLmNone)
            break;
        Collapse(pick, m_vPositions[pick].m_uCollapseTarget);
    }
    // Corners have no saved copy, so the records restore them. Collapse puts each new record at
    // the front, so walking forwards undoes the last collapse first.
    for (const qSLmCollapse& record : m_vCollapses)
        UndoRecord(record);

    // UndoRecord leaves positions and adjacency alone and clears the flags of the triangles it
    // brings back, so all of these come from the saved copies.
    for (u32 i = 0; i < nt; ++i)
    {
        for (u32 k = 0; k < 3; ++k)
            m_vTriangles[i].m_auPositions[k] = savedPositions[i * 3 + k];
        m_vTriangles[i].m_bRemoved = savedRemoved[i];
    }
    for (u32 p = 0; p < np; ++p)
    {
        m_vPositions[p].m_vTriangles = std::move(savedLists[p]);
        m_vPositions[p].m_bRemoved = savedVertexRemoved[p];
    }
    const u32 count = m_vCollapses.GetCount();
    m_uCurrentLevel = count ? count - 1 : 0;
    m_uAppliedCollapses = 0;
    // The collapses overwrote normals, costs and targets; normals go first because the costs are
    // computed from them.
    RefreshFaceNormals();
    ComputeAllBestTargets();
}

// Changes only corners and triangle flags; positions, adjacency and normals stay those of the full
// mesh. The corner is found by its value, so the records must be applied in the order they were
// made.
void qCLmMeshProcessor::ApplyRecord(const qSLmCollapse& record)
{
    for (u32 i = 0; i < record.m_vTriangles.GetCount(); ++i)
        for (u32& corner : m_vTriangles[record.m_vTriangles[i]].m_auCorners)
            if (corner == record.m_vOldCorners[i])
            {
                corner = record.m_vNewCorners[i];
                break;
            }
    for (u32 s : {record.m_uRemoved1, record.m_uRemoved2})
        if (s != kLmNone)
            m_vTriangles[s].m_bRemoved = 1;
}

// Records must be undone newest first: if a triangle's corner went from 10 to 20 and then to 30,
// undoing the older record first would look for 20 and find nothing to change.
void qCLmMeshProcessor::UndoRecord(const qSLmCollapse& record)
{
    for (u32 i = 0; i < record.m_vTriangles.GetCount(); ++i)
        for (u32& corner : m_vTriangles[record.m_vTriangles[i]].m_auCorners)
            if (corner == record.m_vNewCorners[i])
            {
                corner = record.m_vOldCorners[i];
                break;
            }
    for (u32 s : {record.m_uRemoved1, record.m_uRemoved2})
        if (s != kLmNone)
            m_vTriangles[s].m_bRemoved = 0;
}

// The records run from the last collapse (index 0) to the first; stepping down from the full mesh
// replays them from the end, stepping up undoes them from the front of what was replayed. The level
// names the record the next step down applies.
bool qCLmMeshProcessor::StepDown()
{
    const u32 count = m_vCollapses.GetCount();
    if (m_uAppliedCollapses >= count)
        return false;
    // With 5 records and none applied, record 4 is replayed and the level becomes 3. The level is
    // 0 both with one collapse left and with none, so only m_uAppliedCollapses tells these apart.
    ApplyRecord(m_vCollapses[count - 1 - m_uAppliedCollapses]);
    ++m_uAppliedCollapses;
    m_uCurrentLevel = m_uAppliedCollapses < count ? count - 1 - m_uAppliedCollapses : 0;
    return true;
}

bool qCLmMeshProcessor::StepUp()
{
    const u32 count = m_vCollapses.GetCount();
    if (m_uAppliedCollapses == 0)
        return false;
    // With 5 records and 2 applied, record 3 is the latest one replayed; undoing it leaves 1
    // applied and the level at 3.
    UndoRecord(m_vCollapses[count - m_uAppliedCollapses]);
    --m_uAppliedCollapses;
    m_uCurrentLevel = count - 1 - m_uAppliedCollapses;
    return true;
}
