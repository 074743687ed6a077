/*
 * Checks that a notification reaches just the living listener that has a callback and returns how
 * many were told.
 */
#include "kernel/system/WorkerMarkListener.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WorkerMarkListenerTest, ListenersWithCallbacksAreToldWhileTheyLive)
{
    // Static, so the lambda can use it without a capture.
    static std::vector<bool> heard;
    heard.clear();
    EXPECT_EQ(NotifyWorkerMarkListeners(true), 0u);
    {
        qCWorkerMarkListener silent;
        qCWorkerMarkListener listener([](bool marked) { heard.push_back(marked); });
        EXPECT_EQ(NotifyWorkerMarkListeners(true), 1u);
        EXPECT_EQ(NotifyWorkerMarkListeners(false), 1u);
    }
    EXPECT_EQ(NotifyWorkerMarkListeners(true), 0u);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}
