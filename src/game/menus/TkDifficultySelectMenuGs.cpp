#include "game/menus/TkDifficultySelectMenuGs.h"

#include "game/TkRootGs.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkUiResources.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "ui/elements/Navigation.h"

#include <string>

Q_META_CLASS_REGISTER(qCTkDifficultySelectMenuGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

using namespace qTkMenuUi;

qCTkDifficultySelectMenuGs::qCTkDifficultySelectMenuGs()
{
    m_bShowMainBackground = true;
}

qCTkDifficultySelectMenuGs::~qCTkDifficultySelectMenuGs()
{
    Disconnect();
}

void qCTkDifficultySelectMenuGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    if (!m_pScene && root)
        m_pScene = &root->GetScene();
    if (m_pScene)
        m_oHolder.Load(m_pScene, qTkUiResources::GetDifficultySelectLevel(), qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer),
                       qCTkRootGs::GetLayerRect());
    qCTkStateMenu::Enter(time);
    qCUIWindow* window = m_oHolder.GetWindow();
    m_pZone = FindOf<qCUINavigableZone>(window, "DIFFICULTIES_FRAME");
    m_uDefault = m_bNewGame ? 1u : (m_pScene ? m_pScene->GetDifficulty() : 1u);
    for (u32 i = 0; i < kEntryCount; ++i)
    {
        const std::string name = "DIFFICULTY_" + std::to_string(i) + "_FRAME";
        m_apEntries[i] = FindOf<qCUINavigable>(m_pZone, name.c_str());
        m_apButtons[i] = FindOf<qCUIGameButton>(m_apEntries[i], "BUTTON");
        if (qCUIGameButton* button = m_apButtons[i])
        {
            button->SetUserValue(i);
            button->m_dActivated.ConnectMember<&qCTkDifficultySelectMenuGs::OnEntryActive>(this);
            button->m_dHovered.ConnectMember<&qCTkDifficultySelectMenuGs::OnEntryHovered>(this);
        }
        if (i == m_uDefault && !m_bNewGame)
        {
            // The difficulty in force is marked.
            Show(qTkMenus::FindNamed(m_apEntries[i], "BG_SELECTED"), true, false);
            Show(qTkMenus::FindNamed(m_apEntries[i], "BG_DESC"), false, false);
        }
    }
    m_uSelected = m_uDefault < kEntryCount ? m_uDefault : 0;
    if (m_pZone)
    {
        m_pZone->BuildColumn();
        if (!m_pZone->GetNavigables().IsEmpty())
            m_pZone->FocusFirst(m_uDefault < kEntryCount ? m_apEntries[m_uDefault] : nullptr);
        Show(m_pZone, false, true);
        Show(m_pZone, true, false);
    }
    if (m_apEntries[m_uSelected])
        m_apEntries[m_uSelected]->PlayAnimByName("ScaleUp"_qs, false);
    BindArrows(window);
    if (m_bShowMainBackground)
        Show(qTkMenus::FindNamed(window, "MAIN_BG"), true, true);
    m_oPrompts.Init(window);
    if (m_oPrompts.m_pSelectButton)
        m_oPrompts.m_pSelectButton->m_dPressed.ConnectMember<&qCTkDifficultySelectMenuGs::OnSelectPressed>(this);
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dPressed.ConnectMember<&qCTkDifficultySelectMenuGs::OnBackPressed>(this);
    qLogInfo("Difficulty select: opened with \"%s\" selected", qSTkEnumTables::GetDifficultyLabel(m_uSelected));
}

void qCTkDifficultySelectMenuGs::Focus(u32 index)
{
    if (index >= kEntryCount)
        return;
    if (index != m_uSelected)
    {
        if (m_apEntries[m_uSelected])
            m_apEntries[m_uSelected]->PlayAnimByName("ScaleDown"_qs, false);
        if (m_apEntries[index])
            m_apEntries[index]->PlayAnimByName("ScaleUp"_qs, false);
        m_uSelected = index;
        m_oArrows.Update(index);
        qLogInfo("Difficulty select: \"%s\" selected", qSTkEnumTables::GetDifficultyLabel(index));
    }
    qTkMenus::PlayUiEffect(0);
}

void qCTkDifficultySelectMenuGs::Move(bool forward)
{
    if (forward ? m_uSelected + 1 >= kEntryCount : m_uSelected == 0)
        return;
    const u32 next = forward ? m_uSelected + 1 : m_uSelected - 1;
    if (m_pZone)
        m_pZone->SetFocus(m_apEntries[next], true);
    Focus(next);
}

void qCTkDifficultySelectMenuGs::BindArrows(qCUIWindow* window)
{
    m_oArrows.BindMenu<&qCTkDifficultySelectMenuGs::OnArrowLeft, &qCTkDifficultySelectMenuGs::OnArrowRight>(
        window, i32(kEntryCount), this);
    m_oArrows.Update(m_uSelected);
}

void qCTkDifficultySelectMenuGs::OnArrowLeft(const qCUIGameButton::SEvent& event)
{
    // The button goes back to idle so that the next press activates it again.
    if (event.m_pButton && event.m_pButton->GetState() == qCUIGameButton::State_Active)
        event.m_pButton->SetState(qCUIGameButton::State_Idle);
    if (IsActive() && !m_bClosingDelay)
        Move(false);
}

void qCTkDifficultySelectMenuGs::OnArrowRight(const qCUIGameButton::SEvent& event)
{
    if (event.m_pButton && event.m_pButton->GetState() == qCUIGameButton::State_Active)
        event.m_pButton->SetState(qCUIGameButton::State_Idle);
    if (IsActive() && !m_bClosingDelay)
        Move(true);
}

void qCTkDifficultySelectMenuGs::Choose(u32 index)
{
    if (index >= kEntryCount || m_bClosingDelay)
        return;
    if (m_bNewGame)
        qTkMenus::PlayUiEffect(22);
    if (m_pScene)
        m_pScene->SetDifficulty(index);
    qLogInfo("Difficulty select: \"%s\" chosen", qSTkEnumTables::GetDifficultyLabel(index));
    if (m_apButtons[index])
        m_apButtons[index]->Disable();
    if (!m_bDelayedClose)
    {
        Confirm();
        return;
    }
    for (u32 i = 0; i < kEntryCount; ++i)
        if (i != index && m_apEntries[i])
        {
            m_apEntries[i]->SetFadeTime(0.5f);
            m_apEntries[i]->Show(false, false);
        }
    if (m_apEntries[index])
        m_apEntries[index]->PlayAnimByName("ScaleUp"_qs, false);
    m_bClosingDelay = true;
    m_fCloseDelay = kCloseDelay;
}

void qCTkDifficultySelectMenuGs::Confirm()
{
    m_bResult = true;
    NotifyResult();
    Close();
}

void qCTkDifficultySelectMenuGs::Back()
{
    m_bResult = false;
    Close();
    qTkMenus::PlayUiEffect(2);
}

void qCTkDifficultySelectMenuGs::OnEntryActive(const qCUIGameButton::SEvent& event)
{
    if (IsActive() && event.m_pButton)
        Choose(u32(event.m_pButton->GetUserValue()));
}

void qCTkDifficultySelectMenuGs::OnEntryHovered(const qCUIGameButton::SEvent& event)
{
    if (IsActive() && event.m_pButton)
        Focus(u32(event.m_pButton->GetUserValue()));
}

void qCTkDifficultySelectMenuGs::OnCovered(const qSTime&)
{
    Show(m_oHolder.GetWindow(), false, false);
}

void qCTkDifficultySelectMenuGs::OnUncovered(const qSTime&)
{
    Show(m_oHolder.GetWindow(), true, false);
}

void qCTkDifficultySelectMenuGs::Update(const qSTime& time)
{
    if (!IsActive())
        return;
    if (m_bClosingDelay)
    {
        m_fCloseDelay = std::max(0.0f, m_fCloseDelay - time.m_fElapsed);
        if (m_fCloseDelay == 0.0f)
        {
            m_bClosingDelay = false;
            Confirm();
        }
        return;
    }
    if (Take(Action(m_pScene, qTkMenuUi::kUp)) || Take(Action(m_pScene, kLeft)) || Take(Action(m_pScene, kCategLeft)))
        Move(false);
    if (Take(Action(m_pScene, qTkMenuUi::kDown)) || Take(Action(m_pScene, kRight)) || Take(Action(m_pScene, kCategRight)))
        Move(true);
    if (Take(Action(m_pScene, kValidate)))
        Choose(m_uSelected);
    else if (Take(Action(m_pScene, kCancel)))
    {
        m_bResult = false;
        Close();
    }
}

void qCTkDifficultySelectMenuGs::Disconnect()
{
    m_oArrows.UnbindMenu<&qCTkDifficultySelectMenuGs::OnArrowLeft, &qCTkDifficultySelectMenuGs::OnArrowRight>(this);
    for (qCUIGameButton*& button : m_apButtons)
    {
        if (button)
        {
            button->m_dActivated.RemoveMember<&qCTkDifficultySelectMenuGs::OnEntryActive>(this);
            button->m_dHovered.RemoveMember<&qCTkDifficultySelectMenuGs::OnEntryHovered>(this);
        }
        button = nullptr;
    }
    if (m_oPrompts.m_pSelectButton)
        m_oPrompts.m_pSelectButton->m_dPressed.RemoveMember<&qCTkDifficultySelectMenuGs::OnSelectPressed>(this);
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dPressed.RemoveMember<&qCTkDifficultySelectMenuGs::OnBackPressed>(this);
    m_oPrompts.Disconnect();
    // The window goes with Leave: nothing of it is touched again.
    m_oPrompts = qSTkBackSelectPrompts();
}

void qCTkDifficultySelectMenuGs::Leave(const qSTime& time)
{
    Disconnect();
    qCTkStateMenu::Leave(time);
}
