// The player's spraying state on the upper-body machine: while "Player Fire" is held it feeds its
// ability a continuous input and spends energy every step; at the low-energy mark it pauses
// briefly, then sprays on at reduced power. It runs at least its minimum time and ends once fire is
// released. A vacuuming push that ends with fire still held keeps it from starting until fire is
// pressed again.
#pragma once

#include "entity/EntityCpntEnhancedState.h"

class qCInputKeyAction;
class qCTkEntityCpntAbilitiesManager;
class qITkEntityCpntAbility;

class qCTkEntityCpntEnhancedStateSpraySettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateSpraySettings, 0x1377ED39u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;

    qCTkEntityCpntEnhancedStateSpraySettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;

    qCEntityCpntPicker m_oAbilitiesManagerPicker{this};
    f32 m_fAnimFactor = 1.0f;
    // Names nothing: the manager's selected ability sprays.
    qCEntityCpntPicker m_oAbilityPicker{this};
    u32 m_uEnergyPerSecond = 1;
    f32 m_fLowEnergyPause = 0.2f;
    f32 m_fLowEnergyInput = 0.5f;
    f32 m_fMinDuration = 0.5f;
    qCEntityCpntPicker m_oUnavailableCpntPicker{this};
};

class qCTkEntityCpntEnhancedStateSpray : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateSpray, 0x1377ED38u)

public:
    enum EPhase : i32
    {
        Phase_Full = 0,
        Phase_Paused = 1,
        Phase_Reduced = 2,
    };
    static constexpr u32 kFireAction = 3;

    qCTkEntityCpntEnhancedStateSpray() = default;
    qCTkEntityCpntEnhancedStateSpray(const qCTkEntityCpntEnhancedStateSpray&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // The entry condition and a fire request; a request while spraying is not usable switches the
    // unavailable component on.
    bool CanEnter() const override;
    virtual f32 GetAnimFactor() const;

    const qCTkEntityCpntEnhancedStateSpraySettings* GetSpraySettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateSpraySettings*>(m_pSettings);
    }
    // The ability that sprays: the picked one, else the manager's selected one; null for none.
    qITkEntityCpntAbility* GetSprayer() const;
    i32 GetPhase() const { return m_iPhase; }
    f32 GetElapsed() const { return m_fElapsed; }
    // Set by the vacuuming state when it ends: a merely held fire action no longer asks to spray.
    void SetRearm() { m_bRearm = true; }
    bool IsRearmed() const { return m_bRearm; }
    void SetFireAction(qCInputKeyAction* action) { m_pFireAction = action; }

private:
    bool FireRequested() const;
    bool SprayUsable() const;

    qCInputKeyAction* m_pFireAction = nullptr;
    qCTkEntityCpntAbilitiesManager* m_pManager = nullptr;
    qITkEntityCpntAbility* m_pAbility = nullptr;
    f32 m_fEnergyStep = 0.0f;
    bool m_bRearm = false;
    f32 m_fLowEnergyTime = 0.0f;
    i32 m_iPhase = Phase_Full;
    f32 m_fElapsed = 0.0f;
    qIEntityCpnt* m_pUnavailableCpnt = nullptr;
};
