// A scripted transport for the network framework's tests: a session whose state, peers and
// members the test sets, a replication manager that makes scripted objects, and a journal of the
// calls the framework made.
#pragma once

#include "game_framework/Network.h"

#include <functional>
#include <string>
#include <vector>

// Queries answer from the public fields or with constants. Create, join and disconnect are just
// written to the journal and change no state; a test that wants the state to move calls SetState,
// directly or from m_fnOnCall.
class CTestNetworkSession : public qINetworkP2PSessionSceneContext
{
public:
    bool IsStarted() const override { return m_bStarted; }
    qSNetworkAddress GetLocalAddress() const override { return m_oLocal; }
    u64 GetLocalGuid() const override { return m_uLocalGuid; }
    void GetPeers(qCTVector<SPeer>& out) const override
    {
        // Appends to out without clearing it, so entries the caller already has stay.
        for (const SPeer& peer : m_vPeers)
            out.Append(peer);
    }
    // The same answer for any GUID; the debug display shows state 2 as "Connected".
    u32 GetPeerState(u64) const override { return 2; }
    u16 GetPeerPing(u64) const override { return 35; }
    // In order: average up, average down, total up, total down.
    STraffic GetPeerTraffic(u64) const override { return {3, 4, 1000, 2000}; }
    void CreateSession(u16 port) override { Call("create " + std::to_string(port)); }
    void JoinSession(const qCTString<qChar>& host, u16 port, u16 secondPort, u32 attempts) override
    {
        // Arguments are separated by single spaces, for example "join localhost 7777 7778 3".
        Call("join " + std::string(host.CStr()) + " " + std::to_string(port) + " " + std::to_string(secondPort) +
             " " + std::to_string(attempts));
    }
    void Disconnect() override { Call("disconnect"); }
    u64 GetHostGuid() const override { return m_uHostGuid; }
    void GetMembers(qCTVector<u64>& out) const override
    {
        for (u64 member : m_vMembers)
            out.Append(member);
    }

    // Moves to state and tells the listeners, as a transport does.
    void SetState(u32 state)
    {
        // Stored before the listeners run, so that one which asks for the state sees the new
        // value.
        m_uSessionState = state;
        NotifyListeners(state);
    }
    u32 GetListenerCount() const { return u32(m_vListeners.size()); }

    bool m_bStarted = false;
    qSNetworkAddress m_oLocal{"10.0.0.1"_qs, 60000};
    u64 m_uLocalGuid = 7;
    // No member counts as host until a test names one.
    u64 m_uHostGuid = kInvalidPeerGuid;
    std::vector<SPeer> m_vPeers;
    std::vector<u64> m_vMembers;
    std::vector<std::string> m_vCalls;
    // Run after every create, join or disconnect.
    std::function<void()> m_fnOnCall;

private:
    void Call(const std::string& call)
    {
        // Recorded before the hook runs, so the hook finds its own call at the end of the journal.
        m_vCalls.push_back(call);
        if (m_fnOnCall)
            m_fnOnCall();
    }
};

class CTestNetworkObject : public qINetworkObject
{
public:
    CTestNetworkObject(void* owner, qINetworkReplicationManagerSceneContext* manager, bool drivenHere, u64 guid)
        : qINetworkObject(owner, manager), m_bDrivenHere(drivenHere), m_uGuid(guid)
    {
    }
    bool IsDrivenHere() const override { return m_bDrivenHere; }
    u64 GetGuid() const override { return m_uGuid; }
    qCTString<qChar> GetMaster() const override { return qCTString<qChar>(m_bDrivenHere ? "local" : "remote"); }

    bool m_bDrivenHere;
    u64 m_uGuid;
};

class CTestNetworkReplication : public qINetworkReplicationManagerSceneContext
{
public:
    qINetworkObject* CreateNetworkObject(void* owner) override
    {
        ++m_uCreated;
        // GUIDs count up from 100: the first object gets 100, the second 101. The object is the
        // caller's until it comes back through DestroyNetworkObject.
        return new CTestNetworkObject(owner, this, m_bDrivenHere, m_uNextGuid++);
    }
    void DestroyNetworkObject(qINetworkObject* object) override
    {
        ++m_uDestroyed;
        delete object;
    }

    bool m_bDrivenHere = true;
    u64 m_uNextGuid = 100;
    u32 m_uCreated = 0;
    u32 m_uDestroyed = 0;
};
