/*
 * Checks when a counter fires its threshold signal, how its arithmetic behaves at the i32 limits,
 * how it compares with its threshold, and what survives streaming and saved state. The firing
 * cases put a counter in a logic scene, attach a marking call to its signal, enter the scene and
 * then step it. Firings show up only once the scene advances, so Fired both runs the queue and
 * counts the marks. The comparison and streaming cases use bare counters with no scene and start
 * the meta system themselves.
 */
#include "game_objects/Counter.h"
#include "TimedLogicTestSupport.h"

#include "meta/MetaMethod.h"
#include "meta/Variant.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using Marks = std::vector<std::string>;

namespace
{
constexpr i32 kMax = std::numeric_limits<i32>::max();
constexpr i32 kMin = std::numeric_limits<i32>::min();

// The number of threshold firings that the steps make, run through the scene's queue.
u32 Fired(CLogicScene& s)
{
    LogicMarks().clear();
    s.Advance(0.0f);
    return u32(LogicMarks().size());
}
} // namespace

TEST(Counter, OnlyTheStepUpLandingOnTheThresholdFires)
{
    CLogicScene s;
    auto* counter = s.Add<qCCounterGo>("C");
    CLogicScene::Mark(counter->m_oThresholdSignal, "hit");
    s.Enter();
    EXPECT_EQ(counter->Sc_GetCurrent(), 0);
    // Four steps take the count from 0 to 4, one short of the default threshold of 5.
    for (u32 i = 0; i < 4; ++i)
        counter->Sc_IncrementByOne();
    EXPECT_EQ(Fired(s), 0u);
    counter->Sc_IncrementByOne();
    EXPECT_EQ(Fired(s), 1u) << "the fifth step lands on 5";
    counter->Sc_IncrementByOne();
    EXPECT_EQ(Fired(s), 0u);
    // The count goes 6, 5, 4 and back to 5. It passes the threshold on the way down as well, so a
    // result of 1 shows that only the upward step fired.
    counter->Sc_DecrementByOne();
    counter->Sc_DecrementByOne();
    counter->Sc_IncrementByOne();
    EXPECT_EQ(Fired(s), 1u) << "back below and up again";

    // Reaching the threshold any other way fires nothing.
    counter->Sc_SetCurrent(4);
    counter->Sc_Increment(1);
    counter->Sc_SetCurrent(5);
    counter->m_tInitialValue = 5;
    counter->Sc_Reset();
    EXPECT_EQ(Fired(s), 0u);
}

TEST(Counter, StepsWrapAtTheIntegerLimits)
{
    struct Case
    {
        i32 m_iCurrent;
        i32 m_iThreshold;
        bool m_bUp;
        i32 m_iAfter;
        u32 m_uFired;
    };
    // The threshold is compared with the wrapped result. From kMax a step up gives kMin, which
    // fires in the second row, where the threshold is kMin, but not in the third, where it is 0.
    const Case cases[] = {
        {-1, 0, true, 0, 1},
        {kMax, kMin, true, kMin, 1},
        {kMax, 0, true, kMin, 0},
        {kMin, kMax, false, kMax, 0}, // the step down never fires
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_iCurrent);
        CLogicScene s;
        auto* counter = s.Add<qCCounterGo>("C");
        CLogicScene::Mark(counter->m_oThresholdSignal, "hit");
        s.Enter();
        // Set before the count, and neither assignment fires, so any mark counted below comes from
        // the single step.
        counter->m_iThreshold = c.m_iThreshold;
        counter->Sc_SetCurrent(c.m_iCurrent);
        // Through the reflection, as level scripts call it.
        const char* name = c.m_bUp ? "Sc_IncrementByOne" : "Sc_DecrementByOne";
        ASSERT_TRUE(InvokeMetaMethodByName(counter, qCCounterGo::GetStaticMetaClass(), qCTStringRef<qChar>(name), {}));
        EXPECT_EQ(counter->Sc_GetCurrent(), c.m_iAfter);
        EXPECT_EQ(Fired(s), c.m_uFired);
    }
    // The shared steps wrap too.
    CLogicScene s;
    auto* counter = s.Add<qCCounterGo>("C");
    s.Enter();
    // Taking 1 from the lowest value must give the highest, the same wrap as the single step down.
    counter->Sc_SetCurrent(kMin);
    counter->Sc_Decrement(1);
    EXPECT_EQ(counter->Sc_GetCurrent(), kMax);
}

TEST(Counter, ThresholdTests)
{
    struct Case
    {
        i32 m_iCurrent;
        bool m_abAnswers[6]; // >=, >, <=, <, ==, !=
    };
    // The threshold is left at its default of 5, so the rows stand for equal, above and below. The
    // columns follow the order of the methods array, and the two must be changed together.
    const Case cases[] = {
        {5, {true, false, true, false, true, false}},
        {6, {true, true, false, false, false, true}},
        {4, {false, false, true, true, false, true}},
    };
    const char* methods[6] = {"Sc_IsGreaterOrEqualThreshold", "Sc_IsGreaterThreshold", "Sc_IsLowerOrEqualThreshold",
                              "Sc_IsLowerThreshold",          "Sc_IsEqualThreshold",   "Sc_IsNotEqualThreshold"};
    EnsureMetaStarted();
    qCCounterGo counter;
    for (const Case& c : cases)
    {
        counter.Sc_SetCurrent(c.m_iCurrent);
        for (u32 i = 0; i < 6; ++i)
        {
            qCVariant result;
            ASSERT_TRUE(InvokeMetaMethodByName(&counter, qCCounterGo::GetStaticMetaClass(),
                                               qCTStringRef<qChar>(methods[i]), {}, &result));
            EXPECT_EQ(*result.GetValueAs<bool>(), c.m_abAnswers[i]) << c.m_iCurrent << " " << methods[i];
        }
    }
}

TEST(Counter, StreamAndStateIgnoringTheSavableFlag)
{
    EnsureMetaStarted();
    qCCounterGo counter;
    // The flag is streamed along with the rest, so the counter loaded below is not savable either.
    // That is what gives the later state check its meaning.
    counter.m_bSavable = false;
    counter.m_tInitialValue = -3;
    counter.m_iThreshold = 12;
    counter.m_oThresholdSignal.AddCall(new qCLogicMarkCall("hit"), true);
    CRecords records;
    {
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&counter, "Root"));
    }
    qCCounterGo back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
    EXPECT_FALSE(back.m_bSavable);
    EXPECT_EQ(back.m_tInitialValue, -3);
    EXPECT_EQ(back.m_iThreshold, 12);
    EXPECT_EQ(back.m_oThresholdSignal.GetAttachedCalls().GetCount(), 1u);

    qCCounterGoState state;
    // Set after streaming, so the loaded counter can get 7 only from the state object.
    counter.Sc_SetCurrent(7);
    counter.SaveState(&state);
    EXPECT_EQ(state.m_iCurrentValue, 7);
    back.LoadState(&state);
    EXPECT_EQ(back.Sc_GetCurrent(), 7) << "a counter takes its count back even when not savable";
    EXPECT_EQ(back.GetSaveStateClass(), qCCounterGoState::GetStaticMetaClass());
}
