// Effectors that constrain where particles are: pinned to a point, stopped at a plane, sent back
// into a volume, moved to an origin, or launched with the parent's velocity.
#pragma once

#include "effects/ParticleEffector.h"
#include "effects/particles/ParticleEffectorDeclare.h"
#include "maths/ExtentUnion.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"

class qC3dParticleEffectorForcePositionSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorForcePositionSettings, 0x0CEB0FE0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bUseTargetPosition = false;
    qCVec3 m_v3PointPosition{0.0f, 0.0f, 0.0f};
    bool m_bHealWhileUpdated = true; // false: pinned particles never age out
};

class qC3dParticleEffectorCollisionPlaneSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorCollisionPlaneSettings, 0x081D30AEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bUseTargetPosition = false;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qOrientation; // the plane's normal is its Z axis
};

class qC3dParticleEffectorConstraintZoneSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorConstraintZoneSettings, 0x06D4FFE8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    f32 GetForce() const { return m_fForce; }
    void UiSetForce(f32 force) { m_fForce = force; }

    qCExtentUnion m_oExtent = qCExtentUnion::MakeSphere(1.0f);
    f32 m_fForce = 0.0f; // stored and edited; the zone does not use it
};

class qC3dParticleEffectorMoveToOriginSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorMoveToOriginSettings, 0x0BCEDF38u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);
};

class qC3dParticleEffectorMoveToOrigin : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleEffectorMoveToOrigin, 0x0BCEDF37u)

public:
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;
    // The matrix's translation becomes the origin; until then it is (0, 0, 0).
    virtual void SetOrigin(const qCMatrix4& m) { m_v3Origin = m.GetTranslation(); }

    qCVec3 m_v3Origin{0.0f, 0.0f, 0.0f};
};

class qC3dParticleEffectorApplyParentSpeedSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorApplyParentSpeedSettings, 0x06D24BF2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bAdd = false;
    f32 m_fFactor = 1.0f;
};

// In the editor: the pinning point a white sphere, the stop plane an arrow along its normal, the
// zone its extent.
Q_PARTICLE_EFFECTOR_RUNTIME_DRAWN(qC3dParticleEffectorForcePosition, 0x0CEB0FE1u)
Q_PARTICLE_EFFECTOR_RUNTIME_DRAWN(qC3dParticleEffectorCollisionPlane, 0x081D30AAu)
Q_PARTICLE_EFFECTOR_RUNTIME_DRAWN(qC3dParticleEffectorConstraintZone, 0x06D4FFD8u)
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorApplyParentSpeed, 0x06D24C51u)
