/*
 * Tests the game calls that branch, pick at random or write to the log, running each in a real
 * game scene. A root signal holds the call under test, and marker calls in the nested signals add
 * their tags to one shared list, which shows what ran. The usual order is to build the tree, start
 * the root on the scene, fire it, and advance the scene so that the queued calls run. Stopping the
 * root has to reach the whole tree, including calls still waiting for their delay. Stored forms
 * are checked by saving and loading the calls.
 */
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameScene.h"
#include "GameTestSupport.h"
#include "MarkGameCallTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Passed by address as a template argument to the marker call, which is why the list sits behind a
// function. Being static, it outlives each test and has to be cleared in SetUp.
std::vector<std::string>& Marks()
{
    static std::vector<std::string> s_Marks;
    return s_Marks;
}
} // namespace

class qCMarkGameCall : public qCTMarkGameCall<&Marks>
{
    Q_META_CLASS(qCMarkGameCall, 0x7E5C0601u)

public:
    using qCTMarkGameCall::qCTMarkGameCall;
};
Q_META_CLASS_REGISTER(qCMarkGameCall, qIGameCall, MetaClassOption_None, nullptr)

namespace
{
// An owner that finds no objects and lists no contexts. Signals are built with an owner, but the
// calls used here never need one to resolve anything.
class CNoOwner : public qIGoPtrOwner
{
public:
    qSGoPtrContext GetContext(const qCTStringRef<qChar>&) override { return {}; }
    qCGameObject* FindGo(const qCTStringRef<qChar>&, const qCTStringRef<qChar>&) override { return nullptr; }
    void EnumerateContexts(qIGoPtrOwnerContextLister&) override {}
};

using A = qCFixedGameTest::EAnswer;
using Lines = std::vector<std::string>;

class BuiltinGameCalls : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        Marks().clear();
        m_oScene.StartGame();
    }
    // Time moves first, then the scene updates with the new time. Firing only queues work, so a
    // test has to call this before it looks at the marks.
    void Advance(f32 elapsed)
    {
        m_oTime.Advance(elapsed);
        m_oScene.Update(m_oTime);
    }
    static void Mark(qCGameCallSignal& signal, const char* tag, f32 delay = 0.0f)
    {
        auto* call = new qCMarkGameCall(tag);
        call->m_fDelay = delay;
        signal.AddCall(call, true);
    }
    // A conditional call in the root signal, with "yes" and "no" calls.
    qCConditionalGameCall* AddConditional(qIGameTest* test, f32 delay = 0.0f)
    {
        auto* call = new qCConditionalGameCall;
        call->m_oProbe.SetTest(test);
        // The delay goes to the branch calls and not to the conditional call. The condition is
        // therefore decided without waiting, and just the chosen mark is late.
        Mark(call->m_oSignalSuccess, "yes", delay);
        Mark(call->m_oSignalFailure, "no", delay);
        m_oRoot.AddCall(call, true);
        return call;
    }

    qSTime m_oTime;
    qCGameScene m_oScene;
    CNoOwner m_oOwner;
    // Declared after the scene and the owner and so destroyed before them; both still exist while
    // the root takes down its calls.
    qCGameCallSignal m_oRoot{&m_oOwner};
    qSGameCallArgs m_oArgs;
};

TEST_F(BuiltinGameCalls, ConditionalFiresTheBranchOfTheFinalValue)
{
    struct SCase
    {
        A m_eAnswer;
        bool m_bNegate;
        Lines m_vExpected;
    };
    // Negation swaps the branches: a true answer with negation fires "no". A test that can't be
    // evaluated fires neither branch instead of counting as false.
    const SCase cases[] = {
        {A::True, false, {"yes"}},
        {A::False, false, {"no"}},
        {A::True, true, {"no"}},
        {A::False, true, {"yes"}},
        {A::NotEvaluable, false, {}},
    };
    for (const SCase& c : cases)
    {
        // Each case gets its own root, so no branch from an earlier case can add a mark.
        qCGameCallSignal root(&m_oOwner);
        auto* call = new qCConditionalGameCall;
        call->m_oProbe.SetTest(new qCFixedGameTest(c.m_eAnswer, c.m_bNegate));
        Mark(call->m_oSignalSuccess, "yes");
        Mark(call->m_oSignalFailure, "no");
        root.AddCall(call, true);
        root.Start(&m_oScene);
        // Cleared after Start, so the comparison covers only what firing brings about.
        Marks().clear();
        root.Fire(m_oArgs);
        Advance(0.1f);
        EXPECT_EQ(Marks(), c.m_vExpected) << int(c.m_eAnswer) << c.m_bNegate;
        root.Stop();
    }

    // Without a test nothing fires.
    qCConditionalGameCall* bare = AddConditional(nullptr);
    qCTString<qChar> label;
    bare->GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "None ?");
    m_oRoot.Start(&m_oScene);
    Marks().clear();
    m_oRoot.Fire(m_oArgs);
    Advance(0.1f);
    EXPECT_TRUE(Marks().empty());
    m_oRoot.Stop();
}

TEST_F(BuiltinGameCalls, StoppingTheOwnerSilencesTheWholeTree)
{
    auto* test = new qCFixedGameTest(A::True);
    qCConditionalGameCall* call = AddConditional(test, 1.0f);
    m_oRoot.Start(&m_oScene);
    EXPECT_TRUE(call->m_oSignalSuccess.IsActive());
    // Starting the root passes through the conditional call to its test and its branch signals,
    // exactly once.
    EXPECT_EQ(test->m_iStarts, 1);
    m_oRoot.Fire(m_oArgs);
    // 0.1 seconds is enough for the condition to pick its branch but less than the branch's delay
    // of 1 second, so one call is left queued.
    Advance(0.1f);
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 1u) << "the success branch waits its delay";
    m_oRoot.Stop();
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 0u);
    EXPECT_FALSE(call->m_oSignalSuccess.IsActive());
    EXPECT_EQ(test->m_iStops, 1);
    // Goes well past the 1 second delay. If the stop had left the queued call alive, its mark
    // would appear now.
    Advance(2.0f);
    EXPECT_TRUE(Marks().empty());

    // Deleting a running tree leaves nothing queued either.
    m_oRoot.Start(&m_oScene);
    m_oRoot.Fire(m_oArgs);
    Advance(0.1f);
    // Deletes the calls without a Stop first. The pointers call and test are dangling from here
    // on.
    m_oRoot.DeleteCalls();
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 0u);
}

TEST_F(BuiltinGameCalls, RandomPicksByWeight)
{
    auto pick = [](std::initializer_list<f32> weights, u32 draws, std::vector<u32>& counts) {
        qCRandomGameCall call;
        for (f32 weight : weights)
            call.CreateEntry()->m_fProbability = weight;
        // Refilled with zeros on each use, so one vector can serve several runs.
        counts.assign(weights.size(), 0);
        for (u32 i = 0; i < draws; ++i)
            ++counts[u32(call.PickEntry())];
    };
    std::vector<u32> counts;
    // A fixed seed makes the draws the same on every run. Equal weights should give about 1000 of
    // 2000 each, and the limit of 800 leaves room for chance.
    qSRand(1);
    pick({1.0f, 0.0f, 1.0f}, 2000, counts);
    EXPECT_EQ(counts[1], 0u) << "a weight-0 entry after another is never picked";
    EXPECT_GT(counts[0], 800u);
    EXPECT_GT(counts[2], 800u);

    pick({1.0f, 3.0f}, 4000, counts);
    // The share is the weight over the sum, 1 / (1 + 3) = 0.25. The tolerance allows 880 to 1120
    // picks out of 4000.
    EXPECT_NEAR(double(counts[0]) / 4000.0, 0.25, 0.03);

    pick({0.0f, 0.0f}, 2000, counts);
    EXPECT_GT(counts[0], 800u) << "all weights 0: uniform";
    EXPECT_GT(counts[1], 800u);

    // With weights 0 and 1 the first is picked exactly when rand() % 1000 is 0.
    qSRand(7);
    std::vector<bool> expected;
    for (int i = 0; i < 5000; ++i)
        expected.push_back(qRand() % 1000 == 0);
    // The same seed is replayed for the picks. They match the list only if every pick takes
    // exactly one number from the generator; one extra draw would shift all later results.
    qSRand(7);
    qCRandomGameCall call;
    call.CreateEntry()->m_fProbability = 0.0f;
    call.CreateEntry()->m_fProbability = 1.0f;
    for (bool first : expected)
        ASSERT_EQ(call.PickEntry() == 0, first);

    qCRandomGameCall single;
    single.CreateEntry()->m_fProbability = 0.0f;
    qSRand(3);
    // Remembers the first number of this seed. After reseeding and picking, the generator must
    // still deliver it.
    const u32 firstDraw = qRand();
    qSRand(3);
    EXPECT_EQ(single.PickEntry(), 0);
    EXPECT_EQ(qRand(), firstDraw) << "one entry draws nothing";
}

TEST_F(BuiltinGameCalls, RandomEntriesLabelsLifecycleAndStoredForm)
{
    auto* call = new qCRandomGameCall;
    call->CreateEntry()->m_fProbability = 1.0f;
    call->CreateEntry()->m_fProbability = 3.0f;
    qCTString<qChar> label;
    call->GetEntry(0)->GetClassLabel(label);
    // Labels show the weight as a share of the total: 1 of 4 is 25%, and 3 of 4 is 75%.
    EXPECT_STREQ(label.GetData(), "Signal 0 ( 25%)");
    call->GetEntry(1)->GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "Signal 1 ( 75%)");
    Mark(call->GetEntry(0)->m_oSignal, "one");
    Mark(call->GetEntry(1)->m_oSignal, "three");
    m_oRoot.AddCall(call, true);
    m_oRoot.Start(&m_oScene);
    EXPECT_TRUE(call->GetEntry(1)->m_oSignal.IsActive());

    qCRandomGameCallEntry* late = call->CreateEntry();
    EXPECT_TRUE(late->m_oSignal.IsActive()) << "an entry added while running starts at once";
    // The copy goes in right after its source. Entry 1 is copied to index 2, and the entry added
    // late moves on to index 3.
    ASSERT_TRUE(call->DuplicateEntry(1));
    EXPECT_EQ(call->GetEntryCount(), 4u);
    EXPECT_TRUE(call->GetEntry(2)->m_oSignal.IsActive());
    EXPECT_EQ(call->GetEntry(2)->m_fProbability, 3.0f);
    EXPECT_EQ(call->GetEntry(2)->GetOwnerCall(), call);
    // Removed from the back, since taking out index 2 first would shift the other one. The two
    // original entries remain, and late must not be used any more.
    call->RemoveEntry(3);
    call->RemoveEntry(2);

    m_oRoot.Fire(m_oArgs);
    Advance(0.1f);
    // One entry is picked per firing. No seed is set in this test, so only the number of marks is
    // checked and not which one it is.
    ASSERT_EQ(Marks().size(), 1u);

    // Save, load, the entries keep their weights and calls.
    m_oRoot.Stop();
    qCRandomGameCall loaded;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(*call), loaded));
    ASSERT_EQ(loaded.GetEntryCount(), 2u);
    EXPECT_EQ(loaded.GetEntry(1)->m_fProbability, 3.0f);
    // The loaded entry must point to the call that now holds it, not to the one it was saved from.
    EXPECT_EQ(loaded.GetEntry(1)->GetOwnerCall(), &loaded);
    EXPECT_EQ(loaded.GetEntry(1)->m_oSignal.GetAttachedCalls().GetCount(), 1u);
    call->RemoveEntry(0);
    EXPECT_EQ(call->GetEntryCount(), 1u) << "removal while stopped still deletes";
}

TEST_F(BuiltinGameCalls, LogCallLabelsWritesAndRefusesUnknownLevels)
{
    qCLogGameCall call;
    call.m_eLevel = qSLogLevel::Error;
    call.m_sMsg = "x"_qs;
    qCTString<qChar> label;
    call.GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "Error x");

    // A copy goes into the signal, and the local call stays free to be saved and changed below.
    m_oRoot.AddCall(new qCLogGameCall(call), true);
    m_oRoot.Start(&m_oScene);
    {
        // The inner block ends this capture before the second one further down begins.
        CLogCapture log;
        m_oRoot.Fire(m_oArgs);
        Advance(0.1f);
        EXPECT_TRUE(log.Contains("x", qSLogLevel::Error)) << log.Text();
    }
    m_oRoot.Stop();

    qCLogGameCall loaded;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(call), loaded));
    EXPECT_EQ(loaded.m_eLevel, qSLogLevel::Error);
    EXPECT_STREQ(loaded.m_sMsg.GetData(), "x");

    // A value that the reader does not accept as a level. Saving writes it as it is, so the
    // refusal has to come from loading.
    call.m_eLevel = qSLogLevel::EType(6);
    CLogCapture log;
    qCLogGameCall refused;
    EXPECT_FALSE(LoadBinaryBytes(SaveBinaryBytes(call), refused));
    // The bad level is not taken over when loading fails; the call still has Info.
    EXPECT_EQ(refused.m_eLevel, qSLogLevel::Info);
}
} // namespace
