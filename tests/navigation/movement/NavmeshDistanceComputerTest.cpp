// Nav-mesh distance computer: on and off the mesh, the profile's flags, a mesh change, activation
// without a profile, the instant flag, and the stored form.
#include "navigation/movement/NavmeshDistanceComputer.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityLogicTestSupport.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "navigation/movement/WalledFloorTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <vector>

namespace NavmeshDistanceComputerTest
{
using C = qCEntityCpntNavmeshDistanceComputer;
// The height 0 is near the mesh surface but need not lie on it, so the tests derive further
// heights from the measured nearest point.
const qCVec3 kOnFloor(4.0f, 0.0f, 4.0f);

// The listener is given the address of the log, so the log has to stay in place while the
// component can still publish. Values are kept in order, which lets a test count publications as
// well as read them.
struct CPointLog
{
    void On(const qCEntityValueUnionArg& value) { m_vValues.push_back(value.GetValue().GetVec3()); }
    std::vector<qCVec3> m_vValues;
};

struct CFloatLog
{
    void On(const qCEntityValueUnionArg& value) { m_vValues.push_back(value.GetValue().GetFloat()); }
    std::vector<f32> m_vValues;
};

class NavmeshDistanceComputer : public EntityLogicTest
{
protected:
    // A fatal assertion inside Build returns only from Build, so the failure is checked here
    // before the mesh is used. The extents are bound to the test's source, with (1, 1, 1) as the
    // default, so that a test can publish a different box later.
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_oFloor.Build(m_oScene);
        if (HasFatalFailure())
            return;
        m_oFloor.m_pContext->m_oWorld.AddNavMesh(m_oFloor.m_oMesh);
        NameSettings(m_oProfile, "Profile");
        NameSettings(m_oComputer, "Computer");
        PickSource(m_oComputer.m_oExtents, qCEntityValueUnion::Type_Vec3);
        m_oComputer.m_oExtents.m_oDefault.SetVec3(qCVec3(1.0f, 1.0f, 1.0f));
    }
    // The base teardown runs before the floor leaves, the reverse of the order in SetUp.
    void TearDown() override
    {
        EntityLogicTest::TearDown();
        m_oFloor.Leave();
    }
    // The entity (its locator is the entity itself) at the point, the computer activated.
    C* Spawn(const qCVec3& at, bool withProfile = true)
    {
        // The position is set before the entity enters the scene, and the listeners are attached
        // before Activate, because activation already takes a measure: the tests expect one logged
        // value right after this returns.
        if (withProfile)
            Add(m_oProfile);
        Add(m_oComputer);
        Build(false);
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->EnterScene();
        Listen("Computer", C::kOnMeshValueId, m_oOnMesh);
        auto* cpnt = Get<C>("Computer");
        cpnt->GetValueListeners(C::kNearestPointValueId)
            ->Append(qCEntityValueListener::FromMember<&CPointLog::On>(&m_oNearest));
        cpnt->GetValueListeners(C::kDistanceValueId)->Append(qCEntityValueListener::FromMember<&CFloatLog::On>(&m_oDistances));
        cpnt->Activate();
        return cpnt;
    }
    // The floor polygon under the point.
    u32 PolyAt(const qCVec3& point)
    {
        // Detour uses 0 as the null polygon reference, so a successful search alone is not enough
        // and the reference is checked too.
        u32 ref = 0;
        qCVec3 nearest;
        EXPECT_TRUE(m_oFloor.m_oMesh.FindNearestPoly(point, qCVec3(1.0f, 1.0f, 1.0f), ref, nearest));
        EXPECT_NE(ref, 0u);
        return ref;
    }

    CWalledFloor m_oFloor;
    qCEntityCpntPathfindingProfileSettings m_oProfile;
    qCEntityCpntNavmeshDistanceComputerSettings m_oComputer;
    CValueLog m_oOnMesh;
    CPointLog m_oNearest;
    CFloatLog m_oDistances;
};

// On the floor: on mesh, the nearest point under the point, a small distance; 1.5 above the mesh
// the default box finds nothing, and the last nearest point and distance stay unpublished.
TEST_F(NavmeshDistanceComputer, OnAndAboveTheMesh)
{
    C* cpnt = Spawn(kOnFloor);
    ASSERT_NE(cpnt->GetProfile(), nullptr);
    EXPECT_EQ(cpnt->GetNavMesh(), &m_oFloor.m_oMesh);
    EXPECT_TRUE(cpnt->IsPhaseRegistered(EntityPhase_PostUpdate));
    EXPECT_EQ(m_oOnMesh.Joined(), "b:1");
    ASSERT_EQ(m_oNearest.m_vValues.size(), 1u);
    const qCVec3 nearest = m_oNearest.m_vValues[0];
    EXPECT_FLOAT_EQ(nearest.m_fX, kOnFloor.m_fX);
    EXPECT_FLOAT_EQ(nearest.m_fZ, kOnFloor.m_fZ);
    EXPECT_NEAR(nearest.m_fY, 0.0f, 0.3f);
    ASSERT_EQ(m_oDistances.m_vValues.size(), 1u);
    // The expected distance comes from the published point rather than from 0, since the mesh
    // height may differ from the floor by up to the 0.3 allowed above.
    EXPECT_FLOAT_EQ(m_oDistances.m_vValues[0], std::fabs(nearest.m_fY - kOnFloor.m_fY));

    // Each post-update measures again from where the entity is now.
    m_pEntity->SetPositionRaw(qCVec3(4.0f, nearest.m_fY + 0.5f, 6.0f), "");
    cpnt->PostUpdate(qSTime());
    EXPECT_EQ(m_oOnMesh.Joined(), "b:1 b:1");
    ASSERT_EQ(m_oDistances.m_vValues.size(), 2u);
    EXPECT_NEAR(m_oDistances.m_vValues[1], 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(m_oNearest.m_vValues[1].m_fZ, 6.0f);

    // The extents count from the centre: a box of 1 reaches the mesh from 0.5 above but not from
    // 1.5. Off the mesh just the flag is published, so the other two logs stay at two entries.
    // With a height of 2 the same position is on the mesh again, at distance 1.5.
    m_pEntity->SetPositionRaw(qCVec3(4.0f, nearest.m_fY + 1.5f, 4.0f), "");
    cpnt->PostUpdate(qSTime());
    EXPECT_EQ(m_oOnMesh.Joined(), "b:1 b:1 b:0");
    EXPECT_EQ(m_oNearest.m_vValues.size(), 2u);
    EXPECT_EQ(m_oDistances.m_vValues.size(), 2u);
    // A taller box reaches it again.
    Source()->Publish(qCEntityValueUnion(qCVec3(1.0f, 2.0f, 1.0f)));
    cpnt->PostUpdate(qSTime());
    EXPECT_EQ(m_oOnMesh.Joined(), "b:1 b:1 b:0 b:1");
    EXPECT_NEAR(m_oDistances.m_vValues.back(), 1.5f, 1e-4f);

    cpnt->Deactivate();
    EXPECT_FALSE(cpnt->IsPhaseRegistered(EntityPhase_PostUpdate));
}

// The polygon's low flag bits against the profile's include and exclude flags.
TEST_F(NavmeshDistanceComputer, PolygonFlagsPassTheProfile)
{
    C* cpnt = Spawn(kOnFloor);
    // A reference into the live profile, so the masks written in the loop apply to the next
    // measure without activating again.
    qSDetourQueryFilter& filter = cpnt->GetProfile()->m_oRequestProfile.m_oFilter;
    // Looked up once, because a Detour reference encodes the tile and polygon, not the flags, and
    // stays valid while the flags change.
    const u32 ref = PolyAt(kOnFloor);
    struct Case
    {
        u16 polyFlags, include, exclude;
        bool onMesh;
    };
    // A polygon passes when its low 8 bits share a bit with the include mask and none with the
    // exclude mask. 0x03 meets include 0x01 but also exclude 0x02, so it fails; 0x05 meets include
    // 0x04 and misses 0x02, so it passes. 0x100 has no low bits left and fails even against
    // 0xFFFF.
    const Case cases[] = {
        {0x01, 0xFFFF, 0x0000, true},  {0x02, 0x0001, 0x0000, false}, {0x03, 0x0001, 0x0002, false},
        {0x05, 0x0004, 0x0002, true},  {0x100, 0xFFFF, 0x0000, false}, // only the low 8 bits count
        {0x01, 0x0101, 0x0100, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << k.polyFlags << " " << k.include << " " << k.exclude);
        ASSERT_TRUE(dtStatusSucceed(m_oFloor.m_oMesh.m_pDetourMesh->setPolyFlags(ref, k.polyFlags)));
        filter.m_includeFlags = k.include;
        filter.m_excludeFlags = k.exclude;
        // Cleared for each row so that the log holds the result of this row's measure alone.
        m_oOnMesh.Clear();
        cpnt->PostUpdate(qSTime());
        EXPECT_EQ(m_oOnMesh.Joined(), k.onMesh ? "b:1" : "b:0");
    }
}

// The profile's mesh changing while resolved: the next measure uses the new one; without one the
// search runs again and finds the floor.
TEST_F(NavmeshDistanceComputer, FollowsTheProfilesMesh)
{
    C* cpnt = Spawn(kOnFloor);
    qCEntityCpntPathfindingProfile* profile = cpnt->GetProfile();
    qCDetourNavMeshByTiles empty;
    // The component takes over the new mesh at once, before any post-update. An empty mesh is
    // still a mesh, so the next measure reports off the mesh and does not search for another.
    profile->SetNavigationWorld(&empty);
    EXPECT_EQ(cpnt->GetNavMesh(), &empty);
    m_oOnMesh.Clear();
    cpnt->PostUpdate(qSTime());
    EXPECT_EQ(m_oOnMesh.Joined(), "b:0");
    // A null mesh leaves the component without one until the next post-update, which searches the
    // scene again and finds the floor.
    profile->SetNavigationWorld(nullptr);
    EXPECT_EQ(cpnt->GetNavMesh(), nullptr);
    cpnt->PostUpdate(qSTime());
    EXPECT_EQ(cpnt->GetNavMesh(), &m_oFloor.m_oMesh);
    EXPECT_EQ(m_oOnMesh.Joined(), "b:0 b:1");
    cpnt->Deactivate();
    // Unresolved, it no longer hears the profile.
    cpnt->UnresolveLinks();
    EXPECT_EQ(cpnt->GetNavMesh(), nullptr);
    profile->SetNavigationWorld(&empty);
    EXPECT_EQ(cpnt->GetNavMesh(), nullptr);
    // The mesh is a local of this test, so the profile has to let go of its pointer before the
    // test returns and the fixture tears the entity down.
    profile->SetNavigationWorld(nullptr);
}

// Without a profile the activation ends at once and nothing is published; with the instant flag one
// measure is taken and the component deactivates.
TEST_F(NavmeshDistanceComputer, NoProfileAndInstant)
{
    C* cpnt = Spawn(kOnFloor, false);
    EXPECT_EQ(cpnt->GetProfile(), nullptr);
    EXPECT_FALSE(cpnt->IsActive());
    EXPECT_FALSE(cpnt->IsPhaseRegistered(EntityPhase_PostUpdate));
    EXPECT_EQ(m_oOnMesh.Joined(), "");
    // The entity is dropped and the settings list emptied so that Spawn can build again. Clearing
    // also removes the source the extents are bound to, hence it is added back. The old component
    // pointer must not be used until Spawn replaces it.
    cpnt->Deactivate();
    m_pEntity.reset();
    m_vpSettings.Clear();
    Add(m_oSource);

    m_oComputer.m_bAutoDeactivate = true;
    cpnt = Spawn(kOnFloor);
    // The first half published nothing, so this single entry comes from the instant measure taken
    // during activation.
    EXPECT_EQ(m_oOnMesh.Joined(), "b:1");
    EXPECT_FALSE(cpnt->IsPhaseRegistered(EntityPhase_PostUpdate));
    EXPECT_FALSE(cpnt->IsActive());
}

TEST(NavmeshDistanceComputerSettings, IdentityAndStoredForm)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCEntityCpntNavmeshDistanceComputerSettings::GetStaticMetaClass();
    // The type ids are pinned as literal numbers, separately for the settings and the component,
    // so a change to either shows up here.
    EXPECT_EQ(meta->GetTypeId(), 0x144AD280u);
    EXPECT_EQ(ToStdString(meta->GetLabel()), "Navmesh distance computer");
    EXPECT_EQ(qCEntityCpntNavmeshDistanceComputer::GetStaticMetaClass()->GetTypeId(), 0x144AD27Fu);
    qCEntityCpntNavmeshDistanceComputerSettings written;
    EXPECT_FALSE(written.m_bAutoDeactivate);
    EXPECT_TRUE(written.GetDefaultAutoDeactivate()) << "older files read as instant";
    EXPECT_EQ(written.GetOrderPriority(), 200);
    EXPECT_EQ(written.GetCpntMetaClass(), qCEntityCpntNavmeshDistanceComputer::s_pMetaClass);
    EXPECT_EQ(written.m_oExtents.m_oDefault.GetVec3(), qCVec3(1.0f, 1.0f, 1.0f));
    // The values written differ from the defaults, so a field lost on the way through either
    // format cannot pass by accident.
    written.m_oExtents.m_oDefault.SetVec3(qCVec3(2.0f, 0.5f, 3.0f));
    PickCpnt(written.m_oProfilePicker, "Profile");
    written.m_oLocator.m_oOffset.AddPositionDefault(qCVec3(0.0f, 1.25f, 0.0f));
    const std::string text = SaveToText(written);
    const std::vector<u8> bytes = SaveBinaryBytes(written);
    qCEntityCpntNavmeshDistanceComputerSettings fromText, fromBinary;
    ASSERT_TRUE(LoadFromText(text, fromText)) << text;
    ASSERT_TRUE(LoadBinaryBytes(bytes, fromBinary));
    // Text and binary are two separate paths, and both must give back the same extents, picker id
    // and offset.
    for (const auto* read : {&fromText, &fromBinary})
    {
        EXPECT_EQ(read->m_oExtents.m_oDefault.GetVec3(), qCVec3(2.0f, 0.5f, 3.0f));
        EXPECT_EQ(read->m_oProfilePicker.m_oMainId, written.m_oProfilePicker.m_oMainId);
        EXPECT_EQ(read->m_oLocator.m_oOffset.GetDefault(qCEntity3dTransformPicker::PositionY), 1.25f);
    }
    // The copy lacks the last three bytes, and the load has to report that rather than accept a
    // partial record.
    std::vector<u8> cut(bytes.begin(), bytes.end() - 3);
    qCEntityCpntNavmeshDistanceComputerSettings failed;
    EXPECT_FALSE(LoadBinaryBytes(cut, failed)) << "a cut record fails";
}
} // namespace NavmeshDistanceComputerTest
