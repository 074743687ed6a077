// Options of a light-map bake: ambient occlusion, bounced light and the page size. A plain reflected
// record; tools edit it by name and the baker reads it.
#pragma once

#include "meta/ClassRegistration.h"
#include "platform/Types.h"

class qCLmSettings
{
    Q_META_CLASS(qCLmSettings, 0x00D006B1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCLmSettings() = default;
    qCLmSettings(const qCLmSettings&) = default;
    qCLmSettings& operator=(const qCLmSettings&) = default;
    virtual ~qCLmSettings() = default;

    bool m_bAmbientOc = false;
    bool m_bGlobalIllum = false;
    u32 m_uPageWidth = 1024; // not reflected
    u32 m_uPageHeight = 1024; // not reflected
    f32 m_fGiEmissiveFactor = 0.1f;
    f32 m_fGiDistanceMax = 15.0f;
    f32 m_fLumelRatio = 1.0f;
    u32 m_uGiPassCount = 30;
    f32 m_fAoDistanceMax = 3.0f;
    f32 m_fAoContrast = 10.0f;
    u32 m_uAoRaysCount = 1000;
};
