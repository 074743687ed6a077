/*
 * Stores and loads a mesh as its material, its mesh buffer and its name, and gets both parts ready
 * for the GPU before the render module is asked for the mesh itself. Loading puts a new dynamic
 * mesh buffer in the mesh and either a private material read in place or a shared one fetched by
 * its path. A part whose GPU object cannot be built is turned into its placeholder, so that
 * failure alone does not fail the mesh.
 */
#include "render/Mesh.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/ResourceRefMetaClass.h"
#include "render/RenderModule.h"
#include "resources/ResourceDatabase.h"

namespace
{
qCTLibrary<qCMesh> gMeshLibrary;

void FillMesh(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Mesh"_qs);
    metaClass->SetVersion(qCMesh::kVersionMajor, qCMesh::kVersionMinor);
    // The label is set only when the registration hands back a property.
    if (auto* p = RegisterMetaProperty<qCMesh>(meta, NextMemberId(), "UiGetMaterial"_qs, &qCMesh::UiGetMaterial))
        p->SetLabel("Runtime material"_qs);
    if (auto* p = RegisterMetaProperty<qCMesh>(meta, NextMemberId(), "UiGetMeshBuffer"_qs, &qCMesh::UiGetMeshBuffer))
        p->SetLabel("Runtime mesh buffer"_qs);
}

// Gives resource a GPU object unless it has one; a failure makes it a placeholder, tried once more.
void CreateGpuObjectOrPlaceholder(qIResource* resource)
{
    // A null part is skipped as well, so a mesh without a material or a mesh buffer gets through
    // here.
    if (!resource || resource->HasApiObject())
        return;
    if (resource->AcquireApiObject())
        return;
    // Reset clears the missing flag, so MarkMissing has to come after it. The second attempt's
    // result is not passed on to the caller.
    resource->Reset();
    resource->MarkMissing();
    resource->AcquireApiObject();
}

// Reads a private material in place into a new dynamic material.
bool ReadPrivateMaterial(qISerializer& s, qCMaterialPtr& slot)
{
    qCMaterialPtr material = CreateDynamicMaterial();
    if (!material)
    {
        s.ReportError("mesh: no private material could be made");
        return false;
    }
    // The slot takes the new material before it is read, so a failed read leaves a partly read
    // material there.
    slot = material;
    return s.SerializeObject(*material, nullptr);
}
} // namespace

Q_META_CLASS_REGISTER(qCMesh, qIResource, MetaClassOption_NoCopy, &FillMesh)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCMesh>)

qCTLibrary<qCMesh>& GetMeshLibrary()
{
    return gMeshLibrary;
}

qCMeshPtr CreateDynamicMesh()
{
    const u32 flags = kKeepMeshGeometry ? MeshBufferLoad_KeepCpuData : 0u;
    qCMeshPtr mesh;
    GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, mesh);
    return mesh;
}

bool IsDynamicMaterial(const qCMaterial& material)
{
    return material.GetDatabaseEntry() == nullptr;
}

bool qCMesh::Serialize(qISerializer& s)
{
    if (!qIResource::Serialize(s))
        return false;
    // A mesh holds no reference of a load: nothing to hand back.
    if (s.IsReleasing())
        return true;
    if (s.IsSaving())
    {
        // Checked before the bool goes out, because both parts are dereferenced further down.
        if (!m_pMaterial || !m_pMeshBuffer)
        {
            s.ReportError("mesh '%s' has no %s and cannot be written", m_sName.CStr(),
                          m_pMaterial ? "mesh buffer" : "material");
            return false;
        }
        // The reader needs this bool first: it says whether a whole material or two path strings
        // follow.
        bool dynamic = IsDynamicMaterial(*m_pMaterial);
        if (!s.SerializeBool(dynamic, nullptr))
            return false;
        if (dynamic)
        {
            // A shared private material is written whole in each mesh that uses it.
            qCMaterialPtr copy;
            // A count of 1 means this mesh is the only holder and the material is written
            // directly. With a count of 3 a clone is written instead. On reading, each mesh makes
            // its own material, so two meshes that shared a dynamic one come back with two.
            if (m_pMaterial->m_iRefCount != 1)
            {
                copy = CloneMaterial(m_pMaterial.Get());
                if (!copy)
                {
                    s.ReportError("mesh '%s': its shared material could not be copied", m_sName.CStr());
                    return false;
                }
            }
            if (!s.SerializeObject(copy ? *copy : *m_pMaterial, nullptr))
                return false;
        }
        else
        {
            // Only the folder and the name are stored; the reader adds the material class itself
            // when it rebuilds the reference.
            qCResourceRef path;
            m_pMaterial->GetReference(path);
            if (!s.SerializeString(path.m_sFolder, nullptr) || !s.SerializeString(path.m_sName, nullptr))
                return false;
        }
        return s.SerializeObject(*m_pMeshBuffer, nullptr) && s.SerializeString(m_sName, nullptr);
    }

    // Minor version 0 goes straight to a private material, 1 has the bool in front of it, and 2
    // also has the name at the end.
    const u32 version = s.GetClassVersion(kTypeId).m_uMinor;
    if (version == 0)
    {
        if (!ReadPrivateMaterial(s, m_pMaterial))
            return false;
    }
    else
    {
        bool dynamic = false;
        if (!s.SerializeBool(dynamic, nullptr))
            return false;
        if (dynamic)
        {
            if (!ReadPrivateMaterial(s, m_pMaterial))
                return false;
        }
        else
        {
            qCTString<> folder;
            qCTString<> name;
            if (!s.SerializeString(folder, nullptr) || !s.SerializeString(name, nullptr))
                return false;
            GetMaterial(qCResourceRef(folder, name, qCMaterial::s_pMetaClass), m_pMaterial);
        }
    }

    const u32 flags = kKeepMeshGeometry ? MeshBufferLoad_KeepCpuData : 0u;
    qCMeshBufferPtr buffer;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
    if (!buffer)
    {
        s.ReportError("mesh: no mesh buffer could be made");
        return false;
    }
    // As with the material, the buffer is already in the mesh when its content is read, even if
    // that read fails.
    m_pMeshBuffer = buffer;
    if (!s.SerializeObject(*buffer, nullptr))
        return false;
    // Files before minor version 2 end with the mesh buffer, and m_sName keeps the value it had.
    return version < 2 || s.SerializeString(m_sName, nullptr);
}

void qCMesh::Unlock()
{
    // CreateApiObject skips a part that still has its GPU object, so this builds the parts that
    // lack one and asks the render module again for the mesh. A failure leaves the flag as it was.
    if (HasApiObject())
        m_iHasApiObject = CreateApiObject() ? 1 : m_iHasApiObject;
    qIResource::Unlock();
}

void qCMesh::GetMemoryUsage(u64& ram, u64& vram) const
{
    qIResource::GetMemoryUsage(ram, vram);
    if (m_pMeshBuffer)
        m_pMeshBuffer->GetMemoryUsage(ram, vram);
}

void qCMesh::CollectReferences(qCTVector<qCResourceRef>& out) const
{
    qIResource::CollectReferences(out);
    if (m_pMeshBuffer)
        m_pMeshBuffer->CollectReferences(out);
    if (m_pMaterial)
        m_pMaterial->CollectReferences(out);
}

bool qCMesh::CreateApiObject()
{
    CreateGpuObjectOrPlaceholder(m_pMeshBuffer.Get());
    CreateGpuObjectOrPlaceholder(m_pMaterial.Get());
    qIRenderModule* module = qIRenderModule::GetInstance();
    // Without a render module the build counts as done, and the same holds for the release below.
    return module ? module->CreateMeshGpuObject(*this) : true;
}

bool qCMesh::ReleaseApiObject()
{
    // Other meshes may draw with the same shared material, so only the mesh buffer is dropped
    // here.
    if (m_pMeshBuffer && m_pMeshBuffer->HasApiObject())
        m_pMeshBuffer->DropApiObject(false);
    qIRenderModule* module = qIRenderModule::GetInstance();
    return module ? module->DestroyMeshGpuObject(*this) : true;
}

void qCMesh::MarkMissing()
{
    m_bMissing = true;
    const u32 flags = ResourceLoad_CreateApiObject;
    // Replaces the pointer instead of editing the buffer, so another holder of the old buffer
    // keeps its geometry.
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDefaultResourcePath(), &flags, m_pMeshBuffer);
}

void qCMesh::Reset()
{
    // Only state fields change; neither the render module nor the two parts are called.
    m_uLoaded = 0;
    m_iHasApiObject = 0;
    m_bMissing = false;
}
