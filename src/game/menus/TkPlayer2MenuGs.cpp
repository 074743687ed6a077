/*
 * Walks a page counter from an optional timed popup through the presentation and the controls,
 * then closes. Enter loads the window, finds its parts, lets Restart choose the first page and
 * build the control rows, and then picks the picture for the second player's device. Update turns
 * the timer's end or a key into ClickSelect, which reaches OnNextPressed through the select button
 * or directly, and ShowPage makes the frames agree with m_iPage. Device notices come from the
 * input context's rebind list and the process-wide list, and both end in OnDeviceChanged.
 */
#include "game/menus/TkPlayer2MenuGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkTextKeys.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkUiResources.h"
#include "input/PadManager.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "ui/elements/Navigation.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIScrollPanel.h"

#include <cmath>
#include <cstring>

Q_META_CLASS_REGISTER(qCTkPlayer2MenuGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

using namespace qTkMenuUi;

namespace
{
// In EPicture order, since BindWindows uses the enum value as the index. The names are read from
// Picture_XOne on; the keyboard's list is looked up there by its type as well.
const char* const kPictureNames[qCTkPlayer2MenuGs::Picture_Count] = {
    "KEYBOARD_NAVZONE",      "P2_XONE_CONTROLLER", "P2_XSERIES_CONTROLLER",
    "P2_PS4_CONTROLLER",     "P2_PS5_CONTROLLER",  "P2_SWITCH_CONTROLLER"};
qSResourcePath Player2MenuLevel()
{
    return qSResourcePath("Ui"_qs, "Menus\\Player2Menu.level.ot"_qs);
}

qSResourcePath Player2RowLevel()
{
    return qSResourcePath("Ui"_qs, "Menus\\OptionMenuKeyBindingElementUiDesc.level.ot"_qs);
}

void P2ShowNow(qCUIWindow* window, bool visible)
{
    Show(window, visible, true);
}

// The key position of a common UI text by name; the table's size when it has none.
u32 P2CommonKey(const char* name)
{
    u32 count = 0;
    const char* const* keys = qSTkTextKeys::GetKeys(qSTkTextKeys::Common, count);
    // A null table skips the search. With 200 names the valid positions are 0 to 199, so a result
    // of 200 means not found.
    for (u32 i = 0; keys && i < count; ++i)
        if (std::strcmp(keys[i], name) == 0)
            return i;
    return count;
}

qCTString<> P2Text(qIGame* game, const char* name)
{
    return UiText(game, P2CommonKey(name), name);
}

// BuildControlRows focuses the navigable found here and OnRowFocused compares against it, so both
// must use this same search for a focused row to be recognised.
qCUINavigable* P2RowNavigable(const qCUIWindow* row)
{
    if (!row)
        return nullptr;
    if (auto* named = FindOf<qCUINavigable>(row, "MAIN_NAV"))
        return named;
    // The shared key row names its navigable "MAIN"; the button's own navigable is the one.
    auto* button = FindOf<qCUIGameButton>(row, "MAIN_BUTTON");
    return button && button->m_pNavigable ? button->m_pNavigable : FindOf<qCUINavigable>(row, "MAIN");
}
} // namespace

qCTkPlayer2MenuGs::~qCTkPlayer2MenuGs()
{
    // Finds an empty list when Leave has already run; otherwise the rows still loaded are unloaded
    // here.
    ReleaseRows();
}

void qCTkPlayer2MenuGs::SetPopupDuration(f32 seconds)
{
    // The finite test matters for infinity, which is above 0 but would never count down. 2.5 stays
    // 2.5, while -1, NaN and infinity become 0, the value Restart reads as no popup.
    m_fPopupDuration = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

qCUIWindow* qCTkPlayer2MenuGs::GetRowWindow(u32 row) const
{
    return row < m_vRows.size() ? m_vRows[row]->GetWindow() : nullptr;
}

u32 qCTkPlayer2MenuGs::GetPictureForKind(const char* kind)
{
    // The comparison is exact, including case, and a null kind matches nothing, so it falls
    // through to the Xbox One picture.
    const auto is = [kind](const char* name) { return kind && std::strcmp(kind, name) == 0; };
    if (is("KEYBOARD"))
        return Picture_Keyboard;
    if (is("XSERIES controller"))
        return Picture_XSeries;
    if (is("PAD_DS3") || is("PAD_DS4"))
        return Picture_Ps4;
    if (is("PAD_DSS"))
        return Picture_Ps5;
    return Picture_XOne;
}

const char* qCTkPlayer2MenuGs::GetDeviceKind(const qCTkInputSceneContext* input, bool second)
{
    // Without an input context the device is DeviceNone, which has no pad layout, so the result is
    // "PAD_XONE".
    const i32 device = input ? input->GetPlayerDevice(second) : qCTkInputSceneContext::DeviceNone;
    if (device == qCTkInputSceneContext::DeviceKeyboard)
        return "KEYBOARD";
    const char* layout = GetPadLayout(device);
    return layout ? layout : "PAD_XONE";
}

const char* qCTkPlayer2MenuGs::GetPadLayout(i32 device)
{
    // The range test comes before the cast, so a negative or non-pad device never becomes a slot
    // number. The returned text belongs to the pad's driver: use it at once rather than keeping
    // the pointer.
    if (device >= qCTkInputSceneContext::DevicePad0 && device <= qCTkInputSceneContext::DevicePad3)
        if (const qCInputPadManager::SPadNode* pad = qCInputPadManager::Get().GetSlot(u32(device));
            pad && pad->m_pDriver && !pad->m_pDriver->m_sModelId.IsEmpty())
            return pad->m_pDriver->m_sModelId.CStr();
    return nullptr;
}

const char* qCTkPlayer2MenuGs::GetRowTitleKey(u32 action)
{
    // Actions 14 to 21 pass; 13 and 22 give null.
    if (action < kFirstRowAction || action >= kFirstRowAction + kRowCount)
        return nullptr;
    // The action's menu text key names the common UI text.
    u32 count = 0;
    const char* const* keys = qSTkTextKeys::GetKeys(qSTkTextKeys::Common, count);
    const i32 key = qSTkInputActions::GetActionTextKey(action);
    return keys && key >= 0 && u32(key) < count ? keys[key] : nullptr;
}

qCTkPlayer2MenuGs* qCTkPlayer2MenuGs::s_pDeviceListener = nullptr;

void qCTkPlayer2MenuGs::OnProcessDeviceChange(u32, u64)
{
    // The process-wide list takes plain functions, so this static entry passes the notice on to
    // the one menu that is registered, if there is one.
    if (s_pDeviceListener)
        s_pDeviceListener->OnDeviceChanged(false);
}

qSDeviceChangeListener qCTkPlayer2MenuGs::GetProcessDeviceListener()
{
    // Enter adds and Leave removes the entry built here, so both hand the list the same pair of
    // function pointers.
    return {&OnProcessDeviceChange, [](qFnDeviceChangeListener listener, u32 code, u64 data) { listener(code, data); }};
}

void qCTkPlayer2MenuGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    m_pScene = root ? &root->GetScene() : nullptr;
    m_pGame = dynamic_cast<qCTkGame*>(GetGame());
    if (m_pScene)
        m_oHolder.Load(m_pScene, Player2MenuLevel(), qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer),
                       qCTkRootGs::GetLayerRect());
    qCTkStateMenu::Enter(time);
    m_bResult = false;
    // The order counts: Restart shows frames and fills the list that BindWindows finds, and the
    // select prompt it shows comes from BindPromptBar.
    BindWindows();
    BindPromptBar();
    Restart();
    if (qCTkInputSceneContext* input = m_pScene ? m_pScene->GetInputSceneContext() : nullptr)
    {
        input->GetRebindListeners().ConnectMember<&qCTkPlayer2MenuGs::OnDeviceChanged>(this);
        m_bListening = true;
    }
    s_pDeviceListener = this;
    GetDeviceChangeListeners().Add(GetProcessDeviceListener());
    // BuildControlRows has just shown the Xbox One picture as a default; this replaces it with the
    // one for the device in use.
    OnDeviceChanged(false);
    const qCTString<> hover = P2Text(GetGame(), "Input_Hover") + " " + P2Text(GetGame(), "Input_Hold");
    for (qCUIWindow* picture : m_apPictures)
        if (auto* label = FindOf<qCUILabel>(picture, "HOVER"))
            label->SetText(hover);
    qLogInfo("Player 2 menu: open for %.1f s on page %d, %u control rows", static_cast<double>(m_fPopupDuration),
             m_iPage, GetRowCount());
}

void qCTkPlayer2MenuGs::Leave(const qSTime& time)
{
    if (m_pScene)
        m_pScene->SetPaused(false);
    m_bPausedScene = false;
    if (m_bListening)
        if (qCTkInputSceneContext* input = m_pScene ? m_pScene->GetInputSceneContext() : nullptr)
            input->GetRebindListeners().RemoveMember<&qCTkPlayer2MenuGs::OnDeviceChanged>(this);
    m_bListening = false;
    // Only the registered menu takes the entry out, so one that has since been replaced leaves its
    // successor's registration alone.
    if (s_pDeviceListener == this)
    {
        GetDeviceChangeListeners().Remove(GetProcessDeviceListener());
        s_pDeviceListener = nullptr;
    }
    if (m_pKeyboardList)
        m_pKeyboardList->m_dFocusChanged.RemoveMember<&qCTkPlayer2MenuGs::OnRowFocused>(this);
    m_oPrompts.Disconnect();
    // The rows' windows live below the screen's: they go first.
    ReleaseRows();
    qLogInfo("Player 2 menu: closed");
    qCTkStateMenu::Leave(time);
    // These pointers do not own their windows. They are cleared so that nothing uses them before
    // BindWindows fills them again.
    m_pPopupFrame = m_pPresentationFrame = m_pControlsFrame = nullptr;
    m_pKeyboardPanel = nullptr;
    m_pKeyboardList = nullptr;
    for (qCUIWindow*& picture : m_apPictures)
        picture = nullptr;
}

void qCTkPlayer2MenuGs::ReleaseRows()
{
    for (auto& row : m_vRows)
        row->Unload();
    // Frees the holders, so pointers that CreateRow returned are invalid from here on.
    m_vRows.clear();
    m_iFocusedRow = -1;
}

void qCTkPlayer2MenuGs::BindWindows()
{
    qCUIWindow* window = m_oHolder.GetWindow();
    m_pPopupFrame = qTkMenus::FindNamed(window, "POPUP_FRAME");
    m_pPresentationFrame = qTkMenus::FindNamed(window, "PRESENTATION_FRAME");
    m_pControlsFrame = qTkMenus::FindNamed(window, "PLAYER_2_CONTROLS");
    m_pKeyboardPanel = FindOf<qCUIScrollPanel>(m_pControlsFrame, "KEYBOARD_SCOLLPANEL");
    m_pKeyboardList = FindOf<qCUINavigableZone>(m_pControlsFrame, "KEYBOARD_NAVZONE");
    // The keyboard's picture is the key list itself, so hiding that picture hides the rows too.
    m_apPictures[Picture_Keyboard] = m_pKeyboardList;
    for (u32 i = Picture_XOne; i < Picture_Count; ++i)
        m_apPictures[i] = qTkMenus::FindNamed(m_pControlsFrame, kPictureNames[i]);
    if (m_pKeyboardList)
        m_pKeyboardList->m_dFocusChanged.ConnectMember<&qCTkPlayer2MenuGs::OnRowFocused>(this);
}

void qCTkPlayer2MenuGs::BindPromptBar()
{
    m_oPrompts.Init(m_oHolder.GetWindow());
    m_oPrompts.ConnectSelectAction(qSTkBackSelectPrompts::Validate::FromMember<&qCTkPlayer2MenuGs::OnSelect>(this));
}

void qCTkPlayer2MenuGs::Restart()
{
    // The popup page only when the creator gave it a time to stay.
    m_fPopupTimer = m_fPopupDuration;
    m_iPage = m_fPopupDuration > 0.0f ? Page_Popup : Page_Presentation;
    for (qCUIWindow* frame : {m_pPopupFrame, m_pPresentationFrame, m_pControlsFrame})
        P2ShowNow(frame, false);
    ShowPage();
    BuildControlRows();
}

void qCTkPlayer2MenuGs::ShowPage()
{
    Show(m_pPopupFrame, m_iPage == Page_Popup, false);
    Show(m_pPresentationFrame, m_iPage == Page_Presentation, false);
    Show(m_pControlsFrame, m_iPage == Page_Controls, false);
    // The popup page has no select prompt; it ends by its timer or by a key.
    Show(m_oPrompts.m_pSelect, m_iPage == Page_Presentation || m_iPage == Page_Controls, false);
    // The game waits for the second player from the presentation on.
    if (m_iPage >= Page_Presentation && m_iPage < Page_Closed && m_pScene && !m_bPausedScene && !m_pScene->IsPaused())
    {
        // The flag keeps the controls page from pausing again after the presentation has done so.
        // A scene that was already paused is left as it is, with the flag still false.
        m_pScene->SetPaused(true);
        m_bPausedScene = true;
    }
}

void qCTkPlayer2MenuGs::OnNextPressed()
{
    // A press after the last page is ignored, so CloseWith runs once. From the popup the counter
    // goes 0, 1, 2, 3, and the step to 3 closes the menu.
    if (m_iPage >= Page_Closed)
        return;
    ++m_iPage;
    ShowPage();
    qLogInfo("Player 2 menu: page %d", m_iPage);
    if (m_iPage == Page_Closed)
    {
        CloseWith(false);
        qTkMenus::PlayUiEffect(2);
    }
}

qC2dWindowDescHolder* qCTkPlayer2MenuGs::CreateRow()
{
    if (!m_pScene || !m_pKeyboardList)
        return nullptr;
    auto holder = std::make_unique<qC2dWindowDescHolder>();
    if (!holder->Load(m_pScene, Player2RowLevel(), m_pKeyboardList, qCTkRootGs::GetLayerRect()))
        return nullptr;
    qCUIWindow* window = holder->GetWindow();
    // The loaded row already counts as a child, hence the minus one. With no other children and a
    // height of 40, the third row sits at (3 - 1) * 40 = 80.
    window->SetY(i32(m_pKeyboardList->GetChildCount() - 1) * window->m_iHeight);
    m_vRows.push_back(std::move(holder));
    // The vector owns the holder and the caller only borrows it. Adding more rows moves the owning
    // pointers, not the holders, so the result stays valid until ReleaseRows.
    return m_vRows.back().get();
}

void qCTkPlayer2MenuGs::BuildControlRows()
{
    ReleaseRows();
    for (qCUIWindow* picture : m_apPictures)
        P2ShowNow(picture, false);
    P2ShowNow(m_apPictures[Picture_XOne], true);
    qTkMenus::PrepareScrollList(m_pKeyboardPanel, m_pKeyboardList);
    for (u32 action = kFirstRowAction; action < kFirstRowAction + kRowCount; ++action)
    {
        qC2dWindowDescHolder* row = CreateRow();
        // A row that cannot be made ends the list, and the rows built before it stay in use.
        if (!row)
            break;
        qCUIWindow* window = row->GetWindow();
        // CreateRow has already appended the row, so its index is the size minus one: action 14
        // gets 0 and action 21 gets 7.
        const u32 number = u32(m_vRows.size() - 1);
        if (auto* button = FindOf<qCUIGameButton>(window, "MAIN_BUTTON"))
        {
            button->SetUserValue(number);
            if (qCUINavigable* navigable = P2RowNavigable(window))
                navigable->SetEnabled(true);
        }
        if (auto* title = FindOf<qCUILabel>(window, "TITLE_LABEL"))
            title->SetText(P2Text(GetGame(), GetRowTitleKey(action)));
        Show(qTkMenus::FindNamed(window, "VALUE_LABEL"), false, false);
        const char* actionName = qCTkInputSceneContext::GetActionName(action);
        if (auto* display = FindOf<qCUIGameInputDisplay>(window, "INPUT_DISPLAY"))
            display->m_sActionName = qCTString<>(actionName);
    }
    if (m_vRows.empty() || !m_pKeyboardList)
        return;
    // The first row's height stands for all of them, so the rows need equal heights.
    qTkMenus::FitScrollList(m_pKeyboardPanel, m_pKeyboardList, u32(m_vRows.size()),
                            m_vRows.front()->GetWindow()->m_iHeight);
    // All backgrounds go off first, so that only the row focused below is lit.
    for (u32 i = 0; i < m_vRows.size(); ++i)
        P2ShowNow(qTkMenus::FindNamed(m_vRows[i]->GetWindow(), "BACKGROUND"), false);
    for (u32 i = 0; i < m_vRows.size(); ++i)
    {
        qCUIWindow* window = m_vRows[i]->GetWindow();
        auto* button = FindOf<qCUIGameButton>(window, "MAIN_BUTTON");
        if (!button || button->IsDisabled())
            continue;
        m_pKeyboardList->BuildColumn();
        m_pKeyboardList->FocusFirst(P2RowNavigable(window));
        // The first row with an enabled button takes the focus, without sound or log since the
        // player did not move. If there is none, m_iFocusedRow stays -1.
        FocusRow(i32(i), false);
        break;
    }
}

void qCTkPlayer2MenuGs::FocusRow(i32 row, bool feedback)
{
    // The old highlight goes off before the new row is checked, so a negative or too large row
    // leaves nothing lit and the index at -1.
    if (m_iFocusedRow >= 0)
        P2ShowNow(qTkMenus::FindNamed(GetRowWindow(u32(m_iFocusedRow)), "BACKGROUND"), false);
    m_iFocusedRow = row;
    qCUIWindow* window = row >= 0 ? GetRowWindow(u32(row)) : nullptr;
    if (!window)
    {
        m_iFocusedRow = -1;
        return;
    }
    P2ShowNow(qTkMenus::FindNamed(window, "BACKGROUND"), true);
    // A row at y 80 with height 40 asks for the span 80 to 120 to be visible.
    if (m_pKeyboardPanel)
        m_pKeyboardPanel->ScrollIntoView(f32(window->m_iY), f32(window->m_iY + window->m_iHeight));
    if (feedback)
    {
        qTkMenus::PlayUiEffect(0);
        qLogInfo("Player 2 menu: row %d focused", row);
    }
}

void qCTkPlayer2MenuGs::OnRowFocused(qCUINavigable* navigable)
{
    // Focus changes made while the menu is not the active state are ignored: no highlight moves
    // and no sound plays.
    if (!IsActive())
        return;
    for (u32 i = 0; i < m_vRows.size(); ++i)
        if (P2RowNavigable(m_vRows[i]->GetWindow()) == navigable)
        {
            FocusRow(i32(i), true);
            return;
        }
}

void qCTkPlayer2MenuGs::OnDeviceChanged(bool)
{
    const char* kind = GetDeviceKind(m_pScene ? m_pScene->GetInputSceneContext() : nullptr, true);
    const u32 shown = GetPictureForKind(kind);
    for (u32 i = 0; i < Picture_Count; ++i)
        P2ShowNow(m_apPictures[i], i == shown && i != Picture_Switch);
    if (m_pKeyboardPanel)
        m_pKeyboardPanel->ShowBar(shown == Picture_Keyboard);
    // m_uShownPicture starts at Picture_Count, which no device gives, so the first call logs;
    // later ones log only when the picture changes.
    if (shown != m_uShownPicture)
        qLogInfo("Player 2 menu: controls of %s shown", kind);
    m_uShownPicture = shown;
}

void qCTkPlayer2MenuGs::ClickSelect()
{
    // Without its prompt the page still moves on: the scene would stay paused otherwise.
    if (m_oPrompts.m_pSelectButton && m_oPrompts.m_pSelect)
        m_oPrompts.m_pSelectButton->Press();
    else
        OnNextPressed();
}

void qCTkPlayer2MenuGs::Update(const qSTime& time)
{
    // A modal message above holds the countdown, as it holds the menus' keys.
    if (!IsActive() || IsClosing())
        return;
    if (m_iPage == Page_Controls && m_pGame && m_pKeyboardList)
        m_pGame->HandleMenuNavigationInputs(m_pKeyboardList, 0, false);
    if (m_iPage == Page_Popup)
    {
        m_fPopupTimer -= time.m_fElapsed;
        if (m_fPopupTimer <= 0.0f)
        {
            m_fPopupTimer = 0.0f;
            if (m_pPopupFrame && (m_pPopupFrame->IsVisible() || m_pPopupFrame->IsFading()))
                Show(m_pPopupFrame, false, false);
            ClickSelect();
            // Returning here keeps a key pressed in the same frame from moving on a second page.
            return;
        }
    }
    // Either key does the same, also during the popup, which it cuts short. Both in one frame
    // still give a single ClickSelect.
    if (Take(Action(m_pScene, kCancel)) || Take(Action(m_pScene, kValidate)))
        ClickSelect();
}
