// The animated camera: an entity cinematic whose blocs drive the camera. Its settings add the blend
// times of the camera modifiers it hangs in and out, and a near and far override.
#pragma once

#include "cinematics/EntityCpntCinematic.h"
#include "maths/Vector.h"

class qCTkEntityCpntAnimatedCameraSettings : public qCEntityCpntCinematicSettings
{
    Q_META_CLASS(qCTkEntityCpntAnimatedCameraSettings, 0x144C29D7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The cinematic settings, the blend times from 1.1, the override and the pair from 1.2.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 GetBlendInTime() const { return m_fBlendInTime; }
    f32 GetBlendOutTime() const { return m_fBlendOutTime; }
    bool IsNearFarOverridden() const { return m_bOverrideNearFar; }
    const qCVec2& GetNearFar() const { return m_vNearFar; }

    f32 m_fBlendInTime = 0.0f;
    f32 m_fBlendOutTime = 0.0f;
    bool m_bOverrideNearFar = false;
    qCVec2 m_vNearFar{0.3f, 100.0f};
};

class qCTkEntityCpntAnimatedCamera : public qCEntityCpntCinematic
{
    Q_META_CLASS(qCTkEntityCpntAnimatedCamera, 0x144C29D1u)
};
