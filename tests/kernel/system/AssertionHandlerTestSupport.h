// Assertion tests: the global handler list emptied for one test and put back afterwards, handlers
// that record what reaches them, and the debugger trap ignored for a scope (so that a trap returns
// instead of ending the test program).
#pragma once

#include "kernel/system/Assert.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

// What reached the recording handlers, in order.
inline std::vector<std::string> gHandled;

class CRecordingHandler : public qIAssertionHandler
{
public:
    CRecordingHandler(const char* name, i32 priority, bool pass)
        : qIAssertionHandler(priority), m_pName(name), m_bPass(pass)
    {
    }
    bool HandleAssertion(const qSAssertionReport& report, void*, const qCTStringRef<qChar>& caption,
                         const qCTStringRef<qChar>& message, const qCTStringRef<qChar>& details) override
    {
        gHandled.push_back(std::string(m_pName) + " " + std::to_string(report.m_iKind) + " " +
                           std::string(caption.GetData(), caption.GetLength()) + ":" +
                           std::string(message.GetData(), message.GetLength()));
        m_sDetails.assign(details.GetData(), details.GetLength());
        return m_bPass;
    }

    const char* m_pName;
    bool m_bPass;
    std::string m_sDetails;
};

class AssertionHandlersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gHandled.clear();
        qCAssertionHandlerList& list = GetAssertionHandlers();
        while (qIAssertionHandler* handler = list.PopFirst())
            m_aSaved.push_back(handler);
    }
    void TearDown() override
    {
        GetAssertionHandlers().UnlinkAll();
        for (qIAssertionHandler* handler : m_aSaved)
            GetAssertionHandlers().Append(handler);
    }

    // The priorities of the linked handlers, head first.
    static std::vector<i32> Priorities()
    {
        std::vector<i32> priorities;
        for (qIAssertionHandler* handler : GetAssertionHandlers())
            priorities.push_back(handler->m_iPriority);
        return priorities;
    }

    std::vector<qIAssertionHandler*> m_aSaved;
};

class CIgnoredDebugTrap
{
public:
    CIgnoredDebugTrap()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGTRAP, &ignore, &m_Previous);
    }
    ~CIgnoredDebugTrap() { sigaction(SIGTRAP, &m_Previous, nullptr); }
    CIgnoredDebugTrap(const CIgnoredDebugTrap&) = delete;
    CIgnoredDebugTrap& operator=(const CIgnoredDebugTrap&) = delete;

private:
    struct sigaction m_Previous;
};
