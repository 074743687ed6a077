#include "navigation/navmesh/DetourShapeGather.h"

#include "game_framework/physics/PhysicWorld.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/ShapeList.h"
#include "partitioning/TriangleMesh.h"
#include "physics/CollisionTriangles.h"

#include <algorithm>

namespace DetourGather
{
namespace
{
f32 GetMargin(const qSDetourTileBuildRequest& request)
{
    if (!request.m_pNavMesh)
        return 0.0f;
    const qCDetourNavMeshConfig& config = request.m_pNavMesh->m_oConfig;
    return config.GetWalkableRadius() + config.GetProbeCellWidth();
}

bool BoxTouches(const qSDetourTileBuildRequest& request, const qCVec3& min, const qCVec3& max,
                const qCMatrix4& transform)
{
    qCBox3 world;
    world.SetTransformed(transform, min, max);
    return TouchesTile(request, world);
}

u32 ClampedCount(f32 size, u32 lo, u32 hi)
{
    const f32 n = size > 0.0f ? std::min(size, 1.0e6f) : 0.0f;
    return std::clamp(u32(n), lo, hi);
}

// The physics gathering's query values, one gathering at a time.
struct SQuery
{
    const qSDetourTileBuildRequest* m_pRequest;
    qCDetourTileBuildInput* m_pInput;
    u64 m_uSkip, m_uHole, m_uSpecial;
    u8 m_u8SpecialArea;
};

void OnQueryHit(qIPhysicObject* object, void* user)
{
    const SQuery& q = *static_cast<const SQuery*>(user);
    const u64 flags = object->GetWorldFilter().m_uGroup;
    if (flags & q.m_uSkip)
        return;
    const u8 area = (flags & q.m_uHole) ? 0 : (flags & q.m_uSpecial) ? q.m_u8SpecialArea : 0;
    AddPhysicObject(*q.m_pRequest, *q.m_pInput, *object, area);
}
} // namespace

void AddAreaMarks(qCDetourSceneContext& context, const qSDetourTileBuildRequest& request,
                  qCDetourTileBuildInput& input)
{
    for (const qSDetourAreaMark* mark : context.m_oWorld.GetAreaMarks())
    {
        qCBox3 world;
        world.SetTransformed(mark->m_pTransform ? *mark->m_pTransform : qCMatrix4::Identity, mark->m_oBox);
        if (world.Intersects(request.m_oTileBox))
            input.AddAreaMark(*mark);
    }
}

bool TouchesTile(const qSDetourTileBuildRequest& request, const qCBox3& world)
{
    qCBox3 tile = request.m_oTileBox;
    tile.InflateBy(GetMargin(request));
    return world.Intersects(tile);
}

void AddBox(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input, const qCVec3& min,
            const qCVec3& max, const qCMatrix4& transform, u8 area)
{
    if (!BoxTouches(request, min, max, transform))
        return;
    auto* mesh = new qSTriangleMesh();
    mesh->SetBox(min, max);
    input.AddMesh(mesh, &transform, area, true, true);
}

void AddSphere(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input, f32 radius,
               const qCMatrix4& transform, u8 area)
{
    const qCVec3 half(radius, radius, radius);
    if (!BoxTouches(request, -half, half, transform))
        return;
    const u32 n = ClampedCount(2.0f * radius, 8, 25);
    auto* mesh = new qSTriangleMesh();
    mesh->AddSphere(radius, n, n);
    input.AddMesh(mesh, &transform, area, true, true);
}

void AddCylinder(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input, f32 radius,
                 f32 halfHeight, const qCMatrix4& transform, u8 area, u32 lo, u32 hi)
{
    const qCVec3 half(radius, halfHeight, radius);
    if (!BoxTouches(request, -half, half, transform))
        return;
    auto* mesh = new qSTriangleMesh();
    mesh->AddCylinder(qCCylinder(qCVec3(0.0f, 0.0f, 0.0f), radius, halfHeight, -halfHeight), qCMatrix4::Identity,
                      qCColor(1.0f, 1.0f, 1.0f, 1.0f), ClampedCount(2.0f * radius, lo, hi));
    input.AddMesh(mesh, &transform, area, true, true);
}

void AddShapeList(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                  const qC3dShapeList& shapes, const qCMatrix4& base, u8 area)
{
    for (const qI3dShape* shape : shapes)
    {
        qCMatrix4 transform;
        transform.SetProduct(base, shape->m_m4Transform); // the shape's own transform first
        switch (shape->GetShapeKind())
        {
        case qCCylinder::kTypeId:
        {
            const qCCylinder& c = static_cast<const qCCylinder3dShape*>(shape)->m_oCylinder;
            AddCylinder(request, input, c.m_fRadius, 0.5f * (c.m_fTop - c.m_fBottom), transform, area, 8, 50);
            break;
        }
        case qCSphere::kTypeId:
            AddSphere(request, input, static_cast<const qCSphere3dShape*>(shape)->m_oSphere.m_fRadius, transform,
                      area);
            break;
        case qCBox3::kTypeId:
        {
            const qCBox3& b = static_cast<const qCBox3dShape*>(shape)->m_oBox;
            const qCVec3 half = (b.m_v3Max - b.m_v3Min) * 0.5f;
            AddBox(request, input, -half, half, transform, area);
            break;
        }
        default:
        {
            auto* mesh = dynamic_cast<const qCMesh3dShape*>(shape);
            if (!mesh)
                break;
            qCBox3 local = qCBox3::Empty;
            shape->ExpandBox(local); // under the shape's transform
            qCBox3 world;
            world.SetTransformed(base, local);
            if (TouchesTile(request, world))
                input.AddMesh(const_cast<qSTriangleMesh*>(&mesh->m_oMesh), &transform, area, false, true);
            break;
        }
        }
    }
}

void AddPhysicObject(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                     qIPhysicObject& object, u8 area)
{
    auto* rigid = dynamic_cast<qIRigidObject*>(&object);
    if (!rigid || !input.MarkGathered(&object))
        return;
    qCMatrix4 transform;
    rigid->GetTransform(transform);
    const qSCollisionPrimitive primitive = GetCollisionPrimitive(*rigid);
    const i32 kind = object.GetKind();
    switch (kind)
    {
    case qSPhysicObjectKind::StaticBox:
    case qSPhysicObjectKind::GhostBox:
        if (primitive.m_eKind == qSCollisionPrimitive::Box)
            AddBox(request, input, -primitive.m_v3HalfExtents, primitive.m_v3HalfExtents, transform, area);
        return;
    case qSPhysicObjectKind::StaticCylinder:
    case qSPhysicObjectKind::GhostCylinder:
        if (primitive.m_eKind == qSCollisionPrimitive::Cylinder)
            AddCylinder(request, input, primitive.m_fRadius, primitive.m_fHalfHeight, transform, area, 8, 50);
        return;
    case qSPhysicObjectKind::StaticSphere:
    case qSPhysicObjectKind::GhostSphere:
        if (primitive.m_eKind == qSCollisionPrimitive::Sphere)
            AddSphere(request, input, primitive.m_fRadius, transform, area);
        return;
    case qSPhysicObjectKind::StaticCapsule:
        // Its box keeps walkers off it; a capsule is never walked on.
        if (primitive.m_eKind == qSCollisionPrimitive::Capsule)
        {
            const qCVec3 half(primitive.m_fRadius, primitive.m_fHalfHeight + primitive.m_fRadius,
                              primitive.m_fRadius);
            AddBox(request, input, -half, half, transform, area);
        }
        return;
    case qSPhysicObjectKind::StaticShapeList:
    case qSPhysicObjectKind::GhostShapeList:
        if (const qC3dShapeList* source = GetCollisionShapeList(*rigid))
        {
            qCMatrix4 base = transform;
            const qCVec3& scale = rigid->GetScale();
            for (u32 c = 0; c < 3; ++c)
            {
                base.m_af[0][c] *= scale.m_fX;
                base.m_af[1][c] *= scale.m_fY;
                base.m_af[2][c] *= scale.m_fZ;
            }
            AddShapeList(request, input, *source, base, area);
            return;
        }
        break; // a compound of its own: its children's triangles
    case qSPhysicObjectKind::StaticTriangleMesh:
    case qSPhysicObjectKind::Terrain:
    case qSPhysicObjectKind::Other:
        break;
    default:
        return;
    }
    // Meshes, terrains, hulls and compounds: their own triangles near the tile.
    if (kind == qSPhysicObjectKind::Other && !dynamic_cast<qIStaticConvex*>(rigid))
        return;
    qCBox3 near = request.m_oTileBox;
    near.InflateBy(GetMargin(request));
    auto* mesh = new qSTriangleMesh();
    if (CollectCollisionTriangles(*rigid, near, *mesh) == 0)
    {
        delete mesh;
        return;
    }
    input.AddMesh(mesh, &transform, area, true, true);
}

void AddPhysicObjects(qIPhysicWorld& world, const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                      u64 skipMask, u64 holeMask, u64 specialMask, u8 specialArea)
{
    const f32 grow = GetMargin(request);
    const qCVec3 min = request.m_oTileBox.m_v3Min - qCVec3(grow, 0.0f, grow);
    const qCVec3 max = request.m_oTileBox.m_v3Max + qCVec3(grow, 0.0f, grow);
    SQuery query{&request, &input, skipMask, holeMask, specialMask, specialArea};
    world.QueryAabb(qCPhysicFilter(-1, ~u64(0), holeMask | specialMask), min, max, &OnQueryHit, &query);
}
} // namespace DetourGather
