// The turning model the steering components share: a heading that steers toward a target heading
// with a bounded angular speed and acceleration, slowing down near the target; and the stored
// description of how one steering behaviour perceives and weighs (a sector or a circle, a weight
// and the longest weighted vector). Headings are radians from +Z toward +X, kept in [-pi, pi).
#pragma once

#include "maths/Vector.h"
#include "meta/Serializable.h"

class qCColor;
class qCImRenderer;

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

    // Current and target at the wrapped angle, at rest.
    void Reset(f32 angle);
    void SetTarget(f32 angle);
    // Target minus current, the short way round.
    f32 GetDelta() const;
    // Advances the heading toward the target by dt seconds; the new heading.
    f32 Update(f32 dt);
    // Turns by a rate input (nominally -1 to 1) instead of toward the target; the new heading.
    f32 UpdateWithInput(f32 input, f32 dt);
    // The target heading in green, then the current one in red, from the position.
    void DebugDraw(qCImRenderer& renderer, const qCVec3& position, f32 length) const;

    f32 m_fCurrent = 0.0f;
    f32 m_fSpeed = 0.0f;
    f32 m_fTarget = 0.0f;
    const qCSteeringAngleSettings* m_pSettings = nullptr;
};

class qCSteeringDef : public qISerializable
{
    Q_META_CLASS(qCSteeringDef, 0x0C3A8FA9u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // Full-circle flag, angle, radius, weight, security.
    bool Serialize(qISerializer& s) override;
    // The vector times the weight, no longer than the security when one is set.
    qCVec3 ApplyWeight(const qCVec3& steering) const;
    // A sector of the radius and opening about the direction's heading, or a circle about the up
    // axis; extraRadius widens both.
    void DebugDraw(qCImRenderer& renderer, const qCVec3& centre, const qCVec3& direction, const qCColor& colour,
                   f32 extraRadius = 0.0f) const;

    bool m_bFullCircle = true;
    f32 m_fAngle = 6.2831855f;
    f32 m_fRadius = 10.0f;
    f32 m_fWeight = 1.0f;
    // The longest weighted vector; 0: no limit.
    f32 m_fSecurity = 0.0f;
};

// The heading of a direction: atan2(x, z), or, when z is near 0, pi/2 for x >= 0 and -pi/2 otherwise.
f32 HeadingOf(const qCVec3& direction);
