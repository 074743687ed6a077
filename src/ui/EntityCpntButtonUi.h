// The least of the button UI component that other components wire to: the game button it drives,
// whose state says whether it is being activated, and the signal it fires on activation.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "kernel/containers/Delegate.h"
#include "ui/elements/GameButton.h"

class qCEntityCpntButtonUiSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntButtonUiSettings, 0x11D9F9CDu)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCEntityCpntButtonUi : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntButtonUi, 0x11D9F9CEu)

public:
    qCUIGameButton& GetButton() { return m_oButton; }
    // Fires the activated signal with the button.
    void NotifyActivated() { m_oActivatedSignal.Invoke(&m_oButton); }

    qCDelegateList<void(qCUIGameButton*)> m_oActivatedSignal;

private:
    qCUIGameButton m_oButton;
};
