// The player sample's doors and arena: beside the course a teleport door the player interacts
// with (E, "Player Interact": the door switches on, hands itself to the player its detector sees
// and switches off again as the use starts), its partner door 27 m away on a ground of its own,
// and around that ground an arena: a staging zone that makes the arena camera current while the
// player's dummy is inside, a two-point rail over the walk the camera's eye rides, and two camera
// lines fencing its look-at point. The player gains its interactor and the use-door state (entered
// from the ground state, interrupted by nothing).
// Lines: "Sample player: the door is in front" while the door is targeted, "Sample player: door
// used, teleported" from the first door's departure, and "Sample camera: arena camera active" once
// the player walks 0.6 m on from the far door's exit along x (the arena camera is current there,
// just off straight above the player, its eye a little along +x, so W walks along x).
#include "cameras/CameraInterface.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntNamedEventListener.h"
#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityEventTarget.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game/cameras/TkCameraArena.h"
#include "game/cameras/TkCameraLimit.h"
#include "game/level_mechanics/TkInteractible.h"
#include "game/level_mechanics/TkTeleportDoor.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkInteractors.h"
#include "game/player/states/TkUseDoorState.h"
#include "game_framework/GameLevel.h"
#include "game_objects/DummyGo.h"
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"
#include "SampleEntities.h"
#include "SampleNavigation.h"
#include "world/Curve3dGo.h"
#include "SampleIds.h"

#include <tuple>

void AddPlayerDoorObjects(qCGameLevel& level);

// The dummy the player's controller moves with the player (MkPlayerCamera.cpp).
extern const char* const kSamplePlayerDummy;

namespace
{
// Door A stands 1.7 m from the player's start, within the interactor's reach; door B on the far
// ground, its exit a metre along +z.
const qCVec3 kDoorA(1.8f, 0.0f, 0.2f);
const qCVec3 kDoorB(30.0f, 0.0f, 0.0f);
const qCVec3 kExitB(30.0f, 0.0f, 1.0f);
const char* const kDoorShutEvent = "SampleDoorShut";

// A door entity: its controller, off until something switches it on, and the persistent data
// naming the partner's spawner.
qCEntitySettings& AddPlayerDoor(qCGameLevel& level, const char* name, const qCVec3& at, const char* partner)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName(qCTStringRef<qChar>(name));
    spawner->SetPosition(at);
    spawner->m_bMayBeOutsideSectors = true;
    level.AddGameObject(spawner);
    qCEntitySettings& entity = spawner->GetSettings();
    auto* door = AddCpnt<qCTkEntityCpntTeleportDoorControllerSettings>(entity, "Door", false);
    door->m_v3ExitPoint = kExitB - kDoorB;
    door->m_oExitDirection.m_oDefault.SetVec3(qCVec3(0.0f, 0.0f, 1.0f));
    auto* data = new qCTkEntityCpntTeleportDoorControllerPersistentData();
    data->SetName(qCHashId("Door"_qs));
    data->SetActive(false);
    data->m_oPartner.SetPath(qCTStringRef<qChar>(partner));
    spawner->AddOverride(data);
    return entity;
}

void AddPlayerDoors(qCGameLevel& level)
{
    qCEntitySettings& a = AddPlayerDoor(level, "SampleDoorA", kDoorA, "level:SampleDoorB");
    auto* knob = AddCpnt<qCTkEntityCpntPlayerInteractibleSettings>(a, "Knob", true);
    knob->m_fRadius = 1.0f;
    knob->m_fDelay = 0.5f;
    Pick(knob->m_oOnInteractionCpnt, "Door");
    Pick(knob->m_oTargetedCpnt, "InFront");
    AddLogCpnt(a, "InFront", "Sample player: the door is in front");
    AddLogCpnt(a, "Departed", "Sample player: door used, teleported");
    auto* doorA = static_cast<qCTkEntityCpntTeleportDoorControllerSettings*>(
        a.FindCpntSettings(0, qCTkEntityCpntTeleportDoorControllerSettings::GetStaticMetaClass(), false));
    Pick(doorA->m_oDepartureTarget, "Departed");
    // While on, the door hands itself to the bodies its detector sees within 2.5 m: the player's.
    FilterBodies(AddEyes(a, "Detector", 2.5f).m_pEyes->m_oCommon.m_oGpnFilter, 0);
    Pick(doorA->m_oDetectorPicker, "Detector");
    // Once a use starts the door stops listening, so that walking past it later takes no one
    // through: E has to switch it on again.
    Pick(doorA->m_oUseStartTarget, "Shut");
    auto* shut = AddCpnt<qCEntityCpntNamedEventSenderSettings>(a, "Shut", false);
    shut->m_sEventName = qCTString<qChar>(kDoorShutEvent);
    shut->AddTarget(new qCEntityEventTargetEntitySettings());
    auto* shutter = AddCpnt<qCEntityCpntNamedEventListenerSettings>(a, "OnShut", true);
    shutter->m_sEventName = qCTString<qChar>(kDoorShutEvent);
    Pick(shutter->m_oCpntToDeactivate, "Door");
    AddPlayerDoor(level, "SampleDoorB", kDoorB, "level:SampleDoorA");

    // The far ground, 12 m square around door B.
    qCEntitySettings& ground = AddEntity(level, "SampleArenaGround", kDoorB);
    auto* box = AddCpnt<qCEntityCpntCollisionVolumeSettings>(ground, "Ground", true);
    box->m_oShape = qCExtentUnion(qCVec3(6.0f, 0.5f, 6.0f));
    box->m_oFilter = qCPhysicFilter(-1, kGroundGroup, ~u64(0));
    OffsetLocator(box->m_oLocator, qCVec3(0.0f, -0.5f, 0.0f));
    // What the arena camera looks down on: the sample plane (4 m square) drawn across it.
    auto* floor = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(ground, "Floor", true);
    floor->m_fUniformScale = 3.0f;
    qC3dGraphicObjectSettings mesh;
    mesh.m_oGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    floor->m_oProfile.SetAll(mesh);
}

// The player's interactor and its use-door state, entered from the ground state before it.
void AddPlayerParts(qCGameLevel& level)
{
    auto* spawner = level.FindGo<qCEntitySpawnerGo>("SamplePlayer"_qs);
    if (!spawner)
        return;
    qCEntitySettings& player = spawner->GetSettings();
    auto* interactor = AddCpnt<qCTkEntityCpntPlayerInteractorSettings>(player, "Interactor", true);
    interactor->m_oRadiusPicker.m_oDefault.SetFloat(1.0f);
    auto* main = static_cast<qCEntityCpntEnhancedStateMachineSettings*>(
        player.FindCpntSettings(qCHashId("Main"_qs).GetId(), qCEntityCpntEnhancedStateMachineSettings::GetStaticMetaClass(), false));
    if (!main)
        return;
    qCEnhancedStateMachineMatrix& matrix = main->m_oMatrix;
    const u32 flag = matrix.m_vFlags.GetCount();
    matrix.AddFlag();
    auto* useDoor = AddCpnt<qCTkEntityCpntEnhancedStateUseDoorSettings>(player, "UseDoor", false);
    useDoor->m_iFlagIndex = i32(flag);
    // The ground state (flag 1) hands over to it; nothing takes over from it.
    matrix.m_vFlags[1].m_uAllowedMask |= 1u << flag;
    matrix.m_vFlags[flag].m_uAllowedMask = 0;
    const u32 groundId = qCHashId("Ground"_qs).GetId();
    u32 at = main->m_vStates.GetCount();
    for (u32 i = 0; i < main->m_vStates.GetCount(); ++i)
        if (main->m_vStates[i].m_oMainId.GetId() == groundId)
            at = i;
    qCEntityCpntPicker state;
    Pick(state, "UseDoor");
    main->m_vStates.InsertRangeCopyAt(at, &state, 1);
    // The camera staging follows the player through its dummy.
    auto* controller = static_cast<qCTkEntityCpntCharacterControllerSettings*>(
        player.FindCpntSettings(0, qCTkEntityCpntCharacterControllerSettings::GetStaticMetaClass(), false));
    if (controller && !controller->m_oDummyGo.IsSet())
    {
        auto* dummy = new qCDummyGo();
        dummy->SetName(qCTStringRef<qChar>(kSamplePlayerDummy));
        level.AddGameObject(dummy);
        controller->m_oDummyGo.SetPath(qCTStringRef<qChar>(kSamplePlayerDummy));
    }
}

// The arena camera straight above the walk from door B's exit along -x, riding a rail along x a
// little past the look-at point, current while the player's dummy is in the arena.
void AddArena(qCGameLevel& level)
{
    auto* rail = new qCCurve3dGo();
    rail->SetName("SampleArenaRail"_qs);
    rail->m_oControlLine.Clear();
    rail->m_oControlLine.AddPoint(qCVec3(22.0f, 8.5f, kExitB.m_fZ));
    rail->m_oControlLine.AddPoint(qCVec3(38.0f, 8.5f, kExitB.m_fZ));
    rail->RebuildSampledLine();
    level.AddGameObject(rail);

    auto* camera = new qCTkCameraArenaGo();
    camera->SetName("SampleArenaCamera"_qs);
    camera->SetPosition(kExitB);
    camera->m_fDistance = 8.5f;
    camera->m_fPitch = 1.55f;
    camera->m_fYaw = 0.0f;
    // The look-at point is the body's middle.
    camera->m_v3TargetOffset = qCVec3(0.0f, 0.6f, 0.0f);
    camera->m_oRail.SetPath("level:SampleArenaRail"_qs);
    camera->m_eRailMode = 2;
    camera->m_fRailOffset = 0.1f;
    camera->m_bRailMovesFocus = false;
    level.AddGameObject(camera);

    auto* staging = new qCCameraStagingGO();
    staging->SetName("SampleArenaStaging"_qs);
    staging->SetPosition(kDoorB);
    staging->m_oActivatorPtr.SetPath(qCTStringRef<qChar>(kSamplePlayerDummy));
    staging->m_oCameraPtr.SetPath("SampleArenaCamera"_qs);
    staging->m_v3BoxMin = qCVec3(-6.0f, -1.0f, -6.0f);
    staging->m_v3BoxMax = qCVec3(6.0f, 4.0f, 6.0f);
    staging->m_iPriority = 10;
    level.AddGameObject(staging);

    // Fences: the look-at point stays east of x = 25 and south of z = 5.
    const qCVec3 lines[2][2] = {{qCVec3(25.0f, 0.0f, -5.0f), qCVec3(25.0f, 0.0f, 5.0f)},
                                {qCVec3(23.0f, 0.0f, 5.0f), qCVec3(35.0f, 0.0f, 5.0f)}};
    for (u32 i = 0; i < 2; ++i)
    {
        auto* line = new qCTkCameraLimitGo();
        line->SetName(qCTStringRef<qChar>(i == 0 ? "SampleArenaLineWest" : "SampleArenaLineNorth"));
        line->m_oLine.Clear();
        line->m_oLine.AddPoint(lines[i][0]);
        line->m_oLine.AddPoint(lines[i][1]);
        line->m_fMarginPosX = line->m_fMarginNegX = line->m_fMarginPosZ = line->m_fMarginNegZ = 5.0f;
        line->UpdateBounds();
        level.AddGameObject(line);
    }

    // Marks 0.6 m along -x and +x from the exit log the walk on into the arena, once a crossing;
    // each has its log, as a detector asks its target every step.
    qCEntitySettings& mark = AddEntity(level, "SampleArenaMark", kExitB);
    for (const auto& [sensorName, detectorName, logName, side] :
         {std::tuple{"SensorW", "DetectW", "EnteredW", -1.0f}, std::tuple{"SensorE", "DetectE", "EnteredE", 1.0f}})
    {
        AddLogCpnt(mark, logName, "Sample camera: arena camera active").m_bAutoDeactivate = false;
        auto* sensor = AddCpnt<qCEntityCpntCollisionVolumeSettings>(mark, sensorName, true);
        sensor->m_bDetection = true;
        sensor->m_oShape = qCExtentUnion(qCVec3(0.02f, 1.0f, 3.0f));
        sensor->m_oFilter = qCPhysicFilter(-1, kMarkGroup, kBodyGroup);
        // The capsule's edge (0.3 m) meets the slab once its centre is 0.6 m on.
        OffsetLocator(sensor->m_oLocator, qCVec3(side * 0.9f, 1.0f, 0.0f));
        auto* detector = AddCpnt<qCEntityCpntCollisionVolumeDetectorSettings>(mark, detectorName, true);
        Pick(detector->m_oCollisionVolume, sensorName);
        Pick(detector->m_oTarget, logName);
    }
}
} // namespace

void AddPlayerDoorObjects(qCGameLevel& level)
{
    AddPlayerDoors(level);
    AddPlayerParts(level);
    AddArena(level);
}
