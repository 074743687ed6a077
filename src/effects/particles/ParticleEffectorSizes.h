// Effectors that shape how particles are drawn: half size at birth, size factors over life, UV
// offsets, sub-image indices and the tank's camera offset; plus two legacy size runtimes made only
// by class.
#pragma once

#include "effects/ParticleEffector.h"
#include "effects/particles/ParticleEffectorDeclare.h"
#include "maths/ControlPoint.h"
#include "maths/Vector.h"
#include "meta/EnumMetaClass.h"

#include <functional>

struct qSEffectorSubImageIndexMode
{
    enum EType : u32
    {
        Anim = 0,
        Fix = 1,
        Loop = 2,
        Count = 3,
    };
};

// Value ids 0x14BF0C61 + value.
Q_META_ENUM(qSEffectorSubImageIndexMode::EType, 0x14BF0C60u)

// Where a colour effector writes its colour.
struct qSEffectorOutput
{
    enum EType : u32
    {
        VertexColor = 0,
        Custom01 = 1,
        Custom02 = 2,
        Count = 3,
    };
};

// Value ids 0x11C8CDC9 + value.
Q_META_ENUM(qSEffectorOutput::EType, 0x11C8CDC8u)

class qC3dParticleEffectorSizeConstantSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorSizeConstantSettings, 0x081D6782u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    f32 AdjustMaxParticleSize(f32 size) const override { return m_fSize * size; }
    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fSize = 1.0f;
};

class qC3dParticleEffectorSizeConstant : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleEffectorSizeConstant, 0x081D6781u)

public:
    void InitParticle(qSParticle& particle) override;
    void Update(const qSParticleUpdateContext&, const qSTime&) override {}
};

class qC3dParticleEffectorSizeRampSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorSizeRampSettings, 0x04BF3B83u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    qC3dParticleEffectorSizeRampSettings();
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    // The size times the largest factor either curve can reach.
    f32 AdjustMaxParticleSize(f32 size) const override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCControlPointCurve m_oSizeOverTime;
    f32 m_fHeightFactor = 1.0f;
    bool m_bSeparateHeight = false;
    qCControlPointCurve m_oHeightOverTime;
};

class qC3dParticleEffectorUvRampSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorUvRampSettings, 0x10E267C3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    qC3dParticleEffectorUvRampSettings();
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCControlPointCurve m_oUOverTime;
    qCControlPointCurve m_oVOverTime;
    qCVec2 m_v2Offset{0.0f, 0.0f}; // added offsets, or the range of a random one
    bool m_bRandomOffset = false;
};

class qC3dParticleEffectorSubImageIndexSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorSubImageIndexSettings, 0x09500D46u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    qC3dParticleEffectorSubImageIndexSettings();
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    u32 m_eMode = qSEffectorSubImageIndexMode::Anim;
    qCControlPointCurve m_oIndexOverTime;
    u32 m_uStartFirst = 0;
    u32 m_uStartLast = 1;
    f32 m_fFramesPerSecond = 30.0f; // negative runs backward
    u32 m_uLoopFirst = 0;
    u32 m_uLoopLast = 1;
};

class qC3dParticleEffectorSubImageIndex : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleEffectorSubImageIndex, 0x09500D45u)

public:
    // A start index drawn from the process-wide generator, except in "Anim".
    void InitParticle(qSParticle& particle) override;
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;
};

class qC3dParticleEffectorCameraOffsetSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorCameraOffsetSettings, 0x12522621u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCVec3 m_v3Offset{0.0f, 0.0f, 0.0f}; // right, up, toward the camera
};

Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorSizeRamp, 0x04BF3B7Du)
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorUvRamp, 0x10E267C2u)
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorCameraOffset, 0x1252261Du)

// Legacy: half size from a function of 1 - life left x rate. Without a function nothing changes.
class qC3dParticleEffectorSizeRampOld : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleEffectorSizeRampOld, 0x022BFB6Du)

public:
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;

    std::function<f32(f32)> m_pSizeFunction;
    f32 m_fLifeRate = 1.0f;
    f32 m_fAspect = 1.0f; // height over width
    f32 m_fScale = 1.0f;
};

// Legacy: half size proportional to the life left.
class qC3dParticleModSizeWithLifeOld : public qI3dParticleEffector
{
    Q_META_CLASS(qC3dParticleModSizeWithLifeOld, 0x000016B3u)

public:
    void Update(const qSParticleUpdateContext& context, const qSTime& time) override;

    f32 m_fLifeRate = 1.0f;
    f32 m_fAspect = 1.0f;
    f32 m_fScale = 1.0f;
};
