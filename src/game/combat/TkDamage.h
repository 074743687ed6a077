// The game's damage: the engine's damage record and component with four more picked values, a
// lock time for the character controller, a hit value and scale the hittables publish, and a
// flag that lets a hit through invulnerability.
#pragma once

#include "entity/gameplay/BasicDamage.h"

class qCTkDamage : public qCBasicDamage
{
    Q_META_CLASS(qCTkDamage, 0x13FC211Eu)

public:
    qCBasicDamage* Clone() const override { return new qCTkDamage(*this); }

    f32 m_fLockTime = 0.0f;
    f32 m_fHitValue = 0.0f;
    f32 m_fHitScale = 0.0f;
    bool m_bPierceInvulnerability = false;
};

class qCTkDamageFeedback : public qCBasicDamageFeedback
{
    Q_META_CLASS(qCTkDamageFeedback, 0x13FC211Fu)
};

class qCTkEntityCpntDamageSettings : public qCEntityCpntBasicDamageSettings
{
    Q_META_CLASS(qCTkEntityCpntDamageSettings, 0x13FC2120u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    // After the engine's layout; each picker read from the minor version that added it.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCTEntityCpntValuePicker<f32> m_oLockTimeValuePicker{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oHitValueValuePicker{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oHitScaleValuePicker{this, 1.0f};
    qCTEntityCpntValuePicker<bool> m_oPierceInvulnerabilityValuePicker{this, false};
};

class qCTkEntityCpntDamage : public qCEntityCpntBasicDamage
{
    Q_META_CLASS(qCTkEntityCpntDamage, 0x13FC2121u)

public:
    qCTkEntityCpntDamage() = default;
    qCTkEntityCpntDamage(const qCTkEntityCpntDamage& other) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // A qCTkDamage holding the four values as they are now.
    qCBasicDamage* CreateDamage() override;
    qCBasicDamageFeedback* CreateFeedback() override;

private:
    qCEntityCpntValuePickerRt m_oLockTimeValue;
    qCEntityCpntValuePickerRt m_oHitValueValue;
    qCEntityCpntValuePickerRt m_oHitScaleValue;
    qCEntityCpntValuePickerRt m_oPierceInvulnerabilityValue;
};
