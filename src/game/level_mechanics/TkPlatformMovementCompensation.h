// Cancels the horizontal part of a movement imposed on its entity (typically a platform's
// displacement): each time the movement value changes, the entity is moved back against it, fully
// when a reference direction lies along the movement's line and not at all when it is
// perpendicular. A third value switches the compensation on while above 0.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Vector.h"

class qCTkEntityCpntPlatformMovementCompensationSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntPlatformMovementCompensationSettings, 0x14D2E201u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntPlatformMovementCompensationSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oMovement;
    qCEntityCpntValuePicker m_oReferenceDirection;
    qCEntityCpntValuePicker m_oCompensationEnabled;
};

class qCTkEntityCpntPlatformMovementCompensation : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntPlatformMovementCompensation, 0x14D2E202u)

public:
    // Squared horizontal lengths at or below this count as no movement (or no direction).
    static constexpr f32 kNegligible = 3e-6f;
    // Full compensation from |cos| >= 1/1.2 on.
    static constexpr f32 kAlignmentGain = 1.2f;

    qCTkEntityCpntPlatformMovementCompensation() = default;
    qCTkEntityCpntPlatformMovementCompensation(const qCTkEntityCpntPlatformMovementCompensation& other)
        : qIEntityCpnt(other)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The displacement to add to the entity now, from the three held values.
    qCVec3 ComputeCompensation() const;
    // The movement value changed: the entity moves by the compensation, when there is one.
    void _OnMotionChanged(const qCEntityValueUnion& value);

private:
    qCEntityCpntValuePickerRt m_oMotion;
    qCEntityCpntValuePickerRt m_oDirection;
    qCEntityCpntValuePickerRt m_oGate;
};
