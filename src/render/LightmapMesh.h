// Light-map unwrapping: cuts static objects' triangles into planar charts, packs each object's
// charts into one grid of lumels, fills the lumels with the surface points they stand for, and
// gives every triangle corner its light-map texture coordinate. The same triangle data can be
// turned into a progressive mesh (ProgressiveMesh.cpp).
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Relocatable.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "platform/Types.h"

#include <vector>

inline constexpr u32 kLmNone = 0xFFFFFFFFu;

// One input vertex as a triangle corner. Position, normal and the light-map coordinate are read
// and written; the texture coordinate and the caller's index ride along when corners are split.
struct qSLmVertex
{
    qCVec3 m_v3Position;
    qCVec3 m_v3Normal;
    qCVec2 m_v2LmTexCoord;
    qCVec2 m_v2TexCoord;
    u32 m_uUserIndex = 0;
    u32 m_uPositionIndex = 0; // set by AddVertex
};

struct qSLmMeshTriangle
{
    u32 m_auPositions[3] = {0, 0, 0};
    u32 m_auCorners[3] = {0, 0, 0};
    qCVec3 m_v3Normal;
    u32 m_uChartId = kLmNone;
    qCColor m_cChartColor;
    u32 m_uFloodGroup = kLmNone;
    u64 m_uMaterialKey = 0;
    u32 m_uObjectId = 0;
    u8 m_bRemoved = 0;
};

struct qSLmPositionVertex
{
    qCVec3 m_v3Position;
    qCTVector<u32> m_vTriangles;
    f32 m_fCollapseCost = 0.0f;
    u32 m_uCollapseTarget = kLmNone;
    u8 m_bRemoved = 0;
};

struct qSLmEdge
{
    u32 m_uA = 0;
    u32 m_uB = 0;
};

struct qSLmChart
{
    qCColor m_cColor;
    qCTVector<u32> m_vTriangles;
    qCTVector<qSLmEdge> m_vEdges; // boundary edges as position-index pairs
    f32 m_fArea = 0.0f;
    f32 m_fPerimeter = 0.0f;
    f32 m_fBestCost = 1e8f;
    u32 m_uBestPartner = kLmNone;
    u32 m_uFloodGroup = kLmNone;
    qCVec3 m_v3Normal;
    qCVec3 m_av3Extremes[2];
    // Signed axis code: +-1, +-2, +-3 for x, y, z, the sign of the normal's dominant component.
    i32 m_iAxis = 1;
    f32 m_fMinU = 0.0f, m_fMinV = 0.0f, m_fMaxU = 0.0f, m_fMaxV = 0.0f;
    u32 m_uX = 0, m_uY = 0;
    u32 m_uCountU = 0, m_uCountV = 0; // lumels of the chart's rectangle
};

struct qSLmCell
{
    qCVec3 m_v3Position;
    qCVec3 m_v3Normal;
    u8 m_bFilled = 0;
    qCColor m_cColor;
    u32 m_uSourceTriangle = 0;
};

struct qSLmGrid
{
    u32 m_uCellCount = 0;
    qCTVector<qSLmCell> m_vCells; // row-major, width per row
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;

    qSLmCell& At(u32 x, u32 y) { return m_vCells[y * m_uWidth + x]; }
    const qSLmCell& At(u32 x, u32 y) const { return m_vCells[y * m_uWidth + x]; }
    u32 GetFilledCount() const;
};

struct qSLmGroupTriangle
{
    u32 m_auCorners[3] = {0, 0, 0};
    u32 m_uObjectId = 0;
    u64 m_uMaterialKey = 0;
};

struct qSLmObjectCharts
{
    qCTVector<u32> m_vCharts;
    qCTVector<u32> m_vTriangles;
    std::vector<qCTVector<qSLmGroupTriangle>> m_vGroups; // one list per group
    qSLmGrid* m_pGrid = nullptr;                      // owned; null until packed
    u64 m_uMaterialKey = 0;
    u32 m_uObjectId = 0;

    qSLmObjectCharts() = default;
    qSLmObjectCharts(const qSLmObjectCharts&) = delete;
    qSLmObjectCharts& operator=(const qSLmObjectCharts&) = delete;
    ~qSLmObjectCharts() { delete m_pGrid; }
};

struct qSLmRect
{
    u32 m_uX = 0, m_uY = 0, m_uW = 0, m_uH = 0;
};

// Places rectangles in a bin: right of or below an earlier one, one lumel apart.
class qCLmRectPacker
{
public:
    qCLmRectPacker(u32 x, u32 y, u32 width, u32 height) : m_uX(x), m_uY(y), m_uWidth(width), m_uHeight(height) {}
    bool FindPlace(u32 w, u32 h, u32& x, u32& y) const;
    void Add(const qSLmRect& rect) { m_vRects.Append(rect); }
    const qCTVector<qSLmRect>& GetRects() const { return m_vRects; }

private:
    bool Fits(u32 x, u32 y, u32 w, u32 h) const;

    u32 m_uX, m_uY, m_uWidth, m_uHeight;
    qCTVector<qSLmRect> m_vRects;
};

// One collapse of the progressive mesh.
struct qSLmCollapse
{
    qCTVector<u32> m_vTriangles;
    qCTVector<u32> m_vOldCorners;
    qCTVector<u32> m_vNewCorners;
    u32 m_uRemoved1 = kLmNone;
    u32 m_uRemoved2 = kLmNone;
};

template <>
struct qSIsRelocatable<qSLmPositionVertex> : std::true_type
{
};
template <>
struct qSIsRelocatable<qSLmChart> : std::true_type
{
};
template <>
struct qSIsRelocatable<qSLmCollapse> : std::true_type
{
};

class qCLmMeshProcessor
{
public:
    qCLmMeshProcessor() = default;
    ~qCLmMeshProcessor();
    qCLmMeshProcessor(const qCLmMeshProcessor&) = delete;
    qCLmMeshProcessor& operator=(const qCLmMeshProcessor&) = delete;

    // Appends a corner vertex and its own position vertex; answers the corner index.
    u32 AddVertex(const qSLmVertex& vertex);
    // A triangle of three corner indices; answers its index, or kLmNone (reported) for an index out
    // of range or a corner repeated.
    u32 AddTriangle(u32 a, u32 b, u32 c, u64 materialKey);
    // Flood groups, charts, chart merging and packing. False (reported) for a lumel size that is not
    // a positive finite number; an object whose charts do not fit is left without a grid.
    bool Unwrap();

    void SetLumelSize(f32 size) { m_fLumelSize = size; }
    f32 GetLumelSize() const { return m_fLumelSize; }

    qCTVector<qSLmMeshTriangle>& GetTriangles() { return m_vTriangles; }
    const qCTVector<qSLmMeshTriangle>& GetTriangles() const { return m_vTriangles; }
    const qCTVector<qSLmVertex>& GetVertices() const { return m_vVertices; }
    const qCTVector<qSLmPositionVertex>& GetPositions() const { return m_vPositions; }
    const qCTVector<qSLmChart>& GetCharts() const { return m_vCharts; }
    const qCTVector<qSLmObjectCharts*>& GetObjects() const { return m_vObjects; }
    u32 GetGroupCount() const { return m_uGroupCount; }

    // Steps of Unwrap, in order.
    void BuildFloodGroups();
    void InitCharts();
    void MergeCharts();
    void PackObjects();

    // Progressive mesh (ProgressiveMesh.cpp). The build collapses vertices by least error, keeps
    // the records and gives back the full mesh.
    void BuildProgressiveMesh();
    // One collapse towards the coarsest mesh / back towards the full mesh, in record order; false
    // at either end.
    bool StepDown();
    bool StepUp();
    u32 GetCollapseCount() const { return m_vCollapses.GetCount(); }
    // Collapses applied to the full mesh at present.
    u32 GetAppliedCollapseCount() const { return m_uAppliedCollapses; }
    // Index of the record the next step down applies: count - 1 on the full mesh, falling to 0.
    u32 GetCurrentLevel() const { return m_uCurrentLevel; }
    const qCTVector<qSLmCollapse>& GetCollapses() const { return m_vCollapses; }
    // Best collapse target and cost of every vertex still present.
    void ComputeAllBestTargets();
    bool CanCollapse(u32 u, u32 v) const;

    // Signed axis code of a normal (see qSLmChart::m_iAxis) and its projection axes.
    static i32 AxisCode(const qCVec3& n);
    static u32 AxisU(i32 code) { return u32(code < 0 ? -code : code) % 3; }
    static u32 AxisV(i32 code) { return (u32(code < 0 ? -code : code) + 1) % 3; }

private:
    qCVec3 FaceNormal(const qSLmMeshTriangle& t) const;
    f32 TriangleArea(u32 triangle) const;
    f32 EdgeLength(const qSLmEdge& e) const;
    void NewDebugColor(qCColor& color);
    void CollectCandidates(u32 chart, qCTVector<u32>& out) const;
    f32 MergeCost(u32 a, u32 b, f32* area, f32* perimeter) const;
    void ComputeBestPartner(u32 chart);
    void SplitCorners();
    void PackObject(qSLmObjectCharts& object);
    void ComputeChartBounds(qSLmChart& chart) const;
    void WriteTexCoords(const qSLmChart& chart);
    void Rasterise(const qSLmChart& chart, u32 chartId, qSLmGrid& grid) const;
    static void Dilate(const qSLmChart& chart, qSLmGrid& grid);

    // Progressive mesh helpers.
    u32 SharedTriangles(u32 u, u32 v, u32& s1, u32& s2) const;
    bool MapCorner(const qSLmMeshTriangle& t, u32 u, u32 v, u32 s1, u32 s2, u32& corner) const;
    void ComputeBestTarget(u32 u);
    void Neighbours(u32 u, qCTVector<u32>& out) const;
    void Collapse(u32 u, u32 v);
    void ApplyRecord(const qSLmCollapse& record);
    void UndoRecord(const qSLmCollapse& record);
    void RefreshFaceNormals();
    void ClearObjects();

    qCTVector<qSLmMeshTriangle> m_vTriangles;
    qCTVector<qSLmVertex> m_vVertices;
    qCTVector<qSLmPositionVertex> m_vPositions;
    qCTVector<qSLmChart> m_vCharts;
    qCTVector<qSLmCollapse> m_vCollapses; // most recent collapse first
    qCTVector<qSLmObjectCharts*> m_vObjects;
    u32 m_uCurrentLevel = 0;
    f32 m_fLumelSize = 0.025f;
    u32 m_uGroupCount = 0;
    u32 m_uAppliedCollapses = 0;
    u32 m_uRandomState = 1; // debug colours repeat from one unwrap to the next
};
