/*
 * Publishes a smooth pseudo-random value before each update while the component is active.
 * PreUpdate passes the total time to ComputeValue, which blends the noise of two neighbouring
 * integers and applies the settings; no state is carried from one frame to the next.
 */
#include "game/core/TkEntityCpntPerlinNoise.h"

#include "app/Scheduler.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Noise.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillPerlinSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins PerlinNoise"_qs);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntPerlinNoiseSettings, qIEntityCpntSettings, MetaClassOption_None,
                      &FillPerlinSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPerlinNoise, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCTkEntityCpntPerlinNoiseSettings::Serialize(qISerializer& s)
{
    // The order of the four floats is the stored format, and reading stops at the first failure.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeFloat(m_fBase, nullptr) &&
           s.SerializeFloat(m_fAmplitude, nullptr) && s.SerializeFloat(m_fFrequency, nullptr) &&
           s.SerializeFloat(m_fPhase, nullptr);
}

const qIMetaClass* qCTkEntityCpntPerlinNoiseSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPerlinNoise::s_pMetaClass;
}

f32 qCTkEntityCpntPerlinNoise::ComputeValue(const qCTkEntityCpntPerlinNoiseSettings& settings, f32 t)
{
    const f32 x = t * settings.m_fFrequency + settings.m_fPhase;
    // Truncated towards zero; a lattice index beyond i32 (or not a number) stays at the range's end
    // instead of overflowing.
    const f32 truncated = std::trunc(x);
    // 2147483520 is the largest float below 2^31, so the conversion is defined and i + 1 below
    // cannot overflow.
    const i32 i = !(truncated == truncated) ? 0
                  : truncated >= 2147483520.0f ? 2147483520
                  : truncated <= -2147483520.0f ? -2147483520
                                                : i32(truncated);
    const f32 f = x - f32(i);
    const f32 a = IntegerNoise(i);
    const f32 b = IntegerNoise(i + 1);
    // Cosine easing: the weight rises from 0 at i to 1 at i + 1 with a flat slope at both ends. A
    // time of 2.5 with frequency 0.5 and phase 0 gives x = 1.25, i = 1, f = 0.25 and a weight of
    // about 0.146 for the second value.
    const f32 w = (1.0f - std::cos(f * 3.1415927f)) * 0.5f;
    return ((1.0f - w) * a + w * b) / 2.5f * settings.m_fAmplitude + settings.m_fBase;
}

void qCTkEntityCpntPerlinNoise::OnActivate()
{
    // The flag pairs each registration with one removal, even if activation or deactivation is
    // called twice.
    if (m_bRegistered)
        return;
    RegisterPreUpdate(kPreUpdatePriority);
    m_bRegistered = true;
}

void qCTkEntityCpntPerlinNoise::OnDeactivate()
{
    if (!m_bRegistered)
        return;
    UnregisterPreUpdate(kPreUpdatePriority);
    m_bRegistered = false;
}

void qCTkEntityCpntPerlinNoise::PreUpdate(const qSTime& time)
{
    const auto* settings = static_cast<const qCTkEntityCpntPerlinNoiseSettings*>(m_pSettings);
    if (!settings)
        return;
    PublishEntityValue(m_vValueListeners,
                       qCEntityValueUnionArg::FromFloat(ComputeValue(*settings, f32(time.m_fTotal))));
}

qCEntityValueListeners* qCTkEntityCpntPerlinNoise::GetValueListeners(u32 valueId)
{
    if (valueId == kValueId)
        return &m_vValueListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}
