/*
 * Keeps a resource made of meshes, an optional skeleton, named transforms and a bounding box, and
 * moves it to and from .ogeo files. Serialize handles both directions, so the order of its calls
 * is the file format, and a read ends with Validate, which can refuse the content as a whole. A
 * failed Load returns false; MarkMissing is the step that empties the geometry and puts the mesh
 * library's default mesh in. CreateApiObject and ReleaseApiObject go through the meshes first and
 * then hand the geometry to the render module when one exists.
 */
#include "render/Geometry.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "render/RenderModule.h"
#include "resources/ResourceDatabase.h"
#include "kernel/files/File.h"

namespace
{
qCTLibrary<qCGeometry> gGeometryLibrary;

void FillLocator(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCLocator::kVersionMajor, qCLocator::kVersionMinor);
}

void FillGeometry(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Geometry"_qs);
    metaClass->SetVersion(qCGeometry::kVersionMajor, qCGeometry::kVersionMinor);
    metaClass->AddFileFilter("*.ogeo"_qs);
}

// "archive\\file" for reports.
qCTString<> NameOf(const qCGeometry& geometry)
{
    const qSResourceDbEntry* entry = geometry.GetDatabaseEntry();
    if (!entry)
        return qCTString<>("(dynamic geometry)"_qs);
    qCTString<> name;
    if (entry->m_pArchive)
    {
        name.Append(entry->m_pArchive->GetName());
        name.AppendChar('\\');
    }
    name.Append(entry->GetRelativePath());
    return name;
}
} // namespace

Q_META_CLASS_REGISTER(qCLocator, qISerializable, MetaClassOption_None, &FillLocator)
Q_META_CLASS_REGISTER(qCGeometry, qIResource, MetaClassOption_NoCopy, &FillGeometry)
Q_META_RESOURCE_REF_INSTANCE(qCGeometryRef)

qCTLibrary<qCGeometry>& GetGeometryLibrary()
{
    return gGeometryLibrary;
}

bool SaveGeometryFile(qCGeometry& geometry, const qCTString<>& path)
{
    if (SaveObjectToFile(&geometry, path, true))
        return true;
    qLogError("Geometry file %s could not be written", path.CStr());
    return false;
}

// ---- qCLocator

bool SerializeLocatorElement(qISerializer& s, qCLocator& locator)
{
    // A locator is 16 matrix floats followed by two strings, with no version test, so a field
    // added here changes how existing files are read.
    f32* values = locator.m_mTransform.GetData();
    for (u32 i = 0; i < 16; ++i)
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    return s.SerializeString(locator.m_sName, nullptr) && s.SerializeString(locator.m_sExtra, nullptr);
}

bool SerializeLocatorVector(qISerializer& s, qCTVector<qCLocator>& locators)
{
    // Goes straight to the element function that qCLocator::Serialize also uses, so a locator has
    // the same fields alone or inside a geometry.
    return SerializeVectorWith(s, locators, [](qISerializer& ser, qCLocator& locator, const char*) {
        return SerializeLocatorElement(ser, locator);
    });
}

bool qCLocator::Serialize(qISerializer& s)
{
    return SerializeLocatorElement(s, *this);
}

// ---- qCGeometry

qCGeometry::~qCGeometry()
{
    ClearContent();
}

bool qCGeometry::Serialize(qISerializer& s)
{
    if (!qIResource::Serialize(s))
        return false;
    // A geometry holds no reference of a load: nothing to hand back.
    if (s.IsReleasing())
        return true;
    const bool saving = s.IsSaving();
    // A read goes by the minor version stored with the class, so a new field needs a higher
    // kVersionMinor and a version test below.
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;

    if (!SerializeLocatorVector(s, m_vLocators))
        return false;
    // These starting values matter only when saving; a read overwrites both. A skeleton with 0
    // bones is written as none and comes back as a null pointer.
    u32 count = m_vMeshes.GetCount();
    bool hasSkeleton = m_pSkeleton && m_pSkeleton->GetBoneCount() != 0;
    if (!s.SerializeUInt(count, nullptr) || !s.SerializeBool(hasSkeleton, nullptr))
        return false;

    if (saving)
    {
        for (u32 i = 0; i < count; ++i)
        {
            // The count is already written and a read makes one mesh per entry, so leaving out a
            // null mesh would shift everything after it.
            if (!m_vMeshes[i])
            {
                s.ReportError("geometry: mesh %u is null and cannot be written", i);
                return false;
            }
            if (!s.SerializeObject(*m_vMeshes[i], nullptr))
                return false;
        }
        if (hasSkeleton && !s.SerializeObject(*m_pSkeleton, nullptr))
            return false;
    }
    else
    {
        for (u32 i = 0; i < count; ++i)
        {
            qCMeshPtr mesh = CreateDynamicMesh();
            if (!mesh)
            {
                s.ReportError("geometry: no mesh could be made for mesh %u of %u", i, count);
                return false;
            }
            // The mesh joins the list before its content is read, so a failed read leaves a partly
            // filled geometry. Reading appends, so the list must be empty beforehand or the new
            // meshes follow the old ones.
            m_vMeshes.Append(mesh);
            if (!s.SerializeObject(*mesh, nullptr))
                return false;
        }
        m_pSkeleton.Release();
        if (hasSkeleton)
        {
            m_pSkeleton = CreateDynamicSkeleton();
            if (!m_pSkeleton)
            {
                s.ReportError("geometry: no skeleton could be made");
                return false;
            }
            if (!s.SerializeObject(*m_pSkeleton, nullptr))
                return false;
        }
    }

    // Version 0 files end before the bounds, version 1 adds the bounds, and version 2 adds the
    // import settings after them.
    if ((saving || version >= 1) && !::Serialize(s, m_oBounds))
        return false;
    if (saving || version >= 2)
    {
        // The record describes the import; only its defaults are ever written.
        qSMeshImportSettings settings;
        // Values read here go into a local and are dropped, so saving a loaded geometry writes the
        // defaults again.
        if (!SerializeMeshImportSettings(s, settings))
            return false;
    }
    if (!saving)
    {
        qCTString<> reason;
        // Checked last because the bone limit comes from the skeleton, which follows the meshes in
        // the file.
        if (!Validate(reason))
        {
            s.ReportError("geometry: %s", reason.CStr());
            return false;
        }
    }
    return true;
}

bool qCGeometry::Validate(qCTString<>& reason) const
{
    // Without a skeleton the meshes are held only to the general buffer limit; with one of 40
    // bones, the limit passed is 40.
    const u32 boneLimit = m_pSkeleton ? m_pSkeleton->GetBoneCount() : qCMeshBuffer::kMaxBones;
    for (u32 i = 0; i < m_vMeshes.GetCount(); ++i)
    {
        const qCMesh* mesh = m_vMeshes[i].Get();
        const qCMeshBuffer* buffer = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
        if (!buffer)
        {
            reason.Clear();
            reason.AppendFormat("mesh %u has no mesh buffer", i);
            return false;
        }
        qCTString<> why;
        if (!buffer->CheckMeshes(boneLimit, &why))
        {
            reason.Clear();
            reason.AppendFormat("mesh %u: %s", i, why.CStr());
            return false;
        }
    }
    return true;
}

void qCGeometry::UpdateBounds()
{
    bool first = true;
    m_oBounds = qCBox3::Empty;
    for (const qCMeshPtr& mesh : m_vMeshes)
    {
        const qCMeshBuffer* buffer = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
        if (!buffer)
            continue;
        // The first buffer's box is copied and later ones extend it. Meshes without a buffer are
        // skipped, and if none has one the box stays Empty.
        if (first)
            m_oBounds = buffer->m_oBounds;
        else
            m_oBounds.ExtendByBox(buffer->m_oBounds);
        first = false;
    }
}

void qCGeometry::AddMesh(const qCMeshPtr& mesh)
{
    m_vMeshes.Append(mesh);
    UpdateBounds();
}

void qCGeometry::GetMemoryUsage(u64& ram, u64& vram) const
{
    qIResource::GetMemoryUsage(ram, vram);
    for (const qCMeshPtr& mesh : m_vMeshes)
        if (mesh)
            mesh->GetMemoryUsage(ram, vram);
}

void qCGeometry::GetInfo(qCTString<>& out) const
{
    out.Clear();
    out.AppendFormat("%u Meshes", m_vMeshes.GetCount());
}

void qCGeometry::CollectReferences(qCTVector<qCResourceRef>& out) const
{
    qIResource::CollectReferences(out);
    for (const qCMeshPtr& mesh : m_vMeshes)
        if (mesh)
            mesh->CollectReferences(out);
}

// A mesh that fails to get its API object is turned into its own placeholder and tried once more.
// The second result is ignored, so one bad mesh does not fail the geometry; the return value is
// the render module's alone.
bool qCGeometry::CreateApiObject()
{
    for (const qCMeshPtr& mesh : m_vMeshes)
    {
        if (!mesh || mesh->HasApiObject())
            continue;
        if (mesh->AcquireApiObject())
            continue;
        mesh->Reset();
        mesh->MarkMissing();
        mesh->AcquireApiObject();
    }
    qIRenderModule* module = qIRenderModule::GetInstance();
    return module ? module->CreateGeometryGpuObject(*this) : true;
}

bool qCGeometry::ReleaseApiObject()
{
    for (const qCMeshPtr& mesh : m_vMeshes)
        if (mesh && mesh->HasApiObject())
            mesh->DropApiObject(false);
    qIRenderModule* module = qIRenderModule::GetInstance();
    return module ? module->DestroyGeometryGpuObject(*this) : true;
}

bool qCGeometry::Load()
{
    qCTString<> path;
    GetReadPath(path);
    if (path.IsEmpty())
        return false;
    if (!path.EndsWithNoCase(".ogeo"_qs))
    {
        qLogError("Geometry %s: only cooked geometry files (.ogeo) can be read; the placeholder is used", NameOf(*this).CStr());
        return false;
    }
    return LoadFile(path);
}

bool qCGeometry::LoadFile(const qCTString<>& path)
{
    if (qIResource::LoadFile(path))
        return true;
    qLogError("Geometry file %s is missing or refused: the placeholder is used", ToPosixPath(path).c_str());
    return false;
}

void qCGeometry::MarkMissing()
{
    // A refused file was reported by its reader; an absent one is reported here.
    const bool isDefault = m_pLibrary && m_pLibrary->GetCurrentDefaultResource() == this;
    if (!isDefault && m_pDatabaseEntry && !m_pDatabaseEntry->ReadPathExists())
        qLogError("Geometry file %s not found: the placeholder is used", NameOf(*this).CStr());
    // Nothing a refused file left half read is drawn.
    ClearContent();
    m_bMissing = true;
    qCMeshPtr mesh;
    const u32 flags = ResourceLoad_CreateApiObject;
    GetMeshLibrary().GetResource(qCResourceRef::GetDefaultResourcePath(), &flags, mesh);
    // AddMesh also sets the bounds to those of the placeholder. If the library gives no mesh, the
    // geometry stays empty but marked missing.
    if (mesh)
        AddMesh(mesh);
}

// Drops content only and leaves the load, API object and missing flags alone; Reset clears those
// as well.
void qCGeometry::ClearContent()
{
    m_vMeshes.Clear();
    m_vLocators.Clear();
    m_pSkeleton.Release();
    m_oBounds = qCBox3();
}

void qCGeometry::Reset()
{
    ClearContent();
    m_uLoaded = 0;
    m_iHasApiObject = 0;
    m_bMissing = false;
}

const qCLocator* qCGeometry::FindNamedTransform(const qCTStringRef<>& name) const
{
    // Equal length plus a matching ending amounts to equality without regard to case: "hand_l"
    // finds "Hand_L" but not "Left_Hand_L". With duplicate names the first wins. The pointer leads
    // into m_vLocators, so it must not be kept across a change to that list.
    for (const qCLocator& locator : m_vLocators)
        if (locator.m_sName.GetLength() == name.GetLength() && locator.m_sName.EndsWithNoCase(name))
            return &locator;
    return nullptr;
}
