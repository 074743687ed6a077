// The OpenGL side of mesh buffers: typed GL buffers with their upload and attribute set-up, the
// GL mesh buffer (vertices, skinning, 16- and 32-bit indices, blind data) with its cache of vertex
// arrays, and the conversion of a triangle mesh into the GL vertex records. GL errors are not
// queried here; a buffer without a name is never bound for drawing. Main thread only, with the
// shared context current.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "platform/Types.h"
#include "render/GpuObject.h"

struct qSTriangleMesh;

// One vertex of the main sub-buffer.
struct qSGlMeshVertex
{
    f32 m_afPosition[3];
    f32 m_afNormal[3];
    f32 m_afBinormal[3];
    f32 m_afTangent[3];
    f32 m_afColor[4];
    f32 m_afTexCoord[2];
    f32 m_afTexCoord2[2];
};
static_assert(sizeof(qSGlMeshVertex) == 80);

// One vertex of the skinning sub-buffer: four weights, then four bone indices as floats.
struct qSGlSkinVertex
{
    f32 m_afWeights[4];
    f32 m_afBones[4];
};
static_assert(sizeof(qSGlSkinVertex) == 32);

// A vertex input of the mesh programs: where its data sit and which draws use it.
struct qSGlMeshAttribute
{
    enum : u32
    {
        Main = 0,
        Skinning = 1,
        Blind = 2,
    };
    const char* m_pName;
    u32 m_uBuffer;
    // 0 always; 1 tangent space; 2 vertex colours; 4 skinning.
    u32 m_uMask;
    u32 m_uOffset;
    u32 m_uSize;
};
// In the order of the program's attribute locations (kGlslAttributeNames).
extern const qSGlMeshAttribute kGlMeshAttributes[10];

// Indices are 16-bit up to this many vertices, 32-bit beyond.
inline constexpr u32 kGlMaxShortIndexVertices = 65534;
// One instanced draw places at most this many instances.
inline constexpr u32 kGlMaxInstances = 2048;
// Skinned programs read at most this many bone matrices.
inline constexpr u32 kGlMaxBoneMatrices = 64;

// A GL buffer object of one element size, with the rules of its stores: a store is reused when an
// upload fits it (exactly, for exact-size buffers), else made again. Streamed buffers hold
// per-instance data: they are re-specified at every upload and advance once per instance.
class qCGlBuffer
{
public:
    qCGlBuffer(u32 elementSize, u32 target, u32 componentType, bool streamed);
    // An array buffer of floats.
    qCGlBuffer(u32 elementSize, bool streamed);
    qCGlBuffer(const qCGlBuffer&) = delete;
    qCGlBuffer& operator=(const qCGlBuffer&) = delete;

    // count elements of data; a streamed buffer refills the bound array buffer.
    void Upload(const void* data, u32 count);
    void Bind();
    void Generate();
    void Delete();
    // After a lost context: the name is gone without a GL call.
    void Forget();
    // Pointers for every slot of the element at the attribute location (divisor 1 when streamed).
    void SetupAttributes();
    // One pointer of components floats at offset, stride the element size.
    void SetupAttribute(u32 components, u32 offset);
    void DisableAttribute();
    // Every slot; then the target is unbound and the location cleared.
    void DisableAttributes();
    // A change drops the store, so the next upload makes it with the new usage hint.
    void SetDynamic(bool dynamic);

    bool HasName() const { return m_uName != ~0u; }

    u32 m_uTarget;
    u32 m_uComponentType;
    u32 m_uName = ~0u;
    u32 m_uElementSize;
    u32 m_uCapacity = 0;
    u32 m_uUsed = 0;
    i32 m_iLocation = -1;
    u32 m_uSlotCount;
    u32 m_uSlotBytes;
    u32 m_uComponentSize = 4;
    bool m_bStreamed;
    bool m_bDynamic = false;
    bool m_bExactSize = true;
    bool m_bNormalised = false;
    bool m_bBound = false;
};

// A GL buffer of T with a CPU staging vector for instance data.
template <class T>
class qCTGlBuffer : public qCGlBuffer
{
public:
    qCTGlBuffer(u32 target, u32 componentType) : qCGlBuffer(u32(sizeof(T)), target, componentType, false) {}
    explicit qCTGlBuffer(bool streamed = false) : qCGlBuffer(u32(sizeof(T)), streamed) {}
    void Upload(const T* data, u32 count) { qCGlBuffer::Upload(data, count); }
    // kGlMaxInstances elements; new ones start as fill.
    void ResizeStaging(const T& fill)
    {
        const u32 have = m_vStaging.GetCount();
        if (m_bExactSize ? have == kGlMaxInstances : have >= kGlMaxInstances)
        {
            m_vStaging.Resize(kGlMaxInstances);
            return;
        }
        m_vStaging.Resize(kGlMaxInstances);
        for (u32 i = have; i < kGlMaxInstances; ++i)
            m_vStaging[i] = fill;
    }

    qCTVector<T> m_vStaging;
};

// A cached vertex array: its key (program key x 2 + instanced) and GL name.
struct qSGlVertexArrayEntry
{
    u64 m_uKey;
    u32 m_uName;
};

// The GL side of a mesh buffer.
class qCGlMeshBuffer : public qIResourceGpuObject
{
public:
    qCGlMeshBuffer();
    ~qCGlMeshBuffer() override;

    // Deletes the buffer names that are set, unless the context is gone.
    void ReleaseApiObject() override;
    // The names are forgotten without GL calls.
    void MarkApiLost() override;

    // Binds the cached vertex array of key and instancing: true when it was cached, false when a
    // new one was made and bound (its attributes are then for the caller to set).
    bool BindVertexArray(u64 key, bool instanced);
    // Deletes the cached vertex arrays (their buffers were made again).
    void ForgetVertexArrays();

    // The index buffer in use: the 16-bit one when it has a name.
    qCGlBuffer& GetIndexBuffer() { return m_oIndices16.HasName() ? static_cast<qCGlBuffer&>(m_oIndices16) : m_oIndices32; }
    bool HasSkinning() const { return m_oSkinning.HasName(); }
    u32 GetVertexArrayCount() const { return m_vVertexArrays.GetCount(); }

    qCTGlBuffer<qSGlMeshVertex> m_oVertices;
    qCTGlBuffer<qSGlSkinVertex> m_oSkinning;
    qCTGlBuffer<u16> m_oIndices16;
    qCTGlBuffer<u32> m_oIndices32;
    qCTGlBuffer<qCVec4> m_oBlind;
    // Sorted by key.
    qCTVector<qSGlVertexArrayEntry> m_vVertexArrays;
    // What the last upload held: 3 per triangle, or one per vertex for a mesh without triangles.
    u32 m_uIndexCount = 0;
    u32 m_uVertexCount = 0;
    bool m_bPoints = false;
};

// The records of one triangle mesh for the GL sub-buffers. Layers the back end reads by name are
// used only when they hold one element of the expected size per vertex.
void FillGlMeshVertices(const qSTriangleMesh& mesh, qSGlMeshVertex* out);
// False when the mesh has no "skinning" layer of 8- or 16-bit indices. Bone indices at or past
// kGlMaxBoneMatrices (only in slots without weight once a load was checked) go to the GPU as 0.
bool FillGlSkinVertices(const qSTriangleMesh& mesh, qSGlSkinVertex* out);
// The triangle list, or 0 .. vertex count - 1 for a mesh without triangles; count entries.
void FillGlIndices(const qSTriangleMesh& mesh, u16* out);
void FillGlIndices(const qSTriangleMesh& mesh, u32* out);
