// The detection volume lists the rigid bodies a convex volume placed by a locator touches, found
// by a short sweep at most once per frame; the force field pushes those bodies horizontally away
// from a centre with a strength that falls off to zero at its radius.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/physics/PhysicFlags.h"
#include "maths/ExtentUnion.h"

#include <memory>
#include <vector>

class btCollisionObject;
class btConvexShape;

class qCEntityCpntDetectionVolumeSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntDetectionVolumeSettings, 0x14A77754u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 15;

    qCEntityCpntDetectionVolumeSettings();
    // The locator, the shape, the filter.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntity3dLocatorSettings m_oLocator;
    qCExtentUnion m_oShape;
    qCPhysicFilter m_oFilter{-1, 0, 0};
};

class qCEntityCpntDetectionVolume : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntDetectionVolume, 0x14A7775Bu)

public:
    static constexpr i32 kPostPriority = 94;

    struct qSResult
    {
        const btCollisionObject* m_pObject = nullptr; // always a rigid body
        qCVec3 m_v3Point;
        qCVec3 m_v3Normal;
    };

    qCEntityCpntDetectionVolume();
    // The copy has no shape and no results.
    qCEntityCpntDetectionVolume(const qCEntityCpntDetectionVolume& other);
    ~qCEntityCpntDetectionVolume() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    // The extent at the locator, while active under the "Physic" switch or the debug flag.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Fills the results unless they were filled this frame; an inactive volume (no shape) finds
    // nothing.
    void Detect();
    const std::vector<qSResult>& GetResults() const { return m_vResults; }
    // The locator's matrix with its offset.
    qCMatrix4 GetMatrix() const;
    u32 GetSweepCount() const { return m_uSweeps; }
    void _AddResult(const qSResult& result) { m_vResults.push_back(result); }

private:
    qCEntity3dLocator m_oLocator;
    std::unique_ptr<btConvexShape> m_pShape;
    std::vector<qSResult> m_vResults;
    bool m_bComputed = false;
    u32 m_uSweeps = 0;
};

class qCEntityCpntDetectionVolumeForceFieldSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntDetectionVolumeForceFieldSettings, 0x14A86959u)

public:
    qCEntityCpntDetectionVolumeForceFieldSettings();
    // The picker, the centre offset, the radius, the strength.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oDetectionVolume{this};
    qCVec3 m_v3CentreOffset{0.0f, 0.0f, 0.0f};
    f32 m_fRadius = 1.0f;
    f32 m_fStrength = 1.0f;
};

class qCEntityCpntDetectionVolumeForceField : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntDetectionVolumeForceField, 0x14A86A22u)

public:
    static constexpr i32 kStepPriority = 50;

    qCEntityCpntDetectionVolumeForceField() = default;
    qCEntityCpntDetectionVolumeForceField(const qCEntityCpntDetectionVolumeForceField& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    // A horizontal circle of the radius around the centre, under the same switches.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The force a body touched at point gets from this field.
    qCVec3 ComputeForce(const qCVec3& centre, const qCVec3& point) const;
    qCVec3 GetCentre() const;
    qCEntityCpntDetectionVolume* GetVolume() const { return m_pVolume; }

private:
    qCEntityCpntDetectionVolume* m_pVolume = nullptr;
};

// The detection volume the picker chooses on entity; null when none.
qCEntityCpntDetectionVolume* PickDetectionVolume(const qCEntityCpntPicker& picker, const qCEntity* entity);
