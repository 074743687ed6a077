// The player character of the player sample level: beside the origin, where the game's second
// sample camera looks from +x, a ground, a 30 degree ramp, a 25 cm step and a wall of their own
// collision group, and the player entity standing on the ground. The entity carries its collision
// capsule, the character physic (sweep mode), a simple move driven by the controller's movement
// input, the body machine with the jump state, the fall state (after a jump or off an edge) and a
// ground state (entered on landing), the top-body machine, the abilities manager and the
// controller; the controller spawns its visual from the in-game settings' first character ("Tk
// Player Settings"): the sample skinned capsule in a flat violet that no other sample uses. Its
// lines: "Sample player: jump state entered" and "... left" from the jump state's lists, "Sample
// player: fall state entered" from the fall's, "Sample player: landed" whenever the ground state
// is entered (at the start too), and "Sample player: walked 1 m" once the capsule reaches a ring
// of marks a metre around the start. The bump state, entered when a level's bumper meets the
// player's bumpable, logs "Sample player: bump state entered".
#include "animation/EntityAnimPlayer.h"
#include "animation/EntityAnimatic.h"
#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntGameCall.h"
#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityEventTarget.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/SimpleMove.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/Checkpoint.h"
#include "entity/gameplay/HitPoint.h"
#include "game/combat/TkHittables.h"
#include "game/level_mechanics/TkBumpers.h"
#include "game/level_mechanics/TkDeadZone.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkLadybugController.h"
#include "game/player/states/TkBumpState.h"
#include "game/player/states/TkFallState.h"
#include "game/player/states/TkFlyState.h"
#include "game/player/states/TkJumpState.h"
#include "game/player/states/TkSpinBumpState.h"
#include "game/player/states/TkSplashJumpState.h"
#include "game/player/states/TkSprintState.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"
#include "SampleEntities.h"
#include "SampleIds.h"
#include "SampleNavigation.h"
#include "SampleView.h"

#include <cmath>
#include <iterator>
#include <tuple>
#include <utility>

void AddPlayerCharacterObjects(qCGameLevel& level);
// The player's camera and the dummy it follows, which the controller moves with the player
// (MkPlayerCamera.cpp).
void AddPlayerCameraObjects(qCGameLevel& level, const qCVec3& start);
extern const char* const kSamplePlayerDummy;
// The vacuum, the weapon and the top-body machine with their states (MkPlayerTools.cpp).
void AddPlayerTools(qCGameLevel& level, qCEntitySettings& player);

// Where the player sample starts, for the levels that look for it there.
extern const qCVec3 kSamplePlayerStart;
const qCVec3 kSamplePlayerStart(3.0f, 0.0f, -1.0f);

namespace
{
// The player walks only on what this sample puts down (the ground group, SampleIds.h).
constexpr u64 kProbeGroup = u64(1) << 14;
constexpr u64 kBumperGroup = u64(1) << 16;
constexpr u64 kBumperProbeGroup = u64(1) << 17;
const qCVec3 kStart = kSamplePlayerStart;

void Offset(qCEntity3dLocatorSettings& locator, f32 x, f32 y, f32 z, f32 rotationZ = 0.0f)
{
    qCEntity3dTransformPicker& offset = locator.m_oOffset;
    offset.m_aoValues[qCEntity3dTransformPicker::PositionX].m_oDefault.SetFloat(x);
    offset.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(y);
    offset.m_aoValues[qCEntity3dTransformPicker::PositionZ].m_oDefault.SetFloat(z);
    offset.m_aoValues[qCEntity3dTransformPicker::RotationZ].m_oDefault.SetFloat(rotationZ);
}

// A solid box of the ground group, centred at (x, y, z) from the entity, turned about z.
void Solid(qCEntitySettings& entity, const char* name, const qCVec3& half, f32 x, f32 y, f32 z, f32 rotationZ = 0.0f)
{
    auto* box = AddCpnt<qCEntityCpntCollisionVolumeSettings>(entity, name, true);
    box->m_oShape = qCExtentUnion(half);
    box->m_oFilter = qCPhysicFilter(-1, kGroundGroup, ~u64(0));
    Offset(box->m_oLocator, x, y, z, rotationZ);
}

void AddCourse(qCGameLevel& level)
{
    qCEntitySettings& course = AddEntity(level, "SamplePlayerCourse", kStart);
    Solid(course, "Ground", qCVec3(2.5f, 0.5f, 2.5f), 0.0f, -0.5f, 0.0f);
    // Off the walk: a step of 25 cm, a 30 degree ramp and a wall.
    Solid(course, "Step", qCVec3(0.5f, 0.125f, 0.5f), 1.5f, 0.125f, -2.0f);
    Solid(course, "Ramp", qCVec3(1.0f, 0.05f, 0.5f), -0.5f, 0.45f, -2.0f, 0.5235988f);
    Solid(course, "Wall", qCVec3(0.1f, 1.0f, 1.0f), 2.4f, 1.0f, 1.2f);
}

// Four thin detection slabs 1.3 m from the start (the capsule's edge a metre on), each switching
// on a log of its own: a detector asks its target every step, so a shared one would follow
// whichever detector asked last.
void AddWalkMarks(qCGameLevel& level)
{
    qCEntitySettings& marks = AddEntity(level, "SamplePlayerWalkMarks", kStart);
    const struct
    {
        const char* m_pSensor;
        const char* m_pDetector;
        const char* m_pLog;
        f32 m_fX, m_fZ;
        bool m_bAlongX;
    } kSlabs[] = {
        {"MarkXm", "DetectXm", "WalkedXm", -1.3f, 0.0f, false},
        {"MarkXp", "DetectXp", "WalkedXp", 1.3f, 0.0f, false},
        {"MarkZm", "DetectZm", "WalkedZm", 0.0f, -1.3f, true},
        {"MarkZp", "DetectZp", "WalkedZp", 0.0f, 1.3f, true},
    };
    for (const auto& slab : kSlabs)
    {
        // Stays on while the capsule touches its slab: one line a crossing.
        AddLogCpnt(marks, slab.m_pLog, "Sample player: walked 1 m").m_bAutoDeactivate = false;
        auto* sensor = AddCpnt<qCEntityCpntCollisionVolumeSettings>(marks, slab.m_pSensor, true);
        sensor->m_bDetection = true;
        sensor->m_oShape = qCExtentUnion(slab.m_bAlongX ? qCVec3(1.3f, 1.0f, 0.02f) : qCVec3(0.02f, 1.0f, 1.3f));
        sensor->m_oFilter = qCPhysicFilter(-1, kMarkGroup, kBodyGroup);
        Offset(sensor->m_oLocator, slab.m_fX, 1.0f, slab.m_fZ);
        auto* detector = AddCpnt<qCEntityCpntCollisionVolumeDetectorSettings>(marks, slab.m_pDetector, true);
        Pick(detector->m_oCollisionVolume, slab.m_pSensor);
        Pick(detector->m_oTarget, slab.m_pLog);
    }
}

// A bumper pad set into the ground's far corner, of a group of its own that only the player's
// bumper probe meets: the player stands on the ground through it. It reaches 0.75 m up, so that a
// player falling back meets it well before the ground and is thrown again without touching
// walkable ground, as an artichoke throws.
void AddPlayerBumper(qCGameLevel& level)
{
    qCEntitySettings& bumper = AddEntity(level, "SamplePlayerBumper", kStart + qCVec3(-2.0f, 0.0f, -2.0f));
    auto* pad = AddCpnt<qCEntityCpntCollisionVolumeSettings>(bumper, "Pad", true);
    pad->m_oShape = qCExtentUnion(qCVec3(0.4f, 0.4f, 0.4f));
    pad->m_oFilter = qCPhysicFilter(-1, kBumperGroup, kBumperProbeGroup);
    Offset(pad->m_oLocator, 0.0f, 0.35f, 0.0f);
}

// A corridor to sprint along: 12 m of floor running +z from the ground's edge between two low
// walls, closed by an end wall that a sprint runs into.
void AddSprintCorridor(qCGameLevel& level)
{
    qCEntitySettings& corridor = AddEntity(level, "SamplePlayerSprintCorridor", kStart + qCVec3(-1.5f, 0.0f, 8.5f));
    Solid(corridor, "Floor", qCVec3(0.75f, 0.5f, 6.0f), 0.0f, -0.5f, 0.0f);
    Solid(corridor, "Left", qCVec3(0.1f, 0.3f, 6.0f), -0.85f, 0.3f, 0.0f);
    Solid(corridor, "Right", qCVec3(0.1f, 0.3f, 6.0f), 0.85f, 0.3f, 0.0f);
    Solid(corridor, "End", qCVec3(0.95f, 1.0f, 0.1f), 0.0f, 1.0f, 6.1f);
}

// The player's moves beyond the jump and the fall, each logging its entry: the sprint (its own
// move at the sprint's speed while it lasts), the spin bump thrown by the bumper pad under the
// probe at the feet, the glide and the ground pound.
void AddMoveStates(qCEntitySettings& player)
{
    auto* probe = AddCpnt<qCEntityCpntCollisionVolumeSettings>(player, "BumperProbe", true);
    probe->m_bDetection = true;
    probe->m_oShape = qCExtentUnion(qCVec3(0.2f, 0.1f, 0.2f));
    probe->m_oFilter = qCPhysicFilter(-1, kBumperProbeGroup, kBumperGroup);
    auto* detector = AddCpnt<qCEntityCpntCollisionVolumeDetectorSettings>(player, "BumperDetect", true);
    Pick(detector->m_oCollisionVolume, "BumperProbe");
    Pick(detector->m_oTarget, "OnBumper");
    // Stays on while the probe touches the pad.
    AddCpnt<qCEntityCpntGameCallSettings>(player, "OnBumper", false)->m_bAutoDeactivate = false;
    // The first play level has no bumper throws (the bump state ends there at once): the pad
    // drives the spin bump, which climbs higher on each bounce that does not touch the ground.
    AddLogCpnt(player, "SpinBumpEntered", "Sample player: spin bump state entered");
    auto* spin = AddCpnt<qCTkEntityCpntEnhancedStateSpinBumpSettings>(player, "SpinBump", false);
    Pick(spin->m_oCharacterPhysicPicker, "Physic");
    spin->m_iFlagIndex = 3;
    // The first throw tops out a metre above the glide's lowest start, so Space after one bounce
    // glides; the later throws climb on from there.
    spin->m_fFirstHeight = 3.0f;
    spin->m_fSecondHeight = 4.5f;
    spin->m_oEntryCondition.SetSource("OnBumper"_qs, i32(qIEntityCpnt::kActiveValueId));
    spin->m_oEntryCondition.m_oDefault.SetBool(false);
    spin->m_oReferenceValue.m_oDefault.SetVec3(kStart.m_fX, kStart.m_fY, kStart.m_fZ);
    Pick(*spin->m_avLists[0].AppendDefault(), "SpinBumpEntered");
    // The pad is the sample's artichoke: every throw tells the scene, which counts the throws
    // between two touches of walkable ground towards "ACH_JUMP_ARTICHOKE".
    auto* artichoke = AddCpnt<qCEntityCpntNamedEventSenderSettings>(player, "ArtichokeJump", false);
    artichoke->m_sEventName = "ARTICHOKE_JUMP"_qs;
    artichoke->AddTarget(new qCEntityEventTargetSceneSettings());
    Pick(*spin->m_avLists[0].AppendDefault(), "ArtichokeJump");

    // A level's bumper (the travel sample's) meets the player's bumpable, which publishes the
    // launch for the bump state and switches on the mark the state enters from; entering it
    // switches the mark off again.
    auto* bumpable = AddCpnt<qCTkEntityCpntBumpableSettings>(player, "Bumpable", true);
    // "Bumper": out of the way of the player's own interactor, which looks for doors.
    bumpable->m_eInteractionType = 5;
    Pick(bumpable->m_oOnBumpedCpnt, "OnBumped");
    AddCpnt<qCEntityCpntGameCallSettings>(player, "OnBumped", false)->m_bAutoDeactivate = false;
    AddLogCpnt(player, "BumpEntered", "Sample player: bump state entered");
    auto* bump = AddCpnt<qCTkEntityCpntEnhancedStateBumpSettings>(player, "Bump", false);
    bump->m_iFlagIndex = 7;
    Pick(bump->m_oCharacterPhysicPicker, "Physic");
    Pick(bump->m_oSimpleMovePicker, "Move");
    Pick(bump->m_oStateMachinePicker, "Main");
    bump->m_oEntryCondition.SetSource("OnBumped"_qs, i32(qIEntityCpnt::kActiveValueId));
    bump->m_oEntryCondition.m_oDefault.SetBool(false);
    using Bumpable = qCTkEntityCpntBumpable;
    for (const auto& [value, id] : {std::pair{&bump->m_oGravityValue, Bumpable::kGravityValueId},
                                    std::pair{&bump->m_oOriginValue, Bumpable::kBumpPointValueId},
                                    std::pair{&bump->m_oApexHeightValue, Bumpable::kHeightValueId},
                                    std::pair{&bump->m_oHorizontalVelocityValue, Bumpable::kHorizontalVelocityValueId},
                                    std::pair{&bump->m_oTargetedValue, Bumpable::kTargetModeValueId},
                                    std::pair{&bump->m_oDisplacementValue, Bumpable::kTargetOffsetValueId},
                                    std::pair{&bump->m_oDurationValue, Bumpable::kFlightTimeValueId}})
        value->SetSource("Bumpable"_qs, i32(id));
    Pick(*bump->m_avLists[0].AppendDefault(), "BumpEntered");
    Pick(*bump->m_avLists[3].AppendDefault(), "OnBumped");

    const i32 moveDirection = i32(qCTkEntityCpntCharacterController::kMoveDirectionValueId);
    auto* sprintMove = AddCpnt<qCEntityCpntSimpleMoveSettings>(player, "SprintMove", false);
    sprintMove->m_oInputPicker.SetSource("Controller"_qs, moveDirection);
    sprintMove->m_oMinSpeedPicker.SetSource("Sprint"_qs, i32(qCTkEntityCpntEnhancedStateSprint::kSpeedValueId));
    sprintMove->m_oMaxSpeedPicker.SetSource("Sprint"_qs, i32(qCTkEntityCpntEnhancedStateSprint::kSpeedValueId));
    sprintMove->m_oAccelerationPicker.m_oDefault.SetFloat(100.0f);
    sprintMove->m_oTurnSpeedPicker.m_oDefault.SetFloat(20.0f);
    sprintMove->m_oFaceInputPicker.m_oDefault.SetBool(true);
    AddLogCpnt(player, "SprintEntered", "Sample player: sprint state entered");
    AddLogCpnt(player, "SprintWallHit", "Sample player: sprint hit a wall");
    auto* sprint = AddCpnt<qCTkEntityCpntEnhancedStateSprintSettings>(player, "Sprint", false);
    sprint->m_iFlagIndex = 4;
    Pick(sprint->m_oAbilitiesManagerPicker, "Abilities");
    Pick(sprint->m_oWallHitCpntPicker, "SprintWallHit");
    sprint->m_oDirectionValue.SetSource("Controller"_qs, moveDirection);
    Pick(*sprint->m_avLists[0].AppendDefault(), "SprintEntered");
    Pick(*sprint->m_avLists[3].AppendDefault(), "Move");
    Pick(*sprint->m_avLists[4].AppendDefault(), "Move");
    Pick(*sprint->m_avLists[6].AppendDefault(), "SprintMove");

    AddLogCpnt(player, "FlyEntered", "Sample player: fly state entered");
    auto* fly = AddCpnt<qCTkEntityCpntEnhancedStateFlySettings>(player, "Fly", false);
    fly->m_iFlagIndex = 5;
    Pick(fly->m_oAbilitiesManagerPicker, "Abilities");
    fly->m_oMoveInputValuePicker.SetSource("Controller"_qs, moveDirection);
    fly->m_v3FlyAxis = qCVec3(0.0f, 0.0f, 1.0f);
    fly->m_fForwardSpeed = 4.0f;
    Pick(*fly->m_avLists[0].AppendDefault(), "FlyEntered");

    AddLogCpnt(player, "SplashEntered", "Sample player: splash jump state entered");
    auto* splash = AddCpnt<qCTkEntityCpntEnhancedStateSplashJumpSettings>(player, "SplashJump", false);
    splash->m_iFlagIndex = 6;
    Pick(splash->m_oAbilitiesManagerPicker, "Abilities");
    Pick(*splash->m_avLists[0].AppendDefault(), "SplashEntered");
}

// The visual entity the controller spawns beside its own: the sample skinned capsule in the
// body's violet, skinned by an anim player, with the character animator that makes it follow the
// controller and plays the sample Idle and Walk through that player as the body's Idle and Walk.
// The costumes' visual ("Tk Player Costume Settings") is the same body in flat red.
void AddVisual(qCGameLevel& level, const char* name = "Tk Player Settings",
               const char* material = "SamplePlayerBody.mat.ot")
{
    auto* visual = new qCEntitySettingsGo();
    visual->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(visual);
    qCEntitySettings& entity = visual->GetSettings();
    auto* look = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(entity, "Look", true);
    look->m_fUniformScale = 0.6f;
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
    entry.m_vrMaterialRef.AppendDefault()->Set("Materials"_qs, qCTStringRef<>(material));
    look->m_oProfile.SetAll(entry);
    Pick(look->m_oAnimation, "Player");
    AddCpnt<qCEntityCpntAnimPlayerSettings>(entity, "Player", true);
    auto* animator = AddCpnt<qCTkEntityCpntCharacterAnimatorSettings>(entity, "Animator", true);
    animator->ResizeLayerPickers(animator->m_avLayerPickers[qSTkCharacterAnimLists::Body],
                                 qSTkCharacterAnimLists::GetLayerAnimCount(qSTkCharacterAnimLists::Body));
    for (const auto& [anim, name, file, duration] :
         {std::tuple{qSTkCharacterAnimLists::Idle, "Idle", "Idle.anim.ot", 2.0f},
          std::tuple{qSTkCharacterAnimLists::Walk, "Walk", "Walk.anim.ot", 1.0f}})
    {
        auto* animatic = AddCpnt<qCEntityCpntAnimaticSettings>(entity, name, false);
        Pick(animatic->m_oAnimaticPlayer, "Player");
        animatic->m_rAnimation.Set("Animations"_qs, qCTStringRef<qChar>(file));
        animatic->m_oCinematic.m_fDuration = duration;
        Pick(animator->m_avLayerPickers[qSTkCharacterAnimLists::Body][anim], name);
    }
}

// The second player's companion the controller spawns when a second player joins: the ladybug's
// controller and its body, a flat yellow ball half a metre across.
constexpr const char* kSampleCompanion = "Tk Player Companion";

void AddCompanion(qCGameLevel& level)
{
    auto* companion = new qCEntitySettingsGo();
    companion->SetName(qCTStringRef<qChar>(kSampleCompanion));
    level.AddGameObject(companion);
    AddCpnt<qCTkEntityCpntLadybugControllerSettings>(companion->GetSettings(), "Ladybug", true);
    AddSampleBody(companion->GetSettings(), "Sphere.ogeo", 0.5f, "SampleCompanionBody.mat.ot");
}

void AddPlayer(qCGameLevel& level)
{
    qCEntitySettings& player = AddEntity(level, "SamplePlayer", kStart + qCVec3(0.0f, 0.02f, 0.0f));
    // Facing -x at the start, its side to the sample camera from +x: its idle sway shows there.
    if (auto* spawner = static_cast<qCEntitySpawnerGo*>(level.FindGo("SamplePlayer"_qs)))
        spawner->SetRotation(qCQuaternion(0.0f, -std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    auto* body = AddCpnt<qCEntityCpntCollisionVolumeSettings>(player, "Body", true);
    body->m_oShape = qCExtentUnion::MakeCapsule(0.3f, 1.0f);
    body->m_oRadius.m_oDefault.SetFloat(0.3f);
    body->m_bKinematic = true;
    body->m_oFilter = qCPhysicFilter(-1, kBodyGroup, kMarkGroup);
    // The entity stands at the capsule's lowest point.
    Offset(body->m_oLocator, 0.0f, 0.8f, 0.0f);
    // Its "Hero" node of the bodies' world (flag 0): where the adventure's enemy finds the player.
    AddBodyNode(player, "Node", 0);

    auto* physic = AddCpnt<qCTkEntityCpntCharacterPhysicSettings>(player, "Physic", true);
    physic->m_eMode = qETkCharacterPhysicMode::Sweep;
    physic->m_oPhysicFilter = qCPhysicFilter(-1, kProbeGroup, kGroundGroup);
    Pick(physic->m_oCollisionVolumePicker, "Body");

    auto* move = AddCpnt<qCEntityCpntSimpleMoveSettings>(player, "Move", true);
    move->m_oInputPicker.SetSource("Controller"_qs, i32(qCTkEntityCpntCharacterController::kMoveDirectionValueId));
    move->m_oMinSpeedPicker.m_oDefault.SetFloat(2.5f);
    move->m_oMaxSpeedPicker.m_oDefault.SetFloat(2.5f);
    move->m_oAccelerationPicker.m_oDefault.SetFloat(40.0f);
    move->m_oTurnSpeedPicker.m_oDefault.SetFloat(20.0f);
    move->m_oFaceInputPicker.m_oDefault.SetBool(true);

    AddLogCpnt(player, "JumpEntered", "Sample player: jump state entered");
    AddLogCpnt(player, "JumpLeft", "Sample player: jump state left");
    AddLogCpnt(player, "Landed", "Sample player: landed");
    AddLogCpnt(player, "FallEntered", "Sample player: fall state entered");
    auto* jump = AddCpnt<qCTkEntityCpntEnhancedStateJumpSettings>(player, "Jump", false);
    Pick(jump->m_oCharacterPhysicPicker, "Physic");
    jump->m_iFlagIndex = 0;
    Pick(*jump->m_avLists[0].AppendDefault(), "JumpEntered");
    Pick(*jump->m_avLists[4].AppendDefault(), "JumpLeft");
    // Airborne after a jump or off an edge; a short landing that a move input cuts.
    auto* fall = AddCpnt<qCTkEntityCpntEnhancedStateFallSettings>(player, "Fall", false);
    Pick(fall->m_oCharacterPhysicPicker, "Physic");
    fall->m_iFlagIndex = 2;
    fall->m_fLandingDuration = 0.3f;
    fall->m_oMoveInputValuePicker.SetSource("Controller"_qs,
                                            i32(qCTkEntityCpntCharacterController::kMoveDirectionValueId));
    Pick(*fall->m_avLists[0].AppendDefault(), "FallEntered");
    // Entered while the physic touches the ground; only a jump or a fall takes over from it.
    auto* ground = AddCpnt<qCEntityCpntEnhancedStateSettings>(player, "Ground", false);
    ground->m_iFlagIndex = 1;
    ground->m_oEntryCondition.SetSource("Physic"_qs, i32(qCTkEntityCpntCharacterPhysic::kIsOnGroundValueId));
    Pick(*ground->m_avLists[0].AppendDefault(), "Landed");

    AddMoveStates(player);
    auto* main = AddCpnt<qCEntityCpntEnhancedStateMachineSettings>(player, "Main", true);
    for (const char* state : {"Bump", "SpinBump", "Jump", "Fall", "Ground", "Sprint", "Fly", "SplashJump"})
        Pick(*main->m_vStates.AppendDefault(), state);
    // Rows by flag: jump 0, ground 1, fall 2, spin bump 3, sprint 4, fly 5, ground pound 6, bump 7.
    const u32 rows[] = {(1u << 3) | (1u << 5) | (1u << 6) | (1u << 7),
                        (1u << 0) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 7),
                        (1u << 0) | (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7),
                        0u,
                        (1u << 0) | (1u << 3) | (1u << 7),
                        1u << 3,
                        1u << 3,
                        0u};
    for (u32 i = 1; i < std::size(rows); ++i)
        main->m_oMatrix.AddFlag();
    for (u32 i = 0; i < std::size(rows); ++i)
        main->m_oMatrix.m_vFlags[i].m_uAllowedMask = rows[i];
    AddCpnt<qCTkEntityCpntAbilitiesManagerSettings>(player, "Abilities", true);
    // Hits reach the hit points through the character's hittable (two hearts on the HUD).
    auto* hittable = AddCpnt<qCTkEntityCpntCharacterHittableSettings>(player, "Hittable", true);
    Pick(hittable->m_oCharacterControllerPicker, "Controller");
    auto* hitPoints = AddCpnt<qCEntityCpntHitPointSettings>(player, "HitPoints", true);
    hitPoints->m_oMaxHitPointValuePicker.m_oDefault.SetFloat(4.0f);
    Pick(hitPoints->m_oHittableCpnt, "Hittable");
    AddPlayerTools(level, player);
    auto* controller = AddCpnt<qCTkEntityCpntCharacterControllerSettings>(player, "Controller", true);
    // The in-game settings' first character names the visual.
    controller->m_eCharacterType = 0;
    Pick(controller->m_oMainStateMachinePicker, "Main");
    Pick(controller->m_oSecondStateMachinePicker, "Top");
    Pick(controller->m_oHittablePicker, "Hittable");
    Pick(controller->m_oCharacterPhysicPicker, "Physic");
    Pick(controller->m_oHitPointPicker, "HitPoints");
    Pick(controller->m_oAbilitiesManagerPicker, "Abilities");
    controller->m_oDummyGo.SetPath(qCTStringRef<qChar>(kSamplePlayerDummy));
    controller->m_oCompanionSettingsGo.SetPath(qCTStringRef<qChar>(kSampleCompanion));
}
} // namespace

// A walkway on from the ground's -x edge, 10 m long, where the sample camera takes over, and a
// slab across it 3 m from the start that logs once the capsule's edge is there and makes the
// walkway's checkpoint, at the slab, current.
void AddWalkway(qCGameLevel& level)
{
    qCEntitySettings& walkway = AddEntity(level, "SamplePlayerWalkway", kStart);
    Solid(walkway, "Ground", qCVec3(5.0f, 0.5f, 1.5f), -7.5f, -0.5f, 0.0f);
    // Its floor as the player sees it where it runs on past the lit sample's ground (12 m square
    // round the origin): its last 3.5 m, the sample plane (4 m square) scaled to them. The part
    // over that ground shows that ground, as every sample's picture does.
    qCEntitySettings& floor = AddEntity(level, "SamplePlayerWalkwayFloor", qCVec3(-7.75f, 0.0f, kStart.m_fZ));
    auto* look = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(floor, "Floor", true);
    look->m_bUniformScale = false;
    look->m_v3Scale = qCVec3(0.875f, 1.0f, 0.75f);
    qC3dGraphicObjectSettings mesh;
    mesh.m_oGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    mesh.m_vrMaterialRef.AppendDefault()->Set("Materials"_qs, "SampleDeferredGround.mat.ot"_qs);
    look->m_oProfile.SetAll(mesh);
    auto* call = &AddLogCpnt(walkway, "Walked", "Sample player: walked 3 m");
    call->m_bAutoDeactivate = false;
    auto* sensor = AddCpnt<qCEntityCpntCollisionVolumeSettings>(walkway, "Mark", true);
    sensor->m_bDetection = true;
    sensor->m_oShape = qCExtentUnion(qCVec3(0.02f, 1.0f, 1.5f));
    sensor->m_oFilter = qCPhysicFilter(-1, kMarkGroup, kBodyGroup);
    Offset(sensor->m_oLocator, -3.3f, 1.0f, 0.0f);
    auto* detector = AddCpnt<qCEntityCpntCollisionVolumeDetectorSettings>(walkway, "Detect", true);
    Pick(detector->m_oCollisionVolume, "Mark");
    Pick(detector->m_oTarget, "Walked");
    // The walkway's checkpoint, at the mark: it becomes current as the player walks through. Its
    // frame faces along the walkway (-x, as the player starts), so that a player put back there
    // or continuing there stands with the camera behind it looking along the walkway, not across.
    auto* checkpoint = AddCpnt<qCEntityCpntCheckpointSettings>(walkway, "Checkpoint", true);
    Offset(checkpoint->m_oLocator, -3.3f, 0.0f, 0.0f);
    checkpoint->m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::RotationY].m_oDefault.SetFloat(-1.5707964f);
    auto* sender = AddCpnt<qCEntityCpntNamedEventSenderSettings>(walkway, "ActivateCheckpoint", false);
    sender->m_sEventName = qCTString<qChar>(qCCheckpointSceneContext::kActivateEvent);
    sender->AddTarget(new qCEntityEventTargetEntitySettings());
    Pick(call->m_aoLinkedCpnts[0], "ActivateCheckpoint");
}

// Five metres under the course, the walkway and the arena beyond the doors, a dead zone as wide
// as the player may wander: a fall off any of them ends there, and the game's fall recovery puts
// the player back at the last checkpoint (or soft checkpoint) once the screen has faded. It
// strikes no one (no damage of its own) and logs the player's arrival.
void AddFallZone(qCGameLevel& level)
{
    qCEntitySettings& zone = AddEntity(level, "SamplePlayerFallZone", kStart + qCVec3(0.0f, -6.0f, 0.0f));
    auto* volume = AddCpnt<qCEntityCpntCollisionVolumeSettings>(zone, "Volume", true);
    volume->m_bDetection = true;
    volume->m_oShape = qCExtentUnion(qCVec3(100.0f, 1.0f, 100.0f));
    volume->m_oFilter = qCPhysicFilter(-1, kMarkGroup, kBodyGroup);
    auto* detector = AddCpnt<qCEntityCpntCollisionVolumeDetectorSettings>(zone, "Detector", true);
    Pick(detector->m_oCollisionVolume, "Volume");
    // A target of its own: an empty one would be the entity's first component.
    Pick(detector->m_oTarget, "Fallen");
    // On while the player is in the zone: one line a fall.
    AddLogCpnt(zone, "Fallen", "Sample player: fell into the fall zone").m_bAutoDeactivate = false;
    auto* deadZone = AddCpnt<qCTkEntityCpntDeadZoneSettings>(zone, "DeadZone", true);
    // The faded put-back, not the instant one (which is the level's to handle).
    deadZone->m_bInstantRecovery = false;
}

void AddPlayerCharacterObjects(qCGameLevel& level)
{
    AddCourse(level);
    AddFallZone(level);
    AddWalkMarks(level);
    AddPlayerBumper(level);
    AddSprintCorridor(level);
    AddWalkway(level);
    AddPlayerCameraObjects(level, kStart);
    AddVisual(level);
    AddVisual(level, "Tk Player Costume Settings", "SampleCineCube.mat.ot");
    AddCompanion(level);
    AddPlayer(level);
}
