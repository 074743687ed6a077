#include "game_framework/Network.h"

#include "meta/MetaClass.h"

#include <algorithm>
#include <cinttypes>

namespace
{
void FillSessionContext(qIMetaClass* meta)
{
    meta->SetLabel("Network P2P session scene context"_qs);
}
void FillReplicationContext(qIMetaClass* meta)
{
    meta->SetLabel("Replication manager scene context"_qs);
}

template <class T>
void RemoveFromModule(qCTVector<T*> qCNetworkModule::*list, T* context)
{
    if (qCNetworkModule* module = qCNetworkModule::GetInstance())
        (module->*list).Remove(context);
}
} // namespace

Q_META_CLASS_REGISTER(qINetworkP2PSessionSceneContext, qIGameSceneContext, MetaClassOption_Abstract, &FillSessionContext)
Q_META_CLASS_REGISTER(qINetworkReplicationManagerSceneContext, qIGameSceneContext, MetaClassOption_Abstract,
                      &FillReplicationContext)

qCTString<qChar> FormatPeerGuid(u64 guid)
{
    if (guid == kInvalidPeerGuid)
        return qCTString<qChar>("INVALID_PEER_GUID");
    return qCTString<qChar>::FromFormat("%" PRIu64, guid);
}

const char* GetSessionStateName(u32 state)
{
    static const char* const kNames[] = {"Pending", "Connected", "Disconnected"};
    return state < 3 ? kNames[state] : "";
}

const char* GetPeerStateName(u32 state)
{
    static const char* const kNames[] = {"Pending",   "Connecting", "Connected",   "Disconnecting",
                                         "SilentlyDisconnecting", "Disconnected", "NotConnected"};
    return state < 7 ? kNames[state] : "";
}

const char* GetNetworkSessionButtonName(u32 button)
{
    static const char* const kNames[] = {"Create", "Join", "Disconnect"};
    return button < 3 ? kNames[button] : "";
}

qCTString<qChar> qSNetworkAddress::Format() const
{
    qCTString<qChar> out = m_sHost;
    out.AppendFormat(":%hu", m_uPort);
    return out;
}

// ---------------------------------------------------------------------------------------------

qINetworkP2PSessionSceneContext::~qINetworkP2PSessionSceneContext()
{
    RemoveFromModule(&qCNetworkModule::m_vpSessions, this);
}

void qINetworkP2PSessionSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    if (qCNetworkModule* module = qCNetworkModule::GetInstance())
        module->m_vpSessions.Append(this);
}

void qINetworkP2PSessionSceneContext::Detach(qIGameScene* scene)
{
    RemoveFromModule(&qCNetworkModule::m_vpSessions, this);
    qIGameSceneContext::Detach(scene);
}

void qINetworkP2PSessionSceneContext::AddListener(void* object, qFnSessionListener function)
{
    if (function)
        m_vListeners.push_back({object, function});
}

void qINetworkP2PSessionSceneContext::RemoveListener(void* object, qFnSessionListener function)
{
    const auto found = std::find_if(m_vListeners.begin(), m_vListeners.end(), [&](const SListener& listener) {
        return listener.m_pObject == object && listener.m_pFunction == function;
    });
    if (found != m_vListeners.end())
        m_vListeners.erase(found);
}

void qINetworkP2PSessionSceneContext::NotifyListeners(u32 event)
{
    const std::vector<SListener> listeners = m_vListeners;
    for (const SListener& listener : listeners)
        listener.m_pFunction(listener.m_pObject, event);
}

qINetworkReplicationManagerSceneContext::~qINetworkReplicationManagerSceneContext()
{
    RemoveFromModule(&qCNetworkModule::m_vpReplicationManagers, this);
}

void qINetworkReplicationManagerSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    if (qCNetworkModule* module = qCNetworkModule::GetInstance())
        module->m_vpReplicationManagers.Append(this);
}

void qINetworkReplicationManagerSceneContext::Detach(qIGameScene* scene)
{
    RemoveFromModule(&qCNetworkModule::m_vpReplicationManagers, this);
    qIGameSceneContext::Detach(scene);
}

qINetworkObject::qINetworkObject(void* owner, qINetworkReplicationManagerSceneContext* manager)
    : m_pOwner(owner), m_pManager(manager)
{
    if (m_pManager)
        m_pManager->Register(this);
}

qINetworkObject::~qINetworkObject()
{
    if (m_pManager)
        m_pManager->Unregister(this);
    m_pManager = nullptr;
}

void CollectNetworkDebugLines(u32 displayMode, qCTVector<qCTString<qChar>>& out)
{
    qCNetworkModule* module = qCNetworkModule::GetInstance();
    if (!module)
        return;
    if (displayMode == 0)
    {
        for (qINetworkP2PSessionSceneContext* session : module->m_vpSessions)
        {
            if (!session->IsStarted())
                continue;
            out.Append(qCTString<qChar>("LOCAL INFO:"));
            out.Append(qCTString<qChar>("CONNECTIONS:"));
            out.Append(qCTString<qChar>::FromFormat("P2P SESSION: %s", GetSessionStateName(session->GetSessionState())));
        }
    }
}
