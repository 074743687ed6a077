// Effectors that set particle colour or alpha: a colour at birth, a colour ramp over life, a set or
// multiplied alpha, an alpha curve with optional dimming of some particles, alpha from the life
// left, and the parent's colour; plus the legacy ramp runtime made only by class.
#pragma once

#include "effects/ParticleEffector.h"
#include "effects/particles/ParticleEffectorDeclare.h"
#include "kernel/color/Color.h"
#include "maths/ControlPoint.h"
#include "maths/Ramp.h"

class qC3dParticleEffectorColorConstantSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorColorConstantSettings, 0x081D6784u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCColor m_oColor{1.0f, 0.0f, 0.0f, 1.0f};
    u32 m_uReserved = 0; // stored only
};

class qC3dParticleEffectorColorConstant : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleEffectorColorConstant, 0x081D6783u)

public:
    void OnSettingsSet() override;
    // Only new particles take the colour; Update leaves the others alone.
    void InitParticle(qSParticle& particle) override;
    void Update(const qSParticleUpdateContext&, const qSTime&) override {}

    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// Sets the cached colour of every "Color constant" runtime it visits (until its settings are
// applied again); other runtimes are left alone and the traversal always goes on.
class qC3dParticleEffectorConstantColorTraverser : public qIRsRuntimeTraverser
{
public:
    explicit qC3dParticleEffectorConstantColorTraverser(const qCColor& color) : m_oColor(color) {}
    bool Visit(qIRsRuntime* runtime) override;

    qCColor m_oColor;
};

class qC3dParticleEffectorColorRampSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorColorRampSettings, 0x04BF3B3Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    qC3dParticleEffectorColorRampSettings();
    // The ramp's range is [0, 1] again after both reading and writing.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCColorRamp m_oColorOverTime;
    u32 m_uReserved = 0;
};

class qC3dParticleEffectorAlphaConstantSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorAlphaConstantSettings, 0x133B4DACu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bMultiply = false;
    f32 m_fAlpha = 1.0f;
};

class qC3dParticleEffectorAlphaConstant : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleEffectorAlphaConstant, 0x133B4DABu)

public:
    void OnSettingsSet() override;
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;

    bool m_bMultiply = false;
    f32 m_fAlpha = 1.0f;
};

class qC3dParticleEffectorAlphaRampSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorAlphaRampSettings, 0x0950095Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;
    qC3dParticleEffectorAlphaRampSettings();
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCControlPointCurve m_oAlphaOverTime;
    f32 m_fRandomMin = 0.0f; // dimming factor bounds: neither stored nor reflected
    f32 m_fRandomMax = 1.0f;
    u32 m_uRandomCount = 0;  // dimmed particles of every period, by id
    u32 m_uRandomPeriod = 0;
    bool m_bRandomize = false;
    u32 m_uReserved = 0;
};

class qC3dParticleEffectorFadeWithLifeSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorFadeWithLifeSettings, 0x04BCCE27u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);
};

class qC3dParticleEffectorApplyParentColorSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorApplyParentColorSettings, 0x06D24BF1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);
};

Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorColorRamp, 0x04BF3B0Eu)
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorAlphaRamp, 0x0950095Du)
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorFadeWithLife, 0x000016B0u)
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorApplyParentColor, 0x06D24BEDu)

// Legacy: colour from a ramp at 1 - life left x rate. Made by class only; without a ramp it leaves
// particles unchanged.
class qC3dParticleEffectorColorRampOld : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleEffectorColorRampOld, 0x02102C04u)

public:
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;

    const qCColorRamp* m_pColorRamp = nullptr;
    f32 m_fLifeRate = 1.0f;
    bool m_bWithAlpha = false;
};
