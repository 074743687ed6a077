#include "game/menus/TkMainMenuGs.h"

#include "app/Engine.h"
#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/menus/TkCheatSaveSelectMenuGs.h"
#include "game/menus/TkGameCreditsGs.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkSettingsMenuGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkSaveMenuGs.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/screens/TkLoadingScreen.h"
#include "game_framework/InputKeys.h"
#include "game_framework/SceneLevelSet.h"
#include "input/PadManager.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "resources/Library.h"
#include "ui/LocalText.h"
#include "ui/elements/Navigation.h"
#include "ui/toolkit/UILabel.h"

Q_META_CLASS_REGISTER(qCTkMainMenuGs, qCGameMainMenuGs, MetaClassOption_NoCopy, nullptr)

namespace
{

// Above, main and below variants by row; null where a row has none.
const char* const kRowNames[3][qCTkMainMenuGs::RowCount] = {
    {"MAIN_BT_CONTINUE_TOP", "MAIN_BT_NEW_TOP", "MAIN_BT_LOAD_TOP", "MAIN_BT_SETTINGS_TOP", "MAIN_BT_CREDIT_TOP",
     nullptr, nullptr},
    {"MAIN_BT_CONTINUE", "MAIN_BT_NEW", "MAIN_BT_LOAD", "MAIN_BT_SETTINGS", "MAIN_BT_CREDIT", "MAIN_BT_QUIT",
     "MAIN_BT_CHEAT_SELECT_SAVE"},
    {nullptr, "MAIN_BT_NEW_DOWN", "MAIN_BT_LOAD_DOWN", "MAIN_BT_SETTINGS_DOWN", "MAIN_BT_CREDIT_DOWN",
     "MAIN_BT_QUIT_DOWN", nullptr},
};
enum : u32
{
    Above = 0,
    Main = 1,
    Below = 2
};

const qCColor kEnabledColour = {1.0f, 1.0f, 1.0f, 1.0f};
const qCColor kDisabledColour = {0.5f, 0.5f, 0.5f, 1.0f};
const qCColor kDebugSelectedColour = {0.46f, 0.26f, 0.16f, 1.0f};

void ShowNow(qCUIWindow* window, bool visible)
{
    if (window)
        window->Show(visible, true);
}

// A sentence of the menus' texts in the current language; the id itself when missing.
qCTString<> MenuText(const char* id)
{
    qCLocalTextRef text{qCTStringRef<>(qTkUiResources::kTextArchive), qCTStringRef<>(qTkUiResources::kTextFile)};
    text.Resolve();
    const qCLocalText* table = text.Get();
    const i32 index = table ? table->FindSentence(qCTStringRef<>(id)) : -1;
    return index >= 0 ? table->GetSentence(u32(index)) : qCTString<>(id);
}
} // namespace

qCTkMainMenuGs::qCTkMainMenuGs()
{
    m_oLevel = qTkUiResources::GetMainMenuLevel();
}

qCTkMainMenuGs::~qCTkMainMenuGs() = default;

const char* qCTkMainMenuGs::GetRowName(u32 row)
{
    return row < RowCount ? kRowNames[Main][row] : "";
}

bool qCTkMainMenuGs::IsRowAvailable(u32 row) const
{
    if (row == Row_Continue)
        return m_bCurrentSave;
    if (row == Row_CheatSelectSave)
        return m_bCheat;
    return row < RowCount;
}

u32 qCTkMainMenuGs::GetNextRow(u32 row, bool down) const
{
    if (down)
    {
        for (u32 next = row + 1; next < RowCount; ++next)
            if (IsRowAvailable(next))
                return next;
        // The wrap from the end of the list.
        for (u32 next = 0; next < RowCount; ++next)
            if (IsRowAvailable(next))
                return next;
        return row;
    }
    for (u32 next = row; next-- > 0;)
        if (IsRowAvailable(next))
            return next;
    return row;
}

void qCTkMainMenuGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    m_pTkScene = root ? &root->GetScene() : nullptr;
    // The developer rows follow the engine's cheat flag.
    if (const qIEngine* engine = qIEngine::GetInstance(); engine && engine->GetInternalSettings().m_bCheatsAllowed)
        m_bCheat = true;
    m_pScene = m_pTkScene;
    m_pParent = qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer);
    qCGameMainMenuGs::Enter(time);
    qCUIWindow* window = m_oHolder.GetWindow();
    if (!window)
        qLogError("%s\\%s: the main menu has no screen; its rows answer no key",
                  m_oLevel.GetFolder().CStr(), m_oLevel.GetName().CStr());
    LoadBackground();
    if (window)
    {
        ShowNow(qTkMenus::FindNamed(window, "BACKGROUND_PICTURE"), false);
        qCTkGame::ShowLocalisedVariant(window, "LOGO"_qs);
        BindRows(window);
        ShowNow(m_pCreditsBackground, false);
        if (auto* version = window->FindDescendantOf<qCUILabel>(m_sVersionLabelName))
            version->Show(m_bCheat, true);
        m_oPrompts.Init(window);
        m_oPrompts.ConnectSelectAction(qSTkBackSelectPrompts::Validate::FromMember<&qCTkMainMenuGs::ActivateSelected>(this));
    }
    ReadSaves();
    Refresh(true);
    qTkMenuMusic::SetMusicSequence(m_pTkScene, 1.0f);
    m_oLoadingScreen.m_pName = "main menu";
    m_oLoadingScreen.m_bShowProgress = false;
    m_oLoadingScreen.Setup(m_pTkScene, GetRootWindow());
    qLogInfo("Main menu: shown with %s", m_bCurrentSave ? "a current save" : "no save");
}

void qCTkMainMenuGs::LoadBackground()
{
    if (!m_pTkScene || m_bBackgroundLoaded)
        return;
    const qSResourcePath& level = qTkUiResources::GetMainMenuBackgroundLevel();
    qCLevelRecord* record = nullptr;
    m_bBackgroundLoaded = m_pTkScene->GetLevelSet().LoadLevel(level, &record, true);
    if (!m_bBackgroundLoaded)
        qLogError("%s\\%s: the main menu has no background level", level.GetFolder().CStr(), level.GetName().CStr());
    else
        qLogInfo("Main menu: background level %s\\%s loaded", level.GetFolder().CStr(), level.GetName().CStr());
}

void qCTkMainMenuGs::UnloadBackground()
{
    if (!m_bBackgroundLoaded || !m_pTkScene)
        return;
    const qSResourcePath& level = qTkUiResources::GetMainMenuBackgroundLevel();
    m_pTkScene->GetLevelSet().UnloadLevel(level);
    m_bBackgroundLoaded = false;
    PurgeUnusedResources();
    qLogInfo("Main menu: background level %s\\%s unloaded", level.GetFolder().CStr(), level.GetName().CStr());
}

void qCTkMainMenuGs::ReadSaves()
{
    // Load offers the used slots; Continue the current one (the profile's last slot).
    const qCTkSavesSceneContext* saves = m_pTkScene ? m_pTkScene->GetSavesSceneContext() : nullptr;
    if (!saves)
        return;
    m_bAnySave = false;
    for (u32 slot = 0; slot < qCTkSavesSceneContext::kSlotCount; ++slot)
        m_bAnySave = m_bAnySave || saves->IsSlotUsed(slot);
    m_bCurrentSave = saves->IsLoaded() && saves->AreSlotsRead() && saves->IsSlotUsed(saves->GetCurrentSlot());
}

void qCTkMainMenuGs::BindRows(qCUIWindow* window)
{
    for (u32 variant = 0; variant < 3; ++variant)
        for (u32 row = 0; row < RowCount; ++row)
        {
            const char* name = kRowNames[variant][row];
            m_apRows[variant][row] = name ? window->FindDescendant(qCTString<>(name)) : nullptr;
            m_apButtons[variant][row] =
                m_apRows[variant][row] ? m_apRows[variant][row]->FindDescendantOf<qCUIGameButton>("BUTTON"_qs) : nullptr;
            if (m_apButtons[variant][row])
                m_apButtons[variant][row]->m_dActivated.ConnectMember<&qCTkMainMenuGs::OnButtonActivated>(this);
        }
    if (qCUIWindow* zone = qTkMenus::FindNamed(window, "MENU"))
        m_pMenuZone = dynamic_cast<qCUINavigableZone*>(zone);
    if (m_pMenuZone)
    {
        m_pMenuZone->m_dFocusChanged.ConnectMember<&qCTkMainMenuGs::OnRowFocused>(this);
        for (qCUINavigable* navigable : m_pMenuZone->GetNavigables())
            navigable->m_dValidated.ConnectMember<&qCTkMainMenuGs::OnRowValidated>(this);
    }
    m_pCreditsBackground = qTkMenus::FindNamed(window, "BACKGROUND_CREDITS");
    // The debug row only in cheat mode.
    ShowNow(m_apRows[Main][Row_CheatSelectSave], m_bCheat);
    if (qCUIGameButton* debug = m_apButtons[Main][Row_CheatSelectSave])
        m_bCheat ? debug->Enable() : debug->Disable();
}

void qCTkMainMenuGs::Refresh(bool defaultSelection)
{
    const auto colour = [](qCUIWindow* element, qCUIGameButton* button, bool enabled) {
        if (!element)
            return;
        if (auto* label = element->FindDescendantOf<qCUILabel>("LABEL"_qs))
            label->SetTextColor(enabled ? kEnabledColour : kDisabledColour);
        // A disabled variant is passed over by the moves and refused by the pointer.
        element->SetEnabled(enabled);
        if (button)
            enabled ? button->Enable() : button->Disable();
    };
    colour(m_apRows[Above][Row_Continue], m_apButtons[Above][Row_Continue], m_bCurrentSave);
    colour(m_apRows[Above][Row_Load], m_apButtons[Above][Row_Load], m_bAnySave);
    colour(m_apRows[Below][Row_Load], m_apButtons[Below][Row_Load], m_bAnySave);
    LinkRows();
    Select(defaultSelection ? (m_bCurrentSave ? Row_Continue : Row_NewGame) : m_uSelected);
}

u32 qCTkMainMenuGs::RowOf(const qCUIWindow* element) const
{
    for (u32 variant = 0; variant < 3; ++variant)
        for (u32 row = 0; row < RowCount; ++row)
            if (element && m_apRows[variant][row] == element)
                return row;
    return RowCount;
}

void qCTkMainMenuGs::LinkRows()
{
    if (!m_pMenuZone)
        return;
    const auto navigable = [this](u32 variant, u32 row) {
        return variant < 3 && row < RowCount ? dynamic_cast<qCUINavigable*>(m_apRows[variant][row]) : nullptr;
    };
    for (u32 row = 0; row < RowCount; ++row)
    {
        qCUINavigable* main = navigable(Main, row);
        if (!main)
            continue;
        main->m_apLinks[qCUINavigable::Left] = main->m_apLinks[qCUINavigable::Right] = nullptr;
        // With row selected, the rows before it show their above variant (the Quit row, which has
        // none, its below one) and the rows after it their below variant (the debug row its main).
        const u32 up = GetNextRow(row, false);
        main->m_apLinks[qCUINavigable::Up] =
            up == row ? nullptr : (navigable(Above, up) ? navigable(Above, up) : navigable(Below, up));
        const u32 down = GetNextRow(row, true);
        qCUINavigable* below = down > row ? (navigable(Below, down) ? navigable(Below, down) : navigable(Main, down))
                                          : navigable(Above, down);
        main->m_apLinks[qCUINavigable::Down] = down == row ? nullptr : below;
    }
    // The variants chain on in their direction, so that a move passes over a disabled one (the
    // Load row without a save) to the next row.
    for (u32 row = 0; row < RowCount; ++row)
    {
        if (qCUINavigable* below = navigable(Below, row))
        {
            const u32 down = GetNextRow(row, true);
            below->m_apLinks[qCUINavigable::Down] =
                down > row ? (navigable(Below, down) ? navigable(Below, down) : navigable(Main, down)) : nullptr;
        }
        if (qCUINavigable* above = navigable(Above, row))
        {
            const u32 up = GetNextRow(row, false);
            above->m_apLinks[qCUINavigable::Up] = up < row ? navigable(Above, up) : nullptr;
        }
    }
}

void qCTkMainMenuGs::OnRowFocused(qCUINavigable* navigable)
{
    // Every focus change onto another row selects it, also a second one in the same frame: with
    // one selection a frame, the later focus would rest on a row other than the one shown
    // selected, and validating would run that hidden row.
    const u32 row = RowOf(navigable);
    if (row >= RowCount || row == m_uSelected || !IsActive() || GetPendingChild() || IsClosing())
        return;
    qTkMenus::PlayUiEffect(0);
    Select(row);
}

void qCTkMainMenuGs::OnRowValidated(qCUINavigable* navigable)
{
    const u32 row = RowOf(navigable);
    if (row >= RowCount)
        return;
    // A button that follows its navigable is pressed by this validation right after: its own
    // actions (the click) run then, not twice.
    const qCUIGameButton* button = m_apButtons[Main][row];
    const bool pressedAfter = button && navigable == m_apRows[Main][row] && button->m_bListenToNavigable && button->m_pNavigable == navigable;
    m_bButtonActivated = pressedAfter;
    Activate(row);
    m_bButtonActivated = false;
}

void qCTkMainMenuGs::Select(u32 row)
{
    if (row >= RowCount)
        row = Row_NewGame;
    m_uSelected = row;
    for (u32 r = 0; r < RowCount; ++r)
    {
        // Rows before the selection show their above variant, rows after it their below one.
        const bool before = r < row, after = r > row;
        // Without a current save Continue's stays in view, greyed and disabled by Refresh.
        ShowNow(m_apRows[Above][r], before);
        ShowNow(m_apRows[Main][r], r == row && (r != Row_CheatSelectSave || m_bCheat));
        ShowNow(m_apRows[Below][r], after || (r == Row_Quit && row == Row_CheatSelectSave));
        if (r == Row_CheatSelectSave && m_bCheat)
            ShowNow(m_apRows[Main][r], true);
    }
    if (qCUIWindow* debug = m_apRows[Main][Row_CheatSelectSave])
    {
        if (m_bCheat)
            ShowNow(qTkMenus::FindNamed(debug, "SELECTED"), row == Row_CheatSelectSave);
        if (auto* label = debug->FindDescendantOf<qCUILabel>("LABEL"_qs))
            label->SetTextColor(row == Row_CheatSelectSave ? kDebugSelectedColour : kEnabledColour);
    }
    if (qCUIWindow* selected = m_apRows[Main][row])
        selected->PlayAnimByName("Bouncy"_qs, false);
    // The focus follows on the selected row's main variant (told again, it is the same row).
    if (auto* main = dynamic_cast<qCUINavigable*>(m_apRows[Main][row]); main && m_pMenuZone && m_pMenuZone->Contains(main))
        m_pMenuZone->SetFocus(main, true);
    qLogInfo("Main menu: row %s selected", GetRowName(row));
}

void qCTkMainMenuGs::Update(const qSTime&)
{
    if (!IsActive() || GetPendingChild() || IsClosing())
        return;
    // The game's menu keys over the rows' zone: a move focuses a row (which selects it), the
    // validate key runs the focused row.
    if (auto* game = dynamic_cast<qCTkGame*>(GetGame()); game && m_pMenuZone)
        game->HandleMenuNavigationInputs(m_pMenuZone, 1, true);
}

void qCTkMainMenuGs::OnButtonActivated(const qCUIGameButton::SEvent&)
{
    m_bButtonActivated = true;
    Activate(m_uSelected);
    m_bButtonActivated = false;
}

void qCTkMainMenuGs::Activate(u32 row)
{
    if (!IsActive() || GetPendingChild() || IsClosing() || !IsRowAvailable(row))
        return;
    qTkMenus::PlayUiEffect(1);
    // A key or a prompt validates like a click: the row's button runs its actions (its click
    // sound); a clicked button has run them already.
    if (!m_bButtonActivated && m_apButtons[Main][row])
        m_apButtons[Main][row]->RunActions(qSUIGameButtonState::Active);
    qLogInfo("Main menu: row %s validated", GetRowName(row));
    switch (row)
    {
    case Row_Quit:
    {
        auto* message = new qCTkModalSystemMessageGs();
        auto* tkGame = dynamic_cast<qCTkGame*>(GetGame());
        const qCTString<> title = tkGame && !tkGame->GetUiText(4).IsEmpty() ? tkGame->GetUiText(4) : MenuText("PopUp_Quit");
        const qCTString<> text =
            tkGame && !tkGame->GetUiText(5).IsEmpty() ? tkGame->GetUiText(5) : MenuText("PopUp_QuitDesc");
        message->SetTexts(title, text, qCModalSystemMessageGs::Kind_Navigable);
        message->m_bMainBackground = true;
        message->m_dResult =
            qCModalSystemMessageGs::ResultDelegate::FromMember<&qCTkMainMenuGs::OnQuitAnswer>(this);
        PushChild(message);
        break;
    }
    case Row_NewGame:
    case Row_Load:
    {
        auto* saves = new qCTkSaveMenuGs();
        saves->SetScene(m_pTkScene);
        saves->SetNewGame(row == Row_NewGame);
        saves->m_bNotifyOnConfirm = false;
        saves->m_bShowMainBackground = true;
        saves->SetCloseCallback(
            [](void* context, bool chosen) { static_cast<qCTkMainMenuGs*>(context)->OnSlotChosen(chosen); }, this);
        m_bNewGameAsked = row == Row_NewGame;
        SetPendingChild(saves);
        if (m_bNewGameAsked)
            qTkMenuMusic::SetMusicSequence(m_pTkScene, 2.0f);
        break;
    }
    case Row_Continue:
        // The current slot's game goes on.
        if (qCTkSavesSceneContext* saves = m_pTkScene ? m_pTkScene->GetSavesSceneContext() : nullptr)
            m_pTkScene->SelectSaveSlot(saves->GetCurrentSlot());
        m_bNewGameAsked = false;
        OnSlotChosen(true);
        break;
    case Row_CheatSelectSave:
    {
        PushChild(new qCTkCheat_SaveSelectMenuGs());
        break;
    }
    case Row_Credits:
    {
        // The credits play over their own background and music.
        ShowNow(m_pCreditsBackground, true);
        if (auto* tkGame = dynamic_cast<qCTkGame*>(GetGame()))
            tkGame->PlayCreditsSound();
        auto* credits = new qCTkGameCreditsGs();
        credits->SetupFromMenu(m_pTkScene);
        SetPendingChild(credits);
        break;
    }
    case Row_Settings:
    {
        auto* settings = new qCTkSettingsMenuGs();
        settings->SetScene(m_pTkScene);
        settings->m_bFullOptions = true;
        SetPendingChild(settings);
        break;
    }
    default:
        qLogInfo("Main menu: %s is not built yet", GetRowName(row));
        break;
    }
}

void qCTkMainMenuGs::StartCredits(qCTkGameScene* scene)
{
    if (GetPendingChild())
        return;
    auto* credits = new qCTkGameCreditsGs();
    credits->SetupFromMenu(scene ? scene : m_pTkScene);
    SetPendingChild(credits);
    qLogInfo("Main menu: the credits open at the end of the game");
}

void qCTkMainMenuGs::OnSlotChosen(bool chosen)
{
    if (!chosen)
    {
        if (m_bNewGameAsked)
        {
            qTkMenuMusic::RestartMainMenuMusic(m_pTkScene);
            qTkMenuMusic::SetMusicSequence(m_pTkScene, 1.0f);
        }
        return;
    }
    // The scene's loading screen comes up first; the play state, pushed on the next update, asks
    // for the level it covers.
    if (m_pTkScene)
        m_pTkScene->PrepareGame(m_bNewGameAsked);
    auto* play = new qCTkPlayGs();
    play->SetScene(m_pTkScene);
    play->SetLoadFromSave(!m_bNewGameAsked);
    SetPendingChild(play);
}

qCTkPlayGs* qCTkMainMenuGs::StartFromSaveFile(const qCTString<>& path)
{
    if (!m_pTkScene || !m_pTkScene->LoadSaveFile(qCTStringRef<qChar>(path.CStr())))
    {
        qLogWarn("Main menu: no play from the save file %s", ToPosixPath(path).c_str());
        return nullptr;
    }
    m_bNewGameAsked = false;
    m_pTkScene->PrepareGame(false);
    auto* play = new qCTkPlayGs();
    play->SetScene(m_pTkScene);
    play->SetLoadFromSave(true);
    SetPendingChild(play);
    qLogInfo("Main menu: play from the save file %s", ToPosixPath(path).c_str());
    return play;
}

void qCTkMainMenuGs::OnQuitAnswer(qCModalSystemMessageGs*, bool yes)
{
    if (!yes)
        return;
    qLogInfo("Main menu: quit confirmed");
    if (GetChild())
        GetChild()->Close();
    MarkClosing();
}

void qCTkMainMenuGs::OnCovered(const qSTime&)
{
    if (qCUIWindow* window = m_oHolder.GetWindow())
        window->Show(false, false);
    if (!dynamic_cast<qCTkPlayGs*>(GetChild()))
        return;
    // Play takes the first pad alone, and the scene for its own levels.
    if (m_pTkScene)
        qCInputPadManager::Get().SetPadCount(1);
    if (m_bUnloadBackgroundDuringPlay)
        UnloadBackground();
}

void qCTkMainMenuGs::OnUncovering(const qSTime& time)
{
    if (dynamic_cast<qCTkPlayGs*>(GetChild()))
    {
        qCInputPadManager::Get().SetPadCount(1);
        m_bReturnedFromPlay = true;
    }
    else if (dynamic_cast<qCTkGameCreditsGs*>(GetChild()))
        ShowNow(m_pCreditsBackground, false);
    qCGameMainMenuGs::OnUncovering(time);
}

void qCTkMainMenuGs::OnUncovered(const qSTime&)
{
    if (qCUIWindow* window = m_oHolder.GetWindow())
    {
        window->Show(true, false);
        qCTkGame::ShowLocalisedVariant(window, "LOGO"_qs);
    }
    // A game played since may have filled a slot.
    ReadSaves();
    Refresh(false);
    if (m_bUnloadBackgroundDuringPlay && m_bReturnedFromPlay)
    {
        m_bReturnedFromPlay = false;
        LoadBackground();
    }
    // Play has gone: what covered the way back goes too.
    if (m_oLoadingScreen.IsActive())
        m_oLoadingScreen.Stop();
}

void qCTkMainMenuGs::Leave(const qSTime& time)
{
    for (u32 variant = 0; variant < 3; ++variant)
        for (u32 row = 0; row < RowCount; ++row)
            if (qCUIGameButton* button = m_apButtons[variant][row])
                button->m_dActivated.RemoveMember<&qCTkMainMenuGs::OnButtonActivated>(this);
    m_oPrompts.Disconnect();
    if (m_pMenuZone)
    {
        m_pMenuZone->m_dFocusChanged.RemoveMember<&qCTkMainMenuGs::OnRowFocused>(this);
        for (qCUINavigable* navigable : m_pMenuZone->GetNavigables())
            navigable->m_dValidated.RemoveMember<&qCTkMainMenuGs::OnRowValidated>(this);
    }
    m_pMenuZone = nullptr;
    // Leaving releases unused resources whether or not play had already taken the background away.
    const bool purgedWithBackground = m_bBackgroundLoaded && m_pTkScene;
    UnloadBackground();
    if (!purgedWithBackground)
        PurgeUnusedResources();
    for (auto& variant : m_apRows)
        for (qCUIWindow*& element : variant)
            element = nullptr;
    for (auto& variant : m_apButtons)
        for (qCUIGameButton*& button : variant)
            button = nullptr;
    m_oLoadingScreen.Unload();
    qCGameMainMenuGs::Leave(time);
}
