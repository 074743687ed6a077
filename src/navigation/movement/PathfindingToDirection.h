// Pathfinding to direction: turns a target position into the unit direction towards the next
// corner of a path on the profile's navigation mesh, for other components to steer by, and
// publishes the distance left along the path. The path is requested again at an interval or when
// the target changes; corners are passed as the entity goes by them. It does not move the entity.
#pragma once

#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "navigation/movement/PathFollower.h"

class qCEntityCpntPathfindingToDirectionSettings : public qCEntityCpntPathFollowerSettings
{
    Q_META_CLASS(qCEntityCpntPathfindingToDirectionSettings, 0x13A79C02u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // Profile picker, target, move-without-path; the interval from minor 1, the
    // request-on-target-change picker from minor 2.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTEntityCpntValuePicker<bool> m_oRequestOnTargetChange{this, true};
    f32 m_fRequestInterval = 0.5f;
};

class qCEntityCpntPathfindingToDirection : public qCEntityCpntPathFollower
{
    Q_META_CLASS(qCEntityCpntPathfindingToDirection, 0x13A79C03u)

public:
    static constexpr u32 kDirectionValueId = 0x13A79C05u;
    static constexpr u32 kDistanceValueId = 0x13A79C06u;

    qCEntityCpntPathfindingToDirection() = default;
    qCEntityCpntPathfindingToDirection(const qCEntityCpntPathfindingToDirection& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Picks the profile and restarts the path.
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    // A new path when one is due (none held, the interval passed, or the target changed).
    void PreUpdate(const qSTime& time) override;
    // The direction to the current corner, the next one once it is behind, and the distance left.
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    const qCVec3& GetCorner() const { return m_v3Corner; }
    const qCVec3& GetDirection() const { return m_v3Direction; }
    i32 GetCornerIndex() const { return m_iCorner; }

    qCEntityCpntValuePickerRt m_oRequestOnTargetChangeRt;
    qCEntityValueListeners m_vpDirectionListeners;
    qCEntityValueListeners m_vpDistanceListeners;

private:
    const qCEntityCpntPathfindingToDirectionSettings* Settings() const
    {
        return static_cast<const qCEntityCpntPathfindingToDirectionSettings*>(m_pSettings);
    }
    // True when a path from start is being followed; otherwise the corner is the fallback.
    bool _RequestPath(const qCVec3& start, const qCVec3& goal);
    bool _NextCorner();
    f32 _GetRemainingDistance() const;
    // Logs the path followed after a request when its point count changed (found false: none).
    void TellPath(bool found);
    void _OnTargetChanged(const qCEntityValueUnion& value);
    void OnStarted() override;
    void OnStopped() override;
    const qCVec3& GetHeading() const override { return m_v3Direction; }
    // An arrow to the target.
    void DrawGoal(qCImRenderer& renderer, const qCVec3& pos, qSImDrawParams& params) const override;

    i32 m_iCorner = -1;
    qCVec3 m_v3Corner{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Direction{0.0f, 0.0f, 0.0f};
    f32 m_fLastRequestTime = 0.0f;
    // The point count of the path last told in the log (0: none), so that a path is told only as
    // it changes, not at every request.
    u32 m_uToldPoints = 0;
};
