/*
 * Lets the player pick one of several costume sets and applies it to the four characters.
 * BuildSkinList makes one entry for each set, and the slots on screen are a window of kSlotCount
 * entries starting at m_uOffset. Keys, arrows and hovering move m_uFocusedSlot (the place) and
 * m_uCurrentEntry (the set behind it), and Scroll shifts the window when the focus stands at its
 * edge. PressSlot applies the set at once, and then either closes the menu or lets Update close it
 * after an animation. Enter needs the list and the windows ready before BindSlotButtons, which
 * uses both.
 */
#include "game/menus/TkSelectSkinMenuGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkItemDescs.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkUiResources.h"
#include "game/player/TkCharacterController.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "game_framework/InputKeyAction.h"
#include "ui/elements/Navigation.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>
#include <string>

Q_META_CLASS_REGISTER(qCTkSelectSkinMenuGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

using namespace qTkMenuUi;

namespace
{
qSResourcePath SelectSkinLevel()
{
    return qSResourcePath("Ui"_qs, "Menus\\SelectSkinMenu.level.ot"_qs);
}

// This and the two helpers below skip a null target, so a screen that lacks a widget needs no
// checks in the code that fills it.
void SkinAnimate(qCUIWindow* window, const char* name)
{
    if (window)
        window->PlayAnimByName(qCTString<>(name), false);
}

void SkinText(qCUILabel* label, const qCTString<>& text)
{
    if (label)
        label->SetText(text);
}

void SkinPicture(qCUIPicture* picture, const qCTexturePtr& texture)
{
    if (picture)
        picture->SetTexture(texture);
}

// The characters in the order a set dresses them, and each set's costumes in that order.
const u32 kDressOrder[4] = {0, 2, 1, 3};
// A column belongs to a place in kDressOrder, not to a character number. Row 1 gives costume 1 to
// character 0, 3 to character 2, 2 to character 1 and 4 to character 3. A change to the order
// therefore needs the columns moved with it.
const i32 kSetCostumes[3][4] = {{0, 0, 0, 0}, {1, 3, 2, 4}, {5, 7, 6, 8}};
} // namespace

qCTkSelectSkinMenuGs::qCTkSelectSkinMenuGs() = default;

qCTkSelectSkinMenuGs::~qCTkSelectSkinMenuGs()
{
    Disconnect();
}

// Character 0 is enough to tell the sets apart, since the first column of the table holds 0, 1 and
// 5. Another costume, or no progression, counts as set 0. New rows in the table need a matching
// case here.
u32 qCTkSelectSkinMenuGs::GetSetInUse(const qCTkGameScene* scene)
{
    const qCTkProgressionSceneContext* progression = scene ? scene->GetProgressionSceneContext() : nullptr;
    const i32 costume = progression ? progression->GetCostume(0) : 0;
    return costume == 1 ? 1u : costume == 5 ? 2u : 0u;
}

void qCTkSelectSkinMenuGs::ApplySkinSet(qCTkGameScene* scene, u32 set)
{
    qCTkProgressionSceneContext* progression = scene ? scene->GetProgressionSceneContext() : nullptr;
    // The range check also protects the table access below; a set outside it changes nothing.
    if (!progression || set >= kSetCount)
        return;
    for (u32 i = 0; i < 4; ++i)
    {
        progression->SetCostume(kDressOrder[i], kSetCostumes[set][i]);
        // The refresh follows each single costume change, so the loop runs it four times, once per
        // character.
        qCTkEntityCpntCharacterController::RefreshPlayerCostume(scene);
    }
    qLogInfo("Skin select: set %u applied", set);
}

void qCTkSelectSkinMenuGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    if (!m_pScene && root)
        m_pScene = &root->GetScene();
    if (m_pScene)
        m_oHolder.Load(m_pScene, SelectSkinLevel(), qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer),
                       qCTkRootGs::GetLayerRect());
    qCTkStateMenu::Enter(time);
    // Cleared on each opening, so that closing without a choice does not report the result of an
    // earlier one.
    m_bResult = false;
    BuildSkinList();
    BindWindows();
    qCUIWindow* window = m_oHolder.GetWindow();
    qCUIWindow* arrows = qTkMenus::FindNamed(window, "CENTER_ARROW_FRAME");
    // The arrows are of use only when there are more sets than slots to show them in.
    Show(arrows, kSetCount > kSlotCount, false);
    m_oArrows.BindWithCount(arrows, i32(m_vEntries.GetCount()));
    if (m_oArrows.m_pLeftButton)
        m_oArrows.m_pLeftButton->m_dActivated.ConnectMember<&qCTkSelectSkinMenuGs::OnArrowLeft>(this);
    if (m_oArrows.m_pRightButton)
        m_oArrows.m_pRightButton->m_dActivated.ConnectMember<&qCTkSelectSkinMenuGs::OnArrowRight>(this);
    Show(m_pSkinsFrame, false, true);
    Show(m_pSkinsFrame, true, false);
    // A confirmation fades out the slots that were not pressed, so the roots are shown again for
    // this opening.
    for (SSlot& slot : m_aSlots)
        Show(slot.m_pRoot, true, false);
    BindSlotButtons();
    m_oPrompts.Init(window);
    m_oPrompts.ConnectSelect(m_pZone);
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dActivated.ConnectMember<&qCTkSelectSkinMenuGs::OnBackPressed>(this);
    if (m_bShowMainBackground)
        qTkMenus::ShowLevelBackgroundByName(GetGame(), window, "MAIN_BG");
    qCUIWindow* centre = qTkMenus::FindNamed(window, "CENTER_FRAME");
    Show(centre, false, true);
    Show(centre, true, false);
    // PressSlot only raises the confirming flag; the full waiting time is set here, once for each
    // opening.
    m_fConfirmTimer = kConfirmTime;
    qLogInfo("Skin select: opened with set %u in use", m_vEntries.IsEmpty() ? 0u : m_vEntries[m_uCurrentEntry].m_uSet);
}

void qCTkSelectSkinMenuGs::Leave(const qSTime& time)
{
    // Comes first because it removes delegates from buttons that have to exist still. The pointers
    // cleared further down belong to windows without delegates of this menu.
    Disconnect();
    qCTkStateMenu::Leave(time);
    m_pZone = nullptr;
    m_pSkinsFrame = nullptr;
    m_aAnimationSlots[0] = m_aAnimationSlots[1] = SSlot();
    qLogInfo("Skin select: closed (%s)", m_bResult ? "set chosen" : "no change");
}

void qCTkSelectSkinMenuGs::OnUncovered(const qSTime&)
{
    Show(m_pSkinsFrame, true, false);
}

// Used by both Leave and the destructor. Delegates are removed first and the structures holding
// the pointers are reset after that, so a second call meets null pointers and does nothing to the
// buttons.
void qCTkSelectSkinMenuGs::Disconnect()
{
    for (SSlot& slot : m_aSlots)
        if (slot.m_pButton)
        {
            slot.m_pButton->m_dHovered.RemoveMember<&qCTkSelectSkinMenuGs::OnSlotHovered>(this);
            slot.m_pButton->m_dActivated.RemoveMember<&qCTkSelectSkinMenuGs::OnSlotActivated>(this);
        }
    if (m_oArrows.m_pLeftButton)
        m_oArrows.m_pLeftButton->m_dActivated.RemoveMember<&qCTkSelectSkinMenuGs::OnArrowLeft>(this);
    if (m_oArrows.m_pRightButton)
        m_oArrows.m_pRightButton->m_dActivated.RemoveMember<&qCTkSelectSkinMenuGs::OnArrowRight>(this);
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dActivated.RemoveMember<&qCTkSelectSkinMenuGs::OnBackPressed>(this);
    m_oPrompts.Disconnect();
    m_oPrompts.m_pBackButton = nullptr;
    m_oArrows = qSTkArrowPair();
    for (SSlot& slot : m_aSlots)
        slot = SSlot();
}

void qCTkSelectSkinMenuGs::BuildSkinList()
{
    m_vEntries.Clear();
    const qCTkRootSettingsGo* root = m_pScene ? m_pScene->GetRootSettings() : nullptr;
    const u32 inUse = GetSetInUse(m_pScene);
    for (u32 set = 0; set < kSetCount; ++set)
    {
        SEntry entry;
        // Without root settings the entries are still added, only without name and picture, so the
        // slots keep valid entries behind them and a set can still be applied.
        if (root)
        {
            const qCTkSkinItemDesc& desc = root->m_aSkins[set];
            entry.m_sName = ShownSentenceText(desc.m_sName);
            entry.m_pPicture = desc.m_pAvailablePicture;
            entry.m_sSecondName = ShownSentenceText(desc.m_sUnavailableName);
            entry.m_pSecondPicture = desc.m_pUnavailablePicture;
        }
        entry.m_bSelected = set == inUse;
        entry.m_uSet = set;
        m_vEntries.Append(entry);
    }
    // A set number can serve as an entry index here because the loop appends the sets in order
    // from 0. Sorting or leaving out entries would break this.
    m_uCurrentEntry = inUse;
}

// The filled and the empty frame both contain a "SKIN_NAME" and a "SKIN_PICTURE", so each is
// searched from its own frame. The slot's entry number is not touched; FillSlots or Scroll sets
// it.
void qCTkSelectSkinMenuGs::BindSlot(SSlot& slot, qCUIWindow* root)
{
    slot.m_pRoot = slot.m_pEnableRoot = root;
    slot.m_pButton = FindOf<qCUIGameButton>(root, "BUTTON");
    slot.m_pFilledFrame = qTkMenus::FindNamed(root, "FILLED_FRAME");
    slot.m_pName = FindOf<qCUILabel>(slot.m_pFilledFrame, "SKIN_NAME");
    slot.m_pPicture = FindOf<qCUIPicture>(qTkMenus::FindNamed(slot.m_pFilledFrame, "PICTURE_FRAME"), "SKIN_PICTURE");
    slot.m_pActivateFrame = qTkMenus::FindNamed(slot.m_pFilledFrame, "ACTIVATE_FRAME");
    slot.m_pEmptyFrame = qTkMenus::FindNamed(root, "EMPTY_FRAME");
    slot.m_pEmptyName = FindOf<qCUILabel>(slot.m_pEmptyFrame, "SKIN_NAME");
    slot.m_pEmptyPicture = FindOf<qCUIPicture>(slot.m_pEmptyFrame, "SKIN_PICTURE");
}

void qCTkSelectSkinMenuGs::BindWindows()
{
    qCUIWindow* window = m_oHolder.GetWindow();
    m_pZone = FindOf<qCUINavigableZone>(window, "SKINS_FRAME");
    // The same name is looked up twice: the zone moves the focus, and this window, taken from
    // under "CENTER_FRAME", is the one shown and searched for slots.
    m_pSkinsFrame = qTkMenus::FindNamed(qTkMenus::FindNamed(window, "CENTER_FRAME"), "SKINS_FRAME");
    for (u32 i = 0; i < kSlotCount; ++i)
        BindSlot(m_aSlots[i], qTkMenus::FindNamed(m_pSkinsFrame, ("SKIN_" + std::to_string(i) + "_FRAME").c_str()));
    BindSlot(m_aAnimationSlots[0], qTkMenus::FindNamed(window, "ANIMATION_HELP_SAVE_LEFT"));
    BindSlot(m_aAnimationSlots[1], qTkMenus::FindNamed(window, "ANIMATION_HELP_SAVE_RIGHT"));
}

void qCTkSelectSkinMenuGs::ShowSlot(SSlot& slot, u32 index)
{
    // An index past the list leaves the slot as it was, so old content is not cleared.
    if (index >= m_vEntries.GetCount())
        return;
    const SEntry& entry = m_vEntries[index];
    Show(slot.m_pFilledFrame, true, false);
    SkinPicture(slot.m_pPicture, entry.m_pPicture);
    SkinText(slot.m_pName, entry.m_sName);
    // The mark shows the set in use, not the focused one; PressSlot changes m_bSelected and calls
    // this method again to move it.
    Show(slot.m_pActivateFrame, entry.m_bSelected, true);
    Show(slot.m_pEmptyFrame, false, true);
    SkinText(slot.m_pEmptyName, entry.m_sSecondName);
    SkinPicture(slot.m_pEmptyPicture, entry.m_pSecondPicture);
}

void qCTkSelectSkinMenuGs::FillSlots(u32 offset)
{
    // The offset is kept because PressSlot redraws the same window of entries, and Scroll stores
    // its new offset here for the next refill.
    m_uOffset = offset;
    for (u32 i = 0; i < kSlotCount; ++i)
    {
        m_aSlots[i].m_uEntry = offset + i;
        ShowSlot(m_aSlots[i], offset + i);
    }
}

void qCTkSelectSkinMenuGs::SetSlotFocus(u32 index, bool focused)
{
    if (index >= kSlotCount)
        return;
    SSlot& slot = m_aSlots[index];
    // Only gaining the focus moves the arrows, so unfocusing the old slot does not set them back
    // to its entry.
    if (focused)
        m_oArrows.Update(slot.m_uEntry);
    SkinAnimate(slot.m_pEmptyFrame, focused ? "ScaleUp" : "ScaleDown");
    SkinAnimate(slot.m_pFilledFrame, focused ? "ScaleUp" : "ScaleDown");
}

void qCTkSelectSkinMenuGs::BindSlotButtons()
{
    for (u32 i = 0; i < kSlotCount; ++i)
    {
        SSlot& slot = m_aSlots[i];
        if (slot.m_pEnableRoot)
            slot.m_pEnableRoot->SetEnabled(true);
        if (!slot.m_pButton)
            continue;
        slot.m_pButton->m_dActivated.ConnectMember<&qCTkSelectSkinMenuGs::OnSlotActivated>(this);
        slot.m_pButton->m_dHovered.ConnectMember<&qCTkSelectSkinMenuGs::OnSlotHovered>(this);
        slot.m_pButton->Enable();
        // The button stores the slot's place. The entry is looked up through the slot at the time
        // of the event, so the value stays right after a scroll.
        slot.m_pButton->SetUserValue(i);
    }
    // The set in use in view: the first sets from the first slot, the last ones from the end.
    const u32 n = m_vEntries.GetCount();
    const u32 c = m_uCurrentEntry;
    // With 5 entries and 3 slots, c = 1 gives 4 < 5, so the window starts at 1 with slot 0
    // focused. For c = 3 it starts at 5 - 3 = 2 and slot 3 + 3 - 5 = 1 has the focus, which shows
    // entry 3. The unsigned arithmetic needs at least as many entries as slots.
    const bool early = c + kSlotCount < n;
    m_uFocusedSlot = early ? 0 : c + kSlotCount - n;
    FillSlots(early ? c : n - kSlotCount);
    if (m_pZone)
    {
        // The zone collects its navigables again, the slot roots left to right: an empty zone
        // would leave the keys nothing to move along.
        m_pZone->ClearNavigables();
        for (SSlot& slot : m_aSlots)
            if (auto* navigable = dynamic_cast<qCUINavigable*>(slot.m_pRoot))
                m_pZone->AddNavigable(navigable);
        m_pZone->BuildRow();
        if (!m_pZone->GetNavigables().IsEmpty())
            m_pZone->FocusFirst(dynamic_cast<qCUINavigable*>(m_aSlots[m_uFocusedSlot].m_pRoot));
    }
    SetSlotFocus(m_uFocusedSlot, true);
    m_oArrows.Update(c);
}

void qCTkSelectSkinMenuGs::OnSlotHovered(const qCUIGameButton::SEvent& event)
{
    if (IsActive() && event.m_pButton)
        FocusSlot(u32(event.m_pButton->GetUserValue()));
}

void qCTkSelectSkinMenuGs::OnSlotActivated(const qCUIGameButton::SEvent& event)
{
    if (IsActive() && event.m_pButton)
        PressSlot(u32(event.m_pButton->GetUserValue()));
}

// Compares entries, not slots, so after a scroll the same slot is focused again for its new entry.
// The old slot is unfocused first, since in that case both calls reach the same slot and it has to
// end scaled up.
void qCTkSelectSkinMenuGs::FocusSlot(u32 index)
{
    if (index >= kSlotCount)
        return;
    const u32 entry = m_aSlots[index].m_uEntry;
    if (entry != m_uCurrentEntry)
    {
        SetSlotFocus(m_uFocusedSlot, false);
        SetSlotFocus(index, true);
        m_uFocusedSlot = index;
        m_uCurrentEntry = entry;
        if (entry < m_vEntries.GetCount())
            qLogInfo("Skin select: set %u focused", m_vEntries[entry].m_uSet);
    }
    qTkMenus::PlayUiEffect(0);
}

// Applies the pressed set right away, before any closing animation, and moves the mark of the set
// in use. The checks cover a slot number out of range and a slot with no entry behind it.
void qCTkSelectSkinMenuGs::PressSlot(u32 index)
{
    if (index >= kSlotCount)
        return;
    SSlot& pressed = m_aSlots[index];
    if (pressed.m_uEntry >= m_vEntries.GetCount())
        return;
    // The pressed state is taken back so that the button does not stay active after this press.
    if (pressed.m_pButton && pressed.m_pButton->GetState() == qSUIGameButtonState::Active)
        pressed.m_pButton->SetState(qSUIGameButtonState::Standard);
    const u32 set = m_vEntries[pressed.m_uEntry].m_uSet;
    ApplySkinSet(m_pScene, set);
    for (SEntry& entry : m_vEntries)
        entry.m_bSelected = entry.m_uSet == set;
    for (u32 i = 0; i < kSlotCount; ++i)
        ShowSlot(m_aSlots[i], m_uOffset + i);
    // Without the animation the result is set and announced here; with it, Update does the same
    // once the timer has run out.
    if (!m_bAnimateConfirm)
    {
        m_bResult = true;
        NotifyResult();
        Close();
        return;
    }
    SkinAnimate(pressed.m_pRoot, "ScaleUp");
    for (SSlot& slot : m_aSlots)
        if (&slot != &pressed && slot.m_pRoot)
        {
            slot.m_pRoot->SetFadeTime(0.5f);
            slot.m_pRoot->Show(false, false);
        }
    m_bConfirming = true;
    // Keeps the pressed slot from being activated again while the closing animation runs.
    if (pressed.m_pButton)
        pressed.m_pButton->Disable();
}

// The result is set before Close so that Leave finds it false, and m_bCancelled makes a
// confirmation that is still waiting end as not chosen.
void qCTkSelectSkinMenuGs::Back()
{
    m_bCancelled = true;
    m_bResult = false;
    Close();
    qTkMenus::PlayUiEffect(2);
}

void qCTkSelectSkinMenuGs::Scroll(bool right)
{
    // The helper on the side the first (or last) slot leaves takes its content and shrinks away.
    SSlot& helper = m_aAnimationSlots[right ? 0 : 1];
    const SSlot& leaving = m_aSlots[right ? 0 : kSlotCount - 1];
    helper.m_uEntry = leaving.m_uEntry;
    ShowSlot(helper, leaving.m_uEntry);
    Show(helper.m_pEmptyFrame, false, false);
    Show(helper.m_pFilledFrame, true, false);
    Show(helper.m_pRoot, true, false);
    SkinAnimate(helper.m_pRoot, right ? "ReduceSizeHideLeft" : "ReduceSizeHideRight");
    const u32 edge = right ? kSlotCount - 1 : 0;
    for (u32 i = 0; i < kSlotCount; ++i)
        SkinAnimate(m_aSlots[i].m_pRoot, i == edge ? (right ? "ExpandSizeShowRight" : "ExpandSizeShowLeft")
                                                   : (right ? "HorizontalSlideFromRight" : "HorizontalSlideFromLeft"));
    // With slots on entries 0, 1 and 2, a move right gives offset 1 and the slots 1, 2 and 3. A
    // move left needs a first entry above 0, which ScrollLeft checks, or the unsigned value would
    // wrap.
    m_uOffset = right ? m_aSlots[0].m_uEntry + 1 : m_aSlots[0].m_uEntry - 1;
    const u32 n = m_vEntries.GetCount();
    // The test of n in the loop condition keeps an empty list from reaching the modulo by zero.
    for (u32 i = 0; n && i < kSlotCount; ++i)
        m_aSlots[i].m_uEntry = (m_uOffset + i) % n;
    // Only the entry numbers have changed so far; names and pictures follow at the next Update
    // through FillSlots.
    m_bSlotsDirty = true;
    if (auto* navigable = dynamic_cast<qCUINavigable*>(m_aSlots[m_uFocusedSlot].m_pRoot))
    {
        // The focused slot now stands for another entry. Taking the focus away and giving it back
        // lets its button hover again, so that FocusSlot can pick up the new entry.
        navigable->NotifyFocusChanged(false, true);
        navigable->NotifyFocusChanged(true, true);
    }
}

// Moves the focus within the slots if the zone can, and otherwise shifts the window by one entry.
// Returns false when neither was possible.
bool qCTkSelectSkinMenuGs::ScrollRight()
{
    if (m_pZone && m_pZone->CanMoveRight())
    {
        m_pZone->MoveRight();
        return true;
    }
    // Scrolling needs a next entry, the focus on the last slot and entries beyond the window. With
    // 5 entries and 3 slots, a first entry of 1 passes (1 + 3 < 5), while 2 stops because entry 4
    // is already in view.
    if (m_uCurrentEntry + 1 >= m_vEntries.GetCount() || m_uFocusedSlot != kSlotCount - 1 ||
        m_aSlots[0].m_uEntry + kSlotCount >= m_vEntries.GetCount())
        return false;
    Scroll(true);
    return true;
}

bool qCTkSelectSkinMenuGs::ScrollLeft()
{
    if (m_pZone && m_pZone->CanMoveLeft())
    {
        m_pZone->MoveLeft();
        return true;
    }
    // The mirror of the check in ScrollRight. It also guarantees Scroll a first entry above 0,
    // from which 1 can be subtracted.
    if (m_uCurrentEntry == 0 || m_uFocusedSlot != 0 || m_aSlots[0].m_uEntry == 0)
        return false;
    Scroll(false);
    return true;
}

void qCTkSelectSkinMenuGs::Update(const qSTime& time)
{
    if (!IsActive())
        return;
    // While a confirmation runs, only the timer is handled: the return below keeps keys from
    // moving the focus, pressing again or cancelling.
    if (m_bConfirming)
    {
        // The clamp lets the timer reach exactly 0, which the comparison below relies on.
        m_fConfirmTimer = std::max(0.0f, m_fConfirmTimer - time.m_fElapsed);
        if (m_fConfirmTimer == 0.0f)
        {
            m_bConfirming = false;
            m_bResult = !m_bCancelled;
            NotifyResult();
            Close();
        }
        return;
    }
    // Fills the slots after a scroll before the keys are read, so a scroll made in this update
    // shows its content in the next one.
    if (m_bSlotsDirty)
    {
        FillSlots(m_uOffset);
        m_bSlotsDirty = false;
    }
    // Without a zone, or with an empty one, there is nothing to move along, so the direction keys
    // are left alone; validate and cancel below are still handled.
    if (m_pZone && !m_pZone->GetNavigables().IsEmpty())
    {
        if (Take(Action(m_pScene, kLeft)) || Take(Action(m_pScene, kCategLeft)))
            ScrollLeft();
        if (Take(Action(m_pScene, kRight)) || Take(Action(m_pScene, kCategRight)))
            ScrollRight();
    }
    if (auto* game = dynamic_cast<qCTkGame*>(GetGame()))
        game->HandleMenuValidateInput(m_pZone, 0);
    if (Take(Action(m_pScene, kCancel)))
    {
        // Cancelling closes without NotifyResult, and a false result makes Leave log that nothing
        // changed.
        m_bResult = false;
        Close();
    }
}
