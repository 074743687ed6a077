// One shadow cascade, per performance profile: where it ends and how often it is drawn again.
#pragma once

#include "app/PerformanceProfileValue.h"
#include "meta/Serializable.h"

class qCPerformanceCascadeInfo : public qISerializable
{
    Q_META_CLASS(qCPerformanceCascadeInfo, 0x14EFAB90u)

public:
    static constexpr f32 kDefaultEndDistance = 50.0f;

    qCPerformanceCascadeInfo() : m_oEndDistance(kDefaultEndDistance), m_oUpdateInterval(1) {}
    qCPerformanceCascadeInfo(const qCPerformanceCascadeInfo& other) = default;
    qCPerformanceCascadeInfo& operator=(const qCPerformanceCascadeInfo& other) = default;

    // The end distance, then the update interval, each as an object.
    bool Serialize(qISerializer& s) override;
    // The running profile's interval, at least 1: the cascade's frame counter is taken modulo it.
    i32 GetUpdateInterval() const;

    // World units from the camera.
    qCFloatPerformanceProfileValue m_oEndDistance;
    // Frames between two renders of the cascade.
    qCIntPerformanceProfileValue m_oUpdateInterval;
};

// One fixed cascade record, kept by older directional light data.
class qCCascadeInfo : public qISerializable
{
    Q_META_CLASS(qCCascadeInfo, 0x14A87EDFu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCCascadeInfo() = default;
    qCCascadeInfo(const qCCascadeInfo&) = default;
    qCCascadeInfo& operator=(const qCCascadeInfo&) = default;

    // Data older than 1.2 leads with a value that must be 0 or 1; then the distance and period.
    bool Serialize(qISerializer& s) override;

    f32 m_fFarDistance = qCPerformanceCascadeInfo::kDefaultEndDistance;
    u32 m_uUpdatePeriod = 1;
};
