// A camera modifier that blends the camera's linear fog towards its own colour, start and end,
// and switches the camera's fog on or off.
#pragma once

#include "cameras/CameraModifier.h"
#include "kernel/color/Color.h"

class qCFogCameraModifier : public qCCameraModifier
{
    Q_META_CLASS(qCFogCameraModifier, 0x0C09DECCu)
public:
    // The fog switch follows m_bEnabled whatever the weight; colour, start and end blend only
    // while it is on.
    void Apply(const qSTime& time, qCCamera& camera, f32 weight) override;
    // The same edit without the tree's time.
    void ApplyFog(qCCamera& camera, f32 weight) const;

    f32 m_fStart = 0.0f;
    f32 m_fEnd = 0.0f;
    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bEnabled = true;
};
