/*
 * Stores a cube map as references to its face textures, loads those back through the texture
 * library, and passes GPU creation and destruction to the render module. A reference is a folder
 * and a file string, taken from the resource's database entry; two empty strings stand for no
 * resource. SerializeCubeMapPtr uses the same pair for a pointer to a whole cube map.
 */
#include "render/CubeMap.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/RenderModule.h"
#include "resources/ResourceDatabase.h"

namespace
{
qCTLibrary<qCCubeMapTexture> gCubeMapLibrary;

void FillCubeMap(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("CubeMap Texture"_qs);
    metaClass->SetVersion(qCCubeMapTexture::kVersionMajor, qCCubeMapTexture::kVersionMinor);
    metaClass->AddFileFilter("*.cmap"_qs);
    gCubeMapLibrary.m_uKind = 1;
}

// The folder and file of a resource's database entry (empty strings without one).
void GetPath(const qIResource* resource, qCTString<>& folder, qCTString<>& file)
{
    folder.Clear();
    file.Clear();
    const qSResourceDbEntry* entry = resource ? resource->GetDatabaseEntry() : nullptr;
    // An entry without an archive counts as no entry, so both strings stay empty.
    if (entry && entry->m_pArchive)
    {
        folder = entry->m_pArchive->GetName();
        file = entry->GetRelativePath();
    }
}
} // namespace

Q_META_CLASS_REGISTER(qCCubeMapTexture, qIResource, MetaClassOption_NoCopy, &FillCubeMap)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCCubeMapTexture>)

qCTLibrary<qCCubeMapTexture>& GetCubeMapLibrary()
{
    return gCubeMapLibrary;
}

qCCubeMapTexture::~qCCubeMapTexture()
{
    for (qCTexturePtr& face : m_aFaces)
        face.Release();
}

// The base class data comes first, then one folder and file pair per face in array order; changing
// that order changes the stored format. A face without a database entry is saved as an empty pair
// and so loads as no face.
bool qCCubeMapTexture::Serialize(qISerializer& s)
{
    if (!qIGpuResource::Serialize(s))
        return false;
    for (qCTexturePtr& face : m_aFaces)
    {
        qCTString<> folder;
        qCTString<> file;
        if (s.IsSaving())
            GetPath(face.Get(), folder, file);
        if (!s.SerializeString(folder, "") || !s.SerializeString(file, ""))
            return false;
        if (s.IsSaving())
            continue;
        if (folder.IsEmpty() && file.IsEmpty())
        {
            face.Release();
            continue;
        }
        // Kept on the CPU: the GPU cube map is built from the faces' pixels.
        const u32 flags = TextureLoad_KeepCpuData;
        qCTexturePtr loaded;
        GetTextureLibrary().GetResource(qCResourceRef(folder, file, qCTexture::GetStaticMetaClass()), &flags, loaded);
        // Replaces the old face whatever the library call returned, so a face that could not be
        // fetched does not make Serialize fail.
        face = loaded;
    }
    return true;
}

bool qCCubeMapTexture::CreateApiObject()
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    // Having no render module counts as success, so Restore can complete without a renderer.
    return module ? module->CreateCubeMapGpuObject(*this) : true;
}

bool qCCubeMapTexture::ReleaseApiObject()
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    return module ? module->DestroyCubeMapGpuObject(*this) : true;
}

bool qCCubeMapTexture::Restore()
{
    if (!CreateApiObject())
        return false;
    // The flags change only after creation succeeded; a failed Restore leaves them as they were.
    m_iHasApiObject = 1;
    m_bApiObjectReleased = false;
    return true;
}

// Drops the faces and clears the state fields without touching the GPU object, whose destruction
// goes through ReleaseApiObject.
void qCCubeMapTexture::Reset()
{
    for (qCTexturePtr& face : m_aFaces)
        face.Release();
    m_uLoaded = 0;
    m_iHasApiObject = 0;
    m_bMissing = false;
}

bool SerializeCubeMapPtr(qISerializer& s, qCCubeMapTexturePtr& cubeMap)
{
    qCTString<> folder;
    qCTString<> file;
    if (s.IsSaving())
        GetPath(cubeMap.Get(), folder, file);
    // If either string fails, the caller's pointer keeps its old value.
    if (!s.SerializeString(folder, "") || !s.SerializeString(file, ""))
        return false;
    if (s.IsSaving())
        return true;
    if (folder.IsEmpty() && file.IsEmpty())
    {
        cubeMap.Release();
        return true;
    }
    qCCubeMapTexturePtr loaded;
    gCubeMapLibrary.GetResource(qCResourceRef(folder, file, qCCubeMapTexture::GetStaticMetaClass()), nullptr, loaded);
    cubeMap = loaded;
    return true;
}

void AppendCubeMapDescription(const qCCubeMapTexture* cubeMap, qCTString<>& out)
{
    if (!cubeMap)
    {
        out.Append("<null rsc ptr>"_qs);
        return;
    }
    out.Append("CubeMap["_qs);
    for (u32 i = 0; i < qCCubeMapTexture::kFaceCount; ++i)
    {
        if (i)
            out.Append(", "_qs);
        AppendTextureDescription(cubeMap->m_aFaces[i], out);
    }
    out.AppendChar(']');
}

// Builds the narrow text first and appends it widened, so both versions share one format.
void AppendCubeMapDescription(const qCCubeMapTexture* cubeMap, qCTString<qCharW>& out)
{
    qCTString<> narrow;
    AppendCubeMapDescription(cubeMap, narrow);
    out.AppendNarrow(narrow);
}
