/*
 * Runs the screen that shows save slots in three views and turns the player's choice into a load
 * or a new game. Enter loads the window, binds the views and fills them through RefreshSummaries,
 * which takes its texts from Summarise. Keys, arrows and slot buttons work on one shared
 * selection: m_uSelectedView is the place on screen, m_uSelectedSlot the save behind it, and
 * Scroll makes the two differ. A load fades out through StartLeave, while a new game passes a
 * message and the difficulty menu first. Both end in Close, and Leave reads m_bResult to decide
 * whether the slot is handed to the scene.
 */
#include "game/menus/TkSaveMenuGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkDifficultySelectMenuGs.h"
#include "game/menus/TkItemDescs.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/Cursor.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "ui/elements/Navigation.h"
#include "ui/toolkit/UILabel.h"

#include <cmath>
#include <string>
#include <utility>

Q_META_CLASS_REGISTER(qCTkSaveMenuGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

namespace
{
using namespace qTkMenuUi;

// A text with exactly one "{}" takes the number; any other is kept as it is.
qCTString<> WithNumber(const qCTString<>& text, u32 number)
{
    // "Game {}" with 1 gives "Game 1", while "{} of {}" or a text without a placeholder comes back
    // unchanged. The check keeps the one argument matched to one placeholder in FormatText.
    const std::string s(text.CStr());
    const size_t first = s.find("{}");
    // The second search starts two characters on, just past the pair already found; starting at
    // first would find the same pair again and reject each valid text.
    if (first == std::string::npos || s.find("{}", first + 2) != std::string::npos)
        return text;
    qCTString<> out;
    FormatText(out, text.CStr(), number);
    return out;
}

// Labels are looked up by name and may be missing from the screen, so a null label is skipped here
// instead of at each caller.
void SetLabel(qCUILabel* label, const qCTString<>& text)
{
    if (label)
        label->SetText(text);
}
} // namespace

qCTkSaveMenuGs::qCTkSaveMenuGs()
{
    // Enter reads this flag to decide whether "MAIN_BG" is shown, so a change to it has to come
    // before the menu is entered.
    m_bShowMainBackground = true;
}

qCTkSaveMenuGs::~qCTkSaveMenuGs()
{
    // Covers a menu destroyed without Leave, whose buttons would otherwise keep delegates to a
    // dead object. After a normal Leave the pointers are already null and there is nothing left to
    // remove.
    Disconnect();
}

// Builds texts only and touches no member, so it also works on a default record for an empty slot.
// A null scene or an out-of-range level or difficulty leaves the text concerned empty.
qCTkSaveMenuGs::SSummary qCTkSaveMenuGs::Summarise(const qCTkPlayerProgressionData& record, u32 slot,
                                                   const qCTkGameScene* scene)
{
    qIGame* game = scene ? scene->GetGame() : nullptr;
    SSummary summary;
    // Slots count from 0 in the code and from 1 for the player: slot 0 is shown as number 1.
    summary.m_sTitle = WithNumber(UiText(game, 83, "SaveMenu_Game"), slot + 1);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    if (root && record.m_eCurrentLevel < qCTkRootSettingsGo::kLevelCount)
        summary.m_sLocation = root->GetLevel(record.m_eCurrentLevel).m_lsZoneName.GetText();
    static const char* const kDifficulties[] = {"Difficulty_Title1", "Difficulty_Title2", "Difficulty_Title3"};
    // The check protects the array access as well as the text number. Difficulty 2 reads text 79
    // with the key "Difficulty_Title3".
    if (record.m_eDifficulty < 3)
        summary.m_sDifficulty = UiText(game, 77 + record.m_eDifficulty, kDifficulties[record.m_eDifficulty]);
    // Rounds down, so 100 appears only once the completion has really reached 1.0: 0.456 gives
    // 45.6 and then "45 %", and 0.999 still gives "99 %".
    FormatText(summary.m_sCompletion, "{} %", i32(std::floor(f64(record.m_fCompletion) * 100.0)));
    // The comparison is false for negative values and for NaN, so both count as 0 seconds and
    // never reach the conversion to u32, which is undefined for them.
    const u32 seconds = record.m_fProgressValue > 0.0f ? u32(record.m_fProgressValue) : 0;
    // The remainder of the seconds is dropped: 3725.9 is cut to 3725, which gives 3725 / 3600 = 1
    // hour and 62 % 60 = 2 minutes. Hours are not wrapped into days.
    const std::string time = std::to_string(seconds / 3600) + " " + UiText(game, 81, "MenuText_HoursUnit").CStr() + " " +
                             std::to_string((seconds / 60) % 60) + " " + UiText(game, 82, "MenuText_MinutesUnit").CStr();
    summary.m_sTime = qCTString<>(time.c_str());
    return summary;
}

void qCTkSaveMenuGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    // A scene given through SetScene beforehand is kept; the root's scene is only the fallback.
    if (!m_pScene && root)
        m_pScene = &root->GetScene();
    if (m_pScene)
        m_oHolder.Load(m_pScene, qTkUiResources::GetSaveMenuLevel(), qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer),
                       qCTkRootGs::GetLayerRect());
    qCTkStateMenu::Enter(time);
    qCUIWindow* window = m_oHolder.GetWindow();
    // Enter goes on without a window. The bound pointers then stay null, which is why the methods
    // below test them before use, and Update can still take the keys.
    if (!window)
        qLogError("%s\\%s: the save menu has no screen; its keys still answer", qTkUiResources::GetSaveMenuLevel().GetFolder().CStr(),
                  qTkUiResources::GetSaveMenuLevel().GetName().CStr());
    m_pZone = FindOf<qCUINavigableZone>(window, "SAVE_FRAME");
    m_pSaveFrame = FindOf<qCUIWindow>(qTkMenus::FindNamed(window, "CENTER_FRAME"), "SAVE_FRAME");
    // The wording is chosen once for this opening, so SetNewGame has to be called before Enter.
    const qCTString<> emptyText = m_bNewGame ? UiText(GetGame(), 90, "SlotSaveText_EmptyNewGame")
                                             : UiText(GetGame(), 89, "MenuText_Empty");
    for (u32 i = 0; i < kViewCount; ++i)
    {
        SSlotView& v = m_aViews[i];
        BindView(v, qTkMenus::FindNamed(m_pSaveFrame, ("SAVE_" + std::to_string(i) + "_FRAME").c_str()), emptyText);
        if (v.m_pButton)
        {
            // The button carries its view's index, not its slot: the slot behind a view changes
            // with each scroll, while the index stays right. The hover and activation handlers
            // read it back to find the view.
            v.m_pButton->SetUserValue(i);
            v.m_pButton->m_dActivated.ConnectMember<&qCTkSaveMenuGs::OnSlotActive>(this);
            v.m_pButton->m_dHovered.ConnectMember<&qCTkSaveMenuGs::OnSlotHovered>(this);
        }
        Show(v.m_pFrame, true, false);
    }
    BindView(m_aScrollViews[0], qTkMenus::FindNamed(window, "ANIMATION_HELP_SAVE_LEFT"), emptyText);
    BindView(m_aScrollViews[1], qTkMenus::FindNamed(window, "ANIMATION_HELP_SAVE_RIGHT"), emptyText);
    // Drops a refresh left over from an earlier opening, which would otherwise move the views to
    // its old first slot at the first update.
    m_bRefreshPending = false;
    // Hiding the frame first makes the second call a real change from hidden to shown, even if the
    // frame was visible already.
    Show(m_pSaveFrame, false, true);
    Show(m_pSaveFrame, true, false);
    m_uSelectedSlot = m_uSelectedView = 0;
    BindArrows(window);
    // Has to follow the BindView calls, which reset the views and find the labels, and precede
    // Highlight, which passes the view's slot number on to the arrows.
    RefreshSummaries(0);
    if (m_pZone)
    {
        m_pZone->BuildRow();
        if (!m_pZone->GetNavigables().IsEmpty())
            m_pZone->FocusFirst(FindOf<qCUINavigable>(m_pZone, "SAVE_0_FRAME"));
        for (u32 i = 0; i < kViewCount; ++i)
        {
            const std::string name = "SAVE_" + std::to_string(i) + "_FRAME";
            // The navigables are looked up inside the zone, so without a zone they stay null as
            // BindView left them, and Scroll and Disconnect skip them.
            if ((m_aViews[i].m_pNavigable = FindOf<qCUINavigable>(m_pZone, name.c_str())))
                m_aViews[i].m_pNavigable->m_dValidated.ConnectMember<&qCTkSaveMenuGs::OnSlotValidated>(this);
        }
    }
    // Select(0) alone would play nothing: view 0 and slot 0 are already noted as selected, so it
    // sees no change. The first highlight is therefore switched on by hand.
    Highlight(0, true);
    Select(0);
    m_oPrompts.Init(window);
    m_oPrompts.ConnectSelect(m_pZone);
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dActivated.ConnectMember<&qCTkSaveMenuGs::OnBackPressed>(this);
    if (m_bShowMainBackground)
        qTkMenus::ShowLevelBackgroundByName(GetGame(), window, "MAIN_BG");
    qCUIWindow* centre = qTkMenus::FindNamed(window, "CENTER_FRAME");
    Show(centre, false, true);
    Show(centre, true, false);
    qLogInfo("Save menu: opened for %s", m_bNewGame ? "a new game" : "loading");
}

// Binds a view or a scroll view to its frame. Several labels share the name "TITLE", so each is
// sought inside its own parent frame; a search from the top could return the wrong one. Parents
// are passed on unchecked, so the lookups have to accept null.
void qCTkSaveMenuGs::BindView(SSlotView& v, qCUIWindow* frame, const qCTString<>& emptyText)
{
    // Starting from a fresh view drops pointers into an earlier window and sets the view to slot 0
    // and empty until RefreshSummaries fills it.
    v = SSlotView();
    v.m_pFrame = frame;
    v.m_pFilled = qTkMenus::FindNamed(v.m_pFrame, "FILLED_FRAME");
    v.m_pEmpty = qTkMenus::FindNamed(v.m_pFrame, "EMPTY_FRAME");
    v.m_pTitle = FindOf<qCUILabel>(qTkMenus::FindNamed(v.m_pFilled, "TITLE_FRAME"), "TITLE");
    v.m_pLocation = FindOf<qCUILabel>(qTkMenus::FindNamed(v.m_pFilled, "LOCATION"), "TITLE");
    v.m_pTime = FindOf<qCUILabel>(v.m_pFilled, "TIME");
    v.m_pDifficulty = FindOf<qCUILabel>(v.m_pFilled, "DIFFICULTY");
    v.m_pCompletion = FindOf<qCUILabel>(qTkMenus::FindNamed(v.m_pFilled, "COMPLETION"), "TITLE");
    v.m_pEmptyTitle = FindOf<qCUILabel>(qTkMenus::FindNamed(v.m_pEmpty, "TITLE_FRAME"), "TITLE");
    v.m_pPicture = FindOf<qCUIPicture>(qTkMenus::FindNamed(v.m_pFilled, "PICTURE_FRAME"), "PICTURE_SAVE");
    SetLabel(FindOf<qCUILabel>(qTkMenus::FindNamed(v.m_pEmpty, "TO_MOVE"), "TITLE"), emptyText);
    v.m_pButton = FindOf<qCUIGameButton>(v.m_pFrame, "BUTTON");
}

// Sets the views to first, first + 1 and first + 2 and redraws them. It leaves the selection
// alone, so callers deal with that themselves.
void qCTkSaveMenuGs::RefreshSummaries(u32 first)
{
    const qCTkSavesSceneContext* saves = m_pScene ? m_pScene->GetSavesSceneContext() : nullptr;
    for (u32 i = 0; i < kViewCount; ++i)
    {
        SSlotView& v = m_aViews[i];
        v.m_uSlot = first + i;
        const qCTkPlayerSaveData* data = saves ? saves->GetSaveData(v.m_uSlot) : nullptr;
        // A slot counts as used only once the slots have been read. Until then it shows as empty,
        // and Validate will not load it.
        const bool used = data && saves->AreSlotsRead() && saves->IsSlotUsed(v.m_uSlot);
        // An empty slot needs a summary too, since its title carries the slot number. The default
        // record stands in when there is no data, and just the title of that summary is shown.
        const SSummary summary = Summarise(data ? data->m_oPlayerProgression : qCTkPlayerProgressionData(), v.m_uSlot, m_pScene);
        if (used)
        {
            SetLabel(v.m_pTitle, summary.m_sTitle);
            SetLabel(v.m_pLocation, summary.m_sLocation);
            SetLabel(v.m_pDifficulty, summary.m_sDifficulty);
            SetLabel(v.m_pCompletion, summary.m_sCompletion);
            SetLabel(v.m_pTime, summary.m_sTime);
            // The saved level's picture, shared with the level's settings.
            const qCTkRootSettingsGo* rootSettings = m_pScene ? m_pScene->GetRootSettings() : nullptr;
            const u32 level = data->m_oPlayerProgression.m_eCurrentLevel;
            // A missing setting or an unknown level sets an empty texture, so the picture of the
            // slot shown here before a scroll does not stay behind.
            if (v.m_pPicture)
                v.m_pPicture->SetTexture(rootSettings && level < qCTkRootSettingsGo::kLevelCount
                                             ? rootSettings->GetLevel(level).m_pPicture
                                             : qCTexturePtr());
            qLogInfo("Save menu: slot %u: %s, %s, %s, %s, %s (%.1f s played)", v.m_uSlot + 1, summary.m_sTitle.CStr(),
                     summary.m_sLocation.CStr(), summary.m_sDifficulty.CStr(), summary.m_sCompletion.CStr(),
                     summary.m_sTime.CStr(), f64(data->m_oPlayerProgression.m_fProgressValue));
        }
        else
        {
            SetLabel(v.m_pEmptyTitle, summary.m_sTitle);
            qLogInfo("Save menu: slot %u: empty", v.m_uSlot + 1);
        }
        // Validate and Scroll read this flag instead of asking the saves again, so it has to be
        // updated together with the visible frame.
        v.m_bEmpty = !used;
        Show(v.m_pFilled, used, false);
        Show(v.m_pEmpty, !used, false);
    }
}

void qCTkSaveMenuGs::Highlight(u32 view, bool on)
{
    SSlotView& v = m_aViews[view];
    // Both frames are scaled although one is hidden, so the look stays right if a refresh swaps
    // the filled frame for the empty one.
    for (qCUIWindow* frame : {v.m_pEmpty, v.m_pFilled})
        if (frame)
            frame->PlayAnimByName(on ? "ScaleUp"_qs : "ScaleDown"_qs, false);
    Show(qTkMenus::FindNamed(qTkMenus::FindNamed(v.m_pFilled, "PICTURE_FRAME"), "PICTURE_BG_UNSELECT"), !on, false);
    // Only the highlighted view reports to the arrows; the call that switches the old view off
    // must not set them back to its slot.
    if (on)
        m_oArrows.Update(v.m_uSlot);
}

void qCTkSaveMenuGs::Select(u32 view)
{
    if (view >= kViewCount)
        return;
    // After a scroll the same view shows another slot: it is unselected and selected again.
    if (m_uSelectedView != view || m_uSelectedSlot != m_aViews[view].m_uSlot)
    {
        // Off comes before on because both calls can mean the same view after a scroll. In the
        // reverse order that view would end scaled down while selected.
        Highlight(m_uSelectedView, false);
        Highlight(view, true);
    }
    m_uSelectedView = view;
    m_uSelectedSlot = m_aViews[view].m_uSlot;
    qLogInfo("Save menu: slot %u selected", m_uSelectedSlot + 1);
}

void qCTkSaveMenuGs::BindArrows(qCUIWindow* window)
{
    // The slot count is handed over by value at this point, whereas Next and Scroll read the
    // member each time. Changing m_uSlotCount later would leave the arrows with the old count.
    m_oArrows.BindMenu<&qCTkSaveMenuGs::OnArrowLeft, &qCTkSaveMenuGs::OnArrowRight>(window, i32(m_uSlotCount), this);
    m_oArrows.Update(m_uSelectedSlot);
}

void qCTkSaveMenuGs::OnArrowLeft(const qCUIGameButton::SEvent& event)
{
    // The button goes back to idle so that the next press activates it again.
    if (event.m_pButton && event.m_pButton->GetState() == qCUIGameButton::State_Active)
        event.m_pButton->SetState(qCUIGameButton::State_Idle);
    // A press is dropped while the menu fades out or while the difficulty menu is waiting to open,
    // as the slot must not change once it has been confirmed.
    if (IsActive() && !m_bLeaving && !GetPendingChild())
        Previous();
}

void qCTkSaveMenuGs::OnArrowRight(const qCUIGameButton::SEvent& event)
{
    if (event.m_pButton && event.m_pButton->GetState() == qCUIGameButton::State_Active)
        event.m_pButton->SetState(qCUIGameButton::State_Idle);
    if (IsActive() && !m_bLeaving && !GetPendingChild())
        Next();
}

void qCTkSaveMenuGs::OnSlotHovered(const qCUIGameButton::SEvent& event)
{
    if (!IsActive() || GetPendingChild() || !event.m_pButton)
        return;
    const u32 view = u32(event.m_pButton->GetUserValue());
    // Compares slots and not views: after a scroll view 2 may go from slot 2 to slot 3, and the
    // same view then has to be selected again. The sound below plays for a hover on the selected
    // slot as well.
    if (view < kViewCount && m_aViews[view].m_uSlot != m_uSelectedSlot)
        Select(view);
    qTkMenus::PlayUiEffect(0);
}

void qCTkSaveMenuGs::OnSlotActive(const qCUIGameButton::SEvent& event)
{
    if (!IsActive() || !event.m_pButton)
        return;
    const u32 view = u32(event.m_pButton->GetUserValue());
    if (view < kViewCount && view != m_uSelectedView)
        Select(view);
    // The button is put back to idle before Validate, so a refused confirmation or an empty slot
    // leaves it ready for another press.
    if (event.m_pButton->GetState() == qCUIGameButton::State_Active)
        event.m_pButton->SetState(qCUIGameButton::State_Idle);
    Validate();
}

void qCTkSaveMenuGs::OnSlotValidated(qCUINavigable*)
{
    // The navigable passed in is not used: Validate works on the selected view, which hovering
    // keeps in step with the focus.
    Validate();
}

// Moves over the views first and scrolls only from the last one. With five slots and the views on
// 0, 1 and 2, two presses reach view 2, the third scrolls to 1, 2 and 3, and at slot 4 a press
// does nothing.
void qCTkSaveMenuGs::Next()
{
    if (m_uSelectedView + 1 < kViewCount)
    {
        // The zone's move may select the slot already (its button hovered by the focus): one press
        // moves one slot.
        const u32 next = m_uSelectedView + 1;
        if (m_pZone && m_pZone->CanMoveRight())
            m_pZone->MoveRight();
        // If the move from view 0 has hovered button 1, the selected view is already 1 and this is
        // skipped. Without a zone, or with no hover, the selection is still 0 and is moved here.
        // The target was stored before the move because the member may change during it.
        if (m_uSelectedView != next)
            Select(next);
    }
    else if (m_uSelectedSlot + 1 < m_uSlotCount)
        Scroll(true);
}

void qCTkSaveMenuGs::Previous()
{
    if (m_uSelectedView > 0)
    {
        const u32 previous = m_uSelectedView - 1;
        if (m_pZone && m_pZone->CanMoveLeft())
            m_pZone->MoveLeft();
        if (m_uSelectedView != previous)
            Select(previous);
    }
    else if (m_uSelectedSlot > 0)
        Scroll(false);
}

void qCTkSaveMenuGs::Scroll(bool right)
{
    // The view leaving the window lends its look to the scroll view on its side, which shrinks away
    // while the others slide over.
    const SSlotView& leaving = m_aViews[right ? 0 : kViewCount - 1];
    SSlotView& scroll = m_aScrollViews[right ? 0 : 1];
    // The texts are copied from the labels on screen, not rebuilt from the save, so the shrinking
    // copy matches what the player just saw. A pair with a missing label is skipped.
    for (const auto& [from, to] : {std::pair{leaving.m_pTitle, scroll.m_pTitle}, {leaving.m_pLocation, scroll.m_pLocation},
                                   {leaving.m_pTime, scroll.m_pTime}, {leaving.m_pDifficulty, scroll.m_pDifficulty},
                                   {leaving.m_pCompletion, scroll.m_pCompletion}, {leaving.m_pEmptyTitle, scroll.m_pEmptyTitle}})
        if (from)
            SetLabel(to, from->GetText());
    // Without a picture in the leaving view the texture is cleared, so that the one from the
    // previous scroll does not show.
    if (scroll.m_pPicture)
        scroll.m_pPicture->SetTexture(leaving.m_pPicture ? leaving.m_pPicture->m_oTexture : qCTexturePtr());
    scroll.m_uSlot = leaving.m_uSlot;
    scroll.m_bEmpty = leaving.m_bEmpty;
    Show(scroll.m_pFilled, !scroll.m_bEmpty, false);
    Show(scroll.m_pEmpty, scroll.m_bEmpty, false);
    if (scroll.m_pFrame)
        scroll.m_pFrame->PlayAnimByName(right ? "ReduceSizeHideLeft"_qs : "ReduceSizeHideRight"_qs, false);
    // The edge is the view where a new slot comes in, the last one on a move to the right; it
    // expands while the other views slide.
    const u32 edge = right ? kViewCount - 1 : 0;
    for (u32 i = 0; i < kViewCount; ++i)
        if (qCUIWindow* frame = m_aViews[i].m_pFrame)
            frame->PlayAnimByName(i == edge ? (right ? "ExpandSizeShowRight"_qs : "ExpandSizeShowLeft"_qs)
                                            : (right ? "HorizontalSlideFromRight"_qs : "HorizontalSlideFromLeft"_qs),
                                  false);
    // From views on 0, 1 and 2 a move right gives first = 1, and from 1, 2 and 3 a move left gives
    // 0. Moving left needs a slot above 0 in the first view or the unsigned value wraps; Previous
    // checks this before it calls.
    const u32 first = right ? m_aViews[0].m_uSlot + 1 : m_aViews[0].m_uSlot - 1;
    // The slot numbers change now although the texts wait for the next Update: the focus change
    // further down hovers the button, and OnSlotHovered must find the new number to select it. The
    // modulo needs m_uSlotCount above 0.
    for (u32 i = 0; i < kViewCount; ++i)
        m_aViews[i].m_uSlot = (first + i) % m_uSlotCount;
    m_bRefreshPending = true;
    m_uRefreshFirstSlot = first;
    // The selected view hovers its button again, which selects the slot it now shows.
    if (qCUINavigable* navigable = m_aViews[m_uSelectedView].m_pNavigable)
    {
        navigable->NotifyFocusChanged(false, false);
        navigable->NotifyFocusChanged(true, false);
    }
    if (right && m_uSelectedSlot == kViewCount - 1)
    {
        m_eCursorMode = CursorKeep;
        if (!IsCursorHidden())
            SetCursorHidden(1);
    }
}

// Slot buttons, the focused navigable and the plain key can all arrive here, so the checks that
// stop a second confirmation live here and not in the callers.
void qCTkSaveMenuGs::Validate()
{
    if (!IsActive() || m_bLeaving || GetPendingChild())
        return;
    const qCTkSavesSceneContext* saves = m_pScene ? m_pScene->GetSavesSceneContext() : nullptr;
    const bool used = !m_aViews[m_uSelectedView].m_bEmpty;
    if (m_bNewGame)
    {
        // A slot whose file could not be read asks like a used one: its file is replaced.
        const bool overwrite = used || (saves && saves->IsSlotUnreadable(m_uSelectedSlot));
        auto* message = new qCTkModalSystemMessageGs();
        message->SetTexts(WithNumber(UiText(GetGame(), 86, "Popup_SelectSlotTitle"), m_uSelectedSlot + 1),
                          WithNumber(overwrite ? UiText(GetGame(), 88, "Popup_SelectSlotOverWriteDesc")
                                               : UiText(GetGame(), 87, "Popup_SelectSlotDesc"),
                                     m_uSelectedSlot + 1),
                          qCModalSystemMessageGs::Kind_Navigable);
        // The message appears over this menu, which keeps its own background. The answer comes
        // back later through OnConfirmAnswer, so nothing is decided yet when this method returns.
        message->m_bMainBackground = false;
        message->m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&qCTkSaveMenuGs::OnConfirmAnswer>(this);
        PushChild(message);
    }
    else if (used)
        StartLeave(false);
    else
        qLogInfo("Save menu: slot %u is empty: nothing to load", m_uSelectedSlot + 1);
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->Disable();
    // The back button rests after each validation that gets this far, even on an empty slot.
    // Update counts the delay down and enables the button again.
    m_bBackDisabled = true;
    m_fBackDelay = kBackDelay;
}

void qCTkSaveMenuGs::OnConfirmAnswer(qCModalSystemMessageGs*, bool yes)
{
    // A refusal changes nothing, so the player is back on the same slot and can choose again.
    if (!yes)
        return;
    qLogInfo("Save menu: slot %u confirmed for a new game", m_uSelectedSlot + 1);
    auto* difficulty = new qCTkDifficultySelectMenuGs();
    // The callback takes a plain context pointer, so the lambda captures nothing and casts it
    // back. This menu must stay alive until the difficulty menu has answered.
    difficulty->SetCloseCallback([](void* context, bool chosen) { static_cast<qCTkSaveMenuGs*>(context)->OnDifficultyChosen(chosen); },
                                 this);
    difficulty->m_bDelayedClose = true;
    difficulty->m_bNotifyOnConfirm = false;
    difficulty->m_bShowMainBackground = true;
    // From here until the child opens, GetPendingChild is set, and that is what makes the arrow,
    // hover and Validate handlers ignore input.
    SetPendingChild(difficulty);
}

void qCTkSaveMenuGs::OnDifficultyChosen(bool chosen)
{
    if (!chosen)
        return;
    // The result is set before NotifyResult and Close, because Leave passes the slot on only if it
    // finds m_bResult true. Backing out of the difficulty menu skips this and keeps the slot menu
    // open.
    m_bResult = true;
    NotifyResult();
    Close();
}

void qCTkSaveMenuGs::Back()
{
    StartLeave(true);
    qTkMenus::PlayUiEffect(2);
}

// Ends the menu either at once or after a fade. The fade runs across several updates, so the
// outcome is kept in m_bCancelled until Update calls FinishLeave; m_bLeaving blocks the keys, the
// arrows and Validate meanwhile.
void qCTkSaveMenuGs::StartLeave(bool cancelled)
{
    if (!m_bFadeOutOnLeave)
    {
        FinishLeave(cancelled);
        return;
    }
    if (m_pSaveFrame)
    {
        m_pSaveFrame->SetFadeTime(0.5f);
        m_pSaveFrame->Show(false, false);
    }
    m_bLeaving = true;
    m_fLeaveDelay = kLeaveDelay;
    m_bCancelled = cancelled;
}

void qCTkSaveMenuGs::FinishLeave(bool cancelled)
{
    m_bResult = !cancelled;
    // The result is announced only for a choice; a cancelled menu just closes.
    if (m_bResult)
        NotifyResult();
    Close();
}

void qCTkSaveMenuGs::OnUncovered(const qSTime&)
{
    Show(m_pSaveFrame, true, false);
}

void qCTkSaveMenuGs::Update(const qSTime& time)
{
    // The leave and back delays are counted below this check, so they stand still while the menu
    // is not active.
    if (!IsActive())
        return;
    const f32 dt = time.m_fElapsed;
    if (!m_bLeaving)
    {
        // The refresh runs before the keys are read, so a validation now sees the m_bEmpty flags
        // of the slots that an earlier update scrolled to.
        if (m_bRefreshPending)
        {
            m_bRefreshPending = false;
            RefreshSummaries(m_uRefreshFirstSlot);
        }
        // The second action is asked for only if the first did not answer, so both held together
        // still move one slot in this update.
        if (Take(Action(m_pScene, kLeft)) || Take(Action(m_pScene, kCategLeft)))
            Previous();
        if (Take(Action(m_pScene, kRight)) || Take(Action(m_pScene, kCategRight)))
            Next();
        // The focused slot validates through the game's menu helper (no feedback of its own).
        if (auto* game = dynamic_cast<qCTkGame*>(GetGame()); game && m_pZone && m_pZone->GetFocus())
            game->HandleMenuValidateInput(m_pZone, 0);
        else if (Take(Action(m_pScene, kValidate)))
            Validate();
        if (Take(Action(m_pScene, kCancel)))
        {
            // The cancel key closes at once without the fade that Back uses. The false result
            // keeps Leave from selecting a slot or confirming an overwrite.
            m_bResult = false;
            Close();
            return;
        }
    }
    else
    {
        // Clamping to 0 is what makes the exact comparison below work; a plain subtraction would
        // usually step past zero.
        m_fLeaveDelay = std::max(0.0f, m_fLeaveDelay - dt);
        if (m_fLeaveDelay == 0.0f)
        {
            // Cleared before FinishLeave so that a further update cannot finish the same leave
            // twice.
            m_bLeaving = false;
            FinishLeave(m_bCancelled);
        }
    }
    // The button returns one update after the delay has run out: with steps of 0.1 the delay goes
    // from 0.2 to 0.1 to 0, and the third update enables it.
    if (m_bBackDisabled && m_fBackDelay == 0.0f)
    {
        if (m_oPrompts.m_pBackButton)
            m_oPrompts.m_pBackButton->Enable();
        m_bBackDisabled = false;
    }
    else if (m_fBackDelay > 0.0f)
        m_fBackDelay = std::max(0.0f, m_fBackDelay - dt);
}

// Runs from both Leave and the destructor, so pointers are nulled once their delegates are gone
// and a second call finds nothing to do. The scroll views were never connected and need no
// removal.
void qCTkSaveMenuGs::Disconnect()
{
    m_oArrows.UnbindMenu<&qCTkSaveMenuGs::OnArrowLeft, &qCTkSaveMenuGs::OnArrowRight>(this);
    for (SSlotView& v : m_aViews)
    {
        if (v.m_pNavigable)
            v.m_pNavigable->m_dValidated.RemoveMember<&qCTkSaveMenuGs::OnSlotValidated>(this);
        v.m_pNavigable = nullptr;
    }
    for (SSlotView& v : m_aViews)
        if (v.m_pButton)
        {
            v.m_pButton->m_dActivated.RemoveMember<&qCTkSaveMenuGs::OnSlotActive>(this);
            v.m_pButton->m_dHovered.RemoveMember<&qCTkSaveMenuGs::OnSlotHovered>(this);
            v.m_pButton = nullptr;
        }
    // Has to come before the prompts are reset below, since the reset loses the pointer to the
    // button.
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dActivated.RemoveMember<&qCTkSaveMenuGs::OnBackPressed>(this);
    m_oPrompts.Disconnect();
    // The window goes with Leave: nothing of it is touched again.
    m_oPrompts = qSTkBackSelectPrompts();
}

void qCTkSaveMenuGs::Leave(const qSTime& time)
{
    if (m_bResult)
    {
        // The main menu's scene plays the chosen slot.
        qCGameStateStack* stack = GetStack();
        // The slot is selected in the scene only if a main menu is on the stack; opened from
        // elsewhere, the menu leaves the scene's slot as it is.
        qIGameState* menu = stack ? stack->FindStateOfKind(qCTkMainMenuGs::GetStaticMetaClass()) : nullptr;
        if (menu && m_pScene)
            m_pScene->SelectSaveSlot(m_uSelectedSlot);
        // The overwrite is confirmed here and not when the message is answered, so a player who
        // says yes and then backs out of the difficulty menu has not given up the old save.
        if (m_bNewGame && m_pScene && m_pScene->GetSavesSceneContext())
            m_pScene->GetSavesSceneContext()->ConfirmOverwrite(m_uSelectedSlot);
        qLogInfo("Save menu: slot %u chosen", m_uSelectedSlot + 1);
    }
    // The delegates are removed while the buttons still exist, before the base class leaves.
    Disconnect();
    qCTkStateMenu::Leave(time);
}
