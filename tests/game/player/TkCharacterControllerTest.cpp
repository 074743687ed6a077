// The character controller's pieces: camera-distance scale and proximity fade, the camera-relative
// move, state-change values, threat level, hit points, requests and the physic's slope queries.
#include "TkPlayerTestSupport.h"

#include "cameras/CameraSceneContext.h"
#include "game_framework/Game.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/cameras/TkCameraTps.h"
#include "game/player/TkPlayerValues.h"
#include "game_objects/PosRotGo.h"
#include "physics/CollisionVolumeDetector.h"
#include "entity/gameplay/HitPoint.h"
#include "game_framework/GameLevel.h"
#include "game_framework/SceneLevelSet.h"
#include "game/core/TkAggro.h"
#include "game/core/TkEnums.h"
#include "game/combat/TkHittables.h"
#include "game/combat/TkOcumaw.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkVacuum.h"
#include "game/player/states/TkSprayState.h"
#include "game/player/states/TkTurnAroundState.h"
#include "game/player/states/TkUseDoorState.h"
#include "game/level_mechanics/TkTeleportDoor.h"
#include "entity/EntitySceneContext.h"
#include "input/PadManager.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "game/player/states/TkPlayerStates.h"
#include "game/progression/TkProgressionContexts.h"
#include "maths/ImRenderer.h"
#include "render/Camera.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
using Controller = qCTkEntityCpntCharacterController;

class TkCharacterControllerTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oController, "ctrl");
        TkName(m_oMain, "main");
        TkName(m_oTop, "top");
        TkName(m_oJump, "jump");
        TkName(m_oFall, "fall");
        TkName(m_oSprint, "sprint");
        TkName(m_oDeath, "death");
        TkName(m_oDoor, "door");
        TkName(m_oVacuuming, "vacuuming");
        TkName(m_oSpray, "spray");
        TkName(m_oPhysic, "physic");
        TkPick(m_oController.m_oMainStateMachinePicker, "main");
        TkPick(m_oController.m_oSecondStateMachinePicker, "top");
        TkPick(m_oController.m_oCharacterPhysicPicker, "physic");
        TkPick(m_oController.m_oHitPointPicker, "hp");
        for (const char* name : {"jump", "fall", "sprint", "death", "door"})
        {
            m_oMain.m_vStates.Append(qCEntityCpntPicker());
            TkPick(m_oMain.m_vStates[m_oMain.m_vStates.GetCount() - 1], name);
        }
        for (const char* name : {"vacuuming", "spray"})
        {
            m_oTop.m_vStates.Append(qCEntityCpntPicker());
            TkPick(m_oTop.m_vStates[m_oTop.m_vStates.GetCount() - 1], name);
        }
        m_oJump.m_fJumpHeight = 2.0f;
        m_oVacuuming.m_fAnimFactor = 0.4f;
        m_oSpray.m_fAnimFactor = 0.25f;
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{
                 &m_oPhysic, &m_oJump, &m_oFall, &m_oSprint, &m_oDeath, &m_oDoor, &m_oVacuuming, &m_oSpray,
                 &m_oMain, &m_oTop, &m_oController})
            Add(*s);
    }
    void BuildActive()
    {
        Build();
        Main()->Activate();
        Top()->Activate();
        Ctrl()->Activate();
        ASSERT_TRUE(Ctrl()->IsActive());
    }
    Controller* Ctrl() const { return Get<Controller>("ctrl"); }
    qCEntityCpntEnhancedStateMachine* Main() const { return Get<qCEntityCpntEnhancedStateMachine>("main"); }
    qCEntityCpntEnhancedStateMachine* Top() const { return Get<qCEntityCpntEnhancedStateMachine>("top"); }
    qCEntityCpntEnhancedState* S(const char* name) const { return Get<qCEntityCpntEnhancedState>(name); }
    // Active hit points "hp" (1 of 6) and a main-machine state named "Default State", the body in
    // the jump.
    qCEntityCpntHitPoint* BuildWithHitPointsAndDefaultState()
    {
        TkName(m_oHitPoints, "hp");
        Add(m_oHitPoints);
        TkName(m_oStanding, "Default State");
        Add(m_oStanding);
        m_oMain.m_vStates.Append(qCEntityCpntPicker());
        TkPick(m_oMain.m_vStates[m_oMain.m_vStates.GetCount() - 1], "Default State");
        Build();
        qCEntityCpntHitPoint* hp = Get<qCEntityCpntHitPoint>("hp");
        hp->Activate();
        Main()->Activate();
        Ctrl()->Activate();
        hp->SetMaxHitPoints(6.0f);
        hp->SetHitPoints(1.0f);
        Main()->SetState(S("jump"), true);
        return hp;
    }

    qCTkEntityCpntCharacterControllerSettings m_oController;
    qCEntityCpntEnhancedStateMachineSettings m_oMain, m_oTop;
    qCTkEntityCpntEnhancedStateJumpSettings m_oJump;
    qCTkEntityCpntEnhancedStateFallSettings m_oFall;
    qCTkEntityCpntEnhancedStateSprintSettings m_oSprint;
    qCTkEntityCpntEnhancedStateDeathSettings m_oDeath;
    qCTkEntityCpntEnhancedStateUseDoorSettings m_oDoor;
    qCTkEntityCpntEnhancedStateVacuumingSettings m_oVacuuming;
    qCTkEntityCpntEnhancedStateSpraySettings m_oSpray;
    qCTkEntityCpntCharacterPhysicSettings m_oPhysic;
    qCEntityCpntHitPointSettings m_oHitPoints;
    qCTkEntityCpntEnhancedStateFallSettings m_oStanding;
};
} // namespace

// The physic, the hit points and the abilities manager are the ones the pickers name, not the
// first of their class on the entity; the hittable picker takes only a game hittable; the second
// value picker is bound.
TEST_F(TkCharacterControllerTest, ThePickersNameThePhysicHitPointsAndAbilitiesManager)
{
    qCTkEntityCpntCharacterPhysicSettings otherPhysic;
    qCEntityCpntHitPointSettings otherLife, life;
    qCTkEntityCpntAbilitiesManagerSettings otherManager, manager;
    TkName(otherPhysic, "other physic");
    TkName(otherLife, "other hp");
    TkName(life, "hp");
    TkName(otherManager, "other energy");
    TkName(manager, "energy");
    TkPick(m_oController.m_oAbilitiesManagerPicker, "energy");
    CTkMarkCpntSettings mark;
    TkName(mark, "hittable");
    TkPick(m_oController.m_oHittablePicker, "hittable");
    Add(mark);
    m_oController.m_oValuePicker2.m_oDefault.SetVec3(qCVec3(1.0f, 2.0f, 3.0f));
    for (qIEntityCpntSettings* first : std::initializer_list<qIEntityCpntSettings*>{&otherManager, &otherLife, &otherPhysic})
        *m_vpSettings.InsertAt(0) = first;
    Add(life);
    Add(manager);
    Build();
    EXPECT_EQ(Ctrl()->GetPhysic(), Get<qCTkEntityCpntCharacterPhysic>("physic"));
    EXPECT_EQ(Ctrl()->GetHitPoints(), Get<qCEntityCpntHitPoint>("hp"));
    EXPECT_EQ(Ctrl()->GetAbilitiesManager(), Get<qIEntityCpnt>("energy"));
    EXPECT_EQ(Ctrl()->GetHittable(), nullptr);
    const qCVec3 second = Ctrl()->GetSecondValueLink().GetValue().GetVec3();
    EXPECT_EQ(second.m_fX + 10.0f * second.m_fY + 100.0f * second.m_fZ, 321.0f) << "the second value link is bound";
}

TEST(TkCharacterControllerPieces, CameraDistanceScaleFollowsItsTwoCurvesWithinItsLimits)
{
    const struct
    {
        f32 distance, scale;
    } kCases[] = {{0.0f, 1.0f}, {4.0f, 2.183f}, {6.0f, 8.0f / 6.0f + 0.183f}, {10.0f, 1.0f}, {40.0f, 0.7f}, {1.0f, 2.5f}};
    for (const auto& c : kCases)
        EXPECT_NEAR(Controller::CameraDistanceScale(c.distance), c.scale, 1e-5f) << c.distance;
}

// The base controller's own steps reach a subclass's visual operations, and its further query
// answers false unless a subclass answers it.
TEST(TkCharacterControllerPieces, TheBaseStepsCallTheSubclasssVisualOperations)
{
    struct CCountingController : qCTkEntityCpntBaseController
    {
        void SpawnVisual() override { ++m_iSpawns; }
        void DespawnVisual() override { ++m_iDespawns; }
        void OnVisualDestroyed(qCEntity*) override { ++m_iDestroyed; }
        bool IsFurtherQuery() const override { return true; }
        int m_iSpawns = 0, m_iDespawns = 0, m_iDestroyed = 0;
    };
    const qCTkEntityCpntBaseController plain;
    EXPECT_FALSE(plain.IsFurtherQuery());
    CCountingController counting;
    qCTkEntityCpntBaseController& base = counting;
    EXPECT_TRUE(base.IsFurtherQuery());
    base.PostUpdate(qSTime());
    EXPECT_EQ(counting.m_iSpawns, 1) << "no visual: the update spawns one";
    base.OnDeactivate();
    EXPECT_EQ(counting.m_iDespawns, 1);
    base.OnVisualDestroyed(nullptr);
    EXPECT_EQ(counting.m_iDestroyed, 1);
}

TEST(TkCharacterControllerPieces, CameraFadeStaysInRangeGrowsBetweenTheDistancesAndIsFullInside)
{
    const qCVec3 camera(0.0f, 0.0f, 0.0f);
    auto next = [&](f32 fade, f32 distance) {
        return qCTkEntityCpntBaseController::NextCameraFade(fade, 0.1f, qCVec3(distance, 0.0f, 0.0f), camera, 1.8f,
                                                            2.0f, 0.5f);
    };
    EXPECT_FLOAT_EQ(next(0.0f, 1.9f), 0.1f);  // between: grows
    EXPECT_FLOAT_EQ(next(0.45f, 1.9f), 0.5f); // never past the fade time
    EXPECT_FLOAT_EQ(next(0.0f, 1.7f), 0.5f);  // inside: full at once
    EXPECT_FLOAT_EQ(next(0.3f, 2.5f), 0.2f);  // outside: recedes
    EXPECT_FLOAT_EQ(next(0.05f, 2.5f), 0.0f); // never below 0
    // The diagonal within every axis but beyond the distance counts as outside.
    EXPECT_FLOAT_EQ(qCTkEntityCpntBaseController::NextCameraFade(0.3f, 0.1f, qCVec3(1.5f, 1.5f, 0.0f), camera, 1.8f,
                                                                 2.0f, 0.5f),
                    0.2f);
}

TEST(TkCharacterControllerPieces, StickMovesAlongTheFlattenedCameraOutsideTheDeadZone)
{
    qCCamera camera;
    camera.SetEye(qCVec3(0.0f, 5.0f, -10.0f));
    camera.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
    auto near = [](const qCVec3& a, const qCVec3& b) {
        return std::fabs(a.m_fX - b.m_fX) < 1e-5f && std::fabs(a.m_fY - b.m_fY) < 1e-5f &&
               std::fabs(a.m_fZ - b.m_fZ) < 1e-5f;
    };
    // Up (W, the stick pushed away) is -1 and walks away from the camera, down towards it.
    EXPECT_TRUE(near(Controller::CameraRelativeMove(qCVec2(0.0f, -1.0f), camera), qCVec3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(near(Controller::CameraRelativeMove(qCVec2(0.0f, 1.0f), camera), qCVec3(0.0f, 0.0f, -1.0f)));
    // Looking along +z with y up, the screen's right is -x.
    EXPECT_TRUE(near(Controller::CameraRelativeMove(qCVec2(1.0f, 0.0f), camera), qCVec3(-1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(near(Controller::CameraRelativeMove(qCVec2(0.07f, 0.07f), camera), qCVec3(0.0f, 0.0f, 0.0f)));
}

// The movement step's direction hysteresis of pi/8 around a quarter turn: against a request along
// +z, the stick sets the reverse flag past 112.5 degrees, keeps it down to 67.5 and clears it below.
TEST(TkCharacterControllerPieces, TheReverseFlagTurnsWithAHysteresisOfAnEighthOfPi)
{
    EXPECT_FLOAT_EQ(qCTkEntityCpntCharacterControllerSettings().m_fMoveTurnThreshold, 0.3926991f);
    auto at = [](f32 degrees) {
        const f32 r = degrees * 0.017453292f;
        return qCVec3(std::sin(r), 0.0f, std::cos(r));
    };
    const qCVec3 request(0.0f, 0.0f, 2.0f);
    bool reverse = false;
    f32 last = -3.4028235e38f;
    struct Step
    {
        f32 m_fDegrees;
        bool m_bReverse;
    };
    const Step steps[] = {{100.0f, false}, {112.0f, false}, {113.0f, true}, {-150.0f, true},
                          {90.0f, true},   {68.0f, true},   {67.0f, false}, {-113.0f, true}};
    for (const Step& step : steps)
    {
        Controller::StepMoveHysteresis(at(step.m_fDegrees), request, 0.3926991f, reverse, last);
        EXPECT_EQ(reverse, step.m_bReverse) << step.m_fDegrees;
        EXPECT_NEAR(last, step.m_fDegrees * 0.017453292f, 1e-5f);
    }
    // No move forgets the angle and clears the flag.
    Controller::StepMoveHysteresis(qCVec3(0.0f, 0.0f, 0.0f), request, 0.3926991f, reverse, last);
    EXPECT_FALSE(reverse);
    EXPECT_EQ(last, -3.4028235e38f);
    // Without a request the last movement is the reference: none after a stop, then a sudden flip
    // sets the flag and the next move along it clears it.
    Controller::StepMoveHysteresis(at(-179.0f), qCVec3(0.0f, 0.0f, 0.0f), 0.3926991f, reverse, last);
    EXPECT_FALSE(reverse);
    Controller::StepMoveHysteresis(at(-10.0f), qCVec3(0.0f, 0.0f, 0.0f), 0.3926991f, reverse, last);
    EXPECT_TRUE(reverse) << "169 degrees from the last move";
    Controller::StepMoveHysteresis(at(-5.0f), qCVec3(0.0f, 0.0f, 0.0f), 0.3926991f, reverse, last);
    EXPECT_FALSE(reverse);
}

TEST_F(TkCharacterControllerTest, SprintMomentumAndCarryFollowTheMainStateChanges)
{
    BuildActive();
    CTkValueLog& momentum = m_aoLogs[0];
    Listen(Ctrl(), Controller::kSprintMomentumValueId, momentum);
    Main()->SetState(S("fall"), true); // from no state: nothing
    EXPECT_EQ(momentum.Joined(), "");
    Main()->SetState(S("sprint"), true);
    static_cast<qCTkEntityCpntEnhancedStateSprint*>(S("sprint"))->m_uPhase = 1;
    Main()->SetState(S("jump"), true); // leaving a sprint in phase 1 keeps it
    Main()->SetState(S("fall"), true); // jump into fall: nothing
    EXPECT_TRUE(Ctrl()->IsSprintCarry());
    Main()->SetState(S("jump"), true); // fall back into a jump keeps the carry
    EXPECT_TRUE(Ctrl()->IsSprintCarry());
    Main()->SetState(S("sprint"), true);
    static_cast<qCTkEntityCpntEnhancedStateSprint*>(S("sprint"))->m_uPhase = 4;
    Main()->SetState(S("death"), true); // phase 4 ends it
    EXPECT_FALSE(Ctrl()->IsSprintCarry());
    EXPECT_EQ(momentum.Joined(), "1 1 0 1 0");
}

TEST_F(TkCharacterControllerTest, ActivationSendsFalseOnTheResetSprintMomentumAndDirectionLock)
{
    Build();
    Listen(Ctrl(), 0x1403AAF7u, m_aoLogs[0]);
    Listen(Ctrl(), 0x13CC912Bu, m_aoLogs[1]);
    Listen(Ctrl(), 0x14A7177Eu, m_aoLogs[2]);
    Main()->Activate();
    Top()->Activate();
    Ctrl()->Activate();
    EXPECT_EQ(m_aoLogs[0].Joined(), "0");
    EXPECT_EQ(m_aoLogs[1].Joined(), "0");
    EXPECT_EQ(m_aoLogs[2].Joined(), "0");
}

TEST_F(TkCharacterControllerTest, TopStateSpeedFactorIsTheToolStatesSetting)
{
    BuildActive();
    CTkValueLog& factor = m_aoLogs[0];
    Listen(Ctrl(), Controller::kTopSpeedFactorValueId, factor);
    Top()->SetState(S("vacuuming"), true);
    Top()->SetState(S("spray"), true);
    Top()->SetState(nullptr, true); // no new state: nothing
    EXPECT_EQ(factor.Joined(), "0.4 0.25");
    EXPECT_FLOAT_EQ(TkTopStateMoveFactor(S("jump")), 1.0f);
}

TEST_F(TkCharacterControllerTest, StateQueriesAndJumpAllowance)
{
    // The highest high jump of the jump states that are not combo jumps, and a little more.
    qCTkEntityCpntEnhancedStateJumpSettings higher, combo;
    TkName(higher, "higher");
    TkName(combo, "combo");
    m_oJump.m_fHighJumpHeight = 2.5f;
    higher.m_fHighJumpHeight = 3.0f;
    combo.m_fHighJumpHeight = 5.0f;
    combo.m_bArmCombo = true;
    Add(higher);
    Add(combo);
    BuildActive();
    EXPECT_FLOAT_EQ(Ctrl()->GetJumpHeightAllowance(), 3.45f);
    EXPECT_FALSE(Ctrl()->IsDead());
    Main()->SetState(S("death"), true);
    EXPECT_TRUE(Ctrl()->IsDead());
    Main()->SetState(S("door"), true);
    EXPECT_TRUE(Ctrl()->IsUsingDoor());
    Main()->SetState(S("jump"), true);
    EXPECT_FALSE(Ctrl()->IsJumpPerfect());
    static_cast<qCTkEntityCpntEnhancedStateJump*>(S("jump"))->m_bPerfectJump = true;
    EXPECT_TRUE(Ctrl()->IsJumpPerfect());
}

TEST_F(TkCharacterControllerTest, ThreatChangesTheWorldCounterOncePerChange)
{
    BuildActive();
    qCTkWorldStateSceneContext world;
    Ctrl()->SetWorldState(&world);
    const u32 one[3] = {0, 1, 0}, few[3] = {4, 0, 0}, many[3] = {5, 0, 0};
    for (int i = 0; i < 3; ++i)
        Ctrl()->_UpdateThreatLevel(one);
    EXPECT_TRUE(Ctrl()->IsThreatened());
    EXPECT_EQ(world.GetCounter(Controller::kThreatCounter), 1u);
    Ctrl()->_UpdateThreatLevel(few);
    EXPECT_FALSE(Ctrl()->IsThreatened());
    EXPECT_EQ(world.GetCounter(Controller::kThreatCounter), 0u);
    Ctrl()->_UpdateThreatLevel(many);
    EXPECT_EQ(world.GetCounter(Controller::kThreatCounter), 1u);
    EXPECT_STREQ(qCTkWorldStateSceneContext::GetPlayStateName(world.GetPlayState()), "Fight");

    // Deactivated while threatened, the controller gives its fight request back.
    Ctrl()->Deactivate();
    EXPECT_FALSE(Ctrl()->IsThreatened());
    EXPECT_EQ(world.GetCounter(3), 0u);
    EXPECT_STREQ(qCTkWorldStateSceneContext::GetPlayStateName(world.GetPlayState()), "Exploration");
}

// Each frame the counts come from the attackers in the slots of the aggro target picked when the
// links resolved.
TEST_F(TkCharacterControllerTest, TheFrameCountsTheAggroTargetsAttackers)
{
    qCTkEntityCpntAggroTargetSettings aggro;
    TkName(aggro, "aggro");
    Add(aggro);
    TkPick(m_oController.m_oAggroTargetPicker, "aggro");
    BuildActive();
    // A picker changed after the links resolved picks nothing until they resolve again.
    TkPick(m_oController.m_oAggroTargetPicker, "elsewhere");
    qCTkWorldStateSceneContext world;
    Ctrl()->SetWorldState(&world);
    auto* target = Get<qCTkEntityCpntAggroTarget>("aggro");
    EXPECT_EQ(Ctrl()->GetAggroTarget(), target);
    qSTime frame;
    frame.m_fElapsed = 1.0f / 60.0f;
    Ctrl()->PostUpdate(frame);
    EXPECT_FALSE(Ctrl()->IsThreatened());
    target->_Active(3).Append(nullptr);
    Ctrl()->PostUpdate(frame);
    Ctrl()->PostUpdate(frame);
    EXPECT_TRUE(Ctrl()->IsThreatened());
    EXPECT_EQ(world.GetCounter(Controller::kThreatCounter), 1u);
    target->_Active(3).Clear();
    Ctrl()->PostUpdate(frame);
    EXPECT_FALSE(Ctrl()->IsThreatened());
    EXPECT_EQ(world.GetCounter(Controller::kThreatCounter), 0u);
}

TEST_F(TkCharacterControllerTest, DeathRequestAbilitiesLockAndHitPoints)
{
    qCEntityCpntHitPointSettings hitPoints;
    TkName(hitPoints, "hp");
    Add(hitPoints);
    Build();
    CTkValueLog& death = m_aoLogs[0];
    Listen(Ctrl(), Controller::kDeathRequestValueId, death);
    Main()->Activate();
    Get<qCEntityCpntHitPoint>("hp")->Activate();
    Ctrl()->Activate();
    Ctrl()->RequestDeath();
    EXPECT_EQ(death.Joined(), "0 1");
    EXPECT_FLOAT_EQ(Ctrl()->ExtendAbilitiesLock(2.0f), 2.0f);
    EXPECT_FLOAT_EQ(Ctrl()->ExtendAbilitiesLock(1.0f), 2.0f);
    qCEntityCpntHitPoint* hp = Get<qCEntityCpntHitPoint>("hp");
    hp->SetMaxHitPoints(7.0f);
    hp->SetHitPoints(5.5f);
    EXPECT_EQ(Ctrl()->GetHudHeartCount(), 3);
    EXPECT_EQ(Ctrl()->GetHudLife(), 5);
}

TEST_F(TkCharacterControllerTest, GroundQueriesFallBackWithoutContact)
{
    BuildActive();
    m_pEntity->SetPosition(qCVec3(0.0f, 10.0f, 0.0f), "test");
    qCTkEntityCpntCharacterPhysic* physic = Get<qCTkEntityCpntCharacterPhysic>("physic");
    physic->m_fGroundDistance = 500.0f;
    EXPECT_FLOAT_EQ(Ctrl()->GetGroundHeight(), 10.0f - 200.0f);
    physic->m_fGroundDistance = 1.5f;
    EXPECT_FLOAT_EQ(Ctrl()->GetGroundHeight(), 8.5f);
    EXPECT_FALSE(Ctrl()->IsOnWalkableGroundNowOrBefore());
    physic->m_oPreviousGround.m_bFound = true;
    EXPECT_TRUE(Ctrl()->IsOnWalkableGroundNowOrBefore());
    physic->m_uFlags = qCTkEntityCpntCharacterPhysic::Flag_Unwalkable;
    EXPECT_FALSE(Ctrl()->IsOnWalkableGroundNowOrBefore());
}

// The door and turn-around states enter on ground walked this frame only: last frame's ground
// (a step off a ledge) does not do.
TEST_F(TkCharacterControllerTest, DoorAndTurnAroundEnterOnlyOnWalkableGroundNow)
{
    qCTkEntityCpntEnhancedStateTurnAroundSettings turn;
    TkName(turn, "turn");
    turn.m_oDirectionValuePicker.m_oDefault.SetVec3(qCVec3(0.0f, 0.0f, -1.0f));
    turn.m_oSpeedValuePicker.m_oDefault.SetFloat(3.0f);
    Add(turn);
    BuildActive();
    qCTkEntityCpntTeleportDoorControllerSettings doorSettings;
    qCTVector<qIEntityCpntSettings*> doorList;
    doorList.Append(&doorSettings);
    std::unique_ptr<qCEntity> doorEntity = MakeEntity(doorList);
    auto* door = static_cast<qCTkEntityCpntTeleportDoorController*>(
        doorEntity->FindCpnt(qCTkEntityCpntTeleportDoorController::s_pMetaClass));
    auto* useDoor = Get<qCTkEntityCpntEnhancedStateUseDoor>("door");
    auto* turnAround = Get<qCTkEntityCpntEnhancedStateTurnAround>("turn");
    qCTkEntityCpntCharacterPhysic* physic = Get<qCTkEntityCpntCharacterPhysic>("physic");
    physic->m_oGround.m_bFound = false;
    physic->m_oPreviousGround.m_bFound = true;
    ASSERT_TRUE(Ctrl()->IsOnWalkableGroundNowOrBefore());
    EXPECT_FALSE(Ctrl()->IsOnWalkableGround());
    EXPECT_FALSE(turnAround->CanEnter());
    useDoor->SetDoor(door);
    EXPECT_FALSE(useDoor->CanEnter());
    EXPECT_EQ(useDoor->GetDoor(), nullptr); // dropped: the door has to offer itself again
    physic->m_oGround.m_bFound = true;
    EXPECT_TRUE(Ctrl()->IsOnWalkableGround());
    EXPECT_TRUE(turnAround->CanEnter());
    useDoor->SetDoor(door);
    EXPECT_TRUE(useDoor->CanEnter());
}

TEST(TkCharacterPhysic, NormalQueriesAtTheirLimits)
{
    EnsureMetaStarted();
    qCTkEntityCpntCharacterPhysicSettings settings;
    qCTkEntityCpntCharacterPhysic physic;
    physic.SetSettings(&settings);
    EXPECT_TRUE(physic.IsWallNormal(qCVec3(1.0f, 0.001f, 0.0f)));
    EXPECT_TRUE(physic.IsWallNormal(qCVec3(1.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(physic.IsCeilingNormal(qCVec3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(physic.IsCeilingNormal(qCVec3(0.0f, -0.1f, 0.0f)));
    // The default limit is 60 degrees: cos 60° = 0.5 walks, a hair below does not.
    EXPECT_TRUE(physic.IsWalkableNormal(qCVec3(0.0f, 0.5f, 0.0f)));
    EXPECT_FALSE(physic.IsWalkableNormal(qCVec3(0.0f, 0.4999f, 0.0f)));
    const f32 limit = std::cos(settings.m_fMaxSlopeAngle);
    EXPECT_TRUE(physic.IsWalkableNormal(qCVec3(0.0f, limit, 0.0f)));
    EXPECT_FALSE(physic.IsWalkableNormal(qCVec3(0.0f, std::nextafter(limit, 0.0f), 0.0f)));
    EXPECT_FLOAT_EQ(physic.GetGroundOffset(), 0.43f);
    physic.m_abInitialFlags[2] = false;
    EXPECT_FLOAT_EQ(physic.GetGroundOffset(), 0.0f);
}

TEST(TkCharacterPhysic, SteepSlopesAndTheSpeedLeavingASlide)
{
    EnsureMetaStarted();
    qCTkEntityCpntCharacterPhysicSettings settings;
    qCTkEntityCpntCharacterPhysic physic;
    physic.SetSettings(&settings);
    physic.m_oGround.m_bFound = true;
    physic.m_oGround.m_v3Normal = qCVec3(0.8f, 0.4f, 0.0f); // ~66 degrees
    EXPECT_TRUE(physic.IsOnTooSteepSlope());
    physic.m_uFlags = qCTkEntityCpntCharacterPhysic::Flag_AltWalkableLimit;
    EXPECT_FALSE(physic.IsOnTooSteepSlope());
    physic.m_uFlags = qCTkEntityCpntCharacterPhysic::Flag_Unwalkable;
    physic.m_oGround.m_v3Normal = qCVec3(0.0f, 0.99f, 0.1f);
    EXPECT_TRUE(physic.IsOnTooSteepSlope());
    physic.m_oGround.m_v3Normal = qCVec3(0.0f, 1.0f, 0.0f); // flat is never steep
    EXPECT_FALSE(physic.IsOnTooSteepSlope());
    physic.m_oGround.m_v3Normal = qCVec3(0.6f, 0.8f, 0.0f);
    physic.m_abSlideExemptions[1] = true;
    EXPECT_FALSE(physic.IsOnTooSteepSlope());
    physic.m_bSlideEnded = true;
    physic.SetVerticalSpeedAfterSlide(-10.0f);
    EXPECT_NEAR(physic.m_fVerticalSpeed, (1.0f - 0.64f) * -10.0f, 1e-5f);
    physic.m_bSlideEnded = false;
    physic.SetVerticalSpeedAfterSlide(-10.0f);
    EXPECT_FLOAT_EQ(physic.m_fVerticalSpeed, 0.0f);
    physic.SetVerticalSpeedAfterSlide(3.0f);
    EXPECT_FLOAT_EQ(physic.m_fVerticalSpeed, 3.0f);
}

namespace
{
class TkSteepSlopeSlideTest : public TkCharacterControllerTest
{
protected:
    void SetUp() override
    {
        TkCharacterControllerTest::SetUp();
        BuildActive();
        m_pPhysic = Get<qCTkEntityCpntCharacterPhysic>("physic");
        m_pPhysic->Activate();
        // Activation lifts the character 0.02 above where it stood: start from the origin.
        m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "test");
        m_pPhysic->m_oGround.m_bFound = true;
        m_pPhysic->m_oGround.m_v3Normal = kSteep;
    }
    void Frame(f32 dt = 0.05f)
    {
        m_oTime.Advance(dt);
        qSTime frame = m_oTime;
        frame.m_fElapsed = dt;
        Ctrl()->_UpdateSteepSlopeSlide(frame);
    }
    // A 70-degree slope falling towards +x.
    const qCVec3 kSteep{0.93969262f, 0.34202014f, 0.0f};
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qSTime m_oTime;
};
} // namespace

TEST_F(TkSteepSlopeSlideTest, StartsAfterTheDelayAcceleratesToTheLimitAndLeavesWithItsDownwardSpeed)
{
    Frame();
    EXPECT_FALSE(Ctrl()->m_bSliding);
    Frame(0.06f);
    ASSERT_TRUE(Ctrl()->m_bSliding);
    EXPECT_FALSE(m_pPhysic->m_bSlideEnded);
    EXPECT_NEAR(Ctrl()->m_fSlideSpeed, 9.81f * 0.06f, 1e-4f);
    EXPECT_GT(m_pEntity->GetPosition().m_fX, 0.0f);
    EXPECT_LT(m_pEntity->GetPosition().m_fY, 0.0f);
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_FLOAT_EQ(Ctrl()->m_fSlideSpeed, 5.0f);
    // Off the slope into the air: the slide goes on for its keep time, then ends.
    m_pPhysic->m_oGround.m_bFound = false;
    Frame();
    EXPECT_TRUE(Ctrl()->m_bSliding);
    Frame(0.06f);
    EXPECT_FALSE(Ctrl()->m_bSliding);
    EXPECT_TRUE(m_pPhysic->m_bSlideEnded);
    const f32 ny = kSteep.m_fY;
    EXPECT_NEAR(m_pPhysic->m_fVerticalSpeed, (1.0f - ny * ny) * 5.0f * Ctrl()->m_v3SlideDirection.m_fY, 1e-4f);
    EXPECT_NEAR(Ctrl()->m_v3SlideDirection.m_fY, -kSteep.m_fX, 1e-5f);
}

TEST_F(TkSteepSlopeSlideTest, StayingInPlaceIsStuckAndOnlyEscapedStuckSlidesRespawn)
{
    Frame(0.2f);
    ASSERT_TRUE(Ctrl()->m_bSliding);
    const qCVec3 wedged = m_pEntity->GetPosition();
    auto wedge = [&](f32 seconds) {
        for (f32 t = 0.0f; t < seconds; t += 0.1f)
        {
            Frame(0.1f);
            m_pEntity->SetPosition(wedged, "test");
        }
    };
    wedge(3.5f);
    EXPECT_TRUE(Ctrl()->m_bSlideStuck);
    EXPECT_TRUE(Ctrl()->m_bSlideStuckEnded);
    EXPECT_EQ(Ctrl()->GetRespawnFadeRequests(), 0u);
    // Each jump out of the stuck slide counts once.
    for (int i = 0; i < 5; ++i)
    {
        Ctrl()->m_bSlideStuckEnded = true;
        Main()->SetState(S("jump"), true);
        Main()->SetState(S("fall"), true);
    }
    EXPECT_EQ(Ctrl()->m_uSlideEscapeCount, 5u);
    wedge(0.1f);
    EXPECT_GE(Ctrl()->GetRespawnFadeRequests(), 1u);
    // Walkable ground clears the stuck state and the escapes.
    m_pPhysic->m_oGround.m_v3Normal = qCVec3(0.0f, 1.0f, 0.0f);
    qSTime frame;
    frame.m_fElapsed = 0.05f;
    Ctrl()->PostUpdate(frame);
    EXPECT_FALSE(Ctrl()->m_bSlideStuck);
    EXPECT_EQ(Ctrl()->m_uSlideEscapeCount, 0u);
}

TEST_F(TkSteepSlopeSlideTest, RapidRestartsInPlaceBeyondTheLimitAreStuck)
{
    // Slides that start and end at once, always at the same point within the restart gap.
    const qCVec3 spot = m_pEntity->GetPosition();
    for (int i = 0; i <= 11; ++i)
    {
        m_pPhysic->m_oGround.m_bFound = true;
        Frame(0.11f);
        m_pPhysic->m_oGround.m_bFound = false;
        Frame(0.11f);
        Frame(0.11f);
        m_pEntity->SetPosition(spot, "test");
        if (i < 10)
        {
            EXPECT_FALSE(Ctrl()->m_bSlideStuck) << i;
        }
    }
    EXPECT_GT(Ctrl()->m_uSlideRestartCount, 10u);
    EXPECT_TRUE(Ctrl()->m_bSlideStuck);
}

TEST(TkCharacterControllerPieces, RespawnHitPointsFollowTheDifficulty)
{
    const struct
    {
        f32 max;
        u32 difficulty;
        f32 hitPoints;
    } kCases[] = {{5.0f, 0, 5.0f}, {5.0f, 1, 4.0f}, {5.0f, 2, 3.0f}, {5.0f, 7, 3.0f}, {1.0f, 2, 1.0f}, {0.0f, 1, 0.0f}};
    for (const auto& c : kCases)
        EXPECT_FLOAT_EQ(Controller::RespawnHitPoints(c.max, c.difficulty), c.hitPoints) << c.max << " " << c.difficulty;
}

TEST_F(TkCharacterControllerTest, ResetHealsClearsTheResetValueAndForcesTheDefaultState)
{
    qCEntityCpntHitPoint* hp = BuildWithHitPointsAndDefaultState();
    CTkValueLog& reset = m_aoLogs[0];
    Listen(Ctrl(), Controller::kDeathRequestValueId, reset);
    Ctrl()->ResetToDefaultState();
    EXPECT_FLOAT_EQ(hp->GetHitPoints(), 6.0f);
    EXPECT_EQ(reset.Joined(), "0");
    EXPECT_EQ(Main()->GetCurrentState(), S("Default State"));
}

// A level request stops what the registered player is doing, with or without a play state: the
// body is forced back into its "Default State" and the hit points stay.
TEST_F(TkCharacterControllerTest, ALevelRequestStopsThePlayersCurrentAction)
{
    qCTkGameScene scene;
    m_pBuildScene = &scene;
    qCEntityCpntHitPoint* hp = BuildWithHitPointsAndDefaultState();
    ASSERT_EQ(scene.GetPlayer(), Ctrl());
    scene.RequestLevel(3);
    EXPECT_EQ(Main()->GetCurrentState(), S("Default State"));
    EXPECT_FLOAT_EQ(hp->GetHitPoints(), 1.0f);
    Ctrl()->Deactivate();
    m_pEntity.reset();
    m_pBuildScene = &m_oScene;
}

TEST_F(TkCharacterControllerTest, DummyFollowsThePlayerAndABodyStateChangeActivatesTheStaging)
{
    auto* dummy = new qCDummyGo;
    dummy->SetName("Marker"_qs);
    auto* staging = new qCCameraStagingGO;
    staging->SetName("Staging"_qs);
    qCGameLevel& level = m_oScene.GetLevelSet().CreateEmptyLevel()->m_oLevel;
    level.AddGameObject(dummy);
    level.AddGameObject(staging);
    m_oController.SetRelayGo(dummy);
    m_oController.m_oDummyGo.SetPath("level:Marker"_qs);
    m_oController.m_oCameraStagingGo.SetPath("level:Staging"_qs);
    m_oController.LoadResources(nullptr);
    Build();
    m_pEntity->SetPositionRaw(qCVec3(1.0f, 2.0f, 3.0f), "");
    Main()->Activate();
    Ctrl()->Activate();
    ASSERT_EQ(Ctrl()->GetDummy(), dummy);
    ASSERT_EQ(Ctrl()->GetCameraStaging(), staging);
    EXPECT_EQ(dummy->GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
    m_pEntity->SetPositionRaw(qCVec3(4.0f, 0.0f, -1.0f), "");
    qSTime time;
    time.m_fElapsed = 1.0f / 60.0f;
    Ctrl()->PostUpdate(time);
    EXPECT_EQ(dummy->GetPosition(), qCVec3(4.0f, 0.0f, -1.0f));
    staging->SetForcedMode(qCCameraStagingGO::kForcedInactive);
    Main()->SetState(S("jump"), true);
    EXPECT_EQ(staging->GetForcedMode(), qCCameraStagingGO::kForcedActive);
    // Unloaded settings let go of the objects they found.
    m_oController.UnloadResources();
    EXPECT_EQ(m_oController.m_oDummyGo.GetTarget(), nullptr);
    EXPECT_EQ(m_oController.m_oCameraStagingGo.GetTarget(), nullptr);
}

namespace
{
class CTextRecorder : public qCImRenderer
{
public:
    void DrawText3d(const qCTString<>& text, const qCVec3& position, f32, const qSImDrawParams&) override
    {
        m_vTexts.emplace_back(text.GetData(), text.GetLength());
        m_v3Last = position;
    }
    std::vector<std::string> m_vTexts;
    qCVec3 m_v3Last{0.0f, 0.0f, 0.0f};
};
} // namespace

TEST_F(TkCharacterControllerTest, QueriesAnswerForThePlayerAndDebugDrawingNamesTheType)
{
    qCEntityCpntHitPointSettings hitPoints;
    TkName(hitPoints, "hp");
    Add(hitPoints);
    m_oController.m_fLowHealthRatio = 0.35f;
    m_oController.m_eCharacterType = 4;
    BuildActive();
    qCEntityCpntHitPoint* hp = Get<qCEntityCpntHitPoint>("hp");
    hp->Activate();
    const struct
    {
        f32 max, current;
        bool low;
    } kCases[] = {{10.0f, 3.0f, true}, {10.0f, 3.5f, false}, {10.0f, 10.0f, false}, {0.0f, 0.0f, true}};
    for (const auto& c : kCases)
    {
        hp->SetMaxHitPoints(c.max);
        hp->SetHitPoints(c.current);
        EXPECT_EQ(Ctrl()->IsHealthLow(), c.low) << c.max << " " << c.current;
    }
    EXPECT_TRUE(Ctrl()->IsPlayer());
    EXPECT_FALSE(Ctrl()->IsDirectionLocked());
    EXPECT_EQ(Ctrl()->GetVisualRotation(), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    Ctrl()->SetVisualRotation(qCQuaternion(0.0f, 0.6f, 0.0f, 0.8f));
    EXPECT_EQ(Ctrl()->GetVisualRotation(), qCQuaternion(0.0f, 0.6f, 0.0f, 0.8f));
    // An inactive physic reports no motion.
    Get<qCTkEntityCpntCharacterPhysic>("physic")->Deactivate();
    EXPECT_EQ(Ctrl()->GetVelocity(), qCVec3(0.0f, 0.0f, 0.0f));

    m_pEntity->SetPositionRaw(qCVec3(1.0f, 0.0f, 2.0f), "");
    CTextRecorder renderer;
    Ctrl()->DebugDraw(&renderer, nullptr);
    EXPECT_TRUE(renderer.m_vTexts.empty());
    m_oController.m_bDebugDraw = true;
    Ctrl()->DebugDraw(&renderer, nullptr);
    m_oController.m_bDebugDraw = false;
    ASSERT_EQ(renderer.m_vTexts, std::vector<std::string>{"Grand Tik"});
    EXPECT_EQ(renderer.m_v3Last, qCVec3(1.0f, 2.0f, 2.0f));
}

TEST_F(TkCharacterControllerTest, DirectionLockSendsItsChangesAndTheForwardAxisItKeeps)
{
    Build();
    CTkValueLog& locked = m_aoLogs[0];
    CTkValueLog& direction = m_aoLogs[1];
    Listen(Ctrl(), Controller::kOtherValueIds[3], locked);
    Listen(Ctrl(), Controller::kOtherValueIds[4], direction);
    Main()->Activate();
    Ctrl()->Activate();
    // A quarter turn about y faces +x.
    const f32 h = std::sqrt(0.5f);
    m_pEntity->SetRotation(qCQuaternion(0.0f, h, 0.0f, h));
    for (bool held : {false, true, true, false, false})
        Ctrl()->_UpdateDirectionLock(held);
    EXPECT_EQ(locked.Joined(), "0 1 0");
    ASSERT_EQ(direction.m_vValues.size(), 1u);
    EXPECT_EQ(direction.m_vValues[0].rfind("(1 0 ", 0), 0u) << direction.m_vValues[0];
    const qCVec3 forward = Controller::ForwardAxis(qCQuaternion(0.0f, h, 0.0f, h));
    EXPECT_NEAR(forward.m_fX, 1.0f, 1e-6f);
    EXPECT_NEAR(forward.m_fZ, 0.0f, 1e-6f);
    EXPECT_FALSE(Ctrl()->IsDirectionLocked());
}

// The lean grows with speed and turn, shrinks with a longer frame, and stops at a quarter of a
// half turn; a frame of no time or a broken factor leans not at all.
TEST(TkCharacterControllerPieces, LeanAngleFollowsSpeedAndTurnWithinItsLimit)
{
    const struct
    {
        f32 m_fSpeed, m_fTurn, m_fFactor, m_fDt, m_fAngle;
    } cases[] = {
        {5.0f, 0.02f, 1.0f, 1.0f / 60.0f, 0.06f}, {5.0f, -0.02f, 1.0f, 1.0f / 60.0f, -0.06f},
        {5.0f, 0.02f, 1.0f, 1.0f / 30.0f, 0.03f}, {10.0f, 0.5f, 1.0f, 1.0f / 60.0f, 0.7853982f},
        {10.0f, -0.5f, 2.0f, 1.0f / 60.0f, -0.7853982f}, {5.0f, 0.02f, 1.0f, 0.0f, 0.0f},
        {5.0f, 0.02f, std::nanf(""), 1.0f / 60.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Controller::LeanAngle(c.m_fSpeed, c.m_fTurn, c.m_fFactor, c.m_fDt), c.m_fAngle, 1e-5f)
            << c.m_fSpeed << " " << c.m_fTurn << " " << c.m_fDt;
}

// Sprinting through a turn at every frame rate the visual rolls toward the turn's lean; once the
// body leaves the moving states it straightens again, but not over a state's own orientation.
// The turn that leans the visual is counted from the rotation at activation, not from an earlier
// one: a player placed turned before activating does not lean on its first frame.
TEST_F(TkCharacterControllerTest, TheFirstFrameCountsTheTurnFromTheActivationRotation)
{
    Build();
    qCQuaternion turned;
    turned.SetFromEuler(qCVec3(0.0f, 0.5f, 0.0f));
    m_pEntity->SetRotation(turned);
    Main()->Activate();
    Top()->Activate();
    Ctrl()->Activate();
    qCTkEntityCpntCharacterPhysic* physic = Get<qCTkEntityCpntCharacterPhysic>("physic");
    physic->Activate();
    for (int i = 0; i < 8; ++i)
        physic->AddVelocitySample(qCVec3(3.0f, 0.0f, 4.0f));
    Main()->SetState(S("sprint"), true);
    qSTime frame;
    frame.m_fElapsed = 1.0f / 60.0f;
    Ctrl()->PostUpdate(frame);
    EXPECT_EQ(Ctrl()->GetVisualRotation(), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(TkCharacterControllerTest, TheVisualLeansIntoATurnOnlyWhileMoving)
{
    for (f32 rate : {30.0f, 60.0f, 144.0f})
    {
        SCOPED_TRACE(rate);
        BuildActive();
        qCTkEntityCpntCharacterPhysic* physic = Get<qCTkEntityCpntCharacterPhysic>("physic");
        physic->Activate();
        for (int i = 0; i < 8; ++i)
            physic->AddVelocitySample(qCVec3(3.0f, 0.0f, 4.0f));
        Main()->SetState(S("sprint"), true);
        qSTime frame;
        frame.m_fElapsed = 1.0f / rate;
        // A turn of 0.3 rad a second: a lean of 5 x 0.3 / 100 = 0.015 rad whatever the rate.
        f32 yaw = 0.0f;
        qCVec3 angles;
        for (int i = 0; i < int(2.0f * rate); ++i)
        {
            yaw += 0.3f * frame.m_fElapsed;
            qCQuaternion q;
            q.SetFromEuler(qCVec3(0.0f, yaw, 0.0f));
            m_pEntity->SetRotation(q);
            Ctrl()->PostUpdate(frame);
        }
        Ctrl()->GetVisualRotation().GetEuler(angles);
        EXPECT_NEAR(std::fabs(angles.m_fZ), 0.015f, 0.002f);
        EXPECT_NEAR(angles.m_fX, 0.0f, 1e-4f);
        Main()->SetState(S("fall"), true);
        for (int i = 0; i < int(rate); ++i)
            Ctrl()->PostUpdate(frame);
        Ctrl()->GetVisualRotation().GetEuler(angles);
        EXPECT_NEAR(angles.m_fZ, 0.0f, 1e-4f);
        // A state's own orientation of the visual (the glide's bank) is kept for its frame.
        const qCQuaternion bank(0.0f, 0.0f, 0.19509f, 0.98079f);
        Ctrl()->SetVisualRotation(bank);
        Ctrl()->PostUpdate(frame);
        EXPECT_EQ(Ctrl()->GetVisualRotation(), bank);
        Ctrl()->PostUpdate(frame);
        EXPECT_LT(qCQuaternion::AngleTo(Ctrl()->GetVisualRotation(), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f)),
                  qCQuaternion::AngleTo(bank, qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f)));
        m_pEntity.reset();
    }
}

// Every row of the trigger table, with the order in which the right slot's rules win.
TEST(TkCharacterControllerPieces, TriggerEffectsFollowTheVacuumAndTheSprayPhase)
{
    using In = Controller::qSTriggerInputs;
    const struct
    {
        In m_oIn;
        u32 m_uLeft, m_uRight;
    } cases[] = {
        {{false, false, false, 0, false, 0}, 6, 6},
        {{true, false, false, 0, false, 0}, 0, 6},  // loaded wins over everything
        {{false, true, true, 0, false, 0}, 1, 6},   // unlocked and active
        {{false, false, true, 0, false, 0}, 6, 6},  // active but locked: no effect
        {{false, true, false, 0, false, 0}, 6, 6},  // unlocked but inactive
        {{false, false, false, 3, true, 2}, 6, 2},  // items held win over the spray
        {{false, false, false, 0, true, 1}, 6, 5},  // paused
        {{false, false, false, 0, false, 1}, 6, 5}, // the paused phase counts before activity
        {{false, false, false, 0, false, 2}, 6, 6},
        {{false, false, false, 0, true, 2}, 6, 4},  // reduced
        {{false, false, false, 0, true, 0}, 6, 3},  // full
    };
    for (const auto& c : cases)
    {
        u32 left = 99, right = 99;
        Controller::ChooseTriggerEffects(c.m_oIn, left, right);
        EXPECT_EQ(left, c.m_uLeft) << &c - cases;
        EXPECT_EQ(right, c.m_uRight) << &c - cases;
    }
}

TEST(TkCharacterControllerPieces, TheSceneValueGateNeedsFlightUsable)
{
    EXPECT_FALSE(Controller::IsSceneValueGateOpen(nullptr));
    qCTkProgressionSceneContext progression;
    EXPECT_FALSE(Controller::IsSceneValueGateOpen(&progression));
    progression.AcquireAbility(qSTkAbilities::Fly, true);
    EXPECT_TRUE(Controller::IsSceneValueGateOpen(&progression));
    progression.LockAbilities();
    EXPECT_FALSE(Controller::IsSceneValueGateOpen(&progression));
    progression.UnlockAbilities();
    progression.SetAbilitiesDisabled(true);
    EXPECT_FALSE(Controller::IsSceneValueGateOpen(&progression));
}

namespace
{
// The controller with the tools, a target finder, and the two feedback components it switches.
class TkControllerFrameTest : public TkCharacterControllerTest
{
protected:
    void SetUp() override
    {
        TkCharacterControllerTest::SetUp();
        TkName(m_oVacuum, "vacuum");
        TkName(m_oFinder, "finder");
        TkName(m_oFound, "found");
        TkName(m_oCollected, "collected");
        TkPick(m_oController.m_oTargetTraverserPicker, "finder");
        TkPick(m_oController.m_oTargetFoundCpntPicker, "found");
        TkPick(m_oController.m_oCollectFeedbackPicker, "collected");
        for (u32 i = 0; i < 6; ++i)
        {
            m_oController.m_aoTriggerEffects[i].m_uKind = u16(20 + i);
            m_oController.m_aoTriggerEffects[i].m_auEffect[0] = u8(i + 1);
            m_oController.m_aoTriggerEffects[i].m_bEnabled = true;
        }
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oVacuum, &m_oFinder, &m_oFound,
                                                                                     &m_oCollected})
            Add(*s);
        m_oScene.AddContext(&m_oProgression);
    }
    void TearDown() override
    {
        TkCharacterControllerTest::TearDown();
        m_oScene.RemoveContext(&m_oProgression);
        qCInputPadManager::Get().GetMainState().m_aTriggerEffects[0] = qCInputPadTriggerVibrationState();
        qCInputPadManager::Get().GetMainState().m_aTriggerEffects[1] = qCInputPadTriggerVibrationState();
    }
    void Frame()
    {
        qSTime frame;
        frame.m_fElapsed = 1.0f / 60.0f;
        Ctrl()->PostUpdate(frame);
    }
    CTkTraverserCpnt* Finder() const { return Get<CTkTraverserCpnt>("finder"); }

    qCTkEntityCpntVacuumSettings m_oVacuum;
    CTkTraverserSettings m_oFinder;
    CTkMarkCpntSettings m_oFound, m_oCollected;
    qCTkProgressionSceneContext m_oProgression;
};
} // namespace

// The pad without a controller connected is the module's default record: the slots take the
// chosen descriptor's kind, bytes and enabled flag; the unstored last one switches them off.
// A state's movement request lasts one movement step; a fresh start forgets the last movement.
TEST_F(TkControllerFrameTest, TheMovementStepClearsTheRequest)
{
    BuildActive();
    Ctrl()->SetMovementRequest(qCVec3(0.0f, 0.0f, 1.0f));
    Frame();
    EXPECT_EQ(Ctrl()->GetMovementRequest().m_fZ, 0.0f);
    Ctrl()->SetMovementRequest(qCVec3(1.0f, 0.0f, 0.0f));
    Ctrl()->BindPersistentData();
    EXPECT_EQ(Ctrl()->GetMovementRequest().m_fX, 0.0f);
    EXPECT_EQ(Ctrl()->GetLastMovementAngle(), -3.4028235e38f);
    EXPECT_FALSE(Ctrl()->IsReverseMovement());
}

// Walk held is taken after the movement step: a press scales the movement from the next frame on,
// by the walk factor 0.5, and only on the keyboard.
TEST_F(TkControllerFrameTest, AWalkPressScalesTheMovementFromTheNextFrame)
{
    auto* cameras = m_oScene.CreateContext<qCCameraSceneContext>();
    ASSERT_NE(cameras, nullptr);
    qCTkInputSceneContext* input = m_oScene.CreateContext<qCTkInputSceneContext>();
    ASSERT_NE(input, nullptr);
    input->SetPlayerDevice(0, qCTkInputSceneContext::DeviceKeyboard, false);
    input->GetLeftStick(0).m_bOverride = true;
    input->GetLeftStick(0).m_fOverrideY = 1.0f;
    BuildActive();
    qCInputKeyAction* walk = input->GetAction(Controller::kToggleWalkAction);
    ASSERT_NE(walk, nullptr);
    std::vector<f32> lengths;
    qSTime time;
    time.m_fElapsed = 1.0f / 60.0f;
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0) // held from the second frame on
            walk->RequestSimulatedPress();
        walk->Update(time);
        qCVec3 last;
        struct CMoveLog
        {
            void OnArg(const qCEntityValueUnionArg& arg) { *m_pOut = arg.GetValue().GetVec3(); }
            qCVec3* m_pOut;
        } log{&last};
        qCEntityValueListeners* listeners = Ctrl()->GetValueListeners(Controller::kMoveDirectionValueId);
        listeners->Append(qCEntityValueListener::FromMember<&CMoveLog::OnArg>(&log));
        Frame();
        listeners->Remove(qCEntityValueListener::FromMember<&CMoveLog::OnArg>(&log));
        lengths.push_back(std::sqrt(last.Dot(last)));
    }
    ASSERT_GT(lengths[0], 0.0f);
    EXPECT_FLOAT_EQ(lengths[1], lengths[0]) << "the press of this frame counts from the next";
    EXPECT_FLOAT_EQ(lengths[2], 0.5f * lengths[0]);
    m_pEntity.reset();
}

TEST_F(TkControllerFrameTest, TriggerSlotsTakeTheChosenDescriptors)
{
    BuildActive();
    const qSInputPadState& pad = qCInputPadManager::Get().GetMainState();
    Frame();
    EXPECT_EQ(pad.m_aTriggerEffects[0].m_oXInputState.m_uValue, 6u);
    EXPECT_FALSE(pad.m_aTriggerEffects[0].m_bSceStateSet);
    EXPECT_EQ(pad.m_aTriggerEffects[1].m_oSceState.m_auBytes[0], 0u);
    m_oProgression.AcquireAbility(qSTkAbilities::Vacuum, true);
    Frame();
    EXPECT_FALSE(pad.m_aTriggerEffects[0].m_bSceStateSet) << "the vacuum is not active yet";
    Get<qIEntityCpnt>("vacuum")->Activate();
    Frame();
    EXPECT_EQ(pad.m_aTriggerEffects[0].m_oXInputState.m_uValue, 21u);
    EXPECT_EQ(pad.m_aTriggerEffects[0].m_oSceState.m_auBytes[0], 2u);
    EXPECT_TRUE(pad.m_aTriggerEffects[0].m_bSceStateSet);
    EXPECT_TRUE(pad.m_aTriggerEffects[0].m_bXInputStateSet);
    EXPECT_EQ(pad.m_aTriggerEffects[1].m_oXInputState.m_uValue, 6u);
    EXPECT_EQ(Ctrl()->GetSprayState(), Get<qCTkEntityCpntEnhancedStateSpray>("spray"));
}

// A found target sends its position and flat direction and switches the found component on; no
// find, or sprinting still locked, sends false every frame and switches it off.
TEST_F(TkControllerFrameTest, TargetSearchRunsOnlyWithSprintUnlocked)
{
    BuildActive();
    CTkValueLog& found = m_aoLogs[0];
    CTkValueLog& position = m_aoLogs[1];
    CTkValueLog& direction = m_aoLogs[2];
    Listen(Ctrl(), Controller::kOtherValueIds[0], found);
    Listen(Ctrl(), Controller::kOtherValueIds[1], position);
    Listen(Ctrl(), Controller::kOtherValueIds[2], direction);
    m_pEntity->SetPosition(qCVec3(1.0f, 0.0f, 1.0f), "test");
    CTkMarkCpntSettings mark;
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&mark);
    std::unique_ptr<qCEntity> target = MakeEntity(settings);
    target->SetPosition(qCVec3(4.0f, 2.0f, 5.0f), "test");
    Finder()->Find(target->GetCpnts()[0]);
    qIEntityCpnt* foundCpnt = Get<qIEntityCpnt>("found");
    Frame();
    EXPECT_EQ(found.Joined(), "0") << "sprinting is locked";
    EXPECT_FALSE(foundCpnt->IsActive());
    m_oProgression.AcquireAbility(qSTkAbilities::Sprint, true);
    Frame();
    EXPECT_EQ(found.Joined(), "0 1");
    EXPECT_EQ(position.Joined(), "(4 2 5)");
    EXPECT_EQ(direction.Joined(), "(0.6 0 0.8)");
    EXPECT_TRUE(foundCpnt->IsActive());
    EXPECT_TRUE(Ctrl()->IsTargetFound());
    // Straight above: found, with no horizontal direction to send.
    target->SetPosition(qCVec3(1.0f, 3.0f, 1.0f), "test");
    Frame();
    EXPECT_EQ(direction.m_vValues.size(), 1u);
    Finder()->Clear();
    Frame();
    EXPECT_EQ(found.Joined(), "0 1 1 0");
    EXPECT_FALSE(foundCpnt->IsActive());
    EXPECT_FALSE(Ctrl()->IsTargetFound());
    // Without a progression context there is no "Sprint" flag, so no search.
    Finder()->Find(target->GetCpnts()[0]);
    m_oScene.RemoveContext(&m_oProgression);
    Frame();
    m_oScene.AddContext(&m_oProgression);
    EXPECT_EQ(found.Joined(), "0 1 1 0 0");
    EXPECT_FALSE(foundCpnt->IsActive());
}

// The taken flag is found on the collectible context itself, not on another context listed first.
TEST_F(TkControllerFrameTest, ATakenCollectibleActivatesTheFeedbackOnce)
{
    m_oScene.CreateContext<qCEntitySceneContext>();
    qCTkCollectibleSceneContext collectibles;
    m_oScene.AddContext(&collectibles);
    m_oScene.CreateContext<qCEntitySceneContext>();
    BuildActive();
    EXPECT_EQ(FindSceneContextOfSameType<qCTkCollectibleSceneContext>(&m_oScene), &collectibles);
    qIEntityCpnt* feedback = Get<qIEntityCpnt>("collected");
    Frame();
    EXPECT_FALSE(feedback->IsActive());
    collectibles.SetTaken(true);
    Frame();
    EXPECT_TRUE(feedback->IsActive());
    EXPECT_FALSE(collectibles.IsTaken());
    m_pEntity.reset();
    m_oScene.RemoveContext(&collectibles);
}

// Outside the plain, moving, jumping, falling and vacuuming states a held eye is let go.
TEST_F(TkCharacterControllerTest, OnlyTheVacuumCompatibleBodyStatesKeepAHeldEye)
{
    Build();
    EXPECT_FALSE(Controller::KeepsHeldEye(nullptr));
    const struct
    {
        const char* m_pName;
        bool m_bKeeps;
    } cases[] = {{"jump", true}, {"fall", true}, {"vacuuming", true}, {"sprint", false}, {"death", false},
                 {"door", false}, {"spray", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Controller::KeepsHeldEye(S(c.m_pName)), c.m_bKeeps) << c.m_pName;
}

namespace
{
// Key flags set by the test; every other key is up.
class CCheatKeys : public qIInputServices
{
public:
    CCheatKeys() { m_pPrevious = SetInputServices(this); }
    ~CCheatKeys() override { SetInputServices(m_pPrevious); }
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    u32 GetKeyFlags(u32 code) const override
    {
        const auto it = m_Flags.find(code);
        return it == m_Flags.end() ? 0u : it->second;
    }
    void Hold(u32 code) { m_Flags[code] = qSInputKeyState::kDown; }
    void Press(u32 code) { m_Flags[code] = qSInputKeyState::kDown | qSInputKeyState::kJustPressed; }
    void Release(u32 code) { m_Flags.erase(code); }

    std::map<u32, u32> m_Flags;
    qIInputServices* m_pPrevious = nullptr;
};
} // namespace

TEST(TkCharacterControllerPieces, CheatsFireOnTheirKeyWithTheModifierOrOnTheirButtonWithTheChord)
{
    using K = qSInputKeyCode;
    const u32 god = Controller::kCheatKeys[Controller::Cheat_GodMode].m_uKey;
    const u32 godButton = K::GetPadKey(0, Controller::kCheatKeys[Controller::Cheat_GodMode].m_uPadButton);
    const u32 chord[2] = {K::GetPadKey(0, Controller::kCheatPadButtons[0]), K::GetPadKey(0, Controller::kCheatPadButtons[1])};
    const u32 godBit = 1u << Controller::Cheat_GodMode;
    const struct
    {
        std::vector<u32> m_vHeld, m_vPressed;
        u32 m_uBlocked;
        u32 m_uFired;
    } cases[] = {
        {{}, {god}, 0, 0},                                         // no modifier
        {{Controller::kCheatModifierKey}, {god}, 0, godBit},
        {{Controller::kCheatModifierKey}, {god}, god, 0},          // a blocked press
        {{Controller::kCheatModifierKey, god}, {}, 0, 0},          // held, not pressed this frame
        {{chord[0]}, {godButton}, 0, 0},                           // half the chord
        {{chord[0], chord[1]}, {godButton}, 0, godBit},
        {{Controller::kCheatModifierKey}, {god, Controller::kCheatKeys[Controller::Cheat_Respawn].m_uKey}, 0,
         godBit | 1u << Controller::Cheat_Respawn},
    };
    for (const auto& c : cases)
    {
        CCheatKeys keys;
        for (u32 code : c.m_vHeld)
            keys.Hold(code);
        for (u32 code : c.m_vPressed)
            keys.Press(code);
        if (c.m_uBlocked)
            keys.m_Flags[c.m_uBlocked] |= qSInputKeyState::kBlocked;
        EXPECT_EQ(Controller::FiredCheats(keys), c.m_uFired) << &c - cases;
    }
    EXPECT_EQ(Controller::kCheatKeys[Controller::Cheat_ToggleMegaHeal].m_uPadButton, Controller::kNoCheatButton);
}

// Cheats do nothing until the engine allows them; god mode switches the hittable off and gives
// it back once on the frame it ends; the unlocks reach the progression and the fly state's flag.
TEST_F(TkControllerFrameTest, CheatsChangeThePlayerOnlyWhileAllowed)
{
    qCTkEntityCpntBaseHittableSettings hittable;
    CTkMarkCpntSettings developer;
    TkName(hittable, "hittable");
    TkName(developer, "developer");
    TkPick(m_oController.m_oHittablePicker, "hittable");
    TkPick(m_oController.m_oDebugCpntPickerA, "developer");
    Add(hittable);
    Add(developer);
    Build();
    Ctrl()->SetCheatsAllowed(true);
    Ctrl()->UnresolveLinks();
    Ctrl()->ResolveLinks();
    Main()->Activate();
    Ctrl()->Activate();
    qIEntityCpnt* hit = Get<qIEntityCpnt>("hittable");
    hit->Activate();
    CCheatKeys keys;
    const auto cheat = [&](u32 which) {
        keys.Hold(Controller::kCheatModifierKey);
        keys.Press(Controller::kCheatKeys[which].m_uKey);
        Frame();
        keys.Release(Controller::kCheatKeys[which].m_uKey);
        Frame();
    };
    cheat(Controller::Cheat_GodMode);
    EXPECT_TRUE(Ctrl()->IsGodMode());
    EXPECT_FALSE(hit->IsActive());
    hit->Activate();
    Frame();
    EXPECT_FALSE(hit->IsActive()) << "god mode keeps it off";
    cheat(Controller::Cheat_GodMode);
    EXPECT_TRUE(hit->IsActive());
    hit->Deactivate();
    Frame();
    EXPECT_FALSE(hit->IsActive()) << "only the toggle's frame gives it back";
    cheat(Controller::Cheat_DeveloperCpnts);
    EXPECT_TRUE(Get<qIEntityCpnt>("developer")->IsActive());
    m_oProgression.AcquireAbility(qSTkAbilities::MegaHeal, true);
    cheat(Controller::Cheat_UnlockAbilities);
    for (u32 ability = 0; ability < qCTkProgressionSceneContext::kAbilityCount; ++ability)
        EXPECT_TRUE(m_oProgression.IsAbilityAcquired(ability)) << ability;
    EXPECT_EQ(m_oProgression.GetStage(), 14u);
    for (u32 upgrade : {7u, 8u, 13u, 16u})
        EXPECT_TRUE(m_oProgression.IsUpgradeAvailable(upgrade)) << "the spray opens upgrade " << upgrade;
    EXPECT_TRUE(m_oProgression.IsSprayColourUnlocked(0));
    // Turned off: Spray is written both ways, Fly, Sprint and Vacuum only when turned on.
    cheat(Controller::Cheat_UnlockAbilities);
    EXPECT_FALSE(m_oProgression.IsAbilityAcquired(qSTkAbilities::Spray));
    for (u32 ability : {u32(qSTkAbilities::Fly), u32(qSTkAbilities::Sprint), u32(qSTkAbilities::Vacuum)})
        EXPECT_TRUE(m_oProgression.IsAbilityAcquired(ability)) << ability;
    EXPECT_TRUE(m_oProgression.IsAbilityAcquired(qSTkAbilities::MegaHeal));
    cheat(Controller::Cheat_ToggleMegaHeal);
    EXPECT_FALSE(m_oProgression.IsAbilityAcquired(qSTkAbilities::MegaHeal));
    // The upgrades all but the sixth, the four districts and the five colours; turned off, the
    // first district and the first colour stay.
    cheat(Controller::Cheat_UnlockUpgrades);
    for (u32 upgrade = 0; upgrade < qCTkProgressionSceneContext::kUpgradeCount; ++upgrade)
        EXPECT_EQ(m_oProgression.IsUpgradeAcquired(upgrade), upgrade != 5) << upgrade;
    for (u32 i = 0; i < 4; ++i)
        EXPECT_TRUE(m_oProgression.IsVillageDistrictUnlocked(i)) << i;
    for (u32 i = 0; i < 5; ++i)
        EXPECT_TRUE(m_oProgression.IsSprayColourUnlocked(i)) << i;
    cheat(Controller::Cheat_UnlockUpgrades);
    for (u32 upgrade = 0; upgrade < qCTkProgressionSceneContext::kUpgradeCount; ++upgrade)
        EXPECT_FALSE(m_oProgression.IsUpgradeAcquired(upgrade)) << upgrade;
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(m_oProgression.IsVillageDistrictUnlocked(i), i == 0) << i;
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(m_oProgression.IsSprayColourUnlocked(i), i == 0) << i;
    cheat(Controller::Cheat_UnlockUpgrades);
    EXPECT_TRUE(m_oProgression.IsUpgradeAcquired(qCTkProgressionSceneContext::kUpgradeCount - 1));
    cheat(Controller::Cheat_InfiniteFlight);
    EXPECT_TRUE(Ctrl()->IsInfiniteFlight());
    Ctrl()->SetCheatsAllowed(false);
    EXPECT_FALSE(Ctrl()->IsInfiniteFlight()) << "the flag counts only while cheats are allowed";
    cheat(Controller::Cheat_InfiniteFlight);
    Ctrl()->SetCheatsAllowed(true);
    EXPECT_TRUE(Ctrl()->IsInfiniteFlight()) << "a disallowed cheat changes nothing";
    EXPECT_FALSE(Ctrl()->HasInfiniteCollectibles());
    Ctrl()->RunActionCheats(true, false);
    EXPECT_TRUE(Ctrl()->HasInfiniteCollectibles());
    Ctrl()->RunActionCheats(true, true); // no achievement service: nothing to reset, no harm
    EXPECT_FALSE(Ctrl()->HasInfiniteCollectibles());
}

// The game scene's count of bounce-achievement jumps starts again on walkable ground only.
TEST_F(TkCharacterControllerTest, WalkableGroundRestartsTheScenesBounceCount)
{
    qCTkGameScene scene;
    m_pBuildScene = &scene;
    BuildActive();
    qCTkEntityCpntCharacterPhysic* physic = Get<qCTkEntityCpntCharacterPhysic>("physic");
    scene.OnLevelEvent(qCTStringRef<qChar>("ARTICHOKE_JUMP"));
    scene.OnLevelEvent(qCTStringRef<qChar>("ARTICHOKE_JUMP"));
    qSTime frame;
    frame.m_fElapsed = 1.0f / 60.0f;
    Ctrl()->PostUpdate(frame);
    EXPECT_EQ(scene.GetEventCounter(), 2) << "in the air";
    physic->m_oGround.m_bFound = true;
    physic->m_oGround.m_v3Normal = qCVec3(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(physic->IsOnWalkableGround());
    Ctrl()->PostUpdate(frame);
    EXPECT_EQ(scene.GetEventCounter(), 0);
    m_pEntity.reset();
    m_pBuildScene = &m_oScene;
}

// Leaving the spray ends the player's spraying mark; a spray left unmarked leaves it alone.
TEST_F(TkCharacterControllerTest, LeavingTheSprayClearsThePlayersSprayingMark)
{
    qCTkGameScene scene;
    m_pBuildScene = &scene;
    BuildActive();
    ASSERT_EQ(scene.GetPlayer(), Ctrl());
    Ctrl()->SetSprayingMark(true);
    Top()->SetState(S("spray"), true);
    EXPECT_TRUE(Ctrl()->IsMarkedSpraying()) << "entering keeps it";
    Top()->SetState(S("vacuuming"), true);
    EXPECT_FALSE(Ctrl()->IsMarkedSpraying());
    m_pEntity.reset();
    m_pBuildScene = &m_oScene;
}

// Outside the vacuum-compatible body states the eye that the locked creature's manager lent out
// is shot out of the vacuum holding it; inside them it stays.
class TkHeldEyeTest : public TkControllerFrameTest
{
protected:
    // A manager lends its eye to the vacuum; the eye stays through a jump and a fall, then goes out
    // by a sprint, or by a respawn whatever the state.
    enum class Release { Sprint, Respawn, DeadZone };
    void HoldTheEyeThenLetItGo(Release how);
};

void TkHeldEyeTest::HoldTheEyeThenLetItGo(Release how)
{
    qCTkEntityCpntOcumawEyeManagerSettings managerSettings;
    qCEntityCpntEntitySpawnerSettings spawnerSettings;
    TkName(managerSettings, "manager");
    TkName(spawnerSettings, "spawner");
    TkPick(managerSettings.m_oEyeSpawnerPicker, "spawner");
    qCTkEntityCpntOcumawEyeSettings eyeSettings;
    qCTkEntityCpntAspirableSettings aspirableSettings;
    qCTVector<qIEntityCpntSettings*> creatureList, eyeList;
    creatureList.Append(&managerSettings);
    creatureList.Append(&spawnerSettings);
    eyeList.Append(&eyeSettings);
    eyeList.Append(&aspirableSettings);
    std::unique_ptr<qCEntity> creature = MakeEntity(creatureList);
    std::unique_ptr<qCEntity> eye = MakeEntity(eyeList);
    for (qIEntityCpnt* cpnt : eye->GetCpnts())
        cpnt->Activate();
    auto* manager = static_cast<qCTkEntityCpntOcumawEyeManager*>(
        creature->FindCpnt(qCTkEntityCpntOcumawEyeManager::s_pMetaClass));
    static_cast<qCEntityCpntEntitySpawner*>(creature->FindCpnt(qCEntityCpntEntitySpawner::s_pMetaClass))
        ->m_vpSpawnedEntities.Append(eye.get());
    manager->Activate();
    BuildActive();
    auto* vacuum = Get<qCTkEntityCpntVacuum>("vacuum");
    vacuum->Activate();
    qCTkEntityCpntAspirable* held = manager->GetEyeAspirable();
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(vacuum->AddToInventory(held));
    held->Catch(vacuum, false);
    manager->_SetHeld(true);
    ASSERT_EQ(manager->GetHolder(), vacuum);
    EXPECT_EQ(vacuum->GetLockedTarget(), creature.get()) << "the lending manager locks its creature";
    for (const char* name : {"jump", "fall"})
    {
        Main()->SetState(S(name), true);
        Frame();
        EXPECT_TRUE(vacuum->Holds(held)) << name;
    }
    if (how == Release::Respawn)
        Ctrl()->RequestRespawn();
    else if (how == Release::DeadZone)
        Ctrl()->StartDeadZoneRespawn();
    else
    {
        Main()->SetState(S("sprint"), true);
        Frame();
    }
    EXPECT_FALSE(vacuum->Holds(held));
    EXPECT_EQ(vacuum->GetRawCount(), 0u);
    if (how == Release::DeadZone)
        EXPECT_EQ(Ctrl()->GetEyeReleaseRequests(), 0u) << "emptied where the player fell";
    else
        EXPECT_EQ(Ctrl()->GetEyeReleaseRequests(), 1u) << "shot out, not only emptied";
    Frame(); // nothing left to shoot
    manager->Deactivate();
    m_pEntity.reset();
    // The creature's spawner still tracks the eye: the creature goes first.
    creature.reset();
    eye.reset();
}

TEST_F(TkHeldEyeTest, LeavingTheVacuumStatesShootsTheHeldEyeOut)
{
    HoldTheEyeThenLetItGo(Release::Sprint);
}

TEST_F(TkHeldEyeTest, ARespawnShootsTheHeldEyeOutBeforeEmptyingTheVacuum)
{
    HoldTheEyeThenLetItGo(Release::Respawn);
}

TEST_F(TkHeldEyeTest, ADeadZoneRespawnEmptiesTheVacuum)
{
    HoldTheEyeThenLetItGo(Release::DeadZone);
}

namespace
{
// The frame test with cheats allowed and the scene's global values, collectibles and input.
class TkControllerCheatTest : public TkControllerFrameTest
{
protected:
    void SetUp() override
    {
        TkControllerFrameTest::SetUp();
        m_pValues = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
        m_oScene.AddContext(&m_oCollectibles);
    }
    void TearDown() override
    {
        TkControllerFrameTest::TearDown();
        m_oScene.RemoveContext(&m_oCollectibles);
    }
    void BuildAllowed()
    {
        Build();
        Ctrl()->SetCheatsAllowed(true);
        Ctrl()->UnresolveLinks();
        Ctrl()->ResolveLinks();
        Main()->Activate();
        Ctrl()->Activate();
    }
    void Cheat(u32 which)
    {
        m_oKeys.Hold(Controller::kCheatModifierKey);
        m_oKeys.Press(Controller::kCheatKeys[which].m_uKey);
        Frame();
        m_oKeys.Release(Controller::kCheatKeys[which].m_uKey);
        Frame();
    }
    // The ability's published value; "none" while it is not declared.
    std::string Ability(u32 ability) const
    {
        const qCGlobalEntityValue* value = m_pValues->FindValue(i32(Controller::kAbilityValueId + ability));
        return value ? (value->m_oValue.GetBool() ? "1" : "0") : "none";
    }

    qCGlobalEntityValueSceneContext* m_pValues = nullptr;
    qCTkCollectibleSceneContext m_oCollectibles;
    CCheatKeys m_oKeys;
};
} // namespace

// The ability unlock publishes each ability it writes as "<name> Enabled"; the upgrade unlock
// also opens or closes every village district and spray colour; each infinite-flight toggle
// steps the chosen colour on, from Rainbow back to Yellow.
TEST_F(TkControllerCheatTest, UnlocksPublishTheAbilitiesOpenTheGroupsAndFlightCyclesTheColour)
{
    BuildAllowed();
    EXPECT_EQ(Ability(qSTkAbilities::Fly), "none");
    Cheat(Controller::Cheat_UnlockAbilities);
    for (u32 ability : {0u, 1u, 2u, 3u})
        EXPECT_EQ(Ability(ability), "1") << ability;
    // Mega Heal has its own cheat (the spray's republishing of the progression gives its value).
    EXPECT_FALSE(m_oProgression.IsAbilityAcquired(qSTkAbilities::MegaHeal));
    EXPECT_NE(Ability(qSTkAbilities::MegaHeal), "1");
    ASSERT_NE(m_pValues->FindValue(i32(Controller::kAbilityValueId + 1)), nullptr);
    EXPECT_STREQ(m_pValues->FindValue(i32(Controller::kAbilityValueId + 1))->m_sName.CStr(), "Fly Enabled");
    // Turned off: only Spray is written.
    Cheat(Controller::Cheat_UnlockAbilities);
    EXPECT_EQ(Ability(qSTkAbilities::Spray), "0");
    EXPECT_EQ(Ability(qSTkAbilities::Vacuum), "1");

    Cheat(Controller::Cheat_UnlockUpgrades);
    EXPECT_TRUE(Ctrl()->AreDistrictsUnlocked() && Ctrl()->AreSprayColoursUnlocked());
    for (u32 district = 0; district < qCTkProgressionSceneContext::kDistrictCount; ++district)
        EXPECT_TRUE(m_oProgression.IsVillageDistrictUnlocked(district)) << district;
    for (u32 colour = 0; colour < qCTkProgressionSceneContext::kSprayColourCount; ++colour)
        EXPECT_TRUE(m_oProgression.IsSprayColourUnlocked(colour)) << colour;
    Cheat(Controller::Cheat_UnlockUpgrades);
    EXPECT_FALSE(m_oProgression.IsVillageDistrictUnlocked(3));
    EXPECT_FALSE(m_oProgression.IsSprayColourUnlocked(2));

    const struct
    {
        u32 m_uFrom, m_uTo;
    } steps[] = {{0, 1}, {3, 4}, {4, 0}};
    for (const auto& step : steps)
    {
        m_oProgression.SetCurrentColour(step.m_uFrom);
        m_oProgression.SetSprayColourUnlocked(step.m_uTo, false);
        Cheat(Controller::Cheat_InfiniteFlight);
        EXPECT_EQ(m_oProgression.GetCurrentColour(), step.m_uTo) << step.m_uFrom;
        EXPECT_TRUE(m_oProgression.IsSprayColourUnlocked(step.m_uTo)) << step.m_uFrom;
        const qCGlobalEntityValue* current = m_pValues->FindValue(0x1534727D);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->m_oValue.GetInt(), i32(step.m_uTo));
    }
}

// "Save Position" makes every amount read 1000 while cheats allow it; toggled again the real
// amount is back.
TEST_F(TkControllerCheatTest, InfiniteCollectiblesReadAThousandUntilToggledOff)
{
    BuildAllowed();
    m_oCollectibles.AddMoney(7);
    Frame();
    EXPECT_EQ(m_oCollectibles.GetMoney(), 7u);
    Ctrl()->RunActionCheats(true, false);
    Frame();
    EXPECT_EQ(m_oCollectibles.GetMoney(), 1000u);
    EXPECT_EQ(m_oCollectibles.GetHardCurrencyAvailable(2), 1000u);
    EXPECT_TRUE(m_oCollectibles.SpendMoney(500));
    Ctrl()->RunActionCheats(true, false);
    Frame();
    EXPECT_EQ(m_oCollectibles.GetMoney(), 7u) << "spending under the override took nothing";
}

// Only a scene of mode 1 gives the spray at activation (with its upgrades and first colour) and
// lets "Player 2 Join" join a second player, or let one go once a companion exists.
TEST_F(TkControllerCheatTest, AModeOneSceneGivesTheSprayAndTakesTheSecondPlayer)
{
    for (i32 mode : {0, 1})
    {
        qCGameScene scene(mode);
        auto* values = scene.CreateContext<qCGlobalEntityValueSceneContext>();
        qCTkProgressionSceneContext progression;
        progression.SetSprayColourUnlocked(0, false);
        progression.SetCurrentColour(3);
        scene.AddContext(&progression);
        qCTkInputSceneContext* input = scene.CreateContext<qCTkInputSceneContext>();
        m_pBuildScene = &scene;
        BuildAllowed();
        const bool given = mode == 1;
        EXPECT_EQ(progression.IsAbilityAcquired(qSTkAbilities::Spray), given) << mode;
        EXPECT_EQ(progression.IsSprayColourUnlocked(0), given) << mode;
        EXPECT_EQ(progression.GetCurrentColour(), given ? 0u : 3u) << mode;
        for (u32 upgrade : {7u, 8u, 13u, 16u})
            EXPECT_EQ(progression.IsUpgradeAvailable(upgrade), given) << mode << " " << upgrade;
        EXPECT_FALSE(progression.IsUpgradeAvailable(9));
        const qCGlobalEntityValue* spray = values->FindValue(i32(Controller::kAbilityValueId));
        EXPECT_EQ(spray != nullptr && spray->m_oValue.GetBool(), given) << mode;
        EXPECT_EQ(Ctrl()->GetStartPosition(), m_pEntity->GetPosition());
        Ctrl()->RunActionCheats(false, false, true);
        EXPECT_EQ(input->IsPlayer2Joined(), given) << mode;
        // A companion present: the same action lets the second player go.
        std::unique_ptr<qCEntity> companion = std::make_unique<qCEntity>(&scene);
        Ctrl()->SetCompanion(companion.get(), nullptr);
        Ctrl()->RunActionCheats(false, false, true);
        EXPECT_FALSE(input->IsPlayer2Joined()) << mode;
        Ctrl()->SetCompanion(nullptr, nullptr);
        m_pEntity.reset();
        companion.reset();
        scene.RemoveContext(&progression);
        m_pBuildScene = &m_oScene;
    }
}

// Heal raises the hit points and plays the heal feedback; extra component A answers its request;
// without a wind-push component the player is never carried by the wind, and without a world
// state there is no camera flag.
TEST_F(TkCharacterControllerTest, HealExtraRequestAndTheSmallQueries)
{
    qCEntityCpntHitPointSettings hitPoints;
    CTkMarkCpntSettings healed, extra;
    TkName(hitPoints, "hp");
    TkName(healed, "healed");
    TkName(extra, "extra");
    TkPick(m_oController.m_oHealFeedbackPicker, "healed");
    TkPick(m_oController.m_oExtraCpntPickerA, "extra");
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&hitPoints, &healed, &extra})
        Add(*s);
    Build();
    qCEntityCpntHitPoint* hp = Get<qCEntityCpntHitPoint>("hp");
    hp->Activate();
    Main()->Activate();
    Ctrl()->Activate();
    hp->SetMaxHitPoints(6.0f);
    hp->SetHitPoints(2.0f);
    Ctrl()->Heal(3.0f);
    EXPECT_FLOAT_EQ(hp->GetHitPoints(), 5.0f);
    EXPECT_TRUE(Get<qIEntityCpnt>("healed")->IsActive());
    EXPECT_FALSE(Get<qIEntityCpnt>("extra")->IsActive());
    Ctrl()->RequestExtraCpntA();
    EXPECT_TRUE(Get<qIEntityCpnt>("extra")->IsActive());
    EXPECT_FALSE(Ctrl()->IsMistralMoving());
    EXPECT_FALSE(Ctrl()->GetWorldStateCameraFlag());
    qCTkWorldStateSceneContext world;
    world.SetFlag(6, true);
    Ctrl()->SetWorldState(&world);
    EXPECT_TRUE(Ctrl()->GetWorldStateCameraFlag());
    Ctrl()->SetWorldState(nullptr);
}

// The camera-distance scale (and the move direction) follow the game's free camera while it is
// selected for the first view, else the game camera: 10 away gives 8 / 10 + 0.2 = 1, 4 away
// 8 / 4 + 0.183 = 2.183.
TEST_F(TkCharacterControllerTest, TheCameraScaleFollowsTheFreeCameraWhileItIsSelected)
{
    class CFreeCameraGame : public qIGame
    {
    public:
        qIMetaClass* GetRootStateClass() const override { return nullptr; }
    };
    qIGame* const before = *qIGame::GetInstanceAddress();
    {
        CFreeCameraGame game;
        m_oScene.SetGame(&game);
        ASSERT_NE(m_oScene.CreateContext<qCCameraSceneContext>(), nullptr);
        BuildActive();
        game.GetGameCamera().m_v3Eye = m_pEntity->GetPosition() + qCVec3(0.0f, 0.0f, 10.0f);
        game.GetFreeCamera().m_v3Eye = m_pEntity->GetPosition() + qCVec3(0.0f, 4.0f, 0.0f);
        CTkValueLog& scale = m_aoLogs[0];
        Listen(Ctrl(), Controller::kCameraDistanceScaleValueId, scale);
        Ctrl()->_PublishSceneValues(1.0f, false);
        game.SetFreeCamera(true, false, false);
        Ctrl()->_PublishSceneValues(1.0f, false);
        EXPECT_EQ(scale.Joined(), "1 2.183");
        m_pEntity.reset();
        m_oScene.SetGame(nullptr);
    }
    *qIGame::GetInstanceAddress() = before;
}

// The camera feed: each frame the active third-person camera learns the character's height above
// its ground, and the follow linker's move reaches it while the controller is active.
TEST_F(TkCharacterControllerTest, TheThirdPersonCameraIsFedTheFrameAndTheFollowLinkersMove)
{
    qCEntityCpntCollisionVolumeFollowLinkerSettings linker;
    TkName(linker, "linker");
    Add(linker);
    auto* cameras = m_oScene.CreateContext<qCCameraSceneContext>();
    ASSERT_NE(cameras, nullptr);
    qCGameLevel level;
    qCPosRotGo target;
    qCTkCameraTpsGo* camera = TkUseThirdPersonCamera(*cameras, level, target);
    ASSERT_EQ(qCTkCameraTpsGo::FindActive(&m_oScene), camera);
    BuildActive();
    m_pEntity->SetPosition(qCVec3(0.0f, 2.0f, 0.0f), "test");
    qSTime frame;
    frame.m_fElapsed = 1.0f / 60.0f;
    Ctrl()->PostUpdate(frame);
    EXPECT_TRUE(camera->m_bGroundReported);
    EXPECT_FALSE(camera->m_bGrounded) << "no ground contact";
    EXPECT_FLOAT_EQ(camera->m_fHeightAboveGround, 2.0f - Ctrl()->GetGroundHeight());

    qCEntityValueListeners* moves = Get<qIEntityCpnt>("linker")->GetValueListeners(
        qCEntityCpntCollisionVolumeFollowLinker::kMoveValueId);
    ASSERT_NE(moves, nullptr);
    TkPublish(*moves, qCEntityValueUnion(qCVec3(0.5f, 0.0f, -1.0f)));
    EXPECT_EQ(camera->GetFollowLinkerVector(), qCVec3(0.5f, 0.0f, -1.0f));
    Ctrl()->Deactivate();
    TkPublish(*moves, qCEntityValueUnion(qCVec3(9.0f, 9.0f, 9.0f)));
    EXPECT_EQ(camera->GetFollowLinkerVector(), qCVec3(0.5f, 0.0f, -1.0f)) << "no longer listened to";
    m_pEntity.reset();
    cameras->UnbindCamera(camera);
    camera->m_pTargetObject = nullptr;
}
