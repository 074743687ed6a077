// The wind push: the slide of the simple mode, the movement mode's force (against the reference
// direction or with it), gravity taken over and handed back at release with the horizontal speed
// fading, the no-take-over switch, the parameter override, and the stored layouts.
#include "game/level_mechanics/TkWindPush.h"

#include "app/SettingsTestSupport.h"
#include "game/level_mechanics/TkForceBasedMovement.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkLadybugController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/player/states/TkFlyState.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Checks how a pushed entity answers a wind source, in two setups: alone, where its position
// slides, and beside a physic and a movement component, where the push becomes velocity. Each test
// first edits the settings, then calls Start, which builds the entity and a separate source
// entity, and then drives one contact through OnInteract, Frame and OnInteractionEnd. Settings
// changed after Start come too late for the built components. The last test stands apart from the
// fixture and checks only how the settings are stored.
class TkWindPushTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oPerdable, "pushed");
        // The expected distances count the whole frame from the push on, for example 4 * 0.5 s =
        // 2, so no delay may eat into it.
        m_oPerdable.m_fDelay = 0.0f;
        // The two push values differ so that a result tells which one was used: after 0.1 s the
        // velocity is 0.4 with this one and 0.7 with the one against the reference direction.
        m_oPerdable.m_oParams.m_afValues[qSTkWindPushParams::AirPush] = 4.0f;
        m_oPerdable.m_oParams.m_afValues[qSTkWindPushParams::AirPushAgainst] = 7.0f;
        TkName(m_oReleased, "released");
        // The pick goes by name, so it must match the name given to the mark component above; the
        // slide test reads that component's active state to see the release.
        TkPick(m_oPerdable.m_oStartOnReleaseCpnt, "released");
        Add(m_oReleased);
    }
    // The wind blows along +x.
    void Start(bool movement)
    {
        // With false neither companion is added nor picked, and that alone puts the pushed
        // component in its simple mode. Tests of the velocity, the carried force or the gravity
        // switch need true.
        if (movement)
        {
            TkName(m_oPhysic, "physic");
            TkName(m_oMovement, "movement");
            TkPick(m_oPerdable.m_oCharacterPhysicCpnt, "physic");
            TkPick(m_oPerdable.m_oMovementCpnt, "movement");
            Add(m_oPhysic);
            Add(m_oMovement);
        }
        Add(m_oPerdable);
        Build();
        // The list holds a pointer to the fixture's own settings, so changes a test makes to
        // m_oSource before Start reach the source entity.
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oSource);
        m_pSource = MakeEntity(list);
        qCQuaternion turn;
        // A quarter turn about -z takes the up axis (0, 1, 0) to (1, 0, 0). The wind follows the
        // source's up axis, so this is what makes it blow along +x.
        turn.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 0.0f, -1.0f));
        m_pSource->SetRotation(turn);
        if (movement)
            Movement()->Activate();
        Perdable()->Activate();
    }
    void TearDown() override
    {
        // Without this the source entity would live until the fixture's destructor, after the base
        // class has taken its own things down. Resetting an empty pointer does nothing, so
        // repeated calls are fine here.
        m_pSource.reset();
        TkPlayerEntityTest::TearDown();
    }
    // Looked up by name at each call and not kept, so the accessors still give the current
    // component after a test has torn the entity down and built it again.
    qCTkEntityCpntMistralPerdable* Perdable() const { return Get<qCTkEntityCpntMistralPerdable>("pushed"); }
    qCTkEntityCpntForceBasedMovement* Movement() const { return Get<qCTkEntityCpntForceBasedMovement>("movement"); }
    qCTkEntityCpntCharacterPhysic* Physic() const { return Get<qCTkEntityCpntCharacterPhysic>("physic"); }
    qCTkEntityCpntMistralPerdant* Source() const
    {
        return static_cast<qCTkEntityCpntMistralPerdant*>(m_pSource->FindCpnt(qCTkEntityCpntMistralPerdant::s_pMetaClass));
    }
    // Runs the post-update phase alone, so a test sees just what the components do in that phase,
    // with dt chosen freely to make the sums easy.
    void Frame(f32 dt) { m_oHost.RunPhase(EntityPhase_PostUpdate, dt); }

    qCTkEntityCpntMistralPerdableSettings m_oPerdable;
    qCTkEntityCpntMistralPerdantSettings m_oSource;
    qCTkEntityCpntCharacterPhysicSettings m_oPhysic;
    qCTkEntityCpntForceBasedMovementSettings m_oMovement;
    CTkMarkCpntSettings m_oReleased;
    qCTkEntityCpntEnhancedStateFlySettings m_oFly;
    // Declared after the settings it is made from: members are destroyed in reverse order, so the
    // entity goes before them even if TearDown has not reset it.
    std::unique_ptr<qCEntity> m_pSource;
};
} // namespace

TEST_F(TkWindPushTest, WithoutAMovementTheEntitySlidesAlongTheWindUntilReleased)
{
    Start(false);
    EXPECT_FALSE(Perdable()->IsMovementMode());
    ASSERT_TRUE(Perdable()->OnInteract(*Source()));
    // Simple mode moves the position by push times time: 4 * 0.5 = 2 along x, and nothing along y
    // because no gravity is taken over here.
    Frame(0.5f);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 2.0f, 1e-4f);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fY, 0.0f, 1e-4f);
    Perdable()->OnInteractionEnd(*Source());
    EXPECT_TRUE(Get<qIEntityCpnt>("released")->IsActive());
    Frame(0.5f);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 2.0f, 1e-4f) << "released: no more slide";
}

TEST_F(TkWindPushTest, TheMovementIsPushedWithItsGravityAndReleasedFading)
{
    // The reference direction points against the wind: the air push against it applies.
    m_oPerdable.m_oReferenceDirValue.m_oDefault.SetVec3(qCVec3(-1.0f, 0.0f, 0.0f));
    Start(true);
    ASSERT_TRUE(Perdable()->IsMovementMode());
    ASSERT_TRUE(Perdable()->OnInteract(*Source()));
    EXPECT_TRUE(Movement()->IsCarrying());
    EXPECT_FLOAT_EQ(Movement()->GetCarriedForce().m_fY, -28.0f);
    EXPECT_FALSE(Physic()->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    // One frame of 0.1 s adds force times time on each axis: 7 * 0.1 = 0.7 along the wind and -28
    // * 0.1 = -2.8 down.
    Frame(0.1f);
    EXPECT_NEAR(Movement()->GetVelocity().m_fX, 0.7f, 1e-4f);
    EXPECT_NEAR(Movement()->GetVelocity().m_fY, -2.8f, 1e-4f);
    // Another push then a long frame: the velocity clamp (-10 down) holds.
    Perdable()->OnInteract(*Source());
    // Unclamped, the fall would reach -2.8 - 28 * 1.0 = -30.8.
    Frame(1.0f);
    EXPECT_NEAR(Movement()->GetVelocity().m_fY, -10.0f, 1e-4f);
    // A single end closes the contact although OnInteract ran twice: pushes from the same source
    // are not counted. The vertical speed is cut to zero at once, while the horizontal speed is
    // left to fade.
    Perdable()->OnInteractionEnd(*Source());
    EXPECT_FALSE(Perdable()->IsPushed());
    EXPECT_FALSE(Movement()->IsCarrying());
    EXPECT_TRUE(Physic()->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    EXPECT_EQ(Movement()->GetVelocity().m_fY, 0.0f);
    // Read back instead of written as a number, because the fade is measured from whatever speed
    // the long frame left.
    const f32 x = Movement()->GetVelocity().m_fX;
    Frame(0.25f);
    EXPECT_NEAR(Movement()->GetVelocity().m_fX, x * 0.5f, 0.05f) << "half of the 0.5 s fade";
    // With the 0.25 s before, these frames add up to 0.85 s, well past the 0.5 s fade, so the
    // speed must be exactly zero and not merely small.
    Frame(0.5f);
    Frame(0.1f);
    EXPECT_EQ(Movement()->GetVelocity().m_fX, 0.0f);
}

// The glide's drain rate is scaled while the wind blows: taken once per contact (later pushes do not
// compound it) and set back from the fly settings at release.
TEST_F(TkWindPushTest, TheWindScalesTheGlidesDrainUntilReleased)
{
    TkName(m_oFly, "fly");
    m_oFly.m_uEnergyDrainPerSecond = 4;
    Add(m_oFly);
    TkPick(m_oPerdable.m_oFlyStateCpnt, "fly");
    m_oPerdable.m_fFlyRateFactor = 0.5f;
    Start(false);
    auto* state = Get<qCTkEntityCpntEnhancedStateFly>("fly");
    ASSERT_FLOAT_EQ(state->GetDrainRate(), 4.0f);
    // Scaling the current rate at each push would give 2, 1 and 0.5; the expected 2 each time
    // shows that it is scaled from 4 just once.
    for (int push = 0; push < 3; ++push)
    {
        ASSERT_TRUE(Perdable()->OnInteract(*Source()));
        EXPECT_FLOAT_EQ(state->GetDrainRate(), 2.0f) << push;
    }
    Perdable()->OnInteractionEnd(*Source());
    EXPECT_FLOAT_EQ(state->GetDrainRate(), 4.0f);
    ASSERT_TRUE(Perdable()->OnInteract(*Source()));
    EXPECT_FLOAT_EQ(state->GetDrainRate(), 2.0f) << "a new contact takes the rate afresh";
}

TEST_F(TkWindPushTest, NoTakeOverStopsTheMovementAndKeepsTheCharactersGravity)
{
    m_oPerdable.m_oNoTakeOverValue.m_oDefault.SetBool(true);
    Start(true);
    // A speed on both axes before the contact, so that the stop has something to cancel.
    Movement()->SetVelocity(qCVec3(3.0f, 2.0f, 0.0f));
    ASSERT_TRUE(Perdable()->OnInteract(*Source()));
    EXPECT_FALSE(Movement()->IsCarrying());
    EXPECT_TRUE(Physic()->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    EXPECT_EQ(Movement()->GetVelocity().m_fX, 0.0f) << "stopped at once";
    // The push starts from the zero speed left by the stop: 4 * 0.1 = 0.4. No reference direction
    // is set here, so the value of 7 does not come in.
    Frame(0.1f);
    EXPECT_NEAR(Movement()->GetVelocity().m_fX, 0.4f, 1e-4f) << "the wind still pushes (with it: 4)";
    Perdable()->OnInteractionEnd(*Source());
    EXPECT_EQ(Movement()->GetVelocity().m_fX, 0.0f) << "immune: no fade";
}

TEST_F(TkWindPushTest, TheSourcesParametersApplyOnlyWhenBothSidesAgree)
{
    m_oSource.m_oParams.m_afValues[qSTkWindPushParams::AirPush] = 9.0f;
    // All four combinations of the two flags; the source's 9 may replace the entity's own 4 in the
    // last one only.
    const struct
    {
        bool m_bAccept;
        bool m_bOverride;
        f32 m_fPush;
    } cases[] = {{false, false, 4.0f}, {false, true, 4.0f}, {true, false, 4.0f}, {true, true, 9.0f}};
    for (const auto& c : cases)
    {
        m_oPerdable.m_bAcceptOverride = c.m_bAccept;
        m_oSource.m_bOverrideParams = c.m_bOverride;
        // Start adds the pushed settings again in each round, so the list must be emptied first or
        // they would pile up. This also drops the mark component added in SetUp, which this test
        // does not use.
        m_vpSettings = {};
        Start(false);
        Perdable()->OnInteract(*Source());
        EXPECT_EQ(Perdable()->GetParams().m_afValues[qSTkWindPushParams::AirPush], c.m_fPush)
            << c.m_bAccept << c.m_bOverride;
        // Takes the built entities down so that the next Start begins afresh. The test framework
        // calls TearDown once more after the body, so it has to bear repeated calls.
        TearDown();
    }
}

// A wind source of the type need not be a wind component: its entity's up axis blows all the same.
TEST_F(TkWindPushTest, AnyInteractorOfTheTypeBlowsAlongItsUpAxis)
{
    Start(false);
    qCTkEntityCpntInteractorSettings plain;
    TkName(plain, "attack");
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&plain);
    std::unique_ptr<qCEntity> attacker = MakeEntity(list);
    qCQuaternion turn;
    turn.SetFromAxisAngle(1.5707964f, qCVec3(1.0f, 0.0f, 0.0f)); // up turned to +z
    attacker->SetRotation(turn);
    // The contact takes the interactor interface, not a component, so the cast is checked before
    // use. The pointer is valid only as long as the attacker entity.
    auto* source = dynamic_cast<qITkInteractor*>(attacker->FindCpnt(qCTkEntityCpntInteractor::s_pMetaClass));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(Perdable()->OnInteract(*source));
    Frame(0.5f);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fZ, 2.0f, 1e-4f);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fY, 0.0f, 1e-4f);
    // The contact is ended while the attacker still exists: it is a local, destroyed before
    // TearDown runs.
    Perdable()->OnInteractionEnd(*source);
}

// At release a companion carrying the pushed side is sent along the movement's velocity.
TEST_F(TkWindPushTest, TheReleaseTurnsAPushedCompanionAlongTheVelocity)
{
    qCTkEntityCpntLadybugControllerSettings ladybug;
    TkName(ladybug, "ladybug");
    Add(ladybug);
    m_oPerdable.m_oReferenceDirValue.m_oDefault.SetVec3(qCVec3(-1.0f, 0.0f, 0.0f));
    Start(true);
    ASSERT_TRUE(Perdable()->OnInteract(*Source()));
    Frame(0.1f); // velocity (0.7, -2.8, 0)
    Perdable()->OnInteractionEnd(*Source());
    // The length of (0.7, -2.8) is about 2.886, which gives the unit direction (0.2425, -0.9701).
    // The downward part survives although release zeroes the vertical speed, so the direction is
    // taken from the velocity before that cut.
    const qCVec3 drift = Get<qCTkEntityCpntLadybugController>("ladybug")->GetDriftDirection();
    EXPECT_NEAR(drift.m_fX, 0.24254f, 1e-4f);
    EXPECT_NEAR(drift.m_fY, -0.97014f, 1e-4f);
    EXPECT_NEAR(drift.m_fZ, 0.0f, 1e-6f);
}

TEST(TkWindPushSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    using P = qSTkWindPushParams;
    for (u32 minor = 0; minor <= qCTkEntityCpntMistralPerdableSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntMistralPerdableSettings written;
        // Each slot gets its own value, so a slot that is skipped or swapped in storage shows up
        // as a wrong number.
        for (u32 i = 0; i < P::Count; ++i)
            written.m_oParams.m_afValues[i] = 100.0f + f32(i);
        written.m_oReferenceDirValue.m_oDefault.SetVec3(qCVec3(0.0f, 0.0f, 1.0f));
        TkPick(written.m_oStopOnReleaseCpnt, "stop");
        written.m_fFlyRateFactor = 2.0f;
        written.m_bAcceptOverride = true;
        TkPick(written.m_oSprintStateCpnt, "sprint");
        written.m_oNoTakeOverValue.m_oDefault.SetBool(true);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntMistralPerdableSettings::GetStaticMetaClass()};
            // The older layout holds only inside this block. The text is loaded after it ends, as
            // a current reader would meet an old file.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntMistralPerdableSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << "\n" << text;
        const qCTkEntityCpntMistralPerdableSettings defaults;
        EXPECT_EQ(read.m_oParams.m_afValues[P::AirPush], 103.0f) << minor;
        // Each threshold below is the first minor that stores the field; under it the reader keeps
        // the default. At minor 4, for example, the fly factor reads 2 while MaxVelocityZ stays at
        // 30.
        EXPECT_EQ(read.m_oParams.m_afValues[P::ReleaseDeceleration], minor >= 1 ? 104.0f : 0.5f) << minor;
        EXPECT_EQ(read.m_oReferenceDirValue.m_oDefault.GetVec3().m_fZ, minor >= 1 ? 1.0f : 0.0f) << minor;
        EXPECT_EQ(read.m_oStopOnReleaseCpnt.m_oMainId.GetId() != 0, minor >= 3) << minor;
        EXPECT_EQ(read.m_fFlyRateFactor, minor >= 4 ? 2.0f : 1.0f) << minor;
        EXPECT_EQ(read.m_oParams.m_afValues[P::MaxVelocityZ], minor >= 5 ? 111.0f : 30.0f) << minor;
        EXPECT_EQ(read.m_oParams.m_afValues[P::PushedGravity], minor >= 5 ? 105.0f : -28.0f) << minor;
        EXPECT_EQ(read.m_bAcceptOverride, minor >= 5) << minor;
        EXPECT_EQ(read.m_oSprintStateCpnt.m_oMainId.GetId() != 0, minor >= 6) << minor;
        EXPECT_EQ(read.m_oNoTakeOverValue.m_oDefault.GetBool(), minor >= 7) << minor;
    }
    // The source's settings are checked in their current layout only.
    qCTkEntityCpntMistralPerdantSettings source;
    source.m_bOverrideParams = true;
    for (u32 i = 0; i < P::Count; ++i)
        source.m_oParams.m_afValues[i] = f32(i);
    qCTkEntityCpntMistralPerdantSettings read;
    ASSERT_TRUE(LoadFromText(SaveToText(source), read));
    EXPECT_TRUE(read.m_bOverrideParams);
    for (u32 i = 0; i < P::Count; ++i)
        EXPECT_EQ(read.m_oParams.m_afValues[i], f32(i)) << i;
}
