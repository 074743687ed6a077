/*
 * Makes a dynamic buffer, mesh and geometry, links them under the mesh's lock and hands the buffer
 * and geometry back, while the mesh is reached through the geometry.
 */
#include "world/DynamicGeometry.h"

#include "render/Mesh.h"

bool CreateDynamicGeometry(qCMeshBufferPtr& buffer, qCGeometryPtr& geometry, const qCMaterialPtr& material)
{
    const u32 flags = 1;
    qCMeshPtr mesh;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
    GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, mesh);
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, geometry);
    // One missing resource fails the whole call, so callers never get half a pair.
    if (!buffer || !mesh || !geometry)
    {
        buffer.Release();
        geometry.Release();
        return false;
    }
    mesh->Lock();
    mesh->m_pMeshBuffer = buffer;
    mesh->m_pMaterial = material;
    mesh->Unlock();
    geometry->AddMesh(mesh);
    geometry->UpdateBounds();
    return true;
}
