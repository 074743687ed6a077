// The companion: height control (jump, hover, sink), launches from the hand, fire energy, banking
// and the teleports of its states.
#include "TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"

#include "entity/EntityCpntEntitySpawner.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/hud/TkHud.h"
#include "game/menus/TkPlayGs.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkLadybugController.h"
#include "game/progression/TkProgressionContexts.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"
#include "physics/FakePhysicWorldTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using Ladybug = qCTkEntityCpntLadybugController;

// The centres of the lines drawn.
class CTkCompanionLines : public qCImRenderer
{
public:
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams&) override { m_vLines.push_back((a + b) * 0.5f); }
    std::vector<qCVec3> m_vLines;
};

void CountTeleport(u32* count, qCEntity*)
{
    ++*count;
}

class TkLadybugTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oLadybug, "ladybug");
        TkName(m_oPhysic, "physic");
        Add(m_oPhysic);
        Add(m_oLadybug);
        Build();
        Get<qIEntityCpnt>("physic")->Activate();
        // Activation lifts the character 0.02 above where it stood: start from the origin.
        m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "test");
        Bug()->Activate();
        Bug()->SetState(0);
        Bug()->SetGround(true, 0.0f, 0.0f);
    }
    Ladybug* Bug() const { return Get<Ladybug>("ladybug"); }
    qSTime Frame(f32 dt)
    {
        m_oTime.Advance(dt);
        qSTime frame = m_oTime;
        frame.m_fElapsed = dt;
        return frame;
    }
    qCTkEntityCpntLadybugControllerSettings m_oLadybug;
    qCTkEntityCpntCharacterPhysicSettings m_oPhysic;
    qSTime m_oTime;
};
} // namespace

// A ceiling ends the jump; held on, the key jumps again while the jump's time is not used up
// (a hover only once it is).
TEST_F(TkLadybugTest, AJumpCutByACeilingStartsAgainWhileItsTimeLasts)
{
    auto* physic = Get<qCTkEntityCpntCharacterPhysic>("physic");
    Bug()->_UpdateHeightControl(Frame(0.1f), true);
    ASSERT_TRUE(Bug()->IsJumping());
    physic->m_oCeiling.m_oCurrent.m_bFound = true;
    Bug()->_UpdateHeightControl(Frame(0.1f), true);
    EXPECT_FALSE(Bug()->IsJumping());
    EXPECT_FALSE(Bug()->IsHovering());
    physic->m_oCeiling.m_oCurrent.m_bFound = false;
    Bug()->_UpdateHeightControl(Frame(0.1f), true);
    EXPECT_TRUE(Bug()->IsJumping());
    EXPECT_FALSE(Bug()->IsHovering());
}

TEST_F(TkLadybugTest, AHeldJumpRisesAtItsSpeedUpToItsHeightAndSinksBackToTheClearance)
{
    Bug()->_UpdateHeightControl(Frame(0.1f), true);
    EXPECT_TRUE(Bug()->IsJumping());
    EXPECT_NEAR(Bug()->GetJumpDuration(), 1.1547f, 1e-3f);
    EXPECT_NEAR(Bug()->GetTargetHeight(), 0.9f, 1e-4f);
    f32 peak = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        Bug()->_UpdateHeightControl(Frame(0.1f), true);
        peak = std::max(peak, Bug()->GetTargetHeight());
    }
    EXPECT_FLOAT_EQ(peak, 6.0f); // never above the jump height
    // Held past the jump it hovers, settling at the hover height.
    EXPECT_TRUE(Bug()->IsHovering());
    EXPECT_GT(m_pEntity->GetPosition().m_fY, 3.0f); // the entity follows the target
    const f32 before = Bug()->GetTargetHeight();
    Bug()->_UpdateHeightControl(Frame(0.1f), false);
    EXPECT_FALSE(Bug()->IsHovering());
    EXPECT_NEAR(Bug()->GetTargetHeight(), before - 0.8f, 1e-4f);
    for (int i = 0; i < 20; ++i)
        Bug()->_UpdateHeightControl(Frame(0.1f), false);
    EXPECT_FLOAT_EQ(Bug()->GetTargetHeight(), 0.75f);
}

TEST_F(TkLadybugTest, ALaunchDashesFiveTimesItsDirectionInTheDashTime)
{
    Bug()->Launch(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Bug()->IsDashing());
    for (int i = 0; i < 6; ++i)
        Bug()->_DashStep(0.01f);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 5.0f, 1e-4f);
    EXPECT_FALSE(Bug()->IsDashing());
}

TEST_F(TkLadybugTest, FiringDrainsFullEnergyInTwoSecondsAndRegenerationStopsAtItsCap)
{
    EXPECT_FLOAT_EQ(Bug()->GetEnergy(), 100.0f);
    for (int i = 0; i < 19; ++i)
        Bug()->_UpdateFire(Frame(0.1f), true);
    EXPECT_NEAR(Bug()->GetEnergy(), 5.0f, 1e-3f);
    Bug()->_UpdateFire(Frame(0.1f), true);
    EXPECT_NEAR(Bug()->GetEnergy(), 0.0f, 1e-3f);
    for (int i = 0; i < 500; ++i)
        Bug()->_UpdateFire(Frame(0.1f), false);
    EXPECT_FLOAT_EQ(Bug()->GetEnergy(), 30.0f);
}

TEST_F(TkLadybugTest, TheBankStaysWithinAQuarterOfHalfATurn)
{
    auto* physic = Get<qCTkEntityCpntCharacterPhysic>("physic");
    for (int i = 0; i < 8; ++i)
        physic->AddVelocitySample(qCVec3(0.0f, 0.0f, 30.0f));
    for (int i = 0; i < 50; ++i)
    {
        qCQuaternion turned;
        turned.SetFromAxisAngle(0.5f * static_cast<f32>(i), qCVec3(0.0f, 1.0f, 0.0f));
        m_pEntity->SetRotation(turned);
        Bug()->_UpdateBank(0.05f);
        EXPECT_LE(std::fabs(Bug()->GetBank()), Ladybug::kMaxBank + 1e-6f);
    }
    EXPECT_GT(std::fabs(Bug()->GetBank()), 0.5f);
}

TEST_F(TkLadybugTest, TeleportingStatesPutItBesideTheCharacterOrLetItGo)
{
    qCTkEntityCpntCharacterControllerSettings controller;
    TkName(controller, "ctrl");
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&controller);
    auto character = MakeEntity(settings);
    character->SetPosition(qCVec3(10.0f, 0.0f, 0.0f), "test");
    Bug()->SetCharacter(static_cast<qCTkEntityCpntCharacterController*>(
        character->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass)));
    u32 teleports = 0;
    m_pEntity->m_vTeleportListeners.Append(qCEntity::EntityListener::FromFunction<&CountTeleport>(&teleports));
    Bug()->SetState(2);
    Bug()->UpdateStates(Frame(0.6f), false);
    EXPECT_EQ(Bug()->GetState(), 1u);
    EXPECT_FLOAT_EQ(m_pEntity->GetPosition().m_fX, 11.0f);
    EXPECT_EQ(teleports, 1u);
    Bug()->Dismiss();
    Bug()->UpdateStates(Frame(0.6f), false);
    EXPECT_EQ(m_pEntity->GetDeferredNotifyCount(), 1u);
    m_pEntity->m_vTeleportListeners.Clear();
    Bug()->SetCharacter(nullptr);
}

TEST_F(TkLadybugTest, TheCharacterDismissesItsCompanionAndForgetsItWhenItLeaves)
{
    qCTkEntityCpntCharacterControllerSettings controller;
    TkName(controller, "ctrl");
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&controller);
    auto character = MakeEntity(settings);
    auto* ctrl = static_cast<qCTkEntityCpntCharacterController*>(
        character->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    ctrl->SetCompanion(m_pEntity.get(), Bug());
    ctrl->DismissCompanion();
    EXPECT_EQ(Bug()->GetState(), 3u);
    m_pEntity->LeaveScene();
    EXPECT_EQ(ctrl->GetCompanion(), nullptr);
}

// Forced to attach (a door passage) or beyond the return distance, the companion counts down to
// the character's hand and stays there while forced.
TEST_F(TkLadybugTest, ItAttachesAfterTheCountdownAndStaysWhileForced)
{
    qCTkEntityCpntCharacterControllerSettings controller;
    TkName(controller, "ctrl");
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&controller);
    auto character = MakeEntity(settings);
    character->SetPosition(qCVec3(2.0f, 0.0f, 0.0f), "test");
    Bug()->SetCharacter(static_cast<qCTkEntityCpntCharacterController*>(
        character->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass)));
    EXPECT_FALSE(Bug()->ShouldAttach(false));
    EXPECT_TRUE(Bug()->ShouldAttach(true));
    Bug()->m_bForcedAttach = true;
    Bug()->UpdateAttach(0.1f, false);
    EXPECT_FLOAT_EQ(Bug()->GetAttachCountdown(), m_oLadybug.m_fAttachCountdown);
    for (int i = 0; i < 6; ++i)
        Bug()->UpdateAttach(0.1f, false);
    EXPECT_EQ(Bug()->GetState(), 0u);
    Bug()->UpdateAttach(0.15f, false);
    EXPECT_EQ(Bug()->GetState(), 4u);
    // The launch key does not take it out while forced.
    Bug()->UpdateStates(Frame(2.0f), true);
    EXPECT_EQ(Bug()->GetState(), 4u);
    Bug()->m_bForcedAttach = false;
    Bug()->SetState(0);
    character->SetPosition(qCVec3(20.0f, 0.0f, 0.0f), "test");
    EXPECT_TRUE(Bug()->ShouldAttach(false));
    Bug()->SetCharacter(nullptr);
}

// On the character, past the attached time, the second player's stick takes it out with a dash
// along the dash direction turned by the character plus the stick; the teleport key with none;
// with the fresh-stick option a stick held since before does not.
TEST_F(TkLadybugTest, ItLeavesTheCharacterByTheStickOrTheTeleportKey)
{
    qCTkEntityCpntCharacterControllerSettings controller;
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&controller);
    auto character = MakeEntity(settings);
    const qCQuaternion turned(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    character->SetRotation(turned);
    Bug()->SetCharacter(static_cast<qCTkEntityCpntCharacterController*>(
        character->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass)));
    m_oLadybug.m_v3DashDirection = qCVec3(1.0f, 0.0f, 0.0f);
    const qCVec3 stick(0.0f, 0.0f, 0.5f);
    const auto attached = [&] {
        Bug()->SetState(4);
        Bug()->SetStick(qCVec3(0.0f, 0.0f, 0.0f), true);
        Bug()->UpdateStates(Frame(0.5f), false); // within the attached time
        Bug()->SetStick(stick, false);
        Bug()->UpdateStates(Frame(0.1f), false);
        EXPECT_EQ(Bug()->GetState(), 4u);
        Bug()->SetStick(stick, false); // the next frame, still held
        Bug()->UpdateStates(Frame(0.6f), false);
    };
    attached();
    ASSERT_EQ(Bug()->GetState(), 0u);
    EXPECT_TRUE(Bug()->IsDashing());
    EXPECT_TRUE(Bug()->GetDashDirection().IsNear(turned.Rotate(qCVec3(1.0f, 0.0f, 0.0f)) + stick, 1e-5f));
    // The teleport key: out, no direction.
    Bug()->SetState(4);
    Bug()->SetStick(qCVec3(0.0f, 0.0f, 0.0f), true);
    Bug()->UpdateStates(Frame(1.5f), true);
    ASSERT_EQ(Bug()->GetState(), 0u);
    EXPECT_TRUE(Bug()->GetDashDirection() == qCVec3(0.0f, 0.0f, 0.0f));
    // A fresh stick only: held through the attached time it keeps the companion on.
    m_oLadybug.m_bLeaveNeedsFreshStick = true;
    attached();
    EXPECT_EQ(Bug()->GetState(), 4u);
    Bug()->SetStick(qCVec3(0.0f, 0.0f, 0.0f), true);
    Bug()->SetStick(stick, false);
    Bug()->UpdateStates(Frame(0.1f), false);
    EXPECT_EQ(Bug()->GetState(), 0u);
    Bug()->SetCharacter(nullptr);
}

// Activation joins the post-update and last-update phases with the same key, priority 1000.
TEST_F(TkLadybugTest, ActivationJoinsBothPhasesAtPriority1000)
{
    for (EEntityPhase phase : {EntityPhase_PostUpdate, EntityPhase_Last})
    {
        EXPECT_NE(m_oHost.m_aoSchedulers[phase].FindStep(1000, 0x0C60832Cu), nullptr) << phase;
        EXPECT_EQ(m_oHost.m_aoSchedulers[phase].FindStep(93, 0x0C60832Cu), nullptr) << phase;
    }
}

// On the character, the last update puts it there with the character's rotation; free, it stays.
TEST_F(TkLadybugTest, OnTheCharacterTheLastUpdatePlacesItThere)
{
    qCTkEntityCpntCharacterControllerSettings controller;
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&controller);
    auto character = MakeEntity(settings);
    const qCQuaternion turned(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    character->SetPosition(qCVec3(3.0f, 0.0f, 1.0f), "test");
    character->SetRotation(turned);
    Bug()->SetCharacter(static_cast<qCTkEntityCpntCharacterController*>(
        character->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass)));
    m_oHost.RunPhase(EntityPhase_Last, 0.1f); // free: left where it is
    EXPECT_TRUE(m_pEntity->GetPosition() == qCVec3(0.0f, 0.0f, 0.0f));
    Bug()->SetState(4);
    m_oHost.RunPhase(EntityPhase_Last, 0.1f);
    // The companion's own physic stands it 0.02 above a teleport's point.
    EXPECT_TRUE(m_pEntity->GetPosition().IsNear(qCVec3(3.0f, 0.02f, 1.0f), 1e-5f));
    EXPECT_TRUE(m_pEntity->GetRotation() == turned);
    Bug()->SetCharacter(nullptr);
}

// The feedback components: away beyond the away distance (not while appearing), the attach
// component when the countdown starts, the jump and boost components off at a change of state.
namespace
{
class TkCompanionFeedbackTest : public TkPlayerEntityTest
{
};
} // namespace

TEST_F(TkCompanionFeedbackTest, EachFeedbackComponentFollowsItsRule)
{
    qCTkEntityCpntLadybugControllerSettings bug;
    CTkMarkCpntSettings away, attach, jump;
    TkName(bug, "bug");
    for (auto [mark, name, picker] : {std::tuple{&away, "away", &bug.m_oAwayCpntPicker},
                                      std::tuple{&attach, "attach", &bug.m_oAttachCpntPicker},
                                      std::tuple{&jump, "jump", &bug.m_oJumpCpntPicker}})
    {
        TkName(*mark, name);
        TkPick(*picker, name);
        Add(*mark);
    }
    Add(bug);
    Build();
    qCTkEntityCpntCharacterControllerSettings controller;
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&controller);
    auto character = MakeEntity(settings);
    auto* ladybug = Get<Ladybug>("bug");
    ladybug->SetCharacter(static_cast<qCTkEntityCpntCharacterController*>(
        character->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass)));
    ladybug->Activate(); // appearing: no away feedback
    m_pEntity->SetPosition(qCVec3(7.0f, 0.0f, 0.0f), "test");
    ladybug->UpdateAwayFeedback();
    EXPECT_FALSE(Get<qIEntityCpnt>("away")->IsActive());
    ladybug->SetState(0);
    ladybug->UpdateAwayFeedback();
    EXPECT_TRUE(Get<qIEntityCpnt>("away")->IsActive());
    m_pEntity->SetPosition(qCVec3(5.0f, 0.0f, 0.0f), "test");
    ladybug->UpdateAwayFeedback();
    EXPECT_FALSE(Get<qIEntityCpnt>("away")->IsActive());

    ladybug->UpdateAttach(0.1f, true);
    EXPECT_TRUE(Get<qIEntityCpnt>("attach")->IsActive());
    Get<qIEntityCpnt>("jump")->Activate();
    ladybug->SetState(4);
    EXPECT_FALSE(Get<qIEntityCpnt>("jump")->IsActive());
    ladybug->SetCharacter(nullptr);
    ladybug->Deactivate();
    m_pEntity.reset(); // before its settings go
}

// The gauge's energy ratio is scaled by the gauge factor, kept within 0 to 1.
TEST_F(TkCompanionFeedbackTest, TheGaugeShowsTheEnergyScaledByItsFactor)
{
    qCTkEntityCpntLadybugControllerSettings bug;
    TkName(bug, "bug");
    Add(bug);
    CTkValueLog& ratio = m_aoLogs[0];
    for (const auto& [factor, shown] : {std::pair{0.5f, "0.5"}, std::pair{3.0f, "1"}, std::pair{-1.0f, "0"}})
    {
        bug.m_oGaugeFactorValuePicker.m_oDefault.SetFloat(factor);
        Build();
        auto* ladybug = Get<Ladybug>("bug");
        ladybug->Activate();
        Listen(ladybug, Ladybug::kEnergyRatioValueId, ratio);
        ladybug->_PublishEnergy();
        EXPECT_EQ(ratio.m_vValues.back(), shown) << factor;
        ladybug->Deactivate();
        m_pEntity.reset();
    }
}

// A shock wave starts its spawner; once what it spawned is gone (here nothing was) the cooldown
// runs, presses are ignored, and its end activates the end component once.
TEST_F(TkCompanionFeedbackTest, AShockWaveCoolsDownThenEnds)
{
    qCTkEntityCpntLadybugControllerSettings bug;
    qCEntityCpntEntitySpawnerSettings wave;
    CTkMarkCpntSettings end;
    TkName(bug, "bug");
    TkName(wave, "wave");
    TkName(end, "end");
    TkPick(bug.m_oShockWaveSpawnerPicker, "wave");
    TkPick(bug.m_oShockWaveEndCpntPicker, "end");
    Add(bug);
    Add(wave);
    Add(end);
    Build();
    auto* ladybug = Get<Ladybug>("bug");
    ladybug->Activate();
    ladybug->SetState(0);
    ladybug->UpdateShockWave(0.1f, true);
    EXPECT_TRUE(ladybug->IsShockWaveRunning());
    EXPECT_TRUE(Get<qIEntityCpnt>("wave")->IsActive());
    ladybug->UpdateShockWave(0.25f, false); // nothing alive: ended, cooling down
    EXPECT_FALSE(ladybug->IsShockWaveRunning());
    EXPECT_NEAR(ladybug->GetShockWaveCooldown(), 0.75f, 1e-5f);
    ladybug->UpdateShockWave(0.5f, true);
    EXPECT_FALSE(ladybug->IsShockWaveRunning()); // still cooling down
    EXPECT_FALSE(Get<qIEntityCpnt>("end")->IsActive());
    ladybug->UpdateShockWave(0.5f, false);
    EXPECT_TRUE(Get<qIEntityCpnt>("end")->IsActive());
    Get<qIEntityCpnt>("end")->Deactivate();
    ladybug->UpdateShockWave(0.1f, false);
    EXPECT_FALSE(Get<qIEntityCpnt>("end")->IsActive()); // once
    ladybug->UpdateShockWave(0.1f, true);
    EXPECT_TRUE(ladybug->IsShockWaveRunning());
    ladybug->Deactivate();
    EXPECT_FALSE(ladybug->IsShockWaveRunning());
    m_pEntity.reset(); // before its settings go
}

// Written at each stored layout, each field reads back from the layout that added it on, the
// state pickers always five.
TEST(TkLadybugSettings, EveryStoredVersionReadsItsOwnFields)
{
    EnsureMetaStarted();
    using S = qCTkEntityCpntLadybugControllerSettings;
    const struct
    {
        u32 m_uSince;
        f32 S::*m_pField;
    } kFloats[] = {
        {1, &S::m_fAwayDistance},      {1, &S::m_fAppearTime},       {2, &S::m_fGlideFallSpeed},
        {2, &S::m_fHeightSmoothing},   {3, &S::m_fJumpGravity},      {3, &S::m_fTiltFactor},
        {4, &S::m_fAttachedTime},      {5, &S::m_fSprintAttachDelay}, {6, &S::m_fFallSpeed},
        {7, &S::m_fCoyoteTime},        {15, &S::m_fScreenSphereRadius}, {17, &S::m_fDashSpeed},
        {18, &S::m_fBumpAttachRadius}, {19, &S::m_fShockWaveCooldown}, {22, &S::m_fRegenRate},
        {23, &S::m_fBoostTime},        {25, &S::m_fRegenDelay},      {26, &S::m_fAttachCountdown},
        {28, &S::m_fPlayer2MenuDelay}, {29, &S::m_fPlayer2MenuDuration}, {30, &S::m_fPushSpeed},
    };
    const struct
    {
        u32 m_uSince;
        qCEntityCpntPicker S::*m_pField;
    } kPickers[] = {
        {1, &S::m_oAwayCpntPicker},         {9, &S::m_oRechargeCpntPicker},  {13, &S::m_oEmoticonCpntPicker},
        {14, &S::m_oGlideCpntPicker},       {16, &S::m_oSuspendCpntPicker},  {19, &S::m_oShockWaveSpawnerPicker},
        {21, &S::m_oShockWaveEndCpntPicker}, {24, &S::m_oAltShockWaveSpawnerPicker}, {27, &S::m_oAttachCpntPicker},
        {28, &S::m_oEmoticonBlockCpntPicker}, {34, &S::m_oBeamTraverserPicker},
    };
    for (u32 minor = 0; minor <= S::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        S written, read;
        const S defaults;
        for (const auto& f : kFloats)
            written.*f.m_pField = 10.0f + f32(f.m_uSince);
        for (const auto& p : kPickers)
            TkPick(written.*p.m_pField, ("p" + std::to_string(p.m_uSince)).c_str());
        TkPick(written.m_vStateCpntPickers[4], "attached");
        written.m_uBeamDrain = 7;
        written.m_bLeaveNeedsFreshStick = true;
        written.m_v3DashDirection = qCVec3(1.0f, 2.0f, 3.0f);
        written.m_oMaxEnergyValuePicker.m_oDefault.SetFloat(40.0f);
        written.m_oNoGroundValuePicker.m_oDefault.SetBool(true);
        std::string text;
        {
            const qIMetaClass* classes[] = {S::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        for (const auto& f : kFloats)
            EXPECT_EQ(read.*f.m_pField, minor >= f.m_uSince ? written.*f.m_pField : defaults.*f.m_pField) << f.m_uSince;
        for (const auto& p : kPickers)
            EXPECT_EQ((read.*p.m_pField).m_oMainId.GetId() != 0, minor >= p.m_uSince) << p.m_uSince;
        ASSERT_EQ(read.m_vStateCpntPickers.GetCount(), 5u);
        EXPECT_EQ(read.m_vStateCpntPickers[4].m_oMainId.GetId() != 0, minor >= 1);
        EXPECT_EQ(read.m_uBeamDrain, minor >= 9 ? 7u : 50u);
        EXPECT_EQ(read.m_bLeaveNeedsFreshStick, minor >= 20);
        EXPECT_EQ(read.m_v3DashDirection.m_fZ, minor >= 31 ? 3.0f : 0.0f);
        EXPECT_EQ(read.m_oMaxEnergyValuePicker.m_oDefault.GetFloat(), minor >= 9 ? 40.0f : 100.0f);
        EXPECT_EQ(read.m_oNoGroundValuePicker.m_oDefault.GetBool(), minor >= 33);
    }
}

// In the game's scene, with a scripted physics world: the ground probe, the beam and its boost, the
// height effects, the suspend and push, the HUD's part, the player 2 menu and the pad-lost notice.
namespace
{
class TkCompanionSceneTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        m_oTkScene.CreateContexts();
        m_oTkScene.SetPhysicWorld(&m_oWorld);
        m_pBuildScene = &m_oTkScene;
        TkName(m_oBug, "bug");
        Add(m_oBug);
    }
    void TearDown() override
    {
        if (m_pEntity && Bug()->IsActive())
            Bug()->Deactivate();
        m_pEntity.reset();
        m_pBuildScene = &m_oScene;
    }
    void Mark(CTkMarkCpntSettings& mark, const char* name, qCEntityCpntPicker& picker)
    {
        TkName(mark, name);
        TkPick(picker, name);
        Add(mark);
    }
    void Start()
    {
        Build();
        Bug()->Activate();
        Bug()->SetState(0);
    }
    Ladybug* Bug() const { return Get<Ladybug>("bug"); }
    bool On(const char* name) const { return Get<qIEntityCpnt>(name)->IsActive(); }
    // A character entity at position, with the controller the companion follows.
    std::unique_ptr<qCEntity> MakeCharacter(const qCVec3& position)
    {
        TkName(m_oController, "ctrl");
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oController);
        auto character = MakeEntity(settings);
        character->SetPosition(position, "test");
        return character;
    }
    void Follow(qCEntity& character)
    {
        Bug()->SetCharacter(static_cast<qCTkEntityCpntCharacterController*>(
            character.FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass)));
    }
    qSTime Frame(f32 dt)
    {
        m_oTime.Advance(dt);
        qSTime frame = m_oTime;
        frame.m_fElapsed = dt;
        return frame;
    }

    qCTkGameScene m_oTkScene;
    qCFakePhysicWorld m_oWorld;
    qCTkEntityCpntCharacterControllerSettings m_oController;
    qCTkEntityCpntLadybugControllerSettings m_oBug;
    qSTime m_oTime;
};
} // namespace

// The probe runs from 0.3 above the companion down to the deeper of the glide and jump heights
// (6 below): a hit stores the ground and its time, a miss leaves it unseen with the ground kept,
// the no-ground value ignores hits, and a running jump keeps the ground it started from.
TEST_F(TkCompanionSceneTest, TheGroundProbeStoresWhatItHitsUnlessTold)
{
    Start();
    m_pEntity->SetPosition(qCVec3(0.0f, 2.0f, 0.0f), "test");
    const auto probe = [&](f32 groundY, bool hit) {
        m_oWorld.m_vHits.clear();
        if (hit)
            m_oWorld.m_vHits.push_back({nullptr, qCVec3(0.0f, 1.0f, 0.0f), (2.3f - groundY) / 6.3f});
        Bug()->ProbeGround(Frame(0.1f));
    };
    probe(0.5f, true);
    EXPECT_TRUE(Bug()->IsGroundSeen());
    EXPECT_NEAR(Bug()->GetGroundHeight(), 0.5f, 1e-4f);
    probe(0.0f, false);
    EXPECT_FALSE(Bug()->IsGroundSeen());
    EXPECT_NEAR(Bug()->GetGroundHeight(), 0.5f, 1e-4f);
    // While a jump runs, the ground it left stays the reference.
    Bug()->_UpdateHeightControl(Frame(0.0f), true);
    ASSERT_TRUE(Bug()->IsJumping());
    probe(-1.0f, true);
    EXPECT_TRUE(Bug()->IsGroundSeen());
    EXPECT_NEAR(Bug()->GetGroundHeight(), 0.5f, 1e-4f);
    Bug()->Deactivate();
    m_pEntity.reset();
    m_oBug.m_oNoGroundValuePicker.m_oDefault.SetBool(true);
    Start();
    probe(0.5f, true);
    EXPECT_FALSE(Bug()->IsGroundSeen());
}

// Held fire: the beam traverser's first node goes out as the target, zero without one; a recharge
// gives a boost (no drain, boost component on) that outlasts it by the boost time.
TEST_F(TkCompanionSceneTest, TheBeamTargetsTheFirstNodeAndARechargeBoosts)
{
    CTkTraverserSettings traverser;
    CTkMarkCpntSettings recharge, boost, fire;
    TkName(traverser, "beam");
    TkPick(m_oBug.m_oBeamTraverserPicker, "beam");
    Add(traverser);
    Mark(recharge, "recharge", m_oBug.m_oRechargeCpntPicker);
    Mark(boost, "boost", m_oBug.m_oBoostCpntPicker);
    Mark(fire, "fire", m_oBug.m_oFireCpntPicker);
    Start();
    CTkValueLog& targets = m_aoLogs[0];
    Listen(Bug(), Ladybug::kBeamTargetValueId, targets);
    auto* beam = Get<CTkTraverserCpnt>("beam");
    const qCVec3 first(1.0f, 2.0f, 3.0f), second(4.0f, 5.0f, 6.0f);
    beam->Find(Bug(), &first);
    beam->Find(Bug(), &second);
    Bug()->UpdateBeam(Frame(0.1f), true);
    EXPECT_TRUE(On("fire"));
    beam->Clear();
    Bug()->UpdateBeam(Frame(0.1f), true);
    Bug()->UpdateBeam(Frame(0.1f), false); // released: nothing goes out
    EXPECT_EQ(targets.Joined(), "(1 2 3) (0 0 0)");
    EXPECT_FALSE(On("fire"));
    EXPECT_NEAR(Bug()->GetEnergy(), 90.0f, 1e-3f);

    Get<qIEntityCpnt>("recharge")->Activate();
    Bug()->UpdateBeam(Frame(0.1f), false);
    EXPECT_TRUE(Bug()->IsBoosting());
    EXPECT_TRUE(On("boost"));
    EXPECT_NEAR(Bug()->GetEnergy(), 95.0f, 1e-3f);
    Get<qIEntityCpnt>("recharge")->Deactivate();
    Bug()->UpdateBeam(Frame(1.0f), true);
    EXPECT_NEAR(Bug()->GetEnergy(), 95.0f, 1e-3f); // no drain during the boost
    EXPECT_TRUE(Bug()->IsRecharging());
    Bug()->UpdateBeam(Frame(1.1f), false);
    EXPECT_FALSE(Bug()->IsBoosting());
    EXPECT_FALSE(On("boost"));
}

// A held jump key starts the jump (its component on); held past the jump the glide takes over
// (jump component off, glide on); released, both stop.
TEST_F(TkCompanionSceneTest, JumpAndGlideComponentsFollowTheHeightModes)
{
    CTkMarkCpntSettings jump, glide;
    Mark(jump, "jump", m_oBug.m_oJumpCpntPicker);
    Mark(glide, "glide", m_oBug.m_oGlideCpntPicker);
    Start();
    Bug()->SetGround(true, 0.0f, 0.0f);
    Bug()->_UpdateHeightControl(Frame(0.1f), true);
    EXPECT_TRUE(On("jump"));
    EXPECT_FALSE(On("glide"));
    for (int i = 0; i < 12; ++i)
        Bug()->_UpdateHeightControl(Frame(0.1f), true);
    EXPECT_FALSE(Bug()->IsJumping());
    EXPECT_TRUE(Bug()->IsGliding());
    EXPECT_FALSE(On("jump"));
    EXPECT_TRUE(On("glide"));
    Bug()->_UpdateHeightControl(Frame(0.1f), false);
    EXPECT_FALSE(On("glide"));
}

// While the suspend component is active the companion's height follows it and no height control
// runs; when it ends, the push carries it along the push direction at the push speed for the push
// time (3.3 x 0.2 by default).
TEST_F(TkCompanionSceneTest, ASuspensionEndsInAPush)
{
    CTkMarkCpntSettings suspend;
    Mark(suspend, "suspend", m_oBug.m_oSuspendCpntPicker);
    Start();
    Get<qIEntityCpnt>("suspend")->Activate();
    m_pEntity->SetPosition(qCVec3(0.0f, 4.0f, 0.0f), "test");
    EXPECT_FALSE(Bug()->UpdateSuspend());
    EXPECT_FLOAT_EQ(Bug()->GetTargetHeight(), 4.0f);
    EXPECT_FALSE(Bug()->IsPushing());
    Get<qIEntityCpnt>("suspend")->Deactivate();
    Bug()->SetDriftDirection(qCVec3(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Bug()->UpdateSuspend());
    EXPECT_TRUE(Bug()->IsPushing());
    for (int i = 0; i < 30 && Bug()->IsPushing(); ++i)
        Bug()->_DriftStep(1.0f / 60.0f);
    EXPECT_FALSE(Bug()->IsPushing());
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 0.66f, 0.06f);
    EXPECT_FALSE(Bug()->UpdateSuspend() && Bug()->IsPushing()); // pushed once
}

// The first pressed emoticon key in order restarts the emoticon, not while it is blocked nor while
// no pad is connected.
TEST_F(TkCompanionSceneTest, EmoticonsPlayTheFirstKeyOnlyWithAPadAndUnblocked)
{
    CTkMarkCpntSettings emoticon, block;
    Mark(emoticon, "emoticon", m_oBug.m_oEmoticonCpntPicker);
    Mark(block, "block", m_oBug.m_oEmoticonBlockCpntPicker);
    Start();
    CTkOpenPads pads;
    qCTkInputSceneContext* input = qCTkInputSceneContext::Find(&m_oTkScene);
    input->SetPadPort(&pads);
    CTkValueLog& shown = m_aoLogs[0];
    Listen(Bug(), Ladybug::kEmoticonValueId, shown);
    const bool twoAndFour[4] = {false, true, false, true};
    Bug()->UpdateEmoticons(twoAndFour);
    EXPECT_FALSE(On("emoticon")) << "no pad connected";
    pads.m_uOpen = 1;
    Bug()->UpdateEmoticons(twoAndFour);
    EXPECT_TRUE(On("emoticon"));
    Get<qIEntityCpnt>("block")->Activate();
    const bool first[4] = {true, false, false, false};
    Bug()->UpdateEmoticons(first);
    Get<qIEntityCpnt>("block")->Deactivate();
    Bug()->UpdateEmoticons(first);
    EXPECT_EQ(shown.Joined(), "1 0");
    input->SetPadPort(nullptr);
}

// Only the lost-pad, stay-attached and forced flags, the teleport key and the distance call it
// back: a second player who has not joined (or left) starts no countdown near the character.
TEST_F(TkCompanionSceneTest, ASecondPlayerNotJoinedDoesNotCallItBack)
{
    auto character = MakeCharacter(qCVec3(2.0f, 0.0f, 0.0f));
    Start();
    ASSERT_FALSE(qCTkInputSceneContext::Find(&m_oTkScene)->IsPlayer2Joined());
    Follow(*character);
    m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "test");
    for (int i = 0; i < 10; ++i)
        Bug()->PostUpdate(Frame(0.1f));
    EXPECT_EQ(Bug()->GetState(), 0u);
    EXPECT_EQ(Bug()->GetAttachCountdown(), 0.0f);
    Bug()->SetCharacter(nullptr);
}

// A push that carries the companion past the recall distance starts the attach countdown in the
// same frame: the push runs before the recall test.
TEST_F(TkCompanionSceneTest, APushPastTheRecallDistanceStartsTheCountdownInItsFrame)
{
    CTkMarkCpntSettings suspend;
    Mark(suspend, "suspend", m_oBug.m_oSuspendCpntPicker);
    auto character = MakeCharacter(qCVec3(-7.9f, 0.0f, 0.0f));
    Start();
    Follow(*character);
    m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "test");
    Get<qIEntityCpnt>("suspend")->Activate();
    Bug()->PostUpdate(Frame(0.05f));
    EXPECT_EQ(Bug()->GetAttachCountdown(), 0.0f) << "7.9 from the character, within 8";
    Get<qIEntityCpnt>("suspend")->Deactivate();
    Bug()->SetDriftDirection(qCVec3(1.0f, 0.0f, 0.0f));
    Bug()->PostUpdate(Frame(0.05f)); // pushed 3.3 x 0.05 = 0.165 further
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 0.165f, 1e-4f);
    EXPECT_FLOAT_EQ(Bug()->GetAttachCountdown(), 0.7f);
    Bug()->SetCharacter(nullptr);
}

// With the HUD: a change of energy refreshes the companion gauge and the gauge's opacity goes out
// while energy is left; the player 2 indicator shows in state 0 only while the screen sphere is out
// of view; an emoticon sets its icon until the emoticon ends. Without the HUD nothing goes out.
TEST_F(TkCompanionSceneTest, TheHudShowsTheGaugeTheIndicatorAndTheEmoticonIcon)
{
    CTkMarkCpntSettings emoticon;
    Mark(emoticon, "emoticon", m_oBug.m_oEmoticonCpntPicker);
    m_oBug.m_fScreenSphereRadius = 0.5f;
    Start();
    CTkValueLog& opacity = m_aoLogs[0];
    Listen(Bug(), Ladybug::kHudTimeValueId, opacity);
    Bug()->_UpdateFire(Frame(0.1f), true);
    Bug()->UpdateHud();
    EXPECT_TRUE(opacity.m_vValues.empty());
    qCTkHud& hud = m_oTkScene.GetHud();
    hud.Start(nullptr, &m_oTkScene);
    hud.SetVisible(true, true);
    Bug()->_UpdateFire(Frame(0.1f), true);
    Bug()->UpdateHud();
    EXPECT_NEAR(hud.GetCompanionGauge(), 0.9f, 1e-4f);
    hud.Update(0.1f);
    Bug()->UpdateHud();
    EXPECT_EQ(opacity.m_vValues.back(), "0.8");
    // In view (no planes), then outside a plane 2 m to the side of it.
    EXPECT_FALSE(hud.IsP2IndicatorShown());
    const qCVec4 plane(1.0f, 0.0f, 0.0f, -2.0f);
    m_oTkScene.SetFrustumPlanes(&plane, 1);
    Bug()->UpdateHud();
    EXPECT_TRUE(hud.IsP2IndicatorShown());
    Bug()->SetState(4);
    Bug()->UpdateHud();
    EXPECT_FALSE(hud.IsP2IndicatorShown());
    Bug()->PlayEmoticon(2);
    EXPECT_EQ(hud.GetP2IndicatorIcon(), 2);
    Get<qIEntityCpnt>("emoticon")->Deactivate();
    EXPECT_EQ(hud.GetP2IndicatorIcon(), -1);
    m_oTkScene.SetFrustumPlanes(nullptr, 0);
    Bug()->Deactivate();
    hud.Stop();
}

// The player 2 menu is asked for when the appearing state ends only if player 2 joined before it
// ended, once; a lost pad sends the companion back to the character, and on it the notice is spent.
TEST_F(TkCompanionSceneTest, Player2NoticesAskForTheMenuAndTheReturn)
{
    qCTkPlayGs play;
    Build();
    Bug()->Activate(); // appearing
    auto* input = FindSceneContextOfKind<qCTkInputSceneContext>(&m_oTkScene);
    ASSERT_NE(input, nullptr);
    Bug()->UpdateStates(Frame(0.6f), false);
    EXPECT_EQ(Bug()->GetState(), 0u);
    EXPECT_FALSE(play.IsPlayer2MenuRequested());
    Bug()->SetState(1);
    input->GetPlayer2Listeners().Invoke(true);
    Bug()->UpdateStates(Frame(0.6f), false);
    EXPECT_TRUE(play.IsPlayer2MenuRequested());
    EXPECT_FALSE(Bug()->IsPlayer2Used());

    EXPECT_FALSE(Bug()->ShouldAttach(false));
    input->GetPlayer2PadLostListeners().Invoke(false);
    EXPECT_TRUE(Bug()->ShouldAttach(false));
    Bug()->SetState(4);
    Bug()->UpdateStates(Frame(0.1f), false);
    EXPECT_FALSE(Bug()->IsReturnRequested());
    Bug()->Deactivate();
    input->GetPlayer2PadLostListeners().Invoke(false); // no longer listening
    EXPECT_FALSE(Bug()->IsReturnRequested());
}

// The debug drawing: the jump and glide heights above the stored ground, then the probe.
TEST_F(TkCompanionSceneTest, DebugDrawingShowsTheHeightsAndTheProbe)
{
    Start();
    m_pEntity->SetPosition(qCVec3(0.0f, 2.0f, 0.0f), "test");
    m_oWorld.m_vHits.assign(1, {nullptr, qCVec3(0.0f, 1.0f, 0.0f), 1.8f / 6.3f}); // ground at 0.5
    Bug()->ProbeGround(Frame(0.1f));
    CTkCompanionLines lines;
    Bug()->DebugDraw(&lines, nullptr);
    ASSERT_EQ(lines.m_vLines.size(), 3u);
    EXPECT_NEAR(lines.m_vLines[0].m_fY, 6.5f, 1e-4f);
    EXPECT_NEAR(lines.m_vLines[1].m_fY, 4.0f, 1e-4f);
    EXPECT_NEAR(lines.m_vLines[2].m_fY, (2.3f - 4.0f) * 0.5f, 1e-4f);
}

// Active, the companion listens to the world state's play state: play state 0 (a cutscene, game
// play off) asks it back to the hand; once it is deactivated the changes no longer reach it.
TEST_F(TkCompanionSceneTest, PlayStateZeroRequestsTheReturn)
{
    Start();
    qCTkWorldStateSceneContext* world = m_oTkScene.GetWorldStateSceneContext();
    ASSERT_NE(world, nullptr);
    world->RequestPlayState(3);
    EXPECT_FALSE(Bug()->IsReturnRequested());
    world->RequestPlayState(0);
    EXPECT_TRUE(Bug()->IsReturnRequested());
    world->ReleasePlayState(0);
    world->ReleasePlayState(3);
    const u32 before = world->GetPlayStateListeners().GetCount();
    Bug()->Deactivate();
    EXPECT_EQ(world->GetPlayStateListeners().GetCount(), before - 1u);
}
