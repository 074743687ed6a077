// Pathfinding to direction: the re-request rules, corner passing, the start test, the remaining
// distance, deactivation, the straight line without a profile, the path told in the log, and the
// stored minors.
#include "navigation/movement/PathfindingToDirection.h"

#include "entity/EntityLogicTestSupport.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "kernel/system/LogTestSupport.h"
#include "navigation/movement/PathDrawRecorder.h"
#include "navigation/movement/WalledFloorTestSupport.h"
#include "navigation/navmesh/OlderMinor.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PathfindingToDirectionTest
{
using C = qCEntityCpntPathfindingToDirection;
const qCVec3 kStart(4.0f, 0.0f, 4.0f);
const qCVec3 kBehindTheWall(12.0f, 0.0f, 4.0f);

qSTime At(f32 total)
{
    qSTime t;
    t.m_fElapsed = 0.1f;
    t.m_fTotal = total;
    return t;
}

f32 Horizontal(const qCVec3& a, const qCVec3& b)
{
    return std::hypot(b.m_fX - a.m_fX, b.m_fZ - a.m_fZ);
}

struct CVec3Log
{
    void On(const qCEntityValueUnionArg& value) { m_vValues.push_back(value.GetValue().GetVec3()); }
    std::vector<qCVec3> m_vValues;
};

class PathfindingToDirection : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_oFloor.Build(m_oScene);
        if (HasFatalFailure())
            return;
        NameSettings(m_oProfile, "Profile");
        NameSettings(m_oToDirection, "ToDirection");
        PickSource(m_oToDirection.m_oTarget, qCEntityValueUnion::Type_Vec3);
        m_oToDirection.m_oTarget.m_oDefault.SetVec3(kBehindTheWall);
    }
    void TearDown() override
    {
        EntityLogicTest::TearDown();
        m_oFloor.Leave();
    }
    C* Spawn(const qCVec3& at, bool withProfile)
    {
        if (withProfile)
        {
            Add(m_oProfile);
            PickCpnt(m_oToDirection.m_oProfilePicker, "Profile");
        }
        Add(m_oToDirection);
        Build(false);
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->EnterScene();
        Listen("ToDirection", C::kDistanceValueId, m_oDistances);
        auto* cpnt = Get<C>("ToDirection");
        cpnt->GetValueListeners(C::kDirectionValueId)->Append(qCEntityValueListener::FromMember<&CVec3Log::On>(&m_oDirections));
        cpnt->Activate();
        return cpnt;
    }
    void MoveTarget(const qCVec3& to)
    {
        qCEntityValueUnion value;
        value.SetVec3(to);
        Source()->Publish(value);
    }
    // The first point of the request as the path's start, or a marker when there is none.
    static qCVec3 FirstPoint(const C& cpnt)
    {
        return cpnt.GetRequest().GetPointCount() ? cpnt.GetRequest().GetFirstPoint() : qCVec3(-1.0f, -1.0f, -1.0f);
    }

    CWalledFloor m_oFloor;
    qCDetourSceneContext*& m_pContext = m_oFloor.m_pContext;
    qCDetourNavMeshByTiles& m_oMesh = m_oFloor.m_oMesh;
    qCEntityCpntPathfindingProfileSettings m_oProfile;
    qCEntityCpntPathfindingToDirectionSettings m_oToDirection;
    CVec3Log m_oDirections;
    CValueLog m_oDistances;
};

// A path is asked for while none is held; later only after the interval, or at once after a target
// change when the flag says so.
TEST_F(PathfindingToDirection, ReRequestRules)
{
    m_pContext->m_oWorld.AddNavMesh(m_oMesh);
    for (const bool onChange : {true, false})
    {
        SCOPED_TRACE(onChange ? "re-requested on change" : "only at the interval");
        m_oToDirection.m_oRequestOnTargetChange.m_oDefault.SetBool(onChange);
        C* cpnt = Spawn(kStart, true);
        ASSERT_EQ(m_oDirections.m_vValues.size(), 1u);
        EXPECT_EQ(m_oDirections.m_vValues[0], qCVec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(m_oDistances.Joined(), "f:0");
        cpnt->PreUpdate(At(0.1f));
        ASSERT_EQ(cpnt->GetRequest().GetStatus(), qSDetourRequestStatus::PathFound);
        ASSERT_GE(cpnt->GetRequest().GetPointCount(), 3u);
        EXPECT_EQ(cpnt->GetCornerIndex(), 0);
        EXPECT_EQ(cpnt->GetCorner(), cpnt->GetRequest().GetPoint(1));
        const u32 points = cpnt->GetRequest().GetPointCount();

        // The entity moves; within the interval the old path stays.
        m_pEntity->SetPositionRaw(qCVec3(5.0f, 0.0f, 5.0f), "");
        cpnt->PreUpdate(At(0.5f));
        EXPECT_EQ(FirstPoint(*cpnt), kStart);
        // A new target: at once, or still only at the interval.
        MoveTarget(qCVec3(12.0f, 0.0f, 6.0f));
        cpnt->PreUpdate(At(0.55f));
        EXPECT_EQ(FirstPoint(*cpnt) == kStart, !onChange);
        cpnt->PreUpdate(At(0.7f));
        EXPECT_EQ(FirstPoint(*cpnt), qCVec3(5.0f, 0.0f, 5.0f)) << "the interval passed";
        EXPECT_GE(cpnt->GetRequest().GetPointCount(), points - 1);
        cpnt->Deactivate();
        m_pEntity.reset();
        m_vpSettings.Clear();
        Add(m_oSource);
        m_oDirections.m_vValues.clear();
        m_oDistances.Clear();
    }
}

// The corner is passed when it lies behind the last direction: the direction turns to the next one
// in that step, with a vertical part then only; at the end it keeps pointing at the last point.
TEST_F(PathfindingToDirection, CornersArePassedAndTheDistanceLeftFollows)
{
    m_pContext->m_oWorld.AddNavMesh(m_oMesh);
    C* cpnt = Spawn(kStart, true);
    cpnt->PreUpdate(At(0.1f));
    const qCDetourRequest& request = cpnt->GetRequest();
    const u32 n = request.GetPointCount();
    ASSERT_GE(n, 3u);
    cpnt->StepUpdate(At(0.1f));
    const qCVec3 first = cpnt->GetDirection();
    const qCVec3 toCorner = request.GetPoint(1) - kStart;
    EXPECT_NEAR(first.m_fX, toCorner.m_fX / Horizontal(kStart, request.GetPoint(1)), 1e-5f);
    EXPECT_EQ(first.m_fY, 0.0f);
    f32 along = Horizontal(kStart, request.GetPoint(1));
    for (u32 i = 1; i + 1 < n; ++i)
        along += request.GetPoint(i).GetDistance(request.GetPoint(i + 1));
    ASSERT_EQ(m_oDistances.m_vValues.size(), 2u);
    EXPECT_NEAR(std::stof(m_oDistances.m_vValues.back().substr(2)), along, 1e-3f);

    // Just beyond the corner along the way there.
    const qCVec3 beyond = request.GetPoint(1) + first * 0.2f + qCVec3(0.0f, 0.3f, 0.0f);
    m_pEntity->SetPositionRaw(beyond, "");
    cpnt->StepUpdate(At(0.2f));
    EXPECT_EQ(cpnt->GetCornerIndex(), 1);
    EXPECT_EQ(cpnt->GetCorner(), request.GetPoint(2));
    qCVec3 expected = request.GetPoint(2) - beyond;
    expected.Normalize();
    EXPECT_NEAR(cpnt->GetDirection().m_fY, expected.m_fY, 1e-5f);
    EXPECT_NE(cpnt->GetDirection().m_fY, 0.0f) << "the step that passes a corner keeps the height";
    cpnt->StepUpdate(At(0.3f));
    EXPECT_EQ(cpnt->GetDirection().m_fY, 0.0f);

    // Past the last point there is no further corner: the direction turns back at it.
    for (u32 i = 2; i + 1 < n; ++i)
    {
        m_pEntity->SetPositionRaw(request.GetPoint(i) + cpnt->GetDirection() * 0.2f, "");
        cpnt->StepUpdate(At(0.4f));
    }
    EXPECT_EQ(cpnt->GetCornerIndex(), i32(n) - 2);
    EXPECT_EQ(cpnt->GetCorner(), request.GetLastPoint());
    cpnt->StepUpdate(At(0.4f));
    const qCVec3 forward = cpnt->GetDirection();
    m_pEntity->SetPositionRaw(request.GetLastPoint() + forward * 0.2f, "");
    cpnt->StepUpdate(At(0.5f));
    EXPECT_EQ(cpnt->GetCornerIndex(), i32(n) - 2);
    EXPECT_LT(cpnt->GetDirection().Dot(forward), 0.0f) << "pointing back at the last point";
    EXPECT_NEAR(std::stof(m_oDistances.m_vValues.back().substr(2)),
                Horizontal(m_pEntity->GetPosition(), request.GetLastPoint()), 1e-4f);

    // A straight two-point path: the distance left is the horizontal distance to its end.
    m_pEntity->SetPositionRaw(qCVec3(10.0f, 0.0f, 14.0f), "");
    cpnt->PreUpdate(At(1.0f));
    ASSERT_EQ(request.GetPointCount(), 2u);
    cpnt->StepUpdate(At(1.0f));
    EXPECT_NEAR(std::stof(m_oDistances.m_vValues.back().substr(2)),
                Horizontal(qCVec3(10.0f, 0.0f, 14.0f), kBehindTheWall), 1e-3f);

    // Deactivation publishes a zero direction and no distance.
    const size_t distances = m_oDistances.m_vValues.size();
    cpnt->Deactivate();
    EXPECT_EQ(m_oDirections.m_vValues.back(), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_oDistances.m_vValues.size(), distances);
    EXPECT_EQ(request.GetStatus(), qSDetourRequestStatus::NotAvailable);
}

// The log tells a path as it is found and again only when its point count changes, and tells its
// loss; a request that finds the same path again tells nothing, nor does a path never found.
TEST_F(PathfindingToDirection, TheLogTellsAPathOnlyAsItChanges)
{
    m_pContext->m_oWorld.AddNavMesh(m_oMesh);
    CLogCapture log;
    C* cpnt = Spawn(kStart, true);
    cpnt->PreUpdate(At(0.1f));
    const u32 points = cpnt->GetRequest().GetPointCount();
    ASSERT_GE(points, 3u) << "round the wall";
    const std::string round = "follows a path of " + std::to_string(points) + " points, its first corner at";
    EXPECT_TRUE(log.Contains({"Path finding: '", round}));
    cpnt->PreUpdate(At(0.7f));
    ASSERT_EQ(cpnt->GetRequest().GetPointCount(), points);
    EXPECT_EQ(log.Lines().size(), 1u) << "the same path again";

    // Straight on the wall's far side: two points; then off the mesh: lost, once.
    m_pEntity->SetPositionRaw(qCVec3(10.0f, 0.0f, 14.0f), "");
    cpnt->PreUpdate(At(1.3f));
    ASSERT_EQ(cpnt->GetRequest().GetPointCount(), 2u);
    EXPECT_TRUE(log.Contains({"follows a path of 2 points"}));
    m_pEntity->SetPositionRaw(qCVec3(-3.0f, 0.0f, 4.0f), "");
    cpnt->PreUpdate(At(1.9f));
    cpnt->PreUpdate(At(2.5f));
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(log.Contains({"Path finding: '", "has lost its path"}));
    cpnt->Deactivate();
    m_pEntity.reset();
    m_vpSettings.Clear();
    Add(m_oSource);

    log.Clear();
    cpnt = Spawn(qCVec3(-3.0f, 0.0f, 4.0f), true);
    cpnt->PreUpdate(At(0.1f));
    cpnt->PreUpdate(At(0.7f));
    EXPECT_TRUE(log.Lines().empty()) << "never found, nothing told";
}

// Off the mesh (the path starts 0.5 or more away) or without a profile, the entity heads straight
// for the target, or stays, by the setting.
TEST_F(PathfindingToDirection, WithoutAUsablePathItHeadsForTheTargetOrStays)
{
    struct Case
    {
        const char* what;
        bool withProfile;
        qCVec3 at;
        bool moveWithoutPath;
    };
    const Case cases[] = {
        {"no profile", false, kStart, true},
        {"no profile, staying", false, kStart, false},
        {"start off the mesh", true, qCVec3(-3.0f, 0.0f, 4.0f), true},
        {"start off the mesh, staying", true, qCVec3(-3.0f, 0.0f, 4.0f), false},
    };
    m_pContext->m_oWorld.AddNavMesh(m_oMesh);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_oToDirection.m_bMoveWithoutPath = c.moveWithoutPath;
        C* cpnt = Spawn(c.at, c.withProfile);
        cpnt->PreUpdate(At(1.0f));
        EXPECT_LT(cpnt->GetCornerIndex(), 0);
        EXPECT_EQ(cpnt->GetCorner(), c.moveWithoutPath ? kBehindTheWall : c.at);
        cpnt->StepUpdate(At(1.0f));
        if (c.moveWithoutPath)
        {
            qCVec3 straight = kBehindTheWall - c.at;
            straight.Normalize();
            EXPECT_NEAR(cpnt->GetDirection().m_fX, straight.m_fX, 1e-5f);
        }
        else
            EXPECT_EQ(cpnt->GetDirection(), qCVec3(0.0f, 0.0f, 0.0f)) << "a raw, unnormalised zero offset";
        cpnt->Deactivate();
        m_pEntity.reset();
        m_vpSettings.Clear();
        Add(m_oSource);
    }
}

// A path that fails the start test stays in the request: the distance left is measured along it
// from its first point, and once the target is passed its second point becomes the corner.
TEST_F(PathfindingToDirection, APathThatFailedTheStartTestStillCounts)
{
    m_pContext->m_oWorld.AddNavMesh(m_oMesh);
    const qCVec3 off(-3.0f, 0.0f, 4.0f);
    C* cpnt = Spawn(off, true);
    cpnt->PreUpdate(At(1.0f));
    const qCDetourRequest& request = cpnt->GetRequest();
    const u32 n = request.GetPointCount();
    ASSERT_GE(n, 2u) << "the failed path's points are kept";
    ASSERT_GE(Horizontal(off, request.GetPoint(0)), 0.5f);
    ASSERT_EQ(cpnt->GetCornerIndex(), -1);
    ASSERT_EQ(cpnt->GetCorner(), kBehindTheWall);
    cpnt->StepUpdate(At(1.0f));
    f32 along = Horizontal(off, request.GetPoint(0));
    for (u32 i = 0; i + 1 < n; ++i)
        along += request.GetPoint(i).GetDistance(request.GetPoint(i + 1));
    EXPECT_NEAR(std::stof(m_oDistances.m_vValues.back().substr(2)), along, 1e-3f);

    // Past the target the direction points back: the next corner is the kept path's second point.
    m_pEntity->SetPositionRaw(kBehindTheWall + qCVec3(1.0f, 0.0f, 0.0f), "");
    cpnt->StepUpdate(At(1.1f));
    EXPECT_EQ(cpnt->GetCornerIndex(), 0);
    EXPECT_EQ(cpnt->GetCorner(), request.GetPoint(1));
}

// With its own debug flag the direction is drawn from the entity, then an arrow to the target;
// without the flag neither.
TEST_F(PathfindingToDirection, DebugDrawShowsTheDirectionAndTheTargetUnderItsFlag)
{
    C* cpnt = Spawn(kStart, false);
    cpnt->PreUpdate(At(0.1f));
    cpnt->StepUpdate(At(0.1f));
    const std::vector<SPathDrawn> drawn = DrawnUnderFlag(*cpnt, m_oToDirection);
    ASSERT_EQ(drawn.size(), 2u);
    for (const SPathDrawn& arrow : drawn)
    {
        EXPECT_EQ(arrow.m_sKind, "arrow");
        EXPECT_EQ(arrow.m_v3At, kStart);
    }
    EXPECT_EQ(drawn[0].m_v3To, kStart + cpnt->GetDirection());
    EXPECT_NE(cpnt->GetDirection(), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(drawn[1].m_v3To, kBehindTheWall);
}

TEST_F(PathfindingToDirection, StoredMinorsKeepTheirDefaults)
{
    m_oToDirection.m_bMoveWithoutPath = false;
    m_oToDirection.m_fRequestInterval = 2.0f;
    m_oToDirection.m_oRequestOnTargetChange.m_oDefault.SetBool(false);
    for (u16 minor = 0; minor <= qCEntityCpntPathfindingToDirectionSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        std::vector<u8> bytes;
        {
            const COlderMinor<qCEntityCpntPathfindingToDirectionSettings> older(minor);
            bytes = SaveBinaryBytes(m_oToDirection);
        }
        qCEntityCpntPathfindingToDirectionSettings read;
        ASSERT_TRUE(LoadBinaryBytes(bytes, read));
        EXPECT_FALSE(read.m_bMoveWithoutPath);
        EXPECT_EQ(read.m_oTarget.m_oDefault.GetVec3(), kBehindTheWall);
        EXPECT_FLOAT_EQ(read.m_fRequestInterval, minor >= 1 ? 2.0f : 0.5f);
        EXPECT_EQ(read.m_oRequestOnTargetChange.m_oDefault.GetBool(), minor < 2);
        bytes.resize(bytes.size() - 3);
        qCEntityCpntPathfindingToDirectionSettings cut;
        EXPECT_FALSE(LoadBinaryBytes(bytes, cut)) << "a cut record fails";
    }
}
} // namespace PathfindingToDirectionTest
