// The triangles of a rigid object's own collision shape, for builders that rasterise the scene
// (navigation tiles). No library types here: callers above the physics layer use it as it is.
#pragma once

#include "maths/Box.h"
#include "platform/Types.h"

struct qSTriangleMesh;
class qIRigidObject;
class qC3dShapeList;

// Appends to out the triangles of the object's collision shape that may lie in the world box, in
// the object's own frame (its GetTransform places them; scaling is already applied). Triangle
// meshes and terrains give the triangles overlapping the box; convex hulls, boxes and the children
// of compounds give their whole surface; spheres, cylinders and capsules give nothing (their
// callers mesh them). Objects without a library object (shared shape lists) give nothing. The
// number of triangles appended.
u32 CollectCollisionTriangles(const qIRigidObject& object, const qCBox3& worldBox, qSTriangleMesh& out);

// The measures of a box, sphere, cylinder (along y) or capsule collision shape as the library
// holds them (scaling applied); kind 0 for any other shape.
struct qSCollisionPrimitive
{
    enum EKind : u8
    {
        None,
        Box,
        Sphere,
        Cylinder,
        Capsule,
    };
    EKind m_eKind = None;
    qCVec3 m_v3HalfExtents{0.0f, 0.0f, 0.0f}; // boxes
    f32 m_fRadius = 0.0f;
    f32 m_fHalfHeight = 0.0f; // cylinders; a capsule's cylinder part
};
qSCollisionPrimitive GetCollisionPrimitive(const qIRigidObject& object);

// The 3D shapes a shared static shape list or a ghost shape list was built from; null for other
// objects and for lists without a set.
const qC3dShapeList* GetCollisionShapeList(const qIRigidObject& object);
