// The framework of peer-to-peer sessions with replicated objects. No transport ships: the module,
// the session, the replication manager and the network objects are interfaces a transport would
// implement. Without a module, contexts register nowhere and the debug readout shows nothing.
#pragma once

#include "game_framework/SceneContext.h"
#include "kernel/containers/Singleton.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

#include <vector>

class qINetworkP2PSessionSceneContext;
class qINetworkReplicationManagerSceneContext;
class qINetworkObject;

constexpr u64 kInvalidPeerGuid = ~0ull;

// "INVALID_PEER_GUID" for the invalid GUID, else the number in decimal.
qCTString<qChar> FormatPeerGuid(u64 guid);

// Session states: "Pending", "Connected", "Disconnected"; "" beyond.
const char* GetSessionStateName(u32 state);
// Peer connection states: "Pending" ... "NotConnected"; "" beyond.
const char* GetPeerStateName(u32 state);
// Session UI buttons: "Create", "Join", "Disconnect"; "" beyond.
const char* GetNetworkSessionButtonName(u32 button);

struct qSNetworkAddress
{
    qCTString<qChar> m_sHost;
    u16 m_uPort = 0;

    friend bool operator==(const qSNetworkAddress& a, const qSNetworkAddress& b)
    {
        return a.m_uPort == b.m_uPort && a.m_sHost == b.m_sHost;
    }
    // host + ":" + port.
    qCTString<qChar> Format() const;
};

// The transport's module: knows the contexts of the scenes.
class qCNetworkModule : public qCTSingleton<qCNetworkModule>
{
public:
    virtual ~qCNetworkModule() = default;
    virtual void Update() {}
    virtual void Shutdown() {}

    qCTVector<qINetworkP2PSessionSceneContext*> m_vpSessions;
    qCTVector<qINetworkReplicationManagerSceneContext*> m_vpReplicationManagers;
};

class qINetworkP2PSessionSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qINetworkP2PSessionSceneContext, 0x1561364Bu)

public:
    enum ESessionState : u32
    {
        Session_Pending = 0,
        Session_Connected = 1,
        Session_Disconnected = 2,
    };
    using qFnSessionListener = void (*)(void* object, u32 event);

    ~qINetworkP2PSessionSceneContext() override;
    // Registers with the module (none: nowhere).
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    virtual bool IsStarted() const = 0;
    virtual void CreateSession(u16 port) = 0;
    virtual void JoinSession(const qCTString<qChar>& host, u16 port, u16 secondPort, u32 attempts) = 0;
    virtual void Disconnect() = 0;

    void AddListener(void* object, qFnSessionListener function);
    void RemoveListener(void* object, qFnSessionListener function);
    // Tells every listener about event.
    void NotifyListeners(u32 event);
    u32 GetSessionState() const { return m_uSessionState; }

protected:
    struct SListener
    {
        void* m_pObject;
        qFnSessionListener m_pFunction;
    };
    std::vector<SListener> m_vListeners;
    u32 m_uSessionState = Session_Disconnected;
};

class qINetworkReplicationManagerSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qINetworkReplicationManagerSceneContext, 0x15614510u)

public:
    ~qINetworkReplicationManagerSceneContext() override;
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    virtual qINetworkObject* CreateNetworkObject(void* owner) = 0;
    virtual void DestroyNetworkObject(qINetworkObject* object) = 0;
    void Register(qINetworkObject* object) { m_vpObjects.Append(object); }
    void Unregister(qINetworkObject* object) { m_vpObjects.Remove(object); }
    u32 GetObjectCount() const { return m_vpObjects.GetCount(); }

private:
    qCTVector<qINetworkObject*> m_vpObjects;
};

// A replicated thing: registers with the replication manager of its scene.
class qINetworkObject
{
public:
    qINetworkObject(void* owner, qINetworkReplicationManagerSceneContext* manager);
    qINetworkObject(const qINetworkObject&) = delete;
    qINetworkObject& operator=(const qINetworkObject&) = delete;
    virtual ~qINetworkObject();
    // Whether this side drives the object.
    virtual bool IsDrivenHere() const = 0;
    virtual u64 GetGuid() const = 0;

    void* GetOwner() const { return m_pOwner; }
    qINetworkReplicationManagerSceneContext* GetManager() const { return m_pManager; }

private:
    void* m_pOwner;
    qINetworkReplicationManagerSceneContext* m_pManager;
};

// The debug readout's lines; none without a module.
void CollectNetworkDebugLines(u32 displayMode, qCTVector<qCTString<qChar>>& out);
