// Geometries made in code for the geometry and mesh tests.
#pragma once

#include "render/Geometry.h"

#include "kernel/color/Color.h"
#include "partitioning/TriangleMesh.h"

// A dynamic mesh named name: a box from minimum to maximum in a dynamic mesh buffer, drawn with
// material (a new dynamic one when null).
inline qCMeshPtr MakeBoxMesh(const qCVec3& minimum, const qCVec3& maximum, const char* name,
                             qCMaterialPtr material = qCMaterialPtr())
{
    qCMeshPtr mesh = CreateDynamicMesh();
    qCMeshBufferPtr buffer;
    const u32 flags = MeshBufferLoad_KeepCpuData;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
    buffer->m_oMeshSet.GetFirstMesh()->AddBox(minimum, maximum, qCColor(1, 1, 1, 1));
    buffer->UpdateBounds();
    mesh->m_pMeshBuffer = buffer;
    mesh->m_pMaterial = material ? material : CreateDynamicMaterial();
    mesh->m_sName = qCTStringRef<>(name);
    return mesh;
}

inline qCGeometryPtr MakeDynamicGeometry()
{
    qCGeometryPtr geometry;
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, geometry);
    return geometry;
}
