/*
 * Drives the game variables with hand-picked values: a delay is started, extended, stopped and
 * reset against clock times passed in as arguments, so no real time has to pass. Binary save and
 * load then show that the initial value travels and the current value does not, which makes Reset
 * the step that brings a loaded variable to its stored setting. The meta classes are asked to
 * create instances and to refuse copying them.
 */
#include "game_framework/GameVariable.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class GameVariable : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(GameVariable, DelayTiming)
{
    qCDelayGameVar delay(2.0f);
    EXPECT_TRUE(delay.IsElapsed(0.0f)) << "never started";
    EXPECT_FALSE(delay.IsRunning(0.0f));
    EXPECT_EQ(delay.GetRemaining(5.0f), 0.0f);

    // Started at 10 with a duration of 2, the delay ends at 12; that instant already counts as
    // elapsed, so the delay runs up to but not including 12.
    delay.Start(10.0f);
    EXPECT_TRUE(delay.IsRunning(11.9f));
    EXPECT_FALSE(delay.IsElapsed(11.9f));
    EXPECT_EQ(delay.GetRemaining(11.5f), 0.5f);
    EXPECT_TRUE(delay.IsElapsed(12.0f));
    EXPECT_FALSE(delay.IsRunning(12.0f));

    delay.RestartIfElapsed(11.0f);
    EXPECT_EQ(delay.GetEndTime(), 12.0f) << "a running delay is not restarted";
    delay.RestartIfElapsed(13.0f);
    EXPECT_EQ(delay.GetEndTime(), 15.0f);

    delay.Stop();
    delay.Extend(13.0f, 1.0f);
    EXPECT_EQ(delay.GetValue(), 2.0f) << "a stopped delay is not extended";
    delay.Start(20.0f);
    // The end moves from 22 to 23 and the duration grows from 2 to 3 with it, which is why the
    // start at 30 below ends at 33.
    delay.Extend(21.0f, 1.0f);
    EXPECT_EQ(delay.GetEndTime(), 23.0f);
    delay.Start(30.0f);
    EXPECT_EQ(delay.GetEndTime(), 33.0f) << "the next start uses the longer duration";

    delay.Reset();
    EXPECT_EQ(delay.GetValue(), 2.0f) << "reset restores the stored duration";
    EXPECT_TRUE(delay.IsElapsed(30.5f));
}

TEST_F(GameVariable, FilesHoldOnlyTheInitialValue)
{
    qCDelayGameVar delay(3.0f);
    delay.SetValue(7.0f);
    qCDelayGameVar loadedDelay;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(delay), loadedDelay));
    EXPECT_EQ(loadedDelay.GetInitialValue(), 3.0f);
    EXPECT_EQ(loadedDelay.GetValue(), 1.0f) << "the current value is the constructor's until Reset";
    loadedDelay.Reset();
    EXPECT_EQ(loadedDelay.GetValue(), 3.0f);

    qCUIntGameVar count(42u);
    qCUIntGameVar loadedCount;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(count), loadedCount));
    EXPECT_EQ(loadedCount.GetInitialValue(), 42u);
    EXPECT_EQ(loadedCount.GetValue(), 0u);

    qCFloatGameVar speed(-1.5f);
    qCFloatGameVar loadedSpeed;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(speed), loadedSpeed));
    loadedSpeed.Reset();
    EXPECT_EQ(loadedSpeed.GetValue(), -1.5f);
}

TEST_F(GameVariable, MetaClassesCreateButNeverCopy)
{
    CLogCapture log;
    for (const qIMetaClass* meta : {qCFloatGameVar::GetStaticMetaClass(), qCUIntGameVar::GetStaticMetaClass(),
                                    qCDelayGameVar::GetStaticMetaClass()})
    {
        ASSERT_NE(meta, nullptr);
        void* instance = meta->CreateInstance();
        ASSERT_NE(instance, nullptr) << meta->GetName().GetData();
        // Takes ownership so the instance is freed at the end of the pass; the raw pointer stays
        // usable for the copy attempt below.
        std::unique_ptr<qIBase> owned(static_cast<qIBase*>(instance));
        alignas(16) unsigned char storage[64];
        EXPECT_FALSE(meta->CopyConstruct(storage, instance)) << meta->GetName().GetData();
    }
    EXPECT_FALSE(qCUIntGameVar::GetStaticMetaClass()->IsKindOf(qIGameVar::GetStaticMetaClass()));
    EXPECT_TRUE(qCDelayGameVar::GetStaticMetaClass()->IsKindOf(qIGameVar::GetStaticMetaClass()));
}
} // namespace
