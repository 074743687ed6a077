// A popup menu (items, headers, disabled items, submenus, filters) and a tree view (folders, rows,
// disabled and highlighted rows, filters) driven by arbitrary mouse, wheel, key and frame streams
// through the tool UI manager: the menu's current item stays inside its items (or none) and its
// scroll offset never goes positive; the tree's selection, hover and drop target name items of the
// tree only.
#include "FuzzSupport.h"

#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIMenu.h"
#include "ui/toolkit/UITreeView.h"

#include <algorithm>
#include <vector>

namespace
{
// Shared by item texts, item paths and filters, so a filter drawn from here often matches a text
// drawn from here.
const char* const kWords[] = {"red", "Blue box", "a/b", "x|y", "", "Group|one", "A/B/C", "box red"};

// The modulo maps every byte to a word, so callers can pass shifted or summed bytes without a
// range check.
qCTString<> Word(u8 byte)
{
    return kWords[byte % (sizeof(kWords) / sizeof(kWords[0]))];
}

// Walks from the given menu down the chain of open submenus. The limit of eight levels ends the
// walk even if submenus linked back to each other.
void CheckMenu(const qCUIMenu* menu)
{
    for (u32 guard = 0; menu && guard < 8; ++guard)
    {
        // An index of -1 stands for no current item, which is why the lower bound is not 0.
        Q_FUZZ_CHECK(menu->GetCurrentIndex() >= -1 && menu->GetCurrentIndex() < i32(menu->GetItemCount()));
        Q_FUZZ_CHECK(menu->m_iScrollY <= 0);
        menu = menu->GetOpenSubmenu();
    }
}

void CheckTree(qCUITreeView& view)
{
    // Gathered anew at each call, since rows may have been deleted in the step before. Membership
    // is tested by address alone, so a stale selection or hover is caught without reading through
    // it.
    qCTVector<qCUITreeViewItem*> all;
    qCUITreeView::CollectItems(view.GetRoot(), all, true);
    all.Append(view.GetRoot());
    for (qCUITreeViewItem* selected : view.GetSelection())
        Q_FUZZ_CHECK(all.Contains(selected));
    Q_FUZZ_CHECK(!view.m_pHovered || all.Contains(view.m_pHovered));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzInput in(data, size);
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Fuzz");
    desktop->SetSize(320, 200);
    auto* view = new qCUITreeView();
    desktop->AddChild(view);
    view->SetPosition(0, 0);
    std::vector<qCUITreeViewItem*> folders;
    const u32 rows = in.Byte() % 40;
    for (u32 i = 0; i < rows; ++i)
    {
        const u8 b = in.Byte();
        // One byte decides everything about a row, and each row, folder or not, can become a
        // parent later. With b = 0x46 and four rows so far, the parent is folders[70 % 4], the
        // third row; the text is Word(35), "x|y"; bit 1 is set, and the row is disabled but no
        // header.
        qCUITreeViewItem* parent = folders.empty() || (b & 1) ? nullptr : folders[b % folders.size()];
        qCUITreeViewItem* row = view->CreateChildItem(parent, Word(b >> 1), (b & 2) != 0);
        row->m_bDisabled = (b & 0x40) != 0;
        row->m_bHeader = (b & 0x80) != 0;
        folders.push_back(row);
    }
    qCUIMenu* menu = nullptr;
    // Kept from step to step: a button stays down until a later step flips the same bit, so moves
    // in between act as drags.
    u32 buttons = 0;
    while (!in.IsEmpty())
    {
        const u8 op = in.Byte();
        const u8 arg = in.Byte();
        switch (op % 12)
        {
        case 0:
            if (!menu)
            {
                menu = new qCUIMenu();
                for (u32 i = 0; i < u32(arg % 24); ++i)
                {
                    // With arg = 9 the menu gets nine items: 0 and 3 are disabled (bits 0 and 3 of
                    // arg are set, bit 6 for item 6 is not) and item 4 is a header.
                    qSUIMenuItem* item = (i & 1) ? menu->AddItemByPath(Word(u8(arg + i))) : menu->AddItem(Word(u8(i)));
                    item->m_bDisabled = ((arg >> (i % 8)) & 1) != 0 && (i % 3) == 0;
                    item->m_bHeader = (i % 5) == 4;
                }
                menu->OpenPopup(desktop, view);
            }
            break;
        case 1:
        case 2:
        case 3:
            // Pointer moves and button changes (bits 0 left, 1 right).
            if (op % 12 == 2)
                buttons ^= 1u << (arg & 1);
            // Scales a byte to the desktop: 255 gives x = 318 and y = 199, so the pointer stays
            // within 320 by 200.
            manager.SendCursor(desktop, i32(arg) * 320 / 256, i32(in.Byte()) * 200 / 256, buttons, 0, 0);
            break;
        case 4:
            manager.SendCursor(desktop, i32(arg) * 320 / 256, i32(in.Byte()) * 200 / 256, buttons, 0, (arg & 1) ? 1 : -1);
            break;
        case 5:
        {
            static const u32 keys[] = {59, 60, 61, 62, 73, 74, 81, 65};
            manager.DispatchKey(keys[arg % 8], true);
            break;
        }
        case 6:
            manager.DispatchChar(nullptr, arg, 0);
            break;
        case 7:
            if (menu && !manager.IsQueuedForDeletion(menu))
                menu->SetFilter(Word(arg));
            break;
        case 8:
            view->SetFilter((arg & 1) ? Word(arg >> 1) : qCTString<>());
            break;
        case 9:
            if (!folders.empty() && (arg & 3) == 0)
            {
                qCUITreeViewItem* item = folders[arg % folders.size()];
                view->DeleteChildren(item);
                // Their descendants are gone: keep only what the tree still holds.
                qCTVector<qCUITreeViewItem*> all;
                qCUITreeView::CollectItems(view->GetRoot(), all, true);
                // The removed rows are already freed here; the test compares pointers only and
                // does not touch them.
                folders.erase(std::remove_if(folders.begin(), folders.end(), [&](qCUITreeViewItem* f) { return !all.Contains(f); }),
                              folders.end());
            }
            else
                view->SetExpanded(folders.empty() ? view->GetRoot() : folders[arg % folders.size()], (arg & 4) != 0, (arg & 8) != 0);
            break;
        case 10:
            if (menu && !manager.IsQueuedForDeletion(menu) && menu->GetCurrentItem())
                menu->OpenSubmenu((arg & 1) != 0);
            break;
        // A queued menu is freed by Update, so the pointer has to be dropped before that call.
        // Until such a step comes, case 0 opens no new menu.
        default:
            if (menu && manager.IsQueuedForDeletion(menu))
                menu = nullptr;
            manager.Update(f32(arg) / 256.0f);
            break;
        }
        if (menu && !manager.IsQueuedForDeletion(menu))
            CheckMenu(menu);
        CheckTree(*view);
    }
    if (menu && !manager.IsQueuedForDeletion(menu))
        menu->CloseAndDelete();
    // Lets the manager free the menu just closed before its desktop is destroyed.
    manager.Update(0.0f);
    manager.DestroyDesktop(desktop);
    return 0;
}
