// A thing's registration in a spatial partition, two words: the partition that owns the agent
// (owner) and the agent (handle). Both are null while the thing is not registered.
#pragma once

#include "platform/Types.h"
#include "maths/PartitioningInterfaces.h"
#include "partitioning/Partitioning.h"

struct qSPartitionHandle
{
    qIPartitioning* m_pOwner = nullptr;
    qIPartitioningAgent* m_pHandle = nullptr;

    // Asks the owner for a new agent (not added) and keeps both; a null owner registers nothing.
    void Register(qIPartitioning* owner)
    {
        m_pOwner = owner;
        m_pHandle = owner ? owner->CreateAgent() : nullptr;
    }
    // The same, and the new agent points back at user.
    void Register(qIPartitioning* owner, void* user)
    {
        Register(owner);
        if (m_pHandle)
            m_pHandle->m_pUser = user;
    }
    // Gives the agent back to its owner (which removes an added one first) and clears both words.
    void Unregister()
    {
        if (m_pOwner && m_pHandle)
            m_pOwner->DestroyAgent(m_pHandle);
        m_pOwner = nullptr;
        m_pHandle = nullptr;
    }
    // Forwards new ground bounds (x0, z0, x1, z1) to the agent and clears the caller's pending
    // flag. The agent's setter moves an added agent at once, so nothing is left to mark updated.
    void UpdateRect(const qCVec4& rect, bool& pending)
    {
        if (m_pHandle)
            m_pHandle->SetRect(rect);
        pending = false;
    }
};
