// Ear-clipping triangulation of a 2D polygon given as rings: ring 0 the outline, further rings
// holes, vertices numbered across the rings in order. Holes are bridged into the outline; rings of
// more than 80 points (counted up to the ring that passes the budget) search ears through a z-order
// curve. Stuck rings are filtered, their small self-intersections cured, and finally split.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

#include <memory>
#include <vector>

struct qSTriangulatorNode
{
    u32 m_uIndex = 0; // the vertex number across all rings
    f64 m_dX = 0.0;
    f64 m_dY = 0.0;
    qSTriangulatorNode* m_pPrev = nullptr;
    qSTriangulatorNode* m_pNext = nullptr;
    i32 m_iZ = 0; // z-order value, 0 until hashed
    qSTriangulatorNode* m_pPrevZ = nullptr;
    qSTriangulatorNode* m_pNextZ = nullptr;
    bool m_bSteiner = false;
    bool m_bRemoved = false; // unlinked from its ring

    qSTriangulatorNode() = default;
    qSTriangulatorNode(u32 index, f64 x, f64 y) : m_uIndex(index), m_dX(x), m_dY(y) {}
};

// Nodes taken from blocks that live until the next reset.
class qCTriangulatorNodePool
{
public:
    qSTriangulatorNode* Take(u32 index, f64 x, f64 y);
    // Frees every block; the next node opens a block of max(1, n) nodes.
    void Reset(u32 n);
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
    // Three vertex indices per triangle (previous, ear, next). No triangles for an outline of fewer
    // than three points, a degenerate outline or any non-finite coordinate.
    void Run(const qCTVector<qCTVector<qCVec2>>& rings);
    const qCTVector<u32>& GetIndices() const { return m_vIndices; }
    qCTVector<u32>& GetIndices() { return m_vIndices; }

private:
    using SNode = qSTriangulatorNode;

    SNode* BuildRing(const qCTVector<qCVec2>& ring, bool clockwise);
    void CutEars(SNode* ear, u32 pass);
    bool IsEar(const SNode* ear) const;
    bool IsEarHashed(const SNode* ear) const;
    SNode* CureLocalIntersections(SNode* start);
    void SplitEarcut(SNode* start);
    SNode* EliminateHoles(const qCTVector<qCTVector<qCVec2>>& rings, SNode* outer);
    SNode* EliminateHole(SNode* hole, SNode* outer);
    SNode* SplitPolygon(SNode* a, SNode* b);
    SNode* InsertNode(u32 index, f64 x, f64 y, SNode* last);
    void IndexCurve(SNode* start);
    i32 ZOrder(f64 x, f64 y) const;

    qCTVector<u32> m_vIndices;
    u32 m_uVertexCount = 0;
    bool m_bHashing = false;
    f64 m_dMinX = 0.0;
    f64 m_dMaxX = 0.0;
    f64 m_dMinY = 0.0;
    f64 m_dMaxY = 0.0;
    f64 m_dInvSize = 0.0;
    qCTriangulatorNodePool m_oPool;
};

// Runs a triangulator on the rings and returns its indices.
qCTVector<u32> TriangulateRings(const qCTVector<qCTVector<qCVec2>>& rings);
