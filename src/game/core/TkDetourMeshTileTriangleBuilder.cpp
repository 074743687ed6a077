#include "game/core/TkDetourMeshTileTriangleBuilder.h"

#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "partitioning/TriangleMesh.h"

namespace
{
constexpr u64 kIgnoreLayer = 0x400; // "Path-finding Ignore"
constexpr u64 kHoleLayer = 0x200;   // "Path-finding Hole", wins over the next
constexpr u64 kCreateLayer = 0x100; // "Path-finding Create"
constexpr u8 kCreatedArea = 3;

struct SGathering
{
    qCDetourTileBuildInput* m_pInput = nullptr;
};

// The shape's box in its own frame: exact for a box, and for a sphere, an upright cylinder or a
// capsule the box around it, which keeps walkers off it. Other shapes (meshes, hulls, lists) are
// left out: they need a triangulation of their own.
bool GetLocalBox(const qIRigidObject& object, qCVec3& half)
{
    if (auto* box = dynamic_cast<const qIStaticBox*>(&object))
        half = box->GetHalfExtents();
    else if (auto* sphere = dynamic_cast<const qIStaticSphere*>(&object))
        half = qCVec3(sphere->GetRadius(), sphere->GetRadius(), sphere->GetRadius());
    else if (auto* cylinder = dynamic_cast<const qIStaticCylinder*>(&object))
        half = qCVec3(cylinder->GetRadius(), cylinder->GetHalfHeight(), cylinder->GetRadius());
    else if (auto* capsule = dynamic_cast<const qIStaticCapsule*>(&object))
        half = qCVec3(capsule->GetRadius(), capsule->GetHalfHeight() + capsule->GetRadius(), capsule->GetRadius());
    else
        return false;
    return true;
}

void AddCollisionObject(qIPhysicObject* object, void* user)
{
    qCDetourTileBuildInput& input = *static_cast<SGathering*>(user)->m_pInput;
    const u64 layers = object->GetWorldFilter().m_uGroup;
    auto* rigid = dynamic_cast<qIRigidObject*>(object);
    qCVec3 half;
    if ((layers & kIgnoreLayer) || !rigid || !GetLocalBox(*rigid, half) || !input.MarkGathered(object))
        return;
    const u8 area = (layers & kHoleLayer) ? 0 : (layers & kCreateLayer) ? kCreatedArea : 0;
    qCMatrix4 transform;
    rigid->GetTransform(transform);
    auto* mesh = new qSTriangleMesh();
    mesh->SetBox(-half, half);
    input.AddMesh(mesh, &transform, area, true, true);
}
} // namespace

void qCTkDetourMeshTileTriangleBuilder::BuildTriangles(const qSDetourTileBuildRequest& request,
                                                       qCDetourTileBuildInput& input)
{
    if (!m_pScene)
        return;
    qCDetourSceneContext* context = FindDetourSceneContext(m_pScene);
    if (context)
        for (const qSDetourAreaMark* mark : context->m_oWorld.GetAreaMarks())
        {
            qCBox3 world;
            world.SetTransformed(mark->m_pTransform ? *mark->m_pTransform : qCMatrix4::Identity, mark->m_oBox);
            if (world.Intersects(request.m_oTileBox))
                input.AddAreaMark(*mark);
        }

    // Collision in the path-finding layers, in the tile's box grown sideways only: a wall just
    // outside the tile still narrows its edge, while what lies above or below it does not count.
    qIPhysicWorld* physics = m_pScene->GetPhysicWorld();
    if (!physics)
        return;
    f32 grow = 0.0f;
    if (request.m_pNavMesh)
        grow = request.m_pNavMesh->m_oConfig.GetProbeCellWidth() + request.m_pNavMesh->m_oConfig.GetWalkableRadius();
    const qCVec3 min = request.m_oTileBox.m_v3Min - qCVec3(grow, 0.0f, grow);
    const qCVec3 max = request.m_oTileBox.m_v3Max + qCVec3(grow, 0.0f, grow);
    SGathering gathering{&input};
    physics->QueryAabb(qCPhysicFilter(-1, ~u64(0), kCreateLayer | kHoleLayer), min, max, &AddCollisionObject,
                       &gathering);
}
