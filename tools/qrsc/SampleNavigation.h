// The samples' navigation: a tiled mesh whose tiles the engine's own tile build makes at write
// time, the boxes its triangles come from, the nodes and filters of the bodies' world, and the
// eyes that detect nodes around an entity.
#pragma once

#include "SampleEntities.h"
#include "SampleIds.h"

#include "entity/GpnIdPicker.h"
#include "maths/Vector.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/gpn/EntityGpnTraversers.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/TriangleMesh.h"

#include <utility>
#include <vector>

class qCDetourOffMeshLink;
class qCEntityCpntGoToSteeringSettings;
class qCGameLevel;

// The tiled mesh object meshName (16 m square of 2 x 2 tiles from corner, for an agent of radius
// 0.5) and its four tile objects (tilePrefix0 to 3), whose data the engine's own tile build makes
// here from the triangles (none: the tiles are stored unbuilt), with the off-mesh link when one is
// given; false, with a message naming the sample, when the grid cannot be laid out or fewer than
// minBuilt tiles hold polygons.
bool AddTiledMesh(qCGameLevel& level, qIDetourMeshTileTriangleBuilder* triangles, const qCVec3& corner,
                  const char* meshName, const char* tilePrefix, i32 minBuilt, const char* sample,
                  qCDetourOffMeshLink* link = nullptr);

// A walker of radius 0.4 (a green capsule) that goes at 2 m/s from start to target with the flags
// it needs (none: 0), setting off at once or, when setsOff is given, that many seconds in; then
// logs message (none when null): leaving its go-to steering on arrival starts the log.
qCEntityCpntGoToSteeringSettings* AddWalker(qCGameLevel& level, const char* name, const qCVec3& start,
                                            const qCVec3& target, u8 includeFlags, const char* message,
                                            f32 setsOff = 0.0f);

// Triangles of solid boxes, each from its minimum to its maximum corner.
class CSampleBoxTriangles : public qIDetourMeshTileTriangleBuilder
{
public:
    explicit CSampleBoxTriangles(std::vector<std::pair<qCVec3, qCVec3>> boxes) : m_vBoxes(std::move(boxes)) {}
    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput& input) override
    {
        for (const auto& [min, max] : m_vBoxes)
        {
            auto* mesh = new qSTriangleMesh();
            mesh->SetBox(min, max);
            input.AddMesh(mesh, 0x3F);
        }
    }

private:
    std::vector<std::pair<qCVec3, qCVec3>> m_vBoxes;
};

// A node of the bodies' world (kBodyWorld) on entity, its one flag set: kept where the entity is
// every frame, as its movers place it without telling the moved listeners.
inline void AddBodyNode(qCEntitySettings& entity, const char* name, u32 flag)
{
    auto* node = AddCpnt<qCEntityCpntGpnSettings>(entity, name, true);
    node->m_uGpnId = kBodyWorld;
    node->m_oRadius.m_oDefault.SetFloat(0.0f);
    node->m_bUpdateEveryFrame = true;
    for (u32 i = 0; i < kBodyFlags; ++i)
        node->AddFlagValue().m_oDefault.SetBool(i == flag);
}

// A filter of the bodies' world that takes the nodes with the flag set, whatever their others.
inline void FilterBodies(qCGpnFilter& filter, u32 flag)
{
    filter.m_iValue = i32(kBodyWorld);
    for (u32 i = 0; i < kBodyFlags; ++i)
    {
        filter.m_viFirstIds.Append(2);
        filter.m_viSecondIds.Append(i == flag ? 1 : 2);
    }
}

// An entity's eyes: a traverser ("Eyes") of the nodes within radius of the entity, which the
// caller's filter then narrows, and a detector (named detector) that reports them.
struct SSampleEyes
{
    qCEntityCpntGpnTraverserSettings* m_pEyes;
    qCEntityCpntGpnDetectorSettings* m_pDetector;
};
inline SSampleEyes AddEyes(qCEntitySettings& entity, const char* detector, f32 radius)
{
    auto* eyes = AddCpnt<qCEntityCpntGpnTraverserSettings>(entity, "Eyes", true);
    auto* ring = new qCEntityGpnAroundPositionTraverserSettings();
    ring->m_oMaxRadius.m_oDefault.SetFloat(radius);
    eyes->AddTraverser(ring);
    auto* seer = AddCpnt<qCEntityCpntGpnDetectorSettings>(entity, detector, true);
    Pick(seer->m_oTraverserCpnt, "Eyes");
    return {eyes, seer};
}
