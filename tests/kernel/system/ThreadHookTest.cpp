#include "kernel/system/ThreadHook.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string gCalls;
void HookA(u8 start) { gCalls += start ? "A1 " : "A0 "; }
void HookB(u8 start) { gCalls += start ? "B1 " : "B0 "; }
void HookC(u8 start) { gCalls += start ? "C1 " : "C0 "; }

// The nodes from the newest to the oldest, checked against the backward links.
std::string Order(const qCThreadHook* a, const qCThreadHook* b, const qCThreadHook* c)
{
    std::string out;
    const qCThreadHook* previous = nullptr;
    for (const qCThreadHook* h = GetThreadHookList()->m_pFirst; h; previous = h, h = h->GetNext())
    {
        EXPECT_EQ(h->GetPrevious(), previous);
        out += h == a ? "A" : h == b ? "B" : h == c ? "C" : "?";
    }
    EXPECT_EQ(GetThreadHookList()->m_pLast, previous);
    return out;
}
} // namespace

TEST(ThreadHook, NewestRunsFirstAndUnlinkFixesBothNeighbours)
{
    ASSERT_EQ(GetThreadHookListIfSetUp(), nullptr); // no static hook in this program
    gCalls.clear();
    {
        qCThreadHook a(&HookA);
        qCThreadHook b(&HookB);
        qCThreadHook c(&HookC);
        qCThreadHook silent;
        qCThreadHook none(nullptr);
        silent.Unlink();
        none.Unlink();
        EXPECT_EQ(Order(&a, &b, &c), "CBA");
        EXPECT_EQ(RunThreadHooks(1), 3u);
        EXPECT_EQ(GetThreadHookState(), 1u);
        EXPECT_EQ(gCalls, "C1 B1 A1 ");

        EXPECT_TRUE(b.Unlink());
        EXPECT_EQ(Order(&a, &b, &c), "CA");
        EXPECT_EQ(GetThreadHookList()->m_uCount, 2u);
        EXPECT_FALSE(b.IsLinked());
        EXPECT_EQ(b.GetNext(), nullptr);
        // Unlinking a node that is not linked changes nothing.
        EXPECT_TRUE(b.Unlink());
        EXPECT_EQ(GetThreadHookList()->m_uCount, 2u);
        gCalls.clear();
        EXPECT_EQ(RunThreadHooks(0), 2u);
        EXPECT_EQ(gCalls, "C0 A0 ");
        EXPECT_EQ(GetThreadHookState(), 0u);
        a.Unlink();
    }
    // c's destructor took the last node out: the list is no longer set up.
    EXPECT_EQ(GetThreadHookListIfSetUp(), nullptr);
    EXPECT_EQ(RunThreadHooks(1), 0u);

    qCThreadHook only(&HookA);
    EXPECT_EQ(GetThreadHookListIfSetUp(), GetThreadHookList());
    EXPECT_EQ(GetThreadHookList()->m_pFirst, &only);
    EXPECT_EQ(GetThreadHookList()->m_pLast, &only);
    EXPECT_FALSE(only.Unlink());
    EXPECT_EQ(GetThreadHookList()->m_pFirst, nullptr);
}
