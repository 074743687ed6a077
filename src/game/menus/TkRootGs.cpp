#include "game/menus/TkRootGs.h"

#include "audio_video/fmod/FModModule.h"
#include "game/TkElementsScreenGs.h"
#include "game/TkEngineMenusGs.h"
#include "game/TkTestScreenGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game_objects/GameInputAtlas.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkPlayer2MenuGs.h"
#include "game/menus/TkShopMenuGs.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkSettingsProfile.h"
#include "kernel/files/File.h"
#include "kernel/text/Language.h"
#include "ui/video/VideoGs.h"
#include "game_framework/InputKeys.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/game_states/ModalMessageGs.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIWindow.h"
#include "app/CommandLine.h"
#include "app/Engine.h"
#include "game_framework/Game.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/OcclusionSceneContext.h"
#include "game_framework/SavesManager.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "meta/MetaClass.h"
#include "platform/Clock.h"
#include "render/RenderModule.h"
#include "render/pipeline/RenderPipeline.h"
#include "samples/EngineMenusSampleGo.h"
#include "samples/GraphToolSampleGo.h"
#include "samples/LosSampleGo.h"
#include "samples/NavigationSampleGo.h"
#include "samples/PathFindersSampleGo.h"
#include "samples/ToolControlsSampleGo.h"
#include "samples/ToolDockSampleGo.h"
#include "samples/ToolPropertySampleGo.h"
#include "samples/ToolTreeSampleGo.h"
#include "samples/ToolUiSampleGo.h"
#include "samples/TrackEditorSampleGo.h"
#include "samples/UiElementsSampleGo.h"
#include "samples/UiSampleGo.h"

#include <cstring>

namespace
{

const char* const kFrontPhaseNames[] = {"splash videos", "boot loading", "engagement asked again", "engagement allowed",
                                        "engaged", "data loading screen", "player data", "main menu"};
// The marks of the sample roots that show their own view without play.
const u32 kViewSampleMarks[] = {qCToolUiSampleGo::kTypeId,       qCToolControlsSampleGo::kTypeId,
                                qCToolDockSampleGo::kTypeId,     qCToolPropertySampleGo::kTypeId,
                                qCToolTreeSampleGo::kTypeId,     qCTrackEditorSampleGo::kTypeId,
                                qCGraphToolSampleGo::kTypeId,    qCNavigationSampleGo::kTypeId,
                                qCPathFindersSampleGo::kTypeId,  qCLosSampleGo::kTypeId};
} // namespace

qCTkRootGs::qCTkRootGs()
{
    s_pInstance = this;
    m_oScene.SetSceneName("Tk Root Settings"_qs);
    m_oScene.CreateContexts();
    m_oBootLoading.m_pName = "boot";
    m_oDataLoading.m_pName = "data";
    for (u32 i = 0; i < qTkUiResources::kSplashCount; ++i)
    {
        const qSTkSplashVideo& splash = qTkUiResources::GetSplashVideo(i);
        auto* video = new qCVideoGs(splash.m_oVideo, splash.m_oMusic);
        video->m_rMaterial = qTkUiResources::GetVideoMaterial();
        video->m_fMinimumTime = kSplashMinimumTime;
        video->m_uConversionMode = 1;
        GetIntroQueue().Append(video);
    }
}

qCUIWindow* qCTkRootGs::GetSceneUiWindow(const qCGameScene* scene) const
{
    return scene == &m_oScene ? GetRootWindow() : nullptr;
}

qCUIWindow* qCTkRootGs::FindLayer(u32 id)
{
    if (qCGameUiDesktop* desktop = FindGameUiDesktop())
        return desktop->GetLayer(id);
    return GetRootWindow();
}

qSUIRect qCTkRootGs::GetLayerRect()
{
    if (qCGameUiDesktop* desktop = FindGameUiDesktop())
        return desktop->GetMainRect();
    qCUIWindow* root = GetRootWindow();
    return root ? root->GetRect() : qSUIRect();
}

qCTkRootGs::~qCTkRootGs()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

qCRenderPipeline* qCTkRootGs::MainPipeline() const
{
    const auto* game = dynamic_cast<const qCTkGame*>(GetGame());
    return game ? game->GetMainPipeline() : nullptr;
}

void* qCTkRootGs::RequestRootLevel()
{
    const qSResourcePath path{qCTStringRef<>(kRootLevelArchive), qCTStringRef<>(kRootLevelPath)};
    qCSceneLevelSet& levels = m_oScene.GetLevelSet();
    qCLevelRecord* record = nullptr;
    if (!levels.LoadLevel(path, &record, true) || !record)
    {
        qLogWarn("%s\\%s: the game runs without its root level", kRootLevelArchive, kRootLevelPath);
        return nullptr;
    }
    // Without the menus no play state comes to load the in-game settings level: the root loads it,
    // and the samples with it, when the data has them.
    if (!m_bFrontDoor)
    {
        const qCResourceRef samples{qCTStringRef<>(kRootLevelArchive), qCTStringRef<>(kSamplesLevelPath)};
        if (samples.ReadPathExists() && !levels.LoadLevel(samples, nullptr, true))
            qLogWarn("%s\\%s: the samples could not be loaded beside the root level", kRootLevelArchive,
                     kSamplesLevelPath);
        const qCResourceRef inGame{qCTStringRef<>(qCTkPlayGs::kInGameSettingsArchive),
                                   qCTStringRef<>(qCTkPlayGs::kInGameSettingsLevel)};
        if (inGame.ReadPathExists() && levels.LoadLevel(inGame, nullptr, true))
            qLogInfo("Root: without the menus, %s\\%s is loaded beside the root level", qCTkPlayGs::kInGameSettingsArchive,
                     qCTkPlayGs::kInGameSettingsLevel);
    }
    // "-withlevel=Archive\Name": one more level beside the root's (a sample kept out of the
    // default set, since it acts on the whole view).
    if (const char* extra = FindArgumentValue(qSApplicationArgs::GetInstance(), "-withlevel="))
    {
        const char* split = std::strchr(extra, '\\');
        qCLevelRecord* added = nullptr;
        if (!split || split == extra ||
            !levels.LoadLevel(qSResourcePath{qCTStringRef<qChar>(extra, u32(split - extra)),
                                             qCTStringRef<qChar>(split + 1, u32(std::strlen(split + 1)))},
                              &added, true))
            qLogWarn("-withlevel=%s: no such level (Archive\\Name)", extra);
    }
    qCTString<qChar> set;
    for (const qCLevelRecord* loaded : levels.GetRecords())
    {
        if (!set.IsEmpty())
            set.Append(", "_qs);
        set.Append(loaded->m_oPath.GetFolder());
        set.AppendChar('\\');
        set.Append(loaded->m_oPath.GetName());
    }
    qLogInfo("%s: root level set: %s", m_oScene.GetSceneName().CStr(), set.CStr());
    return record;
}

void qCTkRootGs::UnloadLevels()
{
    // Last loaded first.
    qCSceneLevelSet& levels = m_oScene.GetLevelSet();
    while (!levels.GetLoadedPaths().IsEmpty())
    {
        const u32 count = levels.GetLoadedPaths().GetCount();
        const qSResourcePath path = levels.GetLoadedPaths()[count - 1];
        levels.UnloadLevel(path);
        if (levels.GetLoadedPaths().GetCount() == count)
            break;
    }
    levels.UnloadAll();
}

bool qCTkRootGs::PushSampleScreen()
{
    const auto* record = static_cast<qCLevelRecord*>(m_pRootLevel);
    if (!record)
        return false;
    // The tool, navigation and line-of-sight samples' roots draw their own windows and views over
    // the scene, with no play: the HUD stays hidden over them, as over a sample screen.
    for (const u32 mark : kViewSampleMarks)
        if (record->m_oLevel.FindGoOfClass(mark))
        {
            m_bSampleView = true;
            m_oScene.GetHud().SetVisible(false, true);
            break;
        }
    // A root level marked as the UI sample's shows its test screen.
    if (record->m_oLevel.FindGoOfClass(qCUiSampleGo::kTypeId))
        PushChild(new qCTkTestScreenGs());
    else if (record->m_oLevel.FindGoOfClass(qCUiElementsSampleGo::kTypeId))
        PushChild(new qCTkElementsScreenGs());
    // The engine-menus sample's mark: the engine's start-up road and menus run above the root.
    else if (record->m_oLevel.FindGoOfClass(qCEngineMenusSampleGo::kTypeId))
    {
        auto* menus = new qCTkEngineMenusRootGs();
        menus->SetScene(&m_oScene);
        PushChild(menus);
    }
    else
        return false;
    m_bSampleScreen = true;
    m_oScene.GetHud().SetVisible(false, true);
    return true;
}

void qCTkRootGs::Enter(const qSTime& time)
{
    const qSApplicationArgs* args = qSApplicationArgs::GetInstance();
    // The program's own start (an engine with its main window) goes through the front door; a root
    // made without one (tools, tests) loads the root level at once, as "-skipmenus" does, and so
    // does an extra sample level unless "-withmenus" keeps the front door for it.
    const bool program = qIEngine::HasInstance() && qIEngine::GetInstance()->GetMainWindow();
    m_bFrontDoor = (program || s_bFrontDoorWithoutWindow) && !FindArgumentValue(args, "-skipmenus") &&
                   (!FindArgumentValue(args, "-withlevel=") || FindArgumentValue(args, "-withmenus"));
    m_uFrames = 0;
    m_bStartLevelRequested = false;
    m_bSampleScreen = false;
    m_bSampleView = false;
    m_bSampleLevel = !m_bFrontDoor && FindArgumentValue(args, "-withlevel=");
    m_oTimedScreenshots.ReadSwitch(args);
    m_oLineScreenshot.ReadSwitch(args);
    m_oLoggedTimes.ReadSwitch(args);
    m_oScene.SetGame(GetGame());
    m_oScene.InstallScenePartitions();
    if (!m_bFrontDoor)
    {
        qIGameState::Enter(time);
        m_oScene.TimedStartGame();
        m_pRootLevel = RequestRootLevel();
        PushSampleScreen();
        return;
    }
    qCGameStateStack::SetLogChanges(true);
    qCConsolesRootGs::Enter(time);
    qTkUiResources::ReportMissing();
    SetUpFrontDoor();
    if (qCRenderPipeline* pipeline = MainPipeline())
        pipeline->SetSceneShown(false);
    m_oScene.TimedStartGame();
    m_iFrontPhase = Front_Splashes;
    qLogInfo("Root: the front door opens (splash videos, boot loading, engagement, player data, main menu)");
    StartIntros();
}

void qCTkRootGs::SetUpFrontDoor()
{
    qCUIWindow* menu = FindLayer(qTkUiResources::kMenuLayer);
    const qSUIRect rect = GetLayerRect();
    SetEngagementDesc(qSEngagementDesc(&m_oScene, menu, qTkUiResources::GetEngagementLevel(), rect));
    SetEngagementModalDesc(
        qSEngagementDesc(&m_oScene, FindLayer(qTkUiResources::kWarnMessageLayer), qTkUiResources::GetEngagementModalLevel(), rect));

    m_oBootLoading.m_dLoad = qCTDelegate<void(const qSLoadingScreenArgs&)>::FromMember<&qCTkRootGs::OnBootShown>(this);
    m_oBootLoading.m_dFinished = qCTDelegate<void(const qSLoadingScreenArgs&)>::FromMember<&qCTkRootGs::OnBootFinished>(this);
    m_oBootLoading.Setup(&m_oScene, GetRootWindow());
    m_oBootLoading.m_bShowProgress = true;
    m_oBootLoading.m_fGaugeSpan = kBootGaugeSpan;
    m_oDataLoading.m_dLoad = qCTDelegate<void(const qSLoadingScreenArgs&)>::FromMember<&qCTkRootGs::OnDataShown>(this);
    m_oDataLoading.Setup(&m_oScene, GetRootWindow());
    m_oDataLoading.m_bShowProgress = true;
    m_oDataLoading.m_fGaugeSpan = kDataGaugeSpan;
    // The scene's loading screen lies in the top layer, over the HUD that play shows under it.
    m_oScene.SetUpLevelLoadingScreen(FindLayer(qTkUiResources::kNowSavingLayer));

    qCModalSystemMessageGs::SetWindowDesc(&m_oScene, qTkUiResources::GetSystemMessageLevel(),
                                          FindLayer(qTkUiResources::kWarnMessageLayer), rect,
                                          qCTDelegate<void(u32)>::FromMember<&qCTkRootGs::OnMessagePause>(this));
    // The messages answer the menus' actions of the input context, with their pad buttons.
    using A = qSTkInputActions;
    qCModalSystemMessageGs::SetKeys(qTkMenuUi::Action(&m_oScene, qTkMenuUi::kValidate),
                                    qTkMenuUi::Action(&m_oScene, qTkMenuUi::kCancel));
    qCModalSystemMessageGs::SetNavigationKeys(
        qTkMenuUi::Action(&m_oScene, A::NavigateUp), qTkMenuUi::Action(&m_oScene, A::NavigateDown),
        qTkMenuUi::Action(&m_oScene, A::NavigateRight), qTkMenuUi::Action(&m_oScene, A::NavigateLeft));
    // Only when the game has its "GAM" text bank.
    m_bTextBankListened =
        AddLanguageListener("GAM"_qs, qCLanguageListener::FromMember<&qCTkRootGs::OnTextBankChanged>(this));
}

void qCTkRootGs::OnMessagePause(u32 open)
{
    // The pause, the shop and the second player's menu keep the scene's pause as they set it.
    if (IsPausingMenuOpen())
        return;
    m_oScene.SetPaused(open != 0);
}

bool qCTkRootGs::IsPausingMenuOpen() const
{
    const qCGameStateStack* stack = GetStack();
    return stack && (stack->FindStateOfKind(qCTkGamePauseGs::GetStaticMetaClass()) ||
                     stack->FindStateOfKind(qCTkShopMenuGs::GetStaticMetaClass()) ||
                     stack->FindStateOfKind(qCTkPlayer2MenuGs::GetStaticMetaClass()));
}

void qCTkRootGs::OnBootShown(const qSLoadingScreenArgs&)
{
    m_pRootLevel = RequestRootLevel();
    // The loading and menu music are heard at the profile's volumes from their start.
    qTkMenuMusic::RestartMainMenuMusic(&m_oScene);
    qTkMenuMusic::SetMusicSequence(&m_oScene, 0.0f);
}

void qCTkRootGs::OnBootFinished(const qSLoadingScreenArgs&)
{
    m_iFrontPhase = Front_EngagementAllowed;
    qLogInfo("Root: front door at %s", kFrontPhaseNames[m_iFrontPhase]);
    // A sample's root level shows its own screens instead of the game's menus.
    if (PushSampleScreen())
        return;
    SetReadyForEngagement();
    RefreshDisconnectionTexts();
}

void qCTkRootGs::OnWaitForEngagement(bool fromBoot)
{
    if (!fromBoot)
        m_iFrontPhase = Front_EngagementAgain;
}

void qCTkRootGs::OnEngaged(const qSTime&)
{
    m_iFrontPhase = Front_Engaged;
    qLogInfo("Root: front door at %s", kFrontPhaseNames[m_iFrontPhase]);
    m_oDataLoading.Show(0.0f, true);
}

void qCTkRootGs::OnDataShown(const qSLoadingScreenArgs&)
{
    m_iFrontPhase = Front_DataLoad;
    m_bDataLoadAborted = false;
    m_bDataLoadEnded = false;
    qCTkSavesSceneContext* saves = m_oScene.GetSavesSceneContext();
    if (!saves)
    {
        FinishDataLoad();
        return;
    }
    m_pListenedSaves = saves;
    saves->m_oOnRequestFinished.ConnectMember<&qCTkRootGs::OnSavesFinished>(this);
    // A manager that works at once answers each read inside its request: the end waits until
    // every read is asked for (else the menu would open before the later slots were read).
    m_bIssuingReads = true;
    // The settings record first (the window took its own copy before it opened); then the profile
    // and every slot, slot 0 first.
    saves->QueueSettingsLoad();
    if (!m_bDataLoadAborted)
        saves->RequestLoadProfile();
    for (u32 slot = 0; slot < saves->GetSlotCount() && !m_bDataLoadAborted; ++slot)
        saves->Request(SaveTarget_Slot, SaveOperation_Load, i32(slot));
    m_bIssuingReads = false;
    if (m_bDataLoadEnded)
        FinishDataLoad();
}

void qCTkRootGs::OnSavesFinished(qSSaveRequest* request)
{
    if (!request || !m_pListenedSaves || m_iFrontPhase != Front_DataLoad)
        return;
    if (request->m_eResult == SaveResult_ReadSessionFailed)
    {
        const u32 dropped = m_pListenedSaves->GetQueuedCount();
        m_pListenedSaves->ClearRequests();
        m_bDataLoadAborted = true;
        qLogWarn("Root: player data: the saves could not begin reading (%s %s, status 1): %u queued reads dropped",
                 qCSavesSceneContext::GetTargetName(request->m_eTarget),
                 qCSavesSceneContext::GetOperationName(request->m_eOperation), dropped);
    }
    const bool slot0 = request->m_eTarget == SaveTarget_Slot && request->m_eOperation == SaveOperation_Load &&
                       request->m_iSlot == 0;
    if (!slot0 && !m_bDataLoadAborted)
        return;
    m_bDataLoadEnded = true;
    if (!m_bIssuingReads)
        FinishDataLoad();
}

void qCTkRootGs::StopListeningToSaves()
{
    if (m_pListenedSaves)
        m_pListenedSaves->m_oOnRequestFinished.RemoveMember<&qCTkRootGs::OnSavesFinished>(this);
    m_pListenedSaves = nullptr;
}

void qCTkRootGs::FinishDataLoad()
{
    m_bDataLoadEnded = false;
    qCTkSavesSceneContext* saves = m_oScene.GetSavesSceneContext();
    u32 used = 0;
    if (saves)
    {
        for (u32 slot = 0; slot < qCTkSavesSceneContext::kSlotCount; ++slot)
            used += saves->IsSlotUsed(slot) ? 1 : 0;
        saves->SetLoaded(true);
    }
    if (m_bDataLoadAborted)
        qLogInfo("Root: player data: loading stopped at a read that could not begin; the menu opens with what was read");
    else if (used == 0)
        qLogInfo("Root: player data: no save yet in %s, a new progression",
                 ToPosixPath(GetSavesManager().GetFolder()).c_str());
    else
        qLogInfo("Root: player data: %u of %u save slots in use in %s", used, qCTkSavesSceneContext::kSlotCount,
                 GetSavesManager().GetFolder().CStr());
    m_iFrontPhase = Front_MainMenu;
    qLogInfo("Root: front door at %s", kFrontPhaseNames[m_iFrontPhase]);
    // The options, sounds, text language and keys of the settings profile (the window and its
    // quality were taken before the window opened).
    if (saves)
    {
        saves->GetSettingsProfile().ApplyAll();
        qLogInfo("Root: the settings profile applied");
    }
    // Without its description the indicator stays off.
    if (!m_oNowSavingHolder.IsLoaded() &&
        m_oNowSavingHolder.Load(&m_oScene, qTkUiResources::GetNowSavingLevel(), FindLayer(qTkUiResources::kNowSavingLayer),
                                GetLayerRect()))
    {
        qCUIWindow* window = m_oNowSavingHolder.GetWindow();
        window->Show(false, true);
        m_oNowSaving.Bind(window, window->FindDescendantOf<qCUILabel>("SAVE_ICON_LABEL"_qs));
        m_oNowSaving.Listen(m_oScene.GetSavesSceneContext());
    }
    if (!GetChild() && !GetPendingChild())
        PushChild(new qCTkMainMenuGs());
    StopListeningToSaves();
    m_oDataLoading.Stop();
}

void qCTkRootGs::OnTextBankChanged(const qCTStringRef<qChar>&, u32, u32)
{
    RefreshDisconnectionTexts();
}

void qCTkRootGs::RefreshDisconnectionTexts()
{
    if (!m_pProfileSentence || !m_pPadSentence)
        return;
    SetProfileDisconnectedTexts(qCTString<>(), ShownSentenceText(*m_pProfileSentence));
    SetPadDisconnectedTexts(qCTString<>(), ShownSentenceText(*m_pPadSentence));
    qLogInfo("Root: disconnection texts refreshed");
}

qCModalSystemMessageGs* qCTkRootGs::NewMessage() const
{
    return new qCTkModalSystemMessageGs();
}

void qCTkRootGs::ShowPadDisconnected(const qSPadStatusInfo& info)
{
    // An OK-only message: it shows no back prompt.
    qCConsolesRootGs::ShowPadDisconnected(info);
    qTkMenus::PlayUiEffect(19);
    qLogInfo("Root: the master bus pauses while the pad message is open");
    SetMasterBusPaused(true);
    m_bPausedByPadMessage = true;
}

void qCTkRootGs::ShowProfileDisconnected()
{
    qCConsolesRootGs::ShowProfileDisconnected();
    m_oScene.ResetSaveSlots();
    qLogInfo("Root: the profile is gone, its save slots are cleared");
}

void qCTkRootGs::OnPadMessageClosed()
{
    qCConsolesRootGs::OnPadMessageClosed();
    qLogInfo("Root: the master bus resumes");
    SwitchPromptSet(true);
    SetMasterBusPaused(false);
    m_bPausedByPadMessage = false;
}

bool qCTkRootGs::SetMasterBusPaused(bool paused)
{
    qCFModModule* audio = qCFModModule::GetInstance();
    if (!audio)
        return false;
    const qStudio::BusHandle master = audio->GetMasterBus();
    return audio->SetBusPaused(master, paused);
}

void qCTkRootGs::TrackFocus()
{
    if (m_bFocusChangePending)
    {
        m_bFocusChangePending = false;
        m_bFocusLost = !m_bFocused;
        qLogInfo("Root: the application %s the focus", m_bFocused ? "has" : "lost");
        // Without the focus the players' gameplay actions stay off; with it the input context
        // decides again (off during a cutscene).
        if (qCTkInputSceneContext* input = m_oScene.GetInputSceneContext(); input && m_bFocused)
            input->RefreshGameplayInputs();
        else if (!m_bFocused)
            qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, false);
    }
    // A pad message keeps the bus paused until it closes; without a bus the pause waits.
    if (m_bAudioPausePending && !m_bPausedByPadMessage && SetMasterBusPaused(!m_bFocused))
    {
        m_bAudioPausePending = false;
        qLogInfo("Root: the master bus %s", m_bFocused ? "resumes with the focus" : "pauses without the focus");
    }
    bool focused = true;
    if (s_pFocusQuery)
        focused = s_pFocusQuery();
    else if (qIEngine* engine = qIEngine::HasInstance() ? qIEngine::GetInstance() : nullptr; engine && engine->m_pFocusTest)
        focused = engine->m_pFocusTest(engine);
    if (focused != m_bFocused)
    {
        m_bFocused = focused;
        m_bFocusChangePending = true;
        m_bAudioPausePending = true;
    }
}

void qCTkRootGs::OnCovered(const qSTime&)
{
    if (GetChild() && GetChild()->GetMetaClass()->GetTypeId() == qCEngagementGs::kTypeId)
        m_bEngagementLogoPending = true;
}

void qCTkRootGs::ShowEngagementLogo()
{
    if (!m_bEngagementLogoPending)
        return;
    qCEngagementGs* engagement = GetEngagementState();
    if (!engagement || !engagement->GetWindow())
    {
        m_bEngagementLogoPending = engagement != nullptr;
        return;
    }
    qCTkGame::ShowLocalisedVariant(engagement->GetWindow(), "LOGO"_qs);
    m_bEngagementLogoPending = false;
}

void qCTkRootGs::OnUncovering(const qSTime& time)
{
    if (!m_bFrontDoor || m_bSampleScreen)
    {
        // The engine menus' root closing (its main menu quit) ends the game.
        if (GetChild() && GetChild()->GetMetaClass() == qCTkEngineMenusRootGs::GetStaticMetaClass())
            MarkClosing();
        return;
    }
    // After start-up the base closes the root when the state on it leaves (not when a second
    // engagement request closed it).
    const bool menuLeaving = GetChild() && GetChild()->GetMetaClass() == qCTkMainMenuGs::GetStaticMetaClass();
    qCConsolesRootGs::OnUncovering(time);
    if (menuLeaving && IsClosing())
        qLogInfo("Root: the main menu closed; the game ends");
}

void qCTkRootGs::Update(const qSTime& time)
{
    if (!m_bFrontDoor)
        return;
    qCConsolesRootGs::Update(time);
    SwitchPromptSet(false);
}

void qCTkRootGs::SwitchPromptSet(bool force)
{
    qCGameInputAtlasManager* atlases = qCGameInputAtlasManager::GetInstance();
    const qCTkInputSceneContext* input = m_oScene.GetInputSceneContext();
    if (!atlases || !input)
        return;
    const bool keyboard = input->GetPlayerDevice(false) == qCTkInputSceneContext::DeviceKeyboard;
    if (keyboard == atlases->IsKeyboardMode() && !force)
        return;
    if (keyboard != atlases->IsKeyboardMode())
        qLogInfo("Root: %s prompts", keyboard ? "keyboard" : "pad");
    atlases->SetKeyboardMode(keyboard);
    // Without a keyboard set the current one stays.
    atlases->Refresh();
}

void qCTkRootGs::FrontPhaseStep(const qSTime& time)
{
    const f32 dt = time.m_fElapsed;
    switch (m_iFrontPhase)
    {
    case Front_Splashes:
        if (GetPhase() == Phase_WaitReadyForEngage)
        {
            m_iFrontPhase = Front_BootLoading;
            qLogInfo("Root: front door at %s", kFrontPhaseNames[m_iFrontPhase]);
            m_oBootLoading.Show(0.5f, false);
        }
        break;
    case Front_BootLoading:
        m_oBootLoading.Update(dt);
        break;
    case Front_EngagementAgain:
        m_iFrontPhase = Front_EngagementAllowed;
        SetReadyForEngagement();
        break;
    case Front_Engaged:
        m_iFrontPhase = Front_DataLoading;
        break;
    case Front_DataLoading:
    case Front_DataLoad:
        m_oDataLoading.Update(dt);
        break;
    default:
        break;
    }
}

void qCTkRootGs::Leave(const qSTime& time)
{
    qLogInfo("%s: the root state ran %u frames", m_oScene.GetSceneName().CStr(), m_uFrames);
    m_pRootLevel = nullptr;
    StopListeningToSaves();
    m_oBootLoading.Unload();
    m_oDataLoading.Unload();
    m_oScene.UnloadLevelLoadingScreen();
    m_oNowSaving.Listen(nullptr);
    m_oNowSaving.Bind(nullptr, nullptr);
    if (m_oNowSavingHolder.IsLoaded())
        m_oNowSavingHolder.Unload();
    m_oDebugView.Detach();
    m_oScenePass.Detach();
    if (qCRenderPipeline* pipeline = MainPipeline())
        pipeline->SetSceneShown(true);
    if (qCRenderPipeline* pipeline = MainPipeline(); pipeline && pipeline == m_pScenePipeline)
    {
        pipeline->SetScene(0, nullptr);
        pipeline->SetOccluderList(nullptr);
    }
    m_pScenePipeline = nullptr;
    m_oScene.TimedStopGame();
    UnloadLevels();
    if (!m_bFrontDoor)
    {
        qIGameState::Leave(time);
        return;
    }
    if (m_bTextBankListened)
        RemoveLanguageListener("GAM"_qs, qCLanguageListener::FromMember<&qCTkRootGs::OnTextBankChanged>(this));
    m_bTextBankListened = false;
    qCModalSystemMessageGs::GetSettings() = qSModalMessageSettings();
    qCConsolesRootGs::Leave(time);
    qCGameStateStack::SetLogChanges(false);
}

void qCTkRootGs::PostUpdate(const qSTime& time)
{
    if (m_bFrontDoor)
    {
        qCConsolesRootGs::PostUpdate(time);
        ShowEngagementLogo();
        TrackFocus();
        FrontPhaseStep(time);
        m_oNowSaving.UpdateOnClock(GetMonotonicMicroseconds());
    }
    else
        GetSavesManager().Update(time);
    ++m_uFrames;
    // The render module comes with the first window: the debug view joins it once it is there.
    if (!m_oDebugView.IsAttached())
        m_oDebugView.Attach(qIRenderModule::GetInstance(), m_oScene);
    // The main view's pipeline draws the scene once the game has made it; until then the window's
    // scene pass draws its objects under the debug view's camera, before its shapes.
    qCRenderPipeline* pipeline = MainPipeline();
    // Before the player engaged the front door shows its screens over black: the root level's
    // scene is not for the player to see, even between two screens.
    if (pipeline)
        pipeline->SetSceneShown(!m_bFrontDoor || m_iFrontPhase >= Front_Engaged);
    if (pipeline && pipeline != m_pScenePipeline)
    {
        m_oScenePass.Detach();
        pipeline->SetScene(0, &m_oScene.GetSceneGraph());
        // The scene's quad occluders hide what stands behind them from the pipeline's culler.
        pipeline->SetOccluderList(qCOcclusionSceneContext::FindOccluderList(&m_oScene));
        m_pScenePipeline = pipeline;
    }
    if (qIGame* game = GetGame(); game && pipeline)
        m_oDebugView.SetCamera(game->IsFreeCameraFirstView() ? &game->GetFreeCamera() : &game->GetGameCamera());
    else
        m_oDebugView.SetCamera(nullptr);
    if (!pipeline && !m_oScenePass.IsAttached() && qIRenderModule::HasInstance())
    {
        m_oScenePass.SetCamera(qCTkDebugView::kEye, qCTkDebugView::kTarget, qCTkDebugView::kFieldOfView,
                               qCTkDebugView::kNear, qCTkDebugView::kFar);
        m_oScenePass.Attach(qIRenderModule::GetInstance(), &m_oScene.GetSceneGraph());
    }
    if (m_pRootLevel)
    {
        const bool flags[2] = {false, false};
        m_oScene.Frame(time, flags);
        m_oTimedScreenshots.Update(m_oScene.GetSceneTime().m_fTotal, m_oScene.GetSceneName().CStr());
        // After the frame's own lines: a test waiting for the time has them all.
        m_oLoggedTimes.Update(m_oScene.GetSceneTime().m_fTotal, m_oScene.GetSceneName().CStr());
        // Off the front door the root asks for the first play level once the root settings have
        // entered the scene.
        if (!m_bFrontDoor && !m_bStartLevelRequested && m_oScene.GetRootSettings())
        {
            m_bStartLevelRequested = true;
            m_oScene.RequestLevel(0);
        }
    }
}

Q_META_CLASS_REGISTER(qCTkRootGs, qCConsolesRootGs, MetaClassOption_NoCopy, nullptr)
