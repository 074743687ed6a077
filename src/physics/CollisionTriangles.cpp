/*
 * Reads back the Bullet shape behind a rigid object, either as triangles in the object's own frame
 * or as the measures of a simple primitive. Collect walks the shape tree with two transforms: one
 * to the world, which brings the query box into a mesh's frame, and one to the object, which is
 * applied to the vertices that are output. Shape lists can also be traced back to the 3D shapes
 * they came from.
 */
#include "physics/CollisionTriangles.h"

#include "game_framework/physics/PhysicWorld.h"
#include "partitioning/TriangleMesh.h"
#include "physics/BulletGhosts.h"
#include "physics/BulletObjects.h"
#include "physics/BulletShapes.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>

namespace
{
// Receives the triangles Bullet hands out for a concave shape, moves them into the object's frame
// and counts them. m_pOut must be set before use.
struct CTriangleSink : btTriangleCallback
{
    qSTriangleMesh* m_pOut = nullptr;
    btTransform m_oPlace; // shape frame to object frame
    u32 m_uCount = 0;

    void processTriangle(btVector3* v, int, int) override
    {
        m_pOut->AddTriangle(FromBt(m_oPlace * v[0]), FromBt(m_oPlace * v[1]), FromBt(m_oPlace * v[2]));
        ++m_uCount;
    }
};

// The box in the shape's frame that holds the world box.
void LocalBox(const btTransform& world, const qCBox3& box, btVector3& min, btVector3& max)
{
    const btTransform inverse = world.inverse();
    // The bounds start inverted, so the first corner sets both. The bits of corner pick max or min
    // per axis: 5 (binary 101) is max x, min y, max z. Under a rotation the result can be larger
    // than the world box, so it may let in triangles that lie outside.
    min = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    max = -min;
    for (u32 corner = 0; corner < 8; ++corner)
    {
        const btVector3 p(corner & 1 ? box.m_v3Max.m_fX : box.m_v3Min.m_fX,
                          corner & 2 ? box.m_v3Max.m_fY : box.m_v3Min.m_fY,
                          corner & 4 ? box.m_v3Max.m_fZ : box.m_v3Min.m_fZ);
        const btVector3 local = inverse * p;
        min.setMin(local);
        max.setMax(local);
    }
}

// shapeToWorld places the shape; place maps the shape's frame into the object's.
u32 Collect(const btCollisionShape& shape, const btTransform& shapeToWorld, const btTransform& place,
            const qCBox3& box, qSTriangleMesh& out)
{
    if (shape.isCompound())
    {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        u32 count = 0;
        // The child's transform goes on the right of both, so nested compounds accumulate from the
        // root down.
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            count += Collect(*compound.getChildShape(i), shapeToWorld * compound.getChildTransform(i),
                             place * compound.getChildTransform(i), box, out);
        return count;
    }
    if (shape.isConcave())
    {
        CTriangleSink sink;
        sink.m_pOut = &out;
        sink.m_oPlace = place;
        btVector3 min, max;
        LocalBox(shapeToWorld, box, min, max);
        static_cast<const btConcaveShape&>(shape).processAllTriangles(&sink, min, max);
        return sink.m_uCount;
    }
    const int type = shape.getShapeType();
    // Round shapes leave here, before the generic hull at the end would tessellate them. The
    // isConvex test also guards the cast to btConvexShape below.
    if (type == SPHERE_SHAPE_PROXYTYPE || type == CYLINDER_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE ||
        !shape.isConvex())
        return 0;
    if (type == BOX_SHAPE_PROXYTYPE)
    {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        // AddBox appends in the shape's frame, so only the vertices from first on are moved by
        // place; what the caller already had in out stays as it was.
        const u32 first = out.GetNbVertices(), triangles = out.GetNbTriangles();
        out.AddBox(FromBt(-h), FromBt(h), qCColor(1.0f, 1.0f, 1.0f, 1.0f));
        for (u32 i = first; i < out.GetNbVertices(); ++i)
            out.m_vVertices[i].m_v3Position = FromBt(place * ToBt(out.m_vVertices[i].m_v3Position));
        return out.GetNbTriangles() - triangles;
    }
    if (type == CONVEX_HULL_SHAPE_PROXYTYPE)
    {
        // The hull of its own points: exact, where sampling support directions is not.
        const auto& convex = static_cast<const btConvexHullShape&>(shape);
        // The points are placed before the hull is made, so its triangles are already in the
        // object's frame. Both meshes are scratch.
        qSTriangleMesh points, hull;
        qSVertex* v = points.AddVertices(u32(convex.getNumPoints()));
        for (int i = 0; i < convex.getNumPoints(); ++i)
            v[i].m_v3Position = FromBt(place * convex.getScaledPoint(i));
        hull.SetConvexHullOf(points);
        for (u32 i = 0; i < hull.GetNbTriangles(); ++i)
        {
            const u32* k = hull.m_vTriangles[i].m_auIndex;
            out.AddTriangle(hull.m_vVertices[k[0]].m_v3Position, hull.m_vVertices[k[1]].m_v3Position,
                            hull.m_vVertices[k[2]].m_v3Position);
        }
        return hull.GetNbTriangles();
    }
    // Any other convex shape is approximated by btShapeHull from sampled support points. Its
    // indices come in threes: triangle 2 uses entries 6, 7 and 8.
    btShapeHull hull(static_cast<const btConvexShape*>(&shape));
    if (!hull.buildHull(0.0f))
        return 0;
    const btVector3* vertices = hull.getVertexPointer();
    const unsigned int* indices = hull.getIndexPointer();
    const u32 count = u32(hull.numTriangles());
    for (u32 t = 0; t < count; ++t)
        out.AddTriangle(FromBt(place * vertices[indices[3 * t]]), FromBt(place * vertices[indices[3 * t + 1]]),
                        FromBt(place * vertices[indices[3 * t + 2]]));
    return count;
}
} // namespace

u32 CollectCollisionTriangles(const qIRigidObject& object, const qCBox3& worldBox, qSTriangleMesh& out)
{
    const btCollisionObject* library = object.GetCollisionObject();
    if (!library || !library->getCollisionShape())
        return 0;
    // The root shape's frame is the object's frame, so place starts as the identity and the world
    // transform affects only the box test.
    btTransform identity;
    identity.setIdentity();
    return Collect(*library->getCollisionShape(), library->getWorldTransform(), identity, worldBox, out);
}

qSCollisionPrimitive GetCollisionPrimitive(const qIRigidObject& object)
{
    qSCollisionPrimitive out;
    const btCollisionObject* library = object.GetCollisionObject();
    const btCollisionShape* shape = library ? library->getCollisionShape() : nullptr;
    if (!shape)
        return out;
    switch (shape->getShapeType())
    {
    case BOX_SHAPE_PROXYTYPE:
        out.m_eKind = qSCollisionPrimitive::Box;
        out.m_v3HalfExtents = FromBt(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
        break;
    case SPHERE_SHAPE_PROXYTYPE:
        out.m_eKind = qSCollisionPrimitive::Sphere;
        out.m_fRadius = static_cast<const btSphereShape*>(shape)->getRadius();
        break;
    case CYLINDER_SHAPE_PROXYTYPE:
    {
        // Read along y: half extents (0.5, 2, 0.5) give radius 0.5 and half height 2.
        const btVector3 h = static_cast<const btCylinderShape*>(shape)->getHalfExtentsWithMargin();
        out.m_eKind = qSCollisionPrimitive::Cylinder;
        out.m_fRadius = h.x();
        out.m_fHalfHeight = h.y();
        break;
    }
    case CAPSULE_SHAPE_PROXYTYPE:
        out.m_eKind = qSCollisionPrimitive::Capsule;
        out.m_fRadius = static_cast<const btCapsuleShape*>(shape)->getRadius();
        // The half height leaves out the caps: radius 0.5 with half height 1 stands 3 units tall
        // in all.
        out.m_fHalfHeight = static_cast<const btCapsuleShape*>(shape)->getHalfHeight();
        break;
    // A compound is not opened: even one that holds a single box leaves the kind at None.
    default:
        break;
    }
    return out;
}

const qC3dShapeList* GetCollisionShapeList(const qIRigidObject& object)
{
    // A shared static list reaches its shapes through its set, which may be absent; a ghost list
    // holds the pointer itself.
    if (auto* shared = dynamic_cast<const qIStaticSharedShapeList*>(&object))
        return shared->GetShapeList() ? shared->GetShapeList()->m_pSource : nullptr;
    if (auto* ghost = dynamic_cast<const qIGhostShapeList*>(&object))
        return ghost->GetShapeList();
    return nullptr;
}
