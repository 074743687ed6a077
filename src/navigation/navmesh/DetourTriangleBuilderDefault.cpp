/*
 * Turns the objects of a scene into the build input of one mesh tile. BuildTriangles puts in the
 * scene context's area marks first, then goes through the components of each game object, sending
 * render geometry to GatherGeometry and static shape lists to GatherShapeList. Solid matter goes
 * in with an area or flags, a hole as an area mark of value 0x00 under mask 0x3F over a world box.
 * A mesh with m_bGatherAllCollision set takes shape lists from any folder and no render geometry.
 */
#include "navigation/navmesh/DetourTriangleBuilderDefault.h"

#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoCptGeometry.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourShapeGather.h"
#include "physics/StaticShapeList.h"
#include "render/scenegraph/Graphic3dObject.h"

#include <cstring>

namespace
{
constexpr u8 kSolidArea = 4;

// Exact matches only: "CollisionSol2" is neither.
bool IsFolder(const qCGameObject& object, const char* name)
{
    return std::strcmp(object.GetFolder().CStr(), name) == 0;
}

// The object's rotation and position with the component's scale on the axes.
qCMatrix4 Placement(const qCGameObject& object, const qCVec3& scale)
{
    qCMatrix4 m;
    m.SetRotationScale(object.GetRotation(), scale);
    m.SetTranslation(object.GetPosition());
    return m;
}

// The list form: the loaded mesh's shapes, while the component collides.
const qC3dShapeList* ActiveList(const qCGoCptStaticShapeList& component)
{
    // Null has three causes: another shape kind, collision switched off, or a mesh that is not
    // loaded. GatherShapeList asks for the shape kind again to tell the first from the other two.
    if (component.GetShapeKind() != qCGoCptStaticShapeList::Shape_ShapeList || !component.IsCollisionActive())
        return nullptr;
    const qCCollisionMesh* mesh = component.GetLoadedMesh();
    return mesh ? &mesh->GetShapes() : nullptr;
}
} // namespace

void qCDetourMeshTileTriangleBuilderDefault::BuildTriangles(const qSDetourTileBuildRequest& request,
                                                           qCDetourTileBuildInput& input)
{
    if (!m_pScene)
        return;
    if (qCDetourSceneContext* context = FindDetourSceneContext(m_pScene))
        DetourGather::AddAreaMarks(*context, request, input);
    // A request without a mesh counts as not gathering all, so the folder names decide.
    const bool gatherAll = request.m_pNavMesh && request.m_pNavMesh->m_bGatherAllCollision;
    for (qIGameSceneObject* sceneObject : m_pScene->GetGameObjects())
    {
        const auto* object = dynamic_cast<const qCGameObject*>(sceneObject);
        if (!object)
            continue;
        for (u32 i = 0; i < object->GetComponentCount(); ++i)
        {
            const qCGoComponent* component = object->GetComponent(i);
            const u32 type = component->GetTypeId();
            // The type id is compared before each static_cast, since the cast itself checks
            // nothing.
            if (type == qCGoCptGeometry::kTypeId && !gatherAll)
                GatherGeometry(request, input, *object, *static_cast<const qCGoCptGeometry*>(component));
            else if (type == qCGoCptStaticShapeList::kTypeId)
            {
                // Worked out even when everything is gathered, so that a "CollisionHole" object
                // still makes a hole while any other folder gives solid collision.
                const bool hole = IsFolder(*object, "CollisionHole");
                if (gatherAll || hole || IsFolder(*object, "CollisionSol"))
                    GatherShapeList(request, input, *object, *static_cast<const qCGoCptStaticShapeList*>(component),
                                    hole);
            }
        }
    }
}

void qCDetourMeshTileTriangleBuilderDefault::GatherGeometry(const qSDetourTileBuildRequest& request,
                                                            qCDetourTileBuildInput& input,
                                                            const qCGameObject& object,
                                                            const qCGoCptGeometry& geometry) const
{
    u8 flags = 0;
    // Three outcomes: a folder that names no flags at all adds nothing, one with flags adds the
    // geometry under them, and one accepted with flags 0 goes on to the hole below.
    if (!GetFlagsFromName(object.GetFolder(), flags))
        return;
    if (flags != 0)
    {
        DetourGather::AddGeometry(request, input, geometry, flags);
        return;
    }
    // "Detour_" naming no flag: a hole where the geometry stands.
    const qCGraphic3dObject* graphic = geometry.GetGraphicObject();
    // The same value and mask as the holes of GatherShapeList. Without a graphic object the mark
    // is added with an empty box.
    input.AddAreaMark(graphic ? graphic->GetWorldBox() : qCBox3::Empty, 0x00, 0x3F);
}

void qCDetourMeshTileTriangleBuilderDefault::GatherShapeList(const qSDetourTileBuildRequest& request,
                                                             qCDetourTileBuildInput& input,
                                                             const qCGameObject& object,
                                                             const qCGoCptStaticShapeList& component, bool hole)
{
    const qC3dShapeList* list = ActiveList(component);
    const bool listForm = component.GetShapeKind() == qCGoCptStaticShapeList::Shape_ShapeList;
    const qCMatrix4 placed = Placement(object, component.GetAppliedScale());
    if (hole)
    {
        if (listForm)
        {
            if (!list)
                return;
            const qCMatrix4 unscaled = Placement(object, qCVec3(1.0f, 1.0f, 1.0f));
            for (const qI3dShape* shape : *list)
            {
                // Starts empty so that the result is the bounds of this shape alone; each shape
                // gets its own mark, which leaves the space between separate shapes unmarked.
                qCBox3 local = qCBox3::Empty;
                shape->ExpandBox(local);
                qCBox3 world;
                world.SetTransformed(unscaled, local);
                if (DetourGather::TouchesTile(request, world))
                    input.AddAreaMark(world, 0x00, 0x3F);
            }
            return;
        }
        qCBox3 world;
        // The mark covers the axis-aligned bounds of the turned box, which can be larger than the
        // box: a 2 by 2 footprint turned by 45 degrees marks about 2.83 by 2.83.
        world.SetTransformed(placed, component.GetLocalBounds());
        if (world.Intersects(request.m_oTileBox))
            input.AddAreaMark(world, 0x00, 0x3F);
        return;
    }
    if (listForm)
    {
        if (list)
            DetourGather::AddShapeList(request, input, *list, placed, kSolidArea);
    }
    else if (component.GetPhysicObject())
    {
        // The bounds stay in local space and the matrix goes along with them, so a turned box
        // keeps its real shape instead of growing to its world bounds.
        const qCBox3& box = component.GetLocalBounds();
        DetourGather::AddBox(request, input, box.m_v3Min, box.m_v3Max, placed, kSolidArea);
    }
}
