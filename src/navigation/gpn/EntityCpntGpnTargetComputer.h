// The point-network target computer: scores the entity point-network components a traverser
// component finds with weighted score computers, keeps the best (all, or a number), favours the
// previous choice by a bonus, and publishes an aim point, directions and a radius; one component
// per target slot and a traverser component follow the choice.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/gameplay/GpnQueries.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "meta/EnumMetaClass.h"

#include <vector>

class qCEntityCpntGpn;
class qCEntityCpntGpnTraverser;
class qIEntityGpnScoreComputer;
class qIEntityGpnScoreComputerSettings;

// How the aim point is formed: the first selected target, or the mean of the selected ones.
enum qSEntityTargetComputerTargeting : u32
{
    TargetComputerTargeting_BestOne = 0,
    TargetComputerTargeting_AveragePos = 1,
    TargetComputerTargeting_Count = 2,
};
Q_META_ENUM(qSEntityTargetComputerTargeting, 0x7A3C5E42u)

class qCEntityCpntGpnTargetComputerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGpnTargetComputerSettings, 0x125A2B05u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntGpnTargetComputerSettings();
    ~qCEntityCpntGpnTargetComputerSettings() override;
    qCEntityCpntGpnTargetComputerSettings(const qCEntityCpntGpnTargetComputerSettings&) = delete;
    qCEntityCpntGpnTargetComputerSettings& operator=(const qCEntityCpntGpnTargetComputerSettings&) = delete;

    // Origin (1.3), traverser, while-target (1.4), select on activation (1.2), max targets, keep
    // bonus (a plain float in 1.0), slots (1.5), score computers, targeting.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // Owned from here on.
    void AddScoreComputer(qIEntityGpnScoreComputerSettings* computer);
    void ClearScoreComputers();

    bool m_bSelectOnActivationOnly = false;
    qCEntity3dLocatorSettings m_oOrigin;
    qCEntityCpntPicker m_oTraverserCpnt{this};
    qCEntityCpntPicker m_oWhileTargetCpnt{this};
    qCTEntityCpntValuePicker<i32> m_oMaxTargets{this, 0};
    qCTEntityCpntValuePicker<f32> m_oKeepBonus{this, 0.0f};
    qCTVector<qCEntityCpntPicker> m_voSlotCpnts;
    qCTVector<qIEntityGpnScoreComputerSettings*> m_vpScoreComputers; // owned
    u32 m_eTargeting = TargetComputerTargeting_BestOne;
};

// The computer's record of one candidate.
class qCEntityGpnTarget
{
public:
    virtual ~qCEntityGpnTarget() = default;

    // Null once that component has finished a deactivation.
    qCEntityCpntGpn* m_pGpn = nullptr;
    f32 m_fScore = 0.0f;
    bool m_bSelected = false;
    // What target users read: the entity and node while the component is known.
    qSGpnTarget m_oTarget;
};

class qCEntityCpntGpnTargetComputer : public qIEntityCpnt, public qIEntityGpnTargetComputer
{
    Q_META_CLASS(qCEntityCpntGpnTargetComputer, 0x125A2B02u)

public:
    static constexpr i32 kStepPriority = 50;
    static constexpr u32 kTargetCountValueId = 0x0FD286A6u;   // Int
    static constexpr u32 kHasTargetValueId = 0x0FA1B260u;     // Bool
    static constexpr u32 kPositionValueId = 0x0FD286B0u;      // Vec3
    static constexpr u32 kDirectionValueId = 0x0FD286BAu;     // Vec3
    static constexpr u32 kFlatDirectionValueId = 0x0FD286BFu; // Vec3
    static constexpr u32 kRadiusValueId = 0x0FD286C4u;        // Float
    static constexpr u32 kSlotPositionValueId = 0x140127A0u;  // Vec3, once per slot
    static constexpr u32 kSlotDirectionValueId = 0x140127A1u; // Vec3, once per slot
    static constexpr u32 kSlotPositionValueIdBase = 0x14013B28u;  // + 2j: slot j's position
    static constexpr u32 kSlotDirectionValueIdBase = 0x14013B29u; // + 2j: slot j's direction

    qCEntityCpntGpnTargetComputer() = default;
    // A copy keeps the links, pickers, listeners and last aim; the score computers and target
    // records are the source's, so it starts without them, as an unresolved one does.
    qCEntityCpntGpnTargetComputer(const qCEntityCpntGpnTargetComputer& other)
        : qIEntityCpnt(other), qIEntityGpnTargetComputer(other), m_pTraverser(other.m_pTraverser),
          m_pWhileTarget(other.m_pWhileTarget), m_oMaxTargets(other.m_oMaxTargets), m_oKeepBonus(other.m_oKeepBonus),
          m_vpSlots(other.m_vpSlots), m_v3Aim(other.m_v3Aim), m_v3Direction(other.m_v3Direction),
          m_fRadius(other.m_fRadius), m_vCount(other.m_vCount), m_vHasTarget(other.m_vHasTarget),
          m_vPosition(other.m_vPosition), m_vDirection(other.m_vDirection), m_vFlatDirection(other.m_vFlatDirection),
          m_vRadius(other.m_vRadius), m_vSlotPosition(other.m_vSlotPosition), m_vSlotDirection(other.m_vSlotDirection),
          m_vSlotPositions(other.m_vSlotPositions), m_vSlotDirections(other.m_vSlotDirections)
    {
    }
    ~qCEntityCpntGpnTargetComputer() override;

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The selected records first (best first); a record whose component went is not valid.
    const qCTVector<qSGpnTargetEntry>& GetTargets() const override { return m_vEntries; }

    // A new choice when retarget, then the published values.
    void Update(bool retarget);
    void Retarget();
    // Every record deleted; no target published, the aim back on the entity.
    void Reset();

    const qCTVector<qCEntityGpnTarget*>& GetTargetRecords() const { return m_vpTargets; }
    const qCVec3& GetAimPoint() const { return m_v3Aim; }

    void _OnGpnDeactivated(qIEntityCpnt* gpn);

private:
    const qCEntityCpntGpnTargetComputerSettings* GetComputerSettings() const
    {
        return static_cast<const qCEntityCpntGpnTargetComputerSettings*>(m_pSettings);
    }
    void ForgetRecord(qCEntityGpnTarget* record);
    void RebuildEntries();
    qCVec3 DirectionFrom(const qCVec3& origin, const qCVec3& point) const;

    qCEntity3dLocator m_oOrigin;
    qCEntityCpntGpnTraverser* m_pTraverser = nullptr;
    qCEntityCpntGpnTraverser* m_pWhileTarget = nullptr;
    qCEntityCpntValuePickerRt m_oMaxTargets;
    qCEntityCpntValuePickerRt m_oKeepBonus;
    qCTVector<qIEntityCpnt*> m_vpSlots;
    qCTVector<qIEntityGpnScoreComputer*> m_vpScoreComputers; // owned
    qCTVector<qCEntityGpnTarget*> m_vpTargets;              // owned, best first
    qCTVector<qSGpnTargetEntry> m_vEntries;
    qCVec3 m_v3Aim{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Direction{0.0f, 0.0f, 1.0f};
    f32 m_fRadius = 0.0f;
    qCEntityValueListeners m_vCount, m_vHasTarget, m_vPosition, m_vDirection, m_vFlatDirection, m_vRadius;
    qCEntityValueListeners m_vSlotPosition, m_vSlotDirection;
    std::vector<qCEntityValueListeners> m_vSlotPositions, m_vSlotDirections;
    bool m_bStepping = false;
};
