// Mesh buffers: the drawable geometry of one mesh. The CPU side is a triangle-mesh set (meshes
// with their vertex layers, placed by instance transforms) with the box around all of it; the
// render module builds the GPU object from it. Mesh buffers never read a file of their own:
// meshes embed them, and procedural producers make dynamic ones and fill their meshes directly.
// Edits go between Lock and Unlock, which recomputes the box and rebuilds the GPU object when
// dirty channels say something changed. Main thread only.
#pragma once

#include "maths/Box.h"
#include "partitioning/TriangleMeshSet.h"
#include "render/GpuResource.h"
#include "resources/Library.h"

class qIVertexLayer;

// Vertex-data channels: the bits of m_uChannelMask and m_uDirtyChannels. Bit 0 (positions)
// also makes Unlock recompute the box.
enum : u32
{
    MeshChannel_Position = 0x001,
    MeshChannel_Color = 0x002,
    MeshChannel_Normal = 0x004,
    MeshChannel_TexCoord = 0x008,
    MeshChannel_TangentSpace = 0x010,
    MeshChannel_Triangles = 0x020,
    MeshChannel_TexCoord2 = 0x040,
    MeshChannel_Blind = 0x080,
    MeshChannel_Skinning = 0x100,
    // Every channel a vertex record carries.
    MeshChannel_All = 0x1FF,
};

// Load flags a mesh buffer interprets.
enum : u32
{
    MeshBufferLoad_KeepCpuData = 0x4,
    MeshBufferLoad_DropCpuData = 0x20,
};

// Meshes and geometries ask for their mesh buffers with load flag 4 while this is on, and mesh
// buffers keep their CPU geometry after the GPU build unless load flag 0x20 says otherwise.
inline constexpr bool kKeepMeshGeometry = true;

class qCMeshBuffer : public qIGpuResource
{
    Q_META_CLASS(qCMeshBuffer, 0x16C1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;
    // Skinned vertices index at most this many bone matrices.
    static constexpr u32 kMaxBones = 64;

    qCMeshBuffer() = default;
    ~qCMeshBuffer() override;

    // A bool (set form or first mesh alone), the mesh(es), the box, then the aux float; older
    // versions lack the bool (before 1.4), the box (1.0) or the aux float (before 1.3; 1.2 has one
    // dropped float instead). Reading validates what the back end indexes: see CheckMeshes.
    bool Serialize(qISerializer& s) override;

    // Resource operations.
    // Clears the dirty channels and takes the counts.
    void Lock() override;
    // Every channel dirty, lock counts 0.
    void Invalidate() override;
    void ClearChanges(u32 mask) override { m_uDirtyChannels &= ~mask; }
    // With dirty channels: the box (channel 0), then the GPU object rebuilt when one exists.
    void Unlock() override;
    void GetMemoryUsage(u64& ram, u64& vram) const override;
    // "{vertices} Vx {triangles} Tri".
    void GetInfo(qCTString<>& out) const override;
    bool Restore() override;
    // Flattens the set, then asks the render module; the CPU data go afterwards only with load
    // flag 0x20.
    bool CreateApiObject() override;
    bool ReleaseApiObject() override;
    // Clears the set.
    void DiscardLocalData() override;
    // A unit box about the origin.
    void MarkMissing() override;
    void Reset() override;

    // The set's meshes fit the back end: triangle indices below the vertex count, each layer one
    // element per vertex, the layers the back end reads by name of their expected kind, and every
    // skinning bone index below boneLimit (and below kMaxBones). Otherwise false with the reason.
    bool CheckMeshes(u32 boneLimit, qCTString<>* reason) const;
    void UpdateBounds();

    u32 GetVertexCount() const { return m_oMeshSet.GetVertexCount(); }
    u32 GetTriangleCount() const { return m_oMeshSet.GetTotalTriangleCount(); }
    u32 GetGpuVertexCount() const { return m_uGpuVertexCount; }
    u32 GetGpuTriangleCount() const { return m_uGpuTriangleCount; }
    void SetGpuCounts(u32 vertices, u32 triangles)
    {
        m_uGpuVertexCount = vertices;
        m_uGpuTriangleCount = triangles;
    }
    void MarkDirty(u32 channels) { m_uDirtyChannels |= channels; }

    qSTriangleMeshSet m_oMeshSet;
    qCBox3 m_oBounds;
    u32 m_uDirtyChannels = 0;
    u32 m_uLockVertexCount = 0;
    u32 m_uLockTriangleCount = 0;
    u32 m_uChannelMask = 0xFFFFFFFFu;
    f32 m_fAux = 0.0f;
    u32 m_uGpuVertexCount = 0;
    u32 m_uGpuTriangleCount = 0;
};

using qCMeshBufferPtr = qCTResourcePtr<qCMeshBuffer>;

qCTLibrary<qCMeshBuffer>& GetMeshBufferLibrary();

// The set is simple without instances or with one whose transform is the identity, bit for bit.
inline bool IsSimpleMeshSet(const qSTriangleMeshSet& set)
{
    return set.IsSimple();
}

// The layer of that name when it holds one element of elementSize bytes per vertex of the mesh;
// null otherwise (absent, or a layer the back end cannot read as that name says).
const qIVertexLayer* FindSizedVertexLayer(const qSTriangleMesh& mesh, const qCTStringRef<qChar>& name,
                                          u32 elementSize);
