/*
 * Checks that approval is granted unless a registered callback refuses.
 */
#include "kernel/system/Approval.h"

#include <gtest/gtest.h>

TEST(ApprovalTest, OnlyASetCallbackRefuses)
{
    EXPECT_TRUE(AskApproval(nullptr, nullptr, nullptr, nullptr));
    SetApprovalCallback([](void* context, const void*, const void*, const void*) { return context != nullptr; });
    int context = 0;
    EXPECT_FALSE(AskApproval(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(AskApproval(&context, nullptr, nullptr, nullptr));
    // The callback is global, so it is removed again, which also brings back approval for null
    // arguments.
    SetApprovalCallback(nullptr);
    EXPECT_TRUE(AskApproval(nullptr, nullptr, nullptr, nullptr));
}
