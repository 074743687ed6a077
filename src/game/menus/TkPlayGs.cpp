/*
 * Runs a game from its start to the return to the menus. Enter finds the scene, loads the in-game
 * settings, chooses a level from the save slot, the last level played or a new game, then requests
 * it and starts its music. While the state is active, PostUpdate opens the pause and the second
 * player's menu and handles the cheat teleport. Leave takes these steps back and restarts the menu
 * music. Nearly everything works through m_pScene, which Enter must have found first.
 */
#include "game/menus/TkPlayGs.h"

#include "app/Engine.h"
#include "game/menus/TkRootGs.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInGameSettingsGo.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/screens/TkLoadingScreen.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/menus/TkPlayer2MenuGs.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/SceneLevelSet.h"
#include "input/InputModule.h"
#include "kernel/files/File.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

qCTkPlayGs* qCTkPlayGs::s_pInstance = nullptr;

namespace
{
// Loading, unloading and the test in UnloadGameLevel all build the path here, so that they compare
// equal.
qCResourceRef InGameSettingsPath()
{
    return qCResourceRef(qCTStringRef<>(qCTkPlayGs::kInGameSettingsArchive),
                         qCTStringRef<>(qCTkPlayGs::kInGameSettingsLevel));
}

void FillPlay(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins play"_qs);
}

// The input context's "Navigate Start" action; null without one.
qCInputKeyAction* StartAction(const qCTkGameScene& scene)
{
    const qCTkInputSceneContext* input = scene.GetInputSceneContext();
    if (!input)
        return nullptr;
    // The action is found by its name, so its index may change without touching this code; the
    // name may not.
    for (u32 i = 0; i < input->GetActionCount(); ++i)
        if (std::strcmp(qCTkInputSceneContext::GetActionName(i), "Navigate Start") == 0)
            return input->GetAction(i);
    return nullptr;
}

// Cheat mode's teleport keys, read raw: T pressed while C is held.
bool TeleportKeysPressed()
{
    using K = qSInputKeyCode;
    // Letter codes are counted from A: 19 further is T, 2 further is C. T must be newly pressed,
    // so holding both keys teleports once.
    const qSInputKeyState& t = GetInputKeyState(K::A + 19);
    return GetInputKeyState(K::A + 2).IsDown() && t.IsJustPressed() && !t.IsBlocked();
}
} // namespace

qCTkPlayGs::qCTkPlayGs()
{
    m_eCursorMode = CursorHide;
    s_pInstance = this;
}

qCTkPlayGs::~qCTkPlayGs()
{
    // When a newer state has already taken the pointer, destroying the older one must not clear
    // it.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void qCTkPlayGs::Enter(const qSTime& time)
{
    qCGamePlayGs::Enter(time);
    // A state made by name (the main menu's rows) plays in the root state's scene.
    if (!m_pScene)
        if (qCTkRootGs* root = qCTkRootGs::GetInstance())
            m_pScene = &root->GetScene();
    // Giving up here leaves m_pScene null, which PostUpdate and Leave test for. The helpers called
    // further down, such as LogChosenLevel and StartLevelMusic, use it without a test.
    if (!m_pScene)
    {
        qLogError("qCTkPlayGs: no game scene to play in");
        return;
    }
    // The in-game settings level, when the data has one; a scene that holds in-game settings
    // already (a root started without the menus loads them) keeps its own.
    const qCResourceRef settings = InGameSettingsPath();
    // On this path m_bInGameSettingsLoaded stays false, so Leave does not unload settings that
    // this state did not load.
    if (m_pScene->GetInGameSettings())
        qLogInfo("qCTkPlayGs: the scene's in-game settings are kept");
    else if (settings.ReadPathExists())
    {
        m_bInGameSettingsLoaded = m_pScene->GetLevelSet().LoadLevel(settings, nullptr, true);
        if (m_bInGameSettingsLoaded)
            qLogInfo("qCTkPlayGs: %s\\%s loaded", kInGameSettingsArchive, kInGameSettingsLevel);
    }
    else
        qLogInfo("qCTkPlayGs: no %s\\%s in the data: played without it", kInGameSettingsArchive, kInGameSettingsLevel);
    const qCTkSavesSceneContext* saves = m_pScene->GetSavesSceneContext();
    // Slots count from 0 here and from 1 in the log: slot 0 is logged as 1.
    const u32 slot = saves ? saves->GetCurrentSlot() : kNewGameSlot;
    if (m_bLoadFromSave && saves && saves->IsSlotUsed(slot))
    {
        // The slot's game: its level and difficulty, its checkpoint once the level is there.
        m_uChosenLevel = m_pScene->ContinueFromSlot();
        qLogInfo("qCTkPlayGs: continuing save slot %u at level %u, difficulty %u", slot + 1, m_uChosenLevel,
                 m_pScene->GetDifficulty());
    }
    else if (m_bLoadFromSave)
    {
        // Continuing: the level the scene last played, its difficulty kept.
        m_uChosenLevel = m_pScene->HasCurrentLevel() ? m_pScene->GetCurrentLevel() : m_pScene->GetPreviousLevel();
        // Play has levels 0 to 14: 14 is continued as it is, while 15 or more falls back to level
        // 0.
        if (m_uChosenLevel >= 15)
            m_uChosenLevel = 0;
        qLogInfo("qCTkPlayGs: continuing at level %u, difficulty %u", m_uChosenLevel, m_pScene->GetDifficulty());
    }
    else
    {
        // The save menu chose the slot and the difficulty; without it, the first slot at normal.
        if (!m_pScene->IsSaveSlotSelected())
        {
            // The slot has to be selected before ResetCurrentSlot below, which works on the
            // current slot. A slot already chosen keeps its own difficulty.
            m_pScene->SelectSaveSlot(kNewGameSlot);
            m_pScene->SetDifficulty(kNewGameDifficulty);
        }
        m_pScene->ResetCurrentSlot();
        const qCTkRootSettingsGo* root = m_pScene->GetRootSettings();
        m_uChosenLevel = root ? root->GetStartLevel() : 0;
        qLogInfo("qCTkPlayGs: a new game in save slot %u at difficulty %u, from level %u",
                 (saves ? saves->GetCurrentSlot() : kNewGameSlot) + 1, m_pScene->GetDifficulty(), m_uChosenLevel);
    }
    LogChosenLevel();
    qCTString<qChar> ini;
    AppendExecutableFolder(ini);
    ini.Append(qCTStringRef<qChar>(kStartLevelFile));
    // The ini file is looked for beside the executable, whatever the working directory. It can
    // replace the path for a continued game as well as a new one, while m_uChosenLevel keeps its
    // number.
    m_oStartLevelPath = BuildStartLevelPath(m_pScene->GetRootSettings(), m_uChosenLevel, ini);
    m_pScene->RequestLevel(m_uChosenLevel);
    StartLevelMusic();
    m_pScene->GetHud().SetVisible(true, false);
    if (qCTkSavesSceneContext* saves = m_pScene->GetSavesSceneContext())
        saves->GetSettingsProfile().StopMainMenuSounds();
    m_eCursorMode = CursorHide;
}

void qCTkPlayGs::StartLevelMusic()
{
    qCTkInGameSettingsGo* settings = m_pScene->GetInGameSettings();
    // The music event lives in the in-game settings, so Enter calls this only after it has tried
    // to load them. Playing without music is a normal case, logged as information; only an event
    // that fails to start is a warning.
    if (!settings || settings->m_oGameEvent.GetDescription().IsNull())
    {
        qLogInfo("qCTkPlayGs: no level music (%s)", settings ? "the in-game settings' event has none" : "no in-game settings");
        return;
    }
    qCTString<qChar> name;
    settings->m_oGameEvent.GetDisplayName(name);
    if (settings->m_oGameEvent.Play2d(m_oLevelMusic))
        qLogInfo("qCTkPlayGs: level music %s started", name.CStr());
    else
        qLogWarn("qCTkPlayGs: the level music %s did not start", name.CStr());
}

void qCTkPlayGs::StopLevelMusic()
{
    if (!m_oLevelMusic.HasInstance())
        return;
    m_oLevelMusic.Stop(true);
    m_oLevelMusic.Release();
    qLogInfo("qCTkPlayGs: level music stopped");
}

void qCTkPlayGs::LogChosenLevel() const
{
    const qCTkRootSettingsGo* root = m_pScene->GetRootSettings();
    if (!root || m_uChosenLevel >= qCTkRootSettingsGo::kLevelCount)
    {
        qLogInfo("qCTkPlayGs: play level %u (no level table)", m_uChosenLevel);
        return;
    }
    const qCResourceRef& level = root->GetLevel(m_uChosenLevel).m_oLevelRef;
    qLogInfo("qCTkPlayGs: play level %u is %s\\%s", m_uChosenLevel, level.m_sFolder.CStr(), level.m_sName.CStr());
}

// Takes a level name from the first line of the text and refuses one that could lead out of
// "Levels". For example "  World\Cave \r\nnotes" gives "World/Cave". On refusal it logs the
// reason, returns false and leaves outName untouched; a null text counts as empty.
bool qCTkPlayGs::ParseStartLevelText(const char* text, const char* file, qCTString<qChar>& outName)
{
    // The first line, without the blanks around it.
    std::string name(text ? text : "");
    name = name.substr(0, name.find_first_of("\r\n"));
    const size_t first = name.find_first_not_of(" \t");
    // A line of blanks has no first character to keep and becomes empty, which is refused below.
    // For "  ab " first is 2 and the last kept index 3, so 3 - 2 + 1 = 2 characters remain.
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") - first + 1);
    // Done before the checks, so that testing for '/' covers both kinds of separator.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    const char* refused = nullptr;
    if (name.empty())
        refused = "names no level";
    else if (name[0] == '/' || name.find(':') != std::string::npos)
        refused = "names a path outside \"Levels\"";
    else if (std::any_of(name.begin(), name.end(), [](char c) { return u8(c) < 0x20; }))
        refused = "holds control characters";
    else
        for (size_t at = 0; at <= name.size();)
        {
            // Each part between slashes is compared whole: "a/../b" is refused at its second part,
            // while "a..b" passes. Without another slash, end is the size of the name, and at then
            // steps past it and ends the loop.
            const size_t end = std::min(name.find('/', at), name.size());
            if (name.compare(at, end - at, "..") == 0)
            {
                refused = "names a path outside \"Levels\"";
                break;
            }
            at = end + 1;
        }
    if (refused)
    {
        qLogWarn("%s %s: the level table's start level is kept", file, refused);
        return false;
    }
    outName.Assign(qCTStringRef<qChar>(name.c_str()));
    return true;
}

// Starts from the table's path for the level, or an empty one without settings or for a level past
// the table. Only an ini file that can be read and holds an accepted name replaces it; a missing,
// unreadable or refused one leaves the path as it was.
qCResourceRef qCTkPlayGs::BuildStartLevelPath(const qCTkRootSettingsGo* settings, u32 level,
                                              const qCTString<qChar>& iniPath)
{
    qCResourceRef path;
    if (settings && level < qCTkRootSettingsGo::kLevelCount)
        path = settings->GetLevel(level).m_oLevelRef;
    const qCFilePath file(iniPath);
    if (!FileExists(file))
        return path;
    qCTString<qChar> text;
    qCTString<qChar> name;
    if (!ReadTextFile(file, text))
        qLogWarn("%s could not be read: the level table's start level is kept", ToPosixPath(file).c_str());
    else if (ParseStartLevelText(text.CStr(), iniPath.CStr(), name))
    {
        path = qCResourceRef("Levels"_qs, name);
        qLogInfo("qCTkPlayGs: %s names the start level %s", ToPosixPath(file).c_str(), name.CStr());
    }
    return path;
}

void qCTkPlayGs::Leave(const qSTime& time)
{
    // Outside the scene test, so that the cursor is released even when Enter found no scene.
    CaptureMouse(false);
    if (m_pScene)
    {
        m_pScene->GetHud().SetVisible(false, false);
        // The game is stopped while its levels are taken out and started again below for the
        // menus, once their music is back.
        m_pScene->TimedStopGame();
        // A level asked for during play and not there yet belongs to the game that ended.
        m_pScene->DropLevelRequest();
        m_pScene->DeselectSaveSlot();
        // Must come before the in-game settings are unloaded: it tells whether play had a level of
        // its own by looking for those settings at the end of the loaded list.
        UnloadGameLevel();
        StopLevelMusic();
        if (m_bInGameSettingsLoaded)
        {
            m_pScene->GetLevelSet().UnloadLevel(InGameSettingsPath());
            qLogInfo("qCTkPlayGs: %s\\%s unloaded", kInGameSettingsArchive, kInGameSettingsLevel);
        }
        m_bInGameSettingsLoaded = false;
        // The menu's music and background come back.
        qTkMenuMusic::RestartMainMenuMusic(m_pScene);
        qTkMenuMusic::SetMusicSequence(m_pScene, 1.0f);
        m_pScene->TimedStartGame();
        const qIEngine* engine = qIEngine::GetInstance();
        if (engine && engine->GetInternalSettings().m_bCheatsAllowed)
            m_pScene->DumpStatistics();
        // A second player's pad still awaited goes with the game.
        if (qCTkInputSceneContext* input = m_pScene->GetInputSceneContext(); input && input->IsPlayer2Joined())
            input->Player2Quit();
    }
    qCGamePlayGs::Leave(time);
}

void qCTkPlayGs::UnloadGameLevel()
{
    // With the in-game settings loaded last, play never got a level of its own: what the scene
    // holds as its master level then belongs to the menus.
    const qSResourcePath level = m_pScene->GetMasterLevel();
    const qCSceneLevelSet::Paths& loaded = m_pScene->GetLevelSet().GetLoadedPaths();
    // Loaded paths ending in the settings mean that no game level followed them, so nothing is
    // unloaded; with a level after the settings, the master level goes. The empty test comes
    // before the index, since a count of 0 has no last entry.
    if (level.IsEmpty() || loaded.IsEmpty() || loaded[loaded.GetCount() - 1] == InGameSettingsPath())
        return;
    m_pScene->UnloadMasterLevel();
    qLogInfo("qCTkPlayGs: game level %s\\%s unloaded", level.GetFolder().CStr(), level.GetName().CStr());
}

void qCTkPlayGs::OnUncovered(const qSTime&)
{
    m_eCursorMode = CursorHide;
}

void qCTkPlayGs::Activate(const qSTime& time)
{
    qCGamePlayGs::Activate(time);
    // The cursor is locked only while this state is the active one; Deactivate gives it back to
    // whatever takes over, such as the pause.
    CaptureMouse(true);
}

void qCTkPlayGs::Deactivate(const qSTime& time)
{
    qCGamePlayGs::Deactivate(time);
    CaptureMouse(false);
}

void qCTkPlayGs::CaptureMouse(bool capture)
{
    // Calls that change nothing stop here, so Leave after Deactivate does not release the lock a
    // second time.
    if (capture == m_bMouseCaptured)
        return;
    m_bMouseCaptured = capture;
    if (qCInputModule* input = qCInputModule::GetInstance())
        input->SetCursorLock(capture);
}

void qCTkPlayGs::PostUpdate(const qSTime& time)
{
    qCGamePlayGs::PostUpdate(time);
    // Everything below waits for an active state and a started scene, including the countdown to
    // the second player's menu, which stands still during a pause.
    if (!m_pScene || !IsActive() || !m_pScene->IsStarted())
        return;
    // The press is used up even when no pause opens, so that it never reaches the game.
    qCInputKeyAction* start = StartAction(*m_pScene);
    // A press that something else has consumed, or an action whose category is switched off, does
    // not open the pause.
    if (start && start->IsJustStroke() && !start->IsConsumed() && !start->IsDisabledByCategory())
    {
        start->ConsumeKeys();
        if (m_pScene->IsPauseAllowed())
        {
            auto* pause = new qCTkGamePauseGs();
            pause->SetScene(m_pScene);
            PushChild(pause);
        }
        else if (!m_bPauseRefusedLogged)
        {
            // Later refusals are silent, so pressing start again and again does not fill the log.
            m_bPauseRefusedLogged = true;
            qLogInfo("qCTkPlayGs: the level does not allow pausing");
        }
    }
    TeleportUnderCursor();
    if (m_bPlayer2Request)
    {
        m_fPlayer2Delay = std::max(m_fPlayer2Delay - time.m_fElapsed, 0.0f);
        // When the delay is over, the request still waits until no child state is present or about
        // to be. A pause pushed earlier in this same update therefore goes first, and the menu
        // follows in a later one.
        if (m_fPlayer2Delay <= 0.0f && !GetChild() && !GetPendingChild())
        {
            m_bPlayer2Request = false;
            // One introduction per level: a later request on the same level is dropped.
            const i64 level = m_pScene->HasCurrentLevel() ? i64(m_pScene->GetCurrentLevel()) : -1;
            if (level == m_iPlayer2MenuLevel)
                qLogInfo("Play: player 2 menu already shown on this level");
            else
            {
                m_iPlayer2MenuLevel = level;
                qLogInfo("Play: player 2 menu requested for %.1f s", static_cast<double>(m_fPlayer2Duration));
                auto* menu = new qCTkPlayer2MenuGs();
                menu->SetPopupDuration(m_fPlayer2Duration);
                PushChild(menu);
            }
        }
    }
}

void qCTkPlayGs::TeleportUnderCursor()
{
    const qIEngine* engine = qIEngine::GetInstance();
    // The keys are read only when cheats are allowed. PostUpdate has already checked m_pScene,
    // which is used below without a test.
    if (!engine || !engine->GetInternalSettings().m_bCheatsAllowed || !TeleportKeysPressed())
        return;
    const qCInputModule* input = qCInputModule::GetInstance();
    const qIGame* game = GetGame();
    if (!input || !game)
        return;
    i32 x = 0, y = 0;
    input->GetMousePosition(x, y);
    m_pScene->TeleportPlayerUnderCursor(game->GetFirstViewCamera(), input->GetWindowWidth(), input->GetWindowHeight(),
                                        qCVec2(f32(x), f32(y)));
}

void qCTkPlayGs::RequestPlayer2Menu(f32 delay, f32 duration)
{
    m_bPlayer2Request = true;
    // A new request replaces the delay and duration of one still waiting. A negative delay becomes
    // 0, and so does NaN or infinity, as an infinite delay would never run down. With 0 the menu
    // can open at the next update that has no child state.
    m_fPlayer2Delay = std::isfinite(delay) ? std::max(delay, 0.0f) : 0.0f;
    m_fPlayer2Duration = duration;
}

// FillPlay is handed over here to give the class its label.
Q_META_CLASS_REGISTER(qCTkPlayGs, qCGamePlayGs, MetaClassOption_NoCopy, &FillPlay)
