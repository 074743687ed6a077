/*
 * Keeps a list of owned meshes apart from a list of instances that point into it, so one mesh can
 * be placed many times with different transforms. Meshes enter through AddMeshInstance or by
 * reading, and leave when Clear deletes them, which also ends the instances that point to them.
 * Counts and the box go by instances, while the memory size goes by the mesh list. Flatten bakes
 * the transforms into a single mesh, and any mesh pointer taken before it is then dead.
 */
#include "partitioning/TriangleMeshSet.h"

#include "kernel/serialize/Serializer.h"
#include "maths/Box.h"
#include "partitioning/TriangleMesh.h"

#include <cfloat>
#include <cstring>

namespace
{
constexpr u32 kSetVersion = 1;

// Compares bytes, not values: an element of -0.0 equals 0 but makes the matrix count as not
// identity. The cost of such a mismatch is only the general path.
bool IsIdentityBytes(const qCMatrix4& m)
{
    static const qCMatrix4 kIdentity;
    return std::memcmp(&m, &kIdentity, sizeof(qCMatrix4)) == 0;
}

// Searches by pointer from the front. found tells a mesh at index 0 from one that is absent, as
// both return 0.
u32 IndexOfMesh(const qCTVector<qSTriangleMesh*>& meshes, const qSTriangleMesh* mesh, bool& found)
{
    for (u32 i = 0; i < meshes.GetCount(); ++i)
        if (meshes[i] == mesh)
        {
            found = true;
            return i;
        }
    found = false;
    return 0;
}
} // namespace

// One walk serves saving, reading and releasing; only reading empties the set and builds new
// content. A failed read returns at once and leaves what was read so far in the set, for Clear to
// delete.
bool qSTriangleMeshSet::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    if (!saving && !s.IsReleasing())
        Clear();
    u32 version = kSetVersion;
    if (!s.SerializeUInt(version, nullptr))
        return false;

    u32 meshCount = m_vMeshes.GetCount();
    if (!s.SerializeUInt(meshCount, nullptr))
        return false;
    if (!saving && !s.IsReleasing())
    {
        // Every stored mesh takes input of its own.
        if (meshCount > s.GetBytesRemaining())
        {
            s.ReportError("triangle mesh set: %u meshes are more than the input holds", meshCount);
            return false;
        }
        // Meshes are made as they are read: a count alone makes nothing.
        for (u32 i = 0; i < meshCount; ++i)
        {
            // The mesh joins the list before it is read, so the set already owns it when its read
            // fails.
            qSTriangleMesh* mesh = *m_vMeshes.Append(qSTriangleMesh::Create());
            const bool ok = mesh->Serialize(s);
            // Each mesh owns its layers: one layer object listed by two meshes would be freed twice,
            // so the later mesh lets go of it, whether or not its read succeeded.
            bool shared = false;
            for (qIVertexLayer*& layer : mesh->m_vLayers)
                for (u32 j = 0; layer && j < i; ++j)
                    for (qIVertexLayer* earlier : m_vMeshes[j]->m_vLayers)
                        if (layer == earlier)
                        {
                            layer = nullptr;
                            shared = true;
                            break;
                        }
            if (!ok)
                return false;
            if (shared)
            {
                s.ReportError("triangle mesh set: mesh %u shares a vertex layer with an earlier mesh", i);
                return false;
            }
        }
    }
    else
        for (qSTriangleMesh* mesh : m_vMeshes)
            if (mesh && !mesh->Serialize(s))
                return false;

    u32 instanceCount = m_vInstances.GetCount();
    if (!s.SerializeUInt(instanceCount, nullptr))
        return false;
    const bool reading = !saving && !s.IsReleasing();
    // An instance takes 68 bytes: a 4-byte mesh index and sixteen 4-byte floats. The product is
    // taken in 64 bits, since 100 million instances already come to 6.8 billion bytes.
    if (reading && u64(instanceCount) * 68 > s.GetBytesRemaining())
    {
        s.ReportError("triangle mesh set: %u instances are more than the input holds", instanceCount);
        return false;
    }
    // Comes after the size check, so a count that the input cannot back allocates nothing.
    if (reading)
        SetInstanceCount(instanceCount);
    u32 previous = 0;
    for (u32 i = 0; i < m_vInstances.GetCount(); ++i)
    {
        qSTriangleMeshSetInstance& instance = m_vInstances[i];
        u32 index = previous;
        if (saving)
        {
            bool found = false;
            const u32 at = IndexOfMesh(m_vMeshes, instance.m_pMesh, found);
            // An instance whose mesh is not in the list is saved with the index of the one before
            // it, or 0 at the start. With meshes A and B, the instances B, unlisted, A are written
            // as 1, 1, 0.
            index = found ? at : previous;
            previous = index;
        }
        if (!s.SerializeUInt(index, nullptr))
            return false;
        if (reading)
        {
            if (index >= m_vMeshes.GetCount())
            {
                s.ReportError("triangle mesh set: instance %u names mesh %u of %u", i, index, m_vMeshes.GetCount());
                return false;
            }
            instance.m_pMesh = m_vMeshes[index];
        }
        f32* m = instance.m_mTransform.GetData();
        for (u32 k = 0; k < 16; ++k)
            if (!s.SerializeFloat(m[k], "value[]"))
                return false;
    }
    return true;
}

// Transforms each vertex rather than the corners of a mesh's box, which keeps the result tight
// under rotation. Instances without a mesh are skipped.
void qSTriangleMeshSet::ComputeBox(qCBox3& out) const
{
    out.m_v3Min = qCVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    out.m_v3Max = qCVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const qSTriangleMeshSetInstance& instance : m_vInstances)
        if (instance.m_pMesh)
            for (const qSVertex& v : instance.m_pMesh->m_vVertices)
            {
                const qCVec3 p = instance.m_mTransform.TransformPoint(v.m_v3Position);
                out.m_v3Min.Min(p);
                out.m_v3Max.Max(p);
            }
}

// Goes by instances, so a listed mesh that no instance uses adds nothing here, though
// GetMemorySize counts it.
u32 qSTriangleMeshSet::GetTotalTriangleCount() const
{
    u32 total = 0;
    for (const qSTriangleMeshSetInstance& instance : m_vInstances)
        if (instance.m_pMesh)
            total += instance.m_pMesh->GetNbTriangles();
    return total;
}

u32 qSTriangleMeshSet::GetVertexCount() const
{
    u32 total = 0;
    for (const qSTriangleMeshSetInstance& instance : m_vInstances)
        if (instance.m_pMesh)
            total += instance.m_pMesh->GetNbVertices();
    return total;
}

// Returns 0 as soon as the instances show no triangles, even if listed meshes hold vertices. Four
// instance slots and one mesh of 24 vertices and 12 triangles give 288 + 1152 + 144 = 1584.
u32 qSTriangleMeshSet::GetMemorySize() const
{
    if (GetTotalTriangleCount() == 0)
        return 0;
    u32 size = 72 * m_vInstances.GetCapacity();
    for (const qSTriangleMesh* mesh : m_vMeshes)
        if (mesh)
            size += 48 * mesh->GetNbVertices() + 12 * mesh->GetNbTriangles();
    return size;
}

void qSTriangleMeshSet::AppendAllInstancesTo(qSTriangleMesh& target) const
{
    for (const qSTriangleMeshSetInstance& instance : m_vInstances)
        if (instance.m_pMesh)
            target.AppendInstances(*instance.m_pMesh, &instance.m_mTransform, 1, false);
}

// Goes by the instances alone: a set with several meshes but a single identity instance is simple
// too, and Flatten leaves it as it is.
bool qSTriangleMeshSet::IsSimple() const
{
    const u32 count = m_vInstances.GetCount();
    return count == 0 || (count == 1 && IsIdentityBytes(m_vInstances[0].m_mTransform));
}

void qSTriangleMeshSet::Flatten()
{
    if (IsSimple())
        return;
    qSTriangleMesh* mesh = qSTriangleMesh::Create();
    // The instances must be copied out before Clear, which deletes the meshes they are read from.
    AppendAllInstancesTo(*mesh);
    Clear();
    AddMeshInstance(mesh, qCMatrix4());
}

// Pointers from CreateMesh or GetFirstMesh are dead after this. The instances go as well, since
// they point to the deleted meshes.
void qSTriangleMeshSet::Clear()
{
    for (qSTriangleMesh* mesh : m_vMeshes)
        delete mesh;
    m_vMeshes.Clear();
    m_vInstances.Clear();
}

// The reference points into the instance vector and may not outlive the next change of its size.
qSTriangleMeshSetInstance& qSTriangleMeshSet::AddInstance()
{
    return *m_vInstances.AppendDefault();
}

void qSTriangleMeshSet::SetInstanceCount(u32 n)
{
    m_vInstances.Resize(n);
}

// The set takes over the mesh, which Clear later frees with delete, so nobody else may own it.
// Looking it up first keeps it from being listed, and so deleted, twice.
void qSTriangleMeshSet::AddMeshInstance(qSTriangleMesh* mesh, const qCMatrix4& transform)
{
    bool found = false;
    IndexOfMesh(m_vMeshes, mesh, found);
    if (!found)
        m_vMeshes.Append(mesh);
    qSTriangleMeshSetInstance& instance = AddInstance();
    instance.m_pMesh = mesh;
    instance.m_mTransform = transform;
}

// The set owns the mesh returned; the caller fills it but does not delete it.
qSTriangleMesh* qSTriangleMeshSet::CreateMesh()
{
    qSTriangleMesh* mesh = qSTriangleMesh::Create();
    AddMeshInstance(mesh, qCMatrix4());
    return mesh;
}

qSTriangleMesh* qSTriangleMeshSet::GetFirstMesh()
{
    if (m_vMeshes.GetCount() == 0)
        return CreateMesh();
    return m_vMeshes[0];
}
