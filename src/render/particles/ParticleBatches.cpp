/*
 * Merges particle clouds of equal draw state into shared tanks. Entries in use hang on one list
 * and spare nodes on another; FindOrCreate moves nodes to the first and ReleaseEmpty moves them
 * back. The other methods use the tank of a listed entry without a null check, so it must stay set
 * while the entry is listed.
 */
#include "render/particles/ParticleBatches.h"

bool qSParticleBatchKey::Matches(const qSParticleBatchKey& o) const
{
    return m_pMaterial == o.m_pMaterial && m_afParams[0] == o.m_afParams[0] && m_afParams[1] == o.m_afParams[1] &&
           m_afParams[2] == o.m_afParams[2] && m_iOrientType == o.m_iOrientType && m_uUnlit == o.m_uUnlit &&
           m_uNodeFlag == o.m_uNodeFlag;
}

qCParticleBatchMap::~qCParticleBatchMap()
{
    for (Entry* list : {m_pFirst, m_pFree})
        while (list)
        {
            Entry* next = list->m_pNext;
            delete list;
            list = next;
        }
}

qCParticleBatchMap::Entry* qCParticleBatchMap::FindOrCreate(const qSParticleBatchKey& key,
                                                            const qCParticleTank& source)
{
    for (Entry* entry = m_pFirst; entry; entry = entry->m_pNext)
    {
        // The sum is 64-bit so it cannot wrap. With 16000 particles present, 382 more fit (16382),
        // but 383 reach 16383 and are refused.
        if (!entry->m_oKey.Matches(key) || u64(entry->m_pTank->GetCount()) + source.GetCount() >= kMaxBatchParticles)
            continue;
        entry->m_oKey.m_fMaxDistance = key.m_fMaxDistance;
        return entry;
    }
    // The tank is made before a node is taken, so a failure leaves both lists unchanged.
    qCParticleTankPtr tank = CreateDynamicParticleTank();
    if (!tank)
        return nullptr;
    tank->m_vParticles.Reserve(kReservedParticles);
    Entry* entry = m_pFree;
    if (entry)
        m_pFree = entry->m_pNext;
    else
        entry = new Entry;
    entry->m_oKey = key;
    entry->m_pTank = tank;
    entry->m_pNext = m_pFirst;
    m_pFirst = entry;
    return entry;
}

void qCParticleBatchMap::EmptyAll()
{
    for (Entry* entry = m_pFirst; entry; entry = entry->m_pNext)
        entry->m_pTank->Clear(true);
}

void qCParticleBatchMap::ReleaseEmpty()
{
    // Holding the address of the incoming pointer lets the head and later entries be unlinked
    // alike.
    Entry** link = &m_pFirst;
    while (Entry* entry = *link)
    {
        if (entry->m_pTank->GetCount() != 0)
        {
            link = &entry->m_pNext;
            continue;
        }
        *link = entry->m_pNext;
        entry->m_pTank = nullptr;
        entry->m_pNext = m_pFree;
        m_pFree = entry;
    }
}

void qCParticleBatchMap::DrawAll(Drawer drawer, void* context) const
{
    for (Entry* entry = m_pFirst; entry; entry = entry->m_pNext)
        if (entry->m_pTank->GetCount() != 0)
            drawer(context, *entry->m_pTank, entry->m_oKey);
}

u32 qCParticleBatchMap::GetCount() const
{
    u32 count = 0;
    for (Entry* entry = m_pFirst; entry; entry = entry->m_pNext)
        ++count;
    return count;
}
