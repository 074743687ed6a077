// The spread position component: each activation starts a series of placements (position and
// direction) spread over a point, circle or line around the entity, one every interval. Each is
// published to the value listeners and then activates a picked component, typically a spawner that
// reads them. The series runs in its own post-update step and ends when all are placed; a
// deactivation does not stop it.
#pragma once

#include "app/Scheduler.h"
#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game_framework/navigation/DetourRequest.h"
#include "maths/ExtentUnion.h"
#include "meta/EnumMetaClass.h"

class qCEntityCpntPathfindingProfile;

struct qSEntityCpntSpreadShape
{
    enum EType : u32
    {
        Point = 0,
        CircleUp = 1,
        LineAt = 2,
    };
};
Q_META_ENUM(qSEntityCpntSpreadShape::EType, 0x121BDCB0u)

struct qSEntityCpntSpreadDir
{
    enum EType : u32
    {
        Fix = 0,
        Epicenter = 1,
        ArcAroundUp = 2,
        ConeAlongZ = 3,
    };
};
Q_META_ENUM(qSEntityCpntSpreadDir::EType, 0x121BDCC0u)

class qCEntityCpntSpreadPosSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntSpreadPosSettings, 0x121BDCA1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntSpreadPosSettings();

    // Positional; members added later are gated by the stored minor version.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTEntityCpntValuePicker<i32> m_oCountPicker{this, 1};
    qSEntityCpntSpreadShape::EType m_eShape = qSEntityCpntSpreadShape::Point;
    qCEntity3dLocatorSettings m_oShapeLocator;
    qCTEntityCpntValuePicker<f32> m_oRadiusPicker{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oRadiusJitterPicker{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oArcPicker{this, 6.2831855f};
    qCTEntityCpntValuePicker<f32> m_oArcJitterPicker{this, 0.0f};
    bool m_bEvenSpread = true;
    qCExtentUnion m_oExtent;
    qCTEntityCpntValuePicker<f32> m_oExtentScalePicker{this, 1.0f};
    qSEntityCpntSpreadDir::EType m_eDir = qSEntityCpntSpreadDir::Fix;
    qCEntity3dLocatorSettings m_oDirLocator;
    qCTEntityCpntValuePicker<f32> m_oDirAnglePicker{this, 1.0f};
    // Radians, total widths.
    qCVec3 m_v3RotationJitter{0.0f, 0.0f, 0.0f};
    f32 m_fConeJitter = 0.0f;
    qCTEntityCpntValuePicker<f32> m_oIntervalPicker{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oIntervalJitterPicker{this, 0.0f};
    qCEntityCpntPicker m_oItemCpntPicker{this};
    // The navigation profile whose world pulls positions onto the navigation mesh.
    qCEntityCpntPicker m_oPathfindingPicker{this};
};

class qCEntityCpntSpreadPos : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntSpreadPos, 0x121BDCF9u)

public:
    static constexpr u32 kPositionValueId = 0x121C103Du;
    static constexpr u32 kDirectionValueId = 0x121C104Fu;
    static constexpr i32 kEmissionPriority = 90;
    // The navigation debug-draw flags: path finders, and the detail of the path-finding environment.
    static constexpr u32 kPathFindersFlagId = 0x10441E57u;
    static constexpr u32 kPathFindingEnvironmentFlagId = 0x015FA33Cu;

    qCEntityCpntSpreadPos() = default;
    // The copy is idle and unbound.
    qCEntityCpntSpreadPos(const qCEntityCpntSpreadPos& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Ends a running series.
    void UnbindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // The path request under the path-finders flag or the settings' flag; with the settings'
    // flag also both frames, the shape and the extent.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;

    // The emission step: the scene's frame time, without the entity's time factor.
    void _UpdateSpreadPosActivation(const qSTime& time);

    bool IsEmitting() const { return m_bInStep; }
    i32 GetEmittedCount() const { return m_iEmitted; }
    const qCDetourRequest& GetPathRequest() const { return m_oPathRequest; }
    bool IsPathRequestRegistered() const { return m_oPathRequest.GetNavMesh() != nullptr; }

    using EmissionStep = qCTGameAtomArrayScheduleStep<qCEntityCpntSpreadPos, &qCEntityCpntSpreadPos::_UpdateSpreadPosActivation,
                                                      kEmissionPriority, 0x121BDCF9u>;

private:
    const qCEntityCpntSpreadPosSettings* GetSpreadSettings() const
    {
        return static_cast<const qCEntityCpntSpreadPosSettings*>(m_pSettings);
    }
    f32 DrawInterval() const;
    void Emit(f32 elapsed);
    void LeaveStep();
    void UnregisterPathRequest() { m_oPathRequest.Detach(); }
    void Place(i32 index, i32 count);
    // Where the navigation mesh takes P: the path's end, the entity's place when there is no path.
    qCVec3 ProjectOnNavigation(const qCVec3& position);

    qCEntityCpntValuePickerRt m_oCount;
    qCEntityCpntValuePickerRt m_oRadius;
    qCEntityCpntValuePickerRt m_oRadiusJitter;
    qCEntityCpntValuePickerRt m_oArc;
    qCEntityCpntValuePickerRt m_oArcJitter;
    qCEntityCpntValuePickerRt m_oExtentScale;
    qCEntityCpntValuePickerRt m_oDirAngle;
    qCEntityCpntValuePickerRt m_oInterval;
    qCEntityCpntValuePickerRt m_oIntervalJitter;
    qCEntity3dLocator m_oShapeLocator;
    qCEntity3dLocator m_oDirLocator;
    bool m_bInStep = false;
    f32 m_fTimer = 0.0f;
    i32 m_iEmitted = 0;
    qIEntityCpnt* m_pItemCpnt = nullptr;
    qCEntityCpntPathfindingProfile* m_pPathfinding = nullptr;
    // Registered with the profile's navigation world while a series runs.
    qCDetourRequest m_oPathRequest;
    qCEntityValueListeners m_vPositionListeners;
    qCEntityValueListeners m_vDirectionListeners;
};
