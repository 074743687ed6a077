// The engine base of an options menu: a state owning a column of option rows, each a described
// window with a title, a value and two arrow buttons, whose focused row's value moves with two key
// actions. A row never owns its value: it points at a game-owned field, writes it in place and
// tells its listeners (value listeners on every change, change listeners on a player's change);
// applying and saving settings stay the game's.
#pragma once

#include "game_framework/GameState.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "resources/ResourceRef.h"
#include "ui/elements/GameButton.h"
#include "ui/game_states/WindowDesc.h"

class qCGameOptionsMenuGs;
class qCGameScene;
class qCInputKeyAction;
class qCUILabel;

class qCOptionsMenuElementGameUi : public qC2dWindowDescHolder
{
public:
    using Listeners = qCDelegateList<void(qCOptionsMenuElementGameUi*)>;

    ~qCOptionsMenuElementGameUi() override = default;

    // Binds the named child windows; with both arrows, the arrows move the value and the main
    // button is locked.
    void OnLoaded(qCUIWindow* window) override;
    void OnUnload() override;
    virtual bool CanSelectPrevious() const = 0;
    virtual bool CanSelectNext() const = 0;
    // The value listeners, the change listeners, then RefreshValue; kinds change their value first.
    virtual void SelectPrevious();
    virtual void SelectNext();
    virtual void RefreshValue() = 0;

    void SetTitle(const qCTString<>& text);
    void UpdateArrows();

    qCUIGameButton* m_pMainButton = nullptr;
    qCUILabel* m_pTitleLabel = nullptr;
    qCUILabel* m_pValueLabel = nullptr;
    qCUIGameButton* m_pLeftButton = nullptr;
    qCUIGameButton* m_pRightButton = nullptr;
    Listeners m_dValueListeners;
    Listeners m_dChangeListeners;
    // Set by the factories of the kinds that open states over the menu.
    qCGameOptionsMenuGs* m_pMenu = nullptr;

protected:
    void NotifyValue() { m_dValueListeners.Invoke(this); }
    void NotifyChange()
    {
        m_dValueListeners.Invoke(this);
        m_dChangeListeners.Invoke(this);
    }
    void SetValueText(const qCTString<>& text);

private:
    void OnLeft(const qCUIGameButton::SEvent&) { SelectPrevious(); }
    void OnRight(const qCUIGameButton::SEvent&) { SelectNext(); }
};

class qCOptionsMenuToggleElementGameUi;
class qCOptionsMenuRatioElementGameUi;
class qCOptionsMenuMultiChoiceElementGameUi;
class qCOptionsMenuDisplayScreenElementGameUi;
class qCOptionsMenuDisplayResolutionElementGameUi;
class qCOptionsMenuLanguageElementGameUi;
class qCOptionsMenuKeyBindingElementGameUi;
class qCOptionsMenuConfirmationButtonElementGameUi;

class qCGameOptionsMenuGs : public qIGameState
{
    Q_META_CLASS(qCGameOptionsMenuGs, 0x0E9A5BD5u)

public:
    ~qCGameOptionsMenuGs() override;

    qCOptionsMenuRatioElementGameUi* CreateRatioElement(qCGameScene* scene, const qSResourcePath& level,
                                                        qCUIWindow* parent, const qSUIRect& rect);
    qCOptionsMenuToggleElementGameUi* CreateToggleElement(qCGameScene* scene, const qSResourcePath& level,
                                                          qCUIWindow* parent, const qSUIRect& rect);
    qCOptionsMenuMultiChoiceElementGameUi* CreateMultiChoiceElement(qCGameScene* scene, const qSResourcePath& level,
                                                                    qCUIWindow* parent, const qSUIRect& rect);
    qCOptionsMenuDisplayScreenElementGameUi* CreateDisplayScreenElement(qCGameScene* scene, const qSResourcePath& level,
                                                                        qCUIWindow* parent, const qSUIRect& rect);
    qCOptionsMenuDisplayResolutionElementGameUi* CreateDisplayResolutionElement(qCGameScene* scene,
                                                                                const qSResourcePath& level,
                                                                                qCUIWindow* parent, const qSUIRect& rect);
    qCOptionsMenuLanguageElementGameUi* CreateLanguageElement(qCGameScene* scene, const qSResourcePath& level,
                                                              qCUIWindow* parent, const qSUIRect& rect);
    qCOptionsMenuKeyBindingElementGameUi* CreateKeyBindingElement(qCGameScene* scene, const qSResourcePath& level,
                                                                  qCUIWindow* parent, const qSUIRect& rect);
    qCOptionsMenuConfirmationButtonElementGameUi* CreateConfirmationButtonElement(qCGameScene* scene,
                                                                                  const qSResourcePath& level,
                                                                                  qCUIWindow* parent,
                                                                                  const qSUIRect& rect);
    // Any kind: loads the row's window, stacks it below the rows before it, listens to its changes.
    // A row whose window does not load is kept (it edits its value through code only).
    template <class T>
    T* CreateElement(qCGameScene* scene, const qSResourcePath& level, qCUIWindow* parent, const qSUIRect& rect)
    {
        T* element = new T();
        AddElement(element, scene, level, parent, rect);
        return element;
    }

    void SetKeyActions(qCInputKeyAction* previous, qCInputKeyAction* next)
    {
        m_pPreviousAction = previous;
        m_pNextAction = next;
    }
    void SetModified() { m_bModified = true; }
    bool IsModified() const { return m_bModified; }
    void RefreshAllElements();
    void DestroyElements();
    const qCTVector<qCOptionsMenuElementGameUi*>& GetElements() const { return m_vElements; }

    void Update(const qSTime& time) override;
    void Leave(const qSTime& time) override;

private:
    void AddElement(qCOptionsMenuElementGameUi* element, qCGameScene* scene, const qSResourcePath& level,
                    qCUIWindow* parent, const qSUIRect& rect);
    void OnElementChanged(qCOptionsMenuElementGameUi*) { SetModified(); }

    bool m_bModified = false;
    qCTVector<qCOptionsMenuElementGameUi*> m_vElements;
    qCInputKeyAction* m_pPreviousAction = nullptr;
    qCInputKeyAction* m_pNextAction = nullptr;
};
