/*
 * Ties network sessions and replication managers to the scene and the network module, and turns
 * their state into text for a debug window. A context joins the module's list when it is attached
 * to a scene and leaves it on detach or destruction. Network objects register with a replication
 * manager when they are built and unregister when destroyed. Listeners, handlers and callbacks are
 * plain function pointers, each paired with an object pointer that is passed back on the call.
 * CollectLines reads the module's lists and lays the formatted lines out from top to bottom.
 */
#include "game_framework/Network.h"

#include "app/EngineSettings.h"
#include "game_framework/GameScene.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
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

// The member pointer picks which module list to edit. Without a module nothing happens. A context
// detached before its destruction comes through here twice, the second time with no entry left to
// remove.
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
    // State 1 gives "Connected"; 3 and above give an empty string rather than null, so the result
    // can be formatted unchecked. The bound below must grow with this table.
    static const char* const kNames[] = {"Pending", "Connected", "Disconnected"};
    return state < 3 ? kNames[state] : "";
}

const char* GetPeerStateName(u32 state)
{
    // Seven names, so 6 is the last state with a name and 7 already gives an empty string.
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
    // Host "localhost" with port 7777 gives "localhost:7777".
    out.AppendFormat(":%hu", m_uPort);
    return out;
}

// ---------------------------------------------------------------------------------------------

qINetworkP2PSessionSceneContext::~qINetworkP2PSessionSceneContext()
{
    // Covers a context destroyed without a Detach, which would otherwise leave a dangling pointer
    // in the module's list.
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
    // NotifyListeners calls the functions without a null check, so a null one is refused here. A
    // pair added twice is called twice, and RemoveListener takes out one entry at a time.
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
    // Runs over a copy, so listeners may add or remove entries during the call. One added
    // meanwhile first hears the next event.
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

void qINetworkReplicationManagerSceneContext::SetHandlers(u32 id, SHandler first, SHandler second)
{
    // Both tables grow until id is a valid index: id 5 on empty tables appends six entries, 0 to
    // 5, and those not set yet stay empty. Setting an id again replaces its pair.
    for (qCTVector<SHandler>& table : m_avHandlers)
        while (table.GetCount() <= id)
            table.Append(SHandler());
    m_avHandlers[0][id] = first;
    m_avHandlers[1][id] = second;
}

void qINetworkReplicationManagerSceneContext::ClearHandlers(u32 id)
{
    // The slot is emptied, not removed, since the other handlers are found by their index.
    for (qCTVector<SHandler>& table : m_avHandlers)
        if (id < table.GetCount())
            table[id] = SHandler();
}

bool qINetworkReplicationManagerSceneContext::CallHandler(u32 table, u32 id, void* argument) const
{
    if (table >= 2 || id >= m_avHandlers[table].GetCount() || !m_avHandlers[table][id].m_pFunction)
        return false;
    // Copied before the call, since the handler may set handlers itself and a growing table could
    // move the entry.
    const SHandler handler = m_avHandlers[table][id];
    handler.m_pFunction(handler.m_pObject, argument);
    return true;
}

qINetworkObject::qINetworkObject(void* owner, qINetworkReplicationManagerSceneContext* manager)
    : m_pOwner(owner), m_pManager(manager)
{
    // Without a manager the object is registered nowhere. The destructor uses the same pointer to
    // unregister, so it must still be valid then, or null.
    if (m_pManager)
        m_pManager->Register(this);
}

qINetworkObject::qINetworkObject(void* owner, qIGameScene* scene)
    : qINetworkObject(owner, scene ? FindSceneContextOfKind<qINetworkReplicationManagerSceneContext>(scene) : nullptr)
{
}

qINetworkObject::~qINetworkObject()
{
    if (m_pManager)
        m_pManager->Unregister(this);
    m_pManager = nullptr;
}

void qINetworkObject::SetCallbacks(void* target, qFnGone gone, qFnReplicate replicate)
{
    // The target is handed back as the first argument of both callbacks. Either function may be
    // null, and its notification is then dropped.
    m_pTarget = target;
    m_pfnGone = gone;
    m_pfnReplicate = replicate;
}

void qINetworkObject::NotifyGone()
{
    if (m_pfnGone)
        m_pfnGone(m_pTarget, this);
}

void qINetworkObject::NotifyReplicate(u32 value, qINetworkStateStream* stream)
{
    if (m_pfnReplicate)
        m_pfnReplicate(m_pTarget, value, stream);
}

// ---------------------------------------------------------------------------------------------
// Debug window

qCTString<qChar> MakeNetworkLocalHeaderLine()
{
    return qCTString<qChar>("LOCAL INFO:");
}

qCTString<qChar> MakeNetworkConnectionsHeaderLine()
{
    return qCTString<qChar>("CONNECTIONS:");
}

qCTString<qChar> MakeNetworkConnectionLine(const qCTString<qChar>& guid, const qCTString<qChar>& address,
                                           const qCTString<qChar>& state, u16 ping)
{
    qCTString<qChar> out;
    FormatText(out, "GUID: {0}   Address: {1}   State: {2}   Ping: {3}", guid, address, state, ping);
    return out;
}

qCTString<qChar> MakeNetworkTrafficLine(u64 averageUp, u64 averageDown, u64 totalUp, u64 totalDown)
{
    qCTString<qChar> out;
    FormatText(out, "Average (kBps): UP {0} DOWN {1}   Total (Bytes): UP {2} DOWN {3}", averageUp, averageDown,
               totalUp, totalDown);
    return out;
}

qCTString<qChar> MakeNetworkIdentityLine(u64 id, const qCTString<qChar>& master)
{
    qCTString<qChar> out;
    FormatText(out, "ID: {0}   Master: {1}", FormatPeerGuid(id), master);
    return out;
}

// Both ports are checked before any output is written, so a false result leaves the host and ports
// as they were. Without the range check the cast to u16 would wrap: 70000 would become 70000 -
// 65536 = 4464.
bool GetNetworkSessionSettings(const EngineInternalSettings& settings, qCTString<qChar>& host, u16& hostPort,
                               u16& peerPort)
{
    const std::pair<i32, const char*> ports[] = {{settings.m_iP2pSessionHostPort, "p2pSessionHostPort"},
                                                 {settings.m_iP2pSessionPeerPort, "p2pSessionPeerPort"}};
    for (const auto& port : ports)
        if (port.first < 0 || port.first > 0xFFFF)
        {
            qLogError("EngineSettingsInternal.ini: [Network] %s=%d is not a port (0 to 65535)", port.second,
                      port.first);
            return false;
        }
    host = settings.m_sP2pSessionHostAddress;
    hostPort = u16(settings.m_iP2pSessionHostPort);
    peerPort = u16(settings.m_iP2pSessionPeerPort);
    return true;
}

qCNetworkModule* GetNetworkModule()
{
    return qCNetworkModule::GetInstance();
}

const char* const qCNetworkDebugDisplay::kWindowTitle = "Network Debug";
const char* const qCNetworkDebugDisplay::kTitleText = "NETWORK DEBUG";
const char* const qCNetworkDebugDisplay::kNextModeName = "Next Display Mode";
const char* const qCNetworkDebugDisplay::kPreviousModeName = "Previous Display Mode";

// Appends lines to out without clearing it, and adds none when there is no module. Object mode
// lists the managers' objects and stops there; any other mode shows the sessions.
void qCNetworkDebugDisplay::CollectLines(i32 originX, i32 originY, qCTVector<qSNetworkDebugLine>& out) const
{
    const qCNetworkModule* module = GetNetworkModule();
    if (!module)
        return;
    i32 y = originY + kFirstLineY;
    // Each call places one line and moves y down by kLineStep, so the third line sits at originY +
    // kFirstLineY + 2 * kLineStep. The given indent comes on top of the kIndent that every line
    // gets.
    const auto add = [&](qCTString<qChar> text, i32 indent, const qCColor& color) {
        out.Append(qSNetworkDebugLine{std::move(text), originX + kIndent + indent, y, color});
        y += kLineStep;
    };
    if (m_uMode == kModeObjects)
    {
        for (const qINetworkReplicationManagerSceneContext* manager : module->m_vpReplicationManagers)
            for (const qINetworkObject* object : manager->GetObjects())
                add(MakeNetworkIdentityLine(object->GetGuid(), object->GetMaster()), 0,
                    object->IsDrivenHere() ? kDrivenHereColor : kTextColor);
        return;
    }
    for (const qINetworkP2PSessionSceneContext* session : module->m_vpSessions)
    {
        // A session that is attached but not started adds no lines.
        if (!session->IsStarted())
            continue;
        add(MakeNetworkLocalHeaderLine(), 0, kTextColor);
        qCTString<qChar> local;
        FormatText(local, "GUID: {0}   Address: {1}", FormatPeerGuid(session->GetLocalGuid()),
                   session->GetLocalAddress().Format());
        add(std::move(local), kIndent, kTextColor);
        add(MakeNetworkConnectionsHeaderLine(), 0, kTextColor);
        qCTVector<qINetworkP2PSessionSceneContext::SPeer> peers;
        session->GetPeers(peers);
        for (const qINetworkP2PSessionSceneContext::SPeer& peer : peers)
        {
            add(MakeNetworkConnectionLine(FormatPeerGuid(peer.m_uGuid), peer.m_oAddress.Format(),
                                          qCTString<qChar>(GetPeerStateName(session->GetPeerState(peer.m_uGuid))),
                                          session->GetPeerPing(peer.m_uGuid)),
                kIndent, kTextColor);
            const qINetworkP2PSessionSceneContext::STraffic traffic = session->GetPeerTraffic(peer.m_uGuid);
            // Together with the kIndent from add, traffic sits 3 * kIndent right of originX, one
            // step further in than its connection line.
            add(MakeNetworkTrafficLine(traffic.m_uAverageUp, traffic.m_uAverageDown, traffic.m_uTotalUp,
                                       traffic.m_uTotalDown),
                2 * kIndent, kTextColor);
        }
        qCTString<qChar> state;
        FormatText(state, "P2P SESSION: {0}", qCTString<qChar>(GetSessionStateName(session->GetSessionState())));
        add(std::move(state), 0, kTextColor);
        // Compared with each member below, so that the host's line stands out by its colour.
        const u64 host = session->GetHostGuid();
        qCTVector<u64> members;
        session->GetMembers(members);
        for (const u64 member : members)
        {
            qCTString<qChar> line;
            FormatText(line, "GUID: {0}", FormatPeerGuid(member));
            add(std::move(line), kIndent, member == host ? kHighlightColor : kTextColor);
        }
    }
}
