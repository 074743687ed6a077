// The attack position computer: every step, from a picked target position and radius, where the
// entity should stand to attack (on the horizontal line from the target toward the entity, at the
// ideal distance from the target's rim), whether it is already within the allowed band, and
// whether a navigation path reaches the target. It moves nothing itself.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game_framework/navigation/DetourRequest.h"

class qCEntityCpntPathfindingProfile;

class qCEntityCpntAttackPosComputerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntAttackPosComputerSettings, 0x103C338Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntAttackPosComputerSettings();

    // Positional: an obsolete picker up to minor 4, the target pickers from 2, the keep picker
    // from 4, the three distances, the profile picker from 1.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCTEntityCpntValuePicker<qCVec3> m_oTargetPosPicker{this, qCVec3(0.0f, 0.0f, 0.0f)};
    // Distances are measured from the target's rim.
    qCTEntityCpntValuePicker<f32> m_oTargetRadiusPicker{this, 0.0f};
    qCEntityCpntPicker m_oPathfindingProfilePicker{this};
    // The in-range band (both bounds inclusive) and where the attack position lies.
    f32 m_fMinDistance = 0.0f;
    f32 m_fIdealDistance = 1.0f;
    f32 m_fMaxDistance = 2.0f;
    // True: in range, the entity's own position is the attack position.
    qCTEntityCpntValuePicker<bool> m_oKeepPositionPicker{this, false};
};

class qCEntityCpntAttackPosComputer : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntAttackPosComputer, 0x103C338Cu)

public:
    static constexpr i32 kStepPriority = 1000;
    static constexpr u32 kAttackPositionValueId = 0x103C344Cu;
    static constexpr u32 kInRangeValueId = 0x103C3450u;
    static constexpr u32 kReachableValueId = 0x10AAF076u;

    qCEntityCpntAttackPosComputer() = default;
    qCEntityCpntAttackPosComputer(const qCEntityCpntAttackPosComputer& other) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Computes and publishes the attack position, in range and reachable.
    void _Compute();
    // The profile's navigation-change listener.
    void _OnNavigationChanged(qIDetourRequestMesh* world);

    const qCDetourRequest& GetPathRequest() const { return m_oPathRequest; }

private:
    const qCEntityCpntAttackPosComputerSettings* GetComputerSettings() const
    {
        return static_cast<const qCEntityCpntAttackPosComputerSettings*>(m_pSettings);
    }
    // The horizontal distance from the target's rim.
    f32 RimDistance(const qCVec3& position, const qCVec3& target, f32 radius) const;

    qCEntityCpntValuePickerRt m_oTargetPos;
    qCEntityCpntValuePickerRt m_oTargetRadius;
    qCEntityCpntValuePickerRt m_oKeepPosition;
    qCEntityValueListeners m_vAttackPositionListeners;
    qCEntityValueListeners m_vInRangeListeners;
    qCEntityValueListeners m_vReachableListeners;
    qCEntityCpntPathfindingProfile* m_pPathfindingProfile = nullptr;
    qCDetourRequest m_oPathRequest;
};
