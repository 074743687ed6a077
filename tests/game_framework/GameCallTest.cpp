/*
 * Tests signals, which hold calls and queue them on a scene when fired, and the scene step that
 * runs the queue as scene time advances. The recording calls append their tag to one shared log,
 * and most expectations compare that log or the number of entries still queued. A signal has to be
 * started on a scene before firing has an effect, and the fixture's Advance then moves time so
 * that due calls run. The last tests cover the stored form, including the shorter one of format
 * 1.7.
 */
#include "game_framework/GameCall.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// One log for all recording calls, returned by reference so that a test can clear it between
// steps. The fixture empties it before each test.
std::vector<std::string>& Ran()
{
    static std::vector<std::string> s_Ran;
    return s_Ran;
}
} // namespace

// A call that records its runs; the hook lets a test act from inside a run.
class qCRecordingGameCall : public qIGameCall
{
    Q_META_CLASS(qCRecordingGameCall, 0x7E5C0401u)

public:
    qCRecordingGameCall() = default;
    explicit qCRecordingGameCall(const char* tag, f32 delay = 0.0f) : m_sTag(tag) { m_fDelay = delay; }
    // The base fields come first and the tag after them. The same order serves writing and
    // reading, so changing it changes the stored form.
    bool Serialize(qISerializer& s) override { return qIGameCall::Serialize(s) && s.SerializeString(m_sTag, "Tag"); }
    void Call() override
    {
        Ran().push_back(m_sTag.GetData());
        m_pSeenArgs = GetArgs();
        // The hook runs after the tag is logged, so whatever it does appears behind this call in
        // the log, and it may even clear the log.
        if (m_fnOnCall)
            m_fnOnCall();
    }
    // Entering and leaving the scene are logged too. Tests that want to see runs alone clear the
    // log after Start.
    void OnEnterScene() override { Ran().push_back(std::string("enter ") + m_sTag.GetData()); }
    void OnExitScene() override { Ran().push_back(std::string("exit ") + m_sTag.GetData()); }

    qCTString<qChar> m_sTag;
    const qSGameCallArgs* m_pSeenArgs = nullptr;
    std::function<void()> m_fnOnCall;
};
Q_META_CLASS_REGISTER(qCRecordingGameCall, qIGameCall, MetaClassOption_None, nullptr)

namespace
{
// An owner that answers every look-up with one object and one context.
class CTestOwner : public qIGoPtrOwner
{
public:
    qSGoPtrContext GetContext(const qCTStringRef<qChar>&) override { return {}; }
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override
    {
        // Stored as context, colon, name, so a look-up of "door" in "level" leaves "level:door".
        // The tests use this to prove who was asked, since the answer is null by default.
        m_sAsked = std::string(context.GetData(), context.GetLength()) + ":" + std::string(name.GetData(), name.GetLength());
        return m_pAnswer;
    }
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override { lister.OnContext("level"_qs); }
    qCGameObject* m_pAnswer = nullptr;
    std::string m_sAsked;
};

// A holder that streams one signal, as owners do.
class qCSignalHolder : public qISerializable
{
    Q_META_CLASS(qCSignalHolder, 0x7E5C0402u)

public:
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && SerializeGameCallSignal(s, m_oSignal);
    }
    // Must stay declared before the signal: members are built in this order and destroyed in
    // reverse, so the owner exists for as long as the signal points to it.
    CTestOwner m_oOwner;
    qCGameCallSignal m_oSignal{&m_oOwner};
};
} // namespace
Q_META_CLASS_REGISTER(qCSignalHolder, qISerializable, MetaClassOption_NoCopy, nullptr)

namespace
{
class GameCall : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        Ran().clear();
        m_oScene.StartGame();
    }
    // One scaled update of elapsed seconds of scene time.
    void Advance(f32 elapsed)
    {
        // The clock is a member, so successive calls within one test continue the same time line.
        m_oTime.Advance(elapsed);
        m_oScene.Update(m_oTime);
    }
    // The signal takes over the call. The returned pointer is for setting fields or a hook and is
    // valid until the signal deletes the call.
    qCRecordingGameCall* Add(qCGameCallSignal& signal, const char* tag, f32 delay = 0.0f)
    {
        auto* call = new qCRecordingGameCall(tag, delay);
        signal.AddCall(call, true);
        return call;
    }

    qSTime m_oTime;
    qCGameScene m_oScene;
    CTestOwner m_oOwner;
    qSGameCallArgs m_oArgs;
};

using Lines = std::vector<std::string>;

TEST_F(GameCall, QueueOrderFollowsTriggerTimeThenAttachOrderThenNewestFiring)
{
    qCGameCallSignal signal(&m_oOwner);
    Add(signal, "A");
    Add(signal, "B");
    Add(signal, "C");
    signal.Start(&m_oScene);
    // Drops the "enter" lines that Start has just logged.
    Ran().clear();
    signal.Fire(m_oArgs);
    EXPECT_TRUE(Ran().empty()) << "firing only queues";
    Advance(0.1f);
    EXPECT_EQ(Ran(), (Lines{"A", "B", "C"}));

    qCGameCallSignal other(&m_oOwner);
    Add(other, "X");
    other.Start(&m_oScene);
    Ran().clear();
    // Both signals fire at the same scene time without delay, so all four entries are due
    // together. The later firing goes to the front as X, while A, B and C keep their attach order
    // within their own firing.
    signal.Fire(m_oArgs);
    other.Fire(m_oArgs);
    Advance(0.1f);
    EXPECT_EQ(Ran(), (Lines{"X", "A", "B", "C"})) << "a later firing runs before equal trigger times";
    other.Stop();
    signal.Stop();
}

TEST_F(GameCall, DelaysCountInSceneTimeUnderPauseAndTimeScale)
{
    qCGameCallSignal signal(&m_oOwner);
    Add(signal, "late", 1.0f);
    Add(signal, "early", 0.5f);
    signal.Start(&m_oScene);
    Ran().clear();
    // From here "early" is due after 0.5 s and "late" after 1.0 s. The step of 0.4 s reaches
    // neither, the next 0.1 s reaches "early", and "late" has 0.5 s left.
    signal.Fire(m_oArgs);
    Advance(0.4f);
    EXPECT_TRUE(Ran().empty());
    Advance(0.1f);
    EXPECT_EQ(Ran(), (Lines{"early"}));

    m_oScene.SetPaused(true);
    // Ten updates of 0.5 s make 5 s, far beyond what "late" still needs, so it would run if paused
    // time counted.
    for (int i = 0; i < 10; ++i)
    {
        qSTime time;
        time.m_fElapsed = 0.5f;
        m_oScene.Update(time);
    }
    EXPECT_EQ(Ran(), (Lines{"early"})) << "a paused scene runs nothing and its time stands";
    m_oScene.SetPaused(false);

    // Half speed: the remaining 0.5 s of scene time take 1 s of real time.
    m_oScene.SetTimeScale(0.5f);
    const bool flags[2] = {false, false};
    qSTime real;
    real.m_fElapsed = 0.8f;
    // Frame takes real time and applies the scale, unlike Advance, which updates the scene
    // directly. 0.8 s becomes 0.4 s and leaves 0.1 s to go; the following 0.2 s becomes exactly
    // that.
    m_oScene.Frame(real, flags);
    EXPECT_EQ(Ran(), (Lines{"early"}));
    real.m_fElapsed = 0.2f;
    m_oScene.Frame(real, flags);
    EXPECT_EQ(Ran(), (Lines{"early", "late"}));
    signal.Stop();
}

TEST_F(GameCall, CallsFiredFromARunningCallRunInTheSamePassBeforeLaterEntries)
{
    qCGameCallSignal first(&m_oOwner);
    qCGameCallSignal nested(&m_oOwner);
    Add(nested, "nested");
    qCRecordingGameCall* trigger = Add(first, "trigger");
    Add(first, "later", 0.5f);
    first.Start(&m_oScene);
    nested.Start(&m_oScene);
    trigger->m_fnOnCall = [&] {
        // A failed ASSERT returns from the lambda alone, so it prevents the null dereference below
        // but does not end the test.
        ASSERT_NE(trigger->GetArgs(), nullptr);
        nested.Fire(*trigger->GetArgs());
    };
    Ran().clear();
    first.Fire(m_oArgs);
    // The nested call is queued while this pass is running and is due at once, so it runs in the
    // same pass. "later" is due at 0.5 s and waits for the second step, which reaches 0.6 s.
    Advance(0.1f);
    EXPECT_EQ(Ran(), (Lines{"trigger", "nested"}));
    Advance(0.5f);
    EXPECT_EQ(Ran(), (Lines{"trigger", "nested", "later"}));
    EXPECT_EQ(trigger->GetArgs(), nullptr) << "arguments are visible only while the call runs";
    nested.Stop();
    first.Stop();
}

TEST_F(GameCall, StoppingOrDeletingRemovesQueuedEntries)
{
    qCGameCallSignal signal(&m_oOwner);
    Add(signal, "A", 1.0f);
    Add(signal, "B", 1.0f);
    signal.Start(&m_oScene);
    signal.Fire(m_oArgs);
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 2u);
    Ran().clear();
    // Stop tells the calls they leave the scene, in attach order, and takes their two entries out
    // of the queue without running them.
    signal.Stop();
    EXPECT_EQ(Ran(), (Lines{"exit A", "exit B"}));
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 0u);
    EXPECT_FALSE(signal.IsActive());
    signal.Fire(m_oArgs);
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 0u) << "a stopped signal queues nothing";

    // Deleting calls, or the whole signal, while entries wait leaves none behind.
    signal.Start(&m_oScene);
    signal.Fire(m_oArgs);
    // Removes A together with its waiting entry; B's entry stays.
    signal.DeleteCall(0);
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 1u);
    {
        // This signal is destroyed at the end of the block without a Stop. Its destructor has to
        // withdraw the entry, or the scene would later run a call that no longer exists.
        qCGameCallSignal doomed(&m_oOwner);
        Add(doomed, "D", 0.5f);
        doomed.Start(&m_oScene);
        doomed.Fire(m_oArgs);
    }
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 1u);
    Ran().clear();
    // Two seconds pass every delay used above, so any entry left behind by mistake would run now
    // and show in the log.
    Advance(2.0f);
    EXPECT_EQ(Ran(), (Lines{"B"}));
    signal.Stop();
}

TEST_F(GameCall, StopGameDropsEntriesUnrun)
{
    qCGameCallSignal signal(&m_oOwner);
    Add(signal, "A", 5.0f);
    signal.Start(&m_oScene);
    signal.Fire(m_oArgs);
    // Here the scene ends first, while the signal is still started. The queue must be emptied from
    // the scene's side, and stopping the signal afterwards must still work.
    m_oScene.StopGame();
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 0u);
    signal.Stop();
}

TEST_F(GameCall, DisabledCallsDescriptionsAndMaxDelay)
{
    qCGameCallSignal signal(&m_oOwner);
    qCTString<qChar> text;
    signal.GetDescription(text);
    EXPECT_STREQ(text.GetData(), "empty");
    EXPECT_EQ(signal.GetMaxDelay(), 0.0f);
    qCRecordingGameCall* off = Add(signal, "off", 3.0f);
    // A disabled call still counts in the description, but its delay of 3 s is ignored for the
    // maximum and firing does not queue it. With "on" added, the maximum is therefore 2 s and one
    // entry is queued.
    off->m_bEnable = false;
    signal.GetDescription(text);
    EXPECT_STREQ(text.GetData(), "1 call");
    EXPECT_EQ(signal.GetMaxDelay(), 0.0f);
    Add(signal, "on", 2.0f);
    signal.GetDescription(text);
    EXPECT_STREQ(text.GetData(), "2 calls");
    EXPECT_EQ(signal.GetMaxDelay(), 2.0f);
    signal.Start(&m_oScene);
    signal.Fire(m_oArgs);
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 1u);
    signal.Stop();
}

TEST_F(GameCall, ACallAddedToAnActiveSignalStartsAndLookUpsGoToTheSignalOwner)
{
    qCGameCallSignal signal(&m_oOwner);
    // Started while empty, so the call added next has to be told about the scene by AddCall
    // itself.
    signal.Start(&m_oScene);
    Ran().clear();
    qCRecordingGameCall* call = Add(signal, "late");
    EXPECT_EQ(Ran(), (Lines{"enter late"}));
    EXPECT_EQ(call->GetSignal(), &signal);
    EXPECT_EQ(call->FindGo("door"_qs, "level"_qs), nullptr);
    EXPECT_EQ(m_oOwner.m_sAsked, "level:door");

    EXPECT_EQ(signal.GetOwnerAtom(), nullptr) << "the owner is no game atom";
    qCGameObject object;
    qCGameCallSignal objectSignal(&object);
    // The cast gives the object's address as its atom base, which may differ from the address of
    // the object itself.
    EXPECT_EQ(objectSignal.GetOwnerAtom(), static_cast<qIGameAtom*>(&object));

    qCRecordingGameCall loose("loose");
    m_oOwner.m_sAsked.clear();
    EXPECT_EQ(loose.FindGo("door"_qs, "level"_qs), nullptr);
    EXPECT_TRUE(m_oOwner.m_sAsked.empty()) << "a detached call asks nobody";
    signal.Stop();
}

TEST_F(GameCall, ACallThatRefiresItselfWithoutDelayIsBoundedPerPass)
{
    CLogCapture log;
    qCGameCallSignal signal(&m_oOwner);
    qCRecordingGameCall* call = Add(signal, "loop");
    signal.Start(&m_oScene);
    u32 runs = 0;
    // Each run queues the call again for the same moment, so without a limit the pass would never
    // end. It stops after kMaxEntriesPerPass runs, leaving the last firing in the queue and a
    // message in the log.
    call->m_fnOnCall = [&] {
        ++runs;
        // Keeps the shared log from growing by one entry per run.
        Ran().clear();
        signal.Fire(*call->GetArgs());
    };
    signal.Fire(m_oArgs);
    Advance(0.1f);
    EXPECT_EQ(runs, qCGameCallScheduleStep::kMaxEntriesPerPass);
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 1u);
    EXPECT_TRUE(log.Contains("keeps firing")) << log.Text();
    signal.Stop();
}

TEST_F(GameCall, StoredFormRoundTripsAndAttachesCalls)
{
    qCSignalHolder holder;
    Add(holder.m_oSignal, "A", 0.25f)->m_bEnable = false;
    Add(holder.m_oSignal, "B", 1.5f);
    const std::vector<u8> bytes = SaveBinaryBytes(holder);
    ASSERT_FALSE(bytes.empty());

    qCSignalHolder loaded;
    ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
    ASSERT_EQ(loaded.m_oSignal.GetAttachedCalls().GetCount(), 2u);
    auto* a = static_cast<qCRecordingGameCall*>(loaded.m_oSignal.GetCall(0));
    auto* b = static_cast<qCRecordingGameCall*>(loaded.m_oSignal.GetCall(1));
    EXPECT_STREQ(a->m_sTag.GetData(), "A");
    EXPECT_FALSE(a->m_bEnable);
    EXPECT_EQ(a->m_fDelay, 0.25f);
    EXPECT_TRUE(b->m_bEnable);
    EXPECT_EQ(b->m_fDelay, 1.5f);
    // Loading must attach the calls to the signal that read them, otherwise their look-ups would
    // have no owner to go to.
    EXPECT_EQ(a->GetSignal(), &loaded.m_oSignal);

    // Assign clones the calls into another signal.
    qCGameCallSignal copy(&m_oOwner);
    copy.Assign(loaded.m_oSignal);
    ASSERT_EQ(copy.GetAttachedCalls().GetCount(), 2u);
    EXPECT_EQ(static_cast<qCRecordingGameCall*>(copy.GetCall(1))->m_fDelay, 1.5f);
}

// Reads like a file of format 1.7: signals hold no version words.
class CFormatSevenLoader : public CRecordingLoader
{
public:
    using CRecordingLoader::CRecordingLoader;
    // Reports 1.7 whatever the records were saved as; the signal's reading code chooses its layout
    // by this value.
    qSClassVersion GetVersion() const override { return {1, 7}; }
};

TEST_F(GameCall, AFormatSevenSignalIsTheCallVectorAlone)
{
    qCSignalHolder holder;
    Add(holder.m_oSignal, "A", 0.25f);
    Add(holder.m_oSignal, "B");
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&holder, "Root"));

    // The holder's body ends with the signal: u32 1, the call vector, u32 1, bool false.
    ASSERT_GE(records.size(), 4u);
    ASSERT_EQ(records[records.size() - 1].m_cKind, 'B');
    ASSERT_EQ(records[records.size() - 2].m_cKind, 'U');
    // Drops the trailing u32 and bool, which the older layout does not have.
    CRecords old(records.begin(), records.end() - 2);
    // Walks back to the last vector length and stops one past it. If that record sits at index 7,
    // lengthAt is 8, and the word in front of the vector is at index 6, which is lengthAt - 2.
    size_t lengthAt = old.size();
    while (lengthAt && old[lengthAt - 1].m_sLabel != "Vector.Length")
        --lengthAt;
    // Guards the subtraction: 0 means no length was found, and 1 would mean nothing stands in
    // front of it.
    ASSERT_GT(lengthAt, 1u);
    ASSERT_EQ(old[lengthAt - 2].m_cKind, 'U');
    ASSERT_EQ(old[lengthAt - 2].m_uValue, 1u);
    old.erase(old.begin() + std::ptrdiff_t(lengthAt - 2));

    qCSignalHolder back;
    CFormatSevenLoader loader(old);
    ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
    ASSERT_EQ(back.m_oSignal.GetAttachedCalls().GetCount(), 2u);
    EXPECT_STREQ(static_cast<qCRecordingGameCall*>(back.m_oSignal.GetCall(0))->m_sTag.GetData(), "A");
    EXPECT_EQ(static_cast<qCRecordingGameCall*>(back.m_oSignal.GetCall(0))->m_fDelay, 0.25f);
    EXPECT_EQ(static_cast<qIGameCall*>(back.m_oSignal.GetCall(1))->GetSignal(), &back.m_oSignal);

    // Read as format 1.16, the same records lack the words the signal expects.
    qCSignalHolder refused;
    CRecordingLoader current(old);
    EXPECT_FALSE(current.SerializeRoot(&refused, "Root"));
}
} // namespace
