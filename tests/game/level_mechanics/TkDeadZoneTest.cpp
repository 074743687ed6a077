// The dead zone: the player struck and sent into the fall recovery (or an instant one) with the
// world state's "DeadZone" flag, the recovery putting it back; the water's float, surface and
// exit outputs above the sink depth and the strike below it; other entities struck hard with a
// splash, companions only flagged; and the stored layouts.
#include "game/level_mechanics/TkDeadZone.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/Hittable.h"
#include "game/core/TkGameScene.h"
#include "game/level_mechanics/TkIvy.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkLadybugController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"
#include "physics/CollisionVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace
{
using Controller = qCTkEntityCpntCharacterController;

// A struck entity: a hittable with hit points, and a character controller for the player.
struct CTkStruck
{
    CTkStruck(bool player, f32 hitPoints, bool companion, bool ivy)
    {
        TkName(m_oHittable, "hittable");
        TkName(m_oHitPoints, "hp");
        TkName(m_oController, "ctrl");
        TkName(m_oWet, "wet");
        TkName(m_oBack, "back");
        TkPick(m_oHitPoints.m_oHittableCpnt, "hittable");
        TkPick(m_oController.m_oSwitchOnCpntPicker, "wet");
        TkPick(m_oController.m_oHitPointPicker, "hp");
        TkPick(m_oController.m_oExtraCpntPickerA, "back");
        m_oHitPoints.m_oMaxHitPointValuePicker.m_oDefault.SetFloat(hitPoints);
        m_vpSettings.Append(&m_oHittable);
        m_vpSettings.Append(&m_oHitPoints);
        m_vpSettings.Append(&m_oWet);
        m_vpSettings.Append(&m_oBack);
        if (player)
            m_vpSettings.Append(&m_oController);
        if (companion)
            m_vpSettings.Append(&m_oCompanion);
        if (ivy)
            m_vpSettings.Append(&m_oIvy);
    }
    qCEntityCpntHittableSettings m_oHittable;
    qCEntityCpntHitPointSettings m_oHitPoints;
    qCTkEntityCpntCharacterControllerSettings m_oController;
    CTkMarkCpntSettings m_oWet;
    CTkMarkCpntSettings m_oBack;
    qCTkEntityCpntLadybugControllerSettings m_oCompanion;
    qCTkEntityCpntIvyControllerSettings m_oIvy;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
};

class TkDeadZoneTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        m_oGameScene.CreateContexts();
        m_pBuildScene = &m_oGameScene;
        m_pWorld = m_oGameScene.GetWorldStateSceneContext();
        ASSERT_NE(m_pWorld, nullptr);
        TkName(m_oZone, "zone");
        TkName(m_oDamage, "damage");
        m_oDamage.m_oAmountValuePicker.m_oDefault.SetFloat(3.0f);
        m_oZone.m_bInstantRecovery = false;
        // A box two high: the surface is a metre above the zone's entity.
        m_oVolume.m_oShape.m_uKind = qEExtentKind_Box;
        m_oVolume.m_oShape.m_v3BoxHalfSize = qCVec3(4.0f, 1.0f, 4.0f);
        Add(m_oDamage);
        Add(m_oVolume);
        Add(m_oZone);
    }
    void TearDown() override
    {
        m_vpOthers.clear();
        TkPlayerEntityTest::TearDown();
    }
    void Start()
    {
        Build();
        m_pEntity->SetPosition(qCVec3(0.0f, 10.0f, 0.0f), "test");
        Zone()->Activate();
        ASSERT_TRUE(Zone()->IsActive());
        ASSERT_FLOAT_EQ(Zone()->GetSurfaceHeight(), 11.0f);
    }
    // An entity of the game scene at the place, its components active.
    qCEntity* Spawn(bool player, f32 hitPoints, const qCVec3& at, bool companion = false, bool ivy = false)
    {
        const CTkStruck& settings = m_lStruck.emplace_back(player, hitPoints, companion, ivy);
        auto entity = std::make_unique<qCEntity>(&m_oGameScene);
        entity->SetSceneHost(&m_oHost);
        entity->Build(settings.m_vpSettings);
        entity->EnterScene();
        entity->SetPosition(at, "test");
        for (qIEntityCpnt* cpnt : entity->GetCpnts())
            if (cpnt->GetMetaClass() != CTkMarkCpnt::s_pMetaClass)
                cpnt->Activate();
        m_vpOthers.push_back(std::move(entity));
        return m_vpOthers.back().get();
    }
    static Controller* Ctrl(const qCEntity* e) { return static_cast<Controller*>(e->FindCpnt(Controller::s_pMetaClass)); }
    static f32 HitPoints(const qCEntity* e)
    {
        return static_cast<qCEntityCpntHitPoint*>(e->FindCpnt(qCEntityCpntHitPoint::s_pMetaClass))->GetHitPoints();
    }
    qCTkEntityCpntDeadZone* Zone() const { return Get<qCTkEntityCpntDeadZone>("zone"); }
    void PostUpdate() { m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f); }

    qCTkGameScene m_oGameScene;
    qCTkWorldStateSceneContext* m_pWorld = nullptr;
    qCTkEntityCpntDeadZoneSettings m_oZone;
    qCEntityCpntBasicDamageSettings m_oDamage;
    qCEntityCpntCollisionVolumeSettings m_oVolume;
    std::deque<CTkStruck> m_lStruck;
    std::vector<std::unique_ptr<qCEntity>> m_vpOthers;
};
} // namespace

// The player walks in: the zone's own damage, the recovery and the flag; a second contact in the
// recovery does neither again; once the fade is done the player is back where it last stood safely
// (no respawn point is kept) and the flag down.
TEST_F(TkDeadZoneTest, ThePlayerIsHitSentIntoRecoveryOnceAndPutBack)
{
    Start();
    qCEntity* e = Spawn(true, 10.0f, qCVec3(2.0f, 20.0f, 0.0f));
    e->SetPosition(qCVec3(0.0f, 10.5f, 0.0f), "test");
    Zone()->OnContact(e);
    EXPECT_FLOAT_EQ(HitPoints(e), 7.0f);
    EXPECT_EQ(Ctrl(e)->GetDeadZoneRespawnRequests(), 1u);
    EXPECT_TRUE(m_oGameScene.IsRespawnFadeRunning());
    EXPECT_TRUE(m_pWorld->GetFlag(0));
    Zone()->OnContact(e);
    EXPECT_FLOAT_EQ(HitPoints(e), 7.0f) << "no hit during the recovery";
    EXPECT_EQ(Ctrl(e)->GetDeadZoneRespawnRequests(), 1u) << "the flag is up";
    m_oGameScene.UpdateRespawnFade(0.6f);
    EXPECT_TRUE(m_oGameScene.IsRespawnFadeRunning());
    m_oGameScene.UpdateRespawnFade(0.6f);
    EXPECT_FALSE(m_oGameScene.IsRespawnFadeRunning());
    EXPECT_FLOAT_EQ(e->GetPosition().m_fX, 2.0f) << "back where it last stood safely";
    EXPECT_FLOAT_EQ(e->GetPosition().m_fY, 20.0f);
    EXPECT_FALSE(m_pWorld->GetFlag(0));
    EXPECT_EQ(m_oGameScene.GetScreenFade().GetCount(), 0);
}

// A second respawn fade during the first raises the black screen's count again; the one end lowers
// it as often, so the screen is black until both are done and then clear.
TEST_F(TkDeadZoneTest, TwoRespawnFadesInARowHoldTheBlackScreenUntilBothAreDone)
{
    Start();
    qCEntity* e = Spawn(true, 10.0f, qCVec3(2.0f, 20.0f, 0.0f));
    m_oGameScene.StartRespawnFade();
    m_oGameScene.UpdateRespawnFade(0.5f);
    m_oGameScene.StartRespawnFade();
    EXPECT_EQ(m_oGameScene.GetScreenFade().GetCount(), 2);
    m_oGameScene.UpdateRespawnFade(0.6f);
    EXPECT_FALSE(m_oGameScene.IsRespawnFadeRunning());
    EXPECT_EQ(m_oGameScene.GetScreenFade().GetCount(), 0);
    EXPECT_FALSE(m_oGameScene.GetScreenFade().IsShown());
    EXPECT_FLOAT_EQ(e->GetPosition().m_fY, 20.0f);
}

// A main checkpoint, then a soft one: the fall puts the player back at the soft one with its
// rotation and activates the controller's put-back component; a new main checkpoint copies itself
// into the soft record, the soft name kept.
TEST_F(TkDeadZoneTest, TheRecoveryPutsThePlayerBackAtTheSoftCheckpoint)
{
    Start();
    qCEntity* e = Spawn(true, 10.0f, qCVec3(2.0f, 20.0f, 0.0f));
    ASSERT_EQ(m_oGameScene.GetPlayerEntity(), e);
    const qCQuaternion quarter(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    m_oGameScene.SetRespawnPoint(qCVec3(5.0f, 12.0f, 0.0f), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    m_oGameScene.SetSoftCheckpoint(qCVec3(-3.0f, 12.5f, 4.0f), quarter, "Soft"_qs);
    e->SetPosition(qCVec3(0.0f, 10.5f, 0.0f), "test");
    Zone()->OnContact(e);
    m_oGameScene.UpdateRespawnFade(1.0f);
    EXPECT_FALSE(m_oGameScene.IsRespawnFadeRunning());
    EXPECT_EQ(e->GetPosition(), qCVec3(-3.0f, 12.5f, 4.0f)) << "at the soft checkpoint, not the main one";
    EXPECT_FLOAT_EQ(e->GetRotation().m_fY, 0.70710677f);
    EXPECT_FLOAT_EQ(e->GetRotation().m_fW, 0.70710677f);
    const u32 back = qCHashId(qCTStringRef<qChar>("back")).GetId();
    ASSERT_NE(e->FindCpntByName(&back), nullptr);
    EXPECT_TRUE(e->FindCpntByName(&back)->IsActive()) << "the put-back component";

    m_oGameScene.SetRespawnPoint(qCVec3(6.0f, 12.0f, 1.0f), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(m_oGameScene.GetSoftCheckpointPosition(), qCVec3(6.0f, 12.0f, 1.0f));
    EXPECT_FLOAT_EQ(m_oGameScene.GetSoftCheckpointRotation().m_fW, 1.0f);
    EXPECT_EQ(m_oGameScene.GetSoftCheckpointName(), "Soft"_qs);
}

// Instant recovery, a cutscene's play state, no hit points left: who is hit and who recovers.
TEST_F(TkDeadZoneTest, InstantRecoveryPlayStateAndHitPointsDecideHitAndRecovery)
{
    struct Case
    {
        bool instant;
        bool cutscene;
        f32 hitPoints;
        f32 expectHitPoints;
        u32 expectRecoveries;
        const char* expectInstant;
    } cases[] = {
        {true, false, 10.0f, 10.0f, 0u, "1"},
        {false, true, 10.0f, 10.0f, 1u, ""},
        {false, false, 3.0f, 0.0f, 0u, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.instant ? "instant" : c.cutscene ? "cutscene" : "last hit points");
        m_oZone.m_bInstantRecovery = c.instant;
        Start();
        if (c.cutscene)
            m_pWorld->RequestPlayState(qCTkWorldStateSceneContext::PlayState_Cutscene);
        qCEntity* e = Spawn(true, c.hitPoints, qCVec3(0.0f, 10.0f, 0.0f));
        CTkValueLog instant;
        Listen(Ctrl(e), Controller::kInstantRecoveryValueId, instant);
        Zone()->OnContact(e);
        EXPECT_FLOAT_EQ(HitPoints(e), c.expectHitPoints);
        EXPECT_EQ(Ctrl(e)->GetDeadZoneRespawnRequests(), c.expectRecoveries);
        EXPECT_EQ(instant.Joined(), c.expectInstant);
        EXPECT_TRUE(m_pWorld->GetFlag(0));
        m_pWorld->SetFlag(0, false);
        if (c.cutscene)
            m_pWorld->ReleasePlayState(qCTkWorldStateSceneContext::PlayState_Cutscene);
        m_vpOthers.clear();
        m_pEntity.reset();
        m_oGameScene.UpdateRespawnFade(2.0f);
    }
}

// Water with a sink depth of 0.5: entering once, the surface every contact, the exit in the next
// post-update; deeper than the depth it strikes.
TEST_F(TkDeadZoneTest, WaterFloatsAboveTheSinkDepthAndStrikesBelowIt)
{
    m_oZone.m_bWater = true;
    Start();
    qCEntity* e = Spawn(true, 10.0f, qCVec3(1.0f, 10.7f, 2.0f));
    CTkValueLog &entered = m_aoLogs[0], &surface = m_aoLogs[1], &left = m_aoLogs[2];
    Listen(Ctrl(e), Controller::kBaseVec3AValueId, entered);
    Listen(Ctrl(e), Controller::kBaseVec3BValueId, surface);
    Listen(Ctrl(e), Controller::kBaseVec3CValueId, left);
    Zone()->OnContact(e);
    PostUpdate();
    Zone()->OnContact(e);
    EXPECT_EQ(entered.Joined(), "(1 11 2)");
    EXPECT_EQ(surface.Joined(), "(1 11 2) (1 11 2)");
    EXPECT_TRUE(Ctrl(e)->IsInWater());
    EXPECT_TRUE(Ctrl(e)->IsLinkedCpntActive());
    EXPECT_TRUE(static_cast<qIEntityCpnt*>(e->FindCpnt(CTkMarkCpnt::s_pMetaClass))->IsActive()) << "switch-on";
    EXPECT_FLOAT_EQ(HitPoints(e), 10.0f);
    PostUpdate();
    EXPECT_EQ(left.Joined(), "");
    e->SetPosition(qCVec3(1.0f, 12.0f, 2.0f), "jumped out");
    PostUpdate();
    EXPECT_EQ(left.Joined(), "(1 11 2)");
    EXPECT_EQ(surface.Joined(), "(1 11 2) (1 11 2) (0 0 0)");
    EXPECT_FALSE(Ctrl(e)->IsInWater());
    e->SetPosition(qCVec3(1.0f, 10.4f, 2.0f), "sunk");
    Zone()->OnContact(e);
    EXPECT_FLOAT_EQ(HitPoints(e), 7.0f);
    EXPECT_TRUE(m_pWorld->GetFlag(0));
    PostUpdate();
    EXPECT_EQ(left.Joined(), "(1 11 2)") << "struck without floating first: nothing to leave";

    // Floating, then sunk below the depth in the next contact: struck, and the zone's next
    // post-update tells it that it left the surface.
    e->SetPosition(qCVec3(1.0f, 10.7f, 2.0f), "floats again");
    Zone()->OnContact(e);
    PostUpdate();
    EXPECT_EQ(entered.Joined(), "(1 11 2) (1 11 2)");
    e->SetPosition(qCVec3(1.0f, 10.5f, 2.0f), "sunk at 11.0 >= 10.5 + 0.5");
    Zone()->OnContact(e);
    PostUpdate();
    EXPECT_EQ(left.Joined(), "(1 11 2) (1 11 2)");
    EXPECT_FALSE(Ctrl(e)->IsInWater());
}

// A floater that leaves its scene is forgotten, not told it left.
TEST_F(TkDeadZoneTest, AFloaterLeavingTheSceneIsForgotten)
{
    m_oZone.m_bWater = true;
    Start();
    qCEntity* e = Spawn(true, 10.0f, qCVec3(0.0f, 10.9f, 0.0f));
    Zone()->OnContact(e);
    EXPECT_EQ(Zone()->GetFloating().size(), 0u);
    PostUpdate();
    EXPECT_EQ(Zone()->GetFloating().size(), 1u);
    m_vpOthers.clear();
    EXPECT_EQ(Zone()->GetFloating().size(), 0u);
    PostUpdate();
}

// An enemy is hit for 1000 with a splash at the surface; a companion is flagged, never hit; a
// climbing plant is not hit; the zone moving carries its surface.
TEST_F(TkDeadZoneTest, OthersAreHitHardCompanionsFlaggedAndTheSurfaceFollows)
{
    m_oZone.m_bWater = true;
    Start();
    CTkValueLog& splash = m_aoLogs[0];
    Listen(Zone(), qCTkEntityCpntDeadZone::kSplashPositionValueId, splash);
    qCEntity* e = Spawn(false, 2000.0f, qCVec3(3.0f, 10.9f, 0.0f));
    Zone()->OnContact(e);
    EXPECT_FLOAT_EQ(HitPoints(e), 1000.0f);
    EXPECT_EQ(splash.Joined(), "(3 11 0)");
    EXPECT_FALSE(m_pWorld->GetFlag(0));

    qCEntity* c = Spawn(false, 5.0f, qCVec3(0.0f, 10.0f, 0.0f), true);
    Zone()->OnContact(c);
    EXPECT_FLOAT_EQ(HitPoints(c), 5.0f);
    EXPECT_TRUE(static_cast<qCTkEntityCpntLadybugController*>(c->FindCpnt(qCTkEntityCpntLadybugController::s_pMetaClass))
                    ->m_bDeadZone);

    qCEntity* plant = Spawn(false, 5.0f, qCVec3(0.0f, 10.0f, 0.0f), false, true);
    Zone()->OnContact(plant);
    EXPECT_FLOAT_EQ(HitPoints(plant), 5.0f);

    m_pEntity->SetPosition(qCVec3(0.0f, 4.0f, 0.0f), "lowered");
    EXPECT_FLOAT_EQ(Zone()->GetSurfaceHeight(), 5.0f);
}

// Asked to draw, a water zone shows its sink depth's level whatever the settings' switch says: a
// rectangle 0.5 under the surface, half the entity's scale wide.
TEST_F(TkDeadZoneTest, AWaterZoneDrawsItsSinkLevelWhenAsked)
{
    struct CLines : qCImRenderer
    {
        void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams&) override
        {
            m_vEnds.push_back(a);
            m_vEnds.push_back(b);
        }
        std::vector<qCVec3> m_vEnds;
    } lines;
    m_oZone.m_bWater = true;
    ASSERT_FALSE(m_oZone.m_bDebugDraw);
    Start();
    Zone()->DebugDraw(&lines, nullptr);
    ASSERT_EQ(lines.m_vEnds.size(), 8u);
    for (const qCVec3& end : lines.m_vEnds)
    {
        EXPECT_FLOAT_EQ(end.m_fY, 10.5f);
        EXPECT_FLOAT_EQ(std::fabs(end.m_fX), 0.5f);
        EXPECT_FLOAT_EQ(std::fabs(end.m_fZ), 0.5f);
    }
}

TEST(TkDeadZoneSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u})
    {
        qCTkEntityCpntDeadZoneSettings written;
        written.m_bReserved = true;
        written.m_bInstantRecovery = false;
        written.m_bWater = true;
        TkPick(written.m_oSplashEffect, "splash");
        written.m_oSinkDepth.m_oDefault.SetFloat(1.25f);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntDeadZoneSettings::s_pMetaClass};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntDeadZoneSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_TRUE(read.m_bReserved);
        EXPECT_FALSE(read.m_bInstantRecovery);
        EXPECT_TRUE(read.m_bWater);
        EXPECT_EQ(read.m_oSplashEffect.m_oMainId.GetId(), written.m_oSplashEffect.m_oMainId.GetId());
        EXPECT_FLOAT_EQ(read.m_oSinkDepth.m_oDefault.GetFloat(), minor >= 1 ? 1.25f : 0.5f) << minor;
    }
}

// A zone whose own entity can be hit does not hit itself through its own detector: its damage is
// for what falls in, and striking itself every frame would wear its own entity down.
TEST_F(TkDeadZoneTest, TheZoneNeverStrikesItsOwnEntity)
{
    qCEntityCpntHittableSettings hittable;
    qCEntityCpntHitPointSettings hitPoints;
    TkName(hittable, "hittable");
    TkName(hitPoints, "hp");
    TkPick(hitPoints.m_oHittableCpnt, "hittable");
    hitPoints.m_oMaxHitPointValuePicker.m_oDefault.SetFloat(5.0f);
    Add(hittable);
    Add(hitPoints);
    Start();
    for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
        if (!cpnt->IsActive())
            cpnt->Activate();
    Zone()->OnContact(m_pEntity.get());
    EXPECT_FLOAT_EQ(HitPoints(m_pEntity.get()), 5.0f);
    // The same kind of entity elsewhere is struck (1000 without a controller).
    qCEntity* other = Spawn(false, 2000.0f, qCVec3(0.0f, 10.0f, 0.0f));
    Zone()->OnContact(other);
    EXPECT_FLOAT_EQ(HitPoints(other), 1000.0f);
}
