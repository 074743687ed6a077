// The player sample level's objects ("Game\Sample_Player.level.ot", written by qrsc mklevels,
// linked from the root level): the game's root settings ("Tk Root Settings") whose play level
// record 0 names this level's stream, and the game pipeline's look (the in-game settings naming
// the entity settings of the first playable character, "Tk Player Settings", and of its costumes,
// "Tk Player Costume Settings", and the HUD's settings, "Tk Hud Settings", are the in-game
// settings level's, AddInGameSettingsObjects):
// - render settings applied at game start with a dark height fog in a thin band over the ground,
//   thickening from 11 to 30 units from the camera (the far ground darkens beyond the prop);
// - a LOD manager measuring from the game's camera with one category "SampleProps" of three
//   levels (0, 6, 20 units), two props that show a cube at their first two levels and nothing at
//   the last (they stand 40 units away, out of the picture, so that they never hide the ground),
//   and a walking prop whose levels log as it passes behind the settled sample camera;
// - a sun entity that hands its direction to the fog, and a spot light entity with its light cone,
//   both beside the props;
// - the player's parts: a player entity (character controller, abilities manager, vacuum, weapon,
//   hit points) far from everything; an aspirable prop and a character in the game's 3D graphic
//   component walking on the spot, both in the settled sample camera's picture (the character's
//   tip bone carries a moving solid that two invisible markers beside it log); a lantern (with its
//   shadow) on a two-point path with two pause points, and a watcher at the second pause point that
//   logs the lantern's arrival there.
#include "animation/EntityAnimatic.h"
#include "audio_video/studio/StudioTypes.h"
#include "entity/EntityCpntGameCall.h"
#include "entity/EntityCpntTimer.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/BasicMove.h"
#include "entity/gameplay/Detectors.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/Hittable.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "entity/graphics/EntityCpntLight.h"
#include "game/core/TkEntityCpntLightCone.h"
#include "game/core/TkEntityCpntLod.h"
#include "game/core/TkEntityCpntSunIdentifier.h"
#include "game/core/TkFogSettings.h"
#include "game/core/TkInGameSettingsGo.h"
#include "game/core/TkLod.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkGraphicObject.h"
#include "game/player/TkInteractors.h"
#include "game/player/TkLantern.h"
#include "game/player/TkShadowController.h"
#include "game/player/TkToolTargets.h"
#include "game/player/TkVacuum.h"
#include "game/player/TkWeapon.h"
#include "game/progression/TkCollectible.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestHint.h"
#include "game/screens/TkHudSettings.h"
#include "game/screens/TkTutorialController.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "kernel/files/File.h"
#include "game_objects/render/RenderSettingsGo.h"
#include "ui/elements/PictureDesc.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"
#include "LangFile.h"
#include "SampleEntities.h"
#include "SampleTimeline.h"
#include "world/Curve3dGo.h"

#include <cmath>
#include <cstdio>
#include <string>

void AddPlayerSampleObjects(qCGameLevel& level, const char* archive, const char* levelName);
void AddInGameSettingsObjects(qCGameLevel& level);
void AddPlayerCharacterObjects(qCGameLevel& level);
void AddPlayerDoorObjects(qCGameLevel& level);
// A sensor on the dummy target that a sprayed bullet hits it through (MkPlayerTools.cpp).
void AddPlayerTargetSensor(qCEntitySettings& target);
void AddPlayerTargetSplash(qCGameLevel& level, qCEntitySettings& target, qIEntityCpntSettings& onHit);
// Level 1's record and the probes that change to it and unlock an achievement (MkTravelLevel.cpp).
void LinkTravelLevel(qCTkRootSettingsGo& root, const char* archive);
void AddTravelProbes(qCGameLevel& level);

namespace
{
// In the picture of the sample camera once it has settled (SampleCameraB, at (8, 3, 0) looking at
// the origin): the character near it on the left, the prop on the right, clear of the other
// samples' moving things.
// Where the sample cameras settle (SampleCameraB, from 2 s of game time on): the walking LOD prop
// passes 4 units behind it.
const qCVec3 kSettledCamera(8.0f, 3.0f, 0.0f);
const qCVec3 kPropPosition(1.0f, 0.3f, -4.5f);
const qCVec3 kCharacterPosition(3.0f, 0.0f, 2.5f);
// How long the walking tip stands in game time: enough to read it before the first steps.
constexpr f32 kTutorialTime = 8.0f;

void SetMesh(qCEntityCpnt3dGraphicObjectSettings& body, const char* mesh, f32 scale, const char* material = nullptr)
{
    body.m_fUniformScale = scale;
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, qCTStringRef<qChar>(mesh));
    if (material)
        entry.m_vrMaterialRef.AppendDefault()->Set("Materials"_qs, qCTStringRef<>(material));
    body.m_oProfile.SetAll(entry);
}

void AddLook(qCGameLevel& level)
{
    auto* settings = new qCRenderSettingsGo();
    settings->SetName("SampleTkLook"_qs);
    settings->m_bAutoApply = true;
    auto* height = new qCTkHeightFogSettings;
    // The demo run compares the far and near ground with this colour.
    height->m_oFogColor = qCColor(0.0f, 0.0f, 0.05f, 1.0f);
    height->m_fHeightStart = 0.0f;
    height->m_fHeightEnd = 0.5f;
    height->m_v2DepthRange = qCVec2(11.0f, 30.0f);
    settings->AddSettings(height);
    level.AddGameObject(settings);

    auto* manager = new qCTkLodManagerGo();
    manager->SetName("SampleLodManager"_qs);
    // Measured from the game's camera, which follows the sample cameras: their path is the same
    // at any frame rate (the game advances in fixed steps).
    manager->m_uComputerClassId = qCTkLodComputerCameraDistance::kTypeId;
    manager->m_pComputer = new qCTkLodComputerCameraDistance;
    auto* category = new qCTkLODCategory;
    category->m_oName = qCHashId("SampleProps"_qs);
    for (f32 distance : {0.0f, 6.0f, 20.0f})
    {
        auto* lod = new qCTkLODSettings;
        lod->m_oDistance.SetAll(distance);
        lod->m_uSpreadSteps = 2;
        category->m_vLevels.Append(lod);
    }
    manager->m_vCategories.Append(category);
    level.AddGameObject(manager);
}

// A prop whose LOD shows a full cube near, a small one further and nothing far.
void AddLodProp(qCGameLevel& level, const char* name, const qCVec3& at)
{
    qCEntitySettings& prop = AddEntity(level, name, at);
    SetMesh(*AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(prop, "Near", false), "Cube.ogeo", 1.0f);
    SetMesh(*AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(prop, "Mid", false), "Cube.ogeo", 0.5f);
    auto* lod = AddCpnt<qCTkEntityCpntLodSettings>(prop, "Lod", true);
    lod->m_oCategory = qCHashId("SampleProps"_qs);
    for (const char* level : {"Near", "Mid", ""})
    {
        qCEntityCpntPicker& picker = *lod->m_vLevelCpnts.AppendDefault();
        if (*level)
            picker.m_oMainId.SetNameString(qCTString<qChar>(level));
    }
}
// A prop of the same category whose levels log instead of showing a mesh, walking at 4 units a
// second along +z, 4 units behind the settled camera and 2 below it: more than 20 units from both
// sample cameras and the blend between them until the camera settles (its last level), it reaches
// its middle level after 3.5 s, its near level after 7.4 s and, past the camera, its middle level
// again after 9.4 s; it leaves the middle level after 13.3 s, logging nothing.
void AddLodSwitchProp(qCGameLevel& level)
{
    qCEntitySettings& prop =
        AddEntity(level, "SampleLodSwitchProp", kSettledCamera + qCVec3(4.0f, -2.0f, -33.5f));
    AddLogCpnt(prop, "NearLog", "Sample LOD: the walking prop is at its near level");
    AddLogCpnt(prop, "MidLog", "Sample LOD: the walking prop is at its middle level");
    auto* lod = AddCpnt<qCTkEntityCpntLodSettings>(prop, "Lod", true);
    lod->m_oCategory = qCHashId("SampleProps"_qs);
    for (const char* level : {"NearLog", "MidLog", ""})
    {
        qCEntityCpntPicker& picker = *lod->m_vLevelCpnts.AppendDefault();
        if (*level)
            picker.m_oMainId.SetNameString(qCTString<qChar>(level));
    }
    AddCpnt<qCEntityCpntBasicMoveSettings>(prop, "Move", true)->m_oSpeedPicker.m_oDefault.SetFloat(4.0f);
}

// The walking character carries a solid on its tip bone ("Moving solid object", placed after every
// fixed animation step); invisible markers on either side of its rest position, a little beyond
// the reach of the tip at rest, log when the walk first swings the solid into one of them.
void AddCharacterSolid(qCGameLevel& level, qCEntitySettings& character, qCTkEntityCpnt3dGraphicObjectSettings& body)
{
    body.m_oFixedStepPicker.m_oDefault.SetBool(true);
    auto* solid = AddCpnt<qCEntityCpntCollisionVolumeSettings>(character, "TipSolid", true);
    solid->m_oFilter = qCPhysicFilter(i32(qCTkEntityCpnt3dGraphicObject::kMovingSolidFlagId), u64(1) << 18, u64(1) << 2);
    solid->m_oShape = qCExtentUnion::MakeSphere(0.15f);
    solid->m_oRadius.m_oDefault.SetFloat(0.15f);
    solid->m_bKinematic = true;
    Pick(solid->m_oLocator.m_oPositionNode.m_oCpnt, "Body");
    solid->m_oLocator.m_oPositionNode.m_sNodeName = "Tip"_qs;
    // The tip stands 2 units up the capsule (3 at its scale) and swings up to half a unit along z.
    for (const f32 side : {-1.0f, 1.0f})
    {
        qCEntitySettings& marker =
            AddEntity(level, side < 0.0f ? "SampleTipMarkerBack" : "SampleTipMarkerFront",
                      kCharacterPosition + qCVec3(0.0f, 2.9f, 0.55f * side));
        auto* sensor = AddCpnt<qCEntityCpntCollisionVolumeSettings>(marker, "Sensor", true);
        sensor->m_bDetection = true;
        sensor->m_oShape = qCExtentUnion(qCVec3(0.4f, 0.4f, 0.1f));
        // Sees the moving solids, as the character's body would.
        sensor->m_oFilter = qCPhysicFilter(-1, u64(1) << 2, u64(1) << 18);
        // Said once: the marker leaves once the walk has reached it.
        // On while touched (the detector asks every step): one line, then the marker goes.
        AddLastLogCpnt(marker, "Touched", "Sample player: the walk swung the character's tip solid into a marker")
            .m_bAutoDeactivate = false;
        auto* detector = AddCpnt<qCEntityCpntCollisionVolumeDetectorSettings>(marker, "Detector", true);
        Pick(detector->m_oCollisionVolume, "Sensor");
        Pick(detector->m_oTarget, "Touched");
    }
}

// The player's entity: the lantern patrols only while a player controller is in the scene. It
// stands far from the lantern, beyond its detection range.
// A still cube the vacuum could pull, and a skinned character walking on the spot (no root
// motion) through the game's graphic component, side by side in front of the sample camera.
void AddShownParts(qCGameLevel& level)
{
    qCEntitySettings& prop = AddEntity(level, "SampleAspirableProp", kPropPosition);
    // Flat amber, found in the pictures.
    SetMesh(*AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(prop, "Body", true), "Cube.ogeo", 0.6f,
            "SampleAspirableProp.mat.ot");
    auto* aspirable = AddCpnt<qCTkEntityCpntAspirableSettings>(prop, "Aspirable", true);
    aspirable->m_oCatchRadius.m_oDefault.SetFloat(0.5f);
    // Slow enough to be seen: shrinking into the muzzle over 0.3 s, and shot out at 5 m/s, past the
    // target, to stop 3 m on.
    aspirable->m_oSpeed.m_oDefault.SetFloat(5.0f);
    aspirable->m_oDeceleration.m_oDefault.SetFloat(4.0f);
    aspirable->m_oTransitionTime.m_oDefault.SetFloat(0.3f);
    // A dummy target beside the prop, a flat teal post standing on the ground, its middle at the
    // entity (where the vacuum aims), with hit points for the spray and a targetable for the aim.
    qCEntitySettings& target = AddEntity(level, "SampleDummyTarget", kPropPosition + qCVec3(-1.5f, 0.4f, 0.0f));
    SetMesh(*AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(target, "Body", true), "Capsule.ogeo", 0.7f,
            "SampleDummyTarget.mat.ot");
    auto* hittable = AddCpnt<qCEntityCpntHittableSettings>(target, "Hittable", true);
    AddPlayerTargetSplash(level, target, AddLogCpnt(target, "HitLog", "Sample player: spray hit the target"));
    Pick(hittable->m_oActivateOnHit, "HitLog");
    AddPlayerTargetSensor(target);
    auto* hitPoints = AddCpnt<qCEntityCpntHitPointSettings>(target, "HitPoints", true);
    Pick(hitPoints->m_oHittableCpnt, "Hittable");
    hitPoints->m_oMaxHitPointValuePicker.m_oDefault.SetFloat(10.0f);
    AddCpnt<qCTkEntityCpntTargetableSettings>(target, "Targetable", true);

    qCEntitySettings& character = AddEntity(level, "SampleCharacter", kCharacterPosition);
    auto* body = AddCpnt<qCTkEntityCpnt3dGraphicObjectSettings>(character, "Body", true);
    SetMesh(*body, "SkinnedCapsule.ogeo", 1.5f);
    Pick(body->m_oAnimation, "Walk");
    auto* walk = AddCpnt<qCEntityCpntAnimaticSettings>(character, "Walk", true);
    walk->m_bLoop = true;
    walk->m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
    // A walk of 1.6 s: screenshots 0.5 to 0.9 s apart catch it about half a walk on.
    walk->m_oCinematic.m_fDuration = 1.6f;
    AddCharacterSolid(level, character, *body);
}

// The lantern's route: a straight two-point curve along +z, with a first pause point and a second
// one that holds the lantern for good, where a watcher logs its arrival once.
void AddLantern(qCGameLevel& level)
{
    using namespace qSampleTimeline;
    const qCVec3 kLanternRouteStart(-70.0f, 3.0f, -3.0f);
    constexpr f32 kLanternRouteLength = 6.0f;
    auto* curve = new qCCurve3dGo();
    curve->SetName("SampleLanternRoute"_qs);
    curve->m_oControlLine.Clear();
    curve->m_oControlLine.AddPoint(kLanternRouteStart);
    curve->m_oControlLine.AddPoint(kLanternRouteStart + qCVec3(0.0f, 0.0f, kLanternRouteLength));
    curve->RebuildSampledLine();
    level.AddGameObject(curve);

    qCEntitySettings& lantern = AddEntity(level, "SampleLantern", kLanternRouteStart);
    AddCpnt<qCTkEntityCpntLanternControllerSettings>(lantern, "Lantern", true);
    auto* shadow = AddCpnt<qCTkEntityCpntShadowControllerSettings>(lantern, "Shadow", true);
    shadow->m_fRayLength = kLanternRouteStart.m_fY + 1.0f;
    // The route's own entity, spawned after the lantern's: a path attaches the lantern that is in
    // the scene when the path activates.
    qCEntitySettings& route = AddEntity(level, "SampleLanternRouteHolder", kLanternRouteStart);
    auto* path = AddCpnt<qCTkEntityCpntLanternPathSettings>(route, "Route", true);
    path->m_oPathCurve.SetPath("level:SampleLanternRoute"_qs);
    path->m_fSpeed = kLanternSpeed;
    path->m_v3LookDirection = qCVec3(0.0f, 0.0f, 1.0f);
    path->m_bTeleport = true;
    for (const auto& [distance, pause] : {std::pair{kLanternFirstPause, kLanternFirstPauseTime},
                                          std::pair{kLanternSecondPause, 1.0e6f}})
    {
        qCTkLanternPathPausePoint point;
        point.m_fDistance = distance;
        point.m_fPause = pause;
        path->m_voPausePoints.Append(point);
    }

    // The detector places its box when its links resolve, where a pooled entity may still sit at
    // the origin: the watcher stands there and its box is in world space.
    qCEntitySettings& watcher = AddEntity(level, "SampleLanternWatcher", qCVec3(0.0f, 0.0f, 0.0f));
    const qCVec3 second = kLanternRouteStart + qCVec3(0.0f, 0.0f, kLanternSecondPause);
    auto* detector = AddCpnt<qCEntityCpntSimpleEntityDetectorSettings>(watcher, "Detector", true);
    detector->m_oBox = qCBox3(second.m_fX - 0.3f, second.m_fY - 0.3f, second.m_fZ - 0.3f, second.m_fX + 0.3f,
                              second.m_fY + 0.3f, second.m_fZ + 0.3f);
    detector->m_oTargets.Append("Player:SampleLantern"_qs);
    Pick(detector->m_oActivateOnOneEnterCpnt, "ArrivalLog");
    AddLogCpnt(watcher, "ArrivalLog", "Sample player: the lantern reached its second pause point");
}

// The pickups by the spawn, on the ground to its +z side and clear of the walk along -x: a
// coin, the level's one hard-currency piece (id 1, chapter "Village") that completes the level's
// hard currency, and a health refill; the player carries the collectible interactor that takes
// them. Each is a small sphere that logs as it is taken or shows taken, and then despawns. A quest hint marks the piece.
void AddCollectibleSamples(qCGameLevel& level)
{
    if (auto* root = level.FindGo<qCTkRootSettingsGo>("Tk Root Settings"_qs))
        root->GetLevel(0).m_iCurrencyMax = 1;
    if (auto* spawner = level.FindGo<qCEntitySpawnerGo>("SamplePlayer"_qs))
    {
        auto* collector = AddCpnt<qCTkEntityCpntInteractorSettings>(spawner->GetSettings(), "Collector", true);
        collector->m_eInteractionType = 1; // "Collectible"
        collector->m_oRadiusPicker.m_oDefault.SetFloat(0.5f);
    }
    using Context = qCTkCollectibleSceneContext;
    const struct
    {
        const char* m_pName;
        qCVec3 m_v3At;
        i32 m_eType;
        i32 m_iAmount;
        i32 m_iId;
        const char* m_pTaken;
    } items[] = {{"SampleCoin", qCVec3(1.8f, 0.5f, 1.0f), Context::Type_Money, 1, -1, "Sample player: coin taken"},
                 {"SampleHardCurrency", qCVec3(3.0f, 0.5f, 0.5f), Context::Type_HardCurrency, 1, 1,
                  "Sample player: hard currency shown taken"},
                 {"SampleHealthRefill", qCVec3(4.2f, 0.5f, 1.0f), Context::Type_Health, 1, -1,
                  "Sample player: health refill taken"}};
    for (const auto& item : items)
    {
        qCEntitySettings& entity = AddEntity(level, item.m_pName, item.m_v3At);
        auto* collectible = AddCpnt<qCTkEntityCpntCollectibleSettings>(entity, "Collectible", true);
        collectible->m_eInteractionType = 1;
        collectible->m_fRadius = 0.5f;
        collectible->m_eCollectibleType = item.m_eType;
        collectible->m_oAmountValue.m_oDefault.SetInt(item.m_iAmount);
        collectible->m_oIdValue.m_oDefault.SetInt(item.m_iId);
        // A unique item shows taken through its collected record (also after a reload), the others
        // as they are touched.
        Pick(item.m_iId >= 0 ? collectible->m_oOnCollectedCpnt : collectible->m_oOnInteractionCpnt, "Taken");
        SetMesh(*AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(entity, "Body", true), "Sphere.ogeo", 0.3f);
        // A taken pickup leaves the level: it is seen no more and pays no more.
        AddLastLogCpnt(entity, "Taken", item.m_pTaken).m_bAutoDeactivate = true;
    }
    // A quest hint at the hard-currency piece, shown in every level. Its in-world UI holds the
    // icon the HUD gives its type; the UI waits inactive (level logic would show it), so the
    // pictures of the spawn stay as they were.
    qCEntitySettings& hintEntity = AddEntity(level, "SampleQuestHint", qCVec3(3.0f, 0.5f, 0.5f));
    auto* hintUi = AddCpnt<qCEntityCpntGameUiSettings>(hintEntity, qCTkEntityCpntQuestHint::kGameUiName, false);
    hintUi->m_iLayerId = i32(0x14D1AF4Du); // "GameUi"
    hintUi->m_oLocator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
    hintUi->m_oLocator.m_oPositionValue.m_oDefault.SetVec3(qCVec3(3.0f, 1.5f, 0.5f));
    hintUi->m_oRootDesc.m_sName = qCTString<>("QUEST_HINT_UI");
    hintUi->m_oRootDesc.m_fPositionX = hintUi->m_oRootDesc.m_fPositionY = 0.5f;
    hintUi->m_oRootDesc.m_fSizeX = 0.04f;
    hintUi->m_oRootDesc.m_fSizeY = 0.04f;
    auto* hintIcon = new qC2dPictureDesc();
    hintIcon->m_sName = qCTString<>("HINT_ICON");
    hintIcon->m_fPositionX = hintIcon->m_fPositionY = 0.5f;
    hintIcon->m_fSizeX = hintIcon->m_fSizeY = 1.0f;
    hintUi->m_oRootDesc.AddChild(hintIcon);
    auto* hint = AddCpnt<qCTkEntityCpntQuestHintSettings>(hintEntity, "Hint", true);
    hint->m_eType = 5; // "Collectible"
    hint->m_fHeightOffset = 0.5f;
    // Tests whether the camera's line to it is blocked (and so draws its debug sphere).
    hint->m_bOcclusionTest = true;
}
} // namespace

// "Game\\InGame_Settings.level.ot", which play loads beside its level: the in-game settings (the
// player's entity settings by character and costume, the music of play) and the HUD's settings.
void AddInGameSettingsObjects(qCGameLevel& level)
{
    auto* inGame = new qCTkInGameSettingsGo();
    inGame->SetName("Tk InGame Settings"_qs);
    // The four playable characters share the sample body: a new game plays the second, and the
    // character select may change to any of them.
    for (u32 character = 0; character < qCTkProgressionSceneContext::kPlayableCount; ++character)
        inGame->GetCharacterPointers()[character]->SetPath("Tk Player Settings"_qs);
    // Every costume dresses the player in the costumes' visual.
    for (u32 costume = 1; costume < qCTkInGameSettingsGo::kColourCount; ++costume)
        inGame->GetColourPointers()[costume]->SetPath("Tk Player Costume Settings"_qs);
    // Play runs to the sample bank's music.
    inGame->m_oGameEvent.m_rProject.Set("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
    qStudio::ParseGuid("{6a1c0001-0000-4000-8000-000000000004}", inGame->m_oGameEvent.m_oId);
    level.AddGameObject(inGame);

    // The HUD's settings: the first colour code gold, the second red, notifications on.
    auto* hud = new qCTkHudSettingsGo();
    hud->SetName("Tk Hud Settings"_qs);
    hud->m_aHudColors[0] = hud->m_cHudColorA;
    hud->m_aHudColors[1] = hud->m_cHudColorB;
    hud->m_aUpgradeNotifications[0].m_sText = "Upgrade bought"_qs;
    // A hard-currency piece of any chapter shows the same banner.
    for (qCTkNotificationItemDesc& item : hud->m_aCollectibleNotifications)
        item.m_sText = "Hard currency found"_qs;
    // So does a level whose forest is all cared for, and the last of them.
    for (qCTkNotificationItemDesc& item : hud->m_aLevelCleanNotifications)
        item.m_sText = "Forest cared for"_qs;
    hud->m_oCleanAllNotification[0].m_sText = "Every forest cared for"_qs;
    // The quest hints' pictures by type, which the HUD's screens tool writes.
    for (u32 i = 0; i < qCTkHudSettingsGo::kQuestHintPictureCount; ++i)
    {
        const std::string file = "InGame\\Hud_Hint_" + std::to_string(i) + ".png";
        hud->m_aHudPictures[i].Set("Ui"_qs, qCTStringRef<>(file.c_str()));
    }
    level.AddGameObject(hud);
}

void AddPlayerSampleObjects(qCGameLevel& level, const char* archive, const char* levelName)
{
    auto* root = new qCTkRootSettingsGo();
    root->SetName("Tk Root Settings"_qs);
    // All 22 level items: the levels the samples lack share this level as a placeholder (not to be
    // chosen) under a placeholder zone name; the start level is this one, the travel level its own.
    for (u32 i = 0; i < qCTkRootSettingsGo::kLevelCount; ++i)
    {
        qCTkLevelSettingsItemDesc& item = root->GetLevel(i);
        item.m_oLevelRef.Set(qCTStringRef<>(archive), qCTStringRef<>(levelName));
        item.m_lsZoneName.Set("Texts"_qs, "Menus.csv"_qs, "LEVEL_ZonePlaceholder"_qs);
        // The level's loading backdrop, opaque over the scene and the HUD while it loads.
        item.m_PictureLoading = qCResourceRef("Ui"_qs, "Panel.png"_qs);
    }
    // Forest care to earn in every level the completion counts (one batch, as the combat sample's
    // zone) and in each district, so that a new game starts at 0 %: the level component leaves one
    // level out, level 8, the one without forest care, which counts as cared for from the start.
    for (u32 i = 0; i < 15; ++i)
        root->GetLevel(i).m_iCorruptionBatchMax = i == 8 ? 0 : 1;
    for (i32& steps : root->m_aVillageZoneHealSteps)
        steps = 3;
    qCTkLevelSettingsItemDesc& first = root->GetLevel(0);
    first.m_bCanBeLoaded = true;
    // The menus' backdrops: the first level's in play, the default one elsewhere.
    first.m_PictureMenus = qCResourceRef("Ui"_qs, "Panel.png"_qs);
    root->m_rDefaultLoadingPicture2 = qCResourceRef("Ui"_qs, "Panel.png"_qs);
    // The loading screens' backdrop (tinted by the screen): without one the 3D frame shows through.
    root->m_rDefaultLoadingPicture = qCResourceRef("Ui"_qs, "Panel.png"_qs);
    first.m_lsZoneName.Set("Texts"_qs, "Menus.csv"_qs, "LEVEL_ZonePlayer"_qs);
    root->m_oText2.Set("Texts"_qs, "Menus.csv"_qs, "LOADING_AutoSave"_qs);
    LinkTravelLevel(*root, archive);
    root->GetLevel(1).m_lsZoneName.Set("Texts"_qs, "Menus.csv"_qs, "LEVEL_ZoneTravel"_qs);
    // The credits: a big title, a title and two names from the menus' texts.
    static const char* const kCredits[][2] = {
        {"BigTitle", "CREDITS_BigTitle_Game"}, {"Title", "CREDITS_Title_Team"}, {"Name", "CREDITS_Name1"}, {"Name", "CREDITS_Name2"}};
    for (const auto& line : kCredits)
    {
        auto* credit = new qCGameCreditsLine();
        credit->m_sKind = qCTString<>(line[0]);
        credit->m_oText.Set("Texts"_qs, "Menus.csv"_qs, qCTStringRef<>(line[1]));
        root->m_oCredits.m_vpLines.Append(credit);
    }
    // The 19 upgrades' names, descriptions and pictures in the shop and the collection page. The
    // sample's upgrades cost nothing: the shop sample buys them with an empty purse.
    for (u32 i = 0; i < qCTkRootSettingsGo::kUpgradeCount; ++i)
    {
        qCTkUpgradeItemDesc& upgrade = root->m_aUpgrades[i];
        char id[32];
        std::snprintf(id, sizeof(id), "UPGRADE_%02u_Name", i + 1);
        upgrade.m_lsUpgradeTextA.Set("Texts"_qs, "Menus.csv"_qs, qCTStringRef<>(id));
        std::snprintf(id, sizeof(id), "UPGRADE_%02u_Desc", i + 1);
        upgrade.m_lsUpgradeTextB.Set("Texts"_qs, "Menus.csv"_qs, qCTStringRef<>(id));
        // Suction 0-3, glide 4-6, splash jump 7-8, sprint 9-12, healing 13-15, health 16-18.
        const char* picture = i < 4 ? "InGame\\Hud_Vacuum.png" : i >= 13 ? "InGame\\Hud_Heart_Full.png" : "InGame\\Hud_Gem.png";
        upgrade.m_rUpgradePictureA = qCResourceRef("Ui"_qs, qCTStringRef<>(picture));
        upgrade.m_rUpgradePictureB = upgrade.m_rUpgradePictureA;
    }
    level.AddGameObject(root);

    AddLook(level);
    AddLodProp(level, "SampleLodPropA", qCVec3(-40.0f, 0.5f, 0.0f));
    AddLodProp(level, "SampleLodPropB", qCVec3(-40.0f, 0.5f, 8.0f));

    // The sun looks down and a little sideways, as the lit sample's directional light does.
    auto* sunSpawner = new qCEntitySpawnerGo();
    sunSpawner->SetName("SampleTkSun"_qs);
    sunSpawner->SetPosition(qCVec3(-40.0f, 10.0f, 0.0f));
    sunSpawner->SetRotation(qCQuaternion(std::sin(0.5236f), 0.0f, 0.0f, std::cos(0.5236f)));
    sunSpawner->m_bMayBeOutsideSectors = true;
    AddCpnt<qCTkEntityCpntSunIdentifierSettings>(sunSpawner->GetSettings(), "Sun", true);
    level.AddGameObject(sunSpawner);

    qCEntitySettings& lamp = AddEntity(level, "SampleTkConeLamp", qCVec3(-44.0f, 4.0f, 4.0f));
    auto* spot = AddCpnt<qCEntityCpntSpotLightSettings>(lamp, "Spot", true);
    spot->m_oRange.m_oDefault.SetFloat(5.0f);
    spot->m_oConeAngle.m_oDefault.SetFloat(0.4f);
    SetMesh(*AddCpnt<qCTkEntityCpntLightConeSettings>(lamp, "Cone", true), "Capsule.ogeo", 1.0f);

    AddLodSwitchProp(level);
    // The player character and its course (MkPlayerCharacter.cpp).
    AddPlayerCharacterObjects(level);
    // Its doors and the arena beyond them (MkPlayerDoors.cpp).
    AddPlayerDoorObjects(level);
    AddShownParts(level);
    AddLantern(level);
    // A tutorial text for the first player's HUD frame from the level's start, for its time: the
    // timer's end deactivates the controller, which takes the text back off the HUD.
    qCEntitySettings& tip = AddEntity(level, "SampleTutorial", qCVec3(0.0f, 0.0f, 0.0f));
    auto* tutorial = AddCpnt<qCTkEntityCpntTutorialControllerSettings>(tip, "Tutorial", true);
    tutorial->m_lsTutorialText.Set("Texts"_qs, "Menus.csv"_qs, "TUTO_Walk"_qs);
    auto* tipTime = AddCpnt<qCEntityCpntTimerSettings>(tip, "TipTime", true);
    tipTime->m_oDuration.m_oDefault.SetFloat(kTutorialTime);
    tipTime->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(tipTime->m_oDeactivateOnEnd, "Tutorial");
    AddCollectibleSamples(level);
    AddTravelProbes(level);
}

bool WriteSampleFile(const std::string& folder, const std::string& file, const std::string& bytes);


bool WriteSampleTextTables(const std::string& root)
{
    // The game's five text tables: per sentence its id, raw text, then the French translation
    // (English is the raw text). The HUD's death screen takes the respawn prompt of the common
    // texts, the game-over hints of the level (every sentence of its table but the last) and the
    // speakers' names.
    struct SSentence
    {
        const char* m_pId;
        const char* m_pRaw;
        const char* m_pFrench;
    };
    const struct
    {
        const char* m_pFile;
        std::vector<SSentence> m_vSentences;
    } tables[] = {
        {"Common~GAM.csv", {{"Name_OK", "OK", "OK"}, {"MenuText_Respawn", "Respawn", "R\xC3\xA9" "appara\xC3\xAEtre"}}},
        {"Names~GAM.csv",
         {{"Name_Chapter1", "Village", "Village"}, {"Name_Tiklin1", "Sprout", "Pousse"}, {"Name_Tiklin4", "Bramble", "Ronce"}}},
        {"QuestUI~GAM.csv", {{"Popup_UnknownTiklin", "Unknown Tiklin", "Tiklin inconnu"}}},
        {"GameOver~GAM.csv",
         {{"Hint_VILL_SPC_1", "Sprout says: jump again.", "Pousse dit : saute encore."},
          {"Hint_VILL_1", "Follow the lantern's light.", "Suis la lumi\xC3\xA8re de la lanterne."}}},
        {"Langs~GAM.csv", {{"Lang_FR", "French", "Fran\xC3\xA7" "ais"}}}};
    const std::string folder = root + "/Texts";
    for (const auto& table : tables)
    {
        std::vector<std::string> ids, raws, french;
        for (const SSentence& sentence : table.m_vSentences)
        {
            ids.emplace_back(sentence.m_pId);
            raws.emplace_back(sentence.m_pRaw);
            french.emplace_back(sentence.m_pFrench);
        }
        const std::string base = folder + "/" + table.m_pFile;
        if (!WriteSampleFile(folder, base, LangFamilyFile(ids)) ||
            !WriteSampleFile(folder, base + ".LangRAW", LangFamilyFile(raws)) ||
            !WriteSampleFile(folder, base + ".LangFR", LangFamilyFile(french)) ||
            !WriteSampleFile(folder, base + ".LangEN", LangFamilyFile(raws)))
            return false;
    }
    return true;
}
