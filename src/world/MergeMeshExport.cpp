// The merged-mesh export (MergeMeshCookConfigGo.h): cluster files, replacement objects, the
// sub-levels flattened into the level, and the level cook's hook.
#include "world/MergeMeshCookConfigGo.h"

#include "game_framework/GameLevel.h"
#include "game_objects/MultiGameObject.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "partitioning/TriangleMesh.h"
#include "render/MeshBuffer.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "world/DynamicGeometry.h"
#include "world/StaticColMeshGo.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace
{
// Keeps the list free of repeats. One object can own several parts that land in different
// clusters, and a second entry in the removal list would delete it twice.
void MergeAppendOnce(qCTVector<qCStaticMeshGO*>& list, qCStaticMeshGO* object)
{
    for (qCStaticMeshGO* listed : list)
        if (listed == object)
            return;
    list.Append(object);
}

qCMaterialRef MergeMaterialReference(const qCMaterialPtr& material)
{
    qCMaterialRef out;
    if (material)
    {
        qCResourceRef reference;
        material->GetReference(reference);
        out = reference;
    }
    return out;
}

// Used for a part written in its own local space: the replacement must then stand exactly where
// the source object stood, scale included.
void MergeCopyTransform(qCStaticMeshGO& to, qCStaticMeshGO& from)
{
    to.SetPosition(from.GetPosition());
    to.SetRotation(from.GetRotation());
    to.SetScale(from.GetGeometry().m_v3Scale);
}

void StartMergeHook(bool start)
{
    LevelMergeCallback = start ? &CookMergeLevel : nullptr;
}

qSInitHook gMergeHook(&StartMergeHook, 3900);
} // namespace

// The result ends in a backslash because Merge appends the bare file name to it. Slashes are
// unified last, so the root's own are covered too.
qCTString<> qCMergeMeshCookConfigGo::GetExportFolder() const
{
    qCTString<> folder(GetResourceRoot());
    if (m_sDirectoryName.IsEmpty())
        folder.Append("Mesh\\Merged\\Default"_qs);
    else
        folder.Append(m_sDirectoryName);
    folder.Append("\\"_qs);
    folder.ReplaceChar('/', '\\');
    return folder;
}

// Empties the sub-levels into the level that holds this object, so that unloading them later does
// not take the objects along. Holders removed here are only remembered; Merge deletes them.
void qCMergeMeshCookConfigGo::MoveSubLevelObjects()
{
    qCGameLevel* level = GetLevel();
    if (!level)
        return;
    for (qCMultiGameObject* holder : m_vpSubLevels)
    {
        qCGameLevel& sub = holder->GetPrefabLevel();
        // Walks a copy, because RemoveGameObject changes the sub-level's own list during the loop.
        const qCTVector<qCGameObject*> objects(sub.GetGameObjects());
        for (u32 i = objects.GetCount(); i-- > 0;)
        {
            if (dynamic_cast<qCMultiGameObject*>(objects[i]))
                continue;
            sub.RemoveGameObject(objects[i]);
            level->AddGameObject(objects[i]);
        }
        if (holder->GetLevel() == level)
        {
            level->RemoveGameObject(holder);
            m_vpRemovedHolders.Append(holder);
        }
    }
}

void qCMergeMeshCookConfigGo::UnloadSubLevels()
{
    // Deepest first: unloading a sub-level deletes the holders inside it.
    for (u32 i = m_vpSubLevels.GetCount(); i-- > 0;)
        if (m_vpSubLevels[i]->IsLoaded())
            m_vpSubLevels[i]->Unload(true);
}

// Each distinct source mesh is copied once and every item becomes an instance of its copy: three
// items of which two share a mesh give two copies and three instances, each with its own
// transform.
bool qCMergeMeshCookConfigGo::WriteMergedGeometry(const std::vector<SExportItem>& items, const qCMaterialPtr& material,
                                                  const qCTString<>& path)
{
    qCMeshBufferPtr buffer;
    qCGeometryPtr geometry;
    if (!CreateDynamicGeometry(buffer, geometry, material))
        return false;
    // The buffer holds copies: the sources stay their own meshes' and may go before this buffer.
    buffer->Lock();
    std::unordered_map<const qSTriangleMesh*, qSTriangleMesh*> copies;
    for (const SExportItem& item : items)
    {
        qSTriangleMesh*& copy = copies[item.m_pMesh];
        if (!copy)
        {
            copy = new qSTriangleMesh(*item.m_pMesh);
            copy->ComputeTangents();
            copy->m_vNames.Clear();
            buffer->m_oMeshSet.m_vMeshes.Append(copy);
        }
        qSTriangleMeshSetInstance& instance = buffer->m_oMeshSet.AddInstance();
        instance.m_pMesh = copy;
        instance.m_mTransform = item.m_m4Transform;
    }
    buffer->Invalidate();
    buffer->Unlock();
    geometry->UpdateBounds();
    const bool written = SaveGeometryFile(*geometry, path);
    // Both handles are let go before the clean-up below, which would otherwise still find the
    // resources in use.
    geometry.Release();
    buffer.Release();
    // Each cluster's geometry is written once and never drawn: nothing keeps it.
    DeleteUnusedResourcesOfAllLibraries();
    return written;
}

// Works in two phases. First every cluster is written and its replacement kept in a local list;
// only when all have succeeded does the level change. Needs the groups from GenerateClusters and,
// when there are sub-levels, a MoveSubLevelObjects call before it.
bool qCMergeMeshCookConfigGo::Merge(const qCTString<>& folder)
{
    qCGameLevel* level = GetLevel();
    if (!level)
        return false;
    if (!CreateFolder(qCFilePath(folder), true))
    {
        qLogError("Merge mesh '%s': the folder %s cannot be made; nothing is merged", GetName().GetData(), folder.CStr());
        return false;
    }
    // The cluster files are written by the engine's own object binary writer, which is always
    // there: no exporter class has to be registered for them.

    // Every file is written before the level changes: a file that cannot be written leaves the
    // level as it was.
    qCTVector<qCStaticMeshGO*> added, removed, stripped;
    // The replacements are not in a level yet, so nothing else owns them and they are deleted
    // here. The lambda returns false so that a failing step can return it directly.
    auto abandon = [&added]() {
        for (qCStaticMeshGO* object : added)
            delete object;
        return false;
    };
    for (u32 k = 0; k < u32(m_vGroups.size()); ++k)
    {
        SGroup& group = m_vGroups[k];
        struct SReuse
        {
            const qCMesh* m_pPart;
            qCGeometryRef m_oGeometry;
        };
        // Kept per group, so a shared file is only ever paired with the one material it was
        // written with.
        std::vector<SReuse> reuse;
        for (u32 c = 0; c < u32(group.m_vClusters.size()); ++c)
        {
            const qSMergeMeshCluster& cluster = group.m_vClusters[c];
            if (cluster.m_vpMembers.IsEmpty())
                continue;
            bool lonePart = false;
            if (cluster.m_vpMembers.GetCount() == 1)
            {
                const qSMergeMeshEntry& member = *cluster.m_vpMembers[0];
                const u32 flags = 1;
                qCGeometryPtr geometry;
                GetGeometryLibrary().GetResource(member.m_pObject->GetGeometry().m_oGeometry, &flags, geometry);
                // A lone part comes from an object whose geometry does not have exactly one mesh.
                // It is written untransformed, so other objects with the same part can share the
                // file; a one-mesh geometry is baked into place instead.
                lonePart = geometry && geometry->GetMeshCount() != 1;
                const SReuse* found = nullptr;
                for (const SReuse& record : reuse)
                    if (record.m_pPart == member.m_pPart.Get())
                        found = &record;
                if (lonePart && found)
                {
                    // The part was written for an earlier cluster: this object only gets a
                    // replacement that names the same file, under its own transform, and index c
                    // yields no file.
                    auto* replacement = new qCStaticMeshGO;
                    replacement->GetGeometry().m_oGeometry = found->m_oGeometry;
                    replacement->GetGeometry().GetMaterialReferenceForWrite(0) = MergeMaterialReference(group.m_pMaterial);
                    MergeCopyTransform(*replacement, *member.m_pObject);
                    added.Append(replacement);
                    MergeAppendOnce(dynamic_cast<qCStaticColMeshGO*>(member.m_pObject) ? stripped : removed, member.m_pObject);
                    continue;
                }
            }
            std::vector<SExportItem> items;
            for (const qSMergeMeshEntry* entry : cluster.m_vpMembers)
            {
                const qSMergeMeshEntry& member = *entry;
                // Collision mesh objects stay in the level and only lose their geometry; the
                // others are taken out and deleted.
                MergeAppendOnce(dynamic_cast<qCStaticColMeshGO*>(member.m_pObject) ? stripped : removed, member.m_pObject);
                const qSTriangleMeshSet& set = member.m_pPart->m_pMeshBuffer->m_oMeshSet;
                if (set.m_vMeshes.IsEmpty())
                    continue;
                SExportItem* item = &items.emplace_back();
                item->m_pMesh = set.m_vMeshes[0];
                if (!lonePart)
                {
                    // Bakes the object's placement into the instance, since the replacement of a
                    // whole cluster is left at its default transform. A lone part keeps the
                    // identity here, or its transform would be applied twice.
                    item->m_m4Transform.SetRotationScale(member.m_pObject->GetRotation(),
                                                         member.m_pObject->GetGeometry().m_v3Scale);
                    item->m_m4Transform.SetTranslation(member.m_pObject->GetPosition());
                }
            }
            char name[48];
            std::snprintf(name, sizeof(name), "Mesh_%u_%u.ogeo", k, c);
            const qCTString<> path = folder + qCTStringRef<>(name);
            if (!WriteMergedGeometry(items, group.m_pMaterial, path))
            {
                qLogError("Merge mesh '%s': %s cannot be written; the level is left as it was", GetName().GetData(),
                          path.CStr());
                return abandon();
            }
            auto* replacement = new qCStaticMeshGO;
            qCGeometryRef& reference = replacement->GetGeometry().m_oGeometry;
            reference.SetResourceClass(qCGeometry::GetStaticMetaClass());
            reference.SetFromPath(path);
            if (m_pContext && m_pContext->m_pProducedResources)
                m_pContext->m_pProducedResources->Append(reference);
            replacement->GetGeometry().GetMaterialReferenceForWrite(0) = MergeMaterialReference(group.m_pMaterial);
            if (lonePart)
            {
                const qSMergeMeshEntry& member = *cluster.m_vpMembers[0];
                reuse.push_back(SReuse{member.m_pPart.Get(), reference});
                MergeCopyTransform(*replacement, *member.m_pObject);
            }
            added.Append(replacement);
        }
    }

    for (qCStaticMeshGO* replacement : added)
        level->AddGameObject(replacement);
    for (qCStaticMeshGO* object : removed)
    {
        if (qCGameLevel* owner = object->GetLevel())
            owner->RemoveGameObject(object);
        delete object;
    }
    for (qCStaticMeshGO* object : stripped)
    {
        object->GetGeometry().m_oGeometry = qCResourceRef();
        object->GetGeometry().m_oGeometry.SetResourceClass(qCGeometry::GetStaticMetaClass());
    }
    // The entries point at objects that were just deleted, so the groups must not outlive this
    // step.
    m_vGroups.clear();
    // Runs while the removed holders still exist, because it walks m_vpSubLevels, which lists them
    // too.
    UnloadSubLevels();
    // The holders taken out of the level are nobody's any more.
    for (qCMultiGameObject* holder : m_vpRemovedHolders)
        delete holder;
    m_vpRemovedHolders.Clear();
    m_vpSubLevels.Clear();
    return true;
}

// Clusters come first, while the objects are still in their sub-levels; the move must precede the
// merge, which unloads those sub-levels.
bool qCMergeMeshCookConfigGo::DirectMerge()
{
    const qCTString<> folder = GetExportFolder();
    GenerateClusters();
    MoveSubLevelObjects();
    return Merge(folder);
}

// Uses the groups as they stand, so GenerateClusters has to have run; without groups Merge writes
// no file but still unloads the sub-levels.
void qCMergeMeshCookConfigGo::UI_MergeFromGeneratedCluster()
{
    MoveSubLevelObjects();
    Merge(GetExportFolder());
}

void qCMergeMeshCookConfigGo::ConfigureFromContext(qSLevelCookContext* context)
{
    m_pContext = context;
    if (!context)
        return;
    // The first file with a readable number ends the search, even when it is 0: with 0 in the
    // first file and 5000 in the second the member stays 0. A value already set on the object
    // wins.
    auto read = [context](const qChar* key, u32& member) {
        for (const qCIniFile& file : context->m_vIniFiles)
        {
            if (file.GetFileName().IsEmpty())
                continue;
            qChar buffer[128];
            int value = 0;
            if (!file.GetString("MergeMesh", key, buffer, 128) || std::sscanf(buffer, "%d", &value) != 1)
                continue;
            if (member == 0 && value != 0)
                member = u32(value);
            return;
        }
    };
    read("MaxVertexCluster", m_uMaxVertexCluster);
    read("MaxGameObjectVertex", m_uMaxGameObjectVertex);
    if (!m_sDirectoryName.IsEmpty())
        return;
    // Source C:/data/World/Town.level.ot with root C:/data/ gives MergedMesh\World/Town, and
    // GetExportFolder turns the remaining slash round. Only the first root found in the path is
    // cut out.
    qCTString<> name(context->m_sSourcePath);
    name.ReplaceAll(".level.ot"_qs, ""_qs);
    for (const qCTString<>& root : context->m_vRootFolders)
        if (!root.IsEmpty() && name.IndexOf(qCTStringRef<>(root)) >= 0)
        {
            name.ReplaceAll(root, ""_qs);
            break;
        }
    m_sDirectoryName = "MergedMesh\\"_qs;
    m_sDirectoryName.Append(name);
}

void CookMergeLevel(qCGameLevel& level, qSLevelCookContext& context)
{
    auto* config = static_cast<qCMergeMeshCookConfigGo*>(level.FindGoOfClass(qCMergeMeshCookConfigGo::kTypeId));
    if (!config)
    {
        // The default configuration has to enter the level, since the merge steps reach the level
        // through GetLevel and stop when it is null.
        config = new qCMergeMeshCookConfigGo;
        level.AddGameObject(config);
    }
    config->ConfigureFromContext(&context);
    config->DirectMerge();
    level.RemoveGameObject(config);
    // Out of the level it is nobody's: the cook's result must not keep it.
    delete config;
}
