// A set of distinct triangle meshes and instances of them, each with a transform: the CPU-side
// geometry of mesh buffers and of particle and beam mesh renderers. The set owns its meshes
// (Clear deletes them; owners call it before destroying the set).
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"

class qISerializer;
class qCBox3;
struct qSTriangleMesh;

struct qSTriangleMeshSetInstance
{
    qSTriangleMesh* m_pMesh = nullptr; // one of the set's meshes, not owned
    qCMatrix4 m_mTransform;            // identity
};

struct qSTriangleMeshSet
{
    qCTVector<qSTriangleMesh*> m_vMeshes;
    qCTVector<qSTriangleMeshSetInstance> m_vInstances;

    qSTriangleMeshSet() = default;
    qSTriangleMeshSet(const qSTriangleMeshSet&) = delete;
    qSTriangleMeshSet& operator=(const qSTriangleMeshSet&) = delete;

    // Version 1, the meshes, then the instances (mesh index and 16 "value[]" floats). Reading
    // empties the set first and refuses a mesh index outside the mesh list.
    bool Serialize(qISerializer& s);
    // The box of every instance's vertices in set space; inverted (empty) without vertices.
    void ComputeBox(qCBox3& out) const;
    // Triangles and vertices summed over instances (a mesh named twice counts twice).
    u32 GetTotalTriangleCount() const;
    u32 GetVertexCount() const;
    // 0 without triangles; else 72 per instance slot (capacity) plus 48 per vertex and 12 per
    // triangle of each mesh.
    u32 GetMemorySize() const;
    // Each instance's mesh, transformed, appended to target.
    void AppendAllInstancesTo(qSTriangleMesh& target) const;
    // No instance, or one whose transform is the identity bit for bit.
    bool IsSimple() const;
    // One mesh with one identity instance (nothing to do when the set is simple).
    void Flatten();
    // Deletes the meshes; both vectors end empty without storage.
    void Clear();
    qSTriangleMeshSetInstance& AddInstance();
    void SetInstanceCount(u32 n);
    // The mesh (added to the list when absent) with an instance of a copy of transform.
    void AddMeshInstance(qSTriangleMesh* mesh, const qCMatrix4& transform);
    // A new empty mesh with an identity instance.
    qSTriangleMesh* CreateMesh();
    // The first mesh; an empty set first gets a new mesh with an identity instance.
    qSTriangleMesh* GetFirstMesh();
};
