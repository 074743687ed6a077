#include "game/player/TkCharacterPhysic.h"

#include "entity/EntityCategories.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillCharacterPhysicSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Character Physic (WIP Tiklins)"_qs);
    AddCategory(meta, MetaCategoryWipTiklins());
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterPhysicSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillCharacterPhysicSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterPhysic, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntCharacterPhysicSettings::qCTkEntityCpntCharacterPhysicSettings() = default;

const qIMetaClass* qCTkEntityCpntCharacterPhysicSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCharacterPhysic::s_pMetaClass;
}

bool qCTkEntityCpntCharacterPhysic::IsWalkableNormal(const qCVec3& n) const
{
    const auto* settings = GetPhysicSettings();
    return n.m_fY >= std::cos(settings ? settings->m_fWalkableSlopeLimit : 1.0472f);
}

bool qCTkEntityCpntCharacterPhysic::IsWalkableNormalAlt(const qCVec3& n) const
{
    const auto* settings = GetPhysicSettings();
    return n.m_fY >= std::cos(settings ? settings->m_fWalkableSlopeLimitAlt : 1.3963f);
}

f32 qCTkEntityCpntCharacterPhysic::GetGroundOffset() const
{
    const auto* settings = GetPhysicSettings();
    return m_abInitialFlags[2] ? (settings ? settings->m_fGroundOffset : 0.45f) - 0.02f : 0.0f;
}

f32 qCTkEntityCpntCharacterPhysic::GetWalkableCosine() const
{
    const auto* settings = GetPhysicSettings();
    const bool alt = (m_uFlags & Flag_AltWalkableLimit) != 0;
    const f32 limit = settings ? (alt ? settings->m_fWalkableSlopeLimitAlt : settings->m_fWalkableSlopeLimit)
                               : (alt ? 1.3963f : 1.0472f);
    return std::cos(limit);
}

bool qCTkEntityCpntCharacterPhysic::IsOnWalkableGround() const
{
    return m_oGround.m_bFound && !(m_uFlags & (Flag_Unwalkable | Flag_NotWalkable)) &&
           m_oGround.m_v3Normal.m_fY >= GetWalkableCosine();
}

bool qCTkEntityCpntCharacterPhysic::WasOnWalkableGround() const
{
    return m_oPreviousGround.m_bFound && !(m_uFlags & Flag_Unwalkable) &&
           m_oPreviousGround.m_v3Normal.m_fY >= GetWalkableCosine();
}

bool qCTkEntityCpntCharacterPhysic::IsOnTooSteepSlope() const
{
    if (!m_oGround.m_bFound || HasSlideExemption())
        return false;
    const f32 y = m_oGround.m_v3Normal.m_fY;
    if (y == 1.0f)
        return false;
    return (m_uFlags & Flag_Unwalkable) != 0 || y < GetWalkableCosine();
}

void qCTkEntityCpntCharacterPhysic::SetVerticalSpeedAfterSlide(f32 x)
{
    const f32 ny = m_oGround.m_v3Normal.m_fY;
    m_fVerticalSpeed = (m_bSlideEnded && x < 0.0f) ? (1.0f - ny * ny) * x : std::max(x, 0.0f);
}

qCVec3 qCTkEntityCpntCharacterPhysic::GetAverageVelocity() const
{
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    const u32 count = m_vVelocitySamples.GetCount();
    if (!count)
        return sum;
    for (u32 i = 0; i < count; ++i)
        sum = sum + m_vVelocitySamples[i];
    return sum * (1.0f / static_cast<f32>(count));
}

void qCTkEntityCpntCharacterPhysic::AddVelocitySample(const qCVec3& velocity)
{
    if (m_vVelocitySamples.GetCount() >= kVelocitySampleCount)
        m_vVelocitySamples.RemoveAt(0);
    m_vVelocitySamples.Append(velocity);
}

void qCTkEntityCpntCharacterPhysic::Sweep(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to)
{
    ++m_uSweepCount;
    m_v3LastSweepFrom = from;
    m_v3LastSweepTo = to;
    m_oLastSweepFilter = filter;
}

bool qCTkEntityCpntCharacterPhysic::SweepMove(const qCVec3& from, const qCVec3& to)
{
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    if (!IsActive() || !settings || settings->m_uCollisionMode != 2)
        return false;
    const qCVec3 move = to - from;
    if (move.Dot(move) < 1e-10f)
        return false;
    qCPhysicFilter filter = settings->m_oCollisionFilter;
    filter.m_uMask &= ~kSweepClearedFilterBit;
    Sweep(filter, from, to);
    return true;
}
