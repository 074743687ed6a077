/*
 * Runs a column of option rows and moves the focused row's value by arrow button or key. Both
 * arrow buttons lead to SelectPrevious or SelectNext, which notify the listeners and then redraw.
 * The menu subscribes to each row's change listeners to keep its modified flag, and answers key
 * strokes by pressing the same arrow buttons. It owns the rows: DestroyElements deletes them, so
 * pointers returned by the factories end there.
 */
#include "ui/game_states/OptionsMenuGs.h"

#include "game_framework/InputKeyAction.h"
#include "meta/MetaClass.h"
#include "ui/KeyBinder.h"
#include "ui/game_states/OptionElements.h"
#include "ui/toolkit/UILabel.h"

Q_META_CLASS_REGISTER(qCGameOptionsMenuGs, qIGameState, MetaClassOption_NoCopy, nullptr)

void qCOptionsMenuElementGameUi::OnLoaded(qCUIWindow* window)
{
    m_pMainButton = window->FindDescendantOf<qCUIGameButton>(qCTString<>("MAIN_BUTTON"));
    m_pTitleLabel = window->FindDescendantOf<qCUILabel>(qCTString<>("TITLE_LABEL"));
    m_pValueLabel = window->FindDescendantOf<qCUILabel>(qCTString<>("VALUE_LABEL"));
    m_pLeftButton = window->FindDescendantOf<qCUIGameButton>(qCTString<>("LEFT_BUTTON"));
    m_pRightButton = window->FindDescendantOf<qCUIGameButton>(qCTString<>("RIGHT_BUTTON"));
    // The arrows work only as a pair: with one missing, neither is connected and the main button
    // is not locked here.
    if (m_pLeftButton && m_pRightButton)
    {
        m_pLeftButton->m_dActivated.ConnectMember<&qCOptionsMenuElementGameUi::OnLeft>(this);
        m_pRightButton->m_dActivated.ConnectMember<&qCOptionsMenuElementGameUi::OnRight>(this);
        if (m_pMainButton)
            m_pMainButton->SetLocked(true);
    }
}

void qCOptionsMenuElementGameUi::OnUnload()
{
    // The same pair test as in OnLoaded, so the connections made there are removed before the
    // pointers are cleared.
    if (m_pLeftButton && m_pRightButton)
    {
        m_pLeftButton->m_dActivated.RemoveMember<&qCOptionsMenuElementGameUi::OnLeft>(this);
        m_pRightButton->m_dActivated.RemoveMember<&qCOptionsMenuElementGameUi::OnRight>(this);
    }
    m_pMainButton = m_pLeftButton = m_pRightButton = nullptr;
    m_pTitleLabel = m_pValueLabel = nullptr;
}

void qCOptionsMenuElementGameUi::SelectPrevious()
{
    // Listeners run before the redraw, so a value they adjust is the one RefreshValue shows.
    NotifyChange();
    RefreshValue();
}

void qCOptionsMenuElementGameUi::SelectNext()
{
    NotifyChange();
    RefreshValue();
}

void qCOptionsMenuElementGameUi::SetTitle(const qCTString<>& text)
{
    if (m_pTitleLabel)
        m_pTitleLabel->SetText(text);
    RefreshValue();
}

void qCOptionsMenuElementGameUi::SetValueText(const qCTString<>& text)
{
    if (m_pValueLabel)
        m_pValueLabel->SetText(text);
}

void qCOptionsMenuElementGameUi::UpdateArrows()
{
    if (!m_pLeftButton || !m_pRightButton)
        return;
    // An arrow is disabled at its end of the range: a ratio row at 1.0 with maximum 1.0 fails 1.0
    // > 1.0, so its right arrow goes off.
    if (CanSelectPrevious())
        m_pLeftButton->Enable();
    else
        m_pLeftButton->Disable();
    if (CanSelectNext())
        m_pRightButton->Enable();
    else
        m_pRightButton->Disable();
}

qCGameOptionsMenuGs::~qCGameOptionsMenuGs()
{
    DestroyElements();
}

void qCGameOptionsMenuGs::AddElement(qCOptionsMenuElementGameUi* element, qCGameScene* scene,
                                     const qSResourcePath& level, qCUIWindow* parent, const qSUIRect& rect)
{
    element->m_pMenu = this;
    if (element->Load(scene, level, parent, rect))
    {
        qCUIWindow* window = element->GetWindow();
        const u32 count = parent ? parent->GetChildCount() : 1;
        // The count is taken after the load: with a height of 40, a third child lands at (3 - 1) x
        // 40 = 80. Without a parent the count is 1 and the row sits at 0.
        window->SetY(i32(count - 1) * window->m_iHeight);
    }
    // Connected after the load, so a change notified while loading does not mark the menu as
    // modified.
    element->m_dChangeListeners.ConnectMember<&qCGameOptionsMenuGs::OnElementChanged>(this);
    m_vElements.Append(element);
}

// The header only forward-declares the row kinds, and new T() needs the complete class, so the
// factories are defined here.
#define Q_OPTION_FACTORY(Name, Class)                                                                                 \
    Class* qCGameOptionsMenuGs::Name(qCGameScene* scene, const qSResourcePath& level, qCUIWindow* parent,            \
                                     const qSUIRect& rect)                                                           \
    {                                                                                                                \
        return CreateElement<Class>(scene, level, parent, rect);                                                    \
    }
Q_OPTION_FACTORY(CreateRatioElement, qCOptionsMenuRatioElementGameUi)
Q_OPTION_FACTORY(CreateToggleElement, qCOptionsMenuToggleElementGameUi)
Q_OPTION_FACTORY(CreateMultiChoiceElement, qCOptionsMenuMultiChoiceElementGameUi)
Q_OPTION_FACTORY(CreateDisplayScreenElement, qCOptionsMenuDisplayScreenElementGameUi)
Q_OPTION_FACTORY(CreateDisplayResolutionElement, qCOptionsMenuDisplayResolutionElementGameUi)
Q_OPTION_FACTORY(CreateLanguageElement, qCOptionsMenuLanguageElementGameUi)
Q_OPTION_FACTORY(CreateKeyBindingElement, qCOptionsMenuKeyBindingElementGameUi)
Q_OPTION_FACTORY(CreateConfirmationButtonElement, qCOptionsMenuConfirmationButtonElementGameUi)
#undef Q_OPTION_FACTORY

void qCGameOptionsMenuGs::RefreshAllElements()
{
    // A language row notifies its change listeners on every refresh, so refreshing a menu that
    // holds one also sets the modified flag.
    for (qCOptionsMenuElementGameUi* element : m_vElements)
        element->RefreshValue();
}

void qCGameOptionsMenuGs::DestroyElements()
{
    for (qCOptionsMenuElementGameUi* element : m_vElements)
    {
        // The holder's unload tells the row (OnUnload), closes and deletes the window and releases
        // the UI level.
        element->Unload();
        delete element;
    }
    // Emptied so that the destructor, running after Leave, does not delete the rows a second time.
    m_vElements = qCTVector<qCOptionsMenuElementGameUi*>();
}

void qCGameOptionsMenuGs::Update(const qSTime&)
{
    if (!IsActive())
        return;
    for (qCOptionsMenuElementGameUi* element : m_vElements)
    {
        qCUIGameButton* main = element->m_pMainButton;
        qCUINavigable* navigable = main ? main->m_pNavigable : nullptr;
        if (!main || !main->IsVisibleInTree() || !navigable || !navigable->m_pZone ||
            !navigable->m_pZone->IsFocused(navigable))
            continue;
        // The range is tested before the key, so at the end of the range the stroke is not
        // consumed.
        if (element->CanSelectPrevious() && m_pPreviousAction && m_pPreviousAction->IsFreshStroke())
        {
            m_pPreviousAction->ConsumeKeys();
            if (element->m_pLeftButton)
                element->m_pLeftButton->Press();
        }
        if (element->CanSelectNext() && m_pNextAction && m_pNextAction->IsFreshStroke())
        {
            m_pNextAction->ConsumeKeys();
            if (element->m_pRightButton)
                element->m_pRightButton->Press();
        }
    }
}

void qCGameOptionsMenuGs::Leave(const qSTime& time)
{
    DestroyElements();
    qIGameState::Leave(time);
}
