/*
 * Drives a popup menu the way a user would: the fixture sends mouse, key and character input
 * through the manager and lets time pass with Update. Choices reach a recorder through selection
 * delegates, so a test can compare the labels chosen. Closing a menu only queues it for deletion,
 * and a later Update frees it; the fixture's pointer therefore has to be cleared once the menu is
 * gone. The cases cover filtering, paths and groups, keyboard and mouse choice, scrolling,
 * submenus, ownership and drawing.
 */
#include "game_framework/InputKeys.h"
#include "kernel/color/ColorConvert.h"
#include "kernel/system/Process.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIMenu.h"
#include "ui/toolkit/UISplitterWindow.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A mouse state with no button set here, only a wheel step. In these tests -1 scrolls towards the
// last row and 1 back to the top.
qSUIMouseState Wheel(i8 step)
{
    qSUIMouseState state;
    state.m_iWheel = step;
    return state;
}

struct Chosen
{
    std::vector<std::string> labels;
    // An event without an item is recorded as "?", so it shows up in a comparison instead of
    // dereferencing null.
    void On(qSUIMenuEvent& event) { labels.emplace_back(event.m_pItem ? event.m_pItem->m_sLabel.CStr() : "?"); }
};

// Holds one menu, created in SetUp and not yet open. Tests fill it first and then call OpenAt. A
// test that closes it and runs Update must set the pointer to null, or TearDown would go on using
// freed memory.
struct MenuFixture : UiFontFixture
{
    Chosen chosen;
    qCUIMenu* menu = nullptr;

    void SetUp() override
    {
        UiFontFixture::SetUp();
        menu = new qCUIMenu();
    }
    void TearDown() override
    {
        if (menu && !manager.IsQueuedForDeletion(menu))
            menu->CloseAndDelete();
        // The manager needs passes to free what is queued and to finish timed windows, such as the
        // flash of a chosen row, before the base fixture is torn down.
        for (u32 i = 0; i < 4; ++i)
            manager.Update(0.1f);
        UiFontFixture::TearDown();
    }
    qSUIMenuItem* Add(const char* label)
    {
        qSUIMenuItem* item = menu->AddItem(label);
        // The delegate refers to the fixture's own recorder, which outlives the menu because
        // TearDown runs before the fixture's members are destroyed.
        item->AddSelectionDelegate(qTUIMenuItemDelegate::FromMember<&Chosen::On>(&chosen));
        return item;
    }
    void Mouse(i32 x, i32 y, const qSUIMouseState& state = {}) { manager.DispatchMouse(desktop, {x, y}, state); }
    void OpenAt(i32 x, i32 y)
    {
        // OpenPopup is given no coordinates, so the pointer has to be moved to the wanted place
        // first.
        Mouse(x, y);
        menu->OpenPopup(desktop, nullptr);
    }
    // The desktop point in the middle of visible row n of a menu.
    qSUIPoint Row(const qCUIMenu& m, i32 n) const
    {
        const qSUIPoint at = m.GetPositionInRoot();
        // Rows are 16 high, hence the 8 to reach the middle, and n counts from the first row below
        // the filter row. m_iScrollY is zero or negative, so adding it moves the point up with the
        // rows. Without filter or scroll, row 2 lies 40 pixels below the top margin.
        return {at.m_iX + m.m_iMarginLeft + 10, at.m_iY + m.m_iMarginTop + m.FilterRowHeight() + 16 * n + 8 + m.m_iScrollY};
    }
    void Click(qSUIPoint p)
    {
        Mouse(p.m_iX, p.m_iY, LeftButton(true, true, false));
        Mouse(p.m_iX, p.m_iY, LeftButton(false, false, true));
    }
    void Key(u32 code) { manager.DispatchKey(code, true); }
    void Type(const char* text)
    {
        // The cast keeps character codes within 0 to 255 where plain char is signed.
        for (const char* c = text; *c; ++c)
            manager.DispatchChar(nullptr, u8(*c), 0);
    }
};
} // namespace

TEST_F(MenuFixture, FilterKeepsItemsWithEveryWordAndHeadersOfMatchingChildren)
{
    menu->AddGroupedItem("Shapes|Red Box");
    qSUIMenuItem* red = menu->FindItem("Red Box", false);
    qSUIMenuItem* shapes = menu->FindItem("Shapes", true);
    ASSERT_NE(shapes, nullptr);
    qSUIMenuItem* blue = Add("Blue Box");
    qSUIMenuItem* boxRed = Add("box of RED");
    OpenAt(50, 50);
    // Words match in any order and any case: "box of RED" holds both, "Blue Box" lacks one. The
    // header "Shapes" holds neither and stays because its child "Red Box" matches.
    Type("RED box");
    EXPECT_STREQ(menu->GetFilter().CStr(), "RED box");
    EXPECT_TRUE(menu->MatchesFilter(shapes));
    EXPECT_TRUE(menu->MatchesFilter(red));
    EXPECT_FALSE(menu->MatchesFilter(blue));
    EXPECT_TRUE(menu->MatchesFilter(boxRed));
    // The filter row takes the first row: the rows below move down by one.
    EXPECT_EQ(menu->FilterRowHeight(), 16);
    // The visible rows are the filter at 0, Shapes at 16, Red Box at 32 and box of RED at 48,
    // which makes the content 64 high. The filtered-out item has no row and reports -1.
    EXPECT_EQ(menu->ItemY(shapes), 16);
    EXPECT_EQ(menu->ItemY(boxRed), 48);
    EXPECT_EQ(menu->ItemY(blue), -1);
    EXPECT_EQ(menu->m_iContentHeight, 16 * 4);
    // Digits have no glyph in the font: dropped. Backspace removes one character, Ctrl clears.
    Type("1");
    EXPECT_STREQ(menu->GetFilter().CStr(), "RED box");
    manager.DispatchKey(qSInputKeyCode::Backspace, true);
    EXPECT_STREQ(menu->GetFilter().CStr(), "RED bo");
    // The current item is the first one that can be chosen; the header above it is passed over.
    EXPECT_EQ(menu->GetCurrentItem(), red);
    // The hover row under the pointer is the second visible item, below the filter row.
    Mouse(Row(*menu, 2).m_iX, Row(*menu, 2).m_iY);
    EXPECT_EQ(menu->GetCurrentItem(), boxRed);
}

// The same path added twice shares the submenus of A and B, but each call makes its own leaf. That
// is why the top menu has one item and the menu of B has two.
TEST_F(MenuFixture, PathsAndGroupsReuseTheirSubmenusAndHeaders)
{
    qSUIMenuItem* first = menu->AddItemByPath("A/B/Leaf");
    qSUIMenuItem* second = menu->AddItemByPath("A/B/Leaf");
    ASSERT_EQ(menu->GetItemCount(), 1u);
    qSUIMenuItem* a = menu->GetItem(0);
    ASSERT_NE(a->m_pSubmenu, nullptr);
    EXPECT_STREQ(a->m_pSubmenu->GetText().CStr(), "A SubMenu");
    ASSERT_EQ(a->m_pSubmenu->GetItemCount(), 1u);
    qCUIMenu* b = a->m_pSubmenu->GetItem(0)->m_pSubmenu;
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetItemCount(), 2u);
    EXPECT_NE(first, second);

    qCUIMenu* groups = a->m_pSubmenu;
    groups->AddGroupedItem("G|one");
    groups->AddGroupedItem("G|two");
    groups->AddGroupedItem("H|three");
    std::vector<std::string> labels;
    // Headers are marked with # so that one list checks both order and kind. G appears once
    // although two items named it.
    for (u32 i = 0; i < groups->GetItemCount(); ++i)
        labels.emplace_back(std::string(groups->GetItem(i)->m_bHeader ? "#" : "") + groups->GetItem(i)->m_sLabel.CStr());
    EXPECT_EQ(labels, (std::vector<std::string>{"B", "#G", "one", "two", "#H", "three"}));

    // Very deep paths are cut; very long labels too.
    std::string deep;
    // The path has 101 parts. The item returned is labelled "p" and not "end", which shows that
    // the parts beyond the depth limit were dropped, the final one among them.
    for (u32 i = 0; i < 100; ++i)
        deep += "p/";
    deep += "end";
    qSUIMenuItem* cut = menu->AddItemByPath(deep.c_str());
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(cut->m_sLabel.CStr(), "p");
    const std::string huge(5000, 'x');
    EXPECT_EQ(menu->AddItem(huge.c_str())->m_sLabel.GetLength(), qCUIItem::kMaxLabelLength);
}

TEST_F(MenuFixture, KeysMoveChooseAndLeaveTheEndsToTheParents)
{
    Add("one");
    qSUIMenuItem* off = Add("off");
    off->m_bDisabled = true;
    Add("three");
    OpenAt(50, 50);
    EXPECT_EQ(menu->GetCurrentIndex(), 0);
    qSUIKeyEvent up;
    up.m_uKeyCode = qSInputKeyCode::Up;
    up.m_bReleased = true;
    // The event goes straight to OnKey so that m_bStop can be read afterwards. On the first item
    // Up has nowhere to go, and the event must stay unstopped for others to handle.
    menu->OnKey(up);
    EXPECT_FALSE(up.m_bStop);
    Key(qSInputKeyCode::Down);
    // The disabled item at index 1 is skipped.
    EXPECT_EQ(menu->GetCurrentIndex(), 2);
    // The copy still has m_bStop false, as just checked, so the expectation below tests what this
    // second call does.
    qSUIKeyEvent down = up;
    down.m_uKeyCode = qSInputKeyCode::Down;
    menu->OnKey(down);
    EXPECT_FALSE(down.m_bStop);
    Key(qSInputKeyCode::Return);
    EXPECT_EQ(chosen.labels, std::vector<std::string>{"three"});
    EXPECT_TRUE(manager.IsQueuedForDeletion(menu));
    // The chosen row flashes; the flash outlives the menu and then goes too.
    auto flashes = [&] {
        // Counts the highlight windows among the desktop's direct children. They hang on the
        // desktop and not on the menu, which lets them outlast it.
        u32 n = 0;
        for (qCUIWindow* w = desktop->GetFirstChild(); w; w = w->GetNext())
            n += dynamic_cast<qCUIHighlightWindow*>(w) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(flashes(), 1u);
    DrawRecorder drawer;
    Draw(drawer);
    ASSERT_FALSE(drawer.fills.empty());
    // The flash is the last thing filled, so it lies on top of everything else, one row high.
    EXPECT_FLOAT_EQ(drawer.fills.back().colour.m_fA, 0.6f);
    EXPECT_EQ(drawer.fills.back().rect.m_iHeight, 16);
    // This pass frees the menu, but 0.05 seconds are too short for the flash. The 0.4 seconds that
    // follow end it.
    manager.Update(0.05f);
    menu = nullptr;
    EXPECT_EQ(flashes(), 1u);
    for (u32 i = 0; i < 4; ++i)
        manager.Update(0.1f);
    EXPECT_EQ(flashes(), 0u);
}

// Each case clicks the first row of a fresh menu: a plain item is chosen once, a header or a
// disabled item is not chosen, and the menu closes in all three cases.
TEST_F(MenuFixture, ClicksOnHeadersOrDisabledRowsChooseNothingAndActOnce)
{
    struct Case
    {
        bool header;
        bool disabled;
        std::vector<std::string> expected;
    } cases[] = {{false, false, {"item"}}, {true, false, {}}, {false, true, {}}};
    for (const Case& c : cases)
    {
        // The first case uses the menu from SetUp; the later ones need a new one because each pass
        // ends by freeing its menu.
        if (!menu)
            menu = new qCUIMenu();
        qSUIMenuItem* item = Add("item");
        item->m_bHeader = c.header;
        item->m_bDisabled = c.disabled;
        Add("other");
        chosen.labels.clear();
        OpenAt(50, 50);
        // Hovering a header keeps the current item; the click still closes the chain.
        Click(Row(*menu, 0));
        // A second release reaches the menu while it is queued but still alive, as no Update has
        // run. It must not choose the item again.
        Mouse(Row(*menu, 0).m_iX, Row(*menu, 0).m_iY, LeftButton(false, false, true));
        EXPECT_EQ(chosen.labels, c.expected);
        EXPECT_TRUE(manager.IsQueuedForDeletion(menu));
        manager.Update(0.01f);
        menu = nullptr;
    }
}

TEST_F(MenuFixture, WheelStopsAtTheTopAndAtTheLastRow)
{
    for (u32 i = 0; i < 40; ++i)
        Add("row");
    OpenAt(50, 0);
    // 300 high desktop: the menu is cut to it and scrolls.
    const i32 client = menu->m_iHeight - menu->m_iMarginTop - menu->m_iMarginBottom;
    ASSERT_LT(client, 40 * 16);
    // Taken once, before any scrolling: Row moves with m_iScrollY, while the pointer has to stay
    // over the menu.
    const qSUIPoint p = Row(*menu, 0);
    Mouse(p.m_iX, p.m_iY, Wheel(1));
    EXPECT_EQ(menu->m_iScrollY, 0);
    i32 previous = 0;
    for (u32 i = 0; i < 20; ++i)
    {
        Mouse(p.m_iX, p.m_iY, Wheel(-1));
        // Scrolling down makes m_iScrollY more negative, so this difference is the distance moved.
        // One wheel step may cover at most 12 rows, 192 pixels.
        const i32 step = previous - menu->m_iScrollY;
        EXPECT_LE(step, 12 * 16);
        previous = menu->m_iScrollY;
    }
    // At the end the last row touches the bottom of the client area. With a client height of 296,
    // for example, the limit would be 296 - 640 = -344.
    EXPECT_EQ(menu->m_iScrollY, client - 40 * 16);
    // A menu that fits never scrolls.
    qCUIMenu* small = new qCUIMenu();
    small->AddItem("a");
    Mouse(200, 50);
    small->OpenPopup(desktop, nullptr);
    const qSUIPoint q = Row(*small, 0);
    manager.DispatchMouse(desktop, q, Wheel(-1));
    EXPECT_EQ(small->m_iScrollY, 0);
    manager.DispatchMouse(desktop, q, Wheel(1));
    EXPECT_EQ(small->m_iScrollY, 0);
    // The fixture does not know this second menu, so it is closed here; the updates in TearDown
    // free it.
    small->CloseAndDelete();
}

TEST_F(MenuFixture, SubmenusOpenOnHoverOrClickAndCloseTheirChain)
{
    qSUIMenuItem* more = Add("more");
    qCUIMenu* sub = menu->CreateSubmenu(more);
    sub->AddItem("inner")->AddSelectionDelegate(qTUIMenuItemDelegate::FromMember<&Chosen::On>(&chosen));
    Add("plain");
    manager.Update(0.1f);
    OpenAt(50, 50);
    const qSUIPoint p = Row(*menu, 0);
    Mouse(p.m_iX, p.m_iY);
    EXPECT_EQ(menu->GetOpenSubmenu(), nullptr);
    // Hovering opens the submenu after a delay: after 0.3 seconds it is still closed, after 0.6 it
    // is open. The pointer is sent again after each wait so that the menu sees the hover at the
    // new time.
    manager.Update(0.3f);
    Mouse(p.m_iX, p.m_iY);
    EXPECT_EQ(menu->GetOpenSubmenu(), nullptr);
    manager.Update(0.3f);
    Mouse(p.m_iX, p.m_iY);
    ASSERT_EQ(menu->GetOpenSubmenu(), sub);
    EXPECT_TRUE(manager.IsModal(sub));
    EXPECT_GE(sub->GetX(), menu->GetX() + menu->m_iWidth - menu->m_iMarginRight);
    // Left only ends the submenu's modal state.
    Key(qSInputKeyCode::Left);
    EXPECT_EQ(menu->GetOpenSubmenu(), nullptr);
    EXPECT_FALSE(manager.IsModal(sub));
    EXPECT_TRUE(manager.IsModal(menu));
    // A click opens it at once; choosing inside closes every menu of the chain.
    Click(p);
    ASSERT_EQ(menu->GetOpenSubmenu(), sub);
    // Opened by a click, the submenu is fully opaque at once, with no fade-in to wait for.
    EXPECT_EQ(sub->GetAlpha(), 1.0f);
    Click(Row(*sub, 0));
    EXPECT_EQ(chosen.labels, std::vector<std::string>{"inner"});
    EXPECT_TRUE(manager.IsQueuedForDeletion(menu));
    menu = nullptr;
}

TEST_F(MenuFixture, SubmenuNearTheRightEdgeOpensOnTheLeftAndCloseClosesParents)
{
    qSUIMenuItem* more = Add("more options here");
    qCUIMenu* sub = menu->CreateSubmenu(more);
    sub->AddItem("inner item with a long label");
    // Opened far to the right, the menu leaves no room for the wide submenu beside it, which must
    // then go to the left.
    OpenAt(330, 50);
    menu->SetCurrentItem(0);
    menu->OpenSubmenu(true);
    ASSERT_EQ(menu->GetOpenSubmenu(), sub);
    EXPECT_LT(sub->GetX(), menu->GetX());
    // Only the submenu is told to close, yet the parent has to be queued with it.
    sub->Close();
    EXPECT_TRUE(manager.IsQueuedForDeletion(sub));
    EXPECT_TRUE(manager.IsQueuedForDeletion(menu));
    // The queue frees both, once each.
    manager.Update(0.01f);
    manager.Update(0.01f);
    menu = nullptr;
}

TEST_F(MenuFixture, DestroyingAnUnclosedMenuRunsItsCloseDelegatesAndFreesItsSubmenus)
{
    struct Counter
    {
        u32 closes = 0;
        u32 removals = 0;
        void Close(qSUIMenuEvent&) { ++closes; }
        void Remove(qSUIMenuEvent&) { ++removals; }
    } counter;
    menu->m_vCloseDelegates.Append(qTUIMenuDelegate::FromMember<&Counter::Close>(&counter));
    qSUIMenuItem* item = Add("x");
    item->m_vRemoval.Append(qTUIMenuItemDelegate::FromMember<&Counter::Remove>(&counter));
    // The object expression is evaluated before the argument, so item already has its submenu when
    // "y" is added. The tree then has two levels of submenus under menu, and the test deletes
    // neither itself.
    menu->CreateSubmenu(item)->CreateSubmenu(menu->CreateSubmenu(item)->AddItem("y"));
    // Re-inserting an item moves it: it is owned once.
    menu->AppendItem(item);
    menu->InsertBefore(item, nullptr);
    EXPECT_EQ(menu->GetItemCount(), 1u);
    // Deleted directly, without Close and without the manager's queue: the destructor path alone
    // has to run the close delegates.
    delete menu;
    menu = nullptr;
    EXPECT_EQ(counter.closes, 1u);
    // One removal in total also shows that the two moves above ran no removal delegate; it runs
    // when the item really goes.
    EXPECT_EQ(counter.removals, 1u);
}

TEST_F(MenuFixture, DerivedClassMenusGroupClassesUnderTheirCategoryHeaders)
{
    EnsureMetaStarted();
    const u32 mode = GetRunMode();
    // The mode is changed for building the menu only and put back before the first assertion, so
    // an early return from a failed ASSERT cannot leave it changed for later tests.
    SetRunMode(qRunModeDeveloper);
    qCUIMenu* classes = qCUIMenu::CreateDerivedClassMenu(qCUIWindow::GetStaticMetaClass(),
                                                         qTUIMenuItemDelegate::FromMember<&Chosen::On>(&chosen), "");
    SetRunMode(mode);
    const qSUIMenuItem* header = nullptr;
    u32 found = 0;
    std::string previous;
    for (u32 i = 0; i < classes->GetItemCount(); ++i)
    {
        const qSUIMenuItem* item = classes->GetItem(i);
        if (item->m_bHeader)
        {
            EXPECT_TRUE(item->m_bDisabled);
            header = item;
            // Names are sorted within one category only, so the comparison starts again from an
            // empty string at every header.
            previous.clear();
            continue;
        }
        ASSERT_NE(header, nullptr) << item->m_sLabel.CStr();
        EXPECT_TRUE(header->m_vChildren.Contains(const_cast<qSUIMenuItem*>(item)));
        EXPECT_EQ(item->m_iExtraWidth, 10);
        // The items carry the address of their class in the user value, which is how a chosen item
        // leads back to a class.
        const auto* meta = reinterpret_cast<const qIMetaClass*>(item->m_uUserValue);
        ASSERT_NE(meta, nullptr);
        EXPECT_TRUE(meta->IsKindOf(qCUIWindow::GetStaticMetaClass()));
        EXPECT_LE(previous, std::string(meta->GetName().CStr()));
        previous = meta->GetName().CStr();
        if (meta == qCUIMenu::GetStaticMetaClass())
        {
            ++found;
            EXPECT_NE(std::string(item->m_sLabel.CStr()).find("(qCUIMenu)"), std::string::npos);
        }
    }
    EXPECT_EQ(found, 1u);
    classes->CloseAndDelete();
}

TEST_F(MenuFixture, DrawsHeadersTheCurrentRowAndTheFilterRow)
{
    menu->AddGroupedItem("Group|alpha");
    Add("beta");
    OpenAt(50, 50);
    Type("a");
    // Past the fade-in.
    manager.Update(0.5f);
    DrawRecorder drawer;
    Draw(drawer);
    auto filled = [&](u32 scheme) {
        // Alpha is left out of the comparison, so a fill counts as a scheme colour however
        // transparent it is drawn.
        const qCColor& c = GetSchemeColor(scheme);
        for (const DrawRecorder::Fill& fill : drawer.fills)
            if (fill.colour.m_fR == c.m_fR && fill.colour.m_fG == c.m_fG && fill.colour.m_fB == c.m_fB)
                return true;
        return false;
    };
    EXPECT_TRUE(filled(2));
    EXPECT_TRUE(filled(13));
    std::vector<std::string> texts;
    for (const DrawRecorder::Text& text : drawer.texts)
        texts.push_back(text.text);
    // The filter row is drawn last, after the items. "Group" contains no "a" and is there only
    // because its child "alpha" matches.
    EXPECT_EQ(texts, (std::vector<std::string>{"Group", "alpha", "beta", "Filter:a"}));
}

TEST_F(MenuFixture, FocusLeavingTheChainClosesItButNotForItsOwnSubmenu)
{
    qSUIMenuItem* more = Add("more");
    qCUIMenu* sub = menu->CreateSubmenu(more);
    sub->AddItem("inner");
    OpenAt(50, 50);
    menu->SetCurrentItem(0);
    menu->OpenSubmenu(true);
    // Opening the submenu takes the focus away from menu, which must not count as leaving the
    // chain.
    ASSERT_TRUE(sub->HasFocus());
    EXPECT_FALSE(manager.IsQueuedForDeletion(menu));
    qCUIWindow* other = desktop->AddWindow();
    other->SetFocus();
    EXPECT_TRUE(manager.IsQueuedForDeletion(menu));
    // The menu is hidden at once and not only when the next Update frees it.
    EXPECT_FALSE(menu->IsVisible());
    menu = nullptr;
}

TEST_F(MenuFixture, SubmenusTakeTheRootAndTheBarDragsTheRows)
{
    // The inner CreateSubmenu call finishes before the argument is evaluated, so item 0 already
    // has the submenu that receives "two".
    qCUIMenu* deep = menu->CreateSubmenu(Add("one"))->CreateSubmenu(menu->GetItem(0)->m_pSubmenu->AddItem("two"));
    for (u32 i = 0; i < 40; ++i)
        Add("row");
    OpenAt(50, 0);
    // deep has not been opened itself; opening the top menu must pass the desktop down through
    // both levels.
    EXPECT_EQ(deep->GetRoot(), desktop);
    // A press on the bar (right of the client area) and a drag down scroll the rows up.
    const qSUIPoint at = menu->GetPositionInRoot();
    const i32 barX = at.m_iX + menu->m_iWidth - 8;
    Mouse(barX, 20, LeftButton(true, true, false));
    Mouse(barX, 60, LeftButton(true, false, false));
    EXPECT_LT(menu->m_iScrollY, 0);
    Mouse(barX, 60, LeftButton(false, false, true));
    EXPECT_EQ(manager.GetCapture(), nullptr);
    // Releasing the button on the bar ends the drag and the capture, but is not a click on a row,
    // so the menu stays open.
    EXPECT_FALSE(manager.IsQueuedForDeletion(menu));
}
