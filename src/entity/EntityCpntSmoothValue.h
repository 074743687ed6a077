// The smooth value: while active it moves its current value (a Float, or the four components of a
// Color) toward a picked target by at most speed x elapsed seconds per frame, and publishes the
// current value and whether it has reached the target.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntSmoothValueSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntSmoothValueSettings, 0x1074E030u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCEntityCpntSmoothValueSettings();

    // The base, initial, target, the former float speed (before 1.2), value type (1.1), speed
    // (1.2), unscaled (1.3).
    bool Serialize(qISerializer& s) override;
    // Objects stored under the former smooth-float name load as these settings.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    bool m_bUnscaled = false;
    // Float (0); any other value takes the Color path.
    i32 m_iValueType = qCEntityValueUnion::Type_Float;
    qCEntityCpntValuePicker m_oInitialValue;
    qCEntityCpntValuePicker m_oTarget;
    qCEntityCpntValuePicker m_oSpeed;
};

class qCEntityCpntSmoothValue : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntSmoothValue, 0x1074E0EAu)

public:
    static constexpr u32 kValueId = 0x0FD2825Au;
    static constexpr u32 kFirstTypedValueId = 0x137ABD8Cu;
    static constexpr u32 kReachedValueId = 0x0FD2825Bu;
    static constexpr i32 kPostUpdatePriority = 950;
    static constexpr i32 kUnscaledPriority = 2000;

    qCEntityCpntSmoothValue() = default;
    qCEntityCpntSmoothValue(const qCEntityCpntSmoothValue&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override { Step(time.m_fElapsed); }
    void UnscaledUpdate(const qSTime& time) override { Step(time.m_fElapsed); }
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    f32 GetCurrentFloat() const { return m_fCurrent; }
    const qCColor& GetCurrentColor() const { return m_oCurrentColor; }
    // Moves by at most dt x speed toward the target, then publishes the value and the reached flag.
    void Step(f32 dt);

private:
    bool IsFloatPath() const;

    qCEntityCpntValuePickerRt m_oInitialValue;
    qCEntityCpntValuePickerRt m_oTarget;
    qCEntityCpntValuePickerRt m_oSpeed;
    f32 m_fCurrent = 0.0f;
    qCColor m_oCurrentColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCEntityValueListeners m_vListeners;
    qCEntityValueListeners m_vReachedListeners;
};
