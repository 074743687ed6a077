// The tiled-mesh game objects and the Detour scene context: a mesh object in one level and tile
// objects in another join the scene's world and leave it with their levels; the context's
// environment step builds queued tiles, synchronously first; the saved active state.
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/navigation/DetourRequest.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/OBox.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "navigation/navmesh/NavFloorTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/DebugDrawFlags.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace DetourNavMeshByTilesGoTest
{
using CFloor = CNavFloorBuilder;

// Sets a floor 16 units wide in X and Z with cells of 0.25 and tiles of 32 cells. A tile is then
// 32 * 0.25 = 8 units wide and the grid comes out two by two. The scene's mesh and the mesh that
// builds the tile data both go through here, because a tile built for one grid fits another only
// when bounds, cell width and tile size agree.
void Configure(qCDetourNavMeshByTiles& mesh)
{
    mesh.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    mesh.m_oConfig.m_oRecast.tileSize = 32;
}

// A game scene with the Detour context, a level holding the mesh object "Cave" and a level of
// four tile objects whose data a like mesh built.
class DetourByTilesGo : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // Prepares both levels but enters neither. Each test picks the order in which mesh and tiles
    // reach the scene, which decides whether a tile finds its mesh.
    void SetUp() override
    {
        m_pContext = m_oScene.CreateContext<qCDetourSceneContext>();
        m_pContext->SetTileTriangleBuilder(&m_oBuilder);
        // The fixture never deletes the objects it creates here; they are handed to the levels
        // through AddGameObject.
        m_pMeshGo = new qCBasicDetourNavMeshByTilesGo();
        m_pMeshGo->SetName("Cave"_qs);
        Configure(m_pMeshGo->GetMesh());
        m_pMeshGo->GetMesh().m_bBuildEnabled = true;
        ASSERT_TRUE(m_pMeshGo->GetMesh().InitGrid());
        m_oMeshLevel.AddGameObject(m_pMeshGo);

        // A local mesh builds the tile data, so the scene's mesh starts with no tiles and gets
        // them only when the tile level enters.
        qCDetourNavMeshByTiles built;
        Configure(built);
        built.m_bBuildEnabled = true;
        built.m_pTriangleBuilder = &m_oBuilder;
        ASSERT_TRUE(built.InitGrid());
        qCDetourMeshTile tiles[4];
        for (i32 i = 0; i < 4; ++i)
        {
            // Index to cell, row by row: 1 becomes (1, 0), 2 becomes (0, 1) and 3 becomes (1, 1).
            // Tests rely on this when they name a cell or a box for m_apTiles[1] or m_apTiles[3].
            tiles[i].SetCoordinates(i % 2, i / 2);
            built.AttachTile(tiles[i]);
        }
        built.BuildAllTiles();
        for (i32 i = 0; i < 4; ++i)
        {
            // The tile leaves the local Detour mesh before it is copied, so the object's copy
            // starts outside any Detour mesh and can be added to the scene's one.
            tiles[i].RemoveFromNavMesh(built);
            m_apTiles[i] = new qCBasicDetourMeshTileGo();
            m_apTiles[i]->SetName(qCTString<qChar>::FromFormat("Tile%d", i));
            m_apTiles[i]->m_oTile = tiles[i];
            m_apTiles[i]->m_oMeshGo.SetPath("scene:Cave"_qs);
            m_oTileLevel.AddGameObject(m_apTiles[i]);
        }
        // Locals are destroyed in reverse order, the tiles before the mesh. The cells are given up
        // first, while both sides still exist, so the grid keeps no reference to a tile that is
        // gone.
        for (qCDetourMeshTile& tile : tiles)
            built.UnregisterTileFromGrid(tile);
    }
    // The levels are declared after the scene and so are destroyed before it. Whatever a test left
    // in the scene has to be taken out here, tiles first, while their mesh is still present. The
    // two flags keep a level from being removed twice.
    void TearDown() override
    {
        if (m_bTilesIn)
            m_oScene.RemoveLevel(&m_oTileLevel);
        if (m_bMeshIn)
            m_oScene.RemoveLevel(&m_oMeshLevel);
    }

    void AddMeshLevel()
    {
        m_oScene.AddLevel(&m_oMeshLevel, true);
        m_bMeshIn = true;
    }
    void AddTileLevel()
    {
        m_oScene.AddLevel(&m_oTileLevel, true);
        m_bTilesIn = true;
    }
    void RemoveTileLevel()
    {
        m_oScene.RemoveLevel(&m_oTileLevel);
        m_bTilesIn = false;
    }
    // One scene step of 0.1 s. Tests count these calls, since a queued rebuild needs one step to
    // be built and another to be applied.
    void Frame()
    {
        m_oTime.Advance(0.1f);
        m_oScene.Update(m_oTime);
    }
    qCDetourNavMeshByTiles& Mesh() { return m_pMeshGo->GetMesh(); }
    // Asks whether the floor has a polygon right at this spot. The search box reaches only 0.05
    // sideways, so a polygon next to a gap does not count as a hit, while 0.5 up and down allows
    // for the height error of the build. A zero reference is Detour's null polygon, so a call that
    // succeeds without finding one still gives false.
    bool HasPolyAt(f32 x, f32 z)
    {
        u32 ref = 0;
        qCVec3 nearest;
        return Mesh().FindNearestPoly(qCVec3(x, 0.0f, z), qCVec3(0.05f, 0.5f, 0.05f), ref, nearest) && ref != 0;
    }
    // The tile levels' names go when they leave: names by index.
    static std::string Name(i32 i) { return "Tile" + std::to_string(i); }

    // Declared before the scene so that it outlives it: the context and its meshes keep a pointer
    // to this builder.
    CFloor m_oBuilder;
    qCGameScene m_oScene;
    qCDetourSceneContext* m_pContext = nullptr;
    qCGameLevel m_oMeshLevel;
    qCGameLevel m_oTileLevel;
    qCBasicDetourNavMeshByTilesGo* m_pMeshGo = nullptr;
    qCBasicDetourMeshTileGo* m_apTiles[4] = {};
    bool m_bMeshIn = false;
    bool m_bTilesIn = false;
    qSTime m_oTime;
};

TEST_F(DetourByTilesGo, ClassesAreReflectedAsTheEditorListsThem)
{
    // One expected line of the class table. A null label means the label is not compared.
    struct Row
    {
        const qIMetaClass* meta;
        const char* name;
        u32 id;
        const qIMetaClass* base;
        const char* label;
    };
    const Row rows[] = {
        {qCBasicDetourNavMeshByTilesGo::GetStaticMetaClass(), "qCBasicDetourNavMeshByTilesGo", 0x0DBC43C7u,
         qCGameObject::GetStaticMetaClass(), "Detour nav mesh"},
        {qCBasicDetourMeshTileGo::GetStaticMetaClass(), "qCBasicDetourMeshTileGo", 0x0DBC43C8u,
         qCPosRotGo::GetStaticMetaClass(), "Detour tile"},
        {qCKbNavMeshGoState::GetStaticMetaClass(), "qCKbNavMeshGoState", 0x0BCA9980u,
         qIGoState::GetStaticMetaClass(), "NavMesh Go state"},
        {qCDetourSceneContext::GetStaticMetaClass(), "qCDetourSceneContext", 0x015FA33Cu,
         qIGameSceneContext::GetStaticMetaClass(), nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Checked before the cast below, and as an assertion, because the rest of the loop reads
        // through the pointer.
        ASSERT_TRUE(IsMetaClassReady(row.meta));
        const auto* meta = static_cast<const qCMetaClass*>(row.meta);
        EXPECT_TRUE(meta->GetName() == qCTStringRef<qChar>(row.name));
        EXPECT_EQ(meta->GetTypeId(), row.id);
        EXPECT_EQ(meta->GetBaseClass(), row.base);
        if (row.label)
        {
            EXPECT_TRUE(meta->GetLabel() == qCTStringRef<qChar>(row.label));
        }
    }
    for (const qIMetaClass* meta :
         {qCBasicDetourNavMeshByTilesGo::GetStaticMetaClass(), qCBasicDetourMeshTileGo::GetStaticMetaClass()})
    {
        const qCMetaClassCategory* category = FindCategory(meta);
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(std::string(category->GetName().CStr()), "Detour");
        EXPECT_EQ(std::string(category->GetIconPath().CStr()), "Editor\\Icon\\16-file-archive.png");
    }
    EXPECT_EQ(static_cast<const qCMetaClass*>(qCBasicDetourNavMeshByTilesGo::GetStaticMetaClass())
                  ->GetClassVersion()
                  .m_u16Minor,
              6u);
    EXPECT_NE(GetMetaType<qCTGoPtr<qCBasicDetourNavMeshByTilesGo>>(), nullptr);
    EXPECT_EQ(m_pContext->GetEnvironmentStep().GetPriority(), -4800);
}

TEST_F(DetourByTilesGo, TilesFromAnotherLevelJoinTheMeshAndLeaveWithTheirLevel)
{
    AddMeshLevel();
    // The mesh joins the world as soon as its own level enters. The lookup below finds it while it
    // still has no tile at all.
    EXPECT_EQ(Mesh().GetWorld(), &m_pContext->m_oWorld);
    EXPECT_EQ(m_pContext->m_oWorld.FindNavMeshForRadius(0.1f, qCVec3(4.0f, 0.0f, 4.0f), qCVec3(1.0f, 1.0f, 1.0f)),
              &Mesh());
    AddTileLevel();
    EXPECT_EQ(Mesh().m_iTilesInDetourCount, 4);
    for (qCBasicDetourMeshTileGo* tile : m_apTiles)
    {
        EXPECT_TRUE(m_pContext->m_oWorld.OwnsTile(tile->m_oTile));
        EXPECT_TRUE(tile->m_oTile.m_bAddedToDetour);
    }
    // x = 8 is the seam between tiles (0, 0) and (1, 0), so this spot shows that the floor is
    // closed where two tiles meet.
    EXPECT_TRUE(HasPolyAt(8.0f, 4.0f));

    // A path over the tiles.
    qCDetourRequest request;
    request.Attach(&Mesh());
    // The path starts in tile (0, 0) and ends in tile (1, 1). It exists only if Detour linked the
    // tiles across their shared borders, which happens when they are added to the same mesh.
    EXPECT_EQ(request.ComputePath(qCVec3(2.0f, 0.0f, 2.0f), qCVec3(14.0f, 0.0f, 14.0f), qCDetourRequestProfile(), false),
              qSDetourRequestStatus::PathFound);

    // Labels, boxes and the editor's axes.
    qCTString<qChar> label;
    // The label is made of the mesh object's name, the tile's cell as x.z and its build
    // generation. The generation is read from the tile, so the test does not depend on its value.
    m_apTiles[3]->GetClassLabel(label);
    EXPECT_EQ(std::string(label.CStr()), "Cave Tile 1.1  v" + std::to_string(m_apTiles[3]->m_oTile.m_iBuildGeneration));
    qCOBox3 box;
    m_apTiles[3]->GetDebugBox(box);
    // Tile (1, 1) begins one tile width of 8 from the mesh's corner in X and Z. In height it spans
    // the full bounds of the mesh, -2 to 4.
    EXPECT_EQ(box.m_b3Box.m_v3Min, qCVec3(8.0f, -2.0f, 8.0f));
    EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(16.0f, 4.0f, 16.0f));
    // All three start as true, so the test passes only if the call clears each one itself.
    bool axes[3] = {true, true, true};
    m_apTiles[0]->GetMoveAxes(axes);
    EXPECT_FALSE(axes[0] || axes[1] || axes[2]) << "a built tile stays put";

    // Only the tiles leave; the mesh object stays in the scene. Its count must fall to zero and
    // the tiles must forget their owner, or the mesh would go on using data of a level that is
    // gone.
    RemoveTileLevel();
    EXPECT_EQ(Mesh().m_iTilesInDetourCount, 0);
    EXPECT_FALSE(HasPolyAt(8.0f, 4.0f));
    for (qCBasicDetourMeshTileGo* tile : m_apTiles)
    {
        EXPECT_FALSE(m_pContext->m_oWorld.OwnsTile(tile->m_oTile));
        EXPECT_EQ(tile->m_oTile.m_pOwner, nullptr);
        EXPECT_TRUE(tile->GetName().IsEmpty());
    }
    // The request lets go of the mesh while the mesh object is still in the scene.
    request.Detach();
}

TEST_F(DetourByTilesGo, ATileWhoseMeshIsMissingWarnsOnceAndJoinsWhenItEntersAgain)
{
    CLogCapture log;
    // The tile level enters first here, so the path "scene:Cave" leads to nothing and the tiles
    // stay without an owner.
    AddTileLevel();
    const auto& lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const CLogCapture::SLine& line) {
        return line.m_eLevel == qSLogLevel::Warn &&
               line.m_sText == "qCBasicDetourMeshTileGo::OnSceneChanged MESH Not found 'Cave'";
    })) << log.Text();
    EXPECT_EQ(m_apTiles[0]->m_oTile.m_pOwner, nullptr);
    RemoveTileLevel();
    // Leaving the scene cleared the tile names, so they are set again before the second entry. The
    // mesh object needs no new name, as its level has not been in the scene yet.
    for (i32 i = 0; i < 4; ++i)
        m_apTiles[i]->SetName(qCTString<qChar>(Name(i).c_str()));
    // The mesh goes in before the tiles this time: they look for it as they enter.
    AddMeshLevel();
    AddTileLevel();
    EXPECT_EQ(Mesh().m_iTilesInDetourCount, 4);
}

// Every box the mesh object hands the renderer.
class CBoxRecorder : public qCImRenderer
{
public:
    // Copies the box, so the test can inspect it after the draw call has returned.
    void DrawBoxRecord(const qSImBox& box, const qSImDrawParams&) override { m_vRecords.push_back(box); }
    void DrawBoxMinMax(const qCVec3&, const qCVec3&, const qCMatrix4&, const qSImDrawParams&) override
    {
        // Boxes drawn in this other form are only counted. The test expects zero of them, which
        // proves that the mesh object uses the record form.
        ++m_iMinMax;
    }
    std::vector<qSImBox> m_vRecords;
    i32 m_iMinMax = 0;
};

TEST_F(DetourByTilesGo, TheMeshObjectDrawsItsMovedBoxAsABoxRecordWhileTheEnvironmentFlagIsOn)
{
    // This manager has to exist before the second scene creates its context, because creating a
    // context registers the debug flags. The fixture's own context was created before this manager
    // and could not have registered them here.
    qCDebugDrawFlagsMgr flags;
    qCGameScene scene;
    scene.CreateContext<qCDetourSceneContext>();
    CBoxRecorder off;
    m_pMeshGo->DebugDraw(&off, qSGoDebugDrawParams());
    EXPECT_TRUE(off.m_vRecords.empty());
    EXPECT_EQ(off.m_iMinMax, 0);

    flags.SetFlagActive(0x015FA33Cu, true);
    // The drawn box is the local bounds shifted by this position: (0, -2, 0) to (16, 4, 16) plus
    // (1, 2, 3) gives (1, 0, 3) to (17, 6, 19).
    Mesh().m_v3Position = qCVec3(1.0f, 2.0f, 3.0f);
    CBoxRecorder on;
    m_pMeshGo->DebugDraw(&on, qSGoDebugDrawParams());
    ASSERT_EQ(on.m_vRecords.size(), 1u);
    EXPECT_EQ(on.m_vRecords[0].m_v3Min, qCVec3(1.0f, 0.0f, 3.0f));
    EXPECT_EQ(on.m_vRecords[0].m_v3Max, qCVec3(17.0f, 6.0f, 19.0f));
    EXPECT_EQ(on.m_vRecords[0].m_fSize, 0.25f);
    EXPECT_EQ(on.m_vRecords[0].m_uFlag, 0u);
    EXPECT_EQ(on.m_iMinMax, 0);
    flags.SetFlagActive(0x015FA33Cu, false);
}

TEST_F(DetourByTilesGo, ATakenCellKeepsItsFirstTileAndDetourRefusesTheSecond)
{
    // The twin copies tile 0 together with its cell (0, 0). It is added to the level after the
    // four tiles and so asks for the cell when tile 0 already holds it.
    auto* twin = new qCBasicDetourMeshTileGo();
    twin->SetName("Twin"_qs);
    twin->m_oTile = m_apTiles[0]->m_oTile;
    twin->m_oMeshGo.SetPath("scene:Cave"_qs);
    m_oTileLevel.AddGameObject(twin);
    CLogCapture log;
    AddMeshLevel();
    AddTileLevel();
    EXPECT_TRUE(log.Contains("Detour tile 'Twin': cell (0, 0) of mesh object 'Cave' is taken", qSLogLevel::Warn))
        << log.Text();
    // Five tiles entered but four are in Detour. The loser must be neither added nor owned, or its
    // removal later could take out the tile that holds the cell.
    EXPECT_EQ(Mesh().m_iTilesInDetourCount, 4);
    EXPECT_TRUE(m_apTiles[0]->m_oTile.m_bAddedToDetour);
    EXPECT_FALSE(twin->m_oTile.m_bAddedToDetour);
    EXPECT_FALSE(m_pContext->m_oWorld.OwnsTile(twin->m_oTile));
}

// A damaged tile in a level file is refused once, naming the tile and mesh objects and their level
// files as well as the cell.
TEST_F(DetourByTilesGo, ADamagedTileIsRefusedNamingItsObjectAndLevelFile)
{
    // Makes a level inside the scene's own level set and gives it a file reference. The error
    // message gets its level paths from there, such as 'levels/Caves.lvl'; the fixture's plain
    // levels have no such record.
    auto level = [this](const char* shortId, const char* file) {
        qCLevelRecord* record = m_oScene.GetLevelSet().CreateEmptyLevel();
        record->m_oIdentifier.UiSetShortId(qCTString<qChar>(shortId));
        record->m_oIdentifier.m_oIdentifier.m_oRef = qCResourceRef("levels"_qs, qCTStringRef<qChar>(file));
        return record;
    };
    // A second object named "Cave" causes no clash, since the fixture's mesh level is never added
    // to the scene in this test.
    auto* meshGo = new qCBasicDetourNavMeshByTilesGo();
    meshGo->SetName("Cave"_qs);
    Configure(meshGo->GetMesh());
    ASSERT_TRUE(meshGo->GetMesh().InitGrid());
    qCLevelRecord* caves = level("Caves", "Caves.lvl");
    caves->m_oLevel.AddGameObject(meshGo);
    auto* tile = new qCBasicDetourMeshTileGo();
    tile->SetName("Tile1"_qs);
    // This tile belongs to cell (1, 0), which the message must name. The zeros written below wipe
    // out the magic number at the start of Detour's tile header, the mark by which tile data is
    // recognised.
    tile->m_oTile = m_apTiles[1]->m_oTile;
    tile->m_oMeshGo.SetPath("scene:Cave"_qs);
    // 256 zero bytes over the tile's header.
    std::fill_n(tile->m_oTile.GetData(), std::min(256, tile->m_oTile.GetDataSize()), u8(0));
    qCLevelRecord* tiles = level("CaveTiles", "CaveTiles.lvl");
    CLogCapture log;
    tiles->m_oLevel.AddGameObject(tile);
    // Notified twice on purpose: the first pass refuses the tile, and the second must not try it
    // again and repeat the error. The count below depends on this.
    m_oScene.NotifySceneChanged();
    m_oScene.NotifySceneChanged();
    EXPECT_TRUE(log.Contains("Tile mesh 'Cave' in level 'levels/Caves.lvl': tile (1, 0) from 'Tile1' in level "
                             "'levels/CaveTiles.lvl' refused: the data is not Detour tile data",
                             qSLogLevel::Error))
        << log.Text();
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const auto& l) { return l.m_sText.find("refused") != std::string::npos; }),
              1)
        << log.Text();
    EXPECT_FALSE(tile->m_oTile.m_bAddedToDetour);
}

// Follows a rebuild through the context's step. The first step starts the context and builds on
// the calling thread, a later one applies the result, and a stop throws away whatever has not been
// applied.
TEST_F(DetourByTilesGo, TheEnvironmentStepBuildsOnTheMainThreadFirstAndTheStopDropsARunningRebuild)
{
    AddMeshLevel();
    AddTileLevel();
    qCDetourWorld& world = m_pContext->m_oWorld;
    // With the wall on, the rebuilt tiles have no polygon at (8, 4), so HasPolyAt tells whether
    // the new data is in use.
    m_oBuilder.m_bWall = true;
    // The box covers x from 7.5 to 8.5 and z from 0 to 12. It crosses the seam at 8 in both
    // directions and therefore touches all four tiles.
    ASSERT_EQ(world.QueueRebuildInBox(qCBox3(7.5f, 0.0f, 0.0f, 8.5f, 3.0f, 12.0f)), 4u);
    EXPECT_FALSE(m_pContext->IsStarted());
    Frame();
    EXPECT_TRUE(m_pContext->IsStarted());
    EXPECT_TRUE(world.HasRebuild()) << "built at once, applied by the next step";
    Frame();
    EXPECT_FALSE(world.HasRebuild());
    EXPECT_FALSE(HasPolyAt(8.0f, 4.0f));

    // Threaded now; the scene stop waits for the jobs and drops the results.
    m_oBuilder.m_bWall = false;
    // The wall is gone from the builder but still present in the mesh. Applying this rebuild would
    // bring the polygon at (8, 4) back, so its absence after the stop shows that the result was
    // dropped.
    world.QueueRebuildInBox(qCBox3(7.5f, 0.0f, 0.0f, 8.5f, 3.0f, 12.0f));
    Frame();
    ASSERT_TRUE(world.HasRebuild());
    m_pContext->OnSceneStop();
    EXPECT_FALSE(world.HasRebuild());
    EXPECT_FALSE(m_pContext->IsStarted());
    EXPECT_FALSE(HasPolyAt(8.0f, 4.0f)) << "the dropped rebuild changed nothing";
}

TEST_F(DetourByTilesGo, TheContextRegistersItsTwoDebugFlagsOnceAndChecksTheMarks)
{
    qCDebugDrawFlagsMgr flags;
    qCGameScene first;
    first.CreateContext<qCDetourSceneContext>();
    EXPECT_TRUE(flags.IsFlagRegistered(0x015FA33Cu));
    EXPECT_TRUE(flags.IsFlagRegistered(0x10441E57u));
    qCTString<qChar> label;
    flags.GetFlagLabel(0x015FA33Cu, label);
    EXPECT_EQ(std::string(label.CStr()), "Path finding environment");
    flags.GetFlagLabel(0x10441E57u, label);
    EXPECT_EQ(std::string(label.CStr()), "Path finders");
    // Switched on between the two scenes: if the second context registered the flag anew, it would
    // fall back to inactive and the check below would fail.
    flags.SetFlagActive(0x10441E57u, true);
    qCGameScene other;
    other.CreateContext<qCDetourSceneContext>();
    EXPECT_TRUE(flags.IsFlagActive(0x10441E57u)) << "a second scene changes nothing";
    flags.SetFlagActive(0x10441E57u, false);

    qSDetourAreaMark a, b;
    // Both marks get the same mask and the same box. The scene check reports such a pair as one
    // entry, not one for each mark.
    a.m_oMask = b.m_oMask = qCDetourFlagSet{0x01};
    a.m_oBox = b.m_oBox = qCBox3(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    m_pContext->m_oWorld.AddAreaMark(a);
    m_pContext->m_oWorld.AddAreaMark(b);
    qCCheckReport report;
    m_oScene.Check(0, report);
    EXPECT_EQ(report.GetEntryCount(), 1u);
}

TEST_F(DetourByTilesGo, TheSavedStateKeepsTheMeshInactive)
{
    AddMeshLevel();
    EXPECT_TRUE(Mesh().m_bActive) << "active at start";
    Mesh().m_bActive = false;
    EXPECT_EQ(m_pMeshGo->GetSaveStateClass(), qCKbNavMeshGoState::GetStaticMetaClass());
    qCKbNavMeshGoState state;
    m_pMeshGo->SaveState(&state);
    EXPECT_FALSE(state.m_bIsEnabled);
    // Set back to active before loading, so that only the loaded state can make the mesh inactive
    // again.
    Mesh().m_bActive = true;
    m_pMeshGo->LoadState(&state);
    EXPECT_FALSE(Mesh().m_bActive);
    // The point lies inside the mesh's bounds, so the mesh is passed over solely because it is
    // inactive.
    EXPECT_EQ(m_pContext->m_oWorld.FindActiveNavMesh(qCVec3(4.0f, 0.0f, 4.0f), qCVec3(1.0f, 1.0f, 1.0f)), nullptr);
}
} // namespace DetourNavMeshByTilesGoTest

namespace DetourNavMeshByTilesGoTest
{
TEST_F(DetourByTilesGo, BothObjectsRoundTripWithTheirMeshAndTile)
{
    m_pMeshGo->m_v3Origin = qCVec3(1.0f, 2.0f, 3.0f);
    qCBasicDetourNavMeshByTilesGo meshRead;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(*m_pMeshGo), meshRead));
    EXPECT_EQ(meshRead.m_v3Origin, qCVec3(1.0f, 2.0f, 3.0f));
    // 16 units at 8 per tile give two columns. The grid size is read back with the object, without
    // another InitGrid call.
    EXPECT_EQ(meshRead.GetMesh().m_iTilesX, 2);
    qCBasicDetourMeshTileGo tileRead;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(*m_apTiles[3]), tileRead));
    EXPECT_EQ(tileRead.m_oTile.GetDataSize(), m_apTiles[3]->m_oTile.GetDataSize());
    EXPECT_EQ(tileRead.m_oTile.m_iTileX, 1);
    // The link to the mesh object is stored as a path, so it survives although neither object is
    // in a scene.
    EXPECT_TRUE(tileRead.m_oMeshGo.GetPath() == m_apTiles[3]->m_oMeshGo.GetPath());
}
} // namespace DetourNavMeshByTilesGoTest

namespace DetourNavMeshByTilesGoTest
{
TEST_F(DetourByTilesGo, ALevelCutShortAfterTheMeshObjectFreesItsMeshOnce)
{
    qCGameLevel level;
    auto* meshGo = new qCBasicDetourNavMeshByTilesGo();
    meshGo->SetName("Cut"_qs);
    level.AddGameObject(meshGo);
    auto* tile = new qCBasicDetourMeshTileGo();
    tile->m_oTile = m_apTiles[0]->m_oTile;
    level.AddGameObject(tile);
    // The level is saved without ever entering a scene, so the bytes hold the two objects just as
    // they were set up.
    const std::vector<u8> bytes = SaveBinaryBytes(level);
    // Cut inside what follows the mesh object: the load fails after the mesh object took its
    // mesh, and takes back everything it made.
    CLogCapture log;
    // Tries about ten lengths, from half of the data upwards in steps of a twentieth: with 1000
    // bytes these are 500, 550 and so on up to 950.
    for (size_t keep = bytes.size() / 2; keep < bytes.size(); keep += bytes.size() / 20)
    {
        // A new level for each length, destroyed at the end of the pass. If the failed load and
        // the object both freed the mesh, it would happen within this scope.
        qCGameLevel read;
        EXPECT_FALSE(LoadBinaryBytes(std::vector<u8>(bytes.begin(), bytes.begin() + keep), read)) << keep;
    }
}
} // namespace DetourNavMeshByTilesGoTest
