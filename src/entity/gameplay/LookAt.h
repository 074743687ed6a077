// The look-at component: turns its entity about the vertical axis toward a picked direction or a
// picked position, with the angular dynamics of a steering angle (or at once), and publishes its
// headings, the remaining difference, whether it arrived and the new forward vector.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/gameplay/SteeringAngle.h"

class qCEntityCpntLookAtSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntLookAtSettings, 0x0FDBC468u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The position, use-position and direction pickers, the instant picker from minor 1, then the
    // steering settings.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCTEntityCpntValuePicker<qCVec3> m_oDirectionPicker{this, qCVec3(0.0f, 0.0f, 0.0f)};
    qCTEntityCpntValuePicker<qCVec3> m_oPositionPicker{this, qCVec3(0.0f, 0.0f, 0.0f)};
    qCTEntityCpntValuePicker<bool> m_oUsePositionPicker{this, false};
    // Jump to the target heading instead of steering.
    qCTEntityCpntValuePicker<bool> m_oInstantPicker{this, false};
    qCSteeringAngleSettings m_oSteering;
};

class qCEntityCpntLookAt : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntLookAt, 0x0FDBC465u)

public:
    static constexpr i32 kStepPriority = 700;
    static constexpr u32 kHeadingValueId = 0x13AA6D9Cu;
    static constexpr u32 kTargetHeadingValueId = 0x13AA6D9Du;
    static constexpr u32 kRemainingValueId = 0x13AA6D9Eu;
    static constexpr u32 kReachedValueId = 0x13AA6D9Fu;
    static constexpr u32 kForwardValueId = 0x13AA6DA0u;

    qCEntityCpntLookAt() = default;
    qCEntityCpntLookAt(const qCEntityCpntLookAt&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The point faced while the use-position picker reads true, else the entity's own position.
    qCVec3& GetLookAtPosition(qCVec3& out) const;
    bool IsLookingAtPosition() const;
    // The heading to the point or along the direction (heights ignored); kept when it has no
    // horizontal part.
    void UpdateTargetHeading();
    // Turns (or jumps, when instant) towards the target, rotates the entity and publishes the five
    // values, every call.
    void UpdateHeading(const qSTime& time);
    // While set, the target heading is kept.
    void SetStopped(bool stopped) { m_bStop = stopped; }

    const qCSteeringAngle& GetSteering() const { return m_oHeading; }

private:
    qCEntityCpntValuePickerRt m_oDirection;
    qCEntityCpntValuePickerRt m_oPosition;
    qCEntityCpntValuePickerRt m_oUsePosition;
    qCEntityCpntValuePickerRt m_oInstant;
    qCSteeringAngle m_oHeading;
    bool m_bStop = false;
    qCEntityValueListeners m_vHeadingListeners;
    qCEntityValueListeners m_vTargetHeadingListeners;
    qCEntityValueListeners m_vRemainingListeners;
    qCEntityValueListeners m_vReachedListeners;
    qCEntityValueListeners m_vForwardListeners;
};
