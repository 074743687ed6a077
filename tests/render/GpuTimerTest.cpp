/*
 * Builds small timer trees by passing each constructor its parent, then checks the path text, how
 * a parent's time follows from its children or its own measurement, and how deleting timers
 * unlinks them in both directions.
 */
#include "render/GpuTimer.h"

TEST(GpuTimer, TreePathsAndSums)
{
    qCGpuTimer root("A", nullptr);
    auto* first = new qCGpuTimer("B", &root);
    auto* second = new qCGpuTimer("C", &root);
    qCTString<qChar> path;
    root.AppendPath(path);
    EXPECT_STREQ(path.CStr(), "A");
    // Cleared because AppendPath adds to the string it is given, so "A" would stay in front.
    path.Clear();
    first->AppendPath(path);
    EXPECT_STREQ(path.CStr(), "A > B");

    // No own measurement: the children's sum.
    first->m_fElapsed = 2.0;
    second->m_fElapsed = 3.5;
    EXPECT_DOUBLE_EQ(root.GetElapsed(), 5.5);
    // An own measurement wins.
    root.m_fElapsed = 1.25;
    EXPECT_DOUBLE_EQ(root.GetElapsed(), 1.25);
    EXPECT_DOUBLE_EQ(second->GetOwnElapsed(), 3.5);

    root.ResetMeasurements();
    EXPECT_DOUBLE_EQ(first->m_fElapsed, 0.0);
    EXPECT_FALSE(second->m_bResolved);

    delete second;
    EXPECT_EQ(root.GetChildren().GetCount(), 1u);
    // Destroying a parent leaves its children as roots.
    auto* parent = new qCGpuTimer("P", nullptr);
    qCGpuTimer child("Q", parent);
    delete parent;
    EXPECT_EQ(child.GetParent(), nullptr);
    delete first;
    EXPECT_TRUE(root.GetChildren().IsEmpty());
}
