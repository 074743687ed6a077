/*
 * Builds the play scene out of numbered steps and runs it: level changes, checkpoints, respawns,
 * saves and developer aids. CreateContexts notes the steps that succeeded, and DestroyContexts
 * undoes those in an order of its own. A level change starts in RequestLevel, is handed over by
 * the loading screen's callback and ends in _OnLevelSetApplied, after which UpdateRestore may put
 * a saved game back. Update drives the timers and leaves a respawn's restart and the pending save
 * to its end, when the objects are no longer being updated. Shared flags such as
 * m_bApplyingSaveData and m_bRestorePending hold saves back while a record is being applied.
 */
#include "game/core/TkGameScene.h"

#include "app/Engine.h"
#include "game/quests/TkQuestHint.h"
#include "game/quests/TkQuestSceneContext.h"

#include "app/CommandLine.h"
#include "kernel/system/Process.h"
#include "cameras/CameraSceneContext.h"
#include "game/cameras/TkCameraTps.h"
#include "entity/EntityRenderSceneContext.h"
#include "entity/EntitySceneContext.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/gameplay/Checkpoint.h"
#include "entity/gameplay/HitPoint.h"
#include "game/menus/TkRootGs.h"
#include "app/Engine.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGame.h"
#include "game/core/TkInGameSettingsGo.h"
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkLod.h"
#include "game/core/TkRenderPipeline.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/enemies/TkEnemyContexts.h"
#include "game/level_mechanics/TkEntitySector.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkShopMenuGs.h"
#include "game/menus/TkTutorialGs.h"
#include "entity/Entity.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkInteractionSceneContext.h"
#include "game/player/TkSceneSlots.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game_framework/SavesManager.h"
#include "game_framework/StateSave.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/Game.h"
#include "game_framework/GameProbe.h"
#include "game_framework/OcclusionSceneContext.h"
#include "entity/LosSceneContext.h"
#include "game_framework/navigation/Gpn.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "game_framework/physics/PhysicModule.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/files/File.h"
#include "kernel/system/DateTime.h"
#include "kernel/system/Process.h"
#include "kernel/system/Log.h"
#include "resources/Library.h"
#include "maths/Frustum.h"
#include "render/Camera.h"
#include "game_framework/AudioListener.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "serialisation/ObjectBinary.h"
#include "world/WeatherSceneContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
void FillTkGameScene(qIMetaClass* meta)
{
    meta->SetDescription("Tiklins game scene"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkGameScene, qCGameScene, MetaClassOption_NoCopy, &FillTkGameScene)

namespace
{
const char* const kLevelLoadingScreen = "Menus\\LoadingScreen.level.ot";
} // namespace

// The order is the game's: contexts that later ones rely on come first.
const char* const qCTkGameScene::kBuildStepNames[kBuildStepCount] = {
    "camera",
    "point networks",
    "physics",
    "interaction",
    "weather",
    "occlusion",
    "tile builder",
    "Detour",
    "entity",
    "aggro",
    "input",
    "quest",
    "corruption",
    "debug lines",
    "collectible",
    "LOD",
    "checkpoint",
    "global values",
    "world state",
    "cutscene",
    "progression",
    "saves",
    "dialog",
    "entity render",
    "loading screen",
    "input actions",
    "level listeners",
    "final state",
};

// Not the reverse of the build: the global values and the entity context go first, then the
// engine's own contexts, the game's in build order, and the dialog context last. The steps that
// undo nothing (debug lines, input actions, final state) close the list.
const u32 qCTkGameScene::kTeardownOrder[kBuildStepCount] = {
    17, 8, 0, 1, 2, 5, 6, 4, 3, 7, 9, 10, 11, 12, 14, 15, 16, 18, 19, 20, 21, 23, 26, 24, 22, 13, 25, 27,
};

// The case numbers are the positions in kBuildStepNames and the values listed in kTeardownOrder.
// Moving or adding a step means changing all of these together with UnmakeStep, or a teardown
// would undo the wrong thing.
bool qCTkGameScene::MakeStep(u32 step)
{
    switch (step)
    {
    case 0: return MakeCamera();
    case 1: return MakeGpn();
    case 2: return MakePhysics();
    case 3: return MakeInteraction();
    case 4: return MakeWeather();
    case 5: return MakeOcclusion();
    case 6: return MakeTileBuilder();
    case 7: return MakeDetour();
    case 8: return MakeEntity();
    case 9: return MakeAggro();
    case 10: return MakeInput();
    case 11: return MakeQuest();
    case 12: return MakeCorruption();
    case 13: return MakeDebugLines();
    case 14: return MakeCollectible();
    case 15: return MakeLod();
    case 16: return MakeCheckpoint();
    case 17: return MakeGlobalValues();
    case 18: return MakeWorldState();
    case 19: return MakeCutscene();
    case 20: return MakeProgression();
    case 21: return MakeSaves();
    case 22: return MakeDialog();
    case 23: return MakeEntityRender();
    case 24: return MakeLoadingScreen();
    case 25: return MakeInputActions();
    case 26: return MakeLevelListeners();
    case 27: return MakeFinalState();
    // An unknown number counts as a failed step, which CreateContexts logs and leaves out of the
    // made ones.
    default: return false;
    }
}

// Takes the same numbers as MakeStep. DestroyContexts does not look at the result, so an undo that
// finds nothing to remove does not stop the ones after it.
bool qCTkGameScene::UnmakeStep(u32 step)
{
    switch (step)
    {
    case 0: return UnmakeCamera();
    case 1: return UnmakeGpn();
    case 2: return UnmakePhysics();
    case 3: return UnmakeInteraction();
    case 4: return UnmakeWeather();
    case 5: return UnmakeOcclusion();
    case 6: return UnmakeTileBuilder();
    case 7: return UnmakeDetour();
    case 8: return UnmakeEntity();
    case 9: return UnmakeAggro();
    case 10: return UnmakeInput();
    case 11: return UnmakeQuest();
    case 12: return UnmakeCorruption();
    case 13: return UnmakeNothing();
    case 14: return UnmakeCollectible();
    case 15: return UnmakeLod();
    case 16: return UnmakeCheckpoint();
    case 17: return UnmakeGlobalValues();
    case 18: return UnmakeWorldState();
    case 19: return UnmakeCutscene();
    case 20: return UnmakeProgression();
    case 21: return UnmakeSaves();
    case 22: return UnmakeDialog();
    case 23: return UnmakeEntityRender();
    case 24: return UnmakeLoadingScreen();
    case 25: return UnmakeNothing();
    case 26: return UnmakeLevelListeners();
    case 27: return UnmakeNothing();
    default: return false;
    }
}

qCTkGameScene::qCTkGameScene() = default;

// The engine's scene deletes the contexts after its levels have left: objects leaving with them
// may still reach for the entity context.
qCTkGameScene::~qCTkGameScene()
{
    m_vMadeSteps.clear();
    m_pEntitySceneContext = nullptr;
    m_pCheckpointSceneContext = nullptr;
    m_pInputContext = nullptr;
    m_pGlobalValues = nullptr;
}

// The slot is filled before the context joins the scene, so the member is already valid while
// AddContext runs. A plain new does not return null, so steps that only test the result report
// success. Contexts made here are deleted by RemoveOwnContext.
template <class T>
T* qCTkGameScene::MakeContext(T*& slot)
{
    slot = new T();
    AddContext(slot);
    return slot;
}

// The instance comes from the metaclass and has to go back through it, so this pairs with
// RemoveMetaContext and not with RemoveOwnContext. When no instance comes, the slot stays null and
// nothing is added to the scene.
template <class T>
T* qCTkGameScene::MakeMetaContext(T*& slot)
{
    slot = static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
    if (slot)
        AddContext(slot);
    return slot;
}

template <class T>
bool qCTkGameScene::RemoveMetaContext(T*& slot)
{
    if (!slot)
        return false;
    // The context leaves the scene before it is deleted, so the scene is not left holding a
    // pointer to a dead object.
    RemoveContext(slot);
    T::GetStaticMetaClass()->DeleteInstance(slot);
    slot = nullptr;
    return true;
}

template <class T>
bool qCTkGameScene::RemoveOwnContext(T*& slot)
{
    // An empty slot is no error but gives false, so removing the same context twice does nothing
    // the second time.
    if (!slot)
        return false;
    RemoveContext(slot);
    delete slot;
    // Nulling the slot is what the other steps rely on: they test these members to learn whether a
    // partner is still there.
    slot = nullptr;
    return true;
}

void qCTkGameScene::CreateContexts()
{
    // A list that is not empty means the scene is built, and a second call changes nothing.
    // DestroyContexts empties it, after which the scene can be built again.
    if (!m_vMadeSteps.empty())
        return;
    m_vBuilt.clear();
    for (u32 i = 0; i < kBuildStepCount; ++i)
    {
        // A step that fails does not stop the build, so later steps must cope with its member
        // being null, as MakeWorldState does with the input context.
        if (MakeStep(i))
        {
            m_vMadeSteps.push_back(i);
            m_vBuilt.push_back(kBuildStepNames[i]);
        }
        else
            qLogError("%s: the scene step '%s' could not be made; the scene goes on without it",
                      GetSceneName().CStr(), kBuildStepNames[i]);
    }
    qLogInfo("Game: scene built, %u input actions", m_pInputContext ? m_pInputContext->GetActionCount() : 0u);
}

void qCTkGameScene::DestroyContexts()
{
    m_vTornDown.clear();
    // Each step is looked up among those made, so one that failed in the build is passed over here
    // and not undone.
    for (u32 step : kTeardownOrder)
    {
        const auto made = std::find(m_vMadeSteps.begin(), m_vMadeSteps.end(), step);
        if (made == m_vMadeSteps.end())
            continue;
        // Struck off before the undo runs, so during it the list no longer counts this step as
        // made.
        m_vMadeSteps.erase(made);
        UnmakeStep(step);
        m_vTornDown.push_back(kBuildStepNames[step]);
    }
    m_vMadeSteps.clear();
    m_vBuilt.clear();
    // The base follows once the game's own steps have taken their contexts off the scene.
    qCGameScene::DestroyContexts();
}

// Stands in for the steps that leave nothing behind to undo (13, 25 and 27), so that each step has
// an entry in UnmakeStep.
bool qCTkGameScene::UnmakeNothing()
{
    return true;
}

bool qCTkGameScene::MakeCamera()
{
    return MakeContext(m_pCameraContext) != nullptr;
}

bool qCTkGameScene::UnmakeCamera()
{
    return RemoveOwnContext(m_pCameraContext);
}

bool qCTkGameScene::MakeGpn()
{
    // One step makes two contexts, the point networks and the sight context. The result is true in
    // any case, since MakeContext has filled both members.
    MakeContext(m_pGpnContext);
    // The custom flag "Body" (0x13A7A5C6): "Hero", "Enemy", "Aspirable", "Targetable", "Sprintable".
    m_pGpnContext->AddBodyWorld();
    // What blocks sight: occluders and the line-of-sight filters of point-network queries.
    MakeContext(m_pLosContext);
    return true;
}

bool qCTkGameScene::UnmakeGpn()
{
    // The sight context goes first, the reverse of how the step made them. The result speaks for
    // the point networks alone.
    RemoveOwnContext(m_pLosContext);
    return RemoveOwnContext(m_pGpnContext);
}

bool qCTkGameScene::MakePhysics()
{
    // The physics context comes from the current module, so this step can really fail: without a
    // module, or without a context from it, the member stays null and the build goes on with the
    // error logged.
    qIPhysicModule* physics = qIPhysicModule::GetCurrent();
    m_pPhysicsContext = physics ? physics->CreateSceneContext() : nullptr;
    if (!m_pPhysicsContext)
        return false;
    AddContext(m_pPhysicsContext);
    return true;
}

bool qCTkGameScene::UnmakePhysics()
{
    return RemoveOwnContext(m_pPhysicsContext);
}

bool qCTkGameScene::MakeInteraction()
{
    return MakeContext(m_pInteractionContext) != nullptr;
}

bool qCTkGameScene::UnmakeInteraction()
{
    return RemoveOwnContext(m_pInteractionContext);
}

bool qCTkGameScene::MakeWeather()
{
    // The level's weather settings push their wind into it; grass and particles read it.
    return MakeContext(m_pWeatherContext) != nullptr;
}

bool qCTkGameScene::UnmakeWeather()
{
    return RemoveOwnContext(m_pWeatherContext);
}

bool qCTkGameScene::MakeOcclusion()
{
    // Quad occluders and occluder components link into it; the pipelines' cullers read it.
    return MakeContext(m_pOcclusionContext) != nullptr;
}

bool qCTkGameScene::UnmakeOcclusion()
{
    return RemoveOwnContext(m_pOcclusionContext);
}

bool qCTkGameScene::MakeTileBuilder()
{
    // The tile builder is a member of the scene, so there is nothing to allocate; the step only
    // tells it which scene to read. It comes before the Detour step, which hands its address on.
    m_oTileBuilder.m_pScene = this;
    return true;
}

bool qCTkGameScene::UnmakeTileBuilder()
{
    m_oTileBuilder.m_pScene = nullptr;
    return true;
}

bool qCTkGameScene::MakeDetour()
{
    // The context receives the address of a scene member and does not own it. In the teardown the
    // builder has already let go of its scene (step 6) when this context is removed (step 7).
    MakeContext(m_pDetourContext)->SetTileTriangleBuilder(&m_oTileBuilder);
    return true;
}

bool qCTkGameScene::UnmakeDetour()
{
    return RemoveOwnContext(m_pDetourContext);
}

bool qCTkGameScene::MakeEntity()
{
    MakeContext(m_pEntitySceneContext);
    // This subscription is how named events reach the scene: _OnNamedEvent passes the name to
    // OnLevelEvent, which holds the reactions.
    m_pEntitySceneContext->GetNamedEventListeners().ConnectMember<&qCTkGameScene::_OnNamedEvent>(this);
    return true;
}

bool qCTkGameScene::UnmakeEntity()
{
    // Unsubscribed while the context still exists, since the listener list lives in it.
    if (m_pEntitySceneContext)
        m_pEntitySceneContext->GetNamedEventListeners().RemoveMember<&qCTkGameScene::_OnNamedEvent>(this);
    return RemoveOwnContext(m_pEntitySceneContext);
}

bool qCTkGameScene::MakeAggro()
{
    return MakeContext(m_pAggroContext) != nullptr;
}

bool qCTkGameScene::UnmakeAggro()
{
    return RemoveOwnContext(m_pAggroContext);
}

bool qCTkGameScene::MakeInput()
{
    // Made by hand and not with MakeContext, so that the pad port is set before the context joins
    // the scene.
    m_pInputContext = new qCTkInputSceneContext();
    m_pInputContext->SetPadPort(&GetTkPadManagerPort());
    AddContext(m_pInputContext);
    return true;
}

bool qCTkGameScene::UnmakeInput()
{
    return RemoveOwnContext(m_pInputContext);
}

bool qCTkGameScene::MakeQuest()
{
    return MakeContext(m_pQuestContext) != nullptr;
}

bool qCTkGameScene::UnmakeQuest()
{
    return RemoveOwnContext(m_pQuestContext);
}

bool qCTkGameScene::MakeCorruption()
{
    return MakeContext(m_pCorruptionContext) != nullptr;
}

bool qCTkGameScene::UnmakeCorruption()
{
    return RemoveOwnContext(m_pCorruptionContext);
}

bool qCTkGameScene::MakeDebugLines()
{
    // The debug lines show with the engine's debug flag; each keeps its own row on the screen. They
    // get their rows also while the flag is off: the program sets it from its internal settings
    // after the root scene is made, and lines left at 0,0 would print over one another there.
    static constexpr i32 kRows[kDebugLineCount] = {180, 200, 220, 160, 340, 240, 280, 300};
    // The rows follow the line's index, not the order on the screen: index 3, the difficulty,
    // stands highest at 160, and index 4, the cutscene text, lowest at 340. The statistics window
    // comes below them at 360.
    for (u32 i = 0; i < kDebugLineCount; ++i)
    {
        qC2dWatermark& line = m_aoDebugWatermarks[i];
        line.m_aBox[0] = line.m_aBox[2] = 10;
        line.m_aBox[1] = line.m_aBox[3] = kRows[i];
        line.m_eAlignX = qC2dWatermark::kAnchorNear;
        line.m_eAlignY = qC2dWatermark::kAnchorNear;
        line.m_bDirty = true;
    }
    m_oStatisticsWindow.m_aBox[0] = m_oStatisticsWindow.m_aBox[2] = 10;
    m_oStatisticsWindow.m_aBox[1] = m_oStatisticsWindow.m_aBox[3] = 360;
    m_oStatisticsWindow.m_eAlignX = qC2dWatermark::kAnchorNear;
    m_oStatisticsWindow.m_eAlignY = qC2dWatermark::kAnchorNear;
    m_oStatisticsWindow.m_bDirty = true;
    return true;
}

bool qCTkGameScene::MakeCollectible()
{
    return MakeContext(m_pCollectibleContext) != nullptr;
}

bool qCTkGameScene::UnmakeCollectible()
{
    return RemoveOwnContext(m_pCollectibleContext);
}

bool qCTkGameScene::MakeLod()
{
    return MakeContext(m_pLodContext) != nullptr;
}

bool qCTkGameScene::UnmakeLod()
{
    return RemoveOwnContext(m_pLodContext);
}

bool qCTkGameScene::MakeCheckpoint()
{
    using C = qCCheckpointSceneContext;
    MakeContext(m_pCheckpointSceneContext);
    m_pCheckpointSceneContext->GetCurrentChangedListeners().ConnectMember<&qCTkGameScene::_OnCheckpointChanged>(this);
    // The checkpoint context learns about levels through these delegates: how many there are,
    // their names and keys, and whom to ask for a level change. They call into this scene, so
    // UnmakeCheckpoint empties them.
    m_pCheckpointSceneContext->m_oLevelCountSource = C::LevelCountSource::FromMember<&qCTkGameScene::_GetLevelCount>(this);
    m_pCheckpointSceneContext->m_oLevelNameSource = C::LevelNameSource::FromMember<&qCTkGameScene::_GetLevelName>(this);
    m_pCheckpointSceneContext->m_oLevelKeySource = C::LevelKeySource::FromMember<&qCTkGameScene::_GetLevelKey>(this);
    m_pCheckpointSceneContext->m_oLevelRequest = C::LevelRequest::FromMember<&qCTkGameScene::_OnLevelReached>(this);
    // Read at once so that the stored name is the context's own text for having no checkpoint, and
    // not an empty string.
    m_pCheckpointSceneContext->GetCurrentCheckpointName(m_sCheckpointName);
    return true;
}

bool qCTkGameScene::UnmakeCheckpoint()
{
    if (m_pCheckpointSceneContext)
    {
        m_pCheckpointSceneContext->GetCurrentChangedListeners().RemoveMember<&qCTkGameScene::_OnCheckpointChanged>(this);
        m_pCheckpointSceneContext->m_oLevelCountSource = {};
        m_pCheckpointSceneContext->m_oLevelNameSource = {};
        m_pCheckpointSceneContext->m_oLevelKeySource = {};
        m_pCheckpointSceneContext->m_oLevelRequest = {};
        // The pointers are compared first. The followed checkpoint is touched only while the
        // context still names it as current, since otherwise it may have gone with its level.
        if (m_pFollowedCheckpoint && m_pFollowedCheckpoint == m_pCheckpointSceneContext->GetCurrentCheckpoint())
            m_pFollowedCheckpoint->m_vReactivatedListeners.RemoveMember<&qCTkGameScene::_OnCheckpointReactivated>(this);
        m_pCheckpointSceneContext->TakePlayerEntity(nullptr);
    }
    // Dropped outside the test above, so no checkpoint is followed any more even when the context
    // was already missing.
    m_pFollowedCheckpoint = nullptr;
    return RemoveOwnContext(m_pCheckpointSceneContext);
}

void qCTkGameScene::_GetLevelName(qCTString<qChar>& out, u32 level)
{
    out = qCTString<qChar>(qSTkLevel::GetLabel(level));
}

void qCTkGameScene::_GetLevelKey(qSLevelKey& out, u32 level)
{
    // The names of the level's stream in the root settings; empty without them.
    out = qSLevelKey();
    // The level is checked against kNoLevel before the settings are asked for it, so the value for
    // no level gives the empty key.
    if (!m_pRootSettings || level >= kNoLevel)
        return;
    const qCResourceRef& stream = m_pRootSettings->GetLevel(level).m_oLevelRef;
    out.m_sFirst = stream.GetFolder();
    out.m_sSecond = stream.GetName();
}

// Declares each value with a first value, which also shows the kind its writers pass later: health
// goes in as an integer, the checkpoint cooldown as a float. The three difficulty flags start from
// the present difficulty, and PublishDifficulty keeps them up to date.
bool qCTkGameScene::MakeGlobalValues()
{
    MakeContext(m_pGlobalValues);
    struct SValue
    {
        i32 m_iId;
        const char* m_pName;
        const char* m_pIcon;
        qCEntityValueUnion m_oValue;
    };
    const char* const game = "Editor\\Icon\\icon_Tk_game.png";
    const SValue values[] = {
        {ValueEnemiesInAggro, "Ennemy count in aggro", "Editor\\Icon\\punch-blast.png", qCEntityValueUnion(i32(0))},
        {ValueNegativeCameraAt, "Negative Camera At", "Editor\\Icon\\camera-go.png",
         qCEntityValueUnion(qCVec3(0.0f, 0.0f, 10.0f))},
        {ValueCameraPosition, "Camera Position", "Editor\\Icon\\camera-go.png", qCEntityValueUnion(qCVec3())},
        {ValuePlayerPosition, "Player Position", "Editor\\Icon\\16-gameobject.png", qCEntityValueUnion(qCVec3())},
        {0x14FBE529, "Vacuum Inventory Count", game, qCEntityValueUnion(i32(0))},
        {ValueIsEdition, "Is Edition", "Editor\\Icon\\16-edit.png", qCEntityValueUnion(false)},
        {0x1508E9C4, "Is Hud Visible", game, qCEntityValueUnion(false)},
        {ValueIsEasy, "Is Easy", game, qCEntityValueUnion(m_uDifficulty == 0)},
        {ValueIsMedium, "Is Medium", game, qCEntityValueUnion(m_uDifficulty == 1)},
        {ValueIsHard, "Is Hard", game, qCEntityValueUnion(m_uDifficulty == 2)},
        {ValueCurrentHealth, "Current HealthPoint", game, qCEntityValueUnion(i32(0))},
        {ValueMissingHealth, "Missing HealthPoint", game, qCEntityValueUnion(i32(0))},
        {0x152217A9, "Shop Buy Succeed", game, qCEntityValueUnion(false)},
        {0x1522179F, "Shop Buy Failed", game, qCEntityValueUnion(false)},
        {0x15590CEE, "Tiklinizer Reload", "Editor\\Icon\\state16.png", qCEntityValueUnion(false)},
        {ValueCheckpointCooldown, "Checkpoint cooldown", "Editor\\Icon\\beacon-16.png", qCEntityValueUnion(0.0f)},
        {0x15B5B2EF, "Cutscene Playing Count", "Editor\\Icon\\cine-go.png", qCEntityValueUnion(i32(0))},
    };
    // The id is what SetGlobalValue addresses later; the name and the icon are only handed over
    // with the declaration.
    for (const SValue& value : values)
        m_pGlobalValues->DeclareValue(value.m_iId, value.m_oValue, qCTStringRef<qChar>(value.m_pName),
                                      qCTStringRef<qChar>(value.m_pIcon));
    return true;
}

bool qCTkGameScene::UnmakeGlobalValues()
{
    return RemoveOwnContext(m_pGlobalValues);
}

bool qCTkGameScene::MakeWorldState()
{
    // The step succeeds even if the metaclass gives no instance, so users of m_pWorldState test it
    // for null.
    MakeMetaContext(m_pWorldState);
    // The input context was made earlier and is linked here. The cutscene and dialog contexts come
    // later in the build and take the world state in their own steps.
    if (m_pInputContext)
        m_pInputContext->SetWorldState(m_pWorldState);
    return true;
}

bool qCTkGameScene::UnmakeWorldState()
{
    // Whoever was given the world state lets go of it before it is deleted. In DestroyContexts'
    // order the input context (10) has already gone by now, while cutscene (19) and dialog (22)
    // still stand; the null tests cover both cases.
    if (m_pInputContext)
    {
        m_pInputContext->StopInputs();
        m_pInputContext->SetWorldState(nullptr);
    }
    if (m_pCutsceneContext)
        m_pCutsceneContext->SetWorldState(nullptr);
    if (m_pDialogContext)
        m_pDialogContext->SetWorldState(nullptr);
    if (m_pWorldState)
        m_pWorldState->SetCutsceneContext(nullptr);
    return RemoveMetaContext(m_pWorldState);
}

bool qCTkGameScene::MakeCutscene()
{
    // The link runs both ways, since each of the two contexts holds a pointer to the other.
    // Whichever is removed first has to clear the other's pointer.
    MakeContext(m_pCutsceneContext)->SetWorldState(m_pWorldState);
    if (m_pWorldState)
        m_pWorldState->SetCutsceneContext(m_pCutsceneContext);
    return true;
}

bool qCTkGameScene::UnmakeCutscene()
{
    // In DestroyContexts' order the world state has gone before this step and the member is null;
    // the call matters when the cutscene context is removed while the world state still stands.
    if (m_pWorldState)
        m_pWorldState->SetCutsceneContext(nullptr);
    return RemoveOwnContext(m_pCutsceneContext);
}

bool qCTkGameScene::MakeProgression()
{
    return MakeMetaContext(m_pProgressionContext) != nullptr;
}

bool qCTkGameScene::UnmakeProgression()
{
    // The play time pointer was obtained from the progression context, so it is dropped before
    // that context is deleted.
    m_pPlayTime = nullptr;
    return RemoveMetaContext(m_pProgressionContext);
}

bool qCTkGameScene::MakeSaves()
{
    MakeContext(m_pSavesContext);
    m_pSavesContext->SetLoaded(true);
    m_pSavesContext->SetCurrentSlot(0);
    m_pSavesContext->m_oOnRequestFinished.ConnectMember<&qCTkGameScene::OnSavesOperationDone>(this);
    // The settings profile is held by the saves context, and the input context gets its address
    // below. That is why UnmakeSaves takes it back from the input context first.
    qCTkSettingsProfile& profile = m_pSavesContext->GetSettingsProfile();
    profile.m_pScene = this;
    // A game of another class gives null here. StartGame sets both pointers again before it asks
    // for the settings.
    profile.m_pGame = dynamic_cast<qCTkGame*>(GetGame());
    if (m_pInputContext)
        m_pInputContext->SetSettingsProfile(&profile);
    return true;
}

bool qCTkGameScene::UnmakeSaves()
{
    if (m_pInputContext)
        m_pInputContext->SetSettingsProfile(nullptr);
    // The finish listener is removed while the saves context is alive, since the list is part of
    // it.
    if (m_pSavesContext)
        m_pSavesContext->m_oOnRequestFinished.RemoveMember<&qCTkGameScene::OnSavesOperationDone>(this);
    return RemoveOwnContext(m_pSavesContext);
}

bool qCTkGameScene::MakeDialog()
{
    MakeContext(m_pDialogContext)->SetWorldState(m_pWorldState);
    return true;
}

bool qCTkGameScene::UnmakeDialog()
{
    return RemoveOwnContext(m_pDialogContext);
}

bool qCTkGameScene::MakeEntityRender()
{
    auto* context = new qCEntityRenderSceneContext();
    m_pEntityRenderContext = context;
    AddContext(context);
    return true;
}

bool qCTkGameScene::UnmakeEntityRender()
{
    return RemoveOwnContext(m_pEntityRenderContext);
}

bool qCTkGameScene::MakeLoadingScreen()
{
    // The bare loading screen steers the level change through its three callbacks: the first
    // passes the wanted level to the scene, the second marks it as handed over, the third reports
    // the end.
    m_oLoadingScreen.Setup(qCTStringRef<qChar>(kLevelLoadingScreen),
                           qCTkSceneLoadingScreen::Callback::FromMember<&qCTkGameScene::_OnLoadingTakeOver>(this),
                           qCTkSceneLoadingScreen::Callback::FromMember<&qCTkGameScene::_OnLoadingHandOver>(this),
                           qCTkSceneLoadingScreen::Callback::FromMember<&qCTkGameScene::_OnLoadingDone>(this));
    return true;
}

bool qCTkGameScene::UnmakeLoadingScreen()
{
    m_oLoadingScreen.Uninit();
    return true;
}

// Once this screen has a window, level changes use it in place of the bare one; RequestLevel,
// StartLevelFromMenu and RestartForRespawn all decide by GetWindow. The options and callbacks are
// filled in before Setup is called.
void qCTkGameScene::SetUpLevelLoadingScreen(qCUIWindow* parent)
{
    m_oLevelLoading.m_pName = "level";
    m_oLevelLoading.m_bPreLoadStep = true;
    m_oLevelLoading.m_bShowProgress = true;
    m_oLevelLoading.m_bFadeOutAfterFinish = true;
    m_oLevelLoading.m_fGaugeSpan = kLevelGaugeSpan;
    m_oLevelLoading.m_oPreLoadCallback =
        qCTkLoadingScreen::PreLoadCallback::FromMember<&qCTkGameScene::_OnLevelLoadingPreLoad>(this);
    m_oLevelLoading.m_dLoad =
        qCTDelegate<void(const qSLoadingScreenArgs&)>::FromMember<&qCTkGameScene::_OnLevelLoadingShown>(this);
    m_oLevelLoading.Setup(this, parent);
    // The game's screen takes the level changes over from the bare one.
    if (m_oLevelLoading.GetWindow() && m_oLoadingScreen.IsShown())
        m_oLoadingScreen.Finish();
}

void qCTkGameScene::UnloadLevelLoadingScreen()
{
    m_oLevelLoading.Unload();
}

bool qCTkGameScene::MakeInputActions()
{
    // Without the input context there is nothing to bind, and the step counts as failed. StartGame
    // binds the actions again each time the scene starts.
    if (!m_pInputContext)
        return false;
    m_pInputContext->Rebind();
    return true;
}

bool qCTkGameScene::MakeLevelListeners()
{
    // The two listeners frame a level change: the first runs when a level set is asked for, the
    // second once it is applied. What _OnLevelsUnloading marks as loading is cleared by
    // _OnLevelSetApplied.
    GetMasterLevelRequestedListeners().ConnectMember<&qCTkGameScene::_OnLevelsUnloading>(this);
    GetMasterLevelChangedListeners().ConnectMember<&qCTkGameScene::_OnLevelSetApplied>(this);
    return true;
}

bool qCTkGameScene::UnmakeLevelListeners()
{
    GetMasterLevelRequestedListeners().RemoveMember<&qCTkGameScene::_OnLevelsUnloading>(this);
    GetMasterLevelChangedListeners().RemoveMember<&qCTkGameScene::_OnLevelSetApplied>(this);
    return true;
}

bool qCTkGameScene::MakeFinalState()
{
    m_oRespawnTimes.ReadSwitch(qSApplicationArgs::GetInstance());
    // No checkpoint yet: the checkpoint context's name for none.
    if (m_pCheckpointSceneContext)
        m_pCheckpointSceneContext->GetCurrentCheckpointName(m_sCheckpointName);
    else
        m_sCheckpointName.Clear();
    m_sSoftCheckpointName.Clear();
    for (bool& flag : m_abIndexedFlags)
        flag = false;
    return true;
}

void qCTkGameScene::SetGlobalValue(i32 id, const qCEntityValueUnion& value)
{
    // The global values are the first thing the teardown removes, while other code may still
    // publish. Without the context the value is dropped without a message.
    if (m_pGlobalValues)
        m_pGlobalValues->SetValue(id, value);
}

// The hash alone decides which record is meant; the key is stored only when a record is first
// added. The records sit behind unique_ptr, so a pointer returned here stays valid when the vector
// grows.
qSTkTutorialRecord* qCTkGameScene::FindOrAddTutorialRecord(u32 hash, const qCTString<>& key)
{
    for (const auto& record : m_vTutorialRecords)
        if (record->m_uHash == hash)
            return record.get();
    m_vTutorialRecords.push_back(std::make_unique<qSTkTutorialRecord>(qSTkTutorialRecord{hash, key, false}));
    return m_vTutorialRecords.back().get();
}

void qCTkGameScene::ClearTutorialsSeen()
{
    // Only the marks are cleared. The records stay, and so do the pointers that
    // FindOrAddTutorialRecord gave out.
    for (const auto& record : m_vTutorialRecords)
        record->m_bSeen = false;
}

// The HUD starts before the base scene does, while settings, inputs and message box follow it.
// RestartForRespawn comes through here as well, so what is set below also happens on each respawn
// in play.
void qCTkGameScene::StartGame()
{
    ClearTutorialsSeen();
    SetGlobalValue(ValueIsEdition, qCEntityValueUnion(false));
    m_oHud.Start(GetGame(), this);
    // Behind the game's front door the play state shows the HUD; a scene without it (no state
    // machine, or the root level loaded at once) shows it at once, but over a sample, which shows
    // its own subject alone.
    const qCTkRootGs* root = qCTkRootGs::GetInstance();
    m_oHud.SetVisible(!(root && (root->IsFrontDoor() || root->ShowsSample())), true);
    qCGameScene::StartGame();
    // The player's settings, all in effect (behind the front door once the player data is read);
    // without a profile the defaults stay, but the window mode is the one the game opened in, so
    // the menu shows it and a saved profile keeps it.
    if (const qIGame* game = GetGame(); game && m_pSavesContext)
    {
        qCTkSettingsProfile& profile = m_pSavesContext->GetSettingsProfile();
        profile.m_pScene = this;
        profile.m_pGame = dynamic_cast<qCTkGame*>(GetGame());
        // Only while no settings have been read: after that the profile holds the player's own
        // choice, which the mode of the window must not replace.
        if (!m_bSettingsRead && qIEngine::HasInstance())
            profile.m_bWindowed = !qIEngine::GetInstance()->m_bFullScreen;
        // Behind the front door the read's options, sounds and keys are applied as it comes back,
        // the rest once the player data is read.
        m_bSettingsStartRead = !(root && root->IsFrontDoor());
        m_pSavesContext->QueueSettingsLoad();
    }
    if (m_pInputContext)
    {
        // The actions are bound before the inputs start, so the first input frame already works
        // with the current keys.
        m_pInputContext->Rebind();
        m_pInputContext->StartInputs();
    }
    m_oMessageBox.Init(this, dynamic_cast<qCTkGame*>(GetGame()), HasDeveloperFeatures());
    if (HasDeveloperFeatures())
        for (qC2dWatermark& line : m_aoDebugWatermarks)
            line.m_bShown = true;
    m_bHasCameraDirection = false;
    // Null without the progression context, in which case Update counts no play time.
    m_pPlayTime = m_pProgressionContext ? m_pProgressionContext->GetPlayTimeCounter() : nullptr;
    // -1 stands for no death timer running. StartDeathTimer gives it a positive value, and Respawn
    // puts it back.
    m_fRespawnCountdown = -1.0f;
    m_bFirstStart = true;
}

void qCTkGameScene::StopGame()
{
    ClearTutorialsSeen();
    SetGlobalValue(ValueIsEdition, qCEntityValueUnion(true));
    // The difficulty's line (4) stays.
    if (HasDeveloperFeatures())
        for (u32 i = 0; i < kDebugLineCount; ++i)
            if (i != 3)
                m_aoDebugWatermarks[i].m_bShown = false;
    m_oStatisticsWindow.m_bShown = false;
    if (m_pInputContext)
        m_pInputContext->StopInputs();
    if (m_oMessageBox.IsLoaded())
        m_oMessageBox.Reset();
    m_pPlayTime = nullptr;
    // The level being left is remembered and the current one becomes none. RestartForRespawn,
    // which calls this in the middle of play, saves both numbers first and puts them back
    // afterwards.
    m_uPreviousLevel = m_uCurrentLevel;
    m_uCurrentLevel = kNoLevel;
    m_vPendingStreams.Clear();
    m_vPreviousPendingStreams.Clear();
    // Play ends: a respawn under way goes with it (the restart of a respawn stops the scene too).
    m_sRespawnCheckpoint.Clear();
    // A respawn stops and starts the scene itself. Without this test its own StopGame would wipe
    // the respawn's state and let the new player's start position replace the respawn point.
    if (!s_bRespawning)
    {
        m_bRespawnRestartPending = m_bRespawnAwaitingPlayer = m_bRespawnRestarted = false;
        m_bKeepRespawnPoint = false;
        m_sRespawnNote.clear();
        m_bLevelApplied = false;
    }
    // The HUD is stopped after the base scene, so it is still running while the scene's objects
    // stop.
    qCGameScene::StopGame();
    m_oHud.Stop();
}

namespace
{
// "-fasttravel=<seconds>", a developer's switch: once the game scene has run that many seconds of
// scene time, the player fast travels to the first quest hint shown, once a run.
void FastTravelBySwitch(qCTkGameScene& scene)
{
    // Static, so the switch works once per run of the program, however many scenes are started.
    static bool s_bDone = false;
    if (s_bDone)
        return;
    const char* value = FindArgumentValue(qSApplicationArgs::GetInstance(), "-fasttravel=");
    // Without the switch the matter is settled at the first call, and the command line is not
    // searched again on later frames.
    if (!value)
    {
        s_bDone = true;
        return;
    }
    char* end = nullptr;
    const f64 seconds = std::strtod(value, &end);
    // Refuses text that does not begin with a number, as well as negative, infinite and NaN
    // values. Text after the number is not looked at, so "12.5s" is read as 12.5.
    if (end == value || !std::isfinite(seconds) || seconds < 0.0)
    {
        qLogWarn("Game: \"-fasttravel=%s\" names no time in seconds; no fast travel", value);
        s_bDone = true;
        return;
    }
    // Too early returns without setting the mark, so the question is asked again in the next
    // frame.
    if (f64(scene.GetSceneTime().m_fTotal) < seconds)
        return;
    // Set before the attempt: if no hint is visible then, there is no second try.
    s_bDone = true;
    if (!scene.FastTravelToHint())
        qLogWarn("Game: no quest hint to fast travel to at %.2f s", seconds);
}
} // namespace

void qCTkGameScene::Update(const qSTime& time)
{
    // Respawn reads this flag. A respawn asked for while the scene's objects are updating is put
    // off until UpdateRespawn below.
    m_bInUpdate = true;
    qCGameScene::Update(time);
    const f32 dt = time.m_fElapsed;
    if (m_pInputContext)
        m_pInputContext->UpdateVibrations();
    if (m_fRespawnCountdown > -1.0f)
    {
        // The countdown runs on a little past zero and then holds. From 5.0 in frames of 0.02 s it
        // comes to rest at about -0.5, still above the -1 that means off, so the death screen
        // keeps being updated until Respawn.
        if (m_fRespawnCountdown > -0.5f)
            m_fRespawnCountdown -= dt;
        // While the death timer runs, the HUD closes its iris and then waits for the respawn.
        if (m_oHud.IsInitialised() && m_pPlayer)
            m_oHud.DeathScreenUpdate(m_fRespawnCountdown, true, m_pWorldState && m_pWorldState->GetFlag(0));
    }
    // May end slightly below zero, which is why _OnCheckpointChanged asks for a value of at most
    // zero and not for zero itself.
    if (m_fCheckpointCooldown > 0.0f)
        m_fCheckpointCooldown -= dt;
    SetGlobalValue(ValueCheckpointCooldown, qCEntityValueUnion(m_fCheckpointCooldown));
    UpdateRespawnFade(dt);
    if (m_oHud.IsInitialised())
        m_oHud.Update(dt);
    m_oLoadingScreen.Update(dt);
    // An active screen gets its full update; otherwise only the fade that follows its end is moved
    // on.
    if (m_oLevelLoading.IsActive())
        m_oLevelLoading.Update(dt);
    else
        m_oLevelLoading.UpdateFadeOut(dt);
    if (m_oMessageBox.IsLoaded() && HasDeveloperFeatures())
        m_oMessageBox.UpdateCheatFeedback(dt, m_pInputContext);
    if (m_oStatisticsWindow.m_bShown)
        m_fStatisticsWindowTime += dt;
    PlaceAudioListenerAtCamera();
    if (HasDeveloperFeatures())
    {
        FillDebugLines();
        HandleDeveloperShortcuts();
    }
    FastTravelBySwitch(*this);
    RebuildFrustum();
    PushWindToPipeline();
    // The play time counts every frame of the update, the paused ones too.
    if (m_pPlayTime)
        *m_pPlayTime += dt;
    UpdateRestore(dt);
    // The level's clock runs only after its level set was applied, and _OnLevelSetApplied starts
    // it at zero. A respawn that the timed list sets off here still falls inside the update, so it
    // is carried out by UpdateRespawn.
    if (m_bLevelApplied)
    {
        m_fLevelTime += f64(dt);
        m_oRespawnTimes.Update(m_fLevelTime, GetSceneName().CStr());
    }
    // From here on the objects are no longer being updated, so the scene may be stopped and
    // restarted. The save comes last and so records the state after a respawn of this frame.
    m_bInUpdate = false;
    UpdateRespawn(dt);
    if (m_bSaveRequested)
        PerformPendingSave();
}

void qCTkGameScene::PlaceAudioListenerAtCamera()
{
    // The game hears from the camera object that frames the scene: at its node, facing along the
    // node's Z axis (where a camera object looks), up its Y axis, standing still.
    const qICameraInterfaceGo* camera = m_pCameraContext ? m_pCameraContext->GetActiveCamera() : nullptr;
    // Without an active camera the listener stays where the last frame put it.
    if (!camera)
        return;
    qCVec3 right, up, forward;
    camera->GetWorldRotation().GetAxes(right, up, forward);
    PlaceAudioListener(camera->GetWorldPosition(), forward, up, qCVec3(0.0f, 0.0f, 0.0f));
}

void qCTkGameScene::PushWindToPipeline()
{
    // The game's pipeline shades grass and foliage with the scene's wind while its weather
    // settings are active, and with none otherwise.
    auto* pipeline = dynamic_cast<qCTkRenderPipeline*>(GetMainViewPipeline());
    // Another kind of pipeline, or none, takes no wind from the scene.
    if (!pipeline)
        return;
    const qCWeatherSceneContext* weather = qCWeatherSceneContext::Find(this);
    // The pointer is handed over anew in each frame, so settings that stop being active take
    // effect at the next update.
    pipeline->SetWind(weather && weather->m_bSettingsActive ? &weather->GetWind() : nullptr);
}

bool qCTkGameScene::IsRootStateOnStack() const
{
    const qIGame* game = GetGame();
    return game && game->GetStateStack().FindStateOfKind(qCTkRootGs::GetStaticMetaClass()) != nullptr;
}

qCTkGameScene* qCTkGameScene::FindFromGame(const qIGame* game)
{
    if (!game)
        return nullptr;
    // The static cast holds because the state was looked up by that very class. The scene returned
    // is the one the root state holds, so a game without that state on its stack gives null.
    auto* root = static_cast<qCTkRootGs*>(game->GetStateStack().FindStateOfKind(qCTkRootGs::GetStaticMetaClass()));
    return root ? &root->GetScene() : nullptr;
}

void qCTkGameScene::RequestLevel(u32 level)
{
    // Happens before the request is checked, so the player's current action stops even when the
    // level is then refused.
    if (m_pPlayer)
        m_pPlayer->StopCurrentAction();
    if (!IsRootStateOnStack() || !m_pRootSettings || level >= kNoLevel)
        return;
    const qCTkLevelSettingsItemDesc& record = m_pRootSettings->GetLevel(level);
    // A level without a stream ends the request here, before the current level, the checkpoint or
    // a loading screen has changed.
    if (record.m_oLevelRef.IsEmpty())
        return;
    // Named after the level being left.
    if (HasDeveloperFeatures())
        DumpStatistics();
    // Both numbers change with the request and not with the loading, so m_uCurrentLevel already
    // names the new level while the old one is still on the screen.
    m_uPreviousLevel = m_uCurrentLevel;
    m_uCurrentLevel = level;
    // The current checkpoint is given up with the request. A respawn that still needs it keeps its
    // name in m_sRespawnCheckpoint.
    if (m_pCheckpointSceneContext && m_pCheckpointSceneContext->GetCurrentCheckpoint())
        m_pCheckpointSceneContext->ResetCurrentCheckpoint();
    if (m_pWorldState)
    {
        m_pWorldState->SetLevel(level);
        m_pWorldState->UpdateLevelState();
    }
    // The level is only noted here. _OnLoadingTakeOver passes it to the scene when the loading
    // screen calls back, and until then m_bLevelNamesEmpty stays false to mark the request as
    // waiting.
    m_oRequestedLevel = record.m_oLevelRef;
    m_bLevelNamesEmpty = false;
    // Pausing is barred from here until _OnLevelSetApplied allows it again.
    m_bPauseAllowed = false;
    if (m_oLevelLoading.GetWindow())
    {
        // A respawn asks for the screen without a fade, other level changes fade it in over half a
        // second. A screen that is already active is not shown again, as when the menu has opened
        // it.
        if (!m_oLevelLoading.IsActive() && m_bRespawnLevelRequest)
            ShowLevelLoadingAtOnce();
        else if (!m_oLevelLoading.IsActive())
        {
            m_oLevelLoading.m_bShowProgress = true;
            m_oLevelLoading.Show(0.5f, true);
        }
    }
    else if (!m_oLoadingScreen.IsShown())
        m_oLoadingScreen.StartFadeIn(0.5f);
    // Level 12 begins as undetected and any other level clears the mark. OnPlayerCaught takes it
    // away, and the event END_MVK_LEVEL rewards it if it is still there.
    m_bVillainLevelUndetected = level == 12;
    qLogInfo("Game: play level %u requested", level);
}

// A request can be withdrawn at two stages: noted but not yet handed over, or handed to the scene
// but not yet applied. False means that neither was the case and nothing was changed.
bool qCTkGameScene::DropLevelRequest()
{
    const bool named = !m_bLevelNamesEmpty;
    // Held as a copy, since the empty request below replaces what the scene has as its wanted
    // level and the log line still names the old one.
    const qSResourcePath master = GetRequestedMasterLevel();
    const bool requested = !master.IsEmpty();
    if (!named && !requested)
        return false;
    m_bLevelNamesEmpty = true;
    if (requested)
    {
        // An empty request asks for nothing: the level set asked for never changes, and nothing
        // unloads after all.
        RequestMasterLevel(qSResourcePath());
        m_bLevelsLoading = false;
    }
    const qSResourcePath& level = requested ? master : m_oRequestedLevel;
    qLogInfo("Game: the request for %s\\%s is dropped, play has left (%s)", level.GetFolder().CStr(),
             level.GetName().CStr(), requested ? "its level set was not applied yet" : "not taken over yet");
    if (m_oLevelLoading.IsActive())
        m_oLevelLoading.Stop();
    return true;
}

void qCTkGameScene::ShowLevelLoadingAtOnce()
{
    m_oLevelLoading.m_bShowProgress = false;
    // The switch is static and so not tied to this one screen; it is on only around this Show and
    // off again for the next.
    qCTkLoadingScreen::SetShowLoadingAtOnce(true);
    m_oLevelLoading.Show(0.0f, true);
    qCTkLoadingScreen::SetShowLoadingAtOnce(false);
}

void qCTkGameScene::StartLevelFromMenu(bool newGame)
{
    if (!IsRootStateOnStack())
        return;
    // Before the game's own screen has a window, the bare one covers the start, and there is no
    // picture to choose.
    if (!m_oLevelLoading.GetWindow())
    {
        if (!m_oLoadingScreen.IsShown())
            m_oLoadingScreen.StartFadeIn(0.5f);
        return;
    }
    // The two flags only choose the picture of this show.
    m_oLevelLoading.m_bUseSettingsLevel = newGame;
    m_oLevelLoading.m_bUseSavedLevel = !newGame;
    m_oLevelLoading.m_bShowProgress = true;
    m_oLevelLoading.Show(0.5f, true);
    // Cleared right after Show, so that a later level change does not inherit the picture of a new
    // or continued game.
    m_oLevelLoading.m_bUseSettingsLevel = m_oLevelLoading.m_bUseSavedLevel = false;
    m_oLevelLoading.m_fGaugeSpan = kLevelGaugeSpan;
}

void qCTkGameScene::PrepareGame(bool newGame)
{
    const u32 slot = m_pSavesContext ? m_pSavesContext->GetCurrentSlot() : 0;
    const qCTkPlayerSaveData* data =
        m_pSavesContext && m_pSavesContext->IsSlotUsed(slot) ? m_pSavesContext->GetSaveData(slot) : nullptr;
    // An unused slot, or no saves context, leaves no saved level for the picture to go by.
    m_oLevelLoading.m_uSavedLevel = data ? u32(data->m_oPlayerProgression.m_eCurrentLevel) : kNoLevel;
    // Worked out for the log line only. The level to play is not requested here.
    const u32 shown = newGame ? (m_pRootSettings ? m_pRootSettings->GetStartLevel() : 0) : m_oLevelLoading.m_uSavedLevel;
    qLogInfo("Game: prepare a %s in save slot %u, the loading screen shows level %u",
             newGame ? "new game" : "continued game", slot + 1, shown);
    StartLevelFromMenu(newGame);
}

void qCTkGameScene::_OnLoadingTakeOver()
{
    // True once the request was handed over or dropped, and then there is no level left to ask the
    // scene for.
    if (m_bLevelNamesEmpty)
        return;
    RequestMasterLevel(m_oRequestedLevel);
}

void qCTkGameScene::_OnLoadingHandOver()
{
    // After this the request counts as handed over: DropLevelRequest no longer finds it noted and
    // goes by the scene's requested level set instead.
    m_bLevelNamesEmpty = true;
}

// Runs when a new level set is asked for, while the old one is still loaded. It publishes the
// progression's values, gives up the checkpoint and sorts the extra streams into those kept, those
// newly loaded and those to unload later.
void qCTkGameScene::_OnLevelsUnloading(const qSResourcePath* path)
{
    // A request withdrawn changes no level.
    if (path && path->IsEmpty())
        return;
    m_bLevelsLoading = true;
    if (m_pProgressionContext)
        m_pProgressionContext->PublishValues();
    if (m_pCheckpointSceneContext && m_pCheckpointSceneContext->GetCurrentCheckpoint())
        m_pCheckpointSceneContext->ResetCurrentCheckpoint();
    if (m_pCheckpointSceneContext)
        m_pCheckpointSceneContext->GetCurrentCheckpointName(m_sCheckpointName);
    m_sSoftCheckpointName.Clear();
    // The new level's extra streams join the set; the old level's go once it is applied (those
    // the new level also lists stay loaded, taken over without a second reference).
    for (const qSResourcePath& stream : m_vPendingStreams)
        m_vPreviousPendingStreams.Append(stream);
    m_vPendingStreams.Clear();
    if (!m_pRootSettings || m_uCurrentLevel >= kNoLevel)
        return;
    for (const qCResourceRef& stream : m_pRootSettings->GetLevel(m_uCurrentLevel).m_vLevelToPreload)
    {
        // Empty entries and repeats in the settings are passed over, so no stream is loaded twice
        // for one level.
        if (stream.IsEmpty() || m_vPendingStreams.Contains(stream))
            continue;
        // A stream both levels use moves from the old list to the new. With old A and B and new B
        // and C, B moves over, C is loaded, and A stays listed until _OnLevelSetApplied unloads
        // it.
        if (m_vPreviousPendingStreams.Remove(stream))
            m_vPendingStreams.Append(stream);
        else
            LoadPendingStream(stream);
    }
}

qCLevelRecord* qCTkGameScene::GetPendingStream(const qSResourcePath& path)
{
    return GetLevelSet().FindRecord(path);
}

bool qCTkGameScene::LoadPendingStream(const qSResourcePath& path)
{
    if (path.IsEmpty())
        return false;
    if (!GetLevelSet().LoadLevel(path, nullptr, true))
    {
        qLogError("Game: the extra stream %s/%s of level %u cannot be loaded", path.m_sFolder.CStr(),
                  path.m_sName.CStr(), m_uCurrentLevel);
        return false;
    }
    // Listed only once the load was accepted, so that each later unload has a load to match.
    m_vPendingStreams.Append(path);
    return true;
}

void qCTkGameScene::UnloadPendingStream(const qSResourcePath& path)
{
    GetLevelSet().UnloadLevel(path);
}

// Ends a level change: the screens close, the old extra streams go, a respawn's checkpoint becomes
// current again, and pausing and saving are possible once more. The HUD and the camera come last,
// when the new level's state is in place.
void qCTkGameScene::_OnLevelSetApplied(const qSResourcePath* path)
{
    (void)path;
    if (m_oLoadingScreen.IsShown())
        m_oLoadingScreen.Finish();
    if (m_oLevelLoading.IsActive())
        m_oLevelLoading.Stop();
    for (const qSResourcePath& stream : m_vPreviousPendingStreams)
        UnloadPendingStream(stream);
    m_vPreviousPendingStreams.Clear();
    // While this is set, _OnCheckpointChanged requests no save, so making the old checkpoint
    // current again does not write the slot.
    m_bApplyingSaveData = true;
    // A respawn's level request cleared the checkpoint it had made current: current again, with
    // no save (the save still names it).
    if (!m_sRespawnCheckpoint.IsEmpty() && m_pCheckpointSceneContext)
        if (qCEntityCpntCheckpoint* checkpoint = m_pCheckpointSceneContext->FindCheckpoint(m_sRespawnCheckpoint))
            m_pCheckpointSceneContext->SetCurrentCheckpoint(checkpoint);
    // Cleared even if the checkpoint was not found. As long as a name stands here,
    // PerformPendingSave holds every save back.
    m_sRespawnCheckpoint.Clear();
    m_bApplyingSaveData = false;
    // The checkpoint context is given the player again for the new level, provided one is
    // registered by now.
    if (m_pCheckpointSceneContext && GetPlayerEntity())
        m_pCheckpointSceneContext->TakePlayerEntity(GetPlayerEntity());
    // The record only rises, and cutscene levels do not count. With 3 as the highest so far,
    // entering level 5 stores 5 and asks for a save, while entering level 2 does neither.
    if (m_pProgressionContext && m_uCurrentLevel < kFirstCutsceneLevel &&
        m_pProgressionContext->GetHighestLevelVisited() < i32(m_uCurrentLevel))
    {
        m_pProgressionContext->SetHighestLevelVisited(i32(m_uCurrentLevel));
        RequestSave(SaveMaxLevelVisited);
    }
    // Between two play levels what the old level alone used can go; cutscene levels keep theirs.
    if (IsStarted() && m_uCurrentLevel < kFirstCutsceneLevel && m_uPreviousLevel < kFirstCutsceneLevel)
        DeleteUnusedResourcesOfAllLibraries();
    m_bLevelsLoading = false;
    m_bPauseAllowed = true;
    m_bLevelApplied = true;
    m_fLevelTime = 0.0;
    qLogInfo("Game: level set of level %u applied", m_uCurrentLevel);
    RefreshHud();
    SnapCameraBehindPlayer();
    m_bFirstStart = false;
}

void qCTkGameScene::SetDifficulty(u32 difficulty)
{
    m_uDifficulty = difficulty;
    // The lowest choice can only fall here: switching from 2 to 0 and back to 2 leaves it at 0.
    // FinishGame rewards by this value and not by the present difficulty.
    m_uLowestDifficulty = std::min(m_uLowestDifficulty, difficulty);
    m_oDifficultyListeners.Invoke(difficulty);
    PublishDifficulty();
}

void qCTkGameScene::ApplyDifficulty()
{
    // Unlike SetDifficulty, this can also raise the lowest difficulty, since it starts over from
    // the present one.
    m_uLowestDifficulty = m_uDifficulty;
    if (m_pCollectibleContext)
        m_pCollectibleContext->Refresh();
    // Writes into the slot's record in memory. The file changes with the next save.
    if (qCTkPlayerSaveData* data = m_pSavesContext ? m_pSavesContext->GetSaveData(m_pSavesContext->GetCurrentSlot()) : nullptr)
        data->m_oPlayerProgression.m_eDifficulty = m_uDifficulty;
}

void qCTkGameScene::PublishDifficulty()
{
    // With difficulty 0, 1 or 2 exactly one of the three flags is true.
    SetGlobalValue(ValueIsEasy, qCEntityValueUnion(m_uDifficulty == 0));
    SetGlobalValue(ValueIsMedium, qCEntityValueUnion(m_uDifficulty == 1));
    SetGlobalValue(ValueIsHard, qCEntityValueUnion(m_uDifficulty == 2));
}

// Saves nothing itself: the flag is looked at when Update ends, so several requests in one frame
// lead to one save. The reason serves the logs alone.
void qCTkGameScene::RequestSave(u32 reason)
{
    if (HasDeveloperFeatures())
    {
        const i32 frame = qIEngine::GetInstance() ? qIEngine::GetInstance()->GetFrameCounter() : 0;
        char line[160];
        std::snprintf(line, sizeof(line), "%d\t| Save Requested - REASON : %s", frame,
                      qSTkEnumTables::GetSaveReasonName(reason));
        m_vSaveLog.emplace_back(line);
    }
    qLogInfo("Game: save requested, reason \"%s\"", qSTkEnumTables::GetSaveReasonName(reason));
    m_bSaveRequested = true;
}

void qCTkGameScene::NoteSaveFileSwitch(const qCTStringRef<qChar>& saveName)
{
    m_vSaveLog.emplace_back("Switch save file " + std::string(saveName.GetData() ? saveName.GetData() : "", saveName.GetLength()));
}

void qCTkGameScene::PerformPendingSave()
{
    // A continued game is saved only once its slot's record is back in the scene.
    // Nor while a respawn's checkpoint waits for its level (the save would name no checkpoint).
    if (!m_bLevelsLoading && !m_bApplyingSaveData && !m_bRestorePending && m_sRespawnCheckpoint.IsEmpty())
    {
        // The request is used up only once nothing holds saving back. Until then the flag stays
        // set and Update tries again in each frame.
        m_bSaveRequested = false;
        // Only the game being played is saved, never the menus' background game.
        const qIGame* game = GetGame();
        const bool playing = game && game->GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass());
        qCTkPlayerSaveData* data =
            playing && m_pSavesContext ? m_pSavesContext->GetSaveData(m_pSavesContext->GetCurrentSlot()) : nullptr;
        // No data outside play or without a save record: the request is then dropped and not kept
        // for later.
        if (data)
        {
            // The completion is brought up to date before Gather reads the scene, so the record
            // does not hold an older figure.
            if (m_pProgressionContext)
                m_pProgressionContext->UpdateCompletion();
            data->m_oPlayerProgression.Gather(*this);
            data->CaptureSceneState(*this);
            m_bSavesAborted = false;
            // The profile is written only after the slot's save was accepted, and only if
            // something in it has changed.
            if (m_pSavesContext->Save(SaveTarget_Slot, true, -1))
            {
                qLogInfo("Game: slot %u saved at level %u, checkpoint '%s', completion %.9g",
                         m_pSavesContext->GetCurrentSlot() + 1, data->m_oPlayerProgression.m_eCurrentLevel,
                         data->m_oPlayerProgression.m_sCheckpointName.CStr(), f64(data->m_oPlayerProgression.m_fCompletion));
                if (const qCTkPlayerProfile* profile = m_pSavesContext->GetPlayerProfile(); profile && profile->m_bChanged)
                    m_pSavesContext->Save(SaveTarget_Profile, true, -1);
            }
        }
    }
    // Starts the pause in which newly reached checkpoints request no save of their own. Saves
    // asked for with other reasons do not look at it.
    m_fCheckpointCooldown = kCheckpointCooldown;
}

void qCTkGameScene::SaveSettingsProfile()
{
    m_bSavesAborted = false;
    if (m_pSavesContext)
        m_pSavesContext->QueueSettingsSave();
}

void qCTkGameScene::ResetCurrentSlot()
{
    if (qCTkPlayerSaveData* data = m_pSavesContext ? m_pSavesContext->GetSaveData(m_pSavesContext->GetCurrentSlot()) : nullptr)
        data->Reset();
    // A new game shows every tutorial again and starts with nothing collected, bought or unlocked.
    std::fill(std::begin(m_abTutorialShown), std::end(m_abTutorialShown), false);
    if (m_pCollectibleContext)
        m_pCollectibleContext->Reset();
    if (m_pProgressionContext)
        m_pProgressionContext->Reset();
    // A restore still waiting would put the record just emptied onto the new game.
    m_bRestorePending = false;
}

// Returns the level to start with and leaves the record itself for later: UpdateRestore applies it
// once that level is there. Without a record the answer is level 0, and so it is when the record
// names a cutscene level.
u32 qCTkGameScene::ContinueFromSlot()
{
    const qCTkPlayerSaveData* data =
        m_pSavesContext ? m_pSavesContext->GetSaveData(m_pSavesContext->GetCurrentSlot()) : nullptr;
    if (!data)
        return 0;
    const qCTkPlayerProgressionData& record = data->m_oPlayerProgression;
    SetDifficulty(record.m_eDifficulty);
    // The record goes onto a fresh progression: it sets some values only when true, only raises
    // others and does not hold them all, so a game continued before in the run would show through.
    if (m_pProgressionContext)
        m_pProgressionContext->Reset();
    // From here until the record is applied no save is made, so the slot cannot be overwritten
    // with a half restored game.
    m_bRestorePending = true;
    m_fRestoreWait = 0.0f;
    return record.m_eCurrentLevel < kFirstCutsceneLevel ? record.m_eCurrentLevel : 0;
}

// The saves context is used without a test because both callers obtained the data from it.
void qCTkGameScene::ApplySlotSceneState(qCTkPlayerSaveData& data)
{
    const qCStateSave& states = data.m_oSceneSaveData.GetStateSave();
    const u32 stores = states.GetMultiEntries().GetCount() + states.GetMonoEntries().GetCount();
    // A record without stored states leaves the scene's objects as the level made them.
    if (stores == 0)
        return;
    const u32 objects = data.ApplySceneState(*this);
    qLogInfo("Game: slot %u's scene state applied, %u objects of %u stores", m_pSavesContext->GetCurrentSlot() + 1,
             objects, stores);
}

void qCTkGameScene::UpdateRestore(f32 dt)
{
    // Waits until the level is in place, both while a request is still to be taken over and while
    // the level set is loading.
    if (!m_bRestorePending || m_bLevelsLoading || IsLevelRequestPending())
        return;
    qCTkPlayerSaveData* data =
        m_pSavesContext ? m_pSavesContext->GetSaveData(m_pSavesContext->GetCurrentSlot()) : nullptr;
    // If the record has gone meanwhile, the wait ends and saving is possible again.
    if (!data)
    {
        m_bRestorePending = false;
        return;
    }
    const qCTkPlayerProgressionData& record = data->m_oPlayerProgression;
    // The level's checkpoints and the player come with the level's start: wait a little for them.
    m_fRestoreWait += dt;
    qCEntityCpntCheckpoint* checkpoint = nullptr;
    if (m_pCheckpointSceneContext && !record.m_sCheckpointName.IsEmpty())
        for (qCEntityCpntCheckpoint* listed : m_pCheckpointSceneContext->GetCheckpoints())
        {
            qCTString<qChar> name;
            listed->GetName(name);
            // Names are compared exactly, and the first checkpoint in the list that matches is
            // taken.
            if (std::strcmp(name.CStr(), record.m_sCheckpointName.CStr()) == 0)
            {
                checkpoint = listed;
                break;
            }
        }
    // The player's controller takes its scene slot as it activates.
    qCTkEntityCpntCharacterController* player = m_pPlayer ? m_pPlayer : qSTkSceneSlots::GetPlayer(this);
    qCEntity* playerEntity = player ? player->GetEntity() : nullptr;
    const bool timedOut = m_fRestoreWait > kRestoreWait;
    // Waits for the player, and for the checkpoint if the record names one. After kRestoreWait the
    // restore goes on with whatever is there, so a checkpoint that no longer exists cannot block
    // the game.
    if (!timedOut && (!playerEntity || (!record.m_sCheckpointName.IsEmpty() && !checkpoint)))
        return;
    m_bRestorePending = false;
    // Covers all that follows: making the checkpoint current would otherwise ask for a save before
    // the restore is complete.
    m_bApplyingSaveData = true;
    // The order matters: first the progression, then the objects' states, and last the checkpoint
    // and the player's place, so that the earlier parts cannot move the player away again.
    record.Apply(*this);
    ApplySlotSceneState(*data);
    if (checkpoint && playerEntity)
    {
        // Making it current also runs _OnCheckpointChanged, which takes over the respawn point
        // that the log line prints.
        m_pCheckpointSceneContext->SetCurrentCheckpoint(checkpoint);
        m_pCheckpointSceneContext->TeleportToCurrentCheckpoint(playerEntity);
        // The checkpoint's frame is the respawn point the change of checkpoint kept.
        const qCVec3 at = playerEntity->GetPosition();
        qLogInfo("Game: slot %u continued at checkpoint '%s' (%.2f, %.2f, %.2f), player at (%.2f, %.2f, %.2f)",
                 m_pSavesContext->GetCurrentSlot() + 1, record.m_sCheckpointName.CStr(), f64(m_v3RespawnPosition.GetX()),
                 f64(m_v3RespawnPosition.GetY()), f64(m_v3RespawnPosition.GetZ()), f64(at.GetX()), f64(at.GetY()),
                 f64(at.GetZ()));
    }
    else if (!record.m_sCheckpointName.IsEmpty())
    {
        qLogWarn("Game: slot %u's checkpoint '%s' is not in level %u%s: the level's start is kept",
                 m_pSavesContext->GetCurrentSlot() + 1, record.m_sCheckpointName.CStr(), m_uCurrentLevel,
                 checkpoint ? " with a player" : "");
    }
    else
        qLogInfo("Game: slot %u continued at the level's start", m_pSavesContext->GetCurrentSlot() + 1);
    m_bApplyingSaveData = false;
    // The HUD was refreshed as the level was applied, before the slot's collectibles were.
    RefreshHud();
}

void qCTkGameScene::_OnCheckpointChanged(qCEntityCpntCheckpoint* checkpoint)
{
    // The old one is told to before it stops being current, so it is still there.
    if (checkpoint != m_pFollowedCheckpoint)
    {
        // The scene listens to one checkpoint at a time, the one in m_pFollowedCheckpoint. Leaving
        // the old subscription in place would let a checkpoint that is no longer current call in.
        if (m_pFollowedCheckpoint)
            m_pFollowedCheckpoint->m_vReactivatedListeners.RemoveMember<&qCTkGameScene::_OnCheckpointReactivated>(this);
        if (checkpoint)
            checkpoint->m_vReactivatedListeners.ConnectMember<&qCTkGameScene::_OnCheckpointReactivated>(this);
    }
    m_pFollowedCheckpoint = checkpoint;
    // Called by the checkpoint context's own listeners, so the context is certain to exist here.
    m_pCheckpointSceneContext->GetCurrentCheckpointName(m_sCheckpointName);
    if (!checkpoint)
    {
        qLogInfo("checkpoint: none is current");
        return;
    }
    qLogInfo("checkpoint: '%s' is current", m_sCheckpointName.CStr());
    TakeRespawnPointFrom(*checkpoint);
    // Two cases make no save: the last one is too recent, or the change comes from applying a
    // record. The respawn point was taken over above in either case.
    if (m_fCheckpointCooldown <= 0.0f && !m_bApplyingSaveData)
        RequestSave(SaveCheckpoint);
}

// Activating the current checkpoint again only renews the respawn point, which matters if its
// frame has moved since. No save is requested.
void qCTkGameScene::_OnCheckpointReactivated(qCEntityCpntCheckpoint* checkpoint)
{
    if (!checkpoint || checkpoint != m_pFollowedCheckpoint)
        return;
    TakeRespawnPointFrom(*checkpoint);
    const qCVec3 at = m_v3RespawnPosition;
    qLogInfo("checkpoint: '%s' activated again, respawn point (%.2f, %.2f, %.2f)", m_sCheckpointName.CStr(),
             f64(at.m_fX), f64(at.m_fY), f64(at.m_fZ));
}

void qCTkGameScene::TakeRespawnPointFrom(const qCEntityCpntCheckpoint& checkpoint)
{
    // The checkpoint's world frame becomes the respawn point (its entity's place without a frame).
    qCVec3 position;
    qCQuaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (checkpoint.GetLocator().IsBound())
    {
        qCMatrix4 frame;
        checkpoint.GetLocator().ComputeMatrix(frame, true);
        position = frame.GetTranslation();
        // Without usable axes the rotation stays at the identity, while the position is kept.
        if (frame.NormalizeAxes2())
            rotation.SetFromRotationRows(frame.GetRow(0), frame.GetRow(1), frame.GetRow(2));
    }
    else if (const qCEntity* entity = checkpoint.GetEntity())
    {
        position = entity->GetPosition();
        rotation = entity->GetRotation();
    }
    SetMainRecord(position, rotation);
}

// Main and soft respawn points move together here, so a soft checkpoint from before cannot outlive
// a new main one.
void qCTkGameScene::SetMainRecord(const qCVec3& position, const qCQuaternion& rotation)
{
    m_v3RespawnPosition = m_v3SoftCheckpointPosition = position;
    m_qRespawnRotation = m_qSoftCheckpointRotation = rotation;
    // Until this is first set, OnRespawnFadeDone has no stored point and puts the player back at
    // the last position the controller gives.
    m_bRespawnPointKnown = true;
}

void qCTkGameScene::_OnNamedEvent(const qCGameNamedEvent& event)
{
    OnLevelEvent(event.GetName());
}

void qCTkGameScene::ProgressAchievement(u32 achievement)
{
    const qSTkAchievementInfo* info = qSTkAchievement::GetInfo(achievement);
    if (!info)
        return;
    // Counted whatever the kind, next to what the achievement progression keeps itself. An index
    // without an entry has already returned above.
    ++m_auAchievementProgress[achievement];
    // The progression takes only the step of the achievement's own kind.
    switch (info->m_uKind)
    {
    case qSTkAchievement::KindUnlock:
        UnlockAchievement(achievement);
        break;
    case qSTkAchievement::KindProgress:
        AddAchievementProgress(achievement, 1.0f);
        break;
    default:
        IncrementAchievementCounter(achievement);
        break;
    }
}

// Turns event names into actions, mostly by prefix. A name that begins with a known prefix ends in
// its branch even if the rest cannot be read; a name that fits nowhere has no effect.
void qCTkGameScene::OnLevelEvent(const qCTStringRef<qChar>& name)
{
    // Copied into a string by its length, so the text needs no terminator and a null pointer with
    // length 0 gives an empty name.
    const std::string event(name.GetData() ? name.GetData() : "", name.GetLength());
    auto starts = [&event](const char* prefix) { return event.compare(0, std::strlen(prefix), prefix) == 0; };
    if (starts("TUTORIAL_"))
    {
        // "TUTORIAL_0" to "TUTORIAL_3".
        const std::string number = event.substr(9);
        char* end = nullptr;
        const long tutorial = std::strtol(number.c_str(), &end, 10);
        // The whole rest has to be a number: "TUTORIAL_2" shows tutorial 2, while "TUTORIAL_",
        // "TUTORIAL_2x" and "TUTORIAL_4" show nothing.
        if (!number.empty() && end && *end == '\0' && tutorial >= 0 && tutorial < 4)
        {
            m_oHud.ShowTutorial(int(tutorial));
            ShowTutorial(u32(tutorial));
        }
        return;
    }
    if (starts("GAMEOVER_"))
    {
        const std::string rest = event.substr(9);
        if (rest == "DEATH_SHOW")
        {
            m_oHud.ShowGameOver();
            qCInputKeyAction* respawn = m_pInputContext ? m_pInputContext->GetAction(qSTkInputActions::Respawn) : nullptr;
            // The respawn key is looked at only when this event arrives. Consuming it keeps the
            // same press from acting elsewhere.
            if (respawn && respawn->IsJustStroke())
            {
                respawn->ConsumeKeys();
                Respawn();
                m_oHud.ResetGameOverAnimation();
            }
        }
        else if (rest == "DEATH_HIDE")
        {
            m_oHud.HideGameOver();
            m_oHud.ResetGameOverAnimation();
        }
        return;
    }
    if (starts("BLACKSCREEN_"))
    {
        // "BLACKSCREEN_SHOW_<seconds>" or "BLACKSCREEN_HIDE_<seconds>"; an unreadable duration is 0.
        const std::string rest = event.substr(12);
        const bool show = rest.compare(0, 5, "SHOW_") == 0;
        if (!show && rest.compare(0, 5, "HIDE_") != 0)
            return;
        // The duration begins after five letters of the rest: "BLACKSCREEN_SHOW_1.5" leaves
        // "SHOW_1.5" and so 1.5 seconds. Negative and non-finite values become 0, an immediate
        // change.
        const f32 seconds = f32(std::atof(rest.c_str() + 5));
        m_oHud.FadeBlack(show, std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f);
        return;
    }
    if (event == "OPEN_SHOP")
    {
        OpenShop();
        return;
    }
    if (starts("VILLAGE_CORRUPTION_"))
    {
        // "VILLAGE_CORRUPTION_1" to "_4": one heal step of sub-zone 0 to 3.
        const char digit = event.size() == 20 ? event[19] : '0';
        // The prefix has 19 characters, so the name must be exactly 20 long and its last character
        // a digit from 1 to 4; "VILLAGE_CORRUPTION_3" heals zone 2.
        if (digit < '1' || digit > '4' || !m_pProgressionContext)
            return;
        m_pProgressionContext->HealVillageZone(u32(digit - '1'));
        return;
    }
    if (event == "ARTICHOKE_JUMP")
    {
        ++m_iEventCounter;
        qLogInfo("Game: artichoke jump %d since walkable ground", m_iEventCounter);
        // The first two jumps only count. The third and each further one report progress, as long
        // as the counter is not set back.
        if (m_iEventCounter >= 3)
            ProgressAchievement(20);
        return;
    }
    if (event == "END_MVK_LEVEL")
    {
        if (m_bVillainLevelUndetected)
            ProgressAchievement(21);
        return;
    }
    if (starts("WAKE_SLEEPY_"))
    {
        const char digit = event.size() == 13 ? event[12] : '0';
        // "WAKE_SLEEPY_2" sets flag 1. Progress is reported only when SetTrioFlag answers true.
        if (digit >= '1' && digit <= '3' && m_pProgressionContext && m_pProgressionContext->SetTrioFlag(u32(digit - '1')))
        {
            ProgressAchievement(27);
        }
        return;
    }
    if (event == "END_GAME")
        EndGame();
}

// Knows the registered player only, and also gives null when the controller has no entity.
// FindRespawnPlayer is the one that falls back on the scene's slots.
qCEntity* qCTkGameScene::GetPlayerEntity() const
{
    return m_pPlayer ? m_pPlayer->GetEntity() : nullptr;
}

void qCTkGameScene::RegisterPlayer(qCTkEntityCpntCharacterController* player)
{
    // Registering the same controller twice changes nothing, so its listeners are not connected a
    // second time.
    if (!player || player == m_pPlayer)
        return;
    // There is one registered player at a time; the earlier one is signed off first so that its
    // entity stops calling into the scene.
    if (m_pPlayer)
        UnregisterPlayer(m_pPlayer);
    m_pPlayer = player;
    if (qCEntity* entity = player->GetEntity())
    {
        // During a respawn the restarted level's player registers at its start position, which
        // must not replace the point the respawn is heading for.
        if (!m_bKeepRespawnPoint)
        {
            SetMainRecord(entity->GetPosition(), entity->GetRotation());
        }
        entity->m_vTeleportListeners.Append(
            qCEntity::EntityListener::FromMember<&qCTkGameScene::_OnPlayerTeleported>(this));
        // The static cast rests on the component having been looked up by that class. An entity
        // without it leaves the pointer null, and no health is published.
        m_pPlayerHitPoints = static_cast<qCEntityCpntHitPoint*>(entity->FindCpnt(qCEntityCpntHitPoint::s_pMetaClass));
        if (m_pPlayerHitPoints)
            m_pPlayerHitPoints->m_oOnHitPointChanged.ConnectMember<&qCTkGameScene::_OnPlayerHealthChanged>(this);
    }
    m_oPlayerRegistered.Invoke(player);
    // Called by hand once, so that the health values are right from the start and not only after
    // the first change.
    _OnPlayerHealthChanged(m_pPlayerHitPoints);
}

void qCTkGameScene::_OnPlayerHealthChanged(qCEntityCpntHitPoint* hitPoints)
{
    // Ignores the null of a player without hit points and calls from a component that is not the
    // registered player's.
    if (!hitPoints || hitPoints != m_pPlayerHitPoints)
        return;
    const f32 current = hitPoints->GetHitPoints();
    const f32 missing = hitPoints->GetMaxHitPoints() - current;
    // Truncated; a value past the integers' range (or not a number) shows as 0.
    const auto truncated = [](f32 value) {
        // Both figures are cut, not rounded: with 2.7 of 5 hit points, current and missing both
        // show 2. The limit keeps the value inside the range of a 32-bit integer, beyond which the
        // conversion would be undefined.
        return std::isfinite(value) && std::fabs(value) < 2.0e9f ? i32(value) : 0;
    };
    SetGlobalValue(ValueCurrentHealth, qCEntityValueUnion(truncated(current)));
    SetGlobalValue(ValueMissingHealth, qCEntityValueUnion(truncated(missing)));
}

void qCTkGameScene::UnregisterPlayer(qCTkEntityCpntCharacterController* player)
{
    if (!player || player != m_pPlayer)
        return;
    if (qCEntity* entity = player->GetEntity())
    {
        // Taken back only if the checkpoint context still holds this very entity, so a newer
        // player is not removed by the older one signing off.
        if (m_pCheckpointSceneContext && m_pCheckpointSceneContext->GetPlayerEntity() == entity)
            m_pCheckpointSceneContext->TakePlayerEntity(nullptr);
        const qSDelegate mine = qCEntity::EntityListener::FromMember<&qCTkGameScene::_OnPlayerTeleported>(this);
        for (u32 i = 0; i < entity->m_vTeleportListeners.GetCount(); ++i)
            if (entity->m_vTeleportListeners[i] == mine)
            {
                // The entries after this one move up, so the loop ends here; one registration
                // added exactly one listener.
                entity->m_vTeleportListeners.RemoveAt(i);
                break;
            }
    }
    if (m_pPlayerHitPoints)
        m_pPlayerHitPoints->m_oOnHitPointChanged.RemoveMember<&qCTkGameScene::_OnPlayerHealthChanged>(this);
    m_pPlayerHitPoints = nullptr;
    m_pPlayer = nullptr;
}

void qCTkGameScene::_OnPlayerTeleported(qCEntity* entity)
{
    (void)entity;
    // The camera follows the controller's dummy, which the camera step moves only later in the
    // frame: placed now, it would stand behind where the player was (under the level after a fall).
    if (m_pPlayer)
        m_pPlayer->MoveDummy();
    SnapCameraBehindPlayer();
}

void qCTkGameScene::SnapCameraBehindPlayer()
{
    // The game camera starts over behind the player, with no blend from where it was; the LOD
    // catches up with the new place at once.
    if (m_pCameraContext)
        m_pCameraContext->ResetBlend();
    if (qCTkCameraTpsGo* camera = qCTkCameraTpsGo::FindActive(this))
    {
        // A forced direction wins if one is set; with null the camera finds its own place behind
        // the player.
        camera->Reset(true, m_bHasCameraDirection ? &m_v3CameraDirection : nullptr);
        const qCVec3 eye = camera->GetWorldPosition();
        qLogInfo("Game: camera placed behind the player at (%.2f, %.2f, %.2f)", f64(eye.m_fX), f64(eye.m_fY),
                 f64(eye.m_fZ));
    }
    if (m_pLodContext)
    {
        // The full update is asked for first and then run at once, so the new surroundings do not
        // wait for the LOD's own turn.
        m_pLodContext->ForceFullUpdate();
        m_pLodContext->Update();
    }
}

// Moves the player and, through the teleport listener, the camera. The respawn point stays as it
// is; SetRespawnPoint changes both.
void qCTkGameScene::TeleportPlayer(const qCVec3& position, const qCQuaternion& rotation)
{
    if (qCEntity* entity = GetPlayerEntity())
        entity->Teleport(position, rotation);
}

bool qCTkGameScene::FastTravelToHint()
{
    // The registered player, else the one the scene's slots hold.
    qCTkEntityCpntCharacterController* player = m_pPlayer ? m_pPlayer : qSTkSceneSlots::GetPlayer(this);
    qCEntity* entity = player ? player->GetEntity() : nullptr;
    // Refused during a cutscene, and while there is no player or no quest context.
    if (!entity || !m_pQuestContext ||
        (m_pWorldState && m_pWorldState->GetPlayState() == qCTkWorldStateSceneContext::PlayState_Cutscene))
        return false;
    qCTkQuestSceneContext::Hints hints;
    m_pQuestContext->CollectVisibleHints(hints);
    if (hints.IsEmpty() || !hints[0])
        return false;
    const qCVec3 at = hints[0]->GetFastTravelPosition();
    // The first visible hint decides where to go. The player keeps the direction faced before.
    entity->Teleport(at, entity->GetRotation());
    qLogInfo("Game: fast travel to the quest hint at (%.2f, %.2f, %.2f)", f64(at.m_fX), f64(at.m_fY), f64(at.m_fZ));
    return true;
}

void qCTkGameScene::PlacePlayerAtQuestStart(u32 value)
{
    if (m_pWorldState && m_pWorldState->GetPlayState() == qCTkWorldStateSceneContext::PlayState_Cutscene)
        return;
    // The value reaches the cutscene context even if no start point or player is found afterwards.
    if (m_pCutsceneContext)
        m_pCutsceneContext->SetValue(value);
    qCTVector<qCVec3> points;
    if (m_pQuestContext)
        m_pQuestContext->GetStartPoints(points);
    qCEntity* entity = GetPlayerEntity();
    if (points.IsEmpty() || !entity)
        return;
    // Only the first start point is used, and it becomes the respawn point as well.
    SetRespawnPoint(points[0], entity->GetRotation());
    SetCameraDirection(nullptr);
}

void qCTkGameScene::SetRespawnPoint(const qCVec3& position, const qCQuaternion& rotation)
{
    qCEntity* entity = GetPlayerEntity();
    if (!entity)
        return;
    entity->Teleport(position, rotation);
    // The place is read back from the entity after the teleport, so the record holds where the
    // player really stands.
    SetMainRecord(entity->GetPosition(), entity->GetRotation());
}

bool qCTkGameScene::IsPlayerNear(const qCVec3& point, f32 distance) const
{
    const qCEntity* entity = GetPlayerEntity();
    if (!entity)
        return false;
    const qCVec3& at = entity->GetPosition();
    // A square test on X and Z that ignores the height. With a distance of 2 the player may be 2
    // off on both axes, about 2.83 in a straight line.
    return std::fabs(at.m_fX - point.m_fX) <= distance && std::fabs(at.m_fZ - point.m_fZ) <= distance;
}

bool qCTkGameScene::IsPlayerInSlab(const qCVec3& point, f32 distance, f32 below, f32 above) const
{
    if (!IsPlayerNear(point, distance))
        return false;
    // The entity needs no test here, since IsPlayerNear has already answered false without one.
    const f32 y = GetPlayerEntity()->GetPosition().m_fY;
    // Both limits are offsets from the point, so the lower one is negative for a slab that reaches
    // below it: a point at height 10 with -1 and 3 accepts 9 to 13.
    return y >= point.m_fY + below && y <= point.m_fY + above;
}

void qCTkGameScene::EndGame()
{
    // The event has an effect in play only; elsewhere it is ignored.
    if (IsStateOnStack("qCTkPlayGs"))
        FinishGame();
}

void qCTkGameScene::FinishGame()
{
    if (m_pProgressionContext)
        m_pProgressionContext->UpdateCompletion();
    // The difficulty achievements 0 to 2, each also reached by every harder difficulty.
    for (i32 achievement = i32(std::min<u32>(m_uLowestDifficulty, 2)); achievement >= 0; --achievement)
        UnlockAchievement(u32(achievement));
    // The save record is gathered from the scene, so the level and the missing checkpoint have to
    // be set before the save below.
    m_uCurrentLevel = 1;
    if (m_pCheckpointSceneContext && m_pCheckpointSceneContext->GetCurrentCheckpoint())
        m_pCheckpointSceneContext->ResetCurrentCheckpoint();
    RequestSave(SaveEndGame);
    // Done at once and not at the end of the update: PerformPendingSave writes only with the play
    // state on the stack, and that state is closed further down.
    PerformPendingSave();
    qLogInfo("Game: the game is finished (lowest difficulty %u)", m_uLowestDifficulty);
    // The play state ends; the title menu below it shows the credits once it is active again.
    if (const qIGame* game = GetGame())
    {
        const qCGameStateStack& stack = game->GetStateStack();
        if (qIGameState* play = stack.FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()))
            play->Close();
        if (auto* menu = static_cast<qCTkMainMenuGs*>(stack.FindStateOfKind(qCTkMainMenuGs::GetStaticMetaClass())))
            menu->StartCredits(this);
    }
}

void qCTkGameScene::Respawn()
{
    // Stays set until FinishRespawn, so that a player registering in between leaves the respawn
    // point alone.
    m_bKeepRespawnPoint = true;
    m_bPlayerCaught = false;
    m_fRespawnCountdown = -1.0f;
    m_oHud.DeathScreenUpdate(0.0f, false, false);
    // A respawn already under way is not started again; a second request only repeats the resets
    // above.
    if (m_bRespawnRestartPending || m_bRespawnAwaitingPlayer)
        return;
    // Without the play state there is no restart, and the player is simply put back at the respawn
    // point.
    if (IsStateOnStack("qCTkPlayGs"))
    {
        // Stopping the scene under its own update (a level event, the HUD's death screen) would
        // pull the objects being updated away: the restart waits for the update's end.
        if (m_bInUpdate)
        {
            m_bRespawnRestartPending = true;
            return;
        }
        RestartForRespawn();
        if (!FindRespawnPlayer())
        {
            // The player's entity comes back with the restarted level: placed as it registers.
            m_bRespawnAwaitingPlayer = true;
            m_fRespawnWait = 0.0f;
            return;
        }
    }
    FinishRespawn();
}

bool qCTkGameScene::CRespawnTimes::Reach()
{
    // Gives false until play has a settled level: nothing requested or loading, no record waiting
    // to be applied and no other respawn running.
    if (!m_rScene.IsStateOnStack("qCTkPlayGs") || !m_rScene.HasCurrentLevel() || m_rScene.IsLevelRequestPending() ||
        m_rScene.AreLevelsLoading() || m_rScene.IsRestorePending() || m_rScene.IsRespawnPending())
        return false;
    m_rScene.Respawn();
    return true;
}

void qCTkGameScene::RestartForRespawn()
{
    // Kept aside because StopGame forgets the current level, and applying the saved record may set
    // the play time back to that of the last save.
    const u32 level = m_uCurrentLevel;
    const u32 previous = m_uPreviousLevel;
    const f32 playTime = m_pPlayTime ? *m_pPlayTime : 0.0f;
    // The game's loading screen (the bare one without it) covers the restart at once, without
    // its gauge.
    const bool screen = m_oLevelLoading.GetWindow() != nullptr;
    m_oLoadingScreen.SetShowExtraWindow(false);
    // Tells StopGame that this stop belongs to a respawn, so that it keeps the respawn's state and
    // the mark of an applied level.
    s_bRespawning = true;
    if (screen)
        ShowLevelLoadingAtOnce();
    else
        m_oLoadingScreen.ShowAtOnce();
    StopGame();
    StartGame();
    if (screen)
        m_oLevelLoading.Stop();
    else
        m_oLoadingScreen.Finish();
    m_oLoadingScreen.SetShowExtraWindow(true);
    // Put back before the world state and the saved record are applied, since those work with the
    // current level.
    m_uCurrentLevel = level;
    m_uPreviousLevel = previous;
    if (m_pWorldState)
    {
        m_pWorldState->SetLevel(level);
        m_pWorldState->UpdateLevelState();
    }
    qCTkPlayerSaveData* data =
        m_pSavesContext ? m_pSavesContext->GetSaveData(m_pSavesContext->GetCurrentSlot()) : nullptr;
    if (data)
    {
        // The record is applied to a running game here, and nothing it touches may request a save
        // of the half applied state.
        m_bApplyingSaveData = true;
        data->m_oPlayerProgression.Apply(*this);
        // The restarted level's objects are back at their start: the slot's states again.
        ApplySlotSceneState(*data);
        m_bApplyingSaveData = false;
    }
    RefreshHud();
    // Written after the record was applied and through the pointer that StartGame fetched anew, so
    // the time played since the last save still counts.
    if (m_pPlayTime)
        *m_pPlayTime = playTime;
    s_bRespawning = false;
    m_oHud.SetVisible(true, true);
    // The saved checkpoint becomes current again (its frame the respawn point) and its level is
    // asked for; without it the respawn point stays where it was.
    qCEntityCpntCheckpoint* checkpoint =
        data && m_pCheckpointSceneContext && !data->m_oPlayerProgression.m_sCheckpointName.IsEmpty()
            ? m_pCheckpointSceneContext->FindCheckpoint(data->m_oPlayerProgression.m_sCheckpointName)
            : nullptr;
    m_sRespawnCheckpoint.Clear();
    bool moving = false;
    // A checkpoint was looked up only with save data present, so data is valid wherever checkpoint
    // is not null.
    if (checkpoint && checkpoint->IsMoving())
    {
        // Back to what the save holds, no save of its own: activated again where it is now.
        m_bApplyingSaveData = true;
        moving = m_pCheckpointSceneContext->ActivateMovingCheckpoint(checkpoint);
        m_bApplyingSaveData = false;
        if (moving)
            qLogInfo("Game: respawn: moving checkpoint '%s' activated again where it is, (%.2f, %.2f, %.2f)",
                     data->m_oPlayerProgression.m_sCheckpointName.CStr(), f64(m_v3RespawnPosition.m_fX),
                     f64(m_v3RespawnPosition.m_fY), f64(m_v3RespawnPosition.m_fZ));
    }
    // Also reached by a moving checkpoint that could not be activated, which is then treated like
    // a fixed one.
    if (checkpoint && !moving)
    {
        // Back to what the save holds: no save of its own.
        m_bApplyingSaveData = true;
        m_pCheckpointSceneContext->SetCurrentCheckpoint(checkpoint);
        m_bApplyingSaveData = false;
        const i32 checkpointLevel = checkpoint->GetLevelIndex();
        if (checkpointLevel >= 0 && u32(checkpointLevel) < kNoLevel)
        {
            // Set only around this request, so that RequestLevel brings up the loading screen at
            // once instead of fading it in.
            m_bRespawnLevelRequest = true;
            if (m_pCheckpointSceneContext->m_oLevelRequest.IsBound())
                m_pCheckpointSceneContext->m_oLevelRequest(u32(checkpointLevel));
            else
                RequestLevel(u32(checkpointLevel));
            m_bRespawnLevelRequest = false;
            // A level request gives up the current checkpoint. Its name is kept so that
            // _OnLevelSetApplied can make it current again, and saves wait until then.
            if (IsLevelRequestPending())
                m_sRespawnCheckpoint = data->m_oPlayerProgression.m_sCheckpointName;
        }
    }
    m_bRespawnRestarted = true;
    // The goal is copied because the restarted level may still move the stored respawn point
    // before the player is there; FinishRespawn goes by the copy.
    m_v3RespawnTarget = m_v3RespawnPosition;
    m_qRespawnTargetRotation = m_qRespawnRotation;
    char note[320];
    // Prepared now and logged in FinishRespawn, when the player's final place is known. Text that
    // does not fit the buffer is cut off.
    std::snprintf(note, sizeof(note),
                  "Game: respawn with the play state: the scene restarted at level %u, %s, checkpoint '%s'", level,
                  data ? "save data applied" : "no save data", checkpoint ? data->m_oPlayerProgression.m_sCheckpointName.CStr() : "none");
    m_sRespawnNote = note;
}

// The common end of each respawn, with or without a restart and also when no player came back. It
// places the player, resets the HUD and the controller, and lifts the marks set by Respawn.
void qCTkGameScene::FinishRespawn()
{
    m_bRespawnRestartPending = false;
    m_bRespawnAwaitingPlayer = false;
    // Whatever placed the player meanwhile (a restarted level's start placement), the respawn
    // goes where the restart chose.
    if (m_bRespawnRestarted)
    {
        m_v3RespawnPosition = m_v3RespawnTarget;
        m_qRespawnRotation = m_qRespawnTargetRotation;
    }
    qCTkEntityCpntCharacterController* player = FindRespawnPlayer();
    qCEntity* entity = player ? player->GetEntity() : nullptr;
    // For a registered player the teleport also puts the camera back behind them through
    // _OnPlayerTeleported.
    if (entity)
        entity->Teleport(m_v3RespawnPosition, m_qRespawnRotation);
    // Back at the main checkpoint: a soft checkpoint taken since no longer holds.
    SetMainRecord(m_v3RespawnPosition, m_qRespawnRotation);
    if (entity && m_pCheckpointSceneContext)
        m_pCheckpointSceneContext->TakePlayerEntity(entity);
    // The controller back in its default state (its health by difficulty), then a fresh HUD that
    // the controller's health reaches again.
    m_oHud.Reset();
    if (player)
        player->ResetToDefaultState();
    // The flag passed to the HUD's death screen, cleared here now that the player is back.
    if (m_pWorldState)
        m_pWorldState->SetFlag(0, false);
    SetCameraDirection(nullptr);
    // From here on a newly registered player sets the respawn point again.
    m_bKeepRespawnPoint = false;
    // The flash and the report belong to a restart; the simple placement ends here.
    if (!m_bRespawnRestarted)
        return;
    m_bRespawnRestarted = false;
    // After the HUD's reset, which forgets a flash and would leave the picture black.
    m_oHud.FlashBlackScreen();
    if (entity)
    {
        const qCVec3 at = entity->GetPosition();
        qLogInfo("%s, player at (%.2f, %.2f, %.2f)", m_sRespawnNote.c_str(), f64(at.m_fX), f64(at.m_fY), f64(at.m_fZ));
    }
    else
        qLogWarn("%s, but no player came back with the restarted level", m_sRespawnNote.c_str());
    m_sRespawnNote.clear();
}

qCTkEntityCpntCharacterController* qCTkGameScene::FindRespawnPlayer() const
{
    // The player's controller takes its scene slot as it activates, registered or not.
    return m_pPlayer ? m_pPlayer : qSTkSceneSlots::GetPlayer(this);
}

void qCTkGameScene::UpdateRespawn(f32 dt)
{
    if (m_bRespawnRestartPending)
    {
        m_bRespawnRestartPending = false;
        // Play may have ended between the request and this point. There is no level to restart
        // then, only the respawn to close.
        if (!IsStateOnStack("qCTkPlayGs"))
        {
            FinishRespawn();
            return;
        }
        RestartForRespawn();
        if (FindRespawnPlayer())
        {
            FinishRespawn();
            return;
        }
        m_bRespawnAwaitingPlayer = true;
        m_fRespawnWait = 0.0f;
        return;
    }
    if (!m_bRespawnAwaitingPlayer)
        return;
    // A negative or non-finite frame time counts as zero, so it cannot spoil the sum that ends the
    // wait.
    m_fRespawnWait += std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    // After kRestoreWait the respawn is finished without a player, so that its marks do not block
    // saves, timers and later respawns for good.
    if (FindRespawnPlayer() || m_fRespawnWait > kRestoreWait)
        FinishRespawn();
}

void qCTkGameScene::StartRespawnFade()
{
    // A start during a fade joins it: the running fade's end serves both.
    if (!m_bRespawnFade)
        m_fRespawnFadeTime = kRespawnFadeTime;
    m_bRespawnFade = true;
    // Each start calls Show once more, and the count lets OnRespawnFadeDone answer with as many
    // Hide calls.
    ++m_uRespawnFades;
    GetScreenFade().Show(kRespawnFadeTime);
}

void qCTkGameScene::UpdateRespawnFade(f32 dt)
{
    if (!m_bRespawnFade)
        return;
    m_fRespawnFadeTime -= dt;
    // The player is moved only when the whole fade time has passed, so the jump falls at its end.
    if (m_fRespawnFadeTime > 0.0f)
        return;
    OnRespawnFadeDone();
}

void qCTkGameScene::OnRespawnFadeDone()
{
    m_bRespawnFade = false;
    qCTkEntityCpntCharacterController* player = m_pPlayer ? m_pPlayer : qSTkSceneSlots::GetPlayer(this);
    qCEntity* entity = player ? player->GetEntity() : nullptr;
    // A cutscene that has marked its own teleport decides the player's place, and the recovery
    // leaves it alone. Clearing the fade and the flag below still happens.
    if (entity && (!m_pWorldState || !m_pWorldState->GetFlag(qCTkWorldStateSceneContext::kCutsceneTeleportFlag)))
    {
        // With a stored point the soft checkpoint is used, both place and direction. Without one
        // the player goes to the controller's last kept position and keeps facing the same way.
        const qCVec3 at = m_bRespawnPointKnown ? m_v3SoftCheckpointPosition : player->GetLastSafePosition();
        // As after a respawn: a direction forced earlier (a door's arrival) no longer holds, and
        // the camera is placed behind the player as it is put back.
        SetCameraDirection(nullptr);
        entity->Teleport(at, m_bRespawnPointKnown ? m_qSoftCheckpointRotation : entity->GetRotation());
        qLogInfo("Game: fall recovery: the player is put back at (%.2f, %.2f, %.2f)", double(at.m_fX),
                 double(at.m_fY), double(at.m_fZ));
    }
    if (player)
        player->RequestExtraCpntA();
    if (m_pWorldState)
        m_pWorldState->SetFlag(0, false);
    // One Hide for each Show: three starts during the same fade lead to three calls here and leave
    // the count at zero for the next.
    for (; m_uRespawnFades > 0; --m_uRespawnFades)
        GetScreenFade().Hide(kRespawnFadeTime, 0.0f);
}

void qCTkGameScene::SelectSaveSlot(u32 slot)
{
    if (!m_pSavesContext)
        return;
    // The slot is read back from the saves context below, so the reload and the profile use the
    // number the context has accepted.
    m_pSavesContext->SetCurrentSlot(slot);
    // The slot's game as its file holds it; the scene reads the current slot's data through the
    // saves context, so there is nothing else to detach or attach.
    m_pSavesContext->ReloadSlot(m_pSavesContext->GetCurrentSlot());
    m_bSlotSelected = true;
    // The title menu's Continue plays it next time.
    if (qCTkPlayerProfile* profile = m_pSavesContext->GetPlayerProfile())
        profile->SetLastSlot(m_pSavesContext->GetCurrentSlot());
}

void qCTkGameScene::ResetSaveSlots()
{
    if (m_pSavesContext)
        m_pSavesContext->ResetData();
}

namespace
{
// The save file's bytes, named after it in the loader's reports.
class qCSaveFileStream : public qCMemoryViewStream
{
public:
    // A view and not a copy: the bytes stay with the caller's buffer, which has to live as long as
    // the stream.
    qCSaveFileStream(const qCMemoryBinaryStream& data, const qCTString<qChar>& name)
        : qCMemoryViewStream(data.m_Buffer.GetData(), data.GetSize()), m_sName(name)
    {
    }
    qCTString<qChar> GetName() override { return m_sName; }

private:
    qCTString<qChar> m_sName;
};

bool LoadSaveData(qCTkPlayerSaveData& data, const qCMemoryBinaryStream& bytes, const qCTString<qChar>& name)
{
    // Stream and loader are new in each call, so the same bytes can be read twice, as LoadSaveFile
    // does. False stands for both a file that cannot be opened as this format and an object that
    // does not load.
    qCSaveFileStream stream(bytes, name);
    qCBinaryLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&data, "Object");
}
} // namespace

// Reads a save file into the current slot's record in memory and marks the slot as used. The scene
// itself does not change here; ContinueFromSlot is what puts a record into play.
bool qCTkGameScene::LoadSaveFile(const qCTStringRef<qChar>& path)
{
    const qCTString<qChar> name(path);
    const std::string shown = ToPosixPath(name);
    const u32 slot = m_pSavesContext ? m_pSavesContext->GetCurrentSlot() : 0;
    qCTkPlayerSaveData* data = m_pSavesContext ? m_pSavesContext->GetSaveData(slot) : nullptr;
    if (!data)
    {
        qLogError("%s: no save data to read the save file into", shown.c_str());
        return false;
    }
    qSSaveBuffer job;
    job.m_pObject = data;
    job.m_sName = "Dummy"_qs;
    if (!ReadBinaryFile(name, job.m_oData.m_Buffer) || job.m_oData.GetSize() == 0)
    {
        qLogError("%s: the save file is missing, empty or cannot be read", shown.c_str());
        return false;
    }
    // A trial read first: a file that does not load leaves the slot's game as it was, rather than
    // a reset record that the next save would write over the slot's file.
    {
        qCTkPlayerSaveData trial;
        if (!LoadSaveData(trial, job.m_oData, name))
        {
            qLogError("%s: the save file cannot be read as save data", shown.c_str());
            return false;
        }
    }
    // Emptied first, so that nothing of the slot's former game shows through where the file sets
    // no value.
    data->Reset();
    if (!LoadSaveData(*data, job.m_oData, name))
    {
        // Should the second read fail after all, the half filled record is emptied and the slot is
        // not marked as used.
        data->Reset();
        qLogError("%s: the save file cannot be read as save data", shown.c_str());
        return false;
    }
    // Only after a complete read: PrepareGame looks at a slot's saved level only when the slot
    // counts as used.
    m_pSavesContext->MarkSlotUsed(slot);
    qLogInfo("Game: save file %s read into save slot %u: level %u, checkpoint '%s'", shown.c_str(), slot + 1,
             data->m_oPlayerProgression.m_eCurrentLevel, data->m_oPlayerProgression.m_sCheckpointName.CStr());
    return true;
}

qCTkAchievementProgression* qCTkGameScene::GetAchievementProgression() const
{
    // Null without the saves context. The achievement methods below test for that and then do
    // nothing, so callers need no check of their own.
    return m_pSavesContext ? m_pSavesContext->GetAchievementProgression() : nullptr;
}

void qCTkGameScene::UnlockAchievement(u32 index)
{
    if (qCTkAchievementProgression* achievements = GetAchievementProgression())
        achievements->Unlock(index);
}

void qCTkGameScene::AddAchievementProgress(u32 index, f32 amount)
{
    if (qCTkAchievementProgression* achievements = GetAchievementProgression())
        achievements->AddProgress(index, amount);
}

void qCTkGameScene::IncrementAchievementCounter(u32 index)
{
    if (qCTkAchievementProgression* achievements = GetAchievementProgression())
        achievements->IncrementCounter(index);
}

f32 qCTkGameScene::GetAchievementValue(u32 index, f32 fallback) const
{
    const qCTkAchievementProgression* achievements = GetAchievementProgression();
    // The caller's fallback is returned when there is no progression to ask, and it is passed
    // along otherwise.
    return achievements ? achievements->GetValue(index, fallback) : fallback;
}

void qCTkGameScene::SetAchievementCounter(u32 index, i32 count)
{
    if (qCTkAchievementProgression* achievements = GetAchievementProgression())
        achievements->SetCounter(index, count);
}

namespace
{
bool IsKeyDown(u32 code)
{
    return GetInputKeyState(code).IsDown();
}

bool IsKeyPressed(u32 code)
{
    const qSInputKeyState& state = GetInputKeyState(code);
    // A key that is blocked does not count as pressed, so the shortcuts respect keys taken
    // elsewhere. IsKeyDown makes no such test.
    return state.IsJustPressed() && !state.IsBlocked();
}

template <class V>
void AppendVector(qCTString<qChar>& out, const V& v)
{
    char text[96];
    // The output is limited to the buffer, so very large coordinates are cut short rather than
    // written past its end.
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", double(v.m_fX), double(v.m_fY), double(v.m_fZ));
    out.Append(qCTStringRef<qChar>(text));
}
} // namespace

void qCTkGameScene::SetDeveloperFeatures(bool on)
{
    // The flag is kept by the render window manager and not by a scene, so it applies to all
    // scenes alike.
    qIRenderWindowMgr::SetDeveloperFlag(on);
}

bool qCTkGameScene::HasDeveloperFeatures()
{
    return qIRenderWindowMgr::IsDeveloperFlagSet();
}

u32 qCTkGameScene::GetPlayableCharacter() const
{
    return m_pProgressionContext ? m_pProgressionContext->GetCurrentCharacter() : qCTkProgressionSceneContext::kStartCharacter;
}

const qCTString<qChar>& qCTkGameScene::GetDebugLine(u32 index) const
{
    // Returned by reference for an index out of range; being static, it outlives the call.
    static const qCTString<qChar> s_sEmpty;
    return index < kDebugLineCount ? m_asDebugLines[index] : s_sEmpty;
}

void qCTkGameScene::FillDebugLines()
{
    // Cleared in each frame, since the loop at the end hides this line by its being empty when
    // there is no player.
    m_asDebugLines[0].Clear();
    if (const qCEntity* player = GetPlayerEntity())
    {
        m_asDebugLines[0] = qCTString<qChar>("Player position: ");
        AppendVector(m_asDebugLines[0], player->GetPosition());
    }
    m_asDebugLines[1].Clear();
    if (qIGame* game = GetGame())
    {
        m_asDebugLines[1] = qCTString<qChar>("Camera position: ");
        AppendVector(m_asDebugLines[1], game->GetGameCamera().m_v3Eye);
    }
    m_asDebugLines[2] = qCTString<qChar>("Loaded Level : ");
    for (const qSLevelKey& key : GetLoadedLevelKeys())
    {
        const qCTString<qChar>& path = key.m_sSecond;
        const char* data = path.GetData() ? path.GetData() : "";
        const char* slash = std::strrchr(data, '\\');
        // Only the part after the last backslash is shown: "Levels\\Sea.ot" appears as "Sea.ot". A
        // path without one is shown whole.
        m_asDebugLines[2].Append(qCTStringRef<qChar>(slash ? slash + 1 : data));
        m_asDebugLines[2].Append(" / "_qs);
    }
    char text[160];
    std::snprintf(text, sizeof(text), "Difficulty : %s | Lowest Selected Difficulty : %s",
                  qSTkEnumTables::GetDifficultyLabel(m_uDifficulty), qSTkEnumTables::GetDifficultyLabel(m_uLowestDifficulty));
    m_asDebugLines[3] = qCTString<qChar>(text);
    m_asDebugLines[4].Clear();
    if (m_pCutsceneContext)
        m_pCutsceneContext->AppendDebugText(m_asDebugLines[4]);
    m_asDebugLines[5] = qCTString<qChar>("Current PlayState : ");
    if (m_pWorldState)
        m_asDebugLines[5].Append(qCTStringRef<qChar>(qCTkWorldStateSceneContext::GetPlayStateName(m_pWorldState->GetPlayState())));
    m_asDebugLines[6] = qCTString<qChar>("Current checkpoint : ");
    m_asDebugLines[6].Append(m_sCheckpointName);
    m_asDebugLines[7] = qCTString<qChar>("Current Softcheckpoint : ");
    m_asDebugLines[7].Append(m_sSoftCheckpointName);
    for (u32 i = 0; i < kDebugLineCount; ++i)
    {
        m_aoDebugWatermarks[i].SetText(m_asDebugLines[i]);
        // Lines 1 and 2 only with a player and a camera.
        m_aoDebugWatermarks[i].m_bShown = i >= 2 || !m_asDebugLines[i].IsEmpty();
    }
}

namespace
{
qCTString<qChar> StatisticsCountText(const qCStatisticsCollection& statistics)
{
    char text[48];
    std::snprintf(text, sizeof(text), "Statistics : %u samples", statistics.GetCount());
    return qCTString<qChar>(text);
}
} // namespace

void qCTkGameScene::HandleDeveloperShortcuts()
{
    using K = qSInputKeyCode;
    // The keyboard shortcuts need C held down and the second key newly pressed, so holding both
    // does not repeat the action.
    if (IsKeyDown(K::A + 2)) // C
    {
        // 1 to 4: the progression plays character 0 to 3 (the player and the HUD follow).
        for (u32 i = 0; i < 4; ++i)
            if (IsKeyPressed(K::N0 + 1 + i) && m_pProgressionContext)
                m_pProgressionContext->SetCurrentCharacter(i);
        // 5: skins 1 to 4 on and off; 6: skins 5 to 8; the player's look after each change.
        for (u32 set = 0; set < 2; ++set)
        {
            // The first pass listens to key 5 and begins at costume 1, the second to key 6 and
            // begins at costume 5.
            if (!IsKeyPressed(K::N0 + 5 + set) || !m_pProgressionContext)
                continue;
            const i32 first = i32(1 + 4 * set);
            // Character 0 decides for all four: if it already wears the set's first costume, the
            // whole set is taken off again.
            const bool on = m_pProgressionContext->GetCostume(0) != first;
            for (u32 i = 0; i < 4; ++i)
            {
                // With the second set switched on, characters 0 to 3 get costumes 5, 6, 7 and 8.
                // When it is switched off each gets 0.
                m_pProgressionContext->SetCostume(i, on ? first + i32(i) : 0);
                qCTkEntityCpntCharacterController::RefreshPlayerCostume(this);
            }
        }
        if (IsKeyPressed(K::A + 13)) // N
        {
            m_bStatisticsDisplay = !m_bStatisticsDisplay;
            ShowStatisticsWindow(StatisticsCountText(m_oStatistics));
        }
        if (IsKeyPressed(K::A + 6)) // G
            TakeStatisticsSample();
        if (IsKeyPressed(K::A + 3)) // D
            DumpStatistics();
        // Follows the order on the keyboard: 8, 9 and 0 choose difficulty 0, 1 and 2.
        const u32 difficultyKeys[3] = {K::N0 + 8, K::N0 + 9, K::N0};
        for (u32 difficulty = 0; difficulty < 3; ++difficulty)
            if (IsKeyPressed(difficultyKeys[difficulty]))
                SetDifficulty(difficulty);
        if (IsKeyPressed(K::A + 4)) // E
            RequestLevel(21);
        if (IsKeyPressed(K::Backspace))
            RequestSave(SaveForced);
    }
    // On the pad two buttons held together take the place of C, with a third one newly pressed.
    if (IsKeyDown(K::FirstPad + 5) && IsKeyDown(K::FirstPad + 7))
    {
        if (IsKeyPressed(K::FirstPad + 14))
            TakeStatisticsSample();
        if (IsKeyPressed(K::FirstPad + 4))
            DumpStatistics();
    }
}

void qCTkGameScene::ShowStatisticsWindow(const qCTStringRef<qChar>& text)
{
    m_oStatisticsWindow.SetText(text);
    m_oStatisticsWindow.m_bShown = true;
    m_fStatisticsWindowTime = 0.0f;
}

void qCTkGameScene::TakeStatisticsSample()
{
    // No sample is added while a dump is still being written.
    if (m_bDumpRunning)
        return;
    const qIGame* game = GetGame();
    const f32 time = game ? game->GetTime().m_fTotal : 0.0f;
    if (!m_oStatistics.AddSample(time, true, true))
        return;
    ShowStatisticsWindow(StatisticsCountText(m_oStatistics));
    qLogInfo("Game: statistics sample %u taken", m_oStatistics.GetCount());
}

bool qCTkGameScene::DumpStatistics()
{
    qISavesManager& saves = GetSavesManager();
    // A busy manager would drop the save in flight for the dump (its buffer list is replaced) and
    // report that save's end as the dump's: the samples wait for a later request.
    if (m_bDumpRunning || m_oStatistics.GetCount() == 0 || !saves.IsIdle())
        return false;
    // Set before the save starts, because OnStatisticsDumpDone ignores a finish that comes while
    // no dump is marked as running.
    m_bDumpRunning = true;
    char prefix[48];
    // The file name counts levels from one: with m_uCurrentLevel at 4 it begins with
    // "StatDump_LVL5_", followed by the local time.
    std::snprintf(prefix, sizeof(prefix), "StatDump_LVL%u_", m_uCurrentLevel + 1);
    qCTString<qChar> name(prefix);
    qSDateTime::NowLocal().AppendForFileName(name);
    m_oStatDump.Setup(&m_oStatistics, name);
    // Connected before the save is started, so that its end is not missed however soon it comes.
    saves.m_oOnSaveFinished.ConnectMember<&qCTkGameScene::OnStatisticsDumpDone>(this);
    qLogInfo("Game: statistics dump %s of %u samples", name.CStr(), m_oStatistics.GetCount());
    saves.SaveItem(&m_oStatDump, 0.0f);
    ShowStatisticsWindow(name);
    // The next dump holds only samples taken from here on.
    m_oStatistics.Clear();
    return true;
}

void qCTkGameScene::OnStatisticsDumpDone(bool ok)
{
    if (!m_bDumpRunning)
        return;
    m_bDumpRunning = false;
    // The saves manager reports the end of other saves too, so the scene listens only while its
    // own dump is running.
    GetSavesManager().m_oOnSaveFinished.RemoveMember<&qCTkGameScene::OnStatisticsDumpDone>(this);
    if (!ok)
        qLogWarn("Game: statistics dump %s failed", m_oStatDump.m_sName.CStr());
    // The buffer and the pointer to the statistics are let go as soon as the manager has finished
    // with them, whether the dump succeeded or not.
    m_oStatDump.m_oData.Clear();
    m_oStatDump.m_pObject = nullptr;
}

void qCTkGameScene::OpenShop()
{
    qIGame* game = GetGame();
    qIGameState* play = game ? game->GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()) : nullptr;
    if (!play && !m_bShopWithoutPlayLogged)
    {
        // Remembered so that an event arriving again and again logs this only once.
        m_bShopWithoutPlayLogged = true;
        qLogInfo("Shop: not opened, no play state (the shop opens in play after New game, not with -skipmenus)");
    }
    // A state only queued on the play state (a tutorial) waits: it follows once the shop closes.
    if (!play || play->GetChild())
        return;
    auto* shop = new qCTkShopMenuGs();
    // Scene and background are set before the state is pushed, so the shop has them from its first
    // moment on the stack.
    shop->SetScene(this);
    shop->m_bShowMainBackground = true;
    play->PushChild(shop);
    qTkMenus::PlayUiEffect(14);
}

void qCTkGameScene::ShowTutorial(u32 index)
{
    qIGame* game = GetGame();
    qIGameState* play = game ? game->GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()) : nullptr;
    // Each of the four tutorials is shown once per game; ResetCurrentSlot clears the marks. A
    // request outside play sets no mark and can succeed later.
    if (index >= 4 || m_abTutorialShown[index] || !play)
        return;
    auto* tutorial = new qCTkTutorialGs();
    tutorial->m_bNotifyOnConfirm = true;
    tutorial->m_bShowMainBackground = false;
    // Pushed by the play state's next walk, not inside the event that asked for it.
    play->SetPendingChild(tutorial);
    m_abTutorialShown[index] = true;
}

bool qCTkGameScene::IsStateOnStack(const char* className) const
{
    const qIGame* game = GetGame();
    // The class is looked up by name at run time. A name that is not registered gives no class,
    // and the answer is then false.
    qIMetaClass* meta = FindMetaClassByName(className, false);
    return game && meta && game->GetStateStack().FindStateOfKind(meta) != nullptr;
}

void qCTkGameScene::StartDeathTimer()
{
    // With a delay of 2 in the settings the timer runs for 5 seconds, the same as without
    // settings.
    m_fRespawnCountdown = m_pInGameSettings ? m_pInGameSettings->GetRespawnDelay() + 3.0f : 5.0f;
}

void qCTkGameScene::OnPlayerCaught()
{
    m_bPlayerCaught = true;
    // Being caught once spoils the undetected run for this visit: Respawn clears the mark above
    // but not this one, which only a new request for level 12 sets again.
    m_bVillainLevelUndetected = false;
}

void qCTkGameScene::SetCameraDirection(const qCVec3* direction)
{
    m_bHasCameraDirection = false;
    if (direction)
    {
        const f32 length2 = direction->m_fX * direction->m_fX + direction->m_fY * direction->m_fY +
                            direction->m_fZ * direction->m_fZ;
        // A vector shorter than about 0.0017 is treated as no direction, since dividing by its
        // length would give a useless result.
        if (length2 > 3e-6f)
        {
            // Stored with length one: (0, 0, 5) becomes (0, 0, 1).
            const f32 inverse = 1.0f / std::sqrt(length2);
            m_v3CameraDirection = qCVec3(direction->m_fX * inverse, direction->m_fY * inverse, direction->m_fZ * inverse);
            m_bHasCameraDirection = true;
        }
    }
    // Set in each case, also when a direction is withdrawn, so that the camera works out its place
    // anew.
    m_bCameraReevaluate = true;
}

bool qCTkGameScene::AreSectorsSettled() const
{
    // Without the entity context there are no sectors to wait for.
    if (!m_pEntitySceneContext)
        return true;
    for (qCEntitySectorGo* sector : m_pEntitySceneContext->GetSectors())
    {
        if (sector->IsPassRunning())
            return false;
        // Only the game's own kind of sector knows pending changes; others are judged by their
        // running pass alone.
        if (const auto* game = dynamic_cast<const qCTkEntitySectorGo*>(sector); game && game->HasPendingChange())
            return false;
    }
    return true;
}

bool qCTkGameScene::GetCameraDirection(qCVec3& out) const
{
    if (m_bHasCameraDirection)
        out = m_v3CameraDirection;
    // The result says whether the camera is asked to look again, not whether a direction was
    // written. Without a forced one the output keeps what the caller put there.
    return m_bCameraReevaluate;
}

// Runs once per update, so the frustum tests answer for the game camera as it stands at that point
// of the frame.
void qCTkGameScene::RebuildFrustum()
{
    qIGame* game = GetGame();
    if (!game)
        return;
    // The game camera's view volume at the main window's shape (16:9 while there is none).
    qCUInt2 size(16, 9);
    if (const qCUIWindow* window = game->GetMainWindow(); window && window->GetRect().m_iWidth > 0 &&
                                                          window->GetRect().m_iHeight > 0)
        size = qCUInt2(u32(window->GetRect().m_iWidth), u32(window->GetRect().m_iHeight));
    qCMatrix4 viewProjection;
    game->GetGameCamera().GetViewProjMatrix(size, viewProjection);
    qCVec4 planes[6];
    ExtractFrustumPlanes(planes, viewProjection);
    SetFrustumPlanes(planes, 6);
}

void qCTkGameScene::SetFrustumPlanes(const qCVec4* planes, u32 count)
{
    // Limited to the six planes the array holds. With a count of zero the sphere test finds
    // nothing to exclude and lets everything pass.
    m_uFrustumPlaneCount = std::min<u32>(count, 6);
    for (u32 i = 0; i < m_uFrustumPlaneCount; ++i)
        m_av4Frustum[i] = planes[i];
}

bool qCTkGameScene::IsSphereInFrustum(const qCVec3& centre, f32 radius) const
{
    for (u32 i = 0; i < m_uFrustumPlaneCount; ++i)
    {
        const qCVec4& p = m_av4Frustum[i];
        // The normals point outwards and W is the plane's distance along them. With a plane (1, 0,
        // 0, 10) and radius 2, a centre at x 11 still counts as inside and one at 13 does not.
        // Near the edges a sphere may pass although it lies just outside, because each plane is
        // tested on its own.
        if (p.m_fX * centre.m_fX + p.m_fY * centre.m_fY + p.m_fZ * centre.m_fZ > p.m_fW + radius)
            return false;
    }
    return true;
}

bool qCTkGameScene::IsPointInFrustum(const qCVec3& point) const
{
    return IsSphereInFrustum(point, 0.0f);
}

void qCTkGameScene::RequestCameraCut()
{
    if (m_pCameraContext)
        m_pCameraContext->RequestCut();
}
