/*
 * Lays out small windows with each layouter and compares the resulting positions and sizes with
 * sums written out in pixels. Most cases share one fixture: a 300 by 40 window without margins
 * whose children start with a given size. A layouter is either called directly on the window or
 * set on it, in which case a later resize or Layout call drives it. The expectations keep their
 * operands apart, as in 300 - 30 - 40, so that each one shows which widths, spacings and margins
 * went into it.
 */
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <climits>

namespace
{
// The manager is declared before the window, so it is constructed first and destroyed last. Tests
// that need margins set them again after SetUp.
struct RowFixture : ::testing::Test
{
    qCUIManager manager;
    qCUIWindow window;

    void SetUp() override
    {
        window.SetMargins(0, 0, 0, 0);
        window.SetSize(300, 40);
    }
    qCUIWindow* Child(i32 w, i32 h)
    {
        qCUIWindow* child = window.AddWindow();
        child->SetSize(w, h);
        return child;
    }
};
} // namespace

TEST_F(RowFixture, LastFillsEvenWhenTheLastChildIsHidden)
{
    qCUIWindow* a = Child(50, 20);
    qCUIWindow* b = Child(60, 20);
    // The last child takes what the first leaves, 300 - 50 = 250, whatever its own width of 60. It
    // keeps its height of 20 and is centred in 40, so it starts at y 10.
    qCUILayouterHorzMini::Instance(1).Layout(window);
    EXPECT_EQ(a->m_iX, 0);
    EXPECT_EQ(b->m_iX, 50);
    EXPECT_EQ(b->m_iWidth, 300 - 50);
    EXPECT_EQ(b->m_iY, (40 - 20) / 2);
    b->Show(false);
    a->SetWidth(50);
    // With b hidden, the spare 250 pixels stay unused: a must not become the filling child in its
    // place.
    qCUILayouterHorzMini::Instance(1).Layout(window);
    EXPECT_EQ(a->m_iWidth, 50);
}

TEST_F(RowFixture, ContentWiderThanTheClientGetsNoNegativeExtra)
{
    qCUIWindow* a = Child(200, 20);
    qCUIWindow* b = Child(200, 20);
    // The children need 400 of 300 pixels, so the spare width would come to -100. It must not be
    // taken off a child: a stays 200 wide and b starts right after it, running past the window's
    // edge.
    qCUILayouterHorzMini::Instance(3).Layout(window);
    EXPECT_EQ(a->m_iWidth, 200);
    EXPECT_EQ(b->m_iX, 200);
}

TEST_F(RowFixture, RightAlignedFromOneWithTheFirstFilling)
{
    qCUIWindow* a = Child(50, 20);
    qCUIWindow* b = Child(30, 20);
    qCUIWindow* c = Child(40, 20);
    // Children are placed from the right edge in the order b, c: b at 300 - 30 = 270, c at 270 -
    // 40 = 230. The first child takes the 230 pixels left over and so starts at 0.
    qCUILayouterHorzMini::Instance(6).Layout(window);
    EXPECT_EQ(a->m_iX, 0);
    EXPECT_EQ(a->m_iWidth, 300 - 30 - 40);
    EXPECT_EQ(b->m_iX, 300 - 30);
    EXPECT_EQ(c->m_iX, 300 - 30 - 40);
}

TEST_F(RowFixture, EqualColumnsLeaveTheHiddenChildsCellEmpty)
{
    qCUIWindow* a = Child(10, 10);
    qCUIWindow* hidden = Child(10, 10);
    qCUIWindow* c = Child(10, 10);
    hidden->Show(false);
    // The hidden child counts in the division, 300 / 3 = 100, but takes no place in the row. So c
    // starts at 100, directly after a, and the empty cell is the last one, from 200 to 300.
    qCUILayouterHorzEqual::Instance().Layout(window);
    EXPECT_EQ(a->m_iX, 0);
    EXPECT_EQ(a->m_iWidth, 100);
    EXPECT_EQ(c->m_iX, 100);
    EXPECT_EQ(c->m_iWidth, 100);
    EXPECT_EQ(c->m_iHeight, 40);
}

TEST_F(RowFixture, FlowsWrapAgainstClientWidthAndFullHeight)
{
    window.SetMargins(10, 10, 10, 10);
    qCUIWindow* a = Child(150, 10);
    qCUIWindow* b = Child(150, 30);
    qCUIWindow* c = Child(100, 10);
    // Client width 280: b does not fit after a; the row is raised by b before it closes.
    qCUILayouterHorzFlow::Instance().Layout(window);
    EXPECT_EQ(a->m_iX, 0);
    EXPECT_EQ(b->m_iX, 0);
    EXPECT_EQ(b->m_iY, 30);
    // b starts the second row and ends at 150; c then ends at 250, within 280, and stays beside
    // it.
    EXPECT_EQ(c->m_iX, 150);
    EXPECT_EQ(c->m_iY, 30);
    // Against the full height 40, margins not subtracted: a and b fill the first column.
    qCUILayouterVertFlow::Instance().Layout(window);
    EXPECT_EQ(a->m_iY, 0);
    EXPECT_EQ(b->m_iX, 0);
    // b ends at 10 + 30 = 40, exactly the full height. A client height of 20 would have sent it to
    // a new column. c would end at 50, so it opens the second column at x 150, the width of the
    // first.
    EXPECT_EQ(b->m_iY, 10);
    EXPECT_EQ(c->m_iX, 150);
    EXPECT_EQ(c->m_iY, 0);
}

TEST_F(RowFixture, VerticalStackPlacesByTopSpacing)
{
    window.SetMargins(5, 5, 5, 5);
    qCUIWindow* a = Child(50, 20);
    qCUIWindow* b = Child(50, 30);
    // The order is left, top, right, bottom. The width loses both margins and both side spacings,
    // 300 - 10 - 6 = 284, and b starts below a's bottom spacing at 3 + 20 + 5 = 28.
    a->SetSpacing(2, 3, 4, 5);
    qCUILayouterVertMini::Instance().Layout(window);
    EXPECT_EQ(a->m_iX, 2);
    EXPECT_EQ(a->m_iY, 3);
    EXPECT_EQ(a->m_iWidth, 300 - 10 - 6);
    EXPECT_EQ(b->m_iY, 3 + 20 + 5);
    const qSUIPoint size = qCUILayouterVertMini::Instance().ComputeMinSize(window);
    // 58 is the bottom of the last child; the window's own margins of 5 are not part of this
    // minimum.
    EXPECT_EQ(size.m_iY, 28 + 30);
}

TEST_F(RowFixture, NullLayouterFollowsAnchorsOnly)
{
    qCUIWindow* right = Child(20, 20);
    qCUIWindow* stretched = Child(20, 20);
    qCUIWindow* loose = Child(20, 20);
    right->SetPosition(270, 0);
    right->m_uAnchor = qCUIWindow::Anchor_Right;
    stretched->m_uAnchor = qCUIWindow::Anchor_Left | qCUIWindow::Anchor_Right | qCUIWindow::Anchor_Top |
                           qCUIWindow::Anchor_Bottom;
    loose->SetPosition(7, 7);
    // Set after the children are in place and before the resize: the anchors work on the change of
    // size, here 50 in width and 20 in height. The right-anchored child moves from 270 to 320, the
    // one anchored on all sides grows to 70 by 40, and the one without anchors set here stays.
    window.SetLayouter(&qCUILayouterNull::Instance());
    window.SetSize(350, 60);
    EXPECT_EQ(right->m_iX, 320);
    EXPECT_EQ(stretched->m_iWidth, 70);
    EXPECT_EQ(stretched->m_iHeight, 40);
    EXPECT_EQ(loose->m_iX, 7);
    EXPECT_EQ(loose->m_iWidth, 20);
}

// A root not yet resized lays out again and again (its children's layout requests go up to it):
// a child that fills it and follows it keeps its size, then takes the root's new size exactly.
TEST(NullLayouter, AnUnresizedRootLaidOutAgainLeavesAFollowingChildAlone)
{
    qCUIManager manager;
    qCUIWindow root;
    root.SetMargins(0, 0, 0, 0);
    root.SetLayouter(&qCUILayouterNull::Instance());
    qCUIWindow* filling = root.AddWindow();
    filling->FillParent(true);
    // Nothing changes the root's size between these passes, so a child that grew or shrank by some
    // amount in each pass would show it here.
    for (int i = 0; i < 4; ++i)
        root.Layout(true);
    EXPECT_EQ(filling->m_iWidth, 5);
    EXPECT_EQ(filling->m_iHeight, 5);
    root.SetSize(640, 480);
    EXPECT_EQ(filling->m_iWidth, 640);
    EXPECT_EQ(filling->m_iHeight, 480);
}

// Described screens may place windows near the ends of the pixel range: the anchored moves stop
// at the range instead of overflowing.
TEST_F(RowFixture, NullLayouterMovesNearThePixelRangeEndsWithoutOverflow)
{
    qCUIWindow* right = Child(20, 20);
    qCUIWindow* stretched = Child(2000000000, 20);
    right->m_uAnchor = qCUIWindow::Anchor_Right;
    stretched->m_uAnchor = qCUIWindow::Anchor_Left | qCUIWindow::Anchor_Right;
    right->SetPosition(2000000000, 0);
    window.SetLayouter(&qCUILayouterNull::Instance());
    window.SetPosition(999999936, 0);
    // The width grows by 2000000000 - 300 = 1999999700. Added to a position or width of 2000000000
    // this gives 3999999700, beyond INT32_MAX (2147483647), so both results stop there.
    window.SetSize(2000000000, 60);
    EXPECT_EQ(right->m_iX, INT32_MAX);
    EXPECT_EQ(stretched->m_iWidth, INT32_MAX);
}

TEST_F(RowFixture, AutoSizedWindowTakesItsChildrenBounds)
{
    qCUIWindow* child = Child(40, 30);
    child->SetPosition(10, 20);
    child->SetSpacing(0, 0, 5, 5);
    window.SetAutoWidth(true);
    window.SetAutoHeight(true);
    window.SetMargins(5, 5, 5, 5);
    // The width is the child's right edge, 10 + 40, plus its right spacing of 5 and both margins,
    // 65 in all. The height is 20 + 30 + 5 + 10, also 65.
    window.Layout(true);
    EXPECT_EQ(window.m_iWidth, 10 + 40 + 5 + 10);
    EXPECT_EQ(window.m_iHeight, 20 + 30 + 5 + 10);
}
