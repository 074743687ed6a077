// The framework of peer-to-peer sessions with replicated objects. No transport ships: the module,
// the session, the replication manager and the network objects are interfaces a transport would
// implement. Without a module, contexts register nowhere and the debug readout shows nothing.
#pragma once

#include "game_framework/SceneContext.h"
#include "kernel/color/Color.h"
#include "kernel/containers/Singleton.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

#include <vector>

class qINetworkP2PSessionSceneContext;
class qINetworkReplicationManagerSceneContext;
class qINetworkObject;
class qIGameScene;

// A stream of replicated state: written on the side that drives an object, read on the others.
class qINetworkStateStream
{
public:
    virtual ~qINetworkStateStream() = default;
    virtual bool IsWriting() const = 0;
    virtual bool SerializeBool(bool& value) = 0;
    virtual bool SerializeUInt(u32& value) = 0;
};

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

template <>
struct qSIsRelocatable<qSNetworkAddress> : std::true_type
{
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

    struct SPeer
    {
        u64 m_uGuid = kInvalidPeerGuid;
        qSNetworkAddress m_oAddress;
    };
    struct STraffic
    {
        u64 m_uAverageUp = 0;   // kB/s
        u64 m_uAverageDown = 0; // kB/s
        u64 m_uTotalUp = 0;     // bytes
        u64 m_uTotalDown = 0;   // bytes
    };

    // The transport's operations.
    virtual bool IsStarted() const = 0;
    virtual qSNetworkAddress GetLocalAddress() const = 0;
    virtual u64 GetLocalGuid() const = 0;
    virtual void GetPeers(qCTVector<SPeer>& out) const = 0;
    virtual u32 GetPeerState(u64 guid) const = 0;
    virtual u16 GetPeerPing(u64 guid) const = 0;
    virtual STraffic GetPeerTraffic(u64 guid) const = 0;
    virtual void CreateSession(u16 port) = 0;
    virtual void JoinSession(const qCTString<qChar>& host, u16 port, u16 secondPort, u32 attempts) = 0;
    virtual void Disconnect() = 0;
    virtual u64 GetHostGuid() const = 0;
    virtual void GetMembers(qCTVector<u64>& out) const = 0;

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

template <>
struct qSIsRelocatable<qINetworkP2PSessionSceneContext::SPeer> : std::true_type
{
};

class qINetworkReplicationManagerSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qINetworkReplicationManagerSceneContext, 0x15614510u)

public:
    ~qINetworkReplicationManagerSceneContext() override;
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    using qFnHandler = void (*)(void* object, void* argument);
    struct SHandler
    {
        void* m_pObject = nullptr;
        qFnHandler m_pFunction = nullptr;
    };

    virtual qINetworkObject* CreateNetworkObject(void* owner) = 0;
    virtual void DestroyNetworkObject(qINetworkObject* object) = 0;
    void Register(qINetworkObject* object) { m_vpObjects.Append(object); }
    void Unregister(qINetworkObject* object) { m_vpObjects.Remove(object); }
    u32 GetObjectCount() const { return m_vpObjects.GetCount(); }
    const qCTVector<qINetworkObject*>& GetObjects() const { return m_vpObjects; }

    // Two handler tables indexed by a handler id, grown on demand (new entries empty).
    void SetHandlers(u32 id, SHandler first, SHandler second);
    void ClearHandlers(u32 id);
    // Calls handler (0 first, 1 second) of id with argument; false when it has none.
    bool CallHandler(u32 table, u32 id, void* argument) const;

private:
    qCTVector<qINetworkObject*> m_vpObjects;
    qCTVector<SHandler> m_avHandlers[2];
};

// A replicated thing: registers with the replication manager of its scene. Whoever it is bound to
// hears through two callbacks: the object goes away, and replicated state arrives.
class qINetworkObject
{
public:
    using qFnGone = void (*)(void* target, qINetworkObject* object);
    using qFnReplicate = void (*)(void* target, u32 value, qINetworkStateStream* stream);

    qINetworkObject(void* owner, qINetworkReplicationManagerSceneContext* manager);
    // Registers with the scene's replication manager, if it has one.
    qINetworkObject(void* owner, qIGameScene* scene);
    qINetworkObject(const qINetworkObject&) = delete;
    qINetworkObject& operator=(const qINetworkObject&) = delete;
    virtual ~qINetworkObject();
    // Whether this side drives the object.
    virtual bool IsDrivenHere() const = 0;
    virtual u64 GetGuid() const = 0;
    // Which peer drives the object, as the debug readout shows it.
    virtual qCTString<qChar> GetMaster() const = 0;

    void* GetOwner() const { return m_pOwner; }
    qINetworkReplicationManagerSceneContext* GetManager() const { return m_pManager; }

    void SetCallbacks(void* target, qFnGone gone, qFnReplicate replicate);
    void ClearCallbacks() { SetCallbacks(nullptr, nullptr, nullptr); }
    void* GetCallbackTarget() const { return m_pTarget; }
    // Called by the transport.
    void NotifyGone();
    void NotifyReplicate(u32 value, qINetworkStateStream* stream);

private:
    void* m_pOwner;
    qINetworkReplicationManagerSceneContext* m_pManager;
    void* m_pTarget = nullptr;
    qFnGone m_pfnGone = nullptr;
    qFnReplicate m_pfnReplicate = nullptr;
};

// The network debug window's lines (one builder per line kind; each returns a fresh string).
qCTString<qChar> MakeNetworkLocalHeaderLine();
qCTString<qChar> MakeNetworkConnectionsHeaderLine();
qCTString<qChar> MakeNetworkConnectionLine(const qCTString<qChar>& guid, const qCTString<qChar>& address,
                                           const qCTString<qChar>& state, u16 ping);
qCTString<qChar> MakeNetworkTrafficLine(u64 averageUp, u64 averageDown, u64 totalUp, u64 totalDown);
qCTString<qChar> MakeNetworkIdentityLine(u64 id, const qCTString<qChar>& master);

struct EngineInternalSettings;
// The session host address and ports of the engine's remote-connection settings. False, reported
// naming "EngineSettingsInternal.ini" and the key, for a port outside 0 to 65535.
bool GetNetworkSessionSettings(const EngineInternalSettings& settings, qCTString<qChar>& host, u16& hostPort,
                               u16& peerPort);

// The module when a transport made one, else null: the network is available.
qCNetworkModule* GetNetworkModule();

struct qSNetworkDebugLine
{
    qCTString<qChar> m_sText;
    i32 m_iX = 0;
    i32 m_iY = 0;
    qCColor m_oColor;
};

template <>
struct qSIsRelocatable<qSNetworkDebugLine> : std::true_type
{
};

// What the network debug window shows: a title, two key actions stepping the display mode between
// sessions (0) and replicated objects (1), and the lines of that mode.
class qCNetworkDebugDisplay
{
public:
    static constexpr u32 kModeSessions = 0;
    static constexpr u32 kModeObjects = 1;
    static constexpr u32 kNextModeKey = 147;
    static constexpr u32 kPreviousModeKey = 146;
    static constexpr i32 kLineStep = 20;
    static constexpr i32 kFirstLineY = 100;
    static constexpr i32 kIndent = 20;
    static constexpr f32 kTitleScale = 2.0f;
    static constexpr qCColor kTitleColor{1.0f, 1.0f, 0.6f, 1.0f};
    static constexpr qCColor kTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr qCColor kHighlightColor{1.0f, 1.0f, 0.0f, 1.0f};
    static constexpr qCColor kDrivenHereColor{0.6f, 1.0f, 0.6f, 1.0f};
    static const char* const kWindowTitle;      // "Network Debug"
    static const char* const kTitleText;        // "NETWORK DEBUG"
    static const char* const kNextModeName;     // "Next Display Mode"
    static const char* const kPreviousModeName; // "Previous Display Mode"

    u32 GetMode() const { return m_uMode; }
    // The key actions' effect: one step, kept within the two modes.
    void NextMode() { m_uMode = m_uMode >= kModeObjects ? kModeObjects : m_uMode + 1; }
    void PreviousMode() { m_uMode = m_uMode == 0 ? 0 : m_uMode - 1; }
    void SetMode(u32 mode) { m_uMode = mode > kModeObjects ? kModeObjects : mode; }

    // The lines of the current mode placed from the window origin; none without a module.
    void CollectLines(i32 originX, i32 originY, qCTVector<qSNetworkDebugLine>& out) const;

private:
    u32 m_uMode = kModeSessions;
};
