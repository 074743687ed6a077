// The path-finding profile: the mesh it picks in the scene's navigation world for its agent radius,
// how it follows meshes joining and leaving and radius changes, its stored settings and its check.
#include "entity/gameplay/PathfindingProfile.h"

#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PathfindingProfileTest
{
// A mesh over 0..16 in x and z for an agent of the given radius (nothing built: the world only
// reads bounds, radius and the active flag to choose).
std::unique_ptr<qCDetourNavMeshByTiles> Mesh(f32 radius)
{
    // The caller owns the returned mesh, and a world it joins only gets a reference. Local and
    // world bounds are equal because the mesh has no transform of its own here.
    auto mesh = std::make_unique<qCDetourNavMeshByTiles>();
    mesh->m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
    mesh->m_oWorldBounds = mesh->m_oLocalBounds;
    mesh->m_oConfig.m_fWalkableRadius = radius;
    mesh->m_bActive = true;
    return mesh;
}

// Keeps the meshes in the order the profile announced them, null included, so that a test can
// compare the whole sequence and not just the last pick.
struct SHeard
{
    std::vector<qIDetourRequestMesh*> meshes;
    void On(qIDetourRequestMesh* mesh) { meshes.push_back(mesh); }
};

class PathfindingProfile : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // The context has to exist before an entity enters the scene, because the profile takes
        // its navigation world from there.
        m_pContext = m_oScene.CreateContext<qCDetourSceneContext>();
        m_oSettings.m_oName.SetNameString("profile"_qs);
    }
    void TearDown() override
    {
        // The entity goes first, so no live profile reacts while the meshes are taken out. Meshes
        // a test has already removed report no world and are skipped; the rest must leave before
        // the vector frees them, or the world would hold dangling pointers.
        m_pEntity.reset();
        for (auto& mesh : m_vMeshes)
            if (mesh->GetWorld())
                World().RemoveNavMesh(*mesh);
    }
    qCDetourWorld& World() { return m_pContext->m_oWorld; }
    // The fixture keeps ownership. The returned pointer stays valid when the vector grows, since
    // growth moves the unique pointers and not the meshes.
    qCDetourNavMeshByTiles* AddMesh(f32 radius)
    {
        m_vMeshes.push_back(Mesh(radius));
        World().AddNavMesh(*m_vMeshes.back());
        return m_vMeshes.back().get();
    }
    qCEntityCpntPathfindingProfile* Spawn(const qCVec3& at)
    {
        m_vpSettings.Clear();
        m_vpSettings.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->Build(m_vpSettings);
        auto* profile = static_cast<qCEntityCpntPathfindingProfile*>(m_pEntity->GetCpnts()[0]);
        // Connected after Build, when the component exists, and before EnterScene, when it first
        // searches. Any later and the first pick would not be heard.
        profile->m_vNavigationChangedListeners.Append(
            qCEntityCpntPathfindingProfile::NavigationChanged::FromMember<&SHeard::On>(&m_oHeard));
        m_pEntity->EnterScene();
        return profile;
    }

    qCGameScene m_oScene;
    qCDetourSceneContext* m_pContext = nullptr;
    CTestEntityHost m_oHost;
    qCEntityCpntPathfindingProfileSettings m_oSettings;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::vector<std::unique_ptr<qCDetourNavMeshByTiles>> m_vMeshes;
    std::unique_ptr<qCEntity> m_pEntity;
    SHeard m_oHeard;
};

TEST_F(PathfindingProfile, PicksTheSmallestMeshThatFitsAndFollowsTheWorld)
{
    // The agent radius is 0.5 by default: 0.4 is too narrow, 0.6 and 1.0 both fit, and the smaller
    // of these wins.
    AddMesh(0.4f);
    qCDetourNavMeshByTiles* fits = AddMesh(0.6f);
    qCDetourNavMeshByTiles* wide = AddMesh(1.0f);
    qCEntityCpntPathfindingProfile* profile = Spawn(qCVec3(4.0f, 0.0f, 4.0f));
    EXPECT_EQ(profile->GetNavigationWorld(), fits);
    EXPECT_EQ(m_oHeard.meshes, std::vector<qIDetourRequestMesh*>{fits});
    EXPECT_EQ(profile->GetQueryProfile().m_v3ExtendMaxStartPoint, qCVec3(12.5f, 12.5f, 12.5f));

    // The mesh leaves: the next fit; one for the radius joins: taken again.
    World().RemoveNavMesh(*fits);
    // With 0.6 gone, the 0.4 mesh is still in the world but too narrow for 0.5, so the choice
    // falls on 1.0.
    EXPECT_EQ(profile->GetNavigationWorld(), wide);
    World().AddNavMesh(*fits);
    EXPECT_EQ(profile->GetNavigationWorld(), fits);

    // A point still inside the current mesh's box: no new search even if another fits better.
    qCDetourNavMeshByTiles* better = AddMesh(0.5f);
    // A mesh radius equal to the agent's 0.5 counts as a fit, and it beats 0.6.
    EXPECT_EQ(profile->GetNavigationWorld(), better) << "a mesh joining searches again";
    World().RemoveNavMesh(*better);
    // With the listeners for joining meshes cleared, the profile does not learn that the 0.5 mesh
    // is back. It stays on the 0.6 mesh, which lets the next calls show when a search really
    // happens.
    World().m_vNavMeshAddedListeners.Clear();
    World().AddNavMesh(*better);
    // The point lies 4 past the mesh edge at x = 16, within the 12.5 that the start box reaches,
    // so the current mesh is kept.
    EXPECT_TRUE(profile->EnsureNavMesh(qCVec3(20.0f, 0.0f, 4.0f)));
    EXPECT_EQ(profile->GetNavigationWorld(), fits);
    // Farther than the start box reaches: nothing fits.
    EXPECT_FALSE(profile->EnsureNavMesh(qCVec3(40.0f, 0.0f, 4.0f)));
    // At x = 40 the edge is 24 away, more than 12.5. The old mesh is dropped and not kept as a
    // fallback.
    EXPECT_EQ(profile->GetNavigationWorld(), nullptr);

    m_oHeard.meshes.clear();
    // Unlike EnsureNavMesh, this searches at once, so it finds the 0.5 mesh that joined unnoticed.
    // The notifications were cleared just before, leaving this pick and the unbinding as the only
    // two entries.
    profile->FindNavMesh(0.5f, qCVec3(4.0f, 0.0f, 4.0f), qCVec3(1.0f, 1.0f, 1.0f));
    m_pEntity->LeaveScene();
    EXPECT_EQ(m_oHeard.meshes, (std::vector<qIDetourRequestMesh*>{better, nullptr})) << "unbinding tells of null";
    EXPECT_TRUE(World().m_vNavMeshRemovedListeners.IsEmpty());
}

// A copy carries the radius picker, the request profile, the mesh and the listeners of its source.
TEST_F(PathfindingProfile, ACopyKeepsTheMeshAndItsListeners)
{
    qCDetourNavMeshByTiles* fits = AddMesh(0.6f);
    qCEntityCpntPathfindingProfile* profile = Spawn(qCVec3(4.0f, 0.0f, 4.0f));
    ASSERT_EQ(profile->GetNavigationWorld(), fits);
    // The copy never enters a scene itself, so whatever it holds was taken from the source.
    const qCEntityCpntPathfindingProfile copy(*profile);
    EXPECT_EQ(copy.GetNavigationWorld(), fits);
    EXPECT_EQ(copy.GetQueryProfile().m_v3ExtendMaxStartPoint, qCVec3(12.5f, 12.5f, 12.5f));
    EXPECT_FLOAT_EQ(copy.GetAgentRadius(), 0.5f);
    ASSERT_EQ(copy.m_vNavigationChangedListeners.GetCount(), 1u);
    EXPECT_TRUE(copy.m_vNavigationChangedListeners[0] == profile->m_vNavigationChangedListeners[0]);
}

TEST_F(PathfindingProfile, TheRadiusValueChoosesTheMesh)
{
    AddMesh(0.4f);
    AddMesh(0.6f);
    qCDetourNavMeshByTiles* wide = AddMesh(1.0f);
    // A default on the value picker stands in for the 0.5 radius. At 0.8 both 0.4 and 0.6 are too
    // narrow, which leaves 1.0. It is set before Spawn because the mesh is chosen on entering the
    // scene.
    m_oSettings.m_oAgentRadius.m_oDefault.SetFloat(0.8f);
    qCEntityCpntPathfindingProfile* profile = Spawn(qCVec3(4.0f, 0.0f, 4.0f));
    EXPECT_FLOAT_EQ(profile->GetAgentRadius(), 0.8f);
    EXPECT_EQ(profile->GetNavigationWorld(), wide);
}

TEST_F(PathfindingProfile, OutsideEveryMeshOrWithoutAWorldThereIsNoMesh)
{
    AddMesh(0.6f);
    // From x = 30 to the edge at 16 is 14, more than the reach of 12.5. The mesh was null before
    // and stays null, so no change is announced either.
    EXPECT_EQ(Spawn(qCVec3(30.0f, 0.0f, 4.0f))->GetNavigationWorld(), nullptr) << "12.5 beyond the bounds reach";
    EXPECT_TRUE(m_oHeard.meshes.empty());
    m_pEntity.reset();

    // This scene has no navigation context, so neither entering it nor an explicit search has a
    // world to look in.
    qCGameScene bare;
    m_pEntity = std::make_unique<qCEntity>(&bare);
    m_pEntity->SetSceneHost(&m_oHost);
    m_vpSettings.Clear();
    m_vpSettings.Append(&m_oSettings);
    m_pEntity->Build(m_vpSettings);
    m_pEntity->EnterScene();
    auto* profile = static_cast<qCEntityCpntPathfindingProfile*>(m_pEntity->GetCpnts()[0]);
    profile->FindNavMesh(0.5f, qCVec3(4.0f, 0.0f, 4.0f), qCVec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(profile->GetNavigationWorld(), nullptr);
    // The entity must go before the local scene it was made for, which ends with this test, ahead
    // of TearDown.
    m_pEntity.reset();
}

TEST_F(PathfindingProfile, SettingsFillTheRequestProfileAndRoundTrip)
{
    m_oSettings.m_fSearchSize = 4.0f;
    m_oSettings.m_oIncludeFlags = qCDetourFlagSet{0x05};
    m_oSettings.m_oExcludeFlags = qCDetourFlagSet{0x02};
    m_oSettings.m_afAreaCosts[3] = 7.0f;
    qCEntityCpntPathfindingProfile* profile = Spawn(qCVec3(4.0f, 0.0f, 4.0f));
    const qCDetourRequestProfile& request = profile->GetQueryProfile();
    // The extent is half the search size on each axis: 4 gives 2 to either side of the point.
    EXPECT_EQ(request.m_v3ExtendMaxEndPoint, qCVec3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(request.m_oFilter.getIncludeFlags(), 0x05);
    EXPECT_EQ(request.m_oFilter.getExcludeFlags(), 0x02);
    EXPECT_FLOAT_EQ(request.m_oFilter.getAreaCost(3), 7.0f);
    // An area whose cost was not set keeps 1, so changing area 3 does not touch its neighbours.
    EXPECT_FLOAT_EQ(request.m_oFilter.getAreaCost(10), 1.0f);

    qCEntityCpntPathfindingProfileSettings read;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(m_oSettings), read));
    EXPECT_FLOAT_EQ(read.m_fSearchSize, 4.0f);
    EXPECT_EQ(read.m_oIncludeFlags.m_u8Flags, 0x05);
    EXPECT_EQ(read.m_oExcludeFlags.m_u8Flags, 0x02);
    EXPECT_FLOAT_EQ(read.m_afAreaCosts[3], 7.0f);
}

TEST_F(PathfindingProfile, TheCheckWarnsOfFlagsThatLetNoPathThrough)
{
    struct Case
    {
        u8 include, exclude;
        std::vector<std::string> warnings;
    };
    // 0x3F sets the six flags 0 to 5. When both masks hold all six, each overlap is reported in
    // flag order, and the warning about the full exclude mask comes last.
    const Case cases[] = {
        {0x3F, 0x00, {}},
        {0x00, 0x00, {"All Include Flags are false, no path will be found"}},
        {0x3F, 0x3F,
         {"Flag 0 flag is in included and excluded flag lists", "Flag 1 flag is in included and excluded flag lists",
          "Flag 2 flag is in included and excluded flag lists", "Flag 3 flag is in included and excluded flag lists",
          "Flag 4 flag is in included and excluded flag lists", "Flag 5 flag is in included and excluded flag lists",
          "All Exclude Flags are true, no path will be found"}},
    };
    for (const Case& c : cases)
    {
        // The cast makes the trace print a number; a u8 could be printed as a character.
        SCOPED_TRACE(int(c.include));
        m_oSettings.m_oIncludeFlags = qCDetourFlagSet{c.include};
        m_oSettings.m_oExcludeFlags = qCDetourFlagSet{c.exclude};
        qCCheckReport report;
        m_oSettings.Check(0, report, nullptr);
        std::vector<std::string> warnings;
        // Only entries of severity 1 are compared, so entries of another severity would not fail
        // the test.
        for (u32 i = 0; i < report.GetEntryCount(); ++i)
            if (report.GetEntry(i)->m_uSeverity == 1)
                warnings.push_back(report.GetEntry(i)->m_sMessage.CStr());
        EXPECT_EQ(warnings, c.warnings);
    }
}
} // namespace PathfindingProfileTest
