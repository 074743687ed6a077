/*
 * Shifts particle positions in a wave along the horizontal wind. The wind comes through one
 * installed function shared by all wind effectors, so this code needs no knowledge of the weather
 * itself. An update asks that function for the wind and, if it is active, passes direction,
 * strength and total time to the sway step, which can also be called directly.
 */
#include "effects/ParticleEffectorWind.h"

#include "app/Scheduler.h"
#include "effects/PartHolder3dObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qC3dParticleEffectorWindSettings, qI3dParticleEffectorSetting, MetaClassOption_None,
                      &qC3dParticleEffectorWindSettings::_RegisterMembers)
Q_META_CLASS_REGISTER(qC3dParticleEffectorWind, qI3dParticleEffector, MetaClassOption_None, nullptr)

namespace
{
qC3dParticleEffectorWind::WindSource s_pfnWindSource = nullptr;
} // namespace

void qC3dParticleEffectorWindSettings::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Weather: Wind"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
}

bool qC3dParticleEffectorWindSettings::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_fStrength, nullptr);
}

qIMetaClass* qC3dParticleEffectorWindSettings::GetRuntimeMetaClass() const
{
    return qC3dParticleEffectorWind::GetStaticMetaClass();
}

void qC3dParticleEffectorWind::SetWindSource(WindSource source)
{
    s_pfnWindSource = source;
}

qC3dParticleEffectorWind::WindSource qC3dParticleEffectorWind::GetWindSource()
{
    return s_pfnWindSource;
}

void qC3dParticleEffectorWind::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorWindSettings*>(m_pSettings);
    qSParticleWind wind;
    // The order matters: the source is tested before it is called, and wind.m_bActive is read only
    // after the source has reported success.
    if (!settings || !context.m_pTank || !s_pfnWindSource || !s_pfnWindSource(context, wind) || !wind.m_bActive)
        return;
    Sway(*context.m_pTank, time.m_fTotal, wind.m_v3Direction, settings->m_fStrength);
}

void qC3dParticleEffectorWind::Sway(qCParticleTank& tank, f32 totalTime, const qCVec3& direction, f32 strength)
{
    // The sway is horizontal: the height of the wind is dropped before normalising.
    qCVec3 d(direction.m_fX, 0.0f, direction.m_fZ);
    const f32 squared = d.m_fX * d.m_fX + d.m_fZ * d.m_fZ;
    // Written as a negated comparison so that a NaN direction also returns here, as does a purely
    // vertical wind.
    if (!(squared > 3e-6f))
        return;
    const f32 length = std::sqrt(squared);
    d.m_fX /= length;
    d.m_fZ /= length;
    // At this rate the waves repeat every 0.4 units of total time.
    const f32 phase = totalTime * 15.707964f;
    // The sign makes the sin(x + hx) wave travel downwind: for wind towards +X the phase is
    // subtracted, which moves the crests towards +X. The same holds for cos(z + hz) along Z.
    const f32 hx = d.m_fX > 0.0f ? -phase : phase;
    const f32 hz = d.m_fZ > 0.0f ? -phase : phase;
    // The live records only: the first count slots.
    const u32 count = std::min(tank.GetCount(), tank.GetSlotCount());
    for (u32 i = 0; i < count; ++i)
    {
        qSParticle& p = tank.m_vParticles[i];
        // Both coordinates are copied first because the Z shift must use X as it was before the X
        // shift.
        const f32 x = p.m_v3Position.m_fX;
        const f32 z = p.m_v3Position.m_fZ;
        // The sines are remapped to 0..1, so with a positive strength X only ever moves downwind.
        // At x = z = 0 and phase 0, with d.m_fX 0.6 and strength 1, the shift is 0.3.
        p.m_v3Position.m_fX +=
            ((std::sin(2.0f * z + hx) + 1.0f) * 0.5f + (std::sin(x + hx) + 1.0f) * 0.5f) * 0.5f * d.m_fX * strength;
        // The cosines keep their sign, so Z swings both ways, by at most d.m_fZ times strength.
        p.m_v3Position.m_fZ += (std::cos(2.0f * x + hz) + std::cos(z + hz)) * 0.5f * d.m_fZ * strength;
    }
}
