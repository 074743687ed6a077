// Go-to steering: the path it keeps on the profile's mesh, the straight line without one, seek and
// arrival speeds, the arrived value, deactivation on arrival, a walker (profile, go-to steering,
// locomotion) that goes round a wall to its target, and one that crosses a gap by an off-mesh link.
#include "navigation/movement/GoToSteering.h"

#include "entity/EntityLogicTestSupport.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "meta/MetaTestSupport.h"
#include "navigation/movement/PathDrawRecorder.h"
#include "navigation/movement/WalledFloorTestSupport.h"
#include "navigation/movement/CharacterLocomotion.h"
#include "navigation/movement/PathfindingToDirection.h"
#include "navigation/navmesh/DetourOffMeshLink.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace GoToSteeringTest
{
constexpr f32 kStep = 0.1f;
const qCVec3 kBehindTheWall(12.0f, 0.0f, 4.0f);

class GoToSteering : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_oFloor.Build(m_oScene);
        if (HasFatalFailure())
            return;

        NameSettings(m_oProfile, "Profile");
        NameSettings(m_oGoTo, "GoTo");
        m_oGoTo.m_oTarget.m_oDefault.SetVec3(kBehindTheWall);
        m_oGoTo.m_oSpeed.m_oDefault.SetFloat(2.0f);
        NameSettings(m_oWalk, "Walk");
        m_oWalk.m_oSteeringValuePicker.SetSource("GoTo"_qs, i32(qCEntityCpntGoToSteering::kSteeringValueId));
        m_oWalk.m_oMinMoveSpeed.m_oDefault.SetFloat(0.5f);
        m_oWalk.m_oMaxMoveSpeed.m_oDefault.SetFloat(2.0f);
        m_oWalk.m_oMoveAcceleration.m_oDefault.SetFloat(8.0f);
        m_oWalk.m_oMoveTurningSpeed.m_oDefault.SetFloat(8.0f);
        m_oWalk.m_fStaticToMoveSteering = 0.1f;
    }
    void TearDown() override
    {
        EntityLogicTest::TearDown();
        m_oFloor.Leave();
    }
    // An entity at the point with the go-to steering (and the profile, when named), active.
    qCEntityCpntGoToSteering* Spawn(const qCVec3& at, bool withProfile, bool walking = false)
    {
        if (withProfile)
        {
            Add(m_oProfile);
            PickCpnt(m_oGoTo.m_oProfilePicker, "Profile");
        }
        Add(m_oGoTo);
        if (walking)
            Add(m_oWalk);
        Build(false);
        // As a spawner makes it: its velocity phase follows its modifiers.
        m_pEntity->OnCreated();
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->EnterScene();
        Listen("GoTo", qCEntityCpntGoToSteering::kArrivedValueId, m_oArrived);
        auto* goTo = Get<qCEntityCpntGoToSteering>("GoTo");
        goTo->Activate();
        if (walking)
            Get<qIEntityCpnt>("Walk")->Activate();
        return goTo;
    }
    void Frame()
    {
        m_oHost.RunPhase(EntityPhase_PreUpdate, kStep);
        m_oHost.RunPhase(EntityPhase_Step, kStep);
    }

    CWalledFloor m_oFloor;
    qCDetourSceneContext*& m_pContext = m_oFloor.m_pContext;
    qCDetourNavMeshByTiles& m_oMesh = m_oFloor.m_oMesh;
    qCEntityCpntPathfindingProfileSettings m_oProfile;
    qCEntityCpntGoToSteeringSettings m_oGoTo;
    qCEntityCpntCharacterLocomotionSettings m_oWalk;
    CValueLog m_oArrived;
};

TEST_F(GoToSteering, FollowsAPathRoundTheWallRecomputedEveryPreUpdate)
{
    m_pContext->m_oWorld.AddNavMesh(m_oMesh);
    qCEntityCpntGoToSteering* goTo = Spawn(qCVec3(4.0f, 0.0f, 4.0f), true);
    EXPECT_EQ(goTo->GetRequest().GetStatus(), qSDetourRequestStatus::Available) << "the profile's mesh at once";
    EXPECT_EQ(m_oArrived.Joined(), "b:0");
    Frame();
    const qCDetourRequest& request = goTo->GetRequest();
    ASSERT_EQ(request.GetStatus(), qSDetourRequestStatus::PathFound);
    ASSERT_GE(request.GetPointCount(), 3u);
    EXPECT_GT(request.GetPoint(1)[2], 11.9f) << "the next corner lies beyond the wall's end";
    // Full speed at the corner: the steering (relative to the speed 2) points at it with length 1.
    const qCVec3 s = goTo->GetSteering();
    const qCVec3 toCorner = request.GetPoint(1) - qCVec3(4.0f, 0.0f, 4.0f);
    EXPECT_NEAR(std::sqrt(s[0] * s[0] + s[2] * s[2]), 1.0f, 1e-5f);
    EXPECT_NEAR(std::atan2(s[0], s[2]), std::atan2(toCorner[0], toCorner[2]), 1e-4f);

    // Moved past the wall's end: the path is made anew from there, a straight leg of two points.
    m_pEntity->SetPositionRaw(qCVec3(9.0f, 0.0f, 14.0f), "");
    Frame();
    EXPECT_EQ(request.GetPointCount(), 2u);
    EXPECT_EQ(request.GetFirstPoint(), qCVec3(9.0f, 0.0f, 14.0f));

    // The mesh leaves the world: the request goes with it and the entity heads straight on.
    m_pContext->m_oWorld.RemoveNavMesh(m_oMesh);
    EXPECT_EQ(request.GetStatus(), qSDetourRequestStatus::NotAvailable);
    Frame();
    EXPECT_EQ(request.GetPointCount(), 0u);
    const qCVec3 straight = goTo->GetSteering();
    EXPECT_NEAR(std::atan2(straight[0], straight[2]), std::atan2(3.0f, -10.0f), 1e-4f);
}

TEST_F(GoToSteering, WithoutAProfileItSeeksOrSlowsOnTheStraightLine)
{
    qCEntityCpntGoToSteering* goTo = Spawn(qCVec3(0.0f, 0.0f, 4.0f), false);
    struct Case
    {
        const char* what;
        qCVec3 at;
        f32 slowing;
        qCVec3 desired;
    };
    const Case cases[] = {
        {"seek at full speed", {0.0f, 0.0f, 4.0f}, 0.0f, {2.0f, 0.0f, 0.0f}},
        {"at the point in seek", kBehindTheWall, 0.0f, {0.0f, 0.0f, 2.0f}},
        {"slowing inside the distance", {9.0f, 5.0f, 4.0f}, 6.0f, {1.0f, 0.0f, 0.0f}},
        {"full speed outside it", {0.0f, 0.0f, 4.0f}, 6.0f, {2.0f, 0.0f, 0.0f}},
        {"at the point when slowing", kBehindTheWall, 6.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const qCVec3 v = goTo->ComputeDesiredVelocity(c.at, 2.0f, c.slowing);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.desired[i], 1e-5f);
    }
    m_oGoTo.m_bMoveWithoutPath = false;
    EXPECT_EQ(goTo->ComputeDesiredVelocity(qCVec3(0.0f, 0.0f, 4.0f), 2.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f));
}

// With its own debug flag the steering is drawn from the entity, then the arrival and slowing
// circles round the target; without the flag neither.
TEST_F(GoToSteering, DebugDrawShowsSteeringAndTheTargetsCirclesUnderItsFlag)
{
    m_oGoTo.m_fArrivalDistance = 0.5f;
    m_oGoTo.m_fSlowingDistance = 3.0f;
    qCEntityCpntGoToSteering* goTo = Spawn(qCVec3(0.0f, 0.0f, 4.0f), false);
    Frame();
    const std::vector<SPathDrawn> drawn = DrawnUnderFlag(*goTo, m_oGoTo);
    const qCVec3 at = m_pEntity->GetPosition();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].m_sKind, "arrow");
    EXPECT_EQ(drawn[0].m_v3At, at);
    EXPECT_EQ(drawn[0].m_v3To, at + goTo->GetSteering());
    for (u32 i = 1; i < 3; ++i)
    {
        EXPECT_EQ(drawn[i].m_sKind, "circle");
        EXPECT_EQ(drawn[i].m_v3At, kBehindTheWall);
    }
    EXPECT_EQ(drawn[1].m_v3To[0], 0.5f);
    EXPECT_EQ(drawn[2].m_v3To[0], 3.0f);
}

TEST_F(GoToSteering, ArrivalIsPublishedEveryStepAndMayDeactivate)
{
    m_oGoTo.m_bDeactivateOnArrival = true;
    qCEntityCpntGoToSteering* goTo = Spawn(kBehindTheWall + qCVec3(0.1f, 0.1f, 0.1f), false);
    Frame();
    EXPECT_EQ(m_oArrived.Joined(), "b:0 b:1");
    EXPECT_FALSE(goTo->IsActive());
    goTo->Activate();
    EXPECT_EQ(m_oArrived.Joined(), "b:0 b:1 b:0") << "reactivation publishes false first";
}

TEST_F(GoToSteering, AWalkerGoesRoundTheWallAndArrives)
{
    m_pContext->m_oWorld.AddNavMesh(m_oMesh);
    Spawn(qCVec3(4.0f, 0.0f, 4.0f), true, true);
    f32 farthest = 0.0f;
    int frames = 0;
    for (; frames < 400 && m_oArrived.m_vValues.back() != "b:1"; ++frames)
    {
        Frame();
        const qCVec3& at = m_pEntity->GetPosition();
        // On the wall's near side the walker stays clear of it.
        if (at[2] < 11.5f)
        {
            EXPECT_TRUE(at[0] < 7.5f || at[0] > 8.5f) << at[0] << ", " << at[2];
        }

        farthest = std::fmax(farthest, at[2]);
    }
    EXPECT_EQ(m_oArrived.m_vValues.back(), "b:1") << "after " << frames << " frames";
    EXPECT_GT(farthest, 12.0f) << "it passed the wall's end";
}

// Two floors of the walled floor's extent with a gap across x = 7 to 9 between them: only an
// off-mesh link joins them.
class CGapFloorBuilder : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput& input) override
    {
        for (const f32* x : {kNear, kFar})
        {
            auto* mesh = new qSTriangleMesh();
            mesh->SetBox(qCVec3(x[0], -0.5f, -1.0f), qCVec3(x[1], 0.0f, 17.0f));
            input.AddMesh(mesh, 0x3F);
        }
    }

private:
    static constexpr f32 kNear[2] = {-1.0f, 7.0f};
    static constexpr f32 kFar[2] = {9.0f, 17.0f};
};

TEST_F(GoToSteering, AWalkerCrossesAGapByItsOffMeshLinkOnceTheLinkIsOpen)
{
    CGapFloorBuilder builder;
    qCDetourNavMeshByTiles gap;
    qCDetourMeshTile tiles[4];
    qCDetourOffMeshLink link;
    // On the mesh's surface (a cell above the floor): Detour keeps no connection whose start lies
    // off the tile's heights.
    link.SetEnds(qCVec3(6.0f, 0.2f, 4.0f), qCVec3(10.0f, 0.2f, 4.0f));
    link.m_oFlags.Set(0x3F);
    link.m_bEnabled = false;
    ASSERT_TRUE(gap.AddOffMeshLink(link));
    ASSERT_TRUE(BuildFloorMesh(gap, tiles, builder));
    m_pContext->m_oWorld.AddNavMesh(gap);
    m_oGoTo.m_bMoveWithoutPath = false;
    qCEntityCpntGoToSteering* goTo = Spawn(qCVec3(4.0f, 0.0f, 4.0f), true, true);

    // Closed: the walker gets as near as the near floor lets it and waits there.
    for (int frame = 0; frame < 60; ++frame)
    {
        Frame();
        ASSERT_LT(m_pEntity->GetPosition()[0], 7.0f) << "frame " << frame;
        EXPECT_FALSE(goTo->IsCrossing());
    }
    EXPECT_GT(m_pEntity->GetPosition()[0], 6.0f);

    link.m_bEnabled = true;
    link.UpdateFlagsInNavMesh();
    bool crossed = false;
    int frames = 0;
    for (; frames < 200 && m_oArrived.m_vValues.back() != "b:1"; ++frames)
    {
        Frame();
        const qCVec3& at = m_pEntity->GetPosition();
        if (at[0] > 7.0f && at[0] < 9.0f)
        {
            // Over the gap it keeps to the link, never turned back by the near side's path.
            EXPECT_TRUE(goTo->IsCrossing()) << at[0];
            EXPECT_NEAR(at[2], 4.0f, 0.3f);
            crossed = true;
        }
    }
    EXPECT_TRUE(crossed);
    EXPECT_EQ(m_oArrived.m_vValues.back(), "b:1") << "after " << frames << " frames";
    EXPECT_FALSE(goTo->IsCrossing());
    m_pContext->m_oWorld.RemoveNavMesh(gap);
}

TEST_F(GoToSteering, StoredSettingsKeepTheirFlagsFromTheirMinor)
{
    m_oGoTo.m_fSlowingDistance = 3.0f;
    m_oGoTo.m_bDeactivateOnArrival = true;
    m_oGoTo.m_bMoveWithoutPath = false;
    qCEntityCpntGoToSteeringSettings read;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(m_oGoTo), read));
    EXPECT_FLOAT_EQ(read.m_fSlowingDistance, 3.0f);
    EXPECT_TRUE(read.m_bDeactivateOnArrival);
    EXPECT_FALSE(read.m_bMoveWithoutPath);
    EXPECT_EQ(read.m_oTarget.m_oDefault.GetVec3(), kBehindTheWall);
}

// Both path followers' profile pickers filter on the profile's settings class, named so in the
// editor; the go-to steering's picks only a named profile.
TEST(PathFollowerSettings, ProfilePickerFiltersOnTheProfileSettings)
{
    EnsureMetaStarted();
    const qCEntityCpntGoToSteeringSettings goTo;
    const qCEntityCpntPathfindingToDirectionSettings toDirection;
    for (const qCEntityCpntPicker* picker : {&goTo.m_oProfilePicker, &toDirection.m_oProfilePicker})
    {
        EXPECT_EQ(picker->m_pRequiredClass, qCEntityCpntPathfindingProfileSettings::s_pMetaClass);
        qCTString<qChar> label;
        picker->GetClassLabel(label);
        EXPECT_TRUE(std::string(label.CStr()).ends_with(" (Pathfinding Profile)")) << label.CStr();
    }
    EXPECT_FALSE(goTo.m_oProfilePicker.m_bAcceptAny);
}
} // namespace GoToSteeringTest
