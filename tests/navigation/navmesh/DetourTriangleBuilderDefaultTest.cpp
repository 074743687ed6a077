// The default tile triangle builder: which objects its folder rules take, as solid collision, hole
// marks or flagged render geometry, with the gather-all-collision switch off and on.
#include "navigation/navmesh/DetourTriangleBuilderDefault.h"

#include "game_framework/SceneLevelSet.h"
#include "game_framework/navigation/DetourFlags.h"
#include "game_objects/GoCptGeometry.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "physics/PhysicGameObjectsTestSupport.h"
#include "physics/StaticShapeList.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A tile of 0..8 on x and z, -1..2 in height, widened by 0.75 m for the shapes.
struct CTile
{
    // The request keeps a pointer to this member, so a CTile has to stay where it was constructed
    // while the request is in use.
    qCDetourNavMeshByTiles mesh;
    qSDetourTileBuildRequest request;

    explicit CTile(bool gatherAll)
    {
        // With cells of 0.25 m, a radius of 0.5 m is exactly two cells, so rounding to whole cells
        // leaves it unchanged.
        mesh.m_oConfig.SetProbeCellWidth(0.25f);
        mesh.m_oConfig.SetWalkableRadius(0.5f);
        mesh.m_bGatherAllCollision = gatherAll;
        request.m_pNavMesh = &mesh;
        request.m_oTileBox = qCBox3(qCVec3(0.0f, -1.0f, 0.0f), qCVec3(8.0f, 2.0f, 8.0f));
    }
};

// Three unit boxes at x = 1, 4 and 30 (the last far from the tile).
qCTResourcePtr<qCCollisionMesh> MakeThreeBoxes()
{
    // The mesh comes from the library under a dynamic path and is filled in memory, so no
    // collision file is read.
    qCTResourcePtr<qCCollisionMesh> mesh;
    GetCollisionMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, mesh);
    for (f32 x : {1.0f, 4.0f, 30.0f})
    {
        auto* box = new qCBox3dShape(qCBox3(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
        // The box is centred on its own origin; lifting it by 0.5 makes it stand on height 0, and
        // the first one covers x from 0.5 to 1.5.
        box->m_m4Transform.SetTranslation(qCVec3(x, 0.5f, 4.0f));
        mesh->AppendShape(box);
    }
    // Nothing loads this mesh, so its loaded state and flags are set by hand before the API object
    // is created from the finished shape list.
    mesh->m_uLoaded = 1;
    mesh->m_uLoadFlags = CollisionMesh_KeepSources;
    mesh->CreateApiObject();
    return mesh;
}

// Tally of one build: triangle sources taken as solid, and area marks taken as holes.
struct SGathered
{
    u32 sources = 0;
    u32 holes = 0;
};

// Runs the builder on a new tile and counts what arrived. The input belongs to the caller, who can
// look at the marks afterwards, and it must come in empty or earlier results would be counted too.
SGathered Build(qCGameScene& scene, bool gatherAll, qCDetourTileBuildInput& input)
{
    CTile tile(gatherAll);
    qCDetourMeshTileTriangleBuilderDefault builder;
    builder.m_pScene = &scene;
    builder.BuildTriangles(tile.request, input);
    SGathered out;
    out.sources = input.GetSources().GetCount();
    for (const qSDetourAreaMark& mark : input.GetAreaMarks())
    {
        // Value 0 under mask 0x3F clears all six flag bits: (0x3F & ~0x3F) | 0 = 0.
        EXPECT_EQ(mark.m_oValue.m_u8Flags, 0x00);
        EXPECT_EQ(mark.m_oMask.m_u8Flags, 0x3F);
        ++out.holes;
    }
    for (const qSDetourTriangleSource& source : input.GetSources())
        EXPECT_EQ(source.m_u8Area, 4) << "collision is solid";
    return out;
}
} // namespace

// One letter more or less than a known folder name makes it an unknown one: ignored with the
// switch off, taken as solid with it on. The known names give the same result either way.
TEST(DetourTriangleBuilderDefault, CollisionFolderRulesMatchWholeNames)
{
    const struct
    {
        const char* folder;
        // The counts stop at 2 because the third box, at x = 30, lies outside the tile.
        SGathered off, on; // gather all collision off, on
    } cases[] = {
        {"CollisionSol", {2, 0}, {2, 0}},
        {"CollisionHole", {0, 2}, {0, 2}},
        {"CollisionSol2", {0, 0}, {2, 0}},
        {"CollisionHoles", {0, 0}, {2, 0}},
        {"CollisionSo", {0, 0}, {2, 0}},
        {"", {0, 0}, {2, 0}},
    };
    const auto mesh = MakeThreeBoxes();
    for (const auto& c : cases)
    {
        CPhysicsScene scene;
        auto* go = scene.Add<qCPhysicStaticShapeListGo>("Wall");
        go->SetNote(qCTStringRef<qChar>(c.folder));
        go->GetShapeList().m_oCollisionMesh.Set("Test"_qs, "Walls.col"_qs);
        // Points the list at the mesh built above, which all cases share.
        go->GetShapeList().m_oCollisionMesh.GetPointer() = mesh;
        scene.Enter();
        for (bool gatherAll : {false, true})
        {
            // A new input for each pass keeps the counts of the two switch settings apart.
            qCDetourTileBuildInput input;
            const SGathered got = Build(scene.m_oScene, gatherAll, input);
            const SGathered& want = gatherAll ? c.on : c.off;
            EXPECT_EQ(got.sources, want.sources) << c.folder << " all " << gatherAll;
            EXPECT_EQ(got.holes, want.holes) << c.folder << " all " << gatherAll;
        }
        // A disabled list gives nothing, whatever the folder.
        go->Sc_DeactivateCollision();
        qCDetourTileBuildInput input;
        // Gathering all is on here because it takes collision from every folder in the table; a
        // zero can then come only from the deactivation.
        const SGathered got = Build(scene.m_oScene, true, input);
        EXPECT_EQ(got.sources + got.holes, 0u) << c.folder;
        scene.Leave();
    }
}

// The boxes reach 1 m from their centre. At x = 9.2 one covers 8.2 to 10.2, which meets the tile
// widened to 8.75 but not the tile itself, ending at 8. That is why the same place gives a solid
// source but no hole.
TEST(DetourTriangleBuilderDefault, SingleBoxesAsSolidOrHoleByTheirPlace)
{
    const struct
    {
        const char* folder;
        f32 x;
        SGathered want;
    } cases[] = {
        {"CollisionSol", 4.0f, {1, 0}},
        {"CollisionSol", 9.2f, {1, 0}}, // 0.2 beyond the side: within the widening
        {"CollisionHole", 4.0f, {0, 1}},
        {"CollisionHole", 9.2f, {0, 0}}, // holes overlap the tile itself
        {"CollisionSol", 20.0f, {0, 0}},
    };
    for (const auto& c : cases)
    {
        CPhysicsScene scene;
        auto* go = scene.Add<qCPhysicStaticShapeListGo>("Crate");
        go->SetNote(qCTStringRef<qChar>(c.folder));
        // The shape is taken from the half extents below, so this object needs no collision mesh.
        go->GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_ManualBox;
        go->GetShapeList().m_v3BoxHalfExtent = qCVec3(1.0f, 1.0f, 1.0f);
        go->SetPosition(qCVec3(c.x, 0.0f, 4.0f));
        scene.Enter();
        qCDetourTileBuildInput input;
        const SGathered got = Build(scene.m_oScene, false, input);
        EXPECT_EQ(got.sources, c.want.sources) << c.folder << " at " << c.x;
        EXPECT_EQ(got.holes, c.want.holes) << c.folder << " at " << c.x;
        if (got.holes)
        {
            // Only the hole at x = 4 gets here: position (4, 0, 4) plus and minus 1 on each axis.
            // The mark keeps the box's full size and is not cut to the tile.
            EXPECT_EQ(input.GetAreaMarks()[0].m_oBox, qCBox3(3.0f, -1.0f, 3.0f, 5.0f, 1.0f, 5.0f));
        }
        scene.Leave();
    }
}

namespace
{
// The smallest object that carries render geometry: one component and a fixed place inside the
// tile.
class CGeometryGo : public qCGameObject
{
public:
    CGeometryGo() { AddComponent(&m_oGeometry, "Geometry"_qs); }
    // The component is a member, so it is taken off the list while it still exists; members are
    // destroyed after this body.
    ~CGeometryGo() override { RemoveComponent(&m_oGeometry); }
    qCVec3 GetPosition() const override { return qCVec3(4.0f, 0.0f, 4.0f); }
    qCGoCptGeometry m_oGeometry;
};
} // namespace

// What follows the Detour_ prefix names a flag, whose bit becomes the area of the gathered
// triangles. With no name after the prefix the geometry's box becomes a hole, and without the
// prefix nothing is taken.
TEST(DetourTriangleBuilderDefault, DetourFoldersGatherGeometryWithTheirFlags)
{
    EnsureMetaStarted();
    ASSERT_TRUE(OpenSampleResourceDatabase());
    RegisterLibraries();
    qCDetourFlagsMgr& flags = qCDetourFlagsMgr::GetInstance();
    // The flag names live in a singleton, so they are reset before and after the test to keep them
    // from reaching other tests.
    flags.Reset();
    flags.SetFlagName(0, "Hero");
    const struct
    {
        const char* folder;
        bool gatherAll;
        u32 sources, holes;
    } cases[] = {
        {"Detour_Hero", false, 1, 0},
        {"Detour_", false, 0, 1},
        {"Detour_Hero", true, 0, 0}, // render geometry only while collision is not all taken
        {"Hero", false, 0, 0},
    };
    for (const auto& c : cases)
    {
        qCGameScene scene;
        qCLevelRecord* level = scene.GetLevelSet().CreateEmptyLevel();
        auto* object = new CGeometryGo;
        object->SetNote(qCTStringRef<qChar>(c.folder));
        object->m_oGeometry.m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
        level->m_oLevel.AddGameObject(object);
        // Without loaded geometry the cases that expect nothing would pass for the wrong reason.
        ASSERT_NE(object->m_oGeometry.GetGraphicObject(), nullptr);

        CTile tile(c.gatherAll);
        qCDetourMeshTileTriangleBuilderDefault builder;
        builder.m_pScene = &scene;
        qCDetourTileBuildInput input;
        builder.BuildTriangles(tile.request, input);
        EXPECT_EQ(input.GetSources().GetCount(), c.sources) << c.folder;
        ASSERT_EQ(input.GetAreaMarks().size(), c.holes) << c.folder;
        if (c.sources)
        {
            // Hero is flag 0, so its area is 1 << 0 = 1.
            EXPECT_EQ(input.GetSources()[0].m_u8Area, 1) << "the flag named Hero";
            // The source refers to the node's own matrix and does not copy it, so the object has
            // to live as long as the input is read.
            EXPECT_EQ(input.GetSources()[0].m_pTransform, &object->m_oGeometry.GetNode()->GetWorldMatrix());
            EXPECT_FALSE(input.GetSources()[0].m_bOwnsMesh);
        }
        if (c.holes)
        {
            EXPECT_EQ(input.GetAreaMarks()[0].m_oBox, object->m_oGeometry.GetGraphicObject()->GetWorldBox());
        }
        // The level lets go of the object before it is deleted.
        level->m_oLevel.RemoveGameObject(object);
        delete object;
    }
    flags.Reset();
    // Resources go before the database they were opened from is closed.
    UnloadAllResources();
    CloseResourceDatabase();
}

// The builder's scene is left unset; the build must then return with an empty input and not fail.
TEST(DetourTriangleBuilderDefault, WithoutASceneNothingIsGathered)
{
    CTile tile(false);
    qCDetourMeshTileTriangleBuilderDefault builder;
    qCDetourTileBuildInput input;
    builder.BuildTriangles(tile.request, input);
    EXPECT_FALSE(input.HasTriangles());
    EXPECT_TRUE(input.GetAreaMarks().empty());
}
