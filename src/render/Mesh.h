// Meshes: one drawable part, a mesh buffer drawn with one material. A mesh is never a file of its
// own: geometries carry their meshes, and each mesh carries its mesh buffer and either the path
// of a shared material file or a private (dynamic) material. Main thread only.
#pragma once

#include "render/Material.h"
#include "render/MeshBuffer.h"

class qCMesh : public qIResource
{
    Q_META_CLASS(qCMesh, 0x16C0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCMesh() = default;
    ~qCMesh() override = default;

    // A bool (the material is dynamic), the material (in place, or its folder and file), the mesh
    // buffer in place, then the name. Version 1.0 holds no bool and always a private material;
    // 1.1 no name. Writing needs a material and a mesh buffer.
    bool Serialize(qISerializer& s) override;

    // Resource operations.
    // Rebuilds the GPU objects when the mesh has them; the lock goes in every case.
    void Unlock() override;
    // The mesh, then its mesh buffer (the material is counted on its own).
    void GetMemoryUsage(u64& ram, u64& vram) const override;
    // The mesh buffer's and the material's references.
    void CollectReferences(qCTVector<qCResourceRef>& out) const override;
    // The mesh buffer's, then the material's GPU object, each made a placeholder and tried once
    // more when it fails; then the render module's answer.
    bool CreateApiObject() override;
    // The mesh buffer's GPU object goes; the material's stays.
    bool ReleaseApiObject() override;
    // The mesh buffer becomes the library's unit box; the material stays.
    void MarkMissing() override;
    // Material and mesh buffer stay.
    void Reset() override;

    // Reflected read-only properties.
    qCMaterial* UiGetMaterial() const { return m_pMaterial.Get(); }
    qCMeshBuffer* UiGetMeshBuffer() const { return m_pMeshBuffer.Get(); }

    qCMaterialPtr m_pMaterial;
    qCMeshBufferPtr m_pMeshBuffer;
    qCTString<> m_sName;
};

using qCMeshPtr = qCTResourcePtr<qCMesh>;

qCTLibrary<qCMesh>& GetMeshLibrary();
// A new unnamed mesh of the library (dynamic path, load flags 4: the CPU geometry is kept).
qCMeshPtr CreateDynamicMesh();
// A material is dynamic when it has no file of the resource database.
bool IsDynamicMaterial(const qCMaterial& material);
