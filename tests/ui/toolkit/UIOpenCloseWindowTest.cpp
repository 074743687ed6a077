/*
 * Checks sections that fold their panel away under a header: opening and closing by call, by lock
 * and by mouse, and how the header and content sizes follow. Each section made by the fixture
 * reports to a shared call counter through its delegate. The open states remembered under a key
 * belong to the class and not to a section, so they would carry over from one test to the next;
 * TearDown clears them.
 */
#include "ui/toolkit/UIOpenCloseWindow.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct OpenCloseFixture : UiFontFixture
{
    int calls = 0;
    void TearDown() override
    {
        qCUIOpenCloseWindow::ClearRememberedStates();
        UiFontFixture::TearDown();
    }
    qCUIOpenCloseWindow* Section(qCUIWindow* parent)
    {
        qCUIOpenCloseWindow* section = parent->AddOpenCloseWindow("Section");
        // The fixture is bound as the first argument of Count, since a static function has no
        // object of its own.
        section->m_dOpenClose = qCTDelegate<void(qSUIMouseEvent&, bool)>::FromFunction<&Count>(this);
        return section;
    }
    static void Count(OpenCloseFixture* self, qSUIMouseEvent&, bool) { ++self->calls; }
};
} // namespace

// A new section's panel is indented by 8 on the left only; SetIndent moves the left and right margins.
TEST_F(OpenCloseFixture, ThePanelTakesTheSectionsIndentAsItsMargins)
{
    qCUIOpenCloseWindow* section = Section(desktop);
    const qCUIOpenCloseWindowPanel* panel = section->m_pPanel;
    EXPECT_EQ(panel->m_iMarginLeft, 8);
    EXPECT_EQ(panel->m_iMarginTop, 0);
    EXPECT_EQ(panel->m_iMarginRight, 0);
    EXPECT_EQ(panel->m_iMarginBottom, 0);
    section->SetIndent(12);
    EXPECT_EQ(panel->m_iMarginLeft, 12);
    EXPECT_EQ(panel->m_iMarginRight, 12);
    EXPECT_EQ(panel->m_iMarginTop, 0);
}

TEST_F(OpenCloseFixture, LockedSectionsStayOpenAndKeysShareTheirState)
{
    qCUIOpenCloseWindow* section = Section(desktop);
    section->Open(false);
    EXPECT_FALSE(section->m_bOpen);
    EXPECT_FALSE(section->m_pPanel->IsVisible());
    // Locking a closed section opens it, so a locked section is an open one from then on.
    section->SetLocked(true);
    EXPECT_TRUE(section->m_bOpen) << "locking opens first";
    // The counter starts again here, so that calls made by the closing and reopening above do not
    // count.
    calls = 0;
    section->Open(false);
    EXPECT_TRUE(section->m_bOpen);
    EXPECT_EQ(calls, 0) << "a locked section calls no delegate";

    qCUIOpenCloseWindow* first = Section(desktop);
    first->SetStateKey("Shared", false);
    EXPECT_FALSE(first->m_bOpen);
    // The key alone gives the default, closed. This change is stored under "Shared", so the second
    // section starts open although it asks for closed; after the clearing, the third falls back to
    // its default.
    first->Open(true);
    qCUIOpenCloseWindow* second = Section(desktop);
    second->SetStateKey("Shared", false);
    EXPECT_TRUE(second->m_bOpen) << "the remembered state wins over the default";
    qCUIOpenCloseWindow::ClearRememberedStates();
    qCUIOpenCloseWindow* third = Section(desktop);
    third->SetStateKey("Shared", false);
    EXPECT_FALSE(third->m_bOpen);
}

TEST_F(OpenCloseFixture, HeaderClicksToggleAndAMiddleClickTogglesTheWholeSubtree)
{
    qCUIOpenCloseWindow* outer = Section(desktop);
    outer->SetPosition(0, 0);
    qCUIOpenCloseWindow* inner = Section(outer->m_pPanel);
    qCUIOpenCloseWindow* innermost = Section(inner->m_pPanel);
    outer->SetSize(300, 200);
    // Positions are read only after a layout has placed the header and the nested sections.
    outer->Layout(true);
    const qSUIPoint title = outer->m_pTitle->GetPositionInRoot();
    const i32 x = title.m_iX + 2;
    const i32 y = title.m_iY + 2;
    // The pointer first moves in with no button down, then presses and releases. The last argument
    // is the button state: 1 is the left button, 4 the middle one.
    manager.SendCursor(desktop, x, y, 0);
    manager.SendCursor(desktop, x, y, 1);
    manager.SendCursor(desktop, x, y, 0);
    EXPECT_FALSE(outer->m_bOpen) << "a left press on the header closes";
    EXPECT_TRUE(inner->m_bOpen);
    // The outer section's new state is applied to the whole subtree, and nested sections are not
    // toggled one by one: outer goes from closed to open, and inner, already open, stays open. The
    // second middle click closes all three.
    manager.SendCursor(desktop, x, y, 4);
    manager.SendCursor(desktop, x, y, 0);
    EXPECT_TRUE(outer->m_bOpen);
    EXPECT_TRUE(inner->m_bOpen);
    EXPECT_TRUE(innermost->m_bOpen);
    manager.SendCursor(desktop, x, y, 4);
    manager.SendCursor(desktop, x, y, 0);
    EXPECT_FALSE(outer->m_bOpen);
    EXPECT_FALSE(inner->m_bOpen) << "the middle click closes every nested section";
    EXPECT_FALSE(innermost->m_bOpen);

    // A control in the header's extra row takes the press itself.
    qCUIOpenCloseWindow* other = Section(desktop);
    other->SetPosition(0, 250);
    qCUIWindow* control = other->GetHeaderExtra()->AddWindow();
    control->SetSize(20, 10);
    other->Layout(true);
    const qSUIPoint at = control->GetPositionInRoot();
    // Three pixels in from the corner lies inside the 20 by 10 control, so the press goes to the
    // control and must not toggle the section.
    manager.SendCursor(desktop, at.m_iX + 3, at.m_iY + 3, 0);
    manager.SendCursor(desktop, at.m_iX + 3, at.m_iY + 3, 1);
    manager.SendCursor(desktop, at.m_iX + 3, at.m_iY + 3, 0);
    EXPECT_TRUE(other->m_bOpen);
}

TEST_F(OpenCloseFixture, AnEmptySectionHidesItsHeaderUntilItsPanelHasContent)
{
    qCUIOpenCloseWindow* section = Section(desktop);
    section->m_bHideHeaderWhenEmpty = true;
    section->Layout(true);
    EXPECT_FALSE(section->m_pHeader->IsVisible());
    qCUIWindow* child = new qCUIWindow();
    child->SetSize(50, 20);
    // No Layout call follows: adding the child, 20 high, must be enough to show the header.
    section->m_pPanel->AddChild(child);
    EXPECT_TRUE(section->m_pHeader->IsVisible()) << "the first child taller than 5 pixels brings the header in";
}

TEST_F(OpenCloseFixture, TheSectionsContentIsItsHeadersLimitedSizeWithMargins)
{
    qCUIOpenCloseWindow* section = Section(desktop);
    section->m_pHeader->m_iMinWidth = 300;
    section->m_pHeader->m_iMinHeight = 40;
    section->m_pHeader->m_iMarginTop = 3;
    section->UpdateContent();
    EXPECT_EQ(section->m_iContentWidth, 300);
    // The minimum height of 40 plus the top margin of 3. The width stays at 300 because no side
    // margin was set.
    EXPECT_EQ(section->m_iContentHeight, 43);
}
