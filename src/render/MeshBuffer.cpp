/*
 * Keeps a mesh buffer's CPU geometry, its box and its GPU object in step through loading, editing
 * and building. Serialize reads the older layouts too and checks the bone indices; CreateApiObject
 * flattens the set, checks it in full and only then hands it to the render module, noting the
 * counts it was built with. An edit runs Lock, MarkDirty, Unlock, and the dirty channels decide
 * whether the box and the GPU object are redone. MarkMissing replaces the geometry with a unit
 * box.
 */
#include "render/MeshBuffer.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/ResourceRefMetaClass.h"
#include "partitioning/TriangleMesh.h"
#include "render/RenderModule.h"
#include "render/VertexLayers.h"

namespace
{
qCTLibrary<qCMeshBuffer> gMeshBufferLibrary;

void FillMeshBuffer(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("MeshBuffer"_qs);
    metaClass->SetVersion(qCMeshBuffer::kVersionMajor, qCMeshBuffer::kVersionMinor);
    gMeshBufferLibrary.m_uKind = 1;
}

constexpr u32 kTriangleRecordSize = 12;
constexpr u32 kVertexRecordSize = u32(sizeof(qSVertex));

// Whether the stored form may hold the first mesh alone: it then reads back as that mesh with one
// identity instance, so any other mesh or instance layout takes the set form.
bool StoresFirstMeshAlone(const qSTriangleMeshSet& set)
{
    // A set with no meshes takes the short form only if it has no instances either.
    if (set.m_vMeshes.GetCount() == 0)
        return set.m_vInstances.GetCount() == 0;
    // One mesh with no instance at all fails this test and takes the set form, as does one mesh
    // placed twice or placed with a transform other than the identity.
    return set.m_vMeshes.GetCount() == 1 && set.m_vInstances.GetCount() == 1 &&
           set.m_vInstances[0].m_pMesh == set.m_vMeshes[0] && set.IsSimple();
}

// Bone indices of influences with a non-zero weight must be below limit; zero-weight slots carry
// no influence and are sent to the GPU as bone 0.
template <class TIndex>
bool CheckBones(const qCTVector<qSTSkinningWeights<TIndex>>& elements, u32 limit, qCTString<>* reason)
{
    // With limit 64, bone 63 passes, bone 64 with weight 0.2 fails, and bone 64 with weight 0
    // passes.
    for (u32 v = 0; v < elements.GetCount(); ++v)
        for (u32 k = 0; k < 4; ++k)
            if (elements[v].m_afWeights[k] != 0.0f && elements[v].m_auBones[k] >= limit)
            {
                if (reason)
                    reason->AppendFormat("vertex %u names bone %u (at most %u bones)", v, u32(elements[v].m_auBones[k]),
                                         limit);
                return false;
            }
    return true;
}

bool CheckSkinning(const qSTriangleMesh& mesh, u32 limit, qCTString<>* reason)
{
    // The layer may hold 8-bit or 16-bit bone indices, and the cast finds out which. A cast of
    // null gives null, so a mesh without the layer falls through to true.
    const qIVertexLayer* layer = mesh.FindVertexLayer(kVertexLayerSkinning);
    if (const auto* skin8 = dynamic_cast<const qCSkinning8VertexLayer*>(layer))
        return CheckBones(skin8->m_vData, limit, reason);
    if (const auto* skin16 = dynamic_cast<const qCSkinning16VertexLayer*>(layer))
        return CheckBones(skin16->m_vData, limit, reason);
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCMeshBuffer, qIResource, MetaClassOption_NoCopy, &FillMeshBuffer)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCMeshBuffer>)

qCTLibrary<qCMeshBuffer>& GetMeshBufferLibrary()
{
    return gMeshBufferLibrary;
}

const qIVertexLayer* FindSizedVertexLayer(const qSTriangleMesh& mesh, const qCTStringRef<qChar>& name, u32 elementSize)
{
    const qIVertexLayer* layer = mesh.FindVertexLayer(name);
    // A layer of 3 elements on a mesh of 4 vertices is treated as absent, so a caller can index a
    // returned layer by vertex number.
    if (!layer || layer->GetElementSize() != elementSize || layer->GetCount() != mesh.GetNbVertices())
        return nullptr;
    return layer;
}

qCMeshBuffer::~qCMeshBuffer()
{
    m_oMeshSet.Clear();
}

// ---------------------------------------------------------------------------------------------
// Stored form

bool qCMeshBuffer::Serialize(qISerializer& s)
{
    if (!qIGpuResource::Serialize(s))
        return false;
    if (s.IsReleasing())
    {
        // Only the layers the meshes reference are handed back.
        for (qSTriangleMesh* mesh : m_oMeshSet.m_vMeshes)
            if (mesh && !mesh->Serialize(s))
                return false;
        return true;
    }
    const bool saving = s.IsSaving();
    // Writing uses the newest layout, so the version tests below matter only for reading.
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // A buffer that is read again must not keep meshes from its earlier content.
    if (!saving)
        m_oMeshSet.Clear();

    // Stays false when an older file is read, which sends versions before 4 to the single-mesh
    // form.
    bool setForm = saving && !StoresFirstMeshAlone(m_oMeshSet);
    if ((saving || version >= 4) && !s.SerializeBool(setForm, nullptr))
        return false;
    // When reading, the set has just been emptied, so GetFirstMesh must supply a mesh to read
    // into; its result is dereferenced at once.
    if (setForm ? !m_oMeshSet.Serialize(s) : !m_oMeshSet.GetFirstMesh()->Serialize(s))
        return false;
    if (saving || version >= 1)
    {
        if (!m_oBounds.Serialize(s))
            return false;
    }
    else
        UpdateBounds(); // the oldest files store no box: a zero box would cull the mesh
    // This float has to be consumed although its value is unused, or whatever follows in the
    // stream would be read from the wrong place.
    if (!saving && version == 2)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, ""))
            return false;
    }
    if ((saving || version >= 3) && !s.SerializeFloat(m_fAux, nullptr))
        return false;
    if (saving)
        return true;

    // Layers read later in the file are checked once the buffer is built (CreateApiObject).
    for (u32 i = 0; i < m_oMeshSet.m_vMeshes.GetCount(); ++i)
    {
        qCTString<> reason;
        if (!CheckSkinning(*m_oMeshSet.m_vMeshes[i], kMaxBones, &reason))
        {
            s.ReportError("mesh buffer: mesh %u: %s", i, reason.CStr());
            return false;
        }
    }
    return true;
}

bool qCMeshBuffer::CheckMeshes(u32 boneLimit, qCTString<>* reason) const
{
    // The smaller limit wins: 100 becomes 64, 30 stays 30.
    const u32 limit = boneLimit < kMaxBones ? boneLimit : kMaxBones;
    for (u32 i = 0; i < m_oMeshSet.m_vMeshes.GetCount(); ++i)
    {
        const qSTriangleMesh* mesh = m_oMeshSet.m_vMeshes[i];
        if (!mesh)
            continue;
        qCTString<> why;
        // The skinning check runs only on a mesh that passed IsConsistent. The text is collected
        // per mesh so that the mesh index can be put in front of it.
        if (!mesh->IsConsistent(&why) || !CheckSkinning(*mesh, limit, &why))
        {
            if (reason)
                reason->AppendFormat("mesh %u: %s", i, why.CStr());
            return false;
        }
    }
    return true;
}

void qCMeshBuffer::UpdateBounds()
{
    m_oMeshSet.ComputeBox(m_oBounds);
}

// ---------------------------------------------------------------------------------------------
// Resource operations

void qCMeshBuffer::Lock()
{
    m_bLocked = true;
    // Marks set before Lock are lost here, so MarkDirty and Invalidate belong after it.
    m_uDirtyChannels = 0;
    m_uLockVertexCount = GetVertexCount();
    m_uLockTriangleCount = GetTriangleCount();
}

void qCMeshBuffer::Invalidate()
{
    // This includes the position bit, so the next Unlock also recomputes the box.
    m_uDirtyChannels = 0xFFFFFFFFu;
    m_uLockVertexCount = 0;
    m_uLockTriangleCount = 0;
}

void qCMeshBuffer::Unlock()
{
    if (m_uDirtyChannels != 0)
    {
        // The box depends on the CPU geometry alone and is brought up to date even when there is
        // no GPU object.
        if ((m_uDirtyChannels & MeshChannel_Position) != 0)
            UpdateBounds();
        // Without a GPU object the dirty channels wait for the first build.
        if (m_iHasApiObject == 1)
        {
            m_bApiObjectReleased = false;
            // The old object goes before the new one is built, and the flag follows each result: a
            // release that works and a build that fails leave it at 0.
            if (ReleaseApiObject())
                m_iHasApiObject = 0;
            if (CreateApiObject())
                m_iHasApiObject = 1;
            m_uLockVertexCount = GetVertexCount();
            m_uLockTriangleCount = GetTriangleCount();
            m_uDirtyChannels = 0;
        }
    }
    m_bLocked = false;
}

void qCMeshBuffer::GetMemoryUsage(u64& ram, u64& vram) const
{
    qIResource::GetMemoryUsage(ram, vram);
    // 100 triangles add 1200 bytes here.
    ram += u64(GetTriangleCount()) * kTriangleRecordSize + u64(GetVertexCount()) * kVertexRecordSize;
    // Uses the counts noted at the build, because the CPU set may have been discarded since and
    // would then give 0.
    if (m_iHasApiObject == 1)
        vram += u64(m_uGpuTriangleCount) * kTriangleRecordSize + u64(m_uGpuVertexCount) * kVertexRecordSize;
}

void qCMeshBuffer::GetInfo(qCTString<>& out) const
{
    out.Clear();
    out.AppendFormat("%u Vx %u Tri", GetVertexCount(), GetTriangleCount());
}

bool qCMeshBuffer::Restore()
{
    // The flags change only after a successful build; a failure leaves both as they were.
    if (!CreateApiObject())
        return false;
    m_iHasApiObject = 1;
    m_bApiObjectReleased = false;
    return true;
}

bool qCMeshBuffer::CreateApiObject()
{
    // Comes first so that the check, the build and the counts below all see the flattened set. It
    // changes the CPU set even when there is no render module.
    if (!m_oMeshSet.IsSimple())
        m_oMeshSet.Flatten();
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    // Without a render module nothing is built, so the CPU geometry stays the only copy.
    if (!module)
        return true;
    // The back end indexes vertices and bone matrices with these values unchecked.
    qCTString<> reason;
    if (!CheckMeshes(kMaxBones, &reason))
    {
        qCTString<> label;
        GetClassLabel(label);
        qLogError("Mesh buffer %s cannot be drawn: %s", label.CStr(), reason.CStr());
        return false;
    }
    if (!module->CreateMeshBufferGpuObject(*this))
        return false;
    // Must be taken before DiscardLocalData, which empties the set these counts come from.
    m_uGpuVertexCount = GetVertexCount();
    m_uGpuTriangleCount = GetTriangleCount();
    // While kKeepMeshGeometry is true the second condition cannot hold, so the drop flag alone
    // decides: load flags 0 and 0x4 keep the geometry, 0x20 and 0x24 drop it.
    if ((m_uLoadFlags & MeshBufferLoad_DropCpuData) != 0 ||
        (!kKeepMeshGeometry && (m_uLoadFlags & MeshBufferLoad_KeepCpuData) == 0))
        DiscardLocalData();
    return true;
}

bool qCMeshBuffer::ReleaseApiObject()
{
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    // If the module refuses, the GPU counts stay, and so does the memory reported for them.
    if (module && !module->DestroyMeshBufferGpuObject(*this))
        return false;
    m_uGpuVertexCount = 0;
    m_uGpuTriangleCount = 0;
    return true;
}

void qCMeshBuffer::DiscardLocalData()
{
    // m_oBounds is not touched, so the box outlives the geometry it was computed from.
    m_oMeshSet.Clear();
}

void qCMeshBuffer::MarkMissing()
{
    m_bMissing = true;
    // Whatever a refused load left half read goes first: the placeholder is the box alone.
    m_oMeshSet.Clear();
    m_oMeshSet.GetFirstMesh()->SetUnitBox();
    // Clearing the set leaves the old box in place, so it has to be recomputed for the
    // placeholder.
    UpdateBounds();
}

void qCMeshBuffer::Reset()
{
    // Clears the missing flag too, so a placeholder is made by calling MarkMissing after this. The
    // box, the dirty channels and the GPU counts keep their values.
    m_oMeshSet.Clear();
    m_uLoaded = 0;
    m_iHasApiObject = 0;
    m_bMissing = false;
}
