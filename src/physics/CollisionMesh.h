// Collision meshes: resources holding the collision geometry of a piece of art as a list of named
// 3D shapes (boxes, spheres, cylinders, triangle meshes), each with its transform. Once read, the
// physics module turns the list into one shape set that statics and shape lists share.
#pragma once

#include "maths/Box.h"
#include "maths/Cone.h"
#include "partitioning/ShapeList.h"
#include "resources/Library.h"
#include "resources/Resource.h"

struct qSPhysicShapeSet;

// Request flags of collision meshes.
enum ECollisionMeshFlag : u32
{
    CollisionMesh_BoundingBoxOnly = 0x20, // one box spanning every shape
    CollisionMesh_KeepSources = 0x40,     // the 3D shapes stay after the shape set is built
    CollisionMesh_KeepMeshData = 0x80,    // ... with their triangles
};

class qCCollisionMesh : public qIResource
{
    Q_META_CLASS(qCCollisionMesh, 0x0030986Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCCollisionMesh() = default;
    ~qCCollisionMesh() override;

    // The shape count, then each shape's kind, name (from version 1), transform and data (a mesh's
    // convex flag from version 2), then the cook settings (from version 3; read and dropped,
    // written with their defaults). A mesh shape without triangles, or one whose triangles name
    // vertices it does not have, is refused, naming the file.
    bool Serialize(qISerializer& s) override;
    // The object, then 48 bytes per vertex and 12 per triangle of every mesh shape.
    void GetMemoryUsage(u64& ram, u64& vram) const override;
    // "<n> Shapes".
    void GetInfo(qCTString<>& out) const override;
    // Builds the shape set through the physics module; the sources are then dropped or kept by the
    // request flags.
    bool CreateApiObject() override;
    // The shape set goes back to the physics module.
    bool ReleaseApiObject() override;
    // Reads the entry's file; a file that cannot be read is reported, naming it.
    bool Load() override;
    // A missing or refused mesh stands in as the unit box (an absent file is reported).
    void MarkMissing() override;
    void Reset() override;

    // Content present, one unit cube at the origin.
    void MakeDefault();
    void ClearShapes() { m_oShapes.Clear(); }
    // Every shape's extent; the empty box (min above max) without shapes.
    void GetBoundingBox(qCBox3& out) const;
    // Around the box's middle; radius and top at minus the largest float, bottom at the largest,
    // when there is nothing to bound.
    void GetBoundingCylinder(qCCylinder& out) const;

    const qC3dShapeList& GetShapes() const { return m_oShapes; }
    qC3dShapeList& GetShapes() { return m_oShapes; }
    // Appends a shape at the tail (the list's own adders put it at the head).
    void AppendShape(qI3dShape* shape) { m_oShapes.InsertBefore(shape, qC3dShapeList::GetEnd()); }
    qSPhysicShapeSet* GetShapeSet() const { return m_pShapeSet; }

private:
    // Why the shapes cannot be handed to the physics library; empty when they can.
    bool FindBrokenShape(qCTString<>& reason) const;

    qC3dShapeList m_oShapes;
    qSPhysicShapeSet* m_pShapeSet = nullptr;
};

using qCCollisionMeshPtr = qCTResourcePtr<qCCollisionMesh>;

qCTLibrary<qCCollisionMesh>& GetCollisionMeshLibrary();
// The library's default request flags; the "Bullet" section sets or clears the keep-sources bit.
u32& GetCollisionMeshDefaultFlags();
