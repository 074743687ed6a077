/*
 * Checks the network layer's label functions, the registration of scene contexts with a module,
 * the debug display's text lines, the replication handler tables and the range check on session
 * ports. No real transport takes part: the scripted session, object and replication manager answer
 * with fixed or test-set values, and the tests look at what the framework makes of them. Tests
 * that need a module create it as a local, attach their contexts while it lives, and detach or
 * delete them before it goes.
 */
#include "game_framework/Network.h"

#include "game_framework/NetworkTestSupport.h"

#include "app/EngineSettings.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using CTestSession = CTestNetworkSession;
using CTestReplication = CTestNetworkReplication;

TEST(Network, LabelsGuidsAndAddresses)
{
    EXPECT_STREQ(FormatPeerGuid(kInvalidPeerGuid).CStr(), "INVALID_PEER_GUID");
    EXPECT_STREQ(FormatPeerGuid(42).CStr(), "42");
    // State 7 is one past NotConnected: a value without a name gives an empty string, not null.
    const std::pair<u32, const char*> peers[] = {{0, "Pending"}, {4, "SilentlyDisconnecting"}, {6, "NotConnected"}, {7, ""}};
    for (const auto& c : peers)
        EXPECT_STREQ(GetPeerStateName(c.first), c.second);
    EXPECT_STREQ(GetSessionStateName(2), "Disconnected");
    EXPECT_STREQ(GetSessionStateName(3), "");
    EXPECT_STREQ(GetNetworkSessionButtonName(1), "Join");
    // The two addresses differ in the port alone, so the comparison below has to look beyond the
    // host.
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
    // Marked as started so that an empty line list can come from the missing module and not from
    // an idle session.
    session->m_bStarted = true;
    qCTVector<qSNetworkDebugLine> lines;
    for (u32 mode : {0u, 1u})
    {
        qCNetworkDebugDisplay display;
        display.SetMode(mode);
        display.CollectLines(0, 0, lines);
    }
    EXPECT_EQ(lines.GetCount(), 0u);
    session->m_bStarted = false;
    session->Detach(nullptr);
    EXPECT_EQ(session->GetSessionState(), qINetworkP2PSessionSceneContext::Session_Disconnected);
    {
        // Attach finds this module as long as it lives. The session was made outside this scope,
        // so it has to be detached before the closing brace ends the module.
        qCNetworkModule module;
        session->Attach(nullptr);
        auto* replication = new CTestReplication;
        replication->Attach(nullptr);
        EXPECT_EQ(module.m_vpSessions.GetCount(), 1u);
        EXPECT_EQ(module.m_vpReplicationManagers.GetCount(), 1u);
        // The scripted manager just allocates and deletes, so the count must follow from the
        // object's base class joining the manager it is given and leaving it on destruction.
        qINetworkObject* object = replication->CreateNetworkObject(nullptr);
        EXPECT_EQ(replication->GetObjectCount(), 1u);
        replication->DestroyNetworkObject(object);
        EXPECT_EQ(replication->GetObjectCount(), 0u);

        session->m_bStarted = true;
        qCTVector<qSNetworkDebugLine> debugLines;
        qCNetworkDebugDisplay().CollectLines(0, 0, debugLines);
        // Without peers or members there remain three headings and the local GUID line, which puts
        // the session heading at index 3.
        ASSERT_EQ(debugLines.GetCount(), 4u);
        EXPECT_STREQ(debugLines[3].m_sText.CStr(), "P2P SESSION: Disconnected");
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
    // A listener still connected here would turn the string into "12".
    session.NotifyListeners(2);
    EXPECT_EQ(events, "1");
}
} // namespace

namespace
{
std::string Describe(const qSNetworkDebugLine& line)
{
    return std::to_string(line.m_iX) + "," + std::to_string(line.m_iY) + " " + line.m_sText.CStr();
}
} // namespace

TEST(Network, DebugDisplayListsSessionsAndObjects)
{
    EnsureMetaStarted();
    qCNetworkModule module;
    CTestSession idle; // not started: not shown
    idle.Attach(nullptr);
    CTestSession session;
    session.Attach(nullptr);
    session.m_bStarted = true;
    session.m_vPeers.push_back({42, {"10.0.0.2"_qs, 60001}});
    session.m_vMembers = {7, 42};
    session.m_uHostGuid = 42;
    qCNetworkDebugDisplay display;
    qCTVector<qSNetworkDebugLine> lines;
    // The origin 10,5 puts the first line at 30,105. Lines are 20 apart, so the eighth stands at
    // 105 + 7 * 20 = 245, and each indent adds 20 to x.
    display.CollectLines(10, 5, lines);
    const std::vector<std::string> expected = {
        "30,105 LOCAL INFO:",
        "50,125 GUID: 7   Address: 10.0.0.1:60000",
        "30,145 CONNECTIONS:",
        "50,165 GUID: 42   Address: 10.0.0.2:60001   State: Connected   Ping: 35",
        "70,185 Average (kBps): UP 3 DOWN 4   Total (Bytes): UP 1000 DOWN 2000",
        "30,205 P2P SESSION: Disconnected",
        "50,225 GUID: 7",
        "50,245 GUID: 42",
    };
    ASSERT_EQ(lines.GetCount(), expected.size());
    for (u32 i = 0; i < lines.GetCount(); ++i)
        EXPECT_EQ(Describe(lines[i]), expected[i]);
    // The host member stands out.
    EXPECT_EQ(lines[7].m_oColor.m_fB, qCNetworkDebugDisplay::kHighlightColor.m_fB);
    EXPECT_NE(lines[6].m_oColor.m_fB, qCNetworkDebugDisplay::kHighlightColor.m_fB);

    // The key actions step the mode and stay within the two modes.
    display.PreviousMode();
    EXPECT_EQ(display.GetMode(), 0u);
    // From mode 0 two steps forward would give 2 if the mode were not held at 1.
    display.NextMode();
    display.NextMode();
    EXPECT_EQ(display.GetMode(), 1u);

    CTestReplication replication;
    replication.Attach(nullptr);
    CTestNetworkObject local(nullptr, &replication, true, 5);
    CTestNetworkObject remote(nullptr, &replication, false, kInvalidPeerGuid);
    lines.Clear();
    display.CollectLines(0, 0, lines);
    ASSERT_EQ(lines.GetCount(), 2u);
    EXPECT_EQ(Describe(lines[0]), "20,100 ID: 5   Master: local");
    EXPECT_EQ(Describe(lines[1]), "20,120 ID: INVALID_PEER_GUID   Master: remote");
    EXPECT_NE(lines[0].m_oColor.m_fR, lines[1].m_oColor.m_fR);
    // Locals are destroyed in reverse order: both objects go before the manager they belong to,
    // and the module goes last.
    replication.Detach(nullptr);
    session.Detach(nullptr);
    idle.Detach(nullptr);
}

TEST(Network, ReplicationHandlerTablesGrowOnDemand)
{
    CTestReplication replication;
    std::string calls;
    // Captures nothing: the string to append to arrives as object and the text as argument.
    const auto record = [](void* object, void* argument) {
        *static_cast<std::string*>(object) += static_cast<const char*>(argument);
    };
    EXPECT_FALSE(replication.CallHandler(0, 3, nullptr)); // no table yet
    // The first argument of CallHandler picks between these two handlers, 0 for the first and 1
    // for the second. Setting index 3 also brings entries 0 to 2 into being, empty.
    replication.SetHandlers(3, {&calls, record}, {});
    EXPECT_TRUE(replication.CallHandler(0, 3, const_cast<char*>("a")));
    EXPECT_FALSE(replication.CallHandler(1, 3, nullptr)); // second left empty
    EXPECT_FALSE(replication.CallHandler(0, 2, nullptr)); // grown entries are empty
    EXPECT_FALSE(replication.CallHandler(2, 3, nullptr)); // no third table
    replication.ClearHandlers(3);
    // Index 40 was never set, so clearing past the end of the tables has to be harmless.
    replication.ClearHandlers(40);
    EXPECT_FALSE(replication.CallHandler(0, 3, nullptr));
    EXPECT_EQ(calls, "a");
}

TEST(Network, DebugLineBuildersFormatNumbers)
{
    EXPECT_STREQ(MakeNetworkConnectionLine("1"_qs, "h:2"_qs, "Pending"_qs, 65535).CStr(),
                 "GUID: 1   Address: h:2   State: Pending   Ping: 65535");
    // ~0ull is the largest 64-bit value, which shows that the numbers are printed unsigned and in
    // full width.
    EXPECT_STREQ(MakeNetworkTrafficLine(0, ~0ull, 1, 2).CStr(),
                 "Average (kBps): UP 0 DOWN 18446744073709551615   Total (Bytes): UP 1 DOWN 2");
    EXPECT_STREQ(MakeNetworkIdentityLine(42, "x"_qs).CStr(), "ID: 42   Master: x");
    EXPECT_EQ(GetNetworkModule(), nullptr);
}

TEST(Network, SessionSettingsRefusePortsOutOfRange)
{
    struct Case
    {
        i32 hostPort;
        i32 peerPort;
        const char* reportedKey; // null: accepted
    };
    // 0 and 65535 are the accepted ends of the range. Cast to u16 unchecked, 65536 would become 0
    // and -1 would become 65535, both of which look like valid ports.
    const Case cases[] = {{60000, 60001, nullptr}, {0, 65535, nullptr}, {65536, 1, "p2pSessionHostPort"},
                          {1, -1, "p2pSessionPeerPort"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hostPort);
        EngineInternalSettings settings;
        settings.m_sP2pSessionHostAddress = "192.168.1.4"_qs;
        settings.m_iP2pSessionHostPort = c.hostPort;
        settings.m_iP2pSessionPeerPort = c.peerPort;
        qCTString<qChar> host;
        // 7 marks the outputs as unwritten.
        u16 hostPort = 7, peerPort = 7;
        CLogCapture log;
        EXPECT_EQ(GetNetworkSessionSettings(settings, host, hostPort, peerPort), c.reportedKey == nullptr);
        if (c.reportedKey)
        {
            EXPECT_TRUE(log.Contains({"EngineSettingsInternal.ini", c.reportedKey}));
            // Holds for {1, -1} too: the host port is valid there, yet it must not be stored when
            // the peer port is refused.
            EXPECT_EQ(hostPort, 7);
        }
        else
        {
            EXPECT_STREQ(host.CStr(), "192.168.1.4");
            EXPECT_EQ(hostPort, u16(c.hostPort));
            EXPECT_EQ(peerPort, u16(c.peerPort));
        }
    }
}
