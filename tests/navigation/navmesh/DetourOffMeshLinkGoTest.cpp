// Off-mesh link objects and the entity off-mesh link component: links placed from their owner or
// picked points, registered with fitting meshes, built into tiles, opened and closed there,
// refused past 256 or outside the grid, dropped on deactivation or destruction, and their stored
// forms (a stored null link leaves a default one).
#include "navigation/navmesh/DetourOffMeshLinkGo.h"

#include "OlderMinor.h"
#include "entity/EntityLogicTestSupport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRecorderTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "navigation/navmesh/DetourMultiTileNavMeshGo.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourOffMeshLink.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/EntityCpntDetourOffmeshLink.h"
#include "navigation/navmesh/NavFloorTestSupport.h"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace DetourOffMeshLinkGoTest
{
// A context class derived from the Detour one: not the class the entity links look for.
class qCDerivedDetourContext : public qCDetourSceneContext
{
    Q_META_CLASS(qCDerivedDetourContext, 0x7E5C3312u)
};
Q_META_CLASS_REGISTER(qCDerivedDetourContext, qCDetourSceneContext, MetaClassOption_NoCopy, nullptr)

// The flags of every off-mesh connection built into the mesh's tiles, in tile order.
std::string ConnectionFlags(const qCDetourNavMeshByTiles& mesh)
{
    std::string out;
    const dtNavMesh* detour = mesh.m_pDetourMesh;
    // A mesh whose Detour mesh was never created yields an empty string, the same result as a mesh
    // with no connections.
    for (i32 t = 0; detour && t < detour->getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = detour->getTile(t);
        // Detour's tile array has a fixed number of slots, and a slot without a loaded tile has a
        // null header that must not be read.
        if (!tile || !tile->header)
            continue;
        for (i32 i = 0; i < tile->header->offMeshConCount; ++i)
        {
            u16 flags = 0;
            // A Detour polygon reference is the tile's base reference with the polygon's index in
            // its low bits, and the connection stores that index. A failed lookup leaves the flags
            // at 0.
            detour->getPolyFlags(detour->getPolyRefBase(tile) | dtPolyRef(tile->offMeshCons[i].poly), &flags);
            // Flags are separated by one space: connections with flags 5 and 0 give "5 0".
            out += (out.empty() ? "" : " ") + std::to_string(flags);
        }
    }
    return out;
}

// Registering a link only puts it in the mesh's list; its connection appears in the tiles once
// they are built again. The box covers the whole mesh, and the rebuild is finished before
// returning, so a test can read the tiles straight afterwards.
void Rebuild(qCDetourWorld& world, const qCDetourNavMeshByTiles& mesh)
{
    world.QueueRebuildInBox(mesh.m_oLocalBounds);
    world.StartRebuild(false);
    world.FinishRebuild();
}

// A scene with the Detour context; a level with the mesh object "Cave" (built in place) and a
// link object at (4, 0, 4) whose end object sits at (12, 0, 4).
class OffMeshLinkGo : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    void SetUp() override
    {
        m_pContext = m_oScene.CreateContext<qCDetourSceneContext>();
        m_pContext->SetTileTriangleBuilder(&m_oBuilder);
        m_pMeshGo = new qCBasicDetourNavMeshByTilesGo();
        // The names given here are the ones the link's "level:" paths look up, so a renamed object
        // must be changed in both places.
        m_pMeshGo->SetName("Cave"_qs);
        ASSERT_TRUE(BuildFloorMesh(m_pMeshGo->GetMesh(), m_aTiles, m_oBuilder));
        // This must be set before the level enters the scene in Enter().
        m_pMeshGo->GetMesh().m_bActiveAtStart = true;
        m_oLevel.AddGameObject(m_pMeshGo);
        m_pEnd = new qCPosRotGo();
        m_pEnd->SetName("Far"_qs);
        m_pEnd->SetPosition(qCVec3(12.0f, 0.2f, 4.0f));
        m_oLevel.AddGameObject(m_pEnd);
        m_pLinkGo = new qCBasicDetourOffMeshLinkGo();
        m_pLinkGo->SetName("Gap"_qs);
        // A little above the floor: Detour drops a link that starts below its surface.
        m_pLinkGo->SetPosition(qCVec3(4.0f, 0.2f, 4.0f));
        m_pLinkGo->m_oLink.m_oNavMeshGo.SetPath("level:Cave"_qs);
        m_pLinkGo->m_oLink.m_oEndGo.SetPath("level:Far"_qs);
        m_oLevel.AddGameObject(m_pLinkGo);
    }
    void TearDown() override
    {
        // Some tests never enter the level and one removes it itself, so the flag keeps the level
        // from being removed when it is not in the scene.
        if (m_bIn)
            m_oScene.RemoveLevel(&m_oLevel);
    }
    void Enter()
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bIn = true;
    }
    qCDetourNavMeshByTiles& Mesh() { return m_pMeshGo->GetMesh(); }
    qCDetourOffMeshLink& Link() { return m_pLinkGo->m_oLink.GetLink(); }

    // Members are destroyed in reverse order, so the builder and tiles, declared ahead of the
    // scene and the level, outlive both. The context is handed the builder's address and must not
    // be left with a dangling one.
    CNavFloorBuilder m_oBuilder;
    qCDetourMeshTile m_aTiles[4];
    qCGameScene m_oScene;
    qCDetourSceneContext* m_pContext = nullptr;
    qCGameLevel m_oLevel;
    qCBasicDetourNavMeshByTilesGo* m_pMeshGo = nullptr;
    qCPosRotGo* m_pEnd = nullptr;
    qCBasicDetourOffMeshLinkGo* m_pLinkGo = nullptr;
    bool m_bIn = false;
};

TEST_F(OffMeshLinkGo, ClassesAreReflectedWithTheirDefaults)
{
    const auto* go = static_cast<const qCMetaClass*>(qCBasicDetourOffMeshLinkGo::GetStaticMetaClass());
    EXPECT_EQ(go->GetTypeId(), 0x00000E75u);
    EXPECT_TRUE(go->GetLabel() == "Basic detour offMesh Link"_qs);
    for (u32 id : {0x0000AF29u, 0x0000AF28u})
        EXPECT_NE(go->FindMethodById(id, false), nullptr) << id;
    const auto* cpnt = static_cast<const qCMetaClass*>(qCDetourOffMeshLinkGoCpt::GetStaticMetaClass());
    EXPECT_EQ(cpnt->GetTypeId(), 0x00000F3Cu);
    EXPECT_EQ(cpnt->GetClassVersion().m_u16Minor, 3);
    qCBasicDetourOffMeshLinkGo fresh;
    EXPECT_TRUE(fresh.m_bOpenAtStart);
    // The component gives its link ends of its own: a bare link ends at z = 1, while this one ends
    // at (2, 0, 0).
    EXPECT_EQ(fresh.m_oLink.GetLink().GetEndWorldPosition(), qCVec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(fresh.GetComponentCount(), 1u);
    // All three start as true, so a call that wrote nothing would fail the check below.
    bool rotate[3] = {true, true, true};
    fresh.GetRotateAxes(rotate);
    EXPECT_FALSE(rotate[0] || rotate[1] || rotate[2]) << "none of the three edit flags";
}

TEST_F(OffMeshLinkGo, WithoutFollowingTheOwnerTheLinkIsPlacedButNeverRegistered)
{
    Enter();
    EXPECT_EQ(Link().GetStartWorldPosition(), qCVec3(4.0f, 0.2f, 4.0f));
    // When the link is first placed its end object has no target yet, so the end falls on the
    // owner's own position instead of on "Far" at x = 12.
    EXPECT_EQ(Link().GetEndWorldPosition(), qCVec3(4.0f, 0.2f, 4.0f)) << "the end object is resolved after";
    // Following is off by default, so a move notification does not register the link, and neither
    // closing nor opening it adds it to the mesh.
    m_pLinkGo->SetPositionAndNotify(qCVec3(5.0f, 0.2f, 4.0f));
    EXPECT_FALSE(Link().IsRegistered());
    m_pLinkGo->Sc_Close();
    m_pLinkGo->Sc_Open();
    EXPECT_TRUE(Mesh().GetOffMeshLinks().IsEmpty());
}

TEST_F(OffMeshLinkGo, AFollowingLinkRegistersOnEachMoveAndScriptsOpenAndCloseItsConnections)
{
    m_pLinkGo->m_oLink.m_bFollowOwner = true;
    // The flags are not zero, so an open connection reads "5" and can be told from a closed one,
    // which reads "0".
    Link().m_oFlags.Set(0x05);
    m_pLinkGo->m_bOpenAtStart = false;
    Enter();
    // Entering the scene does not register the link even when it follows its owner; the first move
    // notification does. By then the end object is resolved, so the end reads x = 12 and not the
    // owner's position.
    EXPECT_FALSE(Link().IsRegistered());
    m_pLinkGo->SetPositionAndNotify(qCVec3(4.0f, 0.2f, 5.0f));
    ASSERT_TRUE(Link().IsRegistered());
    const u32 first = Link().m_uId;
    EXPECT_EQ(Link().GetEndWorldPosition(), qCVec3(12.0f, 0.2f, 4.0f));
    // Moving back to z = 4 registers the link again. The old entry is replaced, not joined by a
    // second one, so the count stays at 1 while the id changes.
    m_pLinkGo->MoveBy(qCVec3(0.0f, 0.0f, -1.0f), false);
    EXPECT_NE(Link().m_uId, first) << "a new id at each registration";
    EXPECT_EQ(Mesh().GetOffMeshLinks().GetCount(), 1u);

    Rebuild(m_pContext->m_oWorld, Mesh());
    // The closed start has no effect yet: the rebuilt tile carries the link's flags, and StartGame
    // below is what sets them to 0.
    EXPECT_EQ(ConnectionFlags(Mesh()), "5");
    m_oScene.StartGame();
    EXPECT_EQ(ConnectionFlags(Mesh()), "0") << "closed at start";
    // Opening and closing change the flags of the connection already in the tile, so no rebuild is
    // needed between these checks.
    m_pLinkGo->Sc_Open();
    EXPECT_EQ(ConnectionFlags(Mesh()), "5");
    m_pLinkGo->Sc_Close();
    EXPECT_EQ(ConnectionFlags(Mesh()), "0");
    EXPECT_TRUE(Link().IsRegistered()) << "closing keeps the link";
    m_oScene.StopGame();
    // The level is removed here because the test looks at what leaving does: the resolved end
    // target is dropped. The link object outlives the removal and can still be read.
    m_oScene.RemoveLevel(&m_oLevel);
    // Without this, TearDown would remove the level a second time.
    m_bIn = false;
    EXPECT_EQ(m_pLinkGo->m_oLink.m_oEndGo.GetTarget(), nullptr);
}

TEST_F(OffMeshLinkGo, WithoutANavMeshObjectTheLinkGoesIntoTheMultiTileObjectsMeshAndDrawsAgainstIt)
{
    auto* multi = new qCBasicDetourMultiTileNavMeshGo();
    multi->SetName("Tiles"_qs);
    qCDetourNavMeshByTiles& tiled = multi->GetMesh();
    // A tile is 32 cells of 0.25 m, so 8 m wide, and the 16 m bounds hold the same 2 x 2 tiles
    // that ResizeGrid asks for below.
    tiled.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
    tiled.m_oConfig.SetProbeCellWidth(0.25f);
    tiled.m_oConfig.m_oRecast.tileSize = 32;
    // The radius and lift are chosen to show up in the drawing checks at the end, where they prove
    // which mesh the link was drawn against.
    tiled.m_oConfig.m_fWalkableRadius = 0.6f;
    tiled.m_fDebugLift = 0.4f;
    ASSERT_TRUE(tiled.InitGrid());
    multi->ResizeGrid(2, 2);
    m_oLevel.AddGameObject(multi);
    qCDetourOffMeshLinkGoCpt& cpnt = m_pLinkGo->m_oLink;
    cpnt.m_oMultiTileNavMeshGo.SetPath("level:Tiles"_qs);
    cpnt.m_bFollowOwner = true;

    // The level has not been entered, so neither mesh path has a target and there is no mesh to
    // take a radius or lift from.
    CImCallRecorder none;
    cpnt.DebugDraw(&none, qSGoDebugDrawParams());
    EXPECT_TRUE(none.m_vCalls.empty()) << "no target yet";
    // SetUp pointed the link at "Cave". With that path cleared, the multi-tile object is the one
    // mesh source left.
    cpnt.m_oNavMeshGo.SetPath(qCTString<qChar>());
    Enter();
    m_pLinkGo->SetPositionAndNotify(qCVec3(4.0f, 0.2f, 5.0f));
    ASSERT_TRUE(Link().IsRegistered());
    // The multi-tile mesh has a grid but no tiles were built for it here; registration needs the
    // grid and not the tiles.
    EXPECT_EQ(tiled.GetOffMeshLinks().GetCount(), 1u);
    EXPECT_TRUE(Mesh().GetOffMeshLinks().IsEmpty());
    // The link's own drawing, with the multi-tile mesh's agent radius and lift.
    CImCallRecorder drawn;
    cpnt.DebugDraw(&drawn, qSGoDebugDrawParams());
    ASSERT_EQ(drawn.Count("Circle"), 2u);
    // The circle's height is the start's 0.2 plus the mesh's lift of 0.4 plus a fixed 0.1, which
    // makes 0.7.
    EXPECT_EQ(drawn.m_vCalls[0].m_vPoints[0], qCVec3(4.0f, 0.7f, 5.0f));
    // A link does not use its own radius by default, so the circle has the mesh's walkable radius.
    EXPECT_EQ(drawn.m_vCalls[0].m_vValues[0], 0.6f);
    EXPECT_EQ(drawn.m_vCalls[0].m_oParams.m_oColor, qCColor(0.5f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(drawn.Count("Line"), 0u);
}

TEST_F(OffMeshLinkGo, LinksAreRefusedOutsideTheGridAndPast256)
{
    m_pLinkGo->m_oLink.m_bFollowOwner = true;
    Enter();
    // Moving the end object does not by itself touch the link; its position is read when the link
    // object is next moved.
    m_pEnd->SetPosition(qCVec3(40.0f, 0.0f, 4.0f));
    m_pLinkGo->SetPositionAndNotify(qCVec3(4.0f, 0.2f, 5.0f));
    EXPECT_FALSE(Link().IsRegistered()) << "an end outside the grid";
    m_pEnd->SetPosition(qCVec3(12.0f, 0.2f, 4.0f));
    // The mesh lists links by address, so each one lives behind a pointer and stays put while the
    // vector grows.
    std::vector<std::unique_ptr<qCDetourOffMeshLink>> others;
    // The followed link was refused above and takes no place, so this loop fills all 256 places
    // with other links.
    while (Mesh().CanAddOffMeshLink())
    {
        others.push_back(std::make_unique<qCDetourOffMeshLink>());
        others.back()->SetEnds(qCVec3(1.0f, 0.0f, 1.0f), qCVec3(2.0f, 0.0f, 2.0f));
        ASSERT_TRUE(Mesh().AddOffMeshLink(*others.back()));
    }
    m_pLinkGo->SetPositionAndNotify(qCVec3(4.0f, 0.0f, 4.0f));
    EXPECT_FALSE(Link().IsRegistered()) << "the 257th";
    // Closing a link that was refused must cope with there being no owner mesh, and must not give
    // it one.
    m_pLinkGo->Sc_Close();
    EXPECT_TRUE(Link().GetOwner() == nullptr);
}

TEST(OffMeshLinkGoStored, EveryMinorReadsBackAndANullLinkLeavesADefaultOne)
{
    EnsureMetaStarted();
    // The switches and paths are set away from their defaults, so a field that is not stored or
    // not read back shows up as a difference.
    const auto fill = [](qCBasicDetourOffMeshLinkGo& go) {
        go.m_oLink.m_oNavMeshGo.SetPath("level:Cave"_qs);
        go.m_oLink.m_oMultiTileNavMeshGo.SetPath("level:Tiles"_qs);
        go.m_oLink.m_oEndGo.SetPath("level:Far"_qs);
        go.m_oLink.GetLink().SetEnds(qCVec3(1.0f, 2.0f, 3.0f), qCVec3(4.0f, 5.0f, 6.0f));
        go.m_oLink.m_bStoredSwitch = true;
        go.m_oLink.m_bFollowOwner = true;
        go.m_bOpenAtStart = false;
    };
    ExpectByteIdenticalRoundTrips<qCBasicDetourOffMeshLinkGo>(fill);
    for (u16 minor = 0; minor <= qCDetourOffMeshLinkGoCpt::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCBasicDetourOffMeshLinkGo written;
        fill(written);
        std::string text;
        {
            // The older minor applies while this object lives. The inner scope ends it before
            // loading, so the reader runs at the current version, as it would with old data.
            const COlderMinor<qCDetourOffMeshLinkGoCpt> older(minor);
            text = SaveAsText(written);
        }
        qCBasicDetourOffMeshLinkGo r;
        ASSERT_TRUE(LoadFromText(r, text)) << text;
        EXPECT_TRUE(r.m_oLink.m_oNavMeshGo.GetPath() == "level:Cave"_qs);
        // Fields came in step by step: following with minor 1, the multi-tile path with 2, the end
        // object with 3. Data of minor 1, for example, reads back the mesh path and the following
        // switch but leaves the other two paths unset.
        EXPECT_EQ(r.m_oLink.m_oMultiTileNavMeshGo.GetPath() == "level:Tiles"_qs, minor >= 2);
        EXPECT_EQ(r.m_oLink.m_oEndGo.GetPath() == "level:Far"_qs, minor >= 3);
        EXPECT_EQ(r.m_oLink.GetLink().GetEndWorldPosition()[1], 5.0f);
        EXPECT_EQ(r.m_oLink.m_bFollowOwner, minor >= 1);
        // This switch belongs to the object and not to the component, so lowering the component's
        // minor does not affect it.
        EXPECT_FALSE(r.m_bOpenAtStart);
    }
    // A stored null link: the component keeps a default one.
    qCBasicDetourOffMeshLinkGo written;
    fill(written);
    std::string text = SaveAsText(written);
    std::string nulled = text;
    // This is the text form of the stored link object. The 9 characters replaced are exactly the
    // length of the searched text, so the rest of the line stays intact.
    const size_t at = nulled.find("(null)=&0");
    ASSERT_NE(at, std::string::npos);
    nulled.replace(at, 9, "(null)=NULL");
    qCBasicDetourOffMeshLinkGo r;
    EXPECT_TRUE(LoadFromText(r, nulled));
    // The end is the component's default and not the (4, 5, 6) that was written, and loading still
    // succeeds: a null link is accepted data.
    EXPECT_EQ(r.m_oLink.GetLink().GetEndWorldPosition(), qCVec3(2.0f, 0.0f, 0.0f));
    EXPECT_FALSE(r.m_oLink.GetLink().IsRegistered());
}

// --- Entity links ------------------------------------------------------------------------------------

class EntityOffmeshLink : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        for (u32 i = 0; i < 3; ++i)
        {
            m_aMeshes[i] = std::make_unique<SMesh>();
            ASSERT_TRUE(BuildFloorMesh(m_aMeshes[i]->mesh, m_aMeshes[i]->tiles, m_oBuilder));
            // The walkable radii become 0.3, 0.5 and 0.7, so the link radius a test publishes
            // decides how many meshes fit.
            m_aMeshes[i]->mesh.m_oConfig.m_fWalkableRadius = 0.3f + 0.2f * f32(i);
        }
        NameSettings(m_oSettings, "Links");
        m_oSettings.m_oStart.m_oDefault.SetVec3(qCVec3(4.0f, 0.2f, 4.0f));
        m_oSettings.m_oEnd.m_oDefault.SetVec3(qCVec3(12.0f, 0.2f, 4.0f));
        m_oSettings.m_oFlags.Set(0x03);
        // The radius is read from the source component instead of a fixed default, so a test
        // changes it with Publish.
        PickSource(m_oSettings.m_oRadius, qCEntityValueUnion::Type_Float);
    }
    void TearDown() override
    {
        // The entity goes first, so its links leave while the meshes still exist. The meshes are
        // then taken out of the world by hand, because this fixture's members are destroyed before
        // the inherited scene whose world lists them.
        EntityLogicTest::TearDown();
        if (m_pContext)
            for (auto& m : m_aMeshes)
                m_pContext->m_oWorld.RemoveNavMesh(m->mesh);
    }
    // This is kept out of SetUp so that a test can run without a context, or with one of another
    // class.
    void AddWorld()
    {
        m_pContext = m_oScene.CreateContext<qCDetourSceneContext>();
        m_pContext->SetTileTriangleBuilder(&m_oBuilder);
        for (auto& m : m_aMeshes)
            m_pContext->m_oWorld.AddNavMesh(m->mesh);
    }
    qCEntityCpntDetourOffmeshLink* Spawn()
    {
        Add(m_oSource);
        Add(m_oSettings);
        Build();
        return Get<qCEntityCpntDetourOffmeshLink>("Links");
    }

    struct SMesh
    {
        qCDetourNavMeshByTiles mesh;
        qCDetourMeshTile tiles[4];
    };
    CNavFloorBuilder m_oBuilder;
    std::unique_ptr<SMesh> m_aMeshes[3];
    qCDetourSceneContext* m_pContext = nullptr;
    qCEntityCpntDetourOffmeshLinkSettings m_oSettings;
};

TEST_F(EntityOffmeshLink, OneLinkPerFittingMeshRemadeOnEachInputChange)
{
    AddWorld();
    qCEntityCpntDetourOffmeshLink* links = Spawn();
    // A radius of 0.6 is above the walkable radii 0.3 and 0.5 but below 0.7, so meshes 0 and 1 get
    // a link and mesh 2 does not.
    Source()->Publish(qCEntityValueUnion(0.6f));
    links->Activate();
    // The world lists its meshes newest first: 2, 1, 0; radii 0.7, 0.5, 0.3.
    ASSERT_EQ(links->m_vpLinks.GetCount(), 2u);
    EXPECT_EQ(links->m_vpNavMeshes.GetCount(), 2u);
    EXPECT_EQ(links->m_vpLinks[0]->GetOwner(), &m_aMeshes[0]->mesh) << "the last mesh's link first";
    EXPECT_EQ(links->m_vpLinks[1]->GetOwner(), &m_aMeshes[1]->mesh);
    EXPECT_EQ(links->m_vpLinks[0]->m_fRadius, 0.6f);
    EXPECT_EQ(links->m_vpLinks[0]->m_oFlags.m_u8Flags, 0x03);
    // The settings default to one-way, unlike a bare link, which defaults to both ways.
    EXPECT_FALSE(links->m_vpLinks[0]->m_bBidirectional);

    Rebuild(m_pContext->m_oWorld, m_aMeshes[0]->mesh);
    EXPECT_EQ(ConnectionFlags(m_aMeshes[0]->mesh), "3");
    const u32 id = links->m_vpLinks[0]->m_uId;
    Source()->Publish(qCEntityValueUnion(1.0f));
    ASSERT_EQ(links->m_vpLinks.GetCount(), 3u);
    EXPECT_NE(links->m_vpLinks[1]->m_uId, id) << "every link made anew";
    EXPECT_EQ(m_aMeshes[0]->mesh.GetOffMeshLinks().GetCount(), 1u);
    EXPECT_EQ(ConnectionFlags(m_aMeshes[0]->mesh), "3") << "closed by the dropped link, opened by its successor";

    Source()->Publish(qCEntityValueUnion(0.1f));
    EXPECT_TRUE(links->m_vpLinks.IsEmpty()) << "a radius below every mesh's";
    // "Made" records that the links were worked out for the current input, not that there are
    // some: it stays true with an empty list.
    EXPECT_TRUE(links->AreLinksMade());

    // The links are brought back first, so that deactivating has something to close.
    Source()->Publish(qCEntityValueUnion(1.0f));
    links->Deactivate();
    EXPECT_EQ(ConnectionFlags(m_aMeshes[0]->mesh), "0") << "closed at once, gone at the next build";
    EXPECT_TRUE(links->m_vpLinks.IsEmpty());
    EXPECT_FALSE(links->AreLinksMade());
    for (auto& m : m_aMeshes)
        EXPECT_TRUE(m->mesh.GetOffMeshLinks().IsEmpty());

    // Destroyed while active: the links leave their meshes first.
    links->Activate();
    // The last published radius, 1.0, still holds after the second activation, so even mesh 2 with
    // its 0.7 has a link before the entity is destroyed.
    EXPECT_EQ(m_aMeshes[2]->mesh.GetOffMeshLinks().GetCount(), 1u);
    m_pEntity.reset();
    for (auto& m : m_aMeshes)
        EXPECT_TRUE(m->mesh.GetOffMeshLinks().IsEmpty());
}

TEST_F(EntityOffmeshLink, DrawsItsFirstLinkAgainstTheFirstMeshOnlyWhenAsked)
{
    AddWorld();
    qCEntityCpntDetourOffmeshLink* links = Spawn();
    Source()->Publish(qCEntityValueUnion(0.6f));
    links->Activate();
    ASSERT_EQ(links->m_vpNavMeshes.GetCount(), 2u);
    // Meshes are listed in the world's order, 1 then 0, while the links run the other way. Index 0
    // therefore means different meshes in the two lists, which the numbers below depend on.
    ASSERT_EQ(links->m_vpNavMeshes[0], &m_aMeshes[1]->mesh);

    CImCallRecorder off;
    links->DebugDraw(&off, nullptr);
    EXPECT_TRUE(off.m_vCalls.empty()) << "neither the settings' flag nor \"Path finders\"";

    // The component reads its settings at each draw, so the change takes effect without spawning
    // the entity again.
    m_oSettings.m_bDebugDraw = true;
    CImCallRecorder drawn;
    links->DebugDraw(&drawn, nullptr);
    // The first link is mesh 0's, drawn with mesh 1's agent radius 0.5 and lift 0.1.
    ASSERT_EQ(drawn.Count("Circle"), 2u);
    // The height is 0.2 plus the lift 0.1 plus a fixed 0.1. The radius checked next is the mesh's
    // 0.5 and not the link's 0.6, as the link is not set to use its own.
    EXPECT_EQ(drawn.m_vCalls[0].m_vPoints[0], qCVec3(4.0f, 0.4f, 4.0f));
    EXPECT_EQ(drawn.m_vCalls[0].m_vValues[0], 0.5f);
    EXPECT_EQ(drawn.m_vCalls[1].m_vPoints[0], qCVec3(12.0f, 0.4f, 4.0f));
    EXPECT_EQ(drawn.Count("Line"), 0u);
}

TEST_F(EntityOffmeshLink, MeshesRefusingTheLinkGetNoneAndNoContextMakesNone)
{
    qCEntityCpntDetourOffmeshLink* bare = Spawn();
    bare->Activate();
    EXPECT_TRUE(bare->m_vpLinks.IsEmpty());
    EXPECT_TRUE(bare->AreLinksMade());
    // The first entity and its settings list are cleared so that the second Spawn builds from the
    // same source and settings without adding them twice.
    m_pEntity.reset();
    m_vpSettings.Clear();

    AddWorld();
    m_oSettings.m_oEnd.m_oDefault.SetVec3(qCVec3(40.0f, 0.0f, 4.0f));
    qCEntityCpntDetourOffmeshLink* outside = Spawn();
    outside->Activate();
    EXPECT_TRUE(outside->m_vpLinks.IsEmpty()) << "an end outside every grid";
}

TEST_F(EntityOffmeshLink, OnlyASceneContextOfTheDetourClassItselfGivesLinks)
{
    auto* derived = m_oScene.CreateContext<qCDerivedDetourContext>();
    // TearDown takes the meshes out of the world through this pointer, so it must be set even
    // though AddWorld is not used.
    m_pContext = derived;
    derived->SetTileTriangleBuilder(&m_oBuilder);
    for (auto& m : m_aMeshes)
        derived->m_oWorld.AddNavMesh(m->mesh);
    qCEntityCpntDetourOffmeshLink* links = Spawn();
    // The radius is above all three walkable radii, so the empty lists below come from the
    // context's class and not from meshes that do not fit.
    Source()->Publish(qCEntityValueUnion(1.0f));
    links->Activate();
    EXPECT_TRUE(links->m_vpLinks.IsEmpty());
    EXPECT_TRUE(links->m_vpNavMeshes.IsEmpty());
    EXPECT_TRUE(links->AreLinksMade());
}

TEST(EntityOffmeshLinkStored, SettingsReadBack)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCEntityCpntDetourOffmeshLinkSettings>([](qCEntityCpntDetourOffmeshLinkSettings& s) {
        s.m_oStart.m_oDefault.SetVec3(qCVec3(1.0f, 2.0f, 3.0f));
        s.m_oRadius.m_oDefault.SetFloat(0.25f);
        s.m_bBidirectional = true;
        s.m_oFlags.Set(0x21);
    });
    const qCEntityCpntDetourOffmeshLinkSettings defaults;
    EXPECT_FALSE(defaults.GetDefaultActive());
    EXPECT_EQ(defaults.m_oRadius.m_oDefault.GetFloat(), 1.0f);
}
} // namespace DetourOffMeshLinkGoTest
