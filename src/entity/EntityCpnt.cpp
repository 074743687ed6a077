#include "entity/EntityCpnt.h"

#include "entity/Entity.h"
#include "entity/EntityCpntSettings.h"
#include "meta/MetaClass.h"

// Components are made by their settings: the class itself only serves kind-of tests and type ids.
Q_META_CLASS_REGISTER(qIEntityCpnt, qCNullClass, MetaClassOption_Abstract, nullptr)

void qIEntityCpnt::Init(qCEntity* entity)
{
    m_pEntity = entity;
    m_bInitialised = true;
}

void qIEntityCpnt::Uninit()
{
    m_bInitialised = false;
    m_pEntity = nullptr;
}

void qIEntityCpnt::ResolveLinks()
{
    qIEntityCpnt** links[3] = {&m_pLinkOnActivation, &m_pLinkOnDeactivation, &m_pChildLink};
    for (u32 i = 0; i < 3; ++i)
        *links[i] = m_pSettings ? m_pSettings->m_aoLinkedCpnts[i].Pick(m_pEntity) : nullptr;
    m_bLinksResolved = true;
}

void qIEntityCpnt::UnresolveLinks()
{
    m_pLinkOnActivation = m_pLinkOnDeactivation = m_pChildLink = nullptr;
    m_bLinksResolved = false;
}

void qIEntityCpnt::BindPersistentData()
{
    m_uPendingActivations = m_uPendingDeactivations = 0;
    m_bPersistentDataBound = true;
}

void qIEntityCpnt::UnbindPersistentData()
{
    m_bPersistentDataBound = false;
}

void qIEntityCpnt::Activate()
{
    if (m_pEntity && m_pEntity->IsDeactivatingAll())
        return;
    if (m_pSettings && m_pEntity)
    {
        const bool flagged = m_pEntity->GetNetworkFlag();
        if (flagged ? !m_pSettings->m_bActiveWhenEntityFlagged : !m_pSettings->m_bActiveWhenEntityNotFlagged)
            return;
    }
    if (m_bActive)
    {
        if (m_uPendingActivations < m_uPendingDeactivations)
            ++m_uPendingActivations;
    }
    else if (!m_bDeactivating)
        _Activate();
    else
        ++m_uPendingActivations;
}

void qIEntityCpnt::Deactivate()
{
    if (m_bActive && !m_bActivating)
        _Deactivate();
    else if (m_bActive)
        ++m_uPendingDeactivations;
    else if (m_uPendingDeactivations < m_uPendingActivations)
        ++m_uPendingDeactivations;
}

void qIEntityCpnt::_Activate()
{
    m_bActivating = m_bActive = true;
    OnActivate();
    if (m_pLinkOnActivation)
        m_pLinkOnActivation->Activate();
    if (m_pChildLink)
        m_pChildLink->Activate();
    m_bActivating = false;
    if (m_pSettings && m_pSettings->m_bAutoDeactivate)
        ++m_uPendingDeactivations;
    if (m_uPendingDeactivations != 0)
    {
        if (m_uPendingActivations != 0)
            --m_uPendingDeactivations;
        else
            m_uPendingDeactivations = 0;
        _Deactivate();
    }
}

void qIEntityCpnt::_Deactivate()
{
    const bool all = m_pEntity && m_pEntity->IsDeactivatingAll();
    m_bDeactivating = true;
    m_bActive = false;
    OnDeactivate();
    if (!all)
    {
        if (m_pChildLink)
            m_pChildLink->Deactivate();
        if (m_pLinkOnDeactivation)
            m_pLinkOnDeactivation->Activate();
    }
    m_bDeactivating = false;
    if (m_uPendingActivations != 0)
    {
        if (m_uPendingDeactivations != 0)
            --m_uPendingActivations;
        else
            m_uPendingActivations = 0;
        _Activate();
    }
}
