/*
 * Turns the engine's 3D shapes into Bullet collision shapes, and creates and frees scene contexts.
 * CreateShapeSet builds one Bullet shape per list entry through MakeShape, and DestroyShapeSet
 * frees them again. The module is a function-local static, first fetched by the initialiser at the
 * end. It holds a Bullet shape itself, so the allocator call comes before its construction.
 */
#include "physics/BulletPhysicModule.h"

#include "kernel/system/Log.h"
#include "partitioning/ShapeList.h"
#include "physics/BulletObjects.h"
#include "physics/BulletSceneContext.h"
#include "physics/BulletShapes.h"

qIPhysicSceneContext* qCBulletPhysicModule::CreateSceneContext()
{
    return new qCBulletSceneContext();
}

void qCBulletPhysicModule::DestroySceneContext(qIPhysicSceneContext* context)
{
    delete context;
}

bool qCBulletPhysicModule::CreateShapeSet(const qC3dShapeList& shapes, qSPhysicShapeSet** out)
{
    qEnsureBulletAllocator();
    auto* set = new qSPhysicShapeSet();
    // Only the list's address is kept, so m_pSource is valid no longer than the caller's list.
    set->m_pSource = &shapes;
    for (const qI3dShape* shape : shapes)
        set->m_vpShapes.push_back(MakeShape(*shape));
    // Without an out pointer nobody could free the set, so it is destroyed here; the result is
    // still true.
    if (out)
        *out = set;
    else
        DestroyShapeSet(set);
    return true;
}

btCollisionShape* qCBulletPhysicModule::MakeShape(const qI3dShape& shape) const
{
    switch (shape.GetShapeKind())
    {
    case qCCylinder::kTypeId:
    {
        const qCCylinder& c = static_cast<const qCCylinder3dShape&>(shape).m_oCylinder;
        // Bullet's cylinder lies along Y and takes half sizes: radius 0.5, bottom 0, top 2 gives
        // (0.5, 1, 0.5).
        return new btCylinderShape(btVector3(c.m_fRadius, (c.m_fTop - c.m_fBottom) * 0.5f, c.m_fRadius));
    }
    case qCSphere::kTypeId:
        return new btSphereShape(static_cast<const qCSphere3dShape&>(shape).m_oSphere.m_fRadius);
    case qCBox3::kTypeId:
    {
        const qCBox3& b = static_cast<const qCBox3dShape&>(shape).m_oBox;
        return new btBoxShape(ToBt((b.m_v3Max - b.m_v3Min) * 0.5f));
    }
    default:
    {
        // Kinds not handled above are taken to be meshes; the cast is unchecked.
        const auto& mesh = static_cast<const qCMesh3dShape&>(shape);
        if (mesh.m_bMeshFlag && m_bConvexMeshesAsHulls)
            return new qBtConvexHullShape(mesh.m_oMesh);
        return new qCBulletTriangleMeshShape(mesh.m_oMesh);
    }
    }
}

bool qCBulletPhysicModule::DestroyShapeSet(qSPhysicShapeSet* set)
{
    if (!set)
        return true;
    for (int i = 0; i < set->m_vpShapes.size(); ++i)
        delete set->m_vpShapes[i];
    delete set;
    return true;
}

qCBulletPhysicModule& GetBulletPhysicModule()
{
    qEnsureBulletAllocator();
    static qCBulletPhysicModule s_Module;
    return s_Module;
}

namespace
{
// The module exists for the whole run, from static construction on.
const bool g_bModuleBuilt = (GetBulletPhysicModule(), true);
} // namespace
