/*
 * Presents a particle tank to the scene graph as one object by copying the tank's box into the
 * object's local box. Most operations forward to the tank and then take its box where the
 * operation may have changed it. Drawing walks a borrowed renderer pool and tells the listeners
 * about each renderer that collected something. The tank pointer may be null, and the methods here
 * check for that before using it.
 */
#include "effects/PartHolder3dObject.h"

#include "kernel/serialize/Serializer.h"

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
    // Setting the local box is skipped when both corners already match.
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
    // The tank stays held and keeps its particles; only the running flag and the local box change.
    if (m_pTank)
        m_pTank->m_bRunning = false;
    ClearLocalBox();
}

const qSParticle* qCPartHolder3dObject::GetParticle(u32 index) const
{
    // The limit is the number of slots, not of live particles, so a non-null result does not prove
    // that the particle is alive.
    return m_pTank && index < m_pTank->m_vParticles.GetCount() ? &m_pTank->m_vParticles[index] : nullptr;
}

qCPartHolder3dObject::qCPartHolder3dObject()
{
    // The counted member takes the tank within this statement, while the returned temporary still
    // exists.
    m_pTank = CreateDynamicParticleTank().Get();
}

void qCPartHolder3dObject::Render(qIRenderCollector& collector)
{
    if (!m_pTank || m_pTank->GetCount() == 0 || !m_pRendererPool)
        return;
    for (u32 i = 0; i < m_pRendererPool->GetCount(); ++i)
    {
        qI3dParticleRenderer* renderer = m_pRendererPool->Get(i);
        // A disabled renderer is not asked to collect, and one that collects nothing is not
        // reported.
        if (!renderer->m_bEnabled || !renderer->Collect(collector, *this))
            continue;
        for (u32 l = 0; l < m_vListeners.GetCount(); ++l)
            m_vListeners[l].m_pFunction(m_vListeners[l].m_pObject, *this, *renderer);
    }
}

void qCPartHolder3dObject::AddListener(void* object, Listener listener)
{
    // Duplicates are kept: a pair added twice is called twice per renderer and needs two removals.
    m_vListeners.Append({object, listener});
}

void qCPartHolder3dObject::RemoveListener(void* object, Listener listener)
{
    for (u32 i = 0; i < m_vListeners.GetCount(); ++i)
        if (m_vListeners[i].m_pObject == object && m_vListeners[i].m_pFunction == listener)
        {
            m_vListeners.RemoveAt(i);
            return;
        }
}

i32 qCPartHolder3dObject::AllocateParticle()
{
    // A missing tank gives -1, just as a full one does. The local box is not updated here or in
    // AddParticle; RefreshBounds does that.
    return m_pTank ? m_pTank->Allocate() : -1;
}

i32 qCPartHolder3dObject::AddParticle(const qCVec3& position, f32 size)
{
    return m_pTank ? m_pTank->AllocateAt(position, size) : -1;
}

qSParticle* qCPartHolder3dObject::GetParticle(u32 index)
{
    return m_pTank && index < m_pTank->m_vParticles.GetCount() ? &m_pTank->m_vParticles[index] : nullptr;
}

void qCPartHolder3dObject::RemoveParticle(u32 index)
{
    if (m_pTank && m_pTank->Remove(index))
        SetLocalBox(m_pTank->m_oBox);
}

void qCPartHolder3dObject::ClearParticles()
{
    if (m_pTank)
        m_pTank->Clear(false);
    ClearLocalBox();
}

void qCPartHolder3dObject::SetParticleMargin(f32 margin)
{
    if (!m_pTank)
        return;
    m_pTank->SetMargin(margin);
    SetLocalBox(m_pTank->m_oBox);
}

bool qCPartHolder3dObject::Serialize(qISerializer& s)
{
    // Reading needs a tank to fill, so one is made if SetTank had cleared it.
    if (!m_pTank)
        m_pTank = CreateDynamicParticleTank().Get();
    u32 version = 0;
    qCTString<> folder, file;
    const bool ok = m_pTank && s.SerializeUInt(version, nullptr) && s.SerializeString(folder, nullptr) &&
                    s.SerializeString(file, nullptr) && m_pTank->Serialize(s);
    // The box is taken even after a failed read, so that it matches whatever the tank now holds.
    if (m_pTank)
        SetLocalBox(m_pTank->m_oBox);
    return ok;
}
