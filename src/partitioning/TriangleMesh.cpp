/*
 * Stores a mesh as vertices, triangles and a list of named layers that hold extra data per vertex,
 * and reads and writes it in several stored versions. The mesh owns its layers, and each change of
 * the vertex count is passed on to them so that the counts stay equal. Serialize drives
 * SerializeBody and then checks what was read; layers whose contents arrive later are checked once
 * the whole file is loaded. The last function derives a matrix for transforming normals and does
 * not depend on the mesh.
 */
#include "partitioning/TriangleMesh.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "partitioning/RawVector.h"
#include "partitioning/TriangleMeshStorage.h"
#include "partitioning/VertexLayer.h"

#include <cmath>
#include <cstring>

// Layers are looked up by comparing these names, so a stored layer is found again only under the
// same spelling.
const qCTStringRef<qChar> kVertexLayerSkinning = "skinning"_qs;
const qCTStringRef<qChar> kVertexLayerTangent = "tangent"_qs;
const qCTStringRef<qChar> kVertexLayerBinormal = "binormal"_qs;
const qCTStringRef<qChar> kVertexLayerUv1 = "uv1"_qs;
const qCTStringRef<qChar> kVertexLayerUv2 = "uv2"_qs;
const qCTStringRef<qChar> kVertexLayerBlind0 = "blind0"_qs;

namespace
{
// Saving uses this version, so the branches for older ones below run when reading.
constexpr u32 kWrittenVersion = 7;
// Marks a vertex count the stored form did not supply. Versions 3 to 6 leave it out when their
// triangles are plain.
constexpr u32 kNoVertexCount = 0xFFFFFFFFu;

// Property ids of the two counts.
constexpr u32 kVertexCountId = 1;
constexpr u32 kTriangleCountId = 2;

// Passed to the class registration below. Registering a property may return null, so each label is
// set only on a result.
void FillTriangleMesh(qIMetaClass* meta)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("Triangle Mesh"_qs);
    cls->SetVersion(1, 1);
    if (auto* p = RegisterMetaProperty<qSTriangleMesh>(meta, kVertexCountId, "GetNbVertices"_qs, &qSTriangleMesh::GetNbVertices))
        p->SetLabel("Vertex count"_qs);
    if (auto* p = RegisterMetaProperty<qSTriangleMesh>(meta, kTriangleCountId, "GetNbTriangles"_qs, &qSTriangleMesh::GetNbTriangles))
        p->SetLabel("Triangle count"_qs);
}

void ZeroVertices(qSVertex* first, u32 n)
{
    // An empty vector may have no storage, so nothing is touched when n is 0.
    if (n)
        std::memset(static_cast<void*>(first), 0, sizeof(qSVertex) * n);
}

// A layer of the kind registered under className with the given name and count zeroed elements.
qIVertexLayer* MakeLayer(const char* className, const qCTStringRef<qChar>& name, u32 count)
{
    // Returns null if the class is not registered or gives no instance. The casts are not checked
    // at run time, so className must name a kind of vertex layer. The caller owns the result until
    // it lists it in a mesh.
    const qIMetaClass* meta = FindMetaClassByName(className, false);
    auto* layer = meta ? static_cast<qIVertexLayer*>(static_cast<qIBase*>(meta->CreateInstance())) : nullptr;
    if (!layer)
        return nullptr;
    layer->SetName(name);
    layer->SetCount(count);
    return layer;
}

bool SerializeTriangleElement(qISerializer& s, qSTriangle& t)
{
    return s.SerializeUInt(t.m_auIndex[0], nullptr) && s.SerializeUInt(t.m_auIndex[1], nullptr) &&
           s.SerializeUInt(t.m_auIndex[2], nullptr);
}

// Used for versions up to 4; later plain triangles go through SerializeRawVector.
bool SerializeTrianglesPerElement(qISerializer& s, qCTVector<qSTriangle>& triangles)
{
    return SerializeVectorWith(s, triangles,
                               [](qISerializer& ser, qSTriangle& t, const char*) { return SerializeTriangleElement(ser, t); });
}

bool SerializeVerticesPerElement(qISerializer& s, qCTVector<qSVertex>& vertices)
{
    return SerializeVectorWith(s, vertices, [](qISerializer& ser, qSVertex& v, const char*) { return v.Serialize(ser); });
}

// The 92-byte vertex of version 1 (read only).
struct SVertexV1
{
    // Position in 0 to 2, normal in 3 to 5, texture coordinate in 6 and 7.
    f32 m_afPosNormalUv[8] = {};
    u8 m_auBones[4] = {};
    f32 m_afWeights[4] = {};
    f32 m_afBinormal[3] = {};
    f32 m_afTangent[3] = {};
    f32 m_afColour[4] = {};

    bool Serialize(qISerializer& s)
    {
        for (f32& f : m_afPosNormalUv)
            if (!s.SerializeFloat(f, nullptr))
                return false;
        // The stream alternates one bone index with its weight, unlike the two separate arrays in
        // memory, so the struct cannot be read as one block.
        for (u32 i = 0; i < 4; ++i)
            if (!s.SerializeUChar(m_auBones[i], nullptr) || !s.SerializeFloat(m_afWeights[i], nullptr))
                return false;
        for (f32& f : m_afBinormal)
            if (!s.SerializeFloat(f, nullptr))
                return false;
        for (f32& f : m_afTangent)
            if (!s.SerializeFloat(f, nullptr))
                return false;
        return SerializeFloat4(s, m_afColour);
    }
};
// Checks, once a whole file is read, the layers whose bodies came after their mesh's: one element
// per vertex, or the layer is reported and resized so that no consumer reads past it.
class qCMeshLayerCountCheck : public qISerializable
{
public:
    // Not owned: the mesh that queued the check frees these layers. Serialize puts no null entries
    // in the list.
    qCTVector<qIVertexLayer*> m_vLayers;
    u32 m_uVertexCount = 0;

    bool NeedsPostLoad() const override { return true; }
    void PostLoad(qISerializerPostLoad& s) override
    {
        for (qIVertexLayer* layer : m_vLayers)
            if (layer->GetCount() != m_uVertexCount)
            {
                qCTString<qChar> stream;
                s.GetStreamName(stream);
                qLogError("%s: triangle mesh: vertex layer '%s' holds %u elements for %u vertices; resized to match",
                          stream.CStr(), layer->GetName().CStr(), layer->GetCount(), m_uVertexCount);
                layer->SetCount(m_uVertexCount);
            }
    }
};
} // namespace

Q_META_CLASS_REGISTER(qSTriangleMesh, qCNullClass, MetaClassOption_None, &FillTriangleMesh)

// -------------------------------------------------------------------------------------------------
// Lifecycle

qSTriangleMesh* qSTriangleMesh::Create()
{
    return new qSTriangleMesh;
}

qSTriangleMesh::qSTriangleMesh(const qSTriangleMesh& other)
{
    // The new mesh starts empty, so CopyFrom finds no layers of its own to delete.
    CopyFrom(other);
}

qSTriangleMesh::~qSTriangleMesh()
{
    DeleteVertexLayers();
}

// The bone names and the chosen storage forms are kept.
void qSTriangleMesh::Clear()
{
    m_vTriangles.Clear();
    m_vVertices.Clear();
    DeleteVertexLayers();
}

// Clearing the vector drops the pointers without freeing the layers, so they are deleted first.
// Deleting a null entry does nothing.
void qSTriangleMesh::DeleteVertexLayers()
{
    for (qIVertexLayer* layer : m_vLayers)
        delete layer;
    m_vLayers.Clear();
}

// -------------------------------------------------------------------------------------------------
// Vertices, triangles and layers

qSVertex* qSTriangleMesh::SetVertexCount(u32 n)
{
    // The old count is read before resizing so that just the new tail is zeroed: going from 10 to
    // 15 clears the last five. Triangles are not adjusted, so after shrinking the caller must
    // remove indices past the end or IsConsistent fails.
    const u32 old = m_vVertices.GetCount();
    m_vVertices.Resize(n);
    if (n > old)
        ZeroVertices(m_vVertices.GetData() + old, n - old);
    for (qIVertexLayer* layer : m_vLayers)
        if (layer)
            layer->SetCount(n);
    return m_vVertices.GetData();
}

// Grows the vertex array alone and leaves the layers to the caller; AddVertices does both. The
// returned pointer holds until the array grows again.
qSVertex* qSTriangleMesh::AppendZeroedVertices(u32 n)
{
    if (n == 0)
        return nullptr;
    const u32 first = m_vVertices.GetCount();
    m_vVertices.SetCountGrow(first + n);
    ZeroVertices(m_vVertices.GetData() + first, n);
    return m_vVertices.GetData() + first;
}

// The shape builders rely on the zeroed vertices and write just the fields they need. Returns null
// when n is 0.
qSVertex* qSTriangleMesh::AddVertices(u32 n)
{
    qSVertex* first = AppendZeroedVertices(n);
    for (qIVertexLayer* layer : m_vLayers)
        if (layer)
            layer->AddElements(n);
    return first;
}

// New triangles are zeroed, so until they are filled they name vertex 0 three times.
qSTriangle* qSTriangleMesh::SetTriangleCount(u32 n)
{
    const u32 old = m_vTriangles.GetCount();
    m_vTriangles.Resize(n);
    if (n > old)
        std::memset(static_cast<void*>(m_vTriangles.GetData() + old), 0, sizeof(qSTriangle) * (n - old));
    return m_vTriangles.GetData();
}

qSTriangle* qSTriangleMesh::AddTriangles(u32 n)
{
    if (n == 0)
        return nullptr;
    const u32 first = m_vTriangles.GetCount();
    m_vTriangles.SetCountGrow(first + n);
    std::memset(static_cast<void*>(m_vTriangles.GetData() + first), 0, sizeof(qSTriangle) * n);
    return m_vTriangles.GetData() + first;
}

// Returns the first match, so a later layer of the same name stays hidden. Null entries, which a
// failed read can leave behind, are skipped.
qIVertexLayer* qSTriangleMesh::FindVertexLayer(const qCTStringRef<qChar>& name) const
{
    for (qIVertexLayer* layer : m_vLayers)
        if (layer && layer->GetName() == name)
            return layer;
    return nullptr;
}

// The mesh takes ownership and deletes the layer later. The same layer must not be listed twice,
// or it would be deleted twice, and its count should already equal the vertex count.
void qSTriangleMesh::AddVertexLayer(qIVertexLayer* layer)
{
    m_vLayers.Append(layer);
}

// A layer already present under the name is returned whatever its kind, so callers must compare
// the element size before casting its data. A new one starts with one element per vertex. Null
// means the layer class could not be created.
qIVertexLayer* qSTriangleMesh::GetOrAddSkinningLayer()
{
    if (qIVertexLayer* layer = FindVertexLayer(kVertexLayerSkinning))
        return layer;
    qIVertexLayer* layer = MakeLayer("qCSkinning8VertexLayer", kVertexLayerSkinning, GetNbVertices());
    if (layer)
        AddVertexLayer(layer);
    return layer;
}

qIVertexLayer* qSTriangleMesh::GetOrAddVec3Layer(const qCTStringRef<qChar>& name)
{
    if (qIVertexLayer* layer = FindVertexLayer(name))
        return layer;
    qIVertexLayer* layer = MakeLayer("qCVec3VertexLayer", name, GetNbVertices());
    if (layer)
        AddVertexLayer(layer);
    return layer;
}

// Copies each layer into a new object of the same class, so the two meshes share none. Null
// layers, and those whose class gives no instance, are left out, and the copy may then list fewer
// layers.
void qSTriangleMesh::CopyFrom(const qSTriangleMesh& other)
{
    // Copying a mesh onto itself would otherwise delete the layers it is about to read.
    if (&other == this)
        return;
    m_vVertices = other.m_vVertices;
    m_vTriangles = other.m_vTriangles;
    m_vNames = other.m_vNames;
    DeleteVertexLayers();
    for (const qIVertexLayer* source : other.m_vLayers)
    {
        const qIMetaClass* meta = source ? source->GetMetaClass() : nullptr;
        auto* layer = meta ? static_cast<qIVertexLayer*>(static_cast<qIBase*>(meta->CreateInstance())) : nullptr;
        if (!layer)
            continue;
        layer->SetName(source->GetName());
        layer->CopyFrom(*source);
        m_vLayers.Append(layer);
    }
}

void qSTriangleMesh::MoveFrom(qSTriangleMesh& other)
{
    if (&other == this)
        return;
    // The mesh's own layers go first, because the move overwrites the list that holds their
    // pointers.
    DeleteVertexLayers();
    m_vVertices = std::move(other.m_vVertices);
    m_vTriangles = std::move(other.m_vTriangles);
    m_vNames = std::move(other.m_vNames);
    m_vLayers = std::move(other.m_vLayers);
    // The source is emptied explicitly, whatever the moves leave behind. This matters most for the
    // layers: if both meshes listed them, both would delete them.
    other.m_vVertices.Clear();
    other.m_vTriangles.Clear();
    other.m_vNames.Clear();
    other.m_vLayers.Clear();
}

// -------------------------------------------------------------------------------------------------
// Stored form

bool qSTriangleMesh::IsConsistent(qCTString<qChar>* reason) const
{
    // Stops at the first problem and appends its text to reason, which may be null. An index must
    // be below the count, so with 8 vertices the highest valid one is 7.
    const u32 n = GetNbVertices();
    for (u32 t = 0; t < m_vTriangles.GetCount(); ++t)
        for (u32 c = 0; c < 3; ++c)
            if (m_vTriangles[t].m_auIndex[c] >= n)
            {
                if (reason)
                    reason->AppendFormat("triangle %u names vertex %u of %u", t, m_vTriangles[t].m_auIndex[c], n);
                return false;
            }
    for (u32 i = 0; i < m_vLayers.GetCount(); ++i)
    {
        const qIVertexLayer* layer = m_vLayers[i];
        if (!layer)
        {
            if (reason)
                reason->AppendFormat("vertex layer %u is missing", i);
            return false;
        }
        // Each layer is compared with those before it, since a repeated pointer would be deleted
        // twice.
        for (u32 j = 0; j < i; ++j)
            if (m_vLayers[j] == layer)
            {
                if (reason)
                    reason->AppendFormat("vertex layer '%s' is listed twice", layer->GetName().CStr());
                return false;
            }
        if (layer->GetCount() != n)
        {
            if (reason)
                reason->AppendFormat("vertex layer '%s' holds %u elements for %u vertices", layer->GetName().CStr(),
                                     layer->GetCount(), n);
            return false;
        }
    }
    return true;
}

bool qSTriangleMesh::Serialize(qISerializer& s)
{
    // An object about to be destroyed by its loader hands back the layers it references.
    if (s.IsReleasing())
        return SerializeVector(s, m_vLayers);
    // The result is kept rather than returned at once, because a failed read can still leave
    // repeated layers that the destructor would delete twice.
    const bool ok = SerializeBody(s);
    if (s.IsSaving())
        return ok;
    // A layer object listed twice is kept once (the mesh frees what it lists), even after a
    // failed read.
    for (u32 i = 0; i < m_vLayers.GetCount(); ++i)
        for (u32 j = 0; j < i; ++j)
            if (m_vLayers[i] && m_vLayers[i] == m_vLayers[j])
                m_vLayers[i] = nullptr;
    // A repeat that was set to null still fails the checks below: a list of A, B, A becomes A, B,
    // null and is reported as layer 2 missing.
    if (!ok)
        return false;

    // A layer that is a shared object read after this mesh is still empty and unnamed here: its
    // count is checked once the whole file is read.
    qCTVector<qIVertexLayer*> unread;
    qCTString<qChar> reason;
    const u32 n = GetNbVertices();
    // The three tests pick out layers not read yet. In a mesh without vertices an empty layer
    // already matches, and an empty layer with a name has been read, so its count is a real
    // mismatch.
    for (qIVertexLayer* layer : m_vLayers)
        if (layer && layer->GetCount() != n && layer->GetCount() == 0 && layer->GetName().GetLength() == 0)
            unread.Append(layer);
    bool consistent = true;
    if (unread.GetCount() == 0)
        consistent = IsConsistent(&reason);
    else
    {
        // The same checks with the unread layers' counts taken as right for now.
        for (u32 t = 0; consistent && t < m_vTriangles.GetCount(); ++t)
            for (u32 c = 0; c < 3; ++c)
                if (m_vTriangles[t].m_auIndex[c] >= n)
                {
                    reason.AppendFormat("triangle %u names vertex %u of %u", t, m_vTriangles[t].m_auIndex[c], n);
                    consistent = false;
                    break;
                }
        // Repeated layers need no test of their own here, since they were set to null above and
        // are caught as missing.
        for (u32 i = 0; consistent && i < m_vLayers.GetCount(); ++i)
        {
            const qIVertexLayer* layer = m_vLayers[i];
            if (!layer)
            {
                reason.AppendFormat("vertex layer %u is missing", i);
                consistent = false;
            }
            else if (u32 at = 0; layer->GetCount() != n && !unread.IndexOf(m_vLayers[i], at))
            {
                reason.AppendFormat("vertex layer '%s' holds %u elements for %u vertices", layer->GetName().CStr(),
                                    layer->GetCount(), n);
                consistent = false;
            }
        }
        if (consistent)
        {
            // Handed to the serializer because it has to outlive this call. It holds a copy of the
            // vertex count, not the mesh. The list is moved last, after the loop above has
            // finished searching it.
            auto* check = new qCMeshLayerCountCheck;
            check->m_vLayers = std::move(unread);
            check->m_uVertexCount = n;
            s.AddOwnedObject(check);
            s._QueuePostLoad(check);
        }
    }
    if (!consistent)
    {
        s.ReportError("triangle mesh: %s", reason.CStr());
        return false;
    }
    return true;
}

// One path serves saving and loading, so the order of the steps is the stored layout: version,
// triangles, vertices, bone names, an unused string, then the layers. Any step that fails ends the
// call, and the mesh can be left partly filled.
bool qSTriangleMesh::SerializeBody(qISerializer& s)
{
    using namespace qTriangleMeshStorage;
    const bool saving = s.IsSaving();
    u32 version = kWrittenVersion;
    if (!s.SerializeUInt(version, nullptr))
        return false;
    if (!saving && version == 0)
    {
        s.ReportError("triangle mesh: version 0 is not a stored version");
        return false;
    }

    // Triangles.
    u32 n = saving ? GetNbVertices() : kNoVertexCount;
    // Versions 1 and 2 have no storage byte and hold triangles one index at a time. From version 3
    // a byte selects the form.
    if (version <= 2)
    {
        if (!SerializeTrianglesPerElement(s, m_vTriangles))
            return false;
    }
    else
    {
        if (!s.SerializeUChar(m_uTriangleStorage, nullptr))
            return false;
        // The packed forms are given the vertex count and so store it in each version. Version 7
        // stores it for plain triangles too, which lets quantised vertices follow them.
        const bool storesCount = m_uTriangleStorage != qETriangleStorage_Plain || version >= 7;
        if (storesCount && !s.SerializeUInt(n, nullptr))
            return false;
        // Plain triangles are read index by index in versions 3 and 4 and as a raw block from
        // version 5. The packed forms do not depend on the version.
        bool ok = false;
        if (m_uTriangleStorage == qETriangleStorage_Plain)
            ok = version <= 4 ? SerializeTrianglesPerElement(s, m_vTriangles)
                              : SerializeRawVector(s, m_vTriangles, "triangle mesh");
        else if (m_uTriangleStorage == qETriangleStorage_SmallestInteger)
            ok = SerializeSmallestInteger(s, *this, n);
        else
            ok = SerializeMinimumBits(s, *this, n);
        if (!ok)
            return false;
    }

    // Vertices (the layers come with their own counts below).
    qCTVector<SVertexV1> verticesV1;
    // Old vertices are held in a temporary list, because turning them into layers depends on the
    // bone names, which come later in the stream.
    if (version == 1)
    {
        if (!SerializeVectorWith(s, verticesV1, [](qISerializer& ser, SVertexV1& v, const char*) { return v.Serialize(ser); }))
            return false;
    }
    else if (version == 2)
    {
        if (!SerializeVerticesPerElement(s, m_vVertices))
            return false;
    }
    else
    {
        if (!s.SerializeUChar(m_uVertexStorage, nullptr))
            return false;
        if (m_uVertexStorage == qEVertexStorage_Plain)
        {
            const bool plain = version <= 4 ? SerializeVerticesPerElement(s, m_vVertices)
                                             : SerializeRawVector(s, m_vVertices, "triangle mesh");
            if (!plain)
                return false;
        }
        else
        {
            // Quantised vertices take their number from the triangle section. A version 5 mesh
            // with plain triangles stores none, so n is still the marker and the read is refused.
            if (n == kNoVertexCount)
            {
                s.ReportError("triangle mesh: quantised vertices (form %u) without a stored vertex count (version %u)",
                              u32(m_uVertexStorage), version);
                return false;
            }
            if (!SerializeQuantisedVertices(s, *this, n, m_uVertexStorage))
                return false;
        }
    }

    // Bone names.
    if (!SerializeVector(s, m_vNames))
        return false;

    // Version 1: the old vertices become records plus skinning, tangent and binormal layers.
    if (version == 1 && !s.IsReleasing())
    {
        // The vertex array is resized before any layer is made, because new layers take their size
        // from it.
        const u32 count = verticesV1.GetCount();
        m_vVertices.Resize(count);
        for (u32 i = 0; i < count; ++i)
        {
            const SVertexV1& old = verticesV1[i];
            qSVertex& v = m_vVertices[i];
            const f32* f = old.m_afPosNormalUv;
            v.m_v3Position = qCVec3(f[0], f[1], f[2]);
            v.m_v3Normal = qCVec3(f[3], f[4], f[5]);
            v.m_v2TexCoord = qCVec2(f[6], f[7]);
            v.m_cColor = qCColor(old.m_afColour[0], old.m_afColour[1], old.m_afColour[2], old.m_afColour[3]);
        }
        // This version stores no layer list, so layers the mesh already had are still here and
        // must follow the new count.
        for (qIVertexLayer* layer : m_vLayers)
            if (layer)
                layer->SetCount(count);
        // Bone indices mean nothing without bones, so a mesh without names gets no skinning layer.
        if (m_vNames.GetCount())
        {
            qIVertexLayer* skinning = GetOrAddSkinningLayer();
            // The name alone does not fix the kind of layer. The size and count tests make sure
            // the cast fits and the loop stays inside the data.
            if (skinning && skinning->GetElementSize() == sizeof(qSSkinningWeights8) && skinning->GetCount() == count)
            {
                auto* w = static_cast<qSSkinningWeights8*>(skinning->GetData());
                for (u32 i = 0; i < count; ++i)
                    for (u32 k = 0; k < 4; ++k)
                    {
                        w[i].m_auBones[k] = verticesV1[i].m_auBones[k];
                        w[i].m_afWeights[k] = verticesV1[i].m_afWeights[k];
                    }
            }
        }
        qIVertexLayer* tangent = GetOrAddVec3Layer(kVertexLayerTangent);
        qIVertexLayer* binormal = GetOrAddVec3Layer(kVertexLayerBinormal);
        // The number paired with each layer selects its source: 0 takes the old tangent, 1 the old
        // binormal. A layer that is null or of another size is skipped.
        for (auto [layer, offset] : {std::pair{tangent, 0}, std::pair{binormal, 1}})
            if (layer && layer->GetElementSize() == sizeof(qCVec3) && layer->GetCount() == count)
            {
                auto* out = static_cast<qCVec3*>(layer->GetData());
                for (u32 i = 0; i < count; ++i)
                {
                    const f32* src = offset == 0 ? verticesV1[i].m_afTangent : verticesV1[i].m_afBinormal;
                    out[i] = qCVec3(src[0], src[1], src[2]);
                }
            }
    }

    // An empty string, dropped when read.
    qCTString<qChar> unused;
    // It still has to be read, or the layers after it would start at the wrong place.
    if (!s.SerializeString(unused, ""))
        return false;

    // Layers as object references; the mesh owns what it reads (earlier layers are deleted first).
    if (version >= 2)
    {
        // Reading replaces the pointers in the list, so the old layers could no longer be freed
        // afterwards.
        if (!saving && !s.IsReleasing())
            DeleteVertexLayers();
        if (!SerializeVector(s, m_vLayers))
            return false;
    }

    // Version 4: a matrix that is read and dropped.
    if (version == 4)
        for (u32 i = 0; i < 16; ++i)
        {
            // All 16 values are consumed so that whatever follows the mesh in the stream is read
            // from the right place.
            f32 value = 0.0f;
            if (!s.SerializeFloat(value, "value[]"))
                return false;
        }
    return true;
}

// Normals need the transposed inverse to stay perpendicular to a surface under uneven scaling. A
// scale of (2, 1, 1) gives (0.5, 1, 1). Results are not unit length in general, so transformed
// normals may need normalising.
void MakeNormalMatrix(qCMatrix4& out, const qCMatrix4& source)
{
    const f32(&m)[4][4] = source.m_af;
    // The cofactors of the first row, used both for the determinant and for the first row of the
    // result.
    const f32 c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const f32 c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const f32 c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const f32 det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    qCMatrix4 r;
    // The absolute value lets mirroring matrices, whose determinant is negative, take this branch.
    // A nearly flat matrix has no usable inverse, so its 3 by 3 part is copied unchanged; a
    // uniform scale of 0.0005, with determinant 1.25e-10, also ends up there.
    if (std::fabs(det) > 1e-9f)
    {
        // Transposed inverse = cofactor matrix / determinant.
        const f32 inv = 1.0f / det;
        // Just the 3 by 3 part is written. The source's translation is not carried over, as
        // normals are directions.
        r.m_af[0][0] = c00 * inv;
        r.m_af[0][1] = c01 * inv;
        r.m_af[0][2] = c02 * inv;
        r.m_af[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
        r.m_af[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
        r.m_af[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
        r.m_af[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
        r.m_af[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
        r.m_af[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    }
    else
        for (u32 i = 0; i < 3; ++i)
            for (u32 j = 0; j < 3; ++j)
                r.m_af[i][j] = m[i][j];
    // Assigned last, so out and source may be the same matrix.
    out = r;
}
