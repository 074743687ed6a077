#include "effects/PartHolder3dObject.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCPartHolder3dObject, qI3dObject, MetaClassOption_NoCopy, nullptr)

void qCParticleTank::FindNearest(const qCVec3& point, qCTVector<qSNearParticle>& out) const
{
    out.Resize(0);
    for (u32 i = 0; i < m_vParticles.GetCount(); ++i)
    {
        const qSParticle& particle = m_vParticles[i];
        if (!(particle.m_fLife > 0.0f))
            continue;
        const qCVec3 d = particle.m_v3Position - point;
        out.Append({i, d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ});
    }
    std::stable_sort(out.begin(), out.end(), [](const qSNearParticle& a, const qSNearParticle& b) {
        return a.m_fSquaredDistance < b.m_fSquaredDistance;
    });
    if (out.GetCount() > m_uMaxNearest)
        out.Resize(m_uMaxNearest);
}

u32 qCParticleTank::GetLiveCount() const
{
    u32 count = 0;
    for (const qSParticle& particle : m_vParticles)
        count += particle.m_fLife > 0.0f ? 1u : 0u;
    return count;
}

void qCPartHolder3dObject::SetTank(qCParticleTank* tank)
{
    m_pTank = tank;
    if (tank)
        SetLocalBox(tank->m_oBox);
    else
        ClearLocalBox();
}

void qCPartHolder3dObject::RefreshBounds()
{
    if (!m_pTank)
        return;
    const qCBox3& box = m_pTank->m_oBox;
    if (!(box.m_v3Min == GetLocalBox().m_v3Min && box.m_v3Max == GetLocalBox().m_v3Max))
        SetLocalBox(box);
}

void qCPartHolder3dObject::SetTankTime(f32 time)
{
    if (!m_pTank)
        return;
    m_pTank->m_fTime = time;
    SetLocalBox(m_pTank->m_oBox);
}

void qCPartHolder3dObject::OnPartEnabled()
{
    if (m_pTank)
        SetLocalBox(m_pTank->m_oBox);
}

void qCPartHolder3dObject::StopTank()
{
    if (m_pTank)
        m_pTank->m_bRunning = false;
    ClearLocalBox();
}

const qSParticle* qCPartHolder3dObject::GetParticle(u32 index) const
{
    return m_pTank && index < m_pTank->m_vParticles.GetCount() ? &m_pTank->m_vParticles[index] : nullptr;
}
