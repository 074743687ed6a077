// Camera modifiers: a weighted contribution to a camera that blends in when activated inside its
// parent modifier and out when it leaves. A camera scene context owns one root modifier whose
// children are the active modifiers of its cameras.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "platform/Types.h"

class qISerializer;

class qCCameraModifier
{
public:
    static constexpr f32 kInstantBlend = 1e-7f;
    // Set by the camera components before they activate a modifier.
    static constexpr u32 kBlendModeComponent = 4;

    virtual ~qCCameraModifier() = default;

    // Keeps the blended fraction: the elapsed time scales with the duration (unless the old one
    // is about zero).
    void SetBlendDuration(f32 duration);
    // Appends modifier to parent's children (callers first take it out: see RemoveFrom), enables
    // it and, when immediate or instant, completes its blend.
    static void ActivateIn(qCCameraModifier& modifier, qCCameraModifier& parent, bool immediate);
    // An instant blend leaves at once: elapsed time and weight 0.
    void CompleteLeaveIfInstant();
    // Removes the first entry of modifier from parent's children; false when it was not there.
    static bool RemoveFrom(qCCameraModifier& modifier, qCCameraModifier& parent);

    bool m_bEnabled = true;
    f32 m_fWeight = 1.0f;
    bool m_bLeaving = true;
    f32 m_fBlendElapsed = 0.0f;
    u32 m_uBlendMode = 0;
    f32 m_fBlendDuration = 1.0f;
    qCTVector<qCCameraModifier*> m_vpChildren;
};

// A modifier that shakes the camera with noise; its twelve parameters are its stored data.
class qCNoiseCameraModifier : public qCCameraModifier
{
public:
    static constexpr u32 kParameterCount = 12;
    f32 m_afParameters[kParameterCount] = {};

    // The twelve parameters as unnamed floats, in order; false at the first failure.
    bool SerializeParameters(qISerializer& s);
};

// The up axis around the view direction from -> to, rolled by angle (radians). Angle 0 gives the
// world up axis. A vertical direction rolls around the x axis; coinciding points give a roll of
// the world up axis: never a zero or NaN vector.
qCVec3 RollUpVector(f32 angle, const qCVec3& from, const qCVec3& to);
