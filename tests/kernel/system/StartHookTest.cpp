#include "kernel/system/StartHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each callback records "<id>+" on start and "<id>-" on stop.
std::vector<std::string> gLog;

template <int Id>
void Record(bool start)
{
    gLog.push_back(std::to_string(Id) + (start ? "+" : "-"));
}

using Log = std::vector<std::string>;

// Hook lists of their own, so the program's hooks are not run.
class StartHookTest : public ::testing::Test
{
protected:
    qSInitHookList list;
    qSInitHook hooks[8];

    void SetUp() override { gLog.clear(); }
    void TearDown() override
    {
        for (qSInitHook& hook : hooks)
            list.Unlink(&hook);
        EXPECT_EQ(list.m_uCount, 0u);
        EXPECT_FALSE(list.m_bCreated);
    }

    std::vector<u32> Priorities() const
    {
        std::vector<u32> out;
        for (qSInitHook* node = list.m_pFirst; node != InitHookEnd(); node = node->m_pNext)
            out.push_back(node->m_uPriority);
        return out;
    }
};

qSInitHookList* gRunningList = nullptr;
qSInitHook gLateLow;
qSInitHook gLateHigh;
void RegistersMore(bool start)
{
    Record<50>(start);
    if (start && !gLateLow.IsLinked())
    {
        gRunningList->Register(&gLateLow, Record<51>, 10);    // behind the running hook: runs now
        gRunningList->Register(&gLateHigh, Record<52>, 9000); // ahead of it: left for the next pass
    }
}

qSInitHook* gSelf = nullptr;
void UnlinksItself(bool start)
{
    Record<60>(start);
    gRunningList->Unlink(gSelf);
}
} // namespace

TEST_F(StartHookTest, StartsByPriorityAndStopsInReverse)
{
    // Registration order 0..5; equal priorities must keep it.
    list.Register(&hooks[0], Record<0>, 100);
    list.Register(&hooks[1], Record<1>, 3000);
    list.Register(&hooks[2], Record<2>, 100);
    list.Register(&hooks[3], nullptr, 5000); // placeholder: holds its place, never called or counted
    list.Register(&hooks[4], Record<4>, 0xFFFFFFFFu); // unsigned order
    list.Register(&hooks[5], Record<5>, 3000);

    EXPECT_EQ(list.Run(true), 5u);
    EXPECT_EQ(Priorities(), (std::vector<u32>{0xFFFFFFFFu, 5000, 3000, 3000, 100, 100}));
    EXPECT_EQ(gLog, (Log{"4+", "1+", "5+", "0+", "2+"}));

    gLog.clear();
    EXPECT_EQ(list.Run(true), 5u); // a second start pass starts nothing again
    EXPECT_TRUE(gLog.empty());

    EXPECT_EQ(list.Run(false), 5u);
    EXPECT_EQ(gLog, (Log{"2-", "0-", "5-", "1-", "4-"}));
    gLog.clear();
    EXPECT_EQ(list.Run(false), 5u); // stopped hooks are not stopped twice
    EXPECT_TRUE(gLog.empty());
}

TEST_F(StartHookTest, ShortListsAreSortedToo)
{
    list.Register(&hooks[0], Record<0>, 1);
    list.Register(&hooks[1], Record<1>, 2); // linked at the head, yet lower runs later
    list.Register(&hooks[2], Record<2>, 2);
    list.Unlink(&hooks[1]);
    list.Run(true);
    EXPECT_EQ(gLog, (Log{"2+", "0+"}));
}

TEST_F(StartHookTest, StopWithoutStartCallsNothing)
{
    list.Register(&hooks[0], Record<0>, 1);
    list.Register(&hooks[1], Record<1>, 2);
    EXPECT_EQ(list.Run(false), 2u);
    EXPECT_TRUE(gLog.empty());
    qSInitHookList empty;
    EXPECT_EQ(empty.Run(true), 0u);
}

TEST_F(StartHookTest, HookRegisteredDuringTheStartPassIsPlacedByPriority)
{
    gRunningList = &list;
    list.Register(&hooks[0], Record<0>, 20);
    list.Register(&hooks[1], RegistersMore, 1000);
    list.Register(&hooks[2], Record<2>, 5);
    EXPECT_FALSE(list.m_bRunning);

    list.Run(true);
    EXPECT_EQ(gLog, (Log{"50+", "0+", "51+", "2+"}));
    EXPECT_EQ(Priorities(), (std::vector<u32>{9000, 1000, 20, 10, 5}));
    EXPECT_FALSE(list.m_bRunning);

    gLog.clear();
    list.Run(true); // the next pass starts the one that landed ahead
    EXPECT_EQ(gLog, (Log{"52+"}));
    gLog.clear();
    list.Run(false);
    EXPECT_EQ(gLog, (Log{"2-", "51-", "0-", "50-", "52-"}));
    list.Unlink(&gLateLow);
    list.Unlink(&gLateHigh);
}

TEST_F(StartHookTest, HookThatUnlinksItselfWhileStartingDoesNotStopThePass)
{
    gRunningList = &list;
    gSelf = &hooks[1];
    list.Register(&hooks[0], Record<0>, 30);
    list.Register(&hooks[1], UnlinksItself, 20);
    list.Register(&hooks[2], Record<2>, 10);
    list.Run(true);
    EXPECT_EQ(gLog, (Log{"0+", "60+", "2+"}));
    EXPECT_EQ(list.m_uCount, 2u);
}

TEST_F(StartHookTest, UnlinkKeepsTheRestAndLeavesStrangersAlone)
{
    list.Register(&hooks[0], Record<0>, 3);
    list.Register(&hooks[1], Record<1>, 2);
    list.Register(&hooks[2], Record<2>, 1);
    list.Sort();
    list.Unlink(&hooks[1]);
    list.Unlink(&hooks[1]); // no longer linked: nothing happens
    list.Unlink(&hooks[7]); // never linked
    EXPECT_EQ(list.m_uCount, 2u);
    EXPECT_EQ(hooks[1].m_pNext, nullptr);
    EXPECT_EQ(hooks[1].m_pList, nullptr);
    EXPECT_EQ(Priorities(), (std::vector<u32>{3, 1}));
    list.Unlink(&hooks[2]);
    EXPECT_EQ(list.m_pLast, &hooks[0]);
    EXPECT_EQ(hooks[0].m_pNext, InitHookEnd());

    // Registering a linked hook again moves it instead of corrupting the list.
    list.Register(&hooks[3], Record<3>, 9);
    list.Register(&hooks[3], Record<3>, 9);
    EXPECT_EQ(list.m_uCount, 2u);
}

TEST(GlobalStartHookTest, HooksJoinAndLeaveTheGlobalList)
{
    qSInitHookList* global = GetInitHookListAlways();
    const u32 before = global->m_bCreated ? global->m_uCount : 0;
    {
        qSInitHook scoped(Record<9>, 123); // registers itself
        EXPECT_EQ(scoped.m_pList, global);
        EXPECT_EQ(GetInitHookList(), global);
        EXPECT_EQ(global->m_uCount, before + 1);

        qSInitHook manual;
        RegisterInitHook(&manual, Record<8>, 7);
        EXPECT_EQ(global->m_uCount, before + 2);
        UnlinkInitHook(&manual);
        EXPECT_FALSE(manual.IsLinked());
    } // the destructor unlinks
    EXPECT_EQ(global->m_bCreated ? global->m_uCount : 0, before);
}
