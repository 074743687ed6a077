/*
 * Builds a small tiled navigation mesh from two boxes, searches one path across it and shows both.
 * The work is done on entering the scene, in a fixed order: configure the mesh, lay out its grid,
 * attach the tiles, build them, then search. The results live in SState, which the debug drawing
 * reads and leaving the scene destroys.
 */
#include "samples/NavigationSampleGo.h"

#include "game_framework/Game.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"
#include "render/RenderModule.h"

namespace
{
// The floor and the wall, the same for every tile: Recast keeps what falls in the tile's box.
class CSampleTriangles : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput& input) override
    {
        Add(input, qCNavigationSampleGo::kFloorMin, qCNavigationSampleGo::kFloorMax);
        Add(input, qCNavigationSampleGo::kWallMin, qCNavigationSampleGo::kWallMax);
    }

private:
    static void Add(qCDetourTileBuildInput& input, const qCVec3& min, const qCVec3& max)
    {
        // A new mesh is made for each box at each request and handed to the input; no pointer to
        // it is kept here.
        auto* mesh = new qSTriangleMesh();
        mesh->SetBox(min, max);
        input.AddMesh(mesh, qCNavigationSampleGo::kFloorArea);
    }
};

void LogPoint(const char* name, const qCVec3& world)
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    if (!module)
        return;
    qCVec3 ndc = module->GetViewMatrix().TransformPoint(world);
    module->GetProjectionMatrix().TransformPointsProjective(&ndc, &ndc, 1);
    qLogInfo("Navigation sample: %s at %.3f,%.3f", name, ndc[0], ndc[1]);
}
} // namespace

// The mesh works with the tiles and the triangle builder beside it, so they share one heap block:
// their addresses stay put and they go together. Members are destroyed in reverse order, so the
// tiles go before the mesh they are attached to.
struct qCNavigationSampleGo::SState
{
    qCDetourNavMeshByTiles m_oMesh;
    qCDetourMeshTile m_aTiles[4];
    CSampleTriangles m_oTriangles;
    qCTVector<qCVec3> m_vPath;
};

// Both are defined here, after SState, because the unique_ptr needs the complete type to delete it
// and the header only declares it.
qCNavigationSampleGo::qCNavigationSampleGo() = default;
qCNavigationSampleGo::~qCNavigationSampleGo() = default;

void qCNavigationSampleGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    m_pState = std::make_unique<SState>();
    qCDetourNavMeshByTiles& mesh = m_pState->m_oMesh;
    mesh.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
    // 32 cells of 0.25 m make a tile 8 m wide, so the 16 m square takes 2 x 2 tiles. Changing the
    // bounds, the cell width or the tile size means changing the four tiles of SState and the loop
    // below too.
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    mesh.m_oConfig.m_oRecast.tileSize = 32;
    mesh.m_bBuildEnabled = true;
    mesh.m_pTriangleBuilder = &m_pState->m_oTriangles;
    if (!mesh.InitGrid())
    {
        qLogError("%s: the navigation sample's grid could not be laid out", GetName().CStr());
        return;
    }
    for (i32 i = 0; i < 4; ++i)
    {
        // Goes along the first axis, then the second: i = 0, 1, 2, 3 gives (0, 0), (1, 0), (0, 1),
        // (1, 1).
        m_pState->m_aTiles[i].SetCoordinates(i % 2, i / 2);
        mesh.AttachTile(m_pState->m_aTiles[i]);
    }
    mesh.BuildAllTiles();
    u32 polys = 0;
    for (const qCDetourMeshTile& tile : m_pState->m_aTiles)
        polys += tile.GetPolyCount();
    qLogInfo("Navigation sample: %d of 4 tiles in the mesh, %u polygons", mesh.m_iTilesInDetourCount, polys);

    // The wall blocks the straight line between the two ends at z = 4, so the path has to go round
    // through the gap between z = 12 and z = 16. Its points are copied out because the request is
    // local and the drawing needs them later.
    qCDetourRequest request;
    request.Attach(&mesh);
    const u32 status = request.ComputePath(kPathFrom, kPathTo, qCDetourRequestProfile(), false);
    for (u32 i = 0; i < request.GetPointCount(); ++i)
        m_pState->m_vPath.Append(request.GetPoint(i));
    request.Detach();
    qCTString<qChar> points;
    char buffer[64];
    for (const qCVec3& p : m_pState->m_vPath)
    {
        std::snprintf(buffer, sizeof(buffer), " (%.2f, %.2f)", p[0], p[2]);
        points.Append(qCTStringRef<qChar>(buffer));
    }
    qLogInfo("Navigation sample: path status %u, %u points:%s", status, m_pState->m_vPath.GetCount(), points.CStr());
    if (qIGame* game = GetGame())
    {
        game->GetGameCamera().SetEye(kCameraEye);
        game->GetGameCamera().SetTarget(kCameraTarget);
    }
}

void qCNavigationSampleGo::OnExitScene()
{
    // Drops the mesh, tiles and path together; DebugDraw then returns early until the scene is
    // entered again.
    m_pState.reset();
    m_bProbesLogged = false;
    qIImmaterialGo::OnExitScene();
}

void qCNavigationSampleGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    if (!renderer || !m_pState)
        return;
    m_pState->m_oMesh.DebugDraw(*renderer);
    const qCTVector<qCVec3>& path = m_pState->m_vPath;
    qSImDrawParams params(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    // Without the depth test the wall cannot hide the path.
    params.m_bDepthTest = false;
    params.m_fSize = 3.0f;
    const qCVec3 lift(0.0f, 0.3f, 0.0f);
    for (u32 i = 1; i < path.GetCount(); ++i)
        renderer->DrawLine(path[i - 1] + lift, path[i] + lift, params);
    // A white block on each corner between the ends, where the path turns round the wall.
    qSTriangleMesh corners;
    // Written as i + 1 < count because count - 1 would wrap round on an empty path. Four points
    // give corners 1 and 2.
    for (u32 i = 1; i + 1 < path.GetCount(); ++i)
        corners.AddBox(path[i] - qCVec3(0.4f, 0.0f, 0.4f), path[i] + qCVec3(0.4f, 0.3f, 0.4f), params.m_oColor);
    if (!corners.m_vTriangles.IsEmpty())
    {
        // A copy, so that only the blocks are filled; they keep the path's colour and its missing
        // depth test.
        qSImDrawParams solid(params);
        solid.m_bWireframe = 0;
        renderer->DrawTriangleMesh(corners, solid);
    }
    if (!m_bProbesLogged)
    {
        m_bProbesLogged = true;
        // The first point lies on open floor at x = 4, the second within the wall's footprint, x
        // 7.5 to 8.5. The corners are raised by 0.3, as the drawn lines are.
        LogPoint("floor probe", qCVec3(4.0f, 0.0f, 8.0f));
        LogPoint("wall probe", qCVec3(8.0f, 0.0f, 4.0f));
        for (u32 i = 1; i + 1 < path.GetCount(); ++i)
            LogPoint("path corner", path[i] + qCVec3(0.0f, 0.3f, 0.0f));
    }
}

namespace
{
void FillNavigationSampleGo(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Navigation sample"_qs);
    metaClass->SetVersion(qCNavigationSampleGo::kVersionMajor, qCNavigationSampleGo::kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}
} // namespace

// Stands last because it takes the address of the function above.
Q_META_CLASS_REGISTER(qCNavigationSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillNavigationSampleGo)
