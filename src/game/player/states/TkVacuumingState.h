// The player's vacuum-tool state: it drives the vacuum through its Use input. In attract mode it
// holds the suck input while "Player Attract" is held (and a catch keeps the state a little after
// release); in push mode it gives the shoot input, one item per press or, with its repeat value, a
// salvo with a pause between shots. Every shot pushes the player back for a short recoil.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntValuePicker.h"

class qCInputKeyAction;
class qCTkEntityCpntEnhancedStateSpray;
class qCTkEntityCpntVacuum;

class qCTkEntityCpntEnhancedStateVacuumingSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateVacuumingSettings, 0x13C5BCCDu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;

    qCTkEntityCpntEnhancedStateVacuumingSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oVacuumPicker{this};
    f32 m_fAnimFactor = 0.8f;
    qCEntityCpntPicker m_oSprayStatePicker{this};
    f32 m_fRecoilDuration = 0.1f;
    f32 m_fRecoilSpeed = 10.0f;
    f32 m_fShotInterval = 0.3f;
    f32 m_fEndDelay = 0.8f;
    f32 m_fCatchHoldTime = 1.0f;
    qCEntityCpntPicker m_oSuctionCpntPicker{this};
    qCEntityCpntValuePicker m_oRepeatValuePicker;
};

class qCTkEntityCpntEnhancedStateVacuuming : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateVacuuming, 0x13C5BCCCu)

public:
    static constexpr u32 kPushValueId = 0x14D92FA4u;
    static constexpr u32 kCaughtValueId = 0x163FD124u;
    static constexpr u32 kPushAction = 4;
    static constexpr u32 kAttractAction = 5;

    qCTkEntityCpntEnhancedStateVacuuming() = default;
    qCTkEntityCpntEnhancedStateVacuuming(const qCTkEntityCpntEnhancedStateVacuuming& other)
        : qCEntityCpntEnhancedState(other)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // The entry condition and a push press with items stored, or an attract press with room.
    bool CanEnter() const override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    const qCTkEntityCpntEnhancedStateVacuumingSettings* GetVacuumingSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateVacuumingSettings*>(m_pSettings);
    }
    qCTkEntityCpntVacuum* GetVacuum() const { return m_pVacuum; }
    bool IsAttractActive() const { return m_bAttractActive; }
    bool IsCatchPulse() const { return m_bCatchPulse; }
    // The animator plays the catch once and clears the pulse.
    void ClearCatchPulse() { m_bCatchPulse = false; }
    bool IsFinishing() const { return m_bFinishing; }
    void SetActions(qCInputKeyAction* push, qCInputKeyAction* attract)
    {
        m_pPushAction = push;
        m_pAttractAction = attract;
    }

    // Chosen on entering; cleared when a push takes over.
    bool m_bAttracting = false;

private:
    bool HasRoom() const;
    void Recoil(f32 dt);
    i32 UpdateAttract(const qSTime& time, f32 dt);
    i32 UpdatePush(const qSTime& time, f32 dt, i32 delta);
    i32 UpdateSalvo(const qSTime& time, f32 dt, i32 delta);
    void PublishPush(bool on);
    void Rearm();

    bool m_bAttractActive = false;
    bool m_bCatchPulse = false;
    u32 m_uLastCount = 0;
    qCTkEntityCpntEnhancedStateSpray* m_pSprayState = nullptr;
    qCTkEntityCpntVacuum* m_pVacuum = nullptr;
    qCInputKeyAction* m_pAttractAction = nullptr;
    qCInputKeyAction* m_pPushAction = nullptr;
    bool m_bFinishing = false;
    f32 m_fRecoilLeft = 0.0f;
    f32 m_fIntervalLeft = 0.0f;
    f32 m_fEndLeft = 0.0f;
    f32 m_fCatchHoldLeft = 0.0f;
    qIEntityCpnt* m_pSuctionCpnt = nullptr;
    qCEntityValueListeners m_vPushListeners;
    qCEntityValueListeners m_vCaughtListeners;
    qCEntityCpntValuePickerRt m_oRepeat;
};
