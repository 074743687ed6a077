// Effectors that turn particles: spin and spin-up, random or fixed orientation frames, and a
// second axis along the velocity with a stretch by speed.
#pragma once

#include "effects/ParticleEffector.h"
#include "effects/particles/ParticleEffectorDeclare.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"

// Speed and acceleration are independent inputs: changing one through its setter leaves the other
// alone, and neither is clamped, so negative values turn the other way.
class qC3dParticleEffectorSelfRotateSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorSelfRotateSettings, 0x04BF374Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    f32 GetSpeed() const { return m_fSpeed; }
    void UiSetSpeed(f32 speed) { m_fSpeed = speed; }
    f32 GetAcceleration() const { return m_fAcceleration; }
    void UiSetAcceleration(f32 acceleration) { m_fAcceleration = acceleration; }

    f32 m_fSpeed = 3.1415927f;  // radians per second, on top of the particle's own
    f32 m_fAcceleration = 0.0f; // radians per square second, into the angular speed
};

// Bounds for a random rotation, one range per axis. Equal bounds, as in the defaults, give every
// particle the same fixed orientation.
class qC3dParticleEffectorRandomOrientSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorRandomOrientSettings, 0x0BCE5887u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCVec3 m_v3AngleMin{0.0f, 0.0f, 0.0f}; // radians about x, y, z
    qCVec3 m_v3AngleMax{0.0f, 0.0f, 0.0f};
    // True turns a particle only while it is new; false makes it jump to another orientation on
    // each update.
    bool m_bOnStartOnly = true;
};

// Holds one orientation for the whole tank, taken relative to the simulation matrix.
class qC3dParticleEffectorForceOrientSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorForceOrientSettings, 0x082775C0u)

public:
    static constexpr u16 kVersionMajor = 1;
    // Must grow with every change to the stream, since Serialize compares against it by number: 1
    // and 3 each have one flag, but not the same one.
    static constexpr u16 kVersionMinor = 3;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    const qCQuaternion& GetOrientation() const { return m_qOrientation; }
    void UiSetOrientation(const qCQuaternion& q) { m_qOrientation = q; }

    bool m_bOnStartOnly = false;
    // Streamed as four consecutive floats starting at m_fX, and not normalised by the setter.
    qCQuaternion m_qOrientation;
};

// Aligns m_v3Up with the velocity and, unless m_bStaticSize is set, scales the two frame factors.
class qC3dParticleEffectorOrientWithSpeedSettings : public qI3dParticleEffectorSetting
{
    Q_META_CLASS(qC3dParticleEffectorOrientWithSpeedSettings, 0x06133A4Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fSpeedRatio = 1.0f; // stretch per unit of speed; 0 or less: nothing happens
    // Multiplies the second frame factor whatever the speed, so 1 leaves the width alone.
    f32 m_fWidth = 0.1f;
    // Keeps the size as it is and applies only the direction; files of minor 0 do not hold it.
    bool m_bStaticSize = false;
};

// The ids given here are those of the runtime classes and differ from the ids of their settings
// classes above.
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorSelfRotate, 0x04BF36BEu)
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorRandomOrient, 0x0BCE5886u)
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorForceOrient, 0x082775BFu)
Q_PARTICLE_EFFECTOR_RUNTIME(qC3dParticleEffectorOrientWithSpeed, 0x06133A49u)
