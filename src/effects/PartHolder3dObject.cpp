#include "effects/PartHolder3dObject.h"

Q_META_CLASS_REGISTER(qCPartHolder3dObject, qI3dObject, MetaClassOption_NoCopy, nullptr)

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
