/*
 * Turns scene content near one tile into triangle sources and area marks for that tile's build.
 * The shape adders compare world bounds with the tile box widened by GetMargin before they append
 * anything, so distant shapes cost only a box test. A physics query runs through OnQueryHit into
 * AddPhysicObject, which picks by kind among the box, sphere, cylinder and shape list adders or
 * collects terrain triangles itself. Meshes made here pass to the input, while those taken from
 * shapes and render buffers are borrowed and must outlive the build.
 */
#include "navigation/navmesh/DetourShapeGather.h"

#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/GoCptGeometry.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/ShapeList.h"
#include "partitioning/TriangleMesh.h"
#include "physics/CollisionTriangles.h"
#include "render/Geometry.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include <cmath>

namespace DetourGather
{
namespace
{
// The tile's build reads cells past the tile's edge, so geometry just outside must be gathered
// too. A walkable radius of 0.5 and a cell width of 0.25 give 0.75. A request without a mesh gets
// no margin.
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

// Truncates, then clamps: 12.6 gives 12, and 2.0 is raised to a lower limit of 8. A NaN or
// negative size counts as 0 and so gives the lower limit, and the cap at a million keeps the
// conversion to u32 in range.
u32 ClampedCount(f32 size, u32 lo, u32 hi)
{
    const f32 n = size > 0.0f ? std::min(size, 1.0e6f) : 0.0f;
    return std::clamp(u32(n), lo, hi);
}

// The physics gathering's query values, one gathering at a time.
struct SQuery
{
    // Handed to the query callback as a plain pointer. It lives in AddPhysicObjects' stack frame,
    // so it is valid only while that query runs.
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
    // The masks are ranked: skip beats hole, and hole beats special. An object in both the hole
    // and the special mask therefore gets area 0.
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
        // A mark without a transform already holds its box in world coordinates, hence the
        // identity.
        world.SetTransformed(mark->m_pTransform ? *mark->m_pTransform : qCMatrix4::Identity, mark->m_oBox);
        if (world.Intersects(request.m_oTileBox))
            input.AddAreaMark(*mark);
    }
}

bool TouchesTile(const qSDetourTileBuildRequest& request, const qCBox3& world)
{
    qCBox3 tile = request.m_oTileBox;
    // Only this copy is widened; the request's own box stays exact for the area mark test.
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
    // The mesh passes to the input, and the transform is copied because callers such as
    // AddPhysicObject and AddShapeList pass a matrix from their own stack.
    input.AddMesh(mesh, &transform, area, true, true);
}

void AddSphere(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input, f32 radius,
               const qCMatrix4& transform, u8 area)
{
    const qCVec3 half(radius, radius, radius);
    if (!BoxTouches(request, -half, half, transform))
        return;
    // A radius of 10 gives 20 segments and rings, a radius of 3 is raised from 6 to 8, and a
    // radius of 15 is cut from 30 to 25.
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
    // Built around the origin, with the transform doing the placing later. The colour has no
    // effect on the build, which reads only positions and indices.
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
            // Only the sizes of the cylinder, sphere and box shapes are used, centred on the
            // transform's origin. A cylinder from 1 to 3 has a half height of 1 and so spans -1 to
            // 1 there.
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
            // A shape that is neither one of the kinds above nor a mesh adds nothing.
            if (!mesh)
                break;
            qCBox3 local = qCBox3::Empty;
            shape->ExpandBox(local); // under the shape's transform
            qCBox3 world;
            // The local box already includes the shape's own transform, so only the base is
            // applied here. Using the full product would count the shape's transform twice.
            world.SetTransformed(base, local);
            if (TouchesTile(request, world))
                input.AddMesh(const_cast<qSTriangleMesh*>(&mesh->m_oMesh), &transform, area, false, true);
            break;
        }
        }
    }
}

void AddGeometry(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                 const qCGoCptGeometry& geometry, u8 area)
{
    const qCGraphic3dObject* object = geometry.GetGraphicObject();
    // The whole object is tested first, so one box test can rule out all its meshes.
    if (!object || !object->GetNode() || !object->GetGeometry() || !TouchesTile(request, object->GetWorldBox()))
        return;
    const qCMatrix4& world = object->GetNode()->GetWorldMatrix();
    for (const qCMeshPtr& mesh : object->GetGeometry()->m_vMeshes)
    {
        const qCMeshBuffer* buffer = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
        if (!buffer || buffer->m_oMeshSet.m_vMeshes.IsEmpty() || !buffer->m_oMeshSet.m_vMeshes[0])
            continue;
        qCBox3 box;
        box.SetTransformed(world, buffer->m_oBounds);
        if (TouchesTile(request, box))
            input.AddMesh(buffer->m_oMeshSet.m_vMeshes[0], &world, area, false, false);
    }
}

void AddPhysicObject(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                     qIPhysicObject& object, u8 area)
{
    auto* rigid = dynamic_cast<qIRigidObject*>(&object);
    // The cast comes first, so an object that is not rigid is never recorded as gathered. A rigid
    // one is recorded even if its kind then adds nothing.
    if (!rigid || !input.MarkGathered(&object))
        return;
    qCMatrix4 transform;
    rigid->GetTransform(transform);
    const qSCollisionPrimitive primitive = GetCollisionPrimitive(*rigid);
    switch (object.GetKind())
    {
    case qSPhysicObjectKind::StaticBox:
    case qSPhysicObjectKind::GhostBox:
        // The object's kind and the primitive it reports must agree; on a mismatch the object adds
        // nothing.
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
    case qSPhysicObjectKind::StaticShapeList:
    case qSPhysicObjectKind::GhostShapeList:
        if (const qC3dShapeList* source = GetCollisionShapeList(*rigid))
        {
            qCMatrix4 base = transform;
            const qCVec3& scale = rigid->GetScale();
            // The scale goes into the base matrix, so it acts on where the shapes sit as well as
            // on their size. A uniform scale of 2 puts a shape that lies 3 from the object's
            // origin at 6, twice as large.
            for (u32 c = 0; c < 3; ++c)
            {
                base.m_af[0][c] *= scale.m_fX;
                base.m_af[1][c] *= scale.m_fY;
                base.m_af[2][c] *= scale.m_fZ;
            }
            AddShapeList(request, input, *source, base, area);
        }
        return; // a compound gives only its shape list: without one, nothing
    case qSPhysicObjectKind::Terrain:
        break;
    default:
        return; // capsules, triangle meshes, hulls and the rest: nothing
    }
    // Terrains: their own triangles near the tile.
    qCBox3 near = request.m_oTileBox;
    near.InflateBy(GetMargin(request));
    auto* mesh = new qSTriangleMesh();
    // Only triangles near the tile are collected, so a large terrain does not enter each tile
    // whole. With none found the mesh is freed here, because the input has not taken it over yet.
    if (CollectCollisionTriangles(*rigid, near, *mesh) == 0)
    {
        delete mesh;
        return;
    }
    input.AddMesh(mesh, &transform, area, true, true);
}

void AddPhysicObjects(qIPhysicWorld& world, const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                      u64 skipMask, u64 holeMask, u64 specialMask, u8 specialArea, const qCPhysicFilter& queryFilter)
{
    const f32 grow = GetMargin(request);
    // The query only picks candidates, so its box need not be exact: the adders behind
    // AddPhysicObject test their shapes again.
    const qCVec3 min = request.m_oTileBox.m_v3Min - qCVec3(grow, 0.0f, grow);
    const qCVec3 max = request.m_oTileBox.m_v3Max + qCVec3(grow, 0.0f, grow);
    SQuery query{&request, &input, skipMask, holeMask, specialMask, specialArea};
    // Unfiltered by default: bodies in neither the hole nor the special layer are solid ground
    // with area 0.
    world.QueryAabb(queryFilter, min, max, &OnQueryHit, &query);
}

namespace
{
// First and last sample index along one axis for the widened range lo..hi over the grid from
// origin, spacing apart, count samples, every step-th one.
void SampleRange(f32 lo, f32 hi, f32 origin, f32 spacing, u32 count, u32 step, u32& first, u32& last)
{
    // With origin 0, spacing 2, 10 samples and step 2, the range 5..11 gives cells 2 and 6, so
    // samples 2 to 6 cover 4..12. The lower end rounds down and the upper end up to a multiple of
    // the step, so the range stays covered.
    first = 0;
    if (lo > origin)
    {
        const f64 cell = std::floor(f64(lo - origin) / f64(spacing));
        const u64 index = cell > 0.0 ? u64(std::min(cell, 4.0e9)) : 0;
        // Stopping at count - 2 leaves at least one sample after the first. This needs a count of
        // 2 or more, which AddHeightSamples checks beforehand.
        first = u32(std::min<u64>(index / step * step, count - 2));
    }
    const f64 cell = std::ceil(f64(hi - origin) / f64(spacing));
    u64 index = cell > 0.0 ? u64(std::min(cell, 4.0e9)) : 0;
    index = (index + step - 1) / step * step;
    last = u32(std::clamp<u64>(index, 1, count - 1));
}
} // namespace

void AddHeightSamples(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                      const qSDetourHeightSamples& samples, u32 stepX, u32 stepZ, u8 area)
{
    const qSDetourHeightSamples& h = samples;
    // The product is taken in 64 bits so that large grids cannot wrap round and pass the check.
    // The negated comparisons also turn away NaN sizes.
    if (h.m_uColumns < 2 || h.m_uRows < 2 || !h.m_pHeights || u64(h.m_uColumns) * h.m_uRows > h.m_uHeightCount ||
        !(h.m_fSizeX > 0.0f) || !(h.m_fSizeZ > 0.0f))
        return;
    const f32 m = GetMargin(request) + 2.0f;
    const qCBox3& tile = request.m_oTileBox;
    const qCVec3& p = h.m_v3Position;
    const f32 minX = tile.m_v3Min.m_fX - m, maxX = tile.m_v3Max.m_fX + m;
    const f32 minZ = tile.m_v3Min.m_fZ - m, maxZ = tile.m_v3Max.m_fZ + m;
    if (!(maxX >= p.m_fX && minX <= p.m_fX + h.m_fSizeX && maxZ >= p.m_fZ && minZ <= p.m_fZ + h.m_fSizeZ &&
          tile.m_v3Max.m_fY >= p.m_fY - 1000.0f && tile.m_v3Min.m_fY <= p.m_fY + 1000.0f))
        return;
    const f32 tx = h.m_fSizeX / f32(h.m_uColumns), tz = h.m_fSizeZ / f32(h.m_uRows);
    const u32 ex = std::max(stepX, 1u), ez = std::max(stepZ, 1u);
    u32 firstColumn, lastColumn, firstRow, lastRow;
    SampleRange(minX, maxX, p.m_fX, tx, h.m_uColumns, ex, firstColumn, lastColumn);
    SampleRange(minZ, maxZ, p.m_fZ, tz, h.m_uRows, ez, firstRow, lastRow);
    const u32 nx = std::max(lastColumn > firstColumn ? (lastColumn - firstColumn) / ex : 0u, 1u);
    const u32 nz = std::max(lastRow > firstRow ? (lastRow - firstRow) / ez : 0u, 1u);

    auto* mesh = new qSTriangleMesh();
    qSVertex* v = mesh->SetVertexCount((nx + 1) * (nz + 1));
    for (u32 i = 0; i <= nz; ++i)
    {
        // Takes effect when the cell count was raised to 1: with first row 0, last row 1 and step
        // 4, the second line reads row 1 instead of row 4, which keeps the index inside the
        // heights.
        const u32 zi = std::min(lastRow, firstRow + i * ez);
        for (u32 j = 0; j <= nx; ++j)
        {
            const u32 xj = std::min(lastColumn, firstColumn + j * ex);
            v[i * (nx + 1) + j].m_v3Position = qCVec3(p.m_fX + f32(xj) * tx, p.m_fY + h.m_pHeights[zi * h.m_uColumns + xj],
                                                      p.m_fZ + f32(zi) * tz);
        }
    }
    qSTriangle* t = mesh->SetTriangleCount(2 * nx * nz);
    for (u32 i = 0; i < nz; ++i)
        for (u32 j = 0; j < nx; ++j)
        {
            // Corner b is the next column, c the next row and d the one diagonally across. With nx
            // = 4 the first cell has a = 0, b = 1, c = 5 and d = 6. Both triangles are wound so
            // that their normals point up, which Recast needs to see them as walkable.
            const u32 a = i * (nx + 1) + j, b = a + 1, c = a + nx + 1, d = c + 1;
            qSTriangle* quad = t + 2 * (i * nx + j);
            quad[0].m_auIndex[0] = a, quad[0].m_auIndex[1] = d, quad[0].m_auIndex[2] = b;
            quad[1].m_auIndex[0] = a, quad[1].m_auIndex[1] = c, quad[1].m_auIndex[2] = d;
        }
    // The vertices are already in world coordinates, so the source needs no transform.
    input.AddMesh(mesh, nullptr, area, true, false);
}
} // namespace DetourGather
