// Polygon triangulation by ear cutting: rings of 2D points (ring 0 the outline, further rings
// holes, vertices numbered across the rings in order) to three vertex indices per triangle.
// Degenerate, self-touching or non-finite input gives fewer triangles or none, never a failure.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

#include <memory>
#include <vector>

using qCTriangulatorRing = qCTVector<qCVec2>;
using qCTriangulatorPolygon = qCTVector<qCTriangulatorRing>;

// One ring vertex in the working lists.
struct qSTriangulatorNode
{
    qSTriangulatorNode() = default;
    qSTriangulatorNode(u32 index, f64 x, f64 y) : m_uIndex(index), m_dX(x), m_dY(y) {}

    u32 m_uIndex = 0; // vertex index across all rings
    f64 m_dX = 0.0;
    f64 m_dY = 0.0;
    qSTriangulatorNode* m_pPrev = nullptr;
    qSTriangulatorNode* m_pNext = nullptr;
    i32 m_iZOrder = 0; // 0 until computed
    qSTriangulatorNode* m_pPrevZ = nullptr;
    qSTriangulatorNode* m_pNextZ = nullptr;
    bool m_bSteiner = false; // the lone vertex of a one-point hole: never filtered out
    // Taken out of its ring. Its links still lead on to the node that followed it, so a walk that
    // starts here can find its way back into the ring.
    bool m_bUnlinked = false;
};

// Hands out nodes from blocks; nodes are released all together.
class qCTriangulatorNodePool
{
public:
    qCTriangulatorNodePool() = default;
    qCTriangulatorNodePool(const qCTriangulatorNodePool&) = delete;
    qCTriangulatorNodePool& operator=(const qCTriangulatorNodePool&) = delete;
    ~qCTriangulatorNodePool() { Clear(); }

    // A node from the current block; a full block opens a new one of the block size.
    qSTriangulatorNode* Take(u32 index, f64 x, f64 y);
    // Frees every block; the next node opens a block of max(1, n) nodes.
    void Reset(u32 n);
    // Reset with the current block size.
    void Clear() { Reset(m_uBlockSize); }

private:
    qSTriangulatorNode* m_pBlock = nullptr;
    u32 m_uIndex = 1;
    u32 m_uBlockSize = 1;
    std::vector<std::unique_ptr<qSTriangulatorNode[]>> m_vBlocks;
};

class qCPolygonTriangulator
{
public:
    // Empties the indices, then triangulates the rings.
    void Run(const qCTriangulatorPolygon& polygon);
    const qCTVector<u32>& GetIndices() const { return m_vIndices; }
    qCTVector<u32>& GetIndices() { return m_vIndices; }

    // Links a ring in the asked winding after the nodes linked so far; returns its last node, or
    // null for an empty ring.
    qSTriangulatorNode* BuildRing(const qCTriangulatorRing& ring, bool clockwise);
    // Cuts ears off the ring of ear; a pass that finds none hands the ring to the next cure
    // (0: filtered points, 1: local intersections, 2: a split in two).
    void CutEars(qSTriangulatorNode* ear, int pass);

private:
    qSTriangulatorNode* Insert(u32 index, f64 x, f64 y, qSTriangulatorNode* last);
    qSTriangulatorNode* EliminateHoles(const qCTriangulatorPolygon& polygon, qSTriangulatorNode* outer);
    bool IsEar(const qSTriangulatorNode* ear) const;
    bool IsEarHashed(const qSTriangulatorNode* ear) const;
    void LinkZOrder(qSTriangulatorNode* start);
    i32 ZOrder(f64 x, f64 y) const;
    qSTriangulatorNode* CureLocalIntersections(qSTriangulatorNode* start);
    void SplitPolygon(qSTriangulatorNode* start);
    void Emit(const qSTriangulatorNode* a, const qSTriangulatorNode* b, const qSTriangulatorNode* c)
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
    qCTriangulatorNodePool m_oNodePool;
};

// Runs a triangulator on the rings and moves its indices out.
qCTVector<u32> TriangulatePolygon(const qCTriangulatorPolygon& rings);
// The same, under the name the maths shape code uses.
qCTVector<u32> TriangulateRings(const qCTriangulatorPolygon& rings);
