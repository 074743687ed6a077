#include "ui/2dGraphPanel.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

TEST(GraphPanel, TakesItsParentsSizeLessTheMarginsWhenAdded)
{
    EnsureMetaStarted();
    qCUIWindow parent;
    parent.SetSize(800, 600);
    parent.m_iMarginLeft = parent.m_iMarginTop = parent.m_iMarginRight = parent.m_iMarginBottom = 5;
    const qIMetaClass* meta = FindMetaClassByName("qC2dGraphPanel");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x06CA56D1u);
    auto* panel = static_cast<qC2dGraphPanel*>(meta->CreateInstance());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->m_iMarginLeft + panel->m_iMarginTop + panel->m_iMarginRight + panel->m_iMarginBottom, 0);
    panel->SetPosition(7, 9);
    parent.AddChild(panel);
    EXPECT_EQ(panel->GetParent(), &parent);
    EXPECT_EQ(panel->m_iX, 0);
    EXPECT_EQ(panel->m_iY, 0);
    EXPECT_EQ(panel->m_iWidth, 790);
    EXPECT_EQ(panel->m_iHeight, 590);
}
