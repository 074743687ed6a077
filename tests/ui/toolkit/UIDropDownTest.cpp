/*
 * Drives a drop-down on a test desktop with key, character and mouse events and checks its
 * selection, its text and the menu it opens as its list. The fixture binds the change and open
 * delegates to two counters, so a test can tell a user's choice from a selection made by code.
 * Fill adds the same four entries wherever it is called, and the indices and values in the tests
 * depend on their order. Closed windows stay in memory until the manager's next update, which is
 * why the deletion tests watch when they read a menu and when they update.
 */
#include "ui/toolkit/UIDropDown.h"

#include "UiDrawTestSupport.h"
#include "UiInputTestSupport.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIKeyState.h"
#include "ui/toolkit/UIMenu.h"
#include "ui/toolkit/UIToolGlobals.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct DropDownFixture : UiFontFixture
{
    TestModifierKeys keys;
    qCUIDropDown* drop = nullptr;
    u32 finals = 0;
    u32 opens = 0;

    // Counts final changes and hands the sender back, since the drop-down still exists after the
    // call.
    static qCUIWindow* OnChange(DropDownFixture* self, const qSUIChangeEvent& event)
    {
        self->finals += event.m_bFinal ? 1 : 0;
        return event.m_pSender;
    }
    static void OnOpen(DropDownFixture* self, qCUIWindow*, void*, bool) { ++self->opens; }

    void SetUp() override
    {
        UiFontFixture::SetUp();
        drop = new qCUIDropDown();
        desktop->AddChild(drop);
        drop->SetPosition(20, 30);
        drop->SetSize(150, 20);
        drop->m_dChange = decltype(drop->m_dChange)::FromFunction<&DropDownFixture::OnChange>(this);
        drop->m_dOpen = decltype(drop->m_dOpen)::FromFunction<&DropDownFixture::OnOpen>(this);
    }
    void TearDown() override
    {
        // Frees the windows still queued for deletion while the manager and the desktop exist,
        // before the base fixture takes them down.
        manager.Update(0.0f);
        UiFontFixture::TearDown();
    }
    void Fill()
    {
        // The indices become 0 Pear (3), 1 Apple (1), 2 Eleven char (7, disabled) and 3 Ten chars!
        // (2). The labels of 11 and 10 characters stand on either side of the tooltip limit.
        drop->AddEntry(qCTString<>("Pear"), 3);
        drop->AddEntry(qCTString<>("Apple"), 1);
        qSUIDropDownEntryDesc off;
        off.m_sLabel = qCTString<>("Eleven char");
        off.m_bEnabled = false;
        drop->AddEntry(off, 7);
        drop->AddEntry(qCTString<>("Ten chars!"), 2);
    }
    void Press(i32 x, i32 y)
    {
        qSUIMouseState state;
        // The four numbers are held, pressed now, released now and double click; a full click
        // needs the press and the release as two events.
        state.m_aButtons[qSUIMouseState::Left] = {1, 1, 0, 0};
        manager.DispatchMouse(desktop, {x, y}, state);
        state.m_aButtons[qSUIMouseState::Left] = {0, 0, 1, 0};
        manager.DispatchMouse(desktop, {x, y}, state);
    }
    static void Choose(qCUIMenu* menu, u32 index)
    {
        qSUIMenuItem* item = menu->GetItem(index);
        ASSERT_NE(item, nullptr);
        qSUIMenuEvent event{menu, true, item};
        // Runs the item's delegates directly, without the menu's own handling. A disabled item
        // therefore reaches the drop-down, which has to refuse it itself, and the menu stays open
        // until the test closes it.
        for (const qTUIMenuItemDelegate& d : item->m_vSelection)
            d(event);
    }
    std::string Text() const { return drop->GetText().CStr(); }
};
} // namespace

TEST_F(DropDownFixture, KeysStepThroughTheEntriesWithinTheList)
{
    // -16 is the index that stands for no selection.
    EXPECT_EQ(drop->GetSelectedIndex(), -16);
    Fill();
    drop->SetFocus();
    manager.DispatchKey(qUiKey::Down, false);
    EXPECT_EQ(drop->GetSelectedIndex(), -16); // no selection: nothing
    drop->SetSelectedIndex(3);
    // Index 3 is the last entry, so Down stays there and doesn't wrap to the first.
    manager.DispatchKey(qUiKey::Down, false);
    EXPECT_EQ(drop->GetSelectedIndex(), 3);
    manager.DispatchKey(qUiKey::Up, false); // onto a disabled entry: ignored
    EXPECT_EQ(drop->GetSelectedIndex(), 3);
    drop->SetSelectedIndex(1);
    manager.DispatchKey(qUiKey::Up, false);
    EXPECT_EQ(drop->GetSelectedIndex(), 0);
    EXPECT_EQ(Text(), "Pear");
    manager.DispatchKey(qUiKey::Up, false);
    EXPECT_EQ(drop->GetSelectedIndex(), 0);
    // Of all these keys just the step from 1 to 0 changed the selection; setting the index from
    // code reports nothing.
    EXPECT_EQ(finals, 1u);
    // A stale index never indexes the entries.
    drop->SetSelectedIndex(40);
    // With 4 entries, index 40 lies outside the list. The keys must cope with it, and the getters
    // answer null and 0.
    manager.DispatchKey(qUiKey::Up, false);
    manager.DispatchKey(qUiKey::Down, false);
    EXPECT_EQ(drop->GetSelectedEntry(), nullptr);
    EXPECT_EQ(drop->GetSelectedValue(), 0);
}

TEST_F(DropDownFixture, LookupsSortingAndClearing)
{
    Fill();
    drop->SelectValue(2);
    EXPECT_EQ(Text(), "Ten chars!");
    EXPECT_EQ(std::string(drop->m_sTooltip.CStr()), "Ten chars!");
    // A value or label that isn't in the list leaves the selection as it was, here at index 3.
    drop->SelectValue(99);
    drop->SelectLabel(qCTString<>("Nope"));
    EXPECT_EQ(drop->GetSelectedIndex(), 3);
    EXPECT_EQ(drop->FindLabel(qCTString<>("Apple")), 1);
    // Labels are compared with their case.
    EXPECT_FALSE(drop->HasLabel(qCTString<>("apple")));
    // The sorted order is Apple, Eleven char, Pear, Ten chars!. The selected entry is last before
    // and after, so index 3 still gives value 2.
    drop->Sort();
    EXPECT_EQ(std::string(drop->GetEntry(0).m_sLabel.CStr()), "Apple");
    EXPECT_EQ(drop->GetSelectedValue(), 2);
    EXPECT_EQ(drop->GetSelectedIndex(), 3);
    // Clearing the entries drops the index but leaves the shown text; ClearSelection is what
    // empties the text.
    drop->Clear();
    EXPECT_EQ(drop->GetEntryCount(), 0u);
    EXPECT_EQ(drop->GetSelectedIndex(), -16);
    EXPECT_EQ(Text(), "Ten chars!");
    drop->ClearSelection();
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(finals, 0u);
}

TEST_F(DropDownFixture, TheListOpensAsAMenuAndChoosesEnabledEntries)
{
    Press(50, 40);
    // The open delegate is called even when there are no entries to show.
    EXPECT_EQ(opens, 1u);
    EXPECT_FALSE(drop->IsListOpen()); // no entries: no menu
    Fill();
    drop->SetSelectedIndex(1);
    Press(50, 40);
    ASSERT_TRUE(drop->IsListOpen());
    qCUIMenu* menu = drop->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 4u);
    EXPECT_EQ(menu->GetCurrentIndex(), 1);
    // An item gets its label as tooltip from 11 characters on; the one with 10 has none.
    EXPECT_EQ(std::string(menu->GetItem(2)->m_sTooltip.CStr()), "Eleven char");
    EXPECT_TRUE(menu->GetItem(3)->m_sTooltip.IsEmpty());
    EXPECT_TRUE(menu->GetItem(2)->m_bDisabled);
    // Placed under the control.
    EXPECT_EQ(menu->GetPosition().m_iY, 50);
    // Entry 2 is disabled, so choosing it changes nothing and sends no final change.
    Choose(menu, 2);
    EXPECT_EQ(finals, 0u);
    Choose(menu, 0);
    EXPECT_EQ(Text(), "Pear");
    EXPECT_EQ(finals, 1u);
    menu->CloseAll();
    EXPECT_FALSE(drop->IsListOpen());
    // Closing the list gives the focus back to the drop-down.
    EXPECT_EQ(manager.GetFocus(), drop);
}

TEST_F(DropDownFixture, TheTextFadesToHalfWhileTheListIsOpen)
{
    Fill();
    drop->SelectValue(3);
    const auto alphaOfText = [&]() {
        DrawRecorder drawer;
        Draw(drawer);
        // The first match is taken, as the open menu has an item labelled Pear too. Without a
        // match the result is -1, which equals neither expected alpha.
        for (const DrawRecorder::Text& t : drawer.texts)
            if (t.text == "Pear")
                return t.colour.m_fA;
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(alphaOfText(), 1.0f);
    drop->OpenList();
    ASSERT_TRUE(drop->IsListOpen());
    EXPECT_FLOAT_EQ(alphaOfText(), 0.5f);
}

TEST_F(DropDownFixture, APressWhileTheListIsOpenOpensNoSecondMenu)
{
    Fill();
    Press(50, 40);
    ASSERT_TRUE(drop->IsListOpen());
    const u32 before = desktop->GetChildCount();
    Press(50, 40);
    // The second press may close the open list, so the number of children may fall but must not
    // grow.
    EXPECT_EQ(desktop->GetChildCount() <= before, true);
    EXPECT_EQ(opens, 1u);
}

TEST_F(DropDownFixture, ADropDownGoneWithItsListOpenIsNotCalledBack)
{
    Fill();
    Press(50, 40);
    qCUIMenu* menu = drop->GetMenu();
    ASSERT_NE(menu, nullptr);
    drop->CloseAndDelete();
    drop = nullptr;
    // The menu outlives the drop-down until the update below, so it has to be read here. Its close
    // delegates must be gone, or closing it would call into a deleted window.
    EXPECT_TRUE(menu->m_vCloseDelegates.IsEmpty());
    manager.Update(0.0f);
    // Presses where the drop-down stood, now that it has been freed.
    Press(50, 40);
}

TEST_F(DropDownFixture, AClosedListWaitingForDeletionOutlivesItsOwners)
{
    // The list's owner is the edit of an editable drop-down; both go before the list is freed.
    Fill();
    drop->SetEditable(true);
    Press(50, 40);
    qCUIMenu* menu = drop->GetMenu();
    ASSERT_NE(menu, nullptr);
    Choose(menu, 0);
    menu->CloseAll();
    EXPECT_FALSE(drop->IsListOpen());
    drop->CloseAndDelete();
    drop = nullptr;
    // The closed list, the drop-down and its edit are all freed in this one update, whatever order
    // they were queued in.
    manager.Update(0.0f);

    // Made editable no more while its list is open.
    drop = new qCUIDropDown();
    desktop->AddChild(drop);
    drop->SetPosition(20, 30);
    drop->SetSize(150, 20);
    Fill();
    drop->SetEditable(true);
    drop->OpenList();
    ASSERT_TRUE(drop->IsListOpen());
    // Takes away the edit that owns the open list, so the list has to close with it.
    drop->SetEditable(false);
    EXPECT_FALSE(drop->IsListOpen());
    manager.Update(0.0f);
}

TEST_F(DropDownFixture, EditableFieldCopiesTypedTextAndGoesAgain)
{
    Fill();
    drop->SetEditable(true);
    qCUIEdit* edit = drop->GetEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetParent(), drop);
    // Selecting an entry writes its label into the edit as well as into the drop-down's own text.
    drop->SelectValue(3);
    EXPECT_EQ(std::string(edit->GetText().CStr()), "Pear");
    edit->SetFocus();
    // Puts the caret behind the last letter, so the typed one is appended and gives Pears.
    manager.DispatchKey(qUiKey::End, false);
    manager.DispatchChar(nullptr, 's', 0);
    EXPECT_EQ(Text(), "Pears");
    // Unfocused and closed, the drop-down's own text shows, the edit draws nothing.
    manager.SetFocus(nullptr);
    DrawRecorder drawer;
    Draw(drawer);
    u32 shown = 0;
    for (const DrawRecorder::Text& t : drawer.texts)
        shown += t.text == "Pears";
    // Two would mean that the edit drew its copy over the drop-down's text.
    EXPECT_EQ(shown, 1u);
    drop->SetEditable(false);
    EXPECT_EQ(drop->GetEdit(), nullptr);
    EXPECT_EQ(drop->GetChildCount(), 0u);
}

// A 20-high field with margins 2: h = 16, c = 146. The entry icon fills (x + 1, y + 1) to
// (x + 15, y + 15) and the arrow the 16 x 16 square at the right end, each the whole texture.
TEST_F(DropDownFixture, TheIconsAreDrawnWholeInTheirSquares)
{
    qCTexture icon;
    icon.m_uWidth = 16;
    icon.m_uHeight = 16;
    icon.m_uLoaded = 1;
    qSUIDropDownEntry entry;
    entry.m_sLabel = qCTString<>("Pear");
    entry.m_oIcon = qCTexturePtr(&icon);
    entry.m_cIconTint = {1.0f, 0.0f, 0.0f, 1.0f};
    drop->AddEntry(entry);
    // Lets go of the local reference; the entry in the list holds its own until Clear.
    entry.m_oIcon.Release();
    drop->SetSelectedIndex(0);
    // Kept so that the shared arrow can be put back after the drawing.
    const qCTexturePtr arrow = drop->m_oArrowIcon;
    drop->m_oArrowIcon = qCTexturePtr(&icon);
    const qSUIPoint o = drop->GetClientOriginInRoot();
    DrawRecorder drawer;
    Draw(drawer);
    // The texture is a local variable, so the references to it go before the first ASSERT, which
    // could leave the test early.
    drop->Clear();
    drop->m_oArrowIcon = arrow;
    ASSERT_EQ(drawer.pictures.size(), 2u);
    EXPECT_EQ(drawer.pictures[0], (qSUIRect{o.m_iX + 1, o.m_iY + 1, 14, 14}));
    EXPECT_EQ(drawer.pictureColours[0], (qCColor{1.0f, 0.0f, 0.0f, 1.0f}));
    // The arrow's left edge is 146 - 16 + 1 = 131 from the client origin. It keeps the full 16
    // pixels, while the entry icon loses one on each side and is 14.
    EXPECT_EQ(drawer.pictures[1], (qSUIRect{o.m_iX + 146 - 16 + 1, o.m_iY + 1, 16, 16}));
    for (const std::array<f32, 4>& part : drawer.pictureParts)
        EXPECT_EQ(part, (std::array<f32, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
}

// The arrow is the editor's shared "Icon\16-arrow-down.png" reference, not a copy of its own.
TEST(DropDown, TheArrowIsTheSharedEditorReference)
{
    qCUIDropDown dropDown;
    // Compares the pointers held, so an equal texture loaded a second time would fail.
    EXPECT_EQ(dropDown.m_oArrowIcon.Get(), g_oEditorArrowDown.Get());
}
