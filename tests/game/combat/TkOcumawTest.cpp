// The Ocumaw: the eye spawned onto the creature and following the point above it, the published
// placement, the tether that holds the vacuum's holder within its radius, the holds broken by the
// holder's hurt state or a disabled eye, and the bone chain bent towards the eye.
#include "game/player/TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "game/combat/TkOcumaw.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkVacuum.h"
#include "game/player/states/TkBodyStates.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The fixture's own entity m_pEntity is the creature: it carries the manager, a spawner and a
// marker for the on-hit pick. Eyes and holders are separate entities built by Other(). A test
// normally runs EyeEntity(), Start() and Hold() in that order, then drives the manager by calling
// its methods directly.
class TkOcumawTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        // These names tie the components together: the picks below and the later Get<>() calls
        // find them by the same strings, so a renamed component has to change in all three places.
        TkName(m_oManager, "manager");
        TkName(m_oSpawner, "spawner");
        TkName(m_oOnHit, "onhit");
        TkPick(m_oManager.m_oEyeSpawnerPicker, "spawner");
        TkPick(m_oManager.m_oOnHolderHitCpntPicker, "onhit");
        Add(m_oManager);
        Add(m_oSpawner);
        Add(m_oOnHit);
        // Build() comes after the names, picks and Add() calls, since the entity is made from what
        // has been added so far.
        Build();
        m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "test");
    }
    void TearDown() override
    {
        // m_pEntity lives in the base class, so without this reset it would be destroyed only
        // after the settings members of this class, from which it was built. Both kinds of entity
        // therefore go here, while the settings still exist.
        m_pEntity.reset();
        m_vpOthers.clear();
    }
    // Builds a further entity from the given settings. m_vpOthers owns it, so the returned pointer
    // holds until TearDown(); later calls may grow the vector, but that moves only the unique_ptrs
    // and not the entities.
    qCEntity* Other(std::initializer_list<qIEntityCpntSettings*> settings)
    {
        qCTVector<qIEntityCpntSettings*> list;
        for (qIEntityCpntSettings* s : settings)
            list.Append(s);
        m_vpOthers.push_back(MakeEntity(list));
        return m_vpOthers.back().get();
    }
    template <class T>
    static T* Find(qCEntity* entity)
    {
        // The cast is unchecked: its correctness rests on the lookup having used the meta class of
        // the same T.
        return static_cast<T*>(entity->FindCpnt(T::s_pMetaClass));
    }
    // The manager activated with the given entity as the spawner's last one.
    qCTkEntityCpntOcumawEyeManager* Start(qCEntity* spawned)
    {
        auto* manager = Get<qCTkEntityCpntOcumawEyeManager>("manager");
        // The entity has to be in the spawner's list before Activate(), because the manager takes
        // its eye during activation; tests read GetEye() straight after this call. A second
        // Start() in one test appends the new eye behind whatever the list still holds.
        Get<qCEntityCpntEntitySpawner>("spawner")->m_vpSpawnedEntities.Append(spawned);
        manager->Activate();
        return manager;
    }
    qCEntity* EyeEntity()
    {
        // Both components are activated here by hand, so the eye is already running when Start()
        // passes its entity to the manager.
        qCEntity* eye = Other({&m_oEye, &m_oAspirable});
        Find<qCTkEntityCpntOcumawEye>(eye)->Activate();
        Find<qCTkEntityCpntAspirable>(eye)->Activate();
        return eye;
    }
    // The manager holding its eye through a vacuum on an entity at holderAt.
    qCTkEntityCpntVacuum* Hold(qCTkEntityCpntOcumawEyeManager* manager, const qCVec3& holderAt)
    {
        // The hurt state is built but left inactive, so the hold lasts until a test activates it.
        qCEntity* holder = Other({&m_oVacuum, &m_oHurt});
        holder->SetPosition(holderAt, "test");
        auto* vacuum = Find<qCTkEntityCpntVacuum>(holder);
        vacuum->Activate();
        // EXPECT rather than ASSERT, because a fatal Google Test assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(vacuum->AddToInventory(manager->GetEyeAspirable()));
        manager->GetEyeAspirable()->Catch(vacuum, false);
        // This call gets only a flag and not the vacuum, so the vacuum and the aspirable have to
        // be linked by the two steps before it. Afterwards GetHolder() returns the vacuum.
        manager->_SetHeld(true);
        return vacuum;
    }
    void Step(f32 dt) { m_oHost.RunPhase(EntityPhase_PostUpdate, dt); }

    qCTkEntityCpntOcumawEyeManagerSettings m_oManager;
    qCEntityCpntEntitySpawnerSettings m_oSpawner;
    // Its component does no work the tests look at beyond its active flag, which tells whether the
    // on-hit pick was fired.
    CTkMarkCpntSettings m_oOnHit;
    qCTkEntityCpntOcumawEyeSettings m_oEye;
    qCTkEntityCpntAspirableSettings m_oAspirable;
    qCTkEntityCpntVacuumSettings m_oVacuum;
    qCTkEntityCpntEnhancedStateHurtSettings m_oHurt;
    std::vector<std::unique_ptr<qCEntity>> m_vpOthers;
};
} // namespace

// Goes through one life of the eye: bound on activation, moved by _Follow(), its placement
// published by PostUpdate(), and unbound on deactivation.
TEST_F(TkOcumawTest, TheEyeSpawnsOnTheCreatureFollowsAboveItAndIsPlaced)
{
    // The creature is moved off the origin before the start. The test has not placed the eye
    // itself, so finding it at x 2 further down shows that the manager put it there.
    m_pEntity->SetPosition(qCVec3(2.0f, 0.0f, 0.0f), "test");
    qCEntity* eye = EyeEntity();
    auto* manager = Start(eye);
    // Fatal, since the lines below dereference GetEye().
    ASSERT_EQ(manager->GetEye(), Find<qCTkEntityCpntOcumawEye>(eye));
    EXPECT_EQ(manager->GetEyeAspirable(), Find<qCTkEntityCpntAspirable>(eye));
    EXPECT_EQ(manager->GetEye()->GetManager(), manager);
    EXPECT_EQ(eye->GetPosition().m_fX, 2.0f);
    Listen(manager, qCTkEntityCpntOcumawEyeManager::kDistanceValueId, m_aoLogs[0]);
    Listen(manager, qCTkEntityCpntOcumawEyeManager::kMidpointValueId, m_aoLogs[1]);
    // On the creature: no placement is published.
    manager->PostUpdate(qSTime());
    EXPECT_EQ(m_aoLogs[0].Joined(), "");

    struct Case
    {
        // The target height is the creature's 0 plus the eye height 1; the expected values are the
        // eye's height after a single call.
        f32 m_fStartY, m_fDt, m_fExpectedY;
    };
    // Eye height 1: within the 0.05 snap the eye lands on the target, farther it moves by dt x 0.3.
    for (const Case& c : {Case{0.96f, 0.5f, 1.0f}, Case{-1.0f, 0.5f, -0.7f}, Case{3.0f, 1.0f, 2.4f}})
    {
        eye->SetPosition(qCVec3(2.0f, c.m_fStartY, 0.0f), "test");
        // The step is a share of the remaining gap, not a fixed length. From -1 the gap is 2 and
        // the share 0.5 x 0.3 = 0.15, giving -0.7; from 3 the gap is -2 and the share 0.3, giving
        // 2.4. From 0.96 the gap of 0.04 is inside the snap, so the eye lands on exactly 1.
        manager->GetEye()->_Follow(c.m_fDt);
        EXPECT_NEAR(eye->GetPosition().m_fY, c.m_fExpectedY, 1e-5f) << c.m_fStartY;
        EXPECT_EQ(eye->GetPosition().m_fX, 2.0f);
    }
    eye->SetPosition(qCVec3(2.0f, 4.0f, 0.0f), "test");
    manager->PostUpdate(qSTime());
    // With the creature at (2 0 0) and the eye at (2 4 0) the distance is 4 and the midpoint (2 2
    // 0). The log was empty before, so a lone "4" also shows that the _Follow() calls published no
    // distance.
    EXPECT_EQ(m_aoLogs[0].Joined(), "4");
    EXPECT_EQ(m_aoLogs[1].Joined(), "(2 2 0)");

    // Deactivation hands the eye back and unbinds it.
    manager->Deactivate();
    EXPECT_EQ(manager->GetEye(), nullptr);
    // The link is cleared from both ends. The eye's entity itself lives on in m_vpOthers, which is
    // why it can still be queried here.
    EXPECT_EQ(Find<qCTkEntityCpntOcumawEye>(eye)->GetManager(), nullptr);
}

TEST_F(TkOcumawTest, ASpawnedEntityWithoutAnEyeIsHandedBack)
{
    // The entity does carry an aspirable, so the null GetEyeAspirable() below shows that the
    // manager does not keep an aspirable whose entity lacks the eye component.
    qCEntity* plain = Other({&m_oAspirable});
    auto* manager = Start(plain);
    EXPECT_EQ(manager->GetEye(), nullptr);
    EXPECT_EQ(manager->GetEyeAspirable(), nullptr);
}

// Each case gives the same manager a fresh eye and holder, checks what the hold sets on the
// vacuum, runs one update and checks that deactivation takes it all back.
TEST_F(TkOcumawTest, TheTetherHoldsTheHolderWithinItsRadiusAndTheCreatureFacesThem)
{
    struct Case
    {
        f32 m_fHolderX, m_fHolderZ, m_fSetBackX, m_fSetBackZ;
        const char* m_pTension;
    };
    // The radius is the default 10 and the tension is distance over radius, capped at 1. A holder
    // at 12 is set back to 10 with tension 1 and not 1.2; one at 5 stays put with 0.5, as does
    // (-3, -4), whose distance is also 5.
    const Case cases[] = {{0.0f, 12.0f, 0.0f, 10.0f, "1"}, {5.0f, 0.0f, 5.0f, 0.0f, "0.5"},
                          {-3.0f, -4.0f, -3.0f, -4.0f, "0.5"}};
    for (u32 i = 0; i < 3; ++i)
    {
        const Case& c = cases[i];
        qCEntity* eye = EyeEntity();
        auto* manager = Start(eye);
        qCTkEntityCpntVacuum* vacuum = Hold(manager, qCVec3(c.m_fHolderX, 0.0f, c.m_fHolderZ));
        ASSERT_EQ(manager->GetHolder(), vacuum);
        // The anchor, the permission slot, the locked target and the aim filter are in place
        // before the first PostUpdate(), so the hold alone has to set them.
        EXPECT_EQ(vacuum->GetAnchor(), m_pEntity.get());
        EXPECT_TRUE(vacuum->HasPermissionSlot());
        EXPECT_TRUE(vacuum->IsPermitted());
        EXPECT_EQ(vacuum->GetLockedTarget(), m_pEntity.get());
        EXPECT_TRUE(vacuum->HasAimFilter());
        // The manager outlives the case: each case listens with a log of its own.
        CTkValueLog& tension = m_aoLogs[i];
        Listen(manager, qCTkEntityCpntOcumawEyeManager::kTensionValueId, tension);
        eye->SetPosition(qCVec3(0.0f, 1.0f, 0.0f), "test");
        manager->PostUpdate(qSTime());
        const qCVec3 at = vacuum->GetEntity()->GetPosition();
        EXPECT_NEAR(at.m_fX, c.m_fSetBackX, 1e-4f);
        EXPECT_NEAR(at.m_fZ, c.m_fSetBackZ, 1e-4f);
        EXPECT_EQ(tension.Joined(), c.m_pTension);
        // The creature's forward axis points at the holder in the horizontal plane.
        const qCVec3 forward = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        // Scales the expected offset to unit length, for instance (-3, -4) / 5 = (-0.6, -0.8).
        // This needs a holder off the creature's vertical, as the length would otherwise be 0;
        // that situation is tested separately below.
        const f32 length = std::sqrt(c.m_fSetBackX * c.m_fSetBackX + c.m_fSetBackZ * c.m_fSetBackZ);
        EXPECT_NEAR(forward.m_fX, c.m_fSetBackX / length, 1e-4f);
        EXPECT_NEAR(forward.m_fZ, c.m_fSetBackZ / length, 1e-4f);
        // Ends the hold without a release by the vacuum, so the manager has to clear what it set
        // on it. It also leaves the manager ready for the next Start().
        manager->Deactivate();
        EXPECT_EQ(vacuum->GetAnchor(), nullptr);
        EXPECT_FALSE(vacuum->HasPermissionSlot());
        EXPECT_FALSE(vacuum->HasAimFilter());
        // Back to the default rotation, so that the heading found in the next case comes from that
        // case's own update.
        m_pEntity->SetRotation(qCQuaternion());
    }
    // A holder on the creature's vertical gives no heading: the creature turns to +z.
    qCQuaternion turned;
    // The creature first looks along +x. Starting from the default rotation, a result of +z could
    // not be told apart from no turn at all.
    turned.SetLookRotation(qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f));
    m_pEntity->SetRotation(turned);
    qCEntity* eye = EyeEntity();
    auto* manager = Start(eye);
    // Straight above the creature, so the horizontal offset is zero.
    Hold(manager, qCVec3(0.0f, 2.0f, 0.0f));
    eye->SetPosition(qCVec3(0.0f, 1.0f, 0.0f), "test");
    manager->PostUpdate(qSTime());
    const qCVec3 forward = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(forward.m_fX, 0.0f, 1e-4f);
    EXPECT_NEAR(forward.m_fZ, 1.0f, 1e-4f);
    manager->Deactivate();
}

// Two ways to break a hold, told apart by the on-hit component: a hurt holder fires it, a disabled
// eye does not.
TEST_F(TkOcumawTest, TheHolderHurtOrADisabledEyeMakesTheVacuumLetGo)
{
    {
        qCEntity* eye = EyeEntity();
        auto* manager = Start(eye);
        qCTkEntityCpntVacuum* vacuum = Hold(manager, qCVec3(0.0f, 0.0f, 2.0f));
        // Attached after Hold(), so the log misses the value of the catch and should end with a
        // single 0.
        Listen(manager, qCTkEntityCpntOcumawEyeManager::kHeldValueId, m_aoLogs[0]);
        ASSERT_TRUE(vacuum->Holds(manager->GetEyeAspirable()));
        // No update runs between this activation and the checks, so the manager must react to the
        // hurt state at once.
        Find<qCTkEntityCpntEnhancedStateHurt>(vacuum->GetEntity())->Activate();
        EXPECT_FALSE(vacuum->Holds(manager->GetEyeAspirable()));
        EXPECT_EQ(manager->GetEyeAspirable()->GetVacuum(), nullptr);
        EXPECT_TRUE(Get<CTkMarkCpnt>("onhit")->IsActive());
        // The vacuum has already let go of the aspirable; the manager's own held flag is lowered
        // here by hand, and its holder is checked only afterwards.
        manager->_SetHeld(false);
        EXPECT_EQ(manager->GetHolder(), nullptr);
        EXPECT_EQ(m_aoLogs[0].Joined(), "0");
        manager->Deactivate();
    }
    {
        // The first block left this component active. Without the reset, the last check of this
        // block would see that old activation.
        Get<CTkMarkCpnt>("onhit")->Deactivate();
        qCEntity* eye = EyeEntity();
        auto* manager = Start(eye);
        qCTkEntityCpntVacuum* vacuum = Hold(manager, qCVec3(0.0f, 0.0f, 2.0f));
        // A second log, because the first one already contains the 0 from the block above.
        CTkValueLog& enabled = m_aoLogs[1];
        Listen(manager->GetEye(), qCTkEntityCpntOcumawEye::kEnabledValueId, enabled);
        // The value is fed straight into the handler. It must reach the eye, which publishes 0 and
        // reports itself disabled, and it must also make the vacuum release the aspirable.
        manager->_OnEyeEnabledChanged(qCEntityValueUnion(false));
        EXPECT_EQ(enabled.Joined(), "0");
        EXPECT_FALSE(manager->GetEye()->IsEnabled());
        EXPECT_FALSE(vacuum->Holds(manager->GetEyeAspirable()));
        EXPECT_FALSE(Get<CTkMarkCpnt>("onhit")->IsActive());
        manager->Deactivate();
    }
}

namespace
{
// A matrix that differs from a default-constructed one in its translation alone, so the bone
// checks can compare positions.
qCMatrix4 At(f32 x, f32 y, f32 z)
{
    qCMatrix4 m;
    m.SetTranslation(qCVec3(x, y, z));
    return m;
}
} // namespace

TEST_F(TkOcumawTest, TheBoneChainBendsTowardsTheEyeAndTheBoneCarriesItsChildren)
{
    // The parent index of a bone that has no parent.
    constexpr u32 kRoot = 0xFFFFFFFFu;
    // 0 root, 1 grandparent, 2 parent, 3 bone, 4 the bone's child, 5 a second child of the parent.
    qCTVector<u32> parents;
    // Entry i is the parent of bone i, so bone 3 has the ancestors 2, 1 and 0, and bone 5 branches
    // off at bone 2.
    for (u32 p : {kRoot, 0u, 1u, 2u, 3u, 2u})
        parents.Append(p);
    qCTVector<qCMatrix4> pose;
    for (f32 y : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 2.5f})
        pose.Append(At(0.0f, y, 0.0f));
    // The bend works in place; the untouched copy in pose serves as the reference for bones that
    // must not move.
    qCTVector<qCMatrix4> bent = pose;
    // The object is shifted by 10 along x while the pose is in its own frame. Using the world eye
    // position directly would bend the bones sideways by 10.
    const qCMatrix4 world = At(10.0f, 0.0f, 0.0f);
    const qCVec3 eye(10.0f, 3.0f, 3.0f);
    ASSERT_TRUE(TkBendBoneChain(bent, parents, 3, world, eye));
    // The targets in the object's frame: the eye at (0 3 3); the parent and grandparent part way.
    EXPECT_NEAR(bent[3].GetTranslation().m_fZ, 3.0f, 1e-5f);
    // The weight towards the eye is 1 for the bone, 0.67 for its parent and 0.34 for its
    // grandparent. The parent starts at (0 2 0) and goes to y 0.66 + 2.01 = 2.67 and z 2.01; the
    // grandparent reaches z 1.02.
    EXPECT_NEAR(bent[2].GetTranslation().m_fZ, 0.67f * 3.0f, 1e-5f);
    EXPECT_NEAR(bent[2].GetTranslation().m_fY, 0.33f * 2.0f + 0.67f * 3.0f, 1e-5f);
    EXPECT_NEAR(bent[1].GetTranslation().m_fZ, 0.34f * 3.0f, 1e-5f);
    // Compared exactly rather than within a tolerance, as the root's matrix must not be written
    // with a recomputed value.
    EXPECT_TRUE(bent[0] == pose[0]);
    // The bone's child keeps its place relative to the bone; the parent's other child stays put.
    EXPECT_NEAR(bent[4].GetTranslation().m_fY - bent[3].GetTranslation().m_fY, 1.0f, 1e-5f);
    // The bone moves from (0 3 0) to (0 3 3), so its child goes from (0 4 0) to (0 4 3).
    EXPECT_NEAR(bent[4].GetTranslation().m_fZ, 3.0f, 1e-5f);
    EXPECT_TRUE(bent[5] == pose[5]);

    // Without a great-grandparent, or with the bone outside the pose, nothing moves.
    for (i32 bone : {2, 6, -1})
    {
        qCTVector<qCMatrix4> same = pose;
        // Bone 2 has parent 1 and grandparent 0, and then the chain ends. Index 6 is one past the
        // six bones, and -1 lies below the first. A refused call must leave the pose as it was,
        // not half bent.
        EXPECT_FALSE(TkBendBoneChain(same, parents, bone, world, eye)) << bone;
        for (u32 i = 0; i < same.GetCount(); ++i)
            EXPECT_TRUE(same[i] == pose[i]);
    }
}

TEST(TkOcumawSettingsTest, RegistrationAndStoredFormsPerMinorVersion)
{
    // This test has no fixture, so it starts the meta system itself before looking up classes.
    EnsureMetaStarted();
    // The pair in braces is the major and minor version. The component classes expect neither a
    // version nor a label, unlike their settings.
    const qSExpectedClass rows[] = {
        {"qCTkEntityCpntOcumawEyeManagerSettings", 0x14308750u, "qIEntityCpntSettings", {1, 5},
         "Tiklins Ocumaw Eye Manager"},
        {"qCTkEntityCpntOcumawEyeManager", 0x14308751u, "qIEntityCpnt", {}, nullptr},
        {"qCTkEntityCpntOcumawEyeSettings", 0x1430874Eu, "qIEntityCpntSettings", {1, 2}, "Tiklins Ocumaw Eye"},
        {"qCTkEntityCpntOcumawEye", 0x1430874Fu, "qIEntityCpnt", {}, nullptr},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);
    // Setting a version needs the mutable concrete class, while s_pMetaClass is a const interface
    // pointer. The change hits the one shared class object, so it stays in force until it is set
    // back.
    auto* managerMeta = static_cast<qCMetaClass*>(
        const_cast<qIMetaClass*>(qCTkEntityCpntOcumawEyeManagerSettings::s_pMetaClass));
    auto* eyeMeta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkEntityCpntOcumawEyeSettings::s_pMetaClass));
    for (u16 minor = 0; minor <= 5; ++minor)
    {
        qCTkEntityCpntOcumawEyeManagerSettings manager;
        TkPick(manager.m_oEyeSpawnerPicker, "spawner");
        // The values set here differ from the fallbacks expected below, so a field missing from an
        // older form shows up as its default after loading.
        manager.m_bEyeEnabledValuePicker.m_oDefault.SetBool(false);
        manager.m_fEyeHeightValuePicker.m_oDefault.SetFloat(2.5f);
        manager.m_fTetherRadiusValuePicker.m_oDefault.SetFloat(6.0f);
        TkPick(manager.m_oOnHolderHitCpntPicker, "onhit");
        manager.m_oEyeBoneLocator.m_sNodeName = "Neck";
        manager.m_bVacuumLockValuePicker.m_oDefault.SetBool(true);
        qCTkEntityCpntOcumawEyeSettings eye;
        eye.m_bIsAspiredValuePicker.m_oDefault.SetBool(true);
        eye.m_fEyeLerp.m_oDefault.SetFloat(0.7f);
        eye.m_fDistanceSnap.m_oDefault.SetFloat(0.2f);
        eye.m_bIsThrownValuePicker.m_oDefault.SetBool(true);
        eye.m_bIsCaughtValuePicker.m_oDefault.SetBool(true);
        managerMeta->SetVersion(1, minor);
        // The eye's versions end at minor 2, so the higher rounds repeat its newest form. The
        // template argument is spelled out because u16 and int would not deduce to one type.
        eyeMeta->SetVersion(1, std::min<u16>(minor, 2));
        const std::string managerText = SaveToText(manager);
        const std::string eyeText = SaveToText(eye);
        // The current versions return before loading, so the reader has to go by the version
        // stored in the text. This also comes ahead of the ASSERTs, which leave the test at once
        // and would otherwise keep an old version set for later tests.
        managerMeta->SetVersion(1, 5);
        eyeMeta->SetVersion(1, 2);
        qCTkEntityCpntOcumawEyeManagerSettings managerRead;
        qCTkEntityCpntOcumawEyeSettings eyeRead;
        ASSERT_TRUE(LoadFromText(managerText, managerRead)) << minor << managerText;
        ASSERT_TRUE(LoadFromText(eyeText, eyeRead)) << minor << eyeText;
        EXPECT_NE(managerRead.m_oEyeSpawnerPicker.m_oMainId.GetId(), 0u);
        EXPECT_FALSE(managerRead.m_bEyeEnabledValuePicker.m_oDefault.GetBool());
        // Each threshold is the minor version that introduced the field: text saved at minor 1
        // still has the height 2.5, but reads back the default radius 10.
        EXPECT_EQ(managerRead.m_fEyeHeightValuePicker.m_oDefault.GetFloat(), minor >= 1 ? 2.5f : 1.0f) << minor;
        EXPECT_EQ(managerRead.m_fTetherRadiusValuePicker.m_oDefault.GetFloat(), minor >= 2 ? 6.0f : 10.0f) << minor;
        EXPECT_EQ(managerRead.m_oOnHolderHitCpntPicker.m_oMainId.GetId() != 0, minor >= 3) << minor;
        EXPECT_EQ(managerRead.m_oEyeBoneLocator.m_sNodeName.IsEmpty(), minor < 4) << minor;
        EXPECT_EQ(managerRead.m_bVacuumLockValuePicker.m_oDefault.GetBool(), minor >= 5) << minor;
        // From minor 3 on the eye text is the same form as at minor 2, so its fields need no
        // second check.
        if (minor > 2)
            continue;
        EXPECT_TRUE(eyeRead.m_bIsAspiredValuePicker.m_oDefault.GetBool());
        EXPECT_EQ(eyeRead.m_fEyeLerp.m_oDefault.GetFloat(), minor >= 1 ? 0.7f : 0.3f) << minor;
        EXPECT_EQ(eyeRead.m_fDistanceSnap.m_oDefault.GetFloat(), minor >= 1 ? 0.2f : 0.05f) << minor;
        EXPECT_EQ(eyeRead.m_bIsThrownValuePicker.m_oDefault.GetBool(), minor >= 1) << minor;
        EXPECT_EQ(eyeRead.m_bIsCaughtValuePicker.m_oDefault.GetBool(), minor >= 2) << minor;
    }
}
