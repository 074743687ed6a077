// The key controller: while active it ties components of its entity to one key or pad button: one
// is active while the key is held, one is toggled by each press, one is asked to activate on each
// press. The key is read through a key action registered with the input module, so presses that
// another action blocks do not count.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/InputKeyAction.h"


class qCEntityCpntKeyControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntKeyControllerSettings, 0x0FF13986u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    // "KEY_FirstPadButton0".
    static constexpr u32 kDefaultKey = 94;
    static constexpr u32 kKeyShift = 75;
    static constexpr u32 kKeyCtrl = 76;
    static constexpr u32 kKeyAlt = 77;

    // The base, the key, the held picker, the toggled picker (from 1), the pressed picker (from 2).
    bool Serialize(qISerializer& s) override;
    // Serialize without the report of a failed read.
    bool SerializeFields(qISerializer& s);
    const qIMetaClass* GetCpntMetaClass() const override;

    u32 m_eKey = kDefaultKey;
    qCEntityCpntPicker m_oHeldCpntPicker{this};
    qCEntityCpntPicker m_oToggledCpntPicker{this};
    qCEntityCpntPicker m_oPressedCpntPicker{this};
};

class qCEntityCpntKeyController : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntKeyController, 0x0FF13983u)

public:
    static constexpr u32 kKeyShift = qCEntityCpntKeyControllerSettings::kKeyShift;
    static constexpr u32 kKeyCtrl = qCEntityCpntKeyControllerSettings::kKeyCtrl;
    static constexpr u32 kKeyAlt = qCEntityCpntKeyControllerSettings::kKeyAlt;
    static constexpr i32 kPreUpdatePriority = 1000;

    qCEntityCpntKeyController() = default;
    // The copy's key action is built from the source's (keys and texts, not registered).
    qCEntityCpntKeyController(const qCEntityCpntKeyController& other)
        : qIEntityCpnt(other), m_oKeyAction(other.m_oKeyAction)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PreUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    bool IsToggled() const { return m_bToggled; }
    const qCInputKeyAction& GetKeyAction() const { return m_oKeyAction; }

private:
    const qCEntityCpntKeyControllerSettings* GetKeySettings() const
    {
        return static_cast<const qCEntityCpntKeyControllerSettings*>(m_pSettings);
    }

    qCInputKeyAction m_oKeyAction;
    bool m_bToggled = false;
    qIEntityCpnt* m_pHeldCpnt = nullptr;
    qIEntityCpnt* m_pToggledCpnt = nullptr;
    qIEntityCpnt* m_pPressedCpnt = nullptr;
};
