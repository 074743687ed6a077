// GPU objects that may still be used by a frame in flight wait in the storage, keyed by a frame
// number, until the engine has swapped that frame; the render module owns the storage and the
// counters that time the release.
#pragma once

#include "kernel/containers/Map.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "resources/Resource.h"

class qCMatrix4;
class qCParticleTank;

// A resource's API-side object that the render module may queue for a delayed release.
class qIResourceGpuObject : public qIResourceApiObject, public qCTNodeListNode<qIResourceGpuObject>
{
public:
    // Releases the API handles (none when lost), then deletes the object.
    virtual void Destroy();
};

// One particle vertex as the particle buffers hold it.
struct qSParticleDrawVertex
{
    qCVec4 m_vColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCVec3 m_vNormal;
    qCVec2 m_vTexCoord;
    u32 m_uUnused0 = 0;
    qCVec3 m_vPosition;
    qCVec2 m_vTexCoord2;
    u32 m_uUnused1 = 0;
    qCVec3 m_vTangent;
    qCVec3 m_vBinormal;
};
static_assert(sizeof(qSParticleDrawVertex) == 88);

// The API vertex and index buffers of particle draws. They circulate between the particle draws
// and the render module's pool, ordered by capacity; Destroy returns the buffer to that pool.
class qIParticleTankApiBuffer : public qIResourceGpuObject, public qCTNodeListNode<qIParticleTankApiBuffer, 1>
{
public:
    static constexpr u64 kBytesPerParticle = 4 * sizeof(qSParticleDrawVertex);

    void Destroy() override;
    // Sends the vertex and index vectors to the API buffers, growing them first when needed.
    virtual void Upload() = 0;

    // Whole particles the vertex buffer holds.
    u64 GetCapacity() const { return m_uVertexCapacity / kBytesPerParticle; }

    // Four camera-facing corners per particle of tank, farthest from the camera first, and the
    // indices of their triangles. camera: rows right, up, depth axis, position, in world space;
    // world places the particles (null or identity: they are in world space already). grid: the
    // material's sub-image columns and rows (0 counts as 1). The tank keeps the axes of this build.
    // Answers the indices written: six (or four) a particle, 0 without particles.
    u32 BuildBillboards(qCParticleTank& tank, const qCMatrix4& camera, const qCMatrix4* world, i32 orientType,
                         const u32 grid[2]);

    using PoolLink = qCTNodeListNode<qIParticleTankApiBuffer, 1>;

    qCTVector<qSParticleDrawVertex> m_vVertices;
    qCTVector<u32> m_vIndices;
    u32 m_uVertexBufferId = 0;
    u32 m_uIndexBufferId = 0;
    u64 m_uVertexCapacity = 0;
    u64 m_uIndexCapacity = 0;
    // The draw record the buffer serves now; null when idle.
    void* m_pOwner = nullptr;
    // The tank's update mode: 0 refills the buffers often (dynamic stores), others seldom.
    u32 m_uUpdateMode = 3;
    // 6: two triangles per quad; any other value: the quad's corners in order.
    u32 m_uIndicesPerQuad = 6;
    // Bytes an index: 2 packs 16-bit indices into the index storage; any other value 32-bit.
    u32 m_uIndexSize = 4;
};

// GPU objects queued under a frame key; DestroyUpTo destroys those whose key has been swapped.
class qCResourceGpuObjectStorage
{
public:
    using ObjectList = qCTNodeList<qIResourceGpuObject>;

    qCResourceGpuObjectStorage() = default;
    qCResourceGpuObjectStorage(const qCResourceGpuObjectStorage&) = delete;
    qCResourceGpuObjectStorage& operator=(const qCResourceGpuObjectStorage&) = delete;
    // Objects still queued are unlinked, not destroyed.
    virtual ~qCResourceGpuObjectStorage();

    // Queues object at the head of key's list (an object queued elsewhere is moved).
    void Add(u64 key, qIResourceGpuObject* object);
    // Destroys every object whose key is at most limit: keys ascending, newest first per key.
    void DestroyUpTo(u64 limit);

    u32 GetKeyCount() const { return m_oObjects.GetCount(); }
    // Objects queued under all keys.
    u32 GetObjectCount() const;
    // The objects queued under key (null when none).
    const ObjectList* Find(u64 key) const { return m_oObjects.Find(key); }

private:
    qCTMap<u64, ObjectList> m_oObjects;
};
