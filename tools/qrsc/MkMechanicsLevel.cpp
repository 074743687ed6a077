// The level mechanics sample ("Game\Sample_Mechanics.level.ot", written by qrsc mklevels, not
// linked from the root: the program loads it with -withlevel=). Each mechanism stands in a corner
// of its own and is started by a timer of its entity, so that its line comes at a known scene time:
// a bumper switched on under a ball ("bumped"), a spin bumper under a top ("spin bumped", last), a
// wind source switched on beside a kite that slides
// along the wind ("pushed by the wind"), a door pair whose first door is switched on next to a
// walker, which it sends through to the second ("teleported"), a companion stand-in switched on by
// a crate, which breaks ("crate broken"), a climbing plant growing 2 m along a curve with two
// links ("ivy latched"), and a water dead zone switched on around a player stand-in sunk past its
// sink depth, which it puts back at once ("fall recovered"). A pendulum swings beside them. The
// sample's own camera looks along the row over a grey ground: the ball, the kite, the pendulum and
// the crate in a flat red, the walker amber (it goes from the first door to the second), the
// companion yellow, the plant's stem green with its two leaves, the water a flat blue sheet with
// the violet top of the player's body showing through it: the stand-in's character controller
// dresses it in the player's visual, sunk to its head (its own teal capsule is under the sheet).
#include "SampleEntities.h"
#include "SampleNavigation.h"
#include "SampleView.h"

#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntTimer.h"
#include "game/level_mechanics/TkBumpers.h"
#include "game/level_mechanics/TkDeadZone.h"
#include "game/level_mechanics/TkDestructible.h"
#include "game/level_mechanics/TkIvy.h"
#include "game/level_mechanics/TkPendulum.h"
#include "game/level_mechanics/TkTeleportDoor.h"
#include "game/level_mechanics/TkWindPush.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkInteractors.h"
#include "game/player/TkLadybugController.h"
#include "game/player/states/TkUseDoorState.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"
#include "world/Curve3dGo.h"

#include <string>

void AddMechanicsSampleObjects(qCGameLevel& level);

namespace
{
// Away from the other samples; each mechanism 7 m from the next, out of each other's reach (the
// widest, the wind, blows 3 m round it; the pendulum swings 3 m either way), all in one view.
const qCVec3 kMechanicsCorner(-260.0f, 0.0f, 60.0f);
constexpr f32 kSpotSpacing = 7.0f;
qCVec3 Spot(f32 index)
{
    return kMechanicsCorner + qCVec3(kSpotSpacing * index, 0.0f, 0.0f);
}

// Scene times (s) at which the timers switch each mechanism on; the lines follow within a few
// frames (the door's after the walker's half-metre walk, the plant's after its second of growth).
constexpr f32 kBumperOn = 1.0f;
constexpr f32 kWindOn = 2.0f;
constexpr f32 kDoorOn = 3.0f;
constexpr f32 kCrateBreakerOn = 4.5f;
constexpr f32 kIvyOn = 5.5f;
constexpr f32 kIvyLength = 2.0f;
constexpr f32 kIvySpeed = 2.0f;
constexpr f32 kDeadZoneOn = 7.5f;
constexpr f32 kSpinBumperOn = 8.5f;
// The point-network world the walker's body is found in.
constexpr u32 kWalkerWorld = 0x13A7A5C6u;

// A one-shot timer of entity that switches target on after seconds.
void AddStartTimer(qCEntitySettings& entity, const char* target, f32 seconds)
{
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(entity, (std::string(target) + "Timer").c_str(), true);
    timer->m_oDuration.m_oDefault.SetFloat(seconds);
    timer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(timer->m_oOnLoop, target);
}

// The mechanism's look: a mesh in the sample's flat red, seen from the sample's camera.
void AddBody(qCEntitySettings& entity, const char* mesh, f32 scale)
{
    AddSampleBody(entity, mesh, scale, "SampleCineCube.mat.ot");
}

// A log line that stays on after its first call: the contacts after it log nothing.
void AddOnceLog(qCEntitySettings& entity, const char* name, const char* message)
{
    AddLogCpnt(entity, name, message).m_bAutoDeactivate = false;
}

void AddBumper(qCGameLevel& level)
{
    qCEntitySettings& pad = AddEntity(level, "SampleMechanicsBumper", Spot(0));
    auto* bumper = AddCpnt<qCTkEntityCpntBumperSettings>(pad, "Bumper", false);
    bumper->m_oRadiusPicker.m_oDefault.SetFloat(1.0f);
    AddStartTimer(pad, "Bumper", kBumperOn);

    qCEntitySettings& ball = AddEntity(level, "SampleMechanicsBall", Spot(0));
    auto* bumpable = AddCpnt<qCTkEntityCpntBumpableSettings>(ball, "Bumpable", true);
    bumpable->m_fDelay = 0.0f;
    Pick(bumpable->m_oOnBumpedCpnt, "Bumped");
    AddOnceLog(ball, "Bumped", "Sample mechanics: bumped");
    AddBody(ball, "Sphere.ogeo", 2.0f);
}

void AddSpinBumper(qCGameLevel& level)
{
    qCEntitySettings& pad = AddEntity(level, "SampleMechanicsSpinBumper", Spot(7));
    auto* bumper = AddCpnt<qCTkEntityCpntSpinBumperSettings>(pad, "SpinBumper", false);
    bumper->m_oRadiusPicker.m_oDefault.SetFloat(1.0f);
    AddStartTimer(pad, "SpinBumper", kSpinBumperOn);

    qCEntitySettings& top = AddEntity(level, "SampleMechanicsTop", Spot(7));
    auto* bumpable = AddCpnt<qCTkEntityCpntSpinBumpableSettings>(top, "SpinBumpable", true);
    bumpable->m_fDelay = 0.0f;
    Pick(bumpable->m_oOnSpinBumpedCpnt, "Spun");
    AddOnceLog(top, "Spun", "Sample mechanics: spin bumped");
}

void AddWind(qCGameLevel& level)
{
    qCEntitySettings& source = AddEntity(level, "SampleMechanicsWind", Spot(1));
    auto* wind = AddCpnt<qCTkEntityCpntMistralPerdantSettings>(source, "Wind", false);
    wind->m_oRadiusPicker.m_oDefault.SetFloat(3.0f);
    AddStartTimer(source, "Wind", kWindOn);

    // Without a movement the kite slides along the wind (straight up) while it blows.
    qCEntitySettings& kite = AddEntity(level, "SampleMechanicsKite", Spot(1));
    auto* pushed = AddCpnt<qCTkEntityCpntMistralPerdableSettings>(kite, "Pushed", true);
    pushed->m_fDelay = 0.0f;
    pushed->m_oParams.m_afValues[qSTkWindPushParams::AirPush] = 0.5f;
    Pick(pushed->m_oOnInteractionCpnt, "Pushed Log");
    AddOnceLog(kite, "Pushed Log", "Sample mechanics: pushed by the wind");
    AddBody(kite, "Cube.ogeo", 1.5f);
}

void AddPendulum(qCGameLevel& level)
{
    const qCVec3 pivot = Spot(2) + qCVec3(0.0f, 5.0f, 0.0f);
    qCEntitySettings& weight = AddEntity(level, "SampleMechanicsPendulum", Spot(2) + qCVec3(0.0f, 2.0f, 0.0f));
    auto* pendulum = AddCpnt<qCTkEntityCpntPendulumSettings>(weight, "Pendulum", true);
    pendulum->m_oPivot.m_oDefault.SetVec3(pivot);
    pendulum->m_oLength.m_oDefault.SetFloat(3.0f);
    pendulum->m_oInitialVelocity.m_oDefault.SetVec3(qCVec3(2.0f, 0.0f, 0.0f));
    AddBody(weight, "Sphere.ogeo", 1.5f);
}

qCEntitySettings& AddDoor(qCGameLevel& level, const char* name, const qCVec3& at, const char* partner,
                          qCTkEntityCpntTeleportDoorControllerSettings** out = nullptr)
{
    qCEntitySettings& entity = AddEntity(level, name, at);
    auto* door = AddCpnt<qCTkEntityCpntTeleportDoorControllerSettings>(entity, "Door", false);
    door->m_bFade = false;
    door->m_v3ExitPoint = qCVec3(0.0f, 0.0f, 1.0f);
    auto* data = new qCTkEntityCpntTeleportDoorControllerPersistentData();
    data->SetName(qCHashId("Door"_qs));
    data->SetActive(false);
    data->m_oPartner.SetPath(qCTStringRef<qChar>(partner));
    level.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name))->AddOverride(data);
    if (out)
        *out = door;
    return entity;
}

void AddDoors(qCGameLevel& level)
{
    const qCVec3 doorA = Spot(3);
    qCTkEntityCpntTeleportDoorControllerSettings* a = nullptr;
    qCEntitySettings& entity = AddDoor(level, "SampleMechanicsDoorA", doorA, "level:SampleMechanicsDoorB", &a);
    AddDoor(level, "SampleMechanicsDoorB", Spot(3) + qCVec3(0.0f, 0.0f, 10.0f), "level:SampleMechanicsDoorA");
    // The door sees point-network bodies within 2 m.
    AddEyes(entity, "Detector", 2.0f).m_pEyes->m_oCommon.m_oGpnFilter.m_iValue = i32(kWalkerWorld);
    Pick(a->m_oDetectorPicker, "Detector");
    Pick(a->m_oDepartureTarget, "Departed");
    AddOnceLog(entity, "Departed", "Sample mechanics: teleported");
    AddStartTimer(entity, "Door", kDoorOn);

    // The walker waits half a metre from the door: a body in the network and a use-door state its
    // machine enters once the door hands itself over.
    qCEntitySettings& walker = AddEntity(level, "SampleMechanicsWalker", doorA + qCVec3(0.5f, 0.0f, 0.0f));
    auto* body = AddCpnt<qCEntityCpntGpnSettings>(walker, "Body", true);
    body->m_uGpnId = kWalkerWorld;
    body->m_oRadius.m_oDefault.SetFloat(0.0f);
    body->m_bUpdateEveryFrame = true;
    auto* useDoor = AddCpnt<qCTkEntityCpntEnhancedStateUseDoorSettings>(walker, "UseDoor", false);
    useDoor->m_fSpeed = 2.0f;
    auto* machine = AddCpnt<qCEntityCpntEnhancedStateMachineSettings>(walker, "Machine", true);
    Pick(*machine->m_vStates.AppendDefault(), "UseDoor");
    AddStandingCapsule(walker, 0.5f, "SampleAspirableProp.mat.ot", "Look");
    // The two doors as red posts beside the walker's way.
    for (const qCVec3& door : {doorA, doorA + qCVec3(0.0f, 0.0f, 10.0f)})
        AddSampleBlock(level, door.m_fZ == doorA.m_fZ ? "SampleMechanicsDoorAPost" : "SampleMechanicsDoorBPost",
                       door + qCVec3(-1.2f, 0.0f, -0.1f), door + qCVec3(-1.0f, 2.0f, 0.1f), "SampleCineCube.mat.ot");
}

void AddCrate(qCGameLevel& level)
{
    qCEntitySettings& crate = AddEntity(level, "SampleMechanicsCrate", Spot(4));
    auto* destructible = AddCpnt<qCTkEntityCpntDestructibleSettings>(crate, "Crate", true);
    destructible->m_fDelay = 0.0f;
    // The companion breaks what the lightest splash jump breaks.
    destructible->m_bSplashJump0 = true;
    Pick(destructible->m_oOnInteractionCpnt, "Broken");
    AddOnceLog(crate, "Broken", "Sample mechanics: crate broken");
    AddBody(crate, "Cube.ogeo", 1.0f);

    qCEntitySettings& bug = AddEntity(level, "SampleMechanicsCompanion", Spot(4) + qCVec3(0.3f, 0.0f, 0.0f));
    AddCpnt<qCTkEntityCpntLadybugControllerSettings>(bug, "Companion", false);
    auto* touch = AddCpnt<qCTkEntityCpntInteractorSettings>(bug, "Touch", false);
    touch->m_oRadiusPicker.m_oDefault.SetFloat(0.5f);
    AddStartTimer(bug, "Touch", kCrateBreakerOn);
    AddSampleBody(bug, "Sphere.ogeo", 0.5f, "SampleCompanionBody.mat.ot");
}

void AddIvy(qCGameLevel& level)
{
    const qCVec3 root = Spot(5);
    auto* curve = new qCCurve3dGo();
    curve->SetName("SampleMechanicsIvyCurve"_qs);
    curve->m_oControlLine.Clear();
    curve->m_oControlLine.AddPoint(root);
    curve->m_oControlLine.AddPoint(root + qCVec3(0.0f, kIvyLength, 0.0f));
    curve->m_oControlLine.UpdateLength();
    curve->RebuildSampledLine();
    level.AddGameObject(curve);

    qCEntitySettings& plant = AddEntity(level, "SampleMechanicsIvy", root);
    auto* ivy = AddCpnt<qCTkEntityCpntIvyControllerSettings>(plant, "Ivy", false);
    ivy->m_oCurve.SetPath("level:SampleMechanicsIvyCurve"_qs);
    ivy->m_oGrowthSpeed.m_oDefault.SetFloat(kIvySpeed);
    ivy->m_oSegmentLength.m_oDefault.SetFloat(0.5f);
    ivy->m_bKeepsPersistentData = true;
    Pick(ivy->m_oGrownTarget, "Latched");
    AddOnceLog(plant, "Latched", "Sample mechanics: ivy latched");
    AddStartTimer(plant, "Ivy", kIvyOn);
    // The plant's stem along its curve, in the walkers' green, and a leaf at each link.
    AddSampleBlock(level, "SampleMechanicsIvyStem", root + qCVec3(-0.1f, 0.0f, -0.1f), root + qCVec3(0.1f, kIvyLength, 0.1f),
                   "SampleWalkerBody.mat.ot");

    for (u32 i = 0; i < 2; ++i)
    {
        qCEntitySettings& leaf = AddEntity(level, i == 0 ? "SampleMechanicsLeaf1" : "SampleMechanicsLeaf2",
                                           root + qCVec3(0.2f, 0.5f + f32(i), 0.0f));
        auto* link = AddCpnt<qCTkEntityCpntIvyLinkSettings>(leaf, "Link", true);
        link->m_oPlantSpawner.SetPath("level:SampleMechanicsIvy"_qs);
        link->m_fAppearLength = 0.5f + f32(i);
        AddSampleBody(leaf, "Sphere.ogeo", 0.35f, "SampleWalkerBody.mat.ot");
    }
}

void AddDeadZone(qCGameLevel& level)
{
    constexpr u64 kZoneGroup = u64(1) << 20;
    constexpr u64 kBodyGroup = u64(1) << 21;
    qCEntitySettings& zone = AddEntity(level, "SampleMechanicsDeadZone", Spot(6));
    auto* volume = AddCpnt<qCEntityCpntCollisionVolumeSettings>(zone, "Volume", true);
    volume->m_bDetection = true;
    volume->m_oShape = qCExtentUnion(qCVec3(2.0f, 1.0f, 2.0f));
    volume->m_oFilter = qCPhysicFilter(-1, kZoneGroup, kBodyGroup);
    auto* detector = AddCpnt<qCEntityCpntCollisionVolumeDetectorSettings>(zone, "Detector", true);
    Pick(detector->m_oCollisionVolume, "Volume");
    // A target of its own: an empty one would be the entity's first component, the zone itself.
    Pick(detector->m_oTarget, "Touching");
    AddCpnt<qCEntityCpntGameCallSettings>(zone, "Touching", false)->m_bAutoDeactivate = false;
    // Water 2 m deep: what stands at the zone's middle is a metre under, past the sink depth.
    auto* deadZone = AddCpnt<qCTkEntityCpntDeadZoneSettings>(zone, "DeadZone", false);
    deadZone->m_bWater = true;
    deadZone->m_oSinkDepth.m_oDefault.SetFloat(0.5f);
    AddStartTimer(zone, "DeadZone", kDeadZoneOn);
    // The water's surface: a flat blue sheet over the zone.
    AddSampleBlock(level, "SampleMechanicsWater", Spot(6) + qCVec3(-2.0f, 0.9f, -2.0f), Spot(6) + qCVec3(2.0f, 1.0f, 2.0f),
                   "SampleWatcherFan.mat.ot");

    // The player stand-in stands in the zone; the zone's instant recovery enters its recovered state.
    // Its controller spawns the player's visual where it stands: the body's top is what shows.
    qCEntitySettings& player = AddEntity(level, "SampleMechanicsPlayer", Spot(6));
    auto* body = AddCpnt<qCEntityCpntCollisionVolumeSettings>(player, "Body", true);
    body->m_oShape = qCExtentUnion(qCVec3(0.3f, 0.5f, 0.3f));
    body->m_oFilter = qCPhysicFilter(-1, kBodyGroup, kZoneGroup);
    AddCpnt<qCTkEntityCpntCharacterControllerSettings>(player, "Controller", true);
    auto* recovered = AddCpnt<qCEntityCpntEnhancedStateSettings>(player, "Recovered", false);
    recovered->m_oEntryCondition.SetSource("Controller"_qs,
                                           i32(qCTkEntityCpntCharacterController::kInstantRecoveryValueId));
    recovered->m_oEntryCondition.m_oDefault.SetBool(false);
    Pick(*recovered->m_avLists[qSEntityCpntStateLists::EnterActivations].AppendDefault(), "Recovered Log");
    AddLogCpnt(player, "Recovered Log", "Sample mechanics: fall recovered");
    auto* machine = AddCpnt<qCEntityCpntEnhancedStateMachineSettings>(player, "Machine", true);
    Pick(*machine->m_vStates.AppendDefault(), "Recovered");
    AddStandingCapsule(player, 0.4f, "SampleDummyTarget.mat.ot", "Look");
}
} // namespace

void AddMechanicsSampleObjects(qCGameLevel& level)
{
    // High behind the row's middle, all eight mechanisms and the second door in view.
    AddSampleView(level, "SampleMechanics", Spot(3.5f) + qCVec3(0.0f, 14.0f, -18.0f), Spot(3.5f) + qCVec3(0.0f, 0.0f, 4.0f));
    // The ground the camera sees under them.
    AddSampleGround(level, "SampleMechanics", Spot(3.5f) + qCVec3(0.0f, 0.0f, 5.0f), 70.0f);
    AddBumper(level);
    AddSpinBumper(level);
    AddWind(level);
    AddPendulum(level);
    AddDoors(level);
    AddCrate(level);
    AddIvy(level);
    AddDeadZone(level);
}
