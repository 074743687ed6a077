// Geometries: the model resource that levels and components name by file. A geometry is a list of
// meshes (each a mesh buffer with a material), an optional skeleton for skinned models, named
// locators and the box of all meshes. Geometries load only from their cooked form, an object
// binary file (".ogeo") holding one qCGeometry; its meshes, mesh buffers, private materials and
// skeleton become dynamic resources as it is read. A file that fails to read or to validate gives
// the placeholder (the mesh library's default mesh), logged with the file's name. Main thread only.
#pragma once

#include "maths/Box.h"
#include "maths/Matrix.h"
#include "render/Mesh.h"
#include "render/MeshImportSettings.h"
#include "render/Skeleton.h"

// A named transform carried by a geometry.
class qCLocator : public qISerializable
{
    Q_META_CLASS(qCLocator, 0x16B7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The 16 "value[]" floats of the transform, the name, then the second text.
    bool Serialize(qISerializer& s) override;

    qCMatrix4 m_mTransform;
    qCTString<> m_sName;
    qCTString<> m_sExtra;
};
template <>
struct qSIsRelocatable<qCLocator> : std::true_type
{
};

// One locator as geometries store it: the 16 "value[]" floats, the name, then the second text.
bool SerializeLocatorElement(qISerializer& s, qCLocator& locator);
// The vector form with each locator written in place (no object frame round it).
bool SerializeLocatorVector(qISerializer& s, qCTVector<qCLocator>& locators);

class qCGeometry : public qIResource
{
    Q_META_CLASS(qCGeometry, 0x16B8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCGeometry() = default;
    ~qCGeometry() override;

    // The locators, the mesh count, a bool (a skeleton with bones follows the meshes), the meshes
    // and skeleton in place, the box (from 1.1), then an import record (from 1.2; written with the
    // defaults, dropped when read). Reading appends the meshes to those held, then checks what
    // the back end indexes (see Validate).
    bool Serialize(qISerializer& s) override;

    // Resource operations.
    void GetMemoryUsage(u64& ram, u64& vram) const override;
    // "{n} Meshes".
    void GetInfo(qCTString<>& out) const override;
    // The geometry's own file, then every mesh's references.
    void CollectReferences(qCTVector<qCResourceRef>& out) const override;
    // Every mesh without a GPU object gets one (a failing mesh becomes a placeholder, tried once
    // more); then the render module's answer.
    bool CreateApiObject() override;
    bool ReleaseApiObject() override;
    // Reads the geometry's own file: cooked object binary (".ogeo") only.
    bool Load() override;
    // The object binary file at path; false (logged, naming the file) when it cannot be read or
    // fails validation.
    bool LoadFile(const qCTString<>& path) override;
    // Drops whatever a refused file left, then holds the mesh library's default mesh.
    void MarkMissing() override;
    // Meshes, locators and skeleton released; the box all zero.
    void Reset() override;

    // The union of the meshes' mesh-buffer boxes; the inverted empty box without a mesh buffer.
    void UpdateBounds();
    // Appends mesh (one more count), then updates the box.
    void AddMesh(const qCMeshPtr& mesh);
    // Each mesh holds a mesh buffer whose meshes fit the back end, skinning bone indices below
    // the skeleton's bone count (when there is a skeleton) and below qCMeshBuffer::kMaxBones.
    // False with the reason otherwise.
    bool Validate(qCTString<>& reason) const;

    u32 GetMeshCount() const { return m_vMeshes.GetCount(); }
    u32 GetBoneCount() const { return m_pSkeleton ? m_pSkeleton->GetBoneCount() : 0; }

    qCBox3 m_oBounds;
    qCSkeletonPtr m_pSkeleton;
    qCTVector<qCMeshPtr> m_vMeshes;
    qCTVector<qCLocator> m_vLocators;
    // The first locator (named transform) called name, letter case ignored; null when none is.
    const qCLocator* FindNamedTransform(const qCTStringRef<>& name) const;

private:
    void ClearContent();
};

using qCGeometryPtr = qCTResourcePtr<qCGeometry>;
using qCGeometryRef = qCTResourceRef<qCGeometry>;

qCTLibrary<qCGeometry>& GetGeometryLibrary();

// A geometry and what it holds written as a cooked geometry file; false (logged) on failure.
bool SaveGeometryFile(qCGeometry& geometry, const qCTString<>& path);
