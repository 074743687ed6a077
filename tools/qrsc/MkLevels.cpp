// qrsc mklevels <root>: writes the sample levels into the "Levels" archive of the resource root
// through the engine's own level writer: "Game\Game_Root.level.ot" (the level the game's root
// state loads, under the menus too) with an identifier, one sub-level and one neighbour, and those
// two levels. The root level holds what the front end needs and nothing that plays: the game's root
// settings (with the level table play starts from), the menus' music and element animations.
// "Game\Game_Samples.level.ot" holds the samples, which a run without the menus (-skipmenus, or
// -withlevel= without -withmenus) loads beside the root level: an entity spawner whose entity logs
// a line when its game-call component is activated, holds a text and a texture constant, and a
// curve object; the texture ("Ui\SampleIcon.png", a 2x2 white image) is written beside. The
// samples' sub-levels follow; the player sample, which is also play's level 0, brings the lit,
// render settings, quests and combat samples as its own sub-levels, so that a new game has them too. A second sub-level,
// "Game\Sample_EntityLogic.level.ot", spawns an entity whose enhanced state machine enters an
// idle state at once and an alert state once a timer switches on the alert state's
// entry condition; each state logs a line when it is entered. The samples' level shows the 3D text
// "Tiklins" in cyan above the origin, turned towards the window's camera. The files are the same on every
// run: unique ids are made from the level paths, not drawn.
// A third sub-level, "Game\Sample_Gameplay.level.ot", shows the gameplay components: a timer-driven
// damage destroys a target entity, an "ACTIVATE_CHECKPOINT" event makes the second of two
// checkpoints current, and an entity detector sees the target; each logs one line.
// A fourth, "Game\Sample_Lit.level.ot", shows a lit scene: a ground plane and a cube prop at the
// origin (static meshes), a sun with shadows, a lamp, a sky light and an entity carrying a lamp.
// A fifth, "Game\Sample_Physics.level.ot", drops a dynamic box on a static collision box; a
// detector switched on seconds later logs a line when the box rests on the ground. A second
// box let go above the sample ramp ("Collision\SampleRamp.ocol", written by qgeom) slides down it;
// a detector at the ramp's foot logs a line when it arrives. A third box let go later lands on the top of a
// height-field hill stored with the level; a detector just above the top logs its landing.
// A sixth, "Game\Sample_Cameras.level.ot", switches and blends cameras (MkCameraLevel.cpp);
// "Game\Sample_CameraCopies.level.ot" beside it shows copies of the navigation and combat subjects
// in its second camera's view (MkCameraLevel.cpp).
// A seventh, "Game\Sample_Animation.level.ot", plays an animated mesh (MkAnimationLevel.cpp).
// An eighth, "Game\Sample_EntityAnim.level.ot", plays a clip on an entity (MkEntityAnimLevel.cpp).
// A ninth, "Game\Sample_EntityPhysics.level.ot", drops a crate on a plate (MkEntityPhysicsLevel.cpp).
// A tenth, "Game\Sample_Hero.level.ot", sends a basic hero to a dummy (MkHeroLevel.cpp).
// An eleventh, "Game\Sample_RenderSettings.level.ot", gives the main view every pass of the
// deferred chain (MkRenderSettingsLevel.cpp).
// A twelfth, "Game\Sample_Player.level.ot", holds the game's settings objects and the game pipeline's
// fog, LOD, sun and light cone (MkPlayerLevel.cpp).
// A thirteenth, "Game\Sample_Vfx.level.ot", plays a looping composite effect: a tone and a camera
// shake (MkVfxLevel.cpp). The shake moves the whole view, which other samples' pictures must not
// see: the level is not linked from the root; the program loads it with -withlevel=.
// A fourteenth, "Game\Sample_Audio.level.ot", plays sounds, music and events from objects, calls,
// an entity and an effect (MkAudioLevel.cpp). Its looping tone would sound in every other sample's
// recording: it is not linked from the root either.
// A fifteenth, "Game\Sample_EntityUi.level.ot", shows an entity's screen: a label and a gauge that
// G raises (MkEntityUiLevel.cpp); loaded with -withlevel= as well.
// A sixteenth, "Game\Sample_Particles.level.ot", plays a magenta particle fountain beside the lit
// prop (MkParticlesLevel.cpp); it would show in other samples' pictures, so it is loaded with
// -withlevel= too, as its copy without the particles' lights, "Game\Sample_ParticlesUnlit.level.ot".
// A seventeenth, "Game\Sample_Video.level.ot", plays the sample video in a window (MkVideoLevel.cpp);
// loaded with -withlevel= too.
// An eighteenth, "Game\Sample_Navigation.level.ot", walks an entity round a wall on a tiled
// navigation mesh (MkNavigationLevel.cpp).
// A nineteenth, "Game\Sample_ForwardLights.level.ot", lights a blended sphere with forward lights
// (MkForwardLightsLevel.cpp); its coloured lights would tint other samples' pictures: -withlevel= too.
// A twentieth, "Game\Sample_Flares.level.ot", shows a magenta lens flare that a sliding wall
// hides at 3 s (MkFlaresLevel.cpp); loaded with -withlevel= too.
// A twenty-first, "Game\Sample_Trails.level.ot", lets three magenta particles climb with their
// trails (MkTrailsLevel.cpp); loaded with -withlevel= too.
// A twenty-second, "Game\Sample_Beams.level.ot", draws a cyan beam down to the origin
// (MkBeamsLevel.cpp); loaded with -withlevel= too.
// A twenty-third, "Game\Sample_Combat.level.ot", has a watcher see a hero stand-in leave a wall's
// shadow (MkCombatLevel.cpp).
// A twenty-fourth, "Game\Sample_Shop.level.ot", offers two upgrades and opens the shop
// (MkShopLevel.cpp); loaded with -withlevel= too.
// A twenty-fifth, "Game\Sample_Quests.level.ot", runs a quest of two objectives and three
// platforms (MkQuestsLevel.cpp).
// A twenty-sixth, "Game\Sample_Cutscene.level.ot", plays a cinematic and a three-line quest
// cutscene (MkCutsceneLevel.cpp); loaded with -withlevel= too.
// A twenty-seventh, "Game\Sample_World.level.ot", shows a height-map terrain with scenery and rests a
// box on its hill (MkWorldLevel.cpp); loaded with -withlevel= too.
// Loaded with -withlevel= as well, each checked by its file in tests/game/demo_levels:
// "Game\Sample_Village.level.ot" places villagers and fails a quest (MkVillageLevel.cpp);
// "Game\Sample_Sequencer.level.ot" plays a track document on an entity (MkSequencerLevel.cpp);
// "Game\Sample_Mechanics.level.ot" runs the level mechanics (MkMechanicsLevel.cpp);
// "Game\Sample_CineCamera.level.ot" plays a cinematic of camera and screen blocs (MkCineCameraLevel.cpp);
// "Game\Sample_CineObjects.level.ot" moves, hides and teleports objects and loads Game_Sub from a
// cinematic (MkCineObjectsLevel.cpp);
// "Game\Sample_Spawning.level.ot" builds and breaks a wall, opens a cage and runs a Vudu sequence
// (MkSpawningLevel.cpp).
// Not linked either, "Game\Sample_Travel.level.ot" is level 1 of the player sample's root settings:
// the player sample's L changes to it (MkTravelLevel.cpp).
// The root level also carries the game's shared element animations (MkUiAnims.cpp).
// SampleTimeline.h says when each sample's event happens.
#include "entity/EntityCpntConstantValue.h"
#include "game/core/TkRootSettingsGo.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntGameCall.h"
#include "entity/EntityCpntTimer.h"
#include "entity/EntitySectorGo.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "entity/graphics/EntityCpnt3dText.h"
#include "entity/graphics/EntityCpntGraphicObjectPlacer.h"
#include "entity/graphics/EntityCpntLight.h"
#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityEventTarget.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/BasicMove.h"
#include "entity/gameplay/Checkpoint.h"
#include "entity/gameplay/Despawn.h"
#include "entity/gameplay/Detectors.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/Hittable.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameTest.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "kernel/files/File.h"
#include "game_objects/BaseLightGo.h"
#include "game_objects/Counter.h"
#include "game_objects/Detector.h"
#include "game_objects/DummyGo.h"
#include "game_objects/GoDelegate.h"
#include "game_objects/ScriptValue.h"
#include "game_objects/render/3dTextGo.h"
#include "game_objects/StateStore.h"
#include "game_objects/Timer.h"
#include "kernel/hashing/Crc.h"
#include "meta/MetaRegistry.h"
#include "physics/PhysicGameObjects.h"
#include "physics/PhysicTerrainGo.h"
#include "physics/StaticShapeList.h"
#include "physics/StaticWall.h"
#include "SampleTimeline.h"
#include "SampleUiAnims.h"
#include "world/Curve3dGo.h"
#include "world/StaticMeshGo.h"
#include "SampleEntities.h"
#include "SampleIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int MakeSampleLevels(int argc, char** argv);

void AddTimedCall(qCGameLevel& level, const char* timerName, f32 seconds, const char* target, u32 method)
{
    auto* timer = new qCTimerGo();
    timer->SetName(qCTStringRef<qChar>(timerName));
    level.AddGameObject(timer);
    timer->m_bBeginOnGameStart = true;
    timer->m_fLoopDuration = seconds;
    timer->m_uLoopsCount = 1;
    auto* call = new qCGoDelegateCall();
    call->m_oDelegate.m_uMethodId = method;
    call->m_oDelegate.m_pTarget.SetPath(qCTStringRef<qChar>(target));
    timer->m_oAllLoopsEndSignal.AddCall(call, true);
}
void AddCameraSampleObjects(qCGameLevel& level);
void AddCameraCopiesObjects(qCGameLevel& level);
bool CameraCopiesBuilt();
void AddAnimationSampleObjects(qCGameLevel& level);
void AddEntityAnimSampleObjects(qCGameLevel& level);
void AddEntityPhysicsSampleObjects(qCGameLevel& level);
void AddHeroSampleObjects(qCGameLevel& level);
void AddRenderSettingsSampleObjects(qCGameLevel& level);
void AddPlayerSampleObjects(qCGameLevel& level, const char* archive, const char* levelName);
void AddInGameSettingsObjects(qCGameLevel& level);
void AddSavedStateSample(qCGameLevel& level, const char* shortId);
void AddVfxSampleObjects(qCGameLevel& level);
void AddAudioSampleObjects(qCGameLevel& level);
void AddFrontDoorMusicObjects(qCGameLevel& level);
void AddShopSampleObjects(qCGameLevel& level);
void AddCutsceneSampleObjects(qCGameLevel& level);
void AddSequencerSampleObjects(qCGameLevel& level);
void AddCineCameraSampleObjects(qCGameLevel& level);
void AddCineObjectsSampleObjects(qCGameLevel& level);
void AddWorldSampleObjects(qCGameLevel& level);
void AddEntityUiSampleObjects(qCGameLevel& level);
void AddParticlesSampleObjects(qCGameLevel& level, bool withLights);
void AddVideoSampleObjects(qCGameLevel& level);
void AddTestsSampleObjects(qCGameLevel& level);
void AddNavigationSampleObjects(qCGameLevel& level);
bool NavigationSampleBuilt();
void AddForwardLightsSampleObjects(qCGameLevel& level);
void AddFlaresSampleObjects(qCGameLevel& level);
void AddTrailsSampleObjects(qCGameLevel& level);
void AddBeamsSampleObjects(qCGameLevel& level);
void AddCombatSampleObjects(qCGameLevel& level);
void AddQuestsSampleObjects(qCGameLevel& level);
void AddAdventureSampleObjects(qCGameLevel& level);
bool AdventureSampleBuilt();
void AddVillageSampleObjects(qCGameLevel& level);
void AddMechanicsSampleObjects(qCGameLevel& level);
void AddSpawningSampleObjects(qCGameLevel& level);
void AddTravelSampleObjects(qCGameLevel& level);
bool WriteSampleTextTables(const std::string& root);

namespace
{
constexpr const char* kArchive = "Levels";

struct SSampleLevel
{
    const char* m_pName;    // inside the archive
    const char* m_pShortId; // for game-object pointers
};

constexpr const char* kTitleText = "Tiklins";

constexpr SSampleLevel kRoot{"Game\\Game_Root.level.ot", "Root"};
// What a run without the menus shows beside the root level.
constexpr SSampleLevel kSamples{"Game\\Game_Samples.level.ot", "Samples"};
constexpr SSampleLevel kSub{"Game\\Game_Sub.level.ot", "Sub"};
constexpr SSampleLevel kNeighbour{"Game\\Game_Neighbour.level.ot", "Neighbour"};
constexpr SSampleLevel kLogic{"Game\\Sample_EntityLogic.level.ot", "Logic"};
constexpr SSampleLevel kGameplay{"Game\\Sample_Gameplay.level.ot", "Gameplay"};
constexpr SSampleLevel kLit{"Game\\Sample_Lit.level.ot", "Lit"};
constexpr SSampleLevel kPhysics{"Game\\Sample_Physics.level.ot", "Physics"};
constexpr SSampleLevel kCameras{"Game\\Sample_Cameras.level.ot", "Cameras"};
constexpr SSampleLevel kCameraCopies{"Game\\Sample_CameraCopies.level.ot", "CameraCopies"};
constexpr SSampleLevel kAnimation{"Game\\Sample_Animation.level.ot", "Animation"};
constexpr SSampleLevel kEntityAnim{"Game\\Sample_EntityAnim.level.ot", "EntityAnim"};
constexpr SSampleLevel kEntityPhysics{"Game\\Sample_EntityPhysics.level.ot", "EntityPhysics"};
constexpr SSampleLevel kHero{"Game\\Sample_Hero.level.ot", "Hero"};
constexpr SSampleLevel kRenderSettings{"Game\\Sample_RenderSettings.level.ot", "RenderSettings"};
constexpr SSampleLevel kPlayer{"Game\\Sample_Player.level.ot", "Player"};
// Play loads it beside its level (the root does when it starts without the menus).
constexpr SSampleLevel kInGameSettings{"Game\\InGame_Settings.level.ot", "InGameSettings"};
constexpr SSampleLevel kVfx{"Game\\Sample_Vfx.level.ot", "Vfx"};
constexpr SSampleLevel kAudio{"Game\\Sample_Audio.level.ot", "Audio"};
constexpr SSampleLevel kEntityUi{"Game\\Sample_EntityUi.level.ot", "EntityUi"};
constexpr SSampleLevel kParticles{"Game\\Sample_Particles.level.ot", "Particles"};
constexpr SSampleLevel kParticlesUnlit{"Game\\Sample_ParticlesUnlit.level.ot", "ParticlesUnlit"};
constexpr SSampleLevel kVideo{"Game\\Sample_Video.level.ot", "Video"};
constexpr SSampleLevel kNavigation{"Game\\Sample_Navigation.level.ot", "Navigation"};
constexpr SSampleLevel kForwardLights{"Game\\Sample_ForwardLights.level.ot", "ForwardLights"};
constexpr SSampleLevel kFlares{"Game\\Sample_Flares.level.ot", "Flares"};
constexpr SSampleLevel kTrails{"Game\\Sample_Trails.level.ot", "Trails"};
constexpr SSampleLevel kBeams{"Game\\Sample_Beams.level.ot", "Beams"};
constexpr SSampleLevel kWorld{"Game\\Sample_World.level.ot", "World"};
constexpr SSampleLevel kCombat{"Game\\Sample_Combat.level.ot", "Combat"};
constexpr SSampleLevel kShop{"Game\\Sample_Shop.level.ot", "Shop"};
constexpr SSampleLevel kQuests{"Game\\Sample_Quests.level.ot", "Quests"};
constexpr SSampleLevel kAdventure{"Game\\Sample_Adventure.level.ot", "Adventure"};
constexpr SSampleLevel kVillage{"Game\\Sample_Village.level.ot", "Village"};
constexpr SSampleLevel kCutscene{"Game\\Sample_Cutscene.level.ot", "CutDialog"};
constexpr SSampleLevel kSequencer{"Game\\Sample_Sequencer.level.ot", "Sequencer"};
constexpr SSampleLevel kMechanics{"Game\\Sample_Mechanics.level.ot", "Mechanics"};
constexpr SSampleLevel kCineCamera{"Game\\Sample_CineCamera.level.ot", "CineCamera"};
constexpr SSampleLevel kCineObjects{"Game\\Sample_CineObjects.level.ot", "CineObjects"};
constexpr SSampleLevel kSpawning{"Game\\Sample_Spawning.level.ot", "Spawning"};
constexpr SSampleLevel kTravel{"Game\\Sample_Travel.level.ot", "Travel"};
constexpr SSampleLevel kTests{"Game\\Sample_Tests.level.ot", "Tests"};

qSResourcePath PathOf(const SSampleLevel& level)
{
    return qSResourcePath(qCTStringRef<>(kArchive), qCTStringRef<>(level.m_pName));
}

void MakeIdentifier(const SSampleLevel& level, qCGameLevelIdentifier& out)
{
    out.m_oIdentifier.m_oRef = PathOf(level);
    const std::string key = std::string(kArchive) + "\\" + level.m_pName;
    qCUniqueId& id = out.m_oIdentifier.m_oId;
    id.m_u32Val1 = Crc32(key.data(), u32(key.size()));
    id.m_u32Val2 = Crc32(key.data(), u32(key.size() / 2));
    id.m_u32Val3 = Crc32(level.m_pShortId, u32(std::char_traits<char>::length(level.m_pShortId)));
    id.m_u32Val4 = 0x53414D50u; // never all zero
    out.UiSetShortId(qCTString<qChar>(level.m_pShortId));
    out.UiSetEditorFolder(qCTString<qChar>("Game"));
}

// The line the timer's call logs: the demo run looks for it.
constexpr const char* kTimerMessage = "Sample timer: one second of scene time";
constexpr const char* kInputMessage = "Sample input: space pressed";
// The line the spawned entity's game-call component logs when it is activated.
constexpr const char* kEntityMessage = "Sample entity: its game call component is active";
// The spawned entity's text constant.
constexpr const char* kEntityText = "Sample entity: a text value";
// The texture the spawned entity's texture constant names: archive, file and a 2x2 white PNG.
constexpr const char* kTextureArchive = "Ui";
constexpr const char* kTextureFile = "SampleIcon.png";
constexpr unsigned char kTexturePng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00,
    0x0E, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0x0F, 0x05, 0x0C, 0x30, 0x06, 0x00, 0x8F, 0x82, 0x0F,
    0xF1, 0x21, 0xCD, 0x18, 0x27, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// The root settings the player sample makes with its level: the root level holds them, since the
// menus read the level table before any play level is loaded.
qCTkRootSettingsGo* TakeRootSettings(qCGameLevel& level)
{
    auto* settings = level.FindGo<qCTkRootSettingsGo>("Tk Root Settings"_qs);
    if (settings)
        level.RemoveGameObject(settings);
    return settings;
}

// Under the menus too: nothing here plays or takes the player's keys.
void AddRootObjects(qCGameLevel& level, const SSampleLevel&)
{
    AddFrontDoorMusicObjects(level);
    qCGameLevel player;
    AddPlayerSampleObjects(player, kArchive, kPlayer.m_pName);
    if (qCTkRootSettingsGo* settings = TakeRootSettings(player))
        level.AddGameObject(settings);
    // The menus' and the HUD's element animations, in the level that stays for the whole run.
    AddUiElementAnims(level);
}

void AddSamplesObjects(qCGameLevel& level, const SSampleLevel& sample)
{
    AddObject<qCDummyGo>(level, "SampleDummy");
    auto* timer = AddObject<qCTimerGo>(level, "SampleTimer");
    timer->m_bBeginOnGameStart = true;
    timer->m_fLoopDuration = 1.0f;
    timer->m_uLoopsCount = 1;
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>(kTimerMessage);
    log->m_eLevel = qSLogLevel::Info;
    timer->m_oAllLoopsEndSignal.AddCall(log, true);
    // Every frame the input tester looks at Space; a fresh press is logged.
    auto* inputTimer = AddObject<qCTimerGo>(level, "SampleInputTimer");
    inputTimer->m_bBeginOnGameStart = true;
    inputTimer->m_fLoopDuration = 0.001f;
    inputTimer->m_uLoopsCount = 1000000000u;
    auto* onSpace = new qCConditionalGameCall();
    auto* tester = new qCInputTesterGameTest();
    tester->m_uKey = qCInputTesterGameTest::kSpaceKey;
    tester->m_uMode = qCInputTesterGameTest::Mode_JustStroke;
    onSpace->m_oProbe.SetTest(tester);
    auto* inputLog = new qCLogGameCall();
    inputLog->m_sMsg = qCTStringRef<qChar>(kInputMessage);
    inputLog->m_eLevel = qSLogLevel::Info;
    onSpace->m_oSignalSuccess.AddCall(inputLog, true);
    inputTimer->m_oOneLoopEndSignal.AddCall(onSpace, true);
    AddObject<qCCounterGo>(level, "SampleCounter");
    AddObject<qCIntScriptValueGO>(level, "SampleValue");
    auto* spawner = AddObject<qCEntitySpawnerGo>(level, "SampleSpawner");
    spawner->m_bMayBeOutsideSectors = true;
    auto* callCpnt = new qCEntityCpntGameCallSettings();
    callCpnt->m_bInitiallyActive = true;
    auto* entityLog = new qCLogGameCall();
    entityLog->m_sMsg = qCTStringRef<qChar>(kEntityMessage);
    entityLog->m_eLevel = qSLogLevel::Info;
    callCpnt->m_oSignal.AddCall(entityLog, true);
    spawner->GetSettings().AddCpntSettings(callCpnt);
    auto* text = new qCEntityCpntConstantValueSettings();
    text->m_oValue.SetString(qCTStringRef<qChar>(kEntityText));
    spawner->GetSettings().AddCpntSettings(text);
    auto* texture = new qCEntityCpntConstantValueSettings();
    texture->m_oValue.SetType(qCEntityValueUnion::Type_Texture);
    texture->m_oValue.GetTexturePayload()->m_oRef.Set(qCTStringRef<>(kTextureArchive), qCTStringRef<>(kTextureFile));
    spawner->GetSettings().AddCpntSettings(texture);
    // A rail for followers: a curve through three control points.
    auto* curve = AddObject<qCCurve3dGo>(level, "SampleCurve");
    curve->m_oControlLine.AddPoint(qCVec3(0.0f, 0.0f, 4.0f));
    curve->RebuildSampledLine();
    // Volumes the window's debug view shows beside the objects' boxes: a detector and an entity
    // sector, clear of the spawner at the origin.
    // The detector draws its volume while it detects something (the sample scene asks for no more
    // debug detail): a dummy stands inside it as its target.
    auto* detector = AddObject<qCDetectorGo>(level, "SampleDetector");
    detector->SetPosition(qCVec3(3.0f, 0.0f, 0.0f));
    detector->m_oTargets.Append("level:SampleDetected"_qs);
    AddObject<qCDummyGo>(level, "SampleDetected")->SetPosition(qCVec3(3.0f, 0.0f, 0.0f));
    auto* sector = AddObject<qCEntitySectorGo>(level, "SampleSector");
    sector->SetPosition(qCVec3(-4.0f, 0.0f, 0.0f));
    sector->m_oExtent = qCBox3(-1.5f, 0.0f, -1.5f, 1.5f, 1.0f, 1.5f);
    // About four units wide in the system font (56 pixels at scale 1), facing the debug view's eye
    // at (8, 6, 12).
    auto* title = AddObject<qC3dTextGo>(level, "SampleText");
    title->SetPosition(qCVec3(0.0f, 2.5f, 0.0f));
    title->SetRotation(qCQuaternion(0.0f, std::sin(0.294f), 0.0f, std::cos(0.294f)));
    title->m_fSize = 7.0f;
    title->m_fMaxWidth = 400.0f;
    title->GetTextComponent().SetText(qCTStringRef<qChar>(kTitleText));
    title->GetTextComponent().m_cColor = qCColor(0.0f, 1.0f, 1.0f, 1.0f);
    auto* store = AddObject<qCMonoStateStoreGo>(level, "SampleStore");
    for (const char* name : {"SampleTimer", "SampleCounter", "SampleValue"})
        store->AddEntryPath(qCTStringRef<qChar>((std::string(sample.m_pShortId) + ":" + name).c_str()));
}

// The entity logic sample: a machine of two states, idle (flag 0, whose row lets flag 1 in) and
// alert (flag 1), whose entry condition is the activity of a switch that a timer turns on.
void AddLogicObjects(qCGameLevel& level)
{
    auto* spawner = AddObject<qCEntitySpawnerGo>(level, "SampleLogicSpawner");
    spawner->m_bMayBeOutsideSectors = true;
    qCEntitySettings& entity = spawner->GetSettings();
    AddLogCpnt(entity, "IdleLog", "sample: logic state idle");
    AddLogCpnt(entity, "AlertLog", "sample: logic state alert");
    AddCpnt<qCEntityCpntStateSettings>(entity, "AlertSwitch");
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(entity, "AlertTimer");
    timer->m_bInitiallyActive = true;
    timer->m_oDuration.m_oDefault.SetFloat(qSampleTimeline::kLogicAlert);
    timer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(timer->m_oOnEnd, "AlertSwitch");
    auto* idle = AddCpnt<qCEntityCpntEnhancedStateSettings>(entity, "IdleState");
    Pick(*idle->m_avLists[qSEntityCpntStateLists::EnterActivations].AppendDefault(), "IdleLog");
    auto* alert = AddCpnt<qCEntityCpntEnhancedStateSettings>(entity, "AlertState");
    alert->m_iFlagIndex = 1;
    alert->m_oEntryCondition.SetSource("AlertSwitch"_qs, static_cast<i32>(qIEntityCpnt::kActiveValueId));
    alert->m_oEntryCondition.m_oDefault.SetBool(false);
    Pick(*alert->m_avLists[qSEntityCpntStateLists::EnterActivations].AppendDefault(), "AlertLog");
    auto* machine = AddCpnt<qCEntityCpntEnhancedStateMachineSettings>(entity, "LogicMachine");
    machine->m_bInitiallyActive = true;
    Pick(*machine->m_vStates.AppendDefault(), "IdleState");
    Pick(*machine->m_vStates.AppendDefault(), "AlertState");
    machine->m_oMatrix.AddFlag();
    machine->m_oMatrix.m_vFlags[0].m_uAllowedMask = 1u << 1;
}

// A spawner object outside sectors at position.
qCEntitySpawnerGo* AddSampleSpawner(qCGameLevel& level, const char* name, const qCVec3& position)
{
    auto* spawner = AddObject<qCEntitySpawnerGo>(level, name);
    spawner->m_bMayBeOutsideSectors = true;
    spawner->SetPosition(position);
    return spawner;
}

// A timer of the entity that runs once for seconds from the start and then activates onEnd.
void AddOneShotTimer(qCEntitySettings& entity, const char* name, f32 seconds, const char* onEnd)
{
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(entity, name);
    timer->m_bInitiallyActive = true;
    timer->m_oDuration.m_oDefault.SetFloat(seconds);
    timer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(timer->m_oOnEnd, onEnd);
}

// The gameplay sample: a target whose own timer hits it once with a damage above its hit points;
// on death it logs and despawns. A watcher's entity detector around the target logs when the target
// enters, a second one when a walking mover enters the same box. Two checkpoints of no level; the
// second sends itself "ACTIVATE_CHECKPOINT" soon after the start and logs when it becomes current.
void AddGameplayObjects(qCGameLevel& level)
{
    // The entity detector places its box when its links resolve, where a pooled entity still sits
    // at the origin: watcher and target stand there.
    qCEntitySettings& target = AddSampleSpawner(level, "SampleTarget", qCVec3(0.0f, 0.0f, 0.0f))->GetSettings();
    AddOneShotTimer(target, "HitTimer", qSampleTimeline::kTargetHit, "Damage");
    auto* damage = AddCpnt<qCEntityCpntBasicDamageSettings>(target, "Damage");
    damage->m_oAmountValuePicker.m_oDefault.SetFloat(50.0f);
    AddCpnt<qCEntityCpntHittableSettings>(target, "Hittable")->m_bInitiallyActive = true;
    auto* hitPoints = AddCpnt<qCEntityCpntHitPointSettings>(target, "HitPoints");
    hitPoints->m_bInitiallyActive = true;
    hitPoints->m_oMaxHitPointValuePicker.m_oDefault.SetFloat(10.0f);
    Pick(hitPoints->m_oHittableCpnt, "Hittable");
    Pick(hitPoints->m_oActivateOnDeadCpnt, "DeathLog");
    auto* deathLog = AddCpnt<qCEntityCpntGameCallSettings>(target, "DeathLog");
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>("sample: target destroyed");
    log->m_eLevel = qSLogLevel::Info;
    deathLog->m_oSignal.AddCall(log, true);
    Pick(deathLog->m_aoLinkedCpnts[0], "Despawn");
    AddCpnt<qCEntityCpntDespawnSettings>(target, "Despawn");

    qCEntitySettings& watcher = AddSampleSpawner(level, "SampleWatcher", qCVec3(0.0f, 0.0f, 0.0f))->GetSettings();
    auto* detector = AddCpnt<qCEntityCpntSimpleEntityDetectorSettings>(watcher, "Detector");
    detector->m_bInitiallyActive = true;
    detector->m_oBox = qCBox3(-2.0f, -2.0f, -2.0f, 2.0f, 2.0f, 2.0f);
    detector->m_oTargets.Append(qCTStringRef<qChar>("Gameplay:SampleTarget"));
    Pick(detector->m_oActivateOnOneEnterCpnt, "EnterLog");
    AddLogCpnt(watcher, "EnterLog", "sample: detector enter");

    // A mover walks along +Z at 2 units per second into the same box (whose side is 2 units from its
    // centre), and on.
    const f32 moverStart = -2.0f - 2.0f * qSampleTimeline::kMoverEnters;
    qCEntitySettings& mover = AddSampleSpawner(level, "SampleMover", qCVec3(0.0f, 0.0f, moverStart))->GetSettings();
    auto* move = AddCpnt<qCEntityCpntBasicMoveSettings>(mover, "Move");
    move->m_bInitiallyActive = true;
    move->m_oSpeedPicker.m_oDefault.SetFloat(2.0f);
    auto* moverDetector = AddCpnt<qCEntityCpntSimpleEntityDetectorSettings>(watcher, "MoverDetector");
    moverDetector->m_bInitiallyActive = true;
    moverDetector->m_oBox = detector->m_oBox;
    moverDetector->m_oTargets.Append(qCTStringRef<qChar>("Gameplay:SampleMover"));
    Pick(moverDetector->m_oActivateOnOneEnterCpnt, "MoverLog");
    AddLogCpnt(watcher, "MoverLog", "sample: mover entered");

    for (const char* name : {"SampleCheckpointA", "SampleCheckpointB"})
    {
        const bool second = name[16] == 'B';
        qCEntitySettings& entity =
            AddSampleSpawner(level, name, qCVec3(second ? -8.0f : -6.0f, 0.0f, 0.0f))->GetSettings();
        auto* checkpoint = AddCpnt<qCEntityCpntCheckpointSettings>(entity, "Checkpoint");
        Pick(checkpoint->m_oCurrentCpntPicker, "CurrentLog");
        AddLogCpnt(entity, "CurrentLog", second ? "sample: checkpoint B current" : "sample: checkpoint A current");
        if (!second)
            continue;
        AddOneShotTimer(entity, "EventTimer", qSampleTimeline::kCheckpointEvent, "Activate");
        auto* sender = AddCpnt<qCEntityCpntNamedEventSenderSettings>(entity, "Activate");
        sender->m_sEventName = qCTString<qChar>(qCCheckpointSceneContext::kActivateEvent);
        sender->AddTarget(new qCEntityEventTargetEntitySettings());
    }
}

void AddLitObjects(qCGameLevel& level)
{
    auto* ground = AddObject<qCStaticMeshGO>(level, "SampleGround");
    ground->GetGeometry().m_oGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    // A long ground: from the fixed game camera it fills the lower part of the picture.
    ground->GetGeometry().m_bFlagU = false;
    ground->GetGeometry().SetScale(qCVec3(3.0f, 1.0f, 3.0f));
    auto* prop = AddObject<qCStaticMeshGO>(level, "SampleProp");
    prop->GetGeometry().m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    // The sun looks down and a little sideways: a turn of 60 degrees about x.
    auto* sun = AddObject<qCDirectionnalLightGo>(level, "SampleSun");
    sun->SetPosition(qCVec3(0.0f, 10.0f, 0.0f));
    sun->SetRotation(qCQuaternion(std::sin(0.5236f), 0.0f, 0.0f, std::cos(0.5236f)));
    sun->GetDirectional().m_bCastShadows = true;
    sun->GetDirectional().m_fSize = 20.0f;
    auto* lamp = AddObject<qCOmniLightGo>(level, "SampleLamp");
    lamp->SetPosition(qCVec3(2.0f, 3.0f, 2.0f));
    lamp->GetOmni().m_fRadius = 6.0f;
    lamp->GetOmni().m_cColor = qCColor(1.0f, 0.8f, 0.6f, 1.0f);
    auto* sky = AddObject<qCAmbientLightGo>(level, "SampleSky");
    sky->GetAmbient().m_cColor = qCColor(0.2f, 0.25f, 0.3f, 1.0f);
    // An entity that carries its own lamp.
    auto* lantern = AddObject<qCEntitySpawnerGo>(level, "SampleLantern");
    lantern->m_bMayBeOutsideSectors = true;
    lantern->SetPosition(qCVec3(-2.0f, 1.0f, 0.0f));
    auto* light = new qCEntityCpntOmniLightSettings();
    light->m_oName.SetNameString(qCTString<qChar>("Lamp"));
    light->m_bInitiallyActive = true;
    light->m_oRange.m_oDefault.SetFloat(4.0f);
    light->m_oColor.m_oDefault.SetColor(qCColor(1.0f, 0.6f, 0.3f, 1.0f));
    lantern->GetSettings().AddCpntSettings(light);
    auto* body = new qCEntityCpnt3dGraphicObjectSettings();
    body->m_oName.SetNameString(qCTString<qChar>("Body"));
    body->m_bInitiallyActive = true;
    body->m_fUniformScale = 0.3f;
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, "Capsule.ogeo"_qs);
    body->m_oProfile.SetAll(entry);
    lantern->GetSettings().AddCpntSettings(body);
}

// Fifty small cubes scattered over a ground of their own, and a label above it that faces the
// camera, 40 units beside the lit sample's first ground. The ground's
// two triangles have an area of 8 each: a density of 3.125 gives exactly 25 candidates on each, and
// its white vertices accept them all.
void AddLitSceneComponents(qCGameLevel& level)
{
    const qCVec3 place(40.0f, 0.0f, 0.0f);
    auto* ground = AddObject<qCStaticMeshGO>(level, "SampleScatterGround");
    ground->GetGeometry().m_oGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    ground->SetPosition(place);
    // A lamp of their own: the sun's shadow map covers the first ground only.
    auto* lamp = AddObject<qCOmniLightGo>(level, "SampleScatterLamp");
    lamp->SetPosition(place + qCVec3(0.0f, 3.0f, -2.0f));
    lamp->GetOmni().m_fRadius = 8.0f;
    lamp->GetOmni().m_cColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    auto* scatter = AddObject<qCEntitySpawnerGo>(level, "SampleScatter");
    scatter->m_bMayBeOutsideSectors = true;
    scatter->SetPosition(place);
    auto* placer = new qCEntityCpntInstancePlacerSettings();
    placer->m_oName.SetNameString(qCTString<qChar>("Cubes"));
    placer->m_bInitiallyActive = true;
    placer->m_oSourceGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    placer->m_oInstanceGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    placer->m_fDensity = 3.125f;
    placer->m_fScale = 0.25f;
    placer->m_v3Offset = qCVec3(0.0f, 0.125f, 0.0f);
    scatter->GetSettings().AddCpntSettings(placer);

    auto* label = AddObject<qCEntitySpawnerGo>(level, "SampleLabel");
    label->m_bMayBeOutsideSectors = true;
    label->SetPosition(place + qCVec3(1.0f, 2.2f, 0.0f));
    // Turned to face -z, where the sample's views look from, until a camera turns it.
    label->SetRotation(qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));
    auto* text = new qCEntityCpnt3dTextSettings();
    text->m_oName.SetNameString(qCTString<qChar>("Label"));
    text->m_bInitiallyActive = true;
    text->m_oText.m_oDefault.SetString("Tiklins"_qs);
    text->m_oColor.m_oDefault.SetColor(qCColor(1.0f, 0.9f, 0.2f, 1.0f));
    text->m_oFont.Set("Ui"_qs, "SystemFont.fnt"_qs);
    label->GetSettings().AddCpntSettings(text);
}

qCMatrix4 PlacedAt(f32 x, f32 y, f32 z)
{
    qCMatrix4 m;
    m.SetTranslation(qCVec3(x, y, z));
    return m;
}

// The dynamic box's script method "Sc_ActivateCollision".
constexpr u32 kActivateCollisionMethod = 0x2E5C7704u;

// The physics sample: ground whose top is at y = 0, a box of half size 0.5 dropped from y = 5. Long
// after it came to rest, a timer switches on a detector that holds the box's centre within 0.02 of
// y = 0.5; it logs once when the box is there and switches itself off. The two other boxes wait
// out of the world until their timers let them go.
void AddPhysicsObjects(qCGameLevel& level)
{
    auto* ground = AddObject<qCPhysicStaticBoxGo>(level, "SampleGround");
    ground->m_v3HalfExtent = qCVec3(5.0f, 0.5f, 5.0f);
    ground->SetMatrix(PlacedAt(20.0f, -0.5f, 0.0f));
    auto* box = AddObject<qCPhysicDynamicBoxGo>(level, "SampleFallingBox");
    box->m_v3HalfExtent = qCVec3(0.5f, 0.5f, 0.5f);
    box->SetMatrix(PlacedAt(20.0f, 5.0f, 0.0f));
    // A post beside the ground that nothing touches.
    auto* post = AddObject<qCPhysicStaticExtentGo>(level, "SamplePost");
    post->m_oExtent.SetCylinder(0.5f, 1.0f);
    post->SetPosition(qCVec3(27.0f, 1.0f, 0.0f));
    auto* detector = AddObject<qCDetectorGo>(level, "SampleRestDetector");
    detector->SetPosition(qCVec3(20.0f, 0.5f, 0.0f));
    detector->m_oExtent = qCExtentUnion(qCVec3(0.5f, 0.02f, 0.5f));
    detector->m_bDetectOnStart = false;
    detector->m_bAutoDeactivate = true;
    detector->m_oTargets.Append("level:SampleFallingBox"_qs);
    auto* rested = new qCLogGameCall();
    rested->m_sMsg = qCTStringRef<qChar>("Sample physics: the box rests on the ground");
    rested->m_eLevel = qSLogLevel::Info;
    detector->m_oTargetEntersSignal.AddCall(rested, true);
    AddTimedCall(level, "SamplePhysicsTimer", qSampleTimeline::kRestCheck, "level:SampleRestDetector",
              kEnableDetectionMethod);

    auto* ramp = AddObject<qCPhysicStaticShapeListGo>(level, "SampleRamp");
    ramp->GetShapeList().m_oCollisionMesh.Set("Collision"_qs, "SampleRamp.ocol"_qs, qCCollisionMesh::GetStaticMetaClass());
    ramp->SetPosition(qCVec3(40.0f, 0.0f, 0.0f));
    auto* slider = AddObject<qCPhysicDynamicBoxGo>(level, "SampleSlidingBox");
    slider->m_v3HalfExtent = qCVec3(0.5f, 0.5f, 0.5f);
    slider->SetMatrix(PlacedAt(35.0f, 4.5f, 0.0f));
    slider->m_bActiveOnStart = false;
    AddTimedCall(level, "SampleRampDropTimer", qSampleTimeline::kRampDrop, "level:SampleSlidingBox",
              kActivateCollisionMethod);
    auto* foot = AddObject<qCDetectorGo>(level, "SampleRampFootDetector");
    foot->SetPosition(qCVec3(41.5f, 0.5f, 0.0f));
    foot->m_oExtent = qCExtentUnion(qCVec3(1.5f, 1.0f, 2.5f));
    foot->m_bAutoDeactivate = true;
    foot->m_oTargets.Append("level:SampleSlidingBox"_qs);
    auto* arrived = new qCLogGameCall();
    arrived->m_sMsg = qCTStringRef<qChar>("Sample physics: the box slid down the ramp");
    arrived->m_eLevel = qSLogLevel::Info;
    foot->m_oTargetEntersSignal.AddCall(arrived, true);

    // Height-field ground 10 by 10 round x = 60: a low hill whose flat top (3 by 3 samples) is 1
    // high. A box of half size 0.3 dropped above the top lands there; a thin detector just above
    // the top logs once when the box comes down into it.
    auto* terrain = AddObject<qCPhysicTerrainGo>(level, "SampleTerrain");
    terrain->SetPosition(qCVec3(60.0f, 0.0f, 0.0f));
    qCPhysicTerrainGoCpt& hill = terrain->GetTerrain();
    hill.SetLocalBounds(qCBox3(-5.0f, -1.0f, -5.0f, 5.0f, 2.0f, 5.0f));
    hill.m_oFilter = qCPhysicFilter(-1, 1, ~u64(0));
    qCTVector<f32> heights;
    for (i32 j = -5; j <= 5; ++j)
        for (i32 i = -5; i <= 5; ++i)
        {
            const f32 ring = f32(std::max(std::max(std::abs(i), std::abs(j)) - 1, 0)); // 0 on the top
            heights.Append(std::max(0.0f, 1.0f - 0.25f * ring));
        }
    hill.SetGrid(11, 11, heights);
    auto* dropped = AddObject<qCPhysicDynamicBoxGo>(level, "SampleTerrainBox");
    dropped->m_v3HalfExtent = qCVec3(0.3f, 0.3f, 0.3f);
    dropped->SetMatrix(PlacedAt(60.0f, 4.0f, 0.0f));
    dropped->m_bActiveOnStart = false;
    AddTimedCall(level, "SampleTerrainDropTimer", qSampleTimeline::kTerrainDrop, "level:SampleTerrainBox",
              kActivateCollisionMethod);
    auto* landing = AddObject<qCDetectorGo>(level, "SampleTerrainDetector");
    landing->SetPosition(qCVec3(60.0f, 1.3f, 0.0f));
    landing->m_oExtent = qCExtentUnion(qCVec3(0.5f, 0.1f, 0.5f));
    landing->m_bAutoDeactivate = true;
    landing->m_oTargets.Append("level:SampleTerrainBox"_qs);
    auto* landed = new qCLogGameCall();
    landed->m_sMsg = qCTStringRef<qChar>("Sample physics: the box landed on the terrain");
    landed->m_eLevel = qSLogLevel::Info;
    landing->m_oTargetEntersSignal.AddCall(landed, true);

    // A wall round the ramp's far side, of the default filter (it collides with nothing).
    auto* wall = AddObject<qCStaticWallGo>(level, "SampleWall");
    wall->m_oLine.m_v3Points.Clear();
    for (const qCVec3& p : {qCVec3(30.0f, 0.0f, -4.0f), qCVec3(30.0f, 0.0f, 4.0f), qCVec3(50.0f, 0.0f, 4.0f)})
        wall->m_oLine.m_v3Points.Append(p);
}

// No bytes when the file cannot be read: a folder in its place opens but throws on its first read,
// and writing over it then fails naming it.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    try
    {
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    catch (const std::ios_base::failure&)
    {
        return {};
    }
}

// Kept when unchanged, like the levels.
} // namespace

// Writes bytes to file (in folder, made when missing) unless the file already holds them.
bool WriteSampleFile(const std::string& folder, const std::string& file, const std::string& bytes)
{
    if (ReadAll(file) == bytes)
    {
        std::printf("%s: up to date\n", file.c_str());
        return true;
    }
    if (!CreateFolder(FromPosixPath(folder.c_str()), true) && !FolderExists(FromPosixPath(folder.c_str())))
    {
        std::fprintf(stderr, "qrsc mklevels: folder %s could not be made\n", folder.c_str());
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.flush())
    {
        std::fprintf(stderr, "qrsc mklevels: %s could not be written\n", file.c_str());
        return false;
    }
    std::printf("wrote %s\n", file.c_str());
    return true;
}

namespace
{
bool WriteSampleTexture(const std::string& root)
{
    const std::string folder = root + "/" + kTextureArchive;
    return WriteSampleFile(folder, folder + "/" + kTextureFile,
                           std::string(reinterpret_cast<const char*>(kTexturePng), sizeof(kTexturePng)));
}

bool WriteSample(const std::string& folder, const SSampleLevel& level, const qCGameLevelLinks& links,
                 void (*addObjects)(qCGameLevel&, const SSampleLevel&) = nullptr)
{
    const std::string name(level.m_pName);
    const std::string file = folder + "/" + name.substr(name.rfind('\\') + 1);
    qCGameLevel gameLevel;
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks copy(links);
    MakeIdentifier(level, identifier);
    if (addObjects)
        addObjects(gameLevel, level);
    // Play shows the scene, not the objects' debug shapes (an animated mesh's bone paths); a
    // light's show flag is its visibility.
    for (qCGameObject* object : gameLevel.GetGameObjects())
        if (object && !dynamic_cast<qCBaseLightGo*>(object))
            object->SetShowDebug(false);
    // Written beside the file first: an unchanged level keeps its file (and its cooked copy stays
    // up to date).
    const std::string fresh = file + ".new";
    if (!WriteLevelTextFile(&gameLevel, FromPosixPath(fresh.c_str()).CStr(), false, &identifier, &copy))
    {
        std::fprintf(stderr, "qrsc mklevels: %s could not be written\n", file.c_str());
        return false;
    }
    if (ReadAll(fresh) == ReadAll(file))
    {
        std::remove(fresh.c_str());
        std::printf("%s: up to date\n", file.c_str());
        return true;
    }
    if (std::rename(fresh.c_str(), file.c_str()) != 0)
    {
        std::remove(fresh.c_str());
        std::fprintf(stderr, "qrsc mklevels: %s could not be replaced\n", file.c_str());
        return false;
    }
    std::printf("wrote %s\n", file.c_str());
    return true;
}
} // namespace

// The reflection started and the levels' folder made: 0, else the exit code (usage 2, folder 1).
int PrepareLevelFolder(int argc, char** argv, const char* command, std::string& folder)
{
    if (argc < 3 || argv[2][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc %s <resource root>\n", command);
        return 2;
    }
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    folder = std::string(argv[2]) + "/" + kArchive + "/Game";
    if (!CreateFolder(FromPosixPath(folder.c_str()), true) && !FolderExists(FromPosixPath(folder.c_str())))
    {
        std::fprintf(stderr, "qrsc %s: folder %s could not be made\n", command, folder.c_str());
        return 1;
    }
    return 0;
}

int MakeSampleLevels(int argc, char** argv)
{
    std::string folder;
    if (const int failed = PrepareLevelFolder(argc, argv, "mklevels", folder))
        return failed;
    qCGameLevelLinks rootLinks;
    rootLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kSub), qCGameLevelLink::kNewLinkFlags));
    rootLinks.m_vNeighbours.Append(qCGameLevelLink(PathOf(kNeighbour), qCGameLevelLink::kNewLinkFlags));
    qCGameLevelLinks samplesLinks;
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kLogic), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kGameplay), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kLit), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kPhysics), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kCameras), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kCameraCopies), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kAnimation), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kEntityAnim), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kEntityPhysics), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kHero), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kRenderSettings), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kPlayer), qCGameLevelLink::kNewLinkFlags));
    samplesLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kNavigation), qCGameLevelLink::kNewLinkFlags));
    // Play's level 0: a new game plays the quests and combat samples with the player's course, under
    // the lit sample's ground and lights and the render settings sample's passes.
    qCGameLevelLinks playerLinks;
    playerLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kLit), qCGameLevelLink::kNewLinkFlags));
    playerLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kRenderSettings), qCGameLevelLink::kNewLinkFlags));
    playerLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kQuests), qCGameLevelLink::kNewLinkFlags));
    playerLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kCombat), qCGameLevelLink::kNewLinkFlags));
    playerLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kAdventure), qCGameLevelLink::kNewLinkFlags));
    // Play's level 1: the player lives in the player sample's level, which comes with the travel
    // level, so that a change from level 0 finds a player to place on its spawn point.
    qCGameLevelLinks travelLinks;
    travelLinks.m_vSubLevels.Append(qCGameLevelLink(PathOf(kPlayer), qCGameLevelLink::kNewLinkFlags));
    const qCGameLevelLinks none;
    const bool ok = WriteSampleTexture(argv[2]) && WriteSampleTextTables(argv[2]) && WriteSample(folder, kRoot, rootLinks, &AddRootObjects) &&
                    WriteSample(folder, kSamples, samplesLinks, &AddSamplesObjects) && WriteSample(folder, kSub, none) &&
                    WriteSample(folder, kNeighbour, none) &&
                    WriteSample(folder, kLogic, none, [](qCGameLevel& level, const SSampleLevel&) { AddLogicObjects(level); }) &&
                    WriteSample(folder, kGameplay, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddGameplayObjects(level); }) &&
                    WriteSample(folder, kLit, none, [](qCGameLevel& level, const SSampleLevel&) {
                        AddLitObjects(level);
                        AddLitSceneComponents(level);
                    }) &&
                    WriteSample(folder, kPhysics, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddPhysicsObjects(level); }) &&
                    WriteSample(folder, kCameras, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddCameraSampleObjects(level); }) &&
                    WriteSample(folder, kCameraCopies, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddCameraCopiesObjects(level); }) &&
                    CameraCopiesBuilt() &&
                    WriteSample(folder, kAnimation, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddAnimationSampleObjects(level); }) &&
                    WriteSample(folder, kEntityAnim, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddEntityAnimSampleObjects(level); }) &&
                    WriteSample(folder, kEntityPhysics, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddEntityPhysicsSampleObjects(level); }) &&
                    WriteSample(folder, kHero, none, [](qCGameLevel& level, const SSampleLevel&) { AddHeroSampleObjects(level); }) &&
                    WriteSample(folder, kRenderSettings, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddRenderSettingsSampleObjects(level); }) &&
                    WriteSample(folder, kPlayer, playerLinks, [](qCGameLevel& level, const SSampleLevel& sample) {
                        AddPlayerSampleObjects(level, kArchive, sample.m_pName);
                        delete TakeRootSettings(level);
                        AddSavedStateSample(level, sample.m_pShortId);
                    }) &&
                    WriteSample(folder, kInGameSettings, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddInGameSettingsObjects(level); }) &&
                    WriteSample(folder, kVfx, none, [](qCGameLevel& level, const SSampleLevel&) { AddVfxSampleObjects(level); }) &&
                    WriteSample(folder, kAudio, none, [](qCGameLevel& level, const SSampleLevel&) { AddAudioSampleObjects(level); }) &&
                    WriteSample(folder, kEntityUi, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddEntityUiSampleObjects(level); }) &&
                    WriteSample(folder, kParticles, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddParticlesSampleObjects(level, true); }) &&
                    WriteSample(folder, kParticlesUnlit, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddParticlesSampleObjects(level, false); }) &&
                    WriteSample(folder, kVideo, none, [](qCGameLevel& level, const SSampleLevel&) { AddVideoSampleObjects(level); }) &&
                    WriteSample(folder, kNavigation, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddNavigationSampleObjects(level); }) &&
                    NavigationSampleBuilt() &&
                    WriteSample(folder, kForwardLights, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddForwardLightsSampleObjects(level); }) &&
                    WriteSample(folder, kFlares, none, [](qCGameLevel& level, const SSampleLevel&) { AddFlaresSampleObjects(level); }) &&
                    WriteSample(folder, kTrails, none, [](qCGameLevel& level, const SSampleLevel&) { AddTrailsSampleObjects(level); }) &&
                    WriteSample(folder, kBeams, none, [](qCGameLevel& level, const SSampleLevel&) { AddBeamsSampleObjects(level); }) &&
                    WriteSample(folder, kWorld, none, [](qCGameLevel& level, const SSampleLevel&) { AddWorldSampleObjects(level); }) &&
                    WriteSample(folder, kCombat, none, [](qCGameLevel& level, const SSampleLevel&) { AddCombatSampleObjects(level); }) &&
                    WriteSample(folder, kShop, none, [](qCGameLevel& level, const SSampleLevel&) { AddShopSampleObjects(level); }) &&
                    WriteSample(folder, kQuests, none, [](qCGameLevel& level, const SSampleLevel&) { AddQuestsSampleObjects(level); }) &&
                    WriteSample(folder, kAdventure, none, [](qCGameLevel& level, const SSampleLevel&) { AddAdventureSampleObjects(level); }) &&
                    AdventureSampleBuilt() &&
                    WriteSample(folder, kVillage, none, [](qCGameLevel& level, const SSampleLevel&) { AddVillageSampleObjects(level); }) &&
                    WriteSample(folder, kCutscene, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddCutsceneSampleObjects(level); }) &&
                    WriteSample(folder, kSequencer, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddSequencerSampleObjects(level); }) &&
                    WriteSample(folder, kMechanics, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddMechanicsSampleObjects(level); }) &&
                    WriteSample(folder, kCineCamera, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddCineCameraSampleObjects(level); }) &&
                    WriteSample(folder, kCineObjects, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddCineObjectsSampleObjects(level); }) &&
                    WriteSample(folder, kSpawning, none,
                                [](qCGameLevel& level, const SSampleLevel&) { AddSpawningSampleObjects(level); }) &&
                    WriteSample(folder, kTravel, travelLinks,
                                [](qCGameLevel& level, const SSampleLevel&) { AddTravelSampleObjects(level); });
    return ok ? 0 : 1;
}

// qrsc mktests <root>: the test objects' level alone.
int MakeTestsLevel(int argc, char** argv)
{
    std::string folder;
    if (const int failed = PrepareLevelFolder(argc, argv, "mktests", folder))
        return failed;
    const qCGameLevelLinks none;
    return WriteSample(folder, kTests, none, [](qCGameLevel& level, const SSampleLevel&) { AddTestsSampleObjects(level); })
               ? 0
               : 1;
}
