// The gathering that tile triangle builders share: area marks, collision shapes, 3D shape lists,
// physics objects and height samples turned into triangle sources and area marks of a tile build
// input. A source appended here owns its mesh and a copy of its transform unless said.
#pragma once

#include "game_framework/physics/PhysicFlags.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "platform/Types.h"

struct qSDetourTileBuildRequest;
class qCDetourTileBuildInput;
class qCDetourSceneContext;
class qC3dShapeList;
class qCGoCptGeometry;
class qIPhysicObject;
class qIPhysicWorld;

// A grid of height samples: columns x rows heights (row by row) over sizeX x sizeZ from position.
struct qSDetourHeightSamples
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    f32 m_fSizeX = 0.0f;
    f32 m_fSizeZ = 0.0f;
    u32 m_uColumns = 0;
    u32 m_uRows = 0;
    const f32* m_pHeights = nullptr;
    u32 m_uHeightCount = 0;
};

namespace DetourGather
{
// Copies of the context's area marks whose world boxes overlap the tile box (not widened).
void AddAreaMarks(qCDetourSceneContext& context, const qSDetourTileBuildRequest& request,
                  qCDetourTileBuildInput& input);
// Whether a world box overlaps the request's tile box widened by walkable radius plus cell size on
// every side (inclusive).
bool TouchesTile(const qSDetourTileBuildRequest& request, const qCBox3& world);

void AddBox(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input, const qCVec3& min,
            const qCVec3& max, const qCMatrix4& transform, u8 area);
// n segments and n rings, n = 2 radius truncated, within 8..25.
void AddSphere(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input, f32 radius,
               const qCMatrix4& transform, u8 area);
// Closed, along y from -halfHeight to halfHeight; 2 radius truncated segments within lo..hi.
void AddCylinder(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input, f32 radius,
                 f32 halfHeight, const qCMatrix4& transform, u8 area, u32 lo, u32 hi);
// Each shape under its own transform, then base. Mesh shapes are referred to, not copied.
void AddShapeList(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                  const qC3dShapeList& shapes, const qCMatrix4& base, u8 area);
// Only when the graphic object's world box touches the tile: each mesh with CPU geometry whose box
// under the graphic object's world matrix touches it, as its first triangle mesh under that matrix
// (neither copied).
void AddGeometry(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                 const qCGoCptGeometry& geometry, u8 area);
// Once per build (the input's gathered list), by the object's kind.
void AddPhysicObject(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                     qIPhysicObject& object, u8 area);
// Every object of the world that passes the query filter in the tile box widened sideways by
// cell size plus walkable radius: objects of the skip mask left out, those of the hole mask with
// area 0, of the special mask with specialArea, the others with area 0.
void AddPhysicObjects(qIPhysicWorld& world, const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                      u64 skipMask, u64 holeMask, u64 specialMask, u8 specialArea,
                      const qCPhysicFilter& queryFilter = kPhysicFilterAll);

// The samples under the tile (widened by cell size, walkable radius and 2 sideways), every
// stepX-th column and stepZ-th row (steps below 1 count as 1), as one world-space source with the
// given area. Nothing for a tile away from the grid (or more than 1000 from its height origin)
// or for a grid under 2 x 2 samples or with too few heights.
void AddHeightSamples(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input,
                      const qSDetourHeightSamples& samples, u32 stepX, u32 stepZ, u8 area);
} // namespace DetourGather
