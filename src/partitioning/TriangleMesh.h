// The CPU-side indexed triangle mesh that subsystems exchange and store inside their own objects:
// vertices with a fixed record, triangles, the bone names of a skinned mesh and named vertex
// layers carrying further per-vertex data. Every layer holds one element per vertex; operations
// that change the vertex count change every layer's count alike.
//
// Stored through Serialize (version 7 written, 1 to 7 read) in the forms chosen by the two
// storage-form bytes (TriangleMeshStorage.cpp). Reading validates what consumers index without
// checks: triangle indices below the vertex count, one layer element per vertex.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Matrix.h"
#include "maths/SmallTypes.h"
#include "meta/ClassRegistration.h"

class qISerializer;
class qIVertexLayer;
class qCLine3d;
class qCCylinder;
class qCBox3;
struct qSMeshSimplifySettings;

// How Serialize writes the triangles.
enum qETriangleStorage : u8
{
    qETriangleStorage_Plain = 0,
    qETriangleStorage_SmallestInteger = 1,
    qETriangleStorage_MinimumBits = 2,
};

// How Serialize writes the vertices.
enum qEVertexStorage : u8
{
    qEVertexStorage_Plain = 0,
    qEVertexStorage_P3F16_N3F16_T2F16_C4U8 = 1,
    qEVertexStorage_P3F16_NA16B15_T2F16_C4U8 = 2,
};

// Layer names with a meaning of their own.
extern const qCTStringRef<qChar> kVertexLayerSkinning; // "skinning"
extern const qCTStringRef<qChar> kVertexLayerTangent;  // "tangent"
extern const qCTStringRef<qChar> kVertexLayerBinormal; // "binormal"
extern const qCTStringRef<qChar> kVertexLayerUv1;      // "uv1"
extern const qCTStringRef<qChar> kVertexLayerUv2;      // "uv2"
extern const qCTStringRef<qChar> kVertexLayerBlind0;   // "blind0"

// The path position cache of BendAlongLine: the segment lengths of the path, computed once.
struct qSLinePathCache
{
    const qCLine3d* m_pLine = nullptr;
    qCTVector<f32> m_vSegmentLengths;
};

struct qSTriangleMesh
{
    Q_META_CLASS(qSTriangleMesh, 0x001DA1E3u)

public:
    // Fields in this order; public for the consumers that walk them.
    qCTVector<qSVertex> m_vVertices;
    qCTVector<qSTriangle> m_vTriangles;
    qCTVector<qCTString<qChar>> m_vNames; // bone names of a skinned mesh
    qCTVector<qIVertexLayer*> m_vLayers;  // owned
    u8 m_uTriangleStorage = qETriangleStorage_Plain;
    u8 m_uVertexStorage = qEVertexStorage_Plain;

    // --- Lifecycle and queries (TriangleMesh.cpp) --------------------------------------------------

    static qSTriangleMesh* Create();
    qSTriangleMesh() = default;
    // A copy through CopyFrom (layers duplicated through their meta classes); storage forms stay 0.
    qSTriangleMesh(const qSTriangleMesh& other);
    qSTriangleMesh& operator=(const qSTriangleMesh&) = delete;
    virtual ~qSTriangleMesh();

    u32 GetNbVertices() const { return m_vVertices.GetCount(); }
    u32 GetNbTriangles() const { return m_vTriangles.GetCount(); }
    // 48 bytes per vertex and 12 per triangle.
    u32 GetByteSize() const { return 48u * GetNbVertices() + 12u * GetNbTriangles(); }

    // Frees triangles and vertices and deletes every layer; the names stay.
    void Clear();
    void DeleteVertexLayers();

    // --- Vertices, triangles and layers ------------------------------------------------------------

    // Count n, new vertices zeroed, exact reallocation; every layer gets n elements.
    qSVertex* SetVertexCount(u32 n);
    // Appends n zeroed vertices (doubling growth) and n elements to every layer; the first new
    // vertex (null for n = 0).
    qSVertex* AddVertices(u32 n);
    qSVertex* AddVertex() { return AddVertices(1); }
    // Count n, new triangles zeroed, exact reallocation; layers untouched.
    qSTriangle* SetTriangleCount(u32 n);
    // Appends n zeroed triangles; the first of them (null for n = 0).
    qSTriangle* AddTriangles(u32 n);

    // The first layer of that name (same length, same bytes), or null.
    qIVertexLayer* FindVertexLayer(const qCTStringRef<qChar>& name) const;
    // Takes ownership; the caller sizes the layer.
    void AddVertexLayer(qIVertexLayer* layer);
    // The "skinning" layer, appended as an 8-bit skinning layer of zeroed elements when missing;
    // null only when that layer kind is not registered.
    qIVertexLayer* GetOrAddSkinningLayer();
    // The layer of that name, appended as a three-float layer of zeroed elements when missing.
    qIVertexLayer* GetOrAddVec3Layer(const qCTStringRef<qChar>& name);

    void SetTriangleStorageForm(u8 form) { m_uTriangleStorage = form; }
    void SetVertexStorageForm(u8 form) { m_uVertexStorage = form; }
    u8 GetTriangleStorageForm() const { return m_uTriangleStorage; }
    u8 GetVertexStorageForm() const { return m_uVertexStorage; }

    // Vertices, triangles and names copied; layers replaced by copies of other's (same kinds,
    // names and order). Storage forms are not copied.
    void CopyFrom(const qSTriangleMesh& other);
    // Takes over other's four vectors (this mesh's layers deleted); other is left empty.
    void MoveFrom(qSTriangleMesh& other);

    // Writes version 7, reads versions 1 to 7 (later ones as 7). A read that fails, or whose data
    // index past the vertex count or give a layer another element count, reports the mesh and
    // returns false.
    bool Serialize(qISerializer& s);
    // True when every triangle index is below the vertex count and every layer is present, listed
    // once and holds one element per vertex; otherwise why not, in reason.
    bool IsConsistent(qCTString<qChar>* reason = nullptr) const;

    // --- Building and editing (TriangleMeshEdit.cpp) -----------------------------------------------

    qSVertex* AddTriangle();
    qSVertex* AddTriangle(const qCVec3& a, const qCVec3& b, const qCVec3& c);
    qSVertex* AddQuad();
    qSVertex* AddQuads(u32 n);
    // n vertices, n - 2 triangles (none below 3).
    qSVertex* AddFan(u32 n);
    static void WriteStripTriangles(qSTriangle* out, u32 first, u32 quadCount, bool doubleSided);
    qSVertex* MakeStrip(u32 quadCount);
    // Appends a ribbon of n quads: the triangles of WriteStripTriangles from the current vertex
    // count, then 2n + 2 zeroed vertices for the caller to fill in pairs; the first of them. Null
    // (nothing appended) when the counts would pass 32 bits.
    qSVertex* AddQuadStrip(u32 n, bool doubleSided);
    qSVertex* AddQuadXY(const qCVec3& centre, const qCVec2& halfSize, f32 angle);
    qSVertex* AddQuadXYWithUV(const qCVec3& centre, const qCVec2& halfSize, const qCVec4& uv, f32 angle);
    // Layers are not grown; null for an empty list.
    qSVertex* AppendTriangleList(const qCTVector<qSVertex>& vertices);

    void CopyVertex(u32 dst, u32 src);
    void CopyVertexFrom(u32 dst, const qSTriangleMesh& other, u32 src);

    void AppendTransformed(const qSTriangleMesh& other, const qCMatrix4& m);
    void AppendCopies(const qSTriangleMesh& other, u32 copies, bool skipLayers);
    void AppendInstances(const qSTriangleMesh& other, const qCMatrix4* matrices, u32 count, bool skipLayers);

    void SplitEdge(u32 a, u32 b, u32 m);
    void SplitEdgeAt(u32 a, u32 b, const qCVec3& position);
    void InsertPointOnEdges(const qCVec3& p);
    void Unweld();
    bool HasUnsharedVertices() const;
    // Compacts vertices and every layer with the same map; the number of vertices removed.
    u32 RemoveUnusedVertices();

    void BuildSweep(const qCLine3d& profile, const qCLine3d& path, const qCTVector<f32>& scales);
    void BendAlongLine(const qSTriangleMesh& source, const qCLine3d& path, f32 offset, qSLinePathCache* cache);

    // --- Solid shapes (SolidShapes.cpp) ------------------------------------------------------------

    void AddBox(const qCVec3& minimum, const qCVec3& maximum, const qCColor& colour);
    void AddTransformedBox(const qCMatrix4& m, const qCVec3& minimum, const qCVec3& maximum, const qCColor& colour);
    void AddUnitBox();
    void SetUnitBox();
    void SetBox(const qCVec3& minimum, const qCVec3& maximum);
    void AddTransformedSphere(const qCMatrix4& m, f32 radius, u32 segments, u32 rings, const qCColor& colour);
    void AddSphere(f32 radius, u32 segments, u32 rings);
    void SetSphere(f32 radius);
    void AddIcosahedron(f32 radius);
    void SetIcosahedron(f32 radius);
    void AddCylinder(const qCCylinder& cylinder, const qCMatrix4& m, const qCColor& colour, u32 segments);
    void AddTube(f32 radius, f32 halfHeight, u32 count, const qCColor& colour);
    void AddCone(f32 radius, f32 height);
    void AddDisc(const qCVec3& centre, const qCVec3& axisA, const qCVec3& axisB, u32 count);
    void AddDiscFacing(const qCVec3& centre, const qCVec3& normal, u32 count);

    // Edge-collapse simplification of source into this mesh (TriangleMeshSimplify.cpp).
    void Simplify(const qSTriangleMesh& source, const qSMeshSimplifySettings& settings);

    // --- Geometry (TriangleMeshGeometry.cpp) -------------------------------------------------------

    void ComputeNormals();
    void ComputeTangents();
    void BakeDirectionalLight(const qCVec3& ambient, const qCVec3& diffuse, const qCVec3& direction);
    bool RaycastClosest(const qCVec3& p0, const qCVec3& p1, qCVec3& hit) const;
    bool RaycastFirst(const qCVec3& p0, const qCVec3& p1, qCVec3& hit) const;
    bool RaycastFirstFacing(const qCVec3& p0, const qCVec3& p1, qCVec3* hit = nullptr) const;
    bool GetGroundHeight(f32 x, f32 z, const qCMatrix4& m, qCVec3& out) const;

    // --- Skinning (SkinnedMesh.cpp) ----------------------------------------------------------------

    bool IsSkinned() const;
    bool ConvertSkinning16To8();
    u32 RemoveUnusedBones();
    bool SplitByBonePalette(u32 maxBones, qCTVector<qSTriangleMesh*>& result) const;

    // --- Measuring and editing (TriangleMeshMeasure.cpp) -------------------------------------------

    void ComputeBox(qCBox3& out) const;
    bool IsConvex(bool allowDegenerate, f32 tolerance) const;
    f32 GetTriangleArea(u32 triangle) const;
    u32 RemoveSmallTriangles(f32 minimumArea);
    void GetRandomPointOnTriangle(qCVec3& out, u32 triangle) const;
    void SetAllTexCoords(const qCVec2& uv);
    void SetAllColors(const qCColor& colour);
    void SetConvexHullOf(const qSTriangleMesh& source);
    void ComputeSkinningWeights(const qCTVector<qCVec3>& bones, f32 exponent, u32 influences);
    qIVertexLayer* FindSkinningLayer() const;
    void DeleteVertexLayerByName(const qCTStringRef<qChar>& name);
    void DeleteVertexLayer(qIVertexLayer* layer);

    // --- Welding (VertexWeld.cpp) ------------------------------------------------------------------

    u32 WeldVertices();
    u32 WeldVerticesDirect();
    u32 WeldVerticesHashed();

private:
    // Grows the vertex vector by n zeroed vertices without touching the layers.
    qSVertex* AppendZeroedVertices(u32 n);
    bool SerializeBody(qISerializer& s);
};

// The normal matrix: the transposed inverse of the upper 3 x 3 part when its determinant's
// magnitude exceeds 1e-9, else that part itself; no translation.
void MakeNormalMatrix(qCMatrix4& out, const qCMatrix4& source);
