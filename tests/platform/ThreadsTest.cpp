/*
 * Runs the thread wrapper against the pthread and scheduler calls of Linux. Renaming, pinning and
 * renicing are done on a worker started for the purpose, because these settings stay with a thread
 * and would otherwise carry over into later tests. Results come back through objects on the
 * starter's stack: a plain one is read after the join, an atomic flag is polled when the thread is
 * detached.
 */
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

namespace
{
// What a started thread saw of itself.
struct qSStarted
{
    u64 m_uId = 0;
    qTPlatformThread m_oSelf = 0;
    std::string m_sName;
};

void* RecordSelf(void* argument)
{
    qSStarted* seen = static_cast<qSStarted*>(argument);
    seen->m_uId = GetPlatformThreadId();
    seen->m_oSelf = GetCurrentPlatformThread();
    // All 21 characters are passed, but Linux keeps 15 and a NUL, so the read-back below gives
    // qPlatformWorker.
    SetPlatformThreadName(seen->m_oSelf, "qPlatformWorkerThread", 21);
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    seen->m_sName = name;
    return nullptr;
}

// Runs body on a thread of its own, so that the caller keeps its name, processors and priority.
template <class F>
void OnOwnThread(F body)
{
    // Carries the closure's address through the plain pointer that a thread routine gets. Both
    // live on this stack frame, which the join below keeps alive until the body has returned.
    struct Call
    {
        F* body;
        static void* Run(void* self)
        {
            (*static_cast<Call*>(self)->body)();
            return nullptr;
        }
    } call{&body};
    qTPlatformThread thread = 0;
    // On a failed start the assertion returns from this helper alone, before the join of a thread
    // that was never made; the calling test goes on.
    ASSERT_TRUE(StartPlatformThread(thread, 1u << 20, &Call::Run, &call));
    EXPECT_TRUE(JoinPlatformThread(thread));
}
} // namespace

TEST(PlatformThreads, StartNameAndJoin)
{
    qSStarted seen;
    qTPlatformThread thread = 0;
    ASSERT_TRUE(StartPlatformThread(thread, GetPlatformThreadStackMinimum() * 4, &RecordSelf, &seen));
    EXPECT_TRUE(JoinPlatformThread(thread));
    EXPECT_NE(seen.m_uId, 0u);
    EXPECT_NE(seen.m_uId, GetPlatformThreadId());
    // The id is the kernel's number for the thread, not its pthread handle.
    EXPECT_EQ(GetPlatformThreadId(), static_cast<u64>(gettid()));
    EXPECT_EQ(seen.m_oSelf, thread);
    EXPECT_EQ(seen.m_sName, "qPlatformWorker");

    // A detached thread releases itself.
    std::atomic<bool> ran{false};
    ASSERT_TRUE(StartPlatformThread(
        thread, 1u << 20,
        [](void* flag) -> void* {
            static_cast<std::atomic<bool>*>(flag)->store(true);
            return nullptr;
        },
        &ran));
    // After this no join can wait for the thread, yet it still writes to ran on this stack frame,
    // so the loop below must see the store before the test returns.
    EXPECT_TRUE(DetachPlatformThread(thread));
    while (!ran.load())
        sched_yield();
}

TEST(PlatformThreads, NamesAreCutAtACharacterBoundary)
{
    // Lengths count bytes. In the third row 14 letters precede a two-byte character; cutting after
    // 15 bytes would keep half of it, so 14 remain.
    struct Case
    {
        const char* m_pName;
        u32 m_uLength;
        const char* m_pKept;
    } cases[] = {
        {"exactly15chars!", 15, "exactly15chars!"},
        {"sixteen chars!!!", 16, "sixteen chars!!"},
        {"abcdefghijklmn\xC3\xA9xyz", 18, "abcdefghijklmn"},       // two-byte character across the cut
        {"abcdefghijklm\xE2\x82\xAC", 16, "abcdefghijklm"},        // three-byte character across it
        {"abcdefghijklm\xC3\xA9xyz", 18, "abcdefghijklm\xC3\xA9"}, // ending exactly at the cut
        {"name and more", 4, "name"},                              // the length counts, not the NUL
        {nullptr, 5, ""},
    };
    for (const Case& c : cases)
    {
        char out[kPlatformThreadNameMax + 1];
        // Filled with x instead of zeros, so the NUL that ends the result must have been written
        // by the call.
        std::memset(out, 'x', sizeof(out));
        EXPECT_EQ(CutPlatformThreadName(c.m_pName, c.m_uLength, out), std::strlen(c.m_pKept)) << c.m_pKept;
        EXPECT_STREQ(out, c.m_pKept);
    }
}

TEST(PlatformThreads, AffinityNarrowsOrIsRefusedWhole)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    u32 cpu = 0;
    // The mask passed below is 1u << cpu, which can name processors 0 to 31 alone; the search
    // takes the first of these that the process may run on.
    while (cpu < 32 && !CPU_ISSET(cpu, &allowed))
        ++cpu;
    if (cpu == 32)
        GTEST_SKIP() << "no processor below 32 available";
    OnOwnThread([cpu] {
        // No processor at all: refused, nothing changes.
        EXPECT_FALSE(SetPlatformThreadAffinity(GetCurrentPlatformThread(), 0));
        cpu_set_t set;
        sched_getaffinity(0, sizeof(set), &set);
        EXPECT_GT(CPU_COUNT(&set), 0);

        EXPECT_TRUE(SetPlatformThreadAffinity(GetCurrentPlatformThread(), 1u << cpu));
        sched_getaffinity(0, sizeof(set), &set);
        EXPECT_EQ(CPU_COUNT(&set), 1);
        EXPECT_TRUE(CPU_ISSET(cpu, &set));
    });
}

TEST(PlatformThreads, NiceLowersFreelyAndRaisingNeedsPrivilege)
{
    OnOwnThread([] {
        const u64 self = GetPlatformThreadId();
        i32 start = 0;
        ASSERT_TRUE(GetPlatformThreadNice(self, start));
        // Nice values end at 19 on Linux, so from there no further step down exists.
        if (start >= 19)
            return;
        EXPECT_EQ(SetPlatformThreadNice(self, start + 1), qEPlatformNiceResult::Applied);
        i32 now = 0;
        ASSERT_TRUE(GetPlatformThreadNice(0, now)); // 0: the calling thread
        EXPECT_EQ(now, start + 1);
        // -20 is the strongest priority. If it is refused, the value set above must still stand.
        const qEPlatformNiceResult raised = SetPlatformThreadNice(0, -20);
        if (raised == qEPlatformNiceResult::Applied)
            return; // a privileged run
        EXPECT_EQ(raised, qEPlatformNiceResult::Refused);
        ASSERT_TRUE(GetPlatformThreadNice(self, now));
        EXPECT_EQ(now, start + 1);
    });
    // No such thread.
    i32 nice = 0;
    // Linux thread ids stay below 4194304, so no thread can have this one.
    EXPECT_FALSE(GetPlatformThreadNice(0x7FFFFFF0u, nice));
    EXPECT_EQ(SetPlatformThreadNice(0x7FFFFFF0u, 0), qEPlatformNiceResult::Failed);
}
