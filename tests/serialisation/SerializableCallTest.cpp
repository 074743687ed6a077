/*
 * Tests a signal that holds a list of calls: creating, firing, copying and removing them, then
 * saving and loading them in binary and text form. The test call and signal append what happens to
 * them to one shared event list, and a static counter tracks live calls, so both the order of
 * hooks and the lifetime of calls can be checked. The event list is emptied before each test, but
 * the counter runs on, so tests compare it with the value they started from.
 */
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/SerializableCall.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Shared by all calls and signals, so the entries show how the hooks of different objects
// interleave.
std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}
} // namespace

// A call that records what happens to it.
class qCTestCall : public qISerializableCall0
{
    Q_META_CLASS(qCTestCall, 0x7E5C0301u)

public:
    qCTestCall() { ++Alive(); }
    // Copies must be counted as well, because the destructor counts every object down.
    qCTestCall(const qCTestCall& other) : qISerializableCall0(other), m_iTag(other.m_iTag) { ++Alive(); }
    ~qCTestCall() override
    {
        --Alive();
        Events().push_back("delete " + std::to_string(m_iTag));
    }
    static int& Alive()
    {
        static int s_Alive = 0;
        return s_Alive;
    }

    i32 m_iTag = 0;
    bool Serialize(qISerializer& s) override
    {
        // The base goes first, so its enable flag precedes the tag in saved data; the hand-built
        // files further down rely on this order.
        return qISerializableCall0::Serialize(s) && s.SerializeInt(m_iTag, "Tag");
    }
    void Call() override { Events().push_back("call " + std::to_string(m_iTag)); }
    void OnAttach(qCSerializableCallSignal0&) override { Events().push_back("attach " + std::to_string(m_iTag)); }
    void OnDetach(qCSerializableCallSignal0&) override { Events().push_back("detach " + std::to_string(m_iTag)); }
};

// A call that cannot be read back: duplicating it fails.
class qCTestBrokenCall : public qISerializableCall0
{
    Q_META_CLASS(qCTestBrokenCall, 0x7E5C0302u)

public:
    bool Serialize(qISerializer& s) override { return s.IsSaving(); }
    void Call() override {}
};

// A signal that tracks its calls and deletes them, as derived signals do.
class qCTestSignal : public qCSerializableCallSignal0
{
public:
    // Has to happen in this destructor: once the base destructor runs, virtual calls no longer
    // reach OnCallRemoved here and the "removed" events would be missing.
    ~qCTestSignal() override { DeleteCalls(); }
    void OnCallAdded(qISerializableCall0& call, bool created) override
    {
        // The cast is unchecked, so only qCTestCall objects may be added to this signal.
        Events().push_back("added " + std::to_string(static_cast<qCTestCall&>(call).m_iTag) + (created ? " new" : ""));
    }
    void OnCallRemoved(qISerializableCall0& call) override
    {
        Events().push_back("removed " + std::to_string(static_cast<qCTestCall&>(call).m_iTag));
    }
};

// Two signals in one object; the calls are attached once the signals are read.
class qCTestSignalHolder : public qISerializable
{
    Q_META_CLASS(qCTestSignalHolder, 0x7E5C0303u)

public:
    qCTestSignal m_oFirst;
    qCTestSignal m_oSecond;
    bool Serialize(qISerializer& s) override
    {
        if (!qISerializable::Serialize(s) || !m_oFirst.Serialize(s) || !m_oSecond.Serialize(s))
            return false;
        // Only a real load attaches calls; a save or a releasing pass must not run the attach
        // hooks again.
        if (!s.IsSaving() && !s.IsReleasing())
        {
            m_oFirst.InitCalls();
            m_oSecond.InitCalls();
        }
        return true;
    }
};

Q_META_CLASS_REGISTER(qCTestCall, qISerializableCall0, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTestBrokenCall, qISerializableCall0, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTestSignalHolder, qISerializable, MetaClassOption_None, nullptr)

namespace
{
class SerializableCallTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { Events().clear(); }

    static qCTestCall* MakeCall(qCSerializableCallSignal0& signal, i32 tag)
    {
        auto* call = static_cast<qCTestCall*>(signal.CreateCall(qCTestCall::GetStaticMetaClass()));
        // A refused class gives null, which is passed on to the caller. The tag can only be set
        // here, after CreateCall has already run the hooks.
        if (call)
            call->m_iTag = tag;
        return call;
    }
    static std::vector<i32> Tags(const qCSerializableCallSignal0& signal)
    {
        std::vector<i32> tags;
        for (qISerializableCall0* call : signal.GetCalls())
            tags.push_back(static_cast<qCTestCall*>(call)->m_iTag);
        return tags;
    }
    static std::vector<u8> SaveBinary(qISerializable& object)
    {
        std::vector<u8> bytes = SaveBinaryBytes(object);
        // EXPECT rather than ASSERT, since the fatal form returns without a value and does not
        // compile in a function that returns one.
        EXPECT_FALSE(bytes.empty());
        return bytes;
    }
    static bool LoadBinary(const std::vector<u8>& bytes, qISerializable& object) { return LoadBinaryBytes(bytes, object); }
};

TEST_F(SerializableCallTest, RegistrationAndDefaults)
{
    const qIMetaClass* call = qISerializableCall0::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(call));
    EXPECT_EQ(call->GetTypeId(), 0x00002026u);
    EXPECT_EQ(call->GetClassVersion(), (qSClassVersion{1, 1}));
    EXPECT_TRUE(call->IsAbstract());
    EXPECT_NE(call->FindMemberByName(EMetaMemberList::Attributes, "m_bEnable"_qs, false), nullptr);
    const qIMetaClass* signal = qCSerializableCallSignal0::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(signal));
    EXPECT_EQ(signal->GetTypeId(), 0x00002027u);
    // The signal has no reflected base, so it is not a qISerializable; its holder serialises it
    // directly as a member.
    EXPECT_EQ(signal->GetBaseClass(), nullptr);
    // The old-format test depends on this default, as its 1.0 data leaves the flag as constructed.
    EXPECT_TRUE(qCTestCall().m_bEnable);
}

TEST_F(SerializableCallTest, CallsFireInOrderAndHooksRun)
{
    qCTestSignal signal;
    signal.Fire();
    EXPECT_TRUE(Events().empty()) << "an empty signal does nothing";

    MakeCall(signal, 1);
    MakeCall(signal, 2);
    auto* added = new qCTestCall;
    added->m_iTag = 3;
    // The tag is already set and created is false, so the hooks report "attach 3" and "added 3"
    // without " new".
    signal.AddCall(added, false);
    // A null call is ignored: the tags and events checked below show no trace of it.
    signal.AddCall(nullptr, false);
    EXPECT_EQ(signal.CreateCall(qCTestSignalHolder::GetStaticMetaClass()), nullptr) << "not a call";
    EXPECT_EQ(signal.CreateCall(qISerializableCall0::GetStaticMetaClass()), nullptr) << "abstract";
    EXPECT_EQ(signal.CreateCall(nullptr), nullptr);
    EXPECT_EQ(Tags(signal), (std::vector<i32>{1, 2, 3}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"attach 0", "added 0 new", "attach 0", "added 0 new", "attach 3",
                                                 "added 3"}))
        << "CreateCall attaches before the tag is set";
    Events().clear();
    signal.Fire();
    EXPECT_EQ(Events(), (std::vector<std::string>{"call 1", "call 2", "call 3"}));
}

TEST_F(SerializableCallTest, RemoveDeleteAndDuplicateByIndex)
{
    const int alive = qCTestCall::Alive();
    {
        qCTestSignal signal;
        // Call 2 alone is disabled, so that its copy can be told from a fresh call, whose flag
        // starts as true.
        for (i32 tag : {1, 2, 3})
            MakeCall(signal, tag)->m_bEnable = tag != 2;
        Events().clear();

        // Out of range: nothing changes.
        EXPECT_EQ(signal.RemoveCall(3), nullptr);
        EXPECT_FALSE(signal.DeleteCall(3));
        EXPECT_FALSE(signal.DuplicateCall(3));
        // The largest u32 is tried too, because adding 1 to it for the insert position would wrap
        // to 0.
        EXPECT_FALSE(signal.DuplicateCall(0xFFFFFFFFu));
        EXPECT_TRUE(Events().empty());

        // The copy of the last call lands at the end; of a middle one right after it.
        ASSERT_TRUE(signal.DuplicateCall(2));
        ASSERT_TRUE(signal.DuplicateCall(1));
        EXPECT_EQ(Tags(signal), (std::vector<i32>{1, 2, 2, 3, 3}));
        EXPECT_FALSE(signal.GetCall(2)->m_bEnable) << "the copy keeps the enable flag";
        EXPECT_NE(signal.GetCall(1), signal.GetCall(2));
        // The copies attach with their tags in place, unlike calls from CreateCall, which attach
        // with tag 0.
        EXPECT_EQ(Events(), (std::vector<std::string>{"attach 3", "added 3", "attach 2", "added 2"}));
        Events().clear();

        // RemoveCall hands the call back alive: there is no "delete 1" event, and the test has to
        // delete it itself.
        qISerializableCall0* removed = signal.RemoveCall(0);
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(Events(), (std::vector<std::string>{"removed 1", "detach 1"}));
        EXPECT_EQ(removed->GetSignalHoldCount(), 0u);
        delete removed;
        Events().clear();
        // The list is now {2, 2, 3, 3}, so index 1 is the disabled copy of call 2 and the original
        // stays.
        EXPECT_TRUE(signal.DeleteCall(1));
        EXPECT_EQ(Events(), (std::vector<std::string>{"removed 2", "detach 2", "delete 2"}));
        EXPECT_EQ(Tags(signal), (std::vector<i32>{2, 3, 3}));

        // A call that cannot be copied leaves the list as it was.
        auto* broken = new qCTestBrokenCall;
        // A plain signal is used because the hooks of qCTestSignal would cast the broken call to
        // qCTestCall.
        qCSerializableCallSignal0 plain;
        plain.AddCall(broken, true);
        EXPECT_FALSE(plain.DuplicateCall(0));
        EXPECT_EQ(plain.GetCallCount(), 1u);
        // Leaves the list empty for the destructor of signal, whose events are checked after the
        // scope. The plain signal goes first, but its call records no events.
        Events().clear();
    }
    // DeleteCalls runs from the last call to the first.
    EXPECT_EQ(Events(), (std::vector<std::string>{"removed 3", "detach 3", "delete 3", "removed 3", "detach 3",
                                                 "delete 3", "removed 2", "detach 2", "delete 2"}));
    EXPECT_EQ(qCTestCall::Alive(), alive);
}

TEST_F(SerializableCallTest, SignalsRoundTripWithSharedCallsHeldOnce)
{
    const int alive = qCTestCall::Alive();
    {
        qCTestSignalHolder holder;
        MakeCall(holder.m_oFirst, 1);
        // Call 2 goes into both signals, giving the lists {1, 2} and {2, 3}: four entries but
        // three objects.
        qCTestCall* shared = MakeCall(holder.m_oFirst, 2);
        holder.m_oSecond.AddCall(shared, false);
        MakeCall(holder.m_oSecond, 3);
        EXPECT_EQ(shared->GetSignalHoldCount(), 2u);
        const std::vector<u8> bytes = SaveBinary(holder);

        qCTString<qChar> text;
        ASSERT_TRUE(SaveObjectToTextString(&holder, text));
        for (bool binary : {true, false})
        {
            Events().clear();
            // Taken while the three calls of holder are alive, so the count is relative to them.
            // The inner scope destroys back before the count is compared again.
            const int before = qCTestCall::Alive();
            {
                qCTestSignalHolder back;
                ASSERT_TRUE(binary ? LoadBinary(bytes, back) : LoadObjectFromTextString(&back, text)) << binary;
                EXPECT_EQ(Tags(back.m_oFirst), (std::vector<i32>{1, 2}));
                EXPECT_EQ(Tags(back.m_oSecond), (std::vector<i32>{2, 3}));
                EXPECT_EQ(back.m_oFirst.GetCall(1), back.m_oSecond.GetCall(0)) << "one shared call";
                EXPECT_EQ(back.m_oFirst.GetCall(1)->GetSignalHoldCount(), 2u);
                // Three new calls, not four: the shared one is created once and both lists point
                // to it.
                EXPECT_EQ(qCTestCall::Alive(), before + 3);
                // Each signal attached each of its calls once.
                EXPECT_EQ(std::count(Events().begin(), Events().end(), "attach 1"), 1);
                // Attaching happens per signal, so the shared call sees it twice.
                EXPECT_EQ(std::count(Events().begin(), Events().end(), "attach 2"), 2);
                EXPECT_EQ(std::count(Events().begin(), Events().end(), "attach 3"), 1);
                // Saving again writes the same bytes: the shared call once.
                EXPECT_EQ(SaveBinary(back), bytes) << binary;
                Events().clear();
            }
            // Both signals let go of call 2 as back is destroyed, but only the one that drops the
            // last hold may delete it.
            EXPECT_EQ(std::count(Events().begin(), Events().end(), "delete 2"), 1) << "deleted once";
            EXPECT_EQ(qCTestCall::Alive(), before);
        }

        // Removing the shared call from one signal leaves it to the other.
        qISerializableCall0* taken = holder.m_oFirst.RemoveCall(1);
        EXPECT_EQ(taken, shared);
        EXPECT_EQ(shared->GetSignalHoldCount(), 1u);
        // The second signal now has the only hold, so this deletes the shared call. Calls 1 and 3
        // remain, hence the starting count plus 2.
        EXPECT_TRUE(holder.m_oSecond.DeleteCall(0));
        EXPECT_EQ(qCTestCall::Alive(), alive + 2);
    }
    EXPECT_EQ(qCTestCall::Alive(), alive);
}

TEST_F(SerializableCallTest, OldFilesReadWithoutVersionWordOrEnableFlag)
{
    // Format 1.7 keeps no version word in signals; qISerializableCall0 1.0 no enable flag.
    auto file = [](u32 callMinor) {
        SBytes b;
        b.U32(7).U32(0).U32(1).U32(0x7E5C0301u).Str("qCTestCall");
        b.U32(0xAABB1111u).Str("qCTestCall").U32(0x7E5C0301u).U32(1).U32(0);
        b.Str("qISerializableCall0").U32(0x00002026u).U32(1).U32(callMinor);
        b.Str("qISerializable").U32(kSerializableId).U32(1).U32(0);
        if (callMinor)
            b.v.push_back(0);
        // The 5 is the call's tag, read back through Tags below.
        b.U32(5).U32(0xAABB2222u);
        b.U32(0xAABB1111u).Str("qCTestSignalHolder").U32(0x7E5C0303u).U32(1).U32(0);
        b.Str("qISerializable").U32(kSerializableId).U32(1).U32(0);
        b.U32(1).U32(0).U32(0).U32(0xAABB2222u);
        return b.v;
    };
    const int alive = qCTestCall::Alive();
    for (u32 minor : {0u, 1u})
    {
        qCTestSignalHolder back;
        ASSERT_TRUE(LoadBinary(file(minor), back)) << minor;
        ASSERT_EQ(Tags(back.m_oFirst), (std::vector<i32>{5}));
        // With minor 0 no flag is read and it stays true; with minor 1 the stored 0 makes it
        // false.
        EXPECT_EQ(back.m_oFirst.GetCall(0)->m_bEnable, minor == 0) << "1.0 keeps the constructed flag";
        EXPECT_EQ(back.m_oSecond.GetCallCount(), 0u);
    }
    EXPECT_EQ(qCTestCall::Alive(), alive);
}

TEST_F(SerializableCallTest, FailedAndRepeatedLoadsLeakNothing)
{
    const int alive = qCTestCall::Alive();
    qCTestSignalHolder holder;
    MakeCall(holder.m_oFirst, 1);
    MakeCall(holder.m_oSecond, 2);
    const std::vector<u8> bytes = SaveBinary(holder);
    {
        // Reading into signals that hold calls lets the old ones go first.
        qCTestSignalHolder back;
        // Call 9 has to be gone after the load: the list must be {1}, not {9, 1}, and the count at
        // the end of the test shows that it was deleted.
        MakeCall(back.m_oFirst, 9);
        ASSERT_TRUE(LoadBinary(bytes, back));
        EXPECT_EQ(Tags(back.m_oFirst), (std::vector<i32>{1}));
    }
    // Cut anywhere: the load fails or succeeds, and nothing is left behind.
    CLogCapture log;
    // Cuts at 1, 4, 7 and so on, staying below the full size. The result is ignored on purpose,
    // since only the number of live calls matters here, and each cut gets a fresh holder.
    for (size_t cut = 1; cut < bytes.size(); cut += 3)
    {
        qCTestSignalHolder back;
        LoadBinary(std::vector<u8>(bytes.begin(), bytes.begin() + long(cut)), back);
    }
    // The holder outlives the last check, so its calls are deleted by hand first; otherwise calls
    // 1 and 2 would still be counted.
    holder.m_oFirst.DeleteCalls();
    holder.m_oSecond.DeleteCalls();
    EXPECT_EQ(qCTestCall::Alive(), alive);
}
} // namespace
