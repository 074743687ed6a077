/*
 * Exercises the tree view through the input path a user takes: mouse events aimed at visible rows,
 * key events, and Shift or Ctrl reported by a stand-alone input service. A fixture builds one
 * small tree, and most checks compare its visible rows, its selection or the number of changes
 * raised. Further tests cover paths, saved expansion, drawing, flags passed between parents and
 * children, and what a copied item takes along. Row indices shift whenever a row is expanded or
 * collapsed, so the order of steps within a test matters.
 */
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/color/ColorConvert.h"
#include "ui/toolkit/UITreeView.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Shift and Ctrl as the test holds them.
class HeldModifiers : public qIInputServices
{
public:
    // Installs itself as the global input services and keeps the earlier ones, which the
    // destructor puts back. Objects of this type must therefore be destroyed in reverse order of
    // creation.
    HeldModifiers() { m_pPrevious = SetInputServices(this); }
    ~HeldModifiers() override { SetInputServices(m_pPrevious); }
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    // Returns a reference, so both possible states are members that live as long as the object.
    // Every code other than a held Shift or Ctrl reads as up.
    const qSInputKeyState& GetKeyState(u32 code) const override
    {
        const bool down = (code == qSInputKeyCode::Shift && shift) || (code == qSInputKeyCode::Ctrl && ctrl);
        return down ? m_oDown : m_oUp;
    }
    bool shift = false;
    bool ctrl = false;

private:
    qIInputServices* m_pPrevious = nullptr;
    qSInputKeyState m_oUp;
    qSInputKeyState m_oDown{qSInputKeyState::kExists | qSInputKeyState::kDown, 0.0f, 0.0f};
};

// A press is also marked as held, as the first two entries show; a release is neither.
qSUIMouseState Button(u32 which, bool pressed, bool released)
{
    qSUIMouseState state;
    state.m_aButtons[which] = {u8(pressed), u8(pressed), u8(released), 0};
    return state;
}

struct TreeChanges
{
    u32 count = 0;
    qCUIWindow* On(const qSUIChangeEvent& event)
    {
        ++count;
        return event.m_pSender;
    }
};

// The modifier service is a member, so it is in place before SetUp runs and is removed when the
// fixture is destroyed.
struct TreeFixture : UiFontFixture
{
    HeldModifiers keys;
    TreeChanges changes;
    qCUITreeView* view = nullptr;
    // Root children a (a1, a2), b (b1), c.
    qCUITreeViewItem *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr, *b1 = nullptr, *c = nullptr;

    void SetUp() override
    {
        UiFontFixture::SetUp();
        view = new qCUITreeView();
        desktop->AddChild(view);
        view->SetPosition(0, 0);
        view->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromMember<&TreeChanges::On>(&changes);
        a = view->CreateChildItem(nullptr, "alpha", true);
        a1 = view->CreateChildItem(a, "alpha one", true);
        a2 = view->CreateChildItem(a, "alpha two", true);
        // beta starts collapsed, so beta one exists but has no visible row: the rows are alpha 0,
        // alpha one 1, alpha two 2, beta 3 and gamma 4.
        b = view->CreateChildItem(nullptr, "beta", false);
        b1 = view->CreateChildItem(b, "beta one", true);
        c = view->CreateChildItem(nullptr, "gamma", true);
    }
    // Gives each visible row as its x offset and label. Each level indents by 15, so a child of
    // the hidden root reads "15:alpha" and its child "30:alpha one".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        view->VisitRows([&](qCUITreeViewItem* row, i32 x) {
            rows.push_back(std::to_string(x) + ":" + row->m_sLabel.CStr());
            return true;
        });
        return rows;
    }
    // A mouse event at client x over visible row n.
    void At(i32 n, const qSUIMouseState& state, i32 x = 40)
    {
        // Rows are 16 high and the extra 8 aims at the middle: row 3 is hit at 56 below the top
        // margin. The default x of 40 lies right of the indentation of both levels, so it hits the
        // row and not its expander.
        manager.DispatchMouse(desktop, {x + view->m_iMarginLeft, view->m_iMarginTop + 16 * n + 8}, state);
    }
    void Click(i32 n, i32 x = 40)
    {
        At(n, Button(qSUIMouseState::Left, true, false), x);
        At(n, Button(qSUIMouseState::Left, false, true), x);
    }
    void Key(u32 code) { manager.DispatchKey(code, true); }
};
} // namespace

TEST_F(TreeFixture, HiddenRootShowsItsChildrenAndTheFilterShowsAFlatList)
{
    EXPECT_EQ(Rows(), (std::vector<std::string>{"15:alpha", "30:alpha one", "30:alpha two", "15:beta", "15:gamma"}));
    EXPECT_EQ(view->m_iContentHeight, 5 * 16);
    EXPECT_EQ(view->CountRows(view->GetRoot()), 5u);
    // Six items and the root itself, hidden or collapsed ones included.
    EXPECT_EQ(qCUITreeView::CountItems(view->GetRoot()), 7u);
    // The collapsed parent's matching child shows, at the root's indentation.
    view->SetFilter("ONE");
    // Matching ignores letter case, and alpha itself is left out because its own label does not
    // contain the filter.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:alpha one", "0:beta one"}));
    EXPECT_EQ(view->m_iContentHeight, 2 * 16);
    // No row at all leaves the previous content size.
    view->SetFilter("nothing here");
    EXPECT_EQ(view->m_iContentHeight, 2 * 16);
    view->SetFilter("");
    EXPECT_EQ(qCUITreeView::ItemPath(b1).CStr(), std::string("Root/beta/beta one"));
    // An item under a collapsed parent has no row and reports -1.
    EXPECT_EQ(view->ItemPosition(b1).m_iY, -1);
    EXPECT_EQ(view->ItemPosition(c).m_iY, 4 * 16);
}

TEST_F(TreeFixture, PressSelectsOnceCtrlTogglesShiftSelectsARange)
{
    At(0, Button(qSUIMouseState::Left, true, false));
    EXPECT_EQ(view->GetSelection().GetCount(), 1u);
    EXPECT_EQ(changes.count, 1u);
    // The release must neither select again nor raise a second change.
    At(0, Button(qSUIMouseState::Left, false, true));
    EXPECT_EQ(view->GetSelection().GetCount(), 1u);
    EXPECT_EQ(changes.count, 1u);
    // Shift down to "beta", skipping the disabled row.
    a2->m_bDisabled = true;
    keys.shift = true;
    Click(3);
    keys.shift = false;
    // alpha, alpha one and beta; the range runs from the row selected before to the row clicked.
    EXPECT_EQ(view->GetSelection().GetCount(), 3u);
    EXPECT_TRUE(view->IsSelected(a1));
    EXPECT_FALSE(view->IsSelected(a2));
    EXPECT_TRUE(view->IsSelected(b));
    // Ctrl on a selected row removes it.
    keys.ctrl = true;
    Click(1);
    keys.ctrl = false;
    EXPECT_FALSE(view->IsSelected(a1));
    // Shift upwards from gamma selects back to the last selected row.
    view->SetSelection(c, false);
    keys.shift = true;
    Click(3);
    keys.shift = false;
    EXPECT_TRUE(view->IsSelected(b));
    EXPECT_TRUE(view->IsSelected(c));
    // A click on a disabled row clears the selection.
    Click(2);
    EXPECT_TRUE(view->GetSelection().IsEmpty());
}

TEST_F(TreeFixture, ExpanderClicksKeysAndStar)
{
    view->SetSelection(a1, false);
    // Left of "beta"'s start: the expander flips, the selection stays.
    Click(3, 5);
    EXPECT_TRUE(b->m_bExpanded);
    EXPECT_TRUE(view->IsSelected(a1));
    // Neither setting the selection in code nor flipping the expander has raised a change.
    EXPECT_EQ(changes.count, 0u);
    Key(qSInputKeyCode::Down);
    EXPECT_TRUE(view->IsSelected(a2));
    Key(qSInputKeyCode::Down);
    EXPECT_TRUE(view->IsSelected(b));
    // Left closes an open row. Right opens a closed one, and pressed again on an open row it steps
    // to the first child.
    Key(qSInputKeyCode::Left);
    EXPECT_FALSE(b->m_bExpanded);
    Key(qSInputKeyCode::Right);
    EXPECT_TRUE(b->m_bExpanded);
    Key(qSInputKeyCode::Right);
    EXPECT_TRUE(view->IsSelected(b1));
    Key(qSInputKeyCode::Up);
    EXPECT_TRUE(view->IsSelected(b));
    // Up goes to the previous sibling, not to the row just above: from beta it reaches alpha,
    // although alpha two is displayed in between.
    Key(qSInputKeyCode::Up);
    EXPECT_TRUE(view->IsSelected(a));
    // alpha is the first child of the hidden root, so Up has nowhere to go and keeps the
    // selection.
    Key(qSInputKeyCode::Up);
    EXPECT_TRUE(view->IsSelected(a));
    // All rows are closed first, so that the key can be seen to open the selected alpha and leave
    // beta closed.
    view->SetExpanded(view->GetRoot(), false, true);
    view->SetSelection(a, false);
    Key(65);
    EXPECT_TRUE(a->m_bExpanded);
    EXPECT_FALSE(b->m_bExpanded);
}

TEST_F(TreeFixture, PathsReuseFoldersAndExpansionIsSavedAndRestored)
{
    qCUITreeViewItem* leaf = view->AddItemByPath("Folder/Sub/Leaf");
    // A path that already exists gives back the same item instead of a second one.
    EXPECT_EQ(view->AddItemByPath("Folder/Sub/Leaf"), leaf);
    ASSERT_NE(leaf->m_pParent, nullptr);
    EXPECT_TRUE(leaf->m_pParent->m_bPathFolder);
    // The root has depth 0, so Folder is 1, Sub 2 and Leaf 3.
    EXPECT_EQ(leaf->m_iDepth, 3);
    std::string deep;
    for (u32 i = 0; i < 80; ++i)
        deep += "d/";
    // Eighty segments exceed the limit; the surplus must not make the tree any deeper.
    EXPECT_LE(view->AddItemByPath(deep.c_str())->m_iDepth, i32(qCUITreeView::kMaxPathSegments));

    b->m_uUserValue = 7;
    view->SetExpanded(b, true, false);
    view->SetExpanded(a, false, false);
    qCTVector<qSUITreeExpandedState> saved;
    view->SaveExpanded(saved);
    // Opening everything moves alpha away from its saved state, so the restore has something to
    // undo.
    view->SetExpanded(view->GetRoot(), true, true);
    view->RestoreExpanded(saved);
    EXPECT_FALSE(a->m_bExpanded);
    EXPECT_TRUE(b->m_bExpanded);
    EXPECT_TRUE(leaf->m_pParent->m_bExpanded);
    // Rows without a record are collapsed, so an empty list closes beta; the root is exempt and
    // stays open.
    view->RestoreExpanded({});
    EXPECT_FALSE(b->m_bExpanded);
    EXPECT_TRUE(view->GetRoot()->m_bExpanded);
}

// A row without a user value matches a record by its path, whatever value the record was saved with.
TEST_F(TreeFixture, RowsWithoutUserValueRestoreByPathAlone)
{
    view->SetExpanded(a, false, false);
    view->SetExpanded(b, false, false);
    qCTVector<qSUITreeExpandedState> saved;
    // alpha has no user value, so the 9 in the record does not keep it from matching.
    saved.Append({9, "Root/alpha"});
    saved.Append({0, "Root/beta"});
    view->RestoreExpanded(saved);
    EXPECT_TRUE(a->m_bExpanded);
    EXPECT_TRUE(b->m_bExpanded);
    // gamma was created expanded and has no record, so the restore closes it.
    EXPECT_FALSE(c->m_bExpanded);
}

// A row is as wide as the content width wherever its indentation puts it.
TEST_F(TreeFixture, AnIndentedRowIsAsWideAsTheContent)
{
    view->SetSize(200, 120);
    view->SetSelection(a1, false);
    const qSUIPoint client = view->GetClientOriginInRoot();
    // The indentation is not taken off the width: the row starts 30 further right and is still as
    // wide as the whole client area.
    const i32 w = 200 - view->m_iMarginLeft - view->m_iMarginRight;
    DrawRecorder drawer;
    Draw(drawer);
    const qCColor selected = GetSchemeColor(13);
    bool found = false;
    // The selected row is recognised by its colour, with alpha ignored, and by the top of row 1.
    for (const DrawRecorder::Fill& fill : drawer.fills)
        if (fill.colour.m_fR == selected.m_fR && fill.colour.m_fG == selected.m_fG && fill.colour.m_fB == selected.m_fB &&
            fill.rect.m_iY == client.m_iY + 16)
        {
            found = true;
            EXPECT_EQ(fill.rect.m_iX, client.m_iX + 30);
            EXPECT_EQ(fill.rect.m_iWidth, w);
        }
    // Without this the test would pass if no fill matched at all.
    EXPECT_TRUE(found);
}

TEST_F(TreeFixture, OnlyRowsInsideTheClipAreDrawnAndRightReleasesCallTheDelegate)
{
    for (u32 i = 0; i < 200; ++i)
        view->CreateChildItem(c, "row", false);
    // The 300 pixels of the desktop hold 19 rows of the 206.
    DrawRecorder drawer;
    Draw(drawer);
    // 300 / 16 is 18.75: the nineteenth row starts at 288, is cut by the edge and is still drawn.
    EXPECT_EQ(drawer.texts.size(), 19u);

    struct Right
    {
        u32 count = 0;
        void On(qSUITreeViewEvent&) { ++count; }
    } right;
    view->m_dRightClick = qCTDelegate<void(qSUITreeViewEvent&)>::FromMember<&Right::On>(&right);
    // Row 4 is gamma while beta is collapsed. The right press selects it, and the delegate is
    // called on the release.
    At(4, Button(qSUIMouseState::Right, true, false));
    EXPECT_TRUE(view->IsSelected(c));
    At(4, Button(qSUIMouseState::Right, false, true));
    EXPECT_EQ(right.count, 1u);
    EXPECT_TRUE(view->IsSelected(c));
    // Deleting the children leaves their parent selected; clearing the whole view empties the
    // selection, so it holds no deleted row.
    view->DeleteChildren(c);
    EXPECT_TRUE(view->IsSelected(c));
    view->Clear();
    EXPECT_TRUE(view->GetSelection().IsEmpty());
}

TEST_F(TreeFixture, FlagsAggregateOverChildrenAndClearedParentsSelectTheirLeaves)
{
    // a: a1 clear, a2 set; b: b1 clear.
    a1->m_bFlagA = false;
    b1->m_bFlagA = false;
    b1->m_bFlagB = false;
    // A parent keeps a flag when at least one child has it: alpha keeps flag A through alpha two,
    // while beta loses both flags with its only child.
    view->AggregateFlags(nullptr, true, true, false);
    EXPECT_TRUE(a->m_bFlagA);
    EXPECT_FALSE(b->m_bFlagA);
    EXPECT_FALSE(b->m_bFlagB);
    view->SelectClearedLeaves();
    // alpha one is not selected although its own flag A is clear; its parent alpha still has the
    // flag, whereas beta one sits under a cleared beta.
    EXPECT_EQ(view->GetSelection().GetCount(), 1u);
    EXPECT_TRUE(view->IsSelected(b1));
    EXPECT_EQ(changes.count, 1u);
    // Clearing flag A down a subtree drops its rows from the selection.
    b->m_bFlagA = b1->m_bFlagA = true;
    EXPECT_TRUE(view->SetFlagADown(b, false));
    EXPECT_TRUE(view->GetSelection().IsEmpty());
    // Upwards, the flag reaches the parent and the root but not the neighbouring branch of alpha.
    qCUITreeView::SetFlagCUp(b1, true);
    EXPECT_TRUE(b->m_bFlagC);
    EXPECT_TRUE(view->GetRoot()->m_bFlagC);
    EXPECT_FALSE(a->m_bFlagC);
}

TEST_F(TreeFixture, TreeViewChildComesLastInItsWindow)
{
    qCUIWindow parent;
    // An earlier child makes sure that being last differs from being the only one.
    parent.AddWindow();
    qCUITreeView* view = parent.AddTreeViewChild();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParent(), &parent);
    EXPECT_EQ(parent.GetLastChild(), view);
}

TEST_F(TreeFixture, AnItemCopyTakesTheRowButNotTheChildren)
{
    // The icon is declared outside the block so that it outlives every item pointing to it, and
    // its count can be read after they are gone.
    qCTexture icon;
    {
        qCUITreeViewItem item;
        item.SetLabel(qCTString<>("Row"));
        item.m_sTooltip = qCTString<>("Tip");
        item.m_oIcon = qCTexturePtr(&icon);
        item.m_bExpanded = false;
        item.m_bFlagC = true;
        item.m_iDepth = 3;
        item.m_iIconState = 2;
        item.m_uUserValue = 7;
        auto* child = new qCUITreeViewItem();
        child->m_pParent = &item;
        item.m_vChildren.Append(child);
        {
            const qCUITreeViewItem copy(item);
            EXPECT_EQ(std::string(copy.m_sLabel.CStr()), "Row");
            EXPECT_EQ(std::string(copy.m_sTooltip.CStr()), "Tip");
            EXPECT_EQ(copy.m_oIcon.Get(), &icon);
            EXPECT_EQ(icon.GetReferenceCount(), 2) << "the icon is shared, not copied";
            EXPECT_FALSE(copy.m_bExpanded);
            EXPECT_TRUE(copy.m_bFlagC);
            EXPECT_EQ(copy.m_iDepth, 3);
            EXPECT_EQ(copy.m_iIconState, 2);
            EXPECT_EQ(copy.m_uUserValue, 7u);
            // The source owns its children: a copy holding them would free them a second time.
            EXPECT_TRUE(copy.m_vChildren.IsEmpty());
            EXPECT_EQ(copy.m_pParent, nullptr);
        }
        // The count follows the scopes: 2 while item and copy exist, 1 after the copy is destroyed
        // and 0 after the item.
        EXPECT_EQ(icon.GetReferenceCount(), 1);
        EXPECT_EQ(item.m_vChildren.GetCount(), 1u);
    }
    EXPECT_EQ(icon.GetReferenceCount(), 0);
}
