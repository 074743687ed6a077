#include "game_framework/Network.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class CTestSession : public qINetworkP2PSessionSceneContext
{
public:
    bool IsStarted() const override { return m_bStarted; }
    void CreateSession(u16) override { m_bStarted = true; }
    void JoinSession(const qCTString<qChar>&, u16, u16, u32) override {}
    void Disconnect() override { m_bStarted = false; }
    bool m_bStarted = false;
};

class CTestObject : public qINetworkObject
{
public:
    using qINetworkObject::qINetworkObject;
    bool IsDrivenHere() const override { return true; }
    u64 GetGuid() const override { return 42; }
};

class CTestReplication : public qINetworkReplicationManagerSceneContext
{
public:
    qINetworkObject* CreateNetworkObject(void* owner) override { return new CTestObject(owner, this); }
    void DestroyNetworkObject(qINetworkObject* object) override { delete object; }
};

TEST(Network, LabelsGuidsAndAddresses)
{
    EXPECT_STREQ(FormatPeerGuid(kInvalidPeerGuid).CStr(), "INVALID_PEER_GUID");
    EXPECT_STREQ(FormatPeerGuid(42).CStr(), "42");
    const std::pair<u32, const char*> peers[] = {{0, "Pending"}, {4, "SilentlyDisconnecting"}, {6, "NotConnected"}, {7, ""}};
    for (const auto& c : peers)
        EXPECT_STREQ(GetPeerStateName(c.first), c.second);
    EXPECT_STREQ(GetSessionStateName(2), "Disconnected");
    EXPECT_STREQ(GetSessionStateName(3), "");
    EXPECT_STREQ(GetNetworkSessionButtonName(1), "Join");
    const qSNetworkAddress a{"localhost"_qs, 7777}, b{"localhost"_qs, 7778};
    EXPECT_STREQ(a.Format().CStr(), "localhost:7777");
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == (qSNetworkAddress{"localhost"_qs, 7777}));
}

TEST(Network, ContextsRegisterOnlyWithAModule)
{
    EnsureMetaStarted();
    ASSERT_FALSE(qCNetworkModule::HasInstance()); // no transport ships
    auto* session = new CTestSession;
    session->Attach(nullptr);
    qCTVector<qCTString<qChar>> lines;
    CollectNetworkDebugLines(0, lines);
    EXPECT_EQ(lines.GetCount(), 0u);
    session->Detach(nullptr);
    EXPECT_EQ(session->GetSessionState(), qINetworkP2PSessionSceneContext::Session_Disconnected);
    {
        qCNetworkModule module;
        session->Attach(nullptr);
        auto* replication = new CTestReplication;
        replication->Attach(nullptr);
        EXPECT_EQ(module.m_vpSessions.GetCount(), 1u);
        EXPECT_EQ(module.m_vpReplicationManagers.GetCount(), 1u);
        qINetworkObject* object = replication->CreateNetworkObject(nullptr);
        EXPECT_EQ(replication->GetObjectCount(), 1u);
        replication->DestroyNetworkObject(object);
        EXPECT_EQ(replication->GetObjectCount(), 0u);

        session->CreateSession(7777);
        CollectNetworkDebugLines(0, lines);
        ASSERT_EQ(lines.GetCount(), 3u);
        EXPECT_STREQ(lines[2].CStr(), "P2P SESSION: Disconnected");
        // A context deleted while registered leaves the module's list.
        delete replication;
        EXPECT_EQ(module.m_vpReplicationManagers.GetCount(), 0u);
        session->Detach(nullptr);
        EXPECT_EQ(module.m_vpSessions.GetCount(), 0u);
    }
    delete session;
}

void CountEvents(void* object, u32 event)
{
    *static_cast<std::string*>(object) += std::to_string(event);
}

TEST(Network, SessionListeners)
{
    CTestSession session;
    std::string events;
    session.AddListener(&events, &CountEvents);
    session.NotifyListeners(1);
    session.RemoveListener(&events, &CountEvents);
    session.NotifyListeners(2);
    EXPECT_EQ(events, "1");
}
} // namespace
