/*
 * Tests the character component in both its forms, a built-in character and a capsule body, on a
 * floor in a real physics world. The helper scene creates owners with components and enters the
 * scene, but the physics object appears only at StartGame and goes again at StopGame. In between,
 * tests place the foot, set a move velocity and run the scene. Capsules also depend on a shared
 * scheduled step that updates ground state and air time. Separate tests cover reflection, loading
 * of older data and use without a body.
 */
#include "physics/PhysicCharacterGoCpt.h"

#include "app/Scheduler.h"
#include "game_objects/PosRotGo.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "physics/BulletObjects.h"
#include "physics/PhysicGameObjectsTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A hero-like owner on a floor whose top is y = 0.
struct CCharacterScene
{
    // Owners stand 2 apart along x at height 1, which the start heights in the tests build on. The
    // choice between character and capsule is made before the game starts, as the object is
    // created then.
    explicit CCharacterScene(bool builtIn, u32 count = 1)
    {
        qSPhysicPlacement floorPlace;
        floorPlace.m_mTransform.m_af[3][1] = -0.5f;
        m_pFloor = scene.World().CreateStaticBox(kPhysicFilterAll, {50, 0.5f, 50}, floorPlace);
        m_pFloor->SetActive(true);
        for (u32 i = 0; i < count; ++i)
        {
            auto* owner = scene.Add<qCPosRotGo>(i == 0 ? "Hero" : "Other");
            owner->SetPosition(qCVec3(2.0f * f32(i), 1.0f, 0.0f));
            auto* component = new qCPhysicCharacterGoCpt();
            component->m_bUseBuiltInCharacter = builtIn;
            owner->AddComponent(component, "Character"_qs, true);
            // A plain pointer for the tests' use; the component itself was handed to the owner and
            // is not deleted here.
            cpts.push_back(component);
        }
        scene.Enter();
    }
    // The body of the destructor runs before the members are destroyed, so the world is still
    // there to take the floor back.
    ~CCharacterScene() { scene.World().DestroyStaticBox(m_pFloor); }

    // Returns null when no such step is registered, since the cast passes null through. Tests use
    // that to see that the step has gone.
    qIArrayScheduleStep* CapsuleStep()
    {
        return dynamic_cast<qIArrayScheduleStep*>(
            scene.m_oScene.GetScaledSteps().FindStep(40, qCPhysicCharacterGoCpt::kTypeId));
    }

    CPhysicsScene scene;
    qIStaticBox* m_pFloor = nullptr;
    std::vector<qCPhysicCharacterGoCpt*> cpts;
};

TEST(PhysicCharacterGoCptTest, ReflectsItsPropertiesInOrderWithUnits)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCPhysicCharacterGoCpt::GetStaticMetaClass();
    EXPECT_EQ(meta->GetLabel(), "Character component"_qs);
    EXPECT_EQ(qCPhysicCharacterGoCpt::kTypeId, 0x1671C45u);
    struct
    {
        const char* name;
        const char* unit;
    } const expected[] = {{"m_fWidth", "m"},      {"m_fHeight", "m"},          {"m_fGravity", "m/s2"},
                          {"m_fFallSpeed", "m/s"}, {"m_fStepHeight", "m"},      {"m_fMaxSlope", "rad"},
                          {"m_fJumpUpSpeed", "m/s"}, {"m_fJumpForceForward", "m/s"}, {"m_bUseBuiltInCharacter", ""}};
    u32 i = 0;
    for (const auto& e : expected)
    {
        // A field id is the type id shifted left by four bits with the field's index in the low
        // bits, so a type has room for 16. Gravity, at index 2, gets 0x1671C452. The index
        // advances with each row, which ties the table's order to the ids.
        const qIMetaField* field = meta->FindFieldById((qCPhysicCharacterGoCpt::kTypeId << 4) | i++, false);
        ASSERT_NE(field, nullptr) << e.name;
        EXPECT_EQ(field->GetName(), qCTStringRef<qChar>(e.name));
        // The flag has no unit, and its empty string skips the check.
        if (*e.unit)
        {
            ASSERT_NE(field->GetUnitConvert().GetStorageUnit(), nullptr) << e.name;
            EXPECT_EQ(field->GetUnitConvert().GetStorageUnit()->GetAbbreviation(), qCTStringRef<qChar>(e.unit)) << e.name;
        }
    }

    const auto* gravity = meta->FindFieldById<qIMetaField>(qCPhysicCharacterGoCpt::kTypeId << 4 | 2, false);
    // Stored in m/s2 but displayed in multiples of earth gravity; the default of 29.4 is three
    // times 9.8.
    EXPECT_EQ(gravity->GetUnitConvert().GetDisplayUnit(), &qUnits::EarthGravity);

    const qCPhysicCharacterGoCpt c;
    EXPECT_FLOAT_EQ(c.m_fGravity, 29.4f);
    EXPECT_FLOAT_EQ(c.m_fFallSpeed, 0.4f);
    EXPECT_EQ(c.GetCollisionFilter(), qCPhysicFilter(-1, 0x2, ~u64(0)));
}

TEST(PhysicCharacterGoCptTest, RoundTripsAndReadsEveryOlderVersion)
{
    EnsureMetaStarted();
    // Each value differs from its default, so a field that is not restored cannot pass unnoticed.
    qCPhysicCharacterGoCpt written;
    written.m_fWidth = 0.3f;
    written.m_fHeight = 1.6f;
    written.m_fGravity = 12.0f;
    written.m_fFallSpeed = 7.0f;
    written.m_fStepHeight = 0.25f;
    written.m_bUseBuiltInCharacter = false;
    written.m_fJumpUpSpeed = 6.5f;
    written.m_fMaxSlope = 0.6f;
    written.m_fJumpForceForward = 9.0f;
    CRecords current;
    {
        CRecordingSaver saver(current);
        ASSERT_TRUE(saver.SerializeRoot(&written, "Root"));
    }
    {
        qCPhysicCharacterGoCpt read;
        CRecordingLoader loader(current);
        // The records alone do not tell the loader their version, so it is set by hand; 1.5 is the
        // layout the saver has just produced.
        loader.m_FileVersions[qCPhysicCharacterGoCpt::kTypeId] = {1, 5};
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_FLOAT_EQ(read.m_fWidth, 0.3f);
        EXPECT_FLOAT_EQ(read.m_fStepHeight, 0.25f);
        EXPECT_FALSE(read.m_bUseBuiltInCharacter);
        EXPECT_FLOAT_EQ(read.m_fJumpUpSpeed, 6.5f);
        EXPECT_FLOAT_EQ(read.m_fMaxSlope, 0.6f);
        EXPECT_FLOAT_EQ(read.m_fJumpForceForward, 5.0f) << "never streamed";
        EXPECT_EQ(read.GetCollisionFilter(), qCPhysicFilter(-1, 0x2, ~u64(0)));
        CRecords again;
        CRecordingSaver saver(again);
        ASSERT_TRUE(saver.SerializeRoot(&read, "Root"));
        // Equal sizes are asserted first, because the loop indexes both lists with one counter.
        ASSERT_EQ(again.size(), current.size());
        for (size_t i = 0; i < again.size(); ++i)
            EXPECT_EQ(again[i].m_fValue, current[i].m_fValue) << i;
    }

    // Older data: the masks after the step height (1 to 4), then the fields each version added.
    size_t stepAt = 0;
    // The step height is the last field shared by all layouts before they part, so its position is
    // where older data is spliced together.
    while (stepAt < current.size() && current[stepAt].m_sLabel != "m_fStepHeight")
        ++stepAt;
    // Guarantees the three records after the step height, so the iterator offsets up to stepAt + 4
    // stay within the list.
    ASSERT_LT(stepAt + 3, current.size());
    // Rebuilds each older layout from current records: everything up to the step height, the two
    // masks, the later fields that version already had, then the rest. For minor 3 these are the
    // flag and the jump speed, and the slope is left out.
    for (u32 minor = 1; minor <= 4; ++minor)
    {
        CRecords old(current.begin(), current.begin() + stepAt + 1);
        CRecord group, mask;
        group.m_cKind = mask.m_cKind = 'Q';
        // Bit 50 would vanish if the group were read as 32 bits.
        group.m_uValue = u64(1) << 50;
        mask.m_uValue = 0x30;
        old.push_back(group);
        old.push_back(mask);
        const u32 added = minor - 1; // bool (2), jump speed (3), slope (4)
        old.insert(old.end(), current.begin() + stepAt + 1, current.begin() + stepAt + 1 + added);
        // Resumes after all three later fields, whichever of them were copied above, so none
        // appears twice or out of place.
        old.insert(old.end(), current.begin() + stepAt + 4, current.end());

        qCPhysicCharacterGoCpt read;
        CRecordingLoader loader(old);
        loader.m_FileVersions[qCPhysicCharacterGoCpt::kTypeId] = {1, minor};
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root")) << minor;
        EXPECT_EQ(read.GetCollisionFilter(), qCPhysicFilter(-1, u64(1) << 50, 0x30)) << minor;
        EXPECT_FLOAT_EQ(read.m_fStepHeight, 0.25f);
        // The saved value is false and the default true, so true here means the field was rightly
        // not read. Jump speed and slope follow the same pattern, the default slope being 45
        // degrees in radians.
        EXPECT_EQ(read.m_bUseBuiltInCharacter, minor < 2) << minor;
        EXPECT_FLOAT_EQ(read.m_fJumpUpSpeed, minor < 3 ? 5.0f : 6.5f) << minor;
        EXPECT_FLOAT_EQ(read.m_fMaxSlope, minor < 4 ? 0.7853982f : 0.6f) << minor;
    }

    // A truncated record list fails without touching what follows.
    CRecords cut(current.begin(), current.begin() + stepAt);
    qCPhysicCharacterGoCpt partial;
    CRecordingLoader loader(cut);
    loader.m_FileVersions[qCPhysicCharacterGoCpt::kTypeId] = {1, 5};
    EXPECT_FALSE(loader.SerializeRoot(&partial, "Root"));
    EXPECT_FLOAT_EQ(partial.m_fStepHeight, 1.0f);

    // Data may carry the class's former name. The record pairs that name with the expected name
    // and id, and the upgrade must accept it and replace the name by the current one.
    qSClassInfoUpgrade record;
    record.m_sFileName = qCTStringRef<qChar>("qCGoCptCharacter");
    record.m_sExpectedName = written.GetMetaClass()->GetName();
    record.m_uExpectedId = written.GetTypeId();
    EXPECT_TRUE(written.UpgradeClassInfo(record));
    EXPECT_EQ(record.m_sFileName, "qCPhysicCharacterGoCpt"_qs);
}

TEST(PhysicCharacterGoCptTest, BuiltInCharacterStartsAboveTheOwnerWalksJumpsAndGoesAtStop)
{
    CCharacterScene s(true);
    qCPhysicCharacterGoCpt* c = s.cpts[0];
    EXPECT_EQ(c->GetPhysicObject(), nullptr);
    s.scene.m_oScene.StartGame();
    qIPhysicCharacter* character = c->GetCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(c->GetCapsule(), nullptr);
    // The transform's translation is the capsule centre: 10 above the owner's position.
    EXPECT_NEAR(c->GetFootPosition().m_fY, 11.0f - 0.9f, 1e-4f);
    EXPECT_FLOAT_EQ(character->GetFallSpeed(), 0.4f);
    EXPECT_FLOAT_EQ(character->GetGravity(), 29.4f);

    // Put close to the floor, so the walk is not spent falling from the start height.
    c->SetFootPosition({0, 0.05f, 0});
    // Sixty steps of 1/60 s at 2 m/s should cover 2 m.
    for (int i = 0; i < 60; ++i)
    {
        c->SetMoveVelocity({2, 0, 0}, 1.0f / 60.0f);
        s.scene.Run(1.0f / 60.0f);
    }
    EXPECT_NEAR(c->GetFootPosition().m_fX, 2.0f, 0.1f);
    EXPECT_TRUE(c->IsOnGround());
    const f32 floorY = c->GetFootPosition().m_fY;

    c->Jump(1.0f / 60.0f, 2.0f);
    for (int i = 0; i < 5; ++i)
    {
        c->SetMoveVelocity({0.001f, 0, 0}, 1.0f / 60.0f); // the controller stands still under a zero velocity
        s.scene.Run(1.0f / 60.0f);
    }
    EXPECT_FALSE(c->IsOnGround());
    // Five frames are about 0.083 s. At 10 m/s that gives 0.83 m less 0.10 m for gravity, about
    // 0.73 m; a plain 5 m/s jump would reach only about 0.31 m and fail.
    EXPECT_GT(c->GetFootPosition().m_fY, floorY + 0.5f) << "factor 2 doubles the 5 m/s jump";

    c->SetGravityEnabled(false);
    EXPECT_FLOAT_EQ(character->GetGravity(), 0.0f);
    c->SetGravityEnabled(true);
    // Switching gravity back on must restore the component's own value, not leave the zero set
    // before.
    EXPECT_FLOAT_EQ(character->GetGravity(), 29.4f);

    s.scene.m_oScene.StopGame();
    EXPECT_EQ(c->GetPhysicObject(), nullptr);
    EXPECT_EQ(s.scene.World().GetObjectCount(), 1u) << "only the floor";
}

TEST(PhysicCharacterGoCptTest, AStillCapsuleMaySleepAndItsOwnersMovesWakeIt)
{
    CCharacterScene s(false, 1);
    s.scene.m_oScene.StartGame();
    qCPhysicCharacterGoCpt* cpt = s.cpts[0];
    ASSERT_NE(cpt->GetCapsule(), nullptr);
    cpt->SetBodyActive(true);
    const btCollisionObject* body = cpt->GetCapsule()->GetCollisionObject();
    EXPECT_EQ(body->getActivationState(), ACTIVE_TAG);
    cpt->SetFootPosition({0, 0.0f, 0});
    // Bullet lets a body rest for 2 s by default before it may sleep, so the run has to be clearly
    // longer. Either state counts as success, since a body waits in WANTS_DEACTIVATION until its
    // whole island can sleep.
    s.scene.Run(4.0f);
    EXPECT_TRUE(body->getActivationState() == ISLAND_SLEEPING || body->getActivationState() == WANTS_DEACTIVATION)
        << body->getActivationState();
    const f32 x = cpt->GetFootPosition().m_fX;
    cpt->SetMoveVelocity({2, 0, 0}, 1.0f / 60.0f);
    // Checked before any step runs, so the wake-up must come from SetMoveVelocity itself. In
    // Bullet, giving a sleeping body a velocity does not wake it.
    EXPECT_EQ(body->getActivationState(), ACTIVE_TAG);
    s.scene.Run(0.1f);
    // At 2 m/s the 0.1 s would cover 0.2 m; the lower bound leaves room for friction.
    EXPECT_GT(cpt->GetFootPosition().m_fX, x + 0.05f);
}

TEST(PhysicCharacterGoCptTest, CapsuleBodiesShareOneStepAndTrackTheGround)
{
    CCharacterScene s(false, 2);
    s.scene.m_oScene.StartGame();
    qCPhysicCharacterGoCpt* a = s.cpts[0];
    qCPhysicCharacterGoCpt* b = s.cpts[1];
    ASSERT_NE(a->GetCapsule(), nullptr);
    a->SetBodyActive(true); // the owner lets the bodies act, as the hero does
    b->SetBodyActive(true);
    ASSERT_NE(s.CapsuleStep(), nullptr);
    // Both capsules are entries in a single step; a step for each would give a count of 1.
    EXPECT_EQ(s.CapsuleStep()->GetObjectCount(), 2u);
    EXPECT_NEAR(a->GetCapsule()->GetPosition().m_fY, 11.0f, 1e-4f);

    a->SetFootPosition({0, 0.0f, 0});
    s.scene.Run(0.5f);
    // The capsule's height is its cylinder part: the foot read back lies a radius above the floor.
    EXPECT_NEAR(a->GetFootPosition().m_fY, 0.4f, 0.05f);
    EXPECT_TRUE(a->IsOnGround());
    EXPECT_FLOAT_EQ(a->GetAirTime(), 0.0f);
    EXPECT_FLOAT_EQ(a->GetCapsule()->GetFriction(), 1.0f);

    // Falling from high up: the vertical speed survives a move, and ground forgives 0.1 s.
    b->SetFootPosition({2, 20, 0});
    s.scene.Run(0.1f);
    const f32 vy = b->GetCapsule()->GetLinearVelocity().m_fY;
    ASSERT_LT(vy, -0.5f);
    // Replaces only the horizontal velocity. Writing zero to the vertical part would stop a fall
    // at each move.
    b->SetMoveVelocity({1, 0, 2}, 1.0f / 60.0f);
    const qCVec3 v = b->GetCapsule()->GetLinearVelocity();
    EXPECT_FLOAT_EQ(v.m_fY, vy);
    EXPECT_FLOAT_EQ(v.m_fX, 1.0f);
    EXPECT_FLOAT_EQ(v.m_fZ, 2.0f);
    EXPECT_FALSE(b->IsOnGround());
    EXPECT_FLOAT_EQ(b->GetCapsule()->GetFriction(), 0.0f) << "no friction in the air";

    qSTime step;
    // Just under the 0.1 s of grace, so one airborne update still counts as grounded and two, 0.18
    // s, do not.
    step.Advance(0.09f);
    qCPhysicCharacterGoCpt lone; // no body: nothing happens, still grounded
    lone._GameUpdateCapsuleBody(step);
    EXPECT_TRUE(lone.IsOnGround());

    // Rising steeply skips the query and counts as air, even standing on the floor.
    a->GetCapsule()->SetLinearVelocity({0.02f, 0.06f, 0.03f});
    // The update is called directly, with no simulation in between. The capsule does not move and
    // the velocity just set is still the one it reads.
    a->_GameUpdateCapsuleBody(step);
    EXPECT_FLOAT_EQ(a->GetAirTime(), 0.09f);
    EXPECT_TRUE(a->IsOnGround()) << "0.09 s in the air is forgiven";
    a->_GameUpdateCapsuleBody(step);
    EXPECT_FALSE(a->IsOnGround());
    // Pins the limit as a strict comparison: 0.06 upwards counted as rising, 0.05 does not, and
    // finding the floor sets the air time back to zero.
    a->GetCapsule()->SetLinearVelocity({0.0f, 0.05f, 0.0f}); // exactly 0.05: the query runs
    a->_GameUpdateCapsuleBody(step);
    EXPECT_FLOAT_EQ(a->GetAirTime(), 0.0f);

    // A capsule jump adds the jump speed: force x dt / mass.
    a->GetCapsule()->SetLinearVelocity({0, 0, 0});
    a->Jump(0.5f, 1.0f);
    // Applied force turns into velocity only during a simulation step, so one must run before the
    // check.
    s.scene.Run(1.0f / 60.0f);
    EXPECT_GT(a->GetCapsule()->GetLinearVelocity().m_fY, 0.0f);

    // Stops one component while the game is still running: it must take only its own entry out of
    // the shared step. The step itself goes when the last capsule leaves.
    b->OnGameStop();
    ASSERT_NE(s.CapsuleStep(), nullptr) << "the other capsule keeps the step";
    EXPECT_EQ(s.CapsuleStep()->GetObjectCount(), 1u);
    s.scene.m_oScene.StopGame();
    EXPECT_EQ(s.CapsuleStep(), nullptr);
    EXPECT_EQ(a->GetPhysicObject(), nullptr);
}

TEST(PhysicCharacterGoCptTest, WithoutABodyEveryOperationIsHarmless)
{
    CCharacterScene s(true);
    qCPhysicCharacterGoCpt* c = s.cpts[0];
    // Must come before StartGame, where the object would otherwise be created.
    c->SetCreateOnStart(false);
    s.scene.m_oScene.StartGame();
    EXPECT_EQ(c->GetPhysicObject(), nullptr);
    // Without a body the foot reads as the origin, even though the owner stands at y = 1.
    EXPECT_EQ(c->GetFootPosition(), qCVec3(0, 0, 0));
    EXPECT_TRUE(c->IsOnGround());
    c->SetMoveVelocity({1, 0, 0}, 0.1f);
    c->Jump(0.1f, 1.0f);
    c->SetRotation(qCQuaternion());
    c->SetBodyActive(true);
    c->SetGravityEnabled(false);
    // The component remembers the setting itself, so it can be changed and read with no body to
    // apply it to.
    EXPECT_FALSE(c->IsGravityEnabled());
    s.scene.m_oScene.StopGame();
    EXPECT_EQ(s.scene.World().GetObjectCount(), 1u);
}
} // namespace
