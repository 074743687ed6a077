// The turning model the steering components share: a heading that steers toward a target heading
// with a bounded angular speed and acceleration, slowing down near the target.
#pragma once

#include "meta/Serializable.h"

class qCSteeringAngleSettings : public qISerializable
{
    Q_META_CLASS(qCSteeringAngleSettings, 0x0C3BAAB4u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The four floats, then the clamp flag from minor 2. Older data: a gain of 50 or more (minor
    // 0) becomes 50, and the acceleration (before minor 2) its default.
    bool Serialize(qISerializer& s) override;

    // Radians per second; radians per second squared; radians.
    f32 m_fMaxSpeed = 3.1415927f;
    f32 m_fMaxAcc = 628.31854f;
    // Within this angle of the target the wanted speed falls linearly to 0.
    f32 m_fBrakeDist = 1.5707964f;
    f32 m_fSteeringRatio = 50.0f;
    // A step that would pass the target lands on it.
    bool m_bClampToTarget = true;
};

class qCSteeringAngle
{
public:
    virtual ~qCSteeringAngle() = default;

    // Advances the heading toward the target by dt seconds.
    void Update(f32 dt);

    f32 m_fCurrent = 0.0f;
    f32 m_fSpeed = 0.0f;
    f32 m_fTarget = 0.0f;
    const qCSteeringAngleSettings* m_pSettings = nullptr;
};
