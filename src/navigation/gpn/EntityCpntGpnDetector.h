// The point-network detector: every entity step it runs its traverser component, publishes what
// it found (count, detected flag, mean position, direction, radius, distance), tells registered
// code about each result and each change of the detected state, and switches three linked
// components when detection starts and ends.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "kernel/containers/Delegate.h"
#include "app/Scheduler.h"

class qCEntityCpntGpnTraverser;
class qCGpn;

class qCEntityCpntGpnDetectorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGpnDetectorSettings, 0x10306BE1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCEntityCpntGpnDetectorSettings();
    // Start, while-detected, traverser (1.1), end (1.3), distance origin (1.4).
    bool Serialize(qISerializer& s) override;
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oTraverserCpnt{this};
    qCEntityCpntPicker m_oDetectStartCpnt{this};
    qCEntityCpntPicker m_oDetectEndCpnt{this};
    qCEntityCpntPicker m_oWhileDetectedCpnt{this};
    qCEntity3dLocatorSettings m_oDistanceOrigin;
};

class qCEntityCpntGpnDetector : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGpnDetector, 0x10306BE7u)

public:
    static constexpr i32 kStepPriority = 50;
    static constexpr u32 kCountValueId = 0x0FD28686u;    // Int
    static constexpr u32 kDetectedValueId = 0x0FD28685u; // Bool
    static constexpr u32 kPositionValueId = 0x0FD286B0u; // Vec3
    static constexpr u32 kDirectionValueId = 0x0FD286BAu; // Vec3
    static constexpr u32 kRadiusValueId = 0x0FD286C4u;   // Float
    static constexpr u32 kDistanceValueId = 0x0FD286CEu; // Float

    using DetectionChanged = qCDelegateList<void(bool detected)>;
    using DetectedList = qCDelegateList<void(const qCTVector<qCGpn*>& nodes, const qSTime& time)>;

    qCEntityCpntGpnDetector() = default;
    // A copy keeps the links and listeners; its locator starts unbound and it is not stepping.
    qCEntityCpntGpnDetector(const qCEntityCpntGpnDetector& other)
        : qIEntityCpnt(other), m_pTraverser(other.m_pTraverser), m_uCount(other.m_uCount),
          m_vPosition(other.m_vPosition), m_vDirection(other.m_vDirection), m_vRadius(other.m_vRadius),
          m_vDistance(other.m_vDistance), m_vCount(other.m_vCount), m_vDetected(other.m_vDetected),
          m_oOnDetectedList(other.m_oOnDetectedList), m_oOnDetectionChanged(other.m_oOnDetectionChanged),
          m_pStart(other.m_pStart), m_pEnd(other.m_pEnd), m_pWhile(other.m_pWhile)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // The traverser component's traversals in blue when the settings or the view ask for them, or
    // while active when the debug-draw flag of its point-network world is on.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    // One detection step.
    void Detect(const qSTime& time);
    u32 GetDetectedCount() const { return m_uCount; }
    qCEntityCpntGpnTraverser* GetTraverserCpnt() const { return m_pTraverser; }

private:
    // What every step reads comes first, right after the base part, in the order it is read.
    qCEntityCpntGpnTraverser* m_pTraverser = nullptr;
    u32 m_uCount = 0;
    qCEntityValueListeners m_vPosition, m_vDirection, m_vRadius, m_vDistance, m_vCount, m_vDetected;

public:
    DetectedList m_oOnDetectedList;
    DetectionChanged m_oOnDetectionChanged;

private:
    const qCEntityCpntGpnDetectorSettings* GetDetectorSettings() const
    {
        return static_cast<const qCEntityCpntGpnDetectorSettings*>(m_pSettings);
    }
    bool IsOnceOnActivation() const { return m_pSettings && m_pSettings->m_bAutoDeactivate; }
    qCVec3 Forward() const;

    qIEntityCpnt* m_pStart = nullptr;
    qIEntityCpnt* m_pEnd = nullptr;
    qIEntityCpnt* m_pWhile = nullptr;
    qCEntity3dLocator m_oDistanceOrigin;
    bool m_bStepping = false;
};
