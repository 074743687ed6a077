// The player's body states that follow what happens to the character rather than the player's
// keys: the slide mirrors the controller's slide flag, the hurt state answers a hit that does not
// kill and lasts a fixed time, and the death state empties the vacuum, raises the world state's
// player-dead flag and starts the scene's death countdown, ending only when another state takes
// over.
#pragma once

#include "entity/EntityCpntEnhancedState.h"

class qCTkEntityCpntBaseHittable;
class qCTkEntityCpntCharacterController;
struct qSEntityHitEvent;

class qCTkEntityCpntEnhancedStateSlideSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateSlideSettings, 0x13EEBEDDu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    // Nothing of its own: older layouts' slide parameters (now the controller's) are skipped.
    bool Serialize(qISerializer& s) override;
    // Data under this class name with another type id reads as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCTkEntityCpntEnhancedStateSlide : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateSlide, 0x13EEBEDEu)

public:
    qCTkEntityCpntEnhancedStateSlide() = default;
    qCTkEntityCpntEnhancedStateSlide(const qCTkEntityCpntEnhancedStateSlide&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Ends as soon as the controller no longer slides.
    i32 UpdateState(const qSTime& time) override;
    // The entry condition and the controller sliding.
    bool CanEnter() const override;

private:
    qCTkEntityCpntCharacterController* m_pController = nullptr;
};

// The hittable the hurt and death states listen to (the engine's hittable or a derived one).
class qCTkEntityCpntEnhancedStateHurtSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateHurtSettings, 0x01F816F4u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntEnhancedStateHurtSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;

    qCEntityCpntPicker m_oHittablePicker{this};
    f32 m_fHurtTime = 1.0f;
};

class qCTkEntityCpntEnhancedStateHurt : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateHurt, 0x13B0E590u)

public:
    qCTkEntityCpntEnhancedStateHurt() = default;
    // The copy starts unbound and unrequested.
    qCTkEntityCpntEnhancedStateHurt(const qCTkEntityCpntEnhancedStateHurt& other) : qCEntityCpntEnhancedState(other)
    {
    }
    ~qCTkEntityCpntEnhancedStateHurt() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Joins the hittable's hit listeners; unbinding leaves them.
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // The entry condition and a non-lethal hit since the state last ran.
    bool CanEnter() const override;

    // A hit the hittable accepted: a non-lethal one requests the state.
    void OnHit(const qSEntityHitEvent& event);
    bool IsRequested() const { return m_bRequested; }
    // The hit had damage: the animator plays the damaging reaction.
    bool IsDamagingHit() const { return m_bDamagingHit; }
    f32 GetTimeLeft() const { return m_fTimeLeft; }

private:
    const qCTkEntityCpntEnhancedStateHurtSettings* GetHurtSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateHurtSettings*>(m_pSettings);
    }
    void Unlisten();

    bool m_bRequested = false;
    bool m_bDamagingHit = false;
    qCTkEntityCpntBaseHittable* m_pHittable = nullptr;
    qCTkEntityCpntBaseHittable* m_pListened = nullptr;
    f32 m_fTimeLeft = 0.0f;
};

class qCTkEntityCpntEnhancedStateDeathSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateDeathSettings, 0x13B1D995u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntEnhancedStateDeathSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;

    qCEntityCpntPicker m_oHittablePicker{this};
};

class qCTkEntityCpntEnhancedStateDeath : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateDeath, 0x13B1D996u)

public:
    qCTkEntityCpntEnhancedStateDeath() = default;
    qCTkEntityCpntEnhancedStateDeath(const qCTkEntityCpntEnhancedStateDeath&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Empties the vacuum, raises the player-dead flag and starts the scene's death countdown.
    void OnActivate() override;
    // Clears the player-dead flag; the countdown runs on.
    void OnDeactivate() override;
    // Never ends by itself.
    i32 UpdateState(const qSTime& time) override;

private:
    void SetPlayerDead(bool dead);

    qCTkEntityCpntBaseHittable* m_pHittable = nullptr;
};
