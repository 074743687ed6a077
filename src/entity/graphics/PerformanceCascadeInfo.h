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
