// Area-mark objects: their scripts apply, invert and toggle the flags by the value/mask rule, each
// finished rebuild applies the current inversion again, the inverted state is saved and restored,
// the marks feed tile builds, priorities re-sort, moves queue rebuilds only when asked, every
// stored minor reads back, and a scene without a Detour context gives a mark no world.
#include "navigation/navmesh/DetourAreaMarkGo.h"

#include "OlderMinor.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/GoDebugDrawParams.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/NavFloorTestSupport.h"
#include "render/DebugDrawFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace DetourAreaMarkGoTest
{
// The floor builder that also hands the world's marks to each tile build.
struct CMarkedFloor : CNavFloorBuilder
{
    // While this is null the floor is built without marks.
    const qCDetourWorld* m_pWorld = nullptr;
    void BuildTriangles(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) override
    {
        // The floor's own triangles go in first, then the marks that are in the world at the time
        // of the build. A mark that has not entered the scene yet leaves the tiles untouched.
        CNavFloorBuilder::BuildTriangles(request, input);
        if (m_pWorld)
            for (const qSDetourAreaMark* mark : m_pWorld->GetAreaMarks())
                input.AddAreaMark(*mark);
    }
};

// A game scene with the Detour context and a built 16 m mesh of 2 x 2 tiles; a level holding one
// area mark over (4, 4).
class AreaMarkGo : public testing::Test
{
protected:
    // Reflection is started once for the suite, before a test's members are used.
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    void SetUp() override
    {
        m_pContext = m_oScene.CreateContext<qCDetourSceneContext>();
        // The builder needs the context's world, so the context is created first. The mesh is
        // built while the world holds no marks, which leaves the floor with its full flags.
        m_oBuilder.m_pWorld = &m_pContext->m_oWorld;
        ASSERT_TRUE(BuildFloorMesh(m_oMesh, m_aTiles, m_oBuilder));
        m_pContext->m_oWorld.AddNavMesh(m_oMesh);
        // Later rebuilds of queued tiles then use the same builder, marks included.
        m_pContext->SetTileTriangleBuilder(&m_oBuilder);

        m_pMark = new qCBasicDetourAreaMarkGo();
        m_pMark->SetName("Door"_qs);
        m_pMark->SetPosition(qCVec3(4.0f, 0.0f, 4.0f));
        // Without growing, the box keeps its own size and covers 3 to 5 in x and z around (4, 4).
        m_pMark->m_oMark.m_oMark.m_bGrowByAgentRadius = false;
        // The mark is smaller than the floor's polygons.
        m_pMark->m_oMark.m_bFullyInside = false;
        // The level gets the mark as a raw pointer; the fixture itself does not delete it.
        m_oLevel.AddGameObject(m_pMark);
    }
    void TearDown() override
    {
        // The level leaves first, so the mark is out of the world before the mesh is removed. A
        // test that has already removed the level clears m_bIn to avoid a second removal.
        if (m_bIn)
            m_oScene.RemoveLevel(&m_oLevel);
        m_pContext->m_oWorld.RemoveNavMesh(m_oMesh);
    }
    void Enter()
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bIn = true;
    }
    // A polygon without flags is out of the world's queries: 0 then.
    u8 AreaAt(f32 x, f32 z) const
    {
        u8 area = 0;
        u32 ref = 0;
        // A result of 0 can thus mean that no polygon was found as well as that it has no flags,
        // so tests that expect 0 also look at (12, 12).
        return m_pContext->m_oWorld.GetAreaAt(qCVec3(x, 0.0f, z), qCVec3(0.1f, 2.0f, 0.1f), area, ref) ? area : 0;
    }
    void SetFlags(u8 value, u8 mask)
    {
        // This writes only the mark's own data. The polygons change when a script, the game start
        // or a rebuild applies it.
        m_pMark->m_oMark.m_oMark.m_oValue.Set(value);
        m_pMark->m_oMark.m_oMark.m_oMask.Set(mask);
    }
    void RebuildAll()
    {
        // The box covers the mesh, so its tiles are queued, built and taken over in one go.
        // Finishing is also what calls the rebuild listeners, through which a mark applies its
        // flags again.
        m_pContext->m_oWorld.QueueRebuildInBox(m_oMesh.m_oLocalBounds);
        m_pContext->m_oWorld.StartRebuild(false);
        m_pContext->m_oWorld.FinishRebuild();
    }

    CMarkedFloor m_oBuilder;
    qCGameScene m_oScene;
    qCDetourSceneContext* m_pContext = nullptr;
    qCDetourNavMeshByTiles m_oMesh;
    qCDetourMeshTile m_aTiles[4];
    qCGameLevel m_oLevel;
    qCBasicDetourAreaMarkGo* m_pMark = nullptr;
    bool m_bIn = false;
};

TEST_F(AreaMarkGo, ClassesAndScriptsAreReflected)
{
    struct Row
    {
        const qIMetaClass* meta;
        const char* name;
        u32 id;
        u16 minor;
    };
    const Row rows[] = {
        {qCDetourAreaMarkGoCpt::GetStaticMetaClass(), "qCDetourAreaMarkGoCpt", 0x00000ED8u, 9},
        {qCBasicDetourAreaMarkGo::GetStaticMetaClass(), "qCBasicDetourAreaMarkGo", 0x00000E74u, 3},
        {qCBasicDetourAreaMarkGoState::GetStaticMetaClass(), "qCBasicDetourAreaMarkGoState", 0x0D0E73F0u, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The name, id and version are read through the concrete metaclass, so the interface
        // pointer is cast down.
        const auto* meta = static_cast<const qCMetaClass*>(row.meta);
        ASSERT_NE(meta, nullptr);
        EXPECT_TRUE(meta->GetName() == qCTStringRef<qChar>(row.name));
        EXPECT_EQ(meta->GetTypeId(), row.id);
        EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1);
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, row.minor);
    }
    const auto* go = static_cast<const qCMetaClass*>(qCBasicDetourAreaMarkGo::GetStaticMetaClass());
    for (u32 id : {0x0D0D8070u, 0x0D0D8071u, 0x0D0D8072u})
        EXPECT_NE(go->FindMethodById(id, false), nullptr) << id;
    EXPECT_EQ(m_pMark->GetSaveStateClass(), qCBasicDetourAreaMarkGoState::GetStaticMetaClass());
    EXPECT_TRUE(m_pMark->m_oMark.IsTrackingTransform());
    // The legacy switches start as true; the stored-minor test relies on this to see which of them
    // were read.
    for (bool legacy : m_pMark->m_oMark.m_abLegacy)
        EXPECT_TRUE(legacy);
}

TEST_F(AreaMarkGo, ScriptsApplyInvertAndToggleByValueAndMask)
{
    struct Row
    {
        u8 value, mask;
        const char* script;
        u8 expected;
    };
    // The floor is built with every flag (0x3F).
    const Row rows[] = {
        {0x00, 0x3F, "apply", 0x3F},       // inert: full mask without 0x40
        {0x40, 0x3F, "apply", 0x00},       // 0x40 makes the full mask count
        {0x41, 0x3F, "apply", 0x01},
        {0x01, 0x03, "apply", 0x3D},       // (1 AND 3) OR (3F AND NOT 3)
        {0x01, 0x03, "invert", 0x3E},      // NOT 1 AND 3F = 3E, under mask 3
        {0x40, 0x3F, "invert", 0x3F},      // the inverted value loses 0x40: inert
        {0x01, 0x03, "toggle", 0x3E},      // from plain: inverted
        {0x01, 0x03, "toggle twice", 0x3D} // back to plain
    };
    Enter();
    // The rows share one entered mark and one running game, so each must first undo what the row
    // before it left behind.
    m_oScene.StartGame();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.script + std::string(" ") + std::to_string(row.value) + "/" + std::to_string(row.mask));
        // Fresh polygons with every flag (a polygon without flags is out of the world's queries).
        SetFlags(0x7F, 0x3F);
        RebuildAll();
        // Applying plainly also clears an inversion kept from the row before; "toggle" could not
        // start from plain without it.
        m_pMark->Sc_ApplyFlags();
        SetFlags(row.value, row.mask);
        const std::string script = row.script;
        if (script == "apply")
            m_pMark->Sc_ApplyFlags();
        else if (script == "invert")
            m_pMark->Sc_ApplyInvertedFlags();
        else
        {
            m_pMark->Sc_ToggleFlags();
            if (script == "toggle twice")
                m_pMark->Sc_ToggleFlags();
        }
        EXPECT_EQ(AreaAt(4.0f, 4.0f), row.expected);
        EXPECT_EQ(AreaAt(12.0f, 12.0f), 0x3F); // outside the box: still found
        // The object and its component each keep the inversion, and the two must agree after each
        // script.
        EXPECT_EQ(m_pMark->m_bInverted, m_pMark->m_oMark.m_bInverted);
    }
    m_oScene.StopGame();
}

TEST_F(AreaMarkGo, EnteringAppliesNothingGameStartAndRebuildsApplyTheCurrentInversion)
{
    SetFlags(0x01, 0x03);
    m_pMark->SetNote("Gates"_qs);
    Enter();
    // The mark is linked into the world on entering, but the polygons still have the flags they
    // were built with.
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3F);
    EXPECT_EQ(m_pContext->m_oWorld.GetAreaMarks().GetCount(), 1u);
    // The mark's name is put together from the note, a slash, the object's name and a suffix.
    EXPECT_EQ(std::string(m_pMark->m_oMark.m_oMark.m_sName.CStr()), "Gates/Door [GO]");
    // The owner is held as a qIBase pointer, so the mark is converted to the same type for the
    // comparison.
    EXPECT_EQ(m_pMark->m_oMark.m_oMark.m_pOwner, static_cast<qIBase*>(m_pMark));
    m_oScene.StartGame();
    // Game start applies the plain value: (0x01 AND 0x03) OR (0x3F AND NOT 0x03) = 0x3D.
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3D);
    m_pMark->Sc_ApplyInvertedFlags();
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3E);
    // The build marks with the plain value; the finished rebuild applies the inversion again.
    RebuildAll();
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3E);
    EXPECT_TRUE(m_pMark->m_bInverted);
    m_oScene.StopGame();
    m_oScene.RemoveLevel(&m_oLevel);
    // TearDown must not remove the level again.
    m_bIn = false;
    EXPECT_TRUE(m_pContext->m_oWorld.GetAreaMarks().IsEmpty());
    // The listener has to go together with the mark, or a later rebuild would call into an object
    // that has left the scene.
    EXPECT_TRUE(m_pContext->m_oWorld.m_vRebuildFinishedListeners.IsEmpty());
    EXPECT_TRUE(m_pMark->m_oMark.m_oMark.m_sName.IsEmpty());
    // The polygons keep what was written.
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3E);
}

TEST_F(AreaMarkGo, MarksFeedTileBuilds)
{
    SetFlags(0x40, 0x3F);
    Enter();
    // The game is not started, so this rebuild is the only step that can change the flags. The
    // same value and mask without 0x40 would be inert for a script, but a build does not make that
    // exception.
    RebuildAll();
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x00) << "a full-mask mark still marks in the build";
    // The floor elsewhere is still found, so the 0 above comes from the mark and not from a
    // missing mesh.
    EXPECT_EQ(AreaAt(12.0f, 12.0f), 0x3F);
}

TEST_F(AreaMarkGo, TheInvertedStateIsSavedAndRestored)
{
    SetFlags(0x01, 0x03);
    Enter();
    m_oScene.StartGame();
    m_pMark->Sc_ApplyInvertedFlags();
    qCBasicDetourAreaMarkGoState state;
    m_pMark->SaveState(&state);
    EXPECT_TRUE(state.m_bInverted);
    // Going back to plain first makes the next check depend on LoadState alone.
    m_pMark->Sc_ApplyFlags();
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3D);
    m_pMark->LoadState(&state);
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3E) << "applied at once";
    m_oScene.StopGame();
    // The flags are set to plain while the game is stopped. The 0x3E after the restart therefore
    // comes from the restored state, which is remembered beyond its first use.
    m_pMark->Sc_ApplyFlags();
    m_oScene.StartGame();
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3E) << "and again at game start";
    m_oScene.StopGame();
    // Leaving and entering the scene forgets the restore.
    m_oScene.RemoveLevel(&m_oLevel);
    // The level is in the scene again, so m_bIn stays true and TearDown still removes it.
    m_oScene.AddLevel(&m_oLevel, true);
    m_oScene.StartGame();
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3D);
    m_oScene.StopGame();

    // The flag is set to the opposite of its default, so losing it in the round trip would show.
    ExpectByteIdenticalRoundTrips<qCBasicDetourAreaMarkGoState>([](qCBasicDetourAreaMarkGoState& s) { s.m_bInverted = true; });
}

TEST_F(AreaMarkGo, PrioritiesResortAndOnlyTransformChangesQueueRebuilds)
{
    auto* second = new qCBasicDetourAreaMarkGo();
    second->SetName("Second"_qs);
    second->m_oMark.m_oMark.m_iPriority = 5;
    m_oLevel.AddGameObject(second);
    // Only a mark with this flag queues tiles for a rebuild.
    m_pMark->m_oMark.m_bRebuildNavMesh = true;
    Enter();
    const qCTNodeList<qSDetourAreaMark>& marks = m_pContext->m_oWorld.GetAreaMarks();
    EXPECT_EQ(marks.GetFirst(), &m_pMark->m_oMark.m_oMark);
    m_pMark->m_oMark.SetPriority(9);
    // The list runs from low to high priority: with 9 the first mark moves behind the second one's
    // 5. The count of 2 shows that it was moved and not linked twice.
    EXPECT_EQ(marks.GetFirst(), &second->m_oMark.m_oMark);
    EXPECT_EQ(marks.GetCount(), 2u);
    EXPECT_FALSE(m_pContext->m_oWorld.GetQueuedTiles().IsEmpty()) << "a re-sorted rebuilding mark queues its tiles";
    // This empties the queue, so the checks below see only what the moves add.
    m_pContext->m_oWorld.StartRebuild(false);
    m_pContext->m_oWorld.FinishRebuild();

    // This way of moving does not notify the mark, so its box stays behind and no tile is queued.
    m_pMark->MoveBy(qCVec3(8.0f, 0.0f, 0.0f), false);
    EXPECT_TRUE(m_pContext->m_oWorld.GetQueuedTiles().IsEmpty());
    EXPECT_EQ(m_pMark->m_oMark.m_oMark.m_oBox.GetCenter(), qCVec3(4.0f, 0.0f, 4.0f)) << "still the authored place";
    m_pMark->SetPositionAndNotify(qCVec3(12.0f, 0.0f, 12.0f));
    EXPECT_EQ(m_pMark->m_oMark.m_oMark.m_oBox.GetCenter(), qCVec3(12.0f, 0.0f, 12.0f));
    // The old box reaches from 3 to 5 and the new one from 11 to 13. One box around both runs from
    // 3 to 13 and crosses the tile border at 8 in x and z, which gives 4 tiles, where the two
    // places alone lie in 2.
    EXPECT_EQ(m_pContext->m_oWorld.GetQueuedTiles().GetCount(), 4u) << "old and new place, every tile between";
}

TEST_F(AreaMarkGo, SwitchingOrientationQueuesARebuildOnlyWhenTheSceneAsks)
{
    // A turn of 45 degrees about y: the sine and cosine of 22.5 degrees.
    m_pMark->SetRotation(qCQuaternion(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    m_pMark->m_oMark.m_bRebuildNavMesh = true;
    Enter();
    qCDetourWorld& world = m_pContext->m_oWorld;
    auto flush = [&] {
        world.StartRebuild(false);
        world.FinishRebuild();
    };
    // Entering may already have queued tiles, so the queue is emptied before the switch is tested.
    flush();
    m_pMark->m_oMark.SetOriented(true);
    EXPECT_TRUE(world.GetQueuedTiles().IsEmpty()) << "the scene's switch is off by default";
    // The transform is updated even though no rebuild is queued.
    EXPECT_EQ(m_pMark->m_oMark.m_m4Transform.GetTranslation(), qCVec3(4.0f, 0.0f, 4.0f));

    m_oScene.m_bRebuildOnMarkOrientation = true;
    m_pMark->m_oMark.SetOriented(false);
    EXPECT_FALSE(world.GetQueuedTiles().IsEmpty());
    // Emptied again, as the tiles queued just above would hide the result of the next check.
    flush();
    m_oScene.StartGame();
    m_pMark->m_oMark.SetOriented(true);
    EXPECT_TRUE(world.GetQueuedTiles().IsEmpty()) << "not while the game runs";
    m_oScene.StopGame();
}

TEST_F(AreaMarkGo, OrientedMarksFollowTheRotation)
{
    m_pMark->m_bUseRotation = true;
    m_pMark->SetRotation(qCQuaternion(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    SetFlags(0x02, 0x02);
    // With value 0 under mask 0x02 the mark clears that one bit: 0x3F becomes 0x3D.
    m_pMark->m_oMark.m_oMark.m_oValue.Set(0x00);
    bool rotate[3] = {false, false, false};
    m_pMark->GetRotateAxes(rotate);
    // The wish to use the rotation takes effect on entering; until then the mark reports no axis
    // to rotate about.
    EXPECT_FALSE(rotate[0] || rotate[1] || rotate[2]) << "axis-aligned out of a scene";
    Enter();
    EXPECT_TRUE(m_pMark->m_oMark.IsOriented());
    m_pMark->GetRotateAxes(rotate);
    EXPECT_TRUE(rotate[0] && rotate[1] && rotate[2]) << "the game-object default while oriented";
    EXPECT_EQ(m_pMark->m_oMark.m_m4Transform.GetTranslation(), qCVec3(4.0f, 0.0f, 4.0f));
    // An oriented mark keeps its box in local space, centred on the origin, while the place is in
    // the transform. An axis-aligned one has the place in the box itself.
    EXPECT_EQ(m_pMark->m_oMark.m_oMark.m_oBox.GetCenter(), qCVec3(0.0f, 0.0f, 0.0f));
    m_oScene.StartGame();
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3D);
    m_oScene.StopGame();
    m_oScene.RemoveLevel(&m_oLevel);
    m_bIn = false;
    // Leaving the scene drops the orientation, so entering again sets it up anew.
    EXPECT_FALSE(m_pMark->m_oMark.IsOriented());
}

// Every box a drawing hands the renderer, with the parameters it came with.
class CBoxRecorder : public qCImRenderer
{
public:
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4&, const qSImDrawParams& params) override
    {
        // Boxes and parameters are stored side by side, so the same index in both lists belongs to
        // one draw call. The matrix is not recorded.
        m_vBoxes.push_back({min, max});
        m_vParams.push_back(params);
    }
    std::vector<std::pair<qCVec3, qCVec3>> m_vBoxes;
    std::vector<qSImDrawParams> m_vParams;
};

TEST_F(AreaMarkGo, TheMarkDrawsWithTheCallersParametersWhileTheEnvironmentFlagIsOn)
{
    qCDebugDrawFlagsMgr flags;
    // See-through adds a second pass, so two boxes are expected below.
    m_pMark->m_oMark.m_bSeeThrough = true;
    Enter();
    qSGoDebugDrawParams params;
    params.m_oDrawParams.m_oColor = qCColor(0.2f, 0.4f, 0.6f, 0.5f);
    params.m_oDrawParams.m_bWireframe = false;
    CBoxRecorder off;
    m_pMark->m_oMark.DebugDraw(&off, params);
    // The flag is not registered yet, and the mark must draw nothing.
    EXPECT_TRUE(off.m_vBoxes.empty());

    flags.RegisterFlag(0x015FA33Cu, "Path finding environment"_qs, ""_qs);
    flags.SetFlagActive(0x015FA33Cu, true);
    CBoxRecorder on;
    m_pMark->m_oMark.DebugDraw(&on, params);
    ASSERT_EQ(on.m_vBoxes.size(), 2u) << "the box, then its see-through pass";
    // A centre of (4, 0, 4) with a half size of 1 gives the corners (3, -1, 3) and (5, 1, 5).
    EXPECT_EQ(on.m_vBoxes[0].first, qCVec3(3.0f, -1.0f, 3.0f));
    EXPECT_EQ(on.m_vBoxes[0].second, qCVec3(5.0f, 1.0f, 5.0f));
    EXPECT_EQ(on.m_vParams[0].m_oColor.m_fA, 0.5f);
    EXPECT_FALSE(on.m_vParams[0].m_bWireframe);
    // The first pass keeps the caller's alpha of 0.5, while the see-through pass has its own 0.3.
    // Both keep the caller's solid drawing.
    EXPECT_EQ(on.m_vParams[1].m_oColor.m_fA, 0.3f);
    EXPECT_FALSE(on.m_vParams[1].m_bWireframe);
    flags.SetFlagActive(0x015FA33Cu, false);
}

TEST_F(AreaMarkGo, ASceneWithoutDetourContextGivesNoWorld)
{
    qCGameScene bare;
    qCGameLevel level;
    auto* mark = new qCBasicDetourAreaMarkGo();
    // Asking for rebuilds makes the calls below take the path that would need a world.
    mark->m_oMark.m_bRebuildNavMesh = true;
    level.AddGameObject(mark);
    bare.AddLevel(&level, true);
    EXPECT_EQ(mark->m_oMark.GetWorld(), nullptr);
    EXPECT_FALSE(mark->m_oMark.m_oMark.IsLinked());
    bare.StartGame();
    // Each of these calls would normally reach the world, and must do without one here.
    mark->Sc_ToggleFlags();
    mark->m_oMark.SetPriority(3);
    mark->SetPositionAndNotify(qCVec3(1.0f, 0.0f, 1.0f));
    u32 count = 7;
    // With no world there are no polygons to count, which is told by the result and not by a count
    // of 0.
    EXPECT_FALSE(mark->m_oMark.CountCoveredPolygons(count, true));
    bare.StopGame();
    // The level is destroyed before the scene, being declared after it, so it has to leave the
    // scene first.
    bare.RemoveLevel(&level);
}

TEST(AreaMarkGoStored, EveryMinorReadsBack)
{
    // This test needs no scene and runs without the fixture, so it starts the reflection itself.
    EnsureMetaStarted();
    // Every field set here differs from its default. A field that an older minor lacks then shows
    // up after loading as its default.
    const auto fill = [](qCBasicDetourAreaMarkGo& go) {
        qCDetourAreaMarkGoCpt& c = go.m_oMark;
        c.m_oMark.m_oValue.Set(0x05);
        c.m_oMark.m_iPriority = 4;
        c.m_oLocalBox = qCBox3(-2.0f, -1.0f, -3.0f, 2.0f, 1.0f, 3.0f);
        c.m_m4Transform.SetTranslation(qCVec3(1.0f, 2.0f, 3.0f));
        c.m_bRebuildNavMesh = true;
        c.m_bDrawBox = false;
        c.m_bFullyInside = false;
        c.m_bDrawGrownBox = true;
        for (bool& legacy : c.m_abLegacy)
            legacy = false;
        go.m_bUseRotation = true;
    };
    ExpectByteIdenticalRoundTrips<qCBasicDetourAreaMarkGo>(fill);
    for (u16 minor = 0; minor <= qCDetourAreaMarkGoCpt::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCBasicDetourAreaMarkGo written;
        fill(written);
        std::string text;
        {
            const COlderMinor<qCDetourAreaMarkGoCpt> older(minor);
            // Both classes are saved in an older form at once. The object itself is written as
            // minor 1 only together with the component's minor 1, and as 3 otherwise, which is why
            // the rotation switch is lost in that one round.
            const COlderMinor<qCBasicDetourAreaMarkGo> olderGo(minor == 1 ? 1 : 3);
            text = SaveAsText(written);
        }
        // A fresh object holds the defaults, so it shows which fields the record really supplied.
        qCBasicDetourAreaMarkGo r;
        ASSERT_TRUE(LoadFromText(r, text)) << text;
        const qCDetourAreaMarkGoCpt& c = r.m_oMark;
        EXPECT_EQ(c.m_oMark.m_iPriority, 4);
        // Minor 0 has no box of its own, so the default extent of 1 remains; from minor 1 the
        // stored 3 comes back.
        EXPECT_EQ(c.m_oLocalBox.m_v3Max[2], minor >= 1 ? 3.0f : 1.0f);
        EXPECT_EQ(c.m_m4Transform.GetTranslation()[1], minor >= 9 ? 2.0f : 0.0f);
        EXPECT_EQ(c.m_bRebuildNavMesh, minor >= 1);
        // The written value is false and the default true. Up to minor 3 the field is absent and
        // true is left; from minor 4 the false is read.
        EXPECT_EQ(c.m_bDrawBox, minor < 4);
        EXPECT_EQ(c.m_bFullyInside, minor < 5);
        EXPECT_EQ(c.m_bDrawGrownBox, minor >= 6);
        // The old switches were written as the legacy layouts held them (false) where read.
        EXPECT_EQ(c.m_abLegacy[0], !(minor >= 1 && minor <= 6));
        // The fourth switch joined the layout later than the first: it is read in minors 3 to 6,
        // the first in 1 to 6. Outside those ranges both keep their default of true.
        EXPECT_EQ(c.m_abLegacy[3], !(minor >= 3 && minor <= 6));
        EXPECT_EQ(r.m_bUseRotation, minor != 1);
    }
}
} // namespace DetourAreaMarkGoTest
