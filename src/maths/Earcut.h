// Polygon triangulation by ear cutting: rings of 2D points (ring 0 the outline, further rings
// holes, vertices numbered across the rings in order) to three vertex indices per triangle.
// Degenerate, self-touching or non-finite input gives fewer triangles or none, never a failure.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

#include <memory>
#include <vector>

using EarcutRing = qCTVector<qCVec2>;
using EarcutPolygon = qCTVector<EarcutRing>;

// One ring vertex in the working lists.
struct EarcutNode
{
    EarcutNode() = default;
    EarcutNode(u32 index, f64 x, f64 y) : m_uIndex(index), m_dX(x), m_dY(y) {}

    u32 m_uIndex = 0; // vertex index across all rings
    f64 m_dX = 0.0;
    f64 m_dY = 0.0;
    EarcutNode* m_pPrev = nullptr;
    EarcutNode* m_pNext = nullptr;
    i32 m_iZOrder = 0; // 0 until computed
    EarcutNode* m_pPrevZ = nullptr;
    EarcutNode* m_pNextZ = nullptr;
    bool m_bSteiner = false; // the lone vertex of a one-point hole: never filtered out
    // Taken out of its ring. Its links still lead on to the node that followed it, so a walk that
    // starts here can find its way back into the ring.
    bool m_bUnlinked = false;
};

// Hands out nodes from blocks; nodes are released all together.
class EarcutNodePool
{
public:
    EarcutNodePool() = default;
    EarcutNodePool(const EarcutNodePool&) = delete;
    EarcutNodePool& operator=(const EarcutNodePool&) = delete;
    ~EarcutNodePool() { Clear(); }

    // A node from the current block; a full block opens a new one of the block size.
    EarcutNode* Take(u32 index, f64 x, f64 y);
    // Frees every block; the next node opens a block of max(1, n) nodes.
    void Reset(u32 n);
    // Reset with the current block size.
    void Clear() { Reset(m_uBlockSize); }

private:
    EarcutNode* m_pBlock = nullptr;
    u32 m_uIndex = 1;
    u32 m_uBlockSize = 1;
    std::vector<std::unique_ptr<EarcutNode[]>> m_vBlocks;
};

class Earcut
{
public:
    // Empties the indices, then triangulates the rings.
    void Run(const EarcutPolygon& polygon);
    const qCTVector<u32>& GetIndices() const { return m_vIndices; }
    qCTVector<u32>& GetIndices() { return m_vIndices; }

    // Links a ring in the asked winding after the nodes linked so far; returns its last node, or
    // null for an empty ring.
    EarcutNode* BuildRing(const EarcutRing& ring, bool clockwise);
    // Cuts ears off the ring of ear; a pass that finds none hands the ring to the next cure
    // (0: filtered points, 1: local intersections, 2: a split in two).
    void CutEars(EarcutNode* ear, int pass);

private:
    EarcutNode* Insert(u32 index, f64 x, f64 y, EarcutNode* last);
    EarcutNode* EliminateHoles(const EarcutPolygon& polygon, EarcutNode* outer);
    bool IsEar(const EarcutNode* ear) const;
    bool IsEarHashed(const EarcutNode* ear) const;
    void LinkZOrder(EarcutNode* start);
    i32 ZOrder(f64 x, f64 y) const;
    EarcutNode* CureLocalIntersections(EarcutNode* start);
    void SplitPolygon(EarcutNode* start);
    void Emit(const EarcutNode* a, const EarcutNode* b, const EarcutNode* c)
    {
        m_vIndices.Append(a->m_uIndex);
        m_vIndices.Append(b->m_uIndex);
        m_vIndices.Append(c->m_uIndex);
    }

    qCTVector<u32> m_vIndices;
    u32 m_uVertexCount = 0; // points linked so far
    bool m_bHashing = false;
    f64 m_dMinX = 0.0;
    f64 m_dMaxX = 0.0;
    f64 m_dMinY = 0.0;
    f64 m_dMaxY = 0.0;
    f64 m_dInvSize = 0.0;
    EarcutNodePool m_oNodePool;
};

// Runs a triangulator on the rings and moves its indices out.
qCTVector<u32> earcut(const EarcutPolygon& polygon);
// The same, under the name the maths shape code uses.
qCTVector<u32> TriangulateRings(const EarcutPolygon& rings);
