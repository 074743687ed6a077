// A small drawable whose triangles are generated in code: flat shapes in the XZ plane facing up
// (polygon, ribbon, curve, arcs, segments, square, ring). It owns a node hung under the caller's,
// a graphic object on that node and a dynamic mesh buffer, mesh and geometry. Every builder
// rewrites the whole triangle mesh and pushes it to the buffer. Main thread only.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"
#include "render/Geometry.h"
#include "render/MeshShapeSettings.h"

class qCBasic3dGraphNode;
class qCGraphic3dObject;
class qI3dGraphNode;
struct qSTriangleMesh;

class qCManualMesh
{
    Q_META_CLASS(qCManualMesh, 0x0C61C713u)

public:
    qCManualMesh() = default;
    // A copy would share the node, the graphic object and the resources.
    qCManualMesh(const qCManualMesh&) = delete;
    qCManualMesh& operator=(const qCManualMesh&) = delete;
    virtual ~qCManualMesh();

    // Makes the resources and a disabled node under parent; nothing is drawn before Show. A
    // second call releases what the first made.
    void Create(qI3dGraphNode* parent, const qCMaterialRef& material);
    // Safe to call twice.
    void Release();
    bool IsCreated() const { return m_pNode != nullptr; }

    // Enables the node, bringing the bounds up to date first; an enabled node is left as it is.
    void Show();
    void Hide();
    // Only while the node is enabled; Show catches up.
    void RefreshBounds();
    // An empty reference keeps the current material.
    void SetMaterial(const qCMaterialRef& material);
    // Every vertex takes c; bounds untouched.
    void SetColor(const qCColor& c);

    // Builders. Before Create (or after Release) they do nothing and say so once.
    void BuildPolygon(const qCTVector<qCVec2>& points, f32 radius);
    // Fewer than two points build nothing.
    void BuildRibbon(const qCTVector<qCVec3>& points, f32 width, f32 uLength, const qCColor& color, bool swapUv);
    void BuildCurve(const qCVec3& p0, const qCVec3& p3, f32 width, f32 lift, f32 bulge, f32 span, f32 uLength,
                    f32 step, const qCColor& color);
    void BuildArcWithBorder(const qCVec3& center, f32 spokeRadius, f32 radius, f32 startAngle, f32 endAngle,
                            f32 arcWidth, f32 arcVLength, f32 borderWidth, f32 borderULength, u32 circleDivCount,
                            const qCColor& color);
    void BuildArcWithBorder(const qCVec3& center, f32 spokeRadius, f32 radius, f32 startAngle, f32 endAngle,
                            const qCArcMeshWithBorderSettings& settings);
    void BuildArc(const qCVec3& center, f32 radius, f32 startAngle, f32 endAngle, f32 width, u32 circleDivCount,
                  f32 direction, f32 uLength, f32 capLength, f32 capU, const qCColor& color);
    void BuildArcBetweenRadii(const qCVec3& center, f32 innerRadius, f32 outerRadius, f32 startAngle, f32 endAngle,
                              u32 circleDivCount, f32 direction, f32 uLength, f32 capLength, f32 capU,
                              const qCColor& color);
    void BuildSegment(const qCVec3& p0, const qCVec3& p1, f32 width, f32 vStart, f32 vEnd);
    void BuildColoredSegment(const qCVec3& p0, const qCVec3& p1, f32 width, const qCColor& color, f32 uStart,
                             f32 uEnd);
    void BuildColoredSegment(const qCVec3& p0, const qCVec3& p1, const qCWidthColorMeshSettings& settings,
                             f32 uStart, f32 uEnd);
    void BuildSquare(const qCVec3& center, const qCVec3& direction, f32 size, const qCColor& color);
    void BuildSquare(const qCVec3& center, const qCVec3& direction, const qCWidthColorMeshSettings& settings);
    void BuildBandedSegment(const qCVec3& p0, const qCVec3& p1, f32 width, f32 fade, f32 bandStart, f32 bandEnd,
                            const qCColor& color, f32 alphaScale, f32 vStart, f32 vEnd);
    void BuildFadedSegment(const qCVec3& p0, const qCVec3& p1, f32 width, f32 fade, const qCColor& color, f32 vStart,
                           f32 vEnd);
    void BuildArrow(const qCVec3& p0, const qCVec3& p1, f32 width);
    void BuildCappedSegment(const qCVec3& p0, const qCVec3& p1, f32 width, const qCColor& color);
    void BuildCappedSegment(const qCVec3& p0, const qCVec3& p1, const qCWidthColorMeshSettings& settings);
    void BuildRing(const qCVec3& center, f32 radius, f32 width, u32 divCount, f32 startAngle, f32 uLength,
                   bool clampU, f32 vOffset, const qCColor& inner, const qCColor& outer);
    void BuildRingBetweenRadii(const qCVec3& center, f32 innerRadius, f32 outerRadius, u32 divCount, f32 startAngle,
                               f32 uLength, bool clampU, f32 vOffset, const qCColor& inner, const qCColor& outer);
    void BuildFlatCircle(const qCVec3& center, f32 radius, const qCFlatCircleMeshSettings& settings);

    qCBasic3dGraphNode* GetNode() const { return m_pNode; }
    qCGraphic3dObject* GetGraphicObject() const { return m_pGraphicObject; }
    qCMeshBuffer* GetMeshBuffer() const { return m_pMeshBuffer.Get(); }
    qCMesh* GetMesh() const { return m_pMesh.Get(); }
    qCGeometry* GetGeometry() const { return m_pGeometry.Get(); }
    // The triangle mesh the builders write; null before Create.
    const qSTriangleMesh* GetTriangleMesh() const;

private:
    // The buffer locked and its first mesh sized; null (said once) before Create.
    qSTriangleMesh* BeginBuild(u32 vertexCount, u32 triangleCount);
    void EndBuild();
    // The straight builders' strip: pairs at the given distances along p0 -> p1.
    qSTriangleMesh* BuildStrip(const qCVec3& p0, const qCVec3& p1, f32 width, const f32* distances, u32 count);

    qCBasic3dGraphNode* m_pNode = nullptr;
    qCGraphic3dObject* m_pGraphicObject = nullptr;
    qCMeshBufferPtr m_pMeshBuffer;
    qCGeometryPtr m_pGeometry;
    qCMeshPtr m_pMesh;
    bool m_bSaidNotCreated = false;
};
